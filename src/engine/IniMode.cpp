#include "engine/IniMode.h"

#include "defs/CharClass.h"
#include "engine/CodeMode.h"
#include "engine/LiteralScanners.h"

#include <string_view>

namespace orlix {

namespace {

constexpr LineState kCodeStateMask = 0xFFFF;  // ini carries only a code-mode state

bool MatchesAny(const Lang& lang, const wchar_t* line, int length, int pos, const WordList& markers)
{
    for (const std::wstring& marker : markers)
        if (lang.MatchFixedAt(line, static_cast<size_t>(length), static_cast<size_t>(pos), marker))
            return true;
    return false;
}

// The key/value separator of the line whose key starts at b, or -1. A key that opens with a
// quote may hold separators up to its closing quote.
int FindSeparator(const Lang& lang, const wchar_t* line, int length, int b)
{
    const CharSet& keyChars = lang.KeyChars;
    if (keyChars.empty()) return -1;
    // A multi-line string opener (a triple quote opening an array item) starts a value, never a quoted key.
    for (const std::wstring& opener : lang.MultilineStringStarts)
        if (std::wstring_view(line + b, static_cast<size_t>(length - b)).starts_with(opener)) return -1;
    int j = b;
    if (line[b] == L'"' || line[b] == L'\'') {
        const wchar_t quote = line[b];
        for (j = b + 1; j < length && line[j] != quote; ++j) {
        }
        if (j >= length) return -1;
        ++j;
    }
    for (; j < length; ++j)
        if (keyChars.Contains(line[j])) return j;
    return -1;
}

} // namespace

void TokenizeIni(const Lang& lang, const wchar_t* line, int length, LineState& state,
                 std::uint8_t* styles)
{
    state &= kCodeStateMask;
    if (state != 0) {
        // A comment or string of a value goes on.
        TokenizeCode(lang, line, length, 0, state, styles);
        return;
    }
    const int b = SkipSpaces(line, length, 0);
    if (b >= length) return;

    if (MatchesAny(lang, line, length, b, lang.LineCommentAtStart) ||
        MatchesAny(lang, line, length, b, lang.LineComment)) {
        MarkStyle(styles, b, length, Style::Comment);
        return;
    }

    if (line[b] == L'[') {
        int last = length - 1;
        while (last > b && line[last] != L']') --last;
        const int sectionEnd = last > b ? last + 1 : length;
        MarkStyle(styles, b, sectionEnd, Style::Section);
        TokenizeCode(lang, line, length, sectionEnd, state, styles);
        return;
    }

    const int separator = FindSeparator(lang, line, length, b);
    if (separator < 0) {
        TokenizeCode(lang, line, length, b, state, styles);
        return;
    }
    int keyEnd = separator;
    while (keyEnd > b && IsSpace(line[keyEnd - 1])) --keyEnd;
    MarkStyle(styles, b, keyEnd, Style::Key);
    MarkStyle(styles, separator, separator + 1, Style::Operator);
    TokenizeCode(lang, line, length, separator + 1, state, styles);
}

} // namespace orlix
