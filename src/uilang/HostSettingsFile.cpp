#include "uilang/HostSettingsFile.h"

#include "uilang/AsciiCase.h"
#include "uilang/FilePaths.h"
#include "uilang/SystemHandles.h"

#include <windows.h>

#include <string_view>

namespace orlix {
namespace {

// Environment values and paths of the host are read into buffers of this many characters.
constexpr DWORD kHostPathMax = 520;
// The registry value must fit this buffer, terminating null included.
constexpr DWORD kRegistryPathMax = 260;
// APPDATA is read into a buffer of this size.
constexpr DWORD kAppDataMax = 260;

// A variable of 1 to max - 1 characters; empty otherwise.
std::wstring EnvironmentValue(const wchar_t* name, DWORD max)
{
    std::wstring buffer(max, L'\0');
    const DWORD n = GetEnvironmentVariableW(name, buffer.data(), max);
    if (n == 0 || n >= max) return {};
    buffer.resize(n);
    return buffer;
}

std::wstring RegistryIniFileName(HKEY root)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, L"Software\\Ghisler\\Total Commander", 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return {};
    const RegistryKey key(opened);
    wchar_t buffer[kRegistryPathMax] = {};
    DWORD type = 0, bytes = sizeof(buffer);
    const LONG rc =
        RegQueryValueExW(key.Get(), L"IniFileName", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    const size_t units = bytes / sizeof(wchar_t);
    // The value must fit with its terminating null.
    if (units == kRegistryPathMax && buffer[units - 1] != 0) return {};
    std::wstring value(buffer, units);
    const size_t nul = value.find(L'\0');
    if (nul != std::wstring::npos) value.resize(nul);
    return value;
}

size_t FindAsciiNoCase(std::wstring_view text, std::wstring_view needle)
{
    for (size_t i = 0; i + needle.size() <= text.size(); ++i)
        if (StartsWithAsciiNoCase(text.substr(i), needle)) return i;
    return std::wstring::npos;
}

}  // namespace

std::wstring HostFolder()
{
    std::wstring folder = EnvironmentValue(L"COMMANDER_PATH", kHostPathMax);
    if (!folder.empty()) return folder;
    wchar_t buffer[kHostPathMax];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, kHostPathMax);
    if (n == 0 || n >= kHostPathMax) return {};
    // The folder of the host's program, without its trailing separator.
    folder = FolderOfPath(std::wstring_view(buffer, n));
    if (!folder.empty()) folder.pop_back();
    return folder;
}

std::wstring HostIniPath()
{
    std::wstring path = EnvironmentValue(L"COMMANDER_INI", kHostPathMax);
    if (!path.empty()) return path;
    const std::wstring folder = HostFolder();
    path = RegistryIniFileName(HKEY_CURRENT_USER);
    if (path.empty()) path = RegistryIniFileName(HKEY_LOCAL_MACHINE);
    if (path.empty()) {
        // The host keeps its file in its own folder when one is there, else per user.
        const std::wstring beside = folder + L"\\wincmd.ini";
        const std::wstring appData = EnvironmentValue(L"APPDATA", kAppDataMax);
        if (FileExists(beside) || appData.empty()) return beside;
        return appData + L"\\GHISLER\\wincmd.ini";
    }

    constexpr std::wstring_view kPlaceholder = L"%commander_path%";
    const size_t at = FindAsciiNoCase(path, kPlaceholder);
    if (at != std::wstring::npos) path.replace(at, kPlaceholder.size(), folder);
    wchar_t expanded[kHostPathMax];
    const DWORD n = ExpandEnvironmentStringsW(path.c_str(), expanded, kHostPathMax);
    // The count includes the terminating null.
    if (n > 0 && n <= kHostPathMax) path.assign(expanded, n - 1);
    if (path.size() > 1 && path[1] != L':' && path[0] != L'\\') path = folder + L"\\" + path;
    return path;
}

}  // namespace orlix
