/*
 * Checks one received frame, lets the handler of its class answer in a separate buffer and returns
 * the reply with a new checksum. Bad frames, unknown classes and negative handler results are
 * logged and give an empty array.
 */
#include "LinkPort.h"

#include <LinkBytes.h>

#include <QtDebug>

#include <vector>

int LinkPort::registerClassHandler(quint8 classByte, ClassHandler handler)
{
    // A full port still accepts a class it already holds, and insert() then replaces the old
    // handler.
    if (!handler || (m_handlers.size() >= kMaxHandlers && !m_handlers.contains(classByte)))
        return -1;
    m_handlers.insert(classByte, std::move(handler));
    return 0;
}

quint16 LinkPort::checksum(const quint8 *data, int length)
{
    quint16 sum = 0;
    for (int i = 0; i < length; ++i)
        sum = quint16(sum + data[i]);
    // The negated sum wraps at 16 bits: bytes 0x22 and 0x01 add up to 0x23 and give 0xFFDD.
    return quint16(0u - sum);
}

QByteArray LinkPort::receive(const QByteArray &frame) const
{
    const auto *bytes = reinterpret_cast<const quint8 *>(frame.constData());
    const int size = frame.size();
    // The length is tested first, because the checksum and class reads below need at least 4
    // bytes.
    if (size < 4 || checksum(bytes, size - 2) != linkBe16(bytes + size - 2)) {
        qCritical("Receive Message : CRC Error\n");
        return {};
    }
    const auto handler = m_handlers.find(bytes[1]);
    if (bytes[0] != 0x22 || handler == m_handlers.end()) {
        qCritical("Receive Message : INVALID \n");
        return {};
    }
    // The reply overwrites the request in a buffer of the port's capacity.
    std::vector<quint8> buffer(kLinkReplyCapacity + 4, 0);
    std::copy(bytes, bytes + size - 2, buffer.begin());
    const int n = (*handler)(buffer.data() + 2, quint32(size - 4));
    if (n < 0) {
        qCritical("Receive Message : INVALID \n");
        return {};
    }
    // n counts from the command field, so n + 2 also covers sync and class; n = 0 still makes a
    // 4-byte reply.
    QByteArray reply(reinterpret_cast<const char *>(buffer.data()), n + 2);
    quint8 check[2];
    linkPutBe16(check, checksum(buffer.data(), n + 2));
    reply.append(reinterpret_cast<const char *>(check), 2);
    return reply;
}
