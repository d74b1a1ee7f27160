/*
 * Tests text and regex search in the view. Each test shows text through TextWindowFixture, runs
 * FindText or FindRegex, and reads the view's internal state through Inside. The tests check four
 * things: the hit's selection and scrolling, the folds a hit opens, that a miss changes nothing,
 * and the vim state after a hit.
 */
#include "TextWindowFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace orlix {
namespace {

using test::Inside;
using test::NumberedLines;
using test::TextWindowFixture;

TEST(TextViewSearch, AHitIsSelectedAndPlacedAThirdDown)
{
    TextWindowFixture f;
    f.ResizeRows(30);
    f.Show(NumberedLines(300));
    // Both are set to something other than -1 so the test can see that a hit resets them.
    Inside(f.View).DesiredColumn = 7;
    Inside(f.View).RowEndCaret = 3;
    ASSERT_TRUE(f.View.FindText(L"line 200\n", SearchMatchCase));
    const std::uint64_t start = f.Doc.LineStarts[200];
    EXPECT_EQ(Inside(f.View).Anchor, start);
    EXPECT_EQ(Inside(f.View).Caret, start + 9);
    EXPECT_EQ(Inside(f.View).DesiredColumn, -1);
    EXPECT_EQ(Inside(f.View).RowEndCaret, -1);
    // The caret on line 201 comes into view first, then the anchor stays in view.
    EXPECT_EQ(Inside(f.View).TopRow, 201 - 30 / 3);

    // A hit already in view does not scroll.
    ASSERT_TRUE(f.View.FindText(L"line 205", SearchMatchCase));
    EXPECT_EQ(Inside(f.View).TopRow, 191);
    // Backwards from that hit.
    ASSERT_TRUE(f.View.FindText(L"LINE 20", SearchBackwards));
    EXPECT_EQ(Inside(f.View).Anchor, f.Doc.LineStarts[204]);
}

TEST(TextViewSearch, AHitFarRightScrollsItAThirdIn)
{
    TextWindowFixture f;
    f.Show(std::wstring(2000, L'.') + L"needle");
    ASSERT_TRUE(f.View.FindText(L"needle", SearchFindFirst));
    const int w = f.View.TextRight() - f.View.TextLeft();
    // Every '.' is taken to be one cell wide, so the match starts 2000 cells in.
    const int x = 2000 * f.Cell() - Inside(f.View).ScrollX;  // the match start in the text area
    EXPECT_GT(Inside(f.View).ScrollX, 0);
    EXPECT_GE(x, 0);
    EXPECT_LE(x, w);
}

TEST(TextViewSearch, AHitOpensTheFoldsThatHideIt)
{
    TextWindowFixture f;
    f.Show(L"a {\n  b {\n    target\n  }\n}\nafter\n", test::FoldingBraceLang());
    f.View.Collapse(1);
    f.View.Collapse(0);
    ASSERT_TRUE(f.View.IsLineHidden(2));
    ASSERT_TRUE(f.View.FindText(L"target", SearchFindFirst));
    EXPECT_FALSE(f.View.IsLineHidden(2));
    EXPECT_TRUE(Inside(f.View).CollapsedFolds.empty());
}

TEST(TextViewSearch, AMissChangesNothing)
{
    TextWindowFixture f;
    f.ResizeRows(10);
    f.Show(L"a {\n  b\n}\n" + NumberedLines(100), test::FoldingBraceLang());
    f.View.Collapse(0);
    f.View.ScrollTo(0, 40);
    Inside(f.View).Select(20, 25);
    const auto folds = Inside(f.View).CollapsedFolds;
    // The flag starts true so the next check proves that a valid pattern clears it.
    bool bad = true;
    EXPECT_FALSE(f.View.FindText(L"absent", SearchFindFirst));
    EXPECT_FALSE(f.View.FindRegex(L"abs+ent", SearchFindFirst, bad));
    EXPECT_FALSE(bad);
    // "(" does not compile as a regex. The call reports that through the flag and still counts as
    // a miss.
    EXPECT_FALSE(f.View.FindRegex(L"(", SearchFindFirst, bad));
    EXPECT_TRUE(bad);
    EXPECT_EQ(Inside(f.View).Anchor, 20u);
    EXPECT_EQ(Inside(f.View).Caret, 25u);
    EXPECT_EQ(Inside(f.View).TopRow, 40);
    EXPECT_EQ(Inside(f.View).CollapsedFolds, folds);
}

TEST(TextViewSearch, VimModeTakesTheHitInNormalModeAtItsStart)
{
    TextWindowFixture f;
    f.Viewer.VimMode = true;
    struct Case {
        const wchar_t* Text;
        const wchar_t* Pattern;
        std::uint64_t Cursor;
    };
    const Case cases[] = {
        {L"xx foo", L"foo", 3},
        {L"ab\ncd", L"\ncd", 1},                 // a match from the line break: its last unit
        {L"a\U0001F600\nx", L"\nx", 1},          // never a pair's second half
        {L"a\n\nb", L"\nb", 2},                  // an empty line: its start
    };
    for (const Case& c : cases) {
        f.Show(c.Text);
        // Visual mode, a count and a pending key are all set here, so the checks below prove that
        // a hit clears each one.
        Inside(f.View).Vim.Mode = VimModeKind::Visual;
        Inside(f.View).Vim.Count = 3;
        Inside(f.View).Vim.Pending = L'g';
        ASSERT_TRUE(f.View.FindText(c.Pattern, SearchFindFirst)) << c.Pattern;
        EXPECT_EQ(Inside(f.View).Vim.Mode, VimModeKind::Normal);
        EXPECT_EQ(Inside(f.View).Vim.Cursor, c.Cursor) << c.Pattern;
        EXPECT_EQ(Inside(f.View).Vim.Count, 0);
        EXPECT_EQ(Inside(f.View).Vim.Pending, 0);
        EXPECT_TRUE(f.View.VimInSync());
        EXPECT_EQ(f.View.VimStatusText(), L"NORMAL");
        EXPECT_NE(Inside(f.View).Anchor, Inside(f.View).Caret);  // the match stays selected
    }

    // With vim mode off the vim state is left alone.
    f.Viewer.VimMode = false;
    // With vim mode off, the hit must leave Visual mode untouched.
    f.Show(L"xx foo");
    Inside(f.View).Vim.Mode = VimModeKind::Visual;
    ASSERT_TRUE(f.View.FindText(L"foo", SearchFindFirst));
    EXPECT_EQ(Inside(f.View).Vim.Mode, VimModeKind::Visual);
}

} // namespace
} // namespace orlix
