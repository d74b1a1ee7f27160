#pragma once
// Owners of the file, find, change-notification, registry-key and thread handles, one per kind:
// each closes its handle when it goes, so no early return and no exception leaks one. The view
// builds its window and drawing handles' owners on the same template (view/WinHandles.h).

#include <windows.h>

namespace orlix {

// Traits give the Handle type, its Invalid() value and Close(handle); traits that also have
// Track(delta) are told of every handle taken (+1) and let go (-1), for leak counts.
template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) noexcept { Reset(handle); }
    ~UniqueHandle() { Reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = Traits::Invalid(); }
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            handle_ = other.handle_;
            other.handle_ = Traits::Invalid();
        }
        return *this;
    }

    bool Valid() const { return handle_ != Traits::Invalid(); }
    Handle Get() const { return handle_; }

    // Closes the held handle and takes the new one (may be invalid).
    void Reset(Handle handle = Traits::Invalid()) noexcept
    {
        if (handle == handle_) return;
        if (Valid()) {
            Traits::Close(handle_);
            Track(-1);
        }
        handle_ = handle;
        if (Valid()) Track(+1);
    }
    // Hands the handle to a new owner (the clipboard takes global memory this way).
    Handle Release() noexcept
    {
        if (Valid()) Track(-1);
        const Handle handle = handle_;
        handle_ = Traits::Invalid();
        return handle;
    }

private:
    static void Track(int delta) noexcept
    {
        if constexpr (requires { Traits::Track(delta); }) Traits::Track(delta);
    }

    Handle handle_ = Traits::Invalid();
};

// Traits of a handle that free gives back, null when there is none.
template <class H, auto Free>
struct FreedBy {
    using Handle = H;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle handle) { Free(handle); }
};
// The same for the handles of calls that answer INVALID_HANDLE_VALUE when they make none.
template <auto Free>
struct FreedByInvalidIsNone : FreedBy<HANDLE, Free> {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
};

// From CreateFileW.
using FileHandle = UniqueHandle<FreedByInvalidIsNone<&CloseHandle>>;
// From FindFirstFileW: invalid when nothing matched.
using FindHandle = UniqueHandle<FreedByInvalidIsNone<&FindClose>>;
// From FindFirstChangeNotificationW.
using ChangeNotification = UniqueHandle<FreedByInvalidIsNone<&FindCloseChangeNotification>>;
// From RegOpenKeyExW: null when it failed.
using RegistryKey = UniqueHandle<FreedBy<HKEY, &RegCloseKey>>;
// From CreateThread: null when it failed. Closing the handle neither stops nor waits for the
// thread: its owner joins it first.
using WorkerThread = UniqueHandle<FreedBy<HANDLE, &CloseHandle>>;

} // namespace orlix
