#include "ModeTesting.h"
#include "StyleLetters.h"
#include "defs/Lang.h"
#include "engine/LinkMarking.h"

#include <gtest/gtest.h>

#include <string>

namespace orlix {
namespace {

using test::StyleLetters;
using test::StylesFromLetters;

Lang GlobalLinks()
{
    Lang global;
    global.Links = {L"http://", L"https://", L"www.", L"mailto:"};
    global.HasOwnLinks = true;
    global.Linkafter = {L"url="};
    global.HasOwnLinkafter = true;
    return global;
}

struct LinkCase {
    const wchar_t* line;
    const char* before;  // styles the mode gave; empty means all Text
    const char* after;
};

void CheckLinks(const Lang& lang, const Lang& global, bool markdown, std::initializer_list<LinkCase> cases)
{
    for (const auto& c : cases) {
        const std::wstring line = c.line;
        auto styles = *c.before ? StylesFromLetters(c.before) : std::vector<std::uint8_t>(line.size(), 0);
        ASSERT_EQ(styles.size(), line.size()) << std::string(line.begin(), line.end());
        if (const auto rules = ResolveLinkRules(lang, global))
            MarkLinks(*rules, line.c_str(), int(line.size()), markdown, styles.data());
        EXPECT_EQ(StyleLetters(styles), c.after) << std::string(line.begin(), line.end());
    }
}

TEST(MarkLinks, StartPrefixesBodiesAndEnds)
{
    const Lang lang;  // no rules of its own: the global ones apply
    const Lang global = GlobalLinks();
    CheckLinks(lang, global, false, {
        {L"see http://a.b/c now", "", "....LLLLLLLLLLLL...."},
        {L"HTTPS://X.Y", "", "LLLLLLLLLLL"},
        {L"www.example.org.", "", "LLLLLLLLLLLLLLL."},
        {L"(http://a.b/x_(y)) z", "", ".LLLLLLLLLLLLLLLL..."},
        {L"go http://a.b/c, http://d.e!?", "", "...LLLLLLLLLLLL..LLLLLLLLLL.."},
        {L"http://.,", "", "........."},
        {L"http://", "", "......."},
        {L"xhttp://a 1www.b /www.c", "", "......................."},
        {L"[url=http://a.b]t[/url]", "", ".....LLLLLLLLLL........"},
        {L"[b]http://a.b/c[/b]", "", "...LLLLLLLLLLLL...."},
        {L"<http://a.b>", "", ".LLLLLLLLLL."},
        {L"\"http://a.b\"", "", ".LLLLLLLLLL."},
        {L"http://a.b/{x}/[y]", "", "LLLLLLLLLLLLLLLLLL"},
        {L"http://a.b/x} y", "", "LLLLLLLLLLLL..."},
        {L"mailto:me@x.org", "", "LLLLLLLLLLLLLLL"},
        {L"url=x.y", "", "....LLL"},
    });
}

TEST(MarkLinks, AllowedStartStyles)
{
    const Lang lang;
    const Lang global = GlobalLinks();
    // In code, comments, strings and keys may hold links; other styles may not start one.
    CheckLinks(lang, global, false, {
        {L"// http://a.b", "ccccccccccccc", "cccLLLLLLLLLL"},
        {L"\"http://a.b\"", "SSSSSSSSSSSS", "SLLLLLLLLLLS"},
        {L"http://a.b", "KKKKKKKKKK", "KKKKKKKKKK"},
        {L"http://a.b", "YYYYYYYYYY", "LLLLLLLLLL"},
        // The character after an after-prefix decides, whatever the prefix's own style.
        {L"url=x.y", "....KKK", "....KKK"},
        {L"url=x.y", "KKKK...", "KKKKLLL"},
    });
    // In markdown only Text starts a link: not inside a code span or emphasis.
    CheckLinks(lang, global, true, {
        {L"`http://a.b` http://c.d", "dddddddddddd...........", "dddddddddddd.LLLLLLLLLL"},
        {L"http://a.b", "iiiiiiiiii", "iiiiiiiiii"},
        {L"http://a.b", "SSSSSSSSSS", "SSSSSSSSSS"},
    });
}

TEST(MarkLinks, OwnRulesReplaceGlobalOnesOneByOne)
{
    const Lang global = GlobalLinks();
    Lang own;
    own.Links = {L"ftp://"};
    own.HasOwnLinks = true;
    // Own start prefixes; after-prefixes and end characters still from the global Lang.
    CheckLinks(own, global, false, {
        {L"http://a ftp://b url=c", "", ".........LLLLLLL.....L"},
        {L"ftp://a|b", "", "LLLLLLL.."},
    });
    // Own end characters, and none at all: only brackets and the line end stop a link.
    Lang ends;
    ends.HasOwnLinkend = true;
    ends.Linkend = L"|";
    CheckLinks(ends, global, false, {{L"http://a b|c", "", "LLLLLLLLLL.."}});
    ends.Linkend.clear();
    CheckLinks(ends, global, false, {{L"http://a b|c) d", "", "LLLLLLLLLLLL..."}});
    // Global end characters of their own.
    Lang globalEnds = GlobalLinks();
    globalEnds.HasOwnLinkend = true;
    globalEnds.Linkend = L";";
    CheckLinks(Lang(), globalEnds, false, {{L"http://a b;c", "", "LLLLLLLLLL.."}});
    // No prefixes anywhere: nothing happens.
    CheckLinks(Lang(), Lang(), false, {{L"http://a.b", "", ".........."}});
}

TEST(MarkLinks, PrefixesOfAnyCaseAndScript)
{
    // Lines are skipped up to a character that can begin a prefix: both ASCII cases of its first
    // letter, and characters beyond ASCII as they are.
    Lang lang;
    lang.Links = {L"\u00e9x:", L"h://", L"w\u00e9"};
    lang.HasOwnLinks = true;
    lang.Linkafter = {L"?"};
    lang.HasOwnLinkafter = true;
    CheckLinks(lang, Lang(), false, {
        {L"a \u00e9x:b \u00c9x:c H://d h://e", "", "..LLLL......LLLLL.LLLLL"},
        {L"x?y ?? ?!", "", "..L......"},
        {L"w\u00e9z W\u00e9z W\u00c9z h\u00e9", "", "LLL.LLL......."},
    });
}

TEST(MarkLinks, PunctuationOnlyPrefixesStayLinear)
{
    // Every '?' starts a body of nothing but trailing punctuation, which is cut to nothing.
    for (const bool after : {false, true}) {
        Lang lang;
        (after ? lang.Linkafter : lang.Links) = {L"?"};
        (after ? lang.HasOwnLinkafter : lang.HasOwnLinks) = true;
        const auto rules = ResolveLinkRules(lang, Lang());
        ASSERT_TRUE(rules);
        test::ExpectLinearAt(after ? "after-prefix ?" : "start prefix ?", 12'500, [&](size_t n) -> std::function<void()> {
            auto line = std::make_shared<const std::wstring>(n, L'?');
            auto styles = std::make_shared<std::vector<std::uint8_t>>(n, 0);
            return [&rules, line, styles] {
                MarkLinks(*rules, line->c_str(), int(line->size()), false, styles->data());
                EXPECT_EQ(std::count(styles->begin(), styles->end(), Style::Link), 0);
            };
        });
    }
}

} // namespace
} // namespace orlix
