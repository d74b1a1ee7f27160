#pragma once
// The definition folders beside the plugin file ("Syntaxes", "Themes", the older "Languages"),
// their listing in a fixed order with the data of the change signature, and the move of
// language definitions of the older layout into the current one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {

// One listed file.
struct DefinitionFile {
    std::wstring Path;                // the folder passed in + the name as listed
    std::uint64_t LastWriteTime = 0;  // FILETIME from the listing
    std::uint32_t SizeLow = 0;        // low half of the size; the high half is not kept
};

// The plugin module's folder with its trailing separator; empty when the module path cannot
// be read, is cut short or has no separator. Callers then neither list nor change anything.
std::wstring PluginFolder();

// The files (not folders) of folder + pattern, sorted by path with ASCII letters folded.
// folder ends in a separator. Never fails: a missing folder lists nothing.
std::vector<DefinitionFile> ListDefinitionFiles(const std::wstring& folder, const std::wstring& pattern);

// Sorts files by path as ListDefinitionFiles does.
void SortByPath(std::vector<DefinitionFile>& files);

// Every entry of folder (files and folders), unsorted, with whether it is a folder: one listing
// that several patterns can then be taken from.
struct FolderEntry {
    DefinitionFile File;
    bool IsFolder = false;
};
std::vector<FolderEntry> ListFolder(const std::wstring& folder);

// Moves folder\Languages\*.lang into folder\Syntaxes as .syntax files and removes Languages
// when it is left empty. A file whose target already exists is deleted only when it holds the
// same bytes; otherwise it stays and is reported. Failed moves are reported too.
void MigrateLangFiles(const std::wstring& pluginFolder, std::vector<std::wstring>& errors);

} // namespace orlix
