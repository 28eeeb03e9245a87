/*
 * Decides whether an HMI audit has to look at the current event, and hands it the tool call
 * records to judge. The calling hook supplies its own test for an HMI write, so only the stage and
 * plan rules live here.
 */
#include "HmiAuditGate.h"

#include <agent/AgentV2Util.h>

namespace AgentV2 {

bool isHmiEditSkill(const QString &skill)
{
    return AgentV2Util::isToolNamed(skill, "hmi-edit");
}

QString currentSubStepTarget(const HookContext &context)
{
    if (!context.planActive || context.stepIndex < 0 || context.stepIndex >= context.plan.steps.size())
        return QString();
    const PlanStep &step = context.plan.steps.at(context.stepIndex);
    if (step.currentSubStep < 0 || step.currentSubStep >= step.subSteps.size())
        return QString();
    return step.subSteps.at(step.currentSubStep).target.trimmed();
}

bool hmiAuditRecords(const HookContext &context, int stage, const std::function<bool(const QJsonArray &)> &holdsHmiWrite,
                     QJsonArray *records)
{
    if (!context.auditRequired)
        return false;
    const bool hmiStep = isHmiEditSkill(context.stepSkillId);
    if (stage == 0) {
        *records = context.turnToolCalls;
        return (!context.planActive || hmiStep) && holdsHmiWrite(context.turnToolCalls);
    }
    if (!context.planActive)
        return false;
    *records = context.stepToolCalls.isEmpty() ? context.turnToolCalls : context.stepToolCalls;
    if (AgentV2Util::isToolNamed(context.toolName, "plan_substep_advance"))
        return AgentV2Util::isHmiPath(currentSubStepTarget(context));
    // The write test runs on the records chosen above: in an HMI step whose own call list is
    // empty, a write among the turn's calls is enough to start the audit.
    return AgentV2Util::isToolNamed(context.toolName, "plan_advance") && (hmiStep || holdsHmiWrite(context.stepToolCalls))
           && holdsHmiWrite(*records);
}

} // namespace AgentV2
