/*
 * Paints a real viewer window and reads its pixels back to check the toolbar and the status bar:
 * the colours of items at rest, hot, pressed and on, the search field's frame, the picture of the
 * format item, and where the two status texts start and end. Screen repaints the window and every
 * child synchronously before it captures, so each check sees the state set just before it. Tests
 * change the viewer through test::Inside and then take a new Screen, so a capture has to follow
 * every state change it is meant to show. Further tests cover the search field's font after a
 * zoom, the accent colour read from the registry, the colour of the errors notice, and GDI objects
 * across many paints, layouts and theme switches.
 */
#include "ChildProcess.h"
#include "ViewerWindowFixture.h"
#include "WindowCapture.h"

#include "defs/ColorBlend.h"
#include "defs/DefinitionRegistry.h"
#include "view/WinHandles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlix {
namespace {

using test::ViewerWindowFixture;

// The main window's pixels as painted.
class Screen {
public:
    // Invalidates the window and all its children and updates them at once; without that
    // synchronous paint the capture could still hold pixels from before the last state change.
    explicit Screen(HWND window)
    {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        UpdateWindow(window);
        pixels_ = test::CaptureWindow(window);
    }
    COLORREF At(int x, int y) const { return pixels_.At(x, y); }
    bool Has(const RECT& r, COLORREF color) const { return Count(r, color) > 0; }
    // The rectangle is clamped to the captured image, so a rectangle partly off the window counts
    // only the pixels that exist, and one wholly outside counts 0.
    int Count(const RECT& r, COLORREF color) const
    {
        int n = 0;
        for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, pixels_.Height); ++y)
            for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, pixels_.Width); ++x)
                n += At(x, y) == color;
        return n;
    }

private:
    test::WindowPixels pixels_;
};

// Runs the same paint checks in the light or the dark theme; the dark run passes 0x80 to the
// fixture and the light run 0, and the assertion on Ui.Dark checks which theme resulted.
void CheckBars(bool dark)
{
    SCOPED_TRACE(dark ? "dark" : "light");
    ViewerWindowFixture f(1280, 800, dark ? 0x80 : 0, L"Search=1\r\nTheme=3\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"int x;\n");
    Viewer& v = *f.viewer;
    ASSERT_EQ(v.Ui.Dark, dark);
    const UiResources& ui = v.Ui;
    // Scales a length given at 96 DPI to the window's DPI; at 144 DPI px(4) is MulDiv(4, 144, 96)
    // = 6.
    const auto px = [&](int value) { return MulDiv(value, ui.Dpi, 96); };
    {
        Screen s(v.MainWindow());
        // Samples three pixels: near the toolbar's right end, on its bottom row, which is the
        // border, and on the status bar's top row, also the border.
        EXPECT_EQ(s.At(test::Inside(v).ToolbarRect.right - 3, 2), ui.BarBackground);
        EXPECT_EQ(s.At(400, test::Inside(v).ToolbarRect.bottom - 1), ui.BorderColor);
        EXPECT_EQ(s.At(400, v.StatusBarRect().top), ui.BorderColor);
        // Pictures of item 3 off, item 5 disabled (no formatter), item 4 off.
        const RECT wrap = f.Item(kItemWrap)->Rect;
        // An item that is off draws its picture in the 0.45 blend of bar background and text
        // colour, and never in the full text colour.
        EXPECT_TRUE(s.Has(wrap, BlendColor(ui.BarBackground, ui.TextColor, 0.45)));
        EXPECT_FALSE(s.Has(wrap, ui.TextColor));
        // Without a formatter the format item is disabled and uses the weaker 0.25 blends of text
        // and accent.
        EXPECT_TRUE(s.Has(f.Item(kItemFormat)->Rect, BlendColor(ui.BarBackground, ui.TextColor, 0.25)));
        EXPECT_TRUE(s.Has(f.Item(kItemFormat)->Rect, BlendColor(ui.BarBackground, ui.AccentColor, 0.25)));
        EXPECT_TRUE(s.Has(f.Item(kItemMinimap)->Rect, BlendColor(ui.BarBackground, ui.TextColor, 0.45)));
        // Only the bar's background between the two status texts.
        const int y = (v.StatusBarRect().top + v.StatusBarRect().bottom) / 2;
        // The band runs from x 500 to 900 and from one row below the status bar's top border to
        // its bottom; only when every one of its 400 × height pixels is bar background does the
        // count match.
        EXPECT_EQ(s.Count({500, v.StatusBarRect().top + 1, 900, v.StatusBarRect().bottom}, ui.BarBackground),
                  400 * (v.StatusBarRect().bottom - v.StatusBarRect().top - 1));
        (void)y;
    }
    // Item 3 hot, then pressed, and on.
    const int wrapIndex = f.IndexOf(kItemWrap);
    const RECT wrap = f.Item(kItemWrap)->Rect;
    // Setting HotItem alone makes the wrap item paint its hover fill; the sample point is 4 scaled
    // pixels in from the left edge and 2 below the top, inside the fill but off the picture.
    test::Inside(v).HotItem = wrapIndex;
    {
        Screen s(v.MainWindow());
        EXPECT_EQ(s.At(wrap.left + px(4), wrap.top + 2), ui.HoverColor);
    }
    // With PressedItem also set the pressed fill wins over the hover fill, and with Wrap on the
    // picture switches to the full text colour.
    test::Inside(v).PressedItem = wrapIndex;
    test::Inside(v).Settings.Wrap = true;
    {
        Screen s(v.MainWindow());
        EXPECT_EQ(s.At(wrap.left + px(4), wrap.top + 2), ui.PressedColor);
        EXPECT_TRUE(s.Has(wrap, ui.TextColor));
    }
    // Both are cleared so the language and encoding items below start at rest.
    test::Inside(v).HotItem = test::Inside(v).PressedItem = -1;
    // Items 1 and 2: the control background at rest, the hover and the pressed colour.
    for (const std::int32_t id : {kItemLang, kItemEncoding}) {
        const RECT r = f.Item(id)->Rect;
        // Samples 4 scaled pixels in from the left at mid-height, a point of the item's own
        // background.
        const POINT inside{r.left + px(4), (r.top + r.bottom) / 2};
        {
            Screen s(v.MainWindow());
            EXPECT_EQ(s.At(inside.x, inside.y), ui.ControlBackground) << id;
        }
        test::Inside(v).HotItem = f.IndexOf(id);
        {
            Screen s(v.MainWindow());
            EXPECT_EQ(s.At(inside.x, inside.y), ui.HoverColor) << id;
        }
        // PressedItem is taken from HotItem, so the item is both hot and pressed, as it is under a
        // held mouse button.
        test::Inside(v).PressedItem = test::Inside(v).HotItem;
        {
            Screen s(v.MainWindow());
            EXPECT_EQ(s.At(inside.x, inside.y), ui.PressedColor) << id;
        }
        test::Inside(v).HotItem = test::Inside(v).PressedItem = -1;
    }
    // The field's frame: red after a miss, the accent while focused; item 11's blend when on.
    const RECT field = f.Item(kItemSearchField)->Rect;
    const int mid = (field.left + field.right) / 2;
    // NotFound gives the field's top edge a fixed red, and SearchRegex turns the regex item on,
    // which fills it with the 0.22 blend of background and accent.
    test::Inside(v).NotFound = true;
    test::Inside(v).Settings.SearchRegex = true;
    {
        Screen s(v.MainWindow());
        EXPECT_EQ(s.At(mid, field.top), RGB(0xCC, 0x40, 0x40));
        const RECT regex = f.Item(kItemRegex)->Rect;
        EXPECT_EQ(s.At(regex.left + px(4), regex.top + 1), BlendColor(ui.BarBackground, ui.AccentColor, 0.22));
        const Color on = BlendColor(ui.BarBackground, ui.AccentColor, 0.22);
        // If the regex rectangle held only fill and background pixels the sum would equal its
        // area; a smaller sum means other pixels were drawn there.
        EXPECT_LT(s.Count(regex, on) + s.Count(regex, ui.BarBackground),
                  (regex.right - regex.left) * (regex.bottom - regex.top));  // ".*" is drawn
    }
    // The miss flag is cleared first so the frame colour now comes from focus alone; focus is only
    // given while the host is in the foreground, which the assertion confirms.
    test::Inside(v).NotFound = false;
    SetForegroundWindow(f.Host().Window());
    SetFocus(test::Inside(v).SearchBox.Get());
    ASSERT_EQ(GetFocus(), test::Inside(v).SearchBox.Get());
    {
        Screen s(v.MainWindow());
        EXPECT_EQ(s.At(mid, field.top), ui.AccentColor);
    }
    // A formatter enables item 5.
    f.Show(L"{}", test::JsonLang());
    {
        Screen s(v.MainWindow());
        // With the JSON language the format item has a formatter, so it draws at the 0.45 blend
        // instead of the disabled 0.25.
        EXPECT_TRUE(s.Has(f.Item(kItemFormat)->Rect, BlendColor(ui.BarBackground, ui.TextColor, 0.45)));
    }
    // Item 5 on: its picture cell by cell, three lines with the middle one indented and an arrow
    // pointing at it, on a grid of cells s wide.
    v.SetFormatted(true);
    {
        Screen s(v.MainWindow());
        const RECT r = f.Item(kItemFormat)->Rect;
        // Scale factor of the picture; at 144 DPI px(100) is 150, so scale is 1.5.
        const double scale = px(100) / 100.0;
        const auto round = [](double x) { return static_cast<int>(x + 0.5); };
        // Extra height below the picture, at least one pixel; at scale 1.5 it is round(1.95) = 2.
        const int m = std::max(1, round(1.3 * scale));
        // Origin of the 16-cell-wide picture centred in the item: at scale 1.5 it starts round(8 ×
        // 1.5) = 12 pixels left of the centre.
        const int ox = (r.left + r.right) / 2 - round(8 * scale);
        // Vertically the picture is 12 cells plus m high and centred; at scale 1.5 oy is (top +
        // bottom − 18 − 2) / 2.
        const int oy = (r.top + r.bottom - round(12 * scale) - m) / 2;
        const auto cell = [&](int c, int row) { return s.At(ox + round(c * scale), oy + round(row * scale)); };
        using Cells = std::vector<std::pair<int, int>>;
        // Ends of the three lines: the top and bottom lines span cells 6 to 11 and the middle one,
        // indented, spans 10 to 15.
        for (const auto& [c, row] : Cells{{6, 1}, {11, 1}, {10, 6}, {15, 6}, {6, 11}, {11, 11}})
            EXPECT_EQ(cell(c, row), ui.TextColor) << c << "," << row;
        // The arrow: its shaft on row 6 from cell 0 to 5, and its head going up and down from cell
        // 5 back to cell 3.
        for (const auto& [c, row] : Cells{{0, 6}, {5, 6}, {4, 5}, {3, 4}, {4, 7}, {3, 8}})
            EXPECT_EQ(cell(c, row), ui.AccentColor) << c << "," << row;
        // Cells just outside the lines and the arrow, and between them, stay bar background, so
        // the strokes have the length the checks above expect.
        for (const auto& [c, row] : Cells{{8, 6}, {5, 1}, {12, 1}, {9, 6}, {2, 4}, {5, 11}, {12, 11}, {8, 3}})
            EXPECT_EQ(cell(c, row), ui.BarBackground) << c << "," << row;
    }
}

// Any pixel of the status bar's text rows, left of x or from x on, that is not the bar's.
bool InkBetween(const Screen& s, const Viewer& v, int left, int right)
{
    // The rows start one below the status bar's top so its border row is left out; the area
    // comparison is true as soon as a single pixel differs from the background.
    const RECT rows{left, v.StatusBarRect().top + 1, right, v.StatusBarRect().bottom};
    return s.Count(rows, v.Ui.BarBackground) < (right - left) * (rows.bottom - rows.top);
}

TEST(BarsPaint, TheStatusTextsKeepToTheirLimits)
{
    ViewerWindowFixture f(1280, 800, 0, L"Search=1\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"int x;\n");
    Viewer& v = *f.viewer;
    const auto px = [&](int value) { return MulDiv(value, v.Ui.Dpi, 96); };
    // Right edge of the status bar, taken as the window's inner width.
    const int W = v.StatusBarRect().right;
    // The left text starts 14 right of the About button (beyond the least left edge of 40); the
    // right text ends 10 before the window's edge.
    const int lx = std::max(px(40), static_cast<int>(f.Item(kItemAbout)->Rect.right) + px(14));
    const int rx = W - px(10);
    {
        Screen s(v.MainWindow());
        // Nothing is drawn in the gap after the About button, and ink shows within 8 scaled pixels
        // of lx; the same pair of checks marks where the right text ends.
        EXPECT_FALSE(InkBetween(s, v, f.Item(kItemAbout)->Rect.right, lx));
        EXPECT_TRUE(InkBetween(s, v, lx, lx + px(8)));
        EXPECT_FALSE(InkBetween(s, v, rx, W));
        EXPECT_TRUE(InkBetween(s, v, rx - px(8), rx));
    }
    // Narrow: the left text is cut 16 before the right one starts.
    f.Resize(300, 600);
    // The right text is measured with the interface font selected, so its width matches the width
    // the status bar paints.
    WindowDc dc(v.MainWindow());
    SelectedObject font(dc.Get(), v.Ui.UiFont.Get());
    const std::wstring right = v.RightStatusText();
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), right.c_str(), static_cast<int>(right.size()), &size);
    // The right text starts its own width before the 10-pixel right margin.
    const int rightStart = v.StatusBarRect().right - px(10) - size.cx;
    // Guards the narrow case: enough room must remain for the left text to show before its
    // 16-pixel cut, or the checks below say nothing.
    ASSERT_GT(rightStart - px(16), lx + px(8));
    {
        Screen s(v.MainWindow());
        EXPECT_TRUE(InkBetween(s, v, lx, rightStart - px(16)));
        // The 16 scaled pixels before the right text stay background, so the left text was cut
        // there and does not run into it.
        EXPECT_FALSE(InkBetween(s, v, rightStart - px(16), rightStart));
    }
}

// The search field's font is the interface font that a zoom makes anew.
TEST(BarsPaint, AZoomGivesTheSearchFieldItsNewFont)
{
    ViewerWindowFixture f(1280, 800, 0, L"Search=1\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"int x;\n");
    Viewer& v = *f.viewer;
    ASSERT_TRUE(test::Inside(v).SearchBox.Get());
    const HFONT before = v.Ui.UiFont.Get();
    // WM_GETFONT returns the font the edit control was given, which has to be the current
    // interface font.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(test::Inside(v).SearchBox.Get(), WM_GETFONT, 0, 0)), before);
    v.SetZoom(v.Settings().Zoom + kZoomStepPercent);
    // The zoom's font change is handled through messages, so the queue is pumped before the new
    // font is compared.
    f.Pump();
    // The zoom must have made a new font object, or the comparison after it could pass with the
    // old font.
    ASSERT_NE(v.Ui.UiFont.Get(), before);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(test::Inside(v).SearchBox.Get(), WM_GETFONT, 0, 0)), v.Ui.UiFont.Get());
}

TEST(BarsPaint, LightBars) { CheckBars(false); }
TEST(BarsPaint, DarkBars) { CheckBars(true); }

TEST(BarsPaint, TheFocusedFrameTakesTheUsersAccent)
{
    HKEY key = nullptr;
    const wchar_t path[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent";
    // Opens the key under HKEY_CURRENT_USER, creating it when missing; the assertion stops the
    // test if that failed.
    RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    ASSERT_NE(key, nullptr);
    // Eight 4-byte entries whose first three bytes are 0x10 + i, 0x80 and 0x20; the viewer takes
    // entry 4, which gives RGB(0x14, 0x80, 0x20).
    BYTE palette[32] = {};
    for (int i = 0; i < 8; ++i) {
        palette[i * 4] = static_cast<BYTE>(0x10 + i);
        palette[i * 4 + 1] = 0x80;
        palette[i * 4 + 2] = 0x20;
    }
    // The value must be written before the fixture is created, because the expected colour is
    // already in Ui.AccentColor right after creation.
    RegSetValueExW(key, L"AccentPalette", 0, REG_BINARY, palette, sizeof(palette));
    {
        ViewerWindowFixture f(1280, 800, 0, L"Search=1\r\nTheme=1\r\n");
        ASSERT_TRUE(f.created);
        f.Show(L"x");
        Viewer& v = *f.viewer;
        EXPECT_EQ(v.Ui.AccentColor, RGB(0x10 + 4, 0x80, 0x20));
        SetForegroundWindow(f.Host().Window());
        SetFocus(test::Inside(v).SearchBox.Get());
        const RECT field = f.Item(kItemSearchField)->Rect;
        Screen s(v.MainWindow());
        // The focused field's top edge takes the accent colour read from the registry.
        EXPECT_EQ(s.At((field.left + field.right) / 2, field.top), v.Ui.AccentColor);
    }
    // The value is removed only after the fixture's scope has closed; the key itself is left in
    // place.
    RegDeleteValueW(key, L"AccentPalette");
    RegCloseKey(key);
}

TEST(BarsPaint, TheErrorsNoticeIsDrawnInTheWarningColour)
{
    DefinitionRegistry& registry = GetRegistry();
    // The registry's errors are global, so they are saved here and put back once the fixture is
    // gone.
    const std::vector<std::wstring> saved = registry.Errors;
    registry.Errors = {L"Syntaxes\\bad.syntax: line 3: unknown key", L"second"};
    {
        ViewerWindowFixture f(1280, 800);
        ASSERT_TRUE(f.created);
        f.Show(L"x");
        Screen s(f.viewer->MainWindow());
        const RECT errors = test::Inside(*f.viewer).ErrorsRect;
        ASSERT_FALSE(IsRectEmpty(&errors));
        EXPECT_TRUE(s.Has(errors, f.viewer->Ui.WarningColor));
    }
    registry.Errors = saved;
}

// Pens that can still be made: GetGuiResources answers 0 under Wine, so the GDI heap is
// measured by filling it.
int FreePenSlots()
{
    std::vector<HPEN> pens;
    pens.reserve(70000);
    for (;;) {
        // The colour varies with the count and is masked to 24 bits so it stays a valid RGB value;
        // the loop stops at the first pen that cannot be made.
        HPEN pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(pens.size() & 0xFFFFFF));
        if (!pen) break;
        pens.push_back(pen);
    }
    // Every pen is deleted again, so measuring does not itself use up the slots it counts.
    for (HPEN pen : pens) DeleteObject(pen);
    return static_cast<int>(pens.size());
}

TEST(BarsPaint, PaintsLayoutsAndThemeSwitchesLeakNoGdiObject)
{
    ViewerWindowFixture f(1280, 800, 0, L"Search=1\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"{\"a\": 1}", test::JsonLang());
    Viewer& v = *f.viewer;
    test::Inside(v).Settings.Wrap = true;
    test::Inside(v).HotItem = f.IndexOf(kItemWrap);
    // One paint before measuring, so objects that a first paint makes are already in place when
    // the count is taken.
    RedrawWindow(v.MainWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const int before = FreePenSlots();
    for (int i = 0; i < 1000; ++i) RedrawWindow(v.MainWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    for (int i = 0; i < 100; ++i) v.Layout();
    for (int i = 0; i < 10; ++i) {
        // Alternates between dark and light ten times and each time asks for the edit's colours as
        // the edit itself does when it paints.
        v.ApplyAppearance(i % 2 == 0);
        HDC dc = GetDC(test::Inside(v).SearchBox.Get());
        SendMessageW(v.MainWindow(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(test::Inside(v).SearchBox.Get()));
        ReleaseDC(test::Inside(v).SearchBox.Get(), dc);
    }
    RedrawWindow(v.MainWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The free slot count is unchanged only if paints, layouts and theme switches freed every
    // object they made.
    EXPECT_EQ(FreePenSlots(), before);
}

}  // namespace
}  // namespace orlix
