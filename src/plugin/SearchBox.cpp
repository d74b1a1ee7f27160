// The search field: an EDIT control laid over toolbar item 8, subclassed for Enter, F3, Escape
// and Ctrl+A.
#include "plugin/Viewer.h"

#include "uilang/UiText.h"
#include "view/UiResources.h"
#include "view/WinHandles.h"

#include <commctrl.h>

namespace orlix {

namespace {

// The field holds at most this many characters; the read buffer takes them whole.
constexpr int kSearchTextLimit = 200;
constexpr int kSearchReadChars = 256;
// Sizes at 96 DPI.
constexpr int kFieldMargin = 4;   // text margins inside the control
constexpr int kFieldInset = 8;    // the control inside its item, left and right
constexpr int kFieldInsets = 16;  // both together, scaled on their own
constexpr int kFieldPadding = 2;  // the control is this much higher than the text

LRESULT CALLBACK SearchBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* viewer = reinterpret_cast<Viewer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!viewer || !viewer->SearchBoxOldProc) return DefWindowProcW(window, message, wParam, lParam);
    const WNDPROC old = viewer->SearchBoxOldProc;
    try {
        switch (message) {
        case WM_GETDLGCODE:
            return CallWindowProcW(old, window, message, wParam, lParam) | DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_F3) {
                viewer->SearchFromBox(GetKeyState(VK_SHIFT) < 0);
                return 0;
            }
            if (wParam == VK_ESCAPE) {
                if (viewer->TextWindow()) SetFocus(viewer->TextWindow());
                if (viewer->Search == 2) {
                    viewer->SearchShown = false;
                    viewer->Layout();
                }
                return 0;
            }
            if (wParam == 'A' && GetKeyState(VK_CONTROL) < 0) {
                SendMessageW(window, EM_SETSEL, 0, -1);
                return 0;
            }
            break;
        case WM_CHAR:
            if (wParam == 1 || wParam == 13 || wParam == 27) return 0;  // no beep, no insertion
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            const LRESULT result = CallWindowProcW(old, window, message, wParam, lParam);
            if (viewer->MainWindow) InvalidateRect(viewer->MainWindow, nullptr, FALSE);
            return result;
        }
        default: break;
        }
    } catch (...) {
        return 0;  // a failed handler answers 0, as in every window of the plugin
    }
    return CallWindowProcW(old, window, message, wParam, lParam);
}

}  // namespace

void Viewer::PlaceSearchBox(const RECT& rect)
{
    const int dpi = Ui.Dpi;
    if (rect.left < rect.right && !SearchBox && MainWindow) {
        SearchBox = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 10, 10, MainWindow, nullptr,
                                    reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(MainWindow, GWLP_HINSTANCE)),
                                    nullptr);
        if (SearchBox) {
            SetWindowLongPtrW(SearchBox, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            SearchBoxOldProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(SearchBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SearchBoxProc)));
            const int margin = ScaleForDpi(kFieldMargin, dpi);
            SendMessageW(SearchBox, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, margin));
            SendMessageW(SearchBox, EM_LIMITTEXT, kSearchTextLimit, 0);
            RestyleSearchBox();
        }
    }
    if (!SearchBox) return;
    if (rect.left >= rect.right) {
        if (GetFocus() == SearchBox && TextWindow()) SetFocus(TextWindow());
        ShowWindow(SearchBox, SW_HIDE);
        return;
    }
    int textHeight = 0;
    {
        WindowDc dc(MainWindow);
        SelectedObject font(dc.Get(), Ui.UiFont.Get());
        TEXTMETRICW metrics{};
        if (dc.Get() && GetTextMetricsW(dc.Get(), &metrics)) textHeight = metrics.tmHeight;
    }
    const int inset = ScaleForDpi(kFieldInset, dpi);
    const int height = textHeight + kFieldPadding;
    const int y = (rect.top + rect.bottom) / 2 - height / 2;
    MoveWindow(SearchBox, rect.left + inset, y, rect.right - rect.left - ScaleForDpi(kFieldInsets, dpi), height, TRUE);
    ShowWindow(SearchBox, SW_SHOWNA);
}

void Viewer::RestyleSearchBox()
{
    if (!SearchBox) return;
    SendMessageW(SearchBox, WM_SETFONT, reinterpret_cast<WPARAM>(Ui.UiFont.Get()), TRUE);
    SendMessageW(SearchBox, EM_SETCUEBANNER, 1, reinterpret_cast<LPARAM>(UiText(L"Suchen", L"Search")));
    InvalidateRect(SearchBox, nullptr, TRUE);
}

void Viewer::FocusSearchBox()
{
    if (Search == 2 && !SearchShown && Buttons != 0) {
        SearchShown = true;
        Layout();
    }
    if (!SearchBox || !IsWindowVisible(SearchBox)) return;
    SetFocus(SearchBox);
    SendMessageW(SearchBox, EM_SETSEL, 0, -1);
    if (MainWindow) InvalidateRect(MainWindow, nullptr, FALSE);
}

void Viewer::SearchFromBox(bool backward)
{
    if (!SearchBox) return;
    wchar_t text[kSearchReadChars] = {};
    if (GetWindowTextW(SearchBox, text, kSearchReadChars) <= 0 || text[0] == 0) return;
    // Match case and whole words are never asked from the field.
    std::uint32_t flags = backward ? std::uint32_t{SearchBackwards} : 0u;
    if (SearchRegex) flags |= orlix::SearchRegex;
    // One call: from the caret, then only what that pass left out, never after a stop.
    const bool found = RunSearch(text, flags | SearchFindFirst);
    NotFound = !found || (SearchRegex && RegexError);
    if (MainWindow) InvalidateRect(MainWindow, nullptr, FALSE);
}

}  // namespace orlix
