/*
 * Checks the semantic HMI audit, which joins navigation findings worked out from the project's
 * pages with the verdict of a language model. Each test writes pages or records tool calls, puts
 * them into a HookContext, queues a model answer where one is needed and runs the hook at stage 0
 * (turn end) or stage 1 (before a tool). It then checks the decision, the payload sent to the
 * model and, for warnings, the note left in the session. With a null tool context the hook has no
 * project to read and works from the recorded write calls.
 */
#include "AuditedProjectFixture.h"

#include <agent/hooks/HmiSemanticAuditHook.h>
#include <agent/plan/AgentSession.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

using namespace AgentV2;
using namespace HookRecords;

namespace {

// A verdict without objections; a block that follows it must come from the navigation findings.
const char *const kPass = R"({"aligned":true,"severity":"ok","issues":[]})";

// The caption equals the id, and the button carries exactly the one action given.
QJsonObject button(const QString &id, int y, const QJsonObject &action)
{
    return {{"id", id}, {"type", "Button"}, {"x", 20}, {"y", y}, {"w", 160}, {"h", 48},
            {"props", QJsonObject{{"text", id}}}, {"actions", QJsonArray{action}}};
}

QJsonObject gotoScreen(const QString &screenId)
{
    return {{"event", "click"}, {"cmd", "gotoScreen"}, {"screenId", screenId}};
}

// Gives the tests a pair of pages with a navigation gap and a way to run the hook with or without
// a tool context.
class HmiSemanticAudit : public AuditedProject
{
protected:
    // Main jumps to setup, which has no way back.
    QJsonArray oneWayPages()
    {
        // The returned call still shows setup with a prevScreen button, but the second write
        // replaces that page by a lone label, and its call is dropped. The findings expected below
        // therefore hold only if the hook reads the pages from the project and not from the call.
        const QJsonObject setup = writePage("setup", {button("apply", 20, {{"event", "click"}, {"cmd", "prevScreen"}})});
        writePage("setup", {QJsonObject{{"id", "title"}, {"type", "Label"}, {"x", 20}, {"y", 20}, {"w", 200}, {"h", 40}}});
        return {setup, writePage("main", {button("toSetup", 100, gotoScreen("setup"))})};
    }

    // The tool context is a parameter, so that a test can pass null and take the project away from
    // the hook.
    HookDecision run(int stage, HookContext c, ToolContext *tools)
    {
        HmiSemanticAuditHook hook(&adapter, "kestrel-audit", stage, tools);
        return hook.run(c);
    }
};

HookContext turnEnd(const QJsonArray &calls)
{
    HookContext c;
    c.auditRequired = true;
    // The blanks around the text show that user_original is trimmed in the payload.
    c.userText = " two pages ";
    c.turnToolCalls = calls;
    return c;
}

// Expected findings for oneWayPages(), word for word: the first concerns the pair main and setup,
// the second concerns setup alone. The tests rely on this order.
const QString kWayBack = "Page main goes to setup, but setup has no way back. Add click gotoScreen to main, click prevScreen, "
                         "or a MenuBar on setup whose items include main.";
const QString kCannotLeave = "Page setup cannot open another page. Add click gotoScreen or prevScreen, or a MenuBar on this "
                             "page or its template whose items (or the project nav, when items are empty) include another "
                             "page.";

TEST_F(HmiSemanticAudit, NavigationFindingsBlockOnTheirOwn)
{
    const QJsonArray calls = oneWayPages();
    // The model approves, so the block below shows that its verdict cannot outvote a navigation
    // finding.
    ASSERT_TRUE(model.server.push(modelAnswer(kPass)));
    HookDecision decision = run(0, turnEnd(calls), context);
    ASSERT_FALSE(decision.allow);
    EXPECT_EQ(decision.code, "audit_misaligned");
    EXPECT_EQ(decision.message, "[Audit] HMI does not match the user's request; do NOT end the turn. Write the same screen JSON "
                                "(Upsert scripts/tags if needed), then ReadLints:\n- " + kWayBack + "\n- " + kCannotLeave);
    // At a turn end no tool call is waiting for an answer, so only the message is filled;
    // plan_advance gets a result text as well.
    EXPECT_TRUE(decision.resultText.isEmpty());

    const QJsonObject payload = lastPayload();
    EXPECT_EQ(payload.value("audit_scope").toString(), "hmi_turn_exit");
    EXPECT_EQ(payload.value("user_original").toString(), "two pages");
    EXPECT_EQ(payload.value("code_bodies_source").toString(), "ide");
    EXPECT_TRUE(payload.value("has_code_bodies").toBool());
    // The model is given the same navigation findings that later open the message, which is how it
    // can come to repeat one of them.
    EXPECT_EQ(payload.value("page_nav").toObject().value("missing").toArray(), (QJsonArray{kWayBack, kCannotLeave}));
    const QJsonObject digest = payload.value("hmi_digest").toObject();
    EXPECT_TRUE(digest.contains("PLC_0/HMI/screens/main")) << json(digest).toStdString();
    EXPECT_TRUE(model.everyLogText().contains("purpose=hmi_semantic_audit"));

    // The model returns one known finding and one of its own. The merged list keeps the navigation
    // findings first and appends only the new one, giving three lines instead of four.
    ASSERT_TRUE(model.server.push(modelAnswer(
        QString::fromUtf8(json({{"aligned", false}, {"severity", "block"}, {"issues", QJsonArray{kCannotLeave, "main/toSetup: wrong label"}}})
                              .toUtf8()))));
    decision = run(0, turnEnd(calls), context);
    EXPECT_TRUE(decision.message.endsWith("\n- " + kWayBack + "\n- " + kCannotLeave + "\n- main/toSetup: wrong label"))
        << "a finding the model repeats is listed once";
}

TEST_F(HmiSemanticAudit, ALocaleWarningIsNotedAndAllows)
{
    // A single page whose only button goes back raises no navigation finding, so the model's
    // warning is all there is.
    const QJsonArray calls{writePage("main", {button("stop", 100, {{"event", "click"}, {"cmd", "prevScreen"}})})};
    ASSERT_TRUE(model.server.push(modelAnswer(R"({"aligned":true,"severity":"warn","issues":["stop: no zh text"]})")));
    // The context holds a plain pointer to the session, so the session has to live until the run
    // is over.
    AgentV2::AgentSession session;
    HookContext c = turnEnd(calls);
    c.session = &session;
    const HookDecision decision = run(0, c, context);
    EXPECT_TRUE(decision.allow);
    EXPECT_EQ(decision.message, "[Audit warn] Locale / translation issues (non-blocking; fix if easy):\n- stop: no zh text");
    // The warning has to reach the session as a system message with the same text as the decision,
    // because an allowed turn end blocks nothing that would show it.
    ASSERT_FALSE(session.messages().isEmpty());
    EXPECT_EQ(session.messages().last().toObject().value("role").toString(), "system");
    EXPECT_EQ(session.messages().last().toObject().value("content").toString(), decision.message);
}

TEST_F(HmiSemanticAudit, RepeatedBlocksOfPlanAdvanceChangeTheText)
{
    const QJsonArray pages = oneWayPages();
    // Stands for an earlier plan_advance that this audit refused: a failed call whose result
    // carries the code audit_misaligned.
    const QJsonObject blocked = record("plan_advance", "{}", false, json({{"ok", false}, {"error", "audit_misaligned"}}));
    // Puts the page writes first and the earlier advances after them, all in stepToolCalls; the
    // turn's own list stays empty. The skill is spelled "HMI-Edit" to show that case does not
    // matter.
    auto advance = [&](const QJsonArray &earlier) {
        HookContext c = turnEnd({});
        c.planActive = true;
        c.toolName = "plan_advance";
        c.stepSkillId = "HMI-Edit";
        c.stepIndex = 0;
        c.plan.steps = {PlanStep()};
        QJsonArray calls = pages;
        for (const QJsonValue &call : earlier)
            calls.append(call);
        c.stepToolCalls = calls;
        return c;
    };
    struct RepeatCase
    {
        const char *title;
        QJsonArray earlier;
        bool repeated;
    };
    // The other wording starts once two refusals stand behind the current attempt. In the last
    // case there are also two, but the successful advance between them restarts the count, so only
    // one is left.
    const QVector<RepeatCase> cases{
        {"the first block", {}, false},
        {"after one block", {blocked}, false},
        {"after two blocks", {blocked, blocked}, true},
        {"a successful advance in between", {blocked, record("plan_advance", "{}"), blocked}, false},
    };
    for (const RepeatCase &c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(model.server.push(modelAnswer(kPass)));
        const HookDecision decision = run(1, advance(c.earlier), context);
        ASSERT_FALSE(decision.allow);
        EXPECT_EQ(decision.message.startsWith("[Audit] HMI still does not match after repeated fixes"), c.repeated);
        // The two wordings differ in the capital letter of "Do", hence the two searches.
        EXPECT_TRUE(decision.message.contains("Do NOT plan_advance") || decision.message.contains("do NOT plan_advance"));
        // The refused call is answered with a JSON error: a short fixed message, and the full
        // audit text under hint.
        const QJsonObject result = errorOf(decision.resultText);
        EXPECT_EQ(result.value("error").toString(), "audit_misaligned");
        EXPECT_EQ(result.value("message").toString(), "Semantic audit blocked plan_advance.");
        EXPECT_EQ(result.value("hint").toString(), decision.message);
    }
    EXPECT_EQ(lastPayload().value("audit_scope").toString(), "hmi_plan_advance");
}

TEST_F(HmiSemanticAudit, TheGatePassesWhatIsNoHmiWork)
{
    const QJsonArray pages{writePage("main", {button("stop", 100, {{"event", "click"}, {"cmd", "prevScreen"}})})};
    // A write to a program block is no HMI work, even where an audit is required.
    HookContext plcOnly = turnEnd({record("Write", pathArgs("PLC_0/FB/Motor"))});
    HookContext noAudit = turnEnd(pages);
    noAudit.auditRequired = false;
    // At stage 1 a plain Write is let through, although the turn has written a page; it is not the
    // tool that closes a step.
    HookContext write = turnEnd(pages);
    write.planActive = true;
    write.toolName = "Write";
    HookContext otherStep = turnEnd(pages);
    otherStep.planActive = true;
    otherStep.stepSkillId = "st-edit";
    for (HookContext c : {plcOnly, noAudit, otherStep})
        EXPECT_TRUE(run(0, c, context).allow);
    EXPECT_TRUE(run(1, write, context).allow);
    // The gate has to decide before the model is asked, so none of these four runs may send a
    // request.
    EXPECT_TRUE(model.server.requests().isEmpty());
    EXPECT_EQ(HmiSemanticAuditHook(nullptr, "m", 0, nullptr).phase(), TurnEnd);
    EXPECT_EQ(HmiSemanticAuditHook(nullptr, "m", 1, nullptr).phase(), PreToolUse);
}

TEST_F(HmiSemanticAudit, WithoutTheProjectTheWriteCallsAreDigested)
{
    QJsonArray vars;
    // 350 names exceed the 300 that the payload carries. The first ones are kept, so the last name
    // is V299.
    for (int i = 0; i < 350; ++i)
        vars.append(QStringLiteral("V%1").arg(i));
    // The argument wraps the page together with its catalog; the payload's bindable_vars are taken
    // from the latter.
    const QJsonObject content{{"content_shape", "json"},
                              {"content", QJsonObject{{"screenId", "main"}, {"kind", "page"}}},
                              {"catalog", QJsonObject{{"bindable_vars", vars}}}};
    ASSERT_TRUE(model.server.push(modelAnswer(kPass)));
    const HookDecision decision =
        run(0, turnEnd({record("Write", json({{"path", "P1/HMI/screens/main"}, {"content", content}}))}), nullptr);
    EXPECT_TRUE(decision.allow);
    const QJsonObject payload = lastPayload();
    EXPECT_EQ(payload.value("code_bodies_source").toString(), "tool_traces");
    const QJsonArray bindable = payload.value("bindable_vars").toArray();
    ASSERT_EQ(bindable.size(), 300);
    EXPECT_EQ(bindable.last().toString(), "V299");
    // The default of true makes the check fail if the key is missing, so applies has to be present
    // and false.
    EXPECT_FALSE(payload.value("page_nav").toObject().value("applies").toBool(true));
}

} // namespace
