#pragma once

// The main of a benchmark program that paints: the registered benchmarks run
// inside a QApplication, offscreen unless the caller chose a platform.

#include "CoreBenchMain.h"

#include <QApplication>

inline int runQtBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarksInside<QApplication>(argc, argv);
}
