#pragma once
// Tracking a popup menu in the dark or light style of the viewer's chrome. From Windows 10
// build 18362 on, two ordinal exports of the theming library switch the process's menu mode:
// 135 takes the mode (2 dark, 3 light) and answers the previous one, 136 makes open menus take
// it. Elsewhere, or when either is missing, the menu keeps the system's look.

#include <windows.h>

namespace orlix {

struct MenuThemeFunctions {
    using SetModeFunction = int(WINAPI*)(int mode);
    using FlushFunction = void(WINAPI*)();
    SetModeFunction SetMode = nullptr;  // ordinal 135
    FlushFunction Flush = nullptr;      // ordinal 136
};

inline constexpr int kMenuModeDark = 2;
inline constexpr int kMenuModeLight = 3;
// The first Windows build whose ordinal 135 takes a mode (before it took a flag).
inline constexpr DWORD kMenuModeMinimumBuild = 18362;

// The ordinals of an already loaded theming library, when the system's build takes a mode;
// empty otherwise.
MenuThemeFunctions MenuThemeFunctionsOfSystem();

// TrackPopupMenu with the menu mode set for dark or light while it is open, and the previous
// mode restored afterwards: what TrackPopupMenu answered (with TPM_RETURNCMD the id, 0 when
// dismissed).
int TrackThemedPopupMenu(HMENU menu, UINT flags, POINT screen, HWND owner, bool dark);

}  // namespace orlix
