#pragma once
// Whether a file or a folder may have changed since it was last read, so that what was read
// from it can be kept until it does. A change shows in the stamp of the path (its attributes),
// except one made within the file system's time granularity of the stamp: a stamp is trusted
// only once its write time lies further back than that.

#include "uilang/SystemHandles.h"

#include <cstdint>
#include <string>

namespace orlix {

struct PathStamp {
    bool Exists = false;
    std::uint64_t LastWriteTime = 0;  // FILETIME
    std::uint64_t CreationTime = 0;
    std::uint64_t Size = 0;
    // The file index where it was read, zero otherwise: a folder replaced by a copy that kept
    // its times differs only here. (A path stays on its volume unless a drive is mapped anew,
    // which a listing grown old catches.)
    std::uint64_t FileIndex = 0;
    bool operator==(const PathStamp&) const = default;
};

// The stamp of what is at path now, without its file index; Exists is false when its attributes
// cannot be read.
PathStamp StampOfPath(const std::wstring& path);

// The stamp of a folder with its file index and without a size; as StampOfPath gives it where
// the folder cannot be opened for that.
PathStamp StampOfFolder(const std::wstring& folder);

// True when a later change of the path must give it a different stamp: nothing is there, or its
// write time is older than the coarsest time granularity of a file system, by the system clock.
bool StampIsSettled(const PathStamp& stamp);

// A listing older than this is made again though no stamp or notification told of a change: a
// share may deliver no notifications, and a change may leave every stamp as it was. Short enough
// that a saved definition is soon seen, long enough that a run of opens lists a folder once.
constexpr std::uint64_t kListingMaxAgeMs = 5000;

// The steady clock in milliseconds by which a listing's age is told: the system's tick count
// unless a test sets its own (null puts it back).
using WatchClock = std::uint64_t (*)();
void SetFolderWatchClock(WatchClock clock);

// Arms a change notification on a folder: FindFirstChangeNotificationW unless a test sets its
// own, one that never fires as on a share without notifications (null puts it back).
using NotificationArm = HANDLE (*)(const std::wstring& folder, DWORD filter);
void SetChangeNotificationArm(NotificationArm arm);

// Tells whether a listing of one folder may differ from the last one. Adding, removing or
// renaming an entry changes the folder's own stamp, and another folder put in its place has
// another file index; a file rewritten in place changes neither, so a change notification on the
// folder reports that (it may arrive a moment after the change, so such an edit is seen by the
// first question after it has arrived). Whatever none of them shows is seen once the listing is
// older than kListingMaxAgeMs.
class FolderWatch {
public:
    // True when the folder (ending in a separator) must be listed: always for the first question
    // and for another folder. The caller then lists it; changes from here on count for the next
    // question.
    bool NeedsListing(const std::wstring& folder);
    // The next question answers true: the listing that the last one asked for was not kept.
    void Forget() { known_ = false; }

private:
    std::wstring folder_;
    PathStamp stamp_;
    bool known_ = false;
    bool settled_ = false;
    std::uint64_t listedAt_ = 0;  // by the watch clock
    ChangeNotification notification_;
};

} // namespace orlix
