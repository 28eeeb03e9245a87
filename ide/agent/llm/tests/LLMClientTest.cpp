#include "TransportFixture.h"

#include <agent/llm/LLMChart.h>
#include <agent/llm/LLMClient.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

namespace {

const QJsonArray hello{QJsonObject{{"role", "user"}, {"content", "hi"}}};

class Client : public TransportFixture
{
};

} // namespace

TEST_F(Client, WithoutAKeyOnlyTheReplyComesAtOnce)
{
    LLMClient client;
    QSignalSpy replies(&client, &LLMClient::replyReceived);
    QSignalSpy responses(&client, &LLMClient::responseReceived);
    client.sendRequest(hello, "kestrel-code", QJsonArray(), QString(), std::nullopt, QString(), true);
    ASSERT_EQ(replies.count(), 1);
    EXPECT_EQ(replies.last().at(0).toJsonObject(),
              (QJsonObject{{"other", QJsonObject{{"error", "api_key_empty"}}}}));
    EXPECT_FALSE(replies.last().at(1).toBool());
    EXPECT_EQ(responses.count(), 0);
    EXPECT_EQ(client.chart(), nullptr);
}

TEST_F(Client, TalksToThePlatformByDefaultAndKeepsItsStreamFlag)
{
    ASSERT_TRUE(server.push({{"body", R"({"choices":[{"message":{"content":"plain"}}]})"}}));
    ASSERT_TRUE(server.push({{"chunks", QJsonArray{sseEvent(sseDelta({{"content", "stre"}})), sseEvent(sseDelta({{"content", "amed"}})),
                                                   "data: [DONE]\n\n"}}}));
    LLMClient client;
    client.setConversationId("c");
    client.setApiKey(" k ");
    ASSERT_NE(client.chart(), nullptr);
    EXPECT_EQ(client.chart()->channel(), "MainLLM");
    EXPECT_EQ(client.chart()->conversationId(), "c");
    QSignalSpy replies(&client, &LLMClient::replyReceived);
    QSignalSpy deltas(&client, &LLMClient::streamContentDelta);
    QSignalSpy responses(&client, &LLMClient::responseReceived);
    QSignalSpy sent(&client, &LLMClient::requestSent);

    client.sendRequest(hello, "kestrel-code", QJsonArray(), QString(), std::nullopt, "purpose=title", false);
    ASSERT_TRUE(replies.wait(10000));
    EXPECT_TRUE(client.streamEnabled());
    EXPECT_EQ(server.requests().last().value("path").toString(), "/platform/v1/chat/completions");
    EXPECT_EQ(QJsonDocument::fromJson(server.requests().last().value("body").toString().toUtf8()).object()
                  .value("stream").toBool(true), false);

    LlmRequestOptions options;
    options.maxTokens = 64;
    client.sendRequest(hello, "kestrel-code", QJsonArray(), QString(), options, QString(), true);
    ASSERT_TRUE(replies.wait(10000));
    QString streamed;
    for (const QList<QVariant> &delta : qAsConst(deltas))
        streamed += delta.at(0).toString();
    EXPECT_EQ(streamed, "streamed");
    EXPECT_EQ(responses.count(), 2);
    EXPECT_EQ(sent.count(), 2);
    EXPECT_EQ(sent.last().at(0).toJsonObject().value("max_tokens").toInt(), 64);
    EXPECT_TRUE(replies.last().at(1).toBool());
}

TEST_F(Client, ABlankKeyKeepsTheTransportsKeyButRefusesTheNextRequest)
{
    LLMClient client;
    client.setChannel("AuxLLM");
    client.setStreamEnabled(false);
    client.setApiKey("k");
    ASSERT_NE(client.chart(), nullptr);
    EXPECT_EQ(client.chart()->channel(), "AuxLLM");
    EXPECT_FALSE(client.chart()->streamEnabled());
    client.setApiKey("  ");
    EXPECT_TRUE(client.chart()->hasApiKey());
    QSignalSpy replies(&client, &LLMClient::replyReceived);
    client.sendRequest(hello, "m", QJsonArray(), QString(), std::nullopt, QString(), false);
    ASSERT_EQ(replies.count(), 1);
    EXPECT_EQ(replies.last().at(0).toJsonObject().value("other").toObject().value("error").toString(), "api_key_empty");
    EXPECT_TRUE(server.requests().isEmpty());
}
