#include "UploadDialog.h"

#include "ProgramUploader.h"
#include "TransferTree.h"

#include <frames/Framebase.h>
#include <online/link/PLCConnect.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

using TransferTree::rowFrame;
using TransferTree::rowPlc;

namespace {
constexpr int kFinishWaitMs = 3000;
constexpr int kFinishGraceMs = 1000;

// The frame's display path without its first part; its title when nothing is left.
QString configRowText(const Framebase *frame)
{
    QStringList parts = frame->displayPath().split(QLatin1Char('/'));
    parts.removeFirst();
    const QString text = parts.join(QLatin1Char('/'));
    return text.isEmpty() ? frame->title() : text;
}

// A thread still running is not destroyed under its worker: it leaves its
// parent and deletes itself when it ends.
void releaseThread(QThread *thread)
{
    if (!thread->wait(kFinishWaitMs))
        thread->wait(kFinishGraceMs);
    if (thread->isRunning())
        thread->setParent(nullptr);
}
} // namespace

UploadDialog::UploadDialog(PLC_Project *plc, int mode, QWidget *parent)
    : TransferDialog(parent)
{
    buildWindow();
    if (plc)
        addPlcRows(plc, mode);
}

UploadDialog::UploadDialog(ProjectMag *project, QWidget *parent)
    : TransferDialog(parent)
    , m_project(project)
{
    buildWindow();
    if (project) {
        for (PLC_Project *plc : project->plcs)
            addPlcRows(plc, 0);
    }
}

UploadDialog::~UploadDialog()
{
    // A worker that outlives the wait ends its walk after the step under way.
    emit abortWorkers();
    for (QThread *thread : qAsConst(m_threads)) {
        disconnect(thread, nullptr, this, nullptr);
        releaseThread(thread);
    }
}

void UploadDialog::buildWindow()
{
    setupWindow(tr("Upload"), QStringLiteral(":/ambrel/images/upload.png"),
                Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint, QSize(496, 299), QStringLiteral("State"),
                150);
    connect(m_start, &QPushButton::clicked, this, &UploadDialog::on_pushButton_start_clicked);
}

QTreeWidgetItem *UploadDialog::addItemRow(QTreeWidgetItem *parent, const QString &text)
{
    auto *row = new QTreeWidgetItem(parent);
    row->setText(0, text);
    row->setData(0, TransferTree::ObjectRole, parent->data(0, TransferTree::ObjectRole));
    m_tree->setItemWidget(row, 1, TransferTree::checkCell(m_tree, row, true, false));
    TransferTree::addStatusLabel(m_tree, row);
    return row;
}

void UploadDialog::addPlcRows(PLC_Project *plc, int mode)
{
    auto *row = new QTreeWidgetItem(m_tree);
    row->setText(0, plc->name);
    row->setData(0, TransferTree::ObjectRole, QVariant::fromValue(plc));
    m_tree->setItemWidget(row, 1, TransferTree::checkCell(m_tree, row, true, false));
    TransferTree::addProgressBar(m_tree, row);
    if (mode == 0 || mode == 1)
        addItemRow(row, tr("Program"))->setData(0, TransferTree::KeyRole, QStringLiteral("Program"));
    if (mode == 0 || mode == 2) {
        for (Framebase *frame : plc->frames()) {
            if (frame->isDownloadable())
                addItemRow(row, configRowText(frame))->setData(1, TransferTree::ObjectRole, QVariant::fromValue(frame));
        }
    }
    row->setExpanded(true);
}

void UploadDialog::on_pushButton_start_clicked()
{
    if (refuseWhileRunning())
        return;
    TransferTree::resetRows(m_tree);
    const QVector<PlcSteps> planned = checkPlcRows(
        [](PLC_Project *plc) { return plc->activeLink; },
        [](PLC_Project *plc, const TransferStep &step) {
            if (step.kind == TransferStep::Program)
                return qMax(0, plc->queryProgramFileSizes());
            return step.kind == TransferStep::Frame ? qMax(0, step.frame->queryDeviceFile()) : 0;
        });
    for (const PlcSteps &plan : planned) {
        PLCConnect *link = plan.plc->activeLink ? plan.plc->activeLink : plan.plc->configuredLink();
        if (!link)
            continue;
        auto *worker = new ProgramUploader(link, plan.plc, plan.steps);
        QThread *thread = workerThread(worker, link);
        connect(worker, &ProgramTransfer::finished, this, &UploadDialog::onUploadFinished);
        connect(this, &UploadDialog::abortWorkers, worker, &ProgramTransfer::abort, Qt::DirectConnection);
        m_threads.insert(plan.plc->name, thread);
        thread->start(QThread::InheritPriority);
        m_busy = true;
    }
}

void UploadDialog::showProgress(QTreeWidgetItem *plcRow, int bytes)
{
    if (auto *bar = qobject_cast<QProgressBar *>(m_tree->itemWidget(plcRow, 2)))
        bar->setValue(bytes);
}

void UploadDialog::onUploadFinished(PLC_Project *plc, bool, QString)
{
    if (!plc)
        return;
    const auto found = m_threads.find(plc->name);
    if (found != m_threads.end()) {
        QThread *thread = found.value();
        m_threads.erase(found);
        releaseThread(thread);
    }
    if (!m_threads.isEmpty())
        return;
    applyUploads();
    m_busy = false;
}

void UploadDialog::applyUploads()
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_tree->topLevelItem(i);
        if (!TransferTree::isChecked(row))
            continue;
        PLC_Project *plc = rowPlc(row);
        if (!plc) {
            row->setData(0, TransferTree::CheckRole, false);
            continue;
        }
        for (int j = 0; j < row->childCount(); ++j) {
            QTreeWidgetItem *child = row->child(j);
            if (!TransferTree::isChecked(child))
                continue;
            if (child->data(0, TransferTree::KeyRole).toString().contains(QLatin1String("Program")))
                plc->applyUploadedProject();
            else if (Framebase *frame = rowFrame(child))
                frame->applyUploadedData();
        }
    }
}

void UploadDialog::closeEvent(QCloseEvent *event)
{
    if (m_busy)
        event->ignore();
    else
        event->accept();
}

void UploadDialog::reject()
{
    // Escape while workers run would close the dialog before their uploads are applied.
    if (!m_busy)
        QDialog::reject();
}
