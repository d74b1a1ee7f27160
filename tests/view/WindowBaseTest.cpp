#include "uilang/PluginModule.h"
#include "view/WindowBase.h"
#include "view/WindowClasses.h"

#include "FaultScope.h"
#include "TestWindowClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace orlix {
namespace {

constexpr wchar_t kTestClass[] = L"OrlixWindowBaseTest";
constexpr UINT kThrowMessage = WM_APP + 1;

// Whether destructors ran, for objects that free themselves.
struct Tracker {
    int Destroyed = 0;
    int Gone = 0;
    std::vector<UINT> Seen;
};

class TestWindow : public WindowBase {
public:
    TestWindow(Tracker& tracker, Lifetime lifetime, UINT throwOn = kThrowMessage)
        : WindowBase(lifetime), tracker_(tracker), throwOn_(throwOn) {}
    ~TestWindow() override { ++tracker_.Destroyed; }

    static TestWindow* NewOwned(Tracker& tracker, UINT throwOn = kThrowMessage)
    {
        return new TestWindow(tracker, Lifetime::OwnedByWindow, throwOn);
    }
    HWND Make() { return CreateBound(0, kTestClass, L"", WS_POPUP, 0, 0, 50, 40, nullptr); }

    HWND WindowAtCreate = nullptr;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        tracker_.Seen.push_back(message);
        if (message == WM_NCCREATE) WindowAtCreate = Window();
        if (message == throwOn_) throw std::runtime_error("handler failed");
        return WindowBase::HandleMessage(message, wParam, lParam);
    }
    void OnWindowGone() noexcept override { ++tracker_.Gone; }

private:
    Tracker& tracker_;
    UINT throwOn_;
};

class WindowBaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::RegisterTestWindowClass(kTestClass); }
};

TEST_F(WindowBaseTest, BindsAtCreationAndUnbindsAtTheEnd)
{
    Tracker tracker;
    TestWindow object(tracker, WindowBase::Lifetime::Borrowed);
    const HWND window = object.Make();
    ASSERT_TRUE(window);
    EXPECT_EQ(object.WindowAtCreate, window);
    EXPECT_EQ(object.Window(), window);
    EXPECT_EQ(WindowBase::FromWindow(window), &object);
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO) have no object yet.
    ASSERT_FALSE(tracker.Seen.empty());
    EXPECT_EQ(tracker.Seen.front(), UINT(WM_NCCREATE));

    DestroyWindow(window);
    EXPECT_EQ(tracker.Seen.back(), UINT(WM_NCDESTROY));
    EXPECT_EQ(object.Window(), nullptr);
    EXPECT_EQ(tracker.Gone, 1);
    EXPECT_EQ(tracker.Destroyed, 0);  // borrowed: its owner frees it
}

TEST_F(WindowBaseTest, AThrowingHandlerAnswersZero)
{
    Tracker tracker;
    struct Case {
        UINT ThrowOn;
        WPARAM WParam;
        LPARAM LParam;
    };
    // Messages whose default answer is not 0: the hit test inside the window, a text length.
    const LPARAM inside = MAKELPARAM(10, 10);
    for (const Case& c : {Case{WM_NCHITTEST, 0, inside}, Case{WM_GETTEXTLENGTH, 0, 0}, Case{kThrowMessage, 0, 0}}) {
        TestWindow object(tracker, WindowBase::Lifetime::Borrowed, c.ThrowOn);
        const HWND window = CreateWindowExW(0, kTestClass, L"title", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr,
                                            static_cast<HINSTANCE>(PluginModuleHandle()),
                                            static_cast<WindowBase*>(&object));
        ASSERT_TRUE(window) << c.ThrowOn;
        ShowWindow(window, SW_SHOWNA);
        if (c.ThrowOn == WM_NCHITTEST) {
            ASSERT_NE(DefWindowProcW(window, WM_NCHITTEST, 0, inside), 0);
        }
        EXPECT_EQ(SendMessageW(window, c.ThrowOn, c.WParam, c.LParam), 0) << c.ThrowOn;
        EXPECT_TRUE(IsWindow(window));
        EXPECT_EQ(WindowBase::FromWindow(window), &object);
        DestroyWindow(window);
    }
    // A throwing final message still unbinds and frees an owned object.
    TestWindow* owned = TestWindow::NewOwned(tracker, WM_NCDESTROY);
    const int before = tracker.Destroyed;
    DestroyWindow(owned->Make());
    EXPECT_EQ(tracker.Destroyed, before + 1);
}

TEST_F(WindowBaseTest, AThrowingCreationMessageFailsTheCreationAndLeavesTheObjectToItsCaller)
{
    for (UINT throwOn : {UINT(WM_NCCREATE), UINT(WM_CREATE)}) {
        Tracker tracker;
        auto* object = TestWindow::NewOwned(tracker, throwOn);
        EXPECT_EQ(object->Make(), nullptr) << throwOn;
        EXPECT_EQ(object->Window(), nullptr);
        EXPECT_EQ(tracker.Destroyed, 0);
        EXPECT_FALSE(object->DeletePending());
        delete object;
        EXPECT_EQ(tracker.Destroyed, 1);
    }
    // The same through the fault seam, which every Orlix window passes at its creation.
    Tracker tracker;
    for (int nth : {1, 2}) {
        test::FaultScope fault(FaultSite::WindowCreate, nth);
        TestWindow object(tracker, WindowBase::Lifetime::Borrowed);
        EXPECT_EQ(object.Make(), nullptr) << nth;
        EXPECT_TRUE(fault.Hit());
    }
    TestWindow object(tracker, WindowBase::Lifetime::Borrowed);
    const HWND window = object.Make();
    EXPECT_TRUE(window);
    DestroyWindow(window);
}

TEST_F(WindowBaseTest, AThrowingPaintIsValidatedAndNotSentAgain)
{
    Tracker tracker;
    TestWindow object(tracker, WindowBase::Lifetime::Borrowed, WM_PAINT);
    const HWND window = object.Make();
    ASSERT_TRUE(window);
    ShowWindow(window, SW_SHOWNA);
    InvalidateRect(window, nullptr, FALSE);
    tracker.Seen.clear();
    // The handler throws before BeginPaint: without the validation the queue would never be idle.
    MSG msg;
    for (int i = 0; i < 20 && PeekMessageW(&msg, window, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&msg);
    EXPECT_EQ(std::count(tracker.Seen.begin(), tracker.Seen.end(), UINT(WM_PAINT)), 1);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    EXPECT_TRUE(IsWindow(window));
    DestroyWindow(window);
}

TEST_F(WindowBaseTest, DestroyKeepingObjectLeavesAnOwnedObjectToItsCaller)
{
    Tracker tracker;
    auto* object = TestWindow::NewOwned(tracker);
    const HWND window = object->Make();
    ASSERT_TRUE(window);
    object->DestroyKeepingObject();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(object->Window(), nullptr);
    EXPECT_EQ(tracker.Gone, 1);
    EXPECT_EQ(tracker.Destroyed, 0);
    EXPECT_FALSE(object->DeletePending());
    object->DestroyKeepingObject();  // no window: nothing
    delete object;
    EXPECT_EQ(tracker.Destroyed, 1);
}

TEST_F(WindowBaseTest, AnOwnedObjectIsFreedWithItsWindow)
{
    Tracker tracker;
    TestWindow* object = TestWindow::NewOwned(tracker);
    const HWND window = object->Make();
    ASSERT_TRUE(window);
    DestroyWindow(window);
    EXPECT_EQ(tracker.Gone, 1);
    EXPECT_EQ(tracker.Destroyed, 1);
}

TEST_F(WindowBaseTest, AFailedCreationLeavesAnOwnedObjectToItsCaller)
{
    class Refusing : public TestWindow {
    public:
        using TestWindow::TestWindow;

    protected:
        LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            return message == WM_CREATE ? -1 : TestWindow::HandleMessage(message, wParam, lParam);
        }
    };
    Tracker tracker;
    auto* object = new Refusing(tracker, WindowBase::Lifetime::OwnedByWindow);
    EXPECT_EQ(object->Make(), nullptr);
    EXPECT_EQ(tracker.Gone, 1);       // it did see its window go
    EXPECT_EQ(tracker.Destroyed, 0);  // but did not free itself
    EXPECT_FALSE(object->DeletePending());
    delete object;
    EXPECT_EQ(tracker.Destroyed, 1);
}

TEST_F(WindowBaseTest, ABusyScopeDefersTheDeleteToTheLastScope)
{
    Tracker tracker;
    TestWindow* object = TestWindow::NewOwned(tracker);
    const HWND window = object->Make();
    ASSERT_TRUE(window);
    {
        BusyScope outer(*object);
        {
            BusyScope inner(*object);
            EXPECT_FALSE(inner.Gone());
            DestroyWindow(window);  // as a nested loop would see it
            EXPECT_TRUE(inner.Gone());
            EXPECT_EQ(tracker.Destroyed, 0);
        }
        EXPECT_TRUE(outer.Gone());
        EXPECT_EQ(tracker.Destroyed, 0);
    }
    EXPECT_EQ(tracker.Destroyed, 1);

    // Without a delete asked for, the scopes free nothing.
    TestWindow* alive = TestWindow::NewOwned(tracker);
    const HWND second = alive->Make();
    { BusyScope busy(*alive); }
    EXPECT_EQ(tracker.Destroyed, 1);
    DestroyWindow(second);
    EXPECT_EQ(tracker.Destroyed, 2);
}

TEST_F(WindowBaseTest, AnObjectFreedFirstLeavesItsWindowToTheDefault)
{
    Tracker tracker;
    HWND window = nullptr;
    {
        TestWindow object(tracker, WindowBase::Lifetime::Borrowed);
        window = object.Make();
        ASSERT_TRUE(window);
    }
    EXPECT_EQ(WindowBase::FromWindow(window), nullptr);
    const size_t seen = tracker.Seen.size();
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"still there"));
    DestroyWindow(window);
    EXPECT_EQ(tracker.Seen.size(), seen);
}

TEST(WindowClassesTest, RegisteredWithThePluginModuleAndUnregisteredAgain)
{
    const auto module = static_cast<HINSTANCE>(PluginModuleHandle());
    const wchar_t* names[] = {kMainWindowClass, kTextWindowClass, kAboutWindowClass, kGoToLineWindowClass};
    for (int round = 0; round < 2; ++round) {
        RegisterWindowClasses();
        for (const wchar_t* name : names) {
            WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
            ASSERT_TRUE(GetClassInfoExW(module, name, &wc)) << round;
            EXPECT_EQ(wc.lpfnWndProc, &WindowBase::Procedure);
            EXPECT_EQ(wc.style, name == kTextWindowClass ? UINT(CS_DBLCLKS) : 0u);
            EXPECT_EQ(wc.hbrBackground, nullptr);
            EXPECT_EQ(wc.hCursor, LoadCursorW(nullptr, IDC_ARROW));
        }
        UnregisterWindowClasses();
        for (const wchar_t* name : names) {
            WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
            EXPECT_FALSE(GetClassInfoExW(module, name, &wc)) << round;
        }
    }
    RegisterWindowClasses();  // for the tests that follow
}

}  // namespace
}  // namespace orlix
