// Loading the definitions into the registry. The registry and the interface language exist
// once per process, so every scenario runs in a child process of its own, which builds its
// plugin folder in a fresh temporary folder and names it as the plugin's module folder.
#include "defs/DefinitionLoader.h"
#include "defs/DefinitionRegistry.h"
#include "defs/LangChoice.h"
#include "defs/LinkRules.h"
#include "uilang/PluginModule.h"
#include "uilang/UiText.h"

#include "ChildProcess.h"
#include "MessagePump.h"
#include "PinnedWatchClock.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orlix {
namespace {

using test::TempFolder;
using Lines = std::vector<std::wstring>;

// The parent's test runs the child's, which holds the scenario.
#define LOADER_SCENARIO(Name)                                                                 \
    TEST(DefinitionLoader, Name)                                                              \
    {                                                                                         \
        const auto result = test::RunChildTest("DefinitionLoaderChild.DISABLED_" #Name, {}); \
        EXPECT_TRUE(result.Passed()) << result.Output;                                        \
    }                                                                                         \
    TEST(DefinitionLoaderChild, DISABLED_##Name)

constexpr std::uint16_t kEnglishWindows = 0x0409;
constexpr std::uint16_t kGermanWindows = 0x0407;

// A plugin folder with Syntaxes and Themes; the child's plugin module is said to be in it.
struct PluginTree {
    TempFolder root;
    std::wstring F = root.Path() + L"\\";

    explicit PluginTree(std::uint16_t windows = kEnglishWindows, bool folders = true)
    {
        SetPluginModuleFile(F + L"Orlix.wlx64");
        SetUserUiLanguageOverride(windows);
        if (folders) {
            root.Folder(L"Syntaxes");
            root.Folder(L"Themes");
        }
    }
    std::wstring Syntax(const std::wstring& name, const std::string& text) const
    {
        return root.Write(L"Syntaxes\\" + name, text);
    }
    std::wstring Theme(const std::wstring& name, const std::string& text) const
    {
        return root.Write(L"Themes\\" + name, text);
    }
};

std::string LangFile(const std::string& name, const std::string& more = "")
{
    return "[Language]\nName = " + name + "\n" + more + "\n";
}

// A new write time, a few seconds later, with size and name unchanged.
void Touch(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME written{};
    GetFileTime(file, nullptr, nullptr, &written);
    ULARGE_INTEGER t{};
    t.LowPart = written.dwLowDateTime;
    t.HighPart = written.dwHighDateTime;
    t.QuadPart += 5 * 10000000ull;
    written.dwLowDateTime = t.LowPart;
    written.dwHighDateTime = t.HighPart;
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
}

std::vector<std::wstring> LangNames()
{
    std::vector<std::wstring> names;
    for (const auto& lang : GetRegistry().Langs) names.push_back(lang->Name);
    return names;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A folder's creation and write times as its attributes give them.
std::pair<std::uint64_t, std::uint64_t> FolderTimes(const std::wstring& folder)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &data)) return {};
    const auto ticks = [](FILETIME t) { return (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return {ticks(data.ftCreationTime), ticks(data.ftLastWriteTime)};
}

// Gives a folder the creation and write times of another, as a copy that keeps them does.
bool CopyFolderTimes(const std::wstring& from, const std::wstring& to)
{
    const auto open = [](const std::wstring& path, DWORD access) {
        return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    };
    const HANDLE source = open(from, FILE_READ_ATTRIBUTES), target = open(to, FILE_WRITE_ATTRIBUTES);
    FILETIME created{}, written{};
    const bool done = source != INVALID_HANDLE_VALUE && target != INVALID_HANDLE_VALUE &&
                      GetFileTime(source, &created, nullptr, &written) &&
                      SetFileTime(target, &created, nullptr, &written);
    if (source != INVALID_HANDLE_VALUE) CloseHandle(source);
    if (target != INVALID_HANDLE_VALUE) CloseHandle(target);
    return done;
}

// The volume serial and file index of a folder; none when they cannot be read.
std::optional<std::pair<DWORD, std::uint64_t>> FolderId(const std::wstring& folder)
{
    const HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!read) return std::nullopt;
    return std::pair{info.dwVolumeSerialNumber, (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

TEST(DefinitionSignature, TextOfAListing)
{
    const std::vector<DefinitionFile> syntaxes = {{L"C:\\p\\Syntaxes\\a.syntax", 0x0000000500000007ull, 42}};
    const std::vector<DefinitionFile> themes = {{L"C:\\p\\Themes\\x.json", 0, 0},
                                                {L"C:\\p\\Themes\\y.theme", 0xFFFFFFFFFFFFFFFFull, 4294967295u}};
    EXPECT_EQ(DefinitionSignature(L"de", syntaxes, themes),
              L"de|C:\\p\\Syntaxes\\a.syntax|7|5|42\n"
              L"C:\\p\\Themes\\x.json|0|0|0\n"
              L"C:\\p\\Themes\\y.theme|4294967295|4294967295|4294967295\n");
    EXPECT_EQ(DefinitionSignature(L"en", {}, {}), L"en|");
}

LOADER_SCENARIO(UnchangedTreeParsesNothing)
{
    PluginTree tree;
    const std::wstring a = tree.Syntax(L"a.syntax", LangFile("A", "extensions = a"));
    tree.Syntax(L"b.syntax", LangFile("B"));
    tree.Theme(L"t.theme", "[Theme]\nName = T\n");
    tree.Theme(L"j.json", "{\"name\": \"J\", \"type\": \"dark\"}");
    DefinitionRegistry& registry = GetRegistry();

    LoadDefinitions();
    ASSERT_EQ(LangNames(), (Lines{L"A", L"B"}));
    ASSERT_EQ(registry.Schemes.size(), 2u);
    EXPECT_EQ(registry.Schemes[0]->Path, tree.F + L"Themes\\j.json");
    EXPECT_EQ(registry.Schemes[1]->Path, tree.F + L"Themes\\t.theme");
    EXPECT_TRUE(registry.Errors.empty());
    EXPECT_EQ(registry.ChangeSignature,
              DefinitionSignature(L"en", ListDefinitionFiles(tree.F + L"Syntaxes\\", L"*.syntax"),
                                  {ListDefinitionFiles(tree.F + L"Themes\\", L"*.json")[0],
                                   ListDefinitionFiles(tree.F + L"Themes\\", L"*.theme")[0]}));

    const LangPtr held = registry.Langs[0];
    const SchemePtr heldScheme = registry.Schemes[0];
    LoadDefinitions();
    EXPECT_EQ(registry.Langs[0], held);
    EXPECT_EQ(registry.Schemes[0], heldScheme);
    EXPECT_EQ(registry.LangsByExtension.at(L"a"), held);

    // A new write time reloads everything, the schemes included.
    Touch(a);
    LoadDefinitions();
    ASSERT_EQ(LangNames(), (Lines{L"A", L"B"}));
    EXPECT_NE(registry.Langs[0], held);
    EXPECT_NE(registry.Schemes[0], heldScheme);
    // What a viewer still holds lives on unchanged.
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(held->Name, L"A");

    // Added and removed files count too.
    const LangPtr before = registry.Langs[0];
    const std::wstring c = tree.Syntax(L"c.syntax", LangFile("C"));
    LoadDefinitions();
    EXPECT_EQ(LangNames(), (Lines{L"A", L"B", L"C"}));
    DeleteFileW(c.c_str());
    LoadDefinitions();
    EXPECT_EQ(LangNames(), (Lines{L"A", L"B"}));
    EXPECT_NE(registry.Langs[0], before);
}

// A definition file rewritten in place leaves its folder's time as it was: the folder's change
// notification tells of it, which may come a moment later.
LOADER_SCENARIO(AnEditInPlaceIsSeenInAFolderMadeLongAgo)
{
    PluginTree tree;
    tree.Syntax(L"a.syntax", LangFile("A", "extensions = a"));
    tree.Theme(L"t.theme", "[Theme]\nName = T\n");
    for (const wchar_t* folder : {L"Syntaxes", L"Themes"})
        ASSERT_TRUE(test::SetWriteTimeHoursBack(tree.F + folder, 1));
    DefinitionRegistry& registry = GetRegistry();
    LoadDefinitions();
    ASSERT_EQ(LangNames(), (Lines{L"A"}));
    LoadDefinitions();
    ASSERT_EQ(LangNames(), (Lines{L"A"}));

    tree.Syntax(L"a.syntax", LangFile("Edited", "extensions = a"));
    EXPECT_TRUE(test::WaitUntil([&] {
        LoadDefinitions();
        return LangNames() == Lines{L"Edited"};
    }));
    tree.Theme(L"t.theme", "[Theme]\nName = Edited too\n");
    EXPECT_TRUE(test::WaitUntil([&] {
        LoadDefinitions();
        return registry.Schemes.size() == 1 && registry.Schemes[0]->Name == L"Edited too";
    }));
}

// Another folder put in place of Syntaxes with the times of the one it replaces (as a copy that
// keeps them) differs from it only in its file ID. Its definitions are read on the next load, and
// its change notification is the one watched from then on. The watch clock stands still, so only
// the file ID and the notification can tell of the changes.
LOADER_SCENARIO(AFolderReplacedByACopyIsReadAgain)
{
    test::PinnedWatchClock clock;
    PluginTree tree;
    tree.Syntax(L"a.syntax", LangFile("A"));
    const std::wstring syntaxes = tree.F + L"Syntaxes";
    ASSERT_TRUE(test::SetWriteTimeHoursBack(syntaxes, 1));
    LoadDefinitions();
    ASSERT_EQ(LangNames(), (Lines{L"A"}));

    const std::wstring copy = tree.root.Folder(L"Syntaxes copy");
    tree.root.Write(L"Syntaxes copy\\a.syntax", LangFile("A"));
    tree.root.Write(L"Syntaxes copy\\b.syntax", LangFile("B"));
    ASSERT_TRUE(CopyFolderTimes(syntaxes, copy));
    // The premise: the times match and the file IDs do not (Wine gives a folder's inode number).
    const auto times = FolderTimes(syntaxes);
    ASSERT_EQ(FolderTimes(copy), times);
    const auto id = FolderId(syntaxes);
    ASSERT_TRUE(id.has_value());
    ASSERT_EQ(FolderId(syntaxes), id) << "a folder's file ID is not stable";
    ASSERT_NE(FolderId(copy), id);
    ASSERT_TRUE(MoveFileW(syntaxes.c_str(), (tree.F + L"Syntaxes old").c_str()));
    ASSERT_TRUE(MoveFileW(copy.c_str(), syntaxes.c_str()));
    ASSERT_EQ(FolderTimes(syntaxes), times);

    LoadDefinitions();
    EXPECT_EQ(LangNames(), (Lines{L"A", L"B"}));
    tree.Syntax(L"b.syntax", LangFile("B edited"));
    EXPECT_TRUE(test::WaitUntil([&] {
        LoadDefinitions();
        return LangNames() == Lines{L"A", L"B edited"};
    }));
}

// A folder whose change notification never fires (a share that sends none) has an edit in place
// seen once its listing is older than the bound, by the watch clock.
std::wstring g_quietFolder;  // never changed: a notification armed on it never fires

LOADER_SCENARIO(ANotificationThatNeverFiresDelaysAnEditOnlyUntilTheListingIsOld)
{
    const TempFolder quiet;
    g_quietFolder = quiet.Path();
    SetChangeNotificationArm([](const std::wstring&, DWORD filter) {
        return FindFirstChangeNotificationW(g_quietFolder.c_str(), FALSE, filter);
    });
    test::PinnedWatchClock clock;
    PluginTree tree;
    tree.Syntax(L"a.syntax", LangFile("A"));
    ASSERT_TRUE(test::SetWriteTimeHoursBack(tree.F + L"Syntaxes", 1));
    LoadDefinitions();
    ASSERT_EQ(LangNames(), (Lines{L"A"}));

    // Each time from a fresh listing: the second edit counts the bound from the listing that
    // saw the first.
    for (const std::wstring name : {L"Edited", L"Edited again"}) {
        SCOPED_TRACE(test::Utf8(name));
        const Lines before = LangNames();
        tree.Syntax(L"a.syntax", LangFile(test::Utf8(name)));
        clock.Advance(kListingMaxAgeMs - 1);
        LoadDefinitions();
        EXPECT_EQ(LangNames(), before) << "the notification is not silent";
        clock.Advance(1);
        LoadDefinitions();
        EXPECT_EQ(LangNames(), Lines{name});
    }
    SetChangeNotificationArm(nullptr);
}

LOADER_SCENARIO(OverlaysFindTheirBase)
{
    PluginTree tree;
    tree.Syntax(L"php.syntax", LangFile("PHP", "extensions = php"));
    tree.Syntax(L"php.user.syntax", "[Language]\nextensions = phtml\n");
    tree.Syntax(L"Css.syntax", LangFile("CSS", "extensions = css"));
    tree.Syntax(L"CSS.USER.SYNTAX", "[Language]\nfilenames = styles\n");
    tree.Syntax(L"foo.user.syntax", "[Language]\nextensions = foo\n");
    tree.Syntax(L".user.syntax", LangFile("Dot User"));
    tree.Syntax(L".user.user.syntax", "[Language]\nextensions = du\n");
    LoadDefinitions();
    const DefinitionRegistry& registry = GetRegistry();
    EXPECT_EQ(LangNames(), (Lines{L"CSS", L"Dot User", L"PHP"}));
    EXPECT_EQ(registry.Errors, Lines{L"foo.user.syntax: no matching .syntax file (Name.user.syntax adds to Name.syntax)"});
    const LangPtr php = FindLangByName(L"php");
    ASSERT_NE(php, nullptr);
    EXPECT_EQ(php->Path, tree.F + L"Syntaxes\\php.syntax");
    EXPECT_EQ(FindLangForFile(L"C:\\site\\index.phtml", L""), php);
    EXPECT_EQ(FindLangForFile(L"C:\\site\\styles", L""), FindLangByName(L"CSS"));
    EXPECT_EQ(FindLangForFile(L"C:\\x.du", L""), FindLangByName(L"Dot User"));
    EXPECT_EQ(FindLangForFile(L"C:\\x.foo", L""), nullptr);
}

LOADER_SCENARIO(GlobalFilesGiveTheLinkDefaults)
{
    PluginTree tree;
    DefinitionRegistry& registry = GetRegistry();
    LoadDefinitions();
    EXPECT_TRUE(registry.GlobalLang.Links.empty() && registry.GlobalLang.Linkend.empty() &&
                registry.GlobalLang.Linkafter.empty());
    EXPECT_FALSE(registry.GlobalLang.HasOwnLinks || registry.GlobalLang.HasOwnLinkend ||
                 registry.GlobalLang.HasOwnLinkafter);

    const std::wstring global =
        tree.Syntax(L"global.syntax", LangFile("Global", "links = HTTP:// ftp://\nlinkend = \\s )\nlinkafter = href="));
    const std::wstring user = tree.Syntax(L"global.user.syntax", LangFile("Global User", "linkend = ]"));
    tree.Syntax(L"a.syntax", LangFile("A", "links = mailto:"));
    tree.Syntax(L"b.syntax", LangFile("B", ""));
    LoadDefinitions();
    EXPECT_EQ(LangNames(), (Lines{L"A", L"B"}));
    EXPECT_TRUE(registry.Errors.empty());
    const Lang& g = registry.GlobalLang;
    EXPECT_EQ(g.Links, (Lines{L"http://", L"ftp://"}));
    EXPECT_EQ(g.Linkend.Text(), L"]");
    EXPECT_EQ(g.Linkafter, Lines{L"href="});
    EXPECT_TRUE(g.HasOwnLinks && g.HasOwnLinkend && g.HasOwnLinkafter);
    EXPECT_EQ(FindLangByName(L"Global"), nullptr);
    // Each Lang holds its rules resolved: its own, and the global ones where it sets none.
    const LangPtr a = FindLangByName(L"A"), b = FindLangByName(L"B");
    ASSERT_TRUE(a && a->ResolvedLinks && b && b->ResolvedLinks);
    EXPECT_EQ(a->ResolvedLinks->Starts, Lines{L"mailto:"});
    EXPECT_EQ(a->ResolvedLinks->Afters, Lines{L"href="});
    EXPECT_EQ(b->ResolvedLinks->Starts, (Lines{L"http://", L"ftp://"}));
    EXPECT_TRUE(a->ResolvedLinks->OwnEnds && a->ResolvedLinks->Ends.Text() == L"]");
    // The built-in plain text takes the global rules like every loaded Lang.
    const LangPtr plain = PlainTextLang();
    ASSERT_TRUE(plain->ResolvedLinks);
    EXPECT_EQ(plain->ResolvedLinks->Starts, (Lines{L"http://", L"ftp://"}));
    EXPECT_EQ(plain->ResolvedLinks->Afters, Lines{L"href="});

    DeleteFileW(user.c_str());
    LoadDefinitions();
    EXPECT_EQ(registry.GlobalLang.Linkend.Text(), L" )");
    // A Lang still in use keeps the rules it was loaded with.
    EXPECT_EQ(a->ResolvedLinks->Ends.Text(), L"]");
    EXPECT_EQ(FindLangByName(L"A")->ResolvedLinks->Ends.Text(), L" )");
    EXPECT_EQ(plain->ResolvedLinks->Ends.Text(), L"]");
    ASSERT_TRUE(PlainTextLang()->ResolvedLinks);
    EXPECT_EQ(PlainTextLang()->ResolvedLinks->Ends.Text(), L" )");

    // A global file without a name gives no defaults, only its error line.
    tree.Syntax(L"global.syntax", "[Language]\nlinks = http://\n");
    Touch(global);
    LoadDefinitions();
    EXPECT_TRUE(registry.GlobalLang.Links.empty());
    EXPECT_FALSE(registry.GlobalLang.HasOwnLinks);
    EXPECT_EQ(FindLangByName(L"B")->ResolvedLinks, nullptr);  // no prefixes anywhere: no links
    EXPECT_EQ(PlainTextLang()->ResolvedLinks, nullptr);
    EXPECT_EQ(registry.Errors, Lines{L"global.syntax: Name is missing in section [Language]"});
}

LOADER_SCENARIO(PriorityDecidesTheMaps)
{
    PluginTree tree;
    tree.Syntax(L"a.syntax", LangFile("Alpha", "extensions = h"));
    tree.Syntax(L"b.syntax", LangFile("beta", "extensions = h c"));
    tree.Syntax(L"c.syntax", LangFile("Gamma", "extensions = c\nfilenames = build\npriority = 10"));
    tree.Syntax(L"hid.syntax", LangFile("Hidden", "extensions = hid c\nhidden = 1"));
    tree.Syntax(L"z.syntax", LangFile("_Under", "filenames = build\npriority = 10"));
    tree.Syntax(L"y.syntax", LangFile("Low", "extensions = h\npriority = -5"));
    LoadDefinitions();
    const DefinitionRegistry& registry = GetRegistry();
    EXPECT_EQ(LangNames(), (Lines{L"_Under", L"Alpha", L"beta", L"Gamma", L"Hidden", L"Low"}));
    auto nameOf = [](const LangMap& map, const wchar_t* key) { return map.at(key)->Name; };
    EXPECT_EQ(nameOf(registry.LangsByExtension, L"h"), L"beta");  // equal priority: the later path
    EXPECT_EQ(nameOf(registry.LangsByExtension, L"c"), L"Gamma");
    EXPECT_EQ(nameOf(registry.LangsByExtension, L"hid"), L"Hidden");
    EXPECT_EQ(nameOf(registry.LangsByFileName, L"build"), L"_Under");
    EXPECT_EQ(FindLangByName(L"HIDDEN")->Priority, kHiddenPriority);
    EXPECT_EQ(FindLangForFile(L"C:\\x\\main.C", L"")->Name, L"Gamma");
}

LOADER_SCENARIO(EmbeddedLanguagesByName)
{
    PluginTree tree;
    tree.Syntax(L"html.syntax", LangFile("HTML", "mode = markup\nembedtag = script:js style:Nowhere svg:XMLish\n"
                                                 "embedpi = php:HTML\nembedfence = JS"));
    tree.Syntax(L"js.syntax", LangFile("JS", "priority = 1\nembedfence = js"));
    tree.Syntax(L"jsold.syntax", LangFile("JS", "priority = -1"));
    tree.Syntax(L"xml.syntax", LangFile("XMLish", "mode = markup"));
    std::string many = "mode = markup\nembedtag =";
    for (int i = 0; i < 300; ++i) many += " t" + std::to_string(i) + ":js";
    tree.Syntax(L"many.syntax", LangFile("Many", many + "\nembedpi = p:JS\nembedfence = JS"));
    std::string fits = "mode = markup\nembedtag =";
    for (int i = 0; i < 254; ++i) fits += " t" + std::to_string(i) + ":js";
    tree.Syntax(L"fits.syntax", LangFile("Fits", fits + "\nembedfence = JS"));
    LoadDefinitions();
    const DefinitionRegistry& registry = GetRegistry();

    const LangPtr html = FindLangByName(L"HTML");
    LangPtr js;
    for (const auto& lang : registry.Langs)
        if (lang->Name == L"JS" && lang->Priority == 1) js = lang;
    ASSERT_TRUE(html && js);
    ASSERT_EQ(html->EmbeddedLangs.size(), 5u);
    EXPECT_EQ(html->EmbeddedLangs[0], js);       // the highest priority of that name
    EXPECT_EQ(html->EmbeddedLangs[1], nullptr);  // not found: error line
    EXPECT_EQ(html->EmbeddedLangs[2], nullptr);  // markup: no error line
    EXPECT_EQ(html->EmbeddedLangs[3], nullptr);
    EXPECT_EQ(html->EmbeddedLangs[4], js);
    // A Lang does not embed itself.
    EXPECT_EQ(js->EmbeddedLangs, std::vector<LangPtr>{nullptr});

    // The markup state numbers at most 255 embeddings.
    const LangPtr manyLang = FindLangByName(L"Many");
    EXPECT_EQ(manyLang->EmbedTag.size(), 255u);
    EXPECT_TRUE(manyLang->EmbedPi.empty() && manyLang->EmbedFence.empty());
    EXPECT_EQ(manyLang->EmbeddedLangs.size(), 255u);
    EXPECT_EQ(manyLang->EmbeddedLangs.back(), js);
    const LangPtr fitsLang = FindLangByName(L"Fits");
    EXPECT_EQ(fitsLang->EmbeddedLangs.size(), 255u);
    EXPECT_EQ(fitsLang->EmbedFence, L"JS");

    // In priority order of the languages, then path order.
    EXPECT_EQ(registry.Errors, (Lines{L"html.syntax: embedded language not found: Nowhere",
                                      L"many.syntax: more than 255 embedded languages, the rest is ignored"}));
}

// Code-mode languages that embed each other are freed with the registry that loaded them, yet
// a viewer's reference keeps what its language embeds.
LOADER_SCENARIO(ReloadsFreeLanguagesThatEmbedEachOther)
{
    PluginTree tree;
    const std::wstring ping = tree.Syntax(L"ping.syntax", LangFile("Ping", "embedtag = x:Pong\nembedfence = Ping"));
    tree.Syntax(L"pong.syntax", LangFile("Pong", "embedfence = Ping"));
    tree.Syntax(L"page.syntax", LangFile("Page", "mode = markup\nembedtag = script:Ping"));
    tree.Syntax(L"leaf.syntax", LangFile("Leaf"));
    std::vector<std::weak_ptr<const Lang>> loaded;
    LangPtr kept;  // as a viewer holds its language across reloads
    constexpr int kReloads = 100;
    for (int i = 0; i < kReloads; ++i) {
        Touch(ping);
        LoadDefinitions();
        ASSERT_EQ(GetRegistry().Langs.size(), 4u);
        for (const LangPtr& lang : GetRegistry().Langs) loaded.push_back(lang);
        if (i == kReloads / 2) kept = FindLangByName(L"Page");
    }
    {
        const LangPtr pingLang = FindLangByName(L"Ping"), pongLang = FindLangByName(L"Pong");
        ASSERT_TRUE(pingLang && pongLang);
        EXPECT_EQ(pingLang->EmbeddedLangs, (std::vector<LangPtr>{pongLang, nullptr}));  // not itself
        EXPECT_EQ(pongLang->EmbeddedLangs, std::vector<LangPtr>{pingLang});
        EXPECT_EQ(FindLangByName(L"Page")->EmbeddedLangs, std::vector<LangPtr>{pingLang});
    }

    GetRegistry().ReplaceWith(DefinitionRegistry{});
    std::size_t alive = 0;
    for (const auto& lang : loaded) alive += !lang.expired();
    // Only the kept language and what it embeds live on: Page, and Ping and Pong through it.
    EXPECT_EQ(alive, 3u);
    ASSERT_TRUE(kept);
    const Lang* embedded = kept->EmbeddedLangs[0].get();
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->Name, L"Ping");
    ASSERT_NE(embedded->EmbeddedLangs[0], nullptr);
    EXPECT_EQ(embedded->EmbeddedLangs[0]->Name, L"Pong");
    EXPECT_EQ(embedded->EmbeddedLangs[0]->EmbeddedLangs[0].get(), embedded);
    kept.reset();
    alive = 0;
    for (const auto& lang : loaded) alive += !lang.expired();
    EXPECT_EQ(alive, 0u);
}

LOADER_SCENARIO(JsonThemesTakeThePlaceOfThemeFiles)
{
    PluginTree tree;
    tree.Theme(L"x.json", "{\"name\": \"X json\", \"type\": \"light\"}");
    const std::wstring xTheme = tree.Theme(L"x.theme", "[Theme]\nName = X theme\n");
    tree.Theme(L"y.theme", "[Theme]\nName = Y\nType = Dark\n");
    tree.Theme(L"z.JSON", "{\"name\": \"Z\"}");
    tree.Theme(L"broken.json", "{\"name\": ");
    tree.Theme(L"w.theme", "[Theme]\nName = W\n");
    tree.root.Folder(L"Themes\\w.json");
    const std::wstring locked = tree.Theme(L"locked.theme", "[Theme]\nName = Locked\n");
    HANDLE hold = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    LoadDefinitions();
    CloseHandle(hold);
    const DefinitionRegistry& registry = GetRegistry();
    Lines paths;
    for (const auto& scheme : registry.Schemes) paths.push_back(scheme->Path.substr(tree.F.size()));
    EXPECT_EQ(paths, (Lines{L"Themes\\x.json", L"Themes\\z.JSON", L"Themes\\y.theme"}));
    ASSERT_EQ(registry.Errors.size(), 1u);  // the unreadable .theme file is skipped without one
    EXPECT_EQ(registry.Errors[0].rfind(L"broken.json: ", 0), 0u) << registry.Errors[0];
    EXPECT_EQ(FindScheme(L"Y", true), registry.Schemes[2]);

    // The .theme file left out is not part of the signature.
    const SchemePtr held = registry.Schemes[0];
    Touch(xTheme);
    LoadDefinitions();
    EXPECT_EQ(registry.Schemes[0], held);
}

LOADER_SCENARIO(ErrorLinesInTheirFixedOrder)
{
    PluginTree tree;
    tree.root.Folder(L"Languages");
    tree.root.Write(L"Languages\\k.user.lang", "kept");
    tree.Syntax(L"k.user.syntax", "[Language]\nextensions = k\n");
    tree.Syntax(L"nob.user.syntax", "[Language]\n");
    tree.Syntax(L"m.syntax", LangFile("M", "mode = markup\nembedtag = x:Q"));
    tree.Syntax(L"a.syntax", LangFile("A", "mode = bad\nembedfence = R"));
    const std::wstring b = tree.Syntax(L"b.syntax", "[Language]\nextensions = b\n");
    tree.Syntax(L"p.syntax", LangFile("P", "priority = -1\nembedfence = S"));
    tree.Theme(L"bad.theme", "[Theme]\nName = Bad\n[Editor]\nBackground = red\n");
    tree.Theme(L"broken.json", "[");
    const Lines mine = {
        L"k.user.lang: already exists as a .syntax file and was not moved",
        L"a.syntax, line 3: unknown Mode (code, markup, ini, diff, markdown, csv)",
        L"b.syntax: Name is missing in section [Language]",
        L"k.user.syntax: no matching .syntax file (Name.user.syntax adds to Name.syntax)",
        L"nob.user.syntax: no matching .syntax file (Name.user.syntax adds to Name.syntax)",
        L"p.syntax: embedded language not found: S",
        L"a.syntax: embedded language not found: R",
        L"m.syntax: embedded language not found: Q",
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        LoadDefinitions();
        const Lines& errors = GetRegistry().Errors;
        ASSERT_EQ(errors.size(), mine.size() + 2);
        EXPECT_EQ(Lines(errors.begin(), errors.begin() + mine.size()), mine);
        EXPECT_EQ(errors[mine.size()].rfind(L"broken.json: ", 0), 0u) << errors[mine.size()];
        EXPECT_EQ(errors[mine.size() + 1].rfind(L"bad.theme, line 4: ", 0), 0u) << errors[mine.size() + 1];
        Touch(b);  // the next round reloads, and the kept file is reported again, first
    }
    EXPECT_TRUE(Exists(tree.F + L"Languages\\k.user.lang"));
}

LOADER_SCENARIO(InterfaceLanguageChangeReloads)
{
    PluginTree tree(kEnglishWindows);
    tree.root.Folder(L"Languages");
    tree.root.Write(L"Languages\\deutsch.lng", "[info]\ncode=de\nlanguage=Deutsch\n[strings]\n");
    tree.Syntax(L"a.syntax", LangFile("A", "mode = bad"));
    LoadDefinitions();
    const DefinitionRegistry& registry = GetRegistry();
    EXPECT_EQ(registry.Errors, Lines{L"a.syntax, line 3: unknown Mode (code, markup, ini, diff, markdown, csv)"});
    EXPECT_EQ(registry.ChangeSignature.rfind(L"en|", 0), 0u);
    const LangPtr english = registry.Langs.at(0);
    LoadDefinitions();
    EXPECT_EQ(registry.Langs.at(0), english);
    {
        std::lock_guard<std::mutex> lock(UiLanguageMutex());
        ApplyUiLanguage(L"de");
    }
    ASSERT_EQ(UiLanguageCode(), L"de");
    LoadDefinitions();
    EXPECT_NE(registry.Langs.at(0), english);
    EXPECT_EQ(registry.Errors,
              Lines{L"a.syntax, Zeile 3: unbekannter Mode (code, markup, ini, diff, markdown, csv)"});
    EXPECT_EQ(registry.ChangeSignature.rfind(L"de|", 0), 0u);
    // A Languages folder with translation files only is left alone.
    EXPECT_TRUE(Exists(tree.F + L"Languages\\deutsch.lng"));
}

LOADER_SCENARIO(MigratedFilesLoadInTheSameCall)
{
    PluginTree tree(kGermanWindows, false);
    tree.root.Folder(L"Languages");
    tree.root.Write(L"Languages\\old.lang", LangFile("Old", "extensions = old"));
    tree.root.Write(L"Languages\\old.user.lang", "[Language]\nextensions = older\n");
    LoadDefinitions();
    const DefinitionRegistry& registry = GetRegistry();
    EXPECT_EQ(LangNames(), Lines{L"Old"});
    EXPECT_TRUE(registry.Errors.empty());
    EXPECT_EQ(FindLangForFile(L"C:\\a.older", L""), FindLangByName(L"Old"));
    EXPECT_FALSE(Exists(tree.F + L"Languages"));
    EXPECT_TRUE(Exists(tree.F + L"Syntaxes\\old.user.syntax"));

    // Kept files are reported in the interface language.
    tree.root.Folder(L"Languages");
    tree.root.Write(L"Languages\\old.lang", "edited");
    Touch(tree.F + L"Syntaxes\\old.syntax");
    LoadDefinitions();
    EXPECT_EQ(registry.Errors, Lines{L"old.lang: existiert schon als .syntax-Datei und wurde nicht verschoben"});
}

LOADER_SCENARIO(UnknownPluginFolderListsAndMovesNothing)
{
    TempFolder cwd;
    cwd.Folder(L"Languages");
    cwd.Folder(L"Syntaxes");
    cwd.Write(L"Languages\\a.lang", LangFile("A"));
    cwd.Write(L"Syntaxes\\x.syntax", LangFile("X"));
    ASSERT_TRUE(SetCurrentDirectoryW(cwd.Path().c_str()));
    SetPluginModuleFile(L"Orlix.wlx64");  // a module path without a folder
    SetUserUiLanguageOverride(kEnglishWindows);
    LoadDefinitions();
    const DefinitionRegistry& registry = GetRegistry();
    EXPECT_TRUE(registry.Langs.empty());
    EXPECT_TRUE(registry.Errors.empty());
    EXPECT_EQ(registry.ChangeSignature, L"en|");
    EXPECT_TRUE(Exists(cwd.Path() + L"\\Languages\\a.lang"));
    EXPECT_FALSE(Exists(cwd.Path() + L"\\Syntaxes\\a.syntax"));
    SetCurrentDirectoryW(L"C:\\");
}

LOADER_SCENARIO(MissingFoldersLoadNothing)
{
    PluginTree tree(kEnglishWindows, false);
    LoadDefinitions();
    const DefinitionRegistry& registry = GetRegistry();
    EXPECT_TRUE(registry.Langs.empty() && registry.Schemes.empty() && registry.Errors.empty());
    EXPECT_EQ(registry.ChangeSignature, L"en|");
    EXPECT_EQ(FindLangForFile(L"C:\\a.c", L"#!/bin/sh"), nullptr);
    EXPECT_EQ(FindScheme(L"Ayu Dark", true), BuiltinScheme(true));
    EXPECT_FALSE(Exists(tree.F + L"Syntaxes"));
}

} // namespace
} // namespace orlix
