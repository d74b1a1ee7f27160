#pragma once
// The one loop that reads an open file into memory, for every file the plugin reads whole.

#include <windows.h>

#include <cstddef>

namespace orlix {

// Reads count bytes from the file's position into buffer, in pieces that one ReadFile call can
// take. False when a read fails: that must not pass for a shorter file. Otherwise done is the
// number of bytes read, fewer than count only when the file ended first (it shrank after it
// was sized).
bool ReadFully(HANDLE file, void* buffer, std::size_t count, std::size_t& done);

// What the plugin asks of the file system where it lists a folder or opens a file to read: a
// seam for tests that hold an export to its budget of calls. The watcher runs on the caller's
// thread; none is set outside tests.
enum class FileSystemCall { FolderListing, FileOpen };
using FileSystemWatcher = void (*)(FileSystemCall call, const wchar_t* path);
void SetFileSystemWatcher(FileSystemWatcher watcher);
void NoteFileSystemCall(FileSystemCall call, const wchar_t* path);

} // namespace orlix
