// How the host's interface language and its settings file are found.
#include "uilang/HostLanguage.h"

#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orlix {
namespace {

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

// Sets or clears environment variables for one test and restores them afterwards.
class ScopedEnv {
public:
    ScopedEnv(const wchar_t* name, std::optional<std::wstring> value) : name_(name)
    {
        wchar_t buffer[1024];
        const DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
        if (n > 0 && n < 1024) old_ = std::wstring(buffer, n);
        SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
    }
    ~ScopedEnv() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }

private:
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

// The registry value the host leaves, under the current user; removed again at the end.
class ScopedIniFileName {
public:
    explicit ScopedIniFileName(const wchar_t* value)
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_, nullptr);
        RegSetValueExW(key_, L"IniFileName", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       DWORD((std::wcslen(value) + 1) * sizeof(wchar_t)));
    }
    ~ScopedIniFileName()
    {
        RegDeleteValueW(key_, L"IniFileName");
        RegCloseKey(key_);
        RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Ghisler");
    }

private:
    static constexpr const wchar_t* kKey = L"Software\\Ghisler\\Total Commander";
    HKEY key_ = nullptr;
};

TEST(HostLanguageIniPath, EnvironmentAndRegistry)
{
    {
        ScopedEnv ini(L"COMMANDER_INI", L"D:\\tc\\my.ini");
        ScopedEnv path(L"COMMANDER_PATH", L"D:\\tc");
        EXPECT_EQ(HostLanguageIniPath(), L"D:\\tc\\my.ini");
    }
    ScopedEnv ini(L"COMMANDER_INI", std::nullopt);
    {
        ScopedEnv path(L"COMMANDER_PATH", L"D:\\tc");
        EXPECT_EQ(HostLanguageIniPath(), L"D:\\tc\\wincmd.ini");
        {
            ScopedIniFileName value(L"%Commander_Path%\\conf\\wincmd.ini");
            EXPECT_EQ(HostLanguageIniPath(), L"D:\\tc\\conf\\wincmd.ini");
        }
        {
            ScopedIniFileName value(L"settings\\wincmd.ini");  // relative to the host folder
            EXPECT_EQ(HostLanguageIniPath(), L"D:\\tc\\settings\\wincmd.ini");
        }
        {
            ScopedEnv extra(L"ORLIX_TEST_DRIVE", L"E:");
            ScopedIniFileName value(L"%ORLIX_TEST_DRIVE%\\wincmd.ini");
            EXPECT_EQ(HostLanguageIniPath(), L"E:\\wincmd.ini");
        }
        {
            ScopedIniFileName value(L"\\\\server\\share\\wincmd.ini");
            EXPECT_EQ(HostLanguageIniPath(), L"\\\\server\\share\\wincmd.ini");
        }
    }
    // Without COMMANDER_PATH the host folder is that of the running program.
    ScopedEnv path(L"COMMANDER_PATH", std::nullopt);
    wchar_t self[MAX_PATH];
    std::wstring folder(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
    folder.resize(folder.find_last_of(L"\\/"));
    EXPECT_EQ(HostLanguageIniPath(), folder + L"\\wincmd.ini");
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
