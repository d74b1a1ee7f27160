#pragma once
// Keyboard rules the text window and the main window share.

#include "view/UiResources.h"

#include <windows.h>

namespace orlix {

// Whether the key is held down while the current message is handled.
inline bool KeyHeld(int key) { return GetKeyState(key) < 0; }

// A system key that the bindings may claim: Alt held without Ctrl, and never F10, which stays
// the host's menu key.
inline bool BindableSysKey(WPARAM key) { return key != VK_F10 && KeyHeld(VK_MENU) && !KeyHeld(VK_CONTROL); }

// The keyboard's context menu opens this far (pixels at 96 DPI) inside the window.
inline constexpr int kKeyboardMenuOffset = 40;

// Where the keyboard's context menu opens for the window, in screen coordinates.
inline POINT KeyboardMenuPoint(HWND window, int dpi)
{
    POINT pt{ScaleForDpi(kKeyboardMenuOffset, dpi), ScaleForDpi(kKeyboardMenuOffset, dpi)};
    ClientToScreen(window, &pt);
    return pt;
}

}  // namespace orlix
