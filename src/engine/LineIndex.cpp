#include "engine/LineIndex.h"

#include "engine/CharScan.h"
#include "engine/GlyphWidthCache.h"

#include <algorithm>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace orlix {

namespace {

// The text is read in chunks of 64 characters, one bit of a mask for each.
constexpr size_t kChunk = 64;
// Chunks are taken in blocks whose text and starts stay in the first-level cache from the pass
// that finds the starts to the one that measures; 32 chunks keep a block's chunk flags in a
// 32-bit mask and its tabs countable in byte lanes (at most 4 a lane a chunk).
constexpr size_t kChunks = 32;
constexpr size_t kBlock = kChunk * kChunks;
// A chunk's starts are written four at a time, up to four past the last one found.
constexpr size_t kStartSlack = 4;
// Starts in a cache line, and how far ahead of its writes the table is asked for: a few
// blocks of short lines.
constexpr size_t kLineStarts = 16;
constexpr size_t kTableAhead = 1024;
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

// With Popcnt the instruction of that name, for a caller compiled for it.
template <bool Popcnt>
inline unsigned CountBits(std::uint64_t x)
{
    if constexpr (Popcnt) {
        return static_cast<unsigned>(__builtin_popcountll(x));
    } else {
        x -= (x >> 1) & 0x5555555555555555ull;
        x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
    }
}

// The lowest set bit's index; 63 when none is set.
inline unsigned LowestBit(std::uint64_t x) { return static_cast<unsigned>(__builtin_ctzll(x | kTopBit)); }

// Bits from to through (both below 32) set.
inline std::uint32_t ChunkRange(size_t from, size_t through) { return (2u << through) - (1u << from); }

// A character that is not simply one cell: a control up to CR (the breaks and the tab among
// them) or one from U+0300 up.
inline bool EndsRun(wchar_t c) { return static_cast<std::uint16_t>(c - 0x0E) >= 0x300 - 0x0E; }

#if defined(__SSE2__)
inline __m128i Load8(const wchar_t* t) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t)); }
inline __m128i Load4(const std::uint32_t* t) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t)); }
// The sixteen characters from t as bytes: those from U+0100 up (and from U+8000 up) become 0xFF
// (and 0), so a byte below 0x100 matches only its own character.
inline __m128i Narrow16(const wchar_t* t) { return _mm_packus_epi16(Load8(t), Load8(t + 8)); }
#endif

// A block's line feeds, chunk by chunk, and what else its chunks hold, gathered without a
// branch: the number of tabs, whether one is a CR and whether one may be from U+0300 up.
class BlockMarks {
public:
    // Bit k set where p[k] is a line feed, for the 64 characters from p.
    std::uint64_t LineFeeds(const wchar_t* p)
    {
        std::uint64_t lf = 0;
#if defined(__SSE2__)
        const __m128i feed = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t'), cr = _mm_set1_epi8('\r');
        for (unsigned q = 0; q < 4; ++q) {
            const __m128i bytes = AsciiBytes16(p + 16 * q);
            high_ = _mm_max_epu8(high_, bytes);
            tabs_ = _mm_sub_epi8(tabs_, _mm_cmpeq_epi8(bytes, tab));  // a match is -1
            crs_ = _mm_or_si128(crs_, _mm_cmpeq_epi8(bytes, cr));
            lf |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)))) << (16 * q);
        }
#else
        for (unsigned k = 0; k < kChunk; ++k) {
            const wchar_t c = p[k];
            lf |= static_cast<std::uint64_t>(c == L'\n') << k;
            tabs_ += c == L'\t';
            crs_ = crs_ || c == L'\r';
            high_ = high_ || static_cast<std::uint16_t>(c) >= 0x300;
        }
#endif
        return lf;
    }

    unsigned Tabs() const
    {
#if defined(__SSE2__)
        const __m128i sums = _mm_sad_epu8(tabs_, _mm_setzero_si128());
        return static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
#else
        return tabs_;
#endif
    }
    bool HasCr() const
    {
#if defined(__SSE2__)
        return _mm_movemask_epi8(crs_) != 0;
#else
        return crs_;
#endif
    }
    // Set for a character from U+007F up: only then can one be from U+0300 up.
    bool MayBeWide() const
    {
#if defined(__SSE2__)
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(high_, _mm_set1_epi8(0x7E)), _mm_setzero_si128())) != 0xFFFF;
#else
        return high_;
#endif
    }

private:
#if defined(__SSE2__)
    __m128i tabs_ = _mm_setzero_si128(), crs_ = _mm_setzero_si128(), high_ = _mm_setzero_si128();
#else
    unsigned tabs_ = 0;
    bool crs_ = false, high_ = false;
#endif
};

#if defined(__SSE2__)
// BlockMarks with AVX2, 32 characters a step; only the index compiled for it (a caller with
// that target) takes it in. Tabs are counted at most 2 a lane a chunk.
class BlockMarks256 {
public:
    [[gnu::target("avx2")]] BlockMarks256()
        : tabs_(_mm256_setzero_si256()), crs_(_mm256_setzero_si256()), high_(_mm256_setzero_si256())
    {
    }

    [[gnu::target("avx2")]] std::uint64_t LineFeeds(const wchar_t* p)
    {
        const __m256i feed = _mm256_set1_epi8('\n'), tab = _mm256_set1_epi8('\t'), cr = _mm256_set1_epi8('\r');
        std::uint64_t lf = 0;
        for (unsigned h = 0; h < 2; ++h) {
            const __m256i bytes = AsciiBytes32(p + 32 * h);
            high_ = _mm256_max_epu8(high_, bytes);
            tabs_ = _mm256_sub_epi8(tabs_, _mm256_cmpeq_epi8(bytes, tab));
            crs_ = _mm256_or_si256(crs_, _mm256_cmpeq_epi8(bytes, cr));
            lf |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, feed)))) << (32 * h);
        }
        return lf;
    }

    [[gnu::target("avx2")]] unsigned Tabs() const
    {
        const __m256i sums = _mm256_sad_epu8(tabs_, _mm256_setzero_si256());
        const __m128i both = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        return static_cast<unsigned>(_mm_cvtsi128_si32(both) + _mm_cvtsi128_si32(_mm_srli_si128(both, 8)));
    }
    [[gnu::target("avx2")]] bool HasCr() const { return _mm256_movemask_epi8(crs_) != 0; }
    [[gnu::target("avx2")]] bool MayBeWide() const
    {
        return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_subs_epu8(high_, _mm256_set1_epi8(0x7E)), _mm256_setzero_si256())) != -1;
    }

private:
    __m256i tabs_, crs_, high_;
};
#endif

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

// Writes at out the starts of the lines after the breaks in the bits of ends, bit k a break at
// from - 1 + k; answers how many there are.
template <bool Popcnt>
inline unsigned WriteStarts(std::uint32_t* out, std::uint32_t from, std::uint64_t ends)
{
    const unsigned count = CountBits<Popcnt>(ends);
    for (std::uint32_t* at = out;; at += kStartSlack) {
        for (unsigned k = 0; k < kStartSlack; ++k) {
            at[k] = from + LowestBit(ends);
            ends &= ends - 1;
        }
        if (!ends) break;
    }
    return count;
}

// The index, block by block. A block is read twice. The first pass writes the starts after its
// LFs without a branch, and gathers its tabs, CRs and characters from U+007F up; only a block
// with a lone CR has its starts written again, with those. The second pass measures: every
// character below U+0300 but a tab is one cell and a tab at most tabWidth, so a line is at most
// its length plus tabWidth - 1 for each tab of the chunks it touches. Only a line whose bound
// could beat the widest, or that touches a chunk with a character from U+0300 up, is measured
// character by character, and a block whose longest line with all of the block's tabs cannot
// beat it is not looked at again. Newer: compiled for AVX2, POPCNT and BMI1.
template <bool Newer>
class Indexer {
#if defined(__SSE2__)
    using Marks = std::conditional_t<Newer, BlockMarks256, BlockMarks>;
#else
    using Marks = BlockMarks;
#endif

public:
    Indexer(const wchar_t* t, size_t n, int tabWidth, size_t lines, std::vector<std::uint32_t>& starts, LineLeads* leads)
        : t_(t), n_(n), tab_(tabWidth), tabMask_((tabWidth & (tabWidth - 1)) == 0 ? tabWidth - 1 : -1),
          lines_(lines), out_(starts), leads_(leads && leads->Read && (leads->Set[0] | leads->Set[1]) ? leads : nullptr)
    {
        if (!leads) return;
        if (leads_)
            for (unsigned c = 0; c < 128; ++c) leadOf_[c] = (leads->Set[c / 64] >> (c % 64)) & 1;
        leads->Marks.assign(leads_ ? (lines + 63) / 64 : 0, 0);
        leads->Values.clear();
    }

    bool Run()
    {
        out_.push_back(0);
        if (leads_ && n_ > 0 && LeadOf(t_[0])) Mark(0, 0);
        for (size_t base = 0; base < n_; base += kBlock)
            if (!Block(base)) return false;
        // The last line ends at the end of the text.
        Line(open_, n_, false, openTabs_, openWide_);
        return out_.size() == lines_;
    }

    LineIndexWidths Widths() const { return {widest_, fontDependent_}; }

private:
    const wchar_t* Chunk(size_t base, size_t c) const { return base + kChunk * (c + 1) <= n_ ? t_ + base + kChunk * c : tail_; }

    bool Block(size_t base)
    {
        const size_t end = std::min(base + kBlock, n_), chunks = (end - base + kChunk - 1) / kChunk;
        if (const size_t part = (end - base) % kChunk) {
            // The text's last characters, padded with one-cell characters to a whole chunk.
            std::fill(std::copy(t_ + end - part, t_ + end, tail_), tail_ + kChunk, L' ');
        }
        Marks marks;
        size_t count = 0;
        const wchar_t* p = t_ + base;
        const auto take = [&](size_t c, const wchar_t* chunk) {
            breaks_[c] = marks.LineFeeds(chunk);
            count += WriteStarts<Newer>(starts_ + count, static_cast<std::uint32_t>(base + kChunk * c + 1), breaks_[c]);
        };
        const size_t whole = (end - base) / kChunk;
        for (size_t c = 0; c < whole; ++c, p += kChunk) take(c, p);
        if (whole < chunks) take(whole, tail_);
        if (marks.HasCr() && AddLoneCrs(base, end, chunks)) count = RewriteStarts(base, chunks);
        std::uint32_t wide = 0;
        if (marks.MayBeWide()) {
            for (size_t c = 0; c < chunks; ++c) wide |= static_cast<std::uint32_t>(HasWide64(Chunk(base, c))) << c;
            fontDependent_ = fontDependent_ || wide;
        }
        if (out_.size() + count > lines_) return false;
        Measure(base, chunks, count, marks.Tabs(), wide);
        if (leads_) MarkLeads(count);
        out_.insert(out_.end(), starts_, starts_ + count);
        Prefetch();
        return true;
    }

    // 1 when c is in the leads' set, looked up without a branch.
    std::uint64_t LeadOf(wchar_t c) const { return leadOf_[std::min(static_cast<unsigned>(static_cast<std::uint16_t>(c)), 128u)]; }

    void Mark(size_t line, size_t start)
    {
        if (const std::uint16_t value = leads_->Read(t_, n_, start)) {
            leads_->Marks[line / 64] |= std::uint64_t{1} << (line % 64);
            leads_->Values.push_back(value);
        }
    }

    // Hands the block's lines, numbered from the table's end, to Read by their first
    // characters, while the block is in the cache: 64 lines' first characters are looked up
    // without a branch into one mask, and only its lines are handed over. Only the text's last
    // start can be at its end, where an empty line starts.
    void MarkLeads(size_t count)
    {
        const size_t first = out_.size();
        const size_t starts = count > 0 && starts_[count - 1] >= n_ ? count - 1 : count;
        for (size_t from = 0; from < starts; from += 64) {
            const size_t lines = std::min<size_t>(64, starts - from);
            std::uint64_t hits = 0;
            for (size_t k = 0; k < lines; ++k) hits |= LeadOf(t_[starts_[from + k]]) << k;
            for (; hits; hits &= hits - 1) {
                const auto k = from + static_cast<size_t>(__builtin_ctzll(hits));
                Mark(first + k, starts_[k]);
            }
        }
    }

    // Asks for the table's lines ahead of the writes: a write to a line the cache lacks
    // otherwise waits for it to be read.
    void Prefetch()
    {
        const size_t until = std::min(out_.size() + kTableAhead, lines_);
        for (; prefetched_ < until; prefetched_ += kLineStarts) __builtin_prefetch(out_.data() + prefetched_, 1);
    }

    // Takes a block's lone CRs into its breaks (a CR LF's LF is the break already); false when
    // it has none.
    bool AddLoneCrs(size_t base, size_t end, size_t chunks)
    {
        std::uint64_t lone = 0;
        for (size_t c = 0; c < chunks; ++c) {
            std::uint64_t tabs = 0, crs = 0;
            TabsAndCrs64(Chunk(base, c), tabs, crs);
            const std::uint64_t next = c + 1 < chunks ? breaks_[c + 1] & 1 : end < n_ && t_[end] == L'\n';
            const std::uint64_t alone = crs & ~((breaks_[c] >> 1) | (next << 63));
            breaks_[c] |= alone;
            lone |= alone;
        }
        return lone != 0;
    }

    size_t RewriteStarts(size_t base, size_t chunks)
    {
        size_t count = 0;
        for (size_t c = 0; c < chunks; ++c)
            count += WriteStarts<Newer>(starts_ + count, static_cast<std::uint32_t>(base + kChunk * c + 1), breaks_[c]);
        return count;
    }

    // The lines that end in the block: the one open before it, up to its first start, and
    // those between its starts; then the line open after it.
    void Measure(size_t base, size_t chunks, size_t count, unsigned tabs, std::uint32_t wide)
    {
        if (count == 0) {
            openTabs_ += tabs;
            openWide_ = openWide_ || wide;
            return;
        }
        const auto chunkOf = [base](size_t at) { return (at - base) / kChunk; };
        const size_t first = starts_[0];
        Line(open_, first, true, openTabs_ + tabs, openWide_ || (wide & ChunkRange(0, chunkOf(first - 1))));
        bool counted = false;  // tabsBefore_ holds the block's tabs chunk by chunk
        if (wide || AnyLongerThan(count, widest_ + 1 - static_cast<std::int64_t>(tab_ - 1) * tabs)) {
            for (size_t k = 1; k < count; ++k) {
                const size_t from = starts_[k - 1], to = starts_[k];
                const bool hasWide = wide && (wide & ChunkRange(chunkOf(from), chunkOf(to - 1)));
                if (!hasWide && Bound(to - 1 - from, tabs) <= widest_) continue;
                if (!counted) {
                    CountChunkTabs(base, chunks, tabs);
                    counted = true;
                }
                Line(from, to, true, tabsBefore_[chunkOf(to - 1) + 1] - tabsBefore_[chunkOf(from)], hasWide);
            }
        }
        open_ = starts_[count - 1];
        const size_t last = chunkOf(open_);
        const bool inside = last < chunks;  // not a start at the block's end
        openTabs_ = !inside ? 0 : counted ? tabsBefore_[chunks] - tabsBefore_[last] : tabs;
        openWide_ = inside && (wide >> last) != 0;
    }

    // Whether a line between the block's starts is longer than length characters, breaks
    // included.
    bool AnyLongerThan(size_t count, std::int64_t length) const
    {
        if (length < 1) return count > 1;
        if (length >= 0x7FFFFFFF) return false;
        size_t k = 1;
#if defined(__SSE2__)
        const __m128i limit = _mm_set1_epi32(static_cast<int>(length));
        __m128i over = _mm_setzero_si128();
        for (; k + 4 <= count; k += 4) {
            const __m128i d = _mm_sub_epi32(Load4(starts_ + k), Load4(starts_ + k - 1));
            over = _mm_or_si128(over, _mm_cmpgt_epi32(d, limit));
        }
        if (_mm_movemask_epi8(over)) return true;
#endif
        for (; k < count; ++k)
            if (static_cast<std::int64_t>(starts_[k] - starts_[k - 1]) > length) return true;
        return false;
    }

    // tabsBefore_[c]: the tabs of the block's chunks before c.
    void CountChunkTabs(size_t base, size_t chunks, unsigned tabs)
    {
        tabsBefore_[0] = 0;
        for (size_t c = 0; c < chunks; ++c) {
            std::uint64_t tabBits = 0, crs = 0;
            if (tabs) TabsAndCrs64(Chunk(base, c), tabBits, crs);
            tabsBefore_[c + 1] = static_cast<std::uint16_t>(tabsBefore_[c] + CountBits<Newer>(tabBits));
        }
    }

    // At most the cells of a line of at most length characters, of which at most tabs are tabs
    // and none is from U+0300 up.
    std::int64_t Bound(size_t length, std::int64_t tabs) const
    {
        return static_cast<std::int64_t>(length) + static_cast<std::int64_t>(tab_ - 1) * std::min(static_cast<std::int64_t>(length), tabs);
    }

    // The line from from up to next: the start after its break when ended, else the end of the
    // text. At most tabs of its characters are tabs; it is measured character by character when
    // it holds a character from U+0300 up (wide) or when its bound could make it the widest.
    void Line(size_t from, size_t next, bool ended, std::int64_t tabs, bool wide)
    {
        const size_t length = next - from - (ended ? 1 : 0);  // a CR LF's CR still counted
        if (!wide && Bound(length, tabs) <= widest_) return;
        size_t to = from + length;
        if (ended && to > from && t_[to] == L'\n' && t_[to - 1] == L'\r') --to;
        widest_ = std::max(widest_, Cells(from, to));
    }

    // The cells of the characters [from, to) of a line.
    std::int64_t Cells(size_t from, size_t to) const
    {
        std::int64_t extra = 0;
        for (size_t at = from; at < to; at += kChunk) {
            for (std::uint64_t m = RunEndMask(t_ + at, std::min(kChunk, to - at)); m; m &= m - 1) {
                const size_t i = at + static_cast<size_t>(__builtin_ctzll(m));
                const wchar_t c = t_[i];
                if (c == L'\t')
                    extra = TabStop(static_cast<std::int64_t>(i - from) + extra) - static_cast<std::int64_t>(i + 1 - from);
                else if (static_cast<std::uint16_t>(c) >= 0x300)
                    extra += GlyphCells(t_, static_cast<int>(i), static_cast<int>(n_)) - 1;
                // Another control is one cell, as counted.
            }
        }
        return static_cast<std::int64_t>(to - from) + extra;
    }

    // NextColumn's tab stop, without a division for the usual widths.
    std::int64_t TabStop(std::int64_t column) const
    {
        return column + tab_ - (tabMask_ >= 0 ? column & tabMask_ : column % tab_);
    }

    const wchar_t* t_;
    size_t n_;
    int tab_;
    std::int64_t tabMask_;
    size_t lines_;
    std::vector<std::uint32_t>& out_;
    LineLeads* leads_;  // when marks are asked for
    std::uint8_t leadOf_[129] = {};  // 1 for the characters of its set; [128] for all from 128 up
    size_t prefetched_ = 0;  // the table's lines asked for, in starts
    // The line that goes on past the blocks read: its start, at most how many tabs it has so
    // far, and whether it holds a character from U+0300 up.
    size_t open_ = 0;
    std::int64_t openTabs_ = 0;
    bool openWide_ = false;
    std::int64_t widest_ = 0;
    bool fontDependent_ = false;
    // The block being read: each chunk's breaks, the starts after them, and each chunk's tabs
    // counted from the block's start.
    std::uint64_t breaks_[kChunks];
    std::uint32_t starts_[kBlock + kStartSlack];
    std::uint16_t tabsBefore_[kChunks + 1];
    wchar_t tail_[kChunk];
};

// The index compiled for those instructions: everything it calls is compiled into it.
[[gnu::target("avx2,popcnt,bmi"), gnu::flatten]] bool RunWithNewerInstructions(Indexer<true>& index) { return index.Run(); }

} // namespace

bool IndexLines(const wchar_t* t, size_t n, int tabWidth, size_t lines, std::vector<std::uint32_t>& starts,
                LineIndexWidths& widths, LineLeads* leads, bool newerInstructions)
{
    starts.clear();
    starts.reserve(lines);
    bool exact = false;
    if (newerInstructions && HasNewerInstructions()) {
        Indexer<true> index(t, n, tabWidth, lines, starts, leads);
        exact = RunWithNewerInstructions(index);
        widths = index.Widths();
    } else {
        Indexer<false> index(t, n, tabWidth, lines, starts, leads);
        exact = index.Run();
        widths = index.Widths();
    }
    return exact;
}

} // namespace orlix
