#include "uilang/FileChanges.h"

#include <windows.h>
#include <winternl.h>

#include <atomic>

namespace orlix {
namespace {

// FAT keeps write times in steps of two seconds; every other file system keeps finer ones.
constexpr std::uint64_t kStampGranularity = 2 * 10'000'000ull;  // in FILETIME units of 100 ns

constexpr DWORD kNotifyFilter =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

std::uint64_t Ticks(const FILETIME& time) { return (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

// The file index as GetFileInformationByHandle gives it, without the volume query that comes
// with that call (milliseconds each under Wine); zero where it cannot be read.
std::uint64_t FileIndexOf(HANDLE handle)
{
    using QueryInformationFile = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
    static const auto query = reinterpret_cast<QueryInformationFile>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    struct {
        LARGE_INTEGER IndexNumber;
    } info{};
    IO_STATUS_BLOCK status{};
    if (!query || query(handle, &status, &info, sizeof info, FileInternalInformation) < 0) return 0;
    return std::uint64_t(info.IndexNumber.QuadPart);
}

std::uint64_t SystemTickCount() { return GetTickCount64(); }

HANDLE SystemNotificationArm(const std::wstring& folder, DWORD filter)
{
    return FindFirstChangeNotificationW(folder.c_str(), FALSE, filter);
}

std::atomic<WatchClock> g_clock{nullptr};
std::atomic<NotificationArm> g_arm{nullptr};

std::uint64_t WatchNow()
{
    const WatchClock clock = g_clock.load();
    return clock ? clock() : SystemTickCount();
}

HANDLE ArmNotification(const std::wstring& folder)
{
    const NotificationArm arm = g_arm.load();
    return (arm ? arm : SystemNotificationArm)(folder, kNotifyFilter);
}

} // namespace

void SetFolderWatchClock(WatchClock clock) { g_clock.store(clock); }

void SetChangeNotificationArm(NotificationArm arm) { g_arm.store(arm); }

PathStamp StampOfPath(const std::wstring& path)
{
    PathStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return stamp;
    stamp.Exists = true;
    stamp.LastWriteTime = Ticks(data.ftLastWriteTime);
    stamp.CreationTime = Ticks(data.ftCreationTime);
    stamp.Size = (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return stamp;
}

PathStamp StampOfFolder(const std::wstring& folder)
{
    // Opened for its attributes only, and sharing everything, so that the user can still rename,
    // replace or remove the folder meanwhile.
    const FileHandle handle(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    FILE_BASIC_INFO basic{};
    if (!handle.Valid() || !GetFileInformationByHandleEx(handle.Get(), FileBasicInfo, &basic, sizeof basic))
        return StampOfPath(folder);
    PathStamp stamp;
    stamp.Exists = true;
    stamp.LastWriteTime = std::uint64_t(basic.LastWriteTime.QuadPart);
    stamp.CreationTime = std::uint64_t(basic.CreationTime.QuadPart);
    stamp.FileIndex = FileIndexOf(handle.Get());
    return stamp;
}

bool StampIsSettled(const PathStamp& stamp)
{
    if (!stamp.Exists) return true;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // A time ahead of the clock (another machine's share) never settles.
    return stamp.LastWriteTime + kStampGranularity < Ticks(now);
}

bool FolderWatch::NeedsListing(const std::wstring& folder)
{
    const PathStamp stamp = StampOfFolder(folder);
    const std::uint64_t now = WatchNow();
    const bool same = known_ && folder == folder_ && stamp == stamp_;
    // A clock that went back counts as a listing grown old.
    const bool recent = now >= listedAt_ && now - listedAt_ < kListingMaxAgeMs;
    bool signalled = false;
    if (same && settled_ && recent) {
        if (!stamp.Exists) return false;
        // Without a notification an edit in place could not be seen.
        signalled = !notification_.Valid() || WaitForSingleObject(notification_.Get(), 0) == WAIT_OBJECT_0;
        if (!signalled) return false;
    }
    // Armed before the caller lists, so that whatever changes after the listing's start shows.
    if (!same || !notification_.Valid()) {
        notification_.Reset(stamp.Exists ? ArmNotification(folder) : INVALID_HANDLE_VALUE);
    } else if (signalled || WaitForSingleObject(notification_.Get(), 0) == WAIT_OBJECT_0) {
        if (!FindNextChangeNotification(notification_.Get())) notification_.Reset();
    }
    folder_ = folder;
    stamp_ = stamp;
    settled_ = StampIsSettled(stamp);
    listedAt_ = now;
    known_ = true;
    return true;
}

} // namespace orlix
