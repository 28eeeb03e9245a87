#include "AgentLoop.h"

#include <agent/plan/PlanBuild.h>
#include <agent/plan/PlanOrchestrator.h>
#include <agent/hooks/PlanReplies.h>
#include <agent/routing/ISkillRouter.h>

namespace AgentV2 {

// The offered plan revised from the user's notes by the auxiliary model; on failure the plan stays as it was.
void AgentLoop::revisePlanFromFeedback(const QString &feedback)
{
    if (feedback.trimmed().isEmpty()) {
        m_session->setBusy(false);
        return;
    }
    IntentExtraction revised = m_route.intent;
    const bool accepted = PlanOrchestrator::revisePlan(
        m_route.intent, PlanOrchestrator::planSummaryText(m_plan.steps), feedback,
        m_deps.auxLlmClient ? m_deps.auxLlmClient : m_deps.llmClient, m_settings.auxModelId.trimmed(),
        m_deps.skillRouter ? m_deps.skillRouter->skillCatalogText() : QString(), &revised);
    if (!m_session || m_stopRequested)
        return;
    const QString hint = tr("Check steps then click Start or Cancel; or enter revision notes and click Revise plan.");
    QString text;
    if (accepted) {
        m_route.intent = revised;
        m_plan = PlanOrchestrator::buildPlan(revised);
        m_plan.current = -1;
        text = PlanOrchestrator::planSummaryText(m_plan.steps) + QStringLiteral("\n\n") + hint;
    } else {
        text = PlanOrchestrator::planSummaryText(m_plan.steps) + QStringLiteral("\n\n")
               + tr("Could not revise the plan from your feedback. Please edit and retry, or click Start/Cancel.")
               + QStringLiteral("\n\n") + hint;
    }
    m_session->appendAssistant(text, QString());
    emit assistantMessageFinal(text);
    if (accepted)
        emitPlanUpdated();
    setPhase(WaitingForPlanConfirmation);
    m_session->setBusy(false);
}

} // namespace AgentV2
