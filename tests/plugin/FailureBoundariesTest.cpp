// A viewer's windows survive a handler that throws: a failed paint, a failed key command, a
// failed creation of the text window; and no key is posted anywhere without a host window.
#include "FaultScope.h"
#include "Png.h"
#include "TestFiles.h"
#include "ViewerWindowFixture.h"
#include "WindowCapture.h"
#include "view/Drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace orlix::test {
namespace {

std::wstring Lines(int count)
{
    return test::Lines(count, [](int i) { return L"MMMMMMMM line " + std::to_wstring(i); });
}

// Pixels of the text window's text area (right of the gutter), above bottom when given, that
// differ from the background.
int InkPixels(const Viewer& viewer, int bottom = INT_MAX)
{
    const HWND text = viewer.TextWindow();
    RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const WindowPixels shot = CaptureWindow(text);
    const COLORREF background = static_cast<COLORREF>(viewer.ActiveScheme->Background);
    const int left = viewer.View.TextLeft();
    int ink = 0;
    for (int y = 0; y < std::min(shot.Height, bottom); ++y)
        for (int x = left; x < shot.Width; ++x) ink += shot.At(x, y) != background;
    return ink;
}

// The main window as it shows, into build/screenshots for a person to look at.
void SaveShot(const Viewer& viewer, const wchar_t* name)
{
    const std::wstring folder = L"" ORLIX_TEST_DATA L"/../../../build/screenshots";
    CreateDirectoryW(folder.c_str(), nullptr);
    const WindowPixels shot = CaptureWindow(viewer.MainWindow());
    EXPECT_TRUE(host::WritePng(folder + L"/" + name + L".png", shot.Width, shot.Height, shot.Pixels)) << name;
}

TEST(FailureBoundaries, AThrowingPaintLeavesTheWindowAliveAndTheNextPaintDraws)
{
    ViewerWindowFixture f(500, 300);
    ASSERT_TRUE(f.created);
    f.Show(Lines(40));
    Viewer& v = *f.viewer;
    ASSERT_GT(InkPixels(v), 0);
    {
        // The paint of the first strip throws: its background was filled before, and shows; the
        // strips after it draw what they can.
        FaultScope fault(FaultSite::Paint);
        const int row = std::max(1, v.Ui.LineHeight);
        EXPECT_EQ(InkPixels(v, std::max(1, kPaintStripHeight / row) * row), 0);
        EXPECT_TRUE(fault.Hit());
        EXPECT_FALSE(GetUpdateRect(v.TextWindow(), nullptr, FALSE));
        f.Pump();
        SaveShot(v, L"fault-paint-failed");
    }
    EXPECT_TRUE(IsWindow(v.TextWindow()));
    EXPECT_GT(InkPixels(v), 0);
    SaveShot(v, L"fault-paint-next");
}

TEST(FailureBoundaries, AThrowingKeyCommandAnswersZeroAndTheViewerWorksAfterwards)
{
    ViewerWindowFixture f(500, 300);
    ASSERT_TRUE(f.created);
    f.Show(Lines(5));
    Viewer& v = *f.viewer;
    const std::uint64_t size = test::Inside(v).PlainDocument->Text.size();
    // Ctrl+A selects all, through the text window and through the main window.
    for (HWND target : {v.TextWindow(), v.MainWindow()}) {
        v.View.SetCaret(0, false);
        HeldKeys ctrl(true);
        {
            FaultScope fault(FaultSite::KeyCommand);
            EXPECT_EQ(SendMessageW(target, WM_KEYDOWN, 'A', 0), 0);
            EXPECT_TRUE(fault.Hit());
        }
        EXPECT_EQ(Inside(v.View).Caret, 0u);
        EXPECT_TRUE(IsWindow(target));
        // Nothing of the failed key reached the host.
        MSG msg;
        EXPECT_FALSE(PeekMessageW(&msg, f.Host().Window(), WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
        EXPECT_EQ(SendMessageW(target, WM_KEYDOWN, 'A', 0), 0);
        EXPECT_EQ(std::min(Inside(v.View).Anchor, Inside(v.View).Caret), 0u);
        EXPECT_EQ(std::max(Inside(v.View).Anchor, Inside(v.View).Caret), size);
    }
    // An unbound key passes no fault site.
    FaultScope fault(FaultSite::KeyCommand);
    SendMessageW(v.TextWindow(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_FALSE(fault.Hit());
}

TEST(FailureBoundaries, ATextWindowThatCannotBeMadeFailsTheWholeCreation)
{
    SettingsScope scope;
    auto& host = SharedHost(400, 300);
    const auto children = [&] {
        int n = 0;
        EnumChildWindows(
            host.Window(),
            [](HWND, LPARAM count) CALLBACK -> BOOL {
                ++*reinterpret_cast<int*>(count);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&n));
        return n;
    };
    const int before = children();
    // The main window's WM_NCCREATE and WM_CREATE pass the site, then the text window's.
    for (int nth : {1, 2, 3, 4}) {
        int freed = 0;
        auto* viewer = new FreeCountingViewer(freed);
        {
            FaultScope fault(FaultSite::WindowCreate, nth);
            EXPECT_FALSE(viewer->Create(host.Window(), 0)) << nth;
            EXPECT_TRUE(fault.Hit());
        }
        // Freed once, by the failed creation, with no window of it left behind.
        EXPECT_EQ(freed, 1) << nth;
        EXPECT_EQ(children(), before) << nth;
        host.Pump();
        EXPECT_EQ(freed, 1) << nth;
    }
}

TEST(FailureBoundaries, ADestroyedTextWindowIsForgotten)
{
    ViewerWindowFixture f(500, 300);
    ASSERT_TRUE(f.created);
    f.Show(Lines(40));
    Viewer& v = *f.viewer;
    const HWND text = v.TextWindow();
    ASSERT_TRUE(text);
    DestroyWindow(text);
    EXPECT_EQ(v.View.Window(), nullptr);
    EXPECT_EQ(v.TextWindow(), nullptr);
    // What would reach the gone window finds no handle now.
    f.Show(Lines(3));
    v.View.ScrollTo(0, 2);
    f.Resize(450, 280);
    EXPECT_TRUE(IsWindow(v.MainWindow()));
}

TEST(FailureBoundaries, NothingIsPostedWithoutAHostWindow)
{
    ViewerWindowFixture f(500, 300);
    ASSERT_TRUE(f.created);
    f.Show(Lines(40));
    Viewer& v = *f.viewer;
    const HWND host = v.HostWindow();
    f.Pump();
    struct Case {
        UINT Message;
        WPARAM Key;
    };
    MSG msg;
    // Keys the viewer leaves to the host: with a host they reach it, without one they go nowhere
    // (a post to no window would land in the thread's own queue).
    for (HWND target : {v.TextWindow(), v.MainWindow()}) {
        for (const Case& c : {Case{WM_KEYDOWN, VK_F2}, Case{WM_SYSKEYDOWN, VK_F2}, Case{WM_SYSKEYUP, VK_F2}}) {
            SCOPED_TRACE(testing::Message() << c.Message << " to " << (target == v.MainWindow() ? "main" : "text"));
            test::Inside(v).ListerWindow = host;
            SendMessageW(target, c.Message, c.Key, 0);
            ASSERT_TRUE(PeekMessageW(&msg, host, c.Message, c.Message, PM_REMOVE));
            test::Inside(v).ListerWindow = nullptr;
            SendMessageW(target, c.Message, c.Key, 0);
            EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)) << msg.message;
        }
    }
    // Nor the scroll percentage.
    v.View.ScrollTo(0, 20);
    EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    test::Inside(v).ListerWindow = host;
}

}  // namespace
}  // namespace orlix::test
