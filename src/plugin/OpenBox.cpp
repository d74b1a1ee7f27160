// The viewer's one open box or menu, and its end when the viewer's window goes first.
#include "plugin/Viewer.h"

namespace orlix {

namespace {

// The viewer whose system box is about to be made on this thread. Another box can open only
// inside that box's loop, once its window exists, so one viewer is noted at a time.
thread_local Viewer* t_notingViewer = nullptr;

LRESULT CALLBACK NoteBoxWindow(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && t_notingViewer) {
        const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
        // The first top-level window made inside the call is the box itself.
        if (create && create->lpcs && !(create->lpcs->style & WS_CHILD)) {
            t_notingViewer->NoteSystemBox(reinterpret_cast<HWND>(wParam));
            t_notingViewer = nullptr;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

BoxScope::BoxScope(Viewer& viewer, BoxKind kind) noexcept : busy_(viewer), viewer_(viewer), taken_(!viewer.BoxOpen)
{
    if (!taken_) return;
    viewer.BoxOpen = true;
    viewer.OpenBoxKind = kind;
    viewer.SystemBox = nullptr;
    if (kind != BoxKind::SystemBox) return;
    t_notingViewer = &viewer;
    hook_ = SetWindowsHookExW(WH_CBT, &NoteBoxWindow, nullptr, GetCurrentThreadId());
}

void BoxScope::Close() noexcept
{
    if (!taken_) return;
    taken_ = false;
    if (hook_) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
    if (t_notingViewer == &viewer_) t_notingViewer = nullptr;
    viewer_.BoxOpen = false;
    viewer_.OpenBoxKind = BoxKind::Own;
    viewer_.SystemBox = nullptr;
}

void Viewer::NoteSystemBox(HWND box) { SystemBox = box; }

void Viewer::EndOpenBox()
{
    if (!BoxOpen) return;
    if (OpenBoxKind == BoxKind::Menu) {
        EndMenu();
    } else if (OpenBoxKind == BoxKind::SystemBox && SystemBox && IsWindow(SystemBox)) {
        // As the box's own Cancel: its loop ends, and the caller sees the window gone.
        PostMessageW(SystemBox, WM_COMMAND, IDCANCEL, 0);
    }
}

}  // namespace orlix
