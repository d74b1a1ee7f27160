// The definition-file reader, its text functions and the form of definition errors.
#include "defs/DefinitionError.h"
#include "defs/IniFile.h"
#include "defs/TextDecoding.h"
#include "defs/TextFunctions.h"
#include "uilang/UiText.h"

#include "ChildProcess.h"
#include "TempFolder.h"
#include "Timing.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace orlix {
namespace {

using test::TempFolder;

// Renders each entry as "line [section] key = value" on its own line, converting the wide fields
// with test::Utf8. One string comparison then checks line numbers, sections, keys and values
// together, and a failure prints the whole list. An empty vector gives an empty string.
std::string Describe(const std::vector<IniEntry>& entries)
{
    std::string out;
    for (const auto& e : entries)
        out += std::to_string(e.Line) + " [" + test::Utf8(e.Section) + "] " + test::Utf8(e.Key) + " = " +
               test::Utf8(e.Value) + "\n";
    return out;
}

// One definition text in three encodings must read alike.
const wchar_t kDefinition[] =
    L"; a colour scheme\r\n"
    L"[ Scheme ]\r\n"
    L"Name = D\u00FCster \u00E9t\u00E9\r\n"
    L"  Key.Name_1 = Some Value  \r\n"
    L"\r\n"
    L"my key = x\r\n"
    L"=starts with equals\r\n"
    L"[Lines\r\n"
    L"  ; indented comment\r\n"
    L"[Syntax]\r\n"
    L"Keyword=#0000FF bold\r\n"
    L"Gr\u00F6\u00DFe=1\r\n"
    L"empty=\r\n"
    L"a=b=c\r\n"
    L"free words line\r\n";

const char kExpected[] =
    "3 [scheme] name = D\xC3\xBCster \xC3\xA9t\xC3\xA9\n"
    "4 [scheme] key.name_1 = Some Value\n"
    "6 [scheme]  = my key = x\n"
    "7 [scheme]  = =starts with equals\n"
    "8 [scheme]  = [Lines\n"
    "11 [syntax] keyword = #0000FF bold\n"
    "12 [syntax] gr\xC3\xB6\xC3\x9F" "e = 1\n"  // letters beyond ASCII are key characters; case maps ASCII only
    "13 [syntax] empty = \n"
    "14 [syntax] a = b=c\n"
    "15 [syntax]  = free words line\n";

// Uses the usual two calls: the first, with no output buffer, returns the byte count n, and the
// second fills a string of exactly n bytes. An empty text gives n of 0 and so an empty string.
std::string Encode(const std::wstring& text, UINT codePage)
{
    const int n = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Writes the FF FE mark, then each 16-bit unit low byte first. wchar_t is 16 bits on Windows, so
// characters beyond the basic plane already arrive as surrogate pairs.
std::string Utf16Le(const std::wstring& text)
{
    std::string out = "\xFF\xFE";
    for (wchar_t c : text) {
        out += char(c & 0xFF);
        out += char(c >> 8);
    }
    return out;
}

// Two of the four inputs carry no mark, so the reader must tell UTF-8 from Windows-1252 by the
// bytes alone for all four outputs to match.
TEST(ReadIniFile, SameEntriesInEveryEncoding)
{
    TempFolder folder;
    const std::wstring text = kDefinition;
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"UTF-16 LE with mark", Utf16Le(text)},
        {"UTF-8", test::Utf8(text)},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + test::Utf8(text)},
        {"Windows-1252", Encode(text, 1252)},
    };
    for (const auto& f : files) {
        std::vector<IniEntry> entries;
        // Every case writes the same file name, replacing the previous bytes; f.name labels a
        // failure with its encoding.
        ASSERT_TRUE(ReadIniFile(folder.Write(L"scheme.theme", f.bytes), entries)) << f.name;
        EXPECT_EQ(Describe(entries), kExpected) << f.name;
    }
}

TEST(ReadIniFile, LinesAndMarks)
{
    TempFolder folder;
    std::vector<IniEntry> entries;
    // LF-only lines, a stray mark at a line start (skipped), a final line without a line end.
    ASSERT_TRUE(ReadIniFile(folder.Write(L"a.syntax", "\xEF\xBB\xBF" "a=1\n\xEF\xBB\xBF" "b=2\n;c\nd=4"), entries));
    EXPECT_EQ(Describe(entries), "1 [] a = 1\n4 [] d = 4\n");

    entries.clear();
    // A placeholder entry shows that ReadIniFile appends: an empty file succeeds and adds nothing,
    // so the size stays 1.
    entries.push_back({});  // entries are appended
    ASSERT_TRUE(ReadIniFile(folder.Write(L"empty.syntax", ""), entries));
    EXPECT_EQ(entries.size(), 1u);

    // A file that cannot be opened returns false and leaves the vector as it was.
    EXPECT_FALSE(ReadIniFile(folder.Path() + L"\\missing.syntax", entries));
    EXPECT_EQ(entries.size(), 1u);
}

TEST(ReadIniFile, ReadsOnlyTheFirstFourMebibytes)
{
    TempFolder folder;
    const size_t cap = size_t(kMaxDefinitionFileBytes);
    // UTF-8 text cut by the cap inside its last character: it still reads as UTF-8.
    std::string bytes = "[s]\nfirst=\xC3\xA9t\xC3\xA9\n";
    // The padding leaves the text 8 bytes short of the cap. "\nlast=x" takes 7 of them, so the
    // pushed 0xC3 lands at index cap - 1 and its continuation byte at index cap, just outside what
    // is read.
    bytes.append(cap - 8 - bytes.size(), ';');
    bytes.append("\nlast=x");
    bytes.push_back('\xC3');  // the last byte within the cap
    bytes.push_back('\xA9');
    bytes.append("\nbeyond=1\n");
    ASSERT_EQ(static_cast<unsigned char>(bytes[cap - 1]), 0xC3u);
    std::vector<IniEntry> entries;
    ASSERT_TRUE(ReadIniFile(folder.Write(L"big.syntax", bytes), entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Value, L"\u00E9t\u00E9");
    EXPECT_EQ(entries[1].Key, L"last");
    EXPECT_EQ(entries[1].Value, L"x");  // the cut character is dropped
    EXPECT_EQ(entries[1].Line, 4);
}

// Every entry names its section; a long section name over many lines must not cost their
// product (a 32,000-character name over 8,000 lines at the larger size).
TEST(ParseIniText, ALongSectionNameCostsItsLengthOnce)
{
    // ExpectLinear calls the lambda for sizes n. Each text is a header of n characters followed by
    // n / 4 "k=v" lines, so copying the section text into every entry would grow with n squared.
    // The last entry also shows the section name lowercased.
    test::ExpectLinear("long section name", 2000, [](size_t n) {
        std::wstring text = L"[" + std::wstring(n, L'S') + L"]\n";
        const size_t lines = n / 4;
        for (size_t i = 0; i < lines; ++i) text += L"k=v\n";
        std::vector<IniEntry> entries;
        ParseIniText(text, entries);
        ASSERT_EQ(entries.size(), lines);
        EXPECT_EQ(entries.back().Section, std::wstring(n, L's'));
    });
}

TEST(TextFunctions, TrimAndWords)
{
    // Trim removes ASCII blanks and line ends, U+00A0 and U+3000 from both ends but keeps inner
    // blanks; a text of blanks trims to empty. SplitWords splits at the same blanks and drops
    // empty pieces, and StripSpaces removes them everywhere.
    EXPECT_EQ(Trim(L" \t\u00A0 x y \r\n\u3000"), L"x y");
    EXPECT_EQ(Trim(L"   "), L"");
    EXPECT_EQ(SplitWords(L"  one\ttwo \u00A0three  "), (std::vector<std::wstring>{L"one", L"two", L"three"}));
    EXPECT_TRUE(SplitWords(L" \t ").empty());
    EXPECT_EQ(StripSpaces(L" a b\tc\u00A0d "), L"abcd");
}

TEST(TextFunctions, IsBlankTakesTheSpaceClass)
{
    // The empty text counts as blank. Besides ASCII white space, U+00A0, U+0085, U+3000 and U+2003
    // are blank, while U+00B7 or any letter makes the text non-blank.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"", true},           {L" ", true},      {L"\t\r\n\v\f", true}, {L"\u00A0\u0085", true},
        {L"\u3000\u2003", true}, {L" x ", false},    {L"\u00B7", false},     {L"  \u00E9", false},
    };
    for (const auto& [text, blank] : cases) EXPECT_EQ(IsBlank(text), blank) << text;
}

TEST(TextFunctions, StripSpacesUnescape)
{
    // Literal blanks are removed, yet "\s" and "\t" still yield a space and a tab. "\\" gives one
    // backslash and "\=" gives "=". A backslash before any other character, such as uppercase S,
    // keeps only that character, and a backslash at the end stays.
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"\\s\\t x", L" \tx"},
        {L"( ) [ ]", L"()[]"},
        {L"\\n\\r", L"\n\r"},
        {L"\\\\ \\=", L"\\="},
        {L"a\\", L"a\\"},
        {L"\\S\\T", L"ST"},
    };
    for (const auto& c : cases) EXPECT_EQ(StripSpacesUnescape(c.in), c.out) << testing::PrintToString(std::wstring(c.in));
}

TEST(TextFunctions, ParseBool)
{
    // Values are trimmed and compared without regard to case against 1, yes, true, on and ja.
    // Anything else is false, including 2, a single y, a trailing mark and words with inner
    // blanks.
    for (const wchar_t* yes : {L"1", L" YES ", L"true", L"On", L"ja", L"\tJA\r"}) EXPECT_TRUE(ParseBool(yes)) << yes;
    for (const wchar_t* no : {L"", L"0", L"2", L"no", L"off", L"yes!", L"y", L"t rue"}) EXPECT_FALSE(ParseBool(no)) << no;
}

TEST(TextFunctions, ParsePairs)
{
    using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;
    // Words are split at blanks, and each word at its first colon. The key is lowercased and the
    // value kept as written. Words with an empty key, an empty value or no colon are dropped, so
    // ":x", "y:" and "plain" give nothing.
    EXPECT_EQ(ParsePairs(L"Script:JS  style:Css :x y: plain"), (Pairs{{L"script", L"JS"}, {L"style", L"Css"}}));
    EXPECT_EQ(ParsePairs(L"A:b:C"), (Pairs{{L"a", L"b:C"}}));
    EXPECT_TRUE(ParsePairs(L"").empty());
}

TEST(TextFunctions, ParseNumber)
{
    // Leading blanks and one sign are skipped, then ASCII digits are read up to the first other
    // character. No digits give 0, and values outside the 32-bit range clamp to INT32_MIN or
    // INT32_MAX instead of wrapping.
    const struct {
        const wchar_t* text;
        std::int32_t value;
    } cases[] = {
        {L"42", 42},
        {L"  -17px", -17},
        {L"+8", 8},
        {L"", 0},
        {L"abc", 0},
        {L"-", 0},
        {L"12 34", 12},
        {L"2147483647", INT32_MAX},
        {L"2147483648", INT32_MAX},
        {L"-2147483648", INT32_MIN},
        {L"-99999999999999999999", INT32_MIN},
        {L"99999999999999999999", INT32_MAX},
        {L"\u0663", 0},  // only ASCII digits
    };
    for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << testing::PrintToString(std::wstring(c.text));
}

TEST(FormatDefinitionError, English)
{
    // This test needs the process to run in English; the German form is checked in a child
    // process.
    ASSERT_EQ(UiLanguageCode(), L"en");
    // Only the part after the last backslash or slash is shown, and a line of 0 or below leaves
    // out the line part.
    EXPECT_EQ(FormatDefinitionError(L"C:\\x\\Syntaxes\\c.syntax", 12, L"unknown key"), L"c.syntax, line 12: unknown key");
    EXPECT_EQ(FormatDefinitionError(L"Themes/dark.theme", 0, L"cannot be read"), L"dark.theme: cannot be read");
    EXPECT_EQ(FormatDefinitionError(L"c.syntax", -1, L"m"), L"c.syntax: m");
}

TEST(FormatDefinitionError, GermanInAFreshProcess)
{
    // Runs the DISABLED_ child in a fresh process with ORLIX_TEST_UILANG in its environment.
    // googletest skips DISABLED_ tests in an ordinary run.
    const auto result = test::RunChildTest("FormatDefinitionErrorChild.DISABLED_German", {{L"ORLIX_TEST_UILANG", L"0407"}});
    EXPECT_TRUE(result.Passed()) << result.Output;
}

TEST(FormatDefinitionErrorChild, DISABLED_German)
{
    // The variable is read as a hexadecimal number and narrowed to 16 bits before any message is
    // formatted.
    SetUserUiLanguageOverride(static_cast<std::uint16_t>(std::wcstoul(test::EnvValue(L"ORLIX_TEST_UILANG").c_str(), nullptr, 16)));
    EXPECT_EQ(FormatDefinitionError(L"C:\\x\\c.syntax", 12, L"unbekannter Schl\u00FCssel"),
              L"c.syntax, Zeile 12: unbekannter Schl\u00FCssel");
    EXPECT_EQ(FormatDefinitionError(L"c.syntax", 0, L"m"), L"c.syntax: m");
}

} // namespace
} // namespace orlix
