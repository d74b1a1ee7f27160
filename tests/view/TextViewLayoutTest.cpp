/*
 * Layout tests for the text view: each test builds a TextWindowFixture, shows text through it,
 * then checks the gutter, wrap width, column stops, row mapping, scroll bars, minimap and posted
 * percentages. Checks read private state through Inside and compare it with values recomputed by
 * hand. Frame-paint counts and sampled bar pixels show when and how the scroll bars are drawn.
 * Fault injection forces a failed layout.
 */
#include "FaultScope.h"
#include "TestFiles.h"
#include "TextWindowFixture.h"

#include "engine/GlyphWidthCache.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace orlix {
namespace {

using test::Inside;
using test::TextWindowFixture;

// Builds a text of count copies of line joined by "\n", so Lines(3) gives three one-cell lines.
std::wstring Lines(int count, const std::wstring& line = L"x")
{
    return test::Lines(count, [&line](int) { return line; }, L"\n", false);
}

TEST(TextViewLayout, GutterWidthByDigitsNumbersFoldingAndDpi)
{
    TextWindowFixture f;
    const int c = f.Cell();
    struct Case {
        int lines;
        bool numbers, folding;
        int dpi;
        int expected;
    };
    // At 96 dpi a numbered gutter holds at least three digits plus 20 px, folding adds 14 and a
    // bare gutter is 4. At 144 dpi every margin grows by half: 30, 21, 6. For example 1000 lines
    // with folding at 144 dpi gives 4 * c + 21 + 21.
    const Case cases[] = {
        {1, true, false, 96, 3 * c + 20},       {999, true, false, 96, 3 * c + 20},
        {1000, true, false, 96, 4 * c + 20},    {9999, true, false, 96, 4 * c + 20},
        {10000, true, false, 96, 5 * c + 20},   {1, true, true, 96, 3 * c + 14 + 14},
        {10000, true, true, 96, 5 * c + 28},    {1, false, false, 96, 4},
        {10000, false, true, 96, 4 + 14},       {1, true, false, 144, 3 * c + 30},
        {1000, true, true, 144, 4 * c + 21 + 21}, {1, false, false, 144, 6},
        {1, false, true, 144, 6 + 21},
    };
    for (const Case& k : cases) {
        f.Viewer.Ui.Dpi = k.dpi;
        f.Viewer.LineNumbers = k.numbers;
        f.Show(Lines(k.lines), k.folding ? test::FoldingBraceLang() : nullptr);
        EXPECT_EQ(f.View.GutterWidth(), k.expected) << k.lines << " " << k.numbers << k.folding << " " << k.dpi;
        // The text starts one more dpi-scaled gap past the gutter: 4 px at 96 dpi, 6 at 144.
        EXPECT_EQ(f.View.TextLeft(), k.expected + (k.dpi == 96 ? 4 : 6));
    }
    f.Viewer.Ui.Dpi = 96;
    // Without a Document the number column is the three-digit minimum.
    f.Viewer.LineNumbers = true;
    // Checks that clearing the document does not leave the previous line count's width behind.
    f.View.SetDocument(nullptr, false);
    EXPECT_EQ(f.View.GutterWidth(), 3 * c + 20);
}

TEST(TextViewLayout, TextAreaAndWrapWidthFloorsAndTheContentCap)
{
    TextWindowFixture f;
    const int c = f.Cell();
    f.Viewer.Wrap = true;
    f.Show(Lines(3, std::wstring(200, L'a')));
    // Only three cells of text area are offered, yet TextRight sits eight cells past TextLeft. So
    // the text area has an eight-cell floor, and each 200-cell line wraps into 25 rows, 75 in all.
    f.ResizeClient(f.View.GutterWidth() + 3 * c, 5 * f.Line());
    EXPECT_EQ(f.View.TextRight(), f.View.TextLeft() + 8 * c);
    EXPECT_EQ(Inside(f.View).WrapCells, 8);
    EXPECT_EQ(f.View.RowCount(), 3 * 25);

    // A wide window: the wrap width fills the text area less its margins.
    f.ResizeClient(600, 5 * f.Line());
    // The 4 px text gap, the gutter and an 8 px right margin come out of the width before it is
    // divided into whole cells.
    EXPECT_EQ(Inside(f.View).WrapCells, (600 - 4 - f.View.GutterWidth() - 8) / c);
    f.Viewer.Minimap = true;
    f.View.RelayoutAndInvalidateAll();
    // The minimap takes 110 px from the right edge, and the wrap width shrinks by the same amount.
    EXPECT_EQ(f.View.TextRight(), 600 - 110);
    EXPECT_EQ(Inside(f.View).WrapCells, (600 - 110 - 4 - f.View.GutterWidth() - 8) / c);

    // Without wrap a line past a million cells counts a million.
    f.Viewer.Wrap = false;
    f.Viewer.Minimap = false;
    f.Show(std::wstring(1000100, L'a'));
    // Content width is 24 + 4 + gutter + cells * c, with cells capped at 1000000, so the 100 extra
    // characters add nothing.
    EXPECT_EQ(f.View.ContentWidth(), 24 + 4 + f.View.GutterWidth() + 1000000 * c);
    SCROLLINFO h{};
    h.cbSize = sizeof(h);
    h.fMask = SIF_RANGE | SIF_PAGE;
    ASSERT_TRUE(GetScrollInfo(f.View.Window(), SB_HORZ, &h));
    EXPECT_EQ(h.nMax, f.View.ContentWidth() - 1);
    f.View.ScrollTo(INT32_MAX, 0);
    // An oversized target is clamped so that the last page of the content fills the 600 px client.
    EXPECT_EQ(Inside(f.View).ScrollX, f.View.ContentWidth() - 600);
}

TEST(TextViewLayout, ColumnStopsOfTabsPairsAndWideCharacters)
{
    TextWindowFixture f(test::kWideFont);
    struct Case {
        const wchar_t* text;
        int indentSize;
        std::vector<std::int32_t> stops;
    };
    // Each list has one stop per code unit plus the end. An indent size of 0 leaves tabs at four
    // cells, and 2 puts them on even columns. For "ab\t\tc" the tabs start at columns 2 and 4 and
    // jump to 4 and 6.
    const Case cases[] = {
        {L"\t", 0, {0, 4}},
        {L"a\tb", 0, {0, 1, 4, 5}},
        {L"\tx", 2, {0, 2, 3}},
        {L"ab\t\tc", 2, {0, 1, 2, 4, 6, 7}},
        {L"\x4E2D" L"a", 0, {0, 2, 3}},  // a wide ideograph is two cells
        {L"", 0, {0}},
    };
    for (const Case& k : cases) {
        auto lang = std::make_shared<Lang>();
        lang->IndentSize = k.indentSize;
        f.Show(k.text, lang);
        std::vector<std::int32_t> stops;
        f.View.ColumnStops(0, stops);
        EXPECT_EQ(stops, k.stops) << std::wstring(k.text).size();
    }
    // A surrogate pair counts its width on its high half, its low half adds nothing.
    const std::wstring pair = L"a\xD83D\xDE00" L"b";
    f.Show(pair);
    // The pair's width comes from the same GlyphCells the view uses, so the test holds for
    // whatever the wide font measures.
    const int w = GlyphCells(pair.c_str(), 1, int(pair.size()));
    std::vector<std::int32_t> stops;
    f.View.ColumnStops(0, stops);
    EXPECT_EQ(stops, (std::vector<std::int32_t>{0, 1, 1 + w, 1 + w, 2 + w}));
}

// The rows of every line as counted from nothing: folds hide, wrap splits.
std::vector<std::int32_t> CountRows(const TextView& view, const Document& doc, bool wrap)
{
    std::vector<std::int32_t> starts;
    std::int32_t total = 0;
    for (std::int32_t line = 0; line < doc.LineCount(); ++line) {
        starts.push_back(total);
        bool hidden = false;
        // A fold hides the lines after its First up to and including its Last. The first line
        // stays visible as the fold's header.
        for (const FoldRange& f : Inside(view).CollapsedFolds) hidden = hidden || (f.First < line && line <= f.Last);
        if (hidden) continue;
        const std::int32_t w = doc.LineWidth(line);
        // Rows are the ceiling of width over WrapCells with at least one, so an empty line takes
        // one row and width 17 at 8 cells takes three.
        total += wrap ? std::max(1, (w + Inside(view).WrapCells - 1) / Inside(view).WrapCells) : 1;
    }
    // The last entry is the total row count, so starts[line + 1] - starts[line] is that line's row
    // count.
    starts.push_back(total);
    return starts;
}

TEST(TextViewLayout, RowStartsMatchAFreshCountAndRowsRoundTrip)
{
    TextWindowFixture f;
    // A fixed seed gives the same document on every run.
    std::mt19937 random(14);
    std::wstring text;
    // Nested brace blocks of lines of random widths, some with tabs and wide characters.
    for (int block = 0; block < 60; ++block) {
        text += L"f" + std::to_wstring(block) + L"() {\n";
        for (int i = 0; i < 1 + int(random() % 6); ++i) {
            const int width = int(random() % 150);
            text += std::wstring(width, L'a') + (random() % 4 == 0 ? L"\t\x4E2Dz" : L"") + L"\n";
            if (random() % 5 == 0) text += L"  if (x) {\n    y;\n  }\n";
        }
        text += L"}\n";
    }
    const auto lang = test::FoldingBraceLang();
    for (const bool wrap : {true, false}) {
        for (const bool folds : {false, true}) {
            f.Viewer.Wrap = wrap;
            f.Show(text, lang);
            f.ResizeClient(400, 10 * f.Line());
            if (folds) {
                // Asks for a collapse at every seventh line, so some of the requests land on fold
                // starts.
                for (std::int32_t line = 0; line < f.Doc.LineCount(); line += 7) f.View.Collapse(line);
                f.View.RunFold(FoldAction::Fold);
                ASSERT_FALSE(Inside(f.View).CollapsedFolds.empty());
            }
            const auto expected = CountRows(f.View, f.Doc, wrap);
            // With neither wrap nor folds a row is a line, and the view keeps no table.
            if (!wrap && !folds) {
                EXPECT_TRUE(Inside(f.View).RowStarts.empty());
            } else {
                EXPECT_EQ(Inside(f.View).RowStarts, expected) << wrap << folds;
            }
            const std::int32_t rows = f.View.RowCount();
            ASSERT_EQ(rows, expected.back());
            // Every row must map to a visible line and a sub-row inside it, and mapping back must
            // return the same row.
            for (std::int32_t row = 0; row < rows; ++row) {
                const LineAndSub at = f.View.LineOfRow(row);
                ASSERT_FALSE(f.View.IsLineHidden(at.Line)) << row;
                ASSERT_LT(at.Sub, f.View.RowsOfLine(at.Line)) << row;
                ASSERT_EQ(f.View.RowOfLine(at.Line) + at.Sub, row) << wrap << folds;
            }
        }
    }
}

TEST(TextViewLayout, ARelayoutThatCannotAllocateShowsOneRowPerLine)
{
    TextWindowFixture f;
    // Each item is three lines, giving 50 foldable brace blocks; the first is collapsed so the
    // failure has fold state to drop.
    f.Show(Lines(50, L"{\nx\n}"), test::FoldingBraceLang());
    f.View.Collapse(0);
    ASSERT_FALSE(Inside(f.View).HiddenRanges.empty());
    f.Viewer.Wrap = true;
    {
        // The scope makes the layout's allocation fail only while it lives; Hit confirms the
        // relayout reached that site.
        const test::FaultScope fault(FaultSite::LayoutAllocation);
        f.View.RelayoutAndInvalidateAll();
        ASSERT_TRUE(fault.Hit());
    }
    // After the failure the view falls back to one row per line with no folds and no hidden
    // ranges, rather than keeping a partial table.
    EXPECT_TRUE(Inside(f.View).RowStarts.empty());
    EXPECT_TRUE(Inside(f.View).CollapsedFolds.empty());
    EXPECT_TRUE(Inside(f.View).HiddenRanges.empty());
    EXPECT_EQ(f.View.RowCount(), f.Doc.LineCount());
    f.View.RelayoutAndInvalidateAll();  // the next one succeeds again
    EXPECT_FALSE(Inside(f.View).RowStarts.empty());
}

TEST(TextViewLayout, ScrollBars)
{
    TextWindowFixture f;
    // All fits: the vertical bar stays, disabled.
    f.Show(Lines(3));
    // When everything fits, the vertical bar is kept visible but disabled, so the text width does
    // not change when the bar comes and goes.
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof(bar);
    ASSERT_TRUE(GetScrollBarInfo(f.View.Window(), OBJID_VSCROLL, &bar));
    EXPECT_FALSE(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE);
    EXPECT_TRUE(bar.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);

    // Rows beyond 16 bits read back as they are.
    f.Show(Lines(200000));
    // Positions above 65535 are checked through GetScrollInfo, which carries 32-bit values.
    f.View.ScrollTo(0, 100000);
    SCROLLINFO v{};
    v.cbSize = sizeof(v);
    v.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(f.View.Window(), SB_VERT, &v));
    EXPECT_EQ(v.nPos, 100000);
    EXPECT_EQ(v.nMax, 199999);
    EXPECT_EQ(int(v.nPage), f.View.VisibleRows());

    // Wide lines without wrap show the horizontal bar; with wrap it goes, and ScrollX stays 0.
    f.Show(Lines(5, std::wstring(500, L'w')));
    // Lines of 500 cells overflow the default client width without wrap.
    EXPECT_TRUE(GetWindowLongW(f.View.Window(), GWL_STYLE) & WS_HSCROLL);
    f.View.ScrollTo(300, 0);
    EXPECT_EQ(Inside(f.View).ScrollX, 300);
    f.Viewer.Wrap = true;
    f.View.RelayoutAndInvalidateAll();
    // Turning wrap on resets the horizontal scroll and drops the horizontal bar; later horizontal
    // scrolls stay at 0.
    EXPECT_EQ(Inside(f.View).ScrollX, 0);
    EXPECT_FALSE(GetWindowLongW(f.View.Window(), GWL_STYLE) & WS_HSCROLL);
    f.View.ScrollTo(300, 0);
    EXPECT_EQ(Inside(f.View).ScrollX, 0);
}

// Counts the frame paints (WM_NCPAINT) one window receives from this thread.
class FramePaints {
public:
    // The counter is static because the hook procedure gets no instance pointer, so only one
    // FramePaints should be alive at a time.
    explicit FramePaints(HWND window)
    {
        s_window = window;
        s_count = 0;
        // A WH_CALLWNDPROC hook on this thread sees each message sent to the window before its
        // procedure runs.
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &Hook, nullptr, GetCurrentThreadId());
    }
    // Unhooks and stops matching the window, so later WM_NCPAINT messages are not counted.
    ~FramePaints()
    {
        if (hook_) UnhookWindowsHookEx(hook_);
        s_window = nullptr;
    }
    // Copies are deleted because each copy's destructor would remove the same hook.
    FramePaints(const FramePaints&) = delete;
    FramePaints& operator=(const FramePaints&) = delete;
    bool Hooked() const { return hook_ != nullptr; }
    int Count() const { return s_count; }
    void Reset() { s_count = 0; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // Messages for other windows or other kinds are passed on uncounted.
        if (code == HC_ACTION && message->hwnd == s_window && message->message == WM_NCPAINT) ++s_count;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline HWND s_window = nullptr;
    static inline int s_count = 0;
    HHOOK hook_ = nullptr;
};

SCROLLBARINFO BarInfo(HWND window, LONG object)
{
    // Failure is ignored; the zeroed result then has empty rectangles.
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof(bar);
    GetScrollBarInfo(window, object, &bar);
    return bar;
}

// The pixels along the middle of a bar, as it is drawn now.
std::vector<COLORREF> BarPixels(HWND window, LONG object)
{
    const SCROLLBARINFO bar = BarInfo(window, object);
    RECT frame{};
    GetWindowRect(window, &frame);
    // rcScrollBar is in screen coordinates, but a window DC starts at the window's top-left, so
    // the frame origin is subtracted.
    const RECT r{bar.rcScrollBar.left - frame.left, bar.rcScrollBar.top - frame.top,
                 bar.rcScrollBar.right - frame.left, bar.rcScrollBar.bottom - frame.top};
    std::vector<COLORREF> pixels;
    HDC dc = GetWindowDC(window);
    if (object == OBJID_VSCROLL) {
        // One pixel per position down the vertical centre line covers both arrows, the track and
        // the thumb.
        for (LONG y = r.top; y < r.bottom; ++y) pixels.push_back(GetPixel(dc, (r.left + r.right) / 2, y));
    } else {
        for (LONG x = r.left; x < r.right; ++x) pixels.push_back(GetPixel(dc, x, (r.top + r.bottom) / 2));
    }
    ReleaseDC(window, dc);
    return pixels;
}

// What a bar shows is what drawing the whole frame afresh shows: no thumb is left behind.
void ExpectBarsUpToDate(HWND window, bool horizontal)
{
    const std::vector<COLORREF> vertical = BarPixels(window, OBJID_VSCROLL);
    const std::vector<COLORREF> across = horizontal ? BarPixels(window, OBJID_HSCROLL) : std::vector<COLORREF>();
    // Redraws the frame and client immediately without erasing. If the two samples differ, the
    // earlier drawing was stale.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_NOERASE);
    EXPECT_EQ(vertical, BarPixels(window, OBJID_VSCROLL));
    if (horizontal) {
        EXPECT_EQ(across, BarPixels(window, OBJID_HSCROLL));
    }
}

TEST(TextViewLayout, AScrollDrawsABarOnlyWhenItsThumbMoves)
{
    TextWindowFixture f;
    const HWND window = f.View.Window();
    const int cell = f.Viewer.Ui.CellWidth;
    // Each case scrolls from one position to another and states which thumbs should move. A
    // one-row or one-pixel step in a 200000-row or 20000-cell document is below one thumb pixel.
    const struct {
        const char* name;
        bool wide;  // a first line wide enough for the horizontal bar
        std::int32_t fromX, fromRow, toX, toRow;
        bool verticalMoves, horizontalMoves;
    } cases[] = {
        {"one row in 200000", false, 0, 100000, 0, 100001, false, false},
        {"half the rows", false, 0, 100000, 0, 0, true, false},
        {"to the last row", false, 0, 0, 0, 1 << 30, true, false},
        {"one pixel across 20000 cells", true, 5000, 0, 5001, 0, false, false},
        {"half the width", true, 5000, 0, 5000 + 5000 * cell, 0, false, true},
        {"one row and half the width", true, 5000, 1000, 5000 + 5000 * cell, 1001, false, true},
        {"half the rows, one pixel across", true, 5000, 100000, 5001, 0, true, false},
        {"both far", true, 0, 0, 5000 * cell, 100000, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A first line of 20000 cells makes the horizontal bar appear; the rest keeps the document
        // at 200000 lines either way.
        f.Show(c.wide ? std::wstring(20000, L'w') + L"\n" + Lines(199999) : Lines(200000));
        f.View.ScrollTo(c.fromX, c.fromRow);
        UpdateWindow(window);
        // Forces a complete, current frame before sampling, so the samples reflect only the scroll
        // under test.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_NOERASE);
        const std::vector<COLORREF> vertical = BarPixels(window, OBJID_VSCROLL);
        const std::vector<COLORREF> horizontal = c.wide ? BarPixels(window, OBJID_HSCROLL) : std::vector<COLORREF>();
        const LONG verticalThumb = BarInfo(window, OBJID_VSCROLL).xyThumbTop;
        const LONG horizontalThumb = BarInfo(window, OBJID_HSCROLL).xyThumbTop;
        // The hook is installed after the setup paints, so it counts only what the scroll itself
        // causes.
        FramePaints paints(window);
        ASSERT_TRUE(paints.Hooked());
        f.View.ScrollTo(c.toX, c.toRow);
        UpdateWindow(window);
        // Never the whole frame; a bar whose thumb stays is not drawn at all.
        EXPECT_EQ(paints.Count(), 0);
        // A bar's pixels must change exactly when its thumb position changes, and never through a
        // whole-frame paint.
        EXPECT_EQ(BarInfo(window, OBJID_VSCROLL).xyThumbTop != verticalThumb, c.verticalMoves);
        EXPECT_EQ(BarPixels(window, OBJID_VSCROLL) != vertical, c.verticalMoves);
        if (c.wide) {
            EXPECT_EQ(BarInfo(window, OBJID_HSCROLL).xyThumbTop != horizontalThumb, c.horizontalMoves);
            EXPECT_EQ(BarPixels(window, OBJID_HSCROLL) != horizontal, c.horizontalMoves);
        }
        // The bars hold the new position either way.
        SCROLLINFO v{};
        v.cbSize = sizeof(v);
        v.fMask = SIF_POS;
        ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &v));
        // Even when nothing was drawn, the bar position matches TopRow and ScrollX.
        EXPECT_EQ(v.nPos, Inside(f.View).TopRow);
        if (c.wide) {
            SCROLLINFO h{};
            h.cbSize = sizeof(h);
            h.fMask = SIF_POS;
            ASSERT_TRUE(GetScrollInfo(window, SB_HORZ, &h));
            EXPECT_EQ(h.nPos, Inside(f.View).ScrollX);
        }
        ExpectBarsUpToDate(window, c.wide);
    }
}

// A new layout sets the bars without drawing them: the frame is drawn once, with the next paint,
// and not at all when nothing changed.
TEST(TextViewLayout, ALayoutDrawsTheBarsOnceWithTheNextPaint)
{
    TextWindowFixture f;
    const HWND window = f.View.Window();
    const struct {
        const char* name;
        int lines;
        bool scrolls;  // more lines than the window shows
    } cases[] = {
        {"a long document", 200000, true},
        {"the same again", 200000, true},
        {"all fits", 3, false},
        {"long again", 5000, true},
    };
    // Starts at 0 with a one-line document shown, so the first case always counts as a change.
    int previousLines = 0;
    f.Show(Lines(1));
    UpdateWindow(window);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FramePaints paints(window);
        ASSERT_TRUE(paints.Hooked());
        f.Show(Lines(c.lines));
        f.View.RelayoutAndInvalidateAll();
        EXPECT_EQ(paints.Count(), 0);
        UpdateWindow(window);
        // A new line count repaints the frame once on UpdateWindow; showing the same count again
        // repaints nothing.
        EXPECT_EQ(paints.Count(), c.lines == previousLines ? 0 : 1);
        previousLines = c.lines;
        SCROLLINFO v{};
        v.cbSize = sizeof(v);
        v.fMask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &v));
        EXPECT_EQ(v.nMax, c.lines - 1);
        // nPage never exceeds the row count: three lines in a taller window give a page of three.
        EXPECT_EQ(int(v.nPage), std::min(f.View.VisibleRows(), c.lines));
        const SCROLLBARINFO bar = BarInfo(window, OBJID_VSCROLL);
        EXPECT_FALSE(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE);
        EXPECT_EQ((bar.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0, !c.scrolls);
    }
}

// Row by row through a long document: the bar is drawn each time the thumb reaches another
// pixel, and what it shows is always where the thumb is.
TEST(TextViewLayout, SmallScrollsThatAddUpToAPixelDrawTheBar)
{
    TextWindowFixture f;
    const HWND window = f.View.Window();
    f.Show(Lines(50000));
    f.View.ScrollTo(0, 0);
    UpdateWindow(window);
    int thumbMoves = 0;
    // Tracks the thumb top last seen, so a redraw is checked only on the scrolls that move the
    // thumb.
    LONG drawnTop = BarInfo(window, OBJID_VSCROLL).xyThumbTop;
    constexpr std::int32_t kRows = 600;
    for (std::int32_t row = 1; row <= kRows; ++row) {
        f.View.ScrollTo(0, row);
        UpdateWindow(window);
        const LONG top = BarInfo(window, OBJID_VSCROLL).xyThumbTop;
        if (top == drawnTop) continue;
        ++thumbMoves;
        drawnTop = top;
        SCOPED_TRACE(row);
        ExpectBarsUpToDate(window, false);
    }
    EXPECT_GT(thumbMoves, 0);
    // Fewer than 60 thumb moves in 600 single-row scrolls shows that most scrolls leave the thumb
    // on the same pixel; each move is still drawn in full.
    EXPECT_LT(thumbMoves, kRows / 10);
}

TEST(TextViewLayout, TheMinimapScrollsInProportionToTheView)
{
    TextWindowFixture f;
    f.Viewer.Minimap = true;
    f.Show(Lines(1000));
    f.ResizeRows(10);
    // With 10 visible rows the minimap fits 10 * Line / 3 rows.
    const int fit = 10 * f.Line() / 3;  // minimap rows of 3 pixels
    EXPECT_EQ(f.View.MinimapScroll(), 0);
    f.View.ScrollTo(0, 990);
    // Row 990 is the last top row (1000 - 10), and it maps to the last minimap scroll, 1000 - fit.
    // Row 495 maps to 495 * (1000 - fit) / 990.
    EXPECT_EQ(f.View.MinimapScroll(), 1000 - fit);
    f.View.ScrollTo(0, 495);
    EXPECT_EQ(f.View.MinimapScroll(), 495 * (1000 - fit) / 990);
    // A press on the minimap centres the row under it.
    f.View.ScrollTo(0, 0);
    // Pixel 120 is minimap row 40; half of the 10 visible rows is taken off to centre it, giving
    // top row 35.
    f.View.MinimapScrollTo(3 * 40);
    EXPECT_EQ(Inside(f.View).TopRow, 40 - 5);
    f.Show(Lines(20));  // all of it fits the minimap
    f.View.ScrollTo(0, 10);
    EXPECT_EQ(f.View.MinimapScroll(), 0);
}

TEST(TextViewLayout, ResizingWithWrapKeepsTheTopLine)
{
    TextWindowFixture f;
    f.Viewer.Wrap = true;
    f.Show(Lines(400, std::wstring(300, L'a')));
    f.ResizeClient(700, 10 * f.Line());
    const std::int32_t line = 150;
    f.View.ScrollTo(0, f.View.RowOfLine(line));
    ASSERT_EQ(f.View.TopLine(), line);
    for (const int width : {300, 500, 900}) {
        // Every width changes how lines wrap, yet TopRow is recomputed so that the same line stays
        // first.
        f.ResizeClient(width, 10 * f.Line());
        EXPECT_EQ(f.View.TopLine(), line) << width;
        EXPECT_EQ(Inside(f.View).TopRow, f.View.RowOfLine(line)) << width;
    }
}

TEST(TextViewPercent, PostedToTheHostWithTheMarkerAndTheMainWindow)
{
    TextWindowFixture f;
    // Drains messages left by construction so that only the next Show is counted.
    f.Lister().Pump();
    f.Lister().Posted.clear();
    f.Show(L"");
    // Nothing arrives before Pump, so the percentage goes through the message queue.
    EXPECT_TRUE(f.Lister().Percentages().empty());  // posted, not sent
    f.Lister().Pump();
    auto posted = f.Lister().Percentages();
    ASSERT_EQ(posted.size(), 1u);
    // The low word holds the percent and the high word the 0xFFFE marker; an empty document reads
    // 100.
    EXPECT_EQ(posted[0].WParam, WPARAM(100) | (WPARAM(0xFFFE) << 16));
    EXPECT_EQ(posted[0].LParam, LPARAM(f.Viewer.MainWindow()));

    // Ten rows, three visible: the span is seven.
    f.ResizeRows(3);
    f.Show(Lines(10));
    f.Lister().Pump();
    f.Lister().Posted.clear();
    // With 7 scrollable rows the percent is row * 100 / 7, truncated: row 3 gives 42.
    const std::pair<int, int> steps[] = {{7, 100}, {3, 42}, {0, 0}};
    for (const auto& [row, percent] : steps) {
        f.View.ScrollTo(0, row);
        f.Lister().Pump();
        posted = f.Lister().Percentages();
        ASSERT_EQ(posted.size(), 1u) << row;
        EXPECT_EQ(LOWORD(posted[0].WParam), percent);
        f.Lister().Posted.clear();
    }
    // The same row again posts nothing.
    f.View.ScrollTo(0, 0);
    f.Lister().Pump();
    EXPECT_TRUE(f.Lister().Percentages().empty());
}

TEST(TextViewPercent, DocumentAndFoldChangesPostEvenAnEqualValue)
{
    TextWindowFixture f;
    f.Show(Lines(3, L"{\n}"), test::FoldingBraceLang());
    f.Lister().Pump();
    f.Lister().Posted.clear();
    // The fold keeps the top row, but a percentage is still posted.
    f.View.Collapse(0);
    f.Lister().Pump();
    EXPECT_EQ(f.Lister().Percentages().size(), 1u);
    // Posted was not cleared, so the count is cumulative: setting the document posts one more.
    f.View.SetDocument(&f.Doc, true);
    f.Lister().Pump();
    EXPECT_EQ(f.Lister().Percentages().size(), 2u);

    // Without a host window nothing is posted.
    f.Viewer.SetHostWindow(nullptr);
    // SetHostWindow(nullptr) came before this clear, and neither the document change nor the
    // scroll posts anything afterwards.
    f.Lister().Posted.clear();
    f.View.SetDocument(&f.Doc, false);
    f.View.ScrollTo(0, 1);
    f.Lister().Pump();
    EXPECT_TRUE(f.Lister().Percentages().empty());
}

TEST(TextViewLayout, ANewDocumentStartsWithNothingOfTheOld)
{
    TextWindowFixture f;
    f.Show(L"abcdefgh\nab(c)");
    std::vector<std::int32_t> stops;
    f.View.ColumnStops(0, stops);
    f.View.SetCaret(5, false);
    f.Key(VK_DOWN);
    // Caret, desired-column, row-end and bracket state is filled in by hand, so the reset below is
    // observable.
    Inside(f.View).RowEndCaret = 3;
    Inside(f.View).BracketDoc = &f.Doc;
    Inside(f.View).BracketStart = 11;
    Inside(f.View).BracketMatch = 13;
    ASSERT_NE(Inside(f.View).DesiredColumn, -1);
    // The viewer refills the same Document with another file: same object, same line length.
    f.Doc.SetText(L"\t\tcdefgh\nxy", *f.Viewer.ActiveLang, 4);
    // The same Document pointer is passed again, yet all per-document state must reset, including
    // the cached column stops.
    f.View.SetDocument(&f.Doc, false);
    EXPECT_EQ(Inside(f.View).DesiredColumn, -1);
    EXPECT_EQ(Inside(f.View).RowEndCaret, -1);
    EXPECT_EQ(Inside(f.View).BracketDoc, nullptr);
    EXPECT_EQ(Inside(f.View).BracketStart, -1);
    EXPECT_EQ(Inside(f.View).BracketMatch, -1);
    EXPECT_EQ(Inside(f.View).Caret, 0u);
    f.View.ColumnStops(0, stops);
    // Two tabs at tab size 4 put 'c' at column 8, so offset 2 reads column 8 rather than the old
    // text's 2.
    EXPECT_EQ(stops, (std::vector<std::int32_t>{0, 4, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(f.View.ColumnOf(2), 8);
}

TEST(TextViewQueries, CaretLineColumnAndVimStatus)
{
    TextWindowFixture f;
    // With nothing shown the caret line is 0.
    EXPECT_EQ(f.View.CaretLine(), 0);
    f.Show(L"ab\r\ncdef\nxyz");
    f.View.SetCaret(7, false);
    EXPECT_EQ(f.View.CaretLine(), 1);
    EXPECT_EQ(f.View.CaretColumn(), 3);

    EXPECT_EQ(f.View.VimStatusText(), L"");
    f.Viewer.VimMode = true;
    EXPECT_EQ(f.View.VimStatusText(), L"NORMAL");
    Inside(f.View).Vim.Count = 12;
    Inside(f.View).Vim.Pending = L'z';
    // The status is the mode name, two spaces, the count, then the pending key; a zero count is
    // left out.
    EXPECT_EQ(f.View.VimStatusText(), L"NORMAL  12z");
    f.View.SetCaret(9, true);  // a selection made outside vim reads as VISUAL
    EXPECT_EQ(f.View.VimStatusText(), L"VISUAL  12z");
    // These synced fields give vim its own selection, read as visual-line mode; with count 0 only
    // the pending key follows.
    Inside(f.View).Vim.SyncedDoc = &f.Doc;
    Inside(f.View).Vim.SyncedAnchor = 7;
    Inside(f.View).Vim.SyncedCaret = 9;
    Inside(f.View).Vim.Mode = VimModeKind::VisualLine;
    Inside(f.View).Vim.Count = 0;
    EXPECT_EQ(f.View.VimStatusText(), L"V-LINE  z");
    f.Viewer.Cursor = false;
    // With Cursor off the status is empty even though vim mode is still on.
    EXPECT_EQ(f.View.VimStatusText(), L"");
}

} // namespace
} // namespace orlix
