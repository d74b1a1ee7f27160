// The plugin's life in a host: unloading leaves nothing of it behind and loading it again works,
// hundreds of windows come and go without a trace, every nested loop survives the end of its
// host window, the 8-bit twins of the exports, and the settings place settled once.
#include "EndToEndSupport.h"
#include "LoopAnswers.h"
#include "TestPrinter.h"

#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace orlix::test {
namespace {

using host::HostOptions;
using host::PluginLibrary;
using host::StandInHost;

const wchar_t* const kPluginClasses[] = {L"OrlixMain", L"OrlixText", L"OrlixAbout", L"OrlixGoto"};

std::wstring InstallFile(const wchar_t* name) { return EnvValue(L"ORLIX_TEST_INSTALL") + L"\\" + name; }
std::wstring PluginFile() { return EnvValue(L"ORLIX_TEST_PLUGIN_FILE"); }

HostOptions OptionsFor(const std::vector<std::wstring>& files)
{
    HostOptions options;
    options.Plugin = PluginFile();
    options.Files = files;
    options.Width = 1000;
    options.Height = 600;
    return options;
}

int ThreadCount()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == self;
    CloseHandle(snapshot);
    return count;
}

// One row of the GDI handle table the system maps into every process, alike in both bitnesses:
// the kernel object, the owner, the handle's upper word, the type, and the user-mode data. A row
// with a zero type is free.
struct HandleRow {
    std::uint64_t Object;
    std::uint16_t ProcessId;
    std::uint16_t Count;
    std::uint16_t Upper;
    std::uint8_t Type;
    std::uint8_t Flags;
    std::uint64_t User;
};
static_assert(sizeof(HandleRow) == 24);
constexpr std::size_t kHandleRows = 65536;

// Whether a block of memory is the handle table: the rows of the stock objects hold their handles.
bool HoldsStockObjects(const HandleRow* table)
{
    for (const int stock : {WHITE_BRUSH, BLACK_PEN, SYSTEM_FONT, DEFAULT_PALETTE}) {
        const auto handle = reinterpret_cast<std::uintptr_t>(GetStockObject(stock));
        const HandleRow& row = table[handle & 0xFFFF];
        if (row.Type == 0 || row.Upper != ((handle >> 16) & 0xFFFF)) return false;
    }
    return true;
}

// The table's address is in the process environment block; a 32-bit process under Wine may not
// have it there, so the process's own memory is searched for it.
const HandleRow* GdiHandleTable()
{
    constexpr std::size_t kTableOffset = sizeof(void*) == 8 ? 0xF8 : 0x94;  // in the PEB
    using QueryProcess = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
    const auto query = reinterpret_cast<QueryProcess>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic{};
    if (query && query(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof basic, nullptr) == 0 &&
        basic.PebBaseAddress) {
        const auto* peb = reinterpret_cast<const std::uint8_t*>(basic.PebBaseAddress);
        if (const auto* table = *reinterpret_cast<const HandleRow* const*>(peb + kTableOffset)) return table;
    }
    MEMORY_BASIC_INFORMATION region{};
    for (auto* at = static_cast<const std::uint8_t*>(nullptr);
         VirtualQuery(at, &region, sizeof region) == sizeof region; at = static_cast<const std::uint8_t*>(region.BaseAddress) + region.RegionSize) {
        const bool readable = region.State == MEM_COMMIT && !(region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) &&
                              (region.Protect & (PAGE_READONLY | PAGE_READWRITE));
        if (readable && region.RegionSize >= kHandleRows * sizeof(HandleRow) && region.BaseAddress == region.AllocationBase) {
            const auto* table = static_cast<const HandleRow*>(region.BaseAddress);
            if (HoldsStockObjects(table)) return table;
        }
        if (region.RegionSize == 0) break;
    }
    return nullptr;
}

// The live GDI objects of this process, counted in the handle table (GetGuiResources is a stub
// under Wine). -1 where the table cannot be found.
int LiveGdiObjects()
{
    const HandleRow* table = GdiHandleTable();
    if (!table) return -1;
    const auto self = static_cast<std::uint16_t>(GetCurrentProcessId());
    int live = 0;
    for (std::size_t i = 0; i < kHandleRows; ++i)
        live += table[i].Type != 0 && (table[i].ProcessId == 0 || table[i].ProcessId == self);
    return live;
}

// Where a loaded module's image lies, so that a dispatch into it can be recognised after it is
// freed.
struct ImageRange {
    std::uintptr_t Start = 0, End = 0;
    bool Holds(const void* address) const
    {
        const auto a = reinterpret_cast<std::uintptr_t>(address);
        return a >= Start && a < End;
    }
};

ImageRange ImageOf(HMODULE module)
{
    ImageRange range;
    if (!module) return range;
    const auto* base = reinterpret_cast<const std::uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    range.Start = reinterpret_cast<std::uintptr_t>(base);
    range.End = range.Start + nt->OptionalHeader.SizeOfImage;
    return range;
}

// The system's own timer message (carets, menus); its callbacks are the system's.
constexpr UINT kSystemTimer = 0x0118;

// Pumps the thread's messages until a timer of the test's own has fired, set now with a period
// longer than any timer of the plugin's (the caret's blink is the longest): timers fire in the
// order they are due, so one the plugin left would have come first. A message that would run
// code of the freed image (a timer callback, a window procedure) is counted and dropped instead
// of crashing the process.
int PumpCountingCallsInto(const ImageRange& image)
{
    int into = 0;
    const UINT blink = GetCaretBlinkTime();
    const UINT period = (blink == INFINITE ? 500 : std::max(blink, 500u)) + 100;
    const UINT_PTR probe = SetTimer(nullptr, 0, period, nullptr);
    EXPECT_NE(probe, 0u);
    bool fired = false;
    PumpUntil([&] { return fired; }, kLongDeadlineMs, [&](const MSG& msg) {
        if (msg.message == WM_TIMER && !msg.hwnd && msg.wParam == probe) {
            fired = true;
            return false;
        }
        const bool timerInto = (msg.message == WM_TIMER || msg.message == kSystemTimer) && msg.lParam &&
                               image.Holds(reinterpret_cast<const void*>(msg.lParam));
        const bool windowInto =
            msg.hwnd && image.Holds(reinterpret_cast<const void*>(GetWindowLongPtrW(msg.hwnd, GWLP_WNDPROC)));
        const bool threadMessage = !msg.hwnd && msg.message >= WM_USER;
        if (timerInto || windowInto || threadMessage) {
            ++into;
            return false;
        }
        return true;
    });
    KillTimer(nullptr, probe);
    EXPECT_TRUE(fired) << "the probe timer never fired";
    return into;
}

// The thread count once it is expected (threads end a little after they are told to), or
// what it is after the deadline.
int ThreadCountOnceItIs(int expected)
{
    WaitUntil([&] { return ThreadCount() == expected; });
    return ThreadCount();
}

// The top-level windows of this thread, visible or not.
int WindowsOfThread()
{
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(), [](HWND, LPARAM param) CALLBACK -> BOOL { return ++*reinterpret_cast<int*>(param), TRUE; },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

// Lets the system make the threads and objects it makes on a process's first window, so that
// they are not taken for the plugin's.
void WarmUpWindowing()
{
    const HWND window = CreateWindowExW(0, L"STATIC", L"warm-up", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                        nullptr, nullptr, nullptr, nullptr);
    PumpUntil([] { return HIWORD(GetQueueStatus(QS_ALLINPUT & ~UINT{QS_TIMER})) == 0; });
    DestroyWindow(window);
    PumpMessages();
}

// The stand-in host ends its message loop when its window goes; a real host's Lister window is
// not its whole program, so the quit message is taken back where a test destroys the window.
void DropQuitMessage()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

std::string CFile(int lines)
{
    std::string text = "/* a C file */\r\n#include <stdio.h>\r\n";
    for (int i = 0; i < lines; ++i) text += "int value" + std::to_string(i) + " = " + std::to_string(i) + ";\r\n";
    return text;
}

// ---------------------------------------------------------------------------------------------
// Unloading after the last close, and loading again.

TEST(EndToEndLifecycle, UnloadLeavesNothingAndReloads)
{
    Installation install;
    install.Write(L"a.c", CFile(300));
    install.Write(L"b.py", "def f(x):\r\n    return x  # comment\r\n");
    // The search field in the toolbar, searching with regular expressions (on a worker thread).
    const std::wstring settings = L"\uFEFF[Orlix]\r\nFont=DejaVu Sans Mono\r\nSearch=1\r\nSearchRegex=1\r\n";
    install.Write(L"plugins\\Orlix\\Orlix.ini",
                  std::string_view(reinterpret_cast<const char*>(settings.data()), settings.size() * sizeof(wchar_t)));
    RunScenario("EndToEndLifecycleScenario.DISABLED_UnloadLeavesNothingAndReloads", install);
}

TEST(EndToEndLifecycleScenario, DISABLED_UnloadLeavesNothingAndReloads)
{
    WarmUpWindowing();
    // GoogleTest starts a thread of its own on the first use of its per-thread state.
    { SCOPED_TRACE("warm-up"); }
    const int threadsBefore = ThreadCount();
    ASSERT_GT(threadsBefore, 0);
    // The system keeps what it makes on first use (cached DCs, the common controls' brushes):
    // the GDI objects are counted from the end of the first round on.
    int gdiAfterFirstRound = -1;
    // The second round is the reload: the same file loaded again registers and works afresh.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first load" : "reload");
        PluginLibrary plugin;
        ASSERT_TRUE(plugin.Load(PluginFile())) << std::string(plugin.Error().begin(), plugin.Error().end());
        const HMODULE module = GetModuleHandleW(PluginFile().c_str());
        ASSERT_NE(module, nullptr);
        const ImageRange image = ImageOf(module);
        for (const wchar_t* name : kPluginClasses) EXPECT_FALSE(ClassRegistered(module, name)) << "before any file";
        {
            // Two Lister windows at once, each with its viewer, painted, searched and scrolled.
            StandInHost a(plugin, OptionsFor({InstallFile(L"a.c")}));
            StandInHost b(plugin, OptionsFor({InstallFile(L"b.py")}));
            ASSERT_TRUE(a.Open());
            ASSERT_TRUE(b.Open());
            ASSERT_NE(a.PluginWindow(), nullptr);
            ASSERT_NE(b.PluginWindow(), nullptr);
            a.Pump();
            for (const wchar_t* name : kPluginClasses) EXPECT_TRUE(ClassRegistered(module, name)) << "with a viewer";
            EXPECT_EQ(a.Search(L"value299", kListSearchFindFirst), 0);
            EXPECT_EQ(a.SendCommand(kListCommandSetPercent, 50), 0);
            EXPECT_EQ(b.Search(L"return", kListSearchFindFirst), 0);
            // An expression from the search field: the match is selected.
            const HWND field = FindWindowExW(b.PluginWindow(), nullptr, L"Edit", nullptr);
            ASSERT_NE(field, nullptr) << "no search field";
            SetWindowTextW(field, L"return\\s+[a-z]");
            SendMessageW(field, WM_KEYDOWN, VK_RETURN, 0);
            EXPECT_EQ(b.SendCommand(kListCommandCopy, 0), 0);
            EXPECT_EQ(ClipboardText(), L"return x");
            a.Pump();
            a.Close();
            b.Close();
            a.Pump();
            DropQuitMessage();
        }
        plugin.Unload();
        EXPECT_EQ(GetModuleHandleW(PluginFile().c_str()), nullptr) << "still loaded";
        for (const wchar_t* name : kPluginClasses) EXPECT_FALSE(ClassRegistered(module, name)) << "after unloading";
        // No timer, posted message or window is left that would run the freed code.
        EXPECT_EQ(PumpCountingCallsInto(image), 0);
        EXPECT_EQ(ThreadCountOnceItIs(threadsBefore), threadsBefore);
        if (round == 0) gdiAfterFirstRound = LiveGdiObjects();
        else if (gdiAfterFirstRound >= 0) {
            EXPECT_EQ(LiveGdiObjects(), gdiAfterFirstRound);
        }
    }
}

TEST(EndToEndLifecycle, ManyWindowsComeAndGoWithoutATrace)
{
    Installation install;
    install.Write(L"a.c", CFile(500));
    RunScenario("EndToEndLifecycleScenario.DISABLED_ManyWindowsComeAndGoWithoutATrace", install);
}

TEST(EndToEndLifecycleScenario, DISABLED_ManyWindowsComeAndGoWithoutATrace)
{
    constexpr int kCycles = 200;
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(PluginFile()));
    StandInHost h(plugin, OptionsFor({InstallFile(L"a.c")}));
    ASSERT_TRUE(h.Open());
    ASSERT_NE(h.PluginWindow(), nullptr);
    h.Pump();
    plugin.ListCloseWindow(h.PluginWindow());
    h.Pump();
    // What stays after the first viewer (definitions, the glyph-width cache) is the baseline.
    const int threadsSettled = ThreadCount();
    const int gdiSettled = LiveGdiObjects();
    ASSERT_GT(gdiSettled, 0) << "the GDI handle table was not found";
    const int windowsSettled = WindowsOfThread();
    RECT client{};
    GetClientRect(h.Window(), &client);
    std::wstring file = InstallFile(L"a.c");
    for (int i = 0; i < kCycles; ++i) {
        const HWND window = plugin.ListLoadW(h.Window(), file.data(), 0);
        ASSERT_NE(window, nullptr) << i;
        // Sized and painted, so that its fonts, brushes and buffers are made.
        MoveWindow(window, 0, 0, client.right, client.bottom, TRUE);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        if (i % 20 == 0) h.Pump();
        plugin.ListCloseWindow(window);
        ASSERT_FALSE(IsWindow(window)) << i;
    }
    h.Pump();
    EXPECT_EQ(ThreadCountOnceItIs(threadsSettled), threadsSettled);
    // A popup of a closed viewer (its tooltip) would be owned by the host window and stay.
    EXPECT_EQ(WindowsOfThread(), windowsSettled) << "windows left by closed viewers";
    EXPECT_EQ(LiveGdiObjects(), gdiSettled) << "GDI objects left by closed viewers";
    h.Close();
    h.Pump();
}

// ---------------------------------------------------------------------------------------------
// The host window destroyed while a nested loop of the plugin runs.

HWND DialogOfThread() { return DialogBoxWindow(); }

std::wstring MenuText(HMENU menu, int index)
{
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(index), text, 256, MF_BYPOSITION);
    return text;
}

bool IsSeparator(HMENU menu, int index)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    return GetMenuItemInfoW(menu, static_cast<UINT>(index), TRUE, &info) && (info.fType & MFT_SEPARATOR);
}

// The keys that choose the item whose text begins with prefix, in the menu or one of its
// submenus, from a popup without a selection: Down selects the next item that is no separator,
// Right opens a submenu on its first item. Empty when there is no such item.
std::vector<UINT> KeysToMenuItem(HMENU menu, const std::wstring& prefix)
{
    const auto downsTo = [](HMENU m, int index, bool fromFirst) {
        std::vector<UINT> keys;
        int items = 0;
        for (int i = 0; i <= index; ++i) items += !IsSeparator(m, i);
        keys.assign(static_cast<std::size_t>(fromFirst ? items - 1 : items), VK_DOWN);
        return keys;
    };
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (MenuText(menu, i).rfind(prefix, 0) == 0) {
            auto keys = downsTo(menu, i, false);
            keys.push_back(VK_RETURN);
            return keys;
        }
        const HMENU sub = GetSubMenu(menu, i);
        if (!sub) continue;
        for (int j = 0; j < GetMenuItemCount(sub); ++j) {
            if (MenuText(sub, j).rfind(prefix, 0) != 0) continue;
            auto keys = downsTo(menu, i, false);
            keys.push_back(VK_RIGHT);
            const auto inner = downsTo(sub, j, true);
            keys.insert(keys.end(), inner.begin(), inner.end());
            keys.push_back(VK_RETURN);
            return keys;
        }
    }
    return {};
}

// What a test does inside the loops: steps run one per timer tick until each answers done.
using Step = AnswerStep;

Step ChooseFromPopup(const std::wstring& prefix, bool* found)
{
    return [prefix, found] {
        const HWND popup = PopupMenuWindow();
        if (!popup || !IsWindowVisible(popup)) return false;
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
        const std::vector<UINT> keys = menu ? KeysToMenuItem(menu, prefix) : std::vector<UINT>{};
        *found = !keys.empty();
        if (keys.empty()) {
            for (int i = 0; i < GetMenuItemCount(menu); ++i)
                std::printf("  menu item %d: %ls\n", i, MenuText(menu, i).c_str());
            EndMenu();
            return true;
        }
        for (UINT key : keys) PostMessageW(popup, WM_KEYDOWN, key, 0);
        return true;
    };
}

// How a nested loop is started in a Lister window: from the context menu (the menu's own loop,
// or an item of it), or by the host's print command.
struct LoopCase {
    const char* Name;
    const wchar_t* MenuItem;        // the beginning of the item's text; null: the menu's own loop
    HWND (*LoopWindow)();           // the window of the loop inside which the host window goes
    bool Print;
    // What the loop's window must show (optional): what is still wrong, or nothing. It is asked
    // again on every tick until it answers nothing or the loop's deadline ends the loop.
    std::string (*CheckShown)(HWND loop);
};

HWND AboutBox() { return ThreadWindow(L"OrlixAbout"); }
HWND GoToLineBox() { return ThreadWindow(L"OrlixGoto"); }

// The field of the Go-to-line box, focused, shows the caret's line number selected: the box,
// painting all of its client area, must not cover the field. Read from the field's own device
// context, which holds what the window shows. Answers what is still wrong, or nothing.
std::string FieldShowsItsSelection(HWND box)
{
    const HWND field = FindWindowExW(box, nullptr, L"Edit", nullptr);
    if (!field) return "the box has no field";
    if (GetFocus() != field) return "the field does not have the focus";
    // The box alone paints again, as when its focus line changes: the field must stay as it was.
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
    RECT r{};
    GetClientRect(field, &r);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    int selected = 0;
    if (HDC dc = GetDC(field)) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) selected += GetPixel(dc, x, y) == highlight;
        ReleaseDC(field, dc);
    }
    return selected > 0 ? "" : "the box painted over its field";
}

const LoopCase kLoopCases[] = {
    {"context menu", nullptr, &PopupMenuWindow, false, nullptr},
    {"About", L"About Orlix", &AboutBox, false, nullptr},
    {"Go to line", L"Go to line", &GoToLineBox, false, &FieldShowsItsSelection},
    {"font dialog", L"Font", &DialogOfThread, false, nullptr},
    {"error box", L"Errors in definition files", &DialogOfThread, false, nullptr},
    {"print dialog", nullptr, &DialogOfThread, true, nullptr},
};

// Opens a Lister window on file, starts the case's loop in it and destroys the host window
// from inside that loop (with a screenshot of the loop's window first, when shot names one).
void DestroyHostInsideLoop(PluginLibrary& plugin, const LoopCase& c, const std::wstring& file, const std::wstring& shot)
{
    StandInHost h(plugin, OptionsFor({file}));
    EXPECT_TRUE(h.Open());
    const HWND host = h.Window();
    const HWND pluginWindow = h.PluginWindow();
    EXPECT_NE(pluginWindow, nullptr);
    if (!pluginWindow) return;
    h.Pump();

    bool itemFound = true;
    const auto loopWindow = c.LoopWindow;
    std::vector<Step> steps;
    if (c.MenuItem) steps.push_back(ChooseFromPopup(c.MenuItem, &itemFound));
    const auto checkShown = c.CheckShown;
    std::string notShown;
    steps.push_back([&h, &shot, host, loopWindow, checkShown, &notShown] {
        const HWND loop = loopWindow();
        if (!loop || !IsWindow(loop)) return false;
        if (checkShown) {
            notShown = checkShown(loop);
            if (!notShown.empty()) return false;
        }
        if (!shot.empty()) {
            RedrawWindow(loop, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            EXPECT_TRUE(h.Screenshot(shot)) << "screenshot";
        }
        DestroyWindow(host);
        DropQuitMessage();
        return true;
    });
    const std::size_t count = steps.size();
    int printed = -1;
    const AnswerResult answer = RunAnswering(std::move(steps), [&] {
        if (c.Print)
            printed = h.Print(0);
        else
            SendMessageW(pluginWindow, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pluginWindow), MAKELPARAM(40, 60));
    });
    DropQuitMessage();

    EXPECT_TRUE(itemFound) << "no such menu item";
    EXPECT_EQ(notShown, "");
    EXPECT_FALSE(answer.Forced) << "the loop had to be ended by force";
    EXPECT_EQ(answer.Done, count) << "the host window was not destroyed inside the loop";
    EXPECT_FALSE(IsWindow(host));
    EXPECT_FALSE(IsWindow(pluginWindow));
    if (c.Print) {
        EXPECT_EQ(printed, 1) << "the host is told that nothing was printed";
    }
}

TEST(EndToEndLifecycle, HostWindowDestroyedInsideEachNestedLoop)
{
    Installation install;
    install.Write(L"a.c", CFile(200));
    install.Write(L"other.c", CFile(20));
    // A scheme with a colour that is none, so that the menu offers the definition-errors box.
    install.Write(L"plugins\\Orlix\\Themes\\Broken.theme",
                  "[Theme]\r\nName=Broken\r\nType=dark\r\n[Editor]\r\nBackground=#nocolour\r\n");
    const std::wstring spool = install.root.Path() + L"\\print.ps";
    // With the heap's warnings on, a block freed twice (a viewer deleted by two loops) is reported.
    const auto result = RunChildTest("EndToEndLifecycleScenario.DISABLED_HostWindowDestroyedInsideEachNestedLoop",
                                     {{L"ORLIX_TEST_INSTALL", install.root.Path()},
                                      {L"ORLIX_TEST_PLUGIN_FILE", install.plugin},
                                      {L"ORLIX_TEST_SPOOL", spool},
                                      {L"WINEDEBUG", L"-all,warn+heap"}});
    EXPECT_TRUE(result.Passed()) << result.Output;
    EXPECT_EQ(result.Output.find(":heap:"), std::string::npos) << result.Output;
}

TEST(EndToEndLifecycleScenario, DISABLED_HostWindowDestroyedInsideEachNestedLoop)
{
    const bool printer = InstallTestPrinter(EnvValue(L"ORLIX_TEST_SPOOL"));
    std::printf("printer installed: %s\n", printer ? "yes" : "no");
    WarmUpWindowing();
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(PluginFile()));
    const HMODULE module = GetModuleHandleW(PluginFile().c_str());
    const ImageRange image = ImageOf(module);

    // Another Lister window that lives through all of it.
    StandInHost other(plugin, OptionsFor({InstallFile(L"other.c")}));
    ASSERT_TRUE(other.Open());
    ASSERT_NE(other.PluginWindow(), nullptr);
    other.Pump();
    // Keep the mouse off the menus, whose items follow it.
    SetCursorPos(1270, 1010);

    for (const LoopCase& c : kLoopCases) {
        SCOPED_TRACE(c.Name);
        if (c.Print && !printer) {
            // Without a printer PrintDlgW fails at once: no loop runs, the host is told 1.
            StandInHost h(plugin, OptionsFor({InstallFile(L"a.c")}));
            ASSERT_TRUE(h.Open());
            EXPECT_EQ(h.Print(0), 1);
            continue;
        }
        // The first round lets the system make what it keeps for such a loop (menu bitmaps,
        // dialog fonts, the printer driver); the second must then leave no GDI object behind.
        for (int round = 0; round < 2; ++round) {
            const int gdiBefore = LiveGdiObjects();
            std::wstring shot;
            if (round == 0 && !ShotsFolder().empty()) {
                CreateDirectoryW(ShotsFolder().c_str(), nullptr);
                std::wstring name(c.Name, c.Name + std::strlen(c.Name));
                std::replace(name.begin(), name.end(), L' ', L'-');
                shot = ShotsFolder() + L"\\loop-" + name + L".png";
            }
            DestroyHostInsideLoop(plugin, c, InstallFile(L"a.c"), shot);
            // Whatever the loops posted meanwhile is dispatched: nothing may touch the freed viewer.
            PumpCountingCallsInto({});
            DropQuitMessage();
            // The other Lister window lives on, enabled, and its viewer answers.
            EXPECT_TRUE(IsWindow(other.Window()));
            EXPECT_TRUE(IsWindowEnabled(other.Window()));
            EXPECT_EQ(other.Search(L"value19", kListSearchFindFirst), 0);
            EXPECT_EQ(other.SendCommand(kListCommandSelectAll, 0), 0);
            if (round == 1 && gdiBefore >= 0) {
                EXPECT_EQ(LiveGdiObjects(), gdiBefore) << "the viewer's fonts and brushes";
            }
        }
    }
    other.Close();
    other.Pump();
    DropQuitMessage();
    plugin.Unload();
    EXPECT_EQ(GetModuleHandleW(PluginFile().c_str()), nullptr);
    for (const wchar_t* name : kPluginClasses) EXPECT_FALSE(ClassRegistered(module, name));
    EXPECT_EQ(PumpCountingCallsInto(image), 0);
}

// ---------------------------------------------------------------------------------------------
// The 8-bit twins of the exports, with names in the ANSI code page.

constexpr UINT kWesternCodePage = 1252;

// The 8-bit form of a name, or empty when the ANSI code page cannot hold it.
std::string AnsiName(const std::wstring& name)
{
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

TEST(EndToEndLifecycle, AnsiTwinsWithNamesOfTheCodePage)
{
    Installation install;
    install.Write(L"caf\u00e9.c", Utf8(L"int caf\u00e9 = 1;\r\n// cr\u00e8me br\u00fbl\u00e9e\r\n"));
    install.Write(L"na\u00efve.py", Utf8(L"na\u00efve = True\r\n"));
    RunScenario("EndToEndLifecycleScenario.DISABLED_AnsiTwinsWithNamesOfTheCodePage", install,
                {{L"ORLIX_TEST_SPOOL", install.root.Path() + L"\\ansi.ps"}});
}

TEST(EndToEndLifecycleScenario, DISABLED_AnsiTwinsWithNamesOfTheCodePage)
{
    ASSERT_EQ(GetACP(), kWesternCodePage) << "the names below need the western ANSI code page";
    const std::wstring cafe = InstallFile(L"caf\u00e9.c"), naive = InstallFile(L"na\u00efve.py");
    ASSERT_NE(GetFileAttributesW(cafe.c_str()), INVALID_FILE_ATTRIBUTES)
        << "no file of that name could be made: the Unix locale (LC_CTYPE) holds no such character";
    const std::string ansiCafe = AnsiName(cafe);
    ASSERT_FALSE(ansiCafe.empty());
    ASSERT_NE(ansiCafe.find("caf\xe9.c"), std::string::npos);
    const bool printer = InstallTestPrinter(EnvValue(L"ORLIX_TEST_SPOOL"));

    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(PluginFile()));
    HostOptions options = OptionsFor({cafe, naive});
    options.Ansi = true;  // the host calls ListLoad, ListLoadNext, ListSearchText and ListPrint
    StandInHost h(plugin, options);
    ASSERT_TRUE(h.Open());
    const HWND window = h.PluginWindow();
    ASSERT_NE(window, nullptr) << "ListLoad declined caf\u00e9.c";
    EXPECT_EQ(ClassOf(window), L"OrlixMain");
    h.Pump();

    // Searches in 8-bit text find what the wide text holds.
    struct Search {
        const wchar_t* Text;
        int Answer;
    };
    for (const Search& s : {Search{L"caf\u00e9", 0}, Search{L"br\u00fbl\u00e9e", 0}, Search{L"cafe ", 1}})
        EXPECT_EQ(h.Search(s.Text, kListSearchFindFirst), s.Answer) << std::string(AnsiName(s.Text));

    // The next file through ListLoadNext: shown in the same window.
    ASSERT_TRUE(h.LoadNext(1));
    EXPECT_EQ(h.PluginWindow(), window);
    EXPECT_EQ(h.Search(L"na\u00efve", kListSearchFindFirst), 0);
    EXPECT_EQ(h.Search(L"caf\u00e9", kListSearchFindFirst), 1);

    // Declined and missing names leave the shown file; null texts are empty ones.
    std::string missing = AnsiName(InstallFile(L"absent-\u00e9.c"));
    EXPECT_EQ(plugin.ListLoadNext(h.Window(), window, missing.data(), 0), 1);
    EXPECT_EQ(plugin.ListLoadNext(h.Window(), window, nullptr, 0), 1);
    EXPECT_EQ(plugin.ListLoad(h.Window(), missing.data(), 0), nullptr);
    EXPECT_EQ(plugin.ListLoad(h.Window(), nullptr, 0), nullptr);
    EXPECT_EQ(plugin.ListSearchText(window, nullptr, kListSearchFindFirst), 1);
    EXPECT_EQ(h.Search(L"na\u00efve", kListSearchFindFirst), 0);

    // Back to caf\u00e9.c, printed through ListPrint: the job is named after the shown file.
    ASSERT_TRUE(h.LoadNext(1));
    if (!printer) {
        std::printf("no printer: ListPrint answers at once\n");
        EXPECT_EQ(h.Print(0), 1);
        return;
    }
    int printed = -1;
    const AnswerResult answer = RunAnswering({[] {
                                                 const HWND dialog = DialogOfThread();
                                                 if (!dialog) return false;
                                                 PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                                                 return true;
                                             }},
                                             [&] { printed = h.Print(0); });
    EXPECT_FALSE(answer.Forced);
    EXPECT_EQ(printed, 0);
    const std::string spooled = SpooledJob(EnvValue(L"ORLIX_TEST_SPOOL"));
    const std::size_t title = spooled.find("%%Title: ");
    ASSERT_NE(title, std::string::npos) << "nothing spooled";
    // PostScript writes the name's 8-bit character as an octal escape.
    EXPECT_EQ(spooled.substr(title, spooled.find('\n', title) - title), "%%Title: (caf\\351.c)");
}

// ---------------------------------------------------------------------------------------------
// The settings place, settled by the first ListSetDefaultParams.

// A parameter block whose name fills its room and ends where an unreadable page begins, so that
// reading one byte past the name is an access violation.
class BlockAtPageEnd {
public:
    BlockAtPageEnd()
    {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        base_ = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, page_ * 2, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (base_) VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
    }
    ~BlockAtPageEnd()
    {
        if (base_) VirtualFree(base_, 0, MEM_RELEASE);
    }
    BlockAtPageEnd(const BlockAtPageEnd&) = delete;
    BlockAtPageEnd& operator=(const BlockAtPageEnd&) = delete;

    ListDefaultParams* Block()
    {
        if (!base_) return nullptr;
        auto* block = reinterpret_cast<ListDefaultParams*>(base_ + page_ - sizeof(ListDefaultParams));
        block->Size = sizeof(ListDefaultParams);
        block->InterfaceVersionLow = 10;
        block->InterfaceVersionHigh = 2;
        std::fill(std::begin(block->DefaultIniName), std::end(block->DefaultIniName), 'x');
        return block;
    }

private:
    std::uint8_t* base_ = nullptr;
    DWORD page_ = 0;
};

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(EndToEndLifecycle, DefaultParamsSettleThePlaceOnce)
{
    Installation install;
    DeleteFileW((install.Folder() + L"\\Orlix.ini").c_str());
    CreateDirectoryW((install.root.Path() + L"\\host").c_str(), nullptr);
    install.Write(L"shown.c", "int shown;\r\n");
    RunScenario("EndToEndLifecycleScenario.DISABLED_DefaultParamsSettleThePlaceOnce", install);
}

TEST(EndToEndLifecycleScenario, DISABLED_DefaultParamsSettleThePlaceOnce)
{
    const std::wstring folder = EnvValue(L"ORLIX_TEST_INSTALL") + L"\\plugins\\Orlix";
    const std::wstring settings = folder + L"\\Orlix.ini";
    const std::wstring hostFolder = EnvValue(L"ORLIX_TEST_INSTALL") + L"\\host";
    const std::wstring hostSettings = hostFolder + L"\\Orlix.ini";
    ASSERT_FALSE(Exists(settings));
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(PluginFile()));
    ASSERT_FALSE(Exists(settings)) << "nothing is written before the host calls";

    // The first call names the host's settings file: the plugin's own folder, where a file can be
    // made, wins, and the new file holds every key with its default.
    ListDefaultParams params{};
    params.Size = sizeof params;
    const std::string hostName = AnsiName(hostFolder + L"\\lsplugin.ini");
    lstrcpynA(params.DefaultIniName, hostName.c_str(), MAX_PATH);
    plugin.ListSetDefaultParams(&params);
    ASSERT_TRUE(Exists(settings));
    EXPECT_FALSE(Exists(hostSettings));
    struct Key {
        const wchar_t* Name;
        const wchar_t* Value;
    };
    for (const Key& k : {Key{L"Theme", L"0"}, Key{L"LightScheme", L"Ayu Light"}, Key{L"FontSize", L"10"},
                         Key{L"SearchKey", L"Ctrl+Shift+F"}, Key{L"RelativeNumbers", L"0"}}) {
        wchar_t value[64] = {};
        GetPrivateProfileStringW(L"Orlix", k.Name, L"(none)", value, 64, settings.c_str());
        EXPECT_STREQ(value, k.Value) << k.Name;
    }

    // Later calls change nothing: the file, once gone, is not made again, here or beside the
    // host's name; a name without a terminator is read within its block.
    DeleteFileW(settings.c_str());
    plugin.ListSetDefaultParams(&params);
    plugin.ListSetDefaultParams(nullptr);
    BlockAtPageEnd edge;
    ASSERT_NE(edge.Block(), nullptr);
    plugin.ListSetDefaultParams(edge.Block());
    EXPECT_FALSE(Exists(settings));
    EXPECT_FALSE(Exists(hostSettings));

    // Nor does a viewer, which settles the place too when nothing has.
    const std::wstring shown = EnvValue(L"ORLIX_TEST_INSTALL") + L"\\shown.c";
    {
        HostOptions options = OptionsFor({shown});
        options.DefaultIni = hostName;
        StandInHost h(plugin, options);
        ASSERT_TRUE(h.Open());
        EXPECT_NE(h.PluginWindow(), nullptr);
        h.Pump();
        h.Close();
        h.Pump();
    }
    EXPECT_FALSE(Exists(settings));
    EXPECT_FALSE(Exists(hostSettings));
}

}  // namespace
}  // namespace orlix::test
