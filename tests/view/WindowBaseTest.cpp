#include "uilang/PluginModule.h"
#include "view/WindowBase.h"
#include "view/WindowClasses.h"

#include "FaultScope.h"
#include "TestWindowClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
    HWND WindowWhenGone = nullptr;  // Window() as OnWindowGone saw it
    std::vector<UINT> Seen;
};

// A window object made with new, which its window owns; one made with a holder is part of the
// holder, as the text view is part of its viewer.
class TestWindow : public WindowBase {
public:
    explicit TestWindow(Tracker& tracker, UINT throwOn = kThrowMessage, WindowBase* holder = nullptr)
        : tracker_(tracker), throwOn_(throwOn), holder_(holder) {}
    ~TestWindow() override { ++tracker_.Destroyed; }

    HWND Make(const wchar_t* className = kTestClass, HWND parent = nullptr)
    {
        return CreateBound(0, className, L"", parent ? WS_CHILD : WS_POPUP, 0, 0, 50, 40, parent);
    }

    HWND WindowAtCreate = nullptr;
    // Run inside each WM_APP + 2 message.
    std::function<void()> DuringMessage;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        tracker_.Seen.push_back(message);
        if (message == WM_NCCREATE) WindowAtCreate = Window();
        if (message == throwOn_) throw std::runtime_error("handler failed");
        if (message == WM_APP + 2 && DuringMessage) DuringMessage();
        return WindowBase::HandleMessage(message, wParam, lParam);
    }
    void OnWindowGone() noexcept override
    {
        ++tracker_.Gone;
        tracker_.WindowWhenGone = Window();
    }
    WindowBase& Holder() noexcept override { return holder_ ? *holder_ : *this; }

private:
    Tracker& tracker_;
    UINT throwOn_;
    WindowBase* holder_;
};

class WindowBaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::RegisterTestWindowClass(kTestClass); }
};

TEST_F(WindowBaseTest, BindsAtCreationAndUnbindsAndFreesAtTheEnd)
{
    Tracker tracker;
    auto* object = new TestWindow(tracker);
    const HWND window = object->Make();
    ASSERT_TRUE(window);
    EXPECT_EQ(object->WindowAtCreate, window);
    EXPECT_EQ(object->Window(), window);
    EXPECT_EQ(WindowBase::FromWindow(window), object);
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO) have no object yet.
    ASSERT_FALSE(tracker.Seen.empty());
    EXPECT_EQ(tracker.Seen.front(), UINT(WM_NCCREATE));

    tracker.WindowWhenGone = window;
    DestroyWindow(window);
    EXPECT_EQ(tracker.Seen.back(), UINT(WM_NCDESTROY));
    EXPECT_EQ(tracker.WindowWhenGone, nullptr);  // unbound before it hears of it
    EXPECT_EQ(tracker.Gone, 1);
    EXPECT_EQ(tracker.Destroyed, 1);  // the window owned it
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
        auto* object = new TestWindow(tracker, c.ThrowOn);
        const HWND window = CreateWindowExW(0, kTestClass, L"title", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr,
                                            static_cast<HINSTANCE>(PluginModuleHandle()),
                                            static_cast<WindowBase*>(object));
        ASSERT_TRUE(window) << c.ThrowOn;
        ShowWindow(window, SW_SHOWNA);
        if (c.ThrowOn == WM_NCHITTEST) {
            ASSERT_NE(DefWindowProcW(window, WM_NCHITTEST, 0, inside), 0);
        }
        EXPECT_EQ(SendMessageW(window, c.ThrowOn, c.WParam, c.LParam), 0) << c.ThrowOn;
        EXPECT_TRUE(IsWindow(window));
        EXPECT_EQ(WindowBase::FromWindow(window), object);
        DestroyWindow(window);
    }
    EXPECT_EQ(tracker.Destroyed, 3);
    // A throwing final message still unbinds and frees the object.
    auto* owned = new TestWindow(tracker, WM_NCDESTROY);
    DestroyWindow(owned->Make());
    EXPECT_EQ(tracker.Destroyed, 4);
}

TEST_F(WindowBaseTest, AFailedCreationFreesTheObjectOnce)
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
    struct Case {
        const char* Name;
        UINT ThrowOn;
        bool Refuses;
        const wchar_t* ClassName;
    };
    // A throw at either creation message, a refusal, and a class that does not exist, so that
    // no window is ever made.
    const Case cases[] = {
        {"throw at WM_NCCREATE", WM_NCCREATE, false, kTestClass},
        {"throw at WM_CREATE", WM_CREATE, false, kTestClass},
        {"WM_CREATE answers -1", kThrowMessage, true, kTestClass},
        {"no such class", kThrowMessage, false, L"OrlixNoSuchClass"},
    };
    for (const Case& c : cases) {
        Tracker tracker;
        TestWindow* object = c.Refuses ? new Refusing(tracker) : new TestWindow(tracker, c.ThrowOn);
        EXPECT_EQ(object->Make(c.ClassName), nullptr) << c.Name;
        EXPECT_EQ(tracker.Destroyed, 1) << c.Name;
        if (c.Refuses) {
            EXPECT_EQ(tracker.Gone, 1);  // it did see its window go, and was freed once after
        }
    }
    // The same through the fault seam, which every Orlix window passes at its creation.
    Tracker tracker;
    for (int nth : {1, 2}) {
        test::FaultScope fault(FaultSite::WindowCreate, nth);
        const int before = tracker.Destroyed;
        EXPECT_EQ((new TestWindow(tracker))->Make(), nullptr) << nth;
        EXPECT_TRUE(fault.Hit());
        EXPECT_EQ(tracker.Destroyed, before + 1) << nth;
    }
    auto* object = new TestWindow(tracker);
    const HWND window = object->Make();
    EXPECT_TRUE(window);
    DestroyWindow(window);
}

TEST_F(WindowBaseTest, AThrowingPaintIsValidatedAndNotSentAgain)
{
    Tracker tracker;
    auto* object = new TestWindow(tracker, WM_PAINT);
    const HWND window = object->Make();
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

TEST_F(WindowBaseTest, APartLivesWithItsHolderWhateverItsOwnWindowDoes)
{
    Tracker holderTracker, partTracker;
    auto* holder = new TestWindow(holderTracker);
    const HWND holderWindow = holder->Make();
    ASSERT_TRUE(holderWindow);
    {
        // A part whose creation fails is not freed: its holder decides, as a viewer whose text
        // window cannot be made destroys its main window.
        TestWindow part(partTracker, WM_CREATE, holder);
        EXPECT_EQ(part.Make(), nullptr);
        EXPECT_EQ(part.Window(), nullptr);
        EXPECT_EQ(partTracker.Destroyed, 0);
        EXPECT_EQ(holderTracker.Destroyed, 0);
        EXPECT_FALSE(holder->DeletePending());
    }
    EXPECT_EQ(partTracker.Destroyed, 1);  // by its own scope, the once
    {
        Tracker childTracker;
        TestWindow part(childTracker, kThrowMessage, holder);
        const HWND partWindow = part.Make(kTestClass, holderWindow);
        ASSERT_TRUE(partWindow);
        // A message of the part keeps its holder: the holder's window going inside it (and the
        // part's child window with it) frees the holder only once the message returns.
        part.DuringMessage = [&] {
            DestroyWindow(holderWindow);
            EXPECT_FALSE(IsWindow(partWindow));
            EXPECT_EQ(childTracker.Gone, 1);
            EXPECT_TRUE(holder->DeletePending());
            EXPECT_EQ(holderTracker.Destroyed, 0);
        };
        SendMessageW(partWindow, WM_APP + 2, 0, 0);
        EXPECT_EQ(holderTracker.Destroyed, 1);
        EXPECT_EQ(part.Window(), nullptr);
        EXPECT_EQ(childTracker.Destroyed, 0);  // its window only bound it
    }
}

TEST_F(WindowBaseTest, AnOwnedObjectIsFreedWithItsWindow)
{
    Tracker tracker;
    auto* object = new TestWindow(tracker);
    const HWND window = object->Make();
    ASSERT_TRUE(window);
    DestroyWindow(window);
    EXPECT_EQ(tracker.Gone, 1);
    EXPECT_EQ(tracker.Destroyed, 1);
}

TEST_F(WindowBaseTest, ABusyScopeDefersTheDeleteToTheLastScope)
{
    Tracker tracker;
    auto* object = new TestWindow(tracker);
    const HWND window = object->Make();
    ASSERT_TRUE(window);
    {
        BusyScope outer(*object);
        {
            BusyScope inner(*object);
            EXPECT_FALSE(inner.DeletePending());
            DestroyWindow(window);  // as a nested loop would see it
            EXPECT_TRUE(inner.DeletePending());
            EXPECT_EQ(tracker.Destroyed, 0);
        }
        EXPECT_TRUE(outer.DeletePending());
        EXPECT_EQ(tracker.Destroyed, 0);
    }
    EXPECT_EQ(tracker.Destroyed, 1);

    // Without a delete asked for, the scopes free nothing.
    auto* alive = new TestWindow(tracker);
    const HWND second = alive->Make();
    { BusyScope busy(*alive); }
    EXPECT_EQ(tracker.Destroyed, 1);
    DestroyWindow(second);
    EXPECT_EQ(tracker.Destroyed, 2);

    // A creation that fails under its caller's scope frees the object as that scope ends, so
    // that the caller can still return through it.
    auto* refused = new TestWindow(tracker, WM_CREATE);
    {
        BusyScope busy(*refused);
        EXPECT_EQ(refused->Make(), nullptr);
        EXPECT_TRUE(busy.DeletePending());
        EXPECT_EQ(tracker.Destroyed, 2);
    }
    EXPECT_EQ(tracker.Destroyed, 3);
}

TEST_F(WindowBaseTest, APartFreedFirstLeavesItsWindowToTheDefault)
{
    Tracker tracker;
    auto* holder = new TestWindow(tracker);  // never bound: still its maker's
    HWND window = nullptr;
    {
        TestWindow part(tracker, kThrowMessage, holder);
        window = part.Make();
        ASSERT_TRUE(window);
    }
    EXPECT_EQ(WindowBase::FromWindow(window), nullptr);
    const size_t seen = tracker.Seen.size();
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"still there"));
    DestroyWindow(window);
    EXPECT_EQ(tracker.Seen.size(), seen);
    EXPECT_EQ(tracker.Destroyed, 1);
    delete holder;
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
