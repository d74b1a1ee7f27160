// The owners of file, find and registry-key handles close what they hold, and only that.
#include "uilang/SystemHandles.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

// An exclusive open succeeds only while no other handle holds the file.
HANDLE OpenExclusive(const std::wstring& path)
{
    return CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(SystemHandles, CloseWhatTheyHoldWhenTheyGo)
{
    test::TempFolder folder;
    const std::wstring path = folder.Write(L"held.txt", "bytes");
    {
        const FileHandle held(OpenExclusive(path));
        ASSERT_TRUE(held.Valid());
        const FileHandle second(OpenExclusive(path));
        EXPECT_FALSE(second.Valid());  // refused while the first is held, and never closed
    }
    const FileHandle again(OpenExclusive(path));
    EXPECT_TRUE(again.Valid());

    WIN32_FIND_DATAW found{};
    const FindHandle none(FindFirstFileW((folder.Path() + L"\\*.missing").c_str(), &found));
    EXPECT_FALSE(none.Valid());
    const FindHandle some(FindFirstFileW((folder.Path() + L"\\*.txt").c_str(), &found));
    ASSERT_TRUE(some.Valid());
    EXPECT_STREQ(found.cFileName, L"held.txt");

    EXPECT_FALSE(RegistryKey().Valid());
    EXPECT_FALSE(WorkerThread().Valid());
    EXPECT_FALSE(FileHandle().Valid());
}

} // namespace
} // namespace orlix
