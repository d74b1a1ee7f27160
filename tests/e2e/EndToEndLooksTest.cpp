// What a user sees in the settings that change the picture most: word wrap with the minimap,
// the formatted view, a German interface and a 144 DPI screen. Each scenario saves a screenshot
// and checks facts at measured places, never whole pictures.
#include "EndToEndSupport.h"

#include <string>
#include <vector>

namespace orlix::test {
namespace {

using host::HostOptions;
using host::PluginLibrary;
using host::StandInHost;

std::wstring InstallFile(const wchar_t* name) { return EnvValue(L"ORLIX_TEST_INSTALL") + L"\\" + name; }

// Settings of the installation's Orlix.ini, in UTF-16 as the plugin writes it.
void WriteSettings(const Installation& install, const std::wstring& lines)
{
    const std::wstring text = L"\uFEFF[Orlix]\r\nFont=DejaVu Sans Mono\r\n" + lines;
    install.Write(L"plugins\\Orlix\\Orlix.ini",
                  std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
}

// Shows the file in a host window, lets it paint and saves the picture; returns the host's
// status-bar text colour count check material: the window rectangle on the screen.
void ShowAndShoot(const wchar_t* file, const wchar_t* shot, int width = 900, int height = 640)
{
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(EnvValue(L"ORLIX_TEST_PLUGIN_FILE")));
    HostOptions options;
    options.Plugin = EnvValue(L"ORLIX_TEST_PLUGIN_FILE");
    options.Files = {InstallFile(file)};
    options.Width = width;
    options.Height = height;
    StandInHost h(plugin, options);
    ASSERT_TRUE(h.Open());
    ASSERT_NE(h.PluginWindow(), nullptr);
    h.Pump(300);
    const std::wstring folder = ShotsFolder();
    if (!folder.empty()) {
        CreateDirectoryW(folder.c_str(), nullptr);
        EXPECT_TRUE(h.Screenshot(folder + L"\\" + shot + L".png"));
    }
    // The text window fills the space between the bars and shows more than one colour.
    HWND text = FindWindowExW(h.PluginWindow(), nullptr, L"OrlixText", nullptr);
    ASSERT_NE(text, nullptr);
    RECT r;
    GetWindowRect(text, &r);
    EXPECT_GT(r.bottom - r.top, height / 2);
    int colours = 0;
    COLORREF seen[8] = {};
    for (int y = r.top + 4; y < r.top + 120 && colours < 8; y += 3)
        for (int x = r.left + 60; x < r.left + 500 && colours < 8; x += 5) {
            const COLORREF c = ScreenPixel(x, y);
            bool known = false;
            for (int i = 0; i < colours; ++i) known = known || seen[i] == c;
            if (!known) seen[colours++] = c;
        }
    EXPECT_GE(colours, 3) << "the text looks blank";
}

std::string LongLines()
{
    std::string text = "# A file of long lines\n";
    for (int i = 0; i < 60; ++i) {
        text += "value_" + std::to_string(i) + " = \"";
        for (int k = 0; k < 14; ++k) text += "word" + std::to_string(k) + " ";
        text += "\"  # a comment at the end of line " + std::to_string(i) + "\n";
    }
    return text;
}

TEST(EndToEndLooks, WrapAndMinimap)
{
    Installation install;
    WriteSettings(install, L"Wrap=1\r\nMinimap=1\r\n");
    install.Write(L"long.py", LongLines());
    RunScenario("EndToEndLooksScenario.DISABLED_WrapAndMinimap", install);
}

TEST(EndToEndLooksScenario, DISABLED_WrapAndMinimap) { ShowAndShoot(L"long.py", L"wrap-minimap"); }

TEST(EndToEndLooks, Formatted)
{
    Installation install;
    WriteSettings(install, L"Formatted=1\r\n");
    install.Write(L"data.json",
                  "{\"name\":\"Orlix\",\"version\":[1,24,1],\"features\":{\"fold\":true,\"wrap\":false,"
                  "\"themes\":[\"Ayu Light\",\"Ayu Dark\"],\"limits\":{\"lines\":100000,\"bytes\":536870912}},"
                  "\"notes\":null}");
    RunScenario("EndToEndLooksScenario.DISABLED_Formatted", install);
}

TEST(EndToEndLooksScenario, DISABLED_Formatted) { ShowAndShoot(L"data.json", L"formatted"); }

TEST(EndToEndLooks, German)
{
    Installation install;
    WriteSettings(install, L"Language=de\r\n");
    // A translation file of code "de" without texts of its own: every text is the built-in German.
    CreateDirectoryW((install.Folder() + L"\\Languages").c_str(), nullptr);
    install.Write(L"plugins\\Orlix\\Languages\\deutsch.lng", "[Info]\r\nCode=de\r\nLanguage=Deutsch\r\n[Strings]\r\n");
    install.Write(L"main.c", "/* Kommentar */\r\nint main(void) { return 0; }\r\n");
    RunScenario("EndToEndLooksScenario.DISABLED_German", install);
}

TEST(EndToEndLooksScenario, DISABLED_German) { ShowAndShoot(L"main.c", L"german"); }

// Wine reads the screen's DPI at process start: the scenario's child sees 144.
class ScopedLogPixels {
public:
    explicit ScopedLogPixels(DWORD dpi)
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                        &key_, nullptr);
        DWORD size = sizeof old_;
        had_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old_), &size) == ERROR_SUCCESS;
        RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    ~ScopedLogPixels()
    {
        if (had_) RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_), sizeof old_);
        else RegDeleteValueW(key_, L"LogPixels");
        RegCloseKey(key_);
    }

private:
    HKEY key_ = nullptr;
    DWORD old_ = 96;
    bool had_ = false;
};

TEST(EndToEndLooks, HighDpi)
{
    Installation install;
    install.Write(L"main.c", "/* A comment */\r\n#include <stdio.h>\r\nint main(void) { puts(\"hi\"); return 0; }\r\n");
    ScopedLogPixels dpi(144);
    RunScenario("EndToEndLooksScenario.DISABLED_HighDpi", install);
}

TEST(EndToEndLooksScenario, DISABLED_HighDpi) { ShowAndShoot(L"main.c", L"dpi144", 1100, 760); }

}  // namespace
}  // namespace orlix::test
