/*
 * Points XDG_DATA_HOME at a temporary folder for the lifetime of one object and reads back the log
 * files written there. The constructor shuts the log down after switching the variable, the
 * destructor before restoring it.
 */
#pragma once

#include <agent/log/AiAgentLog.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The agent's logs in a data folder of their own while the object lives.
class ScopedAgentLogs
{
public:
    ScopedAgentLogs() : m_savedDataHome(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
        AiAgentLog::shutdown();
    }
    ~ScopedAgentLogs()
    {
        // The log is shut down while m_dir still exists, because members are destroyed after this
        // body.
        AiAgentLog::shutdown();
        qputenv("XDG_DATA_HOME", m_savedDataHome);
    }
    ScopedAgentLogs(const ScopedAgentLogs &) = delete;
    ScopedAgentLogs &operator=(const ScopedAgentLogs &) = delete;

    static QString readText(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString debugLog() const { return readText(AiAgentLog::debugLogPath()); }
    QString mutationLog() const { return readText(QFileInfo(AiAgentLog::debugLogPath()).path() + "/llm_mutation.log"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_savedDataHome;
};
