#pragma once

#include <QString>
#include <QTemporaryDir>

class QProcess;

// A runtime started detached, watched while its start is awaited: its
// standard output and error go to a file in a private temporary folder, removed
// with the watch, so that the reason it gives when it stops at once can be told.
// The detached process is not our child: its end is seen in the process table.
class DetachedRuntimeWatch
{
public:
    // The process's output channels go to the watch's file; left as they are
    // when no private folder can be made.
    void attach(QProcess *process);
    static bool hasEnded(qint64 pid);
    // The last error line the runtime logged, else its last line of output, as
    // one line of plain text of bounded length; empty when it wrote nothing.
    QString lastReason() const;
    // While it still runs: the last error or warning line it logged (why it is
    // not ready yet, such as a port it waits for), plain; empty when none.
    QString lastConcern() const;

private:
    QString outputPath() const;
    // The output's last lines, the newest first.
    QStringList tailLines() const;

    QTemporaryDir m_folder;
};
