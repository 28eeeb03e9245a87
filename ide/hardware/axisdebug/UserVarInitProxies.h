#pragma once

#include <QHash>
#include <QIdentityProxyModel>
#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>

class UserVarTreeModel;

// Numeric kinds whose Init Value may take an axis position or speed.
bool isNumericInitType(int kind);
// The user variable model beneath a chain of proxies, and an index mapped down to it.
UserVarTreeModel *varModelOf(const QAbstractItemModel *model);
QModelIndex varModelIndexOf(const QAbstractItemModel *model, const QModelIndex &index);
// The variable's path inside its tab ("Motor.cfg[2].speed") and its type text.
QString varPathAt(const QAbstractItemModel *model, const QModelIndex &index);
QString varTypeTextAt(const QAbstractItemModel *model, const QModelIndex &index);

// Check boxes on the rows of numeric leaves; the states stay here, so
// checking never reaches the variable table, nor does any edit.
class UserVarInitCheckProxy : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool isCheckable(const QModelIndex &index) const;
    QList<QModelIndex> checkableSourceIndexes() const;
    QList<QModelIndex> checkedSourceIndexes() const;
    void clearChecks();
    void notifyCheckStates();
    void setCheckedSourceIndexes(const QList<QModelIndex> &indexes);

private:
    void collectCheckable(const QModelIndex &parent, QList<QModelIndex> &out) const;

    QHash<QPersistentModelIndex, int> m_states;
};

// Hides top-level rows of another type and rows that neither match the
// search text themselves nor hold a member that does.
class UserVarInitFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit UserVarInitFilterProxy(QObject *parent = nullptr);

    void setTypeFilter(const QString &text);
    void setFilterText(const QString &text);
    void setCaseSensitive(bool on);
    QString typeFilter() const { return m_typeFilter; }
    QString filterText() const { return m_filterText; }

    bool rowMatches(const QModelIndex &sourceIndex) const;
    bool rowOrDescendantMatches(const QModelIndex &sourceIndex) const;
    bool rowMatchesDirectly(const QModelIndex &index) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_typeFilter;
    QString m_filterText;
    bool m_caseSensitive = false;
};
