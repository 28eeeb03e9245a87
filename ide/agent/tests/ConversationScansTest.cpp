/*
 * Checks the functions that search a conversation's message array for facts the agent needs again:
 * questions with their answers, paths that were written, repeated requests and summary messages.
 * Tool calls sit in assistant messages and their results in later tool messages, and the two are
 * joined by the call id. The remaining tests cover the marker texts by which special messages are
 * recognised, and which change with the interface language.
 */
#include <agent/AgentV2Util.h>
#include <agent/plan/TurnInput.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTranslator>

using namespace AgentV2Util;

namespace {

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A call may hold its name and arguments directly or inside a "function" object, and the scans
// must read both shapes. In either one the arguments are JSON text, not an object.
QJsonObject assistantCall(const QString &id, const QString &name, const QJsonObject &arguments, bool nested = false)
{
    QJsonObject call{{"id", id}};
    if (nested)
        call.insert("function", QJsonObject{{"name", name}, {"arguments", json(arguments)}});
    else
        call.insert("name", name), call.insert("arguments", json(arguments));
    return {{"role", "assistant"}, {"tool_calls", QJsonArray{call}}};
}

// The id key is added only when given, because user and assistant messages carry none.
QJsonObject message(const QString &role, const QString &content, const QString &callId = QString())
{
    QJsonObject m{{"role", role}, {"content", content}};
    if (!callId.isEmpty())
        m.insert("tool_call_id", callId);
    return m;
}

} // namespace

TEST(ConversationScans, AskUserQuestionsWithTheirAnswers)
{
    // The result of c1 only says that it waits, so the next user message, trimmed, is the answer.
    // The result of c2 is the answer itself, and its name matches despite the capitals. c3 is
    // followed by another call before any reply and c4 has a blank question, so neither appears.
    const QJsonArray messages{
        message("user", "make it"),
        assistantCall("c1", "ask_user", {{"question", "Which PLC?"}}),
        message("tool", R"({"status":"waiting_user_input"})", "c1"),
        message("user", " PLC_1 "),
        assistantCall("c2", "ASK_USER", {{"question", "Speed?"}}, true),
        message("tool", "fast", "c2"),
        assistantCall("c3", "ask_user", {{"question", "Unanswered?"}}),
        assistantCall("c4", "ask_user", {{"question", " "}}),
        message("user", "ignored"),
    };
    EXPECT_EQ(askUserTranscript(messages, 0), "Q: Which PLC?\nA: PLC_1\n\nQ: Speed?\nA: fast");
    // Index 4 is the c2 call, so the earlier question falls away. A start outside the array gives
    // an empty transcript instead of being clamped.
    EXPECT_EQ(askUserTranscript(messages, 4), "Q: Speed?\nA: fast");
    EXPECT_EQ(askUserTranscript(messages, 99), "");
    EXPECT_EQ(askUserTranscript(messages, -1), "");
}

TEST(ConversationScans, WrittenPathsInFirstSeenOrder)
{
    // A path counts once, and only if its result belongs to a writing call, which rules out the
    // orphan and the Read. Hardware configuration is stricter: h1 is only a proposal and h2
    // describes a shape without content, while h3 has content and is confirmed.
    const QJsonArray messages{
        assistantCall("w1", "Write", {{"path", "PLC_0/FB/A"}}),
        message("tool", json({{"ok", true}, {"written_paths", QJsonArray{"PLC_0/FB/A", "PLC_0/Main"}}}), "w1"),
        assistantCall("w2", "Write", {}),
        message("tool", json({{"ok", true}, {"path", "PLC_0/FB/A"}}), "w2"),
        assistantCall("h1", "Write", {}),
        message("tool", json({{"ok", true}, {"path", "PLC_0/Hardwareconfig"}, {"mode", "propose"}}), "h1"),
        assistantCall("h2", "Write", {}),
        message("tool", json({{"ok", true}, {"path", "PLC_0/Hardwareconfig"}, {"content_shape", "x"}}), "h2"),
        message("tool", json({{"ok", true}, {"path", "PLC_0/FB/Orphan"}}), "nobody"),
        assistantCall("r1", "Read", {}),
        message("tool", json({{"ok", true}, {"path", "PLC_0/FB/Read"}}), "r1"),
        assistantCall("h3", "Write", {}),
        message("tool", json({{"ok", true}, {"path", "PLC_1/Hardwareconfig"}, {"content", QJsonObject{}}, {"mode", "confirm"}}), "h3"),
    };
    EXPECT_EQ(collectWrittenPaths(messages), (QStringList{"PLC_0/FB/A", "PLC_0/Main", "PLC_1/Hardwareconfig"}));
    // The search covers messages before the given index and trims the id. With index 0 nothing
    // lies before it, so not even the w1 call at position 0 is found.
    EXPECT_EQ(toolNameForCallId(messages, 3, " w2 "), "Write");
    EXPECT_EQ(toolNameForCallId(messages, 0, "w1"), "");
}

TEST(ConversationScans, RepeatedRequestsByBackupIdOrText)
{
    // An equal backup id is enough, even with different words. Once the id is gone, the trimmed
    // text decides, and a differing plainText does not prevent the match.
    QJsonObject last = message("user", " add a timer ");
    last.insert("extras", QJsonObject{{"user_backup_id", "b7"}});
    TurnInput request;
    request.text = "other words";
    request.extras.insert("user_backup_id", " b7 ");
    EXPECT_TRUE(isRepeatedUserRequest({last}, request));
    request.extras = {};
    EXPECT_FALSE(isRepeatedUserRequest({last}, request));
    request.text = "add a timer";
    request.plainText = "something else";
    EXPECT_TRUE(isRepeatedUserRequest({last}, request));
    // Only the very last message is compared, so an assistant reply after the same request makes
    // it a new one.
    EXPECT_FALSE(isRepeatedUserRequest({last, message("assistant", "ok")}, request));
    EXPECT_FALSE(isRepeatedUserRequest({}, request));
}

TEST(ConversationScans, ResultsAndSummaryTexts)
{
    EXPECT_TRUE(toolResultSucceeded(R"({"status":"OK"})"));
    EXPECT_TRUE(toolResultSucceeded(R"({"success":true})"));
    EXPECT_FALSE(toolResultSucceeded("[1]"));
    EXPECT_FALSE(toolResultSucceeded("done"));

    // The history marker must open the text, as a user might quote it, whereas the other two
    // markers are accepted further in.
    EXPECT_TRUE(isSummaryMessageText("[History summary]\nolder turns"));
    EXPECT_FALSE(isSummaryMessageText("see [History summary]\nolder turns"));
    EXPECT_TRUE(isSummaryMessageText("x [Plan step 2 summary]\ny"));
    EXPECT_TRUE(isSummaryMessageText("... [Progress — authoritative] ..."));
    EXPECT_EQ(attachedFilesMarker(), "[Attached files");
    EXPECT_EQ(planUserRequestMarker(), "[User request — authoritative for this PLAN]");
}

TEST(ConversationScans, MarkersFollowTheInterfaceLanguage)
{
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(QUORVANTIS_IDE_CHINESE_CATALOGUE)));
    QCoreApplication::installTranslator(&chinese);
    // All values are taken while the translator is installed and compared after its removal, so
    // later tests see the English markers again.
    const QString marker = attachedFilesMarker();
    const QString plan = planUserRequestMarker();
    const bool english = isSummaryMessageText("[History summary]\nolder turns");
    QCoreApplication::removeTranslator(&chinese);
    EXPECT_EQ(marker, "[附件文件");
    EXPECT_EQ(plan, "[用户请求 — 本计划的权威依据]");
    EXPECT_FALSE(english) << "an English summary is not recognised under the Chinese interface";
}
