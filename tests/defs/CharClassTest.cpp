/*
 * Checks the character classes: exact bits from the fixed table for code points up to 0xFF, the
 * system's answers above it, case mapping limited to ASCII, and concurrent first use from several
 * threads.
 */
#include "defs/CharClass.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orlix {
namespace {

struct ClassCase {
    unsigned c;
    std::uint8_t bits;
};

// Each case compares the whole bit set, so a letter that is also hex must carry both bits and no
// others.
TEST(CharClass, FixedLatin1Table)
{
    const std::uint8_t L = kCharLetter, U = kCharUpper, W = kCharLower, H = kCharHex, D = kCharDigit,
                       S = kCharSpace, P = kCharPunct, C = kCharControl;
    // An | of the bits gives an int, so the combined cases are cast back to uint8_t to match bits.
    const ClassCase cases[] = {
        {'A', std::uint8_t(L | U | H)}, {'G', std::uint8_t(L | U)}, {'f', std::uint8_t(L | W | H)},
        {'z', std::uint8_t(L | W)},     {'0', std::uint8_t(D | H)}, {'9', std::uint8_t(D | H)},
        {'_', P},    {'~', P},    {'!', P},    {0x09, S},   {0x0D, S},   {' ', S},
        {0x85, S},   {0xA0, S},   {0x00, C},   {0x1F, C},   {0x7F, C},   {0x80, C},
        {0x9F, C},   {0xA1, P},   {0xBF, P},   {0xD7, P},   {0xF7, P},   {0xAA, L},
        {0xBA, L},   {0xB5, std::uint8_t(L | W)}, {0xC0, std::uint8_t(L | U)},
        {0xDE, std::uint8_t(L | U)}, {0xDF, std::uint8_t(L | W)}, {0xFF, std::uint8_t(L | W)},
        // Superscript digits are punctuation here, not digits: digits are 0-9 only.
        {0xB2, P},   {0xB9, P},
    };
    // A failing case prints its code point in hex.
    for (const auto& k : cases)
        EXPECT_EQ(CharClassOf(static_cast<wchar_t>(k.c)), k.bits) << std::hex << "U+" << k.c;
}

TEST(CharClass, SystemClassesAboveLatin1)
{
    EXPECT_TRUE(IsLetter(L'\x0416'));  // Cyrillic capital Zhe
    EXPECT_TRUE(IsUpper(L'\x0416'));
    EXPECT_TRUE(IsLower(L'\x0436'));
    EXPECT_TRUE(IsLetter(L'\x4E2D'));  // CJK ideograph
    EXPECT_TRUE(IsSpace(L'\x3000'));   // ideographic space
    EXPECT_TRUE(IsPunct(L'\x2014'));   // em dash
    EXPECT_FALSE(IsLetter(L'\x2014'));
    // Only ASCII counts as digits for number scanning, whatever the system says.
    EXPECT_FALSE(IsDigit(L'\x0663'));
}

// Only ASCII letters change case; Latin-1 and Cyrillic letters come back unchanged.
TEST(CharClass, AsciiOnlyCaseMapping)
{
    EXPECT_EQ(AsciiLower(L'Q'), L'q');
    EXPECT_EQ(AsciiLower(L'\xC4'), L'\xC4');
    EXPECT_EQ(AsciiUpper(L'q'), L'Q');
    EXPECT_EQ(AsciiUpper(L'\x0436'), L'\x0436');
}

TEST(CharClass, TableBuiltOnceAcrossThreads)
{
    std::vector<std::thread> threads;
    // Each thread adds only to its own slot, so the counts need no lock.
    std::vector<int> letters(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (unsigned c = 0x100; c < 0x10000; ++c) letters[t] += IsLetter(wchar_t(c));
        });
    for (auto& th : threads) th.join();
    // Every thread must count the same letters over 0x100 to 0xFFFF, whichever one first used the
    // classes, and more than 40000 letters shows the system's classes were read.
    for (int t = 1; t < 8; ++t) EXPECT_EQ(letters[t], letters[0]);
    EXPECT_GT(letters[0], 40000);
}

} // namespace
} // namespace orlix
