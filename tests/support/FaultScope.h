#pragma once
// Makes the nth visit of one fault site throw std::bad_alloc, once, while the scope lives; or
// counts the visits of sites while a SiteVisits lives. One of them at a time.

#include "view/ViewTestSeams.h"

#include <array>
#include <new>

namespace orlix::test {

class FaultScope {
public:
    explicit FaultScope(FaultSite site, int nth = 1)
    {
        Site() = site;
        Left() = nth;
        Thrown() = 0;
        SetFaultHookForTesting(&Hook);
    }
    ~FaultScope() { SetFaultHookForTesting(nullptr); }
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;

    // Whether the fault was thrown.
    bool Hit() const { return Thrown() > 0; }

private:
    static FaultSite& Site()
    {
        static FaultSite site = FaultSite::Paint;
        return site;
    }
    static int& Left()
    {
        static int left = 0;
        return left;
    }
    static int& Thrown()
    {
        static int thrown = 0;
        return thrown;
    }
    static void Hook(FaultSite site)
    {
        if (site != Site() || Left() <= 0 || --Left() > 0) return;
        ++Thrown();
        throw std::bad_alloc();
    }
};

class SiteVisits {
public:
    SiteVisits()
    {
        for (int& n : Counts()) n = 0;
        SetFaultHookForTesting(&Hook);
    }
    ~SiteVisits() { SetFaultHookForTesting(nullptr); }
    SiteVisits(const SiteVisits&) = delete;
    SiteVisits& operator=(const SiteVisits&) = delete;

    // The visits of site since the scope began.
    int operator[](FaultSite site) const { return Counts()[static_cast<int>(site)]; }

private:
    static constexpr int kSites = static_cast<int>(FaultSite::ScrollMove) + 1;
    static std::array<int, kSites>& Counts()
    {
        static std::array<int, kSites> counts{};
        return counts;
    }
    static void Hook(FaultSite site) { ++Counts()[static_cast<int>(site)]; }
};

}  // namespace orlix::test
