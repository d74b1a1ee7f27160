#include "uilang/HostLanguage.h"

#include "uilang/AsciiCase.h"
#include "uilang/SystemHandles.h"

#include <windows.h>

namespace orlix {
namespace {

// Environment values and paths of the host are read into buffers of this many characters.
constexpr DWORD kHostPathMax = 520;
// The registry value must fit this buffer, terminating null included.
constexpr DWORD kRegistryPathMax = 260;
// LanguageIni is read into a buffer of this size.
constexpr DWORD kLanguageIniMax = 260;

// A variable of 1 to kHostPathMax - 1 characters; empty otherwise.
std::wstring EnvironmentValue(const wchar_t* name)
{
    wchar_t buffer[kHostPathMax];
    const DWORD n = GetEnvironmentVariableW(name, buffer, kHostPathMax);
    return n > 0 && n < kHostPathMax ? std::wstring(buffer, n) : std::wstring();
}

std::wstring HostFolder()
{
    std::wstring folder = EnvironmentValue(L"COMMANDER_PATH");
    if (!folder.empty()) return folder;
    wchar_t buffer[kHostPathMax];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, kHostPathMax);
    if (n == 0 || n >= kHostPathMax) return {};
    folder.assign(buffer, n);
    const size_t slash = folder.find_last_of(L"\\/");
    folder.resize(slash == std::wstring::npos ? 0 : slash);
    return folder;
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

size_t FindAsciiNoCase(const std::wstring& text, std::wstring_view lowerNeedle)
{
    if (text.size() < lowerNeedle.size()) return std::wstring::npos;
    for (size_t i = 0; i + lowerNeedle.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < lowerNeedle.size() && AsciiLower(text[i + k]) == lowerNeedle[k]) ++k;
        if (k == lowerNeedle.size()) return i;
    }
    return std::wstring::npos;
}

} // namespace

std::wstring HostLanguageIniPath()
{
    std::wstring path = EnvironmentValue(L"COMMANDER_INI");
    if (!path.empty()) return path;
    const std::wstring folder = HostFolder();
    path = RegistryIniFileName(HKEY_CURRENT_USER);
    if (path.empty()) path = RegistryIniFileName(HKEY_LOCAL_MACHINE);
    if (path.empty()) return folder + L"\\wincmd.ini";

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

std::wstring HostLanguageCodeFor(std::wstring_view languageIni)
{
    std::wstring name(languageIni);
    for (auto& c : name) c = AsciiLower(c);
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    if (name.empty()) return L"en";
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    const size_t underscore = name.rfind(L'_');
    if (name.empty() || underscore == std::wstring::npos) return {};
    const std::wstring_view suffix = std::wstring_view(name).substr(underscore + 1);
    for (const auto& entry : kHostLanguageSuffixes)
        if (suffix == entry.Suffix) return entry.Code;
    return {};
}

std::wstring HostLanguageCode()
{
    const std::wstring ini = HostLanguageIniPath();
    if (GetFileAttributesW(ini.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    wchar_t buffer[kLanguageIniMax] = {};
    const DWORD n = GetPrivateProfileStringW(L"Configuration", L"LanguageIni", L"", buffer, kLanguageIniMax, ini.c_str());
    return HostLanguageCodeFor(std::wstring_view(buffer, n));
}

} // namespace orlix
