#include "engine/Folding.h"

#include "defs/CharClass.h"
#include "defs/TextFunctions.h"
#include "engine/Document.h"
#include "engine/Tokenizer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orlix {

namespace {

bool IsBracket(wchar_t c) { return c == L'(' || c == L')' || c == L'[' || c == L']' || c == L'{' || c == L'}'; }
bool IsOpener(wchar_t c) { return c == L'(' || c == L'[' || c == L'{'; }

wchar_t PartnerOf(wchar_t c)
{
    switch (c) {
    case L'(': return L')';
    case L')': return L'(';
    case L'[': return L']';
    case L']': return L'[';
    case L'{': return L'}';
    case L'}': return L'{';
    default: return 0;
    }
}

bool Ignored(std::uint8_t style)
{
    return style == Style::Comment || style == Style::String || style == Style::Escape;
}

// Re-tokenizes lines from their stored start states into one reused buffer.
class LineStyles {
public:
    LineStyles(const Document& doc, const Lang& lang) : doc_(doc), lang_(lang) {}

    // Columns of line taking part in a scan.
    int Columns(std::int32_t line) const { return std::min(doc_.LineLength(line), kMaxBracketColumns); }

    // True when one of the first Columns(line) characters is a or b (or any bracket for a = 0).
    bool Holds(std::int32_t line, wchar_t a, wchar_t b) const
    {
        const wchar_t* t = doc_.LineText(line);
        const int n = Columns(line);
        for (int j = 0; j < n; ++j)
            if (a ? (t[j] == a || t[j] == b) : IsBracket(t[j])) return true;
        return false;
    }

    const std::uint8_t* Tokenize(std::int32_t line)
    {
        const int n = Columns(line);
        styles_.assign(static_cast<size_t>(n), 0);
        LineState state = doc_.LineStates[line];
        TokenizeLineWithRules(lang_, doc_.LineText(line), n, state, styles_.data());
        return styles_.data();
    }

private:
    const Document& doc_;
    const Lang& lang_;
    std::vector<std::uint8_t> styles_;
};

// The column of the line's last bracket that opens and is not closed on it, or -1; brackets in
// comments and strings do not count. stack is scratch space.
int LastUnmatchedOpener(const wchar_t* t, int n, const std::uint8_t* styles, std::vector<int>& stack)
{
    stack.clear();
    for (int j = 0; j < n; ++j) {
        const wchar_t c = t[j];
        if (!IsBracket(c) || Ignored(styles[j])) continue;
        if (IsOpener(c)) stack.push_back(j);
        else if (!stack.empty() && PartnerOf(t[stack.back()]) == c) stack.pop_back();
    }
    return stack.empty() ? -1 : stack.back();
}

} // namespace

FoldKind FoldKindOf(const Lang& lang)
{
    if (lang.PlainText) return FoldNone;
    const std::wstring folding = ToLower(lang.Folding);
    if (folding == L"none") return FoldNone;
    if (folding == L"braces") return FoldBraces;
    if (folding == L"indent") return FoldIndent;
    if (folding == L"headings") return FoldHeadings;
    if (folding == L"sections") return FoldSections;
    switch (lang.Mode) {
    case ModeMarkup: return FoldIndent;
    case ModeIni: return FoldSections;
    case ModeMarkdown: return FoldHeadings;
    case ModeDiff:
    case ModeCsv: return FoldNone;
    default: return FoldBracesThenIndent;
    }
}

std::int32_t LineIndentWidth(const wchar_t* text, int length)
{
    // Not the shown tab width (TabWidthFor): the regions a file folds into stay the same
    // whatever the TabWidth setting or the language's indentsize.
    constexpr std::int32_t kFoldTabStop = 4;
    if (length <= 0 || IsBlank(std::wstring_view(text, static_cast<size_t>(length)))) return -1;
    std::int32_t w = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] == L' ') ++w;
        else if (text[i] == L'\t') w += kFoldTabStop - w % kFoldTabStop;
        else break;
    }
    return w;
}

bool IsSectionLine(const wchar_t* text, int length)
{
    int a = 0, b = length;
    while (a < b && IsSpace(text[a])) ++a;
    while (b > a && IsSpace(text[b - 1])) --b;
    return b - a >= 3 && text[a] == L'[' && text[b - 1] == L']';
}

int HeadingLevel(const wchar_t* text, int length)
{
    int n = 0;
    while (n < length && text[n] == L'#') ++n;
    if (n < 1 || n > 6) return 0;
    if (n < length && text[n] != L' ' && text[n] != L'\t') return 0;
    return n;
}

int Document::BracketFoldOpener(const Lang& lang, std::int32_t line) const
{
    if (LineLength(line) <= 0) return -1;
    LineStyles scanner(*this, lang);
    if (!scanner.Holds(line, 0, 0)) return -1;
    const std::uint8_t* styles = scanner.Tokenize(line);
    std::vector<int> stack;
    return LastUnmatchedOpener(LineText(line), scanner.Columns(line), styles, stack);
}

bool Document::IndentFoldStarts(std::int32_t line) const
{
    const std::int32_t w = LineIndentWidth(LineText(line), LineLength(line));
    if (w < 0) return false;
    const auto last = static_cast<std::int32_t>(std::min<std::int64_t>(LineCount() - 1, std::int64_t(line) + kIndentLookAhead));
    for (std::int32_t j = line + 1; j <= last; ++j) {
        const std::int32_t wj = LineIndentWidth(LineText(j), LineLength(j));
        if (wj >= 0) return wj > w;
    }
    return false;
}

std::int32_t Document::TrimFoldEnd(std::int32_t start, std::int32_t end) const
{
    for (std::int32_t j = end; j > start; --j)
        if (!IsBlank(std::wstring_view(LineText(j), static_cast<size_t>(LineLength(j))))) return j;
    return -1;
}

bool Document::IsFoldStart(const Lang& lang, int kind, std::int32_t line) const
{
    if (line < 0 || line >= LineCount()) return false;
    const bool lastLine = line == LineCount() - 1;
    switch (kind) {
    case FoldBraces: return BracketFoldOpener(lang, line) >= 0;
    case FoldIndent: return IndentFoldStarts(line);
    case FoldBracesThenIndent: return BracketFoldOpener(lang, line) >= 0 || IndentFoldStarts(line);
    case FoldHeadings: return !lastLine && HeadingLevel(LineText(line), LineLength(line)) > 0;
    case FoldSections: return !lastLine && IsSectionLine(LineText(line), LineLength(line));
    default: return false;
    }
}

std::int32_t Document::FoldEnd(const Lang& lang, int kind, std::int32_t s) const
{
    if (s < 0 || s >= LineCount()) return -1;
    const std::int32_t last = LineCount() - 1;
    if (kind == FoldHeadings) {
        const int h = HeadingLevel(LineText(s), LineLength(s));
        if (h == 0) return -1;
        std::int32_t end = last;
        for (std::int32_t j = s + 1; j <= last; ++j) {
            const int hj = HeadingLevel(LineText(j), LineLength(j));
            if (hj > 0 && hj <= h) {
                end = j - 1;
                break;
            }
        }
        return TrimFoldEnd(s, end);
    }
    if (kind == FoldSections) {
        if (!IsSectionLine(LineText(s), LineLength(s))) return -1;
        std::int32_t end = last;
        for (std::int32_t j = s + 1; j <= last; ++j) {
            if (IsSectionLine(LineText(j), LineLength(j))) {
                end = j - 1;
                break;
            }
        }
        return TrimFoldEnd(s, end);
    }
    if (kind == FoldBraces || kind == FoldBracesThenIndent) {
        const int c = BracketFoldOpener(lang, s);
        if (c >= 0) {
            const wchar_t opener = LineText(s)[c];
            const wchar_t closer = PartnerOf(opener);
            LineStyles scanner(*this, lang);
            int depth = 0;
            const std::int64_t stop = std::min<std::int64_t>(last, std::int64_t(s) + kMaxBracketLines - 1);
            for (std::int32_t j = s; j <= stop; ++j) {
                // A line holding neither bracket adds nothing: leave it untokenized.
                if (j != s && !scanner.Holds(j, opener, closer)) continue;
                const std::uint8_t* styles = scanner.Tokenize(j);
                const wchar_t* t = LineText(j);
                for (int k = j == s ? c + 1 : 0, n = scanner.Columns(j); k < n; ++k) {
                    if ((t[k] != opener && t[k] != closer) || Ignored(styles[k])) continue;
                    if (t[k] == opener) ++depth;
                    else if (depth > 0) --depth;
                    else return j > s ? j : -1;
                }
            }
        }
        if (kind == FoldBraces) return -1;
    }
    if (kind == FoldIndent || kind == FoldBracesThenIndent) {
        const std::int32_t w = LineIndentWidth(LineText(s), LineLength(s));
        if (w < 0) return -1;
        std::int32_t result = -1;
        for (std::int32_t j = s + 1; j <= last; ++j) {
            const std::int32_t wj = LineIndentWidth(LineText(j), LineLength(j));
            if (wj < 0) continue;
            if (wj <= w) break;
            result = j;
        }
        return result;
    }
    return -1;
}

std::int64_t Document::MatchBracket(const Lang& lang, std::int64_t offset) const
{
    const std::int64_t size = static_cast<std::int64_t>(Text.size());
    std::int64_t start = -1;
    if (offset >= 0 && offset < size && IsBracket(Text[offset])) start = offset;
    else if (offset > 0 && offset <= size && IsBracket(Text[offset - 1])) start = offset - 1;
    if (start < 0) return -1;
    const wchar_t bracket = Text[start];
    const wchar_t partner = PartnerOf(bracket);
    const bool forward = IsOpener(bracket);
    const std::int32_t startLine = LineFromOffset(static_cast<std::uint64_t>(start));
    const int startColumn = static_cast<int>(start - static_cast<std::int64_t>(LineStarts[startLine]));
    // Beyond the tokenized part of its line a bracket cannot be told from one in a string.
    if (startColumn >= kMaxBracketColumns) return -1;

    LineStyles scanner(*this, lang);
    const std::uint8_t* startStyles = scanner.Tokenize(startLine);
    const bool startIsCode = !Ignored(startStyles[startColumn]);
    int depth = 0;
    const std::int32_t last = LineCount() - 1;
    for (std::int64_t step = 0; step < kMaxBracketLines; ++step) {
        const std::int64_t line = forward ? startLine + step : startLine - step;
        if (line < 0 || line > last) break;
        const auto j = static_cast<std::int32_t>(line);
        if (j != startLine && !scanner.Holds(j, bracket, partner)) continue;
        // From a comment or string every bracket counts, so styles are not needed then.
        const std::uint8_t* styles = !startIsCode ? nullptr : j == startLine ? startStyles : scanner.Tokenize(j);
        const wchar_t* t = LineText(j);
        const int n = scanner.Columns(j);
        int k = j == startLine ? (forward ? startColumn + 1 : startColumn - 1) : (forward ? 0 : n - 1);
        for (; forward ? k < n : k >= 0; k += forward ? 1 : -1) {
            if (t[k] != bracket && t[k] != partner) continue;
            if (styles && Ignored(styles[k])) continue;
            if (t[k] == bracket) ++depth;
            else if (depth > 0) --depth;
            else return static_cast<std::int64_t>(LineStarts[j]) + k;
        }
    }
    return -1;
}

namespace {

// The last non-blank line at or before each line, -1 where there is none: TrimFoldEnd in O(1).
std::vector<std::int32_t> LastNonBlankLines(const Document& doc)
{
    std::vector<std::int32_t> last(static_cast<size_t>(doc.LineCount()));
    std::int32_t seen = -1;
    for (std::int32_t j = 0; j < doc.LineCount(); ++j) {
        if (!IsBlank(std::wstring_view(doc.LineText(j), static_cast<size_t>(doc.LineLength(j))))) seen = j;
        last[j] = seen;
    }
    return last;
}

std::int32_t Trimmed(const std::vector<std::int32_t>& lastNonBlank, std::int32_t start, std::int32_t end)
{
    return end > start && lastNonBlank[end] > start ? lastNonBlank[end] : -1;
}

// Headings (levels 1-6) or, with levels all 1, section lines: each region ends before the
// nearest following line of the same or a higher level. One pass from the bottom.
void LevelFoldEnds(const Document& doc, bool headings, std::vector<std::int32_t>& ends)
{
    constexpr int kLevels = 6;
    const std::int32_t count = doc.LineCount();
    const auto lastNonBlank = LastNonBlankLines(doc);
    std::int32_t below[kLevels + 1];  // the nearest line below of at most this level
    std::fill(std::begin(below), std::end(below), count);
    for (std::int32_t s = count - 1; s >= 0; --s) {
        const wchar_t* t = doc.LineText(s);
        const int n = doc.LineLength(s);
        const int h = headings ? HeadingLevel(t, n) : IsSectionLine(t, n) ? 1 : 0;
        if (h == 0) continue;
        ends[s] = Trimmed(lastNonBlank, s, below[h] - 1);
        for (int level = h; level <= kLevels; ++level) below[level] = s;
    }
}

// The indent rule for every line: a region runs up to the last deeper non-blank line before the
// next non-blank line that is not deeper. That next line comes from a stack of the non-blank
// lines below, popped while deeper (one pass from the bottom).
std::vector<std::int32_t> IndentFoldEnds(const Document& doc)
{
    const std::int32_t count = doc.LineCount();
    const auto lastNonBlank = LastNonBlankLines(doc);
    std::vector<std::int32_t> ends(static_cast<size_t>(count), -1);
    std::vector<std::pair<std::int32_t, std::int32_t>> below;  // (line, width), nearest on top
    for (std::int32_t s = count - 1; s >= 0; --s) {
        const std::int32_t w = LineIndentWidth(doc.LineText(s), doc.LineLength(s));
        if (w < 0) continue;
        while (!below.empty() && below.back().second > w) below.pop_back();
        const std::int32_t next = below.empty() ? count : below.back().first;
        ends[s] = Trimmed(lastNonBlank, s, next - 1);
        below.emplace_back(s, w);
    }
    return ends;
}

// The brace rule for every line: a region runs from the line's last unmatched opener to the
// closer of the same shape that balances it. One pass from the top with a stack per shape, whose
// entries remember the line they open a region for (-1: an opener that opens none).
// decided[s] tells whether the rule settled line s (a closer found within the line limit, on a
// later line or on s itself); ends[s] holds its result then.
// opens[s] tells whether line s has an unmatched opener (BracketFoldOpener finds one).
void BraceFoldEnds(const Document& doc, const Lang& lang, std::vector<std::int32_t>& ends, std::vector<char>& decided,
                   std::vector<char>& opens)
{
    LineStyles scanner(doc, lang);
    std::vector<std::int32_t> open[3];  // '(', '[', '{'
    std::vector<int> mixed;
    const auto shape = [](wchar_t c) { return c == L'(' || c == L')' ? 0 : c == L'[' || c == L']' ? 1 : 2; };
    for (std::int32_t j = 0; j < doc.LineCount(); ++j) {
        if (doc.LineLength(j) <= 0 || !scanner.Holds(j, 0, 0)) continue;
        const std::uint8_t* styles = scanner.Tokenize(j);
        const wchar_t* t = doc.LineText(j);
        const int n = scanner.Columns(j);
        // The line's own last unmatched opener, as BracketFoldOpener finds it.
        const int foldColumn = LastUnmatchedOpener(t, n, styles, mixed);
        opens[j] = foldColumn >= 0;
        for (int k = 0; k < n; ++k) {
            if (!IsBracket(t[k]) || Ignored(styles[k])) continue;
            auto& stack = open[shape(t[k])];
            if (IsOpener(t[k])) {
                stack.push_back(k == foldColumn ? j : -1);
                continue;
            }
            if (stack.empty()) continue;
            const std::int32_t s = stack.back();
            stack.pop_back();
            if (s < 0 || std::int64_t(j) - s >= kMaxBracketLines) continue;
            ends[s] = j > s ? j : -1;
            decided[s] = 1;
        }
    }
}

// A region by the indent rule needs a deeper line below; IsFoldStart looks for it only within
// kIndentLookAhead lines, so a region whose next non-blank line is farther away starts nowhere.
void DropFarIndentStarts(const Document& doc, const std::vector<char>* opens, std::vector<std::int32_t>& ends)
{
    std::int64_t nextNonBlank = doc.LineCount();
    for (std::int32_t s = doc.LineCount() - 1; s >= 0; --s) {
        if (ends[s] >= 0 && !(opens && (*opens)[s]) && nextNonBlank - s > kIndentLookAhead) ends[s] = -1;
        if (LineIndentWidth(doc.LineText(s), doc.LineLength(s)) >= 0) nextNonBlank = s;
    }
}

std::vector<std::int32_t> FoldEndsOf(const Document& doc, const Lang& lang, int kind, bool startsOnly)
{
    std::vector<std::int32_t> ends(static_cast<size_t>(doc.LineCount()), -1);
    if (kind == FoldHeadings || kind == FoldSections) {
        LevelFoldEnds(doc, kind == FoldHeadings, ends);
    } else if (kind == FoldIndent) {
        ends = IndentFoldEnds(doc);
        if (startsOnly) DropFarIndentStarts(doc, nullptr, ends);
    } else if (kind == FoldBraces || kind == FoldBracesThenIndent) {
        std::vector<char> decided(ends.size(), 0);
        std::vector<char> opens(ends.size(), 0);
        BraceFoldEnds(doc, lang, ends, decided, opens);
        if (kind == FoldBracesThenIndent) {
            const auto indent = IndentFoldEnds(doc);
            for (size_t s = 0; s < ends.size(); ++s)
                if (!decided[s]) ends[s] = indent[s];
            if (startsOnly) DropFarIndentStarts(doc, &opens, ends);
        }
    }
    return ends;
}

} // namespace

std::vector<std::int32_t> Document::FoldEnds(const Lang& lang, int kind) const
{
    return FoldEndsOf(*this, lang, kind, false);
}

std::vector<std::int32_t> Document::FoldStartEnds(const Lang& lang, int kind) const
{
    return FoldEndsOf(*this, lang, kind, true);
}

} // namespace orlix
