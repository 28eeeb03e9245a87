#pragma once

// The main of a benchmark program that paints: the registered benchmarks run
// inside a QApplication, offscreen unless the caller chose a platform.

#include "CoreBenchMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>

// A benchmark never waits for a person: a modal dialog that the benchmark's own code leaves open for two
// seconds is written to standard error and closed, so the run goes on (and the benchmark reports its error).
class UnansweredDialogCloser
{
public:
    UnansweredDialogCloser()
    {
        m_timer.setInterval(250);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { check(); });
        m_timer.start();
    }

private:
    void check()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal != m_seen) {
            m_seen = modal;
            m_since.start();
            return;
        }
        if (!modal || m_since.elapsed() < 2000)
            return;
        QString text = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            text += QStringLiteral(": ") + box->text();
        std::fprintf(stderr, "benchmark: closed a dialog nobody answered: %s\n", qPrintable(text));
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        m_seen = nullptr;
    }

    QTimer m_timer;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_since;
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
