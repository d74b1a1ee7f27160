#include "view/WindowClasses.h"

#include <windows.h>

namespace orlix {
// The plugin's own module; set once when the library is loaded.
HINSTANCE g_module = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        orlix::g_module = instance;
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH && !reserved) {
        // Only when the library is freed: at process exit the classes go with the process, and
        // the window system may already be gone.
        orlix::UnregisterWindowClasses();
    }
    return TRUE;
}
