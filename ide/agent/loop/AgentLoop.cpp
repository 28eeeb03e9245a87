/*
 * Carries one user request from submission to its end. An input either answers the question its
 * session is waiting on or starts a new turn, which resets the per-turn state and goes to
 * assessSituation. Rounds go through scheduleNextRound, which checks stop, round cap and
 * dependencies before sendRound. A turn ends in finishTurn, failTurn or stop; the first two drop
 * the session and settle on Idle, while stop keeps the session pointer and rests on Stopped.
 * m_phase, m_session and m_awaitingAskUserAnswer together decide what the next input means, so
 * they must change in step.
 */
#include "AgentLoop.h"

#include <agent/util/TurnInputText.h>

#include <agent/AgentV2Util.h>
#include <agent/plan/PlanBuild.h>
#include <agent/plan/PlanOrchestrator.h>
#include <agent/context/IContextManager.h>
#include <agent/llm/TokenCostTracker.h>
#include <agent/routing/ILlmClient.h>
#include <agent/routing/ISkillRouter.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace AgentV2 {

namespace {

// A missing total reads as 0. startTurn takes this value as a baseline and buildTurnSummary
// subtracts it again.
int lifetimeTotalTokens()
{
    return TokenCostTracker::instance()->persistedTotals().value(QStringLiteral("total_tokens")).toInt();
}

// Walks backwards so the newest user message wins. Gives -1 when there is none, which startTurn
// clamps to 0 before using it as an index.
int lastUserIndex(const QJsonArray &messages)
{
    for (int i = messages.size() - 1; i >= 0; --i)
        if (messages.at(i).toObject().value(QStringLiteral("role")).toString().compare(QLatin1String("user"), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// "%1: %2", or the one of them that says something.
QString errorText(const QString &code, const QString &message)
{
    const QString c = code.trimmed();
    const QString m = message.trimmed();
    if (m.isEmpty())
        return c;
    // A message that merely repeats the code is shown once: "busy" with "busy" gives "busy", not
    // "busy: busy".
    if (c.isEmpty() || c == m)
        return m;
    // The two-argument arg() fills both places in one pass, so a "%2" inside the code is not
    // replaced by the message, as it would be with chained calls.
    return QStringLiteral("%1: %2").arg(c, m);
}

QString appendParagraph(const QString &text, const QString &paragraph)
{
    if (paragraph.isEmpty())
        return text;
    return text.isEmpty() ? paragraph : text + QStringLiteral("\n\n") + paragraph;
}

} // namespace

AgentLoop::AgentLoop(const AgentLoopDeps &deps, QObject *parent) : QObject(parent), m_deps(deps)
{
    // Registered by name so these types can travel as signal arguments through queued connections.
    qRegisterMetaType<AgentV2::TurnPhase>();
    qRegisterMetaType<AgentV2::TurnSummary>();
    qRegisterMetaType<AgentV2::ToolCallRecord>();
    qRegisterMetaType<AgentV2::SkillRouteResult>();
    qRegisterMetaType<AgentV2::InteractionMode>();
    qRegisterMetaType<LlmResponse>();
    // A null client is accepted here; scheduleNextRound fails the turn through depsComplete before
    // a round would need it.
    if (m_deps.llmClient) {
        connect(m_deps.llmClient, &ILlmClient::responseReady, this, &AgentLoop::handleLlmResponse);
        connect(m_deps.llmClient, &ILlmClient::streamDelta, this, &AgentLoop::assistantMessageDelta);
    }
}

// Phases that wait for the user count as free, as do Idle and the three end phases. An input from
// another session therefore starts a new turn even while this one waits for an answer.
bool AgentLoop::isTurnBusy() const
{
    switch (m_phase) {
    case Idle: case WaitingForAskUserAnswer: case WaitingForIntentAnswer: case WaitingForDetail:
    case WaitingForTargetChoice: case WaitingForPlanConfirmation: case Completed: case Stopped: case Failed:
        return false;
    default:
        return true;
    }
}

void AgentLoop::setPhase(TurnPhase phase)
{
    // Setting the current phase again emits nothing, so listeners hear real changes only.
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
}

int AgentLoop::roundCap() const
{
    return m_planActive ? m_settings.planStepRoundCap : m_settings.maxRounds;
}

bool AgentLoop::depsComplete() const
{
    // Only these three block a round; the remaining dependencies are not checked here.
    return m_deps.llmClient && m_deps.toolRegistry && m_deps.contextManager;
}

void AgentLoop::submit(AgentSession *session, const TurnInput &input)
{
    // The null test matters: without it a null session would equal an empty m_session and pass as
    // the running one.
    const bool running = session && session == m_session;
    if (running && m_phase == WaitingForPlanConfirmation) {
        handlePlanCardReply(input);
        return;
    }
    // Tested by flag, not by phase, and before the busy check, so the answer continues the paused
    // turn instead of opening a new one.
    if (running && m_awaitingAskUserAnswer) {
        resumeWithAnswer(input);
        return;
    }
    if (running && m_phase == WaitingForTargetChoice) {
        onTargetReply(input);
        return;
    }
    if (running && m_phase == WaitingForIntentAnswer) {
        onRouteClarificationReply(input);
        return;
    }
    if (running && m_phase == WaitingForDetail) {
        onMissingDetailReply(input);
        return;
    }
    // The refused input is not stored or queued, and the running turn is left untouched.
    if (isTurnBusy()) {
        emit errorOccurred(QStringLiteral("busy"), tr("AgentLoop is busy; wait for the current turn to finish."));
        return;
    }
    startTurn(session, input);
}

void AgentLoop::startTurn(AgentSession *session, const TurnInput &input)
{
    if (!session)
        return;
    m_session = session;
    m_turnInput = input;
    m_submittedInput = input;
    m_stopRequested = false;
    m_awaitingAskUserAnswer = false;
    m_pendingAskUserCallId.clear();
    m_roundsUsed = m_toolCallCount = 0;
    m_promptTokens = m_completionTokens = m_totalTokens = m_lastRoundTokens = 0;
    // Taken before anything is sent, so the summary can report what this turn added to the
    // lifetime total.
    m_lifetimeTokensAtStart = lifetimeTotalTokens();
    m_turnTimer.restart();
    m_turnToolRecords = QJsonArray();
    m_turnHasWrites = false;
    m_matchedSkillIds.clear();
    m_route = SkillRouteResult();
    m_lastFinalText.clear();
    m_llmRetryAttempts = m_longReasoningRetries = 0;
    m_planActive = false;
    m_plan = ExecutionPlan();
    m_currentStepIndex = -1;
    m_stepTrace = QJsonArray();
    m_nextStepNote.clear();
    m_lastReplyDigest.clear();
    m_similarReplyStreak = 0;
    m_exitRefusals = 0;
    clearSettlingState();
    m_userVariablesReactivated = false;
    resetCompileRepair();
    session->clearStepMarks();
    clearTurnCaches();
    // A mode sent with the input wins over the session's, and either replaces what
    // setInteractionMode set earlier.
    m_interactionMode = input.hasMode ? input.mode : session->mode();

    // A repeated request is not appended twice; the index below then points at the user message
    // already there.
    if (!AgentV2Util::isRepeatedUserRequest(session->messages(), input))
        session->appendUser(input);
    m_lastUserMessageIndex = qMax(0, lastUserIndex(session->messages()));
    session->setBusy(true);
    setPhase(Preparing);
    if (m_deps.contextManager)
        m_deps.contextManager->setTurnStartIndex(m_lastUserMessageIndex);

    // The previous outcome and the diagnosis go into a copy. m_submittedInput keeps the input as
    // it arrived, while m_turnInput and m_initialInput carry the additions.
    TurnInput enriched = input;
    if (!session->stateObject().isEmpty())
        enriched.extras.insert(QStringLiteral("prior_outcome_report"), session->stateObject());
    if (!session->diagnosisReport().isEmpty())
        enriched.extras.insert(QStringLiteral("diagnosis_report"), session->diagnosisReport());
    m_turnInput = enriched;
    m_userPlainText = turnUserPlainText(enriched);
    m_initialInput = enriched;
    m_clarificationText = m_userPlainText;
    // Has to come last, since preparation continues from here and relies on the state set above.
    assessSituation();
}

// Continues the same turn: the round count, token counts and tool records are kept, so the answer
// does not buy a fresh round budget.
void AgentLoop::resumeWithAnswer(const TurnInput &answer)
{
    m_awaitingAskUserAnswer = false;
    m_turnInput = answer;
    // When the question came from a tool call, the answer becomes that call's result, because a
    // chat-completions history needs a result for each tool call. The id is cleared so it is
    // answered once.
    if (!m_pendingAskUserCallId.isEmpty()) {
        m_session->setToolResult(m_pendingAskUserCallId, answer.text);
        m_pendingAskUserCallId.clear();
    }
    if (!AgentV2Util::isRepeatedUserRequest(m_session->messages(), answer))
        m_session->appendUser(answer);
    m_session->setBusy(true);
    // A pending build failure question takes the answer itself, so no round is scheduled from
    // here.
    if (m_lintFailureQuestionPending != 0) {
        handleLintFailureReply(answer);
        return;
    }
    setPhase(WaitingForModel);
    scheduleNextRound();
}

void AgentLoop::pauseForAskUser(const QString &question, const QString &assistantText, const QString &reasoning)
{
    if (!m_session)
        return;
    // The question wins, then the assistant text, then a stock sentence, so the user is never
    // shown a blank prompt.
    const QString asked = question.trimmed().isEmpty() && assistantText.trimmed().isEmpty()
                              ? tr("Please provide more information.")
                              : (question.trimmed().isEmpty() ? assistantText.trimmed() : question.trimmed());
    if (!assistantText.trimmed().isEmpty())
        m_session->appendAssistant(assistantText, reasoning);
    // Set before the signals below, so a submit made from one of their slots is already taken as
    // the answer.
    m_awaitingAskUserAnswer = true;
    m_session->setBusy(false);
    setPhase(WaitingForAskUserAnswer);
    emit assistantMessageFinal(asked);
    emit askUserPrompted(asked);
}

bool AgentLoop::closeAskUser(AgentSession *session, const QString &answer, const QString &finalText)
{
    // Flag and phase must both say a question is open. Another session is refused, but if
    // m_session has become null the given one is adopted.
    if (!m_awaitingAskUserAnswer || m_phase != WaitingForAskUserAnswer || !session || (m_session && m_session != session))
        return false;
    m_session = session;
    m_awaitingAskUserAnswer = false;
    const QString text = answer.trimmed().isEmpty() ? tr("Ask-user closed without another model round.") : answer.trimmed();
    if (!m_pendingAskUserCallId.isEmpty()) {
        m_session->setToolResult(m_pendingAskUserCallId, text);
        m_pendingAskUserCallId.clear();
    }
    finishTurn(finalText.trimmed().isEmpty() ? tr("Done.") : finalText.trimmed(), QString());
    // finishTurn returns early when closePlanStep takes the text, so the phase is what tells
    // whether the turn really ended.
    return m_phase == Idle || m_phase == Completed;
}

void AgentLoop::scheduleNextRound()
{
    if (m_stopRequested || !m_session) {
        releaseSession();
        return;
    }
    // The cap is the number of rounds allowed: with maxRounds at 60, a turn with 59 used goes on
    // and one with 60 fails.
    if (m_roundsUsed >= roundCap()) {
        failTurn(QStringLiteral("max_llm_rounds"),
                 tr("Reached max LLM rounds (%1)%2.")
                     .arg(roundCap())
                     .arg(m_planActive ? tr(" for current plan step") : QString()));
        return;
    }
    if (!depsComplete()) {
        failTurn(QStringLiteral("missing_dependency"), tr("AgentLoop dependencies are incomplete."));
        return;
    }
    setPhase(Preparing);
    m_deps.contextManager->setRoundHint(QString());
    m_deps.contextManager->setHasStepManifest(false);
    m_deps.contextManager->setHasPlanProgress(!m_catalogCache.isEmpty());
    // The history update reports back through a callback that may run after either object is
    // destroyed. QPointer then reads null, where a captured raw pointer would dangle.
    QPointer<AgentLoop> self(this);
    QPointer<AgentSession> session(m_session);
    m_deps.contextManager->updateRequirementHistory(*m_session, [self, session](bool) {
        if (!self)
            return;
        if (self->m_stopRequested || !self->m_session || self->m_session != session) {
            self->releaseSession();
            return;
        }
        self->sendRound();
    });
}

// A stop or a vanished session: nothing more is sent.
void AgentLoop::releaseSession()
{
    if (m_session)
        m_session->setBusy(false);
    setPhase(Stopped);
}

void AgentLoop::stop()
{
    // The flag and the generation change before the cancels, so anything that runs during them
    // already sees the stop, and older retry timers are void.
    m_stopRequested = true;
    ++m_requestGeneration;
    if (m_deps.llmClient)
        m_deps.llmClient->cancel();
    if (m_deps.auxLlmClient)
        m_deps.auxLlmClient->cancel();
    if (m_session) {
        const QString finalText = appendPartialReport(m_lastFinalText);
        // The text differs only when a partial report was added; otherwise there is nothing new to
        // show.
        if (finalText != m_lastFinalText)
            emit assistantMessageFinal(finalText);
        // The phase is passed explicitly because m_phase becomes Stopped only further down.
        emit turnCompleted(buildTurnSummary(m_session->id(), finalText, Stopped));
        m_session->setBusy(false);
    }
    setPhase(Stopped);
    // Without this reset the next input of the session would be taken as an answer to the stopped
    // turn.
    m_awaitingAskUserAnswer = false;
    m_pendingAskUserCallId.clear();
    m_userPlainText.clear();
    clearSettlingState();
    m_planActive = false;
    clearTurnCaches();
}

void AgentLoop::clearSettlingState()
{
    m_clarificationText.clear();
    m_routeClarifyCount = m_situationClarifyCount = m_createStation = m_manifestRerouteCount = 0;
    askLintFailureQuestion(0, QString());
    m_targetOptions.clear();
    m_targetCreateKind.clear();
}

// Only builds the record; the callers decide whether it is worth storing. Empty without a session.
QJsonObject AgentLoop::outcomeRecord(const QString &status, const QString &finalText) const
{
    if (!m_session)
        return QJsonObject();
    return AgentV2Util::buildTurnRecord(
        m_turnToolRecords, m_session->stateObject(), m_route.intent, status, m_turnInput.text,
        m_turnInput.extras.value(QStringLiteral("attached_files")).toArray(),
        m_turnInput.extras.value(QStringLiteral("user_backup_id")).toString(), finalText);
}

// A turn that did not complete keeps what its tools did as a partial outcome report.
QString AgentLoop::appendPartialReport(const QString &finalText)
{
    const QJsonObject record = outcomeRecord(QStringLiteral("partial"), m_lastFinalText);
    if (!AgentV2Util::turnRecordHasContent(record))
        return finalText;
    // Stored on the session so that the next startTurn can hand it on as prior_outcome_report. The
    // callers have checked that a session exists.
    m_session->setStateObject(record);
    const QString report = AgentV2Util::outcomeReportMarkdown(record);
    if (report.isEmpty())
        return finalText;
    m_session->appendAssistant(report, QString());
    return appendParagraph(finalText, report);
}

void AgentLoop::finishTurn(const QString &text, const QString &reasoning)
{
    if (!m_session)
        return;
    // While a plan runs, the text may only close a step. The turn then does not end here, and no
    // report or summary is produced.
    if (closePlanStep(text, reasoning))
        return;
    QString finalText = text;
    const QJsonObject record = outcomeRecord(QStringLiteral("completed"), text);
    if (AgentV2Util::turnRecordHasContent(record)) {
        m_session->setStateObject(record);
        const QString report = AgentV2Util::outcomeReportMarkdown(record);
        if (!report.isEmpty())
            finalText = text.trimmed().isEmpty() ? report : text + QStringLiteral("\n\n") + report;
    }
    if (!finalText.trimmed().isEmpty())
        m_session->appendAssistant(finalText, reasoning);
    setPhase(Completed);
    // Built while the session and the turn's records are still in place; the session is dropped
    // below.
    const TurnSummary summary = buildTurnSummary(m_session->id(), finalText, Completed);
    if (!finalText.trimmed().isEmpty())
        emit assistantMessageFinal(finalText);
    // A finished plan is the moment to check the project against the whole request; the user decides.
    if (m_planCompletedThisTurn) {
        const QJsonObject offer{
            {QStringLiteral("question"),
             tr("The plan is done. Shall I check how well the project now covers your request?")}};
        emit requirementReviewOffered(QString::fromUtf8(QJsonDocument(offer).toJson(QJsonDocument::Compact)));
    }
    emit turnCompleted(summary);
    m_session->setBusy(false);
    m_session = nullptr;
    clearTurnCaches();
    // Idle comes last, when the session is released and the caches are empty, so a listener that
    // submits on it starts from a settled state.
    setPhase(Idle);
}

void AgentLoop::failTurn(const QString &code, const QString &message)
{
    // The index is checked because a plan can be active without a current step. The failed status
    // stays in m_plan, which plan() still exposes.
    if (m_planActive && m_currentStepIndex >= 0 && m_currentStepIndex < m_plan.steps.size()) {
        m_plan.steps[m_currentStepIndex].status = PlanStepStatus::Failed;
        m_planActive = false;
    }
    ++m_requestGeneration;
    setPhase(Failed);
    emit errorOccurred(code, message);
    if (m_session) {
        QString finalText = appendPartialReport(m_lastFinalText);
        const QString error = errorText(code, message);
        if (!error.isEmpty()) {
            // The error becomes its own message after any partial report, for example
            // "missing_dependency: AgentLoop dependencies are incomplete."
            m_session->appendAssistant(error, QString());
            finalText = appendParagraph(finalText, error);
        }
        if (!finalText.isEmpty())
            emit assistantMessageFinal(finalText);
        emit turnCompleted(buildTurnSummary(m_session->id(), finalText, Failed));
        m_session->setBusy(false);
        m_session = nullptr;
    }
    clearTurnCaches();
    setPhase(Idle);
}

TurnSummary AgentLoop::buildTurnSummary(const QString &sessionId, const QString &finalText, int phase) const
{
    TurnSummary summary;
    summary.sessionId = sessionId;
    summary.requestText = m_turnInput.text;
    summary.finalText = finalText;
    summary.llmRounds = m_roundsUsed;
    summary.toolCalls = m_toolCallCount;
    summary.matchedSkillIds = m_matchedSkillIds;
    summary.turnHasWrites = m_turnHasWrites;
    summary.phase = phase;
    summary.promptTokens = m_promptTokens;
    summary.completionTokens = m_completionTokens;
    summary.lifetimeTotalTokens = lifetimeTotalTokens();
    // With 12000 at the start and 15500 now, the turn cost 3500. If the lifetime total did not
    // grow, or was reset to a lower value, the turn's own count is used.
    const int advanced = summary.lifetimeTotalTokens - m_lifetimeTokensAtStart;
    summary.totalTokens = advanced >= 1 ? advanced : m_totalTokens;
    summary.lastRoundTokens = m_lastRoundTokens;
    // elapsed() is undefined on a timer that was never started, hence the check.
    summary.elapsedMs = m_turnTimer.isValid() ? m_turnTimer.elapsed() : 0;
    return summary;
}

// Runs at the start of a turn and at each of its ends. It also drops the finished-plan flag, so
// finishTurn must read that flag before calling this.
void AgentLoop::clearTurnCaches()
{
    m_planCompletedThisTurn = false;
    m_catalogCache = QJsonObject();
    m_catalogCacheKeys.clear();
    m_hmiCatalogCache = QJsonObject();
    m_hmiLookSelection = QJsonObject();
}

} // namespace AgentV2
