/*
 * Decides which kind of literal an operand text is and turns K/H numbers and time literals into
 * values. Most tests first drop a scope from the text; the hex, octal and binary ones then try a
 * quick check of the beginning, a pattern and last a conversion that tells whether the value fits.
 * The converting functions answer 0 for what they cannot read, so a caller who must tell a real 0
 * from a bad text has to test the text first. isSymbolName works by exclusion and rests on the
 * other tests.
 */
#include "ConstantSyntax.h"

#include "OperandSyntax.h"
#include "PlcVocabulary.h"
#include "TypeTable.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

using RE = QRegularExpression;
using namespace PlcVocabulary;

// The pattern lets underscores stand for digits, so "H_" matches here; convertsUnsigned32 refuses
// it later, when no digit is left.
const RE &hexPattern()
{
    static const RE re(QStringLiteral("^(H|16#)[0-9A-Fa-f_]+$"), RE::CaseInsensitiveOption);
    return re;
}

const RE &octalPattern()
{
    static const RE re(QStringLiteral("^(O|8#)[0-7_]+$"), RE::CaseInsensitiveOption);
    return re;
}

const RE &binaryPattern()
{
    static const RE re(QStringLiteral("^(2#|0b)[0-1_]+$"), RE::CaseInsensitiveOption);
    return re;
}

const RE &khPattern()
{
    static const RE re(QStringLiteral("^(K|H)?([+-]?[0-9A-Fa-f]+)$"), RE::CaseInsensitiveOption);
    return re;
}

const RE &bracketIndexPattern()
{
    static const RE re(QStringLiteral("\\[([^\\]]+)\\]"));
    return re;
}

// A decimal constant is an optional K, an optional sign and digits. Read by hand rather than by
// pattern: it is the first literal test of every operand.
bool hasDecimalShape(const QString &t)
{
    // As a pattern's '$' would, a final newline is let through.
    const int end = t.endsWith(QLatin1Char('\n')) ? t.size() - 1 : t.size();
    int at = 0;
    // Only a capital K counts. isSymbolName upper-cases its text before it asks.
    if (at < end && t.at(at) == QLatin1Char('K'))
        ++at;
    if (at < end && (t.at(at) == QLatin1Char('+') || t.at(at) == QLatin1Char('-')))
        ++at;
    // An empty text, a lone "K" and a lone sign end here: at least one digit is needed.
    if (at == end)
        return false;
    for (; at < end; ++at) {
        if (t.at(at) < QLatin1Char('0') || t.at(at) > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The prefix is skipped by length, so it must be the one the pattern demands: "FC12" with length 2
// leaves "12".
bool numberBelow(const QString &text, const RE &pattern, int prefixLength, int limit)
{
    return pattern.match(text).hasMatch() && text.midRef(prefixLength).toInt() < limit;
}

// Takes the digits by value because it strips the underscores: "FF_FF" converts as FFFF. No digits
// at all, or a value above 32 bits such as hex 1_0000_0000, gives false.
bool convertsUnsigned32(QString digits, int base)
{
    digits.remove(QLatin1Char('_'));
    bool ok = false;
    digits.toUInt(&ok, base);
    return ok;
}

} // namespace

bool isDecimalConstant(const QString &text)
{
    const QString t = nameWithoutScope(text);
    if (!hasDecimalShape(t))
        return false;
    // Up to 18 digits always fit in 64 bits; only a longer text needs the conversion to tell.
    int digits = 0;
    // Counts digits alone, so a K or a sign does not use up the 18.
    for (const QChar c : t)
        digits += c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (digits <= 18)
        return true;
    bool ok = false;
    // toLongLong reads the sign but not the K. 9223372036854775807 still passes,
    // 9223372036854775808 does not.
    t.midRef(t.startsWith(QLatin1Char('K')) ? 1 : 0).toLongLong(&ok, 10);
    return ok;
}

bool isHexConstant(const QString &text)
{
    const QString t = nameWithoutScope(text);
    if (!startsWithOneOf(t, QLatin1String("Hh1")) || !hexPattern().match(t).hasMatch())
        return false;
    // "16#FF" loses three characters, "HFF" one; both leave "FF".
    const int prefix = t.startsWith(QLatin1String("16#")) ? 3 : 1;
    return convertsUnsigned32(t.mid(prefix), 16);
}

bool isOctalConstant(const QString &text)
{
    const QString t = nameWithoutScope(text);
    if (!startsWithOneOf(t, QLatin1String("Oo8")) || !octalPattern().match(t).hasMatch())
        return false;
    const int prefix = t.startsWith(QLatin1String("8#")) ? 2 : 1;
    return convertsUnsigned32(t.mid(prefix), 8);
}

bool isBinaryConstant(const QString &text)
{
    const QString t = nameWithoutScope(text);
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return true;
    if (!startsWithOneOf(t, QLatin1String("20")) || !binaryPattern().match(t).hasMatch())
        return false;
    // Both prefixes are two characters long, so one cut serves "2#101" and "0b101".
    return convertsUnsigned32(t.mid(2), 2);
}

// Octal, binary and real literals do not count here; isNumberLiteral is the wider test.
bool isNumericConstant(const QString &text)
{
    return isDecimalConstant(text) || isHexConstant(text);
}

static bool realTest(const QString &t)
{
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return false;
    bool ok = false;
    // After a capital E, what follows need not hold a point: "E10" and "E1.5" are both real.
    if (t.startsWith(QLatin1Char('E'))) {
        if (t.size() <= 1)
            return false;
        t.mid(1).toDouble(&ok);
        return ok;
    }
    // Without the E a point is required, so "15" stays a decimal constant and "1e5" is not a real.
    if (t.contains(QLatin1Char('.'))) {
        t.toDouble(&ok);
        return ok;
    }
    return false;
}

bool isRealLiteral(const QString &text)
{
    return realTest(nameWithoutScope(text));
}

bool isNumberLiteral(const QString &text)
{
    if (isDecimalConstant(text) || isRealLiteral(text) || isHexConstant(text) || isOctalConstant(text))
        return true;
    const QString t = nameWithoutScope(text).trimmed();
    // Asks for the prefix because isBinaryConstant also accepts TRUE and FALSE, which are no
    // numbers.
    if (t.startsWith(QLatin1String("2#")) || t.startsWith(QLatin1String("0b"), Qt::CaseInsensitive))
        return isBinaryConstant(text);
    return false;
}

bool isStringLiteral(const QString &text)
{
    // A scope names a variable: a quoted text is read whole, a "::" inside it too.
    const bool quoted = text.startsWith(QLatin1Char('\'')) || text.startsWith(QLatin1Char('"'));
    const QString t = quoted ? text : nameWithoutScope(text);
    // A lone quote would otherwise pass as its own opening and closing quote.
    if (t.size() < 2)
        return false;
    const QChar first = t.front();
    if ((first != QLatin1Char('"') && first != QLatin1Char('\'')) || t.back() != first)
        return false;
    // A text in one quote may hold the other: "it's".
    return !t.midRef(1, t.size() - 2).contains(first);
}

// The part before the '#' must name an enum type, and enumValue gets the whole text, prefix
// included. "16#FF" passes the count and is then decided by what type "16" names.
bool isTypedConstant(const QString &text)
{
    if (text.count(QLatin1Char('#')) != 1)
        return false;
    const QStringList parts = text.split(QLatin1Char('#'));
    const PLC_DataType type = findTypeByName(parts.at(0));
    if (type.kind() != PLC_TypeKind::Enum)
        return false;
    bool ok = false;
    type.enumValue(text, &ok);
    return ok;
}

qint64 parseKHConstant(const QString &text)
{
    const QRegularExpressionMatch match = khPattern().match(text);
    if (!match.hasMatch())
        return 0;
    // Only an H prefix means base 16: "HFF" is 255 and "K10" is 10, while "FF" matches the pattern
    // but fails as a decimal and gives 0.
    const bool hex = match.captured(1).compare(QLatin1String("H"), Qt::CaseInsensitive) == 0;
    bool ok = false;
    const qint64 value = match.captured(2).toLongLong(&ok, hex ? 16 : 10);
    return ok ? value : 0;
}

quint32 timeLiteralToMs(const QString &text, bool *fits)
{
    // Set before any return: a text that cannot be read gives 0 with *fits still true. Only a
    // duration that is too long clears it.
    if (fits)
        *fits = true;
    QString clock = text;
    const QRegularExpressionMatch prefix = timeOfDayPrefixPattern().match(clock);
    if (prefix.hasMatch())
        clock = clock.mid(prefix.capturedLength());
    if (clockTimePattern().match(clock).hasMatch()) {
        const QStringList parts = clock.split(clockSeparatorPattern());
        if (parts.size() != 3 && parts.size() != 4)
            return 0;
        bool ok = false;
        const uint hours = parts.at(0).toUInt(&ok);
        if (!ok || hours > 23)
            return 0;
        const uint minutes = parts.at(1).toUInt(&ok);
        if (!ok || minutes > 59)
            return 0;
        const uint seconds = parts.at(2).toUInt(&ok);
        if (!ok || seconds > 59)
            return 0;
        // The parts 1, 2, 3 and 5 give 3600000 + 120000 + 3000 + 500 = 3723500. The largest clock
        // time is 86399999, so this sum cannot overflow.
        quint32 value = hours * 3600000u + minutes * 60000u + seconds * 1000u;
        if (parts.size() == 4) {
            // The digits are a decimal fraction of a second, hence the padding on the right: "5"
            // is 500 ms, and "1234" is cut to 123.
            const uint fraction = parts.at(3).leftJustified(3, QLatin1Char('0')).left(3).toUInt(&ok);
            if (!ok || fraction > 999)
                return 0;
            value += fraction;
        }
        return value;
    }
    const QRegularExpressionMatch duration = signedDurationPattern().match(text);
    if (!duration.hasMatch())
        return 0;
    QString body = duration.captured(3);
    if (body.isEmpty())
        return 0;
    body.remove(QLatin1Char('_'));
    quint64 sum = 0;
    int previousRank = 0;
    auto parts = durationPartPattern().globalMatch(body);
    while (parts.hasNext()) {
        const QRegularExpressionMatch part = parts.next();
        const DurationUnit *unit = durationUnit(part.captured(3).toLower());
        // Units must come in the order of their ranks; a rank may repeat but not fall.
        if (!unit || unit->rank < previousRank)
            return 0;
        previousRank = unit->rank;
        bool ok = false;
        const double number = part.captured(1).toDouble(&ok);
        if (!ok)
            return 0;
        // Each part is cut to whole milliseconds by itself, before it is added.
        const double ms = std::trunc(number * unit->milliseconds);
        // Saturate instead of overflowing the sum; the result is capped anyway.
        sum += ms >= 1.8e19 ? quint64(1.8e19) : quint64(ms);
        // Capping after every part leaves room for the next one, at most 1.8e19, within 64 bits.
        // The cap lies above the 32-bit limit, so a capped sum still counts as not fitting.
        if (sum > 0xffffffffull * 2)
            sum = 0xffffffffull * 2;
    }
    if (sum == 0 || duration.captured(2) == QLatin1String("-"))
        return 0;
    if (fits)
        *fits = sum <= 0xffffffffull;
    return sum > 0xffffffffull ? 0xffffffffu : quint32(sum);
}

QString formatTimeOfDay(quint32 milliseconds)
{
    // A day has 86400000 ms; from there on the result is midnight rather than an hour of 24 or
    // more. 3723500 gives "01:02:03.500".
    if (milliseconds >= 86400000u)
        return QStringLiteral("00:00:00.000");
    return QStringLiteral("%1:%2:%3.%4")
        .arg(milliseconds / 3600000u, 2, 10, QLatin1Char('0'))
        .arg(milliseconds / 60000u % 60u, 2, 10, QLatin1Char('0'))
        .arg(milliseconds / 1000u % 60u, 2, 10, QLatin1Char('0'))
        .arg(milliseconds % 1000u, 3, 10, QLatin1Char('0'));
}

bool isTimeLiteral(const QString &text)
{
    const QString t = nameWithoutScope(text);
    if (!startsWithOneOf(t, QLatin1String("Tt0123456789")))
        return false;
    if (timeOfDayPattern().match(t).hasMatch())
        return true;
    const QRegularExpressionMatch match = durationPattern().match(t);
    if (!match.hasMatch())
        return false;
    QString body = match.captured(2);
    body.remove(QLatin1Char('_'));
    // The duration pattern alone is not enough: the body must also hold at least one part of
    // number and unit.
    return durationPartPattern().match(body).hasMatch();
}

bool hasVariableIndex(const QString &text)
{
    if (text.isEmpty())
        return false;
    auto matches = bracketIndexPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QString index = matches.next().captured(1).trimmed();
        // One index that is not a plain number is enough: "D[5]" gives false, "D[1][n]" true. A
        // blank between the brackets counts as variable too.
        if (index.isEmpty() || (!isDecimalConstant(index) && !isHexConstant(index)))
            return true;
    }
    return false;
}

bool isSymbolName(const QString &text)
{
    static const RE fcPattern(QStringLiteral("^FC[0-9]{1,3}$"));
    static const RE fbPattern(QStringLiteral("^FB[0-9]{1,3}$"));
    const QString u = nameWithoutScope(text);
    if (u.isEmpty() || u.front().isDigit())
        return false;
    // The tests below run on capitals, so "k10" and "true" are refused like "K10" and "TRUE".
    const QString v = u.toUpper();
    if (v == QLatin1String("TRUE") || v == QLatin1String("FALSE"))
        return false;
    // Anything that reads as a constant or a device operand cannot be a symbol: "HAB" is a hex
    // constant and therefore no name.
    if (isNumericConstant(v) || isKnOperand(v) || isBitOperand(v) || isWordOperand(v)
        || isWordBitOperand(v) || isTimerCounterOperand(v))
        return false;
    if (numberBelow(v, labelPattern(), 1, 256))
        return false;
    if (numberBelow(v, fcPattern, 2, 999) || numberBelow(v, fbPattern, 2, 999))
        return false;
    return true;
}
