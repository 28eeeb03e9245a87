/*
 * Wires one chat's agent together and drives its turns. The constructor builds the router, prompt
 * assembler and adapters and hands the loop pointers to them; later calls change those same
 * objects in place. prepareTurn sets up mode, prompt options, skills, hooks and models, then
 * sendUserMessage restores the history, submits the text to the loop and copies the results to the
 * chat. Two sessions exist side by side: m_session is the one the loop works on, m_chatSession is
 * the chat's own document and may be null. Model choice depends on which clients are set, so it is
 * worked out again whenever these may have changed.
 */
#include "AgentV2Runtime.h"

#include <agent/AgentV2Util.h>
#include <agent/context/rules/ProjectRules.h>
#include <agent/hooks/HardwareEngineAudit.h>
#include <agent/hooks/HardwareProposeAudit.h>
#include <agent/hooks/HookRegistration.h>
#include <agent/log/AiAgentLog.h>
#include <agent/llm/LLMClient.h>
#include <agent/llm/LlmModels.h>
#include <agent/session/AgentSession.h>
#include <agent/settings/AiAgentSettings.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolRegistry.h>
#include <agent/tools/ToolUtil.h>
#include <agent/routing/SkillLoader.h>
#include <project/ProjectMag.h>

namespace AgentV2 {

namespace {

// Only requireConfidence varies. The constructor starts with it on, and prepareTurn replaces the
// whole configuration with the user's choice.
SkillRouterConfig routerConfig(bool skillsOnDemand)
{
    SkillRouterConfig config;
    config.maxMatchedSkills = 2;
    config.maxCandidates = 3;
    config.minConfidence = 0.45;
    config.minScoreMargin = 1.0;
    config.requireConfidence = skillsOnDemand;
    return config;
}

void registerMetaTypes()
{
    // The static initializer runs the registrations once per process, however many runtimes are
    // created. Qt needs these names to carry the types through queued signals.
    static const bool registered = [] {
        qRegisterMetaType<SkillRouteResult>("AgentV2::SkillRouteResult");
        qRegisterMetaType<ToolCallRecord>("AgentV2::ToolCallRecord");
        qRegisterMetaType<TurnSummary>("AgentV2::TurnSummary");
        qRegisterMetaType<InteractionMode>("AgentV2::InteractionMode");
        qRegisterMetaType<TurnPhase>("AgentV2::TurnPhase");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

namespace {

HardwareAuditVerdict semanticVerdict(ILlmClient *client, const QString &model, const QString &userText,
                                     const QString &clarifications, const QJsonObject &proposal)
{
    HardwareAuditVerdict verdict;
    verdict.passed = auditHardwarePropose(client, model, userText, clarifications, proposal, nullptr, &verdict.message);
    return verdict;
}

HardwareAuditVerdict engineVerdict(const QJsonObject &proposal, Hardwareconfig *frame)
{
    const HardwareProposeEngineAuditResult result = runHardwareProposeEngineAudit(proposal, frame);
    HardwareAuditVerdict verdict;
    verdict.passed = result.passed;
    verdict.message = result.message;
    verdict.reason = result.reason;
    verdict.available = result.availablePorts;
    return verdict;
}

// Joins the port conflicts into one bulleted message: issues A and B end it with "- A" and "- B"
// on lines of their own. A passed check leaves the message empty.
HardwareAuditVerdict mappingVerdict(const QJsonArray &mappings, const QJsonObject &proposal)
{
    QStringList issues;
    HardwareAuditVerdict verdict;
    verdict.passed = auditRequirementMappingPorts(mappings, proposal, &issues);
    if (!verdict.passed)
        verdict.message = IdeHardwareProposalService::tr("[Engine audit] Pulse companion port conflict in requirement "
                                                         "mappings:\n- %1")
                              .arg(issues.join(QStringLiteral("\n- ")));
    return verdict;
}

} // namespace

AgentV2Runtime::AgentV2Runtime(QObject *parent)
    : QObject(parent)
    , m_session(std::make_unique<AgentSession>())
    , m_mainLlm(new LlmClientAdapter(nullptr, this))
    , m_auxLlm(new LlmClientAdapter(nullptr, this))
{
    registerMetaTypes();
    m_router = std::make_unique<IntentSkillRouter>(&m_skills, routerConfig(true));
    PromptAssemblerOptions options;
    options.includeSkillCatalog = true;
    options.includeMatchedSkills = true;
    m_assembler = std::make_unique<PromptAssembler>(m_router.get(), options, &ContextManager::userRequestHistoryText);
    // The loop receives bare pointers into this object, so the members behind them must stay where
    // they are for as long as the loop lives. Change their contents, never swap the objects.
    AgentLoopDeps deps;
    deps.llmClient = m_mainLlm;
    deps.auxLlmClient = m_auxLlm;
    deps.toolRegistry = &m_registryAdapter;
    deps.toolExecutor = &m_taskExecutor;
    deps.skillRouter = m_router.get();
    deps.promptAssembler = m_assembler.get();
    deps.contextManager = &m_contextManager;
    deps.turnExitGate = &m_exitGate;
    deps.planSequentialGate = &m_planGate;
    deps.hookChain = &m_hookChain;
    m_loop = std::make_unique<AgentLoop>(deps);
    m_hardwareProposals.setSemanticAudit(semanticVerdict);
    m_hardwareProposals.setEngineAudit(engineVerdict, mappingVerdict);
    connect(m_session.get(), &AgentSession::busyChanged, this, &AgentV2Runtime::busyChanged);
    // Needs m_loop, so it comes after the loop is built.
    connectLoop();
}

// The loop goes first: it holds pointers to everything built before it.
AgentV2Runtime::~AgentV2Runtime()
{
    // Resetting in the body destroys the loop while the members declared after it, such as the
    // tool index map, still exist.
    m_loop.reset();
}

// A null session detaches the chat but leaves m_session with its previous id.
void AgentV2Runtime::setChatSession(::AgentSession *session)
{
    m_chatSession = session;
    if (session)
        m_session->setId(session->id());
    bindToolSession();
}

void AgentV2Runtime::bindToolSession()
{
    // The backup tools and the diagnosis report find the turns' archives through the chat's session.
    if (ToolContext *tools = toolContext()) {
        tools->agentSession = m_chatSession;
        tools->agentState = m_session->stateObject();
    }
}

// The main client's address also influences the auxiliary model, but that is not worked out here;
// the next setModels call, such as the one in prepareTurn, picks it up.
void AgentV2Runtime::setMainLlmClient(LLMClient *client)
{
    m_mainClient = client;
    m_mainLlm->setClient(client);
}

void AgentV2Runtime::setAuxLlmClient(LLMClient *client)
{
    m_auxClient = client;
    m_auxLlm->setClient(client);
    // The endpoint that serves the auxiliary model may just have changed, so the model names are
    // resolved again.
    setModels(m_model, m_auxModel);
}

void AgentV2Runtime::setToolBackends(ToolExecutor *executor, ToolRegistry *registry)
{
    m_executor = executor;
    // Unlike the executor, which a QPointer tracks, the registry is a plain pointer: it must
    // outlive its use here or be replaced through this method.
    m_registry = registry;
    m_registryAdapter.setRegistry(registry);
    m_executorAdapter.setExecutor(executor);
    if (executor && executor->toolContext())
        m_hardwareProposals.setToolContext(executor->toolContext());
    bindToolSession();
}

void AgentV2Runtime::setDialogParent(QWidget *parent)
{
    m_hardwareProposals.setParentWidget(parent);
}

ToolContext *AgentV2Runtime::toolContext() const
{
    return m_executor ? m_executor->toolContext() : nullptr;
}

// Settles which model serves each role and passes the names to the adapters, router, context
// manager and loop. Callers also pass in m_model and m_auxModel themselves, so the parameters can
// alias the fields; past the two assignments only the fields are read.
void AgentV2Runtime::setModels(const QString &model, const QString &auxModel)
{
    m_model = model.trimmed();
    m_auxModel = auxModel.trimmed();
    m_mainLlm->setModel(m_model);
    m_subagentRunner.setModel(m_model);
    const QString mainUrl = m_mainClient ? m_mainClient->baseUrl().trimmed() : QString();
    const QString auxUrl = m_auxClient ? m_auxClient->baseUrl().trimmed() : QString();
    // The auxiliary address wins and the main one stands in for it. With both empty there is
    // nothing to resolve against, and the trimmed name is kept; an empty result from auxModelFor
    // keeps it as well.
    const QString endpoint = auxUrl.isEmpty() ? mainUrl : auxUrl;
    if (!endpoint.isEmpty()) {
        const QString resolved = auxModelFor(endpoint, m_auxModel);
        if (!resolved.isEmpty())
            m_auxModel = resolved;
    }
    // An endpoint with no planning model of its own plans with the chat model: a request without a model fails.
    if (m_auxModel.isEmpty())
        m_auxModel = endpoint.isEmpty() || m_model.isEmpty() ? platformPlanModelId() : m_model;
    m_auxLlm->setModel(m_auxModel);
    // The light rounds go to the main endpoint, which may not know a model of another one.
    const bool separateEndpoints = m_mainClient && m_auxClient && !mainUrl.isEmpty() && !auxUrl.isEmpty()
                                   && mainUrl.compare(auxUrl, Qt::CaseInsensitive) != 0;
    const QString fallbackModel = separateEndpoints ? m_model : m_auxModel;
    // Without an auxiliary client the router gets no model at all, while compression falls back to
    // the main adapter. The auxiliary name still fits there, because it was resolved against the
    // main address.
    m_router->setLlm(m_auxClient ? m_auxLlm : nullptr, m_auxModel);
    m_contextManager.configureCompression(m_auxClient ? m_auxLlm : m_mainLlm, m_auxModel, m_model);
    AgentLoopSettings settings = m_loop->settings();
    settings.mainModelId = m_model;
    settings.lightModelId = fallbackModel;
    settings.auxModelId = m_auxClient ? m_auxModel : QString();
    // Looks the project up at each call, so the loop follows a change of executor or project
    // without new settings.
    settings.project = [this]() -> const ProjectMag * { return ToolUtil::projectMag(toolContext()); };
    // Reads m_mode and m_semanticAudits, which is why prepareTurn sets both before it calls
    // setModels.
    settings.semanticAuditEnabled = m_semanticAudits && m_mode != ChatMode;
    settings.auditModelId = platformAuditModelId();
    m_loop->setSettings(settings);
}

void AgentV2Runtime::setSamplingParams(double temperature, double topP)
{
    // Starts from the loop's current settings, so that replacing the record keeps the fields set
    // elsewhere.
    AgentLoopSettings settings = m_loop->settings();
    settings.temperature = temperature;
    settings.topP = topP;
    m_loop->setSettings(settings);
}

void AgentV2Runtime::prepareTurn(const AiAgentSettings *settings, int mode)
{
    if (!settings)
        return;
    m_mode = mode;
    m_showToolTrace = m_chatSession ? m_chatSession->showToolTrace() : true;
    // Every mode other than ChatMode runs as AgentMode in the session and the loop. registerHooks
    // still gets the raw value and compares it with AgentMode itself.
    m_session->setMode(mode != ChatMode ? AgentMode : ChatMode);
    m_loop->setInteractionMode(mode != ChatMode ? AgentMode : ChatMode);
    m_semanticAudits = settings->semanticAuditEnabled();
    if (m_registry)
        m_registry->setReadOnlyMode(mode == ChatMode);
    m_router->setConfig(routerConfig(settings->skillsOnDemand()));
    PromptAssemblerOptions options;
    options.includeSkillCatalog = false;
    options.includeMatchedSkills = true;
    ProjectMag *project = ToolUtil::projectMag(toolContext());
    // Project rules enter the prompt only if the setting is on, a project is open and this very
    // folder and digest have been accepted. Otherwise projectRules stays empty and the turn goes
    // on without them.
    if (settings->loadProjectRules() && project) {
        const ProjectRules rules = gatherProjectRules(project->folder);
        if (!rules.isEmpty() && settings->projectRulesAccepted(rules.folder, rules.digest))
            options.projectRules = rules.text;
    }
    options.customRules = settings->customRules().trimmed();
    m_assembler->setOptions(options);
    loadSkills();
    registerHooks(settings, mode);
    setModels(m_model, m_auxModel);
    // Read after setModels, so that writing the record back keeps the model names it has just
    // stored.
    AgentLoopSettings loopSettings = m_loop->settings();
    loopSettings.sendDistilledUserText = settings->sendDistilledUserText();
    m_loop->setSettings(loopSettings);
}

// Refills m_skills in place, because the router holds a pointer to it. It runs in prepareTurn and
// again for each accepted message, so changes in the folder reach the next turn.
void AgentV2Runtime::loadSkills()
{
    const QString locale = AgentV2Util::agentLanguageFolder();
    m_skills.clear();
    m_skillsLoaded = false;
    m_skillsLocale.clear();
    const QString folder = m_skillsFolderOverride.isEmpty() ? AgentV2Util::agentSkillsDir() : m_skillsFolderOverride;
    QString error;
    QJsonObject fields{{"skills_dir", folder}, {"locale", locale}};
    if (SkillLoader::loadDirectory(folder, m_skills, &error)) {
        m_skillsLoaded = true;
        m_skillsLocale = locale;
        fields.insert("ok", true);
        fields.insert("loaded_count", m_skills.size());
        // A successful load can still carry an error text; it is then logged as a warning and the
        // skills that did load stay in use.
        if (!error.isEmpty()) {
            fields.insert("warnings", error);
            AiAgentLog::lifecycle(QStringLiteral("agent_v2/skills"),
                             QStringLiteral("partial load warnings: %1 (dir=%2)").arg(error, folder));
        }
    } else {
        // Drops whatever the loader added before it failed, so the router sees an empty list and
        // not half of one.
        m_skills.clear();
        fields.insert("ok", false);
        fields.insert("error", error);
        fields.insert("loaded_count", 0);
        AiAgentLog::lifecycle(QStringLiteral("agent_v2/skills"),
                         QStringLiteral("load failed: %1 (dir=%2, locale=%3)").arg(error, folder, locale));
    }
    logTelemetry(QStringLiteral("skill_load"), fields);
}

// The chain is always the one the shared registration gives for the mode and the settings.
void AgentV2Runtime::registerHooks(const AiAgentSettings *settings, int mode)
{
    if (m_registry && m_registryAdapter.toolSchemas(AgentMode, {}).isEmpty())
        m_registryAdapter.setRegistry(m_registry);
    HookServices services;
    services.mode = mode;
    services.toolRegistry = &m_registryAdapter;
    services.semanticAuditEnabled = mode == AgentMode && settings && settings->semanticAuditEnabled();
    services.hardwareProposals = &m_hardwareProposals;
    // Cleared first, so that an audit client from an earlier turn does not stay in use once the
    // audit is off.
    m_hardwareProposals.setAuditLlm(nullptr, QString());
    if (services.semanticAuditEnabled) {
        services.auditClient = m_auxClient ? m_auxLlm : m_mainLlm;
        services.auditModelId = platformAuditModelId();
        m_hardwareProposals.setAuditLlm(services.auditClient, services.auditModelId);
    }
    // The hooks keep this callback, so it captures a guarded pointer: after the executor is
    // deleted it looks up the project with a null context.
    QPointer<ToolExecutor> executor = m_executor;
    services.project = [executor]() -> const ProjectMag * {
        return ToolUtil::projectMag(executor ? executor->toolContext() : nullptr);
    };
    // Unlike the project callback, this pointer is fetched once, so the hooks keep the context of
    // this moment until the next registration.
    services.toolContext = toolContext();
    // The namespace is spelled out because the member function of the same name hides the free
    // one.
    AgentV2::registerHooks(m_hookChain, services);
}

// Phases that wait for the user count as not running. A phase missing from the list counts as
// running, so a new waiting or final phase has to be added here.
bool AgentV2Runtime::isLoopRunning() const
{
    switch (m_loop->phase()) {
    case Idle:
    case WaitingForAskUserAnswer:
    case WaitingForIntentAnswer:
    case WaitingForDetail:
    case WaitingForTargetChoice:
    case WaitingForPlanConfirmation:
    case Completed:
    case Stopped:
    case Failed:
        return false;
    default:
        return true;
    }
}

bool AgentV2Runtime::isBusy() const
{
    return isLoopRunning() || m_session->isBusy();
}

void AgentV2Runtime::sendUserMessage(const QString &text, const QJsonObject &context)
{
    const TurnPhase phase = m_loop->phase();
    // In these phases the message is the awaited answer, so it passes even while the session is
    // busy. WaitingForDetail is not among them: there a message passes only if the session itself
    // is not busy.
    const bool waitsForUser = phase == WaitingForAskUserAnswer || phase == WaitingForIntentAnswer
                              || phase == WaitingForTargetChoice || phase == WaitingForPlanConfirmation;
    if (isBusy() && !waitsForUser) {
        emit errorOccurred(tr("Agent is busy; wait for the current turn to finish."));
        return;
    }
    // Must precede submit: history is restored only into an empty session, and the new turn would
    // fill it.
    rehydrateSession();
    loadSkills();
    if (m_chatSession)
        m_session->setDiagnosisReport(m_chatSession->latestDiagnosisReport());
    TurnInput input;
    input.text = text;
    input.plainText = text;
    input.extras = context;
    input.mode = m_mode != ChatMode ? AgentMode : ChatMode;
    input.hasMode = true;
    // Bound again here because restoring the history may have replaced the state object.
    bindToolSession();
    if (ToolContext *tools = toolContext())
        tools->setTurnMetadata(context);
    if (m_chatSession) {
        // Set before submit, since onTurnCompleted clears it: if a turn ended inside submit,
        // setting it afterwards would leave the chat busy.
        m_chatSession->setBusy(true);
        AiAgentLog::logUserTurn(m_chatSession->id(), AiAgentLog::oneLine(text, 500));
    }
    logTelemetry(QStringLiteral("begin"),
                 {{"user_preview", AiAgentLog::oneLine(text, 300)}, {"mode", m_mode != ChatMode ? 1 : 0}});
    m_loop->submit(m_session.get(), input);
    persistSession();
}

void AgentV2Runtime::stop()
{
    m_loop->stop();
    persistSession();
    if (m_chatSession)
        m_chatSession->setBusy(false);
}

// Ends a pending question with a note as its answer and a closing text, using defaults for blank
// ones. In other phases nothing is closed, yet the result is true if the loop is already Idle or
// Completed.
bool AgentV2Runtime::closePendingAskUser(const QString &note, const QString &closingText)
{
    const QString answer = note.trimmed().isEmpty() ? QStringLiteral("Ask-user closed without another model round.") : note;
    const QString closing = closingText.trimmed().isEmpty() ? tr("Done.") : closingText;
    if (m_loop->phase() == WaitingForAskUserAnswer)
        m_loop->closeAskUser(m_session.get(), answer, closing);
    persistSession();
    return m_loop->phase() == Idle || m_loop->phase() == Completed;
}

} // namespace AgentV2
