#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <chrono>
#include <functional>

class QSocketNotifier;

namespace Hmi {

// Hands each accepted connection over as its bare descriptor, for a ModbusTcpLink.
class ModbusTcpListener : public QTcpServer
{
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

signals:
    void accepted(qintptr descriptor);

protected:
    void incomingConnection(qintptr descriptor) override;
};

// One client's connected descriptor, read and written straight from the service thread: a
// request costs one wait, one receive and one send, like a plain server loop, and no turn of
// the event loop for a socket's buffers. Output the kernel does not take at once waits here,
// up to a bound.
class ModbusTcpLink : public QObject
{
    Q_OBJECT
public:
    enum class Received { Data, Nothing, Closed };

    ModbusTcpLink(qintptr descriptor, QObject *parent);
    ~ModbusTcpLink() override;
    ModbusTcpLink(const ModbusTcpLink &) = delete;
    ModbusTcpLink &operator=(const ModbusTcpLink &) = delete;

    // One receive onto the buffer's end. Closed: the peer ended the connection or it failed.
    Received receive(QByteArray *buffer);
    // Receives what comes within the wait, asking again and again rather than sleeping: Nothing when nothing came,
    // or once giveWay says another is to be served first.
    Received receiveWithin(QByteArray *buffer, std::chrono::microseconds wait, const std::function<bool()> &giveWay);
    // False when the connection failed or its waiting output grew past the bound.
    bool send(const QByteArray &bytes) { return send(nullptr, 0, bytes); }
    // The head and then the body, sent from where each lies: no copy into one array for the kernel.
    bool send(const char *head, int headSize, const QByteArray &body);
    // Closes the descriptor at once; the object stays until deleted.
    void close();

    int descriptor() const { return fd; }
    QHostAddress localAddress() const { return local; }
    quint16 localPort() const { return ownPort; }
    // Null for a connection reset before it was taken: the system names no peer then.
    QHostAddress peerAddress() const { return peer; }
    quint16 peerPort() const { return port; }

signals:
    // There are bytes to receive.
    void readable();
    // Waiting output could not be sent: the connection is to be dropped.
    void broken();

private:
    void sendWaiting();
    bool sendSome(const char *data, int size, int *sent);

    int fd = -1;
    QHostAddress local;
    quint16 ownPort = 0;
    QHostAddress peer;
    quint16 port = 0;
    QByteArray waiting;
    QSocketNotifier *readNotifier = nullptr;
    QSocketNotifier *writeNotifier = nullptr;
};

} // namespace Hmi
