// Folds in the view: the collapsed folds the user chose, the line ranges they hide, and the
// fold commands. Where a fold region starts and ends is the Document's business.
#include "view/TextView.h"

#include "engine/Folding.h"

#include <algorithm>

namespace orlix {

namespace {
// How far above the target line the collapse command looks for the region around it.
constexpr std::int32_t kEnclosingSearchLines = 2000;

// Orders CollapsedFolds by header line; Collapse inserts at the lower_bound and refuses a header
// already present, so headers stay sorted and unique.
bool HeaderLess(const FoldRange& r, std::int32_t line) { return r.First < line; }
} // namespace

const FoldRange* TextView::HiddenRangeAt(std::int32_t line) const
{
    const auto it = std::upper_bound(HiddenRanges.begin(), HiddenRanges.end(), line,
                                     [](std::int32_t l, const FoldRange& r) { return l < r.First; });
    return it != HiddenRanges.begin() && std::prev(it)->Last >= line ? &*std::prev(it) : nullptr;
}

bool TextView::IsLineHidden(std::int32_t line) const { return HiddenRangeAt(line) != nullptr; }

// The line after a hidden range's end is visible, since touching ranges are merged; past the last
// line the result is -1.
std::int32_t TextView::NextVisibleLine(std::int32_t line) const
{
    if (!Doc) return -1;
    std::int32_t next = line + 1;
    if (const FoldRange* r = HiddenRangeAt(next)) next = r->Last + 1;
    return next < LineCount() ? next : -1;
}

// A hidden range starts one line after its fold header, so First - 1 is that header.
std::int32_t TextView::PrevVisibleLine(std::int32_t line) const
{
    if (line <= 0) return -1;
    const FoldRange* r = HiddenRangeAt(line - 1);
    return r ? r->First - 1 : line - 1;
}

// Moves n visible lines up or down and stops at the first or last visible line.
std::int32_t TextView::StepVisibleLines(std::int32_t line, std::int64_t n) const
{
    if (!Doc) return line;
    const std::int32_t last = LineCount() - 1;
    if (HiddenRanges.empty()) return static_cast<std::int32_t>(std::clamp<std::int64_t>(line + n, 0, last));
    // One step over a hidden range, then the whole run of visible lines up to the next one: the
    // cost grows with the folds passed, not with n.
    const auto after = [&](std::int32_t l) {
        return std::upper_bound(HiddenRanges.begin(), HiddenRanges.end(), l,
                                [](std::int32_t value, const FoldRange& r) { return value < r.First; });
    };
    for (std::int64_t left = n > 0 ? n : -n; left > 0;) {
        const std::int32_t next = n > 0 ? NextVisibleLine(line) : PrevVisibleLine(line);
        if (next < 0) break;
        line = next;
        --left;
        // No hidden range covers line, so the lines up to the neighbouring range are all shown.
        const auto it = after(line);
        std::int64_t run = 0;
        if (n > 0)
            run = (it == HiddenRanges.end() ? last : it->First - 1) - std::int64_t{line};
        else
            run = line - std::int64_t{it == HiddenRanges.begin() ? 0 : std::prev(it)->Last + 1};
        const std::int64_t step = std::clamp<std::int64_t>(run, 0, left);
        line = static_cast<std::int32_t>(n > 0 ? line + step : line - step);
        left -= step;
    }
    return line;
}

// Only a fold whose header is exactly this line counts, not one whose body holds it.
const FoldRange* TextView::CollapsedFoldAt(std::int32_t line) const
{
    const auto it = std::lower_bound(CollapsedFolds.begin(), CollapsedFolds.end(), line, HeaderLess);
    return it != CollapsedFolds.end() && it->First == line ? &*it : nullptr;
}

bool TextView::IsCollapsedAt(std::int32_t line) const { return CollapsedFoldAt(line) != nullptr; }

// The top line is read before relayout so that the view stays on the same line after rows shift.
void TextView::RebuildHidden()
{
    const std::int32_t topLine = TopLine();
    std::vector<FoldRange> ranges;
    ranges.reserve(CollapsedFolds.size());
    for (const FoldRange& f : CollapsedFolds)
        if (f.Last >= f.First + 1) ranges.push_back({f.First + 1, f.Last});
    std::sort(ranges.begin(), ranges.end(),
              [](const FoldRange& a, const FoldRange& b) { return a.First != b.First ? a.First < b.First : a.Last < b.Last; });
    HiddenRanges.clear();
    for (const FoldRange& r : ranges) {
        // Overlapping and touching ranges merge (Last + 1 in 64 bits: Last may be the maximum).
        if (!HiddenRanges.empty() && std::int64_t{HiddenRanges.back().Last} + 1 >= r.First)
            HiddenRanges.back().Last = std::max(HiddenRanges.back().Last, r.Last);
        else
            HiddenRanges.push_back(r);
    }
    RelayoutAndInvalidateAll();
    TopRow = RowOfLine(topLine);
    UpdateScrollBars();
    // Resetting LastPercent makes NotifyPercent report the percentage even if it did not change.
    LastPercent = -1;
    NotifyPercent();
    InvalidateAll();
}

// An anchor or caret inside a hidden range moves to the end of that range's header line.
void TextView::MoveSelectionOutOfHidden()
{
    if (!Doc) return;
    for (std::uint64_t* offset : {&Anchor, &Caret}) {
        const FoldRange* r = HiddenRangeAt(Doc->LineFromOffset(*offset));
        if (!r) continue;
        const auto header = static_cast<size_t>(r->First - 1);
        *offset = Doc->LineStarts[header] + static_cast<std::uint64_t>(Doc->LineLength(header));
    }
    Owner->InvalidateStatusBar();
}

void TextView::Collapse(std::int32_t line)
{
    if (!Doc || !Folds() || !Owner->ActiveLang) return;
    // A header already collapsed, or inside a collapsed fold, is refused.
    if (line < 0 || line >= LineCount() || IsCollapsedAt(line) || IsLineHidden(line)) return;
    const std::int32_t end = Doc->FoldEnd(*Owner->ActiveLang, CachedFoldKind, line);
    if (end < 0) return;
    const auto it = std::lower_bound(CollapsedFolds.begin(), CollapsedFolds.end(), line, HeaderLess);
    CollapsedFolds.insert(it, FoldRange{line, end});
    RebuildHidden();
    // The move needs the HiddenRanges just rebuilt.
    MoveSelectionOutOfHidden();
}

// Only a fold whose header is this exact line is expanded; any other line is a no-op.
void TextView::Expand(std::int32_t line)
{
    const auto it = std::lower_bound(CollapsedFolds.begin(), CollapsedFolds.end(), line, HeaderLess);
    if (it == CollapsedFolds.end() || it->First != line) return;
    CollapsedFolds.erase(it);
    RebuildHidden();
}

// Expands every collapsed fold whose body holds the line, nested ones included; the result tells
// whether the line was hidden.
bool TextView::RevealLine(std::int32_t line)
{
    if (!IsLineHidden(line)) return false;
    const auto removed = std::erase_if(CollapsedFolds, [line](const FoldRange& f) { return f.First < line && line <= f.Last; });
    if (removed) RebuildHidden();
    return true;
}

std::int32_t TextView::TargetLine() const
{
    // Without a shown cursor the fold commands act on the top line; a caret in a hidden range acts
    // on its fold header.
    if (!Settings().Cursor) return TopLine();
    const std::int32_t line = CaretLine();
    const FoldRange* r = HiddenRangeAt(line);
    return r ? r->First - 1 : line;
}

FoldAction TextView::BlockToggle() const
{
    const std::int32_t t = TargetLine();
    if (IsCollapsedAt(t)) return FoldAction::Unfold;
    for (const FoldRange& f : CollapsedFolds)
        if (f.First <= t && t <= f.Last) return FoldAction::Unfold;
    return FoldAction::Fold;
}

FoldAction TextView::AllToggle() const { return CollapsedFolds.empty() ? FoldAction::FoldAll : FoldAction::UnfoldAll; }

bool TextView::RunFold(FoldAction action)
{
    // false only when folding is off; without a document or language the command still counts as
    // handled.
    if (!Folds()) return false;
    if (!Doc || !Owner->ActiveLang) return true;
    const Lang& lang = *Owner->ActiveLang;
    const std::int32_t t = TargetLine();
    if (action == FoldAction::ToggleBlock) action = BlockToggle();
    if (action == FoldAction::ToggleAll) action = AllToggle();
    switch (action) {
    case FoldAction::Fold: {
        // The innermost region not yet collapsed that holds the target line or starts at it.
        const std::int32_t stop = std::max(0, t - kEnclosingSearchLines);
        for (std::int32_t i = t; i >= stop; --i) {
            if (IsLineHidden(i) || IsCollapsedAt(i)) continue;
            // An end at or past t means the region encloses the target, not just an earlier
            // sibling.
            if (Doc->IsFoldStart(lang, CachedFoldKind, i) && Doc->FoldEnd(lang, CachedFoldKind, i) >= t) {
                Collapse(i);
                break;
            }
        }
        break;
    }
    case FoldAction::Unfold: {
        if (IsCollapsedAt(t)) {
            Expand(t);
            break;
        }
        const FoldRange* inner = nullptr;
        for (const FoldRange& f : CollapsedFolds)
            if (f.First <= t && t <= f.Last && (!inner || f.First > inner->First)) inner = &f;
        if (inner) Expand(inner->First);
        break;
    }
    case FoldAction::FoldAll: {
        // One linear pass gives every region, so no time budget can cut a large file short.
        const std::vector<std::int32_t> ends = Doc->FoldStartEnds(lang, CachedFoldKind);
        std::vector<FoldRange> found;
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(ends.size()); ++i)
            if (ends[i] >= 0) found.push_back({i, ends[i]});
        // Replaces every existing collapsed fold, nested regions included.
        CollapsedFolds = std::move(found);
        RebuildHidden();
        MoveSelectionOutOfHidden();
        break;
    }
    case FoldAction::UnfoldAll:
        // With nothing collapsed the relayout is skipped.
        if (CollapsedFolds.empty()) break;
        CollapsedFolds.clear();
        RebuildHidden();
        break;
    default: break;
    }
    return true;
}

} // namespace orlix
