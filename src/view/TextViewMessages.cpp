// The text window's messages: focus and caret blink, the mouse (selection by characters, words
// and lines, fold chevrons, the minimap, links, auto-scrolling), the wheel, the scroll bars and
// the key chain that ends at the host's window.
#include "view/TextView.h"

#include "view/Drawing.h"
#include "view/KeyboardInput.h"
#include "view/LinkOpening.h"
#include "view/WindowClasses.h"

#include <windowsx.h>

#include <algorithm>

namespace orlix {

namespace {

// The auto-scroll timer's period while a drag holds the pointer outside the text.
constexpr UINT kAutoScrollMs = 50;
// One wheel notch, as the system reports it.
constexpr int kWheelNotch = 120;
// Scrolling distances: cells for a scroll-bar arrow or an arrow key, cells a drag moves sideways
// per tick, cells and rows per wheel notch.
constexpr int kArrowCells = 4;
constexpr int kDragCells = 2;
constexpr int kWheelCells = 8;
constexpr int kWheelRows = 3;
// Ctrl with the vertical wheel changes Settings().Zoom by this much per whole notch, in the
// direction of the notch's sign.
constexpr int kZoomPerNotch = 10;
// What the window asks of dialog navigation: arrow keys, all keys and characters.
constexpr LRESULT kWantedDialogCodes = DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS;

} // namespace

// Returns true when the key was used. With the Cursor setting on, HandleNavKey gets the key first.
// Whatever it leaves, and every key when Cursor is off, only scrolls the view here and leaves
// caret and selection alone. Other keys return false, so the caller passes them on.
bool TextView::OnKeyDown(UINT virtualKey)
{
    if (Settings().Cursor && HandleNavKey(virtualKey)) return true;
    const RECT client = Client();
    // A page is the number of whole rows in the client, at least 1: 410 px at 20 px a row gives
    // 20.
    const std::int32_t page = std::max<std::int32_t>(1, (client.bottom - client.top) / std::max(1, Owner->Ui.LineHeight));
    const std::int32_t step = kArrowCells * Owner->Ui.CellWidth;
    switch (virtualKey) {
    // Paging moves by page - 1 rows, so one row stays in sight: with a page of 20, TopRow 50
    // becomes 31 or 69. Sums are widened to 64 bits and saturated back, so large values cannot
    // wrap.
    case VK_PRIOR: ScrollTo(ScrollX, Saturate32(std::int64_t{TopRow} - page + 1)); return true;
    case VK_NEXT: ScrollTo(ScrollX, Saturate32(std::int64_t{TopRow} + page - 1)); return true;
    case VK_END: ScrollTo(0, RowCount()); return true;
    case VK_HOME: ScrollTo(0, 0); return true;
    case VK_LEFT: ScrollTo(Saturate32(std::int64_t{ScrollX} - step), TopRow); return true;
    case VK_RIGHT: ScrollTo(Saturate32(std::int64_t{ScrollX} + step), TopRow); return true;
    case VK_UP: ScrollTo(ScrollX, Saturate32(std::int64_t{TopRow} - 1)); return true;
    case VK_DOWN: ScrollTo(ScrollX, Saturate32(std::int64_t{TopRow} + 1)); return true;
    default: return false;
    }
}

// Focus is taken even with no document. The tests run in order: minimap, fold chevrons, then text
// and line numbers. Only the last two start a drag, which OnDrag extends and OnButtonUp ends.
void TextView::OnButtonDown(int x, int y, WPARAM flags, bool doubleClick)
{
    SetFocus(Window());
    if (!Doc) return;
    // A press right of the text area scrolls the minimap and captures the mouse. WM_MOUSEMOVE
    // keeps calling MinimapScrollTo until the button goes up or capture is lost.
    if (Settings().Minimap && x >= TextRight()) {
        MinimapDrag = true;
        SetCapture(Window());
        MinimapScrollTo(y);
        return;
    }
    const int gutter = GutterWidth();
    const int foldColumn = Folds() ? Px(kFoldColumn) : 0;
    // The chevrons sit in the last kFoldColumn pixels of the gutter. A click there toggles the
    // fold and starts no selection.
    if (foldColumn > 0 && x >= gutter - foldColumn && x < gutter && y >= 0) {
        // Row under the pointer: y 45 with 20-px rows lies 2 rows below TopRow. Clicks below the
        // last row do nothing.
        const std::int64_t row = std::int64_t{y} / std::max(1, Owner->Ui.LineHeight) + TopRow;
        if (row >= RowCount()) return;
        const LineAndSub at = LineOfRow(static_cast<std::int32_t>(row));
        if (at.Sub != 0) return;  // only a line's first row carries its chevron
        if (IsCollapsedAt(at.Line))
            Expand(at.Line);
        else
            Collapse(at.Line);
        InvalidateChangesAndStatus();
        return;
    }
    // Cleared first, so a link from an earlier press cannot open on this press's button up.
    PendingLink.clear();
    const bool ctrl = (flags & MK_CONTROL) != 0;
    const bool shift = (flags & MK_SHIFT) != 0;
    std::int64_t rowEnd = -1;
    // A double click selects the word under the pointer, with Anchor at its start and Caret at its
    // end. The word is remembered so OnDrag can grow the selection a word at a time.
    if (doubleClick) {
        bool atRowEnd = false;
        const std::uint64_t c = HitTest(x, y, &atRowEnd);
        const TextRange word = WordAtPoint(c, atRowEnd);
        WordStart = word.Start;
        WordEnd = word.End;
        Anchor = WordStart;
        Caret = WordEnd;
        WordDrag = true;
        // RowEndCaret holds the offset only when the hit was at a row's end and the caret landed
        // on that very offset; otherwise it stays -1.
        if (atRowEnd && Caret == c) rowEnd = static_cast<std::int64_t>(c);
    } else {
        // Ctrl opens a link right away and returns before any selection or capture.
        if (ctrl) {
            const std::wstring link = LinkAt(x, y);
            if (!link.empty()) {
                OpenLink(link);
                return;
            }
        } else if (Settings().LinkClick && !shift) {
            PendingLink = LinkAt(x, y);
        }
        bool atRowEnd = false;
        const std::uint64_t c = HitTest(x, y, &atRowEnd);
        WordDrag = false;
        // Left of the fold column the whole line is selected, line break included: up to the next
        // line's start, or to the text's end on the last line.
        if (x < gutter - foldColumn) {  // a line number selects its whole line
            const std::int32_t line = Doc->LineFromOffset(c);
            Anchor = Doc->LineStarts[static_cast<size_t>(line)];
            Caret = line + 1 < LineCount() ? Doc->LineStarts[static_cast<size_t>(line) + 1] : TextLength();
        } else {
            Caret = c;
            // Shift keeps the old Anchor, so the click extends the selection.
            if (!shift) Anchor = c;
            if (atRowEnd) rowEnd = static_cast<std::int64_t>(c);
        }
    }
    Dragging = true;
    RowEndCaret = rowEnd;
    // A DesiredColumn of -1 drops any remembered column, so later vertical moves start from the
    // new caret.
    DesiredColumn = -1;
    RestartCaretBlink();
    // Capture keeps mouse moves coming while the pointer is outside the window, which the
    // auto-scroll needs.
    SetCapture(Window());
    InvalidateChangesAndStatus();
}

// Runs on every mouse move and on each auto-scroll tick while Dragging. It scrolls one row per
// call when the pointer is above or below the client and, without wrap, sideways by kDragCells
// cells. Then it moves the caret to the hit point.
void TextView::OnDrag()
{
    if (!Dragging || !Doc) return;
    // The timer has no point of its own: the pointer is read again.
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(Window(), &pt);
    const RECT client = Client();
    const bool wrap = Settings().Wrap;
    if (pt.y < 0)
        ScrollTo(ScrollX, Saturate32(std::int64_t{TopRow} - 1));
    else if (pt.y >= client.bottom)
        ScrollTo(ScrollX, Saturate32(std::int64_t{TopRow} + 1));
    const std::int32_t step = kDragCells * Owner->Ui.CellWidth;
    if (!wrap) {
        if (pt.x < TextLeft())
            ScrollTo(Saturate32(std::int64_t{ScrollX} - step), TopRow);
        else if (pt.x >= TextRight())
            ScrollTo(Saturate32(std::int64_t{ScrollX} + step), TopRow);
    }
    // Left of the text counts as outside only while ScrollX > 0, since nothing more lies on that
    // side; with wrap only top and bottom count. While outside, the timer keeps scrolling every 50
    // ms even when the pointer is held still.
    const bool outside = pt.y < 0 || pt.y >= client.bottom ||
                         (!wrap && (pt.x >= TextRight() || (pt.x < TextLeft() && ScrollX > 0)));
    if (outside)
        autoScrollTimer_.Start(Window(), kAutoScrollTimer, kAutoScrollMs);
    else
        autoScrollTimer_.Stop();

    bool atRowEnd = false;
    const std::uint64_t c = HitTest(pt.x, pt.y, &atRowEnd);
    // In a word drag the first word stays selected whichever way the pointer goes. Before it,
    // Anchor moves to its end and Caret to the start of the word under the pointer. Otherwise
    // Anchor stays at its start and Caret takes the later of the two word ends.
    if (WordDrag) {
        const TextRange word = WordAtPoint(c, atRowEnd);
        if (c < WordStart) {  // backwards by words, keeping the first word
            Anchor = WordEnd;
            Caret = word.Start;
        } else {
            Anchor = WordStart;
            Caret = std::max(word.End, WordEnd);
        }
    } else {
        Caret = c;
    }
    RowEndCaret = atRowEnd && Caret == c ? static_cast<std::int64_t>(c) : -1;
    InvalidateChangesAndStatus();
}

// Ends either kind of drag and gives up capture. A remembered link opens only if the press and any
// drag left no selection.
void TextView::OnButtonUp()
{
    if (MinimapDrag) {
        MinimapDrag = false;
        ReleaseCapture();
    }
    if (Dragging) {
        Dragging = false;
        autoScrollTimer_.Stop();
        ReleaseCapture();
    }
    if (PendingLink.empty()) return;
    std::wstring link;
    // Swapping empties PendingLink before OpenLink runs, so the link is used once.
    link.swap(PendingLink);
    if (Anchor == Caret) OpenLink(link);  // a drag from the link selected text instead
}

// Wheel deltas add up in WheelRest until they make whole notches: three deltas of 40 give one step
// on the third. Division truncates toward zero, so -130 gives one step back and keeps -10.
void TextView::OnWheel(UINT message, WPARAM wParam)
{
    const std::int32_t total = WheelRest + GET_WHEEL_DELTA_WPARAM(wParam);
    std::int32_t steps = total / kWheelNotch;
    WheelRest = total % kWheelNotch;
    const WORD keys = GET_KEYSTATE_WPARAM(wParam);
    // Ctrl with the vertical wheel only zooms. A part notch changes nothing now but stays in
    // WheelRest.
    if (message == WM_MOUSEWHEEL && (keys & MK_CONTROL)) {
        if (steps != 0) Owner->SetZoom(Settings().Zoom + kZoomPerNotch * steps);
        return;
    }
    // A forward vertical notch with Shift scrolls left, while a positive tilt scrolls right. One
    // tilt notch right with 8-px cells adds 64 to ScrollX.
    if (message == WM_MOUSEHWHEEL || (keys & MK_SHIFT)) {
        if (message == WM_MOUSEHWHEEL) steps = -steps;  // tilting right scrolls right
        const std::int64_t dx = std::int64_t{steps} * kWheelCells * Owner->Ui.CellWidth;
        ScrollTo(Saturate32(std::int64_t{ScrollX} - dx), TopRow);
        return;
    }
    // A positive delta scrolls up: one notch lowers TopRow by 3.
    ScrollTo(ScrollX, Saturate32(std::int64_t{TopRow} - std::int64_t{kWheelRows} * steps));
}

// GetScrollInfo supplies the range and the 32-bit track position. Horizontal units are pixels,
// with a page being the client's width. Vertical units are rows, with a page being VisibleRows().
void TextView::OnScroll(int bar, int code)
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(Window(), bar, &info);
    if (bar == SB_HORZ) {
        const std::int64_t step = std::int64_t{kArrowCells} * Owner->Ui.CellWidth;
        const RECT client = Client();
        std::int64_t x = ScrollX;
        switch (code) {
        case SB_LINELEFT: x -= step; break;
        case SB_LINERIGHT: x += step; break;
        case SB_PAGELEFT: x -= client.right; break;
        case SB_PAGERIGHT: x += client.right; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: x = info.nTrackPos; break;  // 32 bits, unlike the message's 16
        case SB_LEFT: x = 0; break;
        case SB_RIGHT: x = info.nMax; break;
        default: break;
        }
        ScrollTo(Saturate32(x), TopRow);
        return;
    }
    std::int64_t row = TopRow;
    switch (code) {
    case SB_LINEUP: --row; break;
    case SB_LINEDOWN: ++row; break;
    case SB_PAGEUP: row -= VisibleRows(); break;
    case SB_PAGEDOWN: row += VisibleRows(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: row = info.nTrackPos; break;
    case SB_TOP: row = 0; break;
    case SB_BOTTOM: row = RowCount(); break;
    default: break;
    }
    ScrollTo(ScrollX, Saturate32(row));
}

// The top line is read before relayout because, with wrap, a new width changes how many rows each
// line takes. Scrolling to that line's new row keeps the same text on top, and wrapped text has no
// horizontal scroll.
void TextView::OnSize()
{
    const std::int32_t topLine = Doc ? TopLine() : 0;
    RelayoutAndInvalidateAll();
    if (Settings().Wrap && Doc) ScrollTo(0, RowOfLine(topLine));
    if (Doc && LastPercent < 0) NotifyPercent();  // held back by SetDocument
}

void TextView::OnPaint()
{
    OffscreenPaint paint(Window());
    // Strips of whole rows: a row is never drawn twice.
    const int row = std::max(1, Owner->Ui.LineHeight);
    // Each strip is a whole number of rows high, at least one: 20-px rows and a limit of 250 px
    // give 240-px strips.
    paint.Draw([&](HDC dc) { Paint(dc, paint.Client); }, std::max(1, kPaintStripHeight / row) * row);
    // Only a paint that covered the whole client is reported to NoteFullPaint.
    if (paint.CoversClient()) NoteFullPaint();
}

// An arrow shows over the gutter and the minimap. A hand shows over a link when a click, or a
// Ctrl-click, would open it. The I-beam covers the rest of the text.
void TextView::SetPointerShape()
{
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(Window(), &pt);
    if (pt.x < GutterWidth() || (Settings().Minimap && pt.x >= TextRight()))
        SetCursor(ArrowCursor());
    else if ((Settings().LinkClick || KeyHeld(VK_CONTROL)) && !LinkAt(pt.x, pt.y).empty())
        SetCursor(HandCursor());
    else
        SetCursor(IbeamCursor());
}

// Each handler that takes the key ends the chain, so the order sets precedence: menu and system
// keys, the vim mode, the owner's bindings, the view's own scrolling keys, and last the host
// window, which gets the message unchanged.
void TextView::OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HandleMenuAndSystemKeys(*Owner, Window(), message, wParam, lParam)) return;  // the Apps key
    if (VimKeyDown(static_cast<UINT>(wParam))) return;
    // The bindings, fold keys included, come before the view's own keys.
    if (Owner->HandleKey(static_cast<std::int32_t>(wParam))) return;
    if (OnKeyDown(static_cast<UINT>(wParam))) return;
    Owner->PostToHost(message, wParam, lParam);
}

// Every timer other than the caret blink is taken as the auto-scroll tick and drives OnDrag. The
// caret blinks only with Cursor on and the focus in this window.
void TextView::OnTimer(WPARAM id)
{
    if (id != kCaretBlinkTimer) {
        OnDrag();
        return;
    }
    if (Settings().Cursor && GetFocus() == Window()) {
        CaretVisible = !CaretVisible;
        InvalidateCaret();
    }
}

// Clears both drag states and the auto-scroll timer without calling ReleaseCapture. It serves when
// capture is already gone or the window is going away.
void TextView::StopDragging()
{
    Dragging = MinimapDrag = false;
    autoScrollTimer_.Stop();
}

LRESULT TextView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: OnSize(); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The caret and the selection colour follow the focus.
        RestartCaretBlink();
        InvalidateAll();
        return 0;
    case WM_NCDESTROY:
        StopDragging();
        blinkTimer_.Stop();
        break;  // the window handle is cleared once the window is unbound
    case WM_SETCURSOR:
        // Outside the client area, the default procedure picks the pointer.
        if (LOWORD(lParam) != HTCLIENT) break;
        SetPointerShape();
        // Returning 1 stops the default procedure from setting another pointer afterwards.
        return 1;
    case WM_GETDLGCODE: return kWantedDialogCodes;
    case WM_KEYDOWN: OnKeyMessage(message, wParam, lParam); return 0;
    case WM_CHAR:
        // Characters mean something to the vim mode only.
        if (wParam >= 0x20 && wParam != 0x7F) VimChar(static_cast<wchar_t>(wParam));
        return 0;
    case WM_CONTEXTMENU:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        if (HandleMenuAndSystemKeys(*Owner, Window(), message, wParam, lParam)) return 0;
        break;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_MOUSEMOVE:
        if (MinimapDrag)
            MinimapScrollTo(GET_Y_LPARAM(lParam));
        else
            OnDrag();
        return 0;
    case WM_HSCROLL: OnScroll(SB_HORZ, LOWORD(wParam)); return 0;
    case WM_VSCROLL: OnScroll(SB_VERT, LOWORD(wParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam, message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_LBUTTONUP: OnButtonUp(); return 0;
    // A right press only takes the focus.
    case WM_RBUTTONDOWN: SetFocus(Window()); return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: OnWheel(message, wParam); return 0;
    // Losing capture to another window ends any drag, so later moves no longer extend the
    // selection.
    case WM_CAPTURECHANGED: StopDragging(); return 0;
    default: break;
    }
    return DefaultProcedure(message, wParam, lParam);
}

} // namespace orlix
