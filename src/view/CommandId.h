#pragma once
// The viewer's commands, named below the plugin shell so that the text view can raise them too
// (its vim keys) through the viewer it belongs to.

#include <cstdint>

namespace orlix {

// Every action of the viewer, whatever raises it (a key, the context menu, the toolbar, the
// host); Viewer::Run carries each out. 1 to 21 are the key-bindable ones, numbered in the order
// of the [Keys] names; the rest have no key. None answers a key without binding.
enum class CommandId : std::int32_t {
    None = 0,
    Edit,
    Copy,
    SelectAll,
    GoToLine,
    ZoomIn,
    ZoomOut,
    ZoomReset,
    Find,
    GoToBracket,
    SelectToBracket,
    ToggleFormat,
    ToggleWrap,
    About,
    FindNext,
    FindPrev,
    FoldBlock,
    UnfoldBlock,
    ToggleFoldBlock,
    FoldAll,
    UnfoldAll,
    ToggleFoldAll,
    // Without a key: the context menu's and the toolbar's.
    ToggleMinimap,
    ToggleLineNumbers,
    ToggleRelativeNumbers,
    ToggleCursor,
    ToggleVimMode,
    ToggleFoldCount,
    ToggleAlternateRows,
    ToggleIndentGuides,
    ToggleOccurrences,
    ToggleColumnGuide,
    ToggleLineBackground,
    ToggleAutoTight,
    ToggleSearchField,  // the field on or off for good (the Search setting)
    TabWidth2,
    TabWidth4,
    TabWidth8,
    ThemeAuto,  // ThemeAuto + Theme
    ThemeLight,
    ThemeDark,
    ThemeLikeHost,
    ButtonsTop,
    ButtonsBottom,
    ButtonsHidden,
    ChooseFont,
    OpenSyntaxesFolder,
    OpenThemesFolder,
    OpenSettingsFile,
    ShowDefinitionErrors,
    LangDropDown,
    EncodingDropDown,
    ToggleSearchShown,  // the on-demand field shown or hidden
    ToggleRegex,
    SearchFieldPrevious,
    SearchFieldNext,
};

}  // namespace orlix
