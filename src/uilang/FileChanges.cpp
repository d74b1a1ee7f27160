#include "uilang/FileChanges.h"

#include <windows.h>

namespace orlix {
namespace {

// FAT keeps write times in steps of two seconds; every other file system keeps finer ones.
constexpr std::uint64_t kStampGranularity = 2 * 10'000'000ull;  // in FILETIME units of 100 ns

constexpr DWORD kNotifyFilter =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

std::uint64_t Ticks(const FILETIME& time) { return (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

} // namespace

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
    const PathStamp stamp = StampOfPath(folder);
    const bool same = known_ && folder == folder_ && stamp == stamp_;
    bool signalled = false;
    if (same && settled_) {
        if (!stamp.Exists) return false;
        // Without a notification an edit in place could not be seen.
        signalled = !notification_.Valid() || WaitForSingleObject(notification_.Get(), 0) == WAIT_OBJECT_0;
        if (!signalled) return false;
    }
    // Armed before the caller lists, so that whatever changes after the listing's start shows.
    if (!same || !notification_.Valid()) {
        notification_.Reset(stamp.Exists ? FindFirstChangeNotificationW(folder.c_str(), FALSE, kNotifyFilter)
                                         : INVALID_HANDLE_VALUE);
    } else if (signalled || WaitForSingleObject(notification_.Get(), 0) == WAIT_OBJECT_0) {
        if (!FindNextChangeNotification(notification_.Get())) notification_.Reset();
    }
    folder_ = folder;
    stamp_ = stamp;
    settled_ = StampIsSettled(stamp);
    known_ = true;
    return true;
}

} // namespace orlix
