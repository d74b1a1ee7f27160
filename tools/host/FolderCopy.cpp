/*
 * Creates the target folder, then walks the source folder's entries with FindFirstFileW and
 * FindNextFileW and copies each entry that is not a folder, overwriting files of the same name.
 */
#include "FolderCopy.h"

#include <windows.h>

namespace orlix::host {

void CopyFolderFiles(const std::wstring& from, const std::wstring& to)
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

}  // namespace orlix::host
