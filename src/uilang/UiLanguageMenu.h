#pragma once
// The submenu that chooses the interface language: automatic, like the host, or one of the
// installed translation files. A choice applies at once and is stored as the Language setting.

#include <windows.h>

namespace orlix {

inline constexpr UINT kUiLanguageAuto = 7000;
inline constexpr UINT kUiLanguageLikeHost = 7001;
inline constexpr UINT kUiLanguageFirstFile = 7002;
// At most this many translation files are offered (7002 to 7061).
inline constexpr UINT kUiLanguageMaxFiles = 60;
// The ids SelectUiLanguageFromMenu takes.
inline constexpr UINT kUiLanguageLastId = 7062;

// Builds the submenu and appends it to menu under label; answers what AppendMenuW answered.
BOOL AppendUiLanguageMenu(HMENU menu, const wchar_t* label);

// False for an id outside 7000 to 7062 (the caller's own); otherwise applies and stores the
// choice and answers true. The caller then redraws every text.
bool SelectUiLanguageFromMenu(UINT id);

}  // namespace orlix
