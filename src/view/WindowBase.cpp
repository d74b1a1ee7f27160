#include "view/WindowBase.h"

#include "uilang/PluginModule.h"
#include "view/ViewTestSeams.h"

namespace orlix {

namespace {

// The answer to a message whose handler threw. A failed creation message makes the creation
// fail, so that its caller hears of it; a failed paint validates its region, or the system
// would send it again forever; everything else answers 0.
LRESULT FailedAnswer(HWND window, UINT message) noexcept
{
    switch (message) {
    case WM_NCCREATE: return FALSE;
    case WM_CREATE: return -1;
    case WM_PAINT: ValidateRect(window, nullptr); return 0;
    default: return 0;
    }
}

}  // namespace

WindowBase::~WindowBase()
{
    if (window_ && IsWindow(window_) && FromWindow(window_) == this) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
}

HWND WindowBase::CreateBound(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x,
                             int y, int width, int height, HWND parent, HMENU menu)
{
    // A creation that fails after WM_NCCREATE still ends in WM_NCDESTROY, which then only marks
    // the object: the scope frees it as this returns, once nothing here touches it any more.
    const BusyScope busy(Holder());
    // The procedure reads the parameter back as a WindowBase*: pass exactly that pointer.
    const HWND window = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menu,
                                        static_cast<HINSTANCE>(PluginModuleHandle()), static_cast<WindowBase*>(this));
    if (!window) {
        window_ = nullptr;
        Release();
    }
    return window;
}

WindowBase* WindowBase::FromWindow(HWND window) noexcept
{
    return window ? reinterpret_cast<WindowBase*>(GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
}

LRESULT WindowBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefaultProcedure(message, wParam, lParam);
}

LRESULT CALLBACK WindowBase::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    WindowBase* self = nullptr;
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        self = create ? static_cast<WindowBase*>(create->lpCreateParams) : nullptr;
        if (self) {
            self->window_ = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    } else {
        self = FromWindow(window);
    }
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO) and after the unbinding have no object.
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    // Whatever the handler runs (a box, a menu, a host that destroys the window), the object
    // outlives it: a delete waits for the outermost message to return.
    const BusyScope busy(self->Holder());
    if (message == WM_NCDESTROY) return self->FinalDestroy(window, wParam, lParam);
    try {
        if (message == WM_NCCREATE || message == WM_CREATE) FaultPoint(FaultSite::WindowCreate);
        return self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        return FailedAnswer(window, message);
    }
}

LRESULT WindowBase::FinalDestroy(HWND window, WPARAM wParam, LPARAM lParam) noexcept
{
    LRESULT result = 0;
    try {
        result = HandleMessage(WM_NCDESTROY, wParam, lParam);
    } catch (...) {
        result = DefWindowProcW(window, WM_NCDESTROY, wParam, lParam);
    }
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    window_ = nullptr;
    OnWindowGone();
    Release();
    return result;
}

void WindowBase::Release() noexcept
{
    if (&Holder() != this) return;
    if (busy_ > 0)
        deletePending_ = true;
    else
        delete this;
}

BusyScope::~BusyScope()
{
    if (--object_->busy_ == 0 && object_->deletePending_) delete object_;
}

}  // namespace orlix
