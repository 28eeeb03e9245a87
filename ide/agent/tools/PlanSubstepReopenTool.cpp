/*
 * Checks that a plan_substep_reopen call names its target, then returns the handledByAgentLoop
 * reply without moving any cursor itself.
 */
#include "PlanSubstepReopenTool.h"

#include "LoopToolAnswers.h"
#include "ToolNames.h"

QString PlanSubstepReopenTool::name() const
{
    return ToolNames::PlanSubstepReopen;
}

QString PlanSubstepReopenTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Reopen in-step sub-plan");
}

QString PlanSubstepReopenTool::execute(const QJsonObject &arguments)
{
    // A missing, blank or non-string target gets the missing-parameter answer; "target": 3 counts
    // as missing too.
    if (!toolArgHasText(arguments, QStringLiteral("target")))
        return missingParamsError({QStringLiteral("target")},
                                  {QStringLiteral("target: sub-step path to reopen (previously Done)")});
    return handledByAgentLoop("plan_substep_reopen is handled by AgentLoop.");
}
