#include "LinkedDeviceRows.h"

#include <foundation/widgets/IpAddressEdit.h>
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

bool openEditor(QTreeWidget *tree, QTreeWidgetItem *row, int column, const std::function<void()> &finished)
{
    if (column != Address && column != ScanPeriod)
        return false;
    tree->setCurrentItem(row, column);
    if (column == Address) {
        auto *editor = new IpAddressEdit;
        editor->setIP(row->text(column));
        QObject::connect(editor, &IpAddressEdit::editingFinished, editor, finished);
        tree->setItemWidget(row, column, editor);
        editor->focusFirstField();
        return true;
    }
    auto *editor = new QLineEdit(row->text(column));
    editor->setStyleSheet(QStringLiteral("QLineEdit {border: 0.5px solid rgb(255, 255, 255)}"));
    editor->setValidator(NumberEntryRule::patternValidator(
        QStringLiteral("[1-9]\\d{0,5}"), QCoreApplication::translate("LinkedDeviceRows", "1到999999的数"), editor));
    QObject::connect(editor, &QLineEdit::editingFinished, editor, finished);
    tree->setItemWidget(row, column, editor);
    editor->setFocus();
    return true;
}

QTreeWidgetItem *closeEditor(QTreeWidget *tree)
{
    QTreeWidgetItem *row = tree->currentItem();
    const int column = tree->currentColumn();
    QWidget *editor = row ? tree->itemWidget(row, column) : nullptr;
    auto *address = qobject_cast<IpAddressEdit *>(editor);
    auto *number = qobject_cast<QLineEdit *>(editor);
    if (!address && !number)
        return nullptr;
    // An emptied address keeps the cell's, as an emptied number does.
    const QString text = address ? (address->isComplete() ? address->getIP() : QString()) : number->text();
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
