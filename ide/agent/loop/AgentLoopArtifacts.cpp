// What the hooks learn about a plan's products (manifests, the locked address
// contract) is kept on the plan, so that later steps and the build's error
// attribution see it.
#include "AgentLoop.h"

#include <agent/AgentV2Util.h>
#include <agent/hooks/HookRecords.h>

#include <QDebug>

namespace AgentV2 {

void AgentLoop::mergeHookArtifacts(const HookDecision &decision)
{
    if (!m_planActive)
        return;
    if (hasCurrentStep() && !decision.stepArtifacts.isEmpty()) {
        PlanStep &step = m_plan.steps[m_currentStepIndex];
        for (auto it = decision.stepArtifacts.begin(); it != decision.stepArtifacts.end(); ++it)
            step.artifacts.insert(it.key(), it.value());
        qDebug().noquote() << "[ManifestDiag][PlanArtifacts] step=" << m_currentStepIndex + 1 << step.skill
                           << "keys=" << decision.stepArtifacts.keys().join(QLatin1Char(','));
    }
    const QString contractKey = AgentV2Util::lockedAddressContractKey();
    for (auto it = decision.sharedArtifacts.begin(); it != decision.sharedArtifacts.end(); ++it) {
        if (it.key() == contractKey)
            m_plan.sharedArtifacts.insert(it.key(), AgentV2Util::mergeManifestArtifacts(
                                                        m_plan.sharedArtifacts.value(it.key()).toObject(),
                                                        it.value().toObject()));
        else
            m_plan.sharedArtifacts.insert(it.key(), it.value());
    }
    if (!decision.stepArtifacts.isEmpty() || !decision.sharedArtifacts.isEmpty())
        emitPlanUpdated();
}

} // namespace AgentV2
