/*
 * Turns the key texts of Orlix.ini into bindings and back into display text. LoadKeyBindings walks
 * kCommandTable and reads each configurable command's [Keys] line. Each line goes through
 * ParseKeyList, ParseKey, ModifierOf and KeyCodeOf, and the command table's defaults are used when
 * the line gives nothing. CommandForKey scans the result for the first exact match, so the order
 * LoadKeyBindings builds decides which binding wins a shared key. KeyDisplayText and ShortcutText
 * turn a binding back into text.
 */
#include "plugin/KeyBindings.h"

#include "defs/TextFunctions.h"
#include "plugin/Settings.h"
#include "uilang/AsciiCase.h"
#include "uilang/UiText.h"
#include "view/KeyboardInput.h"

#include <windows.h>

#include <algorithm>

namespace orlix {
namespace {

// The default of a [Keys] read that no value can equal: it tells a missing line from an empty one.
constexpr wchar_t kMissingLine[] = L"\x01";
// GetKeyNameTextW writes at most this many characters, the null included.
constexpr int kKeyNameChars = 40;
// F1 to F24 and Num0 to Num9 as virtual-key codes.
constexpr std::int32_t kFirstFunctionKey = 112;
constexpr std::int32_t kFunctionKeyCount = 24;
constexpr std::int32_t kFirstNumPadDigit = 96;
// Virtual-key codes are bytes; 0 and 255 name no key.
constexpr std::int32_t kLastVirtualKey = 254;

struct PunctuationKey {
    wchar_t Character;
    std::int32_t Code;
};
// The keys of these characters on the US layout.
constexpr auto kPunctuationKeys = std::to_array<PunctuationKey>({
    {L'\'', 222}, {L'+', 187}, {L'=', 187}, {L',', 188}, {L'-', 189}, {L'.', 190},
    {L'/', 191}, {L';', 186}, {L'[', 219}, {L'\\', 220}, {L']', 221}, {L'`', 192},
});
static_assert(kPunctuationKeys.size() == 12);


// Uses the end of TrimView's result as an offset into text, so trailing blanks are dropped while
// leading ones stay for ParseKey's parts to trim.
std::wstring_view TrimEnd(std::wstring_view text)
{
    const std::wstring_view trimmed = TrimView(text);
    return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

// The modifier bit of a part, 0 when the part names no modifier.
std::int32_t ModifierOf(std::wstring_view part)
{
    // The German names are accepted as well, matching the Strg+ and Umschalt+ that ShortcutText
    // shows in the German interface.
    if (EqualsAsciiNoCase(part, L"Ctrl") || EqualsAsciiNoCase(part, L"Strg")) return kModCtrl;
    if (EqualsAsciiNoCase(part, L"Shift") || EqualsAsciiNoCase(part, L"Umschalt")) return kModShift;
    if (EqualsAsciiNoCase(part, L"Alt")) return kModAlt;
    return 0;
}

// F1..F24 with any number of leading zeros; 0 for anything else.
std::int32_t FunctionKeyCode(std::wstring_view name)
{
    if (name.size() < 2 || AsciiUpper(name[0]) != L'F') return 0;
    std::int32_t number = 0;
    for (const wchar_t c : name.substr(1)) {
        if (!IsAsciiDigit(c)) return 0;
        number = number * 10 + (c - L'0');
        if (number > kFunctionKeyCount) return 0;  // also keeps a long run of digits from overflowing
    }
    // "F05" gives 5 and code 112 - 1 + 5 = 116; "F0" and "F00" give 0 and so no key.
    return number >= 1 ? kFirstFunctionKey - 1 + number : 0;
}

std::int32_t KeyCodeOf(std::wstring_view name)
{
    // Named keys come first, so a name in the table never reaches the rules below. A single letter
    // maps to its upper case, so "b" gives 66 like "B".
    for (const KeyName& row : kKeyNameTable)
        if (EqualsAsciiNoCase(name, row.Name)) return row.Code;
    if (name.size() == 1) {
        const wchar_t c = name[0];
        if (IsAsciiLetter(c) || IsAsciiDigit(c)) return AsciiUpper(c);
        for (const PunctuationKey& key : kPunctuationKeys)
            if (key.Character == c) return key.Code;
        return 0;
    }
    // Only names of two or more characters get here; a lone "F" is the letter key above.
    if (AsciiUpper(name[0]) == L'F') return FunctionKeyCode(name);
    // "Num7" gives 96 + 7 = 103.
    if (name.size() == 4 && EqualsAsciiNoCase(name.substr(0, 3), L"Num") && IsAsciiDigit(name[3]))
        return kFirstNumPadDigit + (name[3] - L'0');
    return 0;
}

// The value of a command's line in [Keys]; kMissingLine when there is none.
std::wstring ReadKeysLine(const wchar_t* name) { return ReadProfileString(kKeysSection, name, kMissingLine); }

} // namespace

const CommandInfo* CommandInfoOf(CommandId id)
{
    // CommandId counts from 1 and the header asserts that row i holds id i + 1, so None (0) and
    // values past the table get null.
    const auto index = static_cast<std::int32_t>(id);
    if (index < 1 || index > static_cast<std::int32_t>(kCommandCount)) return nullptr;
    return &kCommandTable[static_cast<std::size_t>(index - 1)];
}

bool ParseKey(std::wstring_view text, std::int32_t& modifiers, std::int32_t& virtualKey)
{
    modifiers = 0;
    virtualKey = 0;
    // Trimming first lets "Ctrl++ " still end in '+'. For "Ctrl++" the key name is "+" and "Ctrl+"
    // is left, whose parts are "Ctrl" and an empty one that is skipped.
    text = TrimEnd(text);
    std::wstring_view keyName;
    if (!text.empty() && text.back() == L'+') {
        keyName = L"+";
        text.remove_suffix(1);
    }

    // The parts before the key name, without blanks and empty parts; the key name is the last
    // part unless the text ended in '+'.
    std::vector<std::wstring_view> parts;
    // The bound is inclusive so the part after the last '+' (or the whole text when there is none)
    // is taken too: "Ctrl+Shift+B" gives Ctrl, Shift and B.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(L'+', start);
        if (end == std::wstring_view::npos) end = text.size();
        const std::wstring_view part = TrimView(text.substr(start, end - start));
        if (!part.empty()) parts.push_back(part);
        start = end + 1;
    }
    if (keyName.empty()) {
        if (parts.empty()) return false;
        keyName = parts.back();
        parts.pop_back();
    }

    // The outputs are set only after every part is a modifier and the key name is known, so any
    // failure leaves both at the 0 set above.
    std::int32_t bits = 0;
    for (const std::wstring_view part : parts) {
        const std::int32_t bit = ModifierOf(part);
        if (bit == 0) return false;
        bits |= bit;
    }
    const std::int32_t code = KeyCodeOf(keyName);
    if (code == 0) return false;
    modifiers = bits;
    virtualKey = code;
    return true;
}

int ParseKeyList(std::wstring_view list, CommandId command, std::vector<KeyBinding>& bindings)
{
    int parsed = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= list.size(); ++i) {
        // A comma right after '+' is the key itself. "Ctrl+,,Alt+X" is not cut at the first comma
        // but at the second, giving "Ctrl+," (code 188) and "Alt+X".
        const bool cut = i == list.size() || (list[i] == L',' && !(i > 0 && list[i - 1] == L'+'));
        if (!cut) continue;
        std::int32_t modifiers = 0, virtualKey = 0;
        if (ParseKey(list.substr(start, i - start), modifiers, virtualKey)) {
            bindings.push_back({modifiers, virtualKey, command});
            ++parsed;
        }
        start = i + 1;
    }
    return parsed;
}

std::vector<KeyBinding> LoadKeyBindings(std::int32_t searchKeyChar, bool searchKeyShift)
{
    std::vector<KeyBinding> bindings;
    std::vector<KeyBinding> defaults;
    const SettingsReadScope once;
    const std::wstring path = SettingsPath();
    for (const CommandInfo& row : kCommandTable) {
        std::wstring defaultKeys = row.DefaultKeys;
        // With SearchKey 'F' and no Shift, the Find default becomes "Ctrl+F"; the table's empty
        // default is used only when searchKeyChar is 0.
        if (row.Id == CommandId::Find && searchKeyChar != 0) {
            defaultKeys = searchKeyShift ? L"Ctrl+Shift+" : L"Ctrl+";
            defaultKeys.push_back(static_cast<wchar_t>(searchKeyChar));
        }
        if (!path.empty() && row.Configurable) {
            const std::wstring line = ReadKeysLine(row.Name);
            // A missing line keeps the defaults. An empty line or "None" leaves the command
            // unbound, because continue skips its defaults. A line in which no key parses falls
            // back to the defaults.
            if (line != kMissingLine) {
                const std::wstring_view value = TrimEnd(line);
                if (value.empty() || EqualsAsciiNoCase(value, L"None")) continue;
                if (ParseKeyList(value, row.Id, bindings) > 0) continue;
            }
        }
        ParseKeyList(defaultKeys, row.Id, defaults);
    }
    // Configured keys go before all defaults, so when a default uses the same key as another
    // command's configured key, CommandForKey picks the configured one.
    bindings.insert(bindings.end(), defaults.begin(), defaults.end());
    return bindings;
}

std::int32_t HeldModifiers()
{
    std::int32_t modifiers = 0;
    if (KeyHeld(VK_CONTROL)) modifiers |= kModCtrl;
    if (KeyHeld(VK_SHIFT)) modifiers |= kModShift;
    if (KeyHeld(VK_MENU)) modifiers |= kModAlt;
    return modifiers;
}

CommandId CommandForKey(const std::vector<KeyBinding>& bindings, std::int32_t virtualKey, std::int32_t modifiers)
{
    // Modifiers must match exactly, so a Ctrl+B binding does not answer Ctrl+Shift+B.
    for (const KeyBinding& binding : bindings)
        if (binding.VirtualKey == virtualKey && binding.Modifiers == modifiers) return binding.Command;
    return CommandId::None;
}

CommandId CommandForKey(const std::vector<KeyBinding>& bindings, std::int32_t virtualKey)
{
    return CommandForKey(bindings, virtualKey, HeldModifiers());
}

std::wstring KeyDisplayText(std::int32_t virtualKey)
{
    // Letters and digits are their own virtual-key codes, so the code is the character.
    if ((virtualKey >= L'A' && virtualKey <= L'Z') || (virtualKey >= L'0' && virtualKey <= L'9'))
        return std::wstring(1, static_cast<wchar_t>(virtualKey));
    if (virtualKey >= kFirstFunctionKey && virtualKey < kFirstFunctionKey + kFunctionKeyCount)
        return L"F" + std::to_wstring(virtualKey - (kFirstFunctionKey - 1));
    if (virtualKey >= kFirstNumPadDigit && virtualKey <= kFirstNumPadDigit + 9)
        return L"Num" + std::wstring(1, static_cast<wchar_t>(L'0' + (virtualKey - kFirstNumPadDigit)));
    switch (virtualKey) {
    case VK_ADD: return L"Num+";
    case VK_SUBTRACT: return L"Num-";
    case VK_MULTIPLY: return L"Num*";
    case VK_DIVIDE: return L"Num/";
    default: break;
    }
    // Codes outside 1 to 254 are not passed to MapVirtualKeyW.
    if (virtualKey < 1 || virtualKey > kLastVirtualKey) return L"?";

    const UINT code = static_cast<UINT>(virtualKey);
    // The low word is the character; the top bit only marks a dead key.
    const wchar_t character = static_cast<wchar_t>(MapVirtualKeyW(code, MAPVK_VK_TO_CHAR) & 0xFFFF);
    // Keys with no character (0) or only a control character fall through to the layout's key
    // name.
    if (character > L' ') return std::wstring(1, character);

    // The navigation keys share their scan codes with the numeric pad; the extended bit tells them apart.
    const bool extended = (virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN) || virtualKey == VK_INSERT ||
                          virtualKey == VK_DELETE;
    const UINT scanCode = MapVirtualKeyW(code, MAPVK_VK_TO_VSC);
    // Builds the WM_KEYDOWN-style key data GetKeyNameTextW reads: the scan code in bits 16 to 23
    // and the extended flag in bit 24.
    const LONG keyData = static_cast<LONG>(((scanCode & 0xFF) << 16) | (extended ? 1u << 24 : 0u));
    wchar_t name[kKeyNameChars] = {};
    const int length = GetKeyNameTextW(keyData, name, kKeyNameChars);
    if (length <= 0) return L"?";
    // The length is clamped to the buffer, leaving room for the null.
    return std::wstring(name, static_cast<std::size_t>(std::min(length, kKeyNameChars - 1)));
}

std::wstring ShortcutText(const std::vector<KeyBinding>& bindings, CommandId command, bool leadingTab)
{
    // Only the first binding of the command is shown; because configured keys come first, menus
    // show a configured key over a default.
    const auto binding = std::find_if(bindings.begin(), bindings.end(),
                                      [command](const KeyBinding& b) { return b.Command == command; });
    if (binding == bindings.end()) return {};
    std::wstring text = leadingTab ? L"\t" : L"";
    if (binding->Modifiers & kModCtrl) text += UiText(L"Strg+", L"Ctrl+");
    if (binding->Modifiers & kModShift) text += UiText(L"Umschalt+", L"Shift+");
    if (binding->Modifiers & kModAlt) text += L"Alt+";
    text += KeyDisplayText(binding->VirtualKey);
    return text;
}

} // namespace orlix
