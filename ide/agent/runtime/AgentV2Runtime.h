#pragma once

#include "IdeHardwareProposalService.h"
#include <agent/routing/LlmClientAdapter.h>
#include "SubagentRunner.h"
#include <agent/routing/ToolAdapters.h>

#include <agent/context/ContextManager.h>
#include <agent/hooks/HookChain.h>
#include <agent/hooks/PlanSequentialGate.h>
#include <agent/hooks/TurnExitGate.h>
#include <agent/loop/AgentLoop.h>
#include <agent/routing/IntentSkillRouter.h>
#include <agent/settling/PromptAssembler.h>
#include <agent/routing/SkillDefinition.h>

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class AgentSession;
class AiAgentSettings;
class LLMClient;
class ToolExecutor;
class ToolRegistry;
class ToolContext;


namespace AgentV2 {

// One chat's agent: owns the loop and everything it works with, configures
// them from the AI settings before each message, turns each user message into
// a turn and hands the loop's events back as tagged texts for the chat, keeping
// the chat session document in step. GUI thread only.
class AgentV2Runtime : public QObject
{
    Q_OBJECT
public:
    explicit AgentV2Runtime(QObject *parent = nullptr);
    ~AgentV2Runtime() override;

    void setChatSession(::AgentSession *session);
    void setMainLlmClient(LLMClient *client);
    void setAuxLlmClient(LLMClient *client);
    void setToolBackends(ToolExecutor *executor, ToolRegistry *registry);
    void setModels(const QString &model, const QString &auxModel);
    // The chat model's own temperature and top_p for the rounds; -1 leaves each to the skill tier.
    void setSamplingParams(double temperature, double topP);
    void setDialogParent(QWidget *parent);

    // Configures the next turn; a null settings record leaves the previous configuration.
    void prepareTurn(const AiAgentSettings *settings, int mode);
    void sendUserMessage(const QString &text, const QJsonObject &context);
    void stop();
    bool closePendingAskUser(const QString &note, const QString &closingText);

    bool isBusy() const;
    bool isLoopRunning() const;
    bool isAwaitingMoreInfo() const { return m_loop->phase() == WaitingForAskUserAnswer; }
    bool isAwaitingPlanConfirmation() const { return m_loop->phase() == WaitingForPlanConfirmation; }
    bool isAwaitingTargetChoice() const { return m_loop->phase() == WaitingForTargetChoice; }
    bool isAwaitingAnswer() const { return m_loop->phase() == WaitingForIntentAnswer; }

    QString mainModel() const { return m_model; }
    QString auxModel() const { return m_auxModel; }
    const HookChain &hookChain() const { return m_hookChain; }
    IdeHardwareProposalService &hardwareProposals() { return m_hardwareProposals; }
    const SkillList &skills() const { return m_skills; }
    QString skillsLocale() const { return m_skillsLocale; }
    AgentLoop &loop() { return *m_loop; }

    static QJsonObject turnUsageJson(const TurnSummary &summary);
    // "Plan progress ●✓○ — title" of a tagged plan text; empty without steps.
    static QString planProgressLine(const QString &taggedPlanText);
    // The skills folder below which loadSkills looks; tests point it elsewhere.
    void setSkillsFolderOverride(const QString &folder) { m_skillsFolderOverride = folder; }

signals:
    void busyChanged(bool busy);
    void agentPhaseChanged();
    void assistantAppended(const QString &text);
    void assistantStreamDelta(const QString &delta, bool reasoning);
    void errorOccurred(const QString &errorText);
    // The loop sends a failed model request again: the try that follows, of how many, after how long, and why.
    void llmRetryScheduled(int attempt, int maxRetries, int delayMs, const QString &code, const QString &message);
    void skillRouted(const AgentV2::SkillRouteResult &result, AgentV2::InteractionMode mode);

private:
    void loadSkills();
    void registerHooks(const AiAgentSettings *settings, int mode);
    ToolContext *toolContext() const;
    void bindToolSession();

    // Loop events (AgentV2RuntimeEvents.cpp).
    void connectLoop();
    void onFinalMessage(const QString &text);
    void onToolFinished(const ToolCallRecord &call, const QString &resultJson);
    void onPlanUpdated(const QString &taggedPlanText);
    void onAskUser(const QString &question);
    void onTagged(const QString &tag, const QString &payload);
    void onError(const QString &code, const QString &message);
    void onSkillRouted(const SkillRouteResult &result, InteractionMode mode);
    void onTurnCompleted(const TurnSummary &summary);
    void rehydrateSession();
    void persistSession();
    void logTelemetry(const QString &event, const QJsonObject &fields) const;

    QPointer<::AgentSession> m_chatSession;
    QPointer<LLMClient> m_mainClient;
    QPointer<LLMClient> m_auxClient;
    QPointer<ToolExecutor> m_executor;
    ToolRegistry *m_registry = nullptr;
    QString m_model;
    QString m_auxModel;
    int m_mode = AgentMode;
    bool m_showToolTrace = true;
    bool m_semanticAudits = false;

    std::unique_ptr<AgentSession> m_session;
    LlmClientAdapter *m_mainLlm = nullptr;
    LlmClientAdapter *m_auxLlm = nullptr;
    ToolRegistryAdapter m_registryAdapter;
    ToolExecutorAdapter m_executorAdapter;
    // The sub-agents run on the plain executor, so a sub-agent cannot start another one.
    SubagentRunner m_subagentRunner{m_mainLlm, &m_registryAdapter, &m_executorAdapter};
    TaskDelegatingToolExecutor m_taskExecutor{&m_subagentRunner, &m_executorAdapter};
    SkillList m_skills;
    std::unique_ptr<IntentSkillRouter> m_router;
    std::unique_ptr<PromptAssembler> m_assembler;
    ContextManager m_contextManager;
    TurnExitGate m_exitGate;
    PlanSequentialGate m_planGate;
    HookChain m_hookChain;
    IdeHardwareProposalService m_hardwareProposals;
    std::unique_ptr<AgentLoop> m_loop;

    int m_persistedMessages = 0;
    int m_persistedTrace = 0;
    QHash<int, int> m_chatIndexOfTool;  // a tool message's index here -> its index in the chat session
    bool m_skillsLoaded = false;
    QString m_skillsLocale;
    QString m_skillsFolderOverride;
};

} // namespace AgentV2
