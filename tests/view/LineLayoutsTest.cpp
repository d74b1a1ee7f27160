// The layout cache on its own: a line's styles are the whole line's whatever part is asked for
// first, and nothing derived under an older key is answered.
#include "defs/Lang.h"
#include "defs/Style.h"
#include "engine/Document.h"
#include "engine/Tokenizer.h"
#include "view/LineLayouts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orlix {
namespace {

std::shared_ptr<Lang> CallLang()
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"Calls";
    lang->Preprocessor = L"#";
    lang->WordStyles[L"int"] = Style::Keyword;
    return lang;
}

std::vector<std::uint8_t> WholeLine(const Document& doc, const Lang& lang, std::int32_t line)
{
    std::vector<std::uint8_t> styles(static_cast<size_t>(doc.LineLength(line)), 0);
    LineState state = doc.LineStates[static_cast<size_t>(line)];
    TokenizeLineWithRules(lang, doc.LineText(line), doc.LineLength(line), state, styles.data());
    return styles;
}

LayoutKey KeyOf(const Document& doc, const Lang& lang, int tab = 4)
{
    LayoutKey key;
    key.Doc = &doc;
    key.DocRevision = doc.Revision;
    key.Lang = &lang;
    key.Tab = tab;
    return key;
}

// Asked for a part that ends inside a call (its parenthesis further on), a short line, a long
// one, and a long one asked again further on: every styled character is the whole line's.
TEST(LineLayouts, StylesAreTheWholeLinesWhereverTheAskedPartEnds)
{
    const auto lang = CallLang();
    const std::wstring call = L"a_long_function_name  (x); int y; #";
    struct Case {
        const char* Name;
        std::wstring Line;
        std::int32_t FirstAsk, SecondAsk;  // characters asked for, in this order
    };
    const std::wstring longTail(3 * kStyleLookAhead, L'z');
    const Case cases[] = {
        {"short line", std::wstring(40, L' ') + call, 45, 45},
        {"long line", std::wstring(40, L' ') + call + longTail, 45, 45},
        {"long line, then further", std::wstring(40, L' ') + call + longTail + call, 45, 3 * kStyleLookAhead + 80},
        {"long line, far first", longTail + call + longTail, 3 * kStyleLookAhead + 5, 10},
    };
    for (const Case& c : cases) {
        Document doc;
        doc.SetText(L"int a;\n" + c.Line + L"\n", *lang, 4);
        const std::vector<std::uint8_t> whole = WholeLine(doc, *lang, 1);
        LineLayouts layouts;
        layouts.Sync(KeyOf(doc, *lang));
        for (const std::int32_t ask : {c.FirstAsk, c.SecondAsk}) {
            std::int32_t styled = 0;
            const std::uint8_t* styles = layouts.Styles(doc, *lang, 1, ask, true, styled);
            ASSERT_GE(styled, std::min(ask, doc.LineLength(1))) << c.Name;
            ASSERT_LE(styled, doc.LineLength(1)) << c.Name;
            const std::vector<std::uint8_t> got(styles, styles + styled);
            EXPECT_EQ(got, std::vector<std::uint8_t>(whole.begin(), whole.begin() + styled)) << c.Name << ", " << ask;
        }
    }
}

// Every part of the key starts a new generation, and the columns and styles asked for then are
// made anew: a Document filled or measured again in place, another Lang, another tab width.
TEST(LineLayouts, ANewKeyAnswersNothingOfTheOld)
{
    const auto lang = CallLang();
    const auto other = std::make_shared<Lang>();
    other->Name = L"Plain";
    Document doc;
    doc.SetText(L"\tint a;\n", *lang, 4);
    LineLayouts layouts;
    const std::uint64_t first = layouts.Sync(KeyOf(doc, *lang));
    EXPECT_EQ(layouts.Sync(KeyOf(doc, *lang)), first);  // the same key keeps it
    EXPECT_EQ(layouts.Columns(doc, 0).ColumnAt(1), 4);
    std::int32_t styled = 0;
    EXPECT_EQ(layouts.Styles(doc, *lang, 0, 4, true, styled)[1], Style::Keyword);

    const std::uint64_t tabbed = layouts.Sync(KeyOf(doc, *lang, 8));
    EXPECT_GT(tabbed, first);
    EXPECT_EQ(layouts.Columns(doc, 0).ColumnAt(1), 8);

    const std::uint64_t plain = layouts.Sync(KeyOf(doc, *other, 8));
    EXPECT_GT(plain, tabbed);
    EXPECT_EQ(layouts.Styles(doc, *other, 0, 4, true, styled)[1], Style::Text);

    // The same object, the same line lengths, other text.
    doc.SetText(L"  int a;\n", *lang, 4);
    const std::uint64_t refilled = layouts.Sync(KeyOf(doc, *lang, 4));
    EXPECT_GT(refilled, plain);
    EXPECT_EQ(layouts.Columns(doc, 0).ColumnAt(1), 1);
    EXPECT_EQ(layouts.Styles(doc, *lang, 0, 8, true, styled)[2], Style::Keyword);

    const std::uint64_t revision = doc.Revision;
    Document copy = doc;
    EXPECT_EQ(copy.Revision, revision);
    doc.SetText(L"\xE9t\n", *lang, 4);
    EXPECT_NE(doc.Revision, revision);
    EXPECT_GT(layouts.Sync(KeyOf(doc, *lang, 4)), refilled);
    layouts.Advance();
    EXPECT_GT(layouts.Generation(), refilled + 1);
}

} // namespace
} // namespace orlix
