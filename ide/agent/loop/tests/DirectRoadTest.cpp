/*
 * Runs whole turns of the agent loop without a plan, from the submitted request through scripted
 * replies and tool calls to the final text. Replies are queued before submit and used up in order,
 * so the result of a call shows up in the request after the one whose reply made the call.
 * RoutedDirectRoad spends the first reply on routing, which puts its rounds at request 1 and up;
 * DirectRoad starts its rounds at request 0. The tests then read the requests, the signals, the
 * session and the project itself.
 */
#include "LoopFixture.h"

#include <agent/llm/tests/ScriptedHttpServer.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <PrintQt.h>

#include <QJsonDocument>
#include <QSignalSpy>

using namespace AgentV2;

namespace {

class DirectRoad : public LoopFixture
{
};

class RoutedDirectRoad : public LoopFixture
{
protected:
    RoutedDirectRoad() { routeWithModel = true; }
};

// A latch that compiles: run holds itself once start has been true and drops when stop is. The
// tests that expect a clean build depend on it.
const char *FbMotorSource = "FUNCTION_BLOCK FB_Motor\n"
                            "VAR_INPUT\n    start : BOOL;\n    stop : BOOL;\nEND_VAR\n"
                            "VAR_OUTPUT\n    run : BOOL;\nEND_VAR\n"
                            "run := (start OR run) AND NOT stop;\n"
                            "END_FUNCTION_BLOCK";

QList<int> phasesOf(const QSignalSpy &spy)
{
    // The phase travels in the signal as a TurnPhase inside a QVariant and becomes an int here, so
    // that it can be compared with a list of plain numbers.
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).value<TurnPhase>();
    return out;
}

} // namespace

// One request routed to st-edit: the model writes the FB (its result carries the
// block's build), checks the build once more, and the turn ends with the outcome report.
TEST_F(RoutedDirectRoad, AWriteThenABuildCheckThenTheFinalText)
{
    ASSERT_TRUE(server.push(completionReply(
        R"({"distilled_request":"Add a start/stop FB_Motor","skills":["st-edit"],"confidence":0.9,"plc_candidates":[{"name":"PLC_0","score":75}]})")));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("w1", "Write", {{"path", "PLC_0/FB/FB_Motor"}, {"content", FbMotorSource}})})));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("l1", "ReadLints", {{"path", "PLC_0/FB/FB_Motor"}, {"build", true}})})));
    // The two numbers are the token usage of this reply, and the summary must give back 100 and
    // 20.
    ASSERT_TRUE(server.push(textReply("FB_Motor latches run on start until stop.", QString(), 100, 20)));
    QSignalSpy phases(loop.get(), &AgentLoop::phaseChanged);
    QSignalSpy routed(loop.get(), &AgentLoop::skillRouted);
    QSignalSpy finals(loop.get(), &AgentLoop::assistantMessageFinal);
    QSignalSpy finished(loop.get(), &AgentLoop::toolCallFinished);
    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
    QSignalSpy offered(loop.get(), &AgentLoop::requirementReviewOffered);

    submit("Add a start/stop FB_Motor");
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(completed.count(), 1);
    EXPECT_TRUE(offered.isEmpty()) << "a turn without a plan offers no coverage review";
    ASSERT_EQ(server.requests().size(), 4) << "the routing request and three rounds";

    ASSERT_EQ(routed.count(), 1);
    EXPECT_TRUE(routed.first().at(0).value<SkillRouteResult>().matched_skill_ids.contains("st-edit"));
    const QJsonObject first = requestBody(1);
    const QJsonArray messages = first.value("messages").toArray();
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages.first()["role"].toString(), "system");
    // The start of the skills section is enough to show that it reached the prompt.
    EXPECT_TRUE(messages.first()["content"].toString().contains(assembler->matchedSkillsSection({"st-edit"}).left(120)));
    EXPECT_EQ(messages.last()["role"].toString(), "user");
    EXPECT_EQ(messageText(messages.last()["content"]), "Add a start/stop FB_Motor");
    EXPECT_FALSE(first.value("tools").toArray().isEmpty());
    EXPECT_EQ(first.value("tool_choice").toString(), "auto");
    EXPECT_TRUE(first.value("stream").toBool());
    EXPECT_EQ(first.value("max_tokens").toInt(), 8192) << "st-edit is a hard skill";

    // Request 2 follows the first round, so it holds the one result of w1; request 3 ends with the
    // result of l1 and nothing behind it.
    const QJsonArray toolResults = messagesOfRole(2, "tool");
    ASSERT_EQ(toolResults.size(), 1);
    EXPECT_EQ(toolResults[0]["tool_call_id"].toString(), "w1");
    EXPECT_TRUE(toolResults[0]["content"].toString().contains("\"ok\":true")) << (toolResults[0]["content"].toString()).toStdString();
    EXPECT_TRUE(toolResults[0]["content"].toString().contains("\"lint_mode\":\"build\""));
    EXPECT_EQ(requestBody(3).value("messages").toArray().last()["role"].toString(), "tool")
        << "no reminder of the exit gate after a write whose build was clean";

    ASSERT_EQ(finished.count(), 2);
    EXPECT_TRUE(finished.last().at(0).value<ToolCallRecord>().ok) << (finished.last().at(1).toString()).toStdString();
    ASSERT_FALSE(finals.isEmpty());
    const QString finalText = finals.last().at(0).toString();
    EXPECT_TRUE(finalText.startsWith("FB_Motor latches run on start until stop.\n\n")) << (finalText).toStdString();
    EXPECT_TRUE(finalText.contains("PLC_0/FB/FB_Motor")) << "the outcome report follows the reply";

    const TurnSummary summary = completed.first().at(0).value<TurnSummary>();
    EXPECT_EQ(summary.phase, 12);
    // The routing request is not counted as a round: four requests make three rounds.
    EXPECT_EQ(summary.llmRounds, 3);
    EXPECT_EQ(summary.toolCalls, 2);
    EXPECT_TRUE(summary.turnHasWrites);
    EXPECT_EQ(summary.promptTokens, 100);
    EXPECT_EQ(summary.completionTokens, 20);
    EXPECT_GE(summary.totalTokens, 120);
    // The phase given in the summary comes next to last, and the loop goes back to its resting
    // phase after it.
    EXPECT_EQ(phasesOf(phases).mid(phases.count() - 2), (QList<int>{12, 0}));
    EXPECT_EQ(loop->phase(), Idle);
    EXPECT_FALSE(session.isBusy());

    ASSERT_NE(plc->getFBs()->findBlockByPath("PLC_0/FB/FB_Motor"), nullptr);
}

// Chat mode: the read-only hook answers the Write and the project stays as it was.
TEST_F(DirectRoad, ChatModeRefusesTheWrite)
{
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("w1", "Write", {{"path", "PLC_0/FB/FB_Motor"}, {"content", FbMotorSource}})})));
    ASSERT_TRUE(server.push(textReply("I can only explain in Chat mode.")));
    submit("Add a start/stop FB_Motor", ChatMode);
    // The second request carries the refusal back to the model as the result of w1, which is all
    // the test needs, so the loop is stopped there.
    ASSERT_TRUE(server.waitForRequests(2, 20000));
    loop->stop();
    const QJsonArray toolResults = messagesOfRole(1, "tool");
    ASSERT_EQ(toolResults.size(), 1);
    EXPECT_TRUE(toolResults[0]["content"].toString().contains("read_only_mode")) << (toolResults[0]["content"].toString()).toStdString();
    EXPECT_EQ(plc->getFBs()->findBlockByPath("PLC_0/FB/FB_Motor"), nullptr);
}

// A request of no hard skill is a tier-1 round on the main model.
TEST_F(DirectRoad, ANormalRoundUsesTheMainModel)
{
    AgentLoopSettings settings;
    // The blanks around the id must not reach the request, where the trimmed name is expected.
    settings.mainModelId = " kestrel-main ";
    loop->setSettings(settings);
    ASSERT_TRUE(server.push(textReply("Hello.")));
    submit("hello");
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject body = requestBody(0);
    EXPECT_EQ(body.value("model").toString(), "kestrel-main");
    EXPECT_EQ(body.value("max_tokens").toInt(), 4096);
    EXPECT_EQ(body.value("seed").toInt(), 42);
}

namespace {

int countMessagesStartingWith(const AgentV2::AgentSession &session, const QString &prefix)
{
    // Counts content held as a plain string. Content of another JSON type reads as an empty string
    // and does not match the prefix.
    int count = 0;
    for (const QJsonValue &message : session.messages())
        if (message["content"].toString().startsWith(prefix))
            ++count;
    return count;
}

} // namespace

// Long reasoning without tool calls in an ST turn is nudged twice, from 3500 characters on.
TEST_F(RoutedDirectRoad, LongReasoningWithoutToolsIsNudgedTwice)
{
    const QString nudge = "(system) Detected overly long thinking with no tool_calls this round";
    // 3500 is the first length that is nudged and 3499 the last that is not. Both runs go on to
    // the fifth request, so the nudges in the session tell them apart and the number of requests
    // does not.
    for (const int length : {3500, 3499}) {
        SCOPED_TRACE(length);
        // The session is shared by the two runs; without clearing it the nudges of the first would
        // be counted in the second.
        session.messagesRef() = QJsonArray();
        const int before = server.requests().size();
        ASSERT_TRUE(server.push(completionReply(R"({"distilled_request":"Add FB_Motor","skills":["st-edit"],"confidence":0.9})")));
        // Four replies, though two nudges are expected, give a third nudge the chance to show up.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(server.push(textReply("Planning.", QString(length, 'x'))));
        submit("Add a start/stop FB_Motor");
        ASSERT_TRUE(server.waitForRequests(before + 5, 20000));
        loop->stop();
        EXPECT_EQ(countMessagesStartingWith(session, nudge), length >= 3500 ? 2 : 0);
    }
}

namespace {

QJsonObject recordResult(const QJsonArray &records, const QString &callId)
{
    // The result is stored as JSON text inside the record, so it is parsed once more. An unknown
    // id, or a result that is no JSON object, gives an empty object, whose values read as empty or
    // false.
    for (const QJsonValue &record : records)
        if (record["tool_call_id"].toString() == callId)
            return QJsonDocument::fromJson(record["result"].toString().toUtf8()).object();
    return {};
}

} // namespace

// An edit whose own result reports a clean build of the project needs no further ReadLints:
// the model's text after it ends the turn.
TEST_F(DirectRoad, AnEditThatReportedACleanBuildEndsTheTurnWithItsText)
{
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("w1", "Write", {{"path", "PLC_0/FB/FB_Motor"}, {"content", FbMotorSource}})})));
    // The parentheses change the text but not the logic, so the block still compiles and the edit
    // can report a clean build.
    ASSERT_TRUE(server.push(toolCallsReply({toolCall(
        "s1", "StrReplace", {{"path", "PLC_0/FB/FB_Motor"}, {"old_string", "AND NOT stop"}, {"new_string", "AND (NOT stop)"}})})));
    ASSERT_TRUE(server.push(textReply("FB_Motor stops on stop.")));
    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
    QSignalSpy finals(loop.get(), &AgentLoop::assistantMessageFinal);
    submit("Add a start/stop FB_Motor");
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(completed.count(), 1);

    const QJsonObject edit = recordResult(loop->turnToolRecords(), "s1");
    // The clean build is the premise of this test, hence ASSERT: without it the count of requests
    // below would prove nothing.
    ASSERT_EQ(edit.value("lint_mode").toString(), "build") << QJsonDocument(edit).toJson().constData();
    ASSERT_TRUE(edit.value("lint_clean").toBool());
    // The write, the replacement and the text take one request each; a reminder would show up as a
    // fourth.
    EXPECT_EQ(server.requests().size(), 3) << "no reminder round after the clean edit";
    EXPECT_EQ(countMessagesStartingWith(session, "Engineering changes were made this turn"), 0);
    EXPECT_EQ(completed.first().at(0).value<TurnSummary>().phase, 12);
    ASSERT_FALSE(finals.isEmpty());
    EXPECT_TRUE(finals.last().at(0).toString().startsWith("FB_Motor stops on stop.\n\n"));
}
