#include "engine/Document.h"
#include "view/TextSearch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

namespace orlix {
namespace {

constexpr std::uint32_t kFirst = SearchFindFirst, kCase = SearchMatchCase, kWords = SearchWholeWords,
                        kBack = SearchBackwards;
constexpr std::int64_t kNone = -1;

Document Doc(std::wstring text)
{
    Document doc;
    doc.SetText(std::move(text), *PlainTextLang(), 4);
    return doc;
}

SearchRequest Request(const wchar_t* pattern, std::uint32_t flags, std::uint64_t anchor = 0, std::uint64_t caret = 0)
{
    SearchRequest r;
    r.Pattern = pattern;
    r.Flags = flags;
    r.Anchor = anchor;
    r.Caret = caret;
    return r;
}

struct Case {
    const wchar_t* Text;
    std::uint64_t Anchor, Caret;
    const wchar_t* Pattern;
    std::uint32_t Flags;
    std::int64_t Start;  // kNone: not found
    std::uint64_t Length = 0;  // 0: the pattern's length
};

void Check(const Case& c, SearchResult (*find)(const Document*, const SearchRequest&))
{
    const Document doc = Doc(c.Text);
    const SearchResult r = find(&doc, Request(c.Pattern, c.Flags, c.Anchor, c.Caret));
    SCOPED_TRACE(testing::Message() << "text '" << std::wstring(c.Text).substr(0, 40).c_str() << "' pattern '"
                                    << c.Pattern << "' flags " << c.Flags << " selection " << c.Anchor << ","
                                    << c.Caret);
    EXPECT_FALSE(r.BadExpression);
    ASSERT_EQ(r.Found, c.Start != kNone);
    if (!r.Found) return;
    EXPECT_EQ(r.Start, static_cast<std::uint64_t>(c.Start));
    EXPECT_EQ(r.Length, c.Length ? c.Length : wcslen(c.Pattern));
}

TEST(PlainSearch, Table)
{
    const Case cases[] = {
        // From the caret, from a previous hit (an overlapping match counts), backwards over the caret.
        {L"0123456789aaaa", 10, 10, L"aa", 0, 10},
        {L"0123456789aaaa", 10, 12, L"aa", 0, 11},
        {L"0123456789aaaa", 12, 10, L"aa", 0, 11},
        {L"012345678abcd", 10, 10, L"ab", kBack, 9},
        {L"0123456789abcd", 10, 10, L"ab", kBack, kNone},
        {L"ab ab ab", 3, 5, L"ab", kBack, 0},
        // Find first: from the start, or backwards from the end.
        {L"foo bar foo", 8, 8, L"foo", kFirst, 0},
        {L"foo bar foo", 0, 0, L"foo", kFirst | kBack, 8},
        // Past the last match nothing lies ahead, so a repeat with find first can wrap.
        {L"foo bar foo", 8, 11, L"foo", 0, kNone},
        {L"foo bar foo", 11, 11, L"foo", 0, kNone},
        {L"foo bar foo", 11, 11, L"foo", kBack, 8},
        // Across a line end; ASCII-only case folding.
        {L"one\r\ntwo", 0, 0, L"e\r\nt", 0, 2},
        {L"xABCx", 0, 0, L"abc", 0, 1},
        {L"xABCx", 0, 0, L"abc", kCase, kNone},
        {L"x\u00c9x", 0, 0, L"\u00e9", 0, kNone},
        {L"x\u00e9x", 0, 0, L"\u00e9", 0, 1},
        {L"[@`{", 0, 0, L"`", 0, 2},
        // Whole words by the plain word rule.
        {L"catalog", 0, 0, L"log", kWords, kNone},
        {L"log_file", 0, 0, L"log", kWords, kNone},
        {L"log\u00e9", 0, 0, L"log", kWords, kNone},
        {L"log.txt", 0, 0, L"log", kWords, 0},
        {L"(log)", 0, 0, L"LOG", kWords, 1},
        {L"catalog log", 0, 0, L"log", kWords | kBack | kFirst, 8},
        // Nothing to find.
        {L"ab", 0, 0, L"abc", 0, kNone},
        {L"ab", 0, 0, L"", kFirst, kNone},
        {L"", 0, 0, L"a", kFirst, kNone},
    };
    for (const Case& c : cases) Check(c, FindPlain);
    EXPECT_FALSE(FindPlain(nullptr, Request(L"a", kFirst)).Found);
}

// The search by the rules above, position by position.
std::int64_t Reference(const std::wstring& t, const std::wstring& p, std::uint32_t flags, std::int64_t s)
{
    const auto n = static_cast<std::int64_t>(t.size()), m = static_cast<std::int64_t>(p.size());
    const auto up = [&](wchar_t c) { return !(flags & kCase) && c >= L'a' && c <= L'z' ? wchar_t(c - 32) : c; };
    const auto at = [&](std::int64_t i) {
        for (std::int64_t j = 0; j < m; ++j)
            if (up(t[i + j]) != up(p[j])) return false;
        if (!(flags & kWords)) return true;
        return !(i > 0 && IsPlainWordChar(t[i - 1])) && !(i + m < n && IsPlainWordChar(t[i + m]));
    };
    if (flags & kBack) {
        for (std::int64_t i = std::min(s, n - m); i >= 0; --i)
            if (at(i)) return i;
    } else {
        for (std::int64_t i = s; i <= n - m; ++i)
            if (at(i)) return i;
    }
    return kNone;
}

TEST(PlainSearch, AgreesWithPositionByPositionSearch)
{
    std::mt19937 random(7);
    const wchar_t alphabet[] = L"aAbB _";
    for (int trial = 0; trial < 3000; ++trial) {
        std::wstring text(random() % 90, L' '), pattern(1 + random() % 5, L' ');
        for (auto& c : text) c = alphabet[random() % 6];
        for (auto& c : pattern) c = alphabet[random() % 6];
        const std::uint32_t flags = random() % 16 & ~kFirst;
        const std::uint64_t caret = text.empty() ? 0 : random() % (text.size() + 1);
        const Document doc = Doc(text);
        const SearchResult r = FindPlain(&doc, Request(pattern.c_str(), flags, caret, caret));
        const std::int64_t s = (flags & kBack) ? static_cast<std::int64_t>(caret) - 1 : static_cast<std::int64_t>(caret);
        const std::int64_t expected = pattern.size() > text.size() ? kNone : Reference(text, pattern, flags, s);
        ASSERT_EQ(r.Found ? static_cast<std::int64_t>(r.Start) : kNone, expected)
            << "text '" << text << "' pattern '" << pattern << "' flags " << flags << " caret " << caret;
    }
}

// A text that nearly matches at every other position makes full comparisons costly; the linear
// fallback must still find the one match, in both directions.
TEST(PlainSearch, NearMatchesEverywhere)
{
    std::wstring ab;
    for (int i = 0; i < 50000; ++i) ab += L"ab";
    std::wstring pattern;
    for (int i = 0; i < 20; ++i) pattern += L"ab";
    pattern += L"aa";

    const Document atEnd = Doc(ab + pattern);
    EXPECT_EQ(FindPlain(&atEnd, Request(pattern.c_str(), kFirst)).Start, ab.size());
    EXPECT_FALSE(FindPlain(&atEnd, Request(pattern.c_str(), kFirst | kWords)).Found);  // after a 'b'
    EXPECT_FALSE(FindPlain(&atEnd, Request((pattern + L"b").c_str(), kFirst)).Found);

    const Document atStart = Doc(pattern + ab);
    const SearchResult back = FindPlain(&atStart, Request(pattern.c_str(), kFirst | kBack));
    ASSERT_TRUE(back.Found);
    EXPECT_EQ(back.Start, 0u);
    EXPECT_FALSE(FindPlain(&atStart, Request(pattern.c_str(), kFirst | kBack | kWords)).Found);
}

TEST(PlainSearch, RepeatReadsOnlyWhatTheFirstPassLeftOut)
{
    const Document doc = Doc(L"foo bar foo baz");
    SearchRequest first = Request(L"foo", 0, 9, 9);
    const SearchResult miss = FindPlain(&doc, first);
    ASSERT_FALSE(miss.Found);
    EXPECT_EQ(miss.From, 9);
    SearchRequest again = Request(L"foo", kFirst, 9, 9);
    again.Until = miss.From;
    EXPECT_EQ(FindPlain(&doc, again).Start, 0u);
    again.Pattern = L"baz";  // lies in the part already read
    EXPECT_FALSE(FindPlain(&doc, again).Found);

    SearchRequest back = Request(L"baz", kBack, 4, 4);
    const SearchResult backMiss = FindPlain(&doc, back);
    ASSERT_FALSE(backMiss.Found);
    back.Flags |= kFirst;
    back.Until = backMiss.From;
    EXPECT_EQ(FindPlain(&doc, back).Start, 12u);
    back.Pattern = L"foo";
    EXPECT_EQ(FindPlain(&doc, back).Start, 8u);
    back.Pattern = L"oo bar";
    EXPECT_FALSE(FindPlain(&doc, back).Found);
}

TEST(RegexSearch, Table)
{
    const std::wstring longLine(20000, L'b');
    const std::wstring tooLong = longLine + L"a";
    const std::wstring fits = std::wstring(19999, L'b') + L"a";
    const Case cases[] = {
        // '^' never matches at the caret inside a line; with find first at the first line start.
        {L"axb\nxc", 1, 1, L"^x", 0, 4, 1},
        {L"ax\nbx\nxc", 0, 0, L"^x", kFirst, 6, 1},
        {L"ab", 1, 1, L"\\bb", 0, kNone},
        // Empty matches are passed over; empty lines are skipped.
        {L"bbaab", 0, 0, L"a*", kFirst, 2, 2},
        {L"a\n\nb\n", 0, 0, L"^$", kFirst, kNone},
        {tooLong.c_str(), 0, 0, L"a", kFirst, kNone},
        {fits.c_str(), 0, 0, L"a", kFirst, 19999, 1},
        // Forwards from the caret or after the selection start; across lines.
        {L"a1 a2\na3", 0, 2, L"a\\d", 0, 3, 2},
        {L"a1 a2\na3", 3, 5, L"a\\d", 0, 6, 2},
        // Backwards: the last match starting before the caret in its line, then earlier lines.
        {L"a1 a2 a3\na4 a5", 12, 12, L"a\\d", kBack, 9, 2},
        {L"a1 a2 a3\na4 a5", 10, 10, L"a\\d", kBack, 9, 2},
        {L"a1 a2 a3\na4 a5", 9, 9, L"a\\d", kBack, 6, 2},
        {L"a1 a2 a3\na4 a5", 0, 0, L"a\\d", kBack | kFirst, 12, 2},
        {L"a1 a2 a3\na4 a5", 0, 0, L"a\\d", kBack, kNone},
        // Whole words are ignored; case folding by the expression's own rule.
        {L"catalog", 0, 0, L"log", kWords | kFirst, 4, 3},
        {L"xAx", 0, 0, L"a", kFirst, 1, 1},
        {L"xAx", 0, 0, L"a", kFirst | kCase, kNone},
        {L"x\u0100x", 0, 0, L"\u0101", kFirst, 1, 1},
        {L"x\u00c9x", 0, 0, L"\u00e9", kFirst, kNone},
        {L"x\u00c9x", 0, 0, L"[\u00e9]", kFirst, kNone},
        // Ranges fold as literals do: ASCII letters, and from U+0100 up.
        {L"x\u041f\u0420\u0418x", 0, 0, L"[\u0430-\u044f]+", kFirst, 1, 3},
        {L"x\u041fx", 0, 0, L"[\u0430-\u044f\u0451]", kFirst, 1, 1},
        {L"x\u0100x", 0, 0, L"[\u0101-\u017e]", kFirst, 1, 1},
        {L"x\u0101x", 0, 0, L"[\u0100-\u0100]", kFirst, 1, 1},
        {L"-A-", 0, 0, L"[a-z]", kFirst, 1, 1},
        {L"x\u041fx", 0, 0, L"[\u0430-\u044f]", kFirst | kCase, kNone},
        {L"x\u00c9x", 0, 0, L"[\u00e0-\u00ff]", kFirst, kNone},
        {L"xAx", 0, 0, L"[[=a=]]", kFirst | kCase, 1, 1},
        {L"-_-", 0, 0, L"[\\w]", kFirst | kCase, 1, 1},
    };
    for (const Case& c : cases) Check(c, FindRegex);
}

TEST(RegexSearch, BadExpressions)
{
    const Document doc = Doc(L"(a)");
    const SearchResult open = FindRegex(&doc, Request(L"(", kFirst));
    EXPECT_TRUE(open.BadExpression);
    EXPECT_FALSE(open.Found);
    EXPECT_FALSE(FindRegex(&doc, Request(L"", kFirst)).BadExpression);
    EXPECT_FALSE(FindRegex(nullptr, Request(L"a", kFirst)).Found);

    // The longest expression compiled still works; a longer one is refused.
    const std::wstring longest(kMaxRegexPattern, L'a');
    const Document line = Doc(L"x" + longest);
    EXPECT_EQ(FindRegex(&line, Request(longest.c_str(), kFirst)).Start, 1u);
    const std::wstring longer = longest + L"a";
    EXPECT_TRUE(FindRegex(&line, Request(longer.c_str(), kFirst)).BadExpression);
}

// libstdc++ alone takes close to a minute on the first and overflows a 64 MiB stack on the
// second; the guard gives up on both.
TEST(RegexSearch, EngineGivesUpOnPathologicalLines)
{
    std::wstring ab(20000, L'a');
    for (size_t i = 1; i < ab.size(); i += 2) ab[i] = L'b';
    const Document alternating = Doc(ab);
    const SearchResult slow = FindRegex(&alternating, Request(L"(a|b)*c", kFirst | kCase));
    EXPECT_TRUE(slow.BadExpression);

    const Document as = Doc(std::wstring(20000, L'a'));
    const SearchResult deep = FindRegex(&as, Request(L"(((((((((a)))))))))*c", kFirst | kCase));
    EXPECT_TRUE(deep.BadExpression);
    EXPECT_FALSE(deep.Found);
}

bool StopAtOnce() { return true; }

double SecondsToFind(const Document& doc, const wchar_t* pattern)
{
    const auto t0 = std::chrono::steady_clock::now();
    const SearchResult r = FindRegex(&doc, Request(pattern, kFirst | kCase));
    EXPECT_FALSE(r.Found);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Every line costs the matcher far less than its own budget; what ends a search that reads the
// text thousands of times over is the budget of the whole search, which grows with the text.
TEST(RegexSearch, TheWholeSearchHasABudgetThatGrowsWithTheText)
{
    struct Case {
        const wchar_t* Pattern;
        int LineLength;
        std::size_t Units;
        bool GivesUp;
    };
    const Case cases[] = {
        {L"a*a*z", 120, 1u << 20, true},   // thousands of reads per unit
        {L"a*z", 30, 4u << 20, false},     // tens of reads per unit, beyond the fixed allowance
        {L"a*a*z", 120, 1u << 12, false},  // the same expression on a small text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.LineLength << " " << c.Units);
        std::wstring text;
        const std::wstring line = std::wstring(static_cast<std::size_t>(c.LineLength), L'a') + L"\n";
        while (text.size() < c.Units) text += line;
        const Document doc = Doc(std::move(text));
        const SearchResult r = FindRegex(&doc, Request(c.Pattern, kFirst | kCase));
        EXPECT_FALSE(r.Found);
        EXPECT_EQ(r.BadExpression, c.GivesUp);
        EXPECT_EQ(r.GaveUp, c.GivesUp);
        EXPECT_FALSE(r.Stopped);
    }
}

TEST(RegexSearch, StopRequestEndsALongSearch)
{
    // 100 MiB in lines of 1000 units, nowhere a match.
    std::wstring text;
    const std::wstring line = std::wstring(999, L'x') + L"\n";
    text.reserve(50u << 21);
    while (text.size() < (50u << 21)) text += line;
    const Document doc = Doc(std::move(text));
    const wchar_t* const pattern = L"[A-Z]\\w*Exception";

    // The Esc presses that stopped it never reach the host; other keys stay queued.
    PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_KEYUP, VK_ESCAPE, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, 'A', 0);
    SetSearchStopProbe(StopAtOnce);
    const auto t0 = std::chrono::steady_clock::now();
    const SearchResult r = FindRegex(&doc, Request(pattern, kFirst | kCase));
    const double stopped = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    SetSearchStopProbe(nullptr);
    EXPECT_TRUE(r.Stopped);
    EXPECT_FALSE(r.Found);
    EXPECT_FALSE(r.BadExpression);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('A'));

    // It stopped, and did not read on to the end: stopping the search of all 100 MiB costs less
    // than reading a sixth of them through (the best of two, each as loaded as the other).
    const Document sixth = Doc(doc.Text.substr(0, doc.Text.size() / 6));
    const double through = std::min(SecondsToFind(sixth, pattern), SecondsToFind(sixth, pattern));
    EXPECT_LT(stopped, through) << "stopped after " << stopped << " s; a sixth of the text read through in "
                                << through << " s";
}

TEST(RegexSearch, RepeatVisitsOnlyTheLinesLeftOut)
{
    const Document doc = Doc(L"foo\nbar\nfoo\nbaz");
    const SearchResult miss = FindRegex(&doc, Request(L"f.o", 0, 9, 9));
    ASSERT_FALSE(miss.Found);
    SearchRequest again = Request(L"f.o", kFirst, 9, 9);
    again.Until = miss.From;
    EXPECT_EQ(FindRegex(&doc, again).Start, 0u);
    again.Pattern = L"baz";
    EXPECT_FALSE(FindRegex(&doc, again).Found);
}

} // namespace
} // namespace orlix
