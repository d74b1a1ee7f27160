/*
 * Checks the markdown tokenizer: fence state packing and opening and closing rules, block markers
 * (headings, rules, quotes, lists, tables), and inline spans. The tests also cover FindRun and how
 * long lines scale. Fence state lives in the LineState passed between lines, so a line inside a
 * fence is all code. ReferenceInline restates the inline rules with every search done from
 * scratch. A randomized test requires TokenizeMarkdownInline, which reuses earlier searches, to
 * produce the same styles.
 */
#include "ModeTesting.h"

#include "engine/MarkdownMode.h"

#include "defs/CharClass.h"

#include <random>

namespace orlix::test {
namespace {

// TokenizeMarkdown already has the LineTokenizer signature, so it is used directly, with no Lang
// bound.
const LineTokenizer kMarkdown = TokenizeMarkdown;

// These are incoming and outgoing states for lines inside backtick fences of three and four
// characters and a tilde fence of three.
const LineState kTick3 = markdown_state::MakeFence(L'`', 3);
const LineState kTick4 = markdown_state::MakeFence(L'`', 4);
const LineState kTilde3 = markdown_state::MakeFence(L'~', 3);

TEST(MarkdownMode, FenceStateLayout)
{
    // The packing is 1 + 256 × length + 65536 × fence character. For three backticks (code 96)
    // that is 1 + 768 + 6291456 = 6292225. The length takes one byte, so 300 is stored as 255.
    EXPECT_EQ(kTick3, 1u + 256u * 3 + 65536u * L'`');
    EXPECT_EQ(markdown_state::MakeFence(L'~', 300), 1u + 256u * 255 + 65536u * L'~');
    EXPECT_TRUE(markdown_state::InFence(kTick4));
    EXPECT_EQ(markdown_state::FenceLength(kTick4), 4);
    EXPECT_EQ(markdown_state::FenceChar(kTilde3), L'~');
}

// The cases accept up to four leading blanks before an opening fence, but not five and not a tab.
// Closing needs the same character, at least the opening length, and nothing but blanks after the
// run. So "```x" and "~~" stay inside.
TEST(MarkdownMode, FencesOpenAndCloseByLengthAndCharacter)
{
    ExpectCases(kMarkdown, {
        // Opening: three or more, the info string does not matter; four leading blanks at most.
        {L"```js", 0,
          "ddddd", kTick3},
        {L"~~~~", 0,
          "dddd", markdown_state::MakeFence(L'~', 4)},
        {L"    ```", 0,
          "ddddddd", kTick3},
        {L"     ```", 0,
          "........", 0},
        {L"\t```", 0,
          "....", 0},
        {L"``", 0,
          "..", 0},
        // Inside: every line is Code; closing needs the character, the length and only blanks.
        {L"code *not* emphasis", kTick3,
          "ddddddddddddddddddd", kTick3},
        {L"", kTick3,
          "", kTick3},
        {L"```", kTick3,
          "ddd", 0},
        {L"   ````  ", kTick3,
          "ddddddddd", 0},
        {L"```", kTick4,
          "ddd", kTick4},
        {L"`````", kTick4,
          "ddddd", 0},
        {L"```x", kTick3,
          "dddd", kTick3},
        {L"```", kTilde3,
          "ddd", kTilde3},
        {L"~~~", kTilde3,
          "ddd", 0},
        {L"  ~~", kTilde3,
          "dddd", kTilde3},
    });
}

// Because the stored length is capped, a 300-tick opener is closed by any run of 255 or more. A
// run of 254 keeps the state unchanged.
TEST(MarkdownMode, LongFenceIsStoredAs255)
{
    const std::wstring open(300, L'`');
    const LineState state = RunStyled(kMarkdown, open, 0).state;
    EXPECT_EQ(markdown_state::FenceLength(state), 255);
    EXPECT_EQ(RunStyled(kMarkdown, std::wstring(254, L'`'), state).state, state);
    EXPECT_EQ(RunStyled(kMarkdown, std::wstring(255, L'`'), state).state, 0u);
}

// The four-tick fence is not closed by "```", so the heading line inside it is still code. After
// "````" closes it, the next heading is styled normally.
TEST(MarkdownMode, FencedBlockInADocument)
{
    const auto letters = RunDocument(kMarkdown, {L"Text *a*", L"````md", L"```", L"# no heading", L"````", L"# Heading"}, 0);
    EXPECT_EQ(letters, (std::vector<std::string>{".....iii", "dddddd", "ddd", "dddddddddddd", "dddd", "HHHHHHHHH"}));
}

// The cases show "#" followed by a space or the line end makes a heading, with six levels at most.
// A thematic break needs three or more of one marker, with blanks allowed between them and nothing
// else. Quote markers are styled one by one, and block rules are not applied again after them.
TEST(MarkdownMode, HeadingsBreaksQuotes)
{
    ExpectCases(kMarkdown, {
        {L"# Title", 0,
          "HHHHHHH", 0},
        {L"  ## x", 0,
          "..HHHH", 0},
        {L"#", 0,
          "H", 0},
        {L"###### six", 0,
          "HHHHHHHHHH", 0},
        {L"####### seven", 0,
          ".............", 0},
        {L"#hashtag *a*", 0,
          ".........iii", 0},
        {L"***", 0,
          "PPP", 0},
        {L"- - -", 0,
          "PPPPP", 0},
        {L"__ _ ", 0,
          "PPPPP", 0},
        {L"**", 0,
          "..", 0},
        {L"--- x", 0,
          ".....", 0},
        {L"> quote", 0,
          "P......", 0},
        {L">> x", 0,
          "PP..", 0},
        {L"> # x", 0,
          "P....", 0},
        {L"> - item", 0,
          "P.K.....", 0},
        {L"", 0,
          "", 0},
        {L"   ", 0,
          "...", 0},
    });
}

// A list marker needs a following blank, so "-" alone and "-x" stay plain. An ordered marker is
// digits plus ")" or "." followed by a blank. Pipes outside code spans are marked, but a pipe
// inside `x|y` is not.
TEST(MarkdownMode, ListAndTaskMarkersAndTableCells)
{
    ExpectCases(kMarkdown, {
        {L"- [x] done", 0,
          "K.KKK.....", 0},
        {L"* [ ] todo", 0,
          "K.KKK.....", 0},
        {L"- [x]", 0,
          "K.KKK", 0},
        {L"- [x", 0,
          "K...", 0},
        {L"* item", 0,
          "K.....", 0},
        {L"+ a", 0,
          "K..", 0},
        {L"- ", 0,
          "K.", 0},
        {L"-", 0,
          ".", 0},
        {L"-x", 0,
          "..", 0},
        {L"1) item", 0,
          "KK.....", 0},
        {L"10. item", 0,
          "KKK.....", 0},
        {L"1.x", 0,
          "...", 0},
        {L"1.", 0,
          "..", 0},
        {L"- a | b", 0,
          "K...P..", 0},
        {L"| a | b |", 0,
          "P...P...P", 0},
        {L"a | `x|y` |", 0,
          "..P.ddddd.P", 0},
    });
}

// Runs of three markers, openers followed by a blank, and closers preceded by a blank all leave
// the text plain. An underscore straight after a letter or digit never opens.
TEST(MarkdownMode, EmphasisAndStrong)
{
    ExpectCases(kMarkdown, {
        {L"x *a* y", 0,
          "..iii..", 0},
        {L"x **a** y", 0,
          "..bbbbb..", 0},
        {L"x * a* y", 0,
          "........", 0},
        {L"snake_case_word", 0,
          "...............", 0},
        {L"_a_ b", 0,
          "iii..", 0},
        {L"__a__", 0,
          "bbbbb", 0},
        {L"x *a **b** c*", 0,
          "..iiiiiiiiiii", 0},
        {L"x **a*b**", 0,
          "..bbbbbbb", 0},
        {L"x *a *", 0,
          "......", 0},
        {L"x ***a***", 0,
          ".........", 0},
        {L"x *a", 0,
          "....", 0},
        {L"x *", 0,
          "...", 0},
        {L"a_b_", 0,
          "....", 0},
    });
}

// Brackets only make a link when "(" or "[" follows the "]" directly. An unclosed target runs to
// the end of the line. Angle brackets hold a tag unless their content starts with "http" or
// "mailto:".
TEST(MarkdownMode, EscapesCodeSpansLinksAndTags)
{
    ExpectCases(kMarkdown, {
        {L"\\*a*", 0,
          "EE..", 0},
        {L"\\a", 0,
          "..", 0},
        {L"a `b` c", 0,
          "..ddd..", 0},
        {L"``a`b``", 0,
          "ddddddd", 0},
        {L"`a``b", 0,
          ".....", 0},
        {L"x ``a` ``", 0,
          "..ddddddd", 0},
        {L"`<a>` *b*", 0,
          "ddddd.iii", 0},
        {L"[text](url)", 0,
          "LLLLLLSSSSS", 0},
        {L"![alt](img.png)", 0,
          "LLLLLLSSSSSSSSS", 0},
        {L"[a][ref] x", 0,
          "LLLSSSSS..", 0},
        {L"[a](open", 0,
          "LLLSSSSS", 0},
        {L"[a] b", 0,
          ".....", 0},
        {L"! [a](b)", 0,
          "..LLLSSS", 0},
        {L"[a", 0,
          "..", 0},
        {L"<div>", 0,
          "GGGGG", 0},
        {L"a </div> b", 0,
          "..GGGGGG..", 0},
        {L"<http://x>", 0,
          "LLLLLLLLLL", 0},
        {L"<https>", 0,
          "LLLLLLL", 0},
        {L"<mailto:a@b>", 0,
          "LLLLLLLLLLLL", 0},
        {L"<mailto>", 0,
          "GGGGGGGG", 0},
        {L"<a", 0,
          "..", 0},
        {L"< a>", 0,
          "....", 0},
        {L"<1>", 0,
          "...", 0},
    });
}

// In "a``b```c`d``", runs sit at 1–2, 4–6, 8 and 10–11. Starting at 2 leaves a one-tick rest, so
// length 2 is next found at 10. From 5, the three-tick run has only two left, so the result is -1.
TEST(MarkdownMode, FindRunMatchesOnlyWholeRunsOfTheLength)
{
    const std::wstring line = L"a``b```c`d``";
    EXPECT_EQ(FindRun(line.data(), int(line.size()), 0, L'`', 2), 1);
    EXPECT_EQ(FindRun(line.data(), int(line.size()), 2, L'`', 2), 10);  // starts inside a run: its rest counts
    EXPECT_EQ(FindRun(line.data(), int(line.size()), 3, L'`', 2), 10);
    EXPECT_EQ(FindRun(line.data(), int(line.size()), 0, L'`', 1), 8);
    EXPECT_EQ(FindRun(line.data(), int(line.size()), 0, L'`', 3), 4);
    EXPECT_EQ(FindRun(line.data(), int(line.size()), 5, L'`', 3), -1);
    EXPECT_EQ(FindRun(line.data(), int(line.size()), 0, L'`', 4), -1);
    EXPECT_EQ(FindRun(line.data(), int(line.size()), 12, L'`', 1), -1);
}

// The inline rules written the plain way, with every search from scratch: the tokenizer's
// remembered searches must give the same styles.
void ReferenceInline(const wchar_t* line, int length, int start, std::uint8_t* styles)
{
    // Finds the first c at or after from, or returns -1. It is a linear scan on every call.
    const auto next = [&](wchar_t c, int from) {
        for (int i = from; i < length; ++i)
            if (line[i] == c) return i;
        return -1;
    };
    // Marks the half-open range [a, b) with s.
    const auto mark = [&](int a, int b, Style s) {
        for (int i = a; i < b; ++i) styles[i] = s;
    };
    int q = start;
    while (q < length) {
        const wchar_t c = line[q];
        // An underscore right after a letter or digit cannot open, which keeps snake_case plain. A
        // doubled marker makes n = 2 (strong). The closer must be a run of exactly n. The content
        // must not be empty, and it must neither start nor end with a blank. For "x *a* y": q = 2,
        // cs = 3, r = 4, so 2..4 is marked.
        if ((c == L'*' || c == L'_') && q + 1 < length && !(c == L'_' && q > 0 && IsLetterOrDigit(line[q - 1]))) {
            const int n = line[q + 1] == c ? 2 : 1;
            const int cs = q + n;
            if (cs < length && !IsSpace(line[cs])) {
                const int r = FindRun(line, length, cs, c, n);
                if (r > cs && !IsSpace(line[r - 1])) {
                    mark(q, r + n, n == 2 ? Style::Strong : Style::Emphasis);
                    q = r + n;
                    continue;
                }
            }
        } else if (c == L'\\' && q + 1 < length && IsPunct(line[q + 1])) {
            mark(q, q + 2, Style::Escape);
            q += 2;
            continue;
        } else if (c == L'`') {
            int n = 0;
            while (q + n < length && line[q + n] == L'`') ++n;
            const int r = FindRun(line, length, q + n, L'`', n);
            if (r < 0) {
                q += n;
                continue;
            }
            mark(q, r + n, Style::Code);
            q = r + n;
            continue;
        } else if (c == L'[' || (c == L'!' && q + 1 < length && line[q + 1] == L'[')) {
            const int open = c == L'[' ? q : q + 1;
            const int close = next(L']', open + 1);
            if (close >= 0 && close + 1 < length && (line[close + 1] == L'(' || line[close + 1] == L'[')) {
                const int t = next(line[close + 1] == L'(' ? L')' : L']', close + 2);
                const int end = t < 0 ? length : t + 1;
                mark(q, close + 1, Style::Link);
                mark(close + 1, end, Style::String);
                q = end;
                continue;
            }
        } else if (c == L'<' && q + 1 < length && (IsLetter(line[q + 1]) || line[q + 1] == L'/')) {
            const int close = next(L'>', q + 1);
            if (close >= 0) {
                const std::wstring_view inner(line + q + 1, size_t(close - q - 1));
                const bool link = (inner.substr(0, 4) == L"http" && inner.size() >= 4) ||
                                  (inner.substr(0, 7) == L"mailto:" && inner.size() >= 7);
                mark(q, close + 1, link ? Style::Link : Style::Tag);
                q = close + 1;
                continue;
            }
        }
        ++q;
    }
}

// The alphabet is dense in markers so that spans nest, overlap and go unclosed often. The upper
// bound of pick skips the array's terminating null. Each line is 1 to 40 characters, and the fixed
// seed makes failures repeatable.
TEST(MarkdownMode, RememberedSearchesGiveThePlainResults)
{
    std::mt19937 random(12345);
    const wchar_t alphabet[] = L"**__``` a[]()!<>/\\";
    std::uniform_int_distribution<int> pick(0, int(std::size(alphabet)) - 2);
    std::uniform_int_distribution<int> size(1, 40);
    for (int round = 0; round < 20000; ++round) {
        std::wstring line(size_t(size(random)), L' ');
        for (wchar_t& c : line) c = alphabet[pick(random)];
        std::vector<std::uint8_t> expected(line.size(), 0), actual(line.size(), 0);
        ReferenceInline(line.data(), int(line.size()), 0, expected.data());
        TokenizeMarkdownInline(line.data(), int(line.size()), 0, actual.data());
        ASSERT_EQ(StyleLetters(actual), StyleLetters(expected)) << std::string(line.begin(), line.end());
    }
}

// Each generator targets a rescanning risk: unmatched openers, runs of growing length,
// fence-length runs, or pipes between code spans.
TEST(MarkdownMode, HostileLinesAreLinear)
{
    ExpectLinear("brackets", kMarkdown, [](size_t n) { return std::wstring(n, L'['); });
    ExpectLinear("images", kMarkdown, [](size_t n) { return L"x " + Repeat(L"![a](", n / 5); });
    ExpectLinear("open tags", kMarkdown, [](size_t n) { return Repeat(L"<a", n / 2); });
    ExpectLinear("backtick runs", kMarkdown, [](size_t n) { return GrowingBacktickRuns(n); });
    ExpectLinear("long backtick runs", kMarkdown, [](size_t n) {
        std::wstring s = L"x ";
        // The runs grow from 100 ticks by 3 each time, so no two have the same length. None can
        // close another, and every search for a closer fails.
        for (size_t k = 100; s.size() + k + 1 <= n; k += 3) s.append(k, L'`') += L'a';
        return s;
    });
    ExpectLinear("quotes", kMarkdown, [](size_t n) { return L"x " + std::wstring(n, L'"'); });
    ExpectLinear("stars", kMarkdown, [](size_t n) { return L"x " + std::wstring(n, L'*'); });
    ExpectLinear("star runs", kMarkdown, [](size_t n) { return L"*a " + Repeat(L"***b", n / 4) + L" *"; });
    ExpectLinear("underscores", kMarkdown, [](size_t n) { return L"x " + Repeat(L"_a", n / 2); });
    ExpectLinear("table", kMarkdown, [](size_t n) { return Repeat(L"| `a", n / 4); });
    ExpectLinear("fence", kMarkdown, [](size_t n) { return std::wstring(n, L'`'); });
    // This starts from kTick3, so each line is checked against the closing rule rather than
    // opening a fence.
    ExpectLinear("inside fence", kMarkdown, [](size_t n) { return std::wstring(n, L'`') + L"x"; }, kTick3);
    ExpectLinear("list digits", kMarkdown, [](size_t n) { return std::wstring(n, L'7'); });
}

} // namespace
} // namespace orlix::test
