/*
 * Builds a working agent loop around a scripted HTTP server and supplies the replies that the
 * server plays back. SetUp wires the clients, router, prompt assembler, hooks and gates first and
 * creates the loop last, because the loop receives plain pointers to them. A submitted turn
 * travels through the real client to the server, and requestBody and messagesOfRole read back what
 * was sent. The wait helpers run the Qt event loop, which the turn needs to make progress.
 * TearDown destroys the loop before the parts it points to.
 */
#include "LoopFixture.h"

#include <agent/AgentV2Util.h>
#include <agent/hooks/HookRegistration.h>
#include <agent/log/AiAgentLog.h>
#include <agent/llm/TokenCostTracker.h>
#include <agent/routing/SkillLoader.h>
#include <ladder/ldeditsForm.h>
#include <st/forms/StEditor.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>

using namespace AgentV2;

void LoopFixture::beforePlc()
{
    // PLC_0's Main and the ST blocks in the real editors, so that the project builds with their diagnostics.
    registerLadderEditor();
    registerStEditor();
}

// routeWithModel and chatFallback are read here, so a derived fixture has to set them earlier, for
// example in its constructor.
void LoopFixture::SetUp()
{
    ProjectToolsFixture::SetUp();
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(logs.isValid());
    // The log is process-wide. It is closed before its root moves into this test's temporary
    // directory, and TearDown closes it again before the root is cleared.
    AiAgentLog::shutdown();
    AiAgentLog::setConversationLogRoot(logs.filePath("conversations"));
    TokenCostTracker::instance()->setDataDir(logs.filePath("user"));
    ASSERT_TRUE(SkillLoader::loadDirectory(AgentV2Util::agentSkillsDir(), skills));
    // The auxiliary client has its own conversation id but uses the same server, so routing
    // requests take replies from the same script and count in the same request list.
    auxClient.setApiKey("k");
    auxClient.setConversationId("loop-aux");
    auxClient.setBaseUrl(server.url("/v1"));
    auxLlm.setClient(&auxClient);
    if (routeWithModel) {
        auto intentRouter = std::make_unique<IntentSkillRouter>(&skills, SkillRouterConfig());
        // setLlm belongs to the concrete router and not to the interface, so it is called before
        // the pointer is moved into the base type.
        intentRouter->setLlm(&auxLlm, "kestrel-aux");
        router = std::move(intentRouter);
    } else {
        router = std::make_unique<SkillRouter>(&skills, SkillRouterConfig());
    }
    // The wrapper takes over ownership of the router made above. The assembler and the loop fetch
    // their pointer only after this, so both go through the wrapper.
    if (chatFallback)
        router = std::make_unique<ChatFallbackRouter>(std::move(router));
    assembler = std::make_unique<PromptAssembler>(router.get(), PromptAssemblerOptions());
    executor.setToolRegistry(&registry);
    HookServices services;
    services.toolRegistry = &registryAdapter;
    // The project is looked up at each call, so the hooks do not hold a pointer of their own.
    services.project = [this]() -> const ProjectMag * { return project.get(); };
    registerHooks(hooks, services);

    client.setApiKey("k");
    client.setConversationId("loop");
    client.setBaseUrl(server.url("/v1"));
    llm.setClient(&client);
    // The loop gets addresses of fixture members and does not own them; every one of them has to
    // outlive it.
    AgentLoopDeps deps;
    deps.llmClient = &llm;
    deps.auxLlmClient = &auxLlm;
    deps.toolRegistry = &registryAdapter;
    deps.toolExecutor = &executorAdapter;
    deps.skillRouter = router.get();
    deps.promptAssembler = assembler.get();
    deps.contextManager = &contextManager;
    deps.turnExitGate = &exitGate;
    deps.planSequentialGate = &planGate;
    deps.hookChain = &hooks;
    loop = std::make_unique<AgentLoop>(deps);
    session.setId("s1");
}

void LoopFixture::TearDown()
{
    // The loop goes first, while everything it points to still exists. Timers left over from
    // onceRequested are its children and go with it.
    loop.reset();
    AiAgentLog::shutdown();
    AiAgentLog::setConversationLogRoot(QString());
    ProjectToolsFixture::TearDown();
}

void LoopFixture::submit(const QString &text, int mode, const QJsonObject &extras)
{
    TurnInput input;
    input.extras = extras;
    input.text = text;
    input.plainText = text;
    input.mode = mode;
    input.hasMode = true;
    loop->submit(&session, input);
}

// Looks at the request count every 10 ms. The action also runs when the time is up, so a missing
// request shows as a failed check in the test and not as a hang.
void LoopFixture::onceRequested(int count, std::function<void()> action, int timeoutMs)
{
    auto *poll = new QTimer(loop.get());
    QElapsedTimer started;
    started.start();
    // The lambda outlives this function, so it takes copies; the copied QElapsedTimer still
    // measures from the original start.
    QObject::connect(poll, &QTimer::timeout, loop.get(), [this, poll, count, timeoutMs, started, action] {
        if (server.requests().size() < count && !started.hasExpired(timeoutMs))
            return;
        // The timer is stopped before the action, which may run an event loop itself and would
        // otherwise be started a second time. Deletion is deferred because this code runs inside
        // the timer's own signal.
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start(10);
}

// The spies start here, so a turn that ended before this call is not seen. A pause for an ask_user
// question counts as an end too.
bool LoopFixture::waitForTurnEnd(int timeoutMs)
{
    QSignalSpy ended(loop.get(), &AgentLoop::turnCompleted);
    QSignalSpy paused(loop.get(), &AgentLoop::askUserPrompted);
    QElapsedTimer timer;
    timer.start();
    // wait runs the event loop and returns early only for turnCompleted; a prompt is noticed when
    // the slice of 50 ms is over.
    while (ended.isEmpty() && paused.isEmpty() && timer.elapsed() < timeoutMs)
        ended.wait(50);
    return !ended.isEmpty() || !paused.isEmpty();
}

// In the chat-completions format the arguments are a string holding JSON, not a nested object.
QJsonObject LoopFixture::toolCall(const QString &id, const QString &name, const QJsonObject &arguments)
{
    return {{"id", id},
            {"type", "function"},
            {"function", QJsonObject{{"name", name},
                                     {"arguments", QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))}}}};
}

// Streamed as the chat-completions service does: deltas, then the usage, then "[DONE]".
QJsonObject LoopFixture::toolCallsReply(const QJsonArray &calls, const QString &content)
{
    QJsonArray deltas;
    // A streamed tool call is identified by its index, so two calls in one delta need 0 and 1 to
    // be kept apart.
    for (int i = 0; i < calls.size(); ++i) {
        QJsonObject delta = calls.at(i).toObject();
        delta.insert("index", i);
        deltas.append(delta);
    }
    QJsonArray chunks;
    if (!content.isEmpty())
        chunks.append(sseEvent(sseDelta({{"content", content}})));
    chunks.append(sseEvent(sseDelta({{"tool_calls", deltas}})));
    chunks.append(QStringLiteral("data: [DONE]\n\n"));
    return {{"chunks", chunks}};
}

QJsonObject LoopFixture::textReply(const QString &content, const QString &reasoning, int promptTokens, int completionTokens)
{
    QJsonArray chunks;
    if (!reasoning.isEmpty())
        chunks.append(sseEvent(sseDelta({{"reasoning_content", reasoning}})));
    chunks.append(sseEvent(sseDelta({{"content", content}})));
    // The usage comes in a chunk of its own with no choices. With both counts zero it is left out,
    // as from a service that reports no usage.
    if (promptTokens || completionTokens)
        chunks.append(sseEvent({{"choices", QJsonArray()},
                                {"usage", QJsonObject{{"prompt_tokens", promptTokens}, {"completion_tokens", completionTokens}}}}));
    chunks.append(QStringLiteral("data: [DONE]\n\n"));
    return {{"chunks", chunks}};
}

// The index counts every request since the server started, routing requests included, and must be
// below the number received.
QJsonObject LoopFixture::requestBody(int index)
{
    return QJsonDocument::fromJson(server.requests().at(index).value("body").toString().toUtf8()).object();
}

// The order of the request is kept. A later request may repeat results of earlier rounds, so
// last() gives the newest.
QJsonArray LoopFixture::messagesOfRole(int index, const QString &role)
{
    QJsonArray out;
    for (const QJsonValue &message : requestBody(index).value("messages").toArray())
        if (message.toObject().value("role").toString() == role)
            out.append(message);
    return out;
}
