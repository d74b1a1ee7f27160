/*
 * Tests FormatJson, which writes into a FormatWriter, on well-formed, unbalanced and commented
 * JSON. Json sets up the writer with an indent width and strips the final line feed, and the case
 * tables go through ExpectCases. The timing tests set the writer's Limit from FormattedSizeLimit
 * and read Overflowed and Level after a run. The random test checks that only blanks and
 * byte-order marks are dropped.
 */
#include "engine/FormatJson.h"

#include "defs/CharClass.h"

#include "FormatTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace orlix {
namespace {

// The expected strings end without a line feed, so the writer's output passes through
// WithoutFinalLf before the comparison.
std::wstring Json(std::wstring_view text, int indent = 2)
{
    std::wstring out;
    FormatWriter w(out, indent);
    FormatJson(text, w);
    return test::WithoutFinalLf(out);
}

struct Case {
    const wchar_t* name;
    std::wstring_view in;
    std::wstring_view out;
};

void ExpectCases(const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c) EXPECT_EQ(Json(c->in), c->out) << c->name;
}

// Empty {} and [] stay on one line even with blanks or a line end inside. A leading U+FEFF and CR
// LF are dropped. Bare tokens split by blanks are joined ("tru e" becomes "true"). Single-quoted
// strings are copied like double-quoted ones, along with their escapes.
TEST(FormatJson, StructureAndSpacing)
{
    const Case cases[] = {
        {L"members", L"{\"a\":1,\"b\":[]}", L"{\n  \"a\": 1,\n  \"b\": []\n}"},
        {L"empty pairs with blanks", L"{ \"a\" : { } , \"b\" : [ \n ] }", L"{\n  \"a\": {},\n  \"b\": []\n}"},
        {L"empty top level", L"\uFEFF  { \r\n }  ", L"{}"},
        {L"nothing", L"", L""},
        {L"nested", L"{\"a\":{\"b\":[1,{\"c\":null}]}}",
         L"{\n  \"a\": {\n    \"b\": [\n      1,\n      {\n        \"c\": null\n      }\n    ]\n  }\n}"},
        {L"bare tokens join", L"[tru e, -1.5e3,null]", L"[\n  true,\n  -1.5e3,\n  null\n]"},
        {L"lone slash is part of a token", L"[a/b]", L"[\n  a/b\n]"},
        {L"escapes and quotes", L"[\"a\\\"}\", 'b\\'[', \"c\\\\\"]",
         L"[\n  \"a\\\"}\",\n  'b\\'[',\n  \"c\\\\\"\n]"},
        {L"other quote inside", L"{'it\"s': \"o'k\"}", L"{\n  'it\"s': \"o'k\"\n}"},
    };
    ExpectCases(std::begin(cases), std::end(cases));
}

// The level can go below zero while indentation stops at zero. For example, in "]][[[x" the two
// closers take the level to -2 and the three openers bring it to 1, so x gets one level of indent.
// A string with no closing quote ends at its line end.
TEST(FormatJson, UnbalancedInput)
{
    const Case cases[] = {
        {L"closers before openers", L"]}[1]", L"]\n}[\n1\n]"},
        {L"back to level 0 only after the deficit", L"]][[[x", L"]\n][\n[\n[\n  x"},
        {L"openers never closed", L"[[1", L"[\n  [\n    1"},
        {L"unterminated string ends with its line", L"[\"abc\n, 1]", L"[\n  \"abc\n,\n  1\n]"},
        {L"unterminated string at the end", L"{\"a\": \"xyz", L"{\n  \"a\": \"xyz"},
        {L"escaped line feed stays in the string", L"[\"a\\\nb\", 1]", L"[\n  \"a\\\nb\",\n  1\n]"},
        {L"backslash at the very end", L"[\"a\\", L"[\n  \"a\\"},
        {L"unterminated block comment", L"[1 /* x, 2]", L"[\n  1 /* x, 2]"},
    };
    ExpectCases(std::begin(cases), std::end(cases));
}

TEST(FormatJson, Comments)
{
    const Case cases[] = {
        {L"line comment after a value", L"{\"a\": 1 // one\n}", L"{\n  \"a\": 1 // one\n}"},
        {L"next token starts a new line", L"[1 // c\r\n2]", L"[\n  1 // c\n  2\n]"},
        {L"after a comma on its own line", L"[1, // c\n2]", L"[\n  1,\n  // c\n  2\n]"},
        {L"before everything", L"// head\n{}", L"// head\n{}"},
        {L"at the end without a line end", L"1 // end", L"1 // end"},
        {L"ends a bare token", L"[a/b//c\n]", L"[\n  a/b //c\n]"},
        {L"block comments around the colon", L"{\"a\" /* k */ : /* v */ 1}",
         L"{\n  \"a\" /* k */:  /* v */1\n}"},
        {L"one-line block comment joins what follows", L"[1 /* c */ 2]", L"[\n  1 /* c */2\n]"},
        {L"comment keeps an empty-looking block open", L"{ /* c */ }", L"{\n  /* c */\n}"},
        {L"opener cannot close itself", L"[/*/ 1 */2]", L"[\n  /*/ 1 */2\n]"},
        {L"multi-line block comment", L"{\n  /*\n   * x\n   */\n  \"a\": 1\n}",
         L"{\n  /*\n   * x\n   */\"a\": 1\n}"},
        {L"blank and CR LF lines inside a block comment", L"[\r\n/* a\r\n\r\n    b\r\n*/]",
         L"[\n  /* a\n   b\n   */\n]"},
    };
    ExpectCases(std::begin(cases), std::end(cases));
}

// Indent 1 gives one space per level.
TEST(FormatJson, IndentWidth)
{
    EXPECT_EQ(Json(L"{\"a\":[1]}", 4), L"{\n    \"a\": [\n        1\n    ]\n}");
    EXPECT_EQ(Json(L"[1]", 1), L"[\n 1\n]");
}

TEST(FormatJson, HandWrittenSettingsFile)
{
    EXPECT_EQ(Json(test::ReadFixture("format/settings.jsonc")),
              test::WithoutFinalLf(test::ReadFixture("format/settings.expected")));
}

TEST(FormatJson, HostileInputTakesLinearTime)
{
    // Depth n goes up to 12500. The Limit, taken from the input size, may stop the writer before
    // the closers come back. The check accepts either an overflow or a finish at level 0.
    test::ExpectLinear("nested brackets", 12500, [](size_t n) {
        const std::wstring text = std::wstring(n, L'[') + std::wstring(n, L']');
        std::wstring out;
        FormatWriter w(out, 4);
        w.Limit = FormattedSizeLimit(text.size());
        FormatJson(text, w);
        EXPECT_TRUE(w.Overflowed || w.Level == 0);
    });
    // One line of minified JSON: 16n is 2.5 MiB of text.
    test::ExpectLinear("minified", 81920, [](size_t n) {
        // Pieces are appended until the text reaches n characters, so one piece at most
        // overshoots; the reserve of n + 64 covers that.
        std::wstring text = L"[";
        text.reserve(n + 64);
        for (int k = 0; text.size() < n; ++k)
            text += L"{\"k" + std::to_wstring(k) + L"\":[1,2.5,{\"s\":\"x,y\"}],\"e\":{}},";
        text += L"0]";
        std::wstring out;
        FormatWriter w(out, 2);
        w.Limit = FormattedSizeLimit(text.size());
        FormatJson(text, w);
        EXPECT_FALSE(w.Overflowed);
        EXPECT_EQ(w.Level, 0);
    });
    test::ExpectLinear("unterminated comment opener run", 65536, [](size_t n) {
        std::wstring text;
        for (size_t i = 0; i < n / 4; ++i) text += L"[/* ";
        std::wstring out;
        FormatWriter w(out, 2);
        FormatJson(text, w);
    });
}

// Lengths cycle through 0 to 19, and the alphabet includes CR and U+FEFF so they can land anywhere
// in a fragment.
TEST(FormatJson, RandomFragmentsFormatWithoutFailure)
{
    const std::wstring_view alphabet = L"{}[]\"'\\/*,: \n\r1a\uFEFF";
    std::uint32_t seed = 777;
    for (int round = 0; round < 20000; ++round) {
        std::wstring text;
        const int length = round % 20;
        for (int k = 0; k < length; ++k) {
            // This is a linear congruential step. Only bits 16 and up are used, since the low bits
            // of such a generator repeat with short periods.
            seed = seed * 1103515245u + 12345u;
            text.push_back(alphabet[(seed >> 16) % alphabet.size()]);
        }
        std::wstring out;
        FormatWriter w(out, 2);
        FormatJson(text, w);
        // Nothing is lost but blanks: every other character of the input is in the output.
        size_t kept = 0, wanted = 0;
        // Counts the characters that are neither blank nor U+FEFF, in the input here and in the
        // output on the next line; the two counts must be equal.
        for (wchar_t c : text) wanted += !IsSpace(c) && c != 0xFEFF;
        for (wchar_t c : out) kept += !IsSpace(c) && c != 0xFEFF;
        EXPECT_EQ(kept, wanted) << testing::PrintToString(text);
    }
}

} // namespace
} // namespace orlix
