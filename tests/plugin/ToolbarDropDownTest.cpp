// The toolbar's language and encoding drop-downs on real windows, each popup answered from a
// thread timer: where they open in both button places, what they list, the chosen entry, the
// menu style of the chrome, the host closing the window meanwhile, and screenshots of an open
// drop-down over the viewer in both looks.
#include "ChildProcess.h"
#include "TestFiles.h"
#include "ContextMenuTestSupport.h"
#include "LoopAnswers.h"
#include "Png.h"
#include "ScreenCapture.h"
#include "TempFolder.h"
#include "ViewerWindowFixture.h"

#include "defs/DefinitionLoader.h"
#include "defs/LangChoice.h"
#include "defs/TextDecoding.h"
#include "plugin/ContextMenu.h"
#include "plugin/PluginTestSeams.h"
#include "plugin/ThemedMenu.h"
#include "uilang/PluginModule.h"
#include "view/ViewTestSeams.h"
#include "view/WindowClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace orlix {
namespace {

using test::Answering;
using test::AnswerStep;
using test::KeyToPopup;
using test::NamedLang;
using test::PopupMenuWindow;
using test::RegistryScope;
using test::ViewerWindowFixture;

// Sending this to an open popup menu window returns the HMENU that the popup shows, so ReadPopup
// lists the items on screen rather than what the builders would make.
constexpr UINT kGetMenuOfPopup = 0x01E1;  // MN_GETHMENU

// Integer division rounds toward zero, so a rect from 10 to 21 has its middle x at 15; the point
// stays in the rect's own coordinates, here the main window's client area.
POINT Middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Presses and releases the mouse on the item, as a click does; the drop-down's loop runs inside.
void Click(Viewer& v, std::int32_t id)
{
    // The first laid-out item with the id gets the click, at its middle in main-window client
    // coordinates as the mouse messages expect.
    for (const ToolbarItem& item : test::Inside(v).ToolbarItems) {
        if (item.Id != id) continue;
        const POINT pt = Middle(item.Rect);
        // SendMessageW returns only after the handler has run, so the drop-down's modal loop runs
        // inside one of these sends and the answering steps must close the popup for Click to
        // return.
        SendMessageW(v.MainWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        SendMessageW(v.MainWindow(), WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        return;
    }
    // Reached only when no item had the id, for example when the layout left it out; the test goes
    // on but is marked failed.
    ADD_FAILURE() << "no item " << id;
}

// One line per item: id, text and tick; submenus indented below their label.
std::vector<std::wstring> MenuLines(HMENU menu, const std::wstring& indent = L"")
{
    std::vector<std::wstring> lines;
    // GetMenuItemCount gives -1 for a handle it cannot read, so the loop then runs zero times and
    // the list is empty.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        // MIIM_FTYPE lets separators be told apart, MIIM_STATE gives the tick and MIIM_SUBMENU
        // gives the child handle for the recursion below.
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        // The buffer holds 256 zeroed characters, so a call that fails leaves an empty text and a
        // long one stays terminated.
        info.cch = 255;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        // Separators read as "--", matching the expected lists, such as the line after plain text
        // in the language menu.
        if (info.fType & MFT_SEPARATOR) {
            lines.push_back(indent + L"--");
            continue;
        }
        // An item with id 302, text Beta and a tick reads "302 Beta [x]"; the tick is the only
        // state shown, so greyed items read like enabled ones.
        lines.push_back(indent + std::to_wstring(info.wID) + L" " + text + ((info.fState & MFS_CHECKED) ? L" [x]" : L""));
        if (info.hSubMenu) {
            // Each level adds two spaces, so an item two submenus deep is prefixed by four.
            const std::vector<std::wstring> sub = MenuLines(info.hSubMenu, indent + L"  ");
            lines.insert(lines.end(), sub.begin(), sub.end());
        }
    }
    return lines;
}

// What the open popup lists and where it stands, then Esc.
AnswerStep ReadPopup(std::vector<std::wstring>& lines, RECT& rect)
{
    // lines and rect are held by reference, so both must outlive the Answering call; returning
    // false while no visible popup exists leaves the step waiting for a later try.
    return [&lines, &rect] {
        HWND popup = PopupMenuWindow();
        if (!popup || !IsWindowVisible(popup)) return false;
        GetWindowRect(popup, &rect);
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, kGetMenuOfPopup, 0, 0));
        // When the message yields no menu, lines keep what they held, which for a fresh vector is
        // empty and makes the comparison fail visibly.
        if (menu) lines = MenuLines(menu);
        // Posted rather than sent, so the popup's own loop takes the Esc after this step returns,
        // the menu closes and Click's send comes back.
        PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        return true;
    };
}

// The lines that the builders give for the viewer's state now.
std::vector<std::wstring> ExpectedLines(const Viewer& v, std::int32_t id)
{
    // A fresh popup filled by the same builder as the drop-down gives the expected list for the
    // viewer's current state, so the test needs no fixed list of encodings.
    UniqueMenu menu(CreatePopupMenu());
    // Any id other than kItemLang is taken as the encoding menu.
    if (id == kItemLang)
        BuildLangMenu(v, menu.Get());
    else
        v.BuildEncodingMenu(menu.Get());
    return MenuLines(menu.Get());
}

void FocusText(ViewerWindowFixture& f)
{
    // Focus is put in the text window before each click so the later check shows that closing the
    // drop-down hands focus back there.
    SetForegroundWindow(f.Host().Window());
    SetFocus(f.viewer->TextWindow());
    f.Pump();
}

TEST(ToolbarDropDown, OpensUnderItsToolbarButtonOrAboveItsStatusBarButtonAndListsTheSubmenu)
{
    RegistryScope registry({NamedLang(L"Alpha"), NamedLang(L"Beta"), NamedLang(L"Gamma")});
    ViewerWindowFixture f(1000, 700);
    ASSERT_TRUE(f.created);
    f.Show(L"some text\n", GetRegistry().Langs[1]);
    Viewer& v = *f.viewer;
    // The gap below or above the button scales with the DPI: 2 pixels at 96, 3 at 144.
    for (const int dpi : {96, 144}) {
        for (const std::int32_t buttons : {1, 2}) {
            // The override holds only while the message is handled, so the viewer takes the new
            // DPI then and later calls see the real value again.
            SetWindowDpiForTesting(dpi);
            SendMessageW(v.MainWindow(), 0x02E3 /* WM_DPICHANGED_AFTERPARENT */, 0, 0);
            SetWindowDpiForTesting(0);
            ASSERT_EQ(v.Ui.Dpi, dpi);
            const int gap = dpi == 96 ? 2 : 3;
            // Place 1 is checked below as the toolbar, with the popup under the button, and place
            // 2 as the status bar, with the popup above it.
            test::Inside(v).Settings.Buttons = static_cast<ButtonsPlace>(buttons);
            // Layout recomputes the item rectangles for the new place and DPI; reading them before
            // it would give the previous arrangement.
            v.Layout();
            for (const std::int32_t id : {kItemLang, kItemEncoding}) {
                SCOPED_TRACE(testing::Message() << "dpi " << dpi << " buttons " << buttons << " item " << id);
                const ToolbarItem* item = f.Item(id);
                ASSERT_NE(item, nullptr);
                RECT button = item->Rect;
                // Passing two points maps both corners of the rect into screen coordinates, the
                // space GetWindowRect reports the popup in.
                MapWindowPoints(v.MainWindow(), nullptr, reinterpret_cast<POINT*>(&button), 2);
                FocusText(f);
                std::vector<std::wstring> lines;
                RECT popup{};
                Answering({ReadPopup(lines, popup)}, [&] { Click(v, id); });
                EXPECT_EQ(lines, ExpectedLines(v, id));
                EXPECT_EQ(popup.left, button.left);
                if (buttons == 1) {
                    EXPECT_EQ(popup.top, button.bottom + gap);
                } else {
                    EXPECT_EQ(popup.bottom, button.top - gap);  // opens upward from the status bar
                }
                // No item may stay drawn as pressed once the menu loop has ended.
                EXPECT_EQ(test::Inside(v).PressedItem, -1);
                EXPECT_EQ(GetFocus(), v.TextWindow());
            }
        }
    }
    // The language menu ticks the language in use.
    const std::vector<std::wstring> langs = ExpectedLines(v, kItemLang);
    // Beta, at index 1 of the registry, is the language shown; the languages take ids from 301 in
    // registry order and only Beta carries the tick.
    EXPECT_EQ(langs, (std::vector<std::wstring>{std::to_wstring(menu_id::PlainText) + L" " +
                                                    UiText(L"Nur Text", L"Plain text"),
                                                L"--", L"301 Alpha", L"302 Beta [x]", L"303 Gamma"}));
}

TEST(ToolbarDropDown, AChosenEntryRunsAndTheButtonsShowIt)
{
    RegistryScope registry({NamedLang(L"Alpha"), NamedLang(L"Beta"), NamedLang(L"Gamma")});
    test::TempFolder folder;
    // The file holds é as UTF-8, so detecting again must give back the same text that was first
    // shown.
    const std::wstring path = folder.Write(L"text.txt", "caf\xC3\xA9\n");
    ViewerWindowFixture f(1000, 700);
    ASSERT_TRUE(f.created);
    f.Show(L"caf\u00e9\n", nullptr, path);
    Viewer& v = *f.viewer;
    // Down picks the first entry: plain text, then the languages in order; separators are skipped.
    struct Case {
        const char* Name;
        std::int32_t Id;
        int Downs;  // 0: dismissed with Esc
        std::function<void()> Check;
    };
    // Cases build on each other: dismissed expects Beta from the first case, and detect again
    // undoes the UTF-16 LE choice. One Down is plain text and the separator is skipped, so three
    // Downs land on Beta.
    const Case cases[] = {
        {"Beta", kItemLang, 3,
         [&] {
             ASSERT_NE(v.ActiveLang, nullptr);
             EXPECT_EQ(v.ActiveLang->Name, L"Beta");
             EXPECT_EQ(f.Item(kItemLang)->Label, L"Beta");
         }},
        {"dismissed", kItemLang, 0, [&] { EXPECT_EQ(v.ActiveLang->Name, L"Beta"); }},
        {"plain text", kItemLang, 1, [&] { EXPECT_EQ(v.ActiveLang, PlainTextLang()); }},
        {"UTF-16 LE", kItemEncoding, 3,
         [&] {
             // Code page 1200 is UTF-16 LE; the label must follow the new encoding name, which
             // differs from the detected UTF-8.
             EXPECT_EQ(test::Inside(v).ChosenCodePage, 1200);
             EXPECT_EQ(f.Item(kItemEncoding)->Label, test::Inside(v).EncodingName);
             EXPECT_NE(test::Inside(v).EncodingName, L"UTF-8");
         }},
        {"detect again", kItemEncoding, 1,
         [&] {
             // Choosing detect puts the chosen page back to 0, and the bytes decode again to the
             // accented text unchanged.
             EXPECT_EQ(test::Inside(v).ChosenCodePage, 0);
             EXPECT_EQ(test::Inside(v).EncodingName, L"UTF-8");
             EXPECT_EQ(test::Inside(v).PlainDocument->Text, L"caf\u00e9\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<AnswerStep> keys;
        for (int i = 0; i < c.Downs; ++i) keys.push_back(KeyToPopup(VK_DOWN));
        // With no Downs the popup gets Esc and nothing is chosen; otherwise Return takes the
        // highlighted entry.
        keys.push_back(KeyToPopup(c.Downs ? VK_RETURN : VK_ESCAPE));
        FocusText(f);
        Answering(keys, [&] { Click(v, c.Id); });
        // Messages queued while the menu ran are handled before the checks read the viewer.
        f.Pump();
        c.Check();
        EXPECT_EQ(GetFocus(), v.TextWindow());
    }
    // The encoding menu then ticks what was chosen.
    v.ReloadWithCodePage(1201);
    const std::vector<std::wstring> lines = ExpectedLines(v, kItemEncoding);
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::to_wstring(menu_id::EncodingDetect) + L" " +
                            UiText(L"Automatisch erkennen", L"Detect automatically"));
    EXPECT_EQ(lines[4], L"203 UTF-16 BE [x]");
}

// Each mode handed to the theme hook is appended in call order, so the test checks both the mode
// for the drop-down and the call after it.
std::vector<int> g_modes;
int WINAPI RecordMode(int mode)
{
    g_modes.push_back(mode);
    return 0;
}
// Does nothing; only the mode calls are checked.
void WINAPI Flush() {}

TEST(ToolbarDropDown, TakesTheMenuStyleOfTheChrome)
{
    RegistryScope registry;
    const MenuThemeFunctions functions{&RecordMode, &Flush};
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ViewerWindowFixture f(1000, 700, dark ? 0x80 : 0, L"Theme=3\r\n");
        ASSERT_TRUE(f.created);
        f.Show(L"x\n");
        // The hooks are installed after Show and removed right after the click, so only calls made
        // around the drop-down are recorded.
        SetMenuThemeFunctionsForTesting(&functions);
        g_modes.clear();
        Answering({KeyToPopup(VK_ESCAPE)}, [&] { Click(*f.viewer, kItemEncoding); });
        SetMenuThemeFunctionsForTesting(nullptr);
        EXPECT_EQ(g_modes, (std::vector<int>{dark ? kMenuModeDark : kMenuModeLight, 0}));
    }
}

// Reset for each id, so a viewer freed twice would show as 2.
int g_freed = 0;
struct CountedViewer : Viewer {
    ~CountedViewer() override { ++g_freed; }
};

TEST(ToolbarDropDown, TheHostClosingTheWindowWhileTheMenuIsOpenFreesTheViewerOnce)
{
    RegistryScope registry;
    const std::string bytes = test::SettingsScope::Lines(L"Font=" + std::wstring(test::kMonoFont) + L"\r\n");
    test::SettingsScope settings(&bytes);
    for (const std::int32_t id : {kItemLang, kItemEncoding}) {
        SCOPED_TRACE(id);
        g_freed = 0;
        // A bare top-level window of the lister class stands as the host, so the test can destroy
        // it while the drop-down is open.
        const HWND host = CreateWindowExW(0, test::kListerClass, L"Lister", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                          0, 800, 500, nullptr, nullptr,
                                          static_cast<HINSTANCE>(PluginModuleHandle()), nullptr);
        ASSERT_NE(host, nullptr);
        // Made with new and never deleted by the test: a count of 1 shows that destroying the host
        // is what frees the viewer.
        auto* viewer = new CountedViewer;
        ASSERT_TRUE(viewer->Create(host, 0));
        viewer->SetFile(test::MakeLoadedFile(L"some text\n"), L"C:\\x\\a.txt");
        test::PumpMessages();
        // Waits for the popup, then destroys the host from inside the menu loop while Click's send
        // is still on the stack.
        const AnswerStep destroy = [host] {
            if (!PopupMenuWindow()) return false;
            DestroyWindow(host);
            return true;
        };
        Answering({destroy}, [&] { Click(*viewer, id); });
        EXPECT_FALSE(IsWindow(host));
        // The pump lets any work left after the window's destruction run before the count is read.
        test::PumpMessages();
        EXPECT_EQ(g_freed, 1);
    }
}

// Screenshots, in a child with the plugin's own definitions loaded.
BOOL CALLBACK AddPopup(HWND window, LPARAM all)
{
    // #32768 is the system class of popup menus; returning TRUE keeps the enumeration going over
    // the thread's other windows.
    if (!HasWindowClass(window, L"#32768") || !IsWindowVisible(window)) return TRUE;
    RECT r{};
    GetWindowRect(window, &r);
    auto* rect = reinterpret_cast<RECT*>(all);
    // UnionRect with an empty rect gives the other rect, so the first popup sets the area and
    // later ones widen it.
    UnionRect(rect, rect, &r);
    return TRUE;
}

// The screen rectangle of every popup menu this thread has open; empty when none is open.
RECT VisiblePopups()
{
    RECT all{};
    EnumThreadWindows(GetCurrentThreadId(), AddPopup, reinterpret_cast<LPARAM>(&all));
    return all;
}

TEST(ToolbarDropDownScreenshot, DISABLED_Shoot)
{
    // Setting the module file first makes LoadDefinitions read from the repository; the sample's
    // language is then found by its path and first line.
    SetPluginModuleFile(test::RepositoryRoot() + L"\\Orlix.wlx64");
    LoadDefinitions();
    const std::wstring path = test::RepositoryRoot() + L"\\tools\\samples\\Demo.cpp";
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes, kMaxShownFileBytes));
    std::wstring text, encoding;
    DecodeText(bytes, text, encoding, 0, true, 0, kDecodeDropLeadingMark);
    // Without a newline, find gives npos and substr takes the whole text.
    const LangPtr lang = FindLangForFile(path, text.substr(0, text.find(L'\n')));
    ASSERT_NE(lang, nullptr);
    const std::wstring folder = test::RepositoryRoot() + L"\\build\\screenshots";
    CreateDirectoryW((test::RepositoryRoot() + L"\\build").c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    struct Shot {
        bool Dark;
        std::int32_t Buttons;
        std::int32_t Id;
        const wchar_t* Name;
    };
    const Shot shots[] = {
        {false, 1, kItemLang, L"dropdown-language-light"},
        {true, 1, kItemLang, L"dropdown-language-dark"},
        {false, 1, kItemEncoding, L"dropdown-encoding-light"},
        {true, 2, kItemEncoding, L"dropdown-encoding-dark-statusbar"},
    };
    for (const Shot& shot : shots) {
        // Each wide character is narrowed to a char, which keeps these ASCII names readable in the
        // trace.
        SCOPED_TRACE(testing::Message() << std::string(shot.Name, shot.Name + wcslen(shot.Name)));
        ViewerWindowFixture f(1000, 700, shot.Dark ? 0x80 : 0,
                              L"Theme=3\r\nSearch=1\r\nButtons=" + std::to_wstring(shot.Buttons) + L"\r\n");
        ASSERT_TRUE(f.created);
        Viewer& v = *f.viewer;
        LoadedFile file;
        file.Text = text;
        file.Encoding = encoding;
        file.Lang = lang;
        v.SetFile(std::move(file), path);
        f.Pump();
        RedrawWindow(f.Host().Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // Hover the button as the mouse does before it clicks.
        const ToolbarItem* item = f.Item(shot.Id);
        ASSERT_NE(item, nullptr);
        RECT host{};
        GetWindowRect(f.Host().Window(), &host);
        bool saved = false;
        RECT popupRect{};
        int waits = 0;
        const AnswerStep shoot = [&] {
            const RECT popups = VisiblePopups();
            if (IsRectEmpty(&popups)) return false;
            // The step returns false four times after a popup appears, giving the menus further
            // ticks to paint before the capture.
            if (++waits < 5) return false;  // let the menus paint
            popupRect = popups;
            RECT all{};
            UnionRect(&all, &host, &popups);
            // Clamping at 0 keeps the capture from starting left of or above the screen's origin;
            // the size is then taken from the clamped corner.
            all.left = std::max<LONG>(all.left, 0);
            all.top = std::max<LONG>(all.top, 0);
            const std::vector<std::uint32_t> pixels = host::CaptureScreen(all);
            saved = host::WritePng(folder + L"\\" + shot.Name + L".png", all.right - all.left, all.bottom - all.top,
                                   pixels);
            // EndMenu closes the open menus of the thread, submenu included, so Click's send
            // returns.
            EndMenu();
            return true;
        };
        // The language menu shows its first group open, with the tick on the file's language.
        std::vector<AnswerStep> steps;
        // Two Downs pass plain text and the separator to reach the first group, and Right opens
        // it.
        if (shot.Id == kItemLang) steps = {KeyToPopup(VK_DOWN), KeyToPopup(VK_DOWN), KeyToPopup(VK_RIGHT)};
        steps.push_back(shoot);
        // The button is hovered first so the screenshot shows the state a real mouse leaves before
        // its click.
        SendMessageW(v.MainWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(Middle(item->Rect).x, Middle(item->Rect).y));
        Answering(steps, [&] { Click(v, shot.Id); });
        EXPECT_TRUE(saved);
        EXPECT_FALSE(IsRectEmpty(&popupRect));
    }
}

TEST(ToolbarDropDownScreenshot, LightAndDark)
{
    // The disabled test runs by name in a child process, so the module path and definitions it
    // sets stay there; its output is shown on failure.
    const test::ChildResult child = test::RunChildTest("ToolbarDropDownScreenshot.DISABLED_Shoot", {});
    EXPECT_TRUE(child.Passed()) << child.Output;
}

}  // namespace
}  // namespace orlix
