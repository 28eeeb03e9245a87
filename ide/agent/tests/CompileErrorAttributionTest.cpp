/*
 * Checks how paths and compile errors are matched to the things a plan is expected to produce. The
 * first two tests cover the helpers: collecting a plan's artifacts, giving them default paths,
 * sorting paths into groups, and merging user types and variable entries. The last test feeds
 * whole build results through attributeCompileErrors, which fills the same groups and counts
 * errors that lead to no path. A shared sample plan with a locked table supplies the names to
 * match against.
 */
#include <agent/AgentV2Util.h>
#include <agent/plan/ExecutionPlan.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace AgentV2Util;

namespace {

// Build results are handed over as text, so the cases are written as objects and serialised here.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A plan with a locked table IO, a task step for FB_Conveyor and a hardware step.
AgentV2::ExecutionPlan lockedPlan()
{
    AgentV2::ExecutionPlan plan;
    plan.sharedArtifacts.insert(lockedAddressContractKey(), QJsonObject{{"tab_names", QJsonArray{"IO"}}});
    // The manifest names two function blocks that no step has as its scope, so collecting
    // artifacts must look at the manifest as well as at the steps.
    plan.sharedArtifacts.insert("task_fb_manifest", QJsonObject{{"main_calls", QJsonArray{"FB_Pump", "X"}}});
    AgentV2::PlanStep task;
    task.skill = "st-edit";
    task.layer = "task";
    task.scope = "FB_Conveyor";
    AgentV2::PlanStep hardware;
    hardware.skill = "user-types";
    plan.steps << task << hardware;
    return plan;
}

QJsonObject diagnostic(const QString &severity, const QString &path, const QString &message)
{
    return {{"severity", severity}, {"path", path}, {"message", message}};
}

} // namespace

TEST(PlanArtifacts, ArtifactsPathsAndGroups)
{
    QVector<PlanArtifact> artifacts;
    // A blank name is taken from the last part of the path, here "Mode". An entry with neither
    // name nor path is skipped and a null list is ignored, so two of these four calls leave an
    // artifact.
    addPlanArtifact(&artifacts, " ", "GLOBAL/UserEnumForm/Mode", PlanArtifact::UserType);
    addPlanArtifact(&artifacts, "", "", PlanArtifact::UserType);
    addPlanArtifact(&artifacts, "Motor_FB", "", PlanArtifact::FunctionBlock);
    addPlanArtifact(nullptr, "Ignored", "", PlanArtifact::FunctionBlock);
    ASSERT_EQ(artifacts.size(), 2);
    EXPECT_EQ(artifacts[0].name, "Mode");
    // An empty PLC name falls back to PLC_0. User types belong to no PLC, so the name PLC_2 has no
    // effect on their path.
    EXPECT_EQ(artifactDefaultPath(artifacts[1], ""), "PLC_0/FB/Motor_FB");
    EXPECT_EQ(artifactDefaultPath({"IO", "", PlanArtifact::VariableTable}, "PLC_2"), "PLC_2/User variable/IO");
    EXPECT_EQ(artifactDefaultPath({"T", "", PlanArtifact::UserType}, "PLC_2"), "GLOBAL/UserStructForm/T");

    QVector<PlanArtifact> expected;
    collectPlanArtifacts(lockedPlan(), &expected);
    QStringList names;
    // The number after the colon is the value of the kind enum, so reordering that enum changes
    // the expected strings. The order of names also counts: locked table, step scope, then the
    // manifest's calls.
    for (const PlanArtifact &artifact : expected)
        names << QString("%1:%2").arg(artifact.name).arg(artifact.kind);
    EXPECT_EQ(names, (QStringList{"IO:3", "FB_Conveyor:1", "FB_Pump:1", "X:1"}));

    const AgentV2::ExecutionPlan plan = lockedPlan();
    ArtifactGroups groups;
    // The table "io" is matched to the locked "IO" regardless of case and kept apart from the
    // repairable paths. PLC_1/FB/FB_A ends up in none of the four groups, as FB_A was already
    // taken under PLC_0.
    for (const char *path : {"PLC_0/FB/FB_A", "PLC_0/User variable/io", "PLC_0/User variable/Other",
                             "PLC_0/Hardwareconfig", "GLOBAL/UserStructForm/Point", "PLC_1/FB/FB_A"})
        bucketArtifactPath(&groups, plan, 1, path);
    bucketArtifactPath(nullptr, plan, 1, "PLC_0/FB/FB_B");
    EXPECT_EQ(groups[RepairablePaths], (QStringList{"PLC_0/FB/FB_A", "PLC_0/User variable/Other"}));
    EXPECT_EQ(groups[LockedPaths], QStringList{"PLC_0/User variable/io"});
    EXPECT_EQ(groups[OtherPaths], QStringList{"PLC_0/Hardwareconfig"});
    EXPECT_EQ(groups[CurrentStepPaths], QStringList{"GLOBAL/UserStructForm/Point"});
}

TEST(PlanArtifacts, StepUserTypesAndUserVariableEntries)
{
    QJsonObject types;
    // The twenty types T0 to T19 fill the list to its limit. Sending T5 again replaces its entry
    // and moves it to the end, so the size stays 20. A new type then pushes out the oldest entry,
    // T0, which leaves T1 first.
    for (int i = 0; i < 20; ++i)
        types = planStepUserTypes(types, {{"path", QString("GLOBAL/UserStructForm/T%1").arg(i)}});
    types = planStepUserTypes(types, {{"path", "GLOBAL/UserStructForm/T5"}, {"note", "again"}});
    QJsonArray list = types.value("types").toArray();
    ASSERT_EQ(list.size(), 20);
    EXPECT_EQ(list.last().toObject().value("note").toString(), "again");
    types = planStepUserTypes(types, {{"path", "GLOBAL/UserStructForm/New"}});
    list = types.value("types").toArray();
    ASSERT_EQ(list.size(), 20);
    EXPECT_EQ(list.first().toObject().value("path").toString(), "GLOBAL/UserStructForm/T1");
    EXPECT_EQ(types.value("scope").toString(), "plan_step_user_types");

    // Names are trimmed, a blank comment is left out instead of being stored empty, and an entry
    // with a blank name is dropped.
    const QJsonArray entries = userVarEntries(
        {{"vars", QJsonArray{QJsonObject{{"name", " a "}, {"type", "BOOL"}, {"comment", " "}, {"at", "%I0.0"}},
                             QJsonObject{{"name", " "}, {"type", "INT"}}}}});
    EXPECT_EQ(entries, (QJsonArray{QJsonObject{{"name", "a"}, {"type", "BOOL"}, {"at", "%I0.0"}}}));
}

TEST(CompileErrorAttribution, BuildResultsToGroups)
{
    const AgentV2::ExecutionPlan plan = lockedPlan();
    // A failed build must never look clean: when no path can be found, one unattributed error is
    // counted, even if the text is not JSON or holds only warnings. A blank severity is treated as
    // an error here, and diagnostics are read both at the top level and inside "results".
    const struct
    {
        const char *name;
        QString result;
        QStringList repairable;
        int unattributed;
    } cases[]{
        {"no JSON object", "not json", {}, 1},
        {"warnings ignored, failing without paths",
         compact({{"ok", false}, {"diagnostics", QJsonArray{diagnostic("warning", "PLC_0/FB/FB_A", "w")}}}), {}, 1},
        {"successful without paths", compact({{"ok", true}}), {}, 0},
        {"neither path nor message", compact({{"ok", false}, {"diagnostics", QJsonArray{diagnostic("Error", "", " ")}}}),
         {}, 1},
        {"Error, FATAL and blank",
         compact({{"ok", false},
                  {"results", QJsonArray{QJsonObject{{"diagnostics", QJsonArray{diagnostic("Error", "PLC_1/FB/FB_A", ""),
                                                                                diagnostic("FATAL", "PLC_1/FC/FC_B", ""),
                                                                                diagnostic(" ", "PLC_1/FB/FB_C", "")}}}}}}),
         {"PLC_1/FB/FB_A", "PLC_1/FC/FC_B", "PLC_1/FB/FB_C"}, 0},
        {"a message naming a plan FB under the first PLC",
         compact({{"ok", false},
                  {"results", QJsonArray{QJsonObject{{"path", "PLC_3/Main"}}}},
                  {"diagnostics", QJsonArray{diagnostic("error", "", "unknown pin in fb_pump call; x wrong")}}}),
         {"PLC_3/Main", "PLC_3/FB/FB_Pump"}, 0},
        {"PLC_0 when no path names a PLC",
         compact({{"ok", false}, {"diagnostics", QJsonArray{diagnostic("error", "", "FB_Pump: bad")}}}),
         {"PLC_0/FB/FB_Pump"}, 0},
        {"the same block by path and by message once",
         compact({{"ok", false}, {"diagnostics", QJsonArray{diagnostic("error", "PLC_0/FB/FB_Pump", "FB_Pump: bad")}}}),
         {"PLC_0/FB/FB_Pump"}, 0},
    };
    for (const auto &c : cases) {
        // In the case with PLC_3/Main, that path supplies the PLC for errors known only by
        // message. The text "fb_pump" matches the plan's FB_Pump regardless of case and gives
        // PLC_3/FB/FB_Pump, while the lone "x" does not bring in the plan's block X. Without any
        // path the PLC is PLC_0.
        const CompileErrorAttribution attribution = attributeCompileErrors(c.result, plan, -1);
        EXPECT_EQ(attribution.groups[RepairablePaths], c.repairable) << c.name;
        EXPECT_EQ(attribution.unattributedErrors, c.unattributed) << c.name;
    }
    // Severity is trimmed and compared without regard to case.
    EXPECT_FALSE(isErrorSeverity("warning"));
    EXPECT_TRUE(isErrorSeverity(" Fatal "));
}
