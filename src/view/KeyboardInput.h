#pragma once
// Keyboard rules the text window and the main window share: the held-key tests, the context
// menu from the mouse or the keyboard, and the system keys.

#include "view/UiResources.h"
#include "view/ViewerBase.h"

#include <windows.h>
#include <windowsx.h>

namespace orlix {

// Whether the key is held down while the current message is handled.
inline bool KeyHeld(int key) { return GetKeyState(key) < 0; }

// A system key that the bindings may claim: Alt held without Ctrl, and never F10, which stays
// the host's menu key.
inline bool BindableSysKey(WPARAM key) { return key != VK_F10 && KeyHeld(VK_MENU) && !KeyHeld(VK_CONTROL); }

// The keyboard's context menu opens this far (pixels at 96 DPI) inside the window.
inline constexpr int kKeyboardMenuOffset = 40;

// The viewer's context menu for one of its windows at WM_CONTEXTMENU's screen point; the
// keyboard's point (-1, -1) opens it inside the window's top left corner.
inline void OpenContextMenu(ViewerBase& viewer, HWND window, LPARAM point = MAKELPARAM(-1, -1))
{
    POINT pt{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    if (pt.x == -1 && pt.y == -1) {
        const int offset = ScaleForDpi(kKeyboardMenuOffset, viewer.Ui.Dpi);
        pt = {offset, offset};
        ClientToScreen(window, &pt);
    }
    viewer.ShowContextMenu(pt.x, pt.y, window);
}

// WM_CONTEXTMENU, the Apps key, Shift+F10 and the system keys of a viewer's window: an Alt key
// whose binding runs swallows its WM_SYSCHAR; every other system key reaches the host unchanged
// (Alt+F4 stays the host's). False for what the window handles itself (other keys, a character
// that is not swallowed).
inline bool HandleMenuAndSystemKeys(ViewerBase& viewer, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CONTEXTMENU:
        OpenContextMenu(viewer, window, lParam);
        return true;
    case WM_KEYDOWN:
        if (wParam != VK_APPS) return false;
        OpenContextMenu(viewer, window);
        return true;
    case WM_SYSKEYDOWN:
        // Only the character of this key may be swallowed: a bound key that makes none must not
        // take the next one's.
        viewer.SwallowNextSysChar(false);
        if (wParam == VK_F10 && KeyHeld(VK_SHIFT)) {
            OpenContextMenu(viewer, window);
            return true;
        }
        // The window outlives the command (a message keeps its viewer), so the flag can be set.
        if (BindableSysKey(wParam) && viewer.HandleKey(static_cast<std::int32_t>(wParam)))
            viewer.SwallowNextSysChar(true);
        else
            viewer.PostToHost(message, wParam, lParam);
        return true;
    case WM_SYSKEYUP:
        viewer.PostToHost(message, wParam, lParam);
        return true;
    case WM_SYSCHAR:
        return viewer.TakeSwallowedSysChar();
    default:
        return false;
    }
}

}  // namespace orlix
