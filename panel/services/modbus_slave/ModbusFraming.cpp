/*
 * Adds and checks the checksum of serial frames and cuts TCP frames out of a byte stream or builds
 * them. A reader keeps appending received bytes to one buffer and calls the pull function until it
 * stops returning 1. Replies go the other way, with the header written in front of the PDU.
 */
#include "ModbusFraming.h"

#include <foundation/modbus/MbapHeader.h>
#include <foundation/modbus/ModbusChecksum.h>

#include <cstring>

namespace Hmi {

quint16 modbusCrc16(const QByteArray &bytes)
{
    return ModbusWire::crc16(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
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
    // Four bytes are the shortest frame accepted: unit, function and the two checksum bytes.
    return frame.size() >= 4
           && ModbusWire::crc16Holds(reinterpret_cast<const uint8_t *>(frame.constData()), size_t(frame.size()));
}

int modbusPullTcp(QByteArray *buffer, quint16 *transactionId, quint8 *unitId, QByteArray *pdu, QString *error)
{
    if (!buffer || buffer->size() < ModbusWire::kMbapSize)
        return 0;
    const ModbusWire::MbapHeader header =
        ModbusWire::MbapHeader::read(reinterpret_cast<const uint8_t *>(buffer->constData()));
    if (header.check() != ModbusWire::MbapCheck::Ok) {
        if (error)
            *error = QStringLiteral("bad mbap");
        // With a bad header the next frame's start is unknown, so everything buffered is dropped.
        buffer->clear();
        return -1;
    }
    const int size = int(header.frameSize());
    // Nothing is consumed here, so the same header is read again once more bytes arrive.
    if (buffer->size() < size)
        return 0;
    if (transactionId)
        *transactionId = header.transaction;
    if (unitId)
        *unitId = header.unit;
    if (pdu)
        *pdu = buffer->mid(ModbusWire::kMbapSize, int(header.pduSize()));
    buffer->remove(0, size);
    return 1;
}

void modbusTcpHeader(quint16 transactionId, quint8 unitId, int pduSize, char *out)
{
    ModbusWire::MbapHeader::forPdu(transactionId, unitId, size_t(pduSize)).write(reinterpret_cast<uint8_t *>(out));
}

QByteArray modbusWrapTcp(quint16 transactionId, quint8 unitId, const QByteArray &pdu)
{
    // The bytes may start uninitialized because header and PDU together overwrite all of them.
    QByteArray out(ModbusWire::kMbapSize + pdu.size(), Qt::Uninitialized);
    modbusTcpHeader(transactionId, unitId, pdu.size(), out.data());
    std::memcpy(out.data() + ModbusWire::kMbapSize, pdu.constData(), size_t(pdu.size()));
    return out;
}

} // namespace Hmi
