#include "AgentLoop.h"

#include "ReplyText.h"

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanBuild.h>
#include <agent/plan/PlanOrchestrator.h>
#include <agent/hooks/PlanReplies.h>
#include <agent/hooks/PlanSequentialGate.h>

namespace AgentV2 {

namespace {

constexpr int StallDigestMinChars = 24;
constexpr double StallSimilarity = 0.55;

bool isGatedDomain(const QString &domain)
{
    const QString d = domain.trimmed();
    return d.compare(QLatin1String("st-edit"), Qt::CaseInsensitive) == 0
           || d.compare(QLatin1String("main-wiring"), Qt::CaseInsensitive) == 0;
}

bool hasSuccessfulPlanAdvance(const QJsonArray &records)
{
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        if (record.value(QStringLiteral("name")).toString().compare(QLatin1String("plan_advance"), Qt::CaseInsensitive) == 0
            && record.value(QStringLiteral("ok")).toBool())
            return true;
    }
    return false;
}

} // namespace

bool AgentLoop::hasCurrentStep() const
{
    return m_planActive && m_currentStepIndex >= 0 && m_currentStepIndex < m_plan.steps.size();
}

int AgentLoop::nextRunnableStep(const QVector<PlanStep> &steps, int after)
{
    for (int i = qMax(0, after + 1); i < steps.size(); ++i)
        if (steps[i].status != PlanStepStatus::Skipped)
            return i;
    return -1;
}

int AgentLoop::stepIndexForSkill(const QVector<PlanStep> &steps, const QString &skill)
{
    const QString wanted = skill.trimmed();
    if (wanted.isEmpty())
        return -1;
    for (int i = 0; i < steps.size(); ++i) {
        if (steps[i].status == PlanStepStatus::Skipped)
            continue;
        if (steps[i].skill == wanted
            || (PlanOrchestrator::isHardwareSkill(steps[i].skill) && PlanOrchestrator::isHardwareSkill(wanted)))
            return i;
    }
    return -1;
}

void AgentLoop::emitPlanUpdated()
{
    emit planUpdated(PlanOrchestrator::planToTaggedText(m_plan));
}

void AgentLoop::presentPlan()
{
    if (!taskSplitAccepted())
        return;
    m_plan = PlanOrchestrator::buildPlan(m_route.intent);
    m_plan.current = -1;
    m_planActive = false;
    m_currentStepIndex = -1;
    const QString card = PlanOrchestrator::planSummaryText(m_plan.steps) + QStringLiteral("\n\n")
                         + tr("Check steps then click Start or Cancel; or enter revision notes and click Revise plan.");
    m_session->appendAssistant(card, QString());
    emit assistantMessageFinal(card);
    emitPlanUpdated();
    setPhase(WaitingForPlanConfirmation);
    m_session->setBusy(false);
}

void AgentLoop::handlePlanCardReply(const TurnInput &input)
{
    // A reply that arrives while the previous one waits for the auxiliary model must not act on the same plan.
    if (m_session->isBusy()) {
        emit errorOccurred(QStringLiteral("busy"), tr("AgentLoop is busy; wait for the current turn to finish."));
        return;
    }
    m_session->setBusy(true);
    const QString action = input.extras.value(QStringLiteral("plan_ui_action")).toString().trimmed();
    const auto appendReply = [&] {
        if (!AgentV2Util::isRepeatedUserRequest(m_session->messages(), input))
            m_session->appendUser(input);
    };
    if (action == QLatin1String("confirm")) {
        applyPlanSelection(input.extras);
        appendReply();
        startConfirmedPlan();
        return;
    }
    if (action == QLatin1String("cancel")) {
        appendReply();
        cancelPlan();
        return;
    }
    if (action == QLatin1String("revise")) {
        const QString feedback = input.extras.value(QStringLiteral("plan_revision_feedback")).toString().trimmed();
        if (!feedback.isEmpty())
            appendReply();
        revisePlanFromFeedback(feedback);
        return;
    }
    const QString reply = input.text.trimmed();
    const QString distilled = m_route.intent.distilled_request.trimmed();
    const PlanConfirmIntent intent = PlanOrchestrator::classifyConfirmReply(
        reply, PlanOrchestrator::planSummaryText(m_plan.steps), distilled.isEmpty() ? m_turnInput.text.trimmed() : distilled,
        m_deps.auxLlmClient ? m_deps.auxLlmClient : m_deps.llmClient, m_settings.auxModelId.trimmed());
    if (m_stopRequested || !m_session)
        return;
    if (intent == PlanConfirmIntent::Other) {
        if (!reply.isEmpty())
            appendReply();
        revisePlanFromFeedback(reply);
        return;
    }
    appendReply();
    if (intent == PlanConfirmIntent::Confirm)
        startConfirmedPlan();
    else
        cancelPlan();
}

void AgentLoop::applyPlanSelection(const QJsonObject &extras)
{
    const QJsonArray selected = extras.value(QStringLiteral("plan_selected_indices")).toArray();
    if (selected.isEmpty())
        return;
    QSet<int> indices;
    for (const QJsonValue &value : selected)
        indices.insert(value.toInt(0));
    for (int i = 0; i < m_plan.steps.size(); ++i)
        if (!indices.contains(i))
            m_plan.steps[i].status = PlanStepStatus::Skipped;
}

void AgentLoop::cancelPlan()
{
    m_planActive = false;
    m_plan = ExecutionPlan();
    m_currentStepIndex = -1;
    const QString text = tr("Plan cancelled; no project changes were made.");
    m_session->appendAssistant(text, QString());
    emit assistantMessageFinal(text);
    emit turnCompleted(buildTurnSummary(m_session->id(), text, Completed));
    m_session->setBusy(false);
    m_session = nullptr;
    setPhase(Idle);
}

void AgentLoop::startConfirmedPlan()
{
    if (m_plan.steps.isEmpty()) {
        finishTurn(QString(), QString());
        return;
    }
    m_planActive = true;
    m_session->setBusy(true);
    const int first = nextRunnableStep(m_plan.steps, -1);
    if (first < 0) {
        m_planActive = false;
        finishTurn(tr("All selected steps were skipped; no plan steps were executed."), QString());
        return;
    }
    startPlanStep(first, true);
}

void AgentLoop::startPlanStep(int index, bool startNow)
{
    if (index < 0 || index >= m_plan.steps.size())
        return;
    if (m_plan.steps[index].status == PlanStepStatus::Skipped) {
        index = nextRunnableStep(m_plan.steps, index);
        if (index < 0) {
            if (startNow)
                finishTurn(tr("All plan steps were skipped."), QString());
            return;
        }
    }
    if (m_session)
        m_session->beginPlanStep(m_session->messages().size(), m_nextStepNote);
    m_nextStepNote.clear();
    m_currentStepIndex = index;
    m_plan.current = index;
    m_plan.steps[index].status = PlanStepStatus::Running;
    m_stepTrace = QJsonArray();
    m_roundsUsed = 0;
    m_llmRetryAttempts = 0;
    m_lastReplyDigest.clear();
    m_similarReplyStreak = 0;
    m_longReasoningRetries = 0;
    m_declareWaitRounds = 0;
    m_subPlanForced = false;
    m_userVariablesReactivated = false;
    resetCompileRepair();
    refreshStepContext();
    emitPlanUpdated();
    if (startNow)
        scheduleNextRound();
}

PlanGateVerdict AgentLoop::checkPlanGate() const
{
    if (!hasCurrentStep() || !m_deps.planSequentialGate)
        return PlanGateVerdict();
    PlanGateInput input;
    input.skillId = PlanOrchestrator::effectiveStepSkill(m_plan.steps[m_currentStepIndex]);
    input.stepToolCalls = m_stepTrace;
    input.plan = m_plan;
    input.stepIndex = m_currentStepIndex;
    return m_deps.planSequentialGate->check(input);
}

QString AgentLoop::stepGateAdvice(bool gatePassed) const
{
    const PlanStep &step = m_plan.steps[m_currentStepIndex];
    if (gatePassed)
        return tr("Current PLAN step (#%1/%2 \"%3\") meets its advance criteria; call plan_advance(summary=\"…\") alone to "
                  "finish it.")
            .arg(m_currentStepIndex + 1).arg(m_plan.steps.size()).arg(step.title);
    return tr("Current PLAN step (#%1/%2 \"%3\") does not meet advance criteria yet; finish in-domain Write and ReadLints, "
              "then call plan_advance.")
        .arg(m_currentStepIndex + 1).arg(m_plan.steps.size()).arg(step.title);
}

// Closes the current step when its gate lets it; true when the turn went on with the next step or a reminder.
bool AgentLoop::closePlanStep(const QString &text, const QString &reasoning)
{
    if (!hasCurrentStep())
        return false;
    const PlanGateVerdict verdict = checkPlanGate();
    if (!verdict.allow) {
        remindStepGate(text, reasoning,
                       stepGateAdvice(false) + QLatin1Char('\n') + (verdict.message.isEmpty() ? verdict.code : verdict.message));
        return true;
    }
    m_plan.steps[m_currentStepIndex].status = PlanStepStatus::Done;
    const int next = nextRunnableStep(m_plan.steps, m_currentStepIndex);
    if (next >= 0) {
        if (!text.trimmed().isEmpty())
            m_session->appendAssistant(text, reasoning);
        emitPlanUpdated();
        startPlanStep(next, true);
        return true;
    }
    m_planActive = false;
    m_plan.current = -1;
    m_planCompletedThisTurn = m_plan.steps.size() > 1;
    emitPlanUpdated();
    return false;
}

// A text reply inside a plan step that is not the last one.
void AgentLoop::handlePlanStepText(const QString &content, const QString &reasoning)
{
    const PlanStep &step = m_plan.steps[m_currentStepIndex];
    if (!isGatedDomain(PlanOrchestrator::effectiveStepSkill(step))) {
        finishTurn(content, reasoning);
        return;
    }
    const bool subPlanStep = PlanOrchestrator::isSubPlanStep(step.skill, step.layer);
    if (checkPlanGate().allow) {
        const bool queueComplete = subPlanStep && !step.subSteps.isEmpty() && step.currentSubStep >= step.subSteps.size();
        if (queueComplete || !subPlanStep || hasSuccessfulPlanAdvance(m_turnToolRecords)) {
            finishTurn(content, reasoning);
            return;
        }
        m_session->appendSystem(stepGateAdvice(true));
        if (!content.trimmed().isEmpty())
            m_session->appendAssistant(content, reasoning);
        scheduleNextRound();
        return;
    }
    const QString digest = ReplyText::normalizeReplyText(content);
    if (digest.size() >= StallDigestMinChars) {
        if (!m_lastReplyDigest.isEmpty() && ReplyText::replySimilarity(digest, m_lastReplyDigest) >= StallSimilarity)
            ++m_similarReplyStreak;
        else
            m_similarReplyStreak = 0;
        m_lastReplyDigest = digest;
        if (m_similarReplyStreak >= 1) {
            m_similarReplyStreak = 0;
            if (!content.trimmed().isEmpty())
                m_session->appendAssistant(content, QString());
            if (isSubPlanUndeclared()) {
                forceTaskFbSubStep();
                scheduleNextRound();
                return;
            }
            m_session->appendSystem(tr(
                "(system) Detected several highly similar replies in a row (likely stalling / repeating \"new task "
                "planning\"). Do not re-analyze requirements; advance with tools per the current PLAN overlay: Write current "
                "target → ReadLints → plan_substep_advance (or plan_advance when the queue is empty)."));
            scheduleNextRound();
            return;
        }
    } else {
        m_lastReplyDigest = digest;
        m_similarReplyStreak = 0;
    }
    if (!content.trimmed().isEmpty())
        m_session->appendAssistant(content, reasoning);
    scheduleNextRound();
}

bool AgentLoop::inDiscoverPhase() const
{
    return isSubPlanUndeclared();
}

// The turn's target PLC, else the project's only PLC; "PLC_0" only when neither is known.
QString AgentLoop::targetPlcName() const
{
    const QString target = m_turnInput.extras.value(QStringLiteral("target_plc")).toString().trimmed();
    if (!target.isEmpty())
        return target;
    const QStringList names = m_settings.plcNames ? m_settings.plcNames() : projectPlcNames();
    if (names.size() == 1 && !names.first().trimmed().isEmpty())
        return names.first().trimmed();
    return QStringLiteral("PLC_0");
}

// One sub-step for the whole locked task FB, when the model keeps discovering instead of declaring.
void AgentLoop::forceTaskFbSubStep()
{
    if (!hasCurrentStep())
        return;
    PlanStep &step = m_plan.steps[m_currentStepIndex];
    if (!PlanOrchestrator::isSubPlanStep(step.skill, step.layer))
        return;
    const QString name = step.scope.trimmed();
    PlanSubStep item;
    if (AgentV2Util::isPouPath(name))
        item.target = name;
    else if (!name.isEmpty())
        item.target = QStringLiteral("%1/FB/%2").arg(targetPlcName(), name);
    item.comment = step.comment.trimmed().isEmpty()
                       ? tr("Implement the entire locked task FB in one sub-step (full STEP_DUTY).")
                       : step.comment.trimmed();
    step.subSteps = {item};
    step.currentSubStep = 0;
    skipReusedSubSteps(step);
    m_declareWaitRounds = 0;
    m_subPlanForced = true;
    refreshStepContext();
    emitPlanUpdated();
}

} // namespace AgentV2
