// The conversation rows of a session pane and the life of a turn: building
// the user message with its per-turn project archive, the hand-over to the
// agent, the streamed reply, the end of the turn and the stop question.
#include "ChartSessionPane.h"

#include "ChartBubbleBuilder.h"
#include "ChartBubbleFits.h"
#include "ChartComposerImageStrip.h"
#include "ChartComposerInputShell.h"
#include "ChartIdeContext.h"
#include "ChartLiveTurnView.h"
#include "ChartPathTokens.h"
#include "ChartReplySegments.h"
#include <agent/chat/flow/ChartFlowSegments.h>
#include "ChartToolTestInput.h"
#include "ChartTranscriptRebuild.h"
#include "ChartTurnBackup.h"

#include <agent/base/AiChangeSet.h>
#include <agent/attachments/AttachDocSendGate.h>
#include <agent/attachments/refs/AttachmentRefs.h>
#include <agent/ChartNestedLoopGuard.h>
#include <agent/chatpane/ChartSessionBackupQuestions.h>
#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/session/ChartSessionBackup.h>
#include <agent/session/ProjectChatIdentity.h>
#include <agent/settings/AiAgentSettings.h>
#include <agent/settings/ChartUserRegistry.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolUtil.h>
#include <agent/backup/SessionSnapshot.h>
#include <agent/log/AiAgentLog.h>
#include <project/ProjectMag.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

QString turnRunningKey()
{
    return QStringLiteral("turn_running");
}

constexpr int titleLength = 48;
// Rows made at once when a chat is drawn, counted from its end; a window shows far fewer.
constexpr int kEagerRows = 48;
constexpr int kLazyRowHeight = 96;

} // namespace

bool ChartSessionPane::isHistorySummaryMessage(const QJsonObject &message)
{
    return message.value(QStringLiteral("role")).toString().trimmed().compare(QLatin1String("system"), Qt::CaseInsensitive) == 0
           && message.value(QStringLiteral("content")).toString().trimmed().startsWith(QLatin1String("[[HISTORY_SUMMARY]]"));
}

bool ChartSessionPane::isAgentBusy() const
{
    return m_agentChart && m_agentChart->isLoopActive();
}

bool ChartSessionPane::isReplyRunning() const
{
    return m_agentChart && m_registry && m_registry->agentReady() && m_agentChart->isLoopActive();
}

bool ChartSessionPane::waitsForUser() const
{
    return m_agentChart
           && (m_agentChart->isAwaitingUserAnswer() || m_agentChart->isAwaitingClarification()
               || m_agentChart->isAwaitingPlcTarget());
}

void ChartSessionPane::addUserBubble(QWidget *turn, const ChatMessageNode &node, int nodeIndex)
{
    // Shown at once, so that the row measures it before the event loop would show it.
    QFrame *shell = ChartBubbleBuilder::buildUserBubble(node, nodeIndex, turn, static_cast<QVBoxLayout *>(turn->layout()),
                                                        m_liveTurn->widthBudget());
    wireRevertButton(shell);
    wireBubbleEditing(shell);
    shell->show();
}

void ChartSessionPane::addAssistantBubble(QWidget *turn, const QString &text)
{
    ChatReplySegment segment;
    segment.body = text;
    ChatMessageNode node;
    node.segments = {segment};
    addAssistantNode(turn, node);
}

void ChartSessionPane::addAssistantNode(QWidget *turn, const ChatMessageNode &node, bool open)
{
    addThoughtBlock(turn, node.reasoning);
    auto *layout = static_cast<QVBoxLayout *>(turn->layout());
    QVector<ChatReplySegment> pending;
    const auto flush = [&] {
        if (QWidget *bubble = ChartBubbleBuilder::buildAssistantBubble(pending, node.archived, turn, layout,
                                                                       m_liveTurn->widthBudget()))
            bubble->show();
        pending.clear();
    };
    for (ChatReplySegment segment : node.segments) {
        // The turn's usage line stands below its replies, on its own.
        if (segment.kind == 10) {
            flush();
            pending.append(segment);
            flush();
            continue;
        }
        // A stored question with an offer, or a review offer, is its card again.
        if ((segment.kind == 6 || segment.kind == 8) && addStoredCard(turn, segment, node.archived, open, flush))
            continue;
        // A reply holding a flow chart becomes its card between the text pieces.
        if (!node.archived && (segment.kind == 0 || segment.kind == 4 || segment.kind == 5)
            && ChartRichRenderer::containsFlowChart(segment.body)) {
            flush();
            addFlowReply(turn, segment.body);
            continue;
        }
        // Until the rich renderer shows replies, a stored HTML notice is shown by its text.
        const QString markup = segment.body.trimmed().isEmpty() ? segment.html : segment.body;
        if (Qt::mightBeRichText(markup)) {
            segment.body = QTextDocumentFragment::fromHtml(markup).toPlainText();
            segment.html.clear();
        }
        pending.append(segment);
    }
    flush();
}

struct ChartSessionPane::PendingTurnBackup
{
    QString id;
    QJsonObject fields;
    QFuture<ChartSessionBackup::TurnBackupWritten> written;
    QFutureWatcher<ChartSessionBackup::TurnBackupWritten> watcher;
    // Set when the turn ended before the worker: the notices go to its row, or nowhere once the row is gone.
    bool turnEnded = false;
    QPointer<QWidget> endedTurn;
};

void ChartSessionPane::watchTurnBackup(ChartSessionBackup::TurnBackupStart started, const QString &backupId)
{
    auto pending = std::make_shared<PendingTurnBackup>();
    pending->id = backupId;
    pending->fields = started.fields;
    pending->written = started.written;
    connect(&pending->watcher, &QFutureWatcherBase::finished, this, [this] {
        settleTurnBackup();
        updateUndoButtons();
        scheduleRowRefresh();
    });
    pending->watcher.setFuture(started.written);
    m_pendingBackup = std::move(pending);
}

void ChartSessionPane::settleFinishedTurnBackup()
{
    if (m_pendingBackup && !m_pendingBackup->written.isFinished()) {
        m_pendingBackup->turnEnded = true;
        m_pendingBackup->endedTurn = m_liveTurn->turnContainer();
        return;
    }
    settleTurnBackup();
}

void ChartSessionPane::settleTurnBackup()
{
    const std::shared_ptr<PendingTurnBackup> pending = std::exchange(m_pendingBackup, nullptr);
    if (!pending)
        return;
    pending->watcher.disconnect(this);
    pending->written.waitForFinished();
    const ChartSessionBackup::TurnBackupWritten written = pending->written.result();
    const bool current = m_agentChart && m_agentChart->turnBackupId() == pending->id;
    QWidget *const row = pending->turnEnded ? pending->endedTurn.data() : m_liveTurn->turnContainer();
    int index = -1;
    for (int i = m_session->messages().size() - 1; i >= 0 && index < 0; --i) {
        if (m_session->messages().at(i).toObject().value(QStringLiteral("user_backup_id")).toString() == pending->id)
            index = i;
    }
    if (written.error.isEmpty()) {
        const QJsonObject record =
            ChartSessionBackup::withArchiveMd5(pending->fields, written.md5).value(QStringLiteral("project_backup")).toObject();
        m_session->setMessageField(index, QStringLiteral("project_backup"), record);
        if (current)
            m_agentChart->setTurnBackup(pending->id, record.value(QStringLiteral("path")).toString().trimmed(),
                                        written.md5);
        if (row && !written.linksLeftOut.isEmpty())
            addTurnNotice(row, tr("The project backup of this message leaves out the links in the project folder "
                                  "(%1): what a link points at is no part of the project. A revert leaves them as "
                                  "they lie.")
                                   .arg(written.linksLeftOut.join(QStringLiteral(", "))));
        if (row && !written.notInArchive.isEmpty())
            addTurnNotice(row, tr("The project backup of this message does not hold these files of the project "
                                  "folder, so a revert cannot bring them back: %1")
                                   .arg(written.notInArchive.join(QStringLiteral(", "))));
        for (const QString &notice : written.savedNotices) {
            if (row)
                addTurnNotice(row, notice);
        }
        return;
    }
    m_session->setMessageField(index, QStringLiteral("project_backup"), QJsonValue());
    if (current)
        m_agentChart->clearTurnBackup();
    if (written.folderNotSaved)
        ProjectMag::warnSaveFailed(written.saveFailure, written.folderKeptItsContent);
    if (row)
        addTurnNotice(row, tr("The project backup of this message failed (%1): it cannot be reverted, so the turn "
                              "was stopped.")
                               .arg(written.error));
    if (isAgentBusy())
        m_agentChart->stop();
    else if (current)
        // The worker failed before the turn began: it is stopped once it runs.
        QTimer::singleShot(0, this, [this] {
            if (m_agentChart && isAgentBusy())
                m_agentChart->stop();
        });
}

void ChartSessionPane::noteCutOffTurn()
{
    if (isAgentBusy() || !m_session->lastUserMessage().value(turnRunningKey()).toBool())
        return;
    QWidget *turn = m_list->lastRowWidget();
    if (turn && turn->objectName() == QLatin1String("ChartSessionTurn"))
        addTurnNotice(turn, tr("This turn has no reply: the IDE ended while it ran. What it showed as done was "
                               "lost unless the project was saved before the IDE ended; the revert of this message "
                               "brings back the project of before it."));
}

void ChartSessionPane::addTurnNotice(QWidget *turn, const QString &text)
{
    auto *notice = new QLabel(text, turn);
    notice->setObjectName(QStringLiteral("ChartSessionTurnNotice"));
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notice->setStyleSheet(QStringLiteral("color: #b91c1c; font-size: 12px;"));
    turn->layout()->addWidget(notice);
    notice->show();
}

void ChartSessionPane::rebuildTranscript()
{
    m_nodes = ChartTranscriptRebuild::rebuild(m_session ? m_session->messages() : QJsonArray(), m_nodes);
}

void ChartSessionPane::rebuildTurnRows()
{
    rebuildTranscript();
    renderNodeRows(m_nodes.size());
}

std::function<QWidget *()> ChartSessionPane::rowMaker(QVector<ChatMessageNode> nodes, int first)
{
    const auto shared = std::make_shared<const QVector<ChatMessageNode>>(std::move(nodes));
    QPointer<ChartSessionPane> pane(this);
    return [pane, shared, first]() -> QWidget * {
        if (!pane || pane->m_closing)
            return nullptr;
        // A message taken back since is drawn archived, as the rows still shown were marked.
        QVector<ChatMessageNode> now = *shared;
        const int reverted = pane->awaitingResendNode();
        for (int i = 0; i < now.size(); ++i) {
            if (pane->drawnArchived(first + i, reverted))
                now[i].archived = true;
        }
        return pane->buildNodeRow(now, first);
    };
}

void ChartSessionPane::renderNodeRows(int count)
{
    m_liveTurn->finishTurn();
    m_waitingTurn = nullptr;
    m_list->clearRows();
    m_list->beginRowBatch();
    // The reverted message waits in the composer: its bubble is drawn archived like the history after it.
    const int reverted = awaitingResendNode();
    // Each user node starts a row; assistant nodes before the first one make a row of their own.
    QVector<QPair<int, int>> rows;
    const int end = qMin(count, m_nodes.size());
    m_openNodesFrom = end;
    for (int i = end - 1; i >= 0 && !m_nodes.at(i).isUser; --i)
        m_openNodesFrom = i;
    for (int i = 0; i < end; ++i) {
        if (rows.isEmpty() || m_nodes.at(i).isUser)
            rows.append({i, i + 1});
        else
            rows.last().second = i + 1;
    }
    // Rows far above the window are made when they first come near it, so that a long chat
    // reopens in the time of the rows it shows.
    const int lazyRows = rows.size() > kEagerRows ? rows.size() - kEagerRows : 0;
    for (int r = 0; r < rows.size(); ++r) {
        QVector<ChatMessageNode> nodes;
        for (int i = rows.at(r).first; i < rows.at(r).second; ++i) {
            ChatMessageNode node = m_nodes.at(i);
            node.archived = drawnArchived(i, reverted);
            nodes.append(node);
        }
        if (r < lazyRows) {
            m_list->appendLazyRow(rowMaker(nodes, rows.at(r).first), kLazyRowHeight);
            continue;
        }
        QWidget *row = buildNodeRow(nodes, rows.at(r).first);
        m_list->appendRow(row, ChartBubbleFits::contentHeight(row));
        m_list->setRowRebuild(row, rowMaker(nodes, rows.at(r).first));
    }
    m_list->endRowBatch();
    refreshRowHeights();
    if (lazyRows > 0) {
        // The rows not made yet take the height the made ones have on average.
        int total = 0;
        const QList<QWidget *> built = m_list->rowWidgetsExceptTail();
        for (QWidget *row : built)
            total += m_list->rowHeightOf(row);
        if (!built.isEmpty())
            m_list->setUnbuiltRowHeights(total / built.size());
    }
}

QWidget *ChartSessionPane::buildNodeRow(const QVector<ChatMessageNode> &nodes, int firstIndex)
{
    QWidget *turn = ChartBubbleBuilder::newTurnRow(m_list->newRowShell());
    for (int i = 0; i < nodes.size(); ++i) {
        if (nodes.at(i).isUser)
            addUserBubble(turn, nodes.at(i), firstIndex + i);
        else
            addAssistantNode(turn, nodes.at(i), firstIndex + i >= m_openNodesFrom);
    }
    wireConversationRow(turn);
    return turn;
}

void ChartSessionPane::onLazyRowBuilt(QWidget *row)
{
    if (m_closing || !row)
        return;
    for (QFrame *shell : row->findChildren<QFrame *>(QStringLiteral("ChartUserShell")))
        updateUndoButton(shell);
    m_liveTurn->updateRowHeight(row);
}

void ChartSessionPane::dropNodesFrom(int start)
{
    if (start < 0 || start >= m_nodes.size())
        return;
    ChartTranscriptRebuild::dropNodesFrom(m_nodes, start, sessionFolder());
    renderNodeRows(m_nodes.size());
}

int ChartSessionPane::awaitingResendNode() const
{
    for (int i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes.at(i).isUser && m_nodes.at(i).awaitingResend)
            return i;
    }
    return -1;
}

bool ChartSessionPane::drawnArchived(int nodeIndex, int reverted) const
{
    return (nodeIndex < m_nodes.size() && m_nodes.at(nodeIndex).archived) || (reverted >= 0 && nodeIndex >= reverted);
}

int ChartSessionPane::placeNewUserNode()
{
    rebuildTranscript();
    // The rebuild puts the new message before the reverted node, that is in the reverted node's place:
    // the reverted node and the archived history after it go, and the rows are drawn up to the new message.
    const int reverted = awaitingResendNode();
    const int end = reverted < 0 ? m_nodes.size() : reverted;
    int node = end - 1;
    while (node >= 0 && !m_nodes.at(node).isUser)
        --node;
    if (reverted >= 0) {
        ChartTranscriptRebuild::dropNodesFrom(m_nodes, reverted, sessionFolder());
        renderNodeRows(node);
    }
    return node;
}

QString ChartSessionPane::sessionFolder() const
{
    return m_registry ? ChartSessionBackup::sessionDirPath(m_registry->sessionsDirPath(), m_sessionId) : QString();
}

QString ChartSessionPane::openProjectFolder() const
{
    const ProjectMag *project = m_agentChart && m_agentChart->toolExecutor()
                                    ? ToolUtil::projectMag(m_agentChart->toolExecutor()->toolContext())
                                    : nullptr;
    return project ? normalizeProjectFolder(project->folder) : QString();
}

void ChartSessionPane::scrollToBottomIfFollowing()
{
    if (!m_followBottom || !m_list)
        return;
    m_scrollGuard = true;
    m_list->scrollToBottom();
    m_scrollGuard = false;
}

void ChartSessionPane::onAutoTitle(const QString &title)
{
    if (!m_session || !m_autoTitlePending || title.trimmed().isEmpty())
        return;
    m_autoTitlePending = false;
    m_hasRealTitle = true;
    m_title = title.trimmed();
    m_session->setTitle(m_title);
    m_session->requestAutoSave();
    emit titleChanged(m_title);
}

void ChartSessionPane::onComposerActionClicked()
{
    if (historyLoading || composerLocked)
        return;
    if (sendsToolTestCommand() || !isReplyRunning())
        onSendClicked();
    else
        confirmStopReply();
}

void ChartSessionPane::onSendClicked()
{
    if (historyLoading || composerLocked || m_closing || gateRunning)
        return;
    settlePendingTurnEnd();
    // The gate's held send goes out as it was sent, whatever the composer shows meanwhile.
    const bool held = std::exchange(m_gatePassed, false);
    if (!held && isToolTestMode() && ChartToolTestInput::looksLikeToolCommand(m_composer->toPlainText())) {
        runToolTest(m_composer->toPlainText());
        return;
    }
    // Images of the strip travel as file references of the text.
    const QString text =
        held ? m_heldSendText : appendMissingPathTokens(m_composer->toPlainText(), m_inputShell->imageStrip()->tokens());
    const QString trimmed = text.trimmed();
    const QStringList references = pathTokensIn(text);
    QStringList framePaths;
    for (const QString &path : references) {
        if (!path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
            && !path.startsWith(QLatin1String("folder:"), Qt::CaseInsensitive) && !framePaths.contains(path))
            framePaths.append(path);
    }
    const QString displayText = stripPathTokens(text).trimmed();
    const bool planConfirmation = m_agentChart && m_agentChart->isAwaitingPlanConfirmation();
    if (trimmed.isEmpty() && references.isEmpty() && !planConfirmation)
        return;
    // Every reference comes from a token of the text, so the text already names its frames.
    const QString agentText = trimmed.isEmpty() && planConfirmation ? tr("Start executing the plan") : trimmed;
    m_followBottom = true;

    const bool agentReady = m_agentChart && m_registry && m_registry->agentReady();
    if (agentReady && !held && !waitsForUser()) {
        const QStringList unindexed = AttachDocSendGate::pendingIndexFiles(references);
        if (!unindexed.isEmpty()) {
            m_heldSendText = text;
            startAttachIndexGate(unindexed);
            return;
        }
    }
    if (agentReady)
        applyProviderSettings();
    // The rules the turn's instructions take, as they are now.
    refreshProjectRules();
    if (!m_hasRealTitle) {
        const QString title = displayText.left(titleLength).trimmed();
        if (!title.isEmpty()) {
            m_title = title;
            m_session->setTitle(title);
            m_session->requestAutoSave();
            emit titleChanged(title);
        }
        m_autoTitlePending = agentReady;
        m_hasRealTitle = !agentReady;
    }

    QJsonObject extras;
    if (!trimmed.isEmpty())
        extras.insert(QStringLiteral("user_plain"), trimmed);
    if (!framePaths.isEmpty())
        extras.insert(QStringLiteral("frame_paths"), QJsonArray::fromStringList(framePaths));
    const QJsonArray attachedFiles = fileAttachmentsJson(references);
    if (!attachedFiles.isEmpty())
        extras.insert(QStringLiteral("attached_files"), attachedFiles);
    const QJsonArray attachedFolders = folderAttachmentsJson(references);
    if (!attachedFolders.isEmpty())
        extras.insert(QStringLiteral("attached_folders"), attachedFolders);
    const QString backupId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const bool continuation = agentReady && waitsForUser();
    QString backupFailure;
    bool backupStopsTurn = false;
    if (agentReady) {
        lockReviewOffers();
        applyMode();
        if (AiAgentSettings *settings = m_registry->aiSettings())
            m_agentChart->applySettings(settings, isToolTestMode() ? 1 : m_modeCombo->currentIndex(), trimmed);
        if (!continuation) {
            AiChangeSet::instance()->clear();
            const QJsonObject ide = ChartIdeContext::collect();
            if (!ide.isEmpty())
                extras.insert(QStringLiteral("ide_context"), ide);
            extras.insert(QStringLiteral("user_backup_id"), backupId);
            // Cleared when the turn ends: a session file that still has it was left by an IDE that ended in it.
            extras.insert(turnRunningKey(), true);
            // The chat belongs to the project its first turn works on.
            if (m_session->projectFolder().isEmpty())
                m_session->setProjectFolder(openProjectFolder());
            if (m_session->projectId().isEmpty())
                m_session->setProjectId(ProjectChatIdentity::resolve(openProjectFolder()).id());
            settleTurnBackup();
            ChartSessionBackup::TurnBackupStart started = ChartSessionBackup::startTurnBackup(
                m_agentChart->toolExecutor(), m_agentChart, m_session, m_registry->sessionsDirPath(), m_sessionId,
                backupId, &backupFailure);
            backupStopsTurn = started.stopsTurn;
            const QJsonObject &backup = started.fields;
            for (auto it = backup.begin(); it != backup.end(); ++it)
                extras.insert(it.key(), it.value());
            const QJsonObject record = backup.value(QStringLiteral("project_backup")).toObject();
            if (!record.isEmpty()) {
                m_agentChart->setTurnBackup(backupId, record.value(QStringLiteral("path")).toString().trimmed(),
                                            QString());
                watchTurnBackup(std::move(started), backupId);
            }
        }
    }
    for (auto it = pendingExtras.begin(); it != pendingExtras.end(); ++it) {
        if (!extras.contains(it.key()))
            extras.insert(it.key(), it.value());
    }
    pendingExtras = QJsonObject();

    // Recording the message and showing it.
    if (agentReady && m_session->isLastUserBackup(backupId))
        m_session->mergeIntoLastUserMessage(extras);
    else
        m_session->appendUserMessage(agentText, extras);
    const int node = placeNewUserNode();
    QWidget *turn = continuation ? m_waitingTurn.data() : nullptr;
    if (turn && turn == m_liveTurn->turnContainer())
        addUserBubble(turn, m_nodes.at(node), node);
    else {
        turn = m_liveTurn->beginTurn(m_nodes.at(node), node);
        wireRevertButton(turn->findChild<QFrame *>(QStringLiteral("ChartUserShell")));
        wireBubbleEditing(turn->findChild<QFrame *>(QStringLiteral("ChartUserShell")));
    }
    m_waitingTurn = nullptr;
    if (agentReady && !continuation && !backupFailure.isEmpty())
        addTurnNotice(turn, tr("The project backup of this message failed (%1): it cannot be reverted.").arg(backupFailure));
    m_composer->clear();
    m_inputShell->imageStrip()->clearTokens();
    followCaret = true;

    if (!agentReady) {
        // Without a cloud platform there is no account to sign in to: the user's own model is what is missing.
        const QString notice = m_registry && !ChartUserRegistry::platformConfigured()
            ? tr("<p style='margin:0;color:#444;line-height:1.55;'>No model is set up. Add a model of your own in AI "
                 "Settings (API base URL, model ID and API key) and make it the active model.</p>")
            : tr("<p style='margin:0;color:#444;line-height:1.55;'>You are not logged in. Please log "
                 "in to your account first.</p>");
        m_session->appendAssistantText(notice);
        addAssistantBubble(turn, notice);
        m_liveTurn->finishTurn();
        scrollToBottomIfFollowing();
        scheduleRowRefresh();
        focusComposer();
        return;
    }
    m_liveTurn->updateRowHeight(turn);
    m_liveTurn->ensureStreamingBubble();
    QPointer<AgentChart> chart(m_agentChart);
    QTimer::singleShot(0, this, [this, chart, agentText, extras, backupStopsTurn] {
        if (!chart || m_closing)
            return;
        chart->sendUserMessage(agentText, extras);
        // A backup that failed here stops the turn as one that fails on its worker does.
        if (backupStopsTurn && isAgentBusy())
            chart->stop();
        scrollToBottomIfFollowing();
        focusComposer();
        scheduleRowRefresh();
    });
}

void ChartSessionPane::onAgentBusyChanged(bool busy)
{
    refreshModeState();
    updateUndoButtons();
    // The session is idle for a moment while the loop settles a decision, and goes idle before the loop
    // names the phase it waits in: the turn ends only when the loop has stopped or waits for the user.
    if (!busy) {
        m_turnEndPending = true;
        QTimer::singleShot(0, this, &ChartSessionPane::settlePendingTurnEnd);
    } else if (m_liveTurn->turnContainer()) {
        m_liveTurn->ensureStreamingBubble();
    }
}

void ChartSessionPane::settlePendingTurnEnd()
{
    // A message sent before the deferred end ran would otherwise have its own turn ended by it.
    if (!std::exchange(m_turnEndPending, false))
        return;
    if (!isAgentBusy() || waitsForUser() || (m_agentChart && m_agentChart->isAwaitingPlanConfirmation()))
        onAgentTurnEnded();
}

void ChartSessionPane::onAgentTurnEnded()
{
    if (m_closing || QCoreApplication::closingDown())
        return;
    m_session->setMessageField(m_session->lastUserMessageIndex(), turnRunningKey(), QJsonValue());
    if (m_turnEnding) {
        m_turnEnding = false;
        return;
    }
    finishTurnView();
    updateActionButton();
    updateUndoButtons();
    emit turnEnded();
}

void ChartSessionPane::finishTurnView()
{
    settleFinishedTurnBackup();
    if (m_agentChart)
        m_agentChart->clearTurnBackup();
    QWidget *turn = m_liveTurn->turnContainer();
    const int lastUser = m_session->lastUserMessageIndex();
    if (!turn || lastUser < 0) {
        rebuildTurnRows();
        return;
    }
    if (waitsForUser() || (m_agentChart && m_agentChart->isAwaitingPlanConfirmation())) {
        // The question stays as its card; the answer continues this row.
        m_liveTurn->dropThinkingRow();
        m_liveTurn->settleAssistantHost();
        m_liveTurn->updateRowHeight(turn);
        m_waitingTurn = turn;
    } else {
        // The live cards give way to the reply as the session keeps it.
        m_liveTurn->discardAssistantHost();
        // The turn's nodes as the session keeps them, with the usage line the last of them holds.
        rebuildTranscript();
        int node = m_nodes.size() - 1;
        while (node >= 0 && !m_nodes.at(node).isUser)
            --node;
        m_openNodesFrom = node + 1;
        for (int i = node + 1; i < m_nodes.size(); ++i)
            addAssistantNode(turn, m_nodes.at(i), true);
        // The reply's links (Open, View Changes) go to the pane as in a rebuilt row.
        wireConversationRow(turn);
        // Once far from the window the finished turn's row is made again from its nodes when it comes back.
        if (node >= 0)
            m_list->setRowRebuild(turn, rowMaker(m_nodes.mid(node), node));
        m_liveTurn->finishTurn();
    }
    for (const QString &notice : AiAgentLog::takeNotices())
        addTurnNotice(turn, notice);
    m_followBottom = true;
    scrollToBottomIfFollowing();
    scheduleRowRefresh();
}

void ChartSessionPane::confirmStopReply()
{
    if (!isReplyRunning())
        return;
    QMessageBox::StandardButton answer;
    {
        ChartNestedLoopScope nested;
        answer = QMessageBox::question(
            this, tr("Stop"), tr("Stop the current reply? This will restore the state before you sent this message."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    }
    if (answer == QMessageBox::Yes)
        stopAndRestoreTurn();
}

void ChartSessionPane::stopAndRestoreTurn()
{
    m_turnEnding = true;
    settleTurnBackup();
    const bool changed = m_agentChart->toolExecutor()->toolContext()->turnChanged();
    m_agentChart->stop();
    m_agentChart->clearTurnBackup();
    const int index = m_session->lastUserMessageIndex();
    if (index < 0)
        return;
    const QJsonObject message = m_session->messages().at(index).toObject();
    const QString sessions = m_registry ? m_registry->sessionsDirPath() : QString();
    // Only this turn's own archive: an earlier one would undo turns nobody stopped.
    const QString archive = ChartSessionBackup::ownRestoreArchive(message, sessions, m_sessionId);
    if (changed && archive.isEmpty()) {
        ChartNestedLoopScope nested;
        QMessageBox::information(this, tr("Stop"),
                                 tr("This message has no project backup, so the project was not restored: the "
                                    "changes of the stopped reply stay in the project."));
    } else if (changed) {
        QString reason;
        QString unread;
        QStringList told;
        if (!restoreProjectFromArchive(archive, message, &reason, &unread, &told)) {
            // The turn stays with its archive: the project still holds the edits it undoes.
            rebuildTurnRows();
            updateActionButton();
            ChartNestedLoopScope nested;
            QMessageBox::warning(this, tr("Stop"),
                                 tr("Project restore was blocked:\n%1").arg(reason)
                                     + tr("\n\nThe chat history and its backups were kept."));
            return;
        }
        if (!unread.isEmpty())
            told.prepend(unread);
        if (!told.isEmpty()) {
            ChartNestedLoopScope nested;
            QMessageBox::warning(this, tr("Stop"), told.join(QStringLiteral("\n\n")));
        }
    }
    ChartSessionBackup::deleteTurnBackups(m_session->messages(), index, sessions, m_sessionId);
    m_session->truncateMessages(index);
    rebuildTurnRows();
    const QString composerText = message.value(QStringLiteral("user_plain")).toString().isEmpty()
                                     ? message.value(QStringLiteral("content")).toString()
                                     : message.value(QStringLiteral("user_plain")).toString();
    // The frames and pictures of the message come back with it: pictures to the strip, paths as tokens.
    setComposerText(appendPathTokensIfNone(composerText, framePathsOfExtras(message)));
    fitComposerHeight();
    updateActionButton();
}
