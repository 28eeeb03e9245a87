/*
 * Converts tag values to Modbus register bytes and back. Encoding brings the value into the range
 * of the tag type, lays it out high byte first and then applies the configured word order;
 * decoding takes the same steps backwards. The format is worked out separately, so a caller with
 * many values of one type can find it once and reuse it.
 */
#include "ModbusRegisterCodec.h"

#include <foundation/modbus/ModbusWordOrder.h>
#include <hmi-schema/HmiTagTypes.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Hmi {

namespace {

using Group = TagTypeGroup;

bool isSignedInteger(const QVariant &v)
{
    const int t = v.userType();
    return t == QMetaType::Int || t == QMetaType::LongLong;
}

bool isUnsignedInteger(const QVariant &v)
{
    const int t = v.userType();
    return t == QMetaType::UInt || t == QMetaType::ULongLong;
}

// Zero means the type has no register form, which also covers an unknown type; the encoder then
// writes nothing.
int registersInArea(const TagTypeRow *type)
{
    if (!type)
        return 0;
    switch (type->group) {
    case Group::None:
    case Group::Bool:
    case Group::String: return 0;
    default: return std::max(type->registers, 0);
    }
}

// The int most tag values hold, read in place: a request may encode thousands of them.
bool heldInt(const QVariant &value, qint64 *out)
{
    if (value.userType() != QMetaType::Int)
        return false;
    *out = *static_cast<const int *>(value.constData());
    return true;
}

double realOf(const QVariant &value)
{
    // Held is set just when heldInt returns true; other variants go through QVariant's own
    // conversion.
    qint64 held = 0;
    return heldInt(value, &held) ? double(held) : value.toDouble();
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
double roundHalfAway(double d)
{
    return d < 0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5);
}

qint64 clampSigned(qint64 v, qint64 low, qint64 high)
{
    return v < low ? low : (v > high ? high : v);
}

} // namespace

// Integers are handled as integers, since a double cannot hold all 64-bit ones exactly. Other
// values are rounded, and those out of range stop at the nearest limit.
qint64 saturatedInt64(const QVariant &value)
{
    qint64 held = 0;
    if (heldInt(value, &held))
        return held;
    if (isSignedInteger(value))
        return value.toLongLong();
    if (isUnsignedInteger(value)) {
        const quint64 u = value.toULongLong();
        return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    const double d = value.toDouble();
    // NaN has to be caught before the cast, which is undefined for it.
    if (std::isnan(d))
        return 0;
    // This is 2^63, one above the largest qint64, which has no exact double. Testing with >= keeps
    // the cast below in range.
    if (d >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(roundHalfAway(d));
}

// The unsigned counterpart: negative numbers and NaN become 0, and too large ones the maximum.
quint64 saturatedUInt64(const QVariant &value)
{
    qint64 held = 0;
    if (heldInt(value, &held))
        return held < 0 ? 0 : quint64(held);
    if (isUnsignedInteger(value))
        return value.toULongLong();
    if (isSignedInteger(value)) {
        const qint64 s = value.toLongLong();
        return s < 0 ? 0 : quint64(s);
    }
    const double d = value.toDouble();
    if (std::isnan(d) || d <= 0)
        return 0;
    // This is 2^64, the first double that no longer fits.
    if (d >= 18446744073709551616.0)
        return std::numeric_limits<quint64>::max();
    return quint64(roundHalfAway(d));
}

QByteArray modbusApplyWordOrder(const QByteArray &image, const QString &wordOrder)
{
    ModbusWire::WordOrder order = ModbusWire::WordOrder::Abcd;
    // An unknown order name leaves the bytes as they are, just as Abcd does.
    if (!ModbusWire::parseWordOrder(wordOrder.toLatin1().constData(), &order) || order == ModbusWire::WordOrder::Abcd)
        return image;
    QByteArray out = image;
    ModbusWire::applyWordOrder(reinterpret_cast<uint8_t *>(out.data()), size_t(out.size()), order);
    return out;
}

ModbusWire::WordOrder modbusWordOrder(const QString &wordOrder)
{
    // Read on every request: the name is copied to the stack, not to a new array.
    char name[5] = {};
    ModbusWire::WordOrder order = ModbusWire::WordOrder::Abcd;
    // A name of another length falls back to Abcd; the copy below relies on exactly four
    // characters.
    if (wordOrder.size() != 4)
        return order;
    for (int i = 0; i < 4; ++i)
        name[i] = wordOrder.at(i).toLatin1();
    if (!ModbusWire::parseWordOrder(name, &order))
        order = ModbusWire::WordOrder::Abcd;
    return order;
}

ModbusRegisterFormat modbusRegisterFormat(const TagTypeRow *type, ModbusWire::WordOrder order)
{
    return ModbusRegisterFormat{type, order, registersInArea(type)};
}

ModbusRegisterFormat modbusRegisterFormat(const QString &type, const QString &wordOrder)
{
    return modbusRegisterFormat(findTagType(type), modbusWordOrder(wordOrder));
}

// The caller provides registers * 2 bytes at out. They are left untouched for a type without a
// register form.
void modbusEncodeRegisters(const ModbusRegisterFormat &format, const QVariant &value, char *out)
{
    const int registers = format.registers;
    if (registers == 0)
        return;
    // Not null here, because an unknown type has 0 registers and has already returned.
    const TagTypeRow *row = format.type;
    quint64 v = 0;
    switch (row->group) {
    case Group::Int16:
        // A value of 40000 is sent as 32767. A negative one keeps its two's complement bits
        // through the cast, so -1 ends in 0xFF, 0xFF.
        v = quint64(clampSigned(saturatedInt64(value), -32768, 32767));
        break;
    case Group::UInt16:
        v = std::min<quint64>(saturatedUInt64(value), 65535);
        break;
    case Group::Int32:
        v = quint64(clampSigned(saturatedInt64(value), -2147483648LL, 2147483647LL));
        break;
    case Group::UInt32:
        v = std::min<quint64>(saturatedUInt64(value), 4294967295ULL);
        break;
    case Group::Float32: {
        const float f = float(realOf(value));
        quint32 bits = 0;
        // Copies the bit pattern of the float; a plain conversion would send its whole-number
        // part.
        std::memcpy(&bits, &f, sizeof bits);
        v = bits;
        break;
    }
    case Group::Float64: {
        const double d = realOf(value);
        std::memcpy(&v, &d, sizeof v);
        break;
    }
    case Group::Int64:
        v = quint64(saturatedInt64(value));
        break;
    case Group::UInt64:
        v = saturatedUInt64(value);
        break;
    case Group::None:
    case Group::Bool:
    case Group::String:
        return;
    }
    // Filled from the last byte back: 0x12345678 in two registers becomes 12 34 56 78.
    for (int i = registers * 2 - 1; i >= 0; --i) {
        out[i] = char(v & 0xFF);
        v >>= 8;
    }
    if (format.order != ModbusWire::WordOrder::Abcd)
        ModbusWire::applyWordOrder(reinterpret_cast<uint8_t *>(out), size_t(registers) * 2, format.order);
}

QByteArray modbusEncodeRegisters(const QString &type, const QVariant &value, const QString &wordOrder)
{
    const ModbusRegisterFormat format = modbusRegisterFormat(type, wordOrder);
    // Sized by the type, so a type without a register form gives an empty array.
    QByteArray image(format.registers * 2, '\0');
    modbusEncodeRegisters(format, value, image.data());
    return image;
}

// Returns an invalid variant when the type is unknown or has no register form, or when the image
// is not exactly as long as the type needs. The write handlers answer that with a value exception.
QVariant modbusDecodeRegisters(const QString &type, const QByteArray &image, const QString &wordOrder)
{
    const TagTypeRow *row = findTagType(type);
    const int registers = row ? row->registers : 0;
    if (registers < 1 || image.size() != registers * 2)
        return QVariant();
    // The same reordering serves both directions, so an order has to undo itself when applied
    // twice.
    const QByteArray wire = modbusApplyWordOrder(image, wordOrder);
    quint64 v = 0;
    for (char c : wire)
        v = (v << 8) | quint8(c);
    switch (row->group) {
    case Group::Int16:
        // Narrowed to 16 bits before the sign is taken, so 0xFFFF reads as -1.
        return int(qint16(quint16(v)));
    case Group::UInt16:
        return int(quint16(v));
    case Group::Int32:
        return int(qint32(quint32(v)));
    case Group::UInt32:
        // An int ends at 2147483647, while a double holds every 32-bit unsigned value exactly.
        return double(quint32(v));
    case Group::Float32: {
        const quint32 bits = quint32(v);
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        return double(f);
    }
    case Group::Float64: {
        double d = 0;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
    case Group::Int64:
        return double(qint64(v));
    case Group::UInt64:
        return double(v);
    case Group::None:
    case Group::Bool:
    case Group::String:
        break;
    }
    return QVariant();
}

} // namespace Hmi
