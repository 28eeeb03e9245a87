// The conversation rows of a session pane and the life of a turn: building
// the user message with its per-turn project archive, the hand-over to the
// agent, the streamed reply, the end of the turn and the stop question.
#include "ChartSessionPane.h"

#include "ChartComposerInputShell.h"
#include "ChartIdeContext.h"
#include "ChartPathTokens.h"
#include "ChartTurnBackup.h"

#include <agent/AiChangeSet.h>
#include <agent/ChartNestedLoopGuard.h>
#include <agent/chatpane/ChartSessionBackupQuestions.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/session/ChartSessionBackup.h>
#include <agent/settings/AiAgentSettings.h>
#include <agent/settings/ChartUserRegistry.h>
#include <agent/tools/ProjectArchiveRestore.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolUtil.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace {

constexpr int titleLength = 48;

QLabel *bubbleLabel(QWidget *parent, const char *name, const QString &text, Qt::TextFormat format)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(format);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    return label;
}

bool isToolTestLine(const QString &text)
{
    const QString line = text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\s*\\{.*\\}$"));
    return pattern.match(line).hasMatch();
}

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
    return m_agentChart && m_registry && m_registry->isLoggedIn() && m_agentChart->isLoopActive();
}

bool ChartSessionPane::waitsForUser() const
{
    return m_agentChart
           && (m_agentChart->isAwaitingUserAnswer() || m_agentChart->isAwaitingClarification()
               || m_agentChart->isAwaitingPlcTarget());
}

QWidget *ChartSessionPane::addTurnRow()
{
    auto *turn = new QWidget;
    turn->setObjectName(QStringLiteral("ChartSessionTurn"));
    auto *layout = new QVBoxLayout(turn);
    layout->setContentsMargins(12, 8, 24, 8);
    layout->setSpacing(8);
    auto *item = new QListWidgetItem;
    int tail = -1;
    for (int i = m_list->count() - 1; m_streamingRow && i >= 0 && tail < 0; --i) {
        if (m_list->itemWidget(m_list->item(i)) == m_streamingRow)
            tail = i;
    }
    if (tail >= 0)  // the streaming bubble stays the last row
        m_list->insertItem(tail, item);
    else
        m_list->addItem(item);
    m_list->setItemWidget(item, turn);
    item->setSizeHint(QSize(qMax(40, m_list->viewport()->width()), qMax(40, turn->sizeHint().height())));
    return turn;
}

void ChartSessionPane::addUserBubble(QVBoxLayout *turn, const QString &text)
{
    auto *shell = new QFrame(turn->parentWidget());
    shell->setObjectName(QStringLiteral("ChartUserShell"));
    auto *layout = new QVBoxLayout(shell);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(bubbleLabel(shell, "ChartUserBubbleLabel", text, Qt::PlainText));
    turn->addWidget(shell);
    shell->show();  // measured before the event loop would show it
}

void ChartSessionPane::addAssistantBubble(QVBoxLayout *turn, const QString &text, Qt::TextFormat format)
{
    QLabel *body = bubbleLabel(turn->parentWidget(), "ChartAssistantBody", text, format);
    turn->addWidget(body);
    body->show();
}

void ChartSessionPane::addTurnNotice(QVBoxLayout *turn, const QString &text)
{
    QLabel *notice = bubbleLabel(turn->parentWidget(), "ChartSessionTurnNotice", text, Qt::PlainText);
    notice->setStyleSheet(QStringLiteral("color: #b91c1c; font-size: 12px;"));
    turn->addWidget(notice);
    notice->show();
}

void ChartSessionPane::rebuildTurnRows()
{
    dropStreamingRow();
    m_list->clear();
    m_turnContainer = nullptr;
    m_turnLayout = nullptr;
    QVBoxLayout *turn = nullptr;
    for (const QJsonValue &value : m_session->messages()) {
        const QJsonObject message = value.toObject();
        const QString role = message.value(QStringLiteral("role")).toString().trimmed();
        const QString content = message.value(QStringLiteral("content")).toString();
        if (role == QLatin1String("user")) {
            turn = static_cast<QVBoxLayout *>(addTurnRow()->layout());
            addUserBubble(turn, content.trimmed());
        } else if (role == QLatin1String("assistant") && !content.trimmed().isEmpty()) {
            if (!turn)
                turn = static_cast<QVBoxLayout *>(addTurnRow()->layout());
            addAssistantBubble(turn, content, Qt::AutoText);
        }
    }
    refreshRowHeights();
}

void ChartSessionPane::ensureStreamingBubble()
{
    if (m_streamingRow || m_closing)
        return;
    auto *bubble = new QFrame;
    bubble->setObjectName(QStringLiteral("ChartSessionStreamingBubble"));
    auto *layout = new QVBoxLayout(bubble);
    layout->setContentsMargins(12, 4, 24, 4);
    m_streamingBody = new QPlainTextEdit(bubble);
    m_streamingBody->setObjectName(QStringLiteral("ChartSessionStreamingBody"));
    m_streamingBody->setReadOnly(true);
    m_streamingBody->setFrameShape(QFrame::NoFrame);
    m_streamingBody->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: #555; }"));
    m_streamingBody->setPlainText(QStringLiteral("[Thinking] "));
    m_streamingBody->setFixedHeight(96);
    layout->addWidget(m_streamingBody);
    auto *item = new QListWidgetItem;
    m_list->addItem(item);
    m_list->setItemWidget(item, bubble);
    item->setSizeHint(QSize(qMax(40, m_list->viewport()->width()), 104));
    m_streamingRow = bubble;
    scrollToBottomIfFollowing();
}

void ChartSessionPane::dropStreamingRow()
{
    if (m_streamingRow) {
        for (int i = m_list->count() - 1; i >= 0; --i) {
            if (m_list->itemWidget(m_list->item(i)) == m_streamingRow) {
                delete m_list->takeItem(i);
                break;
            }
        }
    }
    m_streamingRow = nullptr;
    m_streamingBody = nullptr;
}

void ChartSessionPane::scrollToBottomIfFollowing()
{
    if (!m_followBottom || !m_list)
        return;
    m_scrollGuard = true;
    m_list->scrollToBottom();
    m_scrollGuard = false;
}

void ChartSessionPane::onAgentStreamDelta(const QString &delta)
{
    if (m_closing || delta.isEmpty() || !m_turnContainer)
        return;
    ensureStreamingBubble();
    if (!m_streamingBody)
        return;
    QTextCursor cursor = m_streamingBody->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(delta);
    m_streamingBody->setTextCursor(cursor);
    m_streamingBody->ensureCursorVisible();
}

void ChartSessionPane::onAutoTitle(const QString &title)
{
    if (!m_session || !m_autoTitlePending || title.trimmed().isEmpty())
        return;
    m_autoTitlePending = false;
    m_hasRealTitle = true;
    m_title = title.trimmed();
    m_session->setTitle(m_title);
    if (m_session->autoSave())
        m_session->save();
    emit titleChanged(m_title);
}

void ChartSessionPane::onComposerActionClicked()
{
    if (historyLoading || composerLocked)
        return;
    if ((isToolTestMode() && isToolTestLine(m_composer->toPlainText())) || !isReplyRunning())
        onSendClicked();
    else
        confirmStopReply();
}

void ChartSessionPane::onSendClicked()
{
    if (historyLoading || composerLocked || m_closing)
        return;
    const QString text = m_composer->toPlainText();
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

    const bool agentReady = m_agentChart && m_registry && m_registry->isLoggedIn();
    if (agentReady)
        applyProviderSettings();
    if (!m_hasRealTitle) {
        const QString title = displayText.left(titleLength).trimmed();
        if (!title.isEmpty()) {
            m_title = title;
            m_session->setTitle(title);
            if (m_session->autoSave())
                m_session->save();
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
    const QString backupId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const bool continuation = agentReady && waitsForUser();
    QString backupFailure;
    if (agentReady) {
        applyMode();
        if (AiAgentSettings *settings = m_registry->aiSettings())
            m_agentChart->applySettings(settings, isToolTestMode() ? 1 : m_modeCombo->currentIndex(), trimmed);
        if (!continuation) {
            AiChangeSet::instance()->clear();
            const QJsonObject ide = ChartIdeContext::collect();
            if (!ide.isEmpty())
                extras.insert(QStringLiteral("ide_context"), ide);
            extras.insert(QStringLiteral("user_backup_id"), backupId);
            const QJsonObject backup = ChartSessionBackup::backupProjectForTurn(
                m_agentChart->toolExecutor(), m_agentChart, m_session, m_registry->sessionsDirPath(), m_sessionId,
                backupId, &backupFailure);
            for (auto it = backup.begin(); it != backup.end(); ++it)
                extras.insert(it.key(), it.value());
            const QJsonObject record = backup.value(QStringLiteral("project_backup")).toObject();
            if (!record.isEmpty()) {
                const QString id = record.value(QStringLiteral("id")).toString().trimmed();
                m_agentChart->setTurnBackup(id.isEmpty() ? backupId : id,
                                            record.value(QStringLiteral("path")).toString().trimmed(),
                                            record.value(QStringLiteral("md5")).toString().trimmed());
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
    QVBoxLayout *turn = nullptr;
    if (continuation && m_turnContainer && m_turnLayout) {
        turn = m_turnLayout;
    } else {
        QWidget *row = addTurnRow();
        turn = static_cast<QVBoxLayout *>(row->layout());
    }
    addUserBubble(turn, trimmed.isEmpty() ? agentText : trimmed);
    if (agentReady && !continuation && !backupFailure.isEmpty())
        addTurnNotice(turn, tr("The project backup of this message failed (%1): it cannot be reverted.").arg(backupFailure));
    m_composer->clear();
    refreshRowHeights();

    if (!agentReady) {
        const QString notice = tr("<p style='margin:0;color:#444;line-height:1.55;'>You are not logged in. Please log "
                                  "in to your account first.</p>");
        m_session->appendAssistantText(notice);
        addAssistantBubble(turn, notice, Qt::RichText);
        refreshRowHeights();
        scrollToBottomIfFollowing();
        focusComposer();
        return;
    }
    m_turnContainer = turn->parentWidget();
    m_turnLayout = turn;
    ensureStreamingBubble();
    QPointer<AgentChart> chart(m_agentChart);
    QTimer::singleShot(0, this, [this, chart, agentText, extras] {
        if (!chart || m_closing)
            return;
        chart->sendUserMessage(agentText, extras);
        scrollToBottomIfFollowing();
        focusComposer();
        scheduleRowRefresh();
    });
}

void ChartSessionPane::onAgentBusyChanged(bool busy)
{
    refreshModeState();
    if (!busy)
        onAgentTurnEnded();
    else if (m_turnLayout)
        ensureStreamingBubble();
}

void ChartSessionPane::onAgentTurnEnded()
{
    if (m_closing || QCoreApplication::closingDown())
        return;
    if (m_turnEnding) {
        m_turnEnding = false;
        return;
    }
    const bool waiting = waitsForUser();
    QPointer<QWidget> container = m_turnContainer;
    QPointer<QVBoxLayout> layout = m_turnLayout;
    dropStreamingRow();
    finishTurnView();
    if (waiting && container) {
        m_turnContainer = container;
        m_turnLayout = layout;
    }
    updateActionButton();
}

void ChartSessionPane::finishTurnView()
{
    if (m_agentChart)
        m_agentChart->clearTurnBackup();
    QWidget *container = m_turnContainer;
    QVBoxLayout *layout = m_turnLayout;
    m_turnContainer = nullptr;
    m_turnLayout = nullptr;
    const int lastUser = m_session->lastUserMessageIndex();
    if (!container || !layout || lastUser < 0) {
        rebuildTurnRows();
        return;
    }
    const QJsonArray messages = m_session->messages();
    for (int i = lastUser + 1; i < messages.size(); ++i) {
        const QJsonObject message = messages.at(i).toObject();
        const QString content = message.value(QStringLiteral("content")).toString();
        if (message.value(QStringLiteral("role")).toString() == QLatin1String("assistant") && !content.trimmed().isEmpty())
            addAssistantBubble(layout, content, Qt::AutoText);
    }
    m_rowRefreshDeadline = 0;
    m_viewRefreshDeadline = 0;
    m_pulseTimer->stop();
    m_followBottom = true;
    refreshRowHeights();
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
    const bool changed = m_agentChart->toolExecutor()->toolContext()->turnChanged();
    m_agentChart->stop();
    m_agentChart->clearTurnBackup();
    const int index = m_session->lastUserMessageIndex();
    if (index < 0)
        return;
    const QJsonObject message = m_session->messages().at(index).toObject();
    const QString sessions = m_registry ? m_registry->sessionsDirPath() : QString();
    const QString archive = ChartSessionBackup::findRestoreArchive(m_session->messages(), index, sessions, m_sessionId);
    ProjectMag *project = ToolUtil::projectMag(m_agentChart->toolExecutor()->toolContext());
    if (changed && project && !archive.isEmpty()) {
        ProjectArchiveRestore restore(project);
        QString text;
        QString code;
        bool restored = restore.restoreWholeProjectFromArchiveFile(archive, &text, &code, false);
        if (!restored && code == QLatin1String("project_mismatch")
            && ChartSessionBackup::confirmRestoreMismatch(this, text))
            restored = restore.restoreWholeProjectFromArchiveFile(archive, &text, &code, true);
        if (!restored) {
            ChartNestedLoopScope nested;
            QMessageBox::warning(this, tr("Stop"), text);
        }
    }
    ChartSessionBackup::deleteTurnBackups(m_session->messages(), index, sessions, m_sessionId);
    m_session->truncateMessages(index);
    rebuildTurnRows();
    const QString composerText = message.value(QStringLiteral("user_plain")).toString().isEmpty()
                                     ? message.value(QStringLiteral("content")).toString()
                                     : message.value(QStringLiteral("user_plain")).toString();
    m_composer->setPlainText(composerText);
    m_composer->moveCursor(QTextCursor::End);
    updateActionButton();
}
