#pragma once

#include <QByteArray>
#include <QStringList>

namespace Hmi {

// The text messages in what a WebSocket client sends, read from its raw bytes: frames masked as a client's are, each
// a whole message, pings and pongs passed over. It reads what comes on a connection the gateway has closed, which Qt
// no longer reads. At anything a page does not send (an unmasked, fragmented or binary frame, one over the bound,
// reserved bits) and after a close frame it reads nothing more.
class ClientFrames
{
public:
    explicit ClientFrames(qint64 maxMessageBytes) : m_maxMessageBytes(maxMessageBytes) {}

    // The messages the bytes complete, in order.
    QStringList take(const QByteArray &bytes);
    bool ended() const { return m_ended; }

private:
    qint64 m_maxMessageBytes;
    QByteArray m_pending;
    bool m_ended = false;
};

} // namespace Hmi
