// Tool Test turns: one agent tool run on the open project without the model,
// shown and stored as a turn of the chat; and the backup simulation turn,
// which only takes the turn's project archive so that a revert can be tried.
#include "ChartSessionPane.h"

#include "ChartBubbleBuilder.h"
#include "ChartLiveTurnView.h"
#include "ChartReplySegments.h"
#include "ChartToolTestInput.h"
#include "ChartTurnBackup.h"

#include <agent/ChartNestedLoopGuard.h>
#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/log/AiAgentLog.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/settings/ChartUserRegistry.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolUtil.h>
#include <project/ProjectMag.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTime>
#include <QUuid>
#include <QVBoxLayout>

// Both entries run a turn without a streamed reply. They first append a user message and an
// assistant text to the session, then draw them: placeNewUserNode rebuilds m_nodes from the stored
// messages and returns the index of the new user node, beginTurn opens its row, addAssistantNode
// fills it and finishTurn closes it. The session must be written before placeNewUserNode, because
// the row is drawn from what the rebuild finds there. Neither method calls sendUserMessage, so the
// end-of-turn handling of a sent message is not relied on here.
void ChartSessionPane::runToolTest(const QString &text)
{
    // The message box spins an event loop of its own; the scope object lasts until the box is
    // closed.
    const auto warn = [this](const QString &message) {
        ChartNestedLoopScope nested;
        QMessageBox::warning(this, tr("Tool Test"), message);
    };
    ToolExecutor *executor = m_agentChart ? m_agentChart->toolExecutor() : nullptr;
    if (!executor) {
        warn(tr("Agent is not ready; cannot run tools."));
        return;
    }
    if (!executor->toolContext() || !ToolUtil::projectMag(executor->toolContext())) {
        warn(tr("Please open a project first."));
        return;
    }
    // Parsed before the composer is cleared, so a command refused here or above stays there to be
    // corrected.
    const ChartToolTestInput input = ChartToolTestInput::parse(text);
    if (!input.error.isEmpty()) {
        warn(input.error);
        return;
    }
    m_followBottom = true;
    m_composer->clear();
    QElapsedTimer timer;
    timer.start();
    // Runs to its end on this call, and the time is read right after it, so logging and drawing
    // are not counted.
    const QString result = executor->executeTool(input.name, input.arguments);
    const qint64 elapsed = timer.elapsed();
    // The log takes the result as the tool returned it; the chat gets what shownResult makes of
    // it.
    AiAgentLog::logToolCall(input.name, input.arguments, result, elapsed, QString(), QString(), m_sessionId);
    const QString shown = ChartToolTestInput::shownResult(result);

    // The empty extras give this message no user_backup_id and no project_backup, as no archive is
    // taken for the turn.
    m_session->appendUserMessage(text.trimmed(), QJsonObject());
    // One arg call with three strings fills the places in a single pass, so a "%2" inside the
    // tool's arguments stays as typed.
    m_session->appendAssistantText(QStringLiteral("[ToolTest] %1\n%2\n%3").arg(input.name, input.arguments, shown));
    m_session->requestAutoSave();

    // With a question and reply already at 0 and 1, the new pair lands at 2 and 3: node is 2 and
    // the reply is node + 1.
    const int node = placeNewUserNode();
    QWidget *turn = m_liveTurn->beginTurn(m_nodes.at(node), node);
    // beginTurn makes the user bubble itself, so its buttons are wired here, as addUserBubble does
    // for rows drawn from nodes.
    wireRevertButton(turn->findChild<QFrame *>(QStringLiteral("ChartUserShell")));
    wireBubbleEditing(turn->findChild<QFrame *>(QStringLiteral("ChartUserShell")));
    ChatReplySegment call;
    call.kind = 2;
    call.caption = tr("Tool %1").arg(input.name);
    call.body = input.arguments;
    ChatReplySegment answer;
    answer.kind = 3;
    answer.caption = tr("Result (%1 ms)").arg(elapsed);
    answer.body = shown;
    answer.order = 1;
    // The live turn names the time the tool took; a reopened chat shows the stored record without it.
    if (node + 1 < m_nodes.size() && !m_nodes.at(node + 1).isUser) {
        // Replaces the segments in m_nodes only; the session keeps the single [ToolTest] text.
        m_nodes[node + 1].segments = {call, answer};
        addAssistantNode(turn, m_nodes.at(node + 1));
    }
    m_liveTurn->finishTurn();
    scrollToBottomIfFollowing();
    focusComposer();
    scheduleRowRefresh();
}

void ChartSessionPane::runBackupSimTurn()
{
    // A reverted message still waiting to be sent again also refuses the turn: placeNewUserNode
    // would drop it and the archived history after it.
    if (!m_session || !m_agentChart || !m_registry || historyLoading || composerLocked || gateRunning
        || m_agentChart->isBusy() || isAgentBusy() || awaitingResendNode() >= 0)
        return;
    ToolExecutor *executor = m_agentChart->toolExecutor();
    if (!executor)
        return;
    ProjectMag *project = ToolUtil::projectMag(executor->toolContext());
    if (!project) {
        qWarning().noquote() << "runBackupSimTurn: no ProjectMag";
        return;
    }
    // Counted up first because the message text carries the number, and taken back on failure: if
    // round 3 fails, the next try is round 3 again.
    const int round = ++m_backupSimRound;
    const QString backupId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString userText = tr("[\u5907\u4efd\u6a21\u62df #%1] %2 \u2014 \u672c\u8f6e\u53d1\u9001\u524d\u5de5\u7a0b"
                                "\u5feb\u7167")
                                 .arg(round)
                                 .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    QJsonObject extras{{QStringLiteral("user_plain"), userText}, {QStringLiteral("user_backup_id"), backupId}};
    // Has to come before the project's comment is changed below, or the archive would already hold
    // that change.
    const QJsonObject record = ChartSessionBackup::backupProjectForTurn(
        executor, m_agentChart, m_session, m_registry->sessionsDirPath(), m_sessionId, backupId, nullptr);
    // A field of the record replaces an extra of the same name.
    for (auto it = record.begin(); it != record.end(); ++it)
        extras.insert(it.key(), it.value());
    const QJsonObject backup = record.value(QStringLiteral("project_backup")).toObject();
    const QString path = backup.value(QStringLiteral("path")).toString().trimmed();
    const QString md5 = backup.value(QStringLiteral("md5")).toString().trimmed();
    // Nothing has been stored or drawn yet, so a failed backup leaves the chat as it was.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        qWarning().noquote() << "runBackupSimTurn: backup failed for round" << round;
        --m_backupSimRound;
        return;
    }

    m_followBottom = true;
    m_session->appendUserMessage(userText, extras);
    // The round fills %1 first; the three strings then fill %2 to %4 together, so a percent sign
    // in the path is not taken for a place.
    const QString reply =
        tr("\u5907\u4efd\u6a21\u62df\u56de\u590d #%1\nuser_backup_id: %2\narchive: %3\nmd5: %4\n"
           "\u53ef\u5728\u672c\u6761\u7528\u6237\u6c14\u6ce1\u4e0a\u70b9\u64a4\u56de\uff0c\u9a8c\u8bc1\u5de5"
           "\u7a0b\u662f\u5426\u56de\u5230\u53d1\u9001\u524d\u72b6\u6001\u3002")
            .arg(round)
            .arg(backupId, path, md5.isEmpty() ? QStringLiteral("(none)") : md5);
    m_session->appendAssistantText(reply);
    const int node = placeNewUserNode();
    QWidget *turn = m_liveTurn->beginTurn(m_nodes.at(node), node);
    wireRevertButton(turn->findChild<QFrame *>(QStringLiteral("ChartUserShell")));
    wireBubbleEditing(turn->findChild<QFrame *>(QStringLiteral("ChartUserShell")));
    if (node + 1 < m_nodes.size() && !m_nodes.at(node + 1).isUser)
        addAssistantNode(turn, m_nodes.at(node + 1));

    // The change the revert of this turn has to take back.
    project->comment = QStringLiteral("[BackupSim] after turn %1 @ %2")
                           .arg(round)
                           .arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    m_session->requestAutoSave();
    m_liveTurn->finishTurn();
    scrollToBottomIfFollowing();
    scheduleRowRefresh();
}
