/*
 * Checks the loop's text rules on literal inputs, with no loop, server or project set up. One test
 * covers how replies are judged and compared, the other how patterns, tool calls and blocked
 * results are read and written.
 */
#include <agent/loop/AgentLoop.h>
#include <agent/loop/ReplyText.h>
#include <agent/hooks/HookRecords.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

using namespace AgentV2;

TEST(ReplyText, QuestionsDigestsAndSimilarity)
{
    EXPECT_TRUE(ReplyText::looksLikeQuestion(QString::fromUtf8("要用哪个PLC？")));
    // Has no question mark, yet counts because it asks the user to provide something.
    EXPECT_TRUE(ReplyText::looksLikeQuestion(QString::fromUtf8("请提供电机的地址")));
    EXPECT_TRUE(ReplyText::looksLikeQuestion("Which PLC?"));
    EXPECT_FALSE(ReplyText::looksLikeQuestion("The FB is written."));
    EXPECT_FALSE(ReplyText::looksLikeQuestion("   "));

    // 60 repeats of five characters make 300; whitespace runs become single spaces and the digest
    // is cut at 240.
    const QString digest = ReplyText::normalizeReplyText("  " + QString("word\n\t").repeated(60));
    EXPECT_EQ(digest.size(), 240);
    EXPECT_FALSE(digest.contains('\n'));
    EXPECT_TRUE(digest.startsWith("word word"));

    // The 0.5 fits neighbouring letter pairs: ab and bc are shared, out of ab, bc, cd and ce. Two
    // empty texts score 0, not 1.
    const std::tuple<const char *, const char *, double> similarity[] = {
        {"ab", "ab", 1}, {"a", "b", 0}, {"abcd", "abce", 0.5}, {"", "", 0}, {"abc", "", 0},
    };
    for (const auto &[a, b, expected] : similarity)
        EXPECT_DOUBLE_EQ(ReplyText::replySimilarity(a, b), expected) << a << "/" << b;
}

TEST(AgentLoopRules, GlobPatternsToolCallsAndBlockResults)
{
    // Outer spaces are ignored. A pattern naming a folder below the top one is narrow, and an
    // empty one is not broad.
    for (const char *broad : {"*", " ** ", "**/*", "PLC_0/**", "GLOBAL/**/*"})
        EXPECT_TRUE(AgentLoop::isBroadGlobPattern(broad)) << broad;
    for (const char *narrow : {"", "PLC_0/FB/*", "GLOBAL/UserStructForm/*"})
        EXPECT_FALSE(AgentLoop::isBroadGlobPattern(narrow)) << narrow;

    QList<ToolCall> calls;
    // Arguments given as an object are turned into compact JSON text. A call without an id or
    // function fails the parse.
    ASSERT_TRUE(AgentLoop::parseToolCalls(
        {QJsonObject{{"id", "a"}, {"function", QJsonObject{{"name", "Read"}, {"arguments", QJsonObject{{"path", "x"}}}}}}}, &calls));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments, R"({"path":"x"})");
    EXPECT_FALSE(AgentLoop::parseToolCalls({QJsonObject{{"function", QJsonObject{{"name", "Read"}}}}}, &calls));
    EXPECT_FALSE(AgentLoop::parseToolCalls({QJsonObject{{"id", "a"}}}, &calls));
    EXPECT_FALSE(AgentLoop::parseToolCalls({QJsonValue(3)}, &calls));

    // An empty code becomes hook_blocked, the message repeats the code, and a third argument
    // replaces the whole text.
    EXPECT_EQ(AgentLoop::blockedResultText(HookDecision::block(QString(), QString())),
              R"({"error":"hook_blocked","message":"","ok":false})");
    EXPECT_EQ(AgentLoop::blockedResultText(HookDecision::block("c", "m")), R"({"error":"c","hint":"m","message":"c","ok":false})");
    EXPECT_EQ(AgentLoop::blockedResultText(HookDecision::block("c", "m", "own")), "own");

    // The call's arguments come first, then the result, then a fixed sentence.
    EXPECT_EQ(AgentLoop::askUserQuestionOf({"q", "ask_user", R"({"question":"Which PLC?"})"}, "{}"), "Which PLC?");
    EXPECT_EQ(AgentLoop::askUserQuestionOf({"q", "ask_user", "{}"}, R"({"question":"From result"})"), "From result");
    EXPECT_EQ(AgentLoop::askUserQuestionOf({"q", "ask_user", "{}"}, "{}"), "Please provide more information.");
}
