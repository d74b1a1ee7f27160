#pragma once
// The line breaks of a text by kind (LF, CR and CR LF), counted where the text is made or read.

#include <cstddef>
#include <cstdint>

namespace orlix {

// A text's line breaks by kind: CR LF pairs, and the CRs and LFs outside a pair.
struct LineBreakKinds {
    std::uint64_t CrLf = 0, Cr = 0, Lf = 0;
};

// The line breaks of text[start, end): LFs, CRs and CR LF pairs, a pair counted with its CR.
// 16-bit counts, as wide as the characters, so the loop vectorises; callers keep end - start
// at most kLineBreakBlock so they cannot overflow.
constexpr size_t kLineBreakBlock = 4096;
struct LineBreakCounts {
    std::uint16_t Lf = 0, Cr = 0, Pair = 0;
};
inline LineBreakCounts CountLineBreaks(const wchar_t* t, size_t n, size_t start, size_t end)
{
    LineBreakCounts c;
    const size_t last = end < n ? end : n - 1;  // the text's last character has no successor
    for (size_t i = start; i < last; ++i) {
        c.Lf = static_cast<std::uint16_t>(c.Lf + (t[i] == L'\n'));
        c.Cr = static_cast<std::uint16_t>(c.Cr + (t[i] == L'\r'));
        c.Pair = static_cast<std::uint16_t>(c.Pair + ((t[i] == L'\r') & (t[i + 1] == L'\n')));
    }
    if (last < end) {
        c.Lf = static_cast<std::uint16_t>(c.Lf + (t[last] == L'\n'));
        c.Cr = static_cast<std::uint16_t>(c.Cr + (t[last] == L'\r'));
    }
    return c;
}

// The breaks of a text that grows at its end, counted piece by piece as its units are written,
// while they are still in the cache: a pair split between two pieces is counted too.
class LineBreakCounter {
public:
    // text[from, to) was appended; text[from - 1] is the unit before it.
    void Add(const wchar_t* text, size_t from, size_t to)
    {
        if (from == to) return;
        pairs_ += from > 0 && text[from - 1] == L'\r' && text[from] == L'\n';
        for (size_t start = from; start < to; start += kLineBreakBlock) {
            const LineBreakCounts c = CountLineBreaks(text, to, start, start + kLineBreakBlock < to ? start + kLineBreakBlock : to);
            lfs_ += c.Lf;
            crs_ += c.Cr;
            pairs_ += c.Pair;
        }
    }
    LineBreakKinds Kinds() const { return {pairs_, crs_ - pairs_, lfs_ - pairs_}; }

private:
    std::uint64_t lfs_ = 0, crs_ = 0, pairs_ = 0;
};

} // namespace orlix
