#include "engine/MarkdownMode.h"

#include "defs/CharClass.h"
#include "defs/Style.h"
#include "engine/LiteralScanners.h"

#include <algorithm>
#include <array>
#include <climits>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace orlix {

int FindRun(const wchar_t* line, int length, int from, wchar_t c, int n)
{
    if (n <= 0 || from < 0) return -1;
    int p = from;
    while (p < length && length - p >= n) {
        if (line[p] != c) {
            ++p;
            continue;
        }
        int e = p + 1;
        while (e < length && line[e] == c) ++e;
        if (e - p == n) return p;
        p = e;
    }
    return -1;
}

namespace {

constexpr wchar_t kBacktick = L'`';

bool StartsWith(const wchar_t* text, int length, std::wstring_view prefix)
{
    return static_cast<size_t>(length) >= prefix.size() &&
           std::wstring_view(text, prefix.size()) == prefix;
}

// The inline rules search ahead for closers ('*' runs, backtick runs, ']', ')', '>'). A search
// that fails, or finds a closer the rule then rejects, would be repeated from every later opener
// and make a hostile line quadratic. Each search therefore remembers the stretch it covered; the
// openers move forward through the line, so every character is searched over a bounded number
// of times.
class InlineScanner {
public:
    InlineScanner(const wchar_t* line, int length, std::uint8_t* styles)
        : line_(line), length_(length), styles_(styles)
    {
    }

    void Run(int start)
    {
        int q = start < 0 ? 0 : start;
        while (q < length_) {
            const wchar_t c = line_[q];
            int next = -1;
            if (c == L'*' || c == L'_') next = Emphasis(q);
            else if (c == L'\\') next = Escape(q);
            else if (c == kBacktick) next = CodeSpan(q);
            else if (c == L'[' || c == L'!') next = LinkOrImage(q);
            else if (c == L'<') next = AngleSpan(q);
            q = next > q ? next : q + 1;
        }
    }

private:
    // The first position at or after from holding c, or -1; remembers the answer for the
    // positions it covered.
    struct NextCharMemo {
        int from = INT_MAX;
        int found = -1;
    };

    int NextChar(NextCharMemo& memo, wchar_t c, int from)
    {
        if (from >= memo.from && (memo.found < 0 || from <= memo.found)) return memo.found;
        int found = -1;
        for (int i = from; i < length_; ++i)
            if (line_[i] == c) {
                found = i;
                break;
            }
        memo.from = from;
        memo.found = found;
        return found;
    }

    // The end of the run of c that covers from; run ends are shared by every start inside the run.
    int RunEnd(wchar_t c, int from)
    {
        RunSpan& span = c == L'*' ? starRun_ : underscoreRun_;
        if (from >= span.begin && from < span.end) return span.end;
        span.begin = from;
        span.end = from + RunLength(line_, length_, from, c);
        return span.end;
    }

    // FindRun for the emphasis closers (c '*' or '_', n 1 or 2), with the same results.
    int FindEmphasisRun(wchar_t c, int n, int from)
    {
        int g = from;
        if (g < length_ && line_[g] == c) {
            const int e = RunEnd(c, g);
            if (e - g == n) return g;
            g = e;
        }
        // From a position that is not c, the result is the first whole run of exactly n; it is
        // the same for every start up to that run.
        RunMemo& memo = emphasisMemo_[(c == L'*' ? 0 : 2) + (n - 1)];
        if (memo.from >= 0 && g >= memo.from && (memo.found < 0 || g <= memo.found)) return memo.found;
        memo.from = g;
        memo.found = FindRun(line_, length_, g, c, n);
        return memo.found;
    }

    int Emphasis(int q)
    {
        const wchar_t c = line_[q];
        if (q + 1 >= length_) return -1;
        if (c == L'_' && q > 0 && IsLetterOrDigit(line_[q - 1])) return -1;  // no emphasis in words
        const bool strong = line_[q + 1] == c;
        const int n = strong ? 2 : 1;
        const int contentStart = q + n;
        if (contentStart >= length_ || IsSpace(line_[contentStart])) return -1;
        const int close = FindEmphasisRun(c, n, contentStart);
        if (close <= contentStart || IsSpace(line_[close - 1])) return -1;
        MarkStyle(styles_, q, close + n, strong ? Style::Strong : Style::Emphasis);
        return close + n;
    }

    int Escape(int q)
    {
        if (q + 1 >= length_ || !IsPunct(line_[q + 1])) return -1;
        MarkStyle(styles_, q, q + 2, Style::Escape);
        return q + 2;
    }

    int CodeSpan(int q)
    {
        const int n = RunLength(line_, length_, q, kBacktick);
        const int close = FindBacktickRun(q + n, n, q);
        if (close < 0) return q + n;
        MarkStyle(styles_, q, close + n, Style::Code);
        return close + n;
    }

    int LinkOrImage(int q)
    {
        int open = q;
        if (line_[q] == L'!') {
            if (q + 1 >= length_ || line_[q + 1] != L'[') return -1;
            open = q + 1;
        }
        const int close = NextChar(closeBracket_, L']', open + 1);
        if (close < 0 || close + 1 >= length_) return -1;
        const wchar_t after = line_[close + 1];
        if (after != L'(' && after != L'[') return -1;
        const int target = after == L'(' ? NextChar(closeParen_, L')', close + 2)
                                         : NextChar(closeBracket_, L']', close + 2);
        const int end = target < 0 ? length_ : target + 1;
        MarkStyle(styles_, q, close + 1, Style::Link);
        MarkStyle(styles_, close + 1, end, Style::String);
        return end;
    }

    int AngleSpan(int q)
    {
        if (q + 1 >= length_ || !(IsLetter(line_[q + 1]) || line_[q + 1] == L'/')) return -1;
        const int close = NextChar(closeAngle_, L'>', q + 2);
        if (close < 0) return -1;
        const wchar_t* inner = line_ + q + 1;
        const int innerLength = close - (q + 1);
        const bool link = (StartsWith(inner, innerLength, L"http") && innerLength >= 4) ||
                          (StartsWith(inner, innerLength, L"mailto:") && innerLength >= 7);
        MarkStyle(styles_, q, close + 1, link ? Style::Link : Style::Tag);
        return close + 1;
    }

    // FindRun for backticks from a position that is not a backtick. The first call indexes the
    // last start of every run length from there on, so that a length that never comes again is
    // answered at once; a found closer is skipped over, which pays for the scan that found it.
    int FindBacktickRun(int from, int n, int indexFrom)
    {
        if (!indexed_) BuildBacktickIndex(indexFrom);
        if (indexUsable_ && LastBacktickRun(n) < from) return -1;
        return FindRun(line_, length_, from, kBacktick, n);
    }

    void BuildBacktickIndex(int from)
    {
        indexed_ = true;
        lastShortRun_.fill(-1);
        try {
            for (int p = from; p < length_;) {
                if (line_[p] != kBacktick) {
                    ++p;
                    continue;
                }
                const int n = RunLength(line_, length_, p, kBacktick);
                if (n < kShortRunLimit) lastShortRun_[n] = p;
                else longRuns_.emplace_back(n, p);
                p += n;
            }
            std::sort(longRuns_.begin(), longRuns_.end());
            indexUsable_ = true;
        } catch (const std::bad_alloc&) {
            // Without the index every search scans: slower on hostile lines, never wrong.
            indexUsable_ = false;
        }
    }

    int LastBacktickRun(int n) const
    {
        if (n < kShortRunLimit) return lastShortRun_[n];
        auto it = std::upper_bound(longRuns_.begin(), longRuns_.end(), std::make_pair(n, INT_MAX));
        if (it == longRuns_.begin() || (it - 1)->first != n) return -1;
        return (it - 1)->second;
    }

    struct RunSpan {
        int begin = 0;
        int end = 0;
    };
    struct RunMemo {
        int from = -1;
        int found = -1;
    };

    // Backtick runs shorter than this are indexed in a fixed table; longer ones (rare) in a list.
    static constexpr int kShortRunLimit = 64;

    const wchar_t* line_;
    int length_;
    std::uint8_t* styles_;
    NextCharMemo closeBracket_, closeParen_, closeAngle_;
    RunSpan starRun_, underscoreRun_;
    std::array<RunMemo, 4> emphasisMemo_{};
    bool indexed_ = false;
    bool indexUsable_ = false;
    std::array<int, kShortRunLimit> lastShortRun_{};
    std::vector<std::pair<int, int>> longRuns_;  // (length, start), sorted
};

// A bullet, task box or ordered-list marker at p: marks it and answers where the item's text
// starts, or -1 when p holds none.
int ListMarker(const wchar_t* line, int length, int p, std::uint8_t* styles)
{
    if (length - p < 2) return -1;
    const wchar_t c = line[p];
    if ((c == L'*' || c == L'+' || c == L'-') && line[p + 1] == L' ') {
        MarkStyle(styles, p, p + 1, Style::Keyword);
        if (p + 4 < length && line[p + 2] == L'[' && line[p + 4] == L']') {
            MarkStyle(styles, p + 2, p + 5, Style::Keyword);
            return p + 5;
        }
        return p + 2;
    }
    int d = p;
    while (d < length && IsDigit(line[d])) ++d;
    if (d > p && length - d >= 2 && (line[d] == L'.' || line[d] == L')') && line[d + 1] == L' ') {
        MarkStyle(styles, p, d + 1, Style::Keyword);
        return d + 2;
    }
    return -1;
}

bool IsThematicBreak(const wchar_t* line, int length, int p)
{
    const wchar_t c = line[p];
    if (c != L'*' && c != L'-' && c != L'_') return false;
    int count = 0;
    for (int i = p; i < length; ++i) {
        if (line[i] == c) ++count;
        else if (line[i] != L' ') return false;
    }
    return count >= 3;
}

} // namespace

void TokenizeMarkdownInline(const wchar_t* line, int length, int start, std::uint8_t* styles)
{
    if (!styles) return;
    InlineScanner(line, length, styles).Run(start);
}

void TokenizeMarkdown(const wchar_t* line, int length, LineState& state, std::uint8_t* styles)
{
    int p = FenceStart(line, length);
    const bool fenceAtP = FenceAt(line, length, p);

    if (markdown_state::InFence(state)) {
        if (fenceAtP) state = FenceLineState(line, length, p, state);
        MarkStyle(styles, 0, length, Style::Code);
        return;
    }
    state = fenceAtP ? FenceLineState(line, length, p, 0) : 0;
    if (markdown_state::InFence(state)) {
        MarkStyle(styles, 0, length, Style::Code);
        return;
    }
    if (!styles || p >= length) return;

    // Headings of one to six '#'.
    constexpr int kMaxHeadingLevel = 6;
    if (line[p] == L'#') {
        const int h = RunLength(line, length, p, L'#');
        if (h <= kMaxHeadingLevel && (p + h == length || line[p + h] == L' ')) {
            MarkStyle(styles, p, length, Style::Heading);
            return;
        }
    } else if (IsThematicBreak(line, length, p)) {
        MarkStyle(styles, p, length, Style::Punctuation);
        return;
    }

    while (p < length && line[p] == L'>') {
        MarkStyle(styles, p, p + 1, Style::Punctuation);
        ++p;
        while (p < length && IsSpace(line[p])) ++p;
    }

    const int afterMarker = ListMarker(line, length, p, styles);
    if (afterMarker >= 0) {
        p = afterMarker;
        if (p >= length) return;
    }

    for (int i = p; i < length; ++i)
        if (line[i] == L'|') styles[i] = Style::Punctuation;

    TokenizeMarkdownInline(line, length, p, styles);
}

} // namespace orlix
