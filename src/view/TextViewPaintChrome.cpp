// Painting around the text: the caret (a bar, or the vim block with its character), the gutter
// with line numbers and fold chevrons, and the minimap strip.
#include "view/TextView.h"

#include "defs/Style.h"
#include "engine/GlyphWidthCache.h"
#include "view/Drawing.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace orlix {

namespace {
// The gap right of the numbers at 96 DPI.
constexpr int kNumberGapFolding = 4;
constexpr int kNumberGap = 10;
// A chevron's half size at 96 DPI, and the least.
constexpr int kChevron = 3;
constexpr int kChevronMin = 2;
// The minimap's text inset and right padding, at 96 DPI.
constexpr int kMinimapInset = 8;
constexpr int kMinimapRightPad = 4;
constexpr double kMinimapViewportBlend = 0.1;
constexpr double kMinimapTokenBlend = 0.75;

LONG ClampCoord(std::int64_t v, LONG lo, LONG hi) { return static_cast<LONG>(std::clamp<std::int64_t>(v, lo, hi)); }

// A rectangle of the minimap, with both ends held inside the client: a selection of millions
// of rows is far beyond GDI's coordinates.
void FillClamped(HDC dc, std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b, const RECT& client, Color c)
{
    const RECT rect{ClampCoord(l, client.left - 1, client.right + 1), ClampCoord(t, client.top - 1, client.bottom + 1),
                    ClampCoord(r, client.left - 1, client.right + 1), ClampCoord(b, client.top - 1, client.bottom + 1)};
    if (rect.left < rect.right && rect.top < rect.bottom) FillRectColor(dc, rect, c);
}

// The characters of one minimap row: a line's text and styles, the columns the row shows and
// the character and column its walk starts from.
struct MinimapRowText {
    const wchar_t* Text = nullptr;
    std::int32_t Length = 0;
    std::int32_t Count = 0;  // characters with styles
    const std::uint8_t* Styles = nullptr;
    std::int64_t ColStart = 0, ColEnd = 0;
    std::int32_t First = 0;
    std::int64_t FirstColumn = 0;
};

// Draws minimap rows as bars, one per run of one style and one pixel per cell.
struct MinimapBars {
    HDC Dc;
    const Scheme* Colors;
    RECT Client;
    int Left;         // x of the row's first column
    int Top, Height;  // of the row being drawn, and of its bars
    int Tab;
    MinimapRowText Row;

    void Paint() const
    {
        const MinimapRowText& r = Row;
        std::int32_t i = r.First;
        std::int64_t column = r.FirstColumn;
        while (i < r.Count && column < r.ColEnd) {
            const wchar_t c = r.Text[i];
            if (c == L' ') {
                ++column;
                ++i;
                continue;
            }
            if (c == L'\t') {
                column = NextColumn(r.Text, i, r.Length, column, Tab);
                ++i;
                continue;
            }
            const std::uint8_t style = r.Styles[i] < kStyleCount ? r.Styles[i] : 0;
            const std::int64_t runStart = column;
            while (i < r.Count && r.Text[i] != L' ' && r.Text[i] != L'\t' && r.Styles[i] == style &&
                   column < r.ColEnd) {
                column = NextColumn(r.Text, i, r.Length, column, Tab);
                ++i;
            }
            const std::int64_t c0 = std::max(runStart, r.ColStart), c1 = std::min(column, r.ColEnd);
            if (c0 < c1)
                FillClamped(Dc, Left + c0 - r.ColStart, Top, Left + c1 - r.ColStart, Top + Height, Client,
                            BlendColor(Colors->Background, Colors->StyleColors[style], kMinimapTokenBlend));
        }
    }
};

// A chevron in the pen of its kind, made on first use: one pen per kind for a whole paint.
void Chevron(HDC dc, const POINT (&points)[3], UniquePen& pen, int width, Color color)
{
    if (!pen.Valid()) pen.Reset(CreatePen(PS_SOLID, width, color));
    SelectedObject selected(dc, pen.Get());
    Polyline(dc, points, 3);
}
} // namespace

void TextView::PaintCaret(HDC dc, const PaintFrame& f)
{
    const bool vim = Settings().VimMode && Settings().Cursor;
    RECT rect{};
    if (!Settings().Cursor || !f.Focused || !(CaretVisible || vim) || !CaretRect(rect)) return;
    FillRectColor(dc, rect, f.Colors->Foreground);
    if (!vim) return;
    const std::uint64_t at = VimCursor();
    const int len = CharLenAt(at);
    if (len == 0 || Doc->Text[at] == L'\t') return;
    // Clipped to the block: a glyph that reaches past its cell would leave pixels outside the
    // cell that a move of the block repaints.
    DrawTextIn(dc, std::wstring_view(Doc->Text.data() + at, static_cast<size_t>(len)), rect, f.Colors->Background,
               Owner->Ui.EditorFonts[0].Get(), DT_SINGLELINE);
}

void TextView::PaintGutter(HDC dc, const PaintFrame& f)
{
    const Scheme& sc = *f.Colors;
    FillRectColor(dc, RECT{0, f.Update.top, f.Gutter, f.Update.bottom}, sc.Gutter);
    const int fold = Folds() ? Px(kFoldColumn) : 0;
    const bool vim = Settings().VimMode && Settings().Cursor;
    const std::int32_t current = Doc->LineFromOffset(vim ? VimCursor() : Caret);
    const std::int32_t currentRow = RowOfLine(current);
    const int numberRight = f.Gutter - fold - (fold > 0 ? Px(kNumberGapFolding) : Px(kNumberGap));
    const LangPtr lang = Owner->LangOrPlainText();
    const int k = std::max(kChevronMin, Px(kChevron));
    const int half = k / 2;
    const int penWidth = std::max(1, Px(1));
    UniquePen closedPen, openPen;
    // The text runs leave the font of the last one selected.
    SelectedObject font(dc, Owner->Ui.EditorFonts[0].Get());
    SetBkMode(dc, TRANSPARENT);
    Color textColor = kNoColor;
    std::wstring number;
    // The rows the update region reaches.
    const std::int32_t firstShown = static_cast<std::int32_t>(f.Update.top / f.LineHeight);
    std::int32_t row = TopRow + firstShown;
    for (int y = firstShown * f.LineHeight; row < f.Rows && y < f.Update.bottom; ++row, y += f.LineHeight) {
        const LineAndSub at = LineOfRow(row);
        if (at.Sub != 0) continue;
        const std::int32_t line = at.Line;
        if (Settings().LineNumbers) {
            std::int64_t shown = std::int64_t{line} + 1;
            if (Settings().RelativeNumbers && line != current)
                shown = f.Wrap ? std::llabs(std::int64_t{line} - current) : std::llabs(std::int64_t{row} - currentRow);
            number = std::to_wstring(shown);
            const Color color = line == current ? sc.LineNumberActive : sc.LineNumber;
            if (color != textColor) SetTextColor(dc, textColor = color);
            RECT box{0, y, numberRight, y + f.LineHeight};
            DrawTextW(dc, number.c_str(), static_cast<int>(number.size()), &box,
                      DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (fold > 0) {
            const int cx = f.Gutter - fold / 2;
            const int cy = y + f.LineHeight / 2;
            if (IsCollapsedAt(line)) {
                const POINT closed[3] = {{cx - half, cy - k}, {cx + half + 1, cy}, {cx - half, cy + k + 1}};
                Chevron(dc, closed, closedPen, penWidth, sc.LineNumberActive);
            } else if (Doc->IsFoldStart(*lang, CachedFoldKind, line)) {
                const POINT open[3] = {{cx - k, cy - half}, {cx, cy + half + 1}, {cx + k + 1, cy - half}};
                Chevron(dc, open, openPen, penWidth, sc.LineNumber);
            }
        }
    }
}

void TextView::PaintMinimapSelectionRow(std::int32_t row, std::int32_t firstColumn, std::int32_t endColumn)
{
    const PaintBuffers& p = Painting;
    const std::int64_t x0 = std::int64_t{p.MinimapLeft} + p.MinimapInset;
    const std::int64_t left = std::min<std::int64_t>(x0 + firstColumn, p.MinimapRight);
    const std::int64_t right = std::min<std::int64_t>(x0 + endColumn, p.MinimapRight);
    const std::int64_t top = (std::int64_t{row} - p.MinimapFirst) * p.MinimapRowHeight;
    const RECT client{p.MinimapLeft, 0, p.MinimapRight, Client().bottom};
    if (left < right) FillClamped(p.MinimapDc, left, top, right, top + p.MinimapRowHeight, client, p.MinimapSelection);
}

void TextView::PaintMinimap(HDC dc, const RECT& client)
{
    const SchemePtr schemeHold = Owner->SchemeOrBuiltin();
    const Scheme& sc = *schemeHold;
    const int left = TextRight();
    const RECT update = PaintedArea(dc, client);
    if (update.right <= left || update.top >= update.bottom) return;
    FillRectColor(dc, RECT{left, update.top, client.right, update.bottom}, sc.Background);
    DrawVLine(dc, left, update.top, update.bottom, sc.IndentGuide);
    if (!Doc) return;

    PaintBuffers& p = Painting;
    p.MinimapDc = dc;
    p.MinimapLeft = left;
    p.MinimapRight = client.right;
    p.MinimapInset = Px(kMinimapInset);
    p.MinimapRowHeight = std::max(kMinimapRow, Px(kMinimapRow));
    p.MinimapFirst = MinimapScroll();
    p.MinimapSelection = Window() && GetFocus() == Window() ? sc.Selection : sc.SelectionInactive;
    // The rows the window shows.
    const std::int64_t h = p.MinimapRowHeight;
    FillClamped(dc, left + 1, (std::int64_t{TopRow} - p.MinimapFirst) * h, client.right,
                (std::int64_t{VisibleRows()} + TopRow - p.MinimapFirst) * h, client,
                BlendColor(sc.Background, sc.Foreground, kMinimapViewportBlend));
    PaintMinimapSelection(client);
    PaintMinimapTokens(sc, client, update);
}

void TextView::PaintMinimapSelection(const RECT& client)
{
    const std::uint64_t selStart = SelectionStart(), selEnd = SelectionEnd();
    if (selStart == selEnd) return;
    const PaintBuffers& p = Painting;
    const RowAndCol s = RowAndColumn(selStart);
    RowAndCol e = RowAndColumn(selEnd);
    const std::int32_t rightEdge = client.right - p.MinimapLeft - p.MinimapInset;
    if (e.Column == 0 && s.Row < e.Row) e = {e.Row - 1, std::max(rightEdge, 0)};
    if (s.Row == e.Row) {
        PaintMinimapSelectionRow(s.Row, s.Column, e.Column);
        return;
    }
    PaintMinimapSelectionRow(s.Row, s.Column, std::max(rightEdge, s.Column));
    const std::int64_t h = p.MinimapRowHeight;
    if (s.Row + 1 < e.Row)
        FillClamped(p.MinimapDc, p.MinimapLeft + 1, (std::int64_t{s.Row} - p.MinimapFirst + 1) * h, client.right,
                    (std::int64_t{e.Row} - p.MinimapFirst) * h, client, p.MinimapSelection);
    PaintMinimapSelectionRow(e.Row, 0, e.Column);
}

void TextView::PaintMinimapTokens(const Scheme& sc, const RECT& client, const RECT& update)
{
    const PaintBuffers& p = Painting;
    const int h = p.MinimapRowHeight;
    const std::int32_t first = p.MinimapFirst;
    const std::int32_t rows = RowCount();
    const std::int64_t wm =
        std::max<std::int64_t>(1, std::int64_t{client.right} - Px(kMinimapRightPad) - p.MinimapInset - p.MinimapLeft);
    const bool wrap = Settings().Wrap && WrapCells > 0;
    MinimapBars bars{p.MinimapDc, &sc, client, p.MinimapLeft + p.MinimapInset, 0, h - (h > 2 ? 1 : 0), TabWidth(), {}};
    std::int32_t tokenizedLine = -1;
    // From the first row the update region reaches; a line is coloured as far as a paint of the
    // whole strip would, from the line's first row there.
    const LineAndSub firstAt = LineOfRow(first);
    const std::int32_t skip = update.top / h;
    for (std::int32_t row = first + skip, top = skip * h; row < rows && top < update.bottom; ++row, top += h) {
        const LineAndSub at = LineOfRow(row);
        MinimapRowText& text = bars.Row;
        text.Length = Doc->LineLength(at.Line);
        text.Text = Doc->LineText(at.Line);
        text.ColStart = wrap ? std::int64_t{at.Sub} * WrapCells : 0;
        text.ColEnd = wrap ? std::min(text.ColStart + wm, text.ColStart + WrapCells) : wm;
        if (at.Line != tokenizedLine) {
            tokenizedLine = at.Line;
            const std::int32_t sub = at.Line == firstAt.Line ? firstAt.Sub : 0;
            // Every row of the strip that the line reaches.
            const std::int64_t reach = wrap ? (std::int64_t{sub} + client.bottom / h + 1) * WrapCells : wm;
            const PaintedStyles painted =
                PaintStyles(at.Line, static_cast<std::int32_t>(std::min<std::int64_t>(text.Length, reach + 1)));
            text.Styles = painted.Styles;
            text.Count = painted.Count;
        }
        // Walk from the row's first character; a long line's earlier rows are skipped by its
        // columns, not by walking.
        text.First = 0;
        text.FirstColumn = 0;
        if (text.ColStart > 0) {
            const LineColumns& cols = PaintColumns(at.Line);
            text.First = std::min(
                cols.IndexAtColumn(static_cast<std::int32_t>(std::min<std::int64_t>(text.ColStart, INT32_MAX))),
                text.Length);
            if (text.First > 0 && cols.ColumnAt(text.First) > text.ColStart) --text.First;
            text.FirstColumn = cols.ColumnAt(text.First);
        }
        bars.Top = top;
        bars.Paint();
    }
}

} // namespace orlix
