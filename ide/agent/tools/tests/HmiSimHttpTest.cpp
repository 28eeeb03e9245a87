// The HMI simulation actions' requests to the runtime's gateway against a
// scripted HTTP server on 127.0.0.1: an oversized answer is refused, a
// stalled one ends with the time-out, and the wait is one the chat sees.
#include <agent/ChartNestedLoopGuard.h>
#include <agent/llm/tests/NestedLoopRecorder.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/tools/command/HmiSimCommandActions.h>

#include <MissingPeer.h>
#include <PrintQt.h>
#include <gtest/gtest.h>

namespace {

class HmiSimHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!server.isRunning())
            QUORVANTIS_MISSING_PEER("/usr/bin/python3 for the scripted HTTP server");
    }

    bool getHealth(QJsonObject *answer, QString *error)
    {
        return HmiSimCommandActions::httpGetJson(QUrl(server.url("/api/health")), answer, error);
    }

    ScriptedHttpServer server;
    NestedLoopRecorder guard;
};

} // namespace

TEST_F(HmiSimHttp, AnAnswerIsReadInsideTheNestedLoopGuard)
{
    ASSERT_TRUE(server.push({{"body", R"({"ok":true,"wsPort":9})"}}));
    QJsonObject answer;
    QString error;
    EXPECT_TRUE(getHealth(&answer, &error));
    EXPECT_EQ(answer, (QJsonObject{{"ok", true}, {"wsPort", 9}}));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(guard.states, (QList<bool>{true, false}));
    EXPECT_EQ(ChartNestedLoopGuard::depth(), 0);
}

// A well-formed answer past 16 MB is refused rather than held in memory.
TEST_F(HmiSimHttp, AnAnswerLargerThanTheCapIsRefused)
{
    const QString pad(17 * 1024 * 1024, QLatin1Char('x'));
    ASSERT_TRUE(server.push({{"body", QStringLiteral("{\"pad\":\"%1\"}").arg(pad)}}));
    QJsonObject answer{{"stale", true}};
    QString error;
    EXPECT_FALSE(getHealth(&answer, &error));
    EXPECT_EQ(error, "Runtime reply too large.");
    EXPECT_TRUE(answer.isEmpty());
}

TEST_F(HmiSimHttp, AStallPastTheTimeOutEndsTheRequest)
{
    ASSERT_TRUE(server.push({{"stall_ms", 6000}}));
    QString error;
    EXPECT_FALSE(getHealth(nullptr, &error));
    EXPECT_EQ(error, "HTTP request timed out.");
    EXPECT_EQ(guard.states, (QList<bool>{true, false}));
}
