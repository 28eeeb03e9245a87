// What the hooks learn about a plan's products (manifests, the locked address
// contract) is kept on the plan, so that later steps and the build's error
// attribution see it.
#include "AgentLoop.h"

#include <agent/hooks/HookChain.h>

#include <QDebug>

namespace AgentV2 {

void AgentLoop::mergeHookArtifacts(const HookDecision &decision)
{
    if (!m_planActive || (decision.stepArtifacts.isEmpty() && decision.sharedArtifacts.isEmpty()))
        return;
    AgentV2::mergeHookArtifacts(m_plan, hasCurrentStep() ? m_currentStepIndex : -1, decision);
    if (hasCurrentStep() && !decision.stepArtifacts.isEmpty())
        qDebug().noquote() << "[ManifestDiag][PlanArtifacts] step=" << m_currentStepIndex + 1
                           << m_plan.steps[m_currentStepIndex].skill
                           << "keys=" << decision.stepArtifacts.keys().join(QLatin1Char(','));
    emitPlanUpdated();
}

} // namespace AgentV2
