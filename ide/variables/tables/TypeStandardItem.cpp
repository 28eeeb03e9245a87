/*
 * Colours a type cell black or red by whether its STRUCT or enumeration is still in the type
 * table. The constructor subscribes the cell to the global broadcasts, and changeRowType also
 * calls the slot directly after a type edit.
 */
#include "TypeStandardItem.h"

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/TypeTable.h>

#include <QBrush>
#include <QStandardItemModel>

bool isKnownType(const PLC_DataType &type)
{
    const PLC_DataType inner = PLC_DataType::innermostElementType(type, true);
    if (inner.kind() != PLC_TypeKind::Struct && inner.kind() != PLC_TypeKind::Enum)
        return true;
    const PLC_DataType found = typeTable().findFirst([&inner](const PLC_DataType &t) { return t.equals(inner); });
    return found.isValid();
}

TypeStandardItem::TypeStandardItem(const QString &title) : VarStandardItem(title)
{
    connect(Global::instance(), &Global::sigBroadcastMsg, this, &TypeStandardItem::onTypeChanged);
}

TypeStandardItem::~TypeStandardItem() = default;

QStandardItem *TypeStandardItem::clone() const
{
    // The copy is built by the constructor so that it has its own broadcast connection; the
    // assignment then brings over the item's data and flags.
    auto *copy = new TypeStandardItem(columnTitle);
    copy->QStandardItem::operator=(*this);
    return copy;
}

void TypeStandardItem::onTypeChanged(BroadcastMsg msg, QVariant value)
{
    Q_UNUSED(value)
    if (msg != BroadcastUserTypesChanged || !model())
        return;
    const PLC_DataType type = data(Qt::EditRole).value<PLC_DataType>();
    setData(QBrush(isKnownType(type) ? Qt::black : Qt::red, Qt::SolidPattern), Qt::ForegroundRole);
}
