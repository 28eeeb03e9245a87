/*
 * Decides which cells of the variable tree may be edited, what follows from a new type and whether
 * an address suits its row's type. Columns are found by header text, and enclosing rows by
 * climbing from column 0 through the parents. Edits enter at VarTreeModel::setData, which hands a
 * type to changeRowType; that brings the dependent cells in line before it writes the type.
 * setColumnForAllRows and refreshRowType write to the model themselves, capture the state before
 * and after, and then push an undo command.
 */
#include "VarTreeModel.h"

#include "TypeStandardItem.h"
#include "VarTreeCommands.h"
#include "VarTreeOps.h"

#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/TypeLists.h>
#include <plcmodel/TypeTable.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/ValueLiteral.h>

#include <QRegularExpression>
#include <QUndoStack>

namespace K = PLC_TypeKind;

int findHeaderColumn(const QAbstractItemModel *model, const QString &title)
{
    if (!model)
        return -1;
    // The first column with the title wins; the comparison is exact, case included.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == title)
            return c;
    return -1;
}

QString headerText(const QAbstractItemModel *model, int column)
{
    return model ? model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

QModelIndex cellIndexByHeader(const QAbstractItemModel *model, const QModelIndex &index, const QString &title)
{
    const int column = findHeaderColumn(model, title);
    if (column < 0 || !index.isValid())
        return QModelIndex();
    return index.sibling(index.row(), column);
}

QVariant cellDataByHeader(const QAbstractItemModel *model, const QModelIndex &index, const QString &title, int role)
{
    const QModelIndex cell = cellIndexByHeader(model, index, title);
    if (!cell.isValid())
        return QVariant();
    // Reading the item itself goes past the model's data(), so the stored value comes back and not
    // one prepared for display.
    if (auto *standard = qobject_cast<const QStandardItemModel *>(model)) {
        const QStandardItem *item = standard->itemFromIndex(cell);
        return item ? item->data(role) : QVariant();
    }
    return model->data(cell, role);
}

PLC_DataType varTypeAt(const QAbstractItemModel *model, const QModelIndex &index)
{
    const auto *var = qobject_cast<const VarTreeModel *>(model);
    // A model of another class has no typeTitle, so its type column has to be headed "Type". An
    // empty cell, a missing column or a value of another kind ends in an invalid type.
    const QString title = var ? var->typeTitle : QStringLiteral("Type");
    const QVariant value = cellDataByHeader(model, index, title, Qt::EditRole);
    if (value.canConvert<PLC_DataType>() && value.userType() == qMetaTypeId<PLC_DataType>())
        return value.value<PLC_DataType>();
    return PLC_DataType::invalid();
}

int typeKindAt(const QAbstractItemModel *model, const QModelIndex &index)
{
    return varTypeAt(model, index).kind();
}

QModelIndex topLevelRowOf(const VarTreeModel *model, const QModelIndex &index)
{
    QModelIndex current = index.isValid() ? index.sibling(index.row(), 0) : index;
    // The climb stops at the first row the model counts as top level, which may be the starting
    // row. It ends with an invalid index when no ancestor qualifies.
    while (current.isValid() && !model->isTopLevelRow(current))
        current = current.parent();
    return current;
}

QModelIndex topLevelIndexOf(const QModelIndex &index)
{
    if (auto *model = qobject_cast<const VarTreeModel *>(index.model()))
        return topLevelRowOf(model, index);
    // Without a VarTreeModel there are no section rows to consider, so the row directly under the
    // root is the top-level one.
    QModelIndex current = index.isValid() ? index.sibling(index.row(), 0) : index;
    while (current.isValid() && current.parent().isValid())
        current = current.parent();
    return current;
}

QModelIndex sectionRowOf(const VarTreeModel *model, const QModelIndex &index)
{
    QModelIndex current = index.isValid() ? index.sibling(index.row(), 0) : index;
    // The section row itself counts as its own section; a row with no section above it gives an
    // invalid index.
    while (current.isValid() && !model->isSectionRow(current))
        current = current.parent();
    return current;
}

bool hasSectionRows(const VarTreeModel *model)
{
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->isSectionRow(model->index(r, 0)))
            return true;
    return false;
}

void insertModelRow(VarTreeModel *model, int row, const QList<QStandardItem *> &items, const QModelIndex &parent)
{
    QStandardItem *parentItem = parent.isValid() ? model->itemFromIndex(parent.sibling(parent.row(), 0))
                                                 : model->invisibleRootItem();
    if (!parentItem)
        return;
    // Null entries would leave holes that QStandardItem refuses; give them empty cells.
    QList<QStandardItem *> row_ = items;
    for (auto &item : row_)
        if (!item)
            item = new VarStandardItem();
    // The size is read before the cell is added, so each filler takes the title of its own column:
    // two items in a five-column table get cells for columns 2, 3 and 4.
    while (row_.size() < model->columnCount())
        row_ << new VarStandardItem(headerText(model, row_.size()));
    // An out-of-range row is clamped instead of refused: with three children, row 7 appends at 3
    // and row -1 inserts at 0.
    parentItem->insertRow(qBound(0, row, parentItem->rowCount()), row_);
}

PLC_DataType parseTypeText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return PLC_DataType::invalid();
    // Table notation is tried first and declaration notation second. A result of kind Const is
    // refused in both, so it ends as invalid just like unreadable text.
    PLC_DataType type = PLC_DataType::fromTableText(t);
    if (type.isValid() && type.kind() != K::Const)
        return type;
    type = PLC_DataType::fromDeclarationText(t);
    return type.isValid() && type.kind() != K::Const ? type : PLC_DataType::invalid();
}

void fitTypeToOperand(VarTreeModel *model, const QModelIndex &index, const QString &text)
{
    if (!model || !index.isValid())
        return;
    const QString operand = text.trimmed().toUpper();
    const PLC_DataType current = varTypeAt(model, index);
    // A type that already suits the operand is kept, even where the operand's own type differs
    // from it.
    if (operand.isEmpty() || model->typeForAddress(operand, current).equals(current))
        return;
    const PLC_DataType own = operandOwnType(operand);
    // The operand's own type has to pass the same address test before it replaces the current one;
    // otherwise the row stays as it is.
    if (!own.isValid() || !model->typeForAddress(operand, own).equals(own))
        return;
    const QModelIndex cell = cellIndexByHeader(model, index, model->typeTitle);
    // Going through the model's setData runs changeRowType, so members, initial value and format
    // follow the new type.
    if (cell.isValid())
        model->setData(cell, QVariant::fromValue(own), Qt::EditRole);
}

// Works as a chain in which the first matching rule decides, so the order matters: section rows
// are ruled out before the description column is opened for all other rows. Whatever no rule opens
// ends as fixed, though still selectable and enabled.
Qt::ItemFlags VarTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags base = QStandardItemModel::flags(index) | Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Qt::ItemFlags editable = base | Qt::ItemIsEditable;
    const Qt::ItemFlags fixed = base & ~Qt::ItemIsEditable;
    if (isSectionRow(index))
        return fixed;
    const QString header = headerText(this, index.column());
    const bool top = isTopLevelRow(index);
    if (header == descriptionTitle)
        return editable;
    if (header == nameTitle)
        return top ? editable : fixed;
    const PLC_DataType type = varTypeAt(this, index);
    // With one format or none there is nothing to choose, and the cell falls through to fixed.
    if (header == showFormatTitle && displayFormatsForKind(type.kind()).size() > 1)
        return editable;
    if ((type.kind() == K::Pointer || type.kind() == K::Reference) && header == initValueTitle)
        return fixed;
    if (header == initValueTitle) {
        // The parent is tested as well as the row, so neither a T_32Bit or C_32Bit variable nor
        // its direct members take an initial value.
        const QString parentText = index.parent().isValid() ? varTypeAt(this, index.parent()).toText() : QString();
        if (parentText == QLatin1String("T_32Bit") || parentText == QLatin1String("C_32Bit"))
            return fixed;
        const QString own = type.toText();
        if (own == QLatin1String("T_32Bit") || own == QLatin1String("C_32Bit"))
            return fixed;
        // Arrays and structs fall through to fixed here, since their initial values belong to the
        // members.
        if (type.kind() != K::Array && type.kind() != K::Struct)
            return editable;
    }
    if (header == typeTitle)
        return top ? editable : fixed;
    if (header == keyColumnTitle())
        return top ? editable : fixed;
    return fixed;
}

bool VarTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // With editing disabled, values of every role are stored as given, without the consequences of
    // a type change. With it enabled, roles other than EditRole are refused.
    if (!editingEnabled) {
        QStandardItemModel::setData(index, value, role);
        return true;
    }
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString header = headerText(this, index.column());
    if (header == keyColumnTitle())
        return QStandardItemModel::setData(index, value.toString(), Qt::EditRole) || true;
    if (header != typeTitle)
        return QStandardItemModel::setData(index, value, Qt::EditRole);
    return changeRowType(index, value);
}

namespace {

PLC_DataType variantType(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<PLC_DataType>())
        return value.value<PLC_DataType>();
    if (value.canConvert<PLC_DataType>())
        return value.value<PLC_DataType>();
    // A value that holds no type counts as Bool, so an empty type cell compares as Bool in
    // changeRowType.
    return PLC_DataType(K::Bool);
}

} // namespace

// Returns false without touching the row when the type is unchanged. The dependent cells are
// written through QStandardItemModel::setData, which keeps them clear of this class's own column
// rules and of a second pass through here.
bool VarTreeModel::changeRowType(const QModelIndex &index, const QVariant &value)
{
    const QVariant currentValue = QStandardItemModel::data(index, Qt::EditRole);
    const PLC_DataType current = variantType(currentValue);
    const PLC_DataType next = variantType(value);
    if (current.equals(next))
        return false;
    const QModelIndex init = cellIndexByHeader(this, index, initValueTitle);
    const QModelIndex valueCell = cellIndexByHeader(this, index, valueTitle);
    const QModelIndex format = cellIndexByHeader(this, index, showFormatTitle);
    const QModelIndex carrierIndex = cellIndexByHeader(this, index, addressTitle);
    QStandardItem *carrier = carrierIndex.isValid() ? itemFromIndex(carrierIndex) : nullptr;

    // The old members go first, or changing one struct into another would leave both sets of rows
    // under the variable.
    if ((current.kind() == K::Array || current.kind() == K::Struct) && carrier && carrier->rowCount() > 0)
        carrier->removeRows(0, carrier->rowCount());

    if (next.kind() == K::Array || next.kind() == K::Struct) {
        // An array or struct has no initial value or format of its own; its members carry them.
        if (init.isValid())
            QStandardItemModel::setData(init, QVariant(), Qt::EditRole);
        if (format.isValid())
            QStandardItemModel::setData(format, QVariant(), Qt::EditRole);
        if (carrier) {
            // Members get the offsets of the whole variable, not of this cell's own offset.
            QVector<QVector<QVariant>> extra(nodeCount(next), QVector<QVariant>(extraColumns.size()));
            QList<QStandardItem *> built =
                buildRowTree(this, QString(), QString(), next, QByteArray(), extra, 0, PLC_DataType::invalid());
            const int carrierColumn = carrierIndex.column();
            QStandardItem *builtCarrier = built.value(carrierColumn);
            if (builtCarrier) {
                // takeRow hands the member rows over without deleting them, so deleting the built
                // row afterwards destroys its own cells and leaves the moved members alone.
                while (builtCarrier->rowCount() > 0)
                    carrier->appendRow(builtCarrier->takeRow(0));
            }
            qDeleteAll(built);
        }
    } else {
        // An elementary type starts afresh: default initial value, no current value, and the first
        // format its kind offers. A kind without formats leaves that cell empty.
        if (init.isValid())
            QStandardItemModel::setData(init, defaultInitialText(next), Qt::EditRole);
        if (valueCell.isValid())
            QStandardItemModel::setData(valueCell, QVariant(), Qt::EditRole);
        if (format.isValid()) {
            const QList<qint32> formats = displayFormatsForKind(next.kind());
            QStandardItemModel::setData(format, formats.isEmpty() ? QVariant() : QVariant(formats.first()),
                                        Qt::EditRole);
        }
    }
    if (!QStandardItemModel::setData(index, value, Qt::EditRole))
        return false;
    if (auto *typeItem = dynamic_cast<TypeStandardItem *>(itemFromIndex(index)))
        typeItem->onTypeChanged(BroadcastUserTypesChanged, QVariant());
    if (isTopLevelRow(index)) {
        const QModelIndex key = cellIndexByHeader(this, index, keyColumnTitle());
        // Whether the address fits depends on the type, so the key cell has to be redrawn although
        // its text is unchanged.
        if (key.isValid())
            emit dataChanged(key, key, {Qt::DecorationRole});
    }
    return true;
}

// Returns the given type if the address can hold it, otherwise the first known type that fits, or
// an invalid one when none does. Callers compare the result with what they passed in to learn
// whether it fits.
PLC_DataType VarTreeModel::typeForAddress(const QString &addressText, const PLC_DataType &type) const
{
    std::list<PLC_DataType> types = knownTypeList({});
    PLC_DataType wanted = type;
    // Strings are compared at byte size 128, whatever their own length.
    if (wanted.kind() == K::String)
        wanted.setByteSize(128);
    // The wanted type joins the candidates so that one outside the known list is judged by the
    // same restriction.
    if (wanted.isValid())
        types.push_back(wanted);
    restrictTypesToOperand(addressText, types);
    if (types.empty())
        return PLC_DataType::invalid();
    for (const PLC_DataType &t : types)
        if (t.equals(wanted))
            return type;
    return types.front();
}

bool VarTreeModel::hasAddressTypeConflict(const QStandardItem *item) const
{
    if (!item || !item->index().isValid())
        return false;
    const QModelIndex index = item->index();
    const QModelIndex key = cellIndexByHeader(this, index, keyColumnTitle());
    // Members and rows with a blank key do not conflict; the check concerns the address of the
    // variable itself.
    if (!key.isValid() || !isTopLevelRow(index))
        return false;
    const QString keyText = QStandardItemModel::data(key, Qt::EditRole).toString().trimmed();
    if (keyText.isEmpty())
        return false;
    const PLC_DataType rowType = varTypeAt(this, index);
    const PLC_DataType fits = typeForAddress(keyText, rowType);
    return !fits.isValid() || !fits.equals(rowType);
}

// Builds the path from the outermost row inwards, stopping below the section row. Rows named a,
// ARRAY5 and b, where a is an array, give ".a", "[5]" and ".b", and without the leading dot
// "a[5].b".
QString memberPathText(const VarTreeModel *model, const QModelIndex &index)
{
    QList<QModelIndex> rows;
    QModelIndex current = index.isValid() ? index.sibling(index.row(), 0) : index;
    while (current.isValid() && !model->isSectionRow(current)) {
        rows.prepend(current);
        current = current.parent();
    }
    static const QRegularExpression element(QStringLiteral("^ARRAY(\\d+)$"));
    QString text;
    for (const QModelIndex &row : qAsConst(rows)) {
        const QString name = cellDataByHeader(model, row, model->nameColumnTitle(), Qt::EditRole).toString();
        const PLC_DataType parentType = row.parent().isValid() ? varTypeAt(model, row.parent()) : PLC_DataType::invalid();
        if (parentType.kind() == K::Array) {
            const QRegularExpressionMatch match = element.match(name);
            // The number in an element's name is used as it stands. For another name the index
            // comes from the position: the third child of an array with lower bound 1 is row 2 and
            // becomes [3].
            const qint64 position = match.hasMatch() ? match.captured(1).toLongLong()
                                                     : row.row() + parentType.arrayLowerBound();
            text += QStringLiteral("[%1]").arg(position);
        } else {
            text += QLatin1Char('.') + name;
        }
    }
    if (text.startsWith(QLatin1Char('.')))
        text.remove(0, 1);
    return text;
}

// Fills the variable from the top-level row and memberKeys with the keys leading down to the given
// row, outermost first; for a top-level row the list is empty. On false the variable is untouched,
// but memberKeys may already have been cleared or filled.
bool rowVariable(const VarTreeModel *model, PLC_VAR_PTR &variable, QStringList &memberKeys, const QModelIndex &index)
{
    if (!index.isValid() || model->hasAddressTypeConflict(model->itemFromIndex(index.sibling(index.row(), 0))))
        return false;
    memberKeys.clear();
    QModelIndex current = index.sibling(index.row(), 0);
    while (current.isValid() && !model->isTopLevelRow(current)) {
        memberKeys.prepend(cellDataByHeader(model, current, model->keyColumnTitle(), Qt::EditRole).toString());
        current = current.parent();
    }
    if (!current.isValid())
        return false;
    const PLC_DataType type = varTypeAt(model, current);
    const QString key = cellDataByHeader(model, current, model->keyColumnTitle(), Qt::EditRole).toString();
    if (key.isEmpty())
        return false;
    variable = std::make_shared<PLC_Var>(reinterpret_cast<PLC *>(model->plc), key, type);
    return true;
}

void setColumnForAllRows(VarTreeModel *model, quint8 value, const QString &title)
{
    const int column = findHeaderColumn(model, title);
    if (column < 0 || !model->undoStack)
        return;
    QList<QModelIndex> cells;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex row = model->index(r, 0);
        // Variables outside a section add their own cell and those of their members; for a section
        // the rows beneath it are collected.
        if (model->isTopLevelRow(row) && !model->isSectionRow(row)) {
            cells << model->index(r, column);
            collectRows(model, row, cells, column, false);
        } else if (model->isSectionRow(row)) {
            collectRows(model, row, cells, column, false);
        }
    }
    bool allEqual = true;
    for (const QModelIndex &cell : qAsConst(cells))
        if (model->itemFromIndex(cell) == nullptr || model->itemFromIndex(cell)->data(Qt::EditRole).toInt() != value)
            allEqual = false;
    if (allEqual)
        return;
    // The old values have to be captured before the loop writes and the new ones after it. The
    // push then runs redo at once, on cells that already hold the new values.
    auto *command = new ModifyVarTreeSingleItemCmd(model, cells.toVector());
    command->captureOldValues();
    for (const QModelIndex &cell : qAsConst(cells))
        model->setData(cell, int(value), Qt::EditRole);
    command->captureNewValues();
    model->undoStack->push(command);
}

namespace {

// Puts one layer of pointer, reference or array around another inner type. An array keeps its
// bounds and comment; a layer of any other kind gives the inner type back unchanged.
PLC_DataType rewrap(const PLC_DataType &layer, const PLC_DataType &inner)
{
    if (layer.kind() == K::Pointer || layer.kind() == K::Reference)
        return PLC_DataType(layer.kind(), inner);
    if (layer.kind() == K::Array) {
        PLC_DataType array = PLC_DataType::arrayOf(inner, layer.arrayLowerBound(), layer.arrayUpperBound());
        array.setComment(layer.comment());
        return array;
    }
    return inner;
}

} // namespace

void refreshRowType(VarTreeModel *model, const QModelIndex &index)
{
    if (!index.isValid() || !model->undoStack)
        return;
    const PLC_DataType rowType = varTypeAt(model, index);
    const PLC_DataType inner = PLC_DataType::innermostElementType(rowType, true);
    // The definition is looked up by the name of the innermost type; when it is gone, the row
    // keeps the type it has.
    const PLC_DataType fetched = findTypeByName(inner.toText());
    if (!fetched.isValid())
        return;
    PLC_DataType result = fetched;
    const bool layered = rowType.kind() == K::Pointer || rowType.kind() == K::Reference || rowType.kind() == K::Array;
    // For an ARRAY of POINTER to S, the fetched S is wrapped in the pointer first and then in the
    // array, so the row keeps its shape around the new definition.
    if (layered && !rowType.members().isEmpty()) {
        const PLC_DataType oneIn = rowType.members().first().type();
        if (oneIn.kind() == K::Pointer || oneIn.kind() == K::Reference || oneIn.kind() == K::Array)
            result = rewrap(oneIn, fetched);
        result = rewrap(rowType, result);
    }
    const QModelIndex typeCell = cellIndexByHeader(model, index, model->typeTitle);
    if (!typeCell.isValid())
        return;
    auto *command = new ModifyVarTreeModeCmd(model, typeCell);
    command->captureOldRow();
    // changeRowType returns early when the definition is unchanged; otherwise it rebuilds the
    // member rows, which is why the command captures the row before and after.
    model->setData(typeCell, QVariant::fromValue(result), Qt::EditRole);
    command->captureNewRow();
    model->undoStack->push(command);
}
