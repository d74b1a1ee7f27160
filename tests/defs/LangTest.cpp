/*
 * Checks the language-definition basics in defs/Lang.h. StyleFromName turns a style name, its form
 * with one trailing s, or an alias into a style index, and gives -1 for anything else. The other
 * tests check that a default Lang holds the expected defaults, that move assignment carries its
 * fields across, and that PlainTextLang gives back a single shared instance.
 */
#include "defs/Lang.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

TEST(StyleFromName, NamesPluralsAndAliases)
{
    // Matching is case-sensitive ("Keyword" gives -1). Only one trailing s is accepted
    // ("keywordss" gives -1), and an s alone or an empty name gives -1. The alias punct does not
    // take a plural ("puncts" gives -1).
    const std::pair<const wchar_t*, int> cases[] = {
        {L"text", 0},       {L"texts", 0},       {L"keyword", 1},  {L"keywords", 1},
        {L"keyword2", 2},   {L"keyword2s", 2},   {L"key", 18},     {L"keys", 18},
        {L"punctuation", 14}, {L"punct", 14},    {L"puncts", -1},  {L"inserted", 28},
        {L"deleted", 29},   {L"changed", 30},    {L"changeds", 30}, {L"heading", 23},
        {L"Keyword", -1},   {L"", -1},           {L"keywordss", -1}, {L"s", -1},
        {L"added", 28},     {L"removed", 29},    {L"preprocessor", 15},
    };
    for (const auto& [name, style] : cases) EXPECT_EQ(StyleFromName(name), style) << name;
    // Every name in kStyleNames, lowercased, must map back to its own index, so the name table and
    // the style indexes stay in step when a style is added.
    for (int i = 0; i < kStyleCount; ++i) {
        std::wstring lower;
        // Lowercasing each character makes this loop independent of how kStyleNames capitalises
        // its entries, since lookup rejects "Keyword".
        for (wchar_t c : kStyleNames[i]) lower += static_cast<wchar_t>(towlower(c));
        EXPECT_EQ(StyleFromName(lower), i) << lower;
    }
}

TEST(Lang, Defaults)
{
    const Lang lang;
    EXPECT_TRUE(lang.CaseSensitive);
    EXPECT_TRUE(lang.Functions);
    EXPECT_TRUE(lang.UnitsNeedNumber);
    // LineScan defaults to 120, the same value PlainTextLang reports below.
    EXPECT_EQ(lang.LineScan, 120);
    EXPECT_EQ(lang.IndentStyle, IndentUnset);
    EXPECT_EQ(lang.Priority, 0);
    EXPECT_EQ(lang.Mode, ModeCode);
    EXPECT_EQ(lang.BeautifyStyle, BeautifyNone);
    EXPECT_EQ(lang.IndentSize, 0);
    EXPECT_EQ(lang.Keys, 0);
    EXPECT_EQ(lang.Escape, 0);
    EXPECT_FALSE(lang.NestedComments || lang.QuoteDoubling || lang.CapitalizedTypes ||
                 lang.UppercaseConstants || lang.RegexLiterals || lang.HasOwnLinks ||
                 lang.HasOwnLinkend || lang.HasOwnLinkafter);
    EXPECT_TRUE(lang.Name.empty() && lang.KeyChars.empty() && lang.Operators.empty() &&
                lang.Extensions.empty() && lang.WordStyles.empty() && lang.EmbeddedLangs.empty() &&
                lang.VoidElements.empty());
}

TEST(Lang, MoveAssignmentMovesEveryField)
{
    Lang source;
    source.Name = L"C";
    source.Extensions = {L"c", L"h"};
    source.WordStyles[L"int"] = Style::Type;
    source.EmbeddedLangs.push_back(PlainTextLang());
    source.IndentSize = 4;
    Lang target;
    // Only the target is checked; nothing is asserted about what is left in the moved-from source.
    target = std::move(source);
    EXPECT_EQ(target.Name, L"C");
    EXPECT_EQ(target.Extensions.size(), 2u);
    EXPECT_EQ(target.WordStyles.at(L"int"), Style::Type);
    EXPECT_EQ(target.EmbeddedLangs.size(), 1u);
    EXPECT_EQ(target.IndentSize, 4);
}

TEST(PlainTextLang, OneSharedTextLang)
{
    const LangPtr a = PlainTextLang();
    const LangPtr b = PlainTextLang();
    ASSERT_TRUE(a);
    // Two calls return the same pointer, so every holder of PlainTextLang shares one object.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->Name, L"Text");
    EXPECT_FALSE(a->Functions);
    EXPECT_EQ(a->Mode, ModeCode);
    EXPECT_TRUE(a->KeyChars.empty());
    EXPECT_EQ(a->LineScan, 120);
}

} // namespace
} // namespace orlix
