#include "plugin/ThemedMenu.h"

#include "plugin/PluginTestSeams.h"

namespace orlix {
namespace {

// The theming library's menu-mode exports, by ordinal.
constexpr WORD kSetModeOrdinal = 135;
constexpr WORD kFlushOrdinal = 136;

bool g_testing = false;
MenuThemeFunctions g_testFunctions;

DWORD SystemBuild()
{
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return 0;
    const auto get = reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (!get) return 0;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (get(&info) != 0) return 0;
    // Builds count only on Windows 10 and later; older versions report small numbers anyway.
    return info.dwMajorVersion >= 10 ? info.dwBuildNumber : 0;
}

}  // namespace

MenuThemeFunctions MenuThemeFunctionsOfSystem()
{
    if (g_testing) return g_testFunctions;
    MenuThemeFunctions functions;
    // Only a library the process already has: loading it for a menu's look is not worth it.
    HMODULE uxtheme = GetModuleHandleW(L"uxtheme.dll");
    if (!uxtheme || SystemBuild() < kMenuModeMinimumBuild) return functions;
    functions.SetMode = reinterpret_cast<MenuThemeFunctions::SetModeFunction>(
        reinterpret_cast<void*>(GetProcAddress(uxtheme, MAKEINTRESOURCEA(kSetModeOrdinal))));
    functions.Flush = reinterpret_cast<MenuThemeFunctions::FlushFunction>(
        reinterpret_cast<void*>(GetProcAddress(uxtheme, MAKEINTRESOURCEA(kFlushOrdinal))));
    // Without the flush a changed mode would not reach the open menu: keep the system's look.
    if (!functions.SetMode || !functions.Flush) functions = {};
    return functions;
}

void SetMenuThemeFunctionsForTesting(const MenuThemeFunctions* functions)
{
    g_testing = functions != nullptr;
    g_testFunctions = functions ? *functions : MenuThemeFunctions{};
}

int TrackThemedPopupMenu(HMENU menu, UINT flags, POINT screen, HWND owner, bool dark)
{
    const MenuThemeFunctions functions = MenuThemeFunctionsOfSystem();
    if (!functions.SetMode || !functions.Flush)
        return TrackPopupMenu(menu, flags, screen.x, screen.y, 0, owner, nullptr);
    const int previous = functions.SetMode(dark ? kMenuModeDark : kMenuModeLight);
    functions.Flush();
    const int result = TrackPopupMenu(menu, flags, screen.x, screen.y, 0, owner, nullptr);
    functions.SetMode(previous);
    functions.Flush();
    return result;
}

}  // namespace orlix
