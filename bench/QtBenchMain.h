#pragma once

// The main of a benchmark program that paints: the registered benchmarks run
// inside a QApplication, offscreen unless the caller chose a platform.

#include "CoreBenchMain.h"

#include <QApplication>
#include <QCoreApplication>

#include <UnansweredDialogWatch.h>

#include <cstdio>
#include <unistd.h>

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

// The main of a benchmark that opens the IDE's main window, whose welcome page is a web view: its settings under
// the benchmark's own application name, the web view's software path, its sandbox off as root. Watchers are made
// after the application, as runBenchmarksInside makes them.
template <typename... Watchers>
int runIdeWindowBenchmarks(int argc, char **argv, const char *applicationName)
{
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisBench"));
    QCoreApplication::setApplicationName(QString::fromLatin1(applicationName));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarksInside<QApplication, UnansweredDialogCloser, Watchers...>(argc, argv);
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
