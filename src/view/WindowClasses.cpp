#include "view/WindowClasses.h"

#include "uilang/PluginModule.h"
#include "view/WindowBase.h"

#include <windows.h>

#include <atomic>
#include <iterator>

namespace orlix {
namespace {

// A window class of the plugin: its name and its class style bits.
struct ClassNameAndStyle {
    const wchar_t* Name;
    UINT Style;
};

// Each class draws its whole client area itself: arrow cursor, no background brush, no icon.
constexpr ClassNameAndStyle kWindowClasses[] = {
    {kMainWindowClass, 0},
    {kTextWindowClass, CS_DBLCLKS},
    {kAboutWindowClass, 0},
    {kGoToLineWindowClass, 0},
};
static_assert(std::size(kWindowClasses) == 4);

std::atomic<bool> g_registered{false};

// A class name has at most 256 characters; one more keeps a longer name from matching cut short.
constexpr int kClassNameChars = 258;

}  // namespace

HCURSOR ArrowCursor()
{
    static const HCURSOR cursor = LoadCursorW(nullptr, IDC_ARROW);
    return cursor;
}

HCURSOR IbeamCursor()
{
    static const HCURSOR cursor = LoadCursorW(nullptr, IDC_IBEAM);
    return cursor;
}

HCURSOR HandCursor()
{
    static const HCURSOR cursor = LoadCursorW(nullptr, IDC_HAND);
    return cursor;
}

HCURSOR BusyCursor()
{
    static const HCURSOR cursor = LoadCursorW(nullptr, IDC_WAIT);
    return cursor;
}

void RegisterWindowClasses()
{
    if (g_registered.exchange(true)) return;
    const auto module = static_cast<HINSTANCE>(PluginModuleHandle());
    const HCURSOR arrow = ArrowCursor();
    for (const auto& windowClass : kWindowClasses) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = windowClass.Style;
        wc.lpfnWndProc = &WindowBase::Procedure;
        wc.hInstance = module;
        wc.hCursor = arrow;
        wc.lpszClassName = windowClass.Name;
        RegisterClassExW(&wc);
    }
}

void UnregisterWindowClasses()
{
    const auto module = static_cast<HINSTANCE>(PluginModuleHandle());
    for (const auto& windowClass : kWindowClasses) UnregisterClassW(windowClass.Name, module);
    g_registered = false;
}

bool HasWindowClass(HWND window, std::wstring_view name)
{
    wchar_t buffer[kClassNameChars] = {};
    if (!window) return false;
    const int length = GetClassNameW(window, buffer, kClassNameChars);
    return length > 0 && std::wstring_view(buffer, static_cast<size_t>(length)) == name;
}

}  // namespace orlix
