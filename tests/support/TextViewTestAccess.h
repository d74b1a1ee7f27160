#pragma once
// The one way tests reach the text view's own state: to set up a selection, a scroll position,
// folds or the vim state directly, and to look at what the view keeps for itself.
// Inside(view).Caret reads and writes the view's field of that name.

#include "view/TextView.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orlix::test {

struct TextViewTestAccess {
    explicit TextViewTestAccess(TextView& v)
        : Owner(v.Owner), Doc(v.Doc), RowStarts(v.RowStarts), WrapCells(v.WrapCells), TopRow(v.TopRow),
          ScrollX(v.ScrollX), WheelRest(v.WheelRest), Anchor(v.Anchor), Caret(v.Caret), RowEndCaret(v.RowEndCaret),
          Dragging(v.Dragging), WordDrag(v.WordDrag), MinimapDrag(v.MinimapDrag), PendingLink(v.PendingLink),
          LastPercent(v.LastPercent), CaretVisible(v.CaretVisible), BracketDoc(v.BracketDoc),
          BracketStart(v.BracketStart), BracketMatch(v.BracketMatch), DesiredColumn(v.DesiredColumn),
          CachedFoldKind(v.CachedFoldKind), CollapsedFolds(v.CollapsedFolds), HiddenRanges(v.HiddenRanges),
          Vim(v.Vim), MovesOnly(v.MovesOnly)
    {
    }

    // The selection's ends, or the caret alone, set as they are: nothing scrolls or repaints.
    void Select(std::uint64_t anchor, std::uint64_t caret)
    {
        Anchor = anchor;
        Caret = caret;
    }
    void Place(std::uint64_t at) { Select(at, at); }

    ViewerBase* const& Owner;
    const Document*& Doc;
    std::vector<std::int32_t>& RowStarts;
    std::int32_t& WrapCells;
    std::int32_t& TopRow;
    std::int32_t& ScrollX;
    std::int32_t& WheelRest;
    std::uint64_t& Anchor;
    std::uint64_t& Caret;
    std::int64_t& RowEndCaret;
    bool& Dragging;
    bool& WordDrag;
    bool& MinimapDrag;
    std::wstring& PendingLink;
    std::int32_t& LastPercent;
    bool& CaretVisible;
    const Document*& BracketDoc;
    std::int64_t& BracketStart;
    std::int64_t& BracketMatch;
    std::int32_t& DesiredColumn;
    FoldKind& CachedFoldKind;
    std::vector<FoldRange>& CollapsedFolds;
    std::vector<FoldRange>& HiddenRanges;
    VimState& Vim;
    bool& MovesOnly;
};

// Const views are looked at only: the seam hands out the same references.
inline TextViewTestAccess Inside(const TextView& view) { return TextViewTestAccess(const_cast<TextView&>(view)); }

} // namespace orlix::test
