#pragma once
// Owners of the file, find and registry-key handles that the code below the windows opens: each
// closes its handle when it goes, so no early return and no exception leaks one. Window and
// drawing handles have owners of their own in the view.

#include <windows.h>

namespace orlix {

template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle()
    {
        if (Valid()) Traits::Close(handle_);
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    bool Valid() const { return handle_ != Traits::Invalid(); }
    Handle Get() const { return handle_; }

private:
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

} // namespace orlix
