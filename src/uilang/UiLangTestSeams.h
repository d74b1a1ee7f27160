#pragma once
// Where tests step into the lowest layer: each seam is a pointer the product checks where it
// would act, null outside tests.

#include <atomic>

namespace orlix {

// What the plugin asks of the file system where it lists a folder or opens a file to read, told
// to a watcher so that a test can hold an export to its budget of calls. The watcher runs on the
// caller's thread.
enum class FileSystemCall { FolderListing, FileOpen };
using FileSystemWatcher = void (*)(FileSystemCall call, const wchar_t* path);

inline std::atomic<FileSystemWatcher> g_fileSystemWatcher{nullptr};

inline void SetFileSystemWatcher(FileSystemWatcher watcher) { g_fileSystemWatcher.store(watcher); }

inline void NoteFileSystemCall(FileSystemCall call, const wchar_t* path)
{
    if (const FileSystemWatcher watcher = g_fileSystemWatcher.load()) watcher(call, path);
}

} // namespace orlix
