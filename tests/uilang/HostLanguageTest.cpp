// How the host's interface language is found.
#include "uilang/HostLanguage.h"

#include "HostEnvironment.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orlix {
namespace {

using test::ScopedEnv;
using test::ScopedIniFileName;
using test::TempFolder;

TEST(HostLanguageCodeFor, LanguageFileNames)
{
    const struct {
        const wchar_t* languageIni;
        const wchar_t* code;
    } cases[] = {
        {L"", L"en"},                          // no language file: the host is English
        {L"C:\\TC\\Language\\", L"en"},         // nothing after the last separator
        {L"WCMD_DEU.LNG", L"de"},
        {L"c:\\tc\\language\\wcmd_deu.lng", L"de"},
        {L"%COMMANDER_PATH%/Language/Wcmd_Fra.lng", L"fr"},
        {L"wcmd_cht.lng", L"zh"},
        {L"wcmd_enu.lng", L"en"},
        {L"my_own_hol.lng", L"nl"},            // the part after the last '_' counts
        {L"wcmd_xyz.lng", L""},                // unknown suffix
        {L"language.lng", L""},                // no '_'
        {L"wcmd_deu", L"de"},                  // no extension
        {L"wcmd_deu.old.lng", L""},            // cut at the last '.': suffix "deu.old"
        {L".lng", L""},                        // nothing left before the '.'
        {L"x_deu_", L""},                      // empty suffix
    };
    for (const auto& c : cases) EXPECT_EQ(HostLanguageCodeFor(c.languageIni), c.code) << c.languageIni;
}

TEST(HostLanguageCodeFor, EverySuffixHasATwoLetterCode)
{
    for (const auto& entry : kHostLanguageSuffixes) {
        EXPECT_EQ(std::wcslen(entry.Suffix), 3u);
        EXPECT_EQ(std::wcslen(entry.Code), 2u);
        EXPECT_EQ(HostLanguageCodeFor(std::wstring(L"wcmd_") + entry.Suffix + L".lng"), entry.Code) << entry.Suffix;
    }
}

TEST(HostLanguageCode, ReadsLanguageIniOfTheHostSettings)
{
    TempFolder folder;
    const std::wstring german = folder.Write(L"german.ini", "[Configuration]\nLanguageIni=WCMD_DEU.LNG\n");
    const std::wstring none = folder.Write(L"none.ini", "[Configuration]\nEditor=notepad.exe\n");
    ScopedEnv path(L"COMMANDER_PATH", folder.Path());
    {
        ScopedEnv ini(L"COMMANDER_INI", german);
        EXPECT_EQ(HostLanguageCode(), L"de");
    }
    {
        ScopedEnv ini(L"COMMANDER_INI", none);
        EXPECT_EQ(HostLanguageCode(), L"en");
    }
    {
        ScopedEnv ini(L"COMMANDER_INI", folder.Path() + L"\\missing.ini");
        EXPECT_EQ(HostLanguageCode(), L"");
    }
}

} // namespace
} // namespace orlix
