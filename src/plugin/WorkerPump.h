#pragma once
// Waiting for a worker (a search, a print job) on the user-interface thread: its messages are
// dispatched meanwhile, so the windows paint and answer while the worker runs.

#include <windows.h>

#include <functional>

namespace orlix {

// How often the wait wakes without a message, for progress and stop probes.
inline constexpr DWORD kPumpTickMs = 50;

struct PumpHooks {
    // Esc pressed in this window or one inside it is taken from the queue, not dispatched, and
    // reported through OnEscape: it stops the work instead of reaching the host, which closes.
    HWND EscapeWindow = nullptr;
    std::function<void()> OnEscape;
    // After every dispatched message (a window destroyed by it stops the work at once).
    std::function<void()> AfterMessage;
    // At every wake-up, messages or not, and at least every kPumpTickMs.
    std::function<void()> OnTick;
};

// Dispatches the thread's messages until the worker's handle is signalled. A WM_QUIT taken
// meanwhile is posted again once the worker has ended, for the loop that waits on this one.
// The hooks may not throw.
void PumpUntilEnded(HANDLE worker, const PumpHooks& hooks);

}  // namespace orlix
