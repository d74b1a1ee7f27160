// The key chain and the mouse of a real viewer's windows: commands through the bindings, keys
// that reach the host, the wheel, the scroll bars and the toolbar's press and release.
#include "LoopAnswers.h"
#include "RecordingPrintTarget.h"
#include "TestFiles.h"
#include "ViewerWindowFixture.h"

#include "plugin/HostIntegration.h"
#include "view/WinHandles.h"
#include "view/WindowClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orlix::test {
namespace {

// SendMessageW is synchronous, so the window's handler has finished and its return value is here
// before the next check.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam = 0)
{
    return SendMessageW(window, message, wParam, lParam);
}

// Returns an empty string when the clipboard can't be opened or holds no CF_UNICODETEXT, so a copy
// that fails shows up as a mismatch.
std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // The text is copied out while the block is locked, because the pointer is only valid
        // until GlobalUnlock.
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) text = p;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// Puts text on the clipboard including its terminating null; "old" takes 4 wchar_t, which is 8
// bytes. Once SetClipboardData takes the memory, the system owns it and it is not freed here.
void SetClipboard(const std::wstring& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

class ViewerKeys : public ::testing::Test {
protected:
    // Each test gets a fresh 800 x 600 viewer, so bindings, zoom and wrap changed in one test
    // never reach another.
    ViewerWindowFixture fixture{800, 600};
    Viewer& viewer() { return *fixture.viewer; }
    HWND text() { return viewer().TextWindow(); }
    // The keys posted to the host, taken from its queue undispatched: the host's default
    // handling would act on them (Alt+F4 closes it).
    std::vector<PostedMessage> Posted()
    {
        std::vector<PostedMessage> keys;
        MSG msg;
        // Only the host window's key messages are taken; anything else stays queued.
        while (PeekMessageW(&msg, fixture.Host().Window(), WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
            keys.push_back({msg.message, msg.wParam, msg.lParam});
        return keys;
    }
};

TEST_F(ViewerKeys, CommandsRunThroughTheBindingsWithExactModifiers)
{
    ASSERT_TRUE(fixture.created);
    fixture.Show(L"int main() { return (1); }\nsecond\n");
    std::vector<std::wstring> started;
    // The Edit command records its arguments here instead of starting a program. The starter is
    // cleared again before the checks.
    SetProgramStarter([&](HWND, const std::wstring&, const std::wstring& arguments) { started.push_back(arguments); });
    struct Case {
        UINT Key;
        bool Ctrl, Shift, Alt;
        bool Taken;
    };
    const Case cases[] = {
        {VK_F4, false, false, false, true},   // Edit
        {'A', true, false, false, true},      // SelectAll
        {'A', true, true, false, false},      // not with Shift as well
        {VK_OEM_PLUS, true, false, false, true},  // ZoomIn
        {VK_OEM_MINUS, true, false, false, true}, // ZoomOut
        {'0', true, false, false, true},      // ZoomReset
        {'F', true, true, false, false},      // Find declines with Search 0
        {'B', true, false, false, true},      // GoToBracket, even without a pair
        {'B', true, false, true, true},       // SelectToBracket
        {'W', false, false, false, true},     // ToggleWrap
        {'W', false, true, false, false},
        {VK_F3, false, false, false, false},  // FindNext under TLister without a field
        {VK_F3, false, true, false, false},   // FindPrev
        {'Q', false, false, false, false},
    };
    for (const Case& c : cases) {
        // The modifiers are held only for this one case, so they can't carry over into the next
        // case.
        HeldKeys keys(c.Ctrl, c.Shift, c.Alt);
        EXPECT_EQ(viewer().HandleKey(static_cast<std::int32_t>(c.Key)), c.Taken) << c.Key << c.Ctrl << c.Shift;
    }
    SetProgramStarter({});
    // Only the F4 case starts a program, so exactly one start is expected, and it names the shown
    // file.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_NE(started[0].find(L"file.txt"), std::wstring::npos);
    // The single unshifted W turns wrap on; the Shift+W case is not taken.
    EXPECT_TRUE(viewer().Settings().Wrap);
    // Ctrl+=, Ctrl+- and Ctrl+0 end at the default zoom, whatever the step size is.
    EXPECT_EQ(viewer().Settings().Zoom, viewer().Settings().ZoomDefault);
}

TEST_F(ViewerKeys, CopyKeyInTheTextWindowCopiesTheSelection)
{
    fixture.Show(L"alpha\nbeta\n");
    // The clipboard is seeded with other text, so a copy that does nothing would leave "old" and
    // fail.
    SetClipboard(L"old");
    // Offsets 0 to 8 cover "alpha\n" and "be"; the copy writes the line end as CRLF, giving
    // "alpha\r\nbe".
    Inside(viewer().View).Select(0, 8);
    {
        HeldKeys keys(true);
        Send(text(), WM_KEYDOWN, 'C');
    }
    EXPECT_EQ(ClipboardText(), L"alpha\r\nbe");
    // Ctrl+C was taken, so nothing reaches the host.
    EXPECT_TRUE(Posted().empty());
}

TEST_F(ViewerKeys, KeysNobodyTakesReachTheHostUnchanged)
{
    fixture.Show(test::Lines(50));
    // The lParam holds repeat count 1 and scan code 1 in the WM_KEYDOWN layout; it must reach the
    // host unchanged.
    Send(text(), WM_KEYDOWN, VK_ESCAPE, 0x10001);
    // The key-up is sent as well, but only the key-down is expected to be posted.
    Send(text(), WM_KEYUP, VK_ESCAPE, 0xC0010001);
    std::vector<PostedMessage> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].Message, UINT(WM_KEYDOWN));
    EXPECT_EQ(posted[0].WParam, WPARAM(VK_ESCAPE));
    EXPECT_EQ(posted[0].LParam, LPARAM(0x10001));

    // F3 under the host's own window: the host repeats its search.
    Send(text(), WM_KEYDOWN, VK_F3);
    // F3 with no search field is handed to the host.
    posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].WParam, WPARAM(VK_F3));
}

TEST_F(ViewerKeys, AltKeysRunTheirBindingsAndTheRestGoToTheHost)
{
    fixture.Show(test::Lines(5));
    {
        HeldKeys keys(false, false, true);
        // Each key goes to both windows, which gives 3 keys x 2 windows = 6 posted messages, in
        // the order they were sent.
        for (HWND window : {text(), viewer().MainWindow()}) {
            // 0x20000000 is the context-code bit that marks Alt as down.
            Send(window, WM_SYSKEYDOWN, VK_F4, 0x20000000);
            Send(window, WM_SYSKEYDOWN, VK_F10, 0x20000000);
            // 0xE0000000 adds the previous-state and transition bits of a key-up to the Alt bit.
            Send(window, WM_SYSKEYUP, 'X', 0xE0000000);
        }
    }
    std::vector<PostedMessage> posted = Posted();
    ASSERT_EQ(posted.size(), 6u);
    EXPECT_EQ(posted[0].Message, UINT(WM_SYSKEYDOWN));
    EXPECT_EQ(posted[0].WParam, WPARAM(VK_F4));  // Alt+F4 stays the host's
    EXPECT_EQ(posted[1].WParam, WPARAM(VK_F10));
    EXPECT_EQ(posted[2].Message, UINT(WM_SYSKEYUP));

    // A binding with Alt runs, and its character is swallowed.
    test::Inside(viewer()).KeyBindings.push_back({kModAlt, 'K', CommandId::ToggleWrap});
    const bool wrapBefore = viewer().Settings().Wrap;
    {
        HeldKeys keys(false, false, true);
        Send(text(), WM_SYSKEYDOWN, 'K', 0x20000000);
        // The WM_SYSCHAR that follows the bound key returns 0 and, as checked below, reaches
        // nobody.
        EXPECT_EQ(Send(text(), WM_SYSCHAR, 'k', 0x20000000), 0);
    }
    EXPECT_NE(viewer().Settings().Wrap, wrapBefore);
    // The flag for swallowing the next character is cleared once that character has been consumed,
    // so later Alt characters pass through.
    EXPECT_FALSE(viewer().SwallowsNextSysChar());
    EXPECT_TRUE(Posted().empty());
}

// A timer callback can't carry a lambda, so OnJobTick calls the lambda stored here. It is cleared
// after the job so a late tick does nothing.
std::function<void()> g_onJobTick;
void CALLBACK OnJobTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_onJobTick) g_onJobTick();
}

TEST_F(ViewerKeys, KeysThatChangeWhatIsShownActWhileAJobPrints)
{
    fixture.Show(L"{\"a\": [1, 2]}\n", JsonLang());
    const std::int32_t zoom = viewer().Settings().Zoom;
    const bool formatted = viewer().Settings().Formatted;
    auto record = std::make_shared<PrintRecord>();
    auto target = std::make_unique<RecordingPrintTarget>(record, PrinterMetrics{300, 300, 2400, 3000, 0, 0});
    // Manual-reset events start unsignalled. Once reached is set it stays set, so every later tick
    // sets gate again, which does no harm.
    const HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE reached = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    target->Gate = gate;
    target->Reached = reached;
    bool sent = false;
    std::int32_t zoomDuring = 0;
    bool formattedDuring = formatted;
    std::vector<PostedMessage> posted;
    g_onJobTick = [&] {
        // Until the worker signals that it has reached its first page, the tick does nothing.
        if (WaitForSingleObject(reached, 0) != WAIT_OBJECT_0) return;  // the worker is at its first page
        if (!sent) {
            // The keys are sent only on the first tick after reaching; later ticks just release
            // the worker.
            sent = true;
            {
                HeldKeys keys(true);
                Send(text(), WM_KEYDOWN, VK_OEM_PLUS);  // Ctrl+=
            }
            zoomDuring = viewer().Settings().Zoom;
            {
                HeldKeys keys(true, true);
                Send(text(), WM_KEYDOWN, 'B');  // Ctrl+Shift+B
            }
            formattedDuring = viewer().Settings().Formatted;
            posted = Posted();
        }
        // The worker is released only after the keys have acted, so they are certain to arrive
        // while the job is running.
        SetEvent(gate);
    };
    // A 10 ms thread timer with no window. The test relies on WM_TIMER being dispatched while
    // PrintTo waits for its worker; ASSERT_TRUE(sent) checks that a tick did come.
    ScopedTimer timer(nullptr, 0, 10, &OnJobTick);
    EXPECT_EQ(viewer().PrintTo(std::move(target), 0, nullptr, 0, 0), 0);
    timer.Stop();
    g_onJobTick = nullptr;
    CloseHandle(gate);
    CloseHandle(reached);
    ASSERT_TRUE(sent);
    // Ctrl+= raised the zoom by exactly one step while the job was printing.
    EXPECT_EQ(zoomDuring, zoom + kZoomStepPercent);
    EXPECT_EQ(formattedDuring, !formatted);
    // Ctrl+Shift+B switched the formatted view, and the document shown follows the setting.
    EXPECT_TRUE(viewer().FormattedShown() == !formatted);
    EXPECT_TRUE(posted.empty());  // acted on, so not the host's
    // The changes during the job did not cut the print short: the last recorded call is still
    // EndDoc.
    EXPECT_EQ(record->Calls.back(), L"EndDoc");
}

TEST_F(ViewerKeys, PageDownAndArrowsScrollWithoutACaret)
{
    // The caret is switched off before Show, so the keys move the top row instead of a caret.
    test::Inside(viewer()).Settings.Cursor = false;
    fixture.Show(test::Lines(1000));
    const std::int32_t page = viewer().View.VisibleRows();
    Send(text(), WM_KEYDOWN, VK_NEXT);
    EXPECT_GT(Inside(viewer().View).TopRow, 0);
    // Page Down moves at most one page.
    EXPECT_LE(Inside(viewer().View).TopRow, page);
    Send(text(), WM_KEYDOWN, VK_DOWN);
    const std::int32_t top = Inside(viewer().View).TopRow;
    Send(text(), WM_KEYDOWN, VK_UP);
    // Up undoes Down exactly, one row.
    EXPECT_EQ(Inside(viewer().View).TopRow, top - 1);
    Send(text(), WM_KEYDOWN, VK_END);
    // End puts the last page at the top: with 1000 rows and 30 visible, the top row is 970.
    EXPECT_EQ(Inside(viewer().View).TopRow, viewer().View.RowCount() - page);
    Send(text(), WM_KEYDOWN, VK_HOME);
    EXPECT_EQ(Inside(viewer().View).TopRow, 0);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(ViewerKeys, WheelAccumulatesFineDeltasAndCtrlZooms)
{
    fixture.Show(test::Lines(1000));
    // The wheel delta sits in the high word of wParam; the cast keeps the bits of -40.
    for (int i = 0; i < 3; ++i) Send(text(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-40)));
    // Three deltas of -40 add up to one notch of 120, which scrolls 3 rows.
    EXPECT_EQ(Inside(viewer().View).TopRow, 3);
    Send(text(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-80)));
    EXPECT_EQ(Inside(viewer().View).TopRow, 3);
    // -80 is less than a notch, so nothing scrolls and the remainder is kept for the next turn.
    EXPECT_EQ(Inside(viewer().View).WheelRest, -80);
    // The remainder is cleared so the Ctrl turn starts from zero.
    Inside(viewer().View).WheelRest = 0;
    const std::int32_t zoom = viewer().Settings().Zoom;
    Send(text(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 240));
    // With Ctrl held, +240 (two notches) zooms by 20 and does not scroll.
    EXPECT_EQ(viewer().Settings().Zoom, zoom + 20);
    EXPECT_EQ(Inside(viewer().View).TopRow, 3);
}

TEST_F(ViewerKeys, ScrollBarThumbReadsTheFullPositionOn100000Rows)
{
    fixture.Show(test::Lines(100000));
    SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, 0, 0};
    info.nPos = 90000;
    SetScrollInfo(text(), SB_VERT, &info, FALSE);
    // The message's 16-bit position field holds only 90000 & 0xFFFF = 24464, so reaching row 90000
    // proves the full position is read from the scroll bar set just above.
    Send(text(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 90000 & 0xFFFF));
    EXPECT_EQ(Inside(viewer().View).TopRow, 90000);
    Send(text(), WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(Inside(viewer().View).TopRow, 89999);
    Send(text(), WM_VSCROLL, SB_TOP);
    EXPECT_EQ(Inside(viewer().View).TopRow, 0);
}

TEST_F(ViewerKeys, ToolbarButtonFiresOnlyWhenReleasedOnItself)
{
    fixture.Show(test::Lines(5));
    const ToolbarItem* wrap = fixture.Item(kItemWrap);
    ASSERT_NE(wrap, nullptr);
    // The middle of the wrap button.
    const LPARAM on = MAKELPARAM((wrap->Rect.left + wrap->Rect.right) / 2, (wrap->Rect.top + wrap->Rect.bottom) / 2);
    // Inside the button's horizontal range, but at y = 300, which is off it.
    const LPARAM off = MAKELPARAM(wrap->Rect.left + 1, 300);
    const HWND main = viewer().MainWindow();
    const bool before = viewer().Settings().Wrap;

    Send(main, WM_LBUTTONDOWN, MK_LBUTTON, on);
    EXPECT_EQ(test::Inside(viewer()).PressedItem, fixture.IndexOf(kItemWrap));
    // A release off the button fires nothing and clears the pressed button.
    Send(main, WM_LBUTTONUP, 0, off);
    EXPECT_EQ(viewer().Settings().Wrap, before);
    EXPECT_EQ(test::Inside(viewer()).PressedItem, -1);

    Send(main, WM_LBUTTONDOWN, MK_LBUTTON, on);
    // Losing the mouse capture cancels the press in the same way.
    Send(main, WM_CAPTURECHANGED, 0, 0);
    EXPECT_EQ(test::Inside(viewer()).PressedItem, -1);

    Send(main, WM_LBUTTONDOWN, MK_LBUTTON, on);
    // Only a press and a release both on the button toggle wrap.
    Send(main, WM_LBUTTONUP, 0, on);
    EXPECT_NE(viewer().Settings().Wrap, before);
}

// A viewer that counts its destruction and keeps its memory past the delete, with a copy of the
// bytes as the delete left them: any later write into the freed viewer shows as a difference.
struct WatchedViewer : Viewer {
    // Reset before each round; counts calls of the destructor.
    static inline int Destroyed = 0;
    static inline unsigned char* Block = nullptr;
    static inline std::vector<unsigned char> AtDelete;

    ~WatchedViewer() override { ++Destroyed; }
    // Keeps the block allocated and only records its address and bytes. The size is the size of
    // the deleted object, so the copy covers the whole viewer.
    static void operator delete(void* block, std::size_t size)
    {
        Block = static_cast<unsigned char*>(block);
        AtDelete.assign(Block, Block + size);
    }
    // True if any byte of the kept block differs from the copy taken at the delete.
    static bool WrittenAfterDelete() { return std::memcmp(Block, AtDelete.data(), AtDelete.size()) != 0; }
    // Frees the kept block with the global operator delete; it is called once per round, after the
    // checks.
    static void Release()
    {
        ::operator delete(Block);
        Block = nullptr;
        AtDelete.clear();
    }
};

// An Alt key bound to Go to line, and the host destroyed while the box is open: the viewer goes
// only once the key's message is done with it, and nothing writes to it after its delete.
TEST(ViewerLifetime, AKeyWhoseBoxOutlivesTheHostLeavesTheFreedViewerAlone)
{
    // Settings with a fixed font, given to each round's SettingsScope.
    const std::string bytes = SettingsScope::Lines(L"Font=" + std::wstring(kMonoFont) + L"\r\n");
    // The Alt key is sent to the text window in one round and to the main window in the other.
    for (const bool fromTextWindow : {true, false}) {
        SCOPED_TRACE(fromTextWindow ? "text window" : "main window");
        SettingsScope settings(&bytes);
        ListerWindow host(640, 480);
        WatchedViewer::Destroyed = 0;
        // Allocated with new so its delete goes through WatchedViewer's operator delete.
        auto* viewer = new WatchedViewer;
        ASSERT_TRUE(viewer->Create(host.Window(), 0));
        viewer->SetFile(MakeLoadedFile(L"one\ntwo\nthree\n"), L"C:\\test\\file.txt");
        host.Pump();
        // Binds Alt+G to GoToLine so the key opens the go-to-line box.
        test::Inside(*viewer).KeyBindings.push_back({kModAlt, 'G', CommandId::GoToLine});
        const HWND target = fromTextWindow ? viewer->TextWindow() : viewer->MainWindow();
        const HWND hostWindow = host.Window();
        int destroyedInBox = -1;
        {
            HeldKeys keys(false, false, true);
            // The answer does nothing until a go-to-line window exists on this thread. Then it
            // destroys the host while the box is open and records how many viewers had been
            // destroyed at that moment.
            Answering({[&] {
                          if (!ThreadWindow(kGoToLineWindowClass)) return false;
                          DestroyWindow(hostWindow);
                          destroyedInBox = WatchedViewer::Destroyed;
                          return true;
                      }},
                      [&] { SendMessageW(target, WM_SYSKEYDOWN, 'G', 0x20000000); });
        }
        // The viewer was still alive while the box was open.
        EXPECT_EQ(destroyedInBox, 0);  // the box's loop still ran on it
        ASSERT_EQ(WatchedViewer::Destroyed, 1);
        ASSERT_NE(WatchedViewer::Block, nullptr);
        EXPECT_FALSE(WatchedViewer::WrittenAfterDelete());
        // Frees the kept block before the next round, and the pump clears what is left in the
        // queue.
        WatchedViewer::Release();
        host.Pump();
    }
}

}  // namespace
}  // namespace orlix::test
