#pragma once
// Widths of characters in cells of the editor font, measured once per bound font and shared by
// every viewer and the print worker. The one drawing dependency of the engine: the header
// exposes no window types, only an opaque font handle.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace orlix {

using FontHandle = void*;  // an HFONT

class GlyphWidthCache {
public:
    GlyphWidthCache() = default;
    // A detached cache deletes its own font and DC; the process-wide one leaves its DC to the
    // Unbind of the UiResources whose font it holds.
    ~GlyphWidthCache();
    GlyphWidthCache(const GlyphWidthCache&) = delete;
    GlyphWidthCache& operator=(const GlyphWidthCache&) = delete;

    // Cells of the character at text[index] (0 to 4); length bounds what may be read.
    int Cells(const wchar_t* text, int index, int length);
    // The editor font of the UiResources built last, with its cell width (at least 1).
    void Bind(FontHandle font, int cellWidth);
    // A UiResources is about to delete its editor font. When it is the font measured with, the
    // cache goes on with the font bound last of those still bound (another viewer's), so that
    // closing one viewer does not make every wide character of the others one cell.
    void Unbind(FontHandle font);

    // A cache of its own that measures with a copy of the font this one measures with now, and
    // its cell width: a print job's, which no later bind of this one reaches.
    std::unique_ptr<GlyphWidthCache> Detached();
    // Binds and unbinds so far: it moves on whenever any answer may change.
    std::uint64_t Binds() const { return binds_.load(std::memory_order_acquire); }

    static GlyphWidthCache& Instance();

private:
    int Measure(const wchar_t* text, int units, std::uint32_t key);
    void Clear();

    using Slot = std::atomic<std::uint16_t>;
    // One slot per code point, so that hits need no lock: the width in bits 0-2 and the
    // generation it was measured in above them. Emptying the cache only moves the generation on.
    // The slots come in blocks made when a character of the block is first measured: a text
    // without wide characters needs none, and a cache costs nothing to make.
    static constexpr std::uint32_t kCodePoints = 0x110000;
    static constexpr int kBlockBits = 8;
    static constexpr std::uint32_t kBlockSize = 1u << kBlockBits;
    static constexpr std::uint32_t kBlocks = kCodePoints >> kBlockBits;
    static_assert(kBlocks * kBlockSize == kCodePoints);
    static constexpr std::uint16_t kGenerationLimit = 1 << 13;
    std::atomic<Slot*> blocks_[kBlocks] = {};  // written under the mutex, never freed before the cache
    std::atomic<std::uint16_t> generation_{1};
    std::atomic<bool> measuring_{false};  // a DC with a font and a cell width exist
    std::atomic<std::uint64_t> binds_{0};
    bool ownsFont_ = false;  // a detached cache's copy of the font

    // Measuring, binding and unbinding run one at a time; the font cannot change mid-measure.
    std::mutex mutex_;
    void* dc_ = nullptr;  // an HDC
    FontHandle font_ = nullptr;
    void* previousFont_ = nullptr;
    int cellWidth_ = 0;
    // The fonts bound and not yet unbound, the one bound last at the end (one per live viewer).
    struct BoundFont {
        FontHandle Font;
        int CellWidth;
    };
    std::vector<BoundFont> bound_;
};

// Cells for a glyph w pixels wide: up to 1.15 cells count 1, and so on up to 4.
int CellsForWidth(int w, int cellWidth);

// The cells of characters that are never measured: 0 for a low surrogate (the pair is counted
// on its high one), 1 below U+0300; -1 for the others.
inline int FixedGlyphCells(wchar_t character)
{
    const auto c = static_cast<std::uint16_t>(character);
    if (c >= 0xDC00 && c <= 0xDFFF) return 0;
    return c < 0x300 ? 1 : -1;
}

// The process-wide cache's answer for text[index].
inline int GlyphCells(const wchar_t* text, int index, int length)
{
    const int fixed = FixedGlyphCells(text[index]);
    return fixed >= 0 ? fixed : GlyphWidthCache::Instance().Cells(text, index, length);
}

// The answer of a cache of its own (a print job's).
inline int GlyphCells(const wchar_t* text, int index, int length, GlyphWidthCache& cache)
{
    const int fixed = FixedGlyphCells(text[index]);
    return fixed >= 0 ? fixed : cache.Cells(text, index, length);
}

// The column after text[index] when it starts at column: a tab (tab at least 1) reaches the next
// multiple of tab, any other character adds its GlyphCells. Every measure of text in cells.
inline std::int64_t NextColumn(const wchar_t* text, int index, int length, std::int64_t column, int tab)
{
    return text[index] == L'\t' ? column + tab - column % tab : column + GlyphCells(text, index, length);
}

inline std::int64_t NextColumn(const wchar_t* text, int index, int length, std::int64_t column, int tab,
                               GlyphWidthCache& cache)
{
    return text[index] == L'\t' ? column + tab - column % tab : column + GlyphCells(text, index, length, cache);
}

} // namespace orlix
