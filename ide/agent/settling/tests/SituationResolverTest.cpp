/*
 * Runs SituationResolver against a scripted HTTP server and checks both the result it returns and
 * the requests it sent. A test queues replies with push, calls resolve and then reads the recorded
 * bodies, so replies have to be queued before the call and in the order the model is to give them.
 * Server, client, registry and executor are shared through one fixture, and some tests swap in an
 * executor of their own. The reply and context tests need none of that and call the parsing and
 * building functions directly.
 */
#include "SettlingFixture.h"

#include <agent/llm/LLMClient.h>
#include <agent/llm/tests/TransportFixture.h>
#include <agent/routing/LlmClientAdapter.h>
#include <agent/routing/ToolAdapters.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolRegistry.h>
#include <agent/settling/SituationResolver.h>
#include <project/PLC_Project.h>

#include <PrintQt.h>

#include <QJsonDocument>

using namespace AgentV2;

namespace {

// A reply body and the arguments of a tool call are both strings in the script, so an object has
// to pass through here before it can be put into either.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The message becomes the sole entry of choices, and the text of the whole goes under body.
// Failure cases push other keys instead, such as status, drop or stall_ms.
QJsonObject replyWith(const QJsonObject &message)
{
    return {{"body", compact({{"choices", QJsonArray{QJsonObject{{"message", message}}}}})}};
}

QJsonObject contentReply(const QString &content)
{
    return replyWith({{"role", "assistant"}, {"content", content}});
}

// The arguments end up encoded twice: compact makes text of the object, and that text is escaped
// again when the body is serialised. An object {"path":"PLC_0"} thus travels as
// "{\"path\":\"PLC_0\"}", the string form that the tool call parser reads.
QJsonObject call(const QString &id, const QString &name, const QJsonObject &arguments)
{
    return {{"id", id}, {"type", "function"}, {"function", QJsonObject{{"name", name}, {"arguments", compact(arguments)}}}};
}

// Content is present but empty, so nothing in such a reply can be read as a decision and the
// resolver has to act on the calls.
QJsonObject toolReply(const QJsonArray &calls)
{
    return replyWith({{"role", "assistant"}, {"content", ""}, {"tool_calls", calls}});
}

// Ends the resolve in tests that are about the probes. The first test compares its three values
// literally, so both have to change together.
const char kRoute[] = R"({"dispatch":"intent_route","brief":"edit Motor","notes":"PLC_0 only"})";

// The scripted server's settings, the agent logs and the token file of TransportFixture, beside the project.
class ScriptedTransport : public TransportFixture
{
public:
    using TransportFixture::SetUp;
    using TransportFixture::TearDown;
    using TransportFixture::server;
    using TransportFixture::conversationLines;

private:
    // GoogleTest leaves TestBody pure virtual, and this class has to be instantiable as a plain
    // member of SituationTest. The using lines above make the members reachable there, because
    // GoogleTest calls SetUp and TearDown on the running fixture and not on a member of it.
    void TestBody() override {}
};

// The auxiliary model behind the adapter, the tool registry and the executor
// of a chat over a real project with PLC_0 and its function block Motor.
class SituationTest : public SettlingFixture
{
protected:
    // The base fixture goes first because the project is dereferenced further down, and the
    // transport is set up before the client gets its settings.
    void SetUp() override
    {
        SettlingFixture::SetUp();
        transport.SetUp();
        // The first test looks up its log lines under this same id.
        client.setConversationId("situation");
        client.setApiKey("k");
        model.setClient(&client);
        // Differs from the "kestrel-aux" that resolve passes, so the model field of a request
        // shows which of the two names was used.
        model.setModel("kestrel-main");
        // Kept so that tests can switch its online and simulating flags and count its blocks after
        // a run.
        plc = addPlc(*project, "PLC_0");
        addBlock(plc->getFBs(), "Motor", 1);
        executor.setToolRegistry(&registry);
        executor.toolContext()->setProjectMag(project.get());
    }
    void TearDown() override
    {
        // The executor is a member and lives until the fixture is destroyed, so the bare project
        // pointer is taken back before the base fixture tears down. The rest mirrors the order of
        // SetUp in reverse.
        executor.toolContext()->setProjectMag(nullptr);
        transport.TearDown();
        SettlingFixture::TearDown();
    }
    ScriptedHttpServer &server() { return transport.server; }
    // Fixes the auxiliary model name and the fixture's adapters. Tests that leave out or replace
    // one of these call SituationResolver::resolve themselves.
    SituationResult resolve(const TurnInput &input, InteractionMode mode = AgentMode)
    {
        return SituationResolver::resolve(&model, "kestrel-aux", &registryAdapter, &executorAdapter, input, mode);
    }
    // Reads the recorded requests anew on each call, in the order sent and across all resolves of
    // the test so far. A body that isn't a JSON object comes back as an empty object, so it shows
    // up as missing keys in the expectations.
    QList<QJsonObject> bodies()
    {
        QList<QJsonObject> list;
        for (const QJsonObject &request : server().requests())
            list << QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
        return list;
    }

    ScriptedTransport transport;
    LLMClient client;
    LlmClientAdapter model;
    ToolRegistry registry;
    ToolExecutor executor;
    // Declared after the registry and the executor whose addresses they take: members are built in
    // this order and destroyed in reverse, so neither adapter outlives its target.
    ToolRegistryAdapter registryAdapter{&registry};
    ToolExecutorAdapter executorAdapter{&executor};
    PLC_Project *plc = nullptr;
};

// The turn's executor, with what the resolver told it beside each batch.
class RecordingExecutor : public IToolExecutor
{
public:
    explicit RecordingExecutor(IToolExecutor *executor) : m_executor(executor) {}
    // Notes the batch before passing it on unchanged. Contexts grows by one per batch and names by
    // one per call, so the size of contexts tells how often the resolver went to the executor.
    QList<ToolCallResult> executeCalls(const QList<ToolCall> &calls, const ToolExecutionContext &context) override
    {
        contexts << context;
        for (const ToolCall &call : calls)
            names << call.name;
        return m_executor->executeCalls(calls, context);
    }
    QList<ToolExecutionContext> contexts;
    QStringList names;

private:
    // Borrowed, so the wrapped executor has to outlive this object.
    IToolExecutor *m_executor;
};

// A schema without function.name yields an empty string and isn't skipped, so count and order of
// the result match the array that was sent.
QStringList toolNames(const QJsonArray &schemas)
{
    QStringList names;
    for (const QJsonValue &schema : schemas)
        names << schema.toObject().value("function").toObject().value("name").toString();
    return names;
}

} // namespace

// One batch mixes three outcomes: Write is refused as not whitelisted, "glob" runs in spite of its
// lower case, and SearchAttachDoc is refused because the turn has no attachments. The second reply
// wraps the decision in a code fence, which the resolver has to see through.
TEST_F(SituationTest, ADecisionAfterOneProbeBatch)
{
    ASSERT_TRUE(server().push(toolReply({call("c1", "Write", {{"path", "PLC_0/FB/Motor"}, {"content", "x"}}),
                                         call("c2", "glob", {{"path", "PLC_0/FB"}}),
                                         call("c3", "SearchAttachDoc", {{"query", "io"}})})));
    ASSERT_TRUE(server().push(contentReply(QString("```json\n") + kRoute + "\n```")));
    const SituationResult result = resolve(turn("change [@PLC_0/FB/Motor] a bit"));

    ASSERT_FALSE(result.degraded) << qPrintable(result.degradeReason);
    EXPECT_EQ(result.decision.dispatch, "intent_route");
    EXPECT_EQ(result.decision.brief, "edit Motor");
    EXPECT_EQ(result.decision.notes, "PLC_0 only");
    const QList<QJsonObject> sent = bodies();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].value("model").toString(), "kestrel-aux");
    // The default of true makes an absent key fail as well, so the request has to say false
    // outright.
    EXPECT_FALSE(sent[0].value("stream").toBool(true));
    EXPECT_EQ(sent[0].value("tool_choice").toString(), "auto");
    EXPECT_EQ(toolNames(sent[0].value("tools").toArray()), (QStringList{"Glob", "ListCatalog", "ListEipEds", "SearchManual"}))
        << "the whitelist without attachments, in the registry's order";
    const QJsonArray first = sent[0].value("messages").toArray();
    ASSERT_EQ(first.size(), 2);
    // The user message is itself JSON text. With no extras on the turn, user_text is its one key.
    EXPECT_EQ(first[1].toObject().value("content").toString(), R"({"user_text":"change [@PLC_0/FB/Motor] a bit"})");

    const QJsonArray second = sent[1].value("messages").toArray();
    // Six is the two opening messages, the assistant message repeated with its three calls, and
    // one tool answer for each call. The answers are matched by tool_call_id, since their order
    // c1, c3, c2 differs from the order of the calls.
    ASSERT_EQ(second.size(), 6);
    EXPECT_EQ(second[2].toObject().value("tool_calls").toArray().size(), 3);
    EXPECT_EQ(second[3].toObject(), (QJsonObject{{"role", "tool"}, {"tool_call_id", "c1"}, {"content", R"({"ok":false,"error":"tool_not_allowed"})"}}));
    EXPECT_EQ(second[4].toObject().value("tool_call_id").toString(), "c3") << "refused calls come first";
    EXPECT_EQ(second[4].toObject().value("content").toString(), R"({"ok":false,"error":"tool_not_allowed"})");
    const QString globbed = second[5].toObject().value("content").toString();
    EXPECT_EQ(second[5].toObject().value("tool_call_id").toString(), "c2");
    EXPECT_TRUE(globbed.contains("PLC_0/FB/Motor")) << qPrintable(globbed);
    EXPECT_EQ(plc->getFBs()->blocks().size(), 1);
    const QList<QJsonObject> log = transport.conversationLines("situation");
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QJsonObject &line) {
        return line.value("purpose").toString() == "situation_resolve";
    }));
}

// Read-only mode, a simulating PLC and ChatMode are combined here to show that a reading probe
// still runs, while Delete and Command are turned down before they get to the executor.
TEST_F(SituationTest, ProbesOfAReadOnlyTurnUnderASimulatingPlcGoThroughTheTurnsExecutor)
{
    registry.setReadOnlyMode(true);
    plc->online = true;
    plc->simulating = true;
    // Naming an attachment is enough to widen the tool list by the three attachment tools. The
    // file need not exist, as no scripted call opens it.
    const QJsonObject attached{{"attached_files", QJsonArray{QJsonObject{{"path", "/nowhere/io.xlsx"}}}}};
    ASSERT_TRUE(server().push(toolReply({call("c1", "GLOB", {{"path", "PLC_0/FB"}}),
                                         call("c2", "Delete", {{"path", "PLC_0/FB/Motor"}}),
                                         call("c3", "Command", {{"action", "hmi_interact"}})})));
    ASSERT_TRUE(server().push(contentReply(R"({"dispatch":"direct_answer","reply":"Motor is there."})")));
    // Wraps the fixture's adapter, so Glob really runs against the project while the test sees
    // what was handed over.
    RecordingExecutor turnExecutor(&executorAdapter);
    const SituationResult result = SituationResolver::resolve(&model, "kestrel-aux", &registryAdapter, &turnExecutor,
                                                              turn("is Motor there?", attached), ChatMode);

    ASSERT_FALSE(result.degraded) << qPrintable(result.degradeReason);
    EXPECT_EQ(result.decision.reply, "Motor is there.");
    const QList<QJsonObject> sent = bodies();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(toolNames(sent[0].value("tools").toArray()),
              (QStringList{"Glob", "ListCatalog", "ListEipEds", "SearchManual", "ListAttachFolder", "ViewAttachImage",
                           "SearchAttachDoc"}));
    const QJsonArray messages = sent[1].value("messages").toArray();
    ASSERT_EQ(messages.size(), 6);
    EXPECT_EQ(messages[3].toObject().value("content").toString(), R"({"ok":false,"error":"tool_not_allowed"})");
    EXPECT_EQ(messages[4].toObject().value("content").toString(), R"({"ok":false,"error":"tool_not_allowed"})");
    EXPECT_TRUE(messages[5].toObject().value("content").toString().contains("PLC_0/FB/Motor"))
        << "reads run while the PLC simulates";
    ASSERT_EQ(plc->getFBs()->blocks().size(), 1) << "nothing was deleted";
    // Three calls were asked for but one batch with one name arrives, which shows that refused
    // calls are not passed on. The name has changed from "GLOB" to the registry's spelling "Glob".
    ASSERT_EQ(turnExecutor.contexts.size(), 1);
    // The ChatMode passed to resolve is expected to arrive as 0, together with the plain text of
    // the turn.
    EXPECT_EQ(turnExecutor.contexts[0].mode, 0);
    EXPECT_EQ(turnExecutor.contexts[0].userPlainText, "is Motor there?");
    EXPECT_EQ(turnExecutor.names, QStringList{"Glob"});
    // The resolve has to leave the registry's mode as it found it, because the same registry
    // serves the turn.
    EXPECT_TRUE(registry.readOnlyMode());
}

// Each of the four replies asks for one more probe, and none holds a decision. The ids and
// keywords differ from batch to batch, so the end can't come from a repeated call being
// recognised.
TEST_F(SituationTest, TheCapsHoldAgainstAModelThatKeepsProbing)
{
    for (int batch = 0; batch < 4; ++batch)
        ASSERT_TRUE(server().push(toolReply({call(QString("b%1").arg(batch), "ListCatalog", {{"keyword", QString("k%1").arg(batch)}})})));
    const SituationResult capped = resolve(turn("what timers are there?"));
    EXPECT_TRUE(capped.degraded);
    EXPECT_EQ(capped.degradeReason, "situation_tool_batch_cap");
    const QList<QJsonObject> sent = bodies();
    ASSERT_EQ(sent.size(), 4);
    // Two opening messages plus an assistant message and a tool answer for each of three batches
    // make 8. The fourth reply is received, but its call leads to the degraded result and to no
    // fifth request.
    EXPECT_EQ(sent[3].value("messages").toArray().size(), 2 + 3 * 2) << "three batches ran, the fourth did not";
}

// The two replies are invalid in different ways: the first is proper JSON with a dispatch outside
// the accepted set, the second is prose. Either counts as a format error, and after the second one
// the decision has to be empty.
TEST_F(SituationTest, OneFormatRetryThenTheParseFails)
{
    ASSERT_TRUE(server().push(contentReply(R"({"dispatch":"probe"})")));
    ASSERT_TRUE(server().push(contentReply("I think it is about Motor.")));
    const SituationResult failed = resolve(turn("Motor?"));
    EXPECT_TRUE(failed.degraded);
    EXPECT_EQ(failed.degradeReason, "situation_parse_failed");
    EXPECT_TRUE(failed.decision.dispatch.isEmpty());
    const QList<QJsonObject> sent = bodies();
    ASSERT_EQ(sent.size(), 2);
    const QJsonArray retry = sent[1].value("messages").toArray();
    // The two opening messages and the correction make three. Repeating the invalid reply as an
    // assistant message would make four.
    ASSERT_EQ(retry.size(), 3) << "the invalid reply is not sent back";
    EXPECT_EQ(retry[2].toObject(), (QJsonObject{{"role", "user"}, {"content", "Previous reply was not a valid situation JSON. Reply with one JSON object only, no markdown."}}));
}

// Covers the ways to fail without a decision. In the first four calls one part is missing each
// time, and a model name of two spaces counts as missing; these have to end before a request is
// sent. After that, push and resolve alternate, one scripted failure for the call that follows it.
TEST_F(SituationTest, FailuresDegradeSoftly)
{
    TurnInput input = turn("Motor?");
    EXPECT_EQ(SituationResolver::resolve(&model, "  ", &registryAdapter, &executorAdapter, input, AgentMode).degradeReason,
              "situation_aux_unavailable");
    EXPECT_EQ(SituationResolver::resolve(nullptr, "aux", &registryAdapter, &executorAdapter, input, AgentMode).degradeReason,
              "situation_aux_unavailable");
    EXPECT_EQ(SituationResolver::resolve(&model, "aux", nullptr, &executorAdapter, input, AgentMode).degradeReason,
              "situation_aux_unavailable");
    EXPECT_EQ(SituationResolver::resolve(&model, "aux", &registryAdapter, nullptr, input, AgentMode).degradeReason,
              "situation_aux_unavailable");
    EXPECT_TRUE(server().requests().isEmpty()) << "nothing is sent";

    // The error code in the body decides the reason here: a 429 with insufficient_quota is
    // reported as quota_exhausted and not as http_error.
    ASSERT_TRUE(server().push({{"status", 429}, {"body", R"({"error":{"code":"insufficient_quota","message":"quota"}})"}}));
    EXPECT_EQ(resolve(input).degradeReason, "quota_exhausted");
    ASSERT_TRUE(server().push({{"drop", true}}));
    const SituationResult dropped = resolve(input);
    EXPECT_TRUE(dropped.degraded);
    EXPECT_EQ(dropped.degradeReason, "http_error") << "the transport's own code";

    // 400 ms against a stall of 3000 ms leaves a wide margin on a slow machine. This case comes
    // last because the options stay on the shared client and would shorten the cases after it.
    LlmRequestOptions quick;
    quick.timeoutMs = 400;
    client.setRequestOptions(quick);
    ASSERT_TRUE(server().push({{"stall_ms", 3000}}));
    EXPECT_EQ(resolve(input).degradeReason, "timeout") << "a stalled model ends the resolve, not the turn";
}

TEST_F(SituationTest, ALongProbeResultIsCut)
{
    // Answers each call with 5000 characters without touching the project, so the length is known
    // exactly.
    struct LongAnswers : IToolExecutor
    {
        QList<ToolCallResult> executeCalls(const QList<ToolCall> &calls, const ToolExecutionContext &) override
        {
            QList<ToolCallResult> results;
            for (const ToolCall &call : calls)
                results.append({call.id, call.name, call.arguments, QString(5000, 'g'), true});
            return results;
        }
    } longAnswers;
    ASSERT_TRUE(server().push(toolReply({call("g1", "Glob", {{"path", "PLC_0"}})})));
    ASSERT_TRUE(server().push(contentReply(kRoute)));
    ASSERT_FALSE(SituationResolver::resolve(&model, "aux", &registryAdapter, &longAnswers, turn("x"), AgentMode).degraded);
    // value(1) gives an empty object when there was no second request, so the size check below
    // fails cleanly where an index would run out of range.
    const QJsonArray messages = bodies().value(1).value("messages").toArray();
    ASSERT_EQ(messages.size(), 4);
    // Of the 5000 characters 4096 remain, and the marker is added on top of them, so the message
    // is slightly longer than the limit itself.
    EXPECT_EQ(messages[3].toObject().value("content").toString(), QString(4096, 'g') + "\n…[truncated]");
}

TEST_F(SituationTest, ACallTheExecutorLeftUnansweredStillGetsAnAnswer)
{
    // Returns no result at all for the call it is given, as opposed to a result that reports
    // failure.
    struct Silent : IToolExecutor
    {
        QList<ToolCallResult> executeCalls(const QList<ToolCall> &, const ToolExecutionContext &) override { return {}; }
    } silent;
    ASSERT_TRUE(server().push(toolReply({call("s1", "Glob", {{"path", "PLC_0"}})})));
    ASSERT_TRUE(server().push(contentReply(kRoute)));
    ASSERT_FALSE(SituationResolver::resolve(&model, "aux", &registryAdapter, &silent, turn("x"), AgentMode).degraded);
    const QJsonArray messages = bodies().value(1).value("messages").toArray();
    ASSERT_EQ(messages.size(), 4);
    // The chat protocol wants a tool message for each call id of the assistant message before it,
    // so the resolver has to fill the gap with an error of its own.
    EXPECT_EQ(messages[3].toObject(),
              (QJsonObject{{"role", "tool"}, {"tool_call_id", "s1"}, {"content", R"({"ok":false,"error":"tool_not_executed"})"}}));
}

// Each case pairs a raw reply with the dispatch to be read from it. Accepted values are trimmed
// and lower-cased, as " clarify " and "Intent_Route" show, and text around the object is ignored.
TEST(SituationReplies, TheSituationObjectOfAReply)
{
    struct Case
    {
        const char *name;
        QString reply;
        bool valid;
        QString dispatch;
    };
    const Case cases[] = {
        {"a fenced object with a mixed-case dispatch", "```json\n{\"dispatch\":\"Intent_Route\"}\n```  ", true, "intent_route"},
        {"prose around one object", "Here it is: {\"dispatch\":\" clarify \",\"next_ask\":\"Which PLC?\"} done", true, "clarify"},
        {"of two objects between prose the first", "{\"dispatch\":\"blocked\"} and {\"dispatch\":\"clarify\"}", true, "blocked"},
        {"a dispatch outside the five", R"({"dispatch":"probe"})", false, ""},
        {"no object at all", "intent_route", false, ""},
        {"an object inside an array is found by its braces", R"([{"dispatch":"blocked"}])", true, "blocked"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SituationDecision decision;
        // Filled beforehand to show that a failed parse clears the decision and doesn't leave old
        // values in it.
        decision.brief = "stale";
        EXPECT_EQ(SituationResolver::parseDecision(c.reply, &decision), c.valid);
        EXPECT_EQ(decision.dispatch, c.dispatch);
        if (!c.valid) {
            EXPECT_TRUE(decision.brief.isEmpty());
        }
    }

    SituationDecision gate;
    // The camel-case keys createKind and gateMode are read too, and their values are lower-cased.
    // Of the three choices the blank one and the number drop out. A string isn't taken for a bool,
    // so "yes" leaves the flag false.
    ASSERT_TRUE(SituationResolver::parseDecision(
        R"({"dispatch":"ui_gate","createKind":"PLC","gateMode":"Create","choices":["PLC_0","  ",3],"drop_manifest":"yes"})", &gate));
    EXPECT_EQ(gate.createKind, "plc");
    EXPECT_EQ(gate.gateMode, "create");
    EXPECT_EQ(gate.choices, QStringList{"PLC_0"});
    EXPECT_FALSE(gate.dropManifest) << "not a bool";
    // With both spellings present, a create_kind of blanks doesn't hide createKind, so "hmi" is
    // used.
    ASSERT_TRUE(SituationResolver::parseDecision(
        R"({"dispatch":"ui_gate","create_kind":"  ","createKind":"hmi","gate_mode":"pick","drop_manifest":true})", &gate));
    EXPECT_EQ(gate.createKind, "hmi");
    EXPECT_EQ(gate.gateMode, "pick");
    EXPECT_TRUE(gate.dropManifest);
}

// Of five entries three survive: the string and the function without a name are skipped. Name and
// arguments may also stand directly on the entry without a function object, and names and ids are
// trimmed.
TEST(SituationReplies, ToolCallsOfAReply)
{
    const QJsonArray calls{
        QJsonObject{{"function", QJsonObject{{"name", "Glob"}, {"arguments", R"({"path":"PLC_0"})"}}}},
        "not an object",
        QJsonObject{{"function", QJsonObject{{"arguments", "{}"}}}},
        QJsonObject{{"name", " ListCatalog "}, {"arguments", R"({"keyword":"TON"})"}},
        QJsonObject{{"id", " x9 "}, {"function", QJsonObject{{"name", "SearchManual"}, {"arguments", QJsonObject{{"query", "a"}}}}}},
    };
    const QList<ToolCall> parsed = SituationResolver::parseToolCalls(calls);
    ASSERT_EQ(parsed.size(), 3);
    EXPECT_EQ(parsed[0].id, "situation_call_0");
    EXPECT_EQ(parsed[0].arguments, R"({"path":"PLC_0"})");
    // ListCatalog is the fourth entry but the second one accepted, so a made-up id counts the
    // accepted calls and not the positions in the array.
    EXPECT_EQ(parsed[1].id, "situation_call_1");
    EXPECT_EQ(parsed[1].name, "ListCatalog");
    EXPECT_EQ(parsed[1].arguments, R"({"keyword":"TON"})");
    EXPECT_EQ(parsed[2].id, "x9");
    EXPECT_EQ(parsed[2].arguments, "{}") << "an object as arguments reads as empty";
    // Writing a call back adds the type and the made-up id, both absent from the input, so that
    // the tool answer has an id to refer to.
    const QJsonObject written{{"id", "situation_call_0"}, {"type", "function"},
                              {"function", QJsonObject{{"name", "Glob"}, {"arguments", R"({"path":"PLC_0"})"}}}};
    EXPECT_EQ(SituationResolver::toolCallsJson({parsed[0]}), QJsonArray{written});
}

TEST(SituationContext, BudgetsOfTheTurnContext)
{
    // Parses the built text back into an object, so the expectations compare values without
    // depending on spacing or key order.
    auto contextOf = [](const QJsonObject &report, const QJsonObject &more = {}) {
        TurnInput input;
        input.text = "go on";
        input.extras = more;
        input.extras.insert("prior_outcome_report", report);
        return QJsonDocument::fromJson(SituationResolver::buildTurnContext(input).toUtf8()).object();
    };
    // One request of 12000 characters is cut to 1500 although it is alone in the list. Shortening
    // isn't omission, so no count of omitted requests appears.
    const QJsonObject one = contextOf({{"user_requests", QJsonArray{QJsonObject{{"turn", 1}, {"text", QString(12000, 'a')}}}}});
    const QJsonArray kept = one.value("prior_outcome_report").toObject().value("user_requests").toArray();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].toObject().value("text").toString().size(), 1500);
    EXPECT_FALSE(one.value("prior_outcome_report").toObject().contains("user_requests_omitted_older"));

    // At 1500 characters each, six requests take 9000 and a seventh would make 10500, over the
    // budget of 10000. The newest are kept, turns 3 to 8, and the two older ones are reported as a
    // number.
    QJsonArray eight;
    for (int i = 1; i <= 8; ++i)
        eight.append(QJsonObject{{"turn", i}, {"text", QString(4000, QChar('0' + i))}});
    const QJsonObject report = contextOf({{"user_requests", eight}}).value("prior_outcome_report").toObject();
    const QJsonArray six = report.value("user_requests").toArray();
    ASSERT_EQ(six.size(), 6);
    EXPECT_EQ(six.first().toObject().value("turn").toInt(), 3) << "oldest first";
    EXPECT_EQ(six.last().toObject().value("turn").toInt(), 8);
    EXPECT_EQ(report.value("user_requests_omitted_older").toInt(), 2);
    EXPECT_EQ(report.value("user_requests_budget_chars").toInt(), 10000);

    // The two unusable entries at the front take up no place: 40 paths remain of the 50 good ones,
    // beginning with F0 and stripped of their blanks. The distilled request has its own limit and
    // shrinks from 900 to 800.
    QJsonArray artifacts{"not an object", QJsonObject{{"path", "  "}}};
    for (int i = 0; i < 50; ++i)
        artifacts.append(QJsonObject{{"path", QString(" PLC_0/FB/F%1 ").arg(i)}});
    const QJsonObject paths = contextOf({{"artifacts", artifacts}, {"distilled_request", QString(900, 'd')}})
                                  .value("prior_outcome_report").toObject();
    EXPECT_EQ(paths.value("artifact_paths").toArray().size(), 40);
    EXPECT_EQ(paths.value("artifact_paths").toArray().first().toString(), "PLC_0/FB/F0");
    EXPECT_EQ(paths.value("distilled_request").toString().size(), 800);

    // Core wins over text when both are given. An attachment's name comes from path, name or
    // local_path, reduced to the file name, and the second io.xlsx is dropped as a duplicate. The
    // entry with nothing but a turn and the bare number 7 add nothing to the list.
    const QJsonObject attachments = contextOf(
        {{"user_requests", QJsonArray{QJsonObject{{"core", " core "}, {"text", "long text"},
                                                  {"attached_files", QJsonArray{QJsonObject{{"path", "/a/io.xlsx"}},
                                                                                QJsonObject{{"name", "io.xlsx"}},
                                                                                QJsonObject{{"local_path", "/b/Spec.pdf"}}}}},
                                      QJsonObject{{"turn", 0}}, 7}}});
    EXPECT_EQ(attachments.value("prior_outcome_report").toObject().value("user_requests").toArray(),
              (QJsonArray{QJsonObject{{"text", "core"}, {"attachments", QJsonArray{"io.xlsx", "Spec.pdf"}}}}));

    // An unknown key of the report is dropped, but the emptied report itself stays in the context.
    // The empty frame_paths array is left out, while ide_context passes through unchanged.
    const QJsonObject others = contextOf({{"other", 1}}, {{"frame_paths", QJsonArray()}, {"ide_context", QJsonObject{{"project_plcs", QJsonArray{"PLC_0"}}}}});
    EXPECT_EQ(others, (QJsonObject{{"user_text", "go on"}, {"prior_outcome_report", QJsonObject()},
                                   {"ide_context", QJsonObject{{"project_plcs", QJsonArray{"PLC_0"}}}}}));
    // A frame_paths that is a string and not an array is left out as well, without spoiling the
    // rest of the context.
    TurnInput notArray;
    notArray.text = "x";
    notArray.extras.insert("frame_paths", "PLC_0/Main");
    EXPECT_EQ(SituationResolver::buildTurnContext(notArray), R"({"user_text":"x"})");
}

// Uses the base fixture, since no server or tools are involved. The language line has to come
// first, and neither the section heading of the file nor its note to human readers may reach the
// model.
TEST_F(SettlingFixture, TheSystemPromptSectionOfTheShippedFile)
{
    const QString prompt = SituationResolver::loadSystemPrompt();
    EXPECT_TRUE(prompt.startsWith("[Reply language: English — highest priority]")) << qPrintable(prompt.left(100));
    EXPECT_FALSE(prompt.contains("## system_prompt"));
    EXPECT_FALSE(prompt.contains("Only the section below is sent to the model."));
}
