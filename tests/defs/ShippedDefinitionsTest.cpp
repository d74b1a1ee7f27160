// The Syntaxes and Themes folders that ship with the plugin, loaded as the plugin loads them:
// they load without error lines, every language can be reached, the sample of each language
// is coloured as its table of expected styles says and survives the formatter, every theme is
// legible, and the default scheme names resolve to the built-in colours.
// The registry and the interface language exist once per process, so everything that loads
// the shipped folders runs in a child process whose plugin module is said to lie in the
// repository root.
#include "defs/DefinitionFolders.h"
#include "TestFiles.h"
#include "defs/DefinitionLoader.h"
#include "defs/DefinitionRegistry.h"
#include "defs/DetectString.h"
#include "defs/IniFile.h"
#include "defs/LangChoice.h"
#include "defs/Scheme.h"
#include "defs/TextDecoding.h"
#include "defs/TextFunctions.h"
#include "engine/Beautify.h"
#include "engine/Document.h"
#include "engine/Tokenizer.h"
#include "plugin/Settings.h"
#include "uilang/PluginModule.h"
#include "uilang/UiText.h"

#include "ChildProcess.h"
#include "StyleLetters.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace orlix {
namespace {

// The parent's test runs the child's, which loads the shipped folders.
#define SHIPPED_SCENARIO(Name)                                                                 \
    TEST(ShippedDefinitions, Name)                                                             \
    {                                                                                          \
        const auto result = test::RunChildTest("ShippedDefinitionsChild.DISABLED_" #Name, {}); \
        EXPECT_TRUE(result.Passed()) << result.Output;                                         \
    }                                                                                          \
    TEST(ShippedDefinitionsChild, DISABLED_##Name)

// A style colour closer than this in every channel cannot be told from its background.
constexpr int kMinChannelDistance = 13;
constexpr std::uint16_t kEnglishWindows = 0x0409;

std::string Narrow(std::wstring_view s)
{
    std::string out;
    for (const wchar_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// The repository root as a full Windows path, without a trailing separator.
// Loads Syntaxes and Themes of the repository as the plugin beside them would.
void LoadShippedFolders()
{
    SetPluginModuleFile(test::RepositoryRoot() + L"\\Orlix.wlx64");
    SetUserUiLanguageOverride(kEnglishWindows);
    LoadDefinitions();
}

std::wstring ReadText(const std::wstring& path)
{
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes, kMaxShownFileBytes)) << Narrow(path);
    std::wstring text, encoding;
    DecodeText(bytes, text, encoding, kCodePageUtf8, false, 0, kDecodeDropLeadingMark);
    return text;
}

std::vector<std::wstring> SplitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines(1);
    for (const wchar_t c : text) {
        if (c == L'\n') lines.emplace_back();
        else if (c != L'\r') lines.back().push_back(c);
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Loading and reaching the languages

bool IsHidden(const Lang& lang) { return lang.Priority <= kHiddenPriority; }

SHIPPED_SCENARIO(LoadWithoutErrorsAndEveryLanguageIsReachable)
{
    LoadShippedFolders();
    const DefinitionRegistry& registry = GetRegistry();
    EXPECT_TRUE(registry.Errors.empty()) << testing::PrintToString(registry.Errors);
    ASSERT_FALSE(registry.Langs.empty());
    EXPECT_FALSE(registry.GlobalLang.Links.empty()) << "global.syntax sets the link prefixes";

    std::set<const Lang*> embedded;
    for (const auto& lang : registry.Langs)
        for (const auto& inner : lang->EmbeddedLangs)
            if (inner) embedded.insert(inner.get());

    for (const auto& lang : registry.Langs) {
        const std::string name = Narrow(lang->Name);
        if (IsHidden(*lang)) {
            // A hidden language exists only to be embedded (PHP-Script inside PHP).
            EXPECT_TRUE(embedded.count(lang.get())) << name << " is hidden and embedded nowhere";
            continue;
        }
        EXPECT_FALSE(lang->Extensions.empty() && lang->FileNames.empty()) << name << " claims no file";
        // No shipped language claims what another one claims, so each claim leads to its owner.
        for (const auto& extension : lang->Extensions)
            EXPECT_EQ(FindLangForFile(L"C:\\x\\file." + extension, L""), lang) << name << ": ." << Narrow(extension);
        for (const auto& fileName : lang->FileNames)
            EXPECT_EQ(FindLangForFile(L"C:\\x\\" + fileName, L""), lang) << name << ": " << Narrow(fileName);
        for (const auto& interpreter : lang->Shebang)
            EXPECT_EQ(FindLangForFile(L"C:\\x\\script", L"#!/usr/bin/env " + interpreter), lang)
                << name << ": #! " << Narrow(interpreter);
    }

    // The shipped extensions must fit the host's list, else the host gets a mere exclusion list.
    const std::string detect = BuildDetectString(INT_MAX);
    EXPECT_TRUE(detect.starts_with("EXT=\"\"")) << "the fallback was used: " << detect;
    EXPECT_LT(detect.size(), kDetectStringLimit) << detect;
}

// ---------------------------------------------------------------------------------------------
// Samples and their tables of expected styles

struct Mark {
    int Line = 0;  // 1-based
    int Style = -1;
    std::wstring StyleName;
    std::wstring Text;
};

struct Sample {
    std::wstring Path;
    std::string Name;
    std::wstring Language;
    std::vector<Mark> Marks;
};

// "<sample>.expect": ';' comment lines, "language = <Name>", then "<line> <Style> <text>".
Sample ReadSample(const std::wstring& expectPath)
{
    Sample sample;
    sample.Path = expectPath.substr(0, expectPath.size() - std::wstring_view(L".expect").size());
    sample.Name = Narrow(FileNameOf(sample.Path));
    const auto lines = SplitLines(ReadText(expectPath));
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::wstring& line = lines[i];
        const std::string where = sample.Name + ".expect:" + std::to_string(i + 1);
        if (TrimView(line).empty() || line[0] == L';') continue;
        if (line.starts_with(L"language")) {
            const size_t eq = line.find(L'=');
            EXPECT_NE(eq, std::wstring::npos) << where;
            if (eq != std::wstring::npos) sample.Language = Trim(line.substr(eq + 1));
            continue;
        }
        Mark mark;
        const size_t afterLine = line.find(L' ');
        const size_t afterStyle = afterLine == std::wstring::npos ? afterLine : line.find(L' ', afterLine + 1);
        if (afterStyle == std::wstring::npos || afterStyle + 1 >= line.size()) {
            ADD_FAILURE() << where << ": not <line> <Style> <text>";
            continue;
        }
        mark.Line = ParseNumber(line.substr(0, afterLine));
        mark.StyleName = line.substr(afterLine + 1, afterStyle - afterLine - 1);
        mark.Style = StyleFromName(ToLower(mark.StyleName));
        mark.Text = line.substr(afterStyle + 1);
        EXPECT_GT(mark.Line, 0) << where;
        EXPECT_GE(mark.Style, 0) << where << ": no style " << Narrow(mark.StyleName);
        sample.Marks.push_back(std::move(mark));
    }
    EXPECT_FALSE(sample.Language.empty()) << sample.Name << ".expect names no language";
    EXPECT_FALSE(sample.Marks.empty()) << sample.Name << ".expect marks nothing";
    return sample;
}

std::vector<Sample> ReadSamples()
{
    std::vector<Sample> samples;
    for (const auto& file : ListDefinitionFiles(L"" ORLIX_TEST_DATA L"/samples/", L"*.expect"))
        samples.push_back(ReadSample(file.Path));
    EXPECT_FALSE(samples.empty());
    return samples;
}

// The language chosen for the sample as the plugin chooses it, by name, extension or "#!".
LangPtr LangOfSample(const Sample& sample, const std::wstring& text)
{
    const std::wstring firstLine = text.substr(0, text.find_first_of(L"\r\n"));
    LangPtr lang = FindLangForFile(sample.Path, firstLine);
    EXPECT_TRUE(lang) << sample.Name << ": no language";
    if (lang) {
        EXPECT_EQ(Narrow(lang->Name), Narrow(sample.Language)) << sample.Name;
    }
    return lang;
}

SHIPPED_SCENARIO(SamplesTokenizeAsTheirTablesSay)
{
    LoadShippedFolders();
    std::set<std::wstring> sampled;
    for (const Sample& sample : ReadSamples()) {
        const std::wstring text = ReadText(sample.Path);
        const LangPtr lang = LangOfSample(sample, text);
        if (!lang) continue;
        sampled.insert(lang->Name);

        Document document;
        document.SetText(text, *lang, 4);
        std::vector<std::vector<std::uint8_t>> styles(static_cast<size_t>(document.LineCount()));
        LineState state = InitialLineState(*lang, text.c_str(), text.size());
        for (std::int32_t i = 0; i < document.LineCount(); ++i) {
            // The state-only pass that the view stores must agree with the styled one.
            EXPECT_EQ(document.LineStates[i], state) << sample.Name << ":" << i + 1 << ": start state";
            auto& line = styles[i];
            line.assign(static_cast<size_t>(document.LineLength(i)), Style::Text);
            TokenizeLineWithRules(*lang, document.LineText(i), document.LineLength(i), state, line.data());
        }

        for (const Mark& mark : sample.Marks) {
            const std::string where = sample.Name + ":" + std::to_string(mark.Line) + ": \"" + Narrow(mark.Text) +
                                      "\" as " + Narrow(mark.StyleName);
            if (mark.Line > document.LineCount() || mark.Style < 0) {
                ADD_FAILURE() << where << ": no such line or style";
                continue;
            }
            const std::wstring_view line(document.LineText(mark.Line - 1),
                                         static_cast<size_t>(document.LineLength(mark.Line - 1)));
            const size_t at = line.find(mark.Text);
            if (at == std::wstring_view::npos) {
                ADD_FAILURE() << where << ": text not on the line";
                continue;
            }
            const auto& lineStyles = styles[mark.Line - 1];
            const std::string got = test::StyleLetters(lineStyles.data() + at, mark.Text.size());
            const std::string want(mark.Text.size(), test::kStyleLetters[mark.Style]);
            EXPECT_EQ(got, want) << where << "\n  line:   " << Narrow(line)
                                 << "\n  styles: " << test::StyleLetters(lineStyles);
        }
    }
    for (const auto& lang : GetRegistry().Langs)
        if (!IsHidden(*lang)) {
            EXPECT_TRUE(sampled.count(lang->Name)) << Narrow(lang->Name) << " has no sample";
        }
}

SHIPPED_SCENARIO(SamplesWithAFormatterFormatAndKeepTheirText)
{
    LoadShippedFolders();
    int formatted = 0;
    for (const Sample& sample : ReadSamples()) {
        const std::wstring text = ReadText(sample.Path);
        const LangPtr lang = LangOfSample(sample, text);
        if (!lang || lang->BeautifyStyle == BeautifyNone) continue;
        ++formatted;
        std::wstring out;
        ASSERT_TRUE(BeautifyText(*lang, text, out, lang->IndentSize > 0 ? lang->IndentSize : 4)) << sample.Name;
        // Only white space may change: every other character stays, in order.
        const std::wstring before = StripSpaces(text), after = StripSpaces(out);
        if (before == after) continue;
        const size_t differ = static_cast<size_t>(
            std::mismatch(before.begin(), before.end(), after.begin(), after.end()).first - before.begin());
        const size_t from = differ < 40 ? 0 : differ - 40;
        ADD_FAILURE() << sample.Name << ": formatting changed the text after \""
                      << Narrow(before.substr(from, differ - from)) << "\": input goes on \""
                      << Narrow(before.substr(differ, 40)) << "\", output \"" << Narrow(after.substr(differ, 40))
                      << "\"";
    }
    EXPECT_GT(formatted, 0);
}

// ---------------------------------------------------------------------------------------------
// Themes and the default schemes

std::vector<DefinitionFile> ShippedThemes()
{
    auto themes = ListDefinitionFiles(test::RepositoryRoot() + L"\\Themes\\", L"*.theme");
    EXPECT_FALSE(themes.empty());
    return themes;
}

bool IsAyuFile(const std::wstring& path)
{
    return EndsWithAsciiNoCase(path, L"\\Ayu Light.theme") || EndsWithAsciiNoCase(path, L"\\Ayu Dark.theme");
}

int ChannelDistance(Color a, Color b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        most = std::max(most, d < 0 ? -d : d);
    }
    return most;
}

TEST(ShippedThemes, ParseWithoutErrorsAndEveryStyleStandsOut)
{
    for (const auto& file : ShippedThemes()) {
        const std::string name = Narrow(FileNameOf(file.Path));
        std::vector<IniEntry> records;
        ASSERT_TRUE(ReadIniFile(file.Path, records)) << name;
        std::vector<std::wstring> errors;
        const SchemePtr scheme = ParseThemeRecords(records, file.Path, &errors);
        EXPECT_TRUE(errors.empty()) << name << ": " << testing::PrintToString(errors);

        // Our own schemes colour every style themselves instead of taking the built-in colours,
        // which were chosen for another background.
        if (!IsAyuFile(file.Path)) {
            std::set<int> set;
            for (const auto& record : records)
                if (record.Section == L"syntax" && !record.Key.empty()) set.insert(StyleFromName(record.Key));
            for (int s = 0; s < kStyleCount; ++s)
                EXPECT_TRUE(set.count(s)) << name << " leaves " << Narrow(kStyleNames[s]) << " to the built-in colour";
        }
        EXPECT_GT(ChannelDistance(scheme->Foreground, scheme->Background), kMinChannelDistance) << name;
        for (int s = 0; s < kStyleCount; ++s)
            EXPECT_GT(ChannelDistance(scheme->StyleColors[s], scheme->Background), kMinChannelDistance)
                << name << ": " << Narrow(kStyleNames[s]) << " is too close to the background";
    }
}

void ExpectSameColours(const Scheme& got, const Scheme& want)
{
    EXPECT_EQ(got.Name, want.Name);
    EXPECT_EQ(got.Dark, want.Dark);
    const std::pair<const char*, Color Scheme::*> fields[] = {
        {"Background", &Scheme::Background},
        {"Foreground", &Scheme::Foreground},
        {"Gutter", &Scheme::Gutter},
        {"LineNumber", &Scheme::LineNumber},
        {"LineNumberActive", &Scheme::LineNumberActive},
        {"CurrentLine", &Scheme::CurrentLine},
        {"Selection", &Scheme::Selection},
        {"SelectionInactive", &Scheme::SelectionInactive},
        {"Match", &Scheme::Match},
        {"IndentGuide", &Scheme::IndentGuide},
        {"OccurrenceColor", &Scheme::OccurrenceColor},
        {"BracketColor", &Scheme::BracketColor},
        {"BracketBorderColor", &Scheme::BracketBorderColor},
        {"SelectionForeground", &Scheme::SelectionForeground},
        {"AlternateRow", &Scheme::AlternateRow},
    };
    for (const auto& [field, member] : fields) EXPECT_EQ(got.*member, want.*member) << field;
    for (int s = 0; s < kStyleCount; ++s) {
        EXPECT_EQ(got.StyleColors[s], want.StyleColors[s]) << Narrow(kStyleNames[s]);
        EXPECT_EQ(got.StyleFlags[s], want.StyleFlags[s]) << Narrow(kStyleNames[s]);
    }
}

// Once themes are installed only the registry's schemes are offered, so the Ayu files must
// hold exactly the built-in schemes that the default settings name.
SHIPPED_SCENARIO(DefaultSchemeNamesGiveTheBuiltinColours)
{
    LoadShippedFolders();
    ASSERT_TRUE(GetRegistry().Errors.empty()) << testing::PrintToString(GetRegistry().Errors);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const wchar_t* name = RowOf(dark ? SettingId::DarkScheme : SettingId::LightScheme).Default;
        const SchemePtr scheme = FindScheme(name, dark);
        ASSERT_TRUE(scheme);
        // From the shipped file, not the fallback to the built-in scheme itself.
        EXPECT_TRUE(EndsWithAsciiNoCase(scheme->Path, std::wstring(L"\\") + name + L".theme"))
            << Narrow(scheme->Path);
        ExpectSameColours(*scheme, *BuiltinScheme(dark));
    }
}

} // namespace
} // namespace orlix
