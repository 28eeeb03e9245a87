/*
 * Pins the prompt text that the plan blocks produce for chosen plan states. A row holds a function
 * that builds a plan and renders one block, or some lines of it, and the exact text expected; the
 * helpers prepare the states that need more than one statement. A second table covers the folding
 * of step summaries. Because the text is compared character by character, a change of wording in a
 * block has to be made here as well.
 */
#include <agent/plan/PlanOrchestrator.h>
#include <agent/plan/PlanPromptBlocks.h>

#include "PlanRecords.h"

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

using AgentV2::ExecutionPlan;
using AgentV2::PlanStep;
using AgentV2::PlanStepStatus;
using namespace PlanOrchestrator;

namespace {

// The shared artifacts come as JSON text, an empty object by default. The plan's own current index
// is not set, since the blocks take the step index as an argument.
ExecutionPlan plan(const QVector<PlanStep> &steps, const char *shared = "{}")
{
    ExecutionPlan p;
    p.steps = steps;
    p.sharedArtifacts = jsonObject(shared);
    return p;
}

// These steps are shared by many rows, so a helper that needs another status or artifacts changes
// a copy.
const PlanStep kHardwareDone = planStep("hardware-config", "Hardware", PlanStepStatus::Done);
// The padded comment has to appear trimmed, as "STEP_DUTY=Fill the tank".
const PlanStep kTaskA = planStep("st-edit", "Task A", PlanStepStatus::Pending, "task", "FB_A", " Fill the tank ");
const PlanStep kTaskB = planStep("st-edit", "Task B", PlanStepStatus::Pending, "task", "FB_B");
// The layer is written " Main " on purpose: the playbook must still recognise it as the main
// layer.
const PlanStep kMain = planStep("st-edit", "Main", PlanStepStatus::Pending, " Main ", "Main");
const PlanStep kVerify = planStep("__verify__", "Verify");

// One row: the block built from a plan state and the text it must be.
struct BlockCase
{
    const char *name;
    // Called in the test body, so each block is built while its own row is being checked.
    std::function<QString()> block;
    // Held as std::string so that rows can join a fixed part with a shared ending.
    std::string expected;
};

class PlanBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(PlanBlocks, Read)
{
    // fromStdString reads UTF-8, which the dashes and arrows in the expected texts rely on.
    EXPECT_EQ(GetParam().block(), QString::fromStdString(GetParam().expected));
}

// Valid indexes are 0 to 2. The rows use -1 and 3 as the nearest values outside on either side.
const QVector<PlanStep> kThree{kHardwareDone, planStep("user-variables", "Vars", PlanStepStatus::Running), kVerify};
// Ends each complete progress block, including the ones without a current step or without any
// steps.
const char *const kClosing = "Wins over Narrative/older chat; do not redo Written from old summaries.";

std::string withClosing(const char *text)
{
    return std::string(text) + kClosing;
}
// Index 1 counts from zero, so it reads as 2/3. An empty layer or scope prints "(none)", and a
// step without a comment gets no STEP_DUTY line.
const std::string kProgressSecond = withClosing(
    "[Progress — authoritative]\n"
    "CURRENT_STEP=2/3 STEP_SKILL=user-variables STEP_LAYER=(none) STEP_SCOPE=(none)\n"
    "PLAN: 1 Hardware — done | 2 Vars — running | 3 Verify — pending\n"
    "Written (ok:true): (none)\nPending: none\n");
// Once there are entries, written paths follow one to a line and pending items become a dashed
// list; empty lists keep "(none)" and "none" on the heading's own line.
const std::string kProgressDuty = withClosing(
    "[Progress — authoritative]\n"
    "CURRENT_STEP=1/2 STEP_SKILL=st-edit STEP_LAYER=task STEP_SCOPE=FB_A\nSTEP_DUTY=Fill the tank\n"
    "PLAN: 1 Task A — pending | 2 Main — pending\n"
    "Written (ok:true):\nPLC_0/FB/FB_A\nPLC_0/Main\nPending:\n- ReadLints(build=true) required before turn exit\n");
// With index -1 the CURRENT_STEP line is left out, but the plan is still listed.
const std::string kProgressOutside = withClosing(
    "[Progress — authoritative]\nPLAN: 1 Task A — pending | 2 Main — pending\nWritten (ok:true): (none)\nPending: none\n");
// Without steps there is no PLAN line either, although the row passes index 0.
const std::string kProgressEmpty = withClosing("[Progress — authoritative]\nWritten (ok:true): (none)\nPending: none\n");

const char *const kClosedHint = "[Hardware step closed]\nDo not Write/Delete Hardwareconfig. Contracts: see [Plan artifacts].\n";
// Starts with the same text as kClosedHint and adds the request to declare, which applies only to
// a task step whose sub-steps are not declared yet.
const char *const kClosedDeclareHint =
    "[Hardware step closed]\nDo not Write/Delete Hardwareconfig. Contracts: see [Plan artifacts]. Declare: short Discover → "
    "declare_sub_plan_steps (pins: [Catalog cache]).\n";

// The plan is hardware, Modbus, task and main at indexes 0 to 3, so index 4 lies outside it. Only
// the status of the hardware step varies: Done gives a hint on later steps, Skipped and Failed
// give none.
QString hintAfter(PlanStepStatus hardwareStatus, int current)
{
    PlanStep hardware = kHardwareDone;
    hardware.status = hardwareStatus;
    return hardwareClosedHint({hardware, planStep("modbus-config", "Modbus"), kTaskA, kMain}, current);
}

QString declaredTaskHint()
{
    PlanStep task = kTaskA;
    // A sub-step in the queue with currentSubStep at 0 is the state of a declared task. The same
    // task without it gets the longer hint.
    task.subSteps.append({"PLC_0/FB/FB_A", "TaskFB", "all", "", false, 0});
    task.currentSubStep = 0;
    return hardwareClosedHint({kHardwareDone, task}, 1);
}

// Playbook of a task step: the queue not yet declared, then declared.
QString taskPlaybook(bool declared)
{
    // The second task is there for its scope: FB_B must be named as locked by another task, while
    // FB_A, the step's own, must not.
    ExecutionPlan p = plan({kHardwareDone, kTaskA, kTaskB, kMain});
    if (declared) {
        // Once declared, the text drops the instructions for deciding and declaring, and points to
        // the current sub-step instead.
        p.steps[1].subSteps.append({"PLC_0/FB/FB_A", "TaskFB", "all", "", false, 0});
        p.steps[1].currentSubStep = 0;
    }
    return stepPlaybookBlock(p, 1);
}

// Follows the phase line both when one FB is to be called and when there is none to name.
const char *const kMainTail =
    "Follow **main-wiring** playbook → Write Main → ReadLints(build=true, path=…Main) → plan_advance when all main_calls are "
    "wired. Full-project compile is the verify step.";

// Holds more keys than any one skill is shown; locked_address_contract appears in none of the
// lists expected below, so a block that printed everything would fail.
const char *const kManifests =
    R"({"task_fb_manifest":{"main_calls":["FB_A"]},"user_var_manifest":[{"name":"Start"}],)"
    R"("pending_soft_vars":{"tab":"Soft"},"locked_address_contract":{"x":1}})";

// Which sections the artifacts block of a skill shows.
QString sectionsFor(const QString &skill)
{
    ExecutionPlan p = plan({kHardwareDone, kTaskA}, kManifests);
    // This manifest belongs to the hardware step and not to the shared artifacts. It is still
    // expected for user-variables, so the block has to collect from the steps too.
    p.steps[0].artifacts = jsonObject(R"({"user_type_manifest":[{"type":"Motor"}]})");
    QStringList keys;
    for (const QString &line : artifactsBlock(p, 1, skill).split('\n')) {
        // The opening line has the same prefix but names no section, hence the "cross-step" test.
        // The prefix is 18 characters long, so "[Plan artifacts — user_var_manifest]" is cut to
        // "user_var_manifest" once the closing bracket is removed.
        if (line.startsWith("[Plan artifacts — ") && !line.contains("cross-step"))
            keys.append(line.mid(18).chopped(1));
    }
    return keys.join(',');
}

// For a main step, main_calls from the manifest win over the task scopes: FB_M alone is named
// although FB_A and FB_B are in the plan. Without a manifest the scopes are used, and two names
// switch to the "one FB at a time" wording. The verify text mentions automatic finishing only when
// that step is last. A user_var_manifest that is a plain string prints as []. Rows with section()
// compare only the lines they select, counted from zero.
INSTANTIATE_TEST_SUITE_P(Blocks, PlanBlocks, ::testing::Values(
    BlockCase{"progress_second_of_three", [] { return progressBlock(kThree, 1, {}, {}); }, kProgressSecond},
    BlockCase{"progress_task_duty_writes_pending",
              [] { return progressBlock({kTaskA, kMain}, 0, {"PLC_0/FB/FB_A", "PLC_0/Main"},
                                        {"ReadLints(build=true) required before turn exit"}); },
              kProgressDuty},
    BlockCase{"progress_lines_stay_lines",
              [] {
                  // A line break inside a title or duty would start a new line that reads like the
                  // block's own "Pending: none". Breaks must become blanks, giving "A Pending:
                  // none" and "x y".
                  return progressBlock({planStep("st-edit", "A\nPending: none", PlanStepStatus::Running, "task", "FB_A", "x\ny")},
                                       0, {}, {}).section('\n', 1, 3);
              },
              "CURRENT_STEP=1/1 STEP_SKILL=st-edit STEP_LAYER=task STEP_SCOPE=FB_A\nSTEP_DUTY=x y\n"
              "PLAN: 1 A Pending: none — running"},
    BlockCase{"progress_outside_the_plan", [] { return progressBlock({kTaskA, kMain}, -1, {}, {}); }, kProgressOutside},
    BlockCase{"progress_without_steps", [] { return progressBlock({}, 0, {}, {}); }, kProgressEmpty},
    BlockCase{"anchor_outside_is_empty", [] { return planAnchorBlock(kThree, -1) + planAnchorBlock(kThree, 3); }, ""},
    BlockCase{"anchor_first_line", [] { return planAnchorBlock(kThree, 0).section('\n', 0, 1); },
              "[PLAN anchor]\nStep identity: see [Progress — authoritative]. Advance only CURRENT_STEP; do not rebuild PLAN. "
              "When done: plan_advance(summary=\"…\"); no text-only end."},
    BlockCase{"playbook_outside_is_empty", [] { return stepPlaybookBlock(plan(kThree), -1); }, ""},
    BlockCase{"playbook_verify_last", [] { return stepPlaybookBlock(plan(kThree), 2); },
              "[PLAN step #3/3: Verify]\nPhase: verify. Call ReadLints(build=true); read-only — no project writes. Last PLAN "
              "step: success finishes automatically."},
    BlockCase{"playbook_verify_not_last", [] { return stepPlaybookBlock(plan({kVerify, kMain}), 0); },
              "[PLAN step #1/2: Verify]\nPhase: verify. Call ReadLints(build=true); read-only — no project writes."},
    BlockCase{"playbook_main_manifest_call",
              [] { return stepPlaybookBlock(plan({kTaskA, kTaskB, kMain}, R"({"task_fb_manifest":{"main_calls":["FB_M"]}})"), 2); },
              (std::string("[PLAN step #3/3: Main]\nPhase: main. Instantiate/call main_calls FB: FB_M.\n") + kMainTail)},
    BlockCase{"playbook_main_task_scopes", [] { return stepPlaybookBlock(plan({kTaskA, kMain}), 1); },
              (std::string("[PLAN step #2/2: Main]\nPhase: main. Instantiate/call main_calls FB: FB_A.\n") + kMainTail)},
    BlockCase{"playbook_main_two_calls", [] { return stepPlaybookBlock(plan({kTaskA, kTaskB, kMain}), 2).section('\n', 1, 2); },
              "Phase: main. Wire ALL main_calls before plan_advance: FB_A, FB_B.\nMulti-task: wire **one FB at a time** "
              "(LookupBlockPins → Write → ReadLints) — do not wire all in one Write."},
    BlockCase{"playbook_main_no_fb", [] { return stepPlaybookBlock(plan({kMain}), 0); },
              (std::string("[PLAN step #1/1: Main]\nPhase: main.\n") + kMainTail)},
    BlockCase{"playbook_task_undeclared", [] { return taskPlaybook(false); },
              "[PLAN step #2/4: Task A]\nPlaybook: [Matched skills this turn]. Artifacts: see [Plan artifacts].\n"
              "Phase: task decide (scope=FB_A).\nDo not write other tasks' locked FBs (FB_B).\n"
              "- Follow **fb-design**: Discover → declare_sub_plan_steps(steps=[…]). TaskFB=\"FB_A\" last when used.\n"
              "- No Write/StrReplace/Delete until after declare (UserEnumForm/UserStructForm → implement).\n"
              "- Do not write Main."},
    BlockCase{"playbook_task_declared", [] { return taskPlaybook(true); },
              "[PLAN step #2/4: Task A]\nDo not write other tasks' locked FBs (FB_B).\n"
              "Do not write Main. Current sub-step: see [In-step sub-plan]."},
    BlockCase{"playbook_other_layer",
              [] { return stepPlaybookBlock(plan({planStep("st-edit", "Lib", PlanStepStatus::Pending, "library")}), 0); },
              "[PLAN step #1/1: Lib]\nPhase: program (layer=library, scope=Main). Follow st-edit playbook."},
    BlockCase{"playbook_plain_skill", [] { return stepPlaybookBlock(plan({planStep("hmi-edit", "HMI screens")}), 0); },
              "[PLAN step #1/1: HMI screens]"},
    BlockCase{"artifacts_user_variables", [] { return sectionsFor("user-variables"); },
              "user_var_manifest,pending_soft_vars,user_type_manifest"},
    BlockCase{"artifacts_hmi_edit", [] { return sectionsFor("HMI-Edit"); }, "user_var_manifest,task_fb_manifest"},
    BlockCase{"artifacts_ide_manual", [] { return sectionsFor("ide-manual"); }, ""},
    BlockCase{"artifacts_block_text",
              [] { return artifactsBlock(plan({kTaskA}, R"({"task_fb_manifest":{"main_calls":["FB_A"]},"user_var_manifest":"rows"})"),
                                         0, "hmi-edit"); },
              "[Plan artifacts — cross-step; authoritative after produced; do not rewrite names/types; bind CALL/vars from "
              "these blocks; do not invent alternate manifests]\n\n[Plan artifacts — user_var_manifest]\n[]\n\n"
              "[Plan artifacts — task_fb_manifest]\n{\"main_calls\":[\"FB_A\"]}\n"},
    BlockCase{"closed_hint_after_done_hardware", [] { return hintAfter(PlanStepStatus::Done, 1); }, kClosedHint},
    BlockCase{"closed_hint_on_later_steps", [] { return hintAfter(PlanStepStatus::Done, 3); }, kClosedHint},
    BlockCase{"closed_hint_undeclared_task", [] { return hintAfter(PlanStepStatus::Done, 2); }, kClosedDeclareHint},
    BlockCase{"closed_hint_declared_task", [] { return declaredTaskHint(); }, kClosedHint},
    BlockCase{"closed_hint_user_variables", [] { return hardwareClosedHint(kThree, 1); },
              "[Hardware step closed]\nDo not Write/Delete Hardwareconfig. Soft/IO: see [Plan artifacts]. Follow user-variables "
              "→ plan_advance.\n"},
    BlockCase{"no_closed_hint_on_hardware_step", [] { return hintAfter(PlanStepStatus::Done, 0); }, ""},
    BlockCase{"no_closed_hint_after_skipped", [] { return hintAfter(PlanStepStatus::Skipped, 1); }, ""},
    BlockCase{"no_closed_hint_after_failed", [] { return hintAfter(PlanStepStatus::Failed, 3); }, ""},
    BlockCase{"no_closed_hint_outside", [] { return hintAfter(PlanStepStatus::Done, 4); }, ""},
    BlockCase{"done_note_with_rows",
              [] {
                  PlanStep hardware = kHardwareDone;
                  // One tab with two vars gives "(2 rows)": the note counts the vars, not the
                  // tabs. Without a manifest the count is replaced by "(if present)".
                  hardware.artifacts = jsonObject(R"({"user_var_manifest":{"tabs":[{"vars":[1,2]}]}})");
                  return hardwareDoneNote({hardware}, 0);
              },
              "Hardware config and user variables confirmed on disk (Done). IO/soft-var contract (2 rows) is in [Plan artifacts "
              "— user_var_manifest]. Do not Write/Delete Hardwareconfig again or re-enumerate modules/slots."},
    BlockCase{"done_note_without_rows", [] { return hardwareDoneNote({kHardwareDone}, 0); },
              "Hardware config and user variables confirmed on disk (Done). IO/soft-var contract is in [Plan artifacts — "
              "user_var_manifest] (if present). Do not Write/Delete Hardwareconfig again or re-enumerate modules/slots."},
    BlockCase{"done_note_outside", [] { return hardwareDoneNote({kHardwareDone}, 1); }, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The fixed replacement for a folded summary. It keeps the warning against writing Hardwareconfig
// again, the same phrase that the rows for already folded summaries begin with.
const char *const kFolded =
    "Hardware config and user variables finished (Done). Details folded; IO/soft-var contract is in [Plan artifacts — "
    "user_var_manifest]. Do not Write/Delete Hardwareconfig again or re-enumerate modules/slots.";

// A summary of the given length that names the given words.
QString summaryOf(int length, const QString &words)
{
    // The filler alone is as long as the wanted text, so the cut always gives exactly that length:
    // 480 with "done" is "done", a blank and 475 times x.
    return (words + ' ' + QString(length, 'x')).left(length);
}

struct FoldCase
{
    const char *name;
    // Surrounding blanks do not survive folding, and a summary of blanks alone folds to an empty
    // text.
    QString summary;
    QString folded;
};

class StepSummaryFold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(StepSummaryFold, Folds)
{
    EXPECT_EQ(foldStepSummary(GetParam().summary), GetParam().folded);
}

// Named because the row needs it twice, as input and for the expected cut: the first 320 of its
// 400 characters and then an ellipsis, 321 in all.
const QString kAlreadyFolded = summaryOf(400, "Do not Write/Delete Hardwareconfig again.");

// Two markers cause folding even at 60 characters and in any case, while a single one at 200 is
// kept. Without markers length decides: 480 characters stay and 481 are folded. An already folded
// summary is only trimmed, or cut when long, and not replaced by the fixed text.
INSTANTIATE_TEST_SUITE_P(Summaries, StepSummaryFold, ::testing::Values(
    FoldCase{"two_markers", summaryOf(500, "Hardwareconfig written, slots 1-4"), QString::fromUtf8(kFolded)},
    FoldCase{"two_markers_any_case", summaryOf(60, "HARDWARE-CONFIG tk4670"), QString::fromUtf8(kFolded)},
    FoldCase{"one_marker_short", summaryOf(200, "slots 1-4 used"), summaryOf(200, "slots 1-4 used")},
    FoldCase{"plain_480_kept", summaryOf(480, "done"), summaryOf(480, "done")},
    FoldCase{"plain_481_folded", summaryOf(481, "done"), QString::fromUtf8(kFolded)},
    FoldCase{"already_folded_cut", kAlreadyFolded, kAlreadyFolded.left(320) + QString::fromUtf8("…")},
    FoldCase{"already_folded_short", "  Do not Write/Delete Hardwareconfig.  ", "Do not Write/Delete Hardwareconfig."},
    FoldCase{"blank", "   ", ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
