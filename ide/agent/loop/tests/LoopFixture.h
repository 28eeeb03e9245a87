#pragma once

#include <agent/context/ContextManager.h>
#include <agent/hooks/HookChain.h>
#include <agent/hooks/PlanSequentialGate.h>
#include <agent/hooks/TurnExitGate.h>
#include <agent/llm/LLMClient.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/loop/AgentLoop.h>
#include <agent/routing/LlmClientAdapter.h>
#include <agent/routing/ToolAdapters.h>
#include <agent/tools/ToolRegistry.h>
#include <agent/tools/tests/ProjectToolsFixture.h>
#include <agent/settling/PromptAssembler.h>
#include <agent/routing/IntentSkillRouter.h>
#include <agent/routing/SkillRouter.h>
#include <agent/util/tests/EnglishIdeLanguage.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The rule router, with the chat skill for a request it finds no skill for, so that
// the tests of the rounds need not answer a routing question first.
class ChatFallbackRouter : public AgentV2::ISkillRouter
{
public:
    explicit ChatFallbackRouter(std::unique_ptr<AgentV2::ISkillRouter> router) : m_router(std::move(router)) {}
    QString skillCatalogText() const override { return m_router->skillCatalogText(); }
    AgentV2::SkillRouteResult route(const TurnInput &request, AgentV2::InteractionMode mode) override
    {
        AgentV2::SkillRouteResult result = m_router->route(request, mode);
        if (!result.route_failed && result.matched_skill_ids.isEmpty() && result.intent.plan_domains.size() < 2)
            result.matched_skill_ids << QStringLiteral("general-qa");
        return result;
    }
    AgentV2::SkillDefinition skillById(const QString &id) const override { return m_router->skillById(id); }

private:
    std::unique_ptr<AgentV2::ISkillRouter> m_router;
};

// The agent loop with its real parts on the tool fixture's project: the
// shipped skills with the rule router, the prompt assembler, the context
// manager, the registered hooks and both gates, the tool registry and the
// executor; the model is the scripted chat-completions server.
class LoopFixture : public ProjectToolsFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    void beforePlc() override;

    // A user turn in the mode, submitted to the loop.
    void submit(const QString &text, int mode = AgentV2::AgentMode, const QJsonObject &extras = {});
    // Runs the event loop until the turn ended, at most timeoutMs.
    bool waitForTurnEnd(int timeoutMs = 20000);
    // Runs the action from the event loop once the server received that many requests (or
    // after timeoutMs), so that it lands in the wait it is meant for however slow the machine.
    void onceRequested(int count, std::function<void()> action, int timeoutMs = 20000);
    void stopOnceRequested(int count) { onceRequested(count, [this] { loop->stop(); }); }

    // Scripted replies: an assistant message with these tool calls, or with text only.
    static QJsonObject toolCall(const QString &id, const QString &name, const QJsonObject &arguments);
    static QJsonObject toolCallsReply(const QJsonArray &calls, const QString &content = QString());
    static QJsonObject textReply(const QString &content, const QString &reasoning = QString(), int promptTokens = 0,
                                 int completionTokens = 0);
    // The body the loop sent with request i.
    QJsonObject requestBody(int index);
    // The messages of role "tool" (or "system") in request i.
    QJsonArray messagesOfRole(int index, const QString &role);

    // Routing through the auxiliary model (the product's router) instead of the rules alone;
    // its request then comes first on the server.
    bool routeWithModel = false;
    // Off for the tests of the routing questions.
    bool chatFallback = true;

    EnglishIdeLanguage english;
    ScriptedHttpServer server;
    QTemporaryDir logs;
    AgentV2::SkillList skills;
    std::unique_ptr<AgentV2::ISkillRouter> router;
    LLMClient auxClient;
    AgentV2::LlmClientAdapter auxLlm;
    std::unique_ptr<AgentV2::PromptAssembler> assembler;
    AgentV2::ContextManager contextManager;
    AgentV2::HookChain hooks;
    AgentV2::TurnExitGate exitGate;
    AgentV2::PlanSequentialGate planGate;
    ToolRegistry registry;
    AgentV2::ToolRegistryAdapter registryAdapter{&registry};
    AgentV2::ToolExecutorAdapter executorAdapter{&executor};
    LLMClient client;
    AgentV2::LlmClientAdapter llm;
    std::unique_ptr<AgentV2::AgentLoop> loop;
    AgentV2::AgentSession session;
};
