/*
 * Tokenizes one line for a language by dispatching on its mode, then marks links in every mode
 * except diff and csv. TokenizeLineWithRules can also give a line's plain characters the style of
 * a rule word found in it. InitialLineState gives the state the first line starts in. Markup with
 * an embed fence starts in the front-matter state, csv puts a separator guessed from the first
 * line at bit 24 and up, and every other mode starts at 0.
 */
#include "engine/Tokenizer.h"

#include "defs/CharClass.h"
#include "engine/CodeMode.h"
#include "engine/CsvMode.h"
#include "engine/DiffMode.h"
#include "engine/IniMode.h"
#include "engine/LinkMarking.h"
#include "engine/MarkdownMode.h"
#include "engine/MarkupMode.h"

#include <string>

namespace orlix {

namespace {

// How much of a csv text's first line is read to choose its separator.
constexpr size_t kSeparatorScan = 8192;
// The state that lets front matter open a markup document.
constexpr LineState kFrontMatterStart = 10;

bool IsRuleWordChar(wchar_t c) { return IsLetterOrDigit(c) || c == L'_'; }

} // namespace

void TokenizeLine(const Lang& lang, const wchar_t* line, int length, LineState& state, std::uint8_t* styles)
{
    switch (lang.Mode) {
    case ModeMarkup:
        TokenizeMarkup(lang, line, length, state, styles);
        MarkLinks(lang, line, length, false, styles);
        return;
    case ModeIni: {
        // Only the low 16 bits go to the ini tokenizer, and its result replaces the whole state,
        // so any higher bits are dropped.
        LineState low = state & 0xFFFF;
        TokenizeIni(lang, line, length, low, styles);
        state = low;
        MarkLinks(lang, line, length, false, styles);
        return;
    }
    case ModeDiff:
        TokenizeDiff(line, length, styles);
        // Diff lines carry nothing across lines: each one ends in state 0.
        state = 0;
        return;
    case ModeMarkdown:
        TokenizeMarkdown(line, length, state, styles);
        MarkLinks(lang, line, length, true, styles);
        return;
    case ModeCsv:
        TokenizeCsv(line, length, state, styles);
        return;
    default: {
        LineState low = state & 0xFFFF;
        TokenizeCode(lang, line, length, 0, low, styles);
        state = low;
        MarkLinks(lang, line, length, false, styles);
        return;
    }
    }
}

int Lang::LineRuleStyle(const wchar_t* line, int length) const
{
    if (LineStyles.empty()) return -1;
    // A LineScan of zero or less, or one past the line's end, scans the whole line. For example,
    // LineScan 4 on a 10-character line lets words start only at offsets 0 to 3.
    const int limit = LineScan <= 0 || LineScan > length ? length : LineScan;
    std::wstring lowered;
    int p = 0;
    while (p < limit) {
        if (!IsRuleWordChar(line[p])) {
            ++p;
            continue;
        }
        int q = p;
        while (q < length && IsRuleWordChar(line[q])) ++q;  // a word may run past the limit
        std::wstring_view word(line + p, static_cast<size_t>(q - p));
        // The lowered copy goes into one buffer reused for every word of the line.
        if (!CaseSensitive) {
            lowered.assign(word);
            for (auto& c : lowered) c = AsciiLower(c);
            word = lowered;
        }
        const auto it = LineStyles.find(word);
        // The first word of the line found in the map decides the style, and later words are not
        // looked at.
        if (it != LineStyles.end()) return it->second;
        p = q;
    }
    return -1;
}

void TokenizeLineWithRules(const Lang& lang, const wchar_t* line, int length, LineState& state,
                           std::uint8_t* styles)
{
    TokenizeLine(lang, line, length, state, styles);
    if (!styles || lang.LineStyles.empty()) return;
    const int rule = lang.LineRuleStyle(line, length);
    if (rule < 0) return;
    // Only text, operator and punctuation characters take the rule's style, so strings, comments
    // and other styled runs keep theirs.
    for (int i = 0; i < length; ++i) {
        const std::uint8_t s = styles[i];
        if (s == Style::Text || s == Style::Operator || s == Style::Punctuation)
            styles[i] = static_cast<std::uint8_t>(rule);
    }
}

LineState InitialLineState(const Lang& lang, const wchar_t* text, size_t length)
{
    if (lang.Mode == ModeMarkup) return lang.EmbedFence.empty() ? 0 : kFrontMatterStart;
    if (lang.Mode != ModeCsv) return 0;
    std::uint32_t commas = 0, semicolons = 0, tabs = 0, bars = 0;
    bool quoted = false;
    // Null text scans nothing and yields the comma. A quote toggles the quoted flag, so separators
    // and line breaks inside quotes are not counted.
    const size_t end = text ? std::min(length, kSeparatorScan) : 0;
    for (size_t i = 0; i < end; ++i) {
        const wchar_t c = text[i];
        if (c == L'"') quoted = !quoted;
        else if (!quoted && (c == L'\r' || c == L'\n')) break;
        else if (!quoted && c == L',') ++commas;
        else if (!quoted && c == L';') ++semicolons;
        else if (!quoted && c == L'\t') ++tabs;
        else if (!quoted && c == L'|') ++bars;
    }
    wchar_t separator = L',';
    // Ties go to the earlier candidate: 3 commas and 3 tabs keep the comma, and a bar wins only by
    // beating all three other counts.
    if (semicolons > commas) separator = L';';
    if (tabs > commas && tabs > semicolons) separator = L'\t';
    if (bars > commas && bars > semicolons && bars > tabs) separator = L'|';
    return static_cast<LineState>(separator) << 24;
}

} // namespace orlix
