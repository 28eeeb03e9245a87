// The audit of a drafted plan's task split before the plan is offered, and
// the re-routing of the request when the audit rejects the split.
#include "AgentLoop.h"

#include <agent/plan/PlanBuild.h>
#include <agent/context/ContextManager.h>
#include <agent/hooks/TaskSplitAudit.h>
#include <agent/routing/ISkillRouter.h>

#include <QDebug>

namespace AgentV2 {

namespace {

// The count is compared before it is raised, so starting from 0 a first and a second rejection
// each get a re-route, and a third finds the count at 2 and is final.
constexpr int MaxManifestReroutes = 2;

} // namespace

// Returns true only when planning may go on with the current route. On false the turn has already
// been dealt with here: the session was released, the request was re-routed or the turn was
// failed, so the caller has nothing left to do for this route.
bool AgentLoop::taskSplitAccepted()
{
    // A route without manifest tasks has no split to compare, so it passes without a model call,
    // as it does when the audit is switched off.
    if (!m_settings.semanticAuditEnabled || m_route.intent.manifest_tasks.isEmpty())
        return true;
    ILlmClient *client = m_deps.auxLlmClient ? m_deps.auxLlmClient : m_deps.llmClient;
    QString message;
    const bool aligned =
        auditTaskSplit(client, m_settings.auditModelId, m_turnInput.text,
                       ContextManager::buildUserContent(m_turnInput.text, m_turnInput.extras, true), m_route, &message,
                       &m_stopRequested);
    if (m_stopRequested || !m_session) {  // the audit wait ended by a stop, which closed the turn
        releaseSession();
        return false;
    }
    if (aligned)
        return true;
    // Blank feedback is replaced before the re-route, because the same text is shown to the user
    // and handed to the router.
    if (message.trimmed().isEmpty())
        message = tr("[Audit] Task split does not match the user's request; plan was not started.");
    qDebug().noquote() << "[ManifestAudit] rejected reroutes=" << m_manifestRerouteCount;
    // True means the re-route took the turn over, even if it then ended in a failure, so this
    // route must not be planned.
    if (rerouteAfterManifestAudit(message))
        return false;
    // A count of 0 here means that no re-route could be tried, for example without a router, and
    // the audit's message stands alone; after two attempts the text names 2 and appends the
    // message.
    const QString final = m_manifestRerouteCount == 0
                              ? message
                              : tr("[Audit] Task split still misaligned after %1 re-route attempt(s); plan was not started.\n%2")
                                    .arg(m_manifestRerouteCount)
                                    .arg(message);
    m_lastFinalText = final;
    m_session->appendAssistant(final, QString());
    emit assistantMessageFinal(final);
    failTurn(QStringLiteral("manifest_audit_misaligned"), final);
    return false;
}

// Routes the request again with the audit's feedback; false when no re-route is left.
bool AgentLoop::rerouteAfterManifestAudit(const QString &feedback)
{
    if (!m_deps.skillRouter || m_manifestRerouteCount >= MaxManifestReroutes)
        return false;
    ++m_manifestRerouteCount;
    const QString reason = feedback.trimmed();
    const QString notice = tr("[Audit] Task split rejected; re-routing intent (attempt %1/%2).\n%3")
                               .arg(m_manifestRerouteCount)
                               .arg(MaxManifestReroutes)
                               .arg(reason);
    m_lastFinalText = notice;
    m_session->appendAssistant(notice, QString());
    emit assistantMessageFinal(notice);

    // The feedback must be in the extras before the router runs, since the router is handed this
    // same turn input; the next audit also builds its user content from these extras.
    m_turnInput.extras.insert(QStringLiteral("manifest_audit_feedback"), reason);
    resumePreparing();
    const SkillRouteResult route = m_deps.skillRouter->route(m_turnInput, static_cast<InteractionMode>(m_interactionMode));
    if (m_stopRequested || !m_session) {
        releaseSession();
        return true;
    }
    if (route.route_failed) {
        failRouting(route, tr("Intent routing failed after manifest audit re-route; this turn was aborted."));
        return true;
    }
    m_route = route;
    m_matchedSkillIds = route.matched_skill_ids;
    emit skillRouted(m_route, static_cast<InteractionMode>(m_interactionMode));
    // A route can succeed and still name no skill that can run in this mode. That ends the turn at
    // once, without using up another attempt.
    if (!PlanOrchestrator::hasRoutableSkill(m_route, m_interactionMode)) {
        const QString message =
            tr("[Audit] Re-route after task-split rejection produced no routable skill; plan was not started.\n%1").arg(reason);
        m_lastFinalText = message;
        m_session->appendAssistant(message, QString());
        emit assistantMessageFinal(message);
        failTurn(QStringLiteral("manifest_audit_misaligned"), message);
        return true;
    }
    applyTargetGate();
    return true;
}

} // namespace AgentV2
