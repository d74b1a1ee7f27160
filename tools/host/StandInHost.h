#pragma once
// The stand-in for the host program: it loads the plugin as the host does, calls its exports in
// the host's order and plays the host's part towards the plugin window (a top-level window of
// class TLister, or of another class, that sizes the plugin window, records what the plugin
// posts to it and acts on the keys the host acts on). The host program and the end-to-end tests
// share it.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugin/ListerApi.h"

namespace orlix::host {

inline constexpr wchar_t kListerClass[] = L"TLister";
// A host window of another class: the plugin repeats its own last search there.
inline constexpr wchar_t kOtherHostClass[] = L"OrlixOtherHost";

// The plugin's twelve exports, resolved by name.
class PluginLibrary {
public:
    PluginLibrary() = default;
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    ~PluginLibrary() { Unload(); }

    // False when the library does not load or an export is missing; Error() says which.
    bool Load(const std::wstring& path);
    void Unload();
    bool Loaded() const { return module_ != nullptr; }
    const std::wstring& Error() const { return error_; }

    ListLoadProc ListLoad = nullptr;
    ListLoadWProc ListLoadW = nullptr;
    ListLoadNextProc ListLoadNext = nullptr;
    ListLoadNextWProc ListLoadNextW = nullptr;
    ListCloseWindowProc ListCloseWindow = nullptr;
    ListGetDetectStringProc ListGetDetectString = nullptr;
    ListSearchTextProc ListSearchText = nullptr;
    ListSearchTextWProc ListSearchTextW = nullptr;
    ListSendCommandProc ListSendCommand = nullptr;
    ListPrintProc ListPrint = nullptr;
    ListPrintWProc ListPrintW = nullptr;
    ListSetDefaultParamsProc ListSetDefaultParams = nullptr;

private:
    HMODULE module_ = nullptr;
    std::wstring error_;
};

struct HostOptions {
    std::wstring Plugin;                  // the plugin file
    bool Ansi = false;                    // use the 8-bit twins
    std::wstring ClassName = kListerClass;
    std::vector<std::wstring> Files;      // shown in turn with N and P
    int ShowFlags = 0;
    int Width = 1024, Height = 720;       // outer size of the host window
    std::wstring SearchText;              // F7 searches for it from the top
    std::string DefaultIni;               // the settings-file name ListSetDefaultParams passes
};

// A key message the plugin posted to the host window.
struct PostedKey {
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
};

// Long enough for a loaded machine: a limit to fail on, never a time to wait for.
inline constexpr DWORD kSettleDeadlineMs = 30000;

class StandInHost {
public:
    StandInHost(PluginLibrary& plugin, HostOptions options);
    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;
    ~StandInHost();

    // Makes the host window and shows the first file: ListSetDefaultParams, ListGetDetectString,
    // ListLoadW (or ListLoad). False when the window cannot be made; a declined file leaves the
    // window without a plugin window.
    bool Open();
    HWND Window() const { return window_; }
    HWND PluginWindow() const { return pluginWindow_; }
    const std::string& DetectString() const { return detect_; }
    std::size_t FileIndex() const { return fileIndex_; }

    // The host's actions, as its keys trigger them.
    bool LoadNext(int step);                          // ListLoadNextW; a fresh ListLoadW when declined
    int Search(const std::wstring& text, int flags);  // ListSearchTextW (ListSearchText with Ansi)
    int RepeatSearch(bool backwards);
    int SendCommand(int command, int parameter);
    int Print(int flags);
    void Close();                                     // ListCloseWindow, then the host window goes

    // Pumps messages until nothing but timers waits in the thread's queue (what was posted,
    // sent, painted or typed has been handled), or until the host window is gone (the quit
    // message is left in the queue). False when that took longer than kSettleDeadlineMs.
    bool Pump();
    // Pumps messages, timers included, until done() holds; false after deadlineMs.
    bool PumpUntil(const std::function<bool()>& done, DWORD deadlineMs = kSettleDeadlineMs);
    // Runs the message loop until the host window is closed; returns the WM_QUIT code.
    int Run();
    // A copy of the host window as it is on the screen, menus and pop-ups included.
    bool Screenshot(const std::wstring& pngPath) const;

    std::vector<int> Percentages;  // the 0xFFFE scroll positions posted, in order
    std::vector<PostedKey> Keys;   // every key message posted

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    bool OnKey(WPARAM key);
    void FitPlugin();
    HWND LoadFile(const std::wstring& path);

    PluginLibrary& plugin_;
    HostOptions options_;
    HWND window_ = nullptr;
    HWND pluginWindow_ = nullptr;
    std::string detect_;
    std::size_t fileIndex_ = 0;
    std::wstring lastSearch_;
    int lastFlags_ = 0;
};

// Answers the next pop-up menu that this thread opens, from a thread timer while the menu's own
// loop runs, so that no menu can wait on a person: first a picture of the screen under the host
// window when a path is given, then the item of the id is chosen with the arrow keys and Return
// (id 0: the menu is dismissed with Esc). A menu that cannot be answered in time is ended.
class MenuAnswer {
public:
    // whileOpen, when given, runs once with the menu's window after it has painted.
    MenuAnswer(UINT id, const StandInHost* shotOf = nullptr, std::wstring shotPath = {},
               std::function<void(HWND)> whileOpen = {});
    MenuAnswer(const MenuAnswer&) = delete;
    MenuAnswer& operator=(const MenuAnswer&) = delete;
    ~MenuAnswer();

    bool Opened() const { return opened_; }
    bool Chosen() const { return chosen_; }      // the item was highlighted and Return sent
    bool ShotSaved() const { return shotSaved_; }
    bool Forced() const { return forced_; }      // it had to be ended by force

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void Step();

    UINT id_;
    const StandInHost* shotOf_;
    std::wstring shotPath_;
    std::function<void(HWND)> whileOpen_;
    UINT_PTR timer_ = 0;
    int ticks_ = 0, seenAt_ = -1;
    bool opened_ = false, chosen_ = false, shotSaved_ = false, forced_ = false, done_ = false;
};

// Appends line, in UTF-8, and a line break to the file at path (the stand-in's and the stub
// editor's logs of their command lines); nothing for an empty path.
void AppendLine(const std::wstring& path, const std::wstring& line);
// The text in the system's ANSI code page.
std::string ToAnsi(const std::wstring& text);

}  // namespace orlix::host
