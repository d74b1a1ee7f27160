/*
 * Lists definition files in the plugin's folders and moves .lang files from Languages into
 * Syntaxes as .syntax files. ListFolder and ListDefinitionFiles each report the listing through
 * NoteFileSystemCall before searching, and turn every found entry into a DefinitionFile with its
 * full path, write time and low size word; only ListDefinitionFiles skips folders and sorts by
 * path ignoring ASCII case. MigrateLangFiles moves each file whose target is absent, deletes a
 * non-overlay file whose bytes equal its target, and reports every other case into errors before
 * trying to remove Languages.
 */
#include "defs/DefinitionFolders.h"

#include "defs/DefinitionError.h"
#include "defs/DefinitionRegistry.h"
#include "defs/TextFunctions.h"
#include "uilang/AsciiCase.h"
#include "uilang/FilePaths.h"
#include "uilang/FileReading.h"
#include "uilang/UiLangTestSeams.h"
#include "uilang/PluginModule.h"
#include "uilang/SystemHandles.h"
#include "uilang/UiText.h"

#include <windows.h>

#include <algorithm>

namespace orlix {
namespace {

// Piece in which two files are compared; keeps the comparison's memory small and fixed.
constexpr DWORD kCompareChunkBytes = 64 * 1024;

// Opening with read and write sharing allows the comparison even while another handle has the file
// open for writing.
HANDLE OpenForCompare(const std::wstring& path)
{
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads exactly count bytes unless the file ends or fails first.
bool ReadFull(HANDLE file, char* buffer, std::size_t count)
{
    std::size_t done = 0;
    return ReadFully(file, buffer, count, done) && done == count;
}

// True only when both files can be read whole and hold the same bytes.
bool SameFileContent(const std::wstring& a, const std::wstring& b)
{
    const FileHandle fa(OpenForCompare(a)), fb(OpenForCompare(b));
    if (!fa.Valid() || !fb.Valid()) return false;
    LARGE_INTEGER sizeA{}, sizeB{};
    if (!GetFileSizeEx(fa.Get(), &sizeA) || !GetFileSizeEx(fb.Get(), &sizeB) || sizeA.QuadPart != sizeB.QuadPart)
        return false;
    std::vector<char> bufferA(kCompareChunkBytes), bufferB(kCompareChunkBytes);
    // The sizes are equal here, so one count drives both reads; a 70000-byte file is compared as
    // 65536 bytes, then 4464.
    for (std::int64_t left = sizeA.QuadPart; left > 0;) {
        const DWORD piece = static_cast<DWORD>(std::min<std::int64_t>(left, kCompareChunkBytes));
        // A short read of either file counts as different, so a file that shrinks during the
        // comparison is never taken as equal.
        if (!ReadFull(fa.Get(), bufferA.data(), piece) || !ReadFull(fb.Get(), bufferB.data(), piece)) return false;
        if (!std::equal(bufferA.begin(), bufferA.begin() + piece, bufferB.begin())) return false;
        left -= piece;
    }
    return true;
}

} // namespace

std::wstring PluginFolder() { return FolderOfPath(PluginModuleFile()); }

namespace {

DefinitionFile FileOf(const std::wstring& folder, const WIN32_FIND_DATAW& found)
{
    DefinitionFile file;
    file.Path = folder + found.cFileName;
    // Joins the two 32-bit halves of the FILETIME into one number; only the low 32 bits of the
    // size are kept.
    file.LastWriteTime = (std::uint64_t(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
    file.SizeLow = found.nFileSizeLow;
    return file;
}

} // namespace

std::vector<FolderEntry> ListFolder(const std::wstring& folder)
{
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW found{};
    NoteFileSystemCall(FileSystemCall::FolderListing, folder.c_str());
    // folder must end in a separator, since the pattern and every found name are appended to it
    // directly.
    const FindHandle find(FindFirstFileW((folder + L"*").c_str(), &found));
    if (!find.Valid()) return entries;
    do {
        const std::wstring_view name = found.cFileName;
        // The search also returns the folder's own and parent entries, which are not contents.
        if (name == L"." || name == L"..") continue;
        entries.push_back({FileOf(folder, found), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(find.Get(), &found));
    return entries;
}

std::vector<DefinitionFile> ListDefinitionFiles(const std::wstring& folder, const std::wstring& pattern)
{
    std::vector<DefinitionFile> files;
    WIN32_FIND_DATAW found{};
    NoteFileSystemCall(FileSystemCall::FolderListing, folder.c_str());
    const FindHandle find(FindFirstFileW((folder + pattern).c_str(), &found));
    if (!find.Valid()) return files;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        files.push_back(FileOf(folder, found));
    } while (FindNextFileW(find.Get(), &found));
    SortByPath(files);
    return files;
}

void SortByPath(std::vector<DefinitionFile>& files)
{
    std::sort(files.begin(), files.end(),
              [](const DefinitionFile& a, const DefinitionFile& b) { return LessAsciiNoCase(a.Path, b.Path); });
}

void MigrateLangFiles(const std::wstring& pluginFolder, std::vector<std::wstring>& errors)
{
    // Without a known folder every path below would be relative to the current directory.
    if (pluginFolder.empty()) return;
    const std::wstring languages = pluginFolder + L"Languages";
    const std::wstring syntaxes = pluginFolder + L"Syntaxes\\";
    // The listing needs the trailing backslash, while the bare name is kept for RemoveDirectoryW
    // at the end.
    const auto files = ListDefinitionFiles(languages + L"\\", L"*.lang");
    // The result is unchecked; if Syntaxes is still missing, each move below fails and is
    // reported.
    if (!files.empty()) CreateDirectoryW(syntaxes.c_str(), nullptr);
    for (const DefinitionFile& file : files) {
        const std::wstring name = FileNameOf(file.Path);
        // Drops the five characters of ".lang": "c.lang" gives "c" and "c.user.lang" gives
        // "c.user", so an overlay keeps its ".user" part.
        const std::wstring stem = name.size() < 5 ? name : name.substr(0, name.size() - 5);
        const std::wstring target = syntaxes + stem + L".syntax";
        // ".user.lang" is ten characters, so at least one character must come before it.
        const bool overlay = name.size() >= 11 && EndsWithAsciiNoCase(name, L".user.lang");
        if (!PathExists(target)) {
            if (!MoveFileW(file.Path.c_str(), target.c_str()))
                errors.push_back(FormatDefinitionError(
                    file.Path, 0, UiText(L"kann nicht nach Syntaxes verschoben werden", L"cannot be moved to Syntaxes")));
        } else if (!overlay && SameFileContent(file.Path, target)) {
            // The deletion's result is unchecked; an undeleted copy simply stays in Languages.
            DeleteFileW(file.Path.c_str());
        } else {
            // An overlay, or a definition that differs from the one in place: it may hold the
            // user's own edits, so it stays until the user decides.
            errors.push_back(FormatDefinitionError(
                file.Path, 0,
                UiText(L"existiert schon als .syntax-Datei und wurde nicht verschoben",
                       L"already exists as a .syntax file and was not moved")));
        }
    }
    // Removes Languages only when it is empty, so any file left above keeps the folder; the result
    // is unchecked.
    RemoveDirectoryW(languages.c_str());
}

} // namespace orlix
