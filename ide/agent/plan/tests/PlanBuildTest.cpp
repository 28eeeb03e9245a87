/*
 * Checks how an extracted intent becomes an execution plan, and when a route leads to a plan at
 * all. A build row fills an IntentExtraction, compares the domains from domainsForSkills unless it
 * brings its own, and then compares the steps of buildPlan as text lines and the shared task
 * manifest as compact JSON. A second table passes routes and modes to willOrchestrate and
 * hasRoutableSkill, which can answer differently for the same route.
 */
#include <agent/plan/PlanBuild.h>
#include <agent/plan/PlanOrchestrator.h>

#include "PlanRecords.h"

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using AgentV2::ExecutionPlan;
using AgentV2::IntentExtraction;
using AgentV2::ManifestTask;
using AgentV2::SkillRouteResult;
using namespace PlanOrchestrator;

namespace {

// One step as "skill|layer|scope|title|comment".
QString stepLine(const AgentV2::PlanStep &step)
{
    // The id comes first and the status last, so a line also fixes the numbering and the starting
    // state. Empty fields leave bars side by side, as in "1|hmi-edit|||HMI screens||pending".
    return QStringList{QString::number(step.id), step.skill, step.layer, step.scope, step.title, step.comment,
                       statusName(step.status)}
        .join('|');
}

struct BuildCase
{
    const char *name;
    // Names match without regard to case or outer blanks, and repeats count once: " ST-EDIT " with
    // "st-edit" gives one code_edit domain. The order given here does not decide the order of the
    // plan; hmi-edit listed first still comes after main.
    QStringList skills;
    // A task with neither id nor FB name gets no step and no manifest entry; one with only an id
    // uses it as its FB name, as "t3" does.
    QVector<ManifestTask> tasks;
    // Compared in any case: "Follow_Up_Revise" turns st-edit into a code_edit step in place of
    // task and Main steps, while the given tasks still reach the manifest. A "revise" skill has
    // the same effect without a phase.
    QString phase;
    // Names are trimmed and blank ones dropped, so " FB_B " and "" leave just FB_B. With an empty
    // list the manifest names the FBs of all its tasks, in step order.
    QStringList mainCalls;
    // When filled, these go to buildPlan directly. " HMI " is still recognised and the unknown
    // "nowhere" yields no step.
    QStringList givenDomains;
    QStringList domains;       // of domainsForSkills, or the given ones
    QStringList steps;         // stepLine of every step of buildPlan
    const char *manifest;      // the shared "task_fb_manifest", "" for none
};

class PlanBuilding : public ::testing::TestWithParam<BuildCase> {};

TEST_P(PlanBuilding, GivesDomainsAndSteps)
{
    const BuildCase &c = GetParam();
    IntentExtraction intent;
    intent.intent_skill_ids = c.skills;
    intent.manifest_tasks = c.tasks;
    intent.execution_phase = c.phase;
    intent.main_calls = c.mainCalls;
    intent.plan_domains = c.givenDomains;
    // Rows that bring their own domains skip this check, since nothing is derived for them and
    // their domains field stays empty.
    if (c.givenDomains.isEmpty()) {
        EXPECT_EQ(domainsForSkills(c.skills, c.tasks, c.phase), c.domains);
    }

    // In the other rows plan_domains is empty here, so the expected steps also show that buildPlan
    // derives the domains by itself.
    const ExecutionPlan plan = buildPlan(intent);
    QStringList steps;
    for (const AgentV2::PlanStep &step : plan.steps)
        steps.append(stepLine(step));
    EXPECT_EQ(steps, c.steps);
    // Building a plan does not start it: -1 means that no step is current.
    EXPECT_EQ(plan.current, -1);
    // A missing key reads as an empty object, which becomes the empty text of rows without a
    // manifest.
    const QJsonObject manifest = plan.sharedArtifacts.value("task_fb_manifest").toObject();
    EXPECT_EQ(manifest.isEmpty() ? QString() : compactJson(manifest), QString::fromUtf8(c.manifest));
}

// Shared by the rows that start with hardware; the leading 1 holds only while that step comes
// first.
const QString kHardware = "1|hardware-config|||Hardware config & IO mapping||pending";
// The blanks around "Fill" are deliberate: the step line and the manifest must both show it
// trimmed.
const ManifestTask kTaskA{"task1", "FB_A", " Fill ", {}};
// Depends on task1. Rows list this task before kTaskA, so FB_A coming first in the result can only
// be due to the dependency.
const ManifestTask kTaskB{"task2", "FB_B", "", {"task1"}};

// With new logic but no tasks, a single FB_Task1 stands in and no manifest is written. In the
// mutual dependency row, t1 and t2 wait for each other and t3 waits for itself. The unknown
// "nobody" holds nothing back, so FB_4 goes first, and the blocked rest follows in the order
// given: FB_1, FB_2, t3. The manifest keeps each dependency text as it came, even " t3 " with its
// blanks.
INSTANTIATE_TEST_SUITE_P(Routes, PlanBuilding, ::testing::Values(
    BuildCase{"st_edit_alone", {"st-edit"}, {}, "", {}, {}, {"code_edit"},
              {"1|st-edit|||Program logic changes||pending"}, ""},
    BuildCase{"hardware_and_st_edit_without_tasks", {"hardware-config", "st-edit"}, {}, "", {}, {},
              {"hardware", "manifest_tasks", "main", "verify"},
              {kHardware, "2|st-edit|task|FB_Task1|Task function block: FB_Task1||pending",
               "3|st-edit|main|Main|Main calls task FBs||pending",
               "4|__verify__|||Full-project compile verification||pending"}, ""},
    BuildCase{"tasks_in_dependency_order", {"hardware-config", "st-edit"}, {kTaskB, kTaskA}, "", {}, {},
              {"hardware", "manifest_tasks", "main", "verify"},
              {kHardware, "2|st-edit|task|FB_A|Task function block: FB_A|Fill|pending",
               "3|st-edit|task|FB_B|Task function block: FB_B||pending", "4|st-edit|main|Main|Main calls task FBs||pending",
               "5|__verify__|||Full-project compile verification||pending"},
              R"({"main_calls":["FB_A","FB_B"],"tasks":[{"comment":"Fill","id":"task1","task_fb":"FB_A"},)"
              R"({"depends_on_tasks":["task1"],"id":"task2","task_fb":"FB_B"}]})"},
    BuildCase{"router_main_calls_win", {"st-edit"}, {kTaskB, kTaskA}, "", {" FB_B ", ""}, {},
              {"manifest_tasks", "main", "verify"},
              {"1|st-edit|task|FB_A|Task function block: FB_A|Fill|pending",
               "2|st-edit|task|FB_B|Task function block: FB_B||pending", "3|st-edit|main|Main|Main calls task FBs||pending",
               "4|__verify__|||Full-project compile verification||pending"},
              R"({"main_calls":["FB_B"],"tasks":[{"comment":"Fill","id":"task1","task_fb":"FB_A"},)"
              R"({"depends_on_tasks":["task1"],"id":"task2","task_fb":"FB_B"}]})"},
    BuildCase{"mutual_dependencies_keep_order", {"st-edit"},
              {{"t1", "FB_1", "", {"t2"}}, {"t2", "FB_2", "", {"t1"}}, {"t3", "", "", {" t3 "}}, {"t4", "FB_4", "", {"nobody"}}},
              "", {}, {}, {"manifest_tasks", "main", "verify"},
              {"1|st-edit|task|FB_4|Task function block: FB_4||pending", "2|st-edit|task|FB_1|Task function block: FB_1||pending",
               "3|st-edit|task|FB_2|Task function block: FB_2||pending", "4|st-edit|task|t3|Task function block: t3||pending",
               "5|st-edit|main|Main|Main calls task FBs||pending", "6|__verify__|||Full-project compile verification||pending"},
              R"({"main_calls":["FB_4","FB_1","FB_2","t3"],"tasks":[{"depends_on_tasks":["nobody"],"id":"t4","task_fb":"FB_4"},)"
              R"({"depends_on_tasks":["t2"],"id":"t1","task_fb":"FB_1"},{"depends_on_tasks":["t1"],"id":"t2","task_fb":"FB_2"},)"
              R"({"depends_on_tasks":[" t3 "],"id":"t3","task_fb":"t3"}]})"},
    BuildCase{"nameless_task_left_out", {"st-edit"}, {{"", " ", "duty", {}}}, "", {}, {},
              {"manifest_tasks", "main", "verify"},
              {"1|st-edit|main|Main|Main calls task FBs||pending", "2|__verify__|||Full-project compile verification||pending"}, ""},
    BuildCase{"optimize_wins", {"project-optimize", "hardware-config", "hmi-edit"}, {}, "", {}, {},
              {"optimize_code", "main", "verify"},
              {"1|st-edit|optimize||Evaluate & optimize FB/FC one by one||pending",
               "2|st-edit|main|Main|Main calls task FBs||pending", "3|__verify__|||Full-project compile verification||pending"}, ""},
    BuildCase{"revision", {"st-edit", "hardware-config"}, {kTaskA}, "Follow_Up_Revise", {}, {}, {"hardware", "code_edit", "verify"},
              {kHardware, "2|st-edit|||Program logic changes||pending", "3|__verify__|||Full-project compile verification||pending"},
              R"({"main_calls":["FB_A"],"tasks":[{"comment":"Fill","id":"task1","task_fb":"FB_A"}]})"},
    BuildCase{"revise_skill_marks_revision", {"revise", "modbus-config"}, {}, "", {}, {}, {"modbus"},
              {"1|modbus-config|||Modbus master/slave & command table||pending"}, ""},
    BuildCase{"revision_of_everything", {"hmi-edit", "main-wiring", "interrupt-config", "user-variables", "eip-config", "modbus-config"},
              {}, "follow_up_revise", {}, {}, {"modbus", "eip", "user_variables", "interrupt", "main", "hmi", "verify"},
              {"1|modbus-config|||Modbus master/slave & command table||pending",
               "2|eip-config|||EtherNet/IP master & device configuration||pending",
               "3|user-variables|||Soft vars STRUCT & variable table||pending",
               "4|interrupt-config|||Interrupt service & trigger binding||pending",
               "5|st-edit|main|Main|Main calls task FBs||pending", "6|hmi-edit|||HMI screens||pending",
               "7|__verify__|||Full-project compile verification||pending"}, ""},
    BuildCase{"skill_counted_once", {" ST-EDIT ", "st-edit", "", "hmi-edit"}, {}, "", {}, {}, {"code_edit", "hmi"},
              {"1|st-edit|||Program logic changes||pending", "2|hmi-edit|||HMI screens||pending"}, ""},
    BuildCase{"new_logic_with_hmi", {"hmi-edit", "main-wiring", "st-edit", "eip-config"}, {}, "", {}, {},
              {"eip", "manifest_tasks", "main", "hmi", "verify"},
              {"1|eip-config|||EtherNet/IP master & device configuration||pending",
               "2|st-edit|task|FB_Task1|Task function block: FB_Task1||pending", "3|st-edit|main|Main|Main calls task FBs||pending",
               "4|hmi-edit|||HMI screens||pending", "5|__verify__|||Full-project compile verification||pending"}, ""},
    BuildCase{"given_domains_kept", {"st-edit"}, {}, "", {}, {" HMI ", "nowhere", "manual"}, {},
              {"1|hmi-edit|||HMI screens||pending", "2|ide-manual|||Look up IDE manual||pending"}, ""},
    BuildCase{"no_skills_no_steps", {}, {}, "", {}, {}, {}, {}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// One route and mode with both decisions, kept apart because a turn can have a skill to follow
// without needing a plan.
struct OrchestrateCase
{
    const char *name;
    // A failed route answers false to both questions, whatever domains and skills it still
    // carries.
    bool failed;
    int mode;
    QStringList domains;
    QStringList matched;
    // Needs agent mode and more than one domain: hardware with verify is enough, code_edit alone
    // is not.
    bool orchestrates;
    // True for a plan to orchestrate even with no matched skill. Otherwise a matched skill
    // decides, in chat mode as well, where "general-qa" counts.
    bool routable;
};

class RouteDecision : public ::testing::TestWithParam<OrchestrateCase> {};

TEST_P(RouteDecision, Orchestrates)
{
    const OrchestrateCase &c = GetParam();
    // Only the fields the row names are set; the others keep their defaults, so confidence stays 0
    // and does not stop a route from being orchestrated.
    SkillRouteResult route;
    route.route_failed = c.failed;
    route.intent.plan_domains = c.domains;
    route.matched_skill_ids = c.matched;
    EXPECT_EQ(willOrchestrate(route, c.mode), c.orchestrates);
    EXPECT_EQ(hasRoutableSkill(route, c.mode), c.routable);
}

// Reused in the failed and chat rows, so that their false answers come from the failure or the
// mode and not from a lack of domains.
const QStringList kTwoDomains{"hardware", "verify"};

// The last row shows that "revise" only marks a turn: neither " Revise " nor a blank id makes the
// route routable.
INSTANTIATE_TEST_SUITE_P(Routes, RouteDecision, ::testing::Values(
    OrchestrateCase{"agent_two_domains", false, AgentV2::AgentMode, kTwoDomains, {}, true, true},
    OrchestrateCase{"agent_one_domain", false, AgentV2::AgentMode, {"code_edit"}, {"st-edit"}, false, true},
    OrchestrateCase{"failed_route", true, AgentV2::AgentMode, kTwoDomains, {"st-edit"}, false, false},
    OrchestrateCase{"chat_mode", false, AgentV2::ChatMode, kTwoDomains, {}, false, false},
    OrchestrateCase{"chat_mode_with_skill", false, AgentV2::ChatMode, kTwoDomains, {"general-qa"}, false, true},
    OrchestrateCase{"revise_alone_not_routable", false, AgentV2::AgentMode, {}, {" Revise ", "  "}, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
