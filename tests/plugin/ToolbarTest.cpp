/*
 * Tests the viewer's toolbar and status bar on a real viewer window built by ViewerWindowFixture:
 * item order and glyphs per search mode, labels and the tooltips that mirror them, hit testing,
 * thousands grouping, the left and right status texts, the errors notice, and translated texts.
 * Tools reads back what the tooltip control holds so it can be compared item by item with the
 * viewer's toolbar items, and Ids reduces the items to their ids in layout order. Tests that
 * change the process's interface language run as DISABLED_ tests in a child process, so the choice
 * of language stays out of the other tests. Tests that change settings or search visibility call
 * Layout before checking the items.
 */
#include "ChildProcess.h"
#include "ViewerWindowFixture.h"

#include "defs/DefinitionRegistry.h"
#include "uilang/UiText.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace orlix {
namespace {

using test::Inside;
using test::ViewerWindowFixture;

// One tool as the tooltip control reports it: the id it was added with, its text and its
// rectangle.
struct Tool {
    UINT_PTR Id;
    std::wstring Text;
    RECT Rect;
};

// Asks the control for its tool count, then fetches each tool by index into a 256-character text
// buffer. An index the control fails to return is skipped, and a null handle gives an empty list.
std::vector<Tool> Tools(HWND tooltip)
{
    std::vector<Tool> tools;
    if (!tooltip) return tools;
    const int count = static_cast<int>(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        TTTOOLINFOW info{};
        // The control reads cbSize to know how much of the structure it may fill.
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.lpszText = text;
        if (!SendMessageW(tooltip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&info))) continue;
        tools.push_back({info.uId, text, info.rect});
    }
    return tools;
}

// Ids in layout order, so a test can compare the whole sequence at once.
std::vector<std::int32_t> Ids(const Viewer& v)
{
    std::vector<std::int32_t> ids;
    for (const ToolbarItem& item : test::Inside(v).ToolbarItems) ids.push_back(item.Id);
    return ids;
}

TEST(Toolbar, ItemsInOrderWithTheirGlyphsAndLabels)
{
    // Search=1 shows the search items 8 to 11 from the start, without a toggle.
    ViewerWindowFixture f(1280, 800, 0, L"Search=1\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"{}", test::JsonLang());
    Viewer& v = *f.viewer;
    EXPECT_EQ(Ids(v), (std::vector<std::int32_t>{6, 1, 2, 3, 5, 8, 9, 10, 11, 4}));
    // One entry per position of the id list above; zero where that item has no glyph.
    const std::uint16_t glyphs[] = {0xE946, 0xE943, 0xE8D2, 0, 0, 0, 0xE70E, 0xE70D, 0, 0};
    for (size_t i = 0; i < test::Inside(v).ToolbarItems.size(); ++i) EXPECT_EQ(test::Inside(v).ToolbarItems[i].Glyph, glyphs[i]) << i;
    EXPECT_EQ(f.Item(kItemAbout)->Label, L"");
    EXPECT_EQ(f.Item(kItemLang)->Label, L"JSON");
    EXPECT_EQ(f.Item(kItemEncoding)->Label, L"UTF-8");
    EXPECT_EQ(f.Item(kItemWrap)->Label, std::wstring(UiText(L"Zeilenumbruch", L"Word wrap")) + L"  (W)");
    // The key comes from the viewer's own bindings, so the expected label follows whatever key is
    // bound. The emptiness check keeps a bare "()" from matching.
    const std::wstring key = ShortcutText(test::Inside(v).KeyBindings, CommandId::ToggleFormat, false);
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(f.Item(kItemFormat)->Label, std::wstring(UiText(L"Formatiert anzeigen", L"Show formatted")) + L"  (" + key + L")");
    EXPECT_EQ(f.Item(kItemPrevious)->Label, UiText(L"Vorheriger Treffer", L"Previous match"));
    EXPECT_EQ(f.Item(kItemMinimap)->Label, L"Minimap");

    // In on-demand mode with the field hidden, Layout drops items 8 to 11 and puts toggle 7 before
    // 4.
    test::Inside(v).Settings.Search = SearchFieldMode::OnDemand;
    test::Inside(v).SearchShown = false;
    v.Layout();
    EXPECT_EQ(Ids(v), (std::vector<std::int32_t>{6, 1, 2, 3, 5, 7, 4}));
    EXPECT_EQ(f.Item(kItemSearchToggle)->Glyph, 0xE721);
    // Showing the field brings items 8 to 11 back after the toggle.
    test::Inside(v).SearchShown = true;
    v.Layout();
    EXPECT_EQ(Ids(v), (std::vector<std::int32_t>{6, 1, 2, 3, 5, 7, 8, 9, 10, 11, 4}));
}

TEST(Toolbar, EnglishLabels)
{
    // Labels are compared verbatim in English.
    if (GermanUi()) GTEST_SKIP() << "an English interface";
    ViewerWindowFixture f(1280, 800, 0, L"Search=2\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    // The field is shown and laid out so that its items exist for f.Item.
    test::Inside(*f.viewer).SearchShown = true;
    f.viewer->Layout();
    EXPECT_EQ(f.Item(kItemWrap)->Label, L"Word wrap  (W)");
    EXPECT_EQ(f.Item(kItemSearchToggle)->Label, L"Search");
    EXPECT_EQ(f.Item(kItemSearchField)->Label, L"Search text (Enter: next, Shift+Enter: previous)");
    EXPECT_EQ(f.Item(kItemNext)->Label, L"Next match");
    EXPECT_EQ(f.Item(kItemRegex)->Label, L"Regular expression");
    // rfind at position 0 is a prefix test; the shortcut suffix depends on the bindings.
    EXPECT_EQ(f.Item(kItemFormat)->Label.rfind(L"Show formatted", 0), 0u);
}

TEST(Toolbar, OneTooltipPerLabelledItemButTheDropDowns)
{
    ViewerWindowFixture f(1280, 800, 0, L"Search=1\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    Viewer& v = *f.viewer;
    ASSERT_NE(test::Inside(v).Tooltip.Get(), nullptr);
    // Every item with a label, except the language and encoding drop-downs, needs a tool with its
    // id, text and rectangle. Because the totals must also match, the check catches extra tools as
    // well as missing ones.
    const auto check = [&] {
        std::vector<Tool> tools = Tools(test::Inside(v).Tooltip.Get());
        size_t expected = 0;
        for (const ToolbarItem& item : test::Inside(v).ToolbarItems) {
            if (item.Label.empty() || item.Id == kItemLang || item.Id == kItemEncoding) continue;
            ++expected;
            bool found = false;
            for (const Tool& tool : tools) {
                if (tool.Id != static_cast<UINT_PTR>(item.Id)) continue;
                found = true;
                EXPECT_EQ(tool.Text, item.Label);
                EXPECT_EQ(tool.Rect, item.Rect);
            }
            EXPECT_TRUE(found) << "item " << item.Id;
        }
        EXPECT_EQ(tools.size(), expected);
    };
    check();
    // Resizing moves the item rectangles, so the tool rectangles must follow them.
    f.Resize(1000, 700);
    check();
    // With no buttons placed, no tools may remain.
    test::Inside(v).Settings.Buttons = ButtonsPlace::None;
    v.Layout();
    EXPECT_TRUE(Tools(test::Inside(v).Tooltip.Get()).empty());
}

TEST(Toolbar, ItemAtSkipsTheFormatButtonWithoutAFormatter)
{
    // Without a language, "plain" has no formatter, but the format item still has a rectangle to
    // aim at.
    ViewerWindowFixture f(1280, 800);
    ASSERT_TRUE(f.created);
    f.Show(L"plain");
    Viewer& v = *f.viewer;
    const RECT r = f.Item(kItemFormat)->Rect;
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_EQ(v.ToolbarItemAt(middle), -1);
    f.Show(L"{}", test::JsonLang());
    EXPECT_EQ(v.ToolbarItemAt(middle), f.IndexOf(kItemFormat));
    const RECT w = f.Item(kItemWrap)->Rect;
    // The top-left corner is inside: rectangles are half-open.
    EXPECT_EQ(v.ToolbarItemAt({w.left, w.top}), f.IndexOf(kItemWrap));
    EXPECT_EQ(v.ToolbarItemAt({w.right, w.top}), -1);  // right edge is outside
}

TEST(StatusText, FormatThousands)
{
    // Expected values are written with commas and rewritten to the interface's separator.
    const wchar_t sep = GermanUi() ? L'.' : L',';
    const auto with = [&](std::wstring s) {
        for (wchar_t& c : s)
            if (c == L',') c = sep;
        return s;
    };
    EXPECT_EQ(FormatThousands(0), L"0");
    EXPECT_EQ(FormatThousands(999), L"999");
    EXPECT_EQ(FormatThousands(1000), with(L"1,000"));
    EXPECT_EQ(FormatThousands(1234567), with(L"1,234,567"));
    // The largest 64-bit value has 20 digits, which gives six separators.
    EXPECT_EQ(FormatThousands(18446744073709551615ull), with(L"18,446,744,073,709,551,615"));
}

// Twelve thousand lines, the caret in line 1,234 at column 5.
std::wstring TwelveThousandLines()
{
    std::wstring text;
    // Each line is 11 characters with its break. pop_back removes the final break, so there are
    // 12,000 lines and not 12,001.
    for (int i = 0; i < 12000; ++i) text += L"0123456789\n";
    text.pop_back();
    return text;
}

TEST(StatusText, RightTextCountsLinesAndColumns)
{
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    f.Show(TwelveThousandLines());
    Viewer& v = *f.viewer;
    Inside(v.View).Place(1233 * 11 + 4);
    const std::wstring ln = GermanUi() ? L"Zeile 1.234, Spalte 5  \u00b7  Zeilen: 12.000"
                                       : L"Ln 1,234, Col 5  \u00b7  Lines: 12,000";
    EXPECT_EQ(v.RightStatusText(), ln);
    Inside(v.View).Place(0);
    // Without a selection, no parenthesised line count follows.
    EXPECT_EQ(v.RightStatusText().find(L" ("), std::wstring::npos);
}

TEST(StatusText, TwentyCharactersOfTenCharacterLinesSelected)
{
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    // Lines of ten characters with their breaks.
    f.Show(L"abcdefghi\nabcdefghi\nabcdefghi\nabcdefghi\nabcdefghi\n");
    Viewer& v = *f.viewer;
    Inside(v.View).Select(20, 40);  // from the start of line 3 to that of line 5
    const std::wstring right = v.RightStatusText();
    EXPECT_NE(right.find(GermanUi() ? L"20 markiert" : L"20 selected"), std::wstring::npos) << right;
    EXPECT_EQ(right.substr(right.size() - 4), L" (2)");
}

TEST(StatusText, LeftTextPerButtonsModeWithVimAndFormatted)
{
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    f.Show(L"{}", test::JsonLang());
    Viewer& v = *f.viewer;
    const std::wstring sep = kStatusSeparator;
    test::Inside(v).LineEnd = LineEndKind::Lf;
    test::Inside(v).Settings.Zoom = 110;
    test::Inside(v).Settings.Buttons = ButtonsPlace::Toolbar;
    // In toolbar mode, language, encoding, line end and zoom are joined by kStatusSeparator.
    EXPECT_EQ(v.LeftStatusText(), L"JSON" + sep + L"UTF-8" + sep + L"LF" + sep + L"110 %");
    v.SetFormatted(true);
    EXPECT_EQ(v.LeftStatusText(), L"JSON" + sep + L"UTF-8" + sep + L"LF" + sep + L"110 %" +
                                      UiText(L"  \u00b7  formatiert", L"  \u00b7  formatted"));
    test::Inside(v).Settings.Buttons = ButtonsPlace::StatusBar;
    // With the buttons in the status bar, language, encoding and the formatted note drop out.
    EXPECT_EQ(v.LeftStatusText(), L"LF" + sep + L"110 %");
    test::Inside(v).Settings.VimMode = true;
    test::Inside(v).Settings.Cursor = true;
    // Vim mode with a cursor puts the mode name first.
    EXPECT_EQ(v.LeftStatusText(), L"NORMAL" + sep + L"LF" + sep + L"110 %");
    test::Inside(v).ActiveLang = nullptr;
    // Without an active language, only the mode name is left.
    EXPECT_EQ(v.LeftStatusText(), L"NORMAL");
    test::Inside(v).Settings.VimMode = false;
    EXPECT_EQ(v.LeftStatusText(), L"");
}

TEST(StatusText, ErrorsNoticeNamesTheFurtherErrors)
{
    // The registry is shared by the whole process; its errors are saved here and restored at the
    // end.
    DefinitionRegistry& registry = GetRegistry();
    const std::vector<std::wstring> saved = registry.Errors;
    registry.Errors = {L"first error"};
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    EXPECT_EQ(f.viewer->ErrorsText(), L"first error");
    for (int i = 0; i < 10; ++i) registry.Errors.push_back(L"more");
    // Eleven errors show the first error plus the count of the other ten.
    EXPECT_EQ(f.viewer->ErrorsText(), L"first error  (+10)");
    UpdateWindow(f.viewer->MainWindow());
    // RDW_UPDATENOW makes the paint run before ErrorsRect is read.
    RedrawWindow(f.viewer->MainWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_FALSE(IsRectEmpty(&test::Inside(*f.viewer).ErrorsRect));
    // No room between the status texts: no notice to click.
    f.Resize(150, 200);
    RedrawWindow(f.viewer->MainWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(IsRectEmpty(&test::Inside(*f.viewer).ErrorsRect));
    registry.Errors = saved;
}

TEST(ToolbarTexts, GermanInAChild)
{
    // Inside the child this test would only start itself again.
    if (test::InChildProcess()) GTEST_SKIP();
    // The DISABLED_ prefix keeps the German test out of normal runs; the child runs it by name, so
    // the language override dies with the child.
    const auto child = test::RunChildTest("ToolbarTexts.DISABLED_German", {});
    EXPECT_TRUE(child.Passed()) << child.Output;
}

TEST(ToolbarTexts, DISABLED_German)
{
    // 0x0407 is the LANGID of German (Germany).
    SetUserUiLanguageOverride(0x0407);
    EnsureUiLanguage();
    ASSERT_TRUE(GermanUi());
    EXPECT_EQ(FormatThousands(1234567), L"1.234.567");
    ViewerWindowFixture f(1280, 800, 0, L"Search=2\r\n");
    ASSERT_TRUE(f.created);
    f.Show(TwelveThousandLines(), test::JsonLang());
    Viewer& v = *f.viewer;
    v.FocusSearchBox();
    EXPECT_EQ(f.Item(kItemWrap)->Label, L"Zeilenumbruch  (W)");
    EXPECT_EQ(f.Item(kItemFormat)->Label.rfind(L"Formatiert anzeigen  (", 0), 0u);
    EXPECT_EQ(f.Item(kItemSearchToggle)->Label, L"Suchen");
    EXPECT_EQ(f.Item(kItemSearchField)->Label, L"Suchbegriff (Eingabe: weiter, Umschalt+Eingabe: zur\u00fcck)");
    EXPECT_EQ(f.Item(kItemPrevious)->Label, L"Vorheriger Treffer");
    EXPECT_EQ(f.Item(kItemNext)->Label, L"N\u00e4chster Treffer");
    EXPECT_EQ(f.Item(kItemRegex)->Label, L"Regul\u00e4rer Ausdruck");
    EXPECT_EQ(f.Item(kItemMinimap)->Label, L"Minimap");
    wchar_t cue[64] = {};
    // The search box's cue banner, read into a buffer of 64 characters.
    SendMessageW(test::Inside(v).SearchBox.Get(), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 64);
    EXPECT_STREQ(cue, L"Suchen");
    Inside(v.View).Place(1233 * 11 + 4);
    EXPECT_EQ(v.RightStatusText(), L"Zeile 1.234, Spalte 5  \u00b7  Zeilen: 12.000");
    Inside(v.View).Select(22, 44);
    EXPECT_EQ(v.RightStatusText(), L"Zeile 5, Spalte 1  \u00b7  22 markiert  \u00b7  Zeilen: 12.000 (2)");
    f.Show(L"{\"a\":1}", test::JsonLang());
    v.SetFormatted(true);
    EXPECT_NE(v.LeftStatusText().find(L"  \u00b7  formatiert"), std::wstring::npos);
}

// Each English text of the bars, and its translation in the file of the switch below.
const char* const kBarTexts[] = {
    "Word wrap", "Show formatted", "Search", "Search text (Enter: next, Shift+Enter: previous)", "Previous match",
    "Next match", "Regular expression", "Minimap", "Mixed", "Ln ", ", Col ", "Lines: ",
};
// Mirrors the language file written below: "X" before the English text, widened character by
// character, which holds for these ASCII texts.
std::wstring Translated(const char* english) { return L"X" + std::wstring(english, english + std::strlen(english)); }

TEST(ToolbarTexts, ALanguageSwitchFromTheMenuRenamesEveryText)
{
    if (test::InChildProcess()) GTEST_SKIP();
    const auto child = test::RunChildTest("ToolbarTexts.DISABLED_LanguageSwitch", {});
    EXPECT_TRUE(child.Passed()) << child.Output;
}

TEST(ToolbarTexts, DISABLED_LanguageSwitch)
{
    test::TempFolder root;
    root.Folder(L"Languages");
    // A language file with code xx that maps each bar text to the same text prefixed with "X".
    std::string lng = "[info]\ncode=xx\nlanguage=X\n[strings]\n";
    for (const char* english : kBarTexts) lng += std::string(english) + "=X" + english + "\n";
    root.Write(L"Languages\\x.lng", lng);
    // The plugin's module path is pointed into the temporary root, so the Languages folder beside
    // it is found.
    SetPluginModuleFile(root.Path() + L"\\Orlix.wlx64");
    EnsureUiLanguage();  // lists the file while the plugin is said to be beside it
    ASSERT_FALSE(GermanUi());
    ViewerWindowFixture f(1280, 800, 0, L"Search=1\r\n");
    ASSERT_TRUE(f.created);
    Viewer& v = *f.viewer;
    // The text mixes CRLF and LF, so the left status reports "Mixed".
    v.SetFile(test::MakeLoadedFile(L"{\"a\":\r\n1}\n", test::JsonLang(), L"UTF-8"), L"C:\\t\\a.json");
    f.Pump();
    ASSERT_NE(v.LeftStatusText().find(L"Mixed"), std::wstring::npos);

    ASSERT_TRUE(v.OnCommand(7002));  // the file's item of the interface-language menu
    f.Pump();
    // UiText now returns the file's translation for the English text.
    ASSERT_EQ(std::wstring(UiText(L"Suchen", L"Search")), L"XSearch");
    const std::pair<std::int32_t, const char*> labels[] = {
        {kItemWrap, "Word wrap"}, {kItemSearchField, "Search text (Enter: next, Shift+Enter: previous)"},
        {kItemPrevious, "Previous match"}, {kItemNext, "Next match"}, {kItemRegex, "Regular expression"},
        {kItemMinimap, "Minimap"},
    };
    for (const auto& [id, english] : labels) {
        ASSERT_TRUE(f.Item(id)) << id;
        EXPECT_EQ(f.Item(id)->Label.rfind(Translated(english), 0), 0u) << id;
    }
    EXPECT_EQ(f.Item(kItemFormat)->Label.rfind(Translated("Show formatted"), 0), 0u);
    // Each tooltip tool must carry its item's new label, not the one from before the switch.
    const std::vector<Tool> tools = Tools(test::Inside(v).Tooltip.Get());
    EXPECT_FALSE(tools.empty());
    for (const Tool& tool : tools) {
        const ToolbarItem* item = f.Item(static_cast<std::int32_t>(tool.Id));
        ASSERT_TRUE(item) << tool.Id;
        EXPECT_EQ(tool.Text, item->Label) << tool.Id;
    }
    wchar_t cue[64] = {};
    SendMessageW(test::Inside(v).SearchBox.Get(), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 64);
    EXPECT_EQ(std::wstring(cue), Translated("Search"));
    const std::wstring left = v.LeftStatusText();
    EXPECT_NE(left.find(Translated("Mixed")), std::wstring::npos) << testing::PrintToString(left);
    const std::wstring right = v.RightStatusText();
    // "Ln " becomes "XLn ", then comes the line number 1, and ", Col " becomes "X, Col ", giving
    // "XLn 1X, Col 1".
    EXPECT_EQ(right.rfind(L"XLn 1X, Col 1", 0), 0u) << testing::PrintToString(right);
    EXPECT_NE(right.find(L"XLines: "), std::wstring::npos) << testing::PrintToString(right);
}

}  // namespace
}  // namespace orlix
