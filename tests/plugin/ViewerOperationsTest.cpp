/*
 * Tests of the viewer's operations apart from key handling: the dark-or-light choice, what SetFile
 * resets, scheme and language changes, reloading with a code page, the formatted view, wrap and
 * minimap, zoom, font changes and appearance. Most tests build a ViewerWindowFixture, Show a text,
 * call one Viewer method and then read the result back. The result is read through test::Inside,
 * through the saved settings via ReadIntSetting, or from a capture of the window's pixels. The
 * registry scheme list and the Windows theme value are process-wide, so each test that changes
 * them puts them back.
 */
#include "TestFiles.h"
#include "ViewerWindowFixture.h"
#include "WindowCapture.h"

#include "defs/DefinitionRegistry.h"
#include "defs/Scheme.h"
#include "engine/GlyphWidthCache.h"
#include "plugin/Settings.h"
#include "uilang/UiText.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace orlix {
namespace {

using test::ViewerWindowFixture;

// The registry key under HKEY_CURRENT_USER where Windows keeps AppsUseLightTheme.
constexpr wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Sets AppsUseLightTheme (or deletes it) for the scope's life; a fresh prefix has none.
class AppsLightTheme {
public:
    // Creates the key if it is missing, and does nothing more if that fails. With a value it
    // writes the DWORD; with nullopt it deletes the value, so the case sees no Windows setting at
    // all.
    explicit AppsLightTheme(std::optional<DWORD> value)
    {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
        if (!key) return;
        if (value)
            RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value),
                           sizeof(DWORD));
        else
            RegDeleteValueW(key, L"AppsUseLightTheme");
        RegCloseKey(key);
    }
    // The value is always deleted here, never restored, so the next case starts from none unless
    // it sets one.
    ~AppsLightTheme() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme"); }
};

// From the table: theme 1 is light and theme 2 dark whatever the other inputs are. Theme 0 is dark
// when the host flag is set or AppsUseLightTheme is 0, so a missing value counts as light. Theme 3
// follows the host flag alone.
TEST(ViewerOperations, IsDarkOverThemeHostFlagAndWindowsSetting)
{
    struct Case {
        int theme;
        bool host;
        std::optional<DWORD> apps;
        bool dark;
    };
    const Case cases[] = {
        {0, false, std::nullopt, false}, {0, false, 0u, true},  {0, false, 1u, false},
        {0, true, std::nullopt, true},   {0, true, 1u, true},   {1, true, 0u, false},
        {1, false, 0u, false},           {2, false, 1u, true},  {2, false, std::nullopt, true},
        {3, false, 0u, false},           {3, true, 1u, true},   {3, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Set before the Viewer is built, so IsDark can only see this case's value.
        AppsLightTheme apps(c.apps);
        // A bare Viewer with no window: IsDark is computed from settings and flags alone.
        Viewer v;
        test::Inside(v).Settings.Theme = static_cast<ThemeChoice>(c.theme);
        test::Inside(v).HostDark = c.host;
        // The streamed values name the failing case; a missing Windows value prints as -1.
        EXPECT_EQ(v.IsDark(), c.dark) << "theme " << c.theme << " host " << c.host << " apps "
                                      << (c.apps ? int(*c.apps) : -1);
    }
}

TEST(ViewerOperations, SetFileResetsCodePageAndTopLineAndTightensOnlyItsFiles)
{
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    std::wstring text;
    for (int i = 0; i < 500; ++i) text += L"line\n";
    f.Show(text);
    Viewer& v = *f.viewer;
    const int spaced = v.Ui.LineHeight;
    // Normal spacing is the text height plus 4 px scaled by DPI; at 144 DPI that is MulDiv(4, 144,
    // 96) = 6 px.
    EXPECT_EQ(spaced, v.Ui.TextHeight + MulDiv(4, v.Ui.Dpi, 96));
    // The code page and the scroll position are set here so the next SetFile has something to
    // reset.
    test::Inside(v).ChosenCodePage = 1252;
    v.View.ScrollTo(0, 200);
    ASSERT_GT(v.View.TopLine(), 0);
    // An .NFO file clears the chosen code page and the top line, and switches to tight spacing
    // with no extra pixels between lines.
    f.Show(text, nullptr, L"C:\\test\\art.NFO");
    EXPECT_EQ(test::Inside(v).ChosenCodePage, 0);
    EXPECT_EQ(v.View.TopLine(), 0);
    EXPECT_TRUE(v.Ui.Tight);
    EXPECT_EQ(v.Ui.LineHeight, v.Ui.TextHeight);
    // The next .txt file turns tight spacing off again and restores the spaced height measured
    // first.
    f.Show(text, nullptr, L"C:\\test\\next.txt");
    EXPECT_FALSE(v.Ui.Tight);
    EXPECT_EQ(v.Ui.LineHeight, spaced);
}

TEST(ViewerOperations, SetFileTakesAnEditedSchemeOfTheSameName)
{
    ViewerWindowFixture f(800, 600, 0, L"Theme=1\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    DefinitionRegistry& registry = GetRegistry();
    // The registry is global, so its schemes are saved here and restored at the end.
    const std::vector<SchemePtr> saved = registry.Schemes;
    // A copy of the built-in light scheme, given the name of the scheme the viewer uses, so it
    // replaces that scheme by name. A background colour nobody else uses makes it recognisable.
    auto edited = std::make_shared<Scheme>(*BuiltinScheme(false));
    edited->Name = f.viewer->Settings().LightScheme;
    edited->Dark = false;
    edited->Background = RGB(1, 2, 3);
    registry.Schemes = {edited};
    // A second Show must look the scheme up again and pick the edited one, not keep the scheme it
    // had before.
    f.Show(L"y");
    EXPECT_EQ(f.viewer->ActiveScheme, edited);
    // The text window paints in it: a background pixel far right of the short line.
    RedrawWindow(f.viewer->TextWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const test::WindowPixels shot = test::CaptureWindow(f.viewer->TextWindow());
    ASSERT_GT(shot.Width, 400);
    // x = 400 lies far right of the single character "y", so that pixel can only be background.
    EXPECT_EQ(shot.At(400, shot.Height / 2), RGB(1, 2, 3));
    registry.Schemes = saved;
}

TEST(ViewerOperations, TheLangsIndentSizeIsTheTabWidthAndTheFormattersIndent)
{
    ViewerWindowFixture f(800, 600, 0, L"TabWidth=8\r\n");
    ASSERT_TRUE(f.created);
    auto json = std::make_shared<Lang>();
    json->Name = L"JSON";
    json->BeautifyStyle = BeautifyJson;
    json->IndentSize = 2;
    // TabWidth=8 in the settings, but the language's IndentSize of 2 wins.
    f.Show(L"\tx\n{\"a\":1}", json);
    Viewer& v = *f.viewer;
    EXPECT_EQ(v.IndentWidth(), 2);
    // "\tx" is three columns wide: the tab takes 2 columns and x takes 1.
    EXPECT_EQ(test::Inside(v).PlainDocument->LineWidth(0), 3);
    v.SetFormatted(true);
    ASSERT_TRUE(test::Inside(v).FormattedBuilt);
    // The JSON formatter indents by the same two spaces.
    EXPECT_NE(test::Inside(v).FormattedDocument->Text.find(L"\n  \"a\""), std::wstring::npos) << test::Inside(v).FormattedDocument->Text;
}

TEST(ViewerOperations, SetLangWithTheSameLangOrNullRebuildsNothing)
{
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    const LangPtr lang = test::JsonLang();
    f.Show(L"{\"a\": 1}\n", lang);
    Viewer& v = *f.viewer;
    // The caret is put at offset 3 so any rebuild shows as the caret going back to 0.
    test::Inside(v.View).Place(3);
    // Setting the language already shown, or null, keeps the document and the caret.
    v.SetLang(lang);
    v.SetLang(nullptr);
    EXPECT_EQ(test::Inside(v.View).Caret, 3u);
    // A different language rebuilds the view, and the caret returns to 0.
    v.SetLang(PlainTextLang());
    EXPECT_EQ(v.ActiveLang, PlainTextLang());
    EXPECT_EQ(test::Inside(v.View).Caret, 0u);
}

TEST(ViewerOperations, ReloadWithACodePageKeepsLineEndAndTopLine)
{
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    // The first line's two bytes read as one character in UTF-8 and as two in code page 1252, as
    // the checks before and after the reload show.
    std::string bytes = "\xC3\xA9\r\n";
    for (int i = 0; i < 300; ++i) bytes += "line\r\n";
    f.Settings().Folder().Write(L"e.txt", bytes);
    const std::wstring path = f.Settings().Folder().Path() + L"\\e.txt";
    Viewer& v = *f.viewer;
    std::wstring text = L"\u00e9\r\n";
    for (int i = 0; i < 300; ++i) text += L"line\r\n";
    v.SetFile(test::MakeLoadedFile(text, nullptr, L"UTF-8"), path);
    EXPECT_EQ(test::Inside(v).PlainDocument->Text.substr(0, 1), L"\u00e9");
    EXPECT_EQ(test::Inside(v).LineEnd, LineEndKind::Crlf);
    v.View.ScrollTo(0, 100);
    const std::int32_t top = v.View.TopLine();
    ASSERT_GT(top, 0);
    // Reads the file from disk again with code page 1252. The CRLF line ends, the top line and the
    // view's document stay as they were.
    v.ReloadWithCodePage(1252);
    EXPECT_EQ(test::Inside(v).PlainDocument->Text.substr(0, 2), L"\u00c3\u00a9");
    EXPECT_EQ(test::Inside(v).ChosenCodePage, 1252);
    EXPECT_EQ(test::Inside(v).LineEnd, LineEndKind::Crlf);
    EXPECT_EQ(v.View.TopLine(), top);
    EXPECT_EQ(test::Inside(v.View).Doc, test::Inside(v).PlainDocument.get());

    // With the file gone the next reload fails, and the chosen code page and the text stay as they
    // were.
    DeleteFileW(path.c_str());
    const std::wstring before = test::Inside(v).PlainDocument->Text;
    v.ReloadWithCodePage(65001);
    EXPECT_EQ(test::Inside(v).ChosenCodePage, 1252);
    EXPECT_EQ(test::Inside(v).PlainDocument->Text, before);
}

TEST(ViewerOperations, SetFormattedNeedsAFormatterAndStaysOnForTheNextFile)
{
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    f.Show(L"plain text");
    Viewer& v = *f.viewer;
    // Plain text has no formatter, so the request is refused and the setting stays off.
    v.SetFormatted(true);
    EXPECT_FALSE(v.Settings().Formatted);
    EXPECT_EQ(test::Inside(v.View).Doc, test::Inside(v).PlainDocument.get());

    f.Show(L"{\"a\":[1,2]}", test::JsonLang());
    // Cleared so the percentages checked below come only from this formatting run.
    f.Host().Posted.clear();
    v.SetFormatted(true);
    f.Pump();
    EXPECT_TRUE(v.Settings().Formatted);
    EXPECT_TRUE(test::Inside(v).FormattedBuilt);
    EXPECT_EQ(test::Inside(v.View).Doc, test::Inside(v).FormattedDocument.get());
    EXPECT_FALSE(f.Host().Percentages().empty());
    EXPECT_EQ(ReadIntSetting(SettingId::Formatted), 1);
    // The status text marks the formatted view in the interface's language.
    EXPECT_NE(v.LeftStatusText().find(UiText(L"  \u00b7  formatiert", L"  \u00b7  formatted")), std::wstring::npos);

    // The setting persists, so the next JSON file opens already formatted.
    f.Show(L"{\"b\":2}", test::JsonLang());
    EXPECT_TRUE(test::Inside(v).FormattedBuilt);
    EXPECT_EQ(test::Inside(v.View).Doc, test::Inside(v).FormattedDocument.get());
    // A file without a formatter shows its plain text but keeps the setting on for later files.
    f.Show(L"plain again");
    EXPECT_TRUE(v.Settings().Formatted);
    EXPECT_EQ(test::Inside(v.View).Doc, test::Inside(v).PlainDocument.get());
    v.SetFormatted(false);  // no formatter: the setting stays
    EXPECT_TRUE(v.Settings().Formatted);
}

TEST(ViewerOperations, AFormatterThatDeclinesLeavesThePlainTextShownAndUnmarked)
{
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    auto odd = std::make_shared<Lang>();
    odd->Name = L"Odd";
    // A style value no formatter knows, to make the formatter decline.
    odd->BeautifyStyle = static_cast<BeautifyStyle>(99);  // a style no formatter knows
    f.Show(L"text", odd);
    Viewer& v = *f.viewer;
    v.SetFormatted(true);
    // When formatting declines, nothing is marked as built, the plain document stays shown and the
    // status text gets no marker.
    EXPECT_FALSE(test::Inside(v).FormattedBuilt);
    EXPECT_EQ(test::Inside(v.View).Doc, test::Inside(v).PlainDocument.get());
    EXPECT_EQ(test::Inside(v).PlainDocument->Text, L"text");
    EXPECT_EQ(v.LeftStatusText().find(UiText(L"  \u00b7  formatiert", L"  \u00b7  formatted")), std::wstring::npos);
}

TEST(ViewerOperations, WrapAndMinimapSaveAndTakeTheCaretToTheFormerTopLine)
{
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    f.Show(test::Lines(400));
    Viewer& v = *f.viewer;
    v.View.ScrollTo(0, 100);
    const std::int32_t top = v.View.TopLine();
    // Turning wrap on saves the setting and puts the caret at the start of the line that was at
    // the top.
    v.SetWrap(true);
    EXPECT_EQ(ReadIntSetting(SettingId::Wrap), 1);
    EXPECT_EQ(v.View.CaretLine(), top);
    EXPECT_EQ(test::Inside(v.View).Caret, test::Inside(v).PlainDocument->LineStarts[top]);

    v.View.SetCaret(0, false);
    v.View.ScrollTo(0, 150);
    const std::int32_t top2 = v.View.TopLine();
    // Turning on the minimap with wrap on moves the caret to the former top line as well.
    v.SetMinimap(true);
    EXPECT_EQ(ReadIntSetting(SettingId::Minimap), 1);
    EXPECT_EQ(v.View.CaretLine(), top2);  // wrap is on

    v.SetWrap(false);
    // With wrap off, the caret is reset and the view scrolled, so a move would show.
    v.View.SetCaret(0, false);
    v.View.ScrollTo(0, 50);
    v.SetMinimap(false);
    EXPECT_EQ(ReadIntSetting(SettingId::Minimap), 0);
    // Without wrap, turning the minimap off leaves the caret at 0.
    EXPECT_EQ(test::Inside(v.View).Caret, 0u);  // without wrap the caret stays
}

TEST(ViewerOperations, ZoomClampsAndKeepsSelectionFoldsTopLineAndLineStates)
{
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    f.Show(L"{\n  \"a\": [\n    1\n  ]\n}\n" + test::Lines(300), test::JsonLang());
    Viewer& v = *f.viewer;
    v.View.ScrollTo(0, 40);
    const std::int32_t top = v.View.TopLine();
    // Anchor 2 and caret 9 are checked after the zoom to show that the selection survives.
    test::Inside(v.View).Select(2, 9);
    // The address of the line states proves the zoom did not tokenize the text again.
    const LineState* states = test::Inside(v).PlainDocument->LineStates.data();
    // 500 is clamped to 400, and the clamped value is what gets saved.
    v.SetZoom(500);
    EXPECT_EQ(v.Settings().Zoom, 400);
    EXPECT_EQ(ReadIntSetting(SettingId::Zoom), 400);
    EXPECT_EQ(v.Ui.EffectiveFontSize, 400);
    EXPECT_TRUE(v.Ui.FontChanged);
    EXPECT_EQ(test::Inside(v).PlainDocument->LineStates.data(), states);  // not tokenized again
    EXPECT_EQ(test::Inside(v.View).Anchor, 2u);
    EXPECT_EQ(test::Inside(v.View).Caret, 9u);
    EXPECT_EQ(v.View.TopLine(), top);
    // At the low end, 10 is clamped to 30.
    v.SetZoom(10);
    EXPECT_EQ(v.Settings().Zoom, 30);
    EXPECT_EQ(v.Ui.EffectiveFontSize, 60);
}

TEST(ViewerOperations, ZoomMeasuresWideCharactersAgain)
{
    ViewerWindowFixture f(800, 600, 0, L"Font=" + std::wstring(test::kWideFont) + L"\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"\x4E2D\x6587 ab\n");
    Viewer& v = *f.viewer;
    EXPECT_TRUE(test::Inside(v).PlainDocument->FontDependentWidths);
    const std::int32_t width = test::Inside(v).PlainDocument->LineWidth(0);
    // Computes the per-line widths and keeps them, the way a wrapped layout keeps them.
    test::Inside(v).PlainDocument->LineWidths();  // kept, as a wrapped layout keeps them
    // A wrong widest line is planted so the zoom has to measure again to correct it.
    test::Inside(v).PlainDocument->WidestLine = 1;  // a stale width
    v.SetZoom(150);
    // Widths are counted in columns, so after the zoom the same width is expected, and the widest
    // line is corrected to it.
    EXPECT_EQ(test::Inside(v).PlainDocument->LineWidths()[0], width);
    EXPECT_EQ(test::Inside(v).PlainDocument->WidestLine, width);
}

// A new font measures the shown Document again in place; the view's columns of the long lines it
// asked about last follow, for its hit tests as for its paint.
TEST(ViewerOperations, AFontChangeMeasuresTheViewsColumnsAgain)
{
    ViewerWindowFixture f(800, 600);
    ASSERT_TRUE(f.created);
    std::wstring line;
    while (line.size() < 6000) line += L"\x4E2D\x2500\x3042\x0416\x2192" L"a";
    f.Show(line + L"\n" + line + L"\n");
    Viewer& v = *f.viewer;
    const Document* doc = test::Inside(v).PlainDocument.get();
    constexpr int kAt = 5000;
    // The column of character kAt, measured with the font bound now.
    const auto measured = [&] {
        std::int64_t column = 0;
        for (int i = 0; i < kAt; ++i)
            column = NextColumn(doc->LineText(0), i, doc->LineLength(0), column, v.View.TabWidth());
        return static_cast<std::int32_t>(column);
    };
    // The same column in both lines; the view must give the same answer for each.
    const std::uint64_t offsets[] = {doc->LineStarts[0] + kAt, doc->LineStarts[1] + kAt};
    const std::int32_t before = measured();
    for (const std::uint64_t offset : offsets) ASSERT_EQ(v.View.ColumnOf(offset), before);
    ASSERT_EQ(v.Ui.FontName, test::kMonoFont);
    v.Ui.FontName = test::kWideFont;
    v.ApplyAppearance(test::Inside(v).HostDark);
    ASSERT_TRUE(v.Ui.FontChanged);
    ASSERT_EQ(test::Inside(v).PlainDocument.get(), doc);  // measured again in place
    const std::int32_t after = measured();
    // Guards the test itself: if both fonts gave the same width, nothing would be shown.
    ASSERT_NE(after, before) << "the two fonts measure these characters alike";
    for (const std::uint64_t offset : offsets) {
        EXPECT_EQ(v.View.ColumnOf(offset), after);
        // The reverse lookup must land on the same offset, so hit tests agree with painting.
        EXPECT_EQ(v.View.OffsetAtColumn(doc->LineFromOffset(offset), after), offset);
    }
}

TEST(ViewerOperations, ApplyAppearanceRemakesTheFieldsBrushAndAColourSwitchKeepsTheFont)
{
    // The search field is turned on so there is an edit control whose brush can be asked for.
    ViewerWindowFixture f(1280, 800, 0, L"Search=1\r\nTheme=0\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    Viewer& v = *f.viewer;
    ASSERT_NE(test::Inside(v).SearchBox.Get(), nullptr);
    // Asks the main window for the field's brush the way painting does, and reads that brush's
    // colour.
    const auto brushColor = [&] {
        HDC dc = GetDC(test::Inside(v).SearchBox.Get());
        const auto brush = reinterpret_cast<HBRUSH>(
            SendMessageW(v.MainWindow(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(test::Inside(v).SearchBox.Get())));
        ReleaseDC(test::Inside(v).SearchBox.Get(), dc);
        LOGBRUSH info{};
        GetObjectW(brush, sizeof(info), &info);
        return info.lbColor;
    };
    EXPECT_EQ(brushColor(), v.Ui.ControlBackground);
    const Color light = v.Ui.ControlBackground;
    // Switching to dark changes only colours: no font change is flagged, and the field's brush is
    // dropped so the next WM_CTLCOLOREDIT makes it again in the new colour.
    v.ApplyAppearance(true);
    EXPECT_TRUE(v.Ui.Dark);
    EXPECT_FALSE(v.Ui.FontChanged);
    EXPECT_EQ(test::Inside(v).SearchBoxBrush.Get(), nullptr);
    EXPECT_NE(v.Ui.ControlBackground, light);
    EXPECT_EQ(brushColor(), v.Ui.ControlBackground);
    EXPECT_TRUE(v.ActiveScheme && v.ActiveScheme->Dark);
}

}  // namespace
}  // namespace orlix
