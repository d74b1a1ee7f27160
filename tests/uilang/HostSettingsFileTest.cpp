// Where the host's folder and settings file are found.
#include "uilang/HostSettingsFile.h"

#include "HostEnvironment.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace orlix {
namespace {

using test::ScopedEnv;
using test::ScopedIniFileName;
using test::TempFolder;

std::wstring ProgramFolder()
{
    wchar_t self[MAX_PATH];
    std::wstring folder(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
    folder.resize(folder.find_last_of(L"\\/"));
    return folder;
}

TEST(HostIniPath, VariableThenRegistryBothHives)
{
    ScopedEnv appData(L"APPDATA", L"C:\\users\\me\\AppData\\Roaming");
    {
        ScopedEnv ini(L"COMMANDER_INI", L"D:\\tc\\my.ini");
        ScopedEnv path(L"COMMANDER_PATH", L"D:\\tc");
        ScopedIniFileName value(L"E:\\ignored.ini");
        EXPECT_EQ(HostIniPath(), L"D:\\tc\\my.ini");
    }
    ScopedEnv ini(L"COMMANDER_INI", std::nullopt);
    ScopedEnv path(L"COMMANDER_PATH", L"D:\\tc");
    const struct {
        const wchar_t* value;
        const wchar_t* expected;
    } cases[] = {
        {L"%Commander_Path%\\conf\\wincmd.ini", L"D:\\tc\\conf\\wincmd.ini"},  // placeholder in any case
        {L"%COMMANDER_PATH%\\a.ini", L"D:\\tc\\a.ini"},
        {L"settings\\wincmd.ini", L"D:\\tc\\settings\\wincmd.ini"},           // relative to the host folder
        {L"%ORLIX_TEST_DRIVE%\\wincmd.ini", L"E:\\wincmd.ini"},               // variables expanded
        {L"\\\\server\\share\\wincmd.ini", L"\\\\server\\share\\wincmd.ini"},
    };
    ScopedEnv drive(L"ORLIX_TEST_DRIVE", L"E:");
    for (const auto& c : cases) {
        {
            ScopedIniFileName user(c.value);
            EXPECT_EQ(HostIniPath(), c.expected) << c.value;
        }
        {
            ScopedIniFileName machine(c.value, HKEY_LOCAL_MACHINE);
            EXPECT_EQ(HostIniPath(), c.expected) << "local machine: " << c.value;
        }
    }
    {
        // The user's value wins over the machine's.
        ScopedIniFileName machine(L"F:\\machine.ini", HKEY_LOCAL_MACHINE);
        ScopedIniFileName user(L"F:\\user.ini");
        EXPECT_EQ(HostIniPath(), L"F:\\user.ini");
    }
    {
        // A value that does not fit 260 characters with its null is not used.
        ScopedIniFileName tooLong(L"F:\\" + std::wstring(257, L'x'));
        EXPECT_EQ(HostIniPath(), L"C:\\users\\me\\AppData\\Roaming\\GHISLER\\wincmd.ini");
    }
}

TEST(HostIniPath, DefaultFiles)
{
    ScopedEnv ini(L"COMMANDER_INI", std::nullopt);
    TempFolder folder;
    ScopedEnv path(L"COMMANDER_PATH", folder.Path());
    ScopedEnv appData(L"APPDATA", L"C:\\users\\me\\AppData\\Roaming");
    // Nothing beside the host: its per-user file.
    EXPECT_EQ(HostIniPath(), L"C:\\users\\me\\AppData\\Roaming\\GHISLER\\wincmd.ini");
    {
        ScopedEnv noAppData(L"APPDATA", std::nullopt);
        EXPECT_EQ(HostIniPath(), folder.Path() + L"\\wincmd.ini");
    }
    // A wincmd.ini in the host folder is the host's file.
    folder.Write(L"wincmd.ini", "[Configuration]\n");
    EXPECT_EQ(HostIniPath(), folder.Path() + L"\\wincmd.ini");
}

TEST(HostFolder, VariableElseTheProgramsFolder)
{
    {
        ScopedEnv path(L"COMMANDER_PATH", L"D:\\tc");
        EXPECT_EQ(HostFolder(), L"D:\\tc");
    }
    {
        ScopedEnv path(L"COMMANDER_PATH", std::wstring(520, L'x'));  // too long to be read
        EXPECT_EQ(HostFolder(), ProgramFolder());
    }
    ScopedEnv path(L"COMMANDER_PATH", std::nullopt);
    EXPECT_EQ(HostFolder(), ProgramFolder());
}

}  // namespace
}  // namespace orlix
