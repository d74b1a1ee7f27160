// Character sets of a definition: membership over the whole UTF-16 range, copies and the
// listed text.
#include "defs/CharSet.h"

#include <gtest/gtest.h>

#include <string>

namespace orlix {
namespace {

TEST(CharSet, MembershipOverTheWholeRange)
{
    const std::wstring listed = std::wstring(L"+\0", 2) + L"\u00FF\u0100\u4E00\uFFFF";
    const CharSet set = listed;
    for (const wchar_t c : listed) EXPECT_TRUE(set.Contains(c)) << int(c);
    for (const wchar_t c : {L'-', L'\u00FE', L'\u0101', L'\u4E01', L'\uFFFE', L'\u013F'})
        EXPECT_FALSE(set.Contains(c)) << int(c);
    EXPECT_EQ(set.Text(), listed);

    const CharSet latin = L"ab";
    EXPECT_TRUE(latin.Contains(L'a'));
    EXPECT_FALSE(latin.Contains(L'\u0161'));  // a high unit with a Latin one's low byte
    EXPECT_FALSE(CharSet().Contains(L'\0'));
    EXPECT_TRUE(CharSet().empty());
}

TEST(CharSet, CopiesAndReassignment)
{
    CharSet set = L"\u4E00x";
    const CharSet copy = set;
    set = L"y";
    EXPECT_TRUE(copy.Contains(L'\u4E00') && copy.Contains(L'x'));
    EXPECT_FALSE(set.Contains(L'\u4E00') || set.Contains(L'x'));
    EXPECT_TRUE(set.Contains(L'y'));
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(set.Contains(L'y'));
}

} // namespace
} // namespace orlix
