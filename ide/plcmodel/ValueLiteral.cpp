/*
 * Turns the texts of PLC literals into numbers and little-endian value bytes, checks such texts
 * for a type, and lists the display formats a type kind offers. parseValueLiteral picks a reader
 * by the type's kind and lays the result out in that kind's width; validateValueText runs mostly
 * the same readers but reports a message instead of bytes. Integer kinds go through
 * parseIntegerLiteral, REAL and LREAL through parseRealText, and dates through two patterns that
 * share their group order. The two entry points have separate switches with different range
 * checks, so a new kind needs a case in both.
 */
#include "ValueLiteral.h"

#include "ConstantSyntax.h"
#include "PlcVocabulary.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace K = PLC_TypeKind;

namespace {

using namespace PlcVocabulary;

// Groups 2 to 4 are year, month and day, the same numbers as in dateTimePattern, because readDate
// takes a match of either pattern. The static is compiled on the first call and shared afterwards.
const QRegularExpression &datePattern()
{
    static const QRegularExpression re(QStringLiteral("^(D|DATE)#([0-9]{4})-([0-9]{2})-([0-9]{2})$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Groups 5 to 7 are hour, minute and second. Three digits of milliseconds may follow, but
// parseDateTime does not read them, so they do not change the result.
const QRegularExpression &dateTimePattern()
{
    static const QRegularExpression re(
        QStringLiteral("^(DT|DATE_AND_TIME)#([0-9]{4})-([0-9]{2})-([0-9]{2})-([0-9]{2}):([0-9]{2}):([0-9]{2})(\\.[0-9]{3})?$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

template <typename T>
QByteArray littleEndian(T value)
{
    // The buffer has exactly the width of T, so the template argument at the call decides how many
    // bytes a value takes: littleEndian<qint16>(300) gives 2C 01.
    QByteArray bytes(int(sizeof(T)), '\0');
    qToLittleEndian<T>(value, bytes.data());
    return bytes;
}

// A date that lies in range and exists; the day count from 1970-01-01.
bool readDate(const QRegularExpressionMatch &match, QDate *date)
{
    const int year = match.captured(2).toInt();
    const int month = match.captured(3).toInt();
    const int day = match.captured(4).toInt();
    // The range test bounds the year to 1970-2100, which keeps the day count from going negative.
    // QDate then rejects days the calendar lacks: 2023-02-29 passes the range test and fails
    // isValid.
    if (year < 1970 || year > 2100 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    *date = QDate(year, month, day);
    return date->isValid();
}

// Writes the days since 1970-01-01, so D#1970-01-02 gives 1. On failure *days is left as it was.
// Blanks around the text make it fail, as the pattern is anchored and nothing is trimmed.
bool parseDate(const QString &text, quint32 *days)
{
    const QRegularExpressionMatch match = datePattern().match(text);
    QDate date;
    if (!match.hasMatch() || !readDate(match, &date))
        return false;
    *days = quint32(QDate(1970, 1, 1).daysTo(date));
    return true;
}

bool parseDateTime(const QString &text, qint64 *seconds)
{
    const QRegularExpressionMatch match = dateTimePattern().match(text);
    QDate date;
    if (!match.hasMatch() || !readDate(match, &date))
        return false;
    const int hour = match.captured(5).toInt();
    const int minute = match.captured(6).toInt();
    const int second = match.captured(7).toInt();
    // The pattern checks just the number of digits, so 24:00:00 or a second of 60 gets this far
    // and is refused here.
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    // Both ends are local times, so the count depends on the time zone of this machine.
    // formatScalarValue adds the seconds to the same local epoch; changing one side alone would
    // shift the shown time.
    const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
    const QDateTime moment(date, QTime(hour, minute, second), Qt::LocalTime);
    const qint64 count = epoch.secsTo(moment);
    if (count < 0)
        return false;
    *seconds = count;
    return true;
}

// Reads an integer and tests it against an inclusive range. *value may already hold the number
// when the result is false, so callers have to go by the result.
bool integerIn(const QString &text, qint64 low, qint64 high, qint64 *value)
{
    return parseIntegerLiteral(text, value) && *value >= low && *value <= high;
}

// Reads a REAL or LREAL text without regard to the range of a single; parseRealLiteral adds that
// test. ok must not be null here, unlike in the two public readers.
double parseRealText(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    *ok = false;
    if (t.isEmpty())
        return 0;
    const QString upper = t.toUpper();
    // Drops a type prefix up to the last '#', so REAL#1.5 is read as 1.5. A '#' at the very end is
    // kept and makes the conversion fail.
    const int hash = upper.lastIndexOf(QLatin1Char('#'));
    if (hash >= 0 && hash < upper.size() - 1)
        t = t.mid(hash + 1);
    if (t.size() > 1 && t.at(0).toUpper() == QLatin1Char('E')
        && (t.at(1).isDigit() || t.at(1) == QLatin1Char('+') || t.at(1) == QLatin1Char('-')
            || t.at(1) == QLatin1Char('.')))
        t = t.mid(1);
    t.remove(QLatin1Char('_'));
    bool read = false;
    const double value = t.toDouble(&read);
    if (!read || !std::isfinite(value))
        return 0;
    *ok = true;
    return value;
}

// A sign and up to 18 decimal digits, the most common literal by far, read without a copy of
// the text. Anything else is left to the full reading.
bool readPlainDecimal(const QString &text, qint64 *value)
{
    const int size = text.size();
    int at = size > 0 && (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-')) ? 1 : 0;
    // Refuses an empty text and a lone sign, which also makes the later text.at(0) valid. Eighteen
    // digits stay below 10^18, so the loop cannot overflow a qint64 and needs no check per digit.
    if (at == size || size - at > 18)
        return false;
    qint64 read = 0;
    for (int i = at; i < size; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return false;
        read = read * 10 + (c - '0');
    }
    *value = text.at(0) == QLatin1Char('-') ? -read : read;
    return true;
}

} // namespace

// Accepts plain decimals, the prefixes H, B and K, the words TRUE and FALSE, and the based form
// with '#'. H1F gives 31, B101 gives 5 and K10 gives 10. *value is written only on success, and no
// range of a PLC type is applied; integerIn does that.
bool parseIntegerLiteral(const QString &text, qint64 *value)
{
    if (readPlainDecimal(text, value))
        return true;
    QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return false;
    bool negative = false;
    // This sign stands before a prefix, as in -H10, which gives -16. It is taken off first so that
    // the prefix tests below see the letter.
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    int base = 10;
    QString digits;
    if (t.startsWith(QLatin1Char('H'))) {
        base = 16;
        digits = t.mid(1);
    } else if (t.startsWith(QLatin1Char('B'))) {
        base = 2;
        digits = t.mid(1);
    } else if (t.startsWith(QLatin1Char('K'))) {
        digits = t.mid(1);
    } else if (t == QLatin1String("TRUE") || t == QLatin1String("FALSE")) {
        *value = t == QLatin1String("TRUE") ? 1 : 0;
        return true;
    } else {
        // The based form has a '#'; most texts do not, and the pattern is dear.
        const QRegularExpressionMatch match =
            t.contains(QLatin1Char('#')) ? basedIntegerPattern().match(t) : QRegularExpressionMatch();
        if (match.hasMatch()) {
            base = match.captured(1).toInt();
            digits = match.captured(2);
        } else {
            digits = t;
        }
    }
    digits.remove(QLatin1Char('_'));
    if (digits.isEmpty())
        return false;
    // A sign may follow a prefix (K-5); otherwise only digits of the base, as
    // the conversion would also take blanks and a 0x prefix.
    const QString allowed = QStringLiteral("0123456789ABCDEF").left(base);
    const int first = (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (first == digits.size())
        return false;
    for (int i = first; i < digits.size(); ++i) {
        if (!allowed.contains(digits.at(i)))
            return false;
    }
    bool ok = false;
    // The digits are known to be valid by now, so the conversion can fail only for a number
    // outside the range of qint64.
    const qint64 read = digits.toLongLong(&ok, base);
    if (!ok)
        return false;
    *value = negative ? -read : read;
    return true;
}

bool realConstantFits(double value)
{
    const float rounded = float(value);
    // Zero is tested first because it lies below the smallest normal single and would fail the
    // last test. 1e39 rounds to infinity and 1e-39 to a subnormal, so both are refused.
    return value == 0 || (std::isfinite(rounded) && std::fabs(rounded) >= std::numeric_limits<float>::min());
}

// Returns 0 for a text that cannot be read or does not fit a REAL, so a caller needs ok to tell
// that from a literal 0. The value comes back as a double; parseValueLiteral narrows it to a
// float.
double parseRealLiteral(const QString &text, bool *ok)
{
    bool read = false;
    const double value = parseRealText(text, &read);
    const bool inRange = realConstantFits(value);
    if (ok)
        *ok = read && inRange;
    return read && inRange ? value : 0;
}

double parseLrealLiteral(const QString &text, bool *ok)
{
    bool read = false;
    const double value = parseRealText(text, &read);
    if (ok)
        *ok = read;
    return value;
}

// Takes bare digits only: no sign, blank, underscore or prefix. ok must not be null, and it is
// false with a result of 0 for an empty text or a number above 2147483647.
qint32 parseDecimalDigits(const QString &text, bool *ok)
{
    *ok = false;
    if (text.isEmpty())
        return 0;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        value = value * 10 + (c.unicode() - '0');
        // Testing after each digit stops the loop as soon as the value leaves qint32, so the
        // qint64 sum cannot overflow however long the text is.
        if (value > std::numeric_limits<qint32>::max())
            return 0;
    }
    *ok = true;
    return qint32(value);
}

bool decimalToBcdWord(qint64 value, quint16 *word)
{
    if (value < 0 || value > 9999)
        return false;
    quint16 result = 0;
    // Takes the digits from the right, lowest nibble first: for 1234 the 4 goes to bits 0-3, the 3
    // to bits 4-7, and so on. The limit of 9999 above guarantees that four nibbles are enough.
    for (int shift = 0; shift < 16; shift += 4) {
        result = quint16(result | ((value % 10) << shift));
        value /= 10;
    }
    *word = result;
    return true;
}

bool bcdWordToDecimal(quint16 word, quint32 *value)
{
    quint32 result = 0;
    // Walks from the highest nibble down. 0x0042 gives 42, while 0x12A4 is refused at the A and
    // leaves *value untouched.
    for (int shift = 12; shift >= 0; shift -= 4) {
        const quint32 digit = (word >> shift) & 0xf;
        if (digit > 9)
            return false;
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

// Gives empty bytes on failure. An empty quoted STRING gives empty bytes too, so success has to be
// read from ok, which may be null.
QByteArray parseValueLiteral(const QString &text, const PLC_DataType &type, bool *ok)
{
    bool success = false;
    QByteArray bytes;
    qint64 v = 0;
    switch (type.kind()) {
    case K::Enum: {
        bool found = false;
        // A member name takes precedence; any other text is tried as an integer, which is not
        // compared with the members. The value is stored in 16 bits, the width formatValueBytes
        // reads back.
        v = type.enumValue(text, &found);
        if (found || parseIntegerLiteral(text, &v)) {
            bytes = littleEndian<qint16>(qint16(v));
            success = true;
        }
        break;
    }
    case K::Word:
    case K::Int:
        // There is no range test here: the cast keeps the low 16 bits, so -1 and 65535 both give
        // FF FF. The signed and unsigned 32-bit kinds below work the same way.
        if ((success = parseIntegerLiteral(text, &v)))
            bytes = littleEndian<quint16>(quint16(v));
        break;
    case K::Dword:
    case K::Dint:
    case K::Kn:
    case K::POperand:
        if ((success = parseIntegerLiteral(text, &v)))
            bytes = littleEndian<quint32>(quint32(v));
        break;
    case K::Lword:
    case K::Lint:
        if ((success = parseIntegerLiteral(text, &v)))
            bytes = littleEndian<qint64>(v);
        break;
    case K::Byte:
    case K::Usint:
        if ((success = integerIn(text, 0, 255, &v)))
            bytes = littleEndian<quint8>(quint8(v));
        break;
    case K::Sint:
        if ((success = integerIn(text, -128, 127, &v)))
            bytes = littleEndian<qint8>(qint8(v));
        break;
    case K::Uint:
        if ((success = integerIn(text, 0, 65535, &v)))
            bytes = littleEndian<quint16>(quint16(v));
        break;
    case K::Udint:
        if ((success = integerIn(text, 0, 4294967295LL, &v)))
            bytes = littleEndian<quint32>(quint32(v));
        break;
    case K::Ulint:
        if ((success = integerIn(text, 0, std::numeric_limits<qint64>::max(), &v)))
            bytes = littleEndian<qint64>(v);
        break;
    case K::Pointer:
        if ((success = integerIn(text, 0, 65535, &v)))
            bytes = littleEndian<quint16>(quint16(v));
        break;
    case K::Tod:
        if ((success = isTimeLiteral(text)))
            bytes = littleEndian<quint32>(timeLiteralToMs(text));
        break;
    case K::Time: {
        const QString upper = text.trimmed().toUpper();
        const quint32 ms = timeLiteralToMs(text);
        // A result of 0 ms does not show by itself that a duration was read. It counts when the
        // text has a T# or TIME# prefix or a colon; without these, the result must be nonzero.
        success = upper.startsWith(QLatin1String("T#")) || upper.startsWith(QLatin1String("TIME#")) || ms != 0
                  || (!text.trimmed().isEmpty() && text.contains(QLatin1Char(':')));
        if (success)
            bytes = littleEndian<quint32>(ms);
        break;
    }
    case K::Real: {
        const double value = parseRealLiteral(text, &success);
        if (success)
            bytes = littleEndian<float>(float(value));
        break;
    }
    case K::Lreal: {
        const double value = parseLrealLiteral(text, &success);
        if (success)
            bytes = littleEndian<double>(value);
        break;
    }
    case K::String:
        // The length test keeps out a lone quote, which both starts and ends with the same
        // character. The quotes are removed, and the bytes carry no terminator.
        if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
            bytes = text.mid(1, text.size() - 2).toUtf8();
            success = true;
        }
        break;
    case K::Bool: {
        // Every text is accepted: after an optional prefix such as BOOL#, TRUE or 1 gives the byte
        // 1 and anything else gives 0.
        QString t = text.toUpper();
        const int hash = t.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            t = t.mid(hash + 1);
        bytes = QByteArray(1, (t == QLatin1String("TRUE") || t == QLatin1String("1")) ? '\1' : '\0');
        success = true;
        break;
    }
    case K::Bcd: {
        quint16 word = 0;
        // Goes through decimal digits to packed ones: the text 1234 becomes the word 0x1234,
        // stored as 34 12.
        const qint32 digits = parseDecimalDigits(text, &success);
        success = success && decimalToBcdWord(digits, &word);
        if (success)
            bytes = littleEndian<quint16>(word);
        break;
    }
    case K::Date: {
        quint32 days = 0;
        if ((success = parseDate(text, &days)))
            bytes = littleEndian<quint32>(days);
        break;
    }
    case K::Dt: {
        qint64 seconds = 0;
        if ((success = parseDateTime(text, &seconds)))
            bytes = littleEndian<qint64>(seconds);
        break;
    }
    case K::Const:
        bytes = text.toUtf8();
        success = true;
        break;
    // Kinds without a case, ARRAY and STRUCT among them, leave success false and so give no bytes.
    default:
        break;
    }
    if (ok)
        *ok = success;
    return success ? bytes : QByteArray();
}

// Kinds without a case here, such as BOOL, ENUM, ARRAY and STRUCT, pass with any text. *message is
// written only on failure, and message may be null.
bool PLC_DataType::validateValueText(const QString &text, QString *message) const
{
    qint64 v = 0;
    bool ok = true;
    const char *failure = nullptr;
    switch (kind()) {
    case K::Word:
        ok = parseIntegerLiteral(text, &v);
        failure = "The input must be a word type value";
        break;
    case K::Dword:
    case K::Kn:
        ok = parseIntegerLiteral(text, &v);
        failure = "The input must be a Dword type value";
        break;
    case K::Lword:
        ok = parseIntegerLiteral(text, &v);
        failure = "The input must be a Qword type value";
        break;
    case K::Real:
        parseRealLiteral(text, &ok);
        failure = "The input must be a float type value";
        break;
    case K::Bcd: {
        quint16 word = 0;
        const qint32 digits = parseDecimalDigits(text, &ok);
        ok = ok && decimalToBcdWord(digits, &word);
        failure = "The input must be a BCD type value (0-9999)";
        break;
    }
    case K::String:
        ok = isStringLiteral(text);
        failure = "The input must be string";
        break;
    case K::Tod:
        ok = isTimeLiteral(text);
        failure = "The input must be a TOD type value (HH:MM:SS or T#...)";
        break;
    case K::Byte:
        ok = integerIn(text, 0, 255, &v);
        failure = "The input must be a byte type value (0-255)";
        break;
    case K::Sint:
        ok = integerIn(text, -128, 127, &v);
        failure = "The input must be a SINT type value (-128 to 127)";
        break;
    case K::Usint:
        ok = integerIn(text, 0, 255, &v);
        failure = "The input must be a USINT type value (0-255)";
        break;
    case K::Int:
        // INT is held to its signed range here, whereas parseValueLiteral cuts it to 16 bits
        // without a test. A caller that wants 40000 refused for an INT has to validate first.
        ok = integerIn(text, -32768, 32767, &v);
        failure = "The input must be an INT type value (-32768 to 32767)";
        break;
    case K::Uint:
        ok = integerIn(text, 0, 65535, &v);
        failure = "The input must be a UINT type value (0-65535)";
        break;
    case K::Dint:
        ok = integerIn(text, -2147483648LL, 2147483647LL, &v);
        failure = "The input must be a DINT type value";
        break;
    case K::Udint:
        ok = integerIn(text, 0, 4294967295LL, &v);
        failure = "The input must be a UDINT type value (0 to 2^32-1)";
        break;
    case K::Lint:
        ok = parseIntegerLiteral(text, &v);
        failure = "The input must be a LINT type value";
        break;
    case K::Ulint:
        ok = integerIn(text, 0, std::numeric_limits<qint64>::max(), &v);
        failure = "The input must be a ULINT type value (0 to 2^64-1)";
        break;
    case K::Lreal:
        parseLrealLiteral(text, &ok);
        failure = "The input must be a LREAL type value";
        break;
    case K::Time:
        ok = durationPattern().match(text).hasMatch();
        failure = "The input must be a TIME type value (T#... or TIME#...)";
        break;
    case K::Date: {
        quint32 days = 0;
        ok = parseDate(text, &days);
        failure = "The input must be a DATE type value (D#yyyy-MM-dd or DATE#yyyy-MM-dd)";
        break;
    }
    case K::Dt: {
        qint64 seconds = 0;
        ok = parseDateTime(text, &seconds);
        failure = "The input must be a DT type value (DT#yyyy-MM-dd-HH:MM:SS)";
        break;
    }
    case K::Pointer:
        ok = integerIn(text, 0, 65535, &v);
        failure = "The input must be a POINT type value";
        break;
    case K::POperand:
        ok = parseIntegerLiteral(text, &v);
        failure = "The input must be a P type value";
        break;
    default:
        break;
    }
    // failure is still null in the default case, but ok is true there, so it is not read. A new
    // case that can clear ok must also set failure.
    if (!ok && message)
        *message = QString::fromLatin1(failure);
    return ok;
}

// The position of each name is its ValueDisplayFormat number, for example BIN at 5 and BCD at 8.
// Reordering one list means reordering the other.
QStringList displayFormatNames()
{
    return {QStringLiteral("DEC"), QStringLiteral("UDEC"), QStringLiteral("HEX"),
            QStringLiteral("FLOAT"), QStringLiteral("eFLOAT"), QStringLiteral("BIN"),
            QStringLiteral("ASCII"), QStringLiteral("TIME"), QStringLiteral("BCD")};
}

// An empty list means that the format makes no difference to the kind's own text: BOOL reads True
// or False, and ENUM goes by its literal. Kinds without a case get DEC alone.
QList<qint32> displayFormatsForKind(qint32 kind)
{
    using namespace ValueDisplayFormat;
    switch (kind) {
    case K::Word:
    case K::Int:
    case K::Bcd:
    case K::Kn:
        return {Dec, UDec, Hex, Bin, ValueDisplayFormat::Bcd};
    case K::Dword:
    case K::Lword:
    case K::Dint:
        return {Dec, UDec, Hex, Bin};
    case K::Real:
        return {Float, EFloat};
    case K::String:
        return {Ascii};
    case K::Tod:
        return {ValueDisplayFormat::Time};
    case K::Bool:
    case K::Array:
    case K::Struct:
    case K::Enum:
        return {};
    default:
        return {Dec};
    }
}
