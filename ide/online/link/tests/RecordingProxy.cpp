/*
 * Relays loopback TCP and UDP traffic to a device port from a worker thread and keeps the TCP
 * bytes sent towards the device. The constructor moves a ProxyServer to that thread and waits
 * until it has a port, so port() is settled once construction ends; 0 means that no port was
 * obtained. Client bytes pass through record() into m_stream, which frames() cuts into frames on
 * the caller's thread, and m_mutex guards that stream between the two.
 */
#include "RecordingProxy.h"

#include <online/link/PLCConnect.h>

#include <QHostAddress>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Its sockets are created in listen() and accept(), not in the constructor, because those run on
// the proxy's thread and a socket must be used on the thread it belongs to.
class ProxyServer : public QObject
{
public:
    ProxyServer(RecordingProxy *owner, quint16 devicePort)
        : m_owner(owner)
        , m_devicePort(devicePort)
    {
    }

    quint16 listen(int listenAfterMs)
    {
        // The system picks a free TCP port, but the same number may be taken for UDP, so a failed
        // pair is dropped and another port tried.
        for (int tries = 0; tries < 20; ++tries) {
            auto *server = new QTcpServer(this);
            auto *udp = new QUdpSocket(this);
            const quint16 port = listenOn(server, listenAfterMs);
            if (port != 0 && udp->bind(QHostAddress::LocalHost, port)) {
                connect(server, &QTcpServer::newConnection, this, [this, server] { accept(server); });
                m_deviceUdp = new QUdpSocket(this);
                m_deviceUdp->bind(QHostAddress(QHostAddress::LocalHost), 0);
                connect(udp, &QUdpSocket::readyRead, this, [this, udp] {
                    while (udp->hasPendingDatagrams()) {
                        const QNetworkDatagram datagram = udp->receiveDatagram();
                        // Only the latest sender is remembered: with two UDP clients, an answer
                        // goes to whichever sent last.
                        m_client = datagram.senderAddress();
                        m_clientPort = quint16(datagram.senderPort());
                        m_deviceUdp->writeDatagram(datagram.data(), QHostAddress::LocalHost, m_devicePort);
                    }
                });
                connect(m_deviceUdp, &QUdpSocket::readyRead, this, [this, udp] {
                    while (m_deviceUdp->hasPendingDatagrams()) {
                        const QNetworkDatagram datagram = m_deviceUdp->receiveDatagram();
                        udp->writeDatagram(datagram.data(), m_client, m_clientPort);
                    }
                });
                return port;
            }
            delete server;
            delete udp;
        }
        return 0;
    }

private:
    // A socket bound but not listening refuses connections: it listens once the delay has passed.
    quint16 listenOn(QTcpServer *server, int listenAfterMs)
    {
        if (listenAfterMs <= 0)
            return server->listen(QHostAddress::LocalHost, 0) ? server->serverPort() : 0;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            if (fd >= 0)
                ::close(fd);
            return 0;
        }
        // With the server as context, the call runs on its thread and is dropped if the server is
        // deleted first. Once setSocketDescriptor() succeeds, the server owns fd.
        QTimer::singleShot(listenAfterMs, server, [server, fd] {
            if (::listen(fd, 16) != 0 || !server->setSocketDescriptor(fd))
                ::close(fd);
        });
        return ntohs(address.sin_port);
    }

    void accept(QTcpServer *server)
    {
        while (QTcpSocket *client = server->nextPendingConnection()) {
            auto *device = new QTcpSocket(this);
            device->connectToHost(QHostAddress::LocalHost, m_devicePort);
            connect(client, &QTcpSocket::readyRead, device, [this, client, device] {
                const QByteArray bytes = client->readAll();
                // Recorded before it is forwarded, so bytes the device has answered are already in
                // the stream.
                m_owner->record(bytes);
                device->write(bytes);
            });
            connect(device, &QTcpSocket::readyRead, client, [client, device] { client->write(device->readAll()); });
            connect(client, &QTcpSocket::disconnected, device, [client, device] {
                device->disconnectFromHost();
                client->deleteLater();
                device->deleteLater();
            });
            connect(device, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        }
    }

    RecordingProxy *m_owner;
    quint16 m_devicePort;
    QUdpSocket *m_deviceUdp = nullptr;
    QHostAddress m_client;
    quint16 m_clientPort = 0;
};

RecordingProxy::RecordingProxy(quint16 devicePort, int listenAfterMs)
{
    auto *server = new ProxyServer(this, devicePort);
    server->moveToThread(&m_thread);
    m_server = server;
    // The server has no parent, as moveToThread() requires, so the end of the thread is what
    // deletes it.
    QObject::connect(&m_thread, &QThread::finished, server, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(server, [this, server, listenAfterMs] { m_port = server->listen(listenAfterMs); }, Qt::BlockingQueuedConnection);
}

RecordingProxy::~RecordingProxy()
{
    // The thread writes m_stream under m_mutex, so it is stopped before those members are
    // destroyed.
    m_thread.quit();
    m_thread.wait(10000);
}

void RecordingProxy::record(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    m_stream.append(bytes);
}

QList<QByteArray> RecordingProxy::frames() const
{
    QMutexLocker lock(&m_mutex);
    QList<QByteArray> out;
    int at = 0;
    // Reads may split or join frames, so lengths are taken from the joined stream: frames of 10
    // and 6 bytes move at from 0 to 10 to 16. A length of 0 or less ends the walk and leaves the
    // rest out.
    while (at < m_stream.size()) {
        const int length = PLCConnect::frameLength(m_stream.mid(at));
        if (length <= 0)
            break;
        out.append(m_stream.mid(at, length));
        at += length;
    }
    return out;
}
