#pragma once

// The main of a benchmark program that paints: the registered benchmarks run
// inside a QApplication, offscreen unless the caller chose a platform.

#include "CoreBenchMain.h"

#include <QApplication>
#include <QCoreApplication>

inline int runQtBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarksInside<QApplication>(argc, argv);
}

// One object made on first use inside the application and deleted before the
// application goes, as project widgets need.
template <typename T> T &madeInsideTheApplication()
{
    static T *made = nullptr;
    if (!made) {
        made = new T;
        qAddPostRoutine([] {
            delete made;
            made = nullptr;
        });
    }
    return *made;
}
