// Loads the built plugin as the host does and resolves every export the .def file lists; then
// drives the exports linked into this program, with faults thrown where a file is shown and
// where the windows are made.
#include "FaultScope.h"
#include "PinnedWatchClock.h"
#include "RecordingPrintTarget.h"
#include "SettingsTestSupport.h"
#include "TextWindowFixture.h"
#include "ViewerTestAccess.h"

#include "defs/DefinitionRegistry.h"
#include "plugin/ListerApi.h"
#include "plugin/Viewer.h"
#include "uilang/UiLangTestSeams.h"
#include "view/WinHandles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
HWND WINAPI ListLoadW(HWND parent, WCHAR* file, int showFlags);
HWND WINAPI ListLoad(HWND parent, char* file, int showFlags);
int WINAPI ListLoadNextW(HWND parent, HWND pluginWindow, WCHAR* file, int showFlags);
void WINAPI ListCloseWindow(HWND pluginWindow);
int WINAPI ListSearchTextW(HWND pluginWindow, WCHAR* text, int flags);
int WINAPI ListSendCommand(HWND pluginWindow, int command, int parameter);
void WINAPI ListSetDefaultParams(orlix::ListDefaultParams* params);
}

namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::vector<std::string> DefExports(const std::string& path)
{
    std::ifstream src(path);
    EXPECT_TRUE(src) << "cannot read " << path;
    std::vector<std::string> names;
    bool inExports = false;
    for (std::string line; std::getline(src, line);) {
        line = line.substr(0, line.find(';'));
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == "EXPORTS") inExports = true;
        else if (inExports) names.push_back(first);
    }
    return names;
}

TEST(PluginExports, LoadsAndResolvesEveryDefExport)
{
    const std::string plugin = Env("ORLIX_PLUGIN"), def = Env("ORLIX_DEF");
    ASSERT_FALSE(plugin.empty()) << "ORLIX_PLUGIN not set";
    ASSERT_FALSE(def.empty()) << "ORLIX_DEF not set";
    std::wstring widePath(plugin.begin(), plugin.end());
    for (auto& ch : widePath)
        if (ch == L'/') ch = L'\\';
    HMODULE module = LoadLibraryW(widePath.c_str());
    ASSERT_NE(module, nullptr) << "LoadLibraryW failed: " << GetLastError();
    for (const auto& name : DefExports(def))
        EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(module, name.c_str())), nullptr) << name;
    EXPECT_TRUE(FreeLibrary(module));
}


using orlix::FaultSite;
using orlix::test::FaultScope;

int ChildWindows(HWND parent)
{
    int n = 0;
    EnumChildWindows(
        parent,
        [](HWND, LPARAM count) CALLBACK -> BOOL {
            ++*reinterpret_cast<int*>(count);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&n));
    return n;
}

std::wstring ManyLines()
{
    std::wstring text;
    for (int i = 0; i < 100; ++i) text += L"line " + std::to_wstring(i) + L"\n";
    return text;
}

// A settings folder of its own, two plain-text files in it and a host window.
class ExportsInProgram : public ::testing::Test {
protected:
    ExportsInProgram()
        : first(scope.Folder().Write(L"FIRST", "first file\nsecond line\n")),
          second(scope.Folder().Write(L"SECOND", "another text\n"))
    {
    }
    ~ExportsInProgram() override { orlix::test::PumpMessages(); }

    static orlix::Viewer& ViewerOf(HWND window) { return *orlix::ViewerFromWindow(window); }

    orlix::test::SettingsScope scope;
    std::wstring first, second;
    orlix::test::ListerWindow host{500, 300};
};

std::vector<std::pair<orlix::FileSystemCall, std::wstring>> g_fileSystemCalls;

// What one ListLoadW of the file asked of the file system.
struct OpenCalls {
    std::map<std::wstring, int> Listings;  // by folder
    int ShownOpens = 0, SettingsOpens = 0, OtherOpens = 0;
};

OpenCalls OpenAndClose(HWND host, std::wstring shown, const std::wstring& settings = L"")
{
    g_fileSystemCalls.clear();
    OpenCalls calls;
    const HWND window = ListLoadW(host, shown.data(), 0);
    EXPECT_NE(window, nullptr);
    if (window) ListCloseWindow(window);
    for (const auto& [call, path] : g_fileSystemCalls) {
        if (call == orlix::FileSystemCall::FolderListing) ++calls.Listings[path];
        else if (path == shown) ++calls.ShownOpens;
        else if (path == settings) ++calls.SettingsOpens;
        else ++calls.OtherOpens;
    }
    return calls;
}

// An open lists each definition folder once at most, opens the shown file once and reads the
// settings file once for each of its sections that it reads; an open after the first, with
// nothing changed, lists no folder and opens nothing else, the settings file included. A change in a folder is seen by the next open. With nothing changed, a listing that
// has grown old is made again once, by the first open after.
TEST_F(ExportsInProgram, AnOpenListsEachDefinitionFolderOnceAndOpensTheFileOnce)
{
    orlix::test::PinnedWatchClock clock;  // no listing grows old until the test says
    const orlix::test::TempFolder& folder = scope.Folder();
    const std::wstring syntaxes = folder.Folder(L"Syntaxes") + L"\\";
    const std::wstring themes = folder.Folder(L"Themes") + L"\\";
    folder.Write(L"Syntaxes\\c.syntax", "[Language]\nName = C\nextensions = c\n");
    folder.Write(L"Themes\\a.json", "{\"name\": \"A\", \"type\": \"dark\"}");
    folder.Write(L"Themes\\a.theme", "[Theme]\nName = Hidden\n");
    folder.Write(L"Themes\\b.theme", "[Theme]\nName = B\n");
    std::wstring shown = folder.Write(L"x.c", "int x;\n");
    // Made long ago: only what changes from here on gives a folder or a file a new time.
    for (const std::wstring& path : {syntaxes, themes, scope.IniPath()})
        ASSERT_TRUE(orlix::test::SetWriteTimeHoursBack(path, 1));
    orlix::SetFileSystemWatcher([](orlix::FileSystemCall call, const wchar_t* path) {
        g_fileSystemCalls.emplace_back(call, path);
    });
    {
        SCOPED_TRACE("first open");
        const OpenCalls calls = OpenAndClose(host.Window(), shown, scope.IniPath());
        for (const auto& [path, count] : calls.Listings) EXPECT_EQ(count, 1) << testing::PrintToString(path);
        EXPECT_EQ(calls.ShownOpens, 1);
        EXPECT_LE(calls.SettingsOpens, 3);  // [Orlix], [Keys] and [Codepages]
    }
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE("unchanged");
        const OpenCalls calls = OpenAndClose(host.Window(), shown, scope.IniPath());
        EXPECT_TRUE(calls.Listings.empty()) << testing::PrintToString(calls.Listings);
        EXPECT_EQ(calls.ShownOpens, 1);
        EXPECT_EQ(calls.SettingsOpens, 0);
        EXPECT_EQ(calls.OtherOpens, 0);
    }
    EXPECT_EQ(orlix::GetRegistry().Schemes.size(), 2u);  // a.json and b.theme
    {
        SCOPED_TRACE("a new syntax file");
        folder.Write(L"Syntaxes\\d.syntax", "[Language]\nName = D\nextensions = d\n");
        const OpenCalls calls = OpenAndClose(host.Window(), shown);
        EXPECT_EQ(calls.Listings, (std::map<std::wstring, int>{{syntaxes, 1}}));
        EXPECT_NE(orlix::FindLangByName(L"D"), nullptr);
    }
    {
        SCOPED_TRACE("a touched folder");
        ASSERT_TRUE(orlix::test::SetWriteTimeHoursBack(themes, 2));
        const OpenCalls calls = OpenAndClose(host.Window(), shown);
        ASSERT_TRUE(calls.Listings.count(themes));
        EXPECT_EQ(calls.Listings.at(themes), 1);
    }
    {
        SCOPED_TRACE("listings grown old");
        // The new file's time is too recent to be trusted: the folder would be listed anyway.
        ASSERT_TRUE(orlix::test::SetWriteTimeHoursBack(syntaxes, 2));
        EXPECT_EQ(OpenAndClose(host.Window(), shown).Listings, (std::map<std::wstring, int>{{syntaxes, 1}}));
        clock.Advance(orlix::kListingMaxAgeMs);
        OpenCalls calls = OpenAndClose(host.Window(), shown);
        EXPECT_EQ(calls.Listings, (std::map<std::wstring, int>{{syntaxes, 1}, {themes, 1}}));
        EXPECT_EQ(calls.OtherOpens, 0);
        calls = OpenAndClose(host.Window(), shown);
        EXPECT_TRUE(calls.Listings.empty()) << testing::PrintToString(calls.Listings);
    }
    orlix::SetFileSystemWatcher(nullptr);
}

TEST_F(ExportsInProgram, AFaultWhileLoadingAnswersNullAndLeavesNoWindow)
{
    struct Case {
        FaultSite Site;
        int Nth;
    };
    // The main window's creation messages, the text window's, and the showing of the file.
    for (const Case& c : {Case{FaultSite::WindowCreate, 1}, Case{FaultSite::WindowCreate, 2},
                          Case{FaultSite::WindowCreate, 3}, Case{FaultSite::WindowCreate, 4},
                          Case{FaultSite::SetFile, 1}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.Site) << " #" << c.Nth);
        {
            FaultScope fault(c.Site, c.Nth);
            EXPECT_EQ(ListLoadW(host.Window(), first.data(), 0), nullptr);
            EXPECT_TRUE(fault.Hit());
        }
        EXPECT_EQ(ChildWindows(host.Window()), 0);
        std::string narrow(first.begin(), first.end());
        {
            FaultScope fault(c.Site, c.Nth);
            EXPECT_EQ(ListLoad(host.Window(), narrow.data(), 0), nullptr);
        }
        EXPECT_EQ(ChildWindows(host.Window()), 0);
    }
    // Without the fault the same file is shown.
    const HWND window = ListLoadW(host.Window(), first.data(), 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(orlix::test::Inside(ViewerOf(window)).PlainDocument->Text, L"first file\nsecond line\n");
    ListCloseWindow(window);
    EXPECT_EQ(ChildWindows(host.Window()), 0);
}

TEST_F(ExportsInProgram, AFaultWhileShowingTheNextFileAnswersOneAndKeepsTheShownFile)
{
    const HWND window = ListLoadW(host.Window(), first.data(), 0);
    ASSERT_NE(window, nullptr);
    orlix::Viewer& viewer = ViewerOf(window);
    // Long enough to scroll.
    const std::wstring many = ManyLines();
    std::wstring longFile = scope.Folder().Write(L"LONG", std::string(many.begin(), many.end()));
    ASSERT_EQ(ListLoadNextW(host.Window(), window, longFile.data(), 0), 0);
    viewer.View.SetCaret(5, false);
    viewer.View.ScrollTo(0, 7);
    {
        FaultScope fault(FaultSite::SetFile);
        EXPECT_EQ(ListLoadNextW(host.Window(), window, second.data(), 0), 1);
        EXPECT_TRUE(fault.Hit());
    }
    EXPECT_EQ(orlix::ViewerFromWindow(window), &viewer);
    EXPECT_EQ(orlix::test::Inside(viewer).FilePath, longFile);
    EXPECT_EQ(orlix::test::Inside(viewer.View).Doc, orlix::test::Inside(viewer).PlainDocument.get());
    EXPECT_EQ(orlix::test::Inside(viewer).PlainDocument->Text, many);
    EXPECT_EQ(orlix::test::Inside(viewer).PlainDocument->LineCount(), 101);
    EXPECT_EQ(orlix::test::Inside(viewer.View).Caret, 5u);
    EXPECT_EQ(orlix::test::Inside(viewer.View).TopRow, 7);
    // The viewer goes on working: the next file is shown.
    EXPECT_EQ(ListLoadNextW(host.Window(), window, second.data(), 0), 0);
    EXPECT_EQ(orlix::test::Inside(viewer).FilePath, second);
    EXPECT_EQ(orlix::test::Inside(viewer).PlainDocument->Text, L"another text\n");
    EXPECT_EQ(orlix::test::Inside(viewer).PlainDocument->LineCount(), 2);
    ListCloseWindow(window);
}

// The open shows the file before its windows take their size: the host still learns the percent
// of the shown screen (all of a short file, the top of a long one), and the bars show the file.
TEST_F(ExportsInProgram, AnOpenTellsTheHostThePercentOfItsFirstScreen)
{
    const std::wstring many = ManyLines();
    const std::wstring longFile = scope.Folder().Write(L"LONG", std::string(many.begin(), many.end()));
    for (const auto& [file, percent] : {std::pair{first, 100}, std::pair{longFile, 0}}) {
        host.Pump();
        host.Posted.clear();
        const HWND window = ListLoadW(host.Window(), const_cast<wchar_t*>(file.c_str()), 0);
        ASSERT_NE(window, nullptr);
        host.Pump();
        const auto posted = host.Percentages();
        ASSERT_FALSE(posted.empty()) << percent;
        EXPECT_EQ(LOWORD(posted.back().WParam), percent);
        SCROLLINFO bar{};
        bar.cbSize = sizeof bar;
        bar.fMask = SIF_RANGE | SIF_PAGE;
        ASSERT_TRUE(GetScrollInfo(ViewerOf(window).TextWindow(), SB_VERT, &bar));
        EXPECT_EQ(bar.nMax + 1, orlix::test::Inside(ViewerOf(window)).PlainDocument->LineCount());
        RECT client{};
        GetClientRect(ViewerOf(window).TextWindow(), &client);
        EXPECT_EQ(static_cast<int>(bar.nPage), std::min<int>(bar.nMax + 1, client.bottom / ViewerOf(window).Ui.LineHeight));
        ListCloseWindow(window);
    }
}

// The next file is laid out once, for itself: the host hears its percent only, never one of an
// empty view in between, and the bars end as that file's.
TEST_F(ExportsInProgram, TheNextFileTellsTheHostOnlyItsOwnPercent)
{
    const std::wstring many = ManyLines();
    const std::wstring longFile = scope.Folder().Write(L"LONG", std::string(many.begin(), many.end()));
    const HWND window = ListLoadW(host.Window(), first.data(), 0);
    ASSERT_NE(window, nullptr);
    for (const auto& [file, percent] : {std::pair{longFile, 0}, std::pair{first, 100}, std::pair{longFile, 0}}) {
        host.Pump();
        host.Posted.clear();
        ASSERT_EQ(ListLoadNextW(host.Window(), window, const_cast<wchar_t*>(file.c_str()), 0), 0);
        host.Pump();
        const auto posted = host.Percentages();
        ASSERT_EQ(posted.size(), 1u) << percent;
        EXPECT_EQ(LOWORD(posted[0].WParam), percent);
        SCROLLINFO bar{};
        bar.cbSize = sizeof bar;
        bar.fMask = SIF_RANGE;
        ASSERT_TRUE(GetScrollInfo(ViewerOf(window).TextWindow(), SB_VERT, &bar));
        EXPECT_EQ(bar.nMax + 1, orlix::test::Inside(ViewerOf(window)).PlainDocument->LineCount());
    }
    ListCloseWindow(window);
}

std::function<void()> g_onPrintTick;
void CALLBACK OnPrintTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_onPrintTick) g_onPrintTick();
}

TEST_F(ExportsInProgram, WhileAJobPrintsTheNextFileAndNewParametersApplyAtOnce)
{
    const HWND window = ListLoadW(host.Window(), first.data(), 0);
    ASSERT_NE(window, nullptr);
    orlix::Viewer& viewer = ViewerOf(window);
    const bool dark = viewer.Ui.Dark;
    auto record = std::make_shared<orlix::test::PrintRecord>();
    auto target = std::make_unique<orlix::test::RecordingPrintTarget>(record,
                                                                     orlix::PrinterMetrics{300, 300, 2400, 3000, 0, 0});
    const HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE reached = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    target->Gate = gate;
    target->Reached = reached;
    int next = -1, parameters = -1;
    std::wstring shown;
    bool darkNow = dark;
    g_onPrintTick = [&] {
        if (WaitForSingleObject(reached, 0) != WAIT_OBJECT_0) return;  // the worker is at its first page
        if (next < 0) {
            next = ListLoadNextW(host.Window(), window, second.data(), 0);
            shown = orlix::test::Inside(viewer.View).Doc->Text;
            parameters = ListSendCommand(window, 2, dark ? 0 : 0x80);
            darkNow = viewer.Ui.Dark;
        }
        SetEvent(gate);
    };
    orlix::ScopedTimer timer(nullptr, 0, 10, &OnPrintTick);
    EXPECT_EQ(viewer.PrintTo(std::move(target), 0, nullptr, 0, 0), 0);
    timer.Stop();
    g_onPrintTick = nullptr;
    CloseHandle(gate);
    CloseHandle(reached);
    EXPECT_EQ(next, 0);
    EXPECT_EQ(shown, L"another text\n");
    EXPECT_EQ(parameters, 0);
    EXPECT_EQ(darkNow, !dark);
    EXPECT_EQ(orlix::test::Inside(viewer).FilePath, second);
    EXPECT_EQ(orlix::test::Inside(viewer).HostDark, !dark);
    // The job printed the file shown when it started.
    std::wstring printed;
    for (const auto& t : record->Texts)
        if (!t.Number) printed += t.Text + L"|";
    EXPECT_EQ(printed, L"first file|second line|");
    ListCloseWindow(window);
}

TEST_F(ExportsInProgram, TheHostsSearchFlagsAreTheOnlyOnesPassedOn)
{
    const HWND window = ListLoadW(host.Window(), first.data(), 0);
    ASSERT_NE(window, nullptr);
    struct Case {
        const wchar_t* Text;
        int Flags;
        int Answer;
    };
    // The bit that chooses regular expressions is not the host's: "f.rst" stays plain text.
    for (const Case& c : {Case{L"first", 1, 0}, Case{L"f.rst", 1 | 16, 1}, Case{L"f.rst", 1 | 16 | 32 | 0x100, 1},
                          Case{L"FIRST", 1 | 2, 1}, Case{L"FIRST", 1 | 0x40000000, 0}}) {
        std::wstring text = c.Text;
        EXPECT_EQ(ListSearchTextW(window, text.data(), c.Flags), c.Answer) << c.Text << " " << c.Flags;
    }
    ListCloseWindow(window);
}

// A window of the main window's class name made under another module, as another copy of the
// plugin makes its own.
class ForeignMainWindow {
public:
    explicit ForeignMainWindow(HWND parent)
    {
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = &DefWindowProcW;
            wc.hInstance = Module();
            wc.lpszClassName = L"OrlixMain";
            return RegisterClassExW(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        window_ = CreateWindowExW(0, L"OrlixMain", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, Module(), nullptr);
    }
    ~ForeignMainWindow()
    {
        if (IsWindow(window_)) DestroyWindow(window_);
    }
    ForeignMainWindow(const ForeignMainWindow&) = delete;
    ForeignMainWindow& operator=(const ForeignMainWindow&) = delete;
    HWND Window() const { return window_; }

private:
    static HINSTANCE Module() { return GetModuleHandleW(L"kernel32.dll"); }
    HWND window_ = nullptr;
};

TEST_F(ExportsInProgram, ClosingDestroysOnlyTheMainWindowOfThisModule)
{
    const HWND window = ListLoadW(host.Window(), first.data(), 0);
    ASSERT_NE(window, nullptr);
    orlix::Viewer& viewer = ViewerOf(window);
    const HWND text = viewer.TextWindow();
    ASSERT_TRUE(IsWindow(text));
    ForeignMainWindow foreign(host.Window());
    ASSERT_TRUE(IsWindow(foreign.Window()));
    EXPECT_EQ(orlix::ViewerFromWindow(foreign.Window()), nullptr);

    // The viewer's text window, the host's own window and a window of another module's class.
    for (HWND other : {text, host.Window(), foreign.Window()}) {
        ListCloseWindow(other);
        orlix::test::PumpMessages();
        EXPECT_TRUE(IsWindow(other));
    }
    EXPECT_EQ(orlix::ViewerFromWindow(window), &viewer);
    EXPECT_EQ(viewer.TextWindow(), text);
    std::wstring word = L"second";
    EXPECT_EQ(ListSearchTextW(window, word.data(), 0), 0);

    ListCloseWindow(window);
    orlix::test::PumpMessages();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(text));
    EXPECT_TRUE(IsWindow(host.Window()));
    // The handle is stale now; closing it again, or the text window's, does nothing.
    ListCloseWindow(window);
    ListCloseWindow(text);
    EXPECT_TRUE(IsWindow(host.Window()));
    EXPECT_EQ(ChildWindows(host.Window()), 1);  // the foreign window
}

TEST(ExportsDefaultParams, TheNameIsReadFromNoMoreThanAPathsLength)
{
    // The block ends at an inaccessible page, its name unterminated within MAX_PATH bytes: a read
    // past them faults.
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    const std::size_t page = info.dwPageSize;
    auto* pages = static_cast<char*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_NOACCESS, &old));
    char* name = pages + page - MAX_PATH;
    std::memset(name, 'n', MAX_PATH);
    auto* block = reinterpret_cast<orlix::ListDefaultParams*>(name - offsetof(orlix::ListDefaultParams, DefaultIniName));
    // No full path in the name, nor in none: the settings go beside the plugin.
    orlix::test::SettingsScope scope;
    for (orlix::ListDefaultParams* params : {block, static_cast<orlix::ListDefaultParams*>(nullptr)}) {
        orlix::ResetSettingsPathForTesting();
        ListSetDefaultParams(params);
        EXPECT_EQ(orlix::SettingsPath(), scope.IniPath());
    }
    VirtualFree(pages, 0, MEM_RELEASE);
}

} // namespace
