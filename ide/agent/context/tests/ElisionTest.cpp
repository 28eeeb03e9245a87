/*
 * Checks the passes that shrink stored tool results before they are sent again. Each test builds a
 * message array round by round, runs a static ContextManager pass that changes the array in place,
 * and looks the results up by call id. Snapshot, catalogue and mutation passes replace a result's
 * content and leave the message, while the read pass takes whole rounds out. Some tests run a pass
 * twice, since it must leave its own output alone.
 */
#include <agent/context/ContextManager.h>
#include "ContextMessages.h"

#include <PrintQt.h>
#include <gtest/gtest.h>

using AgentV2::ContextManager;
using namespace ContextMessages;

namespace {

// Finds the first tool message with the id, so it suits arrays whose ids are unique. The text for
// a missing message differs from the contents used here, which lets a test tell a removed result
// from an elided one.
QString resultOf(const QJsonArray &messages, const QString &id)
{
    for (const QJsonValue &value : messages) {
        if (value["role"].toString() == "tool" && value["tool_call_id"].toString() == id)
            return value["content"].toString();
    }
    return "<removed>";
}

QJsonObject command(const QString &action, const QJsonObject &more = {})
{
    QJsonObject arguments = more;
    arguments.insert("action", action);
    return arguments;
}

QJsonObject wholeRead(int bytes = 10)
{
    return {{"ok", true}, {"content", QString(bytes, 'x')}, {"total_lines", 3}, {"start_line", 1}, {"end_line", 3}};
}

QJsonObject partialRead(int bytes)
{
    return {{"ok", true}, {"content", QString(bytes, 'x')}, {"total_lines", 300}, {"start_line", 10}, {"end_line", 20}};
}

} // namespace

TEST(ContextElision, CommandSnapshotsKeepTheLatestPerKey)
{
    QJsonArray messages;
    // Five snapshots of one key, of which the newest three stay: s0 and s1 are elided, s2 to s4
    // are kept.
    for (int i = 0; i < 5; ++i)
        appendRound(messages, QString("s%1").arg(i), "Command", command("hmi_snapshot", {{"hmi_root", "HMI_1"}}), {{"ok", true}});
    // A missing and a blank hmi_root do not count towards HMI_1. If they did, the newest three
    // would be s4, d0 and d1, and s2 and s3 would be elided.
    appendRound(messages, "d0", "Command", command("hmi_snapshot"), {{"ok", true}});
    appendRound(messages, "d1", "Command", command("hmi_snapshot", {{"hmi_root", " "}}), {{"ok", true}});
    // For this action one result per key stays, and neither the action nor the PLC name is
    // compared by case, so p1 replaces p0.
    appendRound(messages, "p0", "Command", command("debug_runtime_env", {{"plc_name", "PLC_0"}}), {{"ok", true}});
    appendRound(messages, "p1", "Command", command("Debug_Runtime_Env", {{"plc_name", "plc_0"}}), {{"ok", true}});
    // Results of an action that is not treated as a snapshot stay however often it repeats, and so
    // does a call without an action.
    appendRound(messages, "o0", "Command", command("build_project"), {{"ok", true}});
    appendRound(messages, "o1", "Command", command("build_project"), {{"ok", true}});
    appendRound(messages, "n0", "Command", {}, {{"ok", true}});
    ContextManager::elideCommandSnapshots(messages);
    const QString marker = "[Command snapshot elided — superseded by a later result for the same action/key]";
    for (const char *id : {"s0", "s1", "p0"})
        EXPECT_EQ(resultOf(messages, id), marker) << id;
    for (const char *id : {"s2", "s3", "s4", "d0", "d1", "p1", "o0", "o1", "n0"})
        EXPECT_EQ(resultOf(messages, id), R"({"ok":true})") << id;

    // A second run must find nothing more to do, though the array now holds markers in place of
    // results.
    const QJsonArray once = messages;
    ContextManager::elideCommandSnapshots(messages);
    EXPECT_EQ(messages, once);
    EXPECT_EQ(ContextManager::commandSnapshotKey({{"action", "debug_list_call_paths"}, {"plc_name", "P"}, {"module_path", "M"}}),
              "debug_list_call_paths:p:m");
}

TEST(ContextElision, CatalogueResultsAllElidedTheLastToo)
{
    QJsonArray messages;
    appendRound(messages, "c0", "ListCatalog", {}, {{"ok", true}});
    appendRound(messages, "c1", "ListCatalog", {}, {{"ok", true}});
    appendRound(messages, "h0", "ListHmiCatalog", {}, {{"ok", true}});
    // Even the newest result goes, because the marker points to the cache that holds the
    // catalogue. The HMI catalogue has a pass of its own, so h0 is still whole after this one.
    ContextManager::elideCatalogResults(messages);
    EXPECT_EQ(resultOf(messages, "c1"), "[ListCatalog result elided — folded into [Catalog cache]]");
    EXPECT_EQ(resultOf(messages, "c0"), resultOf(messages, "c1"));
    EXPECT_EQ(resultOf(messages, "h0"), R"({"ok":true})");
    ContextManager::elideHmiCatalogResults(messages);
    EXPECT_EQ(resultOf(messages, "h0"), "[ListHmiCatalog result elided — folded into [Hmi catalog cache]]");
}

TEST(ContextElision, MutationResultsOfAPathKeepTheLatest)
{
    QJsonArray messages;
    const QJsonObject path{{"path", "PLC_0/FB/A"}};
    // Three results on one path show two ways to shrink an older one: w0 loses its lint details
    // and gets a flag, w1 loses its embedded body and gets a hint. The latest, w2, stays as it
    // was.
    appendRound(messages, "w0", "Write", path, {{"ok", true}, {"lint_clean", false}, {"errors", QJsonArray{"bad"}}});
    appendRound(messages, "w1", "Write", path, {{"ok", true}, {"content", "body"}});
    appendRound(messages, "w2", "Write", path, {{"ok", true}, {"lint_clean", true}});
    // An older result with neither lint nor body shrinks to a one-line marker.
    appendRound(messages, "r0", "StrReplace", {{"path", "PLC_0/FB/B"}}, {{"ok", true}});
    appendRound(messages, "r1", "StrReplace", {{"path", "PLC_0/FB/B"}}, {{"ok", true}});
    appendRound(messages, "b0", "Write", {{"path", "PLC_0/FB/C"}}, {{"ok", true}, {"content", "body"}});
    // The last result on a path is not always the one kept: b1 reports a comment update and is
    // elided, while the earlier b0 keeps its body.
    appendRound(messages, "b1", "Write", {{"path", "PLC_0/FB/C"}}, {{"ok", true}, {"comment_updated", true}});
    ContextManager::elideMutationResults(messages);
    EXPECT_TRUE(resultOf(messages, "w0").contains(R"("_elided_lint":true)"));
    EXPECT_EQ(resultOf(messages, "w1"),
              R"({"_body_discarded":true,"fix_hint":"Earlier embedded body discarded after use; retry from the latest Write/StrReplace result on this path.","ok":true})");
    EXPECT_EQ(resultOf(messages, "w2"), R"({"lint_clean":true,"ok":true})");
    EXPECT_EQ(resultOf(messages, "r0"), "[StrReplace result elided — discard after use; retry StrReplace/Write if needed]");
    EXPECT_EQ(resultOf(messages, "r1"), R"({"ok":true})");
    EXPECT_EQ(resultOf(messages, "b0"), R"({"content":"body","ok":true})");
    EXPECT_EQ(resultOf(messages, "b1"), "[Write result elided — discard after use; see Written / latest mutate on this path]");

    const QJsonArray once = messages;
    ContextManager::elideMutationResults(messages);
    EXPECT_EQ(messages, once);
}

TEST(ContextElision, SupersededReadRoundsDisappear)
{
    const QJsonObject file{{"path", "PLC_0/FB/A"}};
    QJsonArray messages;
    // Paths match without regard to case, so r1 supersedes r0, and the read t0 at the end
    // supersedes r1 in turn. ReadBackup on the same path is left out of this.
    appendRound(messages, "r0", "Read", file, wholeRead());
    appendRound(messages, "r1", "Read", {{"path", "plc_0/fb/a"}}, wholeRead());
    appendRound(messages, "k0", "ReadBackup", file, wholeRead());
    // Repeated partial reads are dropped by size: with 2048 bytes of content both stay, with 2049
    // the earlier one goes.
    appendRound(messages, "p0", "Read", {{"path", "PLC_0/FB/B"}}, partialRead(2048));
    appendRound(messages, "p1", "Read", {{"path", "PLC_0/FB/B"}}, partialRead(2048));
    appendRound(messages, "q0", "Read", {{"path", "PLC_0/FB/C"}}, partialRead(2049));
    appendRound(messages, "q1", "Read", {{"path", "PLC_0/FB/C"}}, partialRead(2049));
    // A later write makes even a small partial read stale, but just when it succeeded: x0 goes,
    // while y0 stays because its write returned ok false.
    appendRound(messages, "x0", "Read", {{"path", "PLC_0/FB/D"}}, partialRead(5));
    appendRound(messages, "xw", "Write", {{"path", "plc_0/FB/d"}}, {{"ok", true}});
    appendRound(messages, "y0", "Read", {{"path", "PLC_0/FB/E"}}, partialRead(5));
    appendRound(messages, "yw", "Write", {{"path", "PLC_0/FB/E"}}, {{"ok", false}});
    messages.append(assistant({toolCall("t0", "Read", {{"path", "PLC_0/FB/A"}})}, "Reading once more."));
    messages.append(toolResult("t0", wholeRead()));
    ContextManager::elideSupersededReads(messages);
    for (const char *id : {"r0", "q0", "x0", "r1"})
        EXPECT_EQ(resultOf(messages, id), "<removed>") << id;
    for (const char *id : {"k0", "p0", "p1", "q1", "y0", "t0"})
        EXPECT_NE(resultOf(messages, id), "<removed>") << id;
    // Taking out a call must not leave an assistant message with neither calls nor text.
    for (const QJsonValue &value : messages)
        EXPECT_FALSE(value["role"] == "assistant" && value["tool_calls"].toArray().isEmpty()
                     && value["content"].toString().isEmpty());

    // Text beside a removed call survives. Of four messages the tool result goes, and the
    // assistant message stays without its tool_calls key, not with an empty list.
    QJsonArray texted;
    texted.append(assistant({toolCall("a", "Read", file)}, "Looking."));
    texted.append(toolResult("a", wholeRead()));
    texted.append(assistant({toolCall("b", "Write", file)}));
    texted.append(toolResult("b", QJsonObject{{"ok", true}, {"path", "PLC_0/FB/A"}}));
    ContextManager::elideSupersededReads(texted);
    ASSERT_EQ(texted.size(), 3);
    EXPECT_EQ(texted[0].toObject(), (QJsonObject{{"role", "assistant"}, {"content", "Looking."}}));
}

// A server that numbers the calls of each reply from 0 gives rounds one call id: each result belongs to the nearest
// call of its id before it. A whole Read of one block and a later whole Read of another both stay; a second whole
// Read of the first block removes only the first round.
TEST(ContextElision, ReadRoundsOfOneCallIdArePairedByPosition)
{
    QJsonArray messages;
    appendRound(messages, "call_0", "Read", {{"path", "PLC0/Main"}}, wholeRead());
    messages.append(assistant(QJsonArray{toolCall("call_0", "Read", {{"path", "PLC0/FB/Block1"}})},
                              "I will read the ST block first."));
    messages.append(toolResult("call_0", wholeRead(20)));
    // The copy takes the first run, so messages keeps its four entries for the second half.
    QJsonArray kept = messages;
    ContextManager::elideSupersededReads(kept);
    EXPECT_EQ(kept, messages);

    // Six messages now, and the first two go. The contents of 10, 20 and 30 bytes tell the results
    // apart, since the ids cannot.
    appendRound(messages, "call_0", "Read", {{"path", "PLC0/Main"}}, wholeRead(30));
    ContextManager::elideSupersededReads(messages);
    ASSERT_EQ(messages.size(), 4) << QJsonDocument(messages).toJson().toStdString();
    EXPECT_EQ(messages.at(0)["content"].toString(), "I will read the ST block first.");
    EXPECT_EQ(messages.at(0)["tool_calls"][0]["function"]["name"].toString(), "Read");
    EXPECT_EQ(messages.at(1)["content"].toString(), compact(wholeRead(20)));
    EXPECT_EQ(messages.at(3)["content"].toString(), compact(wholeRead(30)));
}
