// The text window's mouse on real windows: presses by place (text, gutter, fold column,
// minimap, links), drags that read the pointer back, the auto-scroll timer, the wheel, the scroll
// bars and the cursor shapes. The pointer is moved with SetCursorPos, as a drag re-reads it.
#include "PointerBack.h"
#include "TextWindowFixture.h"
#include "view/LinkOpening.h"
#include "view/ViewTestSeams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace orlix::test {
namespace {

LRESULT Send(const TextWindowFixture& f, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageW(f.View.Window(), message, wParam, lParam);
}

// Puts the pointer at a client point of the text window.
void PointAt(const TextWindowFixture& f, int x, int y)
{
    POINT pt{x, y};
    ClientToScreen(f.View.Window(), &pt);
    SetCursorPos(pt.x, pt.y);
}

// The pointer moves there and the window hears of it; the message's own point is deliberately
// left at 0,0 except for the minimap, whose drag takes the message's y.
void MoveTo(const TextWindowFixture& f, int x, int y, bool messagePoint = false)
{
    PointAt(f, x, y);
    Send(f, WM_MOUSEMOVE, MK_LBUTTON, messagePoint ? MAKELPARAM(x, y) : 0);
}

void Press(const TextWindowFixture& f, int x, int y, WPARAM keys = 0, bool doubleClick = false)
{
    PointAt(f, x, y);
    Send(f, doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y));
}

void Release(const TextWindowFixture& f, int x, int y)
{
    PointAt(f, x, y);
    Send(f, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Links opened through the shell's seam, for the scope.
std::vector<std::wstring> g_opened;
class RecordedLinks {
public:
    RecordedLinks()
    {
        g_opened.clear();
        SetLinkOpenerForTesting([](const std::wstring& link) { g_opened.push_back(link); });
    }
    ~RecordedLinks() { SetLinkOpenerForTesting(nullptr); }
    RecordedLinks(const RecordedLinks&) = delete;
    RecordedLinks& operator=(const RecordedLinks&) = delete;
};

// Pumps until the view's auto-scroll timer has ticked that many more times; the drag steps
// taken meanwhile: the ticks and the moves the pointer made (each re-reads the pointer).
int PumpAutoScrollTicks(const TextWindowFixture& f, int ticks)
{
    int seen = 0, moves = 0;
    const bool ticked = PumpUntil([&] { return seen >= ticks; }, kLongDeadlineMs, [&](const MSG& m) {
        if (m.hwnd == f.View.Window() && m.message == WM_TIMER && m.wParam == kAutoScrollTimer) ++seen;
        if (m.hwnd == f.View.Window() && m.message == WM_MOUSEMOVE) ++moves;
        return true;
    });
    EXPECT_TRUE(ticked) << "the auto-scroll timer ticked " << seen << " of " << ticks << " times";
    return seen + moves;
}

// Whether the view's auto-scroll timer runs; asking stops it.
bool AutoScrollTimerRan(const TextWindowFixture& f) { return KillTimer(f.View.Window(), kAutoScrollTimer) != FALSE; }

// Room above the window for the pointer.
void LowerInItsParent(const TextWindowFixture& f)
{
    SetWindowPos(f.View.Window(), nullptr, 0, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

struct PressCase {
    const char* Name;
    int Column;  // -1: in the line numbers
    int Row;
    WPARAM Keys;
    bool DoubleClick;
    std::uint64_t Anchor, Caret;
};

TEST(TextWindowMouse, PressesSelectByPlace)
{
    TextWindowFixture f;
    const std::wstring text = L"alpha beta gamma\nsecond line\nlast";  // lines at 0, 17, 29
    f.Show(text);
    const PressCase cases[] = {
        {"a character", 3, 0, 0, false, 3, 3},
        {"right of a line end", 40, 1, 0, false, 28, 28},
        {"Shift extends from the anchor", 2, 1, MK_SHIFT, false, 8, 19},
        {"Ctrl off any link places the caret", 5, 1, MK_CONTROL, false, 22, 22},
        {"a line number takes the line with its break", -1, 1, 0, false, 17, 29},
        {"the last line number ends at the text end", -1, 2, 0, false, 29, 33},
        {"Shift means nothing in the line numbers", -1, 0, MK_SHIFT, false, 0, 17},
        {"a double click takes a word", 7, 0, 0, true, 6, 10},
        {"a double click on a space takes it", 5, 0, 0, true, 5, 6},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Inside(f.View).Place(8);
        SetFocus(nullptr);
        const int x = c.Column < 0 ? f.View.GutterWidth() / 2 : f.XOf(c.Column) + 1;
        Press(f, x, f.YOf(c.Row), c.Keys, c.DoubleClick);
        EXPECT_EQ(Inside(f.View).Anchor, c.Anchor);
        EXPECT_EQ(Inside(f.View).Caret, c.Caret);
        EXPECT_EQ(GetFocus(), f.View.Window());
        EXPECT_EQ(GetCapture(), f.View.Window());
        EXPECT_TRUE(Inside(f.View).Dragging);
        EXPECT_EQ(Inside(f.View).WordDrag, c.DoubleClick);
        Release(f, x, f.YOf(c.Row));
        EXPECT_FALSE(Inside(f.View).Dragging);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(Inside(f.View).Anchor, c.Anchor);
        EXPECT_EQ(Inside(f.View).Caret, c.Caret);
    }
}

TEST(TextWindowMouse, DragsFollowThePointerByCharactersAndWords)
{
    TextWindowFixture f;
    const std::wstring text = L"alpha beta gamma delta\nsecond line\n";  // "beta" 6-10, "delta" 17-22
    f.Show(text);
    // By characters; the message's own point is not what counts.
    Press(f, f.XOf(2), f.YOf(0));
    MoveTo(f, f.XOf(7), f.YOf(1));
    EXPECT_EQ(Inside(f.View).Anchor, 2u);
    EXPECT_EQ(Inside(f.View).Caret, 23u + 7);
    MoveTo(f, f.XOf(0), f.YOf(0));
    EXPECT_EQ(Inside(f.View).Caret, 0u);
    Release(f, f.XOf(0), f.YOf(0));

    // By words from a double click, both ways, always keeping the first word.
    struct WordStep {
        int Column;
        std::uint64_t Anchor, Caret;
    };
    Press(f, f.XOf(7), f.YOf(0), 0, true);
    ASSERT_EQ(Inside(f.View).Anchor, 6u);
    ASSERT_EQ(Inside(f.View).Caret, 10u);
    for (const WordStep& s : {WordStep{19, 6, 22}, WordStep{12, 6, 16}, WordStep{8, 6, 10}, WordStep{1, 10, 0},
                              WordStep{6, 6, 10}, WordStep{20, 6, 22}}) {
        MoveTo(f, f.XOf(s.Column) + 1, f.YOf(0));
        EXPECT_EQ(Inside(f.View).Anchor, s.Anchor) << "column " << s.Column;
        EXPECT_EQ(Inside(f.View).Caret, s.Caret) << "column " << s.Column;
    }
    Release(f, f.XOf(20), f.YOf(0));

    // From the line numbers the drag goes on by characters.
    Press(f, f.View.GutterWidth() / 2, f.YOf(0));
    ASSERT_EQ(Inside(f.View).Caret, 23u);
    MoveTo(f, f.XOf(3), f.YOf(1));
    EXPECT_EQ(Inside(f.View).Anchor, 0u);
    EXPECT_EQ(Inside(f.View).Caret, 26u);
    Release(f, f.XOf(3), f.YOf(1));

    // Moving without a button held selects nothing.
    Inside(f.View).Place(4);
    MoveTo(f, f.XOf(9), f.YOf(1));
    EXPECT_EQ(Inside(f.View).Caret, 4u);
}

// A point right of a wrapped row that is not its line's last puts the caret at that row's end,
// drawn there as End draws it, not at the start of the next row.
TEST(TextWindowMouse, PointsRightOfAWrappedRowPutTheCaretAtItsEnd)
{
    TextWindowFixture f;
    f.Show(std::wstring(30, L'a') + L"\nb");
    f.WrapAt(10);
    struct Shown {
        std::int32_t Row, Column;
    };
    const auto expectCaret = [&](std::uint64_t anchor, std::uint64_t caret, Shown shown) {
        EXPECT_EQ(Inside(f.View).Anchor, anchor);
        EXPECT_EQ(Inside(f.View).Caret, caret);
        const RowAndCol rc = f.View.RowAndColumn(Inside(f.View).Caret);
        EXPECT_EQ(rc.Row, shown.Row);
        EXPECT_EQ(rc.Column, shown.Column);
        RECT r{};
        ASSERT_TRUE(f.View.CaretRect(r));
        EXPECT_EQ(r.top, shown.Row * f.Line());
        EXPECT_EQ(r.left, f.XOf(shown.Column));
    };
    {
        SCOPED_TRACE("a click");
        Press(f, f.XOf(15), f.YOf(0));
        expectCaret(10, 10, {0, 10});
        Release(f, f.XOf(15), f.YOf(0));
        expectCaret(10, 10, {0, 10});
    }
    {
        SCOPED_TRACE("Shift+click");
        f.View.SetCaret(3, false);
        Press(f, f.XOf(15), f.YOf(1), MK_SHIFT);
        expectCaret(3, 20, {1, 10});
        Release(f, f.XOf(15), f.YOf(1));
    }
    {
        SCOPED_TRACE("a drag that ends right of a row, and one that goes on into the next");
        Press(f, f.XOf(2), f.YOf(0));
        MoveTo(f, f.XOf(15), f.YOf(1));
        expectCaret(2, 20, {1, 10});
        MoveTo(f, f.XOf(3), f.YOf(2));
        expectCaret(2, 23, {2, 3});
        MoveTo(f, f.XOf(15), f.YOf(0));
        expectCaret(2, 10, {0, 10});
        Release(f, f.XOf(15), f.YOf(0));
        expectCaret(2, 10, {0, 10});
    }
    {
        SCOPED_TRACE("right of the line's last row: its end, as always");
        Press(f, f.XOf(15), f.YOf(2));
        expectCaret(30, 30, {2, 10});
        Release(f, f.XOf(15), f.YOf(2));
    }

    // A double click there takes the word the row ends with.
    f.Show(L"aaaa bbbbb cccc\nb");  // rows "aaaa bbbbb" and " cccc"
    f.View.RelayoutAndInvalidateAll();
    {
        SCOPED_TRACE("a double click");
        Press(f, f.XOf(15), f.YOf(0), 0, true);
        expectCaret(5, 10, {0, 10});
        Release(f, f.XOf(15), f.YOf(0));
        expectCaret(5, 10, {0, 10});
    }
}

TEST(TextWindowMouse, TheCaptureLostEndsTheDragsAndTheTimer)
{
    TextWindowFixture f;
    f.ResizeRows(10);
    f.Show(NumberedLines(200));
    Press(f, f.XOf(1), f.YOf(2));
    MoveTo(f, f.XOf(1), 10 * f.Line() + 5);  // below: the timer starts
    const std::int32_t top = Inside(f.View).TopRow;
    ASSERT_EQ(top, 1);
    Send(f, WM_CAPTURECHANGED, 0, 0);
    EXPECT_FALSE(Inside(f.View).Dragging);
    EXPECT_FALSE(Inside(f.View).MinimapDrag);
    PumpMessages();
    EXPECT_FALSE(AutoScrollTimerRan(f));
    EXPECT_EQ(Inside(f.View).TopRow, top);
    // A move after it selects nothing.
    const std::uint64_t caret = Inside(f.View).Caret;
    MoveTo(f, f.XOf(3), f.YOf(5));
    EXPECT_EQ(Inside(f.View).Caret, caret);
    ReleaseCapture();
}

// Held below the window, the drag scrolls one row a step (a tick of its timer or a move of the
// pointer) and the selection follows to the last visible line; above it, back up; back inside,
// the timer stops.
TEST(TextWindowMouse, HoldingThePointerOutsideScrollsOnTimerOne)
{
    TextWindowFixture f;
    f.ResizeRows(10);
    LowerInItsParent(f);
    f.Show(NumberedLines(500));
    Press(f, f.XOf(2), f.YOf(3));
    MoveTo(f, f.XOf(2), 10 * f.Line() + 8);
    EXPECT_EQ(Inside(f.View).TopRow, 1);
    const int steps = PumpAutoScrollTicks(f, 10);
    const std::int32_t afterTenTicks = Inside(f.View).TopRow;
    EXPECT_EQ(afterTenTicks, 1 + steps);
    EXPECT_EQ(Inside(f.View).Anchor, f.Doc.LineStarts[3] + 2);
    EXPECT_GE(f.Doc.LineFromOffset(Inside(f.View).Caret), Inside(f.View).TopRow + 9);

    // A timer message is a move: it reads the pointer, now above the window.
    PointAt(f, f.XOf(2), -5);
    Send(f, WM_TIMER, kAutoScrollTimer, 0);
    EXPECT_LT(Inside(f.View).TopRow, afterTenTicks + 1);
    EXPECT_EQ(f.Doc.LineFromOffset(Inside(f.View).Caret), Inside(f.View).TopRow - 1);  // the row the pointer is on
    const std::int32_t above = Inside(f.View).TopRow;
    const int upSteps = PumpAutoScrollTicks(f, 4);
    const std::int32_t up = Inside(f.View).TopRow;
    EXPECT_EQ(up, above - upSteps);

    // Back inside, the timer stops.
    MoveTo(f, f.XOf(2), f.YOf(4));
    EXPECT_FALSE(AutoScrollTimerRan(f));
    PumpMessages();
    EXPECT_EQ(Inside(f.View).TopRow, up);
    Release(f, f.XOf(2), f.YOf(4));
    EXPECT_FALSE(Inside(f.View).Dragging);
}

TEST(TextWindowMouse, DraggingSidewaysScrollsTwoCellsUnlessWrapping)
{
    TextWindowFixture f;
    f.Show(std::wstring(400, L'x') + L"\nshort\n");
    f.ResizeClient(400, 10 * f.Line());
    const int cell = f.Cell();
    Press(f, f.XOf(5), f.YOf(0));
    MoveTo(f, f.View.TextRight() + 4, f.YOf(0));
    EXPECT_EQ(Inside(f.View).ScrollX, 2 * cell);
    Send(f, WM_TIMER, kAutoScrollTimer, 0);
    EXPECT_EQ(Inside(f.View).ScrollX, 4 * cell);
    MoveTo(f, f.View.TextLeft() - 2, f.YOf(0));
    EXPECT_EQ(Inside(f.View).ScrollX, 2 * cell);
    Send(f, WM_TIMER, kAutoScrollTimer, 0);
    EXPECT_EQ(Inside(f.View).ScrollX, 0);
    Send(f, WM_TIMER, kAutoScrollTimer, 0);
    EXPECT_EQ(Inside(f.View).ScrollX, 0);
    Release(f, f.XOf(5), f.YOf(0));

    f.WrapAt(20);
    Press(f, f.XOf(5), f.YOf(0));
    MoveTo(f, f.View.TextRight() + 4, f.YOf(0));
    EXPECT_EQ(Inside(f.View).ScrollX, 0);
    EXPECT_EQ(Inside(f.View).TopRow, 0);
    Release(f, f.XOf(5), f.YOf(0));
}

TEST(TextWindowMouse, TheFoldColumnTogglesWithoutMovingTheCaret)
{
    TextWindowFixture f;
    f.Show(L"a {\n b\n}\nz {\n y\n}\n", FoldingBraceLang());
    ASSERT_NE(Inside(f.View).CachedFoldKind, FoldNone);
    const int x = f.View.GutterWidth() - f.View.Px(kFoldColumn) / 2;
    Inside(f.View).Place(2);
    Press(f, x, f.YOf(0));
    EXPECT_TRUE(f.View.IsCollapsedAt(0));
    EXPECT_FALSE(Inside(f.View).Dragging);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Inside(f.View).Caret, 2u);
    EXPECT_EQ(Inside(f.View).Anchor, 2u);
    Release(f, x, f.YOf(0));
    // Row 1 is now line 3, another header.
    Press(f, x, f.YOf(1));
    EXPECT_TRUE(f.View.IsCollapsedAt(3));
    Press(f, x, f.YOf(0));
    EXPECT_FALSE(f.View.IsCollapsedAt(0));
    // A line that opens no region, and a row past the text, do nothing.
    const auto folds = Inside(f.View).CollapsedFolds;
    Press(f, x, f.YOf(1));
    Press(f, x, f.YOf(30));
    EXPECT_EQ(Inside(f.View).CollapsedFolds, folds);
    EXPECT_EQ(Inside(f.View).Caret, 2u);

    // On a wrapped header only its first row reacts.
    TextWindowFixture g;
    g.Show(L"{" + std::wstring(60, L'a') + L"\n b\n}\n", FoldingBraceLang());
    g.WrapAt(20);
    ASSERT_GT(g.View.RowsOfLine(0), 1);
    const int gx = g.View.GutterWidth() - g.View.Px(kFoldColumn) / 2;
    Press(g, gx, g.YOf(1));
    EXPECT_FALSE(g.View.IsCollapsedAt(0));
    Press(g, gx, g.YOf(0));
    EXPECT_TRUE(g.View.IsCollapsedAt(0));
}

TEST(TextWindowMouse, TheMinimapScrollsWhilePressed)
{
    TextWindowFixture f;
    f.ResizeRows(20);
    f.Viewer.Minimap = true;
    f.Show(NumberedLines(2000));
    f.View.RelayoutAndInvalidateAll();
    const int x = f.View.TextRight() + 10;
    const int h = std::max(kMinimapRow, f.View.Px(kMinimapRow));
    Inside(f.View).Place(5);
    Press(f, x, 100);
    EXPECT_TRUE(Inside(f.View).MinimapDrag);
    EXPECT_FALSE(Inside(f.View).Dragging);
    EXPECT_EQ(GetCapture(), f.View.Window());
    EXPECT_EQ(Inside(f.View).TopRow, 100 / h - 10);
    // The drag takes the message's y.
    const std::int32_t before = f.View.MinimapScroll();
    MoveTo(f, x, 250, true);
    EXPECT_EQ(Inside(f.View).TopRow, before + 250 / h - 10);
    Release(f, x, 250);
    EXPECT_FALSE(Inside(f.View).MinimapDrag);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Inside(f.View).Caret, 5u);
    const std::int32_t top = Inside(f.View).TopRow;
    MoveTo(f, x, 10, true);
    EXPECT_EQ(Inside(f.View).TopRow, top);
}

TEST(TextWindowMouse, WithoutADocumentAPressOnlyFocuses)
{
    TextWindowFixture f;
    f.Viewer.Minimap = true;
    SetFocus(nullptr);
    for (int x : {2, f.XOf(3), f.View.TextRight() + 5}) {
        Press(f, x, f.YOf(1), 0, x == 2);
        EXPECT_EQ(GetFocus(), f.View.Window());
        EXPECT_FALSE(Inside(f.View).Dragging);
        EXPECT_FALSE(Inside(f.View).MinimapDrag);
        EXPECT_EQ(GetCapture(), nullptr);
        MoveTo(f, x + 20, f.YOf(3), true);
        Send(f, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)));
        Send(f, WM_TIMER, kAutoScrollTimer);
        Release(f, x, f.YOf(1));
        EXPECT_EQ(Inside(f.View).TopRow, 0);
    }
    // The right button focuses too.
    SetFocus(nullptr);
    Send(f, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 40));
    EXPECT_EQ(GetFocus(), f.View.Window());
}

struct LinkCase {
    const char* Name;
    bool LinkClick;
    WPARAM Keys;
    int PressColumn;
    int ReleaseColumn;  // the drag goes there before the release
    std::vector<std::wstring> AtPress, AtRelease;
    std::uint64_t Anchor, Caret;
};

TEST(TextWindowMouse, LinksOpenAtTheReleaseOrWithCtrl)
{
    TextWindowFixture f;
    RecordedLinks links;
    // The link covers columns 4-23; "gopher" is marked but no scheme to open.
    const std::wstring text = L"see http://example.com/path here gopher://x.org/ end";
    f.Show(text, FoldingBraceLang());
    const std::wstring link = L"http://example.com/path";
    const std::vector<std::wstring> none, once{link};
    const LinkCase cases[] = {
        {"a click opens at the release", true, 0, 8, 8, none, once, 8, 8},
        {"a drag from the link selects instead", true, 0, 8, 30, none, none, 8, 30},
        {"Shift extends and opens nothing", true, MK_SHIFT, 8, 8, none, none, 2, 8},
        {"off, a click is a click", false, 0, 8, 8, none, none, 8, 8},
        {"Ctrl opens at the press and leaves the caret", false, MK_CONTROL, 8, 8, once, once, 2, 2},
        {"Ctrl opens with LinkClick on too", true, MK_CONTROL, 8, 8, once, once, 2, 2},
        {"Ctrl elsewhere places the caret", false, MK_CONTROL, 1, 1, none, none, 1, 1},
        {"a scheme the shell may not open is no link", true, MK_CONTROL, 36, 36, none, none, 36, 36},
        {"off the link with LinkClick on", true, 0, 29, 29, none, none, 29, 29},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        g_opened.clear();
        f.Viewer.LinkClick = c.LinkClick;
        Inside(f.View).Place(2);
        Press(f, f.XOf(c.PressColumn) + 1, f.YOf(0), c.Keys);
        EXPECT_EQ(g_opened, c.AtPress);
        if (c.ReleaseColumn != c.PressColumn) MoveTo(f, f.XOf(c.ReleaseColumn) + 1, f.YOf(0));
        Release(f, f.XOf(c.ReleaseColumn) + 1, f.YOf(0));
        EXPECT_EQ(g_opened, c.AtRelease);
        EXPECT_EQ(Inside(f.View).Anchor, c.Anchor);
        EXPECT_EQ(Inside(f.View).Caret, c.Caret);
        EXPECT_TRUE(Inside(f.View).PendingLink.empty());
        EXPECT_FALSE(Inside(f.View).Dragging);
    }
    // A release without a press opens nothing either.
    g_opened.clear();
    f.Viewer.LinkClick = true;
    Release(f, f.XOf(8), f.YOf(0));
    EXPECT_TRUE(g_opened.empty());
}

TEST(TextWindowMouse, TheCursorShapeByPlace)
{
    TextWindowFixture f;
    f.ResizeRows(10);
    f.Show(L"see http://example.com/path here\nplain\n", FoldingBraceLang());
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR beam = LoadCursorW(nullptr, IDC_IBEAM);
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    struct Case {
        const char* Name;
        int X, Y;
        bool LinkClick, Ctrl, Minimap;
        HCURSOR Expected;
    };
    const int onLink = f.XOf(8) + 1;
    const Case cases[] = {
        {"line numbers", 3, f.YOf(0), false, false, false, arrow},
        {"the fold column", f.View.GutterWidth() - 2, f.YOf(0), true, false, false, arrow},
        {"text", f.XOf(1) + 1, f.YOf(0), true, false, false, beam},
        {"below the text", f.XOf(1) + 1, f.YOf(6), true, true, false, beam},
        {"a link, clickable", onLink, f.YOf(0), true, false, false, hand},
        {"a link, not clickable", onLink, f.YOf(0), false, false, false, beam},
        {"a link with Ctrl", onLink, f.YOf(0), false, true, false, hand},
        {"the minimap", -1, f.YOf(0), true, true, true, arrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        f.Viewer.Minimap = c.Minimap;
        f.Viewer.LinkClick = c.LinkClick;
        f.View.RelayoutAndInvalidateAll();
        const int x = c.X < 0 ? f.View.TextRight() + 5 : c.X;
        PointAt(f, x, c.Y);
        SetCursor(nullptr);
        HeldKeys keys(c.Ctrl);
        EXPECT_EQ(Send(f, WM_SETCURSOR, reinterpret_cast<WPARAM>(f.View.Window()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
                  1);
        EXPECT_EQ(GetCursor(), c.Expected);
    }
    // Outside the client area the system chooses.
    f.Viewer.Minimap = false;
    f.View.RelayoutAndInvalidateAll();
    PointAt(f, f.XOf(1), f.YOf(0));
    SetCursor(nullptr);
    Send(f, WM_SETCURSOR, reinterpret_cast<WPARAM>(f.View.Window()), MAKELPARAM(HTVSCROLL, WM_MOUSEMOVE));
    EXPECT_NE(GetCursor(), beam);
}

struct WheelStep {
    UINT Message;
    int Delta;
    WPARAM Keys;
    std::int32_t TopRow;
    std::int32_t ScrollCells;
    std::int32_t Zoom;
    std::int32_t Rest;
};

TEST(TextWindowMouse, TheWheelAccumulatesScrollsAndZooms)
{
    TextWindowFixture f;
    f.Show(NumberedLines(500) + std::wstring(300, L'w'));
    f.ResizeClient(400, 10 * f.Line());
    f.View.ScrollTo(0, 50);
    const WheelStep steps[] = {
        {WM_MOUSEWHEEL, -40, 0, 50, 0, 100, -40},
        {WM_MOUSEWHEEL, -40, 0, 50, 0, 100, -80},
        {WM_MOUSEWHEEL, -40, 0, 53, 0, 100, 0},  // a notch in three parts
        {WM_MOUSEWHEEL, 240, 0, 47, 0, 100, 0},
        {WM_MOUSEWHEEL, -200, 0, 50, 0, 100, -80},  // the rest keeps the sign
        {WM_MOUSEWHEEL, 200, 0, 47, 0, 100, 0},
        {WM_MOUSEWHEEL, 120, MK_CONTROL, 47, 0, 110, 0},
        {WM_MOUSEWHEEL, -240, MK_CONTROL, 47, 0, 90, 0},
        {WM_MOUSEWHEEL, 60, MK_CONTROL, 47, 0, 90, 60},  // no zoom for half a notch
        {WM_MOUSEWHEEL, -60, MK_CONTROL, 47, 0, 90, 0},
        {WM_MOUSEWHEEL, -120, MK_SHIFT, 47, 8, 90, 0},
        {WM_MOUSEWHEEL, 120, MK_SHIFT, 47, 0, 90, 0},
        {WM_MOUSEHWHEEL, 240, 0, 47, 16, 90, 0},  // tilting right scrolls right
        {WM_MOUSEHWHEEL, -120, 0, 47, 8, 90, 0},
        {WM_MOUSEHWHEEL, 120, MK_CONTROL, 47, 16, 90, 0},  // no zoom sideways
    };
    int i = 0;
    for (const WheelStep& s : steps) {
        SCOPED_TRACE(i++);
        POINT screen{100, 50};
        ClientToScreen(f.View.Window(), &screen);
        Send(f, s.Message, MAKEWPARAM(s.Keys, static_cast<WORD>(static_cast<short>(s.Delta))),
             MAKELPARAM(screen.x, screen.y));
        EXPECT_EQ(Inside(f.View).TopRow, s.TopRow);
        EXPECT_EQ(Inside(f.View).ScrollX, s.ScrollCells * f.Cell());
        EXPECT_EQ(f.Viewer.Zoom, s.Zoom);
        EXPECT_EQ(Inside(f.View).WheelRest, s.Rest);
    }
    EXPECT_EQ(f.Viewer.Zooms, (std::vector<std::int32_t>{110, 90}));
}

struct ScrollStep {
    int Bar;
    int Code;
    std::int32_t TopRow;
    std::int32_t ScrollX;  // -1: the range's end
};

TEST(TextWindowMouse, ScrollBarCodes)
{
    TextWindowFixture f;
    f.Show(NumberedLines(300) + std::wstring(200, L'w'));
    f.ResizeClient(400, 10 * f.Line());
    const std::int32_t rows = f.View.VisibleRows();
    ASSERT_EQ(rows, 10);
    const int cell = f.Cell();
    const std::int32_t lastTop = f.View.RowCount() - rows;
    f.View.ScrollTo(8 * cell, 100);
    const ScrollStep steps[] = {
        {SB_VERT, SB_LINEDOWN, 101, 8 * cell},  {SB_VERT, SB_LINEUP, 100, 8 * cell},
        {SB_VERT, SB_PAGEDOWN, 110, 8 * cell},  {SB_VERT, SB_PAGEUP, 100, 8 * cell},
        {SB_VERT, SB_ENDSCROLL, 100, 8 * cell}, {SB_VERT, SB_BOTTOM, lastTop, 8 * cell},
        {SB_VERT, SB_TOP, 0, 8 * cell},         {SB_VERT, SB_LINEUP, 0, 8 * cell},
        {SB_HORZ, SB_LINERIGHT, 0, 12 * cell},  {SB_HORZ, SB_LINELEFT, 0, 8 * cell},
        {SB_HORZ, SB_PAGERIGHT, 0, 8 * cell + 400}, {SB_HORZ, SB_PAGELEFT, 0, 8 * cell},
        {SB_HORZ, SB_ENDSCROLL, 0, 8 * cell},   {SB_HORZ, SB_RIGHT, 0, -1},
        {SB_HORZ, SB_LEFT, 0, 0},               {SB_HORZ, SB_LINELEFT, 0, 0},
    };
    for (const ScrollStep& s : steps) {
        SCOPED_TRACE(testing::Message() << (s.Bar == SB_VERT ? "vertical " : "horizontal ") << s.Code);
        Send(f, s.Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(s.Code, 0));
        EXPECT_EQ(Inside(f.View).TopRow, s.TopRow);
        if (s.ScrollX >= 0) {
            EXPECT_EQ(Inside(f.View).ScrollX, s.ScrollX);
        } else {
            SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
            GetScrollInfo(f.View.Window(), SB_HORZ, &info);
            EXPECT_EQ(Inside(f.View).ScrollX, info.nMax - static_cast<int>(info.nPage) + 1);
            EXPECT_GT(Inside(f.View).ScrollX, 8 * cell + 400);
        }
    }
}

// Past 65,535 rows the message's 16-bit position is wrong: the thumb reads the bar's 32-bit one.
TEST(TextWindowMouse, TheThumbTakesTheThirtyTwoBitPosition)
{
    TextWindowFixture f;
    f.ResizeRows(10);
    f.Show(NumberedLines(100000));
    for (const int code : {SB_THUMBTRACK, SB_THUMBPOSITION}) {
        for (const int row : {70000, 90000, 65535, 12}) {
            SCOPED_TRACE(testing::Message() << code << " to " << row);
            SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, 0, 0};
            info.nPos = row;
            SetScrollInfo(f.View.Window(), SB_VERT, &info, FALSE);
            Inside(f.View).TopRow = 5;
            Send(f, WM_VSCROLL, MAKEWPARAM(code, static_cast<WORD>(row & 0xFFFF)));
            EXPECT_EQ(Inside(f.View).TopRow, row);
        }
    }
    // Sideways the same: a line of 20,000 cells is far more than 65,535 pixels wide.
    f.Show(std::wstring(20000, L'x') + L"\n");
    ASSERT_GT(20000 * f.Cell(), 100000);
    for (const int code : {SB_THUMBTRACK, SB_THUMBPOSITION}) {
        for (const int x : {70000, 100000, 300}) {
            SCOPED_TRACE(testing::Message() << code << " to x " << x);
            SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, 0, 0};
            info.nPos = x;
            SetScrollInfo(f.View.Window(), SB_HORZ, &info, FALSE);
            Inside(f.View).ScrollX = 5;
            Send(f, WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(x & 0xFFFF)));
            EXPECT_EQ(Inside(f.View).ScrollX, x);
        }
    }
}

// The same through the bar itself: the pointer drags the thumb near the bottom of a 100,000-row
// bar, and the tracking messages carry positions past 65,535.
TEST(TextWindowMouse, DraggingTheThumbOfAHundredThousandRows)
{
    TextWindowFixture f;
    f.ResizeRows(20);
    f.Show(NumberedLines(100000));
    SetForegroundWindow(f.Lister().Window());
    SetFocus(f.View.Window());
    PumpMessages();
    RECT client{}, window{};
    GetClientRect(f.View.Window(), &client);
    GetWindowRect(f.View.Window(), &window);
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    // The bar lies right of the client area; the thumb sits just below the top arrow.
    POINT thumb{client.right + GetSystemMetrics(SM_CXVSCROLL) / 2, arrow + 3};
    ClientToScreen(f.View.Window(), &thumb);
    const int bottom = window.bottom - GetSystemMetrics(SM_CYHSCROLL) - arrow - 2;
    const int vx = GetSystemMetrics(SM_CXVIRTUALSCREEN), vy = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const auto input = [&](int x, int y, DWORD flags) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dx = MulDiv(x, 65535, vx - 1);
        in.mi.dy = MulDiv(y, 65535, vy - 1);
        in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        return in;
    };
    std::vector<INPUT> inputs{input(thumb.x, thumb.y, 0), input(thumb.x, thumb.y, MOUSEEVENTF_LEFTDOWN)};
    for (int y = thumb.y; y < bottom; y += 20) inputs.push_back(input(thumb.x, y, 0));
    inputs.push_back(input(thumb.x, bottom, 0));
    inputs.push_back(input(thumb.x, bottom, MOUSEEVENTF_LEFTUP));
    InputWatch watch;
    ASSERT_TRUE(watch.Hooked());
    ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
    EXPECT_TRUE(PumpUntilCounted([&] { return watch.ButtonMessages; }, 0, 2)) << "the press and release never came";
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(f.View.Window(), SB_VERT, &info);
    EXPECT_GT(Inside(f.View).TopRow, 80000);
    EXPECT_EQ(Inside(f.View).TopRow, info.nPos);
}

// The mouse itself, through the system's input queue: the class gets double clicks, a right
// click ends in the context menu at the pointer, and a held button drags a selection.
class RealMouse {
public:
    explicit RealMouse(TextWindowFixture& f) : f_(f)
    {
        SetForegroundWindow(f.Lister().Window());
        SetFocus(nullptr);
        PumpUntil([&] { return GetForegroundWindow() == f.Lister().Window(); });
    }
    void MoveTo(int x, int y) { Send(x, y, 0); }
    void Down(int x, int y, bool right = false) { Send(x, y, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN); }
    void Up(int x, int y, bool right = false) { Send(x, y, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP); }
    void Click(int x, int y, bool right = false)
    {
        Down(x, y, right);
        Up(x, y, right);
    }

private:
    void Send(int x, int y, DWORD flags)
    {
        POINT pt{x, y};
        ClientToScreen(f_.View.Window(), &pt);
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dx = MulDiv(pt.x, 65535, GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1);
        in.mi.dy = MulDiv(pt.y, 65535, GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1);
        in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        const int buttons = watch_.ButtonMessages;
        ASSERT_EQ(SendInput(1, &in, sizeof(in)), 1u);
        // A press or release arrives as one message; a move as a move to its place (moves merge).
        const bool arrived = PumpUntil([&] {
            if (flags) return watch_.ButtonMessages > buttons;
            return watch_.ButtonMessages == buttons && std::abs(watch_.LastPoint.x - pt.x) <= 1 &&
                   std::abs(watch_.LastPoint.y - pt.y) <= 1;
        });
        PumpMessages();
        ASSERT_TRUE(arrived) << "the input never arrived at " << x << "," << y;
    }
    const TextWindowFixture& f_;
    InputWatch watch_;
};

TEST(TextWindowMouse, TheRealMouseClicksDoubleClicksAndDrags)
{
    TextWindowFixture f;
    f.Show(L"alpha beta gamma\nsecond line\n");
    RealMouse mouse(f);
    const int y = f.YOf(0);
    mouse.Click(f.XOf(2) + 1, y);
    EXPECT_EQ(GetFocus(), f.View.Window());
    EXPECT_EQ(Inside(f.View).Caret, 2u);
    EXPECT_EQ(Inside(f.View).Anchor, 2u);
    EXPECT_EQ(GetCapture(), nullptr);

    // A second click in the double-click time on the same spot is a double click: the word.
    mouse.Click(f.XOf(7) + 1, y);
    mouse.Click(f.XOf(7) + 1, y);
    EXPECT_EQ(Inside(f.View).Anchor, 6u);
    EXPECT_EQ(Inside(f.View).Caret, 10u);

    // Pressed, moved, released: a selection by characters (far from the last click, so no
    // double click whenever it comes).
    mouse.Down(f.XOf(1) + 1, y);
    mouse.MoveTo(f.XOf(4) + 1, f.YOf(1));
    EXPECT_TRUE(Inside(f.View).Dragging);
    mouse.MoveTo(f.XOf(6) + 1, f.YOf(1));
    mouse.Up(f.XOf(6) + 1, f.YOf(1));
    EXPECT_FALSE(Inside(f.View).Dragging);
    EXPECT_EQ(Inside(f.View).Anchor, 1u);
    EXPECT_EQ(Inside(f.View).Caret, 17u + 6);

    // The right button: the focus at the press, the menu at the pointer after the release.
    SetFocus(nullptr);
    mouse.Down(f.XOf(3), f.YOf(1), true);
    EXPECT_EQ(GetFocus(), f.View.Window());
    EXPECT_TRUE(f.Viewer.Menus.empty());
    mouse.Up(f.XOf(3), f.YOf(1), true);
    ASSERT_EQ(f.Viewer.Menus.size(), 1u);
    POINT screen{f.XOf(3), f.YOf(1)};
    ClientToScreen(f.View.Window(), &screen);
    EXPECT_NEAR(f.Viewer.Menus[0].Point.x, screen.x, 1);
    EXPECT_NEAR(f.Viewer.Menus[0].Point.y, screen.y, 1);
    EXPECT_EQ(f.Viewer.Menus[0].Owner, f.View.Window());
    // The right click leaves the selection as it was.
    EXPECT_EQ(Inside(f.View).Anchor, 1u);
    EXPECT_EQ(Inside(f.View).Caret, 23u);
}

} // namespace
} // namespace orlix::test
