#pragma once
// Answers for nested loops (popup menus, dialog boxes, the plugin's own boxes): a thread timer
// runs a list of steps while the loop runs, each step once it finds what it waits for. Only
// this thread's windows are looked at, so a test program beside it on the same desktop cannot
// be answered by mistake. A loop still open after the deadline is ended and the test fails; a
// watcher that closes every message box serves the cases where a box may or may not open.

#include "MessagePump.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orlix::test {

inline constexpr UINT kAnswerTickMs = 20;

// The first top-level window of this thread of the class (a popup menu, "#32768", is one of
// them), visible unless said otherwise.
inline HWND ThreadWindow(const wchar_t* className, bool visibleOnly = true)
{
    struct Search {
        const wchar_t* Class;
        bool VisibleOnly;
        HWND Found;
    } search{className, visibleOnly, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) CALLBACK -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if ((s.VisibleOnly && !IsWindowVisible(window)) || lstrcmpiW(name, s.Class) != 0) return TRUE;
            s.Found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

inline HWND PopupMenuWindow() { return ThreadWindow(L"#32768"); }
inline HWND DialogBoxWindow() { return ThreadWindow(L"#32770"); }

// Ends whatever loop of this thread is open: menus, and every visible owned top-level window
// (dialogs and boxes; the hosts' windows own them and are left).
inline void EndThreadLoops()
{
    EndMenu();
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) CALLBACK -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (!IsWindowVisible(window) || !GetWindow(window, GW_OWNER) || lstrcmpW(name, L"#32768") == 0)
                return TRUE;
            if (lstrcmpW(name, L"#32770") == 0) PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            else PostMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        },
        0);
}

// One step: runs on a tick and answers whether it is done; the next step waits for it.
using AnswerStep = std::function<bool()>;

struct AnswerResult {
    std::size_t Done = 0;  // steps that ran
    bool Forced = false;   // the loop was still open at the deadline and was ended
};

namespace answer_detail {
struct State {
    std::vector<AnswerStep> Steps;
    AnswerResult Result;
    ULONGLONG Deadline = 0;
};
inline State*& Current()
{
    static State* state = nullptr;
    return state;
}
inline void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
{
    State* s = Current();
    if (!s) return;
    if (GetTickCount64() > s->Deadline) {
        if (!s->Result.Forced) EndThreadLoops();
        s->Result.Forced = true;
        return;
    }
    if (s->Result.Done < s->Steps.size() && s->Steps[s->Result.Done]()) ++s->Result.Done;
}
}  // namespace answer_detail

// Runs the steps from a thread timer while run runs its loop; what became of them.
inline AnswerResult RunAnswering(std::vector<AnswerStep> steps, const std::function<void()>& run,
                                 DWORD deadlineMs = kLongDeadlineMs)
{
    answer_detail::State state{std::move(steps), {}, GetTickCount64() + deadlineMs};
    answer_detail::State* outer = answer_detail::Current();
    answer_detail::Current() = &state;
    const UINT_PTR timer = SetTimer(nullptr, 0, kAnswerTickMs, &answer_detail::Tick);
    run();
    KillTimer(nullptr, timer);
    answer_detail::Current() = outer;
    return state.Result;
}

// The same, and every step must have run without the loop being ended by force.
inline void Answering(std::vector<AnswerStep> steps, const std::function<void()>& run)
{
    const std::size_t count = steps.size();
    const AnswerResult r = RunAnswering(std::move(steps), run);
    EXPECT_FALSE(r.Forced) << "the loop had to be ended by force";
    EXPECT_EQ(r.Done, count) << "not every step ran";
}

// A step on the window of the class once it exists (and shows, unless said otherwise).
inline AnswerStep OnWindow(const wchar_t* className, std::function<void(HWND)> act, bool visibleOnly = true)
{
    return [className, act = std::move(act), visibleOnly] {
        const HWND window = ThreadWindow(className, visibleOnly);
        if (!window) return false;
        act(window);
        return true;
    };
}

// A key pressed in the open popup menu.
inline AnswerStep KeyToPopup(UINT key)
{
    return OnWindow(L"#32768", [key](HWND popup) { PostMessageW(popup, WM_KEYDOWN, key, 0); });
}

// The open popup's window rectangle, then Esc.
inline AnswerStep ReadPopupAndDismiss(RECT& rect)
{
    return OnWindow(L"#32768", [&rect](HWND popup) {
        GetWindowRect(popup, &rect);
        PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    });
}

inline std::wstring WindowTextOf(HWND window)
{
    wchar_t text[4096] = {};
    GetWindowTextW(window, text, 4096);
    return text;
}

// The message boxes that opened while run ran, by caption; each was closed with OK.
inline std::vector<std::wstring> BoxesWhile(const std::function<void()>& run)
{
    std::vector<std::wstring> boxes;
    const AnswerStep closeBoxes = [&boxes] {
        const HWND box = DialogBoxWindow();
        if (!box || GetPropW(box, L"OrlixTestSeen")) return false;  // none, or OK is on its way
        SetPropW(box, L"OrlixTestSeen", reinterpret_cast<HANDLE>(1));
        boxes.push_back(WindowTextOf(box));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return false;  // watches on
    };
    RunAnswering({closeBoxes}, run);
    return boxes;
}

}  // namespace orlix::test
