// Debugging on the real QuorvantisSIM, started by the IDE's simulation start:
// breakpoints go to the PLC, it halts there, the IDE shows where and steps on.
#include <online/debug/BaseVarModifyDialog.h>
#include <online/debug/BreakpointManager.h>

#include <project/tests/OnlineTestSupport.h>
#include "LadderNetworks.h"

#include <project/tests/ProjectFixture.h>

#include <app/BuildMessage.h>
#include <frames/Framebase.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <online/link/PLCConnect.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/PLC_Var.h>
#include <project/FBVarMonitorForm.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>
#include <st/forms/StEditVarForm.h>
#include <st/forms/StEditor.h>
#include <variables/FBVarEditForm.h>

#include <QPushButton>
#include <QSignalSpy>

#include <PrintQt.h>

class DebugOnSimulator : public ProjectFixture
{
protected:
    void SetUp() override
    {
        BreakpointManager::install();
        ProjectFixture::SetUp();
        registerLadderEditor();
    }
    void TearDown() override
    {
        ProjectFixture::TearDown();
        PLC_Project::setDebuggerFactory({});
    }

    std::shared_ptr<userFunInfo> addStFunctionBlock(PLC_Project *plc, ProgramEditorFrame **frame)
    {
        *frame = addBlock(plc->getFBs(), "FB1", 1);
        return writeStFunctionBlockCalledFromMain(*frame, plc->mainFrame());
    }
};

TEST_F(DebugOnSimulator, HaltsAtANetworkStepsOverAndRunsOn)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ProgramEditorFrame *main = plc->mainFrame();
    ldeditsForm *ladder = ladderOf(main);
    ASSERT_TRUE(ladder);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(fillNetwork(ladder, i, i + 1));

    QStringList build;
    BuildMessageCapture capture(&build, nullptr);
    ModalAnswerer answerer;
    QString error;
    ASSERT_TRUE(plc->startVirUvuulation(&error)) << (QStringList(error) + answerer.texts + build).join("\n").toStdString();
    ASSERT_TRUE(plc->online);
    auto *manager = dynamic_cast<BreakpointManager *>(plc->debugger());
    ASSERT_TRUE(manager && manager->isDebugging());

    // The breakpoint on Network_2 goes to the PLC as a step list; the PLC halts there.
    toggleBreakpoint(ladder, 1, true);
    ASSERT_EQ(manager->breakpointLists().value(main->fullPath(true)).size(), 1);
    ASSERT_TRUE(waitUntil([&] { return ladder->stepNetwork() == 2; })) << ladder->stepNetwork();
    EXPECT_EQ(manager->markedFrame(), main);

    // Step over: Network_3, then, past the last built network, Network_1 again.
    main->onDebugStepOverAction();
    ASSERT_TRUE(waitUntil([&] { return ladder->stepNetwork() == 3; })) << ladder->stepNetwork();
    main->onDebugStepOverAction();
    ASSERT_TRUE(waitUntil([&] { return ladder->stepNetwork() == 1; })) << ladder->stepNetwork();

    // Without breakpoints the run goes on scanning; a new breakpoint halts it again.
    toggleBreakpoint(ladder, 1, false);
    main->onDebugStepRunAction();
    ASSERT_TRUE(waitUntil([&] { return ladder->stepNetwork() == -1; }));
    toggleBreakpoint(ladder, 2, true);
    ASSERT_TRUE(waitUntil([&] { return ladder->stepNetwork() == 3; })) << ladder->stepNetwork();
    toggleBreakpoint(ladder, 2, false);
    main->onDebugStepRunAction();

    // A forced register reaches the PLC and is read back from it.
    auto d20 = std::make_shared<PLC_Var>(plc, QStringLiteral("D20"), PLC_DataType(8));
    d20->setAddress(QStringLiteral("D20"));
    d20->setValueBytes(QByteArray(2, '\0'));
    QSignalSpy sent(d20.get(), &PLC_Var::modfiyvalue);
    QObject::connect(d20.get(), &PLC_Var::modfiyvalue, plc->activeLink, &PLCConnect::onModfiyvalues);
    RegForcewidget popup(d20, "D20");
    popup.valueEdit()->setValueText("1234");
    popup.acceptButton()->click();
    ASSERT_EQ(sent.count(), 1);
    const QByteArray record = sent.last().at(0).value<QVariant>().toByteArray();
    ASSERT_EQ(record.size(), 14);
    auto readBack = std::make_shared<PLC_Var>(plc, QStringLiteral("D20"), PLC_DataType(8));
    readBack->setAddress(QStringLiteral("D20"));
    struct Watch : Framebase
    {
        Watch(PLC_Project *p, PLC_VAR_PTR v) : Framebase(p), var(std::move(v)) {}
        void collectMonitorVars(std::vector<PLC_VAR_PTR> &vars) override { vars.push_back(var); }
        PLC_VAR_PTR var;
    } watch(plc, readBack);
    window.open = {&watch};
    EXPECT_TRUE(waitUntil([&] { return readBack->valueBytes() == QByteArray("\xd2\x04", 2); }))
        << readBack->valueBytes().toHex().constData();

    plc->onPLCCloseConnest(false);
    EXPECT_FALSE(manager->isDebugging());
}

TEST_F(DebugOnSimulator, HaltsAtAStructuredTextLine)
{
    registerStEditor();
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ProgramEditorFrame *fbFrame = nullptr;
    ASSERT_TRUE(addStFunctionBlock(plc, &fbFrame));
    auto *fb = dynamic_cast<StEditor *>(fbFrame->editor());

    QStringList build;
    BuildMessageCapture capture(&build, nullptr);
    ModalAnswerer answerer;
    QString error;
    ASSERT_TRUE(plc->startVirUvuulation(&error)) << (QStringList(error) + answerer.texts + build).join("\n").toStdString();
    auto *manager = dynamic_cast<BreakpointManager *>(plc->debugger());
    ASSERT_TRUE(manager && manager->isDebugging());

    // D0 is 0: the ELSE branch runs, and its line is where the PLC halts.
    StEditForm *text = fb->editForm();
    text->setBreakpointGutterVisible(true);
    text->toggleBreakpointAtLine(4);
    ASSERT_EQ(manager->breakpointLists().value(fbFrame->fullPath(true)).size(), 1);
    EXPECT_EQ(manager->breakpointLists().value(fbFrame->fullPath(true)).at(0).programName, fbFrame->fullPath(true));
    ASSERT_TRUE(waitUntil([&] { return fb->currentStepLine() == 4; })) << fb->currentStepLine();
    EXPECT_EQ(manager->markedFrame(), fbFrame);

    text->toggleBreakpointAtLine(4);
    fbFrame->onDebugStepRunAction();
    ASSERT_TRUE(waitUntil([&] { return fb->currentStepLine() <= 0; }));
    plc->onPLCCloseConnest(false);
}

// The monitor of FB1's instance: a breakpoint in its read-only copy halts the
// PLC there, and the copy shows where.
TEST_F(DebugOnSimulator, AnInstanceMonitorHaltsInItsCopy)
{
    registerStEditor();
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ProgramEditorFrame *fbFrame = nullptr;
    const std::shared_ptr<userFunInfo> site = addStFunctionBlock(plc, &fbFrame);
    ASSERT_TRUE(site);

    QStringList build;
    BuildMessageCapture capture(&build, nullptr);
    ModalAnswerer answerer;
    QString error;
    ASSERT_TRUE(plc->startVirUvuulation(&error)) << (QStringList(error) + answerer.texts + build).join("\n").toStdString();
    auto *manager = dynamic_cast<BreakpointManager *>(plc->debugger());
    ASSERT_TRUE(manager && manager->isDebugging());

    FBVarMonitorForm *monitor = plc->fbMonitorFrame(QStringLiteral("FB1(FBMonitor)"));
    ASSERT_TRUE(monitor);
    ASSERT_TRUE(monitor->openCallPath(site));
    EXPECT_EQ(monitor->callPathText(), QStringLiteral("Main > fb1"));
    auto *copy = dynamic_cast<StEditor *>(monitor->blockCopy()->editor());
    ASSERT_TRUE(copy);
    StEditForm *text = copy->editForm();
    EXPECT_TRUE(text->isBreakpointGutterVisible());
    EXPECT_TRUE(text->isReadOnly());
    // The copy ends with a blank line that carries the block's last step.
    EXPECT_TRUE(text->lineText(text->document()->blockCount()).trimmed().isEmpty());
    EXPECT_TRUE(text->isBreakableLine(text->document()->blockCount()));

    text->toggleBreakpointAtLine(4);
    const QString key = monitor->fullPath(true);
    ASSERT_EQ(manager->breakpointLists().value(key).size(), 1);
    EXPECT_EQ(manager->breakpointLists().value(key).at(0).programName, fbFrame->fullPath(true));
    ASSERT_TRUE(waitUntil([&] { return copy->currentStepLine() == 4; })) << copy->currentStepLine();
    EXPECT_EQ(manager->markedFrame(), monitor->blockCopy());
    monitor->resize(900, 360);
    saveScreenshot(monitor, "debug-screenshots", "instance-monitor-halted");

    // A step out of the instance halts in Main after the call, the last code of its network:
    // that network is shown.
    ldeditsForm *mainLadder = ladderOf(plc->mainFrame());
    monitor->onMonitorStepOut();
    EXPECT_TRUE(waitUntil([&] { return mainLadder->stepNetwork() == 1; })) << mainLadder->stepNetwork();
    EXPECT_EQ(manager->markedFrame(), plc->mainFrame());

    // Without the breakpoint the monitor's run lets the PLC scan on.
    text->toggleBreakpointAtLine(4);
    EXPECT_TRUE(manager->breakpointLists().value(key).isEmpty());
    monitor->onMonitorStepRun();
    ASSERT_TRUE(waitUntil([&] { return copy->currentStepLine() <= 0; }));
    // The instance's own data is read by its call path: with a = D0 = 0 the block gives b = 1.
    PLC_VAR_PTR b;
    for (const PLC_VAR_PTR &var : monitor->monitoredVars())
        if (var->name() == QLatin1String("b"))
            b = var;
    ASSERT_TRUE(b);
    EXPECT_TRUE(waitUntil([&] { return b->valueBytes() == QByteArray("\x01\x00", 2); })) << b->valueBytes().toHex().constData();
    // The blank last line is the block's end, where a step over becomes a step out.
    copy->showStepMarker(text->document()->blockCount());
    EXPECT_TRUE(copy->stepMarkerAtBlockEnd());
    copy->showStepMarker(4);
    EXPECT_FALSE(copy->stepMarkerAtBlockEnd());
    copy->clearStepMarker();
    // A monitor that goes away takes its breakpoints with it.
    text->toggleBreakpointAtLine(2);
    ASSERT_EQ(manager->breakpointLists().value(key).size(), 1);
    delete monitor;
    EXPECT_TRUE(manager->breakpointLists().value(key).isEmpty());
    EXPECT_EQ(plc->findSimpleFrame(QStringLiteral("FB1(FBMonitor)")), nullptr);
    plc->onPLCCloseConnest(false);
}
