/*
 * Turns raw WebSocket bytes into text messages, however the bytes are split between calls.
 * ClientFrames::take appends them to what was left over, walks the complete frames and keeps an
 * unfinished tail for the next call. The first frame it does not accept sets m_ended for good, and
 * later calls return nothing.
 */
#include "ClientFrames.h"

namespace Hmi {

namespace {

constexpr int kOpText = 0x1;
constexpr int kOpPing = 0x9;
constexpr int kOpPong = 0xA;
// No control frame is longer.
constexpr int kMaxControlBytes = 125;

} // namespace

QStringList ClientFrames::take(const QByteArray &bytes)
{
    QStringList messages;
    if (m_ended)
        return messages;
    m_pending += bytes;
    int at = 0;
    while (m_pending.size() - at >= 2) {
        const quint8 first = quint8(m_pending.at(at));
        const quint8 second = quint8(m_pending.at(at + 1));
        const int opcode = first & 0x0F;
        const bool whole = (first & 0x80) != 0;
        const bool control = opcode == kOpPing || opcode == kOpPong;
        if ((first & 0x70) != 0 || (second & 0x80) == 0 || !whole || (opcode != kOpText && !control)) {
            // A close frame ends the stream here as anything a page does not send does.
            m_ended = true;
            break;
        }
        qint64 length = second & 0x7F;
        int head = 2;
        if (length == 126 || length == 127) {
            head = length == 126 ? 4 : 10;
            if (m_pending.size() - at < head)
                break;
            // The real length follows in 2 or 8 bytes, highest first: 0x01 0x00 gives 256.
            length = 0;
            for (int i = 2; i < head; ++i)
                length = (length << 8) | quint8(m_pending.at(at + i));
        }
        // Judged on the header alone, before the payload is waited for. Eight length bytes with
        // the top bit set come out negative.
        if (length > m_maxMessageBytes || length < 0 || (control && length > kMaxControlBytes)) {
            m_ended = true;
            break;
        }
        if (m_pending.size() - at < head + 4 + length)
            break;
        if (opcode == kOpText) {
            const char *mask = m_pending.constData() + at + head;
            QByteArray payload = m_pending.mid(at + head + 4, int(length));
            for (int i = 0; i < payload.size(); ++i)
                payload[i] = char(payload.at(i) ^ mask[i % 4]);
            messages.append(QString::fromUtf8(payload));
        }
        at += head + 4 + int(length);
    }
    // Messages decoded before the frame that ended the stream are still returned.
    m_pending = m_ended ? QByteArray() : m_pending.mid(at);
    return messages;
}

} // namespace Hmi
