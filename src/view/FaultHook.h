#pragma once
// A seam for the failure paths: a test installs a hook that throws (as when memory runs out) at
// one of the places below, to show that the window procedures and the exports around them
// survive it. Without a hook each place costs one pointer check.

namespace orlix {

enum class FaultSite {
    WindowCreate,  // WM_NCCREATE and WM_CREATE of every Orlix window
    Paint,         // the text window's paint, inside its paint scope
    KeyCommand,    // a key bound to a viewer command, before the command runs
    SetFile,       // a new file, once its text is laid out and before it is shown
    Build,         // each step of an operation that builds what the viewer will show (a text, a
                   // Document, its widths), after the step and before anything is shown
};

using FaultHook = void (*)(FaultSite site);

inline FaultHook g_faultHook = nullptr;

inline void FaultPoint(FaultSite site)
{
    if (const FaultHook hook = g_faultHook) hook(site);
}

// Installs a hook (null removes it). Tests only.
inline void SetFaultHookForTesting(FaultHook hook) noexcept { g_faultHook = hook; }

}  // namespace orlix
