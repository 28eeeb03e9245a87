#pragma once

// The main of a benchmark program that needs an application object: the
// registered benchmarks run inside one of the given class.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

template <typename Application>
int runBenchmarksInside(int argc, char **argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline int runCoreBenchmarks(int argc, char **argv)
{
    return runBenchmarksInside<QCoreApplication>(argc, argv);
}
