#pragma once

#include "LinkFrame.h"
#include "ListenAddress.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>

#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// One data port of a simulated PLC: a TCP server and a UDP socket on the same
// number, the class handlers its owner registered and the owner's context.
struct LinkPortRecord {
    int port = 0;
    QTcpServer *server = nullptr;
    QUdpSocket *udp = nullptr;
    LinkHandlerTable handlers;
    QList<QTcpSocket *> clients;
    std::atomic<void *> context{nullptr};
};

// Owns every instance's data port on the connection thread: accepts clients,
// reassembles their frames, dispatches each to the class handler of its port
// and sends the reply back to the sender. Also holds the silent UDP port.
class MangerConnectWorker : public QObject
{
    Q_OBJECT
public:
    MangerConnectWorker();
    ~MangerConnectWorker() override;

public slots:
    void start();
    int createAndRegisterServer(int requestPort);
    void unregisterServer(int port);
    void stop();

private slots:
    void onNewInstanceConnection();
    void onInstanceTcpReadyRead();
    void onInstanceTcpDisconnected();
    void onInstanceUdpReadyRead();
    void onUdpReadyRead();

private:
    // With a peer port, peer exchange messages go to that port's peer runtime.
    void answerDatagrams(QUdpSocket *socket, LinkHandlerTable &table, void *context, int peerPort = 0);
    void dropClient(QTcpSocket *client);

    QUdpSocket *m_silentUdp = nullptr;
    QHash<QTcpServer *, LinkPortRecord *> m_servers;
    QHash<QUdpSocket *, LinkPortRecord *> m_udpSockets;
    QHash<QTcpSocket *, LinkPortRecord *> m_clients;
    QHash<QTcpSocket *, QByteArray> m_receiveBuffers;
    std::vector<quint8> m_tcpFrame;
    std::vector<quint8> m_udpFrame;
};

// The UDP port that is bound and never answers (47890 unless told otherwise).
void linkSetSilentUdpPort(quint16 port);

// Calls for other threads than the connection thread.
int linkPortAllocate(int requestPort);
void linkPortRelease(int port);
int linkPortRegisterHandler(int port, quint8 frameClass, LinkClassHandler handler);
void linkPortSetContext(int port, void *context);
