#pragma once
// End-to-end scenarios: a fresh installation of the built plugin in a folder of its own (the
// plugin file, its Syntaxes and Themes), driven through the stand-in host as the host's Lister
// would drive it. Each scenario runs in a child process, so that loading, class registration and
// unloading happen once per scenario.

#include "FolderCopy.h"
#include "ScreenCapture.h"
#include "StandInHost.h"

#include "ChildProcess.h"
#include "MessagePump.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace orlix::test {

// Where the built plugin, the source tree and the screenshots are (set by the build).
inline std::wstring BuiltPlugin() { return EnvValue(L"ORLIX_PLUGIN"); }
inline std::wstring SourceFolder() { return EnvValue(L"ORLIX_SOURCE"); }
inline std::wstring ShotsFolder() { return EnvValue(L"ORLIX_SHOTS"); }

// The plugin file of this program's bitness, as the host names it.
inline const wchar_t* PluginFileName() { return sizeof(void*) == 8 ? L"Orlix.wlx64" : L"Orlix.wlx"; }

// The plugin as a user installs it: the plugin file with its definition folders.
struct Installation {
    TempFolder root;
    std::wstring plugin;

    Installation()
    {
        const std::wstring folder = root.Folder(L"plugins\\Orlix");
        plugin = folder + L"\\" + PluginFileName();
        CopyFileW(BuiltPlugin().c_str(), plugin.c_str(), FALSE);
        host::CopyFolderFiles(SourceFolder() + L"\\Syntaxes", folder + L"\\Syntaxes");
        host::CopyFolderFiles(SourceFolder() + L"\\Themes", folder + L"\\Themes");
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
    host::ShowPaintedWindows();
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

// The programs beside the test program, set by the build.
inline std::wstring HostProgram() { return EnvValue(L"ORLIX_HOST_EXE"); }
inline std::wstring StubEditorProgram() { return EnvValue(L"ORLIX_EDITOR_EXE"); }

inline std::wstring InstallFile(const std::wstring& name) { return EnvValue(L"ORLIX_TEST_INSTALL") + L"\\" + name; }

// The host's settings file with an Editor line, for COMMANDER_INI.
inline std::wstring WriteHostSettings(const Installation& install, const std::wstring& editor)
{
    const std::wstring text = L"\uFEFF[Configuration]\r\nEditor=" + editor + L"\r\n";
    return install.Write(L"wincmd.ini",
                         std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
}

// Settings of the installation's Orlix.ini, in UTF-16 as the plugin writes it.
inline void WriteSettings(const Installation& install, const std::wstring& lines)
{
    const std::wstring text = L"\uFEFF[Orlix]\r\nFont=DejaVu Sans Mono\r\n" + lines;
    install.Write(L"plugins\\Orlix\\Orlix.ini",
                  std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
}

// Modifier keys held for the scope, in this thread's keyboard state (what GetKeyState reads).
class HeldKeys {
public:
    explicit HeldKeys(std::initializer_list<UINT> keys)
    {
        GetKeyboardState(saved_);
        BYTE state[256];
        std::copy(std::begin(saved_), std::end(saved_), state);
        for (const UINT k : keys) state[k] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved_); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    BYTE saved_[256] = {};
};

// The plugin's text window, which has the keyboard focus in normal use.
inline HWND TextWindowOf(const host::StandInHost& h)
{
    return h.PluginWindow() ? FindWindowExW(h.PluginWindow(), nullptr, L"OrlixText", nullptr) : nullptr;
}

// A key pressed and released on a window, as the keyboard delivers it, with modifiers held;
// the host's queue is pumped until idle after each message.
inline void PressKey(host::StandInHost& h, HWND target, UINT key, std::initializer_list<UINT> held = {})
{
    HeldKeys keys(held);
    bool alt = false;
    for (const UINT k : held) alt = alt || k == VK_MENU;
    const UINT scan = MapVirtualKeyW(key, 0);
    const LPARAM down = 1 | (LPARAM(scan) << 16) | (alt ? LPARAM(1) << 29 : 0);
    const LPARAM up = down | (LPARAM(1) << 30) | (LPARAM(1) << 31);
    PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, down);
    h.Pump();
    PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, key, up);
    h.Pump();
}

inline SCROLLINFO VerticalScroll(HWND window)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window, SB_VERT, &info);
    return info;
}

// The scroll percentage a host is told for the text window's vertical position.
inline int PercentOf(const SCROLLINFO& v)
{
    const long long span = static_cast<long long>(v.nMax) + 1 - static_cast<long long>(v.nPage);
    return span > 0 ? static_cast<int>(static_cast<long long>(v.nPos) * 100 / span) : 100;
}

// A file's bytes as UTF-8 text; empty when it cannot be read.
inline std::wstring ReadUtf8File(const std::wstring& path)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    std::string bytes(static_cast<std::size_t>(GetFileSize(f, nullptr)), '\0');
    DWORD got = 0;
    ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(f);
    bytes.resize(got);
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    return text;
}

// Waits for a log that a started program writes one line into; what there is after the timeout.
inline std::wstring WaitForLogLine(const std::wstring& path, DWORD timeoutMs = 2 * kLongDeadlineMs)
{
    std::wstring text;
    PumpUntil(
        [&] {
            text = ReadUtf8File(path);
            return !text.empty() && text.back() == L'\n';
        },
        timeoutMs);
    return text;
}

// Runs a program with the environment overrides and waits for it; its exit code, or ~0u when it
// did not start or had to be ended after the timeout.
inline DWORD RunProgram(const std::wstring& program, const std::wstring& arguments, const EnvOverrides& extra,
                        DWORD timeoutMs = 60000)
{
    std::wstring command = L"\"" + program + L"\" " + arguments;
    std::wstring environment = BuildEnvironmentBlock(extra);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    DWORD error = 0;
    if (!StartProcess(program.c_str(), command, false, CREATE_UNICODE_ENVIRONMENT, environment.data(), startup, process,
                      error)) {
        std::printf("%ls did not start: error %lu\n", program.c_str(), error);
        return ~DWORD{0};
    }
    DWORD code = ~DWORD{0};
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    else TerminateProcess(process.hProcess, code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

}  // namespace orlix::test
