#pragma once
// Helpers of the beautifier tests: running a formatter the way the formatted view does, and
// checking that hostile input costs time linear in its size.

#include "engine/FormatWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace orlix::test {

// The formatted view drops the line end after the last line.
inline std::wstring WithoutFinalLf(std::wstring s)
{
    if (!s.empty() && s.back() == L'\n') s.pop_back();
    return s;
}

// Reads a fixture file (ASCII or UTF-8 without anything beyond Latin-1 that matters) as wide text.
inline std::wstring ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(ORLIX_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::wstring(bytes.begin(), bytes.end());
}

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
