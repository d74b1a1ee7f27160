// The context menu's commands: Viewer::OnCommand for every id, the popup itself, the font
// dialog and the definition-errors box.
#include "defs/CodePageTable.h"
#include "defs/DefinitionFolders.h"
#include "defs/DefinitionRegistry.h"
#include "plugin/ContextMenu.h"
#include "plugin/Dialogs.h"
#include "plugin/HostIntegration.h"
#include "plugin/LoadFile.h"
#include "plugin/Settings.h"
#include "plugin/ThemedMenu.h"
#include "plugin/Viewer.h"
#include "uilang/UiLanguageMenu.h"

#include <commdlg.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace orlix {
namespace {

// The font dialog offers these point sizes; a chosen size is clamped to the drawn range.
constexpr INT kFontDialogMinPoints = 6;
constexpr INT kFontDialogMaxPoints = 40;
constexpr std::int32_t kMinFontTenths = 60;
constexpr std::int32_t kMaxFontTenths = 400;
// A font chosen in the dialog is shown at this zoom.
constexpr std::int32_t kZoomAfterFontChoice = 100;

std::int32_t CodePageOfMenuId(UINT id)
{
    switch (id) {
    case menu_id::EncodingUtf8: return 65001;
    case menu_id::EncodingUtf16Le: return 1200;
    case menu_id::EncodingUtf16Be: return 1201;
    default: break;
    }
    if (id >= menu_id::EncodingTableFirst && id - menu_id::EncodingTableFirst < CodePageTable.size())
        return CodePageTable[id - menu_id::EncodingTableFirst].CodePage;
    return 0;  // detect, and the ids the menu does not offer
}

// The ids that rebuild the fonts or a Document, or reload the text: a print job reads them, so
// while one runs these are ignored.
bool ChangesWhatPrints(UINT id)
{
    if (id >= kUiLanguageAuto && id <= kUiLanguageLastId) return true;  // every text is measured again
    if (id >= menu_id::EncodingDetect && id <= menu_id::SchemeLast) return true;  // encodings, languages, schemes
    if (id >= menu_id::SpacingFirst && id <= menu_id::SpacingLast) return true;
    switch (id) {
    case menu_id::Formatted:
    case menu_id::TabWidth2:
    case menu_id::TabWidth4:
    case menu_id::TabWidth8:
    case menu_id::ThemeAuto:
    case menu_id::ThemeLight:
    case menu_id::ThemeDark:
    case menu_id::ThemeLikeHost:
    case menu_id::Font:
    case menu_id::ZoomIn:
    case menu_id::ZoomOut:
    case menu_id::ZoomReset: return true;
    default: return false;
    }
}

}  // namespace

void Viewer::ShowContextMenu(int x, int y, HWND owner)
{
    BusyScope busy(*this);
    std::int32_t id = 0;
    {
        const OpenBoxScope open(*this);
        if (!open.Taken()) return;
        UniqueMenu menu = BuildContextMenu(*this);
        if (!menu.Valid()) return;
        id = TrackThemedPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, POINT{x, y},
                                  owner ? owner : MainWindow, Ui.Dark);
    }
    // The popup ran a loop of its own: the host may have closed the window meanwhile.
    if (busy.Gone()) return;
    if (id != 0) OnCommand(id);
}

// The toggles that only change what the text window paints.
static void ToggleAndRepaint(Viewer& v, bool& setting)
{
    setting = !setting;
    v.SaveSettings();
    // The main window clips its children: the text window needs its own invalidation.
    if (v.MainWindow) InvalidateRect(v.MainWindow, nullptr, FALSE);
    if (v.TextWindow()) InvalidateRect(v.TextWindow(), nullptr, FALSE);
}

static void OpenDefinitionFolder(const wchar_t* name)
{
    const std::wstring folder = PluginFolder() + name;
    CreateDirectoryW(folder.c_str(), nullptr);  // an existing or unmakeable folder is still offered
    OpenInHost(folder);
}

bool Viewer::OnCommand(std::int32_t id)
{
    if (id < 0) return false;
    const UINT command = static_cast<UINT>(id);
    if (Printing && ChangesWhatPrints(command)) return true;
    if (SelectUiLanguageFromMenu(command)) {
        ApplyTheme(HostDark);
        return true;
    }
    if (command < menu_id::Copy) return false;
    if (command > menu_id::LastCommand && command < menu_id::EncodingDetect) return false;

    if (command <= menu_id::EncodingLast && command >= menu_id::EncodingDetect) {
        ReloadWithCodePage(CodePageOfMenuId(command));
        return true;
    }
    if (command == menu_id::PlainText) {
        SetLang(PlainTextLang());
        return true;
    }
    if (command >= menu_id::LangFirst && command <= menu_id::LangLast) {
        const std::vector<LangPtr> langs = ListedLangs();
        const std::size_t i = command - menu_id::LangFirst;
        if (i < langs.size()) SetLang(langs[i]);
        return true;
    }
    if (command >= menu_id::SchemeFirst && command <= menu_id::SchemeLast) {
        const std::vector<SchemePtr> schemes = ListedSchemes();
        const std::size_t i = command - menu_id::SchemeFirst;
        if (i >= schemes.size()) return true;
        const Scheme& scheme = *schemes[i];
        (scheme.Dark ? DarkScheme : LightScheme) = scheme.Name;
        if (scheme.Dark != Ui.Dark) Theme = scheme.Dark ? 2 : 1;
        SaveSettings();
        ApplyTheme(HostDark);
        return true;
    }
    if (command > menu_id::LastCommand) return true;  // no id of the menu

    switch (command) {
    case menu_id::Copy: CopySelection(); break;
    case menu_id::SelectAll: View.SelectAll(); break;
    case menu_id::GoToLine: ShowGoToLine(); break;
    case menu_id::GoToBracket: View.GoToBracket(); break;
    case menu_id::SelectToBracket: View.SelectToBracket(); break;
    case menu_id::Formatted: SetFormatted(!Formatted); break;
    case menu_id::Wrap: SetWrap(!Wrap); break;
    case menu_id::Fold:
    case menu_id::Unfold:
    case menu_id::FoldAll:
    case menu_id::UnfoldAll: View.FoldCommand(static_cast<int>(command - menu_id::Fold)); break;
    case menu_id::FoldCount: ToggleAndRepaint(*this, FoldCount); break;
    case menu_id::Minimap: SetMinimap(!Minimap); break;
    case menu_id::LineNumbers:
        LineNumbers = !LineNumbers;
        SaveSettings();
        View.Relayout();
        break;
    case menu_id::RelativeNumbers:
        RelativeNumbers = !RelativeNumbers;
        SaveSettings();
        if (TextWindow()) InvalidateRect(TextWindow(), nullptr, FALSE);
        break;
    case menu_id::Cursor:
        Cursor = !Cursor;
        SaveSettings();
        View.UpdateCaretMode();
        break;
    case menu_id::AlternateRows: ToggleAndRepaint(*this, AlternateRows); break;
    case menu_id::IndentGuides: ToggleAndRepaint(*this, IndentGuides); break;
    case menu_id::Occurrences: ToggleAndRepaint(*this, Occurrences); break;
    case menu_id::ColumnGuide: ToggleAndRepaint(*this, ColumnGuide); break;
    case menu_id::LineBackground: ToggleAndRepaint(*this, LineBackground); break;
    case menu_id::SearchField:
        Search = Search == 0 ? 1 : 0;
        SearchShown = false;
        SaveSettings();
        Layout();
        break;
    case menu_id::VimMode:
        VimMode = !VimMode;
        if (VimMode && !Cursor) {
            Cursor = true;
            View.UpdateCaretMode();
        }
        SaveSettings();
        View.VimReset();
        break;
    case menu_id::ButtonsTop:
    case menu_id::ButtonsBottom:
    case menu_id::ButtonsHidden:
        Buttons = command == menu_id::ButtonsTop ? 1 : command == menu_id::ButtonsBottom ? 2 : 0;
        SaveSettings();
        Layout();
        break;
    case menu_id::TabWidth2:
    case menu_id::TabWidth4:
    case menu_id::TabWidth8:
        TabWidth = command == menu_id::TabWidth2 ? 2 : command == menu_id::TabWidth4 ? 4 : 8;
        SaveSettings();
        RebuildDocuments(true);
        break;
    case menu_id::AutoTight:
        AutoTight = !AutoTight;
        Ui.Tight = AutoTight && ExtensionInList(FilePath, L"TightExtensions", L"nfo diz ans");
        Ui.UpdateLineHeight();
        SaveSettings();
        View.Relayout();
        break;
    case menu_id::ThemeAuto:
    case menu_id::ThemeLight:
    case menu_id::ThemeDark:
    case menu_id::ThemeLikeHost:
        Theme = static_cast<std::int32_t>(command - menu_id::ThemeAuto);
        SaveSettings();
        ApplyTheme(HostDark);
        break;
    case menu_id::ZoomIn: SetZoom(Zoom + kZoomStepPercent); break;
    case menu_id::ZoomOut: SetZoom(Zoom - kZoomStepPercent); break;
    case menu_id::ZoomReset: SetZoom(ZoomDefault); break;
    case menu_id::Font: ChooseEditorFont(); break;
    case menu_id::SyntaxesFolder: OpenDefinitionFolder(L"Syntaxes"); break;
    case menu_id::ThemesFolder: OpenDefinitionFolder(L"Themes"); break;
    case menu_id::SettingsFile: {
        EditorRequest request;
        request.Path = SettingsPath();
        OpenInEditor(MainWindow, request);
        break;
    }
    case menu_id::DefinitionErrors: ShowDefinitionErrors(); break;
    case menu_id::About: ShowAbout(); break;
    default:
        if (command >= menu_id::SpacingFirst && command <= menu_id::SpacingLast) {
            Ui.LineSpacing = kLineSpacings[command - menu_id::SpacingFirst];
            SaveSettings();
            ApplyTheme(HostDark);
        }
        break;
    }
    return true;
}

void Viewer::ChooseEditorFont()
{
    if (!MainWindow) return;
    LOGFONTW font{};
    {
        const WindowDc dc(MainWindow);
        font.lfHeight = -MulDiv(Ui.EffectiveFontSize, GetDeviceCaps(dc.Get(), LOGPIXELSY), 720);
    }
    font.lfCharSet = DEFAULT_CHARSET;
    std::wcsncpy(font.lfFaceName, Ui.FontName.c_str(), std::size(font.lfFaceName) - 1);

    CHOOSEFONTW choice{};
    choice.lStructSize = sizeof(choice);
    choice.hwndOwner = GetAncestor(MainWindow, GA_ROOT);
    choice.lpLogFont = &font;
    choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_FIXEDPITCHONLY | CF_NOSCRIPTSEL |
                   CF_NOVERTFONTS;
    choice.nSizeMin = kFontDialogMinPoints;
    choice.nSizeMax = kFontDialogMaxPoints;
    BOOL chosen = FALSE;
    {
        BusyScope busy(*this);
        {
            const OpenBoxScope open(*this);
            if (!open.Taken()) return;
            chosen = ChooseFontW(&choice);
        }
        if (busy.Gone()) return;
    }
    if (!chosen) return;
    font.lfFaceName[std::size(font.lfFaceName) - 1] = L'\0';
    Ui.FontName = font.lfFaceName;
    if (choice.iPointSize > 0) {
        const std::int32_t tenths = std::clamp<std::int32_t>(choice.iPointSize, kMinFontTenths, kMaxFontTenths);
        FontSize = tenths;
        Ui.EffectiveFontSize = tenths;
        Zoom = kZoomAfterFontChoice;
    }
    SaveSettings();
    ApplyTheme(HostDark);
}

void Viewer::ShowDefinitionErrors()
{
    if (!MainWindow) return;
    const std::wstring text = DefinitionErrorsText(GetRegistry().Errors);
    BusyScope busy(*this);
    const OpenBoxScope open(*this);
    if (!open.Taken()) return;
    MessageBoxW(GetAncestor(MainWindow, GA_ROOT), text.c_str(), kProductName, MB_ICONWARNING);
}

}  // namespace orlix
