// What a change of the view repaints. The view remembers what its window shows (as of the last
// full paint, or the last change it repainted), and a change repaints only where that differs:
// the caret's cell, the rows the caret line leaves and enters, the old and new selection (in the
// minimap too), bracket pair and word occurrences, and the gutter when line numbers are relative
// to the caret. A scroll by fewer rows than show moves what the window shows and repaints the rows
// that come into view, the caret's cell where it was and where it is, and the minimap; a sideways
// scroll, a new layout, the focus or anything not tracked repaints the whole window.
#include "view/TextView.h"

#include "view/ViewTestSeams.h"
#include "view/WinHandles.h"

#include <algorithm>
#include <utility>

namespace orlix {

TextView::PaintedState TextView::PaintedStateNow()
{
    PaintedState s;
    s.Known = true;
    s.Doc = Doc;
    s.TopRow = TopRow;
    s.ScrollX = ScrollX;
    s.Anchor = Anchor;
    s.Caret = Caret;
    s.Generation = LayoutGeneration();
    if (!Doc) return s;
    s.Current = VimCursor();
    s.HasCaretBox = CaretRect(s.CaretBox);
    if (Anchor == Caret && (Settings().Cursor || Caret != 0)) {
        UpdateBracketPair();
        s.BracketA = BracketStart;
        s.BracketB = BracketMatch;
    }
    s.GuideColumn = Settings().ColumnGuide ? ColumnOf(Caret) : -1;
    const std::wstring_view pattern = OccurrencePattern(s.WholeWord);
    if (!pattern.empty()) {
        s.PatternStart = SelectionStart();
        s.PatternLength = static_cast<std::uint32_t>(pattern.size());
    }
    return s;
}

void TextView::InvalidateAll()
{
    Painted.Known = false;  // the next full paint tells again
    if (Window()) InvalidateRect(Window(), nullptr, FALSE);
}

void TextView::NoteFullPaint() { Painted = PaintedStateNow(); }

bool TextView::ScrollShownRows(std::int64_t rows)
{
    // Only what the window shows as known can move: nothing may wait to be painted.
    if (!Painted.Known || rows == 0 || (rows < 0 ? -rows : rows) >= RowsShown() || GetUpdateRect(Window(), nullptr, FALSE))
        return false;
    const int dy = static_cast<int>(rows) * std::max(1, Owner->Ui.LineHeight);
    const RECT client = Client();
    const RECT area{0, 0, TextRight(), client.bottom};
    if (ScrollWindowEx(Window(), 0, dy, &area, &area, nullptr, nullptr, SW_INVALIDATE) == ERROR) return false;
    // The minimap's rows follow the view in proportion, not row by row.
    if (Settings().Minimap) {
        const RECT strip{area.right, 0, client.right, client.bottom};
        InvalidateRect(Window(), &strip, FALSE);
    }
    // The caret's cell moved with the pixels, but a row cut by the window's edge shows no caret
    // and a row that comes whole into view shows it whole: unless it lands where a paint draws
    // it, where it was drawn and where it is drawn now are painted again.
    RECT moved = Painted.CaretBox;
    OffsetRect(&moved, 0, dy);
    RECT now{};
    const bool hasNow = CaretRect(now);
    if (Painted.HasCaretBox != hasNow || (hasNow && !EqualRect(&moved, &now))) {
        if (Painted.HasCaretBox) InvalidateRect(Window(), &moved, FALSE);
        if (hasNow) InvalidateRect(Window(), &now, FALSE);
    }
    Painted.HasCaretBox = hasNow;
    Painted.CaretBox = now;
    Painted.TopRow = TopRow;
    return true;
}

void TextView::InvalidateCaret() const
{
    RECT box{};
    if (Window() && CaretRect(box)) InvalidateRect(Window(), &box, FALSE);
}

std::int32_t TextView::RowsShown() const
{
    const int lh = std::max(1, Owner->Ui.LineHeight);
    return std::max<std::int32_t>(1, (Client().bottom + lh - 1) / lh);
}

namespace {
void AddRect(HRGN into, const RECT& r)
{
    if (r.left >= r.right || r.top >= r.bottom) return;
    UniqueRegion part(CreateRectRgnIndirect(&r));
    if (part.Valid()) CombineRgn(into, into, part.Get(), RGN_OR);
}
} // namespace

void TextView::InvalidateRows(HRGN into, std::int64_t first, std::int64_t last) const
{
    first = std::max<std::int64_t>(first, TopRow);
    last = std::min<std::int64_t>(last, std::int64_t{TopRow} + RowsShown() - 1);
    if (first > last) return;
    const std::int64_t lh = std::max(1, Owner->Ui.LineHeight);
    AddRect(into, RECT{0, static_cast<LONG>((first - TopRow) * lh), TextRight(), static_cast<LONG>((last - TopRow + 1) * lh)});
}

void TextView::InvalidateLines(HRGN into, std::int32_t first, std::int32_t last) const
{
    if (first > last) std::swap(first, last);
    const std::int64_t lastRow = std::int64_t{RowOfLine(last)} + std::max(1, RowsOfLine(last)) - 1;
    InvalidateRows(into, RowOfLine(first), lastRow);
}

void TextView::InvalidateMinimapRows(HRGN into, std::int64_t first, std::int64_t last) const
{
    if (!Settings().Minimap) return;
    const std::int64_t h = std::max(kMinimapRow, Px(kMinimapRow));
    const RECT client = Client();
    const std::int64_t top = std::max<std::int64_t>((first - MinimapScroll()) * h, 0);
    const std::int64_t bottom = std::min<std::int64_t>((last - MinimapScroll() + 1) * h, client.bottom);
    if (top < bottom) AddRect(into, RECT{TextRight(), static_cast<LONG>(top), client.right, static_cast<LONG>(bottom)});
}

void TextView::InvalidateTextSpan(HRGN into, std::uint64_t from, std::uint64_t to) const
{
    if (from >= to) return;
    InvalidateLines(into, Doc->LineFromOffset(from), Doc->LineFromOffset(to));
    // The minimap draws a selection's end rows apart from its middle ones: one row more each side.
    InvalidateMinimapRows(into, std::int64_t{RowAndColumn(from).Row} - 1, std::int64_t{RowAndColumn(to).Row} + 1);
}

void TextView::InvalidateOccurrences(HRGN into, std::uint64_t start, std::uint32_t length)
{
    if (length == 0) return;
    const std::wstring_view pattern(Doc->Text.data() + start, length);
    const std::int32_t rows = RowCount();
    const std::int64_t end = std::min<std::int64_t>(std::int64_t{TopRow} + RowsShown(), rows);
    const LineAndSub top = LineOfRow(TopRow);
    std::int32_t previous = -1;
    for (std::int64_t row = TopRow; row < end; ++row) {
        const LineAndSub at = LineOfRow(static_cast<std::int32_t>(row));
        if (at.Line == previous) continue;
        previous = at.Line;
        // Where a paint looks for the word: its coloured part, and a word starting within it.
        const std::int32_t count = PaintedPrefix(at.Line, at.Line == top.Line ? top.Sub : 0);
        const std::int32_t length32 = Doc->LineLength(static_cast<size_t>(at.Line));
        const auto reach = static_cast<size_t>(std::min<std::int64_t>(length32, std::int64_t{count} + length));
        const std::wstring_view text(Doc->LineText(at.Line), reach);
        if (text.find(pattern) != std::wstring_view::npos) InvalidateLines(into, at.Line, at.Line);
    }
}

void TextView::InvalidateChanges()
{
    if (!Window()) return;
    const PaintedState was = Painted;
    const PaintedState now = PaintedStateNow();
    if (!was.Known || !Doc || was.Doc != Doc || was.TopRow != now.TopRow || was.ScrollX != now.ScrollX ||
        was.GuideColumn != now.GuideColumn || was.Generation != now.Generation) {
        InvalidateAll();
        return;
    }
    // Gathered in one region: each invalidation is a call into the window system.
    UniqueRegion region(CreateRectRgn(0, 0, 0, 0));
    if (!region.Valid()) {
        InvalidateAll();
        return;
    }
    HRGN into = region.Get();
    if (was.HasCaretBox) AddRect(into, was.CaretBox);
    if (now.HasCaretBox) AddRect(into, now.CaretBox);

    // The current-line band, on every row of the caret's line while nothing is selected.
    const std::int32_t wasLine = Doc->LineFromOffset(was.Caret), nowLine = Doc->LineFromOffset(now.Caret);
    if (wasLine != nowLine || (was.Anchor == was.Caret) != (now.Anchor == now.Caret)) {
        InvalidateLines(into, wasLine, wasLine);
        InvalidateLines(into, nowLine, nowLine);
    }
    // The current line number: the vim cursor's line in vim mode.
    const std::int32_t wasCurrent = Doc->LineFromOffset(was.Current), nowCurrent = Doc->LineFromOffset(now.Current);
    if (wasCurrent != nowCurrent) {
        InvalidateLines(into, wasCurrent, wasCurrent);
        InvalidateLines(into, nowCurrent, nowCurrent);
        if (Settings().LineNumbers && Settings().RelativeNumbers) {
            AddRect(into, RECT{0, 0, GutterWidth(), Client().bottom});
        }
    }

    // The selection: what one of the two covers and the other does not.
    const std::uint64_t a0 = SelectionStartOf(was.Anchor, was.Caret), a1 = SelectionEndOf(was.Anchor, was.Caret);
    const std::uint64_t b0 = SelectionStartOf(now.Anchor, now.Caret), b1 = SelectionEndOf(now.Anchor, now.Caret);
    if (a0 != b0 || a1 != b1) {
        if (a0 == a1) {
            InvalidateTextSpan(into, b0, b1);
        } else if (b0 == b1) {
            InvalidateTextSpan(into, a0, a1);
        } else {
            InvalidateTextSpan(into, std::min(a0, b0), std::max(a0, b0));
            InvalidateTextSpan(into, std::min(a1, b1), std::max(a1, b1));
        }
    }

    if (was.BracketA != now.BracketA || was.BracketB != now.BracketB) {
        for (const std::int64_t offset : {was.BracketA, was.BracketB, now.BracketA, now.BracketB}) {
            if (offset < 0) continue;
            const std::int32_t line = Doc->LineFromOffset(static_cast<std::uint64_t>(offset));
            InvalidateLines(into, line, line);
        }
    }

    if (was.PatternStart != now.PatternStart || was.PatternLength != now.PatternLength ||
        was.WholeWord != now.WholeWord) {
        InvalidateOccurrences(into, was.PatternStart, was.PatternLength);
        InvalidateOccurrences(into, now.PatternStart, now.PatternLength);
    }
    RECT box{};
    if (GetRgnBox(into, &box) != NULLREGION) InvalidateRgn(Window(), into, FALSE);
    Painted = now;
}

void TextView::InvalidateChangesAndStatus()
{
    FaultPoint(FaultSite::RepaintRequest);
    InvalidateChanges();
    Owner->InvalidateStatusBar();
}

} // namespace orlix
