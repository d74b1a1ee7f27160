#pragma once
// The state of the text window (class OrlixText) of one viewer: the Document shown (not owned),
// its lines laid out in visual rows (word wrap and collapsed folds change the mapping), the
// scroll position, selection and caret, the collapsed folds, the mouse-drag and the vim state.
// Embedded in its viewer, whose settings, drawing resources, Lang and Scheme it reads.
//
// Without wrap and folds a row is a line and no per-line table exists; otherwise RowStarts
// holds the first row of every line. Columns are cell columns: a character is 0 to 4 cells
// wide (GlyphCells), a tab reaches the next multiple of the tab width.

#include "engine/Document.h"
#include "engine/Folding.h"
#include "view/LineColumns.h"
#include "view/LineLayouts.h"
#include "view/PaintBuffers.h"
#include "view/TextSearch.h"
#include "view/ViewerBase.h"
#include "view/WinHandles.h"
#include "view/WindowBase.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orlix {

// Lines first..last, inclusive: a collapsed fold (header line, last line of its region) or a
// range of hidden lines.
struct FoldRange {
    std::int32_t First = 0;
    std::int32_t Last = 0;
    bool operator==(const FoldRange&) const = default;
};

// The vim mode's count is capped here: a larger one only costs time.
constexpr std::int32_t kVimMaxCount = 100000;
// DesiredColumn after `$`: vertical moves keep to line ends.
constexpr std::int32_t kVimLineEndColumn = 268435456;

enum class VimModeKind : std::int32_t { Normal, Visual, VisualLine };

struct VimState {
    VimModeKind Mode = VimModeKind::Normal;
    // On a character of its line (never a line break nor a pair's second half), or the start of
    // an empty line.
    std::uint64_t Cursor = 0;
    std::uint64_t VisualAnchor = 0;
    std::int64_t SyncedAnchor = -1;  // Anchor and Caret as vim last set or saw them
    std::int64_t SyncedCaret = -1;
    const Document* SyncedDoc = nullptr;  // the Document the state and marks belong to
    std::int32_t Count = 0;               // count prefix typed so far; 0 = none
    std::int32_t DesiredColumn = -1;  // cell column of vertical moves; -1 = the cursor's
    wchar_t Pending = 0;  // first key of a two-key command
    wchar_t LastFindCommand = 0;
    wchar_t LastFindChar = 0;
    std::map<wchar_t, std::uint64_t> Marks;
};

struct LineAndSub {
    std::int32_t Line = 0;
    std::int32_t Sub = 0;  // row within the line
};

struct RowAndCol {
    std::int32_t Row = 0;
    std::int32_t Column = 0;  // cell column within the row
};

struct TextRange {
    std::uint64_t Start = 0;
    std::uint64_t End = 0;
};

// Without wrap, lines wider than this count this wide for the horizontal range, which keeps
// pixel widths within 32 bits; text beyond it cannot be scrolled into view.
constexpr std::int32_t kMaxContentCells = 1000000;
// The narrowest wrap width and text area, in cells.
constexpr std::int32_t kMinWrapCells = 8;
// The text area starts this far (pixels at 96 DPI) right of the gutter.
constexpr int kTextMargin = 4;
// Width of the fold chevrons' column at the gutter's right edge, pixels at 96 DPI.
constexpr int kFoldColumn = 14;
// The minimap's strip at the right edge and the height of one of its rows, pixels at 96 DPI.
constexpr int kMinimapWidth = 110;
constexpr int kMinimapRow = 3;
// The fold commands that the shell raises (its fold key bindings and menu items).
enum class FoldAction { Fold, Unfold, ToggleBlock, FoldAll, UnfoldAll, ToggleAll };

// Window timers of the text window.
constexpr UINT_PTR kAutoScrollTimer = 1;
constexpr UINT_PTR kCaretBlinkTimer = 2;

inline bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// The characters bracket matching pairs and highlights.
inline bool IsBracketChar(wchar_t c)
{
    return c == L'{' || c == L'[' || c == L'(' || c == L')' || c == L']' || c == L'}';
}

// A 64-bit pixel or row sum brought into the 32 bits that windows and the record hold.
inline std::int32_t Saturate32(std::int64_t v)
{
    return static_cast<std::int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

namespace test {
struct TextViewTestAccess;
}

struct TextView : WindowBase {
    explicit TextView(ViewerBase& owner) noexcept : Owner(&owner) {}

    // Geometry, in client pixels.
    int Px(int value) const;
    RECT Client() const;
    std::int32_t VisibleRows() const;
    std::int32_t GutterWidth() const;
    std::int32_t TextLeft() const;
    std::int32_t TextRight() const;
    std::int32_t ContentWidth() const;
    std::int32_t MinimapScroll() const;
    void MinimapScrollTo(int y);

    // Rows and lines.
    std::int32_t LineCount() const { return Doc ? Doc->LineCount() : 0; }
    std::int32_t RowCount() const;
    std::int32_t RowsOfLine(std::int32_t line) const;
    std::int32_t RowOfLine(std::int32_t line) const;
    LineAndSub LineOfRow(std::int32_t row) const;
    std::int32_t TopLine() const;
    int TabWidth() const;
    // stops[i] is the column where character i of the line starts, stops[length] its width.
    void ColumnStops(std::int32_t line, std::vector<std::int32_t>& stops) const;
    // The columns of a line, for lookups without a table of its own.
    const LineColumns& ColumnsOf(std::int32_t line) const;

    // Layout and scrolling.
    void SetDocument(const Document* document, bool keepTopLine);
    // The same text in another Document object (one measured again in a copy): the caret, the
    // selection, the folds, the scroll position and the vim marks stay.
    void FollowDocument(const Document* same);
    // Lets go of a Document that is about to be freed, without a layout or a word to the host:
    // a SetDocument with its successor follows before the next paint.
    void DetachDocument();
    // Lays the rows out again (wrap, folds), sets the scroll bars and invalidates the whole window.
    void RelayoutAndInvalidateAll();
    void UpdateScrollBars();
    void ScrollTo(std::int32_t x, std::int32_t row);
    // Line at the top (the last line when beyond), the horizontal position kept.
    void ScrollToLine(std::int32_t line);
    // Posts the scroll percentage to the host when it changed; ScrollToPercent goes the other way.
    void NotifyPercent();
    void ScrollToPercent(std::int32_t percent);

    // Queries for the shell.
    const Document* ViewedDocument() const { return Doc; }
    std::uint64_t CaretOffset() const { return Caret; }
    bool HasSelection() const { return Anchor != Caret; }
    // The selection's bounds in text order, whichever end the caret is at.
    std::uint64_t SelectionStart() const { return SelectionStartOf(Anchor, Caret); }
    std::uint64_t SelectionEnd() const { return SelectionEndOf(Anchor, Caret); }
    std::int32_t CaretLine() const;
    std::int32_t CaretColumn() const;
    std::wstring VimStatusText() const;

    // Folds.
    bool IsLineHidden(std::int32_t line) const;
    std::int32_t NextVisibleLine(std::int32_t line) const;
    std::int32_t PrevVisibleLine(std::int32_t line) const;
    // n visible lines on from a line (back for n < 0), stopping at the first or the last line.
    std::int32_t StepVisibleLines(std::int32_t line, std::int64_t n) const;
    bool IsCollapsedAt(std::int32_t line) const;
    const FoldRange* CollapsedFoldAt(std::int32_t line) const;  // the collapsed fold headed by line
    void RebuildHidden();
    void MoveSelectionOutOfHidden();
    void Collapse(std::int32_t line);
    void Expand(std::int32_t line);
    bool RevealLine(std::int32_t line);
    std::int32_t TargetLine() const;
    // What the toggles do now: Fold or Unfold for the target line's block, FoldAll or UnfoldAll.
    FoldAction BlockToggle() const;
    FoldAction AllToggle() const;
    // A fold command, at the target line; false while the view does not fold.
    bool RunFold(FoldAction action);
    bool Folds() const { return CachedFoldKind != FoldNone; }

    // Column mapping.
    std::int32_t ColumnOf(std::uint64_t offset) const;
    RowAndCol RowAndColumn(std::uint64_t offset) const;
    std::uint64_t OffsetAtColumn(std::int32_t line, std::int64_t column) const;

    // Hit tests.
    // atRowEnd: the point lies right of a wrapped row that is not its line's last, and the
    // offset is that row's end (the caret then belongs at the end of the upper row).
    std::uint64_t HitTest(int x, int y, bool* atRowEnd = nullptr) const;
    TextRange WordAt(std::uint64_t offset) const;
    // The word under a point that HitTest gave: right of a wrapped row, the word the row ends
    // with rather than the one the next row starts with.
    TextRange WordAtPoint(std::uint64_t offset, bool atRowEnd) const;
    std::wstring LinkAt(int x, int y);

    // Caret and view.
    void EnsureVisible(std::uint64_t offset, bool minimal);
    bool CaretRect(RECT& rect) const;
    void RestartCaretBlink();
    void UpdateCaretMode();
    void SetCaret(std::uint64_t offset, bool extend);
    void MoveRows(std::int32_t n, bool extend);
    bool HandleNavKey(UINT virtualKey);
    // The caret keys, or plain scrolling; false when the key means nothing to the view.
    bool OnKeyDown(UINT virtualKey);
    void SelectAll();
    void GoToLine(std::int64_t line);
    bool GoToBracket();
    bool SelectToBracket();

    // Search: on a hit the match is selected, revealed from folds and scrolled to a third of
    // the window; a miss changes nothing. badExpression reports a regular expression that
    // cannot be parsed or that the engine gave up on.
    bool FindText(const std::wstring& pattern, std::uint32_t flags);
    bool FindRegex(const std::wstring& pattern, std::uint32_t flags, bool& badExpression);
    // Either search by SearchRegex in flags; until as in SearchRequest.
    SearchResult Find(std::wstring_view pattern, std::uint32_t flags, std::int64_t until = -1);
    // The request of a search from the selection.
    SearchRequest RequestFor(std::wstring_view pattern, std::uint32_t flags, std::int64_t until = -1) const
    {
        return {.Pattern = pattern, .Flags = flags, .Anchor = Anchor, .Caret = Caret, .Until = until};
    }
    // A found match selected, revealed from the folds and scrolled into view, as a search shows it.
    void ShowHit(const SearchResult& hit);
    // Hands a selection made by a search to the vim mode: NORMAL, cursor at its start.
    void VimAdoptSelection();

    // Vim navigation, active while VimMode and Cursor are on and a Document is shown. The text
    // window hands every WM_KEYDOWN to VimKeyDown first and every WM_CHAR to VimChar; true when
    // vim took the key. Anchor and Caret always follow from the vim state (ApplyVimSelection).
    bool VimActive() const;
    bool VimKeyDown(UINT virtualKey);
    bool VimChar(wchar_t c);
    void VimReset();
    void SyncVimState();
    void ApplyVimSelection();
    std::uint64_t ClampToLineChar(std::uint64_t offset) const;
    std::uint64_t FirstNonBlank(std::int32_t line) const;
    void VimMoveLines(std::int32_t n);
    void VimGoToLine(std::int64_t line);
    void VimFindChar(wchar_t command, wchar_t c, std::int32_t n);
    bool VimSearch(const std::wstring& text, std::uint32_t flags);
    void VimFoldCommand(wchar_t c);
    // -1 past the end, 0 white space and line breaks, 1 word, 2 punctuation, 3 the break that
    // starts an empty line (when emptyLines).
    int VimCharClass(std::uint64_t offset, bool bigWord, bool emptyLines) const;
    bool IsBlankLine(std::int32_t line) const;

    // Surrogate-aware steps and the vim cursor.
    int CharLenAt(std::uint64_t offset) const;
    std::uint64_t PrevCharStart(std::uint64_t offset) const;
    std::uint64_t VimCursor() const;
    bool VimInSync() const;

    // Invalidates what changed since the window was last told (the caret, its line, the selection,
    // the bracket pair, the word occurrences) and the viewer's status bar.
    void InvalidateChangesAndStatus();
    // The whole window, for a change the view does not follow row by row.
    void InvalidateAll();
    // The caret's cell: the bar, or the vim block.
    void InvalidateCaret() const;
    // A paint of the whole client showed the view as it is now.
    void NoteFullPaint();

    // Styles of at least count characters of a line (with its [Lines] rules), as the whole line
    // colours them, from the layout cache.
    const std::uint8_t* LineStyles(std::int32_t line, std::int32_t count);
    // For the rows and the minimap: the columns of a line and the styles of at least count of its
    // characters (Count of them), from the layout cache, which keeps a short line while it shows.
    struct PaintedStyles {
        const std::uint8_t* Styles = nullptr;
        std::int32_t Count = 0;
    };
    const LineColumns& PaintColumns(std::int32_t line);
    PaintedStyles PaintStyles(std::int32_t line, std::int32_t count);
    // The characters of a line that a paint can show: up to the last column that can show, and
    // one more; sub is the row of the line first shown.
    std::int32_t PaintedPrefix(std::int32_t line, std::int32_t sub);
    // The generation of everything derived from the Document line by line (LineLayouts).
    std::uint64_t LayoutGeneration() const { return Layout().Generation(); }

    // Painting: the whole client area, text rows, caret, gutter, then the minimap.
    void Paint(HDC dc, const RECT& client);
    void PaintMinimap(HDC dc, const RECT& client);
    // One minimap row of the selection, in the geometry of the PaintMinimap call that asks.
    void PaintMinimapSelectionRow(std::int32_t row, std::int32_t firstColumn, std::int32_t endColumn);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The view is part of its viewer: a message of the text window keeps the viewer, and the
    // main window frees both.
    WindowBase& Holder() noexcept override { return *Owner; }

private:
    // Tests set up and look at this state through their one seam.
    friend struct test::TextViewTestAccess;

    ViewerBase* const Owner;  // set at construction, never null
    const ViewSettings& Settings() const { return Owner->Settings(); }
    const Document* Doc = nullptr;
    std::vector<std::int32_t> RowStarts;  // lines + 1 entries, or empty when row = line
    std::int32_t WrapCells = kMinWrapCells;
    std::int32_t TopRow = 0;
    std::int32_t ScrollX = 0;  // pixels; 0 while wrapping
    std::int32_t WheelRest = 0;
    std::uint64_t Anchor = 0;
    std::uint64_t Caret = 0;
    // A Caret equal to this offset on a wrap boundary is drawn at the end of the upper row.
    std::int64_t RowEndCaret = -1;
    bool Dragging = false;
    bool WordDrag = false;
    bool MinimapDrag = false;
    std::wstring PendingLink;
    std::uint64_t WordStart = 0;
    std::uint64_t WordEnd = 0;
    std::int32_t LastPercent = -1;  // last posted to the host; -1 = none
    bool CaretVisible = true;
    const Document* BracketDoc = nullptr;  // key of the bracket-pair cache, with the generation
    std::uint64_t BracketGeneration = 0;
    std::uint64_t BracketCaret = 0;
    std::uint64_t BracketTextLength = 0;
    std::int64_t BracketStart = -1;
    std::int64_t BracketMatch = -1;
    std::int32_t DesiredColumn = -1;  // cell column kept across vertical moves
    FoldKind CachedFoldKind = FoldNone;  // of the Lang; FoldNone: the view does not fold
    std::vector<FoldRange> CollapsedFolds;  // sorted by First, one per header line
    std::vector<FoldRange> HiddenRanges;    // sorted, never overlapping nor touching
    VimState Vim;
    // Set while the repetitions of a counted vim command run: a move then only sets positions
    // (the selection and the vim cursor); it neither opens folds, scrolls nor repaints, and the
    // command shows where it ended once.
    bool MovesOnly = false;

    // What the paint and the hit tests derive from the Document line by line; Layout() hands it
    // out in step with the Document, Lang, Scheme, tab width and fonts.
    mutable LineLayouts Layouts;
    LineLayouts& Layout() const;
    // Reused by every paint, so that a paint allocates nothing per character (a row's line number
    // and a collapsed fold's label are the strings it builds).
    PaintBuffers Painting;

    ScopedTimer blinkTimer_;       // the caret's blink (kCaretBlinkTimer)
    ScopedTimer autoScrollTimer_;  // a drag held outside the text (kAutoScrollTimer)

    // What the window shows of the state a caret move changes, as of the last full paint or the
    // last repaint of a change.
    struct PaintedState {
        bool Known = false;  // false: the next change repaints the whole window
        const Document* Doc = nullptr;
        std::int32_t TopRow = 0, ScrollX = 0;
        std::uint64_t Anchor = 0, Caret = 0;
        std::uint64_t Current = 0;  // the vim cursor in vim mode, else the Caret
        bool HasCaretBox = false;
        RECT CaretBox{};
        std::int64_t BracketA = -1, BracketB = -1;
        std::int32_t GuideColumn = -1;
        std::uint64_t PatternStart = 0;  // the selected word whose occurrences show
        std::uint32_t PatternLength = 0;
        bool WholeWord = false;
        std::uint64_t Generation = 0;  // of the layout cache
    };
    PaintedState Painted;
    // The state as a paint would show it now.
    PaintedState PaintedStateNow();
    void InvalidateChanges();
    // After TopRow moved by rows (down when positive): moves the gutter and the text by as many
    // rows and repaints the rows that come into view, the caret's cell where it was and where it
    // is, and the minimap; false when the window cannot be moved and needs a whole repaint.
    bool ScrollShownRows(std::int64_t rows);
    std::int32_t RowsShown() const;
    // Add what shows of rows, lines, minimap rows, a span of text or a word's occurrences to a
    // region to repaint.
    void InvalidateRows(HRGN into, std::int64_t first, std::int64_t last) const;
    void InvalidateLines(HRGN into, std::int32_t first, std::int32_t last) const;
    void InvalidateMinimapRows(HRGN into, std::int64_t first, std::int64_t last) const;
    void InvalidateTextSpan(HRGN into, std::uint64_t from, std::uint64_t to) const;
    void InvalidateOccurrences(HRGN into, std::uint64_t start, std::uint32_t length);
    // The selected text whose other occurrences show; empty for none.
    std::wstring_view OccurrencePattern(bool& wholeWord) const;
    int PaintLineStyle(std::int32_t line);
    // Drops the kept lines that no longer show, once there are more than show.
    void PruneKeptLines();

    // The message handlers. A resize lays the rows out again, with a wrapped top line kept; the
    // pointer's shape follows what lies under it; a key goes to the menu and system keys, the vim
    // mode, the bindings, the view's own keys and else to the host.
    void OnSize();
    void OnPaint();
    void SetPointerShape();
    void OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnTimer(WPARAM id);
    void StopDragging();
    void OnButtonDown(int x, int y, WPARAM flags, bool doubleClick);
    void OnDrag();
    void OnButtonUp();
    void OnWheel(UINT message, WPARAM wParam);
    void OnScroll(int bar, int code);
    std::uint64_t TextLength() const { return Doc ? Doc->Text.size() : 0; }
    std::int32_t HorizontalRange() const;
    const FoldRange* HiddenRangeAt(std::int32_t line) const;
    std::int32_t NearestIndex(std::int32_t line, std::int64_t column) const;
    bool JumpToBracket(bool select);
    // Painting, in TextViewPaint.cpp and TextViewPaintChrome.cpp.
    void PrepareLine(PaintLine& line, std::int32_t index, std::int32_t sub, const PaintFrame& frame);
    void PaintRow(HDC dc, const PaintFrame& frame, PaintLine& line, std::int32_t sub, int y);
    void PaintRowText(HDC dc, const PaintFrame& frame, const PaintLine& line, const RowSpan& span, int y);
    // The box of the collapsed fold that the line heads, after the text of its last row.
    void PaintFoldBox(HDC dc, const PaintFrame& frame, const PaintLine& line, const RowSpan& span, int y);
    // The minimap's selection and its text as bars, in the geometry PaintMinimap set in Painting.
    void PaintMinimapSelection(const RECT& client);
    void PaintMinimapTokens(const Scheme& colors, const RECT& client, const RECT& update);
    void PaintCaret(HDC dc, const PaintFrame& frame);
    void PaintGutter(HDC dc, const PaintFrame& frame);
    void UpdateBracketPair();
    std::uint64_t WordLeft(std::uint64_t caret, std::uint64_t lineStart) const;
    std::uint64_t WordRight(std::uint64_t caret, std::uint64_t lineEnd) const;
    std::uint64_t HomeEndTarget(UINT virtualKey, std::int64_t& rowEnd) const;
    void VimSetCursor(std::uint64_t target);
    void VimCommand(wchar_t c, std::int32_t count);
    // The groups of one-key commands; each answers whether the key is one of its own.
    struct VimSpot;
    bool VimMotion(wchar_t c, std::int32_t n, const VimSpot& at);
    bool VimJump(wchar_t c, std::int32_t count, const VimSpot& at);
    bool VimSearchKey(wchar_t c, std::int32_t n, const VimSpot& at);
    bool VimVisualKey(wchar_t c, const VimSpot& at);
    void VimSecondKey(wchar_t pending, wchar_t c, std::int32_t count);
    void VimRepeatSearch(const std::wstring& text, std::uint32_t flags, std::int32_t n);
    // One repetition of a counted search that only moves the cursor to the next hit.
    enum class StepEnd { Hit, Miss, Stopped, Replaced };
    StepEnd VimSearchStep(const std::wstring& text, std::uint32_t flags);
    // Where the vim cursor goes for a hit that starts at start.
    std::uint64_t VimHitCursor(std::uint64_t start) const;
    // Shows the hit that moves-only repetitions reached, as the search that found it would have.
    void VimShowHit();
    std::uint64_t VimWordForward(std::uint64_t e, bool big, std::int32_t n) const;
    std::uint64_t VimWordBack(std::uint64_t e, bool big, std::int32_t n) const;
    std::uint64_t VimWordEnd(std::uint64_t e, bool big, std::int32_t n) const;
};

// The caret's blink period for the system's blink time: 0 (no blinking) for INFINITE, 530 ms
// when the system reports 0.
UINT CaretBlinkPeriod(UINT systemBlinkTime);

} // namespace orlix
