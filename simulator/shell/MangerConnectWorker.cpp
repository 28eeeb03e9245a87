#include "MangerConnectWorker.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <QtDebug>

#include <foundation/link/PeerAccount.h>
#include <peer/PsRuntime.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <sys/socket.h>

namespace {

constexpr quint16 kDefaultSilentUdpPort = 47890;
constexpr int kAnyPortAttempts = 16;

QMutex g_registryLock;
std::vector<LinkPortRecord *> g_registry;
LinkHandlerTable g_globalHandlers;

QThread *g_connectionThread = nullptr;
MangerConnectWorker *g_worker = nullptr;
quint16 g_silentUdpPort = kDefaultSilentUdpPort;

// A reply goes straight to the socket when nothing is queued before it. Qt's
// buffered write switches the write notifier on and then off again, and each
// switch wakes the connection thread's event loop once more a request. What
// the socket does not take at once (or an error) goes the buffered way.
void sendReply(QTcpSocket *client, const char *data, int n)
{
    if (client->bytesToWrite() == 0 && client->state() == QAbstractSocket::ConnectedState) {
        ssize_t sent;
        do
            sent = ::send(int(client->socketDescriptor()), data, size_t(n), MSG_NOSIGNAL | MSG_DONTWAIT);
        while (sent < 0 && errno == EINTR);
        if (sent == n)
            return;
        if (sent > 0) {
            data += sent;
            n -= int(sent);
        }
    }
    client->write(data, n);
}

LinkPortRecord *findRecord(int port)
{
    const auto it = std::find_if(g_registry.begin(), g_registry.end(),
                                 [port](const LinkPortRecord *r) { return r->port == port; });
    return it == g_registry.end() ? nullptr : *it;
}

// The connection thread runs for the life of the program; it is wound down
// with the application object so that no socket outlives Qt.
void endConnectionThread()
{
    if (!g_connectionThread)
        return;
    QMetaObject::invokeMethod(g_worker, [] { delete g_worker; }, Qt::BlockingQueuedConnection);
    g_worker = nullptr;
    g_connectionThread->quit();
    g_connectionThread->wait();
    delete g_connectionThread;
    g_connectionThread = nullptr;
}

void ensureLinkWorker()
{
    linkTableClear(g_globalHandlers);
    if (g_connectionThread)
        return;
    g_connectionThread = new QThread;
    g_connectionThread->setObjectName(QStringLiteral("LinkConnection"));
    g_worker = new MangerConnectWorker;
    g_worker->moveToThread(g_connectionThread);
    QObject::connect(g_connectionThread, &QThread::started, g_worker, &MangerConnectWorker::start);
    g_connectionThread->start();
    qAddPostRoutine(endConnectionThread);
}

} // namespace

MangerConnectWorker::MangerConnectWorker() : m_tcpFrame(kLinkBufferSize), m_udpFrame(kLinkBufferSize) {}

MangerConnectWorker::~MangerConnectWorker()
{
    stop();
}

void MangerConnectWorker::start()
{
    m_silentUdp = new QUdpSocket(this);
    if (!m_silentUdp->bind(linkListenAddress(), g_silentUdpPort)) {
        qCritical("Error: Could not bind UDP socket on port %d\n", int(g_silentUdpPort));
        return;
    }
    connect(m_silentUdp, &QUdpSocket::readyRead, this, &MangerConnectWorker::onUdpReadyRead);
    qInfo("UDP Server is listening on port %d\n", int(g_silentUdpPort));
}

int MangerConnectWorker::createAndRegisterServer(int requestPort)
{
    const quint16 wanted = requestPort > 0 ? quint16(requestPort) : 0;
    // The datagram socket takes the number of the stream port. Another program
    // may hold that number for UDP already: a port of our own choosing is then
    // chosen again, the taken ones kept open until the end so that none comes back.
    std::vector<std::unique_ptr<QTcpServer>> taken;
    const int attempts = wanted ? 1 : kAnyPortAttempts;
    QTcpServer *server = nullptr;
    QUdpSocket *udp = nullptr;
    int port = -1;
    for (int attempt = 0; attempt < attempts && !udp; ++attempt) {
        auto candidate = std::make_unique<QTcpServer>(this);
        if (!candidate->listen(linkListenAddress(), wanted)) {
            qCritical("Error: Could not start instance TCP server on port %d\n", requestPort);
            return -1;
        }
        port = candidate->serverPort();
        auto bound = std::make_unique<QUdpSocket>(this);
        if (!bound->bind(linkListenAddress(), quint16(port), QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
            qCritical("Error: Could not bind instance UDP on port %d\n", port);
            taken.push_back(std::move(candidate));
            continue;
        }
        server = candidate.release();
        udp = bound.release();
    }
    if (!udp)
        return -1;
    auto *record = new LinkPortRecord;
    record->port = port;
    record->server = server;
    record->udp = udp;
    {
        QMutexLocker lock(&g_registryLock);
        g_registry.push_back(record);
    }
    m_servers.insert(server, record);
    m_udpSockets.insert(udp, record);
    connect(server, &QTcpServer::newConnection, this, &MangerConnectWorker::onNewInstanceConnection);
    connect(udp, &QUdpSocket::readyRead, this, &MangerConnectWorker::onInstanceUdpReadyRead);
    qInfo("Instance TCP/UDP server listening on port %d\n", port);
    return port;
}

void MangerConnectWorker::unregisterServer(int port)
{
    QMutexLocker lock(&g_registryLock);
    LinkPortRecord *record = findRecord(port);
    if (!record)
        return;
    g_registry.erase(std::find(g_registry.begin(), g_registry.end(), record));
    m_servers.remove(record->server);
    m_udpSockets.remove(record->udp);
    record->udp->close();
    record->udp->deleteLater();
    for (QTcpSocket *client : qAsConst(record->clients)) {
        m_receiveBuffers.remove(client);
        m_clients.remove(client);
        client->disconnect();
        client->close();
        client->deleteLater();
    }
    record->server->close();
    record->server->deleteLater();
    delete record;
}

void MangerConnectWorker::stop()
{
    if (m_silentUdp)
        m_silentUdp->close();
    QMutexLocker lock(&g_registryLock);
    for (LinkPortRecord *record : g_registry) {
        record->server->close();
        record->udp->close();
        record->udp->deleteLater();
        for (QTcpSocket *client : qAsConst(record->clients)) {
            client->disconnect();
            client->close();
            client->deleteLater();
        }
        record->clients.clear();
    }
    m_receiveBuffers.clear();
    m_udpSockets.clear();
}

void MangerConnectWorker::onNewInstanceConnection()
{
    auto *server = qobject_cast<QTcpServer *>(sender());
    LinkPortRecord *record = m_servers.value(server);
    if (!record)
        return;
    while (server->hasPendingConnections()) {
        QTcpSocket *client = server->nextPendingConnection();
        // A data port downloads and runs programs: only for the simulator's own account.
        const PeerAccount peer = PeerAccount::ofConnection(client->peerAddress(), client->peerPort(),
                                                           client->localAddress(), client->localPort());
        if (peer.kind == PeerAccount::OtherAccount) {
            qWarning("Instance TCP connection on port %d from %s:%d refused: %s is not the simulator's account\n",
                     record->port, qPrintable(client->peerAddress().toString()), int(client->peerPort()),
                     qPrintable(peer.text()));
            client->abort();
            client->deleteLater();
            continue;
        }
        // Each reply is small and awaited by its client: none waits to be coalesced.
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        record->clients.append(client);
        m_clients.insert(client, record);
        connect(client, &QTcpSocket::readyRead, this, &MangerConnectWorker::onInstanceTcpReadyRead);
        connect(client, &QTcpSocket::disconnected, this, &MangerConnectWorker::onInstanceTcpDisconnected);
        qInfo("New instance TCP connection on port %d from %s:%d\n", record->port,
              qPrintable(client->peerAddress().toString()), int(client->peerPort()));
    }
}

void MangerConnectWorker::onInstanceTcpReadyRead()
{
    auto *client = qobject_cast<QTcpSocket *>(sender());
    LinkPortRecord *record = m_clients.value(client);
    if (!record)
        return;
    QByteArray &buffer = m_receiveBuffers[client];
    buffer.append(client->readAll());
    while (const int length = linkFrameExtract(buffer, m_tcpFrame.data())) {
        const int n = linkFrameDispatch(m_tcpFrame.data(), length, record->handlers, record->context.load());
        if (n != 0)
            sendReply(client, reinterpret_cast<const char *>(m_tcpFrame.data()), n);
    }
    // What had to be queued is sent now rather than on the next pass of the event loop.
    if (client->bytesToWrite() > 0)
        client->flush();
}

void MangerConnectWorker::onInstanceTcpDisconnected()
{
    auto *client = qobject_cast<QTcpSocket *>(sender());
    m_receiveBuffers.remove(client);
    if (LinkPortRecord *record = m_clients.take(client)) {
        record->clients.removeOne(client);
        qInfo("Instance TCP connection closed (port %d)\n", record->port);
    }
    client->deleteLater();
}

void MangerConnectWorker::answerDatagrams(QUdpSocket *socket, LinkHandlerTable &table, void *context, int peerPort)
{
    while (socket->hasPendingDatagrams()) {
        const qint64 size = socket->pendingDatagramSize();
        QHostAddress from;
        quint16 fromPort = 0;
        if (size <= 0 || size > kLinkFrameMax) {
            socket->readDatagram(nullptr, 0);
            continue;
        }
        const qint64 got = socket->readDatagram(reinterpret_cast<char *>(m_udpFrame.data()), size, &from, &fromPort);
        if (got <= 0)
            continue;
        const PeerAccount sender = PeerAccount::ofDatagram(from, fromPort);
        if (sender.kind == PeerAccount::OtherAccount) {
            qWarning("Datagram from %s:%d dropped: %s is not the simulator's account\n", qPrintable(from.toString()),
                     int(fromPort), qPrintable(sender.text()));
            continue;
        }
        if (peerPort && psDeliverDatagram(quint16(peerPort), m_udpFrame.data(), int(got)))
            continue;
        const int n = linkFrameDispatch(m_udpFrame.data(), int(got), table, context);
        if (n != 0)
            socket->writeDatagram(reinterpret_cast<const char *>(m_udpFrame.data()), n, from, fromPort);
    }
}

void MangerConnectWorker::onInstanceUdpReadyRead()
{
    auto *socket = qobject_cast<QUdpSocket *>(sender());
    if (LinkPortRecord *record = m_udpSockets.value(socket))
        answerDatagrams(socket, record->handlers, record->context.load(), record->port);
}

void MangerConnectWorker::onUdpReadyRead()
{
    answerDatagrams(m_silentUdp, g_globalHandlers, nullptr);
}

void linkSetSilentUdpPort(quint16 port)
{
    g_silentUdpPort = port;
}

int linkPortAllocate(int requestPort)
{
    ensureLinkWorker();
    if (!g_worker)
        return -1;
    int port = -1;
    const bool invoked = QMetaObject::invokeMethod(g_worker, "createAndRegisterServer", Qt::BlockingQueuedConnection,
                                                   Q_RETURN_ARG(int, port), Q_ARG(int, requestPort));
    return invoked && port > 0 ? port : -1;
}

void linkPortRelease(int port)
{
    if (!g_worker || port <= 0)
        return;
    QMetaObject::invokeMethod(g_worker, "unregisterServer", Qt::BlockingQueuedConnection, Q_ARG(int, port));
}

int linkPortRegisterHandler(int port, quint8 frameClass, LinkClassHandler handler)
{
    if (port <= 0 || !handler)
        return -1;
    QMutexLocker lock(&g_registryLock);
    LinkPortRecord *record = findRecord(port);
    return record ? linkTableRegister(record->handlers, frameClass, handler) : -1;
}

void linkPortSetContext(int port, void *context)
{
    if (port <= 0)
        return;
    QMutexLocker lock(&g_registryLock);
    if (LinkPortRecord *record = findRecord(port))
        record->context.store(context);
}
