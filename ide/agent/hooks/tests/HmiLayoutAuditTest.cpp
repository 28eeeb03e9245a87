/*
 * Checks the HMI layout audit at two levels: as a plain function over element boxes, and as a hook
 * that decides whether a turn or a plan step may end. The hook tests write screens through
 * writePage, which returns the recorded tool call; the calls go into a HookContext, and run()
 * hands it to a hook of stage 0 (turn end) or stage 1 (before a tool). Answers of the picture
 * model are queued on model.server before the run, and the decision and the request are checked
 * after it. Runs within one test share the fixture's project and tool context, so the order of
 * writes and resets matters.
 */
#include "AuditedProjectFixture.h"

#include <agent/hooks/HmiLayoutAuditHook.h>
#include <tavrel/model/HmiModel.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QImage>

using namespace AgentV2;
using namespace HookRecords;

namespace {

ElementBox box(const QString &id, const QString &type, int x, int y, int w, int h)
{
    return {id, type, x, y, w, h};
}

TEST(HmiLayoutGeometry, FindingsOfOneScreen)
{
    // Findings are compared as a whole list, so a case fixes their order and exact wording as well
    // as their number.
    struct GeometryCase
    {
        const char *title;
        QVector<ElementBox> boxes;
        QStringList findings;
    };
    // The cases sit on both sides of each limit. On the 800x480 canvas a box from -1 to 801 is
    // tolerated, while x=-2 is reported. Labels a and b overlap by 100-93=7 px in x and pass; at
    // 92 they share 8x8 px and are reported. The button at 8,8 sticks 2 px out of its panel at
    // 10,10 and still counts as held by it. The button of width 0 would otherwise break both the
    // canvas rule (x=-50) and the height rule (h=10).
    const QVector<GeometryCase> cases{
        {"a button of 40 px", {box("b", "Button", 0, 0, 80, 40)}, {"touch_height main/b type=Button h=40 need>=44"}},
        {"a button of 44 px", {box("b", "navbutton", 0, 0, 80, 44)}, {}},
        {"a label of 20 px", {box("l", "Label", 0, 0, 80, 20)}, {}},
        {"one pixel of tolerance", {box("p", "Panel", -1, -1, 802, 482)}, {}},
        {"two pixels out", {box("p", "Panel", -2, 0, 100, 100)}, {"out_of_canvas main/p x=-2 y=0 w=100 h=100 canvas=800x480"}},
        {"out of canvas comes first",
         {box("b", "BackButton", 790, 0, 20, 30)},
         {"out_of_canvas main/b x=790 y=0 w=20 h=30 canvas=800x480", "touch_height main/b type=BackButton h=30 need>=44"}},
        {"an overlap of 7 px", {box("a", "Label", 0, 0, 100, 100), box("b", "Label", 93, 50, 100, 100)}, {}},
        {"an overlap of 8 px", {box("a", "Label", 0, 0, 100, 100), box("b", "Label", 92, 92, 100, 100)}, {"overlap main/a x b"}},
        {"a panel holding a button", {box("panel", "Panel", 10, 10, 300, 200), box("ok", "Button", 8, 8, 100, 50)}, {}},
        {"a line never overlaps", {box("a", "Label", 0, 0, 100, 100), box("rule", "line", 0, 50, 100, 100)}, {}},
        {"empty sizes are skipped", {box("a", "Button", -50, 0, 0, 10)}, {}},
    };
    for (const GeometryCase &c : cases) {
        SCOPED_TRACE(c.title);
        // The screen name given here becomes the prefix of each finding, as in main/b.
        EXPECT_EQ(layoutGeometryFindings("main", c.boxes, 800, 480), c.findings);
    }

    HmiDocument document = HmiDocument::makeEmpty("main", 800, 480);
    // 205 elements go past the limit of 200 boxes checked below. Ids and types are padded with
    // blanks to show that they are trimmed, and element 1 has an id of blanks only.
    for (int i = 0; i < 205; ++i) {
        HmiElement element;
        element.id = i == 1 ? QStringLiteral("  ") : QStringLiteral(" e%1 ").arg(i);
        element.type = " Label ";
        document.elements.append(element);
    }
    const QVector<ElementBox> boxes = elementBoxes(document);
    ASSERT_EQ(boxes.size(), 200);
    EXPECT_EQ(boxes.at(0).id, "e0");
    // An id that is empty after trimming is replaced by the element's index, so that a finding can
    // still point at it.
    EXPECT_EQ(boxes.at(1).id, "#1");
    EXPECT_EQ(boxes.at(0).type, "Label");
}

QJsonObject element(const QString &id, const QString &type, int x, int y, int w, int h)
{
    QJsonObject e{{"id", id}, {"type", type}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
    // Only the exact type "Button" gets a click action; labels and rectangles are written without
    // actions.
    if (type == QLatin1String("Button"))
        e.insert("actions", QJsonArray{QJsonObject{{"event", "click"}, {"cmd", "prevScreen"}}});
    return e;
}

// Screens written through the designer's AI facade into PLC_0's HMI.
class HmiLayoutAudit : public AuditedProject
{
protected:
    // The HookContext is taken by value, so changes made by the hook do not reach the caller's
    // case. The name context in the body is the fixture's tool context, not the parameter c.
    HookDecision run(int stage, HookContext c)
    {
        HmiLayoutAuditHook hook(&adapter, "kestrel-audit", stage, context);
        return hook.run(c);
    }
};

// Describes a turn outside a plan: planActive is left at its default, and callers that need a plan
// step set it themselves.
HookContext turnEnd(const QJsonArray &calls)
{
    HookContext c;
    c.auditRequired = true;
    c.turnToolCalls = calls;
    return c;
}

TEST_F(HmiLayoutAudit, TheGateChoosesWhatToAudit)
{
    // The button is 40 px high, below the 44 px limit, so every blocking case below ends in the
    // same touch_height finding.
    const QJsonObject wrote = writePage("Panel", {element("b", "Button", 10, 10, 100, 40)});
    const QJsonObject deleted = record("Delete", pathArgs("PLC_0/HMI/screens/Old"));
    // Builds the context of an active plan with one step. The calls go into stepToolCalls and
    // turnToolCalls stays empty, the opposite of turnEnd().
    auto plan = [](const QString &tool, const QString &skill, const QJsonArray &stepCalls, const QString &target = QString()) {
        HookContext c;
        c.auditRequired = true;
        c.planActive = true;
        c.toolName = tool;
        c.stepSkillId = skill;
        c.stepToolCalls = stepCalls;
        c.stepIndex = 0;
        PlanStep step;
        // Without a target the step has no sub-steps; with one, currentSubStep 0 selects the only
        // entry.
        if (!target.isEmpty()) {
            step.subSteps = {{target, "screen", "", "", false, 0}};
            step.currentSubStep = 0;
        }
        c.plan.steps = {step};
        return c;
    };
    struct GateCase
    {
        const char *title;
        int stage;
        HookContext context;
        bool blocks;
    };
    // These two differ from the first blocking case in one respect each, so the changed field
    // alone must open the gate.
    HookContext noAudit = turnEnd({wrote});
    noAudit.auditRequired = false;
    HookContext otherSkill = turnEnd({wrote});
    otherSkill.planActive = true;
    otherSkill.stepSkillId = "st-edit";
    // Comes after the setup writes and before the first hook runs; from here on the cases bring
    // their calls in their own context.
    context->resetTurnChanges();
    // A screen write decides for plan_advance, not the skill: a step of st-edit with a write is
    // audited, a step of hmi-edit with only a deletion is not. For plan_substep_advance the target
    // decides: a screen is audited without any call, a program is not, even with a screen write.
    // The padded skill " hmi-edit " and the spelling "Plan_Advance" must still match.
    const QVector<GateCase> cases{
        {"a turn end after a screen write", 0, turnEnd({wrote}), true},
        {"no audit required", 0, noAudit, false},
        {"a turn end in a step of another skill", 0, otherSkill, false},
        {"a turn that only deleted screens", 0, turnEnd({deleted}), false},
        {"plan_advance of the HMI step", 1, plan("plan_advance", " hmi-edit ", {wrote}), true},
        {"plan_advance after an HMI write in another step", 1, plan("Plan_Advance", "st-edit", {wrote}), true},
        {"plan_advance without an HMI write", 1, plan("plan_advance", "hmi-edit", {deleted}), false},
        {"a sub-step advance on a screen target needs no write", 1,
         plan("plan_substep_advance", "hmi-edit", {}, "PLC_0/HMI/screens/Panel"), true},
        {"a sub-step advance on a program target", 1, plan("plan_substep_advance", "hmi-edit", {wrote}, "PLC_0/FB/Motor"), false},
        {"another tool", 1, plan("Write", "hmi-edit", {wrote}), false},
        {"outside a plan before a tool", 1, turnEnd({wrote}), false},
    };
    for (const GateCase &c : cases) {
        SCOPED_TRACE(c.title);
        const HookDecision decision = run(c.stage, c.context);
        EXPECT_EQ(decision.allow, !c.blocks);
        if (c.blocks) {
            EXPECT_EQ(decision.code, "hmi_layout_misaligned");
            // The colon before the line break shows that this finding is the first in the list,
            // and endsWith shows that it is the last.
            EXPECT_TRUE(decision.message.endsWith(":\n- touch_height Panel/b type=Button h=40 need>=44"))
                << decision.message.toStdString();
            // The instruction about plan_advance belongs to stage 1 only; at a turn end there is
            // no such call to hold back.
            EXPECT_EQ(decision.message.contains("Do NOT plan_advance"), c.stage == 1);
            EXPECT_TRUE(decision.resultText.isEmpty());
        }
    }
    // The phase depends on the stage alone, so it can be asked of a hook without adapter or tool
    // context.
    EXPECT_EQ(HmiLayoutAuditHook(nullptr, "m", 0, nullptr).phase(), TurnEnd);
    EXPECT_EQ(HmiLayoutAuditHook(nullptr, "m", 1, nullptr).phase(), PreToolUse);
}

TEST_F(HmiLayoutAudit, ThePictureModelSeesTwoRendersOfFourScreens)
{
    QJsonArray calls;
    // Five screens and the empty one make six writes, more than the four the request may list.
    // Each button is 48 px high and starts 40 px below the end of its title, so the geometry has
    // nothing to report.
    for (int i = 0; i < 5; ++i)
        calls.append(writePage(QStringLiteral("S%1").arg(i),
                                 {element("title", "Label", 20, 20, 300, 40), element("go", "Button", 20, 100, 160, 48)}));
    calls.append(writePage("Blank", {}));
    // The same issue comes twice, once padded with blanks; the message must list it once, trimmed.
    ASSERT_TRUE(model.server.push(modelAnswer(R"({"aligned":false,"severity":"block","issues":["S0/go: align with title"," S0/go: align with title "]})")));
    const HookDecision decision = run(0, turnEnd(calls));
    ASSERT_FALSE(decision.allow);
    EXPECT_TRUE(decision.message.endsWith("page:\n- S0/go: align with title")) << decision.message.toStdString();

    // The screens are audited together in one request, not one request each.
    ASSERT_EQ(model.server.requests().size(), 1);
    const QJsonObject body = lastBody();
    // The request goes to the picture model, although run() names kestrel-audit when it builds the
    // hook.
    EXPECT_EQ(body.value("model").toString(), "kestrel-pic");
    EXPECT_FALSE(body.contains("tools"));
    EXPECT_TRUE(model.everyLogText().contains("purpose=hmi_layout_audit"));
    const QJsonArray messages = body.value("messages").toArray();
    ASSERT_EQ(messages.size(), 2);
    const QJsonObject system = messages.at(0).toObject();
    EXPECT_EQ(system.value("role").toString(), "system");
    EXPECT_TRUE(system.value("content").toArray().at(0).toObject().value("text").toString().startsWith(
        "You audit HMI screen layout only."));
    const QJsonArray parts = messages.at(1).toObject().value("content").toArray();
    ASSERT_EQ(parts.size(), 3) << "the text part and two images";
    const QJsonObject payload = QJsonDocument::fromJson(parts.at(0).toObject().value("text").toString().toUtf8()).object();
    EXPECT_EQ(payload.value("audit_scope").toString(), "hmi_layout");
    const QJsonArray screens = payload.value("screens").toArray();
    ASSERT_EQ(screens.size(), 4) << "the first four paths";
    EXPECT_EQ(screens.at(0).toObject().value("path").toString(), "PLC_0/HMI/screens/S0");
    EXPECT_EQ(screens.at(3).toObject().value("screenId").toString(), "S3");
    EXPECT_EQ(screens.at(0).toObject().value("width").toInt(), 800);
    EXPECT_EQ(screens.at(0).toObject().value("elements").toArray().size(), 2);
    // No machine finding is sent, so the block above rests on the picture model's verdict alone.
    EXPECT_TRUE(payload.value("machine_findings").toArray().isEmpty());
    // Part 0 is the text; parts 1 and 2 are the renders, fewer than the four screens listed in the
    // payload.
    for (int i = 1; i < 3; ++i) {
        const QJsonObject part = parts.at(i).toObject();
        EXPECT_EQ(part.value("type").toString(), "image_url");
        const QString url = part.value("image_url").toObject().value("url").toString();
        ASSERT_TRUE(url.startsWith("data:image/png;base64,"));
        QImage image;
        // 22 is the length of the prefix "data:image/png;base64,", so mid(22) leaves the bare
        // base64 text.
        ASSERT_TRUE(image.loadFromData(QByteArray::fromBase64(url.mid(22).toLatin1()), "PNG"));
        EXPECT_LE(qMax(image.width(), image.height()), 1024);
        // The longer side is limited to 1024, so the height can be a rounded value: a width of
        // 1024 would give 614.4. The tolerance of 1 covers that.
        EXPECT_NEAR(image.width() * 480.0 / 800.0, image.height(), 1.0) << "the screen's aspect ratio";
        if (i == 1)
            image.save("/tmp/hmi_layout_audit_render.png");
    }
}

TEST_F(HmiLayoutAudit, MachineFindingsBlockWhateverThePictureModelSays)
{
    // Element a ends at 200 and b starts at 150 in both directions, so they share 50x50 px.
    // Neither is a button, which leaves the overlap as the only finding.
    const QJsonArray calls{writePage("Main", {element("a", "Rectangle", 0, 0, 200, 200), element("b", "Label", 150, 150, 200, 100)})};
    // None of these verdicts may add its own issue to the message. "spacing" is left out both for
    // aligned false with severity warn and for aligned true with severity block; an answer that is
    // not JSON does not lift the block either.
    for (const char *verdict : {R"({"aligned":true,"severity":"ok","issues":[]})",
                                R"({"aligned":false,"severity":"warn","issues":["spacing"]})",
                                R"({"aligned":true,"severity":"block","issues":["spacing"]})", "not json"}) {
        SCOPED_TRACE(verdict);
        // Each run sends its own request, so an answer is queued for every pass of the loop.
        ASSERT_TRUE(model.server.push(modelAnswer(verdict)));
        const HookDecision decision = run(1, [&] {
            // The calls stand in turnToolCalls here while stepToolCalls stays empty, and
            // plan_advance is audited all the same.
            HookContext c = turnEnd(calls);
            c.planActive = true;
            c.toolName = "plan_advance";
            c.stepSkillId = "hmi-edit";
            return c;
        }());
        ASSERT_FALSE(decision.allow);
        EXPECT_TRUE(decision.message.endsWith("Do NOT plan_advance:\n- overlap Main/a x b")) << decision.message.toStdString();
    }
    // The reset has to come before Clean is written, so that the overlapping screen Main is no
    // longer among the turn's changes.
    context->resetTurnChanges();
    HookContext clean = turnEnd({writePage("Clean", {element("a", "Label", 0, 0, 100, 40)})});
    EXPECT_TRUE(HmiLayoutAuditHook(nullptr, "kestrel-audit", 0, context).run(clean).allow)
        << "without a picture model only the machine findings count";
}

} // namespace
