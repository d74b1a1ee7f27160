#pragma once
// Wall-clock timing of one call and the median of several, for the window workloads.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace orlix::bench {

inline double Ms(const std::function<void()>& work)
{
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace orlix::bench
