// Taking a sent message back: the project returns to the archive written
// before the message was sent, the message and everything after it leave the
// session, their archives are deleted, and the text waits in the composer.
// A usable archive whose restore fails or is declined keeps everything, so
// that no restore point is lost while the project still holds the AI's edits.
#include "ChartSessionPane.h"

#include "ChartBubbleBuilder.h"
#include "ChartComposerImageStrip.h"
#include "ChartComposerInputShell.h"
#include "ChartLiveTurnView.h"
#include "ChartPathTokens.h"
#include "ChartReplySegments.h"

#include <agent/base/AiChangeSet.h>
#include <agent/ChartNestedLoopGuard.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/session/ChartSessionBackup.h>
#include <agent/settings/ChartUserRegistry.h>
#include <agent/backup/ProjectArchiveRestore.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolUtil.h>

#include <QCoreApplication>
#include <QFrame>
#include <QJsonArray>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// Limits the quote of an earlier message in the revert question, so that a long message does not
// fill the dialog.
constexpr int quotedLength = 60;

QString trimmedContent(const QJsonObject &message)
{
    return message.value(QStringLiteral("content")).toString().trimmed();
}

// The newest existing archive of a user message before index, with that message's index.
QPair<QString, int> earlierArchive(const QJsonArray &messages, int index, const QString &sessions,
                                   const QString &sessionId)
{
    // Searches backwards, so the nearest archive wins and the fewest extra turns are undone. With
    // user messages at 0, 2 and 4 and archives only at 0 and 2, a revert of 4 gets the one at 2.
    // The index is returned too, because the archive's checksum is recorded in that message.
    for (int i = index - 1; i >= 0; --i) {
        const QJsonObject message = messages.at(i).toObject();
        if (!ChartSessionBackup::isUserMessage(message))
            continue;
        const QString archive = ChartSessionBackup::ownRestoreArchive(message, sessions, sessionId);
        if (!archive.isEmpty())
            return {archive, i};
    }
    return {QString(), -1};
}

} // namespace

// Archived bubbles get no action. The shell is held by a guarded pointer, as its row may be
// deleted while the connection lives on with the button's click pending. Each call adds a
// connection, so a second call for one shell would run the revert twice per click.
void ChartSessionPane::wireRevertButton(QFrame *shell)
{
    auto *undo = shell ? shell->findChild<QToolButton *>(QStringLiteral("ChartUserBubbleUndoBtn")) : nullptr;
    if (!undo || shell->property("archivedBubble").toBool())
        return;
    QPointer<QFrame> target(shell);
    connect(undo, &QToolButton::clicked, this, [this, target] {
        if (target)
            revertMessage(target);
    });
    updateUndoButton(shell);
}

// Maps a bubble to its node by the index stored on it. A missing property, an index outside the
// list or a node that is not a user's gives -1, so a stale bubble cannot address a foreign node.
int ChartSessionPane::userNodeIndexOfShell(const QFrame *shell) const
{
    if (!shell || shell->property("archivedBubble").toBool())
        return -1;
    bool ok = false;
    const int index = shell->property("msgNodeIndex").toInt(&ok);
    return ok && index >= 0 && index < m_nodes.size() && m_nodes.at(index).isUser ? index : -1;
}

// Nodes and session messages are numbered separately, so the node is matched in three ways, the
// most exact first: by its recorded user turn, by the number of user nodes before it, then by its
// text. For users at nodes 0, 2 and 4, node 4 has two before it. In the text search the oldest
// equal message wins. nodeIndex must be valid; -1 means no match.
int ChartSessionPane::messageIndexOfNode(int nodeIndex) const
{
    const ChatMessageNode &node = m_nodes.at(nodeIndex);
    if (node.userTurn >= 1) {
        const int index = m_session->indexOfUserTurn(node.userTurn);
        if (index >= 0)
            return index;
    }
    const QJsonArray messages = m_session->messages();
    const int usersBefore = int(std::count_if(m_nodes.begin(), m_nodes.begin() + nodeIndex,
                                              [](const ChatMessageNode &n) { return n.isUser; }));
    const int counted = ChartSessionBackup::userMessageIndex(messages, usersBefore);
    if (counted >= 0)
        return counted;
    for (int i = 0; i < messages.size(); ++i) {
        const QJsonObject message = messages.at(i).toObject();
        if (ChartSessionBackup::isUserMessage(message) && trimmedContent(message) == node.text.trimmed())
            return i;
    }
    return -1;
}

// The order protects the restore points. Everything up to the user's Yes only looks things up, the
// project is restored next, and only then are archives deleted and messages cut. A return before
// that point keeps the chat and its backups. Each dialog runs an event loop of its own and is
// therefore opened inside a ChartNestedLoopScope.
void ChartSessionPane::revertMessage(QFrame *shell)
{
    if (!shell || !m_session || !m_agentChart || shell->property("archivedBubble").toBool())
        return;
    if (m_agentChart->isBusy() || isAgentBusy()) {
        ChartNestedLoopScope nested;
        QMessageBox::information(this, tr("Revert"), tr("Agent is busy. Please try again later."));
        return;
    }
    const int nodeIndex = userNodeIndexOfShell(shell);
    if (nodeIndex < 0)
        return;
    // The archive of the turn just sent may still be written: the revert looks for it once it is whole.
    settleTurnBackup();
    const int index = messageIndexOfNode(nodeIndex);
    if (index < 0) {
        // Not in the session any more: restoring anything would undo turns nobody reverted.
        ChartNestedLoopScope nested;
        QMessageBox::information(this, tr("Revert"),
                                 tr("This message is no longer part of the chat history; no usable project backup "
                                    "was found, so nothing was changed."));
        return;
    }
    const QJsonArray messages = m_session->messages();
    const QJsonObject message = messages.at(index).toObject();
    const QString sessions = m_registry ? m_registry->sessionsDirPath() : QString();
    QString archive = ChartSessionBackup::ownRestoreArchive(message, sessions, m_sessionId);
    QJsonObject archiveMessage = message;
    QString question = tr("This will discard this message and all later chat history, and delete the related backup "
                          "files.\nIf a project backup exists, the project will be restored to the state before this "
                          "message was sent.\nContinue?");
    // Without an archive of its own the message falls back to an earlier one. The archive and
    // archiveMessage must change together, since the restore reads the recorded checksum from that
    // message. The question names the earlier message because its turn is undone as well.
    if (archive.isEmpty()) {
        const QPair<QString, int> earlier = earlierArchive(messages, index, sessions, m_sessionId);
        archive = earlier.first;
        if (!archive.isEmpty()) {
            archiveMessage = messages.at(earlier.second).toObject();
            // Line breaks and runs of spaces become single spaces before the length is measured. A
            // text of 75 characters is cut to 60 plus the ellipsis; one of exactly 60 stays whole.
            QString quoted = trimmedContent(messages.at(earlier.second).toObject()).simplified();
            if (quoted.size() > quotedLength)
                quoted = quoted.left(quotedLength) + QStringLiteral("\u2026");
            question += tr("\n\nThis message has no project backup of its own. The backup taken before the earlier "
                           "message \"%1\" will be restored, which also undoes that message's turn.")
                            .arg(quoted);
        }
    }
    QMessageBox::StandardButton answer;
    {
        ChartNestedLoopScope nested;
        // No is the default button, so a stray Enter does not discard the history.
        answer = QMessageBox::question(this, tr("Revert"), question, QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::No);
    }
    if (answer != QMessageBox::Yes)
        return;

    // Means at first only that there is an archive to restore. A failed restore returns below, so
    // from then on it does mean that the project was restored. Without an archive the restore is
    // skipped and the chat is still taken back.
    const bool restored = !archive.isEmpty();
    QString reason;
    QString unread;
    QStringList told;
    if (restored && !restoreProjectFromArchive(archive, archiveMessage, &reason, &unread, &told)) {
        // The restore points stay: the project still holds the edits they undo.
        ChartNestedLoopScope nested;
        QMessageBox::information(this, tr("Revert"),
                                 tr("Project restore was blocked:\n%1").arg(reason)
                                     + tr("\n\nThe chat history and its backups were kept."));
        return;
    }

    AiChangeSet::instance()->clear();
    ChartSessionBackup::deleteTurnBackups(messages, index, sessions, m_sessionId);
    // Archives recorded only on the nodes are deleted as well. For node 4 of 7, the paths of nodes
    // 4 to 6 are cleared and nodes 5 and 6 become archived, while 4 stays open for the next send.
    for (int i = nodeIndex; i < m_nodes.size(); ++i) {
        const QString path = m_nodes.at(i).backupArchivePath.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!path.isEmpty())
            ChartSessionBackup::deleteBackupArchive(path, sessionFolder());
        m_nodes[i].backupArchivePath.clear();
        m_nodes[i].archived = i > nodeIndex;
    }
    // The node waits for the next send, which takes its place (see placeNewUserNode).
    m_nodes[nodeIndex].awaitingResend = true;
    // Takes the index of the message, not of the node, and removes that message too: its text
    // lives on in the node and the composer.
    m_session->truncateMessages(index);
    m_liveTurn->finishTurn();
    m_waitingTurn = nullptr;
    ChartBubbleBuilder::archiveFromMessage(m_list, nodeIndex);
    const ChatMessageNode &reverted = m_nodes.at(nodeIndex);
    // Path tokens kept on the node are appended only if the text has none, so that they do not
    // appear twice.
    setComposerText(appendPathTokensIfNone(reverted.text, reverted.pathTokens));
    if (!historyLoading && !composerLocked)
        focusComposer();
    updateActionButton();

    // The unread case is tested first, because a partial restore also has restored set and would
    // otherwise be reported as complete.
    const QString outcome =
        !unread.isEmpty() ? unread + tr("\n\nLater chat history and backups have been cleared. You can edit this "
                                        "message and send again.")
        : restored ? tr("The project has been restored and later chat history and backups have been cleared. You can "
                        "edit this message and send again.")
                   : tr("Later chat history and backups have been cleared; no usable project backup was found, so the "
                        "project was not restored. You can edit this message and send again.");
    const QString result = (QStringList{outcome} + told).join(QStringLiteral("\n\n"));
    QPointer<ChartSessionPane> self(this);
    // The result is shown from the event loop, after the click handler has returned. Its dialog
    // then does not run inside the click of a button whose bubble was just archived.
    QTimer::singleShot(0, this, [self, result] {
        if (!self || self->isClosing() || QCoreApplication::closingDown())
            return;
        ChartNestedLoopScope nested;
        QMessageBox::information(self, tr("Revert"), result);
    });
}

// True means the project's files are back, even if the open project could not read all of them;
// unread then holds the details. False leaves the cause in reason. All three pointers are written
// without a check and must not be null.
bool ChartSessionPane::restoreProjectFromArchive(const QString &archive, const QJsonObject &message, QString *reason,
                                                 QString *unread, QStringList *told)
{
    unread->clear();
    told->clear();
    // The archive of a turn still being written is whole first.
    settleTurnBackup();
    ProjectMag *project = m_agentChart && m_agentChart->toolExecutor()
                              ? ToolUtil::projectMag(m_agentChart->toolExecutor()->toolContext())
                              : nullptr;
    if (!project) {
        *reason = tr("Please open a project first.");
        return false;
    }
    ProjectArchiveRestore restore(project);
    QString code;
    bool restored = false;
    {
        // The window answers while the files are restored on a worker.
        ChartNestedLoopScope nested;
        // The message must be the one the archive belongs to, since its recorded MD5 is passed
        // along for this file.
        restored = restore.restoreWholeProjectFromArchiveFile(archive, reason, &code, false,
                                                              ChartSessionBackup::recordedArchiveMd5(message, archive));
    }
    *told = restore.told();
    if (restored)
        return true;
    // The backup's files are in place: the turns they undo are gone whatever the open project could not read.
    if (code == QLatin1String("restore_partial")) {
        *unread = *reason;
        // The text has moved to unread. An empty reason keeps the success from looking like a
        // refusal.
        reason->clear();
        return true;
    }
    // A backup of another project folder (a copy, or the original of a copy) never replaces this project.
    if (code == QLatin1String("project_mismatch"))
        *reason = tr("The backup was taken of another project folder and is not restored into this one.\n%1").arg(*reason);
    return false;
}

// Replaces the whole content. Image tokens go to the strip and the rest to the editor, so an image
// does not show up as raw token text. Setting the strip each time also removes images of an
// earlier draft.
void ChartSessionPane::setComposerText(const QString &text)
{
    const QStringList images = imageTokensIn(text);
    m_composer->setPlainText(stripImageTokens(text).trimmed());
    m_inputShell->imageStrip()->setTokens(images);
    m_composer->moveCursor(QTextCursor::End);
    m_composer->ensureCursorVisible();
}

void ChartSessionPane::setUserNodeText(int nodeIndex, const QString &text)
{
    if (nodeIndex < 0 || nodeIndex >= m_nodes.size() || !m_nodes.at(nodeIndex).isUser)
        return;
    // The path tokens are derived from the text, so both change together; a revert reads the two
    // from the node. An index that is not a user node is ignored.
    m_nodes[nodeIndex].text = text;
    m_nodes[nodeIndex].pathTokens = pathTokensIn(text);
}
