// The main window (class OrlixMain): its messages and the actions of its toolbar items.
#include "plugin/Dialogs.h"
#include "plugin/ToolbarItems.h"
#include "plugin/Viewer.h"

#include "view/Drawing.h"

namespace orlix {

LRESULT Viewer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        MainWindow = Window();
        break;
    case WM_CREATE:
        return TakeMainWindowCreateFailure() ? -1 : 0;
    case WM_NCDESTROY:
        // The field and the tooltip went with the window; the viewer is freed after this.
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
    case kItemAbout: {
        const DialogContext context{MainWindow, TextWindow(), &Ui, this};
        if (!ShowAboutBox(context)) return;  // the viewer is gone
        break;
    }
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
