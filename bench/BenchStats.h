#pragma once

// Order statistics of the latencies a benchmark measured.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

// The value at fraction p (0..1) of the sorted values, nearest rank; 0 for none.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// The least, the median and the greatest of the values as the counters name_min, name_med and name_max.
inline void reportMinMedianMax(benchmark::State &state, const std::string &name, std::vector<double> values)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    state.counters[name + "_min"] = values.front();
    state.counters[name + "_med"] = percentile(values, 0.5);
    state.counters[name + "_max"] = values.back();
}
