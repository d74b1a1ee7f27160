#include "view/LinkOpening.h"

#include "uilang/AsciiCase.h"
#include "view/ViewTestSeams.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <vector>

namespace orlix {

namespace {

constexpr std::wstring_view kSecureScheme = L"https://";
constexpr std::wstring_view kFileScheme = L"file://";

// Types that run code when opened. The system's own check comes first, but not every system
// answers it (Wine says no to every type), so these are refused on any system.
constexpr std::wstring_view kProgramTypes[] = {
    L".exe", L".com", L".bat", L".cmd", L".pif", L".scr", L".cpl", L".msi", L".msp", L".mst", L".msc",
    L".lnk", L".url", L".website", L".hta", L".js", L".jse", L".vbs", L".vbe", L".vb", L".wsf", L".wsh",
    L".ws", L".wsc", L".ps1", L".psm1", L".psd1", L".reg", L".inf", L".jar", L".application",
    L".appref-ms", L".gadget", L".chm", L".hlp", L".scf", L".sct", L".shs", L".shb", L".xll",
    L".py", L".pyw", L".pl", L".settingcontent-ms", L".library-ms", L".search-ms", L".diagcab",
};
// PATHEXT is read up to this many characters.
constexpr DWORD kPathExtLimit = 4096;

void ShellOpen(const std::wstring& target)
{
    ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
LinkOpener g_opener = &ShellOpen;

FileTypeCheck SystemFileTypeCheck()
{
    // shlwapi stays loaded once loaded: the function is looked up once for the process.
    static const FileTypeCheck check = [] {
        HMODULE module = LoadLibraryW(L"shlwapi.dll");
        return module ? reinterpret_cast<FileTypeCheck>(reinterpret_cast<void*>(GetProcAddress(module, "AssocIsDangerous")))
                      : nullptr;
    }();
    return check;
}
bool g_checkReplaced = false;
FileTypeCheck g_replacement = nullptr;

bool InPathExt(const std::wstring& type)
{
    std::vector<wchar_t> buffer(kPathExtLimit);
    const DWORD n = GetEnvironmentVariableW(L"PATHEXT", buffer.data(), kPathExtLimit);
    if (n == 0 || n >= kPathExtLimit) return false;
    std::wstring_view list(buffer.data(), n);
    while (!list.empty()) {
        const size_t end = std::min(list.find(L';'), list.size());
        if (EqualsAsciiNoCase(list.substr(0, end), type)) return true;
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return false;
}

// The local path a file link names when it may be opened: an existing file or folder on a drive
// whose type is not one that runs. Empty otherwise, and always without the system's check.
std::wstring SafeFilePath(const std::wstring& link)
{
    std::wstring path(MAX_PATH * 4, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (FAILED(PathCreateFromUrlW(link.c_str(), path.data(), &size, 0))) return {};
    path.resize(std::min<size_t>(size, wcslen(path.c_str())));
    // A drive path only: a share would be asked over the network here, on the interface thread.
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') return {};
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    const std::wstring type = ToLower(std::wstring_view(PathFindExtensionW(path.c_str())));
    const FileTypeCheck check = g_checkReplaced ? g_replacement : SystemFileTypeCheck();
    if (!check || check(type.c_str())) return {};
    if (std::find(std::begin(kProgramTypes), std::end(kProgramTypes), type) != std::end(kProgramTypes)) return {};
    if (InPathExt(type)) return {};
    return path;
}

} // namespace

std::wstring OpenableLink(std::wstring_view link)
{
    const std::wstring lower = ToLower(link);
    for (const std::wstring_view scheme : kOpenableLinkSchemes)
        if (lower.starts_with(scheme)) return std::wstring(link);
    if (lower.starts_with(kWebLinkPrefix)) return std::wstring(kSecureScheme) + std::wstring(link);
    return {};
}

void OpenLink(const std::wstring& link)
{
    const std::wstring target = OpenableLink(link);
    if (target.empty()) return;
    if (!ToLower(target).starts_with(kFileScheme)) {
        g_opener(target);
        return;
    }
    const std::wstring path = SafeFilePath(target);
    if (!path.empty()) g_opener(path);
}

void SetLinkOpenerForTesting(LinkOpener opener) { g_opener = opener ? opener : &ShellOpen; }

void SetFileTypeCheckForTesting(FileTypeCheck check)
{
    g_checkReplaced = true;
    g_replacement = check;
}

void RestoreFileTypeCheckForTesting()
{
    g_checkReplaced = false;
    g_replacement = nullptr;
}

} // namespace orlix
