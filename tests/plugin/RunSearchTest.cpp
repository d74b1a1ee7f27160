/*
 * Checks Viewer::RunSearch and FindOnce on a viewer without windows. ShownViewer puts a plain-text
 * document into the view, and each test calls the searches in a set order. It then compares the
 * view's selection with the viewer's remembered match, search text and flags, which it reads
 * through test::Inside. Each search depends on what the calls before it left behind: the selection
 * decides where a search without find first goes on from, and a miss leaves the remembered values
 * as they were. One test stops a regular-expression search at once through SetSearchStopProbe and
 * then puts nullptr back.
 */
#include "TextViewTestAccess.h"
#include "ViewerTestAccess.h"
#include "plugin/Viewer.h"

#include <gtest/gtest.h>

#include <string>

namespace orlix {
namespace {

// Short names for the search flags; the tests combine them with bitwise or, so kFirst | kBack is a
// find-first search that runs backwards.
constexpr std::uint32_t kFirst = SearchFindFirst, kBack = SearchBackwards, kRegex = SearchRegex;

// A viewer without windows, showing text.
struct ShownViewer {
    // The order matters: the language is set first because SetText reads it back through
    // viewer.ActiveLang, and the view is given the plain document only once the document holds the
    // text.
    explicit ShownViewer(const wchar_t* text)
    {
        test::Inside(viewer).ActiveLang = PlainTextLang();
        test::Inside(viewer).PlainDocument->SetText(text, *viewer.ActiveLang, 4);
        viewer.View.SetDocument(test::Inside(viewer).PlainDocument.get(), false);
    }
    // Gives the selection as start and end offsets with the end excluded, so "foo" at offset 8
    // reads as {8, 11}.
    std::pair<std::uint64_t, std::uint64_t> Selection() const
    {
        return {viewer.View.SelectionStart(), viewer.View.SelectionEnd()};
    }
    Viewer viewer;
};

using Range = std::pair<std::uint64_t, std::uint64_t>;

TEST(RunSearch, FindFirstContinuesThenStartsOver)
{
    ShownViewer s(L"foo bar foo");
    Viewer& v = s.viewer;
    // "foo bar foo" has matches at 0..3 and 8..11. Each find-first call moves past the last match,
    // and the third call finds nothing ahead, so it starts over from the top.
    const Range expected[] = {{0, 3}, {8, 11}, {0, 3}, {8, 11}};
    for (const Range& r : expected) {
        ASSERT_TRUE(v.RunSearch(L"foo", kFirst));
        EXPECT_EQ(s.Selection(), r);
        EXPECT_EQ(test::Inside(v).LastMatchStart, r.first);
        EXPECT_EQ(test::Inside(v).LastMatchEnd, r.second);
    }
    EXPECT_EQ(test::Inside(v).LastSearchText, L"foo");
    // The find-first flag is not remembered: after searches with kFirst alone, LastSearchFlags is
    // 0.
    EXPECT_EQ(test::Inside(v).LastSearchFlags, 0);

    // Backwards it starts over from the end; the remembered flags keep the direction.
    ASSERT_TRUE(v.RunSearch(L"foo", kFirst | kBack));
    // The loop left 8..11 selected, so the match behind it is 0..3.
    EXPECT_EQ(s.Selection(), Range(0, 3));
    ASSERT_TRUE(v.RunSearch(L"foo", kFirst | kBack));
    // Nothing lies behind 0..3, so the search starts over from the end and lands on 8..11.
    EXPECT_EQ(s.Selection(), Range(8, 11));
    // Only the direction stays in LastSearchFlags, and kFirst is dropped again.
    EXPECT_EQ(test::Inside(v).LastSearchFlags, static_cast<std::int32_t>(kBack));

    // The same through the regular-expression search.
    ASSERT_TRUE(v.RunSearch(L"f.o", kFirst | kRegex));
    // From 8..11 nothing lies ahead, so the regular-expression search also starts over at 0..3 and
    // then alternates.
    EXPECT_EQ(s.Selection(), Range(0, 3));
    ASSERT_TRUE(v.RunSearch(L"f.o", kFirst | kRegex));
    EXPECT_EQ(s.Selection(), Range(8, 11));
    ASSERT_TRUE(v.RunSearch(L"f.o", kFirst | kRegex));
    EXPECT_EQ(s.Selection(), Range(0, 3));
    EXPECT_EQ(test::Inside(v).LastSearchFlags, static_cast<std::int32_t>(kRegex));
}

TEST(RunSearch, WithoutFindFirstAMissChangesNothing)
{
    ShownViewer s(L"foo bar foo");
    Viewer& v = s.viewer;
    // Without find first, a search looks only ahead of the current selection. From the new
    // document it finds "bar" at 4..7.
    ASSERT_TRUE(v.RunSearch(L"bar", 0));
    EXPECT_EQ(s.Selection(), Range(4, 7));
    // "foo" lies only ahead once more, then nowhere ahead.
    ASSERT_TRUE(v.RunSearch(L"foo", 0));
    // From 8..11 neither "foo" nor "bar" lies ahead. Each miss leaves the selection,
    // LastSearchText and LastMatchStart from the last hit.
    EXPECT_FALSE(v.RunSearch(L"foo", 0));
    EXPECT_FALSE(v.RunSearch(L"bar", 0));
    EXPECT_EQ(s.Selection(), Range(8, 11));
    EXPECT_EQ(test::Inside(v).LastSearchText, L"foo");
    EXPECT_EQ(test::Inside(v).LastMatchStart, 8u);

    // A word only above the caret is found from the top with find first.
    ASSERT_TRUE(v.RunSearch(L"bar", kFirst));
    // Find first starts over from the top, so a "bar" that lies only behind the selection 8..11 is
    // found at 4..7.
    EXPECT_EQ(s.Selection(), Range(4, 7));
    EXPECT_EQ(test::Inside(v).LastSearchText, L"bar");
    // A miss with find first also keeps "bar" as the remembered text.
    EXPECT_FALSE(v.RunSearch(L"absent", kFirst));
    EXPECT_EQ(test::Inside(v).LastSearchText, L"bar");
}

TEST(RunSearch, RegexErrorLastsUntilTheNextRegularExpression)
{
    ShownViewer s(L"foo bar foo");
    Viewer& v = s.viewer;
    // An unbalanced "(" cannot be compiled, so the search fails and sets RegexError. The plain
    // search after it leaves the flag set, and only the next regular-expression search, here
    // through FindOnce, clears it.
    EXPECT_FALSE(v.RunSearch(L"(", kFirst | kRegex));
    EXPECT_TRUE(test::Inside(v).RegexError);
    ASSERT_TRUE(v.RunSearch(L"foo", kFirst));
    EXPECT_TRUE(test::Inside(v).RegexError);
    EXPECT_TRUE(v.FindOnce(L"o+", kRegex));
    EXPECT_FALSE(test::Inside(v).RegexError);
}

TEST(RunSearch, NothingToSearch)
{
    ShownViewer s(L"foo");
    // A null or empty search text fails before any search starts. A viewer with no document fails
    // in both plain and regular-expression mode.
    EXPECT_FALSE(s.viewer.RunSearch(nullptr, kFirst));
    EXPECT_FALSE(s.viewer.FindOnce(nullptr, kFirst));
    EXPECT_FALSE(s.viewer.RunSearch(L"", kFirst));
    Viewer empty;
    EXPECT_FALSE(empty.RunSearch(L"foo", kFirst));
    EXPECT_FALSE(empty.RunSearch(L"foo", kFirst | kRegex));
}

// A stop probe that tells every search to stop the first time it checks.
bool StopAtOnce() { return true; }

TEST(RunSearch, AStoppedSearchChangesNothing)
{
    // Filler lines of at least 8 << 20 = 8388608 units, with "foo" only at the very end.
    std::wstring text;
    while (text.size() < (8u << 20)) text += L"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n";
    text += L"foo";
    Viewer v;
    test::Inside(v).ActiveLang = PlainTextLang();
    test::Inside(v).PlainDocument->SetText(text, *v.ActiveLang, 4);
    v.View.SetDocument(test::Inside(v).PlainDocument.get(), false);
    // This search selects the closing "foo", whose anchor, text.size() - 3, is checked at the end.
    ASSERT_TRUE(v.RunSearch(L"foo", kFirst));
    // RegexError is set by hand so that the test can see that the stopped search leaves it,
    // LastSearchText and the selection untouched.
    test::Inside(v).RegexError = true;
    SetSearchStopProbe(StopAtOnce);
    EXPECT_FALSE(v.RunSearch(L"[a-z]+y", kFirst | kRegex));
    // Puts the probe back to nullptr so that later searches are not stopped.
    SetSearchStopProbe(nullptr);
    EXPECT_TRUE(test::Inside(v).RegexError);
    EXPECT_EQ(test::Inside(v).LastSearchText, L"foo");
    EXPECT_EQ(test::Inside(v.View).Anchor, text.size() - 3);
}

} // namespace
} // namespace orlix
