#pragma once
// Wall-clock timing of one call and the median of several, for the window workloads, and the
// line that prints a figure next to its target.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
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

inline void Report(const std::string& workload, const std::string& phase, double first, double median,
                   const char* target)
{
    std::printf("%-28s %-26s first %8.2f ms  median %8.3f ms   target %s\n", workload.c_str(), phase.c_str(), first,
                median, target);
    std::fflush(stdout);
}

}  // namespace orlix::bench
