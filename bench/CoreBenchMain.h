#pragma once

// The main of a benchmark program that needs an application object: the
// registered benchmarks run inside one of the given class.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <tuple>

// Watchers are objects made after the application and kept for the whole run (the dialog closer of
// QtBenchMain.h is one).
template <typename Application, typename... Watchers>
int runBenchmarksInside(int argc, char **argv)
{
    Application app(argc, argv);
    [[maybe_unused]] std::tuple<Watchers...> watchers;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline int runCoreBenchmarks(int argc, char **argv)
{
    return runBenchmarksInside<QCoreApplication>(argc, argv);
}
