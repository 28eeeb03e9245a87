#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidget>

class QTreeWidgetItem;
class QWidget;

// A device row of a linked device list as the user would see it: input 4,
// output 2 and scan period 10, its sub-modules 1 and 1 in sub-slots 1, 2, ….
inline QTreeWidgetItem *addDeviceRow(QTreeWidget *tree, const QString &name, const QString &ip, int slot,
                                     const QStringList &subs = {})
{
    auto *row = new QTreeWidgetItem(tree, {name, QString::number(slot), "0", ip, "4", "2", "10"});
    for (int i = 0; i < subs.size(); ++i)
        new QTreeWidgetItem(row, {subs.at(i), QString::number(slot), QString::number(i + 1), "", "1", "1", ""});
    return row;
}

// The icon a linked device row shows, by its file name ("+.png"), "none" or "another".
QString iconOf(const QTreeWidgetItem *row);

// Types the address over the address cell's open editor as the user does, from its first part, and ends it with
// Return; its window is made the active one first, so that the parts pass the focus on. False when the cell has
// no address editor.
bool typeOverAddressCell(QTreeWidget *tree, QTreeWidgetItem *row, int column, const QByteArray &address);
