// The vim mode's keys: which WM_KEYDOWN it takes (so that the key chain and the host see the
// rest), counts, two-key commands and the table of one-character commands.
#include "view/TextView.h"

#include "view/KeyboardInput.h"

#include <algorithm>
#include <string_view>

namespace orlix {

namespace {

// The keys that wait for a second one.
constexpr std::wstring_view kPendingKeys = L"fFtTgmz'`";
// The brackets `%` looks for on the cursor's line.
constexpr std::wstring_view kVimBrackets = L"{[()]}";

// Gives the opposite direction for `,`: f and F swap and t becomes T, while T and any other
// character map to t.
wchar_t ReversedFind(wchar_t command)
{
    switch (command) {
    case L'f': return L'F';
    case L'F': return L'f';
    case L't': return L'T';
    default: return L't';
    }
}

// The low bits of MAPVK_VK_TO_CHAR hold the key's unshifted character on the current layout, so a
// zero result means the key types nothing.
bool MakesCharacter(UINT virtualKey)
{
    // The high bit marks a dead key, which makes a character too.
    return (MapVirtualKeyW(virtualKey, MAPVK_VK_TO_CHAR) & 0x7FFFFFFF) != 0;
}

} // namespace

// Returning true claims the keydown for vim mode, and returning false leaves it to the key chain
// and the host. Ctrl alone claims only D, U, E and Y, and Alt without Ctrl is never claimed.
// Arrows, Home, End, Enter and Backspace are replayed as vim characters through VimChar, so
// pending keys and counts apply to them too.
bool TextView::VimKeyDown(UINT virtualKey)
{
    if (!VimActive()) return false;
    const bool ctrl = KeyHeld(VK_CONTROL);
    const bool alt = KeyHeld(VK_MENU);
    if (ctrl && !alt) {
        switch (virtualKey) {
        case 'D':
        case 'U': {
            SyncVimState();
            // Half a screen, and at least one row: with 30 visible rows Ctrl+D gives b = 15 and
            // Ctrl+U gives -15. The view and the cursor move by the same amount.
            const std::int32_t b = std::max(1, VisibleRows() / 2) * (virtualKey == 'U' ? -1 : 1);
            ScrollTo(ScrollX, TopRow + b);
            VimMoveLines(b);
            return true;
        }
        case 'E':
        case 'Y': {
            SyncVimState();
            ScrollTo(ScrollX, TopRow + (virtualKey == 'E' ? 1 : -1));
            // After the one-row scroll the cursor is pulled back into view. With t = 10 and v =
            // 20, row 9 moves down 1, and row 30 moves by 29 - 30 = -1.
            const std::int32_t r = RowAndColumn(Vim.Cursor).Row;
            const std::int32_t t = TopRow;
            const std::int32_t v = VisibleRows();
            if (r < t)
                VimMoveLines(t - r);
            else if (r >= t + v)
                VimMoveLines(t + v - 1 - r);
            return true;
        }
        default: return false;
        }
    }
    // Ctrl+Alt is how AltGr arrives, so it is claimed only when the host has no binding for the
    // key and the layout makes a character of it.
    if (ctrl && alt) return !Owner->HasKeyBinding(virtualKey) && MakesCharacter(virtualKey);
    if (alt) return false;
    switch (virtualKey) {
    case VK_BACK:
    case VK_LEFT: return VimChar(L'h');
    case VK_RIGHT: return VimChar(L'l');
    case VK_UP: return VimChar(L'k');
    case VK_DOWN: return VimChar(L'j');
    case VK_RETURN: return VimChar(L'+');
    case VK_HOME: return VimChar(L'0');
    case VK_END: return VimChar(L'$');
    case VK_PRIOR:
    case VK_NEXT: {
        SyncVimState();
        // One screen less a row, so a row of context stays: with 25 visible rows the view and
        // cursor move by 24.
        const std::int32_t b = std::max(1, VisibleRows() - 1) * (virtualKey == VK_PRIOR ? -1 : 1);
        ScrollTo(ScrollX, TopRow + b);
        VimMoveLines(b);
        return true;
    }
    case VK_ESCAPE:
        SyncVimState();
        // Escape first drops a pending key or count, then on a later press leaves a visual mode.
        // In Normal mode with nothing pending it returns false, so the host still sees Escape.
        if (Vim.Pending || Vim.Count) {
            Vim.Pending = 0;
            Vim.Count = 0;
            InvalidateChangesAndStatus();
            return true;
        }
        if (Vim.Mode != VimModeKind::Normal) {
            Vim.Mode = VimModeKind::Normal;
            ApplyVimSelection();
            return true;
        }
        return false;
    default: return MakesCharacter(virtualKey);
    }
}

// Takes typed characters while vim mode is active and always consumes them. A pending first key is
// served before counts, so in "f3" the 3 is the target and not a count.
bool TextView::VimChar(wchar_t c)
{
    if (!VimActive()) return false;
    SyncVimState();
    if (Vim.Pending) {
        const wchar_t pending = Vim.Pending;
        const std::int32_t k = Vim.Count;
        // Pending key and count are cleared before dispatch, so a second key that no command uses
        // simply ends the pair.
        Vim.Pending = 0;
        Vim.Count = 0;
        InvalidateChangesAndStatus();
        VimSecondKey(pending, c, k);
        return true;
    }
    // A 0 continues a count only after a nonzero digit; otherwise it reaches VimCommand as the
    // line-start motion.
    if ((c >= L'1' && c <= L'9') || (c == L'0' && Vim.Count > 0)) {
        // "12" gives 1 and then 1 * 10 + 2 = 12, and kVimMaxCount caps the result.
        Vim.Count = std::min(kVimMaxCount, Vim.Count * 10 + (c - L'0'));
        InvalidateChangesAndStatus();
        return true;
    }
    const std::int32_t k = Vim.Count;
    Vim.Count = 0;
    InvalidateChangesAndStatus();
    VimCommand(c, k);
    return true;
}

void TextView::VimSecondKey(wchar_t pending, wchar_t c, std::int32_t k)
{
    const std::int32_t n = k > 0 ? k : 1;
    switch (pending) {
    case L'\'':
    case L'`': {
        const auto mark = Vim.Marks.find(c);
        // Unknown marks and marks past the end of the text are ignored. The ' key goes to the mark
        // line's first non-blank character, and ` goes to the exact offset.
        if (mark == Vim.Marks.end() || mark->second > TextLength()) return;
        const std::int32_t line = Doc->LineFromOffset(mark->second);
        RevealLine(line);
        Vim.Cursor = ClampToLineChar(pending == L'\'' ? FirstNonBlank(line) : mark->second);
        Vim.DesiredColumn = -1;
        ApplyVimSelection();
        return;
    }
    case L'f':
    case L'F':
    case L't':
    case L'T': VimFindChar(pending, c, n); return;
    case L'g':
        if (c == L'g')
            VimGoToLine(k > 0 ? k - 1 : 0);
        else if (c == L'j')
            VimMoveLines(n);
        else if (c == L'k')
            VimMoveLines(-n);
        else if (c == L'_')
            VimSetCursor(FirstNonBlank(Doc->LineFromOffset(Vim.Cursor)));
        return;
    // Any character names a mark, and it stores the cursor's text offset.
    case L'm': Vim.Marks[c] = Vim.Cursor; return;
    case L'z': {
        // With r = 50 and v = 20, zt puts row 50 at the top, zz or z. sets the top to 40, and zb
        // or z- sets it to 31. Any other key goes to the fold command.
        const std::int32_t r = RowAndColumn(Vim.Cursor).Row;
        const std::int32_t v = VisibleRows();
        if (c == L't')
            ScrollTo(ScrollX, r);
        else if (c == L'z' || c == L'.')
            ScrollTo(ScrollX, r - v / 2);
        else if (c == L'b' || c == L'-')
            ScrollTo(ScrollX, r - v + 1);
        else
            VimFoldCommand(c);
        return;
    }
    default: return;
    }
}

// Where the vim cursor stands: its line and the line's text without its break.
struct TextView::VimSpot {
    std::uint64_t Cursor = 0;
    std::int32_t Line = 0;
    std::uint64_t Start = 0;
    // End is Start plus the line length, one past the last character, so an empty line has End
    // equal to Start.
    std::uint64_t End = 0;
};

// The moves within the line and by words and lines.
bool TextView::VimMotion(wchar_t c, std::int32_t n, const VimSpot& at)
{
    std::uint64_t e = at.Cursor;
    switch (c) {
    case L'h':
        // Steps back by whole characters and stops at the line start: 3h from column 1 lands on
        // column 0.
        for (std::int32_t i = 0; i < n && e > at.Start; ++i) e = std::max(at.Start, PrevCharStart(e));
        VimSetCursor(e);
        return true;
    case L'l':
    case L' ':
        for (std::int32_t i = 0; i < n; ++i) {
            // The step is at least one unit so the loop always advances. A step reaching End is
            // refused, so the cursor stops on the last character and never on the line break.
            const std::uint64_t next = e + static_cast<std::uint64_t>(std::max(1, CharLenAt(e)));
            if (next >= at.End) break;
            e = next;
        }
        VimSetCursor(e);
        return true;
    case L'j': VimMoveLines(n); return true;
    case L'k': VimMoveLines(-n); return true;
    case L'w':
    case L'W': VimSetCursor(VimWordForward(e, c == L'W', n)); return true;
    case L'b':
    case L'B': VimSetCursor(VimWordBack(e, c == L'B', n)); return true;
    case L'e':
    case L'E': VimSetCursor(VimWordEnd(e, c == L'E', n)); return true;
    case L'0': VimSetCursor(at.Start); return true;
    case L'^':
    case L'_': VimSetCursor(FirstNonBlank(at.Line)); return true;
    case L'$':
        // Lands on the last character, or on Start for an empty line. The line-end column keeps
        // later vertical moves at each line's end.
        VimSetCursor(at.End > at.Start ? at.End - 1 : at.Start);
        Vim.DesiredColumn = kVimLineEndColumn;
        return true;
    case L'+':
    case L'-': VimSetCursor(FirstNonBlank(StepVisibleLines(at.Line, c == L'+' ? n : -n))); return true;
    default: return false;
    }
}

// The jumps: to a line, a row of the screen, a paragraph's edge, the bracket's partner.
bool TextView::VimJump(wchar_t c, std::int32_t k, const VimSpot& at)
{
    const std::int32_t n = k > 0 ? k : 1;
    const std::int32_t last = LineCount() - 1;
    switch (c) {
    // A count is a 1-based line number, and no count means the last line.
    case L'G': VimGoToLine(k > 0 ? k - 1 : last); return true;
    case L'H':
    case L'M':
    case L'L': {
        const std::int64_t t = TopRow;
        // d is the number of rows actually shown, which is fewer near the end. With TopRow 100, 30
        // visible rows and 110 rows in all, d = 10: H goes to row 100, M to 105 and L to 109. The
        // 64-bit sums and the clamp keep large counts within the rows.
        const std::int64_t d = std::min<std::int64_t>(VisibleRows(), std::int64_t{RowCount()} - t);
        const std::int64_t row = c == L'H' ? t + n - 1 : c == L'M' ? t + d / 2 : t + d - n;
        const auto r = static_cast<std::int32_t>(std::clamp<std::int64_t>(row, 0, std::max(0, RowCount() - 1)));
        VimSetCursor(FirstNonBlank(LineOfRow(r).Line));
        return true;
    }
    case L'{': {
        std::int32_t l = at.Line;
        for (std::int32_t i = 0; i < n && l > 0; ++i) {
            while (l > 0 && IsBlankLine(l)) --l;
            while (l > 0 && !IsBlankLine(l)) --l;
        }
        RevealLine(l);
        VimSetCursor(Doc->LineStarts[static_cast<size_t>(l)]);
        return true;
    }
    case L'}': {
        std::int32_t l = at.Line;
        for (std::int32_t i = 0; i < n && l < last; ++i) {
            while (l < last && IsBlankLine(l)) ++l;
            while (l < last && !IsBlankLine(l)) ++l;
        }
        RevealLine(l);
        const std::uint64_t start = Doc->LineStarts[static_cast<size_t>(l)];
        const auto length = static_cast<std::uint64_t>(Doc->LineLength(l));
        // On a last line that is not blank, } stops on its final character; otherwise it stops at
        // the line start.
        VimSetCursor(l == last && !IsBlankLine(l) ? start + length - 1 : start);
        return true;
    }
    case L'%': {
        // The key is consumed even when nothing moves: with no active language, no bracket from
        // the cursor to the line end, or no partner.
        if (!Owner->ActiveLang) return true;
        const std::wstring_view rest(Doc->Text.data() + at.Cursor, static_cast<size_t>(at.End - at.Cursor));
        const size_t found = rest.find_first_of(kVimBrackets);
        if (found == std::wstring_view::npos) return true;
        const std::int64_t m = Doc->MatchBracket(*Owner->ActiveLang, static_cast<std::int64_t>(at.Cursor + found));
        if (m < 0) return true;
        RevealLine(Doc->LineFromOffset(static_cast<std::uint64_t>(m)));
        VimSetCursor(static_cast<std::uint64_t>(m));
        return true;
    }
    default: return false;
    }
}

// The repeated character finds, the searches, and the shell's search field and Go-to-line box.
bool TextView::VimSearchKey(wchar_t c, std::int32_t n, const VimSpot& at)
{
    switch (c) {
    case L';':
        if (Vim.LastFindCommand) VimFindChar(Vim.LastFindCommand, Vim.LastFindChar, n);
        return true;
    case L',':
        if (Vim.LastFindCommand) {
            const wchar_t command = Vim.LastFindCommand;
            // The reverse find is run, then the original command is written back, so a following ;
            // still goes the first way.
            VimFindChar(ReversedFind(command), Vim.LastFindChar, n);
            Vim.LastFindCommand = command;
        }
        return true;
    case L'*':
    case L'#': {
        // An empty line gives nothing to search for.
        if (at.End == at.Start) return true;
        TextRange word = WordAt(at.Cursor);
        // A lone non-word character is searched for as a whole character, never half a pair.
        word.End = std::max(word.End, word.Start + static_cast<std::uint64_t>(CharLenAt(word.Start)));
        if (word.End <= word.Start) return true;
        const std::wstring text(Doc->Text, static_cast<size_t>(word.Start), static_cast<size_t>(word.End - word.Start));
        // The search matches case and whole words; # adds the backwards flag.
        const std::uint32_t flags = SearchMatchCase | SearchWholeWords | (c == L'#' ? std::uint32_t{SearchBackwards} : 0u);
        VimRepeatSearch(text, flags, n);
        return true;
    }
    case L'n':
    case L'N': {
        std::wstring text;
        std::uint32_t flags = 0;
        if (!Owner->LastSearch(text, flags)) return true;
        // The shell's last search is reused without its find-first flag. N flips the direction
        // bit, so after a backward search N goes forward.
        flags &= ~std::uint32_t{SearchFindFirst};
        if (c == L'N') flags ^= SearchBackwards;
        VimRepeatSearch(text, flags, n);
        return true;
    }
    case L'/':
    // These keys open the shell's Find field and Go-to-line box; no vim command line is involved.
    case L'?': Owner->Run(CommandId::Find); return true;
    case L':': Owner->Run(CommandId::GoToLine); return true;
    default: return false;
    }
}

// The visual modes: on, off or switched, the other end, and the copy that ends them.
bool TextView::VimVisualKey(wchar_t c, const VimSpot& at)
{
    switch (c) {
    case L'v':
    case L'V': {
        const VimModeKind mode = c == L'v' ? VimModeKind::Visual : VimModeKind::VisualLine;
        // Pressing the current visual key again returns to Normal. The anchor is set only when
        // coming from Normal, so switching between v and V keeps it.
        if (Vim.Mode == mode) {
            Vim.Mode = VimModeKind::Normal;
        } else {
            if (Vim.Mode == VimModeKind::Normal) Vim.VisualAnchor = at.Cursor;
            Vim.Mode = mode;
        }
        ApplyVimSelection();
        return true;
    }
    case L'o':
        if (Vim.Mode == VimModeKind::Normal) return true;
        std::swap(Vim.Cursor, Vim.VisualAnchor);
        ApplyVimSelection();
        return true;
    case L'y':
        // Nothing happens without a visual mode and a nonempty selection. Otherwise the selection
        // is copied through the shell and the cursor goes to its start.
        if (Vim.Mode == VimModeKind::Normal || Anchor == Caret) return true;
        Owner->Run(CommandId::Copy);
        Vim.Mode = VimModeKind::Normal;
        Vim.Cursor = SelectionStart();
        ApplyVimSelection();
        return true;
    default: return false;
    }
}

// Builds the cursor's line data once, then offers c to motions, jumps, searches and visual keys in
// that order, and the first one that takes it ends the call. Jumps get the raw count because G
// must tell no count from a count of 1. Other keys are ignored.
void TextView::VimCommand(wchar_t c, std::int32_t k)
{
    VimSpot at;
    at.Cursor = Vim.Cursor;
    at.Line = Doc->LineFromOffset(at.Cursor);
    at.Start = Doc->LineStarts[static_cast<size_t>(at.Line)];
    at.End = at.Start + static_cast<std::uint64_t>(Doc->LineLength(at.Line));
    const std::int32_t n = k > 0 ? k : 1;
    if (VimMotion(c, n, at) || VimJump(c, k, at) || VimSearchKey(c, n, at) || VimVisualKey(c, at)) return;
    // The first key of a two-key command waits for the second, with the count.
    if (kPendingKeys.find(c) != std::wstring_view::npos) {
        Vim.Pending = c;
        Vim.Count = k;
        InvalidateChangesAndStatus();
    }
}

} // namespace orlix
