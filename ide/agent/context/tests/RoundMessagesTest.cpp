/*
 * Checks the complete message list that buildMessages makes from a session for one round. The
 * tests fill an AgentSession with turns, plan steps, sub-steps and summary notes, then set the
 * turn start and round hint on a ContextManager and build. The result is a system summary, where
 * there is something to summarise, followed by a window of recent messages in which older tool
 * traffic is elided. The last test looks at the intermediate history view, where stored positions
 * are translated into positions in the filtered list.
 */
#include <agent/plan/PlanPromptBlocks.h>
#include <agent/context/ContextManager.h>
#include <agent/plan/AgentSession.h>
#include "ContextMessages.h"

#include <PrintQt.h>
#include <gtest/gtest.h>

using AgentV2::AgentSession;
using AgentV2::ContextManager;
using namespace ContextMessages;

namespace {

void appendUser(AgentSession &session, const QString &text)
{
    TurnInput input;
    input.text = text;
    session.appendUser(input);
}

// An overload of the array helper that goes through the session. It adds two messages, call then
// result, and the index arithmetic below depends on that.
void appendRound(AgentSession &session, const QString &id, const QString &name, const QJsonObject &arguments,
                 const QJsonObject &result)
{
    session.appendAssistantToolCalls("", {toolCall(id, name, arguments)}, "");
    session.appendTool(id, compact(result));
}

// Filler rounds with ids made of prefix and number; count rounds add twice as many messages.
void appendGlobs(AgentSession &session, const QString &prefix, int count)
{
    for (int i = 0; i < count; ++i)
        appendRound(session, QString("%1%2").arg(prefix).arg(i), "Glob", {{"pattern", "PLC_0/*"}}, {{"ok", true}});
}

QJsonObject argumentsOf(const QJsonValue &message)
{
    return QJsonDocument::fromJson(message["tool_calls"][0]["function"]["arguments"].toString().toUtf8()).object();
}

QString callIdOf(const QJsonValue &message)
{
    return message["tool_calls"][0]["id"].toString();
}

const char kRule[] = "Open lint/fix todos in this narrative are obsolete when they conflict with [Progress] Written / "
                     "[Sub-steps done] / CURRENT target; follow Progress.";

} // namespace

// Builds 65 stored messages whose positions matter, as step and sub-step marks are indexes into
// them. Changing the number of filler rounds shifts the marks, the window and the sizes expected
// at the end.
TEST(RoundMessages, ThePlanStepRoundOfALongTurn)
{
    AgentSession session;
    appendUser(session, "Build the conveyor with motor and pump");
    session.beginPlanStep(0, QString());
    appendGlobs(session, "one", 4);                               // 1..8
    session.appendAssistant("Hardware step done.", QString());      // 9
    session.beginPlanStep(10, "Hardwareconfig written: slots 1-3, ao_420ma on slot 2");
    session.appendAssistant("Starting the program step.", QString());  // 10
    appendGlobs(session, "two", 6);                                  // 11..22
    session.appendAssistant("Declaring FB_Pump.", QString());        // 23
    // 12 and 18 are positions of tool results already stored. 25 is given while the session holds
    // 24 messages, so that result arrives with the first of the rounds appended next.
    session.beginSubStep(12, "IO mapped");
    session.beginSubStep(18, "FB_Pump declared");
    session.beginSubStep(25, "FB_Pump body written");
    // The current sub-step: 20 tool rounds from 24 on; the last sub-step ended on the result at 25.
    appendGlobs(session, "w", 5);                                     // rounds 1..5
    const QString pumpText = "IF start THEN run := TRUE; END_IF";
    appendRound(session, "read_pump", "Read", {{"path", "PLC_0/FB/FB_Pump"}},
                {{"ok", true}, {"content", pumpText}, {"total_lines", 1}, {"start_line", 1}, {"end_line", 1}});
    appendGlobs(session, "x", 1);
    appendRound(session, "write_pump", "Write", {{"path", "PLC_0/FB/FB_Pump"}, {"content", pumpText + " (* v2 *)"}},
                {{"ok", true}, {"path", "PLC_0/FB/FB_Pump"}, {"lint_clean", true}, {"created", false}});
    appendGlobs(session, "y", 11);
    const QJsonObject conveyorWrite{{"path", "PLC_0/FB/FB_Conveyor"}, {"content", "belt := ;"}};
    const QJsonObject conveyorResult{{"ok", true},
                                     {"path", "PLC_0/FB/FB_Conveyor"},
                                     {"lint_clean", false},
                                     {"lint", QJsonArray{QJsonObject{{"severity", "error"}, {"line", 1}, {"message", "expression expected"}}}}};
    appendRound(session, "write_conveyor", "Write", conveyorWrite, conveyorResult);
    // The summary is stored as a system message that carries its own count, here 8. The build
    // reads it back into the narrative and does not send the note itself.
    session.appendSystem(ContextManager::summaryNoteText(8, "Motor FB written; pump and conveyor pending."));

    ContextManager manager;
    manager.setTurnStartIndex(0);
    manager.setRoundHint("  [Round] 7 of 40; CURRENT target PLC_0/FB/FB_Conveyor  ");
    QJsonArray out;
    QString covered;
    manager.buildMessages(out, session, &covered);

    ASSERT_GE(out.size(), 2);
    EXPECT_EQ(out.at(0)["role"].toString(), "system");
    // The parts have a fixed order: round hint with its blanks trimmed, narrative, the rule line,
    // the finished plan step, then the sub-steps.
    EXPECT_EQ(out.at(0)["content"].toString(),
              "[History summary]\n[Round] 7 of 40; CURRENT target PLC_0/FB/FB_Conveyor\n\n"
              "[History narrative]\nMotor FB written; pump and conveyor pending.\n\n"
              + QString(kRule) + "\n\n[Plan step 1 summary]\n"
              + PlanOrchestrator::foldStepSummary("Hardwareconfig written: slots 1-3, ao_420ma on slot 2")
              + "\n\n[Sub-steps done]\nIO mapped\nFB_Pump declared\nFB_Pump body written");
    EXPECT_EQ(covered, "The first 8 history messages are covered by the summary (not sent raw).");

    // The window: one note for rounds 1 to 4, then round 5 on, without the superseded Read.
    EXPECT_EQ(out.at(1)["role"].toString(), "system");
    EXPECT_TRUE(out.at(1)["content"].toString().startsWith("[Earlier tools elided] "));
    EXPECT_EQ(callIdOf(out[2]), "w4");
    QStringList callIds;
    for (const QJsonValue &message : qAsConst(out)) {
        if (message["role"].toString() == "assistant")
            callIds << callIdOf(message);
    }
    // Rounds 5 to 20 are 16, less the superseded Read of the pump block, which leaves 15.
    EXPECT_EQ(callIds.size(), 15);
    EXPECT_FALSE(callIds.contains("read_pump")) << "a whole Read of a file written later";
    EXPECT_FALSE(callIds.contains("w0"));
    EXPECT_EQ(out.size(), 2 + 2 * 15);

    const int pumpAt = callIds.indexOf("write_pump");
    ASSERT_GE(pumpAt, 0);
    // Two system messages come first and each round takes two entries. With write_pump third in
    // the list, pumpAt is 2, its call is at 6 and its result at 7.
    const QJsonObject pumpArguments = argumentsOf(out[2 + 2 * pumpAt]);
    EXPECT_FALSE(pumpArguments.contains("content"));
    EXPECT_EQ(pumpArguments["_elided"].toString(), "content omitted (already written; see Written/[Sub-steps done])");
    EXPECT_TRUE(out.at(3 + 2 * pumpAt)["content"].toString().contains(R"("_slim":true)"));

    // The last write reported lint_clean false, so its arguments and its result are both sent
    // unshortened, unlike those of the pump write.
    EXPECT_EQ(argumentsOf(out[out.size() - 2]), conveyorWrite) << "the open write round stays whole";
    EXPECT_EQ(out.last()["content"].toString(), compact(conveyorResult));
    EXPECT_EQ(session.messages().size(), 65) << "the stored session is left as it was";
}

TEST(RoundMessages, TheSummaryMessage)
{
    // Starting covered with a text shows that the build clears it when no summary applies.
    const auto build = [](const AgentSession &session, const QString &hint, int start = 0) {
        ContextManager manager;
        manager.setTurnStartIndex(start);
        manager.setRoundHint(hint);
        QJsonArray out;
        QString covered = "stale";
        manager.buildMessages(out, session, &covered);
        return std::make_pair(out, covered);
    };
    // Two turns of a user message and an answer.
    const auto twoTurns = [](AgentSession &session) {
        appendUser(session, "earlier turn");
        session.appendAssistant("done", QString());
        appendUser(session, "rename the pump block");
        session.appendAssistant("renamed", QString());
    };
    AgentSession plain;
    twoTurns(plain);
    // A start of 2 skips the first turn. With neither hint nor note there is no system message at
    // all.
    auto [onlyWindow, noCover] = build(plain, "", 2);
    EXPECT_EQ(onlyWindow, (QJsonArray{QJsonObject{{"role", "user"}, {"content", "rename the pump block"}},
                                      QJsonObject{{"role", "assistant"}, {"content", "renamed"}}}));
    EXPECT_EQ(noCover, "");

    AgentSession planned;
    twoTurns(planned);
    // The steps are recorded in the session, yet the summary below holds nothing but the hint.
    planned.beginPlanStep(2, "first");
    planned.beginPlanStep(3, "second");
    const QJsonArray hinted = build(planned, "[Round] 2", 2).first;
    EXPECT_EQ(hinted[0], (QJsonObject{{"role", "system"}, {"content", "[History summary]\n[Round] 2"}}))
        << "without a note neither narrative nor step blocks";

    AgentSession noted;
    twoTurns(noted);
    // The two notes are used differently: the narrative comes from the newer one, the count from
    // the larger, 12, which is then limited to 4.
    noted.appendSystem(ContextManager::summaryNoteText(12, "older"));
    noted.appendSystem(ContextManager::summaryNoteText(1, "newer"));
    noted.appendSystem("[[GUARD_LOG]] loop stopped");
    auto [summarised, cover] = build(noted, "", 0);
    EXPECT_EQ(summarised.at(0)["content"].toString(), "[History summary]\n[History narrative]\nnewer");
    EXPECT_EQ(cover, "The first 4 history messages are covered by the summary (not sent raw).")
        << "the largest count, cut to the turn's four messages";
    EXPECT_EQ(summarised.size(), 1 + 2) << "notes are never sent; the window starts at the last user message";

    // The second call replaces the first. A start past the end leaves an empty turn, so the hint
    // is the one thing sent.
    ContextManager beyond;
    beyond.setTurnStartIndex(-3);
    beyond.setTurnStartIndex(99);
    beyond.setRoundHint("[Round] 1");
    QJsonArray out;
    beyond.buildMessages(out, plain);
    EXPECT_EQ(out, (QJsonArray{QJsonObject{{"role", "system"}, {"content", "[History summary]\n[Round] 1"}}}));
    ContextManager fromStart;
    fromStart.setTurnStartIndex(-3);
    // The array still holds the message of the previous build; a size of 4 rather than 5 shows
    // that it is emptied first.
    fromStart.buildMessages(out, plain);
    EXPECT_EQ(out.size(), 4) << "a negative start is 0: the whole session is the turn";
}

TEST(RoundMessages, HistoryViewPositions)
{
    // Stored positions: old turn 0, new turn 1, note 2, step two 3. The plan steps start at 0 and
    // 3.
    AgentSession session;
    appendUser(session, "old turn");
    session.beginPlanStep(0, QString());
    appendUser(session, "new turn");
    session.appendSystem(ContextManager::summaryNoteText(1, "s"));
    session.beginPlanStep(3, "step one");
    session.appendAssistant("step two", QString());
    session.beginSubStep(9, "done later");
    const AgentV2::HistoryView view = ContextManager::buildHistoryView(session, 1, false, false);
    EXPECT_EQ(view.messages.size(), 2) << "the earlier turn and the note are left out";
    // Start 0 lies before the turn and is raised to its first message. Start 3 loses one place for
    // the earlier turn and one for the note, which gives 1.
    EXPECT_EQ(view.stepStarts, (QVector<int>{0, 1}));
    EXPECT_EQ(view.subStepBoundaries, (QVector<int>{2})) << "an index past the end takes the final size";
    EXPECT_EQ(view.lastStepStart, 1);
    EXPECT_EQ(view.count, 2);
}
