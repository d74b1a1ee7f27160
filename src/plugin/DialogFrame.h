#pragma once
// What the About and Go-to-line boxes share: the box window and its modal loop, the dark title
// bar and the button drawing.

#include "plugin/Dialogs.h"

#include <windows.h>

#include <string_view>

namespace orlix {

// A box's window object, made with new and owned by its window; the function that shows it keeps
// it with a BusyScope until it has read the box's answer. Done ends its loop; the box's own
// WM_DESTROY sets it too, so a box destroyed from outside never leaves a loop behind.
// It paints off-screen, closes on WM_CLOSE and tracks which of its buttons the mouse is over.
class ModalBox : public WindowBase {
public:
    bool Done = false;
    // Esc and Enter pressed in the box or one of its children; both close by default.
    virtual void OnEscape() { Done = true; }
    virtual void OnEnter() { Done = true; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void Paint(HDC dc, const RECT& client) const = 0;
    // The button under a mouse message's point: 0 for none, else the box's own number.
    virtual int ButtonAt(LPARAM lParam) const = 0;

    int Hover = 0;  // the button under the mouse
};

// A popup with a modal frame whose client area is width × height, centred on the owner's
// window rectangle, with the title bar's dark mode set to dark; null on failure.
HWND CreateDialogWindow(ModalBox& box, const wchar_t* className, const std::wstring& title, HWND owner, int width,
                        int height, bool dark);

// Runs the box's loop with root disabled, then enables root, destroys the box, activates root
// and gives the focus back. False when the main window went during the loop.
bool RunModalLoop(ModalBox& box, const DialogContext& context, HWND root);

// A rounded button with its text centred in the interface font; the primary one in the accent.
void DrawButton(HDC dc, const UiResources& ui, const RECT& rect, std::wstring_view text, bool primary, bool hover);

// Whether the point of a mouse message's lParam lies in the rectangle.
bool MessageHits(LPARAM lParam, const RECT& rect);

}  // namespace orlix
