#include "TextWindowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlix {
namespace {

using test::HeldKeys;
using test::InputWatch;
using test::Inside;
using test::kLongDeadlineMs;
using test::NumberedLines;
using test::PostedMessage;
using test::PumpUntil;
using test::PumpUntilCounted;
using test::TextWindowFixture;

// Keys that make no character or a control character, written <Name> in a key string.
struct NamedKey {
    const wchar_t* Name;
    UINT VirtualKey;
    wchar_t Char;  // the WM_CHAR the system sends after the key; 0 = none
    bool Ctrl;
};
constexpr NamedKey kNamedKeys[] = {
    {L"Esc", VK_ESCAPE, 0x1B, false},  {L"Enter", VK_RETURN, L'\r', false}, {L"BS", VK_BACK, 0x08, false},
    {L"Left", VK_LEFT, 0, false},      {L"Right", VK_RIGHT, 0, false},      {L"Up", VK_UP, 0, false},
    {L"Down", VK_DOWN, 0, false},      {L"Home", VK_HOME, 0, false},        {L"End", VK_END, 0, false},
    {L"PgUp", VK_PRIOR, 0, false},     {L"PgDn", VK_NEXT, 0, false},        {L"C-d", 'D', 0x04, true},
    {L"C-u", 'U', 0x15, true},         {L"C-e", 'E', 0x05, true},           {L"C-y", 'Y', 0x19, true},
};

// Feeds keys as the system delivers them: WM_KEYDOWN to VimKeyDown, then the character the
// layout makes to VimChar.
void Type(TextView& view, const std::wstring& keys)
{
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == L'<') {
            const size_t close = keys.find(L'>', i);
            const std::wstring name = keys.substr(i + 1, close - i - 1);
            i = close;
            for (const NamedKey& k : kNamedKeys) {
                if (name != k.Name) continue;
                HeldKeys held(k.Ctrl);
                view.VimKeyDown(k.VirtualKey);
                if (k.Char) view.VimChar(k.Char);
            }
            continue;
        }
        const wchar_t c = keys[i];
        const SHORT scan = VkKeyScanW(c);
        if (scan != -1) {
            HeldKeys held(false, (HIBYTE(scan) & 1) != 0);
            view.VimKeyDown(LOBYTE(scan));
        }
        view.VimChar(c);
    }
}

// A viewer with vim on, the text shown and the caret at cursor.
void Start(TextWindowFixture& f, const std::wstring& text, std::uint64_t cursor)
{
    f.Viewer.VimMode = true;
    f.Viewer.Cursor = true;
    f.Show(text, test::FoldingBraceLang());
    Inside(f.View).Place(cursor);
    Inside(f.View).Vim = VimState{};
    f.View.VimReset();
    f.Viewer.Copied.clear();
}

struct VimRow {
    const wchar_t* Text;
    std::uint64_t From;
    const wchar_t* Keys;
    std::uint64_t Cursor;
    std::int64_t Anchor;  // -1: Anchor = Caret = Cursor
    std::int64_t Caret;
    const wchar_t* Status;
    const wchar_t* Clipboard = L"";
};

constexpr wchar_t kWords[] = L"foo bar_baz, qux\n\nnext line";
constexpr wchar_t kPair[] = L"a\U0001F600b";  // a, the pair at 1 and 2, b
const VimRow kRows[] = {
    // Counts.
    {kWords, 0, L"3w", 13, -1, -1, L"NORMAL"},
    {kWords, 0, L"3", 0, -1, -1, L"NORMAL  3"},
    {kWords, 0, L"2f", 0, -1, -1, L"NORMAL  2f"},
    {L"axbxcx", 0, L"2fx", 3, -1, -1, L"NORMAL"},
    {L"axbxcx", 0, L"5fx", 0, -1, -1, L"NORMAL"},
    {kWords, 0, L"dw", 4, -1, -1, L"NORMAL"},  // editing keys are inert
    {kWords, 2, L"xiapu", 2, -1, -1, L"NORMAL"},
    {kWords, 0, L"3<Esc>w", 4, -1, -1, L"NORMAL"},
    // h, l, space.
    {kWords, 1, L"3h", 0, -1, -1, L"NORMAL"},
    {kWords, 13, L"9l", 15, -1, -1, L"NORMAL"},
    {kWords, 0, L"  ", 2, -1, -1, L"NORMAL"},
    {kWords, 2, L"<Left><BS><Right>", 1, -1, -1, L"NORMAL"},
    // Word motions: punctuation, underscore, empty lines, the text end.
    {kWords, 0, L"w", 4, -1, -1, L"NORMAL"},
    {kWords, 4, L"w", 11, -1, -1, L"NORMAL"},
    {kWords, 13, L"w", 17, -1, -1, L"NORMAL"},
    {kWords, 13, L"2w", 18, -1, -1, L"NORMAL"},
    {kWords, 4, L"W", 13, -1, -1, L"NORMAL"},
    {kWords, 23, L"w", 26, -1, -1, L"NORMAL"},
    {kWords, 0, L"e", 2, -1, -1, L"NORMAL"},
    {kWords, 2, L"e", 10, -1, -1, L"NORMAL"},
    {kWords, 10, L"e", 11, -1, -1, L"NORMAL"},
    {kWords, 4, L"E", 11, -1, -1, L"NORMAL"},
    {kWords, 13, L"e", 15, -1, -1, L"NORMAL"},
    {kWords, 15, L"e", 21, -1, -1, L"NORMAL"},
    {kWords, 23, L"e", 26, -1, -1, L"NORMAL"},
    {kWords, 13, L"b", 11, -1, -1, L"NORMAL"},
    {kWords, 11, L"b", 4, -1, -1, L"NORMAL"},
    {kWords, 13, L"B", 4, -1, -1, L"NORMAL"},
    {kWords, 18, L"b", 17, -1, -1, L"NORMAL"},
    {kWords, 17, L"b", 13, -1, -1, L"NORMAL"},
    {kWords, 2, L"9b", 0, -1, -1, L"NORMAL"},
    {L"caf\u00E9 \u00FCber", 0, L"w", 5, -1, -1, L"NORMAL"},
    {L"caf\u00E9 \u00FCber", 0, L"e", 3, -1, -1, L"NORMAL"},
    {L"a\u00BFb c", 0, L"w", 1, -1, -1, L"NORMAL"},
    {L"a\u00BFb c", 0, L"W", 4, -1, -1, L"NORMAL"},
    // Within a line.
    {L"  ab cd\nxy", 5, L"0", 0, -1, -1, L"NORMAL"},
    {L"  ab cd\nxy", 5, L"^", 2, -1, -1, L"NORMAL"},
    {L"  ab cd\nxy", 5, L"g_", 2, -1, -1, L"NORMAL"},
    {L"  ab cd\nxy", 5, L"_", 2, -1, -1, L"NORMAL"},
    {L"  ab cd\nxy", 0, L"$", 6, -1, -1, L"NORMAL"},
    {L"  ab cd\nxy", 0, L"<End>", 6, -1, -1, L"NORMAL"},
    {L"  ab cd\nxy", 5, L"<Home>", 0, -1, -1, L"NORMAL"},
    {L"xy\n  ab cd\nxy", 0, L"$j", 9, -1, -1, L"NORMAL"},
    {L"xy\n  ab cd\nxy", 0, L"$jj", 12, -1, -1, L"NORMAL"},
    {L"   \n\t\t", 4, L"^", 5, -1, -1, L"NORMAL"},
    {L"ab\n  cd\n  ef", 0, L"+", 5, -1, -1, L"NORMAL"},
    {L"ab\n  cd\n  ef", 0, L"<Enter><Enter><Enter>", 10, -1, -1, L"NORMAL"},
    {L"ab\n  cd\n  ef", 11, L"-", 5, -1, -1, L"NORMAL"},
    {L"ab\n  cd\n  ef", 11, L"2-", 0, -1, -1, L"NORMAL"},
    {L"ab\ncd\nef", 1, L"<Down><Down><Up>", 4, -1, -1, L"NORMAL"},
    // Lines.
    {L"a\n b\nc\nd\ne\nf", 0, L"G", 11, -1, -1, L"NORMAL"},
    {L"a\n b\nc\nd\ne\nf", 10, L"gg", 0, -1, -1, L"NORMAL"},
    {L"a\n b\nc\nd\ne\nf", 10, L"2gg", 3, -1, -1, L"NORMAL"},
    {L"a\n b\nc\nd\ne\nf", 0, L"5G", 9, -1, -1, L"NORMAL"},
    {L"a\n b\nc\nd\ne\nf", 0, L"5gg", 9, -1, -1, L"NORMAL"},
    {L"a\n b\nc\nd\ne\nf", 0, L"99G", 11, -1, -1, L"NORMAL"},
    {L"a\n b\nc\nd\ne\nf", 0, L"2gj", 5, -1, -1, L"NORMAL"},
    {L"a\n b\nc\nd\ne\nf", 7, L"gk", 5, -1, -1, L"NORMAL"},
    {L"a\n b\nc\nd\ne\nf", 7, L"gx", 7, -1, -1, L"NORMAL"},
    // Paragraphs: lines 0 a, 1 b, 2 blank, 3 c, 4 d, 5 blank, 6 e.
    {L"a\nb\n \nc\nd\n\ne", 0, L"}", 4, -1, -1, L"NORMAL"},
    {L"a\nb\n \nc\nd\n\ne", 0, L"2}", 10, -1, -1, L"NORMAL"},
    {L"a\nb\n \nc\nd\n\ne", 0, L"3}", 11, -1, -1, L"NORMAL"},
    {L"a\nb\n \nc\nd\n\nef", 0, L"9}", 12, -1, -1, L"NORMAL"},
    {L"a\nb\n \nc\nd\n\ne", 12, L"{", 10, -1, -1, L"NORMAL"},
    {L"a\nb\n \nc\nd\n\ne", 12, L"2{", 4, -1, -1, L"NORMAL"},
    {L"a\nb\n \nc\nd\n\ne", 9, L"{", 4, -1, -1, L"NORMAL"},
    {L"a\nb\n \nc\nd\n\ne", 9, L"2{", 0, -1, -1, L"NORMAL"},
    {L"a\n  x  \nb\n\nc", 0, L"}", 10, -1, -1, L"NORMAL"},  // spaces at both ends, not blank
    {L"a\r\n \t \r\nb", 0, L"}", 3, -1, -1, L"NORMAL"},
    {L"a\r\n \t \r\nb", 8, L"{", 3, -1, -1, L"NORMAL"},
    // An empty line is a word of its own, whatever its break; a CR LF pair is one break.
    {L"ab\r\n\r\ncd", 0, L"w", 4, -1, -1, L"NORMAL"},
    {L"ab\r\n\r\ncd", 0, L"2w", 6, -1, -1, L"NORMAL"},
    {L"ab\r\ncd", 0, L"w", 4, -1, -1, L"NORMAL"},
    {L"ab\r\rcd", 0, L"w", 3, -1, -1, L"NORMAL"},
    {L"\n\nab", 0, L"w", 1, -1, -1, L"NORMAL"},
    // Brackets.
    {L"x = (a[1]);", 0, L"%", 9, -1, -1, L"NORMAL"},
    {L"x = (a[1]);", 9, L"%", 4, -1, -1, L"NORMAL"},
    {L"x = (a[1];", 0, L"%", 0, -1, -1, L"NORMAL"},
    {L"x = a;", 0, L"%", 0, -1, -1, L"NORMAL"},
    // Finds.
    {L"a.b.c.d", 0, L"f.", 1, -1, -1, L"NORMAL"},
    {L"a.b.c.d", 0, L"2f.", 3, -1, -1, L"NORMAL"},
    {L"a.b.c.d", 0, L"f.;;", 5, -1, -1, L"NORMAL"},
    {L"a.b.c.d", 0, L"fz", 0, -1, -1, L"NORMAL"},
    {L"a.b.c.d\n.", 0, L"4f.", 0, -1, -1, L"NORMAL"},
    {L"a.b.c.d", 6, L"F.", 5, -1, -1, L"NORMAL"},
    {L"a.b.c.d", 6, L"3F.", 1, -1, -1, L"NORMAL"},
    {L"a.b.c.d", 0, L"t.", 0, -1, -1, L"NORMAL"},
    {L"ab.cd.", 0, L"t.;", 1, -1, -1, L"NORMAL"},
    {L"ab.cd.", 0, L"t.2;", 4, -1, -1, L"NORMAL"},
    {L"a.b.c.d", 6, L"T.", 6, -1, -1, L"NORMAL"},
    {L"a.b.c.d", 6, L"T.;", 6, -1, -1, L"NORMAL"},
    {L"a.b.c.d", 4, L"f.,", 3, -1, -1, L"NORMAL"},
    {L"a.b.c.d", 4, L"f.,;", 5, -1, -1, L"NORMAL"},
    {L"a.b.c.d", 0, L";,", 0, -1, -1, L"NORMAL"},
    // Visual mode and yank.
    {L"abc def\nghi", 0, L"vl", 1, 0, 2, L"VISUAL"},
    {L"abc def\nghi", 2, L"vh", 1, 3, 1, L"VISUAL"},
    {L"abc def\nghi", 0, L"vly", 0, -1, -1, L"NORMAL", L"ab"},
    {L"abc def\nghi", 2, L"vhy", 1, -1, -1, L"NORMAL", L"bc"},
    {L"abc def\nghi", 1, L"Vj", 9, 0, 11, L"V-LINE"},
    {L"abc def\nghi", 9, L"Vk", 1, 11, 0, L"V-LINE"},
    {L"abc def\nghi", 1, L"Vjy", 0, -1, -1, L"NORMAL", L"abc def\nghi"},
    {L"abc def\nghi", 0, L"vlo", 0, 2, 0, L"VISUAL"},
    {L"abc def\nghi", 0, L"vl<Esc>", 1, -1, -1, L"NORMAL"},
    {L"abc def\nghi", 0, L"vlv", 1, -1, -1, L"NORMAL"},
    {L"abc def\nghi", 1, L"vjV", 9, 0, 11, L"V-LINE"},
    {L"abc def\nghi", 1, L"Vjv", 9, 1, 10, L"VISUAL"},
    {L"abc def\nghi", 0, L"y", 0, -1, -1, L"NORMAL"},
    {L"abc def\nghi", 0, L"o", 0, -1, -1, L"NORMAL"},
    // A surrogate pair is one character.
    {kPair, 0, L"l", 1, -1, -1, L"NORMAL"},
    {kPair, 1, L"l", 3, -1, -1, L"NORMAL"},
    {kPair, 3, L"h", 1, -1, -1, L"NORMAL"},
    {kPair, 0, L"vl", 1, 0, 3, L"VISUAL"},
    {kPair, 3, L"vh", 1, 4, 1, L"VISUAL"},
    {kPair, 0, L"vly", 0, -1, -1, L"NORMAL", L"a\U0001F600"},
    {L"a\U0001F600", 0, L"$", 1, -1, -1, L"NORMAL"},
    {L"a\U0001F600b", 3, L"Ta", 1, -1, -1, L"NORMAL"},
};

TEST(TextViewVim, KeysMoveTheCursorAndSelect)
{
    TextWindowFixture f;
    for (const VimRow& row : kRows) {
        SCOPED_TRACE(testing::Message() << "text \"" << testing::PrintToString(std::wstring(row.Text)) << "\" from "
                                        << row.From << ", keys " << testing::PrintToString(std::wstring(row.Keys)));
        Start(f, row.Text, row.From);
        Type(f.View, row.Keys);
        EXPECT_EQ(Inside(f.View).Vim.Cursor, row.Cursor);
        const std::uint64_t anchor = row.Anchor < 0 ? row.Cursor : static_cast<std::uint64_t>(row.Anchor);
        const std::uint64_t caret = row.Anchor < 0 ? row.Cursor : static_cast<std::uint64_t>(row.Caret);
        EXPECT_EQ(Inside(f.View).Anchor, anchor);
        EXPECT_EQ(Inside(f.View).Caret, caret);
        EXPECT_EQ(f.View.VimStatusText(), row.Status);
        EXPECT_EQ(f.Viewer.Copied, row.Clipboard);
    }
}

// Key strokes through the system's input queue, as a keyboard makes them: SendInput onto the
// focused text window, translated into characters by the message loop.
class Keyboard {
public:
    explicit Keyboard(TextWindowFixture& f) : f_(f)
    {
        watch_.NotFor = f.Lister().Window();
        SetForegroundWindow(f.Lister().Window());
        SetFocus(f.View.Window());
        PumpUntil([&] { return Ready(); });
    }
    // The window the keys go to is the one that has the focus.
    bool Ready() const { return GetForegroundWindow() == f_.Lister().Window() && GetFocus() == f_.View.Window(); }

    // Types a key string of the table (named keys in <>), then pumps until every key has arrived.
    void Type(const std::wstring& keys)
    {
        std::vector<INPUT> in;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == L'<') {
                const size_t close = keys.find(L'>', i);
                const std::wstring name = keys.substr(i + 1, close - i - 1);
                i = close;
                for (const NamedKey& k : kNamedKeys)
                    if (name == k.Name) Stroke(in, k.VirtualKey, k.Ctrl, false, false);
                continue;
            }
            const SHORT scan = VkKeyScanW(keys[i]);
            ASSERT_NE(scan, -1) << int(keys[i]);
            Stroke(in, LOBYTE(scan), (HIBYTE(scan) & 2) != 0, (HIBYTE(scan) & 1) != 0, false);
        }
        Send(in);
    }
    void Stroke(UINT key, bool ctrl, bool shift, bool alt)
    {
        std::vector<INPUT> in;
        Stroke(in, key, ctrl, shift, alt);
        Send(in);
    }

    // Key messages posted to the host's window, kept undispatched (the host's default handling
    // would act on Alt+F4 or F10).
    std::vector<PostedMessage> Host;

    // The host's keys other than the modifiers' own.
    std::vector<PostedMessage> HostKeysBesidesModifiers() const
    {
        std::vector<PostedMessage> out;
        for (const PostedMessage& m : Host)
            if (m.WParam != VK_SHIFT && m.WParam != VK_CONTROL && m.WParam != VK_MENU) out.push_back(m);
        return out;
    }

private:
    static void Add(std::vector<INPUT>& in, UINT key, bool up)
    {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = static_cast<WORD>(key);
        i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        const bool extended = key >= VK_PRIOR && key <= VK_DOWN;
        i.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
        in.push_back(i);
    }
    static void Stroke(std::vector<INPUT>& in, UINT key, bool ctrl, bool shift, bool alt)
    {
        if (ctrl) Add(in, VK_CONTROL, false);
        if (shift) Add(in, VK_SHIFT, false);
        if (alt) Add(in, VK_MENU, false);
        Add(in, key, false);
        Add(in, key, true);
        if (alt) Add(in, VK_MENU, true);
        if (shift) Add(in, VK_SHIFT, true);
        if (ctrl) Add(in, VK_CONTROL, true);
    }
    void Send(const std::vector<INPUT>& in)
    {
        ASSERT_TRUE(watch_.Hooked());
        const int before = watch_.Keys;
        ASSERT_EQ(SendInput(static_cast<UINT>(in.size()), const_cast<INPUT*>(in.data()), sizeof(INPUT)), in.size());
        // Every press and release arrives as one key message; the host's stay undispatched.
        const bool arrived = PumpUntilCounted([&] { return watch_.Keys; }, before, static_cast<int>(in.size()),
                                              kLongDeadlineMs, [&](const MSG& msg) {
                                                  if (msg.hwnd != f_.Lister().Window() || msg.message < WM_KEYFIRST ||
                                                      msg.message > WM_KEYLAST)
                                                      return true;
                                                  Host.push_back({msg.message, msg.wParam, msg.lParam});
                                                  return false;
                                              });
        ASSERT_TRUE(arrived) << watch_.Keys - before << " of " << in.size() << " key messages arrived";
    }

    TextWindowFixture& f_;
    InputWatch watch_;
};

// The whole table again, typed on the keyboard: the keys reach vim through WM_KEYDOWN and the
// characters the message loop makes of them, and none of them reaches the host.
TEST(TextViewVim, TheTableTypedOnTheKeyboard)
{
    TextWindowFixture f;
    Keyboard keyboard(f);
    ASSERT_TRUE(keyboard.Ready());
    for (const VimRow& row : kRows) {
        SCOPED_TRACE(testing::Message() << "text \"" << testing::PrintToString(std::wstring(row.Text)) << "\" from "
                                        << row.From << ", keys " << testing::PrintToString(std::wstring(row.Keys)));
        Start(f, row.Text, row.From);
        keyboard.Host.clear();
        keyboard.Type(row.Keys);
        EXPECT_EQ(Inside(f.View).Vim.Cursor, row.Cursor);
        const std::uint64_t anchor = row.Anchor < 0 ? row.Cursor : static_cast<std::uint64_t>(row.Anchor);
        const std::uint64_t caret = row.Anchor < 0 ? row.Cursor : static_cast<std::uint64_t>(row.Caret);
        EXPECT_EQ(Inside(f.View).Anchor, anchor);
        EXPECT_EQ(Inside(f.View).Caret, caret);
        EXPECT_EQ(f.View.VimStatusText(), row.Status);
        EXPECT_EQ(f.Viewer.Copied, row.Clipboard);
        EXPECT_TRUE(keyboard.HostKeysBesidesModifiers().empty());
    }
}

// Esc in NORMAL, F3 and Alt+X are the host's: posted to its window as the keyboard made them,
// with the view left alone. Ctrl+Alt+X arrives as a plain key down, which vim takes.
TEST(TextViewVim, KeysTheKeyboardSendsToTheHost)
{
    TextWindowFixture f;
    Keyboard keyboard(f);
    ASSERT_TRUE(keyboard.Ready());
    Start(f, L"abc def\nghi\n", 4);
    struct Case {
        const char* Name;
        UINT Key;
        bool Ctrl, Alt;
        UINT Message;  // what the host receives; 0 = nothing
    };
    const Case cases[] = {
        {"Esc", VK_ESCAPE, false, false, WM_KEYDOWN},
        {"F3", VK_F3, false, false, WM_KEYDOWN},
        {"Alt+X", 'X', false, true, WM_SYSKEYDOWN},
        {"F10", VK_F10, false, false, WM_SYSKEYDOWN},
        {"Ctrl+Alt+X", 'X', true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        keyboard.Host.clear();
        keyboard.Stroke(c.Key, c.Ctrl, false, c.Alt);
        std::vector<PostedMessage> downs;
        for (const PostedMessage& m : keyboard.HostKeysBesidesModifiers())
            if (m.Message == WM_KEYDOWN || m.Message == WM_SYSKEYDOWN) downs.push_back(m);
        if (c.Message) {
            ASSERT_EQ(downs.size(), 1u);
            EXPECT_EQ(downs[0].Message, c.Message);
            EXPECT_EQ(downs[0].WParam, WPARAM(c.Key));
            EXPECT_EQ(HIWORD(downs[0].LParam) & 0xFF, MapVirtualKeyW(c.Key, MAPVK_VK_TO_VSC));  // the scan code
        } else {
            EXPECT_TRUE(downs.empty());
        }
        // Key releases stay; only the system key's release goes with it.
        for (const PostedMessage& m : keyboard.Host) EXPECT_NE(m.Message, UINT(WM_KEYUP));
        EXPECT_EQ(Inside(f.View).Vim.Cursor, 4u);
        EXPECT_EQ(f.View.VimStatusText(), L"NORMAL");
    }
    // The menu key and Shift+F10 open the context menu at the keyboard's point, and nothing
    // else. (The stand-in's menu is not modal: the real one takes the menu key's release, so the
    // system's own WM_CONTEXTMENU at the release never comes there, but here it does.)
    keyboard.Host.clear();
    keyboard.Stroke(VK_APPS, false, false, false);
    ASSERT_GE(f.Viewer.Menus.size(), 1u);
    f.Viewer.Menus.resize(1);
    keyboard.Stroke(VK_F10, false, true, false);
    EXPECT_EQ(f.Viewer.Menus.size(), 2u);
    POINT corner{40, 40};
    ClientToScreen(f.View.Window(), &corner);
    for (const auto& menu : f.Viewer.Menus) {
        EXPECT_EQ(menu.Point.x, corner.x);
        EXPECT_EQ(menu.Point.y, corner.y);
    }
    for (const PostedMessage& m : keyboard.HostKeysBesidesModifiers()) {
        EXPECT_EQ(m.Message, UINT(WM_SYSKEYUP));  // system key releases always go
        EXPECT_EQ(m.WParam, WPARAM(VK_F10));
    }
    // Keys vim takes reach nobody else.
    keyboard.Host.clear();
    keyboard.Type(L"w<C-e>");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 8u);
    EXPECT_TRUE(keyboard.HostKeysBesidesModifiers().empty());
}

TEST(TextViewVim, CountsAreCappedAndKeptAcrossKeys)
{
    TextWindowFixture f;
    Start(f, NumberedLines(120000), 0);
    Type(f.View, L"999999");
    EXPECT_EQ(Inside(f.View).Vim.Count, kVimMaxCount);
    EXPECT_EQ(f.View.VimStatusText(), L"NORMAL  100000");
    Type(f.View, L"j");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[100000]);
    Type(f.View, L"gg10j");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[10]);
    // Home while a count is typed is its 0.
    Type(f.View, L"gg1<Home>j");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[10]);
}

TEST(TextViewVim, VerticalMovesCountLinesNotRowsAndSkipFolds)
{
    TextWindowFixture f;
    Start(f, L"abcdefghijklmnopqrstuvwxyz\nab\n" + std::wstring(30, L'x'), 3);
    f.WrapAt(10);
    Type(f.View, L"j");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[1] + 1);  // column 3 kept, clamped to "ab"
    Type(f.View, L"j");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[2] + 3);
    Type(f.View, L"$kk");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 25u);

    TextWindowFixture g;
    Start(g, L"a {\n b\n c\n}\nz\n", 0);
    ASSERT_NE(Inside(g.View).CachedFoldKind, FoldNone);
    g.View.Collapse(0);
    Type(g.View, L"j");
    EXPECT_EQ(Inside(g.View).Vim.Cursor, g.Doc.LineStarts[4]);
    Type(g.View, L"k");
    EXPECT_EQ(Inside(g.View).Vim.Cursor, 0u);
}

// Line steps over collapsed folds land where single steps do, to the first and the last line
// and no further, whatever the count.
TEST(TextViewVim, LineStepsOverFoldsLandWhereSingleStepsDo)
{
    TextWindowFixture f;
    std::wstring text;
    for (int i = 0; i < 40; ++i) text += L"f" + std::to_wstring(i) + L" {\n a\n b\n}\n";
    text += L"end";
    Start(f, text, 0);
    ASSERT_NE(Inside(f.View).CachedFoldKind, FoldNone);
    for (int i = 0; i < 40; i += 3) f.View.Collapse(i * 4);
    ASSERT_FALSE(Inside(f.View).HiddenRanges.empty());
    const auto stepped = [&](std::int32_t line, std::int64_t n) {
        for (std::int64_t i = 0; i < (n > 0 ? n : -n); ++i) {
            const std::int32_t next = n > 0 ? f.View.NextVisibleLine(line) : f.View.PrevVisibleLine(line);
            if (next < 0) break;
            line = next;
        }
        return line;
    };
    for (std::int32_t line = 0; line < f.View.LineCount(); ++line) {
        if (f.View.IsLineHidden(line)) continue;
        for (const std::int64_t n : {-99999, -40, -7, -3, -1, 0, 1, 2, 3, 5, 13, 40, 99999}) {
            EXPECT_EQ(f.View.StepVisibleLines(line, n), stepped(line, n)) << line << " " << n;
        }
    }
    // A count far beyond the text ends on the last line, and back on the first.
    Type(f.View, L"99999j");
    EXPECT_EQ(f.Doc.LineFromOffset(Inside(f.View).Vim.Cursor), f.View.LineCount() - 1);
    Type(f.View, L"99999k");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 0u);
    Type(f.View, L"99999+");
    EXPECT_EQ(f.Doc.LineFromOffset(Inside(f.View).Vim.Cursor), f.View.LineCount() - 1);
}

TEST(TextViewVim, ScreenKeysScrollAndCarryTheCursor)
{
    TextWindowFixture f;
    f.ResizeRows(40);
    Start(f, NumberedLines(300), 0);
    ASSERT_EQ(f.View.VisibleRows(), 40);
    Type(f.View, L"<C-d>");
    EXPECT_EQ(Inside(f.View).TopRow, 20);
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[20]);
    Type(f.View, L"<C-u>");
    EXPECT_EQ(Inside(f.View).TopRow, 0);
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 0u);
    Type(f.View, L"<PgDn>");
    EXPECT_EQ(Inside(f.View).TopRow, 39);
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[39]);
    Type(f.View, L"<PgUp>");
    EXPECT_EQ(Inside(f.View).TopRow, 0);
    // Ctrl+E keeps the cursor in view; Ctrl+Y back leaves it where it is.
    Type(f.View, L"<C-e><C-e>");
    EXPECT_EQ(Inside(f.View).TopRow, 2);
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[2]);
    Type(f.View, L"<C-y>");
    EXPECT_EQ(Inside(f.View).TopRow, 1);
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[2]);
    Type(f.View, L"38j<C-y>");
    EXPECT_EQ(Inside(f.View).TopRow, 0);
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[39]);

    // H, M and L with counts, from a scrolled window.
    f.View.ScrollTo(0, 100);
    Type(f.View, L"H");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[100]);
    Type(f.View, L"3H");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[102]);
    Type(f.View, L"M");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[120]);
    Type(f.View, L"L");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[139]);
    Type(f.View, L"2L");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[138]);
    EXPECT_EQ(Inside(f.View).TopRow, 100);

    // z commands scroll and leave the cursor.
    Type(f.View, L"zt");
    EXPECT_EQ(Inside(f.View).TopRow, 138);
    Type(f.View, L"zz");
    EXPECT_EQ(Inside(f.View).TopRow, 118);
    Type(f.View, L"z.");
    EXPECT_EQ(Inside(f.View).TopRow, 118);
    Type(f.View, L"zb");
    EXPECT_EQ(Inside(f.View).TopRow, 99);
    Type(f.View, L"zt");
    Type(f.View, L"z-");
    EXPECT_EQ(Inside(f.View).TopRow, 99);
    EXPECT_EQ(Inside(f.View).Vim.Cursor, f.Doc.LineStarts[138]);
}

TEST(TextViewVim, FoldCommandsAtTheCursorLine)
{
    TextWindowFixture f;
    Start(f, L"a {\n b {\n  c\n }\n}\nz", 11);
    ASSERT_NE(Inside(f.View).CachedFoldKind, FoldNone);
    Type(f.View, L"zc");
    EXPECT_TRUE(f.View.IsCollapsedAt(1));
    // The cursor left the hidden lines for the fold's header.
    EXPECT_EQ(f.Doc.LineFromOffset(Inside(f.View).Vim.Cursor), 1);
    EXPECT_EQ(Inside(f.View).Anchor, Inside(f.View).Caret);
    Type(f.View, L"zo");
    EXPECT_FALSE(f.View.IsCollapsedAt(1));
    Type(f.View, L"za");
    EXPECT_TRUE(f.View.IsCollapsedAt(1));
    Type(f.View, L"za");
    EXPECT_FALSE(f.View.IsCollapsedAt(1));
    Type(f.View, L"zM");
    EXPECT_TRUE(f.View.IsCollapsedAt(0));
    Type(f.View, L"zR");
    EXPECT_TRUE(Inside(f.View).CollapsedFolds.empty());
    Type(f.View, L"zq");
    EXPECT_TRUE(Inside(f.View).CollapsedFolds.empty());
    EXPECT_EQ(f.View.VimStatusText(), L"NORMAL");
}

TEST(TextViewVim, StarHashAndRepeatsWrapAround)
{
    TextWindowFixture f;
    const std::wstring text = L"foo bar foo foobar Foo\nfoo";  // whole, case-sensitive "foo" at 0, 8, 23
    Start(f, text, 0);
    Type(f.View, L"*");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 8u);
    EXPECT_EQ(Inside(f.View).Anchor, 8u);
    EXPECT_EQ(Inside(f.View).Caret, 11u);  // NORMAL keeps the match selected
    EXPECT_EQ(f.View.VimStatusText(), L"NORMAL");
    EXPECT_EQ(f.Viewer.SearchFlags, SearchMatchCase | SearchWholeWords);
    Type(f.View, L"2*");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 0u);  // 23, then around the end
    Type(f.View, L"#");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 23u);
    Type(f.View, L"n");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 8u);
    Type(f.View, L"N");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 23u);

    // A large count takes its remainder over the cycle of three hits.
    f.Viewer.Searches = 0;
    Type(f.View, L"gg100*");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 8u);
    EXPECT_LT(f.Viewer.Searches, 20);
    Type(f.View, L"gg99999n");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 0u);

    // In VISUAL the selection grows to the match start.
    Type(f.View, L"ggv*");
    EXPECT_EQ(f.View.VimStatusText(), L"VISUAL");
    EXPECT_EQ(Inside(f.View).Anchor, 0u);
    EXPECT_EQ(Inside(f.View).Caret, 9u);
    Type(f.View, L"n");
    EXPECT_EQ(Inside(f.View).Caret, 24u);

    // A word found nowhere else stays selected alone; a failing search restores the selection.
    Start(f, L"one two", 4);
    Type(f.View, L"*");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 4u);
    f.Viewer.SearchText = L"absent";
    Type(f.View, L"vn");
    EXPECT_EQ(Inside(f.View).Anchor, 4u);
    EXPECT_EQ(Inside(f.View).Caret, 5u);
    EXPECT_EQ(f.View.VimStatusText(), L"VISUAL");
    // Nothing on an empty line.
    Start(f, L"\nx", 0);
    f.Viewer.Searches = 0;
    Type(f.View, L"*#");
    EXPECT_EQ(f.Viewer.Searches, 0);
}

TEST(TextViewVim, SearchFieldAndGoToLineAreTheShells)
{
    TextWindowFixture f;
    Start(f, L"abc", 0);
    Type(f.View, L"/?");
    EXPECT_EQ(f.Viewer.SearchBoxFocused, 2);
    Type(f.View, L":");
    EXPECT_EQ(f.Viewer.GoToLineShown, 1);
}

TEST(TextViewVim, MarksBelongToTheDocument)
{
    TextWindowFixture f;
    Start(f, L"ab\n  cdef\nxyz\n", 7);
    Type(f.View, L"ma");
    Type(f.View, L"gg'a");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 5u);
    Type(f.View, L"gg`a");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 7u);
    Type(f.View, L"gg`b");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 0u);
    Type(f.View, L"G");
    Type(f.View, L"mz");

    // Another file in the same Document keeps them; one beyond the new text's end is ignored.
    f.Show(L"0123456789\n");
    Type(f.View, L"`a");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 7u);
    Type(f.View, L"0`z");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 0u);

    // The other Document (the formatted text) has none.
    Document formatted;
    formatted.SetText(L"0123456789\n", *f.Viewer.ActiveLang, f.View.TabWidth());
    f.View.SetDocument(&formatted, false);
    Type(f.View, L"`a");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 0u);
    EXPECT_TRUE(Inside(f.View).Vim.Marks.empty());
    f.View.SetDocument(&f.Doc, false);
}

TEST(TextViewVim, KeysVimTakesAndKeysItLeaves)
{
    TextWindowFixture f;
    Start(f, L"abc def", 2);
    EXPECT_FALSE(f.View.VimKeyDown(VK_ESCAPE));  // NORMAL with nothing pending
    EXPECT_FALSE(f.View.VimKeyDown(VK_F3));
    {
        HeldKeys ctrl(true);
        EXPECT_FALSE(f.View.VimKeyDown('C'));
    }
    {
        HeldKeys alt(false, false, true);
        EXPECT_FALSE(f.View.VimKeyDown('X'));
    }
    {
        HeldKeys altGr(true, false, true);
        EXPECT_TRUE(f.View.VimKeyDown('Q'));
        f.Viewer.BoundKeys = {'B'};
        EXPECT_FALSE(f.View.VimKeyDown('B'));
        EXPECT_FALSE(f.View.VimKeyDown(VK_F5));
    }
    EXPECT_TRUE(f.View.VimKeyDown('W'));
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 2u);  // the key's character moves
    f.View.VimChar(L'3');
    EXPECT_TRUE(f.View.VimKeyDown(VK_ESCAPE));
    EXPECT_EQ(Inside(f.View).Vim.Count, 0);
    f.View.VimChar(L'v');
    EXPECT_TRUE(f.View.VimKeyDown(VK_ESCAPE));
    EXPECT_EQ(f.View.VimStatusText(), L"NORMAL");
}

TEST(TextViewVim, FollowsSelectionsMadeElsewhere)
{
    TextWindowFixture f;
    Start(f, L"abc def\nghi", 0);
    // A selection from outside becomes VISUAL with the cursor on its last character.
    Inside(f.View).Select(1, 5);
    Type(f.View, L"l");
    EXPECT_EQ(f.View.VimStatusText(), L"VISUAL");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 5u);
    EXPECT_EQ(Inside(f.View).Anchor, 1u);
    EXPECT_EQ(Inside(f.View).Caret, 6u);
    // Backwards: the anchor's character stays selected.
    Inside(f.View).Select(5, 1);
    Type(f.View, L"h");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 0u);
    EXPECT_EQ(Inside(f.View).Anchor, 5u);
    EXPECT_EQ(Inside(f.View).Caret, 0u);

    // A search hit gives NORMAL at its start.
    ASSERT_TRUE(f.Viewer.RunSearch(L"ghi", 0));
    EXPECT_EQ(f.View.VimStatusText(), L"NORMAL");
    Type(f.View, L"l");
    EXPECT_EQ(Inside(f.View).Vim.Cursor, 9u);
    EXPECT_EQ(Inside(f.View).Anchor, 9u);

    // Without VimMode or Cursor vim takes nothing.
    f.Viewer.Cursor = false;
    EXPECT_FALSE(f.View.VimChar(L'h'));
    EXPECT_FALSE(f.View.VimKeyDown('H'));
    EXPECT_EQ(Inside(f.View).Caret, 9u);
    f.Viewer.Cursor = true;
    f.Viewer.VimMode = false;
    EXPECT_FALSE(f.View.VimChar(L'h'));
    EXPECT_EQ(f.View.VimStatusText(), L"");
}

} // namespace
} // namespace orlix
