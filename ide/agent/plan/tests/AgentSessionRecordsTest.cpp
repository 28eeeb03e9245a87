/*
 * Drives an AgentSession through appends, tool-result updates and attachments, then compares the
 * whole message array it leaves with an expected one. A table supplies the operation, its boolean
 * result and the messages, and one parameterised body runs each row on a session of its own.
 * Further tests cover the id, mode and busy signal, the tool trace, the step marks and the silence
 * of the log. Expected JSON is parsed and printed again by the same helpers as the actual
 * messages, so key order and white space in the raw strings do not matter.
 */
#include <agent/plan/AgentSession.h>

#include <PrintQt.h>
#include <MessageCapture.h>
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSignalSpy>

#include <functional>

using AgentV2::AgentSession;

namespace {

// Text that does not parse gives an empty array and no error, so a mistyped literal shows up as a
// mismatch against [].
QJsonArray jsonArray(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// QJsonObject keeps its keys sorted, so equal content prints as equal text, and a failed
// comparison shows readable JSON on both sides.
QString compact(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Sets text and extras only; plainText, mode and hasMode keep their defaults, so the rows show
// what a session stores without them.
TurnInput userInput(const QString &text, const QJsonObject &extras = {})
{
    TurnInput input;
    input.text = text;
    input.extras = extras;
    return input;
}

// For "/data/a.pdf" this gives path "file:/data/a.pdf" and local_path "/data/a.pdf", the form the
// expected messages spell out.
QJsonObject fileEntry(const QString &localPath)
{
    return {{"path", "file:" + localPath}, {"local_path", localPath}};
}

// Each row: operations on a fresh session, the result of the last one, the messages it leaves.
struct SessionCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char *name;
    // Operations without a result of their own end in "return true", which keeps the result check
    // meaningful for the setToolResult rows, where false means that a new message was appended.
    std::function<bool(AgentSession &)> operate;
    bool result;
    const char *messages;
};

class SessionMessages : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SessionMessages, LeaveTheExpectedMessages)
{
    AgentSession session;
    const SessionCase &c = GetParam();
    // The operation has to run before the messages are read. EXPECT lets the message comparison
    // follow even when the result differs.
    EXPECT_EQ(c.operate(session), c.result);
    EXPECT_EQ(compact(session.messages()), compact(jsonArray(c.messages)));
}

// Rows that call setToolResult show its two outcomes: a matching tool message is rewritten in
// place and the result is true, or a new tool message is appended and the result is false. A blank
// id matches nothing, not even a stored empty id, and is stored as given.
const SessionCase kSessionCases[] = {
    SessionCase{"assistant_blank_reasoning_stores_none",
                [](AgentSession &s) { s.appendAssistant("hi", "  "); return true; }, true,
                R"([{"role":"assistant","content":"hi"}])"},
    SessionCase{"assistant_reasoning_kept_as_given",
                [](AgentSession &s) { s.appendAssistant("hi", " why "); return true; }, true,
                R"([{"role":"assistant","content":"hi","reasoning_content":" why "}])"},
    SessionCase{"tool_calls_store_empty_reasoning",
                [](AgentSession &s) { s.appendAssistantToolCalls("", jsonArray(R"([{"id":"c1"}])"), ""); return true; }, true,
                R"([{"role":"assistant","content":"","reasoning_content":"","tool_calls":[{"id":"c1"}]}])"},
    SessionCase{"user_without_extras_has_no_extras_key",
                [](AgentSession &s) { s.appendUser(userInput("go")); return true; }, true,
                R"([{"role":"user","content":"go"}])"},
    SessionCase{"user_extras_pass_through",
                [](AgentSession &s) { s.appendUser(userInput("go", {{"user_plain", "go"}})); return true; }, true,
                R"([{"role":"user","content":"go","extras":{"user_plain":"go"}}])"},
    SessionCase{"system_and_tool_messages",
                [](AgentSession &s) { s.appendSystem("hint"); s.appendTool("c1", "{}"); return true; }, true,
                R"([{"role":"system","content":"hint"},{"role":"tool","tool_call_id":"c1","content":"{}"}])"},
    SessionCase{"tool_result_blank_id_appends_with_that_id",
                [](AgentSession &s) { s.appendTool("", "old"); return s.setToolResult("   ", "answer"); }, false,
                R"([{"role":"tool","tool_call_id":"","content":"old"},
                    {"role":"tool","tool_call_id":"   ","content":"answer"}])"},
    SessionCase{"tool_result_changes_only_the_later_of_one_id",
                [](AgentSession &s) {
                    // Two tool messages share one id: the later one, "b", becomes "answer" and "a"
                    // stays.
                    s.appendTool("c1", "a");
                    s.appendTool("c1", "b");
                    // A user message after the tool messages shows that the search goes back past
                    // newer messages of other roles.
                    s.appendUser(userInput("later"));
                    // The padded " c1 " still finds "c1", so blanks around the id are ignored in
                    // the match, and the stored id keeps its own spelling.
                    return s.setToolResult(" c1 ", "answer");
                }, true,
                R"([{"role":"tool","tool_call_id":"c1","content":"a"},
                    {"role":"tool","tool_call_id":"c1","content":"answer"},{"role":"user","content":"later"}])"},
    SessionCase{"tool_result_id_is_case_sensitive",
                [](AgentSession &s) { s.appendTool("C1", "a"); return s.setToolResult("c1", "x"); }, false,
                R"([{"role":"tool","tool_call_id":"C1","content":"a"},{"role":"tool","tool_call_id":"c1","content":"x"}])"},
    SessionCase{"tool_result_matches_role_in_any_case",
                [](AgentSession &s) {
                    // Written through messagesRef because a role such as " Tool" would not come
                    // from appendTool. The match ignores case and blanks, and the stored role is
                    // left as it was.
                    s.messagesRef().append(QJsonObject{{"role", " Tool"}, {"tool_call_id", "c1"}, {"content", "a"}});
                    // An array entry that is no object has to be passed over by the search and
                    // remain in its place.
                    s.messagesRef().append(QString("not a message"));
                    return s.setToolResult("c1", "x");
                }, true,
                R"([{"role":" Tool","tool_call_id":"c1","content":"x"},"not a message"])"},
    SessionCase{"attach_counts_capitalised_and_padded_user_roles",
                [](AgentSession &s) {
                    // Both spellings count as user messages, so the files go to the second, " user
                    // ", as the latest of them.
                    s.messagesRef().append(QJsonObject{{"role", "User"}, {"content", "a"}});
                    s.messagesRef().append(QJsonObject{{"role", " user "}, {"content", "b"}});
                    // With an assistant message at the end, the attachment cannot simply go to the
                    // last entry.
                    s.appendAssistant("ok", "");
                    s.attachToLatestUserMessage({fileEntry("/data/a.pdf")});
                    return true;
                }, true,
                R"([{"role":"User","content":"a"},
                    {"role":" user ","content":"b","extras":{"attached_files":[{"path":"file:/data/a.pdf","local_path":"/data/a.pdf"}]}},
                    {"role":"assistant","content":"ok"}])"},
    SessionCase{"attach_goes_to_the_older_message_with_attachments",
                [](AgentSession &s) {
                    // The presence of an attachment key is enough, even with an empty array: the
                    // files go to "first" although "second" is newer.
                    s.appendUser(userInput("first", {{"attached_folders", QJsonArray{}}}));
                    s.appendUser(userInput("second"));
                    s.attachToLatestUserMessage({fileEntry("/data/a.pdf")});
                    return true;
                }, true,
                R"([{"role":"user","content":"first","extras":{"attached_folders":[],
                      "attached_files":[{"path":"file:/data/a.pdf","local_path":"/data/a.pdf"}]}},
                    {"role":"user","content":"second"}])"},
    SessionCase{"attach_keeps_one_entry_per_file",
                [](AgentSession &s) {
                    // One stored entry and five offered ones leave four, since entries are
                    // compared by the file they point to and not by their text.
                    s.appendUser(userInput("q", {{"attached_files", QJsonArray{fileEntry("/data/a.pdf")}}}));
                    // "/data/sub/../a.pdf" resolves to the stored a.pdf and is dropped. The two
                    // spellings of b.pdf are one file, and the first spelling is kept. The image
                    // entries have no path to compare, so both stay.
                    s.attachToLatestUserMessage({QJsonObject{{"path", "file:/data/sub/../a.pdf"}},
                                                 QJsonObject{{"path", "file:///data/b.pdf"}},
                                                 QJsonObject{{"path", "file:/data/b.pdf"}},
                                                 QJsonObject{{"kind", "image"}}, QJsonObject{{"kind", "image"}}});
                    return true;
                }, true,
                R"([{"role":"user","content":"q","extras":{"attached_files":[
                      {"path":"file:/data/a.pdf","local_path":"/data/a.pdf"},{"path":"file:///data/b.pdf"},
                      {"kind":"image"},{"kind":"image"}]}}])"},
    SessionCase{"attach_without_user_message_or_entries_does_nothing",
                [](AgentSession &s) {
                    // The first attach finds no user message, and its file is not held back for
                    // the one appended later. The second has a target but an empty list, so no
                    // extras key appears.
                    s.appendAssistant("a", "");
                    s.attachToLatestUserMessage({fileEntry("/data/a.pdf")});
                    s.appendUser(userInput("q"));
                    s.attachToLatestUserMessage({});
                    return true;
                }, true,
                R"([{"role":"assistant","content":"a"},{"role":"user","content":"q"}])"},
};

// ValuesIn copies the rows, and the lambda names each test after its row in place of an index.
INSTANTIATE_TEST_SUITE_P(Operations, SessionMessages, ::testing::ValuesIn(kSessionCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AgentSessionState, StartsFreshAndSignalsOnlyBusyChanges)
{
    AgentSession first;
    AgentSession second;
    // A UUID has 32 hexadecimal digits and 4 hyphens, 36 characters in all; with braces it would
    // have 38.
    EXPECT_EQ(first.id().size(), 36);
    EXPECT_FALSE(first.id().startsWith('{'));
    EXPECT_NE(first.id(), second.id());
    EXPECT_EQ(first.mode(), AgentV2::AgentMode);
    EXPECT_FALSE(first.isBusy());

    // The spy records only signals sent after it is made, so it has to exist before the first
    // setBusy.
    QSignalSpy spy(&first, &AgentSession::busyChanged);
    first.setBusy(true);
    // Repeats the current state and must stay silent: three calls, two signals.
    first.setBusy(true);
    first.setBusy(false);
    // ASSERT stops the test here, because the lines below index entries 0 and 1, which a shorter
    // list would not have.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

// Arguments and result are recorded as text. JSON inside them therefore appears as an escaped
// string and not as a nested object, and a result such as "failed" need not be JSON.
TEST(AgentSessionState, ToolTraceRecordsEachCall)
{
    AgentSession session;
    session.appendToolTrace({"c1", "Read", R"({"path":"PLC_0/Main"})"}, R"({"ok":true})", true);
    session.appendToolTrace({"c2", "Write", "{}"}, "failed", false);
    EXPECT_EQ(compact(session.toolTrace()),
              compact(jsonArray(R"([{"tool_call_id":"c1","name":"Read","arguments":"{\"path\":\"PLC_0/Main\"}",
                                     "result":"{\"ok\":true}","ok":true},
                                    {"tool_call_id":"c2","name":"Write","arguments":"{}","result":"failed","ok":false}])")));
}

TEST(AgentSessionState, StepMarksCloseTheStepThatBeganLast)
{
    AgentSession session;
    // No step is open yet, so this note has nothing to describe and is dropped; only the start, 0,
    // is recorded.
    session.beginPlanStep(0, "ignored: nothing to close");
    // Sub-step notes are stored together with their own starts, so both lists have two entries at
    // once.
    session.beginSubStep(3, "sub one");
    session.beginSubStep(5, "sub two");
    EXPECT_EQ(session.planStepNotes(), QStringList());
    EXPECT_EQ(session.subStepStarts(), (QList<int>{3, 5}));
    EXPECT_EQ(session.subStepNotes(), (QStringList{"sub one", "sub two"}));

    // The note given here belongs to the step that began at 0, not to the one beginning at 7.
    // After starts 0, 7 and 9 there are two notes, one fewer than starts. Beginning a plan step
    // also empties the sub-step lists.
    session.beginPlanStep(7, "step one done");
    session.beginPlanStep(9, "step two done");
    EXPECT_EQ(session.planStepStarts(), (QList<int>{0, 7, 9}));
    EXPECT_EQ(session.planStepNotes(), (QStringList{"step one done", "step two done"}));
    EXPECT_TRUE(session.subStepStarts().isEmpty());
    EXPECT_TRUE(session.subStepNotes().isEmpty());

    // Adds a sub-step mark first, so that the clearing below has content to remove from all four
    // lists.
    session.beginSubStep(10, "sub");
    session.clearStepMarks();
    EXPECT_TRUE(session.planStepStarts().isEmpty());
    EXPECT_TRUE(session.planStepNotes().isEmpty());
    EXPECT_TRUE(session.subStepStarts().isEmpty());
    EXPECT_TRUE(session.subStepNotes().isEmpty());
}

// The conversation holds what the user attached and typed; none of it may reach a log.
TEST(AgentSessionState, LogsNothingOfTheConversation)
{
    // Made before the session, and read after the inner scope has destroyed it, so messages from
    // the constructor and destructor count too.
    MessageCapture capture;
    {
        AgentSession session;
        session.appendUser(userInput("password=hunter2", {{"attached_files", QJsonArray{fileEntry("/data/keys.txt")}}}));
        session.appendAssistant("hunter2", "hunter2");
        session.appendAssistantToolCalls("hunter2", {}, "hunter2");
        session.appendSystem("hunter2");
        // No tool message with this id exists, so the call takes the appending path.
        session.setToolResult("c9", "hunter2");
        session.appendToolTrace({"c9", "Read", "hunter2"}, "hunter2", true);
        session.attachToLatestUserMessage({fileEntry("/data/hunter2.txt")});
        session.setBusy(true);
        session.beginPlanStep(1, "hunter2");
    }
    const QStringList logged = capture.texts();
    // Any captured message fails the test, whether or not it quotes the conversation.
    EXPECT_EQ(logged, QStringList());
}

} // namespace
