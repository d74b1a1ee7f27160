#include "engine/LinkMarking.h"

#include "defs/CharClass.h"
#include "engine/LiteralScanners.h"

#include <algorithm>
#include <string_view>

namespace orlix {

namespace {

constexpr std::wstring_view kDefaultLinkEnds = L"<>\"'`\\|^";
constexpr std::wstring_view kTrailingPunctuation = L".,;:!?";

bool AllowedStart(std::uint8_t style, bool markdown)
{
    if (style == Style::Text) return true;
    return !markdown && (style == Style::String || style == Style::Comment || style == Style::Key);
}

bool PrefixAt(const wchar_t* line, int length, int i, const std::wstring& prefix)
{
    const int n = static_cast<int>(prefix.size());
    // At least one character must follow the prefix.
    if (n == 0 || i + n >= length) return false;
    return EqualsAsciiNoCase(std::wstring_view(line + i, prefix.size()), prefix);
}

// Where the body starting at b stops, before its trailing punctuation is cut.
int BodyStop(const wchar_t* line, int length, int b, const CharSet* ends)
{
    int parens = 0, brackets = 0, braces = 0;
    int q = b;
    for (; q < length; ++q) {
        const wchar_t c = line[q];
        const bool isEnd = ends ? ends->Contains(c)
                                : IsSpace(c) || kDefaultLinkEnds.find(c) != std::wstring_view::npos;
        if (isEnd) break;
        if (c == L'(') ++parens;
        else if (c == L')' && parens-- == 0) break;
        else if (c == L'[') {
            if (q + 1 < length && line[q + 1] == L'/') break;  // closing tag of bracket markup
            ++brackets;
        } else if (c == L']' && brackets-- == 0) break;
        else if (c == L'{') ++braces;
        else if (c == L'}' && braces-- == 0) break;
    }
    return q;
}

int CutTrailingPunctuation(const wchar_t* line, int b, int q)
{
    while (q > b && kTrailingPunctuation.find(line[q - 1]) != std::wstring_view::npos) --q;
    return q;
}

// The three rules as marking reads them; table, when there is one, lets it skip the places
// where no prefix can stand.
struct RuleLists {
    const WordList& starts;
    const WordList& afters;
    const CharSet* ends;  // null: the default end characters
    const LinkRules* table;
};

void Mark(const RuleLists& rules, const wchar_t* line, int length, bool markdown, std::uint8_t* styles)
{
    if (!styles || length <= 0) return;
    if (rules.starts.empty() && rules.afters.empty()) return;
    const CharSet* ends = rules.ends;
    // A body that comes out empty is trailing punctuation up to its stop, which holds no bracket,
    // so every body starting from there up to that stop is empty too: remembered, not rescanned
    // (a line of '?' with the prefix '?' would cost its length squared).
    int emptyFrom = 1, emptyTo = 0;
    int i = 0;
    while (i < length) {
        // A prefix needs a character after it, so none stands on the last one.
        if (rules.table)
            while (i + 1 < length && !rules.table->MayBeginPrefix(line[i], line[i + 1])) ++i;
        if (i + 1 >= length) break;
        // The first character sorts out nearly all prefixes.
        const wchar_t first = AsciiLower(line[i]);
        int linkStart = -1, bodyStart = -1;
        for (const auto& after : rules.afters) {
            const int n = static_cast<int>(after.size());
            if (AsciiLower(after[0]) == first && PrefixAt(line, length, i, after) && AllowedStart(styles[i + n], markdown)) {
                linkStart = bodyStart = i + n;
                break;
            }
        }
        if (linkStart < 0 && (i == 0 || !(IsLetterOrDigit(line[i - 1]) || line[i - 1] == L'/')) &&
            AllowedStart(styles[i], markdown)) {
            size_t best = 0;
            for (const auto& start : rules.starts)
                if (AsciiLower(start[0]) == first && start.size() > best && PrefixAt(line, length, i, start)) best = start.size();
            if (best > 0) {
                linkStart = i;
                bodyStart = i + static_cast<int>(best);
            }
        }
        if (linkStart < 0) {
            ++i;
            continue;
        }
        if (bodyStart >= emptyFrom && bodyStart <= emptyTo) {
            ++i;
            continue;
        }
        const int stop = BodyStop(line, length, bodyStart, ends);
        const int end = CutTrailingPunctuation(line, bodyStart, stop);
        if (end > bodyStart) {
            MarkStyle(styles, linkStart, end, Style::Link);
            i = end;
        } else {
            const bool touches = bodyStart <= emptyTo + 1 && stop + 1 >= emptyFrom;
            emptyFrom = touches ? std::min(emptyFrom, bodyStart) : bodyStart;
            emptyTo = touches ? std::max(emptyTo, stop) : stop;
            ++i;
        }
    }
}

} // namespace

void MarkLinks(const LinkRules& rules, const wchar_t* line, int length, bool markdown, std::uint8_t* styles)
{
    Mark({rules.Starts, rules.Afters, rules.OwnEnds ? &rules.Ends : nullptr, &rules}, line, length, markdown, styles);
}

void MarkLinks(const Lang& lang, const wchar_t* line, int length, bool markdown, std::uint8_t* styles)
{
    if (lang.ResolvedLinks) {
        MarkLinks(*lang.ResolvedLinks, line, length, markdown, styles);
        return;
    }
    static const WordList none;
    Mark({lang.HasOwnLinks ? lang.Links : none, lang.HasOwnLinkafter ? lang.Linkafter : none,
          lang.HasOwnLinkend ? &lang.Linkend : nullptr, nullptr},
         line, length, markdown, styles);
}

} // namespace orlix
