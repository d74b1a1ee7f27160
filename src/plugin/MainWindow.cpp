// The main window (class OrlixMain): its messages and the actions of its toolbar items.
#include "plugin/Dialogs.h"
#include "plugin/ToolbarItems.h"
#include "plugin/Viewer.h"
#include "view/KeyboardInput.h"

#include "view/Drawing.h"

#include <windowsx.h>

namespace orlix {

namespace {

#ifndef WM_DPICHANGED_AFTERPARENT
constexpr UINT WM_DPICHANGED_AFTERPARENT = 0x02E3;
#endif

POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

} // namespace

void Viewer::OpenContextMenuFromKeyboard(HWND window)
{
    const POINT pt = KeyboardMenuPoint(window, Ui.Dpi);
    ShowContextMenu(pt.x, pt.y, window);
}

bool Viewer::OnMainSysKeyDown(WPARAM key)
{
    if (!BindableSysKey(key)) return false;
    const auto code = static_cast<UINT>(key);
    if (!HandleKey(static_cast<std::int32_t>(code)) && !View.RunFoldKey(code)) return false;
    SwallowSysChar = true;
    return true;
}

void Viewer::OnToolbarRelease(POINT pt)
{
    const int under = ToolbarItemAt(pt);
    const int pressed = PressedItem;
    PressedItem = -1;
    if (GetCapture() == Window()) ReleaseCapture();
    InvalidateRect(Window(), nullptr, FALSE);
    if (pressed >= 0 && under == pressed && static_cast<size_t>(under) < ToolbarItems.size())
        OnToolbarItem(ToolbarItems[static_cast<size_t>(under)].Id);
}

LRESULT Viewer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        MainWindow = Window();
        break;
    case WM_CREATE:
        return TakeMainWindowCreateFailure() ? -1 : 0;
    case WM_DESTROY:
        // The system makes the host's top-level window the owner of a popup whose parent is a
        // child window, so the tooltip (and its fonts) would outlive this window until the host
        // window goes: a Lister window that shows file after file would gather them.
        if (Tooltip && IsWindow(Tooltip)) DestroyWindow(Tooltip);
        Tooltip = nullptr;
        break;
    case WM_NCDESTROY:
        // The field went with the window; the viewer is freed after this.
        if (SearchBoxBrush) {
            DeleteObject(SearchBoxBrush);
            SearchBoxBrush = nullptr;
        }
        SearchBox = nullptr;
        Tooltip = nullptr;
        break;
    case WM_SIZE:
        Layout();
        return 0;
    case WM_SETFOCUS:
        if (TextWindow()) SetFocus(TextWindow());
        return 0;
    case WM_PAINT: {
        OffscreenPaint paint(Window());
        PaintBars(paint.Dc, paint.Client);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // painting covers everything
    case WM_SETCURSOR: {
        POINT pt{};
        GetCursorPos(&pt);
        ScreenToClient(Window(), &pt);
        if (!PtInRect(&ErrorsRect, pt)) break;
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    case WM_CONTEXTMENU: {
        if (GET_X_LPARAM(lParam) == -1 && GET_Y_LPARAM(lParam) == -1) {
            OpenContextMenuFromKeyboard(Window());
            return 0;
        }
        const POINT pt = PointOf(lParam);
        ShowContextMenu(pt.x, pt.y, Window());
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_APPS) {
            OpenContextMenuFromKeyboard(Window());
            return 0;
        }
        if (!HandleKey(static_cast<std::int32_t>(wParam))) PostToHost(message, wParam, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F10 && KeyHeld(VK_SHIFT)) {
            OpenContextMenuFromKeyboard(Window());
            return 0;
        }
        if (!OnMainSysKeyDown(wParam)) PostToHost(message, wParam, lParam);
        return 0;
    case WM_SYSKEYUP:
        PostToHost(message, wParam, lParam);
        return 0;
    case WM_SYSCHAR:
        if (!SwallowSysChar) break;
        SwallowSysChar = false;
        return 0;
    case WM_MOUSEMOVE: {
        const int hot = ToolbarItemAt(PointOf(lParam));
        if (hot != HotItem) {
            HotItem = hot;
            InvalidateRect(Window(), nullptr, FALSE);
        }
        if (!TrackingMouse) {
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, Window(), 0};
            TrackingMouse = TrackMouseEvent(&track) != FALSE;
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        PressedItem = ToolbarItemAt(PointOf(lParam));
        if (PressedItem >= 0) SetCapture(Window());
        InvalidateRect(Window(), nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP:
        OnToolbarRelease(PointOf(lParam));
        return 0;
    case WM_MOUSELEAVE:
        TrackingMouse = false;
        HotItem = -1;
        InvalidateRect(Window(), nullptr, FALSE);
        return 0;
    case WM_CAPTURECHANGED:
        // A capture taken away (Alt+Tab, a popup) must not leave a button pressed.
        if (PressedItem >= 0 && reinterpret_cast<HWND>(lParam) != Window()) {
            PressedItem = -1;
            InvalidateRect(Window(), nullptr, FALSE);
        }
        return 0;
    case WM_DPICHANGED_AFTERPARENT:
    case WM_THEMECHANGED:
        ApplyTheme(HostDark);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE && SearchBox && reinterpret_cast<HWND>(lParam) == SearchBox && NotFound) {
            NotFound = false;
            InvalidateRect(Window(), nullptr, FALSE);
        }
        return 0;
    case WM_CTLCOLOREDIT:
        if (SearchBox && reinterpret_cast<HWND>(lParam) == SearchBox) {
            const auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, Ui.TextColor);
            SetBkColor(dc, Ui.ControlBackground);
            if (!SearchBoxBrush) SearchBoxBrush = CreateSolidBrush(Ui.ControlBackground);
            return reinterpret_cast<LRESULT>(SearchBoxBrush);
        }
        break;
    default:
        break;
    }
    return DefaultProcedure(message, wParam, lParam);
}

void Viewer::OnToolbarItem(std::int32_t id)
{
    switch (id) {
    case kItemWrap:
        SetWrap(!Wrap);
        break;
    case kItemMinimap:
        SetMinimap(!Minimap);
        break;
    case kItemFormat:
        SetFormatted(!Formatted);
        break;
    case kItemAbout:
        if (!ShowAbout()) return;  // the viewer is gone
        break;
    case kItemSearchToggle:
        SearchShown = !SearchShown;
        Layout();
        if (SearchShown && SearchBox && IsWindowVisible(SearchBox)) {
            SetFocus(SearchBox);
            return;
        }
        break;
    // The field and the regular-expression toggle leave the focus in the field, where the
    // user goes on typing.
    case kItemSearchField:
        FocusSearchBox();
        if (SearchBox && GetFocus() == SearchBox) return;
        break;
    case kItemRegex:
        NotFound = false;
        SearchRegex = !SearchRegex;
        SaveSettings();
        FocusSearchBox();
        if (MainWindow) InvalidateRect(MainWindow, nullptr, FALSE);
        if (SearchBox && GetFocus() == SearchBox) return;
        break;
    case kItemPrevious:
    case kItemNext:
        SearchFromBox(id == kItemPrevious);
        break;
    default:  // the drop-downs open their menus elsewhere
        break;
    }
    if (TextWindow()) SetFocus(TextWindow());
}

}  // namespace orlix
