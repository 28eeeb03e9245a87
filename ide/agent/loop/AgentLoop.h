#pragma once

#include <agent/plan/AgentSession.h>
#include <agent/plan/PlanDirectiveContext.h>
#include <agent/plan/ToolCall.h>
#include <agent/plan/TurnInput.h>

#include <agent/plan/ExecutionPlan.h>
#include <agent/plan/SkillRouteResult.h>
#include <agent/llm/LlmResponse.h>
#include <agent/routing/IToolExecutor.h>

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class ProjectMag;
struct SituationDecision;
struct TargetGateResult;

namespace AgentV2 {

class ILlmClient;
class IToolRegistry;
class IToolExecutor;
class ISkillRouter;
class IPromptAssembler;
class IContextManager;
class ITurnExitGate;
class IPlanSequentialGate;
class IHookChain;
struct HookContext;
struct HookDecision;
struct PlanGateVerdict;

// What the loop works with; the runtime owns every object.
struct AgentLoopDeps
{
    ILlmClient *llmClient = nullptr;
    ILlmClient *auxLlmClient = nullptr;
    IToolRegistry *toolRegistry = nullptr;
    IToolExecutor *toolExecutor = nullptr;
    ISkillRouter *skillRouter = nullptr;
    IPromptAssembler *promptAssembler = nullptr;
    IContextManager *contextManager = nullptr;
    ITurnExitGate *turnExitGate = nullptr;
    IPlanSequentialGate *planSequentialGate = nullptr;
    IHookChain *hookChain = nullptr;
};

enum TurnPhase : int {
    Idle = 0,
    Preparing = 1,
    WaitingForModel = 2,
    RunningTools = 3,
    WaitingForAskUserAnswer = 4,
    WaitingForIntentAnswer = 5,
    WaitingForDetail = 6,
    WaitingForTargetChoice = 7,
    WaitingForPlanConfirmation = 8,
    CheckingTurnEnd = 11,
    Completed = 12,
    Stopped = 13,
    Failed = 14,
};

using ToolCallRecord = ToolCallResult;

struct TurnSummary
{
    QString sessionId;
    QString requestText;
    QString finalText;
    int llmRounds = 0;
    int toolCalls = 0;
    QStringList matchedSkillIds;
    bool turnHasWrites = false;
    int phase = Completed;
    int promptTokens = 0;
    int completionTokens = 0;
    int totalTokens = 0;
    int lastRoundTokens = 0;
    int lifetimeTotalTokens = 0;
    qint64 elapsedMs = 0;
};

// The loop's knobs that the runtime may change; the defaults are the product's.
struct AgentLoopSettings
{
    int maxRounds = 60;             // per turn outside plan mode
    int planStepRoundCap = 160;     // per plan step
    int maxToolCallsPerReply = 32;  // calls past it are answered without running
    QString mainModelId;
    QString lightModelId;  // tier 0; "kestrel-plan" when blank
    // The chat model's own sampling values; each replaces the tier's when 0 or more.
    double temperature = -1.0;
    double topP = -1.0;
    // The names of the open project's PLCs, for the forced sub-step of a turn without a target PLC;
    // without it those of the open project.
    std::function<QStringList()> plcNames;
    QString auxModelId;  // the situation verdict; without one the turn goes on degraded
    bool sendDistilledUserText = false;  // the routed request's distilled words replace the user's in each round
    // The open project the target gate reads its PLCs and HMI owners from; without it no gate runs.
    std::function<const ProjectMag *()> project;
    // The audit model checks a plan's task split before the plan is offered.
    bool semanticAuditEnabled = false;
    QString auditModelId;
};

// One user request as a turn of chat-completions rounds: each reply's tool
// calls pass the hook chain and the executor and come back as tool messages;
// a text reply ends the turn only past the exit gate. GUI thread only; every
// asynchronous continuation first checks for a stop and a session.
class AgentLoop : public QObject
{
    Q_OBJECT
public:
    explicit AgentLoop(const AgentLoopDeps &deps, QObject *parent = nullptr);

    void setSettings(const AgentLoopSettings &settings) { m_settings = settings; }
    const AgentLoopSettings &settings() const { return m_settings; }
    void setInteractionMode(int mode) { m_interactionMode = mode; }

    // Every user input of a session arrives here.
    void submit(AgentSession *session, const TurnInput &input);
    void stop();
    // The model asked the user; the next submit of the session answers.
    void pauseForAskUser(const QString &question, const QString &assistantText, const QString &reasoning);

    TurnPhase phase() const { return m_phase; }
    // The turn being prepared or run, with the context keys the loop added to it.
    const TurnInput &currentTurn() const { return m_turnInput; }
    bool isTurnBusy() const;
    int roundsUsed() const { return m_roundsUsed; }
    const QJsonArray &turnToolRecords() const { return m_turnToolRecords; }
    // While structured text is edited: the newest build check failed and no project write landed after it.
    bool lintFailedSinceLastWrite() const;

    bool isAwaitingPlanConfirmation() const { return m_phase == WaitingForPlanConfirmation; }
    bool isAwaitingTargetPick() const { return m_phase == WaitingForTargetChoice; }
    bool isAwaitingIntentClarification() const { return m_phase == WaitingForIntentAnswer; }
    // Answers the pending ask_user question and ends the turn without another model round; true when it ended.
    bool closeAskUser(AgentSession *session, const QString &answer, const QString &finalText);
    const ExecutionPlan &plan() const { return m_plan; }

    // ---- Pure helpers of the dispatch rules and the plan ----
    // The first step after the index that is not skipped; -1 when none.
    static int nextRunnableStep(const QVector<PlanStep> &steps, int after);
    // The first step not skipped whose skill is that one (any hardware skill for a hardware skill); -1 when none.
    static int stepIndexForSkill(const QVector<PlanStep> &steps, const QString &skill);
    static bool parseToolCalls(const QJsonArray &toolCalls, QList<ToolCall> *out);
    static bool isBroadGlobPattern(const QString &pattern);
    static QString askUserQuestionOf(const ToolCall &call, const QString &resultText);
    static QString blockedResultText(const HookDecision &decision);
    // Jaccard similarity of the trimmed, lower-cased, non-empty entries; 1 when both are empty.
    static double pathSetSimilarity(const QStringList &a, const QStringList &b);
    // Moves the sub-step cursor past reused items.
    static void skipReusedSubSteps(PlanStep &step);
    static bool usesSubPlan(const PlanStep &step);
    // "Name(path)=ok|fail" of each named record, "-" for a call without a path; empty without one.
    static QString stepTraceLine(const QJsonArray &records);
    // The plan request: the authoritative request with the turn's attachments; null without request or attachments.
    static QJsonValue userRequestSection(const QString &distilled, const QString &request, const QJsonObject &extras,
                                         bool withImages);

signals:
    void phaseChanged(AgentV2::TurnPhase phase);
    void assistantMessageDelta(const QString &chunk, bool reasoning);
    void assistantMessageFinal(const QString &text);
    void toolCallStarted(const AgentV2::ToolCallRecord &call);
    void toolCallFinished(const AgentV2::ToolCallRecord &call, const QString &resultJson);
    void askUserPrompted(const QString &question);
    void plcTargetPrompted(const QString &payloadJson);
    void requirementReviewOffered(const QString &payloadJson);
    void skillRouted(const AgentV2::SkillRouteResult &result, AgentV2::InteractionMode mode);
    void turnCompleted(const AgentV2::TurnSummary &summary);
    void errorOccurred(const QString &code, const QString &message);
    // A failed model request is sent again after delayMs; attempt counts from 1.
    void llmRetryScheduled(int attempt, int maxRetries, int delayMs, const QString &code, const QString &message);
    void planUpdated(const QString &taggedPlanText);

private slots:
    void handleLlmResponse(const LlmResponse &response);
    void retryRound();

private:
    // Turn lifecycle.
    void startTurn(AgentSession *session, const TurnInput &input);
    // Settling the turn before its rounds.
    void assessSituation();
    void markSituationDegraded(const QString &reason);
    void askMissingDetail(const QString &question);
    void onMissingDetailReply(const TurnInput &reply);
    void handleTargetGate(const SituationDecision &decision);
    void routeIntent(bool clarificationReply);
    void failRouting(const SkillRouteResult &route, const QString &fallbackMessage);
    void askRouteClarification();
    void onRouteClarificationReply(const TurnInput &reply);
    void applyTargetGate();
    void promptTarget(const TargetGateResult &prompt, const QString &createKind);
    void onTargetReply(const TurnInput &reply);
    void storeResolvedTarget(const TargetGateResult &gate, bool hmi);
    void setHmiTarget(TurnInput &input, const QString &owner);
    QStringList projectPlcNames() const;
    QStringList projectHmiOwners() const;
    void appendReply(const TurnInput &input);
    void resumePreparing();
    void waitForUser(TurnPhase phase);
    void resumeWithAnswer(const TurnInput &answer);
    void scheduleNextRound();
    void sendRound();
    void finishTurn(const QString &text, const QString &reasoning);
    void failTurn(const QString &code, const QString &message);
    TurnSummary buildTurnSummary(const QString &sessionId, const QString &finalText, int phase) const;
    void clearTurnCaches();
    void clearSettlingState();
    void setPhase(TurnPhase phase);
    void releaseSession();
    int roundCap() const;
    bool depsComplete() const;
    QJsonObject outcomeRecord(const QString &status, const QString &finalText) const;
    QString appendPartialReport(const QString &finalText);

    // Replies.
    void handleTextReply(const QString &content, const QString &reasoning);
    // Reminders of the turn exit gate before the turn ends with what stays undone.
    static constexpr int ExitReminderLimit = 3;
    QString withExitNotice(const QString &content, const QString &notice) const;
    bool addTimeoutRecoveryNote(const QString &errorCode);
    bool isStEditContext() const;
    bool isHmiEditContext() const;
    bool isSubPlanUndeclared() const;

    // Plan execution.
    void presentPlan();
    void handlePlanCardReply(const TurnInput &input);
    void applyPlanSelection(const QJsonObject &extras);
    void cancelPlan();
    void startConfirmedPlan();
    void startPlanStep(int index, bool startNow);
    bool hasCurrentStep() const;
    PlanGateVerdict checkPlanGate() const;
    QString stepGateAdvice(bool gatePassed) const;
    bool closePlanStep(const QString &text, const QString &reasoning);
    void handlePlanStepText(const QString &content, const QString &reasoning);
    void emitPlanUpdated();
    bool verifyStepPassed() const;
    bool inDiscoverPhase() const;
    void forceTaskFbSubStep();
    QString targetPlcName() const;
    ProjectMag *openProject() const;
    // The tools offered this round while a plan runs or the route asked for a minimal set.
    QStringList roundToolNames() const;
    void remindStepGate(const QString &content, const QString &reasoning, const QString &reason);
    bool stepHasProgress() const;
    // The plan's blocks in front of the round: artefacts, the authoritative request and the step's anchor notes.
    void appendPlanStepContext(QJsonArray &front, QJsonArray &history) const;
    void placePlanRequest(QJsonArray &history, QJsonArray &front) const;
    QString withStepBlocks(const QString &systemPrompt) const;
    void refreshStepContext();
    SkillRouteResult stepRoute() const;
    QString planProgressHint() const;
    bool turnRequiresAudit() const;
    void applyDistilledUserText(QJsonArray &messages) const;
    // The platform's picture model while the turn's images are still sent, else the model.
    QString pictureModelOr(const QString &model) const;
    void revisePlanFromFeedback(const QString &feedback);

    // The in-step sub-plan queue of the current step.
    bool declareSubPlanSteps(const QString &arguments, QString *errorText);
    PlanStep *declaredQueueStep(const QString &inactiveMessage, const QString &undeclaredMessage, QString *resultText);
    bool advanceSubStep(const QString &arguments, QString *resultText);
    bool reopenSubStep(const QString &arguments, QString *resultText);
    void injectSubStepComment(ToolCall &call) const;
    bool forcedSubPlanReplaceable(const PlanStep &step) const;
    void recordSubStepDone(const PlanStep &step, const QString &summary);
    void prefetchStepPins(PlanStep &step);
    bool applySubPlanTool(const ToolCall &call, QString *result, bool *ok);
    bool subPlanQueueComplete() const;

    // Tool dispatch.
    void processToolCalls(const QJsonArray &toolCalls);
    HookContext hookContext(const ToolCall &call, const QJsonArray &records) const;
    QString preDispatchRefusal(const ToolCall &call, bool controlToolInBatch) const;
    void finishUnrunCall(const ToolCall &call, const QString &result);
    void recordToolCall(const ToolCall &call, const QString &result, bool ok);
    QString catalogCacheRefusal(const ToolCall &call) const;
    void updateCatalogCache(const ToolCall &call, const QString &result);
    void updateHmiCatalogCache(const ToolCall &call, const QString &result, bool ok);
    void cacheWrittenBlockPins(const ToolCall &call, const QString &result, bool ok);
    void attachViewedImages(const ToolCall &call, const QString &result, bool ok);
    bool applyHookArtifacts(const HookDecision &decision);
    QString hardwareClosingNote() const;

    // Compile repair of failing whole-project builds inside a plan step.
    void updateCompileRepair(const ToolCall &call, const QString &result, bool ok);
    void resetCompileRepair();
    void askLintFailureQuestion(int mode, const QString &question);
    void countGrantedWrite(const ToolCall &call, bool ok);
    void advanceToVerifyStep(const ToolCall &call, const QString &result, bool ok);
    void handleLintFailureReply(const TurnInput &reply);
    bool restartFromUserVariablesStep();
    QString addMustFixGuidance(const ToolCall &call, const QString &result) const;
    PlanDirectiveContext planDirectiveContext() const;


    // The audit of a plan's task split and the re-routing it asks for.
    // False when the turn went on otherwise: re-routed, failed or stopped.
    bool taskSplitAccepted();
    bool rerouteAfterManifestAudit(const QString &feedback);

    AgentLoopDeps m_deps;
    AgentLoopSettings m_settings;

    QPointer<AgentSession> m_session;
    TurnInput m_turnInput;
    TurnInput m_submittedInput;
    TurnInput m_initialInput;     // the request as it began, for re-routing after a clarification
    QString m_clarificationText;  // the request's words, then each clarification reply
    int m_routeClarifyCount = 0;
    int m_situationClarifyCount = 0;
    int m_createStation = 0;  // 1 when the pending target prompt came from the situation's UI gate
    QStringList m_targetOptions;
    QString m_targetCreateKind;
    QString m_userPlainText;
    int m_lastUserMessageIndex = 0;
    int m_interactionMode = AgentMode;
    TurnPhase m_phase = Idle;
    int m_roundsUsed = 0;
    int m_toolCallCount = 0;
    int m_promptTokens = 0;
    int m_completionTokens = 0;
    int m_totalTokens = 0;
    int m_lastRoundTokens = 0;
    int m_lifetimeTokensAtStart = 0;
    QElapsedTimer m_turnTimer;
    bool m_stopRequested = false;
    bool m_awaitingAskUserAnswer = false;
    QString m_pendingAskUserCallId;
    QJsonArray m_turnToolRecords;
    bool m_turnHasWrites = false;
    QStringList m_matchedSkillIds;
    SkillRouteResult m_route;
    QString m_lastFinalText;
    int m_llmRetryAttempts = 0;
    int m_longReasoningRetries = 0;
    quint64 m_requestGeneration = 0;  // a retry timer of an older round does nothing

    bool m_planActive = false;
    ExecutionPlan m_plan;
    // The turn closed the last step of a plan of several steps: its end offers the coverage review.
    bool m_planCompletedThisTurn = false;
    int m_currentStepIndex = -1;
    QJsonArray m_stepTrace;
    QString m_nextStepNote;
    QString m_lastReplyDigest;
    int m_similarReplyStreak = 0;
    int m_exitRefusals = 0;  // reminders of the turn exit gate sent this turn
    int m_declareWaitRounds = 0;  // Discover rounds of the step before its sub-plan was declared
    bool m_subPlanForced = false;
    QJsonObject m_catalogCache;
    QStringList m_catalogCacheKeys;
    QJsonObject m_hmiCatalogCache;
    QJsonObject m_hmiLookSelection;

    bool m_lintFailureWriteGrant = false;
    QStringList m_lintGrantPaths;
    int m_lintRepairRounds = 0;            // failing builds under the current grant
    QStringList m_lintErrorSignature;      // the failing paths of the previous failing build
    int m_lintRepeatCount = 0;             // consecutive failing builds much like the previous one
    QHash<QString, int> m_lintRepairWriteCounts;
    int m_lintFailureQuestionPending = 0;  // 1 offers rerun, manual and cancel; 2 only manual and cancel
    QString m_lintFailureQuestion;
    bool m_userVariablesReactivated = false;
    int m_manifestRerouteCount = 0;
};

} // namespace AgentV2

Q_DECLARE_METATYPE(AgentV2::TurnPhase)
Q_DECLARE_METATYPE(AgentV2::InteractionMode)
Q_DECLARE_METATYPE(AgentV2::TurnSummary)
Q_DECLARE_METATYPE(AgentV2::ToolCallRecord)
