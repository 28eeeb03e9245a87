/*
 * Checks how a user's answer to a plan card becomes confirm, cancel or other, and how feedback
 * becomes a revised DistilledRequest. Without a client the keyword rules decide; with one, the
 * auxiliary model is asked first and the keywords remain for an answer that cannot be used.
 * AuxModel scripts that model on a local server: a test pushes an answer, makes the call, then
 * reads the request that was sent.
 */
#include <agent/hooks/PlanReplies.h>
#include <agent/llm/LLMClient.h>
#include <agent/llm/tests/TransportFixture.h>
#include <agent/routing/LlmClientAdapter.h>
#include <agent/routing/AuxPrompts.h>

#include "HookRecordsFixture.h"

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTranslator>

using namespace AgentV2;
using namespace HookRecords;
using PlanOrchestrator::classifyConfirmReply;

namespace {

// Gives failures a readable word instead of an enum number. Any value that is neither Confirm nor
// Cancel reads as "other".
const char *intentName(PlanConfirmIntent intent)
{
    return intent == PlanConfirmIntent::Confirm ? "confirm" : intent == PlanConfirmIntent::Cancel ? "cancel" : "other";
}

// Adds a client and its adapter to the scripted server. The key is set after the base SetUp.
class AuxModel : public TransportFixture
{
protected:
    void SetUp() override
    {
        TransportFixture::SetUp();
        client.setApiKey("k");
    }

    // Needs at least one request on the server, since last() on an empty list is invalid. Read it
    // after the call under test.
    QJsonObject lastBody() { return QJsonDocument::fromJson(server.requests().last().value("body").toString().toUtf8()).object(); }
    // Message 0 is the system text and message 1 the user's. The user content is itself JSON in a
    // string, hence the second parse.
    QJsonObject lastUserPayload()
    {
        return QJsonDocument::fromJson(lastBody().value("messages").toArray().at(1).toObject().value("content").toString().toUtf8())
            .object();
    }

    // The transport may send the system text as one part with a cache mark.
    QString systemText()
    {
        const QJsonValue content = lastBody().value("messages").toArray().at(0).toObject().value("content");
        return content.isString() ? content.toString() : content.toArray().at(0).toObject().value("text").toString();
    }

    // Must stay declared before the adapter, which is built with its address.
    LLMClient client;
    LlmClientAdapter adapter{&client};
};

// The plan before a revision: two skills, one task and a main call to that task's block. The
// revision test compares against these values to see what was kept.
DistilledRequest currentIntent()
{
    DistilledRequest intent;
    intent.distilled_request = "Fill and cap bottles";
    intent.intent_skill_ids = QStringList{"hardware-config", "st-edit"};
    intent.manifest_tasks = {{"t1", "FB_Fill", "fills", {}}};
    intent.main_calls = QStringList{"FB_Fill"};
    return intent;
}

} // namespace

TEST(PlanReplies, KeywordsMatchWholeWordsOutsideANegation)
{
    struct ReplyCase
    {
        const char *reply;
        PlanConfirmIntent intent;
    };
    // Negation works one way only: "not ok" is no confirmation, but "no need to cancel" still
    // cancels. A cancel word also beats a start word, as in "yes, start, no wait: abort". Words
    // inside longer ones do not count, such as "start" in "restart" or "go" in "category".
    const QVector<ReplyCase> cases{
        {"ok", PlanConfirmIntent::Confirm},
        {"OK!", PlanConfirmIntent::Confirm},
        {"go ahead", PlanConfirmIntent::Confirm},
        {"not ok", PlanConfirmIntent::Other},
        {"don't start yet", PlanConfirmIntent::Other},
        {"stop", PlanConfirmIntent::Cancel},
        {"never mind", PlanConfirmIntent::Cancel},
        {"no need to cancel", PlanConfirmIntent::Cancel},
        {"yes, start, no wait: abort", PlanConfirmIntent::Cancel},
        {"wrong category, truncate step 2", PlanConfirmIntent::Other},
        {"going on", PlanConfirmIntent::Other},
        {"restart the pump", PlanConfirmIntent::Other},
        {"   ", PlanConfirmIntent::Other},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_STREQ(intentName(classifyConfirmReply(c.reply, "plan", "request", nullptr, "")), intentName(c.intent));
    }
    EXPECT_FALSE(PlanOrchestrator::isStartReply("  ")) << "only the plan card starts a plan without words";
}

// Chinese has no spaces between words, so the keywords must be found inside running text, and a
// negating character right before one must still undo it.
TEST(PlanReplies, ChineseKeywordsMatchInsideText)
{
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(QUORVANTIS_IDE_CHINESE_CATALOGUE)));
    QCoreApplication::installTranslator(&chinese);
    // The replies are classified while the catalogue is installed and checked after its removal,
    // so the expectations and later tests run without it.
    const PlanConfirmIntent cancelled = classifyConfirmReply(QString::fromUtf8("不用了"), "", "", nullptr, "");
    const bool startsNegated = PlanOrchestrator::isStartReply(QString::fromUtf8("不开始"));
    const bool starts = PlanOrchestrator::isStartReply(QString::fromUtf8("好的，开始吧"));
    QCoreApplication::removeTranslator(&chinese);
    EXPECT_STREQ(intentName(cancelled), "cancel");
    EXPECT_FALSE(startsNegated);
    EXPECT_TRUE(starts);
}

TEST_F(AuxModel, TheAuxiliaryModelDecidesWhenItAnswers)
{
    // The JSON follows a line of prose and the intent is capitalised; both must be accepted.
    ASSERT_TRUE(server.push(modelAnswer("Sure, here it is.\n{\"intent\":\"Confirm\",\"reason\":\"agrees\"}")));
    EXPECT_STREQ(intentName(classifyConfirmReply(" let's do it ", " Plan card ", " ", &adapter, "kestrel-aux")), "confirm");
    const QJsonObject body = lastBody();
    EXPECT_EQ(body.value("model").toString(), "kestrel-aux");
    EXPECT_EQ(body.value("messages").toArray().size(), 2);
    EXPECT_TRUE(systemText().contains(R"({"intent":"confirm")")) << systemText().toStdString();
    EXPECT_TRUE(systemText().endsWith(jsonOutputDiscipline()));
    // Reply and summary are sent trimmed, and the blank original request is left out of the
    // payload altogether.
    EXPECT_EQ(lastUserPayload(), (QJsonObject{{"user_reply", "let's do it"}, {"plan_summary", "Plan card"}}));
    EXPECT_TRUE(everyLogText().contains("purpose=plan_confirm"));

    ASSERT_TRUE(server.push(modelAnswer(R"({"intent":"maybe"})")));
    EXPECT_STREQ(intentName(classifyConfirmReply("stop", "p", "r", &adapter, "kestrel-aux")), "cancel")
        << "an unknown intent leaves the keywords";
    // A request that is not blank does travel with the reply, unlike in the first call.
    EXPECT_EQ(lastUserPayload().value("original_request").toString(), "r");

    const int sent = server.requests().size();
    EXPECT_STREQ(intentName(classifyConfirmReply(" ", "p", "r", &adapter, "kestrel-aux")), "other");
    EXPECT_EQ(server.requests().size(), sent) << "a blank reply asks nobody";
}

TEST_F(AuxModel, ARevisionReplacesWhatTheReplyNames)
{
    DistilledRequest revised;
    // The answer has no skills, so the current ones must survive. The second task gives its text
    // as "duty" instead of "comment", and the main call names a block that is no task.
    ASSERT_TRUE(server.push(modelAnswer(
        R"({"manifest":{"tasks":[{"id":"t1","task_fb":"FB_Fill","comment":"fills"},{"id":"t2","task_fb":"FB_Cap","duty":"caps"}],"main_calls":["FB_Other"]}})")));
    ASSERT_TRUE(PlanOrchestrator::revisePlan(currentIntent(), " plan text ", " add capping ", &adapter, "kestrel-aux",
                                             "[Candidates]\n- st-edit", &revised));
    EXPECT_EQ(revised.intent_skill_ids, (QStringList{"hardware-config", "st-edit"}));
    ASSERT_EQ(revised.manifest_tasks.size(), 2);
    EXPECT_EQ(revised.manifest_tasks.at(1).comment, "caps");
    EXPECT_EQ(revised.main_calls, QStringList{"FB_Fill"}) << "the reply's main calls are not taken";
    // The domains are derived during the revision; more than one is needed for the result to count
    // as a plan.
    EXPECT_GT(revised.plan_domains.size(), 1);
    EXPECT_EQ(lastUserPayload(), (QJsonObject{{"original_request", "Fill and cap bottles"},
                                              {"current_plan", "plan text"},
                                              {"user_feedback", "add capping"},
                                              {"current_skills", QJsonArray{"hardware-config", "st-edit"}}}));
    EXPECT_TRUE(systemText().contains("\n\n[Candidates]\n- st-edit\n\n" + jsonOutputDiscipline())) << systemText().toStdString();
    EXPECT_TRUE(everyLogText().contains("purpose=plan_revise"));

    // Without tasks and with st-edit as the only skill, a single domain is left. The answer itself
    // is readable, so the refusal comes from the plan being too small.
    DistilledRequest untasked = currentIntent();
    untasked.manifest_tasks.clear();
    ASSERT_TRUE(server.push(modelAnswer(R"({"skills":["st-edit"]})")));
    EXPECT_FALSE(PlanOrchestrator::revisePlan(untasked, "p", "only code", &adapter, "kestrel-aux", "", &revised))
        << "one domain is no plan";
    ASSERT_TRUE(server.push(modelAnswer("no json here")));
    EXPECT_FALSE(PlanOrchestrator::revisePlan(currentIntent(), "p", "x", &adapter, "kestrel-aux", "", &revised));
    // Blank feedback, no client and no place for the result must each fail before anything is
    // sent, which the unchanged request count proves.
    const int sent = server.requests().size();
    EXPECT_FALSE(PlanOrchestrator::revisePlan(currentIntent(), "p", "  ", &adapter, "kestrel-aux", "", &revised));
    EXPECT_FALSE(PlanOrchestrator::revisePlan(currentIntent(), "p", "x", nullptr, "kestrel-aux", "", &revised));
    EXPECT_FALSE(PlanOrchestrator::revisePlan(currentIntent(), "p", "x", &adapter, "kestrel-aux", "", nullptr));
    EXPECT_EQ(server.requests().size(), sent);
}
