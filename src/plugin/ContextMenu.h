#pragma once
// The viewer's right-click menu: its command ids, the lists behind the language and scheme ids,
// the builders of the menu and of the submenus that the toolbar's drop-downs share, and the
// themed tracking that shows a popup in the chrome's dark or light style. The chosen id goes to
// Viewer::OnCommand.

#include "defs/Lang.h"
#include "defs/Scheme.h"
#include "plugin/KeyBindings.h"
#include "view/WinHandles.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orlix {

struct Viewer;

// Commands and settings, 100 to 148.
namespace menu_id {
inline constexpr UINT Copy = 100;
inline constexpr UINT SelectAll = 101;
inline constexpr UINT GoToLine = 102;
inline constexpr UINT GoToBracket = 103;
inline constexpr UINT Formatted = 104;
inline constexpr UINT Wrap = 105;
inline constexpr UINT LineNumbers = 106;
inline constexpr UINT RelativeNumbers = 107;
inline constexpr UINT TabWidth2 = 108;
inline constexpr UINT TabWidth4 = 109;
inline constexpr UINT TabWidth8 = 110;
inline constexpr UINT ThemeAuto = 111;  // 111 + Theme
inline constexpr UINT ThemeLight = 112;
inline constexpr UINT ThemeDark = 113;
inline constexpr UINT ThemeLikeHost = 114;
inline constexpr UINT Font = 115;
inline constexpr UINT SyntaxesFolder = 116;
inline constexpr UINT ThemesFolder = 117;
inline constexpr UINT SettingsFile = 118;
inline constexpr UINT About = 119;
inline constexpr UINT DefinitionErrors = 120;
inline constexpr UINT Minimap = 121;
inline constexpr UINT ButtonsTop = 122;
inline constexpr UINT ButtonsBottom = 123;
inline constexpr UINT ButtonsHidden = 124;
inline constexpr UINT Cursor = 125;
inline constexpr UINT LineBackground = 126;
inline constexpr UINT SpacingFirst = 127;  // 127 to 132: kLineSpacings
inline constexpr UINT SpacingLast = 132;
inline constexpr UINT AlternateRows = 133;
inline constexpr UINT IndentGuides = 134;
inline constexpr UINT ColumnGuide = 135;
inline constexpr UINT VimMode = 136;
inline constexpr UINT Occurrences = 137;
inline constexpr UINT SearchField = 138;
inline constexpr UINT AutoTight = 139;
inline constexpr UINT Fold = 140;
inline constexpr UINT Unfold = 141;
inline constexpr UINT FoldAll = 142;
inline constexpr UINT UnfoldAll = 143;
inline constexpr UINT FoldCount = 144;
inline constexpr UINT SelectToBracket = 145;
inline constexpr UINT ZoomIn = 146;
inline constexpr UINT ZoomOut = 147;
inline constexpr UINT ZoomReset = 148;
inline constexpr UINT LastCommand = 148;

// Encodings, 200 to 299.
inline constexpr UINT EncodingDetect = 200;
inline constexpr UINT EncodingUtf8 = 201;
inline constexpr UINT EncodingUtf16Le = 202;
inline constexpr UINT EncodingUtf16Be = 203;
inline constexpr UINT EncodingTableFirst = 210;  // 210 + row of CodePageTable
inline constexpr UINT EncodingLast = 299;

// Languages: 300 plain text, 301 + index of ListedLangs up to 999.
inline constexpr UINT PlainText = 300;
inline constexpr UINT LangFirst = 301;
inline constexpr UINT LangLast = 999;

// Colour schemes: 1000 + index of ListedSchemes, below the interface-language ids at 7000.
inline constexpr UINT SchemeFirst = 1000;
inline constexpr UINT SchemeLast = 6999;
}  // namespace menu_id

// The lists stop where their id ranges end, so that no id means two things.
inline constexpr std::size_t kMaxListedLangs = menu_id::LangLast - menu_id::LangFirst + 1;        // 699
inline constexpr std::size_t kMaxListedSchemes = menu_id::SchemeLast - menu_id::SchemeFirst + 1;  // 6000

// From this many listed languages on, the language menu groups them by first letter...
inline constexpr std::size_t kLangGroupThreshold = 29;
// ...each group holding at least this many, except the last.
inline constexpr std::size_t kLangGroupMinimum = 14;

// The extra row pixels of the six line spacings, at 96 DPI (ids 127 to 132).
inline constexpr std::int32_t kLineSpacings[] = {0, 2, 4, 6, 8, 12};

// The registry's Langs in name order without the hidden ones and without those that lose their
// name to another of higher priority; at most kMaxListedLangs.
std::vector<LangPtr> ListedLangs();
// The registry's Schemes in file order, else the built-in light and dark ones; at most
// kMaxListedSchemes.
std::vector<SchemePtr> ListedSchemes();

// The label of a group of the language menu: the upper-cased first letter of its first entry,
// or that, " – " and the one of its last entry when they differ.
std::wstring LangGroupLabel(const std::wstring& firstName, const std::wstring& lastName);

// Fill a popup: plain text and the listed languages (grouped from 29 on); the schemes under
// greyed Light and Dark headers.
void BuildLangMenu(const Viewer& viewer, HMENU popup);
void BuildSchemeMenu(const Viewer& viewer, HMENU popup);

// Appends the pair's text in the interface language followed by a tab and the shortcut
// of the id's command (nothing when it has no binding).
void AppendCommandItem(const Viewer& viewer, HMENU menu, UINT flags, UINT id, const wchar_t* german,
                       const wchar_t* english);

// The whole context menu for the viewer's current state.
UniqueMenu BuildContextMenu(Viewer& viewer);

// The text of the definition-errors box: one line per error, at most kMaxErrorBoxLines, then
// "…" on a line of its own when there are more.
inline constexpr std::size_t kMaxErrorBoxLines = 40;  // so that the box's button stays on screen
std::wstring DefinitionErrorsText(const std::vector<std::wstring>& errors);

}  // namespace orlix
