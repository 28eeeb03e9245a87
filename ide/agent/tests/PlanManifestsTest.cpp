/*
 * Tests how lists of names and paths are merged, gathered from a plan and matched against a
 * project path. Manifests are JSON objects holding arrays such as type_names and tab_paths;
 * lockedAddressContract builds one from a plan's steps unless the plan carries its own, and
 * manifestCoversPath then decides whether a path belongs to it. Texts are compared without regard
 * to case or outer blanks throughout.
 */
#include <agent/AgentV2Util.h>
#include <agent/plan/ExecutionPlan.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

using namespace AgentV2Util;

namespace {

// lockedAddressContract picks out steps by this skill and reads the types from this artifact, so
// both must be set for a step to count.
AgentV2::PlanStep userVariablesStep(const QJsonArray &types)
{
    AgentV2::PlanStep step;
    step.skill = "User-Variables";
    step.artifacts.insert("user_type_manifest", QJsonObject{{"types", types}});
    return step;
}

} // namespace

TEST(PlanManifests, MergeAndUnionIgnoreCaseAndBlanks)
{
    const QJsonObject a{{"type_names", QJsonArray{"A"}}, {"note", "kept"}};
    const QJsonObject b{{"type_names", QJsonArray{"a", "B", " "}}, {"tab_names", QJsonArray{" T "}}, {"extra", 1}};
    // The first spelling wins: "a" is taken as a repeat of "A", the blank entry is dropped and " T
    // " is trimmed. A plain member is kept from the first manifest but not taken over from the
    // second.
    const QJsonObject merged = mergeManifestArtifacts(a, b);
    EXPECT_EQ(merged.value("type_names").toArray(), (QJsonArray{"A", "B"}));
    EXPECT_EQ(merged.value("tab_names").toArray(), (QJsonArray{"T"}));
    EXPECT_EQ(merged.value("note").toString(), "kept");
    EXPECT_FALSE(merged.contains("extra"));
    EXPECT_EQ(mergeManifestArtifacts(a, {}), a);
    // With one side empty the other comes back as it is, so even the blank entry in b survives.
    EXPECT_EQ(mergeManifestArtifacts({}, b), b);
    QJsonArray texts{"X"};
    appendUniqueJsonText(texts, " x ");
    appendUniqueJsonText(texts, " y ");
    EXPECT_EQ(texts, (QJsonArray{"X", "y"}));
}

TEST(PlanManifests, ContractFromThePlanElseFromItsUserVariableSteps)
{
    AgentV2::ExecutionPlan plan;
    const QJsonArray motor{QJsonObject{{"name", "Motor_T"}, {"path", "GLOBAL/UserStructForm/Motor_T"}}};
    // Two steps with the same type must give one entry. The second also carries a contract of its
    // own, whose tab_names join the result, while the st-edit step's type is left out because of
    // its skill.
    plan.steps << userVariablesStep(motor) << userVariablesStep(motor);
    plan.steps[1].artifacts.insert(lockedAddressContractKey(), QJsonObject{{"tab_names", QJsonArray{"IO"}}});
    AgentV2::PlanStep other = userVariablesStep(QJsonArray{QJsonObject{{"name", "Other"}}});
    other.skill = "st-edit";
    plan.steps << other;
    const QJsonObject gathered = lockedAddressContract(plan);
    EXPECT_EQ(gathered.value("type_names").toArray(), (QJsonArray{"Motor_T"}));
    EXPECT_EQ(gathered.value("type_paths").toArray(), (QJsonArray{"GLOBAL/UserStructForm/Motor_T"}));
    EXPECT_EQ(gathered.value("tab_names").toArray(), (QJsonArray{"IO"}));

    const QJsonObject own{{"type_names", QJsonArray{"Own"}}};
    plan.sharedArtifacts.insert("locked_address_contract", own);
    // The plan's own contract replaces the gathered one altogether; Motor_T and IO aren't merged
    // in.
    EXPECT_EQ(lockedAddressContract(plan), own);
    EXPECT_TRUE(lockedAddressContract(AgentV2::ExecutionPlan()).isEmpty());
}

TEST(PlanManifests, CoverageOfAPath)
{
    // A name matches the last part of a path under any controller, so IO_Table covers PLC_1, but
    // it has to be in the right kind of folder: type Point doesn't cover PLC_0/FB/Point. A
    // manifest with types also covers the UserStructForm folder itself, even when its one path is
    // an enum.
    const QJsonObject tables{{"tab_names", QJsonArray{"IO_Table"}}, {"tab_paths", QJsonArray{"PLC_0/User variable/Alarms"}}};
    const QJsonObject types{{"type_names", QJsonArray{"Point"}}};
    const QJsonObject typePaths{{"type_paths", QJsonArray{"GLOBAL/UserEnumForm/Mode"}}};
    const std::tuple<QJsonObject, QString, bool> cases[] = {
        {tables, "PLC_1/User variable/io_table", true},
        {tables, " plc_0/user variable/alarms ", true},
        {tables, "PLC_0/User variable/Other", false},
        {types, "GLOBAL/UserStructForm/point", true},
        {types, "GLOBAL/UserStructForm/Line", false},
        {typePaths, "GLOBAL/UserEnumForm/MODE", true},
        {typePaths, "GLOBAL/UserStructForm", true},
        {tables, "GLOBAL/UserStructForm", false},
        {types, "PLC_0/FB/Point", false},
        {QJsonObject(), "GLOBAL/UserStructForm/Point", false},
        {types, " ", false},
    };
    for (const auto &[manifest, path, covered] : cases)
        EXPECT_EQ(manifestCoversPath(manifest, path), covered) << qPrintable(path);
}
