#pragma once
// Owners of the window-system handles the plugin makes: GDI objects, device contexts, an object
// selected into a DC, windows, menus, timers, global memory and threads (files, finds and
// registry keys are owned in uilang/SystemHandles.h, on the same template). Each frees its handle
// exactly once, at scope end or when replaced, so no path (exceptions included) leaks one.
// Outside them stay only handles that something else frees: a window bound to its WindowBase
// object, a child control or a submenu destroyed with its parent, and the engine's measuring DC,
// which GlyphWidthCache owns (engine code takes no window code).
//
// Each owner counts the handles it holds alive, per kind, so that tests can find leaks where
// the system cannot tell (GetGuiResources answers 0 under Wine).

#include "uilang/SystemHandles.h"

#include <windows.h>

#include <atomic>
#include <cstddef>

namespace orlix {

enum class HandleKind {
    Font,
    Brush,
    Pen,
    Bitmap,
    Region,
    WindowDc,   // GetDC / ReleaseDC
    MemoryDc,   // CreateCompatibleDC / DeleteDC
    Selection,  // an object selected into a DC, not yet put back
    Window,
    Timer,
    GlobalMemory,
    Thread,
    Menu,
    PrinterDc,  // CreateDCW / DeleteDC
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

// Handles counted per kind; the null handle is the invalid one.
template <class H, HandleKind Kind>
struct CountedTraits {
    using Handle = H;
    static Handle Invalid() { return nullptr; }
    static void Track(int delta) { handles_detail::Track(Kind, delta); }
};
template <class H, HandleKind Kind>
struct GdiObjectTraits : CountedTraits<H, Kind> {
    static void Close(H handle) { DeleteObject(handle); }
};
struct MemoryDcTraits : CountedTraits<HDC, HandleKind::MemoryDc> {
    static void Close(HDC handle) { DeleteDC(handle); }
};
struct PrinterDcTraits : CountedTraits<HDC, HandleKind::PrinterDc> {
    static void Close(HDC handle) { DeleteDC(handle); }
};
struct GlobalMemoryTraits : CountedTraits<HGLOBAL, HandleKind::GlobalMemory> {
    static void Close(HGLOBAL handle) { GlobalFree(handle); }
};
struct ThreadTraits : CountedTraits<HANDLE, HandleKind::Thread> {
    static void Close(HANDLE handle) { CloseHandle(handle); }
};
struct MenuTraits : CountedTraits<HMENU, HandleKind::Menu> {
    static void Close(HMENU handle) { DestroyMenu(handle); }
};
struct WindowTraits : CountedTraits<HWND, HandleKind::Window> {
    static void Close(HWND handle)
    {
        if (IsWindow(handle)) DestroyWindow(handle);
    }
};

using UniqueFont = UniqueHandle<GdiObjectTraits<HFONT, HandleKind::Font>>;
using UniqueBrush = UniqueHandle<GdiObjectTraits<HBRUSH, HandleKind::Brush>>;
using UniquePen = UniqueHandle<GdiObjectTraits<HPEN, HandleKind::Pen>>;
using UniqueBitmap = UniqueHandle<GdiObjectTraits<HBITMAP, HandleKind::Bitmap>>;
using UniqueRegion = UniqueHandle<GdiObjectTraits<HRGN, HandleKind::Region>>;
using MemoryDc = UniqueHandle<MemoryDcTraits>;
using PrinterDc = UniqueHandle<PrinterDcTraits>;
using GlobalMemory = UniqueHandle<GlobalMemoryTraits>;
// Closing a thread's handle neither stops nor waits for the thread: its owner joins it first.
using ThreadHandle = UniqueHandle<ThreadTraits>;
// A menu with its submenus, destroyed as a whole.
using UniqueMenu = UniqueHandle<MenuTraits>;
// A window destroyed with its owner unless something else destroyed it first.
using UniqueWindow = UniqueHandle<WindowTraits>;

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
    HDC Get() const noexcept { return dc_; }
    bool Valid() const noexcept { return dc_ != nullptr; }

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
