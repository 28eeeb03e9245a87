/*
 * Small lookups by id: a test for a type's prefix, the id in a table's current row, and the places
 * of elements, which are indexed anew when the ids asked for or the elements' own ids differ from
 * last time.
 */
#include "HmiIds.h"

#include <QTableWidget>

bool isBuiltinSceneType(const QString &type)
{
    return type.trimmed().startsWith(QLatin1String("Scene_"), Qt::CaseInsensitive);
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
        // Ids not found are skipped, so the answer can be shorter than the request: of three ids
        // with the second unknown, two places come back, and positions no longer match.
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
    // Equal sizes also keep the loop below within both lists.
    if (elements.size() != m_elementIds.size() || ids != m_ids)
        return false;
    for (int i = 0; i < elements.size(); ++i) {
        if (!hmiSameCharacters(elements.at(i).id, m_elementIds.at(i)))
            return false;
    }
    return true;
}
