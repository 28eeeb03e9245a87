#pragma once

#include "ChatOwnModel.h"

#include <agent/chat/ChartIdeContext.h>
#include <agent/context/snapshot/IdeContext.h>
#include <agent/log/AiAgentLog.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/settings/ChartUserRegistry.h>
#include <agent/tools/ToolContext.h>
#include <main/IdeStartup.h>
#include <main/tests/IdeFixture.h>

// The IDE of a user who signed in before: the protected saved login, a model of
// their own on the scripted chat-completions server, the platform on the same
// server, and what the IDE's start installs for the chat (the IDE context and
// the agent's project finder). Data folders lie in the test's box.
class ChatSignedInFixture : public IdeFixture
{
protected:
    void signIn(const QString &user, const QString &accountKey, const QString &modelId, const QString &modelKey)
    {
        IdeFixture::SetUp();
        ASSERT_TRUE(server.isRunning());
        // An English session: the IDE's language, not the machine's locale, chooses the agent's skills and prompts.
        savedLanguage = Global::instance()->params.value(QStringLiteral("LANGUAGE"));
        (void)Global::instance()->params.setValue(QStringLiteral("LANGUAGE"), 0);
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", box.filePath("data").toUtf8());
        // The AI folder of the installation's settings, in the test's own box.
        (void)Global::instance()->params.setValue(QStringLiteral("AI_CHART_FOLDER"), box.filePath("data/ai"));
        AiAgentLog::shutdown();
        savedService = AiServiceSettings::current();
        AiServiceSettings service;
        service.platformBaseUrl = server.url("/platform");
        service.platformHost = QStringLiteral("127.0.0.1:%1/platform").arg(server.port());
        AiServiceSettings::setCurrent(service);
        ChartUserRegistry::saveLogin(user, accountKey, QString(), 42);
        ChartUserRegistry registry;
        ASSERT_TRUE(registry.restoreSavedLogin());
        registry.reloadAiSettings();
        ASSERT_TRUE(useOwnModel(registry.aiSettings(), modelId, QStringLiteral("Own model"), server.url("/v1"), modelKey))
            << "the machine-bound cipher needs a machine id";
        sessionsFolder = registry.sessionsDirPath();
        ChartIdeContext::setBuilder([](QWidget *window) { return buildIdeContext(qobject_cast<MainWindow *>(window)); });
        installAgentProjectFinder();
    }
    void TearDown() override
    {
        ChartIdeContext::setBuilder({});
        ToolContext::setProjectFinder({});
        AiAgentLog::shutdown();
        AiAgentLog::setConversationLogRoot(QString());
        AiServiceSettings::setCurrent(savedService);
        qputenv("XDG_DATA_HOME", savedDataHome);
        (void)Global::instance()->params.setValue(QStringLiteral("LANGUAGE"), savedLanguage);
        IdeFixture::TearDown();
    }

    ScriptedHttpServer server;
    QByteArray savedDataHome;
    QVariant savedLanguage;
    AiServiceSettings savedService;
    QString sessionsFolder;
};
