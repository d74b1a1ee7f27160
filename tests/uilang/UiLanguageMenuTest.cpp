// The interface-language submenu: its items and mark, and where a choice is stored. The
// language is chosen once per process, so each case runs in a child process of this program.
#include "uilang/LanguageFiles.h"
#include "uilang/PluginModule.h"
#include "uilang/UiLanguageMenu.h"
#include "uilang/UiText.h"

#include "ChildProcess.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlix {
namespace {

using test::EnvOverrides;
using test::EnvValue;
using test::TempFolder;

constexpr wchar_t kPluginVar[] = L"ORLIX_TEST_PLUGIN";

// A plugin folder with translation files and an application-data folder, for one child.
struct MenuInstallation {
    TempFolder root;
    std::wstring plugin, appData;
    EnvOverrides env;

    explicit MenuInstallation(const std::vector<std::wstring>& files, const char* setting = nullptr)
    {
        plugin = root.Folder(L"plugin");
        const std::wstring languages = root.Folder(L"plugin\\Languages");
        for (const auto& f : files) {
            // "name=fixture" copies a fixture under another name.
            const std::size_t eq = f.find(L'=');
            const std::wstring name = eq == std::wstring::npos ? f : f.substr(0, eq);
            const std::wstring fixture = eq == std::wstring::npos ? f : f.substr(eq + 1);
            CopyFileW((std::wstring(ORLIX_TEST_DATA L"/lng/") + fixture).c_str(), (languages + L"\\" + name).c_str(), FALSE);
        }
        if (setting) root.Write(L"plugin\\Orlix.ini", std::string("[Orlix]\r\nLanguage=") + setting + "\r\n");
        appData = root.Folder(L"appdata");
        env = {{kPluginVar, plugin + L"\\Orlix.wlx64"}, {L"APPDATA", appData}, {L"ORLIX_TEST_UILANG", L"0409"}};
    }
    std::wstring PluginIni() const { return plugin + L"\\Orlix.ini"; }
    std::wstring FallbackIni() const { return appData + L"\\TCPlugin-Orlix.ini"; }
};

void PrepareChild()
{
    SetPluginModuleFile(EnvValue(kPluginVar));
    SetUserUiLanguageOverride(0x0409);
    EnsureUiLanguage();
}

void ExpectChildPasses(const char* test, const EnvOverrides& env, const std::string& what)
{
    const auto result = test::RunChildTest(test, env);
    EXPECT_TRUE(result.Passed()) << what << ":\n" << result.Output;
}

std::wstring ReadLanguage(const std::wstring& ini)
{
    wchar_t buffer[64] = {};
    GetPrivateProfileStringW(L"Orlix", L"Language", L"", buffer, 64, ini.c_str());
    return buffer;
}

// The submenu as the child built it: one line per item ("-" for a separator, "*" before the
// marked one), written to ORLIX_TEST_OUT for the parent to compare.
std::wstring DescribeSubmenu()
{
    HMENU menu = CreatePopupMenu();
    EXPECT_TRUE(AppendUiLanguageMenu(menu, L"Interface language"));
    HMENU popup = GetSubMenu(menu, 0);
    std::wstring out;
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        wchar_t text[128] = {};
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 128;
        GetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &info);
        if (info.fType & MFT_SEPARATOR) {
            out += L"-\n";
            continue;
        }
        // The marked item is the group's radio item.
        if (info.fState & MFS_CHECKED) {
            EXPECT_TRUE(info.fType & MFT_RADIOCHECK) << i;
            out += L"*";
        }
        out += std::to_wstring(info.wID) + L" " + text + L"\n";
    }
    DestroyMenu(menu);
    return out;
}

TEST(UiLanguageMenu, ItemsAndTheMarkedOne)
{
    const struct {
        const char* name;
        std::vector<std::wstring> files;
        const char* setting;
        const wchar_t* expected;  // the items; %A and %B the ids of the files in listing order
    } cases[] = {
        {"no files", {}, nullptr,
         L"*7000 Automatic (like Windows)\n7001 Like Total Commander\n-\n"},
        {"like the host", {}, "TC", L"7000 Automatic (like Windows)\n*7001 Like Total Commander\n-\n"},
        {"an unlisted value", {L"french.lng"}, "zz",
         L"*7000 Automatic (like Windows)\n7001 Like Total Commander\n-\n7002 Fran\u00E7ais\n"},
        {"a code", {L"french.lng"}, "fr",
         L"7000 Automatic (like Windows)\n7001 Like Total Commander\n-\n*7002 Fran\u00E7ais\n"},
        {"a stem", {L"nocode.lng"}, "NoCode",
         L"7000 Automatic (like Windows)\n7001 Like Total Commander\n-\n*7002 nocode\n"},
    };
    for (const auto& c : cases) {
        MenuInstallation install(c.files, c.setting);
        EnvOverrides env = install.env;
        env.push_back({L"ORLIX_EXPECT", c.expected});
        ExpectChildPasses("UiLanguageMenuChild.DISABLED_Describe", env, c.name);
    }
}

TEST(UiLanguageMenuChild, DISABLED_Describe)
{
    PrepareChild();
    EXPECT_EQ(DescribeSubmenu(), EnvValue(L"ORLIX_EXPECT"));
}

TEST(UiLanguageMenu, SameCodeMarksTheLaterFileAndAtMostSixtyAreOffered)
{
    MenuInstallation same({L"same_code_a.lng", L"same_code_b.lng"}, "xx");
    ExpectChildPasses("UiLanguageMenuChild.DISABLED_SameCode", same.env, "same code");

    std::vector<std::wstring> many;
    for (int i = 0; i < 61; ++i) many.push_back(L"lang" + std::to_wstring(100 + i) + L".lng=nocode.lng");
    MenuInstallation install(many);
    ExpectChildPasses("UiLanguageMenuChild.DISABLED_Sixty", install.env, "61 files");
}

TEST(UiLanguageMenuChild, DISABLED_SameCode)
{
    PrepareChild();
    ASSERT_EQ(UiLanguageFiles().size(), 2u);
    const std::wstring menu = DescribeSubmenu();
    // The second listed file carries the mark; the first is the one applied.
    EXPECT_NE(menu.find(L"*7003 "), std::wstring::npos) << menu;
    EXPECT_EQ(UiLanguageCode(), L"xx");
}

TEST(UiLanguageMenuChild, DISABLED_Sixty)
{
    PrepareChild();
    ASSERT_EQ(UiLanguageFiles().size(), 61u);
    const std::wstring menu = DescribeSubmenu();
    EXPECT_NE(menu.find(L"\n7061 "), std::wstring::npos);
    EXPECT_EQ(menu.find(L"\n7062 "), std::wstring::npos);
    // The sixty-first file is not offered; set anyway, it leaves automatic marked.
    EXPECT_TRUE(SelectUiLanguageFromMenu(7062));
    EXPECT_EQ(UiLanguageSetting(), UiLanguageFiles()[60].Code);
    EXPECT_EQ(DescribeSubmenu().rfind(L"*7000 ", 0), 0u);
}

TEST(UiLanguageMenu, AChoiceIsStoredAndAppliesInANewProcess)
{
    MenuInstallation install({L"french.lng", L"nocode.lng"}, "auto");
    ExpectChildPasses("UiLanguageMenuChild.DISABLED_Choose", install.env, "choose");
    EXPECT_EQ(ReadLanguage(install.PluginIni()), L"fr");
    EXPECT_EQ(GetFileAttributesW(install.FallbackIni().c_str()), INVALID_FILE_ATTRIBUTES);
    EnvOverrides env = install.env;
    env.push_back({L"ORLIX_EXPECT", L"fr"});
    ExpectChildPasses("UiLanguageMenuChild.DISABLED_Code", env, "new process");
}

TEST(UiLanguageMenuChild, DISABLED_Choose)
{
    PrepareChild();
    EXPECT_FALSE(SelectUiLanguageFromMenu(6999));
    EXPECT_FALSE(SelectUiLanguageFromMenu(7063));
    EXPECT_STREQ(UiText(L"Abbrechen", L"Cancel"), L"Cancel");
    UINT french = 0;
    for (std::size_t i = 0; i < UiLanguageFiles().size(); ++i)
        if (UiLanguageFiles()[i].Code == L"fr") french = kUiLanguageFirstFile + UINT(i);
    ASSERT_NE(french, 0u);
    EXPECT_TRUE(SelectUiLanguageFromMenu(french));
    EXPECT_STREQ(UiText(L"Abbrechen", L"Cancel"), L"Annuler");
    // The next menu shows the new mark.
    EXPECT_NE(DescribeSubmenu().find(L"*" + std::to_wstring(french)), std::wstring::npos);
}

TEST(UiLanguageMenuChild, DISABLED_Code)
{
    PrepareChild();
    EXPECT_EQ(UiLanguageCode(), EnvValue(L"ORLIX_EXPECT"));
}

TEST(UiLanguageMenu, AFailedWriteGoesToTheFallbackFileAndWinsThere)
{
    MenuInstallation install({L"french.lng", L"nocode.lng"}, "auto");
    {
        // Held open without shared writes, the plugin folder's file can be read but not written.
        HANDLE lock = CreateFileW(install.PluginIni().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        ExpectChildPasses("UiLanguageMenuChild.DISABLED_Choose", install.env, "choose while locked");
        EnvOverrides env = install.env;
        env.push_back({L"ORLIX_EXPECT", L"fr"});
        ExpectChildPasses("UiLanguageMenuChild.DISABLED_Code", env, "fallback wins while locked");
        CloseHandle(lock);
    }
    EXPECT_EQ(ReadLanguage(install.PluginIni()), L"auto");
    EXPECT_EQ(ReadLanguage(install.FallbackIni()), L"fr");
    // The fallback file the choice made is UTF-16, as the settings file is.
    HANDLE file = CreateFileW(install.FallbackIni().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    unsigned char head[2] = {};
    DWORD read = 0;
    ReadFile(file, head, 2, &read, nullptr);
    CloseHandle(file);
    EXPECT_EQ(head[0], 0xFF);
    EXPECT_EQ(head[1], 0xFE);
    // Writable again, the plugin folder's value is read first once more.
    EnvOverrides env = install.env;
    env.push_back({L"ORLIX_EXPECT", L"en"});
    ExpectChildPasses("UiLanguageMenuChild.DISABLED_Code", env, "plugin folder first");
}

}  // namespace
}  // namespace orlix
