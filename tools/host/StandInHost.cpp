/*
 * Plays the host towards the plugin. PluginLibrary loads the plugin file and resolves its exports
 * by name. StandInHost makes a top-level window, whose procedure finds the object through
 * GWLP_USERDATA, and drives the plugin through those exports: settings, detect string, load, next
 * file, search, print and close. MenuAnswer answers a pop-up menu from a thread timer while the
 * menu's modal loop runs. Open must come before any other action, the pumps keep messages flowing
 * between steps, and WM_CLOSE closes the plugin window before the host window is destroyed.
 */
#include "StandInHost.h"

#include <cstdio>
#include <utility>

#include "Png.h"
#include "ScreenCapture.h"

namespace orlix::host {
namespace {

// When the export is absent, proc stays null and the name is appended to missing, comma-separated;
// the name is widened one char at a time, which suits the ASCII export names used here.
template <typename Proc>
void Resolve(HMODULE module, const char* name, Proc& proc, std::wstring& missing)
{
    proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (proc) return;
    if (!missing.empty()) missing += L", ";
    for (const char* c = name; *c; ++c) missing += static_cast<wchar_t>(*c);
}

bool RegisterHostClass(const wchar_t* name, WNDPROC proc)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // A class of that name already registered in this module, for instance by an earlier Open, is
    // reused as it is, with its own window procedure.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return true;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}

bool IsKeyMessage(UINT msg)
{
    return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR || msg == WM_SYSKEYDOWN ||
           msg == WM_SYSKEYUP || msg == WM_SYSCHAR;
}

}  // namespace

bool PluginLibrary::Load(const std::wstring& path)
{
    // Unloading first lets Load be called again on the same object without leaking the earlier
    // module.
    Unload();
    module_ = LoadLibraryW(path.c_str());
    if (!module_) {
        // GetLastError is read at once, before any other call can change it.
        error_ = L"cannot load " + path + L" (error " + std::to_wstring(GetLastError()) + L")";
        return false;
    }
    std::wstring missing;
    Resolve(module_, "ListLoad", ListLoad, missing);
    Resolve(module_, "ListLoadW", ListLoadW, missing);
    Resolve(module_, "ListLoadNext", ListLoadNext, missing);
    Resolve(module_, "ListLoadNextW", ListLoadNextW, missing);
    Resolve(module_, "ListCloseWindow", ListCloseWindow, missing);
    Resolve(module_, "ListGetDetectString", ListGetDetectString, missing);
    Resolve(module_, "ListSearchText", ListSearchText, missing);
    Resolve(module_, "ListSearchTextW", ListSearchTextW, missing);
    Resolve(module_, "ListSendCommand", ListSendCommand, missing);
    Resolve(module_, "ListPrint", ListPrint, missing);
    Resolve(module_, "ListPrintW", ListPrintW, missing);
    Resolve(module_, "ListSetDefaultParams", ListSetDefaultParams, missing);
    // All twelve exports must resolve; with any missing, the module is freed again and Loaded()
    // reports false.
    if (missing.empty()) return true;
    error_ = path + L" lacks the exports " + missing;
    Unload();
    return false;
}

void PluginLibrary::Unload()
{
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
}

StandInHost::StandInHost(PluginLibrary& plugin, HostOptions options)
    : plugin_(plugin), options_(std::move(options))
{
}

StandInHost::~StandInHost()
{
    // Only when the window still exists: Close sends WM_CLOSE, which closes the plugin window, and
    // Pump then handles the messages of the window's destruction.
    if (window_ && IsWindow(window_)) {
        Close();
        Pump();
    }
}

bool StandInHost::Open()
{
    if (!RegisterHostClass(options_.ClassName.c_str(), WindowProc)) return false;
    // The this pointer travels in lpCreateParams; WindowProc stores it at WM_NCCREATE, so window_
    // is already set while CreateWindowExW runs.
    window_ = CreateWindowExW(0, options_.ClassName.c_str(), L"Lister - Orlix", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              0, 0, options_.Width, options_.Height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window_) return false;

    ListDefaultParams params{};
    params.Size = sizeof params;
    // Reports interface version 2.10: high part 2, low part 10.
    params.InterfaceVersionLow = 10;
    params.InterfaceVersionHigh = 2;
    // lstrcpynA copies at most MAX_PATH - 1 characters and always ends the copy with a null.
    lstrcpynA(params.DefaultIniName, options_.DefaultIni.c_str(), MAX_PATH);
    plugin_.ListSetDefaultParams(&params);

    char detect[2048] = {};
    // The plugin may write up to the 2048 bytes passed; the buffer starts zeroed, so the string is
    // terminated even if the plugin writes nothing.
    plugin_.ListGetDetectString(detect, sizeof detect);
    detect_ = detect;

    // The window is shown before the first load, the plugin window is then sized to the client
    // area and focused, and UpdateWindow paints at once.
    ShowWindow(window_, SW_SHOWNORMAL);
    if (!options_.Files.empty()) pluginWindow_ = LoadFile(options_.Files[0]);
    FitPlugin();
    UpdateWindow(window_);
    return true;
}

HWND StandInHost::LoadFile(const std::wstring& path)
{
    // A writable copy: the export gets its own buffer rather than the caller's const string.
    std::wstring wide = path;
    if (options_.Ansi) {
        std::string ansi = ToAnsi(path);
        return plugin_.ListLoad(window_, ansi.data(), options_.ShowFlags);
    }
    return plugin_.ListLoadW(window_, wide.data(), options_.ShowFlags);
}

bool StandInHost::LoadNext(int step)
{
    if (options_.Files.empty()) return false;
    const std::size_t n = options_.Files.size();
    const long long count = static_cast<long long>(n);
    // Wraps both ways: with 3 files, index 0 and step -1 give ((0 - 1) % 3 + 3) % 3 = 2, and index
    // 2 and step 1 give 0.
    fileIndex_ = static_cast<std::size_t>(((static_cast<long long>(fileIndex_) + step) % count + count) % count);
    std::wstring path = options_.Files[fileIndex_];
    if (pluginWindow_) {
        int answer;
        if (options_.Ansi) {
            std::string ansi = ToAnsi(path);
            answer = plugin_.ListLoadNext(window_, pluginWindow_, ansi.data(), options_.ShowFlags);
        } else {
            answer = plugin_.ListLoadNextW(window_, pluginWindow_, path.data(), options_.ShowFlags);
        }
        // 0 means the plugin now shows the new file in its existing window.
        if (answer == 0) return true;
        // Declined: the host closes the plugin window and tries a fresh load, as with another plugin.
        plugin_.ListCloseWindow(pluginWindow_);
        pluginWindow_ = nullptr;
    }
    // Also reached when there was no plugin window at all, for instance after the first file was
    // declined.
    pluginWindow_ = LoadFile(path);
    FitPlugin();
    return pluginWindow_ != nullptr;
}

int StandInHost::Search(const std::wstring& text, int flags)
{
    lastSearch_ = text;
    // The find-first flag is dropped from what is remembered, so RepeatSearch never passes it
    // again.
    lastFlags_ = flags & ~kListSearchFindFirst;
    // Without a plugin window, 1 is returned and no export is called, as in SendCommand and Print.
    if (!pluginWindow_) return 1;
    if (options_.Ansi) {
        std::string ansi = ToAnsi(text);
        return plugin_.ListSearchText(pluginWindow_, ansi.data(), flags);
    }
    std::wstring wide = text;
    return plugin_.ListSearchTextW(pluginWindow_, wide.data(), flags);
}

int StandInHost::RepeatSearch(bool backwards)
{
    if (lastSearch_.empty()) return 1;
    // Only the direction bit is replaced: remembered flags 0 with backwards true become
    // kListSearchBackwards, and other bits are kept.
    const int flags = (lastFlags_ & ~kListSearchBackwards) | (backwards ? kListSearchBackwards : 0);
    const std::wstring text = lastSearch_;
    // Search overwrites lastSearch_ and lastFlags_, so a copy of the text is passed, and
    // lastFlags_ is set afterwards to the flags of this repeat.
    const int answer = Search(text, flags);
    lastFlags_ = flags;
    return answer;
}

int StandInHost::SendCommand(int command, int parameter)
{
    return pluginWindow_ ? plugin_.ListSendCommand(pluginWindow_, command, parameter) : 1;
}

int StandInHost::Print(int flags)
{
    if (!pluginWindow_) return 1;
    // Prints the file shown now, the one at fileIndex_; the name is empty when there are no files.
    std::wstring file = options_.Files.empty() ? L"" : options_.Files[fileIndex_];
    RECT margins{500, 500, 500, 500};
    if (options_.Ansi) {
        std::string ansi = ToAnsi(file);
        return plugin_.ListPrint(pluginWindow_, ansi.data(), nullptr, flags, &margins);
    }
    return plugin_.ListPrintW(pluginWindow_, file.data(), nullptr, flags, &margins);
}

void StandInHost::Close()
{
    // A call after the window is gone does nothing, so Close may be called more than once.
    if (!window_ || !IsWindow(window_)) return;
    SendMessageW(window_, WM_CLOSE, 0, 0);
}

bool StandInHost::PumpUntil(const std::function<bool()>& done, DWORD deadlineMs)
{
    const ULONGLONG end = GetTickCount64() + deadlineMs;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The quit message is put back into the queue so that Run or an outer loop still
                // sees it; done() alone decides the result.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return done();
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        // Waits up to 10 ms or until input arrives, so timers keep firing between checks of
        // done().
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

bool StandInHost::Pump()
{
    // Timers (the caret's blink) never stop coming; anything else in the queue is work to do.
    constexpr UINT kWork = QS_ALLINPUT & ~UINT{QS_TIMER};
    const ULONGLONG end = GetTickCount64() + kSettleDeadlineMs;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                // The host window is gone: this counts as settled, and the quit message goes back
                // into the queue.
                return true;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The high word holds the kinds of message now in the queue, timers excluded; zero means
        // only timers, if anything, remain.
        if (HIWORD(GetQueueStatus(kWork)) == 0) return true;
        if (GetTickCount64() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, kWork);
    }
}

int StandInHost::Run()
{
    MSG msg;
    // GetMessageW returns 0 on WM_QUIT and -1 on error; both end the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}

bool StandInHost::Screenshot(const std::wstring& pngPath) const
{
    if (!window_) return false;
    RECT r;
    // The outer rectangle in screen coordinates, so the frame and anything over the window, such
    // as a menu, are in the picture.
    GetWindowRect(window_, &r);
    const std::vector<std::uint32_t> pixels = CaptureScreen(r);
    return !pixels.empty() && WritePng(pngPath, r.right - r.left, r.bottom - r.top, pixels);
}

void StandInHost::FitPlugin()
{
    if (!pluginWindow_ || !IsWindow(pluginWindow_)) return;
    RECT rc;
    GetClientRect(window_, &rc);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height the
    // plugin window fills.
    MoveWindow(pluginWindow_, 0, 0, rc.right, rc.bottom, TRUE);
    SetFocus(pluginWindow_);
}

bool StandInHost::OnKey(WPARAM key)
{
    // A negative GetKeyState means the key was down when the current message was made.
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool lister = options_.ClassName == kListerClass;
    switch (key) {
    case VK_ESCAPE: Close(); return true;
    // Ctrl+N is left unhandled and returns false.
    case 'N': if (!ctrl) { LoadNext(1); return true; } break;
    case 'P':
        // Ctrl+P prints; P alone steps back one file.
        if (ctrl) Print(0);
        else LoadNext(-1);
        return true;
    // F3 repeats the last search, backwards with Shift, only in a window of the TLister class; in
    // any other class the key returns false.
    case VK_F3: if (lister) { RepeatSearch(shift); return true; } break;
    // F7 searches for the --search text from the top, only when such a text was given.
    case VK_F7: if (!options_.SearchText.empty()) { Search(options_.SearchText, kListSearchFindFirst); return true; } break;
    default: break;
    }
    return false;
}

LRESULT CALLBACK StandInHost::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        // Messages that arrive before WM_NCCREATE find no pointer in GWLP_USERDATA and go to
        // DefWindowProcW below.
        auto* self = static_cast<StandInHost*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = hwnd;
    }
    auto* self = reinterpret_cast<StandInHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    return self->Handle(msg, wp, lp);
}

LRESULT StandInHost::Handle(UINT msg, WPARAM wp, LPARAM lp)
{
    const HWND hwnd = window_;
    // Keys the plugin posts are the host's: recorded, acted on, and never given to
    // DefWindowProcW (whose system-key handling would enter menu mode).
    if (IsKeyMessage(msg)) {
        Keys.push_back({msg, wp, lp});
        if (msg == WM_KEYDOWN) OnKey(wp);
        // Alt+F4 closes the host just as Esc does.
        if (msg == WM_SYSKEYDOWN && wp == VK_F4) Close();
        return 0;
    }
    switch (msg) {
    case WM_COMMAND:
        // A WM_COMMAND whose notification code is kListPercentCode carries a scroll position in
        // its low word.
        if (HIWORD(wp) == kListPercentCode) {
            Percentages.push_back(LOWORD(wp));
            return 0;
        }
        break;
    case WM_SIZE: FitPlugin(); return 0;
    case WM_SETFOCUS:
        if (pluginWindow_ && IsWindow(pluginWindow_)) SetFocus(pluginWindow_);
        return 0;
    case WM_CLOSE:
        // The plugin window goes first, as the host closes it before its own window.
        if (pluginWindow_ && IsWindow(pluginWindow_)) plugin_.ListCloseWindow(pluginWindow_);
        // Cleared at once, so FitPlugin, WM_SETFOCUS and the destructor never touch the closed
        // plugin window.
        pluginWindow_ = nullptr;
        DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        // Cleared here too for a window destroyed without WM_CLOSE; the quit message ends Run and
        // makes the pumps return.
        pluginWindow_ = nullptr;
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        // Once detached, later messages to the dying handle go to DefWindowProcW, and Close and
        // the destructor see window_ as null.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window_ = nullptr;
        return DefWindowProcW(hwnd, msg, wp, lp);
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

namespace {

// Ticks of the menu answer: often enough to be quick, rarely enough to let the menu paint.
constexpr UINT kMenuTickMs = 20;
// Ticks between the menu showing and its picture, so that it has painted.
constexpr int kMenuPaintTicks = 8;
// Ticks before an unanswered menu counts as hung (30 seconds).
constexpr int kMenuMaxTicks = 1500;

// The one answer the timer callback reaches: a thread timer carries no window or object, so a
// newer MenuAnswer on the thread replaces an older one.
thread_local MenuAnswer* t_menuAnswer = nullptr;

// The visible popup menu of this thread; the desktop's other windows are never looked at.
HWND PopupOfThisThread()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) CALLBACK -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            // Windows not visible or not of the popup menu class keep the enumeration going; the
            // first match stops it.
            if (!IsWindowVisible(window) || lstrcmpW(name, L"#32768") != 0) return TRUE;
            *reinterpret_cast<HWND*>(param) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

MenuAnswer::MenuAnswer(UINT id, const StandInHost* shotOf, std::wstring shotPath, std::function<void(HWND)> whileOpen)
    : id_(id), shotOf_(shotOf), shotPath_(std::move(shotPath)), whileOpen_(std::move(whileOpen))
{
    t_menuAnswer = this;
    // A thread timer with no window: its WM_TIMER is dispatched by whatever loop runs, the menu's
    // modal loop included.
    timer_ = SetTimer(nullptr, 0, kMenuTickMs, Tick);
}

MenuAnswer::~MenuAnswer()
{
    if (timer_) KillTimer(nullptr, timer_);
    if (t_menuAnswer == this) t_menuAnswer = nullptr;
}

void CALLBACK MenuAnswer::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (t_menuAnswer) t_menuAnswer->Step();
}

void MenuAnswer::Step()
{
    if (done_) return;
    // The limit counts every tick, whether or not a menu has appeared.
    if (++ticks_ > kMenuMaxTicks) {
        forced_ = done_ = true;
        EndMenu();
        return;
    }
    const HWND popup = PopupOfThisThread();
    // No menu yet: wait for the next tick.
    if (!popup) return;
    if (!opened_) {
        opened_ = true;
        // seenAt_ is the tick the menu was first seen; the picture waits 8 more ticks of 20 ms,
        // about 160 ms.
        seenAt_ = ticks_;
    }
    if (!shotPath_.empty() || whileOpen_) {
        if (ticks_ - seenAt_ < kMenuPaintTicks) return;
        if (whileOpen_) whileOpen_(popup);
        // Both are cleared, so each runs at most once and later ticks go straight to answering.
        whileOpen_ = nullptr;
        if (!shotPath_.empty()) shotSaved_ = shotOf_ && shotOf_->Screenshot(shotPath_);
        shotPath_.clear();
    }
    if (id_ == 0) {
        PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        done_ = true;
        return;
    }
    // One key a tick: the highlight moves down until it is on the item, then Return chooses it.
    const HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    const int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE | MIIM_ID;
        // Each tick either sends Return, when the highlighted item is id_, or one Down; an id not
        // in the menu is never found, and the tick limit then ends the menu.
        if (GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) && (info.fState & MFS_HILITE) && info.wID == id_) {
            PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
            chosen_ = done_ = true;
            return;
        }
    }
    PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
}

void AppendLine(const std::wstring& path, const std::wstring& line)
{
    if (path.empty()) return;
    FILE* f = _wfopen(path.c_str(), L"ab");
    if (!f) return;
    // UTF-8, so that any name reads back unchanged.
    const int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8.data(), n, nullptr, nullptr);
    utf8 += '\n';
    std::fwrite(utf8.data(), 1, utf8.size(), f);
    std::fclose(f);
}

std::string ToAnsi(const std::wstring& text)
{
    // The same two-pass conversion; characters with no form in the ANSI code page come out as that
    // code page's default character.
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace orlix::host
