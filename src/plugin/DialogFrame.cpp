/*
 * Shared machinery of the modal boxes: CreateDialogWindow sizes, centres and creates a box and
 * darkens its title bar, then RunModalLoop pumps messages until the box sets Done or the viewer's
 * main window goes, and restores root's enabled state, activation and focus.
 * ModalBox::HandleMessage gives every box off-screen painting and hover tracking, using the box's
 * own Paint and ButtonAt. The dark title uses either the function set by SetDwmAttributeFunction
 * or a dwmapi.dll loaded only for that one call.
 */
#include "plugin/DialogFrame.h"

#include "view/Drawing.h"

#include <windowsx.h>

#include <atomic>

namespace orlix {
namespace {

// The title bar's dark mode: the documented attribute, and the one of Windows 10 before 20H1.
constexpr DWORD kDarkModeAttribute = 20;
constexpr DWORD kDarkModeAttributeBefore20H1 = 19;

constexpr int kButtonRadius = 4;

// Null means the system's function; once set, the override is used for every later title until it
// is reset.
std::atomic<DwmSetWindowAttributeFunction> g_dwmOverride{nullptr};

// A box opens rarely: the system's dwmapi.dll is loaded for the call and freed after it, so
// that unloading the plugin leaves no reference of its own behind.
class SystemDwm {
public:
    SystemDwm()
    {
        // Only the system's copy: a dwmapi.dll beside the host must not be loaded.
        wchar_t path[MAX_PATH];
        const UINT n = GetSystemDirectoryW(path, MAX_PATH);
        // The suffix needs 12 characters with its null, so n + 12 must fit in MAX_PATH; on failure
        // module_ and function_ stay null and no title is changed.
        if (n == 0 || n >= MAX_PATH - 12) return;
        wcscpy_s(path + n, MAX_PATH - n, L"\\dwmapi.dll");
        module_ = LoadLibraryW(path);
        if (module_)
            function_ = reinterpret_cast<DwmSetWindowAttributeFunction>(
                reinterpret_cast<void*>(GetProcAddress(module_, "DwmSetWindowAttribute")));
    }
    // Runs at the end of each SetDarkTitle call, so the library is loaded once per box and never
    // kept.
    ~SystemDwm()
    {
        if (module_) FreeLibrary(module_);
    }
    SystemDwm(const SystemDwm&) = delete;
    SystemDwm& operator=(const SystemDwm&) = delete;
    DwmSetWindowAttributeFunction Function() const { return function_; }

private:
    HMODULE module_ = nullptr;
    DwmSetWindowAttributeFunction function_ = nullptr;
};

void SetDarkTitleWith(DwmSetWindowAttributeFunction function, HWND window, bool dark)
{
    if (!function) return;
    const BOOL value = dark ? TRUE : FALSE;
    // The older attribute is tried only when the documented one fails.
    if (FAILED(function(window, kDarkModeAttribute, &value, sizeof(value))))
        function(window, kDarkModeAttributeBefore20H1, &value, sizeof(value));
}

void SetDarkTitle(HWND window, bool dark)
{
    if (const DwmSetWindowAttributeFunction function = g_dwmOverride.load()) {
        SetDarkTitleWith(function, window, dark);
        return;
    }
    // Created per call: the module lives only until this function returns.
    const SystemDwm dwm;
    SetDarkTitleWith(dwm.Function(), window, dark);
}

// A null box or window is never a match, so Esc and Enter in other windows reach their own
// procedures.
bool IsBoxOrChild(HWND box, HWND window) { return box && window && (window == box || IsChild(box, window)); }

}  // namespace

void SetDwmAttributeFunction(DwmSetWindowAttributeFunction function) { g_dwmOverride = function; }

LRESULT ModalBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        OffscreenPaint paint(Window());
        paint.Draw([&](HDC dc) { Paint(dc, paint.Client); });
        return 0;
    }
    case WM_ERASEBKGND:
        // Nonzero reports the background as erased, so the system does not clear it before
        // WM_PAINT copies the off-screen image.
        return 1;
    case WM_MOUSEMOVE: {
        const int hover = ButtonAt(lParam);
        // Only a change of button repaints; TrackMouseEvent then asks for one WM_MOUSELEAVE, which
        // clears the highlight when the mouse leaves the box.
        if (hover != Hover) {
            Hover = hover;
            InvalidateRect(Window(), nullptr, FALSE);
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof(track);
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = Window();
            TrackMouseEvent(&track);
        }
        return 0;
    }
    case WM_MOUSELEAVE:
        Hover = 0;
        InvalidateRect(Window(), nullptr, FALSE);
        return 0;
    case WM_CLOSE:
        Done = true;  // the loop destroys the window
        return 0;
    case WM_DESTROY:
        Done = true;
        break;
    }
    return WindowBase::HandleMessage(message, wParam, lParam);
}

HWND CreateDialogWindow(ModalBox& box, const wchar_t* className, const std::wstring& title, HWND owner, int width,
                        int height, bool dark)
{
    // Clipping its children: the box paints its whole client area, and would otherwise paint over
    // the Go-to-line field, which is not told to paint again.
    constexpr DWORD style = WS_POPUPWINDOW | WS_DLGFRAME | WS_CLIPCHILDREN;
    constexpr DWORD exStyle = WS_EX_DLGMODALFRAME;
    RECT outer{0, 0, width, height};
    // Grows the client rectangle to the outer size for the style, so the client area stays width ×
    // height.
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    const int outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
    RECT ownerRect{};
    if (owner) GetWindowRect(owner, &ownerRect);
    // Centres on the owner's rectangle: an owner spanning 100 to 900 and an outer width of 400
    // give left (100 + 900 − 400) / 2 = 300.
    const int left = (ownerRect.left + ownerRect.right - outerWidth) / 2;
    const int top = (ownerRect.top + ownerRect.bottom - outerHeight) / 2;
    const HWND window =
        box.CreateBound(exStyle, className, title.c_str(), style, left, top, outerWidth, outerHeight, owner);
    if (window) SetDarkTitle(window, dark);
    return window;
}

bool RunModalLoop(ModalBox& box, const DialogContext& context, HWND root)
{
    // EnableWindow answers whether the window was disabled already: then it stays so after.
    const bool wasDisabled = root && EnableWindow(root, FALSE);
    bool ownerGone = false;
    MSG msg;
    while (!box.Done) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that owns the thread
            break;
        }
        if (got == -1) break;
        // Esc and Enter for the box or its field go to OnEscape and OnEnter instead of being
        // dispatched, so the edit control never sees them.
        if (msg.message == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN) &&
            IsBoxOrChild(box.Window(), msg.hwnd)) {
            if (msg.wParam == VK_ESCAPE)
                box.OnEscape();
            else
                box.OnEnter();
        } else {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Checked after every message: the loop stops as soon as the main window is destroyed or
        // the viewer is waiting to be deleted.
        if ((context.MainWindow && !IsWindow(context.MainWindow)) || (context.Keeper && context.Keeper->DeletePending())) {
            ownerGone = true;
            break;
        }
    }
    // Root is enabled before the box is destroyed, so it can take activation when the box goes; a
    // root disabled before the loop stays disabled.
    if (root && IsWindow(root) && !wasDisabled) EnableWindow(root, TRUE);
    if (box.Window()) DestroyWindow(box.Window());
    if (root && IsWindow(root)) SetActiveWindow(root);
    // The focus window belongs to the viewer, so it is touched only when the owner is still there.
    if (!ownerGone && IsWindow(context.FocusWindow)) SetFocus(context.FocusWindow);
    return !ownerGone;
}

void DrawButton(HDC dc, const UiResources& ui, const RECT& rect, std::wstring_view text, bool primary, bool hover)
{
    Color fill, outline, textColor;
    if (primary) {
        // Hovering blends the accent 12% toward the bar background; fill and outline match, so the
        // primary button shows no separate border.
        fill = outline = hover ? BlendColor(ui.AccentColor, ui.BarBackground, 0.12) : ui.AccentColor;
        textColor = ui.AccentTextColor;
    } else {
        fill = hover ? ui.HoverColor : ui.ControlBackground;
        outline = BlendColor(ui.ControlBackground, ui.TextColor, ui.Dark ? 0.1 : 0.15);
        textColor = ui.TextColor;
    }
    FillRoundRect(dc, rect, ScaleForDpi(kButtonRadius, ui.Dpi), fill, outline);
    DrawTextIn(dc, text, rect, textColor, ui.UiFont.Get(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

bool MessageHits(LPARAM lParam, const RECT& rect)
{
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&rect, point) != FALSE;
}

}  // namespace orlix
