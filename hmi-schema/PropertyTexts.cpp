/*
 * Reads the short texts that element props hold into rows and answers lookups against them. Each
 * parser cuts its text into entries, turns an entry into a row and moves on when one does not fit,
 * so a bad entry costs no other. The two lookups parse their text again on every call and keep
 * nothing in between. They settle overlaps in opposite ways: the first matching state row wins,
 * but the last matching colour band does.
 */
#include "PropertyTexts.h"

#include <QStringList>

#include <cmath>

namespace Hmi {

namespace {

double readUnchecked(const QString &text)
{
    // Unreadable text counts as 0 here, so "x,5,red" becomes a band from 0 to 5.
    return text.trimmed().toDouble();
}

bool readChecked(const QString &text, double *out)
{
    bool ok = false;
    *out = text.trimmed().toDouble(&ok);
    return ok;
}

QStringList entries(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

bool isTrueWord(const QString &s)
{
    return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
           || s.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0;
}

bool isFalseWord(const QString &s)
{
    return s == QLatin1String("0") || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
           || s.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0;
}

} // namespace

QVector<ColorBand> parseColorBands(const QString &text)
{
    QVector<ColorBand> out;
    for (const QString &entry : entries(text)) {
        ColorBand band;
        const int e = entry.indexOf(QLatin1Char('='));
        // "10=red" is a band for the one value 10. A comma sends the entry to the list form below
        // even if it also has an '='.
        if (e > 0 && !entry.contains(QLatin1Char(','))) {
            if (!readChecked(entry.left(e), &band.min))
                continue;
            band.max = band.min;
            band.color = entry.mid(e + 1).trimmed();
        } else {
            const QStringList f = entry.split(QLatin1Char(','));
            // "0,10,red" is a range and "10,red" a single value; fields after the third are
            // ignored.
            if (f.size() >= 3) {
                band.min = readUnchecked(f.at(0));
                band.max = readUnchecked(f.at(1));
                band.color = f.at(2).trimmed();
            } else if (f.size() == 2) {
                band.min = band.max = readUnchecked(f.at(0));
                band.color = f.at(1).trimmed();
            } else {
                continue;
            }
        }
        if (!band.color.isEmpty())
            out.append(band);
    }
    return out;
}

QVector<NormPoint> parseNormPoints(const QString &text)
{
    QVector<NormPoint> out;
    // Points may be parted by '|' or ';', and their two numbers by a comma or, without one, by
    // spaces: "0,0|1 0.5" gives (0, 0) and (1, 0.5).
    for (const QString &entry : entries(text.trimmed().replace(QLatin1Char('|'), QLatin1Char(';')))) {
        QStringList f = entry.split(QLatin1Char(','));
        if (f.size() < 2)
            f = entry.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        NormPoint p;
        if (f.size() >= 2 && readChecked(f.at(0), &p.x) && readChecked(f.at(1), &p.y))
            out.append(p);
    }
    return out;
}

QVector<StateRow> parseStateTable(const QString &text)
{
    QVector<StateRow> out;
    for (const QString &entry : entries(text)) {
        const int e = entry.indexOf(QLatin1Char('='));
        // Without an '=', or with nothing before it, the row would have no value to match.
        if (e <= 0)
            continue;
        StateRow row;
        row.value = entry.left(e).trimmed();
        const QString rest = entry.mid(e + 1).trimmed();
        // Chooses the keyed form, as in "1=color:red|text:Run"; otherwise the fields go by
        // position as colour, image and text.
        const bool keyed = rest.contains(QLatin1Char('|')) || rest.contains(QLatin1String("color:"))
                           || rest.contains(QLatin1String("image:")) || rest.contains(QLatin1String("text:"));
        if (keyed) {
            for (const QString &raw : rest.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
                const QString piece = raw.trimmed();
                // The first colon ends the key, so the content may hold more of them:
                // "image:qrc:/a.png" keeps "qrc:/a.png".
                const int colon = piece.indexOf(QLatin1Char(':'));
                if (colon <= 0)
                    continue;
                const QString key = piece.left(colon).trimmed().toLower();
                const QString content = piece.mid(colon + 1).trimmed();
                if (key == QLatin1String("color") || key == QLatin1String("background"))
                    row.color = content;
                else if (key == QLatin1String("image") || key == QLatin1String("src"))
                    row.image = content;
                else if (key == QLatin1String("text") || key == QLatin1String("label"))
                    row.text = content;
            }
        } else {
            const QStringList f = rest.split(QLatin1Char(','));
            // value() gives an empty string past the end, so "1=red" leaves image and text empty.
            row.color = f.value(0).trimmed();
            row.image = f.value(1).trimmed();
            row.text = f.value(2).trimmed();
        }
        if (!row.value.isEmpty())
            out.append(row);
    }
    return out;
}

QVector<QStringList> parseTableRows(const QString &text)
{
    QVector<QStringList> rows;
    for (const QString &row : text.split(QLatin1Char(';'))) {
        if (row.trimmed().isEmpty())
            continue;
        QStringList cells;
        for (const QString &cell : row.split(QLatin1Char(',')))
            cells.append(cell.trimmed());
        rows.append(cells);
    }
    return rows;
}

QVector<NormPoint> regularPolygonPoints(int sides, double startDegrees)
{
    const int n = qMax(3, sides);
    QVector<NormPoint> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        // The corners lie on a circle of radius 0.48 about (0.5, 0.5), which keeps them within
        // 0.02 to 0.98. Four sides from 0 degrees start at (0.98, 0.5), then (0.5, 0.98).
        const double theta = (i * 360.0 / n + startDegrees) * M_PI / 180.0;
        out.append({0.5 + 0.48 * std::cos(theta), 0.5 + 0.48 * std::sin(theta)});
    }
    return out;
}

bool stateRowMatches(const StateRow &row, const QString &state)
{
    if (row.value.compare(state, Qt::CaseInsensitive) == 0)
        return true;
    bool okA = false, okB = false;
    const double a = row.value.toDouble(&okA);
    const double b = state.toDouble(&okB);
    if (okA && okB) {
        // The tolerance is relative, so near 0 it would shrink to nothing; adding 1 to both sides
        // avoids that. For 0 and 1e-13 the difference times 1e12 is 0.1, below 1, and they match.
        const double p = a + 1, q = b + 1;
        if (std::fabs(p - q) * 1e12 <= qMin(std::fabs(p), std::fabs(q)))
            return true;
    }
    // Reached when neither text nor numbers agree, as for "on" and "1".
    if (isTrueWord(state) && isTrueWord(row.value))
        return true;
    return isFalseWord(state) && isFalseWord(row.value);
}

bool lookupStateRow(const QString &table, const QString &state, StateRow *row)
{
    if (!row)
        return false;
    for (const StateRow &candidate : parseStateTable(table)) {
        if (stateRowMatches(candidate, state)) {
            *row = candidate;
            return true;
        }
    }
    return false;
}

QString colorBandForValue(const QString &bands, double value)
{
    QString color;
    for (const ColorBand &band : parseColorBands(bands)) {
        // Both ends belong to the band and the loop runs on, so with "0,10,green;10,20,red" the
        // value 10 gives red.
        if (band.min <= value && value <= band.max)
            color = band.color;
    }
    return color;
}

} // namespace Hmi
