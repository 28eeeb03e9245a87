/*
 * Answers a plan_advance call that reaches the tool table: execute ignores its arguments, touches
 * no plan and returns only the handledByAgentLoop reply.
 */
#include "PlanAdvanceTool.h"

#include "LoopToolAnswers.h"
#include "ToolNames.h"

QString PlanAdvanceTool::name() const
{
    return ToolNames::PlanAdvance;
}

QString PlanAdvanceTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Advance plan step");
}

QString PlanAdvanceTool::execute(const QJsonObject &)
{
    return handledByAgentLoop("plan_advance is handled by AgentLoop.");
}
