/*
 * Tests the process-wide registry reached through GetRegistry. It checks that the registry starts
 * empty and is one shared object, and that FindLangByName picks among case-insensitive name
 * matches by highest priority, then by later position. It also checks that ReplaceWith swaps in
 * new contents while shared pointers taken earlier keep the old objects alive. A test that
 * replaces the registry puts an empty one back at its end, because the first test relies on the
 * first-use state.
 */
#include "defs/DefinitionRegistry.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

LangPtr MakeLang(const wchar_t* name, int priority)
{
    auto lang = std::make_shared<Lang>();
    lang->Name = name;
    lang->Priority = priority;
    return lang;
}

TEST(DefinitionRegistry, EmptyOnFirstUseAndOneObject)
{
    DefinitionRegistry& registry = GetRegistry();
    // Both calls return the same address, so every caller shares one registry.
    EXPECT_EQ(&registry, &GetRegistry());
    EXPECT_TRUE(registry.ChangeSignature.empty());
    EXPECT_EQ(FindLangByName(L"anything"), nullptr);
    EXPECT_TRUE(registry.GlobalLang.Links.empty() && !registry.GlobalLang.HasOwnLinks);
}

TEST(DefinitionRegistry, FindLangByNameByPriorityThenOrder)
{
    const auto foo = MakeLang(L"Foo", 0), fooHigh = MakeLang(L"FOO", 5), later = MakeLang(L"foo", 0);
    // fooHigh wins because priority 5 beats the 0 of both other matches, whatever their positions.
    EXPECT_EQ(FindLangByName({foo, fooHigh, later}, L"foo"), fooHigh);
    // Swapping the order in the next line flips the winner, which shows ties go by position.
    EXPECT_EQ(FindLangByName({foo, later}, L"FoO"), later);  // equal priority: the later one
    EXPECT_EQ(FindLangByName({later, foo}, L"foo"), foo);
    // Negative priorities compare as plain integers: -5 beats -7.
    EXPECT_EQ(FindLangByName({MakeLang(L"neg", -5), MakeLang(L"NEG", -7)}, L"neg")->Priority, -5);
    // Only ASCII letters fold.
    EXPECT_EQ(FindLangByName({MakeLang(L"\xC4rger", 0)}, L"\xE4rger"), nullptr);
    EXPECT_NE(FindLangByName({MakeLang(L"\xC4rger", 0)}, L"\xC4RGER"), nullptr);
    // A prefix does not match; the whole name must compare equal.
    EXPECT_EQ(FindLangByName({foo}, L"fo"), nullptr);
}

TEST(DefinitionRegistry, ReplacementKeepsHeldObjectsAlive)
{
    DefinitionRegistry& registry = GetRegistry();
    DefinitionRegistry first;
    first.ChangeSignature = L"one";
    first.Langs.push_back(MakeLang(L"Old", 0));
    auto scheme = NewScheme();
    scheme->Name = L"Old scheme";
    first.Schemes.push_back(scheme);
    first.LangsByExtension[L"old"] = first.Langs[0];
    registry.ReplaceWith(std::move(first));

    // The lowercase query finds "Old" only through case folding.
    const LangPtr held = FindLangByName(L"old");
    const SchemePtr heldScheme = registry.Schemes.at(0);
    ASSERT_NE(held, nullptr);

    DefinitionRegistry second;
    second.ChangeSignature = L"two";
    registry.ReplaceWith(std::move(second));
    EXPECT_EQ(registry.ChangeSignature, L"two");
    EXPECT_TRUE(registry.Langs.empty() && registry.Schemes.empty() && registry.LangsByExtension.empty());
    EXPECT_EQ(held->Name, L"Old");  // the viewer's references outlive the reload
    // A count of 1 shows the registry dropped both its Langs and LangsByExtension references, so
    // only held remains.
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(heldScheme->Name, L"Old scheme");
    registry.ReplaceWith(DefinitionRegistry());
}

} // namespace
} // namespace orlix
