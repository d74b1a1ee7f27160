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

// The breaks by kind: LF, CR and CR LF, so that the line index is sized once and never copied
// to grow.
LineBreakKinds CountBreakKinds(const wchar_t* t, size_t n)
{
    LineBreakCounter counter;
    counter.Add(t, 0, n);
    return counter.Kinds();
}

// A character that is not simply one cell: a control up to CR (the breaks and the tab among
// them) or one from U+0300 up.
inline bool EndsRun(wchar_t c) { return static_cast<std::uint16_t>(c - 0x0E) >= 0x300 - 0x0E; }

// The line index reads the text in chunks of 64 characters, one bit for each.
constexpr size_t kChunk = 64;
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
// The starts of a chunk are written four at a time, up to four past the last one found: the
// line-start table has that many slots more than lines while it is written.
constexpr size_t kStartSlack = 4;

inline unsigned CountBits(std::uint64_t x)
{
#if defined(__POPCNT__)
    return static_cast<unsigned>(__builtin_popcountll(x));
#else
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
#endif
}

// The lowest set bit's index; 63 when none is set.
inline unsigned LowestBit(std::uint64_t x) { return static_cast<unsigned>(__builtin_ctzll(x | kTopBit)); }

#if defined(__SSE2__)
inline __m128i Load8(const wchar_t* t) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t)); }
// The sixteen characters from t as bytes: those from U+0100 up (and from U+8000 up) become 0xFF
// (and 0), so a byte below 0x100 matches only its own character.
inline __m128i Narrow16(const wchar_t* t) { return _mm_packus_epi16(Load8(t), Load8(t + 8)); }
#endif

// What a chunk holds besides one-cell characters and LFs, as LineFeeds64 answers it.
enum ChunkHas : unsigned { kHasTabOrCr = 1, kHasHigh = 2 };

// Bit k set where t[k] is a line feed, for the 64 characters from t; answers the ChunkHas flags
// of a tab or CR, and of a character from U+0100 up, among them.
inline unsigned LineFeeds64(const wchar_t* t, std::uint64_t& lf)
{
    lf = 0;
#if defined(__SSE2__)
    const __m128i f = _mm_set1_epi8('\n'), four = _mm_set1_epi8(4), cr = _mm_set1_epi8('\r');
    __m128i special = _mm_setzero_si128(), any = _mm_setzero_si128();
    for (unsigned q = 0; q < 4; ++q) {
        const __m128i a = Load8(t + 16 * q), b = Load8(t + 16 * q + 8);
        const __m128i bytes = _mm_packus_epi16(a, b);
        any = _mm_or_si128(any, _mm_or_si128(a, b));
        // A tab (9) or a CR (13) is 13 with bit 2 set, and no other byte is.
        special = _mm_or_si128(special, _mm_cmpeq_epi8(_mm_or_si128(bytes, four), cr));
        lf |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, f)))) << (16 * q);
    }
    // The high bytes of the characters ORed together are zero when every one is below U+0100.
    const __m128i high = _mm_srli_epi16(any, 8);
    return (_mm_movemask_epi8(special) ? kHasTabOrCr : 0u) |
           (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF ? kHasHigh : 0u);
#else
    unsigned has = 0;
    for (unsigned k = 0; k < kChunk; ++k) {
        const wchar_t c = t[k];
        lf |= static_cast<std::uint64_t>(c == L'\n') << k;
        has |= (c == L'\t' || c == L'\r' ? kHasTabOrCr : 0u) | (static_cast<std::uint16_t>(c) >= 0x100 ? kHasHigh : 0u);
    }
    return has;
#endif
}

// Bits k set where t[k] is a tab and where it is a CR, for the 64 characters from t.
inline void TabsAndCrs64(const wchar_t* t, std::uint64_t& tabs, std::uint64_t& crs)
{
    tabs = 0;
    crs = 0;
#if defined(__SSE2__)
    const __m128i h = _mm_set1_epi8('\t'), r = _mm_set1_epi8('\r');
    for (unsigned q = 0; q < 4; ++q) {
        const __m128i bytes = Narrow16(t + 16 * q);
        tabs |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, h)))) << (16 * q);
        crs |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, r)))) << (16 * q);
    }
#else
    for (unsigned k = 0; k < kChunk; ++k) {
        tabs |= static_cast<std::uint64_t>(t[k] == L'\t') << k;
        crs |= static_cast<std::uint64_t>(t[k] == L'\r') << k;
    }
#endif
}

// Whether one of the 64 characters from t is from U+0300 up.
inline bool HasWide64(const wchar_t* t)
{
#if defined(__SSE2__)
    const __m128i plain = _mm_set1_epi16(0x2FF);
    __m128i over = _mm_setzero_si128();
    for (unsigned k = 0; k < kChunk; k += 8) over = _mm_or_si128(over, _mm_subs_epu16(Load8(t + k), plain));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(over, _mm_setzero_si128())) != 0xFFFF;
#else
    for (unsigned k = 0; k < kChunk; ++k)
        if (static_cast<std::uint16_t>(t[k]) >= 0x300) return true;
    return false;
#endif
}

// Bit k set where t[k] EndsRun, for the count (at most 64) characters from t.
inline std::uint64_t RunEndMask(const wchar_t* t, size_t count)
{
    std::uint64_t mask = 0;
    size_t k = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi16(0x0E), plain = _mm_set1_epi16(0x300 - 0x0E - 1), zero = _mm_setzero_si128();
    for (; k + 16 <= count; k += 16) {
        // Zero for a one-cell character: c - 0x0E, wrapping below, is at most the last plain one.
        const __m128i a = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(Load8(t + k), low), plain), zero);
        const __m128i b = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(Load8(t + k + 8), low), plain), zero);
        mask |= static_cast<std::uint64_t>(~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b))) & 0xFFFF) << k;
    }
#endif
    for (; k < count; ++k) mask |= static_cast<std::uint64_t>(EndsRun(t[k])) << k;
    return mask;
}

// Line starts, the widest line and whether a width depends on the font, from one pass over a
// text into a line-start table sized beforehand. Every character below U+0300 but a tab is one
// cell, so a line's width is its length plus what its tabs and wider characters add. A chunk
// whose only breaks are LFs, or only CR LF pairs, and that holds nothing else but tabs and
// one-cell characters, has its starts and the lengths of its lines from its bits alone; a line
// with tabs is at most as wide as its length and what each tab may add, and is measured only
// where that could make it the widest.
class LineIndexer {
    // Where the reading is: kept in registers by Run while it takes whole chunks.
    struct Cursor {
        size_t Lines = 1;
        // The current line's width up to a character after Measured is that character's distance
        // from the line's start plus Extra, and what its tabs after Measured add: at most Pending.
        std::int64_t Extra = 0;
        std::int64_t Pending = 0;
        size_t Measured = 0;
        std::int64_t Widest = 0;
        std::uint64_t Carry = 0;  // 1: the next chunk starts with the LF of a CR LF already taken
    };

public:
    LineIndexer(const wchar_t* t, size_t n, int tabWidth, std::uint32_t* starts, size_t slots)
        : t_(t), n_(n), tab_(tabWidth), tabMask_((tabWidth & (tabWidth - 1)) == 0 ? tabWidth - 1 : -1),
          starts_(starts), slots_(slots)
    {
        starts_[0] = 0;
    }

    void Run()
    {
        size_t base = 0;
        Cursor c = c_;
        for (; base + kChunk <= n_; base += kChunk) {
            const wchar_t* chunk = t_ + base;
            const std::uint64_t taken = c.Carry;  // the LF of a CR LF whose CR ended the last chunk
            c.Carry = 0;
            std::uint64_t lf = 0;
            const unsigned has = LineFeeds64(chunk, lf);
            lf &= ~taken;
            if (!has) {
                if (TakeChunk<false>(c, base, lf, 0, 1)) continue;
            } else if (!(has & kHasHigh) || !HasWide64(chunk)) {
                // One-cell characters but for the tabs and breaks.
                std::uint64_t tabs = 0, cr = 0;
                TabsAndCrs64(chunk, tabs, cr);
                if (!cr) {
                    if (TakeChunk<true>(c, base, lf, tabs, 1)) continue;
                } else if ((cr << 1) == lf) {
                    // CR LF pairs only, the last one's LF perhaps the next chunk's first character.
                    const std::uint64_t last = cr >> 63;
                    if ((!last || (base + kChunk < n_ && t_[base + kChunk] == L'\n')) && TakeChunk<true>(c, base, cr, tabs, 2)) {
                        c.Carry = last;
                        continue;
                    }
                }
            }
            c_ = c;
            Measure(base);
            MixedChunk(base, RunEndMask(chunk, kChunk) & ~taken);
            c = c_;
        }
        c_ = c;
        Measure(base);
        MixedChunk(base, RunEndMask(t_ + base, n_ - base) & ~c_.Carry);
        c_.Widest = std::max(c_.Widest, static_cast<std::int64_t>(n_ - starts_[c_.Lines - 1]) + c_.Extra);
    }

    // Lines found, or 0 when the table was too small for them.
    size_t Lines() const { return overflow_ ? 0 : c_.Lines; }
    std::int64_t Widest() const { return c_.Widest; }
    bool FontDependent() const { return fontDependent_; }

private:
    // A chunk of one-cell characters and the tabs in its bits, whose breaks are the bits of ends,
    // each a break of width characters: the next line starts width after its bit. False, with
    // only the widest perhaps raised by a width of a line it found, when the table has no room
    // for the starts (a count it was sized by was wrong) or when a line with tabs could be the
    // widest: the chunk is then read one character at a time.
    template <bool MayHaveTabs>
    bool TakeChunk(Cursor& c, size_t base, std::uint64_t ends, std::uint64_t tabs, unsigned width)
    {
        if (!MayHaveTabs) tabs = 0;
        const unsigned count = CountBits(ends);
        if (c.Lines + count + kStartSlack > slots_) return false;
        std::uint32_t* const out = starts_ + c.Lines;
        const size_t start = out[-1];
        // The starts of the lines begun here, four at a time.
        const auto from = static_cast<std::uint32_t>(base + width);
        std::uint64_t m = ends;
        for (std::uint32_t* at = out;; at += kStartSlack) {
            for (unsigned k = 0; k < kStartSlack; ++k) {
                at[k] = from + LowestBit(m);
                m &= m - 1;
            }
            if (!m) break;
        }
        // At most what the chunk's tabs add to a line.
        const std::int64_t tabbed = tabs ? CountBits(tabs) * static_cast<std::int64_t>(tab_ - 1) : 0;
        // A line between two breaks of the chunk is shorter than the chunk: once the widest is as
        // wide, only tabs could make such a line wider.
        if (c.Widest < static_cast<std::int64_t>(kChunk) + tabbed) {
            std::uint32_t longest = 0;
            for (unsigned k = 1; k < count; ++k) longest = std::max(longest, out[k] - out[k - 1]);
            const std::int64_t inner = static_cast<std::int64_t>(longest) - width;
            if (!tabs) c.Widest = std::max(c.Widest, inner);
            else if (inner + tabbed > c.Widest) return false;
        }
        if (ends) {
            // The line going on from before ends at the first bit.
            const unsigned first = LowestBit(ends);
            const std::int64_t w = static_cast<std::int64_t>(base + first - start) + c.Extra;
            if (!c.Pending && !(tabs & ((std::uint64_t{1} << first) - 1))) c.Widest = std::max(c.Widest, w);
            else if (w + c.Pending + tabbed > c.Widest) return false;
            const unsigned last = 63 - static_cast<unsigned>(__builtin_clzll(ends));
            c.Extra = 0;
            c.Pending = tabs >> last ? tabbed : 0;
            c.Measured = base + last + width;
        } else if (tabs) {
            if (!c.Pending) c.Measured = base;
            c.Pending += tabbed;
        }
        c.Lines += count;
        return true;
    }

    // Measures the current line up to at, where its tabs were left unmeasured.
    void Measure(size_t at)
    {
        if (!c_.Pending) return;
        const size_t start = starts_[c_.Lines - 1];
        std::int64_t column = static_cast<std::int64_t>(c_.Measured - start) + c_.Extra;
        for (size_t i = c_.Measured; i < at; ++i) column = t_[i] == L'\t' ? TabStop(column) : column + 1;
        c_.Extra = column - static_cast<std::int64_t>(at - start);
        c_.Pending = 0;
    }

    // NextColumn's tab stop, without a division for the usual widths.
    std::int64_t TabStop(std::int64_t column) const
    {
        return column + tab_ - (tabMask_ >= 0 ? column & tabMask_ : column % tab_);
    }

    // A chunk with anything else, its breaks, tabs and characters from U+0300 up (the bits of
    // ends) taken one at a time.
    void MixedChunk(size_t base, std::uint64_t ends)
    {
        for (; ends; ends &= ends - 1) {
            const size_t i = base + static_cast<size_t>(__builtin_ctzll(ends));
            const wchar_t c = t_[i];
            if (c == L'\n') {
                EndLine(i, i + 1);
            } else if (c == L'\r') {
                if (i + 1 < n_ && t_[i + 1] == L'\n') {
                    EndLine(i, i + 2);
                    const size_t k = i + 1 - base;
                    if (k < kChunk) ends &= ~(std::uint64_t{1} << k);
                    else c_.Carry = 1;
                } else {
                    EndLine(i, i + 1);
                }
            } else if (c == L'\t') {
                const size_t start = starts_[c_.Lines - 1];
                c_.Extra = TabStop(static_cast<std::int64_t>(i - start) + c_.Extra) - static_cast<std::int64_t>(i + 1 - start);
            } else if (static_cast<std::uint16_t>(c) >= 0x300) {
                c_.Extra += GlyphCells(t_, static_cast<int>(i), static_cast<int>(n_)) - 1;
                fontDependent_ = true;
            }
            // Another control is one cell, as counted.
        }
    }

    void EndLine(size_t at, size_t next)
    {
        c_.Widest = std::max(c_.Widest, static_cast<std::int64_t>(at - starts_[c_.Lines - 1]) + c_.Extra);
        c_.Extra = 0;
        if (c_.Lines < slots_) starts_[c_.Lines++] = static_cast<std::uint32_t>(next);
        else overflow_ = true;
    }

    const wchar_t* t_;
    size_t n_;
    int tab_;
    std::int64_t tabMask_;
    std::uint32_t* starts_;
    size_t slots_;
    Cursor c_;
    bool fontDependent_ = false;
    bool overflow_ = false;
};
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

void Document::SetText(std::wstring text, const Lang& lang, int tabWidth, const LineBreakKinds* breaks)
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
    // Each table is written once into memory of its final size (and the starts' small slack).
    Breaks = breaks ? *breaks : CountBreakKinds(t, n);
    size_t lines = Breaks.CrLf + Breaks.Cr + Breaks.Lf + 1;
    LineStarts.resize(lines + kStartSlack);
    LineIndexer index(t, n, tabWidth, LineStarts.data(), LineStarts.size());
    index.Run();
    if (index.Lines() != lines) {
        // Counts given that were not the text's: counted again.
        Breaks = CountBreakKinds(t, n);
        lines = Breaks.CrLf + Breaks.Cr + Breaks.Lf + 1;
        LineStarts.clear();
        LineStarts.resize(lines + kStartSlack);
        index = LineIndexer(t, n, tabWidth, LineStarts.data(), LineStarts.size());
        index.Run();
    }
    LineStarts.resize(lines);
    WidestLine = Saturated(index.Widest());
    FontDependentWidths = index.FontDependent();
    LineStates.reserve(lines);
    AppendLineStartStates(lang, t, n, LineStarts.data(), LineStarts.size(), LineStates);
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
