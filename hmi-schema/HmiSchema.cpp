/*
 * Holds the small rules for texts and values in project data: numbers, initial tag values, lists,
 * pairs, ids and the choice of a template. The functions keep no state and build on each other:
 * tagInitFromJson on parseCNumber, parsePairs on splitOptions, isValidScreenId on isValidId.
 */
#include "HmiSchema.h"

#include <QLocale>

#include <cmath>

namespace Hmi {

bool parseCNumber(const QString &text, double *out)
{
    QLocale c = QLocale::c();
    // Without this option "1,234" would be read as 1234; now it is refused.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double d = c.toDouble(text.trimmed(), &ok);
    // The conversion itself accepts "inf" and "nan", hence the second test. On failure out is left
    // untouched.
    if (!ok || !std::isfinite(d))
        return false;
    *out = d;
    return true;
}

QVariant tagInitFromJson(const QJsonValue &v, const QString &type)
{
    const QString t = type.toUpper();
    if (t == QLatin1String("BOOL")) {
        if (v.isBool())
            return v.toBool();
        if (v.isDouble())
            return v.toDouble() != 0;
        // A BOOL ends as true or false in every case: null, a missing value or an unknown text
        // such as "on" is false.
        const QString text = v.isString() ? v.toString().trimmed().toLower() : QString();
        return text == QLatin1String("true") || text == QLatin1String("1");
    }
    if (t == QLatin1String("STRING"))
        return v.isString() ? v.toString() : QString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) ? QVariant(d) : QVariant();
    }
    double d = 0;
    // A number written as text counts as well: "12" gives 12.0, while "12 V" gives no value.
    if (v.isString() && parseCNumber(v.toString(), &d))
        return d;
    return QVariant();
}


QStringList splitOptions(const QString &text, QChar separator)
{
    QStringList out;
    const QStringList pieces = text.split(separator);
    for (const QString &piece : pieces) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

QVector<NameValue> parsePairs(const QString &text)
{
    QString unified = text;
    unified.replace(QLatin1Char(';'), QLatin1Char(','));
    QVector<NameValue> out;
    const QStringList items = splitOptions(unified, QLatin1Char(','));
    for (const QString &item : items) {
        NameValue pair;
        // The first "=" splits, so "a=b=c" gives the name a and the value "b=c".
        const int eq = item.indexOf(QLatin1Char('='));
        if (eq > 0) {
            pair.name = item.left(eq).trimmed();
            pair.value = item.mid(eq + 1).trimmed();
        } else {
            pair.name = item;
            pair.value = item;
        }
        if (!pair.name.isEmpty())
            out.append(pair);
    }
    return out;
}

bool isValidId(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Code points, so that ids in scripts outside the basic plane count as letters.
    const QVector<uint> points = text.toUcs4();
    for (uint cp : points) {
        if (cp == '_')
            continue;
        if (!QChar::isLetter(cp) && !QChar::isDigit(cp))
            return false;
    }
    return true;
}

bool isValidScreenId(const QString &text)
{
    // The limit counts bytes, not characters: a letter outside ASCII takes two to four of them.
    return isValidId(text) && text.toUtf8().size() <= kMaxScreenIdBytes;
}

QString resolveTemplateScreenId(const QString &kind, const QString &templateScreenId,
                                const QString &defaultTemplateScreenId)
{
    // These kinds get no template whatever they name, so templates do not stack.
    if (kind.compare(QLatin1String("template"), Qt::CaseInsensitive) == 0
        || kind.compare(QLatin1String("popup"), Qt::CaseInsensitive) == 0)
        return QString();
    const QString own = templateScreenId.trimmed();
    // "-" and "none" refuse the project's default template, while an empty text takes it.
    if (own == QLatin1String("-") || own.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return QString();
    if (!own.isEmpty())
        return own;
    return defaultTemplateScreenId.trimmed();
}

} // namespace Hmi
