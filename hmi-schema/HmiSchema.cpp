#include "HmiSchema.h"

namespace Hmi {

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
    return isValidId(text);
}

QString resolveTemplateScreenId(const QString &kind, const QString &templateScreenId,
                                const QString &defaultTemplateScreenId)
{
    if (kind.compare(QLatin1String("template"), Qt::CaseInsensitive) == 0
        || kind.compare(QLatin1String("popup"), Qt::CaseInsensitive) == 0)
        return QString();
    const QString own = templateScreenId.trimmed();
    if (own == QLatin1String("-") || own.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return QString();
    if (!own.isEmpty())
        return own;
    return defaultTemplateScreenId.trimmed();
}

} // namespace Hmi
