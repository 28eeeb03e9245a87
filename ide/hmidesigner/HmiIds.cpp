#include "HmiIds.h"

#include <hmi-schema/HmiSchema.h>

#include <QCoreApplication>

#include <QTableWidget>

bool isValidHmiId(const QString &id)
{
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

bool isBuiltinSceneType(const QString &type)
{
    return type.trimmed().startsWith(QLatin1String("Scene_"), Qt::CaseInsensitive);
}

namespace {

// The longest start of the text, cut between code points, of at most that many UTF-8 bytes.
QString cutToBytes(const QString &text, int maxBytes)
{
    int bytes = 0;
    int end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const int units = pair ? 2 : 1;
        const int width = text.mid(end, units).toUtf8().size();
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        end += units;
    }
    return text.left(end);
}

// stem, then stem_2, stem_3, ...; with maxBytes above 0 the stem is cut so that each candidate fits.
QString firstFree(const QString &stem, const std::function<bool(const QString &)> &inUse, int maxBytes)
{
    if (!inUse(stem))
        return stem;
    for (int n = 2;; ++n) {
        const QString suffix = QLatin1Char('_') + QString::number(n);
        const QString start = maxBytes > 0 ? cutToBytes(stem, maxBytes - suffix.size()) : stem;
        const QString candidate = start + suffix;
        if (!inUse(candidate))
            return candidate;
    }
}

} // namespace

QString hmiFreshId(const QString &base, const QString &prefix, const std::function<bool(const QString &)> &inUse)
{
    return firstFree(isValidHmiId(base) ? base : prefix, inUse, 0);
}

QString hmiFreshScreenId(const QString &base, const std::function<bool(const QString &)> &inUse)
{
    return firstFree(Hmi::isValidScreenId(base) ? base : QStringLiteral("Screen"), inUse, Hmi::kMaxScreenIdBytes);
}

QString selectedRowId(const QTableWidget *table)
{
    if (!table || table->currentRow() < 0)
        return QString();
    const QTableWidgetItem *item = table->item(table->currentRow(), 0);
    return item ? item->text() : QString();
}

QVector<int> HmiElementPlaces::of(const HmiDocument &document, const QStringList &ids)
{
    const QVector<HmiElement> &elements = document.elements;
    if (keptAnswers(elements, ids))
        return m_places;
    const QHash<QString, int> index = document.idIndex();
    m_places.clear();
    m_places.reserve(ids.size());
    for (const QString &id : ids) {
        const int at = index.value(id.toCaseFolded(), -1);
        if (at >= 0)
            m_places.append(at);
    }
    m_ids = ids;
    m_elementIds.resize(elements.size());
    for (int i = 0; i < elements.size(); ++i)
        m_elementIds[i] = elements.at(i).id;
    return m_places;
}

bool HmiElementPlaces::keptAnswers(const QVector<HmiElement> &elements, const QStringList &ids) const
{
    if (elements.size() != m_elementIds.size() || ids != m_ids)
        return false;
    for (int i = 0; i < elements.size(); ++i) {
        if (!hmiSameCharacters(elements.at(i).id, m_elementIds.at(i)))
            return false;
    }
    return true;
}
