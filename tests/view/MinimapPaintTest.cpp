// Pixel facts of the minimap strip at the text window's right edge: token bars one pixel per
// cell with a gap line under each row, the edge line, the band of the visible rows, the
// selection, and how the strip follows the view. Places come from the measured TextRight, the
// scaled row height and inset; colours from the tests' scheme.
#include "ChildProcess.h"
#include "DibSurface.h"
#include "PaintCapture.h"
#include "ScopedLogPixels.h"
#include "TestScheme.h"
#include "TextWindowFixture.h"

#include "defs/ColorBlend.h"
#include "defs/Scheme.h"
#include "defs/Style.h"
#include "view/Drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace orlix::test {
namespace {

constexpr Color kMarker = Rgb(1, 2, 3);

const Color kCommentBar = BlendColor(kBackground, kComment, 0.75);
const Color kKeywordBar = BlendColor(kBackground, kKeyword, 0.75);
const Color kTextBar = BlendColor(kBackground, kText, 0.75);
const Color kBand = BlendColor(kBackground, kForeground, 0.1);

std::shared_ptr<Lang> CommentLang()
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"Code";
    lang->LineComment = {L"//"};
    lang->WordStyles[L"int"] = Style::Keyword;
    return lang;
}

// Lines of "x", with some lines replaced; no line break after the last.
std::wstring Lines(int count, std::initializer_list<std::pair<int, const wchar_t*>> replaced)
{
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        const wchar_t* line = L"x";
        for (const auto& [at, s] : replaced)
            if (at == i) line = s;
        if (i > 0) text += L'\n';
        text += line;
    }
    return text;
}

class MinimapPaintTest : public ::testing::Test {
protected:
    MinimapPaintTest()
    {
        w.Viewer.ActiveScheme = TestScheme();
        w.Viewer.Minimap = true;
        w.ResizeClient(600, 20 * w.Line());
        SetForegroundWindow(w.Lister().Window());
        SetFocus(w.View.Window());
        PumpMessages();
    }

    DibSurface& Capture() { return capture_.Capture(w.View.Window(), kMarker); }

    int Left() const { return w.View.TextRight(); }
    int Right() const
    {
        RECT client{};
        GetClientRect(w.View.Window(), &client);
        return client.right;
    }
    int RowHeight() const { return std::max(3, w.View.Px(3)); }
    // The x of a minimap cell column, and the y of a strip row's first pixel line.
    int XOf(int column) const { return Left() + w.View.Px(8) + column; }
    int YOf(int stripRow) const { return stripRow * RowHeight(); }
    // A place right of every token bar but inside the strip.
    int FreeX() const { return Right() - 2; }

    TextWindowFixture w;
    PaintCapture capture_;
};

TEST_F(MinimapPaintTest, StripSitsAtTheRightEdgeWithAnEdgeLine)
{
    w.Show(Lines(40, {}), CommentLang());
    DibSurface& d = Capture();
    ASSERT_EQ(Left(), d.Width() - w.View.Px(110));
    for (int y : {0, d.Height() / 2, d.Height() - 1}) {
        EXPECT_EQ(d.Pixel(Left(), y), kIndentGuide) << y;
        EXPECT_NE(d.Pixel(Left() - 1, y), kIndentGuide) << y;
        EXPECT_NE(d.Pixel(Left() + 1, y), kIndentGuide) << y;
    }
    // Nothing in the strip is left unpainted.
    const RECT strip{Left(), 0, d.Width(), d.Height()};
    EXPECT_EQ(d.CountOtherThan(kMarker, strip), (strip.right - strip.left) * (strip.bottom - strip.top));
}

TEST_F(MinimapPaintTest, TokenBarsOnePixelPerCellWithAGapUnderEachRow)
{
    // Line 30 lies below the visible band, line 3 inside it.
    w.Show(Lines(40, {{0, L"int x"}, {3, L"x   //cc"}, {30, L"x   //cc  int"}}), CommentLang());
    ASSERT_GE(w.View.VisibleRows(), 10);
    ASSERT_EQ(w.View.MinimapScroll(), 0);
    DibSurface& d = Capture();
    const int h = RowHeight();
    struct Case {
        const char* what;
        int stripRow, column, dy;
        Color expected;
    };
    const Case cases[] = {
        {"keyword at the top", 0, 0, 0, kKeywordBar},
        {"keyword's last cell", 0, 2, 0, kKeywordBar},
        {"space after the keyword, in the band", 0, 3, 0, kBand},
        {"text after the space", 0, 4, 0, kTextBar},
        {"comment in the band", 3, 4, 0, kCommentBar},
        {"comment's last cell in the band", 3, 7, 0, kCommentBar},
        {"spaces before it show the band", 3, 2, 0, kBand},
        {"past the text, the band", 3, 8, 0, kBand},
        {"comment below the band", 30, 4, 0, kCommentBar},
        {"comment's last cell below the band", 30, 7, 0, kCommentBar},
        {"the comment runs to the line end", 30, 11, 0, kCommentBar},
        {"spaces show the background", 30, 1, 0, kBackground},
        {"text cell", 30, 0, 0, kTextBar},
        {"past the line end", 30, 13, 0, kBackground},
        {"the column before the first cell", 30, -1, 0, kBackground},
        {"comment bar is h - 1 high", 30, 4, h - 2, kCommentBar},
        {"gap line under the bar", 30, 4, h - 1, kBackground},
        {"gap line under a bar in the band", 3, 4, h - 1, kBand},
        {"next row is a plain x", 31, 4, 0, kBackground},
        {"next row's text bar", 31, 0, 0, kTextBar},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.Pixel(XOf(c.column), YOf(c.stripRow) + c.dy), c.expected) << c.what;
}

// The strip colours a line with the styles the text has: a call that the strip's right edge cuts
// keeps its colour there, also where the text area is narrower than the strip's columns.
TEST_F(MinimapPaintTest, TokenBarsHaveTheTextsStyles)
{
    constexpr Color kFunction = Rgb(150, 0, 150);
    auto scheme = TestScheme();
    scheme->StyleColors[Style::Function] = kFunction;
    w.Viewer.ActiveScheme = scheme;
    const int columns = Right() - w.View.Px(4) - w.View.Px(8) - Left();
    const int textColumns = (w.View.TextRight() - w.View.TextLeft()) / w.Cell();
    ASSERT_GT(columns, textColumns + 10);
    // The call runs past the strip's last column.
    const int at = columns - 8;
    const std::wstring line = std::wstring(static_cast<size_t>(at), L' ') + L"a_function_with_a_long_name(x);";
    const std::shared_ptr<const Lang> lang = CommentLang();
    ASSERT_TRUE(lang->Functions);
    w.Show(line + L"\n" + line + L"\n", lang);
    w.View.SetCaret(w.Doc.Text.size(), false);
    DibSurface& d = Capture();
    const Color bar = BlendColor(kBackground, kFunction, 0.75);
    for (int row = 0; row < 2; ++row)
        for (const int column : {at, at + 4, columns - 1}) EXPECT_EQ(d.Pixel(XOf(column), YOf(row)), bar) << row << " " << column;
}

TEST_F(MinimapPaintTest, TheBandMarksTheVisibleRowsAndFollowsTheView)
{
    // Probes: a comment at the line that will be the top row, and a keyword on the last line.
    const int lines = 400;
    const int visible = w.View.VisibleRows();
    struct Case {
        const char* what;
        int topRow;
    };
    const Case cases[] = {
        {"top", 0},
        {"a third down", (lines - visible) / 3},
        {"middle", (lines - visible) / 2},
        {"one short of the bottom", lines - visible - 1},
        {"bottom", lines - visible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.Show(Lines(lines, {{c.topRow, L"//top"}, {lines - 1, L"int"}}), CommentLang());
        ASSERT_EQ(w.View.RowCount(), lines);
        w.View.ScrollTo(0, c.topRow);
        ASSERT_EQ(Inside(w.View).TopRow, c.topRow);
        DibSurface& d = Capture();
        const int fit = d.Height() / RowHeight();
        ASSERT_LT(fit, lines);
        int bandTop = -1, bandEnd = -1;
        for (int y = 0; y < d.Height(); ++y) {
            if (d.Pixel(FreeX(), y) != kBand) continue;
            if (bandTop < 0) bandTop = y;
            bandEnd = y + 1;
        }
        ASSERT_GE(bandTop, 0);
        EXPECT_EQ(bandTop % RowHeight(), 0);
        EXPECT_EQ(bandEnd - bandTop, visible * RowHeight());
        EXPECT_EQ(d.CountOtherThan(kBand, RECT{FreeX(), bandTop, FreeX() + 1, bandEnd}), 0);
        if (bandEnd < d.Height()) {
            EXPECT_EQ(d.Pixel(FreeX(), bandEnd), kBackground);
        }
        // The view's top line is the band's first strip row.
        EXPECT_EQ(d.Pixel(XOf(0), bandTop), kCommentBar);
        EXPECT_EQ(d.Pixel(XOf(0), bandTop + RowHeight()), kTextBar);
        if (c.topRow == 0) {
            EXPECT_EQ(bandTop, 0);
        }
        if (c.topRow == lines - visible) {
            // At the bottom the last line is in the strip's last whole row.
            EXPECT_EQ(bandEnd, fit * RowHeight());
            EXPECT_EQ(d.Pixel(XOf(0), YOf(fit - 1)), kKeywordBar);
        } else {
            EXPECT_NE(d.Pixel(XOf(0), YOf(fit - 1)), kKeywordBar);
        }
    }
}

TEST_F(MinimapPaintTest, SelectionRowsAreFilledInTheSelectionColour)
{
    // Lines 30 to 35 are blank cells, so no bar covers the selection.
    const std::wstring blank(20, L' ');
    w.Show(Lines(40, {{30, blank.c_str()}, {31, blank.c_str()}, {32, blank.c_str()}, {33, blank.c_str()},
                      {34, blank.c_str()}, {35, blank.c_str()}}),
           CommentLang());
    const auto at = [&](int line, int column) { return w.Doc.LineStarts[static_cast<size_t>(line)] + column; };
    const int h = RowHeight();
    struct Probe {
        int stripRow, x, dy;
        bool selected;
    };
    struct Case {
        const char* what;
        std::uint64_t from, to;
        std::vector<Probe> probes;
    };
    const int right = 600 - 1;  // the strip's last pixel column
    const int edge = 600 - w.View.Px(110);
    const Case cases[] = {
        {"within one row",
         at(30, 2),
         at(30, 6),
         {{30, XOf(1), 0, false},
          {30, XOf(2), 0, true},
          {30, XOf(5), 0, true},
          {30, XOf(5), h - 1, true},
          {30, XOf(6), 0, false},
          {29, XOf(3), h - 1, false},
          {31, XOf(3), 0, false}}},
        {"over four rows",
         at(30, 2),
         at(33, 3),
         {{30, XOf(1), 0, false},
          {30, XOf(2), 0, true},
          {30, right, 0, true},
          {31, edge, 0, false},
          {31, edge + 1, 0, true},
          {32, right, h - 1, true},
          {33, XOf(0), 0, true},
          {33, XOf(2), 0, true},
          {33, XOf(3), 0, false},
          {34, XOf(0), 0, false}}},
        {"ending at a line start",
         at(31, 4),
         at(33, 0),
         {{31, XOf(3), 0, false},
          {31, XOf(4), 0, true},
          {31, right, 0, true},
          {32, edge + 1, 0, false},
          {32, XOf(0), 0, true},
          {32, right, 0, true},
          {33, XOf(0), 0, false}}},
        {"a line with its break",
         at(31, 4),
         at(32, 0),
         {{31, XOf(4), 0, true}, {31, right, h - 1, true}, {32, XOf(0), 0, false}}},
        {"from the end back to the start", at(30, 6), at(30, 2), {{30, XOf(2), 0, true}, {30, XOf(6), 0, false}}},
    };
    for (const bool focused : {true, false}) {
        if (focused)
            SetFocus(w.View.Window());
        else
            SetFocus(nullptr);
        PumpMessages();
        const Color colour = focused ? kSelection : kSelectionInactive;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (focused ? ", focused" : ", unfocused"));
            Inside(w.View).Select(c.from, c.to);
            DibSurface& d = Capture();
            ASSERT_EQ(d.Width(), 600);
            for (const Probe& p : c.probes) {
                const Color seen = d.Pixel(p.x, YOf(p.stripRow) + p.dy);
                if (p.selected)
                    EXPECT_EQ(seen, colour) << "row " << p.stripRow << " x " << p.x << " dy " << p.dy;
                else
                    EXPECT_NE(seen, colour) << "row " << p.stripRow << " x " << p.x << " dy " << p.dy;
            }
        }
    }
    SetFocus(w.View.Window());
    PumpMessages();
}

TEST_F(MinimapPaintTest, WrappedLineShowsEachRowsColumns)
{
    w.Viewer.Wrap = true;
    w.Show(L"x", CommentLang());
    const int cells = Inside(w.View).WrapCells;
    ASSERT_GE(cells, 20);
    // One line: cells of text, then a comment starting on the second wrapped row.
    std::wstring line = std::wstring(static_cast<size_t>(cells), L'x') + L"   //" + std::wstring(10, L'c');
    w.Show(line + L"\nint\n", CommentLang());
    ASSERT_EQ(w.View.RowsOfLine(0), 2);
    DibSurface& d = Capture();
    EXPECT_EQ(d.Pixel(XOf(0), YOf(0)), kTextBar);
    EXPECT_EQ(d.Pixel(XOf(0), YOf(1)), kBand);  // the second row starts with spaces
    EXPECT_EQ(d.Pixel(XOf(3), YOf(1)), kCommentBar);
    EXPECT_EQ(d.Pixel(XOf(0), YOf(2)), kKeywordBar);  // the next line
}

TEST_F(MinimapPaintTest, WithoutTheMinimapTheTextRunsToTheEdge)
{
    const std::wstring wide(200, L'H');
    w.Show(Lines(40, {{0, wide.c_str()}}), CommentLang());
    DibSurface& on = Capture();
    const int stripLeft = 600 - w.View.Px(110);
    const RECT strip{stripLeft + 1, 0, 600, w.Line()};
    int ink = 0;
    for (int y = strip.top; y < strip.bottom; ++y)
        for (int x = strip.left; x < strip.right; ++x) ink += on.Pixel(x, y) == kText;
    EXPECT_EQ(ink, 0);
    EXPECT_EQ(on.Pixel(stripLeft, w.Line() * 5), kIndentGuide);

    w.Viewer.Minimap = false;
    w.View.RelayoutAndInvalidateAll();
    DibSurface& off = Capture();
    ASSERT_EQ(w.View.TextRight(), 600);
    ink = 0;
    for (int y = strip.top; y < strip.bottom; ++y)
        for (int x = strip.left; x < strip.right; ++x) ink += off.Pixel(x, y) == kText;
    EXPECT_GT(ink, 0);
    // No edge line and no bars: a row of short lines is background across the strip.
    EXPECT_EQ(off.CountOtherThan(kBackground, RECT{stripLeft, 2 * w.Line(), 600, off.Height()}), 0);
}

// At 144 DPI the strip, its inset and its rows scale; a row is still a bar over a gap line.
TEST(MinimapDpi, At144DpiTheStripAndItsRowsScale)
{
    if (InChildProcess()) GTEST_SKIP();
    const ScopedLogPixels screen(144);
    ASSERT_TRUE(screen.Set());
    const auto child = RunChildTest("MinimapPaintTest.DISABLED_Child144", {});
    EXPECT_TRUE(child.Passed()) << child.Output;
}

TEST_F(MinimapPaintTest, DISABLED_Child144)
{
    ASSERT_EQ(w.Viewer.Ui.Dpi, 144);
    const int strip = MulDiv(110, 144, 96), inset = MulDiv(8, 144, 96);
    const int h = std::max(3, MulDiv(3, 144, 96));
    w.Show(Lines(40, {{0, L"int"}, {30, L"x   //cc"}}), CommentLang());
    DibSurface& d = Capture();
    ASSERT_EQ(w.View.TextRight(), d.Width() - strip);
    const int left = d.Width() - strip;
    EXPECT_EQ(d.Pixel(left, d.Height() / 2), kIndentGuide);
    EXPECT_EQ(d.Pixel(left + inset, 0), kKeywordBar);
    EXPECT_EQ(d.Pixel(left + inset - 1, 0), kBand);
    const int top = 30 * h;
    for (int dy = 0; dy < h - 1; ++dy) EXPECT_EQ(d.Pixel(left + inset + 4, top + dy), kCommentBar) << dy;
    EXPECT_EQ(d.Pixel(left + inset + 4, top + h - 1), kBackground);
    EXPECT_EQ(d.Pixel(left + inset + 4, top - 1), kBackground);
    EXPECT_EQ(d.Pixel(left + inset + 4, top + h), kBackground);
    EXPECT_EQ(d.Pixel(left + inset + 7, top), kCommentBar);
    EXPECT_EQ(d.Pixel(left + inset + 8, top), kBackground);
    EXPECT_EQ(d.Pixel(left + inset + 0, top), kTextBar);
    // The band covers the visible rows, h pixels each.
    int band = 0;
    for (int y = 0; y < d.Height(); ++y) band += d.Pixel(d.Width() - 2, y) == kBand;
    EXPECT_EQ(band, w.View.VisibleRows() * h);
}

} // namespace
} // namespace orlix::test
