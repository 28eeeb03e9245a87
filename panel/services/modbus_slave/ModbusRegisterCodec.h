#pragma once

#include <foundation/modbus/ModbusWordOrder.h>

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace Hmi {

struct TagTypeRow;

// A tag type and word order resolved once, for the many values of a request.
struct ModbusRegisterFormat
{
    const TagTypeRow *type = nullptr;
    ModbusWire::WordOrder order = ModbusWire::WordOrder::Abcd;
    // The registers a value takes (0: it has no place in a register area).
    int registers = 0;
};
ModbusRegisterFormat modbusRegisterFormat(const TagTypeRow *type, ModbusWire::WordOrder order);
ModbusRegisterFormat modbusRegisterFormat(const QString &type, const QString &wordOrder);
// The word order of a configuration; an unknown one leaves the registers as they are, like ABCD.
ModbusWire::WordOrder modbusWordOrder(const QString &wordOrder);

// A tag value as its run of 16-bit registers in the wire's byte order, and back. The form with a
// format writes the format's registers to out.
QByteArray modbusEncodeRegisters(const QString &type, const QVariant &value, const QString &wordOrder);
void modbusEncodeRegisters(const ModbusRegisterFormat &format, const QVariant &value, char *out);
QVariant modbusDecodeRegisters(const QString &type, const QByteArray &image, const QString &wordOrder);

QByteArray modbusApplyWordOrder(const QByteArray &image, const QString &wordOrder);
qint64 saturatedInt64(const QVariant &value);
quint64 saturatedUInt64(const QVariant &value);

} // namespace Hmi
