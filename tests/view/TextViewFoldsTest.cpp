#include "TextWindowFixture.h"
#include "engine/Folding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlix {
namespace {

using test::Inside;
using test::TextWindowFixture;

TEST(TextViewFolds, HiddenRangesMergeAsTheFoldsOverlapOrTouch)
{
    TextWindowFixture f;
    f.Show(test::NumberedLines(20), test::FoldingBraceLang());  // the lists are set by hand
    struct Case {
        std::vector<FoldRange> collapsed;
        std::vector<FoldRange> hidden;
    };
    const Case cases[] = {
        {{{1, 4}, {5, 8}}, {{2, 4}, {6, 8}}},         // apart by their headers
        {{{1, 4}, {4, 8}}, {{2, 8}}},                 // touching: one range, header 1
        {{{1, 9}, {3, 5}}, {{2, 9}}},                 // an outer fold swallows the inner
        {{{2, 5}, {3, 9}}, {{3, 9}}},                 // overlapping
        {{{2, 2}, {6, 7}}, {{7, 7}}},                 // a one-line fold hides nothing
        {{}, {}},
    };
    for (const Case& k : cases) {
        Inside(f.View).CollapsedFolds = k.collapsed;
        f.View.RebuildHidden();
        EXPECT_EQ(Inside(f.View).HiddenRanges, k.hidden) << k.collapsed.size();
    }
    Inside(f.View).CollapsedFolds = {{1, 4}, {4, 8}};
    f.View.RebuildHidden();
    const std::pair<std::int32_t, std::int32_t> next[] = {{0, 1}, {1, 9}, {8, 9}, {18, 19}, {19, 20}, {20, -1}};
    for (const auto& [line, visible] : next) EXPECT_EQ(f.View.NextVisibleLine(line), visible) << line;
    const std::pair<std::int32_t, std::int32_t> prev[] = {{0, -1}, {1, 0}, {9, 1}, {5, 1}};
    for (const auto& [line, visible] : prev) EXPECT_EQ(f.View.PrevVisibleLine(line), visible) << line;
    EXPECT_FALSE(f.View.IsLineHidden(1));
    EXPECT_TRUE(f.View.IsLineHidden(2));
    EXPECT_TRUE(f.View.IsLineHidden(8));
    EXPECT_FALSE(f.View.IsLineHidden(-1));
    EXPECT_FALSE(f.View.IsLineHidden(500));
    EXPECT_EQ(f.View.RowOfLine(5), f.View.RowOfLine(1));  // a hidden line shows as its header
    EXPECT_EQ(f.View.RowOfLine(9), 2);
}

// Nested brace regions: lines 1-9 hold 2-8, which holds 3-7, which holds 4-6.
const wchar_t kNested[] = L"top\na {\nb {\nc {\nd {\ne\n}\n}\n}\n}\nend";

TEST(TextViewFolds, CollapseExpandAndReveal)
{
    TextWindowFixture f;
    f.Show(kNested, test::FoldingBraceLang());
    f.View.Collapse(2);
    EXPECT_EQ(Inside(f.View).CollapsedFolds, (std::vector<FoldRange>{{2, 8}}));
    f.View.Collapse(1);
    EXPECT_EQ(Inside(f.View).HiddenRanges, (std::vector<FoldRange>{{2, 9}}));
    f.View.Collapse(4);  // hidden: refused
    f.View.Collapse(5);  // no region
    f.View.Collapse(1);  // already collapsed
    EXPECT_EQ(Inside(f.View).CollapsedFolds.size(), 2u);
    f.View.Expand(1);  // the inner one stays collapsed
    EXPECT_EQ(Inside(f.View).CollapsedFolds, (std::vector<FoldRange>{{2, 8}}));
    EXPECT_EQ(Inside(f.View).HiddenRanges, (std::vector<FoldRange>{{3, 8}}));

    f.View.RunFold(FoldAction::UnfoldAll);
    for (const std::int32_t line : {1, 2, 3, 4}) f.View.Collapse(line);
    EXPECT_EQ(Inside(f.View).CollapsedFolds.size(), 1u);  // the others were hidden by the first
    f.View.RunFold(FoldAction::UnfoldAll);
    for (const std::int32_t line : {4, 3, 2, 1}) f.View.Collapse(line);
    ASSERT_EQ(Inside(f.View).CollapsedFolds.size(), 4u);
    EXPECT_TRUE(f.View.RevealLine(5));  // inside all of them
    EXPECT_TRUE(Inside(f.View).CollapsedFolds.empty());
    EXPECT_FALSE(f.View.RevealLine(5));
}

TEST(TextViewFolds, TheSelectionLeavesACollapsedRegion)
{
    TextWindowFixture f;
    f.Show(kNested, test::FoldingBraceLang());
    const std::uint64_t headerEnd = f.Doc.LineStarts[2] + 3;
    f.View.SetCaret(f.Doc.LineStarts[5], false);
    Inside(f.View).Anchor = f.Doc.LineStarts[0] + 1;
    f.View.Collapse(2);
    EXPECT_EQ(Inside(f.View).Caret, headerEnd);
    EXPECT_EQ(Inside(f.View).Anchor, 1u);  // outside: unchanged
    f.View.RunFold(FoldAction::UnfoldAll);
    Inside(f.View).Select(f.Doc.LineStarts[4], f.Doc.LineStarts[10]);
    f.View.Collapse(2);
    EXPECT_EQ(Inside(f.View).Anchor, headerEnd);
    EXPECT_EQ(Inside(f.View).Caret, f.Doc.LineStarts[10]);
}

TEST(TextViewFolds, CommandsOnTheTargetLine)
{
    TextWindowFixture f;
    f.Show(kNested, test::FoldingBraceLang());
    f.View.SetCaret(f.Doc.LineStarts[5], false);
    f.View.RunFold(FoldAction::Fold);  // the innermost region around line 5
    EXPECT_EQ(Inside(f.View).CollapsedFolds, (std::vector<FoldRange>{{4, 6}}));
    EXPECT_EQ(f.View.CaretLine(), 4);
    EXPECT_EQ(f.View.BlockToggle(), FoldAction::Unfold);
    f.View.RunFold(FoldAction::Fold);  // the next one out
    EXPECT_EQ(Inside(f.View).CollapsedFolds, (std::vector<FoldRange>{{3, 7}, {4, 6}}));
    f.View.RunFold(FoldAction::Unfold);
    EXPECT_EQ(Inside(f.View).CollapsedFolds, (std::vector<FoldRange>{{4, 6}}));
    EXPECT_EQ(f.View.AllToggle(), FoldAction::UnfoldAll);
    f.View.RunFold(FoldAction::FoldAll);
    EXPECT_EQ(Inside(f.View).CollapsedFolds, (std::vector<FoldRange>{{1, 9}, {2, 8}, {3, 7}, {4, 6}}));
    f.View.RunFold(FoldAction::UnfoldAll);
    EXPECT_TRUE(Inside(f.View).CollapsedFolds.empty());
    EXPECT_EQ(f.View.AllToggle(), FoldAction::FoldAll);

    // Expand-all with nothing collapsed does no relayout: no percentage is posted again.
    f.Lister().Pump();
    f.Lister().Posted.clear();
    f.View.RunFold(FoldAction::UnfoldAll);
    f.Lister().Pump();
    EXPECT_TRUE(f.Lister().Percentages().empty());

    // Without the cursor the commands act on the top line.
    f.Viewer.Cursor = false;
    f.ResizeRows(3);
    f.View.ScrollTo(0, 2);
    f.View.RunFold(FoldAction::Fold);
    EXPECT_EQ(Inside(f.View).CollapsedFolds, (std::vector<FoldRange>{{2, 8}}));
}

TEST(TextViewFolds, TheRegionSearchLooksAtMost2000LinesUp)
{
    TextWindowFixture f;
    const auto lang = test::FoldingBraceLang();
    for (const int depth : {2500, 1500}) {
        std::wstring text = L"f {\n";
        for (int i = 0; i < depth; ++i) text += L"x\n";
        text += L"}\n";
        f.Show(text, lang);
        f.View.SetCaret(f.Doc.LineStarts[depth], false);
        f.View.RunFold(FoldAction::Fold);
        EXPECT_EQ(Inside(f.View).CollapsedFolds.size(), depth == 2500 ? 0u : 1u) << depth;
    }
}

TEST(TextViewFolds, WithoutFoldingNothingCollapses)
{
    TextWindowFixture f;
    f.Show(L"a {\nb\n}\n");  // plain text does not fold
    EXPECT_EQ(Inside(f.View).CachedFoldKind, FoldNone);
    f.View.Collapse(0);
    f.View.RunFold(FoldAction::FoldAll);
    f.View.RunFold(FoldAction::Fold);
    EXPECT_TRUE(Inside(f.View).CollapsedFolds.empty());
    EXPECT_TRUE(Inside(f.View).HiddenRanges.empty());
    EXPECT_TRUE(Inside(f.View).RowStarts.empty());
}

// Collapse-all folds every region a line starts, however many: the ones IsFoldStart and
// FoldEnd give line by line, past any 256-line block, nested ones and indent ones included.
TEST(TextViewFolds, CollapseAllTakesEveryRegion)
{
    TextWindowFixture f;
    std::wstring text;
    for (int i = 0; i < 400; ++i) text += L"f {\n  x\n}\n";
    text += L"g {\n  h {\n    y\n  }\n}\n";
    text += L"k\n  deeper\nm\n" + std::wstring(300, L'\n') + L"  far below\n";
    auto lang = std::make_shared<Lang>();
    lang->Name = L"Braces, then indent";
    f.Show(text, lang);
    ASSERT_EQ(Inside(f.View).CachedFoldKind, FoldBracesThenIndent);
    f.View.RunFold(FoldAction::FoldAll);
    std::vector<FoldRange> expected;
    for (std::int32_t line = 0; line < f.Doc.LineCount(); ++line) {
        const std::int32_t end = f.Doc.FoldEnd(*lang, Inside(f.View).CachedFoldKind, line);
        if (f.Doc.IsFoldStart(*lang, Inside(f.View).CachedFoldKind, line) && end >= 0) expected.push_back({line, end});
    }
    EXPECT_EQ(expected.size(), 403u);  // the "m" line's region lies beyond the look-ahead
    EXPECT_EQ(Inside(f.View).CollapsedFolds, expected);
}

// Braces that never close make the fold end of each line a scan to the document's end; the
// region after them is collapsed all the same.
TEST(TextViewFolds, CollapseAllReachesTheEndBehindCostlyLines)
{
    TextWindowFixture f;
    constexpr int kUnclosed = 20000;
    std::wstring text;
    for (int i = 0; i < kUnclosed; ++i) text += L"{\n";
    text += L"f {\n  x\n}\n";
    f.Show(text, test::FoldingBraceLang());
    f.View.RunFold(FoldAction::FoldAll);
    EXPECT_EQ(Inside(f.View).CollapsedFolds, (std::vector<FoldRange>{{kUnclosed, kUnclosed + 2}}));
}

} // namespace
} // namespace orlix
