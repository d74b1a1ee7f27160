// The definition folders: the plugin folder, the sorted listing, and the move of the older
// Languages\*.lang layout into Syntaxes, in each of its cases.
#include "defs/DefinitionFolders.h"
#include "uilang/PluginModule.h"

#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace orlix {
namespace {

using test::TempFolder;
using Lines = std::vector<std::wstring>;

// Cuts the first folderLength characters from each path and keeps the listing's order, so the
// comparisons check only names and their order.
std::vector<std::wstring> NamesOf(const std::vector<DefinitionFile>& files, size_t folderLength)
{
    std::vector<std::wstring> names;
    for (const auto& f : files) names.push_back(f.Path.substr(folderLength));
    return names;
}

// Any readable attributes count, so this is true for folders as well as files, and false whenever
// the attributes cannot be read.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Reads the whole file in 4096-byte chunks. A file that cannot be opened gives "<missing>" rather
// than an empty string, so a missing file never equals empty expected content.
std::string Content(const std::wstring& path)
{
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// Only regular files that match *.syntax are listed. The folder x.syntax, other.txt and
// c.syntax.bak stay out, and a hidden system file is still listed. The expected order ignores
// case, and '.' and '_' sort below letters: A.syntax, then a_b.syntax, then ab.syntax.
TEST(ListDefinitionFiles, SortedFilesOnly)
{
    TempFolder root;
    for (const wchar_t* name : {L"b.syntax", L"A.syntax", L"d.syntax", L"ab.syntax", L"a_b.syntax", L"B.user.syntax",
                                L"other.txt", L"c.syntax.bak"})
        root.Write(name, "x");
    root.Folder(L"x.syntax");
    const std::wstring hidden = root.Write(L"h.syntax", "hidden");
    SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    // The folder is passed with its trailing backslash, so the names come out by cutting
    // folder.size() characters.
    const std::wstring folder = root.Path() + L"\\";
    const auto files = ListDefinitionFiles(folder, L"*.syntax");
    EXPECT_EQ(NamesOf(files, folder.size()), (Lines{L"A.syntax", L"a_b.syntax", L"ab.syntax", L"b.syntax",
                                                     L"B.user.syntax", L"d.syntax", L"h.syntax"}));

    // Write time and size come from the listing.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(hidden.c_str(), GetFileExInfoStandard, &data));
    // h.syntax sorts last, so it is files.back(). Its size is 6, the length of "hidden".
    const DefinitionFile& h = files.back();
    EXPECT_EQ(h.Path, hidden);
    EXPECT_EQ(h.SizeLow, 6u);
    // The listing's time puts the high word of the file time in the upper 32 bits, and the low
    // word in the lower 32.
    EXPECT_EQ(h.LastWriteTime, (std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime);
    EXPECT_NE(h.LastWriteTime, 0u);

    // Neither a missing folder nor a pattern with no matches is an error; each gives an empty
    // list.
    EXPECT_TRUE(ListDefinitionFiles(folder + L"missing\\", L"*.syntax").empty());
    EXPECT_TRUE(ListDefinitionFiles(folder, L"*.theme").empty());
    SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(PluginFolder, FolderOfTheModuleOrNothing)
{
    struct Case {
        const wchar_t* module;
        const wchar_t* folder;
    };
    // The folder is the module path up to and including its last slash or backslash. With neither,
    // as in "Orlix.wlx64", it is empty.
    for (const Case& c : {Case{L"C:\\Plugins\\Orlix\\Orlix.wlx64", L"C:\\Plugins\\Orlix\\"},
                          Case{L"Z:/tc/plugins/Orlix.wlx", L"Z:/tc/plugins/"}, Case{L"Orlix.wlx64", L""},
                          Case{L"\\Orlix.wlx64", L"\\"}}) {
        SetPluginModuleFile(c.module);
        EXPECT_EQ(PluginFolder(), c.folder) << c.module;
    }
    // The real module: the test program, which holds this code.
    SetPluginModuleFile(L"");
    // An empty module file falls back to the running program's own path. The expected folder is
    // cut the same way, and find_last_of's npos plus one gives an empty folder.
    wchar_t self[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameW(nullptr, self, DWORD(std::size(self)));
    ASSERT_GT(n, 0u);
    const std::wstring path(self, n);
    EXPECT_EQ(PluginFolder(), path.substr(0, path.find_last_of(L"\\/") + 1));
}

// A plugin folder with Languages and Syntaxes filled for one migration.
struct MigrationTree {
    TempFolder root;
    std::wstring F = root.Path() + L"\\";
    std::wstring Languages = F + L"Languages\\";
    std::wstring Syntaxes = F + L"Syntaxes\\";
};

// A .lang file moves when no .syntax of that name exists. It is deleted when the existing one has
// the same bytes. Otherwise it is kept and reported, whether its content differs (e), is only a
// prefix (f), or a folder blocks the move (g). A .user overlay is kept even with the same bytes
// (c), but .user.lang is no overlay and is deleted. german.lng is neither moved nor reported.
TEST(MigrateLangFiles, MovesDeletesAndKeeps)
{
    MigrationTree t;
    t.root.Folder(L"Languages");
    t.root.Folder(L"Syntaxes");
    t.root.Write(L"Languages\\a.lang", "[Language]\nName = A\n");
    t.root.Write(L"Languages\\b.user.lang", "[Language]\nextensions = b\n");
    t.root.Write(L"Languages\\c.user.lang", "user edits");
    t.root.Write(L"Syntaxes\\c.user.syntax", "user edits");
    t.root.Write(L"Languages\\d.lang", "same bytes");
    t.root.Write(L"Syntaxes\\d.syntax", "same bytes");
    t.root.Write(L"Languages\\e.lang", "edited by the user");
    t.root.Write(L"Syntaxes\\e.syntax", "shipped");
    t.root.Write(L"Languages\\f.lang", "same start, longer");
    t.root.Write(L"Syntaxes\\f.syntax", "same start");
    t.root.Write(L"Languages\\.user.lang", "ten chars");  // no overlay: its stem is .user
    t.root.Write(L"Syntaxes\\.user.syntax", "ten chars");
    t.root.Write(L"Languages\\g.lang", "a folder is in the way");
    t.root.Folder(L"Syntaxes\\g.syntax");
    t.root.Write(L"Languages\\german.lng", "[info]\ncode=de\n");

    const Lines expected = {
        L"c.user.lang: already exists as a .syntax file and was not moved",
        L"e.lang: already exists as a .syntax file and was not moved",
        L"f.lang: already exists as a .syntax file and was not moved",
        L"g.lang: already exists as a .syntax file and was not moved",
    };
    // Errors are appended, so lines already in the vector stay in front.
    Lines errors{L"earlier line"};
    MigrateLangFiles(t.F, errors);
    EXPECT_EQ(errors, (Lines{L"earlier line", expected[0], expected[1], expected[2], expected[3]}));
    EXPECT_EQ(Content(t.Syntaxes + L"a.syntax"), "[Language]\nName = A\n");
    EXPECT_EQ(Content(t.Syntaxes + L"b.user.syntax"), "[Language]\nextensions = b\n");
    EXPECT_FALSE(Exists(t.Languages + L"a.lang") || Exists(t.Languages + L"b.user.lang"));
    EXPECT_FALSE(Exists(t.Languages + L"d.lang") || Exists(t.Languages + L".user.lang"));
    EXPECT_EQ(Content(t.Syntaxes + L"d.syntax"), "same bytes");
    for (const wchar_t* kept : {L"c.user.lang", L"e.lang", L"f.lang", L"g.lang", L"german.lng"})
        EXPECT_TRUE(Exists(t.Languages + kept)) << kept;
    EXPECT_EQ(Content(t.Syntaxes + L"e.syntax"), "shipped");

    // What stays is reported again on every call.
    errors.clear();
    MigrateLangFiles(t.F, errors);
    EXPECT_EQ(errors, expected);

    // Languages goes once nothing is left in it.
    for (const wchar_t* name : {L"c.user.lang", L"e.lang", L"f.lang", L"g.lang", L"german.lng"})
        DeleteFileW((t.Languages + name).c_str());
    errors.clear();
    MigrateLangFiles(t.F, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(Exists(t.F + L"Languages"));
}

// A missing Syntaxes folder is created, and the emptied Languages folder is removed.
TEST(MigrateLangFiles, CreatesSyntaxesAndReportsFailedMoves)
{
    {
        MigrationTree t;
        t.root.Folder(L"Languages");
        t.root.Write(L"Languages\\x.lang", "x");
        Lines errors;
        MigrateLangFiles(t.F, errors);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(Content(t.Syntaxes + L"x.syntax"), "x");
        EXPECT_FALSE(Exists(t.F + L"Languages"));
    }
    {
        // A file named Syntaxes leaves nowhere to move to.
        MigrationTree t;
        t.root.Folder(L"Languages");
        t.root.Write(L"Languages\\x.lang", "x");
        // A file in Syntaxes' place fails each move. The error line names the file, and the .lang
        // stays.
        t.root.Write(L"Syntaxes", "not a folder");
        Lines errors;
        MigrateLangFiles(t.F, errors);
        EXPECT_EQ(errors, Lines{L"x.lang: cannot be moved to Syntaxes"});
        EXPECT_TRUE(Exists(t.Languages + L"x.lang"));
    }
    {
        // A Languages folder without definitions, translation files only, stays.
        MigrationTree t;
        t.root.Folder(L"Languages");
        t.root.Write(L"Languages\\french.lng", "[info]\ncode=fr\n");
        Lines errors;
        MigrateLangFiles(t.F, errors);
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(Exists(t.Languages + L"french.lng"));
        EXPECT_FALSE(Exists(t.F + L"Syntaxes"));
    }
}

// An empty plugin folder gives no error line and moves nothing, even though relative paths would
// find a tree here.
TEST(MigrateLangFiles, UnknownPluginFolderTouchesNothing)
{
    // Relative paths would land in the current directory: make that a tree worth migrating.
    MigrationTree t;
    t.root.Folder(L"Languages");
    t.root.Write(L"Languages\\a.lang", "a");
    wchar_t previous[MAX_PATH * 2];
    const DWORD n = GetCurrentDirectoryW(DWORD(std::size(previous)), previous);
    ASSERT_TRUE(n > 0 && n < std::size(previous));
    ASSERT_TRUE(SetCurrentDirectoryW(t.root.Path().c_str()));
    Lines errors;
    MigrateLangFiles(L"", errors);
    // The working directory is restored right after the call. The checks after it use only
    // absolute paths.
    SetCurrentDirectoryW(previous);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(Exists(t.Languages + L"a.lang"));
    EXPECT_FALSE(Exists(t.F + L"Syntaxes"));
}

} // namespace
} // namespace orlix
