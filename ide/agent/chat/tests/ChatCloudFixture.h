#pragma once

#include "ChatFixture.h"

#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/settings/ChartUserRegistry.h>

#include <QJsonArray>

#include <memory>

// The AI service's platform at "/cloud" of a scripted server on 127.0.0.1, and a user signed in to it.
class ChatCloudFixture : public ChatFixture
{
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        ASSERT_TRUE(server.isRunning());
        saved = AiServiceSettings::current();
        AiServiceSettings service = saved;
        service.platformBaseUrl = server.url("/cloud");
        service.platformHost = QStringLiteral("127.0.0.1:%1/cloud").arg(server.port());
        AiServiceSettings::setCurrent(service);
    }
    void TearDown() override
    {
        registry.reset();
        AiServiceSettings::setCurrent(saved);
        ChatFixture::TearDown();
    }
    // The registry holds the signed-in user's settings.
    void signIn(const char *user, const char *key)
    {
        ChartUserRegistry::saveLogin(user, key, QString(), 7);
        registry = std::make_unique<ChartUserRegistry>();
        registry->applyUserPaths();
        ASSERT_TRUE(registry->restoreSavedLogin());
        registry->reloadAiSettings();
    }

    // A signed-in user whose real agent gets the situation verdict and the routing answer of an
    // explanation at once, then the given replies to its rounds in turn (the last one again and again).
    void signInForRounds(const QJsonArray &roundReplies)
    {
        const QJsonObject verdict = completionReply(
            R"({"dispatch":"intent_route","brief":"explain the counter","distilled_request":"Explain the counter",)"
            R"("skills":["project-explore"],"confidence":0.9})");
        QJsonArray sequence{verdict, verdict};
        for (const QJsonValue &reply : roundReplies)
            sequence.append(reply);
        ASSERT_TRUE(server.route("/cloud/v1/chat/completions", {{"sequence", sequence}}));
        signIn("controls-user", "controls-key");
    }

    ScriptedHttpServer server;
    AiServiceSettings saved;
    std::unique_ptr<ChartUserRegistry> registry;
};
