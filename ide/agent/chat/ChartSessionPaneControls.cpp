// The pane's small state-driven controls: the revert button of a user bubble,
// the Tool Test send while a reply runs, and the folded reasoning of a reply.
#include "ChartSessionPane.h"

#include "ChartLiveTurnView.h"
#include "ChartThoughtBlock.h"
#include "ChartToolTestInput.h"

#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/session/AgentSession.h>
#include <agent/session/ChartSessionBackup.h>
#include <agent/session/ProjectChatIdentity.h>
#include <agent/settings/ChartUserRegistry.h>

#include <QFrame>
#include <QToolButton>
#include <QVBoxLayout>

bool ChartSessionPane::sendsToolTestCommand() const
{
    return isToolTestMode() && m_composer && ChartToolTestInput::looksLikeToolCommand(m_composer->toPlainText());
}

void ChartSessionPane::updateUndoButton(QFrame *shell)
{
    auto *undo = shell ? shell->findChild<QToolButton *>(QStringLiteral("ChartUserBubbleUndoBtn")) : nullptr;
    if (!undo)
        return;
    const bool hidden = shell->property("archivedBubble").toBool() || !shell->property("bubbleCollapsed").toBool()
                        || shell->property("inlineEditing").toBool() || isReplyRunning() || !hasOwnBackup(shell);
    undo->setHidden(hidden);
    if (!hidden)
        undo->raise();
}

bool ChartSessionPane::hasOwnBackup(const QFrame *shell) const
{
    // A message whose backup failed (or that took none) has nothing to go back to.
    const int node = userNodeIndexOfShell(shell);
    const int index = node >= 0 && m_session ? messageIndexOfNode(node) : -1;
    if (index < 0)
        return false;
    const QJsonObject message = m_session->messages().at(index).toObject();
    // A backup of another project folder is not this project's to go back to; one of the folder it was moved
    // from is.
    const QString folder = message.value(QStringLiteral("project_backup")).toObject().value(
        QStringLiteral("project_fold")).toString();
    const QString project = openProjectFolder();
    if (!folder.isEmpty() && !project.isEmpty() && folder != project
        && !ProjectChatIdentity::resolve(project).hasBeenAt(folder))
        return false;
    const QString sessions = m_registry ? m_registry->sessionsDirPath() : QString();
    return !ChartSessionBackup::ownRestoreArchive(message, sessions, m_sessionId).isEmpty();
}

void ChartSessionPane::updateUndoButtons()
{
    if (m_closing || !m_list)
        return;
    QList<QWidget *> rows = m_list->rowWidgetsExceptTail();
    if (m_liveTurn->turnContainer() && !rows.contains(m_liveTurn->turnContainer()))
        rows.append(m_liveTurn->turnContainer());
    for (QWidget *row : rows) {
        for (QFrame *shell : row->findChildren<QFrame *>(QStringLiteral("ChartUserShell")))
            updateUndoButton(shell);
    }
}

void ChartSessionPane::addThoughtBlock(QWidget *turn, const QString &reasoning)
{
    if (!turn || reasoning.trimmed().isEmpty())
        return;
    auto *block = new ChartThoughtBlock(reasoning.trimmed(), false, turn);
    static_cast<QVBoxLayout *>(turn->layout())->addWidget(block);
    block->show();
    const int budget = m_liveTurn->widthBudget();
    layoutThoughtBlock(block, budget, budget);
    QPointer<QWidget> row(turn);
    connect(block, &ChartThoughtBlock::expandedChanged, this, [this, row] {
        if (!row || m_closing)
            return;
        m_liveTurn->updateRowHeight(row);
        scrollToBottomIfFollowing();
    });
}
