/*
 * Checks the two gates that decide whether a plan step may close and whether a turn may end. The
 * table tests build tool-call records, put them with the skill, plan or reply into a gate input,
 * and compare the verdict's allow flag, code and message. Throughout the tables an empty code
 * stands for an allowed row. The order of the records is part of each case, because a lint or
 * build counts only for the writes before it. The last test repeats one refusal with the Chinese
 * catalogue installed.
 */
#include "HookRecordsFixture.h"

#include <agent/hooks/PlanSequentialGate.h>
#include <agent/hooks/TurnExitGate.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

using namespace AgentV2;
using namespace HookRecords;

namespace {

// The mode goes into the arguments exactly as given, so a row can test odd case and padding such
// as " Set_Channel_Params ".
QString hardwareWrite(const QString &mode)
{
    return json({{"path", "PLC_1/Hardwareconfig"}, {"content", QJsonObject{{"mode", mode}}}});
}

// Sets the outcome twice, as the record's success flag and as "ok" in the result text, so a failed
// lint looks failed wherever the gate reads it.
QJsonObject buildLint(bool ok = true)
{
    return record("ReadLints", json({{"build", true}}), ok, json({{"ok", ok}}));
}

PlanStep step(const QString &skill, const QString &layer = QString(), const QString &scope = QString())
{
    PlanStep s;
    s.skill = skill;
    s.layer = layer;
    s.scope = scope;
    return s;
}

// The members from messagePart on have defaults, so a row may stop after its code. An empty
// messagePart matches whatever message comes, as every string contains the empty one.
struct GateCase
{
    const char *title;
    QString skill;
    QJsonArray records;
    QString code;
    QString messagePart = {};
    // Left without a skill, this step takes the skill of the row; only rows that need a layer, a
    // scope or sub-steps fill it.
    PlanStep current = {};
    QVector<ToolCall> pending = {};
    // Placed on the step before the current one, since soft variables left pending by an earlier
    // step decide what a user-variables step still owes.
    QJsonObject earlierArtifacts = {};
};

} // namespace

TEST(PlanSequentialGate, AStepClosesOnlyWithItsEvidence)
{
    // Three sub-steps with the first one finished. currentSubStep counts from zero, so 1 is the
    // second item and the gate reports it as 2/3 with target PLC_1/FB/Sub.
    PlanStep queue = step("st-edit", "task", "FB_Task");
    for (const char *target : {"PLC_1/FB/Shared", "PLC_1/FB/Sub", "PLC_1/FB/FB_Task"})
        queue.subSteps.append({target, "fb", "", "", false, 0});
    queue.subSteps[0].status = 2;
    queue.currentSubStep = 1;
    PlanStep done = queue;
    // Index 3 is one past the last of the three items: nothing is left to do, and the step closes
    // even without a record.
    done.currentSubStep = 3;
    // A task step with no sub-steps at all is refused with its own code, unlike a queue that has
    // been worked through.
    PlanStep undeclared = step("st-edit", "task", "FB_Task");

    const QJsonObject pou = write("PLC_1/FB/Motor");
    // Each skill asks for its own evidence. A confirm of the hardware needs a set_channel_params
    // write as well, while a hardware write without any confirm is enough alone. An Upsert
    // satisfies modbus-config but not eip-config. Pending soft variables may be given as a list of
    // items or as a count, and they need both the type table and the variable table written. Skill
    // names are matched without regard to case for Hardware-Config, but "__VERIFY__" is not taken
    // for "__verify__" and falls to the rule for unknown skills, which pass on any write.
    const QVector<GateCase> cases{
        {"an empty skill", " ", {}, "plan_step_skill_empty"},
        {"the user declined the hardware proposal", "hardware-config",
         {record("Write", hardwareWrite("propose"), false, json({{"ok", false}, {"error", "user_denied"}}))}, ""},
        {"a hardware step without a write", "hardware-config", {}, "plan_hardware_incomplete"},
        {"a confirm without channel parameters", "Hardware-Config", {record("Write", hardwareWrite("confirm"))},
         "plan_hardware_params_incomplete", "after confirm, Write mode=set_channel_params"},
        {"a confirm with channel parameters", "hardware-config",
         {record("Write", hardwareWrite("confirm")), record("Write", hardwareWrite(" Set_Channel_Params "))}, ""},
        {"any hardware write without confirm", "hardware-config", {write("PLC_1/Hardwareconfig")}, ""},
        {"modbus without a table write", "modbus-config", {write("PLC_1/FB/A")}, "plan_modbus_incomplete"},
        {"modbus with a table write", "modbus-config", {record("Upsert", pathArgs("PLC_1/MB TCP Master"))}, ""},
        {"an eip-config step with only an Upsert", "eip-config",
         {record("Upsert", pathArgs("PLC_1/plugins/EthernetIP_Master"))}, "plan_eip_incomplete"},
        {"an eip-config step with a Write", "eip-config", {write("PLC_1/plugins/EthernetIP_Master")}, ""},
        {"an interrupt program", "interrupt-config", {write("PLC_1/IRQC/Int1")}, ""},
        {"an interrupt shadow is no interrupt program", "interrupt-config", {write("PLC_1/IRQC_SHANDOW/Int1")},
         "plan_interrupt_incomplete"},
        {"an HMI screen", "hmi-edit", {write("PLC_1/HMI/screens/Home")}, ""},
        {"hmi without a write", "hmi-edit", {record("Read", pathArgs("PLC_1/HMI/screens/Home"))}, "plan_hmi_incomplete"},
        {"user variables without pending soft variables", "user-variables", {}, ""},
        {"pending soft variables need types and a table", "user-variables", {write("GLOBAL/UserStructForm/T1")},
         "plan_user_variables_incomplete", "", {}, {}, {{"pending_soft_vars", QJsonObject{{"items", QJsonArray{1, 2}}}}}},
        {"pending soft variables written", "user-variables",
         {write("GLOBAL/UserStructForm/T1"), write("PLC_1/User variable/Soft")}, "", "", {}, {},
         {{"pending_soft_vars", QJsonObject{{"count", 2}}}}},
        {"an undeclared queue", "st-edit", {}, "plan_split_required", "", undeclared},
        {"a queue of three on item 2", "st-edit", {pou}, "plan_substep_incomplete",
         "Current sub-step 2/3 target=PLC_1/FB/Sub", queue},
        {"an exhausted queue", "st-edit", {}, "", "", done},
        {"a Main step without a Main write", "st-edit", {pou}, "plan_layer_step_incomplete", "Main only", step("st-edit", "main", "Main")},
        {"a Main step with a Main write", "st-edit", {write("PLC_1/Main")}, "", "", step("st-edit", "main", "Main")},
        {"st-edit without a program write", "st-edit", {write("PLC_1/Hardwareconfig")}, "plan_st_edit_incomplete"},
        {"st-edit whose lint succeeded before more reads", "st-edit",
         {pou, buildLint(), record("Read", pathArgs("PLC_1/FB/Motor"))}, ""},
        {"st-edit whose lint is still queued", "st-edit", {pou}, "plan_st_edit_build_pending", "", {},
         {ToolCall{"l", "ReadLints", R"({"build":"TRUE"})"}}},
        {"st-edit whose lint failed", "st-edit", {pou, buildLint(false)}, "plan_st_edit_handoff_required"},
        {"verify after a passing build", "__verify__", {pou, buildLint()}, ""},
        {"verify with a write after the build", "__verify__", {buildLint(), pou}, "plan_verify_incomplete"},
        {"\"__VERIFY__\" is an unknown skill", "__VERIFY__", {write("PLC_1/Hardwareconfig")}, ""},
        {"an unknown skill passes on any write", "main-wiring", {write("Anything")}, ""},
        {"an unknown skill without a write", "main-wiring", {record("Read", pathArgs("A"))}, "plan_step_incomplete"},
    };
    const PlanSequentialGate gate;
    for (const GateCase &c : cases) {
        SCOPED_TRACE(c.title);
        PlanGateInput input;
        input.skillId = c.skill;
        input.stepToolCalls = c.records;
        input.pendingCalls = c.pending;
        // The artifacts sit at index 0 and the step under test at index 1, so the gate has to look
        // back through the plan to find them.
        PlanStep earlier = step("hardware-config");
        earlier.artifacts = c.earlierArtifacts;
        PlanStep current = c.current;
        // Rows with their own step already carry a skill. For the others this copy keeps the plan
        // and input.skillId in agreement, also for the blank skill of the first row.
        if (current.skill.isEmpty())
            current.skill = c.skill;
        input.plan.steps = {earlier, current};
        input.stepIndex = 1;
        const PlanGateVerdict verdict = gate.check(input);
        EXPECT_EQ(verdict.allow, c.code.isEmpty());
        EXPECT_EQ(verdict.code, c.code);
        EXPECT_TRUE(verdict.message.contains(c.messagePart)) << verdict.message.toStdString();
        // An allowed step carries no message and a refused one always does, so the two can be told
        // apart by either field.
        EXPECT_EQ(verdict.message.isEmpty(), c.code.isEmpty());
    }
}

namespace {

// Laid out like GateCase: an empty code means the turn may end, and an empty messagePart accepts
// any message.
struct ExitCase
{
    const char *title;
    QString userText;
    QString reply;
    QJsonArray records;
    QString code;
    QString messagePart = {};
    // Set when the project changed without a record to show for it; the gate then asks for a build
    // lint although the record list is empty.
    bool engineeringChanged = false;
    QStringList skills = {};
};

} // namespace

TEST(TurnExitGate, ATurnEndsOnlyWithAReplyAndItsEvidence)
{
    // An edit whose own result reports the lint. In build mode a clean result stands in for a
    // separate ReadLints call.
    const auto builtWrite = [](const QString &path, bool clean) {
        return record("StrReplace", pathArgs(path), true,
                      json({{"ok", true}, {"lint_clean", clean}, {"lint_mode", "build"}}));
    };
    // The interface change names two callers, A and B. Writing A alone leaves B pending, and the
    // refusal then lists only PLC_1/FB/B.
    const QJsonObject changed =
        record("Write", pathArgs("PLC_1/FB/Pump"), true,
               json({{"ok", true}, {"interface_changed", true}, {"affected_call_sites", QJsonArray{"PLC_1/FB/A", "PLC_1/FB/B"}}}));
    // The affected file is marked st_pending, which keeps the turn open until an ask_user call
    // follows the rename.
    const QJsonObject rename =
        record("Rename", pathArgs("PLC_1/FB/Old"), true,
               json({{"ok", true}, {"requires_user_confirm", true}, {"old_path", "PLC_1/FB/Old"},
                     {"affected_files", QJsonArray{QJsonObject{{"path", "PLC_1/FB/User1"}, {"st_pending", true}}}}}));
    // Only program writes need a build, so the three configuration writes pass without one. With
    // builds reported by the edits themselves, the last report for a path counts: broken then
    // clean passes, clean then broken does not. A clean build of A says nothing about a later
    // write to B, and a syntax check does not count as a build. A change request is unfulfilled
    // only when the turn made no tool call, so a lone Read is enough to end it, and a how-to
    // question is not taken for a request to change something.
    const QVector<ExitCase> cases{
        {"spaces only", "hi", "   ", {buildLint()}, "empty_assistant_content",
         "Reply to the user in natural language before ending the turn."},
        {"a declined program write", "fix it", "done",
         {record("Write", pathArgs("PLC_1/FB/A"), false, json({{"ok", false}, {"error", "user_denied"}}))}, "user_denied"},
        {"configuration writes need no lint", "write the config", "done",
         {write("PLC_1/Hardwareconfig"), write("PLC_1/MB TCP Master"), write("PLC_1/plugins/EthernetIP_Master")}, ""},
        {"one program write needs a build lint", "write it", "done", {write("PLC_1/Hardwareconfig"), write("PLC_1/FB/A")},
         "mutate_without_readlints", "ReadLints(build=true) has not succeeded yet"},
        {"a program write with a build lint", "write it", "done", {write("PLC_1/FB/A"), buildLint()}, ""},
        {"engineeringChanged alone needs the lint", "hello", "done", {}, "mutate_without_readlints", "", true},
        {"an edit that reported a clean build", "fix it", "done", {builtWrite("PLC_1/FB/A", true)}, ""},
        {"a clean build reported, then a broken one", "fix it", "done",
         {builtWrite("PLC_1/FB/A", true), builtWrite("plc_1/fb/a", false)}, "mutate_without_readlints"},
        {"a broken edit mended on the same path", "fix it", "done",
         {builtWrite("PLC_1/FB/A", false), builtWrite("PLC_1/FB/A", true)}, ""},
        {"a second block written without a build", "fix it", "done", {builtWrite("PLC_1/FB/A", true), write("PLC_1/FB/B")},
         "mutate_without_readlints"},
        {"a clean syntax check is no build", "fix it", "done",
         {record("StrReplace", pathArgs("PLC_1/FB/A"), true, json({{"ok", true}, {"lint_clean", true}, {"lint_mode", "syntax"}}))},
         "mutate_without_readlints"},
        {"callers all written", "write it", "done", {changed, write("PLC_1/FB/A"), write("PLC_1/FB/B"), buildLint()}, ""},
        {"one caller unwritten", "write it", "done", {changed, write("PLC_1/FB/A"), buildLint()}, "caller_sync_required",
         "Interface changed on PLC_1/FB/Pump; update pending callers before ending: PLC_1/FB/B"},
        {"a rename needing confirmation", "rename it", "done", {rename}, "rename_caller_confirm_required",
         "Rename of PLC_1/FB/Old may leave ST callers on PLC_1/FB/User1."},
        {"a rename released by a later ask_user", "rename it", "done", {rename, record("ask_user", "{}")}, ""},
        {"a how-to question shows no write intent", "how do I modify the pump?", "like this", {write("PLC_1/HMI/x", false)}, ""},
        {"a Chinese how-to question", "如何修改程序", "这样", {write("PLC_1/HMI/x", false)}, ""},
        {"a change request with only Reads", "modify the pump", "looked", {record("Read", pathArgs("PLC_1/FB/A"))}, ""},
        {"a change request without any tool call", "modify the pump", "ok", {}, "write_intent_unfulfilled",
         "The user requested a change; use write tools or explain why you cannot."},
        {"general-qa may end without writes", "modify the pump", "ok", {}, "", "", false, {"General-QA"}},
    };
    const TurnExitGate gate;
    for (const ExitCase &c : cases) {
        SCOPED_TRACE(c.title);
        TurnExitInput input;
        input.userText = c.userText;
        input.reply = c.reply;
        input.turnToolCalls = c.records;
        input.engineeringChanged = c.engineeringChanged;
        input.matchedSkills = c.skills;
        const TurnExitVerdict verdict = gate.check(input);
        EXPECT_EQ(verdict.allow, c.code.isEmpty());
        EXPECT_EQ(verdict.code, c.code);
        EXPECT_TRUE(verdict.message.contains(c.messagePart)) << verdict.message.toStdString();
        // The notice is a separate text from the message, and it has to be empty when the turn may
        // end.
        EXPECT_EQ(verdict.notice.isEmpty(), c.code.isEmpty()) << "a refusal tells the user what stays undone";
    }
}

// Covers the rule on diagram fences alone: the user text asks for no change and no tool call is
// recorded, so none of the write rules can refuse these replies.
TEST(TurnExitGate, AReplyEndsOnlyWithSoundFlowChartBlocks)
{
    // This block has no version key and still counts as valid, while the refused block in the
    // table states version 2.
    const QString valid = R"({"type":"call_graph","nodes":[{"id":"m","label":"Main"}]})";
    // The marker is looked for in the whole reply, not only at the start of a line. Inside a
    // sentence it opens a fence that never closes, so the turn is refused even though no diagram
    // was meant.
    const struct
    {
        const char *title;
        QString reply;
        QString code;
        QString messagePart;
    } cases[]{
        {"prose only", "The pump starts when the level is low.", "", ""},
        {"a valid block", "Here:\n```corvid-flow\n" + valid + "\n```\nDone.", "", ""},
        {"the marker inside a sentence", "I would draw it in a ```corvid-flow block.", "corvid_flow_invalid",
         "Malformed ```corvid-flow fence: put JSON between ```corvid-flow and ```."},
        {"a block that does not parse", "```corvid-flow\n{\"version\":2,\"nodes\":[{\"id\":\"a\"}]}\n```",
         "corvid_flow_invalid", "Unsupported or missing version (expected 1)."},
    };
    const TurnExitGate gate;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        TurnExitInput input;
        input.userText = "explain the program";
        input.reply = c.reply;
        const TurnExitVerdict verdict = gate.check(input);
        EXPECT_EQ(verdict.allow, c.code.isEmpty());
        EXPECT_EQ(verdict.code, c.code);
        EXPECT_TRUE(verdict.message.contains(c.messagePart)) << verdict.message.toStdString();
        // The fixed opening is checked on refusals only, because the message of an allowed reply
        // is empty.
        if (!verdict.allow) {
            EXPECT_TRUE(verdict.message.startsWith("The ```corvid-flow diagram block is invalid: "));
        }
    }
}

// Both texts follow the IDE's language: the notice the user reads and the reminder the model gets.
TEST(TurnExitGate, TheNoticeSpeaksTheUsersLanguage)
{
    QTranslator chinese;
    // Stops the test here if the catalogue cannot be loaded; otherwise the texts would stay
    // untranslated and the comparisons below would fail for a less obvious reason.
    ASSERT_TRUE(chinese.load(QStringLiteral(QUORVANTIS_IDE_CHINESE_CATALOGUE)));
    QCoreApplication::installTranslator(&chinese);
    TurnExitInput input;
    input.userText = "write it";
    input.reply = "done";
    // A single program write with no build lint after it, the simplest way to a refusal that has
    // both a notice and a message.
    input.turnToolCalls = QJsonArray{write("PLC_1/FB/A")};
    const TurnExitVerdict verdict = TurnExitGate().check(input);
    // Removed before the comparisons, so the verdict has to hold finished texts and the tests that
    // run later in this process get the untranslated ones again.
    QCoreApplication::removeTranslator(&chinese);
    // The code is an identifier and stays the same in every language; only the two texts change.
    EXPECT_EQ(verdict.code, "mutate_without_readlints");
    EXPECT_EQ(verdict.notice, QString::fromUtf8("这些修改未经工程编译检查。下载前请先编译工程。"));
    EXPECT_TRUE(verdict.message.startsWith(QString::fromUtf8("本轮已进行了工程修改"))) << verdict.message.toStdString();
}
