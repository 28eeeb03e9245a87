/*
 * Checks the steps between submitting a text and the first round: the situation verdict, the
 * routing, and the questions or target cards that may interrupt them. Each test scripts the server
 * with verdicts, routings and texts in the exact order the loop will ask for them, then submits
 * and follows the phase. While the loop waits for the user, a test answers through the fixture's
 * reply method, which submits to the same loop and so continues the paused turn. Signal spies
 * record the cards, questions and turn ends, and the number of server requests shows which steps
 * really ran.
 */
#include "LoopFixture.h"

#include <MessageCapture.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace AgentV2;

namespace {

// The decision is sent as the text of a completion, not as a nested object, so the loop has to
// parse it. For example, a decision with only dispatch set to clarify becomes the text
// {"dispatch":"clarify"}.
QJsonObject verdict(const QJsonObject &decision)
{
    return completionReply(QString::fromUtf8(QJsonDocument(decision).toJson(QJsonDocument::Compact)));
}

// The intent router's answer: the skills it found.
QJsonObject routing(const QJsonArray &skills)
{
    // Only the skills vary between tests; an empty list stands for a router that found nothing
    // suitable.
    return completionReply(QString::fromUtf8(QJsonDocument(QJsonObject{{"distilled_request", "FB_Motor"}, {"skills", skills}, {"confidence", 0.9}}).toJson(QJsonDocument::Compact)));
}

// The log lines written while it lives, each after its kind.
class LogLines
{
public:
    QStringList lines() const
    {
        QStringList lines;
        for (const MessageCapture::Message &message : m_capture.messages()) {
            // Only warnings and infos get a name of their own; the other message types share
            // "other". The tests search the list for a whole entry, so the kind, the single space
            // and the full text must match exactly.
            const char *kind = message.type == QtWarningMsg ? "warning" : message.type == QtInfoMsg ? "info" : "other";
            lines << QStringLiteral("%1 %2").arg(QLatin1String(kind), message.text);
        }
        return lines;
    }

private:
    MessageCapture m_capture;
};

} // namespace

// Before the first round: the situation verdict of the auxiliary model, the
// routing questions and the target prompt, on the real project and router.
class Settling : public LoopFixture
{
protected:
    void SetUp() override
    {
        // Both flags are set before the base set-up is called, so they are in place while it runs.
        chatFallback = false;
        routeWithModel = true;
        LoopFixture::SetUp();
        AgentLoopSettings settings;
        settings.auxModelId = "kestrel-aux";
        // A function instead of a pointer: the project is looked up at the time of each call, so
        // the loop sees what the fixture holds then.
        settings.project = [this]() -> const ProjectMag * { return project.get(); };
        loop->setSettings(settings);
    }
    // Submits directly to the loop, with the same words as text and plainText. The extras carry
    // what a button of the card would send, and without a session given the fixture's own is used.
    void reply(const QString &text, const QJsonObject &extras = {}, AgentV2::AgentSession *from = nullptr)
    {
        TurnInput input;
        input.text = text;
        input.plainText = text;
        input.extras = extras;
        loop->submit(from ? from : &session, input);
    }
    QString lastAssistantText() const
    {
        return session.messages().last().toObject().value("content").toString();
    }
    // These names, in this order, become the options of the target card, whatever PLCs the project
    // itself has.
    static QJsonObject uiContext() { return {{"ide_context", QJsonObject{{"project_plcs", QJsonArray{"PLC_0", "Press"}}}}}; }

    struct PromptCase
    {
        const char *text;
        QJsonObject extras;
        const char *question;
    };
    // Each reply leaves the target prompt up with that question and the same options.
    void expectPromptedAgain(const QSignalSpy &prompts, std::initializer_list<PromptCase> cases, const QJsonArray &options)
    {
        // The spy is passed by reference because it grows during the loop: each reply raises a new
        // prompt, and last() must be the one that belongs to this case.
        for (const PromptCase &c : cases) {
            SCOPED_TRACE(c.text);
            reply(c.text, c.extras);
            ASSERT_EQ(loop->phase(), WaitingForTargetChoice);
            const QJsonObject again = QJsonDocument::fromJson(prompts.last().at(0).toString().toUtf8()).object();
            EXPECT_EQ(again["question"].toString(), c.question);
            EXPECT_EQ(again["options"].toArray(), options);
        }
    }
};

// The target card accepts only an offered PLC; "create_done" with one PLC in the
// project picks it, the situation is settled again and the rounds start.
TEST_F(Settling, TheTargetPromptTakesOnlyAnOfferedPlc)
{
    QSignalSpy prompts(loop.get(), &AgentLoop::plcTargetPrompted);
    // The kind is given as " PLC " with spaces and capitals, while the card is expected to carry
    // "plc", so it has to be trimmed and lowercased on the way.
    ASSERT_TRUE(server.push(verdict({{"dispatch", "ui_gate"}, {"create_kind", " PLC "}, {"gate_mode", "pick"}})));
    submit("List the FBs of PLC_0", AgentMode, uiContext());
    ASSERT_EQ(loop->phase(), WaitingForTargetChoice);
    // Waiting for a choice must leave the session free, as the user's answer comes in as another
    // submit.
    EXPECT_FALSE(session.isBusy());
    ASSERT_EQ(prompts.size(), 1);
    const QJsonObject payload = QJsonDocument::fromJson(prompts.last().at(0).toString().toUtf8()).object();
    EXPECT_EQ(payload["mode"].toString(), "pick");
    EXPECT_EQ(payload["createKind"].toString(), "plc");
    EXPECT_EQ(payload["options"].toArray(), (QJsonArray{"PLC_0", "Press"}));
    EXPECT_TRUE(lastAssistantText().startsWith("[AI/PlcTarget]\n{"));

    // Two kinds of miss with different questions: typed words that match no option, and a button
    // naming a PLC that is not offered. Neither ends the turn or removes the options.
    expectPromptedAgain(prompts,
                        {{"whichever", {}, "Please choose a target PLC (click a button or type the name)."},
                         {"", {{"plc_target_ui_action", "select"}, {"target_plc", "Old_PLC"}},
                          "Could not match that PLC name. Please choose again (click a button or type the name)."}},
                        {"PLC_0", "Press"});
    // Still only the first verdict: an answer to the card is matched locally and costs no request.
    EXPECT_EQ(server.requests().size(), 1);

    // After the choice the situation is asked again, so the requests are: 0 the first verdict, 1
    // the second, 2 the routing, 3 the round. Only the round is checked for streaming.
    ASSERT_TRUE(server.push(verdict({{"dispatch", "intent_route"}, {"brief", "FB for PLC_0"}})));
    ASSERT_TRUE(server.push(routing({"project-explore"})));
    ASSERT_TRUE(server.push(textReply("Nothing to change.")));
    QSignalSpy ended(loop.get(), &AgentLoop::turnCompleted);
    reply("", {{"plc_target_ui_action", "create_done"}});
    // QSignalSpy::wait reports only signals that arrive while it waits. A turn that had already
    // ended inside reply() would make it time out, so the spy's content is checked as well.
    ASSERT_TRUE(ended.wait(20000) || !ended.isEmpty()) << "phase " << loop->phase();
    ASSERT_EQ(server.requests().size(), 4);
    EXPECT_EQ(requestBody(1)["model"].toString(), "kestrel-aux");
    EXPECT_TRUE(requestBody(3)["stream"].toBool());
    EXPECT_EQ(ended.last().at(0).value<TurnSummary>().phase, Completed);
}

// A cancelled creation ends the turn, even when the card's words name a PLC of the project.
TEST_F(Settling, ACancelledCreationEndsTheTurn)
{
    QSignalSpy prompts(loop.get(), &AgentLoop::plcTargetPrompted);
    ASSERT_TRUE(server.push(verdict({{"dispatch", "ui_gate"}, {"create_kind", "plc"}, {"gate_mode", "pick"}})));
    // One PLC is called just "PLC", so the words "Create PLC cancelled" below contain an offered
    // name. The action in the extras has to win over that match, or the turn would go on with this
    // PLC.
    submit("Count the parts", AgentMode,
           {{"ide_context", QJsonObject{{"project_plcs", QJsonArray{"PLC", "Press"}}}}});
    ASSERT_EQ(loop->phase(), WaitingForTargetChoice);
    ASSERT_EQ(prompts.size(), 1);
    // Remembered so that the end of the test can show the cancellation was handled without another
    // request.
    const int requests = server.requests().size();

    QSignalSpy ended(loop.get(), &AgentLoop::turnCompleted);
    reply("Create PLC cancelled", {{"plc_target_ui_action", "create_cancelled"}});
    ASSERT_TRUE(ended.wait(5000) || !ended.isEmpty()) << "phase " << loop->phase();
    EXPECT_EQ(lastAssistantText(), "No PLC was created. This turn has ended.");
    EXPECT_EQ(server.requests().size(), requests) << "nothing more is asked of the model";
    EXPECT_EQ(prompts.size(), 1);
}

// One table of situation verdicts to what the turn does next.
TEST_F(Settling, SituationVerdictsAskAtMostTwiceThenRoute)
{
    struct Case
    {
        const char *name;
        QJsonObject verdict;
        const char *question;  // asked the first two times
    };
    // The last two rows have no usable question of their own: a missing next_ask and an unknown
    // kind each fall back to a fixed text.
    const Case cases[] = {
        {"clarify", {{"dispatch", "clarify"}, {"next_ask", "Which motor?"}}, "Which motor?"},
        {"clarify without a question", {{"dispatch", "clarify"}}, "Please add the missing detail so I can continue."},
        {"unknown create kind", {{"dispatch", "ui_gate"}, {"create_kind", "robot"}}, "Should this create a PLC or an HMI?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The server keeps its requests across the rows, so counts and indexes are taken relative
        // to this number.
        const int before = server.requests().size();
        QSignalSpy asked(loop.get(), &AgentLoop::askUserPrompted);
        QSignalSpy ended(loop.get(), &AgentLoop::turnCompleted);
        // Three verdicts for two questions: the third asks for detail once more, but the limit of
        // two is reached, so the loop goes on to the routing instead.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(server.push(verdict(c.verdict)));
        ASSERT_TRUE(server.push(routing({"project-explore"})));
        ASSERT_TRUE(server.push(textReply("Nothing to change.")));
        submit("List the FBs of PLC_0");
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(loop->phase(), WaitingForDetail);
            EXPECT_EQ(asked.last().at(0).toString(), c.question);
            reply("the conveyor one");
        }
        ASSERT_TRUE(ended.wait(20000) || !ended.isEmpty()) << "phase " << loop->phase();
        EXPECT_EQ(asked.size(), 2);
        ASSERT_EQ(server.requests().size() - before, 5);  // three verdicts, the routing, the first round
        // The third verdict request must carry both replies, joined by a line break. The text sits
        // in JSON that is itself a string in the JSON body, so the break is escaped twice and
        // appears as two backslashes and an n.
        EXPECT_TRUE(server.requests().at(before + 2).value("body").toString().contains(
            "the conveyor one\\\\nthe conveyor one"));
        EXPECT_EQ(loop->phase(), Idle);
    }
}

// A verdict can answer the user by itself, with neither routing nor a round, hence the single
// request. The reply is only a space here, which counts as no reply, so the user is shown "Done."
// instead.
TEST_F(Settling, ADirectAnswerEndsTheTurnWithoutARound)
{
    QSignalSpy finals(loop.get(), &AgentLoop::assistantMessageFinal);
    QSignalSpy ended(loop.get(), &AgentLoop::turnCompleted);
    ASSERT_TRUE(server.push(verdict({{"dispatch", "direct_answer"}, {"reply", " "}, {"brief", ""}})));
    submit("Add a start/stop FB_Motor");
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(finals.last().at(0).toString(), "Done.");
    EXPECT_EQ(ended.last().at(0).value<TurnSummary>().phase, Completed);
    EXPECT_EQ(server.requests().size(), 1);
}

// Without a routable skill the loop asks; each reply is added to the request, and
// the second question opens with "Still unclear.".
TEST_F(Settling, RoutingQuestionsRepeatUntilASkillIsFound)
{
    QSignalSpy asked(loop.get(), &AgentLoop::askUserPrompted);
    QSignalSpy ended(loop.get(), &AgentLoop::turnCompleted);
    // In order of use: "hmm" takes a verdict and an empty routing, "something" only another empty
    // routing. The other session then takes its own verdict and empty routing, and its reply the
    // routing that finds st-edit, followed by the round.
    for (const QJsonObject &next : {verdict({{"dispatch", "intent_route"}}), routing({}), routing({}),
                                    verdict({{"dispatch", "intent_route"}}), routing({}), routing({"st-edit"}),
                                    textReply("Nothing to change.")})
        ASSERT_TRUE(server.push(next));
    submit("hmm");
    ASSERT_EQ(loop->phase(), WaitingForIntentAnswer);
    EXPECT_TRUE(asked.last().at(0).toString().startsWith("I could not tell which kind of task you need."));
    reply("something");
    ASSERT_EQ(loop->phase(), WaitingForIntentAnswer);
    EXPECT_TRUE(asked.last().at(0).toString().startsWith("Still unclear."));

    // A different id makes this a separate conversation. Its first question is the opening one
    // again, not "Still unclear.", so the count of questions does not carry over from the first
    // session.
    AgentV2::AgentSession other;
    other.setId("s2");
    reply("hmm", {}, &other);  // another session starts its own turn
    ASSERT_EQ(loop->phase(), WaitingForIntentAnswer);
    EXPECT_TRUE(asked.last().at(0).toString().startsWith("I could not tell"));

    reply("Add a start/stop FB_Motor", {}, &other);
    ASSERT_TRUE(ended.wait(20000) || !ended.isEmpty()) << "phase " << loop->phase();
    EXPECT_EQ(server.requests().size(), 7);  // two verdicts, four routings, the round
    EXPECT_EQ(ended.last().at(0).value<TurnSummary>().matchedSkillIds, QStringList{"st-edit"});
}

// A stop while the situation request waits sends nothing more.
TEST_F(Settling, AStopDuringTheSituationRequestSendsNothingMore)
{
    // The reply is held back for 20 seconds, which keeps the situation request open while the stop
    // arrives.
    ASSERT_TRUE(server.push(QJsonObject{{"stall_ms", 20000}}));
    // Has to be arranged before submit, since the phase is checked as soon as submit returns.
    stopOnceRequested(1);
    submit("Add a start/stop FB_Motor");
    EXPECT_EQ(loop->phase(), Stopped);
    EXPECT_FALSE(session.isBusy());
    // Leaves time for a request that might wrongly follow the stop; without the pause the count
    // could be read too early.
    QTest::qWait(300);
    EXPECT_EQ(server.requests().size(), 1);
}

// An HMI request asks for the HMI owner among PLC_0's HMI and the stand-alone
// device; only an offered owner is taken, and it is the first round's target.
TEST_F(Settling, AnHmiRequestAsksForTheHmiOwner)
{
    QSignalSpy prompts(loop.get(), &AgentLoop::plcTargetPrompted);
    ASSERT_TRUE(server.push(verdict({{"dispatch", "intent_route"}})));
    ASSERT_TRUE(server.push(routing({"hmi-edit"})));
    submit("Add a start button to the Home screen");
    ASSERT_EQ(loop->phase(), WaitingForTargetChoice);
    ASSERT_EQ(prompts.size(), 1);
    const QJsonObject payload = QJsonDocument::fromJson(prompts.last().at(0).toString().toUtf8()).object();
    EXPECT_EQ(payload["mode"].toString(), "pick");
    EXPECT_EQ(payload["createKind"].toString(), "hmi");
    EXPECT_EQ(payload["options"].toArray(), (QJsonArray{"PLC_0/HMI", "HMI_1"}));
    EXPECT_EQ(payload["question"].toString(),
              "This project has multiple HMI owners. Please choose the target (PLC_x/HMI or a standalone HMI device).");

    // The same two misses as for a PLC, but the button's name comes in target_hmi_root and the
    // questions speak of HMI owners.
    expectPromptedAgain(prompts,
                        {{"whichever", {}, "Please choose a target HMI owner (click a button or type the name)."},
                         {"", {{"plc_target_ui_action", "select"}, {"target_hmi_root", "HMI_9"}},
                          "Could not match that HMI owner. Please choose again (click a button or type the name)."}},
                        {"PLC_0/HMI", "HMI_1"});
    // The repeated card must still be of the HMI kind, or the next answer would be taken as a PLC
    // name.
    EXPECT_EQ(QJsonDocument::fromJson(prompts.last().at(0).toString().toUtf8()).object()["createKind"].toString(), "hmi");

    ASSERT_TRUE(server.push(textReply("Nothing to change.")));
    reply("", {{"plc_target_ui_action", "select"}, {"target_hmi_root", "HMI_1"}});
    // The third request is already the round, after one verdict and one routing, so choosing an
    // owner repeats neither of them.
    ASSERT_TRUE(server.waitForRequests(3, 20000));
    // Only the request's content matters here, so the turn is not followed to its end.
    loop->stop();
    const QString prompt = messageText(requestBody(2)["messages"].toArray().first()["content"]);
    EXPECT_TRUE(prompt.contains("- HmiRoot: HMI_1 (standalone)")) << prompt.left(2000).toStdString();
}

// A verdict the resolver cannot read is logged, kept in the turn's context, and the turn is routed.
TEST_F(Settling, AnUnreadableVerdictIsLoggedAndTheTurnRouted)
{
    // Created before the turn is submitted, so that the lines of the whole turn are captured.
    LogLines log;
    QSignalSpy ended(loop.get(), &AgentLoop::turnCompleted);
    // Two unreadable completions stand ahead of the routing reply: one for the first situation
    // request and one for its repeat.
    ASSERT_TRUE(server.push(completionReply("no verdict here")));
    ASSERT_TRUE(server.push(completionReply("still none")));
    ASSERT_TRUE(server.push(routing({"project-explore"})));
    ASSERT_TRUE(server.push(textReply("Nothing to change.")));
    submit("List the FBs of PLC_0");
    ASSERT_TRUE(ended.wait(20000) || !ended.isEmpty()) << "phase " << loop->phase();
    EXPECT_TRUE(log.lines().contains("warning [situation] degraded reason=situation_parse_failed")) << log.lines().join('\n').toStdString();
    EXPECT_EQ(loop->currentTurn().extras.value("situation_degraded"), true);
    EXPECT_EQ(loop->currentTurn().extras.value("situation_degrade_reason"), "situation_parse_failed");
    EXPECT_EQ(lastAssistantText(), "Nothing to change.");
}

// A "ui_gate" verdict keeps its brief and offers the card that creates the HMI device.
TEST_F(Settling, AUiGateVerdictKeepsItsBriefAndOffersTheCreationCard)
{
    QSignalSpy prompts(loop.get(), &AgentLoop::plcTargetPrompted);
    ASSERT_TRUE(server.push(verdict({{"dispatch", "ui_gate"}, {"create_kind", "hmi"}, {"gate_mode", "create"},
                                     {"brief", "A panel is needed"}, {"notes", "none exists for Press"},
                                     {"drop_manifest", true}})));
    submit("Make a panel for the press");
    ASSERT_EQ(loop->phase(), WaitingForTargetChoice);
    ASSERT_EQ(prompts.size(), 1);
    const QJsonObject card = QJsonDocument::fromJson(prompts.last().at(0).toString().toUtf8()).object();
    EXPECT_EQ(card["createKind"].toString(), "hmi") << QJsonDocument(card).toJson().toStdString();
    // Brief and notes are joined by a line break into a single text.
    EXPECT_EQ(loop->currentTurn().extras.value("situation_brief"), "A panel is needed\nnone exists for Press");
    EXPECT_EQ(loop->currentTurn().extras.value("drop_manifest"), true);
    // The card is still open at this point, so the turn is ended by hand.
    loop->stop();
}

// A PLC without an HMI in a project without a stand-alone panel loses the HMI skills of its route, and says so.
TEST_F(Settling, HmiSkillsOfAPlcWithoutAnHmiAreStrippedWithALogLine)
{
    // Both conditions are needed: the PLC must not support an HMI, and no stand-alone device may
    // be left as another target. The asserts around the removal make sure that the project really
    // starts with one device and ends with none.
    plc->supportsHmi = false;
    ASSERT_EQ(project->hmiDevices.size(), 1u);
    project->removeHmiDevice(project->hmiDevices.front());
    // The device has just been taken out of the project, so the fixture's pointer is cleared along
    // with it.
    deviceHmi = nullptr;
    ASSERT_TRUE(project->hmiDevices.empty());
    LogLines log;
    QSignalSpy ended(loop.get(), &AgentLoop::turnCompleted);
    ASSERT_TRUE(server.push(verdict({{"dispatch", "intent_route"}})));
    // The route names two skills so that st-edit is left once hmi-edit is stripped, and the turn
    // can still run its round.
    ASSERT_TRUE(server.push(routing({"st-edit", "hmi-edit"})));
    ASSERT_TRUE(server.push(textReply("Nothing to change.")));
    submit("Add a motor FB to PLC_0 and a button for it");
    ASSERT_TRUE(ended.wait(20000) || !ended.isEmpty()) << "phase " << loop->phase();
    EXPECT_TRUE(log.lines().contains(
        "info [hmi-capability] stripped hmi skills (target=PLC_0 supports_hmi=false, no standalone)"))
        << log.lines().join('\n').toStdString();
}
