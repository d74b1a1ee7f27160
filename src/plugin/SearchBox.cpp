// The search field: an EDIT control laid over toolbar item 8, subclassed for Enter, F3, Escape
// and Ctrl+A.
#include "plugin/Viewer.h"

#include "uilang/UiText.h"
#include "view/KeyboardInput.h"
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

// The field's subclass; the viewer is its reference data.
constexpr UINT_PTR kSearchBoxSubclass = 1;

LRESULT CALLBACK SearchBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* viewer = reinterpret_cast<Viewer*>(data);
    // As for the viewer's own windows: the viewer outlives what this message runs.
    const BusyScope busy(*viewer);
    try {
        switch (message) {
        case WM_GETDLGCODE:
            return DefSubclassProc(window, message, wParam, lParam) | DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_F3) {
                viewer->SearchFromBox(KeyHeld(VK_SHIFT));
                return 0;
            }
            if (wParam == VK_ESCAPE) {
                viewer->LeaveSearchBox();
                return 0;
            }
            if (wParam == 'A' && KeyHeld(VK_CONTROL)) {
                SendMessageW(window, EM_SETSEL, 0, -1);
                return 0;
            }
            break;
        case WM_CHAR:
            if (wParam == 1 || wParam == 13 || wParam == 27) return 0;  // no beep, no insertion
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
            if (viewer->MainWindow()) InvalidateRect(viewer->MainWindow(), nullptr, FALSE);
            return result;
        }
        case WM_NCDESTROY:
            RemoveWindowSubclass(window, &SearchBoxProc, kSearchBoxSubclass);
            break;
        default: break;
        }
    } catch (...) {
        return 0;  // a failed handler answers 0, as in every window of the plugin
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void Viewer::PlaceSearchBox(const RECT& rect)
{
    const int dpi = Ui.Dpi;
    if (rect.left < rect.right && !SearchBox.Valid() && MainWindow()) {
        SearchBox.Reset(CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 10, 10, MainWindow(), nullptr,
                                        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(MainWindow(), GWLP_HINSTANCE)),
                                        nullptr));
        if (const HWND field = SearchBox.Get()) {
            SetWindowSubclass(field, &SearchBoxProc, kSearchBoxSubclass, reinterpret_cast<DWORD_PTR>(this));
            const int margin = ScaleForDpi(kFieldMargin, dpi);
            SendMessageW(field, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, margin));
            SendMessageW(field, EM_LIMITTEXT, kSearchTextLimit, 0);
            RestyleSearchBox();
        }
    }
    const HWND field = SearchBox.Get();
    if (!field) return;
    if (rect.left >= rect.right) {
        if (GetFocus() == field && TextWindow()) SetFocus(TextWindow());
        ShowWindow(field, SW_HIDE);
        return;
    }
    int textHeight = 0;
    {
        WindowDc dc(MainWindow());
        SelectedObject font(dc.Get(), Ui.UiFont.Get());
        TEXTMETRICW metrics{};
        if (dc.Get() && GetTextMetricsW(dc.Get(), &metrics)) textHeight = metrics.tmHeight;
    }
    const int inset = ScaleForDpi(kFieldInset, dpi);
    const int height = textHeight + kFieldPadding;
    const int y = (rect.top + rect.bottom) / 2 - height / 2;
    MoveWindow(field, rect.left + inset, y, rect.right - rect.left - ScaleForDpi(kFieldInsets, dpi), height, TRUE);
    ShowWindow(field, SW_SHOWNA);
}

void Viewer::RestyleSearchBox()
{
    const HWND field = SearchBox.Get();
    if (!field) return;
    SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(Ui.UiFont.Get()), TRUE);
    SendMessageW(field, EM_SETCUEBANNER, 1, reinterpret_cast<LPARAM>(UiText(L"Suchen", L"Search")));
    InvalidateRect(field, nullptr, TRUE);
}

void Viewer::LeaveSearchBox()
{
    if (TextWindow()) SetFocus(TextWindow());
    if (Search == SearchFieldMode::OnDemand) {
        SearchShown = false;
        Layout();
    }
}

void Viewer::FocusSearchBox()
{
    if (Search == SearchFieldMode::OnDemand && !SearchShown && Buttons != ButtonsPlace::None) {
        SearchShown = true;
        Layout();
    }
    const HWND field = SearchBox.Get();
    if (!field || !IsWindowVisible(field)) return;
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 0, -1);
    if (MainWindow()) InvalidateRect(MainWindow(), nullptr, FALSE);
}

void Viewer::SearchFromBox(bool backward)
{
    if (!SearchBox.Valid()) return;
    wchar_t text[kSearchReadChars] = {};
    if (GetWindowTextW(SearchBox.Get(), text, kSearchReadChars) <= 0 || text[0] == 0) return;
    // Match case and whole words are never asked from the field.
    std::uint32_t flags = backward ? std::uint32_t{SearchBackwards} : 0u;
    if (SearchRegex) flags |= orlix::SearchRegex;
    // One call: from the caret, then only what that pass left out, never after a stop.
    const bool found = RunSearch(text, flags | SearchFindFirst);
    // A newer search decides the frame; a stopped one found nothing, but nothing is missing.
    if (LastStop == SearchStop::Replaced) return;
    NotFound = LastStop == SearchStop::None && (!found || (SearchRegex && RegexError));
    if (MainWindow()) InvalidateRect(MainWindow(), nullptr, FALSE);
}

}  // namespace orlix
