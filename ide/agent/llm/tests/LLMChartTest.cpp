/*
 * Drives LLMChart against a scripted loopback server and checks the reply each request ends with,
 * the conversation log and the token totals. A test queues the server's answer, sets up the
 * fixture's chart, attaches a signal spy, sends, and lets await() run the event loop until the
 * reply is in. TransportOutcome puts a table of server behaviours through one test body. The
 * StreamLines tests leave the network out: most feed bytes or deltas straight into LlmStreamState,
 * and one checks how finished replies are read into LlmResponse.
 */
#include "TransportFixture.h"

#include <agent/llm/LLMChart.h>
#include <agent/llm/LlmResponse.h>
#include <agent/llm/LlmStreamState.h>
#include <agent/llm/TokenCostTracker.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <limits>

namespace {

const QJsonArray hello{QJsonObject{{"role", "user"}, {"content", "hi"}}};

// Failed replies carry their error under "other". A missing step on the way reads as an empty
// object, so a reply without an error gives an empty string.
QString text(const QJsonObject &reply)
{
    return reply.value("other").toObject().value("error").toString();
}

QString errorClass(const QJsonObject &reply)
{
    return reply.value("other").toObject().value("error_class").toString();
}

// Reads the assistant text of a completion. With no choices at all it gives an empty string
// instead of failing, so it can also be used on the body of a log line.
QString content(const QJsonObject &reply)
{
    return reply.value("choices").toArray().at(0).toObject().value("message").toObject().value("content").toString();
}

QJsonObject plainCompletion(const QString &text)
{
    return {{"choices", QJsonArray{QJsonObject{{"index", 0},
                                               {"message", QJsonObject{{"role", "assistant"}, {"content", text}}},
                                               {"finish_reason", "stop"}}}}};
}

// The body travels as a string inside the server's script, so the server sends exactly this text
// and needs no knowledge of its JSON.
QJsonObject jsonReply(int status, const QJsonObject &body)
{
    return {{"status", status}, {"body", QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))}};
}

// Each string is one piece the server writes. A piece need not be a whole event, which is how the
// tests below end a stream in the middle of one.
QJsonObject streamReply(const QStringList &chunks)
{
    return {{"chunks", QJsonArray::fromStringList(chunks)}};
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The last chunk of a reply: its delta and the finish reason.
QJsonObject finalDelta(const QJsonObject &delta)
{
    return {{"choices", QJsonArray{QJsonObject{{"index", 0}, {"delta", delta}, {"finish_reason", "stop"}}}}};
}

// The name is present in every fragment built here, even when it is empty. A later fragment with
// an empty name must therefore not wipe the name an earlier one brought.
QJsonObject toolDelta(int index, const QString &name, const QString &arguments)
{
    return sseDelta({{"tool_calls", QJsonArray{QJsonObject{
                                        {"index", index}, {"function", QJsonObject{{"name", name}, {"arguments", arguments}}}}}}});
}

// The one reply a request ends with, after at most timeoutMs.
struct Outcome
{
    QJsonObject reply;
    bool success = false;
    int replies = 0;
};

Outcome await(QSignalSpy &spy, int timeoutMs = 10000)
{
    // Some requests are answered inside sendRequest, before this is called. QSignalSpy::wait looks
    // for a further emission, so waiting then would run to the time-out for nothing.
    if (spy.isEmpty())
        spy.wait(timeoutMs);
    Outcome o;
    // Stays 0 when nothing arrived in time, which callers check to tell silence from a failed
    // reply.
    o.replies = spy.count();
    if (!spy.isEmpty()) {
        o.reply = spy.last().at(0).toJsonObject();
        o.success = spy.last().at(1).toBool();
    }
    return o;
}

// A chart already pointed at the scripted server, with a key, a channel and a conversation, so
// that a test sets just what it is about. The channel name becomes the category in the token
// totals.
class Transport : public TransportFixture
{
protected:
    void SetUp() override
    {
        TransportFixture::SetUp();
        chart.setBaseUrl(server.url("/v1"));
        // A distinctive value that no reply contains by chance, so that TearDown can search the
        // logs for it.
        chart.setApiKey("sk-fixture-secret-7731");
        chart.setChannel("MainLLM");
        chart.setConversationId("conv");
    }
    void TearDown() override
    {
        // Runs after every test of this fixture, so failures, cut streams and oversized replies
        // are covered too. The tests that use another key are still covered by the searches for
        // the header name and the "Bearer" prefix.
        const QString logs = everyLogText();
        EXPECT_FALSE(logs.contains("sk-fixture-secret-7731"));
        EXPECT_FALSE(logs.contains("Authorization", Qt::CaseInsensitive));
        EXPECT_FALSE(logs.contains("Bearer"));
        TransportFixture::TearDown();
    }

    // A streamed chart whose stream ends after these silences.
    void streamWithLimits(int firstByteMs, int idleMs)
    {
        // Starts from the current settings and changes two limits, so everything else a test
        // relies on stays as it was.
        AiServiceSettings service = AiServiceSettings::current();
        service.streamFirstByteMs = firstByteMs;
        service.streamIdleMs = idleMs;
        AiServiceSettings::setCurrent(service);
        chart.setStreamEnabled(true);
    }

    LLMChart chart;
};

} // namespace

// The whole road of one streamed request: the body the server sees, the
// deltas, the assembled completion, the log lines and the token file.
TEST_F(Transport, AStreamedRequestFromBodyToReplyLogAndUsage)
{
    chart.setBaseUrl(server.url("/v1"));
    chart.setApiKey("k");
    chart.setStreamEnabled(true);
    const QJsonObject usage{{"prompt_tokens", 11}, {"completion_tokens", 4}, {"total_tokens", 15}};
    // The script holds the awkward parts of a stream: text in two pieces, a tool call that starts
    // at index 1 with no id, its arguments cut inside the key and inside the value, and usage in
    // an event without choices. No event names a finish reason. The 30 ms between the pieces make
    // them likely to arrive separately.
    ASSERT_TRUE(server.push(
        {{"chunks",
          QJsonArray{sseEvent(sseDelta({{"role", "assistant"}, {"content", "Hel"}})),
                     sseEvent(sseDelta({{"content", "lo"}})),
                     sseEvent(sseDelta({{"tool_calls", QJsonArray{QJsonObject{
                                              {"index", 1}, {"function", QJsonObject{{"name", "Read"}, {"arguments", "{\"pa"}}}}}}})),
                     sseEvent(sseDelta({{"tool_calls", QJsonArray{QJsonObject{
                                              {"index", 1}, {"function", QJsonObject{{"arguments", "th\":\"PLC_0"}}}}}}})),
                     sseEvent(sseDelta({{"tool_calls", QJsonArray{QJsonObject{
                                              {"index", 1}, {"function", QJsonObject{{"arguments", "/Main\"}"}}}}}}})),
                     sseEvent({{"choices", QJsonArray()}, {"usage", usage}}), QStringLiteral("data: [DONE]\n\n")}},
         {"chunk_delay_ms", 30}}));

    // All the handlers write to one list, because separate spies would show how often each signal
    // came but not their order relative to each other.
    QStringList order;
    QList<QJsonObject> objects;
    QStringList deltas;
    QObject::connect(&chart, &LLMChart::requestSent, [&](const QJsonObject &) { order << "requestSent"; });
    QObject::connect(&chart, &LLMChart::streamContentDelta, [&](const QString &d) { deltas << d; });
    QObject::connect(&chart, &LLMChart::responseReceived, [&](const QJsonObject &o, bool) { order << "responseReceived"; objects << o; });
    QObject::connect(&chart, &LLMChart::replyReceived, [&](const QJsonObject &o, bool) { order << "replyReceived"; objects << o; });
    QSignalSpy replies(&chart, &LLMChart::replyReceived);

    chart.sendRequest(hello, "gpt-x", QJsonArray(), QString(), "purpose=road");
    // requestSent is emitted within sendRequest, while the server has seen nothing yet: the
    // network gets its turn when the event loop runs in await().
    EXPECT_EQ(order, QStringList{"requestSent"});
    EXPECT_TRUE(server.requests().isEmpty());
    const Outcome outcome = await(replies);

    ASSERT_TRUE(outcome.success) << QJsonDocument(outcome.reply).toJson().toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject request = server.requests().first();
    EXPECT_EQ(request.value("method").toString(), "POST");
    EXPECT_EQ(request.value("path").toString(), "/v1/chat/completions");
    const QJsonObject headers = request.value("headers").toObject();
    EXPECT_EQ(headers.value("authorization").toString(), "Bearer k");
    EXPECT_EQ(headers.value("content-type").toString(), "application/json");
    // A list of allowed headers instead of forbidden ones, so any header added to the request
    // later makes this test fail until it is listed here.
    const QSet<QString> transportHeaders{"host", "content-type", "content-length", "authorization", "connection",
                                         "accept-encoding", "accept-language", "user-agent"};
    for (const QString &name : headers.keys())
        EXPECT_TRUE(transportHeaders.contains(name)) << name.toStdString();
    const QString body = request.value("body").toString();
    // Compact JSON has no line breaks and no blank after a colon. The check holds because none of
    // the values sent contains either.
    EXPECT_FALSE(body.contains('\n'));
    EXPECT_FALSE(body.contains(": "));
    const QJsonObject sent = QJsonDocument::fromJson(body.toUtf8()).object();
    EXPECT_EQ(sent.value("model").toString(), "gpt-x");
    EXPECT_EQ(sent.value("messages").toArray(), hello);
    EXPECT_EQ(sent.value("stream").toBool(), true);
    // A chat-completions server sends the usage of a streamed reply when this option asks for it;
    // without it the token totals would have nothing to count.
    EXPECT_EQ(sent.value("stream_options").toObject(), (QJsonObject{{"include_usage", true}}));

    // Two deltas for seven pieces: tool call fragments, usage and the end mark must not show up as
    // text.
    EXPECT_EQ(deltas, (QStringList{"Hel", "lo"}));
    const QJsonObject choice = outcome.reply.value("choices").toArray().at(0).toObject();
    // No chunk carried a finish reason, so this one is derived from the reply containing a tool
    // call.
    EXPECT_EQ(choice.value("finish_reason").toString(), "tool_calls");
    const QJsonObject message = choice.value("message").toObject();
    EXPECT_EQ(message.value("content").toString(), "Hello");
    const QJsonArray calls = message.value("tool_calls").toArray();
    ASSERT_EQ(calls.size(), 1);
    // The stream used index 1 and gave no id. Calls are numbered anew from 0 in the assembled
    // reply, and a missing id is built from that new number.
    EXPECT_EQ(calls.at(0).toObject().value("id").toString(), "stream_call_0");
    EXPECT_EQ(calls.at(0).toObject().value("index").toInt(), 0);
    EXPECT_EQ(calls.at(0).toObject().value("function").toObject(),
              (QJsonObject{{"name", "Read"}, {"arguments", "{\"path\":\"PLC_0/Main\"}"}}));
    EXPECT_EQ(outcome.reply.value("usage").toObject(), usage);
    EXPECT_TRUE(outcome.reply.value("elapsed_ms").isDouble());

    EXPECT_EQ(order, (QStringList{"requestSent", "responseReceived", "replyReceived"}));
    ASSERT_EQ(objects.size(), 2);
    // Both signals have to deliver the same object, so a listener may use either one.
    EXPECT_EQ(objects[0], objects[1]);

    const QList<QJsonObject> lines = conversationLines("conv");
    ASSERT_EQ(lines.size(), 4);
    const QStringList types{"thinking_begin", "request", "thinking_end", "response"};
    // One request writes four lines, numbered from 1 in this order. The thinking_end line comes
    // before the response, so a reader of the log sees the wait closed first.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].value("type").toString(), types[i]);
        EXPECT_EQ(lines[i].value("seq").toInt(), i + 1);
    }
    // The value was passed to sendRequest as "purpose=road" and is logged as a field of its own.
    EXPECT_EQ(lines[1].value("purpose").toString(), "road");
    EXPECT_EQ(lines[1].value("body").toObject(), sent);

    // The total of 15 has to be on disk by the time the reply is delivered, filed under the
    // channel and under the model.
    QFile usageFile(dir.filePath("user/ai_token_usage.json"));
    ASSERT_TRUE(usageFile.open(QIODevice::ReadOnly));
    const QJsonObject totals = QJsonDocument::fromJson(usageFile.readAll()).object();
    EXPECT_EQ(totals.value("by_category").toObject().value("MainLLM").toObject().value("total_tokens").toInt(), 15);
    EXPECT_EQ(totals.value("by_model").toObject().value("gpt-x").toObject().value("total_tokens").toInt(), 15);
}

namespace {

// One server behaviour and the reply it must lead to. For a success, text is the content expected.
// For a failure it is the exact error text, and an empty one asks just for some text, as the
// wording then comes from the network layer. A timeoutMs of 0 leaves the default limit in force.
struct OutcomeCase
{
    const char *name;
    bool stream;
    int timeoutMs;
    QJsonObject reply;  // empty: nothing listens
    bool success;
    QString errorClass;
    QString text;
};

class TransportOutcome : public Transport, public ::testing::WithParamInterface<OutcomeCase>
{
};

// Where the server's message already speaks of the quota, the rows below expect this text alone;
// any other message is expected after it on a second line.
const QString quotaText = "Account token quota is exhausted. Please top up or switch API key.";
// An event that parses but brings neither text nor calls. A stream made of it is reported as
// unparseable, in contrast to one that brought no bytes at all.
const QJsonObject usageOnly{{"choices", QJsonArray()}, {"usage", QJsonObject{{"prompt_tokens", 3}}}};

} // namespace

TEST_P(TransportOutcome, EndsWithOneClassifiedReply)
{
    const OutcomeCase &c = GetParam();
    if (c.reply.isEmpty())
        chart.setBaseUrl(QStringLiteral("http://127.0.0.1:%1/v1").arg(unusedLoopbackPort()));
    else
        ASSERT_TRUE(server.push(c.reply));
    chart.setStreamEnabled(c.stream);
    LlmRequestOptions options;
    options.timeoutMs = c.timeoutMs;
    chart.setRequestOptions(options);
    QSignalSpy replies(&chart, &LLMChart::replyReceived);
    QSignalSpy responses(&chart, &LLMChart::responseReceived);

    chart.sendRequest(hello, "gpt-x", QJsonArray(), QString(), QString());
    // Longer than the time-outs in the table, but far below the default of 120 s, so a request
    // that hangs shows up as zero replies.
    const Outcome outcome = await(replies, 15000);

    ASSERT_EQ(outcome.replies, 1);
    EXPECT_EQ(responses.count(), 1);
    EXPECT_EQ(outcome.success, c.success) << QJsonDocument(outcome.reply).toJson().toStdString();
    if (c.success) {
        EXPECT_EQ(content(outcome.reply), c.text);
    } else {
        EXPECT_EQ(errorClass(outcome.reply), c.errorClass);
        EXPECT_FALSE(text(outcome.reply).isEmpty());
        if (!c.text.isEmpty()) {
            EXPECT_EQ(text(outcome.reply), c.text);
        }
    }
    // Nothing is reported twice, also not when the time-out would fire later.
    QTest::qWait(50);
    EXPECT_EQ(replies.count(), 1);
}

// The stream rows differ in how the reply ends. [DONE] or a finish reason makes it whole, even on
// a last line without line feed. Otherwise the error says where it stopped: "The answer is cu"
// gives 16 characters, while a last fragment of a call names that call although text came first.
// In last_event_cut_in_half the half event does not count, so the 2 characters of "Hi" are
// reported. A malformed or error event fails the request even though [DONE] follows. The time-out
// rows show seconds rounded up: 1500 ms reads as 2s.
INSTANTIATE_TEST_SUITE_P(
    Server, TransportOutcome,
    ::testing::Values(
        OutcomeCase{"silent_1500ms", false, 1500, {{"stall_ms", 8000}}, false, "timeout", "Request Timed Out (2s)"},
        OutcomeCase{"silent_200ms", false, 200, {{"stall_ms", 8000}}, false, "timeout", "Request Timed Out (1s)"},
        OutcomeCase{"payment_required", false, 0, jsonReply(402, {{"error", QJsonObject{{"message", "Payment required"}}}}),
                    false, "quota_exhausted", quotaText + "\nPayment required"},
        OutcomeCase{"insufficient_quota", false, 0,
                    jsonReply(429, {{"error", QJsonObject{{"code", "insufficient_quota"}, {"message", "You exceeded your current quota"}}}}),
                    false, "quota_exhausted", quotaText},
        OutcomeCase{"insufficient_quota_streamed", true, 0,
                    jsonReply(429, {{"error", QJsonObject{{"code", "insufficient_quota"}, {"message", "Slow down"}}}}),
                    false, "quota_exhausted", quotaText + "\nSlow down"},
        OutcomeCase{"balance", false, 0, jsonReply(500, {{"error", QJsonObject{{"message", "Account balance too low"}}}}),
                    false, "quota_exhausted", quotaText + "\nAccount balance too low"},
        OutcomeCase{"unauthorised", false, 0, jsonReply(401, {{"error", QJsonObject{{"message", "Invalid API key"}}}}),
                    false, "http_error", "HTTP error 401: Invalid API key"},
        OutcomeCase{"unauthorised_streamed", true, 0, jsonReply(401, {{"error", QJsonObject{{"message", "Invalid API key"}}}}),
                    false, "http_error", "HTTP error 401: Invalid API key"},
        OutcomeCase{"not_found_without_message", false, 0, {{"status", 404}, {"body", "<html>no</html>"}}, false,
                    "http_error", "HTTP error 404"},
        OutcomeCase{"not_json", false, 0, {{"body", "hello"}}, false, "parse_error", "JSON parse error"},
        OutcomeCase{"only_usage", true, 0, streamReply({sseEvent(usageOnly), "data: [DONE]\n\n"}), false, "empty_stream",
                    "Unparseable stream response"},
        OutcomeCase{"no_bytes", true, 0, streamReply({}), false, "empty_stream", "Empty stream response"},
        OutcomeCase{"refused", false, 0, {}, false, "network_error", ""},
        OutcomeCase{"refused_streamed", true, 0, {}, false, "network_error", ""},
        OutcomeCase{"cut_in_the_answer", true, 0,
                    {{"chunks", QJsonArray{sseEvent(sseDelta({{"content", "Hel"}}))}}, {"cut", true}}, false,
                    "network_error", ""},
        OutcomeCase{"last_line_without_line_feed", true, 0,
                    streamReply({sseEvent(sseDelta({{"content", "Hi"}})), "data: " + compact(finalDelta({{"content", "!"}}))}),
                    true, "", "Hi!"},
        OutcomeCase{"finish_reason_without_done", true, 0,
                    streamReply({sseEvent(sseDelta({{"content", "Hi"}})), sseEvent(finalDelta(QJsonObject()))}), true, "", "Hi"},
        OutcomeCase{"ended_without_end_mark", true, 0, streamReply({sseEvent(sseDelta({{"content", "The answer is cu"}}))}),
                    false, "network_error",
                    "Reply cut off after 16 characters of text (the stream ended before its end mark)"},
        OutcomeCase{"ended_in_a_tool_call", true, 0,
                    streamReply({sseEvent(sseDelta({{"content", "Writing it."}})),
                                 sseEvent(toolDelta(0, "Write", R"({"path":"PLC_0/Ma)"))}),
                    false, "network_error", "Reply cut off in the Write call (the stream ended before its end mark)"},
        OutcomeCase{"last_event_cut_in_half", true, 0,
                    streamReply({sseEvent(sseDelta({{"content", "Hi"}})),
                                 R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"name":"Re)"}),
                    false, "network_error", "Reply cut off after 2 characters of text (the stream ended before its end mark)"},
        OutcomeCase{"half_an_event_only", true, 0, streamReply({R"(data: {"choices":[{"delta":{"content":"H)"}), false,
                    "network_error", "Reply cut off (the stream ended before its end mark)"},
        OutcomeCase{"malformed_event", true, 0,
                    streamReply({sseEvent(sseDelta({{"content", "Hi"}})), "data: {not json\n\n",
                                 sseEvent(finalDelta({{"content", "!"}})), "data: [DONE]\n\n"}),
                    false, "http_error", "Malformed event in the reply stream: {not json"},
        OutcomeCase{"tool_call_index_past_the_limit", true, 0,
                    streamReply({R"(data: {"choices":[{"delta":{"tool_calls":[{"index":1e21,"function":{"name":"Read"}}]}}]})" "\n\n",
                                 "data: [DONE]\n\n"}),
                    false, "http_error", "Malformed event in the reply stream: tool call index 1e+21"},
        OutcomeCase{"error_event", true, 0,
                    streamReply({sseEvent(sseDelta({{"content", "Hi"}})),
                                 sseEvent({{"error", QJsonObject{{"message", "The model is overloaded"}}}}), "data: [DONE]\n\n"}),
                    false, "http_error", "The model service sent an error in the reply stream: The model is overloaded"},
        OutcomeCase{"quota_error_event", true, 0,
                    streamReply({sseEvent({{"error", QJsonObject{{"code", "insufficient_quota"}, {"message", "No quota left"}}}})}),
                    false, "quota_exhausted", quotaText},
        OutcomeCase{"plain_completion", false, 0, jsonReply(200, plainCompletion("whole")), true, "", "whole"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Transport, TheUsageOfALastEventWithoutLineFeedIsKept)
{
    chart.setStreamEnabled(true);
    const QJsonObject usage{{"prompt_tokens", 5}, {"completion_tokens", 2}, {"total_tokens", 7}};
    // Trimming takes the line feeds off the end, so this event can be read only once the stream
    // has closed. The finish reason came earlier, so dropping the event would still look like a
    // success and merely lose the usage.
    const QString last = sseEvent({{"choices", QJsonArray()}, {"usage", usage}}).trimmed();
    ASSERT_TRUE(server.push(streamReply({sseEvent(finalDelta({{"content", "ok"}})), last})));
    QSignalSpy replies(&chart, &LLMChart::replyReceived);
    chart.sendRequest(hello, "gpt-x", QJsonArray(), QString(), QString());
    const Outcome outcome = await(replies);
    ASSERT_TRUE(outcome.success);
    EXPECT_EQ(outcome.reply.value("usage").toObject(), usage);
}

TEST_F(Transport, ACutStreamKeepsItsPartialTextInTheLogOnly)
{
    chart.setStreamEnabled(true);
    ASSERT_TRUE(server.push({{"chunks", QJsonArray{sseEvent(sseDelta({{"content", "partial answer"}}))}}, {"cut", true}}));
    QSignalSpy replies(&chart, &LLMChart::replyReceived);
    chart.sendRequest(hello, "gpt-x", QJsonArray(), QString(), QString());
    const Outcome outcome = await(replies);
    ASSERT_FALSE(outcome.success);
    // A caller must not mistake half an answer for a reply, so the partial text is kept out of the
    // whole reply object and not just out of its content.
    EXPECT_FALSE(QJsonDocument(outcome.reply).toJson().contains("partial answer"));
    const QList<QJsonObject> lines = conversationLines("conv");
    ASSERT_FALSE(lines.isEmpty());
    // The default of true makes a missing field fail the check as well.
    EXPECT_EQ(lines.last().value("success").toBool(true), false);
    // The logged body has the shape of a completion, so what the model sent before the cut can be
    // read back from the log.
    EXPECT_EQ(content(lines.last().value("body").toObject()), "partial answer");
    EXPECT_TRUE(lines.last().value("meta").toString().contains("error_class=network_error"));
}

// Each refusal is checked directly after sendRequest without running the event loop, so the reply
// has to be emitted inside the call. Callers must be ready for an answer before sendRequest
// returns.
TEST_F(Transport, RequestsThatCannotStartEndAtOnce)
{
    QSignalSpy replies(&chart, &LLMChart::replyReceived);
    QSignalSpy sent(&chart, &LLMChart::requestSent);
    chart.sendRequest(QJsonArray(), "gpt-x", QJsonArray(), QString(), QString());
    ASSERT_EQ(replies.count(), 1);
    EXPECT_EQ(text(replies.last().at(0).toJsonObject()), "messages is null");
    // For these refusals the error class repeats the text instead of using one of the short class
    // names.
    EXPECT_EQ(errorClass(replies.last().at(0).toJsonObject()), "messages is null");

    // A key of blanks counts as empty; otherwise it would go out as a header that no server
    // accepts.
    chart.setApiKey("  ");
    chart.sendRequest(hello, "gpt-x", QJsonArray(), QString(), QString());
    ASSERT_EQ(replies.count(), 2);
    EXPECT_EQ(text(replies.last().at(0).toJsonObject()), "API Key or URL is empty");
    EXPECT_EQ(errorClass(replies.last().at(0).toJsonObject()), "API Key or URL is empty");
    EXPECT_FALSE(replies.last().at(1).toBool());
    // Neither refusal may announce a request, since nothing was sent.
    EXPECT_EQ(sent.count(), 0);

    // This chart has a key but no base URL of its own, and default settings name no platform
    // address to fall back on, so the refusal now comes from the missing URL.
    AiServiceSettings::setCurrent(AiServiceSettings());
    LLMChart noPlatform;
    noPlatform.setApiKey("k");
    QSignalSpy noUrl(&noPlatform, &LLMChart::replyReceived);
    noPlatform.sendRequest(hello, "kestrel-code", QJsonArray(), QString(), QString());
    ASSERT_EQ(noUrl.count(), 1);
    EXPECT_EQ(text(noUrl.last().at(0).toJsonObject()), "API Key or URL is empty");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(Transport, ANewRequestCancelsTheOneRunning)
{
    ASSERT_TRUE(server.push({{"stall_ms", 5000}}));
    ASSERT_TRUE(server.push(jsonReply(200, plainCompletion("second"))));
    QSignalSpy replies(&chart, &LLMChart::replyReceived);
    chart.sendRequest(hello, "gpt-x", QJsonArray(), QString(), QString());
    // The server hands out its scripted replies in order. Waiting here makes sure the first
    // request takes the stall; otherwise the second might get it.
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    chart.sendRequest(hello, "gpt-x", QJsonArray(), QString(), QString());
    // wait() returns at the first new emission, so two replies may need two rounds. If the
    // cancelled reply already came inside sendRequest, one round is enough.
    for (int i = 0; i < 2 && replies.count() < 2; ++i)
        replies.wait(10000);
    ASSERT_EQ(replies.count(), 2);
    // The replaced request still gets its own reply, and before that of its successor, so a caller
    // counting replies against requests stays in step.
    EXPECT_EQ(text(replies.at(0).at(0).toJsonObject()), "Request cancelled");
    EXPECT_FALSE(replies.at(0).at(1).toBool());
    EXPECT_EQ(content(replies.at(1).at(0).toJsonObject()), "second");
}

TEST_F(Transport, TheTimeOutBoundsTheWholeRequest)
{
    struct Case {
        int option, interval;
        const char *text;
    };
    // Zero and negative options both mean the default of 120 s. The text rounds up to whole
    // seconds: 200 ms reads as 1s and 1500 ms as 2s, while 2000 ms stays 2s.
    const Case cases[] = {{0, 120000, "Request Timed Out (120s)"}, {-5, 120000, "Request Timed Out (120s)"},
                          {200, 200, "Request Timed Out (1s)"}, {1500, 1500, "Request Timed Out (2s)"},
                          {2000, 2000, "Request Timed Out (2s)"}};
    for (const Case &c : cases) {
        LlmRequestOptions options;
        options.timeoutMs = c.option;
        EXPECT_EQ(LLMChart::timeoutIntervalMs(options), c.interval);
        EXPECT_EQ(LLMChart::timeoutText(c.interval), c.text);
    }
    // The timer of a posted request with no time-out set runs 120 s.
    ASSERT_TRUE(server.push({{"stall_ms", 3000}}));
    chart.setRequestOptions(LlmRequestOptions());
    chart.sendRequest(hello, "gpt-x", QJsonArray(), QString(), QString());
    // The time-out is a child object of the chart, so it can be found and its interval read
    // instead of waiting two minutes. Exactly one may exist while a request runs.
    const QList<QTimer *> timers = chart.findChildren<QTimer *>();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers.first()->interval(), 120000);
    EXPECT_TRUE(timers.first()->isSingleShot());
    QSignalSpy replies(&chart, &LLMChart::replyReceived);
    chart.cancel();
    // The result is ignored on purpose of the count below: one reply is expected whether cancel()
    // reports at once or through the event loop, and a second one arriving meanwhile would be
    // noticed.
    replies.wait(5000);
    ASSERT_EQ(replies.count(), 1);
    EXPECT_EQ(text(replies.last().at(0).toJsonObject()), "Request cancelled");
}

TEST(StreamLines, EveryLineFormIsReadOrSkipped)
{
    LlmStreamState state;
    QString contentDelta, reasoningDelta;
    // Mixes both line endings with comments, other fields, an empty data line and plain text, all
    // of which must be skipped without a fault. Reading goes on after [DONE]. The last line has no
    // line feed yet and breaks off inside a string.
    QByteArray buffer = ": keep-alive\r\nevent: message\r\nid: 7\r\ndata: {\"choices\":[{\"delta\":{\"content\":\"A\"}}]}\r\n"
                        "\r\ndata: [DONE]\ndata:\nnot data\ndata: {\"choices\":[{\"delta\":{\"reasoning_content\":\"th";
    state.consumeSseLines(buffer, false, contentDelta, reasoningDelta);
    EXPECT_EQ(contentDelta, "A");
    EXPECT_TRUE(reasoningDelta.isEmpty());
    // The unfinished line is left in the buffer from its beginning, so the caller can append the
    // next bytes and try again.
    EXPECT_TRUE(buffer.startsWith("data: {\"choices\""));
    buffer += "ink\"}}]}\n";
    // consumeSseLines appends to the deltas, so without this the "A" of the first round would
    // still be there.
    contentDelta.clear();
    state.consumeSseLines(buffer, false, contentDelta, reasoningDelta);
    EXPECT_TRUE(contentDelta.isEmpty());
    // The two halves "th" and "ink" are delivered as one delta, because a line is parsed once it
    // is complete.
    EXPECT_EQ(reasoningDelta, "think");
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(state.content, "A");
    EXPECT_EQ(state.reasoningContent, "think");
    EXPECT_EQ(state.completion().value("choices").toArray().at(0).toObject().value("message").toObject()
                  .value("reasoning_content").toString(), "think");
}

TEST(StreamLines, ToolCallFragmentsAssemble)
{
    LlmStreamState state;
    QString c, r;
    // Five fragments for five cases: no index at all, a call that never gets a name, a call in two
    // parts (the second without a name), and an index of 1.5, which is dropped. The nameless call
    // at index 1 lies between two good ones, so leaving it out makes a gap in the numbering.
    const QJsonObject deltas[] = {
        {{"tool_calls", QJsonArray{QJsonObject{{"function", QJsonObject{{"name", "First"}}}}}}},
        {{"tool_calls", QJsonArray{QJsonObject{{"index", 1}, {"id", " id-1 "}, {"function", QJsonObject{{"arguments", "{}"}}}}}}},
        {{"tool_calls", QJsonArray{QJsonObject{{"index", 2}, {"function", QJsonObject{{"name", "Third"}, {"arguments", "{\"a\":"}}}}}}},
        {{"tool_calls", QJsonArray{QJsonObject{{"index", 2}, {"function", QJsonObject{{"arguments", "1}"}}}}}}},
        {{"tool_calls", QJsonArray{QJsonObject{{"index", 1.5}, {"function", QJsonObject{{"name", "Dropped"}}}}}}},
    };
    for (const QJsonObject &delta : deltas)
        state.applyDelta(delta, c, r);
    const QJsonArray calls = state.toolCallsArray();
    // "First" and "Third" remain. The first had no arguments and is given "{}", so that they still
    // parse as JSON. The third moves from index 2 to 1, and its id follows the new number.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.at(0).toObject(),
              (QJsonObject{{"id", "stream_call_0"}, {"type", "function"}, {"index", 0},
                           {"function", QJsonObject{{"name", "First"}, {"arguments", "{}"}}}}));
    EXPECT_EQ(calls.at(1).toObject().value("id").toString(), "stream_call_1");
    EXPECT_EQ(calls.at(1).toObject().value("index").toInt(), 1);
    EXPECT_EQ(calls.at(1).toObject().value("function").toObject().value("arguments").toString(), "{\"a\":1}");
}

TEST(StreamLines, RepliesReadAsResponses)
{
    const LlmResponse done = LlmResponse::fromReply(
        {{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", "x"}, {"reasoning_content", "r"}}}}}},
         {"usage", QJsonObject{{"total_tokens", 9}}}},
        true);
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.content, "x");
    EXPECT_EQ(done.reasoningContent, "r");
    EXPECT_EQ(done.totalTokens, 9);
    // The success flag alone is not enough: a reply without choices is turned into a failure with
    // a code of its own.
    const LlmResponse empty = LlmResponse::fromReply({{"error", "x"}}, true);
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.errorCode, "empty_choices");
    EXPECT_EQ(empty.errorMessage, "LLM returned no choices.");
    // There is no error_class here, so the error text itself serves as the code. An entirely empty
    // failure falls back to "llm_error".
    const LlmResponse failed = LlmResponse::fromReply({{"other", QJsonObject{{"error", "api_key_empty"}}}}, false);
    EXPECT_EQ(failed.errorCode, "api_key_empty");
    EXPECT_EQ(LlmResponse::fromReply(QJsonObject(), false).errorCode, "llm_error");
}

TEST_F(Transport, UsageIsRecordedAsTheProviderReportedIt)
{
    TokenCostTracker *tracker = TokenCostTracker::instance();
    struct Case {
        QJsonObject usage;
        int prompt, completion, requests;
    };
    // A lone total is booked as prompt tokens, so the sum is right even though the split is
    // unknown. A report of all zeros is not recorded, not even as a request. The input and output
    // names count like the prompt and completion ones.
    const Case cases[] = {
        {{{"total_tokens", 50}}, 50, 0, 1},
        {{{"prompt_tokens", 0}, {"completion_tokens", 0}, {"total_tokens", 0}}, 0, 0, 0},
        {{{"input_tokens", 10}, {"output_tokens", 5}}, 10, 5, 1},
    };
    for (const Case &c : cases) {
        // The tracker is one object for the whole process and other tests have added to it, so
        // growth is compared instead of absolute totals.
        const QJsonObject before = tracker->sessionTotals();
        QJsonObject completion = plainCompletion("x");
        completion.insert("usage", c.usage);
        ASSERT_TRUE(server.push(jsonReply(200, completion)));
        QSignalSpy replies(&chart, &LLMChart::replyReceived);
        chart.sendRequest(hello, "gpt-x", QJsonArray(), QString(), QString());
        ASSERT_TRUE(await(replies).success);
        const QJsonObject after = tracker->sessionTotals();
        const auto grew = [&](const char *key) { return after.value(key).toInt() - before.value(key).toInt(); };
        EXPECT_EQ(grew("prompt_tokens"), c.prompt) << QJsonDocument(c.usage).toJson().toStdString();
        EXPECT_EQ(grew("completion_tokens"), c.completion);
        EXPECT_EQ(grew("requests"), c.requests);
    }
}

// A streamed request that goes silent ends after its silence limit and says which silence ended it; before that the chart says what it waits for.
TEST_F(Transport, ASilentStreamEndsAtItsOwnLimit)
{
    // Limits of 300 ms keep the test short. The messages show them rounded up to 1 s, while the
    // log's meta field keeps the exact 300.
    streamWithLimits(300, 300);
    struct Case {
        const char *name;
        QJsonObject reply;
        QString text;
        QStringList statuses;
        const char *meta;
    } cases[] = {
        {"before the first byte", {{"stall_ms", 6000}}, "No reply from the model within 1 s",
         {"Waiting for the model's first byte (at most 1 s)…"}, "stall=first_byte stall_ms=300"},
        {"between two bytes",
         {{"chunks", QJsonArray{sseEvent(sseDelta({{"content", "Hel"}})), sseEvent(finalDelta({{"content", "lo"}}))}},
          {"chunk_delay_ms", 6000}},
         "The model sent nothing for 1 s",
         {"Waiting for the model's first byte (at most 1 s)…", "Receiving the reply (it ends after 1 s without data)…"},
         "stall=between_bytes stall_ms=300"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.push(c.reply));
        QSignalSpy replies(&chart, &LLMChart::replyReceived);
        QSignalSpy statuses(&chart, &LLMChart::streamWaiting);
        chart.sendRequest(hello, "gpt-x", QJsonArray(), QString(), QString());
        // The server needs 6 s to go on, so a reply within these 5 s can only come from the
        // silence limit.
        const Outcome outcome = await(replies, 5000);
        ASSERT_EQ(outcome.replies, 1);
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(errorClass(outcome.reply), "stall_timeout");
        EXPECT_EQ(text(outcome.reply), c.text);
        QStringList seen;
        for (const QList<QVariant> &status : qAsConst(statuses))
            seen << status.at(0).toString();
        // The complete list is compared: each phase announces itself once, and a stream that never
        // starts must not claim to be receiving.
        EXPECT_EQ(seen, c.statuses);
        const QList<QJsonObject> lines = conversationLines("conv");
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().value("meta").toString().contains(c.meta)) << lines.last().value("meta").toString().toStdString();
        // A little more time, in which a late signal from the aborted connection would show up as
        // a second reply.
        QTest::qWait(50);
        EXPECT_EQ(replies.count(), 1);
    }
}

// The whole request's time-out does not bound a stream: a first byte that comes after it but within the first-byte
// limit, and a reply that streams past it with no gap as long as the idle limit, are read to their end.
TEST_F(Transport, AStreamIsEndedByItsSilencesOnly)
{
    // The silence limits are 1500 ms and the request's own time-out is 300 ms. The first case
    // waits 700 ms for its first byte, between the two. The second sends five pieces 200 ms apart,
    // about 800 ms from first to last, with every gap well under the limit. If the request's
    // time-out applied to streams, both would fail.
    streamWithLimits(1500, 1500);
    LlmRequestOptions shortRequest;
    shortRequest.timeoutMs = 300;
    chart.setRequestOptions(shortRequest);
    QJsonArray slowChunks;
    for (const char *piece : {"a", "b", "c", "d"})
        slowChunks.append(sseEvent(sseDelta({{"content", piece}})));
    slowChunks.append(sseEvent(finalDelta({{"content", "e"}})));
    struct Case {
        const char *name;
        QJsonObject reply;
        QString content;
    } cases[] = {
        {"a late first byte", {{"delay_ms", 700}, {"chunks", QJsonArray{sseEvent(finalDelta({{"content", "late"}}))}}},
         "late"},
        {"a slow stream", {{"chunks", slowChunks}, {"chunk_delay_ms", 200}}, "abcde"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.push(c.reply));
        QSignalSpy replies(&chart, &LLMChart::replyReceived);
        chart.sendRequest(hello, "gpt-x", QJsonArray(), QString(), QString());
        const Outcome outcome = await(replies, 10000);
        ASSERT_EQ(outcome.replies, 1);
        EXPECT_TRUE(outcome.success) << QJsonDocument(outcome.reply).toJson().toStdString();
        EXPECT_EQ(content(outcome.reply), c.content);
    }
}

// A reply past its bounds ends the request with "reply too large"; what arrived stays in the log only.
TEST_F(Transport, AReplyPastItsBoundEndsAsTooLarge)
{
    LlmRequestOptions tiny;
    tiny.maxTokens = 8;
    const qint64 limit = LLMChart::replyCharLimit(tiny);
    // With 8 tokens allowed the bound is (8 + 65536) * 8 = 524352 characters. The fixed share
    // dominates, so even a tiny token limit leaves room for a reply of some length.
    ASSERT_EQ(limit, (8 + 65536) * 8);
    EXPECT_GT(LLMChart::replyCharLimit(LlmRequestOptions()), limit);
    const QString piece(50000, QLatin1Char('x'));
    QStringList manyPieces;
    // Builds pieces until their sum passes the bound: ten make 500000 characters, still within
    // 524352, and the eleventh takes it to 550000. The end mark follows, so size is the one thing
    // wrong with this stream.
    for (int i = 0; i * piece.size() <= limit; ++i)
        manyPieces << sseEvent(sseDelta({{"content", piece}}));
    manyPieces << "data: [DONE]\n\n";
    // 5 MiB without a line feed. The line can never be parsed, so it is the bound on a single
    // line, 4 MiB, that has to end the request and keep the buffer from growing on.
    const QString longLine = "data: {\"choices\":[{\"delta\":{\"content\":\"" + QString(5 * 1024 * 1024, QLatin1Char('y'));
    // Not streamed, so the body is bounded as a whole, and its 8 MiB of text pass that bound.
    // Nothing of it has been parsed when it is refused, hence no logged text is asked for in that
    // case.
    const QString wholeBody = compact(plainCompletion(QString(8 * 1024 * 1024, QLatin1Char('z'))));
    struct Case {
        const char *name;
        bool stream;
        QJsonObject reply;
        QString text;
        bool logsText;
    } cases[] = {
        {"the streamed reply", true, streamReply(manyPieces),
         QStringLiteral("Reply too large: the reply passed %1 characters").arg(limit), true},
        {"one streamed line", true, streamReply({sseEvent(sseDelta({{"content", "ok"}})), longLine}),
         "Reply too large: one line of the stream passed 4 MB", true},
        {"a whole body", false, {{"body", wholeBody}}, "Reply too large: the answer passed 7 MB", false},
    };
    chart.setRequestOptions(tiny);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        chart.setStreamEnabled(c.stream);
        ASSERT_TRUE(server.push(c.reply));
        QSignalSpy replies(&chart, &LLMChart::replyReceived);
        chart.sendRequest(hello, "gpt-x", QJsonArray(), QString(), QString());
        const Outcome outcome = await(replies, 20000);
        ASSERT_EQ(outcome.replies, 1);
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(errorClass(outcome.reply), "reply_too_large");
        EXPECT_EQ(text(outcome.reply), c.text);
        // A few hundred bytes are enough for the error, so a large reply cannot slip through to
        // the caller inside the failure.
        EXPECT_LT(QJsonDocument(outcome.reply).toJson().size(), 1000) << "the reply carries no text of the model";
        const QList<QJsonObject> lines = conversationLines("conv");
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last().value("success").toBool(true), false);
        if (c.logsText) {
            const QString logged = content(lines.last().value("body").toObject());
            EXPECT_FALSE(logged.isEmpty());
            // What was kept for the log respects the same bound as the reply.
            EXPECT_LE(logged.size(), limit);
        }
        QTest::qWait(50);
        EXPECT_EQ(replies.count(), 1);
    }
}

TEST(StreamLines, AMalformedEventBreaksTheStream)
{
    struct Case {
        const char *line;
        LlmStreamState::Fault fault;
        const char *detail;
    } cases[] = {
        {"data: {not json", LlmStreamState::MalformedEvent, "{not json"},
        {"data: [1,2]", LlmStreamState::MalformedEvent, "[1,2]"},
        {"data: \"text\"", LlmStreamState::MalformedEvent, "\"text\""},
        {R"(data: {"error":{"message":"overloaded"}})", LlmStreamState::ErrorEvent, R"({"error":{"message":"overloaded"}})"},
        {R"(data: {"error":"busy"})", LlmStreamState::ErrorEvent, R"({"error":"busy"})"},
        {R"(data: {"choices":[{"delta":{"tool_calls":[{"index":1024,"function":{"name":"Read"}}]}}]})",
         LlmStreamState::MalformedEvent, "tool call index 1024"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        LlmStreamState state;
        QString contentDelta, reasoningDelta;
        // The broken line stands between two good events: "A" has to be kept and "B" must not be
        // read.
        QByteArray buffer = QByteArray("data: {\"choices\":[{\"delta\":{\"content\":\"A\"}}]}\n") + c.line
                            + "\ndata: {\"choices\":[{\"delta\":{\"content\":\"B\"}}]}\n";
        state.consumeSseLines(buffer, false, contentDelta, reasoningDelta);
        EXPECT_EQ(state.fault, c.fault);
        EXPECT_EQ(state.faultDetail, c.detail);
        EXPECT_EQ(contentDelta, "A") << "nothing after the broken event is read";
        // The rest of the buffer is dropped, not left for a later call.
        EXPECT_TRUE(buffer.isEmpty());
        QByteArray more = "data: {\"choices\":[{\"delta\":{\"content\":\"C\"}}]}\n";
        // The fault lasts: a good event in a later call is ignored as well, even at the end of the
        // stream, and the reply cannot count as cleanly ended any more.
        state.consumeSseLines(more, true, contentDelta, reasoningDelta);
        EXPECT_EQ(state.content, "A");
        EXPECT_FALSE(state.endedCleanly());
    }
}

TEST(StreamLines, ToolCallIndexesOutsideTheLimitAreRefused)
{
    // There are two ways to reject an index. One that is too large, infinity included, breaks the
    // whole stream. One that is negative, fractional or a string just loses its fragment, with no
    // fault and no call. The largest index allowed, 1023, yields a single call, as the indexes in
    // between need not exist.
    struct Case {
        QJsonValue index;
        bool refused;
        int calls;
    } cases[] = {
        {1e21, true, 0}, {double(LlmStreamState::maxToolCallsPerReply), true, 0}, {std::numeric_limits<double>::infinity(), true, 0},
        {double(LlmStreamState::maxToolCallsPerReply - 1), false, 1}, {-1, false, 0}, {-1e21, false, 0}, {2.5, false, 0},
        {"3", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.index}).toJson().toStdString());
        LlmStreamState state;
        QString contentDelta, reasoningDelta;
        state.applyDelta({{"tool_calls", QJsonArray{QJsonObject{{"index", c.index}, {"function", QJsonObject{{"name", "Read"}}}}}}},
                         contentDelta, reasoningDelta);
        EXPECT_EQ(state.fault == LlmStreamState::MalformedEvent, c.refused);
        EXPECT_EQ(state.toolCallsArray().size(), c.calls);
    }
}

// However the network cuts a stream into pieces, it reads as the whole stream does.
TEST(StreamLines, AStreamCutAnywhereReadsAsTheWhole)
{
    // The text is chosen for its cutting points: "ü" and "é" take two bytes each in UTF-8, the
    // comment line ends in CR LF, and the arguments span two events. The final [DONE] has no line
    // feed, so it is read only when the end of the stream is announced.
    const QByteArray stream =
        (sseEvent(sseDelta({{"reasoning_content", "Think ü"}})) + ": keep-alive\r\n"
         + sseEvent(sseDelta({{"content", "Hé"}})) + sseEvent(sseDelta({{"content", "llo"}}))
         + sseEvent(toolDelta(0, "Read", R"({"path":)")) + sseEvent(toolDelta(0, QString(), R"("PLC_0/Main"})"))
         + sseEvent(finalDelta(QJsonObject())) + "data: [DONE]")
            .toUtf8();
    // Plays the part of the network reader: append a piece, consume, and announce the end with the
    // last piece. The deltas are new in each round and joined by the caller, so text delivered
    // twice or lost would show even if the state were right.
    const auto read = [](const QList<QByteArray> &pieces, QString *contentDeltas) {
        LlmStreamState state;
        QByteArray buffer;
        for (int i = 0; i < pieces.size(); ++i) {
            buffer += pieces[i];
            QString contentDelta, reasoningDelta;
            state.consumeSseLines(buffer, i == pieces.size() - 1, contentDelta, reasoningDelta);
            *contentDeltas += contentDelta;
        }
        return state;
    };
    QString wholeDeltas;
    const LlmStreamState whole = read({stream}, &wholeDeltas);
    // The uncut reading is checked first; comparing two equally broken readings would prove
    // nothing.
    ASSERT_TRUE(whole.endedCleanly());
    ASSERT_EQ(whole.content, "Héllo");
    ASSERT_EQ(whole.toolCallsArray().size(), 1);
    // Tries every byte position with something on both sides, so the first read may end inside a
    // character, between CR and LF, or one byte before the end mark is complete.
    for (int cut = 1; cut < stream.size(); ++cut) {
        QString deltas;
        const LlmStreamState pieces = read({stream.left(cut), stream.mid(cut)}, &deltas);
        ASSERT_EQ(pieces.completion(), whole.completion()) << cut;
        ASSERT_EQ(deltas, wholeDeltas) << cut;
        ASSERT_TRUE(pieces.endedCleanly()) << cut;
    }
}
