#pragma once

#include <online/link/SimProcessManager.h>

#include <QString>
#include <QTemporaryDir>

// A free TCP port on 127.0.0.1 at the moment of the call.
quint16 freePort();

// The simulator listens on fixed ports and keeps its lock file in the
// temporary folder; this installs a starter of the real program (built at
// programPath) in the programs folder that runs it on free ports with a
// temporary folder of its own, as the installed program would be started.
// With a settings folder, the program keeps its user settings there
// (XDG_CONFIG_HOME) instead of in the user's own. With a log path, the
// program's standard error (its log lines) is appended to that file.
bool installSimulator(const QTemporaryDir &programs, const QString &programPath, const QString &tempDir,
                      quint16 controlPort, const QString &settingsDir = QString(), const QString &logPath = QString());

// The real simulator behind a process manager on free ports, with its own
// program and temporary folders.
struct TestSimulator
{
    explicit TestSimulator(const QString &programPath);
    // Ends a simulator still listening, so that a test that stops early
    // (a failed assertion) leaves no server with its instances behind.
    ~TestSimulator();
    // Starts the simulator and waits for its control port, so that a loaded
    // machine's slow start does not use up the manager's own short start wait.
    bool startAndWait(int timeoutMs = 30000);
    // Appends the program's log to the file whoever starts it, the process
    // manager included.
    bool keepLog(const QString &path);
    // Where startAndWait sends the simulator's standard error; none when empty.
    QString errorLogPath;
    QTemporaryDir programs;
    QTemporaryDir temp;
    // The simulator's user settings (its COM-port map among them).
    QTemporaryDir settings;
    SimProcessManager manager;
    bool installed = false;

private:
    QString m_programPath;
};
