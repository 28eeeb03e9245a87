/*
 * Puts check boxes and filtering over the user variable tree without touching the tree itself. The
 * view's index goes from the filter proxy to the check proxy and then to UserVarTreeModel, and the
 * free functions at the top walk that chain down to read a variable's path and type. Check states
 * are keyed by persistent indexes of the source model, so they outlast changes to the filter.
 * Changing the source model does not drop them: clearChecks() has to run first, while the old
 * model is still attached.
 */
#include "UserVarInitProxies.h"

#include <variables/frames/UserVarTreeModel.h>
#include <variables/tables/VarTreeOps.h>

namespace K = PLC_TypeKind;

bool isNumericInitType(int kind)
{
    // A range test on the enum: the order of the values in PLC_TypeKind decides what counts, so a
    // kind inserted between Sint and Lreal is accepted here too.
    return kind >= K::Sint && kind <= K::Lreal;
}

UserVarTreeModel *varModelOf(const QAbstractItemModel *model)
{
    while (model) {
        if (auto *vars = qobject_cast<UserVarTreeModel *>(const_cast<QAbstractItemModel *>(model)))
            return vars;
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model);
        model = proxy ? proxy->sourceModel() : nullptr;
    }
    return nullptr;
}

QModelIndex varModelIndexOf(const QAbstractItemModel *model, const QModelIndex &index)
{
    // The index may belong to a model in the middle of the chain. Given filter over check over
    // variables, a filter index is mapped twice, while a check proxy index passes the filter
    // unchanged and is mapped once. An index of a model outside the chain is never mapped and ends
    // as an invalid index.
    QModelIndex current = index;
    while (model && current.isValid()) {
        if (qobject_cast<const UserVarTreeModel *>(model))
            return current.model() == model ? current : QModelIndex();
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model);
        if (!proxy)
            return QModelIndex();
        if (current.model() == proxy)
            current = proxy->mapToSource(current);
        model = proxy->sourceModel();
    }
    return QModelIndex();
}

QString varPathAt(const QAbstractItemModel *model, const QModelIndex &index)
{
    const UserVarTreeModel *vars = varModelOf(model);
    const QModelIndex source = varModelIndexOf(model, index);
    return vars && source.isValid() ? memberPathText(vars, source) : QString();
}

QString varTypeTextAt(const QAbstractItemModel *model, const QModelIndex &index)
{
    const UserVarTreeModel *vars = varModelOf(model);
    const QModelIndex source = varModelIndexOf(model, index);
    return vars && source.isValid() ? varTypeAt(vars, source.sibling(source.row(), 0)).toText() : QString();
}

// ---- check proxy ----------------------------------------------------------

bool UserVarInitCheckProxy::isCheckable(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() != 0)
        return false;
    auto *vars = qobject_cast<UserVarTreeModel *>(sourceModel());
    if (!vars)
        return false;
    const QModelIndex source = mapToSource(index);
    // Rows with children are groups; their leaves carry the boxes instead. The direct cast above
    // means this proxy must sit right on top of the variable model, with no other proxy between.
    if (!source.isValid() || vars->rowCount(source) > 0)
        return false;
    const int kind = varTypeAt(vars, source).kind();
    return kind != K::Array && kind != K::Struct && kind != K::Invalid && isNumericInitType(kind);
}

QVariant UserVarInitCheckProxy::data(const QModelIndex &index, int role) const
{
    if (role == Qt::CheckStateRole && index.column() == 0) {
        if (!isCheckable(index))
            return QVariant();
        // States are kept under the source index of column 0, and a row without an entry reads as
        // 0, which is Qt::Unchecked.
        return m_states.value(QPersistentModelIndex(mapToSource(index)), 0);
    }
    return QIdentityProxyModel::data(index, role);
}

bool UserVarInitCheckProxy::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Refusing all other roles is what keeps edits away from the variable table: nothing is
    // forwarded to the source model.
    if (role != Qt::CheckStateRole || index.column() != 0 || !isCheckable(index))
        return false;
    const QPersistentModelIndex key(mapToSource(index));
    const int state = value.toInt();
    // Unchecked rows are removed rather than stored as 0, so clearChecks() can take an empty hash
    // to mean that nothing is checked.
    if (state != 0)
        m_states.insert(key, state);
    else
        m_states.remove(key);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags UserVarInitCheckProxy::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
    if (isCheckable(index))
        result |= Qt::ItemIsUserCheckable;
    return result;
}

void UserVarInitCheckProxy::collectCheckable(const QModelIndex &parent, QList<QModelIndex> &out) const
{
    // Walks the whole tree below parent, parents before their children. The results are indexes of
    // this proxy, not of the source.
    for (int row = 0; row < rowCount(parent); ++row) {
        const QModelIndex child = index(row, 0, parent);
        if (isCheckable(child))
            out << child;
        collectCheckable(child, out);
    }
}

QList<QModelIndex> UserVarInitCheckProxy::checkableSourceIndexes() const
{
    QList<QModelIndex> proxies;
    collectCheckable(QModelIndex(), proxies);
    QList<QModelIndex> out;
    for (const QModelIndex &index : qAsConst(proxies))
        out << mapToSource(index);
    return out;
}

QList<QModelIndex> UserVarInitCheckProxy::checkedSourceIndexes() const
{
    QList<QModelIndex> out;
    // The hash has no defined order, so the result does not follow the rows of the table. Keys
    // whose row has been removed have become invalid and are skipped; 2 is Qt::Checked.
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it) {
        if (it.value() == 2 && it.key().isValid())
            out << QModelIndex(it.key());
    }
    return out;
}

void UserVarInitCheckProxy::clearChecks()
{
    if (m_states.isEmpty())
        return;
    m_states.clear();
    notifyCheckStates();
}

void UserVarInitCheckProxy::notifyCheckStates()
{
    // Checkable rows can lie under different parents, and one dataChanged covers a range under a
    // single parent, so the signal goes out row by row.
    QList<QModelIndex> rows;
    collectCheckable(QModelIndex(), rows);
    for (const QModelIndex &row : qAsConst(rows))
        emit dataChanged(row, row, {Qt::CheckStateRole});
}

void UserVarInitCheckProxy::setCheckedSourceIndexes(const QList<QModelIndex> &indexes)
{
    // Replaces the whole set. The indexes must come from the source model and be checkable
    // already, as that is not tested here; another column is moved to column 0, where data() looks
    // the state up.
    m_states.clear();
    for (const QModelIndex &index : indexes) {
        if (!index.isValid())
            continue;
        const QModelIndex first = index.sibling(index.row(), 0);
        if (first.isValid())
            m_states.insert(QPersistentModelIndex(first), 2);
    }
    notifyCheckStates();
}

// ---- filter proxy ---------------------------------------------------------

UserVarInitFilterProxy::UserVarInitFilterProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    // filterAcceptsRow() searches the descendants itself, so Qt's own recursive filtering stays
    // off.
    setRecursiveFilteringEnabled(false);
}

void UserVarInitFilterProxy::setTypeFilter(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Type names match without regard to case, so going from "INT" to "int" changes nothing and
    // skips the refiltering.
    if (trimmed.compare(m_typeFilter, Qt::CaseInsensitive) == 0)
        return;
    m_typeFilter = trimmed;
    invalidateFilter();
}

void UserVarInitFilterProxy::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    invalidateFilter();
}

void UserVarInitFilterProxy::setCaseSensitive(bool on)
{
    if (on == m_caseSensitive)
        return;
    m_caseSensitive = on;
    invalidateFilter();
}

bool UserVarInitFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return true;
    const QModelIndex first = source->index(sourceRow, 0, sourceParent);
    // The type filter applies to top-level rows alone. With "INT" chosen, a structure holding an
    // INT member is hidden, while the members of a structure that passes are not tested by type.
    if (!sourceParent.isValid() && !m_typeFilter.isEmpty()) {
        const QModelIndex vars = varModelIndexOf(source, first);
        if (vars.isValid() && varTypeAt(vars.model(), vars).toText().compare(m_typeFilter, Qt::CaseInsensitive) != 0)
            return false;
    }
    if (m_filterText.isEmpty())
        return true;
    // A row stays if it or something below it matches, which keeps the parents of a hit visible. A
    // hit on a parent does not carry down: its members need a match of their own.
    return rowOrDescendantMatches(first);
}

bool UserVarInitFilterProxy::rowMatches(const QModelIndex &sourceIndex) const
{
    const UserVarTreeModel *vars = varModelOf(sourceModel());
    if (m_filterText.isEmpty() || !sourceIndex.isValid() || !vars)
        return false;
    const QModelIndex row = varModelIndexOf(sourceModel(), sourceIndex);
    if (!row.isValid())
        return false;
    const Qt::CaseSensitivity cs = m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const auto cellHas = [&](const QString &title) {
        const int column = findHeaderColumn(vars, title);
        return column >= 0 && row.sibling(row.row(), column).data(Qt::DisplayRole).toString().contains(m_filterText, cs);
    };
    // The type is searched twice, as the text shown in its cell and as the text of the parsed
    // type, in case the two differ.
    return cellHas(vars->nameColumnTitle()) || cellHas(vars->keyColumnTitle()) || cellHas(vars->typeTitle)
        || varTypeAt(vars, row.sibling(row.row(), 0)).toText().contains(m_filterText, cs)
        || cellHas(vars->descriptionTitle);
}

bool UserVarInitFilterProxy::rowOrDescendantMatches(const QModelIndex &sourceIndex) const
{
    if (rowMatches(sourceIndex))
        return true;
    const QAbstractItemModel *source = sourceModel();
    for (int row = 0; source && row < source->rowCount(sourceIndex); ++row) {
        if (rowOrDescendantMatches(source->index(row, 0, sourceIndex)))
            return true;
    }
    return false;
}

bool UserVarInitFilterProxy::rowMatchesDirectly(const QModelIndex &index) const
{
    if (m_filterText.isEmpty() || !index.isValid())
        return false;
    // Takes an index of this proxy, unlike rowMatches(), and tells real hits from rows shown only
    // for the sake of a descendant.
    return rowMatches(mapToSource(index.sibling(index.row(), 0)));
}
