// Debugging on the real QuorvantisSIM, started by the IDE's simulation start:
// breakpoints go to the PLC, it halts there, the IDE shows where and steps on;
// the online ladder shows the PLC's values and sets them.
#include <frames/commands/ProjectPartCommands.h>
#include <online/debug/BaseVarModifyDialog.h>
#include <online/debug/BreakpointManager.h>

#include <project/tests/OnlineTestSupport.h>
#include "LadderNetworks.h"

#include <project/tests/ProjectFixture.h>

#include <plcmodel/BuildMessage.h>
#include <frames/Framebase.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <ladder/CC_Element.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/LadderParams.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <online/link/PLCConnect.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/FBVarMonitorForm.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>
#include <project/SubsManager.h>
#include <st/forms/StEditVarForm.h>
#include <st/forms/StEditor.h>
#include <variables/panel/FBVarEditForm.h>

#include <QApplication>
#include <QComboBox>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QFontMetrics>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QTest>
#include <QToolBar>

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
        window.reset();
        simulator.reset();
        ProjectFixture::TearDown();
        IdeCommands::makePlcDebugger.unregister();
    }

    // The real simulator and PLC_0 with the main window it reports to; false without the simulator.
    bool simulatedPlc()
    {
        simulator = std::make_unique<IdeSimulator>();
        plc = addPlc(*project, QStringLiteral("PLC_0"));
        window = std::make_unique<StandInMainWindow>(project.get());
        return simulator->simulator.installed;
    }

    // FB1 with that body called from Main, whose second network counts the
    // scans in D10, and "Start simulation"; null when a step failed.
    ProgramEditorFrame *startedWithScanCount(const QString &body)
    {
        ProgramEditorFrame *frame = addBlock(plc->getFBs(), "FB1", 1);
        QString shown;
        const bool ready = writeStFunctionBlockCalledFromMain(frame, plc->mainFrame(), 0, body)
                           && rung(ladderOf(plc->mainFrame()), 1,
                                   {cell<LdCell>({"SM0"}, nullptr, 0), cell<InstructionCell>({"D10"}, "INC", 1, 3)})
                           && started(&shown);
        EXPECT_TRUE(ready) << shown.toStdString();
        return ready ? frame : nullptr;
    }

    // "Start simulation" of PLC_0; what the build and the boxes said in `shown` when it failed.
    bool started(QString *shown)
    {
        QStringList build;
        BuildMessageCapture capture(&build, nullptr);
        ModalAnswerer answerer;
        QString error;
        const bool ok = plc->startVirUvuulation(&error);
        *shown = (QStringList(error) + answerer.texts + build).join(QLatin1Char('\n'));
        return ok;
    }

    // What the status line says of PLC_0.
    QString statusText() const
    {
        QString text;
        plc->statusTextAndColor(&text, nullptr);
        return text;
    }

    // The scan count as the monitor reads it while the PLC is held. A watch opened just before the halt may not be
    // in the monitor's request yet, its value still the zeros it starts with: a value forced into `marker`, watched
    // beside it, and read back tells a reading made during the halt. -1 when the value is not read back.
    int heldScanCount(const PLC_VAR_PTR &scans, const PLC_VAR_PTR &marker, const QString &address, int value)
    {
        RegForcewidget popup(marker, address);
        popup.valueEdit()->setValueText(QString::number(value));
        QTest::mouseClick(popup.acceptButton(), Qt::LeftButton);
        return waitUntil([&] { return wordOf(marker) == value; }) ? wordOf(scans) : -1;
    }

    std::shared_ptr<userFunInfo> addStFunctionBlock(PLC_Project *plc, ProgramEditorFrame **frame)
    {
        *frame = addBlock(plc->getFBs(), "FB1", 1);
        return writeStFunctionBlockCalledFromMain(*frame, plc->mainFrame());
    }

    std::unique_ptr<IdeSimulator> simulator;
    PLC_Project *plc = nullptr;
    std::unique_ptr<StandInMainWindow> window;
};

namespace {

// The debug tool bar the main window shows above a block's editor, and a press of its button with that text.
struct DebugToolBar
{
    explicit DebugToolBar(ProgramEditorFrame *frame)
        : bar(frame->findChild<QToolBar *>(QStringLiteral("ProgramEditorDebugToolBar")))
    {
        if (bar)
            bar->show();
    }
    bool press(const char *text) const
    {
        for (QAction *action : bar->actions()) {
            QWidget *button = bar->widgetForAction(action);
            if (action->text() == QLatin1String(text) && button) {
                QTest::mouseClick(button, Qt::LeftButton);
                return action->isEnabled();
            }
        }
        return false;
    }
    QToolBar *bar;
};

// A loop that keeps the PLC in one scan until D50 is set; then b is 7.
const QString kEndlessUntilD50 = QStringLiteral("WHILE D50 = 0 DO\n    b := b + 1;\nEND_WHILE;\nb := 7;");

} // namespace

TEST_F(DebugOnSimulator, HaltsAtANetworkStepsOverAndRunsOn)
{
    ASSERT_TRUE(simulatedPlc());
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
    window->open = {&watch};
    EXPECT_TRUE(waitUntil([&] { return readBack->valueBytes() == QByteArray("\xd2\x04", 2); }))
        << readBack->valueBytes().toHex().constData();

    plc->onPLCCloseConnest(false);
    EXPECT_FALSE(manager->isDebugging());
}

TEST_F(DebugOnSimulator, HaltsAtAStructuredTextLine)
{
    registerStEditor();
    ASSERT_TRUE(simulatedPlc());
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

// A breakpoint in FB1's own editor: the Step and Go on of that editor's debug
// tool bar, pressed as the user does, step the halted PLC and let it run on;
// the tree's Stop ends a PLC held at a breakpoint.
TEST_F(DebugOnSimulator, ABlocksOwnStepAndGoOnResumeThePlcAndStopEndsAPause)
{
    registerStEditor();
    ASSERT_TRUE(simulatedPlc());
    ProgramEditorFrame *fbFrame = startedWithScanCount(QStringLiteral("b := a + 1;\nb := b * 2;\nb := b - 1;"));
    ASSERT_TRUE(fbFrame);
    auto *fb = dynamic_cast<StEditor *>(fbFrame->editor());
    const PLC_VAR_PTR scans = reader(plc, "D10", PLC_TypeKind::Int);
    const PLC_VAR_PTR running = reader(plc, "SM0", PLC_TypeKind::Bool);
    WatchFrame watchScans(plc, scans), watchRunning(plc, running);
    window->open = {&watchScans, &watchRunning};
    const auto scanCount = [&scans] { return wordOf(scans); };
    const DebugToolBar toolBar(fbFrame);
    ASSERT_TRUE(toolBar.bar);
    const auto press = [&toolBar](const char *text) { return toolBar.press(text); };

    StEditForm *text = fb->editForm();
    text->setBreakpointGutterVisible(true);
    text->toggleBreakpointAtLine(1);
    ASSERT_TRUE(waitUntil([&] { return fb->currentStepLine() == 1; })) << fb->currentStepLine();
    const int held = scanCount();
    EXPECT_TRUE(press("Step"));
    ASSERT_TRUE(waitUntil([&] { return fb->currentStepLine() == 2; })) << fb->currentStepLine();

    text->toggleBreakpointAtLine(1);
    EXPECT_TRUE(press("Go on"));
    EXPECT_TRUE(waitUntil([&] { return fb->currentStepLine() <= 0 && scanCount() > held + 10; }))
        << "line " << fb->currentStepLine() << ", D10 " << scanCount() << " held at " << held;

    text->toggleBreakpointAtLine(1);
    ASSERT_TRUE(waitUntil([&] { return fb->currentStepLine() == 1; })) << fb->currentStepLine();
    StopRunButton *stopRun = ProjectTree::runStopButton(window->tree, plc->plcTreeItem());
    ASSERT_TRUE(stopRun && stopRun->isChecked());
    ModalAnswerer boxes;
    QTest::mouseClick(stopRun, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !stopRun->isChecked() && !bitOn(running); }))
        << "button " << stopRun->isChecked() << ", SM0 " << bitOn(running);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("\n").toStdString();
    plc->onPLCCloseConnest(false);
}

// WHILE D50 = 0 in a block keeps the PLC in one scan: the tree and the status
// line show the scan that has not ended with its running time, and a value
// forced from the IDE reaches the loop through the scan break.
TEST_F(DebugOnSimulator, AnEndlessScanIsShownAndAForcedValueReachesIt)
{
    registerStEditor();
    ASSERT_TRUE(simulatedPlc());
    ASSERT_TRUE(startedWithScanCount(kEndlessUntilD50));
    const PLC_VAR_PTR scans = reader(plc, "D10", PLC_TypeKind::Int);
    const PLC_VAR_PTR b = reader(plc, "D1", PLC_TypeKind::Int);
    const PLC_VAR_PTR d50 = reader(plc, "D50", PLC_TypeKind::Int);
    WatchFrame watchScans(plc, scans), watchB(plc, b), watchD50(plc, d50);
    window->open = {&watchScans, &watchB, &watchD50};
    const auto treeText = [this] { return plc->plcTreeItem()->text(2); };
    ASSERT_TRUE(waitUntil([&] {
        return statusText().startsWith(QLatin1String("Run, scan not ended for "))
               && treeText().endsWith(QLatin1String("ms, scan not ended"));
    })) << statusText().toStdString() << " | " << treeText().toStdString();
    const int held = wordOf(scans);
    window->tree->resize(560, 240);
    saveScreenshot(window->tree, "debug-screenshots", "scan-not-ended");

    RegForcewidget popup(d50, "D50");
    popup.valueEdit()->setValueText("1");
    QTest::mouseClick(popup.acceptButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil(
        [&] { return wordOf(b) == 7 && wordOf(scans) > held + 10 && statusText() == QLatin1String("Run"); }))
        << "D1 " << wordOf(b) << ", D10 " << wordOf(scans) << " held at " << held << ", " << statusText().toStdString();
    EXPECT_FALSE(treeText().contains(QLatin1String("not ended"))) << treeText().toStdString();
    plc->onPLCCloseConnest(false);
}

// The monitor of FB1's instance: a breakpoint in its read-only copy halts the
// PLC there, and the copy shows where.
TEST_F(DebugOnSimulator, AnInstanceMonitorHaltsInItsCopy)
{
    registerStEditor();
    ASSERT_TRUE(simulatedPlc());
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

// Online, every operand of the networks in view shows the PLC's value, and a
// value set from a cell reaches the PLC.
TEST_F(DebugOnSimulator, TheOnlineLadderShowsThePlcsValuesAndACellsValueReachesThePlc)
{
    registerStEditor();
    ASSERT_TRUE(simulatedPlc());
    ProgramEditorFrame *main = plc->mainFrame();
    ldeditsForm *ladder = ladderOf(main);
    ASSERT_TRUE(ladder);

    auto *sm0 = cell<LdCell>({"SM0"}, nullptr, 0);
    auto *move = cell<InstructionCell>({"K5", "D10"}, "MOV", 1, 3);
    auto *x0 = cell<LdCell>({"X0"}, nullptr, 0);
    auto *y0 = cell<CoilCell>({"Y0"}, nullptr, 1);
    auto *timerCoil = cell<CoilCell>({"T0", "K3"}, nullptr, 1);
    auto *t0 = cell<LdCell>({"T0"}, nullptr, 0);
    auto *y1 = cell<CoilCell>({"Y1"}, nullptr, 1);
    auto *sm2 = cell<LdCell>({"SM2"}, nullptr, 0);
    auto *counterCoil = cell<CoilCell>({"C0", "K1"}, nullptr, 1);
    auto *c0 = cell<LdCell>({"C0"}, nullptr, 0);
    auto *compare = cell<CompareCell>({"D10", "K5"}, "AND=", 1, 3);
    auto *y2 = cell<CoilCell>({"Y2"}, nullptr, 4);
    ASSERT_TRUE(rung(ladder, 0, {sm0, move}));
    ASSERT_TRUE(rung(ladder, 1, {x0, y0}));
    ASSERT_TRUE(rung(ladder, 2, {cell<LdCell>({"SM0"}, nullptr, 0), timerCoil}));
    ASSERT_TRUE(rung(ladder, 3, {t0, y1}));
    ASSERT_TRUE(rung(ladder, 4, {sm2, counterCoil}));
    ASSERT_TRUE(rung(ladder, 5, {c0, compare, y2}));
    // A user block whose pins stand on registers: b = D1 = D0 * 2 + 1.
    ProgramEditorFrame *fbFrame = addBlock(plc->getFBs(), QStringLiteral("FB1"), 1);
    ASSERT_TRUE(rung(ladder, 6, {}));
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(fbFrame, main, 6));
    auto *box = dynamic_cast<CallBoxCell *>(ladder->networkList().at(6)->ldScene()->elementsOfType(USERFB_TYPE).value(0));
    ASSERT_TRUE(box);

    main->resize(1300, 1500);
    main->show();
    window->open = {main};
    QStringList build;
    BuildMessageCapture capture(&build, nullptr);
    {
        ModalAnswerer answerer;
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error))
            << (QStringList(error) + answerer.texts + build).join("\n").toStdString();
    }
    ASSERT_TRUE(plc->online);

    // What the PLC holds, read over the link apart from the cells' own variables.
    const PLC_VAR_PTR plcX0 = reader(plc, "X0", 1), plcY0 = reader(plc, "Y0", 1), plcD10 = reader(plc, "D10", 8);
    WatchFrame watchX0(plc, plcX0), watchY0(plc, plcY0), watchD10(plc, plcD10);
    window->open = {main, &watchX0, &watchY0, &watchD10};

    // SM0 and the timer and counter (one count at the first scan) contacts light, so do the coils they drive; D10 shows 5 in its box
    // and in the compare box; the call box's pins show the registers it reads and writes.
    const auto settled = [&] {
        return boxColour(t0) == "#33cd00" && boxColour(c0) == "#33cd00" && valueLabel(move, 1) == "5"
               && plcD10->valueBytes() == QByteArray("\x05\x00", 2) && box->boundVars.size() == 2
               && box->pinBindings.size() == 2;
    };
    ASSERT_TRUE(waitUntil(settled)) << boxColour(t0).toStdString() << " " << boxColour(c0).toStdString() << " "
                                    << valueLabel(move, 1).toStdString();
    struct Shown
    {
        const char *name;
        Element *cell;
        const char *colour;
    };
    const Shown lit[] = {
        {"SM0 contact", sm0, "#33cd00"}, {"X0 contact", x0, "#ffffff"},   {"Y0 coil", y0, "#ffffff"},
        {"timer coil", timerCoil, "#33cd00"}, {"T0 contact", t0, "#33cd00"}, {"Y1 coil", y1, "#33cd00"},
        {"SM2 contact (first scan only)", sm2, "#ffffff"}, {"counter coil", counterCoil, "#33cd00"},
        {"C0 contact", c0, "#33cd00"},
        {"Y2 coil", y2, "#33cd00"},
    };
    EXPECT_TRUE(waitUntil([&] {
        for (const Shown &s : lit) {
            if (boxColour(s.cell) != s.colour)
                return false;
        }
        return true;
    }));
    for (const Shown &s : lit)
        EXPECT_EQ(boxColour(s.cell).toStdString(), s.colour) << s.name;
    EXPECT_EQ(compare->boundVars.at(0)->valueText(0), QStringLiteral("5"));
    PLC_VAR_PTR d1;
    for (const auto &entry : box->pinBindings) {
        if (entry.second && entry.second->name() == QLatin1String("D1"))
            d1 = entry.second;
    }
    ASSERT_TRUE(d1);
    EXPECT_TRUE(waitUntil([&] { return d1->valueText(0) == QLatin1String("1"); })) << d1->valueText(0).toStdString();
    saveScreenshot(main, "ladder-online", "monitored-networks");

    // Double click on X0, choose True, Accept: the PLC's X0 and so Y0 turn on, and the cells show it
    // once the PLC reports it.
    bool accepted = false;
    QString askedBefore;
    {
        ModalAnswerer answerer([&](QWidget *dialog) {
            auto *popup = dynamic_cast<RegForcewidget *>(dialog);
            if (!popup) {
                dialog->close();
                return;
            }
            auto *choice = popup->findChild<QComboBox *>();
            if (!choice) {
                dialog->close();
                return;
            }
            askedBefore = choice->currentText();
            choice->setCurrentIndex(choice->findText(QStringLiteral("True")));
            QTest::mouseClick(popup->acceptButton(), Qt::LeftButton);
            accepted = popup->result() == QDialog::Accepted;
        });
        QGraphicsView *view = ladder->networkList().at(1)->view();
        const QPoint at = view->mapFromScene(drawingInNetwork(x0)->sceneBoundingRect().center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(waitUntil([&] { return accepted; }, 5000));
    }
    EXPECT_EQ(askedBefore, QStringLiteral("False"));
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(waitUntil([&] { return bitOn(plcX0) && bitOn(plcY0); }))
        << "X0 " << bitOn(plcX0) << ", Y0 " << bitOn(plcY0);
    EXPECT_TRUE(waitUntil([&] { return boxColour(x0) == "#33cd00" && boxColour(y0) == "#33cd00"; }))
        << boxColour(x0).toStdString() << " " << boxColour(y0).toStdString();
    saveScreenshot(main, "ladder-online", "x0-set-from-the-ladder");

    plc->onPLCCloseConnest(false);
    EXPECT_FALSE(plc->online);
}

// A network scrolled into view and a cell of it double-clicked before the
// monitor has collected it again: the value the user accepts still reaches
// the PLC.
TEST_F(DebugOnSimulator, ACellScrolledIntoViewAndSetAtOnceReachesThePlc)
{
    ASSERT_TRUE(simulatedPlc());
    ProgramEditorFrame *main = plc->mainFrame();
    ldeditsForm *ladder = ladderOf(main);
    ASSERT_TRUE(ladder);
    const int last = 14;
    for (int i = 0; i < last; ++i)
        ASSERT_TRUE(rung(ladder, i, {cell<LdCell>({QStringLiteral("M%1").arg(i)}, nullptr, 0),
                                     cell<CoilCell>({QStringLiteral("M%1").arg(100 + i)}, nullptr, 1)}));
    auto *x5 = cell<LdCell>({"X5"}, nullptr, 0);
    ASSERT_TRUE(rung(ladder, last, {x5, cell<CoilCell>({"Y20"}, nullptr, 1)}));
    main->resize(1000, 400);
    main->show();
    auto *area = main->findChild<QScrollArea *>();
    ASSERT_TRUE(area);
    const PLC_VAR_PTR plcX5 = reader(plc, "X5", 1);
    WatchFrame watchX5(plc, plcX5);
    window->open = {main, &watchX5};
    // The monitor collects once and then not again, as within 400 ms of its last collection.
    plc->setMonitorClock([] { return qint64(1000000000); });
    {
        ModalAnswerer answerer;
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error)) << (QStringList(error) + answerer.texts).join("\n").toStdString();
    }
    ASSERT_TRUE(plc->online);
    ASSERT_TRUE(waitUntil([&] { return !plc->monitorRequest().vars.empty(); }));
    LDEditbaseForm *network = ladder->networkList().at(last);
    QGraphicsView *view = network->view();
    ASSERT_FALSE(QRect(QPoint(0, 0), area->viewport()->size())
                     .intersects(QRect(network->mapTo(area->viewport(), QPoint(0, 0)), network->size())));

    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QApplication::processEvents();
    bool accepted = false;
    {
        ModalAnswerer answerer([&](QWidget *dialog) {
            auto *popup = dynamic_cast<RegForcewidget *>(dialog);
            auto *choice = popup ? popup->findChild<QComboBox *>() : nullptr;
            if (!choice) {
                dialog->close();
                return;
            }
            choice->setCurrentIndex(choice->findText(QStringLiteral("True")));
            QTest::mouseClick(popup->acceptButton(), Qt::LeftButton);
            accepted = popup->result() == QDialog::Accepted;
        });
        const QPoint at = view->mapFromScene(drawingInNetwork(x5)->sceneBoundingRect().center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(waitUntil([&] { return accepted; }, 5000)) << answerer.texts.join("\n").toStdString();
    }
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(waitUntil([&] { return bitOn(plcX5); }));
    plc->setMonitorClock({});
    plc->onPLCCloseConnest(false);
}

// A popup whose variable no link takes refuses the value with a message
// instead of dropping it.
TEST(ForcePopupAlone, AValueWithNowhereToGoIsRefusedWithAMessage)
{
    auto var = std::make_shared<PLC_Var>(nullptr, QStringLiteral("X7"), PLC_DataType(1));
    var->setAddress(QStringLiteral("X7"));
    RegForcewidget popup(var, QStringLiteral("X7"));
    popup.show();
    ModalAnswerer answerer;
    QTest::mouseClick(popup.acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !answerer.texts.isEmpty(); }, 5000));
    EXPECT_TRUE(answerer.texts.first().contains("X7 was not written: it is not connected to the PLC."))
        << answerer.texts.first().toStdString();
    EXPECT_EQ(popup.result(), QDialog::Rejected);
}

// One network in view with more operands than one link frame carries: every
// operand shows the PLC's value.
TEST_F(DebugOnSimulator, ANetworkWithMoreOperandsThanOneFrameShowsThemAll)
{
    ASSERT_TRUE(simulatedPlc());
    ProgramEditorFrame *main = plc->mainFrame();
    ldeditsForm *ladder = ladderOf(main);
    ASSERT_TRUE(ladder);
    const int count = 90;
    QStringList il = {QStringLiteral("LD SM0"), QStringLiteral("MPS")};
    for (int i = 0; i < count; ++i) {
        il << QStringLiteral("ANI M%1").arg(i) << QStringLiteral("MOV K%1 D%2").arg(i + 1).arg(i);
        il << (i + 2 < count ? QStringLiteral("MRD") : i + 1 < count ? QStringLiteral("MPP") : QString());
    }
    il.removeAll(QString());
    ladder->setProgramLines(il);
    ASSERT_GE(ladder->networkList().size(), 1);
    QList<InstructionCell *> moves;
    for (Element *e : ladder->networkList().at(0)->ldScene()->elementsOfType(FB_TYPE)) {
        if (auto *move = dynamic_cast<InstructionCell *>(e))
            moves << move;
    }
    ASSERT_EQ(moves.size(), count);
    const LadderParams &p = LadderParams::current();
    main->resize(1300, p.cellHeight * (count + 4) + 300);
    main->show();
    window->open = {main};
    QStringList build;
    BuildMessageCapture capture(&build, nullptr);
    {
        ModalAnswerer answerer;
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error))
            << (QStringList(error) + answerer.texts + build).join("\n").toStdString();
    }
    ASSERT_TRUE(plc->online);
    const auto shownRight = [&] {
        for (InstructionCell *move : moves) {
            const QString wanted = QString::number(move->operands().value(0).mid(1).toInt());
            if (valueLabel(move, 1) != wanted)
                return false;
        }
        return true;
    };
    const bool all = waitUntil(shownRight);
    int shown = 0;
    for (InstructionCell *move : moves)
        shown += valueLabel(move, 1).isEmpty() || valueLabel(move, 1) == QLatin1String("not monitored") ? 0 : 1;
    EXPECT_TRUE(all) << shown << " of " << count << " operands show a value";
    plc->onPLCCloseConnest(false);
}


// FB1 calls an instance of Twice; a breakpoint in FB1's own editor halts the
// PLC, and the buttons of the block editors' tool bars step it: setting and
// removing another breakpoint keeps the halt, a value forced meanwhile is in
// the PLC at once, Step Into enters Twice's first line and Step Out comes
// back to FB1's line after the call; the status says where the PLC is held,
// and taking away the breakpoint it holds at lets it run.
TEST_F(DebugOnSimulator, TheBlockEditorsButtonsStepIntoAndOutOfACallAndAHaltKeepsToItsBreakpoint)
{
    registerStEditor();
    ASSERT_TRUE(simulatedPlc());
    ProgramEditorFrame *twiceFrame = addBlock(plc->getFBs(), "Twice", 1);
    ProgramEditorFrame *fbFrame = addBlock(plc->getFBs(), "FB1", 1);
    ASSERT_TRUE(twiceFrame && fbFrame);
    ASSERT_TRUE(writeStBlock(twiceFrame,
                             QStringLiteral("VAR_INPUT\n    x : INT;\nEND_VAR\nVAR_OUTPUT\n    y : INT;\nEND_VAR"),
                             QStringLiteral("y := x * 2;\ny := y + 1;")));
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(
        fbFrame, plc->mainFrame(), 0, QStringLiteral("b := a + 1;\ninner(x := b);\nb := inner.y;\nb := b + 1;"),
        kFb1Declarations + QStringLiteral("\nVAR\n    inner : Twice;\nEND_VAR")));
    ASSERT_TRUE(rung(ladderOf(plc->mainFrame()), 1,
                     {cell<LdCell>({"SM0"}, nullptr, 0), cell<InstructionCell>({"D10"}, "INC", 1, 3)}));
    QString shown;
    ASSERT_TRUE(started(&shown)) << shown.toStdString();
    auto *fb = dynamic_cast<StEditor *>(fbFrame->editor());
    auto *twice = dynamic_cast<StEditor *>(twiceFrame->editor());
    ASSERT_TRUE(fb && twice);
    auto *manager = dynamic_cast<BreakpointManager *>(plc->debugger());
    ASSERT_TRUE(manager);
    const PLC_VAR_PTR scans = reader(plc, "D10", PLC_TypeKind::Int);
    const PLC_VAR_PTR d60 = reader(plc, "D60", PLC_TypeKind::Int);
    WatchFrame watchScans(plc, scans), watchD60(plc, d60);
    window->open = {&watchScans, &watchD60};
    const DebugToolBar fbBar(fbFrame), twiceBar(twiceFrame);
    ASSERT_TRUE(fbBar.bar && twiceBar.bar);
    StEditForm *text = fb->editForm();
    text->setBreakpointGutterVisible(true);
    twice->editForm()->setBreakpointGutterVisible(true);

    text->toggleBreakpointAtLine(1);
    ASSERT_TRUE(waitUntil([&] { return fb->currentStepLine() == 1 && statusText() == "Paused at FB1 line 1"; }))
        << fb->currentStepLine() << " " << statusText().toStdString();
    const int held = heldScanCount(scans, d60, QStringLiteral("D60"), 76);
    ASSERT_GE(held, 0) << "D60 " << wordOf(d60);
    // Another breakpoint set and removed while halted: the halt stays where it is.
    const auto stillHeld = [&] {
        return !waitUntil([&] { return wordOf(scans) != held || manager->markedFrame() != fbFrame
                                       || fb->currentStepLine() != 1; },
                          1500);
    };
    text->toggleBreakpointAtLine(4);
    EXPECT_TRUE(stillHeld()) << "D10 " << wordOf(scans) << " held at " << held << ", line " << fb->currentStepLine();
    text->toggleBreakpointAtLine(4);
    EXPECT_TRUE(stillHeld()) << "D10 " << wordOf(scans) << " held at " << held << ", line " << fb->currentStepLine();

    // A value forced while the PLC is held is in the PLC at once.
    RegForcewidget popup(d60, "D60");
    popup.valueEdit()->setValueText("77");
    QTest::mouseClick(popup.acceptButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return wordOf(d60) == 77; })) << "D60 " << wordOf(d60);
    EXPECT_EQ(wordOf(scans), held);

    // Step to the call, into Twice's first line, and out to the line after the call.
    EXPECT_TRUE(fbBar.press("Step"));
    ASSERT_TRUE(waitUntil([&] { return fb->currentStepLine() == 2; })) << fb->currentStepLine();
    EXPECT_TRUE(fbBar.press("Step Into"));
    ASSERT_TRUE(waitUntil([&] { return twice->currentStepLine() == 1 && manager->markedFrame() == twiceFrame; }))
        << "Twice line " << twice->currentStepLine() << ", FB1 line " << fb->currentStepLine();
    EXPECT_TRUE(waitUntil([&] { return statusText() == "Paused at Twice line 1"; })) << statusText().toStdString();
    EXPECT_TRUE(twiceBar.press("Step Out"));
    ASSERT_TRUE(waitUntil([&] { return fb->currentStepLine() == 3 && manager->markedFrame() == fbFrame; }))
        << "FB1 line " << fb->currentStepLine() << ", Twice line " << twice->currentStepLine();
    EXPECT_TRUE(waitUntil([&] { return statusText() == "Paused at FB1 line 3"; })) << statusText().toStdString();
    EXPECT_EQ(wordOf(scans), held);

    // On to the breakpoint in the next scan; taking it away lets the PLC run.
    EXPECT_TRUE(fbBar.press("Go on"));
    ASSERT_TRUE(waitUntil([&] { return fb->currentStepLine() == 1 && wordOf(scans) == held + 1; }))
        << "line " << fb->currentStepLine() << ", D10 " << wordOf(scans);
    text->toggleBreakpointAtLine(1);
    EXPECT_TRUE(waitUntil([&] {
        return wordOf(scans) > held + 10 && fb->currentStepLine() <= 0 && statusText() == QLatin1String("Run");
    })) << "D10 " << wordOf(scans) << ", line " << fb->currentStepLine() << ", " << statusText().toStdString();

    // From Main's network of the call box, Step Into enters FB1's first line.
    ldeditsForm *ladder = ladderOf(plc->mainFrame());
    const DebugToolBar mainBar(plc->mainFrame());
    ASSERT_TRUE(mainBar.bar);
    toggleBreakpoint(ladder, 0, true);
    ASSERT_TRUE(waitUntil([&] { return ladder->stepNetwork() == 1; })) << ladder->stepNetwork();
    EXPECT_TRUE(mainBar.press("Step Into"));
    EXPECT_TRUE(waitUntil([&] { return fb->currentStepLine() == 1 && manager->markedFrame() == fbFrame; }))
        << "FB1 line " << fb->currentStepLine() << ", Main network " << ladder->stepNetwork();
    toggleBreakpoint(ladder, 0, false);
    EXPECT_TRUE(fbBar.press("Go on"));
    EXPECT_TRUE(waitUntil([&] { return fb->currentStepLine() <= 0 && statusText() == QLatin1String("Run"); }))
        << statusText().toStdString();
    plc->onPLCCloseConnest(false);
}

// The block editor's own Step walks a FOR loop pass by pass and leaves its last pass at the line
// after the loop; it halts before the block's last line, so that a value forced there is what
// that line reads, and a Step from the last line leaves the block for its caller in the same scan.
TEST_F(DebugOnSimulator, TheBlocksStepLeavesALoopAtTheLineAfterItAndTheBlockFromItsLastLine)
{
    registerStEditor();
    ASSERT_TRUE(simulatedPlc());
    ProgramEditorFrame *fbFrame = addBlock(plc->getFBs(), "FB1", 1);
    ASSERT_TRUE(fbFrame);
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(
        fbFrame, plc->mainFrame(), 0,
        QStringLiteral("b := a + 1;\nFOR k := 1 TO 2 DO\n    b := b + k;\nEND_FOR;\nD62 := b;\nD61 := D60;"),
        kFb1Declarations + QStringLiteral("\nVAR\n    k : INT;\nEND_VAR")));
    ASSERT_TRUE(rung(ladderOf(plc->mainFrame()), 1,
                     {cell<LdCell>({"SM0"}, nullptr, 0), cell<InstructionCell>({"D10"}, "INC", 1, 3)}));
    QString shown;
    ASSERT_TRUE(started(&shown)) << shown.toStdString();
    auto *fb = dynamic_cast<StEditor *>(fbFrame->editor());
    ASSERT_TRUE(fb);
    auto *manager = dynamic_cast<BreakpointManager *>(plc->debugger());
    ASSERT_TRUE(manager);
    const PLC_VAR_PTR scans = reader(plc, "D10", PLC_TypeKind::Int);
    const PLC_VAR_PTR d60 = reader(plc, "D60", PLC_TypeKind::Int);
    const PLC_VAR_PTR d61 = reader(plc, "D61", PLC_TypeKind::Int);
    WatchFrame watchScans(plc, scans), watchD60(plc, d60), watchD61(plc, d61);
    window->open = {&watchScans, &watchD60, &watchD61};
    const DebugToolBar fbBar(fbFrame);
    ASSERT_TRUE(fbBar.bar);
    StEditForm *text = fb->editForm();
    text->setBreakpointGutterVisible(true);

    text->toggleBreakpointAtLine(3);
    ASSERT_TRUE(waitUntil([&] { return fb->currentStepLine() == 3; })) << fb->currentStepLine();
    // The loop's test, its second pass, then past its test the line after the loop and the last line.
    for (const int line : {2, 3, 5, 6}) {
        EXPECT_TRUE(fbBar.press("Step"));
        ASSERT_TRUE(waitUntil([&] { return fb->currentStepLine() == line && manager->markedFrame() == fbFrame; }))
            << "wanted line " << line << ", at " << fb->currentStepLine();
    }
    // Held before the last line: a value forced now is what it reads.
    const int held = heldScanCount(scans, d60, QStringLiteral("D60"), 55);
    ASSERT_GE(held, 0) << "D60 " << wordOf(d60);
    EXPECT_EQ(wordOf(d61), 0);
    EXPECT_TRUE(fbBar.press("Step"));
    EXPECT_TRUE(waitUntil([&] { return manager->markedFrame() == plc->mainFrame() && wordOf(d61) == 55; }))
        << "D61 " << wordOf(d61) << ", FB1 line " << fb->currentStepLine();
    EXPECT_EQ(wordOf(scans), held);
    text->toggleBreakpointAtLine(3);
    EXPECT_TRUE(fbBar.press("Go on"));
    EXPECT_TRUE(waitUntil([&] { return wordOf(scans) > held + 10 && statusText() == QLatin1String("Run"); }))
        << "D10 " << wordOf(scans) << ", " << statusText().toStdString();
    plc->onPLCCloseConnest(false);
}

// A FOR and a WHILE loop that are their block's last statement: the block editor's own Step walks
// the loop's passes and from its last pass leaves the block for its caller in the same scan, as a
// Step from a block's last line does, instead of running on to the next scan's breakpoint; so does
// a Step from the head of an IF that ends its block and does not hold. A Step from RETURN, EXIT or
// CONTINUE halts where the block goes on (RETURN: in the caller), never at the line after the jump,
// which does not run (D63 stays 0).
TEST_F(DebugOnSimulator, TheBlocksStepGoesWhereTheBlockGoesOnAndOutOfItToItsCallerInTheSameScan)
{
    registerStEditor();
    ASSERT_TRUE(simulatedPlc());
    struct Loop
    {
        const char *name;
        const char *body;
        int breakpoint;          // in the first pass
        std::vector<int> steps;  // the lines each Step halts at before the one that leaves the block
    };
    const Loop loops[] = {
        {"FOR", "b := a + 1;\nFOR k := 1 TO 2 DO\n    b := b + k;\nEND_FOR;", 3, {2, 3}},
        // The next pass of a FOR halts at the increment the compiler names, whatever the counter and
        // the step: a one-byte counter's increment takes two lines, a step known only at run time
        // tests its sign.
        {"FOR over a SINT", "b := a + 1;\nFOR sk := 1 TO 2 DO\n    b := b + 1;\nEND_FOR;", 3, {2, 3}},
        {"FOR by a rising step in a variable", "st := 1;\nFOR k := 1 TO 2 BY st DO\n    b := b + k;\nEND_FOR;", 3,
         {2, 3}},
        {"FOR by a falling step in a variable", "st := -1;\nFOR k := 2 TO 1 BY st DO\n    b := b + k;\nEND_FOR;",
         3, {2, 3}},
        {"WHILE", "k := 0;\nWHILE k < 2 DO\n    k := k + 1;\nEND_WHILE;", 3, {2, 3, 2}},
        // An IF that ends the block, its condition false: from its head the step leaves the block too.
        {"IF", "k := 0;\nIF a > 1000 THEN\n    k := 1;\nEND_IF;", 2, {}},
        {"RETURN", "b := a + 1;\nIF a >= 0 THEN\n    RETURN;\nEND_IF;\nD63 := 9;", 3, {}},
        {"RETURN in a loop", "FOR k := 1 TO 3 DO\n    IF k = 2 THEN\n        RETURN;\n    END_IF;\nEND_FOR;\nD63 := 9;", 3,
         {}},
        {"EXIT", "FOR k := 1 TO 3 DO\n    EXIT;\n    D63 := 9;\nEND_FOR;\nb := k;", 2, {5}},
        {"CONTINUE in a FOR", "FOR k := 1 TO 2 DO\n    CONTINUE;\n    D63 := 9;\nEND_FOR;\nb := k;", 2, {1, 2, 5}},
        {"CONTINUE in a WHILE", "k := 0;\nWHILE k < 2 DO\n    k := k + 1;\n    CONTINUE;\n    D63 := 9;\nEND_WHILE;", 4,
         {2, 3, 4, 2}},
    };
    std::vector<StEditor *> editors;
    ldeditsForm *ladder = ladderOf(plc->mainFrame());
    ASSERT_TRUE(rung(ladder, 1, {cell<LdCell>({"SM0"}, nullptr, 0), cell<InstructionCell>({"D10"}, "INC", 1, 3)}));
    // Each block is called in a network of its own, every second one.
    ASSERT_TRUE(rung(ladder, 2 * int(std::size(loops)) - 2, {}));
    std::vector<ProgramEditorFrame *> frames;
    for (const Loop &loop : loops) {
        const int n = int(frames.size());
        ProgramEditorFrame *frame = addBlock(plc->getFBs(), QStringLiteral("Loop%1").arg(n), 1);
        ASSERT_TRUE(frame);
        const std::shared_ptr<userFunInfo> call =
            writeStFunctionBlockCalledFromMain(frame, plc->mainFrame(), 2 * n, QString::fromLatin1(loop.body),
                                               kFb1Declarations
                                                   + QStringLiteral("\nVAR\n    k : INT;\n    sk : SINT;\n    st : INT;\nEND_VAR"));
        ASSERT_TRUE(call);
        call->instname = QStringLiteral("loop%1").arg(n);
        frames.push_back(frame);
        editors.push_back(dynamic_cast<StEditor *>(frame->editor()));
        ASSERT_TRUE(editors.back());
    }
    QString shown;
    ASSERT_TRUE(started(&shown)) << shown.toStdString();
    auto *manager = dynamic_cast<BreakpointManager *>(plc->debugger());
    ASSERT_TRUE(manager);
    const PLC_VAR_PTR scans = reader(plc, "D10", PLC_TypeKind::Int);
    const PLC_VAR_PTR d60 = reader(plc, "D60", PLC_TypeKind::Int);
    const PLC_VAR_PTR d63 = reader(plc, "D63", PLC_TypeKind::Int);
    WatchFrame watchScans(plc, scans), watchD60(plc, d60), watchD63(plc, d63);
    window->open = {&watchScans, &watchD60, &watchD63};
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(loops[i].name);
        StEditor *editor = editors[i];
        const DebugToolBar bar(frames[i]);
        ASSERT_TRUE(bar.bar);
        StEditForm *text = editor->editForm();
        text->setBreakpointGutterVisible(true);
        text->toggleBreakpointAtLine(loops[i].breakpoint);
        ASSERT_TRUE(waitUntil([&] {
            return editor->currentStepLine() == loops[i].breakpoint && manager->markedFrame() == frames[i];
        })) << editor->currentStepLine() << " " << manager->markedFrame() << " " << frames[i];
        const int held = heldScanCount(scans, d60, QStringLiteral("D60"), 30 + int(i));
        ASSERT_GE(held, 0) << "D60 " << wordOf(d60);
        // Each Step halts at the loop's next line in the block, and the last pass's leaves it for Main.
        for (const int line : loops[i].steps) {
            EXPECT_TRUE(bar.press("Step"));
            ASSERT_TRUE(waitUntil([&] {
                return manager->markedFrame() == frames[i] && editor->currentStepLine() == line;
            })) << "wanted line " << line << ", at " << editor->currentStepLine();
        }
        EXPECT_TRUE(bar.press("Step"));
        EXPECT_TRUE(waitUntil([&] { return manager->markedFrame() == plc->mainFrame(); }))
            << "in the block at line " << editor->currentStepLine();
        // The halt is in the scan of the breakpoint.
        EXPECT_EQ(heldScanCount(scans, d60, QStringLiteral("D60"), 50 + int(i)), held)
            << "the step ran on into a later scan";
        EXPECT_EQ(wordOf(d63), 0) << "a line after a jump ran";
        text->toggleBreakpointAtLine(loops[i].breakpoint);
        EXPECT_TRUE(bar.press("Go on"));
        EXPECT_TRUE(waitUntil([&] { return wordOf(scans) > held + 10 && statusText() == QLatin1String("Run"); }))
            << "D10 " << wordOf(scans) << ", " << statusText().toStdString();
    }
    plc->onPLCCloseConnest(false);
}

// A Step from a function's RETURN halts in its caller in the same scan; the function's lines after
// the RETURN do not run (D63 stays 0).
TEST_F(DebugOnSimulator, TheFunctionsStepFromReturnHaltsInItsCaller)
{
    registerStEditor();
    ASSERT_TRUE(simulatedPlc());
    ProgramEditorFrame *halfFrame = addBlock(plc->getFCs(), "Half", 1);
    ProgramEditorFrame *fbFrame = addBlock(plc->getFBs(), "FB1", 1);
    ASSERT_TRUE(halfFrame && fbFrame);
    auto *half = dynamic_cast<StEditor *>(halfFrame->editor());
    ASSERT_TRUE(half);
    half->setReturnType(PLC_TypeKind::Int);
    ASSERT_TRUE(writeStBlock(halfFrame, QStringLiteral("VAR_INPUT\n    x : INT;\nEND_VAR"),
                             QStringLiteral("IF x >= 0 THEN\n    Half := x;\n    RETURN;\nEND_IF;\nD63 := 9;\nHalf := 0;")));
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(fbFrame, plc->mainFrame(), 0,
                                                   QStringLiteral("b := Half(a);\nD64 := b + 1;")));
    ASSERT_TRUE(rung(ladderOf(plc->mainFrame()), 1,
                     {cell<LdCell>({"SM0"}, nullptr, 0), cell<InstructionCell>({"D10"}, "INC", 1, 3)}));
    QString shown;
    ASSERT_TRUE(started(&shown)) << shown.toStdString();
    auto *manager = dynamic_cast<BreakpointManager *>(plc->debugger());
    ASSERT_TRUE(manager);
    const PLC_VAR_PTR scans = reader(plc, "D10", PLC_TypeKind::Int);
    const PLC_VAR_PTR d60 = reader(plc, "D60", PLC_TypeKind::Int);
    const PLC_VAR_PTR d63 = reader(plc, "D63", PLC_TypeKind::Int);
    WatchFrame watchScans(plc, scans), watchD60(plc, d60), watchD63(plc, d63);
    window->open = {&watchScans, &watchD60, &watchD63};
    const DebugToolBar halfBar(halfFrame);
    ASSERT_TRUE(halfBar.bar);
    StEditForm *text = half->editForm();
    text->setBreakpointGutterVisible(true);
    text->toggleBreakpointAtLine(3);
    ASSERT_TRUE(waitUntil([&] { return half->currentStepLine() == 3 && manager->markedFrame() == halfFrame; }))
        << half->currentStepLine();
    const int held = heldScanCount(scans, d60, QStringLiteral("D60"), 1);
    ASSERT_GE(held, 0) << "D60 " << wordOf(d60);
    EXPECT_TRUE(halfBar.press("Step"));
    EXPECT_TRUE(waitUntil([&] { return manager->markedFrame() == fbFrame; }))
        << "in the function at line " << half->currentStepLine();
    EXPECT_EQ(heldScanCount(scans, d60, QStringLiteral("D60"), 2), held) << "the step ran on into a later scan";
    EXPECT_EQ(wordOf(d63), 0) << "a line after the RETURN ran";
    text->toggleBreakpointAtLine(3);
    EXPECT_TRUE(halfBar.press("Go on"));
    EXPECT_TRUE(waitUntil([&] { return wordOf(scans) > held + 10 && statusText() == QLatin1String("Run"); }))
        << "D10 " << wordOf(scans) << ", " << statusText().toStdString();
    plc->onPLCCloseConnest(false);
}

namespace {

// The running time of an unended scan the status line tells, -1 when it tells none.
int unendedScanMs(const QString &status)
{
    static const QRegularExpression shown(QStringLiteral("^Run, scan not ended for (\\d+) ms$"));
    const QRegularExpressionMatch match = shown.match(status);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

// WHILE D50 = 0 keeps the PLC in one scan; a value forced into it breaks
// that scan, and the loop goes on in the next one, which is shown as not
// ended from its own start, not once it has run longer than the broken one.
TEST_F(DebugOnSimulator, TheScanAfterAForcedBreakIsShownUnendedFromItsOwnStart)
{
    registerStEditor();
    ASSERT_TRUE(simulatedPlc());
    ASSERT_TRUE(startedWithScanCount(kEndlessUntilD50));
    const PLC_VAR_PTR d60 = reader(plc, "D60", PLC_TypeKind::Int);
    WatchFrame watchD60(plc, d60);
    window->open = {&watchD60};
    constexpr int kBrokenAfterMs = 4000;
    ASSERT_TRUE(waitUntil([&] { return unendedScanMs(statusText()) >= kBrokenAfterMs; })) << statusText().toStdString();

    RegForcewidget popup(d60, "D60");
    popup.valueEdit()->setValueText("5");
    QTest::mouseClick(popup.acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return wordOf(d60) == 5; })) << "D60 " << wordOf(d60);
    // The first time the new scan is shown it has run less than the broken one.
    int first = -1;
    EXPECT_TRUE(waitUntil([&] {
        first = unendedScanMs(statusText());
        return first >= 0 && first < kBrokenAfterMs;
    })) << statusText().toStdString();
    plc->onPLCCloseConnest(false);
}

// A scan held past what SD10 holds (65,535 ms): the tree's scan column and
// the status line tell the time unsigned while it can, then that the scan
// has not ended for more than 65 s, for as long as it runs; the column shows
// its whole text; a forced value ends the loop and both tell the scans again.
TEST_F(DebugOnSimulator, AScanHeldPastWhatSd10HoldsIsShownUnendedForAsLongAsItRuns)
{
    registerStEditor();
    ASSERT_TRUE(simulatedPlc());
    ASSERT_TRUE(startedWithScanCount(kEndlessUntilD50));
    const PLC_VAR_PTR b = reader(plc, "D1", PLC_TypeKind::Int);
    const PLC_VAR_PTR d50 = reader(plc, "D50", PLC_TypeKind::Int);
    WatchFrame watchB(plc, b), watchD50(plc, d50);
    window->open = {&watchB, &watchD50};
    QTreeWidgetItem *node = plc->plcTreeItem();
    QStringList wrong;  // tree texts that are not what the status tells
    int longest = 0;
    const auto check = [&] {
        const QString tree = node->text(2);
        const int ms = unendedScanMs(statusText());
        if (ms >= 0) {
            longest = qMax(longest, ms);
            if (!tree.endsWith(QLatin1String("ms, scan not ended")) || tree.startsWith(QLatin1Char('-')))
                wrong << tree;
        }
        const int needed = QFontMetrics(node->font(2)).horizontalAdvance(tree);
        if (node->treeWidget()->columnWidth(2) < needed)
            wrong << QStringLiteral("cut: ") + tree;
    };
    const QString past = QStringLiteral("Run, scan not ended for more than 65 s");
    ASSERT_TRUE(waitUntil(
        [&] {
            check();
            return statusText() == past;
        },
        100000))
        << statusText().toStdString() << " | " << node->text(2).toStdString();
    EXPECT_GT(longest, 32767);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(" / ").toStdString();
    EXPECT_EQ(node->text(2), QStringLiteral("scan not ended for more than 65 s"));
    window->tree->resize(560, 240);
    saveScreenshot(window->tree, "debug-screenshots", "scan-held-past-65-s");
    // It goes on telling so while the loop runs.
    EXPECT_FALSE(waitUntil([&] { return statusText() != past; }, 3000)) << statusText().toStdString();
    EXPECT_GE(node->treeWidget()->columnWidth(2), QFontMetrics(node->font(2)).horizontalAdvance(node->text(2)));

    RegForcewidget popup(d50, "D50");
    popup.valueEdit()->setValueText("1");
    QTest::mouseClick(popup.acceptButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return wordOf(b) == 7 && statusText() == QLatin1String("Run"); }))
        << "D1 " << wordOf(b) << ", " << statusText().toStdString();
    EXPECT_FALSE(node->text(2).contains(QLatin1String("not ended"))) << node->text(2).toStdString();
    plc->onPLCCloseConnest(false);
}

