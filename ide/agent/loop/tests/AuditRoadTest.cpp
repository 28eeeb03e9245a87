/*
 * Runs whole agent turns against a scripted server and checks how audits hold back tool calls,
 * plan advances and turn ends. A test queues the routing and main model replies in the order the
 * loop will ask for them, sets the audit verdicts on a separate route, submits, and then reads the
 * audit payloads, tool results and system notes. The queue must match the rounds one for one,
 * since a reply too many or too few shifts the later ones. AuditRoad supplies the wiring and the
 * readers for this.
 */
#include "LoopFixture.h"

#include <agent/hooks/HookRegistration.h>
#include <frames/AiFrameAccess.h>
#include <hardware/modbus/ModbusConfigOps.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <project/ProjectMag.h>

#include <PrintQt.h>

#include <QImage>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace AgentV2;

namespace {

// The base URL set in SetUp is this path without "/chat/completions". The same constant registers
// the verdicts and filters the requests, so the three have to agree.
const char *AuditPath = "/audit/v1/chat/completions";

// Real turns with the audit hooks registered as the runtime registers them with
// audits on: the audit and picture models answer on a path of their own of the
// scripted server, the main and routing models take its queue.
class AuditRoad : public LoopFixture
{
protected:
    // Set in the constructor so that it holds before LoopFixture::SetUp runs. With it the first
    // reply of a test's queue is the routing answer.
    AuditRoad() { routeWithModel = true; }

    void SetUp() override
    {
        LoopFixture::SetUp();
        // The lambda captures this fixture, which is why TearDown has to replace it before the
        // fixture goes away.
        ToolContext::setProjectFinder([this](const QObject *) -> ProjectMag * { return project.get(); });
        auditClient.setApiKey("k");
        auditClient.setConversationId("loop-audit");
        auditClient.setBaseUrl(server.url("/audit/v1"));
        auditLlm.setClient(&auditClient);
        HookServices services;
        services.toolRegistry = &registryAdapter;
        services.project = [this]() -> const ProjectMag * { return project.get(); };
        services.semanticAuditEnabled = true;
        // The hooks call the model through this pointer long after SetUp has returned, so the
        // adapter and its client are fixture members and not locals.
        services.auditClient = &auditLlm;
        services.auditModelId = "kestrel-audit";
        services.toolContext = context;
        registerHooks(hooks, services);
        AgentLoopSettings settings;
        // The switch and the model id are given twice, to the hooks' services above and to the
        // loop's settings here. Keep the pairs equal: a test compares the requested model with
        // this id.
        settings.semanticAuditEnabled = true;
        settings.auditModelId = "kestrel-audit";
        loop->setSettings(settings);
    }
    void TearDown() override
    {
        // Clears the finder first, while the fixture it captured still exists; otherwise a later
        // lookup would run a lambda with a dangling pointer.
        ToolContext::setProjectFinder({});
        LoopFixture::TearDown();
    }

    // The routing answer is JSON text inside an ordinary completion. The distilled text is worth
    // choosing with care, since it comes back as "distilled_request" in the audit payloads.
    static QJsonObject routedTo(const QString &skill, const QString &distilled)
    {
        return completionReply(QString::fromUtf8(QJsonDocument(QJsonObject{{"distilled_request", distilled},
                                                                           {"skills", QJsonArray{skill}},
                                                                           {"confidence", 0.9}})
                                                     .toJson(QJsonDocument::Compact)));
    }
    // The severity follows the flag, so a rejection made here is a blocking one.
    static QJsonObject verdict(bool aligned, const QStringList &issues = {})
    {
        return completionReply(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"aligned", aligned},
                                      {"severity", aligned ? "ok" : "block"},
                                      {"issues", QJsonArray::fromStringList(issues)}})
                .toJson(QJsonDocument::Compact)));
    }
    // The audit model's answers in turn, the last one again and again.
    void auditAnswers(const QList<QJsonObject> &answers)
    {
        QJsonArray sequence;
        for (const QJsonObject &answer : answers)
            sequence.append(answer);
        // A failed ASSERT leaves only this helper, not the test that called it; the test then runs
        // on and fails at its later checks.
        ASSERT_TRUE(server.route(AuditPath, {{"sequence", sequence}}));
    }
    // Returns the requests since the server started, not those of the last turn. Picture requests
    // use the same path and are included, so callers tell them apart by the model id.
    QList<QJsonObject> auditRequests()
    {
        QList<QJsonObject> out;
        for (const QJsonObject &request : server.requests())
            if (request.value("path").toString() == AuditPath)
                out << QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
        return out;
    }
    // The payload an audit request carries: the text of its user message, read as JSON.
    static QJsonObject payloadOf(const QJsonObject &body)
    {
        // The user message is the last one. If its text is no JSON object, the result is empty and
        // the comparisons on its fields fail.
        const QJsonArray messages = body.value("messages").toArray();
        return QJsonDocument::fromJson(messageText(messages.last().toObject().value("content")).toUtf8()).object();
    }
    // The parts of a picture request's user message: the geometry text, then the renders.
    static QJsonArray picturePartsOf(const QJsonObject &body)
    {
        return body.value("messages").toArray().last().toObject().value("content").toArray();
    }
    static QJsonObject geometryOf(const QJsonArray &parts)
    {
        // Part 0 is the text part; at() requires that the caller has checked the size of the
        // array.
        return QJsonDocument::fromJson(parts.at(0).toObject().value("text").toString().toUtf8()).object();
    }
    // The results of the tool calls, in the order the loop recorded them.
    QStringList toolResults() const
    {
        // Reads the whole session, so results of earlier turns come first and a test with several
        // turns must count from where it began.
        QStringList out;
        for (const QJsonValue &message : session.messages())
            if (message.toObject().value("role").toString() == "tool")
                out << message.toObject().value("content").toString();
        return out;
    }
    QStringList systemNotes() const
    {
        QStringList out;
        for (const QJsonValue &message : session.messages())
            if (message.toObject().value("role").toString() == "system")
                out << message.toObject().value("content").toString();
        return out;
    }
    // A successful result has no error field and yields an empty string, so it cannot pass for an
    // expected error code.
    static QString errorOf(const QString &result)
    {
        return QJsonDocument::fromJson(result.toUtf8()).object().value("error").toString();
    }

    // What the server heard and what the session holds, for a failure's message.
    QString dump()
    {
        // Bodies are cut to 300 characters and messages to 400, which keeps a failure's output
        // readable.
        QStringList lines;
        for (const QJsonObject &request : server.requests())
            lines << request.value("path").toString() + " " + request.value("body").toString().left(300);
        for (const QJsonValue &message : session.messages())
            lines << QString::fromUtf8(QJsonDocument(message.toObject()).toJson(QJsonDocument::Compact)).left(400);
        return lines.join('\n');
    }

    // Declared before the adapter that points to it: members are destroyed in reverse order, so
    // the adapter goes first.
    LLMClient auditClient;
    LlmClientAdapter auditLlm;
};

// Everything but the address is fixed, so the address alone tells which of several Writes reached
// the table.
QJsonObject masterCommand(const QString &ip)
{
    return {{"ip", ip}, {"slave_id", 1}, {"fun_code", 3}, {"reg", 0}, {"quantity", 1}, {"variable", "Level1"}};
}

QJsonObject element(const QString &id, const QString &type, int x, int y, int w, int h)
{
    return {{"id", id}, {"type", type}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

// Only the button height varies, because the layout rule under test needs at least 44: 40 breaks
// it and 48 meets it. The title ends at y = 60 and the button starts at 100, so the two do not
// overlap. The button is the second element, which a test relies on when it reads index 1.
QJsonObject page(const QString &id, int buttonHeight)
{
    QJsonObject go = element("go", "Button", 20, 100, 160, buttonHeight);
    go.insert("actions", QJsonArray{QJsonObject{{"event", "click"}, {"cmd", "prevScreen"}}});
    return {{"screenId", id},
            {"kind", "page"},
            {"width", 800},
            {"height", 480},
            {"elements", QJsonArray{element("title", "Label", 20, 20, 300, 40),
                                    go}}};
}

} // namespace

// A Modbus table Write the audit model rejects never reaches the table; the model
// sees the issues and the hint, and after two rejections its third Write runs unaudited.
TEST_F(AuditRoad, ModbusWritesTheAuditRejectsAreNotRunAndTheThirdRunsUnaudited)
{
    const QString table = modbus->fullPath(true);
    ASSERT_TRUE(server.push(routedTo("modbus-config", "Poll holding register 0 of station 10.0.0.9 into Level1")));
    // Three rounds with one Write each. Only the last address is the one the user asked for, so
    // the table's content later shows which Write ran.
    for (const char *ip : {"10.0.0.2", "10.0.0.3", "10.0.0.9"})
        ASSERT_TRUE(server.push(toolCallsReply(
            {toolCall(QString("w-%1").arg(ip), "Write",
                      {{"path", table}, {"content", QJsonObject{{"commands", QJsonArray{masterCommand(ip)}}}}})})));
    // The third Write lands, so a build check comes before the closing text.
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("l1", "ReadLints", {{"build", true}})})));
    ASSERT_TRUE(server.push(textReply("Station 10.0.0.9 is polled into Level1.")));
    // A single rejection is repeated without end. Were the third Write audited, it would be
    // rejected as well, so its success proves that the audit was skipped.
    auditAnswers({verdict(false, {"station 10.0.0.9 is missing"})});
    // The spy must exist before the submit, or it could miss the signal.
    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);

    submit("Poll holding register 0 of the station 10.0.0.9 into Level1 over Modbus TCP");
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(completed.count(), 1) << toolResults().join('\n').toStdString();
    EXPECT_EQ(completed.first().at(0).value<TurnSummary>().phase, Completed) << dump().toStdString();

    const QList<QJsonObject> audits = auditRequests();
    ASSERT_EQ(audits.size(), 2) << "the third Write is not audited";
    EXPECT_EQ(audits.at(0).value("model").toString(), "kestrel-audit");
    const QJsonObject payload = payloadOf(audits.at(0));
    EXPECT_EQ(payload.value("user_original").toString(),
              "Poll holding register 0 of the station 10.0.0.9 into Level1 over Modbus TCP");
    EXPECT_EQ(payload.value("distilled_request").toString(), "Poll holding register 0 of station 10.0.0.9 into Level1");
    const QJsonObject digest = payload.value("modbus_write").toObject();
    EXPECT_EQ(digest.value("kind").toString(), "tcp_master");
    // The payload carries the command of the first Write, which was not applied: the audit judges
    // the proposed content, not the table as it stands.
    EXPECT_EQ(digest.value("commands").toArray(), QJsonArray{masterCommand("10.0.0.2")});

    const QStringList results = toolResults();
    // Three Writes and one ReadLints; the indices below follow that order.
    ASSERT_EQ(results.size(), 4);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(errorOf(results.at(i)), "semantic_audit_failed") << results.at(i).toStdString();
        // The result is JSON text, so the line break appears as a backslash and an n. That is why
        // the expected string escapes the backslash.
        EXPECT_TRUE(results.at(i).contains("[Audit] Modbus Write does not cover the user's communication requirements. "
                                           "Fix path/kind/commands (trigger_mode/trigger_condition when demanded) and "
                                           "retry:\\n- station 10.0.0.9 is missing"))
            << results.at(i).toStdString();
    }
    EXPECT_TRUE(results.at(2).contains("\"ok\":true")) << results.at(2).toStdString();
    const QJsonArray commands = ModbusConfigOps::masterContent(modbus).value("commands").toArray();
    ASSERT_EQ(commands.size(), 1) << "only the unaudited third Write ran";
    EXPECT_EQ(commands.at(0).toObject().value("ip").toString(), "10.0.0.9");
}

// The channel parameter and EtherNet/IP audits hold back the Write of their skill's
// turn; the model receives the code of the hook that judged it.
TEST_F(AuditRoad, ChannelParameterAndEtherNetIpWritesAreHeldBackByTheirAudits)
{
    // One row per audited skill: what is written, the payload key that shows which hook built the
    // request, and the error the model gets back.
    struct Road
    {
        const char *skill;
        const char *path;
        QJsonObject content;
        const char *payloadKey;
        const char *error;
        const char *message;
    };
    // Both rows write something other than the 4-20 mA that was asked for, so one shared verdict
    // text suits them.
    const QVector<Road> roads{
        {"hardware-config", "PLC_0/Hardwareconfig",
         {{"mode", "set_channel_params"}, {"slot", 1}, {"groups", QJsonObject{{"AI_config", QJsonObject{{"range", "0-10V"}}}}}},
         "channel_params_write", "semantic_audit_failed",
         "[Audit] Channel parameters do not match the user's requested menubase values."},
        {"eip-config", "PLC_0/plugins/EthernetIP_Master",
         {{"op", "add_element"},
          {"element", QJsonObject{{"element_id", "device:3"}, {"name", "Drive"}, {"general", QJsonObject{{"ip", "10.0.0.9"}}}}}},
         "eip_propose", "eip_semantic_audit_failed", "[Audit] "},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.skill);
        // Server and session live on across the rows, so the checks compare with the counts taken
        // before each turn.
        const int before = auditRequests().size();
        const int resultsBefore = toolResults().size();
        ASSERT_TRUE(server.push(routedTo(road.skill, "Set input 0 to 4-20 mA")));
        ASSERT_TRUE(server.push(toolCallsReply({toolCall("w1", "Write", {{"path", road.path}, {"content", road.content}})})));
        // Closes the turn with a question, after which it completes although its only Write was
        // held back.
        ASSERT_TRUE(server.push(textReply("Which range do you want, 4-20 mA or 0-10 V?")));
        auditAnswers({verdict(false, {"the user asked for 4-20 mA"})});
        // Created anew for each row, so the count of one refers to this turn alone.
        QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
        submit("Set input 0 to 4-20 mA");
        ASSERT_TRUE(waitForTurnEnd());

        const QList<QJsonObject> audits = auditRequests();
        ASSERT_EQ(audits.size(), before + 1);
        // The key differs between the hooks, so its presence shows that the right one built the
        // payload.
        EXPECT_TRUE(payloadOf(audits.last()).contains(road.payloadKey)) << payloadOf(audits.last()).keys().join(',').toStdString();
        const QStringList results = toolResults();
        ASSERT_EQ(results.size(), resultsBefore + 1);
        EXPECT_EQ(errorOf(results.last()), road.error) << results.last().toStdString();
        // For the second row only the "[Audit] " prefix is compared; the next check makes sure
        // that the issue itself is passed on.
        EXPECT_TRUE(results.last().contains(road.message)) << results.last().toStdString();
        EXPECT_TRUE(results.last().contains("the user asked for 4-20 mA")) << results.last().toStdString();
        ASSERT_EQ(completed.count(), 1);
        EXPECT_EQ(completed.first().at(0).value<TurnSummary>().phase, Completed) << dump().toStdString();
    }
}

// A screen written with a button too small to touch: the turn-end layout audit
// renders it for the picture model and holds the turn back on the machine finding
// though the picture model sees nothing wrong; the fixed screen passes both HMI audits.
TEST_F(AuditRoad, TheLayoutAuditHoldsBackTheTurnEndUntilTheScreenIsFixed)
{
    const QString path = "PLC_0/HMI/screens/Home";
    // Seven replies make two passes after the routing: write, lint and closing text with a height
    // of 40, then the same with 48. The first closing text is the one held back, and the loop goes
    // on to the second Write.
    ASSERT_TRUE(server.push(routedTo("hmi-edit", "The Home screen with a title and a Go button")));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("w1", "Write", {{"path", path}, {"content", page("Home", 40)}})})));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("l1", "ReadLints", {{"build", true}})})));
    ASSERT_TRUE(server.push(textReply("Home is ready.")));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("w2", "Write", {{"path", path}, {"content", page("Home", 48)}})})));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("l2", "ReadLints", {{"build", true}})})));
    ASSERT_TRUE(server.push(textReply("The Go button is now 48 px high.")));
    // One approving verdict answers the checklist, picture and HMI audits alike, since they share
    // the route. Whatever holds the turn back therefore does not come from a model.
    auditAnswers({verdict(true)});
    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);

    submit("Put a title and a Go button on the Home screen");
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(completed.count(), 1) << systemNotes().join('\n').toStdString();
    EXPECT_EQ(completed.first().at(0).value<TurnSummary>().phase, Completed) << dump().toStdString();

    const QString held = "[Layout audit] Screen layout failed. Upsert only the listed element ids (position, size, or "
                         "spacing). Do not rewrite the whole page:\n- touch_height Home/go type=Button h=40 need>=44";
    // count() compares whole strings, so the note must equal this text in full, and a second hold
    // on the same finding would fail the test.
    EXPECT_EQ(systemNotes().count(held), 1) << systemNotes().join('\n').toStdString();

    QList<QJsonObject> pictures;
    QStringList order;
    for (const QJsonObject &body : auditRequests()) {
        const QString model = body.value("model").toString();
        // A picture request's content is a list of parts and is recognised by its model id; the
        // other audits name themselves in audit_scope.
        order << (model == "kestrel-pic" ? QString("picture") : payloadOf(body).value("audit_scope").toString());
        if (model == "kestrel-pic")
            pictures << body;
    }
    // The first two belong to the held turn end, the last three to the one that passes. The HMI
    // audit is missing from the first group because the layout failed before it.
    EXPECT_EQ(order, QStringList({"turn_exit", "picture", "turn_exit", "picture", "hmi_turn_exit"}))
        << "checklist, layout, then the semantic audit once the layout passed" << dump().toStdString();
    ASSERT_EQ(pictures.size(), 2);
    // Expected findings by picture: the 40 px button in the first, none after the fix.
    const QVector<QJsonArray> findings{QJsonArray{"touch_height Home/go type=Button h=40 need>=44"}, QJsonArray()};
    for (int i = 0; i < pictures.size(); ++i) {
        const QJsonArray parts = picturePartsOf(pictures.at(i));
        ASSERT_EQ(parts.size(), 2) << "the geometry and one render";
        const QJsonObject geometry = geometryOf(parts);
        EXPECT_EQ(geometry.value("screens").toArray().size(), 1);
        EXPECT_EQ(geometry.value("machine_findings").toArray(), findings.at(i));
        const QString url = parts.at(1).toObject().value("image_url").toObject().value("url").toString();
        ASSERT_TRUE(url.startsWith("data:image/png;base64,"));
        QImage image;
        // The prefix checked above is 22 characters long; the base64 data starts right after it.
        ASSERT_TRUE(image.loadFromData(QByteArray::fromBase64(url.mid(22).toLatin1()), "PNG"));
        // Compares proportions, not pixels, so a scaled render passes too: a width of 800 must
        // give 480 and a width of 400 must give 240, within one pixel.
        EXPECT_NEAR(image.width() * 480.0 / 800.0, image.height(), 1.0) << "a render of the 800 x 480 screen";
    }
    const HmiDocument written = hmi->screenDocument("Home");
    ASSERT_EQ(written.elements.size(), 2);
    // Reads the stored document rather than the reply, so it proves that the second Write took
    // effect.
    EXPECT_EQ(written.elements.at(1).h, 48);
}

// A plan whose user variable step lands the Dose type, then the task step of FB_A:
// the audit model rejects the first sub-plan declaration, the landed type stays
// locked against the task step's Write while a new helper type lands, and the
// sub-step advance is judged on the FB body the editor holds.
TEST_F(AuditRoad, ThePlanAuditsTheDeclarationAndTheSubStepAndKeepsTheLandedTypeLocked)
{
    // This reply and the next serve the planning submit, which stops at the confirmation. They are
    // the 2 in the request count further down.
    ASSERT_TRUE(server.push(completionReply(
        R"({"distilled_request":"Declare the Dose type, then FB_A","skills":["user-variables","st-edit"],"confidence":0.9,
            "manifest":{"tasks":[{"id":"task1","task_fb":"FB_A","comment":"doses the tank"}],"main_calls":["FB_A"]}})")));
    ASSERT_TRUE(server.push(completionReply(R"({"aligned":true,"severity":"ok","issues":[]})")));
    submit("Declare a Dose structure with amount and then write FB_A that doses the tank", AgentMode);
    ASSERT_EQ(loop->phase(), WaitingForPlanConfirmation);
    // Takes the first step of each skill; -1 marks one not found.
    int variables = -1;
    int task = -1;
    for (int i = 0; i < loop->plan().steps.size(); ++i) {
        if (loop->plan().steps[i].skill == "user-variables" && variables < 0)
            variables = i;
        if (loop->plan().steps[i].skill == "st-edit" && task < 0)
            task = i;
    }
    ASSERT_GE(variables, 0);
    // The type has to land before the block that uses it. As variables is at least 0 here, this
    // check also proves that the task step was found.
    ASSERT_GT(task, variables);

    // The later attempt changes amount to DINT, so the field's type tells whether the lock held.
    const QString dose = "TYPE Dose : STRUCT\n    amount : INT;\nEND_STRUCT\nEND_TYPE";
    const QString fbA = "FUNCTION_BLOCK FB_A\nVAR_INPUT\n    dose : Dose;\nEND_VAR\nVAR_OUTPUT\n    open : BOOL;\nEND_VAR\n"
                        "open := dose.amount > 0;\nEND_FUNCTION_BLOCK";
    const QJsonArray steps{QJsonObject{{"target", "PLC_0/FB/FB_A"}, {"comment", "doses the tank"}}};
    // Each reply carries one tool call, so results.at(i) below answers the reply at index i.
    // Indices 0 and 1 belong to the variable step and the rest to the task step.
    const QList<QJsonObject> replies{
        toolCallsReply({toolCall("t1", "Write", {{"path", "GLOBAL/UserStructForm"}, {"content", dose}})}),
        toolCallsReply({toolCall("a1", "plan_advance", {{"summary", "Dose declared"}})}),
        toolCallsReply({toolCall("d1", "declare_sub_plan_steps", {{"steps", steps}})}),
        toolCallsReply({toolCall("d2", "declare_sub_plan_steps", {{"steps", steps}})}),
        toolCallsReply({toolCall("m1", "Write", {{"path", "GLOBAL/UserStructForm/Dose"},
                                                 {"content", "TYPE Dose : STRUCT\n    amount : DINT;\nEND_STRUCT\nEND_TYPE"}})}),
        toolCallsReply({toolCall("m2", "Write", {{"path", "GLOBAL/UserStructForm/DoseLimit"},
                                                 {"content", "TYPE DoseLimit : STRUCT\n    most : INT;\nEND_STRUCT\nEND_TYPE"}})}),
        toolCallsReply({toolCall("f1", "Write", {{"path", "PLC_0/FB/FB_A"}, {"content", fbA}})}),
        toolCallsReply({toolCall("s1", "plan_substep_advance", {{"summary", "FB_A doses"}})}),
    };
    for (const QJsonObject &reply : replies)
        ASSERT_TRUE(server.push(reply));
    // In the order the audits run: the first declaration is rejected, the repeated one passes, and
    // the sub-step advance is rejected.
    auditAnswers({verdict(false, {"the declaration has no step that stops on a low level"}), verdict(true),
                  verdict(false, {"FB_A never closes the valve"})});
    TurnInput input;
    input.text = input.plainText = "confirm";
    // Confirms just these two steps by index, so other steps of the plan do not use up the queue.
    input.extras = {{"plan_ui_action", "confirm"}, {"plan_selected_indices", QJsonArray{variables, task}}};
    loop->submit(&session, input);
    // The sum is 2 planning requests, 8 scripted replies, 3 audits and 1 more round after the last
    // tool result, 14 in all. Waiting for that extra round ensures that the last result has been
    // recorded.
    ASSERT_TRUE(server.waitForRequests(2 + replies.size() + 3 + 1, 30000)) << toolResults().join('\n').toStdString();
    // The rejected sub-step leaves the plan open and no reply is queued for it, so the test stops
    // the loop instead of waiting for a turn end.
    loop->stop();

    const QStringList results = toolResults();
    ASSERT_EQ(results.size(), replies.size()) << results.join('\n').toStdString();
    EXPECT_TRUE(results.at(0).contains("\"ok\":true")) << results.at(0).toStdString();
    EXPECT_EQ(errorOf(results.at(2)), "declare_audit_misaligned") << results.at(2).toStdString();
    EXPECT_TRUE(results.at(2).contains("the declaration has no step that stops on a low level"));
    EXPECT_TRUE(results.at(3).contains("\"ok\":true")) << results.at(3).toStdString();
    // The same tool and the same kind of path as the next Write; only the name of the landed type
    // makes the difference.
    EXPECT_EQ(errorOf(results.at(4)), "plan_address_contract_locked") << results.at(4).toStdString();
    EXPECT_TRUE(results.at(4).contains("Attempted path: GLOBAL/UserStructForm/Dose")) << results.at(4).toStdString();
    EXPECT_TRUE(results.at(5).contains("\"ok\":true")) << "a new helper type passes: " << results.at(5).toStdString();
    EXPECT_TRUE(results.at(6).contains("\"ok\":true")) << results.at(6).toStdString();
    EXPECT_EQ(errorOf(results.at(7)), "audit_misaligned") << results.at(7).toStdString();
    EXPECT_TRUE(results.at(7).contains("FB_A never closes the valve")) << results.at(7).toStdString();

    const QList<QJsonObject> audits = auditRequests();
    ASSERT_EQ(audits.size(), 3);
    const QJsonObject declared = payloadOf(audits.at(0));
    EXPECT_EQ(declared.value("audit_scope").toString(), "declare");
    // The rejected declaration is sent to the audit unchanged, as the model gave it.
    EXPECT_EQ(declared.value("declared_steps").toArray(), steps);
    EXPECT_EQ(payloadOf(audits.at(1)).value("audit_scope").toString(), "declare");
    const QJsonObject subStep = payloadOf(audits.at(2));
    EXPECT_EQ(subStep.value("audit_scope").toString(), "substep");
    EXPECT_EQ(subStep.value("focus_path").toString(), "PLC_0/FB/FB_A");
    // Together with the body check below, this shows that the code was taken from the editor and
    // not from the model's tool call.
    EXPECT_EQ(subStep.value("code_bodies_source").toString(), "ide");
    EXPECT_TRUE(QJsonDocument(subStep.value("code_bodies").toObject()).toJson().contains("dose.amount > 0"));

    const QJsonObject type = dynamic_cast<UserTypeAccess *>(project->structForm)->typeSnapshotJson("Dose");
    EXPECT_TRUE(type.value("locked").toBool());
    // The refused Write used DINT, so its absence shows that nothing of it was applied.
    EXPECT_FALSE(QJsonDocument(type).toJson().contains("DINT")) << "the locked type is as the step landed it";
    // Only the type landed by the finished variable step is locked; DoseLimit, written during the
    // task step, is not in the list.
    EXPECT_EQ(loop->plan().sharedArtifacts.value("locked_address_contract").toObject().value("type_names").toArray(),
              QJsonArray{"Dose"});
}

// The tools accept a loosely spelt root; the layout audit reads the screen they
// wrote from its frame, renders it and lists it once, whatever spelling the records hold.
TEST_F(AuditRoad, AScreenWrittenUnderALooselySpeltRootIsRenderedOnce)
{
    ASSERT_TRUE(server.push(routedTo("hmi-edit", "The Home screen with a title and a Go button")));
    // The root is spelt "plc0/hmi" where the other tests use "PLC_0/HMI". The button is 40 high
    // again, so the audit has a finding to report.
    ASSERT_TRUE(server.push(
        toolCallsReply({toolCall("w1", "Write", {{"path", "plc0/hmi/screens/Home"}, {"content", page("Home", 40)}})})));
    ASSERT_TRUE(server.push(textReply("Home is ready.")));
    auditAnswers({verdict(true)});
    submit("Put a title and a Go button on the Home screen");
    // Three requests take the scripted replies and the audits come after them. No fix is queued
    // for the button, so the test waits for a number of requests and then stops the loop.
    ASSERT_TRUE(server.waitForRequests(5, 20000));
    loop->stop();
    // value(0) gives an empty string when there is no result, so the check fails cleanly where
    // at(0) would be out of range.
    ASSERT_TRUE(toolResults().value(0).contains("\"ok\":true")) << toolResults().value(0).toStdString();
    ASSERT_EQ(hmi->screenDocument("Home").elements.size(), 2) << "the tools wrote PLC_0's screen";

    // Stays empty if no picture request was sent, which the size check then reports.
    QJsonArray parts;
    for (const QJsonObject &body : auditRequests())
        if (body.value("model").toString() == "kestrel-pic")
            parts = picturePartsOf(body);
    ASSERT_EQ(parts.size(), 2) << "the geometry and the render of the screen";
    const QJsonObject payload = geometryOf(parts);
    const QJsonArray screens = payload.value("screens").toArray();
    ASSERT_EQ(screens.size(), 1);
    // The path keeps the spelling of the Write, while the finding names the screen just as Home. A
    // single list entry shows that the spelling did not add a second screen.
    EXPECT_EQ(screens.at(0).toObject().value("path").toString(), "plc0/hmi/screens/Home");
    EXPECT_EQ(payload.value("machine_findings").toArray(), QJsonArray{"touch_height Home/go type=Button h=40 need>=44"});
}

// The screen step of a plan: its plan_advance is held back first by the layout
// audit's machine finding, then, with the layout fixed, by the HMI semantic audit;
// once both pass the step is done.
TEST_F(AuditRoad, TheScreenStepAdvancesOnlyWhenTheLayoutAndTheHmiAuditsPass)
{
    // As in the other plan test, two replies serve the planning submit, and those for the step are
    // queued only after the confirmation is pending.
    ASSERT_TRUE(server.push(completionReply(
        R"({"distilled_request":"A Home screen with a Go button, then FB_A","skills":["hmi-edit","st-edit"],"confidence":0.9,
            "manifest":{"tasks":[{"id":"task1","task_fb":"FB_A","comment":"doses the tank"}],"main_calls":["FB_A"]}})")));
    ASSERT_TRUE(server.push(completionReply(R"({"aligned":true,"severity":"ok","issues":[]})")));
    submit("Put a title and a Go button on the Home screen, then write FB_A that doses the tank", AgentMode);
    ASSERT_EQ(loop->phase(), WaitingForPlanConfirmation);
    int screens = -1;
    for (int i = 0; i < loop->plan().steps.size() && screens < 0; ++i)
        if (loop->plan().steps[i].skill == "hmi-edit")
            screens = i;
    ASSERT_GE(screens, 0);

    const QString path = "PLC_0/HMI/screens/Home";
    // The second and third advance judge the same screen, since nothing is written between them;
    // only the audit's verdict differs.
    const QList<QJsonObject> replies{
        toolCallsReply({toolCall("w1", "Write", {{"path", path}, {"content", page("Home", 40)}})}),
        toolCallsReply({toolCall("a1", "plan_advance", {{"summary", "Home drawn"}})}),
        toolCallsReply({toolCall("w2", "Write", {{"path", path}, {"content", page("Home", 48)}})}),
        toolCallsReply({toolCall("a2", "plan_advance", {{"summary", "Home drawn"}})}),
        toolCallsReply({toolCall("a3", "plan_advance", {{"summary", "Home drawn"}})}),
    };
    for (const QJsonObject &reply : replies)
        ASSERT_TRUE(server.push(reply));
    // By request: picture for the first advance, picture and HMI for the second, picture for the
    // third. The last approval is repeated for the fifth request, the HMI audit of the third
    // advance.
    auditAnswers({verdict(true), verdict(true), verdict(false, {"Home/title: the title has no text"}), verdict(true)});
    TurnInput input;
    input.text = input.plainText = "confirm";
    // Only the screen step is confirmed, so the turn can end once that step is done, and the test
    // may wait for that.
    input.extras = {{"plan_ui_action", "confirm"}, {"plan_selected_indices", QJsonArray{screens}}};
    loop->submit(&session, input);
    ASSERT_TRUE(waitForTurnEnd(30000)) << dump().toStdString();

    const QStringList results = toolResults();
    ASSERT_EQ(results.size(), replies.size()) << dump().toStdString();
    // The picture model approved this advance, so the error stems from the machine finding alone.
    EXPECT_EQ(errorOf(results.at(1)), "hmi_layout_misaligned") << results.at(1).toStdString();
    EXPECT_TRUE(results.at(1).contains("Do NOT plan_advance:\\n- touch_height Home/go type=Button h=40 need>=44"))
        << results.at(1).toStdString();
    // The layout passed this time, so the code is that of the semantic audit and no longer the
    // layout one.
    EXPECT_EQ(errorOf(results.at(3)), "audit_misaligned") << results.at(3).toStdString();
    EXPECT_TRUE(results.at(3).contains("[Audit] HMI does not match the user's request; do NOT plan_advance. Write the same "
                                       "screen JSON (Upsert scripts/tags if needed), then retry:\\n- Home/title: the title "
                                       "has no text"))
        << results.at(3).toStdString();
    EXPECT_TRUE(results.at(4).contains("handled_by_agent_loop")) << "the advance went through: " << results.at(4).toStdString();

    QStringList order;
    for (const QJsonObject &body : auditRequests())
        order << (body.value("model").toString() == "kestrel-pic" ? QString("picture")
                                                                   : payloadOf(body).value("audit_scope").toString());
    // The first advance has no HMI entry, because the semantic audit is not asked while the layout
    // fails. The other two advances give one pair each.
    EXPECT_EQ(order, QStringList({"picture", "picture", "hmi_plan_advance", "picture", "hmi_plan_advance"}))
        << dump().toStdString();
    EXPECT_EQ(loop->plan().steps[screens].status, PlanStepStatus::Done) << dump().toStdString();
}

// The checklist audit at the end of an st-edit turn judges the body the ST editor
// holds; its rejection keeps the turn going until the mended block passes.
TEST_F(AuditRoad, TheTurnEndChecklistHoldsBackTheTurnUntilTheCodeDoesWhatWasAsked)
{
    // Here run drops as soon as start does, which is the fault the audit is scripted to name.
    const QString latch = "FUNCTION_BLOCK FB_Motor\nVAR_INPUT\n    start : BOOL;\n    stop : BOOL;\nEND_VAR\n"
                          "VAR_OUTPUT\n    run : BOOL;\nEND_VAR\nrun := start;\nEND_FUNCTION_BLOCK";
    QString mended = latch;
    // Feeding run back keeps it on after start is released, until stop is set.
    mended.replace("run := start;", "run := (start OR run) AND NOT stop;");
    ASSERT_TRUE(server.push(routedTo("st-edit", "FB_Motor latches run on start until stop")));
    // Three rounds for each body, so with the routing reply seven in all. The first closing text
    // is held back and the second ends the turn.
    for (const QString &source : {latch, mended}) {
        ASSERT_TRUE(server.push(toolCallsReply({toolCall("w", "Write", {{"path", "PLC_0/FB/FB_Motor"}, {"content", source}})})));
        ASSERT_TRUE(server.push(toolCallsReply({toolCall("l", "ReadLints", {{"build", true}})})));
        ASSERT_TRUE(server.push(textReply("FB_Motor is written.")));
    }
    // One verdict for each turn end; the ReadLints rounds in between do not use any up.
    auditAnswers({verdict(false, {"run does not stay on after start is released"}), verdict(true)});
    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);

    submit("Write FB_Motor that latches run on start until stop");
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.first().at(0).value<TurnSummary>().phase, Completed) << dump().toStdString();
    // Here the line breaks are real ones, as a system note is plain text and not JSON like a tool
    // result. The whole note has to match, and only once.
    EXPECT_EQ(systemNotes().count("[Audit] Code/logic does not match the user's request or STEP_DUTY; do NOT end the turn. "
                                  "Fix with StrReplace (prefer) or Write on the same paths, then ReadLints if needed:\n"
                                  "- run does not stay on after start is released"),
              1)
        << systemNotes().join('\n').toStdString();

    const QList<QJsonObject> audits = auditRequests();
    ASSERT_EQ(audits.size(), 2);
    for (int i = 0; i < audits.size(); ++i) {
        const QJsonObject payload = payloadOf(audits.at(i));
        EXPECT_EQ(payload.value("audit_scope").toString(), "turn_exit");
        EXPECT_EQ(payload.value("code_bodies_source").toString(), "ide");
        // Neither fragment occurs in the other body, so each payload is tied to the source that
        // was current at its turn end.
        EXPECT_TRUE(QJsonDocument(payload.value("code_bodies").toObject()).toJson().contains(i == 0 ? "run := start;" : "NOT stop"))
            << "the body the editor holds at that turn end";
    }
}
