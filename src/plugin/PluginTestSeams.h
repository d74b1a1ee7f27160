#pragma once
// Where tests step into the plugin layer (the fault sites it visits are listed with the window
// layers' in view/ViewTestSeams.h): each seam is a flag or a pointer the product checks where it
// would act.

namespace orlix {

// Makes the next main window's WM_CREATE fail, as when the system declines the window.
inline bool g_failNextMainWindowCreate = false;
inline void FailNextMainWindowCreateForTesting() { g_failNextMainWindowCreate = true; }
// Whether the seam above asks this creation to fail; clears it.
inline bool TakeMainWindowCreateFailure()
{
    const bool fail = g_failNextMainWindowCreate;
    g_failNextMainWindowCreate = false;
    return fail;
}

// Puts the settings path back into its state at load, unsettled, as for a fresh process (a real
// one settles it once).
void ResetSettingsPathForTesting();

// The theming library's menu-mode functions in place of the system's; null restores them.
struct MenuThemeFunctions;
void SetMenuThemeFunctionsForTesting(const MenuThemeFunctions* functions);

} // namespace orlix
