#include "IecType.h"

namespace iec {

const IecType kIntegerTypes[9] = {IecType::Sint, IecType::Usint, IecType::Byte, IecType::Int,  IecType::Uint,
                                  IecType::Word, IecType::Dint,  IecType::Udint, IecType::Dword};
const IecType kArithmeticTypes[6] = {IecType::Sint, IecType::Usint, IecType::Int,
                                     IecType::Uint, IecType::Dint,  IecType::Udint};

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
    static const Info table[] = {
        {"BOOL", 1, false, true},   {"SINT", 8, true, false},   {"USINT", 8, false, false},
        {"BYTE", 8, false, true},   {"INT", 16, true, false},   {"UINT", 16, false, false},
        {"WORD", 16, false, true},  {"DINT", 32, true, false},  {"UDINT", 32, false, false},
        {"DWORD", 32, false, true}, {"ANY_INT", 64, true, false},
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

qint64 low(IecType type)
{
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
    return value >= low(type) && value <= high(type);
}

qint64 wrap(IecType type, qint64 value)
{
    if (type == IecType::Untyped)
        return value;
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
    if (from == IecType::Bool || to == IecType::Bool || isBitString(from) != isBitString(to))
        return false;
    return low(to) <= low(from) && high(from) <= high(to);
}

} // namespace iec
