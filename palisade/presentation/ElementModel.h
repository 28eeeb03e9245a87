#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

namespace Hmi {

// The elements of one shown screen or popup, one payload map per row,
// updated in place so that only the delegates of changed elements redraw.
class ElementModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        ElementIdRole = Qt::UserRole + 1,
        TypeRole,
        XRole,
        YRole,
        WRole,
        HRole,
        ZRole,
        PayloadRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void resetElements(const QVariantList &list);
    void updateElements(const QVariantList &list);
    void clear();
    Q_INVOKABLE int indexOf(const QString &id) const;
    Q_INVOKABLE QVariantMap elementById(const QString &id) const;
    Q_INVOKABLE QVariantMap elementAt(int row) const;
    QVariantList elements() const;

private:
    QVector<QVariantMap> m_rows;
    QHash<QString, int> m_index;
};

} // namespace Hmi
