#include "TransferDialog.h"

#include "ProgramTransfer.h"
#include "TransferTree.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <online/link/PLCConnect.h>
#include <project/PLC_Project.h>

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

TransferDialog::TransferDialog(QWidget *parent)
    : QDialog(parent)
{
}

void TransferDialog::setupWindow(const QString &title, const QString &icon, Qt::WindowFlags flags, const QSize &size,
                                 const QString &stateHeader, int nameWidth)
{
    setWindowTitle(title);
    setWindowIcon(QIcon(icon));
    setWindowFlags(flags);
    resize(size);
    auto *layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget(this);
    TransferTree::setupTree(m_tree, {QStringLiteral("PLC"), QString(), stateHeader});
    m_tree->setColumnWidth(0, nameWidth);
    m_tree->setColumnWidth(1, 45);
    m_tree->setColumnWidth(2, 100);
    layout->addWidget(m_tree);
    auto *buttons = new QHBoxLayout;
    m_start = new QPushButton(tr("Start"), this);
    m_start->setObjectName(QStringLiteral("pushButton_start"));
    m_stop = new QPushButton(tr("Stop"), this);
    m_stop->setObjectName(QStringLiteral("pushButton_stop"));
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addStretch();
    layout->addLayout(buttons);
}

bool TransferDialog::refuseWhileRunning()
{
    if (m_threads.isEmpty())
        return false;
    ModernMessageBox::warning(this, tr("Busy"), tr("A download is already in progress."), QMessageBox::Ok);
    return true;
}

QVector<TransferDialog::PlcSteps>
TransferDialog::checkPlcRows(const std::function<PLCConnect *(PLC_Project *)> &linkOf,
                             const std::function<int(PLC_Project *, const TransferStep &)> &sizeOf)
{
    QVector<PlcSteps> passed;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_tree->topLevelItem(i);
        if (!TransferTree::isChecked(row))
            continue;
        PLC_Project *plc = TransferTree::rowPlc(row);
        if (!plc) {
            row->setData(0, TransferTree::CheckRole, false);
            continue;
        }
        const int rc = plc->checkDeviceIdentity(linkOf(plc));
        const bool answered = rc == 0 || rc == 8;
        if (!answered) {
            row->setExpanded(false);
            row->setData(0, TransferTree::CheckRole, false);
        }
        showMessage(row, rc);
        if (!answered)
            continue;
        PlcSteps planned{plc, TransferTree::checkedSteps(row)};
        int sum = 0;
        for (const TransferStep &step : qAsConst(planned.steps))
            sum += sizeOf(plc, step);
        if (auto *bar = qobject_cast<QProgressBar *>(m_tree->itemWidget(row, 2))) {
            bar->setRange(0, qMax(sum, 1));
            bar->setValue(0);
        }
        passed.append(planned);
    }
    return passed;
}

QThread *TransferDialog::workerThread(ProgramTransfer *worker, PLCConnect *link)
{
    auto *thread = new QThread(this);
    worker->moveToThread(thread);
    link->moveSocketsToThread(thread);
    connect(thread, &QThread::started, worker, &ProgramTransfer::start);
    connect(worker, &ProgramTransfer::progress, this, [this](PLC_Project *plc, int bytes) {
        if (QTreeWidgetItem *row = plcRow(plc))
            showProgress(row, bytes);
    });
    connect(worker, &ProgramTransfer::stepDone, this, [this](PLC_Project *plc, int index, int code) {
        if (QTreeWidgetItem *row = plcRow(plc))
            showMessage(row->child(index), code);
    });
    connect(worker, &ProgramTransfer::finished, thread, &QThread::quit, Qt::DirectConnection);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater, Qt::DirectConnection);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater, Qt::DirectConnection);
    connect(m_stop, &QPushButton::clicked, worker, &ProgramTransfer::abort, Qt::DirectConnection);
    return thread;
}

QTreeWidgetItem *TransferDialog::plcRow(const PLC_Project *plc) const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        if (TransferTree::rowPlc(m_tree->topLevelItem(i)) == plc)
            return m_tree->topLevelItem(i);
    }
    return nullptr;
}

void TransferDialog::showMessage(QTreeWidgetItem *item, int value)
{
    if (m_destroying || !item)
        return;
    TransferTree::showResult(m_tree, item, value);
}
