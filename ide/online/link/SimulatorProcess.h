#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>

#include <sys/types.h>

// The simulator as this process's own child. It runs in a session of its own
// with its channels on the null device, so that it outlives the IDE and holds
// none of the IDE's output channels, which whoever reads them (a terminal, a
// test runner) would wait on. While the IDE lives, the IDE reaps it once it
// has ended: the parent an orphan gets may never do so. Only the processes
// started here are waited for, never any child, as QProcess waits for its own.
// Safe to use from any thread.
class SimulatorProcess
{
public:
    // The process id, or 0 with the reason in *error.
    qint64 start(const QString &program, const QStringList &arguments, const QString &workingDir, QString *error);
    // Collects the started processes that have ended, without waiting; true once none is left.
    bool reap();
    // Collects them as they end, for at most timeoutMs; true once none is left.
    bool waitForExit(int timeoutMs);

private:
    QMutex m_mutex;
    QVector<pid_t> m_started;  // guarded by m_mutex
};
