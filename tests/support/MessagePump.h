#pragma once
// Waiting for windows, timers and other threads: a test pumps the thread's messages until what
// it waits for holds. The deadline is only the failure limit, long enough for a loaded machine;
// nothing here waits a fixed time.

#include <windows.h>

#include <functional>

namespace orlix::test {

// How long a test waits for a window, a timer, a thread or another process before it fails.
inline constexpr DWORD kLongDeadlineMs = 30000;

// Dispatches every message waiting in the thread's queue.
inline void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Pumps the thread's messages, timers included, until done() holds; false when the deadline
// passed first. onMessage, when given, sees each message before it is dispatched and may keep
// it from being dispatched by answering false.
inline bool PumpUntil(const std::function<bool()>& done, DWORD deadlineMs = kLongDeadlineMs,
                      const std::function<bool(const MSG&)>& onMessage = {})
{
    const ULONGLONG end = GetTickCount64() + deadlineMs;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (onMessage && !onMessage(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Waits, without pumping, until done() holds (another process's work: a spooled file, a log);
// false when the deadline passed first.
inline bool WaitUntil(const std::function<bool()>& done, DWORD deadlineMs = kLongDeadlineMs)
{
    const ULONGLONG end = GetTickCount64() + deadlineMs;
    for (;;) {
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(20);
    }
}

// Counts the input messages this thread takes from its queue, in any loop (a menu's, a scroll
// bar's tracking, the test's own pump), so that a test knows when what it sent with SendInput
// has arrived. Keys count once per press and once per release; a mouse message keeps the place
// of the pointer it was made at.
class InputWatch {
public:
    InputWatch()
    {
        current_ = this;
        hook_ = SetWindowsHookExW(WH_GETMESSAGE, &Hook, nullptr, GetCurrentThreadId());
    }
    ~InputWatch()
    {
        if (hook_) UnhookWindowsHookEx(hook_);
        if (current_ == this) current_ = nullptr;
    }
    InputWatch(const InputWatch&) = delete;
    InputWatch& operator=(const InputWatch&) = delete;

    bool Hooked() const { return hook_ != nullptr; }
    // Key messages to this window are not counted: the copies a window posts on to its host.
    HWND NotFor = nullptr;
    int Keys = 0;           // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP
    int ButtonMessages = 0; // presses, double clicks and releases of any button, client or not
    UINT LastMouse = 0;     // the last mouse message, and where the pointer was for it
    POINT LastPoint{};

private:
    static LRESULT CALLBACK Hook(int code, WPARAM removed, LPARAM lParam)
    {
        if (code == HC_ACTION && removed == PM_REMOVE && current_) {
            const MSG& m = *reinterpret_cast<const MSG*>(lParam);
            InputWatch& w = *current_;
            if ((m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYDOWN ||
                 m.message == WM_SYSKEYUP) &&
                (!w.NotFor || m.hwnd != w.NotFor))
                ++w.Keys;
            const bool client = m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.message != WM_MOUSEWHEEL &&
                                m.message != WM_MOUSEHWHEEL;
            const bool nonClient = m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCXBUTTONDBLCLK;
            if (client || nonClient) {
                w.LastMouse = m.message;
                w.LastPoint = m.pt;
                if (m.message != WM_MOUSEMOVE && m.message != WM_NCMOUSEMOVE) ++w.ButtonMessages;
            }
        }
        return CallNextHookEx(nullptr, code, removed, lParam);
    }

    inline static InputWatch* current_ = nullptr;
    HHOOK hook_ = nullptr;
};

// Waits until count() has grown by at least expected since before (input sent with SendInput
// has been taken from the queue), then dispatches what followed from it.
inline bool PumpUntilCounted(const std::function<int()>& count, int before, int expected,
                             DWORD deadlineMs = kLongDeadlineMs, const std::function<bool(const MSG&)>& onMessage = {})
{
    const bool arrived = PumpUntil([&] { return count() - before >= expected; }, deadlineMs, onMessage);
    PumpUntil([] { return true; }, 0, onMessage);
    return arrived;
}

} // namespace orlix::test
