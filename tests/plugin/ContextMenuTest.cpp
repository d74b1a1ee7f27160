// The context menu of a real viewer: its structure in English and German, the state of its
// items, what each id does (the value in Orlix.ini and one visible effect), and the language,
// encoding and scheme lists.
#include "ContextMenuTestSupport.h"
#include "DibSurface.h"
#include "ViewerWindowFixture.h"

#include "defs/CodePageTable.h"
#include "defs/DefinitionFolders.h"
#include "plugin/ContextMenu.h"
#include "plugin/HostIntegration.h"
#include "plugin/PluginTestSeams.h"
#include "plugin/Settings.h"
#include "plugin/ToolbarItems.h"
#include "uilang/AsciiCase.h"
#include "uilang/UiLanguageMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlix {
namespace {

using test::ItemById;
using test::NamedLang;
using test::NamedScheme;
using test::RegistryScope;
using test::ViewerWindowFixture;

// One light and one dark scheme, so the scheme submenu has both of its sections; the second
// argument is the scheme's darkness.
std::vector<SchemePtr> TwoSchemes() { return {NamedScheme(L"Ayu Light", false), NamedScheme(L"Ayu Dark", true)}; }

std::wstring IniValue(const ViewerWindowFixture& f, const wchar_t* key)
{
    wchar_t buffer[256] = {};
    GetPrivateProfileStringW(L"Orlix", key, L"<none>", buffer, 256, f.Settings().IniPath().c_str());
    return buffer;
}

// The structure of the whole menu for the default settings and a plain-text file. The lines of
// the interface-language submenu belong to its own tests.
struct StructureRow {
    // A dumped menu line: id and text, "> " for a submenu, two spaces of indent inside one, "-"
    // for a separator and "[grey]" and "[x]" for greyed and checked items.
    const wchar_t* English;
    const wchar_t* German;
    // Command whose shortcut text ExpectedLine splices in; None leaves the line as written.
    CommandId Shortcut = CommandId::None;
};

// clang-format off
const StructureRow kStructure[] = {
    {L"100 Copy [grey]", L"100 Kopieren [grey]", CommandId::Copy},
    {L"101 Select all", L"101 Alles markieren", CommandId::SelectAll},
    {L"102 Go to line…", L"102 Gehe zu Zeile…", CommandId::GoToLine},
    {L"103 Go to matching bracket", L"103 Zur passenden Klammer", CommandId::GoToBracket},
    {L"145 Select to matching bracket", L"145 Bis zur passenden Klammer markieren", CommandId::SelectToBracket},
    {L"-", L"-"},
    {L"> Language", L"> Sprache"},
    {L"  300 Plain text [x]", L"  300 Nur Text [x]"},
    {L"  -", L"  -"},
    {L"  301 C", L"  301 C"},
    {L"  302 Python", L"  302 Python"},
    {L"> Encoding", L"> Kodierung"},
    {L"  200 Detect automatically [x]", L"  200 Automatisch erkennen [x]"},
    {L"  -", L"  -"},
    {L"  201 UTF-8", L"  201 UTF-8"},
    {L"  202 UTF-16 LE", L"  202 UTF-16 LE"},
    {L"  203 UTF-16 BE", L"  203 UTF-16 BE"},
    {L"  -", L"  -"},
    // the 19 code pages follow here (checked separately)
    {L"104 Show formatted [grey]", L"104 Formatiert anzeigen [grey]", CommandId::ToggleFormat},
    {L"105 Word wrap", L"105 Zeilenumbruch", CommandId::ToggleWrap},
    {L"> Code folding [grey]", L"> Code falten [grey]"},
    {L"  140 Fold [grey]", L"  140 Falten [grey]", CommandId::FoldBlock},
    {L"  141 Unfold [grey]", L"  141 Aufklappen [grey]", CommandId::UnfoldBlock},
    {L"  142 Fold all [grey]", L"  142 Alles falten [grey]", CommandId::FoldAll},
    {L"  143 Unfold all [grey]", L"  143 Alles aufklappen [grey]", CommandId::UnfoldAll},
    {L"-", L"-"},
    {L"144 Show folded line count", L"144 Anzahl gefalteter Zeilen anzeigen"},
    {L"> View elements", L"> Anzeigeelemente"},
    {L"  121 Minimap", L"  121 Minimap"},
    {L"  106 Line numbers [x]", L"  106 Zeilennummern [x]"},
    {L"  107 Relative line numbers", L"  107 Relative Zeilennummern"},
    {L"  125 Text cursor [x]", L"  125 Textcursor [x]"},
    {L"  133 Alternating row background", L"  133 Jede zweite Zeile hinterlegt"},
    {L"  134 Indent guides [x]", L"  134 Einrückungslinien [x]"},
    {L"  138 Search field in the toolbar", L"  138 Suchfeld in der Leiste"},
    {L"  137 Highlight occurrences [x]", L"  137 Vorkommen markieren [x]"},
    {L"  135 Cursor column line", L"  135 Spaltenlinie am Cursor"},
    {L"  136 Vim mode (navigation)", L"  136 Vim-Modus (Navigation)"},
    {L"  126 Line background (logs) [grey]", L"  126 Zeilenhintergrund (Logs) [grey]"},
    {L"> Buttons", L"> Knöpfe"},
    {L"  122 Top [x]", L"  122 Oben [x]"},
    {L"  123 Bottom (status bar)", L"  123 Unten (Statusleiste)"},
    {L"  124 Hidden", L"  124 Ausgeblendet"},
    {L"> Tab width", L"> Tabulatorbreite"},
    {L"  108 2", L"  108 2"},
    {L"  109 4 [x]", L"  109 4 [x]"},
    {L"  110 8", L"  110 8"},
    {L"> Line spacing", L"> Zeilenabstand"},
    {L"  127 Tight", L"  127 Eng"},
    {L"  128 Compact", L"  128 Kompakt"},
    {L"  129 Normal [x]", L"  129 Normal [x]"},
    {L"  130 Relaxed", L"  130 Locker"},
    {L"  131 Wide", L"  131 Weit"},
    {L"  132 Very wide", L"  132 Sehr weit"},
    {L"  -", L"  -"},
    {L"  139 Always tight for NFO/DIZ [x]", L"  139 Bei NFO/DIZ immer eng [x]"},
    {L"-", L"-"},
    {L"> Theme", L"> Design"},
    {L"  111 Automatic (like Windows) [x]", L"  111 Automatisch (wie Windows) [x]"},
    {L"  112 Light", L"  112 Hell"},
    {L"  113 Dark", L"  113 Dunkel"},
    {L"  114 Like Total Commander", L"  114 Wie Total Commander"},
    {L"> Interface language", L"> Sprache der Oberfläche"},
    {L"> Color scheme", L"> Farbschema"},
    {L"  0 Light [grey]", L"  0 Hell [grey]"},
    {L"  1000     Ayu Light [x]", L"  1000     Ayu Light [x]"},
    {L"  -", L"  -"},
    {L"  0 Dark [grey]", L"  0 Dunkel [grey]"},
    {L"  1001     Ayu Dark [x]", L"  1001     Ayu Dark [x]"},
    {L"> Zoom (100 %)", L"> Zoom (100 %)"},
    {L"  146 Zoom in", L"  146 Vergrößern", CommandId::ZoomIn},
    {L"  147 Zoom out", L"  147 Verkleinern", CommandId::ZoomOut},
    {L"  148 Reset [grey]", L"  148 Zurücksetzen [grey]", CommandId::ZoomReset},
    {L"  115 Font…", L"  115 Schriftart…"},
    {L"-", L"-"},
    {L"116 Open \"Syntaxes\" folder", L"116 Ordner \u201ESyntaxes\u201C öffnen"},
    {L"117 Open \"Themes\" folder", L"117 Ordner \u201EThemes\u201C öffnen"},
    {L"118 Open Orlix.ini in editor", L"118 Orlix.ini im Editor öffnen"},
    {L"119 About Orlix…\tF1", L"119 Über Orlix…\tF1"},
};
// clang-format on

// The expected line with the shortcut inserted before the state marks.
std::wstring ExpectedLine(const StructureRow& row, bool german, const Viewer& v)
{
    std::wstring line = german ? row.German : row.English;
    // Lines without a command are compared as written.
    if (row.Shortcut == CommandId::None) return line;
    const std::wstring shortcut = ShortcutText(v.Bindings(), row.Shortcut, true);
    const std::size_t mark = line.find(L" [");
    // The shortcut goes before the first " [" so the marks stay last, or at the end when there is
    // no mark: "100 Copy [grey]" with "\tCtrl+C" becomes "100 Copy\tCtrl+C [grey]".
    line.insert(mark == std::wstring::npos ? line.size() : mark, shortcut);
    return line;
}

// Dumps the menu and drops the two long lists, the code pages and the interface languages, so the
// rest can be compared line by line with kStructure.
std::vector<std::wstring> DumpWithoutLists(HMENU menu)
{
    std::vector<std::wstring> lines;
    test::DumpMenu(menu, lines);
    std::vector<std::wstring> kept;
    bool inUiLanguage = false;
    for (const std::wstring& line : lines) {
        // The code pages of the encoding list and the interface-language items are left out.
        const bool codePage = line.rfind(L"  2", 0) == 0 && std::stoi(line.substr(2)) >= 210 && std::stoi(line.substr(2)) < 300;
        // A top-level "> " line ends the skipped interface-language section before the skip test,
        // so the next submenu header is kept.
        if (line.rfind(L"> ", 0) == 0) inUiLanguage = false;
        if (inUiLanguage || codePage) continue;
        // The flag is set after the skip test, so the header itself is kept and only its items are
        // dropped; items of deeper submenus start with spaces and stay dropped.
        if (line == L"> Interface language" || line == L"> Sprache der Oberfläche") inUiLanguage = true;
        kept.push_back(line);
    }
    return kept;
}

TEST(ContextMenu, StructureInEnglishAndGerman)
{
    // The languages are registered as Python then C, yet the menu lists C as 301 and Python as
    // 302, so the list is sorted by name.
    RegistryScope registry({NamedLang(L"Python"), NamedLang(L"C")}, TwoSchemes());
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    f.Show(L"text\n");
    for (const bool german : {false, true}) {
        // The German scope lives only for the German pass and ends with the iteration, so English
        // is back afterwards.
        std::unique_ptr<test::GermanScope> language;
        if (german) language = std::make_unique<test::GermanScope>();
        const UniqueMenu menu = BuildContextMenu(*f.viewer);
        ASSERT_TRUE(menu.Valid());
        const std::vector<std::wstring> got = DumpWithoutLists(menu.Get());
        std::vector<std::wstring> expected;
        for (const StructureRow& row : kStructure) expected.push_back(ExpectedLine(row, german, *f.viewer));
        EXPECT_EQ(got, expected) << (german ? "German" : "English");
        if (!german) {
            EXPECT_EQ(ItemById(menu.Get(), menu_id::Copy).Text, L"Copy\tCtrl+C");
            EXPECT_EQ(ItemById(menu.Get(), menu_id::Wrap).Text, L"Word wrap\tW");
        }
        // The code pages: id 210 + row, their names as they are, none ticked.
        for (std::size_t i = 0; i < CodePageTable.size(); ++i) {
            const test::MenuItemState item = ItemById(menu.Get(), menu_id::EncodingTableFirst + UINT(i));
            EXPECT_EQ(item.Text, CodePageTable[i].Name);
            EXPECT_FALSE(item.Checked);
        }
        // The id one past the table has no item, so the list holds exactly the table's rows.
        EXPECT_FALSE(ItemById(menu.Get(), menu_id::EncodingTableFirst + UINT(CodePageTable.size())).Found);
        // The interface-language submenu is there, with its fixed items.
        EXPECT_TRUE(ItemById(menu.Get(), 7000).Found);
        EXPECT_TRUE(ItemById(menu.Get(), 7001).Found);
    }
}

TEST(ContextMenu, ErrorsAndSettingsItemsOnlyWhenTheirConditionHolds)
{
    // Registers one definition error so the errors item is built.
    RegistryScope registry({}, TwoSchemes(), {L"a.syntax: line 3: unknown key"});
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    {
        const UniqueMenu menu = BuildContextMenu(*f.viewer);
        const test::MenuItemState errors = ItemById(menu.Get(), menu_id::DefinitionErrors);
        ASSERT_TRUE(errors.Found);
        EXPECT_EQ(errors.Text, L"Errors in definition files…");
        EXPECT_TRUE(ItemById(menu.Get(), menu_id::SettingsFile).Found);
        // 120 sits between 118 and About.
        const int count = GetMenuItemCount(menu.Get());
        EXPECT_EQ(GetMenuItemID(menu.Get(), count - 1), menu_id::About);
        EXPECT_EQ(GetMenuItemID(menu.Get(), count - 2), menu_id::DefinitionErrors);
        EXPECT_EQ(GetMenuItemID(menu.Get(), count - 3), menu_id::SettingsFile);
    }
    // With the settings path reset there is no file to open, so the settings item is left out.
    ResetSettingsPathForTesting();
    const UniqueMenu menu = BuildContextMenu(*f.viewer);
    EXPECT_FALSE(ItemById(menu.Get(), menu_id::SettingsFile).Found);
    f.viewer->OnCommand(menu_id::SettingsFile);  // nothing to open, nothing happens
}

// State: a setup, then the state of one item.
struct StateRow {
    const char* Name;
    // Runs on a freshly shown viewer, after its first layout and before the menu is built.
    void (*Setup)(Viewer&);
    UINT Id;
    bool Checked;
    bool Greyed;
};

// A language with one line style, so the line background item has something to act on and is
// enabled.
LangPtr LogLang()
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"Log";
    lang->LineStyles[L"error"] = Style{};
    return lang;
}

// A language with its own indent size, which the tab width marks follow instead of the tab width
// setting.
LangPtr IndentLang(std::int32_t size)
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"Indented";
    lang->IndentSize = size;
    return lang;
}

// clang-format off
const StateRow kStates[] = {
    {"copy with a selection", [](Viewer& v) { test::Inside(v.View).Select(0, 2); }, menu_id::Copy, false, false},
    {"formatted JSON", [](Viewer& v) { test::Inside(v).Settings.Formatted = true; test::Inside(v).ActiveLang = test::JsonLang(); }, menu_id::Formatted, true, false},
    {"formatted without formatter", [](Viewer& v) { test::Inside(v).Settings.Formatted = true; }, menu_id::Formatted, false, true},
    {"line styles", [](Viewer& v) { test::Inside(v).ActiveLang = LogLang(); test::Inside(v).Settings.LineBackground = true; }, menu_id::LineBackground, true, false},
    {"no line numbers", [](Viewer& v) { test::Inside(v).Settings.LineNumbers = false; test::Inside(v).Settings.RelativeNumbers = true; }, menu_id::RelativeNumbers, true, true},
    {"search on demand", [](Viewer& v) { test::Inside(v).Settings.Search = SearchFieldMode::OnDemand; }, menu_id::SearchField, true, false},
    {"no buttons", [](Viewer& v) { test::Inside(v).Settings.Buttons = ButtonsPlace::None; }, menu_id::SearchField, false, true},
    {"buttons hidden", [](Viewer& v) { test::Inside(v).Settings.Buttons = ButtonsPlace::None; }, menu_id::ButtonsHidden, true, false},
    {"buttons below", [](Viewer& v) { test::Inside(v).Settings.Buttons = ButtonsPlace::StatusBar; }, menu_id::ButtonsBottom, true, false},
    {"indent size 2 over tab width 4", [](Viewer& v) { test::Inside(v).ActiveLang = IndentLang(2); }, menu_id::TabWidth2, true, false},
    {"indent size 2, 4 unmarked", [](Viewer& v) { test::Inside(v).ActiveLang = IndentLang(2); }, menu_id::TabWidth4, false, false},
    {"tab width 8", [](Viewer& v) { test::Inside(v).Settings.TabWidth = 8; }, menu_id::TabWidth8, true, false},
    {"tab width 3 marks nothing", [](Viewer& v) { test::Inside(v).Settings.TabWidth = 3; }, menu_id::TabWidth4, false, false},
    {"spacing 12", [](Viewer& v) { test::Inside(v).Ui.LineSpacing = 12; }, menu_id::SpacingLast, true, false},
    {"spacing 5 marks nothing", [](Viewer& v) { test::Inside(v).Ui.LineSpacing = 5; }, 129, false, false},
    {"theme like host", [](Viewer& v) { test::Inside(v).Settings.Theme = ThemeChoice::LikeHost; }, menu_id::ThemeLikeHost, true, false},
    {"zoom 400", [](Viewer& v) { test::Inside(v).Settings.Zoom = 400; }, menu_id::ZoomIn, false, true},
    {"zoom 390", [](Viewer& v) { test::Inside(v).Settings.Zoom = 390; }, menu_id::ZoomIn, false, false},
    {"zoom 30", [](Viewer& v) { test::Inside(v).Settings.Zoom = 30; }, menu_id::ZoomOut, false, true},
    {"zoom off its default", [](Viewer& v) { test::Inside(v).Settings.Zoom = 120; }, menu_id::ZoomReset, false, false},
    {"wrap", [](Viewer& v) { test::Inside(v).Settings.Wrap = true; }, menu_id::Wrap, true, false},
    {"fold count", [](Viewer& v) { test::Inside(v).Settings.FoldCount = true; }, menu_id::FoldCount, true, false},
    {"minimap", [](Viewer& v) { test::Inside(v).Settings.Minimap = true; }, menu_id::Minimap, true, false},
    {"vim", [](Viewer& v) { test::Inside(v).Settings.VimMode = true; }, menu_id::VimMode, true, false},
    {"column guide", [](Viewer& v) { test::Inside(v).Settings.ColumnGuide = true; }, menu_id::ColumnGuide, true, false},
    {"alternate rows", [](Viewer& v) { test::Inside(v).Settings.AlternateRows = true; }, menu_id::AlternateRows, true, false},
    {"no auto tight", [](Viewer& v) { test::Inside(v).Settings.AutoTight = false; }, menu_id::AutoTight, false, false},
    {"utf-16 be chosen", [](Viewer& v) { test::Inside(v).ChosenCodePage = 1201; }, menu_id::EncodingUtf16Be, true, false},
    {"cp 866 chosen", [](Viewer& v) { test::Inside(v).ChosenCodePage = 866; }, 218, true, false},
    {"detect not ticked", [](Viewer& v) { test::Inside(v).ChosenCodePage = 866; }, menu_id::EncodingDetect, false, false},
};
// clang-format on

TEST(ContextMenu, StateOfItems)
{
    RegistryScope registry({}, TwoSchemes());
    // Each row gets a fresh fixture so the setups do not add up.
    for (const StateRow& row : kStates) {
        ViewerWindowFixture f;
        ASSERT_TRUE(f.created);
        f.Show(L"text\n");
        row.Setup(*f.viewer);
        // The menu is built after the setup, so it reflects the state the setup changed.
        const UniqueMenu menu = BuildContextMenu(*f.viewer);
        const test::MenuItemState item = ItemById(menu.Get(), row.Id);
        ASSERT_TRUE(item.Found) << row.Name;
        EXPECT_EQ(item.Checked, row.Checked) << row.Name;
        EXPECT_EQ(item.Greyed, row.Greyed) << row.Name;
    }
}

TEST(ContextMenu, RadioGroupsAndTheZoomTitle)
{
    RegistryScope registry({}, TwoSchemes());
    // Zoom comes from the ini, which makes the submenu title "Zoom (120 %)".
    ViewerWindowFixture f(800, 600, 0, L"Zoom=120\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    const UniqueMenu menu = BuildContextMenu(*f.viewer);
    EXPECT_NE(test::SubmenuByText(menu.Get(), L"Zoom (120 %)"), nullptr);
    // The defaults of each radio group, Normal spacing being 129, are checked and drawn as radio
    // items.
    for (const UINT id : {menu_id::ButtonsTop, menu_id::TabWidth4, 129u, menu_id::ThemeAuto}) {
        const test::MenuItemState item = ItemById(menu.Get(), id);
        EXPECT_TRUE(item.Checked && item.Radio) << id;
    }
}

TEST(ContextMenu, CodeFoldingFollowsTheFoldKind)
{
    RegistryScope registry({}, TwoSchemes());
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    f.Show(L"a {\n  b\n}\n", test::FoldingBraceLang());
    // The fold kind has to be detected from the language before the menu is built, or the folding
    // items stay grey.
    ASSERT_NE(test::Inside(f.viewer->View).CachedFoldKind, FoldNone);
    const UniqueMenu menu = BuildContextMenu(*f.viewer);
    const test::MenuItemState folding = ItemById(menu.Get(), menu_id::Fold);
    EXPECT_FALSE(folding.Greyed);
    // FoldAll collapses the only brace block and UnfoldAll clears every collapsed fold.
    f.viewer->OnCommand(menu_id::FoldAll);
    EXPECT_FALSE(test::Inside(f.viewer->View).CollapsedFolds.empty());
    f.viewer->OnCommand(menu_id::UnfoldAll);
    EXPECT_TRUE(test::Inside(f.viewer->View).CollapsedFolds.empty());
}

TEST(ContextMenu, ResultsOfOnCommand)
{
    RegistryScope registry({}, TwoSchemes());
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    // Ids below 100 and in the gaps 149 to 199 are not menu commands, so OnCommand returns false.
    for (const std::int32_t id : {-1, 0, 99, 149, 150, 199}) EXPECT_FALSE(f.viewer->OnCommand(id)) << id;
    // Past the lists, and past every range: true, and nothing changes.
    const LangPtr lang = f.viewer->ActiveLang;
    // Ids inside a range but past its list, or in no range, are taken as handled and change
    // nothing: with no languages registered 301 is already past the list, and with two schemes
    // 1002 is past 1000 and 1001.
    for (const std::int32_t id : {301, 999, 1002, 6999, 7063, 9000}) EXPECT_TRUE(f.viewer->OnCommand(id)) << id;
    EXPECT_EQ(f.viewer->ActiveLang, lang);
    EXPECT_EQ(f.viewer->Settings().LightScheme, L"Ayu Light");
}


// Whether the window has something waiting to be painted (validated before the command).
bool Invalidated(HWND window)
{
    // The update rectangle is non-empty only while part of the window is invalid; FALSE asks for
    // no erase.
    RECT r{};
    return GetUpdateRect(window, &r, FALSE) != 0;
}

// Action: an id, the key it writes with its new value, and one visible effect.
struct ActionRow {
    UINT Id;
    const wchar_t* Key;
    const wchar_t* Value;
    // Gets the viewer after the command and the value Probe returned before it, or 0 when there is
    // no Probe.
    bool (*Effect)(Viewer& before, std::int32_t beforeValue);
    std::int32_t (*Probe)(Viewer&);  // the value the effect compares with, taken before the command
};

// clang-format off
const ActionRow kActions[] = {
    {menu_id::LineNumbers, L"LineNumbers", L"0",
     [](Viewer& v, std::int32_t gutter) { return v.View.GutterWidth() < gutter; },
     [](Viewer& v) { return v.View.GutterWidth(); }},
    {menu_id::ButtonsBottom, L"Buttons", L"2",
     [](Viewer& v, std::int32_t) { return IsRectEmpty(&test::Inside(v).ToolbarRect) && !IsRectEmpty(&v.StatusBarRect()); }, nullptr},
    {menu_id::ButtonsHidden, L"Buttons", L"0",
     [](Viewer& v, std::int32_t) { return IsRectEmpty(&test::Inside(v).ToolbarRect) != 0; }, nullptr},
    {menu_id::SearchField, L"Search", L"1",
     [](Viewer& v, std::int32_t) { return test::Inside(v).SearchBox.Get() && IsWindowVisible(test::Inside(v).SearchBox.Get()) != 0; }, nullptr},
    {menu_id::SpacingFirst, L"LineSpacing", L"0",
     [](Viewer& v, std::int32_t) { return v.Ui.LineHeight == v.Ui.TextHeight; }, nullptr},
    {menu_id::SpacingLast, L"LineSpacing", L"12",
     [](Viewer& v, std::int32_t) { return v.Ui.LineHeight == v.Ui.TextHeight + MulDiv(12, v.Ui.Dpi, 96); }, nullptr},
    {menu_id::TabWidth8, L"TabWidth", L"8",
     [](Viewer& v, std::int32_t) { return v.View.TabWidth() == 8; }, nullptr},
    {menu_id::Wrap, L"Wrap", L"1",
     [](Viewer& v, std::int32_t) { return !test::Inside(v.View).RowStarts.empty(); }, nullptr},
    {menu_id::Minimap, L"Minimap", L"1",
     [](Viewer& v, std::int32_t right) { return v.View.TextRight() < right; },
     [](Viewer& v) { return v.View.TextRight(); }},
    {menu_id::ThemeDark, L"Theme", L"2",
     [](Viewer& v, std::int32_t) { return v.Ui.Dark && v.Ui.BarBackground == ChromeColors(true).BarBackground && v.ActiveScheme->Dark; }, nullptr},
    {menu_id::ThemeLight, L"Theme", L"1",
     [](Viewer& v, std::int32_t) { return !v.Ui.Dark && v.Ui.BarBackground == ChromeColors(false).BarBackground; }, nullptr},
    {menu_id::ZoomIn, L"Zoom", L"110",
     [](Viewer& v, std::int32_t) { return v.Ui.EffectiveFontSize == 110; }, nullptr},
    {menu_id::ZoomOut, L"Zoom", L"90",
     [](Viewer& v, std::int32_t height) { return v.Ui.EffectiveFontSize == 90 && v.Ui.LineHeight <= height; },
     [](Viewer& v) { return v.Ui.LineHeight; }},
    {menu_id::RelativeNumbers, L"RelativeNumbers", L"1",
     [](Viewer& v, std::int32_t) { return Invalidated(v.TextWindow()); }, nullptr},
    {menu_id::FoldCount, L"FoldCount", L"1",
     [](Viewer& v, std::int32_t) { return Invalidated(v.TextWindow()); }, nullptr},
    {menu_id::AlternateRows, L"AlternateRows", L"1",
     [](Viewer& v, std::int32_t) { return Invalidated(v.TextWindow()); }, nullptr},
    {menu_id::IndentGuides, L"IndentGuides", L"0",
     [](Viewer& v, std::int32_t) { return Invalidated(v.TextWindow()); }, nullptr},
    {menu_id::ColumnGuide, L"ColumnGuide", L"1",
     [](Viewer& v, std::int32_t) { return Invalidated(v.TextWindow()); }, nullptr},
    {menu_id::Occurrences, L"Occurrences", L"0",
     [](Viewer& v, std::int32_t) { return Invalidated(v.TextWindow()); }, nullptr},
    {menu_id::LineBackground, L"LineBackground", L"1",
     [](Viewer& v, std::int32_t) { return Invalidated(v.TextWindow()); }, nullptr},
};
// clang-format on

TEST(ContextMenu, EachCommandSavesItsSettingAndShowsIt)
{
    RegistryScope registry({}, TwoSchemes());
    // Each row gets a fresh fixture so every command starts from the default settings.
    for (const ActionRow& row : kActions) {
        ViewerWindowFixture f;
        ASSERT_TRUE(f.created);
        f.Show(L"line one\n\tline two\n");
        Viewer& v = *f.viewer;
        // The probe is taken before the command, since the effect compares against the old value.
        const std::int32_t before = row.Probe ? row.Probe(v) : 0;
        // Validating the text window first means Invalidated sees only what the command
        // invalidated.
        ValidateRect(v.TextWindow(), nullptr);
        EXPECT_TRUE(v.OnCommand(row.Id));
        // The key's value in the ini file must be the one the command wrote.
        EXPECT_EQ(IniValue(f, row.Key), row.Value) << row.Id;
        EXPECT_TRUE(row.Effect(v, before)) << row.Id;
    }
}

TEST(ContextMenu, CursorAndVimMode)
{
    RegistryScope registry({}, TwoSchemes());
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    f.Show(L"abc def\n");
    Viewer& v = *f.viewer;
    // The cursor is on by default, so the command turns it off and writes 0.
    v.OnCommand(menu_id::Cursor);
    EXPECT_FALSE(v.Settings().Cursor);
    EXPECT_EQ(IniValue(f, L"Cursor"), L"0");
    // The blink timer went with the caret: killing it again finds none.
    EXPECT_FALSE(KillTimer(v.TextWindow(), kCaretBlinkTimer));

    // Puts vim into Visual with a pending count of 3, so turning vim mode on can be seen to reset
    // both.
    test::Inside(v.View).Vim.Mode = VimModeKind::Visual;
    test::Inside(v.View).Vim.Count = 3;
    v.OnCommand(menu_id::VimMode);
    EXPECT_TRUE(v.Settings().VimMode);
    // Turning vim mode on also turns the cursor back on and writes both keys.
    EXPECT_TRUE(v.Settings().Cursor);
    EXPECT_EQ(IniValue(f, L"VimMode"), L"1");
    EXPECT_EQ(IniValue(f, L"Cursor"), L"1");
    EXPECT_EQ(test::Inside(v.View).Vim.Mode, VimModeKind::Normal);
    EXPECT_EQ(test::Inside(v.View).Vim.Count, 0);
    // KillTimer succeeds here, so the blink timer was started again along with the caret.
    EXPECT_TRUE(KillTimer(v.TextWindow(), kCaretBlinkTimer));
}

TEST(ContextMenu, SearchFieldToggleFromOnDemand)
{
    RegistryScope registry({}, TwoSchemes());
    ViewerWindowFixture f(800, 600, 0, L"Search=2\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    // The on-demand field is shown, so the first toggle must also hide it.
    test::Inside(*f.viewer).SearchShown = true;
    f.viewer->OnCommand(menu_id::SearchField);
    // From OnDemand the first toggle turns the field off; the second turns it on as Always,
    // written as 1.
    EXPECT_EQ(f.viewer->Settings().Search, SearchFieldMode::None);
    EXPECT_FALSE(test::Inside(*f.viewer).SearchShown);
    f.viewer->OnCommand(menu_id::SearchField);
    EXPECT_EQ(f.viewer->Settings().Search, SearchFieldMode::Always);
    EXPECT_EQ(IniValue(f, L"Search"), L"1");
}

TEST(ContextMenu, AutoTightFollowsTheTightExtensions)
{
    RegistryScope registry({}, TwoSchemes());
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    // The .nfo extension makes the viewer use tight line spacing for this file.
    f.viewer->SetFile(test::MakeLoadedFile(L"ascii art\n"), L"C:\\x\\readme.nfo");
    Viewer& v = *f.viewer;
    ASSERT_TRUE(v.Ui.Tight);
    const std::int32_t tight = v.Ui.LineHeight;
    v.OnCommand(menu_id::AutoTight);
    EXPECT_FALSE(v.Ui.Tight);
    // Turning AutoTight off adds the line spacing scaled to the DPI; a spacing of 12 at 144 DPI
    // would add MulDiv(12, 144, 96) = 18.
    EXPECT_EQ(v.Ui.LineHeight, tight + MulDiv(v.Ui.LineSpacing, v.Ui.Dpi, 96));
    EXPECT_EQ(IniValue(f, L"AutoTight"), L"0");
    v.OnCommand(menu_id::AutoTight);
    // Turning it on again gives back exactly the tight height.
    EXPECT_EQ(v.Ui.LineHeight, tight);
}

TEST(ContextMenu, EncodingIdsReloadWithTheirCodePage)
{
    RegistryScope registry({}, TwoSchemes());
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    // The file is written to disk with an é byte that is not UTF-8, so every reload reads real
    // bytes in the chosen code page.
    const std::wstring path = f.Settings().Folder().Path() + L"\\text.txt";
    f.Settings().Folder().Write(L"text.txt", std::string("caf\xE9\n"));
    f.viewer->SetFile(test::MakeLoadedFile(L"café\n"), path);
    struct Case {
        UINT Id;
        std::int32_t CodePage;
    };
    // 201 to 203 are UTF-8 and the two UTF-16 orders, 210 to 228 the 19 table rows from 1252 to
    // 950, and 229, 204 and 299, past the table or in its gap, set 0 as detection at 200 does.
    const Case cases[] = {{201, 65001}, {202, 1200}, {203, 1201}, {210, 1252}, {218, 866}, {228, 950},
                          {229, 0},     {204, 0},    {299, 0},    {211, 1250}, {200, 0}};
    for (const Case& c : cases) {
        // Set to -1 before each command, so every case shows that the command itself wrote the
        // value.
        test::Inside(*f.viewer).ChosenCodePage = -1;
        EXPECT_TRUE(f.viewer->OnCommand(c.Id));
        EXPECT_EQ(test::Inside(*f.viewer).ChosenCodePage, c.CodePage) << c.Id;
    }
    // The encoding name of a table row is shown as CP followed by its code page.
    f.viewer->OnCommand(218);
    EXPECT_EQ(test::Inside(*f.viewer).EncodingName, L"CP866");
}

TEST(ContextMenu, LanguageIdsSetTheListedLang)
{
    const LangPtr c = NamedLang(L"C");
    const LangPtr python = NamedLang(L"Python");
    RegistryScope registry({python, c}, TwoSchemes());
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    f.Show(L"x = 1\n");
    // Ids follow the sorted list, C at 301 and Python at 302, so LangFirst + 1 picks Python.
    f.viewer->OnCommand(menu_id::LangFirst + 1);
    EXPECT_EQ(f.viewer->ActiveLang, python);
    {
        const UniqueMenu menu = BuildContextMenu(*f.viewer);
        EXPECT_TRUE(ItemById(menu.Get(), menu_id::LangFirst + 1).Checked);
        EXPECT_FALSE(ItemById(menu.Get(), menu_id::PlainText).Checked);
    }
    // One past the two-language list is ignored and the language stays Python.
    f.viewer->OnCommand(menu_id::LangFirst + 2);  // past the list
    EXPECT_EQ(f.viewer->ActiveLang, python);
    f.viewer->OnCommand(menu_id::PlainText);
    EXPECT_EQ(f.viewer->ActiveLang, PlainTextLang());
}

TEST(ContextMenu, SchemeIdsSetTheSchemeAndTheThemeOfItsDarkness)
{
    // The ids follow this registry order, Paper 1000, Night 1001, Ink 1002 and Snow 1003, not the
    // grouped order of the menu.
    RegistryScope registry({}, {NamedScheme(L"Paper", false), NamedScheme(L"Night", true),
                                NamedScheme(L"Ink", true), NamedScheme(L"Snow", false)});
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    Viewer& v = *f.viewer;
    ASSERT_FALSE(v.Ui.Dark);
    // A light scheme in light chrome leaves the theme alone.
    v.OnCommand(menu_id::SchemeFirst + 3);
    EXPECT_EQ(v.Settings().LightScheme, L"Snow");
    EXPECT_EQ(v.Settings().Theme, ThemeChoice::Automatic);
    EXPECT_EQ(v.ActiveScheme->Name, L"Snow");
    EXPECT_EQ(IniValue(f, L"LightScheme"), L"Snow");
    // A dark one switches to dark.
    v.OnCommand(menu_id::SchemeFirst + 2);
    EXPECT_EQ(v.Settings().DarkScheme, L"Ink");
    EXPECT_EQ(v.Settings().Theme, ThemeChoice::Dark);
    EXPECT_TRUE(v.Ui.Dark);
    EXPECT_EQ(v.ActiveScheme->Name, L"Ink");
    EXPECT_EQ(IniValue(f, L"Theme"), L"2");
    // And a light one in dark chrome back to light.
    v.OnCommand(menu_id::SchemeFirst + 0);
    EXPECT_EQ(v.Settings().Theme, ThemeChoice::Light);
    EXPECT_FALSE(v.Ui.Dark);
    EXPECT_EQ(v.ActiveScheme->Name, L"Paper");

    const UniqueMenu menu = BuildContextMenu(v);
    std::vector<std::wstring> lines;
    test::DumpMenu(test::SubmenuByText(menu.Get(), L"Color scheme"), lines);
    // The menu groups the light schemes, Paper and Snow, then the dark ones, Night and Ink, each
    // under a greyed heading, ticking the current scheme of each kind.
    const std::vector<std::wstring> expected = {L"0 Light [grey]",   L"1000     Paper [x]", L"1003     Snow",
                                                L"-",                L"0 Dark [grey]",      L"1001     Night",
                                                L"1002     Ink [x]"};
    EXPECT_EQ(lines, expected);
}

TEST(ContextMenu, WithoutLoadedSchemesTheBuiltInOnesAreListed)
{
    RegistryScope registry;
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    // With no schemes loaded the list holds the two built-ins, light first and dark second.
    const std::vector<SchemePtr> listed = ListedSchemes();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], BuiltinScheme(false));
    EXPECT_EQ(listed[1], BuiltinScheme(true));
    // Index 1 is the dark built-in, so choosing it sets the theme to Dark.
    f.viewer->OnCommand(menu_id::SchemeFirst + 1);
    EXPECT_EQ(f.viewer->Settings().Theme, ThemeChoice::Dark);
}

std::vector<LangPtr> LangsNamed(const std::vector<std::wstring>& names)
{
    std::vector<LangPtr> langs;
    for (const std::wstring& name : names) langs.push_back(NamedLang(name));
    return langs;
}

// n names: a few per first letter, from A on.
std::vector<std::wstring> Names(std::size_t n, std::size_t perLetter)
{
    // With three per letter, indices 0 to 2 start with A and 3 to 5 with B; past 26 × perLetter
    // the letters repeat, so the grouping test reads the listed order back instead of assuming it.
    std::vector<std::wstring> names;
    for (std::size_t i = 0; i < n; ++i)
        names.push_back(std::wstring(1, wchar_t(L'A' + i / perLetter % 26)) + L"lang" + std::to_wstring(100 + i));
    return names;
}

TEST(ContextMenu, TwentyEightLanguagesStayFlat)
{
    RegistryScope registry(LangsNamed(Names(28, 3)), TwoSchemes());
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    UniqueMenu popup(CreatePopupMenu());
    BuildLangMenu(*f.viewer, popup.Get());
    // The two items before the languages, plain text and a separator, plus 28 plain items with ids
    // 301 to 328.
    ASSERT_EQ(GetMenuItemCount(popup.Get()), 30);
    for (int i = 2; i < 30; ++i) {
        EXPECT_EQ(GetSubMenu(popup.Get(), i), nullptr);
        EXPECT_EQ(GetMenuItemID(popup.Get(), i), UINT(301 + i - 2));
    }
}

TEST(ContextMenu, LanguagesAreGroupedFromTwentyNine)
{
    for (const std::size_t perLetter : {1u, 3u, 5u, 20u}) {
        for (const std::size_t count : {29u, 30u, 45u, 100u}) {
            RegistryScope registry(LangsNamed(Names(count, perLetter)), TwoSchemes());
            std::vector<std::wstring> names;
            for (const LangPtr& lang : ListedLangs()) names.push_back(lang->Name);
            Viewer viewer;
            UniqueMenu popup(CreatePopupMenu());
            BuildLangMenu(viewer, popup.Get());
            // Past 28 languages every item after the first two is a group submenu.
            const int groups = GetMenuItemCount(popup.Get()) - 2;
            ASSERT_GE(groups, 1);
            std::size_t next = 0;
            for (int g = 0; g < groups; ++g) {
                HMENU group = GetSubMenu(popup.Get(), g + 2);
                ASSERT_NE(group, nullptr);
                const std::size_t size = std::size_t(GetMenuItemCount(group));
                const std::size_t first = next, last = next + size - 1;
                // Every group but the last has at least kLangGroupMinimum items; the last takes
                // what is left.
                if (g + 1 < groups) {
                    EXPECT_GE(size, kLangGroupMinimum) << count << "/" << perLetter;
                }
                // Inside its group each language keeps the id of its place in the whole list.
                for (std::size_t i = first; i <= last; ++i)
                    EXPECT_EQ(GetMenuItemID(group, int(i - first)), UINT(301 + i));
                // No first letter is split between two groups.
                if (last + 1 < names.size()) {
                    EXPECT_NE(AsciiUpper(names[last][0]), AsciiUpper(names[last + 1][0]));
                }
                const test::MenuItemState label = test::ReadItem(popup.Get(), UINT(g + 2), true);
                EXPECT_EQ(label.Text, LangGroupLabel(names[first], names[last]));
                next += size;
            }
            // The groups together hold every listed language exactly once.
            EXPECT_EQ(next, names.size());
        }
    }
    // The label joins the ASCII-uppercased first letters with an en dash; one shared letter gives
    // a single letter, and a non-ASCII first letter such as é stays as it is.
    EXPECT_EQ(LangGroupLabel(L"bash", L"Dart"), L"B \u2013 D");
    EXPECT_EQ(LangGroupLabel(L"C", L"cpp"), L"C");
    EXPECT_EQ(LangGroupLabel(L"\u00e9t\u00e9", L"zed"), L"\u00e9 \u2013 Z");
}

TEST(ContextMenu, HiddenAndShadowedLangsAreNotListed)
{
    const LangPtr hidden = NamedLang(L"Hidden", kHiddenPriority);
    const LangPtr low = NamedLang(L"Same", 1);
    const LangPtr high = NamedLang(L"same", 5);
    // "Hidden" has exactly kHiddenPriority and is left out while "Z" at one more is listed; "Same"
    // and "same" share a name without regard to case, and only the higher priority, 5, is kept.
    RegistryScope registry({NamedLang(L"A"), hidden, low, high, NamedLang(L"Z", kHiddenPriority + 1)});
    const std::vector<LangPtr> listed = ListedLangs();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0]->Name, L"A");
    EXPECT_EQ(listed[1], high);
    EXPECT_EQ(listed[2]->Name, L"Z");
}

TEST(ContextMenu, IdsNeverOverlap)
{
    std::vector<LangPtr> langs;
    // 750 languages and 6100 schemes are more than either list takes, so both come back capped.
    for (int i = 0; i < 750; ++i) langs.push_back(NamedLang(L"L" + std::to_wstring(10000 + i)));
    std::vector<SchemePtr> schemes;
    for (int i = 0; i < 6100; ++i) schemes.push_back(NamedScheme(L"S" + std::to_wstring(i), i % 2 != 0));
    RegistryScope registry(std::move(langs), std::move(schemes));
    EXPECT_EQ(ListedLangs().size(), kMaxListedLangs);
    EXPECT_EQ(ListedSchemes().size(), kMaxListedSchemes);
    // The last language id is 999 and the last scheme id 6999, so the language ids stay below the
    // schemes at 1000 and the scheme ids below the 7000 range.
    EXPECT_EQ(menu_id::LangFirst + kMaxListedLangs - 1, 999u);
    EXPECT_EQ(menu_id::SchemeFirst + kMaxListedSchemes - 1, 6999u);
}

TEST(ContextMenu, ErrorBoxTextStopsAfterFortyLines)
{
    std::vector<std::wstring> errors;
    for (int i = 0; i < 41; ++i) errors.push_back(L"e" + std::to_wstring(i));
    const std::wstring text = DefinitionErrorsText(errors);
    // 41 errors give 40 lines and an ellipsis line, 41 newlines in all; the text ends with the
    // fortieth error, e39, and the ellipsis.
    EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 41);
    EXPECT_EQ(text.substr(text.size() - 6), L"e39\n\u2026\n");
    // With 40 errors every line fits and no ellipsis is added.
    errors.pop_back();
    EXPECT_EQ(DefinitionErrorsText(errors).substr(0, 7), L"e0\ne1\ne");
    EXPECT_EQ(DefinitionErrorsText(errors).find(L"\u2026"), std::wstring::npos);
}

TEST(ContextMenu, FoldersAndTheSettingsFileGoThroughTheProgramStarter)
{
    RegistryScope registry({}, TwoSchemes());
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    std::vector<std::wstring> arguments;
    // The starter is replaced so nothing is launched and only the arguments are collected; it is
    // emptied again at once after the three commands.
    SetProgramStarter([&](HWND, const std::wstring&, const std::wstring& args) { arguments.push_back(args); });
    f.viewer->OnCommand(menu_id::SyntaxesFolder);
    f.viewer->OnCommand(menu_id::ThemesFolder);
    f.viewer->OnCommand(menu_id::SettingsFile);
    SetProgramStarter({});
    ASSERT_EQ(arguments.size(), 3u);
    for (const wchar_t* name : {L"Syntaxes", L"Themes"}) {
        const std::wstring folder = PluginFolder() + name;
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        // Opening a folder creates it first, so both exist afterwards.
        EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << name;
    }
    // Each folder is passed as /O /T followed by its quoted path under the plugin folder.
    EXPECT_EQ(arguments[0], L"/O /T \"" + PluginFolder() + L"Syntaxes\"");
    EXPECT_EQ(arguments[1], L"/O /T \"" + PluginFolder() + L"Themes\"");
    EXPECT_NE(arguments[2].find(SettingsPath()), std::wstring::npos);
}

TEST(ContextMenu, AnInterfaceLanguageIdRedrawsInTheNewLanguage)
{
    RegistryScope registry({}, TwoSchemes());
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    // Validating first means only the language change can leave the main window invalid.
    ValidateRect(f.viewer->MainWindow(), nullptr);
    EXPECT_TRUE(f.viewer->OnCommand(kUiLanguageAuto));
    EXPECT_TRUE(Invalidated(f.viewer->MainWindow()));
}

// The toggles that only change what the text window paints show right after the command: the
// main window clips its children, so the text window is invalidated itself.
TEST(ContextMenu, PaintTogglesShowAtTheNextPaint)
{
    // A language with brace folding and an error line style, so every toggle below has something
    // to draw.
    auto lang = std::make_shared<Lang>();
    lang->Name = L"Braces";
    lang->Folding = L"braces";
    lang->LineStyles[L"error"] = static_cast<Style>(29);
    struct Case {
        UINT Id;
        void (*Setup)(Viewer&);
    };
    const Case cases[] = {
        {menu_id::AlternateRows, [](Viewer&) {}},
        {menu_id::IndentGuides, [](Viewer&) {}},
        {menu_id::ColumnGuide, [](Viewer& v) { v.View.SetCaret(2, false); }},
        {menu_id::Occurrences, [](Viewer& v) { v.View.SetCaret(0, false); v.View.SetCaret(3, true); }},
        {menu_id::FoldCount, [](Viewer& v) { v.View.RunFold(FoldAction::FoldAll); }},
        {menu_id::LineBackground, [](Viewer&) {}},
    };
    RegistryScope registry({}, TwoSchemes());
    for (const Case& c : cases) {
        ViewerWindowFixture f(640, 400);
        ASSERT_TRUE(f.created);
        // The indented line gives indent guides, the repeated "abc" gives occurrences, the braces
        // give a fold and "error line" gives a line background.
        f.Show(L"abc {\n        abc\n}\nerror line\n", lang);
        Viewer& v = *f.viewer;
        const HWND text = v.TextWindow();
        KillTimer(text, kCaretBlinkTimer);  // no blink between the two pictures
        c.Setup(v);
        // Pending messages are handled and the text window painted, so the first picture is
        // settled.
        f.Pump();
        UpdateWindow(text);
        RECT client{};
        GetClientRect(text, &client);
        test::DibSurface before(client.right, client.bottom), after(client.right, client.bottom);
        before.CopyFromWindow(text);
        // The second picture is taken after a forced update, so it shows only what the command
        // invalidated.
        v.OnCommand(c.Id);
        UpdateWindow(text);
        after.CopyFromWindow(text);
        // Counts the pixels that differ between the two pictures; any change shows that the text
        // window was repainted.
        int changed = 0;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) changed += before.Pixel(x, y) != after.Pixel(x, y);
        EXPECT_GT(changed, 0) << c.Id;
    }
}

}  // namespace
}  // namespace orlix
