#pragma once
// The base of every Orlix window object. One static window procedure serves all classes: it
// binds the object at WM_NCCREATE from the creation parameter, keeps it in GWLP_USERDATA and
// hands each message to the object. No exception leaves it: a handler that throws answers 0,
// except that a throw at WM_NCCREATE or WM_CREATE makes the creation fail and a throw at
// WM_PAINT validates the region first.
//
// An object that its window owns is freed after WM_NCDESTROY. Every message holds a BusyScope on
// the object (or on the one that holds it) while it is handled, and so does a nested loop run
// from outside a message: a window destroyed meanwhile only marks the object, and the outermost
// scope frees it as it ends, once no handler is left to touch it.

#include <windows.h>

namespace orlix {

class WindowBase {
public:
    enum class Lifetime {
        Borrowed,       // lives elsewhere (embedded in another object, or on a caller's stack)
        OwnedByWindow,  // allocated with new and freed after its window's WM_NCDESTROY
    };

    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;
    // Unbinds a window that is still alive, so that its later messages find no object.
    virtual ~WindowBase();

    HWND Window() const noexcept { return window_; }

    // CreateWindowExW with this object as the creation parameter; null on failure, and then the
    // object stays its caller's to free, even when it owns its window. The class must have
    // Procedure as its window procedure.
    HWND CreateBound(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu = nullptr);

    // The window procedure of every Orlix class.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

    // The object bound to a window made with Procedure; the caller has checked the window's
    // class, since other windows keep their own data in GWLP_USERDATA.
    static WindowBase* FromWindow(HWND window) noexcept;

    // Destroys the bound window and keeps the object, even one its window owns: for a creation
    // that fails once its window exists. The object is then its caller's to free.
    void DestroyKeepingObject() noexcept;

    // The window is gone and the delete waits for the last BusyScope.
    bool DeletePending() const noexcept { return deletePending_; }

protected:
    explicit WindowBase(Lifetime lifetime = Lifetime::Borrowed) noexcept : lifetime_(lifetime) {}

    // One message of the bound window, WM_NCCREATE and WM_NCDESTROY included. The default
    // answers with DefWindowProcW.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // After WM_NCDESTROY, once the window is unbound; an owned object is freed right after.
    virtual void OnWindowGone() noexcept {}
    // The object whose life holds this one's (an object embedded in another names the other):
    // each message keeps it busy while it is handled.
    virtual WindowBase& Holder() noexcept { return *this; }

    LRESULT DefaultProcedure(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return DefWindowProcW(window_, message, wParam, lParam);
    }

private:
    friend class BusyScope;
    LRESULT FinalDestroy(HWND window, WPARAM wParam, LPARAM lParam) noexcept;
    void DeleteOrMark() noexcept;

    HWND window_ = nullptr;
    Lifetime lifetime_;
    int busy_ = 0;
    bool deletePending_ = false;
};

// Marks a WindowBase as in use for the scope's life. After a nested loop the caller asks Gone():
// when true, the window went meanwhile and the caller returns at once, doing nothing more with
// the object; the outermost scope frees it as it ends.
class BusyScope {
public:
    explicit BusyScope(WindowBase& object) noexcept : object_(&object) { ++object_->busy_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    ~BusyScope();

    bool Gone() const noexcept { return object_->deletePending_; }

private:
    WindowBase* object_;
};

}  // namespace orlix
