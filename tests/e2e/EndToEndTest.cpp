// The plugin end to end: loaded from its file by the stand-in host, shown in a host window,
// scrolled, searched, copied, switched to another file, closed and unloaded.
#include "EndToEndSupport.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace orlix::test {
namespace {

using host::HostOptions;
using host::PluginLibrary;
using host::StandInHost;

// A C file of many lines with a comment, a string and a searched word near its end.
std::string CSource(int lines)
{
    std::string text = "/* A generated C file. */\r\n#include <stdio.h>\r\n\r\n";
    for (int i = 0; i < lines; ++i)
        text += "int value" + std::to_string(i) + " = " + std::to_string(i * 7) + ";  // line " + std::to_string(i) + "\r\n";
    text += "int main(void) { printf(\"needle %d\\n\", value1); return 0; }\r\n";
    return text;
}

HostOptions OptionsFor(const std::vector<std::wstring>& files, const wchar_t* hostClass = host::kListerClass)
{
    HostOptions options;
    options.Plugin = EnvValue(L"ORLIX_TEST_PLUGIN_FILE");
    options.Files = files;
    options.ClassName = hostClass;
    options.Width = 900;
    options.Height = 640;
    return options;
}

std::wstring InstallFile(const wchar_t* name) { return EnvValue(L"ORLIX_TEST_INSTALL") + L"\\" + name; }

void Shot(const StandInHost& h, const wchar_t* name)
{
    const std::wstring folder = ShotsFolder();
    if (folder.empty()) return;
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_TRUE(h.Screenshot(folder + L"\\" + name + L".png")) << "screenshot " << name;
}

TEST(EndToEnd, ShowsScrollsAndCopies)
{
    Installation install;
    install.Write(L"main.c", CSource(400));
    RunScenario("EndToEndScenario.DISABLED_ShowsScrollsAndCopies", install);
}

TEST(EndToEndScenario, DISABLED_ShowsScrollsAndCopies)
{
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(EnvValue(L"ORLIX_TEST_PLUGIN_FILE"))) << std::string(plugin.Error().begin(), plugin.Error().end());
    {
        StandInHost h(plugin, OptionsFor({InstallFile(L"main.c")}));
        ASSERT_TRUE(h.Open());
        ASSERT_NE(h.PluginWindow(), nullptr);
        EXPECT_EQ(ClassOf(h.PluginWindow()), L"OrlixMain");
        EXPECT_EQ(GetParent(h.PluginWindow()), h.Window());
        EXPECT_NE(h.DetectString().find("EXT=\"C\""), std::string::npos) << h.DetectString();
        h.Pump(300);
        Shot(h, L"light");

        // Scrolling to a percentage, past the end and before the start.
        h.Percentages.clear();
        EXPECT_EQ(h.SendCommand(4, 150), 0);
        h.Pump();
        ASSERT_FALSE(h.Percentages.empty());
        EXPECT_EQ(h.Percentages.back(), 100);
        EXPECT_EQ(h.SendCommand(4, -5), 0);
        h.Pump();
        EXPECT_EQ(h.Percentages.back(), 0);
        EXPECT_EQ(h.SendCommand(99, 0), 1);

        // Select all and copy: the text with CR LF line ends.
        EXPECT_EQ(h.SendCommand(3, 0), 0);
        EXPECT_EQ(h.SendCommand(1, 0), 0);
        const std::wstring copied = ClipboardText();
        EXPECT_EQ(copied.rfind(L"/* A generated C file. */\r\n", 0), 0u);
        EXPECT_NE(copied.find(L"needle"), std::wstring::npos);

        // Search: found, then copied as the selection; a miss answers 1.
        EXPECT_EQ(h.Search(L"needle", 1), 0);
        h.Pump();
        EXPECT_EQ(h.SendCommand(1, 0), 0);
        EXPECT_EQ(ClipboardText(), L"needle");
        Shot(h, L"search-hit");
        EXPECT_EQ(h.Search(L"no such text anywhere", 1), 1);

        // Dark mode through new parameters.
        EXPECT_EQ(h.SendCommand(2, 0x80), 0);
        h.Pump(300);
        Shot(h, L"dark");
        h.Close();
        h.Pump(50, 1000);
        EXPECT_FALSE(IsWindow(h.Window()));
    }
    const HINSTANCE module = GetModuleHandleW(EnvValue(L"ORLIX_TEST_PLUGIN_FILE").c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(ClassRegistered(module, L"OrlixMain"));
    plugin.Unload();
    // Unloaded, the plugin leaves no class behind, and loads again.
    for (const wchar_t* name : {L"OrlixMain", L"OrlixText", L"OrlixAbout", L"OrlixGoto"})
        EXPECT_FALSE(ClassRegistered(module, name)) << name;
    ASSERT_TRUE(plugin.Load(EnvValue(L"ORLIX_TEST_PLUGIN_FILE")));
    StandInHost again(plugin, OptionsFor({InstallFile(L"main.c")}));
    ASSERT_TRUE(again.Open());
    EXPECT_NE(again.PluginWindow(), nullptr);
}

TEST(EndToEnd, NextFileDeclinedOrShown)
{
    Installation install;
    install.Write(L"a.c", CSource(50));
    install.Write(L"b.json", "{\"a\":{\"b\":[1,2,3]}}");
    install.Write(L"c.exe", std::string("MZ\x90\0\3\0\0\0", 8));
    RunScenario("EndToEndScenario.DISABLED_NextFileDeclinedOrShown", install);
}

TEST(EndToEndScenario, DISABLED_NextFileDeclinedOrShown)
{
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(EnvValue(L"ORLIX_TEST_PLUGIN_FILE")));
    HostOptions options = OptionsFor({InstallFile(L"a.c")});
    StandInHost h(plugin, options);
    ASSERT_TRUE(h.Open());
    const HWND window = h.PluginWindow();
    ASSERT_NE(window, nullptr);
    std::wstring declined = InstallFile(L"c.exe"), shown = InstallFile(L"b.json");
    EXPECT_EQ(plugin.ListLoadNextW(h.Window(), window, declined.data(), 0), 1);
    EXPECT_EQ(plugin.ListLoadNextW(h.Window(), window, shown.data(), 0), 0);
    h.Pump(300);
    EXPECT_EQ(h.SendCommand(3, 0), 0);
    EXPECT_EQ(h.SendCommand(1, 0), 0);
    EXPECT_EQ(ClipboardText(), L"{\"a\":{\"b\":[1,2,3]}}");
    Shot(h, L"json");
    // A window that is no plugin window.
    EXPECT_EQ(plugin.ListLoadNextW(h.Window(), h.Window(), shown.data(), 0), 1);
    EXPECT_EQ(plugin.ListSendCommand(h.Window(), 1, 0), 1);
    std::wstring text = L"a";
    EXPECT_EQ(plugin.ListSearchTextW(h.Window(), text.data(), 1), 1);
    EXPECT_EQ(plugin.ListPrintW(h.Window(), nullptr, nullptr, 0, nullptr), 1);
    // A declined first file: no window.
    EXPECT_EQ(plugin.ListLoadW(h.Window(), declined.data(), 0), nullptr);
    EXPECT_EQ(plugin.ListLoadW(reinterpret_cast<HWND>(0x12345), shown.data(), 0), nullptr);
}

TEST(EndToEnd, DetectStringAndDefaultParams)
{
    Installation install;
    RunScenario("EndToEndScenario.DISABLED_DetectStringAndDefaultParams", install);
}

TEST(EndToEndScenario, DISABLED_DetectStringAndDefaultParams)
{
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(EnvValue(L"ORLIX_TEST_PLUGIN_FILE")));
    plugin.ListSetDefaultParams(nullptr);
    // The settings file is made beside the plugin.
    const std::wstring folder = EnvValue(L"ORLIX_TEST_INSTALL") + L"\\plugins\\Orlix";
    EXPECT_NE(GetFileAttributesW((folder + L"\\Orlix.ini").c_str()), INVALID_FILE_ATTRIBUTES);

    char buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    plugin.ListGetDetectString(buffer, 10);
    EXPECT_EQ(std::string(buffer, 9).find('\0'), std::string::npos);
    EXPECT_EQ(buffer[9], '\0');
    EXPECT_EQ(buffer[10], '#');  // nothing written past the size
    std::fill(std::begin(buffer), std::end(buffer), '#');
    plugin.ListGetDetectString(buffer, 0);
    plugin.ListGetDetectString(nullptr, 10);
    EXPECT_EQ(buffer[0], '#');

    // A new definition shows in the next detect string.
    const std::string syntax = "[Language]\r\nname = Orlix Test\r\nextensions = orlixtest\r\n";
    HANDLE f = CreateFileW((folder + L"\\Syntaxes\\orlixtest.syntax").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    WriteFile(f, syntax.data(), DWORD(syntax.size()), &wrote, nullptr);
    CloseHandle(f);
    char detect[2048] = {};
    plugin.ListGetDetectString(detect, sizeof detect);
    EXPECT_NE(std::string(detect).find("EXT=\"ORLIXTEST\""), std::string::npos) << detect;
}

}  // namespace
}  // namespace orlix::test
