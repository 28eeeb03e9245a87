#include "IOlinkDevicelistDialog.h"

#include "LinkedDeviceRows.h"

#include <dunmeretool/model/moduleslot.h>
#include <dunmeretool/shell/CatalogInfoForm.h>
#include <dunmeretool/shell/TitleForm.h>
#include <dunmeretool/shell/TreeWidgetBase.h>
#include <dunmeretool/widgets/DialogStyle.h>

#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>

using namespace LinkedDeviceRows;

namespace {

const QColor kDuplicate(0xB0, 0xC4, 0xDE);

QTreeWidget *catalogueTree(const QString &header, const char *name)
{
    auto *tree = new QTreeWidget;
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderLabels({header});
    return tree;
}

} // namespace

IOlinkDevicelistDialog::IOlinkDevicelistDialog(QWidget *parent)
    : QDialog(parent), treeWidget(new TreeWidgetBase), treeWidgetsrc(catalogueTree(tr("模块"), "treeWidgetsrc")),
      treeWidget_sub(catalogueTree(tr("子模块"), "treeWidget_sub")), widget_info(new CatalogInfoForm),
      buttonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
{
    setObjectName(QStringLiteral("IOlinkDevicelistDialog"));
    setWindowTitle(tr("编辑模块"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    resize(1024, 619);
    setStyleSheet(styledDialogSheet());
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setStyleSheet(QStringLiteral("background-color: rgb(212,210,207);"));
    treeWidget->setColumnCount(ColumnCount);
    treeWidget->setHeaderLabels({tr("模块名称"), tr("槽"), tr("子槽"), tr("IP地址"), tr("输入长度"), tr("输出长度"),
                                 tr("扫描时间")});
    treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    treeWidgetsrc->setMaximumWidth(180);
    treeWidgetsrc->expandAll();
    widget_info->setObjectName(QStringLiteral("widget_info"));
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("取消"));

    auto *title = TitleForm::forDialog(this, "widget", QString(), windowTitle());
    auto *catalogue = new QSplitter(Qt::Vertical);
    catalogue->setObjectName(QStringLiteral("splitter"));
    catalogue->addWidget(treeWidgetsrc);
    catalogue->addWidget(treeWidget_sub);
    catalogue->addWidget(widget_info);
    catalogue->setStretchFactor(0, 5);
    catalogue->setStretchFactor(2, 2);
    auto *split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("splitter_2"));
    split->addWidget(treeWidget);
    split->addWidget(catalogue);
    split->setStretchFactor(0, 1);
    auto *grid = new QGridLayout(this);
    grid->setVerticalSpacing(1);
    grid->setContentsMargins(6, 0, 6, 6);
    grid->addWidget(title, 0, 0);
    grid->addWidget(split, 1, 0);
    grid->addWidget(buttonBox, 2, 0);
    // Each head is shown whole, in either language, in the font the dialog's style sheet gives it.
    treeWidget->header()->ensurePolished();
    const int widths[] = {140, 50, 50, 120, 80, 80, 80};
    for (int column = 0; column < ColumnCount; ++column)
        treeWidget->setColumnWidth(column, qMax(widths[column], treeWidget->header()->sectionSizeHint(column)));

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(treeWidget, &QWidget::customContextMenuRequested, this, &IOlinkDevicelistDialog::showmenu);
    connect(treeWidget, &QTreeWidget::itemClicked, this, &IOlinkDevicelistDialog::on_treeWidget_itemClicked);
    connect(treeWidget, &QTreeWidget::itemDoubleClicked, this, &IOlinkDevicelistDialog::on_treeWidget_itemDoubleClicked);
    connect(treeWidgetsrc, &QTreeWidget::itemClicked, this, &IOlinkDevicelistDialog::on_treeWidgetsrc_itemClicked);
    connect(treeWidgetsrc, &QTreeWidget::itemDoubleClicked, this,
            &IOlinkDevicelistDialog::on_treeWidgetsrc_itemDoubleClicked);
    connect(treeWidget_sub, &QTreeWidget::itemDoubleClicked, this,
            &IOlinkDevicelistDialog::on_treeWidget_sub_itemDoubleClicked);
}

IOlinkDevicelistDialog::~IOlinkDevicelistDialog() { qDeleteAll(given); }

void IOlinkDevicelistDialog::setDevices(const QList<moduleslot *> &devices)
{
    given += devices;
    for (moduleslot *device : devices) {
        QTreeWidgetItem *row = addDevice(treeWidget, device);
        attach(row, device);
        row->setExpanded(true);
    }
    for (int i = devices.size(); i < TableRows; ++i)
        new QTreeWidgetItem(treeWidget);
    if (devices.size() < TableRows)
        treeWidget->setCurrentItem(treeWidget->topLevelItem(devices.size()));
}

void IOlinkDevicelistDialog::setCatalog(const QMap<QString, moduleslot *> &devicesByName)
{
    catalog = devicesByName;
    fillCatalogTree();
}

void IOlinkDevicelistDialog::fillCatalogTree()
{
    for (moduleslot *record : qAsConst(catalog)) {
        if (record->parentSlot)
            continue;
        auto *item = new QTreeWidgetItem(treeWidgetsrc, {record->name});
        attach(item, record);
    }
}

QList<moduleslot *> IOlinkDevicelistDialog::devices() const { return recordsFromRows(treeWidget, true); }

void IOlinkDevicelistDialog::checkAddresses() { markDuplicateAddresses(treeWidget, kDuplicate, nullptr); }

void IOlinkDevicelistDialog::showSubmodules(const QList<moduleslot *> &list)
{
    treeWidget_sub->clear();
    for (moduleslot *record : list)
        attach(new QTreeWidgetItem(treeWidget_sub, {record->name}), record);
}

void IOlinkDevicelistDialog::on_treeWidgetsrc_itemClicked(QTreeWidgetItem *item)
{
    if (const moduleslot *record = recordOf(item)) {
        showSubmodules(record->children);
        widget_info->showEntry(record);
    }
}

QTreeWidgetItem *IOlinkDevicelistDialog::chosenRow()
{
    QTreeWidgetItem *row = treeWidget->currentItem();
    if (!row)
        QMessageBox::information(this, tr("提示"), tr("鼠标选择需要插入或者替换的行"), QMessageBox::Ok);
    return row;
}

void IOlinkDevicelistDialog::on_treeWidgetsrc_itemDoubleClicked(QTreeWidgetItem *item)
{
    const moduleslot *p = recordOf(item);
    QTreeWidgetItem *row = p ? chosenRow() : nullptr;
    if (!row)
        return;
    const int index = row->parent() ? row->parent()->indexOfChild(row) : treeWidget->indexOfTopLevelItem(row);
    row->setText(Name, p->name);
    row->setText(Slot, QString::number(index + 1));
    row->setText(SubSlot, QString::number(p->subSlot));
    row->setText(InputLength, QString::number(p->inputLen));
    row->setText(OutputLength, QString::number(p->outputLen));
    row->setText(Address, p->ip);
    row->setText(ScanPeriod, QString::number(quint32(p->scanTime)));
}

void IOlinkDevicelistDialog::on_treeWidget_sub_itemDoubleClicked(QTreeWidgetItem *item)
{
    QTreeWidgetItem *row = chosenRow();
    const moduleslot *q = recordOf(item);
    if (!row || !q)
        return;
    QTreeWidgetItem *device = row->parent() ? row->parent() : row;
    const int count = device->childCount();
    if (q->parentSlot && count >= q->parentSlot->maxSlotNum) {
        QMessageBox::information(this, tr("提示"), tr("超过了最大子槽数量"), QMessageBox::Ok);
        return;
    }
    moduleslot shown(q);
    shown.slot = device->text(Slot).toInt();
    shown.subSlot = count + 1;
    showSubmodule(new QTreeWidgetItem(device), &shown);
    device->setExpanded(true);
}

void IOlinkDevicelistDialog::on_treeWidget_itemClicked(QTreeWidgetItem *item)
{
    const moduleslot *device = catalog.value(item->text(Name));
    if (device)
        showSubmodules(device->children);
    else if (!item->parent())
        treeWidget_sub->clear();
}

void IOlinkDevicelistDialog::on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column)
{
    openEditor(treeWidget, item, column, [this] { TableWidgetItemEditingFinishSlot(); });
}

void IOlinkDevicelistDialog::TableWidgetItemEditingFinishSlot()
{
    if (closeEditor(treeWidget))
        checkAddresses();
}

void IOlinkDevicelistDialog::showmenu()
{
    QMenu menu(treeWidget);
    menu.addAction(tr("删除"), this, &IOlinkDevicelistDialog::delitem);
    menu.exec(QCursor::pos());
}

void IOlinkDevicelistDialog::delitem()
{
    QTreeWidgetItem *device = deleteCurrentRow(treeWidget, true);
    if (moduleslot *record = recordOf(device); record && device->childCount() > 0)
        record->modified = true;
}
