#pragma once

#include "HookRecordsFixture.h"

#include <agent/llm/LLMClient.h>
#include <agent/llm/tests/TransportFixture.h>
#include <agent/routing/LlmClientAdapter.h>
#include <agent/tools/tests/ProjectToolsFixture.h>

// The scripted audit or picture model beside the project the tools write.
struct ScriptedModel : TransportFixture
{
    void TestBody() override {}
    using TransportFixture::SetUp;
    using TransportFixture::TearDown;
    using TransportFixture::everyLogText;
    using TransportFixture::server;
};

// PLC_0's HMI pages written through the designer's AI facade, audited by the scripted model.
class AuditedProject : public ProjectToolsFixture
{
protected:
    void SetUp() override
    {
        ProjectToolsFixture::SetUp();
        model.SetUp();
        client.setApiKey("k");
        LlmRequestOptions options;
        options.timeoutMs = 3000;
        client.setRequestOptions(options);
    }
    void TearDown() override
    {
        model.TearDown();
        ProjectToolsFixture::TearDown();
    }

    // The Write of an 800 x 480 page as the loop records it.
    QJsonObject writePage(const QString &id, const QJsonArray &elements)
    {
        const QString path = "PLC_0/HMI/screens/" + id;
        const QJsonObject content{{"screenId", id}, {"kind", "page"}, {"width", 800}, {"height", 480}, {"elements", elements}};
        const QString result = callText("Write", {{"path", path}, {"content", content}});
        EXPECT_TRUE(HookRecords::errorOf(result).value("ok").toBool()) << result.toStdString();
        return HookRecords::record("Write", HookRecords::pathArgs(path), true, result);
    }

    QJsonObject lastBody()
    {
        return QJsonDocument::fromJson(model.server.requests().last().value("body").toString().toUtf8()).object();
    }
    // The user message of the last request, read as the JSON payload it carries.
    QJsonObject lastPayload()
    {
        const QString content = lastBody().value("messages").toArray().at(1).toObject().value("content").toString();
        return QJsonDocument::fromJson(content.toUtf8()).object();
    }

    ScriptedModel model;
    LLMClient client;
    AgentV2::LlmClientAdapter adapter{&client};
};
