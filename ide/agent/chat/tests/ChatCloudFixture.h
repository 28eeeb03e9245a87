#pragma once

#include "ChatFixture.h"

#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/settings/ChartUserRegistry.h>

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

    ScriptedHttpServer server;
    AiServiceSettings saved;
    std::unique_ptr<ChartUserRegistry> registry;
};
