/*
 * Renders value bytes as display text for a type and format. formatValueBytes is the entry for
 * whole types: it recurses through STRUCT and ARRAY members and hands scalars to
 * formatScalarValue, which sends integer kinds through the integerForm table and the rest to their
 * own cases. Reads go through padded, so a value shorter than its type is filled with zeros at the
 * high end instead of being read past its end. Empty bytes give an empty text.
 */
#include "ValueText.h"

#include "ConstantSyntax.h"
#include "MemberLayout.h"
#include "TypeText.h"
#include "ValueLiteral.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QtEndian>

#include <cstring>

namespace K = PLC_TypeKind;
namespace F = ValueDisplayFormat;

namespace {

// Cuts or fills to exactly size bytes. The values are little-endian, so the added zeros are the
// high bytes: the single byte 34 read as a 16-bit word gives 0x0034.
QByteArray padded(const QByteArray &bytes, int size)
{
    QByteArray result = bytes.left(size);
    if (result.size() < size)
        result.append(size - result.size(), '\0');
    return result;
}

template <typename T>
T readLe(const QByteArray &bytes)
{
    return qFromLittleEndian<T>(padded(bytes, int(sizeof(T))).constData());
}

QString wrapped(const char *pattern, const QString &text)
{
    return QString::fromLatin1(pattern).arg(text);
}

QString hexText(quint64 value)
{
    return wrapped("H(%1)", QString::number(value, 16).toUpper());
}

QString binText(quint64 value)
{
    return wrapped("B(%1)", QString::number(value, 2));
}

// One character per byte, lowest first; wide kinds take the byte signed.
QString asciiText(const QByteArray &bytes, int count, bool signedBytes)
{
    const QByteArray data = padded(bytes, count);
    QString text;
    for (char byte : data)
        text.append(QChar(ushort(signedBytes ? qint16(qint8(byte)) : qint16(quint8(byte)))));
    return text;
}

// The integer kinds: how a value reads for each format.
struct IntegerForm
{
    // Width of the value in bytes, at most 8, since formatInteger gathers it in a quint64.
    int bytes;
    bool isSigned;
    bool otherFormatsEmpty;   // formats without a column give the empty text
    bool asciiWrapped;        // A(...) rather than (...)
};

// False means the kind is not an integer, and *form is then left unset. formatScalarValue relies
// on this to go on to its own switch.
bool integerForm(qint32 kind, IntegerForm *form)
{
    switch (kind) {
    case K::Word: *form = {2, true, true, true}; return true;
    case K::Int: *form = {2, true, true, true}; return true;
    case K::Dword:
    case K::Dint:
    case K::Kn: *form = {4, true, true, true}; return true;
    case K::Lword: *form = {8, true, true, true}; return true;
    case K::Byte: *form = {1, false, false, true}; return true;
    case K::Sint: *form = {1, true, false, true}; return true;
    case K::Usint: *form = {1, false, false, false}; return true;
    case K::Uint: *form = {2, false, false, false}; return true;
    case K::Udint: *form = {4, false, false, true}; return true;
    case K::Lint: *form = {8, true, false, true}; return true;
    case K::Ulint: *form = {8, false, false, true}; return true;
    default: return false;
    }
}

QString formatInteger(const QByteArray &bytes, qint32 kind, const IntegerForm &form, qint32 format)
{
    const QByteArray data = padded(bytes, form.bytes);
    quint64 unsignedValue = 0;
    // The bytes fill the front of a zeroed 8-byte buffer, which is a little-endian quint64
    // whatever the width. The conversion after it makes that hold on a big-endian host too.
    std::memcpy(&unsignedValue, data.constData(), size_t(form.bytes));
    unsignedValue = qFromLittleEndian(unsignedValue);
    qint64 signedValue = qint64(unsignedValue);
    // Sign extension by hand: FF FF in two bytes is 65535 with bit 15 set, and 65535 - 65536 gives
    // -1. Eight-byte kinds are left out because the cast is enough for them and a shift by 64
    // would be undefined.
    if (form.bytes < 8 && (unsignedValue >> (form.bytes * 8 - 1)) & 1)
        signedValue = qint64(unsignedValue) - (qint64(1) << (form.bytes * 8));
    const QString natural = form.isSigned ? QString::number(signedValue) : QString::number(unsignedValue);
    switch (format) {
    case F::Dec:
        return natural;
    case F::UDec:
        return QString::number(unsignedValue);
    case F::Hex:
        return hexText(unsignedValue);
    case F::Bin:
        return binText(unsignedValue);
    case F::Ascii: {
        // Wider kinds take their bytes signed, so E9 becomes the character U+FFE9 there but U+00E9
        // in a one-byte kind.
        const bool byteKind = form.bytes == 1;
        const QString chars = asciiText(bytes, form.bytes, !byteKind);
        return form.asciiWrapped ? wrapped("A(%1)", chars) : wrapped("(%1)", chars);
    }
    case F::Bcd:
        if (kind == K::Word || kind == K::Int || kind == K::Kn) {
            // The BCD view of a plain word: its packed decimal digits.
            quint64 value = 0;
            // Reads nibbles from the top, as bcdWordToDecimal does, but for the width of the kind:
            // shift starts at 12 for two bytes and at 28 for four. A nibble above 9 gives an empty
            // text.
            for (int shift = form.bytes * 8 - 4; shift >= 0; shift -= 4) {
                const quint64 digit = (unsignedValue >> shift) & 0xf;
                if (digit > 9)
                    return QString();
                value = value * 10 + digit;
            }
            return wrapped("BCD(%1)", QString::number(value));
        }
        return form.otherFormatsEmpty ? QString() : natural;
    default:
        return form.otherFormatsEmpty ? QString() : natural;
    }
}

// Splits the duration from days down and leaves out units that are zero: 90061001 ms gives
// T#1d1h1m1s1ms, and 3600005 ms gives T#1h5ms.
QString formatTime(quint32 ms)
{
    if (ms == 0)
        return QStringLiteral("T#0ms");
    QString text = QStringLiteral("T#");
    const struct {
        quint32 size;
        const char *unit;
    } units[] = {{86400000u, "d"}, {3600000u, "h"}, {60000u, "m"}, {1000u, "s"}};
    quint32 rest = ms;
    // The units must stay in descending order, as each step passes its remainder on to the next
    // smaller one.
    for (const auto &unit : units) {
        if (rest >= unit.size) {
            text += QString::number(rest / unit.size) + QLatin1String(unit.unit);
            rest %= unit.size;
        }
    }
    if (rest != 0 || text.size() == 2)
        text += QString::number(rest) + QLatin1String("ms");
    return text;
}

// The word is decoded first, and the formats then show the decimal number, not the packed word:
// 0x1234 reads as 1234 in DEC and as H(4D2) in HEX. A word with a nibble above 9 gives an empty
// text in every format.
QString formatBcd(const QByteArray &bytes, qint32 format)
{
    quint32 v = 0;
    if (!bcdWordToDecimal(readLe<quint16>(bytes), &v))
        return QString();
    switch (format) {
    case F::Dec:
    case F::UDec:
        return QString::number(v);
    case F::Hex:
        return hexText(v);
    case F::Float:
        return wrapped("F(%1)", QString::number(double(v), 'f', 6).toUpper());
    case F::EFloat:
        return wrapped("E(%1)", QString::number(double(v), 'e', 6).toUpper());
    case F::Bin:
        return binText(v);
    case F::Ascii: {
        QByteArray raw(4, '\0');
        qToLittleEndian<quint32>(v, raw.data());
        return wrapped("(%1)", asciiText(raw, 4, false));
    }
    case F::Time:
        return QStringLiteral("Unsupported");
    case F::Bcd:
        return wrapped("BCD(%1)", QString::number(v));
    default:
        return QString();
    }
}

} // namespace

QString formatScalarValue(const QByteArray &bytes, qint32 kind, qint32 format)
{
    // Besides giving an empty text for a missing value, this makes bytes.at(0) valid in the BOOL
    // case.
    if (bytes.isEmpty())
        return QString();
    IntegerForm form;
    if (integerForm(kind, &form))
        return formatInteger(bytes, kind, form, format);
    switch (kind) {
    case K::POperand:
    case K::Pointer: {
        // parseValueLiteral stores a POINTER in two bytes and a P operand in four. The padding in
        // readLe lets one 32-bit read serve both.
        const quint32 v = readLe<quint32>(bytes);
        if (format == F::Hex)
            return hexText(v);
        if (format == F::Bin)
            return binText(v);
        return QString::number(v);
    }
    case K::Enum:
        return QString::number(readLe<qint16>(bytes));
    case K::Bool:
        return (quint8(bytes.at(0)) & 1) ? QStringLiteral("True") : QStringLiteral("False");
    case K::Real:
        return QString::number(double(readLe<float>(bytes)), format == F::EFloat ? 'e' : 'f', 3);
    case K::Lreal:
        return QString::number(readLe<double>(bytes), format == F::EFloat ? 'e' : 'f', 6);
    case K::Bcd:
        return formatBcd(bytes, format);
    case K::String: {
        QString text = QStringLiteral("\"");
        // Stops at the first zero byte, so whatever follows a terminator in a fixed-size buffer is
        // not shown.
        for (char byte : bytes) {
            if (byte == '\0')
                break;
            text.append(QChar(ushort(quint8(byte))));
        }
        return text + QLatin1Char('"');
    }
    case K::Time: {
        const quint32 ms = readLe<quint32>(bytes);
        return format == F::Time ? formatTime(ms) : QString::number(ms);
    }
    case K::Date: {
        const quint32 days = readLe<quint32>(bytes);
        if (format != F::Time)
            return QString::number(days);
        const QDate date = QDate(1970, 1, 1).addDays(days);
        return QStringLiteral("D#%1-%2-%3").arg(date.year(), 4, 10, QLatin1Char('0'))
            .arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day(), 2, 10, QLatin1Char('0'));
    }
    case K::Dt: {
        const qint64 seconds = readLe<qint64>(bytes);
        if (format != F::Time)
            return QString::number(quint64(seconds));
        // The counterpart of parseDateTime, which counts from the same local midnight. The pattern
        // here also has to match the text form that dateTimePattern accepts.
        const QDateTime moment = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).addSecs(seconds);
        return QStringLiteral("DT#") + moment.toString(QStringLiteral("yyyy-MM-dd-HH:mm:ss"));
    }
    case K::Tod:
        return QStringLiteral("TOD#") + formatTimeOfDay(readLe<quint32>(bytes));
    case K::Const:
        return QString::fromUtf8(bytes);
    default:
        return QString();
    }
}

// One format is passed down to the whole tree. An ENUM is handled before the scalars because its
// literal needs the type, while formatScalarValue gets only the kind and would show the number.
QString formatValueBytes(const QByteArray &bytes, const PLC_DataType &type, qint32 format)
{
    if (type.kind() == K::Enum)
        return bytes.isEmpty() ? QString() : type.enumLiteral(readLe<qint16>(bytes));
    if (type.kind() != K::Array && type.kind() != K::Struct)
        return formatScalarValue(bytes, type.kind(), format);
    if (bytes.isEmpty() || type.members().isEmpty())
        return QString();
    // Offsets come from the layout once, not from a member lookup per element.
    const MemberLayoutRules rules;
    QList<PLC_DataType> memberTypes;
    for (const PLC_TypeMember &member : type.members()) {
        if (member.isNamed())
            memberTypes.append(member.type());
    }
    // The offsets have one entry per named member, in member order. The loop below skips unnamed
    // members in the same way, which keeps k in step with this list.
    const QList<qint64> structOffsets =
        type.kind() == K::Struct ? memberLayout(memberTypes, type.packBools(), rules).offsets : QList<qint64>();
    const qint64 elementBits = type.elementBitSize(rules);
    QStringList parts;
    int k = 0;
    for (const PLC_TypeMember &member : type.members()) {
        if (!member.isNamed())
            continue;
        // Array elements lie at equal distances in bits: with 16-bit elements, the one at k = 3
        // starts at bit 48.
        const qint64 offset = type.kind() == K::Struct ? structOffsets.at(k) : k * elementBits;
        ++k;
        // A member beyond the end of a short value gets empty bytes and so an empty text, but it
        // keeps its place in the list, as in (a := 1, b := ).
        const QString text = formatValueBytes(memberBytesAt(bytes, type, member.type(), offset), member.type(), format);
        parts.append(type.kind() == K::Struct ? member.name() + QStringLiteral(" := ") + text : text);
    }
    const QString joined = parts.join(QStringLiteral(", "));
    return type.kind() == K::Struct ? QLatin1Char('(') + joined + QLatin1Char(')')
                                    : QLatin1Char('[') + joined + QLatin1Char(']');
}

// Reads one bit from the first two bytes, lowest byte first: bit 10 is bit 2 of the second byte.
// Only the low 16 bits of the number count, and a missing byte or a position of 16 or more gives
// 0.
int valueBit(const QByteArray &bytes, int bit)
{
    const int n = bit & 0xffff;
    if (n < 8)
        return bytes.isEmpty() ? 0 : (quint8(bytes.at(0)) >> n) & 1;
    if (n < 16)
        return bytes.size() < 2 ? 0 : (quint8(bytes.at(1)) >> (n - 8)) & 1;
    return 0;
}
