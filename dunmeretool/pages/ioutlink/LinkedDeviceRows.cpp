#include "LinkedDeviceRows.h"

#include <foundation/widgets/NumberEntryRule.h>

#include <dunmeretool/model/moduleslot.h>

#include <QLineEdit>
#include <QMap>
#include <QCoreApplication>
#include <QTreeWidget>

namespace LinkedDeviceRows {

const char *const PresentIcon = ":/new/prefix1/img/v.png";
const char *const MissingIcon = ":/new/prefix1/img/-.png";
const char *const ModifiedIcon = ":/new/prefix1/img/modify.png";
const char *const AddedIcon = ":/new/prefix1/img/+.png";

namespace {

int number(const QTreeWidgetItem *row, int column) { return row->text(column).toInt(); }

} // namespace

moduleslot *recordOf(const QTreeWidgetItem *row)
{
    return row ? static_cast<moduleslot *>(row->data(Name, RecordRole).value<void *>()) : nullptr;
}

void attach(QTreeWidgetItem *row, moduleslot *record)
{
    row->setData(Name, RecordRole, QVariant::fromValue<void *>(record));
}

void setIcon(QTreeWidgetItem *row, const char *icon) { row->setIcon(Name, QIcon(QLatin1String(icon))); }

void updateIcon(QTreeWidgetItem *row)
{
    if (const moduleslot *record = recordOf(row))
        setIcon(row, record->missing ? MissingIcon : record->modified ? ModifiedIcon : PresentIcon);
}

moduleslot *recordFromRow(const QTreeWidgetItem *row)
{
    auto *record = new moduleslot(row->text(Name));
    record->ip = row->text(Address);
    record->slot = number(row, Slot) & 0xFF;
    record->subSlot = number(row, SubSlot) & 0xFF;
    record->inputLen = number(row, InputLength) & 0xFF;
    record->outputLen = number(row, OutputLength) & 0xFF;
    record->scanTime = int(row->text(ScanPeriod).toUInt());
    return record;
}

QList<moduleslot *> recordsFromRows(const QTreeWidget *tree, bool skipUnnamed)
{
    QList<moduleslot *> devices;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        if (skipUnnamed && row->text(Name).isEmpty())
            continue;
        moduleslot *device = recordFromRow(row);
        for (int k = 0; k < row->childCount(); ++k) {
            moduleslot *child = recordFromRow(row->child(k));
            child->parentSlot = device;
            device->children.append(child);
        }
        devices.append(device);
    }
    return devices;
}

void showSubmodule(QTreeWidgetItem *row, const moduleslot *record)
{
    row->setText(Slot, QString::number(record->slot));
    row->setText(SubSlot, QString::number(record->subSlot));
    row->setText(Name, record->name);
    row->setText(InputLength, QString::number(record->inputLen));
    row->setText(OutputLength, QString::number(record->outputLen));
}

void showDevice(QTreeWidgetItem *row, const moduleslot *record)
{
    showSubmodule(row, record);
    row->setText(Address, record->ip);
    row->setText(ScanPeriod, QString::number(quint32(record->scanTime)));
}

QTreeWidgetItem *addDevice(QTreeWidget *tree, const moduleslot *record)
{
    auto *row = new QTreeWidgetItem(tree);
    showDevice(row, record);
    for (const moduleslot *child : record->children)
        showSubmodule(new QTreeWidgetItem(row), child);
    return row;
}

QLineEdit *openEditor(QTreeWidget *tree, QTreeWidgetItem *row, int column)
{
    if (column != Address && column != ScanPeriod)
        return nullptr;
    auto *editor = new QLineEdit(row->text(column));
    editor->setStyleSheet(QStringLiteral("QLineEdit {border: 0.5px solid rgb(255, 255, 255)}"));
    editor->setValidator(
        column == Address
            ? NumberEntryRule::patternValidator(
                  QStringLiteral("((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)"),
                  QCoreApplication::translate("LinkedDeviceRows", "IPv4地址，四个0到255的数，如 192.168.0.10"), editor)
            : NumberEntryRule::patternValidator(QStringLiteral("[1-9]\\d{0,5}"),
                                                QCoreApplication::translate("LinkedDeviceRows", "1到999999的数"), editor));
    tree->setCurrentItem(row, column);
    tree->setItemWidget(row, column, editor);
    editor->setFocus();
    return editor;
}

QTreeWidgetItem *closeEditor(QTreeWidget *tree)
{
    QTreeWidgetItem *row = tree->currentItem();
    const int column = tree->currentColumn();
    auto *editor = row ? qobject_cast<QLineEdit *>(tree->itemWidget(row, column)) : nullptr;
    if (!editor)
        return nullptr;
    const QString text = editor->text();
    editor->disconnect();
    tree->removeItemWidget(row, column);
    if (!text.isEmpty())
        row->setText(column, text);
    return row;
}

void markDuplicateAddresses(QTreeWidget *tree, const QColor &duplicate,
                            const std::function<void(QTreeWidgetItem *)> &fillEmpty)
{
    if (tree->topLevelItemCount() == 0)
        return;
    const QBrush normal = tree->topLevelItem(0)->background(Name);
    QMap<QString, QTreeWidgetItem *> unique;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        const QString address = row->text(Address);
        if (address.isEmpty()) {
            if (fillEmpty) {
                row->setBackground(Address, duplicate);
                fillEmpty(row);
            }
        } else if (QTreeWidgetItem *first = unique.take(address)) {
            first->setBackground(Address, duplicate);
            row->setBackground(Address, duplicate);
        } else {
            unique.insert(address, row);
        }
    }
    for (QTreeWidgetItem *row : qAsConst(unique))
        row->setBackground(Address, normal);
}

QTreeWidgetItem *deleteCurrentRow(QTreeWidget *tree, bool stopAtUnnamed)
{
    QTreeWidgetItem *row = tree->currentItem();
    if (!row)
        return nullptr;
    QTreeWidgetItem *device = row->parent();
    delete row;
    if (device) {
        for (int k = 0; k < device->childCount(); ++k)
            device->child(k)->setText(SubSlot, QString::number(k + 1));
        return device;
    }
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *other = tree->topLevelItem(i);
        if (stopAtUnnamed && other->text(Name).isEmpty())
            break;
        other->setText(Slot, QString::number(i + 1));
        for (int k = 0; k < other->childCount(); ++k)
            other->child(k)->setText(Slot, QString::number(i + 1));
    }
    return nullptr;
}

} // namespace LinkedDeviceRows
