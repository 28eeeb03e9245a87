#pragma once

#include <QList>

class QByteArray;
class QTreeWidget;
class QTreeWidgetItem;
class RemoteDeviceCatalogue;
class moduleslot;

// One scan's matching of module replies against a linked device list: a
// device of a catalogued type is added, or its sub-module rows are brought
// in line with the reply; afterwards the rows no reply met are marked missing.
class LinkedDeviceScan
{
public:
    // Records the scan makes and no row's record owns go to made.
    LinkedDeviceScan(QTreeWidget *tree, const RemoteDeviceCatalogue &catalogue, QList<moduleslot *> &made);

    void apply(const QByteArray &reply);
    void markMissing() const;

private:
    void addDevice(moduleslot *device, const moduleslot *entry, const QList<int> &codes);
    void updateDevice(QTreeWidgetItem *row, const moduleslot *entry, const QList<int> &codes);
    QTreeWidgetItem *knownRow(const moduleslot *candidate) const;

    QTreeWidget *tree;
    const RemoteDeviceCatalogue &catalogue;
    QList<moduleslot *> &made;
    QList<const moduleslot *> found;
};
