#pragma once

#include <agent/llm/LLMClient.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/runtime/AgentV2Runtime.h>
#include <agent/session/AgentSession.h>
#include <agent/settings/AiAgentSettings.h>
#include <agent/tools/ToolRegistry.h>
#include <agent/tools/tests/ProjectToolsFixture.h>
#include <agent/util/tests/EnglishIdeLanguage.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// One chat's runtime on the tool fixture's project, with the real registry and
// executor; the main model answers what the test queues on the scripted
// server, the auxiliary model (when set) every request with one routed reply.
class RuntimeFixture : public ProjectToolsFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    void beforePlc() override;

    // The auxiliary client on its own path of the server, answering every request with content.
    void useAuxModel(const QString &content = QStringLiteral("{}"));
    // The auxiliary client routing every request to the skill; the shipped skills
    // have no rule triggers, so a turn without it stops at a routing question.
    void routeTo(const QString &skill);
    // prepareTurn with the settings, then sendUserMessage.
    void send(const QString &text, int mode = AgentV2::AgentMode, const QJsonObject &context = {});
    bool waitForTurnEnd(int timeoutMs = 20000);
    bool waitForMainRequests(int count, int timeoutMs = 5000);

    static QJsonObject toolCallReply(const QString &id, const QString &name, const QJsonObject &arguments);
    static QJsonObject streamedText(const QString &content);
    // The bodies of the requests that reached the main model's path.
    QList<QJsonObject> mainRequests();
    QString debugLog() const;
    // The telemetry records of the agent log for the event.
    QList<QJsonObject> telemetry(const QString &event) const;

    EnglishIdeLanguage english;
    ScriptedHttpServer server;
    QTemporaryDir data;
    QByteArray savedDataHome;
    ToolRegistry registry;
    LLMClient mainClient;
    LLMClient auxClient;
    AiAgentSettings settings;
    std::unique_ptr<AgentSession> chatSession;
    std::unique_ptr<AgentV2::AgentV2Runtime> runtime;
    QStringList appended;
    QStringList errors;
};
