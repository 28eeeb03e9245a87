#pragma once

// Class 1 I/O connections of the scanner: standard Forward Open and Forward
// Close, output datagrams at the packet interval, input datagrams on port
// 2222 and the detection of silent connections.

#include "EipCip.h"

#include <eip-scan-section/EipConnectionParameters.h>

#include <QMutex>

#include <deque>
#include <map>

namespace eipScanner {

using ConnectionParameters = EipConnectionParameters;

// The request data of a standard Forward Open for these parameters (as sent).
QByteArray forwardOpenRequestData(const ConnectionParameters &p);

class IOConnection
{
public:
    using ReceiveHandler = std::function<void(quint32 runIdle, quint16 sequence, const QByteArray &payload)>;
    using CloseHandler = std::function<void()>;
    using SendHandler = std::function<void(QByteArray &output)>;

    IOConnection();

    void setReceiveDataListener(ReceiveHandler h) { m_receive = std::move(h); }
    void setCloseListener(CloseHandler h) { m_close = std::move(h); }
    void setSendDataListener(SendHandler h) { m_send = std::move(h); }
    void setDataToSend(const QByteArray &data) { m_output = data; }
    const QByteArray &dataToSend() const { return m_output; }
    void notifyReceiveData(const QByteArray &payload);
    // One tick: false when the connection has gone silent beyond its limit.
    bool notifyTime();
    QByteArray sendSocketHost() const;
    // Whether a datagram from this sender with this address sequence is new input.
    bool acceptsDatagram(const sockaddr_in &sender, quint32 addressSequence);

    quint32 o2tId = 0;
    quint32 t2oId = 0;
    quint32 o2tApi = 0;
    quint32 t2oApi = 0;
    int o2tDataSize = 0;
    int t2oDataSize = 0;
    bool o2tFixed = true;
    bool t2oFixed = true;
    quint32 sendCredit = 0;
    quint8 multiplierValue = 32;
    quint32 silence = 0;
    quint32 addressSequence = 0;
    quint32 serialNumber = 0;
    quint8 transportTypeTrigger = 0;
    bool o2tRealTimeFormat = false;
    bool t2oRealTimeFormat = false;
    quint16 dataSequence = 0;
    QByteArray connectionPath;
    quint16 originatorVendorId = 0;
    quint32 originatorSerialNumber = 0;
    std::unique_ptr<sockets::UDPSocket> sendSocket;
    // The adapter the input must come from.
    in_addr adapterAddress{};
    quint32 lastSendMs = 0;
    quint32 lastReceiveMs = 0;

private:
    bool hasSequenceCount() const { return transportTypeTrigger & 0x03; }

    QByteArray m_output;
    ReceiveHandler m_receive;
    CloseHandler m_close;
    SendHandler m_send;
    bool m_inputSeen = false;
    quint32 m_lastInputSequence = 0;
};
using IOConnectionPtr = std::shared_ptr<IOConnection>;

struct ForwardCloseRecord {
    QByteArray host;
    QByteArray connectionPath;
    quint16 connectionSerialNumber = 0;
    quint16 originatorVendorId = 0;
    quint32 originatorSerialNumber = 0;
    quint32 t2oId = 0;
};

class ConnectionManager
{
public:
    static constexpr int kPendingCloseLimit = 16;

    explicit ConnectionManager(quint16 implicitPort = 2222);
    ~ConnectionManager();

    IOConnectionPtr forwardOpen(const SessionPtr &session, ConnectionParameters params,
                                const std::function<void(const IOConnectionPtr &)> &onOpened = {});
    void forwardClose(const SessionPtr &session, const std::weak_ptr<IOConnection> &connection);
    void sendForwardClose(const SessionPtr &session, const ForwardCloseRecord &record);
    void handleConnections(int timeoutMs);
    bool hasOpenConnections();
    bool takePendingClose(ForwardCloseRecord *record);
    void setLock(QMutex *lock);
    int connectionCount();

private:
    std::shared_ptr<sockets::UDPBoundSocket> findOrCreateSocket(const EndPoint &endPoint);
    void receiveDatagram(sockets::BaseSocket &socket);
    static ForwardCloseRecord closeRecord(const IOConnection &c);

    std::shared_ptr<MessageRouter> m_router = std::make_shared<MessageRouter>();
    std::map<quint32, IOConnectionPtr> m_connections;
    std::map<EndPoint, std::shared_ptr<sockets::UDPBoundSocket>> m_sockets;
    std::deque<ForwardCloseRecord> m_pendingClose;
    QByteArray m_buffer;
    QMutex *m_lock;
    bool m_ownsLock = true;
    quint16 m_random;
    quint16 m_implicitPort;
};

} // namespace eipScanner
