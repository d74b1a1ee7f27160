// Paths split at their last separator, of either kind, and whether something exists at one.
#include "uilang/FilePaths.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

TEST(FilePaths, SplitAtTheLastSeparator)
{
    // Each row's folder followed by its name gives the path back; the base name drops only from
    // the name's last '.', so the dot in dotted.dir never counts and .hidden keeps an empty base
    // name.
    const struct {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* baseName;
    } cases[] = {
        {L"C:\\defs/Syntaxes\\c.syntax", L"C:\\defs/Syntaxes\\", L"c.syntax", L"c"},
        {L"C:/tc/Orlix.wlx64", L"C:/tc/", L"Orlix.wlx64", L"Orlix"},
        {L"plain.user.syntax", L"", L"plain.user.syntax", L"plain.user"},
        {L"folder\\", L"folder\\", L"", L""},
        {L"C:\\dotted.dir\\noext", L"C:\\dotted.dir\\", L"noext", L"noext"},
        {L".hidden", L"", L".hidden", L""},
        {L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
        // A path ending in a separator has an empty name, and so an empty base name.
        EXPECT_EQ(BaseNameOfPath(c.path), c.baseName) << c.path;
    }
}

TEST(FilePaths, PathExistsForFilesAndFoldersFileExistsForFilesOnly)
{
    test::TempFolder root;
    const std::wstring file = root.Write(L"a.ini", "x");
    const std::wstring folder = root.Folder(L"sub");
    EXPECT_TRUE(PathExists(file));
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(PathExists(folder));
    // The folder counts as a path but not as a file.
    EXPECT_FALSE(FileExists(folder));
    // A missing path fails both checks.
    EXPECT_FALSE(PathExists(root.Path() + L"\\missing"));
    EXPECT_FALSE(FileExists(root.Path() + L"\\missing"));
}

} // namespace
} // namespace orlix
