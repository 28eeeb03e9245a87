/*
 * Checks which paths a mutating tool may touch in a given plan step, and the wording shown when it
 * may not. The first test drives PlanStepPathGateHook::run with a filled HookContext; the
 * StepDomains tests call the PlanOrchestrator functions for domains, layers and messages directly.
 * The plan-based tests share one seven-step example from plan(), so the indices, block names and
 * locked names in their tables make sense only beside it. The tables hold an expected code, flag
 * or text per row, and an empty code stands for an allowed call.
 */
#include "HookRecordsFixture.h"

#include <agent/plan/PlanOrchestrator.h>
#include <agent/util/PlanStepDomains.h>
#include <agent/hooks/PlanStepPathGateHook.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

using namespace AgentV2;
using namespace HookRecords;

namespace {

// Fills only the four fields the tables need. Sub-steps, the cursor and artifacts keep their
// defaults until plan() sets them on a particular step.
PlanStep step(const QString &skill, const QString &title, const QString &layer = QString(), const QString &scope = QString())
{
    PlanStep s;
    s.skill = skill;
    s.title = title;
    s.layer = layer;
    s.scope = scope;
    return s;
}

// The values index plan().steps, so their order must follow the order of p.steps. Messages count
// from one: TaskA is 2 here and #3/7 in a text.
enum StepIndex { Hardware, UserVariables, TaskA, TaskB, MainStep, PlainStEdit, Verify };

// A plan caught in the middle: two setup steps, two task steps with locked blocks FB_A and FB_B, a
// main step, a program step without a layer, and the closing verify step. It is returned by value,
// so a test may change its copy freely.
ExecutionPlan plan()
{
    ExecutionPlan p;
    PlanStep hardware = step("hardware-config", "Hardware");
    // Names the two tabs the user-variables step must tell apart. A write to PLC_1/User
    // variable/IO is refused there, and the refusal proposes "Soft", the value of tab.
    hardware.artifacts = {{"pending_soft_vars", QJsonObject{{"io_tab", "IO"}, {"tab", "Soft"}, {"count", 2}}}};
    PlanStep taskA = step("st-edit", "Task A", "task", "FB_A");
    // FB_Helper is left out on purpose of these targets: a queued block other than the current one
    // is refused, while a block in no queue passes.
    for (const char *target : {"PLC_1/FB/A", "PLC_1/FB/B", "PLC_1/FB/FB_A"})
        taskA.subSteps.append({target, "fb", "", "", false, 0});
    // The cursor is zero-based, so the refusal text calls this sub-step 1/3.
    taskA.currentSubStep = 0;
    p.steps = {hardware, step("user-variables", "Soft variables"), taskA, step("st-edit", "Task B", "task", "FB_B"),
               step("st-edit", "Main", "main", "Main"), step("st-edit", "Program"), step("__verify__", "Verify")};
    p.current = 2;
    // Names that later steps may no longer write: the type T_Locked and the tab Soft. TaskB and
    // MainStep are refused them, while the user-variables step itself may still write Soft once a
    // type has been written.
    p.sharedArtifacts = {{"locked_address_contract", QJsonObject{{"type_names", QJsonArray{"T_Locked"}}, {"tab_names", QJsonArray{"Soft"}}}}};
    return p;
}

// Rows are filled by position, so a row that sets a late member must also spell out those before
// it. The exhausted-queue row gives {}, {} and true only to reach cursor 3. New members belong at
// the end, with a default.
struct PathCase
{
    const char *title;
    int stepIndex;
    QString tool;
    QString arguments;
    // Expected refusal code. Empty means the gate must let the call through.
    QString code;
    // A fragment of the expected message. Left empty it matches whatever the message is, because
    // every string contains the empty one.
    QString messagePart = {};
    // Tool calls already made in this step. The gate reads them to know whether a type was written
    // before the soft tab.
    QJsonArray stepRecords = {};
    // A non-empty list also switches compile repair on for the case.
    QStringList repairTargets = {};
    bool planActive = true;
    // Becomes the sub-step cursor of TaskA, even when the case runs in another step.
    int cursor = 0;
};

} // namespace

TEST(PlanStepPathGate, KeepsEveryWriteInsideTheStep)
{
    // T_New is not in the address contract, so a task step may create it even though its own queue
    // lists only function blocks.
    const QString structWrite = json({{"path", "GLOBAL/UserStructForm/T_New"}, {"content", "TYPE T_New : STRUCT END_STRUCT"}});
    // Stands for a type write earlier in the user-variables step. The same soft-tab write is
    // refused without this record and passes with it.
    const QJsonArray typesWritten{write("GLOBAL/UserStructForm/T_Soft")};
    // Neighbouring rows show which rule outranks which. PLC_1/FB/A is refused in verify but passes
    // as a repair target, whereas T_Locked stays refused even as a repair target, so the contract
    // wins over the repair grant. Likewise a queue that has run out refuses FB_Helper, which
    // passes while the cursor is at 0. Case is ignored for locked names: fb_b is refused as FB_B,
    // and declaring fb_b is no rename.
    const QVector<PathCase> cases{
        {"outside a plan malformed arguments pass", TaskA, "Write", "{\"path\": ", "", "", {}, {}, false},
        {"a read passes", TaskA, "Read", "not json", ""},
        {"non-JSON arguments", TaskA, "Write", "{\"path\": ", "tool_args_invalid",
         "Do NOT retry the same full Write. ST: write a short skeleton then StrReplace."},
        {"no path", TaskA, "Upsert", "{}", "tool_args_invalid", "requires a non-empty path parameter"},
        {"empty arguments reach the domain", PlainStEdit, "Write", "", "plan_step_path_forbidden", "- Attempted write: (empty)"},
        {"the verify step writes nothing", Verify, "Write", pathArgs("PLC_1/FB/A"), "plan_step_path_forbidden",
         "- Allowed in this step: read-only verify — ReadLints(build=true) only, no project mutations"},
        {"a compile-repair target in verify", Verify, "StrReplace", pathArgs("PLC_1/FB/A"), "", "", {}, {"PLC_1/FB/A"}},
        {"a compile-repair target in the address contract", Verify, "Write", pathArgs("GLOBAL/UserStructForm/T_Locked"),
         "plan_address_contract_locked", "Attempted path: GLOBAL/UserStructForm/T_Locked", {}, {"GLOBAL/UserStructForm/T_Locked"}},
        {"a program step writes no hardware", PlainStEdit, "Write", pathArgs("PLC_1/Hardwareconfig"), "plan_step_path_forbidden",
         "PLC_x/FB|FC|Main program logic paths"},
        {"a bare module name", PlainStEdit, "Write", pathArgs("FB_Motor"), "plan_step_path_format_invalid",
         "Example: PLC_x/FB/FB_Motor."},
        {"another queued target", TaskA, "Write", pathArgs("PLC_1/FB/B"), "plan_substep_path_forbidden",
         "Current sub-step 1/3 target=PLC_1/FB/A — do not cross-write other queued planned modules (attempted path=PLC_1/FB/B "
         "matches queued target=PLC_1/FB/B)"},
        {"the current target", TaskA, "Write", pathArgs("PLC_1/FB/A"), ""},
        {"a helper FB in no queue", TaskA, "Write", pathArgs("PLC_1/FB/FB_Helper"), ""},
        {"a user type is never refused by the queue", TaskA, "Write", structWrite, ""},
        {"another task's locked FB", TaskA, "Write", pathArgs("PLC_1/FB/fb_b"), "plan_step_path_forbidden"},
        {"Main from a task step", TaskA, "Write", pathArgs("PLC_1/Main"), "plan_step_path_forbidden"},
        {"an exhausted queue", TaskA, "Delete", pathArgs("PLC_1/FB/FB_Helper"), "plan_subplan_exhausted",
         "Attempted path: PLC_1/FB/FB_Helper (blocked; no further writes after the queue is empty).", {}, {}, true, 3},
        {"a landed STRUCT after user-variables", TaskB, "Write", pathArgs("GLOBAL/UserStructForm/T_Locked"),
         "plan_address_contract_locked"},
        {"a landed variable tab after user-variables", MainStep, "Write", pathArgs("PLC_1/User variable/Soft"),
         "plan_address_contract_locked"},
        {"a new type name passes", TaskB, "Write", structWrite, ""},
        {"the physical-IO tab", UserVariables, "Write", pathArgs("PLC_1/User variable/IO"),
         "plan_user_variables_io_tab_forbidden",
         "do not Write the physical-IO Tab \"IO\". Soft vars must use a different Tab (use \"Soft\"). Attempted path: "
         "PLC_1/User variable/IO",
         typesWritten},
        {"the soft tab before any type", UserVariables, "Write", pathArgs("PLC_1/User variable/Soft"),
         "plan_user_variables_types_first"},
        {"the soft tab after the types", UserVariables, "Write", pathArgs("PLC_1/User variable/Soft"), "", "", typesWritten},
        {"renaming the locked FB", TaskB, "StrReplace",
         json({{"path", "PLC_1/FB/Other"}, {"old_string", "FUNCTION_BLOCK FB_B"}, {"new_string", "FUNCTION_BLOCK FB_B2"}}),
         "plan_task_fb_rename_forbidden", "; locked task FB name \"FB_B\" must not be renamed"},
        {"declaring the locked name in other case is no rename", TaskB, "Write",
         json({{"path", "PLC_1/FB/FB_B"}, {"content", "FUNCTION_BLOCK fb_b\nEND_FUNCTION_BLOCK"}}), ""},
    };
    // One hook object serves the whole table, while context and plan are rebuilt for each row, so
    // no cursor or record is handed from one case to the next.
    PlanStepPathGateHook gate;
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.title);
        HookContext context;
        context.planActive = c.planActive;
        context.plan = plan();
        // With three targets queued, cursor 3 is one past the last and means the queue is used up.
        context.plan.steps[TaskA].currentSubStep = c.cursor;
        context.stepIndex = c.stepIndex;
        // Taken from the plan so that skill and step index cannot disagree in a row.
        context.stepSkillId = context.plan.steps.at(c.stepIndex).skill;
        context.stepToolCalls = c.stepRecords;
        context.compileRepairActive = !c.repairTargets.isEmpty();
        context.compileRepairTargets = c.repairTargets;
        context.toolName = c.tool;
        context.arguments = c.arguments;
        const HookDecision decision = gate.run(context);
        EXPECT_EQ(decision.code, c.code);
        // Ties the two results together: a decision carries a code exactly when it refuses.
        EXPECT_EQ(decision.allow, c.code.isEmpty());
        EXPECT_TRUE(decision.message.contains(c.messagePart)) << decision.message.toStdString();
        // A refusal must also reach the model as a tool result: the JSON names the same code and
        // repeats the message as its hint.
        if (!c.code.isEmpty()) {
            const QJsonObject result = errorOf(decision.resultText);
            EXPECT_EQ(result.value("error").toString(), c.code);
            EXPECT_EQ(result.value("hint").toString(), decision.message);
        }
    }
    // The plan here has no steps at all. The missing path must still be reported, and the short
    // message field, which the table does not look at, is checked too.
    HookContext missing;
    missing.planActive = true;
    missing.stepSkillId = "st-edit";
    missing.toolName = "Write";
    missing.arguments = "{}";
    EXPECT_EQ(errorOf(gate.run(missing).resultText).value("message").toString(), "Mutate tool is missing path.");
}

// Asks the orchestrator directly, without the hook, so queue, contract and repair rules play no
// part. FB_Helper passes in TaskA although no step mentions it, but fb_b fails because it is the
// block locked for Task B.
TEST(StepDomains, WhatEachStepMayWrite)
{
    const QVector<PlanStep> steps = plan().steps;
    struct DomainCase
    {
        int step;
        const char *path;
        bool allowed;
    };
    // The last two rows use indices outside the seven steps. They must answer false rather than
    // read a step that does not exist.
    const QVector<DomainCase> cases{
        {MainStep, "PLC_1/Main", true},       {MainStep, "PLC_1/FB/FB_A", false},
        {MainStep, "GLOBAL/UserStructForm/T_New", true},
        {TaskA, "PLC_1/FB/FB_A", true},       {TaskA, "PLC_1/FB/FB_Helper", true},
        {TaskA, "PLC_1/FB/fb_b", false},      {TaskA, "PLC_1/Main", false},
        {Hardware, "PLC_1/Hardwareconfig", true}, {Hardware, "PLC_1/FB/FB_A", false},
        {Verify, "PLC_1/FB/FB_A", false},     {Verify, "PLC_1/Hardwareconfig", false},
        {UserVariables, "PLC_1/User variable/Soft", true}, {UserVariables, "PLC_1/FB/FB_A", false},
        {-1, "PLC_1/Main", false},            {99, "PLC_1/Main", false},
    };
    for (const DomainCase &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PlanOrchestrator::isPathAllowedInStep(steps, c.step, c.path), c.allowed) << c.step;
        // Both functions must agree on this table; a change to one that leaves the other behind
        // fails here.
        EXPECT_EQ(PlanOrchestrator::stepCoversPath(steps, c.step, c.path), c.allowed);
    }
    // An unknown skill has an empty domain, so even the main program is closed to it.
    EXPECT_FALSE(PlanOrchestrator::isPathInStepDomain("main-wiring", "PLC_1/Main"));
    // The FB segment matches in lower case, the name loses its spaces, and what follows the name
    // is ignored.
    EXPECT_EQ(PlanOrchestrator::fbNameFromPath("PLC_1/fb/ FB_A /x"), "FB_A");
    // The keyword is found in lower case, past the first line and before two spaces, and the name
    // ends at the line break.
    EXPECT_EQ(PlanOrchestrator::functionBlockNameInText("x\nfunction_block  Pump_1\nVAR"), "Pump_1");
}

TEST(StepDomains, EachSkillWritesItsOwnPathsAndNamesThem)
{
    // One path of every domain; each skill row allows exactly its own columns.
    const QStringList paths{"PLC_1/Hardwareconfig",      "PLC_1/MB TCP Master",         "PLC_1/plugins/EthernetIP_Master",
                            "PLC_1/IRQC_SHANDOW/Int1",   "PLC_1/HMI/screens/Home",      "PLC_1/FB/FB_A",
                            "PLC_1/Main",                "GLOBAL/UserStructForm/T_New", "PLC_1/User variable/Soft"};
    struct SkillRow
    {
        const char *skill;
        const char *allowed; // one mark per path above
        const char *text;
    };
    // Padding and mixed case in " Hardware-Config " and "EIP-config" are part of the check: a
    // skill id is trimmed and compared without case. The last two rows have no open path, yet each
    // still has its own text.
    const SkillRow rows[] = {
        {" Hardware-Config ", "x........", "PLC_x/Hardwareconfig only (include user-variables in Write content JSON)"},
        {"modbus-config", ".x.......",
         "PLC_x/MB TCP Master|MB COM Master|MB TCP Slave|MB COM Slave only (not PLC_x/FB/...; Modbus leaves are top-level "
         "under PLC_x)"},
        {"EIP-config", "..x......", "PLC_x/plugins/EthernetIP_Master only (EIP master logical path; no device sub-paths)"},
        {"interrupt-config", "...x.....",
         "PLC_x/IRQC/<Name> LD programs and PLC_x/Hardwareconfig/Interrupt Conig only (not FB/FC/Main; do not CALL FB/FC "
         "inside IRQC)"},
        {"hmi-edit", "....x....",
         "PLC_x/HMI/… or {HmiDevice}/… (index, alarms, recipes, trends, nav, users, settings, runtime, tags, scripts, "
         "tasks, connections, locales, and screens|templates|dialogs/<ScreenId>). Standalone devices must not use "
         "{device}/HMI/…"},
        {"st-edit", ".....xxx.",
         "PLC_x/FB|FC|Main program logic paths; new helper GLOBAL/UserEnumForm|UserStructForm/<NewTypeName> OK; do not "
         "mutate address-locked types/Tabs from user-variables"},
        {"user-types", ".......x.",
         "GLOBAL/UserEnumForm|UserStructForm/<TypeName>, or container path for batch TYPE...END_TYPE Write"},
        {"user-variables", ".......xx",
         "GLOBAL/UserEnumForm|UserStructForm (STRUCT first) then PLC_x/User variable/<softTab from pending_soft_vars.tab> "
         "(no at; must differ from io_tab; never Write io_tab)"},
        {"__verify__", ".........", "read-only verify — ReadLints(build=true) only, no project mutations"},
        {"main-wiring", ".........", "paths allowed for the current PLAN step skill"},
    };
    for (const SkillRow &row : rows) {
        SCOPED_TRACE(row.skill);
        // The step has no layer, so the answer for the step must equal the answer for the bare
        // skill. Layers narrow it further in the table below.
        const QVector<PlanStep> steps{step(row.skill, "Step")};
        for (int i = 0; i < paths.size(); ++i) {
            // Marks are read by the position of the path. A path added to the list needs a mark in
            // every row of both tables, or this index runs off the end of the shorter string.
            const bool allowed = row.allowed[i] == 'x';
            EXPECT_EQ(PlanOrchestrator::isPathInStepDomain(row.skill, paths.at(i)), allowed) << paths.at(i).toStdString();
            EXPECT_EQ(PlanOrchestrator::isPathAllowedInStep(steps, 0, paths.at(i)), allowed) << paths.at(i).toStdString();
        }
        EXPECT_EQ(PlanStepPathGateHook::allowedPathsText(row.skill), row.text);
    }

    // The layered program steps: what each layer may write and the text that says so.
    struct LayerRow
    {
        const char *layer;
        const char *allowed;
        const char *text;
    };
    // Only the main layer opens Main, and it closes FB paths in return. The new type is open in
    // every row. The unknown layer "other" gets the same paths as a task but a vaguer text.
    const LayerRow layers[] = {
        {"main", "......xx.",
         "Main only — instantiate/call locked task FBs; new helper GLOBAL/UserEnumForm|UserStructForm/<NewTypeName> allowed; "
         "do not mutate types/Tabs locked by address contract; no new FB, no inline algorithm"},
        {"task", ".....x.x.",
         "program FB/FC for task \"FB_T\" (its TaskFB, SubFBs, reusable/shared FBs); new helper "
         "GLOBAL/UserEnumForm|UserStructForm/<NewTypeName> allowed; do not mutate types/Tabs locked by address contract; "
         "NOT Main, NOT other tasks' locked task FBs"},
        {"optimize", ".....x.x.",
         "current sub-plan FB/FC target only (plus GLOBAL/UserEnumForm|UserStructForm/<TypeName>); NOT Main, NOT "
         "Hardwareconfig, NOT User variable/*"},
        {"other", ".....x.x.", "program logic path in the current layer scope only"},
    };
    for (const LayerRow &row : layers) {
        SCOPED_TRACE(row.layer);
        for (int i = 0; i < paths.size(); ++i)
            EXPECT_EQ(PlanOrchestrator::layerAllowsPath(row.layer, "FB_T", {}, paths.at(i)), row.allowed[i] == 'x')
                << paths.at(i).toStdString();
        EXPECT_EQ(PlanOrchestrator::allowedInStepText(row.layer, "FB_T"), row.text);
    }
}

// Compares whole texts, because the model reads them as instructions. Splitting at line breaks
// makes a failure show the line that differs.
TEST(StepDomains, TheBlockedAndGateTextsLineByLine)
{
    const QVector<PlanStep> steps = plan().steps;
    // TaskA has a successor, so its texts must name both #3/7 and the next step #4/7.
    const PlanStepPosition middle = PlanOrchestrator::stepPosition(steps, TaskA);
    EXPECT_EQ(PlanOrchestrator::domainBlockedMessage(middle, true, "PLC_1/Main", "X").split('\n'),
              (QStringList{"PLAN step domain blocked:", "- Current step: #3/7 \"Task A\" (st-edit)", "- Attempted write: PLC_1/Main",
                           "- Allowed in this step: X", "- Next step: #4/7 \"Task B\" (st-edit)", "- Current step gate: passed",
                           "Call plan_advance(summary=\"…\") alone now to move to the next step; do not keep Read/ListCatalog "
                           "or cross-domain tools in this step; the next skill playbook loads after advance."}));
    // Verify is the last step: the "Next step" line disappears and the advice changes from moving
    // on to finishing. The blank path is printed as (empty).
    const PlanStepPosition last = PlanOrchestrator::stepPosition(steps, Verify);
    EXPECT_EQ(PlanOrchestrator::domainBlockedMessage(last, true, " ", "Y").split('\n'),
              (QStringList{"PLAN step domain blocked:", "- Current step: #7/7 \"Verify\" (__verify__)", "- Attempted write: (empty)",
                           "- Allowed in this step: Y", "- Current step gate: passed",
                           "Call plan_advance(summary=\"…\") to finish this step."}));
    // With the gate not passed the closing advice asks for a successful write first, and
    // plan_advance comes after it.
    EXPECT_TRUE(PlanOrchestrator::domainBlockedMessage(middle, false, "p", "Z")
                    .endsWith("- Current step gate: not passed\nFinish a successful in-domain Write in this step, then call "
                              "plan_advance."));
    EXPECT_EQ(PlanOrchestrator::stepGateMessage(last, true), "Step gate passed. Call plan_advance(summary=\"…\") to finish this step.");
    // The suggested summary uses the one-based number: index 2 gives "step 3 done".
    EXPECT_EQ(PlanOrchestrator::stepGateMessage(middle, true),
              "Step gate passed. Call plan_advance(summary=\"step 3 done\") to move to #4/7 \"Task B\" (st-edit); do not end "
              "with text-only (no tool_calls); do not call tools across steps.");
    EXPECT_TRUE(PlanOrchestrator::stepGateMessage(middle, false).startsWith("Current PLAN step (#3/7 \"Task A\") does not meet"));

    // Layer and scope are trimmed and the layer is matched without case, but the scope keeps its
    // own: " fb_a " is shown as "fb_a".
    EXPECT_EQ(PlanOrchestrator::allowedInStepText(" Task ", " fb_a "),
              "program FB/FC for task \"fb_a\" (its TaskFB, SubFBs, reusable/shared FBs); new helper "
              "GLOBAL/UserEnumForm|UserStructForm/<NewTypeName> allowed; do not mutate types/Tabs locked by address contract; "
              "NOT Main, NOT other tasks' locked task FBs");
    EXPECT_TRUE(PlanOrchestrator::allowedInStepText("MAIN", "").startsWith("Main only — instantiate/call locked task FBs"));

    // The blank entry must vanish and not become an empty bullet, so two entries give one listed
    // path.
    EXPECT_EQ(PlanOrchestrator::lintGrantBlock({"  ", "PLC_1/FB/FB_A"}),
              "[Lint-failure write grant — active]\nCompile failed. You may mutate ONLY these paths until ReadLints(build=true) "
              "succeeds:\n- PLC_1/FB/FB_A\nDo not mutate paths outside this list. After edits, call ReadLints(build=true) with "
              "no path.\nDo not call plan_advance while this grant is active.");
    // Without any path the list still shows "(none)", so the text never ends in an open colon.
    EXPECT_TRUE(PlanOrchestrator::lintGrantBlock({}).contains("succeeds:\n- (none)\nDo not mutate"));
}
