/*
 * Answers questions about the elementary types from one table of widths and signs, and does the
 * range and wrap arithmetic that evaluation rests on. Integer ranges are derived from that table,
 * and the checks for fitting, common type and widening are built on those ranges. A REAL travels
 * through the same qint64 as its bit pattern, so range and wrap treat it apart.
 */
#include "IecType.h"

#include <cstring>

namespace iec {

const IecType kIntegerTypes[9] = {IecType::Sint, IecType::Usint, IecType::Byte, IecType::Int,  IecType::Uint,
                                  IecType::Word, IecType::Dint,  IecType::Udint, IecType::Dword};
const IecType kArithmeticTypes[6] = {IecType::Sint, IecType::Usint, IecType::Int,
                                     IecType::Uint, IecType::Dint,  IecType::Udint};
const IecType kElementTypes[11] = {IecType::Bool, IecType::Sint,  IecType::Usint, IecType::Byte,
                                   IecType::Int,  IecType::Uint,  IecType::Word,  IecType::Dint,
                                   IecType::Udint, IecType::Dword, IecType::Real};

namespace {

struct Info
{
    const char *name;
    int bits;
    bool isSigned;
    bool bitString;
};

const Info &info(IecType type)
{
    // Indexed by the enum's number: the rows must keep the order of IecType, and a new type needs
    // its row at the same place.
    static const Info table[] = {
        {"BOOL", 1, false, true},   {"SINT", 8, true, false},   {"USINT", 8, false, false},
        {"BYTE", 8, false, true},   {"INT", 16, true, false},   {"UINT", 16, false, false},
        {"WORD", 16, false, true},  {"DINT", 32, true, false},  {"UDINT", 32, false, false},
        {"DWORD", 32, false, true}, {"REAL", 32, true, false},  {"ANY_INT", 64, true, false},
    };
    return table[int(type)];
}

} // namespace

QString name(IecType type)
{
    return QLatin1String(info(type).name);
}

int bits(IecType type)
{
    return info(type).bits;
}

bool isSigned(IecType type)
{
    return info(type).isSigned;
}

bool isBitString(IecType type)
{
    return info(type).bitString;
}

bool isInteger(IecType type)
{
    return type != IecType::Bool && type != IecType::Real;
}

float real(qint64 value)
{
    const quint32 bits = quint32(value);
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The bits are widened unsigned, so the result is never negative: -1.5 gives 3217031168. holds()
// and wrap() count on this form for REAL.
qint64 ofReal(float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return qint64(bits);
}

QString literalText(IecType type, qint64 value)
{
    if (type == IecType::Bool)
        return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == IecType::Real) {
        // Nine digits give every REAL back exactly; ST wants a point before an exponent.
        QString text = QString::number(double(real(value)), 'g', 9).toUpper();
        const int exponent = text.indexOf(QLatin1Char('E'));
        const QString mantissa = exponent < 0 ? text : text.left(exponent);
        if (!mantissa.contains(QLatin1Char('.')))
            text.insert(mantissa.size(), QStringLiteral(".0"));
        return text;
    }
    return value < 0 ? QString::number(value) : QStringLiteral("%1#%2").arg(name(type)).arg(value);
}

qint64 low(IecType type)
{
    // Answered apart because shifting for 64 bits would overflow qint64.
    if (type == IecType::Untyped)
        return INT64_MIN;
    return isSigned(type) ? -(qint64(1) << (bits(type) - 1)) : 0;
}

qint64 high(IecType type)
{
    if (type == IecType::Untyped)
        return INT64_MAX;
    return isSigned(type) ? (qint64(1) << (bits(type) - 1)) - 1 : (qint64(1) << bits(type)) - 1;
}

bool holds(IecType type, qint64 value)
{
    if (type == IecType::Real)
        return value >= 0 && value <= qint64(UINT32_MAX);
    return value >= low(type) && value <= high(type);
}

// For SINT, 200 is cut to 0xC8; its top bit is set, so the bits above are filled with ones and -56
// comes back. USINT keeps 200.
qint64 wrap(IecType type, qint64 value)
{
    // A width of 64 would make the mask's shift undefined.
    if (type == IecType::Untyped)
        return value;
    if (type == IecType::Real)
        return qint64(quint32(value));
    const int width = bits(type);
    const quint64 mask = (quint64(1) << width) - 1;
    const quint64 cut = quint64(value) & mask;
    if (isSigned(type) && (cut >> (width - 1)) != 0)
        return qint64(cut | ~mask);
    return qint64(cut);
}

std::optional<IecType> commonArithmeticType(qint64 lowA, qint64 highA, qint64 lowB, qint64 highB)
{
    const qint64 a = std::min(lowA, lowB);
    const qint64 b = std::max(highA, highB);
    // The first match wins, so the table must stay narrowest first. INT with UINT spans -32768 to
    // 65535 and gives DINT; DINT with UDINT fits none.
    for (const IecType type : kArithmeticTypes) {
        if (holds(type, a) && holds(type, b))
            return type;
    }
    return std::nullopt;
}

bool widensTo(IecType from, IecType to)
{
    if (from == to)
        return true;
    // BOOL and REAL widen only to themselves, and BYTE never widens to INT although its values
    // would fit.
    if (!isInteger(from) || !isInteger(to) || isBitString(from) != isBitString(to))
        return false;
    // USINT goes into INT, as 255 is at most 32767; UINT does not, as 65535 is past it.
    return low(to) <= low(from) && high(from) <= high(to);
}

} // namespace iec
