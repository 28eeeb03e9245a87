// Tool Test turns: one agent tool run on the open project without the model,
// shown and stored as a turn of the chat.
#include "ChartSessionPane.h"

#include "ChartBubbleBuilder.h"
#include "ChartLiveTurnView.h"
#include "ChartReplySegments.h"
#include "ChartToolTestInput.h"

#include <agent/ChartNestedLoopGuard.h>
#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/llm/AiAgentLog.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolUtil.h>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

void ChartSessionPane::runToolTest(const QString &text)
{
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
    const ChartToolTestInput input = ChartToolTestInput::parse(text);
    if (!input.error.isEmpty()) {
        warn(input.error);
        return;
    }
    m_followBottom = true;
    m_composer->clear();
    QElapsedTimer timer;
    timer.start();
    const QString result = executor->executeTool(input.name, input.arguments);
    const qint64 elapsed = timer.elapsed();
    AiAgentLog::logToolCall(input.name, input.arguments, result, elapsed, QString(), QString(), m_sessionId);
    const QString shown = ChartToolTestInput::shownResult(result);

    m_session->appendUserMessage(text.trimmed(), QJsonObject());
    const int index = m_session->lastUserMessageIndex();
    m_session->appendAssistantText(QStringLiteral("[ToolTest] %1\n%2\n%3").arg(input.name, input.arguments, shown));
    if (m_session->autoSave())
        m_session->save();

    QWidget *turn = m_liveTurn->beginTurn(userNode(m_session->messages().at(index).toObject()), index);
    wireRevertButton(turn->findChild<QFrame *>(QStringLiteral("ChartUserShell")));
    ChatReplySegment call;
    call.kind = 2;
    call.caption = tr("Tool %1").arg(input.name);
    call.body = input.arguments;
    ChatReplySegment answer;
    answer.kind = 3;
    answer.caption = tr("Result (%1 ms)").arg(elapsed);
    answer.body = shown;
    answer.order = 1;
    if (QWidget *bubble = ChartBubbleBuilder::buildAssistantBubble({call, answer}, false, turn,
                                                                   static_cast<QVBoxLayout *>(turn->layout()),
                                                                   m_liveTurn->widthBudget()))
        bubble->show();
    m_liveTurn->finishTurn();
    scrollToBottomIfFollowing();
    focusComposer();
    scheduleRowRefresh();
}
