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
    const int h = std::max(kMinimapRow, Px(kMinimapRow));
    const int inset = Px(kMinimapInset);
    const RECT update = PaintedArea(dc, client);
    if (update.right <= left || update.top >= update.bottom) return;
    FillRectColor(dc, RECT{left, update.top, client.right, update.bottom}, sc.Background);
    DrawVLine(dc, left, update.top, update.bottom, sc.IndentGuide);
    if (!Doc) return;

    const std::int32_t first = MinimapScroll();
    const std::int32_t rows = RowCount();
    const std::int64_t visible = VisibleRows();
    FillClamped(dc, left + 1, (std::int64_t{TopRow} - first) * h, client.right,
                (visible + TopRow - first) * h, client, BlendColor(sc.Background, sc.Foreground, kMinimapViewportBlend));

    // Selection.
    const std::uint64_t selStart = SelectionStart(), selEnd = SelectionEnd();
    Painting.MinimapDc = dc;
    Painting.MinimapLeft = left;
    Painting.MinimapRight = client.right;
    Painting.MinimapInset = inset;
    Painting.MinimapRowHeight = h;
    Painting.MinimapFirst = first;
    Painting.MinimapSelection = Window() && GetFocus() == Window() ? sc.Selection : sc.SelectionInactive;
    if (selStart != selEnd) {
        const RowAndCol s = RowAndColumn(selStart);
        RowAndCol e = RowAndColumn(selEnd);
        const std::int32_t rightEdge = client.right - left - inset;
        if (e.Column == 0 && s.Row < e.Row) e = {e.Row - 1, std::max(rightEdge, 0)};
        if (s.Row == e.Row) {
            PaintMinimapSelectionRow(s.Row, s.Column, e.Column);
        } else {
            PaintMinimapSelectionRow(s.Row, s.Column, std::max(rightEdge, s.Column));
            if (s.Row + 1 < e.Row)
                FillClamped(dc, left + 1, (std::int64_t{s.Row} - first + 1) * h, client.right,
                            (std::int64_t{e.Row} - first) * h, client, Painting.MinimapSelection);
            PaintMinimapSelectionRow(e.Row, 0, e.Column);
        }
    }

    // Tokens as bars, one pixel per cell.
    const std::int64_t wm = std::max<std::int64_t>(1, std::int64_t{client.right} - Px(kMinimapRightPad) - inset - left);
    const bool wrap = Settings().Wrap && WrapCells > 0;
    const int tab = TabWidth();
    const int gap = h > 2 ? 1 : 0;
    std::int32_t tokenizedLine = -1;
    std::int32_t count = 0;
    const std::uint8_t* styles = nullptr;
    // From the first row the update region reaches; a line is coloured as far as a paint of the
    // whole strip would, from the line's first row there.
    const LineAndSub firstAt = LineOfRow(first);
    const std::int32_t skip = update.top / h;
    for (std::int32_t row = first + skip, top = skip * h; row < rows && top < update.bottom; ++row, top += h) {
        const LineAndSub at = LineOfRow(row);
        const std::int32_t length = Doc->LineLength(static_cast<size_t>(at.Line));
        const wchar_t* text = Doc->LineText(at.Line);
        const std::int64_t colStart = wrap ? std::int64_t{at.Sub} * WrapCells : 0;
        const std::int64_t colEnd = wrap ? std::min(colStart + wm, colStart + WrapCells) : wm;
        if (at.Line != tokenizedLine) {
            tokenizedLine = at.Line;
            const std::int32_t sub = at.Line == firstAt.Line ? firstAt.Sub : 0;
            // Every row of the strip that the line reaches.
            const std::int64_t p = wrap ? (std::int64_t{sub} + client.bottom / h + 1) * WrapCells : wm;
            const PaintedStyles painted =
                PaintStyles(at.Line, static_cast<std::int32_t>(std::min<std::int64_t>(length, p + 1)));
            styles = painted.Styles;
            count = painted.Count;
        }
        // Walk from the row's first character; a long line's earlier rows are skipped by its
        // columns, not by walking.
        std::int32_t i = 0;
        std::int64_t column = 0;
        if (colStart > 0) {
            const LineColumns& cols = PaintColumns(at.Line);
            i = std::min(cols.IndexAtColumn(static_cast<std::int32_t>(std::min<std::int64_t>(colStart, INT32_MAX))),
                         length);
            if (i > 0 && cols.ColumnAt(i) > colStart) --i;
            column = cols.ColumnAt(i);
        }
        while (i < count && column < colEnd) {
            const wchar_t c = text[i];
            if (c == L' ') {
                ++column;
                ++i;
                continue;
            }
            if (c == L'\t') {
                column = NextColumn(text, i, length, column, tab);
                ++i;
                continue;
            }
            const std::uint8_t style = styles[i] < kStyleCount ? styles[i] : 0;
            const std::int64_t runStart = column;
            while (i < count && text[i] != L' ' && text[i] != L'\t' && styles[i] == style && column < colEnd) {
                column = NextColumn(text, i, length, column, tab);
                ++i;
            }
            const std::int64_t c0 = std::max(runStart, colStart), c1 = std::min(column, colEnd);
            if (c0 < c1)
                FillClamped(dc, left + inset + c0 - colStart, top, left + inset + c1 - colStart, top + h - gap, client,
                            BlendColor(sc.Background, sc.StyleColors[style], kMinimapTokenBlend));
        }
    }
}

} // namespace orlix
