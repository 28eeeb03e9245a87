/*
 * Drives the audit request against a scripted model server and checks how the answer becomes a
 * block, a warning or a pass. A test pushes the server's next answer, makes the call through the
 * shared adapter, then compares the returned flag, the lists and the request the server recorded.
 * The push comes first because the call waits for its reply. The two functions read opposite ways:
 * requestAuditVerdict returns true to block, auditTaskSplit returns true to let the plan start.
 */
#include <agent/hooks/AuditExchange.h>
#include <agent/hooks/TaskSplitAudit.h>

#include "HookRecordsFixture.h"
#include "ScriptedAuditModel.h"

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

using namespace AgentV2;
using namespace HookRecords;

namespace {

class AuditModel : public ScriptedAuditModel
{
protected:
    // Sends one fixed small payload, so a test varies only the scripted answer, the lists it
    // passes in and the stop flag.
    bool audit(QStringList *blocks, QStringList *warnings = nullptr, const bool *stop = nullptr)
    {
        return requestAuditVerdict(&adapter, "kestrel-audit", "manifest_audit", "You audit.",
                                   QJsonObject{{"audit_scope", "manifest"}, {"n", 1}}, blocks, warnings, stop);
    }
};

SkillRouteResult routeWithTasks()
{
    SkillRouteResult route;
    route.matched_skill_ids = QStringList{"st-edit", "hardware-config"};
    route.intent.main_calls = QStringList{"FB_Fill", "FB_Cap"};
    // The second task depends on the first, so the payload check further down sees a filled
    // depends_on_tasks for t2 and not just an empty list.
    route.intent.manifest_tasks = {{"t1", "FB_Fill", "fills bottles", {}}, {"t2", "FB_Cap", "caps bottles", {"t1"}}};
    return route;
}

} // namespace

TEST_F(AuditModel, ReadsTheVerdictOutOfTheAnswer)
{
    struct VerdictCase
    {
        const char *title;
        QString content;
        bool blocks;
        QStringList blockList;    // {"untouched"} when left as given
        QStringList warningList;  // likewise
    };
    // Marks a list the call left alone. An empty list could not show that, since a call that
    // cleared it would look the same.
    const QStringList untouched{"untouched"};
    // A block takes three things together: aligned false or missing, a severity that reads "block"
    // once trimmed and lower-cased, and at least one issue or failed check that is not blank. In
    // the duplicate row the number 3 is dropped, both "a" stay, and of the failed checks only "b"
    // is new, which gives a, a, b. A warning fills its own list and still returns false.
    const QVector<VerdictCase> cases{
        {"prose around a blocking object",
         "Here is my verdict.\n{\"aligned\":false,\"severity\":\"block\",\"issues\":[\"no fill task\"]}\nThanks.", true,
         {"no fill task"}, untouched},
        {"a fenced object", "```json\n{\"aligned\":false,\"severity\":\"block\",\"issues\":[\"f\"]}\n```", true, {"f"}, untouched},
        {"of two objects the first is read", "{\"aligned\":false,\"severity\":\"block\",\"issues\":[\"a\"]} and {\"b\":1}", true,
         {"a"}, untouched},
        {"a padded upper-case severity", R"({"aligned":false,"severity":" BLOCK ","issues":["a"]})", true, {"a"}, untouched},
        {"a missing aligned counts as false", R"({"severity":"block","issues":["a"]})", true, {"a"}, untouched},
        {"aligned with block passes", R"({"aligned":true,"severity":"block","issues":["a"]})", false, untouched, untouched},
        {"failed checks alone", R"({"aligned":false,"severity":"block","issues":[],"failed_checks":["c1"]})", true, {"c1"}, untouched},
        {"blank issues", R"({"aligned":false,"severity":"block","issues":[" ",""]})", false, untouched, untouched},
        {"duplicate issues stay, listed checks are not repeated",
         R"({"aligned":false,"severity":"block","issues":["a","a",3],"failed_checks":["a","b"]})", true, {"a", "a", "b"}, untouched},
        {"a warning", R"({"aligned":true,"severity":"warn","issues":["n"]})", false, untouched, {"n"}},
        {"ok does nothing", R"({"aligned":false,"severity":"ok","issues":["n"]})", false, untouched, untouched},
        {"no object at all", "all fine", false, untouched, untouched},
    };
    for (const VerdictCase &c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(server.push(modelAnswer(c.content)));
        QStringList blocks = untouched;
        QStringList warnings = untouched;
        EXPECT_EQ(audit(&blocks, &warnings), c.blocks);
        EXPECT_EQ(blocks, c.blockList);
        EXPECT_EQ(warnings, c.warningList);
    }
    // One request per row: an answer without a readable verdict is not asked for again.
    EXPECT_EQ(server.requests().size(), cases.size());
}

TEST_F(AuditModel, SendsTwoMessagesWithoutToolsOrStreaming)
{
    ASSERT_TRUE(server.push(modelAnswer(R"({"aligned":true})")));
    QStringList blocks;
    EXPECT_FALSE(audit(&blocks));
    const QJsonObject body = lastBody();
    const QJsonArray messages = body.value("messages").toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(0).toObject().value("role").toString(), "system");
    EXPECT_EQ(messages.at(0).toObject().value("content").toString(), "You audit.");
    EXPECT_EQ(messages.at(1).toObject().value("role").toString(), "user");
    // QJsonObject keeps its keys sorted, so the compact text is stable and can be compared as a
    // whole.
    EXPECT_EQ(messages.at(1).toObject().value("content").toString(), R"({"audit_scope":"manifest","n":1})");
    EXPECT_EQ(body.value("model").toString(), "kestrel-audit");
    // Without tools the transport sends no tool choice either.
    EXPECT_FALSE(body.contains("tools"));
    EXPECT_FALSE(body.contains("tool_choice"));
    // The default of true makes a missing stream key fail as well; the request has to say false
    // itself.
    EXPECT_FALSE(body.value("stream").toBool(true));
    EXPECT_TRUE(everyLogText().contains("purpose=manifest_audit"));
}

// An audit that cannot be completed counts as a pass: each of the five calls returns false and
// leaves the list as it was given.
TEST_F(AuditModel, EveryFailurePasses)
{
    QStringList blocks{"untouched"};
    EXPECT_FALSE(requestAuditVerdict(nullptr, "kestrel-audit", "p", "s", {}, &blocks));
    EXPECT_FALSE(requestAuditVerdict(&adapter, "  ", "p", "s", {}, &blocks));
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing is sent without a client or a model";

    // The 500 answer carries a complete blocking verdict, so its pass comes from the status and
    // not from an unreadable body.
    const QJsonObject verdict = modelAnswer(R"({"aligned":false,"severity":"block","issues":["a"]})");
    const QString body = verdict.value("body").toString();
    ASSERT_TRUE(server.push({{"status", 500}, {"body", body}}));
    EXPECT_FALSE(audit(&blocks)) << "an HTTP error";
    ASSERT_TRUE(server.push({{"chunks", QJsonArray{body.left(20)}}, {"cut", true}}));
    EXPECT_FALSE(audit(&blocks)) << "a cut answer";
    ASSERT_TRUE(server.push({{"stall_ms", 5000}}));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(audit(&blocks)) << "a hang ended by the client's time-out";
    // The limit lies below the 5000 ms stall, so the call has to give up by itself and not wait
    // for the server to answer.
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(blocks, QStringList{"untouched"});
}

TEST_F(AuditModel, AStopEndsTheWaitAtOnce)
{
    LlmRequestOptions patient;
    // With a 30 s time-out and a 20 s stall, only the stop flag can end the call within the one
    // second allowed below.
    patient.timeoutMs = 30000;
    client.setRequestOptions(patient);
    ASSERT_TRUE(server.push({{"stall_ms", 20000}}));
    bool stop = false;
    // The timer fires only while events are processed on this thread, so the call has to run an
    // event loop as it waits and read the flag again. The lambda refers to the local flag, which
    // therefore has to outlive the wait.
    QTimer::singleShot(200, [&] { stop = true; });
    QElapsedTimer clock;
    clock.start();
    QStringList blocks;
    EXPECT_FALSE(audit(&blocks, nullptr, &stop));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(blocks.isEmpty());

    // Already stopped: nothing is sent.
    const int sent = server.requests().size();
    EXPECT_FALSE(audit(&blocks, nullptr, &stop));
    EXPECT_EQ(server.requests().size(), sent);
}

TEST_F(AuditModel, TheTaskSplitAuditBeforeAPlanStarts)
{
    QString message = "untouched";
    EXPECT_TRUE(auditTaskSplit(&adapter, "kestrel-audit", "fill and cap", QJsonValue(), SkillRouteResult(), &message));
    EXPECT_TRUE(server.requests().isEmpty()) << "a route without tasks is not audited";

    ASSERT_TRUE(server.push(modelAnswer(R"({"aligned":false,"severity":"block","issues":["no capping","one domain only"]})")));
    // user_original comes from the text parts: they are trimmed and joined by a blank line, and
    // the image part is left out although it has a text key. The plain request passed beside them
    // is not added a second time.
    const QJsonArray content{QJsonObject{{"type", "text"}, {"text", " fill and cap "}},
                             QJsonObject{{"type", "image_url"}, {"text", "ignored"}},
                             QJsonObject{{"type", "text"}, {"text", "[Attached] spec.txt: 2 stations"}}};
    EXPECT_FALSE(auditTaskSplit(&adapter, "kestrel-audit", "fill and cap", content, routeWithTasks(), &message));
    // The message has a fixed opening, then one dash line per issue in the order the model gave
    // them.
    EXPECT_TRUE(message.startsWith("[Audit] Task split does not match the user's request; plan was not started."));
    EXPECT_TRUE(message.endsWith("try again:\n- no capping\n- one domain only"));
    const QJsonObject payload =
        QJsonDocument::fromJson(lastBody().value("messages").toArray().at(1).toObject().value("content").toString().toUtf8()).object();
    EXPECT_EQ(payload.value("audit_scope").toString(), "manifest");
    EXPECT_EQ(payload.value("user_original").toString(), "fill and cap\n\n[Attached] spec.txt: 2 stations");
    // An empty distilled request is left out of the payload, not sent as an empty string.
    EXPECT_FALSE(payload.contains("distilled_request"));
    EXPECT_EQ(payload.value("skills").toArray(), (QJsonArray{"st-edit", "hardware-config"}));
    EXPECT_EQ(payload.value("main_calls").toArray(), (QJsonArray{"FB_Fill", "FB_Cap"}));
    EXPECT_EQ(payload.value("tasks").toArray().at(1).toObject(),
              (QJsonObject{{"id", "t2"}, {"task_fb", "FB_Cap"}, {"comment", "caps bottles"}, {"depends_on_tasks", QJsonArray{"t1"}}}));
    EXPECT_TRUE(everyLogText().contains("purpose=manifest_audit"));

    SkillRouteResult distilled = routeWithTasks();
    distilled.intent.distilled_request = "  Fill and cap bottles ";
    ASSERT_TRUE(server.push(modelAnswer(R"({"aligned":true,"severity":"warn","issues":["fuzzy"]})")));
    message = "untouched";
    // Blank content falls back to the request text, so " fill " goes out as "fill". The warning
    // lets the plan start and leaves the message untouched.
    EXPECT_TRUE(auditTaskSplit(&adapter, "kestrel-audit", " fill ", QJsonValue("  "), distilled, &message));
    EXPECT_EQ(message, "untouched");
    const QJsonObject second =
        QJsonDocument::fromJson(lastBody().value("messages").toArray().at(1).toObject().value("content").toString().toUtf8()).object();
    EXPECT_EQ(second.value("distilled_request").toString(), "Fill and cap bottles");
    EXPECT_EQ(second.value("user_original").toString(), "fill");

    ASSERT_TRUE(server.push(modelAnswer(R"({"aligned":false,"severity":"block","issues":["x"]})")));
    // The message is optional: without a pointer the block is still reported through the return
    // value.
    EXPECT_FALSE(auditTaskSplit(&adapter, "kestrel-audit", "r", QJsonValue(), routeWithTasks())) << "no message pointer";
}
