#pragma once
// Owners of the file, find, registry-key and thread handles that the code below the windows
// opens: each closes its handle when it goes, so no early return and no exception leaks one.
// Window and drawing handles have owners of their own in the view.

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

struct FileHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) { CloseHandle(handle); }
};

struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) { FindClose(handle); }
};

struct WorkerThreadTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle handle) { CloseHandle(handle); }
};

struct RegistryKeyTraits {
    using Handle = HKEY;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle handle) { RegCloseKey(handle); }
};

// From CreateFileW: INVALID_HANDLE_VALUE when it failed.
using FileHandle = UniqueHandle<FileHandleTraits>;
// From FindFirstFileW: INVALID_HANDLE_VALUE when nothing matched.
using FindHandle = UniqueHandle<FindHandleTraits>;
// From RegOpenKeyExW: null when it failed.
using RegistryKey = UniqueHandle<RegistryKeyTraits>;
// From CreateThread: null when it failed.
using WorkerThread = UniqueHandle<WorkerThreadTraits>;

} // namespace orlix
