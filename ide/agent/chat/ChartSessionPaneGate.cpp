// The attachment index gate of a send: the message waits, read-only in the
// composer, until the documents it attaches are indexed for search; then the
// held send goes out as the user sent it.
#include "ChartSessionPane.h"

#include "ChartComposerInputShell.h"

#include <agent/attachments/AttachDocSendGate.h>
#include <agent/chatpane/ChartSessionVirtualList.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>

using AttachDocSendGate::WaitController;

// Puts a progress row into the chat and locks the composer while a WaitController works through
// the attached files. Progress signals rewrite the row's label, a timeout asks the user whether to
// go on, and completion takes the row away and, unless it was cancelled, calls onSendClicked again
// with m_gatePassed set. gateRunning keeps a second gate from starting over the first, and an
// empty file list starts none.
void ChartSessionPane::startAttachIndexGate(const QStringList &files)
{
    if (files.isEmpty() || gateRunning)
        return;
    gateRunning = true;
    m_inputShell->setEnabled(false);
    m_composer->setReadOnly(true);
    refreshModeState();
    m_gateRow = new QWidget;
    m_gateRow->setObjectName(QStringLiteral("ChartAttachIndexGateRow"));
    auto *layout = new QHBoxLayout(m_gateRow);
    auto *waiting = new QProgressBar(m_gateRow);
    waiting->setRange(0, 0);
    waiting->setMaximumWidth(60);
    m_gateLabel = new QLabel(m_gateRow);
    m_gateLabel->setObjectName(QStringLiteral("ChartAttachIndexGateLabel"));
    m_gateLabel->setWordWrap(true);
    layout->addWidget(waiting);
    layout->addWidget(m_gateLabel, 1);
    m_list->appendRow(m_gateRow, 56);
    // Rounds up to whole seconds, so a limit of 1500 ms shows as (1500 + 999) / 1000 = 2 s, not 1
    // s.
    const int timeoutSec = (attachIndexGateTimeoutMs + 999) / 1000;
    // Fills the label before the first signal; index 0 selects the general text without a file
    // name.
    onAttachIndexGateProgress(0, int(files.size()), QString(), 0, timeoutSec);
    auto *gate = new WaitController(this);
    m_gateController = gate;
    connect(gate, &WaitController::progress, this, &ChartSessionPane::onAttachIndexGateProgress);
    connect(gate, &WaitController::timeoutReached, this, &ChartSessionPane::onAttachIndexGateTimeout);
    connect(gate, &WaitController::completed, this, &ChartSessionPane::onAttachIndexGateCompleted);
    // Started after the connections, so a signal sent from within start() is not lost.
    gate->start(files, attachIndexGateTimeoutMs);
}

void ChartSessionPane::endAttachIndexGate()
{
    // The list deletes the rows it holds; one it never materialised is ours.
    if (m_gateRow)
        m_list->removeRow(m_gateRow);
    // Tested again because removeRow may already have deleted the widget.
    if (m_gateRow)
        m_gateRow->deleteLater();
    m_inputShell->setEnabled(true);
    m_composer->setReadOnly(false);
    refreshModeState();
    gateRunning = false;
    // Deleted later, not at once: this runs inside the controller's own completed signal, which is
    // still on the stack.
    if (m_gateController)
        m_gateController->deleteLater();
    m_gateController = nullptr;
}

void ChartSessionPane::onAttachIndexGateProgress(int currentIndex, int totalCount, const QString &fileName,
                                                 int elapsedSec, int timeoutSec)
{
    if (!m_gateLabel)
        return;
    QString text = tr("Indexing attachments for search (semantic + keyword)…");
    // The file name is the last argument filled in, so a "%1" inside a name stays as it is. File 2
    // of 3 named a.pdf gives "Indexing attachment 2/3: a.pdf".
    if (currentIndex > 0 && totalCount > 0)
        text = tr("Indexing attachment %1/%2: %3")
                   .arg(currentIndex)
                   .arg(totalCount)
                   .arg(fileName.isEmpty() ? tr("(file)") : fileName);
    m_gateLabel->setText(text + tr("\nElapsed %1s / timeout %2s").arg(elapsedSec).arg(timeoutSec));
    // A file name that wraps makes the status taller than its row.
    if (m_gateRow)
        m_list->updateRowHeight(m_gateRow, m_list->measureRowHeight(m_gateRow, 56), true);
    scrollToBottomIfFollowing();
}

void ChartSessionPane::onAttachIndexGateTimeout(int elapsedSec, int timeoutSec)
{
    if (m_gateLabel) {
        m_gateLabel->setText(tr("Attachment indexing is taking longer than expected (%1s / %2s timeout).\nChoose "
                                "whether to send now (keyword search only) or cancel.")
                                 .arg(elapsedSec)
                                 .arg(timeoutSec));
        m_list->ensureWidgetVisible(m_gateRow, 0);
    }
    const QPointer<ChartSessionPane> alive(this);  // the pane may close while the question is open
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Attachment indexing"),
        tr("Semantic index is not ready yet (waited %1 seconds).\n\nSend now and use keyword search only for "
           "attachments?\nChoose No to cancel and keep editing your message.")
            .arg(elapsedSec),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The pointer must be tested first, since m_closing is itself a member of the pane that may be
    // gone.
    if (!alive || m_closing)
        return;
    // Read again after the box closes: the question runs its own event loop, in which the gate may
    // have completed and cleared m_gateController. The answer then has nothing left to act on.
    auto *gate = static_cast<WaitController *>(m_gateController.data());
    if (!gate)
        return;
    if (answer == QMessageBox::Yes)
        gate->proceedAfterTimeout();
    else
        gate->cancel();
}

void ChartSessionPane::onAttachIndexGateCompleted(bool, bool, bool cancelled)
{
    // The composer is unlocked and the row removed on every outcome, before the send starts, so a
    // cancelled send leaves the message ready for editing.
    endAttachIndexGate();
    if (cancelled || m_closing)
        return;
    m_gatePassed = true;
    onSendClicked();
}
