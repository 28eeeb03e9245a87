// The breakpoint manager's rules against a real project with a built ladder
// Main and function block, and the ladder editor's breakpoints and steps.
#include <frames/commands/ProjectPartCommands.h>
#include <online/debug/BreakpointEventHandler.h>
#include <online/debug/BreakpointManager.h>

#include "LadderNetworks.h"

#include <project/tests/ProjectFixture.h>

#include <plcmodel/BuildMessage.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/ldeditsForm.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <QSignalSpy>
#include <QtEndian>

#include <PrintQt.h>

namespace {

// One entry of a breakpoint list as the PLC reads it.
struct SentEntry
{
    // The members stand in the order of the bytes. Each path is a 32-bit count followed by 16-bit
    // values, so an entry with two empty paths takes 32 bytes and one with two values in each path
    // takes 40.
    QList<quint16> leftPath, rightPath;
    quint32 id = 0;
    quint8 enabled = 0;
    quint32 step = 0, hitCount = 0;
    quint8 op = 0;
    quint32 leftValue = 0, rightValue = 0;
    quint8 leftKind = 0, rightKind = 0;
};

// Reads the leading count and then entries up to the end of the bytes, without using the count.
// The caller can therefore compare the two and notice a count that does not match the entries. The
// payload has to hold at least the four bytes of the count.
QList<SentEntry> decodeList(const QByteArray &payload, quint32 *count)
{
    QList<SentEntry> out;
    int at = 0;
    // Each reader moves the shared position on, so the order of the calls below is the layout
    // itself. All numbers are big endian.
    auto u32 = [&] { const quint32 v = qFromBigEndian<quint32>(payload.constData() + at); at += 4; return v; };
    auto u16 = [&] { const quint16 v = qFromBigEndian<quint16>(payload.constData() + at); at += 2; return v; };
    auto u8 = [&] { return quint8(payload.at(at++)); };
    *count = u32();
    while (at < payload.size()) {
        SentEntry e;
        // The length is read once, when the loop starts; the body then consumes that many values.
        for (quint32 n = u32(); n > 0; --n)
            e.leftPath.append(u16());
        for (quint32 n = u32(); n > 0; --n)
            e.rightPath.append(u16());
        e.id = u32();
        e.enabled = u8();
        e.step = u32();
        e.hitCount = u32();
        e.op = u8();
        e.leftValue = u32();
        e.rightValue = u32();
        e.leftKind = u8();
        e.rightKind = u8();
        out.append(e);
    }
    return out;
}

// The signal's first argument is itself a QVariant that holds the bytes. If nothing was sent the
// result is an empty array, which differs from a list of count zero with its four bytes.
QByteArray lastPayload(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QByteArray() : spy.last().at(0).value<QVariant>().toByteArray();
}

} // namespace

class BreakpointManagerTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // Has to come before addPlc(), so that the debugger of the new PLC is a BreakpointManager,
        // as the cast below expects.
        BreakpointManager::install();
        ProjectFixture::SetUp();
        registerLadderEditor();
        project->mainWindow = &host;
        plc = addPlc(*project, QStringLiteral("PLC_0"));
        manager = dynamic_cast<BreakpointManager *>(plc->debugger());
        ASSERT_TRUE(manager);
        main = plc->mainFrame();
        ASSERT_TRUE(ladderOf(main));
        // Positions count from 0 and network names from 1: positions 0 to 2 become Network_1 to
        // Network_3 of Main.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(fillNetwork(ladderOf(main), i, i + 1));
    }
    void TearDown() override
    {
        // The project holds the address of the fixture's host, so it is taken back before the
        // project is torn down. The debugger factory is unregistered last, so that it does not
        // stay behind for other fixtures.
        project->mainWindow = nullptr;
        ProjectFixture::TearDown();
        IdeCommands::makePlcDebugger.unregister();
    }

    // Builds Main; the function blocks of the test, which Main does not call,
    // are assembled behind it as the build places called blocks.
    bool build()
    {
        QStringList messages;
        BuildMessageCapture capture(&messages, nullptr);
        // convert() returns the failure as text; an empty one means success. The captured messages
        // are added to the report of a failed check.
        const QString failure = plc->convert();
        EXPECT_TRUE(failure.isEmpty()) << (failure + messages.join("\n")).toStdString();
        if (!failure.isEmpty())
            return false;
        std::vector<QString> blocks;
        for (ProgramEditorFrame *fb : plc->getFBs()->blockList())
            blocks.push_back(fb->fullPath(true));
        // With no function blocks the result of convert() is already complete.
        if (blocks.empty())
            return true;
        bool failed = false;
        // Main comes first, then FEND, then the blocks, then END. The steps of the blocks
        // therefore lie behind those of Main, which the step arithmetic of the cases below relies
        // on.
        const QString il = plc->mainIL + "FEND\r" + plc->blockSectionText(blocks, &failed) + "\rEND\r";
        EXPECT_FALSE(failed);
        const bool assembled = plc->assemble(il);
        EXPECT_TRUE(assembled) << plc->assemblyErrors.toStdString();
        return !failed && assembled;
    }

    // An entry of Main's network n as the project completes it.
    BreakpointEntry mainEntry(int network)
    {
        // Each new entry has an id of its own, so two calls for the same network give entries that
        // differ in the id. The network counts from 1, and Main has to be built already for the
        // entry to get its step.
        BreakpointEntry e;
        e.line = network;
        EXPECT_TRUE(plc->prepareProgramBreakpointEntry(main, e));
        return e;
    }

    // Call it before build(), which assembles the blocks that exist at that moment.
    ProgramEditorFrame *addFunctionBlock(const QString &name, int networks)
    {
        ProgramEditorFrame *fb = addBlock(plc->getFBs(), name);
        for (int i = 0; i < networks; ++i)
            EXPECT_TRUE(fillNetwork(ladderOf(fb), i, 10 + i));
        return fb;
    }

    // Records the frames that are activated, so a case can check how often an editor was brought
    // to the front.
    RecordingHost host;
    PLC_Project *plc = nullptr;
    // Belongs to the PLC; this is the same object as plc->debugger().
    BreakpointManager *manager = nullptr;
    ProgramEditorFrame *main = nullptr;
};

// Whether a list is sent on going online or offline depends on the sources the manager knows, not
// on whether they still have breakpoints. The two spies keep lists and run requests apart.
TEST_F(BreakpointManagerTest, WhatGoesToThePlcWhenGoingOnlineAndOffline)
{
    ASSERT_TRUE(build());
    QSignalSpy lists(manager, &BreakpointManager::modfiyBreakpoints);
    QSignalSpy runs(manager, &BreakpointManager::sigStepRunPLC);

    // No source ever reported: nothing is sent either way.
    manager->setDebugging(true);
    manager->setDebugging(false);
    EXPECT_EQ(lists.count(), 0);

    // A marker shown offline-going still resumes the PLC, without a clearing list.
    manager->setDebugging(true);
    emit BreakpointEventHandler::instance()->gotoCodeByStep("PLC_0", uint(plc->networkStartStep("Main", "Network_2")));
    EXPECT_EQ(manager->markedFrame(), main);
    EXPECT_EQ(ladderOf(main)->stepNetwork(), 2);
    manager->setDebugging(false);
    EXPECT_EQ(lists.count(), 0);
    // The single run request comes from the second time offline. The first time no marker was
    // shown, and nothing was resumed.
    EXPECT_EQ(runs.count(), 1);
    EXPECT_EQ(ladderOf(main)->stepNetwork(), -1);

    // A source that lost all its breakpoints keeps its key: a list of count zero.
    manager->setFrameBreakpoints(main->fullPath(true), {mainEntry(2)});
    // Both changes are made offline, so they are stored without being sent.
    manager->setFrameBreakpoints(main->fullPath(true), {});
    EXPECT_EQ(lists.count(), 0);
    manager->setDebugging(true);
    ASSERT_EQ(lists.count(), 1);
    EXPECT_EQ(lastPayload(lists).toHex(), QByteArray("00000000"));
    manager->setDebugging(false);
    EXPECT_EQ(lastPayload(lists).toHex(), QByteArray("00000000"));
}

// Each case sets two breakpoints, one without a condition and one with the operands of the table.
// The first shows that a condition that cannot be sent removes its own entry and leaves the
// neighbour alone.
TEST_F(BreakpointManagerTest, ConditionsAsTheyAreSent)
{
    ASSERT_TRUE(build());
    struct Case
    {
        const char *name;
        const char *left;
        // op is the operator put into the entry and op2 the one expected in the bytes. They differ
        // where the comparison is incomplete: operator 5 without a right side is sent as 0, a
        // plain breakpoint.
        int op;
        const char *right;
        // False means that the whole entry is missing from the payload, not that it is sent
        // without its condition.
        bool sent;
        quint8 op2, leftKind, rightKind;
        quint32 leftValue, rightValue;
    };
    // A device is sent with its word address in the upper 16 bits. A word address of 100 would
    // give 0x00640000.
    const quint32 d100 = quint32(plc->operandWordAddress("D100")) << 16;
    const Case cases[] = {
        {"no condition", "", 0, "", true, 0, 0, 0, 0, 0},
        {"operator without compare value", "D100", 5, "", true, 0, 0, 0, 0, 0},
        {"device against constant", "D100", 5, "K10", true, 5, 1, 0, d100, 10},
        {"hexadecimal and real", "D100", 1, "1.5", true, 1, 1, 0, d100, 0x3fc00000},
        {"direct address", "#3[4].1", 3, "K1", true, 3, 2, 0, 0, 1},
        {"constant on the left", "K5", 1, "D100", false, 0, 0, 0, 0, 0},
        {"user symbol on the right", "D100", 1, "speed", false, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        BreakpointEntry plain = mainEntry(1);
        BreakpointEntry e = mainEntry(2);
        e.leftOperand = c.left;
        e.rightOperand = c.right;
        e.conditionOperator = c.op;
        // Both paths are filled in every case, so the check below can tell a path that was passed
        // on from one that was dropped along with the condition.
        e.leftPath = {7, 8};
        e.rightPath = {7, 8};
        // The key is a free name; the manager does not need it to be the path of a frame.
        manager->setFrameBreakpoints("A", {plain, e});
        const QByteArray payload = manager->breakpointListPayload();
        quint32 count = 0;
        const QList<SentEntry> sent = decodeList(payload, &count);
        ASSERT_EQ(count, quint32(sent.size())) << c.name;
        // Two entries when the condition can be sent, otherwise just the plain one.
        ASSERT_EQ(sent.size(), c.sent ? 2 : 1) << c.name;
        EXPECT_EQ(sent.at(0).id, quint32(plain.id)) << c.name;
        EXPECT_EQ(sent.at(0).step, quint32(plc->networkStartStep("Main", "Network_1"))) << c.name;
        // With the second entry left out there is nothing at index 1 to compare.
        if (!c.sent)
            continue;
        const SentEntry &s = sent.at(1);
        EXPECT_EQ(s.step, quint32(plc->networkStartStep("Main", "Network_2"))) << c.name;
        EXPECT_EQ(s.op, c.op2) << c.name;
        EXPECT_EQ(s.leftKind, c.leftKind) << c.name;
        EXPECT_EQ(s.rightKind, c.rightKind) << c.name;
        EXPECT_EQ(s.leftValue, c.leftValue) << c.name;
        EXPECT_EQ(s.rightValue, c.rightValue) << c.name;
        EXPECT_EQ(s.leftPath.size(), c.op2 ? 2 : 0) << c.name;
        // The manager's own copy is checked too: it has received the global step that was sent.
        const BreakpointEntry &stored = manager->breakpointLists().value("A").at(1);
        EXPECT_EQ(stored.globalStep, int(s.step)) << c.name;
        // An incomplete condition is removed from the stored entry as well, not merely from the
        // bytes.
        if (c.op2 == 0) {
            EXPECT_TRUE(stored.leftOperand.isEmpty() && stored.rightOperand.isEmpty() && stored.leftPath.isEmpty())
                << c.name;
        }
    }
}

// The panel signal follows each change, while a list is sent when something the PLC would notice
// has changed. Hence two panel updates against one list after the first two calls.
TEST_F(BreakpointManagerTest, UpdatesRefreshThePanelAndSendOnlyChanges)
{
    ASSERT_TRUE(build());
    QSignalSpy lists(manager, &BreakpointManager::modfiyBreakpoints);
    QSignalSpy panel(BreakpointEventHandler::instance(), &BreakpointEventHandler::updateBreakpointList);
    const QString key = main->fullPath(true);
    // No source is known yet, so going online sends nothing and the first list counted below comes
    // from setFrameBreakpoints().
    manager->setDebugging(true);
    manager->setFrameBreakpoints(key, {mainEntry(2)});
    EXPECT_EQ(lists.count(), 1);
    // The same breakpoint made anew differs in its id alone.
    manager->setFrameBreakpoints(key, {mainEntry(2)});
    EXPECT_EQ(lists.count(), 1);
    EXPECT_EQ(panel.count(), 2);
    EXPECT_EQ(panel.last().at(0).toString(), key);

    // Halted at Network_2; a change while halted sends the whole list, and the marker
    // stays until the PLC reports that it runs.
    const int step2 = manager->breakpointLists().value(key).at(0).globalStep;
    // Plays the PLC's report of a halt, which needs the global step and not the network number.
    manager->onBreakpointsHit(uint(step2));
    EXPECT_EQ(ladderOf(main)->stepNetwork(), 2);
    BreakpointEntry disabled = mainEntry(2);
    disabled.enabled = false;
    manager->setFrameBreakpoints(key, {disabled, mainEntry(3)});
    ASSERT_EQ(lists.count(), 2);
    quint32 count = 0;
    // The disabled breakpoint is part of the list: two entries were set and two are decoded. Its
    // enabled byte tells them apart for the PLC.
    EXPECT_EQ(decodeList(lastPayload(lists), &count).size(), 2);
    EXPECT_EQ(ladderOf(main)->stepNetwork(), 2);
    EXPECT_EQ(manager->markedFrame(), main);
    // Only this report takes the marker away; the new list above left it in place.
    manager->onNotHalted();
    EXPECT_EQ(ladderOf(main)->stepNetwork(), -1);
    EXPECT_EQ(manager->markedFrame(), nullptr);
}

// A halt is reported again and again while it lasts, so the manager has to mark its source once.
// The second half covers halts after a step out, where no breakpoint names the step.
TEST_F(BreakpointManagerTest, HitsMarkTheirSourceOnce)
{
    ProgramEditorFrame *fb = addFunctionBlock("FB1", 2);
    ASSERT_TRUE(build());
    manager->setDebugging(true);
    // Two sources with a breakpoint on the same global step: the first key wins.
    BreakpointEntry inMain = mainEntry(1);
    // The copy keeps the global position of Main's Network_1 but gets its own id, frame and line,
    // so a mark in the wrong source would be visible.
    BreakpointEntry alias = inMain;
    alias.id = BreakpointEntry().id;
    alias.frame = fb;
    alias.line = 2;
    // "B" is set before "A", so the win of "A" cannot come from the order in which the sources
    // were added.
    manager->setFrameBreakpoints("B", {alias});
    manager->setFrameBreakpoints("A", {inMain});
    const uint step = uint(manager->breakpointLists().value("A").at(0).globalStep);
    // Forgets the activations of the setup, so that the list below holds those of the hits alone.
    host.activated.clear();
    // Three reports of one halt, yet a single activation of Main's frame is expected.
    for (int cycle = 0; cycle < 3; ++cycle)
        manager->onBreakpointsHit(step);
    EXPECT_EQ(manager->markedFrame(), main);
    EXPECT_EQ(host.activated, QList<Framebase *>{main});
    EXPECT_EQ(ladderOf(main)->stepNetwork(), 1);
    EXPECT_EQ(ladderOf(fb)->stepNetwork(), -1);

    // A step out continues in the caller: the first halt after it is shown
    // where it lies and uses the context up.
    BreakpointEntry out;
    out.line = 1;
    ASSERT_TRUE(plc->prepareProgramBreakpointEntry(main, out));
    QSignalSpy outs(manager, &BreakpointManager::sigStepOutToPLC);
    // With both lists empty no breakpoint can explain the next halt. What is shown from here on
    // comes from the step-out context.
    manager->setFrameBreakpoints("A", {});
    manager->setFrameBreakpoints("B", {});
    out.localStep = 0;
    manager->stepOut(out);
    ASSERT_EQ(outs.count(), 1);
    // Cleared in the editor directly, behind the manager's back, so a marker seen afterwards must
    // have been set anew.
    ladderOf(main)->clearStepMarker();
    const uint network3 = uint(plc->networkStartStep("Main", "Network_3"));
    manager->onBreakpointsHit(network3);  // the context starts at Main's step 0
    EXPECT_EQ(ladderOf(main)->stepNetwork(), 3);
    ladderOf(main)->clearStepMarker();
    // The same step a second time leaves the editor unmarked, because the context is spent and no
    // breakpoint lies there.
    manager->onBreakpointsHit(network3);
    EXPECT_EQ(ladderOf(main)->stepNetwork(), -1);

    // A step out of FB1 halted at its Network_2 halts next in Main, whose
    // steps lie before FB1's; a reply still telling the halt it left is passed over.
    const uint fbNetwork2 = uint(plc->blockStartStep(fb->fullPath(true)))
                            + uint(plc->networkStartStep(fb->fullPath(true), "Network_2"));
    // The steps of a network count from the start of its block, so the sum above turns them into a
    // global step: a block start of 40 and a network step of 12 would give 52. Reporting this halt
    // first tells the manager which step the following step out leaves.
    manager->onBreakpointsHit(fbNetwork2);
    // Keeps the local step 0 of the earlier entry and changes the source to FB1, so the context
    // starts at the beginning of the block.
    BreakpointEntry later = out;
    later.programName = fb->fullPath(true);
    later.frame = fb;
    later.path = fb->fullPath(true);
    manager->stepOut(later);
    // The late report of the old halt. Neither editor may show a marker, and the context has to
    // survive for the next report.
    manager->onBreakpointsHit(fbNetwork2);
    EXPECT_EQ(ladderOf(fb)->stepNetwork(), -1);
    EXPECT_EQ(ladderOf(main)->stepNetwork(), -1);
    // Network_3 of Main has a smaller step than the start of FB1, so a context that accepted just
    // later steps would miss it.
    manager->onBreakpointsHit(network3);
    EXPECT_EQ(ladderOf(main)->stepNetwork(), 3);
    EXPECT_EQ(manager->markedFrame(), main);
}

// A step can be shown if it lies inside a built source. The cases are a PLC without a build, a
// step between two sources, a request for another PLC and the first step of a block.
TEST_F(BreakpointManagerTest, GoToStepWarnsWhereNoSourceHoldsTheStep)
{
    // Answers each message box with Ok and keeps its title and text, joined by a bar. Without it
    // the modal box would wait for a user.
    ModalAnswerer answerer(answerWith(QDialogButtonBox::Ok));
    const QString warning = "Go to Step|Cannot locate source for step %1. Compile the project first, or the step is "
                            "out of range.";
    emit BreakpointEventHandler::instance()->gotoCodeByStep("PLC_0", 3);
    EXPECT_EQ(answerer.texts, QStringList{warning.arg(3)});  // before any build

    addFunctionBlock("FB1", 1);
    ASSERT_TRUE(build());
    // The end step is already outside Main, as the warning expected for it shows. It also lies
    // before the first step of FB1, so no source holds it.
    const uint mainEnd = uint(plc->blockEndStep("Main"));
    const uint fbStart = uint(plc->blockStartStep(plc->getFBs()->blockList().at(0)->fullPath(true)));
    ASSERT_LT(mainEnd, fbStart) << "the build leaves steps between Main and the block";
    answerer.texts.clear();
    emit BreakpointEventHandler::instance()->gotoCodeByStep("PLC_0", mainEnd);
    EXPECT_EQ(answerer.texts, QStringList{warning.arg(mainEnd)});
    // Another PLC's request is not this manager's.
    answerer.texts.clear();
    emit BreakpointEventHandler::instance()->gotoCodeByStep("PLC_9", 0);
    EXPECT_TRUE(answerer.texts.isEmpty());
    emit BreakpointEventHandler::instance()->gotoCodeByStep("PLC_0", fbStart);
    EXPECT_TRUE(answerer.texts.isEmpty());
    // The first step of the block belongs to its Network_1, and the marker goes to the block's own
    // editor.
    EXPECT_EQ(ladderOf(plc->getFBs()->blockList().at(0))->stepNetwork(), 1);
}

// Requests carry the name of a PLC, and an empty name addresses all of them. Two PLCs with one
// breakpoint each show who reacts.
TEST_F(BreakpointManagerTest, PanelRequestsReachTheManagersTheyName)
{
    // The second PLC gets its own manager. build() handles PLC_0 alone, so this one is converted
    // separately.
    PLC_Project *second = addPlc(*project, QStringLiteral("PLC_1"));
    ASSERT_TRUE(fillNetwork(ladderOf(second->mainFrame()), 0, 5));
    ASSERT_TRUE(build());
    QStringList messages;
    BuildMessageCapture capture(&messages, nullptr);
    ASSERT_TRUE(second->convert().isEmpty());
    // Through the editors and the project's glue, as the user sets them.
    for (ProgramEditorFrame *frame : {main, second->mainFrame()}) {
        ldeditsForm *ladder = ladderOf(frame);
        LDEditbaseForm *network = ladder->networkList().at(0);
        network->setBreakpointChecked(true);
        // Setting the button's state and reporting the toggle are two steps here; it is the report
        // that enters the breakpoint into the map.
        ladder->onNetworkBreakpointToggled(network);
        ASSERT_EQ(ladder->breakpointMap().size(), 1);
    }
    ASSERT_TRUE(dynamic_cast<BreakpointManager *>(second->debugger()));
    EXPECT_EQ(manager->breakpointLists().value(main->fullPath(true)).size(), 1);
    // The spies sit on the editors, so they show that a request has travelled from the panel
    // through the manager to the frame.
    QSignalSpy firstChanges(ladderOf(main), &ldeditsForm::breakpointsChanged);
    QSignalSpy secondChanges(ladderOf(second->mainFrame()), &ldeditsForm::breakpointsChanged);
    emit BreakpointEventHandler::instance()->enableAllBreakpoints(QString());
    EXPECT_EQ(firstChanges.count(), 1);
    EXPECT_EQ(secondChanges.count(), 1);
    emit BreakpointEventHandler::instance()->disableAllBreakpoints("PLC_1");
    EXPECT_TRUE(ladderOf(main)->breakpointMap().first().enabled);
    EXPECT_FALSE(ladderOf(second->mainFrame())->breakpointMap().first().enabled);
    // Enabled again, so that the following request has something to change in both PLCs.
    ladderOf(second->mainFrame())->enableAllBreakpoints();
    emit BreakpointEventHandler::instance()->disableAllBreakpoints(QString());
    EXPECT_FALSE(ladderOf(main)->breakpointMap().first().enabled);
    EXPECT_FALSE(ladderOf(second->mainFrame())->breakpointMap().first().enabled);

    // Selected ids go to their own PLC's frames; the ladder editor takes the network positions.
    ladderOf(main)->enableAllBreakpoints();
    // The id is taken from the manager's list, as the panel knows breakpoints by id and not by
    // network.
    const int id = manager->breakpointLists().value(main->fullPath(true)).at(0).id;
    // The id exists, but under PLC_0. Sent with the name PLC_1 it must not remove anything.
    emit BreakpointEventHandler::instance()->removeSelectedBreakpoints("PLC_1", {id});
    EXPECT_EQ(ladderOf(main)->breakpointMap().size(), 1);
    emit BreakpointEventHandler::instance()->removeSelectedBreakpoints("PLC_0", {id});
    // The removal is followed through all three places: the editor's map, the button of the
    // network and the manager's list.
    EXPECT_TRUE(ladderOf(main)->breakpointMap().isEmpty());
    EXPECT_FALSE(ladderOf(main)->networkList().at(0)->isBreakpointChecked());
    EXPECT_EQ(manager->breakpointLists().value(main->fullPath(true)).size(), 0);
}

// The block is removed at the worst moment: online, halted at its breakpoint, marked, and with a
// step over pending. Nothing in the manager may refer to it afterwards.
TEST_F(BreakpointManagerTest, ADeletedBlockTakesItsBreakpointsAndMarkerWithIt)
{
    ProgramEditorFrame *fb = addFunctionBlock("FB1", 2);
    ASSERT_TRUE(build());
    manager->setDebugging(true);
    QSignalSpy lists(manager, &BreakpointManager::modfiyBreakpoints);
    ldeditsForm *ladder = ladderOf(fb);
    LDEditbaseForm *network = ladder->networkList().at(1);
    network->setBreakpointChecked(true);
    ladder->onNetworkBreakpointToggled(network);
    // Key and entry are copied while the block exists. After removeBlock() the frame pointer is
    // not used again.
    const QString key = fb->fullPath(true);
    ASSERT_EQ(manager->breakpointLists().value(key).size(), 1);
    const BreakpointEntry hit = manager->breakpointLists().value(key).at(0);
    manager->onBreakpointsHit(uint(hit.globalStep));
    ASSERT_EQ(manager->markedFrame(), fb);
    BreakpointEntry target = hit;
    // Leaves a step target that names the block, the third reference besides the breakpoint and
    // the marker.
    manager->stepOver({target});

    ASSERT_TRUE(plc->getFBs()->removeBlock(fb));
    EXPECT_EQ(manager->markedFrame(), nullptr);
    EXPECT_TRUE(manager->breakpointLists().value(key).isEmpty());
    // Hits and panel requests that named the block find nothing to touch.
    manager->onBreakpointsHit(uint(hit.globalStep));
    emit BreakpointEventHandler::instance()->gotoBreakpoint("PLC_0", hit.id);
    emit BreakpointEventHandler::instance()->removeAllBreakpoints(QString());
    manager->setDebugging(false);
    EXPECT_EQ(manager->markedFrame(), nullptr);
    EXPECT_GE(lists.count(), 1);
}

// ---- the ladder editor's breakpoints and steps

TEST_F(BreakpointManagerTest, LadderBreakpointButtonsAndEntries)
{
    // Positions in networkList() count from 0 while lines and names count from 1, so position 2 is
    // Network_3.
    ldeditsForm *ladder = ladderOf(main);
    QSignalSpy changes(ladder, &ldeditsForm::breakpointsChanged);
    // Network_4 is empty, and an excluded network does not count as built either.
    ladder->networkList().at(2)->ldScene()->unbuilt = true;
    // The button was switched on by hand and has to spring back, with no entry in the map and no
    // change reported.
    for (int i : {2, 3}) {
        LDEditbaseForm *network = ladder->networkList().at(i);
        network->setBreakpointChecked(true);
        ladder->onNetworkBreakpointToggled(network);
        EXPECT_FALSE(network->isBreakpointChecked()) << i;
    }
    EXPECT_TRUE(ladder->breakpointMap().isEmpty());
    EXPECT_EQ(changes.count(), 0);
    ladder->networkList().at(2)->ldScene()->unbuilt = false;

    for (int i : {0, 1, 2}) {
        LDEditbaseForm *network = ladder->networkList().at(i);
        network->setBreakpointChecked(true);
        ladder->onNetworkBreakpointToggled(network);
    }
    // The numbers given here are lines: 2 means Network_2, whose button is at position 1.
    ladder->setBreakpointsEnabled({2}, false);
    QList<int> lines;
    for (const BreakpointEntry &e : ladder->breakpointEntries())
        lines << e.line;
    EXPECT_EQ(lines, (QList<int>{1, 3}));
    EXPECT_FALSE(ladder->networkList().at(1)->isBreakpointChecked());

    // An entry set from outside keeps its id and enabled flag; an empty network takes none.
    BreakpointEntry given;
    given.line = 4;
    ladder->setBreakpoint(given);
    EXPECT_FALSE(ladder->breakpointMap().contains("Network_4"));
    // The same entry is used again with its id, now for a network that is built, and replaces what
    // the map held for Network_2.
    given.line = 2;
    given.enabled = true;
    ladder->setBreakpoint(given);
    EXPECT_EQ(ladder->breakpointMap().value("Network_2").id, given.id);

    // The glue hands the manager what the editor reports, completed with steps once built.
    EXPECT_EQ(manager->breakpointLists().value(main->fullPath(true)).size(), 0);
    ASSERT_TRUE(build());
    // Makes the editor report its breakpoints again after the build. The list includes Network_2,
    // so three entries arrive, with Network_2 at index 1.
    ladder->enableAllBreakpoints();
    const QList<BreakpointEntry> stored = manager->breakpointLists().value(main->fullPath(true));
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.at(1).localStep, plc->networkStartStep("Main", "Network_2"));
    EXPECT_EQ(stored.at(1).plcName, "PLC_0");
    EXPECT_EQ(stored.at(1).programName, "Main");
    EXPECT_EQ(stored.at(1).frame, main);
    ladder->clearBreakpoints();
    EXPECT_TRUE(manager->breakpointLists().value(main->fullPath(true)).isEmpty());
}

// Stepping over means a breakpoint at the next network that is built. At the end the two kinds of
// program differ: Main starts over, a function block returns to its caller.
TEST_F(BreakpointManagerTest, LadderStepsOverNetworksAndOutOfBlocks)
{
    ProgramEditorFrame *fb = addFunctionBlock("FB1", 2);
    ASSERT_TRUE(build());
    ldeditsForm *ladder = ladderOf(main);
    EXPECT_TRUE(ladder->nextStepBreakpoints().isEmpty()) << "not monitoring";
    ladder->setMonitor(true);
    // Puts the marker on Network_2 as a halt would; the step is taken from there.
    ladder->setStepNetwork(2);
    QList<BreakpointEntry> next = ladder->stepOverEntries();
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(next.at(0).line, 3);
    // After the last built network of the main program the scan goes on at the first.
    ladder->setStepNetwork(3);
    next = ladder->stepOverEntries();
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(next.at(0).line, 1);
    EXPECT_FALSE(next.at(0).atProgramEnd);

    // In a function block the last network asks for a step out with its own entry.
    ldeditsForm *block = ladderOf(fb);
    block->setMonitor(true);
    block->setStepNetwork(2);
    next = block->stepOverEntries();
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(next.at(0).line, 2);
    EXPECT_TRUE(next.at(0).atProgramEnd);
    // Completing an entry that stands for the end of the block gives the local step 0, the start
    // of the block, and not the step of Network_2.
    BreakpointEntry out = next.at(0);
    ASSERT_TRUE(plc->prepareProgramBreakpointEntry(fb, out));
    EXPECT_EQ(out.localStep, 0);
    // Past an empty last network nothing follows: the frame asks for a step out.
    QSignalSpy stepOut(fb, &ProgramEditorFrame::debugStepOutRequested);
    // Network_3 is the empty network behind the two filled ones. Here the request goes out as a
    // signal of the frame, while the entry list stays empty.
    block->setStepNetwork(3);
    EXPECT_TRUE(block->stepOverEntries().isEmpty());
    EXPECT_EQ(stepOut.count(), 1);

    // The step marker follows the step map; a step outside every network clears it.
    BreakpointEntry context;
    context.programName = "Main";
    EXPECT_TRUE(ladder->showStepAt(context, plc->networkStartStep("Main", "Network_3")));
    EXPECT_EQ(ladder->stepNetwork(), 3);
    // 50 steps past the end of Main lie in none of its networks, so the call returns false and the
    // marker set just before disappears.
    EXPECT_FALSE(ladder->showStepAt(context, plc->blockEndStep("Main") + 50));
    EXPECT_EQ(ladder->stepNetwork(), -1);
    // Without a program name there is no source to look in, so even step 0 is refused.
    context.programName.clear();
    EXPECT_FALSE(ladder->showStepAt(context, 0));

    // Without a build the step map has no step for a network.
    plc->resetBuildState();
    BreakpointEntry unbuilt;
    unbuilt.line = 1;
    // The failed lookup leaves the step of the entry at 0, so the return value is what tells a
    // missing build from a real step 0.
    EXPECT_FALSE(ladder->resolveBreakpoint(unbuilt));
    EXPECT_EQ(unbuilt.localStep, 0);
}
