/*
 * Keeps the PLC's registered variables in step with the rows of a user variable table. Inserting,
 * reading or editing a row registers its variable, while removing or editing one first takes the
 * old variable out by the name and type still in the cells. Columns are found by their header
 * titles, so the title members act as keys throughout. Saving passes through rowCells and
 * savedRow, which turn a row and its members into plain values that can be written as XML or
 * appended again as a new row.
 */
#include "UserVarTreeModel.h"

#include <variables/tables/TypeStandardItem.h>
#include "UserVarTreeView.h"
#include <variables/tables/VarTreeOps.h>

#include <app/Global.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/ValueLiteral.h>
#include <project/PLC_Project.h>
#include <project/UserVariableFrameLookup.h>

#include "Var_formForm.h"

#include <QDomDocument>

#include <functional>

namespace K = PLC_TypeKind;

// In this model the inherited addressTitle is the title of the name column, and the device address
// sits under userAddressTitle. Code that reads addressTitle here gets the variable's name.
UserVarTreeModel::UserVarTreeModel(QTreeView *view, PLC_Project *plc, ProjectMag *owner, QObject *parent)
    : VarTreeModel(view, plc, owner, parent), externalAccessTitle(tr("External Access")), userAddressTitle(tr("Address"))
{
    showMemberOffsets = false;
    // Rows carry their members under the name cell, the first column.
    addressTitle = tr("Var Name");
    nvmTitle = tr("Nvm");
    // Removal is handled before it happens, while the cells can still tell which variable to take
    // out; insertion is handled afterwards, when the cells can be read.
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, &UserVarTreeModel::onRowsAboutToBeRemoved);
    connect(this, &QAbstractItemModel::rowsInserted, this, &UserVarTreeModel::onRowsInserted);
}

QString UserVarTreeModel::keyColumnTitle() const
{
    return userAddressTitle;
}

QString UserVarTreeModel::nameColumnTitle() const
{
    return addressTitle;
}

void UserVarTreeModel::setUndoStack(QUndoStack *stack)
{
    // The base class goes first because the two extra columns are appended to the list it leaves.
    // The name must stay the first title below, since member rows hang under the first column.
    VarTreeModel::setUndoStack(stack);
    keyColumns = QStringList{addressTitle, userAddressTitle, typeTitle, valueTitle};
    extraColumns << nvmTitle << externalAccessTitle;
    setColumnTitles({addressTitle, userAddressTitle, nameTitle, typeTitle, showFormatTitle, valueTitle, initValueTitle,
                     nvmTitle, externalAccessTitle, descriptionTitle});
}

QVector<QStandardItem *> UserVarTreeModel::makeExtraItems(const PLC_DataType &type, const QVector<QVariant> &values)
{
    // The result runs parallel to extraColumns: item i belongs to title i. Resizing adds null
    // slots for the titles the base class does not fill.
    QVector<QStandardItem *> items = VarTreeModel::makeExtraItems(type, values);
    items.resize(extraColumns.size());
    const auto place = [&](const QString &title, int fallback) {
        const int at = extraColumns.indexOf(title);
        if (at < 0)
            return;
        auto *item = new VarStandardItem(title);
        // A missing or invalid value takes the fallback, while a given 0 is kept. New rows thus
        // start with Nvm 0 and External Access 1, unless the caller says otherwise. An item the
        // base class made for the slot is deleted before it is replaced.
        const QVariant given = values.value(at);
        item->setData(given.isValid() ? given.toInt() : fallback, Qt::EditRole);
        delete items[at];
        items[at] = item;
    };
    place(nvmTitle, 0);
    place(externalAccessTitle, 1);
    return items;
}

PLC_DataType UserVarTreeModel::typeForAddress(const QString &addressText, const PLC_DataType &type) const
{
    // Timer and counter devices carry no user variables.
    if (addressText.startsWith(QLatin1Char('T'), Qt::CaseInsensitive)
        || addressText.startsWith(QLatin1Char('C'), Qt::CaseInsensitive))
        return PLC_DataType::invalid();
    return VarTreeModel::typeForAddress(addressText, type);
}

void UserVarTreeModel::renameColumnTitle(const QString &oldTitle, const QString &newTitle)
{
    // Columns are looked up by these strings, so they must follow a renamed header or later
    // lookups would miss the column.
    if (externalAccessTitle == oldTitle)
        externalAccessTitle = newTitle;
    if (userAddressTitle == oldTitle)
        userAddressTitle = newTitle;
    VarTreeModel::renameColumnTitle(oldTitle, newTitle);
}

bool UserVarTreeModel::locked() const
{
    // A missing view, or one of another class, counts as not locked.
    auto *userView = qobject_cast<const UserVarTreeView *>(view);
    return userView && userView->isLocked();
}

QVariant UserVarTreeModel::data(const QModelIndex &index, int role) const
{
    // The cell stores a number and shows a word, so other roles still return the number. A
    // top-level cell without a value shows "Yes", in line with the default of 1 for new rows;
    // member rows show nothing.
    if (index.isValid() && role == Qt::DisplayRole && headerText(this, index.column()) == externalAccessTitle) {
        if (index.parent().isValid())
            return QString();
        const QVariant stored = QStandardItemModel::data(index, Qt::EditRole);
        return (stored.isNull() || !stored.isValid() || stored.toBool()) ? tr("Yes") : tr("No");
    }
    return VarTreeModel::data(index, role);
}

Qt::ItemFlags UserVarTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The lock is tested before any column rule, so it wins over all of them. The name cell of a
    // top-level row is settled next, without asking the base class.
    const Qt::ItemFlags own = QStandardItemModel::flags(index) | Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (locked())
        return own & ~Qt::ItemIsEditable;
    const QString title = headerText(this, index.column());
    const bool top = isTopLevelRow(index);
    if (top && title == addressTitle)
        return own | Qt::ItemIsEditable;
    Qt::ItemFlags result = VarTreeModel::flags(index);
    if (top && title != userAddressTitle && title != typeTitle && title != descriptionTitle && title != nameTitle) {
        // The system bit test has to stand before the Nvm and External Access grant below, which
        // would otherwise make those two cells editable again. Name, address, type and description
        // are left out of the test and keep their usual flags.
        const QString address = cellDataByHeader(this, index, userAddressTitle, Qt::EditRole).toString().toUpper();
        // System bits keep their device's initial value and attributes.
        if (address.startsWith(QLatin1String("SM")))
            return result & ~Qt::ItemIsEditable;
    }
    if (top && (title == nvmTitle || title == externalAccessTitle))
        result |= Qt::ItemIsEditable;
    return result;
}

bool UserVarTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (locked())
        return false;
    // A write can lead to further setData calls on this model. The depth counter lets just the
    // outermost one touch the PLC, so a half-changed row is not registered in between. With
    // editingEnabled off, cells change without any registration here.
    const bool outermost = m_editDepth == 0 && editingEnabled;
    // The old variable is looked up by the name and type in the cells, so it has to go before the
    // write replaces them. For a member cell this step is skipped, and the whole top-level row is
    // registered again at the end.
    if (outermost && !index.parent().isValid())
        unregisterRowVariable(index);
    ++m_editDepth;
    const bool stored = VarTreeModel::setData(index, value, role);
    if (stored && !index.parent().isValid() && headerText(this, index.column()) == userAddressTitle) {
        // A device that carries no user variable leaves the row without a type.
        const QString address = value.toString().trimmed();
        // With "T5" entered, typeForAddress gives an invalid type and the type cell is cleared.
        // The write goes straight to QStandardItemModel to avoid running the edit rules again, and
        // it comes before registration so that the row is registered with its final type.
        if (!address.isEmpty() && !typeForAddress(address, varTypeAt(this, index)).isValid()) {
            const QModelIndex typeCell = cellIndexByHeader(this, index, typeTitle);
            QStandardItemModel::setData(typeCell, QVariant::fromValue(PLC_DataType::invalid()), Qt::EditRole);
        }
    }
    --m_editDepth;
    // This also runs when the write was refused, which puts back the variable taken out above.
    if (outermost)
        registerRowVariable(index);
    return stored;
}

QString UserVarTreeModel::rowVariableName(const QModelIndex &top) const
{
    return userVariableName(plc, cellDataByHeader(this, top, addressTitle, Qt::EditRole).toString(),
                            varTypeAt(this, top));
}

bool UserVarTreeModel::isValidUserVarName(const QString &name, const QModelIndex &index) const
{
    // The characters are tested before trimming. A name that is a device operand in the PLC's
    // range is refused as well, since it would be read as the device.
    static const QString forbidden = QStringLiteral("!@#$%.&*()+=");
    for (const QChar c : name)
        if (forbidden.contains(c))
            return false;
    const QString trimmed = name.trimmed();
    if (plc && plc->operandInRange(trimmed))
        return false;
    if (!isSymbolName(trimmed.toUpper()))
        return false;
    // The row being edited is left out of the search, so it may keep its own name or change just
    // its case. With an invalid index every row of the table counts.
    const QModelIndex self = index.isValid() ? topLevelIndexOf(index) : QModelIndex();
    for (int r = 0; r < rowCount(); ++r) {
        const QModelIndex row = this->index(r, 0);
        if (row == self)
            continue;
        if (cellDataByHeader(this, row, addressTitle, Qt::EditRole).toString().trimmed().compare(
                trimmed, Qt::CaseInsensitive) == 0)
            return false;
    }
    // Names are unique over all tabs of the frame.
    auto *frame = userVariableFrame<Var_formForm>(plc);
    if (frame) {
        // This tab is excluded because the loop above has already searched it; without that, a
        // row's own name would be reported as taken. If there is no frame, uniqueness is checked
        // within this table alone.
        const QString ownTab = frame->tabTitleOf(this);
        if (!frame->findUserVarNameOwnerTab(trimmed, ownTab).isEmpty())
            return false;
    }
    return true;
}

// The index must be the first cell of a top-level row. The path walk below stops when it reaches
// exactly that index, and another column would never match.
UserVarRow UserVarTreeModel::rowData(const QModelIndex &top) const
{
    UserVarRow row;
    row.name = cellDataByHeader(this, top, addressTitle, Qt::EditRole).toString();
    row.address = cellDataByHeader(this, top, userAddressTitle, Qt::EditRole).toString();
    row.type = varTypeAt(this, top);
    row.nvm = cellDataByHeader(this, top, nvmTitle, Qt::EditRole).toInt() > 0;
    row.externalAccess = cellDataByHeader(this, top, externalAccessTitle, Qt::EditRole).toInt() > 0;
    row.comment = cellDataByHeader(this, top, descriptionTitle, Qt::EditRole).toString();
    QList<QModelIndex> cells;
    collectRows(this, top, cells, findHeaderColumn(this, initValueTitle), true);
    // If no member cells were collected, the row's own initial value cell is used; its path is
    // empty because the walk ends at once.
    if (cells.isEmpty())
        cells << cellIndexByHeader(this, top, initValueTitle);
    for (const QModelIndex &cell : qAsConst(cells)) {
        UserVarInitialCell initial;
        // Walks from the member up to the row and puts each name in front. For a row AXIS with a
        // structure POS holding X, the path is POS, X; the row's own name is not part of it.
        for (QModelIndex at = cell.sibling(cell.row(), 0); at.isValid() && at != top; at = at.parent())
            initial.path.prepend(cellDataByHeader(this, at, addressTitle, Qt::EditRole).toString());
        initial.type = varTypeAt(this, cell);
        initial.text = QStandardItemModel::data(cell, Qt::EditRole).toString();
        initial.format = showFormatAt(this, initial.type.kind(), cell);
        row.initialCells.push_back(std::move(initial));
    }
    return row;
}

void UserVarTreeModel::registerRowVariable(const QModelIndex &index)
{
    if (!plc || !index.isValid())
        return;
    // Any cell of the row will do, member cells included, as the top-level row is looked up first.
    // The message goes out only when registration returns a variable.
    if (PLC_VAR_PTR var = registerUserVariable(*plc, rowData(topLevelIndexOf(index))))
        emit Global::instance()->sigBroadcastMsg(BroadcastVariablesChanged, QVariant::fromValue(var));
}

void UserVarTreeModel::unregisterRowVariable(const QModelIndex &index)
{
    // Member cells are ignored, because the variable belongs to the whole row. The lookup relies
    // on the name and type still being the ones it was registered with.
    if (!plc || !index.isValid() || index.parent().isValid())
        return;
    const QString name = rowVariableName(index);
    if (name.isEmpty())
        return;
    if (PLC_VAR_PTR var = plc->lookupVar(name, varTypeAt(this, index)))
        plc->removeVar(var);
}

void UserVarTreeModel::unregisterAllRowVariables()
{
    // The rows stay in the table; just their variables leave the PLC.
    for (int r = 0; r < rowCount(); ++r)
        unregisterRowVariable(index(r, 0));
}

void UserVarTreeModel::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    for (int r = first; r <= last; ++r)
        unregisterRowVariable(index(r, 0));
}

void UserVarTreeModel::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    for (int r = first; r <= last; ++r) {
        const QModelIndex row = index(r, 0, parent);
        // Inserted member rows have no variable of their own, so they are not registered. Their
        // type cells are refreshed all the same, by passing them the message for changed user
        // types directly.
        if (!parent.isValid())
            registerRowVariable(row);
        if (auto *type = dynamic_cast<TypeStandardItem *>(itemFromIndex(cellIndexByHeader(this, row, typeTitle))))
            type->onTypeChanged(BroadcastUserTypesChanged, QVariant());
    }
}

void UserVarTreeModel::readXml(const QDomNode &node, const QString &tag)
{
    VarTreeModel::readXml(node, tag);
    // Registration waits until the base class has read the rows, so each variable is made from
    // finished cells.
    for (int r = 0; r < rowCount(); ++r)
        registerRowVariable(index(r, 0));
}

UserVarRowCells UserVarTreeModel::rowCells(const QModelIndex &row, const QModelIndex &top) const
{
    const auto stored = [&](const QString &title) { return cellDataByHeader(this, row, title, Qt::EditRole); };
    UserVarRowCells cells;
    cells.address = stored(keyColumnTitle()).toString();
    // The member offset is kept under its own role on the address cell, apart from the address
    // text. Without one the field keeps its default, and so does the format when its cell is
    // empty.
    const QVariant offset = cellDataByHeader(this, row, keyColumnTitle(), MemberOffsetRole);
    if (offset.isValid() && offset.canConvert<MemberOffset>())
        cells.memberOffset = offset.value<MemberOffset>();
    cells.name = stored(nameColumnTitle()).toString();
    cells.typePath = namePath(this, row, top);
    cells.initialValue = stored(initValueTitle).toString();
    const QVariant value = stored(valueTitle);
    cells.value = value.canConvert<ValueBytes>() ? valueBytesText(value.value<ValueBytes>()) : QString();
    const QVariant format = stored(showFormatTitle);
    if (format.isValid())
        cells.format = format.toInt();
    cells.comment = stored(descriptionTitle).toString();
    cells.nvm = stored(nvmTitle).toInt();
    cells.externalAccess = stored(externalAccessTitle).toInt();
    return cells;
}

UserVarSavedRow UserVarTreeModel::savedRow(const QModelIndex &row, const QModelIndex &top) const
{
    UserVarSavedRow saved;
    saved.cells = rowCells(row, top);
    saved.type = varTypeAt(this, row);
    const QModelIndex carrier = cellIndexByHeader(this, row, addressTitle);
    // Members are children of the name cell. The validity test matters because rowCount of an
    // invalid index counts the table's top-level rows, which would send the recursion through the
    // whole table. The same top is passed down so that paths are built from the outer row.
    for (int r = 0; carrier.isValid() && r < rowCount(carrier); ++r)
        saved.members.push_back(savedRow(index(r, 0, carrier), top));
    return saved;
}

void UserVarTreeModel::appendSavedRow(const UserVarSavedRow &row)
{
    // The cells the row tree takes as given, node by node in the order it makes them.
    QVector<QVector<QVariant>> values;
    // Each node is added before its members, so a structure with X and Y gives three entries: the
    // row, X, Y. This order must match the one in which buildRowTree creates the nodes, or values
    // would land on the wrong member. A std::function is used because the lambda calls itself.
    const std::function<void(const UserVarSavedRow &)> collect = [&](const UserVarSavedRow &node) {
        QVector<QVariant> own(extraColumns.size());
        const auto give = [&](const QString &title, const QVariant &value) {
            if (const int at = extraColumns.indexOf(title); at >= 0)
                own[at] = value;
        };
        give(initValueTitle, node.cells.initialValue);
        // A format that was never set stays an invalid entry, which differs from a stored format
        // of 0.
        if (node.cells.format)
            give(showFormatTitle, *node.cells.format);
        // An empty comment is none given: the row takes its type's.
        if (!node.cells.comment.isEmpty())
            give(descriptionTitle, node.cells.comment);
        give(nvmTitle, node.cells.nvm);
        give(externalAccessTitle, node.cells.externalAccess);
        values << own;
        for (const UserVarSavedRow &member : node.members)
            collect(member);
    };
    collect(row);
    // Appending a top-level row raises rowsInserted, and the handler for it registers the
    // variable, so no call is needed here.
    appendRow(buildRowTree(this, row.cells.name, row.cells.address, row.type, QByteArray(), values, 0,
                           PLC_DataType::invalid()));
}

void UserVarTreeModel::writeXml(QDomDocument &document, QDomNode &parent, const QString &tag)
{
    QDomElement list = document.createElement(tag);
    // The same index serves as row and as top, and savedRow brings in the members. An empty table
    // still writes its list element, without children.
    for (int r = 0; r < rowCount(); ++r)
        list.appendChild(userVarRowElement(document, savedRow(index(r, 0), index(r, 0))));
    parent.appendChild(list);
}

void UserVarTreeModel::writeRowXml(QDomDocument &document, QDomElement &rowElement, const QModelIndex &row,
                                   const QModelIndex &top)
{
    // Writes the cells of this one row; its members are not followed here. The values come from
    // rowCells, as in writeXml, so both ways of saving agree.
    writeUserVarRowCells(document, rowElement, rowCells(row, top));
}

QList<QStandardItem *> UserVarTreeModel::readRowXml(const QDomNode &rowNode, const PLC_DataType &type)
{
    QList<QStandardItem *> items = VarTreeModel::readRowXml(rowNode, type);
    const QDomElement row = rowNode.toElement();
    // A missing element yields "0" through the attribute default, and text that is not a number
    // also becomes 0. External Access therefore reads as 0 here, unlike a newly made row, which
    // starts at 1.
    for (const auto &entry : {qMakePair(QStringLiteral("NvmColumnId"), nvmTitle),
                              qMakePair(QStringLiteral("ExternalAccessColumnID"), externalAccessTitle)}) {
        auto *item = new VarStandardItem(entry.second);
        // A row written before the column existed reads as "No".
        item->setData(row.firstChildElement(entry.first).attribute(QStringLiteral("value"), QStringLiteral("0")).toInt(),
                      Qt::EditRole);
        items << item;
    }
    return items;
}
