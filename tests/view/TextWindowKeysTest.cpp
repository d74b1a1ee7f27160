// The text window's keyboard, focus, caret blink, context menu and small answers, on real
// windows: what vim, the bindings and the view take, what reaches the host's window unchanged,
// the focused and unfocused selection colours, and the same window at 144 DPI.
#include "ChildProcess.h"
#include "DibSurface.h"
#include "ScopedLogPixels.h"
#include "TestScheme.h"
#include "TextWindowFixture.h"

#include "view/Drawing.h"
#include "view/ViewTestSeams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orlix::test {
namespace {

LRESULT Send(const TextWindowFixture& f, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageW(f.View.Window(), message, wParam, lParam);
}

// Dispatches the queue but keeps the key messages posted to the host's window undispatched
// (the host's default handling would act on Alt+F4 or F10), and returns them.
std::vector<PostedMessage> HostKeys(TextWindowFixture& f)
{
    std::vector<PostedMessage> keys;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == f.Lister().Window() && msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            keys.push_back({msg.message, msg.wParam, msg.lParam});
            continue;
        }
        DispatchMessageW(&msg);
    }
    return keys;
}

constexpr std::int32_t kSelectAll = 1;
constexpr std::int32_t kToggleWrap = 6;
constexpr LPARAM kKeyData = 0x00480001;  // repeat 1, a scan code: must arrive unchanged

struct ChainCase {
    const char* Name;
    bool Vim, Cursor;
    const wchar_t* Before;  // characters typed first
    UINT Key;
    bool Ctrl, Shift;
    const wchar_t* After;  // characters the key makes
    bool Posted;
    std::int32_t Ran;  // the command run, 0 = none
    std::int32_t CaretLine, CaretColumn;
    std::int32_t TopRow;
};

// Vim first, then the bindings, then the view; what nobody takes is posted to the host.
TEST(TextWindowKeys, TheChainEndsAtTheHost)
{
    TextWindowFixture f;
    f.ResizeRows(10);
    f.Show(NumberedLines(100));
    f.Viewer.Bindings = {{'A', true, false, false, kSelectAll}, {'W', false, false, false, kToggleWrap}};
    const ChainCase cases[] = {
        {"vim takes a letter, its character moves", true, true, L"", 'J', false, false, L"j", false, 0, 26, 2, 20},
        {"vim takes a bound plain key", true, true, L"", 'W', false, false, L"", false, 0, 25, 2, 20},
        {"vim: a binding with Ctrl runs", true, true, L"", 'A', true, false, L"", false, kSelectAll, 25, 2, 20},
        {"vim: Esc in NORMAL", true, true, L"", VK_ESCAPE, false, false, L"", true, 0, 25, 2, 20},
        {"vim: Esc clears a count", true, true, L"3", VK_ESCAPE, false, false, L"j", false, 0, 26, 2, 20},
        {"vim: F3", true, true, L"", VK_F3, false, false, L"", true, 0, 25, 2, 20},
        {"vim: Down", true, true, L"", VK_DOWN, false, false, L"", false, 0, 26, 2, 20},
        {"Esc without vim", false, true, L"", VK_ESCAPE, false, false, L"", true, 0, 25, 2, 20},
        {"a letter without vim", false, true, L"", 'J', false, false, L"j", true, 0, 25, 2, 20},
        {"a host's digit", false, true, L"", '1', false, false, L"1", true, 0, 25, 2, 20},
        {"a plain binding", false, true, L"", 'W', false, false, L"", false, kToggleWrap, 25, 2, 20},
        {"a binding needs its modifiers", false, true, L"", 'A', true, true, L"", true, 0, 25, 2, 20},
        {"the caret keys", false, true, L"", VK_DOWN, false, false, L"", false, 0, 26, 2, 20},
        {"Shift+Right", false, true, L"", VK_RIGHT, false, true, L"", false, 0, 25, 3, 20},
        {"Ctrl+Up, which the caret declines, scrolls", false, true, L"", VK_UP, true, false, L"", false, 0, 25, 2, 19},
        {"Down scrolls without the caret", false, false, L"", VK_DOWN, false, false, L"", false, 0, 25, 2, 21},
        {"F5 means nothing", false, true, L"", VK_F5, false, false, L"", true, 0, 25, 2, 20},
        {"F5 means nothing without the caret", false, false, L"", VK_F5, false, false, L"", true, 0, 25, 2, 20},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.Name);
        f.Viewer.VimMode = c.Vim;
        f.Viewer.Cursor = c.Cursor;
        f.Viewer.Ran.clear();
        f.View.ScrollTo(0, 20);
        Inside(f.View).Place(f.Doc.LineStarts[25] + 2);
        f.View.VimReset();
        HostKeys(f);
        for (const wchar_t* p = c.Before; *p; ++p) Send(f, WM_CHAR, *p, 1);
        {
            HeldKeys keys(c.Ctrl, c.Shift);
            EXPECT_EQ(Send(f, WM_KEYDOWN, c.Key, kKeyData), 0);
        }
        for (const wchar_t* p = c.After; *p; ++p) Send(f, WM_CHAR, *p, 1);
        Send(f, WM_KEYUP, c.Key, static_cast<LPARAM>(0xC0000000u | kKeyData));
        const std::vector<PostedMessage> posted = HostKeys(f);
        if (c.Posted) {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].Message, UINT(WM_KEYDOWN));
            EXPECT_EQ(posted[0].WParam, WPARAM(c.Key));
            EXPECT_EQ(posted[0].LParam, kKeyData);
        } else {
            EXPECT_TRUE(posted.empty());
        }
        EXPECT_EQ(f.Viewer.Ran, c.Ran ? std::vector<std::int32_t>{c.Ran} : std::vector<std::int32_t>{});
        EXPECT_EQ(f.View.CaretLine(), c.CaretLine);
        EXPECT_EQ(f.View.CaretColumn(), c.CaretColumn);
        EXPECT_EQ(Inside(f.View).TopRow, c.TopRow);
        EXPECT_EQ(Inside(f.View).Vim.Count, 0);
    }
}

TEST(TextWindowKeys, WithoutTheCaretKeysScroll)
{
    TextWindowFixture f;
    f.Viewer.Cursor = false;
    f.Show(NumberedLines(300) + std::wstring(200, L'w'));
    f.ResizeClient(400, 10 * f.Line());
    const int cell = f.Cell();
    const std::int32_t last = f.View.RowCount() - 10;
    struct Case {
        UINT Key;
        bool Ctrl;
        std::int32_t TopRow, ScrollX;
    };
    const Case cases[] = {
        {VK_NEXT, false, 59, 8 * cell}, {VK_PRIOR, false, 41, 8 * cell},  {VK_DOWN, false, 51, 8 * cell},
        {VK_UP, false, 49, 8 * cell},   {VK_RIGHT, false, 50, 12 * cell}, {VK_LEFT, false, 50, 4 * cell},
        {VK_HOME, false, 0, 0},         {VK_END, false, last, 0},
    };
    for (const bool cursor : {false, true}) {
        for (const Case& c : cases) {
            // With the caret on, only the Ctrl forms of Up, Down and the page keys reach here.
            if (cursor && !(c.Key == VK_UP || c.Key == VK_DOWN || c.Key == VK_NEXT || c.Key == VK_PRIOR)) continue;
            SCOPED_TRACE(testing::Message() << "key " << c.Key << (cursor ? " with Ctrl and the caret" : ""));
            f.Viewer.Cursor = cursor;
            f.View.ScrollTo(8 * cell, 50);
            Inside(f.View).Place(f.Doc.LineStarts[55]);
            HostKeys(f);
            {
                HeldKeys keys(cursor);
                Send(f, WM_KEYDOWN, c.Key, kKeyData);
            }
            EXPECT_EQ(Inside(f.View).TopRow, c.TopRow);
            EXPECT_EQ(Inside(f.View).ScrollX, c.ScrollX);
            EXPECT_EQ(Inside(f.View).Caret, f.Doc.LineStarts[55]);
            EXPECT_TRUE(HostKeys(f).empty());
        }
    }
}

constexpr std::int32_t kFoldBlock = 16, kUnfoldBlock = 17, kToggleFoldBlock = 18, kFoldAll = 19, kUnfoldAll = 20,
                       kToggleFoldAll = 21;

TEST(TextWindowKeys, FoldBindingsRunWhileTheViewFolds)
{
    TextWindowFixture f;
    const std::wstring text = L"a {\n b\n}\nz {\n y\n}\n";
    f.Viewer.Bindings = {{VK_F6, false, false, false, kFoldBlock},     {VK_F7, false, false, false, kUnfoldBlock},
                         {VK_F8, false, false, false, kToggleFoldBlock}, {VK_F9, false, false, false, kFoldAll},
                         {VK_F11, false, false, false, kUnfoldAll},     {VK_F12, false, false, false, kToggleFoldAll},
                         {'Z', false, false, true, kToggleFoldAll}};
    f.Show(text, FoldingBraceLang());
    struct Step {
        UINT Key;
        bool Alt;
        bool Header0, Header3;  // collapsed afterwards
    };
    Inside(f.View).Place(f.Doc.LineStarts[1] + 1);
    const Step steps[] = {
        {VK_F6, false, true, false},   {VK_F7, false, false, false}, {VK_F8, false, true, false},
        {VK_F8, false, false, false},  {VK_F9, false, true, true},   {VK_F11, false, false, false},
        {VK_F12, false, true, true},   {VK_F12, false, false, false}, {'Z', true, true, true},
        {'Z', true, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.Key);
        HostKeys(f);
        {
            HeldKeys keys(false, false, s.Alt);
            Send(f, s.Alt ? WM_SYSKEYDOWN : WM_KEYDOWN, s.Key, kKeyData);
            if (s.Alt) {
                EXPECT_EQ(Send(f, WM_SYSCHAR, 'z', 0x20000001), 0);  // swallowed
                EXPECT_FALSE(f.Viewer.SwallowsNextSysChar());
            }
        }
        EXPECT_EQ(f.View.IsCollapsedAt(0), s.Header0);
        EXPECT_EQ(f.View.IsCollapsedAt(3), s.Header3);
        EXPECT_TRUE(HostKeys(f).empty());
    }

    // Without folding the keys go on to the host.
    f.Show(text);
    ASSERT_EQ(Inside(f.View).CachedFoldKind, FoldNone);
    HostKeys(f);
    Send(f, WM_KEYDOWN, VK_F9, kKeyData);
    {
        HeldKeys alt(false, false, true);
        Send(f, WM_SYSKEYDOWN, 'Z', kKeyData | 0x20000000);
    }
    const std::vector<PostedMessage> posted = HostKeys(f);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].WParam, WPARAM(VK_F9));
    EXPECT_EQ(posted[1].Message, UINT(WM_SYSKEYDOWN));
    EXPECT_FALSE(f.Viewer.SwallowsNextSysChar());
}

struct SysCase {
    const char* Name;
    UINT Message;
    UINT Key;
    bool Ctrl, Shift, Alt;
    bool Posted;
    std::int32_t Ran;
};

// Alt without Ctrl goes through the bindings; a bound key's character is swallowed. F10, key
// releases, Ctrl+Alt and every unbound key reach the host unchanged.
TEST(TextWindowKeys, SystemKeys)
{
    TextWindowFixture f;
    f.Show(NumberedLines(10));
    f.Viewer.Bindings = {{'K', false, false, true, kToggleWrap},
                         {VK_F10, false, false, false, kSelectAll},
                         {VK_F10, false, false, true, kSelectAll},
                         {'J', true, false, true, kSelectAll}};
    const SysCase cases[] = {
        {"a bound Alt key", WM_SYSKEYDOWN, 'K', false, false, true, false, kToggleWrap},
        {"an unbound Alt key", WM_SYSKEYDOWN, 'X', false, false, true, true, 0},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, false, false, true, true, 0},
        {"F10, bound", WM_SYSKEYDOWN, VK_F10, false, false, false, true, 0},
        {"Alt+F10, bound", WM_SYSKEYDOWN, VK_F10, false, false, true, true, 0},
        {"a bound key's release", WM_SYSKEYUP, 'K', false, false, true, true, 0},
        {"Alt's own release", WM_SYSKEYUP, VK_MENU, false, false, false, true, 0},
        {"Ctrl+Alt as a system key", WM_SYSKEYDOWN, 'J', true, false, true, true, 0},
    };
    for (const SysCase& c : cases) {
        SCOPED_TRACE(c.Name);
        f.Viewer.Ran.clear();
        HostKeys(f);
        const LPARAM data = kKeyData | 0x20000000 | (c.Message == WM_SYSKEYUP ? static_cast<LPARAM>(0xC0000000u) : 0);
        {
            HeldKeys keys(c.Ctrl, c.Shift, c.Alt);
            EXPECT_EQ(Send(f, c.Message, c.Key, data), 0);
        }
        const std::vector<PostedMessage> posted = HostKeys(f);
        if (c.Posted) {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].Message, c.Message);
            EXPECT_EQ(posted[0].WParam, WPARAM(c.Key));
            EXPECT_EQ(posted[0].LParam, data);
        } else {
            EXPECT_TRUE(posted.empty());
        }
        EXPECT_EQ(f.Viewer.Ran, c.Ran ? std::vector<std::int32_t>{c.Ran} : std::vector<std::int32_t>{});
        EXPECT_EQ(f.Viewer.SwallowsNextSysChar(), c.Ran != 0);
        if (c.Ran) {
            EXPECT_EQ(Send(f, WM_SYSCHAR, 'k', 0x20000001), 0);
            EXPECT_FALSE(f.Viewer.SwallowsNextSysChar());
        }
    }
    EXPECT_TRUE(f.Viewer.Menus.empty());

    // A bound key that makes no character leaves nothing to swallow: the next Alt key's
    // character, unbound, goes on as usual.
    f.Viewer.Bindings.push_back({VK_F5, false, false, true, kSelectAll});
    {
        HeldKeys alt(false, false, true);
        Send(f, WM_SYSKEYDOWN, VK_F5, kKeyData | 0x20000000);
        EXPECT_TRUE(f.Viewer.SwallowsNextSysChar());
        Send(f, WM_SYSKEYDOWN, 'X', kKeyData | 0x20000000);
        EXPECT_FALSE(f.Viewer.SwallowsNextSysChar());
        Send(f, WM_SYSKEYDOWN, VK_F5, kKeyData | 0x20000000);
        Send(f, WM_SYSKEYDOWN, VK_F10, kKeyData | 0x20000000);
        EXPECT_FALSE(f.Viewer.SwallowsNextSysChar());
    }
    HostKeys(f);
}

TEST(TextWindowKeys, TheContextMenuPointFromTheMouseAndTheKeyboard)
{
    TextWindowFixture f;
    f.Show(NumberedLines(10));
    // Off the screen's origin, so that a client point differs from its screen point.
    MoveWindow(f.View.Window(), 25, 35, 500, 300, TRUE);
    RECT window{};
    GetWindowRect(f.View.Window(), &window);
    POINT origin{0, 0};
    ClientToScreen(f.View.Window(), &origin);
    ASSERT_EQ(origin.x, window.left);
    ASSERT_NE(origin.x, 0);
    const POINT keyboard{origin.x + 40, origin.y + 40};

    HostKeys(f);
    Send(f, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(f.View.Window()), MAKELPARAM(300, 200));
    Send(f, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(f.View.Window()), MAKELPARAM(-1, -1));
    Send(f, WM_KEYDOWN, VK_APPS, kKeyData);
    {
        HeldKeys shift(false, true);
        Send(f, WM_SYSKEYDOWN, VK_F10, kKeyData);
    }
    ASSERT_EQ(f.Viewer.Menus.size(), 4u);
    EXPECT_EQ(f.Viewer.Menus[0].Point.x, 300);
    EXPECT_EQ(f.Viewer.Menus[0].Point.y, 200);
    for (size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.Viewer.Menus[i].Point.x, keyboard.x);
        EXPECT_EQ(f.Viewer.Menus[i].Point.y, keyboard.y);
    }
    for (const auto& m : f.Viewer.Menus) EXPECT_EQ(m.Owner, f.View.Window());
    EXPECT_TRUE(HostKeys(f).empty());
}

TEST(TextWindowKeys, CharactersGoToVimOnly)
{
    TextWindowFixture f;
    f.Viewer.VimMode = true;
    f.Show(L"abcdefgh\nxyz\n");
    f.View.VimReset();
    struct Case {
        wchar_t Char;
        std::uint64_t Cursor;
    };
    // Control characters and DEL mean nothing, even those whose keys are vim's.
    const Case cases[] = {{L'l', 1}, {L' ', 2}, {0x08, 2}, {0x0D, 2}, {0x1B, 2}, {0x7F, 2}, {0x0C, 2}, {L'$', 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(Send(f, WM_CHAR, c.Char, 1), 0);
        EXPECT_EQ(Inside(f.View).Vim.Cursor, c.Cursor) << int(c.Char);
    }
    f.Viewer.VimMode = false;
    Inside(f.View).Place(0);
    Send(f, WM_CHAR, L'l', 1);
    Send(f, WM_CHAR, L'G', 1);
    EXPECT_EQ(Inside(f.View).Caret, 0u);
}

TEST(TextWindowKeys, SmallAnswers)
{
    TextWindowFixture f;
    f.Show(L"text\n");
    EXPECT_EQ(Send(f, WM_GETDLGCODE), LRESULT(0x85));
    // The background is never erased: the paint covers it.
    UpdateWindow(f.View.Window());
    HDC dc = GetDC(f.View.Window());
    const RECT spot{200, 10, 210, 20};
    FillRectColor(dc, spot, Rgb(1, 2, 3));
    EXPECT_EQ(SendMessageW(f.View.Window(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    EXPECT_EQ(GetPixel(dc, 205, 15), RGB(1, 2, 3));
    ReleaseDC(f.View.Window(), dc);
}

class FocusAndCaret : public ::testing::Test {
protected:
    FocusAndCaret()
    {
        w.Viewer.ActiveScheme = TestScheme();
        w.ResizeClient(600, 10 * w.Line());
        w.Show(L"abcdef\nxyz\n");
        SetForegroundWindow(w.Lister().Window());
        SetFocus(w.View.Window());
        PumpMessages();
    }

    DibSurface& Capture()
    {
        RECT client{};
        GetClientRect(w.View.Window(), &client);
        if (!dib_) dib_ = std::make_unique<DibSurface>(client.right, client.bottom);
        InvalidateRect(w.View.Window(), nullptr, FALSE);
        UpdateWindow(w.View.Window());
        dib_->CopyFromWindow(w.View.Window());
        return *dib_;
    }
    // The top pixel line of a cell of the first row, which no glyph reaches.
    Color Band(int column) { return Capture().Pixel(w.XOf(column) + w.Cell() / 2, 0); }
    // The middle of the caret bar before a column of the first row.
    Color CaretPixel(int column) { return Capture().Pixel(w.XOf(column), w.Line() / 2); }
    bool Invalidated() { return GetUpdateRect(w.View.Window(), nullptr, FALSE) != FALSE; }

    TextWindowFixture w;
    std::unique_ptr<DibSurface> dib_;
};

TEST_F(FocusAndCaret, TheSelectionColourFollowsTheFocus)
{
    ASSERT_EQ(GetFocus(), w.View.Window());
    Inside(w.View).Select(1, 4);
    EXPECT_EQ(Band(2), kSelection);
    ValidateRect(w.View.Window(), nullptr);
    SetFocus(w.Viewer.MainWindow());  // a real WM_KILLFOCUS
    EXPECT_TRUE(Invalidated());
    EXPECT_EQ(Band(2), kSelectionInactive);
    EXPECT_EQ(Band(5), kBackground);
    ValidateRect(w.View.Window(), nullptr);
    SetFocus(w.View.Window());
    EXPECT_TRUE(Invalidated());
    EXPECT_EQ(Band(2), kSelection);
}

// The caret goes off and on with timer 2 while focused; unfocused or without the caret the timer
// changes nothing; a focus change shows it again at once.
TEST_F(FocusAndCaret, TheCaretBlinksOnTimerTwo)
{
    w.View.SetCaret(1, false);
    ASSERT_TRUE(Inside(w.View).CaretVisible);
    EXPECT_EQ(CaretPixel(1), kForeground);
    // The system's timer turns it off.
    PumpUntil([&] { return !Inside(w.View).CaretVisible; });
    ASSERT_FALSE(Inside(w.View).CaretVisible);
    EXPECT_NE(CaretPixel(1), kForeground);
    ValidateRect(w.View.Window(), nullptr);
    Send(w, WM_TIMER, kCaretBlinkTimer);
    EXPECT_TRUE(Inside(w.View).CaretVisible);
    EXPECT_TRUE(Invalidated());
    EXPECT_EQ(CaretPixel(1), kForeground);
    Send(w, WM_TIMER, kCaretBlinkTimer);
    EXPECT_NE(CaretPixel(1), kForeground);

    // Focus changes restart it visible.
    SetFocus(w.Viewer.MainWindow());
    EXPECT_TRUE(Inside(w.View).CaretVisible);
    EXPECT_NE(CaretPixel(1), kForeground);  // no caret without the focus
    Send(w, WM_TIMER, kCaretBlinkTimer);
    EXPECT_TRUE(Inside(w.View).CaretVisible);
    SetFocus(w.View.Window());
    EXPECT_TRUE(Inside(w.View).CaretVisible);
    EXPECT_EQ(CaretPixel(1), kForeground);

    w.Viewer.Cursor = false;
    Send(w, WM_TIMER, kCaretBlinkTimer);
    EXPECT_TRUE(Inside(w.View).CaretVisible);
    EXPECT_NE(CaretPixel(1), kForeground);
    w.Viewer.Cursor = true;
}

// The period follows the system's blink time: 0 means the usual 530 ms, INFINITE no blinking at
// all, so the caret stays shown.
TEST_F(FocusAndCaret, TheBlinkFollowsTheSystemsBlinkTime)
{
    EXPECT_EQ(CaretBlinkPeriod(400), 400u);
    EXPECT_EQ(CaretBlinkPeriod(0), 530u);
    EXPECT_EQ(CaretBlinkPeriod(INFINITE), 0u);

    static UINT systemTime = 0;
    SetBlinkTimeSourceForTesting([] { return systemTime; });
    systemTime = INFINITE;
    w.View.SetCaret(1, false);
    EXPECT_FALSE(KillTimer(w.View.Window(), kCaretBlinkTimer));
    EXPECT_TRUE(Inside(w.View).CaretVisible);
    EXPECT_EQ(CaretPixel(1), kForeground);
    systemTime = 0;
    w.View.SetCaret(2, false);
    EXPECT_TRUE(KillTimer(w.View.Window(), kCaretBlinkTimer));
    SetBlinkTimeSourceForTesting(nullptr);
    w.View.RestartCaretBlink();
}

// The user's screen at 144 DPI: rows are half as tall again, and every place the mouse and the
// keyboard's menu use scales with them.
constexpr wchar_t kLineAt96[] = L"ORLIX_LINE_AT_96";

TEST(TextWindowDpi, At144DpiRowsAndPlacesScale)
{
    if (InChildProcess()) GTEST_SKIP();
    int line96 = 0;
    {
        TextWindowFixture f;
        ASSERT_EQ(f.Viewer.Ui.Dpi, 96);
        line96 = f.Line();
    }
    const ScopedLogPixels screen(144);
    ASSERT_TRUE(screen.Set());
    const auto child = RunChildTest("TextWindowDpi.DISABLED_Child144", {{kLineAt96, std::to_wstring(line96)}});
    EXPECT_TRUE(child.Passed()) << child.Output;
}

TEST(TextWindowDpi, DISABLED_Child144)
{
    TextWindowFixture f;
    ASSERT_EQ(f.Viewer.Ui.Dpi, 144);
    const int line96 = std::stoi(EnvValue(kLineAt96));
    EXPECT_NEAR(f.Line(), 1.5 * line96, 1.5);
    EXPECT_EQ(f.Line(), f.Viewer.Ui.TextHeight + 6);  // the spacing scales too

    f.ResizeRows(10);
    f.Show(L"{\n" + NumberedLines(200) + L"}\n", FoldingBraceLang());
    EXPECT_EQ(f.View.VisibleRows(), 10);
    // A press on the sixth row is on line 5.
    POINT pt{f.XOf(2), 5 * f.Line() + f.Line() / 2};
    ClientToScreen(f.View.Window(), &pt);
    SetCursorPos(pt.x, pt.y);
    Send(f, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(f.XOf(2), 5 * f.Line() + f.Line() / 2));
    Send(f, WM_LBUTTONUP, 0, MAKELPARAM(f.XOf(2), 5 * f.Line() + f.Line() / 2));
    EXPECT_EQ(Inside(f.View).Caret, f.Doc.LineStarts[5] + 2);
    // The fold column is 21 pixels wide: 20 pixels left of the gutter's edge is inside it.
    Send(f, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(f.View.GutterWidth() - 20, f.Line() / 2));
    EXPECT_TRUE(f.View.IsCollapsedAt(0));
    Send(f, WM_LBUTTONUP, 0, 0);
    Send(f, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(f.View.GutterWidth() - 20, f.Line() / 2));
    EXPECT_FALSE(f.View.IsCollapsedAt(0));
    Send(f, WM_LBUTTONUP, 0, 0);
    // The keyboard's menu opens 60 pixels into the window.
    POINT origin{0, 0};
    ClientToScreen(f.View.Window(), &origin);
    Send(f, WM_CONTEXTMENU, 0, MAKELPARAM(-1, -1));
    ASSERT_EQ(f.Viewer.Menus.size(), 1u);
    EXPECT_EQ(f.Viewer.Menus[0].Point.x, origin.x + 60);
    EXPECT_EQ(f.Viewer.Menus[0].Point.y, origin.y + 60);
    // Without the caret a page is the rows that fit, less one.
    f.Viewer.Cursor = false;
    Send(f, WM_KEYDOWN, VK_NEXT, 1);
    EXPECT_EQ(Inside(f.View).TopRow, 9);
}

} // namespace
} // namespace orlix::test
