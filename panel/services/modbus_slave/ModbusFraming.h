#pragma once

#include <QByteArray>
#include <QString>

namespace Hmi {

// CRC-16/MODBUS (0xFFFF for no bytes) and the RTU frame's check, low byte first.
quint16 modbusCrc16(const QByteArray &bytes);
QByteArray modbusAppendCrc(const QByteArray &bytes);
bool modbusCrcOk(const QByteArray &frame);

// Takes one MBAP frame off the buffer's front: 1 taken, 0 more bytes needed,
// -1 bad header (the buffer is emptied). Every out pointer may be null.
int modbusPullTcp(QByteArray *buffer, quint16 *transactionId, quint8 *unitId, QByteArray *pdu, QString *error);
QByteArray modbusWrapTcp(quint16 transactionId, quint8 unitId, const QByteArray &pdu);
// The MBAP header of a frame carrying a PDU of pduSize bytes, into out's first 7 bytes.
void modbusTcpHeader(quint16 transactionId, quint8 unitId, int pduSize, char *out);

} // namespace Hmi
