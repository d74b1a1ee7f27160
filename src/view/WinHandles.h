#pragma once
// Owners of every window-system handle the plugin makes: GDI objects, device contexts, an
// object selected into a DC, windows, timers, global memory and threads. Each frees its handle
// exactly once, at scope end or when replaced, so no path (exceptions included) leaks one.
//
// Each owner counts the handles it holds alive, per kind, so that tests can find leaks where
// the system cannot tell (GetGuiResources answers 0 under Wine).

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <utility>

namespace orlix {

enum class HandleKind {
    Font,
    Brush,
    Pen,
    Bitmap,
    WindowDc,   // GetDC / ReleaseDC
    MemoryDc,   // CreateCompatibleDC / DeleteDC
    Selection,  // an object selected into a DC, not yet put back
    Window,
    Timer,
    GlobalMemory,
    Thread,
    Count
};

namespace handles_detail {
inline std::atomic<int> g_live[static_cast<std::size_t>(HandleKind::Count)] = {};
inline void Track(HandleKind kind, int delta)
{
    g_live[static_cast<std::size_t>(kind)].fetch_add(delta, std::memory_order_relaxed);
}
}  // namespace handles_detail

// Handles of this kind that an owner holds right now, in the whole process.
inline int LiveHandles(HandleKind kind)
{
    return handles_detail::g_live[static_cast<std::size_t>(kind)].load(std::memory_order_relaxed);
}

// A handle freed by Free(handle) when its owner lets go of it. Move-only. Free is a plain
// function: system functions are stdcall in 32-bit builds and go through a small wrapper.
template <class Handle, HandleKind Kind, BOOL (*Free)(Handle)>
class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Handle handle) noexcept { reset(handle); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }

    // Frees the held handle and takes the new one (may be null).
    void reset(Handle handle = nullptr) noexcept
    {
        if (handle_ == handle) return;
        if (handle_) {
            Free(handle_);
            handles_detail::Track(Kind, -1);
        }
        handle_ = handle;
        if (handle_) handles_detail::Track(Kind, +1);
    }
    // Gives the handle to a new owner (the clipboard takes global memory this way).
    Handle release() noexcept
    {
        if (handle_) handles_detail::Track(Kind, -1);
        return std::exchange(handle_, nullptr);
    }

private:
    Handle handle_ = nullptr;
};

namespace handles_detail {
template <class H>
inline BOOL DeleteGdiObject(H handle) { return DeleteObject(handle); }
inline BOOL DeleteMemoryDc(HDC handle) { return DeleteDC(handle); }
inline BOOL FreeGlobal(HGLOBAL handle) { return GlobalFree(handle) == nullptr; }
inline BOOL CloseThread(HANDLE handle) { return CloseHandle(handle); }
inline BOOL DestroyOwnedWindow(HWND handle) { return IsWindow(handle) ? DestroyWindow(handle) : FALSE; }
}  // namespace handles_detail

using UniqueFont = UniqueHandle<HFONT, HandleKind::Font, handles_detail::DeleteGdiObject<HFONT>>;
using UniqueBrush = UniqueHandle<HBRUSH, HandleKind::Brush, handles_detail::DeleteGdiObject<HBRUSH>>;
using UniquePen = UniqueHandle<HPEN, HandleKind::Pen, handles_detail::DeleteGdiObject<HPEN>>;
using UniqueBitmap = UniqueHandle<HBITMAP, HandleKind::Bitmap, handles_detail::DeleteGdiObject<HBITMAP>>;
using MemoryDc = UniqueHandle<HDC, HandleKind::MemoryDc, handles_detail::DeleteMemoryDc>;
using GlobalMemory = UniqueHandle<HGLOBAL, HandleKind::GlobalMemory, handles_detail::FreeGlobal>;
// Closing a thread's handle neither stops nor waits for the thread: its owner joins it first.
using ThreadHandle = UniqueHandle<HANDLE, HandleKind::Thread, handles_detail::CloseThread>;
// A window destroyed with its owner unless something else destroyed it first.
using UniqueWindow = UniqueHandle<HWND, HandleKind::Window, handles_detail::DestroyOwnedWindow>;

// A DC of GetDC, given back with ReleaseDC. A null window gives the screen's DC.
class WindowDc {
public:
    explicit WindowDc(HWND window) noexcept : window_(window), dc_(GetDC(window))
    {
        if (dc_) handles_detail::Track(HandleKind::WindowDc, +1);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc()
    {
        if (!dc_) return;
        ReleaseDC(window_, dc_);
        handles_detail::Track(HandleKind::WindowDc, -1);
    }
    HDC get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a DC; the object it replaced goes back at scope end. A null object
// selects nothing, so a font that could not be made leaves the DC's font in place.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) noexcept
        : dc_(dc), previous_(dc && object ? SelectObject(dc, object) : nullptr)
    {
        if (previous_ == HGDI_ERROR) previous_ = nullptr;
        if (previous_) handles_detail::Track(HandleKind::Selection, +1);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject()
    {
        if (!previous_) return;
        SelectObject(dc_, previous_);
        handles_detail::Track(HandleKind::Selection, -1);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A timer of a window (or of the thread, with a null window), killed at scope end.
class ScopedTimer {
public:
    ScopedTimer() noexcept = default;
    ScopedTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC proc = nullptr) noexcept
    {
        Start(window, id, milliseconds, proc);
    }
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;
    ~ScopedTimer() { Stop(); }

    // (Re)starts the timer; false when the system refused it.
    bool Start(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC proc = nullptr) noexcept
    {
        Stop();
        const UINT_PTR got = SetTimer(window, id, milliseconds, proc);
        if (!got) return false;
        window_ = window;
        id_ = window ? id : got;  // a thread timer is known by the id the system chose
        running_ = true;
        handles_detail::Track(HandleKind::Timer, +1);
        return true;
    }
    void Stop() noexcept
    {
        if (!running_) return;
        KillTimer(window_, id_);
        handles_detail::Track(HandleKind::Timer, -1);
        window_ = nullptr;
        id_ = 0;
        running_ = false;
    }
    UINT_PTR Id() const noexcept { return id_; }
    bool Running() const noexcept { return running_; }

private:
    HWND window_ = nullptr;
    UINT_PTR id_ = 0;
    bool running_ = false;
};

}  // namespace orlix
