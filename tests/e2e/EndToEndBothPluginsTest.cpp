// Both plugins installed in one folder, as a user installs them for 64-bit and 32-bit hosts: each
// runs in a host of its own bitness, and they share Orlix.ini and the definition folders.
#include "EndToEndSupport.h"

#include <string>

namespace orlix::test {
namespace {

using host::HostOptions;
using host::PluginLibrary;
using host::StandInHost;

// The other bitness's end-to-end program and plugin, set by the build where both are built.
std::wstring OtherProgram() { return EnvValue(L"ORLIX_OTHER_E2E"); }
std::wstring OtherPlugin() { return EnvValue(L"ORLIX_OTHER_PLUGIN"); }

const wchar_t* OtherPluginFileName() { return sizeof(void*) == 8 ? L"Orlix.wlx" : L"Orlix.wlx64"; }

void WriteLanguage(const Installation& install, const std::string& extension)
{
    install.Write(L"plugins\\Orlix\\Syntaxes\\zeta.syntax",
                  "[Language]\r\nname = Zeta\r\nextensions = " + extension + "\r\n\r\n[Keyword]\r\nzeta\r\n");
}

int Setting(const Installation& install, const wchar_t* key)
{
    const std::wstring ini = install.Folder() + L"\\Orlix.ini";
    return static_cast<int>(GetPrivateProfileIntW(L"Orlix", key, -1, ini.c_str()));
}

// One plugin's turn: the file of the current extension is shown and the one of the old extension
// is declined; then the turn's key changes a setting, which the plugin saves.
void RunTurn(const Installation& install, const std::wstring& program, const std::wstring& plugin,
             const std::wstring& shown, const std::wstring& declined, const std::wstring& key)
{
    const auto result = RunChildTest("EndToEndBothPluginsScenario.DISABLED_Turn",
                                     {{L"ORLIX_TEST_INSTALL", install.root.Path()},
                                      {L"ORLIX_TEST_PLUGIN_FILE", plugin},
                                      {L"ORLIX_TEST_SHOWN", shown},
                                      {L"ORLIX_TEST_DECLINED", declined},
                                      {L"ORLIX_TEST_KEY", key}},
                                     kChildTimeoutMs, program);
    EXPECT_TRUE(result.Passed()) << std::string(plugin.begin(), plugin.end()) << ":\n" << result.Output;
}

TEST(EndToEndBothPlugins, ShareTheSettingsFileAndTheDefinitionFolders)
{
    if (EnvValue(L"ORLIX_RUN_32BIT") != L"1" || OtherProgram().empty() || OtherPlugin().empty())
        GTEST_SKIP() << "the other bitness cannot run here";
    Installation install;
    const std::wstring other = install.Folder() + L"\\" + OtherPluginFileName();
    ASSERT_TRUE(CopyFileW(OtherPlugin().c_str(), other.c_str(), FALSE));
    for (const wchar_t* name : {L"a.zeta", L"a.zeta2", L"a.zeta3"}) install.Write(name, "zeta text\r\n");
    wchar_t self[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameW(nullptr, self, DWORD(std::size(self)));
    ASSERT_GT(n, 0u);

    // This plugin: the language of the definition shows its file; W turns wrapping on.
    WriteLanguage(install, "zeta");
    RunTurn(install, std::wstring(self, n), install.plugin, L"a.zeta", L"a.zeta2", L"W");
    EXPECT_EQ(Setting(install, L"Wrap"), 1);
    const int zoom = Setting(install, L"Zoom");

    // The other plugin sees the edited definition and the saved wrapping: it zooms in and, saving
    // every setting, keeps the wrapping it read.
    WriteLanguage(install, "zeta2");
    RunTurn(install, OtherProgram(), other, L"a.zeta2", L"a.zeta", L"ZoomIn");
    EXPECT_EQ(Setting(install, L"Wrap"), 1);
    EXPECT_GT(Setting(install, L"Zoom"), zoom);
    const int zoomed = Setting(install, L"Zoom");

    // And back: this plugin sees the next edit and keeps the other's zoom while it turns wrapping off.
    WriteLanguage(install, "zeta3");
    RunTurn(install, std::wstring(self, n), install.plugin, L"a.zeta3", L"a.zeta2", L"W");
    EXPECT_EQ(Setting(install, L"Wrap"), 0);
    EXPECT_EQ(Setting(install, L"Zoom"), zoomed);
}

TEST(EndToEndBothPluginsScenario, DISABLED_Turn)
{
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(EnvValue(L"ORLIX_TEST_PLUGIN_FILE")));
    HostOptions options;
    options.Plugin = EnvValue(L"ORLIX_TEST_PLUGIN_FILE");
    options.Files = {InstallFile(EnvValue(L"ORLIX_TEST_DECLINED")), InstallFile(EnvValue(L"ORLIX_TEST_SHOWN"))};
    options.Width = 700;
    options.Height = 500;
    StandInHost h(plugin, options);
    ASSERT_TRUE(h.Open());
    h.Pump();
    EXPECT_EQ(h.PluginWindow(), nullptr) << "a file of the old extension was shown";
    ASSERT_TRUE(h.LoadNext(1));
    h.Pump();
    const HWND text = TextWindowOf(h);
    ASSERT_NE(text, nullptr) << "a file of the edited definition was declined";
    if (EnvValue(L"ORLIX_TEST_KEY") == L"W") PressKey(h, text, 'W');
    else PressKey(h, text, VK_ADD, {VK_CONTROL});
    h.Pump();
    h.Close();
}

}  // namespace
}  // namespace orlix::test
