// Word tests, the marker match and the literal scanners.
#include "StyleLetters.h"
#include "defs/Lang.h"
#include "engine/LiteralScanners.h"

#include <gtest/gtest.h>

#include <string>

namespace orlix {
namespace {

using test::StyleLetters;

TEST(WordTests, WordCharsAndWordStarts)
{
    Lang lang;
    EXPECT_TRUE(lang.IsWordStart(L'a'));
    EXPECT_TRUE(lang.IsWordStart(L'_'));
    // Letters above Latin-1, Cyrillic here and a CJK ideograph on the next line, start words.
    EXPECT_TRUE(lang.IsWordStart(L'\x0436'));  // letter above Latin-1
    EXPECT_TRUE(lang.IsWordStart(L'\x4E2D'));
    EXPECT_TRUE(lang.IsWordStart(L'\x0085') == false);  // a space, though above U+0080
    EXPECT_FALSE(lang.IsWordStart(L'\x2014'));          // punctuation
    EXPECT_FALSE(lang.IsWordStart(L'1'));
    EXPECT_TRUE(lang.IsWordChar(L'1'));
    EXPECT_FALSE(lang.IsWordChar(L'-'));
    // Extra WordChars make '-' both a word char and a word start, but '0' only a word char.
    lang.WordChars = L"-0";
    EXPECT_TRUE(lang.IsWordChar(L'-'));
    EXPECT_TRUE(lang.IsWordStart(L'-'));
    EXPECT_TRUE(lang.IsWordChar(L'0'));
    EXPECT_FALSE(lang.IsWordStart(L'0'));  // a digit never starts a word
}

TEST(WordTests, KeywordStyleRespectsCase)
{
    Lang lang;
    EXPECT_EQ(lang.KeywordStyle(L"if", 2), Style::Text);  // empty map
    lang.WordStyles[L"if"] = Style::Keyword;
    EXPECT_EQ(lang.KeywordStyle(L"if", 2), Style::Keyword);
    EXPECT_EQ(lang.KeywordStyle(L"IF", 2), Style::Text);
    // The length argument limits the lookup, so only "if" of "ifx" is looked up.
    EXPECT_EQ(lang.KeywordStyle(L"ifx", 2), Style::Keyword);  // length bounds the word
    lang.CaseSensitive = false;
    EXPECT_EQ(lang.KeywordStyle(L"IF", 2), Style::Keyword);
    EXPECT_EQ(lang.KeywordStyle(L"iF", 2), Style::Keyword);
    // A 200-character upper-case word still folds and matches its lower-case entry.
    const std::wstring longWord(200, L'Q');
    lang.WordStyles[std::wstring(200, L'q')] = Style::Constant;
    EXPECT_EQ(lang.KeywordStyle(longWord.c_str(), longWord.size()), Style::Constant);
}

TEST(WordTests, MatchFixedAt)
{
    Lang lang;
    // The cases show a letter marker must stand as a whole word ("remark", "xrem" and "rem1" fail,
    // "(rem)" passes), case is ignored ("AB" matches "ab"), a marker longer than the rest of the
    // line fails, and an empty marker never matches.
    struct Case {
        const wchar_t* line;
        size_t pos;
        const wchar_t* marker;
        bool match;
    } cases[] = {
        {L"REM x", 0, L"rem", true},   {L"x Rem", 2, L"rem", true},   {L"remark", 0, L"rem", false},
        {L"xrem", 1, L"rem", false},   {L"rem", 0, L"rem", true},     {L"re", 0, L"rem", false},
        {L"// a", 0, L"//", true},     {L"/ /", 0, L"//", false},     {L"#x", 0, L"#", true},
        {L"x", 0, L"", false},         {L"rem1", 0, L"rem", false},   {L"(rem)", 1, L"rem", true},
        {L"--x", 0, L"--", true},      {L"AB", 0, L"ab", true},
    };
    for (const auto& c : cases) {
        const std::wstring line = c.line;
        EXPECT_EQ(lang.MatchFixedAt(line.c_str(), line.size(), c.pos, c.marker), c.match)
            << std::string(line.begin(), line.end()) << " @" << c.pos;
    }
    // A non-letter marker is compared exactly, a letter marker ignoring ASCII case only.
    const std::wstring upper = L"\xC4x";
    // U+00C4 and U+00E4 differ only in non-ASCII case, which is not folded, so the match fails.
    EXPECT_FALSE(lang.MatchFixedAt(upper.c_str(), upper.size(), 0, L"\xE4x"));
}

TEST(LiteralScanners, SkipSpaces)
{
    const std::wstring line = L"  \t x";
    // Spaces and tabs are skipped to the 'x' at index 4; a position already on a non-space comes
    // back unchanged, and the length bound of 3 stops the scan there.
    EXPECT_EQ(SkipSpaces(line.c_str(), int(line.size()), 0), 4);
    EXPECT_EQ(SkipSpaces(line.c_str(), int(line.size()), 4), 4);
    EXPECT_EQ(SkipSpaces(line.c_str(), 3, 0), 3);
}

// result is the index just past the closer, or -1 when the line ends inside the literal. escape 0
// means no escape character; doubling lets a doubled closer stay inside the string.
struct QuotedCase {
    const wchar_t* line;  // scanning starts after the opening quote at index 0
    const wchar_t* closer;
    wchar_t escape;
    bool doubling;
    int result;
    const char* styles;
};

TEST(LiteralScanners, ScanQuoted)
{
    const QuotedCase cases[] = {
        {L"\"abc\" x", L"\"", L'\\', false, 5, ".SSSS.."},
        {L"\"a\\x41\"", L"\"", L'\\', false, 7, ".SEEEES"},
        {L"\"\\u123456789\"", L"\"", L'\\', false, 13, ".EEEEEEEEEESS"},
        {L"\"\\n", L"\"", L'\\', false, -1, ".EE"},
        {L"\"ab\\", L"\"", L'\\', false, -1, ".SSE"},
        {L"'it''s' x", L"'", 0, true, 7, ".SSSSSS.."},
        {L"'it''", L"'", 0, true, -1, ".SSSS"},
        {L"'it' 's'", L"'", 0, false, 4, ".SSS...."},
        {L"\"a\\\"b\"", L"\"", L'\\', false, 6, ".SEESS"},
        {L"[[a]] x", L"]]", 0, false, 5, "..SSS.."},
        {L"\"abc", L"", L'\\', false, -1, ".SSS"},
    };
    for (const auto& c : cases) {
        const std::wstring line = c.line;
        std::vector<std::uint8_t> styles(line.size(), 0);
        // The "[[" opener is two characters wide, so scanning starts at 2.
        const int start = line.rfind(L"[[", 0) == 0 ? 2 : 1;
        EXPECT_EQ(ScanQuoted(line.c_str(), int(line.size()), start, c.closer, c.escape, c.doubling,
                             styles.data()),
                  c.result)
            << std::string(line.begin(), line.end());
        EXPECT_EQ(StyleLetters(styles), c.styles) << std::string(line.begin(), line.end());
        // Passing nullptr for styles must yield the same result.
        EXPECT_EQ(ScanQuoted(line.c_str(), int(line.size()), start, c.closer, c.escape, c.doubling, nullptr),
                  c.result);
    }
}

Lang ScriptLang()
{
    Lang lang;
    lang.RegexLiterals = true;
    return lang;
}

// Everything inside ${...} is styled 'S' as well. A '}' inside a nested string, a nested template
// or the regex /}/ does not end the substitution, while object braces nest. An unclosed
// substitution, template or trailing escape returns -1.
TEST(LiteralScanners, ScanTemplateLiteral)
{
    const Lang lang = ScriptLang();
    struct Case {
        const wchar_t* line;  // starts after the opening backtick at index 0
        int result;
        const char* styles;
    } cases[] = {
        {L"`abc` x", 5, ".SSSS.."},
        {L"`a\\nb`", 6, ".SEESS"},
        {L"`a${b}c`", 8, ".SSSSSSS"},
        {L"`${\"}\"}`x", 8, ".SSSSSSS."},
        {L"`${'}'}`x", 8, ".SSSSSSS."},
        {L"`${ {a:1} }`", 12, ".SSSSSSSSSSS"},
        {L"`${`in${x}`}`!", 13, ".SSSSSSSSSSSS."},
        {L"`${/}/.x}`", 10, ".SSSSSSSSS"},
        {L"`a${b", -1, ".SSSS"},
        {L"`a${", -1, ".SSS"},
        {L"`a", -1, ".S"},
        {L"`${`x}`", -1, ".SSSSSS"},
        {L"`\\", -1, ".E"},
    };
    for (const auto& c : cases) {
        const std::wstring line = c.line;
        std::vector<std::uint8_t> styles(line.size(), 0);
        EXPECT_EQ(lang.ScanTemplateLiteral(line.c_str(), int(line.size()), 1, styles.data()), c.result)
            << std::string(line.begin(), line.end());
        EXPECT_EQ(StyleLetters(styles), c.styles) << std::string(line.begin(), line.end());
    }
}

TEST(LiteralScanners, RegexAllowedAt)
{
    const Lang lang = ScriptLang();
    // A regex may follow the line start, an operator, '(' or '!', the keywords return, typeof and
    // instanceof, or the ')' of an if, while, for or with head. It may not follow a name, a
    // number, ']', a member access, or the ')' of a call such as "f(a)" or "g (f(a))".
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"/a/", true},         {L"   /a/", true},       {L"return /a/", true},
        {L"x = /a/", true},     {L"f(/a/)", true},       {L"x / y", false},
        {L"1 / 2", false},      {L"f(a) / 2", false},    {L"if (a) /b/", true},
        {L"while(x)/b/", true}, {L"for (;;) /b/", true}, {L"with (o) /b/", true},
        {L"x) /b/", false},     {L"xreturn /a/", false}, {L"typeof /a/", true},
        {L"a.b /c/", false},    {L"] /c/", false},       {L"! /c/", true},
        {L"instanceof /a/", true}, {L"if (f(a)) /b/", true}, {L"g (f(a)) /b/", false},
    };
    for (const auto& [text, allowed] : cases) {
        const std::wstring line = text;
        // Each case is tested at its first '/'.
        const int pos = int(line.find(L'/'));
        EXPECT_EQ(lang.RegexAllowedAt(line.c_str(), pos), allowed) << std::string(line.begin(), line.end());
    }
}

TEST(LiteralScanners, ScanRegexLiteral)
{
    const std::pair<const wchar_t*, int> cases[] = {
        {L"/a/", 3},        {L"/a/gi;", 5},     {L"/a[/]b/gi;", 9}, {L"/a\\/b/ x", 6},
        {L"//x", -1},       {L"/*x*/", -1},     {L"/", -1},         {L"/abc", -1},
        {L"/[/", -1},       {L"/[\\]/]/x", 8},  {L"/a/1", 3},
    };
    for (const auto& [text, result] : cases) {
        const std::wstring line = text;
        EXPECT_EQ(ScanRegexLiteral(line.c_str(), int(line.size()), 0), result)
            << std::string(line.begin(), line.end());
        RegexScanMemo memo;
        EXPECT_EQ(ScanRegexLiteral(line.c_str(), int(line.size()), 0, &memo), result);
    }
}

TEST(LiteralScanners, RegexMemoGivesTheSameAnswers)
{
    // Every '/' of lines shaped to fail in different scanner states, with and without the memo.
    const wchar_t* lines[] = {
        L"=/[=/]=/[=/]=/[", L"=/[ =/[ =/[ =/", L"/\\/a/[/]/\\", L"=/]/[/]/[", L"a=/[x]/[y=/z",
    };
    for (const wchar_t* text : lines) {
        const std::wstring line = text;
        // One memo is shared by every '/' of the line, so answers cached at earlier positions must
        // agree with a fresh scan at each later one.
        RegexScanMemo memo;
        for (int pos = 0; pos < int(line.size()); ++pos) {
            if (line[pos] != L'/') continue;
            EXPECT_EQ(ScanRegexLiteral(line.c_str(), int(line.size()), pos, &memo),
                      ScanRegexLiteral(line.c_str(), int(line.size()), pos))
                << std::string(line.begin(), line.end()) << " @" << pos;
        }
    }
}

} // namespace
} // namespace orlix
