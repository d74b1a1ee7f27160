#include "plugin/WorkerPump.h"

namespace orlix {

namespace {

// Wake-up flags of pointer and touch input (Windows 8); older systems refuse the wait with them.
constexpr DWORD kQsPointer = 0x1000;
constexpr DWORD kQsTouch = 0x0800;

bool IsEscapeFor(const MSG& msg, HWND window)
{
    if (!window || msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
    return msg.hwnd == window || IsChild(window, msg.hwnd);
}

}  // namespace

void PumpUntilEnded(HANDLE worker, const PumpHooks& hooks)
{
    DWORD wakeMask = QS_ALLINPUT | kQsPointer | kQsTouch;
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        // Input already seen but not taken (a peek elsewhere) wakes the wait as new input does.
        const DWORD woke = MsgWaitForMultipleObjectsEx(1, &worker, kPumpTickMs, wakeMask, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_FAILED && wakeMask != QS_ALLINPUT) {
            wakeMask = QS_ALLINPUT;
            continue;
        }
        if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) break;
        // Also after a timeout: a timer that fell due may not have woken the wait.
        {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    quit = true;
                    quitCode = msg.wParam;
                    continue;
                }
                if (IsEscapeFor(msg, hooks.EscapeWindow)) {
                    if (hooks.OnEscape) hooks.OnEscape();
                    continue;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
                if (hooks.AfterMessage) hooks.AfterMessage();
            }
        }
        if (hooks.OnTick) hooks.OnTick();
    }
    // The worker uses what its caller holds: never leave while it may still run.
    WaitForSingleObject(worker, INFINITE);
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

}  // namespace orlix
