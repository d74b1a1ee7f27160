// The main window (class OrlixMain): its messages and the actions of its toolbar items.
#include "plugin/ContextMenu.h"
#include "plugin/PluginTestSeams.h"
#include "plugin/ThemedMenu.h"
#include "plugin/ToolbarItems.h"
#include "plugin/Viewer.h"
#include "view/Drawing.h"
#include "view/KeyboardInput.h"
#include "view/WindowClasses.h"

#include <windowsx.h>

#include <algorithm>

namespace orlix {

namespace {

#ifndef WM_DPICHANGED_AFTERPARENT
constexpr UINT WM_DPICHANGED_AFTERPARENT = 0x02E3;
#endif

POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// The drop-downs open this far (pixels at 96 DPI) below a toolbar button, or above a button of
// the status bar.
constexpr int kDropDownGap = 2;

// Where a drop-down opens for its button's rectangle in screen coordinates: at its left edge,
// below it in the toolbar, above it in the status bar (the menu then opens upward).
POINT DropDownAnchor(const RECT& screenRect, ButtonsPlace buttons, int dpi)
{
    const int gap = ScaleForDpi(kDropDownGap, dpi);
    return {screenRect.left, buttons == ButtonsPlace::Toolbar ? screenRect.bottom + gap : screenRect.top - gap};
}

UINT DropDownFlags(ButtonsPlace buttons)
{
    return TPM_RETURNCMD | (buttons == ButtonsPlace::Toolbar ? 0u : UINT(TPM_BOTTOMALIGN));
}

}  // namespace

void Viewer::ShowToolbarDropDown(std::int32_t id)
{
    const auto item = std::find_if(ToolbarItems.begin(), ToolbarItems.end(),
                                   [id](const ToolbarItem& candidate) { return candidate.Id == id; });
    if (item == ToolbarItems.end() || !MainWindow()) return;
    RECT screen = item->Rect;
    MapWindowPoints(MainWindow(), nullptr, reinterpret_cast<POINT*>(&screen), 2);
    BoxScope box(*this, BoxKind::Menu);
    if (!box.Taken()) return;
    UniqueMenu menu(CreatePopupMenu());
    if (!menu.Valid()) return;
    if (id == kItemLang)
        BuildLangMenu(*this, menu.Get());
    else
        BuildEncodingMenu(menu.Get());
    const std::int32_t chosen = TrackThemedPopupMenu(menu.Get(), DropDownFlags(Buttons),
                                                     DropDownAnchor(screen, Buttons, Ui.Dpi), MainWindow(), Ui.Dark);
    box.Close();
    // The popup ran a loop of its own: the host may have closed the window meanwhile.
    if (box.DeletePending()) return;
    if (chosen != 0) OnCommand(chosen);
}

void Viewer::OnToolbarRelease(POINT pt)
{
    const int under = ToolbarItemAt(pt);
    const int pressed = PressedItem;
    PressedItem = -1;
    if (GetCapture() == MainWindow()) ReleaseCapture();
    InvalidateRect(MainWindow(), nullptr, FALSE);
    if (pressed >= 0 && under == pressed && static_cast<size_t>(under) < ToolbarItems.size())
        OnToolbarItem(ToolbarItems[static_cast<size_t>(under)].Id);
    else if (pressed < 0 && PtInRect(&ErrorsRect, pt))
        Run(CommandId::ShowDefinitionErrors);
}

// What goes with the window: at WM_DESTROY the tooltip and an open box or menu, at WM_NCDESTROY
// the search field's handles; the viewer is freed after the latter.
void Viewer::OnDestroy(UINT message)
{
    if (message == WM_DESTROY) {
        // The system makes the host's top-level window the owner of a popup whose parent is a
        // child window, so the tooltip (and its fonts) would outlive this window until the host
        // window goes: a Lister window that shows file after file would gather them.
        Tooltip.Reset();
        // A menu or box of this viewer ends with it, whoever destroys the window.
        EndOpenBox();
        return;
    }
    // The field went with the window.
    SearchBoxBrush.Reset();
    SearchBox.Reset();
}

// Typing in the field takes back its "not found" frame.
void Viewer::OnSearchBoxEdited(HWND control)
{
    if (!NotFound || !SearchBox.Valid() || control != SearchBox.Get()) return;
    NotFound = false;
    InvalidateRect(MainWindow(), nullptr, FALSE);
}

// The hand over the definition-errors notice; false elsewhere.
bool Viewer::SetErrorsCursor() const
{
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(MainWindow(), &pt);
    if (!PtInRect(&ErrorsRect, pt)) return false;
    SetCursor(HandCursor());
    return true;
}

// The hot and the pressed toolbar item follow the mouse; a release over the pressed one fires it.
void Viewer::OnToolbarMouse(UINT message, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE: {
        const int hot = ToolbarItemAt(PointOf(lParam));
        if (hot != HotItem) {
            HotItem = hot;
            InvalidateRect(MainWindow(), nullptr, FALSE);
        }
        if (!TrackingMouse) {
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, MainWindow(), 0};
            TrackingMouse = TrackMouseEvent(&track) != FALSE;
        }
        return;
    }
    case WM_LBUTTONDOWN:
        PressedItem = ToolbarItemAt(PointOf(lParam));
        if (PressedItem >= 0) SetCapture(MainWindow());
        InvalidateRect(MainWindow(), nullptr, FALSE);
        return;
    case WM_LBUTTONUP:
        OnToolbarRelease(PointOf(lParam));
        return;
    case WM_MOUSELEAVE:
        TrackingMouse = false;
        HotItem = -1;
        InvalidateRect(MainWindow(), nullptr, FALSE);
        return;
    case WM_CAPTURECHANGED:
        // A capture taken away (Alt+Tab, a popup) must not leave a button pressed.
        if (PressedItem >= 0 && reinterpret_cast<HWND>(lParam) != MainWindow()) {
            PressedItem = -1;
            InvalidateRect(MainWindow(), nullptr, FALSE);
        }
        return;
    default:
        return;
    }
}

// The field's colours and brush for WM_CTLCOLOREDIT; null for another edit control.
HBRUSH Viewer::SearchBoxColors(HDC dc, HWND control)
{
    if (!SearchBox.Valid() || control != SearchBox.Get()) return nullptr;
    SetTextColor(dc, Ui.TextColor);
    SetBkColor(dc, Ui.ControlBackground);
    if (!SearchBoxBrush.Valid()) SearchBoxBrush.Reset(CreateSolidBrush(Ui.ControlBackground));
    return SearchBoxBrush.Get();
}

LRESULT Viewer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return TakeMainWindowCreateFailure() ? -1 : 0;
    case WM_DESTROY:
    case WM_NCDESTROY:
        OnDestroy(message);
        break;
    case WM_SIZE:
        Layout();
        return 0;
    case WM_SETFOCUS:
        if (TextWindow()) SetFocus(TextWindow());
        return 0;
    case WM_PAINT: {
        OffscreenPaint paint(MainWindow());
        paint.Draw([&](HDC dc) { PaintBars(dc, paint.Client); });
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // painting covers everything
    case WM_SETCURSOR:
        if (SetErrorsCursor()) return TRUE;
        break;
    case WM_CONTEXTMENU:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        if (HandleMenuAndSystemKeys(*this, MainWindow(), message, wParam, lParam)) return 0;
        break;
    case WM_KEYDOWN:
        if (HandleMenuAndSystemKeys(*this, MainWindow(), message, wParam, lParam)) return 0;
        if (!HandleKey(static_cast<std::int32_t>(wParam))) PostToHost(message, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSELEAVE:
    case WM_CAPTURECHANGED:
        OnToolbarMouse(message, lParam);
        return 0;
    case WM_DPICHANGED_AFTERPARENT:
    case WM_THEMECHANGED:
        ApplyAppearance(HostDark);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE) OnSearchBoxEdited(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_CTLCOLOREDIT:
        if (const HBRUSH brush = SearchBoxColors(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
            return reinterpret_cast<LRESULT>(brush);
        break;
    default:
        break;
    }
    return DefaultProcedure(message, wParam, lParam);
}

void Viewer::OnToolbarItem(std::int32_t id)
{
    const CommandId command = CommandOfToolbarItem(id);
    BusyScope busy(*this);
    Run(command);
    if (busy.DeletePending()) return;  // a box or a drop-down ran, and the window went meanwhile
    // The search items leave the focus in the field, where the user goes on typing; the others
    // give it back to the text.
    const bool searchItem = command == CommandId::Find || command == CommandId::ToggleRegex ||
                            command == CommandId::ToggleSearchShown;
    if (searchItem && SearchBox.Valid() && GetFocus() == SearchBox.Get()) return;
    if (TextWindow()) SetFocus(TextWindow());
}

}  // namespace orlix
