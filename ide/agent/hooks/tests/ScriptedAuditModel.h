#pragma once

#include <agent/llm/LLMClient.h>
#include <agent/llm/tests/TransportFixture.h>
#include <agent/routing/LlmClientAdapter.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The audit model: the real client pointed at the scripted server, which records every request.
class ScriptedAuditModel : public TransportFixture
{
protected:
    void SetUp() override
    {
        TransportFixture::SetUp();
        client.setApiKey("k");
        LlmRequestOptions options;
        options.timeoutMs = 600;
        client.setRequestOptions(options);
    }

    QJsonObject lastBody() { return QJsonDocument::fromJson(server.requests().last().value("body").toString().toUtf8()).object(); }
    // The user message of the latest request: the audit's payload.
    QJsonObject lastPayload()
    {
        const QJsonArray messages = lastBody().value("messages").toArray();
        return QJsonDocument::fromJson(messages.last().toObject().value("content").toString().toUtf8()).object();
    }
    QString lastSystemPrompt() { return lastBody().value("messages").toArray().first().toObject().value("content").toString(); }

    LLMClient client;
    AgentV2::LlmClientAdapter adapter{&client};
};
