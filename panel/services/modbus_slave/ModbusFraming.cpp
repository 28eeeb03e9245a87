#include "ModbusFraming.h"

#include <drivers/modbus/ModbusCodec.h>

namespace Hmi {

quint16 modbusCrc16(const QByteArray &bytes)
{
    return hmi::modbus::crc16(reinterpret_cast<const uint8_t *>(bytes.constData()), unsigned(bytes.size()));
}

QByteArray modbusAppendCrc(const QByteArray &bytes)
{
    const quint16 crc = modbusCrc16(bytes);
    QByteArray out = bytes;
    out.append(char(crc & 0xFF));
    out.append(char(crc >> 8));
    return out;
}

bool modbusCrcOk(const QByteArray &frame)
{
    if (frame.size() < 4)
        return false;
    const quint16 crc = modbusCrc16(frame.left(frame.size() - 2));
    const quint16 sent = quint16(quint8(frame[frame.size() - 2]) | (quint8(frame[frame.size() - 1]) << 8));
    return crc == sent;
}

int modbusPullTcp(QByteArray *buffer, quint16 *transactionId, quint8 *unitId, QByteArray *pdu, QString *error)
{
    if (!buffer || buffer->size() < 7)
        return 0;
    const auto word = [buffer](int at) { return quint16((quint8(buffer->at(at)) << 8) | quint8(buffer->at(at + 1))); };
    const int protocol = word(2);
    const int length = word(4);
    if (protocol != 0 || length < 2 || length > 260) {
        if (error)
            *error = QStringLiteral("bad mbap");
        buffer->clear();
        return -1;
    }
    if (buffer->size() < length + 6)
        return 0;
    if (transactionId)
        *transactionId = word(0);
    if (unitId)
        *unitId = quint8(buffer->at(6));
    if (pdu)
        *pdu = buffer->mid(7, length - 1);
    buffer->remove(0, length + 6);
    return 1;
}

QByteArray modbusWrapTcp(quint16 transactionId, quint8 unitId, const QByteArray &pdu)
{
    QByteArray out;
    const int length = pdu.size() + 1;
    out.append(char(transactionId >> 8));
    out.append(char(transactionId & 0xFF));
    out.append('\0');
    out.append('\0');
    out.append(char(length >> 8));
    out.append(char(length & 0xFF));
    out.append(char(unitId));
    out.append(pdu);
    return out;
}

} // namespace Hmi
