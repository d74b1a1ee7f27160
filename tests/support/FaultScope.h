#pragma once
// Makes the nth visit of one fault site throw std::bad_alloc, once, while the scope lives.

#include "view/FaultHook.h"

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

}  // namespace orlix::test
