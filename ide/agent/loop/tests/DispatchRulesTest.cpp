/*
 * Runs whole turns of the agent loop against the scripted model server and checks how the tool
 * calls of one reply are run, refused, repaired or paused. Each test queues the model's replies
 * first and submits the user's text afterwards. Request 0 then carries that text and request 1
 * carries the tool results back to the model, so the checks on results read request 1. Signal
 * spies are made before the step they watch and show what the loop reported meanwhile. Tests that
 * only need the tool result stop the loop once the second request has arrived.
 */
#include "LoopFixture.h"

#include <agent/tools/ToolContext.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>

#include <PrintQt.h>

#include <QSet>
#include <QSignalSpy>

using namespace AgentV2;

namespace {

class DispatchRules : public LoopFixture
{
protected:
    // The ids stand in the order in which the loop reported the calls, which may differ from their
    // order in the reply.
    QStringList finishedIds(const QSignalSpy &spy) const
    {
        QStringList ids;
        for (const QList<QVariant> &args : spy)
            ids << args.at(0).value<ToolCallRecord>().id;
        return ids;
    }
    // A null string means that the request holds no tool message for the id.
    QString toolResultOf(int request, const QString &id)
    {
        for (const QJsonValue &message : messagesOfRole(request, "tool"))
            if (message["tool_call_id"].toString() == id)
                return message["content"].toString();
        return QString();
    }
};

} // namespace

// A reply of 500 calls runs the first 32; every other id still gets its one tool message.
TEST_F(DispatchRules, AReplyRunsAtMostTheCallLimit)
{
    QJsonArray calls;
    // The ids run from g0 to g499, so the number in an id is the call's position in the reply.
    for (int i = 0; i < 500; ++i)
        calls.append(toolCall(QString("g%1").arg(i), "Glob", {{"path", "PLC_0/FB"}}));
    ASSERT_TRUE(server.push(toolCallsReply(calls)));
    ASSERT_TRUE(server.push(textReply("Listed.")));
    QSignalSpy finished(loop.get(), &AgentLoop::toolCallFinished);
    submit("List the FBs of PLC_0");
    ASSERT_TRUE(waitForTurnEnd());
    // Refused calls are reported as finished too, so the count is 500 and not 32.
    ASSERT_EQ(finished.count(), 500);
    const QJsonArray results = messagesOfRole(1, "tool");
    ASSERT_EQ(results.size(), 500);
    int refused = 0;
    QSet<QString> ids;
    for (const QJsonValue &message : results) {
        ids.insert(message["tool_call_id"].toString());
        if (message["content"].toString().contains("\"too_many_tool_calls\""))
            ++refused;
    }
    // The set drops duplicates: 500 distinct ids among 500 messages mean that no call was answered
    // twice and none was left out.
    EXPECT_EQ(ids.size(), 500);
    // 500 calls less the 32 that run leave 468.
    EXPECT_EQ(refused, 468);
    // Counting from zero, g31 is the 32nd call and the last to run, and g32 is the first one
    // refused.
    EXPECT_FALSE(toolResultOf(1, "g31").contains("too_many_tool_calls"));
    EXPECT_TRUE(toolResultOf(1, "g32").contains("too_many_tool_calls"));
}

// A Write beside plan_advance never runs; refused calls are answered before executed ones.
TEST_F(DispatchRules, ControlToolsAndWritesDoNotShareABatch)
{
    ASSERT_TRUE(server.push(toolCallsReply({
        toolCall("g1", "Glob", {{"path", "PLC_0/FB"}}),
        toolCall("w1", "Write", {{"path", "PLC_0/FB/Mixed"}, {"content", "FUNCTION_BLOCK Mixed\nEND_FUNCTION_BLOCK"}}),
        toolCall("p1", "plan_advance", {{"summary", "done"}}),
    })));
    ASSERT_TRUE(server.push(textReply("Nothing was changed.")));
    QSignalSpy finished(loop.get(), &AgentLoop::toolCallFinished);
    submit("Look at the FBs of PLC_0");
    ASSERT_TRUE(waitForTurnEnd());
    // The reply had g1, w1, p1. The refused w1 is reported first, then the two that run keep their
    // order.
    EXPECT_EQ(finishedIds(finished), (QStringList{"w1", "g1", "p1"}));
    EXPECT_TRUE(toolResultOf(1, "w1").contains("plan_advance_co_mutate_forbidden")) << (toolResultOf(1, "w1")).toStdString();
    // Only the Write is refused for the mix; plan_advance gets a result of its own.
    EXPECT_FALSE(toolResultOf(1, "p1").contains("plan_advance_co_mutate_forbidden"));
    EXPECT_EQ(plc->getFBs()->findBlockByPath("PLC_0/FB/Mixed"), nullptr);
}

// Write arguments cut at the output limit are rebuilt, run as a partial write and marked so.
TEST_F(DispatchRules, TruncatedWriteArgumentsAreSalvaged)
{
    // In the raw string each \n stays two characters, a JSON escape. The text stops after the last
    // one, without the closing quote and brace, so it does not parse as JSON.
    const QString cut = R"({"path":"PLC_0/FB/Cut","content":"FUNCTION_BLOCK Cut\nVAR\n  a : BOOL;\nEND_VAR\na := TRUE;\nEND_FUNCTION_BLOCK\n)";
    // toolCall always writes complete JSON, so the cut text has to replace the arguments
    // afterwards. toObject returns a copy, which is why the changed function object is put back
    // into the call.
    QJsonObject call = toolCall("w1", "Write", {});
    QJsonObject function = call["function"].toObject();
    function["arguments"] = cut;
    call["function"] = function;
    ASSERT_TRUE(server.push(toolCallsReply({call})));
    ASSERT_TRUE(server.push(textReply("Partial.")));
    submit("Add FB Cut");
    // The second request is the one that carries the Write's result, so nothing later in the turn
    // is needed.
    ASSERT_TRUE(server.waitForRequests(2, 20000));
    loop->stop();
    EXPECT_TRUE(toolResultOf(1, "w1").contains("truncated_salvaged")) << (toolResultOf(1, "w1")).toStdString();
    EXPECT_NE(plc->getFBs()->findBlockByPath("PLC_0/FB/Cut"), nullptr);
}

// Two ask_user calls both run; the later one is the question, and the answer becomes its result.
TEST_F(DispatchRules, TheLaterAskUserAsksAndItsAnswerResumes)
{
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("a1", "ask_user", {{"question", "First?"}}),
                                            toolCall("a2", "ask_user", {{"question", "Which motor?"}})})));
    ASSERT_TRUE(server.push(textReply("Thanks, noted.")));
    QSignalSpy asked(loop.get(), &AgentLoop::askUserPrompted);
    QSignalSpy finished(loop.get(), &AgentLoop::toolCallFinished);
    submit("Set up a motor");
    ASSERT_TRUE(waitForTurnEnd());
    // Both calls finish, but only one prompt is raised, so the user never sees "First?".
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.first().at(0).toString(), "Which motor?");
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(loop->phase(), WaitingForAskUserAnswer);
    // The session is released during the pause, so that the answer can come in as an ordinary
    // submit.
    EXPECT_FALSE(session.isBusy());

    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
    // While the loop waits for an answer, the submitted text becomes the tool result of a2 instead
    // of opening a turn with a new user request.
    submit("The conveyor motor");
    ASSERT_TRUE(completed.wait(20000));
    // One request raised the question and one carried the answer; the pause itself cost none.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(toolResultOf(1, "a2"), "The conveyor motor");
}

// The chat may close a pending question without another model round.
TEST_F(DispatchRules, CloseAskUserEndsTheTurnWithoutARound)
{
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("a1", "ask_user", {{"question", "Go on?"}})})));
    submit("Set up a motor");
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(loop->phase(), WaitingForAskUserAnswer);
    AgentV2::AgentSession other;
    EXPECT_FALSE(loop->closeAskUser(&other, "x", "y")) << "another session cannot close it";
    QSignalSpy finals(loop.get(), &AgentLoop::assistantMessageFinal);
    // Both texts are blank here, so the loop falls back to fixed ones: one is stored as the tool
    // result, the other begins with "Done." and is shown as the final message.
    EXPECT_TRUE(loop->closeAskUser(&session, " ", ""));
    EXPECT_EQ(loop->phase(), Idle);
    EXPECT_EQ(server.requests().size(), 1);
    QString stored;
    // The question's call must not stay without a tool message in the history, so closing it
    // writes one. The loop keeps the last one found.
    for (const QJsonValue &message : session.messages())
        if (message["role"].toString() == "tool")
            stored = message["content"].toString();
    EXPECT_EQ(stored, "Ask-user closed without another model round.");
    ASSERT_FALSE(finals.isEmpty());
    EXPECT_TRUE(finals.last().at(0).toString().startsWith("Done."));
    EXPECT_FALSE(loop->closeAskUser(&session, "again", "")) << "nothing is pending any more";
}

// A write whose lint fails comes back with the pins of the block it calls.
TEST_F(DispatchRules, AFailingLintCarriesTheCalledBlocksPins)
{
    // The block has a single input, run. The caller below passes runx, which is what makes the
    // lint fail.
    addTextBlock(plc->getFBs(), "FB_Pump", "st",
                 "FUNCTION_BLOCK FB_Pump\nVAR_INPUT\n    run : BOOL;\nEND_VAR\nEND_FUNCTION_BLOCK");
    // The finder is static and the lambda refers to this test's project, so it is cleared again
    // below, after the loop has stopped using it.
    ToolContext::setProjectFinder([&](const QObject *) -> ProjectMag * { return project.get(); });
    const QString code = "FUNCTION_BLOCK FB_Caller\nVAR\n    pump : FB_Pump;\nEND_VAR\npump(runx := TRUE);\nEND_FUNCTION_BLOCK\n";
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("w1", "Write", {{"path", "PLC_0/FB/FB_Caller"}, {"content", code}})})));
    ASSERT_TRUE(server.push(textReply("Written.")));
    submit("Add FB_Caller");
    ASSERT_TRUE(server.waitForRequests(2, 20000));
    loop->stop();
    ToolContext::setProjectFinder({});
    const QString result = toolResultOf(1, "w1");
    // The result must name the called block along with the hints, so that the model can correct
    // the pin without reading FB_Pump first.
    EXPECT_TRUE(result.contains("interface_hints")) << result.toStdString();
    EXPECT_TRUE(result.contains("FB_Pump")) << result.toStdString();
}
