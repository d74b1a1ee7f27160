#include "engine/Document.h"

#include "defs/CharClass.h"
#include "engine/GlyphWidthCache.h"
#include "engine/StatePass.h"
#include "engine/Tokenizer.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orlix {

namespace {
constexpr std::int64_t kMaxWidth = std::numeric_limits<std::int32_t>::max();

std::int32_t Saturated(std::int64_t w) { return static_cast<std::int32_t>(std::min(w, kMaxWidth)); }

std::uint64_t NextRevision()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The breaks by kind: LF, CR and CR LF. Counted in blocks without a branch per character, which
// the compiler vectorises, so that the line index is sized once and never copied to grow. A CR
// LF never overlaps another, and a pair is counted with its CR, in whichever block its LF is.
LineBreakKinds CountBreakKinds(const wchar_t* t, size_t n)
{
    std::uint64_t lfs = 0, crs = 0, pairs = 0;
    for (size_t start = 0; start < n; start += kLineBreakBlock) {
        const LineBreakCounts c = CountLineBreaks(t, n, start, std::min(n, start + kLineBreakBlock));
        lfs += c.Lf;
        crs += c.Cr;
        pairs += c.Pair;
    }
    return {pairs, crs - pairs, lfs - pairs};
}

// A character that is not simply one cell: a control up to CR (the breaks and the tab among
// them) or one from U+0300 up.
inline bool EndsRun(wchar_t c) { return static_cast<std::uint16_t>(c - 0x0E) >= 0x300 - 0x0E; }

// Bit k set where t[k] EndsRun, for the sixteen characters from t; side by side where the
// processor has the instructions for it.
inline unsigned RunEndMask(const wchar_t* t)
{
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi16(0x0E);
    const __m128i plain = _mm_set1_epi16(0x300 - 0x0E - 1);
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 8));
    // Zero for a one-cell character: c - 0x0E, wrapping below, is at most the last plain one.
    const __m128i ea = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(a, low), plain), zero);
    const __m128i eb = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(b, low), plain), zero);
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ea, eb))) & 0xFFFF;
#else
    unsigned mask = 0;
    for (unsigned k = 0; k < 16; ++k) mask |= static_cast<unsigned>(EndsRun(t[k])) << k;
    return mask;
#endif
}

// Bit k set where t[k] is a line feed, for the sixteen characters from t.
inline unsigned LineFeedMask(const wchar_t* t)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(L'\n');
    const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)), lf);
    const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 8)), lf);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
#else
    unsigned mask = 0;
    for (unsigned k = 0; k < 16; ++k) mask |= static_cast<unsigned>(t[k] == L'\n') << k;
    return mask;
#endif
}
}

namespace {

// Cells of the characters [from, to) of a line, tabs included.
std::int64_t CellsOf(const wchar_t* t, size_t from, size_t to, size_t n, int tabWidth)
{
    std::int64_t w = 0;
    // Texts are far below 2^31 units.
    for (size_t i = from; i < to; ++i) w = NextColumn(t, static_cast<int>(i), static_cast<int>(n), w, tabWidth);
    return w;
}

} // namespace

void Document::SetText(std::wstring text, const Lang& lang, int tabWidth)
{
    Revision = NextRevision();
    Text = std::move(text);
    if (Text.size() > kMaxUnits) throw std::bad_alloc();
    if (tabWidth < 1) tabWidth = 1;
    tabWidth_ = tabWidth;
    LineStarts.clear();
    LineStates.clear();
    std::vector<std::int32_t>().swap(widths_);
    WidestLine = 0;
    FontDependentWidths = false;

    const wchar_t* t = Text.c_str();
    const size_t n = Text.size();
    // Each table is written once into fresh memory of its final size.
    Breaks = CountBreakKinds(t, n);
    const size_t lines = Breaks.CrLf + Breaks.Cr + Breaks.Lf + 1;
    LineStarts.reserve(lines);
    LineStates.reserve(lines);

    LineStarts.push_back(0);
    IndexLines(t, n, tabWidth);
    AppendLineStartStates(lang, t, n, LineStarts.data(), LineStarts.size(), LineStates);
}

void Document::IndexLines(const wchar_t* t, size_t n, int tabWidth)
{
    // Every character below U+0300 but a tab is one cell, so a line's width is its length plus
    // what its tabs and wider characters add: only those, and the breaks, are looked at, found
    // sixteen characters at a time.
    std::int64_t w = 0, widest = 0;
    size_t counted = 0;  // the characters before this one are in w
    const std::int64_t tabMask = (tabWidth & (tabWidth - 1)) == 0 ? tabWidth - 1 : -1;
    const auto endLine = [&](size_t at, size_t next) {
        widest = std::max(widest, w + static_cast<std::int64_t>(at - counted));
        w = 0;
        counted = next;
        LineStarts.push_back(static_cast<std::uint32_t>(next));
    };
    // The character at i, which EndsRun; answers the first position after what it took.
    const auto take = [&](size_t i) {
        const wchar_t c = t[i];
        if (c == L'\n' || c == L'\r') {
            endLine(i, c == L'\r' && i + 1 < n && t[i + 1] == L'\n' ? i + 2 : i + 1);
            return counted;
        }
        if (c == L'\t') {
            // NextColumn's tab stop, without a division for the usual widths.
            w += static_cast<std::int64_t>(i - counted);
            w += tabWidth - (tabMask >= 0 ? w & tabMask : w % tabWidth);
            counted = i + 1;
        } else if (static_cast<std::uint16_t>(c) >= 0x300) {
            w += static_cast<std::int64_t>(i - counted) + GlyphCells(t, static_cast<int>(i), static_cast<int>(n));
            FontDependentWidths = true;
            counted = i + 1;
        }
        // Another control is one cell, counted with the characters around it.
        return i + 1;
    };
    size_t next = 0;  // what comes before is taken
    size_t block = 0;
    for (; block + 16 <= n; block += 16) {
        const unsigned ends = RunEndMask(t + block);
        if (!ends) continue;
        if (next <= block && ends == LineFeedMask(t + block)) {
            // Line feeds alone, the most common case: each ends a line of one-cell characters.
            for (unsigned mask = ends; mask; mask &= mask - 1) {
                const size_t i = block + static_cast<size_t>(__builtin_ctz(mask));
                endLine(i, i + 1);
            }
            next = counted;
            continue;
        }
        for (unsigned mask = ends; mask; mask &= mask - 1) {
            const size_t i = block + static_cast<size_t>(__builtin_ctz(mask));
            if (i >= next) next = take(i);  // else the LF of a CR LF already taken
        }
    }
    for (size_t i = std::max(block, next); i < n;) i = EndsRun(t[i]) ? take(i) : i + 1;
    widest = std::max(widest, w + static_cast<std::int64_t>(n - counted));
    WidestLine = Saturated(widest);
}

std::int32_t Document::LineWidth(std::int32_t line) const
{
    if (!widths_.empty()) return widths_[static_cast<size_t>(line)];
    const size_t start = LineStarts[static_cast<size_t>(line)];
    return Saturated(CellsOf(Text.c_str(), start, start + static_cast<size_t>(LineLength(line)), Text.size(), tabWidth_));
}

const std::vector<std::int32_t>& Document::LineWidths() const
{
    if (widths_.empty()) {
        std::vector<std::int32_t> widths;
        widths.reserve(LineStarts.size());
        for (std::int32_t line = 0; line < LineCount(); ++line) widths.push_back(LineWidth(line));
        widths_.swap(widths);
    }
    return widths_;
}

MeasuredWidths Document::MeasureWidthsFor(int tabWidth) const
{
    MeasuredWidths measured;
    measured.TabWidth = std::max(tabWidth, 1);
    if (!FontDependentWidths) return measured;
    const wchar_t* t = Text.c_str();
    const size_t n = Text.size();
    const bool kept = !widths_.empty();
    if (kept) measured.Lines.reserve(LineStarts.size());
    for (std::int32_t line = 0; line < LineCount(); ++line) {
        const size_t start = LineStarts[static_cast<size_t>(line)];
        const std::int32_t w =
            Saturated(CellsOf(t, start, start + static_cast<size_t>(LineLength(line)), n, measured.TabWidth));
        measured.Widest = std::max(measured.Widest, w);
        if (kept) measured.Lines.push_back(w);
    }
    return measured;
}

void Document::TakeWidths(MeasuredWidths&& measured) noexcept
{
    if (!FontDependentWidths) return;
    Revision = NextRevision();
    tabWidth_ = measured.TabWidth;
    WidestLine = measured.Widest;
    widths_.swap(measured.Lines);
}

void Document::MeasureWidths(int tabWidth) { TakeWidths(MeasureWidthsFor(tabWidth)); }

std::int32_t Document::LineFromOffset(std::uint64_t offset) const
{
    const auto it = std::upper_bound(LineStarts.begin(), LineStarts.end(), offset);
    const auto index = static_cast<std::int64_t>(it - LineStarts.begin()) - 1;
    return static_cast<std::int32_t>(std::max<std::int64_t>(index, 0));
}

bool IsPlainWordChar(wchar_t c)
{
    const std::uint8_t cls = CharClassOf(c);
    if ((cls & (kCharLetter | kCharDigit)) || c == L'_') return true;
    return c >= 0x80 && !(cls & (kCharSpace | kCharPunct));
}

} // namespace orlix
