// The diagnosis road as the model takes it, on the real QuorvantisSIM started
// by the IDE's simulation start: the environment, the call paths, a snapshot
// of the open instance monitor, a confirmed force, a breakpoint the PLC halts
// at, and the report kept in the session file.
#include "ProjectToolsFixture.h"

#include <agent/session/AgentSession.h>
#include <frames/commands/ProjectPartCommands.h>
#include <frames/tests/ModalAnswerer.h>
#include <online/debug/BreakpointManager.h>
#include <online/debug/tests/LadderNetworks.h>
#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/FBVarMonitorForm.h>
#include <project/SubsManager.h>
#include <project/tests/OnlineTestSupport.h>

#include <QComboBox>
#include <QFile>

#include <PrintQt.h>

namespace {

// The test needs real editors and a working breakpoint manager because it builds and runs the
// blocks. The helpers send model commands, draw the calls to AxisCtrl and read rows out of a
// snapshot.
class DiagnosisRoad : public ProjectToolsFixture
{
protected:
    void beforePlc() override
    {
        BreakpointManager::install();
        registerLadderEditor();
        registerStEditor();
    }
    void TearDown() override
    {
        // The base teardown runs while the debugger factory is still registered. Unregistering it
        // afterwards keeps this process-wide hook from reaching later tests.
        ProjectToolsFixture::TearDown();
        IdeCommands::makePlcDebugger.unregister();
    }

    QJsonObject command(const char *action, QJsonObject arguments = {})
    {
        // The arguments come in by value, so a caller can pass the same object to several commands
        // without finding an "action" key in it.
        arguments.insert("action", action);
        return call("Command", arguments);
    }

    // A box of AxisCtrl in a network of Main: a on D<in>, b on D<in + 1>.
    void callAxis(ProgramEditorFrame *axis, int network, const QString &instance, int in)
    {
        auto *box = new CallBoxCell(0, 1, 0, 3, 2);
        box->userFunInfo->funpath = axis->fullPath(true);
        box->userFunInfo->instname = instance;
        // The ports are built from the variables of the block, so the pins exist only after this
        // call and the loop that names their operands has to follow it. Every pin other than a
        // gets in + 1, which fits a block with exactly two pins: with in = 2, a reads D2 and b
        // writes D3.
        box->rebuildPorts(axis->variables());
        for (const PortPtr &pin : box->allPortItems())
            pin->Refvar = QStringLiteral("D%1").arg(pin->name == QLatin1String("a") ? in : in + 1);
        auto *contact = new LdCell(0, 0);
        contact->setOperands({QStringLiteral("SM0")});
        // A failed ASSERT in a helper leaves only the helper. The test itself goes on, and a
        // missing network shows up later as a missing call path.
        ASSERT_TRUE(rung(ladderOf(plc->mainFrame()), network, {contact, box}));
    }

    static QString valueOf(const QJsonArray &rows, const char *name)
    {
        for (const QJsonValue &row : rows)
            if (row.toObject().value("name") == QLatin1String(name))
                return row.toObject().value("value").toString();
        // The marker keeps a variable that is absent from the rows apart from one whose value is
        // an empty text.
        return QStringLiteral("<none>");
    }
};

TEST_F(DiagnosisRoad, TheModelExaminesARunningSimulation)
{
    IdeSimulator simulator;
    ASSERT_TRUE(simulator.simulator.installed) << "QuorvantisSIM is built with the tests";
    StandInMainWindow window(project.get());
    // LimitFB caps its input at 50 and AxisCtrl adds 1 to the result: an input of 30 gives 31, an
    // input of 80 gives 51. The nesting matters too, since each AxisCtrl instance holds a LimitFB
    // of its own and the call paths must tell the two apart.
    ProgramEditorFrame *limit = addBlock(plc->getFBs(), "LimitFB", 1);
    ASSERT_TRUE(writeStBlock(limit, "VAR_INPUT\n    x : INT;\nEND_VAR\nVAR_OUTPUT\n    y : INT;\nEND_VAR",
                             "IF x > 50 THEN\n    y := 50;\nELSE\n    y := x;\nEND_IF;"));
    ProgramEditorFrame *axis = addBlock(plc->getFBs(), "AxisCtrl", 1);
    ASSERT_TRUE(writeStBlock(axis,
                             "VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\nEND_VAR\nVAR\n    lim : LimitFB;\nEND_VAR",
                             "lim(x := a);\nb := lim.y + 1;"));
    // The two instances use separate registers, D0 and D1 for axis1, D2 and D3 for axis2, so a
    // value put into D0 acts on axis1 alone.
    callAxis(axis, 0, "axis1", 0);
    callAxis(axis, 1, "axis2", 2);

    QStringList build;
    {
        BuildMessageCapture capture(&build, nullptr);
        ModalAnswerer answerer;
        QString error;
        // The capture and the modal answerer live only for the start. If it fails, the message
        // joins the error, the texts of the dialogs and the build output, because the cause may be
        // in any of them.
        ASSERT_TRUE(plc->startVirUvuulation(&error)) << (QStringList(error) + answerer.texts + build).join("\n").toStdString();
    }
    ASSERT_EQ(plc->runtimeMode(), 1);

    const QJsonObject environment = command("debug_runtime_env");
    EXPECT_EQ(environment.value("environment"), "simulation");
    EXPECT_TRUE(environment.value("breakpoint_apply_allowed").toBool());
    EXPECT_TRUE(environment.value("force_apply_allowed").toBool());
    // The default of true makes a missing field fail the check, so absence can't pass for a
    // refusal.
    EXPECT_FALSE(environment.value("project_mutate_allowed").toBool(true));

    QStringList callPaths;
    for (const QJsonValue &entry : command("debug_list_call_paths").value("call_paths").toArray())
        callPaths << entry.toObject().value("call_path").toString();
    EXPECT_TRUE(callPaths.contains("Main > axis1 > lim")) << callPaths.join(" | ").toStdString();
    EXPECT_TRUE(callPaths.contains("Main > axis2 > lim")) << callPaths.join(" | ").toStdString();

    // The user opens the instance monitor of LimitFB and picks the first axis.
    std::shared_ptr<userFunInfo> site;
    // Both axes contain an instance named lim, and the last match wins. Either will do, because
    // the call site only opens the monitor and the combo box then selects the axis by its text.
    for (const FunctionBlockCallPathPtr &path : plc->fbInstances)
        if (path->instanceName == QLatin1String("lim") && !path->callSites.empty())
            site = path->callSites.front();
    ASSERT_TRUE(site);
    FBVarMonitorForm *monitor = plc->fbMonitorFrame(QStringLiteral("LimitFB(FBMonitor)"));
    ASSERT_TRUE(monitor && monitor->openCallPath(site));
    // findText returns -1 for an unknown path, which clears the selection; the assertion on
    // callPathText then stops the test.
    monitor->callPathBox()->setCurrentIndex(monitor->callPathBox()->findText("Main > axis1 > lim"));
    ASSERT_EQ(monitor->callPathText(), "Main > axis1 > lim");
    // The call path is deliberately untidy, without spaces around the arrows and with an empty
    // segment. It must still resolve to Main, axis1, lim, as the call_stack check further down
    // shows.
    const QJsonObject limitPath{{"module_path", limit->fullPath(true)}, {"call_path", "Main>axis1> >lim"}};

    // Y0 stays untouched; D0 is written only with the token of the user's yes.
    const QJsonObject proposal{{"purpose", "Does the limit pass small values through?"},
                               {"items", QJsonArray{QJsonObject{{"name", "Y0"}, {"to_value", "1"}},
                                                    QJsonObject{{"name", "D0"}, {"type", "INT"}, {"to_value", "30"}}}}};
    // Without a mode the command only proposes. Y0 comes back as the single blocked item, while D0
    // stays eligible.
    const QJsonObject proposed = command("propose_force", proposal);
    ASSERT_EQ(proposed.value("blocked").toArray().size(), 1);
    EXPECT_EQ(proposed.value("blocked").toArray().first().toObject().value("reason"),
              "Physical output coil (Y0) is never force-written by the assistant.");
    QJsonObject apply = proposal;
    apply.insert("mode", "apply");
    // Asking to apply without a token must be refused; the same request goes through once the
    // token is added.
    EXPECT_EQ(command("propose_force", apply).value("error"), "confirmation_required");
    apply.insert("confirm_token", context->grantConfirmation());
    const QJsonObject applied = command("propose_force", apply);
    // The blocked Y0 is still in the request and doesn't stop D0 from being applied. The release
    // list names D0 alone, with the value to put back.
    ASSERT_TRUE(applied.value("applied").toBool()) << compactJson(applied).toStdString();
    EXPECT_EQ(applied.value("release").toArray(),
              (QJsonArray{QJsonObject{{"name", "D0"}, {"address", "D0"}, {"restore_value", "0"}}}));

    // The PLC computes with it: the link reads D1 = 31 and the monitor shows the instance's values.
    const PLC_VAR_PTR d1 = reader(plc, "D1", PLC_TypeKind::Int);
    WatchFrame watch(plc, d1);
    // The window keeps plain pointers to both frames. The watch is a local declared after the
    // window and is destroyed before it, so the list is cleared at the end of the test.
    window.open = {&watch, monitor};
    // D0 = 30 passes the limit unchanged, and AxisCtrl adds 1, so D1 reaches 31. The value arrives
    // with a later read of the link, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return d1->valueText(0) == QLatin1String("31"); })) << d1->valueText(0).toStdString();
    QJsonObject snapshot;
    // Each poll overwrites the snapshot, so the checks below look at the very answer in which y
    // was 30.
    ASSERT_TRUE(waitUntil([&] {
        snapshot = command("debug_snapshot", limitPath);
        return valueOf(snapshot.value("vars").toArray(), "y") == QLatin1String("30");
    })) << compactJson(snapshot).toStdString();
    EXPECT_EQ(snapshot.value("call_stack").toArray(), (QJsonArray{"Main", "axis1", "lim"}));
    EXPECT_EQ(valueOf(snapshot.value("vars").toArray(), "x"), "30");
    // The force sits on D0, not on the variables of the instance, so no row may be marked as
    // forced. A row without the field fails as well.
    for (const QJsonValue &row : snapshot.value("vars").toArray())
        EXPECT_FALSE(row.toObject().value("forced").toBool(true));
    EXPECT_FALSE(snapshot.value("hit").toObject().value("active").toBool(true));

    // A breakpoint on the limit's first line: the PLC halts there, and a snapshot without a module finds it.
    QJsonObject breakpoint = limitPath;
    breakpoint.insert("line", 1);
    breakpoint.insert("line_coordinate", "body");
    // Unlike a force, a breakpoint in the simulation is applied without a confirmation token.
    const QJsonObject set = command("propose_breakpoint", {{"mode", "apply"}, {"items", QJsonArray{breakpoint}}});
    ASSERT_EQ(set.value("applied").toArray().size(), 1) << compactJson(set).toStdString();
    // The snapshot must wait until the editor in the monitor shows the step line; taken earlier,
    // it could still describe a running PLC.
    ASSERT_TRUE(waitUntil([&] { return monitor->blockCopy()->editor()->currentStepLine() == 1; }));
    const QJsonObject halted = command("debug_snapshot");
    EXPECT_EQ(halted.value("module_path"), limit->fullPath(true)) << compactJson(halted).toStdString();
    EXPECT_EQ(halted.value("hit").toObject().value("active"), true);
    EXPECT_EQ(halted.value("hit").toObject().value("line"), 1);
    EXPECT_EQ(halted.value("evidence_kind"), "natural_hit");

    AgentSession session;
    const QString file = temp.path() + "/chat.json";
    session.setStorageFile(file);
    // The context holds a plain pointer to this local session, so it has to be reset before the
    // session goes out of scope.
    context->agentSession = &session;
    ASSERT_TRUE(command("submit_diagnosis_report", {{"report", QJsonObject{{"version", "1"},
                                                                           {"intent", "current_hit"},
                                                                           {"verdict", "aligned"},
                                                                           {"forced", true}}}})
                    .value("ok")
                    .toBool());
    // Reading the file back, instead of asking the session, proves that the report was really
    // written to storage.
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(saved.readAll()).object().value("latest_diagnosis_report").toObject();
    EXPECT_EQ(stored.value("intent"), "current_hit");
    EXPECT_EQ(stored.value("forced"), true);
    context->agentSession = nullptr;

    // The same PLC reached as a device: forcing stays with the user, even with a fresh token.
    plc->simulating = false;
    ASSERT_EQ(plc->runtimeMode(), 2);
    // A new token rules out a missing or used confirmation as the reason for the refusal.
    apply.insert("confirm_token", context->grantConfirmation());
    const QJsonObject online = command("propose_force", apply);
    EXPECT_EQ(online.value("error"), "online_force_forbidden");
    EXPECT_TRUE(online.value("hand_operation_required").toBool());
    plc->simulating = true;
    window.open.clear();
    plc->onPLCCloseConnest(false);
}

} // namespace
