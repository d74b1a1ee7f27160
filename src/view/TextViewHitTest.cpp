// Mapping between text offsets, cell columns, visual rows and client pixels: column lookups,
// the hit tests (point to offset, the word at an offset, the link under a point), the caret
// rectangle and scrolling a position into view.
#include "view/TextView.h"

#include "defs/Style.h"
#include "view/LinkOpening.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace orlix {

namespace {
// LinkAt colours at most this many characters past the point.
constexpr std::int32_t kLinkLookAhead = 8192;
// The caret bar at 96 DPI.
constexpr int kCaretBar = 2;
// CaretRect takes the larger of kCaretBar and this value scaled by Px as the bar's width.
constexpr int kCaretBarMin = 1;
// Margins that EnsureVisible keeps at the right edge, in cells.
constexpr std::int64_t kMinimalMarginCells = 2;
constexpr std::int64_t kCentredMarginCells = 4;

// Rounds toward negative infinity, unlike plain division: FloorDiv(-1, 16) is 0 - 1 = -1 where -1
// / 16 is 0, so a point just above the window maps to the row above TopRow.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

} // namespace

// The index is capped at the line's length, so an offset past the line's text takes the column of
// the line's end.
std::int32_t TextView::ColumnOf(std::uint64_t offset) const
{
    if (!Doc) return 0;
    const std::int32_t line = Doc->LineFromOffset(offset);
    const std::uint64_t start = Doc->LineStarts[static_cast<size_t>(line)];
    const std::uint64_t index = offset > start ? offset - start : 0;
    const LineColumns& columns = ColumnsOf(line);
    return columns.ColumnAt(static_cast<std::int32_t>(std::min<std::uint64_t>(index, columns.Length())));
}

RowAndCol TextView::RowAndColumn(std::uint64_t offset) const
{
    if (!Doc) return {};
    const std::int32_t line = Doc->LineFromOffset(offset);
    const std::int32_t row = RowOfLine(line);
    std::int32_t c = ColumnOf(offset);
    // Unwrapped, each line is one row and the column is taken as it is.
    if (!Settings().Wrap || WrapCells == 0) return {row, c};
    const std::int32_t w = WrapCells;
    // The sub-row is column divided by wrap width, capped at the line's last row: with w = 80 and
    // c = 165 it is row + 2, column 5.
    std::int32_t sub = std::min(std::max(RowsOfLine(line) - 1, 0), c / w);
    // A caret flagged as sitting at a row's end stays there: with c = 160 and w = 80 it shows as
    // sub-row 1, column 80, not sub-row 2, column 0.
    if (static_cast<std::int64_t>(offset) == RowEndCaret && c == w * sub && sub > 0) --sub;
    return {row + sub, c - w * sub};
}

// Starts from IndexAtColumn's index and steps back one when the earlier boundary is strictly
// nearer: boundaries at 4 and 8 with column 5 give the earlier one, column 6 keeps the later one.
std::int32_t TextView::NearestIndex(std::int32_t line, std::int64_t column) const
{
    const LineColumns& columns = ColumnsOf(line);
    const std::int32_t length = columns.Length();
    const std::int32_t c = Saturate32(std::max<std::int64_t>(column, 0));
    std::int32_t n = columns.IndexAtColumn(c);
    if (n > 0 && n <= length) {
        const std::int32_t after = columns.ColumnAt(n);
        // Strictly nearer the earlier boundary; a tie goes to the later one.
        if (after > c && c - columns.ColumnAt(n - 1) < after - c) --n;
    }
    n = std::min(n, length);
    // An index on a low surrogate moves past it, so a surrogate pair is never split.
    if (n > 0 && n < length && IsLowSurrogate(Doc->LineText(line)[n])) ++n;
    return n;
}

std::uint64_t TextView::OffsetAtColumn(std::int32_t line, std::int64_t column) const
{
    if (!Doc) return 0;
    // Any line out of range is clamped to the first or the last.
    line = std::clamp(line, 0, LineCount() - 1);
    return Doc->LineStarts[static_cast<size_t>(line)] + static_cast<std::uint64_t>(NearestIndex(line, column));
}

std::uint64_t TextView::HitTest(int x, int y, bool* atRowEnd) const
{
    if (atRowEnd) *atRowEnd = false;
    if (!Doc) return 0;
    // Pixel y becomes a visual row: whole line heights below the window's top, plus TopRow.
    const std::int64_t row = FloorDiv(y, std::max(1, Owner->Ui.LineHeight)) + TopRow;
    if (row < 0) return 0;
    // Points below the last row hit the end of the text.
    if (row >= RowCount()) return TextLength();
    const LineAndSub at = LineOfRow(static_cast<std::int32_t>(row));
    const bool wrap = Settings().Wrap && WrapCells > 0;
    // A wrapped row starts Sub wrap widths into its line; unwrapped rows are shifted by ScrollX
    // pixels instead.
    const std::int64_t base = wrap ? std::int64_t{at.Sub} * WrapCells : 0;
    const std::int64_t shift = wrap ? 0 : ScrollX;
    const std::int64_t cell = std::max(1, Owner->Ui.CellWidth);
    std::int64_t c = base;
    // Adding half a cell rounds to the nearest boundary: a point more than half a character wide
    // into a character hits the boundary after it. Points left of the text keep the row's first
    // column.
    if (x >= TextLeft()) c = base + (cell / 2 + shift + x - Px(kTextMargin) - GutterWidth()) / cell;
    bool pastRow = false;
    if (wrap && c >= base + WrapCells) {
        c = base + WrapCells;  // a point right of a wrapped row stays in that row
        pastRow = at.Sub < RowsOfLine(at.Line) - 1;
    }
    const std::uint64_t offset = Doc->LineStarts[static_cast<size_t>(at.Line)] +
                                 static_cast<std::uint64_t>(NearestIndex(at.Line, c));
    // Set only when a point right of a non-last wrapped row lands exactly on the wrap boundary, so
    // the caller can keep the caret at that row's end.
    if (atRowEnd && pastRow) *atRowEnd = ColumnOf(offset) == c;
    return offset;
}

// A character that is not a plain word character gives a one-character range; at or past the
// line's end the range is empty.
TextRange TextView::WordAt(std::uint64_t offset) const
{
    if (!Doc) return {};
    const std::int32_t line = Doc->LineFromOffset(offset);
    const std::uint64_t lineStart = Doc->LineStarts[static_cast<size_t>(line)];
    const std::uint64_t lineEnd = lineStart + static_cast<std::uint64_t>(Doc->LineLength(static_cast<size_t>(line)));
    const std::uint64_t p = std::min(offset, lineEnd);
    const wchar_t* text = Doc->Text.data();
    TextRange range{p, p};
    if (p >= lineEnd) return range;
    if (!IsPlainWordChar(text[p])) {
        range.End = p + 1;
        return range;
    }
    while (range.Start > lineStart && IsPlainWordChar(text[range.Start - 1])) --range.Start;
    while (range.End < lineEnd && IsPlainWordChar(text[range.End])) ++range.End;
    return range;
}

TextRange TextView::WordAtPoint(std::uint64_t offset, bool atRowEnd) const
{
    // At a row's end the word before the boundary is taken, not the one starting the next row.
    return WordAt(atRowEnd && offset > 0 ? PrevCharStart(offset) : offset);
}

const std::uint8_t* TextView::LineStyles(std::int32_t line, std::int32_t count)
{
    std::int32_t styled = 0;
    return Layout().Styles(*Doc, *Owner->LangOrPlainText(), line, count, false, styled);
}

std::wstring TextView::LinkAt(int x, int y)
{
    if (!Doc || x < GutterWidth() || (Settings().Minimap && x >= TextRight()) || y < 0) return {};
    // The point moves half a cell left so that HitTest's rounding lands on the start of the
    // character under it.
    const std::uint64_t d = HitTest(x - Owner->Ui.CellWidth / 2, y);
    const std::int32_t line = Doc->LineFromOffset(d);
    const std::uint64_t start = Doc->LineStarts[static_cast<size_t>(line)];
    const std::int32_t length = Doc->LineLength(static_cast<size_t>(line));
    const auto pos = static_cast<std::int32_t>(std::min<std::uint64_t>(d - start, static_cast<std::uint64_t>(length)));
    // Only up to kLinkLookAhead characters past the point are coloured, so a link longer than that
    // ends at the limit.
    const std::int32_t limit = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{pos} + kLinkLookAhead, length));
    // At the line's end no character lies under the point.
    if (pos >= limit) return {};
    const std::uint8_t* styles = LineStyles(line, limit);
    if (styles[pos] != Style::Link) return {};
    std::int32_t i = pos;
    std::int32_t j = pos + 1;
    while (i > 0 && styles[i - 1] == Style::Link) --i;
    while (j < limit && styles[j] == Style::Link) ++j;
    std::wstring_view link(Doc->LineText(line) + i, static_cast<size_t>(j - i));
    // The angle brackets are stripped only when a character would remain.
    if (link.size() > 1 && link.front() == L'<') link.remove_prefix(1);
    if (link.size() > 1 && link.back() == L'>') link.remove_suffix(1);
    return OpenableLink(link);
}

void TextView::EnsureVisible(std::uint64_t offset, bool minimal)
{
    if (!Doc) return;
    RevealLine(Doc->LineFromOffset(offset));
    // The row as the caret is drawn, so that a caret at the end of a row n wrap widths wide
    // counts on that row.
    const std::int64_t g = RowAndColumn(offset).Row;
    const std::int64_t t = TopRow;
    const std::int64_t v = VisibleRows();
    std::int64_t top = t;
    // Minimal scrolling moves the view just far enough; otherwise an off-screen row is placed a
    // third of the way down: v = 30, g = 100 gives top 90.
    if (minimal) {
        if (g < t)
            top = g;
        else if (g >= t + v)
            top = g - v + 1;
    } else if (g < t || g >= t + v) {
        top = g - v / 3;
    }
    std::int64_t s = ScrollX;
    if (!Settings().Wrap) {
        const std::int64_t cell = Owner->Ui.CellWidth;
        const std::int64_t x = std::int64_t{ColumnOf(offset)} * cell;
        const std::int64_t w = std::int64_t{TextRight()} - Px(kTextMargin) - GutterWidth();
        // Minimal keeps two cells of margin at the right: w = 800, cell = 8, x = 1000, s = 0 gives
        // s = 1000 + 16 - 800 = 216. Otherwise the column goes a third of the way in.
        if (minimal) {
            if (x < s)
                s = x;
            else if (x > s + w - kMinimalMarginCells * cell)
                s = x + kMinimalMarginCells * cell - w;
        } else if (x < s || x > s + w - kCentredMarginCells * cell) {
            s = std::max<std::int64_t>(0, x - w / 3);
        }
    }
    // ScrollTo clamps both values to the scroll ranges.
    ScrollTo(Saturate32(s), Saturate32(top));
}

bool TextView::CaretRect(RECT& rect) const
{
    if (!Doc) return false;
    // The block caret of vim mode sits on VimCursor; otherwise a bar sits at Caret.
    const bool block = Settings().VimMode && Settings().Cursor;
    const std::uint64_t position = block ? VimCursor() : Caret;
    const RowAndCol rc = RowAndColumn(position);
    if (rc.Row < TopRow || rc.Row >= std::int64_t{TopRow} + VisibleRows()) return false;
    const std::int64_t cell = Owner->Ui.CellWidth;
    const std::int64_t x = std::int64_t{Px(kTextMargin)} + GutterWidth() + rc.Column * cell - (Settings().Wrap ? 0 : ScrollX);
    // A caret scrolled sideways under the gutter or past the text area is not shown.
    if (x < GutterWidth() || x >= TextRight()) return false;
    std::int64_t width = std::max(kCaretBar, Px(kCaretBarMin));
    if (block) {
        const int len = CharLenAt(position);
        // The block spans every column of the character under it, at least one cell: a tab over
        // four columns gives four cells. With no character there, it is one cell.
        width = len == 0 ? cell : std::max(1, ColumnOf(position + static_cast<std::uint64_t>(len)) - ColumnOf(position)) * cell;
    }
    const std::int64_t lh = Owner->Ui.LineHeight;
    rect.left = Saturate32(x);
    rect.top = Saturate32((rc.Row - TopRow) * lh);
    rect.right = Saturate32(x + width);
    rect.bottom = Saturate32((rc.Row - TopRow + 1) * lh);
    return true;
}

} // namespace orlix
