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
    bool operator==(const PathStamp&) const = default;
};

// The stamp of what is at path now; Exists is false when its attributes cannot be read.
PathStamp StampOfPath(const std::wstring& path);

// True when a later change of the path must give it a different stamp: nothing is there, or its
// write time is older than the coarsest time granularity of a file system, by the system clock.
bool StampIsSettled(const PathStamp& stamp);

struct ChangeNotificationTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) { FindCloseChangeNotification(handle); }
};
using ChangeNotification = UniqueHandle<ChangeNotificationTraits>;

// Tells whether a listing of one folder may differ from the last one. Adding, removing or
// renaming an entry changes the folder's own stamp; a file rewritten in place does not, so a
// change notification on the folder reports that (it may arrive a moment after the change, so
// such an edit is seen by the first question after it has arrived).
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
    ChangeNotification notification_;
};

} // namespace orlix
