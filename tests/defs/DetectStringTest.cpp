/*
 * Tests BuildDetectString, which joins the extensions of visible languages into a filter
 * expression. The expression starts with EXT="" and adds each extension once, uppercased, in order
 * of first appearance, plus a MULTIMEDIA clause for TS and MTS. Languages at or below
 * kHiddenPriority are skipped. When that main string would reach 1900 characters, or would not
 * stay below the buffer size, a fixed exclusion text is returned instead, with any TS/MTS clause
 * in front. The registry overload is tested on contents installed with ReplaceWith.
 */
#include "defs/DetectString.h"

#include "defs/DefinitionRegistry.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orlix {
namespace {

// Only priority and extensions vary between fixtures; MakeLangs numbers the names L0, L1 and so
// on.
struct FixtureLang {
    int Priority = 0;
    std::vector<std::wstring> Extensions;
};

std::vector<LangPtr> MakeLangs(const std::vector<FixtureLang>& fixtures)
{
    std::vector<LangPtr> langs;
    for (const auto& fixture : fixtures) {
        auto lang = std::make_shared<Lang>();
        lang->Name = L"L" + std::to_wstring(langs.size());
        lang->Priority = fixture.Priority;
        lang->Extensions = fixture.Extensions;
        langs.push_back(lang);
    }
    return langs;
}

// Written out by hand, so that the table and this text check each other.
const std::string kExclusion =
    "!(EXT=\"EXE\"|EXT=\"DLL\"|EXT=\"SYS\"|EXT=\"OCX\"|EXT=\"MSI\"|EXT=\"COM\"|EXT=\"ZIP\"|EXT=\"7Z\"|"
    "EXT=\"RAR\"|EXT=\"GZ\"|EXT=\"TGZ\"|EXT=\"BZ2\"|EXT=\"XZ\"|EXT=\"CAB\"|EXT=\"ISO\"|EXT=\"IMG\"|"
    "EXT=\"JPG\"|EXT=\"JPEG\"|EXT=\"PNG\"|EXT=\"GIF\"|EXT=\"BMP\"|EXT=\"ICO\"|EXT=\"TIF\"|EXT=\"TIFF\"|"
    "EXT=\"WEBP\"|EXT=\"HEIC\"|EXT=\"MP3\"|EXT=\"MP4\"|EXT=\"MKV\"|EXT=\"AVI\"|EXT=\"MOV\"|EXT=\"WAV\"|"
    "EXT=\"FLAC\"|EXT=\"OGG\"|EXT=\"M4A\"|EXT=\"PDF\"|EXT=\"DOC\"|EXT=\"DOCX\"|EXT=\"XLS\"|EXT=\"XLSX\"|"
    "EXT=\"PPT\"|EXT=\"PPTX\"|EXT=\"EPUB\"|EXT=\"TTF\"|EXT=\"OTF\"|EXT=\"WOFF\"|EXT=\"WOFF2\"|"
    "EXT=\"CLASS\"|EXT=\"JAR\"|EXT=\"PYC\"|EXT=\"OBJ\"|EXT=\"LIB\"|EXT=\"PDB\"|EXT=\"DB\"|EXT=\"SQLITE\")";

// So large that only the 1900-character limit decides whether the fallback is used.
constexpr int kLargeBuffer = INT_MAX;

// A main string of exactly length characters: EXT="" and one item |EXT="AAA...".
std::vector<FixtureLang> MainOfLength(size_t length, std::vector<std::wstring> more = {})
{
    // The fixed parts EXT="" and |EXT=" plus the closing quote take 13 characters. A length of
    // 1900 therefore gives 1887 letters, and length must be at least 13. Extensions passed in more
    // lengthen the result past length.
    std::vector<std::wstring> extensions{std::wstring(length - 13, L'a')};
    extensions.insert(extensions.end(), more.begin(), more.end());
    return {{0, extensions}};
}

// An Expected of "main" marks a case whose result is the main string; it is checked by shape, not
// by text.
struct Case {
    const char* Name;
    std::vector<FixtureLang> Langs;
    int BufferSize;
    std::string Expected;
};

TEST(DetectString, MainString)
{
    const std::vector<Case> cases = {
        {"no languages", {}, kLargeBuffer, "EXT=\"\""},
        {"language without extensions", {{0, {}}}, kLargeBuffer, "EXT=\"\""},
        {"extensions in order, ts also in the clause",
         {{0, {L"md", L"txt"}}, {0, {L"ts"}}},
         kLargeBuffer,
         "EXT=\"\"|EXT=\"MD\"|EXT=\"TXT\"|EXT=\"TS\"|(MULTIMEDIA & (EXT=\"TS\"))"},
        {"ts and mts: the clause in that order",
         {{0, {L"mts", L"ts"}}},
         kLargeBuffer,
         "EXT=\"\"|EXT=\"MTS\"|EXT=\"TS\"|(MULTIMEDIA & (EXT=\"TS\"|EXT=\"MTS\"))"},
        {"mts alone", {{0, {L"mts"}}}, kLargeBuffer, "EXT=\"\"|EXT=\"MTS\"|(MULTIMEDIA & (EXT=\"MTS\"))"},
        {"hidden language left out, its ts gives no clause",
         {{kHiddenPriority, {L"ts", L"php"}}, {0, {L"c"}}, {kHiddenPriority - 5, {L"mts"}}},
         kLargeBuffer,
         "EXT=\"\"|EXT=\"C\""},
        {"just above the hidden priority is visible", {{kHiddenPriority + 1, {L"x"}}}, kLargeBuffer, "EXT=\"\"|EXT=\"X\""},
        {"a repeated extension once, at its first place",
         {{0, {L"h", L"c"}}, {5, {L"cpp", L"H"}}, {0, {L"c"}}},
         kLargeBuffer,
         "EXT=\"\"|EXT=\"H\"|EXT=\"C\"|EXT=\"CPP\""},
        {"a hidden language does not claim an extension first",
         {{kHiddenPriority, {L"c"}}, {0, {L"h", L"c"}}},
         kLargeBuffer,
         "EXT=\"\"|EXT=\"H\"|EXT=\"C\""},
        {"digits and signs unchanged, non-ASCII as ?",
         {{0, {L"1st", L"c++", L"\xE4pfel", L"x\x20AC"}}},
         kLargeBuffer,
         "EXT=\"\"|EXT=\"1ST\"|EXT=\"C++\"|EXT=\"?PFEL\"|EXT=\"X?\""},
        {"an extension holding a quote left out", {{0, {L"a\"b", L"b"}}}, kLargeBuffer, "EXT=\"\"|EXT=\"B\""},
        {"extensions holding a NUL or another control character left out",
         {{0, {std::wstring(L"a\0b", 3), L"c\x1F", L"\x01", L"d\x7F", L"e\x80", L"f"}}},
         kLargeBuffer,
         "EXT=\"\"|EXT=\"E?\"|EXT=\"F\""},
    };
    // The case name is streamed into any failure message.
    for (const auto& c : cases)
        EXPECT_EQ(BuildDetectString(MakeLangs(c.Langs), c.BufferSize), c.Expected) << c.Name;
}

TEST(DetectString, FallbackAtTheLimits)
{
    // Each clause ends with | because the fallback places it directly before the exclusion.
    const std::string tsClause = "(MULTIMEDIA & (EXT=\"TS\"))|";
    const std::string bothClause = "(MULTIMEDIA & (EXT=\"TS\"|EXT=\"MTS\"))|";
    const std::vector<Case> cases = {
        {"1900 characters", MainOfLength(1900), kLargeBuffer, kExclusion},
        {"far beyond the limit", MainOfLength(5000), kLargeBuffer, kExclusion},
        {"buffer of 1000, main of 1000", MainOfLength(1000), 1000, kExclusion},
        {"buffer of 1000, main of 999: used", MainOfLength(999), 1000, "main"},
        {"1899 characters: used", MainOfLength(1899), kLargeBuffer, "main"},
        {"1899 characters, buffer of 1899", MainOfLength(1899), 1899, kExclusion},
        {"1899 characters, buffer of 1900: used", MainOfLength(1899), 1900, "main"},
        {"no buffer", {}, 0, kExclusion},
        {"negative buffer", {}, -1, kExclusion},
        {"buffer smaller than the fallback still gets all of it", {}, 6, kExclusion},
        // The clause counts toward the limit: 1865 + 9 (|EXT="TS") + 26 (|(MULTIMEDIA...)) = 1900.
        {"the clause pushes the main string over", MainOfLength(1865, {L"ts"}), kLargeBuffer, tsClause + kExclusion},
        {"one less with the clause: used", MainOfLength(1864, {L"ts"}), kLargeBuffer, "main"},
        {"both clause items before the exclusion",
         {{0, {L"ts"}}, {0, {L"mts"}}},
         10,
         bothClause + kExclusion},
        {"a hidden ts gives no clause in the fallback",
         {{kHiddenPriority, {L"ts"}}, {0, {L"c"}}},
         0,
         kExclusion},
    };
    for (const auto& c : cases) {
        const auto langs = MakeLangs(c.Langs);
        const std::string result = BuildDetectString(langs, c.BufferSize);
        if (c.Expected == "main") {
            // The main string is too long to write out. Its prefix and its size, which matches the
            // unlimited build, stand in for the full text.
            EXPECT_TRUE(result.starts_with("EXT=\"\"|EXT=\"AAA")) << c.Name;
            // Equal size shows that the buffer limit did not cut or change the result.
            EXPECT_EQ(result.size(), BuildDetectString(langs, kLargeBuffer).size()) << c.Name;
        } else {
            EXPECT_EQ(result, c.Expected) << c.Name;
        }
    }
    // These pin the exact lengths, so the 1899 cases sit one character under the limit. For the
    // second, 1864 + 9 + 26 = 1899.
    EXPECT_EQ(BuildDetectString(MakeLangs(MainOfLength(1899)), kLargeBuffer).size(), 1899u);
    EXPECT_EQ(BuildDetectString(MakeLangs(MainOfLength(1864, {L"ts"})), kLargeBuffer).size(), 1899u);
    // The fallback text is fixed. Even with both clause items it is far longer than a buffer of
    // 10, which shows the buffer never shortens the fallback.
    EXPECT_EQ(kExclusion.size(), 565u);
    EXPECT_EQ((bothClause + kExclusion).size(), 601u);
}

TEST(DetectString, FromTheRegistry)
{
    DefinitionRegistry& registry = GetRegistry();
    DefinitionRegistry fixture;
    fixture.Langs = MakeLangs({{0, {L"c", L"h"}}, {kHiddenPriority, {L"x"}}});
    registry.ReplaceWith(std::move(fixture));
    // The hidden language's x is left out of the main string.
    EXPECT_EQ(BuildDetectString(kLargeBuffer), "EXT=\"\"|EXT=\"C\"|EXT=\"H\"");
    // A buffer of 10 is too small for the main string, so the exclusion text is returned.
    EXPECT_EQ(BuildDetectString(10), kExclusion);
    registry.ReplaceWith(DefinitionRegistry());  // leave it empty, as other tests expect
}

} // namespace
} // namespace orlix
