/*
 * Measures characters with GDI on a memory DC that holds the bound font, and keeps each code
 * point's cell count in slot blocks made on first use. Cells reads a slot without the lock and
 * falls back to Measure, which takes the mutex that Bind, Unbind and Detached hold too. Clear
 * never empties a slot: it moves the generation on, so slots of older generations stop matching,
 * and advances binds_ so callers learn that answers may have changed. A slot holds generation << 3
 * | cells.
 */
#include "engine/GlyphWidthCache.h"

#include <windows.h>

#include <cmath>
#include <new>

namespace orlix {

namespace {
// Extra width a glyph may have and still count as one cell less.
constexpr double kCellSlack = 0.15;
// Cell counts must fit the three low bits of a slot, which hold at most 7.
constexpr int kMaxCells = 4;
}

int CellsForWidth(int w, int cellWidth)
{
    if (cellWidth <= 0) return 1;
    // With cellWidth 8, w 17 gives ceil(2.125 - 0.15) = 2 and w 9 gives ceil(0.975) = 1; w 0 gives
    // ceil(-0.15) = 0, raised to 1.
    const double cells = std::ceil(static_cast<double>(w) / cellWidth - kCellSlack);
    if (cells < 1) return 1;
    return cells > kMaxCells ? kMaxCells : static_cast<int>(cells);
}

GlyphWidthCache::~GlyphWidthCache()
{
    // A detached cache binds only its own font, so this Unbind empties bound_, restores the DC's
    // previous font and deletes the DC before the font itself is deleted.
    if (ownsFont_) {
        const FontHandle font = font_;
        Unbind(font);
        if (font) DeleteObject(static_cast<HFONT>(font));
    }
    // Blocks are freed only here, which is what lets Cells read them without the lock.
    for (auto& block : blocks_) delete[] block.load(std::memory_order_relaxed);
}

std::unique_ptr<GlyphWidthCache> GlyphWidthCache::Detached()
{
    auto copy = std::make_unique<GlyphWidthCache>();
    LOGFONTW description{};
    int cellWidth = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The font's description is copied under the lock; the copy binds outside it, under its
        // own mutex.
        if (!dc_ || !font_ || cellWidth_ <= 0 ||
            !GetObjectW(static_cast<HFONT>(font_), sizeof(description), &description))
            return copy;  // measures nothing, as this one does now
        cellWidth = cellWidth_;
    }
    const HFONT font = CreateFontIndirectW(&description);
    if (!font) return copy;
    copy->ownsFont_ = true;
    copy->Bind(font, cellWidth);
    // Bind sets font_ only once a DC exists, so a null font_ means the DC could not be made; the
    // font is still in the copy's bound_, hence the Unbind.
    if (!copy->font_) {
        // No DC for it: the copy measures nothing.
        copy->ownsFont_ = false;
        copy->Unbind(font);
        DeleteObject(font);
    }
    return copy;
}

GlyphWidthCache& GlyphWidthCache::Instance()
{
    static GlyphWidthCache cache;
    return cache;
}

int GlyphWidthCache::Cells(const wchar_t* text, int index, int length)
{
    if (!measuring_.load(std::memory_order_acquire)) return 1;
    // Read as an unsigned 16-bit unit, so a wchar_t never sign-extends.
    const auto c = static_cast<std::uint32_t>(static_cast<std::uint16_t>(text[index]));
    std::uint32_t key = c;
    int units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && index + 1 < length) {
        const auto low = static_cast<std::uint32_t>(static_cast<std::uint16_t>(text[index + 1]));
        if (low >= 0xDC00 && low <= 0xDFFF) {
            // Example: D83D DE00 gives 0x3D * 1024 + 0x200 + 0x10000 = 0x1F600. A high surrogate
            // without a low one is looked up by its own value, one unit long.
            key = (c - 0xD800) * 1024 + (low - 0xDC00) + 0x10000;
            units = 2;
        }
    }
    const std::uint16_t gen = generation_.load(std::memory_order_acquire);
    if (const Slot* block = blocks_[key >> kBlockBits].load(std::memory_order_acquire)) {
        const std::uint16_t slot = block[key & (kBlockSize - 1)].load(std::memory_order_relaxed);
        // A zero slot or one from another generation is a miss; stored counts are at least 1, so a
        // nonzero width marks a filled slot.
        if ((slot >> 3) == gen && (slot & 7) != 0) return slot & 7;
    }
    return Measure(text + index, units, key);
}

int GlyphWidthCache::Measure(const wchar_t* text, int units, std::uint32_t key)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Cells may have seen measuring_ true just before an Unbind; checked again under the lock, the
    // answer falls back to 1.
    if (!dc_ || cellWidth_ <= 0) return 1;
    SIZE size{};
    // A failed measure counts as one cell width, i.e. one cell.
    const int w = GetTextExtentPoint32W(static_cast<HDC>(dc_), text, units, &size) ? size.cx : cellWidth_;
    const int cells = CellsForWidth(w, cellWidth_);
    Slot* block = blocks_[key >> kBlockBits].load(std::memory_order_relaxed);
    if (!block) {
        // Without room the answer is measured again next time.
        block = new (std::nothrow) Slot[kBlockSize]();
        if (!block) return cells;
        // The release store pairs with the acquire load in Cells, so a reader sees the block's
        // zeroed slots.
        blocks_[key >> kBlockBits].store(block, std::memory_order_release);
    }
    const std::uint16_t gen = generation_.load(std::memory_order_relaxed);
    // Generations stay below 8192, so gen << 3 | cells fits 16 bits: 8191 << 3 | 7 is 65535.
    block[key & (kBlockSize - 1)].store(static_cast<std::uint16_t>((gen << 3) | cells), std::memory_order_relaxed);
    return cells;
}

void GlyphWidthCache::Clear()
{
    // Runs under the mutex of Bind or Unbind, and on each of them, even for a null font.
    binds_.fetch_add(1, std::memory_order_acq_rel);
    std::uint16_t next = static_cast<std::uint16_t>(generation_.load(std::memory_order_relaxed) + 1);
    // Generation 0 is never used, so the zeroed slots of the wipe, like those of new blocks, never
    // match.
    if (next >= kGenerationLimit) {
        // Generations wrap so rarely (thousands of rebuilds) that a full wipe is fine here.
        for (auto& entry : blocks_) {
            if (Slot* block = entry.load(std::memory_order_relaxed))
                for (std::uint32_t i = 0; i < kBlockSize; ++i) block[i].store(0, std::memory_order_relaxed);
        }
        next = 1;
    }
    generation_.store(next, std::memory_order_release);
}

void GlyphWidthCache::Bind(FontHandle font, int cellWidth)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Clear();
    if (!font) return;
    // Binding a font again moves it to the end of bound_, making it the one bound last.
    std::erase_if(bound_, [font](const BoundFont& b) { return b.Font == font; });
    bound_.push_back({font, cellWidth});
    if (!dc_) {
        dc_ = CreateCompatibleDC(nullptr);
        if (!dc_) return;
        // Kept so the DC's original font can be selected back before the DC is deleted.
        previousFont_ = SelectObject(static_cast<HDC>(dc_), static_cast<HFONT>(font));
    } else {
        SelectObject(static_cast<HDC>(dc_), static_cast<HFONT>(font));
    }
    font_ = font;
    cellWidth_ = cellWidth;
    measuring_.store(cellWidth_ > 0, std::memory_order_release);
}

void GlyphWidthCache::Unbind(FontHandle font)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Clear();
    std::erase_if(bound_, [font](const BoundFont& b) { return b.Font == font; });
    // Unbinding a font other than the one measured with only forgets it.
    if (!dc_ || font_ != font) return;
    // The font bound last of the others takes over; one that can no longer be selected (deleted
    // without being unbound) is passed over.
    while (!bound_.empty()) {
        const BoundFont next = bound_.back();
        // SelectObject fails for a font that no longer exists; that entry is dropped and the next
        // one is tried.
        if (SelectObject(static_cast<HDC>(dc_), static_cast<HFONT>(next.Font))) {
            font_ = next.Font;
            cellWidth_ = next.CellWidth;
            measuring_.store(cellWidth_ > 0, std::memory_order_release);
            return;
        }
        bound_.pop_back();
    }
    // With no font left the DC is torn down, and Cells answers 1 until the next Bind.
    measuring_.store(false, std::memory_order_release);
    SelectObject(static_cast<HDC>(dc_), static_cast<HGDIOBJ>(previousFont_));
    DeleteDC(static_cast<HDC>(dc_));
    dc_ = nullptr;
    font_ = nullptr;
    previousFont_ = nullptr;
}

} // namespace orlix
