#include "IOutlinkForm.h"

#include "IOlinkDevicelistDialog.h"
#include "LinkedDeviceRows.h"
#include "LinkedDeviceScan.h"

#include <dunmeretool/link/SCANDialog.h>
#include <dunmeretool/model/ToolSettings.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/model/moduleslot.h>
#include <dunmeretool/model/submodule.h>
#include <dunmeretool/pages/modbus/LittleEndian.h>
#include <dunmeretool/shell/TreeWidgetBase.h>

#include <QCursor>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace LinkedDeviceRows;

namespace {

const QColor kDuplicate(0xEE, 0x63, 0x63);
const char *const kScanGroup = "ioutlink_scanip";

void putLittleEndian(QByteArray &bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

int number(const QTreeWidgetItem *row, int column) { return row->text(column).toInt(); }

// The stored end of the scan range, or the dialog's own when none is stored.
QString storedAddress(const char *key, const QString &fallback)
{
    QString value;
    readToolSetting(QLatin1String(kScanGroup), QLatin1String(key), value);
    QHostAddress address;
    return address.setAddress(value) && address.protocol() == QAbstractSocket::IPv4Protocol ? value : fallback;
}

} // namespace

IOutlinkForm::IOutlinkForm(QWidget *parent)
    : menubase(parent), treeWidget(new TreeWidgetBase), pushButton(new QPushButton), pushButton_3(new QPushButton),
      label_count(new QLabel), countTimer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Form"));
    resize(1026, 508);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setStyleSheet(QStringLiteral("background-color: rgb(245, 245, 245);"));
    treeWidget->setColumnCount(ColumnCount);
    treeWidget->setColumnWidth(Name, 180);
    treeWidget->setColumnWidth(Address, 130);
    treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton_3->setObjectName(QStringLiteral("pushButton_3"));
    label_count->setObjectName(QStringLiteral("label_count"));
    countTimer->setSingleShot(true);
    countTimer->setInterval(0);
    connect(countTimer, &QTimer::timeout, this, &IOutlinkForm::showCount);
    QAbstractItemModel *rows = treeWidget->model();
    for (auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(rows, change, countTimer, qOverload<>(&QTimer::start));
    connect(rows, &QAbstractItemModel::modelReset, countTimer, qOverload<>(&QTimer::start));
    retranslatePage(0);
    auto *column = new QVBoxLayout;
    for (QPushButton *button : {pushButton, pushButton_3}) {
        button->setMinimumSize(100, 40);
        column->addWidget(button);
    }
    column->addStretch();
    auto *list = new QVBoxLayout;
    list->addWidget(treeWidget, 1);
    list->addWidget(label_count);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(list, 1);
    layout->addLayout(column);

    connect(treeWidget, &QWidget::customContextMenuRequested, this, &IOutlinkForm::show_menu);
    connect(treeWidget, &QTreeWidget::itemDoubleClicked, this, &IOutlinkForm::on_treeWidget_itemDoubleClicked);
    connect(pushButton, &QPushButton::clicked, this, &IOutlinkForm::on_pushButton_clicked);
    connect(pushButton_3, &QPushButton::clicked, this, &IOutlinkForm::on_pushButton_3_clicked);
    if (!catalogue.loadSublistMap())
        QMessageBox::critical(nullptr, tr("错误"), QStringLiteral("Missing file"), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes);
}

IOutlinkForm::~IOutlinkForm() { clearRecords(); }

void IOutlinkForm::retranslatePage(int)
{
    setPageTitle(tr("级联设备"));
    treeWidget->setHeaderLabels({tr("模块名称"), tr("槽"), tr("子槽"), tr("IP地址"), tr("输入长度"), tr("输出长度"),
                                 tr("扫描周期")});
    pushButton->setText(tr("扫描子模块"));
    pushButton_3->setText(tr("编辑模块"));
    showCount();
}

void IOutlinkForm::showCount()
{
    int submodules = 0;
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i)
        submodules += treeWidget->topLevelItem(i)->childCount();
    label_count->setText(tr("%1，%2").arg(tr("%n 个设备", nullptr, treeWidget->topLevelItemCount()),
                                         tr("%n 个子模块", nullptr, submodules)));
}

void IOutlinkForm::clearRecords()
{
    for (moduleslot *record : qAsConst(records))
        if (!record->parentSlot)
            delete record;
    records.clear();
    qDeleteAll(madeRecords);
    madeRecords.clear();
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

void IOutlinkForm::commitRows()
{
    clearRecords();
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *device = treeWidget->topLevelItem(i);
        moduleslot *record = recordFromRow(device);
        attach(device, record);
        setIcon(device, PresentIcon);
        records.append(record);
        for (int k = 0; k < device->childCount(); ++k) {
            moduleslot *child = recordFromRow(device->child(k));
            child->parentSlot = record;
            record->children.append(child);
            attach(device->child(k), child);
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

int IOutlinkForm::submoduleShare(const modulebase &entry)
{
    if (entry.kind != 0)
        return 0;
    int share = 0;
    for (const submodule *sub : qAsConst(static_cast<const module &>(entry).submodules))
        share += qMax(sub->paramLen, 0);
    return share;
}

int IOutlinkForm::tableShare(const modulebase *entry, const QByteArray &block)
{
    // On a coupler the records would otherwise swallow the sub-modules' bytes
    // and hand them back as devices; only whole records are the page's there.
    if (!entry || entry->kind != 0)
        return block.size();
    const int available = qMax(int(block.size()) - submoduleShare(*entry), 0);
    return available - available % RecordSize;
}

int IOutlinkForm::setParameterData(const QByteArray &block)
{
    // The coupler hands the page its own share only; a partial record is none.
    const bool onCoupler = attachedModule && attachedModule->kind == 0;
    const QByteArray bytes = onCoupler ? block.left(block.size() - block.size() % RecordSize) : block;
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
            showSubmodule(row, record);
        } else {
            row = new QTreeWidgetItem(treeWidget);
            setIcon(row, PresentIcon);
            showDevice(row, record);
            lastSlot = record->slot;
            device = row;
            deviceRecord = record;
        }
        attach(row, record);
        records.append(record);
    }
    treeWidget->expandAll();
    return bytes.size();
}

QList<moduleslot *> IOutlinkForm::linkedDevices()
{
    const QList<moduleslot *> devices = recordsFromRows(treeWidget, false);
    for (moduleslot *device : devices) {
        device->typeCode = typeCodeOf(device->name);
        for (moduleslot *child : qAsConst(device->children))
            child->typeCode = typeCodeOf(child->name);
    }
    return devices;
}

bool IOutlinkForm::rowDiffers(const moduleslot *record, const QTreeWidgetItem *row) const
{
    return row->text(Address) != record->ip || row->text(ScanPeriod).toUInt() != quint32(record->scanTime) ||
           row->text(Name) != record->name || number(row, InputLength) != record->inputLen ||
           number(row, OutputLength) != record->outputLen;
}

void IOutlinkForm::checkAddresses()
{
    const QStringList own = attachedModule && attachedModule->kind == 0
                                ? static_cast<module *>(attachedModule)->ip.split(QLatin1Char('.'))
                                : QStringList();
    markDuplicateAddresses(treeWidget, kDuplicate, [&own](QTreeWidgetItem *row) {
        if (own.size() >= 3)
            row->setText(Address,
                         QStringList(own.mid(0, 3)).join(QLatin1Char('.')) + QLatin1Char('.') + row->text(Slot));
    });
}

void IOutlinkForm::on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column)
{
    const moduleslot *record = recordOf(item);
    if (!record || record->parentSlot)
        return;
    openEditor(treeWidget, item, column, [this] { editingfinishslot(); });
}

void IOutlinkForm::editingfinishslot()
{
    QTreeWidgetItem *row = closeEditor(treeWidget);
    moduleslot *record = recordOf(row);
    if (record && rowDiffers(record, row)) {
        record->modified = true;
        updateIcon(row);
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
    if (QTreeWidgetItem *device = deleteCurrentRow(treeWidget, false)) {
        if (moduleslot *record = recordOf(device); record && device->childCount() > 0)
            record->modified = true;
        updateIcon(device);
    }
}

void IOutlinkForm::additem(bool)
{
    IOlinkDevicelistDialog dialog(this);
    dialog.setDevices({});
    dialog.exec();
}

void IOutlinkForm::getmoduleinfoPrm(const QByteArray &) {}

void IOutlinkForm::startnewscan(const QString &) {}

void IOutlinkForm::loadDeviceList()
{
    if (attachedModule)
        catalogue.loadDeviceList(attachedModule->folder, attachedModule->name);
}

void IOutlinkForm::on_pushButton_clicked()
{
    SCANDialog dialog;
    LinkedDeviceScan scan(treeWidget, catalogue, madeRecords);
    connect(&dialog, &SCANDialog::Sendmodule, this, [&scan](const QByteArray &reply) { scan.apply(reply); });
    loadDeviceList();
    dialog.setScanRange(storedAddress("StartIP", dialog.startAddress()), storedAddress("EndIP", dialog.endAddress()));
    dialog.exec();
    scan.markMissing();
    writeToolSetting(QLatin1String(kScanGroup), QStringLiteral("StartIP"), dialog.startAddress());
    writeToolSetting(QLatin1String(kScanGroup), QStringLiteral("EndIP"), dialog.endAddress());
}

void IOutlinkForm::on_pushButton_3_clicked()
{
    IOlinkDevicelistDialog dialog;
    dialog.setDevices(recordsFromRows(treeWidget, false));
    loadDeviceList();
    dialog.setCatalog(catalogue.devices);
    if (dialog.exec() == QDialog::Accepted)
        mergeDevices(dialog.devices());
}

void IOutlinkForm::mergeDevices(QList<moduleslot *> devices)
{
    int i = 0;
    while (i < treeWidget->topLevelItemCount()) {
        QTreeWidgetItem *row = treeWidget->topLevelItem(i);
        if (devices.isEmpty()) {
            delete row;
            continue;
        }
        moduleslot *const r = recordOf(row);
        const auto changed = [r, row] {
            if (r) {
                r->modified = true;
                updateIcon(row);
            }
        };
        const std::unique_ptr<moduleslot> s(devices.takeFirst());
        showDevice(row, s.get());
        if (r && rowDiffers(r, row))
            changed();
        for (int j = 0; j < row->childCount();) {
            if (s->children.isEmpty()) {
                delete row->child(j);
                changed();
                continue;
            }
            const std::unique_ptr<moduleslot> e(s->children.takeFirst());
            showSubmodule(row->child(j), e.get());
            const moduleslot *before = r ? r->children.value(j) : nullptr;
            if (!before || before->name != e->name || before->inputLen != e->inputLen ||
                before->outputLen != e->outputLen)
                changed();
            ++j;
        }
        if (!s->children.isEmpty()) {
            changed();
            for (const moduleslot *e : qAsConst(s->children))
                showSubmodule(new QTreeWidgetItem(row), e);
        }
        row->setExpanded(true);
        ++i;
    }
    for (moduleslot *s : qAsConst(devices)) {
        QTreeWidgetItem *row = addDevice(treeWidget, s);
        attach(row, s);
        setIcon(row, AddedIcon);
        row->setExpanded(true);
        madeRecords.append(s);
    }
    checkAddresses();
}
