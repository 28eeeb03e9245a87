// The one HTTP exchange with outside services against the scripted server on
// 127.0.0.1: answers, error statuses, the size cap, the time-out, cancelling,
// and the nested-loop guard around a blocking wait.
#include "ScriptedHttpServer.h"

#include <agent/ChartNestedLoopGuard.h>
#include "NestedLoopRecorder.h"
#include <agent/llm/AgentHttp.h>

#include <MissingPeer.h>
#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTimer>

namespace {

// Fixture with its own server and guard recorder for each test. It shares its name with the code
// under test, which is why calls to that code are written with a leading "::".
class AgentHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!server.isRunning())
            QUORVANTIS_MISSING_PEER("/usr/bin/python3 for the scripted HTTP server");
    }

    // The defaults, 64 KiB and 10 s, are wide enough for the tests that expect an answer. The two
    // texts are unusual wording, so a test that finds them in errorText knows they came from these
    // limits and not from the network library.
    AgentHttpLimits limits(qint64 cap = 64 * 1024, int timeoutMs = 10000) const
    {
        AgentHttpLimits limits;
        limits.maxReplyBytes = cap;
        limits.timeoutMs = timeoutMs;
        limits.timedOutText = "waited too long";
        limits.tooLargeText = "answer too big";
        return limits;
    }
    QNetworkRequest jsonRequest() const
    {
        QNetworkRequest request(QUrl(server.url("/x")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        return request;
    }
    AgentHttpResult get(const AgentHttpLimits &limits)
    {
        return ::AgentHttp::exchange(QNetworkRequest(QUrl(server.url("/x"))), "GET", QByteArray(), limits);
    }

    ScriptedHttpServer server;
    // Records each change of the nested-loop guard. A list of {true, false} therefore means the
    // wait entered the guard once and left it once.
    NestedLoopRecorder guard;
};

} // namespace

TEST_F(AgentHttp, AnAnswerComesBackWithItsBodyInsideTheGuard)
{
    ASSERT_TRUE(server.push({{"body", R"({"a":1})"}}));
    const AgentHttpResult result =
        ::AgentHttp::exchange(jsonRequest(), "POST", "{\"q\":2}", limits());
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, R"({"a":1})");
    EXPECT_TRUE(result.errorText.isEmpty());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).value("method").toString(), "POST");
    EXPECT_EQ(server.requests().at(0).value("body").toString(), R"({"q":2})");
    EXPECT_EQ(guard.states, (QList<bool>{true, false}));
    // The depth is back at zero, so the exchange left no level of the guard open behind it.
    EXPECT_EQ(ChartNestedLoopGuard::depth(), 0);
}

TEST_F(AgentHttp, AnErrorStatusKeepsItsBodyAndTheNetworkText)
{
    ASSERT_TRUE(server.push({{"status", 401}, {"body", R"({"error":{"message":"no key"}})"}}));
    const AgentHttpResult result = get(limits());
    // An HTTP error status counts as a network failure, yet the status and the body stay readable,
    // so a caller can still show the server's own message.
    EXPECT_EQ(result.failure, AgentHttpResult::Failure::Network);
    EXPECT_EQ(result.status, 401);
    EXPECT_EQ(result.body, R"({"error":{"message":"no key"}})");
    EXPECT_FALSE(result.errorText.isEmpty());
}

// A reply past the cap is cut off with the limits' text, whether it declares
// its length or arrives in chunks without one.
TEST_F(AgentHttp, AReplyLargerThanTheCapIsRefused)
{
    // Five blocks make 80 KiB against the cap of 64 KiB. A single block of 16 KiB, sent at the end
    // of the test, shows that the same cap lets a smaller reply through.
    const QString block(16 * 1024, QLatin1Char('x'));
    const struct
    {
        const char *name;
        QJsonObject reply;
    } cases[] = {
        {"declared length", {{"body", QString(block).repeated(5)}}},
        {"chunked", {{"chunks", QJsonArray{block, block, block, block, block}}, {"headers", QJsonObject{{"Content-Type", "text/plain"}}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.push(c.reply));
        const AgentHttpResult result = get(limits(64 * 1024));
        EXPECT_EQ(result.failure, AgentHttpResult::Failure::TooLarge);
        EXPECT_EQ(result.errorText, "answer too big");
        // Part of the body may be kept after the refusal, but not more than the cap.
        EXPECT_LE(result.body.size(), 64 * 1024);
    }
    ASSERT_TRUE(server.push({{"body", block}}));
    EXPECT_TRUE(get(limits(64 * 1024)).ok());
}

TEST_F(AgentHttp, AStallPastTheTimeOutEndsTheWait)
{
    ASSERT_TRUE(server.push({{"stall_ms", 3000}}));
    // The limit of 300 ms is a tenth of the server's stall, so the time-out has to be what ends
    // the wait.
    const AgentHttpResult result = get(limits(64 * 1024, 300));
    EXPECT_EQ(result.failure, AgentHttpResult::Failure::TimedOut);
    EXPECT_EQ(result.errorText, "waited too long");
    // The guard has to be left on the time-out path just as after an answer.
    EXPECT_EQ(guard.states, (QList<bool>{true, false}));
}

TEST_F(AgentHttp, CancellingEndsTheWaitAndAnEndedExchangeStaysEnded)
{
    ASSERT_TRUE(server.push({{"stall_ms", 3000}}));
    // Declared before the exchange that uses it, so it is destroyed after it.
    QNetworkAccessManager network;
    AgentHttpExchange call(&network, QNetworkRequest(QUrl(server.url("/x"))), "GET", QByteArray(), limits());
    int finished = 0;
    QObject::connect(&call, &AgentHttpExchange::finished, [&] { ++finished; });
    // The cancel should meet a request that is already under way, so the test first waits until
    // the server has seen it.
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    // A zero timer fires once wait() runs the event loop, so the cancel arrives from inside the
    // blocking wait.
    QTimer::singleShot(0, &call, [&] { call.cancel(); });
    EXPECT_EQ(call.wait().failure, AgentHttpResult::Failure::Cancelled);
    // Cancelling an exchange that has ended must change nothing: the finished signal stays at one
    // emission.
    call.cancel();
    EXPECT_TRUE(call.isFinished());
    EXPECT_EQ(finished, 1);
}
