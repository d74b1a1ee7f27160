#pragma once
// The parts of a path, split at its last '\' or '/', and whether something exists at one. The
// lowest layer needs them already (the module's folder, the host's settings file).

#include <string>
#include <string_view>

namespace orlix {

// The path up to and including its last '\' or '/'; empty when it has neither.
std::wstring FolderOfPath(std::wstring_view path);

// The part after the last '\' or '/'; the whole text when it has neither.
std::wstring FileNameOf(std::wstring_view path);

// FileNameOf, cut before its last '.' (the whole name when it has none).
std::wstring BaseNameOfPath(std::wstring_view path);

// True when something (file or folder) exists at path: its attributes can be read.
bool PathExists(const std::wstring& path);

// True when a file, not a folder, exists at path.
bool FileExists(const std::wstring& path);

} // namespace orlix
