/*
 * Watches PLC operands by address and prepares the values the user wants written to them.
 * monitorAddress decides which top-level rows take part. collectMonitoredVars turns those rows
 * into variables and keeps them in m_monitored, refreshVisibleValues copies the bytes of these
 * variables into the Value cells of the rows in view, and modifiedValues goes the other way, from
 * typed text to bytes. A refresh matches rows to m_monitored by address and type, so it shows
 * nothing for a row until collectMonitoredVars has run with it. The same list switches the icons
 * in data().
 */
#include "VarMoniterTreeModel.h"

#include <variables/tables/TypeStandardItem.h>
#include <variables/tables/VarTreeOps.h>

#include <app/Global.h>
#include <plcmodel/PLC.h>
#include <plcmodel/TypeLists.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/ValueLiteral.h>
#include <project/PLC_Project.h>

#include <QDomDocument>
#include <QTreeView>

#include <algorithm>

namespace {

// Whether an integer text fits the type it is written to: the parse keeps only
// the low bytes, so 70000 would reach an INT as 4464. A based literal (16#FFFF,
// H7FFF, 2#...) may spell the type's whole bit pattern. low and high name the range.
bool integerFits(const QString &text, const PLC_DataType &type, qint64 *low, qint64 *high)
{
    // Largest value a based literal may spell, kept apart from high because a signed type's bit
    // patterns reach beyond its decimal maximum.
    qint64 bitPattern = 0;
    switch (type.kind()) {
    case PLC_TypeKind::Int:
        *low = -32768, *high = 32767, bitPattern = 65535;
        break;
    // Takes the signed and the unsigned reading, so both -1 and 65535 are accepted in decimal.
    case PLC_TypeKind::Word:
        *low = -32768, *high = 65535, bitPattern = 65535;
        break;
    case PLC_TypeKind::Dint:
        *low = -2147483648LL, *high = 2147483647LL, bitPattern = 4294967295LL;
        break;
    case PLC_TypeKind::Dword:
        *low = -2147483648LL, *high = 4294967295LL, bitPattern = 4294967295LL;
        break;
    // Other types are not range-checked, and low and high stay as the caller set them.
    default:
        return true;
    }
    qint64 value = 0;
    // Text that is no integer literal has no range to miss here; modifiedValues has already
    // refused what parseValueLiteral cannot read.
    if (!parseIntegerLiteral(text, &value))
        return true;
    // One sign is dropped so that the prefix test below sees the H or B of a signed literal.
    QString digits = text.trimmed().toUpper();
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        digits.remove(0, 1);
    const bool based = digits.contains(QLatin1Char('#')) || digits.startsWith(QLatin1Char('H'))
                       || digits.startsWith(QLatin1Char('B'));
    // For an INT, decimal 65535 fails because it exceeds 32767 and is not based, while 16#FFFF,
    // the same number, passes through the second half. A negative value has to meet low in either
    // spelling.
    return (value >= *low && value <= *high) || (based && value >= 0 && value <= bitPattern);
}

bool isTimerCounterText(const QString &text)
{
    return text == QLatin1String("T_32Bit") || text == QLatin1String("C_32Bit");
}

} // namespace

VarMoniterTreeModel::VarMoniterTreeModel(QTreeView *view, PLC_Project *plc, ProjectMag *owner, QObject *parent)
    : VarTreeModel(view, plc, owner, parent),
      m_okIcon(QStringLiteral(":/ambrel/images/icon16X16/ok.png")),
      m_onlineIcon(QStringLiteral(":/ambrel/images/IOVar_online.png"))
{
    // Both settings are made before setUndoStack lays out the columns. Cells are found by title,
    // so the Modify Value column must be created under the same text that later lookups use.
    showMemberOffsets = false;
    initValueTitle = tr("Modify Value");
    connect(this, &QAbstractItemModel::rowsInserted, this, &VarMoniterTreeModel::onRowsInserted);
}

void VarMoniterTreeModel::setUndoStack(QUndoStack *stack)
{
    VarTreeModel::setUndoStack(stack);
    // The title has to be in extraColumns because makeExtraItems finds its cell's slot by the
    // position in that list.
    extraColumns << modifyEnableTitle;
    setColumnTitles({addressTitle, nameTitle, typeTitle, showFormatTitle, valueTitle, initValueTitle,
                     modifyEnableTitle, descriptionTitle});
}

QVector<QStandardItem *> VarMoniterTreeModel::makeExtraItems(const PLC_DataType &type, const QVector<QVariant> &values)
{
    QVector<QStandardItem *> items = VarTreeModel::makeExtraItems(type, values);
    // Slots added by the resize hold null, so the list has one entry for each extra column even
    // where the base made no item.
    items.resize(extraColumns.size());
    const int at = extraColumns.indexOf(modifyEnableTitle);
    if (at >= 0) {
        auto *item = new VarStandardItem(modifyEnableTitle);
        // values runs parallel to extraColumns; a list that is too short gives an invalid QVariant
        // here and so the default 0.
        const QVariant given = values.value(at);
        // A new row writes nothing until the user enables it.
        item->setData(given.isValid() ? given.toInt() : 0, Qt::EditRole);
        // The slot may already hold an item from the base, which would leak when overwritten;
        // deleting a null slot does nothing.
        delete items[at];
        items[at] = item;
    }
    return items;
}

QString VarMoniterTreeModel::defaultInitialText(const PLC_DataType &) const
{
    // No value is written that the user did not type.
    return QString();
}

bool VarMoniterTreeModel::timerCounterRow(const QModelIndex &index) const
{
    // Looks at the row and its direct parent, so the members right below a timer or counter count
    // as well, whatever their own type is.
    return isTimerCounterText(varTypeAt(this, index).toText())
           || (index.parent().isValid() && isTimerCounterText(varTypeAt(this, index.parent()).toText()));
}

QString VarMoniterTreeModel::monitorAddress(const QModelIndex &top) const
{
    // Runs of spaces shrink to one and the ends are trimmed. This cleaned text is also what is
    // returned, and it becomes the variable's name, so the comparisons in collectMonitoredVars and
    // refreshVisibleValues use one spelling.
    const QString address = cellDataByHeader(this, top, addressTitle, Qt::EditRole).toString().simplified();
    // An empty result means the row is neither monitored nor written. Column 0 is passed on
    // because the address column comes first in setColumnTitles.
    if (address.isEmpty() || !plc || !plc->operandInRange(address)
        || hasAddressTypeConflict(itemFromIndex(top.sibling(top.row(), 0))))
        return QString();
    return address;
}

QVariant VarMoniterTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QString title = headerText(this, index.column());
    if (role == Qt::DisplayRole && title == modifyEnableTitle) {
        // Timers and counters cannot be enabled here, see flags(), so the cell stays blank and
        // does not read as a choice.
        if (timerCounterRow(index))
            return QString();
        // Shown as the write reads it.
        return QStandardItemModel::data(index, Qt::EditRole).toInt() == 1 ? tr("Yes") : tr("No");
    }
    if (role == Qt::DecorationRole && title == valueTitle) {
        // Before the first collected variable, and on member rows, there is no mark. The icon
        // tells that the row's address qualifies for monitoring, not that a value has arrived.
        if (m_monitored.empty() || index.parent().isValid())
            return QVariant();
        return monitorAddress(index).isEmpty() ? QVariant() : QVariant(m_okIcon);
    }
    if (role == Qt::DecorationRole && title == addressTitle && !m_monitored.empty()) {
        if (index.parent().isValid())
            return QVariant();
        // A conflict keeps the decoration of the base model, so the online icon does not cover it.
        if (hasAddressTypeConflict(itemFromIndex(index)))
            return VarTreeModel::data(index, role);
        const QString address = QStandardItemModel::data(index, Qt::EditRole).toString().simplified();
        return !address.isEmpty() && plc && plc->operandInRange(address) ? QVariant(m_onlineIcon) : QVariant();
    }
    return VarTreeModel::data(index, role);
}

Qt::ItemFlags VarMoniterTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const QString title = headerText(this, index.column());
    const Qt::ItemFlags own = QStandardItemModel::flags(index) | Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Tested first, because the modifyEnableTitle case further down would otherwise make the cell
    // editable.
    if ((title == modifyEnableTitle || title == initValueTitle) && timerCounterRow(index))
        return own & ~Qt::ItemIsEditable;
    // Modify Value opens for typing after the row is enabled: with 0 in the enable cell it is
    // read-only, with 1 the base model's flags decide.
    if (title == initValueTitle && cellDataByHeader(this, index, modifyEnableTitle, Qt::EditRole).toInt() == 0)
        return own & ~Qt::ItemIsEditable;
    if (title == modifyEnableTitle)
        return own | Qt::ItemIsEditable;
    return VarTreeModel::flags(index);
}

bool VarMoniterTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The base stores first, so the name lookup below already sees the new address or type. Member
    // rows are left out, since a name belongs to the top-level row.
    const bool stored = VarTreeModel::setData(index, value, role);
    if (stored && role == Qt::EditRole && index.isValid() && !index.parent().isValid()) {
        const QString title = headerText(this, index.column());
        if (title == addressTitle || title == typeTitle)
            fillNameFromAddress(index);
    }
    return stored;
}

void VarMoniterTreeModel::fillNameFromAddress(const QModelIndex &index)
{
    if (!index.isValid() || index.parent().isValid())
        return;
    const QString address = cellDataByHeader(this, index, addressTitle, Qt::EditRole).toString();
    // The type takes part in the lookup, which is why a change of type alone also refreshes the
    // name.
    const PLC_VAR_PTR var = plc && !address.isEmpty() ? plc->findScopedVar(address, varTypeAt(this, index)) : nullptr;
    // Without an address or a matching variable the name is cleared, so the name of a former
    // address does not linger. Writing through the item does not pass through this class's
    // setData, so the update does not call itself again.
    if (QStandardItem *name = itemFromIndex(cellIndexByHeader(this, index, nameTitle)))
        name->setData(var ? var->name() : QString(), Qt::EditRole);
}

void VarMoniterTreeModel::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    for (int r = first; r <= last; ++r) {
        // Built with the given parent, so inserted member rows are handled like top-level ones. A
        // row whose type cell is not a TypeStandardItem is skipped.
        const QModelIndex row = index(r, 0, parent);
        if (auto *type = dynamic_cast<TypeStandardItem *>(itemFromIndex(cellIndexByHeader(this, row, typeTitle))))
            type->onTypeChanged(BroadcastUserTypesChanged, QVariant());
    }
}

void VarMoniterTreeModel::writeRowXml(QDomDocument &document, QDomElement &rowElement, const QModelIndex &row,
                                      const QModelIndex &top)
{
    VarTreeModel::writeRowXml(document, rowElement, row, top);
    // readRowXml checks that user_value is present, not what it says, so it has to be written for
    // empty cells too. Leaving it out would make the row pass through the clean-up of old defaults
    // on loading.
    QDomElement element = document.createElement(QStringLiteral("ValueColumnModifyEnableID"));
    element.setAttribute(QStringLiteral("value"),
                         QString::number(cellDataByHeader(this, row, modifyEnableTitle, Qt::EditRole).toInt()));
    // Only the user puts a Modify Value into a row; the mark tells such a
    // file from those of older versions, which filled every row with a default.
    element.setAttribute(QStringLiteral("user_value"),
                         cellDataByHeader(this, row, initValueTitle, Qt::EditRole).toString().isEmpty()
                             ? QStringLiteral("0")
                             : QStringLiteral("1"));
    rowElement.appendChild(element);
}

namespace {

// The type's default in any spelling: older versions wrote a BOOL's as
// "False", "FALSE" or "0", a REAL's as "0" or "0.0".
bool isDefaultValue(const QString &text, const PLC_DataType &type)
{
    const QString fallback = defaultValueText(type).trimmed();
    // Settles spellings that differ in case, such as FALSE and False, without parsing.
    if (text.compare(fallback, Qt::CaseInsensitive) == 0)
        return true;
    bool parsed = false;
    bool fallbackParsed = false;
    // Other spellings are compared by their bytes: for a REAL, 0 and 0.0 parse to the same value.
    // Both parses must succeed, or two unreadable texts could count as equal; fallbackParsed is
    // read last because the call before it sets it.
    const QByteArray value = parseValueLiteral(text, type, &parsed);
    return parsed && value == parseValueLiteral(fallback, type, &fallbackParsed) && fallbackParsed;
}

} // namespace

QList<QStandardItem *> VarMoniterTreeModel::readRowXml(const QDomNode &rowNode, const PLC_DataType &type)
{
    QList<QStandardItem *> items = VarTreeModel::readRowXml(rowNode, type);
    const QDomElement element = rowNode.toElement().firstChildElement(QStringLiteral("ValueColumnModifyEnableID"));
    // Rows written without the element, or with no number in it, are not written.
    int enabled = element.attribute(QStringLiteral("value")).toInt();
    if (!element.hasAttribute(QStringLiteral("user_value"))) {
        // Older versions put the type's default into every row and enabled
        // it; a value that is still that default was never typed, and writing
        // it would change registers nobody set.
        QStandardItem *init = nullptr;
        // Starts as the caller's type and gives way to the type stored in the row's own cell, so
        // the default is judged by the type the value belongs to.
        PLC_DataType own = type;
        for (QStandardItem *item : qAsConst(items)) {
            const QString &title = static_cast<VarStandardItem *>(item)->columnTitle;
            if (title == initValueTitle)
                init = item;
            else if (title == typeTitle && item->data(Qt::EditRole).canConvert<PLC_DataType>())
                own = item->data(Qt::EditRole).value<PLC_DataType>();
        }
        // An old BOOL row with FALSE and enabled 1 comes out empty and disabled, while one with
        // TRUE keeps both its value and its 1.
        const QString text = init ? init->data(Qt::EditRole).toString().trimmed() : QString();
        if (text.isEmpty() || isDefaultValue(text, own)) {
            if (init)
                init->setData(QString(), Qt::EditRole);
            enabled = 0;
        }
    }
    auto *item = new VarStandardItem(modifyEnableTitle);
    item->setData(enabled, Qt::EditRole);
    items << item;
    return items;
}

PLC_VAR_PTR VarMoniterTreeModel::makeRowVariable(const QString &address, const PLC_DataType &type) const
{
    // The address doubles as the name, which is what the searches through m_monitored compare.
    auto var = std::make_shared<PLC_Var>(reinterpret_cast<PLC *>(plc), address, type);
    var->setAddress(address);
    return var;
}

void VarMoniterTreeModel::collectMonitoredVars(std::vector<PLC_VAR_PTR> &vars)
{
    std::vector<PLC_VAR_PTR> list;
    for (int r = 0; r < rowCount(); ++r) {
        const QModelIndex top = index(r, 0);
        const QString address = monitorAddress(top);
        if (address.isEmpty())
            continue;
        const PLC_DataType type = varTypeAt(this, top);
        // An unchanged row keeps its variable object and with it the last bytes received; a new
        // object on each call would lose them. With two rows of the same address and type, the
        // first call makes two objects, and from the second call on both rows share the first one
        // found.
        PLC_VAR_PTR kept;
        for (const PLC_VAR_PTR &var : m_monitored)
            if (var && var->name() == address && var->dataType().equals(type)) {
                kept = var;
                break;
            }
        list.push_back(kept ? kept : makeRowVariable(address, type));
    }
    // Replacing the whole list drops the variables of rows that were deleted or got another
    // address or type. The caller's list is appended to, not cleared, so several models can fill
    // it in turn.
    m_monitored = list;
    vars.insert(vars.end(), list.begin(), list.end());
}

void VarMoniterTreeModel::refreshVisibleValues()
{
    if (!view || rowCount() == 0)
        return;
    const QRect area = view->viewport()->rect();
    const QModelIndex firstIndex = view->indexAt(area.topLeft());
    const QModelIndex lastIndex = view->indexAt(area.bottomLeft());
    // The top edge may lie on a member row, so it is traced back to its top-level row. If no row
    // lies at the bottom edge, the table ends above it and the last row is the limit.
    const int first = firstIndex.isValid() ? topLevelIndexOf(firstIndex).row() : 0;
    const int last = lastIndex.isValid() ? topLevelIndexOf(lastIndex).row() : rowCount() - 1;
    const int valueColumn = findHeaderColumn(this, valueTitle);
    if (valueColumn < 0)
        return;
    QModelIndex upper;
    QModelIndex lower;
    int upperTop = 0;
    int lowerTop = 0;
    // Each item->setData would otherwise emit its own change signal. The cells are filled silently
    // and reported once at the end.
    const bool blocked = blockSignals(true);
    for (int r = first; r <= last && r < rowCount(); ++r) {
        const QModelIndex top = index(r, 0);
        const QString address = monitorAddress(top);
        if (address.isEmpty())
            continue;
        const PLC_DataType type = varTypeAt(this, top);
        for (const PLC_VAR_PTR &var : m_monitored) {
            if (!var || var->name() != address || !var->dataType().equals(type))
                continue;
            QList<QModelIndex> targets;
            collectRows(this, top, targets, valueColumn, true);
            // When collectRows finds no cells, the top-level row's own Value cell takes the whole
            // value.
            if (targets.isEmpty())
                targets << index(r, valueColumn);
            const QByteArray value = var->valueBytes();
            for (const QModelIndex &cell : qAsConst(targets)) {
                const QStringList path = namePath(this, cell, top);
                // An empty path means the cell stands for the variable itself; otherwise the
                // member's part is cut out of the full value by its name path.
                const QByteArray bytes = path.isEmpty() ? value : subValue(value, type, path).bytes;
                if (QStandardItem *item = itemFromIndex(cell))
                    item->setData(QVariant::fromValue(toValueBytes(bytes)), Qt::EditRole);
                // Cells in collapsed rows have no valid rectangle. They have received their bytes
                // by now but do not count towards the range to repaint.
                const QRect rect = view->visualRect(cell);
                if (!rect.isValid())
                    continue;
                // upper becomes the highest updated cell not above the viewport, lower the lowest
                // one that starts within it or above its bottom edge.
                if (rect.top() >= area.top() && (!upper.isValid() || rect.top() < upperTop)) {
                    upper = cell;
                    upperTop = rect.top();
                }
                if (rect.top() <= area.bottom() && (!lower.isValid() || rect.top() > lowerTop)) {
                    lower = cell;
                    lowerTop = rect.top();
                }
            }
        }
    }
    // Puts back the former state instead of plain false, in case the caller had blocked signals
    // already.
    blockSignals(blocked);
    if (upper.isValid() && lower.isValid()) {
        // Set just around the signal, so that code checking the flag can tell this refresh from a
        // user's edit.
        suppressUndo = true;
        emit dataChanged(upper, lower);
        suppressUndo = false;
    }
}

std::vector<PLC_VAR_PTR> VarMoniterTreeModel::modifiedValues(QStringList *refused) const
{
    std::vector<PLC_VAR_PTR> list;
    const int addressColumn = findHeaderColumn(this, addressTitle);
    for (int r = 0; r < rowCount(); ++r) {
        const QModelIndex top = index(r, 0);
        const QString address = monitorAddress(top);
        if (address.isEmpty())
            continue;
        QList<QModelIndex> elements;
        collectRows(this, top, elements, addressColumn, true);
        if (elements.isEmpty())
            elements << top;
        // A row is written when it is enabled and has text. An enabled row with a blank Modify
        // Value counts as not set and is no error.
        const auto valueSet = [this](const QModelIndex &element) {
            return cellDataByHeader(this, element, modifyEnableTitle, Qt::EditRole).toInt() == 1
                   && !cellDataByHeader(this, element, initValueTitle, Qt::EditRole).toString().trimmed().isEmpty();
        };
        // Rows with nothing to write are passed over without a message in refused.
        if (std::none_of(elements.cbegin(), elements.cend(), valueSet))
            continue;
        const PLC_DataType type = varTypeAt(this, top);
        // A fresh object, not the one in m_monitored, so preparing a write leaves the monitored
        // value as it is.
        PLC_VAR_PTR var = makeRowVariable(address, type);
        // Bits are rounded up to whole bytes: 1 bit gives (1 + 7) / 8 = 1 byte, 16 bits give 23 /
        // 8 = 2. Starting from zeros gives withSubValue a buffer of full size to place members in.
        QByteArray value(qMax(0, (type.bitSize() + 7) / 8), '\0');
        bool complete = true;
        const auto rowName = [&](const QModelIndex &element) {
            const QStringList path = namePath(this, element, top);
            return path.isEmpty() ? address : address + QLatin1Char('.') + path.join('.');
        };
        for (const QModelIndex &element : qAsConst(elements)) {
            QByteArray bytes;
            if (valueSet(element)) {
                bool ok = false;
                const QString text = cellDataByHeader(this, element, initValueTitle, Qt::EditRole).toString();
                const PLC_DataType elementType = varTypeAt(this, element);
                bytes = parseValueLiteral(text, elementType, &ok);
                // A value that does not parse, or does not fit its type, leaves the whole row unwritten.
                qint64 low = 0, high = 0;
                QString why;
                if (!ok)
                    why = tr("Row %1 (%2): \"%3\" is not a value of the type %4.")
                              .arg(r + 1)
                              .arg(rowName(element))
                              .arg(text.trimmed(), elementType.toText());
                else if (!integerFits(text, elementType, &low, &high))
                    why = tr("Row %1 (%2): \"%3\" is outside the range of the type %4 (%5 to %6).")
                              .arg(r + 1)
                              .arg(rowName(element))
                              .arg(text.trimmed(), elementType.toText())
                              .arg(low)
                              .arg(high);
                // The first bad element ends its row, so a row adds at most one message. refused
                // may be null when the caller does not want the reasons; the other rows are still
                // processed.
                if (!why.isEmpty()) {
                    if (refused)
                        *refused << why;
                    complete = false;
                    break;
                }
            } else {
                // The variable is written as a whole, so members the user did not set contribute
                // the bytes held in their Value cells. With members a and b and just a set to 5,
                // the result holds 5 for a and the displayed value for b.
                bytes = toByteArray(cellDataByHeader(this, element, valueTitle, Qt::EditRole).value<ValueBytes>());
            }
            const QStringList path = namePath(this, element, top);
            // A plain variable is replaced outright; a member is placed into the value built up so
            // far, so earlier members are kept.
            value = path.isEmpty() ? bytes : withSubValue(value, type, path, bytes);
        }
        if (!complete)
            continue;
        var->setValueBytes(value);
        list.push_back(var);
    }
    return list;
}
