// What a change of the text view repaints, and that a paint of only that part shows what a paint
// of the whole window shows. The update region is read right after the change, before its
// paint; pixels are read back from the window after UpdateWindow, once after the paint of what
// changed and once after a paint of everything.
#include "FaultScope.h"
#include "TestScheme.h"
#include "TextWindowFixture.h"
#include "WindowCapture.h"

#include "defs/Scheme.h"
#include "defs/Style.h"
#include "view/WinHandles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace orlix::test {
namespace {

std::shared_ptr<Lang> BraceCode()
{
    auto lang = std::const_pointer_cast<Lang>(FoldingBraceLang());
    lang->WordStyles[L"int"] = Style::Keyword;
    return lang;
}

// Twenty lines: a block in braces (lines 1 to 9), the word foo on lines 0, 4 and 9, a comment.
std::wstring Code()
{
    std::wstring text = L"foo int a;\n{\n  int b;\n  x = 1;\n  foo = 2;\n  y = 3;\n  z = 4;\n  w = 5;\n  v = 6;\n} foo\n";
    for (int i = 10; i < 20; ++i) text += L"// line " + std::to_wstring(i) + L"\n";
    return text;
}

class RepaintTest : public ::testing::Test {
public:
    RepaintTest()
    {
        w.Viewer.ActiveScheme = TestScheme();
        w.Viewer.Minimap = true;
        w.ResizeClient(700, 16 * w.Line());
        SetForegroundWindow(w.Lister().Window());
        SetFocus(w.View.Window());
        w.Show(Code(), BraceCode());
        PumpMessages();
    }

    HWND Window() const { return w.View.Window(); }
    RECT Client() const
    {
        RECT c{};
        GetClientRect(Window(), &c);
        return c;
    }

    // Everything painted and nothing waiting: the state the next change starts from.
    void Settle()
    {
        PumpMessages();
        InvalidateRect(Window(), nullptr, FALSE);
        UpdateWindow(Window());
    }

    // What waits to be painted now.
    UniqueRegion Pending() const
    {
        UniqueRegion region(CreateRectRgn(0, 0, 0, 0));
        GetUpdateRgn(Window(), region.Get(), FALSE);
        return region;
    }
    static bool Touches(const UniqueRegion& region, const RECT& r) { return RectInRegion(region.Get(), &r) != 0; }
    // A visible row's band over the gutter and the text (not the minimap).
    RECT RowBand(int row) const { return RECT{0, row * w.Line(), w.View.TextRight(), (row + 1) * w.Line()}; }
    RECT TextBand(int row) const
    {
        return RECT{w.View.GutterWidth(), row * w.Line(), w.View.TextRight(), (row + 1) * w.Line()};
    }
    RECT GutterStrip() const { return RECT{0, 0, w.View.GutterWidth(), Client().bottom}; }
    RECT MinimapStrip() const { return RECT{w.View.TextRight(), 0, Client().right, Client().bottom}; }
    bool Whole(const UniqueRegion& region) const
    {
        const RECT c = Client();
        UniqueRegion all(CreateRectRgn(0, 0, c.right, c.bottom));
        return EqualRgn(region.Get(), all.Get()) != 0;
    }

    // Runs the change with everything painted before it; then what its own paint showed must
    // be what a paint of the whole window shows. Returns the region the change left to paint.
    UniqueRegion ExpectPaintOfChangeMatchesFullPaint(const std::function<void()>& change, const char* what)
    {
        Settle();
        change();
        UniqueRegion pending = Pending();
        UpdateWindow(Window());
        const WindowPixels partial = CaptureWindow(Window());
        InvalidateRect(Window(), nullptr, FALSE);
        UpdateWindow(Window());
        const WindowPixels full = CaptureWindow(Window());
        int differ = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < full.Height; ++y)
            for (int x = 0; x < full.Width; ++x)
                if (partial.At(x, y) != full.At(x, y) && differ++ == 0) firstX = x, firstY = y;
        EXPECT_EQ(differ, 0) << what << ": first at (" << firstX << ", " << firstY << "), row "
                             << (firstY >= 0 ? firstY / w.Line() : -1);
        return pending;
    }

    void Keys(UINT key, bool shift = false, bool ctrl = false)
    {
        HeldKeys held(ctrl, shift);
        SendMessageW(Window(), WM_KEYDOWN, key, 0);
    }

    TextWindowFixture w;
};

TEST_F(RepaintTest, BlinkRepaintsTheCaretCellOnly)
{
    w.View.SetCaret(w.Doc.LineStarts[3] + 2, false);
    for (const bool vim : {false, true}) {
        w.Viewer.VimMode = vim;
        Settle();
        RECT caret{};
        ASSERT_TRUE(w.View.CaretRect(caret));
        const UniqueRegion pending = ExpectPaintOfChangeMatchesFullPaint(
            [&] { SendMessageW(Window(), WM_TIMER, kCaretBlinkTimer, 0); }, vim ? "vim block" : "bar");
        RECT box{};
        GetRgnBox(pending.Get(), &box);
        EXPECT_TRUE(EqualRect(&box, &caret)) << vim << ": " << box.left << "," << box.top << " " << box.right << ","
                                             << box.bottom;
    }
}

TEST_F(RepaintTest, CaretMoveRepaintsTheRowsItLeavesAndEnters)
{
    w.Viewer.LineNumbers = true;
    w.View.RelayoutAndInvalidateAll();
    w.View.SetCaret(w.Doc.LineStarts[5] + 2, false);  // no bracket near
    const UniqueRegion down = ExpectPaintOfChangeMatchesFullPaint([&] { Keys(VK_DOWN); }, "Down");
    EXPECT_TRUE(Touches(down, RowBand(5)));
    EXPECT_TRUE(Touches(down, RowBand(6)));
    for (const int row : {0, 3, 4, 7, 8, 12, 15}) EXPECT_FALSE(Touches(down, RowBand(row))) << row;
    EXPECT_FALSE(Touches(down, MinimapStrip()));

    // Along the line: the two caret cells.
    const UniqueRegion right = ExpectPaintOfChangeMatchesFullPaint([&] { Keys(VK_RIGHT); }, "Right");
    RECT box{};
    GetRgnBox(right.Get(), &box);
    EXPECT_GE(box.top, 6 * w.Line());
    EXPECT_LE(box.bottom, 7 * w.Line());
    EXPECT_LE(box.right - box.left, 3 * w.Cell());
    EXPECT_FALSE(Touches(right, RECT{0, 0, w.View.GutterWidth(), Client().bottom}));
}

TEST_F(RepaintTest, RelativeNumbersRepaintTheGutter)
{
    w.Viewer.LineNumbers = true;
    w.Viewer.RelativeNumbers = true;
    w.View.RelayoutAndInvalidateAll();
    w.View.SetCaret(w.Doc.LineStarts[5] + 2, false);
    const UniqueRegion down = ExpectPaintOfChangeMatchesFullPaint([&] { Keys(VK_DOWN); }, "Down, relative numbers");
    for (int row = 0; row < 16; ++row)
        EXPECT_TRUE(Touches(down, RECT{0, row * w.Line(), w.View.GutterWidth(), (row + 1) * w.Line()})) << row;
    for (const int row : {0, 3, 8, 15}) EXPECT_FALSE(Touches(down, TextBand(row))) << row;
}

TEST_F(RepaintTest, BracketPairRepaintsBothEnds)
{
    // The caret comes onto the opening brace of line 1, whose partner is on line 9.
    w.View.SetCaret(w.Doc.LineStarts[0] + 3, false);
    const UniqueRegion onto = ExpectPaintOfChangeMatchesFullPaint([&] { Keys(VK_HOME, false, true); Keys(VK_DOWN); },
                                                                  "onto the brace");
    EXPECT_EQ(Inside(w.View).Caret, w.Doc.LineStarts[1]);
    EXPECT_TRUE(Touches(onto, TextBand(9)));
    for (const int row : {3, 6, 12}) EXPECT_FALSE(Touches(onto, TextBand(row))) << row;
    // And leaves it: both ends lose their frame.
    const UniqueRegion off = ExpectPaintOfChangeMatchesFullPaint([&] { Keys(VK_DOWN); }, "off the brace");
    EXPECT_TRUE(Touches(off, TextBand(9)));
    EXPECT_FALSE(Touches(off, TextBand(6)));
}

TEST_F(RepaintTest, SelectedWordRepaintsItsOccurrences)
{
    w.View.SetCaret(0, false);
    // Selecting foo shows it on lines 4 and 9.
    const UniqueRegion word = ExpectPaintOfChangeMatchesFullPaint(
        [&] {
            for (int i = 0; i < 3; ++i) Keys(VK_RIGHT, true);
        },
        "select foo");
    ASSERT_EQ(Inside(w.View).Caret, 3u);
    EXPECT_TRUE(Touches(word, TextBand(4)));
    EXPECT_TRUE(Touches(word, TextBand(9)));
    for (const int row : {2, 6, 12}) EXPECT_FALSE(Touches(word, TextBand(row))) << row;
    // The selection shows in the minimap too, and only there of the strip.
    EXPECT_TRUE(Touches(word, MinimapStrip()));
    const UniqueRegion none = ExpectPaintOfChangeMatchesFullPaint([&] { Keys(VK_LEFT); }, "collapse");
    EXPECT_TRUE(Touches(none, TextBand(4)));
    EXPECT_TRUE(Touches(none, TextBand(9)));
    EXPECT_FALSE(Touches(none, TextBand(6)));
}

TEST_F(RepaintTest, ScrollRepaintsTheRowsThatComeIntoViewAndTheMinimap)
{
    w.Viewer.LineNumbers = w.Viewer.RelativeNumbers = true;
    w.View.RelayoutAndInvalidateAll();
    w.View.SetCaret(w.Doc.LineStarts[4] + 1, false);
    for (const int code : {SB_LINEDOWN, SB_LINEUP}) {
        const UniqueRegion scroll = ExpectPaintOfChangeMatchesFullPaint(
            [&] { SendMessageW(Window(), WM_VSCROLL, code, 0); }, code == SB_LINEDOWN ? "down a row" : "up a row");
        EXPECT_TRUE(Touches(scroll, RowBand(code == SB_LINEDOWN ? 15 : 0))) << code;
        EXPECT_TRUE(Touches(scroll, MinimapStrip())) << code;
        for (const int row : {3, 8, 12}) EXPECT_FALSE(Touches(scroll, RowBand(row))) << code << " " << row;
    }
    // Sideways, everything.
    w.Show(std::wstring(300, L'x') + L"\n" + Code(), BraceCode());
    const UniqueRegion sideways = ExpectPaintOfChangeMatchesFullPaint(
        [&] { SendMessageW(Window(), WM_HSCROLL, SB_LINERIGHT, 0); }, "sideways");
    EXPECT_TRUE(Whole(sideways));
}

TEST_F(RepaintTest, LayoutRepaintsEverything)
{
    const UniqueRegion layout = ExpectPaintOfChangeMatchesFullPaint(
        [&] {
            w.Viewer.Wrap = true;
            w.View.RelayoutAndInvalidateAll();
        },
        "wrap on");
    EXPECT_TRUE(Whole(layout));
}

// Every layer a caret move changes, in each layout, through the paint of what changed.
TEST_F(RepaintTest, PaintOfWhatChangedMatchesFullPaint)
{
    struct Case {
        const char* Name;
        std::function<void(RepaintTest&)> Setup;
        std::function<void(RepaintTest&)> Change;
    };
    const auto at = [](RepaintTest& t, int line, int column) {
        t.w.View.SetCaret(t.w.Doc.LineStarts[static_cast<size_t>(line)] + static_cast<std::uint64_t>(column), false);
    };
    const Case cases[] = {
        {"selection grows by a row", [&](RepaintTest& t) { at(t, 2, 3); },
         [](RepaintTest& t) { t.Keys(VK_DOWN, true); }},
        {"selection shrinks back", [&](RepaintTest& t) { at(t, 2, 3); t.Keys(VK_DOWN, true); t.Keys(VK_DOWN, true); },
         [](RepaintTest& t) { t.Keys(VK_UP, true); }},
        {"selection collapses", [&](RepaintTest& t) { at(t, 2, 3); t.Keys(VK_DOWN, true); },
         [](RepaintTest& t) { t.Keys(VK_RIGHT); }},
        {"band moves with line numbers", [&](RepaintTest& t) {
             t.w.Viewer.LineNumbers = true;
             t.w.View.RelayoutAndInvalidateAll();
             at(t, 3, 1);
         },
         [](RepaintTest& t) { t.Keys(VK_UP); }},
        {"relative numbers", [&](RepaintTest& t) {
             t.w.Viewer.LineNumbers = t.w.Viewer.RelativeNumbers = true;
             t.w.View.RelayoutAndInvalidateAll();
             at(t, 3, 1);
         },
         [](RepaintTest& t) { t.Keys(VK_DOWN); }},
        {"word occurrences", [&](RepaintTest& t) { at(t, 0, 0); },
         [](RepaintTest& t) {
             t.Keys(VK_RIGHT, true);
             t.Keys(VK_RIGHT, true);
             t.Keys(VK_RIGHT, true);
         }},
        {"bracket pair", [&](RepaintTest& t) { at(t, 9, 0); }, [](RepaintTest& t) { t.Keys(VK_RIGHT); }},
        {"collapsed fold", [&](RepaintTest& t) {
             t.w.Viewer.FoldCount = true;
             t.w.View.Collapse(1);
             at(t, 0, 2);
         },
         [](RepaintTest& t) { t.Keys(VK_DOWN); t.Keys(VK_DOWN); }},
        {"wrapped rows", [&](RepaintTest& t) {
             t.w.Show(L"short\n" + std::wstring(300, L'a') + L" foo\n" + Code(), BraceCode());
             t.w.Viewer.Wrap = true;
             t.w.View.RelayoutAndInvalidateAll();
             at(t, 1, 30);
         },
         [](RepaintTest& t) { t.Keys(VK_DOWN); t.Keys(VK_DOWN, true); }},
        {"wrapped row end", [&](RepaintTest& t) {
             t.w.Show(std::wstring(300, L'b') + L"\n", BraceCode());
             t.w.Viewer.Wrap = t.w.Viewer.WrapHomeEnd = true;
             t.w.View.RelayoutAndInvalidateAll();
             at(t, 0, 3);
         },
         [](RepaintTest& t) { t.Keys(VK_END); }},
        {"vim cursor", [&](RepaintTest& t) {
             t.w.Viewer.VimMode = t.w.Viewer.LineNumbers = true;
             t.w.View.RelayoutAndInvalidateAll();
             at(t, 2, 2);
         },
         [](RepaintTest& t) {
             SendMessageW(t.Window(), WM_KEYDOWN, 'J', 0);
             SendMessageW(t.Window(), WM_CHAR, L'j', 0);
         }},
        {"column guide", [&](RepaintTest& t) { t.w.Viewer.ColumnGuide = true; at(t, 2, 2); },
         [](RepaintTest& t) { t.Keys(VK_RIGHT); }},
        {"click on another line", [&](RepaintTest& t) { at(t, 2, 2); },
         [](RepaintTest& t) {
             const LPARAM point = MAKELPARAM(t.w.XOf(2), t.w.YOf(7));
             SendMessageW(t.Window(), WM_LBUTTONDOWN, MK_LBUTTON, point);
             SendMessageW(t.Window(), WM_LBUTTONUP, 0, point);
         }},
    };
    for (const Case& c : cases) {
        RepaintTest& t = *this;
        t.w.Viewer.LineNumbers = t.w.Viewer.RelativeNumbers = t.w.Viewer.Wrap = t.w.Viewer.WrapHomeEnd = false;
        t.w.Viewer.VimMode = t.w.Viewer.ColumnGuide = false;
        t.w.Show(Code(), BraceCode());
        t.w.View.RelayoutAndInvalidateAll();
        c.Setup(t);
        ExpectPaintOfChangeMatchesFullPaint([&] { c.Change(t); }, c.Name);
    }
}

// A scroll by rows moves the caret's cell with the pixels: onto a row cut by the window's
// bottom edge, where a whole repaint draws no caret, and back onto a whole row, where it draws
// all of it. Every way of scrolling by rows, with the bar and with the vim block.
TEST_F(RepaintTest, ScrollByRowsRepaintsTheCaretWhereItWasAndWhereItIs)
{
    std::wstring text = Code();
    for (int i = 20; i < 80; ++i) text += L"// more " + std::to_wstring(i) + L"\n";
    const auto wheel = [](RepaintTest& t, int delta) {
        POINT p{t.w.XOf(2), t.w.YOf(2)};
        ClientToScreen(t.Window(), &p);
        SendMessageW(t.Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(p.x, p.y));
    };
    constexpr std::int32_t kTop = 20;
    constexpr std::int32_t kWholeRows = 16;
    struct Case {
        const char* Name;
        bool Vim;
        std::int32_t Up;  // rows the view scrolls up by (down when negative)
        std::function<void(RepaintTest&)> Scroll;
    };
    const Case cases[] = {
        {"Ctrl+Up", false, 1, [](RepaintTest& t) { t.Keys(VK_UP, false, true); }},
        {"Ctrl+Down", false, -1, [](RepaintTest& t) { t.Keys(VK_DOWN, false, true); }},
        {"Ctrl+PageUp", false, kWholeRows - 1, [](RepaintTest& t) { t.Keys(VK_PRIOR, false, true); }},
        {"wheel up", false, 3, [&](RepaintTest& t) { wheel(t, 120); }},
        {"wheel down", false, -3, [&](RepaintTest& t) { wheel(t, -120); }},
        {"line up", false, 1, [](RepaintTest& t) { SendMessageW(t.Window(), WM_VSCROLL, SB_LINEUP, 0); }},
        {"to a percentage", false, 1,
         [](RepaintTest& t) {
             const std::int32_t span = t.w.View.RowCount() - t.w.View.VisibleRows();
             std::int32_t percent = 0;
             while (percent < 100 && percent * span / 100 < kTop - 1) ++percent;
             t.w.View.ScrollToPercent(percent);
         }},
        {"minimap click", false, 1,
         [](RepaintTest& t) {
             // Where a click puts the middle of the view.
             const int h = std::max(kMinimapRow, t.w.View.Px(kMinimapRow));
             const int y = (kTop - 1 - t.w.View.MinimapScroll() + t.w.View.VisibleRows() / 2) * h + 1;
             const LPARAM point = MAKELPARAM(t.w.View.TextRight() + 20, y);
             SendMessageW(t.Window(), WM_LBUTTONDOWN, MK_LBUTTON, point);
             SendMessageW(t.Window(), WM_LBUTTONUP, 0, point);
         }},
        {"vim Ctrl+Up", true, 1, [](RepaintTest& t) { t.Keys(VK_UP, false, true); }},
        {"vim Ctrl+Y", true, 1, [](RepaintTest& t) { t.Keys('Y', false, true); }},
        {"vim Ctrl+E", true, -1, [](RepaintTest& t) { t.Keys('E', false, true); }},
    };
    for (const Case& c : cases) {
        RepaintTest& t = *this;
        t.w.Viewer.VimMode = c.Vim;
        t.w.Show(text, BraceCode());
        // Half a row more than sixteen rows: the last row is cut.
        t.w.ResizeClient(700, kWholeRows * t.w.Line() + t.w.Line() / 2);
        ASSERT_EQ(t.w.View.VisibleRows(), kWholeRows);
        t.w.View.ScrollTo(0, kTop);
        // The caret's row lands on the cut row, or comes from it onto a whole one.
        const std::int32_t line = kTop + (c.Up > 0 ? kWholeRows - c.Up : kWholeRows);
        const std::uint64_t at = t.w.Doc.LineStarts[static_cast<size_t>(line)] + 3;
        Inside(t.w.View).Place(at);
        if (c.Vim) {
            VimState& vim = Inside(t.w.View).Vim;
            vim.Mode = VimModeKind::Normal;
            vim.Cursor = at;
            vim.SyncedAnchor = vim.SyncedCaret = static_cast<std::int64_t>(at);
            vim.SyncedDoc = &t.w.Doc;
        }
        ExpectPaintOfChangeMatchesFullPaint([&] { c.Scroll(t); }, c.Name);
        EXPECT_EQ(Inside(t.w.View).TopRow, kTop - c.Up) << c.Name;
    }
    w.Viewer.VimMode = false;
}

// A key that only syncs the vim cursor with the caret moves the block: after a click right of a
// line's end the block stands on the line break until the cursor comes onto the last character.
TEST_F(RepaintTest, VimKeysThatSyncTheCursorRepaintTheBlock)
{
    struct Case {
        const char* Name;
        std::function<void(RepaintTest&)> Key;
    };
    const Case cases[] = {
        {"Esc", [](RepaintTest& t) { t.Keys(VK_ESCAPE); }},
        {"Ctrl+E", [](RepaintTest& t) { t.Keys('E', false, true); }},
        {"Ctrl+Y at the top", [](RepaintTest& t) { t.Keys('Y', false, true); }},
    };
    w.Viewer.VimMode = true;
    for (const Case& c : cases) {
        RepaintTest& t = *this;
        t.w.Show(Code(), BraceCode());
        t.w.View.VimReset();
        ExpectPaintOfChangeMatchesFullPaint(
            [&] {
                const LPARAM point = MAKELPARAM(t.w.XOf(30), t.w.YOf(2));
                SendMessageW(t.Window(), WM_LBUTTONDOWN, MK_LBUTTON, point);
                SendMessageW(t.Window(), WM_LBUTTONUP, 0, point);
            },
            "click right of the line end");
        ASSERT_EQ(t.w.View.CaretOffset(), t.w.Doc.LineStarts[2] + t.w.Doc.LineLength(2));
        ExpectPaintOfChangeMatchesFullPaint([&] { c.Key(t); }, c.Name);
        EXPECT_EQ(Inside(t.w.View).Vim.Cursor, t.w.Doc.LineStarts[2] + t.w.Doc.LineLength(2) - 1) << c.Name;
    }
    w.Viewer.VimMode = false;
}

// The vim block draws its character inside its cell: a glyph that reaches past its cell leaves
// nothing behind when the block moves on. Glyphs of several shapes, at sizes where they overhang.
TEST_F(RepaintTest, TheVimBlockLeavesNothingBehind)
{
    // A word each, so that w takes the block two cells on, past the cell beside it.
    const std::wstring glyphs = L"# @ W % & m w _ M Q f j { } ( ) g y";
    w.Viewer.VimMode = true;
    for (const std::int32_t size : {90, 140, 200}) {
        w.Viewer.Ui.EffectiveFontSize = size;
        w.Viewer.Ui.Create(w.Viewer.MainWindow(), false);
        w.Show(glyphs + L"\n" + glyphs + L"\n", BraceCode());
        w.View.VimReset();
        for (size_t i = 0; i + 2 < glyphs.size(); i += 2) {
            const std::string name = "off " + std::string(1, static_cast<char>(glyphs[i])) + " at " + std::to_string(size);
            ExpectPaintOfChangeMatchesFullPaint([&] { SendMessageW(Window(), WM_CHAR, L'w', 0); }, name.c_str());
        }
    }
    w.Viewer.VimMode = false;
    w.Viewer.Ui.EffectiveFontSize = 100;
    w.Viewer.Ui.Create(w.Viewer.MainWindow(), false);
}

// A paint with nothing of the client to show draws nothing: one asked for with nothing invalid,
// and one for the scroll bars alone.
TEST_F(RepaintTest, APaintWithNothingOfTheClientInvalidDrawsNothing)
{
    struct Case {
        const char* Name;
        std::function<void(RepaintTest&)> Paint;
    };
    const Case cases[] = {
        {"WM_PAINT with nothing invalid", [](RepaintTest& t) { SendMessageW(t.Window(), WM_PAINT, 0, 0); }},
        {"the scroll bars alone",
         [](RepaintTest& t) {
             RECT outer{};
             GetWindowRect(t.Window(), &outer);
             MapWindowPoints(nullptr, t.Window(), reinterpret_cast<POINT*>(&outer), 2);
             const RECT c = t.Client();
             UniqueRegion bars(CreateRectRgnIndirect(&outer));
             UniqueRegion client(CreateRectRgnIndirect(&c));
             CombineRgn(bars.Get(), bars.Get(), client.Get(), RGN_DIFF);
             RedrawWindow(t.Window(), nullptr, bars.Get(), RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
         }},
    };
    for (const Case& c : cases) {
        Settle();
        {
            const test::SiteVisits visits;
            c.Paint(*this);
            EXPECT_EQ(visits[FaultSite::Paint], 0) << c.Name;
        }
        // A paint that draws does visit.
        const test::SiteVisits visits;
        InvalidateRect(Window(), nullptr, FALSE);
        UpdateWindow(Window());
        EXPECT_GT(visits[FaultSite::Paint], 0) << c.Name;
    }
}

// Whether some pixel of a visible row's first cells has the colour.
bool RowHas(const WindowPixels& p, const TextWindowFixture& w, int row, int cells, Color color)
{
    for (int y = row * w.Line(); y < (row + 1) * w.Line(); ++y)
        for (int x = w.XOf(0); x < w.XOf(cells); ++x)
            if (p.At(x, y) == color) return true;
    return false;
}

TEST_F(RepaintTest, KeptStylesFollowTheDocumentAndTheLanguage)
{
    w.Show(L"int a;\n", BraceCode());
    Settle();
    ASSERT_TRUE(RowHas(CaptureWindow(Window()), w, 0, 3, kKeyword));
    // The same Document refilled: the first line is no keyword any more.
    w.Show(L"abc a;\n", BraceCode());
    Settle();
    EXPECT_FALSE(RowHas(CaptureWindow(Window()), w, 0, 3, kKeyword));
    // The same text under another language, with the layout as it was.
    w.Show(L"int a;\n", BraceCode());
    Settle();
    ASSERT_TRUE(RowHas(CaptureWindow(Window()), w, 0, 3, kKeyword));
    w.Viewer.ActiveLang = FoldingBraceLang();
    Settle();
    EXPECT_FALSE(RowHas(CaptureWindow(Window()), w, 0, 3, kKeyword));
}

} // namespace
} // namespace orlix::test
