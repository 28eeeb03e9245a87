/*
 * Checks the semantic audit that asks a model whether written code fits the plan. The evidence
 * functions turn tool-call records into a summary, paths and code bodies, and collectSpecItems
 * turns the plan and request into a list of duties. PlantSpecAuditHook sends such evidence as JSON
 * and turns a blocking answer into a refusal. Its stage number picks the moment: 1 for a sub-step
 * advance, 2 for a sub-step declaration, 0 for the end of a turn. With a ToolContext it can read
 * bodies from an open project; the records are the fallback.
 */
#include "HookRecordsFixture.h"

#include <agent/hooks/HookChain.h>
#include <agent/hooks/HookRegistration.h>
#include <agent/hooks/PlantSpecAuditHook.h>
#include <agent/hooks/WrittenCodeEvidence.h>
#include <agent/llm/LLMClient.h>
#include <agent/llm/tests/TransportFixture.h>
#include <agent/routing/LlmClientAdapter.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/tests/AiTextBlock.h>
#include <project/PLC_Project.h>
#include <project/tests/ProjectFixture.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

using namespace AgentV2;
using namespace HookRecords;

namespace {

// The issue text is distinctive because the tests look for it again, as a bullet in the refusal
// message.
const char *const kBlock = R"({"aligned":false,"severity":"block","issues":["no timeout latch"]})";
const char *const kPass = R"({"aligned":true,"severity":"ok","issues":[]})";

QJsonObject strReplace(const QString &path, const QString &oldText, const QString &newText)
{
    return record("StrReplace", json({{"path", path}, {"old_string", oldText}, {"new_string", newText}}));
}

// The result matters only where arguments carry no content. A false ok marks a failed call, which
// stays in the summary but gives no path and no body.
QJsonObject writeWith(const QString &path, const QString &content, bool ok = true, const QString &result = QString())
{
    return record("Write", json({{"path", path}, {"content", content}}), ok, result);
}

TEST(WrittenCodeEvidence, SummaryPathsAndRecordBodies)
{
    // Mixes what must count with what must not: a failed write, one without a path, two patches of
    // one block, removals, a read, a write of HMI users and an entry that is no object. The
    // expectations below all draw on this list.
    const QJsonArray records{
        writeWith("PLC_0/FB/FB_Fill", "FUNCTION_BLOCK FB_Fill END_FUNCTION_BLOCK", false),
        record("Write", json({{"content", "x"}})),
        writeWith("PLC_0/User variable/Tab1", "a : BOOL;"),
        strReplace("PLC_0/FB/FB_Cap", "a", "b"),
        record("Delete", pathArgs("PLC_0/FB/FB_Old")),
        record("Rename", pathArgs("PLC_0/FB/FB_Tmp")),
        strReplace("PLC_0/FB/FB_Cap", "c", "d"),
        record("Write", pathArgs("PLC_0/FC/FC_Calc"), true, json({{"ok", true}, {"content", "FUNCTION FC_Calc"}})),
        record("Write", pathArgs("PLC_0/Main"), true, json({{"ok", true}, {"variables", "v : INT;"}})),
        writeWith("P1/HMI/users", R"({"users":[{"name":"op","password":"1234"}]})"),
        record("Read", pathArgs("PLC_0/FB/FB_Read")),
        QJsonValue("not an object"),
    };
    // The summary keeps record order and repeats, so FB_Cap appears twice. The read and the entry
    // that is no object leave no line.
    EXPECT_EQ(changeSummary(records, QString()), "- Write PLC_0/FB/FB_Fill [fail]\n"
                                                 "- Write (no-path) [ok]\n"
                                                 "- Write PLC_0/User variable/Tab1 [ok]\n"
                                                 "- StrReplace PLC_0/FB/FB_Cap [ok]\n"
                                                 "- Delete PLC_0/FB/FB_Old [ok]\n"
                                                 "- Rename PLC_0/FB/FB_Tmp [ok]\n"
                                                 "- StrReplace PLC_0/FB/FB_Cap [ok]\n"
                                                 "- Write PLC_0/FC/FC_Calc [ok]\n"
                                                 "- Write PLC_0/Main [ok]\n"
                                                 "- Write P1/HMI/users [ok]");
    // Tab1 was recorded before FB_Cap but ends the list, because a variable tab is no program
    // path.
    EXPECT_EQ(writtenPaths(records, QString()),
              (QStringList{"PLC_0/FB/FB_Cap", "PLC_0/FC/FC_Calc", "PLC_0/Main", "PLC_0/User variable/Tab1"}))
        << "program paths first, each once; no failed write, no removal and never the HMI users";

    const QJsonObject bodies = traceCodeBodies(records, QString());
    // QJsonObject returns its keys sorted, so this order says nothing about which path came first.
    EXPECT_EQ(bodies.keys(),
              (QStringList{"PLC_0/FB/FB_Cap", "PLC_0/FC/FC_Calc", "PLC_0/Main", "PLC_0/User variable/Tab1"}));
    // A patch has only its two texts, so the body joins them under markers and is labelled
    // "patch", not "full".
    EXPECT_EQ(bodies.value("PLC_0/FB/FB_Cap").toObject(),
              (QJsonObject{{"tool", "StrReplace"},
                           {"kind", "patch"},
                           {"body", "<<<STR_REPLACE_OLD>>>\nc\n<<<STR_REPLACE_NEW>>>\nd"}}))
        << "the later patch wins";
    EXPECT_EQ(bodies.value("PLC_0/FC/FC_Calc").toObject().value("body").toString(), "FUNCTION FC_Calc")
        << "a Write without content falls back to its result";
    // This result has no content field, so its variables serve as the body.
    EXPECT_EQ(bodies.value("PLC_0/Main").toObject().value("body").toString(), "v : INT;");
    EXPECT_EQ(bodies.value("PLC_0/User variable/Tab1").toObject().value("kind").toString(), "full");

    // The padded focus path is trimmed before it is compared. The summary keeps both patches,
    // while the path and body lists hold the block once.
    EXPECT_EQ(changeSummary(records, " PLC_0/FB/FB_Cap "),
              "- StrReplace PLC_0/FB/FB_Cap [ok]\n- StrReplace PLC_0/FB/FB_Cap [ok]");
    EXPECT_EQ(writtenPaths(records, "PLC_0/FB/FB_Cap"), QStringList{"PLC_0/FB/FB_Cap"});
    EXPECT_EQ(traceCodeBodies(records, "PLC_0/FB/FB_Cap").keys(), QStringList{"PLC_0/FB/FB_Cap"});
}

TEST(WrittenCodeEvidence, BodyTextOfOneCall)
{
    struct BodyCase
    {
        const char *title;
        QString tool;
        QString arguments;
        QString result;
        QString body;
    };
    // Tool names match in any case. Content from the arguments is trimmed, whereas variables from
    // a result come back as they are: "  x  " gives "x", but " v " stays " v ". Input that cannot
    // be parsed gives an empty body, not an error.
    const QVector<BodyCase> cases{
        {"a replacement without texts", "strreplace", json({{"old_string", ""}, {"new_string", ""}}), "", ""},
        {"unparsable arguments", "StrReplace", "{", "", ""},
        {"a content object as compact JSON", "Create", json({{"content", QJsonObject{{"a", 1}}}}), "", R"({"a":1})"},
        {"padded content is trimmed", "write", json({{"content", "  x  "}}), "", "x"},
        {"a result content object", "Write", "{}", json({{"content", QJsonObject{{"b", 2}}}}), R"({"b":2})"},
        {"a blank result content falls to the variables", "Write", "{}",
         json({{"content", " "}, {"variables", " v "}}), " v "},
        {"a result that is no object", "Write", "{}", "done", ""},
        {"another tool", "Upsert", json({{"content", "x"}}), "", ""},
    };
    for (const BodyCase &c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(traceBodyText(c.tool, c.arguments, c.result), c.body);
    }
}

// The smallest context that a sub-step advance can be audited in: an active plan, a required
// audit, one step and one current sub-step. Tests then change single fields to see which one
// matters.
HookContext planContext(const QString &stepComment, const QString &subComment, const QString &subTitle = "Fill")
{
    HookContext c;
    c.planActive = true;
    c.auditRequired = true;
    c.stepIndex = 0;
    PlanStep step;
    step.comment = stepComment;
    step.scope = "FB_Task1";
    step.layer = "task";
    // The spaces around the target are deliberate; the items and payloads below must show it
    // trimmed.
    step.subSteps = {{" PLC_0/FB/FB_Fill ", "fb", subComment, subTitle, false, 0}};
    step.currentSubStep = 0;
    c.plan.steps = {step};
    return c;
}

TEST(SpecItems, DutiesAndDistilledLines)
{
    // The sub-step comment is a fall-back note, so the step's own comment, trimmed, becomes the
    // duty. The title "Fill" is not used here.
    HookContext c = planContext(" fill and cap ", "Auto fallback after decide phase timeout");
    SpecItems sub = collectSpecItems(c, ChecklistMode::SubStep);
    EXPECT_EQ(sub.subStepDuty, "fill and cap") << "a fall-back note is no duty";
    EXPECT_EQ(sub.items, (QStringList{"Current sub-step target: PLC_0/FB/FB_Fill", "STEP_SCOPE: FB_Task1", "STEP_LAYER: task"}));

    c.plan.steps[0].subSteps[0].comment.clear();
    EXPECT_EQ(collectSpecItems(c, ChecklistMode::SubStep).subStepDuty, "Fill") << "the title stands in for the comment";

    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("line %1").arg(i);
    // These two sit on either side of the length limit: 240 characters stay whole, while 241 are
    // cut to 216 and get the truncation mark.
    lines[0] = QString(240, QLatin1Char('a'));
    lines[1] = QString(241, QLatin1Char('b'));
    // The separator adds carriage returns and blank lines, which must neither stay in an item nor
    // take up a place.
    c.distilledRequest = lines.join("\r\n\n");
    // Three tasks give two items: the first is trimmed, the second has no block name and goes by
    // its id t2, and the third has a blank duty and is dropped.
    c.route.intent.manifest_tasks = {{"t1", " FB_Fill ", " fills ", {}}, {"t2", "", "caps", {}}, {"t3", "FB_X", " ", {}}};
    const SpecItems turn = collectSpecItems(c, ChecklistMode::Turn);
    ASSERT_EQ(turn.items.size(), 24);
    EXPECT_EQ(turn.items.mid(3, 4), (QStringList{"STEP_DUTY: fill and cap", "Sub-step duty: Fill", "Task FB_Fill duty: fills",
                                                 "Task t2 duty: caps"}));
    EXPECT_EQ(turn.items.at(7), QString(240, QLatin1Char('a')));
    EXPECT_EQ(turn.items.at(8), QString(216, QLatin1Char('b')) + QStringLiteral("\n…[truncated]"));
    EXPECT_EQ(turn.items.last(), "line 16");

    struct NoteCase
    {
        QString text;
        bool note;
    };
    // The phrases match in any case, but the bare word for a timeout is not enough: it counts only
    // together with DECIDE. Otherwise a real duty about timeouts would be thrown away as a note.
    for (const NoteCase &n : QVector<NoteCase>{{"", false},
                                               {"AUTO FALLBACK used", true},
                                               {"Decide Phase Timeout", true},
                                               {"自动回退", true},
                                               {"DECIDE 超时", true},
                                               {"超时 only", false},
                                               {"start/stop with interlock", false}}) {
        SCOPED_TRACE(n.text.toStdString());
        EXPECT_EQ(isDecideTimeoutNote(n.text), n.note);
    }
}

// A real project for the IDE bodies, beside the scripted audit model.
struct OpenProject : ProjectFixture
{
    // Lets the fixture be created as a plain member instead of being run by the test framework.
    // The using lines open up the base members that PlantSpecAudit calls from outside.
    void TestBody() override {}
    using ProjectFixture::SetUp;
    using ProjectFixture::TearDown;
    using ProjectFixture::addPlc;
    using ProjectFixture::project;
};

// Joins the scripted model server, as base class, with an open project, as member. The framework
// knows only the base, so the project's SetUp and TearDown are called by hand.
class PlantSpecAudit : public TransportFixture
{
protected:
    void SetUp() override
    {
        TransportFixture::SetUp();
        client.setApiKey("k");
        LlmRequestOptions options;
        // A request left without an answer ends after two seconds instead of holding up the test.
        options.timeoutMs = 2000;
        client.setRequestOptions(options);
        projectFixture.SetUp();
        PLC_Project *plc = projectFixture.addPlc(*projectFixture.project, "PLC_0");
        // This text differs from the ones in the records, and its timer call tells the tests that
        // a body came from the editor. Other blocks named in the tests, such as FB_Gone, are not
        // added to the project.
        AiTextBlock::addTo(plc->getFBs(), plc, projectFixture.project.get(), "FB_Fill", "st",
                           "FUNCTION_BLOCK FB_Fill\nVAR\n    t : TON;\nEND_VAR\nt(IN := TRUE, PT := T#1s);\nEND_FUNCTION_BLOCK");
        tools.setProjectMag(projectFixture.project.get());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the project is closed before the server fixture.
        projectFixture.TearDown();
        TransportFixture::TearDown();
    }

    // Builds a fresh hook for each call. Without a ToolContext there is no editor to read, so the
    // bodies can come only from the records in the context.
    HookDecision run(int stage, HookContext c, ToolContext *context = nullptr)
    {
        PlantSpecAuditHook hook(&adapter, "kestrel-audit", stage, context);
        return hook.run(c);
    }

    // Returns the JSON the hook put into the user message, which is the second message. Valid only
    // after a request has been sent.
    QJsonObject lastPayload()
    {
        const QJsonObject body =
            QJsonDocument::fromJson(server.requests().last().value("body").toString().toUtf8()).object();
        const QString content = body.value("messages").toArray().at(1).toObject().value("content").toString();
        return QJsonDocument::fromJson(content.toUtf8()).object();
    }

    LLMClient client;
    // Holds the address of the client above, so the client has to be declared first.
    LlmClientAdapter adapter{&client};
    OpenProject projectFixture;
    ToolContext tools{nullptr};
};

TEST_F(PlantSpecAudit, EachStageAuditsOnlyItsMoment)
{
    // Gives the stages a body to audit; no ToolContext is passed in this test, so this record is
    // the only source.
    const QJsonArray wrote{writeWith("PLC_0/FB/FB_Fill", "FUNCTION_BLOCK FB_Fill END_FUNCTION_BLOCK")};
    const QString declared = json({{"steps", QJsonArray{QJsonObject{{"target", "PLC_0/FB/FB_Fill"}}}}});
    struct StageCase
    {
        const char *title;
        int stage;
        // Applied last, over a context that a stage 1 audit would accept, so each negative stage 1
        // row shows the effect of one change.
        std::function<void(HookContext &)> change;
        bool audited;
    };
    // The stages have different conditions. An advance needs the audit to be required; a
    // declaration is audited even when it is not, but only in plan mode and with at least one
    // step; a turn end depends on engineering changes.
    const QVector<StageCase> cases{
        {"an advance with an audit required", 1, [](HookContext &) {}, true},
        {"an advance without an audit required", 1, [](HookContext &c) { c.auditRequired = false; }, false},
        {"an advance of a user type target", 1,
         [](HookContext &c) { c.plan.steps[0].subSteps[0].target = "GLOBAL/UserStructForm/T"; }, false},
        {"an advance without a current sub-step", 1, [](HookContext &c) { c.plan.steps[0].currentSubStep = -1; }, false},
        {"another tool before stage 1", 1, [](HookContext &c) { c.toolName = "Write"; }, false},
        {"a declaration in plan mode without an audit required", 2,
         [&](HookContext &c) {
             c.toolName = "declare_sub_plan_steps";
             c.arguments = declared;
             c.auditRequired = false;
         },
         true},
        {"a declaration outside plan mode", 2,
         [&](HookContext &c) {
             c.toolName = "declare_sub_plan_steps";
             c.arguments = declared;
             c.planActive = false;
         },
         false},
        {"an empty declaration", 2,
         [](HookContext &c) {
             c.toolName = "declare_sub_plan_steps";
             c.arguments = json({{"steps", QJsonArray{}}});
         },
         false},
        {"a turn end with engineering changes", 0, [](HookContext &c) { c.engineeringChanged = true; }, true},
        {"a turn end without engineering changes", 0, [](HookContext &) {}, false},
    };
    for (const StageCase &c : cases) {
        SCOPED_TRACE(c.title);
        HookContext context = planContext("fill", "timer");
        // Upper case on purpose: the stage must recognise the tool name in any case.
        context.toolName = "PLAN_SUBSTEP_ADVANCE";
        context.turnToolCalls = wrote;
        c.change(context);
        // The server keeps the requests of earlier cases, so only the difference belongs to this
        // one.
        const int before = server.requests().size();
        // An answer is queued only when one will be used. A spare one would stay behind and be
        // served to a later case.
        if (c.audited) {
            ASSERT_TRUE(server.push(modelAnswer(kPass)));
        }
        // The call is allowed whether the audit passed or was skipped; only the request count
        // tells the two apart.
        EXPECT_TRUE(run(c.stage, context).allow);
        EXPECT_EQ(server.requests().size() - before, c.audited ? 1 : 0);
    }
    // The stage alone fixes the phase, so no client is needed. Both tool stages must run before
    // the tool does, or a refusal would come too late.
    EXPECT_EQ(PlantSpecAuditHook(nullptr, "m", 0, nullptr).phase(), TurnEnd);
    EXPECT_EQ(PlantSpecAuditHook(nullptr, "m", 1, nullptr).phase(), PreToolUse);
    EXPECT_EQ(PlantSpecAuditHook(nullptr, "m", 2, nullptr).phase(), PreToolUse);
    HookContext context = planContext("fill", "timer");
    context.engineeringChanged = true;
    context.turnToolCalls = wrote;
    EXPECT_TRUE(PlantSpecAuditHook(&adapter, " ", 0, nullptr).run(context).allow);
    // The total is that of the three audited rows above, so the blank model id has added nothing.
    EXPECT_EQ(server.requests().size(), 3) << "nothing is sent without a model id";
}

TEST_F(PlantSpecAudit, TheRegisteredStagesAreTheAdvanceTheDeclarationAndTheTurnEndInThatOrder)
{
    // What registerHooks gets here to set up the audit: the switch, a model id, a client and the
    // tool context.
    HookServices services;
    services.semanticAuditEnabled = true;
    services.auditModelId = "kestrel-audit";
    services.auditClient = &adapter;
    services.toolContext = &tools;
    HookChain chain;
    registerHooks(chain, services);
    QVector<IHook *> stages;
    // Picks the audit hooks out of the chain in registration order. The pointers are borrowed and
    // stay valid only as long as the chain does.
    for (const auto &hook : chain.hooks()) {
        if (dynamic_cast<PlantSpecAuditHook *>(hook.get()))
            stages.append(hook.get());
    }
    ASSERT_EQ(stages.size(), 3);

    const QJsonArray wrote{writeWith("PLC_0/FB/FB_Fill", "FUNCTION_BLOCK FB_Fill END_FUNCTION_BLOCK")};
    struct Moment
    {
        const char *title;
        std::function<void(HookContext &)> change;
        QVector<int> requests; // model requests of each registered stage hook
    };
    // Every row has a single 1, and its position is the place in the registered order: advance,
    // declaration, turn end.
    const Moment moments[] = {
        {"a sub-step advance", [](HookContext &c) { c.toolName = "plan_substep_advance"; }, {1, 0, 0}},
        {"a declaration",
         [](HookContext &c) {
             c.toolName = "declare_sub_plan_steps";
             c.arguments = json({{"steps", QJsonArray{QJsonObject{{"target", "PLC_0/FB/FB_Fill"}}}}});
         },
         {0, 1, 0}},
        {"a turn end with engineering changes", [](HookContext &c) { c.engineeringChanged = true; }, {0, 0, 1}},
    };
    for (const Moment &moment : moments) {
        SCOPED_TRACE(moment.title);
        // One answer is enough, because exactly one of the three hooks may ask.
        ASSERT_TRUE(server.push(modelAnswer(kPass)));
        QVector<int> requests;
        // Each hook is run directly and sees every moment, whatever its phase. This checks the
        // hook's own condition, not the selection made by the chain.
        for (IHook *hook : stages) {
            HookContext context = planContext("fill", "timer");
            context.turnToolCalls = wrote;
            moment.change(context);
            const int before = server.requests().size();
            hook->run(context);
            requests.append(server.requests().size() - before);
        }
        EXPECT_EQ(requests, moment.requests);
    }
}

TEST_F(PlantSpecAudit, ABlockedDeclarationIsNotExecuted)
{
    const QJsonArray steps{QJsonObject{{"target", "PLC_0/FB/FB_Fill"}, {"comment", "related logic"}, {"kind", "fb"}}};
    // The plan has no steps, so the payload must leave out the step duty and not send an empty
    // one.
    HookContext c;
    c.planActive = true;
    c.toolName = "declare_sub_plan_steps";
    c.arguments = json({{"steps", steps}});
    c.userText = " fill bottles ";
    ASSERT_TRUE(server.push(modelAnswer(kBlock)));
    const HookDecision decision = run(2, c);
    // Comparing the whole object also catches extra fields. The declared steps go out unchanged,
    // and the user text is trimmed.
    EXPECT_EQ(lastPayload(), (QJsonObject{{"audit_scope", "declare"}, {"user_original", "fill bottles"}, {"declared_steps", steps}}))
        << "no step duty without a current step";
    ASSERT_FALSE(decision.allow);
    EXPECT_EQ(decision.code, "declare_audit_misaligned");
    EXPECT_TRUE(decision.message.endsWith("call declare_sub_plan_steps again:\n- no timeout latch"));
    // The refused call still needs a tool result: the JSON carries the code, a short message and
    // the full advice as hint.
    const QJsonObject result = errorOf(decision.resultText);
    EXPECT_EQ(result.value("error").toString(), "declare_audit_misaligned");
    EXPECT_EQ(result.value("message").toString(), "Semantic audit blocked declare_sub_plan_steps.");
    EXPECT_EQ(result.value("hint").toString(), decision.message);
    EXPECT_TRUE(everyLogText().contains("purpose=declare_audit"));
}

TEST_F(PlantSpecAudit, TheSubStepAuditReadsTheEditorBody)
{
    // The sub-step comment is a fall-back note again, so module_comment must show the step's duty
    // instead.
    HookContext c = planContext("fill and cap", "Auto fallback");
    c.toolName = "plan_substep_advance";
    c.matchedSkills = QStringList{"st-edit"};
    c.stepSkillId = " st-edit ";
    // The only record is a failed write with other text. The summary must report the failure,
    // while the body still comes from the editor, where FB_Fill exists.
    c.turnToolCalls = {writeWith("PLC_0/FB/FB_Fill", "old text", false)};
    ASSERT_TRUE(server.push(modelAnswer(kBlock)));
    const HookDecision decision = run(1, c, &tools);
    const QJsonObject payload = lastPayload();
    EXPECT_EQ(payload.value("audit_scope").toString(), "substep");
    EXPECT_EQ(payload.value("focus_path").toString(), "PLC_0/FB/FB_Fill");
    EXPECT_EQ(payload.value("module_comment").toString(), "fill and cap");
    EXPECT_EQ(payload.value("change_summary").toString(), "- Write PLC_0/FB/FB_Fill [fail]");
    EXPECT_EQ(payload.value("plan_step_skill").toString(), "st-edit");
    EXPECT_EQ(payload.value("matched_skills").toArray(), QJsonArray{"st-edit"});
    EXPECT_EQ(payload.value("code_bodies_source").toString(), "ide");
    EXPECT_TRUE(payload.value("has_code_bodies").toBool());
    const QJsonObject body = payload.value("code_bodies").toObject().value("PLC_0/FB/FB_Fill").toObject();
    EXPECT_EQ(body.value("source").toString(), "ide");
    // Proves the origin of the body: the timer call is in the project's block and not in the
    // record.
    EXPECT_TRUE(body.value("body").toString().contains("t(IN := TRUE, PT := T#1s);")) << json(body).toStdString();
    ASSERT_FALSE(decision.allow);
    EXPECT_EQ(decision.code, "audit_misaligned");
    EXPECT_TRUE(decision.message.contains("Write on PLC_0/FB/FB_Fill, then retry plan_substep_advance:\n- no timeout latch"));
    EXPECT_EQ(errorOf(decision.resultText).value("error").toString(), "audit_misaligned");
    EXPECT_EQ(errorOf(decision.resultText).value("message").toString(), "Semantic audit blocked plan_substep_advance.");
    EXPECT_TRUE(everyLogText().contains("purpose=plantspec_audit_substep"));

    // FB_Gone is not in the project and its write failed, so neither source has a body. The
    // advance passes and no request is sent.
    c.plan.steps[0].subSteps[0].target = "PLC_0/FB/FB_Gone";
    c.turnToolCalls = {writeWith("PLC_0/FB/FB_Gone", "x", false)};
    const int before = server.requests().size();
    EXPECT_TRUE(run(1, c, &tools).allow);
    EXPECT_EQ(server.requests().size(), before) << "a sub-step without any body advances unaudited";
}

TEST_F(PlantSpecAudit, TheTurnAuditFallsBackToTheRecords)
{
    // A turn end looks at all that was written, not just the current sub-step: FB_Other is no
    // sub-step target, yet its body must be sent.
    HookContext c = planContext("fill", "timer");
    c.engineeringChanged = true;
    c.userText = "fill bottles";
    c.distilledRequest = "fill\ncap";
    c.turnToolCalls = {writeWith("PLC_0/FB/FB_Other", "FUNCTION_BLOCK FB_Other END_FUNCTION_BLOCK"),
                       writeWith("P1/HMI/users", R"({"password":"1234"})")};
    ASSERT_TRUE(server.push(modelAnswer(kBlock)));
    // Run without a ToolContext, which makes the records the only source and "tool_traces" the
    // expected label.
    const HookDecision decision = run(0, c);
    QJsonObject payload = lastPayload();
    EXPECT_EQ(payload.value("audit_scope").toString(), "turn_exit");
    // A turn has no single target, so the field is absent and not empty.
    EXPECT_FALSE(payload.contains("focus_path"));
    EXPECT_EQ(payload.value("user_original").toString(), "fill bottles");
    EXPECT_EQ(payload.value("step_duty").toString(), "fill");
    EXPECT_EQ(payload.value("substep_duty").toString(), "timer");
    EXPECT_EQ(payload.value("code_bodies_source").toString(), "tool_traces");
    EXPECT_EQ(payload.value("code_bodies").toObject().keys(), QStringList{"PLC_0/FB/FB_Other"});
    EXPECT_FALSE(QJsonDocument(payload).toJson().contains("1234")) << "no credential leaves with an audit";
    ASSERT_FALSE(decision.allow);
    EXPECT_TRUE(decision.message.startsWith("[Audit] Code/logic does not match"));
    // No tool call is waiting at the end of a turn, so the refusal has only a message and no tool
    // result.
    EXPECT_TRUE(decision.resultText.isEmpty());
    EXPECT_TRUE(everyLogText().contains("purpose=plantspec_audit"));

    // A deletion brings no body, so the records are of no use here. The path noted as written in
    // the ToolContext leads the audit to FB_Fill in the editor.
    c.turnToolCalls = {record("Delete", pathArgs("PLC_0/FB/FB_Old"))};
    tools.noteWritten("PLC_0/FB/FB_Fill");
    ASSERT_TRUE(server.push(modelAnswer(kPass)));
    EXPECT_TRUE(run(0, c, &tools).allow);
    payload = lastPayload();
    EXPECT_EQ(payload.value("code_bodies").toObject().keys(), QStringList{"PLC_0/FB/FB_Fill"})
        << "the turn's changed program paths are read from the editor";

    // With the noted paths cleared, neither source is left. Unlike a sub-step advance, the turn
    // audit is still sent, marked as having no bodies and without a source.
    tools.resetTurnChanges();
    ASSERT_TRUE(server.push(modelAnswer(kPass)));
    EXPECT_TRUE(run(0, c, &tools).allow);
    payload = lastPayload();
    // The default of true makes a missing field fail, so the payload must state false outright.
    EXPECT_FALSE(payload.value("has_code_bodies").toBool(true));
    EXPECT_TRUE(payload.value("code_bodies").toObject().isEmpty());
    EXPECT_FALSE(payload.contains("code_bodies_source"));
}

} // namespace
