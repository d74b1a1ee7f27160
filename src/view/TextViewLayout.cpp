// Geometry of the text window, the mapping between lines and visual rows, the scroll bars and
// the scroll percentage posted to the host.
#include "view/TextView.h"

#include "engine/Folding.h"
#include "engine/GlyphWidthCache.h"
#include "view/Drawing.h"
#include "view/ViewTestSeams.h"

#include <algorithm>
#include <limits>
#include <new>

namespace orlix {

namespace {
// Gutter sizes at 96 DPI.
constexpr int kBareGutter = 4;
constexpr int kNumberPadFolding = 14;
constexpr int kNumberPad = 20;
constexpr int kMinNumberDigits = 3;
// Margins of the text area.
constexpr int kWrapMargin = 8;
constexpr int kContentMargin = 24;
// The percentage message to the host: WM_COMMAND with this in the high word.
constexpr WPARAM kPercentMarker = 0xFFFE;

// Gives a bar the range, page and position of info without drawing it; false when it had them.
// The bar keeps its page within the range and its position within what the page leaves.
bool SetScrollInfoQuietly(HWND window, int bar, const SCROLLINFO& info)
{
    const std::int64_t span = std::int64_t{info.nMax} - info.nMin + 1;
    const std::int64_t page = std::clamp<std::int64_t>(info.nPage, 0, std::max<std::int64_t>(span, 0));
    const std::int64_t last = std::max<std::int64_t>(info.nMin, info.nMax - std::max<std::int64_t>(page - 1, 0));
    const std::int64_t position = std::clamp<std::int64_t>(info.nPos, info.nMin, last);
    SCROLLINFO now{};
    now.cbSize = sizeof(now);
    now.fMask = SIF_ALL;
    if (GetScrollInfo(window, bar, &now) && now.nMin == info.nMin && now.nMax == info.nMax && now.nPage == page &&
        now.nPos == position)
        return false;
    SCROLLINFO copy = info;
    SetScrollInfo(window, bar, &copy, FALSE);
    return true;
}

// Sets a bar's position without drawing it; true when its thumb moved, or when the bar cannot
// say where its thumb is.
bool MoveScrollPos(HWND window, int bar, std::int32_t position)
{
    const LONG object = bar == SB_HORZ ? OBJID_HSCROLL : OBJID_VSCROLL;
    SCROLLBARINFO before{};
    before.cbSize = sizeof(before);
    const bool known = GetScrollBarInfo(window, object, &before) != FALSE;
    SetScrollPos(window, bar, position, FALSE);
    SCROLLBARINFO after{};
    after.cbSize = sizeof(after);
    if (!known || !GetScrollBarInfo(window, object, &after)) return true;
    return after.xyThumbTop != before.xyThumbTop || after.xyThumbBottom != before.xyThumbBottom;
}

} // namespace

int TextView::Px(int value) const { return ScaleForDpi(value, Owner->Ui.Dpi); }

RECT TextView::Client() const
{
    RECT r{};
    if (Window()) GetClientRect(Window(), &r);
    return r;
}

std::int32_t TextView::VisibleRows() const
{
    const int lh = std::max(1, Owner->Ui.LineHeight);
    return std::max(1, static_cast<int>(Client().bottom) / lh);
}

std::int32_t TextView::GutterWidth() const
{
    const int fold = Folds() ? Px(kFoldColumn) : 0;
    if (!Settings().LineNumbers) return Px(kBareGutter) + fold;
    const int digits = std::max(kMinNumberDigits, Doc ? DecimalDigits(Doc->LineCount()) : 1);
    const std::int64_t width =
        std::int64_t{digits} * Owner->Ui.CellWidth + (fold > 0 ? Px(kNumberPadFolding) : Px(kNumberPad)) + fold;
    return Saturate32(width);
}

std::int32_t TextView::TextLeft() const { return GutterWidth() + Px(kTextMargin); }

std::int32_t TextView::TextRight() const
{
    const std::int64_t right = Client().right - (Settings().Minimap ? Px(kMinimapWidth) : 0);
    const std::int64_t least = std::int64_t{TextLeft()} + std::int64_t{kMinWrapCells} * Owner->Ui.CellWidth;
    return Saturate32(std::max(right, least));
}

std::int32_t TextView::ContentWidth() const
{
    const std::int64_t cells = Doc ? std::min(Doc->WidestLine, kMaxContentCells) : 0;
    return Saturate32(std::int64_t{Px(kContentMargin)} + Px(kTextMargin) + GutterWidth() +
                      cells * Owner->Ui.CellWidth);
}

std::int32_t TextView::HorizontalRange() const
{
    if (Settings().Wrap) return Client().right;
    return Saturate32(std::int64_t{ContentWidth()} + (Settings().Minimap ? Px(kMinimapWidth) : 0));
}

std::int32_t TextView::MinimapScroll() const
{
    const int h = std::max(kMinimapRow, Px(kMinimapRow));
    const std::int32_t fit = std::max(1, static_cast<int>(Client().bottom) / h);
    const std::int32_t rows = RowCount();
    if (fit >= rows) return 0;
    const std::int64_t span = std::int64_t{rows} - VisibleRows();
    return span > 0 ? static_cast<std::int32_t>(std::int64_t{TopRow} * (rows - fit) / span) : 0;
}

void TextView::MinimapScrollTo(int y)
{
    const int h = std::max(kMinimapRow, Px(kMinimapRow));
    ScrollTo(ScrollX, Saturate32(std::int64_t{MinimapScroll()} + y / h - VisibleRows() / 2));
}

std::int32_t TextView::RowCount() const
{
    if (!Doc) return 0;
    return RowStarts.empty() ? Doc->LineCount() : RowStarts.back();
}

std::int32_t TextView::RowsOfLine(std::int32_t line) const
{
    if (RowStarts.empty() || line < 0 || line >= LineCount()) return 1;
    return RowStarts[static_cast<size_t>(line) + 1] - RowStarts[static_cast<size_t>(line)];
}

std::int32_t TextView::RowOfLine(std::int32_t line) const
{
    if (RowStarts.empty()) return line;
    line = std::clamp(line, 0, LineCount());
    // A hidden line shows as its fold header, the line before its range.
    if (const FoldRange* r = HiddenRangeAt(line)) line = r->First - 1;
    return RowStarts[static_cast<size_t>(std::max(line, 0))];
}

LineAndSub TextView::LineOfRow(std::int32_t row) const
{
    if (RowStarts.empty()) return {row, 0};
    // Hidden lines repeat the start row of the next line, so the last entry not above the row
    // is a visible line.
    const auto it = std::upper_bound(RowStarts.begin(), RowStarts.end(), row);
    const auto line =
        static_cast<std::int32_t>(std::clamp<std::ptrdiff_t>((it - RowStarts.begin()) - 1, 0, LineCount() - 1));
    return {line, row - RowStarts[static_cast<size_t>(line)]};
}

std::int32_t TextView::TopLine() const
{
    if (!Doc) return 0;
    return std::clamp(LineOfRow(TopRow).Line, 0, std::max(0, LineCount() - 1));
}

int TextView::TabWidth() const
{
    return TabWidthFor(Owner->ActiveLang.get(), Settings().TabWidth);
}

LineLayouts& TextView::Layout() const
{
    LayoutKey key;
    key.Doc = Doc;
    key.DocRevision = Doc ? Doc->Revision : 0;
    key.Lang = Owner->ActiveLang.get();
    key.Scheme = Owner->ActiveScheme.get();
    key.Tab = TabWidth();
    key.Font = Owner->Ui.EditorFonts[0].Get();
    key.CellWidth = Owner->Ui.CellWidth;
    key.Glyphs = GlyphWidthCache::Instance().Binds();
    Layouts.Sync(key);
    return Layouts;
}

const LineColumns& TextView::ColumnsOf(std::int32_t line) const { return Layout().Columns(*Doc, line); }

void TextView::ColumnStops(std::int32_t line, std::vector<std::int32_t>& stops) const
{
    if (!Doc || line < 0 || line >= LineCount()) {
        stops.assign(1, 0);
        return;
    }
    const LineColumns& columns = ColumnsOf(line);
    columns.Fill(0, columns.Length(), stops);
}

void TextView::SetDocument(const Document* document, bool keepTopLine)
{
    const bool keep = keepTopLine && Doc;
    const std::int32_t topLine = keep ? TopLine() : 0;
    Doc = document;
    Anchor = Caret = 0;
    TopRow = ScrollX = 0;
    CollapsedFolds.clear();
    HiddenRanges.clear();
    // The Document may be the same object refilled with another file: nothing per line survives.
    RowEndCaret = -1;
    DesiredColumn = -1;
    BracketDoc = nullptr;
    BracketCaret = BracketTextLength = 0;
    BracketStart = BracketMatch = -1;
    CachedFoldKind = Doc && Owner->ActiveLang ? FoldKindOf(*Owner->ActiveLang) : FoldNone;
    RelayoutAndInvalidateAll();
    if (keep && Doc) {
        TopRow = RowOfLine(std::min(topLine, LineCount() - 1));
        UpdateScrollBars();
    }
    LastPercent = -1;
    // A window not sized yet tells the host with its first size, when the percent is known.
    if (!Window() || Client().bottom > 0) NotifyPercent();
}

void TextView::FollowDocument(const Document* same)
{
    if (Vim.SyncedDoc == Doc) Vim.SyncedDoc = same;
    Doc = same;
    BracketDoc = nullptr;
    Layouts.Advance();
}

void TextView::DetachDocument()
{
    Doc = nullptr;
    BracketDoc = nullptr;
    Layouts.Advance();
}

void TextView::RelayoutAndInvalidateAll()
{
    // What was derived from the lines belongs to the layout it was made for.
    Layouts.Advance();
    RowStarts.clear();  // keeps its capacity: a fresh table of 20 M lines costs a second of page faults
    if (Doc) {
        // A window not sized yet shows no row: its first size wraps them.
        const bool wrap = Settings().Wrap && !(Window() && Client().right <= 0);
        if (wrap) {
            const std::int64_t cells = (std::int64_t{TextRight()} - Px(kTextMargin) - GutterWidth() - Px(kWrapMargin)) /
                                       std::max(1, Owner->Ui.CellWidth);
            WrapCells = Saturate32(std::max<std::int64_t>(cells, kMinWrapCells));
        }
        if (wrap || !HiddenRanges.empty()) {
            const auto lines = static_cast<size_t>(Doc->LineCount());
            const std::int32_t* widths = nullptr;
            try {
                FaultPoint(FaultSite::LayoutAllocation);
                // Measured on first use: that may run out of memory as well.
                if (wrap) widths = Doc->LineWidths().data();
                RowStarts.resize(lines + 1);
            } catch (const std::bad_alloc&) {
                // One row per line, folds dropped: the text stays readable.
                RowStarts.clear();
                RowStarts.shrink_to_fit();
                CollapsedFolds.clear();
                HiddenRanges.clear();
            }
            if (!RowStarts.empty()) {
                std::int32_t* starts = RowStarts.data();
                const std::int64_t w = WrapCells;
                std::int64_t total = 0;
                size_t line = 0;
                // Visible lines up to end: one row each, or as many as the wrap width needs.
                const auto visibleUpTo = [&](size_t end) {
                    if (!wrap) {
                        for (; line < end; ++line) starts[line] = static_cast<std::int32_t>(total++);
                        return;
                    }
                    for (; line < end; ++line) {
                        starts[line] = static_cast<std::int32_t>(total);
                        const std::int64_t width = widths[line];
                        total += width <= w ? 1 : (width + w - 1) / w;
                    }
                };
                // Hidden lines repeat the start row of the line after them.
                for (const FoldRange& r : HiddenRanges) {
                    visibleUpTo(std::min(static_cast<size_t>(std::max(r.First, 0)), lines));
                    for (const size_t end = std::min(static_cast<size_t>(r.Last) + 1, lines); line < end; ++line)
                        starts[line] = static_cast<std::int32_t>(total);
                }
                visibleUpTo(lines);
                // Rows are 32-bit: a text of more rows than that ends at the last one.
                RowStarts[lines] = Saturate32(total);
            }
        }
        if (Settings().Wrap) ScrollX = 0;
    }
    UpdateScrollBars();
    InvalidateAll();
}

void TextView::UpdateScrollBars()
{
    const std::int32_t rows = RowCount();
    const std::int32_t visible = VisibleRows();
    const RECT client = Client();
    const std::int32_t range = HorizontalRange();
    TopRow = std::max(0, std::min(TopRow, rows - visible));
    ScrollX = std::max(0, std::min(ScrollX, range - static_cast<std::int32_t>(client.right)));
    if (!Window()) return;

    SCROLLINFO v{};
    v.cbSize = sizeof(v);
    v.fMask = SIF_ALL | SIF_DISABLENOSCROLL;  // stays visible, disabled when all fits
    v.nMin = 0;
    v.nMax = std::max(rows - 1, 0);
    v.nPage = static_cast<UINT>(visible);
    v.nPos = TopRow;
    bool changed = SetScrollInfoQuietly(Window(), SB_VERT, v);

    SCROLLINFO h{};
    h.cbSize = sizeof(h);
    h.fMask = SIF_ALL;
    h.nMin = 0;
    if (Settings().Wrap) {
        h.nMax = 0;
        h.nPage = 1;
    } else {
        h.nMax = std::max(range - 1, 0);
        h.nPage = static_cast<UINT>(std::max<LONG>(client.right, 0));
    }
    h.nPos = ScrollX;
    changed = SetScrollInfoQuietly(Window(), SB_HORZ, h) || changed;
    ShowScrollBar(Window(), SB_HORZ, !Settings().Wrap && range > client.right);
    // Drawn once, with the next paint: a bar drawn at once costs more than the text, and a
    // file's load sets them several times.
    if (changed) RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOERASE);
}

void TextView::ScrollTo(std::int32_t x, std::int32_t row)
{
    const std::int32_t maxX = HorizontalRange() - static_cast<std::int32_t>(Client().right);
    const std::int32_t newX = Settings().Wrap ? 0 : std::max(0, std::min(x, maxX));
    const std::int32_t newRow = std::max(0, std::min(row, RowCount() - VisibleRows()));
    if (newX == ScrollX && newRow == TopRow) return;
    FaultPoint(FaultSite::ScrollMove);
    const bool sideways = newX != ScrollX;
    const std::int64_t rows = std::int64_t{TopRow} - newRow;
    ScrollX = newX;
    TopRow = newRow;
    if (Window()) {
        // A bar is drawn only when its thumb moves, and then that bar alone: in a long document
        // most scrolls move it by less than a pixel, and each bar drawn costs about as much as
        // the text.
        if (MoveScrollPos(Window(), SB_HORZ, ScrollX)) SetScrollPos(Window(), SB_HORZ, ScrollX, TRUE);
        if (MoveScrollPos(Window(), SB_VERT, TopRow)) SetScrollPos(Window(), SB_VERT, TopRow, TRUE);
        if (sideways || !ScrollShownRows(rows)) InvalidateAll();
    }
    NotifyPercent();
}

void TextView::ScrollToLine(std::int32_t line) { ScrollTo(ScrollX, RowOfLine(std::min(line, LineCount() - 1))); }

void TextView::ScrollToPercent(std::int32_t percent)
{
    const std::int64_t span = std::max<std::int64_t>(0, std::int64_t{RowCount()} - VisibleRows());
    ScrollTo(ScrollX, static_cast<std::int32_t>(std::clamp(percent, 0, 100) * span / 100));
}

void TextView::NotifyPercent()
{
    const std::int64_t span = std::int64_t{RowCount()} - VisibleRows();
    const auto percent = static_cast<std::int32_t>(span > 0 ? std::int64_t{TopRow} * 100 / span : 100);
    if (percent == LastPercent || !Owner->HostWindow()) return;
    LastPercent = percent;
    const WPARAM wParam = static_cast<WPARAM>(percent & 0xFFFF) | (kPercentMarker << 16);
    Owner->PostToHost(WM_COMMAND, wParam, reinterpret_cast<LPARAM>(Owner->MainWindow()));
}

std::int32_t TextView::CaretLine() const { return Doc ? std::max(0, Doc->LineFromOffset(Caret)) : 0; }

std::int32_t TextView::CaretColumn() const
{
    if (!Doc) return 0;
    return static_cast<std::int32_t>(Caret - Doc->LineStarts[static_cast<size_t>(CaretLine())]);
}

std::wstring TextView::VimStatusText() const
{
    if (!Settings().VimMode || !Settings().Cursor || !Doc) return {};
    static const wchar_t* const kModeNames[] = {L"NORMAL", L"VISUAL", L"V-LINE"};
    const VimModeKind mode = VimInSync() ? Vim.Mode : Caret != Anchor ? VimModeKind::Visual : VimModeKind::Normal;
    std::wstring text = kModeNames[static_cast<int>(mode)];
    if (Vim.Count || Vim.Pending) {
        text += L"  ";
        if (Vim.Count) text += std::to_wstring(Vim.Count);
        if (Vim.Pending) text += Vim.Pending;
    }
    return text;
}

bool TextView::VimInSync() const
{
    return Doc && Doc == Vim.SyncedDoc && static_cast<std::int64_t>(Anchor) == Vim.SyncedAnchor &&
           static_cast<std::int64_t>(Caret) == Vim.SyncedCaret;
}

} // namespace orlix
