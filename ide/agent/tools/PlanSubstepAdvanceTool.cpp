/*
 * Answers a plan_substep_advance call that reaches the tool table: execute reads no arguments,
 * checks no evidence itself and returns only the handledByAgentLoop reply.
 */
#include "PlanSubstepAdvanceTool.h"

#include "LoopToolAnswers.h"
#include "ToolNames.h"

QString PlanSubstepAdvanceTool::name() const
{
    return ToolNames::PlanSubstepAdvance;
}

QString PlanSubstepAdvanceTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Advance in-step sub-plan");
}

QString PlanSubstepAdvanceTool::execute(const QJsonObject &)
{
    return handledByAgentLoop("plan_substep_advance is handled by AgentLoop after evidence check.");
}
