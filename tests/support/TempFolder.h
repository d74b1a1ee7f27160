#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of the test, and helpers to fill it with files.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace orlix::test {

inline void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path);
            else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

class TempFolder {
public:
    TempFolder()
    {
        wchar_t base[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, base);
        static unsigned counter = 0;
        for (;;) {
            path_ = std::wstring(base) + L"orlix-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(++counter);
            if (CreateDirectoryW(path_.c_str(), nullptr)) break;
        }
    }
    ~TempFolder() { RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, without a trailing separator.
    const std::wstring& Path() const { return path_; }

    // Creates the sub-folder (and its parents) and returns its full path.
    std::wstring Folder(const std::wstring& relative) const
    {
        std::wstring path = path_;
        size_t start = 0;
        while (start < relative.size()) {
            size_t end = relative.find_first_of(L"\\/", start);
            if (end == std::wstring::npos) end = relative.size();
            path += L"\\" + relative.substr(start, end - start);
            CreateDirectoryW(path.c_str(), nullptr);
            start = end + 1;
        }
        return path;
    }

    // Writes the bytes to the file (relative to the folder) and returns its full path.
    std::wstring Write(const std::wstring& relative, std::string_view bytes) const
    {
        const std::wstring path = path_ + L"\\" + relative;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return path;
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD wrote = 0;
            const DWORD piece = DWORD(std::min<size_t>(bytes.size() - done, 1u << 24));
            if (!WriteFile(file, bytes.data() + done, piece, &wrote, nullptr) || wrote == 0) break;
            done += wrote;
        }
        CloseHandle(file);
        return path;
    }

private:
    std::wstring path_;
};

// Sets the last-write time of a file or folder to hoursBack hours before now, as if it had been
// made long ago: only a later change gives it a new time.
inline bool SetWriteTimeHoursBack(const std::wstring& path, int hoursBack)
{
    const HANDLE handle = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{};
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart -= std::uint64_t(hoursBack) * 3600 * 10000000ull;
    FILETIME back{t.LowPart, t.HighPart};
    const bool done = SetFileTime(handle, nullptr, nullptr, &back) != FALSE;
    CloseHandle(handle);
    return done;
}

// A UTF-8 copy of a wide string, for writing text fixtures.
inline std::string Utf8(std::wstring_view text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace orlix::test
