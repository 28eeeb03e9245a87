#include "AgentLoop.h"

#include "ReplyText.h"

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanOrchestrator.h>
#include <agent/plan/PlanPromptBlocks.h>
#include <agent/context/IContextManager.h>
#include <agent/hooks/HookChain.h>
#include <agent/hooks/TurnExitGate.h>
#include <agent/routing/ILlmClient.h>
#include <agent/routing/IToolRegistry.h>
#include <agent/settling/PromptAssembler.h>
#include <agent/util/PromptBodies.h>
#include <agent/routing/SkillLoader.h>

#include <QDebug>
#include <QJsonDocument>
#include <QTimer>

namespace AgentV2 {

namespace {

constexpr int LongReasoningChars = 3500;
constexpr int MaxLongReasoningNudges = 2;
constexpr int MaxLlmRetries = 2;

LlmRequestOptions requestOptions(const TierRequestOptions &tier, const AgentLoopSettings &settings)
{
    LlmRequestOptions options;
    options.enableThinking = tier.thinking;
    options.thinkingBudget = tier.thinkingBudget;
    options.temperature = settings.temperature >= 0.0 ? settings.temperature : tier.temperature;
    options.topP = settings.topP >= 0.0 ? settings.topP : tier.topP;
    options.maxTokens = tier.maxTokens;
    options.seed = tier.seed;
    options.timeoutMs = tier.timeoutMs;
    return options;
}

int messageLength(const QJsonValue &message)
{
    return message.toObject().value(QStringLiteral("content")).toString().size();
}

QJsonObject systemMessage(const QString &text)
{
    return QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), text}};
}

} // namespace

void AgentLoop::sendRound()
{
    if (m_stopRequested || !m_session) {
        releaseSession();
        return;
    }
    if (!depsComplete()) {
        failTurn(QStringLiteral("missing_dependency"), tr("AgentLoop dependencies are incomplete."));
        return;
    }
    setPhase(WaitingForModel);
    ++m_roundsUsed;
    const bool discover = inDiscoverPhase();
    if (discover) {
        if (m_declareWaitRounds < 4)
            ++m_declareWaitRounds;
        else
            forceTaskFbSubStep();
    }

    const QStringList skills = m_matchedSkillIds.isEmpty() ? m_route.matched_skill_ids : m_matchedSkillIds;
    const QString stepSkill =
        hasCurrentStep() && !discover ? PlanOrchestrator::effectiveStepSkill(m_plan.steps[m_currentStepIndex]) : QString();
    const ExecutionTier tier = turnExecutionTier(m_deps.skillRouter, skills, stepSkill);
    const QString light = m_settings.lightModelId.trimmed().isEmpty() ? QStringLiteral("kestrel-plan") : m_settings.lightModelId;
    const QString model = pictureModelOr(modelForTier(tier, m_settings.mainModelId, light));

    IContextManager *context = m_deps.contextManager;
    context->configureForModel(m_deps.llmClient->baseUrl(), model);
    QJsonArray history;
    context->setRoundHint(planProgressHint());
    context->buildMessages(history, *m_session);
    context->setHasStepManifest(false);
    context->setHasPlanProgress(false);
    context->setMainWiringStep(false);
    context->setRoundHint(QString());

    QJsonArray front;
    if (m_deps.promptAssembler) {
        const QString prompt = m_deps.promptAssembler
                                   ->assemble(*m_session, m_turnInput, stepRoute(), static_cast<InteractionMode>(m_interactionMode))
                                   .systemPrompt.trimmed();
        if (!prompt.isEmpty() || hasCurrentStep())
            front.append(systemMessage(withStepBlocks(prompt)));
    }
    appendPlanStepContext(front, history);
    if (AgentV2Util::buildCheckPending(m_turnToolRecords, false) && !AgentV2Util::writesReportedCleanBuild(m_turnToolRecords)) {
        const QString note = PromptBodies::turnExitPendingReadLints().trimmed();
        if (!note.isEmpty())
            front.append(systemMessage(note));
    }

    if (inDiscoverPhase() && m_declareWaitRounds >= 2)
        front.append(systemMessage(tr("(system) Decide phase: finish read-only Discover, then call declare_sub_plan_steps "
                                      "immediately. Do not repeat ListCatalog/Glob unless a symbol is still missing.")));
    if (m_subPlanForced && hasCurrentStep() && forcedSubPlanReplaceable(m_plan.steps[m_currentStepIndex]))
        front.append(systemMessage(tr(
            "(system) Decide timed out: a single TaskFB sub-step was forced; its comment is STEP_DUTY (audit PRIMARY). "
            "Before any Write you may call declare_sub_plan_steps again to replace the queue with a finer split; after "
            "Write on the current target, do not re-declare.")));

    if (hasCurrentStep() && usesSubPlan(m_plan.steps[m_currentStepIndex]))
        front.append(systemMessage(PlanOrchestrator::subPlanBlock(m_plan.steps, m_currentStepIndex)));
    const QJsonObject catalog = hasCurrentStep() ? m_plan.steps[m_currentStepIndex].catalogCache : m_catalogCache;
    if (!catalog.isEmpty())
        front.append(systemMessage(
            tr("[Catalog cache; pins(name/dir/type)+path+call_template, no body. Use path for Read; pins/call_template for "
               "CALL. Do not re-ListCatalog/LookupBlockPins unless the symbol is missing; Read body only when needed (no "
               "idle same-path Reads); do not paste large matches]\n")
            + QString::fromUtf8(QJsonDocument(catalog).toJson(QJsonDocument::Compact))));
    if (!m_hmiLookSelection.isEmpty())
        front.append(systemMessage(
            tr("[Selected HMI look — authoritative for this turn; pinned, not flushed by later ListHmiCatalog probes. Generate "
               "screens from styles[]; use themeHint[0] / skinStyleFamily[0] when probing skins. Do not re-pick look unless "
               "the user changes industry]\n")
            + QString::fromUtf8(QJsonDocument(m_hmiLookSelection).toJson(QJsonDocument::Compact))));
    if (!m_hmiCatalogCache.value(QStringLiteral("entries")).toArray().isEmpty())
        front.append(systemMessage(
            tr("[Hmi catalog cache; skin/component/script essentials (look/spec is in [Selected HMI look]). Prefer this over "
               "re-ListHmiCatalog when the entry is present; raw ListHmiCatalog tool bodies were elided from history. If look "
               "index already has keyword_miss+matches: do not List the same keyword again — pick an id then types=[id] for "
               "styles. Re-probe only if a type/style/skin id is still missing]\n")
            + QString::fromUtf8(QJsonDocument(m_hmiCatalogCache).toJson(QJsonDocument::Compact))));

    LlmRequest request;
    request.messages = front;
    for (const QJsonValue &message : qAsConst(history))
        request.messages.append(message);
    applyDistilledUserText(request.messages);
    if (hasCurrentStep()) {
        const QString artifacts = PlanOrchestrator::artifactsBlock(
            m_plan, m_currentStepIndex, PlanOrchestrator::effectiveStepSkill(m_plan.steps[m_currentStepIndex]));
        qDebug().noquote() << "[ManifestDiag][MainLLM] round=" << m_roundsUsed << "planStep=" << m_currentStepIndex + 1
                           << m_plan.steps[m_currentStepIndex].skill << "promptHasManifest="
                           << artifacts.contains(QLatin1String("[Plan artifacts — user_var_manifest]"))
                           << "systemPromptBytes=" << (front.isEmpty() ? 0 : messageLength(front.first()))
                           << "artifactsBytes=" << artifacts.size();
    }
    request.model = model;
    if (!m_route.suppress_tools)
        request.tools = m_deps.toolRegistry->toolSchemas(
            m_interactionMode, m_planActive || m_route.use_minimal_tools ? roundToolNames() : QStringList());
    request.toolChoice = QStringLiteral("auto");
    request.stream = true;
    request.hasOptions = true;
    request.options = requestOptions(tierRequestOptions(tier), m_settings);
    if (discover) {
        // Deciding the split of a task FB is the hard part of its step.
        request.options.enableThinking = true;
        request.options.thinkingBudget = 4096;
        request.options.timeoutMs = 240000;
    }
    m_deps.llmClient->sendRequest(request);
}

void AgentLoop::handleLlmResponse(const LlmResponse &response)
{
    if (m_stopRequested || !m_session || m_phase != WaitingForModel)
        return;
    if (!response.ok) {
        const QString code = response.errorCode;
        if (AgentV2Util::isRetryableLlmError(code) && m_llmRetryAttempts < MaxLlmRetries) {
            ++m_llmRetryAttempts;
            qWarning().noquote() << "[LlmRetry] round=" << m_roundsUsed << "attempt=" << m_llmRetryAttempts
                                 << "error=" << code;
            addTimeoutRecoveryNote(code);
            if (m_roundsUsed > 0)
                --m_roundsUsed;
            const quint64 generation = m_requestGeneration;
            const int delayMs = AgentV2Util::llmRetryDelayMs(m_llmRetryAttempts);
            QTimer::singleShot(delayMs, this, [this, generation] {
                if (generation == m_requestGeneration)
                    retryRound();
            });
            emit llmRetryScheduled(m_llmRetryAttempts, MaxLlmRetries, delayMs, code, response.errorMessage.trimmed());
            return;
        }
        m_llmRetryAttempts = 0;
        const QString failCode = code.isEmpty() ? QStringLiteral("llm_error") : code;
        const QString detail = response.errorMessage.trimmed().isEmpty() ? failCode : response.errorMessage.trimmed();
        failTurn(failCode, AgentV2Util::llmErrorMessage(failCode, detail));
        return;
    }

    m_llmRetryAttempts = 0;
    if (response.promptTokens > 0)
        m_promptTokens += response.promptTokens;
    if (response.completionTokens > 0)
        m_completionTokens += response.completionTokens;
    const int roundTotal = response.totalTokens > 0
                               ? response.totalTokens
                               : qMax(0, response.promptTokens) + qMax(0, response.completionTokens);
    if (roundTotal > 0) {
        m_totalTokens += roundTotal;
        m_lastRoundTokens = roundTotal;
    }
    m_lastFinalText = response.content;

    if (!response.toolCalls.isEmpty()) {
        m_session->appendAssistantToolCalls(response.content, response.toolCalls, response.reasoningContent);
        processToolCalls(response.toolCalls);
        return;
    }
    const bool longReasoning = response.reasoningContent.trimmed().size() >= LongReasoningChars;
    if (!longReasoning || !(isStEditContext() || isHmiEditContext()) || m_longReasoningRetries >= MaxLongReasoningNudges) {
        handleTextReply(response.content, response.reasoningContent);
        return;
    }
    ++m_longReasoningRetries;
    if (!response.content.trimmed().isEmpty())
        m_session->appendAssistant(response.content, QString());
    m_session->appendSystem(
        isHmiEditContext()
            ? tr("(system) Detected overly long thinking with no tool_calls this round (likely drafting a full HMI screen in "
                 "reasoning). Do not paste full screen JSON into reasoning; next round immediately Write/Upsert the current "
                 "HMI target (short shell first, then widgets), then ReadLints(build=true). Do not inventory TODO lists in "
                 "thinking.")
            : tr("(system) Detected overly long thinking with no tool_calls this round (likely drafting a full program in "
                 "reasoning). Do not paste full ST into reasoning; next round immediately Write the current target. Do not "
                 "inventory TODO lists in thinking."));
    scheduleNextRound();
}

void AgentLoop::retryRound()
{
    if (m_stopRequested || !m_session)
        return;
    sendRound();
}

bool AgentLoop::addTimeoutRecoveryNote(const QString &errorCode)
{
    if (!m_session)
        return false;
    const QString code = errorCode.trimmed().toLower();
    if (!(code.contains(QLatin1String("timeout")) || code.contains(QLatin1String("timed out"))) || isSubPlanUndeclared())
        return false;
    if (isHmiEditContext()) {
        m_session->appendSystem(tr(
            "(system) Previous LLM request timed out (likely spent too long thinking without tool_calls). Do not continue "
            "long planning in reasoning. Next round immediately emit tool_calls: Write a short screen shell or Upsert widgets "
            "on the current HMI target, then ReadLints(build=true). Prefer ListHmiCatalog(kind=look|skin) only when needed "
            "for the next write; do not draft the full screen JSON only in thinking."));
        return true;
    }
    if (isStEditContext()) {
        m_session->appendSystem(tr(
            "(system) Previous LLM request timed out (likely spent too long thinking without tool_calls). Do not continue "
            "long planning in reasoning. Next round immediately emit tool_calls: Write a partial slice of the current target "
            "first (VAR/interface section or empty CASE/branch skeleton), then fill the body with StrReplace. Do not paste "
            "full ST into thinking."));
        return true;
    }
    return false;
}

namespace {

bool stepHasSkill(bool planActive, const ExecutionPlan &plan, int index, const QStringList &matched, const QString &skill)
{
    if (planActive && index >= 0 && index < plan.steps.size() && PlanOrchestrator::effectiveStepSkill(plan.steps[index]) == skill)
        return true;
    for (const QString &id : matched)
        if (id.compare(skill, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool AgentLoop::isStEditContext() const
{
    return stepHasSkill(m_planActive, m_plan, m_currentStepIndex, m_matchedSkillIds, QStringLiteral("st-edit"));
}

bool AgentLoop::isHmiEditContext() const
{
    return stepHasSkill(m_planActive, m_plan, m_currentStepIndex, m_matchedSkillIds, QStringLiteral("hmi-edit"));
}

bool AgentLoop::lintFailedSinceLastWrite() const
{
    if (!isStEditContext() || isSubPlanUndeclared())
        return false;
    const QJsonArray &records = m_planActive ? m_stepTrace : m_turnToolRecords;
    for (int i = records.size() - 1; i >= 0; --i) {
        if (!records.at(i).isObject())
            continue;
        const QJsonObject record = records.at(i).toObject();
        const QString name = record.value(QStringLiteral("name")).toString().trimmed();
        const bool ok = record.value(QStringLiteral("ok")).toBool();
        if (AgentV2Util::isToolNamed(name, "ReadLints"))
            return !ok;
        if (ok && AgentV2Util::isProjectWriteTool(name))
            return false;
    }
    return false;
}

bool AgentLoop::isSubPlanUndeclared() const
{
    if (!m_planActive || m_currentStepIndex < 0 || m_currentStepIndex >= m_plan.steps.size())
        return false;
    const PlanStep &step = m_plan.steps[m_currentStepIndex];
    return PlanOrchestrator::isSubPlanStep(step.skill, step.layer) && step.currentSubStep < 0;
}

QString AgentLoop::withExitNotice(const QString &content, const QString &notice) const
{
    const QString note = tr("The turn ended after %1 reminders without its last check: %2").arg(ExitReminderLimit).arg(notice);
    return content.trimmed().isEmpty() ? note : content + QStringLiteral("\n\n") + note;
}

void AgentLoop::handleTextReply(const QString &content, const QString &reasoning)
{
    setPhase(CheckingTurnEnd);
    if (hasCurrentStep() && m_currentStepIndex < m_plan.steps.size() - 1) {
        handlePlanStepText(content, reasoning);
        return;
    }
    if (m_deps.hookChain) {
        HookContext context = hookContext(ToolCall(), m_turnToolRecords);
        const HookDecision decision = m_deps.hookChain->atTurnEnd(context);
        if (!decision.allow) {
            m_session->appendSystem(decision.message.isEmpty() ? decision.code : decision.message);
            scheduleNextRound();
            return;
        }
    }
    if (m_deps.turnExitGate) {
        TurnExitInput input;
        input.userText = m_turnInput.text;
        input.reply = content;
        input.turnToolCalls = m_turnToolRecords;
        input.engineeringChanged = m_turnHasWrites;
        input.mode = m_interactionMode;
        input.matchedSkills = m_matchedSkillIds;
        const TurnExitVerdict verdict = m_deps.turnExitGate->check(input);
        if (!verdict.allow) {
            if (verdict.code == QLatin1String("write_intent_unfulfilled") && ReplyText::looksLikeQuestion(content)) {
                pauseForAskUser(content, content, reasoning);
                return;
            }
            // A model that keeps answering past the same reminder would otherwise spend the round cap on it.
            if (m_exitRefusals >= ExitReminderLimit) {
                finishTurn(withExitNotice(content, verdict.notice.isEmpty() ? verdict.message : verdict.notice),
                           reasoning);
                return;
            }
            ++m_exitRefusals;
            m_session->appendSystem(verdict.message.isEmpty() ? verdict.code : verdict.message);
            scheduleNextRound();
            return;
        }
    }
    finishTurn(content, reasoning);
}

} // namespace AgentV2
