/*
 * Writes entries through the public logging functions, then reads the files back from disk and
 * checks what landed there. The conversation logs are parsed line by line as JSON, while the debug
 * and mutation logs are compared as text. The logger's state belongs to the process, so the
 * fixture points it at a fresh temporary folder and shuts it down before and after each test;
 * without that, open files, sequence numbers and turn counters would carry over from one test to
 * the next. The later tests also cover masking of pins, requests logged as additions, and the move
 * to a second file at the size bound.
 */
#include <agent/log/AiAgentLog.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Every log of a test lands in a folder of its own.
class AgentLog : public ::testing::Test
{
protected:
    // The data folder and the conversation root are both redirected before a test logs anything,
    // because a file stays where it was first opened. The shutdown closes whatever is still open,
    // so the next entry opens its file under the new folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        AiAgentLog::shutdown();
        AiAgentLog::setConversationLogRoot(dir.filePath("conversations"));
    }
    // Runs before the members are destroyed, so the logs are closed by the time the temporary
    // folder is deleted.
    void TearDown() override
    {
        AiAgentLog::shutdown();
        AiAgentLog::setConversationLogRoot(QString());
        qputenv("XDG_DATA_HOME", savedDataHome);
    }
    QString conversationFile(const QString &id) const
    {
        return dir.filePath("conversations/" + id + "/ai_agent_conversation.log");
    }
    // Gives an empty list when the file does not exist, so callers assert the size before they
    // index. A line that is not valid JSON still counts, as an empty object, and so fails the
    // field checks instead of vanishing.
    QList<QJsonObject> lines(const QString &id) const
    {
        QList<QJsonObject> out;
        QFile file(conversationFile(id));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The newline after the last entry leaves an empty piece at the end of the split.
            if (!line.isEmpty())
                out.append(QJsonDocument::fromJson(line).object());
        }
        return out;
    }
    // A missing file reads as empty text, which satisfies any check that something is absent. A
    // test that looks for absence therefore also needs a check that something is present.
    static QString text(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString debugLog() const { return text(AiAgentLog::debugLogPath()); }
    // Built from the debug log's folder and a literal name rather than from mutationLogPath(), so
    // these tests also pin down that the two logs lie side by side under that name.
    QString mutationLog() const { return text(QFileInfo(AiAgentLog::debugLogPath()).path() + "/llm_mutation.log"); }

    // The test framework builds a new fixture for each test, so each one gets a new folder,
    // removed with its contents when the fixture is destroyed.
    QTemporaryDir dir;
    QByteArray savedDataHome;
};

} // namespace

TEST_F(AgentLog, OneLinePreviews)
{
    // The limit counts the kept text without the ellipsis: "abcdef" at 3 gives "abc" plus "…",
    // four characters, while "abc" at 3 fits and stays uncut. A "\r\n" pair counts as one break
    // and comes out as a backslash and an "n" with a blank on either side.
    struct Case {
        QString text;
        int maxLength;
        QString expected;
    };
    const Case cases[] = {
        {"first\r\nsecond  third", 0, "first \\n second third"},
        {"  a    b  ", 0, "a b"},
        {"abcdef", 3, QStringLiteral("abc") + QChar(0x2026)},
        {"abc", 3, "abc"},
        {"abcdef", 0, "abcdef"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AiAgentLog::oneLine(c.text, c.maxLength), c.expected) << c.text.toStdString();
}

TEST_F(AgentLog, ALongTextsPreviewIsTheStartOfItsWholeLine)
{
    // Blanks, line breaks and other spaces in runs, with text beyond Latin-1 and surrogate pairs between them.
    const QStringList pieces{" ", "  ", "\r", "\n", "\r\n", "\t", QString(QChar(0x00a0)), "a", "bc", QStringLiteral("\u00e9"),
                             QStringLiteral("\U0001F600"), QString(300, QLatin1Char(' ')), QString(40, QLatin1Char('\n'))};
    // The fixed seed makes the texts the same on each run, so a failing round can be repeated. The
    // index is taken from the upper bits because the low bits of such a generator repeat after a
    // short period.
    quint32 seed = 7;
    for (int round = 0; round < 40; ++round) {
        QString text;
        while (text.size() < 6000 + round * 97) {
            seed = seed * 1103515245u + 12345u;
            text += pieces.at(int((seed >> 16) % uint(pieces.size())));
        }
        // After trimming, these 3000 leading blanks add nothing to the line, so a preview made
        // from just the first few hundred characters would wrongly come out empty.
        if (round % 4 == 0)
            text.prepend(QString(3000, QLatin1Char(' ')));
        // This limit is above 6000, far beyond the 800 tried at most below, so the line holds all
        // that the shorter previews are compared with.
        const QString whole = AiAgentLog::oneLine(text, text.size() + 1);
        for (const int maxLength : {1, 3, 50, 800}) {
            // Lengths are in UTF-16 units, so a cut may fall inside the surrogate pair of U+1F600;
            // the expected text then keeps the first half alone.
            const QString expected = whole.size() > maxLength ? whole.left(maxLength) + QChar(0x2026) : whole;
            EXPECT_EQ(AiAgentLog::oneLine(text, maxLength), expected) << round << " " << maxLength;
        }
    }
}

TEST_F(AgentLog, ConversationLinesAreNumberedAndCarryTheTurn)
{
    // Logged before the first user turn, so the line has no turn_id. The blank channel and model
    // are replaced by "LLM" and "(unknown)".
    AiAgentLog::thinkingBegin("s1", " ", " ");
    AiAgentLog::thinkingEnd("s1", QString());
    AiAgentLog::logUserTurn("s1", "  hello  ");
    AiAgentLog::logRequest("MainLLM", "http://x/v1/chat/completions",
                           {{"model", "m"}, {"tool_choice", QJsonObject{{"type", "function"}}}},
                           "purpose=main_turn round=1", "s1");
    // An empty turn still advances the counter, so the tool call after it belongs to t2, but its
    // line leaves out user_preview.
    AiAgentLog::logUserTurn("s1", "");
    AiAgentLog::logToolCall("Read", "{}", "", -1, "", "", "s1");
    // With a blank conversation id the entry must not end up in s1, whose six lines are the six
    // calls above.
    AiAgentLog::logUserTurn("  ", "ignored");

    const QList<QJsonObject> got = lines("s1");
    ASSERT_EQ(got.size(), 6);
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].value("seq").toInt(), i + 1);
        EXPECT_EQ(got[i].value("session_id").toString(), "s1");
        EXPECT_TRUE(got[i].contains("ts"));
    }
    EXPECT_EQ(got[0].value("type").toString(), "thinking_begin");
    EXPECT_EQ(got[0].value("channel").toString(), "LLM");
    EXPECT_EQ(got[0].value("model").toString(), "(unknown)");
    EXPECT_FALSE(got[0].contains("turn_id"));
    // An empty capture still closes with the channel and the model.
    EXPECT_EQ(got[1].value("type").toString(), "thinking_end");
    // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the whole list
    // also shows that no member for the empty text was written.
    EXPECT_EQ(got[1].keys(), (QStringList{"channel", "model", "seq", "session_id", "ts", "type"}));
    EXPECT_EQ(got[2].value("user_preview").toString(), "hello");
    EXPECT_EQ(got[2].value("turn_id").toString(), "t1");
    EXPECT_EQ(got[3].value("turn_id").toString(), "t1");
    EXPECT_EQ(got[3].value("purpose").toString(), "main_turn");
    EXPECT_EQ(got[3].value("meta").toString(), "purpose=main_turn round=1");
    EXPECT_FALSE(got[4].contains("user_preview"));
    EXPECT_EQ(got[5].value("turn_id").toString(), "t2");
    // An empty argument object is kept as its raw text, not as a parsed "args" member.
    EXPECT_EQ(got[5].value("args_raw").toString(), "{}");
    EXPECT_FALSE(got[5].contains("args"));
    // The request gave tool_choice as an object, not a string, and the debug log shows that as the
    // default.
    EXPECT_TRUE(debugLog().contains("tool_choice=(default)")) << debugLog().toStdString();
}

TEST_F(AgentLog, ToolResultsAreRead)
{
    struct Case {
        const char *result;
        bool ok;
        const char *error;
        bool object;
    };
    // A result counts as failed when it starts with "tool_error" after trimming, when "ok" or
    // "success" is false, or when it has an "error" member. In the second case "success":false
    // outweighs "ok":true. Plain text without that prefix counts as success.
    const Case cases[] = {
        {"  tool_error: no such block  ", false, "tool_error: no such block", false},
        {R"({"ok":true,"success":false})", false, "", true},
        {R"({"ok":false,"message":" bad input "})", false, "bad input", true},
        {R"({"error":"x"})", false, "x", true},
        {"plain text", true, "", false},
        {R"({"ok":true,"value":1})", true, "", true},
    };
    for (const Case &c : cases)
        AiAgentLog::logToolCall("Read", R"({"path":"PLC_0/Main"})", c.result, 12, " c1 ", " note ", "tools");
    const QList<QJsonObject> got = lines("tools");
    ASSERT_EQ(got.size(), int(std::size(cases)));
    for (int i = 0; i < got.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.result);
        EXPECT_EQ(got[i].value("ok").toBool(), c.ok);
        EXPECT_EQ(got[i].value("error").toString(), c.error);
        // Each line has exactly one of the two members: "result" for a result that parsed as an
        // object, "result_raw" for other text.
        EXPECT_EQ(got[i].contains("result"), c.object);
        EXPECT_EQ(got[i].contains("result_raw"), !c.object);
        EXPECT_EQ(got[i].value("args").toObject().value("path").toString(), "PLC_0/Main");
        EXPECT_EQ(got[i].value("call_id").toString(), "c1");
        EXPECT_EQ(got[i].value("note").toString(), "note");
        EXPECT_EQ(got[i].value("elapsed_ms").toInt(), 12);
    }
    EXPECT_EQ(got[0].value("error").toString(), "tool_error: no such block");
    EXPECT_EQ(got[4].value("result_raw").toString(), "plain text");
    EXPECT_TRUE(debugLog().contains("[Tool][Read] (12 ms) call_id=c1 [note]"));
}

// Neither this test nor the fixture sets a level, so the expectations rest on the one in force in
// the test process.
TEST_F(AgentLog, LevelOneKeepsOnlyTheNamedLoopEvents)
{
    AiAgentLog::loop("hook/after_tool", "dropped-1");
    AiAgentLog::loop("agent_v2/skills", "dropped-2");
    AiAgentLog::loop("telemetry", "[run/7]\n{}");
    AiAgentLog::lifecycle("editor_close", "path=PLC_0/Main");
    const QString log = debugLog();
    EXPECT_FALSE(log.contains("dropped"));
    // The detail's two lines each get the "    | " prefix, so only the header and the closing
    // "---" start at the left edge.
    EXPECT_TRUE(log.contains("][Loop][telemetry]\n    | [run/7]\n    | {}\n---\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("][Lifecycle][editor_close]\n    | path=PLC_0/Main\n---\n"));
}

// A model names its tool calls and gives their arguments, and a tool's result holds what it read: none of them
// writes a line to the debug or the mutation log that reads as an entry's header or end.
TEST_F(AgentLog, WhatAModelOrAToolGaveForgesNoEntry)
{
    // Imitates the end of one entry and the header of another, then adds a carriage return and the
    // terminal sequence that erases a line, which could hide text when the log is shown in a
    // terminal.
    const QString forged = "\n---\n[AI-Agent][2027-01-01 00:00:00.000][Lifecycle][forged]\r\x1b[2K";
    AiAgentLog::logToolCall("Read" + forged, R"({"path":"a"})" + forged, "read" + forged, 3, "c1" + forged, "",
                            "f1");
    AiAgentLog::logMutation("Write" + forged, "not json" + forged, "ok" + forged, "m1" + forged);
    AiAgentLog::lifecycle("editor_close", "path=" + forged);
    // Accepts any date, so an injected header would match it too; the separate check for the 2027
    // stamp is what tells the two apart.
    const QRegularExpression ownHeader(R"(^\[AI-Agent\]\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\]\[)");
    for (const QString &log : {debugLog(), mutationLog()}) {
        SCOPED_TRACE(log.toStdString());
        // Shows that the hostile text did reach the log, so the checks for absence are not passed
        // by an empty file.
        EXPECT_TRUE(log.contains("forged"));
        EXPECT_FALSE(log.contains('\r'));
        EXPECT_FALSE(log.contains('\x1b'));
        for (const QString &line : log.split('\n', Qt::SkipEmptyParts)) {
            EXPECT_FALSE(line.startsWith("[AI-Agent][2027-01-01")) << line.toStdString();
            // A line may be an entry's end, a prefixed body line or a header, and nothing else.
            EXPECT_TRUE(line == "---" || line.startsWith("    | ") || ownHeader.match(line).hasMatch())
                << line.toStdString();
        }
    }
}

TEST_F(AgentLog, MutationEntriesShowTheChangedParts)
{
    // The tool name and call id are trimmed but the name's case is kept: " write " gives "[write]"
    // and still gets the path and content sections.
    AiAgentLog::logMutation(" write ", R"({"path":"PLC_0/Main","content":"LD X0"})", "ok", " m1 ");
    // Content given as an object appears as indented JSON under its own heading, while content
    // given as a string is written as plain text.
    AiAgentLog::logMutation("Write", R"({"path":"PLC_0/Vars","content":{"rows":[1]}})", "ok", "");
    AiAgentLog::logMutation("StrReplace", R"({"network":"N1","line":3,"old_string":"a","new_string":"b"})", "ok", "");
    // Arguments that do not parse are written whole under a raw heading, so the entry still
    // records what was asked for.
    AiAgentLog::logMutation("Delete", "not json", "failed", "");
    const QString log = mutationLog();
    EXPECT_TRUE(log.contains("][Mutation][write] call_id=m1\n    | [path]\n    | PLC_0/Main\n    | \n    | [content]\n    | LD X0\n    | \n    | [arguments — full json]\n"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("[content — json]\n    | {\n    |     \"rows\": [\n    |         1\n    |     ]\n    | }\n"));
    EXPECT_TRUE(log.contains("[network]\n    | N1\n    | \n    | [line]\n    | 3\n    | \n    | [old_string]\n    | a\n    | \n    | [new_string]\n    | b\n    | \n    | [arguments — full json]"));
    EXPECT_TRUE(log.contains("][Mutation][Delete]\n    | [arguments — raw]\n    | not json\n    | \n    | [result]\n    | failed\n---\n"));
}

// Shutdown resets the counters but not the files: the second line is added to the same file, again
// with seq 1 and turn t1. A sequence number is therefore unique only between two shutdowns.
TEST_F(AgentLog, ShutdownClosesAndTheNextEntryAppends)
{
    AiAgentLog::logMutation("Write", "{}", "first", "");
    AiAgentLog::logUserTurn("again", "one");
    AiAgentLog::shutdown();
    AiAgentLog::logMutation("Write", "{}", "second", "");
    AiAgentLog::logUserTurn("again", "two");
    const QString log = mutationLog();
    EXPECT_TRUE(log.contains("first"));
    EXPECT_TRUE(log.contains("second"));
    const QList<QJsonObject> got = lines("again");
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[1].value("seq").toInt(), 1);
    EXPECT_EQ(got[1].value("turn_id").toString(), "t1");
}

TEST_F(AgentLog, ARootChangeMovesOnlyFilesOpenedLater)
{
    AiAgentLog::logUserTurn("open", "a");
    AiAgentLog::setConversationLogRoot(dir.filePath("elsewhere"));
    AiAgentLog::logUserTurn("open", "b");
    AiAgentLog::logUserTurn("later", "c");
    // Read from the first root: both entries of "open" are there, because its file was already
    // open when the root changed.
    EXPECT_EQ(lines("open").size(), 2);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("elsewhere/later/ai_agent_conversation.log")));
}

TEST_F(AgentLog, LogsAreTheOwnersAlone)
{
    AiAgentLog::logUserTurn("private", "x");
    AiAgentLog::logMutation("Write", "{}", "ok", "");
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions group = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString &path : {conversationFile("private"), QFileInfo(AiAgentLog::debugLogPath()).path() + "/llm_mutation.log"}) {
        const QFileInfo file(path);
        // The mask drops the flags Qt reports for the current user and the owner's execute bit,
        // leaving exactly read and write for the owner and nothing for group or others.
        EXPECT_EQ(file.permissions() & (owner | group), owner) << path.toStdString();
        // Only the bits of group and others are tested here, as the owner needs the execute bit to
        // enter the folder.
        EXPECT_EQ(QFileInfo(file.path()).permissions() & group, QFileDevice::Permissions()) << file.path().toStdString();
    }
}

TEST_F(AgentLog, APinGivenToAToolIsNeverWritten)
{
    const QString args =
        R"({"path":"PLC_0/HMI/users","content":{"users":[{"name":"op","pin":"1234","secretKind":"pin"}]}})";
    // Here the content is a string that itself holds JSON, so the pin sits behind escaped quotes
    // and is found only if that inner text is read as well.
    const QString asText = R"({"path":"PLC_0/HMI/users","content":"{\"users\":[{\"name\":\"op\",\"pin\":\"1234\"}]}"})";
    AiAgentLog::logToolCall("Write", args, R"({"ok":true})", 3, "c1", "", "pins");
    AiAgentLog::logToolCall("Write", asText, "ok", 3, "c2", "", "pins");
    AiAgentLog::logMutation("Write", args, "ok", "c1");
    // In a chat message the arguments are a string inside the JSON, so masking has to reach into
    // the request's and the response's messages too.
    const QJsonObject call{{"id", "c1"},
                           {"type", "function"},
                           {"function", QJsonObject{{"name", "Write"}, {"arguments", args}}}};
    const QJsonObject assistant{{"role", "assistant"}, {"content", ""}, {"tool_calls", QJsonArray{call}}};
    AiAgentLog::logRequest("MainLLM", "http://x", {{"messages", QJsonArray{assistant}}}, "", "pins");
    AiAgentLog::logResponse("MainLLM", true,
                            {{"choices", QJsonArray{QJsonObject{{"message", assistant}}}}}, "", "pins");
    for (const QString &log : {text(conversationFile("pins")), mutationLog(), debugLog()}) {
        EXPECT_FALSE(log.contains("1234")) << log.toStdString();
        EXPECT_TRUE(log.contains("***")) << log.toStdString();
    }
    const QList<QJsonObject> got = lines("pins");
    // Two tool calls, one request and one response; the mutation goes to its own log and adds no
    // line here.
    ASSERT_EQ(got.size(), 4);
    // Masking replaces the pin's value and leaves its neighbours, so the user's name can still be
    // read from the parsed arguments.
    EXPECT_EQ(got[0].value("args").toObject().value("content").toObject().value("users").toArray().at(0)
                  .toObject().value("name").toString(), "op");
}

namespace {

QJsonObject message(const char *role, const QString &content)
{
    return {{"role", QString::fromLatin1(role)}, {"content", content}};
}

// The 400-character descriptions make the list heavy: twenty tools come to more than 8000 bytes,
// which would show clearly in the log's size if they were repeated with each request.
QJsonArray someTools(int count)
{
    QJsonArray tools;
    for (int i = 0; i < count; ++i)
        tools.append(QJsonObject{{"type", "function"},
                                 {"function", QJsonObject{{"name", QStringLiteral("Tool%1").arg(i)},
                                                          {"description", QString(400, QChar('d'))},
                                                          {"parameters", QJsonObject{{"type", "object"}}}}}});
    return tools;
}

// Builds a new QFileInfo on each call, so no earlier size is reused; a missing file gives 0.
qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

// A request carries the conversation so far; its line holds what it adds: the messages after those its channel sent
// before, the tools once with their digest after. A history that was rewritten is written whole again.
TEST_F(AgentLog, ARequestIsLoggedAsWhatItAdds)
{
    const QJsonArray tools = someTools(3);
    QJsonArray messages{message("system", "You are the assistant."), message("user", "first")};
    // Sends the same tools each time, so a difference between the logged lines comes from the
    // channel or the messages.
    const auto request = [&](const char *channel, const QJsonArray &sent) {
        AiAgentLog::logRequest(channel, "http://x", {{"model", "m"}, {"messages", sent}, {"tools", tools}}, "", "d1");
    };
    request("MainLLM", messages);
    messages.append(message("assistant", "one"));
    messages.append(message("user", "second"));
    request("MainLLM", messages);
    request("AuxLLM", QJsonArray{message("user", "summarise")});
    // Starts with the same system message but differs at the second and is shorter than the four
    // messages already sent, so it cannot be logged as an addition.
    const QJsonArray rewritten{message("system", "You are the assistant."), message("user", "summary of it all")};
    request("MainLLM", rewritten);

    const QList<QJsonObject> got = lines("d1");
    ASSERT_EQ(got.size(), 4);
    const QString digest = got[0].value("tools_sha256").toString();
    // A SHA-256 digest written in hexadecimal has 64 digits.
    EXPECT_EQ(digest.size(), 64);
    EXPECT_EQ(got[0].value("body").toObject(),
              (QJsonObject{{"model", "m"}, {"messages", QJsonArray{messages.at(0), messages.at(1)}}, {"tools", tools}}));
    EXPECT_FALSE(got[0].contains("messages_from"));
    EXPECT_EQ(got[0].value("messages_total").toInt(), 2);

    EXPECT_EQ(got[1].value("body").toObject(),
              (QJsonObject{{"model", "m"}, {"messages", QJsonArray{messages.at(2), messages.at(3)}}}));
    // The index, counted from 0, of the first message in the line, which is also how many were
    // left out: two sent before, two added, four in total.
    EXPECT_EQ(got[1].value("messages_from").toInt(), 2);
    EXPECT_EQ(got[1].value("messages_total").toInt(), 4);
    EXPECT_EQ(got[1].value("tools_sha256").toString(), digest);

    EXPECT_EQ(got[2].value("body").toObject().value("messages").toArray().size(), 1) << "each channel on its own";
    EXPECT_FALSE(got[2].value("body").toObject().contains("tools")) << "the same tools, once a conversation";

    EXPECT_EQ(got[3].value("body").toObject().value("messages").toArray(), rewritten);
    EXPECT_FALSE(got[3].contains("messages_from"));
}

// A conversation of many turns leaves a log that grows with the conversation, not with its square.
TEST_F(AgentLog, AConversationsLogGrowsWithTheConversation)
{
    QJsonArray messages{message("system", QString(4000, QChar('s')))};
    qint64 textBytes = 4000;
    for (int turn = 0; turn < 60; ++turn) {
        const QString user = QStringLiteral("question %1 ").arg(turn) + QString(1500, QChar('u'));
        messages.append(message("user", user));
        AiAgentLog::logRequest("MainLLM", "http://x", {{"messages", messages}, {"tools", someTools(20)}}, "", "d2");
        const QString reply = QStringLiteral("answer %1 ").arg(turn) + QString(1500, QChar('a'));
        messages.append(message("assistant", reply));
        textBytes += user.size() + reply.size();
    }
    // The text comes to 185,300 bytes, so the bound is about 436,000. Writing each of the 60
    // requests whole would take more than 5 million bytes for the messages alone. The fixed 64 KiB
    // leaves room for the tool list and the fields of each line.
    EXPECT_LT(sizeOf(conversationFile("d2")), 2 * textBytes + 64 * 1024)
        << "log " << sizeOf(conversationFile("d2")) << " bytes for " << textBytes << " bytes of text";
}

// Every log moves to "<name>.1" at its bound and begins anew; the conversation's new file holds whole requests.
TEST_F(AgentLog, EachLogMovesAsideAtItsBound)
{
    // Forty pieces of 256 KiB offer each log 10 MiB of text, more than the 9 MiB a single file may
    // have below, so each log has to move at least once.
    const QString big(256 * 1024, QChar('x'));
    for (int i = 0; i < 40; ++i) {
        AiAgentLog::lifecycle("big", big);
        AiAgentLog::logMutation("Write", QStringLiteral(R"({"path":"PLC0/Main","content":"%1"})").arg(big), "ok", "c");
        AiAgentLog::logToolCall("Read", "{}", big, 1, "r", "", "d3");
    }
    QJsonArray messages{message("user", "after the move")};
    AiAgentLog::logRequest("MainLLM", "http://x", {{"messages", messages}}, "", "d3");
    // Closes the files before their sizes are read. The paths stay valid, as the redirected
    // folders remain in place until TearDown.
    AiAgentLog::shutdown();
    for (const QString &path : {AiAgentLog::debugLogPath(), AiAgentLog::mutationLogPath(), conversationFile("d3")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(QFileInfo::exists(path + ".1"));
        // One older file is kept for each log, so a log and its predecessor together stay within
        // 18 MiB.
        EXPECT_FALSE(QFileInfo::exists(path + ".2"));
        EXPECT_LE(sizeOf(path), 9 << 20);
        EXPECT_LE(sizeOf(path + ".1"), 9 << 20);
        EXPECT_GT(sizeOf(path), 0);
    }
    const QList<QJsonObject> got = lines("d3");
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got.last().value("body").toObject().value("messages").toArray(), messages);
}
