// The viewer's commands: the one table of where each comes from (a key binding, a context-menu
// id, a toolbar item, the host), Run, which carries every one out, and the boxes they open.
#include "defs/DefinitionFolders.h"
#include "plugin/ContextMenu.h"
#include "plugin/Dialogs.h"
#include "plugin/HostIntegration.h"
#include "plugin/ListerApi.h"
#include "plugin/LoadFile.h"
#include "plugin/Settings.h"
#include "plugin/ToolbarItems.h"
#include "plugin/Viewer.h"
#include "view/ViewTestSeams.h"
#include "view/WindowClasses.h"

#include <algorithm>
#include <utility>

namespace orlix {

namespace {

// The class name of the host's own Lister window, which repeats searches itself.
constexpr wchar_t kHostListerClass[] = L"TLister";

// Where a command comes from besides its keys (kCommandTable): its context-menu id, its toolbar
// item and its host command (ListSendCommand), 0 for none.
struct CommandSource {
    // The command that FindCommand returns for the first row whose source matches the one looked
    // up.
    CommandId Command;
    // 0 for a command that the context menu does not offer; CommandOfMenuId rejects id 0 before
    // searching, so these zeros never match.
    UINT MenuId;
    // 0 for a command without a toolbar item; CommandOfToolbarItem rejects item 0 for the same
    // reason.
    std::int32_t ToolbarItem;
    // 0 for a command the host does not send; CommandOfHostCommand rejects 0 before searching.
    int HostCommand;
};

// clang-format off
constexpr CommandSource kCommandSources[] = {
    {CommandId::Copy, menu_id::Copy, 0, kListCommandCopy},
    {CommandId::SelectAll, menu_id::SelectAll, 0, kListCommandSelectAll},
    {CommandId::GoToLine, menu_id::GoToLine, 0, 0},
    {CommandId::ZoomIn, menu_id::ZoomIn, 0, 0},
    {CommandId::ZoomOut, menu_id::ZoomOut, 0, 0},
    {CommandId::ZoomReset, menu_id::ZoomReset, 0, 0},
    {CommandId::Find, 0, kItemSearchField, 0},
    {CommandId::GoToBracket, menu_id::GoToBracket, 0, 0},
    {CommandId::SelectToBracket, menu_id::SelectToBracket, 0, 0},
    {CommandId::ToggleFormat, menu_id::Formatted, kItemFormat, 0},
    {CommandId::ToggleWrap, menu_id::Wrap, kItemWrap, 0},
    {CommandId::About, menu_id::About, kItemAbout, 0},
    {CommandId::FoldBlock, menu_id::Fold, 0, 0},
    {CommandId::UnfoldBlock, menu_id::Unfold, 0, 0},
    {CommandId::FoldAll, menu_id::FoldAll, 0, 0},
    {CommandId::UnfoldAll, menu_id::UnfoldAll, 0, 0},
    {CommandId::ToggleMinimap, menu_id::Minimap, kItemMinimap, 0},
    {CommandId::ToggleLineNumbers, menu_id::LineNumbers, 0, 0},
    {CommandId::ToggleRelativeNumbers, menu_id::RelativeNumbers, 0, 0},
    {CommandId::ToggleCursor, menu_id::Cursor, 0, 0},
    {CommandId::ToggleVimMode, menu_id::VimMode, 0, 0},
    {CommandId::ToggleFoldCount, menu_id::FoldCount, 0, 0},
    {CommandId::ToggleAlternateRows, menu_id::AlternateRows, 0, 0},
    {CommandId::ToggleIndentGuides, menu_id::IndentGuides, 0, 0},
    {CommandId::ToggleOccurrences, menu_id::Occurrences, 0, 0},
    {CommandId::ToggleColumnGuide, menu_id::ColumnGuide, 0, 0},
    {CommandId::ToggleLineBackground, menu_id::LineBackground, 0, 0},
    {CommandId::ToggleAutoTight, menu_id::AutoTight, 0, 0},
    {CommandId::ToggleSearchField, menu_id::SearchField, 0, 0},
    {CommandId::TabWidth2, menu_id::TabWidth2, 0, 0},
    {CommandId::TabWidth4, menu_id::TabWidth4, 0, 0},
    {CommandId::TabWidth8, menu_id::TabWidth8, 0, 0},
    {CommandId::ThemeAuto, menu_id::ThemeAuto, 0, 0},
    {CommandId::ThemeLight, menu_id::ThemeLight, 0, 0},
    {CommandId::ThemeDark, menu_id::ThemeDark, 0, 0},
    {CommandId::ThemeLikeHost, menu_id::ThemeLikeHost, 0, 0},
    {CommandId::ButtonsTop, menu_id::ButtonsTop, 0, 0},
    {CommandId::ButtonsBottom, menu_id::ButtonsBottom, 0, 0},
    {CommandId::ButtonsHidden, menu_id::ButtonsHidden, 0, 0},
    {CommandId::ChooseFont, menu_id::Font, 0, 0},
    {CommandId::OpenSyntaxesFolder, menu_id::SyntaxesFolder, 0, 0},
    {CommandId::OpenThemesFolder, menu_id::ThemesFolder, 0, 0},
    {CommandId::OpenSettingsFile, menu_id::SettingsFile, 0, 0},
    {CommandId::ShowDefinitionErrors, menu_id::DefinitionErrors, 0, 0},
    {CommandId::LangDropDown, 0, kItemLang, 0},
    {CommandId::EncodingDropDown, 0, kItemEncoding, 0},
    {CommandId::ToggleSearchShown, 0, kItemSearchToggle, 0},
    {CommandId::ToggleRegex, 0, kItemRegex, 0},
    {CommandId::SearchFieldPrevious, 0, kItemPrevious, 0},
    {CommandId::SearchFieldNext, 0, kItemNext, 0},
};
// clang-format on

// Every command id of the menu but the line spacings (a range of their own) has one row.
constexpr bool EveryMenuIdOnce()
{
    // Each id from Copy up to and including LastCommand is counted across all rows. A missing or
    // duplicated row for an ordinary id fails the build. For example, a second ZoomIn row gives
    // rows == 2 for that id, and the check returns false.
    for (UINT id = menu_id::Copy; id <= menu_id::LastCommand; ++id) {
        int rows = 0;
        for (const CommandSource& source : kCommandSources) rows += source.MenuId == id ? 1 : 0;
        // The spacing ids must have no row, because OnCommand handles them by range before it
        // reaches Run. Every other id in the range must have exactly one row.
        if (rows != (id >= menu_id::SpacingFirst && id <= menu_id::SpacingLast ? 0 : 1)) return false;
    }
    return true;
}
// Evaluated at compile time, so an edit to kCommandSources or the menu ids that breaks the mapping
// stops the build.
static_assert(EveryMenuIdOnce(), "each menu command maps to one CommandId");

// A linear scan in table order, so the first matching row wins. It returns None when no row
// matches.
template <class Match>
CommandId FindCommand(const Match& match)
{
    for (const CommandSource& source : kCommandSources)
        if (match(source)) return source.Command;
    return CommandId::None;
}

// Creates the named folder under PluginFolder() if it is absent, then has the host open it.
void OpenDefinitionFolder(const wchar_t* name)
{
    const std::wstring folder = PluginFolder() + name;
    CreateDirectoryW(folder.c_str(), nullptr);  // an existing or unmakeable folder is still offered
    OpenInHost(folder);
}

// The request carries only the settings path: no caret line or column and no editor arguments.
void OpenSettingsFile(HWND owner)
{
    EditorRequest request;
    request.Path = SettingsPath();
    OpenInEditor(owner, request);
}

} // namespace

// F3 and Shift+F3: the field's text first; under the host's own window the host repeats its
// search; elsewhere the last search is repeated from the caret in the asked direction.
bool Viewer::RepeatSearch(bool backward)
{
    const HWND field = SearchBox.Get();
    // A visible field with text takes priority over the stored search, and its text is searched in
    // the asked direction.
    if (field && IsWindowVisible(field) && GetWindowTextLengthW(field) > 0) {
        SearchFromBox(backward);
        return true;
    }
    // Returning false passes the key on. That happens under the host's own Lister class, which
    // repeats its own search, and when nothing has been searched yet.
    if (HasWindowClass(ListerWindow, kHostListerClass) || LastSearchText.empty()) return false;
    // Only the direction bit is replaced, and the other stored flags are kept. For example, stored
    // flags with SearchBackwards set and backward == false lose that bit, and the search runs
    // forward.
    std::uint32_t flags = static_cast<std::uint32_t>(LastSearchFlags) & ~std::uint32_t{SearchBackwards};
    if (backward) flags |= SearchBackwards;
    RunSearch(LastSearchText.c_str(), flags);
    return true;
}

// A setting turned over and saved; the caller shows what it changes.
void Viewer::Toggle(bool& setting)
{
    // The settings are saved after every flip, so the stored file follows each toggle.
    setting = !setting;
    SaveSettings();
}

// The toggles that only change what the text window paints.
void Viewer::ToggleAndRepaint(bool& setting)
{
    Toggle(setting);
    // The main window clips its children: the text window needs its own invalidation.
    if (MainWindow()) InvalidateRect(MainWindow(), nullptr, FALSE);
    // Each window is invalidated only if it exists, so this is harmless before creation or after
    // destruction.
    if (TextWindow()) InvalidateRect(TextWindow(), nullptr, FALSE);
}

// Without the zero check, id 0 would match the first row with no menu id, which is Find.
CommandId CommandOfMenuId(UINT id)
{
    if (id == 0) return CommandId::None;
    return FindCommand([id](const CommandSource& source) { return source.MenuId == id; });
}

// Without the zero check, item 0 would match Copy, the first row with no toolbar item.
CommandId CommandOfToolbarItem(std::int32_t item)
{
    if (item == 0) return CommandId::None;
    return FindCommand([item](const CommandSource& source) { return source.ToolbarItem == item; });
}

// Without the zero check, command 0 would match the first row whose host command is 0.
CommandId CommandOfHostCommand(int command)
{
    if (command == 0) return CommandId::None;
    return FindCommand([command](const CommandSource& source) { return source.HostCommand == command; });
}

bool Viewer::HandleKey(std::int32_t virtualKey)
{
    // A key with no binding returns false, so the caller can pass it on.
    const CommandId command = CommandForKey(KeyBindings, virtualKey);
    if (command == CommandId::None) return false;
    FaultPoint(FaultSite::KeyCommand);
    // Run's own result is returned. A fold key without folding, for example, still goes on to the
    // host.
    return Run(command);
}

bool Viewer::HasKeyBinding(UINT virtualKey) const
{
    // The same lookup as HandleKey, without running anything.
    return CommandForKey(KeyBindings, static_cast<std::int32_t>(virtualKey)) != CommandId::None;
}

// The settings that a command turns over; false for a command that is none of them.
bool Viewer::RunToggle(CommandId command)
{
    switch (command) {
    case CommandId::ToggleMinimap: SetMinimap(!Minimap); return true;
    // Line numbers go through a full relayout rather than only a repaint.
    case CommandId::ToggleLineNumbers: Toggle(LineNumbers); View.RelayoutAndInvalidateAll(); return true;
    case CommandId::ToggleRelativeNumbers: ToggleAndRepaint(RelativeNumbers); return true;
    case CommandId::ToggleCursor: Toggle(Cursor); View.UpdateCaretMode(); return true;
    case CommandId::ToggleVimMode:
        // Turning Vim mode on also turns the cursor on (and updates the caret mode) when it was
        // off. Turning it off leaves Cursor as it is. One save covers both settings, and VimReset
        // runs in either direction.
        VimMode = !VimMode;
        if (VimMode && !Cursor) {
            Cursor = true;
            View.UpdateCaretMode();
        }
        SaveSettings();
        View.VimReset();
        return true;
    case CommandId::ToggleFoldCount: ToggleAndRepaint(FoldCount); return true;
    case CommandId::ToggleAlternateRows: ToggleAndRepaint(AlternateRows); return true;
    case CommandId::ToggleIndentGuides: ToggleAndRepaint(IndentGuides); return true;
    case CommandId::ToggleOccurrences: ToggleAndRepaint(Occurrences); return true;
    case CommandId::ToggleColumnGuide: ToggleAndRepaint(ColumnGuide); return true;
    case CommandId::ToggleLineBackground: ToggleAndRepaint(LineBackground); return true;
    case CommandId::ToggleAutoTight:
        Toggle(AutoTight);
        // Tight is on only when AutoTight is on and the file's extension is in the TightExtensions
        // setting (default "nfo diz ans"). For example, readme.nfo becomes tight and a.txt does
        // not.
        Ui.Tight = AutoTight && ExtensionInList(FilePath, L"TightExtensions", L"nfo diz ans");
        // The line height is recomputed before the relayout below.
        Ui.UpdateLineHeight();
        View.RelayoutAndInvalidateAll();
        return true;
    case CommandId::ToggleSearchField:
        // This flips between None and Always; any mode other than None turns it off. The shown
        // state is reset before the new layout.
        Search = Search == SearchFieldMode::None ? SearchFieldMode::Always : SearchFieldMode::None;
        SearchShown = false;
        SaveSettings();
        Layout();
        return true;
    default: return false;
    }
}

// The settings that a command chooses one value of; false for a command that is none of them.
bool Viewer::RunChoice(CommandId command)
{
    switch (command) {
    case CommandId::TabWidth2:
    case CommandId::TabWidth4:
    case CommandId::TabWidth8: {
        // The new width is set first because RebuildDocuments reads it. If the rebuild fails, the
        // former width returns and nothing is saved. For example, 4 becomes 8, the rebuild fails,
        // and the width is 4 again.
        const std::int32_t former = std::exchange(
            TabWidth, command == CommandId::TabWidth2 ? 2 : command == CommandId::TabWidth4 ? 4 : 8);
        if (RebuildDocuments(true)) SaveSettings();
        else TabWidth = former;
        // Reports the command as handled even when the rebuild failed.
        return true;
    }
    case CommandId::ThemeAuto:
    case CommandId::ThemeLight:
    case CommandId::ThemeDark:
    case CommandId::ThemeLikeHost:
        // This requires ThemeAuto through ThemeLikeHost to be consecutive and in ThemeChoice's
        // order, since the choice is the command's offset from ThemeAuto. For example, ThemeDark,
        // 2 past ThemeAuto, gives choice value 2.
        Theme = static_cast<ThemeChoice>(static_cast<std::int32_t>(command) - static_cast<std::int32_t>(CommandId::ThemeAuto));
        SaveSettings();
        // Passing the current HostDark makes IsDark evaluate the new choice.
        ApplyAppearance(HostDark);
        return true;
    case CommandId::ButtonsTop:
    case CommandId::ButtonsBottom:
    case CommandId::ButtonsHidden:
        Buttons = command == CommandId::ButtonsTop      ? ButtonsPlace::Toolbar
                  : command == CommandId::ButtonsBottom ? ButtonsPlace::StatusBar
                                                        : ButtonsPlace::None;
        SaveSettings();
        // The layout places the buttons in their new spot or removes them.
        Layout();
        return true;
    default: return false;
    }
}

bool Viewer::Run(CommandId command)
{
    // True means the command was handled. False lets the caller pass the key or host command on.
    // Any command not listed here tries RunToggle, then RunChoice.
    switch (command) {
    case CommandId::None: return false;
    case CommandId::Edit: EditShownFile(); return true;
    case CommandId::Copy: CopySelection(); return true;
    case CommandId::SelectAll: View.SelectAll(); return true;
    case CommandId::GoToLine: ShowGoToLine(); return true;
    // SetZoom clamps the sum to the zoom limits.
    case CommandId::ZoomIn: SetZoom(Zoom + kZoomStepPercent); return true;
    case CommandId::ZoomOut: SetZoom(Zoom - kZoomStepPercent); return true;
    case CommandId::ZoomReset: SetZoom(ZoomDefault); return true;
    case CommandId::GoToBracket: View.GoToBracket(); return true;
    case CommandId::SelectToBracket: View.SelectToBracket(); return true;
    case CommandId::ToggleFormat: SetFormatted(!Formatted); return true;
    case CommandId::ToggleWrap: SetWrap(!Wrap); return true;
    case CommandId::About: ShowAbout(); return true;
    // Without folding a fold key goes on to the host.
    case CommandId::FoldBlock: return View.RunFold(FoldAction::Fold);
    case CommandId::UnfoldBlock: return View.RunFold(FoldAction::Unfold);
    case CommandId::ToggleFoldBlock: return View.RunFold(FoldAction::ToggleBlock);
    case CommandId::FoldAll: return View.RunFold(FoldAction::FoldAll);
    case CommandId::UnfoldAll: return View.RunFold(FoldAction::UnfoldAll);
    case CommandId::ToggleFoldAll: return View.RunFold(FoldAction::ToggleAll);
    case CommandId::ChooseFont: ChooseEditorFont(); return true;
    case CommandId::OpenSyntaxesFolder: OpenDefinitionFolder(L"Syntaxes"); return true;
    case CommandId::OpenThemesFolder: OpenDefinitionFolder(L"Themes"); return true;
    case CommandId::OpenSettingsFile: OpenSettingsFile(MainWindow()); return true;
    case CommandId::ShowDefinitionErrors: ShowDefinitionErrors(); return true;
    case CommandId::LangDropDown: ShowToolbarDropDown(kItemLang); return true;
    case CommandId::EncodingDropDown: ShowToolbarDropDown(kItemEncoding); return true;
    // The searches: the field, the repeated search and the field's items.
    case CommandId::Find:
        if (Search == SearchFieldMode::None || Buttons == ButtonsPlace::None) return false;  // the host's own find then
        FocusSearchBox();
        return true;
    // The result of RepeatSearch is passed through, so F3 under the host's own window reaches the
    // host.
    case CommandId::FindNext: return RepeatSearch(false);
    case CommandId::FindPrev: return RepeatSearch(true);
    case CommandId::ToggleSearchShown:
        SearchShown = !SearchShown;
        // The layout runs before focusing, so the box can be checked for validity and visibility
        // after the new layout.
        Layout();
        if (SearchShown && SearchBox.Valid() && IsWindowVisible(SearchBox.Get())) SetFocus(SearchBox.Get());
        return true;
    case CommandId::ToggleRegex:
        // The not-found state from the former mode is cleared before the mode flips.
        NotFound = false;
        Toggle(SearchRegex);
        FocusSearchBox();
        if (MainWindow()) InvalidateRect(MainWindow(), nullptr, FALSE);
        return true;
    case CommandId::SearchFieldPrevious: SearchFromBox(true); return true;
    case CommandId::SearchFieldNext: SearchFromBox(false); return true;
    default: return RunToggle(command) || RunChoice(command);
    }
}

void Viewer::EditShownFile()
{
    EditorRequest request;
    request.Path = FilePath;
    request.ViewedFile = true;
    request.Cursor = Cursor;
    // The editor arguments come from the stored settings each time.
    request.EditorArgs = ReadTextSetting(SettingId::EditorArgs);
    // The editor knows the file's own text: a caret in the formatted text is mapped back.
    const Document* shown = View.ViewedDocument();
    // The caret is clamped to the shown text, and is 0 when nothing is shown.
    std::uint64_t caret = std::min<std::uint64_t>(View.CaretOffset(), shown ? shown->Text.size() : 0);
    // Requires that a plain Document exists.
    const Document& plain = *PlainDocument;
    // The caret is mapped only while the built formatted Document is the one shown.
    if (shown == FormattedDocument.get() && FormattedBuilt)
        caret = PlainOffsetOfFormatted(plain.Text, FormattedDocument->Text, static_cast<std::size_t>(caret));
    // Without line starts, the request keeps its default caret line and column.
    if (!plain.LineStarts.empty()) {
        caret = std::min<std::uint64_t>(caret, plain.Text.size());
        const std::int32_t line = plain.LineFromOffset(caret);
        request.CaretLine = line;
        // The line is a 0-based index into LineStarts, and the column counts characters from that
        // line's start. For example, with starts {0, 10, 25} and caret 14, the line is 1 and the
        // column is 4.
        request.CaretColumn = static_cast<std::int64_t>(caret - plain.LineStarts[static_cast<size_t>(line)]);
    }
    OpenInEditor(MainWindow(), request);
}

void Viewer::ShowAbout()
{
    // When the scope is not taken, no box opens.
    const BoxScope box(*this);
    if (!box.Taken()) return;
    const DialogContext context{MainWindow(), TextWindow(), &Ui, this};
    ShowAboutBox(context);
}

void Viewer::ShowGoToLine()
{
    // Nothing to go to without a shown Document.
    if (!View.ViewedDocument()) return;
    const BoxScope box(*this);
    if (!box.Taken()) return;
    const DialogContext context{MainWindow(), View.Window(), &Ui, this};
    const GoToLineChoice choice = ShowGoToLineBox(context, View.LineCount(), View.CaretLine());
    // When the owner is gone, nothing of the window is touched.
    if (choice.OwnerGone) return;
    // Only a positive line moves the caret; otherwise only the focus returns.
    if (choice.Line > 0) View.GoToLine(choice.Line);
    if (View.Window()) SetFocus(View.Window());
}

} // namespace orlix
