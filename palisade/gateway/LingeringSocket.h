#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>

class QSocketNotifier;

namespace Hmi {

// A second hold on a connection's socket, so that the gateway, not Qt, decides when it ends. Qt
// closes a WebSocket's socket right after its close frame, with the peer's bytes still arriving:
// the kernel then resets the connection, and the close frame on its way to the peer goes with it.
// Held here, the socket outlives Qt's close: once Qt let go of it, its writing side is shut behind
// what was queued, what the peer still sends is read and dropped up to a bound, and it is closed at
// the peer's end or after a short time.
class LingeringSocket : public QObject
{
public:
    // Long enough for a peer that reads only between its sends to finish a few more and read the
    // close frame; a reset before that discards the frame unread at the peer.
    static constexpr int kLingerMs = 6000;
    static constexpr qint64 kMaxDrainBytes = 64 * 1024 * 1024;
    // Read at one turn of the event loop, so that a peer sending on and on does not hold it.
    static constexpr qint64 kDrainTurnBytes = 256 * 1024;

    // descriptor: the connection's socket, of which a duplicate is kept; none when it cannot be made.
    LingeringSocket(qintptr descriptor, QObject *parent);
    ~LingeringSocket() override;
    LingeringSocket(const LingeringSocket &) = delete;
    LingeringSocket &operator=(const LingeringSocket &) = delete;

    // Qt has let go of the connection: the writing side is shut and the peer's end awaited; the
    // object deletes itself when the connection is closed.
    void linger(int timeoutMs = kLingerMs);
    // Ends the connection with a reset as soon as no one else holds it, and deletes the object.
    void cut();
    // What the peer still sends goes there as it is read, before it is dropped.
    void setHeard(std::function<void(const QByteArray &)> heard) { m_heard = std::move(heard); }

private:
    void drain();
    void close(bool reset);

    int m_descriptor = -1;
    QSocketNotifier *m_reader = nullptr;
    QTimer m_deadline;
    qint64 m_drained = 0;
    std::function<void(const QByteArray &)> m_heard;
};

} // namespace Hmi
