#include "UploadDialog.h"

#include "ProgramUploader.h"
#include "TransferTree.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/Framebase.h>
#include <online/link/PLCConnect.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kFinishWaitMs = 3000;
constexpr int kFinishGraceMs = 1000;

PLC_Project *rowPlc(const QTreeWidgetItem *row)
{
    return row->data(0, TransferTree::ObjectRole).value<PLC_Project *>();
}

Framebase *rowFrame(const QTreeWidgetItem *row)
{
    return row->data(1, TransferTree::ObjectRole).value<Framebase *>();
}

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
    : QDialog(parent)
{
    setupWindow();
    if (plc)
        addPlcRows(plc, mode);
}

UploadDialog::UploadDialog(ProjectMag *project, QWidget *parent)
    : QDialog(parent)
    , m_project(project)
{
    setupWindow();
    if (project) {
        for (PLC_Project *plc : project->plcs)
            addPlcRows(plc, 0);
    }
}

UploadDialog::~UploadDialog()
{
    // A worker that outlives the wait must not read the rows of this dialog afterwards.
    emit abortWorkers();
    for (QThread *thread : qAsConst(m_threads)) {
        disconnect(thread, nullptr, this, nullptr);
        releaseThread(thread);
    }
}

void UploadDialog::setupWindow()
{
    setWindowTitle(tr("Upload"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/upload.png")));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(496, 299);
    auto *layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget(this);
    TransferTree::setupTree(m_tree, {QStringLiteral("PLC"), QString(), QStringLiteral("State")});
    m_tree->setColumnWidth(0, 150);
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
    if (!m_threads.isEmpty()) {
        ModernMessageBox::warning(this, tr("Busy"), tr("A download is already in progress."), QMessageBox::Ok);
        return;
    }
    TransferTree::resetRows(m_tree);
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_tree->topLevelItem(i);
        if (!TransferTree::isChecked(row))
            continue;
        PLC_Project *plc = rowPlc(row);
        if (!plc) {
            row->setData(0, TransferTree::CheckRole, false);
            continue;
        }
        const int rc = plc->checkDeviceIdentity(plc->activeLink);
        if (rc != 0 && rc != 8) {
            row->setExpanded(false);
            row->setData(0, TransferTree::CheckRole, false);
        }
        showMessage(row, rc);
        if (rc != 0 && rc != 8)
            continue;
        int sum = 0;
        for (int j = 0; j < row->childCount(); ++j) {
            QTreeWidgetItem *child = row->child(j);
            if (!TransferTree::isChecked(child))
                continue;
            if (child->data(0, TransferTree::KeyRole).toString() == QLatin1String("Program"))
                sum += qMax(0, plc->queryProgramFileSizes());
            else if (Framebase *frame = rowFrame(child))
                sum += qMax(0, frame->queryDeviceFile());
        }
        if (auto *bar = qobject_cast<QProgressBar *>(m_tree->itemWidget(row, 2))) {
            bar->setRange(0, qMax(sum, 1));
            bar->setValue(0);
        }
    }
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_tree->topLevelItem(i);
        PLC_Project *plc = rowPlc(row);
        if (!TransferTree::isChecked(row) || !plc)
            continue;
        PLCConnect *link = plc->activeLink ? plc->activeLink : plc->configuredLink();
        if (!link)
            continue;
        auto *thread = new QThread(this);
        auto *worker = new ProgramUploader(link, row);
        worker->moveToThread(thread);
        link->moveSocketsToThread(thread);
        connect(thread, &QThread::started, worker, &ProgramUploader::start);
        connect(worker, &ProgramUploader::Progress, this, &UploadDialog::onUploadProgress);
        connect(worker, &ProgramUploader::Finished, this, &UploadDialog::onUploadFinished);
        connect(worker, &ProgramUploader::messageSignal, this, &UploadDialog::showMessage);
        connect(worker, &ProgramUploader::Finished, thread, &QThread::quit, Qt::DirectConnection);
        connect(thread, &QThread::finished, worker, &QObject::deleteLater, Qt::DirectConnection);
        connect(thread, &QThread::finished, thread, &QObject::deleteLater, Qt::DirectConnection);
        connect(m_stop, &QPushButton::clicked, worker, &ProgramUploader::abort, Qt::DirectConnection);
        connect(this, &UploadDialog::abortWorkers, worker, &ProgramUploader::abort, Qt::DirectConnection);
        m_threads.insert(plc->name, thread);
        thread->start(QThread::InheritPriority);
        m_busy = true;
    }
}

void UploadDialog::onUploadProgress(QTreeWidgetItem *item, int percentage)
{
    if (auto *bar = qobject_cast<QProgressBar *>(m_tree->itemWidget(item, 2)))
        bar->setValue(percentage);
}

void UploadDialog::showMessage(QTreeWidgetItem *item, int value)
{
    if (item)
        TransferTree::showResult(m_tree, item, value);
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
    // Escape while workers run would leave them reading into a closed dialog.
    if (!m_busy)
        QDialog::reject();
}
