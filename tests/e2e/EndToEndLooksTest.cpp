// What a user sees in the settings that change the picture most: word wrap with the minimap,
// the formatted view, a German interface and a 144 DPI screen. Each scenario saves a screenshot
// and checks facts at measured places, never whole pictures.
#include "EndToEndSupport.h"
#include "ScopedLogPixels.h"
#include "ScreenCapture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orlix::test {
namespace {

using host::HostOptions;
using host::PluginLibrary;
using host::StandInHost;

void ExpectBars(HWND main, HWND text, bool dark);

// The plugin in a stand-in host window that shows installed files, settled: what each scenario
// looks at. Open fails the test when the plugin does not load or show the first file.
class Showing {
public:
    void Open(std::initializer_list<const wchar_t*> files, int width = 900, int height = 640, int showFlags = 0)
    {
        host_.reset();  // one host window at a time
        if (!loaded_) {
            ASSERT_TRUE(plugin_.Load(EnvValue(L"ORLIX_TEST_PLUGIN_FILE")));
            loaded_ = true;
        }
        HostOptions options;
        options.Plugin = EnvValue(L"ORLIX_TEST_PLUGIN_FILE");
        for (const wchar_t* file : files) options.Files.push_back(InstallFile(file));
        options.Width = width;
        options.Height = height;
        options.ShowFlags = showFlags;
        host_ = std::make_unique<StandInHost>(plugin_, options);
        ASSERT_TRUE(host_->Open());
        host_->Pump();
        text_ = TextWindowOf(*host_);
        ASSERT_NE(text_, nullptr);
    }
    StandInHost& Host() const { return *host_; }
    PluginLibrary& Plugin() { return plugin_; }
    HWND Text() const { return text_; }

private:
    PluginLibrary plugin_;
    bool loaded_ = false;
    std::unique_ptr<StandInHost> host_;
    HWND text_ = nullptr;
};

// The pixels of a screen rectangle, as the display shows them.
struct ScreenArea {
    RECT Rect{};
    std::vector<COLORREF> Pixels;
    int Width() const { return Rect.right - Rect.left; }
    int Height() const { return Rect.bottom - Rect.top; }
    COLORREF At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width() + x]; }
};

ScreenArea Capture(const RECT& r)
{
    ScreenArea area;
    area.Rect = r;
    const std::vector<std::uint32_t> pixels = host::CaptureScreen(r);
    area.Pixels.reserve(pixels.size());
    for (const std::uint32_t p : pixels) area.Pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    return area;
}

// Shows the file in a host window, lets it paint, saves the picture and checks that the text and
// both bars show.
void ShowAndShoot(const wchar_t* file, const wchar_t* shot, int width = 900, int height = 640)
{
    Showing showing;
    ASSERT_NO_FATAL_FAILURE(showing.Open({file}, width, height));
    StandInHost& h = showing.Host();
    const std::wstring folder = ShotsFolder();
    if (!folder.empty()) {
        CreateDirectoryW(folder.c_str(), nullptr);
        EXPECT_TRUE(h.Screenshot(folder + L"\\" + shot + L".png"));
    }
    // The text window fills the space between the bars and shows more than one colour.
    const HWND text = showing.Text();
    RECT r;
    GetWindowRect(text, &r);
    EXPECT_GT(r.bottom - r.top, height / 2);
    const ScreenArea area = Capture(RECT{r.left + 60, r.top + 4, r.left + 500, r.top + 120});
    int colours = 0;
    COLORREF seen[8] = {};
    for (int y = 0; y < area.Height() && colours < 8; y += 3)
        for (int x = 0; x < area.Width() && colours < 8; x += 5) {
            const COLORREF c = area.At(x, y);
            bool known = false;
            for (int i = 0; i < colours; ++i) known = known || seen[i] == c;
            if (!known) seen[colours++] = c;
        }
    EXPECT_GE(colours, 3) << "the text looks blank";
    ExpectBars(h.PluginWindow(), text, false);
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

TEST(EndToEndLooks, HighDpi)
{
    Installation install;
    install.Write(L"main.c", "/* A comment */\r\n#include <stdio.h>\r\nint main(void) { puts(\"hi\"); return 0; }\r\n");
    ScopedLogPixels dpi(144);
    RunScenario("EndToEndLooksScenario.DISABLED_HighDpi", install);
}

TEST(EndToEndLooksScenario, DISABLED_HighDpi) { ShowAndShoot(L"main.c", L"dpi144", 1100, 760); }

// ---- Facts at measured places -------------------------------------------------------------

bool Near(COLORREF a, COLORREF b, int tolerance = 3)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

int Luma(COLORREF c) { return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000; }

std::string Hex(COLORREF c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// A scheme's colours as the theme file gives them, translucent ones laid over its background.
struct SchemeColours {
    COLORREF Background = 0, Foreground = 0, CurrentLine = 0, Selection = 0, Comment = 0;
};

COLORREF ParseColour(const std::wstring& value, COLORREF background)
{
    const std::size_t hash = value.find(L'#');
    if (hash == std::wstring::npos) return background;
    const std::wstring digits = value.substr(hash + 1, 8);
    const unsigned long v = std::wcstoul(digits.c_str(), nullptr, 16);
    const bool alpha = digits.size() == 8 && iswxdigit(digits[7]);
    const unsigned long rgb = alpha ? v >> 8 : v;
    const COLORREF plain = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    if (!alpha) return plain;
    const double t = static_cast<double>(v & 0xFF) / 255.0;
    const auto mix = [t](int a, int b) { return static_cast<int>(a + (b - a) * t); };
    return RGB(mix(GetRValue(background), GetRValue(plain)), mix(GetGValue(background), GetGValue(plain)),
               mix(GetBValue(background), GetBValue(plain)));
}

SchemeColours ReadScheme(const std::wstring& name)
{
    const std::wstring text = ReadUtf8File(SourceFolder() + L"\\Themes\\" + name + L".theme");
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(L'\n', at);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t eq = line.find(L'=');
        if (eq == std::wstring::npos || line[0] == L';') continue;
        std::wstring key = line.substr(0, eq);
        while (!key.empty() && key.back() == L' ') key.pop_back();
        entries.push_back({key, line.substr(eq + 1)});
    }
    const auto value = [&](const wchar_t* key) {
        for (const auto& e : entries)
            if (e.first == key) return e.second;
        return std::wstring();
    };
    SchemeColours c;
    c.Background = ParseColour(value(L"Background"), RGB(255, 255, 255));
    c.CurrentLine = ParseColour(value(L"CurrentLine"), c.Background);
    // On a light background a current line too faint to see is darkened toward the text until
    // one channel stands 14 apart.
    const COLORREF foreground = ParseColour(value(L"Foreground"), c.Background);
    const auto apart = [&](COLORREF x) {
        return std::abs(GetRValue(x) - GetRValue(c.Background)) > 13 || std::abs(GetGValue(x) - GetGValue(c.Background)) > 13 ||
               std::abs(GetBValue(x) - GetBValue(c.Background)) > 13;
    };
    if (value(L"Type").find(L"dark") == std::wstring::npos && !apart(c.CurrentLine)) {
        for (double t = 0.04; t < 0.195; t += 0.01) {
            const auto mix = [t](int a, int b) { return static_cast<int>(a + (b - a) * t); };
            c.CurrentLine = RGB(mix(GetRValue(c.Background), GetRValue(foreground)),
                                mix(GetGValue(c.Background), GetGValue(foreground)),
                                mix(GetBValue(c.Background), GetBValue(foreground)));
            if (apart(c.CurrentLine)) break;
        }
    }
    c.Foreground = foreground;
    c.Selection = ParseColour(value(L"Selection"), c.Background);
    c.Comment = ParseColour(value(L"Comment"), c.Background);
    return c;
}

int CountNear(const ScreenArea& area, int top, int bottom, int left, int right, COLORREF colour, int tolerance = 3)
{
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, area.Height()); ++y)
        for (int x = std::max(left, 0); x < std::min(right, area.Width()); ++x) n += Near(area.At(x, y), colour, tolerance);
    return n;
}

// The most frequent colour of a band.
COLORREF Dominant(const ScreenArea& area, int top, int bottom)
{
    std::vector<std::pair<COLORREF, int>> counts;
    for (int y = std::max(top, 0); y < std::min(bottom, area.Height()); ++y)
        for (int x = 0; x < area.Width(); x += 2) {
            const COLORREF c = area.At(x, y);
            auto it = std::find_if(counts.begin(), counts.end(), [c](const auto& e) { return e.first == c; });
            if (it == counts.end()) counts.push_back({c, 1});
            else ++it->second;
        }
    auto best = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return best == counts.end() ? 0 : best->first;
}

// Pixels of a band that stand out from its own colour, as text and icons do.
int Marks(const ScreenArea& area, int top, int bottom)
{
    const COLORREF ground = Dominant(area, top, bottom);
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, area.Height()); ++y)
        for (int x = 0; x < area.Width(); ++x) n += std::abs(Luma(area.At(x, y)) - Luma(ground)) > 60;
    return n;
}

// The toolbar above the text and the status bar below it: bands of a chrome colour that suits
// the mode, with marks on them.
void ExpectBars(HWND main, HWND text, bool dark)
{
    RECT m, t;
    GetWindowRect(main, &m);
    GetWindowRect(text, &t);
    const ScreenArea area = Capture(m);
    const int toolbarBottom = t.top - m.top, statusTop = t.bottom - m.top;
    ASSERT_GE(toolbarBottom, 16) << "no toolbar band";
    ASSERT_GE(area.Height() - statusTop, 12) << "no status band";
    const COLORREF toolbar = Dominant(area, 0, toolbarBottom), status = Dominant(area, statusTop, area.Height());
    if (dark) {
        EXPECT_LT(Luma(toolbar), 90) << Hex(toolbar);
        EXPECT_LT(Luma(status), 90) << Hex(status);
    } else {
        EXPECT_GT(Luma(toolbar), 170) << Hex(toolbar);
        EXPECT_GT(Luma(status), 170) << Hex(status);
    }
    EXPECT_GT(Marks(area, 0, toolbarBottom), 40) << "an empty toolbar";
    EXPECT_GT(Marks(area, statusTop, area.Height()), 20) << "no status text";
}

// The caret's line band in a column right of the text: its top and bottom rows.
std::pair<int, int> CurrentLineBand(const ScreenArea& text, int x, COLORREF currentLine)
{
    int top = -1, bottom = -1;
    for (int y = 0; y < text.Height(); ++y) {
        const bool in = Near(text.At(x, y), currentLine, 2);
        if (in && top < 0) top = y;
        if (!in && top >= 0) {
            bottom = y;
            break;
        }
    }
    return {top, bottom};
}

void ShotOf(const StandInHost& h, const wchar_t* name)
{
    const std::wstring folder = ShotsFolder();
    if (folder.empty()) return;
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_TRUE(h.Screenshot(folder + L"\\" + name + L".png")) << "screenshot";
}

std::string FactsSource()
{
    std::string text = "/* A comment line, long enough to measure its colour on. */\r\n";
    text += "int main(void)\r\n{\r\n    return 0;\r\n}\r\n";
    for (int i = 0; i < 10; ++i) text += "int a" + std::to_string(i) + ";\r\n";
    return text;
}

TEST(EndToEndLooks, SchemeColoursInLightAndDark)
{
    Installation install;
    install.Write(L"facts.c", FactsSource());
    RunScenario("EndToEndLooksScenario.DISABLED_SchemeColoursInLightAndDark", install);
}

TEST(EndToEndLooksScenario, DISABLED_SchemeColoursInLightAndDark)
{
    Showing showing;
    ASSERT_NO_FATAL_FAILURE(showing.Open({L"facts.c"}));
    StandInHost& h = showing.Host();
    const HWND text = showing.Text();

    const struct {
        bool dark;
        const wchar_t* scheme;
        const wchar_t* shot;
    } modes[] = {{false, L"Ayu Light", L"facts-light"}, {true, L"Ayu Dark", L"facts-dark"}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.dark ? "dark" : "light");
        if (mode.dark) {
            EXPECT_EQ(h.SendCommand(2, 0x80), 0);
            h.Pump();
        }
        const SchemeColours scheme = ReadScheme(mode.scheme);
        // The caret on the first line, nothing selected.
        PressKey(h, text, VK_HOME, {VK_CONTROL});
        RedrawWindow(h.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        h.Pump();
        ShotOf(h, mode.shot);
        RECT r;
        GetWindowRect(text, &r);
        ScreenArea shown = Capture(r);
        const int right = shown.Width() - 40;  // right of every line, left of the scroll bar
        const auto [top, bottom] = CurrentLineBand(shown, right, scheme.CurrentLine);
        ASSERT_GE(top, 0) << "no current-line band of " << Hex(scheme.CurrentLine) << " at x " << right << ", found " << Hex(shown.At(right, 2));
        ASSERT_GT(bottom, top + 8) << "the band is no line high";
        const int line = bottom - top;
        // The line below the caret's shows the background; the comment line, the comment colour.
        EXPECT_TRUE(Near(shown.At(right, bottom + line / 2), scheme.Background)) << Hex(shown.At(right, bottom + line / 2));
        EXPECT_TRUE(Near(shown.At(right, bottom + 5 * line + line / 2), scheme.Background));
        EXPECT_GT(CountNear(shown, top, bottom, 0, right, scheme.Comment, 8), 8) << "no comment colour " << Hex(scheme.Comment);
        EXPECT_EQ(CountNear(shown, bottom + line, bottom + 2 * line, 0, right, scheme.Comment, 2), 0)
            << "comment colour outside the comment";

        // A search hit on the comment line: selected, on that line alone.
        EXPECT_EQ(h.Search(L"measure", kListSearchFindFirst), 0);
        h.Pump();
        shown = Capture(r);
        EXPECT_GT(CountNear(shown, top, bottom, 0, right, scheme.Selection, 2), 20) << "the hit is not marked";
        EXPECT_EQ(CountNear(shown, bottom, bottom + 3 * line, 0, right, scheme.Selection, 2), 0);

        // Everything selected: the selection colour on the lines, the caret at the end.
        EXPECT_EQ(h.SendCommand(3, 0), 0);
        h.Pump();
        shown = Capture(r);
        EXPECT_GT(CountNear(shown, bottom + line, bottom + 2 * line, 0, right, scheme.Selection, 2), 40)
            << "no selection colour " << Hex(scheme.Selection);
        ExpectBars(h.PluginWindow(), text, mode.dark);
    }
}

TEST(EndToEndLooks, VimVisual)
{
    Installation install;
    WriteSettings(install, L"VimMode=1\r\n");
    install.Write(L"facts.c", FactsSource());
    RunScenario("EndToEndLooksScenario.DISABLED_VimVisual", install);
}

TEST(EndToEndLooksScenario, DISABLED_VimVisual)
{
    Showing showing;
    ASSERT_NO_FATAL_FAILURE(showing.Open({L"facts.c"}));
    StandInHost& h = showing.Host();
    const HWND text = showing.Text();
    const SchemeColours scheme = ReadScheme(L"Ayu Light");
    // Visual mode from the second line: two lines down and to the end of the line.
    PressKey(h, text, 'J');
    PressKey(h, text, 'V');
    PressKey(h, text, 'J');
    PressKey(h, text, 'J');
    PressKey(h, text, '4', {VK_SHIFT});  // $
    h.Pump();
    ShotOf(h, L"vim-visual");
    EXPECT_TRUE(h.Keys.empty()) << "vim keys reached the host";
    RECT r;
    GetWindowRect(text, &r);
    const ScreenArea shown = Capture(r);
    EXPECT_GT(CountNear(shown, 0, shown.Height() / 3, 0, shown.Width() - 40, scheme.Selection, 2), 100)
        << "no visual selection";
    // y copies the selection, lines two to four from the start of the second.
    PressKey(h, text, 'Y');
    EXPECT_EQ(ClipboardText(), L"int main(void)\r\n{\r\n    return 0;");
    ExpectBars(h.PluginWindow(), text, false);
}

TEST(EndToEndLooks, ContextMenuOpen)
{
    Installation install;
    install.Write(L"facts.c", FactsSource());
    RunScenario("EndToEndLooksScenario.DISABLED_ContextMenuOpen", install);
}

TEST(EndToEndLooksScenario, DISABLED_ContextMenuOpen)
{
    Showing showing;
    ASSERT_NO_FATAL_FAILURE(showing.Open({L"facts.c"}, 900, 700));
    StandInHost& h = showing.Host();
    const HWND text = showing.Text();
    const std::wstring folder = ShotsFolder();
    if (!folder.empty()) CreateDirectoryW(folder.c_str(), nullptr);
    RECT menu{};
    int items = 0, marks = 0;
    {
        host::MenuAnswer answer(0, &h, folder.empty() ? L"" : folder + L"\\context-menu.png", [&](HWND popup) {
            GetWindowRect(popup, &menu);
            const HMENU m = reinterpret_cast<HMENU>(SendMessageW(popup, 0x01E1, 0, 0));
            items = m ? GetMenuItemCount(m) : 0;
            const ScreenArea area = Capture(menu);
            marks = Marks(area, 0, area.Height());
        });
        PressKey(h, text, VK_APPS);
        EXPECT_TRUE(answer.Opened());
        EXPECT_FALSE(answer.Forced());
        EXPECT_TRUE(folder.empty() || answer.ShotSaved());
    }
    // A long menu with text on it, opened over the viewer.
    EXPECT_GT(items, 20);
    EXPECT_GT(menu.bottom - menu.top, 200);
    EXPECT_GT(marks, 500) << "a menu without text";
    RECT host, both;
    GetWindowRect(h.Window(), &host);
    EXPECT_TRUE(IntersectRect(&both, &host, &menu));
    EXPECT_TRUE(h.Keys.empty());
    EXPECT_TRUE(IsWindow(h.PluginWindow()));
}

TEST(EndToEndLooks, HostsDarkFlag)
{
    Installation install;
    install.Write(L"facts.c", FactsSource());
    install.Write(L"other.c", FactsSource());
    RunScenario("EndToEndLooksScenario.DISABLED_HostsDarkFlag", install);
}

// The empty text area below the last line.
COLORREF TextGround(HWND text)
{
    RECT r;
    GetWindowRect(text, &r);
    return ScreenPixel(r.right - 40, r.bottom - 30);
}

TEST(EndToEndLooksScenario, DISABLED_HostsDarkFlag)
{
    const SchemeColours light = ReadScheme(L"Ayu Light"), dark = ReadScheme(L"Ayu Dark");
    // Dark from the first file on when the host asks for it at load.
    Showing showing;
    ASSERT_NO_FATAL_FAILURE(showing.Open({L"facts.c"}, 900, 640, kShowFlagDarkMode));
    ShotOf(showing.Host(), L"dark-at-load");
    EXPECT_TRUE(Near(TextGround(showing.Text()), dark.Background)) << Hex(TextGround(showing.Text()));
    ExpectBars(showing.Host().PluginWindow(), showing.Text(), true);

    // A next file does not look at the flags: a light viewer stays light.
    ASSERT_NO_FATAL_FAILURE(showing.Open({L"facts.c"}));
    StandInHost& h = showing.Host();
    const HWND text = showing.Text();
    EXPECT_TRUE(Near(TextGround(text), light.Background)) << Hex(TextGround(text));
    std::wstring next = InstallFile(L"other.c");
    EXPECT_EQ(showing.Plugin().ListLoadNextW(h.Window(), h.PluginWindow(), next.data(), kShowFlagDarkMode), 0);
    h.Pump();
    EXPECT_TRUE(Near(TextGround(text), light.Background)) << Hex(TextGround(text));
    ExpectBars(h.PluginWindow(), text, false);
}

// The line numbers of the text window's rows above y: the pixels that differ from the colour at
// the left edge of their pixel row, up to the first ten columns without any such pixel after
// the first column with one (the empty fold column between the numbers and the text).
std::vector<bool> NumberInk(HWND text, int bottom)
{
    RECT r;
    GetWindowRect(text, &r);
    const ScreenArea shown = Capture(r);
    bottom = std::min(bottom, shown.Height());
    const auto column = [&](int x) {
        for (int y = 0; y < bottom; ++y)
            if (shown.At(x, y) != shown.At(1, y)) return true;
        return false;
    };
    int x = 1;
    while (x < shown.Width() / 2 && !column(x)) ++x;
    int width = x, empty = 0;
    for (; width < shown.Width() / 2 && empty < 10; ++width) empty = column(width) ? 0 : empty + 1;
    std::vector<bool> ink;
    for (int y = 0; y < bottom; ++y)
        for (int i = 0; i < width; ++i) ink.push_back(shown.At(i, y) != shown.At(1, y));
    return ink;
}

TEST(EndToEndLooks, LineNumbersAfterAnItalicComment)
{
    Installation install;
    install.Write(L"comment-last.c", "int x;\r\nint y;\r\n// the last line is an italic comment\r\n");
    install.Write(L"code-last.c", "int x;\r\nint y;\r\nint z;\r\n");
    RunScenario("EndToEndLooksScenario.DISABLED_LineNumbersAfterAnItalicComment", install);
}

// Ayu Light draws comments in italics; the line numbers stay upright whatever line is last.
TEST(EndToEndLooksScenario, DISABLED_LineNumbersAfterAnItalicComment)
{
    Showing showing;
    ASSERT_NO_FATAL_FAILURE(showing.Open({L"comment-last.c", L"code-last.c"}));
    StandInHost& h = showing.Host();
    HWND text = showing.Text();
    ShotOf(h, L"numbers-after-italic-comment");
    const SchemeColours scheme = ReadScheme(L"Ayu Light");
    RECT r;
    GetWindowRect(text, &r);
    const auto [top, bottom] = CurrentLineBand(Capture(r), r.right - r.left - 40, scheme.CurrentLine);
    ASSERT_GE(top, 0) << "no current-line band";
    const int rows = 3 * (bottom - top);
    const std::vector<bool> afterComment = NumberInk(text, rows);

    ASSERT_TRUE(h.LoadNext(1));
    h.Pump();
    text = TextWindowOf(h);
    ASSERT_NE(text, nullptr);
    ShotOf(h, L"numbers-after-code");
    const std::vector<bool> afterCode = NumberInk(text, rows);
    EXPECT_NE(std::count(afterCode.begin(), afterCode.end(), true), 0) << "no line numbers";
    EXPECT_EQ(afterComment, afterCode) << "the numbers changed with the last line's font";
}

TEST(EndToEndLooks, CaretAfterAClickRightOfAWrappedRow)
{
    Installation install;
    WriteSettings(install, L"Wrap=1\r\n");
    install.Write(L"wrapped.txt", std::string(400, 'a') + "\r\naaaa\r\n");
    RunScenario("EndToEndLooksScenario.DISABLED_CaretAfterAClickRightOfAWrappedRow", install);
}

// A full-height run of the caret's colour in the text window: its top and x, or -1, -1.
std::pair<int, int> CaretBar(const ScreenArea& shown, COLORREF caret, int least)
{
    for (int x = 0; x < shown.Width(); ++x) {
        int run = 0;
        for (int y = 0; y < shown.Height(); ++y) {
            run = Near(shown.At(x, y), caret, 2) ? run + 1 : 0;
            if (run >= least) return {y - run + 1, x};
        }
    }
    return {-1, -1};
}

// A click right of the first row of a wrapped line puts the caret at that row's end, where End
// puts it, not at the start of the second row.
TEST(EndToEndLooksScenario, DISABLED_CaretAfterAClickRightOfAWrappedRow)
{
    Showing showing;
    ASSERT_NO_FATAL_FAILURE(showing.Open({L"wrapped.txt"}));
    StandInHost& h = showing.Host();
    const HWND text = showing.Text();
    const SchemeColours scheme = ReadScheme(L"Ayu Light");
    RECT client;
    GetClientRect(text, &client);
    // Right of the first row's last cell, in the margin before the scroll bar.
    POINT at{client.right - 3, 6};
    POINT screen = at;
    ClientToScreen(text, &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageW(text, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageW(text, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    h.Pump();
    RECT r;
    GetWindowRect(text, &r);
    // The caret blinks: look until it shows.
    std::pair<int, int> bar{-1, -1};
    h.PumpUntil([&] {
        bar = CaretBar(Capture(r), scheme.Foreground, 12);
        return bar.first >= 0;
    });
    ShotOf(h, L"caret-right-of-wrapped-row");
    ASSERT_GE(bar.first, 0) << "no caret seen";
    EXPECT_LT(bar.first, 3) << "the caret is not on the first row";
    EXPECT_GT(bar.second, (r.right - r.left) / 2) << "the caret is not at the row's end";
}

}  // namespace
}  // namespace orlix::test
