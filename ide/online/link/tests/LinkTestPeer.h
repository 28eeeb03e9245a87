#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <QAtomicInt>
#include <QMutex>
#include <QThread>

#include <functional>

class QTcpServer;
class QUdpSocket;

// A PLC link device on 127.0.0.1 for tests: TCP frames and UDP raw requests on
// one port number, served from its own thread. A handler decides the reply to
// each request as a list of byte pieces; the pieces are written one by one a
// few milliseconds apart, so a reply can arrive split across reads.
class LinkTestPeer
{
public:
    struct Request
    {
        int frameClass = 0;
        int command = 0;
        QByteArray payload;
        QByteArray frame;
        bool raw = false;
    };
    using Handler = std::function<QList<QByteArray>(const Request &)>;

    LinkTestPeer();
    ~LinkTestPeer();

    quint16 port() const { return m_port; }
    void setHandler(Handler handler);
    void setRawHandler(Handler handler);
    // Drops each TCP connection as soon as a request arrives on it.
    void setDropConnections(bool drop);
    QList<Request> requests() const;
    QList<int> commands() const;
    void clearRequests();
    // TCP reply pieces handed to the socket so far (later pieces go out with a gap).
    int piecesWritten() const { return m_piecesWritten.loadAcquire(); }
    // Serves the push commands (class 17: port, stop, subscribe, unsubscribe,
    // heartbeat) itself instead of the handler; a refused command gets no answer.
    void serveMonitor(bool on);
    void setMonitorRefusals(bool subscribe, bool unsubscribe, bool heartbeats);
    quint16 announcedPort() const;
    QList<int> subscribedStreams() const;
    int heartbeatCount() const;
    // One stream datagram to the announced port; false before one was announced.
    bool sendStream(int id, const QByteArray &body) const;
    // Sends a datagram to 127.0.0.1:port from the given local address.
    static void sendDatagram(const QByteArray &bytes, quint16 port,
                             const QHostAddress &from = QHostAddress::LocalHost);

    // Reply helpers.
    static QByteArray reply(const Request &r, const QByteArray &payload);
    static QByteArray status(const Request &r, quint8 status);
    static QByteArray corrupt(QByteArray frame);
    // The local-bus scan's answer (class 2, command 16): module entries such as "ID=0x1A01\nVer=V1.0", joined by "#".
    static bool isLocalBusScan(const Request &r) { return r.frameClass == 2 && r.command == 0x10; }
    static QByteArray localBusScanReply(const Request &r, const QStringList &entries);

private:
    friend class LinkPeerServer;
    QList<QByteArray> handle(const Request &r, bool raw);
    QList<QByteArray> handleMonitor(const Request &r);
    bool dropsConnections() const;

    QThread m_thread;
    class LinkPeerServer *m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    Handler m_handler;
    Handler m_rawHandler;
    bool m_drop = false;
    bool m_serveMonitor = false;
    bool m_refuseSubscribe = false;
    bool m_refuseUnsubscribe = false;
    bool m_refuseHeartbeats = false;
    quint16 m_announcedPort = 0;
    QList<int> m_streams;
    int m_heartbeats = 0;
    QList<Request> m_requests;
    QAtomicInt m_piecesWritten;
};
