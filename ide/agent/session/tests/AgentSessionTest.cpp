/*
 * Exercises AgentSession through its public calls: messages are appended or parsed from JSON, then
 * turn numbers, saved bytes and signals are compared. Cases that touch the disk work in a
 * QTemporaryDir and name the file with setStorageFile. An automatic save comes later than the
 * change that causes it, so a case waits for a signal, for waitForAutoSave or for the session's
 * destruction before it reads the file. The file helpers use plain QFile, so that what they read
 * or write does not pass through the class under test.
 */
#include <agent/log/AiAgentLog.h>
#include <agent/session/AgentSession.h>
#include <agent/session/ChartSessionBackup.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The id is made from the name, so a call of Write is c_Write, which the tool message and trace of
// the transcript case refer to. The arguments are JSON text, not an object.
QJsonObject call(const QString &name, const QString &arguments)
{
    return {{"id", "c_" + name}, {"type", "function"}, {"function", QJsonObject{{"name", name}, {"arguments", arguments}}}};
}

// A file that cannot be opened gives the same empty bytes as an empty one, so a missing file shows
// up as a failed check on the content.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE returns from this helper only: after a failed open the calling test is marked as
// failed but runs on. QFile makes no folders, so the parent must exist. The bytes are flushed when
// the file object goes out of scope.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(AgentSession, UserTurnsAreNumbered)
{
    AgentSession session;
    session.appendUserMessage("first", {});
    EXPECT_EQ(session.lastUserTurn(), 1);
    EXPECT_EQ(session.nextUserTurn(), 2);
    // A positive user_turn is taken as given even where it leaves a gap: 1 is followed by 7, and
    // numbering goes on from there.
    session.appendUserMessage("given", {{"user_turn", 7}});
    EXPECT_EQ(session.lastUserTurn(), 7);
    EXPECT_EQ(session.nextUserTurn(), 8);
    // Zero is not taken as a turn number, so this message gets the next one, 8. The spaces around
    // the backup id do not count when it is compared.
    session.appendUserMessage("zero", {{"user_turn", 0}, {"user_backup_id", " b-1 "}, {"ide_context", QJsonObject{{"a", 1}}}});
    EXPECT_EQ(session.lastUserTurn(), 8);
    EXPECT_TRUE(session.isLastUserBackup("b-1"));
    EXPECT_FALSE(session.isLastUserBackup(" "));
    // The first message was given no backup id, so one was generated: a UUID without braces, the
    // form that archive paths are built from.
    const QString generated = session.messages().at(0).toObject().value("user_backup_id").toString();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(generated).hasMatch())
        << generated.toStdString();
    // The result is a position in the message array, not a turn: turn 7 is the second message, so
    // 1. A turn that no message has gives -1.
    EXPECT_EQ(session.indexOfUserTurn(7), 1);
    EXPECT_EQ(session.indexOfUserTurn(0), -1);
    EXPECT_EQ(session.indexOfUserTurn(99), -1);

    // The argument is how many messages to keep, the result how many were removed. Of three
    // messages, keeping 3 removes none, keeping 2 removes one, and a negative count changes
    // nothing.
    EXPECT_EQ(session.truncateMessages(3), 0);
    EXPECT_EQ(session.truncateMessages(-1), 0);
    EXPECT_EQ(session.truncateMessages(2), 1);
    // The next number follows from the messages that remain: with turns 1 and 7 left it is 8
    // again, and with none left it starts over at 1.
    EXPECT_EQ(session.nextUserTurn(), 8);
    EXPECT_EQ(session.truncateMessages(0), 2);
    EXPECT_EQ(session.nextUserTurn(), 1);
    EXPECT_EQ(session.lastUserMessageIndex(), -1);
}

TEST(AgentSession, ALoadedFileIsRenumbered)
{
    AgentSession session;
    const QJsonObject root{{"session", QJsonObject{{"id", " s1 "}, {"title", " T "}, {"model", " "}}},
                           {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", "a"}},
                                                   QJsonObject{{"role", "assistant"}, {"content", "x"}},
                                                   QJsonObject{{"role", "user"}, {"content", "b"}, {"user_turn", 5}},
                                                   QJsonObject{{"role", " User "}, {"content", "c"}},
                                                   QJsonObject{{"role", "user"}, {"content", "d"}, {"user_turn", "2"}}}}};
    ASSERT_TRUE(session.fromJson(root));
    EXPECT_EQ(session.id(), "s1");
    EXPECT_EQ(session.title(), "T");
    // The file's model is a single space, which counts as none, so the default name is expected.
    EXPECT_EQ(session.model(), "kestrel-code");
    QList<int> turns;
    for (const QJsonValue &m : session.messages()) {
        if (AgentSession::isUserMessage(m.toObject()))
            turns.append(AgentSession::userTurnOf(m.toObject()));
    }
    // The first message has no number and gets 1, 5 is kept, the role " User " still counts as a
    // user's and gets 6, and the text "2" is read as a number. The next turn is one past the
    // highest, 7, not one past the last.
    EXPECT_EQ(turns, (QList<int>{1, 5, 6, 2}));
    EXPECT_EQ(session.nextUserTurn(), 7);

    AgentSession plain;
    ASSERT_TRUE(plain.fromJson({{"session", QJsonObject()},
                                {"messages", QJsonArray{QJsonObject{{"role", "user"}}, QJsonObject{{"role", "user"}},
                                                        QJsonObject{{"role", "user"}}}}}));
    // With no numbers in the file the three messages become 1, 2 and 3, so turn 3 is at position
    // 2.
    EXPECT_EQ(plain.indexOfUserTurn(3), 2);
}

// A message with tool calls carries the reasoning field even when it is empty. Without calls,
// blank reasoning leaves no field, while real text is kept.
TEST(AgentSession, ReasoningIsKeptWithCallsOnly)
{
    AgentSession session;
    session.appendAssistantMessage("a", QJsonArray{call("Read", "{}")}, "");
    session.appendAssistantMessage("b", QJsonArray(), "  ");
    session.appendAssistantMessage("c", QJsonArray(), "thought");
    ASSERT_EQ(session.messages().size(), 3);
    // Compared as a QJsonValue because toString() would give an empty text for a missing field
    // too.
    EXPECT_EQ(session.messages().at(0).toObject().value("reasoning_content"), QJsonValue(""));
    EXPECT_FALSE(session.messages().at(1).toObject().contains("reasoning_content"));
    EXPECT_FALSE(session.messages().at(1).toObject().contains("tool_calls"));
    EXPECT_EQ(session.messages().at(2).toObject().value("reasoning_content").toString(), "thought");
}

TEST(AgentSession, TheSessionFileIsAReducedTranscript)
{
    QTemporaryDir dir;
    AgentSession session;
    session.setId("s1");
    session.setTitle("Title");
    session.setSystemPrompt("secret system prompt");
    // The folder "deep" does not exist yet, so the save has to make it.
    session.setStorageFile(dir.filePath("deep/s1.json"));
    session.setAutoSave(true);
    session.appendUserMessage("do it", {{"ide_context", QJsonObject{{"active_module", "PLC_0/Main"}}},
                                        {"project_backup", QJsonObject{{"path", "C:\\b\\1.zip"}}}});
    session.appendAssistantMessage("", QJsonArray{call("Write", "{\"path\":\"PLC_0/Main\"}")}, "thinking");
    session.appendToolMessage("c_Write", "{\"ok\":true}");
    session.appendAssistantMessage("", QJsonArray{call("ask_user", "  "), call("Read", "{}")}, "more thinking");
    session.appendAssistantText("done");
    session.appendToolTrace("c_Write", "Write", "{}", "ok");
    session.setLatestOutcomeReport({{"schema_version", 2}});
    // The save is still pending here; reading the file before it is done would find nothing or an
    // older state.
    session.waitForAutoSave();

    const QByteArray bytes = fileBytes(dir.filePath("deep/s1.json"));
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    const QJsonArray messages = root.value("messages").toArray();
    // Five messages are in memory and three are saved: the user's, the one with the ask_user call
    // and the closing text. The message with only a Write call and the tool's result are left out.
    ASSERT_EQ(messages.size(), 3) << bytes.toStdString();
    EXPECT_EQ(messages.at(0).toObject().keys(), (QStringList{"content", "project_backup", "role", "user_backup_id", "user_turn"}));
    // Read is dropped from the same message, the call's id and type go, and the blank arguments
    // become an empty object.
    EXPECT_EQ(messages.at(1).toObject().value("tool_calls").toArray(),
              (QJsonArray{QJsonObject{{"name", "ask_user"}, {"arguments", "{}"}}}));
    EXPECT_EQ(messages.at(2).toObject().value("content").toString(), "done");
    // The raw text is searched, so a field is found at whatever depth it lies. "tool" is searched
    // with its quotes, since show_tool_trace and tool_calls belong in the file.
    for (const char *never : {"reasoning_content", "ide_context", "system_prompt", "secret system prompt", "\"tool\"", "tool_call_id"})
        EXPECT_FALSE(bytes.contains(never)) << never;
    EXPECT_EQ(root.keys(), (QStringList{"latest_outcome_report", "messages", "session"}));
    EXPECT_EQ(root.value("session").toObject().keys(), (QStringList{"id", "model", "show_tool_trace", "title"}));
    // The keys come sorted in the text itself.
    EXPECT_LT(bytes.indexOf("\"latest_outcome_report\""), bytes.indexOf("\"messages\""));
    EXPECT_LT(bytes.indexOf("\"messages\""), bytes.indexOf("\"session\""));
    EXPECT_EQ(ChartSessionBackup::projectBackupPath(session.messages().at(0).toObject()), "C:/b/1.zip");

    AgentSession reread;
    reread.setStorageFile(dir.filePath("deep/s1.json"));
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.title(), "Title");
    EXPECT_EQ(reread.messages().size(), 3);
    EXPECT_EQ(reread.latestOutcomeReport().value("schema_version").toInt(), 2);
    // The prompt was set on the first session but is not saved, so a session read from the file
    // has none.
    EXPECT_EQ(reread.systemPrompt(), "");
}

TEST(AgentSession, AutoSaveWritesAPassOfChangesOnceAndWhatTheFileDoesNotHoldNever)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s2.json");
    // Held by pointer so that the session can be destroyed in the middle of the test.
    auto session = std::make_unique<AgentSession>();
    session->setId("s2");
    session->setStorageFile(path);
    session->setAutoSave(true);
    QSignalSpy saved(session.get(), &AgentSession::autoSaved);
    for (int i = 0; i < 50; ++i) {
        session->appendUserMessage(QStringLiteral("turn %1").arg(i), {});
        session->appendAssistantText(QStringLiteral("reply %1").arg(i));
    }
    EXPECT_FALSE(QFile::exists(path)) << "nothing is written while the step that changes the chat runs";
    // wait() runs the event loop, which the appends above never returned to. The further 50 ms
    // would let a second save show itself.
    ASSERT_TRUE(saved.wait(5000));
    QTest::qWait(50);
    EXPECT_EQ(saved.count(), 1);
    // Fifty user messages and fifty replies.
    EXPECT_EQ(QJsonDocument::fromJson(fileBytes(path)).object().value("messages").toArray().size(), 100);

    // Tool messages and the trace stay in memory: the file does not change, so it is not written again.
    for (int i = 0; i < 50; ++i) {
        session->appendToolMessage("call_1", QStringLiteral("result %1").arg(i));
        session->appendToolTrace("call_1", "Glob", "{}", "ok");
        session->appendAssistantMessage("", QJsonArray{call("Glob", "{}")}, "thinking");
    }
    QTest::qWait(200);
    EXPECT_EQ(saved.count(), 1);

    // What a closing chat still held reaches the file.
    session->appendAssistantText("last words");
    // The event loop has not run since the last append, so the destructor has to write the pending
    // change: 100 messages and one more.
    session.reset();
    const QJsonArray messages = QJsonDocument::fromJson(fileBytes(path)).object().value("messages").toArray();
    ASSERT_EQ(messages.size(), 101);
    EXPECT_EQ(messages.last().toObject().value("content").toString(), "last words");
}

TEST(AgentSession, LoadFailuresAreNamed)
{
    QTemporaryDir dir;
    AgentSession session;
    QString error;
    EXPECT_FALSE(session.load(&error));
    EXPECT_EQ(error, "empty storageFile");
    session.setStorageFile(dir.filePath("missing.json"));
    EXPECT_FALSE(session.load(&error));
    EXPECT_EQ(error, "not_found");
    // Valid JSON whose root is not an object is reported as a parse error too.
    put(dir.filePath("array.json"), "[1,2]");
    session.setStorageFile(dir.filePath("array.json"));
    EXPECT_FALSE(session.load(&error));
    EXPECT_EQ(error, "json_parse_error");
    put(dir.filePath("string.json"), R"({"session":"x","messages":[]})");
    session.setStorageFile(dir.filePath("string.json"));
    EXPECT_FALSE(session.load(&error));
    EXPECT_EQ(error, "invalid_format: missing session object");

    session.appendUserMessage("kept", {});
    put(dir.filePath("nomessages.json"), R"({"session":{"id":"new","title":"New"},"system_prompt":"p","latest_outcome_report":{"a":1}})");
    session.setStorageFile(dir.filePath("nomessages.json"));
    EXPECT_FALSE(session.load(&error));
    EXPECT_EQ(error, "invalid_format: missing messages array");
    // This load fails only after the session's own fields and the prompt were taken from the file.
    // The message already in memory stays, and the file's outcome report is not taken.
    EXPECT_EQ(session.id(), "new");
    EXPECT_EQ(session.title(), "New");
    EXPECT_EQ(session.systemPrompt(), "p");
    EXPECT_EQ(session.messages().size(), 1);
    EXPECT_TRUE(session.latestOutcomeReport().isEmpty());

    // A turn number past what a chat holds (past an int's range, not a number at all) is a damaged file; the
    // session keeps what it had.
    const char *turns[] = {"1e300", "2147483648", "-2147483649", "1e10", "\"99999999999\""};
    // 2147483648 and -2147483649 are the first values past either end of an int. The quoted number
    // shows that text is converted before its range is checked.
    for (const char *turn : turns) {
        put(dir.filePath("turn.json"), QByteArray(R"({"session":{"id":"damaged"},"messages":[{"role":"user","content":"x","user_turn":)")
                                           + turn + "}]}");
        session.setStorageFile(dir.filePath("turn.json"));
        EXPECT_FALSE(session.load(&error)) << turn;
        EXPECT_EQ(error, "invalid_format: a user_turn out of range") << turn;
        // The id is still the one from nomessages.json, so the turns are checked before the file's
        // id is taken.
        EXPECT_EQ(session.id(), "new") << turn;
    }
    // The chat's folder and archives are found by its id: one of another form than the IDE makes (a path) is
    // a damaged file, the session keeps its own.
    for (const char *id : {"/", "/home/user/elsewhere", "..", "a/../b", ".hidden"}) {
        // The message array is present and empty, so that the id alone can make the load fail.
        put(dir.filePath("id.json"), QByteArray(R"({"session":{"id":")") + id + R"("},"messages":[]})");
        session.setStorageFile(dir.filePath("id.json"));
        EXPECT_FALSE(session.load(&error)) << id;
        EXPECT_EQ(error, "invalid_format: the session id is not one the IDE makes") << id;
        EXPECT_EQ(session.id(), "new") << id;
    }
    // These load: a large number within an int, a number as text, a text that is no number, and a
    // fraction. Which turn each one ends up with is not checked.
    for (const char *turn : {"1000000000", "\"7\"", "\"x\"", "2.5"}) {
        put(dir.filePath("turn.json"), QByteArray(R"({"session":{"id":"fine"},"messages":[{"role":"user","content":"x","user_turn":)")
                                           + turn + "}]}");
        session.setStorageFile(dir.filePath("turn.json"));
        EXPECT_TRUE(session.load(&error)) << turn << " " << error.toStdString();
    }
}

TEST(AgentSession, AFailedAutoSaveIsToldAndLogged)
{
    QTemporaryDir dir;
    // The variable belongs to the whole process, so its value is kept to be put back for the tests
    // that follow.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    AiAgentLog::shutdown();
    // A plain file in place of the folder makes the save fail whatever rights the user running the
    // test has.
    put(dir.filePath("blocker"), "a file where the session folder should be");
    AgentSession session;
    session.setId("s9");
    session.setStorageFile(dir.filePath("blocker/s9.json"));
    session.setAutoSave(true);
    QSignalSpy failed(&session, &AgentSession::autoSaveFailed);
    session.appendUserMessage("hello", {});
    ASSERT_TRUE(failed.wait(5000));
    ASSERT_EQ(failed.count(), 1);
    // The signal carries the path with native separators, then the reason as text.
    EXPECT_EQ(failed.last().at(0).toString(), QDir::toNativeSeparators(dir.filePath("blocker/s9.json")));
    EXPECT_FALSE(failed.last().at(1).toString().isEmpty());
    EXPECT_EQ(session.messages().size(), 1);
    const QByteArray log = fileBytes(AiAgentLog::debugLogPath());
    EXPECT_TRUE(log.contains("session_autosave_failed")) << log.toStdString();
    EXPECT_TRUE(log.contains("session=s9"));
    AiAgentLog::shutdown();
    qputenv("XDG_DATA_HOME", savedDataHome);

    AgentSession manual;
    manual.setStorageFile(dir.filePath("blocker/x.json"));
    QSignalSpy quiet(&manual, &AgentSession::autoSaveFailed);
    manual.appendUserMessage("no auto-save", {});
    EXPECT_EQ(quiet.count(), 0);
}

// The session starts out not busy, so of the four calls only the second and the last change
// anything: two signals.
TEST(AgentSession, BusyIsToldOnChangeOnly)
{
    AgentSession session;
    QSignalSpy busy(&session, &AgentSession::busyChanged);
    session.setBusy(false);
    session.setBusy(true);
    session.setBusy(true);
    session.setBusy(false);
    EXPECT_EQ(busy.count(), 2);
}
