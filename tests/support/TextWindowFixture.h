#pragma once
// Real windows for the text view's tests, under the test display: a TLister host window that
// records what is posted to it, a stand-in main window holding the view's settings, drawing
// resources and status-bar area, and an OrlixText child made the way the viewer makes it.
// Positions come from the measured CellWidth and LineHeight, modifiers from the thread's
// keyboard state.

#include "MessagePump.h"
#include "TestFiles.h"
#include "TextViewTestAccess.h"

#include "defs/Lang.h"
#include "defs/LinkRules.h"
#include "engine/Document.h"
#include "uilang/PluginModule.h"
#include "view/TextView.h"
#include "view/ViewerBase.h"
#include "view/WindowBase.h"
#include "view/WindowClasses.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace orlix::test {

inline constexpr wchar_t kMonoFont[] = L"DejaVu Sans Mono";
inline constexpr wchar_t kWideFont[] = L"WenQuanYi Micro Hei Mono";
inline constexpr wchar_t kListerClass[] = L"TLister";
inline constexpr wchar_t kStandInMainClass[] = L"OrlixTestMain";
// Height of the stand-in's status bar, below the text window.
inline constexpr int kStatusHeight = 20;

struct PostedMessage {
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
};

// The host's window. Pump records every message posted to it, in order: a message that was
// sent instead never shows up.
class ListerWindow {
public:
    ListerWindow(int width, int height)
    {
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = &DefWindowProcW;
            wc.hInstance = static_cast<HINSTANCE>(PluginModuleHandle());
            wc.lpszClassName = kListerClass;
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
        window_ = CreateWindowExW(0, kListerClass, L"Lister", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width,
                                  height, nullptr, nullptr, static_cast<HINSTANCE>(PluginModuleHandle()), nullptr);
    }
    ~ListerWindow()
    {
        if (window_) DestroyWindow(window_);
    }
    ListerWindow(const ListerWindow&) = delete;
    ListerWindow& operator=(const ListerWindow&) = delete;

    HWND Window() const { return window_; }
    std::vector<PostedMessage> Posted;

    // Dispatches the thread's queue, recording what was posted to this window.
    void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == window_) Posted.push_back({msg.message, msg.wParam, msg.lParam});
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // The recorded WM_COMMAND messages whose high word is the scroll-percentage marker.
    std::vector<PostedMessage> Percentages() const
    {
        std::vector<PostedMessage> out;
        for (const auto& m : Posted)
            if (m.Message == WM_COMMAND && HIWORD(m.WParam) == 0xFFFE) out.push_back(m);
        return out;
    }

private:
    HWND window_ = nullptr;
};

// Stands in for the viewer's main window: it holds what the view reads of its viewer, its
// settings among them. Of the shell's operations it searches the view as the viewer does and
// records the others.
struct StandInViewer : ViewerBase, ViewSettings {
    const ViewSettings& Settings() const override { return *this; }
    TextView* View = nullptr;
    // What the viewer sets as it is created and laid out.
    void SetHostWindow(HWND host) { ListerWindow = host; }
    void SetStatusBarRect(const RECT& rect) { StatusRect = rect; }
    std::wstring SearchText;
    std::uint32_t SearchFlags = 0;
    int Searches = 0;          // RunSearch calls
    std::wstring Copied;       // the selection at the last Copy command
    int SearchBoxFocused = 0;
    int GoToLineShown = 0;
    std::vector<UINT> BoundKeys;

    bool RunSearch(const wchar_t* text, std::uint32_t flags) override
    {
        ++Searches;
        SearchResult hit = View->Find(text, flags & ~std::uint32_t{SearchFindFirst});
        if (!hit.Found && (flags & SearchFindFirst)) hit = View->Find(text, flags);
        if (!hit.Found) return false;
        SearchText = text;
        SearchFlags = flags & ~std::uint32_t{SearchFindFirst};
        return true;
    }
    bool LastSearch(std::wstring& text, std::uint32_t& flags) const override
    {
        text = SearchText;
        flags = SearchFlags;
        return !text.empty();
    }
    // The commands that the view raises itself: copy, find and go to line.
    bool Run(CommandId command) override
    {
        switch (command) {
        case CommandId::Copy: {
            const std::uint64_t a = View->SelectionStart(), b = View->SelectionEnd();
            Copied = View->ViewedDocument()->Text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
            return true;
        }
        case CommandId::Find: ++SearchBoxFocused; return true;
        case CommandId::GoToLine: ++GoToLineShown; return true;
        default: return false;
        }
    }
    bool HasKeyBinding(UINT virtualKey) const override
    {
        return std::find(BoundKeys.begin(), BoundKeys.end(), virtualKey) != BoundKeys.end() ||
               BoundCommand(static_cast<std::int32_t>(virtualKey)) != 0;
    }

    // Bindings as the shell holds them, matched against the modifiers held now: commands 1 to 15
    // are recorded in Ran; the fold commands 16 to 21 run on the view, as the shell runs them.
    struct Binding {
        UINT Key;
        bool Ctrl, Shift, Alt;
        std::int32_t Command;
    };
    std::vector<Binding> Bindings;
    std::vector<std::int32_t> Ran;
    std::vector<std::int32_t> Zooms;  // every SetZoom
    struct MenuRequest {
        POINT Point;
        HWND Owner;
    };
    std::vector<MenuRequest> Menus;  // every ShowContextMenu

    std::int32_t BoundCommand(std::int32_t virtualKey) const
    {
        const auto held = [](int key) { return GetKeyState(key) < 0; };
        for (const Binding& b : Bindings)
            if (static_cast<std::int32_t>(b.Key) == virtualKey && b.Ctrl == held(VK_CONTROL) &&
                b.Shift == held(VK_SHIFT) && b.Alt == held(VK_MENU))
                return b.Command;
        return 0;
    }
    bool HandleKey(std::int32_t virtualKey) override
    {
        const std::int32_t command = BoundCommand(virtualKey);
        if (command >= 16 && command <= 21) return View->RunFold(static_cast<FoldAction>(command - 16));
        if (command < 1 || command > 15) return false;
        Ran.push_back(command);
        return true;
    }
    void SetZoom(std::int32_t percent) override
    {
        Zooms.push_back(percent);
        Zoom = percent;
    }
    void ShowContextMenu(int x, int y, HWND owner) override { Menus.push_back({{x, y}, owner}); }
};

// "line 0" to "line {count - 1}", each with its line break.
inline std::wstring NumberedLines(int count) { return Lines(count); }

// A brace language that folds by braces and marks links of its own.
inline std::shared_ptr<const Lang> FoldingBraceLang()
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"Braces";
    lang->Folding = L"braces";
    lang->LineComment = {L"//"};
    lang->String = L"\"";
    lang->Links = {L"http://", L"https://", L"ftp://", L"www.", L"mailto:", L"gopher://"};
    lang->HasOwnLinks = true;
    lang->ResolvedLinks = ResolveLinkRules(*lang, Lang());
    return lang;
}

// Holds keys down in the thread's keyboard state for its lifetime.
class HeldKeys {
public:
    explicit HeldKeys(bool ctrl = false, bool shift = false, bool alt = false)
    {
        GetKeyboardState(saved_);
        BYTE state[256];
        GetKeyboardState(state);
        const auto set = [&](int vk, bool down) { state[vk] = down ? 0x80 : 0; };
        set(VK_CONTROL, ctrl);
        set(VK_LCONTROL, ctrl);
        set(VK_SHIFT, shift);
        set(VK_LSHIFT, shift);
        set(VK_MENU, alt);
        set(VK_LMENU, alt);
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved_); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    BYTE saved_[256];
};

// The three windows with a Document, a Lang and the measured editor font.
class TextWindowFixture {
public:
    explicit TextWindowFixture(const wchar_t* font = kMonoFont, int width = 800, int height = 600)
        : lister_(SharedLister())
    {
        lister_.Pump();
        lister_.Posted.clear();
        RegisterWindowClasses();
        RegisterStandInClass();
        Viewer.SetHostWindow(lister_.Window());
        Viewer.Ui.FontName = font;
        Viewer.CreateBound(0, kStandInMainClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                           lister_.Window());
        Viewer.Ui.Create(Viewer.MainWindow(), false);
        Viewer.SetStatusBarRect({0, height - kStatusHeight, width, height});
        Viewer.View = &View;
        View.CreateBound(0, kTextWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL,
                         0, 0, 0, 0, Viewer.MainWindow());
        MoveWindow(View.Window(), 0, 0, width, height - kStatusHeight, TRUE);
        lister_.Pump();
    }
    ~TextWindowFixture()
    {
        if (View.Window()) DestroyWindow(View.Window());
        if (Viewer.Window()) DestroyWindow(Viewer.Window());
        PumpMessages();
    }
    TextWindowFixture(const TextWindowFixture&) = delete;
    TextWindowFixture& operator=(const TextWindowFixture&) = delete;

    int Cell() const { return Viewer.Ui.CellWidth; }
    int Line() const { return Viewer.Ui.LineHeight; }
    // The client x of a cell column of an unscrolled row.
    int XOf(int column) const { return View.TextLeft() + column * Cell(); }
    int YOf(int visibleRow) const { return visibleRow * Line() + Line() / 2; }

    // Shows text with the Lang (plain text when null), as the viewer does.
    void Show(const std::wstring& text, std::shared_ptr<const Lang> lang = nullptr, bool keepTop = false)
    {
        Viewer.ActiveLang = lang ? lang : PlainTextLang();
        Doc.SetText(text, *Viewer.ActiveLang, View.TabWidth());
        View.SetDocument(&Doc, keepTop);
    }

    // Sizes the text window so that its client area is width by height pixels (the scroll
    // bars take their share outside it).
    void ResizeClient(int width, int height)
    {
        for (int round = 0; round < 3; ++round) {
            RECT window{}, client{};
            GetWindowRect(View.Window(), &window);
            GetClientRect(View.Window(), &client);
            const int w = (window.right - window.left) + width - client.right;
            const int h = (window.bottom - window.top) + height - client.bottom;
            MoveWindow(View.Window(), 0, 0, w, h, TRUE);
            GetClientRect(View.Window(), &client);
            if (client.right == width && client.bottom == height) break;
        }
    }
    // A client area exactly rows rows high.
    void ResizeRows(int rows, int width = 600) { ResizeClient(width, rows * Line()); }

    // Wrap on, in a client area that wraps lines after exactly `cells` cells.
    void WrapAt(int cells, int rows = 10)
    {
        Viewer.Wrap = true;
        View.RelayoutAndInvalidateAll();
        ResizeClient(View.GutterWidth() + 4 + 8 + cells * Cell(), rows * Line());
        ASSERT_EQ(Inside(View).WrapCells, cells);
    }

    bool Key(UINT virtualKey, bool ctrl = false, bool shift = false, bool alt = false)
    {
        HeldKeys keys(ctrl, shift, alt);
        return View.HandleNavKey(virtualKey);
    }

    ListerWindow& Lister() { return lister_; }

private:
    static void RegisterStandInClass()
    {
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = &WindowBase::Procedure;
            wc.hInstance = static_cast<HINSTANCE>(PluginModuleHandle());
            wc.lpszClassName = kStandInMainClass;
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
    }

    // One host window for the whole program: destroying a top-level window costs Wine seconds.
    static ListerWindow& SharedLister()
    {
        static ListerWindow lister(1024, 768);
        return lister;
    }

    ListerWindow& lister_;

public:
    // Owned by its main window, as a viewer is; kept for the fixture's life, and freed as the
    // fixture ends once that window is gone.
    StandInViewer& Viewer = *new StandInViewer;

private:
    BusyScope keepViewer_{Viewer};

public:
    Document Doc;
    TextView View{Viewer};
};

} // namespace orlix::test
