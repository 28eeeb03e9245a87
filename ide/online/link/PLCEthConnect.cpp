/*
 * Carries the PLC link over the network with three sockets. An exchange runs in order:
 * connectDevice() or open() brings up the TCP socket, sendFrame() throws away leftovers and writes
 * the request, receiveFrame() waits for the answer. Raw bytes bypass that connection as datagrams
 * and need no connect. Both UDP readers compare the sender with the device address and drop other
 * datagrams. The push socket lives apart from the other two: connectSocketSignals() creates it and
 * closePushSocket() ends it, both in the thread that owns this object.
 */
#include "PLCEthConnect.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

namespace {
constexpr int ConnectWaitMs = 300;
constexpr int RawWaitMs = 100;
constexpr int CloseWaitMs = 100;
// Bounds the drain in sendFrame(), so that a device which keeps sending cannot hold the loop
// forever.
constexpr int StaleReadRounds = 64;

// The wait for an answer grows with the expected length: 0 or less gives 400 ms, 1 to 64 gives 500
// ms, 65 and more gives 1500 ms.
int receiveLimitMs(int maxLength)
{
    if (maxLength < 1)
        return 400;
    return maxLength < 65 ? 500 : 1500;
}
}

PLCEthConnect::PLCEthConnect(const QString &host, int port, QObject *parent)
    : PLCConnect(parent)
    , m_frameSocket(new QTcpSocket(this))
    , m_rawSocket(new QUdpSocket(this))
    , m_deviceAddress(host)
    , m_port(port)
{
    m_frameSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_frameSocket->setProxy(QNetworkProxy::NoProxy);
    m_rawSocket->setProxy(QNetworkProxy::NoProxy);
    setConnectionKind(1);
    setChunkSize(1024);
}

PLCEthConnect::~PLCEthConnect()
{
    // With bytes still to be written, disconnectFromHost() leaves the socket closing; they get up
    // to 100 ms to go out before close().
    if (m_frameSocket->state() == QAbstractSocket::ConnectedState) {
        m_frameSocket->disconnectFromHost();
        if (m_frameSocket->state() != QAbstractSocket::UnconnectedState)
            m_frameSocket->waitForDisconnected(CloseWaitMs);
    }
    m_frameSocket->close();
    m_rawSocket->close();
}

bool PLCEthConnect::sendFrame(const QByteArray &frame)
{
    clearReceived();
    // Late answers to an abandoned exchange would be taken for this frame's
    // answer: drop what has arrived, also what the socket has not read in yet.
    for (int i = 0; i < StaleReadRounds; ++i) {
        m_frameSocket->readAll();
        // A wait of 0 ms only polls, so a quiet line ends the loop in its first round without
        // delay.
        if (!m_frameSocket->waitForReadyRead(0))
            break;
    }
    // If the loop ended by its count, the last poll has read in bytes that nobody has taken yet.
    m_frameSocket->readAll();
    if (m_frameSocket->write(frame) != frame.size())
        return false;
    // write() only fills the socket's buffer; flush() hands it to the system without an event
    // loop. An empty frame has nothing to flush and yields false.
    return m_frameSocket->flush();
}

int PLCEthConnect::receiveFrame(QByteArray &out, int maxLength)
{
    return receiveFrameFrom(*m_frameSocket, out, maxLength, receiveLimitMs(maxLength));
}

bool PLCEthConnect::sendRaw(const QByteArray &bytes)
{
    // The first datagram also binds the socket to a local port; before that receiveRaw() has
    // nothing to listen on.
    return m_rawSocket->writeDatagram(bytes, m_deviceAddress, quint16(m_port)) == bytes.size();
}

bool PLCEthConnect::isFromDevice(const QHostAddress &sender) const
{
    // A sender reported as an IPv4-mapped IPv6 address still equals the device's plain IPv4
    // address.
    return sender.isEqual(m_deviceAddress, QHostAddress::ConvertV4MappedToIPv4);
}

// Expects out to be empty: with bytes in it nothing is read. A result of 0 means that the device
// sent nothing in time.
int PLCEthConnect::receiveRaw(QByteArray &out)
{
    // Datagrams from anyone but the device would be taken as its values: drop them.
    QElapsedTimer clock;
    clock.start();
    while (out.isEmpty()) {
        // The 100 ms cover all waits together: after a foreign datagram at 60 ms, the next wait
        // lasts at most 40 ms.
        const qint64 left = RawWaitMs - clock.elapsed();
        if (!m_rawSocket->hasPendingDatagrams()
            && (left <= 0 || !m_rawSocket->waitForReadyRead(int(left))))
            break;
        // Takes all that is queued, so several datagrams end up joined in out without a mark
        // between them.
        while (m_rawSocket->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = m_rawSocket->receiveDatagram();
            if (isFromDevice(datagram.senderAddress()))
                out.append(datagram.data());
            else
                qDebug() << "Dropped a raw datagram from" << datagram.senderAddress().toString();
        }
    }
    return out.size();
}

// Unlike connectDevice(), an existing connection counts as a failure here.
bool PLCEthConnect::open()
{
    if (m_frameSocket->state() == QAbstractSocket::ConnectedState)
        return false;
    clearReceived();
    m_frameSocket->connectToHost(m_deviceAddress, quint16(m_port), QIODevice::ReadWrite);
    return m_frameSocket->waitForConnected(ConnectWaitMs);
}

bool PLCEthConnect::close()
{
    clearReceived();
    m_frameSocket->disconnectFromHost();
    m_frameSocket->close();
    m_rawSocket->close();
    return true;
}

bool PLCEthConnect::isLinkOpen() const
{
    return m_frameSocket->state() == QAbstractSocket::ConnectedState;
}

bool PLCEthConnect::connectDevice()
{
    if (m_frameSocket->state() == QAbstractSocket::ConnectedState)
        return true;
    // connectToHost() refuses a socket that is still connecting or closing, so it is first brought
    // back to unconnected.
    if (m_frameSocket->state() != QAbstractSocket::UnconnectedState) {
        m_frameSocket->disconnectFromHost();
        if (m_frameSocket->state() != QAbstractSocket::UnconnectedState
            && !m_frameSocket->waitForDisconnected(ConnectWaitMs)) {
            qDebug() << "Failed to disconnect from host before reconnecting.";
            return false;
        }
    }
    m_frameSocket->connectToHost(m_deviceAddress, quint16(m_port), QIODevice::ReadWrite);
    if (m_frameSocket->waitForConnected(ConnectWaitMs))
        return true;
    qDebug().noquote() << "Connection failed:" << m_deviceAddress.toString() + ":" + QString::number(m_port);
    qDebug().noquote() << "Error:" << m_frameSocket->errorString();
    // Ends an attempt that merely timed out, so that the next call starts from an unconnected
    // socket.
    m_frameSocket->abort();
    return false;
}

bool PLCEthConnect::setConnectParams(const QStringList &params)
{
    Q_UNUSED(params);
    return true;
}

QStringList PLCEthConnect::connectParams() const
{
    return {m_deviceAddress.toString()};
}

// Must be called in the object's present thread, since moveToThread() cannot fetch an object from
// another one. The sockets are children and move along.
void PLCEthConnect::moveSocketsToThread(QThread *thread)
{
    if (!thread || this->thread() == thread)
        return;
    // Subscriptions are withdrawn here and registered again from the new thread.
    const QMap<int, PushSubscription> taken = takeSubscriptions(false);
    if (m_pushSocket)
        disconnect(m_pushSocket, &QUdpSocket::readyRead, this, &PLCEthConnect::readPushDatagrams);
    moveToThread(thread);
    if (m_pushSocket)
        connect(m_pushSocket, &QUdpSocket::readyRead, this, &PLCEthConnect::readPushDatagrams);
    // Queued, so it runs once the new thread's event loop does; the lambda carries its own copy of
    // the table.
    if (!taken.isEmpty())
        QMetaObject::invokeMethod(this, [this, taken] { resubscribe(taken); }, Qt::QueuedConnection);
}

void PLCEthConnect::connectSocketSignals()
{
    if (QThread::currentThread() != thread()) {
        runInLinkThread([this] { connectSocketSignals(); });
        return;
    }
    if (m_pushSocket)
        return;
    auto *socket = new QUdpSocket(this);
    socket->setProxy(QNetworkProxy::NoProxy);
    // Port 0 lets the system choose; localPort() tells which. After a failed bind m_pushSocket
    // stays null, so a later call tries again.
    if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        qDebug() << "Push socket could not be bound:" << socket->errorString();
        delete socket;
        return;
    }
    m_pushSocket = socket;
    connect(m_pushSocket, &QUdpSocket::readyRead, this, &PLCEthConnect::readPushDatagrams);
}

void PLCEthConnect::readPushDatagrams()
{
    // The pointer is tested in each round because a push handler that reaches closePushSocket()
    // sets it to null in mid-loop.
    while (m_pushSocket && m_pushSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_pushSocket->receiveDatagram();
        if (!isFromDevice(datagram.senderAddress())) {
            qDebug() << "Dropped a push datagram from" << datagram.senderAddress().toString();
            continue;
        }
        if (datagram.data().size() > 1)
            dispatchPush(datagram.data());
    }
}

void PLCEthConnect::closePushSocket()
{
    if (QThread::currentThread() != thread()) {
        runInLinkThread([this] { closePushSocket(); });
        return;
    }
    if (!m_pushSocket)
        return;
    QUdpSocket *socket = m_pushSocket;
    // Cleared first, so that readPushDatagrams() stops and localPort() returns 0 from here on.
    m_pushSocket = nullptr;
    disconnect(socket, nullptr, this, nullptr);
    socket->blockSignals(true);
    socket->close();
    socket->setParent(nullptr);
    // Deletion waits for the event loop, since this may run inside the socket's own readyRead
    // signal.
    socket->deleteLater();
}

quint16 PLCEthConnect::localPort() const
{
    return m_pushSocket ? m_pushSocket->localPort() : 0;
}
