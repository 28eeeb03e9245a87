/*
 * Plays a link device on a thread of its own, with a TCP server and a UDP socket on the same
 * loopback port number. Bytes from either become a Request, which is recorded and passed to the
 * test's handler, and the pieces it returns go back to the sender. TCP input is a stream that is
 * cut into frames and answered with timed pieces, while a datagram is one whole request. Tests
 * call the setters and getters from their own thread, so the state shared with the server is
 * guarded by m_mutex, apart from the atomic piece counter and the port, which is fixed during
 * construction.
 */
#include "LinkTestPeer.h"

#include <online/link/PLCConnect.h>

#include <QNetworkDatagram>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

namespace {
constexpr int PieceGapMs = 15;

bool parseFrame(const QByteArray &frame, LinkTestPeer::Request &r)
{
    // Eight bytes of header and two closing bytes are the least a frame can have. A 12-byte frame
    // therefore has a 2-byte payload. The closing bytes are not checked.
    if (frame.size() < 10)
        return false;
    r.frameClass = quint8(frame.at(1));
    r.command = qFromBigEndian<quint16>(frame.constData() + 2);
    r.payload = frame.mid(8, frame.size() - 10);
    r.frame = frame;
    return true;
}
}

// Lives in the peer's thread; owns the sockets.
class LinkPeerServer : public QObject
{
public:
    explicit LinkPeerServer(LinkTestPeer *peer) : m_peer(peer) {}

    quint16 listen()
    {
        // The system picks a free TCP port, but the same number may be taken for UDP. In that case
        // both sockets are given up and a new number is tried; 0 is returned after 20 failures.
        for (int tries = 0; tries < 20; ++tries) {
            auto *server = new QTcpServer(this);
            if (!server->listen(QHostAddress::LocalHost, 0)) {
                delete server;
                continue;
            }
            auto *udp = new QUdpSocket(this);
            if (!udp->bind(QHostAddress::LocalHost, server->serverPort())) {
                delete udp;
                delete server;
                continue;
            }
            connect(server, &QTcpServer::newConnection, this, [this, server] { accept(server); });
            connect(udp, &QUdpSocket::readyRead, this, [this, udp] { readRaw(udp); });
            return server->serverPort();
        }
        return 0;
    }

private:
    void accept(QTcpServer *server)
    {
        // One newConnection signal can stand for several waiting connections, so the queue is
        // emptied.
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            // Each connection gathers its own bytes. The lambda shares ownership, so the buffer
            // lives as long as the signal connection does.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] { readFrames(socket, *buffer); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void readFrames(QTcpSocket *socket, QByteArray &buffer)
    {
        buffer.append(socket->readAll());
        for (;;) {
            // Bytes before a sync byte are dropped, which lets the stream recover from garbage
            // between frames.
            while (!buffer.isEmpty() && quint8(buffer.at(0)) != kLinkSync)
                buffer.remove(0, 1);
            if (buffer.size() < 8)
                return;
            // The big-endian payload length sits at offset 4; a payload of 2 bytes makes a frame
            // of 12. An incomplete frame stays in the buffer until the next readyRead.
            const int length = int(qFromBigEndian<quint32>(buffer.constData() + 4)) + 10;
            if (buffer.size() < length)
                return;
            LinkTestPeer::Request r;
            parseFrame(buffer.left(length), r);
            buffer.remove(0, length);
            const QList<QByteArray> pieces = m_peer->handle(r, false);
            // Looked at after handle(), so a request is recorded even when its connection is then
            // dropped unanswered.
            if (m_peer->dropsConnections()) {
                socket->abort();
                return;
            }
            writePieces(socket, pieces);
        }
    }

    void writePieces(QTcpSocket *socket, const QList<QByteArray> &pieces)
    {
        // The socket may be deleted before a delayed piece is due, so the timers hold a QPointer
        // and skip the write when it has become null.
        QPointer<QTcpSocket> guard(socket);
        LinkTestPeer *peer = m_peer;
        for (int i = 0; i < pieces.size(); ++i) {
            const QByteArray piece = pieces.at(i);
            if (i == 0) {
                socket->write(piece);
                // Flushing hands each piece to the system by itself instead of letting it wait in
                // Qt's write buffer with others.
                socket->flush();
                peer->m_piecesWritten.fetchAndAddOrdered(1);
                continue;
            }
            // Delays count from now, not from the previous piece: with three pieces the second
            // goes after 15 ms and the third after 30 ms.
            QTimer::singleShot(PieceGapMs * i, this, [guard, piece, peer] {
                if (guard) {
                    guard->write(piece);
                    guard->flush();
                    peer->m_piecesWritten.fetchAndAddOrdered(1);
                }
            });
        }
    }

    void readRaw(QUdpSocket *udp)
    {
        while (udp->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = udp->receiveDatagram();
            LinkTestPeer::Request r;
            r.raw = true;
            // A datagram too short for a frame is neither recorded nor answered.
            if (!parseFrame(datagram.data(), r))
                continue;
            for (const QByteArray &piece : m_peer->handle(r, true))
                udp->writeDatagram(piece, datagram.senderAddress(), quint16(datagram.senderPort()));
        }
    }

    LinkTestPeer *m_peer;
};

LinkTestPeer::LinkTestPeer()
{
    m_thread.start();
    m_server = new LinkPeerServer(this);
    m_server->moveToThread(&m_thread);
    // listen() has to run on the peer's thread because the sockets it creates belong to the thread
    // that makes them. Blocking here means port() is valid once the constructor returns.
    QMetaObject::invokeMethod(m_server, [this] { m_port = m_server->listen(); }, Qt::BlockingQueuedConnection);
}

LinkTestPeer::~LinkTestPeer()
{
    // The sockets are deleted on the thread they live in. This must precede quit(), since a
    // blocking call needs a running event loop to return.
    QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void LinkTestPeer::setHandler(Handler handler)
{
    QMutexLocker lock(&m_mutex);
    m_handler = std::move(handler);
}

void LinkTestPeer::setRawHandler(Handler handler)
{
    QMutexLocker lock(&m_mutex);
    m_rawHandler = std::move(handler);
}

void LinkTestPeer::setDropConnections(bool drop)
{
    QMutexLocker lock(&m_mutex);
    m_drop = drop;
}

bool LinkTestPeer::dropsConnections() const
{
    QMutexLocker lock(&m_mutex);
    return m_drop;
}

QList<LinkTestPeer::Request> LinkTestPeer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<int> LinkTestPeer::commands() const
{
    QList<int> out;
    for (const Request &r : requests())
        out << r.command;
    return out;
}

void LinkTestPeer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

QList<QByteArray> LinkTestPeer::handle(const Request &r, bool raw)
{
    Handler handler;
    {
        QMutexLocker lock(&m_mutex);
        m_requests << r;
        // The handler is copied and then called without the lock, so it may itself use the peer's
        // locking methods. handleMonitor() runs with the lock held and must not take it again.
        handler = raw ? m_rawHandler : m_handler;
        if (!raw && m_serveMonitor && r.frameClass == 17)
            return handleMonitor(r);
    }
    return handler ? handler(r) : QList<QByteArray>();
}

QList<QByteArray> LinkTestPeer::handleMonitor(const Request &r)
{
    // The argument is little-endian, unlike the header fields: the bytes 34 12 give 0x1234. A
    // payload under two bytes gives -1.
    const int argument = r.payload.size() >= 2 ? qFromLittleEndian<quint16>(r.payload.constData()) : -1;
    switch (r.command) {
    case 0x0001:
        m_announcedPort = quint16(argument);
        break;
    case 0x0002:
        m_streams.clear();
        break;
    case 0x0003:
        if (m_refuseSubscribe)
            return {};
        // A repeated subscription is acknowledged again but listed once.
        if (!m_streams.contains(argument))
            m_streams << argument;
        break;
    case 0x0004:
        if (m_refuseUnsubscribe)
            return {};
        m_streams.removeAll(argument);
        break;
    case 0x8000:
        // Counted before the refusal is looked at, so heartbeats left unanswered are counted too.
        ++m_heartbeats;
        if (m_refuseHeartbeats)
            return {};
        break;
    default:
        return {};
    }
    return {reply(r, {})};
}

void LinkTestPeer::serveMonitor(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_serveMonitor = on;
}

void LinkTestPeer::setMonitorRefusals(bool subscribe, bool unsubscribe, bool heartbeats)
{
    QMutexLocker lock(&m_mutex);
    m_refuseSubscribe = subscribe;
    m_refuseUnsubscribe = unsubscribe;
    m_refuseHeartbeats = heartbeats;
}

quint16 LinkTestPeer::announcedPort() const
{
    QMutexLocker lock(&m_mutex);
    return m_announcedPort;
}

QList<int> LinkTestPeer::subscribedStreams() const
{
    QMutexLocker lock(&m_mutex);
    return m_streams;
}

int LinkTestPeer::heartbeatCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_heartbeats;
}

bool LinkTestPeer::sendStream(int id, const QByteArray &body) const
{
    const quint16 port = announcedPort();
    if (port == 0)
        return false;
    // Two big-endian words lead the body: 17 and the stream id, so stream 3 starts with 00 11 00
    // 03.
    QByteArray datagram(4, '\0');
    qToBigEndian(quint16(17), datagram.data());
    qToBigEndian(quint16(id), datagram.data() + 2);
    sendDatagram(datagram + body, port);
    return true;
}

void LinkTestPeer::sendDatagram(const QByteArray &bytes, quint16 port, const QHostAddress &from)
{
    QUdpSocket socket;
    socket.bind(from, 0);
    socket.writeDatagram(bytes, QHostAddress::LocalHost, port);
    socket.waitForBytesWritten(100);
}

QByteArray LinkTestPeer::reply(const Request &r, const QByteArray &payload)
{
    return PLCConnect::buildFrame(r.frameClass, r.command, payload);
}

QByteArray LinkTestPeer::status(const Request &r, quint8 status)
{
    return reply(r, QByteArray(1, char(status)));
}

QByteArray LinkTestPeer::corrupt(QByteArray frame)
{
    // XOR with a non-zero value is sure to change the byte, so the frame keeps its length but no
    // longer ends as built. The frame must not be empty.
    frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x5A);
    return frame;
}

QByteArray LinkTestPeer::localBusScanReply(const Request &r, const QStringList &entries)
{
    return reply(r, entries.join(QLatin1Char('#')).toUtf8());
}
