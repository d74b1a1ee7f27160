#pragma once
// Installing the plugin somewhere fresh: the end-to-end tests and the host benchmark copy the
// shipped definition folders beside a copy of the plugin file.

#include <string>

namespace orlix::host {

// Copies the files directly in `from` into `to` (made when missing); subfolders are left out,
// as the shipped folders have none.
void CopyFolderFiles(const std::wstring& from, const std::wstring& to);

}  // namespace orlix::host
