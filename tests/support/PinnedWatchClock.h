#pragma once
// Stands in for the clock by which the folder watches tell a listing's age while it lives: time
// passes only when the test says, so a slow machine cannot make a listing old.

#include "uilang/FileChanges.h"

#include <cstdint>

namespace orlix::test {

class PinnedWatchClock {
public:
    PinnedWatchClock()
    {
        now_ = kStartMs;
        SetFolderWatchClock(&Now);
    }
    ~PinnedWatchClock() { SetFolderWatchClock(nullptr); }
    PinnedWatchClock(const PinnedWatchClock&) = delete;
    PinnedWatchClock& operator=(const PinnedWatchClock&) = delete;

    void Advance(std::uint64_t ms) { now_ += ms; }

private:
    static constexpr std::uint64_t kStartMs = 1'000'000;
    static std::uint64_t Now() { return now_; }
    static inline std::uint64_t now_ = kStartMs;
};

} // namespace orlix::test
