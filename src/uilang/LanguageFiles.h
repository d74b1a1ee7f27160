#pragma once
// The installed interface translation files, listed once per process from the "Languages"
// folder beside the plugin file.

#include <string>
#include <vector>

namespace orlix {

struct UiLanguageFileInfo {
    std::wstring Code;         // the file's code, or its stem when it gives none
    std::wstring DisplayName;  // the file's language name, or its stem
    std::wstring Stem;         // the file name lower-cased, without ".lng"
    std::wstring Path;
};

// Lists folder + "Languages\*.lng" in the order the directory listing gives, reading only the
// [info] part of each file. Files that cannot be read, names not ending in ".lng" and the
// translators' "template" are left out.
std::vector<UiLanguageFileInfo> ListUiLanguageFiles(const std::wstring& pluginFolder);

// Records the plugin folder and base name from the module file, then lists the translation
// files. Runs once per process, from the interface-language initialisation.
void ScanUiLanguageFiles();

// The state the scan left; empty before it ran, never refreshed afterwards.
const std::vector<UiLanguageFileInfo>& UiLanguageFiles();
const std::wstring& UiPluginFolder();  // with its trailing separator
const std::wstring& PluginBaseName();  // "Orlix" for Orlix.wlx64 and Orlix.wlx

// How many times the scan ran in this process (one, once initialised).
unsigned UiLanguageScanCount();

} // namespace orlix
