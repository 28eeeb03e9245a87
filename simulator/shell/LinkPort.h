#pragma once

#include <QByteArray>
#include <QMap>

#include <functional>

// The frame side of one instance's PLC link port: checks a received frame
// (0x22, class, command, length, payload, 16-bit two's-complement sum, all
// big-endian), hands the bytes from the command field on to the handler of
// its class and frames the reply.
class LinkPort
{
public:
    // Bytes from the command field on, their count, the buffer's capacity;
    // returns the reply length from the command field or -1 for no reply.
    using ClassHandler = std::function<int(quint8 *command, quint32 count)>;
    static constexpr int kMaxHandlers = 10;

    // -1 when the handler is missing or the port holds 10 already.
    int registerClassHandler(quint8 classByte, ClassHandler handler);
    // The reply frame, or an empty array when nothing is sent.
    QByteArray receive(const QByteArray &frame) const;

    static quint16 checksum(const quint8 *data, int length);

private:
    QMap<quint8, ClassHandler> m_handlers;
};
