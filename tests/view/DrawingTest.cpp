#include "view/Drawing.h"

#include "uilang/PluginModule.h"
#include "view/UiResources.h"
#include "view/WindowBase.h"

#include "DibSurface.h"
#include "MessagePump.h"
#include "TestWindowClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace orlix {
namespace {

constexpr Color kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kGreen = 0x00FF00;

TEST(DrawingTest, FillsAndLinesCoverExactlyTheirPixels)
{
    test::DibSurface s(20, 20);
    ASSERT_TRUE(s.Valid());
    s.Fill(kWhite);
    DrawHLine(s.Dc(), 2, 8, 5, kRed);
    DrawVLine(s.Dc(), 12, 3, 9, kBlue);
    FillRectColor(s.Dc(), RECT{14, 14, 17, 16}, kGreen);
    EXPECT_EQ(s.CountOtherThan(kWhite, RECT{0, 0, 20, 20}), 6 + 6 + 6);
    EXPECT_EQ(s.Pixel(2, 5), kRed);
    EXPECT_EQ(s.Pixel(7, 5), kRed);
    EXPECT_EQ(s.Pixel(8, 5), kWhite);
    EXPECT_EQ(s.Pixel(12, 3), kBlue);
    EXPECT_EQ(s.Pixel(12, 9), kWhite);
    EXPECT_EQ(s.Pixel(16, 15), kGreen);
    EXPECT_EQ(s.Pixel(17, 15), kWhite);
}

TEST(DrawingTest, RoundRectPutsTheBrushAndPenBack)
{
    test::DibSurface s(40, 40);
    s.Fill(kWhite);
    const HGDIOBJ brush = GetCurrentObject(s.Dc(), OBJ_BRUSH);
    const HGDIOBJ pen = GetCurrentObject(s.Dc(), OBJ_PEN);
    FillRoundRect(s.Dc(), RECT{4, 4, 36, 36}, 4, kGreen, kRed);
    EXPECT_EQ(GetCurrentObject(s.Dc(), OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(s.Dc(), OBJ_PEN), pen);
    EXPECT_EQ(s.Pixel(20, 20), kGreen);   // fill
    EXPECT_EQ(s.Pixel(20, 4), kRed);      // outline
    EXPECT_EQ(s.Pixel(4, 4), kWhite);     // the rounded corner stays out
    EXPECT_EQ(s.Pixel(36, 20), kWhite);   // the right edge is exclusive
}

TEST(DrawingTest, TextKeepsItsAmpersandAndTheDcItsFont)
{
    UiResources ui;
    ui.FontName = L"DejaVu Sans Mono";
    ui.Create(nullptr, false);
    const HFONT font = ui.EditorFonts[0].Get();
    const RECT box{0, 0, 60, 30};

    // What "&" looks like drawn as plain text.
    test::DibSurface plain(60, 30);
    plain.Fill(kWhite);
    SelectObject(plain.Dc(), font);
    SetTextColor(plain.Dc(), 0);
    SetBkMode(plain.Dc(), TRANSPARENT);
    TextOutW(plain.Dc(), 0, 0, L"&", 1);

    test::DibSurface drawn(60, 30);
    drawn.Fill(kWhite);
    const HGDIOBJ before = GetCurrentObject(drawn.Dc(), OBJ_FONT);
    DrawTextIn(drawn.Dc(), L"&", box, 0, font, DT_LEFT | DT_TOP | DT_SINGLELINE);
    EXPECT_EQ(GetCurrentObject(drawn.Dc(), OBJ_FONT), before);
    ASSERT_GT(plain.CountOtherThan(kWhite, box), 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(drawn.Pixel(x, y), plain.Pixel(x, y)) << x << "," << y;

    // Nothing at all for empty text and for the glyph 0; a glyph is centred.
    test::DibSurface empty(60, 30);
    empty.Fill(kWhite);
    DrawTextIn(empty.Dc(), L"", box, 0, font, DT_LEFT);
    DrawGlyph(empty.Dc(), 0, box, 0, font);
    EXPECT_EQ(empty.CountOtherThan(kWhite, box), 0);
    DrawGlyph(empty.Dc(), L'M', box, 0, font);
    EXPECT_EQ(empty.CountOtherThan(kWhite, RECT{0, 0, 20, 30}), 0);
    EXPECT_GT(empty.CountOtherThan(kWhite, RECT{20, 0, 40, 30}), 0);
    EXPECT_EQ(empty.CountOtherThan(kWhite, RECT{40, 0, 60, 30}), 0);
}

// A window that paints through OffscreenPaint with a test's painting code; made with new, its
// window frees it.
constexpr wchar_t kPaintClass[] = L"OrlixOffscreenPaintTest";

class PaintWindow : public WindowBase {
public:
    std::function<void(HDC dc, const RECT& client)> Painter;
    int StripHeight = kPaintStripHeight;
    HWND Make(int width, int height)
    {
        test::RegisterTestWindowClass(kPaintClass);
        RECT outer{0, 0, width, height};
        AdjustWindowRectEx(&outer, WS_POPUP, FALSE, 0);
        const HWND window = CreateBound(0, kPaintClass, L"", WS_POPUP, 10, 10, outer.right - outer.left,
                                        outer.bottom - outer.top, nullptr);
        // Shown without taking the activation from anything.
        if (window) ShowWindow(window, SW_SHOWNOACTIVATE);
        return window;
    }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ERASEBKGND) return 1;
        if (message == WM_PAINT) {
            OffscreenPaint paint(Window());
            paint.Draw(
                [&](HDC dc) {
                    if (Painter) Painter(dc, paint.Client);
                },
                StripHeight);
            return 0;
        }
        return WindowBase::HandleMessage(message, wParam, lParam);
    }
};

TEST(DrawingTest, AnEmptyClientPaintsThroughOnePixel)
{
    auto& window = *new PaintWindow;  // freed with its window
    int painted = 0;
    RECT box{};
    window.Painter = [&](HDC dc, const RECT& client) {
        ++painted;
        EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
        GetClipBox(dc, &box);
        FillRectColor(dc, client, kRed);
    };
    const HWND hwnd = window.Make(0, 0);
    ASSERT_TRUE(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(box.right - box.left, 1);
    EXPECT_EQ(box.bottom - box.top, 1);
    DestroyWindow(hwnd);
}

// A paint with nothing of the client invalid (one asked for with nothing to show, or one for
// the frame alone) draws nothing.
TEST(DrawingTest, APaintWithNothingInvalidDrawsNothing)
{
    auto& window = *new PaintWindow;  // freed with its window
    int painted = 0;
    window.Painter = [&](HDC, const RECT&) { ++painted; };
    const HWND hwnd = window.Make(64, 48);
    ASSERT_TRUE(hwnd);
    UpdateWindow(hwnd);
    test::PumpMessages();
    painted = 0;
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    EXPECT_EQ(painted, 0);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    EXPECT_GT(painted, 0);
    DestroyWindow(hwnd);
}

// A tall window is drawn strip by strip through a bitmap of one strip's height, each strip
// clipped to its rows and to the update region; together they show the whole picture.
TEST(DrawingTest, APaintDrawsStripsThroughABitmapOfOneStrip)
{
    auto& window = *new PaintWindow;  // freed with its window
    window.StripHeight = 100;
    std::vector<RECT> boxes;
    LONG bitmapHeight = 0;
    window.Painter = [&](HDC dc, const RECT& client) {
        RECT box{};
        GetClipBox(dc, &box);
        boxes.push_back(box);
        BITMAP info{};
        GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof(info), &info);
        bitmapHeight = std::max(bitmapHeight, info.bmHeight);
        FillRectColor(dc, client, kBlue);
        // Where a row crosses no strip edge, nothing of it lies outside its strip.
        FillRectColor(dc, RECT{0, 90, 10, 110}, kRed);
    };
    const HWND hwnd = window.Make(64, 900);
    ASSERT_TRUE(hwnd);
    UpdateWindow(hwnd);
    test::PumpMessages();
    boxes.clear();
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    ASSERT_EQ(boxes.size(), 9u);
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].top, LONG(100 * i)) << i;
        EXPECT_EQ(boxes[i].bottom, std::min(LONG(100 * i + 100), LONG(900))) << i;
    }
    // Made for the largest strip any paint asked for, never for the window.
    EXPECT_LT(bitmapHeight, 900);
    test::DibSurface screen(64, 900);
    screen.Fill(kWhite);
    screen.CopyFromWindow(hwnd);
    EXPECT_EQ(screen.CountOtherThan(kBlue, RECT{10, 0, 64, 900}), 0);
    EXPECT_EQ(screen.CountOtherThan(kRed, RECT{0, 90, 10, 110}), 0);

    // Two rectangles far apart: the strips between them are not drawn.
    boxes.clear();
    const RECT top{0, 0, 64, 20}, bottom{0, 880, 64, 900};
    InvalidateRect(hwnd, &top, FALSE);
    InvalidateRect(hwnd, &bottom, FALSE);
    UpdateWindow(hwnd);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].top, 0);
    EXPECT_EQ(boxes[0].bottom, 20);
    EXPECT_EQ(boxes[1].top, 880);
    EXPECT_EQ(boxes[1].bottom, 900);
    DestroyWindow(hwnd);
}

TEST(DrawingTest, APaintThatThrowsStillCopiesAndFrees)
{
    auto& window = *new PaintWindow;  // freed with its window
    window.Painter = [](HDC dc, const RECT& client) {
        FillRectColor(dc, client, kBlue);
        throw std::runtime_error("painting failed");
    };
    const HWND hwnd = window.Make(64, 48);
    ASSERT_TRUE(hwnd);
    UpdateWindow(hwnd);
    test::PumpMessages();
    const int bitmaps = LiveHandles(HandleKind::Bitmap), dcs = LiveHandles(HandleKind::MemoryDc);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    EXPECT_EQ(LiveHandles(HandleKind::Bitmap), bitmaps);
    EXPECT_EQ(LiveHandles(HandleKind::MemoryDc), dcs);
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));  // EndPaint ran: no endless WM_PAINT

    test::DibSurface screen(64, 48);
    screen.Fill(kWhite);
    screen.CopyFromWindow(hwnd);
    EXPECT_EQ(screen.CountOtherThan(kBlue, RECT{0, 0, 64, 48}), 0);
    DestroyWindow(hwnd);
}

}  // namespace
}  // namespace orlix
