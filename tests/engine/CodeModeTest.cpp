// The code-mode tokenizer over small languages built in memory: one letter per character
// (see StyleLetters.h) and the end state. Every case also checks that the state-only pass
// ends in the same state as the styled one.
#include "ModeTesting.h"
#include "StyleLetters.h"
#include "defs/Lang.h"
#include "engine/CodeMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace orlix {
namespace {

using namespace code_state;

// One letter per character from StyleLetters, plus the state left after the line.
struct Result {
    std::string styles;
    LineState state;
};

// Both passes start from the same state; the second passes nullptr for styles and must still reach
// the same end state. A start column above 0 leaves the earlier characters at style 0.
Result Tokenize(const Lang& lang, const std::wstring& line, LineState state = 0, int start = 0)
{
    std::vector<std::uint8_t> styles(line.size(), 0);
    LineState styled = state, bare = state;
    TokenizeCode(lang, line.c_str(), int(line.size()), start, styled, styles.data());
    TokenizeCode(lang, line.c_str(), int(line.size()), start, bare, nullptr);
    EXPECT_EQ(styled, bare) << "state-only pass differs on " << std::string(line.begin(), line.end());
    return {test::StyleLetters(styles), styled};
}

// In and out both default to 0, so a case that gives neither starts and ends with nothing open.
struct Case {
    const wchar_t* line;
    const char* styles;
    LineState in = 0;
    LineState out = 0;
};

void Check(const Lang& lang, std::initializer_list<Case> cases)
{
    for (const auto& c : cases) {
        const std::wstring line = c.line;
        const Result r = Tokenize(lang, line, c.in);
        EXPECT_EQ(r.styles, c.styles) << std::string(line.begin(), line.end());
        EXPECT_EQ(r.state, c.out) << std::string(line.begin(), line.end());
    }
}

// Assigning into the map means a word listed twice keeps the later style.
void AddWords(Lang& lang, Style style, std::initializer_list<const wchar_t*> words)
{
    for (const wchar_t* w : words) lang.WordStyles[w] = style;
}

Lang CLike()
{
    Lang lang;
    lang.LineComment = {L"//"};
    lang.BlockCommentStarts = {L"/*"};
    lang.BlockCommentEnds = {L"*/"};
    lang.String = L"\"";
    lang.Char = L"'";
    lang.Escape = L'\\';
    lang.Operators = L"+-*/%=<>!&|^~?:";
    lang.Preprocessor = L"#";
    AddWords(lang, Style::Keyword, {L"if", L"else", L"return", L"while"});
    AddWords(lang, Style::Type, {L"int", L"char"});
    AddWords(lang, Style::Constant, {L"true", L"NULL"});
    return lang;
}

// The layout checked in StateLayout: kind in bits 0-3, opener index in bits 4-9 and depth in bits
// 10-15. For example, kind 1, index 0 and depth 1 give 1 + 0*16 + 1*1024 = 1025.
constexpr LineState kInBlock0 = BlockComment | (0 << 4) | (1 << 10);      // 1025
constexpr LineState kInString0 = MultilineString | (0 << 4) | (1 << 10);  // 1026
constexpr LineState kInVerbatim0 = VerbatimString | (0 << 4) | (1 << 10); // 1027

TEST(CodeMode, StateLayout)
{
    EXPECT_EQ(Make(BlockComment, 0, 1), 1025u);
    EXPECT_EQ(Make(BlockComment, 2, 3), 1u + 16 * (2 + 64 * 3));
    // Index 70 and depth 90 both exceed six bits and are stored as 63 each.
    EXPECT_EQ(Make(BlockComment, 70, 90), 1u + 16 * (63 + 64 * 63));
    EXPECT_EQ(KindOf(Make(VerbatimString, 5, 1)), 3u);
    EXPECT_EQ(IndexOf(Make(VerbatimString, 5, 1)), 5u);
    EXPECT_EQ(DepthOf(Make(BlockComment, 5, 7)), 7u);
}

TEST(CodeMode, CLikeRules)
{
    // Each expected string matches the line character for character. A word before a parenthesis
    // counts as a function even across a blank. A char literal holds at most 11 characters, and an
    // empty one is two punctuation marks. After a preprocessor opener, angle brackets read as a
    // string. A digit run takes the letters glued to it, while "1." followed by a letter ends the
    // number at the dot.
    Check(CLike(), {
        {L"int x = 1;", "TTT...O.NP"},
        {L"foo (a);", "FFF.P.PP"},
        {L"if (true) return NULL;", "KK.PCCCCP.KKKKKK.CCCCP"},
        {L"a /* b */ c", "..ccccccc.."},
        {L"x /* open", "..ccccccc", 0, kInBlock0},
        {L"still */ y", "cccccccc..", kInBlock0, 0},
        {L"no end here", "ccccccccccc", kInBlock0, kInBlock0},
        {L"", "", kInBlock0, kInBlock0},
        {L"/**/x", "cccc.", 0, 0},
        {L"a // b", "..cccc"},
        {L"\"a\\tb\" x", "SSEESS.."},
        {L"\"abc", "SSSS"},
        {L"'a' '\\n'", "SSS.SEES"},
        {L"'abcdefghijk'", "SSSSSSSSSSSSS"},
        {L"'abcdefghijkl'", "P............P"},
        {L"''", "PP"},
        // A quote before a word it does not close right after: a lifetime, not a literal.
        {L"f<'de, 'a>(x: &'de T)", ".OP..P.P.OP.O.OP....P"},
        {L"'ab' 'x'", "SSSS.SSS"},
        {L"'\\'' ' '", "SEES.SSS"},
        {L"#include <stdio.h>", "pppppppp.SSSSSSSSS"},
        {L"  # define X", "..pppppppp.."},
        {L"a < b > c", "..O...O.."},
        {L"#if a<b>c", "ppp..SSS."},
        {L"x = a # b", "..O......"},
        {L"1.5 0x1F 1e10 1e+5 7.", "NNN.NNNN.NNNN.NNNN.NN"},
        {L"1.foo", "NP..."},
        {L"10abc x1 _1", "NNNNN......"},
        {L"a.5", ".PN"},
        {L".5", "NN"},
        {L"0b101 0o17", "NNNNN.NNNN"},
        {L"1..2", "NNNN"},
    });
}

TEST(CodeMode, StartColumnReadsBackwards)
{
    // Ini values and embedded code start mid-line; rules still look at what precedes.
    const Lang lang = CLike();
    const std::wstring line = L"x1 2";
    // Start column 1 with the default state; the 'x' before it is still consulted.
    const Result r = Tokenize(lang, line, 0, 1);
    EXPECT_EQ(r.styles, "...N");  // '1' follows a word character: no number
}

// Without char literals both quote kinds open one-line strings, and a backtick opens a string that
// may span lines and is closed by another backtick.
Lang Script()
{
    Lang lang = CLike();
    lang.Preprocessor.clear();
    lang.Char.clear();
    lang.String = L"\"'";
    lang.RegexLiterals = true;
    lang.MultilineStringStarts = {L"`"};
    lang.MultilineStringEnds = {L"`"};
    return lang;
}

TEST(CodeMode, RegexAndTemplateLiterals)
{
    // A slash opens a regex after an operator, a keyword or the parenthesis closing an if, but not
    // after a name. A quote inside a ${} substitution does not end the template. An unfinished
    // line records only the open template, so the next line's "}" is plain string content.
    Check(Script(), {
        {L"x = /a[/]b/gi;", "..O.SSSSSSSSSP"},
        {L"x / y / z", "..O...O.."},
        {L"if (a) /b/.test(s)", "KK.P.P.SSSPFFFFP.P"},
        {L"a = //b", "..O.ccc"},
        {L"return /=/", "KKKKKK.SSS"},
        {L"`a${b}c` x", "SSSSSSSS.."},
        {L"`\\n`", "SEES"},
        {L"`${\"}\"}`", "SSSSSSSS"},
        {L"`a${b", "SSSSS", 0, kInString0},
        {L"c}d` x", "SSSS..", kInString0, 0},
        {L"still open", "SSSSSSSSSS", kInString0, kInString0},
        {L"`x", "SS", 0, kInString0},
        {L"'a' \"b\"", "SSS.SSS"},
    });
}

TEST(CodeMode, NestedCommentsAndCaseInsensitiveWords)
{
    // QuoteDoubling reads '' inside a string as one quote. NestedComments counts openers, so the
    // depth in the state rises with each one and the comment ends only at depth 0. The two opener
    // lists give the "{" comment index 1.
    Lang lang;
    lang.CaseSensitive = false;
    lang.NestedComments = true;
    lang.BlockCommentStarts = {L"(*", L"{"};
    lang.BlockCommentEnds = {L"*)", L"}"};
    lang.LineComment = {L"//"};
    lang.String = L"'";
    lang.QuoteDoubling = true;
    lang.Operators = L":=+-*/";
    AddWords(lang, Style::Keyword, {L"begin", L"end"});
    const LineState depth2 = Make(BlockComment, 0, 2);
    Check(lang, {
        {L"BEGIN x End", "KKKKK...KKK"},
        {L"'it''s' x", "SSSSSSS.."},
        {L"(* a (* b *) c", "cccccccccccccc", 0, kInBlock0},
        {L"d *) e", "cccc..", kInBlock0, 0},
        {L"(* (*", "ccccc", 0, depth2},
        {L"*) x *) y", "ccccccc..", depth2, 0},
        {L"{ a { b } } x", "ccccccccccc..", 0, 0},
        {L"{ open", "cccccc", 0, Make(BlockComment, 1, 1)},
        {L"x } y", "ccc..", Make(BlockComment, 1, 1), 0},
        // Stored depth 0 reads as 1.
        {L"a *) b", "cccc..", Make(BlockComment, 0, 0), 0},
    });
}

TEST(CodeMode, InvalidStatesFallBackToRules)
{
    const Lang lang = CLike();
    // A stored index with no matching opener, or a kind the language has no list for, reads as
    // nothing open. The line is then styled by the usual rules, and the result is 0.
    Check(lang, {
        // Index beyond the lists: nothing is open.
        {L"x */ if", "..OO.KK", Make(BlockComment, 5, 1), 0},
        {L"a b", "...", Make(MultilineString, 0, 1), 0},
        {L"a b", "...", Make(VerbatimString, 0, 1), 0},
        // Unknown kinds are treated as nothing open and passed on unchanged.
        {L"a b", "...", 7, 7},
    });
}

TEST(CodeMode, OpenerChoice)
{
    // When the block opener "--[[" and the line comment "--" both match, the block comment is
    // chosen.
    Lang lua;
    lua.LineComment = {L"--"};
    lua.BlockCommentStarts = {L"--[["};
    lua.BlockCommentEnds = {L"]]"};
    Check(lua, {
        {L"--[[ x", "cccccc", 0, kInBlock0},
        {L"-- x", "cccc", 0, 0},
        {L"x ]] y", "cccc..", kInBlock0, 0},
    });

    // Openers of equal text: a block comment wins over a line comment, and a verbatim string wins
    // over a multi-line one; the states show which was chosen.
    Lang ties;
    ties.BlockCommentStarts = {L"##"};
    ties.BlockCommentEnds = {L"!!"};
    ties.LineComment = {L"##"};
    ties.VerbatimString = {L"@'"};
    ties.MultilineStringStarts = {L"@'"};
    ties.MultilineStringEnds = {L"'@"};
    Check(ties, {
        {L"## x", "cccc", 0, kInBlock0},
        {L"@'abc", "SSSSS", 0, kInVerbatim0},
    });
}

TEST(CodeMode, VerbatimAndMultilineStrings)
{
    // In a verbatim string a backslash is plain text and a doubled quote stays inside. On a
    // continued line, "" keeps it open, while """ closes it after the pair.
    Lang cs = CLike();
    cs.VerbatimString = {L"@\""};
    Check(cs, {
        {L"@\"a\\b\"\"c\" x", "SSSSSSSSS..", 0, 0},
        {L"@\"abc", "SSSSS", 0, kInVerbatim0},
        {L"d\" e", "SS..", kInVerbatim0, 0},
        {L"\"\"", "SS", kInVerbatim0, kInVerbatim0},
        {L"\"\"\" x", "SSS..", kInVerbatim0, 0},
    });

    // An escaped quote does not count toward the closing triple quote. Prefixes r, b and f match
    // in either case, but "br" is not on the list and stays plain, and escapes are still styled
    // inside an r string.
    Lang py;
    py.String = L"\"'";
    py.Escape = L'\\';
    py.LineComment = {L"#"};
    py.MultilineStringStarts = {L"\"\"\""};
    py.MultilineStringEnds = {L"\"\"\""};
    py.StringPrefixes = {L"r", L"b", L"f"};
    AddWords(py, Style::Keyword, {L"def"});
    Check(py, {
        {L"\"\"\"doc", "SSSSSS", 0, kInString0},
        {L"a \\\"\"\" b", "SSEESSSS", kInString0, kInString0},
        {L"end\"\"\" x", "SSSSSS..", kInString0, 0},
        {L"r\"\\d\" R'x' br\"\"", "SSEES.SSSS...SS", 0, 0},
        {L"def f(x): # c", "KKK.FP.P..ccc", 0, 0},
    });
}

TEST(CodeMode, VariablesAndLineStartComments)
{
    // LineCommentAtStart matches only at the line start after blanks and only as a whole word, so
    // "remark" stays plain. Enclosed variables need a name or one of the shown forms between the
    // signs: "% x%" and a bare "%%" are plain.
    Lang batch;
    batch.CaseSensitive = false;
    batch.Functions = false;
    batch.LineCommentAtStart = {L"rem", L"::"};
    batch.VariableEnclosed = L"%!";
    AddWords(batch, Style::Keyword, {L"echo"});
    Check(batch, {
        {L"REM hello", "ccccccccc"},
        {L"  rem x", "..ccccc"},
        {L"echo rem", "KKKK...."},
        {L"remark", "......"},
        {L":: note", "ccccccc"},
        {L"echo %PATH% %1 %%a %~dp0 %*", "KKKK.VVVVVV.VV.VVV.VVVVV.VV"},
        {L"% x% %% !v!", "........VVV"},
    });

    // "::" keeps the variable going while a single colon ends it. An unclosed "${" runs to the
    // line end, and a lone "$" is plain.
    Lang sh;
    sh.VariablePrefix = L"$";
    sh.String = L"\"'";
    sh.Escape = L'\\';
    sh.LineComment = {L"#"};
    Check(sh, {
        {L"echo $HOME ${x} $? $1", ".....VVVVV.VVVV.VV.VV"},
        {L"$a::b:c", "VVVVV.."},
        {L"${open", "VVVVVV"},
        {L"$ x", "..."},
    });

    // Outside strings a backslash before a quote or string opener takes both as plain text.
    Lang quoting;
    quoting.String = L"\"";
    quoting.VerbatimString = {L"'"};
    quoting.Escape = L'\\';
    // Both languages see the same lines: in one the quote opens a string, in the other a verbatim
    // string, and either way a preceding backslash keeps it plain.
    for (const Lang* lang : {&sh, &quoting}) {
        Check(*lang, {
            {L"echo it\\'s here", "..............."},
            {L"a\\\"b \"c\"", ".....SSS"},
            {L"\\x \"y\"", "...SSS"},
            {L"x\\", ".."},
        });
    }
    // With a caret as the escape, the caret is plain but the quote after it still opens a string.
    Lang caret;
    caret.String = L"\"";
    caret.Escape = L'^';
    Check(caret, {{L"^\"x\"", ".SSS"}});
}

TEST(CodeMode, AnnotationsAndHexPrefixes)
{
    // An annotation takes dotted names and wins over CapitalizedTypes; a bare "@" is plain.
    Lang java = CLike();
    java.Annotation = L"@";
    java.CapitalizedTypes = true;
    Check(java, {
        {L"@Override x", "AAAAAAAAA.."},
        {L"@pkg.Name(x)", "AAAAAAAAAP.P"},
        {L"@ x", "..."},
    });

    // With a backslash as the annotation sign, a single non-letter after it makes a two-character
    // annotation, and a backslash before a blank is plain.
    Lang tex;
    tex.Annotation = L"\\";
    tex.Escape = L'\\';
    Check(tex, {{L"\\{ \\alpha \\ x", "AA.AAAAAA...."}});

    // The "&h" prefix matches in either case and takes hex digits and underscores. After a word
    // character, or with no hex digit following, the "&" is an operator. "0x" works without being
    // listed.
    Lang basic;
    basic.HexPrefix = {L"&h"};
    basic.Operators = L"&";
    Check(basic, {
        {L"&h1F &H2a_b", "NNNN.NNNNNN"},
        {L"x&h1F", ".O..."},
        {L"&hx", "O.."},
        {L"0x1F", "NNNN"},
    });
}

TEST(CodeMode, UnitsAndNumberBounds)
{
    // By default a listed unit is styled only near a number: glued after it, after it past blanks,
    // or before it past a blank. Glued before a number it is plain, as is the number.
    Lang css;
    AddWords(css, Style::Unit, {L"px", L"em"});
    css.Operators = L"-";
    Check(css, {
        {L"10px", "NNUU"},
        {L"10abc", "NNNNN"},
        {L"10 px", "NN.UU"},
        {L"px", ".."},
        {L"px10", "...."},
        {L"em 2", "UU.N"},
    });
    // Without that condition a unit is styled on its own.
    css.UnitsNeedNumber = false;
    Check(css, {{L"px", "UU"}});

    // A number is styled only between bound characters or line edges, so after "-" the digits stay
    // plain.
    Lang bounded;
    bounded.NumberBounds = L" (),";
    bounded.Operators = L"-";
    AddWords(bounded, Style::Keyword, {L"ab"});
    Check(bounded, {
        {L"(12) 3,4", "PNNP.NPN"},
        {L"-12", "O.."},
        // Out of bounds the number stays Text, and its suffix is not read again as a word.
        {L"-12ab", "O...."},
        {L"ab", "KK"},
    });

    // Once separators are listed, a dot is punctuation rather than a decimal point unless it is
    // listed too.
    Lang separators;
    separators.NumberSeparators = L"_";
    Check(separators, {
        {L"1.5", "NPN"},
        {L".5", "PN"},
        {L"1_000", "NNNNN"},
    });
    Lang dotted;
    dotted.NumberSeparators = L"'.";
    Check(dotted, {{L"1'000.5 .5", "NNNNNNN.NN"}});
}

TEST(CodeMode, WordRules)
{
    // Keys = 1 styles a string or word followed by a single colon as a key; "::" does not count.
    // UppercaseConstants needs more than one character, so "A" stays plain. Because "." is not
    // among the word bounds, "x.if" holds no keyword.
    Lang lang;
    lang.Keys = 1;
    lang.String = L"\"";
    lang.Operators = L":";
    lang.UppercaseConstants = true;
    lang.CapitalizedTypes = true;
    lang.WordBounds = L" ()";
    AddWords(lang, Style::Keyword, {L"if"});
    Check(lang, {
        {L"\"name\": 1", "YYYYYYO.N"},
        {L"\"s\" ::", "YYY.OO"},
        {L"key: v", "YYYO.."},
        {L"a::b", ".OO."},
        {L"MAX_SIZE Foo A x1", "CCCCCCCC.TTT....."},
        {L"if(x)", "KKP.P"},
        {L"x.if", ".P.."},
        {L"f (x)", "F.P.P"},
    });
    lang.Functions = false;
    Check(lang, {{L"f (x)", "..P.P"}});
}

TEST(CodeMode, LineStartRules)
{
    // ";" opens a comment only at the line start and is punctuation elsewhere. "#|" is taken as a
    // block comment before the preprocessor "#", which covers only its word.
    Lang lang;
    lang.LineCommentAtStart = {L";"};
    lang.Preprocessor = L"#";
    lang.BlockCommentStarts = {L"#|"};
    lang.BlockCommentEnds = {L"|#"};
    Check(lang, {
        {L"   ; x", "...ccc"},
        {L"a ; x", "..P.."},
        {L"#| x |# y", "ccccccc.."},
        {L"#x y", "pp.."},
    });
}

// A line made of count copies of unit.
std::wstring Repeat(const std::wstring& unit, size_t count)
{
    std::wstring s;
    s.reserve(unit.size() * count);
    for (size_t i = 0; i < count; ++i) s += unit;
    return s;
}

// Tokenizes the line with and without styles; both must end in the same state.
void TokenizeBothWays(const Lang& lang, const std::wstring& line, LineState& state)
{
    // The caller's state advances through the styled pass, so successive calls carry it from line
    // to line.
    std::vector<std::uint8_t> styles(line.size(), 0);
    const LineState start = state;
    TokenizeCode(lang, line.c_str(), int(line.size()), 0, state, styles.data());
    LineState bare = start;
    TokenizeCode(lang, line.c_str(), int(line.size()), 0, bare, nullptr);
    EXPECT_EQ(bare, state);
}

// The work of tokenizing the line with and without styles, into a buffer made beforehand; both
// passes must end in the same state, and state (when given) is the last one.
std::function<void()> TokenizingWork(const Lang& lang, std::wstring text, LineState* state = nullptr)
{
    // Shared pointers let the returned work own the line and the styles buffer, so the buffer is
    // allocated before timing and survives repeated runs. The Lang and state are captured by
    // reference and must outlive the work.
    auto line = std::make_shared<const std::wstring>(std::move(text));
    auto styles = std::make_shared<std::vector<std::uint8_t>>(line->size());
    return [&lang, line, styles, state] {
        // Each run starts from state 0, so every run repeats the same work.
        LineState styled = 0, bare = 0;
        TokenizeCode(lang, line->c_str(), int(line->size()), 0, styled, styles->data());
        TokenizeCode(lang, line->c_str(), int(line->size()), 0, bare, nullptr);
        EXPECT_EQ(bare, styled);
        if (state) *state = styled;
    };
}

TEST(CodeMode, DeepTemplateNestingIsBoundedAndLinear)
{
    const Lang lang = Script();
    LineState state = 0;
    // The line is n copies of "`${", and the state records only that a multi-line string is open.
    test::ExpectLinearAt("nested template expressions", 12'500,
                         [&](size_t n) { return TokenizingWork(lang, Repeat(L"`${", n), &state); });
    EXPECT_EQ(KindOf(state), MultilineString);
}

TEST(CodeMode, HostileLinesStayLinear)
{
    const Lang script = Script();
    Lang batch;
    batch.VariableEnclosed = L"%";
    Lang shell;
    shell.VariablePrefix = L"$";
    // Each entry builds a line of growing size from n, made of repeated openers and unfinished
    // constructs in the given language.
    const struct {
        const char* name;
        const Lang* lang;
        std::function<std::wstring(size_t)> line;
    } lines[] = {
        {"=/[", &script, [](size_t n) { return Repeat(L"=/[", n); }},
        {"=/[x]", &script, [](size_t n) { return Repeat(L"=/[x]", n); }},
        {"( then )/", &script, [](size_t n) { return Repeat(L"(", n) + Repeat(L")/", n); }},
        {"one open string", &script, [](size_t n) { return Repeat(L"\"", 1) + Repeat(L"a", 3 * n); }},
        {"quotes", &script, [](size_t n) { return Repeat(L"'", 3 * n); }},
        {"comment openers", &script, [](size_t n) { return Repeat(L"/*", 2 * n); }},
        {"backticks", &script, [](size_t n) { return Repeat(L"`", 3 * n); }},
        {"template regexes", &script, [](size_t n) { return Repeat(L"`${/[}`", n / 2); }},
        {"batch variables", &batch, [](size_t n) { return Repeat(L"%a", 2 * n); }},
        {"shell variables", &shell, [](size_t n) { return Repeat(L"${", 2 * n); }},
    };
    for (const auto& c : lines)
        test::ExpectLinearAt(c.name, 6'250, [&](size_t n) { return TokenizingWork(*c.lang, c.line(n)); });
}

// A definition may list thousands of characters in a set (every CJK letter as a word character,
// say). Each character of a line is looked up in several sets, so the lookup must not walk the
// list: sixteen times the letters may not cost sixteen times the time.
TEST(CodeMode, LongCharacterListsCostNoTimePerCharacter)
{
    // The line touches words, operators, strings, a char literal, an annotation and both variable
    // forms, so each character is checked against several sets.
    const std::wstring line = Repeat(L"x = y + 1; z('c', \"s\") @a $b %c% ", 256);
    const auto listing = [](size_t letters) {
        std::wstring listed;
        // Consecutive code points from 0x4E00, none of which occur in the line, so both languages
        // style it alike and only lookup cost differs. The original operator and quote characters
        // are appended after the listed ones.
        for (size_t i = 0; i < letters; ++i) listed += static_cast<wchar_t>(0x4E00 + i);
        Lang lang = CLike();
        for (CharSet* set : {&lang.WordChars, &lang.WordBounds, &lang.NumberBounds, &lang.NumberSeparators,
                             &lang.VariablePrefix, &lang.VariableEnclosed, &lang.Annotation})
            *set = listed;
        lang.Operators = listed + lang.Operators.Text();
        lang.String = listed + lang.String.Text();
        lang.Char = listed + lang.Char.Text();
        return lang;
    };
    // 20,000 letters are sixteen times 1,250.
    const Lang few = listing(1250), many = listing(20000);
    const auto with = [&line](const Lang& lang) {
        return [&line, &lang] {
            LineState state = 0;
            TokenizeBothWays(lang, line, state);
        };
    };
    const double ratio = test::CostRatio(with(few), with(many));
    EXPECT_LT(ratio, test::kLinearBound) << "20,000 listed letters cost " << ratio << " times 1,250";
}

TEST(CodeMode, ConstructIndexNeverSpillsIntoDepth)
{
    // Seventy nested comment kinds, more than the six index bits can number.
    Lang lang;
    lang.NestedComments = true;
    for (int i = 0; i < 70; ++i) {
        lang.BlockCommentStarts.push_back(L"(#" + std::to_wstring(i));
        lang.BlockCommentEnds.push_back(std::to_wstring(i) + L"#)");
    }
    LineState state = 0;
    const std::wstring open = L"(#65 x";
    // "(#65" opens the comment at list index 65, which is stored as 63 so that it cannot reach the
    // depth bits.
    TokenizeCode(lang, open.c_str(), int(open.size()), 0, state, nullptr);
    EXPECT_EQ(KindOf(state), BlockComment);
    EXPECT_EQ(IndexOf(state), 63u);
    EXPECT_EQ(DepthOf(state), 1u);
    EXPECT_EQ(state >> 16, 0u);
    // Nesting past 63 levels is stored as 63 and leaves bits 16-31 clear.
    Lang nested;
    nested.NestedComments = true;
    nested.BlockCommentStarts = {L"<"};
    nested.BlockCommentEnds = {L">"};
    // One hundred nested openers on one line, far past the 63 the depth bits can hold.
    const std::wstring deep(100, L'<');
    state = 0;
    TokenizeCode(nested, deep.c_str(), int(deep.size()), 0, state, nullptr);
    EXPECT_EQ(DepthOf(state), 63u);
    EXPECT_EQ(state >> 16, 0u);
}

} // namespace
} // namespace orlix
