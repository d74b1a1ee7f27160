// The .lng reader and the listing of installed translation files.
#include "uilang/LanguageFiles.h"
#include "uilang/TranslationFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace orlix {
namespace {

using test::TempFolder;
using Strings = std::map<std::wstring, std::wstring>;

// Copies the table into an ordered map, so that EXPECT_EQ compares the entries whatever order
// StringTable iterates in, and a failure prints them sorted.
Strings Sorted(const StringTable& table) { return Strings(table.begin(), table.end()); }

TEST(UnescapeLngText, Escapes)
{
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"plain", L"plain"},
        {L"two\\nlines", L"two\nlines"},
        {L"a\\rb\\tc\\sd", L"a\rb\tc d"},
        {L"X\\=Y", L"X=Y"},
        {L"\\\\", L"\\"},
        {L"\\;\\[", L";["},
        {L"\\N\\S", L"NS"},  // escape letters are lower-case only
        {L"end\\", L"end\\"},
        {L"\\\\n", L"\\n"},  // each backslash consumes the next character
        {L"", L""},
    };
    // Each backslash takes the next character: n, r, t and s become newline, CR, tab and space,
    // and any other character stands for itself. A lone backslash at the end is kept. So "\\\\n"
    // gives one backslash followed by a plain n.
    for (const auto& c : cases) EXPECT_EQ(UnescapeLngText(c.in), c.out) << c.in;
}

struct ReadCase {
    const char* name;
    std::string bytes;
    bool infoOnly;
    const wchar_t* code;
    const wchar_t* language;
    Strings strings;
};

TEST(ReadUiLanguageFile, FormatCases)
{
    // The literal is split after \xa7 because a hex escape would otherwise swallow the following
    // "a". The code is upper-case here and is expected back as "fr".
    const std::string body = "[info]\ncode=FR\nlanguage=Fran\xc3\xa7" "ais\n[strings]\nCancel=Annuler\nFile=Fichier";
    std::string crlf;
    // Turns every LF of the body into CRLF. The body has no final line end, so the result ends
    // without one too.
    for (char c : body) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const Strings french{{L"Cancel", L"Annuler"}, {L"File", L"Fichier"}};
    // infoOnly cases expect empty strings, because the read stops at [strings]. Where a case has
    // no [info] section, both the code and the language stay empty.
    const ReadCase cases[] = {
        {"lf", body + "\n", false, L"fr", L"Fran\u00e7ais", french},
        {"bom, crlf, no final line end", "\xEF\xBB\xBF" + crlf, false, L"fr", L"Fran\u00e7ais", french},
        {"info only stops at strings", body, true, L"fr", L"Fran\u00e7ais", {}},
        {"escaped equals and escapes",
         "[strings]\nX\\=Y=Z\nTwo words=one\\ntwo\nGap=a\\sb\nTab\\t=\\r\nSlash=end\\\n",
         false, L"", L"",
         {{L"X=Y", L"Z"}, {L"Two words", L"one\ntwo"}, {L"Gap", L"a b"}, {L"Tab\t", L"\r"}, {L"Slash", L"end\\"}}},
        {"blanks around = belong to key and value", "[strings]\nCancel = Annuler\n", false, L"", L"",
         {{L"Cancel ", L" Annuler"}}},
        {"empty value ignored, later duplicate wins", "[strings]\nA=\nB=first\nB=second\nC=x\nC=\n", false, L"", L"",
         {{L"B", L"second"}, {L"C", L"x"}}},
        {"headers in any case with trailing text", "[INFO] general\nCODE=de\n[Strings]x\nA=1\n", false, L"de", L"",
         {{L"A", L"1"}}},
        {"leading blank: no header, no comment", "[strings]\nA=1\n [info]\n ;B=2\n", false, L"", L"",
         {{L"A", L"1"}, {L" ;B", L"2"}}},
        {"comments and unknown sections", "; c\n[strings]\n;A=1\n[other]\nB=2\n[strings]\nC=3\n", false, L"", L"",
         {{L"C", L"3"}}},
        {"entries before any header are ignored", "A=1\n[strings]\nB=2\n", false, L"", L"", {{L"B", L"2"}}},
        {"info keys compared whole, values not unescaped",
         "[info]\ncodes=xx\ncode =yy\nlanguage=Na\\sme\nCode=Ab\\C\n", false, L"ab\\c", L"Na\\sme", {}},
        {"line without = ignored", "[strings]\nno equals here\nA=1\n", false, L"", L"", {{L"A", L"1"}}},
        {"escaped key starting with [", "[strings]\n\\[x]=y\n", false, L"", L"", {{L"[x]", L"y"}}},
        {"lone CR inside a line stays", "[strings]\nA=b\rc\n", false, L"", L"", {{L"A", L"b\rc"}}},
        {"empty file", "", false, L"", L"", {}},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        // Every case rewrites the same file name, so no earlier case's bytes can remain.
        const std::wstring path = folder.Write(L"case.lng", c.bytes);
        UiLanguageFile record;
        ASSERT_TRUE(ReadUiLanguageFile(path, record, c.infoOnly)) << c.name;
        EXPECT_EQ(record.Code, c.code) << c.name;
        EXPECT_EQ(record.Language, c.language) << c.name;
        EXPECT_EQ(Sorted(record.Strings), c.strings) << c.name;
    }
}

TEST(ReadUiLanguageFile, FixtureFiles)
{
    UiLanguageFile record;
    // This fixture puts [info] after [strings]. An info-only read stops before reaching the info
    // section, so Code stays empty. A full read finds it.
    ASSERT_TRUE(ReadUiLanguageFile(ORLIX_TEST_DATA L"/lng/info_after_strings.lng", record, true));
    EXPECT_EQ(record.Code, L"");  // the listing never reaches the info section
    ASSERT_TRUE(ReadUiLanguageFile(ORLIX_TEST_DATA L"/lng/info_after_strings.lng", record, false));
    EXPECT_EQ(record.Code, L"late");
    EXPECT_EQ(record.Language, L"Late Info");
    EXPECT_EQ(Sorted(record.Strings), (Strings{{L"Cancel", L"Late"}}));
}

TEST(ReadUiLanguageFile, FailureLeavesRecordUnchanged)
{
    UiLanguageFile record;
    record.Code = L"kept";
    EXPECT_FALSE(ReadUiLanguageFile(ORLIX_TEST_DATA L"/lng/missing.lng", record, false));
    // A folder path fails just like a missing file, and neither touches the record.
    EXPECT_FALSE(ReadUiLanguageFile(ORLIX_TEST_DATA L"/lng", record, false));  // a folder
    EXPECT_EQ(record.Code, L"kept");
}

TEST(ReadUiLanguageFile, SizeLimit)
{
    TempFolder folder;
    const std::string head = "[info]\ncode=big\n[strings]\nA=1\n";
    const size_t limit = static_cast<size_t>(kMaxTranslationFileBytes);
    // The head plus (limit - 1 - head.size()) newlines makes a file of exactly limit - 1 bytes.
    // Appending one more newline gives exactly limit bytes, so the limit itself is already
    // rejected.
    std::string bytes = head + std::string(limit - 1 - head.size(), '\n');
    const std::wstring below = folder.Write(L"below.lng", bytes);
    bytes.push_back('\n');
    const std::wstring at = folder.Write(L"at.lng", bytes);
    bytes.clear();
    // Releases the roughly limit-sized buffer before the reads.
    bytes.shrink_to_fit();

    UiLanguageFile record;
    ASSERT_TRUE(ReadUiLanguageFile(below, record, false));
    EXPECT_EQ(record.Code, L"big");
    EXPECT_EQ(Sorted(record.Strings), (Strings{{L"A", L"1"}}));
    UiLanguageFile rejected;
    // Rejected even in info-only mode, so the size check happens before any parsing, and Code
    // keeps its empty default.
    EXPECT_FALSE(ReadUiLanguageFile(at, rejected, true));
    EXPECT_EQ(rejected.Code, L"");
}

TEST(ListUiLanguageFiles, FixtureFolder)
{
    auto list = ListUiLanguageFiles(ORLIX_TEST_DATA L"/scan/");
    // Sorted by stem so the comparison does not depend on the order the folder listing returns.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.Stem < b.Stem; });
    struct Expected {
        const wchar_t *code, *name, *stem, *file;
    };
    // Left out: Template.lng (the translators' template), extra.lngold (matches *.lng only
    // through its short name) and the folder folder.lng.
    const Expected expected[] = {
        {L"empty_code", L"empty_code", L"empty_code", L"empty_code.lng"},
        {L"fr", L"Fran\u00e7ais", L"french", L"french.lng"},
        {L"info_after_strings", L"info_after_strings", L"info_after_strings", L"info_after_strings.lng"},
        {L"nocode", L"nocode", L"nocode", L"nocode.lng"},
        {L"upper", L"upper", L"upper", L"UPPER.LNG"},
    };
    // Where a file has no code or an empty one, the code falls back to the stem. Where it has no
    // language, the name falls back to the stem. The stem of UPPER.LNG comes back lower-case.
    ASSERT_EQ(list.size(), std::size(expected));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].Code, expected[i].code);
        EXPECT_EQ(list[i].DisplayName, expected[i].name);
        EXPECT_EQ(list[i].Stem, expected[i].stem);
        // The path keeps the file's own case and is joined from the base, "Languages" and a
        // backslash.
        EXPECT_EQ(list[i].Path, std::wstring(ORLIX_TEST_DATA L"/scan/Languages\\") + expected[i].file);
    }
}

TEST(ListUiLanguageFiles, NoFolderGivesNothing)
{
    // Both a base without a Languages folder and an empty base give an empty list rather than
    // failing.
    EXPECT_TRUE(ListUiLanguageFiles(ORLIX_TEST_DATA L"/lng/").empty());  // no Languages folder below
    EXPECT_TRUE(ListUiLanguageFiles(L"").empty());
}

} // namespace
} // namespace orlix
