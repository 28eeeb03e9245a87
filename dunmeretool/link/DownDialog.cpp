#include "DownDialog.h"

#include "ConnAddrDialog.h"
#include "ConnectionAddress.h"
#include "TCPThread.h"
#include "uartthread.h"

#include <dunmeretool/model/module.h>
#include <dunmeretool/shell/TitleForm.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QScreen>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidgetItem *fixedItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

DownDialog::DownDialog(QWidget *parent) : QDialog(parent) { buildForm(); }

void DownDialog::buildForm()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(480, 528);
    setObjectName(QStringLiteral("DownDialog"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(2);
    auto *title = TitleForm::forDialog(this, "widget", QStringLiteral(":/new/prefix1/img/down.png"), tr("下载参数"));
    title->setMinimumHeight(30);
    column->addWidget(title);
    tableWidget = new QTableWidget(this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    column->addWidget(tableWidget);
    pushButton = new QPushButton(tr("开始下载"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    column->addWidget(pushButton);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setValue(0);
    column->addWidget(progressBar);
    column->setContentsMargins(1, 1, 1, 1);
    setStyleSheet(QStringLiteral("QDialog {  border: 1px solid %1;  background-color: %2;}")
                      .arg(QStringLiteral("#004098"), QStringLiteral("#F5F5F5")));

    tableWidget->setColumnCount(4);
    tableWidget->setHorizontalHeaderLabels({QString(), tr("模块"), tr("连接"), tr("状态")});
    tableWidget->setShowGrid(true);
    tableWidget->verticalHeader()->hide();
    tableWidget->verticalHeader()->setDefaultSectionSize(28);
    tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tableWidget->setFrameShape(QFrame::StyledPanel);
    tableWidget->setFrameShadow(QFrame::Plain);
    tableWidget->setLineWidth(1);
    tableWidget->setMidLineWidth(0);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setStyleSheet(
        QStringLiteral("QTableWidget {  background-color: %1;  gridline-color: %2;  border: 1px solid %2;  outline: 0;}"
                       "QTableWidget::item {  border: none;  color: #000000;  padding-left: 4px;  padding-right: 4px;}"
                       "QTableWidget::item:selected {  background-color: #D6E4F5;  color: #000000;}"
                       "QHeaderView::section {  background-color: #FFFFFF;  color: #000000;  padding: 4px;  border: "
                       "none;  border-right: 1px solid %2;  border-bottom: 1px solid %2;}")
            .arg(QStringLiteral("#F5F5F5"), QStringLiteral("#B0C4DE")));
    QHeaderView *header = tableWidget->horizontalHeader();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(36);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, 44);
    // The module's name and the state show whole (a station's differing modules lengthen both); the
    // connection takes the rest.
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    connect(tableWidget, &QTableWidget::cellClicked, this, &DownDialog::onConnCellClicked);
    QMetaObject::connectSlotsByName(this);
}

void DownDialog::setCouplers(const QList<module *> &couplers)
{
    tableWidget->setRowCount(0);
    rows.clear();
    for (module *coupler : couplers) {
        DownRow row;
        row.checkBox = new QCheckBox;
        row.checkBox->setChecked(true);
        row.checkBox->setStyleSheet(QStringLiteral("QCheckBox{ margin-left: 10px; }"));
        row.coupler = coupler;
        row.address = coupler->connectionAddress().simplified();
        if (row.address.isEmpty())
            row.address = QStringLiteral("0.0.0.0");
        row.row = tableWidget->rowCount();
        tableWidget->insertRow(row.row);
        tableWidget->setCellWidget(row.row, 0, row.checkBox);
        QTableWidgetItem *name =
            fixedItem(coupler->showName + (coupler->online ? QStringLiteral(" ") + tr("(在线)") : QString()));
        if (!coupler->stationDifference.isEmpty()) {
            name->setText(name->text() + QStringLiteral(" ") + tr("(站点模块不同)"));
            name->setToolTip(coupler->stationDifference);
        }
        tableWidget->setItem(row.row, 1, name);
        tableWidget->setItem(row.row, 2, fixedItem(row.address));
        tableWidget->setItem(row.row, 3, fixedItem(tr("未下载")));
        rows.append(row);
    }
    fitToTable();
}

void DownDialog::fitToTable()
{
    QHeaderView *header = tableWidget->horizontalHeader();
    // The stretched connection column at the width of its longest address, with the cells' padding.
    int connection = header->sectionSizeHint(2);
    for (int r = 0; r < tableWidget->rowCount(); ++r) {
        if (const QTableWidgetItem *cell = tableWidget->item(r, 2))
            connection = qMax(connection, tableWidget->fontMetrics().horizontalAdvance(cell->text()) + 16);
    }
    int needed = connection;
    for (int c = 0; c < tableWidget->columnCount(); ++c) {
        if (c != 2)
            needed += header->sectionSize(c);
    }
    // The table spans the dialog but for its frame and the dialog's one-pixel margins.
    const int target = needed + 2 * tableWidget->frameWidth() + 2;
    if (target <= width())
        return;
    const QScreen *shown = screen();
    resize(shown ? qMin(target, shown->availableGeometry().width()) : target, height());
}

void DownDialog::onConnCellClicked(int row, int column)
{
    if (column != 2 || !pushButton->isEnabled())
        return;
    for (DownRow &entry : rows) {
        if (entry.row != row)
            continue;
        if (!entry.coupler)
            return;
        ConnAddrDialog dialog(entry.address, this);
        if (dialog.exec() == QDialog::Accepted) {
            entry.address = dialog.address();
            tableWidget->item(row, 2)->setText(entry.address);
        }
        tableWidget->clearSelection();
        return;
    }
}

void DownDialog::setIdle(bool idle)
{
    pushButton->setEnabled(idle);
    tableWidget->setEnabled(idle);
}

void DownDialog::on_pushButton_clicked()
{
    for (const DownRow &row : qAsConst(rows))
        if (row.coupler)
            applyAddress(row.coupler, row.address);
    downloadList.clear();
    int count = 0;
    for (const DownRow &row : qAsConst(rows)) {
        if (!row.coupler)
            continue;
        row.coupler->downloadSelected = row.checkBox->isChecked() ? 1 : 0;
        if (row.checkBox->isChecked()) {
            downloadList.append(row.coupler);
            ++count;
        }
    }
    progressBar->setRange(0, count);
    progressBar->setValue(0);
    if (count == 0) {
        setIdle(true);
        return;
    }
    setIdle(false);
    startDownload();
}

void DownDialog::markNotConfigured(const module *coupler)
{
    for (const DownRow &row : qAsConst(rows))
        if (row.coupler == coupler)
            tableWidget->item(row.row, 3)->setText(tr("未配置连接"));
}

void DownDialog::startDownload()
{
    QList<module *> network;
    for (module *coupler : qAsConst(downloadList)) {
        if (!coupler)
            continue;
        if (coupler->connesttype == modulebase::CONNEST_UART) {
            const QString port = coupler->uartcom.simplified();
            if (port.isEmpty()) {
                markNotConfigured(coupler);
                continue;
            }
            uartthread worker(port);
            connect(&worker, &uartthread::SendCurstate, this, &DownDialog::SetCurScanIP);
            worker.downloadParameters(coupler->parameterBlock());
        } else if (isUnsetAddress(coupler->connectionAddress())) {
            markNotConfigured(coupler);
        } else {
            network.append(coupler);
        }
    }
    if (network.isEmpty()) {
        setIdle(true);
        return;
    }
    startNetworkWorker(network);
}

void DownDialog::startNetworkWorker(const QList<module *> &network)
{
    TCPThread *worker = TCPThread::startOnThread(network);
    connect(worker, &TCPThread::SendCurIP, this, &DownDialog::SetCurScanIP);
    connect(worker, &TCPThread::finished, this, &DownDialog::Sancefinished);
    connect(this, &DownDialog::startdownsignal, worker, &TCPThread::DownParamter);
    networkRunning = true;
    emit startdownsignal();
    // One worker per start: the next start makes its own.
    disconnect(this, &DownDialog::startdownsignal, worker, &TCPThread::DownParamter);
}

void DownDialog::SetCurScanIP(const QString &moduleinfo)
{
    const QStringList parts = moduleinfo.split(QLatin1Char('#'));
    if (parts.size() < 2)
        return;
    // Whole addresses: a report for 192.168.1.1 is not one for 192.168.1.10.
    const QString key = normalisedAddress(parts.at(0));
    for (const DownRow &row : qAsConst(rows)) {
        if (!row.checkBox->isChecked())
            continue;
        if (normalisedAddress(tableWidget->item(row.row, 2)->text()) == key || normalisedAddress(row.address) == key) {
            // The block went out for the modules the tool holds, not those the station reported.
            const bool differs = row.coupler && !row.coupler->stationDifference.isEmpty();
            tableWidget->item(row.row, 3)->setText(differs ? parts.at(1) + QStringLiteral(" ") + tr("(站点模块不同)")
                                                           : parts.at(1));
            tableWidget->item(row.row, 3)->setToolTip(differs ? row.coupler->stationDifference : QString());
            fitToTable();
            progressBar->setValue(progressBar->value() + 1);
        }
    }
}

void DownDialog::Sancefinished()
{
    networkRunning = false;
    setIdle(true);
}

void DownDialog::reject()
{
    if (networkRunning) {
        QMessageBox::information(this, tr("提示"), tr("下载进行中，请等待完成"), QMessageBox::Ok);
        return;
    }
    QDialog::reject();
}
