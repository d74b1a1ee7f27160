/*
 * Splits paths at their last '\' or '/', either one counting as a separator, and asks
 * GetFileAttributesW whether something is there; attributes that cannot be read count as nothing.
 */
#include "uilang/FilePaths.h"

#include <windows.h>

namespace orlix {

std::wstring FolderOfPath(std::wstring_view path)
{
    const size_t slash = path.find_last_of(L"\\/");
    // For "C:\a\b.txt" the slash is at 4, so the result is "C:\a\" with its separator kept.
    return slash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, slash + 1));
}

std::wstring FileNameOf(std::wstring_view path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

std::wstring BaseNameOfPath(std::wstring_view path)
{
    std::wstring name = FileNameOf(path);
    // The dot is searched in the name alone, so "C:\v1.2\readme" keeps "readme"; "a.tar.gz" gives
    // "a.tar".
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    return name;
}

bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace orlix
