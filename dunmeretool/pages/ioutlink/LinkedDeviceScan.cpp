#include "LinkedDeviceScan.h"

#include "LinkedDeviceRows.h"
#include "RemoteDeviceCatalogue.h"

#include <dunmeretool/model/moduleslot.h>
#include <dunmeretool/shell/ScanReply.h>

#include <QTreeWidget>

#include <algorithm>

using namespace LinkedDeviceRows;

LinkedDeviceScan::LinkedDeviceScan(QTreeWidget *deviceTree, const RemoteDeviceCatalogue &deviceCatalogue,
                                   QList<moduleslot *> &madeRecords)
    : tree(deviceTree), catalogue(deviceCatalogue), made(madeRecords)
{
}

void LinkedDeviceScan::apply(const QByteArray &reply)
{
    const ScanReply parsed = ScanReply::parse(reply);
    const moduleslot *entry = parsed.valid ? catalogue.devices.value(parsed.type) : nullptr;
    if (!entry)
        return;
    QList<int> codes;
    for (const ScanReply::Submodule &submodule : parsed.submodules)
        codes.append(submodule.code);
    auto *candidate = new moduleslot(entry);
    candidate->ip = parsed.address;
    if (QTreeWidgetItem *row = knownRow(candidate)) {
        delete candidate;
        found.append(recordOf(row));
        updateDevice(row, entry, codes);
        return;
    }
    made.append(candidate);
    found.append(candidate);
    addDevice(candidate, entry, codes);
}

void LinkedDeviceScan::addDevice(moduleslot *device, const moduleslot *entry, const QList<int> &codes)
{
    device->slot = tree->topLevelItemCount() + 1;
    device->subSlot = 0;
    QTreeWidgetItem *row = LinkedDeviceRows::addDevice(tree, device);
    attach(row, device);
    setIcon(row, AddedIcon);
    for (int t = 1; t <= codes.size(); ++t) {
        const moduleslot *accepted = entry->findChild(catalogue.typeCodes.value(codes.at(t - 1)));
        if (!accepted)
            continue;
        auto *submodule = new moduleslot(accepted);
        submodule->slot = device->slot;
        submodule->subSlot = t;
        submodule->parentSlot = device;
        device->children.append(submodule);
        device->modified = true;
        showSubmodule(new QTreeWidgetItem(row), submodule);
        found.append(submodule);
    }
    row->setExpanded(true);
}

// The device is known by the record of its row, so that a device added by an
// earlier scan is not added again and a deleted row does not hide its device.
QTreeWidgetItem *LinkedDeviceScan::knownRow(const moduleslot *candidate) const
{
    QTreeWidgetItem *match = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        const moduleslot *record = recordOf(row);
        if (record && record->ip == candidate->ip && record->name == candidate->name &&
            record->inputLen == candidate->inputLen && record->outputLen == candidate->outputLen)
            match = row;
    }
    return match;
}

void LinkedDeviceScan::updateDevice(QTreeWidgetItem *row, const moduleslot *entry, const QList<int> &codes)
{
    moduleslot *device = recordOf(row);
    for (int t = 1; t <= codes.size(); ++t) {
        const moduleslot *accepted = entry->findChild(catalogue.typeCodes.value(codes.at(t - 1)));
        if (!accepted)
            continue;
        auto *submodule = new moduleslot(accepted);
        if (!RemoteDeviceCatalogue::readModuleParameter(submodule)) {
            delete submodule;
            continue;
        }
        submodule->slot = device->slot;
        submodule->subSlot = t;
        const moduleslot *present = nullptr;
        for (const moduleslot *child : qAsConst(device->children))
            if (child->subSlot == t)
                present = child;
        if (present && present->name == submodule->name) {
            delete submodule;
            continue;
        }
        QTreeWidgetItem *shown = nullptr;
        for (int k = 0; present && k < row->childCount(); ++k)
            if (row->child(k)->text(SubSlot).toInt() == t)
                shown = row->child(k);
        if (shown) {
            shown->setText(Name, submodule->name);
            shown->setText(InputLength, QString::number(submodule->inputLen));
            shown->setText(OutputLength, QString::number(submodule->outputLen));
            made.append(submodule);
        } else {
            // Also a changed sub-module whose sub-slot no row shows: it is added where it was reported.
            showSubmodule(new QTreeWidgetItem(row), submodule);
            submodule->parentSlot = device;
            device->children.append(submodule);
        }
        device->modified = true;
        setIcon(row, ModifiedIcon);
        found.append(submodule);
    }
    row->setExpanded(true);
}

void LinkedDeviceScan::markMissing() const
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        const bool met = std::any_of(found.cbegin(), found.cend(), [row](const moduleslot *record) {
            return record->name == row->text(Name) && record->ip == row->text(Address);
        });
        moduleslot *record = recordOf(row);
        if (!met && record) {
            record->missing = true;
            updateIcon(row);
        }
    }
}
