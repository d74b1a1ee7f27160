#include "view/Drawing.h"

#include "uilang/PluginModule.h"
#include "view/UiResources.h"
#include "view/WindowBase.h"

#include "DibSurface.h"
#include "MessagePump.h"
#include "TestWindowClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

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

// A window that paints through OffscreenPaint with a test's painting code.
constexpr wchar_t kPaintClass[] = L"OrlixOffscreenPaintTest";

class PaintWindow : public WindowBase {
public:
    std::function<void(OffscreenPaint&)> Painter;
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
            if (Painter) Painter(paint);
            return 0;
        }
        return WindowBase::HandleMessage(message, wParam, lParam);
    }
};

TEST(DrawingTest, AnEmptyClientPaintsThroughOnePixel)
{
    PaintWindow window;
    int painted = 0;
    SIZE bitmap{};
    window.Painter = [&](OffscreenPaint& paint) {
        ++painted;
        EXPECT_EQ(GetObjectType(paint.Dc), DWORD(OBJ_MEMDC));
        BITMAP info{};
        GetObjectW(GetCurrentObject(paint.Dc, OBJ_BITMAP), sizeof(info), &info);
        bitmap = {info.bmWidth, info.bmHeight};
        FillRectColor(paint.Dc, paint.Client, kRed);
    };
    const HWND hwnd = window.Make(0, 0);
    ASSERT_TRUE(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(bitmap.cx, 1);
    EXPECT_EQ(bitmap.cy, 1);
    DestroyWindow(hwnd);
}

TEST(DrawingTest, APaintThatThrowsStillCopiesAndFrees)
{
    PaintWindow window;
    window.Painter = [](OffscreenPaint& paint) {
        FillRectColor(paint.Dc, paint.Client, kBlue);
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
