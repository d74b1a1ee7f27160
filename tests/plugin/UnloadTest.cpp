// Unloading the plugin leaves none of its window classes behind, so that loading it again (at
// the same address, as Wine and Windows usually do) can register them afresh.
#include "view/WindowClasses.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace orlix {
namespace {

const wchar_t* const kClasses[] = {kMainWindowClass, kTextWindowClass, kAboutWindowClass, kGoToLineWindowClass};

std::wstring PluginPath()
{
    const char* path = std::getenv("ORLIX_PLUGIN");
    return path ? std::wstring(path, path + std::strlen(path)) : std::wstring();
}

// The plugin registers its classes on its first file; here they are registered for its module
// directly, with a procedure of this program, which outlives the plugin.
void RegisterFor(HMODULE module)
{
    for (const wchar_t* name : kClasses) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = module;
        wc.lpszClassName = name;
        EXPECT_TRUE(RegisterClassExW(&wc)) << GetLastError();
    }
}

TEST(PluginUnload, LeavesNoWindowClassBehind)
{
    const std::wstring path = PluginPath();
    ASSERT_FALSE(path.empty()) << "ORLIX_PLUGIN not set";
    for (int round = 0; round < 2; ++round) {
        const HMODULE plugin = LoadLibraryW(path.c_str());
        ASSERT_TRUE(plugin) << round;
        RegisterFor(plugin);
        ASSERT_TRUE(FreeLibrary(plugin));
        ASSERT_FALSE(GetModuleHandleW(path.c_str())) << "still loaded";
        for (const wchar_t* name : kClasses) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            EXPECT_FALSE(GetClassInfoExW(plugin, name, &wc)) << round;
        }
    }
}

}  // namespace
}  // namespace orlix
