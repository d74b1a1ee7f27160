#pragma once
// End-to-end scenarios: a fresh installation of the built plugin in a folder of its own (the
// plugin file, its Syntaxes and Themes), driven through the stand-in host as the host's Lister
// would drive it. Each scenario runs in a child process, so that loading, class registration and
// unloading happen once per scenario.

#include "StandInHost.h"

#include "ChildProcess.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlix::test {

// Where the built plugin, the source tree and the screenshots are (set by the build).
inline std::wstring BuiltPlugin() { return EnvValue(L"ORLIX_PLUGIN"); }
inline std::wstring SourceFolder() { return EnvValue(L"ORLIX_SOURCE"); }
inline std::wstring ShotsFolder() { return EnvValue(L"ORLIX_SHOTS"); }

inline void CopyFolder(const std::wstring& from, const std::wstring& to)
{
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            CopyFileW((from + L"\\" + data.cFileName).c_str(), (to + L"\\" + data.cFileName).c_str(), FALSE);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// The plugin as a user installs it: the plugin file with its definition folders.
struct Installation {
    TempFolder root;
    std::wstring plugin;

    Installation()
    {
        const std::wstring folder = root.Folder(L"plugins\\Orlix");
        plugin = folder + L"\\Orlix.wlx64";
        CopyFileW(BuiltPlugin().c_str(), plugin.c_str(), FALSE);
        CopyFolder(SourceFolder() + L"\\Syntaxes", folder + L"\\Syntaxes");
        CopyFolder(SourceFolder() + L"\\Themes", folder + L"\\Themes");
        // Wine has no Cascadia Mono or Consolas: the settings name a monospace face it has.
        const std::wstring settings = L"\uFEFF[Orlix]\r\nFont=DejaVu Sans Mono\r\n";
        root.Write(L"plugins\\Orlix\\Orlix.ini",
                   std::string_view(reinterpret_cast<const char*>(settings.data()), settings.size() * sizeof(wchar_t)));
    }
    std::wstring Folder() const { return root.Path() + L"\\plugins\\Orlix"; }
    std::wstring Write(const std::wstring& name, std::string_view bytes) const { return root.Write(name, bytes); }
};

// Runs a DISABLED_ scenario of this program in a child process with the installation's paths.
inline void RunScenario(const char* scenario, const Installation& install, EnvOverrides extra = {})
{
    extra.push_back({L"ORLIX_TEST_INSTALL", install.root.Path()});
    extra.push_back({L"ORLIX_TEST_PLUGIN_FILE", install.plugin});
    const auto result = RunChildTest(scenario, extra);
    EXPECT_TRUE(result.Passed()) << scenario << ":\n" << result.Output;
}

// The colour of a screen pixel, 0x00BBGGRR.
inline COLORREF ScreenPixel(int x, int y)
{
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
}

inline std::wstring ClipboardText()
{
    std::wstring out;
    if (!OpenClipboard(nullptr)) return out;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            out = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return out;
}

inline bool ClassRegistered(HINSTANCE module, const wchar_t* name)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    return GetClassInfoExW(module, name, &wc) != 0;
}

inline std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

}  // namespace orlix::test
