/*
 * Builds the interface-language submenu and carries out its choices. AppendUiLanguageMenu lists
 * automatic, like-host and the scanned translation files, and radio-checks the entry that matches
 * the current setting. SelectUiLanguageFromMenu turns a command id back into a setting value,
 * applies it under the language mutex, then stores it. Both call EnsureUiLanguage first, so the
 * file list and the setting are loaded before either is read.
 */
#include "uilang/UiLanguageMenu.h"

#include "uilang/LanguageFiles.h"
#include "uilang/SystemHandles.h"
#include "uilang/UiText.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace orlix {
namespace {

// Building the entries and marking the check both use this cap, so file ids stay within 7002 to
// 7061.
std::size_t OfferedFileCount() { return std::min<std::size_t>(UiLanguageFiles().size(), kUiLanguageMaxFiles); }

// Creates the fallback file with the byte-order mark the settings files carry, so that the
// profile functions write it as UTF-16 and a name outside the ANSI code page survives.
void CreateUnicodeIniFile(const std::wstring& path)
{
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return;  // it exists already, or cannot be made: the write below decides
    const wchar_t mark = 0xFEFF;
    DWORD wrote = 0;
    WriteFile(file.Get(), &mark, sizeof mark, &wrote, nullptr);
}

void StoreLanguageSetting(const std::wstring& value)
{
    const std::wstring& section = PluginBaseName();
    if (section.empty()) return;
    const std::wstring primary = UiLanguageIniPath();
    // A failed write here, such as to a read-only file, goes to the APPDATA file instead.
    // InitUiLanguage prefers that file whenever the primary one cannot be written.
    if (!primary.empty() && WritePrivateProfileStringW(section.c_str(), L"Language", value.c_str(), primary.c_str()))
        return;
    const std::wstring fallback = AppDataIniPath();
    if (fallback.empty()) return;
    CreateUnicodeIniFile(fallback);
    WritePrivateProfileStringW(section.c_str(), L"Language", value.c_str(), fallback.c_str());
}

}  // namespace

BOOL AppendUiLanguageMenu(HMENU menu, const wchar_t* label)
{
    EnsureUiLanguage();
    HMENU popup = CreatePopupMenu();
    if (!popup) return FALSE;
    AppendMenuW(popup, MF_STRING, kUiLanguageAuto, UiText(L"Automatisch (wie Windows)", L"Automatic (like Windows)"));
    AppendMenuW(popup, MF_STRING, kUiLanguageLikeHost, UiText(L"Wie Total Commander", L"Like Total Commander"));
    AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);

    const auto& files = UiLanguageFiles();
    const std::size_t offered = OfferedFileCount();
    for (std::size_t i = 0; i < offered; ++i)
        AppendMenuW(popup, MF_STRING, kUiLanguageFirstFile + static_cast<UINT>(i), files[i].DisplayName.c_str());

    const std::wstring setting = UiLanguageSetting();
    UINT marked = setting == L"tc" ? kUiLanguageLikeHost : kUiLanguageAuto;
    if (!setting.empty() && setting != L"tc")
        for (std::size_t i = 0; i < offered; ++i)
            if (files[i].Code == setting || files[i].Stem == setting) marked = kUiLanguageFirstFile + static_cast<UINT>(i);
    // With no files the radio range is 7000 to 7001.
    const UINT last = offered ? kUiLanguageFirstFile + static_cast<UINT>(offered) - 1 : kUiLanguageLikeHost;
    CheckMenuRadioItem(popup, kUiLanguageAuto, last, marked, MF_BYCOMMAND);

    const BOOL appended = AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), label);
    // An unappended popup belongs to no menu, so it must be destroyed here.
    if (!appended) DestroyMenu(popup);
    return appended;
}

bool SelectUiLanguageFromMenu(UINT id)
{
    if (id < kUiLanguageAuto || id > kUiLanguageLastId) return false;
    EnsureUiLanguage();
    std::wstring value = L"auto";
    if (id == kUiLanguageLikeHost) {
        value = L"tc";
    } else if (id >= kUiLanguageFirstFile) {
        const std::size_t i = id - kUiLanguageFirstFile;
        // An id beyond the scanned files keeps "auto".
        if (i < UiLanguageFiles().size()) value = UiLanguageFiles()[i].Code;
    }
    {
        std::lock_guard<std::mutex> lock(UiLanguageMutex());
        ApplyUiLanguage(value);
    }
    // This runs outside the lock and stores the file's Code, never its Stem.
    StoreLanguageSetting(value);
    return true;
}

}  // namespace orlix
