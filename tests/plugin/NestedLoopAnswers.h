#pragma once
// Answers for the nested loops of the main window (popup menus, message boxes, About): a thread
// timer runs a list of steps while the loop runs, each step once it finds what it waits for; a
// loop that outlasts its ticks is ended by force and the test fails. A watcher that closes every
// message box serves the cases where a box may or may not open.

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orlix::test {

inline constexpr UINT kAnswerTickMs = 20;
// Ticks before a loop counts as hung (30 seconds).
inline constexpr int kMaxAnswerTicks = 1500;

inline HWND PopupMenuWindow() { return FindWindowW(L"#32768", nullptr); }
inline HWND DialogBoxWindow() { return FindWindowW(L"#32770", nullptr); }

// One step: runs on a tick and answers whether it is done; the next step waits for it.
using AnswerStep = std::function<bool()>;

struct AnswerState {
    std::vector<AnswerStep> Steps;
    std::size_t Next = 0;
    int Ticks = 0;
    bool Forced = false;
};

inline AnswerState*& CurrentAnswer()
{
    static AnswerState* answer = nullptr;
    return answer;
}

inline void CALLBACK AnswerTimerTick(HWND, UINT, UINT_PTR, DWORD)
{
    AnswerState* a = CurrentAnswer();
    if (!a) return;
    if (++a->Ticks > kMaxAnswerTicks) {
        a->Forced = true;
        EndMenu();
        if (HWND dialog = DialogBoxWindow()) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        if (HWND about = FindWindowW(L"OrlixAbout", nullptr)) PostMessageW(about, WM_CLOSE, 0, 0);
        return;
    }
    if (a->Next < a->Steps.size() && a->Steps[a->Next]()) ++a->Next;
}

// Runs the steps from a thread timer while run runs its loop; every step must have run.
inline void Answering(std::vector<AnswerStep> steps, const std::function<void()>& run)
{
    AnswerState answer{std::move(steps)};
    CurrentAnswer() = &answer;
    const UINT_PTR timer = SetTimer(nullptr, 0, kAnswerTickMs, AnswerTimerTick);
    run();
    KillTimer(nullptr, timer);
    CurrentAnswer() = nullptr;
    EXPECT_FALSE(answer.Forced) << "the loop had to be ended by force";
    EXPECT_EQ(answer.Next, answer.Steps.size()) << "not every step ran";
}

// A key pressed in the open popup menu.
inline AnswerStep KeyToPopup(UINT key)
{
    return [key] {
        HWND popup = PopupMenuWindow();
        if (!popup || !IsWindowVisible(popup)) return false;
        PostMessageW(popup, WM_KEYDOWN, key, 0);
        return true;
    };
}

// The open popup's window rectangle, then Esc.
inline AnswerStep ReadPopupAndDismiss(RECT& rect)
{
    return [&rect] {
        HWND popup = PopupMenuWindow();
        if (!popup || !IsWindowVisible(popup)) return false;
        GetWindowRect(popup, &rect);
        PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        return true;
    };
}

inline std::wstring WindowTextOf(HWND window)
{
    wchar_t text[4096] = {};
    GetWindowTextW(window, text, 4096);
    return text;
}

inline std::vector<std::wstring>*& SeenBoxes()
{
    static std::vector<std::wstring>* seen = nullptr;
    return seen;
}

inline void CALLBACK CloseBoxTick(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = DialogBoxWindow();
    if (!box || !SeenBoxes() || !IsWindowVisible(box)) return;
    if (GetPropW(box, L"OrlixTestSeen")) return;  // OK is on its way
    SetPropW(box, L"OrlixTestSeen", reinterpret_cast<HANDLE>(1));
    SeenBoxes()->push_back(WindowTextOf(box));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// The message boxes that opened while run ran, by caption; each was closed with OK.
inline std::vector<std::wstring> BoxesWhile(const std::function<void()>& run)
{
    std::vector<std::wstring> boxes;
    SeenBoxes() = &boxes;
    const UINT_PTR timer = SetTimer(nullptr, 0, kAnswerTickMs, CloseBoxTick);
    run();
    KillTimer(nullptr, timer);
    SeenBoxes() = nullptr;
    return boxes;
}

}  // namespace orlix::test
