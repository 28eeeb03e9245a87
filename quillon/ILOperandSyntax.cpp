/*
 * Tells the operand forms of the instruction list apart by their spelling, reads the values of
 * constants, and turns string literals into code words. Many of the questions go straight on to
 * the shared syntax functions, some of which bear the same name in the global namespace, hence the
 * leading colons. Where operands are tested often, a look at the first characters settles the
 * common cases before a costlier check. The reading functions answer with a bool and hand the
 * value out through a pointer, which counts only when the answer is true.
 */
#include "ILOperandSyntax.h"

#include <quillon/codewords/CodeWords.h>
#include "QuillonTables.h"

#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PlcVocabulary.h>
#include <plcmodel/ValueLiteral.h>

#include <QRegularExpression>

#include <cmath>

namespace ILSyntax {

namespace {

// Only ASCII digits count, unlike QChar::isDigit(), which also takes those of other scripts. A
// base other than 8 or 16 is checked as decimal.
bool isDigitIn(QChar c, int base)
{
    const ushort u = c.unicode();
    if (base == 8)
        return u >= '0' && u <= '7';
    if (base == 16)
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    return u >= '0' && u <= '9';
}

// text[from..] is 1..maxDigits digits of the base and nothing else.
bool digitsOnly(const QString &text, int from, int maxDigits, int base = 10)
{
    // A maxDigits of 0 sets no upper limit. A start at or past the end leaves n below 1 and fails,
    // so an empty number is never accepted.
    const int n = text.size() - from;
    if (n < 1 || (maxDigits > 0 && n > maxDigits))
        return false;
    for (int i = from; i < text.size(); ++i) {
        if (!isDigitIn(text.at(i), base))
            return false;
    }
    return true;
}

// A colon, which a scope qualifier needs; searched by hand, as operands are short.
bool hasScopeMark(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(':'))
            return true;
    }
    return false;
}

// An unscoped decimal constant written plainly: an optional K and sign, then at most 18 digits and
// nothing else. Such a text is a decimal constant, and its value is read at once.
bool plainDecimal(const QString &text, qint64 *value)
{
    const int n = text.size();
    // With "K-12" the K moves the position to 1 and the sign to 2; two digits remain and give -12.
    // A bare "K" or "-" has no digits left and fails.
    int at = n > 0 && text.at(0) == QLatin1Char('K') ? 1 : 0;
    const bool negative = at < n && text.at(at) == QLatin1Char('-');
    if (at < n && (negative || text.at(at) == QLatin1Char('+')))
        ++at;
    // Eighteen digits stay below 10^18, well inside 64 bits, so the loop needs no overflow check.
    // Longer numbers are left to the caller's slower way.
    const int digits = n - at;
    if (digits < 1 || digits > 18)
        return false;
    qint64 v = 0;
    for (; at < n; ++at) {
        const ushort u = text.at(at).unicode();
        if (u < '0' || u > '9')
            return false;
        v = v * 10 + (u - '0');
    }
    *value = negative ? -v : v;
    return true;
}

} // namespace

QStringList splitILTokens(const QString &line)
{
    return splitOperands(line);
}

int splitILTokens(const QString &line, QVector<QString> &pool)
{
    return splitOperands(line, pool);
}

QString stripScope(const QString &text)
{
    return nameWithoutScope(text);
}

// The digits must run to the end of the text, so a caller with something behind the number has to
// cut it off first.
bool readNumber(const QString &text, int from, int maxDigits, int base, qint64 *value)
{
    if (!digitsOnly(text, from, maxDigits, base))
        return false;
    // Checked digits of at most 15 places fit without overflow; read without a conversion copy.
    if (maxDigits > 0 && maxDigits <= 15 && (base == 8 || base == 10 || base == 16)) {
        qint64 v = 0;
        for (int i = from; i < text.size(); ++i) {
            const ushort u = text.at(i).unicode();
            // Setting bit 0x20 makes a letter lower case, so F and f both give 15; "1F" in base 16
            // becomes 1 * 16 + 15 = 31.
            const int digit = u <= '9' ? u - '0' : (u | 0x20) - 'a' + 10;
            v = v * base + digit;
        }
        *value = v;
        return true;
    }
    // Reached with no digit limit or a high one, where the number may not fit; the conversion
    // notices that and the answer is false.
    bool ok = false;
    *value = text.midRef(from).toLongLong(&ok, base);
    return ok;
}

bool isBitDeviceOperand(const QString &text)
{
    // Without a scope a bit device starts with S, X, Y or M: most operands are told apart by it.
    if (!hasScopeMark(text)) {
        switch (text.isEmpty() ? 0 : text.front().unicode()) {
        case 'S': case 'X': case 'Y': case 'M':
            break;
        default:
            return false;
        }
    }
    return isBitOperand(text);
}

bool isDataBitOperand(const QString &text)
{
    return isWordBitOperand(text);
}

bool isRealConstant(const QString &text)
{
    return isRealLiteral(text);
}

bool isDecimalConstant(const QString &text)
{
    return ::isDecimalConstant(text);
}

bool isHexConstant(const QString &text)
{
    return ::isHexConstant(text);
}

bool isTimeLiteral(const QString &text)
{
    const QString s = stripScope(text);
    // A colon that is still there once the scope is gone makes this a clock time or nothing; it is
    // not tried as a duration.
    if (s.contains(QLatin1Char(':')))
        return PlcVocabulary::timeOfDayToTheMillisecondPattern().match(s).hasMatch();
    // A cheap test of the first letter, which spares most operands the pattern match.
    if (!s.startsWith(QLatin1Char('T'), Qt::CaseInsensitive))
        return false;
    const QRegularExpressionMatch m = PlcVocabulary::durationPattern().match(s);
    if (!m.hasMatch())
        return false;
    // The underscores are taken out first, and the rest must still contain a number with its unit.
    return PlcVocabulary::durationPartPattern().match(m.captured(2).remove(QLatin1Char('_'))).hasMatch();
}

bool isConstant(const QString &text)
{
    // Without a scope, each of the three forms shows in the first character: K, a sign or a digit,
    // H, or T. Most operands are told apart by it.
    if (!hasScopeMark(text)) {
        // Only the shape matters here; the value read along the way is dropped.
        qint64 value = 0;
        if (plainDecimal(text, &value))
            return true;
        // An empty text is switched on as 0 and so falls to the default. A clock time, though it
        // starts with a digit, contains a colon and never gets to this switch.
        switch (text.isEmpty() ? 0 : text.front().unicode()) {
        case 'K': case '+': case '-': case 'H': case 'h': case 'T': case 't':
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
            break;
        default:
            return false;
        }
    }
    return ILSyntax::isDecimalConstant(text) || ILSyntax::isHexConstant(text) || ILSyntax::isTimeLiteral(text);
}

bool isStringLiteral(const QString &text)
{
    return ::isStringLiteral(text);
}

bool isKnOperand(const QString &text)
{
    return ::isKnOperand(text);
}

bool isFBVarOperand(const QString &text)
{
    return isVarIdOperand(text);
}

bool isFBDataOperand(const QString &text)
{
    // Being such an operand means that parseFBData() can read it; the two numbers are not needed.
    int x = 0;
    int y = 0;
    return parseFBData(text, &x, &y);
}

bool isOffsetOperand(const QString &text)
{
    return isVarIdElement(text);
}

// Only the start is compared; what follows the prefix is not checked here.
bool isRefAddressOperand(const QString &text)
{
    return text.startsWith(QLatin1String("*SD")) || text.startsWith(QLatin1String("*D"))
        || text.startsWith(QLatin1String("*#"));
}

bool isZIndexedOperand(const QString &text)
{
    return hasZIndex(text);
}

bool isVIndexedOperand(const QString &text)
{
    return hasVIndex(text);
}

bool isLabelOperand(const QString &text)
{
    return ::isLabelOperand(text);
}

bool isTimerCounterOperand(const QString &text)
{
    return ::isTimerCounterOperand(text);
}

bool isInterruptNumber(const QString &text)
{
    return isInterruptOperand(text);
}

bool isFBNumber(const QString &text)
{
    qint64 n = 0;
    return text.startsWith(QLatin1String("FB")) && readNumber(text, 2, 3, 10, &n) && n < 999;
}

bool isFCNumber(const QString &text)
{
    qint64 n = 0;
    return text.startsWith(QLatin1String("FC")) && readNumber(text, 2, 3, 10, &n) && n < 999;
}

bool timeLiteralToMs(const QString &text, quint32 *ms)
{
    *ms = 0;
    // The prefix is cut from a copy for the clock form only; the duration pattern further down
    // gets the whole text.
    QString rest = text;
    if (rest.startsWith(QLatin1String("TOD#"), Qt::CaseInsensitive))
        rest = rest.mid(4);
    else if (rest.startsWith(QLatin1String("TIME_OF_DAY#"), Qt::CaseInsensitive))
        rest = rest.mid(12);
    if (PlcVocabulary::timeOfDayToTheMillisecondPattern().match(rest).hasMatch()) {
        const QStringList parts = rest.split(PlcVocabulary::clockSeparatorPattern());
        const int h = parts.value(0).toInt();
        const int m = parts.value(1).toInt();
        const int s = parts.value(2).toInt();
        // The fourth part may be missing and then counts as 0.
        const int milli = parts.size() > 3 ? parts.at(3).toInt() : 0;
        // The pattern settles the shape, the ranges are tested here. 1 h, 2 min, 3 s and 4 ms give
        // 3723 * 1000 + 4 = 3723004; the largest time, 86399999, fits easily.
        if (h > 23 || m > 59 || s > 59 || milli > 999)
            return false;
        *ms = quint32(((h * 3600 + m * 60 + s) * 1000) + milli);
        return true;
    }
    const QRegularExpressionMatch m = PlcVocabulary::signedDurationPattern().match(text);
    if (!m.hasMatch() || m.captured(3).isEmpty() || !m.captured(2).isEmpty())
        return false;
    const QString body = m.captured(3).remove(QLatin1Char('_'));
    int lastRank = 0;
    qint64 sum = 0;
    bool any = false;
    auto it = PlcVocabulary::durationPartPattern().globalMatch(body);
    while (it.hasNext()) {
        const QRegularExpressionMatch part = it.next();
        const PlcVocabulary::DurationUnit *unit = PlcVocabulary::durationUnit(part.captured(3).toLower());
        // The units must follow their rank order. An equal rank passes, so a unit may be repeated
        // and its parts add up.
        if (!unit || unit->rank < lastRank)
            return false;
        lastRank = unit->rank;
        bool ok = false;
        const double value = part.captured(1).toDouble(&ok);
        if (!ok)
            return false;
        // Checked as a double: a value past the 64-bit range converts to no defined integer.
        const double milliseconds = value * unit->milliseconds;
        // Written as a negated comparison so that a NaN is refused too. The upper limit is the
        // largest quint32.
        if (!(milliseconds >= 0.0) || milliseconds > 4294967295.0)
            return false;
        // Each part loses its own fraction of a millisecond: two parts worth 1.7 ms each add up to
        // 2, not 3.
        sum += qint64(milliseconds);
        // Tested after every part, since parts that fit one by one may together exceed 32 bits.
        if (sum > qint64(0xFFFFFFFFLL))
            return false;
        any = true;
    }
    // A duration without a single part is an error, whereas one of zero length is valid and gives
    // 0.
    if (!any)
        return false;
    *ms = quint32(sum);
    return true;
}

bool constantValue(const QString &text, qint64 *value)
{
    // The common case is read at once, without any pattern. The tests below run in the order
    // decimal, hexadecimal, time, and the first form that fits decides the result.
    if (!hasScopeMark(text) && plainDecimal(text, value))
        return true;
    bool ok = false;
    if (ILSyntax::isDecimalConstant(text)) {
        if (!text.contains(QLatin1Char(':'))) {
            // The shape is checked: an optional K and sign, then digits that fit.
            int at = text.startsWith(QLatin1Char('K')) ? 1 : 0;
            const bool negative = at < text.size() && text.at(at) == QLatin1Char('-');
            if (at < text.size() && (negative || text.at(at) == QLatin1Char('+')))
                ++at;
            int digits = 0;
            qint64 v = 0;
            for (; at < text.size() && text.at(at).isDigit() && text.at(at).unicode() < 128; ++at, ++digits)
                v = v * 10 + (text.at(at).unicode() - '0');
            // With 19 digits or more v may have overflowed, so it is dropped and the text
            // converted again with a check: 9223372036854775807 is still read, the next number is
            // not.
            if (digits <= 18) {
                *value = negative ? -v : v;
                return true;
            }
        }
        *value = text.midRef(text.startsWith(QLatin1Char('K')) ? 1 : 0).toLongLong(&ok);
        return ok;
    }
    if (ILSyntax::isHexConstant(text)) {
        // The prefix is either "16#" or a single letter. The digits are read as an unsigned 32-bit
        // number, so HFFFFFFFF is 4294967295 and not -1, and a ninth significant digit fails.
        const int from = text.startsWith(QLatin1String("16#")) ? 3 : 1;
        *value = qint64(text.mid(from).remove(QLatin1Char('_')).toUInt(&ok, 16));
        return ok;
    }
    if (ILSyntax::isTimeLiteral(text)) {
        quint32 ms = 0;
        ok = timeLiteralToMs(text, &ms);
        *value = ms;
        return ok;
    }
    return false;
}

bool parseIntegerConstant(const QString &text, qint64 *value)
{
    // Upper case lets the prefixes below be written either way.
    QString s = text.trimmed().toUpper();
    bool negative = false;
    // This sign stands ahead of the prefix, as in "-H10", which gives -16. A sign behind the K, as
    // in "K-5", is left for the number conversion.
    if (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-'))) {
        negative = s.at(0) == QLatin1Char('-');
        s.remove(0, 1);
    }
    if (s == QLatin1String("TRUE") || s == QLatin1String("FALSE")) {
        *value = s == QLatin1String("TRUE") ? 1 : 0;
        return true;
    }
    int base = 10;
    if (s.startsWith(QLatin1Char('H'))) {
        base = 16;
        s.remove(0, 1);
    } else if (s.startsWith(QLatin1Char('B'))) {
        base = 2;
        s.remove(0, 1);
    } else if (s.startsWith(QLatin1Char('K'))) {
        s.remove(0, 1);
    } else {
        // Without a letter prefix the text may name its base itself, which the pattern hands over
        // in group 1 and the digits in group 2. No match leaves a plain decimal number.
        const QRegularExpressionMatch m = radixLiteralPattern().match(s);
        if (m.hasMatch()) {
            base = m.captured(1).toInt();
            s = m.captured(2);
        }
    }
    s.remove(QLatin1Char('_'));
    bool ok = false;
    const qint64 v = s.toLongLong(&ok, base);
    if (!ok)
        return false;
    *value = negative ? -v : v;
    return true;
}

bool parseRealConstant(const QString &text, float *value)
{
    *value = 0.0f;
    QString s = text.trimmed().toUpper();
    // Drops a type prefix, so "REAL#1.5" is read as 1.5. A # at the very end stays and makes the
    // conversion fail.
    const int hash = s.lastIndexOf(QLatin1Char('#'));
    if (hash >= 0 && hash + 1 < s.size())
        s = s.mid(hash + 1);
    // A leading E marks a real constant and goes only if a number follows; the E of an exponent
    // stays. "E-2.5E3" becomes "-2.5E3", which is -2500.
    if (s.size() > 1 && s.at(0) == QLatin1Char('E')) {
        const QChar c = s.at(1);
        if (c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            s.remove(0, 1);
    }
    s.remove(QLatin1Char('_'));
    bool ok = false;
    const double d = s.toDouble(&ok);
    // The range is tested on the double, before it is narrowed to a float. On failure the value
    // stays at the 0 set above.
    if (!ok || !realConstantFits(d))
        return false;
    *value = float(d);
    return true;
}

bool parseDataBit(const QString &text, int *word, int *bit)
{
    int from = 0;
    int base = 0;
    if (text.startsWith(QLatin1String("SD"))) {
        from = 2;
        // Special registers follow the plain ones in one numbering: "SD12.A" gives word 8012 and
        // bit 10.
        base = CodeWord::SdWordBase;
    } else if (text.startsWith(QLatin1Char('D'))) {
        from = 1;
    } else {
        return false;
    }
    const int dot = text.indexOf(QLatin1Char('.'), from);
    // The first dot must be the last character but one, which leaves exactly one hexadecimal
    // digit, for bits 0 to 15. A second dot or a two-digit bit number fails.
    if (dot < 0 || dot != text.size() - 2 || !isDigitIn(text.at(dot + 1), 16))
        return false;
    qint64 n = 0;
    // The text is cut at the dot because readNumber() wants digits up to the end.
    if (!readNumber(text.left(dot), from, 4, 10, &n))
        return false;
    *word = int(n) + base;
    *bit = QString(text.at(dot + 1)).toInt(nullptr, 16);
    return true;
}

int indexedBaseNumber(const QString &text, bool *ok)
{
    return operandNumberForCompare(nameWithoutScope(text), ok);
}

bool parseOffsetOperand(const QString &text, int *number, qint64 *index)
{
    // Static, so the pattern is built once. "#12[3]" gives number 12 and index 3.
    static const QRegularExpression re(QStringLiteral("^#(\\d+)\\[(\\d+)\\]$"));
    const QRegularExpressionMatch m = re.match(stripScope(text));
    if (!m.hasMatch())
        return false;
    // The pattern sets no limit on the digits, so each conversion reports for itself whether its
    // number fits.
    bool okN = false;
    bool okI = false;
    *number = m.captured(1).toInt(&okN);
    *index = m.captured(2).toLongLong(&okI);
    return okN && okI;
}

bool parseFBData(const QString &text, int *x, int *y)
{
    *x = 0;
    *y = 0;
    if (!text.startsWith(QLatin1Char('@')))
        return false;
    const int dot = text.indexOf(QLatin1Char('.'));
    // Read into locals first, so that x and y both stay 0 when only one half is valid. "@12.3"
    // gives 12 and 3, and each side may have one to three digits.
    qint64 a = 0;
    qint64 b = 0;
    if (dot < 0 || !readNumber(text.left(dot), 1, 3, 10, &a) || !readNumber(text, dot + 1, 3, 10, &b))
        return false;
    *x = int(a);
    *y = int(b);
    return true;
}

bool encodeStringLiteral(const QString &text, std::vector<int> &words)
{
    using namespace CodeWord;
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    // Nothing is appended to the words before this check has passed.
    if (text.size() < 2 || (text.at(0) != QLatin1Char('\'') && text.at(0) != QLatin1Char('"'))
        || text.back() != text.at(0))
        return false;
    // The pairs below are made of UTF-8 bytes, not characters, so a letter outside ASCII takes
    // several places and may be spread over two pairs.
    const QByteArray bytes = text.mid(1, text.size() - 2).toUtf8();
    const int n = bytes.size();
    // An empty text still takes a full pair, 0x8A00 and 0x8000.
    if (n == 0) {
        words.push_back(word(TagString, 0));
        words.push_back(word(TagConst, 0));
        return true;
    }
    // A single byte is closed by a constant word instead of the end tag: 'A' gives 0x8A41 and
    // 0x8000. The loop would write 0x8300 there, so this case has to come first.
    if (n == 1) {
        words.push_back(word(TagString, quint8(bytes.at(0))));
        words.push_back(word(TagConst, 0));
        return true;
    }
    for (int i = 0; i < n; i += 2) {
        words.push_back(word(TagString, quint8(bytes.at(i))));
        // The second word of a pair tells whether the text goes on. 'ABC' gives 0x8A41 0x8242,
        // then 0x8A43 0x8300, where a zero byte fills the odd place; 'AB' ends at once with 0x8A41
        // 0x8342.
        if (i + 1 < n)
            words.push_back(word(i + 2 >= n ? TagStringEnd : TagStringMore, quint8(bytes.at(i + 1))));
        else
            words.push_back(word(TagStringEnd, 0));
    }
    return true;
}

} // namespace ILSyntax
