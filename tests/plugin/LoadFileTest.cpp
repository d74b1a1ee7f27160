// Loading a file: which files are accepted, in which language, with which text, encoding and
// line-end kind; and the settings readers for extensions and code pages.
#include "ChildProcess.h"
#include "CorpusFiles.h"
#include "ReferenceDecoding.h"
#include "SettingsTestSupport.h"

#include "defs/DefinitionRegistry.h"
#include "engine/Document.h"
#include "plugin/LoadFile.h"
#include "plugin/Settings.h"
#include "uilang/AsciiCase.h"
#include "uilang/FilePaths.h"
#include "uilang/UiText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orlix {
namespace {

using test::SettingsScope;
using test::Utf16File;
using test::Utf8;

// A small language for the registry. A Shebang entry is matched against a "#!" first line:
// "python3" matches both "#!/usr/bin/env python3" and "#!/usr/bin/python3".
struct FixtureLang {
    const wchar_t* Name;
    std::vector<std::wstring> Extensions;
    std::vector<std::wstring> FileNames;
    std::vector<std::wstring> Shebang;
};

// Fills the registry with small languages of our own and empties it at the end.
class RegistryScope {
public:
    // Builds a whole new registry and swaps it in, so loading depends only on these languages.
    // Each one goes into the list and into the lookups under every extension and file name, keyed
    // by the strings as given.
    explicit RegistryScope(const std::vector<FixtureLang>& langs)
    {
        DefinitionRegistry fresh;
        for (const FixtureLang& f : langs) {
            auto lang = std::make_shared<Lang>();
            lang->Name = f.Name;
            lang->Extensions = f.Extensions;
            lang->FileNames = f.FileNames;
            lang->Shebang = f.Shebang;
            fresh.Langs.push_back(lang);
            for (const auto& e : f.Extensions) fresh.LangsByExtension[e] = lang;
            for (const auto& n : f.FileNames) fresh.LangsByFileName[n] = lang;
        }
        // The list is kept in name order without regard to ASCII case.
        std::sort(fresh.Langs.begin(), fresh.Langs.end(),
                  [](const LangPtr& a, const LangPtr& b) { return LessAsciiNoCase(a->Name, b->Name); });
        GetRegistry().ReplaceWith(std::move(fresh));
    }
    // Swaps in an empty registry, so later code starts with no languages.
    ~RegistryScope() { GetRegistry().ReplaceWith(DefinitionRegistry{}); }
    // Copying is deleted, because a copy's destructor would empty the registry while the original
    // is still in use.
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;
};

// Registry has no extension, name or "#!" entry, so only a header in the content can pick it.
// Makefile is found only by file name. Text claims txt and, in the extensionless cases, also takes
// text without an extension.
const std::vector<FixtureLang> kLangs = {
    {L"C", {L"c", L"h"}, {}, {}},
    {L"Makefile", {}, {L"makefile"}, {}},
    {L"Python", {L"py"}, {}, {L"python3"}},
    {L"Registry", {}, {}, {}},
    {L"Text", {L"txt"}, {}, {}},
    {L"TypeScript", {L"ts"}, {}, {}},
};

std::string Repeat(const std::string& unit, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i) out += unit;
    return out;
}

// One file to write, load and check. When Lang is null the file must be declined, and the other
// fields are not looked at.
struct LoadCase {
    const wchar_t* Name;   // relative to the settings folder
    std::string Bytes;
    const wchar_t* Settings;  // lines under [Orlix]
    const wchar_t* Lang;   // null: declined
    std::wstring Text;
    // The expected encoding and line-end kind when a case leaves them out.
    const wchar_t* Encoding = L"ASCII";
    LineEndKind LineEnd = LineEndKind::Crlf;
};

// The line-end kind that a viewer shows for the text: its Document counts the breaks.
LineEndKind KindOfText(const std::wstring& text)
{
    // The text goes into a Document with the plain text language, and the kind comes from the
    // breaks it records; an empty text gives Crlf.
    Document doc;
    doc.SetText(text, *PlainTextLang(), 4);
    return LineEndKindOf(doc.Breaks);
}

void RunLoadCases(const std::vector<LoadCase>& cases)
{
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(Utf8(c.Name));
        // The settings bytes are held in a local declared before the scope, which keeps only their
        // address.
        const std::string ini = SettingsScope::Lines(c.Settings);
        SettingsScope scope(&ini);
        const std::wstring name = c.Name;
        // A name with a backslash gets its folder made first, so "dir.d\\README" lands in a folder
        // whose name has a dot.
        if (const size_t slash = name.rfind(L'\\'); slash != std::wstring::npos) scope.Folder().Folder(name.substr(0, slash));
        const std::wstring path = scope.Folder().Write(name, c.Bytes);
        LoadedFile file;
        const bool accepted = LoadFile(path, file);
        // ASSERT returns from this function, so a wrong acceptance ends the whole run of cases.
        ASSERT_EQ(accepted, c.Lang != nullptr);
        if (!accepted) continue;
        ASSERT_NE(file.Lang, nullptr);
        EXPECT_EQ(file.Lang->Name, c.Lang);
        EXPECT_EQ(file.Text, c.Text);
        EXPECT_EQ(file.Encoding, c.Encoding);
        EXPECT_EQ(KindOfText(file.Text), c.LineEnd);
    }
}

TEST(LoadFile, AcceptsByNameExtensionFirstLineAndHeader)
{
    RegistryScope registry(kLangs);
    // Extensions match in any case ("Main.C"). A "#!" first line picks Python even with CR line
    // ends or an unknown extension. ".py" counts as the extension py, while ".bashrc" is declined.
    // The registry header is found in plain, lower-case and UTF-16 text. ExcludeExtensions
    // declines a claimed extension written as "*.C" or a bare "txt".
    RunLoadCases({
        {L"main.c", "int x;\r\nint y;\r\n", L"", L"C", L"int x;\r\nint y;\r\n"},
        {L"Main.C", "x", L"", L"C", L"x"},
        {L"Makefile", "all:\n\techo\n", L"", L"Makefile", L"all:\n\techo\n", L"ASCII", LineEndKind::Lf},
        {L"script", "#!/usr/bin/env python3\rprint(1)\r", L"", L"Python", L"#!/usr/bin/env python3\rprint(1)\r",
         L"ASCII", LineEndKind::Cr},
        {L"tool.tool", "#!/usr/bin/python3\n", L"", L"Python", L"#!/usr/bin/python3\n", L"ASCII", LineEndKind::Lf},
        {L".py", "pass", L"", L"Python", L"pass"},
        {L"export.dat", "REGEDIT4\r\n[HKEY_CURRENT_USER]\r\n", L"", L"Registry",
         L"REGEDIT4\r\n[HKEY_CURRENT_USER]\r\n"},
        {L"export.reg16", Utf16File(L"Windows Registry Editor Version 5.00\r\n"), L"", L"Registry",
         L"Windows Registry Editor Version 5.00\r\n", L"UTF-16 LE"},
        {L"lower.dat", "regedit4\n", L"", L"Registry", L"regedit4\n", L"ASCII", LineEndKind::Lf},
        // Excluded even though a language claims it.
        {L"main.c", "int x;", L"ExcludeExtensions=*.C; txt", nullptr, L""},
        {L"notes.xyz", "plain words", L"", nullptr, L""},
        {L".bashrc", "alias x=y", L"", nullptr, L""},
    });
}

TEST(LoadFile, ExtensionlessFiles)
{
    RegistryScope registry(kLangs);
    // A file without extension opens as Text, also inside a dotted folder and in UTF-16 holding a
    // zero character. It is declined when zero bytes show up early, when it is empty, or when
    // ExtensionlessText=0 is set.
    RunLoadCases({
        {L"README", "Hello\nworld\n", L"", L"Text", L"Hello\nworld\n", L"ASCII", LineEndKind::Lf},
        {L"dir.d\\README", "Hello", L"", L"Text", L"Hello"},
        {L"wide", Utf16File(std::wstring(L"A\0B", 3)), L"", L"Text", std::wstring(L"A\0B", 3), L"UTF-16 LE"},
        {L"blob", std::string("MZ\x90\x00\x03", 5), L"", nullptr, L""},
        {L"README", "Hello", L"ExtensionlessText=0", nullptr, L""},
        {L"empty", "", L"", nullptr, L""},
        // The zero byte lies beyond the first look.
        {L"late", Repeat("a", 600) + std::string(1, '\0'), L"", L"Text", std::wstring(600, L'a') + L'\0'},
    });
    // With no Text language registered, an extensionless file still opens with PlainTextLang,
    // which the case above shows is named Text.
    RegistryScope withoutText({{L"C", {L"c"}, {}, {}}});
    RunLoadCases({{L"README", "Hello", L"", L"Text", L"Hello"}});
    LoadedFile file;
    SettingsScope scope;
    ASSERT_TRUE(LoadFile(scope.Folder().Write(L"NOTES", "x"), file));
    EXPECT_EQ(file.Lang, PlainTextLang());
}

TEST(LoadFile, RegistryHeaderWithoutARegistryLanguageIsDeclined)
{
    RegistryScope registry({{L"C", {L"c"}, {}, {}}});
    // The REGEDIT4 header alone is not enough; without a Registry language the file is declined.
    RunLoadCases({{L"export.dat", "REGEDIT4\r\n", L"", nullptr, L""}});
}

TEST(LoadFile, BinaryContentBehindAClaimedExtensionIsDeclined)
{
    RegistryScope registry(kLangs);
    // Bytes with zeros early in them, behind the ts extension that TypeScript claims.
    const std::string video = std::string("\x47\x40\x11\x10\x00\x42\xF0\x25", 8) + Repeat("\x47\xFF", 200);
    // Zeros at every other place read as UTF-16 without a mark: zeros after each letter give LE,
    // zeros before them give BE. A zero that first comes after 512 characters does not make a file
    // binary.
    RunLoadCases({
        {L"clip.ts", video, L"", nullptr, L""},
        // UTF-16 text is not binary, with or without a byte-order mark.
        {L"wide.ts", Utf16File(L"let x;"), L"", L"TypeScript", L"let x;", L"UTF-16 LE"},
        {L"bare.c", std::string("i\0n\0t\0", 6), L"", L"C", L"int", L"UTF-16 LE"},
        {L"big.c", std::string("\0i\0n", 4), L"", L"C", L"in", L"UTF-16 BE"},
        {L"late.c", Repeat("x", 512) + std::string(1, '\0'), L"", L"C", std::wstring(512, L'x') + L'\0'},
    });
}

TEST(LoadFile, TextEncodingAndLineEnds)
{
    RegistryScope registry(kLangs);
    // An empty file with a claimed extension opens with empty text. Leading marks are stripped,
    // repeated ones too, and their kind names the encoding. With DetectEncoding=0 the settings'
    // code page decodes: 1251 gives Windows-1251, an unknown page falls back to Windows-1252, and
    // [Codepages] entries for the last extension apply, 1201 giving UTF-16 BE and 437 giving
    // CP437.
    RunLoadCases({
        {L"empty.c", "", L"", L"C", L""},
        {L"bom.c", "\xEF\xBB\xBFint", L"", L"C", L"int", L"UTF-8 BOM"},
        // A mark that the decoded text would still begin with is dropped too.
        {L"twice.c", "\xEF\xBB\xBF\xEF\xBB\xBFx", L"", L"C", L"x", L"UTF-8 BOM"},
        {L"thrice.c", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBFx\xC3\xA4", L"", L"C", L"x\u00E4", L"UTF-8 BOM"},
        {L"thrice16.c", std::string("\xFF\xFE\xFF\xFE\xFF\xFEx\0", 8), L"", L"C", L"x", L"UTF-16 LE"},
        {L"wide.c", Utf16File(L"\xFEFF" L"a\nb"), L"", L"C", L"a\nb", L"UTF-16 LE", LineEndKind::Lf},
        {L"utf8.c", "\xC3\xA4\r\n", L"", L"C", L"\u00E4\r\n", L"UTF-8"},
        {L"mixed.c", "a\r\nb\nc\r\n", L"", L"C", L"a\r\nb\nc\r\n", L"ASCII", LineEndKind::Mixed},
        {L"mixed2.c", "a\rb\r\n", L"", L"C", L"a\rb\r\n", L"ASCII", LineEndKind::Mixed},
        {L"lf.c", "a\nb", L"", L"C", L"a\nb", L"ASCII", LineEndKind::Lf},
        {L"cr.c", "a\rb\r", L"", L"C", L"a\rb\r", L"ASCII", LineEndKind::Cr},
        {L"none.c", "ab", L"", L"C", L"ab"},
        // The default code page reaches the decoder; unknown ones never leave the text empty.
        {L"cyr.txt", "\xC0\xC1", L"DefaultCodepage=1251\r\nDetectEncoding=0", L"Text", L"\u0410\u0411",
         L"Windows-1251"},
        {L"odd.txt", "\xC0\xC1", L"DefaultCodepage=12345\r\nDetectEncoding=0", L"Text", L"\u00C0\u00C1",
         L"Windows-1252"},
        {L"be.txt", "\xC0\xC1", L"DetectEncoding=0\r\n[Codepages]\r\n1201=txt", L"Text", L"\uC0C1", L"UTF-16 BE"},
        {L"dos.nfo.txt", "\xC9\xCD", L"DetectEncoding=0\r\n[Codepages]\r\n437=txt", L"Text", L"\u2554\u2550",
         L"CP437"},
    });
}

TEST(LoadFile, MissingFilesAndFoldersAreDeclined)
{
    RegistryScope registry(kLangs);
    SettingsScope scope;
    LoadedFile file;
    EXPECT_FALSE(LoadFile(scope.Folder().Path() + L"\\absent.c", file));
    // A folder named like a C file is declined, as is the empty path below.
    EXPECT_FALSE(LoadFile(scope.Folder().Folder(L"folder.c"), file));
    EXPECT_FALSE(LoadFile(L"", file));
}

// Line ends far into a text, just before, on and after the edges of the blocks it is counted in.
TEST(LoadFile, LineEndKindOfLongTexts)
{
    // Three blocks of 4096 characters. The early break lands before, across and after the first
    // edge; the late break lands across the second edge and at the very end.
    const std::wstring filler(4096 * 3, L'x');
    // In "LF CR" the two characters are not a pair; they count as a lone LF and a lone CR.
    const struct {
        const wchar_t* name;
        std::wstring first, second;  // the one break early on, the other late
        LineEndKind kind;
    } cases[] = {
        {L"CR LF, then CR LF", L"\r\n", L"\r\n", LineEndKind::Crlf},
        {L"LF, then LF", L"\n", L"\n", LineEndKind::Lf},
        {L"CR, then CR", L"\r", L"\r", LineEndKind::Cr},
        {L"CR LF, then LF", L"\r\n", L"\n", LineEndKind::Mixed},
        {L"CR LF, then CR", L"\r\n", L"\r", LineEndKind::Mixed},
        {L"LF, then CR", L"\n", L"\r", LineEndKind::Mixed},
        {L"CR, then LF CR", L"\r", L"\n\r", LineEndKind::Mixed},
    };
    for (const auto& c : cases) {
        for (const size_t at : {size_t{0}, size_t{4094}, size_t{4095}, size_t{4096}, size_t{6000}}) {
            for (const size_t late : {size_t{8190}, size_t{8191}, size_t{12286}, size_t{12287}}) {
                std::wstring text = filler;
                // Each replace overwrites as many characters as it writes, so the length stays the
                // same unless a break starts at the last character.
                text.replace(late, c.second.size(), c.second);
                text.replace(at, c.first.size(), c.first);
                EXPECT_EQ(KindOfText(text), c.kind)
                    << std::wstring(c.name).c_str() << " at " << at << " and " << late;
            }
        }
    }
    // Only one kind, a pair across every block edge: never Mixed.
    std::wstring pairs;
    while (pairs.size() < 5 * 4096) pairs += L"abc\r\n";
    EXPECT_EQ(KindOfText(pairs), LineEndKind::Crlf);
    // One trailing lone CR is enough to make the kind Mixed.
    EXPECT_EQ(KindOfText(pairs + L"\r"), LineEndKind::Mixed);
    EXPECT_EQ(KindOfText(L"\r\n\r\r\n"), LineEndKind::Mixed);
    EXPECT_EQ(KindOfText(L"\n"), LineEndKind::Lf);
    EXPECT_EQ(KindOfText(L"\r"), LineEndKind::Cr);
    // A text without breaks counts as Crlf.
    EXPECT_EQ(KindOfText(L""), LineEndKind::Crlf);
}

// The line-end kind by counting lone CRs, CR LF pairs and lone LFs.
LineEndKind CountedLineEnds(const std::wstring& text)
{
    // Counts breaks without Document, as a reference for KindOfText.
    std::size_t cr = 0, crlf = 0, lf = 0;
    // A CR followed by LF counts once as a pair and the LF is skipped, so it never counts as a
    // lone LF too.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n') ++lf;
        else if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++crlf, ++i;
        else if (text[i] == L'\r') ++cr;
    }
    // Adding the three bool tests counts how many kinds occur; more than one is Mixed.
    if ((cr > 0) + (crlf > 0) + (lf > 0) > 1) return LineEndKind::Mixed;
    // No break at all gives Crlf, matching KindOfText on an empty text.
    return lf ? LineEndKind::Lf : cr ? LineEndKind::Cr : LineEndKind::Crlf;
}

// Real files open with the text and the encoding name of the reference decoding, and with the
// line-end kind that counting its breaks gives.
TEST(LoadFile, RealFilesAsTheReference)
{
    const std::vector<std::wstring> files = test::CorpusFiles();
    // One language claims every lower-cased extension in the corpus, and Text takes files without
    // one, so acceptance depends only on the content.
    FixtureLang claimsAll{L"Corpus", {}, {}, {}};
    for (const std::wstring& path : files) {
        const std::wstring name = FileNameOf(path);
        if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos)
            claimsAll.Extensions.push_back(ToLower(name.substr(dot + 1)));
    }
    RegistryScope registry({claimsAll, {L"Text", {}, {}, {}}});
    SettingsScope scope;
    std::size_t opened = 0;
    for (const std::wstring& path : files) {
        SCOPED_TRACE(Utf8(path));
        LoadedFile file;
        if (!LoadFile(path, file)) continue;  // binary content
        ++opened;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(ReadFileBytes(path, bytes, kMaxShownFileBytes));
        // The reference decodes the same bytes with the default code page the settings give for
        // this path, and drops leading marks.
        const test::ReferenceDecoding reference =
            test::ReferenceDecode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0, true,
                                  DefaultCodePageFor(path), kDecodeDropLeadingMark);
        EXPECT_EQ(file.Encoding, reference.Encoding);
        // Comparing with == inside ASSERT_TRUE keeps a failure from printing both whole texts.
        ASSERT_TRUE(file.Text == reference.Text);
        // The line-end kind must match plain counting over the reference text.
        EXPECT_EQ(KindOfText(file.Text), CountedLineEnds(reference.Text));
    }
    // More than half the files must open, so the comparison cannot pass by declining nearly
    // everything.
    EXPECT_GT(opened, files.size() / 2);
}

TEST(LoadFile, LineEndNames)
{
    EXPECT_STREQ(LineEndName(LineEndKind::Crlf), L"CRLF");
    EXPECT_STREQ(LineEndName(LineEndKind::Lf), L"LF");
    EXPECT_STREQ(LineEndName(LineEndKind::Cr), L"CR");
    EXPECT_STREQ(LineEndName(LineEndKind::Mixed), L"Mixed");
    // The interface language is chosen once per process: German needs a fresh one.
    const test::ChildResult german = test::RunChildTest("LoadFileChild.DISABLED_MixedInGerman", {});
    EXPECT_TRUE(german.Passed()) << german.Output;
}

TEST(LoadFileChild, DISABLED_MixedInGerman)
{
    test::TempFolder plugin;
    SetPluginModuleFile(plugin.Path() + L"\\Orlix.wlx64");
    SetUserUiLanguageOverride(0x0407);
    // Mixed is translated, while LF keeps its name.
    EXPECT_STREQ(LineEndName(LineEndKind::Mixed), L"Gemischt");
    EXPECT_STREQ(LineEndName(LineEndKind::Lf), L"LF");
    SetPluginModuleFile(L"");
}

TEST(ExtensionInList, EntriesSeparatorsAndPrefixes)
{
    struct Case {
        // When absent, no TestList line is written, so the default list applies.
        std::optional<std::wstring> List;  // absent: the key is missing
        const wchar_t* Path;
        bool Expected;
    };
    const wchar_t* kDefault = L"nfo diz ans";
    // Entries split at semicolons, commas, blanks and tabs. Leading stars and dots are dropped, so
    // "*.log", ".TMP" and "**..md" each name an extension, and case is ignored. Only the file
    // name's extension counts, not a dotted folder with either slash, and a trailing dot or no dot
    // gives none. Entries made only of stars and dots match nothing. An empty value is an empty
    // list, while a missing key uses the default.
    const Case cases[] = {
        {L"*.log; .TMP,bak", L"C:\\logs\\a.LOG", true},
        {L"*.log; .TMP,bak", L"C:\\logs\\a.tmp", true},
        {L"*.log; .TMP,bak", L"a.bak", true},
        {L"*.log; .TMP,bak", L"C:\\logs\\a.log.txt", false},
        {L"*.log; .TMP,bak", L"C:\\dir.log\\file", false},
        {L"*.log; .TMP,bak", L"c:/dir.log/file", false},
        {L"*.log; .TMP,bak", L"C:\\logs\\a.", false},
        {L"*.log; .TMP,bak", L"C:\\logs\\log", false},
        {L"*, ., *.,;;", L"C:\\x\\a.b", false},
        {L"*, ., *.,;;", L"C:\\x\\a.", false},
        {L"**..md\ttxt", L"C:\\x\\a.MD", true},
        {L"**..md\ttxt", L"C:\\x\\a.txt", true},
        {L"", L"C:\\x\\a.nfo", false},
        {std::nullopt, L"C:\\x\\a.DIZ", true},
        {std::nullopt, L"C:\\x\\a.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.List ? *c.List : L"<missing>") + " " + Utf8(c.Path));
        const std::string ini = SettingsScope::Lines(c.List ? L"TestList=" + *c.List + L"\r\n" : L"");
        SettingsScope scope(&ini);
        EXPECT_EQ(ExtensionInList(c.Path, L"TestList", kDefault), c.Expected);
    }
}

TEST(DefaultCodePageFor, SettingBuiltInAndSection)
{
    struct Case {
        const wchar_t* Lines;
        const wchar_t* Path;
        std::int32_t Expected;
    };
    // With no setting the result is 0. DefaultCodepage applies to any file, even one without
    // extension, but 12345 and -1251 give 0. nfo, diz, asc and ans get 437 over DefaultCodepage,
    // and [Codepages] beats both. Lines with 0, a leading ";", a non-number or an out-of-range
    // page are ignored. Of two valid txt lines, the later one, 866, is taken. Only the last
    // extension counts: a.txt.bak falls back to DefaultCodepage, and "a." gets 0.
    const Case cases[] = {
        {L"", L"C:\\x\\a.txt", 0},
        {L"DefaultCodepage=1251", L"C:\\x\\a.txt", 1251},
        {L"DefaultCodepage=12345", L"C:\\x\\a.txt", 0},
        {L"DefaultCodepage=-1251", L"C:\\x\\a.txt", 0},
        {L"DefaultCodepage=1251", L"C:\\x.y\\noext", 1251},
        {L"", L"C:\\x\\a.nfo", 437},
        {L"DefaultCodepage=1252", L"C:\\x\\a.NFO", 437},
        {L"", L"C:\\x\\a.diz", 437},
        {L"", L"C:\\x\\a.asc", 437},
        {L"", L"C:\\x\\a.ans", 437},
        {L"DefaultCodepage=1252\r\n[Codepages]\r\n850=nfo", L"C:\\x\\a.nfo", 850},
        {L"[Codepages]\r\n1251=txt\r\n866=*.TXT", L"C:\\x\\a.txt", 866},
        {L"[Codepages]\r\n1251=txt\r\n0=txt\r\n;866=txt\r\nabc=txt", L"C:\\x\\a.txt", 1251},
        {L"[Codepages]\r\n1251=txt\r\n99999=txt\r\n-866=txt", L"C:\\x\\a.txt", 1251},
        {L"[Codepages]\r\n65001=txt\r\n1200=log", L"C:\\x\\a.txt", 65001},
        {L"[Codepages]\r\n65001=txt\r\n1200=log", L"C:\\x\\a.log", 1200},
        {L"[Codepages]\r\n1251 = .md, *.txt;log", L"C:\\x\\a.md", 1251},
        {L"[Codepages]\r\n1251 = .md, *.txt;log", L"C:\\x\\a.log", 1251},
        {L"DefaultCodepage=1250\r\n[Codepages]\r\n866=txt", L"C:\\x\\a.txt.bak", 1250},
        {L"[Codepages]\r\n866=txt", L"C:\\x\\a.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.Lines) + " " + Utf8(c.Path));
        const std::string ini = SettingsScope::Lines(c.Lines);
        SettingsScope scope(&ini);
        EXPECT_EQ(DefaultCodePageFor(c.Path), c.Expected);
    }
    // Before the settings place is settled nothing is read.
    ResetSettingsPathForTesting();
    // The built-in 437 for nfo needs no settings file, so it still comes back.
    EXPECT_EQ(DefaultCodePageFor(L"C:\\x\\a.nfo"), 437);
    // The section reader has nothing to read and gives 0.
    EXPECT_EQ(CodePageFromSection(L"nfo"), 0);
}

} // namespace
} // namespace orlix
