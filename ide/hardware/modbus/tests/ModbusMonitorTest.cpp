/*
 * Drives the Modbus trace monitor form from raw bytes to the screen, the AI chat, a file and the
 * link. Bytes enter through onRealDataReceived, which cuts records at '#', keeps them in a history
 * and shows those the slot filter lets through; the tests then read the text, the history and the
 * unfinished tail. ModalAnswerer must exist before the click that opens a dialog, since it
 * collects the texts the checks compare. The link tests put a local link into plc->activeLink
 * before connecting and take it out at the end.
 */
#include <foundation/files/tests/FileFaults.h>
#include <frames/FrameHost.h>
#include <frames/tests/ModalAnswerer.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/modbus/ModbusManager.h>
#include <hardware/modbus/modbusMonitorForm.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>
#include <online/link/tests/LinkTestPeer.h>
#include <project/tests/OnlineTestSupport.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include "ModbusFixture.h"

#include <QAtomicInt>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

namespace {

// A main window whose chat takes the prompt.
class ChatHost : public QWidget, public FrameHost
{
public:
    void activateFrame(Framebase *, const QString &) override {}
    void closeFrame(Framebase *) override {}
    void removeFrameToolBar(QToolBar *) override {}
    // Prompts accumulate, so a test can count the calls, while paths and context hold the last
    // call only. The return value is the configurable answer, which lets a test play a chat that
    // fails to open.
    bool sendPromptToAiChat(const QString &prompt, const QStringList &paths, const QJsonObject &context) override
    {
        prompts << prompt;
        this->paths = paths;
        this->context = context;
        return answer;
    }
    QStringList prompts;
    QStringList paths;
    QJsonObject context;
    bool answer = true;
};

class ModbusMonitor : public ModbusFixture
{
protected:
    static QStringList lines(modbusMonitorForm *form)
    {
        const QString text = form->textEdit()->toPlainText();
        // Splitting an empty string yields a list with one empty entry, so an empty display is
        // mapped to an empty list; otherwise the size checks would count one line.
        return text.isEmpty() ? QStringList() : text.split('\n');
    }
    static QColor colourOfLine(modbusMonitorForm *form, int line)
    {
        // The colour comes from the first text fragment of the block, which is enough when a line
        // has one colour. The line must exist and hold text.
        const QTextBlock block = form->textEdit()->document()->findBlockByNumber(line);
        return block.begin().fragment().charFormat().foreground().color();
    }
};

TEST_F(ModbusMonitor, ChannelsAndLineBudget)
{
    // Modes 0 to 3 map to the channels 0x10, 0x11, 0x20 and 0x21; a mode outside that range gives
    // 0xFFFF.
    const std::pair<int, int> channels[] = {{0, 0x10}, {1, 0x11}, {2, 0x20}, {3, 0x21}, {4, 0xFFFF}};
    for (const auto &c : channels)
        EXPECT_EQ(modbusMonitorForm::traceChannel(c.first), c.second) << c.first;
    // The budget is four lines per command slot, held between 8 and 128: 2 slots give 8, 3 give
    // 12, 31 give 124, and 64 would give 256 but stay at 128.
    const std::pair<int, int> budgets[] = {{0, 8}, {1, 8}, {2, 8}, {3, 12}, {31, 124}, {32, 128}, {64, 128}};
    for (const auto &c : budgets)
        EXPECT_EQ(modbusMonitorForm::lineBudget(c.first), c.second) << c.first;
    // The flag picks TCP when true and COM when false, so TCP gets modes 0 and 1, COM gets 2 and
    // 3, and the odd numbers are the slaves.
    EXPECT_EQ(master(true)->monitor()->mode(), 0);
    EXPECT_EQ(master(false)->monitor()->mode(), 2);
    EXPECT_EQ(slave(true)->monitor()->mode(), 1);
    EXPECT_EQ(slave(false)->monitor()->mode(), 3);
}

TEST_F(ModbusMonitor, RecordsFilterAndColours)
{
    modbusMonitorForm form;
    // The second record breaks off inside "Slot", so it has to wait in pendingBytes without its
    // separator until the next call completes it.
    form.onRealDataReceived("1min 05s 007ms: Slot=1: Tx 00 01#1min 05s 010ms: Sl");
    EXPECT_EQ(lines(&form), QStringList{"1min 05s 007ms: Slot=1: Tx 00 01"});
    EXPECT_EQ(form.pendingBytes(), "1min 05s 010ms: Sl");
    form.onRealDataReceived("ot=1: Rx 00 02#");
    EXPECT_EQ(lines(&form).size(), 2);
    EXPECT_TRUE(form.pendingBytes().isEmpty());
    // Without a '#' the text is only a tail, so the display stays at two lines.
    form.onRealDataReceived("no separator");
    EXPECT_EQ(lines(&form).size(), 2);

    form.on_btnClear_clicked();
    // The filter hides the listed slots and compares whole numbers: 3 and 7 are hidden while 37
    // stays. A record without a slot is shown too.
    form.filterEdit()->setText("3,7");
    form.onRealDataReceived("Slot=3,Rx#Slot=7,Rx#Slot=37,Rx#Slot=0,Rx#no slot Rx#");
    EXPECT_EQ(lines(&form), QStringList({"Slot=37,Rx", "Slot=0,Rx", "no slot Rx"}));
    EXPECT_EQ(form.history().size(), 5) << "the history keeps what the filter hides";
    form.on_btnClear_clicked();
    // The empty entry after the trailing comma acts as slot 0, and so does the unreadable number
    // in "5x". Both records are therefore hidden, although Slot=0 was shown under "3,7".
    form.filterEdit()->setText("3,");
    form.onRealDataReceived("Slot=0,Rx#Slot=5x,Rx#Slot=5,Rx#");
    EXPECT_EQ(lines(&form), QStringList{"Slot=5,Rx"});

    form.on_btnClear_clicked();
    form.filterEdit()->clear();
    // One record per colour rule. "b Tx Err" carries two keywords and takes the Tx colour, so Tx
    // is decided before Err; a record with no keyword stays black.
    form.onRealDataReceived("a Rx#b Tx Err#c Err#d Disable#e#");
    const QColor colours[] = {QColor(60, 179, 113), QColor(0, 128, 128), QColor(Qt::red), QColor(Qt::gray),
                              QColor(Qt::black)};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(colourOfLine(&form, i), colours[i]) << i;

    form.on_btnClear_clicked();
    QByteArray many;
    // One record more than the history holds: r0 to r512 make 513, so r0 is dropped and r1 becomes
    // the oldest.
    for (int i = 0; i < 513; ++i)
        many += "r" + QByteArray::number(i) + "#";
    form.onRealDataReceived(many);
    EXPECT_EQ(form.history().size(), 512);
    EXPECT_EQ(form.history().first(), "r1");
    EXPECT_EQ(lines(&form).size(), 513) << "the display keeps every line until cleared";
    EXPECT_EQ(form.recentTraceText(2), "r511\nr512");
    EXPECT_TRUE(form.recentTraceText(0).isEmpty());

    // Calling the handler with true pauses the display. The record must still reach the history,
    // where it becomes the newest entry.
    form.on_btnStopRefresh_clicked(true);
    form.onRealDataReceived("paused#");
    EXPECT_EQ(lines(&form).size(), 513);
    EXPECT_EQ(form.history().last(), "paused");
}

TEST_F(ModbusMonitor, SendToAiPromptAndWarnings)
{
    ModbusConfig *tcp = master(true);
    modbusMonitorForm *form = tcp->monitor();
    {
        ModalAnswerer answerer;
        // The form checks for trace lines before it looks for a chat, so with an empty history
        // this message comes first. Collected texts have the form title, bar, message.
        form->on_btnSendToAi_clicked();
        EXPECT_EQ(answerer.texts,
                  QStringList{"Send to AI|No Modbus trace lines yet. Connect the monitor and generate traffic first."});
    }
    form->onRealDataReceived("one#two#");
    QWidget *previous = project->mainWindow;
    {
        // Without a main window there is no chat to take the prompt. The earlier pointer is put
        // back at the end, because the host set next is a local object.
        project->mainWindow = nullptr;
        ModalAnswerer answerer;
        form->on_btnSendToAi_clicked();
        EXPECT_EQ(answerer.texts, QStringList{"Send to AI|AI chat is unavailable."});
    }
    ChatHost host;
    project->mainWindow = &host;
    form->on_btnSendToAi_clicked();
    ASSERT_EQ(host.prompts.size(), 1);
    // One configured slot gives 4 lines, raised to the minimum budget of 8; only two records
    // exist, so the prompt reports 2 included lines and lists both, oldest first.
    EXPECT_EQ(host.prompts[0].toStdString(),
              "Modbus communication trace (read-only diagnosis \u2014 do not mutate the project).\n\nNode: PLC_0/MB TCP "
              "Master\nType: TCP Master\nConfigured command slots: 1\nLine budget: 8 (last 2 lines included)\n\n--- "
              "Trace ---\none\ntwo");
    EXPECT_EQ(host.paths, QStringList{"PLC_0/MB TCP Master"});
    EXPECT_EQ(host.context, QJsonObject({{"modbus_trace", true}}));
    // A host that refuses the prompt must lead to a message, not to silence.
    host.answer = false;
    {
        ModalAnswerer answerer;
        form->on_btnSendToAi_clicked();
        EXPECT_EQ(answerer.texts, QStringList{"Send to AI|Failed to open AI chat or prepare the trace."});
    }
    project->mainWindow = previous;
}

TEST_F(ModbusMonitor, ExportWritesTheText)
{
    modbusMonitorForm form;
    form.onRealDataReceived("Slot=1: Tx 01#");
    QTemporaryDir folder;
    QString proposed;
    {
        // The handler meets two kinds of dialog during one export. The file dialog gets the test's
        // path, after its proposed name has been noted; the message box that follows is simply
        // closed.
        ModalAnswerer answerer([&](QWidget *w) {
            if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
                proposed = dialog->selectedFiles().value(0);
                acceptFile(dialog, folder.filePath("trace.txt"));
                return;
            }
            w->close();
        });
        form.on_btnExport_clicked();
        EXPECT_EQ(answerer.texts, QStringList{"success|data export successfully!"});
    }
    // The proposed name is eight digits, an underscore and six digits, so the check matches the
    // pattern and does not depend on the moment of the run.
    EXPECT_TRUE(QRegularExpression("/\\d{8}_\\d{6}\\.txt$").match(proposed).hasMatch()) << proposed.toStdString();
    QFile file(folder.filePath("trace.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << QDir(folder.path()).entryList(QDir::Files).join(',').toStdString()
                                                << " proposed " << proposed.toStdString();
    EXPECT_EQ(file.readAll(), "Slot=1: Tx 01");
    file.close();

    // A full disk says so and keeps the last export.
    form.onRealDataReceived("Slot=1: Rx 02#");
    {
        ModalAnswerer answerer(saveAs(folder.filePath("trace.txt")));
        // The limit is far below the 27 characters the two lines now take, so the write has to
        // fail. It ends with this block, before the file is read again.
        FileSizeLimit full(4);
        form.on_btnExport_clicked();
        EXPECT_EQ(answerer.texts, QStringList{"error|failed to save file!"});
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first export must survive whole: neither emptied, nor cut short, nor mixed with the new
    // line.
    EXPECT_EQ(file.readAll(), "Slot=1: Tx 01");
}

// The link test peer stands for the PLC: it takes the trace subscription and pushes records.
TEST_F(ModbusMonitor, SubscribesTheTraceChannelOnTheLink)
{
    LinkTestPeer peer;
    QAtomicInt refuse = 0;
    // Frame classes other than 17 get no answer. Class 17 gets an empty reply, except that command
    // 3 gets a damaged one once refuse is set, so the same peer can first accept and later spoil a
    // subscription.
    peer.setHandler([&refuse](const LinkTestPeer::Request &r) -> QList<QByteArray> {
        if (r.frameClass != 17)
            return {};
        if (r.command == 3 && refuse.loadRelaxed())
            return {LinkTestPeer::corrupt(LinkTestPeer::reply(r, {}))};
        return {LinkTestPeer::reply(r, {})};
    });
    PLCEthConnect link(QStringLiteral("127.0.0.1"), peer.port());
    ASSERT_TRUE(link.open());
    plc->activeLink = &link;

    slave(false);
    modbusMonitorForm shown;
    // The form learns its PLC through the manager and its channel through the mode: mode 3 means
    // channel 0x21, which the requests and datagrams below must carry.
    shown.setManager(static_cast<ModbusManager *>(plc->modbusManager(false)));
    shown.setMode(3);
    modbusMonitorForm *form = &shown;
    form->show();
    form->connectButton()->click();
    ASSERT_TRUE(form->isConnected());
    EXPECT_EQ(form->connectButton()->text(), "Disconnect");
    QList<LinkTestPeer::Request> requests = peer.requests();
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(requests[0].command, 1);
    EXPECT_EQ(requests[1].command, 3);
    // Channel 0x21 travels as two bytes, low byte first, hence 21 00.
    EXPECT_EQ(requests[1].payload, QByteArray::fromHex("2100"));

    // The prefix bytes 11 and 21 match frame class 17 and channel 0x21. The first datagram ends
    // with "0min", the start of a record that the second one finishes, so the tail must be kept
    // across datagrams.
    LinkTestPeer::sendDatagram(QByteArray::fromHex("00110021") + "0min 01s 002ms: Slot=1: Rx 01 03#0min", link.localPort());
    LinkTestPeer::sendDatagram(QByteArray::fromHex("00110021") + " 01s 009ms: Slot=1: Err timeout#", link.localPort());
    // Datagrams arrive through the event loop, so the test has to keep it running until both lines
    // are there, for at most ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines(form).size() == 2; }, 10000)) << lines(form).join('|').toStdString();
    EXPECT_EQ(lines(form)[1], "0min 01s 009ms: Slot=1: Err timeout");

    peer.clearRequests();
    // Hiding the form must end the subscription by itself. Command 4 has to come before 2, the
    // reverse of 1 and then 3 on connecting.
    form->hide();
    EXPECT_FALSE(form->isConnected());
    EXPECT_FALSE(form->connectButton()->isChecked());
    QList<int> commands;
    for (const LinkTestPeer::Request &r : peer.requests())
        if (r.frameClass == 17 && r.command != 0x8000)
            commands << r.command;
    EXPECT_EQ(commands, QList<int>({4, 2}));

    // From here command 3 gets a damaged reply, so connecting fails halfway. The button must then
    // fall back to unchecked with its first caption, or it would show a connection that does not
    // exist.
    refuse.storeRelaxed(1);
    form->show();
    form->connectButton()->click();
    EXPECT_FALSE(form->isConnected());
    EXPECT_FALSE(form->connectButton()->isChecked());
    EXPECT_EQ(form->connectButton()->text(), "connect");
    // The link is a local object, so the PLC must let go of it before the function returns.
    plc->activeLink = nullptr;
}

// The simulated PLC serves no trace channel: the subscription is refused quietly.
TEST_F(ModbusMonitor, TheSimulatedPlcRefusesTheTraceChannelQuietly)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    // The port belongs to an instance held under the PLC's name; releaseInstance at the end gives
    // it back.
    const int port = SimProcessManager::instance()->acquireInstancePort(plc->name, plc->type);
    ASSERT_GT(port, 0);
    PLCEthConnect link(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(link.open());
    plc->activeLink = &link;
    master(true);
    modbusMonitorForm form;
    form.setManager(static_cast<ModbusManager *>(plc->modbusManager(true)));
    form.setMode(0);
    form.show();
    {
        ModalAnswerer answerer;
        form.connectButton()->click();
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('\n').toStdString();
        EXPECT_EQ(answerer.dialogs, 0);
    }
    EXPECT_FALSE(form.isConnected());
    EXPECT_FALSE(form.connectButton()->isChecked());
    EXPECT_EQ(form.connectButton()->text(), "connect");
    EXPECT_TRUE(form.textEdit()->toPlainText().isEmpty());
    // The link stays usable.
    int state = -1;
    // A read over the same link must still succeed with 0, which shows that the refused
    // subscription did not upset the exchange.
    EXPECT_EQ(PLC_Project::readRunState(state, &link), 0);
    plc->activeLink = nullptr;
    EXPECT_TRUE(SimProcessManager::instance()->releaseInstance(plc->name));
}

// The bar's buttons reach their handlers by name: a click is what the user does.
TEST_F(ModbusMonitor, BarButtonsActThroughTheirClicks)
{
    modbusMonitorForm form;
    form.show();
    // Buttons are found by object name, so renaming one in the form makes this lookup return null
    // and the test fail at the click.
    auto button = [&form](const char *name) { return form.findChild<QPushButton *>(QLatin1String(name)); };
    {
        ModalAnswerer answerer;
        button("btnSendToAi")->click();
        EXPECT_EQ(answerer.texts,
                  QStringList{"Send to AI|No Modbus trace lines yet. Connect the monitor and generate traffic first."});
    }
    form.onRealDataReceived("Slot=1: Tx 01#");
    ASSERT_EQ(lines(&form).size(), 1);

    QPushButton *pause = button("btnStopRefresh");
    pause->click();
    EXPECT_EQ(pause->text(), "Resume refresh");
    form.onRealDataReceived("Slot=1: Rx 02#");
    EXPECT_EQ(lines(&form).size(), 1) << "paused: kept in the history only";
    EXPECT_EQ(form.history().size(), 2);
    pause->click();
    EXPECT_EQ(pause->text(), "Stop refresh");
    // Resuming does not replay what came in during the pause: three records were received, but the
    // display holds the first and the third.
    form.onRealDataReceived("Slot=1: Rx 03#");
    EXPECT_EQ(lines(&form).size(), 2);

    // Cancelling the export dialog writes nothing and says nothing.
    {
        int choosers = 0;
        ModalAnswerer answerer([&](QWidget *w) {
            // Counting the file dialogs proves that the chooser did open, so the empty list of
            // texts means a silent cancel and not a click without effect.
            choosers += qobject_cast<QFileDialog *>(w) != nullptr;
            w->close();
        });
        button("btnExport")->click();
        EXPECT_EQ(choosers, 1);
        EXPECT_TRUE(answerer.texts.isEmpty());
    }

    button("btnClear")->click();
    EXPECT_TRUE(lines(&form).isEmpty());
    EXPECT_TRUE(form.history().isEmpty());
    EXPECT_TRUE(form.pendingBytes().isEmpty());
}

} // namespace
