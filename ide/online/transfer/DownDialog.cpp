/*
 * Builds a tree of what can go to each PLC, or of one HMI pack, and downloads the checked rows on
 * worker threads. A start checks and prepares the rows in the dialog's thread, then hands each
 * plan to runWorker, which locks the tree and button. Workers report back through queued slots:
 * onDownloadFinished records the outcome by key, and workerEnded waits until no thread is left
 * before it finishes the run. m_failures links these steps, since the messages, the start offer
 * and the final verdict are all read from it. While m_busy is set, the dialog refuses to close.
 */
#include "DownDialog.h"

#include "HmiPackDownloader.h"
#include "ProgramDownloader.h"
#include "TransferTree.h"

#include <foundation/widgets/DroppedInput.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/Framebase.h>
#include <frames/commands/HmiFrameCommands.h>
#include <online/link/PLCEthConnect.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

using TransferTree::rowFrame;
using TransferTree::rowPlc;

namespace {
// The two waits follow each other for a thread that does not stop, so one stuck thread holds the
// caller for up to 5000 + 1000 = 6000 ms.
constexpr int kStopWaitMs = 5000;
constexpr int kStopGraceMs = 1000;

// Prefers the link already in use and falls back to the configured one. The result can be null, so
// callers test it before starting a worker.
PLCConnect *transferLink(const PLC_Project *plc)
{
    return plc->activeLink ? plc->activeLink : plc->configuredLink();
}
} // namespace

DownDialog::DownDialog(Framebase *frame, PLC_Project *plc, QWidget *parent)
    : TransferDialog(parent)
{
    buildWindow();
    // A frame that cannot be downloaded, or a missing PLC, leaves the tree empty. Mode 3 matches
    // neither filter in addPlcRows, so the PLC gets only its stop row, and the one requested frame
    // is then added below it as top-level item 0.
    if (frame && plc && frame->isDownloadable()) {
        addPlcRows(plc, 3);
        addFrameRow(m_tree->topLevelItem(0), frame);
    }
}

// The single HMI row and its child carry an explicit null PLC, so the steps that act on a PLC pass
// over them. The frame sits on the child, from where checkedSteps picks it up for the worker.
DownDialog::DownDialog(Framebase *hmiFrame, QWidget *parent)
    : TransferDialog(parent)
    , m_askStart(false)
    , m_hmiFrame(hmiFrame)
{
    buildWindow();
    auto *row = new QTreeWidgetItem(m_tree);
    row->setData(0, TransferTree::ObjectRole, QVariant::fromValue<PLC_Project *>(nullptr));
    m_tree->setItemWidget(row, 0, TransferTree::labelCell(tr("HMI")));
    m_tree->setItemWidget(row, 1, TransferTree::checkCell(m_tree, row, true, true));
    TransferTree::addProgressBar(m_tree, row);
    auto *child = new QTreeWidgetItem(row);
    child->setData(0, TransferTree::ObjectRole, QVariant::fromValue<PLC_Project *>(nullptr));
    child->setData(0, TransferTree::KeyRole, QStringLiteral("HMI"));
    child->setData(1, TransferTree::ObjectRole, QVariant::fromValue(hmiFrame));
    m_tree->setItemWidget(child, 0, TransferTree::labelCell(hmiFrame ? hmiFrame->displayName() : QString()));
    m_tree->setItemWidget(child, 1, TransferTree::checkCell(m_tree, child, true, true));
    TransferTree::addStatusLabel(m_tree, child);
    row->setExpanded(true);
}

DownDialog::DownDialog(PLC_Project *plc, int mode, QWidget *parent)
    : TransferDialog(parent)
{
    buildWindow();
    if (plc)
        addPlcRows(plc, mode);
}

DownDialog::DownDialog(ProjectMag *project, QWidget *parent)
    : TransferDialog(parent)
    , m_project(project)
{
    buildWindow();
    if (!project)
        return;
    // Only PLCs whose runtimeMode() is 0 are listed, each with its full set of rows.
    for (PLC_Project *plc : project->plcs) {
        if (plc->runtimeMode() == 0)
            addPlcRows(plc, 0);
    }
}

DownDialog::~DownDialog()
{
    // Set before the workers are stopped, so that a progress or finish slot that still runs
    // returns at once instead of touching the tree.
    m_destroying = true;
    stopAllWorkers();
}

void DownDialog::buildWindow()
{
    setupWindow(tr("Download"), QStringLiteral(":/ambrel/images/down.png"),
                Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint, QSize(800, 400),
                QStringLiteral("Message"), 300);
    connect(m_start, &QPushButton::clicked, this, &DownDialog::on_pushButton_start_clicked);
}

// Copies the PLC pointer from the parent, so a child row can be resolved without walking up. The
// key, not the translated label, identifies the row later on; changing a key here means changing
// each comparison with it.
QTreeWidgetItem *DownDialog::addItemRow(QTreeWidgetItem *parent, const QString &key, const QString &label,
                                        bool checked)
{
    auto *row = new QTreeWidgetItem(parent);
    row->setData(0, TransferTree::ObjectRole, parent->data(0, TransferTree::ObjectRole));
    row->setData(0, TransferTree::KeyRole, key);
    // The archive row shows a mode chooser in place of a label, which is why addPlcRows passes it
    // an empty label.
    if (key == QLatin1String("Project_ZIP"))
        m_tree->setItemWidget(row, 0, new ProjectZipModeWidget(row));
    else
        m_tree->setItemWidget(row, 0, TransferTree::labelCell(label));
    m_tree->setItemWidget(row, 1, TransferTree::checkCell(m_tree, row, checked, true));
    TransferTree::addStatusLabel(m_tree, row, key == QLatin1String("Stop PLC") ? QStringLiteral(" ") : QString());
    TransferTree::applyRowLook(m_tree, row, checked);
    return row;
}

void DownDialog::addFrameRow(QTreeWidgetItem *parent, Framebase *frame)
{
    auto *row = new QTreeWidgetItem(parent);
    row->setData(0, TransferTree::ObjectRole, parent->data(0, TransferTree::ObjectRole));
    // The PLC is kept in column 0 and the frame in column 1 under the same role, so neither
    // overwrites the other.
    row->setData(1, TransferTree::ObjectRole, QVariant::fromValue(frame));
    // A frame may offer its own options widget; when it returns null, a plain label with its name
    // is used.
    QWidget *options = frame->createDownloadOptionsWidget(nullptr);
    m_tree->setItemWidget(row, 0, options ? options : TransferTree::labelCell(frame->displayName()));
    m_tree->setItemWidget(row, 1, TransferTree::checkCell(m_tree, row, true, true));
    TransferTree::addStatusLabel(m_tree, row);
}

// The stop row is there in every mode. Mode 0 adds archive, program and frames, mode 1 archive and
// program, mode 2 frames; another value such as 3 adds nothing more. The archive starts unchecked,
// the other rows checked.
void DownDialog::addPlcRows(PLC_Project *plc, int mode)
{
    auto *row = new QTreeWidgetItem(m_tree);
    row->setData(0, TransferTree::ObjectRole, QVariant::fromValue(plc));
    m_tree->setItemWidget(row, 0, TransferTree::labelCell(plc->name));
    m_tree->setItemWidget(row, 1, TransferTree::checkCell(m_tree, row, true, true));
    TransferTree::addProgressBar(m_tree, row);
    addItemRow(row, QStringLiteral("Stop PLC"), tr("Stop PLC"), true);
    if (mode == 0 || mode == 1) {
        addItemRow(row, QStringLiteral("Project_ZIP"), QString(), false);
        addItemRow(row, QStringLiteral("Program"), tr("Program"), true);
    }
    if (mode == 0 || mode == 2) {
        for (Framebase *frame : plc->frames()) {
            if (frame->isDownloadable())
                addFrameRow(row, frame);
        }
    }
    row->setExpanded(true);
}

// True means that no failure is recorded against a checked program row, not that a program was
// sent: a null PLC, a PLC without a row and an unchecked program row give true as well. With
// m_failures holding "A", a PLC named "A" whose program row is checked gives false.
bool DownDialog::programDownloadSucceeded(PLC_Project *plc) const
{
    if (!plc)
        return true;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_tree->topLevelItem(i);
        if (rowPlc(row) != plc)
            continue;
        for (int j = 0; j < row->childCount(); ++j) {
            QTreeWidgetItem *child = row->child(j);
            if (TransferTree::isChecked(child)
                && child->data(0, TransferTree::KeyRole).toString() == QLatin1String("Program"))
                return m_failures.isEmpty() || !m_failures.contains(plc->name);
        }
        return true;
    }
    return true;
}

void DownDialog::uncheckNonHardwareRows()
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_tree->topLevelItem(i);
        for (int j = 0; j < row->childCount(); ++j) {
            QTreeWidgetItem *child = row->child(j);
            Framebase *frame = rowFrame(child);
            // Rows without a frame, such as the stop and program rows, keep their check. The test
            // is by Qt class name, so subclasses of Hardwareconfig stay checked too.
            if (frame && !frame->inherits("Hardwareconfig")) {
                TransferTree::setChecked(m_tree, child, false);
                TransferTree::applyRowLook(m_tree, child, false);
            }
        }
    }
}

void DownDialog::on_pushButton_start_clicked()
{
    if (refuseWhileRunning())
        return;
    // Cleared before anything can return early, so hasFinished() does not answer for an earlier
    // run when this one is refused.
    m_finished = false;
    TransferTree::resetRows(m_tree);
    if (m_hmiFrame) {
        startHmiPack();
        return;
    }
    if (!peerExchangeAllows())
        return;
    // All rows are checked and prepared here before the first thread starts. The callback picks
    // the preparation by step kind; stopping the PLC needs none and yields 0.
    const QVector<PlcSteps> planned = checkPlcRows(transferLink, [](PLC_Project *plc, const TransferStep &step) {
        switch (step.kind) {
        case TransferStep::Program:
            return plc->prepareProgramDownload();
        case TransferStep::Archive:
            return plc->prepareArchiveDownload(step.wholeProject);
        case TransferStep::Frame:
            return step.frame->prepareDownloadData();
        case TransferStep::StopPlc:
            break;
        }
        return 0;
    });
    for (const PlcSteps &plan : planned) {
        // A PLC with no link at all gets no worker.
        if (PLCConnect *link = transferLink(plan.plc))
            runWorker(new ProgramDownloader(link, plan.plc, plan.steps), link, plan.plc->name);
    }
}

// The key ties thread, worker and failure record together: it is the PLC's name, or "HMI" for a
// pack, and must match the one onDownloadFinished builds.
void DownDialog::runWorker(ProgramTransfer *worker, PLCConnect *link, const QString &key)
{
    QThread *thread = workerThread(worker, link);
    // Queued delivery brings both reports into the dialog's thread, where the maps and widgets may
    // be touched. It also means no report is handled while the start loop is still running, so
    // clearing the failures for each worker below loses none from this run.
    connect(worker, &ProgramTransfer::finished, this, &DownDialog::onDownloadFinished, Qt::QueuedConnection);
    connect(thread, &QThread::finished, this, [this, key] { workerEnded(key); }, Qt::QueuedConnection);
    m_threads.insert(key, thread);
    m_workers.insert(key, worker);
    m_failures.clear();
    m_failureMessages.clear();
    thread->start(QThread::InheritPriority);
    // Set after the start without a race, because workerEnded can run only once control is back in
    // the event loop.
    m_busy = true;
    m_tree->setEnabled(false);
    m_start->setEnabled(false);
}

// Ends a pack download that never got a worker. The run counts as finished but failed, and the
// reason is kept for failureMessage().
void DownDialog::failHmiPack(const QString &text)
{
    m_finished = true;
    m_withoutFailure = false;
    m_failureMessages = QStringList{text};
    // A dialog that closes by itself leaves the telling to its caller, which learns the reason.
    if (m_autoClose) {
        // Calls the base version, which skips the busy check and worker stop of the override.
        QDialog::reject();
        return;
    }
    tellFailure(text);
}

void DownDialog::tellFailure(const QString &text)
{
    ModernMessageBox::warning(this, tr("HMI"), text, QMessageBox::Ok);
}

void DownDialog::startHmiPack()
{
    if (!m_hmiFrame || m_tree->topLevelItemCount() < 1 || !TransferTree::isChecked(m_tree->topLevelItem(0)))
        return;
    QTreeWidgetItem *row = m_tree->topLevelItem(0);
    QString host = m_downloadHost;
    if (host.isEmpty()) {
        QString error;
        host = IdeCommands::hmiResolveDownloadHost(m_hmiFrame, &error).value_or(QStringLiteral("127.0.0.1"));
        host = host.trimmed();
        if (host.isEmpty()) {
            failHmiPack(error.isEmpty() ? tr("HMI download host is not configured.") : error);
            return;
        }
    }
    auto *bar = qobject_cast<QProgressBar *>(m_tree->itemWidget(row, 2));
    if (bar) {
        bar->setFormat(tr("Preparing pack..."));
        bar->setValue(0);
    }
    // Lets the new bar text be painted before the preparation occupies this thread.
    DroppedInput::processEvents();
    QString refusal;
    const int size = IdeCommands::hmiPreparePack(m_hmiFrame, &refusal).value_or(0);
    if (size <= 0) {
        failHmiPack(refusal.isEmpty() ? tr("Failed to prepare the HMI pack for download.") : refusal);
        return;
    }
    if (bar) {
        // The pack size becomes the bar's maximum, so progress can be given in bytes: with a size
        // of 2000, a value of 500 shows as 25%.
        bar->setRange(0, size);
        bar->setFormat(QStringLiteral("%p%"));
        bar->setValue(0);
    }
    auto *link = new PLCEthConnect(host, m_packPort);
    link->setChunkSize(1024);
    // The link is opened here so that an unreachable host is reported before a thread exists. On
    // failure the link is still owned here and deleted; after runWorker, HmiPackDownloader closes
    // and releases it.
    if (!link->open()) {
        delete link;
        failHmiPack(tr("Cannot connect to HMI runtime at %1:%2.").arg(host).arg(m_packPort));
        return;
    }
    runWorker(new HmiPackDownloader(link, TransferTree::checkedSteps(row)), link, QStringLiteral("HMI"));
}

void DownDialog::showProgress(QTreeWidgetItem *plcRow, int bytes)
{
    if (m_destroying)
        return;
    auto *bar = qobject_cast<QProgressBar *>(m_tree->itemWidget(plcRow, 2));
    if (!bar)
        return;
    // The animation is a child of the bar and found by name, so each bar creates one and reuses
    // it.
    auto *animation = bar->findChild<QPropertyAnimation *>(QStringLiteral("progressAnim"));
    if (!animation) {
        animation = new QPropertyAnimation(bar, "value", bar);
        animation->setObjectName(QStringLiteral("progressAnim"));
    }
    // Stopped first, or a running animation would go on writing older values over the new one.
    animation->stop();
    // Only a step forward that stays below the maximum glides. With the bar at 1000 of 4000, 2000
    // is animated over 250 ms, while 4000 or 500 is set at once.
    if (bar->value() < bytes && bytes < bar->maximum()) {
        animation->setDuration(250);
        animation->setStartValue(bar->value());
        animation->setEndValue(bytes);
        animation->start();
    } else {
        bar->setValue(bytes);
    }
}

void DownDialog::onDownloadFinished(PLC_Project *plc, bool success, QString message)
{
    if (m_destroying)
        return;
    const QString key = plc ? plc->name : QStringLiteral("HMI");
    if (success) {
        QTreeWidgetItem *row = plcRow(plc);
        if (auto *bar = row ? qobject_cast<QProgressBar *>(m_tree->itemWidget(row, 2)) : nullptr) {
            // A glide still under way would pull the bar back from its maximum.
            if (auto *animation = bar->findChild<QPropertyAnimation *>(QStringLiteral("progressAnim")))
                animation->stop();
            bar->setValue(bar->maximum());
        }
    } else if (!m_failures.contains(key)) {
        // One entry per key: a second failure report for the same PLC adds neither a name nor a
        // message.
        m_failures.append(key);
        if (!message.isEmpty())
            m_failureMessages.append(message);
    }
}

// Runs once per ended thread, but does its main work only for the last. With three PLCs the first
// two calls just remove their entries and return.
void DownDialog::workerEnded(const QString &key)
{
    if (m_destroying)
        return;
    m_threads.remove(key);
    m_workers.remove(key);
    if (!m_threads.isEmpty())
        return;
    if (m_hmiFrame) {
        m_hmiFrame->reloadDeviceData();
    } else {
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = m_tree->topLevelItem(i);
            if (!TransferTree::isChecked(row) || !rowPlc(row))
                continue;
            for (int j = 0; j < row->childCount(); ++j) {
                QTreeWidgetItem *child = row->child(j);
                // Each checked frame under a checked PLC is reloaded, whether or not that PLC's
                // download failed.
                if (TransferTree::isChecked(child))
                    if (Framebase *frame = rowFrame(child))
                        frame->reloadDeviceData();
            }
        }
    }
    tellVariablesStartingAgain();
    // Only a PLC whose download went through is offered a start.
    bool startable = false;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const PLC_Project *plc = rowPlc(m_tree->topLevelItem(i));
        if (TransferTree::isChecked(m_tree->topLevelItem(i)) && plc && !m_failures.contains(plc->name))
            startable = true;
    }
    if (m_askStart && startable
        && ModernMessageBox::question(nullptr, tr("Start PLC"),
                                      tr("Is it necessary to start the PLC after the download is complete?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               == QMessageBox::Yes)
        startPlcs();
    // The dialog is made idle before it closes or shows a failure, so that closing is no longer
    // refused as busy.
    setIdle();
    m_finished = true;
    m_withoutFailure = m_failures.isEmpty();
    // Closing at once, the caller shows it.
    if (!m_autoClose && m_hmiFrame && !m_failureMessages.isEmpty())
        tellFailure(failureMessage());
    // The dialog result mirrors the outcome, so the caller of exec() can tell success from
    // failure.
    if (m_autoClose) {
        if (m_withoutFailure)
            accept();
        else
            QDialog::reject();
    }
}

namespace {

bool childChecked(QTreeWidgetItem *row, const QString &key)
{
    for (int j = 0; j < row->childCount(); ++j) {
        if (TransferTree::isChecked(row->child(j)) && row->child(j)->data(0, TransferTree::KeyRole).toString() == key)
            return true;
    }
    return false;
}

} // namespace

// A program downloaded while the PLC runs on keeps the values of its variables where they stand;
// the user is told which ones start again from their initial values.
void DownDialog::tellVariablesStartingAgain()
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_tree->topLevelItem(i);
        PLC_Project *plc = rowPlc(row);
        if (!TransferTree::isChecked(row) || !plc || m_failures.contains(plc->name)
            || !childChecked(row, QStringLiteral("Program")))
            continue;
        // The list is fetched before the download is noted, so it reflects the state before that
        // call. Noting happens for every program that went through; the message appears only if
        // the PLC was not to be stopped and the list has entries.
        const QStringList again = plc->variablesStartingAgain();
        plc->noteProgramDownloaded();
        if (!childChecked(row, QStringLiteral("Stop PLC")) && !again.isEmpty()) {
            ModernMessageBox::information(this, tr("Download while running"),
                                          tr("%1 runs on with the values of its variables. These start again from "
                                             "their initial values:\n%2")
                                              .arg(plc->name, again.join(QLatin1Char('\n'))),
                                          QMessageBox::Ok);
        }
    }
}

bool DownDialog::peerExchangeAllows() const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_tree->topLevelItem(i);
        PLC_Project *plc = rowPlc(row);
        if (!TransferTree::isChecked(row) || !plc)
            continue;
        for (int j = 0; j < row->childCount(); ++j) {
            QTreeWidgetItem *child = row->child(j);
            if (TransferTree::isChecked(child) && child->data(0, TransferTree::KeyRole).toString() == QLatin1String("Program")) {
                if (!plc->project)
                    return true;
                const PeerExchangeProject view = plc->project->peerExchangeProject();
                // Returning inside the loop makes the first checked program decide for the whole
                // start; without one, or without a project, the download may go ahead.
                return PeerExchangePsnet::checkBeforeDownload(&view);
            }
        }
    }
    return true;
}

void DownDialog::startPlcs()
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
        if (m_failures.contains(plc->name))
            continue;
        bool stopRow = false;
        // Only a PLC whose stop row was checked is started again; the others are left as they are.
        for (int j = 0; j < row->childCount() && !stopRow; ++j)
            stopRow = TransferTree::isChecked(row->child(j))
                      && row->child(j)->data(0, TransferTree::KeyRole).toString().contains(QLatin1String("Stop PLC"));
        if (!stopRow)
            continue;
        const RunControlResult started = plc->runControl(PlcRun, plc->activeLink);
        // The result of the start takes over the PLC's progress bar, as colour and text, so each
        // PLC shows its own.
        if (auto *bar = qobject_cast<QProgressBar *>(m_tree->itemWidget(row, 2))) {
            const int rc = linkResultCode(started);
            bar->setStyleSheet(TransferTree::resultBarStyle(rc));
            bar->setFormat(started == RunControlResult::Ok
                               ? tr("Start PLC complete")
                               : tr("Failed to start PLC : %1").arg(PLCConnect::resultText(rc)));
            bar->setFont(TransferTree::resultFont(bar));
        }
    }
}

void DownDialog::setIdle()
{
    m_busy = false;
    m_tree->setEnabled(true);
    m_start->setEnabled(true);
}

// All workers are told to abort before any is waited for, so they wind down side by side and the
// waits overlap.
void DownDialog::stopAllWorkers()
{
    for (auto it = m_threads.begin(); it != m_threads.end(); ++it) {
        if (ProgramTransfer *worker = m_workers.value(it.key())) {
            // Disconnected before the abort, so the end of an aborted transfer is not reported to
            // the dialog as a result.
            disconnect(worker, nullptr, this, nullptr);
            worker->abort();
        }
        disconnect(it.value(), nullptr, this, nullptr);
        it.value()->quit();
    }
    for (QThread *thread : qAsConst(m_threads)) {
        if (!thread->wait(kStopWaitMs))
            thread->wait(kStopGraceMs);
        // A thread still busy with a transfer is not destroyed under it: it
        // leaves the dialog and deletes itself when its transfer ends.
        if (thread->isRunning())
            thread->setParent(nullptr);
    }
    m_threads.clear();
    m_workers.clear();
    setIdle();
}

void DownDialog::warnBusy()
{
    ModernMessageBox::warning(this, tr("Download"), tr("Download is not finished yet. Please wait or click Stop."),
                              QMessageBox::Ok);
}

void DownDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_autoStart) {
        m_autoStart = false;
        // The start is put off to the event loop so that showing completes first. The flag is
        // cleared beforehand, so showing the dialog again does not start a second download.
        QTimer::singleShot(0, this, &DownDialog::on_pushButton_start_clicked);
    }
}

void DownDialog::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        warnBusy();
        event->ignore();
        return;
    }
    stopAllWorkers();
    event->accept();
}

void DownDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape is caught here only during a transfer; otherwise QDialog handles it and ends in
    // reject().
    if (event->key() == Qt::Key_Escape && m_busy) {
        warnBusy();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DownDialog::reject()
{
    if (m_busy) {
        warnBusy();
        return;
    }
    stopAllWorkers();
    QDialog::reject();
}
