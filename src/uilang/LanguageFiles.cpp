/*
 * Lists the interface translation files and keeps them, with the plugin folder and base name, in
 * one function-local state. ScanUiLanguageFiles fills it from PluginModuleFile and
 * ListUiLanguageFiles, which reads only the [info] part of each file through ReadUiLanguageFile.
 * The accessors hand out references into that state, so a later scan changes what they show.
 */
#include "uilang/LanguageFiles.h"

#include "uilang/AsciiCase.h"
#include "uilang/FilePaths.h"
#include "uilang/PluginModule.h"
#include "uilang/SystemHandles.h"
#include "uilang/TranslationFile.h"
#include "uilang/UiLangTestSeams.h"

#include <windows.h>

#include <atomic>

namespace orlix {
namespace {

struct ScanState {
    std::wstring folder;
    std::wstring baseName;
    std::vector<UiLanguageFileInfo> files;
};

ScanState& State()
{
    static ScanState state;
    return state;
}

// Relaxed, since only the count itself is read and no other data is ordered by it.
std::atomic<unsigned> g_scanCount{0};

constexpr std::wstring_view kExtension = L".lng";

} // namespace

std::vector<UiLanguageFileInfo> ListUiLanguageFiles(const std::wstring& pluginFolder)
{
    std::vector<UiLanguageFileInfo> list;
    // Without a folder the pattern would search the current directory instead.
    if (pluginFolder.empty()) return list;
    const std::wstring folder = pluginFolder + L"Languages\\";
    WIN32_FIND_DATAW found{};
    NoteFileSystemCall(FileSystemCall::FolderListing, folder.c_str());
    const FindHandle find(FindFirstFileW((folder + L"*.lng").c_str(), &found));
    if (!find.Valid()) return list;
    do {
        // A folder named like "x.lng" matches the pattern and is skipped here.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::wstring lower = ToLower(found.cFileName);
        // The pattern also matches longer extensions through their short 8.3 names.
        if (!lower.ends_with(kExtension)) continue;
        std::wstring stem = lower.substr(0, lower.size() - kExtension.size());
        // The stem is lower-cased, so "Template.lng" is left out as well.
        if (stem == L"template") continue;
        UiLanguageFileInfo info;
        info.Path = folder + found.cFileName;
        UiLanguageFile file;
        // True reads only up to [strings]; a file that cannot be read is left out of the list.
        if (!ReadUiLanguageFile(info.Path, file, true)) continue;
        // "DE.lng" without a code line gets "de" as both code and name.
        info.Code = file.Code.empty() ? stem : file.Code;
        info.DisplayName = file.Language.empty() ? stem : file.Language;
        info.Stem = std::move(stem);
        list.push_back(std::move(info));
    } while (FindNextFileW(find.Get(), &found));
    return list;
}

void ScanUiLanguageFiles()
{
    g_scanCount.fetch_add(1, std::memory_order_relaxed);
    ScanState& state = State();
    const std::wstring module = PluginModuleFile();
    state.folder = FolderOfPath(module);
    state.baseName = BaseNameOfPath(module);
    state.files = ListUiLanguageFiles(state.folder);
}

const std::vector<UiLanguageFileInfo>& UiLanguageFiles() { return State().files; }
const std::wstring& UiPluginFolder() { return State().folder; }
const std::wstring& PluginBaseName() { return State().baseName; }
unsigned UiLanguageScanCount() { return g_scanCount.load(std::memory_order_relaxed); }

} // namespace orlix
