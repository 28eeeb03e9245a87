// The instance monitor frame against a real project whose ladder blocks call
// each other: loading a call site, its call paths, binding and writes, and
// stepping through the instance with a recording breakpoint manager.
#include "LadderNetworks.h"

#include <frames/commands/LadderPanelCommands.h>
#include <frames/commands/ProjectPartCommands.h>
#include <project/tests/ProjectFixture.h>

#include <plcmodel/BuildMessage.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/Screenshot.h>
#include <ladder/LDScene.h>
#include <ladder/UserFunc_Element.h>
#include <plcmodel/PLC_TypeKind.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/tests/LinkTestPeer.h>
#include <project/FBVarMonitorForm.h>
#include <project/PLC_Project.h>
#include <project/PlcDebugger.h>
#include <project/SubsManager.h>

#include <online/trend/VarMonCurveDialog.h>
#include <variables/tables/FBVarTreeModel.h>
#include <variables/tables/FBVarTreeView.h>
#include <variables/panel/LadderVarPanelForm.h>
#include <variables/tables/VarTreeOps.h>

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

#include <PrintQt.h>

#include <algorithm>

namespace K = PLC_TypeKind;

namespace {

// What the monitor frame asks of the breakpoint manager.
struct RecordingDebugger : PlcDebugger
{
    // Replaces the list stored under the key, so an empty list leaves the key in place. That
    // differs from removeFrameBreakpoints, which notes the key in removed and does not touch
    // lists.
    void setFrameBreakpoints(const QString &key, const QList<BreakpointEntry> &list) override { lists[key] = list; }
    void removeFrameBreakpoints(const QString &key) override { removed << key; }
    void stepOver(const QList<BreakpointEntry> &targets) override { stepOvers << targets; }
    void stepOut(const BreakpointEntry &entry) override { stepOuts << entry; }
    void stepRun() override { ++runs; }
    void setDebugging(bool) override {}
    void forgetLink() override {}
    void onBreakpointsHit(uint) override {}
    void onNotHalted() override {}

    QMap<QString, QList<BreakpointEntry>> lists;
    QStringList removed;
    // One element per stepOver call, holding that call's whole target list, so size() counts calls
    // and not targets.
    QList<QList<BreakpointEntry>> stepOvers;
    QList<BreakpointEntry> stepOuts;
    int runs = 0;
};

// The manager the factory in SetUp made last. Nothing in these tests deletes it; TearDown resets
// the pointer so that it does not carry over into the next test.
RecordingDebugger *recorder = nullptr;

// A search and not a fixed position, because the order of the instances in a request follows the
// project's frames.
bool contains(const std::vector<PLCMonitorInstance> &list, const PLCMonitorInstance &instance)
{
    return std::find(list.begin(), list.end(), instance) != list.end();
}

// The row of a block variable in the panel's table.
QModelIndex variableRow(FBVarTreeModel *model, const char *name)
{
    // The model has two levels: top rows are sections and the variables are their children. A name
    // found in no section gives an invalid index, so callers check isValid() before using the row.
    for (int s = 0; s < model->rowCount(); ++s) {
        const QModelIndex section = model->index(s, 0);
        for (int r = 0; r < model->rowCount(section); ++r) {
            const QModelIndex row = model->index(r, 0, section);
            if (cellDataByHeader(model, row, model->addressTitle, Qt::EditRole).toString() == QLatin1String(name))
                return row;
        }
    }
    return {};
}

// Compares the whole text, and looks at the menu's own actions without going into submenus. Gives
// null when nothing matches.
QAction *menuAction(QMenu *menu, const char *text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == QLatin1String(text))
            return action;
    }
    return nullptr;
}

PLC_VAR_PTR local(const char *name, int kind, const PLC_DataType &type)
{
    auto v = std::make_shared<PLC_Var>(nullptr, QString::fromLatin1(name), type);
    v->setKind(kind);
    return v;
}

} // namespace

// Main calls Motor (instance Motor1) and Line (Line1); Line calls Motor too (its Motor1).
class InstanceMonitorFrame : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // Registered before the base SetUp, so that whatever is created from there on gets the
        // recording manager. The assignment inside the return both keeps the pointer for the tests
        // and hands the object to the caller.
        IdeCommands::makePlcDebugger.registerHandler([](PLC_Project *) -> PlcDebugger * { return recorder = new RecordingDebugger; });
        ProjectFixture::SetUp();
        // Has to come before the first addBlock: ladderOf gives null for a block whose editor is
        // not a ldeditsForm, and fillNetwork uses the result unchecked.
        registerLadderEditor();
        project->mainWindow = &host;
        plc = addPlc(*project, QStringLiteral("PLC_0"));
        motor = addBlock(plc->getFBs(), "Motor");
        // Set before the callBox calls below, which build the pins of their boxes from these
        // variables.
        motor->setVariables({local("Run", 0, PLC_DataType(K::Bool)), local("Speed", 2, PLC_DataType(K::Int))});
        ASSERT_TRUE(fillNetwork(ladderOf(motor), 0, 10));
        ASSERT_TRUE(fillNetwork(ladderOf(motor), 1, 11));
        // The operand is upper case while the variable is "Run"; the binding test relies on this
        // difference in network 2.
        auto *run = new LdCell(0, 0);
        run->setOperands({QStringLiteral("RUN")});
        auto *move = new InstructionCell(1, 0, 3);
        move->setInstruction(QStringLiteral("MOV"));
        move->setOperands({QStringLiteral("K1"), QStringLiteral("D12")});
        ASSERT_TRUE(ladderOf(motor)->networkList().at(2)->insertCell(run));
        ASSERT_TRUE(ladderOf(motor)->networkList().at(2)->insertCell(move));
        line = addBlock(plc->getFBs(), "Line");
        ASSERT_TRUE(fillNetwork(ladderOf(line), 0, 20));
        // Motor1 is the first call inside Line and so has number 1 there, independent of the
        // numbers that Main hands out.
        lineCallsMotor = callBox(line, 1, motor, "Motor1");
        ASSERT_TRUE(fillNetwork(ladderOf(plc->mainFrame()), 0, 1));
        // The order of the calls in Main decides the numbers the tests expect: Motor1 in network 1
        // becomes 1 and Line1 in network 2 becomes 2. Swapping the two lines' networks would
        // change the expected paths.
        mainCallsMotor = callBox(plc->mainFrame(), 1, motor, "Motor1");
        mainCallsLine = callBox(plc->mainFrame(), 2, line, "Line1");
        QStringList messages;
        // Collects the build's messages while it is in scope, so that a failed build can print
        // them next to the returned text.
        BuildMessageCapture capture(&messages, nullptr);
        // The build numbers the call sites, and openCallPath refuses one without a number, so all
        // boxes must be in place by now. An empty string means success.
        const QString failure = plc->convert();
        ASSERT_TRUE(failure.isEmpty()) << (failure + messages.join("\n")).toStdString();
    }
    void TearDown() override
    {
        // Detached before the base takes the project down, so the project no longer refers to host
        // by then.
        project->mainWindow = nullptr;
        ProjectFixture::TearDown();
        // Unregistered after the base teardown, so that tests of other fixtures do not get a
        // recording manager.
        IdeCommands::makePlcDebugger.unregister();
        recorder = nullptr;
    }

    // Network `index` of the block gets "LD SM0" and a call of the block.
    std::shared_ptr<userFunInfo> callBox(ProgramEditorFrame *caller, int index, ProgramEditorFrame *called,
                                         const char *instance)
    {
        // The network must exist already; at() does not append one. Tests that need a further
        // network insert it first.
        LDEditbaseForm *network = ladderOf(caller)->networkList().at(index);
        auto *contact = new LdCell(0, 0);
        contact->setOperands({QStringLiteral("SM0")});
        auto *box = new CallBoxCell(0, 1, 0, 3, 2);
        box->userFunInfo->funpath = called->fullPath(true);
        box->userFunInfo->instname = QString::fromLatin1(instance);
        // Makes the pins from the called block's current variables. Variables set later would not
        // be on the box, and the operands below can be given only once the pins exist.
        box->rebuildPorts(called->variables());
        // Each pin gets an operand: M0 for attribute 0, which suits the BOOL Run of Motor, and
        // D100 for the rest. A block with an INT there, such as Pump further down, has its
        // operands replaced by the test.
        for (const PortPtr &pin : box->allPortItems())
            pin->Refvar = pin->varattribute == 0 ? QStringLiteral("M0") : QStringLiteral("D100");
        // EXPECT and not ASSERT, since the fatal form of gtest needs a function that returns void.
        EXPECT_TRUE(network->insertCell(contact));
        EXPECT_TRUE(network->insertCell(box));
        // This is the very object the box holds, not a copy, so what the build later stores in the
        // call site can be seen through the returned pointer.
        return box->userFunInfo;
    }

    // Opens the monitor on the call Main > Motor1. A failed open is recorded but the frame is
    // still returned, so callers' null checks catch just a missing frame. Needs the build done in
    // SetUp.
    FBVarMonitorForm *openMotor()
    {
        FBVarMonitorForm *frame = plc->fbMonitorFrame(QStringLiteral("Motor(FBMonitor)"));
        EXPECT_TRUE(frame && frame->openCallPath(mainCallsMotor));
        return frame;
    }

    // A member of the fixture and not of the project, so it outlives the project's teardown. Its
    // current field shows which frame was brought forward last.
    RecordingHost host;
    PLC_Project *plc = nullptr;
    ProgramEditorFrame *motor = nullptr;
    ProgramEditorFrame *line = nullptr;
    std::shared_ptr<userFunInfo> lineCallsMotor, mainCallsMotor, mainCallsLine;
};

TEST_F(InstanceMonitorFrame, OpensACallSiteWithItsCallPathsAndAReadOnlyCopy)
{
    ASSERT_TRUE(recorder);
    FBVarMonitorForm *frame = plc->fbMonitorFrame(QStringLiteral("Motor(FBMonitor)"));
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->openCallPath(nullptr));
    // A call site the build did not number has no instance.
    EXPECT_FALSE(frame->openCallPath(std::make_shared<userFunInfo>(*mainCallsMotor)));
    // Both refused calls must leave the frame as new: no paths offered and no ids that a monitor
    // request could pick up.
    EXPECT_TRUE(frame->isUnloaded());
    EXPECT_EQ(frame->callPathBox()->count(), 0);
    EXPECT_TRUE(frame->currentCallPathIds().empty());

    ASSERT_TRUE(frame->openCallPath(mainCallsMotor));
    EXPECT_FALSE(frame->isUnloaded());
    EXPECT_TRUE(frame->isMonitoring());
    EXPECT_FALSE(frame->isFunction());
    EXPECT_EQ(host.current, frame);
    // Motor is reached in two ways, so the box must offer both, although just one call site was
    // passed in.
    QStringList entries;
    for (int i = 0; i < frame->callPathBox()->count(); ++i)
        entries << frame->callPathBox()->itemText(i);
    EXPECT_EQ(entries, QStringList({"Main > Motor1", "Main > Line1 > Motor1"}));
    EXPECT_EQ(frame->callPathText(), QStringLiteral("Main > Motor1"));
    // The ids go from the outside in: 0 for Main, then the number of each call within its caller.
    // Motor1 is Main's call 1, which gives {0, 1}.
    EXPECT_EQ(frame->currentCallPathIds(), (std::vector<quint16>{0, 1}));
    frame->callPathBox()->setCurrentIndex(1);
    // Line1 is call 2 of Main and Motor1 is call 1 of Line, which gives {0, 2, 1}. Choosing an
    // entry in the box is enough to change the ids.
    EXPECT_EQ(frame->currentCallPathIds(), (std::vector<quint16>{0, 2, 1}));
    EXPECT_EQ(frame->pouPath(), motor->fullPath(true));
    EXPECT_FALSE(frame->storedAsWorkspaceFrame());

    // The copy: the block's name, read-only, three networks and an empty one after them.
    ProgramEditorFrame *copy = frame->blockCopy();
    ASSERT_TRUE(copy && ladderOf(copy));
    EXPECT_EQ(copy->name(), motor->name());
    EXPECT_TRUE(copy->isLocked());
    const QList<LDEditbaseForm *> &real = ladderOf(motor)->networkList();
    // A block that already ends with an empty network needs no further one, so the expected size
    // depends on the real block: three filled networks become four, while three with an empty last
    // one stay three.
    const bool realEndsEmpty = real.last()->ldScene()->elementList.isEmpty();
    EXPECT_EQ(ladderOf(copy)->networkList().size(), real.size() + (realEndsEmpty ? 0 : 1));
    EXPECT_TRUE(ladderOf(copy)->networkList().last()->ldScene()->elementList.isEmpty());
    EXPECT_EQ(frame->monitoredVars().size(), 2u);

    frame->resize(900, 420);
    saveScreenshot(frame, "debug-screenshots", "instance-monitor");
}

TEST_F(InstanceMonitorFrame, OperandsBindTheInstanceAndWritesCarryTheCallPath)
{
    FBVarMonitorForm *frame = openMotor();
    ASSERT_TRUE(frame);
    // The monitored variables keep the order of setVariables: Run at 0, Speed at 1.
    const PLC_VAR_PTR run = frame->monitoredVars().at(0);
    ASSERT_EQ(run->name(), QStringLiteral("Run"));
    // RUN names Run whatever the case.
    Element *contact = ladderOf(frame->blockCopy())->networkList().at(2)->ldScene()->elementList.first();
    ASSERT_EQ(contact->boundVars.size(), 1u);
    EXPECT_EQ(contact->boundVars.front(), run);

    QSignalSpy writes(frame, &FBVarMonitorForm::signalModfiyFBValues);
    // The value is put into the variable before the signal, because the expected record is built
    // from the variable's bytes. Emitting modfiyvalue stands in for an edit by the user.
    run->setValueBytes(QByteArray(1, 1));
    emit run->modfiyvalue(QVariant(), 1);
    ASSERT_EQ(writes.count(), 1);
    EXPECT_EQ(writes.last().at(0).toByteArray(),
              FBVarMonitorForm::fbValueWriteRecord({0, 1}, {run}));
    // The second argument is the number of variables in the record.
    EXPECT_EQ(writes.last().at(1).toInt(), 1);

    // The ST popup's bytes for a symbol: exact names only.
    emit frame->blockCopy()->signalModfiyFBvars_value(QStringLiteral("speed"), QByteArray("\x05\x00", 2));
    EXPECT_EQ(writes.count(), 1);
    // The low byte comes first: d2 04 is 0x04D2, or 1234. Besides sending the write, the frame
    // must keep the bytes in its own variable.
    emit frame->blockCopy()->signalModfiyFBvars_value(QStringLiteral("Speed"), QByteArray("\xd2\x04", 2));
    ASSERT_EQ(writes.count(), 2);
    EXPECT_EQ(frame->monitoredVars().at(1)->valueBytes(), QByteArray("\xd2\x04", 2));

    // A member access binds a temporary variable; its write sends the base whole.
    const PLC_VAR_PTR same = frame->tempVarFor(run, QStringLiteral("Run.x"));
    // The same name gives the same object again, so the count stays at one instead of growing with
    // each request.
    EXPECT_EQ(frame->tempVarFor(run, QStringLiteral("Run.x")), same);
    EXPECT_EQ(frame->tempVarCount(), 1u);

    // Off: no write leaves the frame and the temporaries are gone.
    frame->setMonitor(false);
    EXPECT_EQ(frame->tempVarCount(), 0u);
    // The slot in boundVars stays and holds null, so code that walks the bindings must expect null
    // entries after monitoring is switched off.
    EXPECT_EQ(contact->boundVars.front(), nullptr);
    // The test still holds the variable and can emit its signal; the count must stay at the two
    // writes made before.
    emit run->modfiyvalue(QVariant(), 1);
    EXPECT_EQ(writes.count(), 2);
}

// The project's monitor request names each loaded monitor's call path and the
// member variables its data fills; a change of path sends a new request.
TEST_F(InstanceMonitorFrame, TheMonitorRequestReadsEachLoadedInstanceByItsCallPath)
{
    FBVarMonitorForm *motorMonitor = openMotor();
    ASSERT_TRUE(motorMonitor);
    FBVarMonitorForm *lineMonitor = plc->fbMonitorFrame(QStringLiteral("Line(FBMonitor)"));
    ASSERT_TRUE(lineMonitor && lineMonitor->openCallPath(mainCallsLine));
    // Never opened, and opened on a call site the build did not number: not read.
    ASSERT_TRUE(plc->fbMonitorFrame(QStringLiteral("Idle(FBMonitor)")));
    FBVarMonitorForm *stale = plc->fbMonitorFrame(QStringLiteral("Stale(FBMonitor)"));
    ASSERT_TRUE(stale);
    EXPECT_FALSE(stale->openCallPath(std::make_shared<userFunInfo>(*mainCallsMotor)));

    LinkTestPeer peer;
    PLCEthConnect link("127.0.0.1", peer.port());
    // The link talks to a peer inside the test, so no controller is needed.
    plc->activeLink = &link;
    QSignalSpy sent(plc, &PLC_Project::updataMonitorBuf);
    // Reads the request afresh at each call and sorts the paths, so the comparisons do not depend
    // on the order of the frames.
    const auto paths = [this] {
        std::vector<std::vector<quint16>> ids;
        for (const PLCMonitorInstance &instance : plc->monitorRequest().fbInstances)
            ids.push_back(instance.callPath);
        std::sort(ids.begin(), ids.end()); // the frames' order is the project's
        return ids;
    };
    plc->rebuildMonitorRequest();
    ASSERT_EQ(sent.count(), 1);
    // Four monitor frames exist by now, but just the two with a loaded instance show up: Motor at
    // {0, 1} and Line at {0, 2}.
    EXPECT_EQ(paths(), (std::vector<std::vector<quint16>>{{0, 1}, {0, 2}}));
    EXPECT_TRUE(plc->monitorRequest().fcInstances.empty());
    EXPECT_TRUE(contains(plc->monitorRequest().fbInstances, {{0, 1}, motorMonitor->monitoredVars()}));
    // The signal must carry the same content as the stored request, so the Line instance is looked
    // up in the argument this time.
    EXPECT_TRUE(contains(sent.last().at(0).value<PLCMonitorVariants>().fbInstances,
                         {{0, 2}, lineMonitor->monitoredVars()}));

    // Unchanged: nothing is sent. Another instance of Motor: its path is read instead.
    plc->rebuildMonitorRequest();
    EXPECT_EQ(sent.count(), 1);
    motorMonitor->callPathBox()->setCurrentIndex(1);
    plc->rebuildMonitorRequest();
    EXPECT_EQ(sent.count(), 2);
    // Motor has moved from {0, 1} to {0, 2, 1}. In sorted order {0, 2} comes first, because a path
    // that is the beginning of another sorts before it.
    EXPECT_EQ(paths(), (std::vector<std::vector<quint16>>{{0, 2}, {0, 2, 1}}));
    // A deleted monitor is no longer read.
    delete lineMonitor;
    plc->rebuildMonitorRequest();
    EXPECT_EQ(sent.count(), 3);
    EXPECT_EQ(paths(), (std::vector<std::vector<quint16>>{{0, 2, 1}}));
    // The link is a local and is gone before TearDown runs, so the project must let go of it here.
    plc->activeLink = nullptr;
}

TEST_F(InstanceMonitorFrame, SteppingGoesToTheManagerWithTheRealBlocksSteps)
{
    FBVarMonitorForm *frame = openMotor();
    ASSERT_TRUE(frame && recorder);
    ldeditsForm *copy = ladderOf(frame->blockCopy());
    // The monitor frame's own path, not the block's. It is copied now because the last check needs
    // it after the frame has been deleted.
    const QString key = frame->fullPath(true);

    // A breakpoint in the copy names the real block and carries the call path.
    toggleBreakpoint(copy, 1, true);
    // The index given to toggleBreakpoint counts from 0, whereas showStepMarker below counts
    // networks from 1.
    ASSERT_EQ(recorder->lists.value(key).size(), 1);
    const BreakpointEntry entry = recorder->lists.value(key).first();
    EXPECT_EQ(entry.programName, motor->fullPath(true));
    EXPECT_EQ(entry.path, key);
    EXPECT_EQ(entry.frame, frame->blockCopy());
    EXPECT_EQ(entry.leftPath, QList<quint16>({0, 1}));
    EXPECT_EQ(entry.rightPath, entry.leftPath);
    toggleBreakpoint(copy, 1, false);
    EXPECT_TRUE(recorder->lists.value(key).isEmpty());
    // value() also gives an empty list for a key that is not there, so this check is what shows
    // that the frame sent an empty list and did not drop the key.
    EXPECT_TRUE(recorder->lists.contains(key));

    // Step over from network 1 goes to network 2 of the real block.
    copy->showStepMarker(1);
    frame->onMonitorStepOver();
    ASSERT_EQ(recorder->stepOvers.size(), 1);
    ASSERT_FALSE(recorder->stepOvers.last().isEmpty());
    EXPECT_EQ(recorder->stepOvers.last().first().programName, motor->fullPath(true));
    // The marker is taken away as soon as the step is handed over; -1 means that no network is
    // marked.
    EXPECT_EQ(copy->currentStepLine(), -1);

    struct Case
    {
        const char *name;
        int path;
        QString program;  // where the step out continues
        QString frame;
    } cases[] = {
        {"Main > Motor1 steps out into Main", 0, QStringLiteral("Main"), plc->mainFrame()->fullPath(true)},
        {"Main > Line1 > Motor1 into the monitor of Line", 1, line->fullPath(true),
         QStringLiteral("PLC_0/Line(FBMonitor)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        frame->callPathBox()->setCurrentIndex(c.path);
        // Cleared for each case, so that size() and first() speak of this step alone.
        recorder->stepOuts.clear();
        // Step over at the copy's empty last network is a step out.
        copy->showStepMarker(copy->networkList().size());
        frame->onMonitorStepOver();
        ASSERT_EQ(recorder->stepOuts.size(), 1);
        EXPECT_EQ(recorder->stepOuts.first().programName, c.program);
        EXPECT_EQ(recorder->stepOuts.first().path, c.frame);
        // The step out must name a network in the caller, and those count from 1.
        EXPECT_GT(recorder->stepOuts.first().line, 0);
    }
    // The test has not opened this monitor itself: the step out of the second case did, because
    // the caller there is Line and not Main. Its path is Motor's without the last call.
    auto *lineMonitor = qobject_cast<FBVarMonitorForm *>(plc->findSimpleFrame(QStringLiteral("Line(FBMonitor)")));
    ASSERT_TRUE(lineMonitor);
    EXPECT_TRUE(lineMonitor->isMonitoring());
    EXPECT_EQ(lineMonitor->callPathText(), QStringLiteral("Main > Line1"));
    EXPECT_EQ(host.current, lineMonitor);

    frame->onMonitorStepRun();
    EXPECT_EQ(recorder->runs, 1);

    // Going away takes the frame's breakpoints with it.
    delete frame;
    EXPECT_TRUE(recorder->removed.contains(key));
}

// The block copy's variable panel is the instance's modify table: ticked rows
// are written in one record, "Select all" ticks every row, the context menu's
// "Apply Modify Value" writes the selected row. The block has INT a and b.
void checkModifyTable(FBVarMonitorForm *frame, FBVarEditForm *panel)
{
    FBVarTreeModel *model = panel->model();
    FBVarTreeView *table = panel->tableView();
    ASSERT_TRUE(model->monitorMode);
    EXPECT_GE(findHeaderColumn(model, QStringLiteral("Modify Value")), 0);
    // The copy is read-only, its modify table is not.
    EXPECT_NE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    const std::vector<PLC_VAR_PTR> vars = frame->monitoredVars();
    ASSERT_EQ(vars.size(), 2u);
    // The variables the frame writes are those the monitor reads.
    std::vector<PLC_VAR_PTR> read;
    // Compared by pointer below, so the monitor has to fill the very objects that the table
    // writes, not others of the same name.
    frame->collectMonitorVars(read);
    for (const PLC_VAR_PTR &var : vars)
        EXPECT_NE(std::find(read.begin(), read.end(), var), read.end()) << var->name().toStdString();

    const QModelIndex rowA = variableRow(model, "a");
    const QModelIndex rowB = variableRow(model, "b");
    ASSERT_TRUE(rowA.isValid() && rowB.isValid());
    auto modifyValue = [&](const QModelIndex &row) { return cellIndexByHeader(model, row, QStringLiteral("Modify Value")); };
    auto enable = [&](const QModelIndex &row) { return cellIndexByHeader(model, row, model->modifyEnableTitle); };
    // Entering a value does not send anything; a row is written once it is ticked and the write
    // button is pressed.
    ASSERT_TRUE(model->setData(modifyValue(rowA), QStringLiteral("7")));
    ASSERT_TRUE(model->setData(modifyValue(rowB), QStringLiteral("-3")));

    QSignalSpy writes(frame, &FBVarMonitorForm::signalModfiyFBValues);
    auto *write = frame->findChild<QPushButton *>(QStringLiteral("btnWrite"));
    auto *selectAll = frame->findChild<QPushButton *>(QStringLiteral("btnSelected"));
    ASSERT_TRUE(write && selectAll);
    // "Select all" ticks both rows; one record carries both values.
    selectAll->click();
    EXPECT_EQ(model->data(enable(rowA), Qt::EditRole).toInt(), 1);
    write->click();
    ASSERT_EQ(writes.count(), 1);
    EXPECT_EQ(writes.last().at(1).toInt(), 2);
    // Two bytes each, low byte first: 7 becomes 07 00, and -3 is 0xFFFD and becomes fd ff.
    EXPECT_EQ(vars.at(0)->valueBytes(), QByteArray("\x07\x00", 2));
    EXPECT_EQ(vars.at(1)->valueBytes(), QByteArray("\xfd\xff", 2));
    // Built after the click on purpose, since the record takes the values from the variables and
    // these get the modify values during the write.
    EXPECT_EQ(writes.last().at(0).toByteArray(), FBVarMonitorForm::fbValueWriteRecord(frame->currentCallPathIds(), vars));
    // Unticked all: nothing is sent.
    selectAll->click();
    EXPECT_EQ(model->data(enable(rowB), Qt::EditRole).toInt(), 0);
    write->click();
    EXPECT_EQ(writes.count(), 1);

    // "Apply Modify Value" ticks and writes only the selected row that holds a value.
    table->selectionModel()->select(rowB, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->setCurrentIndex(rowB);
    // The caller owns the menu. It is made after the row is selected, so that its actions apply to
    // b.
    std::unique_ptr<QMenu> menu(table->createContextMenu());
    ASSERT_TRUE(menu);
    QAction *apply = menuAction(menu.get(), "Apply Modify Value");
    ASSERT_TRUE(apply);
    apply->trigger();
    ASSERT_EQ(writes.count(), 2);
    EXPECT_EQ(writes.last().at(1).toInt(), 1);  // b alone
    EXPECT_EQ(writes.last().at(0).toByteArray(), FBVarMonitorForm::fbValueWriteRecord(frame->currentCallPathIds(), {vars.at(1)}));
    EXPECT_EQ(model->data(enable(rowB), Qt::EditRole).toInt(), 1);
    // Row a still holds the modify value 7 but was unticked above, so it must be neither ticked
    // again nor written.
    EXPECT_EQ(model->data(enable(rowA), Qt::EditRole).toInt(), 0);
}

// The variable panel of an ST copy is the instance's modify table, and its
// context menu adds the current row to a curve window.
TEST_F(InstanceMonitorFrame, TheModifyTableWritesTickedRowsAndFeedsCurves)
{
    // Needed before the block is added, since the helpers expect a StEditor in it.
    registerStEditor();
    ProgramEditorFrame *fb = addBlock(plc->getFBs(), "FB1", 1);
    ldeditsForm *mainLadder = ladderOf(plc->mainFrame());
    // The present size is the index of the network appended next, which leaves the networks filled
    // in SetUp untouched.
    const int last = mainLadder->networkList().size();
    mainLadder->insertNetworkForm(new LDEditbaseForm(mainLadder), last, false);
    const std::shared_ptr<userFunInfo> site = writeStFunctionBlockCalledFromMain(fb, plc->mainFrame(), last);
    ASSERT_TRUE(site);
    QStringList messages;
    BuildMessageCapture capture(&messages, nullptr);
    // A second build, because the one in SetUp ran before this call site existed and so gave it no
    // number.
    const QString failure = plc->convert();
    ASSERT_TRUE(failure.isEmpty()) << (failure + messages.join("\n")).toStdString();

    FBVarMonitorForm *frame = plc->fbMonitorFrame(QStringLiteral("FB1(FBMonitor)"));
    ASSERT_TRUE(frame && frame->openCallPath(site));
    auto *copy = dynamic_cast<StEditor *>(frame->blockCopy()->editor());
    ASSERT_TRUE(copy && copy->varEditForm());
    FBVarEditForm *panel = copy->varEditForm();
    // An ASSERT inside the helper leaves just the helper, so the test has to be stopped from here.
    // HasFailure() also covers its EXPECT checks, as the steps below build on the state it leaves.
    ASSERT_NO_FATAL_FAILURE(checkModifyTable(frame, panel));
    if (HasFailure())
        return;
    FBVarTreeModel *model = panel->model();
    FBVarTreeView *table = panel->tableView();
    const std::vector<PLC_VAR_PTR> vars = frame->monitoredVars();
    const QModelIndex rowB = variableRow(model, "b");
    ASSERT_TRUE(rowB.isValid());
    table->setCurrentIndex(rowB);
    std::unique_ptr<QMenu> menu(table->createContextMenu());
    ASSERT_TRUE(menu);
    QAction *curve2 = menuAction(menu.get(), "Add Curve 2");
    ASSERT_TRUE(curve2);

    // "Add Curve 2": window 2 plots b, and the monitor reads b once for both.
    ASSERT_TRUE(curve2->isEnabled());
    curve2->trigger();
    // Curve windows are indexed from 0, so "Add Curve 2" opens window 1.
    VarMonCurveDialog *window = frame->curveWindow(1);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->variables(), QList<PLC_VAR_PTR>({vars.at(1)}));
    std::vector<PLC_VAR_PTR> monitored;
    frame->collectMonitorVars(monitored);
    // Both the modify table and the curve want b; listing it twice would read the same variable
    // twice.
    EXPECT_EQ(std::count_if(monitored.begin(), monitored.end(),
                            [](const PLC_VAR_PTR &v) { return v && v->name() == QLatin1String("b"); }),
              1);
    // "Disable curve " leaves it open; hiding the frame closes it.
    frame->show();
    frame->findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentIndex(0);
    EXPECT_EQ(frame->curveWindow(1), window);
    frame->resize(900, 420);
    saveScreenshot(frame, "debug-screenshots", "instance-monitor-modify");
    frame->hide();
    EXPECT_EQ(frame->curveWindow(1), nullptr);
}

// A ladder block's copy has the ladder variable panel as its modify table.
TEST_F(InstanceMonitorFrame, TheLadderCopysPanelIsItsModifyTable)
{
    // Installed before Pump is added, so that its editor gets a variable panel; the check after
    // addBlock confirms it.
    installLadderVarPanel();
    struct Uninstall
    {
        // Done in a destructor so that it also happens when an ASSERT leaves the test early;
        // otherwise later tests would get the panel too.
        ~Uninstall() { IdeCommands::makeLadderVarPanel.unregister(); }
    } uninstall;
    ProgramEditorFrame *pump = addBlock(plc->getFBs(), "Pump");
    ASSERT_TRUE(ladderOf(pump) && ladderOf(pump)->varEditForm());
    // The names a and b and the type INT are what checkModifyTable looks for, in this order.
    pump->setVariables({local("a", 0, PLC_DataType(K::Int)), local("b", 1, PLC_DataType(K::Int))});
    ASSERT_TRUE(fillNetwork(ladderOf(pump), 0, 30));
    ldeditsForm *mainLadder = ladderOf(plc->mainFrame());
    const int last = mainLadder->networkList().size();
    mainLadder->insertNetworkForm(new LDEditbaseForm(mainLadder), last, false);
    const std::shared_ptr<userFunInfo> site = callBox(plc->mainFrame(), last, pump, "Pump1");
    // callBox gave bit M0 to the pin of attribute 0, but a is an INT here, so both pins get word
    // registers: D200 for a, D201 for b. This must precede the build. The type filter is what
    // permits the static_cast to CallBoxCell.
    for (Element *cell : mainLadder->networkList().at(last)->ldScene()->elementsOfType(USERFB_TYPE)) {
        for (const PortPtr &pin : static_cast<CallBoxCell *>(cell)->allPortItems())
            pin->Refvar = pin->name == QLatin1String("a") ? QStringLiteral("D200") : QStringLiteral("D201");
    }
    QStringList messages;
    BuildMessageCapture capture(&messages, nullptr);
    const QString failure = plc->convert();
    ASSERT_TRUE(failure.isEmpty()) << (failure + messages.join("\n")).toStdString();

    FBVarMonitorForm *frame = plc->fbMonitorFrame(QStringLiteral("Pump(FBMonitor)"));
    ASSERT_TRUE(frame && frame->openCallPath(site));
    ldeditsForm *copy = ladderOf(frame->blockCopy());
    ASSERT_TRUE(copy);
    auto *panel = dynamic_cast<FBVarEditForm *>(copy->varEditForm());
    ASSERT_TRUE(panel);
    // The cast goes to the base class first, since the address of a base part may differ from that
    // of the whole object.
    EXPECT_EQ(copy->monitorVarTable(), static_cast<MonitorVarTable *>(panel));
    // Not wrapped as in the ST test: nothing below depends on the table's state, so the picture is
    // taken even after a failed check.
    checkModifyTable(frame, panel);
    frame->show();
    frame->resize(900, 480);
    saveScreenshot(frame, "debug-screenshots", "instance-monitor-ladder-modify");
}
