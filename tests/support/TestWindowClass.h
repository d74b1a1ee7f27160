#pragma once
// Registers a window class of a test with the module the plugin's own classes use, by default
// with the procedure of every Orlix window object. Registering a name twice does no harm.

#include "uilang/PluginModule.h"
#include "view/WindowBase.h"

#include <windows.h>

namespace orlix::test {

inline void RegisterTestWindowClass(const wchar_t* name, WNDPROC procedure = &WindowBase::Procedure)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = procedure;
    wc.hInstance = static_cast<HINSTANCE>(PluginModuleHandle());
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

}  // namespace orlix::test
