// The diagnosis actions of the Command tool over PLC_0, without a running PLC
// unless a case says so: target choice, call paths, snapshots, breakpoint
// lines and conditions, the force whitelist and the diagnosis report.
#include "ProjectToolsFixture.h"

#include <agent/session/AgentSession.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/TestProgramEditor.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <QFile>

#include <PrintQt.h>

namespace {

// The helpers put the project into the state that a build, a connection or an open monitor would
// leave, so the actions can be tested without any of these.
class DiagnosisActions : public ProjectToolsFixture
{
protected:
    // The arguments are a copy, so adding the action does not change the caller's object.
    QJsonObject command(const char *action, QJsonObject arguments = {})
    {
        arguments.insert("action", action);
        return call("Command", arguments);
    }

    // The PLC flagged as connected without a link: what the actions read of a running PLC.
    struct Running
    {
        // Sets the flags for the rest of the enclosing scope; whatever is called before the object
        // is declared still sees an idle PLC.
        Running(PLC_Project *plc, bool simulating) : plc(plc)
        {
            plc->online = true;
            plc->simulating = simulating;
        }
        // Also runs when an ASSERT leaves the test early. Both flags go to false, not back to
        // earlier values, so two of these should not be nested.
        ~Running()
        {
            plc->online = false;
            plc->simulating = false;
        }
        PLC_Project *plc;
    };

    // Adds one call record to the PLC's build result. Chain and instance together form the call
    // path: {"Main"} and "m0" are shown as "Main > m0".
    FunctionBlockCallPathPtr compiledCall(const QString &block, const QStringList &chain, const QString &instance)
    {
        auto call = std::make_shared<FunctionBlockCallPath>();
        call->blockPath = block;
        call->callChain = chain;
        call->instanceName = instance;
        plc->fbInstances.push_back(call);
        return call;
    }

    // The cast relies on the fixture giving the main program a test editor, whose monitor list,
    // steps and breakpoints the tests set and read.
    TestProgramEditor *mainEditor() { return static_cast<TestProgramEditor *>(plc->mainFrame()->editor()); }
};

TEST_F(DiagnosisActions, TheTargetPlcIsNamedExactlyWhenThereAreSeveral)
{
    EXPECT_EQ(command("debug_list_call_paths").value("plc_name"), "PLC_0") << "one PLC needs no name";
    // With a second PLC the name becomes mandatory, and the hint lists the choices.
    addPlc(*project, QStringLiteral("PLC_1"));
    const QJsonObject missing = command("debug_snapshot");
    EXPECT_EQ(missing.value("error"), "missing_plc_name");
    EXPECT_EQ(missing.value("hint"), "Available PLCs: PLC_0, PLC_1");
    EXPECT_EQ(missing.value("action"), "debug_snapshot");
    // Unlike action names, PLC names are compared with case, so "plc_0" is not PLC_0.
    const QJsonObject variant = command("propose_force", {{"plc_name", "plc_0"}});
    EXPECT_EQ(variant.value("error"), "plc_not_found");
    EXPECT_EQ(variant.value("message"), "PLC \"plc_0\" was not found in this project.");
}

TEST_F(DiagnosisActions, TheRuntimeEnvironmentFollowsTheRuntimeMode)
{
    const QJsonObject idle = command("debug_runtime_env");
    EXPECT_EQ(idle.value("environment"), "idle");
    // Flags expected to be false are read with a default of true, so a missing flag fails the
    // test.
    EXPECT_FALSE(idle.value("force_apply_allowed").toBool(true));
    EXPECT_TRUE(idle.value("project_mutate_allowed").toBool());
    EXPECT_TRUE(idle.value("note").toString().endsWith("ask_user(offer_runtime_connect=true, plc_name=PLC_0)."));
    // From here on the PLC counts as online but not simulating: breakpoints may not be applied and
    // the project may not be changed.
    Running online(plc, false);
    const QJsonObject connected = command("debug_runtime_env");
    EXPECT_EQ(connected.value("environment"), "online");
    EXPECT_FALSE(connected.value("breakpoint_apply_allowed").toBool(true));
    EXPECT_FALSE(connected.value("project_mutate_allowed").toBool(true));
    EXPECT_TRUE(connected.value("note").toString().startsWith("Online connection is active on PLC_0."));
}

TEST_F(DiagnosisActions, CallPathsComeFromTheLastBuild)
{
    // Before any build only the main program is known, as its own single call path.
    const QJsonArray unbuilt = command("debug_list_call_paths").value("call_paths").toArray();
    ASSERT_EQ(unbuilt.size(), 1);
    EXPECT_EQ(unbuilt.first().toObject(), (QJsonObject{{"module_path", plc->mainFrame()->fullPath(true)},
                                                       {"call_path", "Main"},
                                                       {"inst_name", "Main"},
                                                       {"pou_kind", "PROGRAM"}}));
    // A block that exists but has no call records is reported as not found, and the hint names the
    // missing build as the reason.
    const QJsonObject notBuilt = command("debug_list_call_paths", {{"module_path", "PLC_0/FB/Motor"}});
    EXPECT_EQ(notBuilt.value("error"), "module_not_found");
    EXPECT_TRUE(notBuilt.value("hint").toString().endsWith("FB/FC call paths only exist after the project has been compiled."));

    // Together with the main program this makes 46 paths, above the limit of 40.
    for (int i = 0; i < 45; ++i)
        compiledCall("PLC_0/FB/Motor", {"Main"}, QStringLiteral("m%1").arg(i));
    const QJsonObject all = command("debug_list_call_paths");
    EXPECT_EQ(all.value("call_paths").toArray().size(), 40);
    EXPECT_TRUE(all.value("truncated").toBool());
    // The main program stays first, so the first block instance is at index 1.
    EXPECT_EQ(all.value("call_paths").toArray().at(1).toObject().value("call_path"), "Main > m0");
    // The main program is found by name without regard to case, and the instances it calls are not
    // counted as its paths.
    const QJsonObject main = command("debug_list_call_paths", {{"module_path", "MAIN"}});
    EXPECT_EQ(main.value("call_paths").toArray().size(), 1) << "the main program alone";
}

TEST_F(DiagnosisActions, SnapshotsNeedARunningPlcAndAMonitoredInstance)
{
    // Main is a valid target, so only the idle PLC can be the reason for the refusal.
    EXPECT_EQ(command("debug_snapshot", {{"module_path", "Main"}}).value("error"), "not_running");
    // Two instances of one block, so that the block's path alone does not say which one is meant.
    compiledCall("PLC_0/FB/Motor", {"Main"}, "m1");
    compiledCall("PLC_0/FB/Motor", {"Main"}, "m2");
    Running simulation(plc, true);
    // The call path is tidied before the comparison: extra spaces and the empty part between the
    // two signs vanish, leaving "Main > m2". The instance is then found, but nothing of it is
    // monitored, so both instances are offered as candidates.
    const QJsonObject unmonitored =
        command("debug_snapshot", {{"module_path", "PLC_0/FB/Motor"}, {"call_path", "Main>  >m2"}});
    EXPECT_EQ(unmonitored.value("error"), "not_monitored");
    EXPECT_EQ(unmonitored.value("call_path"), "Main > m2");
    EXPECT_EQ(unmonitored.value("candidates").toArray().size(), 2);
    EXPECT_EQ(command("debug_snapshot", {{"module_path", "PLC_0/FB/Motor"}}).value("error"), "call_path_ambiguous");
    EXPECT_EQ(command("debug_snapshot").value("error"), "module_path_required");

    // 100 monitored variables against a limit of 80, and only v0 gets an address, to show that the
    // field is left out for the others.
    for (int i = 0; i < 100; ++i) {
        auto var = std::make_shared<PLC_Var>(plc, QStringLiteral("v%1").arg(i), PLC_DataType(PLC_TypeKind::Int));
        if (i == 0)
            var->setAddress("D0");
        mainEditor()->monitored.push_back(var);
    }
    // Module path and mode are both accepted in another case. This mode leaves out the breakpoint
    // hit and the kind of evidence.
    const QJsonObject snapshot = command("debug_snapshot", {{"module_path", "main"}, {"mode", "Monitor_Only"}});
    ASSERT_TRUE(snapshot.value("ok").toBool()) << compactJson(snapshot).toStdString();
    EXPECT_EQ(snapshot.value("vars").toArray().size(), 80);
    EXPECT_TRUE(snapshot.value("truncated").toBool());
    EXPECT_FALSE(snapshot.contains("hit"));
    EXPECT_FALSE(snapshot.contains("evidence_kind"));
    EXPECT_EQ(snapshot.value("call_stack").toArray(), QJsonArray{"Main"});
    EXPECT_EQ(snapshot.value("vars").toArray().first().toObject(),
              (QJsonObject{{"name", "v0"}, {"type", "INT"}, {"value", "0"}, {"forced", false}, {"address", "D0"}}));
    EXPECT_FALSE(snapshot.value("vars").toArray().at(1).toObject().contains("address"));

    // Names are compared whole and without regard to case: "V7" finds v7 but not v70 to v79, and
    // the blank entry is ignored.
    const QJsonObject filtered = command("debug_snapshot", {{"module_path", "Main"}, {"include_vars", QJsonArray{"V7", " "}}});
    EXPECT_EQ(filtered.value("vars").toArray().size(), 1);
    // Without a breakpoint hit the object is still there, inactive and with line -1.
    EXPECT_EQ(filtered.value("hit").toObject(),
              (QJsonObject{{"active", false}, {"file", plc->mainFrame()->fullPath(true)}, {"line", -1}, {"pou", "PROGRAM"}}));
    mainEditor()->monitored.clear();
    EXPECT_TRUE(command("debug_snapshot", {{"module_path", "Main"}}).value("hint").toString().startsWith("No monitored variables"));
}

TEST_F(DiagnosisActions, BreakpointLinesAndConditions)
{
    ProgramEditorFrame *st = addBlock(plc->getFBs(), "Axis", 1);
    static_cast<TestProgramEditor *>(st->editor())->bodyStart = 9;
    const QString axis = st->fullPath(true);
    // The line is a QJsonValue so that a case can also pass it as text.
    const auto item = [&](QJsonValue line, const char *coordinate) {
        return QJsonObject{{"module_path", axis}, {"line", line}, {"line_coordinate", coordinate}};
    };
    // Five items are sent but only the first three are kept, so the two "body" items never appear
    // in the answer.
    const QJsonObject proposed = command(
        "propose_breakpoint",
        {{"items", QJsonArray{item(12, "Read"), item(5, "merged"), item(4, "sideways"), item("4", "body"), item(1, "body")}}});
    ASSERT_TRUE(proposed.value("ok").toBool()) << compactJson(proposed).toStdString();
    const QJsonArray proposals = proposed.value("proposals").toArray();
    ASSERT_EQ(proposals.size(), 3);
    EXPECT_TRUE(proposed.value("truncated").toBool());
    EXPECT_EQ(proposed.value("truncation_note"),
              "Only the first 3 breakpoint proposals are kept; pick the most discriminating ones.");
    EXPECT_EQ(proposals.at(0).toObject().value("line"), 4);
    EXPECT_EQ(proposals.at(0).toObject().value("line_coordinate"), "body");
    EXPECT_EQ(proposals.at(0).toObject().value("line_coordinate_resolved"), "merged");
    EXPECT_EQ(proposals.at(1).toObject().value("error"), "line_in_var_section");
    EXPECT_TRUE(proposals.at(1).toObject().value("message").toString().endsWith("body_start_line=9."));
    EXPECT_EQ(proposals.at(2).toObject().value("error"), "invalid_line_coordinate");

    // Applying needs a simulation; the refusal still carries the checked proposal.
    const QJsonObject idle = command("propose_breakpoint", {{"mode", "apply"}, {"items", QJsonArray{item(12, "merged")}}});
    EXPECT_EQ(idle.value("error"), "apply_requires_simulation");
    EXPECT_EQ(idle.value("proposals").toArray().size(), 1);

    // Applied in simulation: a line with a compiled step takes the breakpoint with its condition.
    mainEditor()->steps = {2};
    Running simulation(plc, true);
    struct Case
    {
        const char *condition;
        const char *error;
        // The operator code the editor must receive, used only for conditions that are accepted.
        int code;
        const char *variable;
        const char *value;
    };
    // "x >= 5" is split into x, code 5 and "5", so the two-character operator must not be taken
    // for ">" alone. Spaces around the operator are optional, and a condition without a left or
    // right operand is refused.
    const Case cases[] = {{"x >= 5", nullptr, 5, "x", "5"}, {"x=5", nullptr, 1, "x", "5"}, {"a<>b", nullptr, 2, "a", "b"},
                          {">= 5", "invalid_condition", 0, "", ""}, {"x >", "invalid_condition", 0, "", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition);
        // Emptied for each case, so the size and emptiness checks below concern this case alone.
        mainEditor()->breakpoints.clear();
        const QJsonObject answer = command(
            "propose_breakpoint",
            {{"mode", "apply"}, {"items", QJsonArray{QJsonObject{{"module_path", "Main"}, {"line", 2}, {"condition", c.condition}}}}});
        // A faulty condition drops the whole breakpoint; it is not set without its condition.
        if (c.error) {
            EXPECT_EQ(answer.value("error"), "nothing_applied");
            EXPECT_EQ(answer.value("skipped").toArray().first().toObject().value("error"), c.error);
            EXPECT_TRUE(mainEditor()->breakpoints.isEmpty());
            continue;
        }
        ASSERT_TRUE(answer.value("ok").toBool()) << compactJson(answer).toStdString();
        ASSERT_EQ(mainEditor()->breakpoints.size(), 1);
        const BreakpointEntry &set = mainEditor()->breakpoints.first();
        EXPECT_EQ(set.line, 2);
        EXPECT_EQ(set.conditionOperator, c.code);
        EXPECT_EQ(set.leftOperand, c.variable);
        EXPECT_EQ(set.rightOperand, c.value);
    }
    const QJsonObject refused = command(
        "propose_breakpoint", {{"mode", "apply"}, {"items", QJsonArray{QJsonObject{{"module_path", "Main"}, {"line", 3}}}}});
    EXPECT_EQ(refused.value("skipped").toArray().first().toObject().value("error"), "invalid_location");
}

TEST_F(DiagnosisActions, ForceItemsPassTheWhitelistAndApplyNeedsTheUsersToken)
{
    // Without an address the item has only a name, and the operand is then read from that name.
    const auto force = [](const char *name, const char *address = nullptr) {
        QJsonObject item{{"name", name}, {"to_value", "1"}};
        if (address)
            item.insert("address", address);
        return item;
    };
    // The first eight items are checked and M9 as the ninth is dropped. "q3" shows that case does
    // not matter and that Q counts as an output like Y; "Valve" has a harmless name but is judged
    // by its address Y1.
    const QJsonArray items{force("Y0"),   force("q3"),   force("Valve", "Y1"), force("D100"), force("SM8"),
                           force("X7"),   force("T5"),   force("Pump2"),       force("M9")};
    const QJsonObject proposed = command("propose_force", {{"purpose", "Is the limit reached?"}, {"items", items}});
    ASSERT_TRUE(proposed.value("ok").toBool()) << compactJson(proposed).toStdString();
    EXPECT_TRUE(proposed.value("hand_operation_required").toBool());
    QStringList blocked;
    for (const QJsonValue &entry : proposed.value("blocked").toArray())
        blocked << entry.toObject().value("name").toString() + ": " + entry.toObject().value("reason").toString();
    // Reasons quote the operand as it was given, except for the area, which is the leading letters
    // in upper case: "Pump2" becomes "PUMP".
    EXPECT_EQ(blocked, QStringList({"Y0: Physical output coil (Y0) is never force-written by the assistant.",
                                    "q3: Physical output coil (q3) is never force-written by the assistant.",
                                    "Valve: Physical output coil (Y1) is never force-written by the assistant.",
                                    "T5: Operand area \"T\" is not on the force whitelist; treated as forbidden.",
                                    "Pump2: Operand area \"PUMP\" is not on the force whitelist; treated as forbidden."}));
    const QJsonArray allowed = proposed.value("experiment").toObject().value("force_list").toArray();
    EXPECT_EQ(allowed.size(), 3) << "D100, SM8 and X7; the ninth item is dropped";

    // With the simulation running, the confirmation token is what decides about applying.
    Running simulation(plc, true);
    const QJsonObject apply{{"purpose", "p"}, {"mode", "apply"}, {"items", QJsonArray{force("D100")}}};
    // JSON objects are values, so the two variants do not affect each other. A made-up token
    // counts as none.
    QJsonObject invented = apply;
    invented.insert("confirm_token", "yes");
    EXPECT_EQ(command("propose_force", invented).value("error"), "confirmation_required");
    QJsonObject confirmed = apply;
    // The token comes from the context, as it would after the user agreed, and not from the
    // arguments of an earlier answer.
    confirmed.insert("confirm_token", context->grantConfirmation());
    // Replaces the valid item by one that passes the whitelist but whose value does not fit the
    // type, so the failure comes after the token was accepted.
    confirmed.insert("items", QJsonArray{QJsonObject{{"name", "D100"}, {"to_value", "abc"}}});
    const QJsonObject unparsed = command("propose_force", confirmed);
    EXPECT_EQ(unparsed.value("error"), "nothing_applied");
    EXPECT_EQ(unparsed.value("skipped").toArray().first().toObject().value("message"),
              "Cannot parse value \"abc\" for type INT.")
        << compactJson(unparsed).toStdString();
    // A token is good for one attempt, even one in which nothing was written.
    EXPECT_EQ(command("propose_force", confirmed).value("error"), "confirmation_required") << "the token was spent";
}

TEST_F(DiagnosisActions, TheReportIsCheckedAndKeptInTheSessionFile)
{
    AgentSession session;
    const QString file = temp.path() + "/session.json";
    session.setStorageFile(file);
    // The context holds a plain pointer, so the session must outlive its use there.
    context->agentSession = &session;
    // The version is the number 1 here, while the reports accepted below carry the string "1".
    EXPECT_EQ(command("submit_diagnosis_report",
                      {{"report", QJsonObject{{"version", 1}, {"intent", "alignment"}, {"verdict", "aligned"}}}})
                  .value("error"),
              "invalid_report");
    // The fields may also stand directly beside the action instead of under "report". An intent
    // that is not a string is stored as empty text.
    const QJsonObject first = command("submit_diagnosis_report", {{"version", "1"},
                                                                  {"intent", QJsonObject{}},
                                                                  {"verdict", "mismatch"},
                                                                  {"source_changed", true}});
    EXPECT_TRUE(first.value("stored").toBool()) << compactJson(first).toStdString();
    EXPECT_EQ(first.value("intent"), "");
    // The report cannot claim changes by itself: true was sent and false is stored, and "forced"
    // is filled in although it was not sent. The action name is not part of the stored report.
    EXPECT_EQ(session.latestDiagnosisReport().value("source_changed"), false);
    EXPECT_EQ(session.latestDiagnosisReport().value("forced"), false);
    EXPECT_FALSE(session.latestDiagnosisReport().contains("action"));
    // Stored second, this report becomes the latest one.
    ASSERT_TRUE(command("submit_diagnosis_report",
                        {{"report", QJsonObject{{"version", "1"}, {"intent", "runtime_ops"}, {"verdict", "aligned"}}}})
                    .value("ok")
                    .toBool());
    // A second session reads the file without any explicit save in between, so submitting the
    // report must have written it.
    AgentSession reloaded;
    reloaded.setStorageFile(file);
    ASSERT_TRUE(reloaded.load());
    EXPECT_EQ(reloaded.latestDiagnosisReport().value("intent"), "runtime_ops");
    // Detached while the session still exists; the same call then shows the answer without a
    // session.
    context->agentSession = nullptr;
    EXPECT_EQ(command("submit_diagnosis_report", {{"version", "1"}, {"intent", "a"}, {"verdict", "b"}}).value("error"),
              "no_session");
}

} // namespace
