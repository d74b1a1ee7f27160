// The text view's side of a search: the request from its selection, and on a hit the selection,
// the folds, the scroll position and the vim state.
#include "view/TextView.h"

#include <algorithm>

namespace orlix {

SearchResult TextView::Find(std::wstring_view pattern, std::uint32_t flags, std::int64_t until)
{
    const SearchRequest request = RequestFor(pattern, flags, until);
    const SearchResult hit =
        (flags & SearchRegex) ? orlix::FindRegex(Doc, request) : orlix::FindPlain(Doc, request);
    ShowHit(hit);
    return hit;
}

void TextView::ShowHit(const SearchResult& hit)
{
    if (!hit.Found || !Doc) return;

    Anchor = hit.Start;
    Caret = hit.Start + hit.Length;
    // As after a jump to a line: the next vertical move starts from the new caret.
    RowEndCaret = -1;
    DesiredColumn = -1;
    VimAdoptSelection();
    if (MovesOnly) return;
    RevealLine(Doc->LineFromOffset(Anchor));
    EnsureVisible(Caret, false);
    EnsureVisible(Anchor, false);
    InvalidateChangesAndStatus();
}

bool TextView::FindText(const std::wstring& pattern, std::uint32_t flags)
{
    return Find(pattern, flags & ~std::uint32_t{SearchRegex}).Found;
}

bool TextView::FindRegex(const std::wstring& pattern, std::uint32_t flags, bool& badExpression)
{
    const SearchResult hit = Find(pattern, flags | SearchRegex);
    badExpression = hit.BadExpression;
    return hit.Found;
}

void TextView::VimAdoptSelection()
{
    if (!Settings().VimMode || !Settings().Cursor || !Doc || Anchor == Caret) return;
    const std::uint64_t cursor = VimHitCursor(SelectionStart());
    Vim.Mode = VimModeKind::Normal;
    Vim.Cursor = cursor;
    Vim.Count = 0;
    Vim.Pending = 0;
    Vim.DesiredColumn = -1;
    Vim.SyncedDoc = Doc;
    Vim.SyncedAnchor = static_cast<std::int64_t>(Anchor);
    Vim.SyncedCaret = static_cast<std::int64_t>(Caret);
}

std::uint64_t TextView::VimHitCursor(std::uint64_t start) const
{
    // On a character of its line: never the break, never a pair's second half. A hit that starts
    // on any other character is one already, and needs no look-up of its line: the repetitions of
    // a counted search come here once per hit.
    const wchar_t c = start < TextLength() ? Doc->Text[static_cast<size_t>(start)] : L'\n';
    if (c != L'\r' && c != L'\n' && !IsLowSurrogate(c)) return start;
    const std::int32_t line = Doc->LineFromOffset(start);
    const std::uint64_t lineStart = Doc->LineStarts[static_cast<size_t>(line)];
    const auto length = static_cast<std::uint64_t>(Doc->LineLength(static_cast<size_t>(line)));
    return length == 0 ? lineStart : PrevCharStart(std::min(start, lineStart + length - 1) + 1);
}

} // namespace orlix
