// Reading an open file whole: a file that ends early gives what it has, a failed read fails.
#include "uilang/FileReading.h"

#include "uilang/SystemHandles.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace orlix {
namespace {

TEST(FileReading, ReadsToTheCountOrTheEndAndFailsOnAFailedRead)
{
    test::TempFolder folder;
    const std::string content(100000, 'x');
    const std::wstring path = folder.Write(L"f.bin", content);
    const auto open = [&](DWORD access) {
        return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const struct {
        std::size_t count;
        std::size_t done;
    } cases[] = {{0, 0}, {10, 10}, {content.size(), content.size()}, {content.size() + 5, content.size()}};
    for (const auto& c : cases) {
        const FileHandle file(open(GENERIC_READ));
        ASSERT_TRUE(file.Valid());
        std::string buffer(c.count, '\0');
        std::size_t done = 12345;
        EXPECT_TRUE(ReadFully(file.Get(), buffer.data(), c.count, done)) << c.count;
        EXPECT_EQ(done, c.done) << c.count;
        EXPECT_EQ(buffer.substr(0, done), content.substr(0, done)) << c.count;
    }
    // A handle without read access: the read fails rather than passing for an empty file.
    const FileHandle writeOnly(open(GENERIC_WRITE));
    ASSERT_TRUE(writeOnly.Valid());
    std::string buffer(10, '\0');
    std::size_t done = 0;
    EXPECT_FALSE(ReadFully(writeOnly.Get(), buffer.data(), buffer.size(), done));
}

} // namespace
} // namespace orlix
