/*
 * Tests the markup formatter, both FormatMarkup writing into a FormatWriter and the style dispatch
 * in BeautifyText. The language comes from MakeHtml, an HTML-shaped Lang with void elements, raw
 * elements, and script and style content that can embed another language. Case tables compare
 * exact output. They cover collapsing blanks inside tags, nesting, short content kept on one line,
 * end tags that close what opened after their match, HTML's optional end tags, raw and embedded
 * content, comments, declarations, front matter, depth and size limits, and linear time on hostile
 * input.
 */
#include "engine/FormatMarkup.h"

#include "engine/Beautify.h"

#include "FormatTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orlix {
namespace {

// A markup language shaped like HTML; its script elements hold JSON when asked to.
std::shared_ptr<Lang> MakeHtml(bool jsonScripts = false)
{
    // EmbedTag pairs are matched by position with EmbeddedLangs. The script pair takes the first
    // entry (JSON when jsonScripts is set, otherwise null) and the style pair takes the second
    // (null). The EmbedTag and FrontMatter tests add entries in that same order.
    auto lang = std::make_shared<Lang>();
    lang->Name = L"HTML";
    lang->Mode = ModeMarkup;
    lang->BeautifyStyle = BeautifyXml;
    // Void elements open no level, so the lines after them stay at the same indent.
    lang->VoidElements = {L"br", L"hr", L"img", L"meta"};
    // The content of raw elements is not parsed as markup. Their lines are re-indented or copied
    // as the RawElements cases show.
    lang->RawElements = {L"script", L"style", L"pre", L"textarea"};
    lang->EmbedTag = {{L"script", L"json"}, {L"style", L"css"}};
    LangPtr json;
    if (jsonScripts) {
        auto j = std::make_shared<Lang>();
        j->Name = L"JSON";
        j->BeautifyStyle = BeautifyJson;
        json = j;
    }
    lang->EmbeddedLangs = {json, nullptr};
    return lang;
}

std::wstring Markup(const Lang& lang, std::wstring_view text, int indent = 2)
{
    std::wstring out;
    FormatWriter w(out, indent);
    FormatMarkup(lang, text, w);
    return test::WithoutFinalLf(out);
}

struct Case {
    const wchar_t* name;
    std::wstring_view in;
    std::wstring_view out;
};

void ExpectCases(const Lang& lang, const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c) EXPECT_EQ(Markup(lang, c->in), c->out) << c->name;
}

// Inside a tag, runs of blanks, including tab and CR LF, become one space. Blanks before '>' and
// around the tag are dropped. Quoted values are left alone. After an opening quote that never
// closes, the rest of the text is kept as it is.
TEST(CollapseTagSpaces, NormalisesBlanksOutsideQuotes)
{
    const struct {
        std::wstring_view in, out;
    } cases[] = {
        {L"<a   href = \"x  y\"    class='c  d'   >", L"<a href = \"x  y\" class='c  d'>"},
        {L"  <p>  ", L"<p>"},
        {L"<br  />", L"<br />"},
        {L"<a\n\tb='1 >2'\r\n>", L"<a b='1 >2'>"},
        {L"<a b=\"open  >", L"<a b=\"open  >"},
        {L"</div >", L"</div>"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(CollapseTagSpaces(c.in), c.out) << testing::PrintToString(std::wstring(c.in));
}

// Content that fits on one line after collapsing stays inline. A line break in the text, a comment
// or a raw element inside forces the block form, with the content one level in. Text between void
// elements splits at each blank, so "a < b" takes three lines.
TEST(FormatMarkup, ElementsAndLevels)
{
    const auto html = MakeHtml();
    const Case cases[] = {
        {L"nested block", L"<div><p>x</p>\n<ul><li>a</li>\n<li>b</li></ul></div>",
         L"<div>\n  <p>x</p>\n  <ul>\n    <li>a</li>\n    <li>b</li>\n  </ul>\n</div>"},
        {L"short block stays on one line", L"<div> <p>x</p>  <ul><li>a</li> <li>b</li></ul> </div>",
         L"<div><p>x</p> <ul><li>a</li> <li>b</li></ul></div>"},
        {L"line break in the text", L"<p>one\n  two</p>", L"<p>\n  one\n  two\n</p>"},
        {L"comment in the content", L"<p>a<!-- c -->b</p>", L"<p>\n  a\n  <!-- c -->\n  b\n</p>"},
        {L"raw element in the content", L"<p>x<script>y</script></p>",
         L"<p>\n  x\n  <script>\n    y\n  </script>\n</p>"},
        {L"attribute spaces", L"<a   href=\"x  y\"    class='c'   >t</a>", L"<a href=\"x  y\" class='c'>t</a>"},
        {L"void and self-closed keep the level", L"<div>\n<br>\n<img src=x/>\n<hr/>\n<p>t</p>\n</div>",
         L"<div>\n  <br>\n  <img src=x/>\n  <hr/>\n  <p>t</p>\n</div>"},
        {L"same name nested", L"<div><div>a</div></div>", L"<div><div>a</div></div>"},
        {L"self-closed inner of the same name", L"<div><div/>a</div>", L"<div><div/>a</div>"},
        {L"unclosed element", L"<div>a<div>b", L"<div>\n  a\n  <div>\n    b"},
        {L"stray closers", L"</a></b><p>x</p>", L"</a>\n</b>\n<p>x</p>"},
        {L"lone less-than in short content", L"<i>a < b</i>\n<br>", L"<i>a < b</i>\n<br>"},
        {L"text between tags", L"<br>a < b<br>", L"<br>\na\n<\nb\n<br>"},
        {L"text lines trimmed, blank lines gone", L"  one  \n\n\t two\n", L"one\ntwo"},
        {L"tag without its end", L"<div class=\"a\n b", L"<div class=\"a\n b"},
        {L"upper-case names", L"<DIV>\n<P>x</p>\n<br></DIV>", L"<DIV>\n  <P>x</p>\n  <br>\n</DIV>"},
        {L"short content across lines", L"<p>\n  x  \n</p>", L"<p>x</p>"},
    };
    ExpectCases(*html, std::begin(cases), std::end(cases));
}

// An end tag closes every element opened after its match; one that matches nothing is written
// where it stands and changes nothing. The same in XML, which has no optional end tags.
TEST(FormatMarkup, EndTagsCloseWhatOpenedAfterThem)
{
    // Clearing VoidElements is the only change from the language in the next test, yet here a <li>
    // nests inside the one before instead of closing it. An end tag closes everything opened after
    // its match, so the lines after "</div>" go back to level 0.
    auto xml = MakeHtml();
    xml->VoidElements.clear();
    const Case cases[] = {
        {L"unclosed inner elements", L"<div>\n<section>\n<span>\nx\n</div>\n<p>after</p>",
         L"<div>\n  <section>\n    <span>\n      x\n</div>\n<p>after</p>"},
        {L"stray end tag inside", L"<div>\n<section>\n</zz>\nx\n</section>\n</div>",
         L"<div>\n  <section>\n    </zz>\n    x\n  </section>\n</div>"},
        {L"innermost of the same name", L"<div>\n<div>\n<b>\nx\n</div>\ny\n</div>\nz",
         L"<div>\n  <div>\n    <b>\n      x\n  </div>\n  y\n</div>\nz"},
        {L"end tag of a closed element", L"<div>\n<b>\nx\n</div>\n</b>\ny", L"<div>\n  <b>\n    x\n</div>\n</b>\ny"},
        {L"list items nest in XML", L"<ul>\n<li>a\n<li>b\n</ul>\n<p>after</p>",
         L"<ul>\n  <li>\n    a\n    <li>\n      b\n</ul>\n<p>after</p>"},
    };
    ExpectCases(*xml, std::begin(cases), std::end(cases));
}

// Real shapes of HTML pages that leave out the end tags HTML lets them leave out.
TEST(FormatMarkup, OptionalEndTagsCloseWhereHtmlClosesThem)
{
    // Here a <li>, <dt>, <dd>, <td>, <th>, <tr>, a table section or an <option> ends the open
    // sibling of its kind, and a block element ends an open <p>. The last case shows that when
    // <div> ends the <p>, the "</p>" that follows is a stray written at level 0.
    const auto html = MakeHtml();
    const Case cases[] = {
        {L"list items", L"<ul>\n<li>a\n<li>b\n<li>c\n</ul>\n<p>after</p>",
         L"<ul>\n  <li>\n    a\n  <li>\n    b\n  <li>\n    c\n</ul>\n<p>after</p>"},
        {L"nested list without end tags", L"<ul>\n<li>a\n<ul>\n<li>a1\n<li>a2\n</ul>\n<li>b\n</ul>",
         L"<ul>\n  <li>\n    a\n    <ul>\n      <li>\n        a1\n      <li>\n        a2\n    </ul>\n"
         L"  <li>\n    b\n</ul>"},
        {L"nested list with end tags", L"<ul>\n<li>a\n<ol><li>a1</li><li>a2</li></ol>\n</li>\n<li>b</li>\n</ul>",
         L"<ul>\n  <li>\n    a\n    <ol><li>a1</li><li>a2</li></ol>\n  </li>\n  <li>b</li>\n</ul>"},
        {L"items with a short one closed", L"<ol>\n<li>one\n<li>two</li>\n<li>three\n</ol>",
         L"<ol>\n  <li>\n    one\n  <li>two</li>\n  <li>\n    three\n</ol>"},
        {L"paragraphs before headings and lists",
         L"<h1>Title</h1>\n<p>intro\n<p>more\n<h2>Part</h2>\n<p>list:\n<ul>\n<li>x\n<li>y\n</ul>\n<hr>\n<p>end",
         L"<h1>Title</h1>\n<p>\n  intro\n<p>\n  more\n<h2>Part</h2>\n<p>\n  list:\n<ul>\n  <li>\n    x\n  <li>\n"
         L"    y\n</ul>\n<hr>\n<p>\n  end"},
        {L"short list on one line", L"<p>list:\n<ul>\n<li>x\n</ul>\n<p>end", L"<p>\n  list:\n<ul><li>x</ul>\n<p>\n  end"},
        {L"paragraph before a raw block", L"<p>code:\n<pre>\n x\n</pre>\n<p>y", L"<p>\n  code:\n<pre>\n x\n</pre>\n<p>\n  y"},
        {L"paragraph in a list item", L"<ul>\n<li><p>a\n<p>b\n<li>c\n</ul>",
         L"<ul>\n  <li>\n    <p>\n      a\n    <p>\n      b\n  <li>\n    c\n</ul>"},
        {L"phrase elements left open", L"<ul>\n<li><b>a\n<li><font size=2><i>b\n</ul>\n<p><a name=x>c\n<h2>d</h2>",
         L"<ul>\n  <li>\n    <b>\n      a\n  <li>\n    <font size=2>\n      <i>\n        b\n</ul>\n<p>\n  <a name=x>\n"
         L"    c\n<h2>d</h2>"},
        {L"phrase elements keep the paragraph open", L"<p>a\n<b>b</b>\n<span>c\nd</span>\n<p>e",
         L"<p>\n  a\n  <b>b</b>\n  <span>\n    c\n    d\n  </span>\n<p>\n  e"},
        {L"definition list", L"<dl>\n<dt>term\n<dd>one\n<dd>two\n<dt>next\n<dd>three\n</dl>",
         L"<dl>\n  <dt>\n    term\n  <dd>\n    one\n  <dd>\n    two\n  <dt>\n    next\n  <dd>\n    three\n</dl>"},
        {L"table without cell and row ends",
         L"<table>\n<tr><th>a<th>b\n<tr><td>1<td>2\n<tr><td>3\n<td>4\n</table>\n<p>after</p>",
         L"<table>\n  <tr>\n    <th>\n      a\n    <th>\n      b\n  <tr>\n    <td>\n      1\n    <td>\n      2\n"
         L"  <tr>\n    <td>\n      3\n    <td>\n      4\n</table>\n<p>after</p>"},
        {L"table sections", L"<table>\n<thead>\n<tr><td>h\n<tbody>\n<tr><td>b\n<tfoot>\n<tr><td>f\n</table>",
         L"<table>\n  <thead>\n    <tr>\n      <td>\n        h\n  <tbody>\n    <tr>\n      <td>\n        b\n"
         L"  <tfoot>\n    <tr>\n      <td>\n        f\n</table>"},
        {L"nested table in a cell", L"<table>\n<tr><td>\n<table>\n<tr><td>in\n<tr><td>in\n</table>\n<td>out\n</table>",
         L"<table>\n  <tr>\n    <td>\n      <table>\n        <tr>\n          <td>\n            in\n        <tr>\n"
         L"          <td>\n            in\n      </table>\n    <td>\n      out\n</table>"},
        {L"options", L"<select>\n<option>a\n<option>b\n<optgroup label=x>\n<option>c\n<optgroup label=y>\n</select>",
         L"<select>\n  <option>\n    a\n  <option>\n    b\n  <optgroup label=x>\n    <option>\n      c\n"
         L"  <optgroup label=y>\n</select>"},
        {L"head before the body", L"<html>\n<head>\n<title>t</title>\n<body>\n<p>x\n</html>",
         L"<html>\n  <head>\n    <title>t</title>\n  <body>\n    <p>\n      x\n</html>"},
        {L"upper-case names", L"<UL>\n<LI>a\n<Li>b\n</ul>", L"<UL>\n  <LI>\n    a\n  <Li>\n    b\n</ul>"},
        // One line needs the element's own end tag before anything that ends it.
        {L"short item with a nested list", L"<ul>\n<li>a <ol><li>b</li></ol></li>\n<li>c\n</ul>",
         L"<ul>\n  <li>a <ol><li>b</li></ol></li>\n  <li>\n    c\n</ul>"},
        {L"short items ended by the next", L"<ul>\n<li>a<li>b</li></li>\n<li>c\n</ul>",
         L"<ul>\n  <li>\n    a\n  <li>b</li>\n  </li>\n  <li>\n    c\n</ul>"},
        {L"item ended by its list's end tag", L"<div>\n<ul>\n<li>z\n<li><b>a</b></ul></li>\n<p>x\n</div>",
         L"<div>\n  <ul>\n    <li>\n      z\n    <li>\n      <b>a</b>\n  </ul>\n  </li>\n  <p>\n    x\n</div>"},
        {L"block inside a paragraph", L"<p>a<div>b</div></p>", L"<p>\n  a\n<div>b</div>\n</p>"},
    };
    ExpectCases(*html, std::begin(cases), std::end(cases));
}

TEST(FormatMarkup, OneLineLimits)
{
    // Worked numbers: "a", then 158 spaces, then "b" is 160 characters of content, which collapses
    // to "a b". With 159 spaces it breaks, and the content is then written with its blanks as they
    // were.
    const auto html = MakeHtml();
    // 160 characters of content collapse to "a b": still one line; 161 do not.
    const std::wstring at160 = L"<p>a" + std::wstring(158, L' ') + L"b</p>";
    EXPECT_EQ(Markup(*html, at160), L"<p>a b</p>");
    const std::wstring over160 = L"<p>a" + std::wstring(159, L' ') + L"b</p>";
    EXPECT_EQ(Markup(*html, over160), L"<p>\n  a" + std::wstring(159, L' ') + L"b\n</p>");
    // The start tag plus the collapsed content may take 120 characters.
    const std::wstring text117(117, L'x');
    EXPECT_EQ(Markup(*html, L"<p>" + text117 + L"</p>"), L"<p>" + text117 + L"</p>");
    const std::wstring text118(118, L'x');
    EXPECT_EQ(Markup(*html, L"<p>" + text118 + L"</p>"), L"<p>\n  " + text118 + L"\n</p>");
    // The collapsed start tag "<p class=x>" is 11 characters, and 11 + 117 = 128, which is over
    // 120. By contrast, "<p>" plus 117 characters is exactly 120.
    EXPECT_EQ(Markup(*html, L"<p   class=x>" + text117 + L"</p>"), L"<p class=x>\n  " + text117 + L"\n</p>");
}

// Script content keeps its indentation relative to its least indented line and moves to one level
// inside the element. Pre and textarea lines keep their own blanks; only the blank lines at the
// edges of the pre case go. An empty raw element is written on one line.
TEST(FormatMarkup, RawElements)
{
    const auto html = MakeHtml();
    const Case cases[] = {
        {L"relative indentation kept", L"<div>\n<script>\n    if (a) {\n\n      b();\n    }\n</script>\n</div>",
         L"<div>\n  <script>\n    if (a) {\n\n      b();\n    }\n  </script>\n</div>"},
        {L"pre copied byte for byte", L"<pre>\n\n  a  \n\tb\n \n</pre>", L"<pre>\n  a  \n\tb\n</pre>"},
        {L"textarea copied", L"<div>\n<textarea>\n x\n</textarea>\n</div>",
         L"<div>\n  <textarea>\n x\n  </textarea>\n</div>"},
        {L"empty raw element on one line", L"<script src=x>  \n </script  >", L"<script src=x></script>"},
        {L"close tag in any case", L"<script>\nx\n</SCRIPT >", L"<script>\n  x\n</SCRIPT>"},
        {L"unclosed raw element", L"<script>\n  x\n  y", L"<script>\n  x\n  y"},
        {L"after stray closers", L"</a></a><script>\nx\n</script>", L"</a>\n</a>\n<script>\n  x\n</script>"},
        {L"content on the tag's lines", L"<style>a { }\n  b { }</style>", L"<style>\n  a { }\n    b { }\n</style>"},
    };
    ExpectCases(*html, std::begin(cases), std::end(cases));
}

// Script content is handed to the JSON language and formatted two levels deeper than the <div>.
TEST(FormatMarkup, EmbeddedLanguageFormatsItsContent)
{
    const auto html = MakeHtml(true);
    EXPECT_EQ(Markup(*html, L"<div>\n<script type=\"application/json\">{\"a\":[1,2]}</script>\n</div>"),
              L"<div>\n  <script type=\"application/json\">\n    {\n      \"a\": [\n        1,\n        2\n"
              L"      ]\n    }\n  </script>\n</div>");
    // The last pair of a name decides.
    auto twice = MakeHtml(true);
    // The added pair needs its own null entry at index 2, right after the entries of the two
    // existing pairs. Because the later, null pair wins, the content is kept as raw text instead
    // of being formatted.
    twice->EmbedTag.push_back({L"script", L"none"});
    twice->EmbeddedLangs.insert(twice->EmbeddedLangs.begin() + 2, nullptr);
    EXPECT_EQ(Markup(*twice, L"<script>\n    {\"a\":1}\n</script>"), L"<script>\n  {\"a\":1}\n</script>");
}

// The DOCTYPE's internal subset is joined onto one line. The continuation lines of a comment,
// CDATA section or instruction lose their leading blanks and take the element's level. An
// unterminated comment drops its blank line.
TEST(FormatMarkup, CommentsDeclarationsAndInstructions)
{
    const auto html = MakeHtml();
    const Case cases[] = {
        {L"prolog, doctype, comment, CDATA",
         L"<?xml version=\"1.0\"?>\n<!DOCTYPE html [\n <!ENTITY a \"b\">\n]>\n<root><!--  multi\n   line -->\n"
         L"<![CDATA[ x < y\n  z ]]></root>",
         L"<?xml version=\"1.0\"?>\n<!DOCTYPE html [ <!ENTITY a \"b\"> ]>\n<root>\n  <!--  multi\n  line -->\n"
         L"  <![CDATA[ x < y\n  z ]]>\n</root>"},
        {L"unterminated comment", L"<!-- x\n\n   y", L"<!-- x\ny"},
        {L"unterminated declaration", L"<!DOCTYPE  x\n", L"<!DOCTYPE x"},
        {L"instruction with its lines", L"<div>\n<?php\n   echo 1;\n?>\n</div>", L"<div>\n  <?php\n  echo 1;\n  ?>\n</div>"},
    };
    ExpectCases(*html, std::begin(cases), std::end(cases));
}

TEST(FormatMarkup, FrontMatter)
{
    // The fence needs one more EmbeddedLangs entry after the two tag entries. Leading blank lines
    // are dropped, fence lines are trimmed, and a blank line follows the closing fence. A fence
    // with no closing line, or one not at the start, is ordinary text.
    auto md = MakeHtml();
    md->EmbedFence = L"yaml";
    md->EmbeddedLangs.push_back(nullptr);
    const Case cases[] = {
        {L"copied", L"\n \n---\ntitle:   x\n\n---\n<p>t</p>", L"---\ntitle:   x\n---\n\n<p>t</p>"},
        {L"fence lines with blanks", L"  ---  \r\na\r\n --- \r\n\r\n<br>", L"---\na\n---\n\n<br>"},
        {L"no closing fence", L"---\ntitle: x\n<p>t</p>", L"---\ntitle: x\n<p>t</p>"},
        {L"not at the start", L"x\n---\ny\n---\n", L"x\n---\ny\n---"},
    };
    ExpectCases(*md, std::begin(cases), std::end(cases));

    auto json = std::make_shared<Lang>();
    json->BeautifyStyle = BeautifyJson;
    // Putting JSON in the fence's entry makes the front matter between the fences get formatted.
    md->EmbeddedLangs.back() = json;
    EXPECT_EQ(Markup(*md, L"---\n{\"a\":1}\n---\n<br>"), L"---\n{\n  \"a\": 1\n}\n---\n\n<br>");
    // Without a fence language nothing is special.
    auto plain = MakeHtml();
    // With EmbeddedLangs empty there is no entry for the fence, and the expected output is the
    // input unchanged.
    plain->EmbeddedLangs.clear();
    plain->EmbedFence = L"yaml";
    EXPECT_EQ(Markup(*plain, L"---\na\n---"), L"---\na\n---");
}

TEST(FormatMarkup, FixtureDocument)
{
    const auto html = MakeHtml(true);
    EXPECT_EQ(Markup(*html, test::ReadFixture("format/page.html")),
              test::WithoutFinalLf(test::ReadFixture("format/page.expected")));
}

// For a Lang with the default style, BeautifyText returns false and leaves out empty, replacing
// "stale". An unknown style value returns false as well. A trailing line end of the input does not
// reach the result.
TEST(BeautifyText, DispatchAndResult)
{
    std::wstring out = L"stale";
    Lang none;
    EXPECT_FALSE(BeautifyText(none, L"{}", out, 2));
    EXPECT_TRUE(out.empty());
    Lang odd;
    odd.BeautifyStyle = static_cast<BeautifyStyle>(9);
    EXPECT_FALSE(BeautifyText(odd, L"{}", out, 2));

    Lang json;
    json.BeautifyStyle = BeautifyJson;
    ASSERT_TRUE(BeautifyText(json, L"[1]\n", out, 0));
    EXPECT_EQ(out, L"[\n 1\n]");  // indent below 1 counts as 1, no final line feed
    ASSERT_TRUE(BeautifyText(json, L"", out, 4));
    EXPECT_EQ(out, L"");
    ASSERT_TRUE(BeautifyText(*MakeHtml(), L"<p>x</p>\n\n", out, 4));
    EXPECT_EQ(out, L"<p>x</p>");
    // A line end kept inside an unterminated string still does not end the result.
    ASSERT_TRUE(BeautifyText(json, L"[\"abc\r\n", out, 2));
    EXPECT_EQ(out, L"[\n  \"abc");
}

TEST(BeautifyText, DeepNestingIsCappedAndHugeOutputDeclined)
{
    Lang json;
    json.BeautifyStyle = BeautifyJson;
    std::wstring out;
    ASSERT_TRUE(BeautifyText(json, std::wstring(150, L'[') + L"1" + std::wstring(150, L']'), out, 2));
    const auto lines = SplitLines(out);
    ASSERT_EQ(lines.size(), 301u);
    EXPECT_EQ(lines[150], std::wstring(2 * kMaxIndentLevel, L' ') + L"1");
    EXPECT_EQ(lines[99], std::wstring(2 * 99, L' ') + L"[");

    // Thousands of lines at the deepest indent outgrow any sensible bound.
    out = L"stale";
    // Here the call is expected to decline, returning false and emptying out.
    EXPECT_FALSE(BeautifyText(json, std::wstring(50000, L'[') + std::wstring(50000, L']'), out, 4));
    EXPECT_TRUE(out.empty());
}

TEST(BeautifyText, SelfEmbeddingLanguageTerminates)
{
    // The language embeds itself both for the <x> tag and for the fence, and the text nests 20
    // fences and 20 <x> elements. The test expects a successful return that still contains the
    // 'a'.
    auto self = std::make_shared<Lang>();
    self->BeautifyStyle = BeautifyXml;
    self->RawElements = {L"x"};
    self->EmbedTag = {{L"x", L"self"}};
    self->EmbedFence = L"self";
    self->EmbeddedLangs = {self, self};
    std::wstring text = L"---\n";
    for (int k = 0; k < 20; ++k) text += L"---\n<x>\n";
    text += L"a";
    for (int k = 0; k < 20; ++k) text += L"\n</x>\n---";
    std::wstring out;
    EXPECT_TRUE(BeautifyText(*self, text, out, 2));
    EXPECT_NE(out.find(L'a'), std::wstring::npos);
    self->EmbeddedLangs.clear();  // break the reference cycle
}

TEST(FormatMarkup, HostileInputTakesLinearTime)
{
    const auto html = MakeHtml(true);
    // No Limit is set here. Each run expects the writer not to report Overflowed.
    const auto run = [&](const std::wstring& text) {
        std::wstring out;
        FormatWriter w(out, 2);
        FormatMarkup(*html, text, w);
        EXPECT_FALSE(w.Overflowed);
    };
    test::ExpectLinear("unclosed paragraphs", 2500, [&](size_t n) {
        std::wstring text;
        for (size_t k = 0; k < n; ++k) text += L"<p>some words of old html text ";
        run(text);
    });
    test::ExpectLinear("less-than without tags", 1 << 15, [&](size_t n) {
        std::wstring text;
        for (size_t k = 0; k < n; ++k) text += L"< ";
        run(text);
    });
    // Openers whose ends lie far away, met again by the close-tag search of every opener before.
    test::ExpectLinear("far tag ends", 4, [&](size_t n) {
        // Each chunk has 50 "<p>" followed by 50 "<p </p " pieces, and the '>' ending all of them
        // comes only after 20000 'x'. Only n = 4 chunks are needed to reach a large text.
        std::wstring text;
        for (size_t c = 0; c < n; ++c) {
            for (int k = 0; k < 50; ++k) text += L"<p>";
            for (int k = 0; k < 50; ++k) text += L"<p </p ";
            text += std::wstring(20000, L'x') + L">";
        }
        run(text);
    });
    // Openers hidden after an element's start tag, whose '>' lies inside an open quote for every
    // other one: the close-tag search meets them all.
    const struct {
        const char* what;
        std::wstring_view piece;
    } hidden[] = {
        {"openers in instructions", L"<a><?<a \"<a \"?>"},
        {"openers in declarations", L"<a><!<a \"<a \">"},
        {"openers in CDATA", L"<a><![CDATA[<a \"<a \"]]>"},
        {"openers in scripts", L"<a><script><a \"<a \"</script>"},
    };
    for (const auto& h : hidden)
        test::ExpectLinear(h.what, 1 << 8, [&](size_t n) {
            std::wstring text;
            for (size_t k = 0; k < n; ++k) text += h.piece;
            run(text);
        });
    // n <div> elements stay open while 4n "</p>" end tags match none of them.
    test::ExpectLinear("stray end tags under deep nesting", 1 << 8, [&](size_t n) {
        std::wstring text;
        for (size_t k = 0; k < n; ++k) text += L"<div>\n";
        for (size_t k = 0; k < 4 * n; ++k) text += L"</p>\n";
        run(text);
    });
    // Every <li> ends the item before it, while n <b> elements opened under the first item are
    // still open.
    test::ExpectLinear("items under unclosed phrase elements", 1 << 8, [&](size_t n) {
        std::wstring text = L"<ul>\n<li>\n";
        for (size_t k = 0; k < n; ++k) text += L"<b>\n";
        for (size_t k = 0; k < 4 * n; ++k) text += L"<li>x\n";
        run(text);
    });
    test::ExpectLinear("comments and unclosed raw elements", 1 << 12, [&](size_t n) {
        std::wstring text;
        for (size_t k = 0; k < n; ++k) text += L"<div><!-- c --><i>x</i></div>";
        for (size_t k = 0; k < n / 8; ++k) text += L"<script>x<!";
        run(text);
    });
}

// Short random texts of markup punctuation reach every branch, also at the text end.
TEST(FormatMarkup, RandomFragmentsFormatWithoutFailure)
{
    auto html = MakeHtml(true);
    // The fence takes a copy of the script's entry, so front matter in these fragments is
    // formatted as JSON.
    html->EmbedFence = L"yaml";
    html->EmbeddedLangs.push_back(html->EmbeddedLangs.front());
    // The alphabet contains the letters of "script", so random fragments can form a raw element's
    // start and end tags.
    const std::wstring_view alphabet = L"<>/!-[]?\"' \n\rpscript{}:,x-";
    std::uint32_t seed = 12345;
    for (int round = 0; round < 20000; ++round) {
        std::wstring text;
        const int length = round % 24;
        for (int k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            text.push_back(alphabet[(seed >> 16) % alphabet.size()]);
        }
        std::wstring out;
        const bool ok = BeautifyText(*html, text, out, 2);
        EXPECT_TRUE(ok);
        // Every fragment is expected to succeed, with a result that is empty or ends in neither a
        // line feed nor a carriage return.
        EXPECT_TRUE(out.empty() || (out.back() != L'\n' && out.back() != L'\r')) << testing::PrintToString(text);
    }
}

} // namespace
} // namespace orlix
