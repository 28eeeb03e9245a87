/*
 * Presents a list of element maps as a flat Qt list model, with a lookup from element id to row. A
 * full reset rebuilds both the rows and the lookup, while an update with the same ids in the same
 * order changes rows in place and reports just the changed ranges. Views therefore keep their
 * delegates during ordinary value changes.
 */
#include "ElementModel.h"

namespace Hmi {

namespace {

QString idOf(const QVariantMap &map)
{
    return map.value(QStringLiteral("id")).toString();
}

} // namespace

int ElementModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

// A key absent from the map gives an invalid QVariant, as does an unknown role or row.
QVariant ElementModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const QVariantMap &row = m_rows.at(index.row());
    switch (role) {
    case ElementIdRole:
        return row.value(QStringLiteral("id"));
    case TypeRole:
        return row.value(QStringLiteral("type"));
    case XRole:
        return row.value(QStringLiteral("x"));
    case YRole:
        return row.value(QStringLiteral("y"));
    case WRole:
        return row.value(QStringLiteral("w"));
    case HRole:
        return row.value(QStringLiteral("h"));
    case ZRole:
        return row.value(QStringLiteral("z"));
    case PayloadRole:
        return row;
    default:
        return QVariant();
    }
}

// A new role needs an entry here as well as a case in data().
QHash<int, QByteArray> ElementModel::roleNames() const
{
    return {{ElementIdRole, "elementId"}, {TypeRole, "type"}, {XRole, "x"}, {YRole, "y"},
            {WRole, "w"},                 {HRole, "h"},       {ZRole, "z"}, {PayloadRole, "payload"}};
}

void ElementModel::resetElements(const QVariantList &list)
{
    beginResetModel();
    m_rows.clear();
    m_index.clear();
    m_rows.reserve(list.size());
    for (const QVariant &entry : list) {
        const QVariantMap map = entry.toMap();
        const QString id = idOf(map);
        // The size before the append is the new row's number. Rows without an id are shown but
        // can't be looked up; for a repeated id the last row wins.
        if (!id.isEmpty())
            m_index.insert(id, m_rows.size());
        m_rows.append(map);
    }
    endResetModel();
}

void ElementModel::updateElements(const QVariantList &list)
{
    if (list.size() != m_rows.size()) {
        resetElements(list);
        return;
    }
    int runStart = -1;
    for (int i = 0; i < list.size(); ++i) {
        const QVariantMap next = list.at(i).toMap();
        // Ids that match row by row keep m_index valid without a rebuild. On a mismatch the reset
        // also covers rows already replaced but not yet announced.
        if (idOf(next) != idOf(m_rows.at(i))) {
            resetElements(list);
            return;
        }
        // An unchanged row ends the current run: changes in rows 1, 2 and 4 are announced as 1 to
        // 2 and 4 to 4.
        if (next == m_rows.at(i)) {
            if (runStart >= 0) {
                emit dataChanged(index(runStart), index(i - 1));
                runStart = -1;
            }
            continue;
        }
        m_rows[i] = next;
        if (runStart < 0)
            runStart = i;
    }
    // A run that reaches the last row has no unchanged row after it to announce it.
    if (runStart >= 0)
        emit dataChanged(index(runStart), index(m_rows.size() - 1));
}

void ElementModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_index.clear();
    endResetModel();
}

int ElementModel::indexOf(const QString &id) const
{
    return m_index.value(id, -1);
}

// An unknown id becomes row -1, which the range check turns into an empty map.
QVariantMap ElementModel::elementById(const QString &id) const
{
    const int row = indexOf(id);
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantMap();
}

QVariantMap ElementModel::elementAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantMap();
}

QVariantList ElementModel::elements() const
{
    QVariantList list;
    list.reserve(m_rows.size());
    for (const QVariantMap &row : m_rows)
        list.append(row);
    return list;
}

} // namespace Hmi
