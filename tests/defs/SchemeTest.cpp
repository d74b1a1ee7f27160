/*
 * Tests the colour schemes: the cached built-in light and dark schemes, and parsing of theme file
 * records, which are applied over the built-in scheme text. Expected colours are packed tables, so
 * a mismatch reports its index. Rgb puts red in the low byte, so Rgb(0xED, 0xEE, 0xEE) equals
 * 0xEEEEED.
 */
#include "defs/Scheme.h"
#include "uilang/UiText.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orlix {
namespace {

// Builds one parsed INI entry with only the fields ParseThemeRecords reads, so tests can list
// records inline.
IniEntry Record(int line, const wchar_t* section, const wchar_t* key, const wchar_t* value)
{
    IniEntry e;
    e.Line = line;
    e.Section = section;
    e.Key = key;
    e.Value = value;
    return e;
}

// Flat expectations for one scheme: editor colours in the order ExpectScheme packs them, then one
// colour and one flag byte per style index.
struct ExpectedScheme {
    Color editor[10];  // Background ... IndentGuide, in field order
    Color styles[kStyleCount];
    std::uint8_t flags[kStyleCount];
};

// Worked out apart from the parser, from the built-in table (alpha over each Background,
// the light caret line through EnsureContrast).
const ExpectedScheme kLightExpected = {
    {0xFCFCFC, 0x66615C, 0xFCFCFC, 0xD4D1CE, 0xACA6A0, 0xEEEEED, 0xF6E4D6, 0xE8E6E5, 0xFFD9EC, 0xEAE8E7},
    {0x66615C, 0x3E8DFA, 0x6693ED, 0xE69E39, 0x069ACC, 0xCC7AA3, 0xD4B455, 0x9F40D6, 0x49AEF2, 0x00B386, 0x99BF4C, 0xCC7AA3, 0xB1AEAC, 0x917E6F, 0x928F8B, 0x4596E5, 0x4596E5, 0x7171F0, 0xD4B455, 0xD4B455, 0x49AEF2, 0x99BF4C, 0xE69E39, 0x3E8DFA, 0x7171F0, 0x7171F0, 0xD4B455, 0x00B386, 0x43BF6C, 0x8373FF, 0xCC8A47},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 1, 0, 0, 0, 0, 0},
};
const ExpectedScheme kDarkExpected = {
    {0x17100D, 0xB6BDBF, 0x17100D, 0x564B46, 0x756962, 0x211713, 0x5D3B1C, 0x3E3531, 0x1A3A4D, 0x2C2320},
    {0xB6BDBF, 0x408FFF, 0x6896F2, 0xFFC259, 0x4FDBF0, 0xFFA6D2, 0xE6BA39, 0xB87DF0, 0x54B4FF, 0x4CD9AA, 0xCBE695, 0xFFA6D2, 0x736B64, 0xAE9B8D, 0x868989, 0x73B6E6, 0x73B6E6, 0x7871F0, 0xE6BA39, 0xE6BA39, 0x54B4FF, 0xCBE695, 0xFFC259, 0x408FFF, 0x7871F0, 0x7871F0, 0xE6BA39, 0x4CD9AA, 0x62D97F, 0x786DF2, 0xFFB873},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 1, 0, 0, 0, 0, 0},
};
// Compares every editor and style colour against the table and requires the five optional colours
// to stay unset, as the built-in schemes leave them.
void ExpectScheme(const Scheme& s, const ExpectedScheme& e)
{
    const Color editor[10] = {s.Background, s.Foreground, s.Gutter, s.LineNumber, s.LineNumberActive,
                              s.CurrentLine, s.Selection, s.SelectionInactive, s.Match, s.IndentGuide};
    // The index in the message maps back to the editor array above, e.g. 5 is CurrentLine.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(editor[i], e.editor[i]) << "editor colour " << i;
    for (int i = 0; i < kStyleCount; ++i) {
        EXPECT_EQ(s.StyleColors[i], e.styles[i]) << "style " << i;
        EXPECT_EQ(s.StyleFlags[i], e.flags[i]) << "style " << i;
    }
    EXPECT_EQ(s.SelectionForeground, kNoColor);
    EXPECT_EQ(s.AlternateRow, kNoColor);
    EXPECT_EQ(s.OccurrenceColor, kNoColor);
    EXPECT_EQ(s.BracketColor, kNoColor);
    EXPECT_EQ(s.BracketBorderColor, kNoColor);
}

// Checks both built-in schemes field by field, plus a few values spelled as Rgb to pin the byte
// order. Comment is style 12, whose table entry 0xB1AEAC is Rgb(0xAC, 0xAE, 0xB1).
TEST(BuiltinScheme, EveryColourOfBothSchemes)
{
    const SchemePtr light = BuiltinScheme(false), dark = BuiltinScheme(true);
    EXPECT_EQ(light->Name, L"Ayu Light");
    EXPECT_FALSE(light->Dark);
    EXPECT_TRUE(light->Path.empty());
    ExpectScheme(*light, kLightExpected);
    EXPECT_EQ(dark->Name, L"Ayu Dark");
    EXPECT_TRUE(dark->Dark);
    ExpectScheme(*dark, kDarkExpected);
    EXPECT_EQ(light->CurrentLine, Rgb(0xED, 0xEE, 0xEE));
    EXPECT_EQ(dark->CurrentLine, Rgb(0x13, 0x17, 0x21));
    EXPECT_EQ(light->StyleColors[Style::Comment], Rgb(0xAC, 0xAE, 0xB1));
    // A second call must return the same object, not an equal copy.
    EXPECT_EQ(BuiltinScheme(false).get(), light.get());
}

// Eight threads race on the first calls; t % 2 gives four light and four dark requests.
TEST(BuiltinScheme, MadeOncePerDarknessAcrossThreads)
{
    std::vector<const Scheme*> seen(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) threads.emplace_back([&, t] { seen[t] = BuiltinScheme(t % 2).get(); });
    for (auto& th : threads) th.join();
    // After all joins, every thread must have seen the single instance a later call returns for
    // its darkness.
    for (int t = 0; t < 8; ++t) EXPECT_EQ(seen[t], BuiltinScheme(t % 2).get());
}

TEST(ParseThemeRecords, FileRecordsOverTheBuiltInText)
{
    std::vector<std::wstring> errors;
    // Only a Type: the built-in dark colours, named after the file with its extension.
    auto s = ParseThemeRecords({Record(2, L"theme", L"type", L"Dark")}, L"C:\\t\\Night.theme", &errors);
    ExpectScheme(*s, kDarkExpected);
    EXPECT_EQ(s->Name, L"Night.theme");
    EXPECT_TRUE(errors.empty());
    // The last Type decides.
    s = ParseThemeRecords({Record(1, L"theme", L"type", L"dark"), Record(2, L"theme", L"type", L"light")}, L"x/a.theme", nullptr);
    EXPECT_FALSE(s->Dark);
    EXPECT_EQ(s->Name, L"a.theme");
    // No records at all: the built-in light scheme, named after its file.
    s = ParseThemeRecords({}, L"plain", nullptr);
    ExpectScheme(*s, kLightExpected);
    EXPECT_EQ(s->Name, L"plain");
}

// One record per case: accepted, rejected colour, alpha, colour with or without flags, empty
// value, unknown style, unknown section, optional colour, and a bad repeat of a key.
TEST(ParseThemeRecords, EntriesFlagsAndErrorLines)
{
    std::vector<std::wstring> errors;
    const auto s = ParseThemeRecords(
        {
            Record(1, L"theme", L"name", L"Mine"),
            Record(3, L"editor", L"background", L"#000000"),
            Record(4, L"editor", L"gutter", L"red"),
            Record(5, L"editor", L"foreground", L"#FFFFFF80"),
            Record(6, L"syntax", L"comment", L"#808080"),
            Record(7, L"syntax", L"strong", L"#808080 underline"),
            Record(8, L"syntax", L"keyword", L""),
            Record(9, L"syntax", L"keywords", L"#010203 BOLD Italic normal"),
            Record(10, L"syntax", L"nosuchstyle", L"garbage"),
            Record(11, L"other", L"x", L"y"),
            Record(12, L"editor", L"alternaterow", L"#111111"),
            Record(13, L"editor", L"background", L"#zzz"),
        },
        L"C:\\themes\\mine.theme", &errors);
    // The name record replaces the file-name default.
    EXPECT_EQ(s->Name, L"Mine");
    EXPECT_EQ(s->Background, 0u);
    EXPECT_EQ(s->Gutter, Rgb(0xFC, 0xFC, 0xFC));          // rejected: the built-in value stays
    // An alpha of 0x80 over black yields 0x80 in each channel.
    EXPECT_EQ(s->Foreground, Rgb(0x80, 0x80, 0x80));      // alpha over the file's own background
    EXPECT_EQ(s->StyleColors[Style::Comment], Rgb(0x80, 0x80, 0x80));
    // Comment's built-in flag is 2. A value with only a colour resets the flags to zero.
    EXPECT_EQ(s->StyleFlags[Style::Comment], 0);          // a colour alone clears the italic
    EXPECT_EQ(s->StyleColors[Style::Strong], Rgb(0x80, 0x80, 0x80));  // failed, colour kept
    // A failing word after a valid colour keeps the colour but leaves the built-in flags.
    EXPECT_EQ(s->StyleFlags[Style::Strong], kStyleBold);  // flags of the built-in text stay
    EXPECT_EQ(s->StyleColors[Style::Keyword], Rgb(0x01, 0x02, 0x03));
    EXPECT_EQ(s->StyleFlags[Style::Keyword], kStyleBold | kStyleItalic);
    EXPECT_EQ(s->AlternateRow, Rgb(0x11, 0x11, 0x11));
    // Built-in alpha colours were blended over the built-in background, not the file's.
    EXPECT_EQ(s->LineNumber, Rgb(0xCE, 0xD1, 0xD4));
    // Backgrounds are read before the other entries, so their errors come first.
    const std::vector<std::wstring> expected = {
        L"mine.theme, line 13: invalid color",
        L"mine.theme, line 4: invalid color",
        L"mine.theme, line 7: expects #RRGGBB[AA] [bold] [italic]",
        L"mine.theme, line 8: expects #RRGGBB[AA] [bold] [italic]",
    };
    // Unknown sections and unknown style keys add no error lines. Only invalid colours and
    // malformed style values do.
    EXPECT_EQ(errors, expected);
}

} // namespace
} // namespace orlix
