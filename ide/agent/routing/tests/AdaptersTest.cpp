/*
 * Checks the adapters between the agent core and the real LLM client, tool registry and tool
 * executor. The client tests queue replies on a scripted HTTP server first, send a request, wait
 * for the signal and then read back the body the server received. The tool tests need no server:
 * they build a registry or executor on the stack, wrap it and compare listings and results.
 * Adapters without anything behind them are tested too, as they must still answer.
 */
#include <agent/llm/LLMClient.h>
#include <agent/llm/tests/TransportFixture.h>
#include <agent/routing/LlmClientAdapter.h>
#include <agent/plan/TurnInput.h>
#include <agent/routing/ToolAdapters.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolRegistry.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSignalSpy>

using namespace AgentV2;

namespace {

class LlmAdapter : public TransportFixture
{
};

// An empty model leaves the choice to the model set on the adapter.
LlmRequest hello(const QString &model = QString())
{
    LlmRequest request;
    request.messages = QJsonArray{QJsonObject{{"role", "user"}, {"content", "hi"}}};
    request.model = model;
    return request;
}

// Reads the newest request, so at least one must have reached the server before this is called.
QJsonObject sentBody(ScriptedHttpServer &server)
{
    return QJsonDocument::fromJson(server.requests().last().value("body").toString().toUtf8()).object();
}

QStringList names(const QJsonArray &schemas)
{
    QStringList out;
    for (const QJsonValue &schema : schemas)
        out << schema.toObject().value("function").toObject().value("name").toString();
    return out;
}

} // namespace

TEST_F(LlmAdapter, OneResponsePerRequest)
{
    LlmClientAdapter unwired;
    // The spy has to exist before the request goes out: the unwired adapter answers inside
    // sendRequest(), and a later spy would miss the signal.
    QSignalSpy early(&unwired, &ILlmClient::responseReady);
    unwired.sendRequest(hello());
    ASSERT_EQ(early.count(), 1) << "answered synchronously";
    EXPECT_EQ(early.first().at(0).value<LlmResponse>().errorCode, "llm_client_null");
    EXPECT_EQ(unwired.baseUrl(), "");

    ASSERT_TRUE(server.push({{"body", R"({"choices":[{"message":{"content":"fine","reasoning_content":"because"}}],
                                          "usage":{"prompt_tokens":3,"completion_tokens":2,"total_tokens":5}})"}}));
    // The replies are used up in the order they were pushed, so the second request below gets the
    // one without choices.
    ASSERT_TRUE(server.push({{"body", R"({"choices":[]})"}}));
    LLMClient client;
    client.setApiKey("k");
    LlmClientAdapter adapter(&client);
    adapter.setModel(" kestrel-main ");
    QSignalSpy responses(&adapter, &ILlmClient::responseReady);
    QSignalSpy deltas(&adapter, &ILlmClient::streamDelta);

    adapter.sendRequest(hello());
    ASSERT_TRUE(responses.wait(10000));
    EXPECT_EQ(sentBody(server).value("model").toString(), "kestrel-main");
    const LlmResponse reply = responses.last().at(0).value<LlmResponse>();
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.content, "fine");
    EXPECT_EQ(reply.totalTokens, 5);
    ASSERT_EQ(deltas.count(), 1) << "a reasoning that was not streamed reaches the chat once";
    EXPECT_EQ(deltas.first().at(0).toString(), "because");
    EXPECT_TRUE(deltas.first().at(1).toBool()) << "told as reasoning";

    // The model named in the request wins over the adapter's "kestrel-main", and it is trimmed in
    // the same way.
    adapter.sendRequest(hello(" other-model "));
    ASSERT_TRUE(responses.wait(10000));
    EXPECT_EQ(sentBody(server).value("model").toString(), "other-model");
    EXPECT_EQ(responses.last().at(0).value<LlmResponse>().errorCode, "empty_choices");
    EXPECT_EQ(responses.count(), 2);
}

TEST_F(LlmAdapter, ASilentRequestIsNeverStreamedNorEchoed)
{
    ASSERT_TRUE(server.push({{"body", R"({"choices":[{"message":{"content":"quiet","reasoning_content":"thoughts"}}]})"}}));
    LLMClient client;
    client.setApiKey("k");
    LlmClientAdapter adapter(&client);
    QSignalSpy responses(&adapter, &ILlmClient::responseReady);
    QSignalSpy deltas(&adapter, &ILlmClient::streamDelta);
    LlmRequest request = hello("m");
    // Both flags are set on purpose: silent has to override stream.
    request.stream = true;
    request.silent = true;
    adapter.sendRequest(request);
    ASSERT_TRUE(responses.wait(10000));
    // The default of true makes a body without the "stream" key fail as well, so the key must be
    // sent and be false.
    EXPECT_FALSE(sentBody(server).value("stream").toBool(true));
    EXPECT_EQ(deltas.count(), 0);
    EXPECT_EQ(responses.count(), 1);

    // A replaced client's replies no longer reach the agent.
    LLMClient other;
    adapter.setClient(&other);
    // Emitted by hand, without a request: if setClient() had left the old connection in place, the
    // count would rise to 2.
    emit client.replyReceived(QJsonObject(), false);
    EXPECT_EQ(responses.count(), 1);
}

TEST(ToolRegistryAdapter, ModesNamesAndPseudoTools)
{
    ToolRegistry registry;
    // Starting read-only makes the next listing prove two things: mode 1 lifts the flag to offer
    // "Write", and the flag is back afterwards.
    registry.setReadOnlyMode(true);
    ToolRegistryAdapter adapter(&registry);
    const QStringList agent = names(adapter.toolSchemas(1, {}));
    EXPECT_TRUE(agent.contains("Write"));
    EXPECT_TRUE(registry.readOnlyMode()) << "the registry's own flag is restored";
    EXPECT_FALSE(names(adapter.toolSchemas(0, {})).contains("Write"));
    // The names are matched trimmed and without regard to case, "Create" is dropped as a pseudo
    // tool although it was asked for, and the result follows the registry, not the filter.
    EXPECT_EQ(names(adapter.toolSchemas(1, {" read ", "GLOB", "Create"})), (QStringList{"Glob", "Read"}));
    EXPECT_TRUE(adapter.hasTool(1, "write"));
    EXPECT_FALSE(adapter.hasTool(0, "Write"));
    // Case and surrounding blanks must not let a pseudo tool through.
    for (const char *pseudo : {"create", "Finish", " speak "})
        EXPECT_FALSE(adapter.hasTool(1, pseudo)) << pseudo;
    EXPECT_TRUE(adapter.isWriteTool("Write"));
    EXPECT_FALSE(adapter.isWriteTool("Read"));

    ToolRegistryAdapter none;
    EXPECT_TRUE(none.toolSchemas(1, {}).isEmpty());
    EXPECT_FALSE(none.isWriteTool("Write"));
    EXPECT_FALSE(none.hasTool(1, "Read"));
}

TEST(ToolExecutorAdapter, WhatCountsAsOk)
{
    // Each row is tool, result text and verdict. The same "done" passes for Read and fails for
    // Write, while Write passes with {"path":"p"}, an object with neither "ok" nor "error". The
    // ask_user row fails through its error text; the plan_advance row has no error and passes.
    const std::tuple<const char *, const char *, bool> cases[] = {
        {"Read", "done", true},           {"Write", "done", false},           {"Read", "  ", false},
        {"Read", R"({"ok":"yes"})", false}, {"Read", R"({"ok":true})", true}, {"Write", R"({"path":"p"})", true},
        {"Rename", R"({"ok":false})", false},
        {"ask_user", R"({"error":"tool_error: missing_required_params","hints":["h"],"missing_params":["question"]})",
         false},
        {"plan_advance", R"({"note":"n","status":"handled_by_agent_loop"})", true},
    };
    for (const auto &[tool, result, ok] : cases)
        EXPECT_EQ(ToolExecutorAdapter::resultIsOk(tool, result), ok) << tool << " " << result;

    EXPECT_TRUE(ToolExecutorAdapter().executeCalls({{"1", "Read", "{}"}}, {}).isEmpty());
    ToolExecutor executor;
    ToolExecutorAdapter adapter(&executor);
    // An unknown tool does not end the batch: two calls give two results in call order, each with
    // its own id, name and arguments.
    const QList<ToolCallResult> results = adapter.executeCalls({{"c1", "NoSuchTool", "{}"}, {"c2", "findtool", "{}"}}, {});
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].id, "c1");
    // Asking the executor directly gives the expected text, so the test holds the adapter to
    // passing it on unchanged without fixing its wording.
    EXPECT_EQ(results[0].result, executor.executeTool("NoSuchTool", "{}"));
    EXPECT_EQ(results[1].name, "findtool");
    EXPECT_EQ(results[1].arguments, "{}");
}

// A chat-mode batch is read-only from its own context, even while the registry's flag says otherwise.
TEST(ToolExecutorAdapter, AChatModeBatchChangesNothing)
{
    ToolRegistry registry;
    // With the registry open for writing, a refusal can come from the batch's chat mode alone.
    registry.setReadOnlyMode(false);
    ToolExecutor executor;
    executor.setToolRegistry(&registry);
    ToolExecutorAdapter adapter(&executor);
    const QList<ToolCall> write{{"w1", "Write", R"({"path":"PLC_0/FB/A","content":"x"})"}};
    ToolExecutionContext chat;
    chat.mode = ChatMode;
    const QList<ToolCallResult> refused = adapter.executeCalls(write, chat);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_FALSE(refused[0].ok);
    EXPECT_TRUE(refused[0].result.contains("read_only_mode")) << refused[0].result.toStdString();
    ToolExecutionContext agent;
    agent.mode = AgentMode;
    // The same call in agent mode. The test asks just that the refusal is gone, not that the write
    // succeeds, since no project is open.
    const QList<ToolCallResult> tried = adapter.executeCalls(write, agent);
    ASSERT_EQ(tried.size(), 1);
    EXPECT_FALSE(tried[0].result.contains("read_only_mode")) << "an agent turn reaches the tool (no project here)";
}
