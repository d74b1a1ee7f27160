#pragma once
// Timing checks for hostile inputs: a cost that must grow linearly with the input.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace orlix::test {

// Best of two runs, in seconds.
template <class F>
double SecondsOf(F&& run)
{
    double best = 1e9;
    for (int i = 0; i < 2; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        best = std::min(best, d.count());
    }
    return best;
}

// Runs work(n) and work(4n): a linear cost grows about 4 times, a quadratic one 16 times.
// The bound is loose because the machine is shared and noisy.
template <class F>
void ExpectLinear(const char* what, size_t n, F&& work)
{
    const double small = SecondsOf([&] { work(n); });
    const double large = SecondsOf([&] { work(4 * n); });
    EXPECT_LT(large, 10.0 * small + 0.05) << what << ": " << small << " s, then " << large << " s";
    EXPECT_LT(large, 20.0) << what;
}

} // namespace orlix::test
