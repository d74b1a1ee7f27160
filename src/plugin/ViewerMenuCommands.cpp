// The context menu: the popup itself, Viewer::OnCommand for every id (the lists' ranges here, the
// commands through Run), the font dialog and the definition-errors box.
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
// The dialog's points 6–40 equal the tenths range 60–400 below, because CHOOSEFONT reports
// iPointSize in tenths of a point.
constexpr INT kFontDialogMaxPoints = 40;
constexpr std::int32_t kMinFontTenths = 60;
constexpr std::int32_t kMaxFontTenths = 400;
// A font chosen in the dialog is shown at this zoom.
constexpr std::int32_t kZoomAfterFontChoice = 100;

// UTF-8 and UTF-16 have fixed ids. Table ids index CodePageTable, so EncodingTableFirst + 2 gives
// CodePageTable[2].CodePage.
std::int32_t CodePageOfMenuId(UINT id)
{
    switch (id) {
    case menu_id::EncodingUtf8: return 65001;
    case menu_id::EncodingUtf16Le: return 1200;
    case menu_id::EncodingUtf16Be: return 1201;
    default: break;
    }
    // The lower bound is checked first so the unsigned subtraction cannot wrap.
    if (id >= menu_id::EncodingTableFirst && id - menu_id::EncodingTableFirst < CodePageTable.size())
        return CodePageTable[id - menu_id::EncodingTableFirst].CodePage;
    return 0;  // detect, and the ids the menu does not offer
}

}  // namespace

void Viewer::ShowContextMenu(int x, int y, HWND owner)
{
    BoxScope box(*this, BoxKind::Menu);
    if (!box.Taken()) return;
    UniqueMenu menu = BuildContextMenu(*this);
    if (!menu.Valid()) return;
    // With TPM_RETURNCMD the chosen id is returned instead of posted, and 0 means dismissed.
    const std::int32_t id = TrackThemedPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, POINT{x, y},
                                                 owner ? owner : MainWindow(), Ui.Dark);
    // The menu's scope ends before the chosen command runs, since commands such as About take a
    // scope of their own.
    box.Close();
    // The popup ran a loop of its own: the host may have closed the window meanwhile.
    if (box.DeletePending()) return;
    if (id != 0) OnCommand(id);
}

bool Viewer::OnCommand(std::int32_t id)
{
    // Interface-language ids are tried first. Ids below Copy, or in the gap between LastCommand
    // and EncodingDetect, are not handled here and return false.
    if (id < 0) return false;
    const UINT command = static_cast<UINT>(id);
    if (SelectUiLanguageFromMenu(command)) {
        ApplyAppearance(HostDark);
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
        // An index past the current list is consumed but changes nothing.
        if (i < langs.size()) SetLang(langs[i]);
        return true;
    }
    if (command >= menu_id::SchemeFirst && command <= menu_id::SchemeLast) {
        const std::vector<SchemePtr> schemes = ListedSchemes();
        const std::size_t i = command - menu_id::SchemeFirst;
        if (i >= schemes.size()) return true;
        const Scheme& scheme = *schemes[i];
        (scheme.Dark ? DarkScheme : LightScheme) = scheme.Name;
        if (scheme.Dark != Ui.Dark) Theme = scheme.Dark ? ThemeChoice::Dark : ThemeChoice::Light;
        SaveSettings();
        ApplyAppearance(HostDark);
        return true;
    }
    if (command >= menu_id::SpacingFirst && command <= menu_id::SpacingLast) {
        // The id's offset from SpacingFirst indexes kLineSpacings.
        Ui.LineSpacing = kLineSpacings[command - menu_id::SpacingFirst];
        SaveSettings();
        ApplyAppearance(HostDark);
        return true;
    }
    // Any other id in range goes through the command table.
    Run(CommandOfMenuId(command));  // nothing for the ids that the menu does not offer
    return true;
}

void Viewer::ChooseEditorFont()
{
    if (!MainWindow()) return;
    LOGFONTW font{};
    {
        const WindowDc dc(MainWindow());
        // Tenths are turned into a negative character height in pixels: for example, 100 tenths at
        // 96 dpi gives -MulDiv(100, 96, 720) = -13.
        font.lfHeight = -MulDiv(Ui.EffectiveFontSize, GetDeviceCaps(dc.Get(), LOGPIXELSY), 720);
    }
    font.lfCharSet = DEFAULT_CHARSET;
    // At most size - 1 characters are copied, and the zero-initialized last character ends the
    // name.
    std::wcsncpy(font.lfFaceName, Ui.FontName.c_str(), std::size(font.lfFaceName) - 1);

    CHOOSEFONTW choice{};
    choice.lStructSize = sizeof(choice);
    choice.hwndOwner = GetAncestor(MainWindow(), GA_ROOT);
    choice.lpLogFont = &font;
    // Only fixed-pitch screen fonts are offered, limited to nSizeMin through nSizeMax points.
    choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_FIXEDPITCHONLY | CF_NOSCRIPTSEL |
                   CF_NOVERTFONTS;
    choice.nSizeMin = kFontDialogMinPoints;
    choice.nSizeMax = kFontDialogMaxPoints;
    BoxScope box(*this, BoxKind::SystemBox);
    if (!box.Taken()) return;
    const BOOL chosen = ChooseFontW(&choice);
    box.Close();
    // If the window went away during the dialog's own loop, or nothing was chosen, nothing
    // changes.
    if (box.DeletePending() || !chosen) return;
    font.lfFaceName[std::size(font.lfFaceName) - 1] = L'\0';
    // A reported size is clamped and the zoom resets to 100. Without a size, only the face
    // changes, and the size and zoom are kept.
    if (choice.iPointSize > 0)
        TakeFont(font.lfFaceName, std::clamp<std::int32_t>(choice.iPointSize, kMinFontTenths, kMaxFontTenths),
                 kZoomAfterFontChoice);
    else
        TakeFont(font.lfFaceName, FontSize, Zoom);
}

void Viewer::ShowDefinitionErrors()
{
    if (!MainWindow()) return;
    // The text is built before the scope is taken.
    const std::wstring text = DefinitionErrorsText(GetRegistry().Errors);
    const BoxScope box(*this, BoxKind::SystemBox);
    if (!box.Taken()) return;
    MessageBoxW(GetAncestor(MainWindow(), GA_ROOT), text.c_str(), kProductName, MB_ICONWARNING);
}

}  // namespace orlix
