/*
 * Feeds hand-built tool-call records to the two artifact hooks and checks what each decision hands
 * back for the step and for the whole plan. The variable hook runs over a table of records; the
 * type hook runs against a project, where Write changes the type editor first and the hook is then
 * given the real reply. Nothing stores a decision between calls, so a test that needs history puts
 * the returned artifacts into the next context itself. Both halves end by giving a landed contract
 * to PlanStepPathGateHook, which must refuse a later step's write to the same path.
 */
#include "AuditedProjectFixture.h"

#include <agent/hooks/HookChain.h>
#include <agent/hooks/ManifestArtifactHooks.h>
#include <agent/hooks/PlanStepPathGateHook.h>
#include <frames/AiFrameAccess.h>
#include <project/ProjectMag.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

using namespace AgentV2;
using namespace HookRecords;

namespace {

// The manifest diagnostics are written from log level 2 on; the level is read once per process.
const bool kDiagnosticsLogged = qputenv("QUORVANTIS_AI_LOG_LEVEL", "2");

// The BOOL default lets expected lists be written with the same helper as the input: var("c") is
// {"name":"c","type":"BOOL"} on both sides, and the comparison takes in the type as well as the
// name.
QJsonObject var(const QString &name, const QString &type = "BOOL")
{
    return {{"name", name}, {"type", type}};
}

// The artifacts are what the step left behind when it ran; a step that has not recorded anything
// keeps the empty default.
PlanStep stepOf(const QString &skill, const QJsonObject &artifacts = {})
{
    PlanStep step;
    step.skill = skill;
    step.artifacts = artifacts;
    return step;
}

// The second step of a plan whose first step landed the variable A.
HookContext secondStep(const QString &skill, const QString &tool, const QString &path, const QJsonObject &result)
{
    HookContext c;
    c.planActive = true;
    c.toolName = tool;
    c.arguments = pathArgs(path);
    c.result = json(result);
    c.stepSkillId = skill;
    // Step indexes count from zero, so 1 is the second entry of plan.steps. It has to agree with
    // plan.current, set below.
    c.stepIndex = 1;
    // The first step holds A and Old, and a variable write in the second step is expected to build
    // on them. A result that lands c therefore gives A, Old, c, although the second step has no
    // manifest yet.
    c.plan.steps = {stepOf("hardware-config", {{"user_var_manifest", QJsonArray{var("A"), var("Old")}}}), stepOf(skill)};
    c.plan.current = 1;
    return c;
}

TEST(UserVarManifestArtifactHook, RecordsWhatEachStepLanded)
{
    const QString tab = "PLC_0/User variable/Tab1";
    const QString modbus = "PLC_0/Modbus/MB TCP Master";
    const QString eip = "PLC_0/plugins/EthernetIP_Master";
    struct ArtifactCase
    {
        // Printed through SCOPED_TRACE, so a failed comparison names its row.
        const char *title;
        HookContext context;
        QJsonObject stepArtifacts;
        QJsonObject sharedArtifacts;
    };
    // What a write to Tab1 must lock: the full path, and the last path segment as the table name.
    const QJsonObject tabContract{{"tab_paths", QJsonArray{tab}}, {"tab_names", QJsonArray{"Tab1"}}};
    // Mixes two sources. "Mine" sits in the context's stepArtifacts, yet the expected list is A,
    // Old, c, so the variables are looked up in the plan's steps. The types and Tab0 do come from
    // stepArtifacts: " Recipe " is trimmed, the type with an empty name is dropped, and Tab0 joins
    // Tab1 in the step's contract but not in the shared one.
    HookContext ownManifest = secondStep("user-variables", "Write", tab,
                                         {{"ok", true}, {"user_var_manifest", QJsonArray{var("c")}}});
    ownManifest.stepArtifacts = {{"user_var_manifest", QJsonArray{var("Mine")}},
                                 {"user_type_manifest",
                                  QJsonObject{{"types", QJsonArray{QJsonObject{{"name", " Recipe "}, {"path", "GLOBAL/UserStructForm/Recipe"}},
                                                                   QJsonObject{{"name", ""}}}}}},
                                 {"locked_address_contract", QJsonObject{{"tab_names", QJsonArray{"Tab0"}}}}};
    // The upper-case skill id must still count as the hardware step. The result carries no
    // variables, so the round flag is the one artifact expected.
    HookContext confirm = secondStep("HARDWARE-CONFIG", "Write", "PLC_0/Hardwareconfig", {{"ok", true}});
    confirm.arguments = json({{"path", "PLC_0/Hardwareconfig"}, {"content", QJsonObject{{"mode", "confirm"}}}});
    // A record that would land a variable and a contract inside a plan; planActive alone turns it
    // off.
    HookContext outsidePlan = secondStep("user-variables", "Write", tab, {{"ok", true}, {"user_var_manifest", QJsonArray{var("a")}}});
    outsidePlan.planActive = false;
    // An empty object in the last two columns means the hook must return nothing there. In the
    // first row the list starts as A, Old: "a" of type INT takes A's slot, the blank name is
    // dropped and B is appended, giving a, Old, B. The EtherNet/IP delete removes " a " and "OLD"
    // after trimming and ignoring case, and the emptied list must still be written as an empty
    // array, not left out. The hardware write records DI0 alone, without A and Old, and locks no
    // address.
    const QVector<ArtifactCase> cases{
        {"a name differing in case replaces in place",
         secondStep("user-variables", "Write", tab,
                    {{"ok", true}, {"user_var_manifest", QJsonArray{var("a", "INT"), var(" "), var("B")}}}),
         {{"user_var_manifest", QJsonArray{var("a", "INT"), var("Old"), var("B")}}, {"locked_address_contract", tabContract}},
         {{"locked_address_contract", tabContract}}},
        {"a table entry of three variables", secondStep("user-variables", "StrReplace", tab,
                                                        {{"ok", true},
                                                         {"user_var_tab_entry",
                                                          QJsonObject{{"path", tab},
                                                                      {"vars", QJsonArray{QJsonObject{{"name", "x"}, {"type", " INT "}, {"at", ""}},
                                                                                          QJsonObject{{"name", "y"}, {"comment", "c"}},
                                                                                          QJsonObject{{"name", "z"}, {"at", "%MW0"}}}}}}}),
         {{"user_var_manifest", QJsonArray{var("A"), var("Old"), QJsonObject{{"name", "x"}, {"type", "INT"}},
                                           QJsonObject{{"name", "y"}, {"comment", "c"}}, QJsonObject{{"name", "z"}, {"at", "%MW0"}}}},
          {"locked_address_contract", tabContract}},
         {{"locked_address_contract", tabContract}}},
        {"a second write merges with the looked-up value and the step's types", ownManifest,
         {{"user_var_manifest", QJsonArray{var("A"), var("Old"), var("c")}},
          {"locked_address_contract",
           QJsonObject{{"tab_names", QJsonArray{"Tab0", "Tab1"}}, {"tab_paths", QJsonArray{tab}},
                       {"type_names", QJsonArray{"Recipe"}}, {"type_paths", QJsonArray{"GLOBAL/UserStructForm/Recipe"}}}}},
         {{"locked_address_contract",
           QJsonObject{{"tab_names", QJsonArray{"Tab1"}}, {"tab_paths", QJsonArray{tab}},
                       {"type_names", QJsonArray{"Recipe"}}, {"type_paths", QJsonArray{"GLOBAL/UserStructForm/Recipe"}}}}}},
        {"a Modbus write names the table it filled",
         secondStep("modbus-config", "Write", modbus,
                    {{"ok", true}, {"tab", " Modbus "}, {"user_var_manifest", QJsonArray{var("m")}},
                     {"user_var_tab_entry", QJsonObject{{"path", "PLC_0/User variable/Modbus"}}}}),
         {{"user_var_manifest", QJsonArray{var("A"), var("Old"), var("m")}},
          {"locked_address_contract",
           QJsonObject{{"tab_names", QJsonArray{"Modbus"}}, {"tab_paths", QJsonArray{"PLC_0/User variable/Modbus"}}}}},
         {{"locked_address_contract",
           QJsonObject{{"tab_names", QJsonArray{"Modbus"}}, {"tab_paths", QJsonArray{"PLC_0/User variable/Modbus"}}}}}},
        {"an EtherNet/IP delete writes what remains, even nothing",
         secondStep("eip-config", "Delete", eip, {{"ok", true}, {"removed_user_var_names", QJsonArray{" a ", "OLD", ""}}}),
         {{"user_var_manifest", QJsonArray{}}},
         {}},
        {"a delete in the user variable step", secondStep("user-variables", "Delete", tab, {{"ok", true}}), {}, {}},
        {"a hardware confirm asks for the channel parameter round", confirm, {{"channel_params_round_required", true}}, {}},
        {"a hardware write with its artefacts",
         secondStep("hardware-config", "Write", "PLC_0/Hardwareconfig",
                    {{"ok", true}, {"user_var_manifest", QJsonArray{var("DI0")}}, {"pending_soft_vars", QJsonObject{{"count", 2}}},
                     {"hardware_bindings", QJsonArray{QJsonObject{{"channel", "DI0"}}}}}),
         {{"user_var_manifest", QJsonArray{var("DI0")}}, {"pending_soft_vars", QJsonObject{{"count", 2}}},
          {"hardware_bindings", QJsonArray{QJsonObject{{"channel", "DI0"}}}}},
         {}},
        {"a table write in the hardware step", secondStep("hardware-config", "Write", tab, {{"ok", true}, {"user_var_manifest", QJsonArray{var("a")}}}), {}, {}},
        {"a Modbus write in the user variable step",
         secondStep("user-variables", "Write", modbus, {{"ok", true}, {"user_var_manifest", QJsonArray{var("a")}}}), {}, {}},
        {"a failed write", secondStep("user-variables", "Write", tab, {{"ok", false}, {"user_var_manifest", QJsonArray{var("a")}}}), {}, {}},
        {"a write without variables", secondStep("user-variables", "Write", tab, {{"ok", true}}), {}, {}},
        {"outside a plan", outsidePlan, {}, {}},
        {"a step of another skill", secondStep("st-edit", "Write", tab, {{"ok", true}, {"user_var_manifest", QJsonArray{var("a")}}}), {}, {}},
    };
    // One instance serves the whole table, so a row would also fail if the hook carried variables
    // over from the row before.
    UserVarManifestArtifactHook hook;
    EXPECT_EQ(hook.phase(), PostToolUse);
    // Each row is copied because the table is const and the hook gets a context it may change.
    for (ArtifactCase c : cases) {
        SCOPED_TRACE(c.title);
        const HookDecision decision = hook.run(c.context);
        // Even the failed write is allowed and gets no replacement text: in these rows the hook
        // records or stays silent, it does not refuse.
        EXPECT_TRUE(decision.allow);
        EXPECT_TRUE(decision.resultText.isEmpty());
        // Whole objects are compared, so an unexpected extra key fails the row. Key order does not
        // matter in a QJsonObject, but the order of variables in the array does.
        EXPECT_EQ(decision.stepArtifacts, c.stepArtifacts);
        EXPECT_EQ(decision.sharedArtifacts, c.sharedArtifacts);
    }

    // The landed table is refused to a later step through the step path gate.
    HookContext landed = cases.first().context;
    const HookDecision decision = hook.run(landed);
    HookContext later = secondStep("st-edit", "Write", tab, {});
    // Does by hand what has to happen between two steps: the decision's artifacts become those of
    // step 1, a third step is appended, and both indexes move on to it.
    later.plan.steps[1].artifacts = decision.stepArtifacts;
    later.plan.steps.append(stepOf("st-edit"));
    later.stepIndex = 2;
    later.plan.current = 2;
    // Brings the decision's shared artifacts into the plan, on behalf of step 1, which landed the
    // table. The refusal below depends on them.
    mergeHookArtifacts(later.plan, 1, decision);
    PlanStepPathGateHook gate;
    EXPECT_EQ(gate.run(later).code, "plan_address_contract_locked");
    // The contract is still in the artifacts of step 1 here. That the refusal goes away shows the
    // gate works from the shared copy.
    later.plan.sharedArtifacts = {};
    EXPECT_NE(gate.run(later).code, "plan_address_contract_locked") << "not for the contract without it";
}

// User types written through the real tools into the real user type editor.
class TypeManifest : public ProjectToolsFixture
{
protected:
    void SetUp() override
    {
        ProjectToolsFixture::SetUp();
        // The finder is set on ToolContext and not on this fixture, and it reads the project at
        // each call. The base SetUp runs first so that the fixture's project is in place.
        ToolContext::setProjectFinder([this](const QObject *) -> ProjectMag * { return project.get(); });
    }
    void TearDown() override
    {
        // The lambda holds this, and gtest makes a new fixture object for each test. Left in
        // place, the finder would point at a destroyed object, so it is emptied before the base
        // tears down.
        ToolContext::setProjectFinder({});
        ProjectToolsFixture::TearDown();
    }

    // Runs the tool before building the record, so the type is already in the editor when the hook
    // gets the context. The result is the tool's real reply, which may be a failure. With the
    // default skill the hook also locks; the tests pass "st-edit" to see it record without
    // locking.
    HookContext written(const QString &path, const QString &content, const QString &skill = "user-variables")
    {
        HookContext c;
        c.planActive = true;
        c.toolName = "Write";
        c.arguments = json({{"path", path}, {"content", content}});
        c.result = callText("Write", {{"path", path}, {"content", content}});
        c.stepSkillId = skill;
        return c;
    }

    // Asks the type editor itself, since the lock is a change in the project and not part of the
    // decision. A snapshot without the key counts as not locked.
    bool locked(const QString &name)
    {
        return dynamic_cast<UserTypeAccess *>(project->structForm)->typeSnapshotJson(name).value("locked").toBool();
    }

    // Keeps the order of the manifest, which the test of the twenty latest types relies on.
    // Artifacts without a type manifest give an empty list.
    QStringList typePaths(const QJsonObject &artifacts)
    {
        QStringList paths;
        for (const QJsonValue &type : artifacts.value("user_type_manifest").toObject().value("types").toArray())
            paths << type.toObject().value("path").toString();
        return paths;
    }

    UserTypeManifestArtifactHook hook;
};

TEST_F(TypeManifest, TheUserVariableStepLocksWhatItWrote)
{
    // One write to the folder path with two definitions. The manifest must name each type by its
    // own path, the folder followed by the type name.
    HookContext c = written("GLOBAL/UserStructForm",
                            "TYPE Pump : STRUCT\n    speed : INT;\nEND_STRUCT\nEND_TYPE\n"
                            "TYPE Valve : STRUCT\n    open : BOOL;\n    shut : BOOL;\nEND_STRUCT\nEND_TYPE");
    // Despite its name, errorOf just parses the text as JSON, here a success reply. The rest is
    // pointless without a landed write, hence ASSERT.
    ASSERT_TRUE(errorOf(c.result).value("ok").toBool()) << c.result.toStdString();
    const HookDecision decision = hook.run(c);
    EXPECT_TRUE(decision.allow);
    EXPECT_EQ(typePaths(decision.stepArtifacts), (QStringList{"GLOBAL/UserStructForm/Pump", "GLOBAL/UserStructForm/Valve"}));
    // Index 1 is Valve, as the path list above has just shown. Its two fields are open and shut.
    const QJsonObject valve = decision.stepArtifacts.value("user_type_manifest").toObject().value("types").toArray().at(1).toObject();
    EXPECT_EQ(valve.value("fields").toArray().size(), 2);
    EXPECT_EQ(valve.value("updated_by_tool").toString(), "Write");
    const QJsonObject contract{{"type_names", QJsonArray{"Pump", "Valve"}},
                               {"type_paths", QJsonArray{"GLOBAL/UserStructForm/Pump", "GLOBAL/UserStructForm/Valve"}}};
    // The same contract goes out twice: the shared copy is for the gate in later steps, the step's
    // copy stays with the step that wrote the types.
    EXPECT_EQ(decision.sharedArtifacts.value("locked_address_contract").toObject(), contract);
    EXPECT_EQ(decision.stepArtifacts.value("locked_address_contract").toObject(), contract);
    EXPECT_TRUE(locked("Pump"));
    EXPECT_TRUE(locked("Valve"));
    EXPECT_FALSE(locked("Recipe")) << "a type the write did not touch stays open";

    // The locked table refuses a later step's write through the step path gate.
    HookContext later;
    later.planActive = true;
    later.toolName = "Write";
    later.arguments = json({{"path", "GLOBAL/UserStructForm/Pump"}, {"content", "TYPE Pump : STRUCT END_STRUCT END_TYPE"}});
    later.stepSkillId = "st-edit";
    later.stepIndex = 1;
    // Places both parts of the decision directly, without mergeHookArtifacts: the step's part in
    // step 0, the shared part in the plan.
    later.plan.steps = {stepOf("user-variables", decision.stepArtifacts), stepOf("st-edit")};
    later.plan.current = 1;
    later.plan.sharedArtifacts = decision.sharedArtifacts;
    PlanStepPathGateHook gate;
    const HookDecision refused = gate.run(later);
    EXPECT_EQ(refused.code, "plan_address_contract_locked");
}

TEST_F(TypeManifest, TheManifestKeepsTheLatestTwentyTypes)
{
    HookContext first = written("GLOBAL/UserStructForm/Recipe", "TYPE Recipe : STRUCT\n    speed : INT;\nEND_STRUCT\nEND_TYPE",
                                "st-edit");
    HookDecision decision = hook.run(first);
    EXPECT_TRUE(decision.sharedArtifacts.isEmpty()) << "no contract outside the user variable step";
    EXPECT_FALSE(decision.stepArtifacts.contains("locked_address_contract"));
    EXPECT_FALSE(locked("Recipe")) << "and no lock";

    // The list starts with Recipe as its one entry. Gone0 to Gone19 make 21, so the limit of
    // twenty drops Recipe and leaves Gone0 in front.
    QJsonObject artifacts = decision.stepArtifacts;
    for (int i = 0; i < 20; ++i) {
        HookContext c;
        c.planActive = true;
        c.toolName = "StrReplace";
        c.arguments = pathArgs(QStringLiteral("GLOBAL/UserStructForm/Gone%1").arg(i));
        // These types do not exist in the project. The entry inside the result is enough for the
        // hook, which spares twenty real writes.
        c.result = json({{"ok", true},
                         {"user_type_entry", QJsonObject{{"path", QStringLiteral("GLOBAL/UserStructForm/Gone%1").arg(i)},
                                                         {"kind", "struct"}}}});
        // Feeding the last answer back is what makes the list grow; without it each round would
        // start from nothing and end with one type.
        c.stepArtifacts = artifacts;
        artifacts = hook.run(c).stepArtifacts;
    }
    QStringList paths = typePaths(artifacts);
    ASSERT_EQ(paths.size(), 20);
    EXPECT_EQ(paths.first(), "GLOBAL/UserStructForm/Gone0") << "the 21st type pushed the oldest out";

    HookContext again = written("GLOBAL/UserStructForm/Recipe", "TYPE Recipe : STRUCT\n    speed : DINT;\nEND_STRUCT\nEND_TYPE",
                                "st-edit");
    // Recipe is no longer in this list, so the write adds it as a new last entry, and one of the
    // Gone types has to leave for the size to stay at twenty.
    again.stepArtifacts = artifacts;
    paths = typePaths(hook.run(again).stepArtifacts);
    EXPECT_EQ(paths.size(), 20);
    EXPECT_EQ(paths.last(), "GLOBAL/UserStructForm/Recipe") << "a type written again moves to the end";
    EXPECT_EQ(paths.count("GLOBAL/UserStructForm/Recipe"), 1);
}

TEST_F(TypeManifest, SkipsAreLoggedWithTheirReasons)
{
    ScriptedModel logs;  // the agent logs in a folder of the test's own
    // ScriptedModel is used as a plain local here, so gtest does not call its SetUp and TearDown.
    // SetUp has to come before the first hook run whose log is read.
    logs.SetUp();
    struct SkipCase
    {
        const char *reason;
        bool planActive;
        QString path;
        QString result;
    };
    // Each row gives the reason that must be logged. The third uses the bare folder path, which
    // the hook accepted above when a real Write reply came with it; the fourth names a type, but
    // its result has no entry for it.
    const QVector<SkipCase> cases{
        {"plan_not_active", false, "GLOBAL/UserStructForm/Recipe", json({{"ok", true}})},
        {"tool_result_not_ok", true, "GLOBAL/UserStructForm/Recipe", json({{"ok", false}})},
        {"path_not_user_type_definition", true, "GLOBAL/UserStructForm", json({{"ok", true}})},
        {"user_type_entry_empty", true, "GLOBAL/UserEnumForm/Nowhere", json({{"ok", true}})},
    };
    for (const SkipCase &s : cases) {
        SCOPED_TRACE(s.reason);
        HookContext c;
        c.planActive = s.planActive;
        // Lower case on purpose: the tool must be recognised all the same for these reasons to be
        // logged.
        c.toolName = "write";
        c.arguments = pathArgs(s.path);
        c.result = s.result;
        c.stepSkillId = "user-variables";
        const HookDecision decision = hook.run(c);
        EXPECT_TRUE(decision.stepArtifacts.isEmpty());
        EXPECT_TRUE(decision.sharedArtifacts.isEmpty());
        // The log text grows over the loop, but each row has its own reason, so an earlier line
        // cannot satisfy a later row. The first arg call fills %1 and %2 in one pass, the second
        // fills %3.
        EXPECT_TRUE(logs.everyLogText().contains(QStringLiteral("[ManifestDiag][TypeHook] skip: %1 path=%2 planActive=%3")
                                                 .arg(s.reason, s.path)
                                                 .arg(s.planActive ? 1 : 0)))
            << logs.everyLogText().toStdString();
    }
    // Active plan, good path and good result: the tool is what leaves it unrecorded, unlike the
    // variable hook, where an EtherNet/IP Delete rewrites the list.
    HookContext deletion;
    deletion.planActive = true;
    deletion.toolName = "Delete";
    deletion.arguments = pathArgs("GLOBAL/UserStructForm/Recipe");
    deletion.result = json({{"ok", true}});
    EXPECT_TRUE(hook.run(deletion).stepArtifacts.isEmpty()) << "a Delete records nothing";
    // Reached even after a failed check, because the checks above are EXPECT; an ASSERT would
    // return from the test before this cleanup.
    logs.TearDown();
}

} // namespace
