/*
 * Scans the literals of a script line: quoted strings with their escapes, regular-expression
 * literals up to their flags, and backtick templates whose ${...} interpolations are skipped over.
 * RegexAllowedAt decides whether a '/' opens a regular expression by looking at the last non-space
 * token before it. A template scan calls the regular-expression scanner and itself for what sits
 * inside an interpolation, and all of them share one RegexScanMemo so that a failing regular
 * expression is not rescanned. Lang::ScanTemplateLiteral makes a fresh memo per call, while the
 * free ScanTemplateLiteral uses the one the caller keeps for the whole line.
 */
#include "engine/LiteralScanners.h"

#include "defs/CharClass.h"
#include "defs/Lang.h"

#include <algorithm>

namespace orlix {

namespace {

// Nesting of template literals inside interpolations; deeper nesting counts as unterminated,
// so that a hostile line cannot exhaust the stack.
constexpr int kMaxTemplateNesting = 64;
// How far back a ')' is matched to its '(' to tell a condition from a call before a '/'.
constexpr int kMaxConditionLookBack = 1024;
// The longest word after which a '/' may open a regular expression ("instanceof").
constexpr int kLongestRegexWord = 10;

// Keywords after which a '/' starts a literal, as in "return /x/"; after any other word it
// divides.
constexpr std::wstring_view kRegexWords[] = {
    L"return", L"typeof", L"instanceof", L"in", L"of", L"new", L"delete",
    L"void", L"throw", L"case", L"do", L"else", L"yield", L"await",
};
// ')' is missing on purpose: RegexAllowedAt looks for the word before its matching '(' instead.
constexpr std::wstring_view kRegexAfterChars = L"(,=:[!&|?{};}+-*%<>~^";
constexpr std::wstring_view kConditionWords[] = {L"if", L"while", L"for", L"with"};

template <size_t N>
bool IsOneOf(std::wstring_view word, const std::wstring_view (&words)[N])
{
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// The word of at most maxLength characters that ends at index last, or empty when it is longer.
std::wstring_view WordEndingAt(const Lang& lang, const wchar_t* line, int last, int maxLength)
{
    // The character at last is taken as part of the word without a check, so callers pass an index
    // holding a word character.
    int first = last;
    while (first > 0 && lang.IsWordChar(line[first - 1])) {
        --first;
        // A word longer than maxLength matches none of the lists, so it comes back empty;
        // "instanceof" ends at 9 and stops at first 0, where 9 - 0 is still below 10.
        if (last - first >= maxLength) return {};
    }
    return std::wstring_view(line + first, static_cast<size_t>(last - first + 1));
}

int ScanTemplate(const Lang& lang, const wchar_t* line, int length, int start, std::uint8_t* styles,
                 int depth, RegexScanMemo& memo)
{
    // Start of the stretch not yet marked; each escape ends the String run before it and starts a
    // new one after it.
    int pending = start;
    int p = start;
    const auto unterminated = [&] {
        MarkStyle(styles, pending, length, Style::String);
        return -1;
    };
    if (depth > kMaxTemplateNesting) return unterminated();
    while (p < length) {
        const wchar_t c = line[p];
        if (c == L'\\') {
            // A backslash on the last character is an escape of one character.
            const int escEnd = std::min(p + 2, length);
            MarkStyle(styles, pending, p, Style::String);
            MarkStyle(styles, p, escEnd, Style::Escape);
            p = pending = escEnd;
        } else if (c == L'`') {
            MarkStyle(styles, pending, p + 1, Style::String);
            return p + 1;
        } else if (c == L'$' && p + 1 < length && line[p + 1] == L'{') {
            // A "${" at the very end of the line leaves the interpolation, and so the template,
            // open.
            if (p + 2 >= length) return unterminated();
            // The interpolation is skipped, not tokenized: it stays part of the String run.
            int q = p + 2;
            int braces = 1;
            while (q < length && braces > 0) {
                const wchar_t d = line[q];
                if (d == L'"' || d == L'\'') {
                    ++q;
                    while (q < length && line[q] != d) q += line[q] == L'\\' ? 2 : 1;
                    q = std::min(q + 1, length);
                } else if (d == L'/' && lang.RegexAllowedAt(line, q)) {
                    const int r = ScanRegexLiteral(line, length, q, &memo);
                    // A '/' that opens no closed literal is only one character.
                    q = r > 0 ? r : q + 1;
                } else if (d == L'`') {
                    // A nested template is scanned without styles, so it stays inside the outer
                    // String run; if it is left open, so is the outer one.
                    const int r = ScanTemplate(lang, line, length, q + 1, nullptr, depth + 1, memo);
                    if (r < 0) return unterminated();
                    q = r;
                } else {
                    if (d == L'{') ++braces;
                    else if (d == L'}') --braces;
                    ++q;
                }
            }
            // The line ended inside the interpolation.
            if (braces > 0) return unterminated();
            p = q;
        } else {
            ++p;
        }
    }
    return unterminated();
}

} // namespace

int SkipSpaces(const wchar_t* line, int length, int pos)
{
    while (pos < length && IsSpace(line[pos])) ++pos;
    return pos;
}

int ScanQuoted(const wchar_t* line, int end, int start, std::wstring_view closer, wchar_t escape,
               bool doubling, std::uint8_t* styles)
{
    // Escape character, its letter and up to eight hexadecimal digits.
    constexpr int kMaxHexEscape = 10;
    const int closerLength = static_cast<int>(closer.size());
    int pending = start;
    int p = start;
    while (p < end) {
        if (escape != 0 && line[p] == escape) {
            // An escape covers the escape character and the one after it, or only itself at the
            // end.
            int escEnd = p + 1 < end ? p + 2 : p + 1;
            if (escEnd == p + 2 && (line[p + 1] == L'x' || line[p + 1] == L'u' || line[p + 1] == L'U')) {
                while (escEnd < end && escEnd - p < kMaxHexEscape && IsHexDigit(line[escEnd])) ++escEnd;
            }
            MarkStyle(styles, pending, p, Style::String);
            MarkStyle(styles, p, escEnd, Style::Escape);
            p = pending = escEnd;
            continue;
        }
        if (closerLength > 0 && closerLength <= end - p &&
            std::wstring_view(line + p, closer.size()) == closer) {
            // With doubling, a closer written twice, such as '' inside a quote, stays in the
            // literal.
            if (doubling && closerLength == 1 && p + 1 < end && line[p + 1] == closer[0]) {
                p += 2;
                continue;
            }
            MarkStyle(styles, pending, p + closerLength, Style::String);
            return p + closerLength;
        }
        ++p;
    }
    MarkStyle(styles, pending, end, Style::String);
    return -1;
}

void RegexScanMemo::MarkFailed(int pos, bool inClass, int end)
{
    // The first failure fixes base_ and a size that reaches end; failures at positions outside
    // that range are not recorded.
    if (failed_.empty()) {
        base_ = pos;
        failed_.assign(static_cast<size_t>(end - pos) + 1, 0);
    }
    const int i = pos - base_;
    // Bit 1 holds the state outside a character class, bit 2 the state inside one.
    if (i >= 0 && i < static_cast<int>(failed_.size())) failed_[i] |= inClass ? 2 : 1;
}

int ScanRegexLiteral(const wchar_t* line, int end, int pos, RegexScanMemo* memo)
{
    if (pos + 1 >= end || line[pos + 1] == L'/' || line[pos + 1] == L'*') return -1;
    bool inClass = false;
    int p = pos + 1;
    while (p < end) {
        if (memo && memo->Fails(p, inClass)) break;
        const wchar_t c = line[p];
        if (c == L'\\') {
            // An escape can move p past end, which ends the loop.
            p += 2;
            continue;
        }
        if (c == L'[') {
            inClass = true;
        } else if (c == L']') {
            inClass = false;
        } else if (c == L'/' && !inClass) {
            int r = p + 1;
            while (r < end && IsLetter(line[r])) ++r;
            return r;
        }
        ++p;
    }
    if (memo) {
        // Every state this scan passed through leads to the same failure: remember them all.
        const int stop = std::min(p, end);
        inClass = false;
        // Replays the failed scan with the same escape and class rules, recording each position it
        // reached together with its class state.
        for (int q = pos + 1; q < stop;) {
            memo->MarkFailed(q, inClass, end);
            const wchar_t c = line[q];
            if (c == L'\\') {
                q += 2;
                continue;
            }
            if (c == L'[') inClass = true;
            else if (c == L']') inClass = false;
            ++q;
        }
    }
    return -1;
}

int ScanTemplateLiteral(const Lang& lang, const wchar_t* line, int length, int start, std::uint8_t* styles,
                        RegexScanMemo& memo)
{
    return ScanTemplate(lang, line, length, start, styles, 0, memo);
}

int Lang::ScanTemplateLiteral(const wchar_t* line, int length, int start, std::uint8_t* styles) const
{
    RegexScanMemo memo;
    return ScanTemplate(*this, line, length, start, styles, 0, memo);
}

bool Lang::RegexAllowedAt(const wchar_t* line, int pos) const
{
    int k = pos - 1;
    while (k >= 0 && IsSpace(line[k])) --k;
    // At the start of the line a '/' opens a literal.
    if (k < 0) return true;
    const wchar_t c = line[k];
    if (IsWordChar(c)) return IsOneOf(WordEndingAt(*this, line, k, kLongestRegexWord), kRegexWords);
    if (c != L')') return kRegexAfterChars.find(c) != std::wstring_view::npos;
    // A '/' after the condition of if/while/for/with starts a literal; after a call it divides.
    int depth = 0;
    // Only kMaxConditionLookBack characters are searched; a '(' further back counts as not found,
    // so the '/' divides.
    const int limit = std::max(0, k - kMaxConditionLookBack);
    int open = -1;
    for (int i = k; i >= limit; --i) {
        if (line[i] == L')') ++depth;
        else if (line[i] == L'(' && --depth == 0) {
            open = i;
            break;
        }
    }
    if (open < 0) return false;
    int w = open - 1;
    while (w >= 0 && IsSpace(line[w])) --w;
    if (w < 0 || !IsWordChar(line[w])) return false;
    // 5 is the length of "while", the longest condition word.
    return IsOneOf(WordEndingAt(*this, line, w, 5), kConditionWords);
}

} // namespace orlix
