#pragma once
// Real files to decode: the tests' own data, the shipped definitions, and the machine's C++
// headers and HTML pages of /usr/share/doc when it has them.

#include "TestFiles.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace orlix::test {

// The files under the folder whose names end in the suffix, in name order, while there are fewer
// than most of them and fewer than mostBytes bytes in all.
inline void FilesUnder(const std::wstring& folder, const std::wstring& suffix, std::size_t most, std::uint64_t mostBytes,
                       std::uint64_t& bytes, std::vector<std::wstring>& files)
{
    std::vector<std::wstring> names, folders;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) folders.push_back(name);
        else if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    std::sort(folders.begin(), folders.end());
    for (const std::wstring& name : names) {
        if (files.size() >= most || bytes >= mostBytes) return;
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW((folder + L"\\" + name).c_str(), GetFileExInfoStandard, &data)) continue;
        bytes += (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        files.push_back(folder + L"\\" + name);
    }
    for (const std::wstring& sub : folders) FilesUnder(folder + L"\\" + sub, suffix, most, mostBytes, bytes, files);
}

// The repository's files in full, and of the machine's a sample of about machineBytes.
inline std::vector<std::wstring> CorpusFiles(std::uint64_t machineBytes = 3u * 1024 * 1024)
{
    std::vector<std::wstring> files;
    std::uint64_t bytes = 0;
    const std::wstring root = RepositoryRoot();
    for (const wchar_t* folder : {L"\\tests\\defs\\data", L"\\tests\\engine\\data", L"\\Syntaxes", L"\\Themes"})
        FilesUnder(root + folder, L"", SIZE_MAX, UINT64_MAX, bytes, files);
    bytes = 0;
    FilesUnder(L"Z:\\usr\\include\\c++", L"", SIZE_MAX, machineBytes * 3 / 4, bytes, files);
    bytes = 0;
    FilesUnder(L"Z:\\usr\\share\\doc", L".html", SIZE_MAX, machineBytes / 4, bytes, files);
    return files;
}

} // namespace orlix::test
