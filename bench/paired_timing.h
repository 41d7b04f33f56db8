// Timing helpers for benchmarks that time two implementations in turn, once
// each per iteration, and report medians, so that a change of the host's
// speed during the run slows both alike.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

template <class Work> double seconds_taken(Work work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
