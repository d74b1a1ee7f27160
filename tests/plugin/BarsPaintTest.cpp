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
    explicit Screen(HWND window)
    {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        UpdateWindow(window);
        pixels_ = test::CaptureWindow(window);
    }
    COLORREF At(int x, int y) const { return pixels_.At(x, y); }
    bool Has(const RECT& r, COLORREF color) const { return Count(r, color) > 0; }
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

void CheckBars(bool dark)
{
    SCOPED_TRACE(dark ? "dark" : "light");
    ViewerWindowFixture f(1280, 800, dark ? 0x80 : 0, L"Search=1\r\nTheme=3\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"int x;\n");
    Viewer& v = *f.viewer;
    ASSERT_EQ(v.Ui.Dark, dark);
    const UiResources& ui = v.Ui;
    const auto px = [&](int value) { return MulDiv(value, ui.Dpi, 96); };
    {
        Screen s(v.MainWindow);
        EXPECT_EQ(s.At(v.ToolbarRect.right - 3, 2), ui.BarBackground);
        EXPECT_EQ(s.At(400, v.ToolbarRect.bottom - 1), ui.BorderColor);
        EXPECT_EQ(s.At(400, v.StatusRect.top), ui.BorderColor);
        // Pictures of item 3 off, item 5 disabled (no formatter), item 4 off.
        const RECT wrap = f.Item(kItemWrap)->Rect;
        EXPECT_TRUE(s.Has(wrap, BlendColor(ui.BarBackground, ui.TextColor, 0.45)));
        EXPECT_FALSE(s.Has(wrap, ui.TextColor));
        EXPECT_TRUE(s.Has(f.Item(kItemFormat)->Rect, BlendColor(ui.BarBackground, ui.TextColor, 0.25)));
        EXPECT_TRUE(s.Has(f.Item(kItemFormat)->Rect, BlendColor(ui.BarBackground, ui.AccentColor, 0.25)));
        EXPECT_TRUE(s.Has(f.Item(kItemMinimap)->Rect, BlendColor(ui.BarBackground, ui.TextColor, 0.45)));
        // Only the bar's background between the two status texts.
        const int y = (v.StatusRect.top + v.StatusRect.bottom) / 2;
        EXPECT_EQ(s.Count({500, v.StatusRect.top + 1, 900, v.StatusRect.bottom}, ui.BarBackground),
                  400 * (v.StatusRect.bottom - v.StatusRect.top - 1));
        (void)y;
    }
    // Item 3 hot, then pressed, and on.
    const int wrapIndex = f.IndexOf(kItemWrap);
    const RECT wrap = f.Item(kItemWrap)->Rect;
    v.HotItem = wrapIndex;
    {
        Screen s(v.MainWindow);
        EXPECT_EQ(s.At(wrap.left + px(4), wrap.top + 2), ui.HoverColor);
    }
    v.PressedItem = wrapIndex;
    v.Wrap = true;
    {
        Screen s(v.MainWindow);
        EXPECT_EQ(s.At(wrap.left + px(4), wrap.top + 2), ui.PressedColor);
        EXPECT_TRUE(s.Has(wrap, ui.TextColor));
    }
    v.HotItem = v.PressedItem = -1;
    // The field's frame: red after a miss, the accent while focused; item 11's blend when on.
    const RECT field = f.Item(kItemSearchField)->Rect;
    const int mid = (field.left + field.right) / 2;
    v.NotFound = true;
    v.SearchRegex = true;
    {
        Screen s(v.MainWindow);
        EXPECT_EQ(s.At(mid, field.top), RGB(0xCC, 0x40, 0x40));
        const RECT regex = f.Item(kItemRegex)->Rect;
        EXPECT_EQ(s.At(regex.left + px(4), regex.top + 1), BlendColor(ui.BarBackground, ui.AccentColor, 0.22));
        const Color on = BlendColor(ui.BarBackground, ui.AccentColor, 0.22);
        EXPECT_LT(s.Count(regex, on) + s.Count(regex, ui.BarBackground),
                  (regex.right - regex.left) * (regex.bottom - regex.top));  // ".*" is drawn
    }
    v.NotFound = false;
    SetForegroundWindow(f.Host().Window());
    SetFocus(v.SearchBox);
    ASSERT_EQ(GetFocus(), v.SearchBox);
    {
        Screen s(v.MainWindow);
        EXPECT_EQ(s.At(mid, field.top), ui.AccentColor);
    }
    // A formatter enables item 5.
    f.Show(L"{}", test::JsonLang());
    {
        Screen s(v.MainWindow);
        EXPECT_TRUE(s.Has(f.Item(kItemFormat)->Rect, BlendColor(ui.BarBackground, ui.TextColor, 0.45)));
    }
}

TEST(BarsPaint, LightBars) { CheckBars(false); }
TEST(BarsPaint, DarkBars) { CheckBars(true); }

TEST(BarsPaint, TheFocusedFrameTakesTheUsersAccent)
{
    HKEY key = nullptr;
    const wchar_t path[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent";
    RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    ASSERT_NE(key, nullptr);
    BYTE palette[32] = {};
    for (int i = 0; i < 8; ++i) {
        palette[i * 4] = static_cast<BYTE>(0x10 + i);
        palette[i * 4 + 1] = 0x80;
        palette[i * 4 + 2] = 0x20;
    }
    RegSetValueExW(key, L"AccentPalette", 0, REG_BINARY, palette, sizeof(palette));
    {
        ViewerWindowFixture f(1280, 800, 0, L"Search=1\r\nTheme=1\r\n");
        ASSERT_TRUE(f.created);
        f.Show(L"x");
        Viewer& v = *f.viewer;
        EXPECT_EQ(v.Ui.AccentColor, RGB(0x10 + 4, 0x80, 0x20));
        SetForegroundWindow(f.Host().Window());
        SetFocus(v.SearchBox);
        const RECT field = f.Item(kItemSearchField)->Rect;
        Screen s(v.MainWindow);
        EXPECT_EQ(s.At((field.left + field.right) / 2, field.top), v.Ui.AccentColor);
    }
    RegDeleteValueW(key, L"AccentPalette");
    RegCloseKey(key);
}

TEST(BarsPaint, TheErrorsNoticeIsDrawnInTheWarningColour)
{
    DefinitionRegistry& registry = GetRegistry();
    const std::vector<std::wstring> saved = registry.Errors;
    registry.Errors = {L"Syntaxes\\bad.syntax: line 3: unknown key", L"second"};
    {
        ViewerWindowFixture f(1280, 800);
        ASSERT_TRUE(f.created);
        f.Show(L"x");
        Screen s(f.viewer->MainWindow);
        const RECT errors = f.viewer->ErrorsRect;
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
        HPEN pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(pens.size() & 0xFFFFFF));
        if (!pen) break;
        pens.push_back(pen);
    }
    for (HPEN pen : pens) DeleteObject(pen);
    return static_cast<int>(pens.size());
}

TEST(BarsPaint, PaintsLayoutsAndThemeSwitchesLeakNoGdiObject)
{
    ViewerWindowFixture f(1280, 800, 0, L"Search=1\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"{\"a\": 1}", test::JsonLang());
    Viewer& v = *f.viewer;
    v.Wrap = true;
    v.HotItem = f.IndexOf(kItemWrap);
    RedrawWindow(v.MainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const int before = FreePenSlots();
    for (int i = 0; i < 1000; ++i) RedrawWindow(v.MainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    for (int i = 0; i < 100; ++i) v.Layout();
    for (int i = 0; i < 10; ++i) {
        v.ApplyTheme(i % 2 == 0);
        HDC dc = GetDC(v.SearchBox);
        SendMessageW(v.MainWindow, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(v.SearchBox));
        ReleaseDC(v.SearchBox, dc);
    }
    RedrawWindow(v.MainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(FreePenSlots(), before);
}

}  // namespace
}  // namespace orlix
