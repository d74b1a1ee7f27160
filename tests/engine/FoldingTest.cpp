#include "defs/Lang.h"
#include "engine/Document.h"
#include "engine/Folding.h"

#include "ModeTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace orlix {
namespace {

Lang BraceLang()
{
    Lang lang;
    lang.LineComment = {L"//"};
    lang.BlockCommentStarts = {L"/*"};
    lang.BlockCommentEnds = {L"*/"};
    lang.String = L"\"";
    lang.Escape = L'\\';
    return lang;
}

Document Doc(const std::wstring& text, const Lang& lang)
{
    Document doc;
    doc.SetText(text, lang, 4);
    return doc;
}

TEST(FoldKindOf, FromFoldingKeyThenMode)
{
    Lang lang;
    EXPECT_EQ(FoldKindOf(lang), FoldBracesThenIndent);
    const std::pair<const wchar_t*, FoldKind> keys[] = {
        {L"none", FoldNone}, {L"Braces", FoldBraces}, {L"INDENT", FoldIndent},
        {L"headings", FoldHeadings}, {L"sections", FoldSections}, {L"bogus", FoldBracesThenIndent},
    };
    for (const auto& [key, kind] : keys) {
        lang.Folding = key;
        EXPECT_EQ(FoldKindOf(lang), kind);
    }
    lang.Folding.clear();
    const std::pair<LangMode, FoldKind> modes[] = {{ModeMarkup, FoldIndent}, {ModeIni, FoldSections},
                                                   {ModeMarkdown, FoldHeadings}, {ModeDiff, FoldNone},
                                                   {ModeCsv, FoldNone}, {LangMode(9), FoldBracesThenIndent}};
    for (const auto& [mode, kind] : modes) {
        lang.Mode = mode;
        EXPECT_EQ(FoldKindOf(lang), kind);
    }
    EXPECT_EQ(FoldKindOf(*PlainTextLang()), FoldNone);
}

TEST(FoldLineTests, IndentSectionsHeadings)
{
    const std::pair<const wchar_t*, int> indents[] = {
        {L"", -1}, {L"   ", -1}, {L"\t", -1}, {L"x", 0}, {L"  x", 2}, {L"  \tx", 4}, {L"    \tx", 8},
        {L"\t\tx", 8}, {L" \x00A0x", 1},
    };
    for (const auto& [text, width] : indents) EXPECT_EQ(LineIndentWidth(text, int(wcslen(text))), width);
    EXPECT_TRUE(IsSectionLine(L"  [a]  ", 7));
    EXPECT_FALSE(IsSectionLine(L"[]", 2));
    EXPECT_FALSE(IsSectionLine(L"[a", 2));
    const std::pair<const wchar_t*, int> headings[] = {
        {L"# a", 1}, {L"###", 3}, {L"###### x", 6}, {L"####### x", 0}, {L"#a", 0}, {L" # a", 0}, {L"##\tx", 2},
    };
    for (const auto& [text, level] : headings) EXPECT_EQ(HeadingLevel(text, int(wcslen(text))), level);
}

TEST(Folding, Braces)
{
    const Lang lang = BraceLang();
    const Document doc = Doc(L"f() {\n  a;\n}\n"          // 0-2: a region to the '}'
                             L"g() { x; }\n"              // 3: closed on its line
                             L"h({\n  y\n})\n"            // 4-6: the '{' is the last opener
                             L"([)]\n  z\n"               // 7-8: '(' stays open but closes on its line
                             L"s = \"{\"; // {\n"         // 9: brackets in strings and comments
                             L"k {\n",                    // 10: never closed
                             lang);
    const auto end = [&](int kind, int line) { return doc.FoldEnd(lang, kind, line); };
    EXPECT_TRUE(doc.IsFoldStart(lang, FoldBraces, 0));
    EXPECT_EQ(end(FoldBraces, 0), 2);
    EXPECT_EQ(end(FoldBracesThenIndent, 0), 2);
    EXPECT_FALSE(doc.IsFoldStart(lang, FoldBraces, 3));
    EXPECT_EQ(end(FoldBraces, 3), -1);
    EXPECT_EQ(doc.BracketFoldOpener(lang, 4), 2);
    EXPECT_EQ(end(FoldBraces, 4), 6);
    EXPECT_EQ(doc.BracketFoldOpener(lang, 7), 0);
    EXPECT_EQ(end(FoldBraces, 7), -1);
    EXPECT_EQ(end(FoldBracesThenIndent, 7), -1);  // closed on the start line: no indent rule
    EXPECT_FALSE(doc.IsFoldStart(lang, FoldBraces, 9));
    EXPECT_EQ(end(FoldBraces, 10), -1);
    EXPECT_EQ(doc.BracketFoldOpener(lang, 1), -1);
}

TEST(Folding, BracesThenIndent)
{
    const Lang lang = BraceLang();
    const Document doc = Doc(L"a { }\n  b\n  c\nd {\n  e\n", lang);
    // The brace rule finds nothing on line 0, so the indent rule decides.
    EXPECT_FALSE(doc.IsFoldStart(lang, FoldBraces, 0));
    EXPECT_TRUE(doc.IsFoldStart(lang, FoldBracesThenIndent, 0));
    EXPECT_EQ(doc.FoldEnd(lang, FoldBracesThenIndent, 0), 2);
    // An unclosed brace falls back to the indent rule too.
    EXPECT_EQ(doc.FoldEnd(lang, FoldBraces, 3), -1);
    EXPECT_EQ(doc.FoldEnd(lang, FoldBracesThenIndent, 3), 4);
}

TEST(Folding, Indent)
{
    const Lang lang;
    const Document doc = Doc(L"a\n  b\n\n  c\n\n\nd\n  e\nf", lang);
    EXPECT_TRUE(doc.IndentFoldStarts(0));
    EXPECT_EQ(doc.FoldEnd(lang, FoldIndent, 0), 3);  // blank lines after the block are left out
    EXPECT_FALSE(doc.IndentFoldStarts(1));
    EXPECT_FALSE(doc.IndentFoldStarts(2));
    EXPECT_EQ(doc.FoldEnd(lang, FoldIndent, 2), -1);
    EXPECT_EQ(doc.FoldEnd(lang, FoldIndent, 6), 7);
    EXPECT_FALSE(doc.IndentFoldStarts(8));

    // The look-ahead for the first non-blank line stops after 200 lines.
    std::wstring far = L"a\n" + std::wstring(200, L'\n') + L"  b\n";
    const Document farDoc = Doc(far, lang);
    EXPECT_FALSE(farDoc.IndentFoldStarts(0));
    std::wstring near = L"a\n" + std::wstring(199, L'\n') + L"  b\n";
    EXPECT_TRUE(Doc(near, lang).IndentFoldStarts(0));
}

TEST(Folding, HeadingsAndSections)
{
    const Lang lang;
    const Document md = Doc(L"# One\ntext\n## Two\nmore\n\n# Three\n#x\n", lang);
    EXPECT_EQ(md.FoldEnd(lang, FoldHeadings, 0), 3);
    EXPECT_EQ(md.FoldEnd(lang, FoldHeadings, 2), 3);
    EXPECT_TRUE(md.IsFoldStart(lang, FoldHeadings, 5));
    EXPECT_EQ(md.FoldEnd(lang, FoldHeadings, 5), 6);
    EXPECT_FALSE(md.IsFoldStart(lang, FoldHeadings, 6));
    const Document last = Doc(L"x\n# Last", lang);
    EXPECT_FALSE(last.IsFoldStart(lang, FoldHeadings, 1));

    const Document ini = Doc(L"[a]\n[b]\nk=v\n\n  [c]  \nx", lang);
    EXPECT_EQ(ini.FoldEnd(lang, FoldSections, 0), -1);
    EXPECT_EQ(ini.FoldEnd(lang, FoldSections, 1), 2);
    EXPECT_EQ(ini.FoldEnd(lang, FoldSections, 4), 5);
    EXPECT_FALSE(ini.IsFoldStart(lang, FoldSections, 5));
    EXPECT_FALSE(ini.IsFoldStart(lang, FoldNone, 0));
    EXPECT_EQ(ini.FoldEnd(lang, FoldNone, 0), -1);
}

TEST(MatchBracket, CaretPositionsAndStyles)
{
    const Lang lang = BraceLang();
    const Document doc = Doc(L"f() { \"(\" /* ) */ ( ) }\n(x)", lang);
    EXPECT_EQ(doc.MatchBracket(lang, 2), 1);    // caret between '(' and ')': the ')' under it wins
    EXPECT_EQ(doc.MatchBracket(lang, 1), 2);
    EXPECT_EQ(doc.MatchBracket(lang, 4), 22);   // '{' skips the string and comment brackets
    EXPECT_EQ(doc.MatchBracket(lang, 23), 4);   // caret after the '}'
    EXPECT_EQ(doc.MatchBracket(lang, 7), 13);   // from a '(' in a string every bracket counts
    EXPECT_EQ(doc.MatchBracket(lang, 27), 24);  // a ')' at the very end of the text
    EXPECT_EQ(doc.MatchBracket(lang, 11), -1);  // no bracket here
    const Document unmatched = Doc(L"(((", lang);
    EXPECT_EQ(unmatched.MatchBracket(lang, 0), -1);
}

TEST(MatchBracket, Limits)
{
    const Lang lang = BraceLang();
    // A bracket past column 20000 of its line takes part in no scan and has no match.
    std::wstring text(20000, L'x');
    text += L"(\n)";
    EXPECT_EQ(Doc(text, lang).MatchBracket(lang, 20000), -1);
    // Characters past column 20000 are never looked at.
    std::wstring wide = L"(" + std::wstring(20000, L'x') + L")";
    EXPECT_EQ(Doc(wide, lang).MatchBracket(lang, 0), -1);
    // A scan visits at most 100000 lines.
    std::wstring lines = L"(\n";
    for (int i = 0; i < 99998; ++i) lines += L"x\n";
    const Document reach = Doc(lines + L")", lang);
    EXPECT_EQ(reach.MatchBracket(lang, 0), static_cast<std::int64_t>(reach.LineStarts.back()));
    EXPECT_EQ(reach.FoldEnd(lang, FoldBraces, 0), reach.LineCount() - 1);
    const Document beyond = Doc(lines + L"x\n)", lang);
    EXPECT_EQ(beyond.MatchBracket(lang, 0), -1);
    EXPECT_EQ(beyond.FoldEnd(lang, FoldBraces, 0), -1);
}

TEST(MatchBracket, LinesWithoutBracketsAreCheap)
{
    // Many lines without brackets between the pair (at most 96,000, fewer than the search goes
    // through): the cost grows with the lines, no faster.
    const Lang lang = BraceLang();
    constexpr size_t kLines = 6'000;
    test::ExpectLinearAt("lines between a pair", kLines, [&](size_t n) -> std::function<void()> {
        std::wstring text = L"{\n";
        text.reserve(n * 34 + 4);
        for (size_t i = 0; i < n; ++i) text += L"some text here /* no brackets */\n";
        text += L"}";
        const auto close = static_cast<std::int64_t>(text.size()) - 1;
        auto doc = std::make_shared<const Document>(Doc(text, lang));
        return [doc, &lang, close] {
            EXPECT_EQ(doc->MatchBracket(lang, 0), close);
            EXPECT_EQ(doc->FoldEnd(lang, FoldBraces, 0), doc->LineCount() - 1);
        };
    });
}

// Documents drawn from lines that open, close and hide brackets, change indentation, head
// sections and leave blank lines, so that every rule and its edge cases meet.
std::wstring GeneratedDocument(unsigned seed, int lines)
{
    static const wchar_t* const kPieces[] = {
        L"{", L"}", L"(", L")", L"[", L"]", L"( [ ) ]", L"f(x) {", L"} else {", L"x = { y }",
        L"// { comment", L"s = \"{(\";", L"/* { */ (", L"/* open {", L"close */ }", L"x = [1, 2", L"]);",
        L"# one", L"## two", L"### three", L"###### six", L"#x", L"[section]", L"  [ s ]  ", L"[]",
        L"text", L"", L"   ", L"\t",
    };
    std::mt19937 random(seed);
    std::wstring text;
    for (int i = 0; i < lines; ++i) {
        const unsigned indent = random() % 5;
        if (indent == 4) text += L'\t';
        else text.append(indent * 2, L' ');
        text += kPieces[random() % std::size(kPieces)];
        text += L'\n';
    }
    return text;
}

void ExpectFoldEndsAsFoldEnd(const Document& doc, const Lang& lang, const char* what)
{
    for (const int kind : {FoldNone, FoldBraces, FoldIndent, FoldBracesThenIndent, FoldHeadings, FoldSections}) {
        const std::vector<std::int32_t> ends = doc.FoldEnds(lang, kind);
        const std::vector<std::int32_t> startEnds = doc.FoldStartEnds(lang, kind);
        ASSERT_EQ(ends.size(), static_cast<size_t>(doc.LineCount()));
        ASSERT_EQ(startEnds.size(), ends.size());
        for (std::int32_t line = 0; line < doc.LineCount(); ++line) {
            const std::int32_t end = doc.FoldEnd(lang, kind, line);
            ASSERT_EQ(ends[line], end) << what << ", kind " << kind << ", line " << line;
            ASSERT_EQ(startEnds[line], doc.IsFoldStart(lang, kind, line) ? end : -1)
                << what << ", kind " << kind << ", line " << line;
        }
    }
}

TEST(FoldEnds, EqualFoldEndOnEveryLine)
{
    const Lang lang = BraceLang();
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const Document doc = Doc(GeneratedDocument(seed, 200), lang);
        ExpectFoldEndsAsFoldEnd(doc, lang, ("seed " + std::to_string(seed)).c_str());
    }
    // The line limit of a brace scan: a closer 99,999 lines below its opener closes it, one
    // 100,000 lines below does not.
    for (const int gap : {kMaxBracketLines - 2, kMaxBracketLines - 1}) {
        std::wstring text = L"{\n";
        for (int i = 0; i < gap; ++i) text += L"x\n";
        text += L"}";
        ExpectFoldEndsAsFoldEnd(Doc(text, lang), lang, "line limit");
    }
    // The look-ahead of an indent region's start: a deeper line kIndentLookAhead lines below
    // starts one, a line farther none; a line with an unclosed brace starts one all the same.
    for (const int blanks : {kIndentLookAhead - 1, kIndentLookAhead, kIndentLookAhead + 5}) {
        for (const wchar_t* head : {L"a\n", L"a {\n"}) {
            const std::wstring text = head + std::wstring(static_cast<size_t>(blanks), L'\n') + L"  b\n  c\nd\n";
            ExpectFoldEndsAsFoldEnd(Doc(text, lang), lang, "look-ahead");
        }
    }
}

TEST(FoldEnds, LinearWhereFoldEndPerLineIsNot)
{
    // Every line opens a brace that never closes: FoldEnd scans to the end from each of them.
    const Lang lang = BraceLang();
    for (const int kind : {FoldBraces, FoldBracesThenIndent}) {
        test::ExpectLinearAt("unclosed braces", 16'384, [&](size_t n) -> std::function<void()> {
            std::wstring text;
            for (size_t i = 0; i < n; ++i) text += L"{\n";
            auto doc = std::make_shared<const Document>(Doc(text, lang));
            return [doc, &lang, kind] {
                const std::vector<std::int32_t> ends = doc->FoldEnds(lang, kind);
                EXPECT_EQ(std::count(ends.begin(), ends.end(), -1), doc->LineCount());
            };
        });
    }
    // A staircase of indentation in front of a long deeper block: the indent rule of each step
    // runs over the whole block.
    test::ExpectLinearAt("indent staircase", 16'384, [&](size_t n) -> std::function<void()> {
        std::wstring text;
        for (int i = 0; i < 64; ++i) text += std::wstring(i, L' ') + L"x\n";
        for (size_t i = 0; i < n; ++i) text += std::wstring(64, L' ') + L"y\n";
        auto doc = std::make_shared<const Document>(Doc(text, lang));
        return [doc, &lang] {
            const std::vector<std::int32_t> ends = doc->FoldEnds(lang, FoldIndent);
            EXPECT_EQ(ends[0], doc->LineCount() - 2);
        };
    });
}

} // namespace
} // namespace orlix
