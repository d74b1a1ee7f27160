// The settings file: its place, a new file's content, the reading of every key with defaults
// and clamps, and the save's order and forms.
#include "SettingsTestSupport.h"

#include "plugin/KeyBindings.h"
#include "plugin/LoadFile.h"
#include "plugin/Settings.h"
#include "uilang/PluginModule.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orlix {
namespace {

using test::FileBytes;
using test::SettingsScope;
using test::TempFolder;
using test::Utf16File;

// What a new file holds after its byte-order mark.
constexpr wchar_t kNewFileText[] =
    L"[Orlix]\r\nTheme=0\r\nLightScheme=Ayu Light\r\nDarkScheme=Ayu Dark\r\nFont=Cascadia Mono\r\nFontSize=10\r\n"
    L"Zoom=100\r\nZoomDefault=100\r\nTabWidth=4\r\nWrap=0\r\nLineNumbers=1\r\nFormatted=0\r\nMinimap=0\r\n"
    L"Buttons=1\r\nCursor=1\r\nLineSpacing=4\r\nDetectEncoding=1\r\nDefaultCodepage=0\r\nExtensionlessText=1\r\n"
    L"LinkClick=0\r\nLinkUnderline=0\r\nLineBackground=0\r\nAlternateRows=0\r\nPrintLineNumbers=1\r\n"
    L"EditorArgs=\r\nExcludeExtensions=\r\nFoldCount=0\r\nIndentGuides=1\r\nColumnGuide=0\r\nOccurrences=1\r\n"
    L"Search=0\r\nSearchRegex=0\r\nSearchKey=Ctrl+Shift+F\r\nAutoTight=1\r\nTightExtensions=nfo diz ans\r\n"
    L"WrapHomeEnd=1\r\nSmartHome=1\r\nCopyIndent=Space\r\nVimMode=0\r\nRelativeNumbers=0\r\n";

// Keeps the current directory and puts it back: relative settings paths would land there.
class CurrentDirectoryScope {
public:
    // Stores the current directory in a buffer of MAX_PATH * 2 units and switches to folder; the
    // destructor switches back. This makes relative settings paths resolve inside the temporary
    // folder.
    explicit CurrentDirectoryScope(const std::wstring& folder)
    {
        wchar_t buffer[MAX_PATH * 2] = {};
        GetCurrentDirectoryW(MAX_PATH * 2, buffer);
        previous_ = buffer;
        SetCurrentDirectoryW(folder.c_str());
    }
    ~CurrentDirectoryScope() { SetCurrentDirectoryW(previous_.c_str()); }

private:
    std::wstring previous_;
};

// Settles with the plugin module at pluginModule and the host's settings name hostPath.
class PlaceScope {
public:
    // The place is settled only once, so it is reset first. The module path is then set, and
    // EnsureIniFile settles the place from it and from hostPath. The destructor resets both so
    // that the next test settles afresh.
    PlaceScope(const std::wstring& pluginModule, const std::wstring& hostPath)
    {
        ResetSettingsPathForTesting();
        SetPluginModuleFile(pluginModule);
        EnsureIniFile(hostPath);
    }
    ~PlaceScope()
    {
        ResetSettingsPathForTesting();
        SetPluginModuleFile(L"");
    }
};

TEST(SettingsPlace, NewFileBesideThePluginHoldsEveryDefaultInOrder)
{
    // A SettingsScope given no bytes starts from a new file, which must hold kNewFileText in
    // UTF-16 after its mark.
    SettingsScope scope;
    EXPECT_EQ(SettingsPath(), scope.IniPath());
    EXPECT_EQ(FileBytes(scope.IniPath()), Utf16File(kNewFileText));
    // The new file reads as the defaults, which are also what a viewer starts with.
    EXPECT_EQ(ReadViewerSettings(), ViewerSettings{});
}

TEST(SettingsPlace, ExistingFileIsNeitherCompletedNorRewritten)
{
    // Zoom=500 reads clamped to 400, yet the file keeps its ANSI bytes: reading never completes or
    // rewrites it.
    const std::string ansi = "[Orlix]\r\nZoom=500\r\n";
    SettingsScope scope(&ansi);
    ViewerSettings expected;
    expected.Zoom = 400;
    EXPECT_EQ(ReadViewerSettings(), expected);
    EXPECT_EQ(FileBytes(scope.IniPath()), ansi);
}

TEST(SettingsPlace, UnwritablePluginFolderMovesToTheHostsFolder)
{
    TempFolder temp;
    // The plugin's "missing" folder does not exist, so Orlix.ini is created beside the host's
    // wincmd.ini.
    const std::wstring host = temp.Folder(L"host") + L"\\wincmd.ini";
    PlaceScope place(temp.Path() + L"\\missing\\Orlix.wlx64", host);
    EXPECT_EQ(SettingsPath(), temp.Path() + L"\\host\\Orlix.ini");
    EXPECT_EQ(FileBytes(SettingsPath()), Utf16File(kNewFileText));
}

TEST(SettingsPlace, ExistingFileInTheHostsFolderIsUsedAsItIs)
{
    TempFolder temp;
    temp.Folder(L"host");
    // An existing Orlix.ini in the host's folder is read as it stands, and its missing keys are
    // not added.
    const std::wstring existing = temp.Write(L"host\\Orlix.ini", "[Orlix]\r\nTabWidth=8\r\n");
    PlaceScope place(temp.Path() + L"\\missing\\Orlix.wlx64", temp.Path() + L"\\host\\wincmd.ini");
    EXPECT_EQ(SettingsPath(), existing);
    EXPECT_EQ(ReadViewerSettings().TabWidth, 8);
    EXPECT_EQ(FileBytes(existing), "[Orlix]\r\nTabWidth=8\r\n");
}

TEST(SettingsPlace, PluginFolderWinsOverTheHostsFolder)
{
    TempFolder temp;
    temp.Folder(L"plugin");
    temp.Folder(L"host");
    // When both folders exist, the plugin's folder is chosen and no file appears in the host's
    // folder.
    PlaceScope place(temp.Path() + L"\\plugin\\Orlix.wlx64", temp.Path() + L"\\host\\wincmd.ini");
    EXPECT_EQ(SettingsPath(), temp.Path() + L"\\plugin\\Orlix.ini");
    EXPECT_EQ(GetFileAttributesW((temp.Path() + L"\\host\\Orlix.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(SettingsPlace, OnlyFullPathsAreCandidates)
{
    TempFolder temp;
    temp.Folder(L"sub");
    // With a relative plugin path and a relative or drive-less host path, no candidate is taken.
    // SettingsPath stays empty, and a save creates no Orlix.ini in the current directory or in its
    // sub folder.
    CurrentDirectoryScope cwd(temp.Path());
    const std::wstring strayFile = temp.Path() + L"\\Orlix.ini";
    const std::wstring strayInSub = temp.Path() + L"\\sub\\Orlix.ini";
    struct Case {
        const wchar_t* Plugin;
        const wchar_t* Host;
    };
    const Case cases[] = {
        {L"Orlix.wlx64", L""},
        {L"Orlix.wlx64", L"wincmd.ini"},
        {L"Orlix.wlx64", L"sub\\wincmd.ini"},
        {L"sub\\Orlix.wlx64", L"\\sub\\wincmd.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plugin '" << test::Utf8(c.Plugin) << "' host '" << test::Utf8(c.Host) << "'");
        PlaceScope place(c.Plugin, c.Host);
        EXPECT_EQ(SettingsPath(), L"");
        SaveSettings(ViewerSettings{});
        EXPECT_EQ(GetFileAttributesW(strayFile.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetFileAttributesW(strayInSub.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST(SettingsPlace, UncreatableEverywhereReadsDefaults)
{
    TempFolder temp;
    // Neither folder exists, so no file can be made. The path still settles on the host's folder,
    // and after the save, reads give the defaults.
    PlaceScope place(temp.Path() + L"\\missing\\Orlix.wlx64", temp.Path() + L"\\gone\\wincmd.ini");
    EXPECT_EQ(SettingsPath(), temp.Path() + L"\\gone\\Orlix.ini");
    SaveSettings(ViewerSettings{});
    EXPECT_EQ(ReadViewerSettings(), ViewerSettings{});

    // This second scope resets the place first. With an empty host path, the plugin's own folder
    // is chosen even though it is missing.
    PlaceScope noHost(temp.Path() + L"\\missing\\Orlix.wlx64", L"");
    EXPECT_EQ(SettingsPath(), temp.Path() + L"\\missing\\Orlix.ini");
}

TEST(SettingsPlace, SettledOnceByTheFirstCall)
{
    TempFolder temp;
    const std::wstring first = temp.Folder(L"first") + L"\\wincmd.ini";
    const std::wstring second = temp.Folder(L"second") + L"\\wincmd.ini";
    PlaceScope place(temp.Path() + L"\\missing\\Orlix.wlx64", first);
    // The place was settled on "first" inside PlaceScope. These later calls, with another path or
    // an empty one, change nothing and create no file.
    EnsureIniFile(second);
    EnsureIniFile(L"");
    EXPECT_EQ(SettingsPath(), temp.Path() + L"\\first\\Orlix.ini");
    EXPECT_EQ(GetFileAttributesW((temp.Path() + L"\\second\\Orlix.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(SettingsPlace, UnsettledReadsDefaultsAndWritesNothing)
{
    TempFolder temp;
    const std::wstring ini = temp.Write(L"Orlix.ini", "[Orlix]\r\nZoom=200\r\n");
    // Without EnsureIniFile the place stays unsettled. An Orlix.ini beside the plugin is then
    // ignored: reads give the defaults or the given fallbacks, and a save leaves its bytes alone.
    // SetPluginModuleFile is reset by hand because no PlaceScope does it here.
    ResetSettingsPathForTesting();
    SetPluginModuleFile(temp.Path() + L"\\Orlix.wlx64");
    EXPECT_EQ(ReadViewerSettings(), ViewerSettings{});
    EXPECT_EQ(ReadIniString(L"Zoom", L"x"), L"x");
    EXPECT_EQ(ReadIniInt(L"Zoom", 7), 7);
    ViewerSettings changed;
    changed.Zoom = 150;
    SaveSettings(changed);
    EXPECT_EQ(FileBytes(ini), "[Orlix]\r\nZoom=200\r\n");
    SetPluginModuleFile(L"");
}

// Value in the file (absent: the key is missing) and the value read.
struct NumberCase {
    SettingId Id;
    std::optional<std::wstring> Value;
    std::int32_t Expected;
};

TEST(SettingsRead, NumbersAndFlagsWithDefaultsAndClamps)
{
    const std::nullopt_t missing = std::nullopt;
    // Integers are read from their leading digits with an optional sign, so "2x" reads as 2 and
    // "+3" as 3, and then clamped. Theme 7 becomes 3, and Zoom is held within 30..400, overflowing
    // values included. Text without digits or an empty value reads as 0 and so clamps up to the
    // minimum, which is why Zoom "abc" gives 30. Flags read any nonzero number as 1 and "yes" or
    // empty as 0, even where the default is 1.
    const NumberCase cases[] = {
        {SettingId::Theme, missing, 0}, {SettingId::Theme, L"2", 2}, {SettingId::Theme, L"-1", 0},
        {SettingId::Theme, L"7", 3}, {SettingId::Theme, L"abc", 0}, {SettingId::Theme, L"", 0},
        {SettingId::Theme, L"2x", 2}, {SettingId::Theme, L"+3", 3},
        {SettingId::Zoom, missing, 100}, {SettingId::Zoom, L"500", 400}, {SettingId::Zoom, L"29", 30},
        {SettingId::Zoom, L"abc", 30}, {SettingId::Zoom, L"", 30}, {SettingId::Zoom, L"99999999999", 400},
        {SettingId::Zoom, L"-99999999999", 30}, {SettingId::Zoom, L"120.9", 120},
        {SettingId::ZoomDefault, missing, 100}, {SettingId::ZoomDefault, L"20", 30},
        {SettingId::TabWidth, missing, 4}, {SettingId::TabWidth, L"0", 1}, {SettingId::TabWidth, L"17", 16},
        {SettingId::Buttons, missing, 1}, {SettingId::Buttons, L"-1", 0}, {SettingId::Buttons, L"3", 2},
        {SettingId::LineSpacing, missing, 4}, {SettingId::LineSpacing, L"41", 40},
        {SettingId::LineSpacing, L"-3", 0},
        {SettingId::Search, missing, 0}, {SettingId::Search, L"5", 2}, {SettingId::Search, L"-2", 0},
        {SettingId::DefaultCodepage, missing, 0}, {SettingId::DefaultCodepage, L"-5", 0},
        {SettingId::DefaultCodepage, L"866", 866},
        {SettingId::Wrap, missing, 0}, {SettingId::Wrap, L"-1", 1}, {SettingId::Wrap, L"2", 1},
        {SettingId::Wrap, L"yes", 0}, {SettingId::LineNumbers, missing, 1}, {SettingId::LineNumbers, L"", 0},
        {SettingId::LineNumbers, L"0", 0}, {SettingId::DetectEncoding, missing, 1},
        {SettingId::DetectEncoding, L"0", 0}, {SettingId::ExtensionlessText, missing, 1},
        {SettingId::ExtensionlessText, L"0", 0},
        {SettingId::FontSize, missing, 100}, {SettingId::FontSize, L"10.25", 103},
        {SettingId::FontSize, L"10.24", 102}, {SettingId::FontSize, L"9", 90}, {SettingId::FontSize, L"10.5", 105},
        {SettingId::FontSize, L"11.96", 120}, {SettingId::FontSize, L"letters", 60}, {SettingId::FontSize, L"", 60},
        {SettingId::FontSize, L"nan", 60}, {SettingId::FontSize, L"inf", 60}, {SettingId::FontSize, L"1e400", 60},
        {SettingId::FontSize, L"45", 400}, {SettingId::FontSize, L"5.9", 60}, {SettingId::FontSize, L"-12", 60},
        {SettingId::FontSize, L"99999999999999999999", 400}, {SettingId::FontSize, L"10,5", 100},
    };
    // Each case gets a fresh file holding only its own key, or no key when Value is absent. The
    // key is named through the same RowOf row that ReadIntSetting uses.
    for (const NumberCase& c : cases) {
        const std::wstring key = RowOf(c.Id).Key;
        SCOPED_TRACE(testing::Message() << test::Utf8(key) << "=" << (c.Value ? test::Utf8(*c.Value) : "<missing>"));
        const std::string file = SettingsScope::Lines(c.Value ? key + L"=" + *c.Value + L"\r\n" : L"");
        SettingsScope scope(&file);
        // FontSize is given in tenths of a point, rounded half up and clamped to 60..400. For
        // example 10.25 gives 103, 11.96 gives 120, and "10,5" stops at the comma and reads as 10
        // points, so 100. Words, nan, inf and overflowing exponents give the minimum, 60.
        EXPECT_EQ(ReadIntSetting(c.Id), c.Expected);
    }
}

TEST(SettingsRead, TextValues)
{
    // Text values are cut to 255 units, so a 300-unit name reads as its first 255. Non-ASCII names
    // read back unchanged, and a missing key gives the default "Ayu Light".
    const std::wstring longName(300, L'a');
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"", L"Ayu Light"},
        {L"LightScheme=Solarized Light\r\n", L"Solarized Light"},
        {L"LightScheme=Тёмная Ω\r\n", L"Тёмная Ω"},
        {L"LightScheme=" + longName + L"\r\n", longName.substr(0, 255)},
    };
    for (const auto& [lines, expected] : cases) {
        const std::string file = SettingsScope::Lines(lines);
        SettingsScope scope(&file);
        EXPECT_EQ(ReadViewerSettings().LightScheme, expected);
    }
    SettingsScope defaults;
    // In a new file, EditorArgs reads as empty and TightExtensions as its default.
    EXPECT_EQ(ReadTextSetting(SettingId::EditorArgs), L"");
    EXPECT_EQ(ReadTextSetting(SettingId::TightExtensions), L"nfo diz ans");
}

TEST(SettingsRead, SearchKeyGivesFindsKeyAndShift)
{
    struct Case {
        std::optional<std::wstring> Value;
        std::int32_t Key;
        bool Shift;
    };
    // SearchKey is a list of modifiers joined by '+', in any case, ending in a letter or digit.
    // Only Shift is reported, and a missing key gives the default, F with Shift. A last part that
    // is not an ASCII letter or digit ("+", "é", "/", nothing) gives key 0, though a Shift before
    // it still counts.
    const Case cases[] = {
        {std::nullopt, 'F', true}, {L"Shift+G", 'G', true}, {L"Ctrl++", 0, false}, {L"alt+x", 'X', false},
        {L"ctrl+shift+q", 'Q', true}, {L"g", 'G', false}, {L"Ctrl+1", '1', false}, {L"Ctrl+é", 0, false},
        {L"Ctrl+Shift+", 0, true}, {L"", 0, false}, {L"Ctrl+/", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value ? test::Utf8(*c.Value) : "<missing>");
        const std::string file = SettingsScope::Lines(c.Value ? L"SearchKey=" + *c.Value + L"\r\n" : L"");
        SettingsScope scope(&file);
        const ViewerSettings read = ReadViewerSettings();
        EXPECT_EQ(read.SearchKeyChar, c.Key);
        EXPECT_EQ(read.SearchKeyShift, c.Shift);
    }
}

TEST(SettingsRead, CopyIndentAndTopBar)
{
    const std::pair<const wchar_t*, bool> indents[] = {
        {L"", false}, {L"CopyIndent=tab\r\n", true}, {L"CopyIndent=TAB\r\n", true},
        {L"CopyIndent=Tabs\r\n", false}, {L"CopyIndent=Space\r\n", false},
    };
    // CopyIndent is true only for "tab" in any case; "Tabs", "Space" and a missing key give false.
    for (const auto& [lines, tabs] : indents) {
        const std::string file = SettingsScope::Lines(lines);
        SettingsScope scope(&file);
        EXPECT_EQ(ReadViewerSettings().CopyIndentTab, tabs) << test::Utf8(lines);
    }
    // Only TopBar 0 counts, and only against Buttons 1.
    const std::pair<const wchar_t*, std::int32_t> topBars[] = {
        {L"TopBar=0\r\nButtons=1\r\n", 2}, {L"TopBar=0\r\n", 2},           {L"TopBar=0\r\nButtons=0\r\n", 0},
        {L"TopBar=0\r\nButtons=2\r\n", 2}, {L"TopBar=1\r\nButtons=1\r\n", 1}, {L"Buttons=1\r\n", 1},
        {L"TopBar=-1\r\n", 1},
    };
    // TopBar=0 turns Buttons 1, which is also the default when Buttons is missing, into 2, the
    // status bar. Buttons 0 and 2 stay as they are, and TopBar 1 or -1 changes nothing.
    for (const auto& [lines, buttons] : topBars) {
        const std::string file = SettingsScope::Lines(lines);
        SettingsScope scope(&file);
        EXPECT_EQ(ReadViewerSettings().Buttons, static_cast<ButtonsPlace>(buttons)) << test::Utf8(lines);
    }
}

// While the settings file stays as it is, its values are not read from it again: even when it
// cannot be opened now, the reads give what it held. A change is read by the next read.
TEST(SettingsRead, AnUnchangedFileIsNotReadAgain)
{
    const std::string file = SettingsScope::Lines(L"Zoom=150\r\nTabWidth=8\r\n[Codepages]\r\n866=txt\r\n");
    SettingsScope scope(&file);
    // The write time is set an hour back so that the profile write further down shows up as a
    // change.
    ASSERT_TRUE(test::SetWriteTimeHoursBack(scope.IniPath(), 1));
    EXPECT_EQ(ReadViewerSettings().Zoom, 150);
    EXPECT_EQ(ReadIntSetting(SettingId::TabWidth), 8);
    EXPECT_EQ(DefaultCodePageFor(L"C:\\a.txt"), 866);
    {
        // Held open by another program that shares it with nobody.
        const HANDLE held = CreateFileW(scope.IniPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        // The file is now open with no sharing, so these reads can only give the values held from
        // the earlier read.
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(ReadViewerSettings().Zoom, 150);
        EXPECT_EQ(ReadIntSetting(SettingId::TabWidth), 8);
        EXPECT_EQ(DefaultCodePageFor(L"C:\\a.txt"), 866);
        CloseHandle(held);
    }
    // The profile write changes the file, so the very next read sees Zoom 200.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Orlix", L"Zoom", L"200", scope.IniPath().c_str()));
    EXPECT_EQ(ReadViewerSettings().Zoom, 200);
    // So is a save's.
    ViewerSettings saved = ReadViewerSettings();
    saved.TabWidth = 2;
    // After SaveSettings, the next read gives the saved TabWidth.
    SaveSettings(saved);
    EXPECT_EQ(ReadIntSetting(SettingId::TabWidth), 2);
}

// The bytes of a UTF-16 BE file with its byte-order mark, and of a UTF-8 one with its mark.
std::string Utf16BeFile(std::wstring_view text)
{
    // Each unit is written high byte first after the big-endian mark; wchar_t is 16 bits on
    // Windows, so two bytes hold it.
    std::string bytes = "\xFE\xFF";
    for (const wchar_t c : text) {
        bytes.push_back(static_cast<char>(c >> 8));
        bytes.push_back(static_cast<char>(c & 0xFF));
    }
    return bytes;
}
std::string Utf8MarkFile(std::wstring_view text) { return "\xEF\xBB\xBF" + test::Utf8(text); }

// Every key a viewer reads, each as the profile functions read it from the same file: files in
// every encoding the profile functions know, and the forms of lines they take or pass over. The
// named facts pin what they take; the rest must agree with them key by key.
TEST(SettingsRead, EveryKeyReadsAsTheProfileFunctionsReadIt)
{
    using namespace std::string_literals;
    // Present writes Bytes. Missing deletes the file that SettingsScope made. Unreadable opens the
    // file without sharing so that reads cannot open it.
    enum class State { Present, Missing, Unreadable };
    struct Case {
        const char* What;
        std::string Bytes;
        State Is = State::Present;
        // Zoom and Font are what ReadViewerSettings must yield; the defaults 100 and Cascadia Mono
        // mean the case's value is not taken.
        std::int32_t Zoom = 100;  // as ReadViewerSettings gives it
        std::wstring Font = L"Cascadia Mono";
        bool Long = false;  // each read of it reads the whole file: only [Orlix] with one default
    };
    const std::wstring longValue(300, L'v');
    const std::wstring quotedLong = L"\"" + std::wstring(254, L'q') + L"\"";  // cut by the buffer's end
    const Case cases[] = {
        {"a new file", Utf16File(kNewFileText)},
        {"missing", "", State::Missing},
        {"held open by a program that shares it with nobody", SettingsScope::Lines(L"Zoom=150\r\n"),
         State::Unreadable},
        {"empty", ""},
        {"UTF-16 LE", Utf16File(L"[Orlix]\r\nZoom=150\r\nFont=Тёмная Ω\r\n"), State::Present, 150, L"Тёмная Ω"},
        {"UTF-16 BE", Utf16BeFile(L"[Orlix]\r\nZoom=160\r\nFont=Тёмная Ω\r\n"), State::Present, 160, L"Тёмная Ω"},
        {"UTF-8 with a mark", Utf8MarkFile(L"[Orlix]\r\nZoom=170\r\nFont=Тёмная Ω\r\n"), State::Present, 170,
         L"Тёмная Ω"},
        {"ANSI", "[Orlix]\r\nZoom=180\r\nFont=Caf\xE9\r\n", State::Present, 180, L"Caf\u00E9"},
        {"UTF-8 without a mark reads as ANSI", "[Orlix]\r\nFont=\xC3\xA9\r\n", State::Present, 100, L"\u00C3\u00A9"},
        {"UTF-16 without a mark", Utf16File(L"[Orlix]\r\nZoom=150\r\n").substr(2)},
        {"the first of two keys", SettingsScope::Lines(L"Zoom=150\r\nzoom=200\r\nZOOM=250\r\n"), State::Present, 150},
        {"the first section of two",
         SettingsScope::Lines(L"Zoom=150\r\n[Other]\r\nFont=x\r\n[orlix]\r\nZoom=200\r\nFont=Mono\r\n"),
         State::Present, 150},
        {"names in any case", Utf16File(L"[oRLIX]\r\nzOOM=190\r\nfont=Mono\r\n"), State::Present, 190, L"Mono"},
        {"comments", SettingsScope::Lines(L";Zoom=150\r\n  ; Font=x\r\n#Zoom=200\r\nTabWidth=8 ; eight\r\n")},
        {"blanks around names and values", SettingsScope::Lines(L"  Zoom  =  150  \r\n\tFont\t=\t A  B \t\r\n"),
         State::Present, 150, L"A  B"},
        {"a name without '=' before a keyed one", SettingsScope::Lines(L"Zoom\r\nZoom=150\r\nFont\r\n")},
        {"empty values", SettingsScope::Lines(L"Zoom=\r\nFont=\r\nLineNumbers=\r\n"), State::Present, 30, L""},
        {"values holding '='", SettingsScope::Lines(L"Font==x=\r\nEditorArgs = -n %L = x\r\n"), State::Present,
         100, L"=x="},
        {"quotes", SettingsScope::Lines(L"Font=\"Mono\"\r\nLightScheme='x'\r\nDarkScheme=\"half\r\n"
                                        L"EditorArgs=\"\"\r\nTightExtensions=\"\r\nExcludeExtensions='a\"\r\n"),
         State::Present, 100, L"Mono"},
        {"long values", SettingsScope::Lines(L"Font=" + longValue + L"\r\nLightScheme=" + quotedLong + L"\r\n" +
                                             L"DarkScheme=\"" + longValue + L"\"\r\n"),
         State::Present, 100, longValue.substr(0, 255)},
        {"line ends", Utf16File(L"[Orlix]\nZoom=150\rFont=Mono\r\r\nTabWidth=8\n\r"), State::Present, 150, L"Mono"},
        {"a section name within blanks", Utf16File(L"[ Orlix ]\r\nZoom=150\r\n"), State::Present, 150},
        {"section lines with more", Utf16File(L"[Orlix] tail\r\nZoom=160\r\n[Orlix\r\nFont=x\r\n"), State::Present,
         160, L"x"},
        {"a section line within blanks", Utf16File(L"  [Orlix]  \r\nZoom=150\r\n"), State::Present, 150},
        {"a key before any section", Utf16File(L"Zoom=150\r\n[Orlix]\r\nFont=Mono\r\n"), State::Present, 100, L"Mono"},
        {"letters that fold to ASCII", Utf16File(L"[Orlix]\r\nLin\u212AClick=1\r\nL\u0130nkUnderline=1\r\n"
                                                 L"Wrap=1\r\n\u017FearchRegex=1\r\nZ\u00D8om=150\r\n")},
        {"a null within a line", Utf16File(L"[Orlix]\r\nZoom=15\0" L"0\r\nFo\0nt=x\r\n"s), State::Present, 30},
        {"a control-Z at the end", "[Orlix]\r\nZoom=150\x1A\r\nFont=Mono\r\n\x1A", State::Present, 150, L"Mono"},
        {"a section longer than a whole read takes",
         SettingsScope::Lines(L"Zoom=150\r\nEditorArgs=" + std::wstring(std::size_t(1) << 16, L'a') + L"\r\nFont=Mono\r\n"),
         State::Present, 150, L"Mono", true},
        {"[Keys] and [Codepages]", SettingsScope::Lines(L"Zoom=150\r\n[Keys]\r\nGoToLine=Ctrl+L\r\nfind=\r\n"
                                                        L"ToggleWrap\r\n ToggleFormat = None \r\n[Codepages]\r\n"
                                                        L"866=txt\r\n;1251=md\r\n"),
         State::Present, 150},
    };
    // The (section, key) pairs to compare: every settings row, the TopBar key, each command name
    // in the keys section, and 866 in Codepages.
    std::vector<std::pair<const wchar_t*, const wchar_t*>> reads;  // section, key
    for (const SettingRow& row : kSettingRows) reads.emplace_back(kSettingsSection, row.Key);
    reads.emplace_back(kSettingsSection, kTopBarKey);
    for (const CommandInfo& command : kCommandTable) reads.emplace_back(kKeysSection, command.Name);
    reads.emplace_back(L"Codepages", L"866");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // A missing file is still made by SettingsScope and then deleted, so the path is set but
        // the file is absent.
        SettingsScope scope(c.Is == State::Missing ? nullptr : &c.Bytes);
        const std::wstring path = scope.IniPath();
        if (c.Is == State::Missing) {
            ASSERT_TRUE(DeleteFileW(path.c_str()));
        }
        const HANDLE held = c.Is == State::Unreadable
                                ? CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                                : INVALID_HANDLE_VALUE;
        if (c.Is == State::Unreadable) {
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        const ViewerSettings read = ReadViewerSettings();
        EXPECT_EQ(read.Zoom, c.Zoom);
        EXPECT_EQ(read.FontName, c.Font);
        for (const auto& [section, key] : reads) {
            // For a Long file only [Orlix] keys with the \x01 default are compared, which keeps
            // the run short.
            if (c.Long && section != kSettingsSection) continue;
            // The defaults differ in blanks and emptiness so that ReadProfileString must treat
            // each default exactly as GetPrivateProfileStringW does.
            for (const wchar_t* defaultText : {L"\x01", L"", L"Ayu Light", L" a b  "}) {
                if (c.Long && *defaultText != 1) continue;
                // Both sides read into kSettingTextChars units, so any cut at the buffer's end
                // must agree as well.
                wchar_t buffer[kSettingTextChars] = {};
                GetPrivateProfileStringW(section, key, defaultText, buffer, DWORD(kSettingTextChars), path.c_str());
                EXPECT_EQ(test::Utf8(ReadProfileString(section, key, defaultText)), test::Utf8(buffer))
                    << test::Utf8(section) << " " << test::Utf8(key);
            }
        }
        for (const wchar_t* section : {kSettingsSection, kKeysSection, L"Codepages"}) {
            std::vector<wchar_t> buffer(kCodePageSectionChars);
            // Whole sections are compared as GetPrivateProfileSectionW returns them: the units it
            // copied, null separators included, with the same kCodePageSectionChars limit given to
            // ReadProfileSection.
            const DWORD got = GetPrivateProfileSectionW(section, buffer.data(), DWORD(buffer.size()), path.c_str());
            EXPECT_EQ(ReadProfileSection(section, kCodePageSectionChars), std::wstring(buffer.data(), got))
                << test::Utf8(section);
        }
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    }
}

TEST(SettingsSave, WritesTheSavableKeysInOrderAndDeletesTopBar)
{
    // The callback receives every savable key in save order, with a null value meaning delete.
    // TopBar is deleted right after Buttons, Dark is written as 2, StatusBar as 2 and FontSize 103
    // as 10.3. Keys such as ZoomDefault, SearchKey and EditorArgs are not written at all.
    ViewerSettings s;
    s.Theme = ThemeChoice::Dark;
    s.LightScheme = L"Paper";
    s.FontName = L"Consolas";
    s.FontSize = 103;
    s.Zoom = 130;
    s.Wrap = true;
    s.LineNumbers = false;
    s.Buttons = ButtonsPlace::StatusBar;
    s.VimMode = true;
    s.Search = SearchFieldMode::Always;
    s.LineSpacing = 0;
    s.ZoomDefault = 50;  // not saved
    std::vector<std::pair<std::wstring, std::wstring>> written;
    WriteSavedSettings(s, [&](const wchar_t* key, const wchar_t* value) {
        written.emplace_back(key, value ? value : L"<deleted>");
    });
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"Theme", L"2"}, {L"LightScheme", L"Paper"}, {L"DarkScheme", L"Ayu Dark"}, {L"Font", L"Consolas"},
        {L"FontSize", L"10.3"}, {L"Zoom", L"130"}, {L"TabWidth", L"4"}, {L"Wrap", L"1"}, {L"LineNumbers", L"0"},
        {L"Formatted", L"0"}, {L"Minimap", L"0"}, {L"Buttons", L"2"}, {L"TopBar", L"<deleted>"},
        {L"Cursor", L"1"}, {L"LineBackground", L"0"}, {L"AlternateRows", L"0"}, {L"FoldCount", L"0"},
        {L"IndentGuides", L"1"}, {L"ColumnGuide", L"0"}, {L"VimMode", L"1"}, {L"RelativeNumbers", L"0"},
        {L"Occurrences", L"1"}, {L"Search", L"1"}, {L"SearchRegex", L"0"}, {L"AutoTight", L"1"},
        {L"WrapHomeEnd", L"1"}, {L"SmartHome", L"1"}, {L"LineSpacing", L"0"},
    };
    EXPECT_EQ(written, expected);
}

TEST(SettingsSave, FontSizeIsWrittenInWholePointsAndTenths)
{
    // Tenths are written as whole points when the tenth is 0 and with one decimal otherwise. The
    // loop below shows that every value from 60 to 400 reads back unchanged.
    const std::pair<std::int32_t, const wchar_t*> cases[] = {
        {100, L"10"}, {105, L"10.5"}, {90, L"9"}, {103, L"10.3"}, {60, L"6"}, {400, L"40"}, {399, L"39.9"},
    };
    for (const auto& [tenths, text] : cases) EXPECT_EQ(FormatFontSize(tenths), text) << tenths;
    // What is written reads back as the same tenths.
    for (std::int32_t tenths = 60; tenths <= 400; ++tenths)
        ASSERT_EQ(ParseFontSizeTenths(FormatFontSize(tenths)), tenths);
}

// The keys of [Orlix] in file order, read back through the profile functions.
std::vector<std::wstring> KeysInFile(const std::wstring& path)
{
    // The section comes back as null-separated lines up to the count returned, and the loop also
    // stops at an empty string. Each key is the text before its first '='.
    std::vector<wchar_t> buffer(32768);
    const DWORD n = GetPrivateProfileSectionW(kSettingsSection, buffer.data(), DWORD(buffer.size()), path.c_str());
    std::vector<std::wstring> keys;
    for (const wchar_t* p = buffer.data(); p < buffer.data() + n && *p; p += wcslen(p) + 1) {
        const std::wstring line = p;
        keys.push_back(line.substr(0, line.find(L'=')));
    }
    return keys;
}

TEST(SettingsSave, ExistingFileGetsTheSavedKeysAndLosesTopBar)
{
    // An older ANSI file with Zoom over its clamp and TopBar=0 is read and saved back. Both checks
    // together show it then holds the save-order keys plus its own EditorArgs, each exactly once,
    // with no TopBar, Zoom at 400 and Buttons at 2.
    const std::string ansi = "[Orlix]\r\nZoom=500\r\nTopBar=0\r\nEditorArgs=-n%L\r\n";
    SettingsScope scope(&ansi);
    const ViewerSettings read = ReadViewerSettings();
    EXPECT_EQ(read.Zoom, 400);
    EXPECT_EQ(read.Buttons, ButtonsPlace::StatusBar);
    SaveSettings(read);

    std::set<std::wstring> expected = {L"EditorArgs"};
    for (const SettingId id : kSaveOrder) expected.insert(RowOf(id).Key);
    const std::vector<std::wstring> keys = KeysInFile(scope.IniPath());
    EXPECT_EQ(std::set<std::wstring>(keys.begin(), keys.end()), expected);
    EXPECT_EQ(keys.size(), expected.size());
    EXPECT_EQ(ReadIniInt(L"Zoom", 0), 400);
    EXPECT_EQ(ReadIniInt(L"Buttons", 0), 2);
    EXPECT_EQ(ReadIniString(L"EditorArgs", L""), L"-n%L");
}

TEST(SettingsSave, NewFileKeepsNamesOutsideTheAnsiCodePage)
{
    // A new file is written as UTF-16 with the FF FE mark, so names outside the ANSI code page are
    // kept whole and read back equal.
    SettingsScope scope;
    ViewerSettings s;
    s.LightScheme = L"Тёмная Ω";
    s.FontName = L"等幅フォント";
    SaveSettings(s);
    const std::string bytes = FileBytes(scope.IniPath());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    // substr(2) drops the mark so that only the line's bytes are searched for.
    const std::string light = Utf16File(L"LightScheme=Тёмная Ω\r\n").substr(2);
    const std::string font = Utf16File(L"Font=等幅フォント\r\n").substr(2);
    EXPECT_NE(bytes.find(light), std::string::npos);
    EXPECT_NE(bytes.find(font), std::string::npos);
    EXPECT_EQ(ReadViewerSettings(), s);
}

// kNewFileText with the value of each named key replaced.
std::wstring NewFileTextWith(const std::vector<std::pair<std::wstring, std::wstring>>& values)
{
    std::wstring text = kNewFileText;
    for (const auto& [key, value] : values) {
        // Each key is matched with "\r\n" before it and "=" after it, so "Zoom" cannot match
        // ZoomDefault and "Font" cannot match FontSize. The value runs up to the next "\r\n".
        const std::wstring head = L"\r\n" + key + L"=";
        const std::size_t at = text.find(head);
        if (at == std::wstring::npos) {
            ADD_FAILURE() << "no key " << test::Utf8(key);
            continue;
        }
        const std::size_t from = at + head.size();
        text.replace(from, text.find(L"\r\n", from) - from, value);
    }
    return text;
}

// A save leaves the file as these bytes: the same keys in the same places, each value in its
// written form, and nothing else touched.
TEST(SettingsSave, SavedFileBytes)
{
    struct Case {
        const char* Name;
        std::optional<std::string> Existing;  // none: a new file
        // Change edits the settings after they are read and before the save.
        void (*Change)(ViewerSettings&);
        std::string Expected;
    };
    const std::string older = "[Orlix]\r\nZoom=500\r\nTopBar=0\r\nEditorArgs=-n%L\r\n";
    const Case cases[] = {
        {"defaults into a new file", std::nullopt, [](ViewerSettings&) {}, Utf16File(kNewFileText)},
        {"changed values into a new file", std::nullopt,
         [](ViewerSettings& s) {
             // Settings marked not saved keep their new-file defaults in the expected bytes.
             // LikeHost is written as 3 and OnDemand as 2.
             s.Theme = ThemeChoice::LikeHost;
             s.DarkScheme = L"Nord";
             s.FontName = L"Consolas";
             s.FontSize = 105;
             s.Zoom = 250;
             s.ZoomDefault = 50;  // not saved
             s.TabWidth = 16;
             s.Wrap = true;
             s.LineNumbers = false;
             s.Buttons = ButtonsPlace::StatusBar;
             s.Cursor = false;
             s.LinkClick = true;  // not saved
             s.AlternateRows = true;
             s.IndentGuides = false;
             s.Search = SearchFieldMode::OnDemand;
             s.SearchKeyChar = 'G';  // not saved
             s.AutoTight = false;
             s.SmartHome = false;
             s.CopyIndentTab = true;  // not saved
             s.RelativeNumbers = true;
             s.LineSpacing = 40;
         },
         Utf16File(NewFileTextWith({{L"Theme", L"3"}, {L"DarkScheme", L"Nord"}, {L"Font", L"Consolas"},
                                    {L"FontSize", L"10.5"}, {L"Zoom", L"250"}, {L"TabWidth", L"16"}, {L"Wrap", L"1"},
                                    {L"LineNumbers", L"0"}, {L"Buttons", L"2"}, {L"Cursor", L"0"},
                                    {L"LineSpacing", L"40"}, {L"AlternateRows", L"1"}, {L"IndentGuides", L"0"},
                                    {L"Search", L"2"}, {L"AutoTight", L"0"}, {L"SmartHome", L"0"},
                                    {L"RelativeNumbers", L"1"}}))},
        // The older file keeps its code page and its unsaved key; the clamped zoom and the buttons
        // moved by TopBar are written, TopBar goes and the other saved keys follow in save order.
        {"an older file read and saved", older, [](ViewerSettings&) {},
         "[Orlix]\r\nZoom=400\r\nEditorArgs=-n%L\r\nTheme=0\r\nLightScheme=Ayu Light\r\nDarkScheme=Ayu Dark\r\n"
         "Font=Cascadia Mono\r\nFontSize=10\r\nTabWidth=4\r\nWrap=0\r\nLineNumbers=1\r\nFormatted=0\r\nMinimap=0\r\n"
         "Buttons=2\r\nCursor=1\r\nLineBackground=0\r\nAlternateRows=0\r\nFoldCount=0\r\nIndentGuides=1\r\n"
         "ColumnGuide=0\r\nVimMode=0\r\nRelativeNumbers=0\r\nOccurrences=1\r\nSearch=0\r\nSearchRegex=0\r\n"
         "AutoTight=1\r\nWrapHomeEnd=1\r\nSmartHome=1\r\nLineSpacing=4\r\n"},
    };
    // Each case reads before it saves, so for the older file the clamped zoom and the buttons
    // moved by TopBar are what gets written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SettingsScope scope(c.Existing ? &*c.Existing : nullptr);
        ViewerSettings s = ReadViewerSettings();
        c.Change(s);
        SaveSettings(s);
        EXPECT_EQ(FileBytes(scope.IniPath()), c.Expected);
    }
}

} // namespace
} // namespace orlix
