// PLC operation commands and run control against a link peer on loopback.
#include "OnlineTestSupport.h"
#include "ProjectFixture.h"

#include <frames/ProgramEditorFrame.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/tests/LinkTestPeer.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>
#include <project/ShadowManager.h>
#include <project/SubsManager.h>

#include <foundation/widgets/ModernMessageBox.h>

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QSemaphore>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

QByteArray digest(const char *password)
{
    return QCryptographicHash::hash(QByteArray(password), QCryptographicHash::Md5);
}

// Run control carries the wanted state in payload byte 0 and a 16-byte MD5 password digest in
// bytes 1 to 16; a memory command starts with a big-endian 16-bit code. The handlers and
// commandsOf() rely on that layout.
constexpr int kRunControl = 0x04;
constexpr int kMemory = 0x01;

// A device that takes run control only with the control password "ctl",
// echoes the state it took, and confirms memory commands.
LinkTestPeer::Handler guardedDevice(bool confirmsState = true)
{
    // The flag is captured by value because the handler is stored in the peer and runs after this
    // function has returned.
    return [confirmsState](const LinkTestPeer::Request &r) -> QList<QByteArray> {
        if (r.command == kRunControl) {
            if (r.payload.mid(1, 16) != digest("ctl"))
                return {LinkTestPeer::status(r, 10)};
            // The tests ask for state 0 or 1, so an echo of 0x7f never matches the request: the
            // password was accepted, but the new state stays unconfirmed.
            return {LinkTestPeer::status(r, confirmsState ? quint8(r.payload.at(0)) : quint8(0x7f))};
        }
        return {LinkTestPeer::status(r, 0)};
    };
}

// A loopback port that nothing listens on.
quint16 closedPort()
{
    // The server is destroyed on return, which ends its listening, so only the port number
    // survives and a connect to it finds no listener.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    return server.serverPort();
}

// Lists what the peer received for one command, in order of arrival: the 16-bit code of a memory
// command, otherwise the first payload byte. A warm reset shows as 2 and a stop as 0. The payload
// must not be empty, since its first byte is read unchecked.
QList<int> commandsOf(const LinkTestPeer &peer, int command)
{
    QList<int> out;
    for (const LinkTestPeer::Request &r : peer.requests()) {
        if (r.command == command)
            out.append(r.command == kMemory ? int(readBE16(r.payload)) : int(quint8(r.payload.at(0))));
    }
    return out;
}

using PlcCommands = ProjectFixture;

TEST_F(PlcCommands, InterruptIdsTakeTheFirstFreeNumberOfTheRange)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    // With no shadows yet, the answer is the lowest number of the range, 2.
    EXPECT_EQ(plc->makeIrqID(), 2);
    ShadowManager *shadows = plc->ensureShadowManager();
    shadows->addShadow("GLOBAL/INT/A")->setIrqId(3);
    shadows->addShadow("GLOBAL/INT/B")->setIrqId(2);
    // 3 and 2 were handed out in reverse order, so 4 shows that the numbers in use are compared,
    // not the order of the shadows.
    EXPECT_EQ(plc->makeIrqID(), 4);
    // Together with 2 and 3 from above this occupies 2 to 128 without a gap.
    for (int id = 4; id <= 128; ++id)
        shadows->addShadow(QStringLiteral("GLOBAL/INT/N%1").arg(id))->setIrqId(qint16(id));
    // The cast brings the result to an unsigned 16-bit value, so that "none free" compares equal
    // to 0xFFFF even when it is returned as a negative number.
    EXPECT_EQ(quint16(plc->makeIrqID()), 0xFFFF);
    // No shadow holds 129, yet it is not handed out: a start beyond 128 leaves nothing to choose
    // from.
    plc->beginId = 129;
    EXPECT_EQ(quint16(plc->makeIrqID()), 0xFFFF);
}

TEST_F(PlcCommands, RunControlAsksForARefusedControlPassword)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    // Having no link at all and having a link that cannot connect are separate results, so a
    // caller can tell them apart.
    EXPECT_EQ(plc->runControl(PlcRun), RunControlResult::NoLink);
    PLCEthConnect unreachable("127.0.0.1", closedPort());
    EXPECT_EQ(plc->runControl(PlcStop, &unreachable), RunControlResult::NotConnected);

    LinkTestPeer peer;
    peer.setHandler(guardedDevice());
    PLCEthConnect link("127.0.0.1", peer.port());
    {
        PromptAnswers prompts;  // none: the prompt is cancelled
        EXPECT_EQ(plc->runControl(PlcRun, &link), RunControlResult::Refused);
        EXPECT_EQ(prompts.prompts, 1);
        // A refusal is answered at once, not repeated four times.
        EXPECT_EQ(commandsOf(peer, kRunControl).size(), 1);
    }
    {
        PromptAnswers prompts;
        prompts.passwords = QStringList{"ctl"};
        EXPECT_EQ(plc->runControl(PlcStop, &link), RunControlResult::Ok);
        EXPECT_EQ(prompts.prompts, 1);
        // The cache holds the digest, the form the device compares, and not the typed text.
        EXPECT_EQ(plc->controlPasswordCache, digest("ctl"));
        // The remembered password is offered first next time.
        EXPECT_EQ(plc->runControl(PlcRun, &link), RunControlResult::Ok);
        // The count runs on from the stop above, so 1 means that the second command asked for
        // nothing.
        EXPECT_EQ(prompts.prompts, 1);
    }
}

TEST_F(PlcCommands, AnUnconfirmedStateGivesOneAfterFourAttemptsWithoutPrompt)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    // With the right password remembered, the device never answers 10, and the echoed state is the
    // only thing left that can fail.
    plc->controlPasswordCache = digest("ctl");
    LinkTestPeer peer;
    peer.setHandler(guardedDevice(false));
    PLCEthConnect link("127.0.0.1", peer.port());
    PromptAnswers prompts;
    EXPECT_EQ(plc->runControl(PlcRun, &link), RunControlResult::NotConfirmed);
    EXPECT_EQ(prompts.prompts, 0);
    // Only a missing confirmation is retried. A refused password ends after one request, as the
    // test above checks.
    EXPECT_EQ(commandsOf(peer, kRunControl).size(), 4);
}

// The stop asked for before a reset warm, from the online PLC node's menu: a
// stop that does not go through is shown and the reset is not asked for.
TEST_F(PlcCommands, AStopBeforeAResetThatFailsIsShown)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    plc->controlPasswordCache = digest("ctl");
    LinkTestPeer peer;
    PLCEthConnect unreachable("127.0.0.1", closedPort());
    PLCEthConnect device("127.0.0.1", peer.port());
    // With this null, activeLink alone decides which link a case has, and the "no link" case
    // really has none.
    plc->link = nullptr;
    plc->online = true;
    // The answerer records each message box as "title|text". The password prompt is not in that
    // list, so the refused case expects the same texts as the other failures.
    const QString stopFailed = QStringLiteral("Stop PLC failed|Failed to stop the PLC.");
    const QString running = QStringLiteral("PLC is running|The PLC is not in stop state. Stop the PLC and continue?");

    struct Case
    {
        const char *name;
        PLCConnect *link;
        LinkTestPeer::Handler device;
        QStringList texts;
    };
    const Case cases[] = {
        {"stopped", &device, guardedDevice(), {running, "Confirm reset warm?|Are you sure you want to reset warm?"}},
        {"never confirmed", &device, guardedDevice(false), {running, stopFailed}},
        {"control password refused", &device,
         [](const LinkTestPeer::Request &r) { return QList<QByteArray>{LinkTestPeer::status(r, 10)}; },
         {running, stopFailed}},
        {"not connected", &unreachable, guardedDevice(), {running, stopFailed}},
        {"no link", nullptr, guardedDevice(), {running, stopFailed}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        peer.setHandler(c.device);
        peer.clearRequests();
        plc->activeLink = c.link;
        // The PLC reports that it runs, which is what brings up the stop question. It is set again
        // for each case so that none depends on what the one before left behind.
        plc->runVar->setValueBytes(QByteArray(1, 1));
        ModalAnswerer answerer([](QWidget *modal) {
            // Yes goes to the stop question only. Even when the stop succeeds, the reset
            // confirmation gets No, which is why no case may send a memory command.
            if (auto *box = qobject_cast<ModernMessageBox *>(modal))
                clickBoxButton(box, box->windowTitle() == QLatin1String("PLC is running") ? QMessageBox::Yes
                                                                                          : QMessageBox::No);
            else
                modal->close();  // the control password prompt
        });
        ASSERT_TRUE(triggerPlcMenuEntry(plc, QStringLiteral("Reset Warm")));
        EXPECT_EQ(answerer.texts, c.texts);
        EXPECT_TRUE(commandsOf(peer, kMemory).isEmpty());
    }
    // The links are locals of this test while the PLC belongs to the fixture's project, so it must
    // let go of them before they are destroyed.
    plc->online = false;
    plc->activeLink = nullptr;
}

// A press on the tree's run/stop button: the button goes back to the state the
// PLC reports when the PLC did not take the new one, and a failure is shown.
TEST_F(PlcCommands, TheRunStopButtonKeepsOnlyAStateThePlcTook)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    StandInMainWindow host(project.get());
    QTreeWidgetItem *node = plc->plcTreeItem();
    ASSERT_NE(node, nullptr);
    LinkTestPeer peer;
    PLCEthConnect link("127.0.0.1", peer.port());
    plc->activeLink = &link;
    plc->setTreeOnline(true);
    StopRunButton *button = ProjectTree::runStopButton(host.tree, node);
    ASSERT_NE(button, nullptr);
    // This is the state the button has to fall back to when a run request fails.
    plc->runVar->setValueBytes(QByteArray(1, '\0'));  // the PLC reports it is stopped

    struct Case
    {
        const char *name;
        bool confirmsState;
        QStringList passwords;  // typed into the control password prompts
        int prompts;
        bool checked;           // the button afterwards
        QStringList boxes;
    };
    // The order matters. The cancelled prompt remembers nothing, the second case types "ctl" and
    // so fills the cache, and the third then needs no prompt. In that last case the button stays
    // checked although runVar still reads stopped: the echoed state is enough.
    const Case cases[] = {
        {"password prompt cancelled", true, {}, 1, false, {}},
        {"state never confirmed", false, {"ctl"}, 1, false, {"Run/stop failed|" + PLCConnect::resultText(1)}},
        {"taken", true, {}, 0, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        peer.setHandler(guardedDevice(c.confirmsState));
        PromptAnswers answers;
        answers.passwords = c.passwords;
        answers.closeOthers = true;
        // The slot is called directly, so the button is first put in the state a real press would
        // have left it in.
        button->setChecked(true);
        plc->onRunStopClicked(node, true);
        EXPECT_EQ(answers.prompts, c.prompts);
        EXPECT_EQ(button->isChecked(), c.checked);
        EXPECT_EQ(answers.answerer.texts, c.boxes);
    }
    // The last run request carried the remembered password and the run state.
    ASSERT_FALSE(peer.requests().isEmpty());
    // commandsOf() shows only the state byte, 1 for run. That the password went along follows from
    // the "taken" case, since the device accepts no request without it.
    EXPECT_EQ(commandsOf(peer, kRunControl).last(), 1);
    plc->setTreeOnline(false);
    plc->activeLink = nullptr;
}

// While a memory command from the online PLC node's menu waits for the PLC's answer (its link on the online
// thread), a click on the tree's run/stop button is dropped: no run/stop goes to the PLC inside the reset, the
// reset goes once, and the button takes clicks again after it.
TEST_F(PlcCommands, AClickWhileAResetWaitsForThePlcStartsNoCommandInsideIt)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    StandInMainWindow host(project.get());
    host.show();
    // The test sends real mouse events, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTreeWidgetItem *node = plc->plcTreeItem();
    ASSERT_NE(node, nullptr);
    // Declared ahead of the handler, which captures it by reference, and filled in further down,
    // before the first memory command can arrive.
    StopRunButton *button = nullptr;
    // The click comes when the reset has reached the PLC and before the PLC answers: while the window waits.
    std::atomic<bool> clicked{false};
    // Holds back the peer's answer until the window's thread has started on the click.
    QSemaphore clickSent;
    LinkTestPeer peer;
    const LinkTestPeer::Handler device = guardedDevice();
    peer.setHandler([&, device](const LinkTestPeer::Request &r) {
        // The exchange lets only the first memory command inject a click; a repeated one would be
        // answered directly.
        if (r.command == kMemory && !clicked.exchange(true)) {
            QMetaObject::invokeMethod(&host, [&] {
                // Released before the click, so that the peer can answer whatever the click sets
                // off instead of both sides waiting for each other.
                clickSent.release();
                QTest::mouseClick(button, Qt::LeftButton);
            }, Qt::QueuedConnection);
            // This passes only if the window's thread still handles events during the reset. The
            // limit of ten seconds turns a blocked window into a failure instead of a hang.
            EXPECT_TRUE(clickSent.tryAcquire(1, 10000));
        }
        return device(r);
    });
    plc->controlPasswordCache = digest("ctl");
    PLCEthConnect link("127.0.0.1", peer.port());
    ASSERT_TRUE(link.open());
    QThread linkThread;
    linkThread.start();
    // The link is opened here first and then handed to its own thread, so that the window's thread
    // can wait for an answer while the link works.
    link.moveSocketsToThread(&linkThread);
    plc->activeLink = &link;
    plc->online = true;
    plc->setTreeOnline(true);
    plc->runVar->setValueBytes(QByteArray(1, '\0'));  // stopped: the reset asks nothing more
    button = ProjectTree::runStopButton(host.tree, node);
    ASSERT_NE(button, nullptr);
    host.tree->scrollToItem(node);
    ASSERT_TRUE(button->isVisible());

    ModalAnswerer answerer([](QWidget *modal) {
        if (auto *box = qobject_cast<ModernMessageBox *>(modal))
            clickBoxButton(box, QMessageBox::Yes);
        else
            modal->close();
    });
    ASSERT_TRUE(triggerPlcMenuEntry(plc, QStringLiteral("Reset Warm")));
    EXPECT_TRUE(clicked);
    // One entry proves that the reset was sent once and that the click did not trigger a repeat.
    EXPECT_EQ(commandsOf(peer, kMemory), QList<int>{2});
    EXPECT_EQ(commandsOf(peer, kRunControl), QList<int>{});
    EXPECT_EQ(answerer.texts, QStringList{"Confirm reset warm?|Are you sure you want to reset warm?"});

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(commandsOf(peer, kRunControl), QList<int>{1}) << "the button runs the PLC after the reset";

    // Qt lets an object be moved only from the thread it lives in, so the move back runs on the
    // link's thread. The blocking call makes sure it is finished before that thread is told to
    // quit.
    QMetaObject::invokeMethod(&link, [&link] { link.moveSocketsToThread(qApp->thread()); },
                              Qt::BlockingQueuedConnection);
    linkThread.quit();
    // A QThread must not be destroyed while it still runs.
    linkThread.wait();
    plc->setTreeOnline(false);
    plc->online = false;
    plc->activeLink = nullptr;
}

TEST_F(PlcCommands, ResetsAskToStopARunningPlcFirst)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    LinkTestPeer peer;
    peer.setHandler(guardedDevice());
    plc->controlPasswordCache = digest("ctl");
    auto *link = new PLCEthConnect("127.0.0.1", peer.port());
    plc->link = link;
    plc->activeLink = link;
    plc->online = true;

    struct Case
    {
        const char *name;
        bool running;
        // Given to the message boxes in the order they appear.
        QList<QMessageBox::StandardButton> answers;
        void (PLC_Project::*slot)(bool);
        QStringList expectedTitles;
        QList<int> expectedRuns;
        QList<int> expectedMemory;
    };
    // In the second case the first Yes sends run control 0 and the second sends memory code 2.
    // Code 6 is the cold reset and 7 clears the program.
    const Case cases[] = {
        {"warm, running, stop refused", true, {QMessageBox::No}, &PLC_Project::onPLCResetWarm,
         {"PLC is running"}, {}, {}},
        {"warm, running, stopped, reset", true, {QMessageBox::Yes, QMessageBox::Yes}, &PLC_Project::onPLCResetWarm,
         {"PLC is running", "Confirm reset warm?"}, {0}, {2}},
        {"cold, stopped", false, {QMessageBox::Yes}, &PLC_Project::onPLCResetCold, {"Confirm reset cold?"}, {},
         {6}},
        {"cold, stopped, declined", false, {QMessageBox::No}, &PLC_Project::onPLCResetCold,
         {"Confirm reset cold?"}, {}, {}},
        // Clearing the program asks only its own question, even while the PLC runs.
        {"clear, running", true, {QMessageBox::Yes}, &PLC_Project::onPLCClean,
         {"Confirm clear Device program code?"}, {}, {7}},
        {"clear, declined", false, {QMessageBox::No}, &PLC_Project::onPLCClean,
         {"Confirm clear Device program code?"}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        peer.clearRequests();
        plc->runVar->setValueBytes(QByteArray(1, c.running ? 1 : 0));
        // A copy, because the cases are const and each box takes one answer off the front.
        QList<QMessageBox::StandardButton> answers = c.answers;
        QStringList titles;
        ModalAnswerer answerer([&](QWidget *modal) {
            auto *box = qobject_cast<ModernMessageBox *>(modal);
            if (!box)
                return;
            titles.append(box->windowTitle());
            // A box beyond the expected ones is declined, so it cannot send a command, and its
            // title makes the comparison below fail.
            clickBoxButton(box, answers.isEmpty() ? QMessageBox::No : answers.takeFirst());
        });
        (plc->*c.slot)(false);
        EXPECT_EQ(titles, c.expectedTitles);
        EXPECT_EQ(commandsOf(peer, kRunControl), c.expectedRuns);
        EXPECT_EQ(commandsOf(peer, kMemory), c.expectedMemory);
    }
    // Only activeLink is dropped; plc->link stays set and serves as the configured link for the
    // offline part.
    plc->online = false;
    plc->activeLink = nullptr;

    // Offline, the node menu's "Clear Device" clears over the configured link.
    peer.clearRequests();
    QStringList titles;
    ModalAnswerer yes([&titles](QWidget *modal) {
        if (auto *box = qobject_cast<ModernMessageBox *>(modal)) {
            titles.append(box->windowTitle());
            clickBoxButton(box, QMessageBox::Yes);
        }
    });
    std::unique_ptr<QMenu> menu(plc->createPlcNodeMenu());
    QAction *clear = nullptr;
    for (QAction *action : menu->actions())
        clear = action->text() == QLatin1String("Clear Device") ? action : clear;
    ASSERT_NE(clear, nullptr);
    clear->trigger();
    EXPECT_EQ(titles, QStringList{"Confirm clear Device program code?"});
    EXPECT_EQ(commandsOf(peer, kMemory), QList<int>{7});
}

TEST_F(PlcCommands, EmptyAccessSettingsSendOnlyTheApplyCommand)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    // Without a link the answer is 2; the same call gives 0 once the device below confirms it.
    EXPECT_EQ(plc->applyAccessProtection(QByteArray()), 2);
    LinkTestPeer peer;
    peer.setHandler(guardedDevice());
    plc->link = new PLCEthConnect("127.0.0.1", peer.port());
    EXPECT_EQ(plc->applyAccessProtection(QByteArray()), 0);
    // The peer's whole command list is compared, so an access file sent along with the apply
    // command would fail here.
    EXPECT_EQ(peer.commands(), QList<int>({kMemory}));
    EXPECT_EQ(commandsOf(peer, kMemory), QList<int>({0x20}));
}

} // namespace
