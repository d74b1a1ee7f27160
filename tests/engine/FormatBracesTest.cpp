/*
 * Tests the brace-style and line-style beautifiers through BeautifyText. Each case pairs an input
 * text with the exact output expected. CLike builds a C-shaped language using BeautifyBraces, and
 * Sql builds a case-insensitive one using BeautifyLines, with words to break or indent before. The
 * tables of Case go through ExpectCases, which runs Beautify on each input and names the case that
 * fails. Beautify also expects BeautifyText to report success, so a case fails even if its text
 * matches when the call returns false. The last test grows hostile inputs and expects the cost to
 * grow linearly.
 */
#include "engine/FormatBraces.h"
#include "engine/FormatLines.h"

#include "defs/LinkRules.h"
#include "engine/Beautify.h"

#include "FormatTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace orlix {
namespace {

// Backquote both opens and closes a multi-line string, so the VerbatimText cases can show that a
// '{' inside one opens no block.
Lang CLike()
{
    Lang lang;
    lang.BeautifyStyle = BeautifyBraces;
    lang.LineComment = {L"//"};
    lang.BlockCommentStarts = {L"/*"};
    lang.BlockCommentEnds = {L"*/"};
    lang.String = L"\"";
    lang.Char = L"'";
    lang.Escape = L'\\';
    lang.Operators = L"+-*/%=<>!&|^~?:";
    lang.Preprocessor = L"#";
    lang.MultilineStringStarts = {L"`"};
    lang.MultilineStringEnds = {L"`"};
    return lang;
}

// Matching ignores case, so "SELECT" breaks like "select". "group" and "order" are followed by
// "by", yet the cases expect "GROUP BY a" to stay on one line. The IndentBefore words "and" and
// "or" start a new line one indent in.
Lang Sql()
{
    Lang lang;
    lang.BeautifyStyle = BeautifyLines;
    lang.CaseSensitive = false;
    lang.LineComment = {L"--"};
    lang.String = L"'";
    lang.QuoteDoubling = true;
    lang.VariablePrefix = L"@";
    lang.Operators = L"=<>+-*/";
    lang.BreakBefore = {L"select", L"from", L"where", L"group", L"order", L"by"};
    lang.IndentBefore = {L"and", L"or"};
    return lang;
}

// Indent defaults to 2. If BeautifyText returns false, the check prints the input and the function
// still returns whatever was written to out, so the string comparison fails too.
std::wstring Beautify(const Lang& lang, std::wstring_view text, int indent = 2)
{
    std::wstring out;
    EXPECT_TRUE(BeautifyText(lang, text, out, indent)) << testing::PrintToString(std::wstring(text));
    return out;
}

// The views point at wide string literals, which live for the whole run, so the tables can hold
// them without copies.
struct Case {
    const wchar_t* name;
    std::wstring_view in;
    std::wstring_view out;
};

// Walks the half-open range [begin, end) and streams the case name with any mismatch.
void ExpectCases(const Lang& lang, const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c) EXPECT_EQ(Beautify(lang, c->in), c->out) << c->name;
}

// Cases to note: "}elsewhere" is not taken for else, so the word moves to its own line. Lines
// outside brackets lose their indentation and are never joined ("a =\nb +\nc;"). A function body
// inside an open parenthesis gets two levels, four spaces: one for the '(' and one for the '{'.
TEST(FormatBraces, BracesAndStatements)
{
    const Lang c = CLike();
    const Case cases[] = {
        {L"one-line function", L"int f(int a) { a++; return a; }", L"int f(int a) {\n  a++;\n  return a;\n}"},
        {L"else", L"if (a) {\n  b();\n} else {\n  c();\n}", L"if (a) {\n  b();\n} else {\n  c();\n}"},
        {L"catch and finally", L"try { a(); } catch (e) { b(); } finally { c(); }",
         L"try {\n  a();\n} catch (e) {\n  b();\n} finally {\n  c();\n}"},
        {L"do while", L"do {\nx();\n}   while (x);", L"do {\n  x();\n}   while (x);"},
        {L"word that only starts like else", L"{\n}elsewhere();", L"{\n}\nelsewhere();"},
        {L"comma and semicolon after a brace", L"var o = {\na: 1,\nb: {\nc: 2\n},\n};",
         L"var o = {\n  a: 1,\n  b: {\n    c: 2\n  },\n};"},
        {L"brace and parenthesis", L"f(function() {\nx;\n});", L"f(function() {\n    x;\n  });"},
        {L"comment after a brace", L"if (a) {\nb;\n} // end\nc;", L"if (a) {\n  b;\n} // end\nc;"},
        {L"empty block inline", L"void f() {   }\nx;", L"void f() {}\nx;"},
        {L"statement after a block", L"if (a) { b; } c;", L"if (a) {\n  b;\n}\nc;"},
        {L"for header kept", L"for (i = 0; i < n; i++) {\nx;\n}", L"for (i = 0; i < n; i++) {\n  x;\n}"},
        {L"trailing comment stays", L"{\na; // first\nb; /* second */ c;\n}",
         L"{\n  a; // first\n  b; /* second */ c;\n}"},
        {L"more closers than openers", L"}\n}\nx;\n{\ny;\n}", L"}\n}\nx;\n{\n  y;\n}"},
        {L"blank lines collapse", L"a;\n\n\n  \nb;\n\n", L"a;\n\nb;"},
        {L"lines are never joined", L"a =\n  b +\n      c;", L"a =\nb +\nc;"},
    };
    ExpectCases(c, std::begin(cases), std::end(cases));
}

// A line inside open brackets goes one level deeper than the line it continues, and three open
// parentheses still give only one level. A line that starts with the closing bracket goes back to
// the outer level.
TEST(FormatBraces, BracketContinuation)
{
    const Lang c = CLike();
    const Case cases[] = {
        {L"arguments on further lines", L"call(a,\nb,\nc);\nnext();", L"call(a,\n  b,\n  c);\nnext();"},
        {L"closing parenthesis first", L"call(\n  a\n    );", L"call(\n  a\n);"},
        {L"one level however deep", L"f(g(h(\nx\n)\n)\n);", L"f(g(h(\n  x\n)\n)\n);"},
        {L"opening parenthesis counts at once", L"x =\n(a + b);", L"x =\n  (a + b);"},
        {L"inside a block", L"{\nf(a,\nb);\n}", L"{\n  f(a,\n    b);\n}"},
        {L"square brackets too", L"v = [\n1,\n2\n];", L"v = [\n  1,\n  2\n];"},
    };
    ExpectCases(c, std::begin(cases), std::end(cases));
}

// Text inside strings, character literals and comments takes no part in brace counting.
// Preprocessor lines move to column 0 and keep the blanks after '#'. Block comment lines keep
// their own indentation, and the blank line inside the comment survives.
TEST(FormatBraces, VerbatimText)
{
    const Lang c = CLike();
    const Case cases[] = {
        {L"braces in strings and comments", L"s = \"{\"; // }\nt = '}';\nu;", L"s = \"{\"; // }\nt = '}';\nu;"},
        {L"string with a brace pair", L"s = \"{ }\";", L"s = \"{ }\";"},
        {L"preprocessor at column 0", L"void f() {\n  #ifdef X\n  x();\n    #  endif\n}",
         L"void f() {\n#ifdef X\n  x();\n#  endif\n}"},
        {L"block comment lines", L"{\n/*\n   * a\n      keep\n\n   */\n}",
         L"{\n  /*\n   * a\n      keep\n\n   */\n}"},
        {L"doc comment at the top", L"/**\n * doc\n\n\n */\nint x;", L"/**\n * doc\n\n */\nint x;"},
        {L"multi-line string", L"s = `a\n\n   b {\n`;\nx;", L"s = `a\n   b {\n`;\nx;"},
        {L"code after a string's end", L"{\ns = `a\n  b` + f(); t;\n}", L"{\n  s = `a\n  b`+ f();\n  t;\n}"},
    };
    ExpectCases(c, std::begin(cases), std::end(cases));
}

// The second argument to ResolveLinkRules is a default Lang. The link inside the string keeps its
// ';' and braces whole, and so does the link in the line comment. The ';' after the string still
// splits "t;" onto a line of its own.
TEST(FormatBraces, LinksInStringsStayWhole)
{
    Lang c = CLike();
    c.Links = {L"http://"};
    c.HasOwnLinks = true;
    c.ResolvedLinks = ResolveLinkRules(c, Lang());
    EXPECT_EQ(Beautify(c, L"s = \"http://x/a;b{c}\"; t;\n// see http://x/{a\nu;"),
              L"s = \"http://x/a;b{c}\";\nt;\n// see http://x/{a\nu;");
}

// With indent 4, each level adds four spaces. The fixture's expected text loses its final line
// feed because the beautified result ends without one.
TEST(FormatBraces, IndentWidthAndSample)
{
    const Lang c = CLike();
    EXPECT_EQ(Beautify(c, L"{\n{\nx;\n}\n}", 4), L"{\n    {\n        x;\n    }\n}");
    EXPECT_EQ(Beautify(c, test::ReadFixture("format/sample.c")),
              test::WithoutFinalLf(test::ReadFixture("format/sample.c.expected")));
}

// Input lines are joined, runs of blank lines shrink to one, and each statement after a ';' begins
// after a blank line. A ';' inside parentheses ends no statement. Blanks are kept only where the
// input had them, squeezed to one: "b  =  2" becomes "b = 2", while "a>=10" stays as written.
TEST(FormatLines, Clauses)
{
    const Lang sql = Sql();
    const Case cases[] = {
        {L"one-line query", L"select a, b from t where x = 1 and y = 2;",
         L"select a, b\nfrom t\nwhere x = 1\n  and y = 2;"},
        {L"two break words in a row", L"SELECT a FROM t GROUP BY a ORDER BY b;",
         L"SELECT a\nFROM t\nGROUP BY a\nORDER BY b;"},
        {L"spacing around parentheses", L"select f ( a , b ) from t", L"select f (a, b)\nfrom t"},
        {L"subquery one level in", L"select a from (select b from c)", L"select a\nfrom (\n  select b\n  from c)"},
        {L"input lines joined", L"select a,\n  b\nfrom t", L"select a, b\nfrom t"},
        {L"statements", L"select 1; select 2;", L"select 1;\n\nselect 2;"},
        {L"semicolon inside parentheses", L"insert into t values (1; 2); x", L"insert into t values (1; 2);\n\nx"},
        {L"blank lines", L"select 1;\n\n\n\nselect 2\n\n\nfrom t", L"select 1;\n\nselect 2\n\nfrom t"},
        {L"comment ends the line", L"select a -- the a\nfrom t;", L"select a -- the a\nfrom t;"},
        {L"strings and variables verbatim", L"select 'a  ;  from'  ,@x from t;", L"select 'a  ;  from',@x\nfrom t;"},
        {L"spaces only where the input had them", L"where a>=10 and b  =  2", L"where a>=10\n  and b = 2"},
    };
    ExpectCases(sql, std::begin(cases), std::end(cases));
}

// With Escape set to backslash, "\\|" is not a break point. Once Escape is 0 the backslash is an
// ordinary character and the '|' after it breaks. A '|' at the very start still breaks after
// itself.
TEST(FormatLines, BreakAfterCharacters)
{
    Lang cfg;
    cfg.BeautifyStyle = BeautifyLines;
    cfg.BreakAfter = L"|";
    cfg.Escape = L'\\';
    EXPECT_EQ(Beautify(cfg, L"a | b \\| c | d"), L"a |\nb \\| c |\nd");
    EXPECT_EQ(Beautify(cfg, L"|x"), L"|\nx");
    cfg.Escape = 0;
    EXPECT_EQ(Beautify(cfg, L"b \\| c"), L"b \\|\nc");
}

// Each lambda builds an input of size n. The first case, a single line of n '{', is expected to be
// declined, with BeautifyText returning false. The "closing braces and blanks" case checks only
// the timing, not the result.
TEST(FormatBraces, HostileInputTakesLinearTime)
{
    const Lang c = CLike();
    test::ExpectLinear("a brace line", 50000, [&](size_t n) {
        std::wstring out;
        EXPECT_FALSE(BeautifyText(c, std::wstring(n, L'{'), out, 2));
    });
    test::ExpectLinear("closing braces and blanks", 1 << 14, [&](size_t n) {
        std::wstring text;
        for (size_t k = 0; k < n; ++k) text += L"}   ";
        std::wstring out;
        BeautifyText(c, text, out, 2);
    });
    test::ExpectLinear("ordinary code", 1 << 10, [&](size_t n) {
        std::wstring text;
        for (size_t k = 0; k < n; ++k) text += L"if (a[i] > 0) { s = \"x;\"; f(a,\n b); } else { g(); } // c\n";
        std::wstring out;
        EXPECT_TRUE(BeautifyText(c, text, out, 4));
    });
    // The last case is one long line holding many SQL statements, so the clause breaks and the
    // statement splits all happen within that single line.
    const Lang sql = Sql();
    test::ExpectLinear("one long query line", 1 << 11, [&](size_t n) {
        std::wstring text;
        for (size_t k = 0; k < n; ++k) text += L"select a, 'b' from (t) where x = 1 and y;";
        std::wstring out;
        EXPECT_TRUE(BeautifyText(sql, text, out, 2));
    });
}

} // namespace
} // namespace orlix
