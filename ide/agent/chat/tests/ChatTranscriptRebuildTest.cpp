/*
 * Checks how stored session messages turn into the nodes that the chat pane shows. messagesOf()
 * parses a JSON literal, ChartTranscriptRebuild::rebuild() makes nodes of it, and describe()
 * flattens them into strings that can be compared whole. One large table covers the message
 * shapes. The tests after it pass earlier nodes back into rebuild(), so that a reverted message
 * survives, and cut nodes off the end along with their archive files. The near-duplicate rule for
 * texts is tested on its own first.
 */
#include <agent/chat/ChartStreamTranscript.h>
#include <agent/chat/ChartTranscriptRebuild.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Returns a value, so it can only use EXPECT: a typo in a literal is reported with its text, and
// the test goes on with an empty array.
QJsonArray messagesOf(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << " in " << json;
    return document.array();
}

// One line per node: a user node with its turn, archive and paths; a reply node with its segments in order.
QStringList describe(const QVector<ChatMessageNode> &nodes)
{
    QStringList lines;
    for (const ChatMessageNode &node : nodes) {
        if (node.isUser) {
            QString line = QStringLiteral("user: ") + node.text;
            // Flags and fields at their default are left out, so an expected line without them
            // also asserts that they are unset.
            if (node.userTurn > 0)
                line += QStringLiteral(" turn=%1").arg(node.userTurn);
            if (!node.backupArchivePath.isEmpty())
                line += QStringLiteral(" backup=") + node.backupArchivePath;
            if (!node.pathTokens.isEmpty())
                line += QStringLiteral(" paths=") + node.pathTokens.join(QLatin1Char(','));
            if (node.awaitingResend)
                line += QStringLiteral(" resend");
            if (node.archived)
                line += QStringLiteral(" archived");
            lines.append(line);
            continue;
        }
        QStringList segments;
        // Without a body the HTML is shown in brackets, so a segment with neither ends in "[]".
        // Caption and body go into one arg() call, which fills both places in a single pass; a
        // percent sign with a digit inside the caption is then not taken for a placeholder.
        for (const ChatReplySegment &segment : node.segments)
            segments.append(QStringLiteral("%1 %2: %3").arg(segment.kind).arg(segment.caption,
                                                                              segment.body.isEmpty()
                                                                                  ? QStringLiteral("[%1]").arg(segment.html)
                                                                                  : segment.body));
        lines.append(segments.join(QStringLiteral(" | ")) + (node.archived ? QStringLiteral(" archived") : QString()));
    }
    return lines;
}

// Texts of 19 characters that differ in the last one are too short to be near duplicates. From 20
// on, the shorter must reach two thirds of the longer: 20 of 30 passes, 20 of 31 (about 0.65) does
// not. Texts that are equal once whitespace is collapsed match at any length, but two empty ones
// do not.
TEST(ChatTranscriptRebuild, NearDuplicateNeedsTwentyCharactersAndTwoThirds)
{
    const QString twenty = QStringLiteral("abcdefghijklmnopqrst");
    EXPECT_FALSE(ChartTranscriptText::nearDuplicate(QStringLiteral("abcdefghijklmnopqrs"),
                                                    QStringLiteral("abcdefghijklmnopqrx")));
    EXPECT_TRUE(ChartTranscriptText::nearDuplicate(twenty, twenty + QStringLiteral("0123456789")));
    EXPECT_FALSE(ChartTranscriptText::nearDuplicate(twenty, twenty + QStringLiteral("0123456789X")));
    EXPECT_TRUE(ChartTranscriptText::nearDuplicate(QStringLiteral(" a  b "), QStringLiteral("a b")));
    EXPECT_FALSE(ChartTranscriptText::nearDuplicate(QString(), QString()));
}

// Of two equal user messages the later is kept, and its turn number may be a string. Paths come
// from frame_paths, trimmed and without blanks, or else from the [@...] and [[@...]] marks in the
// content. A text found in the content, the speak call and the tool result gives one reply. Within
// a node, tool cards come before replies, and replies before the conclusion or question, whatever
// order the calls were stored in.
TEST(ChatTranscriptRebuild, StoredMessagesBecomeNodes)
{
    // Results find their call by id, even one with the suffix "_ask_user", and each card is
    // followed by its own result although both calls were stored first. Card arguments are listed
    // by key, as QJsonObject sorts them, so new_string precedes path; its value is cut to 80
    // characters and an ellipsis. Text beside a Read call is dropped, while the same text without
    // the call is a reply. A speak call with empty arguments takes its text from the tool's
    // result.
    const struct
    {
        const char *name;
        // Raw JSON as the session stores it. Calls may have name and arguments directly or inside
        // "function"; rows of both forms are needed because both must be read.
        const char *messages;
        // One string per expected node, with the segments of a reply joined by " | ". The number
        // in front is the segment's kind, so a text shown under the wrong kind fails too.
        QStringList nodes;
    } cases[] = {
        {"two equal user messages are one node",
         R"([{"role":"user","content":"Rename A"},{"role":"user","content":" Rename  A","user_turn":"3"}])",
         {"user: Rename  A turn=3"}},
        {"a live user message shows its plain text, a reloaded one its content",
         R"([{"role":"user","content":"Rename [[@PLC0/Main]] now","user_plain":"Rename Main now",
              "frame_paths":[" PLC0/Main ",""],"project_backup":{"path":" C:\\s\\a.prj.data "}},
             {"role":"user","content":"Rename [@PLC0/Io] and [[@PLC0/Main]]"}])",
         {"user: Rename Main now backup=C:/s/a.prj.data paths=PLC0/Main",
          "user: Rename [@PLC0/Io] and [[@PLC0/Main]] paths=PLC0/Io,PLC0/Main"}},
        {"content repeating its speak text shows one reply",
         R"([{"role":"user","content":"Rename A"},
             {"role":"assistant","content":"Block A is now called Motor, as asked.",
              "tool_calls":[{"id":"c1","function":{"name":"speak","arguments":"{\"text\":\"Block A is now called Motor, as asked.\"}"}}]},
             {"role":"tool","tool_call_id":"c1","content":"Block A is now called Motor, as asked."}])",
         {"user: Rename A", "4 Reply: Block A is now called Motor, as asked."}},
        {"a finish without text concludes with a placeholder and its result adds nothing",
         R"([{"role":"user","content":"Go"},
             {"role":"assistant","content":"","tool_calls":[{"id":"c1","name":"finish","arguments":"{\"final\":\"\",\"text\":\"\"}"}]},
             {"role":"tool","tool_call_id":"c1","content":"finished"}])",
         {"user: Go", "5 Conclusion: (finish provided no text)"}},
        {"a later closing text replaces a shorter conclusion",
         R"([{"role":"user","content":"Go"},
             {"role":"assistant","tool_calls":[{"id":"c1","name":"finish","arguments":"{\"final\":\"Renamed.\"}"}]},
             {"role":"assistant","content":"Renamed A to Motor. Engineering changes this turn: 1"}])",
         {"user: Go", "5 Conclusion: Renamed A to Motor. Engineering changes this turn: 1"}},
        {"replies come before the conclusion whatever the call order",
         R"([{"role":"user","content":"Go"},
             {"role":"assistant","tool_calls":[
                 {"id":"c1","name":"finish","arguments":"{\"final\":\"Done with block A.\"}"},
                 {"id":"c2","name":"speak","arguments":"{\"text\":\"I renamed block A to Motor.\"}"}]}])",
         {"user: Go", "4 Reply: I renamed block A to Motor. | 5 Conclusion: Done with block A."}},
        {"a Tool Test record in any case gives the call and its result",
         R"([{"role":"user","content":"ListCatalog {\"keyword\":\"TON\"}"},
             {"role":"assistant","content":"[tooltest]\nListCatalog\n{\"keyword\":\"TON\"}\n{\"items\":[\"TON\"]}"}])",
         {"user: ListCatalog {\"keyword\":\"TON\"}",
          "2 Tool ListCatalog: {\"keyword\":\"TON\"} | 3 Result: {\"items\":[\"TON\"]}"}},
        {"a Tool Test record without arguments shows empty ones",
         R"([{"role":"assistant","content":"[ToolTest] ListCatalog\nno result"}])",
         {"2 Tool ListCatalog: {} | 3 Result: no result"}},
        {"a live Read call shows as its card, the plain text beside it nothing",
         R"([{"role":"user","content":"Read Main"},
             {"role":"assistant","content":"Let me read Main first.","tool_calls":[{"id":"c1","name":"Read","arguments":"{}"}]},
             {"role":"tool","tool_call_id":"c1","content":"PROGRAM Main"}])",
         {"user: Read Main", "2 Tool Read: {} | 3 Result: PROGRAM Main"}},
        {"tool cards name their target, cut long texts and come before the answer",
         R"([{"role":"user","content":"Fix Main"},
             {"role":"assistant","tool_calls":[
                 {"id":"c1","function":{"name":"StrReplace","arguments":"{\"path\":\"PLC0/Main\",\"new_string\":\"0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789\"}"}},
                 {"id":"c2","name":"ReadLints","arguments":"{\"build\":true}"}]},
             {"role":"tool","tool_call_id":"c1","content":"{\"ok\":true,\"lint_clean\":true}"},
             {"role":"tool","tool_call_id":"c2","content":"{\"ok\":true}"},
             {"role":"assistant","content":"Main is fixed."}])",
         {"user: Fix Main",
          QString::fromUtf8("2 Tool StrReplace PLC0/Main: {\"new_string\":\"01234567890123456789012345678901234567890123456789"
                            "012345678901234567890123456789\u2026\",\"path\":\"PLC0/Main\"} | "
                            "3 Result: {\"ok\":true,\"lint_clean\":true} | 2 Tool ReadLints: {\"build\":true} | "
                            "3 Result: {\"ok\":true} | 4 Reply: Main is fixed.")}},
        {"the same message reloaded without its Read call is a reply",
         R"([{"role":"user","content":"Read Main"},{"role":"assistant","content":"Let me read Main first."}])",
         {"user: Read Main", "4 Reply: Let me read Main first."}},
        {"markup content is kept untrimmed as HTML",
         R"([{"role":"assistant","content":"  <p>Not logged in</p>\n"}])",
         {"9 Reply: [  <p>Not logged in</p>\n]"}},
        {"an ask_user result shows nothing and leaves the pending speak name",
         R"([{"role":"assistant","tool_calls":[
                 {"id":"c1","name":"speak","arguments":"{}"},
                 {"id":"c2","name":"ask_user","arguments":"{\"question\":\"Which PLC?\"}"}]},
             {"role":"tool","tool_call_id":"c2_ask_user","content":"PLC0"},
             {"role":"tool","tool_call_id":"c1","content":"Spoken by the tool itself"}])",
         {"4 Reply: Spoken by the tool itself | 6 Question: Which PLC?"}},
        {"the usage of a turn closes its reply",
         R"([{"role":"user","content":"Go","turn_usage":{"total_tokens":5,"lifetime_total_tokens":9,"elapsed_ms":61000}},
             {"role":"assistant","content":"Done."}])",
         {"user: Go", QString::fromUtf8("4 Reply: Done. | 10 This turn: 5 tokens \u00b7 Total: 9 tokens \u00b7 1:01: []")}},
        {"a target tag becomes the target card, system and unknown roles nothing",
         R"([{"role":"system","content":"rules"},{"role":"guard","content":"x"},"text",
             {"role":"Assistant","content":"[AI/PlcTarget]\n{\"question\":\"Pick\"}"},{"role":"other","content":"y"}])",
         {"7 Target PLC: {\"question\":\"Pick\"}"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the whole list also catches a surplus node, which matters for the rows where a
        // message must leave no trace.
        EXPECT_EQ(describe(ChartTranscriptRebuild::rebuild(messagesOf(c.messages))), c.nodes);
    }
}

// The session holds only the first exchange; the reverted message and the reply after it exist
// only in the earlier nodes. rebuild() has to carry them over behind the session's own nodes and
// archive what follows the message awaiting its resend.
TEST(ChatTranscriptRebuild, RevertedMessageStaysLastLiveNodeWithLaterNodesArchived)
{
    const QJsonArray session = messagesOf(R"([{"role":"user","content":"Rename A"},{"role":"assistant","content":"Renamed A."}])");
    QVector<ChatMessageNode> nodes = ChartTranscriptRebuild::rebuild(session);
    ChatMessageNode reverted;
    reverted.isUser = true;
    reverted.awaitingResend = true;
    reverted.text = QStringLiteral("Rename B");
    reverted.userTurn = 2;
    // describe() would print this token as "paths=", and the expected line has none: the
    // carried-over node comes back without it.
    reverted.pathTokens = QStringList{QStringLiteral("PLC0/B")};
    ChatMessageNode later;
    // Not archived at this point; the mark in the expected line is set by rebuild().
    later.segments.append({4, QStringLiteral("Reply"), QStringLiteral("Renamed B."), QString(), 0});
    nodes << reverted << later;

    // The old nodes are the second argument. The first exchange is in both lists and must still
    // appear once.
    const QVector<ChatMessageNode> rebuilt = ChartTranscriptRebuild::rebuild(session, nodes);
    EXPECT_EQ(describe(rebuilt), (QStringList{"user: Rename A", "4 Reply: Renamed A.", "user: Rename B turn=2 resend",
                                              "4 Reply: Renamed B. archived"}));
    // Rebuilding again changes nothing.
    EXPECT_EQ(describe(ChartTranscriptRebuild::rebuild(session, rebuilt)), describe(rebuilt));
}

// Cutting a node also removes the project backup it points to, so an index that cuts nothing must
// leave the file alone.
TEST(ChatTranscriptRebuild, DropNodesFromCutsNodesAndDeletesTheirArchives)
{
    QTemporaryDir sessionDir;
    ASSERT_TRUE(sessionDir.isValid());
    const QString archive = sessionDir.filePath(QStringLiteral("b.prj.data"));
    // An empty file is enough, since the test only asks whether it exists.
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QVector<ChatMessageNode> nodes = ChartTranscriptRebuild::rebuild(
        messagesOf(R"([{"role":"user","content":"A"},{"role":"assistant","content":"Done A."}])"));
    ChatMessageNode second;
    second.isUser = true;
    second.text = QStringLiteral("B");
    // Spaces around the path check that it is trimmed before the file is deleted.
    second.backupArchivePath = QStringLiteral(" %1 ").arg(archive);
    nodes.append(second);

    // The list has three nodes: user A, its reply and B. An index equal to the size and a negative
    // one both lie outside it, so these two calls change neither list nor disk.
    ChartTranscriptRebuild::dropNodesFrom(nodes, nodes.size(), sessionDir.path());
    ChartTranscriptRebuild::dropNodesFrom(nodes, -1, sessionDir.path());
    EXPECT_EQ(nodes.size(), 3);
    EXPECT_TRUE(QFile::exists(archive));

    // Index 2 is B itself: the cut includes the given node, and the two before it stay.
    ChartTranscriptRebuild::dropNodesFrom(nodes, 2, sessionDir.path());
    EXPECT_EQ(describe(nodes), (QStringList{"user: A", "4 Reply: Done A."}));
    EXPECT_FALSE(QFile::exists(archive));
}

} // namespace
