#include "ILOperandSyntax.h"

#include <quillon/codewords/CodeWords.h>
#include "QuillonTables.h"

#include <plcmodel/PlcVocabulary.h>

#include <QRegularExpression>

#include <cmath>

namespace ILSyntax {

namespace {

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
    const int n = text.size() - from;
    if (n < 1 || (maxDigits > 0 && n > maxDigits))
        return false;
    for (int i = from; i < text.size(); ++i) {
        if (!isDigitIn(text.at(i), base))
            return false;
    }
    return true;
}

bool enclosedInDoubleQuotes(const QString &s)
{
    return s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'));
}

// Cheap test of the last two characters before the pattern runs.
bool mayBeIndexedBy(const QString &s, QChar reg)
{
    const int n = s.size();
    return n >= 2 && s.at(n - 2) == reg && isDigitIn(s.at(n - 1), 8);
}

const QRegularExpression &timeOfDayPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^((TOD|TIME_OF_DAY)#)?([01]?[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9](\\.[0-9]{3})?$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

QStringList splitILTokens(const QString &line)
{
    QStringList tokens;
    const QString s = line.trimmed();
    QChar quote;
    int square = 0;
    int round = 0;
    int start = -1;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            ++square;
        } else if (c == QLatin1Char(']')) {
            square = qMax(0, square - 1);
        } else if (c == QLatin1Char('(')) {
            ++round;
        } else if (c == QLatin1Char(')')) {
            round = qMax(0, round - 1);
        } else if (c.isSpace() && square == 0 && round == 0) {
            if (start >= 0)
                tokens << s.mid(start, i - start);
            start = -1;
            continue;
        }
        if (start < 0)
            start = i;
    }
    if (start >= 0)
        tokens << s.mid(start);
    return tokens;
}

QString stripScope(const QString &text)
{
    if (!text.contains(QLatin1Char(':')))
        return text;
    const int at = text.lastIndexOf(QLatin1String("::"));
    return at < 0 ? text : text.mid(at + 2);
}

bool readNumber(const QString &text, int from, int maxDigits, int base, qint64 *value)
{
    if (!digitsOnly(text, from, maxDigits, base))
        return false;
    bool ok = false;
    *value = text.mid(from).toLongLong(&ok, base);
    return ok;
}

bool isBitDeviceOperand(const QString &text)
{
    const QString s = stripScope(text);
    if (s.startsWith(QLatin1String("SM")))
        return digitsOnly(s, 2, 4);
    if (s.isEmpty())
        return false;
    const QChar c = s.at(0);
    if (c == QLatin1Char('X') || c == QLatin1Char('Y'))
        return digitsOnly(s, 1, 3, 8);
    if (c == QLatin1Char('M') || c == QLatin1Char('S'))
        return digitsOnly(s, 1, 4);
    return false;
}

bool isDataBitOperand(const QString &text)
{
    int word = 0;
    int bit = 0;
    return parseDataBit(stripScope(text), &word, &bit);
}

bool isRealConstant(const QString &text)
{
    const QString s = stripScope(text);
    if (enclosedInDoubleQuotes(s))
        return false;
    bool ok = false;
    if (s.size() > 1 && s.at(0) == QLatin1Char('E')) {
        s.mid(1).toDouble(&ok);
        if (ok)
            return true;
    }
    if (!s.contains(QLatin1Char('.')))
        return false;
    s.toDouble(&ok);
    return ok;
}

bool isDecimalConstant(const QString &text)
{
    const QString s = stripScope(text);
    int i = 0;
    if (s.startsWith(QLatin1Char('K')))
        i = 1;
    const int digitsFrom = i;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
        ++i;
    if (!digitsOnly(s, i, 0))
        return false;
    bool ok = false;
    s.mid(digitsFrom).toLongLong(&ok);
    return ok;
}

bool isHexConstant(const QString &text)
{
    const QString s = stripScope(text);
    int from = 0;
    if (s.startsWith(QLatin1Char('H'), Qt::CaseInsensitive))
        from = 1;
    else if (s.startsWith(QLatin1String("16#")))
        from = 3;
    else
        return false;
    if (from >= s.size())
        return false;
    for (int i = from; i < s.size(); ++i) {
        if (!isDigitIn(s.at(i), 16) && s.at(i) != QLatin1Char('_'))
            return false;
    }
    bool ok = false;
    s.mid(from).remove(QLatin1Char('_')).toUInt(&ok, 16);
    return ok;
}

bool isTimeLiteral(const QString &text)
{
    const QString s = stripScope(text);
    if (s.contains(QLatin1Char(':')))
        return timeOfDayPattern().match(s).hasMatch();
    if (!s.startsWith(QLatin1Char('T'), Qt::CaseInsensitive))
        return false;
    const QRegularExpressionMatch m = PlcVocabulary::durationPattern().match(s);
    if (!m.hasMatch())
        return false;
    return PlcVocabulary::durationPartPattern().match(m.captured(2).remove(QLatin1Char('_'))).hasMatch();
}

bool isConstant(const QString &text)
{
    return isDecimalConstant(text) || isHexConstant(text) || isTimeLiteral(text);
}

bool isStringLiteral(const QString &text)
{
    const QString s = stripScope(text);
    if (s.size() < 2)
        return false;
    const QChar q = s.at(0);
    if ((q != QLatin1Char('\'') && q != QLatin1Char('"')) || s.back() != q)
        return false;
    for (int i = 1; i < s.size() - 1; ++i) {
        if (s.at(i) == QLatin1Char('\'') || s.at(i) == QLatin1Char('"'))
            return false;
    }
    return true;
}

bool isKnOperand(const QString &text)
{
    const QString s = stripScope(text);
    if (s.size() < 4 || s.at(0) != QLatin1Char('K') || s.at(1) < QLatin1Char('1') || s.at(1) > QLatin1Char('8'))
        return false;
    const QChar dev = s.at(2);
    if (dev == QLatin1Char('X') || dev == QLatin1Char('Y'))
        return digitsOnly(s, 3, 3, 8);
    if (dev == QLatin1Char('M') || dev == QLatin1Char('S'))
        return digitsOnly(s, 3, 4);
    return false;
}

bool isFBVarOperand(const QString &text)
{
    return text.startsWith(QLatin1Char('#')) && fbVariablePattern().match(text).hasMatch();
}

bool isFBDataOperand(const QString &text)
{
    int x = 0;
    int y = 0;
    return parseFBData(text, &x, &y);
}

bool isOffsetOperand(const QString &text)
{
    const QString s = stripScope(text);
    return s.startsWith(QLatin1Char('#')) && s.contains(QLatin1Char('['))
        && PlcVocabulary::varIdElementPattern().match(s).hasMatch();
}

bool isRefAddressOperand(const QString &text)
{
    return text.startsWith(QLatin1String("*SD")) || text.startsWith(QLatin1String("*D"))
        || text.startsWith(QLatin1String("*#"));
}

bool isZIndexedOperand(const QString &text)
{
    return mayBeIndexedBy(text, QLatin1Char('Z')) && zIndexedPattern().match(text).hasMatch();
}

bool isVIndexedOperand(const QString &text)
{
    return mayBeIndexedBy(text, QLatin1Char('V')) && vIndexedPattern().match(text).hasMatch();
}

bool isLabelOperand(const QString &text)
{
    const QString s = stripScope(text);
    qint64 n = 0;
    return s.startsWith(QLatin1Char('P')) && readNumber(s, 1, 3, 10, &n) && n < CodeWord::LabelCount;
}

bool isTimerCounterOperand(const QString &text)
{
    const QString s = stripScope(text);
    return (s.startsWith(QLatin1Char('T')) || s.startsWith(QLatin1Char('C'))) && digitsOnly(s, 1, 3);
}

bool isInterruptNumber(const QString &text)
{
    const QString s = stripScope(text);
    qint64 n = 0;
    return s.startsWith(QLatin1Char('I')) && readNumber(s, 1, 3, 10, &n) && n < 128;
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
    QString rest = text;
    if (rest.startsWith(QLatin1String("TOD#"), Qt::CaseInsensitive))
        rest = rest.mid(4);
    else if (rest.startsWith(QLatin1String("TIME_OF_DAY#"), Qt::CaseInsensitive))
        rest = rest.mid(12);
    if (timeOfDayPattern().match(rest).hasMatch()) {
        const QStringList parts = rest.split(PlcVocabulary::clockSeparatorPattern());
        const int h = parts.value(0).toInt();
        const int m = parts.value(1).toInt();
        const int s = parts.value(2).toInt();
        const int milli = parts.size() > 3 ? parts.at(3).toInt() : 0;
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
        if (!unit || unit->rank < lastRank)
            return false;
        lastRank = unit->rank;
        bool ok = false;
        const double value = part.captured(1).toDouble(&ok);
        if (!ok)
            return false;
        sum += qint64(value * unit->milliseconds);
        if (sum > qint64(0xFFFFFFFFLL))
            return false;
        any = true;
    }
    if (!any)
        return false;
    *ms = quint32(sum);
    return true;
}

bool constantValue(const QString &text, qint64 *value)
{
    bool ok = false;
    if (isDecimalConstant(text)) {
        *value = (text.startsWith(QLatin1Char('K')) ? text.mid(1) : text).toLongLong(&ok);
        return ok;
    }
    if (isHexConstant(text)) {
        const int from = text.startsWith(QLatin1String("16#")) ? 3 : 1;
        *value = qint64(text.mid(from).remove(QLatin1Char('_')).toUInt(&ok, 16));
        return ok;
    }
    if (isTimeLiteral(text)) {
        quint32 ms = 0;
        ok = timeLiteralToMs(text, &ms);
        *value = ms;
        return ok;
    }
    return false;
}

bool parseIntegerConstant(const QString &text, qint64 *value)
{
    QString s = text.trimmed().toUpper();
    bool negative = false;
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
    const int hash = s.lastIndexOf(QLatin1Char('#'));
    if (hash >= 0 && hash + 1 < s.size())
        s = s.mid(hash + 1);
    if (s.size() > 1 && s.at(0) == QLatin1Char('E')) {
        const QChar c = s.at(1);
        if (c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            s.remove(0, 1);
    }
    s.remove(QLatin1Char('_'));
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    const double magnitude = std::fabs(d);
    if (d != 0.0 && (magnitude < 1.1754943508222875e-38 || magnitude > 3.4028234663852886e38))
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
        base = CodeWord::SdWordBase;
    } else if (text.startsWith(QLatin1Char('D'))) {
        from = 1;
    } else {
        return false;
    }
    const int dot = text.indexOf(QLatin1Char('.'), from);
    if (dot < 0 || dot != text.size() - 2 || !isDigitIn(text.at(dot + 1), 16))
        return false;
    qint64 n = 0;
    if (!readNumber(text.left(dot), from, 4, 10, &n))
        return false;
    *word = int(n) + base;
    *bit = QString(text.at(dot + 1)).toInt(nullptr, 16);
    return true;
}

int indexedBaseNumber(const QString &text)
{
    QString s = stripScope(text);
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0 && isDataBitOperand(s))
        s.truncate(dot);
    int cut = s.size();
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('V') || s.at(i) == QLatin1Char('Z')) {
            cut = i;
            break;
        }
    }
    s.truncate(cut);
    int i = s.size();
    while (i > 0 && s.at(i - 1).isDigit())
        --i;
    if (i == s.size())
        return 0;
    const int base = s.contains(QLatin1Char('X')) || s.contains(QLatin1Char('Y')) ? 8 : 10;
    bool ok = false;
    const int n = s.mid(i).toInt(&ok, base);
    return ok ? n : 0;
}

bool parseOffsetOperand(const QString &text, int *number, qint64 *index)
{
    static const QRegularExpression re(QStringLiteral("^#(\\d+)\\[(\\d+)\\]$"));
    const QRegularExpressionMatch m = re.match(stripScope(text));
    if (!m.hasMatch())
        return false;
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
    if (text.size() < 2 || (text.at(0) != QLatin1Char('\'') && text.at(0) != QLatin1Char('"'))
        || text.back() != text.at(0))
        return false;
    const QByteArray bytes = text.mid(1, text.size() - 2).toUtf8();
    const int n = bytes.size();
    if (n == 0) {
        words.push_back(word(TagString, 0));
        words.push_back(word(TagConst, 0));
        return true;
    }
    if (n == 1) {
        words.push_back(word(TagString, quint8(bytes.at(0))));
        words.push_back(word(TagConst, 0));
        return true;
    }
    for (int i = 0; i < n; i += 2) {
        words.push_back(word(TagString, quint8(bytes.at(i))));
        if (i + 1 < n)
            words.push_back(word(i + 2 >= n ? TagStringEnd : TagStringMore, quint8(bytes.at(i + 1))));
        else
            words.push_back(word(TagStringEnd, 0));
    }
    return true;
}

} // namespace ILSyntax
