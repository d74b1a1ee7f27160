/*
 * Turns the host's LanguageIni setting into a two-letter code: HostLanguageCode reads the value
 * from the host's settings file, and HostLanguageCodeFor matches the lower-cased suffix of the
 * named file against kHostLanguageSuffixes.
 */
#include "uilang/HostLanguage.h"

#include "uilang/AsciiCase.h"
#include "uilang/FilePaths.h"
#include "uilang/HostSettingsFile.h"

#include <windows.h>

namespace orlix {
namespace {

// LanguageIni is read into a buffer of this size.
constexpr DWORD kLanguageIniMax = 260;

} // namespace

std::wstring HostLanguageCodeFor(std::wstring_view languageIni)
{
    std::wstring name = ToLower(FileNameOf(languageIni));
    if (name.empty()) return L"en";
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    // "Wcmd_DEU.LNG" becomes "wcmd_deu", its suffix "deu", and so "de".
    const size_t underscore = name.rfind(L'_');
    if (name.empty() || underscore == std::wstring::npos) return {};
    const std::wstring_view suffix = std::wstring_view(name).substr(underscore + 1);
    for (const auto& entry : kHostLanguageSuffixes)
        if (suffix == entry.Suffix) return entry.Code;
    return {};
}

std::wstring HostLanguageCode()
{
    const std::wstring ini = HostIniPath();
    // Without this check a missing file would give the empty default and so "en".
    if (!PathExists(ini)) return {};
    wchar_t buffer[kLanguageIniMax] = {};
    const DWORD n = GetPrivateProfileStringW(L"Configuration", L"LanguageIni", L"", buffer, kLanguageIniMax, ini.c_str());
    return HostLanguageCodeFor(std::wstring_view(buffer, n));
}

} // namespace orlix
