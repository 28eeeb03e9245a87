/*
 * Registers the two cell value types with Qt's meta-type system before an item is built, and
 * clones items so that the copy keeps its column title.
 */
#include "VarStandardItem.h"

#include <QMetaType>

void registerVarTreeMetaTypes()
{
    static const bool done = [] {
        qRegisterMetaType<ValueBytes>("ValueBytes");
        qRegisterMetaType<MemberOffset>("MemberOffset");
        QMetaType::registerEqualsComparator<ValueBytes>();
        QMetaType::registerEqualsComparator<MemberOffset>();
        return true;
    }();
    Q_UNUSED(done)
}

VarStandardItem::VarStandardItem(const QString &title) : QStandardItem(), columnTitle(title)
{
    registerVarTreeMetaTypes();
}

VarStandardItem::~VarStandardItem() = default;

QStandardItem *VarStandardItem::clone() const
{
    auto *copy = new VarStandardItem(columnTitle);
    // The base assignment copies data and flags, but not children.
    copy->QStandardItem::operator=(*this);
    return copy;
}
