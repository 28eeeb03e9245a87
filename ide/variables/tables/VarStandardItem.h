#pragma once

#include <QByteArray>
#include <QStandardItem>

#include <utility>
#include <vector>

// The value bytes of a variable or member, as a cell keeps them.
using ValueBytes = std::vector<unsigned char>;
using MemberOffset = std::pair<int, int>; // byte offset, bit offset in that byte

QByteArray toByteArray(const ValueBytes &bytes);
ValueBytes toValueBytes(const QByteArray &bytes);

// Byte and bit offset of a member inside its top-level variable.
constexpr int MemberOffsetRole = Qt::UserRole + 3;

// Registers ValueBytes and MemberOffset with their comparators, once.
void registerVarTreeMetaTypes();

// A cell of a variable table; it remembers the title of the column it was
// made for, so rows can be arranged into any column order.
class VarStandardItem : public QStandardItem
{
public:
    explicit VarStandardItem(const QString &columnTitle = QString());
    ~VarStandardItem() override;
    QStandardItem *clone() const override;

    QString columnTitle;
};
