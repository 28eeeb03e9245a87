/*
 * Drives the intent router against a scripted HTTP server that plays the auxiliary model, and
 * checks what is sent, how replies become skill ids and how failures end a turn. Replies are
 * queued before route() is called, because that call waits until it has an answer or gives up. A
 * request runs from the router through the client adapter to the server, whose request list then
 * tells how often the model was asked. Where no model is set, or a diagnosis hint settles the
 * matter, the skills are found without a request. The last tests call static helpers directly.
 */
#include "RoutingFixture.h"

#include <agent/ChartNestedLoopGuard.h>
#include <agent/llm/LLMClient.h>
#include <agent/routing/LlmClientAdapter.h>
#include <agent/routing/AuxPrompts.h>
#include <agent/util/IntentExtractRoutingLoader.h>
#include <agent/routing/IntentSkillRouter.h>

#include <PrintQt.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTimer>

using namespace AgentV2;

namespace {

// Paths travel inside the extras under "frame_paths"; without paths the key is left out rather
// than set to an empty array.
TurnInput turn(const QString &text, const QStringList &framePaths = {}, const QJsonObject &extras = {})
{
    TurnInput input;
    input.text = text;
    input.plainText = text;
    input.extras = extras;
    if (!framePaths.isEmpty())
        input.extras.insert("frame_paths", QJsonArray::fromStringList(framePaths));
    return input;
}

// The auxiliary model: a client of the scripted server behind the adapter.
struct AuxModel
{
    AuxModel()
    {
        // The id names the conversation log that the first test reads back with
        // conversationLines("route").
        client.setConversationId("route");
        client.setApiKey("k");
        adapter.setClient(&client);
        // Differs from the "kestrel-aux" given to the router, so the model name in the sent body
        // shows which of the two settings won.
        adapter.setModel("kestrel-main");
    }
    // Declared before the adapter that points to it, so it is destroyed after the adapter.
    LLMClient client;
    LlmClientAdapter adapter;
};

// Keeps the requests the router hands to the model.
class RecordingModel : public ILlmClient
{
public:
    explicit RecordingModel(ILlmClient *model) : m_model(model)
    {
        // The router listens to this object, not to the wrapped model, so the reply has to be
        // passed on or the router would not hear it.
        connect(model, &ILlmClient::responseReady, this, &ILlmClient::responseReady);
    }
    void sendRequest(const LlmRequest &request) override
    {
        // Kept before it is forwarded, so that a request counts even if the model answers at once.
        requests << request;
        m_model->sendRequest(request);
    }
    void cancel() override {}
    QString baseUrl() const override { return m_model->baseUrl(); }
    QList<LlmRequest> requests;

private:
    ILlmClient *m_model;
};

// The candidate's score is on a scale where 75 is valid, unlike the confidence of 0.9; both are
// expected back unchanged.
const char kStartStop[] =
    R"({"distilled_request":"Add a start/stop FB","skills":["st-edit"],"confidence":0.9,"plc_candidates":[{"name":"PLC_0","score":75}]})";

} // namespace

TEST_F(ScriptedRouting, TheRoadOfARoutedRequest)
{
    ASSERT_TRUE(server.push(completionReply(kStartStop)));
    AuxModel model;
    RecordingModel recorder(&model.adapter);
    IntentSkillRouter router(&skills, SkillRouterConfig());
    router.setLlm(&recorder, " kestrel-aux ");
    // The IDE context must appear in the JSON part of the user message.
    QJsonObject extras{{"ide_context", QJsonObject{{"project_plcs", QJsonArray{"PLC_0"}}}}};
    const SkillRouteResult result = router.route(turn("Add a start/stop FB [@PLC_0/Main]", {}, extras), AgentMode);

    ASSERT_EQ(recorder.requests.size(), 1);
    const LlmRequest &sent = recorder.requests.first();
    // Routing asks for a text answer: no tools, no streaming and no options of its own, with a
    // purpose that is found again in the log.
    EXPECT_TRUE(sent.tools.isEmpty());
    EXPECT_EQ(sent.toolChoice, "none");
    EXPECT_FALSE(sent.stream);
    EXPECT_EQ(sent.purpose, "intent_route");
    EXPECT_FALSE(sent.hasOptions);
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(server.requests().first().value("body").toString().toUtf8()).object();
    // The router's " kestrel-aux " arrives trimmed and replaces the adapter's "kestrel-main".
    EXPECT_EQ(body.value("model").toString(), "kestrel-aux");
    EXPECT_FALSE(body.value("stream").toBool(true));
    EXPECT_FALSE(body.contains("tools"));
    const QJsonArray messages = body.value("messages").toArray();
    ASSERT_EQ(messages.size(), 2);
    const QString system = messageText(messages[0].toObject().value("content"));
    EXPECT_EQ(messages[0].toObject().value("role").toString(), "system");
    // The system message has three parts in fixed order, parted by blank lines: the loaded prompt,
    // the candidate list and the JSON output rules. The candidates start with attach-doc and
    // include st-edit, while fb-design is not offered.
    EXPECT_TRUE(system.startsWith(IntentExtractRoutingLoader::systemPrompt() + "\n\n[Candidates]\n- attach-doc: "));
    EXPECT_TRUE(system.contains("\n- st-edit: ")) << qPrintable(system);
    EXPECT_FALSE(system.contains("- fb-design:"));
    EXPECT_TRUE(system.endsWith("\n\n" + jsonOutputDiscipline())) << qPrintable(system.right(200));
    const QJsonObject user = messages[1].toObject();
    EXPECT_EQ(user.value("role").toString(), "user");
    EXPECT_TRUE(user.value("content").isString()) << "never an image part";
    // The user message is compact JSON, a blank line and then the words as typed. The reference
    // [@PLC_0/Main] is cut from "user_text" but stays in the second part. QJsonObject sorts its
    // keys, which is why "ide_context" comes first and the text can be compared literally.
    EXPECT_EQ(user.value("content").toString(),
              R"({"ide_context":{"project_plcs":["PLC_0"]},"user_text":"Add a start/stop FB"})"
              "\n\nAdd a start/stop FB [@PLC_0/Main]");
    // The log holds other kinds of lines too, so the first one of type "request" is searched for.
    const QList<QJsonObject> log = conversationLines("route");
    const auto request = std::find_if(log.begin(), log.end(), [](const QJsonObject &line) {
        return line.value("type").toString() == "request";
    });
    ASSERT_NE(request, log.end());
    EXPECT_EQ(request->value("purpose").toString(), "intent_route");

    EXPECT_FALSE(result.route_failed);
    EXPECT_EQ(result.matched_skill_ids, QStringList{"st-edit"});
    // Tells that the model took part; a turn settled without it reports "rule".
    EXPECT_EQ(result.route_method, "rule+llm");
    EXPECT_DOUBLE_EQ(result.confidence, 0.9);
    EXPECT_EQ(result.intent.distilled_request, "Add a start/stop FB");
    ASSERT_EQ(result.intent.plc_candidates.size(), 1);
    EXPECT_EQ(result.intent.plc_candidates[0].name, "PLC_0");
    EXPECT_DOUBLE_EQ(result.intent.plc_candidates[0].score, 75);
    EXPECT_TRUE(result.use_minimal_tools);
    EXPECT_FALSE(result.suppress_tools);
}

TEST_F(ScriptedRouting, ThreeEmptyRepliesFailTheTurnAfterWaitsThatKeepTheWindowAlive)
{
    // One empty reply for each of the three default attempts; an empty reply is retried, not taken
    // as an answer.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(server.push(completionReply("")));
    AuxModel model;
    IntentSkillRouter router(&skills, SkillRouterConfig());
    router.setLlm(&model.adapter, "kestrel-aux");
    QElapsedTimer clock;
    QList<qint64> replies;
    // Times are taken as replies arrive, so the differences below hold the pause between attempts
    // plus the next request's own time.
    QObject::connect(&model.adapter, &ILlmClient::responseReady, [&](const LlmResponse &) { replies << clock.elapsed(); });
    int ticksInsideTheGuard = 0;
    QTimer ticker;
    // Counts just those ticks that fall inside the guard; a tick outside it adds 0.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticksInsideTheGuard += ChartNestedLoopGuard::depth() > 0; });
    ticker.start(100);
    clock.start();
    const SkillRouteResult result = router.route(turn("Add a start/stop FB"), AgentMode);
    ticker.stop();

    ASSERT_EQ(server.requests().size(), 3);
    ASSERT_EQ(replies.size(), 3);
    // The first pause is at least 2 s and stays under 4.5 s, the second is at least 5 s, so the
    // waits grow from one attempt to the next.
    EXPECT_GE(replies[1] - replies[0], 2000);
    EXPECT_LT(replies[1] - replies[0], 4500);
    EXPECT_GE(replies[2] - replies[1], 5000);
    // Pauses of 2 s and 5 s leave room for about 70 ticks of 100 ms; the limit of 50 allows for
    // some that come late.
    EXPECT_GT(ticksInsideTheGuard, 50) << "the GUI's event loop runs during the pauses";
    EXPECT_EQ(ChartNestedLoopGuard::depth(), 0);
    EXPECT_TRUE(result.route_failed);
    EXPECT_EQ(result.route_method, "llm_failed");
    EXPECT_TRUE(result.matched_skill_ids.isEmpty());
    EXPECT_EQ(result.error_code, "intent_route_failed");
    EXPECT_EQ(result.error_message,
              "Intent routing failed after 3 attempt(s) (Empty or unparseable model response.). This turn was aborted; "
              "no project changes were made. Check the auxiliary model / network and retry.");
}

TEST_F(ScriptedRouting, TheNumberOfAttemptsCanBeSet)
{
    const struct
    {
        // The value passed in, followed by the number of requests expected from it: 0 and -4 are
        // both raised to 1, so the model is asked at least once.
        int set;
        int requests;
    } cases[] = {{2, 2}, {0, 1}, {-4, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set);
        // The server is shared by the rows and keeps its request list, so each row counts from
        // where the last one ended.
        const int before = server.requests().size();
        for (int i = 0; i < c.requests; ++i)
            ASSERT_TRUE(server.push(completionReply("")));
        AuxModel model;
        IntentSkillRouter router(&skills, SkillRouterConfig());
        // A fresh router starts at three attempts, which the test of the empty replies relies on.
        EXPECT_EQ(router.maxAttempts(), 3);
        router.setLlm(&model.adapter, "kestrel-aux");
        router.setMaxAttempts(c.set);
        EXPECT_EQ(router.maxAttempts(), c.requests);
        const SkillRouteResult result = router.route(turn("Add a start/stop FB"), AgentMode);
        EXPECT_EQ(server.requests().size() - before, c.requests);
        EXPECT_TRUE(result.route_failed);
        EXPECT_TRUE(result.error_message.startsWith(QString("Intent routing failed after %1 attempt(s) ").arg(c.requests)))
            << result.error_message.toStdString();
    }
}

TEST_F(ScriptedRouting, AQuotaErrorFailsAtOnce)
{
    // One reply is enough: a used-up quota will not recover within a few seconds, so the router
    // gives up without a second attempt.
    ASSERT_TRUE(server.push({{"status", 429},
                             {"body", R"({"error":{"code":"insufficient_quota","message":"You exceeded your quota."}})"}}));
    AuxModel model;
    IntentSkillRouter router(&skills, SkillRouterConfig());
    router.setLlm(&model.adapter, "kestrel-aux");
    const SkillRouteResult result = router.route(turn("Add a start/stop FB"), AgentMode);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(result.route_failed);
    // Callers can tell this from the general "intent_route_failed", and the message names the
    // remedy instead of the number of attempts.
    EXPECT_EQ(result.error_code, "quota_exhausted");
    EXPECT_EQ(result.error_message, "Account token quota is exhausted. Please top up or switch API key.");
}

TEST_F(ScriptedRouting, RepliesOfTheModelValidatedAgainstTheSkills)
{
    struct Case
    {
        // Pushed in order before the turn; the number of requests is checked, so a reply that was
        // rejected and asked for again would show.
        QStringList replies;
        QString text;
        QStringList matched;
        int requests;
        bool manifestKept;
    };
    // The rows cover prose around the object, a code fence, and an id in other spelling, where
    // "ST_Edit" becomes "st-edit". From fb-design with st-edit only st-edit is left, and
    // project-optimize drops hardware-config beside it. With two objects in one reply the first
    // decides, so "revise" is ignored.
    const Case cases[] = {
        {{R"(Sure, here it is: {"distilled_request":"d","skills":["st-edit"]} Hope it helps.)"}, "Change the FB", {"st-edit"}, 1, true},
        {{"```json\n{\"skills\":[\"user-types\"]}\n```"}, "Make a struct", {"user-types"}, 1, true},
        {{R"({"skills":["teleport"]})"}, "Beam me up", {"teleport"}, 1, true},
        {{R"({"skills":["fb-design","st-edit"]})"}, "Design a FB", {"st-edit"}, 1, true},
        {{R"({"skills":["ST_Edit"]})"}, "Edit it", {"st-edit"}, 1, true},
        {{R"({"skills":["project-optimize","hardware-config"],"manifest":{"tasks":[{"id":"t1","task_fb":"FB_A"}],"main_calls":["FB_A"]}})"},
         "Optimise the project", {"project-optimize"}, 1, false},
        {{R"({"skills":["st-edit"]} and {"skills":["revise"]})"}, "Change the FB", {"st-edit"}, 1, true},
    };
    AuxModel model;
    IntentSkillRouter router(&skills, SkillRouterConfig());
    router.setLlm(&model.adapter, "kestrel-aux");
    int requestsBefore = 0;
    for (const Case &c : cases) {
        for (const QString &reply : c.replies)
            ASSERT_TRUE(server.push(completionReply(reply)));
        const SkillRouteResult result = router.route(turn(c.text), AgentMode);
        EXPECT_FALSE(result.route_failed) << qPrintable(c.replies.first());
        EXPECT_EQ(result.matched_skill_ids, c.matched) << qPrintable(c.replies.first());
        EXPECT_EQ(result.route_method, "rule+llm");
        EXPECT_EQ(server.requests().size() - requestsBefore, c.requests) << qPrintable(c.replies.first());
        // Holds main_calls to be empty in each row here: the one reply that carries the key is the
        // project-optimize row, and there the manifest is dropped.
        EXPECT_EQ(!result.intent.main_calls.isEmpty(), c.manifestKept && c.replies.first().contains("main_calls"));
        // The router and server live through the whole loop, so the count is taken anew for the
        // next row.
        requestsBefore = server.requests().size();
    }
}

TEST_F(ScriptedRouting, ADiagnosisHintRoutesToSimulationWithoutAsking)
{
    AuxModel model;
    IntentSkillRouter router(&skills, SkillRouterConfig());
    router.setLlm(&model.adapter, "kestrel-aux");
    // The hint is read trimmed and without regard to case. In the second row the outer hint is
    // blank, so the one nested in "diagnosis_context" is used.
    const QJsonObject hints[] = {
        {{"skill_hint", " Simulation "}},
        {{"skill_hint", ""}, {"diagnosis_context", QJsonObject{{"skill_hint", "SIMULATION"}}}},
    };
    for (const QJsonObject &extras : hints) {
        const SkillRouteResult result = router.route(turn("why does it stop", {}, extras), AgentMode);
        EXPECT_EQ(result.matched_skill_ids, QStringList{"simulation"});
        EXPECT_EQ(result.candidate_skill_ids, QStringList{"simulation"});
        EXPECT_EQ(result.intent.intent_skill_ids, QStringList{"simulation"});
        EXPECT_DOUBLE_EQ(result.confidence, 1.0);
        EXPECT_EQ(result.route_method, "diagnosis_context");
    }
    // No reply was queued, and no request was made: the hint is trusted with a confidence of 1.0
    // and the model is left out.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ShippedSkills, RoutingWithoutAModel)
{
    // No model is set on this router, so each row is decided by the words, the paths and the
    // shipped skills alone.
    IntentSkillRouter router(&skills, SkillRouterConfig());
    // A greeting goes to general-qa and suppresses tools. A turn that matches no skill, such as
    // "hint the cause", clears both flags, so the full tool set stays open to it. That row and
    // "history of PLC_0" begin with the letters of "hi" but must not pass as greetings.
    const std::tuple<QString, QStringList, QStringList, bool, bool> cases[] = {
        // text, frame paths, matched, use_minimal_tools, suppress_tools
        {"look at this", {"PLC_0/Main"}, {"main-wiring"}, true, false},
        {"hello", {}, {"general-qa"}, true, true},
        {"Hello!", {}, {"general-qa"}, true, true},
        {"modify the block", {"PLC_0/FB/A"}, {"st-edit"}, true, false},
        // The words of the shipped skills route a request without the model.
        {"Add a function block that counts parts", {}, {"st-edit"}, true, false},
        {"Set up Modbus TCP to the drive", {}, {"modbus-config"}, true, false},
        {QString::fromUtf8("在触摸屏上加一个画面"), {}, {"hmi-edit"}, true, false},
        {"hint the cause", {}, {}, false, false},
        {"history of PLC_0", {}, {}, false, false},
    };
    for (const auto &[text, paths, matched, minimal, suppress] : cases) {
        const SkillRouteResult result = router.route(turn(text, paths), AgentMode);
        EXPECT_EQ(result.matched_skill_ids, matched) << qPrintable(text);
        EXPECT_EQ(result.use_minimal_tools, minimal) << qPrintable(text);
        EXPECT_EQ(result.suppress_tools, suppress) << qPrintable(text);
        EXPECT_EQ(result.route_method, "rule");
    }
}

TEST_F(ScriptedRouting, AChangeWithASkillThatKeepsEveryToolClearsBothFlags)
{
    // The counterpart of the first test, where st-edit led to the minimal tool set:
    // project-optimize has to leave it off.
    ASSERT_TRUE(server.push(completionReply(R"({"skills":["project-optimize"]})")));
    AuxModel model;
    IntentSkillRouter router(&skills, SkillRouterConfig());
    router.setLlm(&model.adapter, "kestrel-aux");
    const SkillRouteResult result = router.route(turn("fix the whole project"), AgentMode);
    EXPECT_EQ(result.matched_skill_ids, QStringList{"project-optimize"});
    EXPECT_FALSE(result.use_minimal_tools);
    EXPECT_FALSE(result.suppress_tools);
}

TEST(IntentRouter, FramePathPriorities)
{
    // The attached path outranks the skills found so far. A monitor path turns {st-edit,
    // main-wiring, revise} into {simulation, revise}: the editing skills give way and revise
    // stays. An interrupt path removes hardware-config, unless the hardware configuration is
    // attached as well. An HMI path gives hmi-edit if the turn wants to write or hmi-edit was
    // already there, else hmi-preview.
    const std::tuple<QStringList, bool, QStringList, QStringList> cases[] = {
        // frame paths, write intent, ids before, ids after
        {{"PLC_0/Motor_1(FBMonitor)"}, false, {"st-edit", "main-wiring", "revise"}, {"simulation", "revise"}},
        {{"PLC_0/FB/Motor(FBMonitor)"}, false, {}, {"st-edit", "simulation"}},
        {{"PLC_0/Main", "PLC_0/FB/A"}, false, {"revise"}, {"st-edit", "main-wiring", "revise"}},
        {{"PLC_0/Main"}, false, {"st-edit"}, {"main-wiring"}},
        {{"PLC_0/IRQC/I0"}, false, {"hardware-config", "st-edit", "interrupt-config"}, {"interrupt-config"}},
        {{"PLC_0/IRQC/I0", "PLC_0/Hardwareconfig"}, false, {"hardware-config"}, {"interrupt-config", "hardware-config"}},
        {{"PLC_0/HMI/screens/Main"}, true, {"hmi-preview"}, {"hmi-edit"}},
        {{"PLC_0/HMI/screens/Main"}, false, {}, {"hmi-preview"}},
        {{"HMI_1/screens/Home"}, false, {"hmi-edit", "hmi-preview"}, {"hmi-edit"}},
        {{"PLC_0/Main", "PLC_0/plugins/EthernetIP_Master"}, false, {}, {"eip-config", "main-wiring"}},
        {{"PLC_0/Hardwareconfig"}, false, {"x"}, {"x"}},
        {{}, false, {"x"}, {"x"}},
    };
    for (const auto &[paths, write, before, after] : cases) {
        // The helper changes the list in place, so it works on a copy and the row's own list stays
        // as it was.
        QStringList ids = before;
        IntentSkillRouter::applyFramePathPriority(ids, paths, write);
        EXPECT_EQ(ids, after) << qPrintable(paths.join(","));
    }
}

TEST(IntentRouter, GreetingsAreWholeWords)
{
    // Blanks, case and a comma do not hide a greeting, as " Hi, there " shows, but the word must
    // end where the greeting ends: "byebye" is none. A greeting followed by a real request is none
    // either, or the request would be answered without tools.
    const std::pair<QString, bool> cases[] = {
        {"hello", true}, {" Hi, there ", true}, {"thanks a lot", true}, {QStringLiteral("你好"), true},
        {"hint the cause", false}, {"history of PLC_0", false}, {"byebye", false}, {"", false},
        {"hello, please rewrite the whole program", false},
    };
    for (const auto &[text, greeting] : cases)
        EXPECT_EQ(IntentSkillRouter::isGreeting(text), greeting) << qPrintable(text);
}

TEST(IntentRouter, RouteContextLeavesOutEmptyMembers)
{
    // Mixes values to be cleaned with values to be dropped: padded and repeated paths, a brief
    // that is too long, and an empty object and array.
    QJsonObject extras{{"user_plain", " see [[@PLC_0/Main]] "}, {"ide_context", QJsonObject()},
                       {"frame_paths", QJsonArray{" PLC_0/Main ", "", "PLC_0/Main"}},
                       {"situation_brief", QString(2500, 'b')}, {"execution_phase", " follow_up_revise "},
                       {"revision_targets", QJsonArray()}};
    TurnInput input;
    input.text = "ignored";
    input.extras = extras;
    const QJsonObject context = IntentSkillRouter::routeContextJson(input);
    // "user_plain" is preferred to the input's text, and its [[@PLC_0/Main]] reference and outer
    // blanks are cut away.
    EXPECT_EQ(context.value("user_text").toString(), "see");
    // Three entries shrink to one: the first is trimmed, the blank one is dropped and the third is
    // then a duplicate.
    EXPECT_EQ(context.value("frame_paths").toArray(), QJsonArray{"PLC_0/Main"});
    // The brief of 2500 characters is cut to 2000.
    EXPECT_EQ(context.value("situation_brief").toString().size(), 2000);
    EXPECT_EQ(context.value("execution_phase").toString(), "follow_up_revise");
    EXPECT_FALSE(context.contains("ide_context"));
    EXPECT_FALSE(context.contains("revision_targets"));
    // "user_text" is the exception to the rule: it is present even when empty.
    EXPECT_EQ(IntentSkillRouter::routeContextJson(TurnInput()), (QJsonObject{{"user_text", ""}}));
}
