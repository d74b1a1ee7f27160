#pragma once
// The plugin's four window classes. They are registered together, with the plugin's module, on
// the first file shown, and unregistered when the library is unloaded, so that a library loaded
// again (or another copy of the plugin) registers them afresh. Also the one test of a window's
// class name.

#include <windows.h>

#include <string_view>

namespace orlix {

inline constexpr wchar_t kMainWindowClass[] = L"OrlixMain";
inline constexpr wchar_t kTextWindowClass[] = L"OrlixText";
inline constexpr wchar_t kAboutWindowClass[] = L"OrlixAbout";
inline constexpr wchar_t kGoToLineWindowClass[] = L"OrlixGoto";

// Registers the four classes on the first call; later calls do nothing, and a failed
// registration is not retried. User-interface thread.
void RegisterWindowClasses();

// Unregisters the four classes of the plugin's module, whether registered or not (process
// detach). A later RegisterWindowClasses registers them again.
void UnregisterWindowClasses();

// The system's shared cursors: every load gives the same handle, so each is loaded once per
// process, on its first use.
HCURSOR ArrowCursor();
HCURSOR IbeamCursor();
HCURSOR HandCursor();
HCURSOR BusyCursor();

// The window's class name is exactly name; false for null and for a window that is gone.
bool HasWindowClass(HWND window, std::wstring_view name);

}  // namespace orlix
