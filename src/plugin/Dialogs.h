#pragma once
// The About and Go-to-line boxes: popup windows drawn in the chrome's look, centred on the
// host's top-level window, each running a modal loop of its own while that window is disabled.
// A box's loop ends when the box is closed or destroyed, on WM_QUIT (posted again), or when the
// viewer's main window goes; the viewer's delete then waits until the box is gone.

#include "view/UiResources.h"
#include "view/WindowBase.h"

#include <windows.h>

#include <string>

namespace orlix {

// Product name and version as the About box shows them.
inline constexpr wchar_t kProductName[] = L"Orlix";
inline constexpr wchar_t kProductVersion[] = L"" ORLIX_VERSION;

// What a box needs of the viewer that opens it.
struct DialogContext {
    HWND MainWindow = nullptr;          // the viewer's main window; its root window owns the box
    HWND FocusWindow = nullptr;         // takes the keyboard focus after the box (the text window)
    const UiResources* Ui = nullptr;    // colours, fonts and DPI of the box
    WindowBase* Keeper = nullptr;       // the viewer, kept alive while the box runs (optional)
};

// Shows the About box until it is closed. False when the main window went meanwhile: the
// caller then returns at once, touching nothing of the viewer.
bool ShowAboutBox(const DialogContext& context);

struct GoToLineChoice {
    int Line = 0;            // 1-based, at most the line count; 0 = none chosen
    bool OwnerGone = false;  // the main window went while the box ran
};

// Shows the Go-to-line box for a text of lineCount lines (at least 1 is shown), with the caret's
// 0-based line in the field.
GoToLineChoice ShowGoToLineBox(const DialogContext& context, int lineCount, int caretLine);

// The About description, the box titles and the Go-to-line label, in the interface language.
const wchar_t* AboutText();
std::wstring AboutTitle();
const wchar_t* GoToLineTitle();
std::wstring GoToLineLabel(int lineCount);

// Client size and OK button of the About box for a description, measured in the main window's
// DC with the interface font.
struct AboutLayout {
    SIZE Client{};
    RECT Ok{};
    int DescriptionHeight = 0;
};
AboutLayout MeasureAboutBox(HWND mainWindow, const UiResources& ui, const std::wstring& description);

// DwmSetWindowAttribute, which sets the dark title bar. Replaceable for tests; null restores the
// system's (dwmapi.dll, looked up on first use; absent on systems without it).
using DwmSetWindowAttributeFunction = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
void SetDwmAttributeFunction(DwmSetWindowAttributeFunction function);

}  // namespace orlix
