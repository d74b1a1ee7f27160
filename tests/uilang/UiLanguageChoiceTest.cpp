// The choice of the interface language, once per process: each case runs in a child process
// of this program, with a plugin folder, settings files and host settings prepared for it.
//
// The Windows interface language of a child is set through SetUserUiLanguageOverride (the
// child reads ORLIX_TEST_UILANG): Wine on this machine takes it from the Linux locale, which
// is not installed, so LANG alone cannot make a German Windows.
#include "uilang/LanguageFiles.h"
#include "uilang/PluginModule.h"
#include "uilang/TranslationFile.h"
#include "uilang/UiText.h"

#include "ChildProcess.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Counts allocations made by the current thread, to show that a lookup allocates nothing.
namespace {
thread_local long t_allocations = 0;
}
// The process heap, not malloc, so that the compiler sees no new/free mismatch.
void* operator new(std::size_t size)
{
    ++t_allocations;
    if (void* p = HeapAlloc(GetProcessHeap(), 0, size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { if (p) HeapFree(GetProcessHeap(), 0, p); }
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }

namespace orlix {
namespace {

using test::EnvOverrides;
using test::EnvValue;
using test::TempFolder;

constexpr std::uint16_t kEnglishWindows = 0x0409;
constexpr std::uint16_t kGermanWindows = 0x0407;

// What the child sees: the plugin file, the Windows language, and what to expect.
constexpr wchar_t kPluginVar[] = L"ORLIX_TEST_PLUGIN";
constexpr wchar_t kUiLanguageVar[] = L"ORLIX_TEST_UILANG";

// The two probe texts of every case: one that test files translate, one that only the
// German fixture leaves to the built-in German.
const wchar_t* ProbeCancel() { return UiText(L"Abbrechen", L"Cancel"); }
const wchar_t* ProbeFile() { return UiText(L"Datei", L"File"); }

// Applies the child's seams; call before the interface language is first used.
void PrepareChild()
{
    SetPluginModuleFile(EnvValue(kPluginVar));
    const std::wstring language = EnvValue(kUiLanguageVar);
    if (!language.empty()) SetUserUiLanguageOverride(static_cast<std::uint16_t>(std::wcstoul(language.c_str(), nullptr, 16)));
}

std::wstring Hex(std::uint16_t v)
{
    wchar_t buffer[8];
    swprintf(buffer, 8, L"%04x", v);
    return buffer;
}

struct HostSetup {
    enum Kind { None, ViaIni, ViaPath, Missing } kind = None;
    const char* languageIni = nullptr;  // null: no LanguageIni key
};

struct ChoiceCase {
    const char* name;
    std::uint16_t windows;
    std::vector<const wchar_t*> files;        // fixtures copied into Languages
    std::optional<const char*> pluginSetting;  // Language in Orlix.ini beside the plugin
    std::optional<const char*> appDataSetting; // Language in %APPDATA%\TCPlugin-Orlix.ini
    HostSetup host;
    const wchar_t* code;
    bool german;
    const wchar_t* setting;
    const wchar_t* cancel;
    const wchar_t* file;
};

// A plugin folder with its settings, host settings and application-data folder.
struct Installation {
    TempFolder root;
    std::wstring pluginFile;
    EnvOverrides env;

    Installation(std::uint16_t windows, const std::vector<const wchar_t*>& files,
                 std::optional<const char*> pluginSetting, std::optional<const char*> appDataSetting,
                 HostSetup host = {})
    {
        const std::wstring plugin = root.Folder(L"plugin");
        const std::wstring languages = root.Folder(L"plugin\\Languages");
        for (const wchar_t* f : files)
            CopyFileW((std::wstring(ORLIX_TEST_DATA L"/lng/") + f).c_str(), (languages + L"\\" + f).c_str(), FALSE);
        pluginFile = plugin + L"\\Orlix.wlx64";
        if (pluginSetting) root.Write(L"plugin\\Orlix.ini", std::string("[Orlix]\nLanguage=") + *pluginSetting + "\n");
        const std::wstring appData = root.Folder(L"appdata");
        if (appDataSetting)
            root.Write(L"appdata\\TCPlugin-Orlix.ini", std::string("[Orlix]\nLanguage=") + *appDataSetting + "\n");
        const std::wstring hostFolder = root.Folder(L"host");
        if (host.kind == HostSetup::ViaIni || host.kind == HostSetup::ViaPath) {
            std::string ini = "[Configuration]\nEditor=notepad.exe\n";
            if (host.languageIni) ini += std::string("LanguageIni=") + host.languageIni + "\n";
            root.Write(L"host\\wincmd.ini", ini);
        }
        env = {{kPluginVar, pluginFile},
               {kUiLanguageVar, Hex(windows)},
               {L"APPDATA", appData},
               {L"COMMANDER_INI", host.kind == HostSetup::ViaIni    ? hostFolder + L"\\wincmd.ini"
                                  : host.kind == HostSetup::Missing ? hostFolder + L"\\missing.ini"
                                                                    : L""},
               // Without COMMANDER_INI the host settings are looked for in the host folder.
               {L"COMMANDER_PATH", hostFolder}};
    }
};

void ExpectChildPasses(const std::string& test, const EnvOverrides& env, const char* name)
{
    const auto result = test::RunChildTest(test, env);
    EXPECT_TRUE(result.Passed()) << name << ":\n" << result.Output;
}

TEST(UiLanguageChoice, EachCaseInAFreshProcess)
{
    using H = HostSetup;
    const ChoiceCase cases[] = {
        {"AUTO on English Windows", kEnglishWindows, {L"french.lng", L"nocode.lng"}, "AUTO", {}, {},
         L"en", false, L"", L"Cancel", L"File"},
        {"no setting on German Windows: built-in German", kGermanWindows, {L"french.lng"}, {}, {}, {},
         L"de", true, L"", L"Abbrechen", L"Datei"},
        {"empty setting on German Windows", kGermanWindows, {L"french.lng"}, "", {}, {},
         L"de", true, L"", L"Abbrechen", L"Datei"},
        {"auto on German Windows with a partial German file", kGermanWindows, {L"german_partial.lng"}, "auto", {}, {},
         L"de", true, L"", L"Abbruch", L"Datei"},
        {"tc, host German, German file", kEnglishWindows, {L"german_partial.lng", L"french.lng"}, "tc", {},
         {H::ViaIni, "C:\\TC\\Language\\WCMD_DEU.LNG"}, L"de", true, L"tc", L"Abbruch", L"Datei"},
        {"tc, host German, no German file: Windows decides", kEnglishWindows, {L"french.lng"}, "TC", {},
         {H::ViaIni, "wcmd_deu.lng"}, L"en", false, L"tc", L"Cancel", L"File"},
        {"tc, host English (no LanguageIni), English file", kGermanWindows, {L"english.lng"}, "tc", {},
         {H::ViaIni, nullptr}, L"en", false, L"tc", L"Stop", L"File"},
        {"tc, host English, no English file: Windows decides", kGermanWindows, {L"french.lng"}, "tc", {},
         {H::ViaIni, ""}, L"de", true, L"tc", L"Abbrechen", L"Datei"},
        {"tc, unknown suffix", kGermanWindows, {L"french.lng"}, "tc", {}, {H::ViaIni, "wcmd_xyz.lng"},
         L"de", true, L"tc", L"Abbrechen", L"Datei"},
        {"tc, name without '_'", kEnglishWindows, {L"french.lng"}, "tc", {}, {H::ViaIni, "french.lng"},
         L"en", false, L"tc", L"Cancel", L"File"},
        {"tc, no host settings file", kGermanWindows, {L"french.lng"}, "tc", {}, {H::Missing, nullptr},
         L"de", true, L"tc", L"Abbrechen", L"Datei"},
        {"tc, host settings found through COMMANDER_PATH", kEnglishWindows, {L"french.lng"}, "tc", {},
         {H::ViaPath, "Language\\wcmd_fra.lng"}, L"fr", false, L"tc", L"Annuler", L"Fichier"},
        {"a file's code", kEnglishWindows, {L"french.lng", L"nocode.lng"}, "fr", {}, {},
         L"fr", false, L"fr", L"Annuler", L"Fichier"},
        {"a file's stem in another case", kGermanWindows, {L"french.lng", L"nocode.lng"}, "NoCode", {}, {},
         L"nocode", false, L"nocode", L"Cancel (stem)", L"File"},
        {"de without a German file: Windows decides", kEnglishWindows, {L"french.lng"}, "de", {}, {},
         L"en", false, L"de", L"Cancel", L"File"},
        {"code of a file listed only by its stem", kEnglishWindows, {L"info_after_strings.lng"}, "late", {}, {},
         L"en", false, L"late", L"Cancel", L"File"},
        {"stem of a file whose info follows its strings", kEnglishWindows, {L"info_after_strings.lng"},
         "info_after_strings", {}, {}, L"info_after_strings", false, L"info_after_strings", L"Late", L"File"},
        {"the template is never chosen", kEnglishWindows, {L"template.lng"}, "tpl", {}, {},
         L"en", false, L"tpl", L"Cancel", L"File"},
        {"setting only in the application-data file", kEnglishWindows, {L"french.lng", L"nocode.lng"}, {}, "fr", {},
         L"fr", false, L"fr", L"Annuler", L"Fichier"},
        {"setting in both files: the plugin folder's wins", kEnglishWindows, {L"french.lng", L"nocode.lng"},
         "nocode", "fr", {}, L"nocode", false, L"nocode", L"Cancel (stem)", L"File"},
        {"empty plugin setting falls back to the application-data file", kEnglishWindows, {L"french.lng"}, "",
         "FR", {}, L"fr", false, L"fr", L"Annuler", L"Fichier"},
    };
    for (const auto& c : cases) {
        Installation install(c.windows, c.files, c.pluginSetting, c.appDataSetting, c.host);
        EnvOverrides env = install.env;
        env.insert(env.end(), {{L"ORLIX_EXPECT_CODE", c.code},
                               {L"ORLIX_EXPECT_GERMAN", c.german ? L"1" : L"0"},
                               {L"ORLIX_EXPECT_SETTING", c.setting},
                               {L"ORLIX_EXPECT_CANCEL", c.cancel},
                               {L"ORLIX_EXPECT_FILE", c.file}});
        ExpectChildPasses("UiLanguageChild.DISABLED_Choice", env, c.name);
    }
}

// An empty expectation arrives as an unset variable.
TEST(UiLanguageChild, DISABLED_Choice)
{
    PrepareChild();
    EXPECT_EQ(std::wstring(ProbeCancel()), EnvValue(L"ORLIX_EXPECT_CANCEL"));
    EXPECT_EQ(std::wstring(ProbeFile()), EnvValue(L"ORLIX_EXPECT_FILE"));
    EXPECT_EQ(UiLanguageCode(), EnvValue(L"ORLIX_EXPECT_CODE"));
    EXPECT_EQ(GermanUi(), EnvValue(L"ORLIX_EXPECT_GERMAN") == L"1");
    EXPECT_EQ(UiLanguageSetting(), EnvValue(L"ORLIX_EXPECT_SETTING"));
    EXPECT_EQ(UiLanguageScanCount(), 1u);

    // Once initialised, a lookup allocates nothing, found or not.
    const long before = t_allocations;
    for (int i = 0; i < 100; ++i) {
        ProbeCancel();
        ProbeFile();
        UiText(L"Nicht \u00fcbersetzt, ein l\u00e4ngerer Text", L"Not translated, a longer text");
    }
    EXPECT_EQ(t_allocations, before);
}

TEST(UiLanguageChoice, FirstListedFileOfACodeWins)
{
    Installation install(kEnglishWindows, {L"same_code_a.lng", L"same_code_b.lng"}, "xx", {});
    ExpectChildPasses("UiLanguageChild.DISABLED_FirstListedWins", install.env, "same code");
}

TEST(UiLanguageChild, DISABLED_FirstListedWins)
{
    PrepareChild();
    const std::wstring shown = ProbeCancel();
    ASSERT_EQ(UiLanguageFiles().size(), 2u);
    UiLanguageFile first;
    ASSERT_TRUE(ReadUiLanguageFile(UiLanguageFiles()[0].Path, first, false));
    EXPECT_EQ(shown, first.Strings.at(L"Cancel"));
    EXPECT_EQ(UiLanguageCode(), L"xx");
}

TEST(UiLanguageChoice, ChangesAtRunTime)
{
    Installation install(kEnglishWindows, {L"french.lng", L"nocode.lng"}, "fr", {});
    ExpectChildPasses("UiLanguageChild.DISABLED_ChangesAtRunTime", install.env, "change");
}

TEST(UiLanguageChild, DISABLED_ChangesAtRunTime)
{
    PrepareChild();
    const wchar_t* before = ProbeCancel();
    ASSERT_STREQ(before, L"Annuler");
    {
        std::lock_guard<std::mutex> lock(UiLanguageMutex());
        ApplyUiLanguage(L"AUTO");
    }
    EXPECT_STREQ(ProbeCancel(), L"Cancel");
    EXPECT_EQ(UiLanguageCode(), L"en");
    EXPECT_EQ(UiLanguageSetting(), L"");
    // A text handed out before the change stays readable.
    EXPECT_STREQ(before, L"Annuler");

    // A listed file that can no longer be read gives an empty table; the code stays that of
    // the setting.
    std::wstring frenchPath;
    for (const auto& f : UiLanguageFiles())
        if (f.Code == L"fr") frenchPath = f.Path;
    ASSERT_TRUE(DeleteFileW(frenchPath.c_str()));
    {
        std::lock_guard<std::mutex> lock(UiLanguageMutex());
        ApplyUiLanguage(L"fr");
    }
    EXPECT_EQ(UiLanguageCode(), L"fr");
    EXPECT_FALSE(GermanUi());
    EXPECT_STREQ(ProbeCancel(), L"Cancel");
    EXPECT_STREQ(before, L"Annuler");
    EXPECT_EQ(UiLanguageScanCount(), 1u);  // the list is never refreshed
}

TEST(UiLanguageChoice, ConcurrentFirstUse)
{
    Installation install(kEnglishWindows, {L"french.lng"}, "fr", {});
    ExpectChildPasses("UiLanguageChild.DISABLED_ConcurrentFirstUse", install.env, "threads");
}

TEST(UiLanguageChild, DISABLED_ConcurrentFirstUse)
{
    PrepareChild();
    constexpr int kThreads = 8;
    std::atomic<int> waiting{kThreads};
    std::vector<std::wstring> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            seen[t] = ProbeCancel();
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(UiLanguageScanCount(), 1u);
    for (const auto& s : seen) EXPECT_EQ(s, L"Annuler");
}

TEST(UiLanguageChoice, WithoutTheSeamsThisProgramIsThePlugin)
{
    // In this process nothing was prepared: the test program's own folder has no translation
    // files or settings, so the language is that of the system (English under the test run).
    EXPECT_STREQ(UiText(L"Abbrechen", L"Cancel"), L"Cancel");
    EXPECT_FALSE(PluginBaseName().empty());
    EXPECT_EQ(PluginBaseName(), L"orlix_uilang_tests");
}

} // namespace
} // namespace orlix
