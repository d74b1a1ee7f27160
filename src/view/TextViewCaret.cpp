// The caret and the selection: moves, the navigation keys, the blink timer and the commands
// select all, go to line, go to bracket and select to bracket. A caret never stops between
// the halves of a surrogate pair.
#include "view/TextView.h"

#include "view/KeyboardInput.h"
#include "view/ViewTestSeams.h"

#include <algorithm>

namespace orlix {

namespace {
// The caret blinks at this rate when the system reports 0.
constexpr UINT kDefaultBlinkMs = 530;

// Only space and tab count as blanks, so word moves never skip over a line break through this
// test.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

UINT SystemBlinkTime() { return GetCaretBlinkTime(); }
// Tests swap this source through SetBlinkTimeSourceForTesting; RestartCaretBlink reads it each
// time the blink restarts.
BlinkTimeSource g_blinkTime = &SystemBlinkTime;
} // namespace

// INFINITE means the system wants no blinking and gives 0, which RestartCaretBlink takes as "stop
// the timer"; 0 gives kDefaultBlinkMs, so 0 becomes 530 and 400 stays 400.
UINT CaretBlinkPeriod(UINT systemBlinkTime)
{
    if (systemBlinkTime == INFINITE) return 0;
    return systemBlinkTime ? systemBlinkTime : kDefaultBlinkMs;
}

// A null source restores the system source, so a test can undo its override with nullptr.
void SetBlinkTimeSourceForTesting(BlinkTimeSource source) { g_blinkTime = source ? source : &SystemBlinkTime; }

// Gives 0 past the text or on the line break after a line's last character, 2 for a high surrogate
// followed by a low one inside the line, else 1; callers wrap it in max(1, ...) so a line break
// still counts as one step.
int TextView::CharLenAt(std::uint64_t offset) const
{
    if (!Doc || offset >= TextLength()) return 0;
    const std::int32_t line = Doc->LineFromOffset(offset);
    const std::uint64_t end = Doc->LineStarts[static_cast<size_t>(line)] +
                              static_cast<std::uint64_t>(Doc->LineLength(static_cast<size_t>(line)));
    if (offset >= end) return 0;
    const wchar_t* text = Doc->Text.data();
    return IsHighSurrogate(text[offset]) && offset + 1 < end && IsLowSurrogate(text[offset + 1]) ? 2 : 1;
}

// Offsets 0 and 1 both give 0, and offsets past the text are clamped first; a complete surrogate
// pair is stepped over as one unit, while a lone low surrogate steps back by one.
std::uint64_t TextView::PrevCharStart(std::uint64_t offset) const
{
    if (offset <= 1 || !Doc) return 0;
    offset = std::min<std::uint64_t>(offset, TextLength());
    const wchar_t* text = Doc->Text.data();
    if (offset >= 2 && IsLowSurrogate(text[offset - 1]) && IsHighSurrogate(text[offset - 2])) return offset - 2;
    return offset - 1;
}

std::uint64_t TextView::VimCursor() const
{
    return Settings().VimMode && Settings().Cursor && VimInSync() ? Vim.Cursor : Caret;
}

// The caret is forced on and the timer restarted, so after a move the caret is shown for a full
// period before it next hides; the repaint is only needed when it was in its hidden phase.
void TextView::RestartCaretBlink()
{
    const bool hidden = !CaretVisible;
    CaretVisible = true;
    if (!Settings().Cursor || !Window()) return;
    const UINT period = CaretBlinkPeriod(g_blinkTime());
    if (period == 0)
        blinkTimer_.Stop();
    else
        blinkTimer_.Start(Window(), kCaretBlinkTimer, period);
    if (hidden) InvalidateCaret();
}

void TextView::UpdateCaretMode()
{
    // RestartCaretBlink returns before touching the timer when the cursor setting is off, so the
    // timer has to be stopped here or it would keep firing.
    if (!Settings().Cursor) blinkTimer_.Stop();
    RestartCaretBlink();
    InvalidateAll();
}

// Clearing RowEndCaret and DesiredColumn makes the next vertical move start from the caret's new
// column rather than a remembered one.
void TextView::SetCaret(std::uint64_t offset, bool extend)
{
    offset = std::min(offset, TextLength());
    Caret = offset;
    if (!extend) Anchor = offset;
    RowEndCaret = -1;
    DesiredColumn = -1;
    EnsureVisible(offset, true);
    RestartCaretBlink();
    InvalidateChangesAndStatus();
}

void TextView::MoveRows(std::int32_t n, bool extend)
{
    if (!Doc) return;
    const RowAndCol from = RowAndColumn(Caret);
    // The remembered column keeps a run of Up or Down presses on one column across shorter lines;
    // it is stored again at the end because nothing in between should reset it.
    const std::int32_t d = DesiredColumn >= 0 ? DesiredColumn : from.Column;
    const std::int64_t target = std::int64_t{from.Row} + n;
    std::uint64_t offset = 0;
    // Moving below the last row lands at the end of the text, and above the first row (negative
    // target) leaves offset 0.
    if (target >= RowCount()) {
        offset = TextLength();
    } else if (target >= 0) {
        const LineAndSub at = LineOfRow(static_cast<std::int32_t>(target));
        std::int64_t column = d;
        if (Settings().Wrap && WrapCells > 0) {
            // The row's share of the line: a column past a wrapped row's end stays in that row,
            // the last row takes the column as it is.
            const std::int64_t w = WrapCells;
            const bool lastRow = at.Sub >= RowsOfLine(at.Line) - 1;
            // With WrapCells 80 and d 100: on non-last row Sub 1 the column is min(100, 79) + 80 =
            // 159, on last row Sub 2 it is 100 + 160 = 260.
            column = (lastRow ? std::int64_t{d} : std::min<std::int64_t>(d, w - 1)) + at.Sub * w;
        }
        offset = OffsetAtColumn(at.Line, column);
    }
    Caret = offset;
    if (!extend) Anchor = offset;
    RowEndCaret = -1;
    EnsureVisible(offset, true);
    RestartCaretBlink();
    InvalidateChangesAndStatus();
    DesiredColumn = d;
}

// Needs a caret past lineStart. Skips blanks back, then either stops at the line start, steps back
// one character (pair-aware) if that is not a word character, or goes to the start of the word; in
// "foo  bar" from offset 5 it skips to 3 and then to 0.
std::uint64_t TextView::WordLeft(std::uint64_t caret, std::uint64_t lineStart) const
{
    const wchar_t* text = Doc->Text.data();
    std::uint64_t p = caret;
    while (p > lineStart && IsBlank(text[p - 1])) --p;
    if (p == lineStart) return p;
    if (!IsPlainWordChar(text[p - 1])) return std::max(lineStart, PrevCharStart(p));
    while (p > lineStart && IsPlainWordChar(text[p - 1])) --p;
    return p;
}

// Needs a caret before lineEnd. Crosses a whole word or one character, then the blanks after it;
// in "foo  bar" from 0 it stops at 5, the start of "bar".
std::uint64_t TextView::WordRight(std::uint64_t caret, std::uint64_t lineEnd) const
{
    const wchar_t* text = Doc->Text.data();
    std::uint64_t p = caret;
    if (IsPlainWordChar(text[p])) {
        while (p < lineEnd && IsPlainWordChar(text[p])) ++p;
    } else {
        p += std::max(1, CharLenAt(p));
    }
    while (p < lineEnd && IsBlank(text[p])) ++p;
    return p;
}

// rowEnd is only written when End lands exactly on a wrap boundary, which the caller uses to draw
// the caret at the end of that row instead of the start of the next.
std::uint64_t TextView::HomeEndTarget(UINT virtualKey, std::int64_t& rowEnd) const
{
    const bool home = virtualKey == VK_HOME;
    const std::int32_t line = CaretLine();
    const std::uint64_t lineStart = Doc->LineStarts[static_cast<size_t>(line)];
    const std::int32_t length = Doc->LineLength(static_cast<size_t>(line));
    const std::uint64_t lineEnd = lineStart + static_cast<std::uint64_t>(length);
    std::uint64_t target = home ? lineStart : lineEnd;
    if (Settings().Wrap && Settings().WrapHomeEnd && WrapCells > 0) {
        const std::int64_t w = WrapCells;
        // m is the caret's wrapped row within its line, counted from 0.
        const std::int64_t m = RowAndColumn(Caret).Row - RowOfLine(line);
        if (home) {
            target = OffsetAtColumn(line, m * w);
        } else if (m < RowsOfLine(line) - 1) {
            const std::uint64_t p = OffsetAtColumn(line, (m + 1) * w);
            // When the offset found sits exactly at the boundary column it becomes the target;
            // otherwise the target is one column before the boundary.
            if (ColumnOf(p) == (m + 1) * w) {
                target = p;
                rowEnd = static_cast<std::int64_t>(p);
            } else {
                target = OffsetAtColumn(line, (m + 1) * w - 1);
            }
            // Already at the end of this row: the next End goes on to the end of the line.
            if (target == Caret) target = lineEnd;
        }
    }
    // Smart Home alternates: with "    x" a caret at 7 goes to 4, and a second press from 4 keeps
    // the line start; a line of only blanks stays at its start.
    if (home && Settings().SmartHome && target == lineStart && length > 0) {
        const wchar_t* text = Doc->LineText(line);
        std::int32_t first = 0;
        while (first < length && IsBlank(text[first])) ++first;
        if (first < length && Caret != lineStart + static_cast<std::uint64_t>(first))
            target = lineStart + static_cast<std::uint64_t>(first);
    }
    return target;
}

bool TextView::HandleNavKey(UINT virtualKey)
{
    // VK_PRIOR through VK_DOWN covers PageUp, PageDown, End, Home and the four arrows; Alt and
    // other keys are left to other handlers.
    if (!Doc || KeyHeld(VK_MENU) || virtualKey < VK_PRIOR || virtualKey > VK_DOWN) return false;
    const bool shift = KeyHeld(VK_SHIFT);
    const bool ctrl = KeyHeld(VK_CONTROL);
    const std::int32_t line = CaretLine();
    const std::uint64_t lineStart = Doc->LineStarts[static_cast<size_t>(line)];
    const std::uint64_t lineEnd = lineStart + static_cast<std::uint64_t>(Doc->LineLength(static_cast<size_t>(line)));

    switch (virtualKey) {
    case VK_HOME:
    case VK_END: {
        if (ctrl) {
            SetCaret(virtualKey == VK_HOME ? 0 : TextLength(), shift);
            return true;
        }
        // SetCaret clears RowEndCaret, so the row-end state is put back afterwards when the target
        // is the row's end, and the caret is scrolled into view again in that position.
        std::int64_t rowEnd = RowEndCaret;
        const std::uint64_t target = HomeEndTarget(virtualKey, rowEnd);
        SetCaret(target, shift);
        if (static_cast<std::int64_t>(target) == rowEnd) {
            RowEndCaret = rowEnd;
            EnsureVisible(target, true);
            InvalidateChangesAndStatus();
        }
        return true;
    }
    case VK_LEFT:
    case VK_RIGHT: {
        const bool left = virtualKey == VK_LEFT;
        // Without Shift, a selection collapses to the side of the arrow and the caret moves no
        // further.
        if (!shift && Anchor != Caret) {
            const std::uint64_t to = left ? SelectionStart() : SelectionEnd();
            Anchor = Caret = to;
            DesiredColumn = -1;
            RowEndCaret = -1;
            EnsureVisible(to, true);
            RestartCaretBlink();
            InvalidateChangesAndStatus();
            return true;
        }
        std::uint64_t to = Caret;
        if (left) {
            // At a line start, Left goes to the end of the previous visible line, skipping folded
            // lines; on the first line it stays put.
            if (Caret <= lineStart) {
                const std::int32_t prev = PrevVisibleLine(line);
                if (prev >= 0)
                    to = Doc->LineStarts[static_cast<size_t>(prev)] +
                         static_cast<std::uint64_t>(Doc->LineLength(static_cast<size_t>(prev)));
            } else {
                to = ctrl ? WordLeft(Caret, lineStart) : std::max(lineStart, PrevCharStart(Caret));
            }
        } else {
            if (Caret >= lineEnd) {
                const std::int32_t next = NextVisibleLine(line);
                if (next >= 0) to = Doc->LineStarts[static_cast<size_t>(next)];
            } else {
                to = ctrl ? WordRight(Caret, lineEnd) : Caret + static_cast<std::uint64_t>(std::max(1, CharLenAt(Caret)));
            }
        }
        SetCaret(to, shift);
        return true;
    }
    default: {  // Up, Down, PageUp, PageDown
        if (ctrl) return false;
        const bool up = virtualKey == VK_UP || virtualKey == VK_PRIOR;
        std::int32_t n = 1;
        if (virtualKey == VK_PRIOR || virtualKey == VK_NEXT) {
            const int lh = std::max(1, Owner->Ui.LineHeight);
            // A page is the client rows less one for overlap, at least 1: height 600 with line
            // height 20 gives 30, so 29 rows. The view scrolls first, then the caret moves the
            // same number of rows.
            n = std::max(1, std::max(1, static_cast<int>(Client().bottom) / lh) - 1);
            ScrollTo(ScrollX, up ? TopRow - n : TopRow + n);
        }
        MoveRows(up ? -n : n, shift);
        return true;
    }
    }
}

// The view is neither scrolled nor the blink restarted.
void TextView::SelectAll()
{
    if (!Doc) return;
    Anchor = 0;
    Caret = TextLength();
    InvalidateChangesAndStatus();
}

void TextView::GoToLine(std::int64_t number)
{
    if (!Doc) return;
    // number is 1-based and clamped to the line count; 0 or a negative number lands on the first
    // line.
    const std::int64_t k = std::min<std::int64_t>(number, LineCount());
    const auto line = static_cast<std::int32_t>(std::max<std::int64_t>(k - 1, 0));
    // Unfolding first means the row read next is the line's own row rather than one inside a
    // collapsed fold.
    RevealLine(line);
    Anchor = Caret = Doc->LineStarts[static_cast<size_t>(line)];
    DesiredColumn = -1;  // Down after the jump starts from the new line's column
    const std::int32_t row = RowOfLine(line);
    const std::int32_t visible = VisibleRows();
    const bool inView = row >= TopRow && std::int64_t{row} < std::int64_t{TopRow} + visible;
    // A line already on screen leaves the scroll alone; otherwise it is put a third of the way
    // down, so with 30 visible rows row 100 scrolls to top row 90.
    ScrollTo(0, inView ? TopRow : row - visible / 3);
    InvalidateChangesAndStatus();
}

bool TextView::JumpToBracket(bool select)
{
    if (!Doc || !Owner->ActiveLang) return false;
    // The match search starts from the caret offset.
    const std::int64_t m = Doc->MatchBracket(*Owner->ActiveLang, static_cast<std::int64_t>(Caret));
    if (m < 0) return false;
    const auto match = static_cast<std::uint64_t>(m);
    const bool atCaret = Caret < TextLength() && IsBracketChar(Doc->Text[Caret]);
    if (!atCaret && Caret == 0) return false;
    // b is the bracket at the caret, or else the character just before it; a caret at 0 with no
    // bracket under it has no such character.
    const std::uint64_t b = atCaret ? Caret : Caret - 1;
    RevealLine(Doc->LineFromOffset(match));
    if (!select) {
        // A forward match puts the caret after the closing bracket and a backward one puts it on
        // the opening bracket.
        Caret = match > b ? match + 1 : match;
        Anchor = Caret;
    } else if (match > b) {
        Anchor = b;
        Caret = match + 1;
    } else {
        Anchor = b + 1;
        Caret = match;
    }
    RowEndCaret = -1;
    DesiredColumn = -1;
    EnsureVisible(Caret, true);
    RestartCaretBlink();
    InvalidateChangesAndStatus();
    return true;
}

bool TextView::GoToBracket() { return JumpToBracket(false); }

bool TextView::SelectToBracket() { return JumpToBracket(true); }

} // namespace orlix
