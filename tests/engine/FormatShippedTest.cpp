// The beautifiers with the shipped language definitions, as the formatted view uses them.

#include "defs/LangFile.h"
#include "engine/Beautify.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orlix {
namespace {

// Loads a shipped definition from the Syntaxes folder next to the test data. A failed load or any
// parse error fails the test, but an empty Lang is still returned so the later checks run.
std::shared_ptr<Lang> Shipped(const wchar_t* file)
{
    std::vector<std::wstring> errors;
    // The wide L"" before the macro makes the whole joined literal wide.
    const std::wstring path = std::wstring(L"" ORLIX_TEST_DATA L"/../../../Syntaxes/") + file;
    auto lang = ParseLangFile(path, errors, nullptr);
    EXPECT_TRUE(lang) << testing::PrintToString(path);
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    return lang ? lang : std::make_shared<Lang>();
}

std::wstring Beautify(const Lang& lang, std::wstring_view text)
{
    std::wstring out;
    // Uses the language's indent size, or 4 when it sets none. A false return fails the test, but
    // the output is still compared.
    EXPECT_TRUE(BeautifyText(lang, text, out, lang.IndentSize > 0 ? lang.IndentSize : 4));
    return out;
}

TEST(FormatShipped, JavaScriptSqlAndJson)
{
    const auto js = Shipped(L"javascript.syntax");
    // The semicolons and braces inside the regex literal and the template string must not split
    // lines or change the nesting.
    EXPECT_EQ(Beautify(*js, L"const re = /[{;]/g; function f(a) { if (a) { return `x;${a}{`; } else { return {}; } }"),
              L"const re = /[{;]/g;\nfunction f(a) {\n  if (a) {\n    return `x;${a}{`;\n  } else {\n"
              L"    return {};\n  }\n}");
    const auto sql = Shipped(L"sql.syntax");
    // The ';' inside the quoted string stays inline; each clause starts a line, and the on/and
    // continuations are indented.
    EXPECT_EQ(Beautify(*sql, L"select a, b from t inner join u on t.id = u.id where a = 'x;y' and b > 2;"),
              L"select a, b\nfrom t\ninner join u\n    on t.id = u.id\nwhere a = 'x;y'\n    and b > 2;");
    const auto json = Shipped(L"json.syntax");
    EXPECT_EQ(Beautify(*json, L"{\"a\":[1,{\"b\":null}]}"),
              L"{\n  \"a\": [\n    1,\n    {\n      \"b\": null\n    }\n  ]\n}");
}

TEST(FormatShipped, HtmlWithEmbeddedScriptAndStyle)
{
    auto html = Shipped(L"html.syntax");
    // The loader resolves the embedded languages by name; here they are wired by hand.
    const LangPtr js = Shipped(L"javascript.syntax");
    const LangPtr css = Shipped(L"css.syntax");
    // Entries are added in the order tags, processing instructions, fence. Only tag embeds named
    // JavaScript or CSS get a language; every other entry stays null.
    html->EmbeddedLangs.clear();
    for (const auto& [tag, name] : html->EmbedTag)
        html->EmbeddedLangs.push_back(name == L"JavaScript" ? js : name == L"CSS" ? css : nullptr);
    for (size_t k = 0; k < html->EmbedPi.size(); ++k) html->EmbeddedLangs.push_back(nullptr);
    if (!html->EmbedFence.empty()) html->EmbeddedLangs.push_back(nullptr);

    // Style and script bodies are formatted by their own languages one level below their tag, br
    // stays inline inside p, and pre text is kept as written with only its end tag indented.
    EXPECT_EQ(Beautify(*html, L"<html><head><style>body{margin:0}</style>\n"
                              L"<script>if (a) { b(); }</script></head>\n"
                              L"<body><p>Hi<br>there</p><pre>\n  x\n</pre></body></html>"),
              L"<html>\n  <head>\n    <style>\n      body{\n        margin:0\n      }\n    </style>\n"
              L"    <script>\n      if (a) {\n        b();\n      }\n    </script>\n  </head>\n"
              L"  <body>\n    <p>Hi<br>there</p>\n    <pre>\n  x\n    </pre>\n  </body>\n</html>");
}

// HTML closes the end tags that pages leave out; XML, which has no such tags, nests.
TEST(FormatShipped, OptionalEndTagsInHtmlOnly)
{
    const std::wstring_view list = L"<ul>\n<li>a\n<li>b\n</ul>\n<p>after";
    // In HTML each <li> closes the open one, so both sit at one level; in XML the second nests
    // inside the first.
    EXPECT_EQ(Beautify(*Shipped(L"html.syntax"), list), L"<ul>\n  <li>\n    a\n  <li>\n    b\n</ul>\n<p>\n  after");
    EXPECT_EQ(Beautify(*Shipped(L"xml.syntax"), list), L"<ul>\n  <li>\n    a\n    <li>\n      b\n</ul>\n<p>\n  after");
}

} // namespace
} // namespace orlix
