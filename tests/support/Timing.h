#pragma once
// Growth checks for hostile inputs: a cost that must grow linearly with the input. A check never
// asserts a time. It compares runs at 16n with 16 times as many runs at n, which take about as
// long for a linear cost (ratio 1) and 16 times less for a quadratic one, so that a loaded
// machine slows both sides alike; of each side the best of several rounds counts, since load
// only adds time. Both sides are repeated until the small one takes well above the clock's and
// the scheduler's noise, and a ratio over the bound is measured again before it fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>

namespace orlix::test {

// How much larger the large input is; how many times the small one runs.
inline constexpr size_t kGrowthFactor = 16;
// Between linear's 1 and quadratic's 16, with room for the cache misses of a larger input,
// which a loaded machine makes worse (up to about 3.5 seen).
inline constexpr double kLinearBound = 6.0;
// The small side's least duration: many scheduler slices, far above the clock's resolution.
inline constexpr double kGrowthFloorSeconds = 0.02;
inline constexpr int kGrowthRounds = 3;
inline constexpr int kGrowthRoundsAgain = 7;

// Seconds that one call of run takes.
inline double SecondsOf(const std::function<void()>& run)
{
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Growth {
    int Times = 1;         // runs at 16n a round; 16 times as many at n
    double Small = 1e300;  // seconds of the runs at n, the best round
    double Large = 1e300;  // seconds of the runs at 16n, the best round
    double Ratio() const { return Large / std::max(Small, 1e-9); }
};

// Builds the work for an input of size n; the work may be run any number of times, also after
// the next one was built.
using GrowthWork = std::function<std::function<void()>(size_t n)>;

// Measures the growth from n to 16n; times (0: found here) is how often the large run repeats.
inline Growth MeasureGrowth(size_t n, const GrowthWork& prepare, int rounds, int times = 0)
{
    const std::function<void()> small = prepare(n);
    const std::function<void()> large = prepare(kGrowthFactor * n);
    Growth g;
    g.Times = std::max(times, 1);
    const auto smallSide = [&] {
        for (size_t i = 0; i < kGrowthFactor * g.Times; ++i) small();
    };
    const auto largeSide = [&] {
        for (int i = 0; i < g.Times; ++i) large();
    };
    double t = SecondsOf(smallSide);
    while (times == 0 && t < kGrowthFloorSeconds && g.Times < (1 << 16)) {
        g.Times *= 2;
        t = SecondsOf(smallSide);
    }
    g.Small = t;
    for (int r = 0; r < rounds; ++r) {
        g.Large = std::min(g.Large, SecondsOf(largeSide));
        // Far beyond any noise: measuring again only costs time.
        if (g.Ratio() > 4 * kLinearBound && g.Large > 2.0) break;
        g.Small = std::min(g.Small, SecondsOf(smallSide));
    }
    return g;
}

// The work built by prepare grows linearly from n to 16n.
inline Growth ExpectLinearAt(const char* what, size_t n, const GrowthWork& prepare)
{
    Growth g = MeasureGrowth(n, prepare, kGrowthRounds);
    if (g.Ratio() >= kLinearBound && g.Ratio() <= 4 * kLinearBound) {
        const Growth again = MeasureGrowth(n, prepare, kGrowthRoundsAgain, g.Times);
        g.Small = std::min(g.Small, again.Small);
        g.Large = std::min(g.Large, again.Large);
    }
    EXPECT_LT(g.Ratio(), kLinearBound) << what << ": " << kGrowthFactor * g.Times << " runs at " << n << " took "
                                       << g.Small << " s, " << g.Times << " at " << kGrowthFactor * n << " "
                                       << g.Large << " s";
    return g;
}

// The same for work(n) that builds its input itself, as part of the cost.
inline Growth ExpectLinear(const char* what, size_t n, const std::function<void(size_t)>& work)
{
    return ExpectLinearAt(what, n, [&work](size_t size) { return [&work, size] { work(size); }; });
}

// The cost of large against small, each repeated until small takes the floor, as the best of
// several rounds of each: about 1 for work that must cost the same whatever differs.
inline double CostRatio(const std::function<void()>& small, const std::function<void()>& large)
{
    int times = 1;
    const auto repeated = [&times](const std::function<void()>& work) {
        return [&times, &work] {
            for (int i = 0; i < times; ++i) work();
        };
    };
    double a = SecondsOf(repeated(small));
    while (a < kGrowthFloorSeconds && times < (1 << 20)) {
        times *= 2;
        a = SecondsOf(repeated(small));
    }
    double b = 1e300;
    for (int r = 0; r < kGrowthRoundsAgain; ++r) {
        b = std::min(b, SecondsOf(repeated(large)));
        a = std::min(a, SecondsOf(repeated(small)));
    }
    return b / std::max(a, 1e-9);
}

} // namespace orlix::test
