#include "LoopAnswers.h"
#include "ViewerWindowFixture.h"
#include "WindowCapture.h"

#include "view/WindowClasses.h"

#include <gtest/gtest.h>

#include <string>

namespace orlix {
namespace {

using test::HeldKeys;
using test::ViewerWindowFixture;

std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

struct VimViewer : ViewerWindowFixture {
    VimViewer() : ViewerWindowFixture(800, 600, 0, L"Cursor=1\r\nVimMode=1\r\nSearch=2\r\n") {}
};

TEST(ViewerVim, ColonOpensGoToLineAndTheLineIsTaken)
{
    VimViewer f;
    ASSERT_TRUE(f.created);
    f.Show(L"zero\none\ntwo\nthree\n    four\nfive\n");
    TextView& view = f.viewer->View;
    ASSERT_TRUE(view.VimActive());
    // The box's loop is answered by typing 5, then Enter.
    test::Answering({test::OnWindow(kGoToLineWindowClass, [](HWND box) {
                        const HWND edit = FindWindowExW(box, nullptr, L"EDIT", nullptr);
                        PostMessageW(edit, WM_CHAR, L'5', 0);
                        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
                    })},
                    [&] { EXPECT_TRUE(view.VimChar(L':')); });
    EXPECT_FALSE(test::ThreadWindow(kGoToLineWindowClass, false));
    EXPECT_EQ(view.Caret, f.viewer->PlainDocument.LineStarts[4]);
    // The next vim key starts from there.
    view.VimChar(L'w');
    EXPECT_EQ(view.Vim.Cursor, f.viewer->PlainDocument.LineStarts[4] + 4);
    EXPECT_EQ(view.VimStatusText(), L"NORMAL");
}

TEST(ViewerVim, SlashFocusesTheSearchFieldAndYankCopies)
{
    VimViewer f;
    ASSERT_TRUE(f.created);
    f.Show(L"alpha beta\ngamma\n");
    TextView& view = f.viewer->View;
    SetFocus(view.Window());
    view.VimChar(L'/');
    f.Pump();
    EXPECT_TRUE(f.viewer->SearchBox.Get());
    EXPECT_EQ(GetFocus(), f.viewer->SearchBox.Get());
    SetFocus(view.Window());

    for (const wchar_t c : std::wstring(L"wvey")) view.VimChar(c);
    EXPECT_EQ(ClipboardText(), L"beta");
    EXPECT_EQ(view.VimStatusText(), L"NORMAL");
    EXPECT_EQ(view.Vim.Cursor, 6u);

    // n repeats the viewer's last search, here the one `*` made.
    view.VimChar(L'*');
    EXPECT_EQ(f.viewer->LastSearchText, L"beta");
    view.VimChar(L'0');
    view.VimChar(L'n');
    EXPECT_EQ(view.Vim.Cursor, 6u);
}

// The block caret sits over the vim cursor, not over the Caret one character further; the
// selection colour covers both ends of a VISUAL selection, forwards and backwards.
TEST(ViewerVim, BlockCaretOnTheCursorAndVisualColourOnBothEnds)
{
    VimViewer f;
    ASSERT_TRUE(f.created);
    f.Show(L"abcdef\nxyz\n");
    Viewer& v = *f.viewer;
    TextView& view = v.View;
    SetForegroundWindow(f.Host().Window());
    SetFocus(view.Window());
    f.Pump();
    const Scheme& scheme = *v.ActiveScheme;
    const auto shot = [&] {
        InvalidateRect(view.Window(), nullptr, FALSE);
        UpdateWindow(view.Window());
        return test::CaptureWindow(view.Window());
    };
    // The top pixel line of a cell of the first row, which no glyph reaches.
    const auto cell = [&](const test::WindowPixels& p, int column) {
        return p.At(view.TextLeft() + column * v.Ui.CellWidth + v.Ui.CellWidth / 2, 0);
    };
    for (const wchar_t c : std::wstring(L"lvll")) view.VimChar(c);
    ASSERT_EQ(view.Vim.Cursor, 3u);
    ASSERT_EQ(view.Caret, 4u);
    test::WindowPixels forward = shot();
    EXPECT_EQ(cell(forward, 1), scheme.Selection);
    EXPECT_EQ(cell(forward, 2), scheme.Selection);
    EXPECT_EQ(cell(forward, 3), scheme.Foreground);  // the block
    EXPECT_NE(cell(forward, 4), scheme.Selection);
    EXPECT_NE(cell(forward, 4), scheme.Foreground);

    for (const wchar_t c : std::wstring(L"ohh")) view.VimChar(c);
    ASSERT_EQ(view.Vim.Cursor, 0u);
    test::WindowPixels backward = shot();
    EXPECT_EQ(cell(backward, 0), scheme.Foreground);
    EXPECT_EQ(cell(backward, 1), scheme.Selection);
    EXPECT_EQ(cell(backward, 3), scheme.Selection);
    EXPECT_NE(cell(backward, 4), scheme.Selection);
}

TEST(ViewerVim, BoundCtrlAltKeysGoToTheirCommands)
{
    VimViewer f;
    ASSERT_TRUE(f.created);
    f.Show(L"(a)\n");
    HeldKeys altGr(true, false, true);
    EXPECT_FALSE(f.viewer->View.VimKeyDown('B'));  // SelectToBracket
    EXPECT_TRUE(f.viewer->View.VimKeyDown('Q'));
}

} // namespace
} // namespace orlix
