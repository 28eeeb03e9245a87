#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

class QTcpServer;

// A simulator control port on 127.0.0.1 for tests: records each command line
// and answers it with what the handler returns (nothing for an empty text).
class ControlTestServer
{
public:
    using Handler = std::function<QString(const QString &line)>;

    explicit ControlTestServer(Handler handler);
    ~ControlTestServer();

    quint16 port() const { return m_port; }
    QStringList lines() const;

private:
    QString handle(const QString &line);

    QThread m_thread;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    Handler m_handler;
    mutable QMutex m_mutex;
    QStringList m_lines;
};
