#pragma once
// Key bindings: the 21 key-bindable commands with their [Keys] names and default keys, the text
// form of a key as written in Orlix.ini, the building of a viewer's bindings from the command
// table, [Keys] and the Find key, the lookup of the command for a pressed key and the display
// text of a command's shortcut. The viewer runs the commands (Viewer::Run).

#include "view/CommandId.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {

// Modifier bits of a binding and of the keys held down.
inline constexpr std::int32_t kModCtrl = 1;
inline constexpr std::int32_t kModShift = 2;
inline constexpr std::int32_t kModAlt = 4;

struct KeyBinding {
    std::int32_t Modifiers = 0;   // kModCtrl | kModShift | kModAlt
    std::int32_t VirtualKey = 0;  // Windows virtual-key code
    CommandId Command = CommandId::None;

    bool operator==(const KeyBinding&) const = default;
};
static_assert(sizeof(KeyBinding) == 12, "three 32-bit integers");

struct CommandInfo {
    CommandId Id;
    const wchar_t* Name;         // the key of the command in [Keys]
    const wchar_t* DefaultKeys;  // a key list; empty for Find, whose key comes from SearchKey
    bool Configurable;           // only these are read from [Keys]
};

inline constexpr wchar_t kKeysSection[] = L"Keys";
inline constexpr std::size_t kCommandCount = 21;

// clang-format off
inline constexpr auto kCommandTable = std::to_array<CommandInfo>({
    {CommandId::Edit, L"Edit", L"F4", false},
    {CommandId::Copy, L"Copy", L"Ctrl+C", false},
    {CommandId::SelectAll, L"SelectAll", L"Ctrl+A", false},
    {CommandId::GoToLine, L"GoToLine", L"Ctrl+G", true},
    {CommandId::ZoomIn, L"ZoomIn", L"Ctrl+=,Ctrl+NumPlus", false},
    {CommandId::ZoomOut, L"ZoomOut", L"Ctrl+-,Ctrl+NumMinus", false},
    {CommandId::ZoomReset, L"ZoomReset", L"Ctrl+0,Ctrl+Num0", false},
    {CommandId::Find, L"Find", L"", false},
    {CommandId::GoToBracket, L"GoToBracket", L"Ctrl+B", true},
    {CommandId::SelectToBracket, L"SelectToBracket", L"Ctrl+Alt+B", true},
    {CommandId::ToggleFormat, L"ToggleFormat", L"Ctrl+Shift+B", true},
    {CommandId::ToggleWrap, L"ToggleWrap", L"W", true},
    {CommandId::About, L"About", L"F1", false},
    {CommandId::FindNext, L"FindNext", L"F3", false},
    {CommandId::FindPrev, L"FindPrev", L"Shift+F3", false},
    {CommandId::FoldBlock, L"FoldBlock", L"Ctrl+Shift+[,Ctrl+Shift+=,Ctrl+Shift+NumMinus", true},
    {CommandId::UnfoldBlock, L"UnfoldBlock", L"Ctrl+Shift+],Ctrl+Shift+\\,Ctrl+Shift+NumPlus", true},
    {CommandId::ToggleFoldBlock, L"ToggleFoldBlock", L"Ctrl+Shift+/", true},
    {CommandId::FoldAll, L"FoldAll", L"Ctrl+Alt+[,Ctrl+Alt+=,Ctrl+Alt+NumMinus", true},
    {CommandId::UnfoldAll, L"UnfoldAll", L"Ctrl+Alt+],Ctrl+Alt+\\,Ctrl+Alt+NumPlus", true},
    {CommandId::ToggleFoldAll, L"ToggleFoldAll", L"Ctrl+Alt+/", true},
});
// clang-format on

struct KeyName {
    const wchar_t* Name;  // compared without regard to case
    std::int32_t Code;
};

inline constexpr std::size_t kKeyNameCount = 39;

// clang-format off
inline constexpr auto kKeyNameTable = std::to_array<KeyName>({
    {L"Enter", 13}, {L"Return", 13}, {L"Tab", 9}, {L"Space", 32}, {L"Esc", 27}, {L"Escape", 27},
    {L"Home", 36}, {L"End", 35}, {L"PgUp", 33}, {L"PgDn", 34}, {L"PageUp", 33}, {L"PageDown", 34},
    {L"Up", 38}, {L"Down", 40}, {L"Left", 37}, {L"Right", 39}, {L"Ins", 45}, {L"Insert", 45},
    {L"Del", 46}, {L"Delete", 46}, {L"Back", 8}, {L"Backspace", 8}, {L"NumPlus", 107}, {L"NumMinus", 109},
    {L"NumMul", 106}, {L"NumDiv", 111}, {L"Plus", 187}, {L"Minus", 189}, {L"Comma", 188}, {L"Period", 190},
    {L"Oem1", 186}, {L"Oem2", 191}, {L"Oem3", 192}, {L"Oem4", 219}, {L"Oem5", 220}, {L"Oem6", 221},
    {L"Oem7", 222}, {L"Oem8", 223}, {L"Oem102", 226},
});
// clang-format on

namespace detail {
constexpr bool CommandsInIdOrder()
{
    for (std::size_t i = 0; i < kCommandTable.size(); ++i)
        if (static_cast<std::size_t>(kCommandTable[i].Id) != i + 1) return false;
    return true;
}
} // namespace detail
static_assert(kCommandTable.size() == kCommandCount);
static_assert(kKeyNameTable.size() == kKeyNameCount);
static_assert(detail::CommandsInIdOrder(), "kCommandTable must follow CommandId from 1");

// The table row of a command; null for None and unknown values.
const CommandInfo* CommandInfoOf(CommandId id);

// One key: modifiers and a key name joined by '+' ("Ctrl+Shift+B", "Ctrl++", "Alt+F5"). On
// failure both outputs are 0. A modifier named twice counts once.
bool ParseKey(std::wstring_view text, std::int32_t& modifiers, std::int32_t& virtualKey);

// Appends a binding of command for every key of a comma-separated list that parses (a comma
// right after '+' belongs to the key) and answers how many did; others are skipped silently.
int ParseKeyList(std::wstring_view list, CommandId command, std::vector<KeyBinding>& bindings);

// A viewer's bindings: first the keys that [Keys] gives the configurable commands, in command
// order and list order, then the defaults of every command that keeps them. The Find key is
// Ctrl (plus Shift) and searchKeyChar ('A'..'Z', '0'..'9'; 0 = none), as read from SearchKey.
// [Keys] is read only once the settings path is settled.
std::vector<KeyBinding> LoadKeyBindings(std::int32_t searchKeyChar, bool searchKeyShift);

// The modifier keys held down, from the key state of the calling thread's current message.
std::int32_t HeldModifiers();

// The command of the first binding with this code and exactly these modifiers; None when none.
CommandId CommandForKey(const std::vector<KeyBinding>& bindings, std::int32_t virtualKey, std::int32_t modifiers);

// As above with the modifiers held down now.
CommandId CommandForKey(const std::vector<KeyBinding>& bindings, std::int32_t virtualKey);

// The display text of a key without modifiers: letters, digits, F keys and the numeric-pad keys
// by fixed names, other keys by the keyboard layout's character or key name; "?" when the layout
// names none.
std::wstring KeyDisplayText(std::int32_t virtualKey);

// The display text of the command's first binding, for menus and tooltips, modifiers in the
// interface language; a leading tab when asked. Empty (without the tab) when the command has no
// binding.
std::wstring ShortcutText(const std::vector<KeyBinding>& bindings, CommandId command, bool leadingTab);

} // namespace orlix
