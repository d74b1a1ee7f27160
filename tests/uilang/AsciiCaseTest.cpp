// Case mapping and comparison fold the ASCII letters and nothing else.
#include "uilang/AsciiCase.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

TEST(AsciiCase, FoldsOnlyTheAsciiLetters)
{
    EXPECT_EQ(ToLower(L"AbC \u00C4\u0416[@]"), L"abc \u00C4\u0416[@]");
    EXPECT_EQ(AsciiUpper(L'z'), L'Z');
    EXPECT_EQ(AsciiUpper(L'\u00E4'), L'\u00E4');
    EXPECT_EQ(AsciiLower(L'@'), L'@');  // the code units next to the letters stay
    EXPECT_EQ(AsciiLower(L'['), L'[');

    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool equal, startsWith, endsWith;  // a = b, a starts with b, a ends with b
    } cases[] = {
        {L"Windows Registry", L"WINDOWS registry", true, true, true},
        {L"REGEDIT4", L"regedit", false, true, false},
        {L"theme.JSON", L".json", false, false, true},
        {L"\u00C4rger", L"\u00E4rger", false, false, false},  // U+00C4 is no ASCII letter
        {L"a@", L"A`", false, false, false},                  // '@' and '`' lie next to the letters
        {L"ab", L"abc", false, false, false},                 // the text shorter than the other
        {L"", L"", true, true, true},
        {L"x", L"", false, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualsAsciiNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(StartsWithAsciiNoCase(c.a, c.b), c.startsWith) << c.a << " / " << c.b;
        EXPECT_EQ(EndsWithAsciiNoCase(c.a, c.b), c.endsWith) << c.a << " / " << c.b;
    }
}

TEST(AsciiCase, LettersAndDigitsAreTheAsciiOnes)
{
    for (const wchar_t c : {L'a', L'z', L'A', L'Z'}) EXPECT_TRUE(IsAsciiLetter(c)) << int(c);
    for (const wchar_t c : {L'@', L'[', L'`', L'{', L'0', L'\u00E9', L'\u0416', L'\uFF21'})
        EXPECT_FALSE(IsAsciiLetter(c)) << int(c);
    for (const wchar_t c : {L'0', L'9'}) EXPECT_TRUE(IsAsciiDigit(c)) << int(c);
    for (const wchar_t c : {L'/', L':', L'a', L'\u0660', L'\uFF10', L'\u00B2'}) EXPECT_FALSE(IsAsciiDigit(c)) << int(c);
}

TEST(AsciiCase, OrderOfTheFoldedTexts)
{
    EXPECT_TRUE(LessAsciiNoCase(L"a_b", L"aab"));  // '_' before letters once folded
    EXPECT_TRUE(LessAsciiNoCase(L"ABC", L"abd"));
    EXPECT_FALSE(LessAsciiNoCase(L"abc", L"ABC"));
    EXPECT_FALSE(LessAsciiNoCase(L"ABC", L"abc"));
    EXPECT_TRUE(LessAsciiNoCase(L"ab", L"abc"));
    EXPECT_TRUE(LessAsciiNoCase(L"z", L"\xE4"));
}

} // namespace
} // namespace orlix
