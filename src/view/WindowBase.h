#pragma once
// The base of every Orlix window object. One static window procedure serves all classes: it
// binds the object at WM_NCCREATE from the creation parameter, keeps it in GWLP_USERDATA and
// hands each message to the object. No exception leaves it: a handler that throws answers 0,
// except that a throw at WM_NCCREATE or WM_CREATE makes the creation fail and a throw at
// WM_PAINT validates the region first.
//
// One rule of life: from CreateBound on, the window owns its object, made with new. The object
// is freed after the window's WM_NCDESTROY, and also when the creation fails, whether the window
// never existed or went again at once. An object that lives inside another (its Holder, as the
// text view inside its viewer) is part of that one: its window only binds it, and the holder's
// own window frees them both. Every message holds a BusyScope on the holder while it is handled,
// and so does a nested loop run from outside a message: a window destroyed meanwhile only marks
// the object, and the outermost scope frees it as it ends, once no handler is left to touch it.

#include <windows.h>

namespace orlix {

class WindowBase {
public:
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;
    // Unbinds a window that is still alive, so that its later messages find no object.
    virtual ~WindowBase();

    HWND Window() const noexcept { return window_; }

    // CreateWindowExW with this object as the creation parameter, and the object handed to the
    // window. Null on failure: the object is then freed as this returns (or as the outermost
    // BusyScope that its caller holds ends), unless it is part of another. The class must have
    // Procedure as its window procedure.
    HWND CreateBound(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu = nullptr);

    // The window procedure of every Orlix class.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

    // The object bound to a window made with Procedure; the caller has checked the window's
    // class, since other windows keep their own data in GWLP_USERDATA.
    static WindowBase* FromWindow(HWND window) noexcept;

    // The window is gone and the delete waits for the last BusyScope.
    bool DeletePending() const noexcept { return deletePending_; }

protected:
    WindowBase() noexcept = default;

    // One message of the bound window, WM_NCCREATE and WM_NCDESTROY included. The default
    // answers with DefWindowProcW.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // After WM_NCDESTROY, once the window is unbound; the object is freed right after, unless it
    // is part of another.
    virtual void OnWindowGone() noexcept {}
    // The object whose life holds this one's: itself, or the object this one is part of. Each
    // message keeps the holder busy while it is handled.
    virtual WindowBase& Holder() noexcept { return *this; }

    LRESULT DefaultProcedure(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return DefWindowProcW(window_, message, wParam, lParam);
    }

    // The window that owns this object went, or will never come (a creation that fails before
    // CreateBound): the object is freed, at once or as the last BusyScope ends. Nothing for a
    // part of another object.
    void Release() noexcept;

private:
    friend class BusyScope;
    LRESULT FinalDestroy(HWND window, WPARAM wParam, LPARAM lParam) noexcept;

    HWND window_ = nullptr;
    int busy_ = 0;
    bool deletePending_ = false;
};

// Marks a WindowBase as in use for the scope's life. After a nested loop the caller asks
// DeletePending(): when true, the window went meanwhile and the caller returns at once, doing
// nothing more with the object; the outermost scope frees it as it ends.
class BusyScope {
public:
    explicit BusyScope(WindowBase& object) noexcept : object_(&object) { ++object_->busy_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    ~BusyScope();

    bool DeletePending() const noexcept { return object_->deletePending_; }

private:
    WindowBase* object_;
};

}  // namespace orlix
