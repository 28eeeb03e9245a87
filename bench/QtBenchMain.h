#pragma once

// The main of a benchmark program that paints: the registered benchmarks run
// inside a QApplication, offscreen unless the caller chose a platform.

#include "CoreBenchMain.h"

#include <QApplication>
#include <QCoreApplication>

#include <UnansweredDialogWatch.h>

#include <cstdio>

// A benchmark never waits for a person: a modal dialog that the benchmark's own code leaves open for two
// seconds is written to standard error and closed, so the run goes on (and the benchmark reports its error).
class UnansweredDialogCloser : public UnansweredDialogWatch
{
public:
    UnansweredDialogCloser()
        : UnansweredDialogWatch(2000, [](const QString &dialog) {
            std::fprintf(stderr, "benchmark: closed a dialog nobody answered: %s\n", qPrintable(dialog));
        })
    {
    }
};

inline int runQtBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarksInside<QApplication, UnansweredDialogCloser>(argc, argv);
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
