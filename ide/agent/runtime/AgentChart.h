#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class AgentSession;
class AiAgentSettings;
class LLMClient;
class McpPluginRegistry;
class ToolExecutor;
class ToolRegistry;

namespace AgentV2 {
class AgentV2Runtime;
struct SkillRouteResult;
enum InteractionMode : int;
}

// The one object through which a chat pane talks to the agent: owns the
// conversation's session (unless the pane gives one), both model clients,
// the tool objects and the runtime, routes endpoints and settings into them,
// relays their signals and derives a session title. Does no model or tool work itself.
class AgentChart : public QObject
{
    Q_OBJECT
public:
    explicit AgentChart(AgentSession *session = nullptr, QObject *parent = nullptr);

    void configureEndpoints(const QString &baseUrl, const QString &apiKey, const QString &model, const QString &auxModel,
                            double temperature, double topP, const QString &auxBaseUrl = QString(),
                            const QString &auxApiKey = QString());
    void applySettings(AiAgentSettings *settings, int mode, const QString &extra = QString());
    void sendUserMessage(const QString &text, const QJsonObject &extras);
    void stop();
    bool decideValidationFix(const QString &note, const QString &closingText);

    void setApiKey(const QString &key);
    void setStreaming(bool on);
    void setSystemPrompt(const QString &prompt);
    void setShowToolTrace(bool on);
    void setHostWidget(QObject *widget);
    void setConversationLogRoot(const QString &folder);
    void rebindConversation();

    void setTurnBackup(const QString &backupId, const QString &backupPath, const QString &backupMd5);
    void finishTurnBackup();
    void clearTurnBackup();
    QString turnBackupId() const { return m_backupId; }

    bool isBusy() const;
    bool isLoopActive() const;
    bool isAwaitingClarification() const;
    bool isAwaitingUserAnswer() const;
    bool isAwaitingPlcTarget() const;
    bool isAwaitingPlanConfirmation() const;
    // The interaction mode of the last applySettings: 0 read-only chat, 1 agent.
    int interactionMode() const { return m_mode; }

    AgentSession *session() const { return m_session; }
    LLMClient *mainClient() const { return m_mainClient; }
    LLMClient *auxClient() const { return m_auxClient; }
    ToolExecutor *toolExecutor() const { return m_toolExecutor; }
    ToolRegistry *toolRegistry() const { return m_toolRegistry; }
    McpPluginRegistry *mcpPluginRegistry() const { return m_mcpRegistry; }
    AgentV2::AgentV2Runtime *runtime() const { return m_runtime; }
    QString conversationLogRoot() const { return m_conversationLogRoot; }

    // The three chat modes of the pane's selector: 0 Chat, 1 Agent, 2 Tool Test.
    static QString chatModeCaption();
    static QString agentModeCaption();
    static QString toolTestModeHint();
    static QString systemPromptForMode(int mode);
    // A short session title from a request's first line; empty when none fits.
    static QString titleFromText(const QString &text);

signals:
    void busyChanged(bool busy);
    void agentPhaseChanged();
    void assistantAppended(const QString &text);
    // A piece of the streaming reply; reasoning: the model's reasoning, not the reply's text.
    void assistantStreamDelta(const QString &delta, bool reasoning);
    void errorOccurred(const QString &errorText);
    void llmRetryScheduled(int attempt, int maxRetries, int delayMs, const QString &code, const QString &message);
    // What the main model's streamed request waits for (LLMChart::streamWaiting).
    void streamWaiting(const QString &status);
    void requestSent(const QJsonObject &requestBody);
    void responseReceived(const QJsonObject &responseBody, bool success);
    void autoSessionTitleReady(const QString &title);
    // The turn's project backup handed on once the turn ended.
    void turnBackupFinished(const QString &logRoot, const QString &sessionId, const QString &backupId,
                            const QString &backupPath, const QString &backupMd5);

private:
    void onSkillRouted(const AgentV2::SkillRouteResult &result);

    AgentSession *m_session = nullptr;
    LLMClient *m_mainClient = nullptr;
    LLMClient *m_auxClient = nullptr;
    ToolExecutor *m_toolExecutor = nullptr;
    McpPluginRegistry *m_mcpRegistry = nullptr;
    ToolRegistry *m_toolRegistry = nullptr;
    AgentV2::AgentV2Runtime *m_runtime = nullptr;
    QPointer<AiAgentSettings> m_settings;
    int m_mode = 1;
    QString m_conversationLogRoot;
    QString m_backupSessionId;
    QString m_backupId;
    QString m_backupPath;
    QString m_backupMd5;
};
