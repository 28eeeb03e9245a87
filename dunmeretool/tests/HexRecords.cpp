/*
 * Builds Intel HEX text for tests, one record at a time or as a whole file.
 */
#include "HexRecords.h"

QByteArray intelHexRecord(int type, quint16 address, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append(char(address >> 8));
    bytes.append(char(address & 0xFF));
    bytes.append(char(type));
    bytes.append(data);
    quint8 sum = 0;
    for (char b : bytes)
        sum = quint8(sum + quint8(b));
    // The check byte brings the sum of all bytes to 0 modulo 256: the end record 00 00 00 01 sums
    // to 1 and gets FF.
    bytes.append(char(quint8(0x100 - sum)));
    return ":" + bytes.toHex().toUpper() + "\r\n";
}

QByteArray intelHexFileOf(int bytes)
{
    QByteArray hex;
    for (int at = 0; at < bytes; at += 16) {
        if (at % 0x10000 == 0)
            hex += intelHexRecord(4, 0, QByteArray::fromHex(QByteArray::number(at >> 16, 16).rightJustified(4, '0')));
        hex += intelHexRecord(0, quint16(at & 0xFFFF), QByteArray(16, char(at / 16)));
    }
    return hex + intelHexRecord(1, 0, {});
}
