// Key bindings: the command table, the text form of keys and key lists, the bindings built from
// the defaults, [Keys] and the Find key, the lookup with exact modifiers, and the display text of
// shortcuts (layout-dependent names compared with what the system itself reports).
#include "ChildProcess.h"
#include "SettingsTestSupport.h"

#include "plugin/KeyBindings.h"
#include "plugin/Settings.h"
#include "uilang/PluginModule.h"
#include "uilang/UiText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orlix {
namespace {

using test::SettingsScope;
using test::Utf16File;

// Puts the lines under a [Keys] header and turns them into the bytes of a UTF-16 settings file,
// which is the form SettingsScope is given.
std::string KeysFile(std::wstring_view lines) { return Utf16File(L"[Keys]\r\n" + std::wstring(lines)); }

// The bindings of a viewer made with the settings file holding these [Keys] lines.
std::vector<KeyBinding> BindingsWithKeys(std::wstring_view lines, std::wstring_view searchKey = L"Ctrl+Shift+F")
{
    // The bytes live in a local declared before the scope because the scope gets only their
    // address. They must last until LoadKeyBindings has read them.
    const std::string bytes = KeysFile(lines);
    SettingsScope scope(&bytes);
    // ParseSearchKey turns the Find key text into its character and Shift flag; the default
    // "Ctrl+Shift+F" gives F with Shift set.
    const SearchKeyChoice find = ParseSearchKey(searchKey);
    // Called while the scope is still open, so the [Keys] lines written above are what it reads.
    return LoadKeyBindings(find.KeyChar, find.Shift);
}

std::vector<KeyBinding> DefaultBindings()
{
    // With the settings place reset, no settings file is read, so only the built-in keys apply;
    // Find gets F with Shift.
    ResetSettingsPathForTesting();
    return LoadKeyBindings(L'F', true);
}

TEST(CommandTable, NamesInOrderAndEveryDefaultKeyParses)
{
    // The expected names in command-id order. names[i] belongs to id i + 1, because id 0 is None
    // and has no row.
    const wchar_t* const names[] = {
        L"Edit", L"Copy", L"SelectAll", L"GoToLine", L"ZoomIn", L"ZoomOut", L"ZoomReset",
        L"Find", L"GoToBracket", L"SelectToBracket", L"ToggleFormat", L"ToggleWrap", L"About", L"FindNext",
        L"FindPrev", L"FoldBlock", L"UnfoldBlock", L"ToggleFoldBlock", L"FoldAll", L"UnfoldAll", L"ToggleFoldAll",
    };
    // Tying the list to kCommandCount keeps the loop in range. A new command fails here until its
    // name is added.
    ASSERT_EQ(std::size(names), kCommandCount);
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        const CommandInfo* info = CommandInfoOf(static_cast<CommandId>(i + 1));
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->Name, names[i]);
        // A default key that failed to parse would silently leave its command without that key.
        const std::wstring keys = info->DefaultKeys;
        // Pieces are counted as commas plus one, so "A, B" gives two. This holds only while no
        // default is the comma key itself: "Ctrl+," would count two pieces but parse as one.
        const int pieces = keys.empty() ? 0 : 1 + int(std::count(keys.begin(), keys.end(), L','));
        std::vector<KeyBinding> bindings;
        // ParseKeyList returns how many keys it parsed, so an equal count means every piece of the
        // default parsed.
        EXPECT_EQ(ParseKeyList(keys, info->Id, bindings), pieces) << info->Name;
    }
    EXPECT_EQ(CommandInfoOf(CommandId::None), nullptr);
    // 22 is one past the last of the 21 commands; it and the negative value must give null, as
    // None does.
    EXPECT_EQ(CommandInfoOf(static_cast<CommandId>(22)), nullptr);
    EXPECT_EQ(CommandInfoOf(static_cast<CommandId>(-1)), nullptr);

    std::wstring configurable;
    // Only rows marked Configurable can be set in [Keys]. One string in table order pins both the
    // set and its order; Copy and Find are absent, as the KeysSection cases expect.
    for (const CommandInfo& row : kCommandTable)
        if (row.Configurable) configurable += std::wstring(row.Name) + L" ";
    EXPECT_EQ(configurable, L"GoToLine GoToBracket SelectToBracket ToggleFormat ToggleWrap FoldBlock UnfoldBlock "
                            L"ToggleFoldBlock FoldAll UnfoldAll ToggleFoldAll ");
}

TEST(ParseKey, ModifiersAndKeyNames)
{
    struct Case {
        const wchar_t* Text;
        bool Ok;
        // A bit set, as the cases show: Ctrl is 1, Shift 2 and Alt 4, so "Ctrl+Shift+B" gives 3
        // and "SHIFT+ALT+7" gives 6.
        std::int32_t Modifiers;
        // Letters come out upper case however they are written, so "ctrl+alt+b" gives 'B'.
        std::int32_t Key;
    };
    // F keys run from F1 (112) to F24 (135), and leading zeros are allowed; F0, F25, trailing
    // letters and an overflowing number fail. A plus after another part is the plus key 187, the
    // same code "=" gives, so "Ctrl++" is Ctrl with that key. Two letters, only modifiers, an
    // unknown modifier or an unnamed character all fail.
    const Case cases[] = {
        {L"Ctrl+Shift+B", true, 3, 'B'},
        {L"ctrl+alt+b", true, 5, 'B'},
        {L" Strg + Umschalt + x ", true, 3, 'X'},
        {L"SHIFT+ALT+7", true, 6, '7'},
        {L"W", true, 0, 'W'},
        {L"Ctrl+Ctrl+A", true, 1, 'A'},  // named twice, still only Ctrl
        {L"Ctrl++A", true, 1, 'A'},      // the empty part is dropped
        {L"Alt+F5", true, 4, 116},
        {L"F1", true, 0, 112},
        {L"f24", true, 0, 135},
        {L"F01", true, 0, 112},
        {L"F", true, 0, 'F'},
        {L"F0", false, 0, 0},
        {L"F25", false, 0, 0},
        {L"F1x", false, 0, 0},
        {L"F99999999999999999999", false, 0, 0},
        {L"Num0", true, 0, 96},
        {L"nUm9", true, 0, 105},
        {L"Num10", false, 0, 0},
        {L"NumX", false, 0, 0},
        {L"Ctrl+NumPlus", true, 1, 107},
        {L"numdiv", true, 0, 111},
        {L"Ctrl+Alt+Delete", true, 5, 46},
        {L"pagedown", true, 0, 34},
        {L"ESCAPE", true, 0, 27},
        {L"Oem102", true, 0, 226},
        {L"Ctrl++", true, 1, 187},
        {L"Ctrl+ +  ", true, 1, 187},
        {L"+", true, 0, 187},
        {L"Ctrl+,", true, 1, 188},
        {L"Ctrl+=", true, 1, 187},
        {L"Ctrl+-", true, 1, 189},
        {L"\\", true, 0, 220},
        {L"`", true, 0, 192},
        {L"'", true, 0, 222},
        {L";", true, 0, 186},
        {L"Ctrl+Shift+[", true, 3, 219},
        {L"Ctrl+Shift+]", true, 3, 221},
        {L"Ctrl+/", true, 1, 191},
        {L"Shift+.", true, 2, 190},
        {L"Ctrl+$", false, 0, 0},
        {L"Ctrl+\u00E4", false, 0, 0},
        {L"Hyper+W", false, 0, 0},
        {L"Ctrl+Shift", false, 0, 0},
        {L"Ctrl+AB", false, 0, 0},
        {L"", false, 0, 0},
        {L"   ", false, 0, 0},
        {L"Ctrl+ +x", true, 1, 'X'},  // a blank part is dropped as well
    };
    for (const Case& c : cases) {
        // Both start at -1 to show that ParseKey writes them every time, zeros included when it
        // fails.
        std::int32_t modifiers = -1, key = -1;
        // PrintToString makes the wide text readable in the failure message, blanks and non-ASCII
        // characters included.
        EXPECT_EQ(ParseKey(c.Text, modifiers, key), c.Ok) << testing::PrintToString(std::wstring(c.Text));
        EXPECT_EQ(modifiers, c.Modifiers) << testing::PrintToString(std::wstring(c.Text));
        EXPECT_EQ(key, c.Key) << testing::PrintToString(std::wstring(c.Text));
    }
}

TEST(ParseKeyList, CommasAfterPlusBelongToTheKey)
{
    struct Case {
        const wchar_t* List;
        std::vector<KeyBinding> Expected;
    };
    // One command for every case, so the expected bindings differ only in their keys.
    const CommandId c = CommandId::FoldAll;
    // In "Ctrl+,, Alt+F5" the first comma is the key and the second separates. Pieces that fail,
    // such as "bogus", and empty pieces are skipped while the rest are kept.
    const Case cases[] = {
        {L"Ctrl+,, Alt+F5", {{1, 188, c}, {4, 116, c}}},
        {L"Ctrl++ ,Ctrl+-", {{1, 187, c}, {1, 189, c}}},
        // The comma right after the plus key is taken into that key, which then fails.
        {L"Ctrl++,Ctrl+-", {}},
        {L"Ctrl+C, bogus ,F3", {{1, 'C', c}, {0, 114, c}}},
        {L"A,,B,", {{0, 'A', c}, {0, 'B', c}}},
        {L"Ctrl+,", {{1, 188, c}}},
        {L"Hyper+W", {}},
        {L",", {}},
        {L"", {}},
    };
    for (const Case& test : cases) {
        std::vector<KeyBinding> bindings{{2, 'Z', CommandId::Copy}};  // appended to, never replaced
        // The count covers only the bindings this call added, not the one already present.
        const int parsed = ParseKeyList(test.List, c, bindings);
        EXPECT_EQ(parsed, int(test.Expected.size())) << testing::PrintToString(std::wstring(test.List));
        std::vector<KeyBinding> expected{{2, 'Z', CommandId::Copy}};
        // The binding already present, then the parsed keys in list order.
        expected.insert(expected.end(), test.Expected.begin(), test.Expected.end());
        EXPECT_EQ(bindings, expected) << testing::PrintToString(std::wstring(test.List));
    }
}

TEST(LoadKeyBindings, DefaultsWithoutSettingsFile)
{
    const std::vector<KeyBinding> bindings = DefaultBindings();
    // 32 bindings for 21 commands, since some keys serve twice. Numpad plus (107) gives ZoomIn
    // with Ctrl and UnfoldBlock with Ctrl+Shift.
    EXPECT_EQ(bindings.size(), 32u);
    EXPECT_EQ(CommandForKey(bindings, 'B', kModCtrl), CommandId::GoToBracket);
    EXPECT_EQ(CommandForKey(bindings, 'W', 0), CommandId::ToggleWrap);
    EXPECT_EQ(CommandForKey(bindings, 'F', kModCtrl | kModShift), CommandId::Find);
    EXPECT_EQ(CommandForKey(bindings, 107, kModCtrl), CommandId::ZoomIn);
    EXPECT_EQ(CommandForKey(bindings, 107, kModCtrl | kModShift), CommandId::UnfoldBlock);
    EXPECT_EQ(CommandForKey(bindings, 220, kModCtrl | kModAlt), CommandId::UnfoldAll);
    EXPECT_EQ(CommandForKey(bindings, 114, kModShift), CommandId::FindPrev);
    // Defaults are in command order.
    for (std::size_t i = 1; i < bindings.size(); ++i)
        EXPECT_LE(int(bindings[i - 1].Command), int(bindings[i].Command));

    // Without a Find character, Find has no key at all.
    const std::vector<KeyBinding> noFind = LoadKeyBindings(0, true);
    // Leaving Find out drops exactly one binding, from 32 to 31.
    EXPECT_EQ(noFind.size(), 31u);
    // With no binding the text stays empty, even when the leading tab is asked for.
    EXPECT_EQ(ShortcutText(noFind, CommandId::Find, true), L"");
    // With Shift false the Find key is Ctrl alone. It sits at index 10 because defaults follow
    // command order, and the seven commands from Edit to ZoomReset hold ten bindings.
    EXPECT_EQ(LoadKeyBindings(L'K', false)[10], (KeyBinding{kModCtrl, 'K', CommandId::Find}));
}

TEST(LoadKeyBindings, KeysSection)
{
    // A key press to look up and the command it must find; None means no binding answers it.
    struct Probe {
        std::int32_t Modifiers;
        std::int32_t Key;
        CommandId Expected;
    };
    struct Case {
        const char* Name;
        const wchar_t* Lines;
        std::vector<Probe> Probes;
    };
    const std::int32_t ctrl = kModCtrl, alt = kModAlt;
    // A [Keys] value replaces the command's defaults. "None", an empty value or blanks leave the
    // command with no key, while a value with no parsable key keeps the defaults. A partly
    // parsable list keeps only its good keys. Copy and Find lines are ignored, and command names
    // match in any case.
    const Case cases[] = {
        {"no [Keys] lines", L"",
         {{ctrl, 'B', CommandId::GoToBracket}, {0, 'W', CommandId::ToggleWrap}, {ctrl, 'G', CommandId::GoToLine}}},
        // The user's key comes first; GoToBracket keeps its default Ctrl+B, now never reached.
        {"GoToLine on Ctrl+B", L"GoToLine=Ctrl+B\r\n",
         {{ctrl, 'B', CommandId::GoToLine}, {ctrl, 'G', CommandId::None}}},
        {"ToggleWrap None", L"ToggleWrap=None\r\n", {{0, 'W', CommandId::None}}},
        {"ToggleWrap none in lower case", L"ToggleWrap=  none  \r\n", {{0, 'W', CommandId::None}}},
        {"ToggleWrap empty", L"ToggleWrap=\r\n", {{0, 'W', CommandId::None}}},
        {"ToggleWrap blanks", L"ToggleWrap=    \r\n", {{0, 'W', CommandId::None}}},
        {"ToggleWrap unparsable keeps the default", L"ToggleWrap=Hyper+W\r\n", {{0, 'W', CommandId::ToggleWrap}}},
        {"FoldAll with the comma key", L"FoldAll=Ctrl+,, Alt+F5\r\n",
         {{ctrl, 188, CommandId::FoldAll}, {alt, 116, CommandId::FoldAll}, {ctrl | alt, 219, CommandId::None}}},
        {"Copy is not configurable", L"Copy=Ctrl+K\r\n", {{ctrl, 'C', CommandId::Copy}, {ctrl, 'K', CommandId::None}}},
        {"Find is not configurable", L"Find=Ctrl+K\r\n", {{ctrl, 'K', CommandId::None}}},
        {"partly parsable list keeps only its keys", L"ToggleFoldAll=Hyper+X, Q\r\n",
         {{0, 'Q', CommandId::ToggleFoldAll}, {ctrl | alt, 191, CommandId::None}}},
        {"names compare without regard to case", L"gotoline=Ctrl+L\r\n", {{ctrl, 'L', CommandId::GoToLine}}},
    };
    for (const Case& c : cases) {
        // Each case gets its own settings file through BindingsWithKeys, so no case sees another's
        // [Keys] lines.
        const std::vector<KeyBinding> bindings = BindingsWithKeys(c.Lines);
        for (const Probe& p : c.Probes)
            EXPECT_EQ(CommandForKey(bindings, p.Key, p.Modifiers), p.Expected)
                << c.Name << ": modifiers " << p.Modifiers << " key " << p.Key;
    }
}

TEST(LoadKeyBindings, UserKeysFirstInCommandAndListOrder)
{
    // The file lists ToggleWrap before GoToLine; the bindings follow the command table.
    const std::vector<KeyBinding> bindings =
        BindingsWithKeys(L"ToggleWrap=Q\r\nGoToLine=Ctrl+L, Ctrl+J\r\nGoToBracket=None\r\n");
    // Four bindings are read by index below, so a shorter list must stop the test here.
    ASSERT_GE(bindings.size(), 4u);
    EXPECT_EQ(bindings[0], (KeyBinding{kModCtrl, 'L', CommandId::GoToLine}));
    EXPECT_EQ(bindings[1], (KeyBinding{kModCtrl, 'J', CommandId::GoToLine}));
    EXPECT_EQ(bindings[2], (KeyBinding{0, 'Q', CommandId::ToggleWrap}));
    // The remaining defaults follow the user keys in command order, beginning with Edit's F4
    // (115).
    EXPECT_EQ(bindings[3], (KeyBinding{0, 115, CommandId::Edit}));
    // 32 defaults less GoToLine, GoToBracket and ToggleWrap, plus three user keys.
    EXPECT_EQ(bindings.size(), 32u);
    // Only a command's first binding is shown, so Ctrl+J does not appear.
    EXPECT_EQ(ShortcutText(bindings, CommandId::GoToLine, false), L"Ctrl+L");
    // GoToBracket=None left the command with no binding, so its text is empty.
    EXPECT_EQ(ShortcutText(bindings, CommandId::GoToBracket, false), L"");
}

TEST(LoadKeyBindings, LongValueIsCutAt255Characters)
{
    // F5 starts at the 255th character and loses its digit.
    std::wstring value;
    // 84 copies of "A, " fill 252 characters and the two blanks reach 254. So 'F' is character
    // 255, and '5' would be 256, beyond the cut.
    for (int i = 0; i < 84; ++i) value += L"A, ";
    value += L"  F5";
    const std::vector<KeyBinding> bindings = BindingsWithKeys(L"ToggleWrap=" + value + L"\r\n");
    EXPECT_EQ(CommandForKey(bindings, 'A', 0), CommandId::ToggleWrap);
    // After the cut, "F" parses as the letter key, so F5 (116) has no command while F has one.
    EXPECT_EQ(CommandForKey(bindings, 116, 0), CommandId::None);
    EXPECT_EQ(CommandForKey(bindings, 'F', 0), CommandId::ToggleWrap);
}

TEST(CommandForKey, ExactModifiersAndFirstMatch)
{
    // Two bindings share Ctrl+G to show that the lookup takes the first one in the list.
    const std::vector<KeyBinding> bindings{
        {kModCtrl, 'G', CommandId::GoToLine},
        {kModCtrl, 'G', CommandId::GoToBracket},
        {0, 'W', CommandId::ToggleWrap},
    };
    EXPECT_EQ(CommandForKey(bindings, 'G', kModCtrl), CommandId::GoToLine);
    // Modifiers must match exactly: an extra Shift or a missing Ctrl finds nothing.
    EXPECT_EQ(CommandForKey(bindings, 'G', kModCtrl | kModShift), CommandId::None);
    EXPECT_EQ(CommandForKey(bindings, 'G', 0), CommandId::None);
    EXPECT_EQ(CommandForKey(bindings, 'W', kModShift), CommandId::None);
    EXPECT_EQ(CommandForKey(bindings, 'W', 0), CommandId::ToggleWrap);
    EXPECT_EQ(CommandForKey({}, 'W', 0), CommandId::None);
}

TEST(CommandForKey, ModifiersHeldDown)
{
    // The thread's keyboard state is saved and put back at the end, because SetKeyboardState
    // changes what later code reads for held keys.
    BYTE saved[256] = {};
    ASSERT_TRUE(GetKeyboardState(saved));
    const std::vector<KeyBinding> bindings{{kModCtrl, 'G', CommandId::GoToLine}, {kModShift | kModAlt, 'G', CommandId::About}};
    struct Case {
        std::vector<int> Held;
        CommandId Expected;
    };
    const Case cases[] = {
        {{VK_CONTROL}, CommandId::GoToLine},
        {{VK_CONTROL, VK_SHIFT}, CommandId::None},
        {{VK_SHIFT, VK_MENU}, CommandId::About},
        {{}, CommandId::None},
    };
    for (const Case& c : cases) {
        BYTE state[256] = {};
        // The high bit 0x80 marks a key as down in the keyboard state array.
        for (const int key : c.Held) state[key] = 0x80;
        ASSERT_TRUE(SetKeyboardState(state));
        std::int32_t expectedBits = 0;
        // VK_MENU is the Alt key, so each held key maps to one modifier bit.
        for (const int key : c.Held) expectedBits |= key == VK_CONTROL ? kModCtrl : key == VK_SHIFT ? kModShift : kModAlt;
        EXPECT_EQ(HeldModifiers(), expectedBits);
        // Without modifiers given, CommandForKey uses the held ones with the same exact match, so
        // Ctrl with Shift misses the Ctrl-only binding.
        EXPECT_EQ(CommandForKey(bindings, 'G'), c.Expected);
    }
    SetKeyboardState(saved);
}

// What the layout gives for a key: its character above the blank, else its key name.
std::wstring SystemKeyText(UINT virtualKey, bool extended)
{
    // MAPVK_VK_TO_CHAR gives the unshifted character in the low word, and the mask drops the flag
    // bits above it. Anything at or below the blank, including 0 for keys with no character, falls
    // through to the key name.
    const wchar_t c = wchar_t(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_CHAR) & 0xFFFF);
    if (c > L' ') return std::wstring(1, c);
    // GetKeyNameTextW takes the scan code in bits 16 to 23 and the extended flag in bit 24.
    // Without that flag, a navigation key is named as the numeric-pad key that shares its scan
    // code.
    const LONG data = LONG((MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC) & 0xFF) << 16 | (extended ? 1u << 24 : 0u));
    wchar_t name[40] = {};
    const int n = GetKeyNameTextW(data, name, 40);
    // "?" when no name comes back, the same text KeyDisplayText gives for keys it cannot name.
    return n > 0 ? std::wstring(name, n) : L"?";
}

TEST(KeyDisplayText, FixedNames)
{
    struct Case {
        std::int32_t Key;
        const wchar_t* Text;
    };
    // Letters, digits, F keys and numeric-pad keys have fixed names on any layout. 0, 255,
    // negative and very large values all give "?".
    const Case cases[] = {
        {'A', L"A"}, {'Z', L"Z"}, {'0', L"0"}, {'9', L"9"}, {112, L"F1"}, {123, L"F12"}, {135, L"F24"},
        {96, L"Num0"}, {105, L"Num9"}, {107, L"Num+"}, {109, L"Num-"}, {106, L"Num*"}, {111, L"Num/"},
        {0, L"?"}, {255, L"?"}, {-5, L"?"}, {100000, L"?"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyDisplayText(c.Key), c.Text) << c.Key;
}

TEST(KeyDisplayText, LayoutCharactersAndKeyNames)
{
    struct Case {
        std::int32_t Key;
        bool Extended;
    };
    // The punctuation keys are named by their layout character and the rest by the system key
    // name. Only the navigation block is marked extended.
    const Case cases[] = {
        {VK_OEM_4, false}, {VK_OEM_PLUS, false}, {VK_OEM_COMMA, false}, {VK_OEM_2, false}, {VK_OEM_5, false},
        {VK_RETURN, false}, {VK_SPACE, false}, {VK_TAB, false}, {VK_ESCAPE, false}, {VK_BACK, false},
        {VK_HOME, true}, {VK_END, true}, {VK_PRIOR, true}, {VK_NEXT, true}, {VK_LEFT, true}, {VK_UP, true},
        {VK_RIGHT, true}, {VK_DOWN, true}, {VK_INSERT, true}, {VK_DELETE, true},
    };
    for (const Case& c : cases) {
        const std::wstring text = KeyDisplayText(c.Key);
        // The expectation is built at run time from what the system reports for the current
        // layout.
        EXPECT_EQ(text, SystemKeyText(UINT(c.Key), c.Extended)) << c.Key;
        EXPECT_FALSE(text.empty()) << c.Key;
    }
    // On a US layout the Oem4 key is the bracket.
    if (MapVirtualKeyW(VK_OEM_4, MAPVK_VK_TO_CHAR) == L'[') {
        EXPECT_EQ(KeyDisplayText(VK_OEM_4), L"[");
    }
    // The navigation keys are told apart from the numeric pad that shares their scan codes.
    const std::wstring home = KeyDisplayText(VK_HOME), pad7 = SystemKeyText(VK_HOME, false);
    // Skipped when either name is "?", since two unknown names would compare equal and prove
    // nothing.
    if (home != L"?" && pad7 != L"?") {
        EXPECT_NE(home, pad7);
    }
}

TEST(ShortcutText, FirstBindingWithModifiersInEnglish)
{
    // English names are checked in this process, so German must not be chosen here; German runs in
    // a child process.
    ASSERT_FALSE(GermanUi());
    const std::vector<KeyBinding> bindings = DefaultBindings();
    EXPECT_EQ(ShortcutText(bindings, CommandId::ToggleFormat, false), L"Ctrl+Shift+B");
    // Passing true puts a tab before the text.
    EXPECT_EQ(ShortcutText(bindings, CommandId::ToggleFormat, true), L"\tCtrl+Shift+B");
    EXPECT_EQ(ShortcutText(bindings, CommandId::SelectToBracket, false), L"Ctrl+Alt+B");
    EXPECT_EQ(ShortcutText(bindings, CommandId::FindPrev, false), L"Shift+F3");
    EXPECT_EQ(ShortcutText(bindings, CommandId::Edit, true), L"\tF4");
    // ZoomIn's first binding is Ctrl with the layout's plus key, whose name depends on the layout,
    // so the expectation uses KeyDisplayText.
    EXPECT_EQ(ShortcutText(bindings, CommandId::ZoomIn, false), L"Ctrl+" + KeyDisplayText(VK_OEM_PLUS));
    EXPECT_EQ(ShortcutText(bindings, CommandId::ZoomReset, false), L"Ctrl+0");
    EXPECT_EQ(ShortcutText(bindings, CommandId::None, true), L"");

    // With the Find key "Shift+G", Find shows as Ctrl+Shift+G: Ctrl is always part of the Find
    // binding, and the flag adds Shift.
    const std::vector<KeyBinding> custom = BindingsWithKeys(L"ToggleWrap=None\r\nGoToLine=Alt+NumPlus\r\n", L"Shift+G");
    EXPECT_EQ(ShortcutText(custom, CommandId::Find, false), L"Ctrl+Shift+G");
    // Alt with numeric-pad plus shows "Num+", that key's fixed name.
    EXPECT_EQ(ShortcutText(custom, CommandId::GoToLine, false), L"Alt+Num+");
    // ToggleWrap=None removed the key, so no tab is added either.
    EXPECT_EQ(ShortcutText(custom, CommandId::ToggleWrap, true), L"");
}

TEST(ShortcutText, GermanInAFreshProcess)
{
    // The interface language is chosen once per process.
    const test::ChildResult german = test::RunChildTest("ShortcutTextChild.DISABLED_German", {});
    EXPECT_TRUE(german.Passed()) << german.Output;
}

TEST(ShortcutTextChild, DISABLED_German)
{
    test::TempFolder plugin;
    SetPluginModuleFile(plugin.Path() + L"\\Orlix.wlx64");
    // This override puts the child's interface in German, as the expected "Strg" and "Umschalt"
    // confirm; Alt keeps its name.
    SetUserUiLanguageOverride(0x0407);
    // No settings file is read, so the defaults apply with Find on Shift+G.
    ResetSettingsPathForTesting();
    const SearchKeyChoice find = ParseSearchKey(L"Shift+G");
    const std::vector<KeyBinding> bindings = LoadKeyBindings(find.KeyChar, find.Shift);
    EXPECT_EQ(ShortcutText(bindings, CommandId::Find, false), L"Strg+Umschalt+G");
    EXPECT_EQ(ShortcutText(bindings, CommandId::SelectToBracket, true), L"\tStrg+Alt+B");
    EXPECT_EQ(ShortcutText(bindings, CommandId::FindPrev, false), L"Umschalt+F3");
    SetPluginModuleFile(L"");
}

} // namespace
} // namespace orlix
