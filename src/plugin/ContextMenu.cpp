#include "plugin/ContextMenu.h"

#include "defs/CodePageTable.h"
#include "defs/DefinitionRegistry.h"
#include "defs/LangChoice.h"
#include "plugin/Settings.h"
#include "plugin/Viewer.h"
#include "uilang/AsciiCase.h"
#include "uilang/UiLanguageMenu.h"
#include "uilang/UiText.h"

#include <algorithm>
#include <iterator>

namespace orlix {
namespace {

UINT Checked(bool on) { return on ? MF_CHECKED : MF_UNCHECKED; }
UINT Greyed(bool grey) { return grey ? MF_GRAYED : MF_ENABLED; }

// A popup appended under label; it belongs to menu from then on.
HMENU AppendPopup(HMENU menu, const wchar_t* label, UINT flags = 0)
{
    HMENU popup = CreatePopupMenu();
    if (!popup) return nullptr;
    if (!AppendMenuW(menu, MF_POPUP | MF_STRING | flags, reinterpret_cast<UINT_PTR>(popup), label)) {
        DestroyMenu(popup);
        return nullptr;
    }
    return popup;
}

void AppendSeparator(HMENU menu) { AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); }

wchar_t FirstLetter(const std::wstring& name) { return name.empty() ? L'\0' : AsciiUpper(name[0]); }

std::wstring LetterText(wchar_t c) { return c ? std::wstring(1, c) : std::wstring(); }

// One item per language, ticked on the active one, into its group's submenu from 29 on.
void AppendLangs(const Viewer& viewer, HMENU menu, const std::vector<LangPtr>& langs)
{
    const auto append = [&](HMENU into, std::size_t i) {
        AppendMenuW(into, MF_STRING | Checked(langs[i] == viewer.ActiveLang), menu_id::LangFirst + UINT(i),
                    langs[i]->Name.c_str());
    };
    if (langs.size() < kLangGroupThreshold) {
        for (std::size_t i = 0; i < langs.size(); ++i) append(menu, i);
        return;
    }
    std::size_t start = 0;
    while (start < langs.size()) {
        std::size_t end = start + 1;
        while (end < langs.size() &&
               (end - start < kLangGroupMinimum || FirstLetter(langs[end]->Name) == FirstLetter(langs[end - 1]->Name)))
            ++end;
        const std::wstring label = LangGroupLabel(langs[start]->Name, langs[end - 1]->Name);
        if (HMENU group = AppendPopup(menu, label.c_str()))
            for (std::size_t i = start; i < end; ++i) append(group, i);
        start = end;
    }
}

void BuildEncodingItems(std::int32_t chosen, HMENU popup)
{
    AppendMenuW(popup, MF_STRING | Checked(chosen == 0), menu_id::EncodingDetect,
                UiText(L"Automatisch erkennen", L"Detect automatically"));
    AppendSeparator(popup);
    AppendMenuW(popup, MF_STRING | Checked(chosen == 65001), menu_id::EncodingUtf8, L"UTF-8");
    AppendMenuW(popup, MF_STRING | Checked(chosen == 1200), menu_id::EncodingUtf16Le, L"UTF-16 LE");
    AppendMenuW(popup, MF_STRING | Checked(chosen == 1201), menu_id::EncodingUtf16Be, L"UTF-16 BE");
    AppendSeparator(popup);
    for (std::size_t i = 0; i < CodePageTable.size(); ++i)
        AppendMenuW(popup, MF_STRING | Checked(CodePageTable[i].CodePage == chosen),
                    menu_id::EncodingTableFirst + UINT(i), CodePageTable[i].Name);
}

void AppendViewElements(Viewer& v, HMENU popup)
{
    AppendMenuW(popup, MF_STRING | Checked(v.Minimap), menu_id::Minimap, UiText(L"Minimap", L"Minimap"));
    AppendMenuW(popup, MF_STRING | Checked(v.LineNumbers), menu_id::LineNumbers,
                UiText(L"Zeilennummern", L"Line numbers"));
    AppendMenuW(popup, MF_STRING | Checked(v.RelativeNumbers) | Greyed(!v.LineNumbers), menu_id::RelativeNumbers,
                UiText(L"Relative Zeilennummern", L"Relative line numbers"));
    AppendMenuW(popup, MF_STRING | Checked(v.Cursor), menu_id::Cursor, UiText(L"Textcursor", L"Text cursor"));
    AppendMenuW(popup, MF_STRING | Checked(v.AlternateRows), menu_id::AlternateRows,
                UiText(L"Jede zweite Zeile hinterlegt", L"Alternating row background"));
    AppendMenuW(popup, MF_STRING | Checked(v.IndentGuides), menu_id::IndentGuides,
                UiText(L"Einrückungslinien", L"Indent guides"));
    const ShellSettings& shell = v.Shell();
    AppendMenuW(popup, MF_STRING | Checked(shell.Search != SearchFieldMode::None) | Greyed(shell.Buttons == ButtonsPlace::None),
                menu_id::SearchField,
                UiText(L"Suchfeld in der Leiste", L"Search field in the toolbar"));
    AppendMenuW(popup, MF_STRING | Checked(v.Occurrences), menu_id::Occurrences,
                UiText(L"Vorkommen markieren", L"Highlight occurrences"));
    AppendMenuW(popup, MF_STRING | Checked(v.ColumnGuide), menu_id::ColumnGuide,
                UiText(L"Spaltenlinie am Cursor", L"Cursor column line"));
    AppendMenuW(popup, MF_STRING | Checked(v.VimMode), menu_id::VimMode,
                UiText(L"Vim-Modus (Navigation)", L"Vim mode (navigation)"));
    const bool noLineStyles = !v.ActiveLang || v.ActiveLang->LineStyles.empty();
    AppendMenuW(popup, MF_STRING | Checked(v.LineBackground) | Greyed(noLineStyles), menu_id::LineBackground,
                UiText(L"Zeilenhintergrund (Logs)", L"Line background (logs)"));
}

void AppendLayoutMenus(Viewer& v, HMENU menu)
{
    if (HMENU buttons = AppendPopup(menu, UiText(L"Knöpfe", L"Buttons"))) {
        AppendMenuW(buttons, MF_STRING, menu_id::ButtonsTop, UiText(L"Oben", L"Top"));
        AppendMenuW(buttons, MF_STRING, menu_id::ButtonsBottom, UiText(L"Unten (Statusleiste)", L"Bottom (status bar)"));
        AppendMenuW(buttons, MF_STRING, menu_id::ButtonsHidden, UiText(L"Ausgeblendet", L"Hidden"));
        const UINT marked = v.Shell().Buttons == ButtonsPlace::Toolbar     ? menu_id::ButtonsTop
                            : v.Shell().Buttons == ButtonsPlace::StatusBar ? menu_id::ButtonsBottom
                                                                   : menu_id::ButtonsHidden;
        CheckMenuRadioItem(buttons, menu_id::ButtonsTop, menu_id::ButtonsHidden, marked, MF_BYCOMMAND);
    }
    if (HMENU tabs = AppendPopup(menu, UiText(L"Tabulatorbreite", L"Tab width"))) {
        AppendMenuW(tabs, MF_STRING, menu_id::TabWidth2, L"2");
        AppendMenuW(tabs, MF_STRING, menu_id::TabWidth4, L"4");
        AppendMenuW(tabs, MF_STRING, menu_id::TabWidth8, L"8");
        const std::int32_t width = v.IndentWidth();
        const UINT marked = width == 2 ? menu_id::TabWidth2 : width == 4 ? menu_id::TabWidth4 : width == 8 ? menu_id::TabWidth8 : 0;
        if (marked) CheckMenuRadioItem(tabs, menu_id::TabWidth2, menu_id::TabWidth8, marked, MF_BYCOMMAND);
    }
    if (HMENU spacing = AppendPopup(menu, UiText(L"Zeilenabstand", L"Line spacing"))) {
        static constexpr const wchar_t* kNames[][2] = {{L"Eng", L"Tight"},       {L"Kompakt", L"Compact"},
                                                       {L"Normal", L"Normal"},   {L"Locker", L"Relaxed"},
                                                       {L"Weit", L"Wide"},       {L"Sehr weit", L"Very wide"}};
        static_assert(std::size(kNames) == std::size(kLineSpacings));
        UINT marked = 0;
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            AppendMenuW(spacing, MF_STRING, menu_id::SpacingFirst + UINT(i), UiText(kNames[i][0], kNames[i][1]));
            if (v.Ui.LineSpacing == kLineSpacings[i]) marked = menu_id::SpacingFirst + UINT(i);
        }
        if (marked) CheckMenuRadioItem(spacing, menu_id::SpacingFirst, menu_id::SpacingLast, marked, MF_BYCOMMAND);
        AppendSeparator(spacing);
        AppendMenuW(spacing, MF_STRING | Checked(v.Shell().AutoTight), menu_id::AutoTight,
                    UiText(L"Bei NFO/DIZ immer eng", L"Always tight for NFO/DIZ"));
    }
}

void AppendLookMenus(Viewer& v, HMENU menu)
{
    if (HMENU theme = AppendPopup(menu, UiText(L"Design", L"Theme"))) {
        AppendMenuW(theme, MF_STRING, menu_id::ThemeAuto, UiText(L"Automatisch (wie Windows)", L"Automatic (like Windows)"));
        AppendMenuW(theme, MF_STRING, menu_id::ThemeLight, UiText(L"Hell", L"Light"));
        AppendMenuW(theme, MF_STRING, menu_id::ThemeDark, UiText(L"Dunkel", L"Dark"));
        AppendMenuW(theme, MF_STRING, menu_id::ThemeLikeHost, UiText(L"Wie Total Commander", L"Like Total Commander"));
        CheckMenuRadioItem(theme, menu_id::ThemeAuto, menu_id::ThemeLikeHost,
                           menu_id::ThemeAuto + UINT(std::clamp(static_cast<std::int32_t>(v.Shell().Theme), 0, 3)),
                           MF_BYCOMMAND);
    }
    AppendUiLanguageMenu(menu, UiText(L"Sprache der Oberfläche", L"Interface language"));
    if (HMENU schemes = AppendPopup(menu, UiText(L"Farbschema", L"Color scheme"))) BuildSchemeMenu(v, schemes);

    const std::wstring zoomTitle = L"Zoom (" + std::to_wstring(v.Zoom) + L" %)";
    if (HMENU zoom = AppendPopup(menu, zoomTitle.c_str())) {
        AppendCommandItem(v, zoom, MF_STRING | Greyed(v.Zoom >= kMaxZoomPercent), menu_id::ZoomIn, L"Vergrößern",
                          L"Zoom in");
        AppendCommandItem(v, zoom, MF_STRING | Greyed(v.Zoom <= kMinZoomPercent), menu_id::ZoomOut, L"Verkleinern",
                          L"Zoom out");
        AppendCommandItem(v, zoom, MF_STRING | Greyed(v.Zoom == v.Shell().ZoomDefault), menu_id::ZoomReset, L"Zurücksetzen",
                          L"Reset");
        AppendMenuW(zoom, MF_STRING, menu_id::Font, UiText(L"Schriftart…", L"Font…"));
    }
}

}  // namespace

std::vector<LangPtr> ListedLangs()
{
    const DefinitionRegistry& registry = GetRegistry();
    std::vector<LangPtr> listed;
    for (const LangPtr& lang : registry.Langs) {
        if (listed.size() == kMaxListedLangs) break;
        if (!lang || lang->Priority <= kHiddenPriority) continue;
        if (FindLangByName(registry.Langs, lang->Name) != lang) continue;
        listed.push_back(lang);
    }
    return listed;
}

std::vector<SchemePtr> ListedSchemes()
{
    const DefinitionRegistry& registry = GetRegistry();
    if (registry.Schemes.empty()) return {BuiltinScheme(false), BuiltinScheme(true)};
    const std::size_t count = std::min(registry.Schemes.size(), kMaxListedSchemes);
    return {registry.Schemes.begin(), registry.Schemes.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::wstring LangGroupLabel(const std::wstring& firstName, const std::wstring& lastName)
{
    const wchar_t first = FirstLetter(firstName);
    const wchar_t last = FirstLetter(lastName);
    if (first == last) return LetterText(first);
    return LetterText(first) + L" \u2013 " + LetterText(last);
}

void BuildLangMenu(const Viewer& viewer, HMENU popup)
{
    const bool plain = viewer.ActiveLang && viewer.ActiveLang->PlainText;
    AppendMenuW(popup, MF_STRING | Checked(plain), menu_id::PlainText, UiText(L"Nur Text", L"Plain text"));
    AppendSeparator(popup);
    AppendLangs(viewer, popup, ListedLangs());
}

void Viewer::BuildEncodingMenu(HMENU popup) const { BuildEncodingItems(ChosenCodePage, popup); }

void BuildSchemeMenu(const Viewer& viewer, HMENU popup)
{
    const std::vector<SchemePtr> schemes = ListedSchemes();
    const SchemePtr chosen[2] = {viewer.ChosenScheme(false), viewer.ChosenScheme(true)};
    for (const bool dark : {false, true}) {
        if (dark) AppendSeparator(popup);
        AppendMenuW(popup, MF_STRING | MF_GRAYED, 0, dark ? UiText(L"Dunkel", L"Dark") : UiText(L"Hell", L"Light"));
        for (std::size_t i = 0; i < schemes.size(); ++i) {
            if (schemes[i]->Dark != dark) continue;
            const std::wstring text = L"    " + schemes[i]->Name;
            AppendMenuW(popup, MF_STRING | Checked(schemes[i] == chosen[dark]), menu_id::SchemeFirst + UINT(i),
                        text.c_str());
        }
    }
}

void AppendCommandItem(const Viewer& viewer, HMENU menu, UINT flags, UINT id, const wchar_t* german,
                       const wchar_t* english)
{
    const std::wstring text = UiText(german, english) + ShortcutText(viewer.Bindings(), CommandOfMenuId(id), true);
    AppendMenuW(menu, flags, id, text.c_str());
}

UniqueMenu BuildContextMenu(Viewer& v)
{
    UniqueMenu owner(CreatePopupMenu());
    HMENU menu = owner.Get();
    if (!menu) return owner;
    AppendCommandItem(v, menu, MF_STRING | Greyed(!v.View.HasSelection()), menu_id::Copy, L"Kopieren",
                      L"Copy");
    AppendCommandItem(v, menu, MF_STRING, menu_id::SelectAll, L"Alles markieren", L"Select all");
    AppendCommandItem(v, menu, MF_STRING, menu_id::GoToLine, L"Gehe zu Zeile…", L"Go to line…");
    AppendCommandItem(v, menu, MF_STRING, menu_id::GoToBracket, L"Zur passenden Klammer", L"Go to matching bracket");
    AppendCommandItem(v, menu, MF_STRING, menu_id::SelectToBracket, L"Bis zur passenden Klammer markieren",
                      L"Select to matching bracket");
    AppendSeparator(menu);

    if (HMENU langs = AppendPopup(menu, UiText(L"Sprache", L"Language"))) BuildLangMenu(v, langs);
    if (HMENU encodings = AppendPopup(menu, UiText(L"Kodierung", L"Encoding"))) v.BuildEncodingMenu(encodings);
    const bool noFormatter = !v.FormatterApplies();
    AppendCommandItem(v, menu, MF_STRING | Greyed(noFormatter) | Checked(v.Shell().Formatted && !noFormatter),
                      menu_id::Formatted, L"Formatiert anzeigen", L"Show formatted");
    AppendCommandItem(v, menu, MF_STRING | Checked(v.Wrap), menu_id::Wrap, L"Zeilenumbruch", L"Word wrap");
    const UINT foldState = Greyed(!v.View.Folds());
    if (HMENU folding = AppendPopup(menu, UiText(L"Code falten", L"Code folding"), foldState)) {
        AppendCommandItem(v, folding, MF_STRING | foldState, menu_id::Fold, L"Falten", L"Fold");
        AppendCommandItem(v, folding, MF_STRING | foldState, menu_id::Unfold, L"Aufklappen", L"Unfold");
        AppendCommandItem(v, folding, MF_STRING | foldState, menu_id::FoldAll, L"Alles falten", L"Fold all");
        AppendCommandItem(v, folding, MF_STRING | foldState, menu_id::UnfoldAll, L"Alles aufklappen", L"Unfold all");
    }
    AppendSeparator(menu);

    AppendMenuW(menu, MF_STRING | Checked(v.FoldCount), menu_id::FoldCount,
                UiText(L"Anzahl gefalteter Zeilen anzeigen", L"Show folded line count"));
    if (HMENU elements = AppendPopup(menu, UiText(L"Anzeigeelemente", L"View elements"))) AppendViewElements(v, elements);
    AppendLayoutMenus(v, menu);
    AppendSeparator(menu);

    AppendLookMenus(v, menu);
    AppendSeparator(menu);

    AppendMenuW(menu, MF_STRING, menu_id::SyntaxesFolder,
                UiText(L"Ordner \u201ESyntaxes\u201C öffnen", L"Open \"Syntaxes\" folder"));
    AppendMenuW(menu, MF_STRING, menu_id::ThemesFolder, UiText(L"Ordner \u201EThemes\u201C öffnen", L"Open \"Themes\" folder"));
    if (!SettingsPath().empty())
        AppendMenuW(menu, MF_STRING, menu_id::SettingsFile,
                    UiText(L"Orlix.ini im Editor öffnen", L"Open Orlix.ini in editor"));
    if (!GetRegistry().Errors.empty())
        AppendMenuW(menu, MF_STRING, menu_id::DefinitionErrors,
                    UiText(L"Fehler in Definitionsdateien…", L"Errors in definition files…"));
    const std::wstring about = std::wstring(UiText(L"Über Orlix…", L"About Orlix…")) + L"\tF1";
    AppendMenuW(menu, MF_STRING, menu_id::About, about.c_str());
    return owner;
}

std::wstring DefinitionErrorsText(const std::vector<std::wstring>& errors)
{
    std::wstring text;
    const std::size_t shown = std::min(errors.size(), kMaxErrorBoxLines);
    for (std::size_t i = 0; i < shown; ++i) text += errors[i] + L"\n";
    if (errors.size() > shown) text += L"\u2026\n";
    return text;
}

}  // namespace orlix
