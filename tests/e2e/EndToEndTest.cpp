// The plugin end to end: loaded from its file by the stand-in host, shown in a host window,
// scrolled, searched, copied, switched to another file, closed and unloaded.
#include "EndToEndSupport.h"

#include <algorithm>
#include <cwchar>
#include <initializer_list>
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
        h.Pump();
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
        h.Pump();
        Shot(h, L"dark");
        h.Close();
        h.Pump();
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
    h.Pump();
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

// Lines of C with the word "needle" in a comment on each of the given lines (counted from 0).
std::string NeedleSource(int lines, std::initializer_list<int> needles)
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += "int value" + std::to_string(i) + " = " + std::to_string(i) + ";";
        for (const int n : needles)
            if (n == i) text += "  /* needle */";
        text += "\r\n";
    }
    return text;
}

// Whether the line is among the rows the text window shows.
bool LineShown(HWND text, int line)
{
    const SCROLLINFO v = VerticalScroll(text);
    return line >= v.nPos && line < v.nPos + static_cast<int>(v.nPage);
}

std::wstring SelectAllAndCopy(StandInHost& h)
{
    EXPECT_EQ(h.SendCommand(3, 0), 0);
    EXPECT_EQ(h.SendCommand(1, 0), 0);
    return ClipboardText();
}

bool HostGotKey(const StandInHost& h, UINT message, WPARAM key)
{
    for (const auto& k : h.Keys)
        if (k.Message == message && k.WParam == key) return true;
    return false;
}

TEST(EndToEnd, PercentagesFollowEveryScroll)
{
    Installation install;
    install.Write(L"main.c", CSource(400));
    RunScenario("EndToEndScenario.DISABLED_PercentagesFollowEveryScroll", install);
}

TEST(EndToEndScenario, DISABLED_PercentagesFollowEveryScroll)
{
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(EnvValue(L"ORLIX_TEST_PLUGIN_FILE")));
    StandInHost h(plugin, OptionsFor({InstallFile(L"main.c")}));
    ASSERT_TRUE(h.Open());
    h.Pump();
    const HWND text = TextWindowOf(h);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(VerticalScroll(text).nPos, 0);
    h.Percentages.clear();

    // Each way of scrolling tells the host where the view is now, in the order they happen.
    std::vector<int> expected;
    PressKey(h, text, VK_NEXT);
    const SCROLLINFO paged = VerticalScroll(text);
    EXPECT_GT(paged.nPos, 0);
    expected.push_back(PercentOf(paged));

    // Wheel notches down: a percentage goes to the host whenever the whole percent changes.
    int lastPos = paged.nPos;
    for (int notch = 0; notch < 6; ++notch) {
        PostMessageW(text, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(200, 200));
        h.Pump();
        const SCROLLINFO wheeled = VerticalScroll(text);
        EXPECT_GT(wheeled.nPos, lastPos);
        lastPos = wheeled.nPos;
        if (PercentOf(wheeled) != expected.back()) expected.push_back(PercentOf(wheeled));
    }
    EXPECT_GE(expected.size(), 3u);

    const struct {
        int parameter;
        int percent;
    } commands[] = {{150, 100}, {-5, 0}, {50, -1}, {100, 100}, {0, 0}};
    for (const auto& c : commands) {
        EXPECT_EQ(h.SendCommand(4, c.parameter), 0) << c.parameter;
        h.Pump();
        const SCROLLINFO v = VerticalScroll(text);
        if (c.percent == 100) {
            EXPECT_EQ(v.nPos, v.nMax + 1 - static_cast<int>(v.nPage)) << c.parameter;
        }
        if (c.percent == 0) {
            EXPECT_EQ(v.nPos, 0) << c.parameter;
        }
        if (c.percent < 0) {
            EXPECT_NEAR(PercentOf(v), 50, 1);
            EXPECT_EQ(v.nPos, (v.nMax + 1 - static_cast<int>(v.nPage)) * 50 / 100);
        }
        expected.push_back(PercentOf(v));
    }
    EXPECT_EQ(h.Percentages, expected);
    // A position the host already knows is not posted again.
    EXPECT_EQ(h.SendCommand(4, -1), 0);
    h.Pump();
    EXPECT_EQ(h.Percentages, expected);
}

TEST(EndToEnd, FindNextRepeatedByTheHostOrThePlugin)
{
    Installation install;
    install.Write(L"needles.c", NeedleSource(600, {5, 250, 500}));
    RunScenario("EndToEndScenario.DISABLED_FindNextRepeatedByTheHostOrThePlugin", install);
}

TEST(EndToEndScenario, DISABLED_FindNextRepeatedByTheHostOrThePlugin)
{
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(EnvValue(L"ORLIX_TEST_PLUGIN_FILE")));
    // The host's Lister repeats its own search: F3 reaches it. Another host leaves the repeat to
    // the plugin, which repeats its last search itself: F3 stays in the plugin.
    for (const wchar_t* hostClass : {host::kListerClass, host::kOtherHostClass}) {
        SCOPED_TRACE(std::string(hostClass, hostClass + wcslen(hostClass)));
        const bool lister = std::wstring(hostClass) == host::kListerClass;
        StandInHost h(plugin, OptionsFor({InstallFile(L"needles.c")}, hostClass));
        ASSERT_TRUE(h.Open());
        h.Pump();
        const HWND text = TextWindowOf(h);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(h.Search(L"needle", kListSearchFindFirst), 0);
        h.Pump();
        EXPECT_TRUE(LineShown(text, 5));

        const struct {
            bool backwards;
            int line;
        } steps[] = {{false, 250}, {false, 500}, {true, 250}, {true, 5}};
        for (const auto& step : steps) {
            h.Keys.clear();
            if (step.backwards) PressKey(h, text, VK_F3, {VK_SHIFT});
            else PressKey(h, text, VK_F3);
            EXPECT_TRUE(LineShown(text, step.line)) << "line " << step.line << " at " << VerticalScroll(text).nPos;
            EXPECT_EQ(HostGotKey(h, WM_KEYDOWN, VK_F3), lister);
            EXPECT_EQ(h.SendCommand(1, 0), 0);
            EXPECT_EQ(ClipboardText(), L"needle");
        }
        // Forward from the first match again, and no wrap past the last one.
        PressKey(h, text, VK_F3);
        PressKey(h, text, VK_F3);
        EXPECT_TRUE(LineShown(text, 500));
        PressKey(h, text, VK_F3);
        EXPECT_TRUE(LineShown(text, 500));
    }
}

TEST(EndToEnd, FindNextFromTheSearchField)
{
    Installation install;
    const std::wstring settings = L"\uFEFF[Orlix]\r\nFont=DejaVu Sans Mono\r\nSearch=1\r\n";
    install.Write(L"plugins\\Orlix\\Orlix.ini",
                  std::string_view(reinterpret_cast<const char*>(settings.data()), settings.size() * sizeof(wchar_t)));
    install.Write(L"needles.c", NeedleSource(600, {5, 250, 500}));
    RunScenario("EndToEndScenario.DISABLED_FindNextFromTheSearchField", install);
}

TEST(EndToEndScenario, DISABLED_FindNextFromTheSearchField)
{
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(EnvValue(L"ORLIX_TEST_PLUGIN_FILE")));
    StandInHost h(plugin, OptionsFor({InstallFile(L"needles.c")}));
    ASSERT_TRUE(h.Open());
    h.Pump();
    const HWND text = TextWindowOf(h);
    ASSERT_NE(text, nullptr);

    // The Find key puts the focus in the toolbar's field; typed text and Return find it.
    PressKey(h, text, 'F', {VK_CONTROL, VK_SHIFT});
    const HWND field = GetFocus();
    ASSERT_NE(field, text);
    ASSERT_EQ(GetParent(field), h.PluginWindow());
    EXPECT_EQ(ClassOf(field), L"Edit");
    for (const wchar_t c : std::wstring(L"needle")) PostMessageW(field, WM_CHAR, c, 1);
    h.Pump();
    PressKey(h, field, VK_RETURN);
    EXPECT_TRUE(LineShown(text, 5));
    Shot(h, L"search-field");
    PressKey(h, field, VK_ESCAPE);
    EXPECT_EQ(GetFocus(), text);

    // With text in the field, F3 searches from it even where the host repeats its own searches.
    const struct {
        bool backwards;
        int line;
    } steps[] = {{false, 250}, {false, 500}, {true, 250}};
    for (const auto& step : steps) {
        h.Keys.clear();
        if (step.backwards) PressKey(h, text, VK_F3, {VK_SHIFT});
        else PressKey(h, text, VK_F3);
        EXPECT_TRUE(LineShown(text, step.line)) << "line " << step.line << " at " << VerticalScroll(text).nPos;
        EXPECT_FALSE(HostGotKey(h, WM_KEYDOWN, VK_F3));
        EXPECT_EQ(h.SendCommand(1, 0), 0);
        EXPECT_EQ(ClipboardText(), L"needle");
    }
}

TEST(EndToEnd, CopiesWithCrLfAndTogglesTheFormattedView)
{
    Installation install;
    install.Write(L"mixed.c", "int a;\nint b;\rint c;\r\n\nint d;");
    install.Write(L"data.json", "{\"a\":{\"b\":[1,2,3]},\"c\":\"x y\"}");
    RunScenario("EndToEndScenario.DISABLED_CopiesWithCrLfAndTogglesTheFormattedView", install);
}

std::wstring WithoutWhiteSpace(const std::wstring& text)
{
    std::wstring out;
    for (const wchar_t c : text)
        if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n') out += c;
    return out;
}

TEST(EndToEndScenario, DISABLED_CopiesWithCrLfAndTogglesTheFormattedView)
{
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(EnvValue(L"ORLIX_TEST_PLUGIN_FILE")));
    StandInHost h(plugin, OptionsFor({InstallFile(L"mixed.c"), InstallFile(L"data.json")}));
    ASSERT_TRUE(h.Open());
    h.Pump();
    HWND text = TextWindowOf(h);
    ASSERT_NE(text, nullptr);

    // The user's keys: every line end reaches the clipboard as CR LF; the keys stay in the plugin.
    PressKey(h, text, 'A', {VK_CONTROL});
    PressKey(h, text, 'C', {VK_CONTROL});
    EXPECT_EQ(ClipboardText(), L"int a;\r\nint b;\r\nint c;\r\n\r\nint d;");
    EXPECT_FALSE(HostGotKey(h, WM_KEYDOWN, 'A'));
    EXPECT_FALSE(HostGotKey(h, WM_KEYDOWN, 'C'));

    // The formatted view of the JSON file and back: the same text, laid out and then as it is.
    ASSERT_TRUE(h.LoadNext(1));
    h.Pump();
    text = TextWindowOf(h);
    const std::wstring plain = L"{\"a\":{\"b\":[1,2,3]},\"c\":\"x y\"}";
    EXPECT_EQ(SelectAllAndCopy(h), plain);
    PressKey(h, text, 'B', {VK_CONTROL, VK_SHIFT});
    h.Pump();
    const std::wstring formatted = SelectAllAndCopy(h);
    EXPECT_NE(formatted, plain);
    EXPECT_NE(formatted.find(L"\r\n"), std::wstring::npos) << std::string(formatted.begin(), formatted.end());
    EXPECT_NE(formatted.find(L"\"x y\""), std::wstring::npos);  // blanks inside a string are kept
    EXPECT_EQ(WithoutWhiteSpace(formatted), WithoutWhiteSpace(plain));
    EXPECT_GT(VerticalScroll(text).nMax, 3);
    Shot(h, L"formatted-json");
    PressKey(h, text, 'B', {VK_CONTROL, VK_SHIFT});
    h.Pump();
    EXPECT_EQ(SelectAllAndCopy(h), plain);
}

TEST(EndToEnd, NextFileKeepsTheViewWhenDeclined)
{
    Installation install;
    install.Write(L"a.c", CSource(400));
    install.Write(L"b.c", CSource(300));
    install.Write(L"c.exe", std::string("MZ\x90\0\3\0\0\0", 8));
    RunScenario("EndToEndScenario.DISABLED_NextFileKeepsTheViewWhenDeclined", install);
}

TEST(EndToEndScenario, DISABLED_NextFileKeepsTheViewWhenDeclined)
{
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(EnvValue(L"ORLIX_TEST_PLUGIN_FILE")));
    StandInHost h(plugin, OptionsFor({InstallFile(L"a.c")}));
    ASSERT_TRUE(h.Open());
    h.Pump();
    const HWND window = h.PluginWindow(), text = TextWindowOf(h);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(h.SendCommand(4, 40), 0);
    h.Pump();
    const int scrolled = VerticalScroll(text).nPos;
    EXPECT_GT(scrolled, 0);
    const std::wstring first = SelectAllAndCopy(h);

    // Declined: the same window, file and scroll position.
    std::wstring declined = InstallFile(L"c.exe"), shown = InstallFile(L"b.c");
    EXPECT_EQ(plugin.ListLoadNextW(h.Window(), window, declined.data(), 0), 1);
    h.Pump();
    EXPECT_EQ(VerticalScroll(text).nPos, scrolled);
    EXPECT_EQ(SelectAllAndCopy(h), first);
    EXPECT_TRUE(IsWindow(window));

    // Shown: the new file from its first row, in the same window.
    h.Percentages.clear();
    EXPECT_EQ(plugin.ListLoadNextW(h.Window(), window, shown.data(), 0), 0);
    h.Pump();
    EXPECT_EQ(VerticalScroll(text).nPos, 0);
    EXPECT_EQ(TextWindowOf(h), text);
    const std::wstring second = SelectAllAndCopy(h);
    EXPECT_NE(second, first);
    EXPECT_NE(second.find(L"int value299 = "), std::wstring::npos);
    EXPECT_EQ(second.find(L"int value300 = "), std::wstring::npos);
    ASSERT_FALSE(h.Percentages.empty());
    EXPECT_EQ(h.Percentages.back(), 0);
}

TEST(EndToEnd, TwoHostsAtOnce)
{
    Installation install;
    install.Write(L"a.c", CSource(400));
    install.Write(L"b.c", CSource(300));
    RunScenario("EndToEndScenario.DISABLED_TwoHostsAtOnce", install);
}

TEST(EndToEndScenario, DISABLED_TwoHostsAtOnce)
{
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(EnvValue(L"ORLIX_TEST_PLUGIN_FILE")));
    StandInHost one(plugin, OptionsFor({InstallFile(L"a.c")}));
    StandInHost two(plugin, OptionsFor({InstallFile(L"b.c")}, host::kOtherHostClass));
    ASSERT_TRUE(one.Open());
    ASSERT_TRUE(two.Open());
    one.Pump();
    const HWND textOne = TextWindowOf(one), textTwo = TextWindowOf(two);
    ASSERT_NE(textOne, nullptr);
    ASSERT_NE(textTwo, nullptr);
    EXPECT_NE(one.PluginWindow(), two.PluginWindow());

    // Each viewer scrolls, searches and copies on its own, and tells only its own host.
    one.Percentages.clear();
    two.Percentages.clear();
    EXPECT_EQ(two.SendCommand(4, 100), 0);
    two.Pump();
    EXPECT_EQ(VerticalScroll(textOne).nPos, 0);
    EXPECT_GT(VerticalScroll(textTwo).nPos, 0);
    EXPECT_TRUE(one.Percentages.empty());
    ASSERT_FALSE(two.Percentages.empty());
    EXPECT_EQ(two.Percentages.back(), 100);

    // Each repeats its own last search: the other viewer's later search changes nothing here.
    EXPECT_EQ(two.Search(L"value2", kListSearchFindFirst), 0);
    EXPECT_EQ(one.Search(L"value35", kListSearchFindFirst), 0);
    EXPECT_EQ(one.SendCommand(1, 0), 0);
    EXPECT_EQ(ClipboardText(), L"value35");
    two.Pump();
    PressKey(two, textTwo, VK_F3);
    EXPECT_EQ(two.SendCommand(1, 0), 0);
    EXPECT_EQ(ClipboardText(), L"value2");
    // One host goes; the other viewer goes on.
    two.Close();
    two.Pump();
    EXPECT_FALSE(IsWindow(textTwo));
    EXPECT_TRUE(IsWindow(textOne));
    EXPECT_EQ(SelectAllAndCopy(one).rfind(L"/* A generated C file. */\r\n", 0), 0u);
    EXPECT_EQ(one.SendCommand(4, 100), 0);
    one.Pump();
    EXPECT_GT(VerticalScroll(textOne).nPos, 0);
}

}  // namespace
}  // namespace orlix::test
