#pragma once

#include "McpTimeouts.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

class QEventLoop;
class QProcess;

// One long-lived plug-in process spoken to in JSON-RPC lines over its standard
// input and output; started on the first call, restarted and initialised
// again when a call finds it gone. Its standard error is dropped. A call waits
// for its answer in a nested event loop, so the window stays live and a stop
// can end the wait. GUI thread only.
class McpStdioSession
{
public:
    McpStdioSession(const QString &command, const QStringList &args, const QString &cwd);
    ~McpStdioSession();
    McpStdioSession(const McpStdioSession &) = delete;
    McpStdioSession &operator=(const McpStdioSession &) = delete;

    void setTimeouts(const McpTimeouts &timeouts) { m_timeouts = timeouts; }
    // The JSON-RPC response of tools/call; on failure an empty object and the error text.
    QJsonObject callTool(const QString &name, const QJsonObject &arguments, QString &error);
    void stop();
    // Ends the call that waits (its error is "stopped") and the process with it.
    void cancel();
    static QString stoppedError() { return QStringLiteral("stopped"); }
    // Takes whole lines off the front of what the plug-in wrote until one is the
    // answer to id (a JSON object whose "id" is id, as a number or a text);
    // other lines are dropped, an unfinished last line stays.
    static bool takeResponseFrom(QByteArray &buffer, quint64 id, QJsonObject &response);

private:
    bool ensureInitialized(QString &error);
    bool startProcess(QString &error);
    bool writeMessage(const QJsonObject &message);
    QJsonObject waitForResponse(quint64 id, QString &error);
    bool takeResponse(quint64 id, QJsonObject &response);

    QString m_command;
    QStringList m_args;
    QString m_cwd;
    McpTimeouts m_timeouts;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_buffer;
    quint64 m_nextId = 1;
    bool m_initialized = false;
    bool m_cancelled = false;
    QEventLoop *m_wait = nullptr;
};
