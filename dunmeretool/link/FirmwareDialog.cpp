#include "FirmwareDialog.h"

#include "ConnectionAddress.h"
#include "FirmwareFileForm.h"
#include "TCPThread.h"

#include <dunmeretool/model/module.h>
#include <dunmeretool/shell/TitleForm.h>
#include <dunmeretool/widgets/DialogStyle.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>

namespace {

constexpr int kRecordRole = Qt::UserRole + 1;

} // namespace

FirmwareDialog::FirmwareDialog(QWidget *parent) : QDialog(parent) { buildForm(); }

FirmwareDialog::~FirmwareDialog() { qDeleteAll(rows); }

void FirmwareDialog::buildForm()
{
    setObjectName(QStringLiteral("FirmwareDialog"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    resize(1026, 576);
    setStyleSheet(styledDialogSheet());
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(5);
    column->setContentsMargins(0, 0, 1, 1);
    auto *title = TitleForm::forDialog(this, "widget", QStringLiteral(":/new/prefix1/img/Firmware.png"), tr("固件升级"));
    title->setFixedHeight(30);
    column->addWidget(title);
    tableWidget = new QTableWidget(0, 5, this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setShowGrid(true);
    tableWidget->setHorizontalHeaderLabels({QString(), QStringLiteral("IP"), tr("模块名称"), tr("文件"), tr("进度")});
    const int widths[] = {30, 150, 150, 540, 100};
    for (int c = 0; c < 5; ++c)
        tableWidget->setColumnWidth(c, widths[c]);
    tableWidget->horizontalHeader()->setStyleSheet(headerSectionSheet());
    connect(tableWidget->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &FirmwareDialog::tablewidgetSectionClicked);
    column->addWidget(tableWidget);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    checkBox = new QCheckBox(tr("全部升级相同的固件"), this);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setMinimumWidth(40);
    checkBox->setMaximumWidth(130);
    buttons->addWidget(checkBox);
    pushButton = new QPushButton(tr("开始下载"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setMinimumHeight(40);
    buttons->addWidget(pushButton);
    column->addLayout(buttons);
    checkBox->setEnabled(false);
    pushButton->setEnabled(false);
    QMetaObject::connectSlotsByName(this);
}

void FirmwareDialog::setCouplers(const QList<module *> &couplers)
{
    collectRows();
    qDeleteAll(rows);
    rows.clear();
    for (module *coupler : couplers) {
        auto *record = new FirmwareRow;
        record->name = coupler->showName;
        record->address = coupler->connectionAddress();
        record->progress = tr("未下载");
        record->coupler = coupler;
        rows.append(record);
    }
    checkBox->setEnabled(!rows.isEmpty());
    pushButton->setEnabled(!rows.isEmpty());
    rebuildTable();
}

void FirmwareDialog::rebuildTable()
{
    for (FirmwareRow *record : qAsConst(rows)) {
        record->row = tableWidget->rowCount();
        tableWidget->insertRow(record->row);
        record->checkBox = new QCheckBox;
        record->checkBox->setChecked(record->checked);
        tableWidget->setCellWidget(record->row, 0, record->checkBox);
        auto *address = new QTableWidgetItem(record->address);
        address->setData(kRecordRole, QVariant::fromValue(static_cast<void *>(record)));
        tableWidget->setItem(record->row, 1, address);
        tableWidget->setItem(record->row, 2, new QTableWidgetItem(record->name));
        record->fileForm = new FirmwareFileForm;
        record->fileForm->setFilePath(record->filePath);
        tableWidget->setCellWidget(record->row, 3, record->fileForm);
        tableWidget->setItem(record->row, 4, new QTableWidgetItem(record->progress));
    }
}

void FirmwareDialog::collectRows()
{
    for (int r = tableWidget->rowCount() - 1; r >= 0; --r) {
        auto *record = static_cast<FirmwareRow *>(tableWidget->item(r, 1)->data(kRecordRole).value<void *>());
        record->checked = record->checkBox->isChecked();
        record->filePath = record->fileForm->filePath();
        record->progress = tableWidget->item(r, 4)->text();
        tableWidget->removeRow(r);
    }
}

void FirmwareDialog::tablewidgetSectionClicked(int column)
{
    if (column == 0) {
        collectRows();
        std::stable_sort(rows.begin(), rows.end(), [](const FirmwareRow *a, const FirmwareRow *b) {
            return a->checked && !b->checked;
        });
        rebuildTable();
    } else if (column == 2) {
        groupByName();
    } else if (column == 4) {
        groupByProgress();
    }
}

void FirmwareDialog::groupByName()
{
    collectRows();
    std::stable_sort(rows.begin(), rows.end(), [](const FirmwareRow *a, const FirmwareRow *b) { return a->name < b->name; });
    rebuildTable();
}

void FirmwareDialog::groupByProgress()
{
    collectRows();
    QMap<QString, QList<FirmwareRow *>> groups;
    for (FirmwareRow *record : qAsConst(rows))
        groups[record->progress].append(record);
    QStringList order = groups.keys();
    const auto failed = std::find_if(order.begin(), order.end(), [](const QString &t) { return t.contains(QStringLiteral("错误")); });
    if (failed != order.end())
        std::rotate(order.begin(), failed, failed + 1);
    const auto done = std::find_if(order.begin(), order.end(), [](const QString &t) { return t.contains(QStringLiteral("完成")); });
    if (done != order.end())
        std::rotate(done, done + 1, order.end());
    rows.clear();
    for (const QString &text : qAsConst(order))
        rows.append(groups.value(text));
    rebuildTable();
}

void FirmwareDialog::on_checkBox_stateChanged(int)
{
    if (tableWidget->rowCount() == 0)
        return;
    const QString path = static_cast<FirmwareFileForm *>(tableWidget->cellWidget(0, 3))->filePath();
    for (int r = 1; r < tableWidget->rowCount(); ++r)
        if (static_cast<QCheckBox *>(tableWidget->cellWidget(r, 0))->isChecked())
            static_cast<FirmwareFileForm *>(tableWidget->cellWidget(r, 3))->setFilePath(path);
}

void FirmwareDialog::on_pushButton_clicked()
{
    QList<QPair<FirmwareRow *, QString>> chosen;
    QStringList paths;
    for (FirmwareRow *record : qAsConst(rows)) {
        if (!record->coupler)
            continue;
        record->coupler->firmwareSelected = 0;
        if (!record->checkBox->isChecked() || record->fileForm->isPathEmpty())
            continue;
        const QString path = record->fileForm->filePath();
        chosen.append({record, path});
        if (!paths.contains(path))
            paths.append(path);
    }
    pushButton->setEnabled(false);
    reading = true;
    // Rows often share one file: each is read and parsed once, on a thread of the pool.
    auto read = [paths] {
        QHash<QString, PreparedFirmware> files;
        for (const QString &path : paths) {
            PreparedFirmware &file = files[path];
            if (!FirmwareFileForm::prepareFirmware(path, file.image, file.header, &file.refusal))
                file.image.clear();
        }
        return files;
    };
    reader.disconnect(this);
    connect(&reader, &QFutureWatcher<QHash<QString, PreparedFirmware>>::finished, this,
            [this, chosen] { startDownload(chosen, reader.result()); });
    reader.setFuture(QtConcurrent::run(read));
}

void FirmwareDialog::startDownload(const QList<QPair<FirmwareRow *, QString>> &chosen,
                                   const QHash<QString, PreparedFirmware> &files)
{
    reading = false;
    for (QList<module *> &group : firmwareGroups)
        group.clear();
    QStringList refused;
    for (const auto &[record, path] : chosen) {
        // A row the table dropped while the files were read, or a coupler gone, is sent nothing.
        if (!rows.contains(record) || !record->coupler)
            continue;
        module *coupler = record->coupler;
        const PreparedFirmware file = files.value(path);
        // A file that is no usable image sends nothing: that coupler keeps its firmware, the other rows go on.
        if (!file.refusal.isEmpty()) {
            tableWidget->item(record->row, 4)->setText(tr("文件错误"));
            tableWidget->item(record->row, 4)->setToolTip(file.refusal);
            refused << QStringLiteral("%1 (%2): %3: %4").arg(record->name, record->address, path, file.refusal);
            continue;
        }
        coupler->firmwareImage = file.image;
        coupler->firmwareHeader = file.header;
        coupler->firmwareSelected = 1;
        firmwareGroups[record->row % kWorkers].append(coupler);
    }
    for (const QList<module *> &group : firmwareGroups)
        startWorker(group);
    emit startdownsignal();
    // Said once the good rows are on their way.
    if (!refused.isEmpty())
        QMessageBox::information(this, tr("文件错误"), refused.join(QLatin1Char('\n')), QMessageBox::Ok);
}

void FirmwareDialog::startWorker(const QList<module *> &couplers)
{
    TCPThread *worker = TCPThread::startOnThread(couplers);
    connect(this, &FirmwareDialog::startdownsignal, worker, &TCPThread::DownFirmware);
    connect(worker, &TCPThread::SendCurIP, this, &FirmwareDialog::SetCurScanIP);
    connect(worker, &TCPThread::finished, this, &FirmwareDialog::Sancefinished);
    ++runningWorkers;
}

void FirmwareDialog::SetCurScanIP(const QString &moduleinfo)
{
    const QStringList parts = moduleinfo.split(QLatin1Char('#'));
    if (parts.size() < 2)
        return;
    // Whole addresses: a report for 192.168.1.1 is not one for 192.168.1.10.
    const QString key = normalisedAddress(parts.at(0));
    for (int r = 0; r < tableWidget->rowCount(); ++r)
        if (static_cast<QCheckBox *>(tableWidget->cellWidget(r, 0))->isChecked()
            && normalisedAddress(tableWidget->item(r, 1)->text()) == key)
            tableWidget->item(r, 4)->setText(parts.at(1));
}

void FirmwareDialog::Sancefinished()
{
    // The start button waits for the last of the workers.
    if (--runningWorkers == 0)
        pushButton->setEnabled(true);
}

void FirmwareDialog::reject()
{
    if (isUpgrading()) {
        QMessageBox::information(this, tr("提示"), tr("固件升级进行中，请等待完成"), QMessageBox::Ok);
        return;
    }
    QDialog::reject();
}
