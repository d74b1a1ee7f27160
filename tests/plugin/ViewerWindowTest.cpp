/*
 * Tests the viewer's window side: creation inside the host, the drawn font size, the caret blink
 * timer, freeing after a failed creation, following the host's size, and the layout of the
 * toolbar, status bar and text window. The layout test sweeps sizes, DPIs and the button and
 * search settings. For each combination it recomputes every rectangle from its formula, scaling
 * each constant to the DPI, and compares the result with the viewer's items. A fixed 800 by 600
 * case checks the same formulas against literal rectangles.
 */
#include "ViewerWindowFixture.h"

#include "plugin/PluginTestSeams.h"
#include "view/WindowClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace orlix {
namespace {

using test::ViewerWindowFixture;

std::wstring ClassOf(HWND window)
{
    // 64 characters is more than any class name compared here needs; a longer name would be
    // truncated.
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

RECT ClientIn(HWND window, HWND parent)
{
    RECT r{};
    GetWindowRect(window, &r);
    // A RECT is two POINTs in a row, so mapping two points converts both corners from screen
    // coordinates to the parent's client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool Within(const RECT& inner, const RECT& outer)
{
    // Edges may coincide: a rectangle equal to the outer one is within it.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Empty rectangles cover nothing.
bool Overlap(const RECT& a, const RECT& b)
{
    // The comparisons are strict, so rectangles that only touch along an edge do not overlap.
    if (IsRectEmpty(&a) || IsRectEmpty(&b)) return false;
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(ViewerWindow, CreateFillsTheHostWithTheMainWindowAndTheTextWindowInside)
{
    ViewerWindowFixture f(640, 480, 0x80);
    ASSERT_TRUE(f.created);
    Viewer& v = *f.viewer;
    EXPECT_TRUE(test::Inside(v).HostDark);
    EXPECT_EQ(ClassOf(v.MainWindow()), L"OrlixMain");
    EXPECT_EQ(GetParent(v.MainWindow()), f.Host().Window());
    RECT client{};
    GetClientRect(v.MainWindow(), &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    ASSERT_NE(v.TextWindow(), nullptr);
    EXPECT_EQ(ClassOf(v.TextWindow()), L"OrlixText");
    EXPECT_EQ(GetParent(v.TextWindow()), v.MainWindow());
    EXPECT_EQ(ViewerFromWindow(v.MainWindow()), &v);
    EXPECT_EQ(test::Inside(v.View).Owner, &v);
    // The layout ran: the text window lies between the bars.
    const RECT text = ClientIn(v.TextWindow(), v.MainWindow());
    EXPECT_EQ(text.top, test::Inside(v).ToolbarRect.bottom);
    EXPECT_EQ(text.bottom, v.StatusBarRect().top);
}

TEST(ViewerWindow, CreateReadsTheDrawnFontSizeFromSizeAndZoom)
{
    struct Case {
        const wchar_t* settings;
        std::int32_t drawn;
    };
    // Each case pairs size and zoom settings with the size the viewer must draw; none of the drawn
    // values is the plain product of the two inputs.
    for (const Case& c : {Case{L"FontSize=40\r\nZoom=110\r\n", 400}, Case{L"FontSize=10\r\nZoom=30\r\n", 60},
                          Case{L"FontSize=10\r\nZoom=110\r\n", 110}}) {
        ViewerWindowFixture f(400, 300, 0, c.settings);
        ASSERT_TRUE(f.created);
        EXPECT_EQ(f.viewer->Ui.EffectiveFontSize, c.drawn) << c.settings;
    }
}

TEST(ViewerWindow, NoCaretBlinkTimerWithTheCursorOff)
{
    ViewerWindowFixture off(400, 300, 0, L"Cursor=0\r\n");
    ASSERT_TRUE(off.created);
    // KillTimer fails when the window has no such timer, which is how the timer's absence is
    // checked.
    EXPECT_FALSE(KillTimer(off.viewer->TextWindow(), kCaretBlinkTimer));
    ViewerWindowFixture on(400, 300, 0, L"Cursor=1\r\n");
    ASSERT_TRUE(on.created);
    // When the system's blink time is INFINITE the caret does not blink, and the check is skipped.
    if (GetCaretBlinkTime() != INFINITE) {
        EXPECT_TRUE(KillTimer(on.viewer->TextWindow(), kCaretBlinkTimer));
    }
}

TEST(ViewerWindow, AFailedCreationFreesTheViewerOnce)
{
    test::SettingsScope scope;
    auto& host = test::SharedHost(400, 300);
    int freed = 0;
    auto* viewer = new test::FreeCountingViewer(freed);
    // The seam fails only the next main window creation, as the successful fixture below shows.
    FailNextMainWindowCreateForTesting();
    EXPECT_FALSE(viewer->Create(host.Window(), 0));
    // The window's final destroy message ran while Create was under way; the viewer went as
    // Create returned, and nothing frees it again.
    EXPECT_EQ(freed, 1);
    // Pumping the host's messages afterwards frees nothing a second time.
    host.Pump();
    EXPECT_EQ(freed, 1);
    // The seam is spent: the next creation succeeds.
    ViewerWindowFixture f(400, 300);
    EXPECT_TRUE(f.created);
}

TEST(ViewerWindow, ShowsAFileAndFollowsTheHostsSize)
{
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    f.Show(L"int main()\n{\n}\n");
    Viewer& v = *f.viewer;
    EXPECT_EQ(test::Inside(v.View).Doc, test::Inside(v).PlainDocument.get());
    // Three lines that each end in a newline count as four; the last is the empty line after the
    // final newline.
    EXPECT_EQ(test::Inside(v).PlainDocument->LineCount(), 4);
    f.Resize(500, 400);
    EXPECT_EQ(v.StatusBarRect().bottom, 400);
    EXPECT_EQ(v.StatusBarRect().right, 500);
    const RECT text = ClientIn(v.TextWindow(), v.MainWindow());
    EXPECT_EQ(text.right, 500);
    EXPECT_EQ(text.bottom, v.StatusBarRect().top);
}

// The layout of the bars for one size, DPI and setting, from the formulas with every constant
// scaled on its own.
struct LayoutCase {
    // Host size in pixels, the DPI, the Buttons and Search settings as their numeric values, and
    // whether the search field has been opened.
    int width, height, dpi, buttons, search;
    bool shown;
};

void CheckLayout(ViewerWindowFixture& f, const LayoutCase& c)
{
    Viewer& v = *f.viewer;
    // Every 96-DPI constant is scaled on its own with MulDiv, which rounds, so sums are built from
    // scaled terms rather than scaled once.
    const auto px = [&](int value) { return MulDiv(value, c.dpi, 96); };
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " dpi " << c.dpi << " buttons " << c.buttons
                                    << " search " << c.search << " shown " << c.shown);
    // Buttons 1 gives a toolbar 40 pixels high at 96 DPI; the other settings give no toolbar.
    const int T = c.buttons == 1 ? px(40) : 0;
    EXPECT_EQ(test::Inside(v).ToolbarRect.bottom, T);
    // The status bar is 30 pixels high but never starts above the toolbar. At height 0 with a
    // toolbar at 96 DPI, its top is max(40, -30) = 40 and its bottom max(0, 40) = 40, an empty
    // bar.
    EXPECT_EQ(v.StatusBarRect().top, std::max(T, c.height - px(30)));
    EXPECT_EQ(v.StatusBarRect().bottom, std::max<LONG>(c.height, v.StatusBarRect().top));
    const RECT text = ClientIn(v.TextWindow(), v.MainWindow());
    EXPECT_EQ(text.left, 0);
    EXPECT_EQ(text.top, T);
    EXPECT_EQ(text.right, c.width);
    EXPECT_EQ(text.bottom, std::max<LONG>(T, v.StatusBarRect().top));

    const ToolbarItem* about = f.Item(kItemAbout);
    ASSERT_NE(about, nullptr);
    const int statusHeight = v.StatusBarRect().bottom - v.StatusBarRect().top;
    // The 26-pixel About button is centred vertically in the status bar, with no negative offset
    // when the bar is shorter. At 800 by 600 and 96 DPI the bar runs from 570 to 600, so y0 = 570
    // + 2 = 572.
    const int y0 = v.StatusBarRect().top + std::max(0, (statusHeight - px(26)) / 2);
    EXPECT_EQ(about->Rect.left, px(6));
    EXPECT_EQ(about->Rect.top, y0);
    EXPECT_EQ(about->Rect.right, px(6) + px(26));
    // With buttons 0, About is the only item and no search box is visible.
    if (c.buttons == 0) {
        EXPECT_EQ(test::Inside(v).ToolbarItems.size(), 1u);
        EXPECT_TRUE(!test::Inside(v).SearchBox.Get() || !IsWindowVisible(test::Inside(v).SearchBox.Get()));
        return;
    }
    // Toolbar buttons are 30 high at y 5; status bar buttons are 24 high and centred in the bar.
    // Each button is 6 wider than it is high.
    const int h = c.buttons == 1 ? px(30) : px(24);
    const int y = c.buttons == 1 ? px(5) : v.StatusBarRect().top + (statusHeight - h) / 2;
    const int B = h + px(6);
    // In the status bar the row starts to the right of About: 8 + 6 + 26 = 40 at 96 DPI.
    int x = c.buttons == 1 ? px(8) : px(8) + px(6) + px(26);

    // Text widths are measured with the UI font selected, so they match the font the labels are
    // drawn in.
    WindowDc dc(v.MainWindow());
    SelectedObject font(dc.Get(), v.Ui.UiFont.Get());
    const auto width = [&](const std::wstring& s) {
        SIZE size{};
        if (!s.empty()) GetTextExtentPoint32W(dc.Get(), s.c_str(), static_cast<int>(s.size()), &size);
        return static_cast<int>(size.cx);
    };
    const ToolbarItem* lang = f.Item(kItemLang);
    ASSERT_NE(lang, nullptr);
    // The language item is 32 + 36 = 68 pixels plus its label, with the label counted as at least
    // 60 wide.
    const int langWidth = px(32) + px(36) + std::max(width(lang->Label), px(60));
    EXPECT_EQ(lang->Rect.left, x);
    EXPECT_EQ(lang->Rect.right, x + langWidth);
    EXPECT_EQ(lang->Rect.top, y);
    EXPECT_EQ(lang->Rect.bottom, y + h);
    x += langWidth + px(8);
    const ToolbarItem* encoding = f.Item(kItemEncoding);
    ASSERT_NE(encoding, nullptr);
    // The encoding item allows at least the width of Windows-1252 in the UI font, whatever the
    // current encoding name is.
    const int encodingWidth = px(32) + px(36) + std::max(width(test::Inside(v).EncodingName), width(L"Windows-1252"));
    EXPECT_EQ(encoding->Rect.left, x);
    EXPECT_EQ(encoding->Rect.right, x + encodingWidth);
    x += encodingWidth + px(8);
    EXPECT_EQ(f.Item(kItemWrap)->Rect.left, x);
    EXPECT_EQ(f.Item(kItemWrap)->Rect.right, x + B);
    x += B + px(2);
    EXPECT_EQ(f.Item(kItemFormat)->Rect.left, x);
    x += B + px(2);

    // R is the right edge of the row and F the search field's width. G is the room the field group
    // takes: the field, three buttons each after a 2-pixel gap, and a 10-pixel lead.
    const int R = c.width - (c.buttons == 1 ? px(8) : px(6));
    const int F = c.buttons == 1 ? px(190) : px(150);
    const int G = 3 * (px(2) + B) + F + px(10);
    // The toggle appears only with Search 2, and only if, after a 10-pixel gap, it still leaves
    // room for the minimap button and an 8-pixel gap before R.
    const bool toggle = c.search == 2 && x + px(10) + B <= R - px(8) - B;
    EXPECT_EQ(f.Item(kItemSearchToggle) != nullptr, toggle);
    if (toggle) {
        EXPECT_EQ(f.Item(kItemSearchToggle)->Rect.left, x + px(10));
        x += B + px(2);
    }
    // The field appears with Search 1, or with Search 2 once it is opened, and only when the whole
    // group still leaves room for the minimap.
    const bool field = (c.search == 1 || (c.search == 2 && c.shown)) && x + G <= R - B - px(8);
    EXPECT_EQ(f.Item(kItemSearchField) != nullptr, field);
    if (field) {
        const RECT r = f.Item(kItemSearchField)->Rect;
        EXPECT_EQ(r.left, x + px(10));
        EXPECT_EQ(r.right, x + px(10) + F);
        EXPECT_EQ(f.Item(kItemPrevious)->Rect.left, r.right + px(2));
        // x moves to the regex item's left edge, which the minimap check below starts from.
        x = f.Item(kItemRegex)->Rect.left;
        ASSERT_NE(test::Inside(v).SearchBox.Get(), nullptr);
        EXPECT_TRUE(IsWindowVisible(test::Inside(v).SearchBox.Get()));
        EXPECT_TRUE(Within(ClientIn(test::Inside(v).SearchBox.Get(), v.MainWindow()), r));
    } else {
        EXPECT_TRUE(!test::Inside(v).SearchBox.Get() || !IsWindowVisible(test::Inside(v).SearchBox.Get()));
    }
    const RECT minimap = f.Item(kItemMinimap)->Rect;
    // The minimap sits at R - B unless earlier items reach further right, and is clamped to R,
    // where it has zero width. At 800 by 600 with buttons 1 it spans 792 - 36 = 756 to 792.
    EXPECT_EQ(minimap.left, std::min(std::max(x, R - B), R));
    EXPECT_EQ(minimap.right, R);

    // Whatever the size, no item has a negative extent and no two non-empty items overlap.
    for (size_t i = 0; i < test::Inside(v).ToolbarItems.size(); ++i) {
        const RECT& a = test::Inside(v).ToolbarItems[i].Rect;
        EXPECT_LE(a.left, a.right) << "item " << test::Inside(v).ToolbarItems[i].Id;
        EXPECT_LE(a.top, a.bottom) << "item " << test::Inside(v).ToolbarItems[i].Id;
        for (size_t j = i + 1; j < test::Inside(v).ToolbarItems.size(); ++j)
            EXPECT_FALSE(Overlap(a, test::Inside(v).ToolbarItems[j].Rect))
                << "items " << test::Inside(v).ToolbarItems[i].Id << " and " << test::Inside(v).ToolbarItems[j].Id;
    }
}

TEST(ViewerWindow, LayoutFollowsTheFormulasAtEverySizeDpiAndSetting)
{
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    f.Show(L"text\n");
    Viewer& v = *f.viewer;
    // The sizes run from 0 by 0 and a 60-pixel width, where the items cannot all fit, up to 3840
    // by 2160.
    const int sizes[][2] = {{0, 0}, {60, 200}, {300, 200}, {800, 600}, {1280, 800}, {3840, 2160}};
    for (const auto& size : sizes) {
        f.Resize(size[0], size[1]);
        for (const int dpi : {96, 120, 144, 192}) {
            test::Inside(v).Ui.Dpi = dpi;
            for (int buttons = 0; buttons <= 2; ++buttons) {
                for (int search = 0; search <= 2; ++search) {
                    for (const bool shown : {false, true}) {
                        // SearchShown enters the formulas only with Search 2, so the other modes
                        // are checked once each.
                        if (shown && search != 2) continue;
                        test::Inside(v).Settings.Buttons = static_cast<ButtonsPlace>(buttons);
                        test::Inside(v).Settings.Search = static_cast<SearchFieldMode>(search);
                        test::Inside(v).SearchShown = shown;
                        v.Layout();
                        CheckLayout(f, {size[0], size[1], dpi, buttons, search, shown});
                        // Stops at the first failing combination, so the trace names that one
                        // instead of a run of repeated failures.
                        if (testing::Test::HasFailure()) return;
                    }
                }
            }
        }
    }
}

TEST(ViewerWindow, LayoutAt800By600PlacesAboutAndMinimapWhereTheBarsPutThem)
{
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    Viewer& v = *f.viewer;
    // The literal rectangles below are values at 96 DPI.
    ASSERT_EQ(v.Ui.Dpi, 96);
    test::Inside(v).Settings.Buttons = ButtonsPlace::Toolbar;
    v.Layout();
    // About sits at x 6, is 26 wide, and starts at y 572, centred in the status bar from 570 to
    // 600. The toolbar minimap is B = 30 + 6 = 36 wide and ends at R = 800 - 8 = 792.
    EXPECT_EQ(f.Item(kItemAbout)->Rect, (RECT{6, 572, 32, 598}));
    EXPECT_EQ(f.Item(kItemMinimap)->Rect, (RECT{756, 5, 792, 35}));
    test::Inside(v).Settings.Buttons = ButtonsPlace::StatusBar;
    v.Layout();
    // In the status bar B = 24 + 6 = 30 and R = 800 - 6 = 794, and the 24-pixel button is centred
    // at 570 + 3 = 573.
    EXPECT_EQ(f.Item(kItemMinimap)->Rect, (RECT{764, 573, 794, 597}));
}

}  // namespace
}  // namespace orlix

