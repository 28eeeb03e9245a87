#pragma once

// The largest sizes of a benchmark program run only when "--largest" is given, so that a run with the default
// arguments ends in a few minutes and gives the figures of its other sizes side by side.

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>

// Takes "--largest" out of the arguments before Google Benchmark reads them and, when it was there, registers
// the largest sizes with `registerLargest`.
inline void registerLargestSizesWhenAsked(int &argc, char **argv, const std::function<void()> &registerLargest)
{
    bool asked = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--largest") == 0)
            asked = true;
        else
            argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    argc = kept;
    if (asked)
        registerLargest();
}
