// The vim mode's state and motions: the cursor kept on a character, the selection derived from
// the mode, line moves through the folds, word classes, character finds, searches and folds.
// The keys that drive them are in TextViewVimKeys.cpp.
#include "view/TextView.h"

#include "defs/CharClass.h"

#include <algorithm>
#include <cwchar>

namespace orlix {

namespace {

bool IsBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

// A counted search asks the stop probe after its first repetition, so that an Esc typed with the
// command stops it at once, and then as one search asks it, every so often: each ask is a call
// into the system that costs as much as a hundred repetitions.
constexpr std::uint64_t kStopCheckMs = 50;

class StopCheck {
public:
    bool Asked()
    {
        const std::uint64_t now = GetTickCount64();
        if (asked_ && now - last_ < kStopCheckMs) return false;
        asked_ = true;
        last_ = now;
        return SearchStopAsked();
    }

private:
    bool asked_ = false;
    std::uint64_t last_ = 0;
};

// Moves only, for the scope's life (TextView::MovesOnly).
class MovesOnlyScope {
public:
    explicit MovesOnlyScope(bool& movesOnly) : flag_(movesOnly), was_(movesOnly) { movesOnly = true; }
    ~MovesOnlyScope() { flag_ = was_; }
    MovesOnlyScope(const MovesOnlyScope&) = delete;
    MovesOnlyScope& operator=(const MovesOnlyScope&) = delete;

private:
    bool& flag_;
    bool was_;
};

} // namespace

bool TextView::VimActive() const { return Settings().VimMode && Settings().Cursor && Doc; }

std::uint64_t TextView::ClampToLineChar(std::uint64_t offset) const
{
    if (!Doc || Doc->Text.empty()) return 0;
    const std::uint64_t p = std::min<std::uint64_t>(offset, TextLength());
    const std::int32_t line = Doc->LineFromOffset(p);
    const std::uint64_t start = Doc->LineStarts[static_cast<size_t>(line)];
    const auto length = static_cast<std::uint64_t>(Doc->LineLength(static_cast<size_t>(line)));
    if (length == 0) return start;
    std::uint64_t q = std::clamp(p, start, start + length - 1);
    const wchar_t* text = Doc->Text.data();
    if (q > start && IsLowSurrogate(text[q]) && IsHighSurrogate(text[q - 1])) --q;
    return q;
}

std::uint64_t TextView::FirstNonBlank(std::int32_t line) const
{
    if (!Doc) return 0;
    line = std::clamp(line, 0, LineCount() - 1);
    const std::uint64_t start = Doc->LineStarts[static_cast<size_t>(line)];
    const auto length = static_cast<std::uint64_t>(Doc->LineLength(static_cast<size_t>(line)));
    if (length == 0) return start;
    const wchar_t* text = Doc->Text.data();
    for (std::uint64_t p = start; p < start + length; ++p)
        if (text[p] != L' ' && text[p] != L'\t') return p;
    return start + length - 1;
}

bool TextView::IsBlankLine(std::int32_t line) const
{
    if (!Doc || line < 0 || line >= LineCount()) return false;
    const wchar_t* text = Doc->LineText(line);
    const std::int32_t length = Doc->LineLength(static_cast<size_t>(line));
    // Code is indented but seldom ends in a space: most lines show it at one end. A paragraph
    // motion asks this of every line it crosses.
    if (length > 0 && !(IsSpace(text[0]) && IsSpace(text[length - 1]))) return false;
    for (std::int32_t i = 1; i < length - 1; ++i)
        if (!IsSpace(text[i])) return false;
    return true;
}

int TextView::VimCharClass(std::uint64_t offset, bool bigWord, bool emptyLines) const
{
    if (!Doc || offset >= TextLength()) return -1;
    const wchar_t c = Doc->Text[offset];
    if (IsBreak(c)) {
        if (!emptyLines) return 0;
        // A break that starts its line ends an empty one; the LF of a CR LF pair starts none.
        const wchar_t before = offset > 0 ? Doc->Text[offset - 1] : L'\n';
        return before == L'\n' || (before == L'\r' && c != L'\n') ? 3 : 0;
    }
    if (IsSpace(c)) return 0;
    if (bigWord || c == L'_' || IsLetterOrDigit(c) || (c > 0x7F && !IsPunct(c))) return 1;
    return 2;
}

void TextView::SyncVimState()
{
    if (Vim.SyncedDoc != Doc) {
        Vim.SyncedDoc = Doc;
        Vim.Marks.clear();
        Vim.SyncedAnchor = Vim.SyncedCaret = -1;
    }
    if (static_cast<std::int64_t>(Anchor) == Vim.SyncedAnchor && static_cast<std::int64_t>(Caret) == Vim.SyncedCaret)
        return;
    std::uint64_t cursor = Caret;
    if (Anchor == Caret) {
        Vim.Mode = VimModeKind::Normal;
    } else {
        Vim.Mode = VimModeKind::Visual;
        if (Anchor < Caret) {
            Vim.VisualAnchor = Anchor;
            cursor = PrevCharStart(Caret);
        } else {
            Vim.VisualAnchor = ClampToLineChar(PrevCharStart(Anchor));
        }
    }
    Vim.Cursor = ClampToLineChar(cursor);
    Vim.SyncedAnchor = static_cast<std::int64_t>(Anchor);
    Vim.SyncedCaret = static_cast<std::int64_t>(Caret);
    Vim.DesiredColumn = -1;
    Vim.Pending = 0;
    Vim.Count = 0;
    // The block moves onto a character of its line (a click may have left the caret on a line
    // break), whether or not the key that synced goes on to move it.
    if (!MovesOnly) InvalidateChangesAndStatus();
}

void TextView::ApplyVimSelection()
{
    if (!Doc) return;
    Vim.Cursor = ClampToLineChar(Vim.Cursor);
    if (Vim.Mode == VimModeKind::Visual) {
        const std::uint64_t a = ClampToLineChar(Vim.VisualAnchor);
        Vim.VisualAnchor = a;
        if (Vim.Cursor < a) {
            Anchor = a + static_cast<std::uint64_t>(CharLenAt(a));
            Caret = Vim.Cursor;
        } else {
            Anchor = a;
            Caret = Vim.Cursor + static_cast<std::uint64_t>(CharLenAt(Vim.Cursor));
        }
    } else if (Vim.Mode == VimModeKind::VisualLine) {
        const std::int32_t c = Doc->LineFromOffset(Vim.Cursor);
        const std::int32_t a = Doc->LineFromOffset(std::min<std::uint64_t>(Vim.VisualAnchor, TextLength()));
        const auto start = [&](std::int32_t line) { return Doc->LineStarts[static_cast<size_t>(line)]; };
        const auto end = [&](std::int32_t line) {
            return start(line) + static_cast<std::uint64_t>(Doc->LineLength(static_cast<size_t>(line)));
        };
        if (c < a) {
            Anchor = end(a);
            Caret = start(c);
        } else {
            Anchor = start(a);
            Caret = end(c);
        }
    } else {
        Vim.Mode = VimModeKind::Normal;
        Anchor = Caret = Vim.Cursor;
    }
    Vim.SyncedAnchor = static_cast<std::int64_t>(Anchor);
    Vim.SyncedCaret = static_cast<std::int64_t>(Caret);
    Vim.SyncedDoc = Doc;
    RowEndCaret = -1;
    if (MovesOnly) return;
    EnsureVisible(Vim.Cursor, true);
    RestartCaretBlink();
    InvalidateChangesAndStatus();
}

void TextView::VimSetCursor(std::uint64_t target)
{
    Vim.Cursor = ClampToLineChar(target);
    Vim.DesiredColumn = -1;
    ApplyVimSelection();
}

void TextView::VimReset()
{
    Vim.DesiredColumn = -1;
    Vim.Mode = VimModeKind::Normal;
    Vim.Pending = 0;
    Vim.Count = 0;
    Vim.SyncedDoc = nullptr;
    if (!Doc) return;
    Anchor = Caret;
    SyncVimState();
    if (VimActive()) ApplyVimSelection();
    InvalidateChangesAndStatus();
}

void TextView::VimMoveLines(std::int32_t n)
{
    if (n == 0 || !Doc) return;
    if (Vim.DesiredColumn < 0) Vim.DesiredColumn = ColumnOf(Vim.Cursor);
    const std::int32_t line = StepVisibleLines(Doc->LineFromOffset(Vim.Cursor), n);
    Vim.Cursor = ClampToLineChar(OffsetAtColumn(line, Vim.DesiredColumn));
    ApplyVimSelection();
}

void TextView::VimGoToLine(std::int64_t line)
{
    if (!Doc) return;
    const auto k = static_cast<std::int32_t>(std::clamp<std::int64_t>(line, 0, LineCount() - 1));
    RevealLine(k);
    Vim.Cursor = ClampToLineChar(FirstNonBlank(k));
    Vim.DesiredColumn = -1;
    ApplyVimSelection();
}

void TextView::VimFindChar(wchar_t command, wchar_t c, std::int32_t n)
{
    Vim.LastFindCommand = command;
    Vim.LastFindChar = c;
    if (!Doc) return;
    const std::int32_t line = Doc->LineFromOffset(Vim.Cursor);
    const std::uint64_t start = Doc->LineStarts[static_cast<size_t>(line)];
    const std::uint64_t end = start + static_cast<std::uint64_t>(Doc->LineLength(static_cast<size_t>(line)));
    const wchar_t* text = Doc->Text.data();
    const bool forward = command == L'f' || command == L't';
    std::uint64_t p = Vim.Cursor;
    for (std::int32_t i = 0; i < std::max(1, n); ++i) {
        if (forward) {
            if (p + 1 >= end) return;
            const wchar_t* hit = std::wmemchr(text + p + 1, c, static_cast<size_t>(end - p - 1));
            if (!hit) return;
            p = static_cast<std::uint64_t>(hit - text);
        } else {
            std::uint64_t q = p;
            while (q > start && text[q - 1] != c) --q;
            if (q == start) return;
            p = q - 1;
        }
    }
    if (command == L't') p = PrevCharStart(p);
    if (command == L'T') p += static_cast<std::uint64_t>(std::max(1, CharLenAt(p)));
    VimSetCursor(p);
}

bool TextView::VimSearch(const std::wstring& text, std::uint32_t flags)
{
    if (text.empty() || !Doc) return false;
    Anchor = Vim.Cursor;
    Caret = std::min<std::uint64_t>(Vim.Cursor + 1, TextLength());
    const VimModeKind mode = Vim.Mode;
    const std::uint64_t visualAnchor = Vim.VisualAnchor;
    const std::uint32_t once = flags & ~std::uint32_t{SearchFindFirst};
    if (!Owner->RunSearch(text.c_str(), once | SearchFindFirst)) {
        // A newer search, or the window going, has taken over: nothing more changes for this one.
        if (Owner->LastSearchStop() != ViewerBase::SearchStop::Replaced) ApplyVimSelection();
        return false;
    }
    // The search selected the match and put the vim cursor at its start, in NORMAL mode.
    if (mode != VimModeKind::Normal) {
        Vim.Mode = mode;
        Vim.VisualAnchor = visualAnchor;
        ApplyVimSelection();
    } else if (!MovesOnly) {
        EnsureVisible(Vim.Cursor, true);
        InvalidateChangesAndStatus();
    }
    return true;
}

void TextView::VimRepeatSearch(const std::wstring& text, std::uint32_t flags, std::int32_t n)
{
    // Every repetition but the last only moves the cursor, and the last shows its hit as one
    // search does: a large count costs its searches and one scroll and repaint. Repeating a
    // search that cycles through k hits lands, after n repetitions, where n mod k of them land,
    // so the rest of a large count is not searched through again.
    std::int32_t left = std::max(n, 1);  // repetitions still to run
    std::int32_t done = 0;
    std::uint64_t first = 0;
    std::uint64_t before = Vim.Cursor;  // where the last repetition started
    bool cycled = false;
    enum class End { Last, Reached, Failed, Stopped } end = End::Last;
    StopCheck stop;
    {
        const MovesOnlyScope movesOnly(MovesOnly);
        while (left > 1) {
            if (done > 0 && stop.Asked()) {
                DropSearchStopKeys();
                end = End::Reached;
                break;
            }
            const std::uint64_t from = Vim.Cursor;
            const StepEnd step = VimSearchStep(text, flags);
            if (step == StepEnd::Replaced) return;
            if (step == StepEnd::Stopped) {
                end = End::Stopped;
                break;
            }
            if (step == StepEnd::Miss) {
                end = End::Failed;
                break;
            }
            before = from;
            --left;
            if (++done == 1) {
                first = Vim.Cursor;
            } else if (!cycled && Vim.Cursor == first) {
                cycled = true;
                left %= done - 1;
                if (left == 0) {
                    end = End::Reached;
                    break;
                }
            }
        }
    }
    switch (end) {
    case End::Last: VimSearch(text, flags); return;
    case End::Failed: ApplyVimSelection(); return;  // as the failed search itself would have shown
    case End::Stopped:
        // Esc during a repetition: the cursor stays where the repetitions got to, shown.
        if (flags & SearchRegex) return VimShowHit();
        ApplyVimSelection();
        EnsureVisible(Vim.Cursor, true);
        InvalidateChangesAndStatus();
        return;
    case End::Reached:
        if (flags & SearchRegex) return VimShowHit();  // its repetitions were the viewer's searches
        // The plain search is run again from where the last repetition started, as the search
        // that shows its hit, and lands where that one did.
        Vim.Cursor = before;
        VimSearch(text, flags);
        return;
    }
}

TextView::StepEnd TextView::VimSearchStep(const std::wstring& text, std::uint32_t flags)
{
    // A regular expression goes through the viewer, which keeps its errors; a plain search only
    // finds, so it runs on the Document alone, wrapping around as the viewer's does.
    if (flags & SearchRegex) {
        if (VimSearch(text, flags)) return StepEnd::Hit;
        switch (Owner->LastSearchStop()) {
        case ViewerBase::SearchStop::None: return StepEnd::Miss;
        case ViewerBase::SearchStop::ByUser: return StepEnd::Stopped;
        case ViewerBase::SearchStop::Replaced: return StepEnd::Replaced;
        }
        return StepEnd::Miss;
    }
    if (text.empty() || !Doc) return StepEnd::Miss;
    SearchRequest request;
    request.Pattern = text;
    request.Flags = flags & ~std::uint32_t{SearchFindFirst};
    request.Anchor = Vim.Cursor;
    request.Caret = std::min<std::uint64_t>(Vim.Cursor + 1, TextLength());
    // The viewer may wait for a worker here and dispatch messages: the Document searched stays
    // the shown one, or the answer says stopped.
    const SearchResult hit = Owner->FindWaiting(Doc, request, true);
    if (hit.Stopped) return Owner->LastSearchStop() == ViewerBase::SearchStop::Replaced ? StepEnd::Replaced : StepEnd::Stopped;
    if (!hit.Found) return StepEnd::Miss;
    Vim.Cursor = VimHitCursor(hit.Start);
    Vim.DesiredColumn = -1;
    return StepEnd::Hit;
}

void TextView::VimShowHit()
{
    if (Vim.Mode != VimModeKind::Normal) return ApplyVimSelection();
    // In NORMAL mode the hit stays selected, shown as a search shows it.
    RevealLine(Doc->LineFromOffset(SelectionStart()));
    EnsureVisible(Caret, false);
    EnsureVisible(Anchor, false);
    EnsureVisible(Vim.Cursor, true);
    RestartCaretBlink();
    InvalidateChangesAndStatus();
}

void TextView::VimFoldCommand(wchar_t c)
{
    if (!Folds()) return;
    switch (c) {
    case L'M': RunFold(FoldAction::FoldAll); break;
    case L'R': RunFold(FoldAction::UnfoldAll); break;
    case L'a': RunFold(FoldAction::ToggleBlock); break;
    case L'c': RunFold(FoldAction::Fold); break;
    case L'o': RunFold(FoldAction::Unfold); break;
    default: return;
    }
    // A collapse moves the caret out of the lines it hides.
    if (Vim.Mode == VimModeKind::Normal) Vim.Cursor = Caret;
    ApplyVimSelection();
}

std::uint64_t TextView::VimWordForward(std::uint64_t e, bool big, std::int32_t n) const
{
    for (std::int32_t i = 0; i < n; ++i) {
        const int u = VimCharClass(e, big, true);
        if (u < 0) break;
        if (u == 1 || u == 2) {
            while (VimCharClass(e, big, true) == u) ++e;
        } else if (u == 3) {
            e += Doc->Text[e] == L'\r' && e + 1 < TextLength() && Doc->Text[e + 1] == L'\n' ? 2 : 1;
        }
        while (VimCharClass(e, big, true) == 0) ++e;
    }
    return e;
}

std::uint64_t TextView::VimWordBack(std::uint64_t e, bool big, std::int32_t n) const
{
    for (std::int32_t i = 0; i < n && e > 0; ++i) {
        e = PrevCharStart(e);
        while (e > 0 && VimCharClass(e, big, true) == 0) e = PrevCharStart(e);
        const int u = VimCharClass(e, big, true);
        if (u == 0 || u == 3) continue;
        while (e > 0 && VimCharClass(PrevCharStart(e), big, true) == u) e = PrevCharStart(e);
    }
    return e;
}

std::uint64_t TextView::VimWordEnd(std::uint64_t e, bool big, std::int32_t n) const
{
    const std::uint64_t length = TextLength();
    for (std::int32_t i = 0; i < n; ++i) {
        std::uint64_t p = e + 1;
        if (p >= length) break;
        while (p < length && VimCharClass(p, big, false) == 0) ++p;
        if (p >= length) return length;  // the cursor goes to the last character
        const int u = VimCharClass(p, big, false);
        while (VimCharClass(p + 1, big, false) == u) ++p;
        e = p;
    }
    return e;
}

} // namespace orlix
