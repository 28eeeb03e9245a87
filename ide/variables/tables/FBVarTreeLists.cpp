/*
 * Converts between the rows of the interface tree and lists of PLC variables. Loading empties the
 * sections, builds one row tree per variable and then fills in the formatted initial values;
 * rebuildVariables goes the other way and derives m_pouVariables and m_fbInstanceEntries from the
 * rows, so those lists are a cache that must be refreshed after the rows change. With a running
 * PLC, updateMonitorValues writes current bytes into the value cells, and collectModifiedVariables
 * parses the initial-value column into the values of the caller's variables. Loads raise
 * m_loadDepth so that the row handlers do not rebuild the lists for each row.
 */
#include "FBVarTreeModel.h"

#include "VarTreeOps.h"

#include <plcmodel/TypeText.h>
#include <plcmodel/ValueLiteral.h>
#include <plcmodel/ValueText.h>

#include <QMap>

namespace {

constexpr int kFbSection = 8;

} // namespace

// Yields the cells of one column that hold a variable's data: the row's own cell if it has no
// children, otherwise cells gathered from its subtree. A title without a column gives an empty
// list, so callers simply loop over nothing.
QList<QModelIndex> FBVarTreeModel::targetCells(const QModelIndex &row, const QString &title) const
{
    const int column = findHeaderColumn(this, title);
    QList<QModelIndex> cells;
    if (column < 0)
        return cells;
    const QModelIndex first = row.sibling(row.row(), 0);
    if (hasChildren(first))
        collectRows(this, first, cells, column, true);
    else
        cells << first.sibling(first.row(), column);
    return cells;
}

// Member names leading from the variable's row down to the cell. Callers take an empty path to
// mean the whole variable and then use its bytes directly instead of slicing.
QStringList FBVarTreeModel::cellPath(const QModelIndex &cell) const
{
    return namePath(this, cell, topLevelRowOf(this, cell));
}

// The order matters: loadVariables empties every section, so instances must come after it, and
// initial values can only be matched once the rows exist. The closing rebuild picks those values
// up.
void FBVarTreeModel::setVariables(const std::vector<PLC_VAR_PTR> &variables, const QList<FbInstanceEntry> &entries)
{
    const int nvmAt = extraColumns.indexOf(nvmTitle);
    const int commentAt = extraColumns.indexOf(descriptionTitle);
    QVector<QVector<QVector<QVariant>>> stored;
    for (const PLC_VAR_PTR &var : variables) {
        // Indexed by variable, then by node of its type, then by position in extraColumns. Only
        // node 0, the variable's own row, is filled; the member nodes keep invalid variants, for
        // which makeExtraItems puts in its fallbacks.
        QVector<QVector<QVariant>> rows(nodeCount(var->dataType()), QVector<QVariant>(extraColumns.size()));
        if (nvmAt >= 0)
            rows[0][nvmAt] = var->nvm();
        if (commentAt >= 0 && !var->comment().isEmpty())
            rows[0][commentAt] = var->comment();
        stored << rows;
    }
    loadVariables(variables, stored);
    loadFbInstances(entries);
    applyInitialValues(variables);
    rebuildVariables();
}

// Keeps sections ordered by kind by inserting behind the largest kind below the new one. With
// sections 0, 3 and 8, kind 6 finds kind 3 in row 1 and goes in at row 2; with no smaller kind
// present it goes to row 0.
int FBVarTreeModel::insertSectionRow(int kind)
{
    int after = -1;
    int bestKind = -1;
    for (int r = 0; r < rowCount(); ++r) {
        const int k = sectionKindAt(r);
        if (k < kind && k > bestKind) {
            bestKind = k;
            after = r;
        }
    }
    const int at = after < 0 ? 0 : std::min(after + 1, rowCount());
    insertRow(at, makeSectionItem(kind));
    return at;
}

// Takes stored by value because missing entries are padded in place before the rows are built.
void FBVarTreeModel::loadVariables(const std::vector<PLC_VAR_PTR> &variables, QVector<QVector<QVector<QVariant>>> stored)
{
    // Above zero, the handlers connected in setUndoStack skip their rebuild, which would otherwise
    // run on half-loaded sections after each insertion.
    ++m_loadDepth;
    editingEnabled = false;
    for (int s = 0; s < rowCount(); ++s)
        if (QStandardItem *section = item(s, 0))
            section->setRowCount(0);
    for (const PLC_VAR_PTR &var : variables) {
        if (!var || hasSection(var->kind()))
            continue;
        // A section that has to be created starts with one fresh row, and the loaded variables are
        // appended behind it. Sections that already existed start out empty.
        const int at = insertSectionRow(var->kind());
        item(at, 0)->insertRow(0, newRowItems(this, PLC_DataType(8)));
    }
    if (stored.isEmpty())
        stored.resize(int(variables.size()));
    for (size_t i = 0; i < variables.size() && int(i) < stored.size(); ++i) {
        auto &entry = stored[int(i)];
        if (!variables[i])
            continue;
        if (entry.isEmpty())
            entry.resize(nodeCount(variables[i]->dataType()));
        for (auto &node : entry)
            if (node.isEmpty())
                node.resize(extraColumns.size());
    }
    for (size_t i = 0; i < variables.size(); ++i) {
        const PLC_VAR_PTR &var = variables[i];
        if (!var)
            continue;
        // Every kind in the list has a section by now, so the lookup cannot return -1. If stored
        // is shorter than variables, value() supplies an empty entry instead of reading past the
        // end.
        QStandardItem *section = item(sectionRowNumber(var->kind()), 0);
        section->appendRow(buildRowTree(this, var->name(), var->address(), var->dataType(), var->valueBytes(),
                                        stored.value(int(i)), 0, PLC_DataType::invalid()));
    }
    editingEnabled = true;
    // Only the outermost load rebuilds, when all its rows are in place.
    if (--m_loadDepth == 0)
        rebuildVariables();
}

// Appends without clearing, so callers empty the section first. Without a function block section
// the entries are dropped.
void FBVarTreeModel::loadFbInstances(const QList<FbInstanceEntry> &entries)
{
    const QModelIndex fb = fbSectionIndex();
    if (!fb.isValid())
        return;
    ++m_loadDepth;
    editingEnabled = false;
    QStandardItem *section = itemFromIndex(fb);
    for (const FbInstanceEntry &entry : entries) {
        QList<QStandardItem *> row;
        for (int c = 0; c < columnCount(); ++c) {
            const QString title = headerText(this, c);
            auto *cell = new VarStandardItem(title);
            if (title == addressTitle)
                cell->setData(entry.name, Qt::EditRole);
            else if (title == typeTitle)
                cell->setData(entry.typeText, Qt::EditRole);
            else if (title == descriptionTitle)
                cell->setData(entry.comment, Qt::EditRole);
            row << cell;
        }
        section->appendRow(row);
    }
    editingEnabled = true;
    if (--m_loadDepth == 0)
        rebuildVariables();
}

// Matches rows to variables by both name and type, then writes each data cell as text in the
// format saved for it. Formats pair with cells by position: with three cells and two formats, the
// third cell is left as it is.
void FBVarTreeModel::applyInitialValues(const std::vector<PLC_VAR_PTR> &variables)
{
    const bool blocked = blockSignals(true);
    forEachVariableRow([&](int, const QModelIndex &row) {
        const PLC_DataType type = varTypeAt(this, row);
        const QString name = cellDataByHeader(this, row, addressTitle, Qt::EditRole).toString().simplified();
        for (const PLC_VAR_PTR &var : variables) {
            if (!var || var->name() != name || !var->dataType().equals(type))
                continue;
            const QList<QModelIndex> cells = targetCells(row, initValueTitle);
            const QList<qint32> formats = var->initialValueFormats();
            for (int k = 0; k < cells.size(); ++k) {
                if (k >= formats.size())
                    break;
                const QStringList path = cellPath(cells[k]);
                const ValueSlice slice = subValue(var->initialValueBytes(), var->dataType(), path);
                const PLC_DataType memberType = slice.type ? *slice.type : varTypeAt(this, cells[k]);
                setData(cells[k], formatValueBytes(slice.bytes, memberType, formats[k]), Qt::EditRole);
            }
        }
    });
    // The cell writes above sent no dataChanged, so one signal over the column now tells the
    // views.
    blockSignals(blocked);
    suppressUndo = true;
    const int column = findHeaderColumn(this, initValueTitle);
    if (column >= 0 && rowCount() > 0) {
        const QModelIndex last = index(rowCount() - 1, 0);
        const QModelIndex end = rowCount(last) > 0 ? index(rowCount(last) - 1, column, last) : index(rowCount() - 1, column);
        emit dataChanged(index(0, column), end, {});
    }
    suppressUndo = false;
}

// Rows with an empty or invalid name are left out of the lists. Names are compared without case
// across all sections, so of two rows called "Run" and "RUN" neither gets in.
void FBVarTreeModel::rebuildVariables()
{
    m_pouVariables.clear();
    m_fbInstanceEntries.clear();
    if (rowCount() == 0)
        return;
    forEachVariableRow([&](int kind, const QModelIndex &row) {
        const QString name = cellDataByHeader(this, row, addressTitle, Qt::EditRole).toString().simplified();
        if (name.isEmpty() || hasAddressTypeConflict(itemFromIndex(row)))
            return;
        const QString comment = cellDataByHeader(this, row, descriptionTitle, Qt::EditRole).toString().simplified();
        if (kind == kFbSection) {
            const QString type = cellDataByHeader(this, row, typeTitle, Qt::EditRole).toString().simplified();
            if (!type.isEmpty())
                m_fbInstanceEntries.append({comment, type, name});
            return;
        }
        const PLC_DataType type = varTypeAt(this, row);
        PLC_VAR_PTR var;
        for (const PLC_VAR_PTR &existing : m_pouVariables)
            if (existing->name() == name && existing->dataType().equals(type))
                var = existing;
        if (!var) {
            var = std::make_shared<PLC_Var>(name, kind);
            var->setDataType(type);
            var->setNvm(cellDataByHeader(this, row, nvmTitle, Qt::EditRole).toBool());
            var->setComment(comment);
            var->setAddress(cellDataByHeader(this, row, nameTitle, Qt::EditRole).toString().simplified());
            m_pouVariables.push_back(var);
        }
        // Gathers one format per data cell, in the cell order that applyInitialValues relies on.
        QList<qint32> formats;
        for (const QModelIndex &cell : targetCells(row, initValueTitle)) {
            const QString text = QStandardItemModel::data(cell, Qt::EditRole).toString();
            const PLC_DataType cellType = varTypeAt(this, cell);
            bool ok = false;
            const QByteArray bytes = parseValueLiteral(text, cellType, &ok);
            if (!ok) {
                // One unreadable literal discards the whole initial value: the variable stays in
                // the list with empty bytes and the formats read so far, and its remaining cells
                // are not parsed.
                var->setInitialValue(QByteArray(), formats);
                return;
            }
            formats << detectLiteralFormat(text);
            // Members are laid over a zeroed buffer of the variable's full size. Two 2-byte
            // members, for instance, start from four zero bytes, and each cell then replaces its
            // own part.
            QByteArray initial = var->initialValueBytes();
            if (initial.isEmpty())
                initial = QByteArray(var->valueSize(), '\0');
            const QStringList path = cellPath(cell);
            initial = path.isEmpty() ? bytes : withSubValue(initial, var->dataType(), path, bytes);
            var->setInitialValue(initial, formats);
        }
    });
}

void FBVarTreeModel::updateMonitorValues(const std::vector<PLC_VAR_PTR> &monitored)
{
    if (findHeaderColumn(this, typeTitle) < 0 || findHeaderColumn(this, addressTitle) < 0
        || findHeaderColumn(this, valueTitle) < 0)
        return;
    QMap<QString, std::vector<PLC_VAR_PTR>> byName;
    for (const PLC_VAR_PTR &var : monitored)
        if (var)
            byName[var->name()].push_back(var);
    if (byName.isEmpty())
        return;
    QList<QModelIndex> changed;
    const bool blocked = blockSignals(true);
    forEachVariableRow([&](int, const QModelIndex &row) {
        const PLC_DataType type = varTypeAt(this, row);
        const QString name = cellDataByHeader(this, row, addressTitle, Qt::EditRole).toString().simplified();
        PLC_VAR_PTR match;
        // The name alone is not enough; a monitored variable whose type differs from the row's
        // would be sliced along the wrong members.
        for (const PLC_VAR_PTR &var : byName.value(name))
            if (var->dataType().equals(type)) {
                match = var;
                break;
            }
        if (!match)
            return;
        const QByteArray current = match->valueBytes();
        for (const QModelIndex &cell : targetCells(row, valueTitle)) {
            const QStringList path = cellPath(cell);
            const ValueBytes bytes = toValueBytes(path.isEmpty() ? current : subValue(current, type, path).bytes);
            // Unchanged cells are skipped, so a polling cycle without new values emits nothing.
            const QVariant stored = QStandardItemModel::data(cell, Qt::EditRole);
            if (stored.canConvert<ValueBytes>() && stored.value<ValueBytes>() == bytes)
                continue;
            // Calls the base class directly: the setData of this class would rebuild the variable
            // lists for every monitored cell.
            QStandardItemModel::setData(cell, QVariant::fromValue(bytes), Qt::EditRole);
            changed << cell;
        }
    });
    blockSignals(blocked);
    if (changed.isEmpty())
        return;
    suppressUndo = true;
    for (const QModelIndex &cell : qAsConst(changed))
        emit dataChanged(cell, cell, {});
    suppressUndo = false;
}

// Returns the caller's own variable objects, with their value bytes already changed in place. An
// empty selection means that all rows are considered.
std::vector<PLC_VAR_PTR> FBVarTreeModel::collectModifiedVariables(const std::vector<PLC_VAR_PTR> &variables,
                                                                  const QList<QModelIndex> &selection)
{
    QList<QModelIndex> selected;
    for (const QModelIndex &index : selection)
        if (index.isValid())
            selected << index.sibling(index.row(), 0);
    std::vector<PLC_VAR_PTR> result;
    forEachVariableRow([&](int, const QModelIndex &row) {
        const PLC_DataType type = varTypeAt(this, row);
        const QString name = cellDataByHeader(this, row, addressTitle, Qt::EditRole).toString().simplified();
        PLC_VAR_PTR var;
        for (const PLC_VAR_PTR &candidate : variables)
            if (candidate && candidate->name() == name && candidate->dataType().equals(type)) {
                var = candidate;
                break;
            }
        if (!var)
            return;
        const QList<QModelIndex> cells = targetCells(row, addressTitle);
        auto enabled = [&](const QModelIndex &cell) {
            return cellDataByHeader(this, cell, modifyEnableTitle, Qt::EditRole).toInt() == 1;
        };
        // The comparison works because the selection was moved to column 0 and addressTitle is the
        // first column set in setUndoStack. Moving the name column would break the match.
        if (!selected.isEmpty()
            && std::none_of(cells.begin(), cells.end(), [&](const QModelIndex &c) { return selected.contains(c); }))
            return;
        if (std::none_of(cells.begin(), cells.end(), enabled))
            return;
        // Added before parsing, so the variable is returned even if none of its literals can be
        // read; such cells keep their current bytes.
        result.push_back(var);
        for (const QModelIndex &cell : cells) {
            if (!enabled(cell))
                continue;
            const QString text = cellDataByHeader(this, cell, initValueTitle, Qt::EditRole).toString();
            bool ok = false;
            const QByteArray bytes = parseValueLiteral(text, varTypeAt(this, cell), &ok);
            if (!ok)
                continue;
            const QStringList path = cellPath(cell);
            // Starts from the current value, so members that are not enabled keep their bytes.
            var->setValueBytes(path.isEmpty() ? bytes : withSubValue(var->valueBytes(), type, path, bytes));
        }
    });
    return result;
}

void FBVarTreeModel::setColumnChecked(bool checked, const QString &title)
{
    const int column = findHeaderColumn(this, title);
    if (column < 0)
        return;
    // A std::function, since the lambda calls itself to reach members at any depth. The flag is
    // stored as a bool, which toInt() reads as 1 or 0.
    const std::function<void(const QModelIndex &)> visit = [&](const QModelIndex &row) {
        QStandardItemModel::setData(row.sibling(row.row(), column), checked, Qt::EditRole);
        for (int r = 0; r < rowCount(row); ++r)
            visit(index(r, 0, row));
    };
    suppressUndo = true;
    forEachVariableRow([&](int, const QModelIndex &row) { visit(row); });
    suppressUndo = false;
}
