/*
 * Tests the diff tokenizer through the shared mode-testing helpers, where each case gives a line,
 * a start state, the expected style letters and the expected end state. The tokenizer takes no
 * line state, so it is wrapped to fit the LineTokenizer shape. The tests cover how the first
 * characters pick a line kind, how the state is reset, which bytes of the style buffer get
 * written, and linear time on long hostile lines.
 */
#include "ModeTesting.h"

#include "engine/DiffMode.h"

namespace orlix::test {
namespace {

// TokenizeDiff takes no state, so this lambda adapts it to the helpers' signature and passes the
// styles pointer through unchanged, null included.
const LineTokenizer kDiff = [](const wchar_t* line, int length, LineState& state, std::uint8_t* styles) {
    TokenizeDiff(line, length, styles);
    // Each line ends at state 0, so no diff line can change how the next one is styled.
    state = 0;  // as the tokenizer frame does for diff lines
};

TEST(DiffMode, EveryLineKindInRuleOrder)
{
    // A header needs its full prefix: "diff" alone and "@x" come out as context, while "++x" and
    // "--x" take the plain style of their first sign.
    ExpectCases(kDiff, {
        {L"diff --git a/x b/x", 0,
          "HHHHHHHHHHHHHHHHHH", 0},
        {L"index 1a2b..3c4d", 0,
          "HHHHHHHHHHHHHHHH", 0},
        {L"--- a/file", 0,
          "HHHHHHHHHH", 0},
        {L"+++ b/file", 0,
          "HHHHHHHHHH", 0},
        // Two signs are no header: the line kind comes from the first character.
        {L"++x", 0,
          "+++", 0},
        {L"--x", 0,
          "---", 0},
        {L"-x", 0,
          "--", 0},
        {L"> added", 0,
          "+++++++", 0},
        {L"< gone", 0,
          "------", 0},
        {L"@@ -1,2 +1,3 @@", 0,
          "~~~~~~~~~~~~~~~", 0},
        {L"! changed", 0,
          "~~~~~~~~~", 0},
        {L"@x", 0,
          "..", 0},
        {L"\\ No newline at end of file", 0,
          "ccccccccccccccccccccccccccc", 0},
        {L" context", 0,
          "........", 0},
        {L"diff", 0,
          "....", 0},
        {L"", 0,
          "", 0},
    });
}

TEST(DiffMode, LeavesStateZeroWhateverCameIn)
{
    // The inputs run up to every bit set, and each must still end at 0.
    for (LineState in : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
        EXPECT_EQ(RunStyled(kDiff, L"+x", in).state, 0u);
        EXPECT_EQ(RunStateOnly(kDiff, L"", in), 0u);
    }
}

// The caller fills the buffer with Text; the tokenizer writes only the line it styles, and with
// no buffer (the state-only pass) it touches nothing at all.
TEST(DiffMode, WritesOnlyTheLineItStyles)
{
    // The test passes only if a null buffer is never written through.
    TokenizeDiff(L"+x", 2, nullptr);
    // This byte marks a slot as unwritten; any slot still holding it afterwards was left alone.
    constexpr std::uint8_t kUntouched = 0xEE;
    const struct {
        const wchar_t* line;
        int length;
        std::vector<std::uint8_t> after;
    } cases[] = {
        {L" context", 8, std::vector<std::uint8_t>(10, kUntouched)},
        {L"+x", 0, std::vector<std::uint8_t>(10, kUntouched)},
        {L"+x", -1, std::vector<std::uint8_t>(10, kUntouched)},
        {L"+x and more", 2, {Style::Added, Style::Added, kUntouched, kUntouched, kUntouched, kUntouched,
                             kUntouched, kUntouched, kUntouched, kUntouched}},
    };
    // Each case starts from a fresh buffer of 10 marker bytes, so a write past the given length
    // would show up as a changed slot.
    for (const auto& c : cases) {
        std::vector<std::uint8_t> styles(10, kUntouched);
        TokenizeDiff(c.line, c.length, styles.data());
        EXPECT_EQ(styles, c.after) << c.line << " length " << c.length;
    }
}

TEST(DiffMode, HostileLinesAreLinear)
{
    ExpectLinear("brackets", kDiff, [](size_t n) { return std::wstring(n, L'['); });
    // The leading sign makes the whole long line an added or removed line, so the styled body is
    // the hostile part.
    ExpectLinear("open tags", kDiff, [](size_t n) { return L"+" + Repeat(L"<a", n / 2); });
    ExpectLinear("backtick runs", kDiff, [](size_t n) { return GrowingBacktickRuns(n); });
    ExpectLinear("quotes", kDiff, [](size_t n) { return L"-" + std::wstring(n, L'"'); });
}

} // namespace
} // namespace orlix::test
