#include "engine/GlyphWidthCache.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace orlix {
namespace {

// Fonts installed by the test setup; widths are compared with what GDI measures for them.
constexpr const wchar_t* kMonoFont = L"DejaVu Sans Mono";
constexpr const wchar_t* kCjkFont = L"WenQuanYi Micro Hei Mono";  // Latin half as wide as CJK

struct Font {
    HFONT handle;
    int cell;  // width of "M"
    explicit Font(const wchar_t* face)
    {
        handle = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, face);
        cell = Extent(L"M");
    }
    ~Font() { DeleteObject(handle); }
    int Extent(const wchar_t* text) const
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, handle);
        SIZE size{};
        GetTextExtentPoint32W(dc, text, int(wcslen(text)), &size);
        SelectObject(dc, old);
        DeleteDC(dc);
        return size.cx;
    }
};

TEST(GlyphCells, RoundingToCells)
{
    const std::pair<int, int> cases[] = {{0, 1}, {10, 1}, {11, 1}, {12, 2}, {21, 2}, {22, 3},
                                         {31, 3}, {32, 4}, {50, 4}, {500, 4}};
    for (const auto& [w, cells] : cases) EXPECT_EQ(CellsForWidth(w, 10), cells) << w;
}

TEST(GlyphCells, UnboundAndFixedAnswers)
{
    const wchar_t text[] = L"\tA\x4E2D\xD83D\xDE00\xDE00";
    EXPECT_EQ(GlyphCells(text, 0, 6), 1);  // tab: the caller's business, one cell here
    EXPECT_EQ(GlyphCells(text, 1, 6), 1);
    EXPECT_EQ(GlyphCells(text, 2, 6), 1);  // nothing bound yet: every character is one cell
    EXPECT_EQ(GlyphCells(text, 3, 6), 1);
    EXPECT_EQ(GlyphCells(text, 4, 6), 0);  // low half of a pair
    EXPECT_EQ(GlyphCells(text, 5, 6), 0);  // a lone low surrogate too
}

TEST(GlyphCells, MeasuredWithTheBoundFont)
{
    auto& cache = GlyphWidthCache::Instance();
    const Font cjk(kCjkFont);
    ASSERT_GT(cjk.cell, 0);
    cache.Bind(cjk.handle, cjk.cell);
    const wchar_t text[] = L"\x4E2D\x00E9\x0300\xD83D\xDE00\xD83D";
    const int expectedCjk = CellsForWidth(cjk.Extent(L"\x4E2D"), cjk.cell);
    EXPECT_EQ(expectedCjk, 2);  // an ideograph is twice as wide as a Latin letter
    EXPECT_EQ(GlyphCells(text, 0, 6), expectedCjk);
    EXPECT_EQ(GlyphCells(text, 0, 6), expectedCjk);  // now from the cache
    EXPECT_EQ(GlyphCells(text, 1, 6), 1);             // below U+0300: never measured
    EXPECT_EQ(GlyphCells(text, 2, 6), CellsForWidth(cjk.Extent(L"\x0300"), cjk.cell));
    // A pair counts its whole width on the high surrogate; a trailing high one is measured alone.
    const wchar_t pair[] = L"\xD83D\xDE00";
    EXPECT_EQ(GlyphCells(text, 3, 6), CellsForWidth(cjk.Extent(pair), cjk.cell));
    EXPECT_EQ(GlyphCells(text, 4, 6), 0);
    EXPECT_EQ(GlyphCells(text, 5, 6), CellsForWidth(cjk.Extent(L"\xD83D"), cjk.cell));

    // Another bind empties the cache: a tiny cell makes the same ideograph four cells.
    cache.Bind(cjk.handle, 1);
    EXPECT_EQ(GlyphCells(text, 0, 6), 4);
    // Releasing some other font only empties the cache; releasing the bound one stops measuring.
    const Font mono(kMonoFont);
    cache.Unbind(mono.handle);
    EXPECT_EQ(GlyphCells(text, 0, 6), 4);
    cache.Unbind(cjk.handle);
    EXPECT_EQ(GlyphCells(text, 0, 6), 1);
}

// Several viewers, each with its editor font: releasing the one measured with goes on with the one
// bound last of the others, passing over a font deleted without being unbound.
TEST(GlyphCells, ReleasingTheMeasuredFontHandsOverToTheOneBoundBefore)
{
    auto& cache = GlyphWidthCache::Instance();
    const Font cjk(kCjkFont), mono(kMonoFont);
    ASSERT_GT(cjk.cell, 0);
    const wchar_t ideograph[] = L"\x4E2D";
    auto cells = [&] { return GlyphCells(ideograph, 0, 1); };
    const int measured = CellsForWidth(cjk.Extent(ideograph), cjk.cell);
    ASSERT_EQ(measured, 2);
    // The cell widths tell the binds apart: one pixel makes every ideograph four cells.
    cache.Bind(mono.handle, 1);
    cache.Bind(cjk.handle, cjk.cell);
    EXPECT_EQ(cells(), measured);
    cache.Unbind(cjk.handle);
    EXPECT_EQ(cells(), 4) << "measured with the font bound before";
    cache.Bind(cjk.handle, cjk.cell);
    cache.Unbind(mono.handle);  // not the one measured with
    EXPECT_EQ(cells(), measured);
    // A font bound again moves to the end: it is the one handed over to.
    cache.Bind(mono.handle, 1);
    cache.Bind(cjk.handle, cjk.cell);
    cache.Bind(mono.handle, 1);
    cache.Bind(cjk.handle, 3);
    cache.Unbind(cjk.handle);
    EXPECT_EQ(cells(), 4);
    cache.Unbind(mono.handle);
    EXPECT_EQ(cells(), 1) << "nothing bound any more";

    HFONT gone = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, kMonoFont);
    cache.Bind(gone, 1);
    cache.Bind(cjk.handle, cjk.cell);
    DeleteObject(gone);
    cache.Unbind(cjk.handle);
    EXPECT_EQ(cells(), 1);
}

// Characters of far-apart ranges, each kept in its own part of the cache, are answered for the
// font bound now, also once the binds have gone round every generation the cache tells apart (a
// 13-bit count) and it starts over: an answer measured a whole round before must not come back.
TEST(GlyphCells, AnswersFollowTheBindAcrossRangesAndWhenGenerationsStartOver)
{
    auto& cache = GlyphWidthCache::Instance();
    const Font cjk(kCjkFont);
    ASSERT_GT(cjk.cell, 0);
    const wchar_t text[] = L"\x0301\x4E2D\xFF21\xD83D\xDE00\x9FA5";
    const int length = 6;
    const auto expectAll = [&](int cell, const char* when) {
        for (const int i : {0, 1, 2, 3, 5}) {
            const std::wstring one(text + i, text + i + (i == 3 ? 2 : 1));
            EXPECT_EQ(GlyphCells(text, i, length), CellsForWidth(cjk.Extent(one.c_str()), cell)) << when << " at " << i;
        }
    };
    cache.Bind(cjk.handle, cjk.cell);
    expectAll(cjk.cell, "the font's own cell");
    constexpr int kRound = (1 << 13) - 1;
    for (const int binds : {kRound - 1, kRound, kRound + 1}) {
        cache.Bind(cjk.handle, 1);
        expectAll(1, "a one-pixel cell");  // four cells each, now in the cache
        for (int n = 0; n < binds; ++n) cache.Bind(cjk.handle, cjk.cell);
        expectAll(cjk.cell, binds == kRound ? "a whole round later" : "about a round later");
    }
    cache.Unbind(cjk.handle);
    EXPECT_EQ(GlyphCells(text, 1, length), 1);
}

TEST(GlyphCells, SafeWhileAnotherThreadRebinds)
{
    auto& cache = GlyphWidthCache::Instance();
    const Font cjk(kCjkFont);
    const Font mono(kMonoFont);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            std::vector<wchar_t> text(512);
            for (int i = 0; i < 512; ++i) text[i] = wchar_t(0x4E00 + t * 512 + i);
            while (!stop) {
                for (int i = 0; i < 512; ++i) {
                    const int cells = GlyphCells(text.data(), i, 512);
                    if (cells < 1 || cells > 4) ++bad;
                }
            }
        });
    for (int round = 0; round < 200; ++round) {
        cache.Bind(round % 2 ? cjk.handle : mono.handle, round % 2 ? cjk.cell : mono.cell);
        if (round % 3 == 0) cache.Unbind(round % 2 ? cjk.handle : mono.handle);
    }
    stop = true;
    for (auto& th : readers) th.join();
    cache.Unbind(cjk.handle);
    cache.Unbind(mono.handle);
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
} // namespace orlix
