// The twelve functions the host calls. Each brings the definitions up to date or finds the
// viewer of the window it is given, then calls into the viewer; none lets an exception out.
#include "defs/DefinitionLoader.h"
#include "defs/DetectString.h"
#include "plugin/ListerApi.h"
#include "plugin/LoadFile.h"
#include "plugin/Settings.h"
#include "plugin/Viewer.h"
#include "view/TextSearch.h"
#include "view/WindowClasses.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

using namespace orlix;

namespace {

// The host's default settings-file name is read from at most this many bytes.
constexpr std::size_t kDefaultIniNameMax = MAX_PATH;

std::wstring FromAnsi(const char* text)
{
    if (!text || !*text) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1) return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

HWND LoadInto(HWND parent, const wchar_t* file, int showFlags)
{
    try {
        if (!parent || !IsWindow(parent)) return nullptr;
        const std::wstring path = file ? file : L"";
        const SettingsReadScope once;
        LoadDefinitions();
        LoadedFile file;
        if (!LoadFile(path, file)) return nullptr;
        RegisterWindowClasses();
        // From here the main window owns the viewer; a failed creation, the file's showing
        // included, has freed it.
        auto* viewer = new Viewer;
        if (!viewer->Create(parent, showFlags, &file, path)) return nullptr;
        return viewer->MainWindow();
    } catch (...) {
        return nullptr;
    }
}

int LoadNextInto(HWND pluginWindow, const wchar_t* file)
{
    try {
        Viewer* viewer = ViewerFromWindow(pluginWindow);
        if (!viewer) return 1;
        const std::wstring path = file ? file : L"";
        const SettingsReadScope once;
        LoadDefinitions();
        LoadedFile file;
        if (!LoadFile(path, file)) return 1;
        viewer->SetFile(std::move(file), path);
        return 0;
    } catch (...) {
        return 1;
    }
}

int SearchIn(HWND pluginWindow, const wchar_t* text, int flags)
{
    try {
        Viewer* viewer = ViewerFromWindow(pluginWindow);
        if (!viewer || !text) return 1;
        // Only the host's own flags: another bit would turn its text into an expression.
        return viewer->RunSearch(text, static_cast<std::uint32_t>(flags) & kHostSearchFlags) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

int PrintIn(HWND pluginWindow, int flags, const RECT* margins)
{
    try {
        Viewer* viewer = ViewerFromWindow(pluginWindow);
        if (!viewer) return 1;
        return viewer->Print(flags, margins);
    } catch (...) {
        return 1;
    }
}

}  // namespace

extern "C" {

HWND WINAPI ListLoadW(HWND parent, WCHAR* file, int showFlags)
{
    return LoadInto(parent, file, showFlags);
}

HWND WINAPI ListLoad(HWND parent, char* file, int showFlags)
{
    try {
        return LoadInto(parent, FromAnsi(file).c_str(), showFlags);
    } catch (...) {
        return nullptr;
    }
}

int WINAPI ListLoadNextW(HWND, HWND pluginWindow, WCHAR* file, int)
{
    return LoadNextInto(pluginWindow, file);
}

int WINAPI ListLoadNext(HWND, HWND pluginWindow, char* file, int)
{
    try {
        return LoadNextInto(pluginWindow, FromAnsi(file).c_str());
    } catch (...) {
        return 1;
    }
}

void WINAPI ListCloseWindow(HWND pluginWindow)
{
    try {
        // Only a main window of this module: any other handle, the text window or the host's own
        // window included, is not the plugin's to destroy. Its procedure frees its viewer.
        if (ViewerFromWindow(pluginWindow)) DestroyWindow(pluginWindow);
    } catch (...) {
    }
}

void WINAPI ListGetDetectString(char* buffer, int size)
{
    if (!buffer || size <= 0) return;
    std::string detect;
    try {
        LoadDefinitions();
        detect = BuildDetectString(size);
    } catch (...) {
        // Without the languages, the exclusion of common non-text types still lets text through.
        try {
            detect = BuildDetectString({}, 0);
        } catch (...) {
            detect.clear();
        }
    }
    const std::size_t n = std::min(detect.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, detect.data(), n);
    buffer[n] = '\0';
}

int WINAPI ListSearchTextW(HWND pluginWindow, WCHAR* text, int flags)
{
    return SearchIn(pluginWindow, text, flags);
}

int WINAPI ListSearchText(HWND pluginWindow, char* text, int flags)
{
    try {
        const std::wstring wide = FromAnsi(text);
        return SearchIn(pluginWindow, wide.c_str(), flags);
    } catch (...) {
        return 1;
    }
}

int WINAPI ListSendCommand(HWND pluginWindow, int command, int parameter)
{
    try {
        Viewer* viewer = ViewerFromWindow(pluginWindow);
        if (!viewer) return 1;
        if (const CommandId run = CommandOfHostCommand(command); run != CommandId::None) {
            viewer->Run(run);
            return 0;
        }
        switch (command) {
        case kListCommandNewParams: viewer->ApplyAppearance((parameter & kShowFlagDarkMode) != 0); return 0;
        case kListCommandSetPercent: viewer->View.ScrollToPercent(parameter); return 0;
        default: return 1;
        }
    } catch (...) {
        return 1;
    }
}

int WINAPI ListPrintW(HWND pluginWindow, WCHAR*, WCHAR*, int flags, RECT* margins)
{
    return PrintIn(pluginWindow, flags, margins);
}

int WINAPI ListPrint(HWND pluginWindow, char*, char*, int flags, RECT* margins)
{
    return PrintIn(pluginWindow, flags, margins);
}

void WINAPI ListSetDefaultParams(ListDefaultParams* params)
{
    try {
        std::string name;
        if (params) {
            const char* start = params->DefaultIniName;
            name.assign(start, strnlen(start, kDefaultIniNameMax));
        }
        EnsureIniFile(FromAnsi(name.c_str()));
    } catch (...) {
    }
}

}  // extern "C"

// The exports have exactly the types the host calls them through.
static_assert(std::is_same_v<decltype(&ListLoad), ListLoadProc>);
static_assert(std::is_same_v<decltype(&ListLoadW), ListLoadWProc>);
static_assert(std::is_same_v<decltype(&ListLoadNext), ListLoadNextProc>);
static_assert(std::is_same_v<decltype(&ListLoadNextW), ListLoadNextWProc>);
static_assert(std::is_same_v<decltype(&ListCloseWindow), ListCloseWindowProc>);
static_assert(std::is_same_v<decltype(&ListGetDetectString), ListGetDetectStringProc>);
static_assert(std::is_same_v<decltype(&ListSearchText), ListSearchTextProc>);
static_assert(std::is_same_v<decltype(&ListSearchTextW), ListSearchTextWProc>);
static_assert(std::is_same_v<decltype(&ListSendCommand), ListSendCommandProc>);
static_assert(std::is_same_v<decltype(&ListPrint), ListPrintProc>);
static_assert(std::is_same_v<decltype(&ListPrintW), ListPrintWProc>);
static_assert(std::is_same_v<decltype(&ListSetDefaultParams), ListSetDefaultParamsProc>);
