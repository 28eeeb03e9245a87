#include "RecordingProxy.h"

#include <online/link/PLCConnect.h>

#include <QHostAddress>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

class ProxyServer : public QObject
{
public:
    ProxyServer(RecordingProxy *owner, quint16 devicePort)
        : m_owner(owner)
        , m_devicePort(devicePort)
    {
    }

    quint16 listen()
    {
        for (int tries = 0; tries < 20; ++tries) {
            auto *server = new QTcpServer(this);
            auto *udp = new QUdpSocket(this);
            if (server->listen(QHostAddress::LocalHost, 0) && udp->bind(QHostAddress::LocalHost, server->serverPort())) {
                connect(server, &QTcpServer::newConnection, this, [this, server] { accept(server); });
                m_deviceUdp = new QUdpSocket(this);
                m_deviceUdp->bind(QHostAddress(QHostAddress::LocalHost), 0);
                connect(udp, &QUdpSocket::readyRead, this, [this, udp] {
                    while (udp->hasPendingDatagrams()) {
                        const QNetworkDatagram datagram = udp->receiveDatagram();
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
                return server->serverPort();
            }
            delete server;
            delete udp;
        }
        return 0;
    }

private:
    void accept(QTcpServer *server)
    {
        while (QTcpSocket *client = server->nextPendingConnection()) {
            auto *device = new QTcpSocket(this);
            device->connectToHost(QHostAddress::LocalHost, m_devicePort);
            connect(client, &QTcpSocket::readyRead, device, [this, client, device] {
                const QByteArray bytes = client->readAll();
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

RecordingProxy::RecordingProxy(quint16 devicePort)
{
    auto *server = new ProxyServer(this, devicePort);
    server->moveToThread(&m_thread);
    m_server = server;
    QObject::connect(&m_thread, &QThread::finished, server, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(server, [this, server] { m_port = server->listen(); }, Qt::BlockingQueuedConnection);
}

RecordingProxy::~RecordingProxy()
{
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
    while (at < m_stream.size()) {
        const int length = PLCConnect::frameLength(m_stream.mid(at));
        if (length <= 0)
            break;
        out.append(m_stream.mid(at, length));
        at += length;
    }
    return out;
}
