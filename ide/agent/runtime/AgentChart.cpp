/*
 * Builds and connects the parts of one conversation: session, two model clients, tool objects and
 * runtime. Settings and user messages go down through this object into the runtime, and signals
 * come back up through it to the pane. Endpoints and settings are applied before a message is
 * sent. It also keeps the details of a turn's project backup until the turn is finished, and makes
 * session titles from routed requests.
 */
#include "AgentChart.h"

#include "AgentV2Runtime.h"

#include <agent/log/AiAgentLog.h>
#include <agent/llm/LLMClient.h>
#include <agent/llm/TokenCostTracker.h>
#include <agent/session/AgentSession.h>
#include <agent/settings/AiAgentSettings.h>
#include <agent/tools/McpPluginRegistry.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolRegistry.h>
#include <agent/util/PromptBodies.h>

#include <QWidget>

using namespace AgentV2;

AgentChart::AgentChart(::AgentSession *session, QObject *parent)
    : QObject(parent)
    , m_session(session ? session : new ::AgentSession(this))
{
    // A session that comes without a parent is adopted and deleted with this object. One that has
    // a parent stays with it, so that parent must keep it alive as long as this object uses it.
    if (!m_session->parent())
        m_session->setParent(this);
    m_mainClient = new LLMClient(this);
    m_auxClient = new LLMClient(this);
    m_auxClient->setChannel(QStringLiteral("AuxLLM"));
    m_auxClient->setStreamEnabled(false);
    // The tool registry and the executor share this one plug-in registry, so cancelling calls on
    // it in stop() covers both.
    m_mcpRegistry = new McpPluginRegistry(this);
    m_toolRegistry = new ToolRegistry(this);
    m_toolRegistry->setMcpPluginRegistry(m_mcpRegistry);
    m_toolExecutor = new ToolExecutor(this);
    m_toolExecutor->setToolRegistry(m_toolRegistry);
    m_toolExecutor->setMcpPluginRegistry(m_mcpRegistry);
    m_runtime = new AgentV2Runtime(this);
    m_runtime->setChatSession(m_session);
    m_runtime->setMainLlmClient(m_mainClient);
    m_runtime->setAuxLlmClient(m_auxClient);
    m_runtime->setToolBackends(m_toolExecutor, m_toolRegistry);

    // Only the main client's traffic is relayed. The auxiliary client's requests and replies raise
    // no signals here.
    connect(m_mainClient, &LLMClient::requestSent, this, &AgentChart::requestSent);
    connect(m_mainClient, &LLMClient::responseReceived, this, &AgentChart::responseReceived);
    connect(m_mainClient, &LLMClient::streamWaiting, this, &AgentChart::streamWaiting);
    connect(m_runtime, &AgentV2Runtime::busyChanged, this, &AgentChart::busyChanged);
    connect(m_runtime, &AgentV2Runtime::agentPhaseChanged, this, &AgentChart::agentPhaseChanged);
    connect(m_runtime, &AgentV2Runtime::assistantAppended, this, &AgentChart::assistantAppended);
    connect(m_runtime, &AgentV2Runtime::assistantStreamDelta, this, &AgentChart::assistantStreamDelta);
    connect(m_runtime, &AgentV2Runtime::errorOccurred, this, &AgentChart::errorOccurred);
    connect(m_runtime, &AgentV2Runtime::llmRetryScheduled, this, &AgentChart::llmRetryScheduled);
    connect(m_runtime, &AgentV2Runtime::skillRouted, this, &AgentChart::onSkillRouted);
    rebindConversation();
}

void AgentChart::configureEndpoints(const QString &baseUrl, const QString &apiKey, const QString &model,
                                    const QString &auxModel, double temperature, double topP, const QString &auxBaseUrl,
                                    const QString &auxApiKey)
{
    m_mainClient->setBaseUrl(baseUrl);
    m_mainClient->setApiKey(apiKey);
    // The main key never goes to another host: an auxiliary endpoint of its own gets its own key or none.
    const QString auxUrl = auxBaseUrl.trimmed().isEmpty() ? baseUrl : auxBaseUrl.trimmed();
    // Despite the name this compares the whole address, ignoring case. The same host with another
    // path counts as different, and the auxiliary client then gets no key unless it has its own.
    const bool sameHost = auxUrl.trimmed().compare(baseUrl.trimmed(), Qt::CaseInsensitive) == 0;
    // An auxiliary key counts only together with an auxiliary address. Given alone it is ignored,
    // and since the address then falls back to the main one, the main key is used.
    const QString auxKey = !auxApiKey.trimmed().isEmpty() && !auxBaseUrl.trimmed().isEmpty() ? auxApiKey.trimmed()
                           : sameHost                                                       ? apiKey
                                                                                            : QString();
    m_auxClient->setBaseUrl(auxUrl);
    m_auxClient->setApiKey(auxKey);
    m_auxClient->setStreamEnabled(false);
    // The auxiliary client runs with fixed sampling values and without thinking. The caller's
    // temperature and topP go to the runtime only.
    LlmRequestOptions options;
    options.enableThinking = false;
    options.thinkingBudget = 0;
    options.temperature = 0.2;
    options.topP = 0.9;
    options.maxTokens = 0;
    options.seed = 42;
    options.timeoutMs = 0;
    m_auxClient->setRequestOptions(options);
    m_session->setModel(model);
    m_runtime->setModels(model, auxModel);
    m_runtime->setSamplingParams(temperature, topP);
}

void AgentChart::applySettings(AiAgentSettings *settings, int mode, const QString &extra)
{
    Q_UNUSED(extra)
    if (!settings)
        return;
    // Settings and mode are kept so that sendUserMessage can prepare each turn again. With null
    // settings the earlier ones stay in force.
    m_settings = settings;
    m_mode = mode;
    // The tracker is a single shared instance, so the folder set here holds for other users of it
    // too.
    TokenCostTracker::instance()->setDataDir(settings->dataDir());
    m_runtime->prepareTurn(settings, mode);
}

void AgentChart::sendUserMessage(const QString &text, const QJsonObject &extras)
{
    // Preparing before each message lets changes made to the settings since applySettings reach
    // this turn. The guarded pointer turns null when the settings object is deleted, and the
    // message then goes out with what was prepared last.
    if (m_settings)
        m_runtime->prepareTurn(m_settings, m_mode);
    m_runtime->sendUserMessage(text, extras);
}

void AgentChart::stop()
{
    // A plug-in call that still waits ends first; the loop then sees the stop when it returns.
    m_mcpRegistry->cancelCalls();
    m_runtime->stop();
}

bool AgentChart::decideValidationFix(const QString &note, const QString &closingText)
{
    return m_runtime->closePendingAskUser(note, closingText);
}

void AgentChart::setApiKey(const QString &key)
{
    m_mainClient->setApiKey(key);
}

void AgentChart::setStreaming(bool on)
{
    m_mainClient->setStreamEnabled(on);
}

void AgentChart::setSystemPrompt(const QString &prompt)
{
    m_session->setSystemPrompt(prompt);
}

void AgentChart::setShowToolTrace(bool on)
{
    m_session->setShowToolTrace(on);
}

void AgentChart::setHostWidget(QObject *widget)
{
    // The cast gives null for an object that is not a widget, so the runtime then gets no dialog
    // parent.
    m_runtime->setDialogParent(qobject_cast<QWidget *>(widget));
}

void AgentChart::setConversationLogRoot(const QString &folder)
{
    m_conversationLogRoot = folder.trimmed();
    rebindConversation();
}

// The clients are handed the session's id as text, so this has to run again whenever that id
// changes. The constructor calls it last, once both clients exist.
void AgentChart::rebindConversation()
{
    AiAgentLog::setConversationLogRoot(m_conversationLogRoot);
    const QString id = m_session ? m_session->id().trimmed() : QString();
    m_mainClient->setConversationId(id);
    m_auxClient->setConversationId(id);
}

void AgentChart::setTurnBackup(const QString &backupId, const QString &backupPath, const QString &backupMd5)
{
    m_backupId = backupId.trimmed();
    m_backupPath = backupPath.trimmed();
    m_backupMd5 = backupMd5.trimmed();
    // The session id is noted when the backup is set, so the backup is still reported under that
    // session if the id changes during the turn.
    if (m_session)
        m_backupSessionId = m_session->id().trimmed();
}

void AgentChart::finishTurnBackup()
{
    // Without an id or a path there is nothing to report, while an empty checksum is passed on as
    // it is. Since the values are cleared after the signal, a second call does nothing until
    // another backup is set.
    if (m_backupId.isEmpty() || m_backupPath.isEmpty())
        return;
    const QString sessionId = m_backupSessionId.isEmpty() ? m_session->id() : m_backupSessionId;
    // Emitted before the clearing, so a directly connected receiver can still read turnBackupId().
    emit turnBackupFinished(m_conversationLogRoot, sessionId, m_backupId, m_backupPath, m_backupMd5);
    clearTurnBackup();
}

void AgentChart::clearTurnBackup()
{
    m_backupId.clear();
    m_backupPath.clear();
    m_backupMd5.clear();
}

bool AgentChart::isBusy() const
{
    return m_runtime->isBusy();
}

bool AgentChart::isLoopActive() const
{
    return m_runtime->isLoopRunning();
}

bool AgentChart::isAwaitingClarification() const
{
    return m_runtime->isAwaitingMoreInfo();
}

bool AgentChart::isAwaitingUserAnswer() const
{
    return m_runtime->isAwaitingAnswer();
}

bool AgentChart::isAwaitingPlcTarget() const
{
    return m_runtime->isAwaitingTargetChoice();
}

bool AgentChart::isAwaitingPlanConfirmation() const
{
    return m_runtime->isAwaitingPlanConfirmation();
}

QString AgentChart::chatModeCaption()
{
    return tr("Chat (read-only)");
}

QString AgentChart::agentModeCaption()
{
    return tr("Assistant (can modify project)");
}

QString AgentChart::toolTestModeHint()
{
    return tr("Invoke Facade tools directly without the LLM. Input format: tool name + JSON, e.g. ListCatalog "
              "{\"keyword\":\"TON\"}. Write/Delete modify the project for real.");
}

QString AgentChart::systemPromptForMode(int mode)
{
    if (mode == 0)
        return PromptBodies::readOnlyPrompt();
    // Tool test mode works without a model and so has no prompt. Every value other than 0 and 2
    // gets the agent prompt.
    if (mode == 2)
        return QString();
    return PromptBodies::agentCorePrompt();
}

// Takes the first line, strips quotes, then closing punctuation, then shortens. A first line of
// "Add a timer." in quotes becomes Add a timer. Text made only of quotes or stops ends up empty.
QString AgentChart::titleFromText(const QString &text)
{
    QString title = text.trimmed();
    const int lineFeed = title.indexOf(QLatin1Char('\n'));
    if (lineFeed >= 0)
        title = title.left(lineFeed).trimmed();
    // This has to come before the quotes are stripped: the backtick is one of them, and a fence
    // line would otherwise leave its language word as the title.
    if (title.startsWith(QLatin1String("```")))
        return QString();
    static const QString quotes = QStringLiteral("\u201C\u201D\"'`\u300C\u300D\u300E\u300F");
    int start = 0;
    int end = title.size();
    while (start < end && quotes.contains(title.at(start)))
        ++start;
    while (end > start && quotes.contains(title.at(end - 1)))
        --end;
    title = title.mid(start, end - start).trimmed();
    static const QString stops = QStringLiteral(".!?;\u3002\uFF01\uFF1F\uFF1B");
    // Trimming after each removed stop also clears stops separated by spaces, so "Done . !"
    // becomes "Done".
    while (!title.isEmpty() && stops.contains(title.back()))
        title = title.left(title.size() - 1).trimmed();
    // The limit counts UTF-16 units. If the cut falls right after a space, the trim makes the
    // title shorter than 24.
    if (title.size() > 24)
        title = title.left(24).trimmed();
    return title;
}

void AgentChart::onSkillRouted(const SkillRouteResult &result)
{
    // The title comes from the router's distilled request, not from the user's raw text. It is
    // offered again on every routed turn that yields one, so receivers must expect repeats.
    const QString title = titleFromText(result.intent.distilled_request);
    if (!title.isEmpty())
        emit autoSessionTitleReady(title);
}
