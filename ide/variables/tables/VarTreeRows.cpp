/*
 * Finds, copies, sorts, marks and renumbers rows of a variable table. The batch edits and the
 * auto-numbering share one pattern: collect the cells, let a command capture the old state, write
 * through setData, capture the new state and only then push the command. They need an undo stack
 * on the model, and they return false with nothing pushed when it is missing, when an undo or redo
 * is running or when no cell would change.
 */
#include "VarTreeModel.h"

#include "VarTreeCommands.h"
#include "VarTreeOps.h"
#include "VarTreeView.h"

#include <ladder/doc/undo/LadderCommands.h>
#include <plcmodel/OperandSyntax.h>

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QUndoStack>
#include <algorithm>
#include <numeric>

// The third member of the sixth row gives [5, 2]; an invalid index gives an empty list.
QList<int> rowPath(const QModelIndex &index)
{
    QList<int> path;
    for (QModelIndex current = index.isValid() ? index.sibling(index.row(), 0) : index; current.isValid();
         current = current.parent())
        path.prepend(current.row());
    return path;
}

// A path sorts before the longer paths that start with it, so a row precedes its members: [2], [2,
// 0], [2, 1], [3].
void sortInTableOrder(QList<QModelIndex> &indexes)
{
    std::sort(indexes.begin(), indexes.end(), [](const QModelIndex &a, const QModelIndex &b) {
        const QList<int> pa = rowPath(a);
        const QList<int> pb = rowPath(b);
        return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end());
    });
}

// Gives one cell per row, in the column of current. The row of current comes first even when it is
// not selected; the others follow in selection order, so a caller that numbers the cells has to
// sort them.
QVector<QModelIndex> selectedEditableCells(const VarTreeModel *model, const QModelIndex &current)
{
    QVector<QModelIndex> cells;
    if (!current.isValid())
        return cells;
    const int column = current.column();
    auto add = [&](const QModelIndex &index) {
        const QModelIndex first = index.sibling(index.row(), 0);
        if (!first.isValid() || model->isSectionRow(first))
            return;
        const QModelIndex cell = first.sibling(first.row(), column);
        // The selection holds an index for each column of a row, all leading to this cell, so
        // repeats are dropped.
        if (!cell.isValid() || cells.contains(cell) || !(model->flags(cell) & Qt::ItemIsEditable))
            return;
        cells << cell;
    };
    add(current);
    if (model->view && model->view->selectionModel())
        for (const QModelIndex &index : model->view->selectionModel()->selectedIndexes())
            add(index);
    return cells;
}

QList<QModelIndex> orderedVariableRows(const VarTreeView *view)
{
    QList<QModelIndex> rows = view ? view->selectedVariableRows() : QList<QModelIndex>();
    sortInTableOrder(rows);
    return rows;
}

void copyRowsToClipboard(VarTreeModel *model, QList<QModelIndex> rows, const QString &format)
{
    if (rows.isEmpty())
        return;
    sortInTableOrder(rows);
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    for (const QModelIndex &row : qAsConst(rows))
        writeNestedRowXml(model, document, root, row, row, true);
    auto *mime = new QMimeData;
    mime->setData(format, document.toByteArray(1));
    QApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

// clone() copies an item without its children, so the rows below are cloned and appended here. A
// missing child stays a null entry, which keeps the later columns in place. The caller owns the
// copy.
QStandardItem *cloneItemTree(const QStandardItem *item)
{
    if (!item)
        return nullptr;
    QStandardItem *copy = item->clone();
    for (int r = 0; r < item->rowCount(); ++r) {
        QList<QStandardItem *> row;
        for (int c = 0; c < item->columnCount(); ++c)
            row << cloneItemTree(item->child(r, c));
        copy->appendRow(row);
    }
    return copy;
}

// The copies belong to no model and are the caller's until inserted. An invalid index gives an
// empty list.
QList<QStandardItem *> cloneRowItems(const QModelIndex &index)
{
    QList<QStandardItem *> items;
    const auto *model = qobject_cast<const QStandardItemModel *>(index.model());
    if (!model)
        return items;
    for (int c = 0; c < model->columnCount(); ++c)
        items << cloneItemTree(model->itemFromIndex(index.sibling(index.row(), c)));
    return items;
}

QList<QStandardItem *> cloneItems(const QList<QStandardItem *> &items)
{
    QList<QStandardItem *> copies;
    for (const QStandardItem *item : items)
        copies << cloneItemTree(item);
    return copies;
}

// Reorders the top-level rows only; member rows hang below the items and move with them. Column
// and order are stored before any early return, so a negative column just records the state.
void VarTreeModel::sortByColumn(int column, int order, bool pushToUndo)
{
    const int previousColumn = sortColumn;
    const int previousOrder = sortOrder;
    sortColumn = column;
    sortOrder = order;
    if (column < 0)
        return;
    QList<QList<QStandardItem *>> current;
    for (int r = 0; r < rowCount(); ++r) {
        QList<QStandardItem *> row;
        for (int c = 0; c < columnCount(); ++c)
            row << item(r, c);
        current << row;
    }
    QStringList keys;
    keys.reserve(current.size());
    for (int r = 0; r < current.size(); ++r) {
        // The keys are the displayed texts and compare as text, with case: ascending, D10 comes
        // before D2.
        const QVariant value = data(index(r, column), Qt::DisplayRole);
        keys << (value.canConvert<QString>() ? value.toString() : QString());
    }
    // A stable sort places each row after the rows of an equal key, as
    // inserting them one by one in their current order would.
    QVector<int> order_(current.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&keys, order](int a, int b) {
        const int cmp = keys[a].compare(keys[b], Qt::CaseSensitive);
        // Descending turns the comparison around, not the finished result, so rows with equal keys
        // keep their current order in both directions.
        return order == 0 ? cmp < 0 : cmp > 0;
    });
    QList<QList<QStandardItem *>> sorted;
    sorted.reserve(current.size());
    for (int r : qAsConst(order_))
        sorted << current[r];
    if (sorted == current)
        return;
    auto *command = new VarTreeSortCmd(this);
    command->setNewOrder(sorted, order, column);
    command->setOldOrder(current, previousOrder, previousColumn);
    // push() takes ownership of the command and runs redo() at once; without a stack, redo() is
    // run by hand and the command is thrown away.
    if (undoStack && pushToUndo) {
        undoStack->push(command);
    } else {
        command->redo();
        delete command;
    }
}

void collectRows(const VarTreeModel *model, const QModelIndex &parent, QList<QModelIndex> &list, int column,
                 bool leavesOnly)
{
    // Child rows hang below the address cell, not below column 0, so the count and the child
    // indexes are taken from that cell.
    const QModelIndex carrier = cellIndexByHeader(model, parent, model->addressTitle);
    if (!carrier.isValid())
        return;
    for (int r = 0; r < model->rowCount(carrier); ++r) {
        const QModelIndex child = model->index(r, 0, carrier);
        if (!leavesOnly || !model->hasChildren(cellIndexByHeader(model, child, model->addressTitle)))
            list << model->index(r, column, carrier);
        collectRows(model, child, list, column, false);
    }
}

namespace {

void announceBackground(VarTreeModel *model)
{
    if (model->rowCount() > 0 && model->columnCount() > 0)
        emit model->dataChanged(model->index(0, 0), model->index(model->rowCount() - 1, model->columnCount() - 1),
                                {Qt::BackgroundRole});
}

} // namespace

// Replaces the earlier marks. A mark is a persistent index in column 0, so it follows its row when
// others are inserted or removed.
void markChangedRows(VarTreeModel *model, const QList<QModelIndex> &indexes, bool withMembers)
{
    model->markedRows.clear();
    for (const QModelIndex &index : indexes) {
        if (!index.isValid())
            continue;
        const QModelIndex first = index.sibling(index.row(), 0);
        model->markedRows.insert(first);
        if (model->view)
            model->view->expandRecursively(first);
        if (withMembers) {
            QList<QModelIndex> below;
            collectRows(model, first, below, 0, false);
            for (const QModelIndex &member : qAsConst(below))
                model->markedRows.insert(member);
        }
    }
    announceBackground(model);
}

void clearMarkedRows(VarTreeModel *model)
{
    if (model->markedRows.isEmpty())
        return;
    model->markedRows.clear();
    announceBackground(model);
}

bool isMarkedRow(const VarTreeModel *model, const QModelIndex &index)
{
    if (!index.isValid() || model->markedRows.isEmpty())
        return false;
    return model->markedRows.contains(index.sibling(index.row(), 0));
}

// Trims and upper-cases first, so d10 counts as D10. Texts with a dot, V, Z or % are refused. A
// failure may leave area and number partly filled, so use them only when the result is true.
bool splitAddress(const QString &text, QString &area, qint64 &number)
{
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty() || t.contains('.') || t.contains('V') || t.contains('Z') || t.contains('%'))
        return false;
    area = operandArea(t).toUpper();
    bool ok = false;
    number = operandNumber(t, &ok);
    return !area.isEmpty() && ok;
}

namespace {

// Areas with X or Y count in octal: X with 8 gives X10, D with 8 gives D8.
QString generatedAddress(const QString &area, qint64 number)
{
    const bool octal = area.contains('X') || area.contains('Y');
    return area + QString::number(number, octal ? 8 : 10).toUpper();
}

} // namespace

// The stack takes the commands and must not be null; the callers check that first. push() runs
// redo() at once, on rows that already hold the new values. A single command keeps its own text
// instead of groupText.
void pushCommands(VarTreeModel *model, QList<QUndoCommand *> commands, const QString &groupText)
{
    if (commands.isEmpty())
        return;
    if (commands.size() == 1) {
        model->undoStack->push(commands.first());
        return;
    }
    auto *group = new GroupCmds(commands);
    group->setText(groupText);
    model->undoStack->push(group);
}

bool canAutoNumber(const VarTreeModel *model)
{
    auto *view = qobject_cast<const VarTreeView *>(model->view);
    if (!view || !model->undoStack)
        return false;
    const QList<QModelIndex> rows = orderedVariableRows(view);
    if (rows.size() <= 1)
        return false;
    QString area;
    qint64 number = 0;
    return splitAddress(cellDataByHeader(model, rows.first(), model->keyColumnTitle(), Qt::EditRole).toString(), area,
                        number);
}

// The topmost selected variable keeps its address and the rest count on from it: D10, D3, D7
// become D10, D11, D12.
bool autoNumberSelectedRows(VarTreeModel *model)
{
    auto *view = qobject_cast<const VarTreeView *>(model->view);
    if (!view || !model->undoStack || model->undoRedoRunning || view->isLocked())
        return false;
    const QList<QModelIndex> rows = orderedVariableRows(view);
    if (rows.size() < 2 || findHeaderColumn(model, model->keyColumnTitle()) < 0)
        return false;
    QString area;
    qint64 start = 0;
    if (!splitAddress(cellDataByHeader(model, rows.first(), model->keyColumnTitle(), Qt::EditRole).toString(), area,
                      start))
        return false;
    QVector<QModelIndex> cells;
    QStringList texts;
    bool differs = false;
    for (int i = 0; i < rows.size(); ++i) {
        const QModelIndex key = cellIndexByHeader(model, rows[i], model->keyColumnTitle());
        if (!key.isValid() || !model->isTopLevelRow(rows[i]))
            continue;
        const QString text = generatedAddress(area, start + i);
        cells << key;
        texts << text;
        // The base class call reads the stored text, not what the data() override might return.
        if (model->QStandardItemModel::data(key, Qt::EditRole).toString() != text)
            differs = true;
    }
    if (cells.size() < 2 || !differs)
        return false;
    auto *command = new ModifyVarTreeSingleItemCmd(model, cells);
    command->setText(VarTreeModel::tr("Auto-number Addresses"));
    // The old values have to be captured before the first setData and the new ones after the last,
    // or both would be the same.
    command->captureOldValues();
    for (int i = 0; i < cells.size(); ++i)
        model->setData(cells[i], texts[i], Qt::EditRole);
    command->captureNewValues();
    model->undoStack->push(command);
    return true;
}

// With two or more editable cells and a text that can be counted up, the topmost cell gets the
// text and the others follow: D100 over three rows gives D100, D101, D102.
bool autoNumberAddresses(VarTreeModel *model, const QModelIndex &current, const QString &text, bool adjustType)
{
    if (!model->undoStack || model->undoRedoRunning || !current.isValid())
        return false;
    QVector<QModelIndex> found = selectedEditableCells(model, current);
    QList<QModelIndex> cells = found.toList();
    sortInTableOrder(cells);
    if (cells.isEmpty())
        return false;
    QList<QPair<QModelIndex, QString>> targets;
    QString area;
    qint64 start = 0;
    if (cells.size() >= 2 && splitAddress(text, area, start)) {
        for (int i = 0; i < cells.size(); ++i)
            targets << qMakePair(cells[i], generatedAddress(area, start + i));
    } else {
        // With several cells, a text that cannot be counted up, such as one with a dot, goes to
        // the current cell alone.
        targets << qMakePair(cells.size() == 1 ? cells.first() : current, text);
    }
    QList<QUndoCommand *> commands;
    QList<QModelIndex> changed;
    for (const auto &target : qAsConst(targets)) {
        if (model->QStandardItemModel::data(target.first, Qt::EditRole).toString() == target.second)
            continue;
        auto *command = new ModifyVarTreeModeCmd(model, target.first);
        command->captureOldRow();
        model->setData(target.first, target.second, Qt::EditRole);
        // Adjusting the type between the two captures puts address and type into the same undo
        // step.
        if (adjustType)
            fitTypeToOperand(model, target.first, target.second);
        command->captureNewRow();
        commands << command;
        changed << target.first;
    }
    if (commands.isEmpty())
        return false;
    pushCommands(model, commands, VarTreeModel::tr("Auto-number Addresses"));
    markChangedRows(model, changed, false);
    return true;
}

bool batchEditRows(VarTreeModel *model, const QModelIndex &current, const QVariant &value, bool withMembers,
                   bool adjustType)
{
    if (!model->undoStack || model->undoRedoRunning || !current.isValid())
        return false;
    const bool typeColumn = headerText(model, current.column()) == model->typeTitle;
    QList<QUndoCommand *> commands;
    // Persistent indexes stay on their cells if setData or fitTypeToOperand inserts or removes
    // rows; plain ones would not.
    QList<QPersistentModelIndex> noted;
    for (const QModelIndex &cell : selectedEditableCells(model, current)) {
        if (typeColumn) {
            if (varTypeAt(model, cell).equals(value.value<PLC_DataType>()))
                continue;
        } else if (model->QStandardItemModel::data(cell, Qt::EditRole) == value) {
            continue;
        }
        const QPersistentModelIndex keep(cell);
        auto *command = new ModifyVarTreeModeCmd(model, cell);
        command->captureOldRow();
        const bool accepted = model->setData(cell, value, Qt::EditRole);
        // A refused type leaves nothing to undo, so the command is dropped and the row gets no
        // mark. Other columns ignore the result.
        if (typeColumn && !accepted) {
            delete command;
            continue;
        }
        if (adjustType)
            fitTypeToOperand(model, keep, value.toString());
        command->captureNewRow();
        commands << command;
        noted << keep;
    }
    if (commands.isEmpty())
        return false;
    pushCommands(model, commands, VarTreeModel::tr("Batch edit"));
    QList<QModelIndex> rows;
    for (const QPersistentModelIndex &index : qAsConst(noted))
        rows << index;
    markChangedRows(model, rows, withMembers);
    return true;
}

// One command covers all changed cells, and no type is adjusted. Filtering first keeps cells that
// already hold the value out of it.
bool batchEditCells(VarTreeModel *model, const QModelIndex &current, const QVariant &value, bool withMembers)
{
    if (!model->undoStack || model->undoRedoRunning || !current.isValid())
        return false;
    QVector<QModelIndex> changed;
    for (const QModelIndex &cell : selectedEditableCells(model, current))
        if (model->QStandardItemModel::data(cell, Qt::EditRole) != value)
            changed << cell;
    if (changed.isEmpty())
        return false;
    auto *command = new ModifyVarTreeSingleItemCmd(model, changed);
    command->setText(VarTreeModel::tr("Batch edit"));
    command->captureOldValues();
    for (const QModelIndex &cell : qAsConst(changed))
        model->setData(cell, value, Qt::EditRole);
    command->captureNewValues();
    model->undoStack->push(command);
    markChangedRows(model, changed.toList(), withMembers);
    return true;
}
