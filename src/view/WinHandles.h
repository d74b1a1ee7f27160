#pragma once
// Owners of the window-system handles the plugin makes, one per kind: GDI objects, device
// contexts, an object selected into a DC, windows, menus, timers and global memory, and the lock
// of a global block (files, finds, registry keys and threads are owned in uilang/SystemHandles.h,
// on the same template). Each frees its handle exactly once, at scope end or when replaced, so no
// path (exceptions included) leaks one.
// Outside them stay the handles that something else frees (a window bound to its WindowBase
// object, a child control or a submenu destroyed with its parent) and the few that one class
// keeps for itself: GlyphWidthCache's measuring DC and font copy (the engine includes no view
// header), an open box's hook, a module loaded for a call.
//
// Fonts, bitmaps, DCs, selections, timers and global memory are counted alive per kind, so that
// tests can find leaks where the system cannot tell (GetGuiResources answers 0 under Wine).

#include "uilang/SystemHandles.h"

#include <windows.h>

#include <atomic>
#include <cstddef>

namespace orlix {

// The kinds whose owners count the handles they hold alive.
enum class HandleKind {
    Font,
    Bitmap,
    WindowDc,   // GetDC / ReleaseDC
    MemoryDc,   // CreateCompatibleDC / DeleteDC
    Selection,  // an object selected into a DC, not yet put back
    Timer,
    GlobalMemory,
    Count
};

namespace handles_detail {
inline std::atomic<int> g_live[static_cast<std::size_t>(HandleKind::Count)] = {};
inline void Track(HandleKind kind, int delta)
{
    g_live[static_cast<std::size_t>(kind)].fetch_add(delta, std::memory_order_relaxed);
}
inline void DestroyLiveWindow(HWND window)
{
    if (IsWindow(window)) DestroyWindow(window);
}
}  // namespace handles_detail

// Handles of this kind that an owner holds right now, in the whole process.
inline int LiveHandles(HandleKind kind)
{
    return handles_detail::g_live[static_cast<std::size_t>(kind)].load(std::memory_order_relaxed);
}

// Traits of a handle that free gives back, counted in LiveHandles(Kind).
template <class H, auto Free, HandleKind Kind>
struct CountedFreedBy : FreedBy<H, Free> {
    static void Track(int delta) { handles_detail::Track(Kind, delta); }
};

using UniqueFont = UniqueHandle<CountedFreedBy<HFONT, &DeleteObject, HandleKind::Font>>;
using UniqueBitmap = UniqueHandle<CountedFreedBy<HBITMAP, &DeleteObject, HandleKind::Bitmap>>;
using UniqueBrush = UniqueHandle<FreedBy<HBRUSH, &DeleteObject>>;
using UniquePen = UniqueHandle<FreedBy<HPEN, &DeleteObject>>;
using UniqueRegion = UniqueHandle<FreedBy<HRGN, &DeleteObject>>;
using MemoryDc = UniqueHandle<CountedFreedBy<HDC, &DeleteDC, HandleKind::MemoryDc>>;
// From CreateDCW.
using PrinterDc = UniqueHandle<FreedBy<HDC, &DeleteDC>>;
using GlobalMemory = UniqueHandle<CountedFreedBy<HGLOBAL, &GlobalFree, HandleKind::GlobalMemory>>;
// A menu with its submenus, destroyed as a whole.
using UniqueMenu = UniqueHandle<FreedBy<HMENU, &DestroyMenu>>;
// A window destroyed with its owner unless something else destroyed it first.
using UniqueWindow = UniqueHandle<FreedBy<HWND, &handles_detail::DestroyLiveWindow>>;

// The memory of a global block, locked for a scope; null when there is no block or it cannot be
// locked.
template <class T>
class LockedMemory {
public:
    explicit LockedMemory(HGLOBAL memory) noexcept
        : memory_(memory), data_(memory ? static_cast<T*>(GlobalLock(memory)) : nullptr)
    {
    }
    LockedMemory(const LockedMemory&) = delete;
    LockedMemory& operator=(const LockedMemory&) = delete;
    ~LockedMemory()
    {
        if (data_) GlobalUnlock(memory_);
    }
    T* Get() const noexcept { return data_; }

private:
    HGLOBAL memory_;
    T* data_;
};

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
