/*
 * Checks the texts that the runtime makes out of loop signals and plans. The signals are emitted
 * by hand, so no model request is needed, and the results are read from the appended and errors
 * lists that the fixture fills. The plan progress test needs no fixture, as it calls a static
 * function on the tagged text of a plan.
 */
#include "RuntimeFixture.h"

#include <agent/plan/PlanOrchestrator.h>
#include <agent/log/AiAgentLog.h>

#include <QFile>

#include <gtest/gtest.h>

using namespace AgentV2;

class RuntimeEvents : public RuntimeFixture
{
};

// Six signals give three blocks and two errors: an empty question gets a placeholder, while a
// final message of white space leaves no block. An error without details shows its code alone,
// otherwise the code, a colon and the details.
TEST_F(RuntimeEvents, LoopEventsBecomeTaggedBlocks)
{
    AgentLoop &loop = runtime->loop();
    emit loop.askUserPrompted("  ");
    emit loop.assistantMessageFinal(" \n ");
    emit loop.assistantMessageFinal("Done.\n");
    emit loop.plcTargetPrompted("{\"plcs\":[]}");
    emit loop.errorOccurred("llm_timeout", QString());
    emit loop.errorOccurred("llm_http", "HTTP 500");
    EXPECT_EQ(appended, (QStringList{"[AI/AskUser]\n(waiting for your reply)", "[Speak]\nDone.\n",
                                     "[AI/PlcTarget]\n{\"plcs\":[]}"}));
    EXPECT_EQ(errors, (QStringList{"llm_timeout", "llm_http: HTTP 500"}));
}

TEST_F(RuntimeEvents, ToolBlocksFollowTheTraceSettingAndTheLogAlwaysHasTheCall)
{
    ToolCallRecord call;
    call.id = "c1";
    call.name = "Glob";
    call.arguments = "{\"pattern\":\"PLC_0/FB/*\"}";
    chatSession->setShowToolTrace(false);
    // Repeated after each change of the trace setting, so that the prepared turn works with the
    // new value.
    runtime->prepareTurn(&settings, AgentMode);
    emit runtime->loop().toolCallFinished(call, "{\"ok\":true}");
    EXPECT_TRUE(appended.isEmpty());
    chatSession->setShowToolTrace(true);
    runtime->prepareTurn(&settings, AgentMode);
    // A blank tool name is shown as "tool" in the block's tag.
    call.name = " ";
    emit runtime->loop().toolCallFinished(call, "{\"ok\":true}");
    EXPECT_EQ(appended, QStringList{"[Tool/tool]\n{\"ok\":true}"});
    // The log is shut down before the file is read, so that its entries are on disk.
    AiAgentLog::shutdown();
    QFile log(data.filePath("conversations/chat-1/ai_agent_conversation.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString conversation = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(conversation.contains("PLC_0/FB/*")) << conversation.toStdString();
}

TEST(RuntimePlanProgress, SymbolsPerStatusAndTheRunningTitle)
{
    struct Case {
        QVector<PlanStepStatus> statuses;
        QString line;
    };
    // In the second case nothing is running and the title comes from the failed step 2; the paused
    // step gets the same circle as a pending one. With all steps done there is no title, and a
    // plan without steps gives an empty line.
    const QList<Case> cases{
        {{PlanStepStatus::Running, PlanStepStatus::Done, PlanStepStatus::Pending}, "Plan progress ●✓○ — Step 1"},
        {{PlanStepStatus::Done, PlanStepStatus::Failed, PlanStepStatus::Skipped, PlanStepStatus::Paused},
         "Plan progress ✓✗↷○ — Step 2"},
        {{PlanStepStatus::Done, PlanStepStatus::Done}, "Plan progress ✓✓"},
        {{}, QString()},
    };
    for (const Case &c : cases) {
        ExecutionPlan plan;
        for (int i = 0; i < c.statuses.size(); ++i) {
            PlanStep step;
            step.id = i + 1;
            step.skill = "st_fb";
            step.title = QStringLiteral("Step %1").arg(i + 1);
            step.status = c.statuses.at(i);
            plan.steps.append(step);
        }
        EXPECT_EQ(AgentV2Runtime::planProgressLine(PlanOrchestrator::planToTaggedText(plan)), c.line)
            << c.line.toStdString();
    }
}
