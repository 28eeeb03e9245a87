/*
 * Runs a line-based TCP server on a thread of its own, so that a test can block on its own thread
 * while the answer is given here. The constructor returns only after the listen attempt, with the
 * port read. From then on the handler runs on the server's thread, once per complete line, after
 * that line has been recorded.
 */
#include "ControlTestServer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

ControlTestServer::ControlTestServer(Handler handler)
    : m_handler(std::move(handler))
{
    // The event loop must run before the blocking call below, which would otherwise wait forever.
    m_thread.start();
    auto *server = new QTcpServer;
    server->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        server,
        [this, server] {
            m_server = server;
            server->listen(QHostAddress::LocalHost, 0);
            m_port = server->serverPort();
            QObject::connect(server, &QTcpServer::newConnection, server, [this, server] {
                while (QTcpSocket *socket = server->nextPendingConnection()) {
                    auto buffer = std::make_shared<QByteArray>();
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                        buffer->append(socket->readAll());
                        int end;
                        // One read may hold several lines or part of one: of "A\nB", A is handled
                        // and B stays buffered until its newline comes.
                        while ((end = buffer->indexOf('\n')) >= 0) {
                            const QString line = QString::fromUtf8(buffer->left(end));
                            buffer->remove(0, end + 1);
                            const QString reply = handle(line);
                            if (!reply.isEmpty())
                                socket->write(reply.toUtf8() + '\n');
                        }
                    });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                }
            });
        },
        Qt::BlockingQueuedConnection);
}

ControlTestServer::~ControlTestServer()
{
    QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QStringList ControlTestServer::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

QString ControlTestServer::handle(const QString &line)
{
    {
        QMutexLocker lock(&m_mutex);
        m_lines << line;
    }
    // Called with the mutex released, so a handler may itself call lines() without a deadlock.
    return m_handler ? m_handler(line) : QString();
}
