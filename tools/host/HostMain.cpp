// OrlixHost.exe [--plugin DLL] [--ansi] [--class NAME] [--dark] [--size WxH] [--search TEXT]
//               [--screenshot PNG] [--menu ID] FILE...
// Shows the FILEs in the plugin as the host's Lister would. With --screenshot it saves the
// window as a PNG once the first file is painted, then closes. With --menu it opens the context
// menu of the window that has the focus once the first file is painted, chooses the item ID
// (taking the screenshot while the menu is open), lets the plugin act on it, then closes. Started with /O (as the plugin
// starts the host program on a folder) it only logs its command line to %ORLIX_HOST_LOG%.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "StandInHost.h"

using namespace orlix::host;

namespace {

std::wstring EnvVar(const wchar_t* name)
{
    wchar_t buf[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableW(name, buf, static_cast<DWORD>(std::size(buf)));
    return n && n < std::size(buf) ? std::wstring(buf, n) : std::wstring();
}

std::wstring ExeFolder()
{
    wchar_t buf[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring path(buf, n);
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

int Usage()
{
    std::fputs("usage: OrlixHost [--plugin DLL] [--ansi] [--class NAME] [--dark] [--size WxH] "
               "[--search TEXT] [--screenshot PNG] [--menu ID] FILE...\n", stderr);
    return 3;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::wcscmp(argv[i], L"/O") == 0 || std::wcscmp(argv[i], L"/o") == 0) {
            AppendLine(EnvVar(L"ORLIX_HOST_LOG"), GetCommandLineW());
            return 0;
        }
    }

    HostOptions options;
    // The plugin of the host's own bitness, as the host installs it.
    options.Plugin = ExeFolder() + (sizeof(void*) == 8 ? L"\\Orlix.wlx64" : L"\\Orlix.wlx");
    std::wstring screenshot;
    UINT menuItem = 0;
    bool menu = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == L"--plugin" && hasValue) options.Plugin = argv[++i];
        else if (arg == L"--ansi") options.Ansi = true;
        else if (arg == L"--class" && hasValue) options.ClassName = argv[++i];
        else if (arg == L"--dark") options.ShowFlags |= orlix::kShowFlagDarkMode;
        else if (arg == L"--search" && hasValue) options.SearchText = argv[++i];
        else if (arg == L"--screenshot" && hasValue) screenshot = argv[++i];
        else if (arg == L"--menu" && hasValue) {
            menu = true;
            menuItem = static_cast<UINT>(std::wcstoul(argv[++i], nullptr, 10));
        }
        else if (arg == L"--size" && hasValue) {
            if (std::swscanf(argv[++i], L"%dx%d", &options.Width, &options.Height) != 2) return Usage();
        } else if (arg.rfind(L"--", 0) == 0) return Usage();
        else options.Files.push_back(arg);
    }
    if (options.Files.empty()) return Usage();
    options.DefaultIni = ToAnsi(ExeFolder() + L"\\lsplugin.ini");

    PluginLibrary plugin;
    if (!plugin.Load(options.Plugin)) {
        std::fwprintf(stderr, L"OrlixHost: %ls\n", plugin.Error().c_str());
        return 1;
    }
    int code = 0;
    {
        StandInHost host(plugin, options);
        if (!host.Open()) {
            std::fputs("OrlixHost: cannot make the host window\n", stderr);
            return 1;
        }
        if (!host.PluginWindow()) {
            std::fwprintf(stderr, L"OrlixHost: the plugin declined %ls\n", options.Files[0].c_str());
            code = 2;
        }
        if (menu) {
            host.Pump();
            const HWND focus = GetFocus();
            {
                MenuAnswer answer(menuItem, &host, screenshot);
                // The keyboard's context menu, at the place the plugin picks.
                if (focus) SendMessageW(focus, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(focus), MAKELPARAM(-1, -1));
                if (!answer.Chosen() && menuItem != 0) {
                    std::fprintf(stderr, "OrlixHost: menu item %u not chosen\n", menuItem);
                    code = 1;
                }
                if (!screenshot.empty() && !answer.ShotSaved()) code = 1;
            }
            host.Pump();
            host.Close();
            host.Pump();
        } else if (!screenshot.empty()) {
            host.Pump();
            if (!host.Screenshot(screenshot)) {
                std::fwprintf(stderr, L"OrlixHost: cannot write %ls\n", screenshot.c_str());
                code = 1;
            }
            host.Close();
            host.Pump();
        } else {
            host.Run();
        }
    }
    plugin.Unload();
    return code;
}
