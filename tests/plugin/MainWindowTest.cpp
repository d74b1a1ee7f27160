// The main window's procedure on real windows: each message it answers, the press and release
// of the buttons (with the definition-errors notice), the keyboard's context menu, the Alt
// bindings, every toolbar item's action, the look and DPI messages and the bars as they render.
#include "ChildProcess.h"
#include "ContextMenuTestSupport.h"
#include "DibSurface.h"
#include "LoopAnswers.h"
#include "PointerBack.h"
#include "ScopedLogPixels.h"
#include "ViewerWindowFixture.h"

#include "plugin/ContextMenu.h"
#include "view/UiResources.h"
#include "view/ViewTestSeams.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orlix {
namespace {

using test::Answering;
using test::AnswerStep;
using test::BoxesWhile;
using test::HeldKeys;
using test::Inside;
using test::PostedMessage;
using test::RegistryScope;
using test::ViewerWindowFixture;

// Sends synchronously, so the main window's procedure has run by the time this returns and the
// test can read the viewer's state at once; the result is the procedure's own LRESULT.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageW(window, message, wParam, lParam);
}

// Integer midpoint of a rectangle, used to aim presses at an item's centre: {10, 20, 30, 40} gives
// {20, 30}.
POINT Middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
// Packs a client point the way mouse messages carry it in lParam, x in the low word and y in the
// high word.
LPARAM At(POINT pt) { return MAKELPARAM(pt.x, pt.y); }

// WM_CONTEXTMENU, WM_NCHITTEST and SetCursorPos work in screen coordinates, so client points are
// converted here first.
POINT ToScreen(HWND window, POINT pt)
{
    ClientToScreen(window, &pt);
    return pt;
}

// The keys posted to the host, taken from its queue undispatched (Alt+F4 would close it).
std::vector<PostedMessage> PostedKeys(HWND host)
{
    // The filter on the host window and on the key range leaves every other message in the queue.
    // Calling this and dropping the result empties the host's key queue before a case is checked.
    std::vector<PostedMessage> keys;
    MSG msg;
    while (PeekMessageW(&msg, host, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) keys.push_back({msg.message, msg.wParam, msg.lParam});
    return keys;
}

// The main window in front with the keyboard focus in its text window.
void FocusText(ViewerWindowFixture& f)
{
    // The host is made foreground and active first, so that the SetFocus below can land in the
    // text window.
    SetForegroundWindow(f.Host().Window());
    SetActiveWindow(f.Host().Window());
    SetFocus(f.viewer->TextWindow());
    // Pumping lets the focus messages run before a case compares GetFocus with its expectation.
    f.Pump();
}

// Paints the main window so that ErrorsRect is measured.
void Repaint(const Viewer& v) { RedrawWindow(v.MainWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

// Table-driven: each case runs its optional Before, sends its message with parameters made at that
// moment, and hands the answer to its Check. The cases run in order and share one viewer, so a
// case may depend on the state left by the one before it.
TEST(MainWindow, EachMessageOfTheTableGetsItsAnswer)
{
    // The settings text carries Search=1, and the assert below requires the search field to exist,
    // because the EN_CHANGE cases need its handle.
    ViewerWindowFixture f(1280, 800, 0, L"Search=1\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"alpha beta\n");
    Viewer& v = *f.viewer;
    ASSERT_NE(test::Inside(v).SearchBox.Get(), nullptr);
    const HWND main = v.MainWindow();
    // A second EDIT child of the same main window. Its EN_CHANGE must be told apart from the
    // field's by the control handle in lParam alone.
    HWND other = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 10, 10, main, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    struct Case {
        const char* Name;
        std::function<void()> Before;
        UINT Message;
        std::function<WPARAM()> WParam;
        std::function<LPARAM()> LParam;
        std::function<void(LRESULT)> Check;
    };
    // The parameters are functions rather than values, so that handles such as the field's are
    // read when the message is sent, not when the table is built.
    const auto zero = [] { return WPARAM(0); };
    const auto none = [] { return LPARAM(0); };
    const Case cases[] = {
        {"erase: painting covers everything", {}, WM_ERASEBKGND, zero, none,
         [](LRESULT r) { EXPECT_EQ(r, 1); }},
        {"size: the layout runs", [&] { test::Inside(v).Settings.Buttons = ButtonsPlace::StatusBar; }, WM_SIZE, zero, [] { return MAKELPARAM(1280, 800); },
         [&](LRESULT r) {
             // With the buttons placed in the status bar, the toolbar collapses to a zero height.
             // The wrap item then sits below the status bar's top.
             EXPECT_EQ(r, 0);
             EXPECT_EQ(test::Inside(v).ToolbarRect.bottom, 0);
             EXPECT_GT(f.Item(kItemWrap)->Rect.top, v.StatusBarRect().top);
         }},
        {"size back", [&] { test::Inside(v).Settings.Buttons = ButtonsPlace::Toolbar; }, WM_SIZE, zero, [] { return MAKELPARAM(1280, 800); },
         [&](LRESULT r) {
             EXPECT_EQ(r, 0);
             // Back in toolbar mode, the toolbar is 40 pixels at 96 DPI, scaled for the current
             // DPI.
             EXPECT_EQ(test::Inside(v).ToolbarRect.bottom, ScaleForDpi(40, v.Ui.Dpi));
         }},
        {"focus goes on to the text window", [&] { SetForegroundWindow(f.Host().Window()); }, WM_SETFOCUS, zero, none,
         [&](LRESULT r) {
             // The main window does not keep the focus: it passes it on to the text window.
             EXPECT_EQ(r, 0);
             EXPECT_EQ(GetFocus(), v.TextWindow());
         }},
        {"EN_CHANGE of the field clears the miss",
         [&] { test::Inside(v).NotFound = true; }, WM_COMMAND, [] { return MAKEWPARAM(0, EN_CHANGE); },
         [&] { return reinterpret_cast<LPARAM>(test::Inside(v).SearchBox.Get()); },
         [&](LRESULT r) {
             // Only EN_CHANGE from the field's own handle clears the not-found mark.
             EXPECT_EQ(r, 0);
             EXPECT_FALSE(test::Inside(v).NotFound);
         }},
        {"EN_CHANGE of another edit leaves it",
         [&] { test::Inside(v).NotFound = true; }, WM_COMMAND, [] { return MAKEWPARAM(0, EN_CHANGE); },
         [&] { return reinterpret_cast<LPARAM>(other); },
         [&](LRESULT r) {
             // The same notification from the other edit is ignored, because the handle differs.
             EXPECT_EQ(r, 0);
             EXPECT_TRUE(test::Inside(v).NotFound);
         }},
        {"another notification of the field leaves it",
         [&] { test::Inside(v).NotFound = true; }, WM_COMMAND, [] { return MAKEWPARAM(0, EN_SETFOCUS); },
         [&] { return reinterpret_cast<LPARAM>(test::Inside(v).SearchBox.Get()); },
         [&](LRESULT) { EXPECT_TRUE(test::Inside(v).NotFound); }},
        {"mouse leave forgets the hot item",
         [&] {
             // A hot item and active mouse tracking are set up beforehand, so that the leave
             // message has something to clear.
             test::Inside(v).HotItem = 2;
             test::Inside(v).TrackingMouse = true;
         },
         WM_MOUSELEAVE, zero, none,
         [&](LRESULT r) {
             EXPECT_EQ(r, 0);
             EXPECT_EQ(test::Inside(v).HotItem, -1);
             EXPECT_FALSE(test::Inside(v).TrackingMouse);
         }},
        {"any other message: the default answer", {}, WM_NCHITTEST, zero,
         [&] { return At(ToScreen(main, {300, 300})); }, [](LRESULT r) { EXPECT_EQ(r, HTCLIENT); }},
    };
    // Each case's Before runs ahead of the send, so that the state it sets up is in place when the
    // procedure sees the message.
    for (const Case& c : cases) {
        // SCOPED_TRACE labels every failure inside this iteration with the case's name.
        SCOPED_TRACE(c.Name);
        if (c.Before) c.Before();
        c.Check(Send(main, c.Message, c.WParam(), c.LParam()));
    }
    // A real edit in the field sends EN_CHANGE on its own.
    test::Inside(v).NotFound = true;
    // Setting an edit control's text makes it send EN_CHANGE to its parent, so the mark is cleared
    // without a hand-made WM_COMMAND.
    SetWindowTextW(test::Inside(v).SearchBox.Get(), L"beta");
    EXPECT_FALSE(test::Inside(v).NotFound);
    // The extra edit is a child of the main window and is destroyed here, so that it does not
    // outlive the test's checks.
    DestroyWindow(other);
}

// The look is toggled light, dark, light, so that the brush is checked both when it is built fresh
// and when it is rebuilt after a change in either direction.
TEST(MainWindow, TheFieldsColoursAndItsBrushFollowTheLook)
{
    ViewerWindowFixture f(1280, 800, 0, L"Search=1\r\nTheme=3\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    Viewer& v = *f.viewer;
    ASSERT_NE(test::Inside(v).SearchBox.Get(), nullptr);
    struct Answer {
        HBRUSH Brush;
        COLORREF Text, Back, BrushColour;
    };
    // The DC's colours are first set to odd values, so the test can see whether the procedure
    // replaced them. The brush's colour is read back through GetObjectW. CLR_INVALID stays in
    // place when no brush came back or it could not be read.
    const auto ask = [&](HWND control) {
        HDC dc = GetDC(control);
        SetTextColor(dc, RGB(1, 2, 3));
        SetBkColor(dc, RGB(4, 5, 6));
        const auto brush = reinterpret_cast<HBRUSH>(
            Send(v.MainWindow(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
        Answer a{brush, GetTextColor(dc), GetBkColor(dc), CLR_INVALID};
        ReleaseDC(control, dc);
        LOGBRUSH info{};
        if (brush && GetObjectW(brush, sizeof(info), &info)) a.BrushColour = info.lbColor;
        return a;
    };
    for (const bool dark : {false, true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // HostDark is set before WM_THEMECHANGED, so that the theme message picks the dark or
        // light look from it.
        test::Inside(v).HostDark = dark;
        Send(v.MainWindow(), WM_THEMECHANGED);
        ASSERT_EQ(v.Ui.Dark, dark);
        // A look change releases the cached brush. It is created again lazily on the next
        // WM_CTLCOLOREDIT.
        EXPECT_EQ(test::Inside(v).SearchBoxBrush.Get(), nullptr);  // made again on the next request
        const Answer first = ask(test::Inside(v).SearchBox.Get());
        EXPECT_NE(first.Brush, nullptr);
        EXPECT_EQ(first.Brush, test::Inside(v).SearchBoxBrush.Get());
        EXPECT_EQ(first.BrushColour, v.Ui.ControlBackground);
        EXPECT_EQ(first.Text, v.Ui.TextColor);
        EXPECT_EQ(first.Back, v.Ui.ControlBackground);
        // A second request returns the same handle, so no new brush is made per paint.
        EXPECT_EQ(ask(test::Inside(v).SearchBox.Get()).Brush, first.Brush);  // one brush until the look changes
    }
    // Another edit gets the default procedure's colours, not the field's.
    HWND other = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 10, 10, v.MainWindow(), nullptr, nullptr, nullptr);
    const Answer foreign = ask(other);
    HDC dc = GetDC(other);
    // DefWindowProcW on the same DC gives the baseline answer that the other edit must also get.
    const auto standard = reinterpret_cast<HBRUSH>(
        DefWindowProcW(v.MainWindow(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(other)));
    const COLORREF standardText = GetTextColor(dc);
    ReleaseDC(other, dc);
    EXPECT_NE(foreign.Brush, test::Inside(v).SearchBoxBrush.Get());
    EXPECT_EQ(foreign.Brush, standard);
    EXPECT_EQ(foreign.Text, standardText);
    DestroyWindow(other);
}

// The brush handle is kept past the fixture's scope, so the test can check that tearing down the
// viewer deleted it.
TEST(MainWindow, ClosingTheViewerReleasesTheFieldsBrush)
{
    HBRUSH brush = nullptr;
    {
        ViewerWindowFixture f(1280, 800, 0, L"Search=1\r\n");
        ASSERT_TRUE(f.created);
        f.Show(L"x");
        Viewer& v = *f.viewer;
        HDC dc = GetDC(test::Inside(v).SearchBox.Get());
        brush = reinterpret_cast<HBRUSH>(
            Send(v.MainWindow(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(test::Inside(v).SearchBox.Get())));
        ReleaseDC(test::Inside(v).SearchBox.Get(), dc);
        // While the viewer lives, the handle is a live GDI brush.
        ASSERT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH));
    }
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(brush), 0u);
}

TEST(MainWindow, MouseMovesAndPressesFollowTheItems)
{
    ViewerWindowFixture f(1280, 800);
    ASSERT_TRUE(f.created);
    f.Show(L"x\n");
    Viewer& v = *f.viewer;
    const HWND main = v.MainWindow();
    const POINT wrap = Middle(f.Item(kItemWrap)->Rect);
    // x = 600 lands between the buttons and y is half the toolbar's height. The assert checks that
    // no item is hit there.
    const POINT bare{600, test::Inside(v).ToolbarRect.bottom / 2};  // toolbar, between the buttons
    ASSERT_EQ(v.ToolbarItemAt(bare), -1);

    // Moving over an item makes it hot and turns mouse tracking on, which the mouse-leave case in
    // the first test clears again.
    Send(main, WM_MOUSEMOVE, 0, At(wrap));
    EXPECT_EQ(test::Inside(v).HotItem, f.IndexOf(kItemWrap));
    EXPECT_TRUE(test::Inside(v).TrackingMouse);
    Send(main, WM_MOUSEMOVE, 0, At(bare));
    EXPECT_EQ(test::Inside(v).HotItem, -1);

    // A press on bare toolbar presses nothing and takes no capture.
    Send(main, WM_LBUTTONDOWN, MK_LBUTTON, At(bare));
    EXPECT_EQ(test::Inside(v).PressedItem, -1);
    EXPECT_NE(GetCapture(), main);
    // The release ends that gesture before the press on the wrap item starts.
    Send(main, WM_LBUTTONUP, 0, At(bare));
    Send(main, WM_LBUTTONDOWN, MK_LBUTTON, At(wrap));
    EXPECT_EQ(test::Inside(v).PressedItem, f.IndexOf(kItemWrap));
    // Capture is taken on a press over an item, so that the release still reaches the main window
    // if the pointer leaves it.
    EXPECT_EQ(GetCapture(), main);
    // The release clears the pressed item and gives the capture back.
    Send(main, WM_LBUTTONUP, 0, At(wrap));
    EXPECT_EQ(test::Inside(v).PressedItem, -1);
    EXPECT_NE(GetCapture(), main);
}

TEST(MainWindow, AReleaseFiresOnlyOnThePressedItemOrOpensTheErrorsFromBesideTheButtons)
{
    // The third list holds one definition error, so the errors notice is drawn beside the buttons.
    RegistryScope registry({}, {}, {L"Syntaxes\\bad.syntax: line 3: unknown key"});
    ViewerWindowFixture f(1280, 800);
    ASSERT_TRUE(f.created);
    f.Show(L"x\n");
    Viewer& v = *f.viewer;
    const HWND main = v.MainWindow();
    // Without this paint ErrorsRect stays empty and the assert below fails.
    Repaint(v);
    ASSERT_FALSE(IsRectEmpty(&test::Inside(v).ErrorsRect));
    const POINT wrap = Middle(f.Item(kItemWrap)->Rect);
    const POINT minimap = Middle(f.Item(kItemMinimap)->Rect);
    const POINT errors = Middle(test::Inside(v).ErrorsRect);
    const POINT bare{600, test::Inside(v).ToolbarRect.bottom / 2};
    const POINT text{600, 300};
    struct Case {
        const char* Name;
        POINT Down;
        std::vector<POINT> Moves;
        POINT Up;
        bool Toggled;
        bool Box;
    };
    // An item fires only when the press and the release fall on that same item. The errors box
    // opens only when the press began off every button and the release lands on the notice. A
    // press that began on a button never opens it, wherever it ends.
    const Case cases[] = {
        {"down and up on the button", wrap, {}, wrap, true, false},
        {"dragged off into the text", wrap, {text}, text, false, false},
        {"released on another button", wrap, {minimap}, minimap, false, false},
        {"from a button onto the errors", wrap, {errors}, errors, false, false},
        {"from beside the buttons onto the errors", bare, {errors}, errors, false, true},
        {"on the errors", errors, {}, errors, false, true},
        {"beside the buttons", bare, {}, bare, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both settings are read before each gesture, because an earlier case may already have
        // toggled wrap.
        const bool wrapBefore = v.Settings().Wrap;
        const bool minimapBefore = v.Settings().Minimap;
        // BoxesWhile runs the gesture and returns one string per message box that appeared
        // meanwhile. The check below compares the first with the viewer's name.
        const std::vector<std::wstring> boxes = BoxesWhile([&] {
            Send(main, WM_LBUTTONDOWN, MK_LBUTTON, At(c.Down));
            for (const POINT& pt : c.Moves) Send(main, WM_MOUSEMOVE, MK_LBUTTON, At(pt));
            Send(main, WM_LBUTTONUP, 0, At(c.Up));
            // Pumping lets any work posted by the release run inside BoxesWhile, so that a box it
            // opens is counted.
            f.Pump();
        });
        EXPECT_EQ(v.Settings().Wrap != wrapBefore, c.Toggled);
        // The minimap must never change, even when the release lands on its button, because the
        // press began on wrap.
        EXPECT_EQ(v.Settings().Minimap, minimapBefore);
        EXPECT_EQ(test::Inside(v).PressedItem, -1);  // the pressed look ends on every release
        EXPECT_NE(GetCapture(), main);
        EXPECT_EQ(boxes.size(), c.Box ? 1u : 0u);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0], L"Orlix");
        }
    }
}

// The capture is lost mid-press here, as happens at Alt+Tab, and the press must be forgotten. A
// WM_CAPTURECHANGED naming the main window itself must keep it.
TEST(MainWindow, ACaptureTakenAwayLeavesNoButtonPressed)
{
    ViewerWindowFixture f(1280, 800);
    ASSERT_TRUE(f.created);
    f.Show(L"x\n");
    Viewer& v = *f.viewer;
    const HWND main = v.MainWindow();
    const POINT wrap = Middle(f.Item(kItemWrap)->Rect);
    const bool before = v.Settings().Wrap;
    // Another window takes the mouse, as the system does at Alt+Tab.
    Send(main, WM_LBUTTONDOWN, MK_LBUTTON, At(wrap));
    ASSERT_EQ(GetCapture(), main);
    // Taking the capture for the host sends WM_CAPTURECHANGED to the main window, and the handler
    // drops the pressed item.
    SetCapture(f.Host().Window());
    EXPECT_EQ(test::Inside(v).PressedItem, -1);
    // The host lets go of the capture, so that the next press on the main window can take it
    // again.
    ReleaseCapture();
    // The release that follows fires nothing.
    Send(main, WM_LBUTTONUP, 0, At(wrap));
    EXPECT_EQ(v.Settings().Wrap, before);
    // A capture the window takes itself keeps the press.
    Send(main, WM_LBUTTONDOWN, MK_LBUTTON, At(wrap));
    // The lParam names the main window itself. The handler treats that as its own capture and
    // keeps the press.
    Send(main, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(main));
    EXPECT_EQ(test::Inside(v).PressedItem, f.IndexOf(kItemWrap));
    Send(main, WM_LBUTTONUP, 0, At(wrap));
    EXPECT_NE(v.Settings().Wrap, before);
}

TEST(MainWindow, TheCursorIsAHandOverTheErrorsNotice)
{
    RegistryScope registry({}, {}, {L"an error"});
    ViewerWindowFixture f(1280, 800);
    ASSERT_TRUE(f.created);
    f.Show(L"x\n");
    Viewer& v = *f.viewer;
    Repaint(v);
    ASSERT_FALSE(IsRectEmpty(&test::Inside(v).ErrorsRect));
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    // WM_SETCURSOR's lParam carries the hit-test code in the low word and the triggering mouse
    // message in the high word.
    const LPARAM hit = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    const POINT on = ToScreen(v.MainWindow(), Middle(test::Inside(v).ErrorsRect));
    // WM_SETCURSOR carries no point, so the real pointer must be over the notice. On displays
    // where SetCursorPos has no effect, the test is skipped rather than failed.
    SetCursorPos(on.x, on.y);
    POINT now{};
    GetCursorPos(&now);
    if (now.x != on.x || now.y != on.y) GTEST_SKIP() << "the display does not move the pointer";
    // The arrow is set first, so that a change to the hand can only have come from the handler.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    // TRUE means the handler set the cursor itself, instead of leaving it to the default
    // procedure.
    EXPECT_EQ(Send(v.MainWindow(), WM_SETCURSOR, reinterpret_cast<WPARAM>(v.MainWindow()), hit), TRUE);
    EXPECT_EQ(GetCursor(), hand);
    // Five pixels left of the notice, at its vertical middle: just outside its rectangle.
    const POINT off = ToScreen(v.MainWindow(), {test::Inside(v).ErrorsRect.left - 5, Middle(test::Inside(v).ErrorsRect).y});
    SetCursorPos(off.x, off.y);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    Send(v.MainWindow(), WM_SETCURSOR, reinterpret_cast<WPARAM>(v.MainWindow()), hit);  // the default's answer
    EXPECT_NE(GetCursor(), hand);
}

TEST(MainWindow, TheContextMenuOpensAtThePointOrFromTheKeyboardInsideTheWindow)
{
    RegistryScope registry;
    ViewerWindowFixture f(1000, 700);
    ASSERT_TRUE(f.created);
    f.Show(L"x\n");
    Viewer& v = *f.viewer;
    const HWND main = v.MainWindow();
    // 40 pixels inside the window at 96 DPI, 60 at 144.
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        // The forced DPI is set only for the message, then reset to 0, so that later windows are
        // not measured at it.
        SetWindowDpiForTesting(dpi);
        Send(main, 0x02E3 /* WM_DPICHANGED_AFTERPARENT */);
        SetWindowDpiForTesting(0);
        ASSERT_EQ(v.Ui.Dpi, dpi);
        // The keyboard position is 40 pixels scaled by the DPI: 40 × 96 / 96 = 40 and 40 × 144 /
        // 96 = 60.
        const int inset = dpi == 96 ? 40 : 60;
        const POINT keyboard = ToScreen(main, {inset, inset});
        const POINT mouse = ToScreen(main, {300, 200});
        struct Case {
            const char* Name;
            std::function<void()> Open;
            POINT Expected;
        };
        // A right click passes a screen point that is used as it stands. The other three ways come
        // from the keyboard and must all open at the inset corner of the window.
        const Case cases[] = {
            {"a right click", [&] { Send(main, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(main), At(mouse)); }, mouse},
            {"the keyboard's -1, -1", [&] { Send(main, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(main), MAKELPARAM(-1, -1)); },
             keyboard},
            {"the menu key", [&] { Send(main, WM_KEYDOWN, VK_APPS, 0x015D0001); }, keyboard},
            {"Shift+F10",
             [&] {
                 // HeldKeys takes Ctrl, Shift and Alt in that order here, so only Shift is held
                 // while F10 is sent.
                 HeldKeys keys(false, true, false);
                 Send(main, WM_SYSKEYDOWN, VK_F10, 0x00440001);
             },
             keyboard},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            RECT popup{};
            // The answer step reads the popup's rectangle and dismisses it, so the modal menu loop
            // started by Open returns.
            Answering({test::ReadPopupAndDismiss(popup)}, c.Open);
            EXPECT_EQ(popup.left, c.Expected.x);
            EXPECT_EQ(popup.top, c.Expected.y);
        }
    }
    // The context-menu keys must be consumed by the main window: none of them may be posted on to
    // the host.
    EXPECT_TRUE(PostedKeys(f.Host().Window()).empty());  // none of them reached the host
}

TEST(MainWindow, KeysGoThroughTheBindingsFirstAndTheRestReachTheHostUnchanged)
{
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    f.Show(L"x\n");
    Viewer& v = *f.viewer;
    const HWND main = v.MainWindow();
    // Alt+K is bound to wrap to show that an Alt key can run a binding. Alt+F10 is bound to zoom
    // to show that F10 is never taken. Ctrl+Alt+J is bound to show that Alt together with Ctrl is
    // passed on.
    test::Inside(v).KeyBindings.push_back({kModAlt, 'K', CommandId::ToggleWrap});
    test::Inside(v).KeyBindings.push_back({kModAlt, VK_F10, CommandId::ZoomIn});
    test::Inside(v).KeyBindings.push_back({kModAlt | kModCtrl, 'J', CommandId::ToggleWrap});
    // Any keys already posted are drained, so that each case sees only its own.
    PostedKeys(f.Host().Window());
    struct Case {
        const char* Name;
        UINT Message;
        UINT Key;
        bool Ctrl, Alt;
        bool Runs;  // else posted unchanged
    };
    // The 'W' case relies on a binding the viewer already has for toggling wrap. Every case either
    // runs a binding or is posted to the host exactly once.
    const Case cases[] = {
        {"a bound key", WM_KEYDOWN, 'W', false, false, true},
        {"an unbound key", WM_KEYDOWN, 'Q', false, false, false},
        {"a bound Alt key", WM_SYSKEYDOWN, 'K', false, true, true},
        {"Alt+F4 stays the host's", WM_SYSKEYDOWN, VK_F4, false, true, false},
        {"F10 even when bound", WM_SYSKEYDOWN, VK_F10, false, true, false},
        {"Alt with Ctrl", WM_SYSKEYDOWN, 'J', true, true, false},
        {"the release of a bound Alt key", WM_SYSKEYUP, 'K', false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool wrap = v.Settings().Wrap;
        const std::int32_t zoom = v.Settings().Zoom;
        // The key's scan code is shifted into bits 16 and up of a fixed base value. The host must
        // receive this lParam back unchanged.
        const LPARAM lParam = 0x20000001 | (LPARAM(MapVirtualKeyW(c.Key, MAPVK_VK_TO_VSC)) << 16);
        // −1 marks that no WM_SYSCHAR was sent in this case.
        LRESULT swallowed = -1;
        {
            // The modifiers are held only inside this block, so that the posted-key checks run
            // with no key held.
            HeldKeys keys(c.Ctrl, false, c.Alt);
            EXPECT_EQ(Send(main, c.Message, c.Key, lParam), 0);
            // The character produced after a bound Alt key ran ('K' | 0x20 is 'k') is sent, and it
            // must be swallowed with an answer of 0.
            if (c.Runs && c.Message == WM_SYSKEYDOWN) swallowed = Send(main, WM_SYSCHAR, c.Key | 0x20, lParam);
        }
        const std::vector<PostedMessage> posted = PostedKeys(f.Host().Window());
        EXPECT_EQ(v.Settings().Wrap != wrap, c.Runs);
        // Zoom must not change, even though Alt+F10 is bound to zoom in.
        EXPECT_EQ(v.Settings().Zoom, zoom);  // F10 never runs a binding
        if (c.Runs) {
            EXPECT_TRUE(posted.empty());
            if (c.Message == WM_SYSKEYDOWN) {
                EXPECT_EQ(swallowed, 0);
                // The swallow flag covers one character only and is cleared once that character is
                // eaten.
                EXPECT_FALSE(v.SwallowsNextSysChar());  // only the one character
            }
        } else {
            // An unbound or excluded key is posted to the host once, with its message, wParam and
            // lParam unchanged.
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].Message, c.Message);
            EXPECT_EQ(posted[0].WParam, WPARAM(c.Key));
            EXPECT_EQ(posted[0].LParam, lParam);
        }
    }

    // A bound key that makes no character leaves nothing to swallow: the next, unbound Alt
    // key's character goes on to the system as usual.
    test::Inside(v).KeyBindings.push_back({kModAlt, VK_F5, CommandId::ToggleWrap});
    {
        // F5 makes no character, so the swallow flag set by running its binding would linger. The
        // next Alt key that is not bound must clear the flag, so that its character goes to the
        // system.
        HeldKeys alt(false, false, true);
        Send(main, WM_SYSKEYDOWN, VK_F5, 0x20000001);
        EXPECT_TRUE(v.SwallowsNextSysChar());
        Send(main, WM_SYSKEYDOWN, 'Q', 0x20000001);
        EXPECT_FALSE(v.SwallowsNextSysChar());
    }
    // The Q key posted to the host is drained.
    PostedKeys(f.Host().Window());
}

TEST(MainWindow, EveryToolbarItemRunsItsActionAndHandsTheFocusOn)
{
    RegistryScope registry;
    // SearchRegex=0 starts with plain-text search, so the regex item's first click turns it on and
    // its second turns it off.
    ViewerWindowFixture f(1280, 800, 0, L"Search=2\r\nSearchRegex=0\r\n");
    ASSERT_TRUE(f.created);
    // "alpha" occurs three times in this JSON text, which gives the next and previous items more
    // than one match to step between.
    f.Show(L"{\"alpha\": [1, 2], \"beta\": \"alpha beta alpha\"}", test::JsonLang());
    Viewer& v = *f.viewer;
    const HWND main = v.MainWindow();
    // A full press and release on the item's centre, followed by a pump so that any work the
    // action posts also runs.
    const auto click = [&](std::int32_t id) {
        const ToolbarItem* item = f.Item(id);
        ASSERT_NE(item, nullptr) << "item " << id;
        const POINT pt = Middle(item->Rect);
        Send(main, WM_LBUTTONDOWN, MK_LBUTTON, At(pt));
        Send(main, WM_LBUTTONUP, 0, At(pt));
        f.Pump();
    };
    // EM_GETSEL fills the start and end of the field's selection.
    const auto selection = [&] {
        DWORD start = 0, end = 0;
        Send(test::Inside(v).SearchBox.Get(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return std::pair<DWORD, DWORD>(start, end);
    };
    // The value is read from the ini file itself, to check that the regex toggle was saved and not
    // only changed in memory.
    const auto savedRegex = [&] {
        wchar_t value[16] = {};
        GetPrivateProfileStringW(L"Orlix", L"SearchRegex", L"", value, 16, f.Settings().IniPath().c_str());
        return std::wstring(value);
    };

    // Where the shown text, plain or formatted, has its first "alpha".
    const auto first = [&] { return std::uint64_t(v.FormattedOrPlain().Text.find(L"alpha")); };
    struct Case {
        const char* Name;
        std::int32_t Id;
        std::function<void()> Check;
        bool FocusInField;
    };
    // The starting values, for the toggle checks.
    const bool wrap = v.Settings().Wrap, minimap = v.Settings().Minimap;
    // The cases depend on their order: the field is shown before Next and Previous use it; Next
    // runs twice before Previous steps back; regex goes on and off; and the field is hidden last.
    const Case cases[] = {
        {"3 word wrap", kItemWrap, [&] { EXPECT_NE(v.Settings().Wrap, wrap); }, false},
        {"4 minimap", kItemMinimap, [&] { EXPECT_NE(v.Settings().Minimap, minimap); }, false},
        {"5 formatted", kItemFormat,
         [&] {
             EXPECT_TRUE(v.Settings().Formatted);
             EXPECT_TRUE(v.FormattedShown());
         },
         false},
        {"7 the field shown", kItemSearchToggle,
         [&] {
             EXPECT_TRUE(test::Inside(v).SearchShown);
             ASSERT_NE(test::Inside(v).SearchBox.Get(), nullptr);
             EXPECT_TRUE(IsWindowVisible(test::Inside(v).SearchBox.Get()));
         },
         true},
        {"8 the field", kItemSearchField,
         [&] {
             const int length = GetWindowTextLengthW(test::Inside(v).SearchBox.Get());
             EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>(0, DWORD(length))));
         },
         true},
        {"10 the next match", kItemNext,
         [&] {
             // The first match is selected, with its anchor at the match's start and the caret
             // five characters on, the length of "alpha".
             EXPECT_EQ(Inside(v.View).Anchor, first());
             EXPECT_EQ(Inside(v.View).Caret, first() + 5);
         },
         false},
        {"10 the one after", kItemNext, [&] { EXPECT_GT(Inside(v.View).Anchor, first() + 5); }, false},
        {"9 back to the first", kItemPrevious, [&] { EXPECT_EQ(Inside(v.View).Anchor, first()); }, false},
        {"11 regular expressions", kItemRegex,
         [&] {
             EXPECT_TRUE(v.Settings().SearchRegex);
             EXPECT_FALSE(test::Inside(v).NotFound);
             EXPECT_EQ(savedRegex(), L"1");
         },
         true},
        {"11 off again", kItemRegex, [&] { EXPECT_FALSE(v.Settings().SearchRegex); }, true},
        {"7 the field hidden", kItemSearchToggle,
         [&] {
             EXPECT_FALSE(test::Inside(v).SearchShown);
             EXPECT_FALSE(IsWindowVisible(test::Inside(v).SearchBox.Get()));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Focus is put in the text window before each click, so the focus check proves that the
        // item itself moved the focus.
        FocusText(f);
        // The field's text is set to "alpha" before each Next click.
        if (c.Id == kItemNext && test::Inside(v).SearchBox.Get()) SetWindowTextW(test::Inside(v).SearchBox.Get(), L"alpha");
        // NotFound is set beforehand, so that the regex case can show that toggling regex clears
        // it.
        if (c.Id == kItemRegex) test::Inside(v).NotFound = true;
        click(c.Id);
        c.Check();
        EXPECT_EQ(GetFocus(), c.FocusInField ? test::Inside(v).SearchBox.Get() : v.TextWindow());
    }
    // The plain view comes back when 5 is clicked again, and About opens from 6.
    FocusText(f);
    // Clicking the format item a second time returns to the plain view.
    click(kItemFormat);
    EXPECT_FALSE(v.Settings().Formatted);
    bool about = false;
    // The step returns false while no window named OrlixAbout exists. Once one exists, it posts
    // WM_CLOSE to it so that the About window's loop ends and the click returns.
    const AnswerStep close = [&] {
        HWND box = test::ThreadWindow(L"OrlixAbout");
        if (!box) return false;
        about = true;
        PostMessageW(box, WM_CLOSE, 0, 0);
        return true;
    };
    FocusText(f);
    Answering({close}, [&] { click(kItemAbout); });
    EXPECT_TRUE(about);
    // Focus returns to the text window after About closes.
    EXPECT_EQ(GetFocus(), v.TextWindow());
}

// Renders the bars into a DIB the size of the main window.
struct BarsRender {
    // Client is declared before Surface, so it is initialised first, and the surface can be sized
    // from it. Swapping the two declarations would size the surface from an uninitialised
    // rectangle.
    explicit BarsRender(Viewer& v) : Client(ClientOf(v.MainWindow())), Surface(Client.right, Client.bottom)
    {
        v.PaintBars(Surface.Dc(), Client);
    }
    static RECT ClientOf(HWND window)
    {
        RECT r{};
        GetClientRect(window, &r);
        return r;
    }
    // The number of pixels in r that are exactly color: the area minus the pixels that differ. A 6
    // × 10 rectangle with 5 other pixels gives 55.
    int Count(const RECT& r, COLORREF color) const
    {
        return (r.right - r.left) * (r.bottom - r.top) - Surface.CountOtherThan(color, r);
    }
    RECT Client;
    test::DibSurface Surface;
};

TEST(MainWindow, TheBarsRenderInTheLookThatTheThemeMessageApplies)
{
    ViewerWindowFixture f(1000, 600, 0, L"Theme=3\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"one\ntwo\n");
    Viewer& v = *f.viewer;
    // Indexed by the dark flag, so that the light and dark bar backgrounds can be compared after
    // the loop.
    Color background[2] = {};
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        test::Inside(v).HostDark = dark;
        Send(v.MainWindow(), WM_THEMECHANGED);
        ASSERT_EQ(v.Ui.Dark, dark);
        // The colour scheme switches along with the UI look.
        EXPECT_EQ(v.ActiveScheme->Dark, dark);
        background[dark] = v.Ui.BarBackground;
        const BarsRender render(v);
        ASSERT_TRUE(render.Surface.Valid());
        const UiResources& ui = v.Ui;
        // The toolbar's band and its bottom line, the status bar's top line.
        const RECT band{test::Inside(v).ToolbarRect.right - 8, 1, test::Inside(v).ToolbarRect.right - 2, test::Inside(v).ToolbarRect.bottom - 1};
        EXPECT_EQ(render.Count(band, ui.BarBackground), (band.right - band.left) * (band.bottom - band.top));
        // The toolbar's last row and the status bar's first row are both drawn in the border
        // colour.
        EXPECT_EQ(render.Surface.Pixel(500, test::Inside(v).ToolbarRect.bottom - 1), ui.BorderColor);
        EXPECT_EQ(render.Surface.Pixel(500, v.StatusBarRect().top), ui.BorderColor);
        // The right status text in the secondary colour, nothing in the main text colour.
        const RECT right{v.StatusBarRect().right - 200, v.StatusBarRect().top + 1, v.StatusBarRect().right - 10, v.StatusBarRect().bottom};
        // More than 10 pixels in the secondary colour, and none in the main text colour, show
        // which colour the right-hand status text uses.
        EXPECT_GT(render.Count(right, ui.SecondaryTextColor), 10);
        EXPECT_EQ(render.Count(right, ui.TextColor), 0);
        // Beyond the right limit only the background.
        const RECT margin{v.StatusBarRect().right - 9, v.StatusBarRect().top + 1, v.StatusBarRect().right, v.StatusBarRect().bottom};
        EXPECT_EQ(render.Count(margin, ui.BarBackground), (margin.right - margin.left) * (margin.bottom - margin.top));
    }
    EXPECT_NE(background[0], background[1]);
}

// The DPI a window reports, for the scope's life.
class DpiScope {
public:
    // The forced DPI lasts for the scope's life, and the destructor always sets it back to 0, as
    // the other tests do by hand.
    explicit DpiScope(int dpi) { SetWindowDpiForTesting(dpi); }
    ~DpiScope() { SetWindowDpiForTesting(0); }
    DpiScope(const DpiScope&) = delete;
    DpiScope& operator=(const DpiScope&) = delete;
};

// The heights that scale with the DPI, as the viewer has them now.
struct Heights {
    int Toolbar, Status, Button, Line, Spacing, TextTop;
};

// The text window's rectangle is mapped into main-window client coordinates, both corners at once,
// so that TextTop can be compared with the toolbar's height. Spacing is the gap that LineHeight
// leaves above TextHeight.
Heights HeightsOf(const Viewer& v, const ViewerWindowFixture& f)
{
    RECT text{};
    GetWindowRect(v.TextWindow(), &text);
    MapWindowPoints(nullptr, v.MainWindow(), reinterpret_cast<POINT*>(&text), 2);
    const RECT wrap = f.Item(kItemWrap)->Rect;
    return {test::Inside(v).ToolbarRect.bottom - test::Inside(v).ToolbarRect.top, v.StatusBarRect().bottom - v.StatusBarRect().top,
            wrap.bottom - wrap.top, v.Ui.LineHeight, v.Ui.LineHeight - v.Ui.TextHeight, text.top};
}

TEST(MainWindow, ADpiChangeRebuildsTheLookAtTheNewSize)
{
    ViewerWindowFixture f(1000, 700);
    ASSERT_TRUE(f.created);
    f.Show(L"one\ntwo\n");
    Viewer& v = *f.viewer;
    ASSERT_EQ(v.Ui.Dpi, 96);
    const Heights at96 = HeightsOf(v, f);
    // At 96 DPI the toolbar is 40 pixels high.
    EXPECT_EQ(at96.Toolbar, 40);
    {
        DpiScope dpi(144);
        // The message is answered with 0, and the look is rebuilt at 144 DPI.
        EXPECT_EQ(Send(v.MainWindow(), 0x02E3 /* WM_DPICHANGED_AFTERPARENT */), 0);
        EXPECT_EQ(v.Ui.Dpi, 144);
        const Heights at144 = HeightsOf(v, f);
        // 40 × 144 / 96 = 60. The spacing must scale exactly by 3/2. The line height may differ by
        // up to 1.5 pixels, because font heights are rounded.
        EXPECT_EQ(at144.Toolbar, 60);
        EXPECT_EQ(at144.Status, 45);
        EXPECT_EQ(at144.Button, 45);
        EXPECT_EQ(at144.TextTop, 60);
        EXPECT_EQ(at144.Spacing, at96.Spacing * 3 / 2);
        EXPECT_NEAR(at144.Line, at96.Line * 1.5, 1.5);
    }
    // The forced DPI is gone by now, so the same message brings back the window's real DPI, 96 as
    // asserted at the start.
    Send(v.MainWindow(), 0x02E3);
    EXPECT_EQ(v.Ui.Dpi, 96);
    EXPECT_EQ(HeightsOf(v, f).Toolbar, 40);
    EXPECT_EQ(HeightsOf(v, f).Line, at96.Line);
}


TEST(MainWindow, AtAScreenOf144DpiTheBarsAndLinesAreOneAndAHalfTimesAsHigh)
{
    // The child process would otherwise start yet another child. There the check is skipped, and
    // the disabled test does the work.
    if (test::InChildProcess()) GTEST_SKIP();
    const test::ScopedLogPixels screen(144);
    ASSERT_TRUE(screen.Set());
    // The 144 DPI screen setting is applied before the child starts, and the child runs the
    // disabled test by name. The child's output is shown on failure.
    const test::ChildResult child = test::RunChildTest("MainWindow.DISABLED_At144Dpi", {});
    EXPECT_TRUE(child.Passed()) << child.Output;
}

// gtest skips tests whose names begin with DISABLED_ unless they are asked for, so this one runs
// only when the test above starts it by name.
TEST(MainWindow, DISABLED_At144Dpi)
{
    Heights at96{};
    {
        // 96 DPI is forced only while the first viewer is built, which gives the baseline heights
        // on a 144 DPI screen.
        DpiScope dpi(96);
        ViewerWindowFixture f(1000, 700);
        ASSERT_TRUE(f.created);
        f.Show(L"one\ntwo\n");
        at96 = HeightsOf(*f.viewer, f);
    }
    ViewerWindowFixture f(1000, 700);
    ASSERT_TRUE(f.created);
    f.Show(L"one\ntwo\n");
    Viewer& v = *f.viewer;
    // Without a forced value, the new viewer takes the screen's 144 DPI.
    ASSERT_EQ(v.Ui.Dpi, 144);
    const Heights at144 = HeightsOf(v, f);
    EXPECT_EQ(at96.Toolbar, 40);
    EXPECT_EQ(at144.Toolbar, 60);
    EXPECT_EQ(at144.Status, 45);
    EXPECT_EQ(at144.Button, 45);
    EXPECT_EQ(at144.TextTop, 60);
    EXPECT_EQ(at144.Spacing, at96.Spacing * 3 / 2);
    EXPECT_NEAR(at144.Line, at96.Line * 1.5, 1.5);
    // The screen's DPI holds after a theme message too.
    Send(v.MainWindow(), WM_THEMECHANGED);
    EXPECT_EQ(v.Ui.Dpi, 144);
    EXPECT_EQ(HeightsOf(v, f).Toolbar, 60);
}

}  // namespace
}  // namespace orlix
