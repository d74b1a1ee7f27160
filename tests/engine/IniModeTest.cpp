/*
 * Checks the ini tokenizer against expected style letters for single lines, for lines chained
 * through a document, and for growth on long hostile lines. IniLang builds one rule set, and Ini
 * wraps TokenizeIni in a LineTokenizer that the ModeTesting helpers call. Each case gives a line,
 * its incoming state, the expected letters and the expected outgoing state. So a block comment or
 * multi-line string opened in a value has to carry on into the next line.
 */
#include "ModeTesting.h"

#include "engine/CodeMode.h"
#include "engine/IniMode.h"

namespace orlix::test {
namespace {

using code_state::Make;

// Semicolon comments are allowed anywhere, but "#" and "rem" only at the start of a line. The
// cases show "REM x = 1" as a comment while "remark = 1" is a key, so the start word matches
// regardless of case but must stand whole.
Lang IniLang()
{
    Lang lang;
    lang.Mode = ModeIni;
    lang.KeyChars = L"=:";
    lang.LineComment = {L";"};
    lang.LineCommentAtStart = {L"#", L"rem"};
    lang.String = L"\"'";
    lang.Escape = L'\\';
    lang.Operators = L"=+-";
    lang.Preprocessor = L"%";
    lang.Functions = false;
    lang.BlockCommentStarts = {L"/*"};
    lang.BlockCommentEnds = {L"*/"};
    lang.MultilineStringStarts = {L"\"\"\""};
    lang.MultilineStringEnds = {L"\"\"\""};
    lang.WordStyles[L"true"] = Style::Constant;
    return lang;
}

// The lambda captures lang by reference, so the tokenizer must not outlive it. Each test keeps its
// Lang as a local that lives through every call.
LineTokenizer Ini(const Lang& lang)
{
    return [&lang](const wchar_t* line, int length, LineState& state, std::uint8_t* styles) {
        TokenizeIni(lang, line, length, state, styles);
    };
}

// These are the outgoing states for lines that leave a block comment or a multi-line string open.
// The same values are fed back in as the incoming state of the following line.
const LineState kInBlock = Make(code_state::BlockComment, 0, 1);
const LineState kInString = Make(code_state::MultilineString, 0, 1);

// The cases show the rule order: comment, section, key, then value. An unclosed "[broken" still
// counts as a section, and "[a]b]" ends at its first "]". A quoted key may hold the separators,
// and only the first "=" or ":" is marked.
TEST(IniMode, CommentsSectionsAndKeysInRuleOrder)
{
    const Lang lang = IniLang();
    ExpectCases(Ini(lang), {
        {L"  key = value ; note", 0,
          "..YYY.O.......cccccc", 0},
        {L"# comment", 0,
          "ccccccccc", 0},
        {L"  ; note = 1", 0,
          "..cccccccccc", 0},
        {L"REM x = 1", 0,
          "ccccccccc", 0},
        {L"remark = 1", 0,
          "YYYYYY.O.N", 0},
        {L"[section] x", 0,
          "sssssssss..", 0},
        {L"[broken", 0,
          "sssssss", 0},
        {L"  [a]b] = 1", 0,
          "..sssss.O.N", 0},
        {L"\"a=b\" = 1", 0,
          "YYYYY.O.N", 0},
        {L"'x:y'z: 2", 0,
          "YYYYYYO.N", 0},
        {L"'open = x", 0,
          "SSSSSSSSS", 0},
        {L"a: b=c", 0,
          "YO..O.", 0},
        {L"=value", 0,
          "O.....", 0},
        {L"flag = true", 0,
          "YYYY.O.CCCC", 0},
        {L"novalue here +1", 0,
          ".............ON", 0},
        {L"", 0,
          "", 0},
        {L"   ", 0,
          "...", 0},
    });
}

// A value is tokenized as code that begins at its first non-blank character. So "%" preprocessor
// lines and "#" comments apply there too, while "#" further into the value does not.
TEST(IniMode, ValueIsCodeWithItsOwnLineStart)
{
    const Lang lang = IniLang();
    ExpectCases(Ini(lang), {
        // The first non-blank character of the value is the line start of the code rules.
        {L"k = %include x", 0,
          "Y.O.pppppppp..", 0},
        {L"k = # not a key", 0,
          "Y.O.ccccccccccc", 0},
        {L"k = x # y", 0,
          "Y.O......", 0},
        {L"k = \"a;b\" ; c", 0,
          "Y.O.SSSSS.ccc", 0},
        {L"[s] ; c", 0,
          "sss.ccc", 0},
    });
}

// Once a comment or string is open, it takes the whole next line until it closes. Only after it
// closes do the key rules resume on the rest of that line.
TEST(IniMode, CommentOrStringOpenedInAValueGoesOn)
{
    const Lang lang = IniLang();
    ExpectCases(Ini(lang), {
        {L"x = /* open", 0,
          "Y.O.ccccccc", kInBlock},
        {L"still */ k = v", kInBlock,
          "cccccccc...O..", 0},
        // Inside the comment, section and key rules do not apply.
        {L"[s] k = v", kInBlock,
          "ccccccccc", kInBlock},
        {L"", kInBlock,
          "", kInBlock},
        {L"k = \"\"\"abc", 0,
          "Y.O.SSSSSS", kInString},
        {L"a = b \"\"\" c", kInString,
          "SSSSSSSSS..", 0},
        // A line that opens a multi-line string, as an item of an array, holds no key.
        {L"  \"\"\"a=b\"\"\",", 0,
          "..SSSSSSSSSP", 0},
        {L"\"\"\"", 0,
          "SSS", kInString},
        // Only the code-mode half of a state is read.
        {L"k = v", 0xABCD0000u,
          "Y.O..", 0},
    });
    const auto letters = RunDocument(Ini(lang), {L"[s]", L"k = /* a", L"b = c", L"*/ d = e", L"f = g"}, 0);
    EXPECT_EQ(letters, (std::vector<std::string>{"sss", "Y.O.cccc", "ccccc", "cc...O..", "Y.O.."}));
}

// Each generator builds a line of about n characters. ExpectLinear requires tokenizing time to
// grow linearly with n, which catches rescans over bracket, quote and separator runs.
TEST(IniMode, HostileLinesAreLinear)
{
    const Lang lang = IniLang();
    ExpectLinear("brackets", Ini(lang), [](size_t n) { return std::wstring(n, L'['); });
    ExpectLinear("brackets after a key", Ini(lang), [](size_t n) { return L"k=" + std::wstring(n, L'['); });
    ExpectLinear("open tags", Ini(lang), [](size_t n) { return Repeat(L"<a", n / 2); });
    ExpectLinear("backtick runs", Ini(lang), [](size_t n) { return GrowingBacktickRuns(n); });
    ExpectLinear("quotes", Ini(lang), [](size_t n) { return L"k = " + std::wstring(n, L'"'); });
    ExpectLinear("quoted key", Ini(lang), [](size_t n) { return L"\"" + std::wstring(n, L'a'); });
    ExpectLinear("separators", Ini(lang), [](size_t n) { return std::wstring(n, L'='); });
}

} // namespace
} // namespace orlix::test
