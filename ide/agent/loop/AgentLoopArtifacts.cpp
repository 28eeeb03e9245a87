#include "AgentLoop.h"

#include <agent/plan/PlanOrchestrator.h>
#include <agent/plan/PlanPromptBlocks.h>
#include <agent/hooks/HookChain.h>
#include <agent/hooks/ManifestArtifactHooks.h>

#include <QDebug>

// What the hooks learn about a plan step (manifests, the locked address
// contract) is kept in the step and the plan for the steps after it.
namespace AgentV2 {

namespace {

void logManifest(int step, const QString &skill, const QJsonObject &artifacts)
{
    const QJsonValue vars = artifacts.value(QStringLiteral("user_var_manifest"));
    if (!vars.isUndefined())
        qDebug().noquote() << "[ManifestDiag][PlanArtifacts] step=" << step << skill
                           << "tabs=" << vars.toObject().value(QStringLiteral("tabs")).toArray().size()
                           << "vars=" << PlanOrchestrator::manifestRowCount(vars);
    const QJsonObject types = artifacts.value(QStringLiteral("user_type_manifest")).toObject();
    if (!types.isEmpty()) {
        int members = 0;
        for (const QJsonValue &type : types.value(QStringLiteral("types")).toArray())
            members += typeManifestMemberCount(type.toObject());
        qDebug().noquote() << "[ManifestDiag][PlanArtifacts] step=" << step << skill
                           << "types=" << types.value(QStringLiteral("types")).toArray().size() << "typeMembers=" << members;
    }
}

} // namespace

// Returns true when the current step's artefacts changed.
bool AgentLoop::applyHookArtifacts(const HookDecision &decision)
{
    if (!m_planActive)
        return false;
    const bool stepChanged = hasCurrentStep() && !decision.stepArtifacts.isEmpty();
    AgentV2::mergeHookArtifacts(m_plan, hasCurrentStep() ? m_currentStepIndex : -1, decision);
    if (stepChanged)
        logManifest(m_currentStepIndex + 1, m_plan.steps[m_currentStepIndex].skill, decision.stepArtifacts);
    return stepChanged;
}

// The closing text of a hardware step that a hook closed; empty for any other step.
QString AgentLoop::hardwareClosingNote() const
{
    if (!hasCurrentStep() || !PlanOrchestrator::isHardwareSkill(m_plan.steps[m_currentStepIndex].skill))
        return QString();
    return PlanOrchestrator::hardwareDoneNote(m_plan.steps, m_currentStepIndex);
}

} // namespace AgentV2
