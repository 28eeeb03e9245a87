/*
 * Checks when older messages are queued for compaction and what then stands in for them.
 * buildMessages assembles the window and queues a batch; updateRequirementHistory turns a batch
 * into a summary note at the end of the session, through a model or as shortened plain lines, and
 * reports by callback. The note holds the count of covered messages, from which the next
 * compaction continues, while the raw messages stay in the session. CompressionModel connects the
 * manager to a scripted server; the plain tests use none.
 */
#include <agent/context/ContextManager.h>
#include <agent/llm/LLMClient.h>
#include <agent/llm/tests/TransportFixture.h>
#include <agent/plan/AgentSession.h>
#include <agent/routing/LlmClientAdapter.h>
#include <agent/util/PromptBodies.h>
#include "ContextMessages.h"

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonDocument>

using AgentV2::AgentSession;
using AgentV2::ContextManager;
using namespace ContextMessages;

namespace {

// A turn of one user message and answers of the given sizes, from index 0.
void fillTurn(AgentSession &session, const QVector<int> &answerSizes)
{
    // This text is 16 characters long, a figure the exact window sizes below depend on.
    session.messagesRef().append(
        QJsonObject{{"role", "user"}, {"content", "build the filler"}, {"frame_paths", QJsonArray{"PLC_0/Main"}}});
    for (int size : answerSizes)
        session.appendAssistant(QString(size, 'a'), QString());
}

// Each answer is 3000 characters, so 19 of them make a window of more than 50000.
QVector<int> largeAnswers(int count)
{
    return QVector<int>(count, 3000);
}


} // namespace

// Table of sessions around the two conditions, window size and number of uncovered messages. The
// expected batches follow the smaller of 10 and the uncovered count less 5: 20 uncovered give 10,
// and 7 give 2.
TEST(HistoryCompression, WhatIsQueued)
{
    const struct
    {
        const char *name;
        QVector<int> answers;
        // How many leading messages an earlier summary already covers; 0 means that no note is
        // added to the session.
        int covered;
        QString hint;
        int batch;
    } cases[]{
        {"49999 characters", {16, 49999 - 16 - 16}, 0, "", 0},
        {"50000 with the hint, but only 2 uncovered", {16, 49999 - 16 - 16}, 0, "x", 0},
        {"20 uncovered", largeAnswers(19), 0, "", 10},
        {"7 uncovered", largeAnswers(19), 13, "", 2},
    };
    for (const auto &c : cases) {
        AgentSession session;
        fillTurn(session, c.answers);
        // The note is appended after the messages, so the count inside it, not its position, tells
        // which ones are covered.
        if (c.covered > 0)
            session.appendSystem(ContextManager::summaryNoteText(c.covered, "earlier"));
        // A new manager for each case, so no batch or hint carries over from the previous one.
        ContextManager manager;
        manager.setRoundHint(c.hint);
        QJsonArray out;
        // Building the window is also what fills the batch, so the batch is only worth reading
        // after this call.
        manager.buildMessages(out, session);
        EXPECT_EQ(manager.compactionBatchSize(), c.batch) << c.name;
        EXPECT_EQ(manager.compactionBatch().size(), c.batch) << c.name;
    }

    // 50000 exactly queues when more than five messages are uncovered.
    AgentSession exact;
    // The request has 16 characters and the answers 16, four times 10000 and 9968, together
    // exactly 50000. That makes 7 messages, and with the last 5 kept raw the batch is 2.
    fillTurn(exact, {16, 10000, 10000, 10000, 10000, 10000 - 32});
    ContextManager manager;
    QJsonArray out;
    manager.buildMessages(out, exact);
    EXPECT_EQ(ContextManager::estimateWindowChars(out), 50000);
    EXPECT_EQ(manager.compactionBatchSize(), 2);
    EXPECT_EQ(manager.compactionBatch().first(),
              (QJsonObject{{"role", "user"}, {"content", "build the filler"}, {"frame_paths", QJsonArray{"PLC_0/Main"}}}))
        << "queued with its frame paths";

    // A progress message in the batch is skipped but counted.
    AgentSession withProgress;
    fillTurn(withProgress, {});
    // Makes 20 messages with the request and the 18 answers, so the batch spans the first 10, this
    // one among them.
    withProgress.appendSystem("[Progress — authoritative]\nPLAN: 1 Main — running");
    for (int i = 0; i < 18; ++i)
        withProgress.appendAssistant(QString(3000, 'b'), QString());
    manager.buildMessages(out, withProgress);
    EXPECT_EQ(manager.compactionBatchSize(), 10);
    // The batch size counts positions in the history and the batch itself holds what will be
    // summarised. They differ by the progress message, and the covered count must follow the
    // first, or later rounds would be one message off.
    EXPECT_EQ(manager.compactionBatch().size(), 9);
}

TEST(HistoryCompression, PlainLinesWithoutAModel)
{
    AgentSession session;
    fillTurn(session, largeAnswers(19));
    session.setStateObject({{"user_requests", QJsonArray{QJsonObject{{"turn", 1}, {"text", "build the filler"}}}}});
    ContextManager manager;
    QList<bool> heard;
    // No model is configured on this manager, so the callback has run by the time the call returns
    // and can be checked on the next line.
    manager.updateRequirementHistory(session, [&](bool ok) { heard << ok; });
    EXPECT_EQ(heard, QList<bool>{true});
    // The 20 messages remain and the note is added as the 21st; compaction does not delete
    // history.
    ASSERT_EQ(session.messages().size(), 21);
    int covered = 0;
    QString summary;
    ASSERT_TRUE(ContextManager::parseSummaryNote(session.messages().last()["content"].toString(), &covered, &summary));
    EXPECT_EQ(covered, 10);
    // Each message becomes one line with its role in brackets, and a long text is cut to 400
    // characters and an ellipsis.
    EXPECT_TRUE(summary.startsWith("[user] build the filler\n[assistant] " + QString(400, 'a') + "…\n"));
    // Nine line breaks separate ten lines, one for each covered message.
    EXPECT_EQ(summary.count('\n'), 9);
    EXPECT_TRUE(session.stateObject()["requirements_compacted"].toBool());

    // The next compaction starts after the note's count; "requirements_compacted" is written once.
    session.setStateObject({{"user_requests", QJsonArray{QJsonObject{{"turn", 1}}}}, {"requirements_compacted", true}, {"k", 1}});
    manager.updateRequirementHistory(session, [&](bool ok) { heard << ok; });
    EXPECT_EQ(heard, (QList<bool>{true, true}));
    ASSERT_TRUE(ContextManager::parseSummaryNote(session.messages().last()["content"].toString(), &covered));
    EXPECT_EQ(covered, 15) << "10 covered, 5 more of the 10 uncovered";
    // Calling an empty std::function throws, so this shows that a caller may leave the callback
    // out. Only 5 messages are uncovered by now, which leaves nothing to take.
    manager.updateRequirementHistory(session, {});

    AgentSession noRequests;
    fillTurn(noRequests, largeAnswers(19));
    manager.updateRequirementHistory(noRequests, {});
    // Compaction itself runs as before, but without a list of user requests in the state there is
    // nothing to mark as compacted.
    EXPECT_FALSE(noRequests.stateObject().contains("requirements_compacted"));
}

TEST(HistoryCompression, RenderingAndEstimate)
{
    // An assistant message with only tool calls still gets a line. Text is trimmed but the role is
    // not, and a message whose content is an array, or an entry that is no object, is passed over.
    EXPECT_EQ(ContextManager::renderMessagesAsText(QJsonArray{
                  assistant({toolCall("c1", "Read", {})}), QJsonObject{{"role", " user "}, {"content", "  hi  "}},
                  QJsonObject{{"role", "user"}, {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", "x"}}}}}, 7}),
              "[assistant] (tool_calls)\n[ user ] hi");
    const QJsonArray window{
        QJsonObject{{"role", "user"}, {"content", QJsonArray{QJsonObject{{"type", "image_url"}}}}},
        assistant({toolCall("c1", "Read", {{"path", "a"}})}, "abc"),
    };
    // Counts the text "abc" as 3, the tool name "Read" as 4 and its arguments as 12, so 19 in all.
    // The image part and the call's id add nothing.
    EXPECT_EQ(ContextManager::estimateWindowChars(window), 3 + 4 + QString(R"({"path":"a"})").size());
}

TEST(HistoryCompression, RequestHistory)
{
    EXPECT_EQ(ContextManager::userRequestHistoryText({}), "");
    // Blank strings count as missing, so no header is written above an empty list.
    EXPECT_EQ(ContextManager::userRequestHistoryText({{"original_request", "  "}, {"distilled_request", ""}}), "");
    const QString headerA = "[User request history — authoritative for follow-ups]\nAll user requests in this session, listed in "
                            "order. This is a cumulative history, not a single baseline; do not assume any one turn is the "
                            "sole requirement. IO tables are requirement truth for hardware revise; Read current "
                            "Hardwareconfig for what already exists; submit delta only. Do not silently replay a full "
                            "greenfield hardware config over existing signals.\n\n";
    // Without a list of requests, the blank original gives way to the distilled request.
    EXPECT_EQ(ContextManager::userRequestHistoryText({{"original_request", "  "}, {"distilled_request", "Add FB_Fill"}}),
              headerA + "Add FB_Fill");

    // Each turn tests another fallback: the first has both a full text and a core, the second only
    // attachments, the third no core. The attachment without any path is dropped from the names.
    const QJsonArray requests{
        QJsonObject{{"turn", 1}, {"text", " Build the filler "}, {"core", "filler FB"}, {"key", "bk1"}},
        QJsonObject{{"turn", 2},
                    {"text", ""},
                    {"attached_files", QJsonArray{QJsonObject{{"path", "file:/d/IO list.xlsx"}}, QJsonObject{{"local_path", "/d/b.pdf"}},
                                                  QJsonObject{{"kind", "file"}}}}},
        QJsonObject{{"turn", 3}, {"text", "and a capper"}},
    };
    const QString backups = "\n[Session backups — ReadBackup / RestoreProjectBackup]\nPrefer user_backup_id on each Turn line. "
                            "user_turn in tool args matches Turn numbers above.\nTo undo Turn N's edit, ReadBackup with that "
                            "turn's user_backup_id (snapshot taken when the user sent that request).";
    // In the core version a turn prefers its core and otherwise shows its text, so turn 3 is not
    // lost. Only the file names of attachments are kept, not their folders.
    EXPECT_EQ(ContextManager::userRequestHistoryText({{"user_requests", requests}, {"requirements_compacted", true}}),
              "[User request history — core version, authoritative for follow-ups]\nCore requirements per turn (distilled; "
              "chit-chat and attachment bodies omitted). IO tables are requirement truth for hardware revise; Read current "
              "Hardwareconfig for what already exists; submit delta only.\n\n"
              "— Turn 1: filler FB\n  user_backup_id: bk1\n"
              "— Turn 2: (attachments only)\n  attachments: IO list.xlsx, b.pdf\n"
              "— Turn 3: and a capper\n"
                  + backups);
    // The same requests without the flag show the full text, trimmed, with a blank line between
    // turns.
    const QString full = ContextManager::userRequestHistoryText({{"user_requests", requests}});
    EXPECT_TRUE(full.startsWith(headerA + "— Turn 1: Build the filler\n  user_backup_id: bk1\n\n— Turn 2: (attachments only)\n"));
    EXPECT_TRUE(full.endsWith("— Turn 3: and a capper\n\n" + backups));
    EXPECT_EQ(full.count("[Session backups"), 1);
    // The backups section appears only when some turn has a key, as its instructions refer to the
    // ids on the turn lines.
    EXPECT_FALSE(ContextManager::userRequestHistoryText({{"user_requests", QJsonArray{QJsonObject{{"text", "x"}}}}})
                     .contains("[Session backups"));
}

// Sets the manager up with a client that talks to the fixture's server, so tests can read the
// request that was really sent.
class CompressionModel : public TransportFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, so its preparation is done before the client is used.
        TransportFixture::SetUp();
        client.setApiKey("k");
        client.setConversationId("compress");
        adapter.setClient(&client);
        // The compaction model is blank and the fallback has spaces around it; the request must
        // carry the fallback trimmed.
        manager.configureCompression(&adapter, "  ", " kestrel-main ");
    }
    QJsonObject lastBody() { return QJsonDocument::fromJson(server.requests().last().value("body").toString().toUtf8()).object(); }

    LLMClient client;
    AgentV2::LlmClientAdapter adapter;
    ContextManager manager;
};

TEST_F(CompressionModel, TheSummaryBecomesANote)
{
    // Must be queued before the update, which waits for the reply. The spaces around the text
    // check that the summary is trimmed.
    ASSERT_TRUE(server.push(completionReply("  User wants a filler FB; PLC_0/FB/FB_Fill written.  ")));
    AgentSession session;
    fillTurn(session, largeAnswers(19));
    session.setStateObject({{"user_requests", QJsonArray{QJsonObject{{"turn", 1}, {"text", "build the filler"}}}}});
    QList<bool> heard;
    manager.updateRequirementHistory(session, [&](bool ok) { heard << ok; });
    EXPECT_EQ(heard, QList<bool>{true});
    // Compared as a whole, so the marker, the order of the keys and their names are fixed;
    // parseSummaryNote has to read notes that sessions already contain.
    EXPECT_EQ(session.messages().last(),
              (QJsonObject{{"role", "system"},
                           {"content", R"([[HISTORY_SUMMARY]]{"covered_count":10,"summary":"User wants a filler FB; PLC_0/FB/FB_Fill written."})"}}));
    EXPECT_TRUE(session.stateObject()["requirements_compacted"].toBool());

    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject body = lastBody();
    EXPECT_EQ(body["model"].toString(), "kestrel-main") << "the fallback model when no compaction model is set";
    EXPECT_FALSE(body.contains("tools"));
    // The default of true makes a missing key fail as well, so streaming has to be switched off
    // explicitly.
    EXPECT_FALSE(body["stream"].toBool(true));
    const QJsonArray messages = body["messages"].toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messageText(messages[0]["content"]),
              "Compress the following PLC IDE assistant conversation history.\nKeep all file paths verbatim. Summarize user "
              "goals, decisions, and tool outcomes briefly.\n\n"
                  + PromptBodies::historyCompressionDiscipline() + "\n" + PromptBodies::auxTextDiscipline());
    // The batch travels as JSON text within the user message, so it is parsed a second time here.
    // All ten messages and the frame paths of the first must survive.
    const QJsonArray batch = QJsonDocument::fromJson(messages[1]["content"].toString().toUtf8()).array();
    ASSERT_EQ(batch.size(), 10);
    EXPECT_EQ(batch[0]["frame_paths"].toArray(), QJsonArray{"PLC_0/Main"});
    EXPECT_TRUE(everyLogText().contains("purpose=history_compress"));

    // The next round sends the narrative instead of the ten messages.
    manager.setRoundHint(QString());
    QJsonArray out;
    QString covered;
    manager.buildMessages(out, session, &covered);
    // The narrative now comes first in the window in place of the messages it covers, and the
    // optional third argument receives a sentence saying how many were left out.
    EXPECT_EQ(out.at(0)["content"].toString(), "[History summary]\n[History narrative]\nUser wants a filler FB; PLC_0/FB/FB_Fill written.");
    EXPECT_EQ(covered, "The first 10 history messages are covered by the summary (not sent raw).");
}

// A batch that renders to nothing fails; it is not sent again in the same turn, only in the next.
TEST_F(CompressionModel, AFailedBatchWaitsForTheNextTurn)
{
    AgentSession session;
    // An image without text, followed by nine progress messages, makes up the first ten, so the
    // batch holds nothing that could be written as a line. The ten long answers after them, 60000
    // characters in all, push the window over the limit.
    session.messagesRef().append(QJsonObject{{"role", "user"}, {"content", QJsonArray{QJsonObject{{"type", "image_url"}}}}});
    for (int i = 0; i < 9; ++i)
        session.appendSystem("[Progress — authoritative]\nstep " + QString::number(i));
    for (int i = 0; i < 10; ++i)
        session.appendAssistant(QString(6000, 'c'), QString());
    QList<bool> heard;
    manager.updateRequirementHistory(session, [&](bool ok) { heard << ok; });
    EXPECT_EQ(heard, QList<bool>{false});
    EXPECT_EQ(session.messages().size(), 20) << "no note";
    // No reply was queued, so the number of attempts depends on the client. The test keeps the
    // count it finds and compares later ones with it.
    const int asked = server.requests().size();
    EXPECT_GE(asked, 1);

    manager.updateRequirementHistory(session, [&](bool ok) { heard << ok; });
    EXPECT_EQ(server.requests().size(), asked) << "the failed batch is not sent again in this turn";
    // True here means that there was nothing to do this time, not that a note was written.
    EXPECT_EQ(heard, (QList<bool>{false, true}));

    // Announcing a new turn, even with index 0, lifts the block on the failed batch.
    manager.setTurnStartIndex(0);
    manager.updateRequirementHistory(session, [&](bool ok) { heard << ok; });
    EXPECT_GT(server.requests().size(), asked) << "the next turn tries again";
    EXPECT_EQ(heard.last(), false);
}
