#include "IOutlinkForm.h"

#include <dunmeretool/model/module.h>
#include <dunmeretool/model/moduleslot.h>
#include <dunmeretool/pages/modbus/LittleEndian.h>
#include <dunmeretool/shell/TreeWidgetBase.h>

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {

const char *const kPresentIcon = ":/new/prefix1/img/v.png";
const char *const kMissingIcon = ":/new/prefix1/img/-.png";
const char *const kModifiedIcon = ":/new/prefix1/img/modify.png";
const QColor kDuplicate(0xEE, 0x63, 0x63);

void putLittleEndian(QByteArray &bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

int number(const QTreeWidgetItem *row, int column) { return row->text(column).toInt(); }

} // namespace

IOutlinkForm::IOutlinkForm(QWidget *parent)
    : menubase(parent), treeWidget(new TreeWidgetBase), pushButton(new QPushButton), pushButton_3(new QPushButton)
{
    setWindowTitle(QStringLiteral("Form"));
    resize(1026, 508);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setStyleSheet(QStringLiteral("background-color: rgb(245, 245, 245);"));
    treeWidget->setColumnCount(ColumnCount);
    treeWidget->setHeaderLabels({tr("模块名称"), tr("槽"), tr("子槽"), tr("IP地址"), tr("输入长度"), tr("输出长度"),
                                 tr("扫描周期")});
    treeWidget->setColumnWidth(Name, 180);
    treeWidget->setColumnWidth(Address, 130);
    treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setText(tr("扫描子模块"));
    pushButton_3->setObjectName(QStringLiteral("pushButton_3"));
    pushButton_3->setText(tr("编辑模块"));
    auto *column = new QVBoxLayout;
    for (QPushButton *button : {pushButton, pushButton_3}) {
        button->setMinimumSize(100, 40);
        column->addWidget(button);
    }
    column->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(treeWidget, 1);
    layout->addLayout(column);

    connect(treeWidget, &QWidget::customContextMenuRequested, this, &IOutlinkForm::show_menu);
    connect(treeWidget, &QTreeWidget::itemDoubleClicked, this, &IOutlinkForm::on_treeWidget_itemDoubleClicked);
    if (!catalogue.loadSublistMap())
        QMessageBox::critical(nullptr, tr("错误"), QStringLiteral("Missing file"), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes);
}

IOutlinkForm::~IOutlinkForm() { clearRecords(); }

void IOutlinkForm::clearRecords()
{
    for (moduleslot *record : qAsConst(records))
        if (!record->parentSlot)
            delete record;
    records.clear();
}

moduleslot *IOutlinkForm::recordOf(const QTreeWidgetItem *row)
{
    return row ? static_cast<moduleslot *>(row->data(Name, RecordRole).value<void *>()) : nullptr;
}

QByteArray IOutlinkForm::recordBytes(const QTreeWidgetItem *row, bool device) const
{
    QByteArray bytes(RecordSize, '\0');
    bytes.replace(0, 16, row->text(Name).toLatin1().left(16).leftJustified(16, '\0'));
    if (device) {
        const QStringList octets = row->text(Address).split(QLatin1Char('.'));
        for (int i = 0; i < 4; ++i)
            bytes[19 - i] = char(octets.value(i).toInt());
        bytes[24] = char(row->childCount());
        putLittleEndian(bytes, 29, row->text(ScanPeriod).toUInt());
    }
    bytes[20] = char(number(row, Slot));
    bytes[21] = char(number(row, SubSlot));
    bytes[22] = char(number(row, InputLength));
    bytes[23] = char(number(row, OutputLength));
    putLittleEndian(bytes, 25, quint32(typeCodeOf(row->text(Name))));
    return bytes;
}

QByteArray IOutlinkForm::parameterData()
{
    QByteArray bytes;
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *device = treeWidget->topLevelItem(i);
        bytes += recordBytes(device, true);
        for (int k = 0; k < device->childCount(); ++k)
            bytes += recordBytes(device->child(k), false);
    }
    commitRows();
    return bytes;
}

moduleslot *IOutlinkForm::recordFromRow(const QTreeWidgetItem *row) const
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

void IOutlinkForm::commitRows()
{
    clearRecords();
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *device = treeWidget->topLevelItem(i);
        moduleslot *record = recordFromRow(device);
        device->setData(Name, RecordRole, QVariant::fromValue<void *>(record));
        device->setIcon(Name, QIcon(QLatin1String(kPresentIcon)));
        records.append(record);
        for (int k = 0; k < device->childCount(); ++k) {
            moduleslot *child = recordFromRow(device->child(k));
            child->parentSlot = record;
            record->children.append(child);
            device->child(k)->setData(Name, RecordRole, QVariant::fromValue<void *>(child));
        }
    }
}

moduleslot *IOutlinkForm::recordFromBytes(const QByteArray &bytes)
{
    const QByteArray name = bytes.left(16);
    auto *record = new moduleslot(QString::fromLatin1(name.left(name.indexOf('\0') < 0 ? 16 : name.indexOf('\0'))));
    record->ip = QStringLiteral("%1.%2.%3.%4")
                     .arg(quint8(bytes.at(19)))
                     .arg(quint8(bytes.at(18)))
                     .arg(quint8(bytes.at(17)))
                     .arg(quint8(bytes.at(16)));
    record->slot = quint8(bytes.at(20));
    record->subSlot = quint8(bytes.at(21));
    record->inputLen = quint8(bytes.at(22));
    record->outputLen = quint8(bytes.at(23));
    record->typeCode = qint32(LittleEndian::read(bytes, 25, 4));
    record->scanTime = int(LittleEndian::read(bytes, 29, 4));
    return record;
}

int IOutlinkForm::setParameterData(const QByteArray &bytes)
{
    treeWidget->clear();
    clearRecords();
    int lastSlot = -1;
    QTreeWidgetItem *device = nullptr;
    moduleslot *deviceRecord = nullptr;
    for (int at = 0; at + RecordSize <= bytes.size(); at += RecordSize) {
        moduleslot *record = recordFromBytes(bytes.mid(at, RecordSize));
        QTreeWidgetItem *row;
        if (device && record->slot == lastSlot) {
            row = new QTreeWidgetItem(device);
            record->parentSlot = deviceRecord;
            deviceRecord->children.append(record);
        } else {
            row = new QTreeWidgetItem(treeWidget);
            row->setIcon(Name, QIcon(QLatin1String(kPresentIcon)));
            row->setText(Address, record->ip);
            row->setText(ScanPeriod, QString::number(quint32(record->scanTime)));
            lastSlot = record->slot;
            device = row;
            deviceRecord = record;
        }
        row->setData(Name, RecordRole, QVariant::fromValue<void *>(record));
        row->setText(Slot, QString::number(record->slot));
        row->setText(SubSlot, QString::number(record->subSlot));
        row->setText(Name, record->name);
        row->setText(InputLength, QString::number(record->inputLen));
        row->setText(OutputLength, QString::number(record->outputLen));
        records.append(record);
    }
    treeWidget->expandAll();
    return bytes.size();
}

QList<moduleslot *> IOutlinkForm::linkedDevices()
{
    QList<moduleslot *> devices;
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = treeWidget->topLevelItem(i);
        moduleslot *device = recordFromRow(row);
        device->typeCode = typeCodeOf(device->name);
        for (int k = 0; k < row->childCount(); ++k) {
            moduleslot *child = recordFromRow(row->child(k));
            child->typeCode = typeCodeOf(child->name);
            child->parentSlot = device;
            device->children.append(child);
        }
        devices.append(device);
    }
    return devices;
}

void IOutlinkForm::updateRowIcon(QTreeWidgetItem *row)
{
    const moduleslot *record = recordOf(row);
    if (!record)
        return;
    row->setIcon(Name, QIcon(QLatin1String(record->missing    ? kMissingIcon
                                           : record->modified ? kModifiedIcon
                                                              : kPresentIcon)));
}

bool IOutlinkForm::rowDiffers(const moduleslot *record, const QTreeWidgetItem *row) const
{
    return row->text(Address) != record->ip || row->text(ScanPeriod).toUInt() != quint32(record->scanTime) ||
           row->text(Name) != record->name || number(row, InputLength) != record->inputLen ||
           number(row, OutputLength) != record->outputLen;
}

void IOutlinkForm::checkAddresses()
{
    if (treeWidget->topLevelItemCount() == 0)
        return;
    const QBrush normal = treeWidget->topLevelItem(0)->background(Name);
    QMap<QString, QTreeWidgetItem *> unique;
    const QStringList own = attachedModule && attachedModule->kind == 0
                                ? static_cast<module *>(attachedModule)->ip.split(QLatin1Char('.'))
                                : QStringList();
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = treeWidget->topLevelItem(i);
        const QString address = row->text(Address);
        if (address.isEmpty()) {
            row->setBackground(Address, kDuplicate);
            if (own.size() >= 3)
                row->setText(Address, QStringList(own.mid(0, 3)).join(QLatin1Char('.')) + QLatin1Char('.') +
                                          row->text(Slot));
        } else if (QTreeWidgetItem *first = unique.take(address)) {
            first->setBackground(Address, kDuplicate);
            row->setBackground(Address, kDuplicate);
        } else {
            unique.insert(address, row);
        }
    }
    for (QTreeWidgetItem *row : qAsConst(unique))
        row->setBackground(Address, normal);
}

void IOutlinkForm::on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column)
{
    const moduleslot *record = recordOf(item);
    if (!record || record->parentSlot || (column != Address && column != ScanPeriod))
        return;
    auto *editor = new QLineEdit(item->text(column));
    editor->setStyleSheet(QStringLiteral("QLineEdit {border: 0.5px solid rgb(255, 255, 255)}"));
    const QString pattern = column == Address
                                ? QStringLiteral("((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)")
                                : QStringLiteral("[1-9]\\d{0,5}");
    editor->setValidator(new QRegExpValidator(QRegExp(pattern), editor));
    treeWidget->setCurrentItem(item, column);
    treeWidget->setItemWidget(item, column, editor);
    editor->setFocus();
    connect(editor, &QLineEdit::editingFinished, this, &IOutlinkForm::editingfinishslot);
}

void IOutlinkForm::editingfinishslot()
{
    QTreeWidgetItem *row = treeWidget->currentItem();
    const int column = treeWidget->currentColumn();
    auto *editor = row ? qobject_cast<QLineEdit *>(treeWidget->itemWidget(row, column)) : nullptr;
    if (!editor)
        return;
    const QString text = editor->text();
    disconnect(editor, nullptr, this, nullptr);
    treeWidget->removeItemWidget(row, column);
    if (!text.isEmpty())
        row->setText(column, text);
    moduleslot *record = recordOf(row);
    if (record && rowDiffers(record, row)) {
        record->modified = true;
        updateRowIcon(row);
        checkAddresses();
    }
}

void IOutlinkForm::show_menu()
{
    QMenu menu(treeWidget);
    menu.addAction(tr("删除"), this, &IOutlinkForm::delitem);
    menu.exec(QCursor::pos());
}

void IOutlinkForm::delitem()
{
    QTreeWidgetItem *row = treeWidget->currentItem();
    if (!row)
        return;
    QTreeWidgetItem *device = row->parent();
    delete row;
    if (device) {
        for (int k = 0; k < device->childCount(); ++k)
            device->child(k)->setText(SubSlot, QString::number(k + 1));
        if (moduleslot *record = recordOf(device); record && device->childCount() > 0)
            record->modified = true;
        updateRowIcon(device);
        return;
    }
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *other = treeWidget->topLevelItem(i);
        other->setText(Slot, QString::number(i + 1));
        for (int k = 0; k < other->childCount(); ++k)
            other->child(k)->setText(Slot, QString::number(i + 1));
    }
}
