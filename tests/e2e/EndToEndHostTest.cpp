// The plugin and the programs around it: the keys it leaves to the host, the external editor it
// starts on the shown file at the caret, and the host program it starts on a definition folder.
#include "EndToEndSupport.h"

#include <cwchar>
#include <string>
#include <vector>

namespace orlix::test {
namespace {

using host::HostOptions;
using host::PluginLibrary;
using host::StandInHost;

std::string Lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += "int value" + std::to_string(i) + " = " + std::to_string(i) + ";\r\n";
    return text;
}

HostOptions OptionsFor(const std::vector<std::wstring>& files)
{
    HostOptions options;
    options.Plugin = EnvValue(L"ORLIX_TEST_PLUGIN_FILE");
    options.Files = files;
    options.Width = 900;
    options.Height = 640;
    return options;
}

const host::PostedKey* FindKey(const StandInHost& h, UINT message, WPARAM key)
{
    for (const auto& k : h.Keys)
        if (k.Message == message && k.WParam == key) return &k;
    return nullptr;
}

TEST(EndToEndHost, KeysTheHostActsOn)
{
    Installation install;
    install.Write(L"a.c", Lines(80));
    install.Write(L"b.json", "{\"next\": true}");
    RunScenario("EndToEndHostScenario.DISABLED_KeysTheHostActsOn", install);
}

TEST(EndToEndHostScenario, DISABLED_KeysTheHostActsOn)
{
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(EnvValue(L"ORLIX_TEST_PLUGIN_FILE")));
    StandInHost h(plugin, OptionsFor({InstallFile(L"a.c"), InstallFile(L"b.json")}));
    ASSERT_TRUE(h.Open());
    h.Pump();
    const HWND window = h.PluginWindow(), text = TextWindowOf(h);
    ASSERT_NE(text, nullptr);

    // Keys the viewer uses stay with it.
    PressKey(h, text, VK_DOWN);
    PressKey(h, text, VK_NEXT);
    EXPECT_EQ(FindKey(h, WM_KEYDOWN, VK_DOWN), nullptr);
    EXPECT_EQ(FindKey(h, WM_KEYDOWN, VK_NEXT), nullptr);

    // Alt+X reaches the host unchanged, down and up.
    PressKey(h, text, 'X', {VK_MENU});
    const host::PostedKey* altDown = FindKey(h, WM_SYSKEYDOWN, 'X');
    ASSERT_NE(altDown, nullptr);
    EXPECT_NE(altDown->LParam & (LPARAM(1) << 29), 0);
    EXPECT_EQ(static_cast<UINT>((altDown->LParam >> 16) & 0xFF), MapVirtualKeyW('X', 0));
    EXPECT_NE(FindKey(h, WM_SYSKEYUP, 'X'), nullptr);
    EXPECT_TRUE(IsWindow(h.Window()));

    // N: the host shows its next file in the same plugin window.
    PressKey(h, text, 'N');
    EXPECT_NE(FindKey(h, WM_KEYDOWN, 'N'), nullptr);
    EXPECT_EQ(h.FileIndex(), 1u);
    EXPECT_EQ(h.PluginWindow(), window);
    EXPECT_EQ(h.SendCommand(3, 0), 0);
    EXPECT_EQ(h.SendCommand(1, 0), 0);
    EXPECT_EQ(ClipboardText(), L"{\"next\": true}");

    // Esc: the host closes, and the plugin window goes with it.
    PressKey(h, TextWindowOf(h), VK_ESCAPE);
    h.Pump();
    EXPECT_NE(FindKey(h, WM_KEYDOWN, VK_ESCAPE), nullptr);
    EXPECT_FALSE(IsWindow(h.Window()));
    EXPECT_FALSE(IsWindow(window));
}

// Names that a command line could mangle: blanks, the shell's "&" and "^", a letter beyond ASCII.
constexpr wchar_t kAwkwardFolder[] = L"my sources & more ^ caf\u00e9";
constexpr wchar_t kAwkwardFile[] = L"na\u00efve & ^ \u00e9t\u00e9.c";

std::wstring AwkwardFile(const std::wstring& root) { return root + L"\\" + kAwkwardFolder + L"\\" + kAwkwardFile; }

TEST(EndToEndHost, EditorAtTheCaret)
{
    Installation install;
    WriteSettings(install, L"EditorArgs=-g %FILE%:%LINE%:%COL%\r\n");
    // Wine names the Unix files in the locale's code set: the test command gives it UTF-8.
    ASSERT_TRUE(CreateDirectoryW((install.root.Path() + L"\\" + kAwkwardFolder).c_str(), nullptr)) << GetLastError();
    install.Write(std::wstring(kAwkwardFolder) + L"\\" + kAwkwardFile, Lines(40));
    const std::wstring hostIni = WriteHostSettings(install, L"\"" + StubEditorProgram() + L"\" -own %1");
    const std::wstring log = install.root.Path() + L"\\editor.log";
    RunScenario("EndToEndHostScenario.DISABLED_EditorAtTheCaret", install,
                {{L"COMMANDER_INI", hostIni}, {L"ORLIX_EDITOR_LOG", log}});
    // The stub editor logged its command line: the host's own arguments gave way to EditorArgs,
    // and the path came through unchanged.
    const std::wstring line = WaitForLogLine(log);
    const std::wstring expected = L" -g \"" + AwkwardFile(install.root.Path()) + L"\":12:5\n";
    ASSERT_GE(line.size(), expected.size()) << "no editor started: [" << std::string(line.begin(), line.end()) << "]";
    EXPECT_EQ(line.substr(line.size() - expected.size()), expected);
    EXPECT_EQ(line.find(L"-own"), std::wstring::npos);
    EXPECT_EQ(line.find(L'\n'), line.size() - 1) << "the editor was started more than once";
}

TEST(EndToEndHostScenario, DISABLED_EditorAtTheCaret)
{
    const std::wstring file = AwkwardFile(EnvValue(L"ORLIX_TEST_INSTALL"));
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(EnvValue(L"ORLIX_TEST_PLUGIN_FILE")));
    StandInHost h(plugin, OptionsFor({file}));
    ASSERT_TRUE(h.Open());
    ASSERT_NE(h.PluginWindow(), nullptr);
    h.Pump();
    const HWND text = TextWindowOf(h);
    ASSERT_NE(text, nullptr);
    // The caret to line 12, column 5 (counted from 1), then F4.
    for (int i = 0; i < 11; ++i) PressKey(h, text, VK_DOWN);
    for (int i = 0; i < 4; ++i) PressKey(h, text, VK_RIGHT);
    h.Keys.clear();
    PressKey(h, text, VK_F4);
    EXPECT_TRUE(h.Keys.empty()) << "F4 went to the host";
    h.Pump();
    EXPECT_TRUE(IsWindow(h.PluginWindow()));
}

TEST(EndToEndHost, DefinitionFoldersOpenInTheHostProgram)
{
    // The host program itself is started on the folder: the stand-in host's /O mode logs it.
    const struct {
        const wchar_t* id;
        const wchar_t* folder;
        bool missing;  // removed first: the plugin makes it before the host opens it
    } items[] = {{L"116", L"Syntaxes", false}, {L"117", L"Themes", false}, {L"117", L"Themes", true}};
    for (const auto& item : items) {
        SCOPED_TRACE(std::string(item.folder, item.folder + wcslen(item.folder)) + (item.missing ? " (missing)" : ""));
        Installation install;
        install.Write(L"main.c", Lines(20));
        const std::wstring folder = install.Folder() + L"\\" + item.folder;
        if (item.missing) RemoveTree(folder);
        const std::wstring log = install.root.Path() + L"\\host.log";
        const DWORD code = RunProgram(HostProgram(), L"--plugin \"" + install.plugin + L"\" --menu " + item.id + L" \"" +
                                                          install.root.Path() + L"\\main.c\"",
                                      {{L"ORLIX_HOST_LOG", log}});
        EXPECT_EQ(code, 0u);
        const std::wstring line = WaitForLogLine(log);
        const std::wstring expected = L" /O /T \"" + folder + L"\"\n";
        ASSERT_GE(line.size(), expected.size()) << "[" << std::string(line.begin(), line.end()) << "]";
        EXPECT_EQ(line.substr(line.size() - expected.size()), expected);
        EXPECT_NE(line.find(L"OrlixHost.exe"), std::wstring::npos);
        EXPECT_NE(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
        EXPECT_NE(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

}  // namespace
}  // namespace orlix::test
