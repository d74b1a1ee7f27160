#pragma once
// The host's lister plugin interface as the plugin exports it and the stand-in host calls it:
// one function type per export, so both sides are checked against the same declarations.

#include <windows.h>

#include <cstddef>
#include <iterator>

namespace orlix {

// The parameter block of ListSetDefaultParams. Only the default settings-file name is read: an
// 8-bit, NUL-terminated name at byte 12, after three 32-bit fields.
struct ListDefaultParams {
    int Size;
    DWORD InterfaceVersionLow;
    DWORD InterfaceVersionHigh;
    char DefaultIniName[MAX_PATH];
};
static_assert(offsetof(ListDefaultParams, DefaultIniName) == 12);

// Show flags the host passes to ListLoad; the plugin reads only the dark-mode bit.
inline constexpr int kShowFlagDarkMode = 0x80;

// ListSendCommand's commands.
inline constexpr int kListCommandCopy = 1;
inline constexpr int kListCommandNewParams = 2;
inline constexpr int kListCommandSelectAll = 3;
inline constexpr int kListCommandSetPercent = 4;

// The host's search flags.
inline constexpr int kListSearchFindFirst = 1;
inline constexpr int kListSearchMatchCase = 2;
inline constexpr int kListSearchWholeWords = 4;
inline constexpr int kListSearchBackwards = 8;

// The scroll percentage the plugin posts: WM_COMMAND, percent | kListPercentCode << 16.
inline constexpr WORD kListPercentCode = 0xFFFE;

using ListLoadProc = HWND(WINAPI*)(HWND parent, char* file, int showFlags);
using ListLoadWProc = HWND(WINAPI*)(HWND parent, WCHAR* file, int showFlags);
using ListLoadNextProc = int(WINAPI*)(HWND parent, HWND pluginWindow, char* file, int showFlags);
using ListLoadNextWProc = int(WINAPI*)(HWND parent, HWND pluginWindow, WCHAR* file, int showFlags);
using ListCloseWindowProc = void(WINAPI*)(HWND pluginWindow);
using ListGetDetectStringProc = void(WINAPI*)(char* buffer, int size);
using ListSearchTextProc = int(WINAPI*)(HWND pluginWindow, char* text, int flags);
using ListSearchTextWProc = int(WINAPI*)(HWND pluginWindow, WCHAR* text, int flags);
using ListSendCommandProc = int(WINAPI*)(HWND pluginWindow, int command, int parameter);
using ListPrintProc = int(WINAPI*)(HWND pluginWindow, char* file, char* printer, int flags, RECT* margins);
using ListPrintWProc = int(WINAPI*)(HWND pluginWindow, WCHAR* file, WCHAR* printer, int flags, RECT* margins);
using ListSetDefaultParamsProc = void(WINAPI*)(ListDefaultParams* params);

// The twelve export names, in the order of the .def file.
inline constexpr const char* kListExportNames[] = {
    "ListLoad", "ListLoadW", "ListLoadNext", "ListLoadNextW", "ListCloseWindow", "ListGetDetectString",
    "ListSearchText", "ListSearchTextW", "ListSendCommand", "ListPrint", "ListPrintW", "ListSetDefaultParams",
};
static_assert(std::size(kListExportNames) == 12);

}  // namespace orlix
