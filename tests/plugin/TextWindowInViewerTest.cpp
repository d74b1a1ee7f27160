// The text window in a real viewer: the keyboard's context menu opens the real popup once, and
// the mouse's selections are saved as build/screenshots/textwindow-*.png for a person to look
// at: a selection grown by words, the same without the focus, a line taken in the line numbers
// with a fold collapsed from its chevron, and a vim V-LINE selection.
#include "LoopAnswers.h"
#include "MessagePump.h"
#include "Png.h"
#include "PointerBack.h"
#include "ViewerWindowFixture.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orlix {
namespace {

// Popups of this thread seen open by the answerer's timer, each closed as soon as it is seen.
int g_popups = 0;
bool g_popupShown = false;
bool ClosePopups()
{
    const bool shown = test::PopupMenuWindow() != nullptr;
    if (shown && !g_popupShown) ++g_popups;
    g_popupShown = shown;
    if (shown) EndMenu();
    return false;  // watches on
}

void Key(std::vector<INPUT>& in, UINT key, bool up)
{
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = static_cast<WORD>(key);
    i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    in.push_back(i);
}

// Pumps until done() holds; key messages posted to the host stay undispatched, as the host's
// default handling of F10 would act on them.
bool PumpKeepingHostKeys(HWND host, const std::function<bool()>& done)
{
    return test::PumpUntil(done, test::kLongDeadlineMs, [host](const MSG& msg) {
        return !(msg.hwnd == host && msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST);
    });
}

// The real popup's loop takes the menu key's release, so the WM_CONTEXTMENU the system makes of a
// release never comes: one popup per key.
TEST(TextWindowInViewer, TheKeyboardOpensTheRealPopupOnce)
{
    test::ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    f.Show(L"alpha beta\ngamma\n");
    const HWND text = f.viewer->TextWindow();
    SetForegroundWindow(f.Host().Window());
    SetFocus(text);
    PumpKeepingHostKeys(f.Host().Window(), [&] { return GetForegroundWindow() == f.Host().Window(); });
    SetFocus(text);
    ASSERT_EQ(GetFocus(), text);
    test::InputWatch watch;
    ASSERT_TRUE(watch.Hooked());
    watch.NotFor = f.Host().Window();
    test::RunAnswering({&ClosePopups}, [&] {
    for (const bool shiftF10 : {false, true}) {
        SCOPED_TRACE(shiftF10 ? "Shift+F10" : "the menu key");
        g_popups = 0;
        g_popupShown = false;
        std::vector<INPUT> in;
        if (shiftF10) Key(in, VK_SHIFT, false);
        Key(in, shiftF10 ? VK_F10 : VK_APPS, false);
        Key(in, shiftF10 ? VK_F10 : VK_APPS, true);
        if (shiftF10) Key(in, VK_SHIFT, true);
        const int before = watch.Keys;
        ASSERT_EQ(SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)), in.size());
        // Every key taken from the queue (by the popup's loop or the test's), and the popup closed:
        // a second popup would have opened while the release was handled.
        EXPECT_TRUE(PumpKeepingHostKeys(f.Host().Window(), [&] {
            return watch.Keys - before >= static_cast<int>(in.size()) && g_popups > 0 && !g_popupShown;
        })) << watch.Keys - before << " of " << in.size() << " keys, " << g_popups << " popups";
        EXPECT_EQ(g_popups, 1);
        SetFocus(text);
    }
    });
}

std::wstring ShotPath(const wchar_t* name)
{
    const std::wstring relative = L"" ORLIX_TEST_DATA L"/../../../build/screenshots";
    wchar_t full[MAX_PATH * 2];
    const DWORD n = GetFullPathNameW(relative.c_str(), DWORD(std::size(full)), full, nullptr);
    const std::wstring folder(full, n > 0 && n < std::size(full) ? n : 0);
    CreateDirectoryW((folder + L"\\..").c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\textwindow-" + name + L".png";
}

bool Save(test::ViewerWindowFixture& f, const wchar_t* name)
{
    f.Pump();
    RedrawWindow(f.Host().Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const test::WindowPixels shot = test::CaptureWindow(f.Host().Window());
    return host::WritePng(ShotPath(name), shot.Width, shot.Height, shot.Pixels);
}

// A press, a move and a release at client points of the text window, the pointer going along.
void Mouse(HWND text, UINT message, int x, int y, WPARAM keys = 0)
{
    POINT pt{x, y};
    ClientToScreen(text, &pt);
    SetCursorPos(pt.x, pt.y);
    SendMessageW(text, message, keys, MAKELPARAM(x, y));
}

constexpr wchar_t kCode[] =
    L"#include <stdio.h>\n"
    L"\n"
    L"/* Prints the numbers it is given. */\n"
    L"int main(int argc, char** argv)\n"
    L"{\n"
    L"    for (int i = 1; i < argc; ++i) {\n"
    L"        printf(\"%s\\n\", argv[i]);\n"
    L"    }\n"
    L"    return 0;\n"
    L"}\n"
    L"\n"
    L"static int helper(int value)\n"
    L"{\n"
    L"    return value * 2;  // see https://example.com/doc\n"
    L"}\n";

TEST(TextWindowInViewer, SelectionsByTheMouseAndVimAreShot)
{
    test::ViewerWindowFixture f(760, 360, 0, L"Cursor=1\r\n");
    ASSERT_TRUE(f.created);
    Viewer& v = *f.viewer;
    auto lang = std::make_shared<Lang>();
    lang->Name = L"C";
    lang->Folding = L"braces";
    lang->LineComment = {L"//"};
    lang->BlockCommentStarts = {L"/*"};
    lang->BlockCommentEnds = {L"*/"};
    lang->String = L"\"";
    lang->Links = {L"https://"};
    lang->HasOwnLinks = true;
    lang->ResolvedLinks = ResolveLinkRules(*lang, Lang());
    lang->WordStyles[L"int"] = Style::Keyword;
    lang->WordStyles[L"return"] = Style::Keyword;
    lang->WordStyles[L"for"] = Style::Keyword;
    lang->WordStyles[L"static"] = Style::Keyword;
    f.Show(kCode, lang);
    const HWND text = v.TextWindow();
    SetForegroundWindow(f.Host().Window());
    SetFocus(text);
    TextView& view = v.View;
    const int line = v.Ui.LineHeight;
    const auto x = [&](int column) { return view.TextLeft() + column * v.Ui.CellWidth + 1; };
    const auto y = [&](int row) { return row * line + line / 2; };

    // A double click on "main", dragged by words to "argv".
    Mouse(text, WM_LBUTTONDOWN, x(5), y(3), MK_LBUTTON);
    Mouse(text, WM_LBUTTONUP, x(5), y(3));
    Mouse(text, WM_LBUTTONDBLCLK, x(5), y(3), MK_LBUTTON);
    Mouse(text, WM_MOUSEMOVE, x(26), y(3), MK_LBUTTON);
    Mouse(text, WM_LBUTTONUP, x(26), y(3));
    const std::uint64_t start = test::Inside(v).PlainDocument->LineStarts[3];
    EXPECT_EQ(test::Inside(view).Anchor, start + 4);
    EXPECT_EQ(test::Inside(view).Caret, start + 30);
    EXPECT_TRUE(Save(f, L"word-drag-focused"));
    SetFocus(f.Host().Window());
    ASSERT_NE(GetFocus(), text);
    EXPECT_TRUE(Save(f, L"word-drag-unfocused"));

    // Line 12 taken in the line numbers; main's body collapsed from its chevron.
    SetFocus(text);
    Mouse(text, WM_LBUTTONDOWN, 3, y(12), MK_LBUTTON);
    Mouse(text, WM_LBUTTONUP, 3, y(12));
    Mouse(text, WM_LBUTTONDOWN, view.GutterWidth() - view.Px(kFoldColumn) / 2, y(4), MK_LBUTTON);
    Mouse(text, WM_LBUTTONUP, view.GutterWidth() - view.Px(kFoldColumn) / 2, y(4));
    EXPECT_TRUE(view.IsCollapsedAt(4));
    EXPECT_EQ(test::Inside(view).Anchor, test::Inside(v).PlainDocument->LineStarts[12]);
    EXPECT_TRUE(Save(f, L"line-and-fold"));

    // Vim: two lines in V-LINE from the caret.
    view.Expand(4);
    test::Inside(v).Settings.VimMode = true;
    test::Inside(view).Place(test::Inside(v).PlainDocument->LineStarts[5] + 4);
    view.VimReset();
    for (const wchar_t c : std::wstring(L"Vj")) SendMessageW(text, WM_CHAR, c, 1);
    EXPECT_EQ(view.VimStatusText(), L"V-LINE");
    EXPECT_TRUE(Save(f, L"vim-vline"));
    test::Inside(v).Settings.VimMode = false;
}

} // namespace
} // namespace orlix
