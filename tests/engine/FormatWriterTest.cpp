/*
 * Tests FormatWriter, which builds beautified text into a caller's string one line at a time. A
 * pending Line is flushed with Level times Indent spaces in front and its trailing blanks trimmed,
 * blank lines are collapsed, and the indent level is capped at kMaxIndentLevel. Output stops at
 * Limit and sets Overflowed. FormattedSizeLimit derives that limit from the input size, and
 * SplitLines cuts text into views at \n, \r and \r\n.
 */
#include "engine/FormatWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlix {
namespace {

TEST(FormatWriter, FlushLineIndentsAndTrimsTrailingBlanks)
{
    std::wstring out;
    FormatWriter w(out, 2);
    w.Line = L"a \t ";
    w.FlushLine();
    w.Level = 2;
    w.Line = L" b";
    w.FlushLine();
    w.Level = -3;  // unbalanced input indents like level 0
    w.PutChar(L'c');
    w.FlushLine();
    // Traced: "a \t " trims to "a"; level 2 at indent 2 gives four spaces plus the line's own
    // leading blank, five in all; level -3 gives no indent.
    EXPECT_EQ(out, L"a\n     b\nc\n");
    EXPECT_TRUE(w.Line.empty());
    EXPECT_FALSE(w.LastBlank);
}

TEST(FormatWriter, BlankLinesNeverDoubleOrLead)
{
    std::wstring out;
    FormatWriter w(out, 4);
    w.BlankLine();  // nothing before the first line
    w.Line = L"   \t";
    w.FlushLine();  // a line of blanks writes nothing and keeps LastBlank
    EXPECT_TRUE(w.LastBlank);
    EXPECT_EQ(out, L"");
    w.Line = L"x";
    // BlankLine first flushes the pending "x" and then writes one empty line; the second call adds
    // nothing because LastBlank is already set.
    w.BlankLine();
    w.BlankLine();
    w.Line = L"  ";
    w.FlushLine();
    EXPECT_TRUE(w.LastBlank);
    w.PutLine(L"raw");
    w.PutLine(L"");
    w.PutLine(L"");  // empty PutLine lines may repeat
    w.BlankLine();
    // The final BlankLine writes nothing, since the empty PutLine lines already left LastBlank
    // set.
    EXPECT_EQ(out, L"x\n\nraw\n\n\n");
}

TEST(FormatWriter, PutLineFlushesFirstAndDoesNotIndent)
{
    std::wstring out;
    FormatWriter w(out, 2);
    w.Level = 3;
    w.Line = L"pending";
    // The pending line is flushed first at level 3 (six spaces); the PutLine text then goes out
    // with no indent and no trimming.
    w.PutLine(L"  kept as is  ");
    w.PutIndentedLine(1, L"one in");
    w.PutIndentedLine(-5, L"never negative");
    w.PutIndentedLine(4, L"");
    // A negative level indents like zero, and an empty indented line is only a line end that sets
    // LastBlank.
    EXPECT_EQ(out, L"      pending\n  kept as is  \n  one in\nnever negative\n\n");
    EXPECT_TRUE(w.LastBlank);
}

TEST(FormatWriter, IndentIsCappedAtTheDeepestLevel)
{
    std::wstring out;
    FormatWriter w(out, 3);
    EXPECT_EQ(w.IndentFor(kMaxIndentLevel), size_t(3 * kMaxIndentLevel));
    EXPECT_EQ(w.IndentFor(kMaxIndentLevel + 1), w.IndentFor(kMaxIndentLevel));
    // With a level this large, IndentFor still returns the capped value and does not overflow the
    // multiplication.
    EXPECT_EQ(w.IndentFor(0x7fffffff), w.IndentFor(kMaxIndentLevel));
    w.Level = 1000000;
    w.Line = L"x";
    w.FlushLine();
    // The size is the capped indent, plus "x", plus the line end.
    EXPECT_EQ(out.size(), size_t(3 * kMaxIndentLevel + 2));
    // An indent of zero or less is raised to one space per level.
    EXPECT_EQ(FormatWriter(out, 0).Indent, 1);
    EXPECT_EQ(FormatWriter(out, -7).Indent, 1);
}

TEST(FormatWriter, OutputStopsAtTheLimit)
{
    std::wstring out;
    FormatWriter w(out, 2);
    w.Limit = 8;
    w.PutLine(L"abc");  // 4 characters
    w.PutLine(L"def");  // 8 characters: exactly the limit
    EXPECT_FALSE(w.Overflowed);
    w.PutLine(L"");
    // Limit counts inclusively: "abc\n" and "def\n" reach exactly 8, and the ninth character is
    // refused.
    EXPECT_TRUE(w.Overflowed);
    w.PutLine(L"g");
    w.Line = L"h";
    w.FlushLine();
    // Once overflowed, nothing more is written, yet the pending Line is still cleared.
    EXPECT_EQ(out, L"abc\ndef\n");
    EXPECT_TRUE(w.Line.empty());

    std::wstring huge;
    FormatWriter h(huge, 0x7fffffff);  // an indent far beyond any budget
    h.Limit = FormattedSizeLimit(10);
    h.Level = 50;
    h.Line = L"x";
    // The indent alone exceeds the budget, so the flush only sets Overflowed and writes no partial
    // indent.
    h.FlushLine();
    EXPECT_TRUE(h.Overflowed);
    EXPECT_TRUE(huge.empty());
}

TEST(FormatWriter, SizeLimitGrowsWithTheInput)
{
    EXPECT_EQ(FormattedSizeLimit(0), kMinOutputBudget);
    EXPECT_EQ(FormattedSizeLimit(kMinOutputBudget), kMinOutputBudget * kMaxOutputGrowth);
    // A huge input saturates the limit at the largest size_t instead of wrapping around.
    EXPECT_EQ(FormattedSizeLimit(std::numeric_limits<size_t>::max() / 2),
              std::numeric_limits<size_t>::max());
}

TEST(SplitLines, CutsAtEveryKindOfLineEnd)
{
    struct Case {
        std::wstring_view text;
        std::vector<std::wstring_view> lines;
    };
    // A final line end adds no empty line, "\r\n" counts as one end, and a lone "\r" counts as an
    // end by itself.
    const Case cases[] = {
        {L"", {}},
        {L"\n", {L""}},
        {L"\r\n", {L""}},
        {L"a", {L"a"}},
        {L"a\n", {L"a"}},
        {L"a\r\nb\r\r", {L"a", L"b", L""}},
        {L"a\n\nb", {L"a", L"", L"b"}},
        {L"a\rb\nc\r\nd", {L"a", L"b", L"c", L"d"}},
        {L"a\n\r\n", {L"a", L""}},
        {L"\n\n", {L"", L""}},
        {L" x \t", {L" x \t"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << testing::PrintToString(std::wstring(c.text));
}

TEST(SplitLines, HandsOutViewsIntoTheText)
{
    const std::wstring text = L"first\nsecond";
    const auto lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 2u);
    // The lines are views into the caller's text: "second" starts 6 characters in, right after
    // "first\n".
    EXPECT_EQ(lines[1].data(), text.data() + 6);
}

} // namespace
} // namespace orlix
