#pragma once

#include <QByteArray>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>

// The quantity limits a Modbus server holds to: a request at its function's limit is served, one past it
// is answered with exception 3.
struct ModbusLimit
{
    const char *name;
    quint8 function;
    int limit;
};

inline const ModbusLimit kModbusLimits[] = {
    {"read coils", 0x01, 2000},           {"read discrete inputs", 0x02, 2000},
    {"read holding registers", 0x03, 125}, {"read input registers", 0x04, 125},
    {"write coils", 0x0F, 1968},          {"write registers", 0x10, 123},
};

inline bool isModbusWrite(const ModbusLimit &l)
{
    return l.function == 0x0F || l.function == 0x10;
}

inline int modbusDataBytes(const ModbusLimit &l, int count)
{
    return l.function == 0x0F || l.function <= 0x02 ? (count + 7) / 8 : 2 * count;
}

// The PDU of a request for `count` items from address 0; a write carries zeros, as many as the
// largest PDU (253 bytes) holds: 123 registers are the most one frame can carry.
inline QByteArray modbusLimitRequest(const ModbusLimit &l, int count)
{
    QByteArray pdu;
    pdu.append(char(l.function)).append(2, '\0').append(char(count >> 8)).append(char(count & 0xFF));
    if (isModbusWrite(l)) {
        const int bytes = modbusDataBytes(l, count);
        pdu.append(char(bytes)).append(qMin(bytes, 253 - 6), '\0');
    }
    return pdu;
}

// What a served request's reply begins with: a read's function and byte count, a write's whole echo.
inline QByteArray modbusServedReplyHead(const ModbusLimit &l, int count)
{
    if (isModbusWrite(l))
        return modbusLimitRequest(l, count).left(5);
    return QByteArray(1, char(l.function)) + char(modbusDataBytes(l, count));
}

inline QByteArray modbusQuantityException(const ModbusLimit &l)
{
    return QByteArray(1, char(l.function | 0x80)) + char(0x03);
}

// One request from unit 1 over a Modbus TCP connection: the reply's PDU, empty when no whole reply of
// that transaction came.
inline QByteArray modbusTcpExchange(QTcpSocket &socket, quint16 transaction, const QByteArray &pdu)
{
    QByteArray frame;
    frame.append(char(transaction >> 8)).append(char(transaction & 0xFF)).append(2, '\0');
    frame.append(char((pdu.size() + 1) >> 8)).append(char((pdu.size() + 1) & 0xFF)).append('\x01').append(pdu);
    socket.write(frame);
    QByteArray reply;
    const auto whole = [&reply] { return reply.size() >= 7 && reply.size() >= 6 + (quint8(reply[4]) << 8 | quint8(reply[5])); };
    for (int i = 0; i < 50 && !whole(); ++i) {
        if (socket.bytesAvailable() == 0)
            socket.waitForReadyRead(100);
        reply += socket.readAll();
    }
    if (!whole() || reply.left(2) != frame.left(2))
        return {};
    return reply.mid(7);
}

// Each function at its limit is served and one past it is exception 3; `exchange` turns a request PDU
// into the server's reply PDU.
inline void expectModbusLimitsHeld(const std::function<QByteArray(const QByteArray &pdu)> &exchange)
{
    for (const ModbusLimit &l : kModbusLimits) {
        SCOPED_TRACE(l.name);
        const QByteArray served = exchange(modbusLimitRequest(l, l.limit));
        EXPECT_EQ(served.left(isModbusWrite(l) ? 5 : 2).toHex(' '), modbusServedReplyHead(l, l.limit).toHex(' '));
        if (!isModbusWrite(l)) {
            EXPECT_EQ(served.size(), 2 + modbusDataBytes(l, l.limit));
        }
        EXPECT_EQ(exchange(modbusLimitRequest(l, l.limit + 1)).toHex(' '), modbusQuantityException(l).toHex(' '));
    }
}
