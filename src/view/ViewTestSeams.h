#pragma once
// Where tests step into the window layers (this one and the plugin's), and nothing else: each
// seam is a pointer or a flag that the product checks where it would act, so that without a
// test it costs one check and keeps no data. Besides these, TextView and Viewer each befriend
// one access struct of the tests (tests/support), their one way to the classes' own state.

#include <windows.h>

#include <string>

namespace orlix {

// The places a test's hook visits: it throws there (as when memory runs out) to show that the
// window procedures and the exports around them survive, or counts the visits.
enum class FaultSite {
    WindowCreate,      // WM_NCCREATE and WM_CREATE of every Orlix window
    Paint,             // the text window's paint, inside its paint scope
    KeyCommand,        // a key bound to a viewer command, before the command runs
    SetFile,           // a new file, once its text is laid out and before it is shown
    Build,             // each step of an operation that builds what the viewer will show (a text, a
                       // Document, its widths), after the step and before anything is shown
    LayoutAllocation,  // the text view's row table, where a layout allocates it
    RepaintRequest,    // each repaint the text view asks for (tests count them)
    ScrollMove,        // each move of the text view's scroll position (tests count them)
};

using FaultHook = void (*)(FaultSite site);

inline FaultHook g_faultHook = nullptr;

inline void FaultPoint(FaultSite site)
{
    if (const FaultHook hook = g_faultHook) hook(site);
}

// Installs the hook (null removes it).
inline void SetFaultHookForTesting(FaultHook hook) noexcept { g_faultHook = hook; }

// The caret's blink time in place of GetCaretBlinkTime; null restores it.
using BlinkTimeSource = UINT (*)();
void SetBlinkTimeSourceForTesting(BlinkTimeSource source);

// The DPI that every window reports from now on, as after a move to another monitor; 0 gives
// the system's answer again.
void SetWindowDpiForTesting(int dpi);

// Records an opened link in place of the shell; null restores the shell.
using LinkOpener = void (*)(const std::wstring& target);
void SetLinkOpenerForTesting(LinkOpener opener);

// Stands in for the system's AssocIsDangerous; null acts as a system without it, and Restore
// puts back the function looked up at run time.
using FileTypeCheck = BOOL(WINAPI*)(PCWSTR);
void SetFileTypeCheckForTesting(FileTypeCheck check);
void RestoreFileTypeCheckForTesting();

} // namespace orlix
