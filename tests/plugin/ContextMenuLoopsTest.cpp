// The context menu's nested loops on real windows, each answered from a thread timer: the popup
// itself (with the themed tracking's call order), the font dialog, the definition-errors box
// and About, and each of them with the host window destroyed while it runs.
#include "ContextMenuTestSupport.h"
#include "LoopAnswers.h"
#include "ViewerWindowFixture.h"

#include "plugin/ContextMenu.h"
#include "plugin/PluginTestSeams.h"
#include "plugin/ThemedMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orlix {
namespace {

using test::Inside;
using test::RegistryScope;
using test::ViewerWindowFixture;

// The size combo box of the font dialog.
constexpr int kFontSizeBox = 0x472;

using Step = test::AnswerStep;
using test::Answering;
using test::KeyToPopup;
using test::DialogBoxWindow;
using test::PopupMenuWindow;
using test::WindowTextOf;

std::vector<std::wstring> g_calls;
int WINAPI FakeSetMode(int mode)
{
    g_calls.push_back(L"135(" + std::to_wstring(mode) + L")");
    return 7;
}
void WINAPI FakeFlush() { g_calls.push_back(L"136"); }

class MenuFunctionsScope {
public:
    explicit MenuFunctionsScope(const MenuThemeFunctions& functions) { SetMenuThemeFunctionsForTesting(&functions); }
    ~MenuFunctionsScope() { SetMenuThemeFunctionsForTesting(nullptr); }
};

TEST(ContextMenuLoops, ThemedTrackingSetsTheModeAroundTheMenuAndRestoresIt)
{
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    for (const bool dark : {true, false}) {
        const MenuThemeFunctions functions{&FakeSetMode, &FakeFlush};
        MenuFunctionsScope scope(functions);
        g_calls.clear();
        UniqueMenu menu(CreatePopupMenu());
        AppendMenuW(menu.Get(), MF_STRING, 5, L"five");
        int result = -1;
        const Step track = [] {
            if (!PopupMenuWindow()) return false;
            g_calls.push_back(L"track");
            PostMessageW(PopupMenuWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        };
        Answering({track}, [&] {
            result = TrackThemedPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, POINT{50, 50},
                                          f.viewer->MainWindow(), dark);
        });
        EXPECT_EQ(result, 0);
        const std::vector<std::wstring> expected = {dark ? L"135(2)" : L"135(3)", L"136", L"track", L"135(7)", L"136"};
        EXPECT_EQ(g_calls, expected);
    }
    // With one ordinal missing the menu is tracked plainly.
    const MenuThemeFunctions half{&FakeSetMode, nullptr};
    MenuFunctionsScope scope(half);
    g_calls.clear();
    UniqueMenu menu(CreatePopupMenu());
    AppendMenuW(menu.Get(), MF_STRING, 5, L"five");
    Answering({KeyToPopup(VK_ESCAPE)}, [&] {
        TrackThemedPopupMenu(menu.Get(), TPM_RETURNCMD, POINT{50, 50}, f.viewer->MainWindow(), true);
    });
    EXPECT_TRUE(g_calls.empty());
}

TEST(ContextMenuLoops, WithoutTheOrdinalsOrBeforeTheirBuildNothingIsLookedUp)
{
    // Wine's theming library has no ordinal 135 or 136, and its version is older than their build.
    const MenuThemeFunctions functions = MenuThemeFunctionsOfSystem();
    EXPECT_EQ(functions.SetMode, nullptr);
    EXPECT_EQ(functions.Flush, nullptr);
}

TEST(ContextMenuLoops, TheRealPopupRunsTheChosenItem)
{
    RegistryScope registry;
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    f.Show(L"alpha beta\ngamma\n");
    Viewer& v = *f.viewer;
    // Esc: nothing runs.
    v.View.SetCaret(3, false);
    Answering({KeyToPopup(VK_ESCAPE)}, [&] { v.ShowContextMenu(40, 40); });
    EXPECT_EQ(Inside(v.View).Anchor, 3u);
    EXPECT_EQ(Inside(v.View).Caret, 3u);
    // Down, Down, Return: the second item, Select all.
    v.View.SetCaret(1, false);
    v.View.SetCaret(2, true);
    Answering({KeyToPopup(VK_DOWN), KeyToPopup(VK_DOWN), KeyToPopup(VK_RETURN)}, [&] { v.ShowContextMenu(40, 40); });
    EXPECT_EQ(Inside(v.View).Anchor, 0u);
    EXPECT_EQ(Inside(v.View).Caret, v.FormattedOrPlain().Text.size());
}

TEST(ContextMenuLoops, FontDialogCancelChangesNothingAndTwelvePointsResetTheZoom)
{
    RegistryScope registry;
    ViewerWindowFixture f(800, 600, 0, L"Zoom=110\r\n");
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    Viewer& v = *f.viewer;
    const Step cancel = [] {
        HWND dialog = DialogBoxWindow();
        if (!dialog) return false;
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
    };
    Answering({cancel}, [&] { v.OnCommand(menu_id::Font); });
    EXPECT_EQ(v.Settings().FontSize, 100);
    EXPECT_EQ(v.Settings().Zoom, 110);

    const Step twelve = [] {
        HWND dialog = DialogBoxWindow();
        if (!dialog) return false;
        // The size box: choose 12 as a click in its list does, then OK.
        HWND sizes = GetDlgItem(dialog, kFontSizeBox);
        const LRESULT index = SendMessageW(sizes, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(L"12"));
        SendMessageW(sizes, CB_SETCURSEL, WPARAM(index), 0);
        SetWindowTextW(sizes, L"12");
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFontSizeBox, CBN_SELCHANGE), LPARAM(sizes));
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        return true;
    };
    Answering({twelve}, [&] { v.OnCommand(menu_id::Font); });
    EXPECT_EQ(v.Settings().FontSize, 120);
    EXPECT_EQ(v.Settings().Zoom, 100);
    EXPECT_EQ(v.Ui.EffectiveFontSize, 120);
    EXPECT_EQ(v.Ui.FontName, test::kMonoFont);
    wchar_t saved[64] = {};
    GetPrivateProfileStringW(L"Orlix", L"FontSize", L"", saved, 64, f.Settings().IniPath().c_str());
    EXPECT_STREQ(saved, L"12");
    GetPrivateProfileStringW(L"Orlix", L"Zoom", L"", saved, 64, f.Settings().IniPath().c_str());
    EXPECT_STREQ(saved, L"100");
}

TEST(ContextMenuLoops, ErrorBoxShowsFortyLinesThenAnEllipsis)
{
    std::vector<std::wstring> errors;
    for (int i = 0; i < 45; ++i) errors.push_back(L"file" + std::to_wstring(i) + L".syntax: bad");
    RegistryScope registry({}, {}, errors);
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    std::wstring caption, text;
    const Step read = [&] {
        HWND box = DialogBoxWindow();
        if (!box) return false;
        caption = WindowTextOf(box);
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const std::wstring t = WindowTextOf(child);
            if (t.find(L"file0") != std::wstring::npos) text = t;
        }
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return true;
    };
    Answering({read}, [&] { f.viewer->OnCommand(menu_id::DefinitionErrors); });
    EXPECT_EQ(caption, L"Orlix");
    EXPECT_NE(text.find(L"file39.syntax: bad"), std::wstring::npos);
    EXPECT_EQ(text.find(L"file40"), std::wstring::npos);
    EXPECT_NE(text.find(L"\u2026"), std::wstring::npos);
}

TEST(ContextMenuLoops, AboutOpensTheAboutBox)
{
    RegistryScope registry;
    ViewerWindowFixture f;
    ASSERT_TRUE(f.created);
    f.Show(L"x");
    bool shown = false;
    const Step close = [&] {
        HWND box = test::ThreadWindow(L"OrlixAbout");
        if (!box) return false;
        shown = true;
        PostMessageW(box, WM_CLOSE, 0, 0);
        return true;
    };
    Answering({close}, [&] { f.viewer->OnCommand(menu_id::About); });
    EXPECT_TRUE(shown);
}

// A viewer that counts how often it is freed, in a host window of its own that a test destroys.
int g_freed = 0;
struct CountedViewer : Viewer {
    ~CountedViewer() override { ++g_freed; }
};

class OwnHost {
public:
    OwnHost()
    {
        host_ = CreateWindowExW(0, test::kListerClass, L"Lister", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 600,
                                400, nullptr, nullptr, static_cast<HINSTANCE>(PluginModuleHandle()), nullptr);
        viewer = new CountedViewer;
        if (!viewer->Create(host_, 0)) {
            viewer = nullptr;
            return;
        }
        viewer->SetFile(test::MakeLoadedFile(L"some text\n"), L"C:\\x\\a.txt");
        test::PumpMessages();
    }
    ~OwnHost()
    {
        if (IsWindow(host_)) DestroyWindow(host_);
        test::PumpMessages();
    }
    HWND Host() const { return host_; }
    CountedViewer* viewer = nullptr;

private:
    HWND host_ = nullptr;
};

// One nested loop of a viewer: the window that shows it is running, and how it is started.
struct LoopCase {
    const char* Name;
    HWND (*LoopWindow)();
    std::function<void(Viewer&)> Run;
};

// Runs each loop in a viewer in a host of its own and destroys a window once the loop shows:
// the host's when host is set, else the viewer's own (what ListCloseWindow does). check sees
// how the loop ended; the viewer is then freed exactly once.
void DestroyedInsideEachLoop(const std::vector<LoopCase>& cases, bool host,
                             const std::function<void(const LoopCase&, const OwnHost&, const test::AnswerResult&)>& check)
{
    RegistryScope registry({}, {}, {L"an error"});
    const std::string bytes = test::SettingsScope::Lines(L"Font=" + std::wstring(test::kMonoFont) + L"\r\n");
    test::SettingsScope settings(&bytes);
    for (const LoopCase& c : cases) {
        g_freed = 0;
        OwnHost own;
        ASSERT_NE(own.viewer, nullptr) << c.Name;
        const HWND destroyed = host ? own.Host() : own.viewer->MainWindow();
        const auto loopWindow = c.LoopWindow;
        const Step destroy = [destroyed, loopWindow] {
            if (!loopWindow()) return false;
            DestroyWindow(destroyed);
            return true;
        };
        check(c, own, test::RunAnswering({destroy}, [&] { c.Run(*own.viewer); }));
        test::PumpMessages();
        EXPECT_EQ(g_freed, 1) << c.Name;
    }
}

TEST(ContextMenuLoops, HostDestroyedInsideEachLoopFreesTheViewerOnce)
{
    const std::vector<LoopCase> cases = {
        {"popup", &PopupMenuWindow, [](Viewer& v) { v.ShowContextMenu(30, 30); }},
        {"font dialog", &DialogBoxWindow, [](Viewer& v) { v.OnCommand(menu_id::Font); }},
        {"error box", &DialogBoxWindow, [](Viewer& v) { v.OnCommand(menu_id::DefinitionErrors); }},
    };
    DestroyedInsideEachLoop(cases, true, [](const LoopCase& c, const OwnHost& own, const test::AnswerResult& r) {
        EXPECT_FALSE(r.Forced) << c.Name << ": the loop had to be ended by force";
        EXPECT_EQ(r.Done, 1u) << c.Name;
        EXPECT_FALSE(IsWindow(own.Host())) << c.Name;
    });
}

// ListCloseWindow destroys only the plugin's window: the host's window, which owns the system's
// boxes, stays. Every menu and box of the viewer still ends with it.
TEST(ContextMenuLoops, ClosingTheViewerEndsItsOpenMenuOrBox)
{
    const std::vector<LoopCase> cases = {
        {"context menu", &PopupMenuWindow, [](Viewer& v) { v.ShowContextMenu(30, 30); }},
        {"context menu of the text", &PopupMenuWindow, [](Viewer& v) { v.ShowContextMenu(30, 30, v.TextWindow()); }},
        {"language drop-down", &PopupMenuWindow, [](Viewer& v) { v.ShowToolbarDropDown(1); }},
        {"font dialog", &DialogBoxWindow, [](Viewer& v) { v.OnCommand(menu_id::Font); }},
        {"error box", &DialogBoxWindow, [](Viewer& v) { v.OnCommand(menu_id::DefinitionErrors); }},
        {"go to line", [] { return test::ThreadWindow(L"OrlixGoto"); }, [](Viewer& v) { v.ShowGoToLine(); }},
        {"about", [] { return test::ThreadWindow(L"OrlixAbout"); }, [](Viewer& v) { v.ShowAbout(); }},
    };
    DestroyedInsideEachLoop(cases, false, [](const LoopCase& c, const OwnHost& own, const test::AnswerResult& r) {
        EXPECT_EQ(r.Done, 1u) << c.Name;
        EXPECT_FALSE(r.Forced) << c.Name << ": the loop outlived the viewer";
        EXPECT_TRUE(IsWindow(own.Host())) << c.Name;
        EXPECT_EQ(PopupMenuWindow(), nullptr) << c.Name;
        EXPECT_EQ(DialogBoxWindow(), nullptr) << c.Name;
    });
}

}  // namespace
}  // namespace orlix
