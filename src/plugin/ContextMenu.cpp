/*
 * Builds the viewer's right-click menu and the submenus for languages, encodings, schemes and
 * layout, reading ticks and grey states from the Viewer's settings and the definition registry.
 * Every item carries a menu_id. Language and scheme ids are offsets into ListedLangs and
 * ListedSchemes, so an id keeps its meaning only while those lists hold the same entries. Each
 * popup is appended into its parent, so the UniqueMenu from BuildContextMenu holds the whole tree.
 * BuildLangMenu, BuildSchemeMenu and AppendCommandItem are also used outside this file.
 */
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
#include <span>

namespace orlix {
namespace {

UINT Checked(bool on) { return on ? MF_CHECKED : MF_UNCHECKED; }
UINT Greyed(bool grey) { return grey ? MF_GRAYED : MF_ENABLED; }

// A popup appended under label; it belongs to menu from then on.
HMENU AppendPopup(HMENU menu, const wchar_t* label, UINT flags = 0)
{
    // If the popup cannot be attached it is destroyed here, and callers skip the whole submenu
    // when they get null.
    HMENU popup = CreatePopupMenu();
    if (!popup) return nullptr;
    if (!AppendMenuW(menu, MF_POPUP | MF_STRING | flags, reinterpret_cast<UINT_PTR>(popup), label)) {
        DestroyMenu(popup);
        return nullptr;
    }
    return popup;
}

void AppendSeparator(HMENU menu) { AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); }

// Only ASCII is upper-cased; an empty name gives '\0', which LetterText turns into an empty label.
wchar_t FirstLetter(const std::wstring& name) { return name.empty() ? L'\0' : AsciiUpper(name[0]); }

std::wstring LetterText(wchar_t c) { return c ? std::wstring(1, c) : std::wstring(); }

// One item per language, ticked on the active one, into its group's submenu from 29 on.
void AppendLangs(const Viewer& viewer, HMENU menu, const std::vector<LangPtr>& langs)
{
    // The id is LangFirst plus the index in langs, the same whether grouped or not. The tick
    // compares pointers with ActiveLang.
    const auto append = [&](HMENU into, std::size_t i) {
        AppendMenuW(into, MF_STRING | Checked(langs[i] == viewer.ActiveLang), menu_id::LangFirst + UINT(i),
                    langs[i]->Name.c_str());
    };
    // Up to 28 languages are listed flat.
    if (langs.size() < kLangGroupThreshold) {
        for (std::size_t i = 0; i < langs.size(); ++i) append(menu, i);
        return;
    }
    std::size_t start = 0;
    // Each group takes at least 14 entries, then keeps going while the first letter repeats. With
    // 5 A, 10 B and 15 C names, the first group ends at index 14 (the last B), labelled "A – B".
    // "C" then takes the other 15. The last group may be shorter than 14.
    while (start < langs.size()) {
        std::size_t end = start + 1;
        while (end < langs.size() &&
               (end - start < kLangGroupMinimum || FirstLetter(langs[end]->Name) == FirstLetter(langs[end - 1]->Name)))
            ++end;
        const std::wstring label = LangGroupLabel(langs[start]->Name, langs[end - 1]->Name);
        // If a group's popup cannot be made, its languages are left out of the menu.
        if (HMENU group = AppendPopup(menu, label.c_str()))
            for (std::size_t i = start; i < end; ++i) append(group, i);
        start = end;
    }
}

void BuildEncodingItems(std::int32_t chosen, HMENU popup)
{
    // A chosen code page of 0 means automatic detection. 65001, 1200 and 1201 are the Windows code
    // page numbers for UTF-8 and UTF-16 little- and big-endian.
    AppendMenuW(popup, MF_STRING | Checked(chosen == 0), menu_id::EncodingDetect,
                UiText(L"Automatisch erkennen", L"Detect automatically"));
    AppendSeparator(popup);
    AppendMenuW(popup, MF_STRING | Checked(chosen == 65001), menu_id::EncodingUtf8, L"UTF-8");
    AppendMenuW(popup, MF_STRING | Checked(chosen == 1200), menu_id::EncodingUtf16Le, L"UTF-16 LE");
    AppendMenuW(popup, MF_STRING | Checked(chosen == 1201), menu_id::EncodingUtf16Be, L"UTF-16 BE");
    AppendSeparator(popup);
    // Table rows take ids from EncodingTableFirst on, in table order.
    for (std::size_t i = 0; i < CodePageTable.size(); ++i)
        AppendMenuW(popup, MF_STRING | Checked(CodePageTable[i].CodePage == chosen),
                    menu_id::EncodingTableFirst + UINT(i), CodePageTable[i].Name);
}

// The text of a menu item in the interface language; a null German text leaves the English one
// as it is.
struct ItemText {
    const wchar_t* German;
    const wchar_t* English;
};

// A popup under label of one radio item per text, with the ids from firstId on, the item at
// marked ticked (none when marked is outside them); null when it could not be made.
HMENU AppendChoicePopup(HMENU menu, const wchar_t* label, std::span<const ItemText> items, UINT firstId,
                        std::ptrdiff_t marked)
{
    HMENU popup = AppendPopup(menu, label);
    if (!popup) return nullptr;
    // A null German text uses the English one directly, without UiText.
    for (std::size_t i = 0; i < items.size(); ++i)
        AppendMenuW(popup, MF_STRING, firstId + UINT(i),
                    items[i].German ? UiText(items[i].German, items[i].English) : items[i].English);
    // CheckMenuRadioItem bullets the marked item and clears the others in the range. A tab width
    // of 3, for example, arrives as -1 and ticks none.
    if (marked >= 0 && std::size_t(marked) < items.size())
        CheckMenuRadioItem(popup, firstId, firstId + UINT(items.size() - 1), firstId + UINT(marked), MF_BYCOMMAND);
    return popup;
}

void AppendViewElements(const Viewer& v, HMENU popup)
{
    const ViewerSettings& s = v.Settings();
    AppendMenuW(popup, MF_STRING | Checked(s.Minimap), menu_id::Minimap, UiText(L"Minimap", L"Minimap"));
    AppendMenuW(popup, MF_STRING | Checked(s.LineNumbers), menu_id::LineNumbers,
                UiText(L"Zeilennummern", L"Line numbers"));
    // Relative numbers keep their tick but are greyed while line numbers are off.
    AppendMenuW(popup, MF_STRING | Checked(s.RelativeNumbers) | Greyed(!s.LineNumbers), menu_id::RelativeNumbers,
                UiText(L"Relative Zeilennummern", L"Relative line numbers"));
    AppendMenuW(popup, MF_STRING | Checked(s.Cursor), menu_id::Cursor, UiText(L"Textcursor", L"Text cursor"));
    AppendMenuW(popup, MF_STRING | Checked(s.AlternateRows), menu_id::AlternateRows,
                UiText(L"Jede zweite Zeile hinterlegt", L"Alternating row background"));
    AppendMenuW(popup, MF_STRING | Checked(s.IndentGuides), menu_id::IndentGuides,
                UiText(L"Einrückungslinien", L"Indent guides"));
    // Ticked for any search mode but None, greyed while the buttons are hidden.
    AppendMenuW(popup, MF_STRING | Checked(s.Search != SearchFieldMode::None) | Greyed(s.Buttons == ButtonsPlace::None),
                menu_id::SearchField,
                UiText(L"Suchfeld in der Leiste", L"Search field in the toolbar"));
    AppendMenuW(popup, MF_STRING | Checked(s.Occurrences), menu_id::Occurrences,
                UiText(L"Vorkommen markieren", L"Highlight occurrences"));
    AppendMenuW(popup, MF_STRING | Checked(s.ColumnGuide), menu_id::ColumnGuide,
                UiText(L"Spaltenlinie am Cursor", L"Cursor column line"));
    AppendMenuW(popup, MF_STRING | Checked(s.VimMode), menu_id::VimMode,
                UiText(L"Vim-Modus (Navigation)", L"Vim mode (navigation)"));
    // Greyed when there is no active language or it defines no LineStyles.
    const bool noLineStyles = !v.ActiveLang || v.ActiveLang->LineStyles.empty();
    AppendMenuW(popup, MF_STRING | Checked(s.LineBackground) | Greyed(noLineStyles), menu_id::LineBackground,
                UiText(L"Zeilenhintergrund (Logs)", L"Line background (logs)"));
}

void AppendLayoutMenus(const Viewer& v, HMENU menu)
{
    static constexpr ItemText kButtons[] = {
        {L"Oben", L"Top"}, {L"Unten (Statusleiste)", L"Bottom (status bar)"}, {L"Ausgeblendet", L"Hidden"}};
    const ButtonsPlace buttons = v.Settings().Buttons;
    // Toolbar is 0 and StatusBar is 1; any other place counts as Hidden, index 2. The ids follow
    // as ButtonsTop + index.
    AppendChoicePopup(menu, UiText(L"Knöpfe", L"Buttons"), kButtons, menu_id::ButtonsTop,
                      buttons == ButtonsPlace::Toolbar ? 0 : buttons == ButtonsPlace::StatusBar ? 1 : 2);

    static constexpr ItemText kTabWidths[] = {{nullptr, L"2"}, {nullptr, L"4"}, {nullptr, L"8"}};
    const std::int32_t width = v.IndentWidth();
    AppendChoicePopup(menu, UiText(L"Tabulatorbreite", L"Tab width"), kTabWidths, menu_id::TabWidth2,
                      width == 2 ? 0 : width == 4 ? 1 : width == 8 ? 2 : -1);

    static constexpr ItemText kSpacings[] = {{L"Eng", L"Tight"},     {L"Kompakt", L"Compact"}, {L"Normal", L"Normal"},
                                             {L"Locker", L"Relaxed"}, {L"Weit", L"Wide"},       {L"Sehr weit", L"Very wide"}};
    // These keep the labels, the pixel table and the id range 127–132 the same length.
    static_assert(std::size(kSpacings) == std::size(kLineSpacings));
    static_assert(menu_id::SpacingLast - menu_id::SpacingFirst + 1 == std::size(kSpacings));
    // The current spacing is looked up by exact pixel value: 6 gives index 3, "Relaxed", id 130. A
    // value outside the table ticks nothing.
    const auto spacing = std::find(std::begin(kLineSpacings), std::end(kLineSpacings), v.Ui.LineSpacing);
    const std::ptrdiff_t marked = spacing == std::end(kLineSpacings) ? -1 : spacing - std::begin(kLineSpacings);
    // The AutoTight option sits under the spacings, after a separator, and appears only if that
    // popup exists.
    if (HMENU popup = AppendChoicePopup(menu, UiText(L"Zeilenabstand", L"Line spacing"), kSpacings,
                                        menu_id::SpacingFirst, marked)) {
        AppendSeparator(popup);
        AppendMenuW(popup, MF_STRING | Checked(v.Settings().AutoTight), menu_id::AutoTight,
                    UiText(L"Bei NFO/DIZ immer eng", L"Always tight for NFO/DIZ"));
    }
}

void AppendLookMenus(const Viewer& v, HMENU menu)
{
    const ViewerSettings& s = v.Settings();
    static constexpr ItemText kThemes[] = {{L"Automatisch (wie Windows)", L"Automatic (like Windows)"},
                                           {L"Hell", L"Light"}, {L"Dunkel", L"Dark"},
                                           {L"Wie Total Commander", L"Like Total Commander"}};
    AppendChoicePopup(menu, UiText(L"Design", L"Theme"), kThemes, menu_id::ThemeAuto,
                      std::clamp(static_cast<std::int32_t>(s.Theme), 0, 3));
    AppendUiLanguageMenu(menu, UiText(L"Sprache der Oberfläche", L"Interface language"));
    if (HMENU schemes = AppendPopup(menu, UiText(L"Farbschema", L"Color scheme"))) BuildSchemeMenu(v, schemes);

    // The title carries the current percentage, for example "Zoom (120 %)", in both interface
    // languages.
    const std::wstring zoomTitle = L"Zoom (" + std::to_wstring(s.Zoom) + L" %)";
    if (HMENU zoom = AppendPopup(menu, zoomTitle.c_str())) {
        // Zoom in is greyed at the maximum, zoom out at the minimum, and reset while at the
        // default.
        AppendCommandItem(v, zoom, MF_STRING | Greyed(s.Zoom >= kMaxZoomPercent), menu_id::ZoomIn, L"Vergrößern",
                          L"Zoom in");
        AppendCommandItem(v, zoom, MF_STRING | Greyed(s.Zoom <= kMinZoomPercent), menu_id::ZoomOut, L"Verkleinern",
                          L"Zoom out");
        AppendCommandItem(v, zoom, MF_STRING | Greyed(s.Zoom == s.ZoomDefault), menu_id::ZoomReset, L"Zurücksetzen",
                          L"Reset");
        AppendMenuW(zoom, MF_STRING, menu_id::Font, UiText(L"Schriftart…", L"Font…"));
    }
}

}  // namespace

std::vector<LangPtr> ListedLangs()
{
    const DefinitionRegistry& registry = GetRegistry();
    std::vector<LangPtr> listed;
    // Registry order is kept. The size test comes first, so the walk stops once 699 are listed.
    for (const LangPtr& lang : registry.Langs) {
        if (listed.size() == kMaxListedLangs) break;
        if (!lang || lang->Priority <= kHiddenPriority) continue;
        // Of several languages sharing a name, only the one FindLangByName returns is listed.
        if (FindLangByName(registry.Langs, lang->Name) != lang) continue;
        listed.push_back(lang);
    }
    return listed;
}

std::vector<SchemePtr> ListedSchemes()
{
    const DefinitionRegistry& registry = GetRegistry();
    // With no schemes loaded, the built-in light and dark ones stand in, light first.
    if (registry.Schemes.empty()) return {BuiltinScheme(false), BuiltinScheme(true)};
    const std::size_t count = std::min(registry.Schemes.size(), kMaxListedSchemes);
    // Keeps the first schemes up to the id range's 6000.
    return {registry.Schemes.begin(), registry.Schemes.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::wstring LangGroupLabel(const std::wstring& firstName, const std::wstring& lastName)
{
    const wchar_t first = FirstLetter(firstName);
    const wchar_t last = FirstLetter(lastName);
    // "C" for a group whose ends share a letter, else "A – B" with an en dash.
    if (first == last) return LetterText(first);
    return LetterText(first) + L" \u2013 " + LetterText(last);
}

void BuildLangMenu(const Viewer& viewer, HMENU popup)
{
    // Plain text is ticked when the active language is a plain-text one.
    const bool plain = viewer.ActiveLang && viewer.ActiveLang->PlainText;
    AppendMenuW(popup, MF_STRING | Checked(plain), menu_id::PlainText, UiText(L"Nur Text", L"Plain text"));
    AppendSeparator(popup);
    AppendLangs(viewer, popup, ListedLangs());
}

void Viewer::BuildEncodingMenu(HMENU popup) const { BuildEncodingItems(ChosenCodePage, popup); }

void BuildSchemeMenu(const Viewer& viewer, HMENU popup)
{
    const std::vector<SchemePtr> schemes = ListedSchemes();
    // Index 0 holds the light choice and 1 the dark one, so chosen[dark] picks by the bool.
    const SchemePtr chosen[2] = {viewer.ChosenScheme(false), viewer.ChosenScheme(true)};
    for (const bool dark : {false, true}) {
        if (dark) AppendSeparator(popup);
        // A greyed heading with id 0, which issues no command.
        AppendMenuW(popup, MF_STRING | MF_GRAYED, 0, dark ? UiText(L"Dunkel", L"Dark") : UiText(L"Hell", L"Light"));
        for (std::size_t i = 0; i < schemes.size(); ++i) {
            // The id comes from the index in the full list, not the position under its heading.
            // With [DarkA, LightB], LightB is shown first with id 1001 and DarkA later with id
            // 1000.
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
    // The id is mapped back to its command to look up the bound shortcut.
    const std::wstring text = UiText(german, english) + ShortcutText(viewer.Bindings(), CommandOfMenuId(id), true);
    AppendMenuW(menu, flags, id, text.c_str());
}

UniqueMenu BuildContextMenu(Viewer& v)
{
    UniqueMenu owner(CreatePopupMenu());
    HMENU menu = owner.Get();
    // If the menu cannot be created, the empty owner is returned and nothing is added.
    if (!menu) return owner;
    // Copy is greyed without a selection.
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
    // Formatted is ticked only when the setting is on and a formatter applies; greyed, it shows
    // unticked even when the setting is on.
    const bool noFormatter = !v.FormatterApplies();
    AppendCommandItem(v, menu, MF_STRING | Greyed(noFormatter) | Checked(v.Settings().Formatted && !noFormatter),
                      menu_id::Formatted, L"Formatiert anzeigen", L"Show formatted");
    AppendCommandItem(v, menu, MF_STRING | Checked(v.Settings().Wrap), menu_id::Wrap, L"Zeilenumbruch", L"Word wrap");
    // The folding popup and all its items are greyed alike when the view has no folds.
    const UINT foldState = Greyed(!v.View.Folds());
    if (HMENU folding = AppendPopup(menu, UiText(L"Code falten", L"Code folding"), foldState)) {
        AppendCommandItem(v, folding, MF_STRING | foldState, menu_id::Fold, L"Falten", L"Fold");
        AppendCommandItem(v, folding, MF_STRING | foldState, menu_id::Unfold, L"Aufklappen", L"Unfold");
        AppendCommandItem(v, folding, MF_STRING | foldState, menu_id::FoldAll, L"Alles falten", L"Fold all");
        AppendCommandItem(v, folding, MF_STRING | foldState, menu_id::UnfoldAll, L"Alles aufklappen", L"Unfold all");
    }
    AppendSeparator(menu);

    AppendMenuW(menu, MF_STRING | Checked(v.Settings().FoldCount), menu_id::FoldCount,
                UiText(L"Anzahl gefalteter Zeilen anzeigen", L"Show folded line count"));
    if (HMENU elements = AppendPopup(menu, UiText(L"Anzeigeelemente", L"View elements"))) AppendViewElements(v, elements);
    AppendLayoutMenus(v, menu);
    AppendSeparator(menu);

    AppendLookMenus(v, menu);
    AppendSeparator(menu);

    AppendMenuW(menu, MF_STRING, menu_id::SyntaxesFolder,
                UiText(L"Ordner \u201ESyntaxes\u201C öffnen", L"Open \"Syntaxes\" folder"));
    AppendMenuW(menu, MF_STRING, menu_id::ThemesFolder, UiText(L"Ordner \u201EThemes\u201C öffnen", L"Open \"Themes\" folder"));
    // The settings-file item appears only when a settings path is known, and the errors item only
    // when the registry recorded errors.
    if (!SettingsPath().empty())
        AppendMenuW(menu, MF_STRING, menu_id::SettingsFile,
                    UiText(L"Orlix.ini im Editor öffnen", L"Open Orlix.ini in editor"));
    if (!GetRegistry().Errors.empty())
        AppendMenuW(menu, MF_STRING, menu_id::DefinitionErrors,
                    UiText(L"Fehler in Definitionsdateien…", L"Errors in definition files…"));
    // F1 is appended as fixed text rather than looked up among the bindings.
    const std::wstring about = std::wstring(UiText(L"Über Orlix…", L"About Orlix…")) + L"\tF1";
    AppendMenuW(menu, MF_STRING, menu_id::About, about.c_str());
    return owner;
}

std::wstring DefinitionErrorsText(const std::vector<std::wstring>& errors)
{
    std::wstring text;
    // With 45 errors, the text holds the first 40 lines and then "…". With exactly 40 there is no
    // "…". With none, the text is empty.
    const std::size_t shown = std::min(errors.size(), kMaxErrorBoxLines);
    for (std::size_t i = 0; i < shown; ++i) text += errors[i] + L"\n";
    if (errors.size() > shown) text += L"\u2026\n";
    return text;
}

}  // namespace orlix
