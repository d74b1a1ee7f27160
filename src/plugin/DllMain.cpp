#include "view/WindowClasses.h"

#include <windows.h>

namespace orlix {
// The plugin's own module; set once when the library is loaded.
HINSTANCE g_module = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        orlix::g_module = instance;
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        orlix::UnregisterWindowClasses();
    }
    return TRUE;
}
