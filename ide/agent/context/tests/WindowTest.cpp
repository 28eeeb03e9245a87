/*
 * Checks which part of a chat history is sent on: where the window starts, how it avoids splitting
 * a tool call from its results, and how old tool rounds and repeated user messages are thinned
 * out. The tests build histories whose positions are known in advance, then compare the start or
 * the whole array with a position worked out by hand.
 */
#include <agent/context/ContextManager.h>
#include "ContextMessages.h"

#include <PrintQt.h>
#include <gtest/gtest.h>

using AgentV2::ContextManager;
using AgentV2::HistoryView;
using namespace ContextMessages;

namespace {

// A user message at userAt, the rest tool rounds: an assistant call at one position, its result at the next.
HistoryView turnView(int count, int userAt = 0)
{
    // Each index of the result equals the loop position, since a round fills two positions and
    // skips one. Where a round would run past the end or over userAt, a plain note fills the gap:
    // with count 20 and userAt 19, rounds fill 0 to 17 and position 18 is a note.
    HistoryView view;
    int round = 0;
    for (int i = 0; i < count; ++i) {
        if (i == userAt) {
            view.messages.append(QJsonObject{{"role", "user"}, {"content", "make it run"}});
        } else if (i + 1 < count && i + 1 != userAt) {
            const QString id = QString("c%1").arg(round++);
            view.messages.append(assistant({toolCall(id, "Glob", {{"path", QString("P%1").arg(i)}})}));
            view.messages.append(toolResult(id, QJsonObject{{"ok", true}}));
            ++i;
        } else {
            view.messages.append(QJsonObject{{"role", "assistant"}, {"content", "note"}});
        }
    }
    view.count = view.messages.size();
    return view;
}

int firstPosition(const HistoryView &view, const QJsonArray &window)
{
    // Messages are compared by value; this finds the right place because each round carries its
    // own call id. The result is -1 when the window opens with a message that is not in the view.
    for (int i = 0; i < view.messages.size(); ++i) {
        if (view.messages.at(i) == window.first())
            return i;
    }
    return -1;
}

} // namespace

TEST(ContextWindow, StartOutsidePlanMode)
{
    const struct
    {
        const char *name;
        int userAt;
        int covered;
        int expectedStart;
    } cases[]{
        {"no summary: the whole turn from its user message", 0, 0, 0},
        {"covered 6 of 20, the only user message first", 0, 6, 0},
        {"covered 6 of 20, a late user message: 15, aligned to its call", 19, 6, 14},
        {"covered 17 of 20, moved back to the user message", 13, 17, 13},
    };
    // With userAt 19, position 15 holds the result of the call at 14, so the window opens at 14.
    // With userAt 13, a start of 17 would lose the user message, so it moves back to 13.
    for (const auto &c : cases) {
        const HistoryView view = turnView(20, c.userAt);
        const AgentV2::HistoryWindow window = ContextManager::selectWindow(view, c.covered, {});
        EXPECT_EQ(firstPosition(view, window.messages), c.expectedStart) << c.name;
        EXPECT_EQ(window.messages.last(), view.messages.last()) << c.name;
    }
}

TEST(ContextWindow, AlignmentToTheToolCall)
{
    QJsonArray messages;
    messages.append(toolResult("orphan", QJsonObject{{"ok", true}}));
    messages.append(assistant({toolCall("a", "Glob", {}), toolCall("b", "Glob", {})}));
    messages.append(toolResult("a", QJsonObject{{"ok", true}}));
    messages.append(toolResult("b", QJsonObject{{"ok", true}}));
    // Position 3 is the second result of the call at 1, so alignment steps back over both results.
    // Position 0 is a result with no call before it, so it moves forward to 1. Position 4 equals
    // the size and is returned as is.
    EXPECT_EQ(ContextManager::alignToToolCall(messages, 3), 1);
    EXPECT_EQ(ContextManager::alignToToolCall(messages, 0), 1);
    EXPECT_EQ(ContextManager::alignToToolCall(messages, 4), 4);
}

TEST(ContextWindow, PlanStepWindowFromItsLastSubStep)
{
    HistoryView view = turnView(40);
    view.stepStarts = {0, 10};
    view.lastStepStart = 10;
    // The last boundary, 26, is the result of the call at 25, so the window runs from 25 to 39,
    // which is 15 messages. The three boundaries go with the first three notes: the empty one is
    // skipped and the fourth is left out.
    view.subStepBoundaries = {12, 18, 26};
    const AgentV2::HistoryWindow window
        = ContextManager::selectWindow(view, 0, {" motor block written ", "", "pump block written", "unused"});
    EXPECT_EQ(firstPosition(view, window.messages), 25);
    EXPECT_EQ(window.subStepsNote, "[Sub-steps done]\nmotor block written\npump block written");
    EXPECT_EQ(window.messages.size(), 15);
}

TEST(ContextWindow, EarlierToolRoundsBeyondSixteenBecomeOneNote)
{
    QJsonArray messages{QJsonObject{{"role", "user"}, {"content", "go"}}};
    for (int i = 0; i < 20; ++i)
        appendRound(messages, QString("c%1").arg(i), "Glob", {}, {{"ok", true}});
    // Of 20 rounds, c0 to c3 go and one system note takes their place after the user message; the
    // 16 kept rounds are 32 messages.
    ContextManager::trimEarlierToolRounds(messages, 16);
    ASSERT_EQ(messages.size(), 1 + 1 + 32);
    EXPECT_EQ(messages.at(1)["role"].toString(), "system");
    EXPECT_TRUE(messages.at(1)["content"].toString().startsWith("[Earlier tools elided] Earlier tool rounds were omitted"));
    EXPECT_EQ(messages.at(2)["tool_calls"][0]["id"].toString(), "c4");
    const QJsonArray before = messages;
    // A limit of 0 leaves the history untouched; it does not mean that no round is kept.
    ContextManager::trimEarlierToolRounds(messages, 0);
    EXPECT_EQ(messages, before);
}

TEST(ContextWindow, RepeatedUserMessages)
{
    const auto user = [](const QString &text) { return QJsonObject{{"role", "user"}, {"content", text}}; };
    const QJsonObject answer{{"role", "assistant"}, {"content", "done"}};
    // Texts that differ only in outer blanks count as repeats. Of the two later requests the one
    // at the end survives, so the history still closes with it, and equal assistant answers are
    // both kept.
    QJsonArray messages{user("start"), user(" start "), answer, user("again"), answer, user("again")};
    ContextManager::dropRepeatedUserMessages(messages);
    EXPECT_EQ(messages, (QJsonArray{user("start"), answer, answer, user("again")}));
}
