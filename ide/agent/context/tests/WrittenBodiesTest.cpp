/*
 * Checks how file bodies that were already written are cut from the chat history, both in the
 * arguments of write calls and in their results. Earlier rounds are slimmed, while the last write
 * round stays whole as long as its lint is not clean. Each round takes two positions, the call and
 * then its result, which is how the indexes in the expectations are found.
 */
#include <agent/context/ContextManager.h>
#include "ContextMessages.h"

#include <PrintQt.h>
#include <gtest/gtest.h>

using AgentV2::ContextManager;
using namespace ContextMessages;

namespace {

QJsonObject argumentsOf(const QJsonArray &messages, int index)
{
    // Arguments are JSON text inside the message, so they are parsed a second time. Text that does
    // not parse gives an empty object.
    const QString text = messages[index]["tool_calls"][0]["function"]["arguments"].toString();
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

TEST(WrittenBodies, EarlierRoundsLoseBodiesTheOpenRoundStaysWhole)
{
    QJsonArray messages;
    appendRound(messages, "w0", "Write", {{"path", "PLC_0/FB/A"}, {"content", "body"}},
                {{"ok", true}, {"path", "PLC_0/FB/A"}, {"content", "body"}, {"lint", "ok"}});
    appendRound(messages, "s0", "StrReplace", {{"path", "PLC_0/FB/A"}, {"old_string", "a"}, {"new_string", "b"}},
                {{"ok", true}, {"lint_clean", true}});
    appendRound(messages, "p0", "Write", {{"path", "PLC_0/FB/B"}}, {{"ok", true}});
    appendRound(messages, "n0", "Write", {{"path", "PLC_0/FB/C"}, {"content", "x"}}, {{"ok", true}});
    // The call is swapped for one whose arguments cannot be parsed, which elision has to pass over
    // unchanged.
    messages[6] = assistant({QJsonObject{{"id", "n0"}, {"function", QJsonObject{{"name", "Write"}, {"arguments", "not json"}}}}});
    appendRound(messages, "g0", "Glob", {{"content", "not a write"}}, {{"ok", true}});
    appendRound(messages, "w9", "Write", {{"path", "PLC_0/FB/D"}, {"content", "latest"}},
                {{"ok", true}, {"lint_clean", false}, {"errors", QJsonArray{"bad"}}});
    const QJsonArray before = messages;
    ContextManager::elideWrittenBodies(messages);

    EXPECT_EQ(argumentsOf(messages, 0),
              (QJsonObject{{"path", "PLC_0/FB/A"}, {"_elided", "content omitted (already written; see Written/[Sub-steps done])"}}));
    // The echoed body is gone, the other fields stay, and _slim marks the result as shortened. The
    // keys are in alphabetical order because QJsonObject sorts them.
    EXPECT_EQ(contentOf(messages, 1), R"({"_slim":true,"lint":"ok","ok":true,"path":"PLC_0/FB/A"})");
    EXPECT_FALSE(argumentsOf(messages, 2).contains("new_string"));
    EXPECT_EQ(contentOf(messages, 3), R"({"_slim":true,"lint_clean":true,"ok":true})");
    // These are four untouched rounds: a Write without a body, the one with unreadable arguments,
    // a Glob whose content argument is no written body, and the last write, still open because
    // lint_clean is false.
    for (int index : {4, 5, 6, 7, 8, 9, 10, 11})
        EXPECT_EQ(messages[index], before[index]) << index;
}

TEST(WrittenBodies, LastRoundClosesWhenItsLintTurnsClean)
{
    QJsonArray messages;
    appendRound(messages, "w0", "Write", {{"path", "PLC_0/FB/A"}, {"content", "body"}}, {{"ok", true}, {"lint_clean", false}});
    EXPECT_TRUE(ContextManager::isLastWriteRoundOpen(messages, 0));
    // A second result for the same call reports clean lint, and that later result closes the
    // round.
    messages.append(toolResult("w0", QJsonObject{{"ok", true}, {"lint_clean", true}}));
    EXPECT_FALSE(ContextManager::isLastWriteRoundOpen(messages, 0));
    // A failed ReadLints after the clean write opens the round again. Position 99, beyond the five
    // messages, also gives open.
    appendRound(messages, "l0", "ReadLints", {{"build", true}}, {{"ok", false}});
    EXPECT_TRUE(ContextManager::isLastWriteRoundOpen(messages, 0));
    EXPECT_TRUE(ContextManager::isLastWriteRoundOpen(messages, 99));

    QJsonArray echoed;
    appendRound(echoed, "w0", "Write", {{"path", "PLC_0/FB/A"}, {"content", "body"}},
                {{"ok", true}, {"lint_clean", true}, {"content", "body"}});
    // A closed last round loses only the body in its arguments. Its result keeps even the echoed
    // content and gets no _slim mark, unlike the results of earlier rounds.
    ContextManager::elideWrittenBodies(echoed);
    EXPECT_TRUE(argumentsOf(echoed, 0).contains("_elided"));
    EXPECT_EQ(contentOf(echoed, 1), R"({"content":"body","lint_clean":true,"ok":true})");
}

TEST(WrittenBodies, SlimResults)
{
    // Only the first three of the four diagnostics reach the summary. The fix hint is added
    // because lint_clean is false, and a hint already present in the result, as in the next case,
    // is kept.
    EXPECT_EQ(ContextManager::slimWriteResult(
                  R"({"ok":true,"lint_clean":false,"diagnostics":[{"severity":"error","line":1,"message":"a"},)"
                  R"({"severity":"error","line":2,"message":"b"},{"severity":"error","line":3,"message":"c"},)"
                  R"({"severity":"error","line":4,"message":"d"}]})"),
              R"({"_slim":true,"diagnostics_summary":"line 1: a; line 2: b; line 3: c","fix_hint":"Fix with StrReplace/Write on the same path; do NOT Read again.","lint_clean":false,"ok":true})");
    EXPECT_EQ(ContextManager::slimWriteResult(R"({"ok":true,"lint_clean":false,"fix_hint":"own"})"),
              R"({"_slim":true,"fix_hint":"own","lint_clean":false,"ok":true})");
    // Text that is not JSON is cut to 200 characters plus an ellipsis; exactly 200 characters pass
    // unchanged.
    EXPECT_EQ(ContextManager::slimWriteResult(QString(201, 'a')), QString(200, 'a') + QString::fromUtf8("…"));
    EXPECT_EQ(ContextManager::slimWriteResult(QString(200, 'a')), QString(200, 'a'));

    QJsonArray none;
    appendRound(none, "p0", "Write", {{"path", "PLC_0/FB/B"}}, {{"ok", true}});
    const QJsonArray before = none;
    ContextManager::elideWrittenBodies(none);
    EXPECT_EQ(none, before);
}
