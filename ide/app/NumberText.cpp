/*
 * Checks and reads the numbers typed into configuration tables. The functions keep no state
 * between calls and report bad input through their result. isIntegerText() judges only the form of
 * a text, while parseIntegerText() also requires the value to fit an int, so "99999999999" passes
 * the first and fails the second.
 */
#include "NumberText.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool startsWithH(const QString &text)
{
    return text.startsWith(QLatin1Char('H')) || text.startsWith(QLatin1Char('h'));
}

} // namespace

bool isValidIpv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return false;
        for (const QChar c : part) {
            // Testing each character first keeps out signs and blanks, which toInt() would accept,
            // as in "+5".
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        bool ok = false;
        // A part too long for an int converts to 0, so the range test alone would let it pass; ok
        // catches it.
        if (part.toInt(&ok) > 255 || !ok)
            return false;
    }
    return true;
}

bool isIntegerText(const QString &text)
{
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]+$"));
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+$"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (startsWithH(t)) {
        const QString rest = t.mid(1);
        return !rest.isEmpty() && hexDigits.match(rest).hasMatch();
    }
    return decimal.match(t).hasMatch();
}

bool parseIntegerText(const QString &text, int &value)
{
    value = 0;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    if (startsWithH(t)) {
        const QString rest = t.mid(1);
        if (rest.isEmpty())
            return false;
        // The 'H' is cut off before conversion: "H1F" gives 31, while "HFFFFFFFF" exceeds a signed
        // int and fails.
        value = rest.toInt(&ok, 16);
    } else {
        value = t.toInt(&ok, 10);
    }
    return ok;
}

int leadingInteger(const QString &text)
{
    // Text after the digits is ignored: "12ms" gives 12, "-3.5" gives -3 and "ms12" gives 0.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok, 10);
    return ok ? value : 0;
}
