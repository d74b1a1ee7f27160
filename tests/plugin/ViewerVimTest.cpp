#include "FaultScope.h"
#include "LoopAnswers.h"
#include "ViewerWindowFixture.h"
#include "WindowCapture.h"

#include "view/TextSearch.h"
#include "view/WindowClasses.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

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
    EXPECT_EQ(test::Inside(view).Caret, test::Inside(*f.viewer).PlainDocument->LineStarts[4]);
    // The next vim key starts from there.
    view.VimChar(L'w');
    EXPECT_EQ(test::Inside(view).Vim.Cursor, test::Inside(*f.viewer).PlainDocument->LineStarts[4] + 4);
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
    EXPECT_TRUE(test::Inside(*f.viewer).SearchBox.Get());
    EXPECT_EQ(GetFocus(), test::Inside(*f.viewer).SearchBox.Get());
    SetFocus(view.Window());

    for (const wchar_t c : std::wstring(L"wvey")) view.VimChar(c);
    EXPECT_EQ(ClipboardText(), L"beta");
    EXPECT_EQ(view.VimStatusText(), L"NORMAL");
    EXPECT_EQ(test::Inside(view).Vim.Cursor, 6u);

    // n repeats the viewer's last search, here the one `*` made.
    view.VimChar(L'*');
    EXPECT_EQ(test::Inside(*f.viewer).LastSearchText, L"beta");
    view.VimChar(L'0');
    view.VimChar(L'n');
    EXPECT_EQ(test::Inside(view).Vim.Cursor, 6u);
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
    ASSERT_EQ(test::Inside(view).Vim.Cursor, 3u);
    ASSERT_EQ(test::Inside(view).Caret, 4u);
    test::WindowPixels forward = shot();
    EXPECT_EQ(cell(forward, 1), scheme.Selection);
    EXPECT_EQ(cell(forward, 2), scheme.Selection);
    EXPECT_EQ(cell(forward, 3), scheme.Foreground);  // the block
    EXPECT_NE(cell(forward, 4), scheme.Selection);
    EXPECT_NE(cell(forward, 4), scheme.Foreground);

    for (const wchar_t c : std::wstring(L"ohh")) view.VimChar(c);
    ASSERT_EQ(test::Inside(view).Vim.Cursor, 0u);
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

// A text of 5,000 lines with an x on each, whole words: every search for x has 5,000 hits.
std::wstring ManyHits()
{
    std::wstring text;
    for (int i = 0; i < 5000; ++i) text += L"x = " + std::to_wstring(i) + (i % 7 == 6 ? L"\n\n" : L"\n");
    return text;
}

// What a command asked of the window: repaints, moves of the scroll position and scroll
// percentages posted to the host.
struct Updates {
    std::uint64_t Repaints = 0, Scrolls = 0;
    size_t Percentages = 0;
};

// A vim viewer showing ManyHits(), each command typed from the first line.
struct ManyHitsViewer : VimViewer {
    ManyHitsViewer()
    {
        if (created) Show(ManyHits());
    }
    TextView& View() const { return viewer->View; }
    const Document& Plain() const { return *test::Inside(*viewer).PlainDocument; }
    // The cursor on the first line, shown, nothing pending.
    void Restart() const
    {
        test::Inside(View()).Place(0);
        View().ScrollTo(0, 0);
        View().VimReset();
    }
};

Updates Type(VimViewer& f, const std::wstring& keys)
{
    TextView& view = f.viewer->View;
    f.Pump();
    f.Host().Posted.clear();
    Updates u;
    {
        const test::SiteVisits visits;
        for (const wchar_t k : keys) {
            SendMessageW(view.Window(), WM_KEYDOWN, LOBYTE(VkKeyScanW(k)), 0);
            SendMessageW(view.Window(), WM_CHAR, k, 0);
        }
        u.Repaints = static_cast<std::uint64_t>(visits[FaultSite::RepaintRequest]);
        u.Scrolls = static_cast<std::uint64_t>(visits[FaultSite::ScrollMove]);
    }
    f.Pump();
    u.Percentages = f.Host().Percentages().size();
    return u;
}

// A count makes a command move further, never repaint or scroll more: the repetitions only
// move the cursor, and the view scrolls and repaints once, at the end.
TEST(ViewerVim, ACountedCommandScrollsAndRepaintsOnce)
{
    ManyHitsViewer f;
    ASSERT_TRUE(f.created);
    TextView& view = f.View();
    struct Case {
        const wchar_t* Command;
        bool FromEnd;
    };
    for (const Case& c : {Case{L"*", false}, Case{L"#", false}, Case{L"n", false}, Case{L"N", false},
                          Case{L"j", false}, Case{L"k", true}, Case{L"w", false}, Case{L"b", true},
                          Case{L"}", false}, Case{L"{", true}, Case{L"+", false}}) {
        SCOPED_TRACE(testing::Message() << "99999" << static_cast<char>(*c.Command));
        const auto start = [&] {
            f.Restart();
            if (c.FromEnd) Type(f, L"G");
        };
        start();
        const std::uint64_t from = test::Inside(view).Vim.Cursor;
        const Updates single = Type(f, c.Command);
        start();
        ASSERT_EQ(test::Inside(view).Vim.Cursor, from);
        Type(f, L"99999");
        const Updates counted = Type(f, c.Command);
        EXPECT_NE(test::Inside(view).Vim.Cursor, from);
        EXPECT_LE(counted.Repaints, single.Repaints);
        EXPECT_LE(counted.Scrolls, 1u);
        EXPECT_LE(counted.Percentages, 1u);
    }
}

// The lines that hold an x, in order: the hits of a search for it.
std::vector<std::int32_t> HitLines(const Document& doc)
{
    std::vector<std::int32_t> lines;
    for (std::int32_t line = 0; line < doc.LineCount(); ++line)
        if (doc.LineLength(static_cast<size_t>(line)) > 0 && *doc.LineText(line) == L'x') lines.push_back(line);
    return lines;
}

// Where the repetitions of a search that cycles through 5,000 hits land: n mod 5,000 hits on,
// as one search after another would.
TEST(ViewerVim, ACountedSearchLandsWhereTheRepetitionsDo)
{
    ManyHitsViewer f;
    ASSERT_TRUE(f.created);
    TextView& view = f.View();
    const Document& doc = f.Plain();
    const std::vector<std::int32_t> hits = HitLines(doc);
    ASSERT_EQ(hits.size(), 5000u);
    struct Case {
        const wchar_t* Keys;
        size_t Hit;
    };
    for (const Case& c : {Case{L"99999*", 4999}, Case{L"5001*", 1}, Case{L"10000*", 0}, Case{L"3*", 3},
                          Case{L"3#", 4997}, Case{L"99999#", 1}}) {
        SCOPED_TRACE(testing::Message() << std::string(c.Keys, c.Keys + std::wcslen(c.Keys)));
        f.Restart();
        test::Inside(*f.viewer).LastSearchText.clear();
        Type(f, c.Keys);
        const std::uint64_t at = doc.LineStarts[static_cast<size_t>(hits[c.Hit])];
        EXPECT_EQ(test::Inside(view).Vim.Cursor, at);
        EXPECT_EQ(test::Inside(view).Anchor, at);  // the hit is selected
        EXPECT_EQ(test::Inside(view).Caret, at + 1);
        const std::int32_t row = view.RowAndColumn(test::Inside(view).Vim.Cursor).Row;
        EXPECT_GE(row, test::Inside(view).TopRow);
        EXPECT_LT(row, test::Inside(view).TopRow + view.VisibleRows());
        EXPECT_EQ(test::Inside(*f.viewer).LastSearchText, L"x");  // n repeats it
    }
    // In VISUAL mode the selection grows from where it started to the hit.
    for (const Case& c : {Case{L"v3*", 3}, Case{L"v5001*", 1}}) {
        SCOPED_TRACE(testing::Message() << std::string(c.Keys, c.Keys + std::wcslen(c.Keys)));
        f.Restart();
        Type(f, c.Keys);
        const std::uint64_t at = doc.LineStarts[static_cast<size_t>(hits[c.Hit])];
        EXPECT_EQ(test::Inside(view).Vim.Cursor, at);
        EXPECT_EQ(test::Inside(view).Anchor, 0u);
        EXPECT_EQ(test::Inside(view).Caret, at + 1);
        EXPECT_EQ(view.VimStatusText(), L"VISUAL");
    }
}

bool g_stopAsked = false;
bool StopAlways()
{
    g_stopAsked = true;
    return true;
}

// Esc stops a counted search as it stops one search: the repetitions end, the cursor stays
// where they got to, shown, and the Esc that stopped them does not reach the host, which would
// close.
TEST(ViewerVim, EscStopsACountedSearch)
{
    ManyHitsViewer f;
    ASSERT_TRUE(f.created);
    TextView& view = f.View();
    const Document& doc = f.Plain();
    view.VimReset();
    g_stopAsked = false;
    SetSearchStopProbe(StopAlways);
    PostMessageW(view.Window(), WM_KEYDOWN, VK_ESCAPE, 0);
    for (const wchar_t k : std::wstring(L"99999*")) SendMessageW(view.Window(), WM_CHAR, k, 0);
    SetSearchStopProbe(nullptr);
    EXPECT_TRUE(g_stopAsked);
    const std::int32_t line = doc.LineFromOffset(test::Inside(view).Vim.Cursor);
    EXPECT_GT(line, 0);      // at least one repetition ran
    EXPECT_LT(line, 1000);   // far from where all of them end
    const std::int32_t row = view.RowAndColumn(test::Inside(view).Vim.Cursor).Row;
    EXPECT_GE(row, test::Inside(view).TopRow);
    EXPECT_LT(row, test::Inside(view).TopRow + view.VisibleRows());
    f.Host().Posted.clear();
    f.Pump();
    for (const auto& m : f.Host().Posted) EXPECT_FALSE(m.Message == WM_KEYDOWN && m.WParam == VK_ESCAPE);
}

} // namespace
} // namespace orlix
