/*
 * Turns the loop's signals into tagged chat texts, log records and updates of the chat session.
 * Handlers that report messages, questions, tool results, errors or the end of a turn call
 * persistSession first, so a listener that reads the chat session finds it up to date.
 * persistSession copies what is new since its last call, tracked by two counters and a map from
 * tool message indexes here to those in the chat. rehydrateSession goes the other way, filling an
 * empty loop session from the chat and setting the same counters and map, so that restored history
 * is not copied back.
 */
#include "AgentV2Runtime.h"

#include <agent/base/AiChangeSet.h>
#include <agent/plan/PlanBuild.h>
#include <agent/plan/PlanOrchestrator.h>
#include <agent/log/AiAgentLog.h>
#include <agent/session/AgentSession.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace AgentV2 {

namespace {

QJsonArray stringArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

QString stepSymbol(PlanStepStatus status)
{
    switch (status) {
    case PlanStepStatus::Running: return QStringLiteral("●");
    case PlanStepStatus::Done: return QStringLiteral("✓");
    case PlanStepStatus::Failed: return QStringLiteral("✗");
    case PlanStepStatus::Skipped: return QStringLiteral("↷");
    // Every status without a case of its own, such as a step not yet started, gets the empty
    // circle.
    default: return QStringLiteral("○");
    }
}

} // namespace

// Called once, from the constructor. A second call would connect everything twice, and each event
// would then be handled and shown twice.
void AgentV2Runtime::connectLoop()
{
    AgentLoop *loop = m_loop.get();
    connect(loop, &AgentLoop::phaseChanged, this, [this] { emit agentPhaseChanged(); });
    connect(loop, &AgentLoop::assistantMessageDelta, this, &AgentV2Runtime::assistantStreamDelta);
    connect(loop, &AgentLoop::assistantMessageFinal, this, &AgentV2Runtime::onFinalMessage);
    connect(loop, &AgentLoop::toolCallFinished, this, &AgentV2Runtime::onToolFinished);
    connect(loop, &AgentLoop::planUpdated, this, &AgentV2Runtime::onPlanUpdated);
    connect(loop, &AgentLoop::askUserPrompted, this, &AgentV2Runtime::onAskUser);
    connect(loop, &AgentLoop::plcTargetPrompted, this,
            [this](const QString &payload) { onTagged(QStringLiteral("[AI/PlcTarget]"), payload); });
    connect(loop, &AgentLoop::requirementReviewOffered, this,
            [this](const QString &payload) { onTagged(QStringLiteral("[AI/RequirementReview]"), payload); });
    connect(loop, &AgentLoop::errorOccurred, this, &AgentV2Runtime::onError);
    connect(loop, &AgentLoop::llmRetryScheduled, this, &AgentV2Runtime::llmRetryScheduled);
    connect(loop, &AgentLoop::skillRouted, this, &AgentV2Runtime::onSkillRouted);
    connect(loop, &AgentLoop::turnCompleted, this, &AgentV2Runtime::onTurnCompleted);
}

void AgentV2Runtime::onFinalMessage(const QString &text)
{
    persistSession();
    // Blank text is saved but not shown, so no empty bubble appears in the chat.
    if (!text.trimmed().isEmpty())
        emit assistantAppended(QStringLiteral("[Speak]\n%1").arg(text));
}

void AgentV2Runtime::onAskUser(const QString &question)
{
    persistSession();
    const QString shown = question.trimmed().isEmpty() ? tr("(waiting for your reply)") : question.trimmed();
    emit assistantAppended(QStringLiteral("[AI/AskUser]\n%1").arg(shown));
}

// The tag takes the first line and the payload starts on the second, as in the other tagged texts.
void AgentV2Runtime::onTagged(const QString &tag, const QString &payload)
{
    persistSession();
    emit assistantAppended(tag + QLatin1Char('\n') + payload);
}

void AgentV2Runtime::onError(const QString &code, const QString &message)
{
    persistSession();
    // An error without a message shows its bare code; otherwise code "E1" with message "no reply"
    // gives "E1: no reply".
    emit errorOccurred(message.isEmpty() ? code : QStringLiteral("%1: %2").arg(code, message));
}

QString AgentV2Runtime::planProgressLine(const QString &taggedPlanText)
{
    const ExecutionPlan plan = PlanOrchestrator::parsePlanText(taggedPlanText);
    if (plan.steps.isEmpty())
        return QString();
    QString symbols;
    QString currentTitle;
    for (const PlanStep &step : plan.steps) {
        symbols += stepSymbol(step.status);
        // The last running or failed step supplies the title. Steps done, failed, running and
        // pending give "✓✗●○" with the title of the third; if all are done, no title is added.
        if (step.status == PlanStepStatus::Running || step.status == PlanStepStatus::Failed)
            currentTitle = step.title;
    }
    QString line = tr("Plan progress %1").arg(symbols);
    if (!currentTitle.isEmpty())
        line += QStringLiteral(" — %1").arg(currentTitle);
    return line;
}

void AgentV2Runtime::onPlanUpdated(const QString &taggedPlanText)
{
    const QString line = planProgressLine(taggedPlanText);
    if (!line.isEmpty())
        emit assistantAppended(QStringLiteral("[PlanProgress]\n%1").arg(line));
}

void AgentV2Runtime::onToolFinished(const ToolCallRecord &call, const QString &resultJson)
{
    persistSession();
    // The setting, read from the chat in prepareTurn, governs only the text shown in the chat. The
    // call is logged either way.
    if (m_showToolTrace) {
        const QString name = call.name.trimmed().isEmpty() ? QStringLiteral("tool") : call.name.trimmed();
        // Both values go into one arg call, which substitutes in a single pass. With chained
        // calls, a "%1" or "%2" inside the tool name could be taken for a placeholder.
        emit assistantAppended(QStringLiteral("[Tool/%1]\n%2").arg(name, resultJson));
    }
    AiAgentLog::logToolCall(call.name, call.arguments, resultJson, -1, call.id, QString(),
                            m_chatSession ? m_chatSession->id() : QString());
}

// Works out figures for the telemetry record and then passes the result on unchanged; nothing
// computed here steers the turn.
void AgentV2Runtime::onSkillRouted(const SkillRouteResult &result, InteractionMode mode)
{
    const IntentExtraction &intent = result.intent;
    // The plan is built just to count its steps and is then dropped.
    const int planSteps = PlanOrchestrator::buildPlan(intent).steps.size();
    bool routable = false;
    if (!result.route_failed) {
        if (mode == AgentMode && planSteps >= 2) {
            routable = true;
        } else {
            // One matched id that is neither blank nor "revise" is enough. {"revise"} alone gives
            // false, {"revise", "x"} gives true. In AgentMode a plan of two or more steps counts
            // without this check, and a failed route never does.
            for (const QString &id : result.matched_skill_ids)
                routable = routable
                           || (!id.trimmed().isEmpty() && id.trimmed().compare(QLatin1String("revise"), Qt::CaseInsensitive) != 0);
        }
    }
    const bool extractOk = !intent.distilled_request.isEmpty() || !intent.intent_skill_ids.isEmpty()
                           || !intent.manifest_tasks.isEmpty();
    QJsonObject fields{{"mode", int(mode)},
                       {"route_method", result.route_method},
                       {"confidence", result.confidence},
                       {"rule_score_margin", result.rule_score_margin},
                       {"candidate_skill_ids", stringArray(result.candidate_skill_ids)},
                       {"matched_skill_ids", stringArray(result.matched_skill_ids)},
                       {"has_routable_skill", routable},
                       {"playbook_injected", !result.matched_skill_ids.isEmpty()},
                       {"use_minimal_tools", result.use_minimal_tools},
                       {"suppress_tools", result.suppress_tools},
                       {"extract_ok", extractOk}};
    // These fields are left out when nothing was extracted, so a missing field differs from a zero
    // count or an empty request.
    if (extractOk) {
        fields.insert("will_orchestrate", !result.route_failed && mode == AgentMode && planSteps > 1);
        fields.insert("manifest_task_count", intent.manifest_tasks.size());
        fields.insert("distilled_present", !intent.distilled_request.trimmed().isEmpty());
        fields.insert("distilled_request", AiAgentLog::oneLine(intent.distilled_request, 200));
        fields.insert("execution_phase", intent.execution_phase);
        fields.insert("revision_target_count", intent.revision_targets.size());
    }
    logTelemetry(QStringLiteral("skill_route"), fields);
    emit skillRouted(result, mode);
}

QJsonObject AgentV2Runtime::turnUsageJson(const TurnSummary &summary)
{
    return {{"prompt_tokens", summary.promptTokens},
            {"completion_tokens", summary.completionTokens},
            {"total_tokens", summary.totalTokens},
            {"last_round_tokens", summary.lastRoundTokens},
            {"lifetime_total_tokens", summary.lifetimeTotalTokens},
            {"elapsed_ms", double(summary.elapsedMs)},
            {"llm_rounds", summary.llmRounds},
            {"tool_calls", summary.toolCalls}};
}

// Order matters: persistSession may store a new outcome report, and the change set is rebuilt from
// that report right after. The chat's busy flag falls last, once usage, changes and telemetry are
// in place.
void AgentV2Runtime::onTurnCompleted(const TurnSummary &summary)
{
    persistSession();
    if (m_chatSession) {
        m_chatSession->mergeIntoLastUserMessage({{"turn_usage", turnUsageJson(summary)}});
        AiChangeSet::instance()->rebuildFromSession(m_chatSession.data(), m_chatSession->latestOutcomeReport());
    } else {
        AiChangeSet::instance()->clear();
    }
    // Any phase other than Failed or Stopped is logged as completed.
    const QString outcome = summary.phase == Failed    ? QStringLiteral("failed")
                            : summary.phase == Stopped ? QStringLiteral("stopped")
                                                       : QStringLiteral("completed");
    logTelemetry(QStringLiteral("end"), {{"outcome", outcome},
                                         {"tool_calls", summary.toolCalls},
                                         {"llm_rounds", summary.llmRounds},
                                         {"total_tokens", summary.totalTokens},
                                         {"lifetime_total_tokens", summary.lifetimeTotalTokens},
                                         {"elapsed_ms", double(summary.elapsedMs)},
                                         {"matched_skill_ids", stringArray(summary.matchedSkillIds)}});
    if (m_chatSession)
        m_chatSession->setBusy(false);
}

// Does nothing once the loop session holds a message, so repeated calls do not duplicate history.
void AgentV2Runtime::rehydrateSession()
{
    if (!m_chatSession || !m_session->messages().isEmpty())
        return;
    m_chatIndexOfTool.clear();
    const QJsonArray &stored = m_chatSession->messages();
    for (int chatIndex = 0; chatIndex < stored.size(); ++chatIndex) {
        if (!stored.at(chatIndex).isObject())
            continue;
        const QJsonObject message = stored.at(chatIndex).toObject();
        const QString role = message.value("role").toString();
        const QString content = message.value("content").toString();
        if (role == QLatin1String("user")) {
            TurnInput input;
            input.text = content;
            input.extras = message;
            m_session->appendUser(input);
        } else if (role == QLatin1String("assistant") && message.contains("tool_calls")) {
            m_session->appendAssistantToolCalls(content, message.value("tool_calls").toArray(), QString());
        } else if (role == QLatin1String("assistant")) {
            m_session->appendAssistant(content, QString());
        } else if (role == QLatin1String("tool")) {
            // The size before the append is the index the message is about to get. The two sides
            // can differ, because entries that are not objects or have another role are skipped:
            // for user, system, assistant, tool the map gets 2 -> 3.
            m_chatIndexOfTool.insert(m_session->messages().size(), chatIndex);
            m_session->appendTool(message.value("tool_call_id").toString(), content);
        }
    }
    // Counts the restored history as already persisted. The replaced results are drained as well,
    // so the next persistSession writes none of it back.
    m_persistedMessages = m_session->messages().size();
    m_persistedTrace = m_session->toolTrace().size();
    (void)m_session->takeReplacedToolResults();
    m_session->setStateObject(m_chatSession->latestOutcomeReport());
    m_session->setDiagnosisReport(m_chatSession->latestDiagnosisReport());
}

// Can be called at any point and as often as needed, as each call continues where the last one
// stopped. Without a chat session it returns before touching the counters, so nothing is marked as
// copied.
void AgentV2Runtime::persistSession()
{
    if (!m_chatSession)
        return;
    const QJsonArray &messages = m_session->messages();
    // A result set after its message was copied (the answer to ask_user replaces its placeholder) follows it to
    // the very message it was copied to: models may give every call the same id.
    for (const int index : m_session->takeReplacedToolResults()) {
        const int chatIndex = m_chatIndexOfTool.value(index, -1);
        // A message at or past the counter has not been copied yet; the loop below takes it with
        // its new content. With 5 messages persisted, replaced index 3 is patched in the chat,
        // while index 5 is left to that loop.
        if (index >= m_persistedMessages || chatIndex < 0)
            continue;
        const QJsonObject message = messages.at(index).toObject();
        const QJsonObject copy = m_chatSession->messages().at(chatIndex).toObject();
        // Checks that the mapped entry is still a tool message with the same call id before
        // overwriting it, in case the chat's list no longer matches the map.
        if (copy.value("role").toString() == QLatin1String("tool")
            && copy.value("tool_call_id") == message.value("tool_call_id"))
            m_chatSession->setMessageField(chatIndex, QStringLiteral("content"), message.value("content"));
    }
    // User messages advance the counter without being copied; this class does not write them to
    // the chat.
    for (; m_persistedMessages < messages.size(); ++m_persistedMessages) {
        const QJsonObject message = messages.at(m_persistedMessages).toObject();
        const QString role = message.value("role").toString();
        const QString content = message.value("content").toString();
        if (role == QLatin1String("assistant"))
            m_chatSession->appendAssistantMessage(content, message.value("tool_calls").toArray(),
                                                  message.value("reasoning_content").toString());
        else if (role == QLatin1String("tool")) {
            // Recorded before the append, while the chat's size still equals the index the new
            // message will get.
            m_chatIndexOfTool.insert(m_persistedMessages, m_chatSession->messages().size());
            m_chatSession->appendToolMessage(message.value("tool_call_id").toString(), content);
        }
    }
    const QJsonArray &trace = m_session->toolTrace();
    for (; m_persistedTrace < trace.size(); ++m_persistedTrace) {
        const QJsonObject entry = trace.at(m_persistedTrace).toObject();
        m_chatSession->appendToolTrace(entry.value("tool_call_id").toString(), entry.value("name").toString(),
                                       entry.value("arguments").toString(), entry.value("result").toString());
    }
    const QJsonObject outcome = m_session->stateObject();
    // An empty state never erases a stored report, and an equal one is not written again.
    if (!outcome.isEmpty() && outcome != m_chatSession->latestOutcomeReport())
        m_chatSession->setLatestOutcomeReport(outcome);
    // Diagnosis reports travel both ways, with the chat's taking precedence: the loop's is stored
    // only if the chat has none, and otherwise a differing chat report replaces the loop's.
    const QJsonObject chatDiagnosis = m_chatSession->latestDiagnosisReport();
    if (chatDiagnosis.isEmpty() && !m_session->diagnosisReport().isEmpty())
        m_chatSession->setLatestDiagnosisReport(m_session->diagnosisReport());
    else if (!chatDiagnosis.isEmpty() && chatDiagnosis != m_session->diagnosisReport())
        m_session->setDiagnosisReport(chatDiagnosis);
}

// Works on a copy of the fields and adds the common ones last, so a common key replaces a field of
// the same name passed by the caller. Session id and model names are left out when unknown.
void AgentV2Runtime::logTelemetry(const QString &event, const QJsonObject &fields) const
{
    QJsonObject record = fields;
    record.insert("engine", "v2");
    if (m_chatSession)
        record.insert("session_id", m_chatSession->id());
    if (!m_model.isEmpty())
        record.insert("model", m_model);
    if (!m_auxModel.isEmpty())
        record.insert("aux_model", m_auxModel);
    record.insert("audit_model", "kestrel-audit");
    AiAgentLog::loop(QStringLiteral("telemetry"),
                     QStringLiteral("[run/%1]\n%2")
                         .arg(event, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))));
}

} // namespace AgentV2
