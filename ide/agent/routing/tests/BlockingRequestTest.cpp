/*
 * Checks the helper that sends a request and waits for its reply in a nested event loop, and the
 * functions that read a JSON object out of such a reply. The waiting tests watch the nested-loop
 * guard, which is entered before the wait and left after it, from a registered listener or from a
 * timer that fires meanwhile. The JSON tests are a plain table and need neither client nor server.
 */
#include "RoutingFixture.h"

#include <agent/ChartNestedLoopGuard.h>
#include <agent/llm/LLMClient.h>
#include <agent/routing/LlmClientAdapter.h>
#include <agent/routing/LlmBlockingRequest.h>

#include <QJsonDocument>
#include <QTimer>

using namespace AgentV2;

namespace {

LlmRequest hello()
{
    LlmRequest request;
    request.messages = QJsonArray{QJsonObject{{"role", "user"}, {"content", "hi"}}};
    request.purpose = "audit";
    return request;
}

} // namespace

TEST(BlockingRequest, NothingIsSentWithoutAClient)
{
    QList<bool> heard;
    QObject listener;
    // The listener notes each change of the guard: true on entry, false on leaving.
    ChartNestedLoopGuard::registerPane(&listener, [&](QObject *, bool nested) { heard << nested; });
    LlmResponse response;
    // A marker: without a client the response must not be written to at all.
    response.content = "untouched";
    EXPECT_FALSE(AgentV2Util::requestLlmBlocking(nullptr, hello(), &response));
    EXPECT_EQ(response.content, "untouched");
    EXPECT_TRUE(heard.isEmpty()) << "the nested-loop guard was not entered";

    LlmClientAdapter unwired;
    EXPECT_FALSE(AgentV2Util::requestLlmBlocking(&unwired, hello(), &response));
    EXPECT_EQ(response.errorCode, "llm_client_null");
    EXPECT_EQ(heard, (QList<bool>{true, false})) << "a client that answers at once is awaited too";
    // The callback refers to a local list, so it must be gone before the test returns.
    ChartNestedLoopGuard::unregisterPane(&listener);
}

TEST_F(ScriptedRouting, TheGuiKeepsRunningWhileTheRequestWaits)
{
    // The reply comes after 400 ms and the timer below is due after 100 ms, so the timer can fire
    // in time only if events are handled during the wait.
    ASSERT_TRUE(server.push({{"delay_ms", 400},
                             {"body", R"({"choices":[{"message":{"content":"   "}}]})"}}));
    LLMClient client;
    client.setApiKey("k");
    LlmClientAdapter adapter(&client);
    adapter.setModel("kestrel-aux");
    bool timerFired = false;
    // Stays at -1 if the timer never ran, which differs from a timer that ran outside the guard
    // and saw 0.
    int depthSeen = -1;
    QTimer::singleShot(100, [&] {
        timerFired = true;
        depthSeen = ChartNestedLoopGuard::depth();
    });
    LlmResponse response;
    EXPECT_FALSE(AgentV2Util::requestLlmBlocking(&adapter, hello(), &response)) << "a reply of blanks is no answer";
    // The response keeps ok and its content although the helper returned false: the exchange
    // worked, but blanks are of no use to the caller.
    EXPECT_TRUE(response.ok);
    EXPECT_EQ(response.content, "   ");
    EXPECT_TRUE(timerFired);
    EXPECT_EQ(depthSeen, 1);
    EXPECT_EQ(ChartNestedLoopGuard::depth(), 0);
    const QJsonObject body = QJsonDocument::fromJson(server.requests().first().value("body").toString().toUtf8()).object();
    EXPECT_EQ(body.value("model").toString(), "kestrel-aux");
}

// The auxiliary model's reply is read as its first complete top-level object;
// a greedy "first brace to last brace" reading took two objects, or an object
// and the prose after a brace in a string, as one text that is no JSON.
TEST(AuxiliaryReplyJson, TheFirstCompleteObjectIsRead)
{
    // In the row cut after an inner object, {"a":{"b":1} never closes its outer brace; the
    // complete {"b":1} inside must not be taken in its place. The {x} row shows the opposite case:
    // a closed span that does not parse is skipped and the search goes on to {"a":1}.
    const struct
    {
        const char *name;
        QString reply;
        QString object;  // empty: no object
    } cases[] = {
        {"the object alone", R"({"a":1})", R"({"a":1})"},
        {"prose around it", R"(Here it is: {"a":{"b":[1,2]}} — done.)", R"({"a":{"b":[1,2]}})"},
        {"a code fence", "```json\n{\"a\":1}\n```", R"({"a":1})"},
        {"two objects", R"({"a":1} or rather {"b":2})", R"({"a":1})"},
        {"braces inside a string", R"({"t":"}{ not the end"} and a closing } later)", R"({"t":"}{ not the end"})"},
        {"an escaped quote", R"({"t":"say \"}\" twice"} trailing {)", R"({"t":"say \"}\" twice"})"},
        {"a braced span that is no JSON first", R"(use {x} then {"a":1})", R"({"a":1})"},
        {"a reply cut inside its object", R"({"a":{"b":1},"c":"d)", QString()},
        {"a reply cut after an inner object", R"({"a":{"b":1})", QString()},
        {"no object", "just words", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AgentV2Util::firstJsonObjectText(c.reply), c.object);
        QJsonObject read;
        // Both functions must agree: the parsing one succeeds exactly where the text one finds an
        // object.
        EXPECT_EQ(AgentV2Util::replyJsonObject(c.reply, &read), !c.object.isEmpty());
        if (!c.object.isEmpty()) {
            EXPECT_EQ(read, QJsonDocument::fromJson(c.object.toUtf8()).object());
        }
    }
}
