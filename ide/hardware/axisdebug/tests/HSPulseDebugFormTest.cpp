/*
 * Tests the axis debug page from connecting to saving its settings. Most tests run on
 * AxisDebugPage, where the page talks through a recording link to a LinkTestPeer whose answers
 * come from ScriptedPlc; a test changes that script, works the page's widgets, then looks at the
 * message boxes and the requests the peer recorded. Monitor records are mostly handed straight to
 * onMonitorData(). The last two tests use a simulator instance instead and check how far the same
 * connect sequence gets there. Message boxes are compared as "title|text" throughout.
 */
#include <frames/commands/ProjectPartCommands.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <hardware/axisdebug/AxisLeadScrewSlider.h>
#include <foundation/widgets/tests/RuledFieldWalk.h>
#include <hardware/axisdebug/HSPulseDebugForm.h>
#include <hardware/axisdebug/UserVarInitValuePickDialog.h>
#include <hardware/frame/tests/SpecialFunctionsFixture.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HSPulseHWConfForm.h>
#include <hardware/tree/HSPulseHomeForm.h>
#include <foundation/link/PlcFileInfo.h>
#include <online/link/tests/LinkTestPeer.h>
#include <online/link/tests/RecordingEthLink.h>
#include <online/trend/MultiCurvesPlot.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>
#include <online/transfer/OnlineDialogs.h>
#include <project/PLC_Project.h>
#include <project/tests/OnlineTestSupport.h>

#include <foundation/link/LinkProtocol.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QtEndian>

#include <memory>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Builds a monitor record: a 2-byte error, a 4-byte status, then 8 bytes for each sample, all
// little-endian. record(0, 1, {{10, 5}}) is 14 bytes long: 0000 01000000 0a000000 05000000. The
// first number of a sample is what the page shows as the current position.
QByteArray record(quint16 error, quint32 status, const QList<QPair<qint32, qint32>> &samples = {})
{
    QByteArray body(6, '\0');
    qToLittleEndian(error, body.data());
    qToLittleEndian(status, body.data() + 2);
    for (const auto &sample : samples) {
        char raw[8];
        qToLittleEndian(sample.first, raw);
        qToLittleEndian(sample.second, raw + 4);
        body.append(raw, 8);
    }
    return body;
}

// What the scripted PLC holds and answers: its "HARD" file (none answers
// 128), its run state, the result of every axis command and the status it
// answers run control with (by default the state it takes).
struct ScriptedPlc
{
    QByteArray hard;
    bool hasHard = false;
    // 1 is running, 2 is stopped.
    int runState = 2;
    int axisResult = 0;
    // How far the "HARD" file has been read; it lives here because one read spans several
    // requests.
    int readOffset = 0;
    int runControlAnswer = -1;

    // Answers one request with a list of frames. The frame class is looked at first and the
    // command only afterwards, and a request that fits no branch gets an empty list.
    QList<QByteArray> handle(const LinkTestPeer::Request &r)
    {
        // Every axis command gets the same result, whatever its action, so a test sets axisResult
        // to make the next one fail.
        if (r.frameClass == 2)
            return {LinkTestPeer::status(r, quint8(axisResult))};
        if (r.frameClass == 1 && r.command == 0x05)
            return {LinkTestPeer::status(r, quint8(runState))};
        if (r.frameClass == 1 && r.command == 0x04) {
            // A forced answer returns before runState is touched, so the scripted PLC refuses the
            // change and also stays in its old state.
            if (runControlAnswer >= 0)
                return {LinkTestPeer::status(r, quint8(runControlAnswer))};
            // The first payload byte is the wanted state: 1 runs the PLC, any other value stops
            // it. The answer repeats that byte.
            runState = quint8(r.payload.at(0)) == 1 ? 1 : 2;
            return {LinkTestPeer::status(r, quint8(r.payload.at(0)))};
        }
        if (r.frameClass == 1 && r.command == 0x00)
            return {LinkTestPeer::status(r, 0)};
        if (r.frameClass != 128)
            return {};
        switch (r.command) {
        case 0x31: {
            if (!hasHard)
                return {LinkTestPeer::status(r, 128)};
            // Only the size is filled in, so a reader learns from this reply how many bytes to
            // fetch with the read commands below.
            PlcFileInfo info;
            info.size = quint32(hard.size());
            return {LinkTestPeer::reply(r, info.encode())};
        }
        case 0x32:
        case 0x33: {
            // 0x32 starts at the beginning of the file and 0x33 goes on where the last read ended;
            // the rest is shared.
            if (r.command == 0x32)
                readOffset = 0;
            // The request opens with the wanted byte count, big-endian here although the monitor
            // records are little-endian.
            const int n = int(qFromBigEndian<quint32>(r.payload.constData()));
            // mid() returns what is left when less than n remains. With 100 bytes and n = 64 the
            // chunks are 64, then 36, then empty, since readOffset moves on by the full n each
            // time.
            const QByteArray chunk = hard.mid(readOffset, n);
            readOffset += n;
            return {LinkTestPeer::reply(r, chunk)};
        }
        case 0x34:
            return {LinkTestPeer::status(r, 0)};
        default:
            return {};
        }
    }
};

// An axis frame of the real hardware frame with the debug page, its PLC's
// active link going to the scripted PLC.
class AxisDebugPage : public SpecialFunctionsFixture
{
protected:
    void SetUp() override
    {
        // The page must be installed before newAxis(), so that the axis has a debug page to hand
        // out below.
        installAxisDebugPage();
        SpecialFunctionsFixture::SetUp();
        axis = newAxis();
        ASSERT_NE(axis, nullptr);
        page = qobject_cast<HSPulseDebugForm *>(axis->debugPage());
        ASSERT_NE(page, nullptr);
        peer.serveMonitor(true);
        // The handler holds its own shared pointer to the script, so the script lives as long as
        // the handler does, while tests keep changing the same object through plcState.
        auto state = plcState;
        peer.setHandler([state](const LinkTestPeer::Request &r) { return state->handle(r); });
        link = std::make_unique<RecordingEthLink>(peer.port());
        plc->activeLink = link.get();
        // Replaces the real hardware download by a counter, so answering Yes to the mismatch
        // question opens no dialog.
        HSPulseDebugForm::setHardwareDownload([this](PLC_Project *) { ++downloads; });
    }
    // The order matters. The page stops while its link still exists, the static download hook goes
    // because it captures this fixture, and activeLink is cleared before the link it points to is
    // destroyed at the end.
    void TearDown() override
    {
        // SetUp() may have stopped at an ASSERT before the page was found.
        if (page)
            page->stopAxisDebug();
        HSPulseDebugForm::setHardwareDownload(nullptr);
        IdeCommands::makeAxisDebugPage.unregister();
        plc->activeLink = nullptr;
        SpecialFunctionsFixture::TearDown();
        link.reset();
    }

    // Finds a widget of the page by its object name. Callers use the pointer unchecked, so the
    // names in the tests have to follow the names set in the page.
    template <typename T>
    T *child(const char *name) const
    {
        return page->findChild<T *>(QLatin1String(name));
    }
    // Picks the axis commands (frame class 2) out of everything recorded since the last
    // clearRequests(), in the order they were sent. Tests that count commands clear the record
    // first.
    QList<LinkTestPeer::Request> axisCommands() const
    {
        QList<LinkTestPeer::Request> list;
        for (const LinkTestPeer::Request &r : peer.requests()) {
            if (r.frameClass == 2)
                list << r;
        }
        return list;
    }
    bool connectAnswering(QMessageBox::StandardButton answer)
    {
        // The answerer must exist before startAxisDebug(), which blocks in its message boxes until
        // something answers them. The same answer goes to each box. The cast works because both Qt
        // enums use the same numbers for the same buttons.
        ModalAnswerer answerer(answerWith(QDialogButtonBox::StandardButton(int(answer))));
        const bool ok = page->startAxisDebug();
        // Kept in the fixture, because the answerer and its texts end with this function.
        messages = answerer.texts;
        return ok;
    }
    // Connects through an empty "HARD" and a stopped PLC.
    void connectPage()
    {
        // The script has no "HARD" by default, so the mismatch question comes up; No goes on
        // without a download. The PLC is already stopped, so no second question follows.
        ASSERT_TRUE(connectAnswering(QMessageBox::No)) << messages.join('\n').toStdString();
        // Drops the traffic of connecting, including the axis command sent at its end, so that a
        // test sees only what it causes itself.
        peer.clearRequests();
    }

    HSPulseForm *axis = nullptr;
    HSPulseDebugForm *page = nullptr;
    LinkTestPeer peer;
    std::shared_ptr<ScriptedPlc> plcState = std::make_shared<ScriptedPlc>();
    std::unique_ptr<RecordingEthLink> link;
    int downloads = 0;
    QStringList messages;
};

const char *const kMismatch =
    "Configuration Mismatch|The project configuration differs from the PLC. Download hardware configuration now?";
const char *const kRunning = "PLC is running|Axis debug requires the PLC to be stopped. Stop the PLC now?";

} // namespace

TEST(AxisConfigMatches, ComparesTheAxisOfThatNumber)
{
    const QByteArray block = hex("0aff");
    struct Case
    {
        const char *hard;
        bool same;
        bool wellFormed;
    };
    // Para lists the bytes in hex, each followed by a comma, and must equal the block in content
    // and length. The unit is compared with case. When two axes carry the same number the first
    // decides, so the fifth case is false although its second axis matches. Broken XML is false as
    // well, and only wellFormed tells it from a real difference.
    const Case cases[] = {
        {"<Hdconfig><Axiss><Axis ID=\"1\" Para=\"0a,ff,\" Unit=\"hz\"/></Axiss></Hdconfig>", true, true},
        {"<Hdconfig><Axiss><Axis ID=\"1\" Para=\"0a,ff,\" Unit=\"Hz\"/></Axiss></Hdconfig>", false, true},
        {"<Hdconfig><Axiss><Axis ID=\"2\" Para=\"0a,ff,\" Unit=\"hz\"/></Axiss></Hdconfig>", false, true},
        {"<Hdconfig><Axiss><Axis ID=\"1\" Para=\"0a,ff,00,\" Unit=\"hz\"/></Axiss></Hdconfig>", false, true},
        {"<Hdconfig><Axiss><Axis ID=\"1\" Para=\"0a,fe,\" Unit=\"hz\"/>"
         "<Axis ID=\"1\" Para=\"0a,ff,\" Unit=\"hz\"/></Axiss></Hdconfig>", false, true},
        {"<Hdconfig><Axiss><Axis ID=\"1\"", false, false},
    };
    for (const Case &c : cases) {
        bool wellFormed = false;
        EXPECT_EQ(axisConfigMatches(c.hard, 1, block, "hz", &wellFormed), c.same) << c.hard;
        EXPECT_EQ(wellFormed, c.wellFormed) << c.hard;
    }
}

TEST(AxisDebugPageAlone, WithoutAProjectNothingConnects)
{
    HSPulseDebugForm page(nullptr, nullptr, nullptr);
    ModalAnswerer answerer;
    EXPECT_FALSE(page.startAxisDebug());
    EXPECT_EQ(answerer.texts, QStringList({"Warning|Please connect to the PLC first."}));
    // Three shapes of text: a code with a name and an explanation on a second line, a code with a
    // name only, and an unknown code, which shows just its number.
    EXPECT_EQ(HSPulseDebugForm::axisErrorText(1007), "error: 1007 AXIS_ERR_LIMIT_PROTECT\nLimit protection triggered during motion");
    EXPECT_EQ(HSPulseDebugForm::axisErrorText(1025), "error: 1025 AXIS_ERR_GROUP_BUSY");
    EXPECT_EQ(HSPulseDebugForm::axisErrorText(2000), "error: 2000");
}

// Every number field of a connected axis's debug page: an out-of-range entry typed into it is
// refused with its tip, and the field keeps what it held.
TEST_F(AxisDebugPage, EveryFieldRefusesAnEntryOutOfRange)
{
    connectPage();
    QWidget window;
    window.resize(1100, 800);
    axis->setParent(&window);
    window.show();
    // setParent() hides a widget, so the axis has to be shown again even though its new window is
    // already visible.
    axis->show();
    axis->onActive(true);
    QApplication::setActiveWindow(&window);
    const RuledFieldWalk walk = walkRuledFields(page);
    // Without this floor a walk that found no fields would report no faults and pass.
    EXPECT_GE(walk.walked.size(), 5) << walk.walked.join(", ").toStdString();
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join('\n').toStdString();
    // The window is a local and would delete its children with it; the axis and its page are still
    // needed in TearDown().
    axis->setParent(nullptr);
}

TEST_F(AxisDebugPage, ConnectSequence)
{
    struct Case
    {
        const char *name;
        bool hasHard;
        int runState;
        QMessageBox::StandardButton answer;
        bool refuseSubscribe;
        bool connected;
        QStringList messages;
        int downloads;
    };
    const QString sameHard = QStringLiteral("<Hdconfig><Axiss><Axis ID=\"1\" Para=\"%1\" Unit=\"hz\"/></Axiss></Hdconfig>");
    QString para;
    // Writes the axis's own parameters the way the "HARD" file holds them, for example 0a,ff, for
    // two bytes. The cast to quint8 keeps a byte such as 0xff from becoming a negative number
    // where char is signed.
    for (char byte : axis->parameterBytes())
        para += QStringLiteral("%1,").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    // The steps are the comparison of the configuration, the run state, then the monitor. Each
    // case raises at most one box, so a single answer per case is enough. No to the mismatch goes
    // on without a download, while No to stopping the PLC ends the attempt.
    const Case cases[] = {
        {"same configuration, stopped", true, 2, QMessageBox::Yes, false, true, {}, 0},
        {"empty file, no download", false, 2, QMessageBox::No, false, true, {kMismatch}, 0},
        {"empty file, download", false, 2, QMessageBox::Yes, false, true, {kMismatch}, 1},
        {"empty file, cancel", false, 2, QMessageBox::Cancel, false, false, {kMismatch}, 0},
        {"running, not stopped", true, 1, QMessageBox::No, false, false, {kRunning}, 0},
        {"running, stopped", true, 1, QMessageBox::Yes, false, true, {kRunning}, 0},
        {"monitor refused", true, 2, QMessageBox::Yes, true, false, {"Warning|Failed to start axis monitor."}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file's content is set in every case, but hasHard decides whether the PLC admits to
        // having it.
        plcState->hasHard = c.hasHard;
        plcState->hard = sameHard.arg(para).toUtf8();
        plcState->runState = c.runState;
        peer.setMonitorRefusals(c.refuseSubscribe, false, false);
        downloads = 0;
        peer.clearRequests();
        // A new spy for each case, read before the disconnect below, so it counts the connect
        // alone.
        QSignalSpy linked(page, &HSPulseDebugPage::sigMonitorLinkChanged);
        EXPECT_EQ(connectAnswering(c.answer), c.connected);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(downloads, c.downloads);
        EXPECT_EQ(page->isMonitoring(), c.connected);
        if (c.connected) {
            ASSERT_EQ(linked.count(), 1);
            const auto sent = axisCommands();
            ASSERT_EQ(sent.size(), 1);
            // Connecting sends one axis command of 14 bytes. Its last four are 64000000,
            // little-endian 100; a start in absolute mode carries its target in the same place.
            EXPECT_EQ(sent.first().payload, hex("0200" "00000000" "01000000" "64000000"));
            EXPECT_EQ(axis->connectButton()->text(), "Disconnect");
            // The parameter pages are locked while connected, so the configuration just compared
            // with the PLC can't be edited meanwhile.
            EXPECT_FALSE(axis->hardwarePage()->isEnabled());
            EXPECT_FALSE(axis->homingPage()->isEnabled());
            // Puts the page back to disconnected, which the next case starts from.
            page->stopAxisDebug();
            EXPECT_EQ(axis->connectButton()->text(), "Connect");
            EXPECT_TRUE(axis->hardwarePage()->isEnabled());
        }
        // For the running cases the PLC must have ended up stopped exactly when the answer was
        // Yes. For the cases that begin stopped both sides are false.
        EXPECT_EQ(c.runState == 1 && c.answer == QMessageBox::Yes, plcState->runState == 2 && c.runState == 1);
    }
}

// The stop asked for before axis debugging, from the axis frame's Connect
// button: a stop that does not go through is shown and nothing connects.
TEST_F(AxisDebugPage, AStopThatFailsIsShownAndNothingConnects)
{
    // The PLC holds this axis's own configuration, so the mismatch question stays away and the
    // stop question is the first box.
    plcState->hasHard = true;
    QString para;
    for (char byte : axis->parameterBytes())
        para += QStringLiteral("%1,").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    plcState->hard =
        QStringLiteral("<Hdconfig><Axiss><Axis ID=\"1\" Para=\"%1\" Unit=\"hz\"/></Axiss></Hdconfig>").arg(para).toUtf8();
    const struct
    {
        // In both cases the run control answer is something other than the stopped state that was
        // asked for.
        const char *name;
        int answer;
    } cases[] = {
        {"never confirmed", 0x7f},
        {"control password refused, prompt cancelled", Link::ResultControlDenied},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        plcState->runState = 1;
        plcState->runControlAnswer = c.answer;
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
        axis->connectButton()->click();
        EXPECT_EQ(answerer.texts, QStringList({kRunning, "Stop PLC failed|Failed to stop the PLC."}));
        EXPECT_FALSE(page->isMonitoring());
        EXPECT_EQ(axis->connectButton()->text(), "Connect");
        // Nothing is cleared between the cases, so this covers both of them.
        EXPECT_TRUE(axisCommands().isEmpty());
        // The script leaves its state alone when the answer is forced, so the PLC is still running
        // after the failed stop.
        EXPECT_EQ(plcState->runState, 1);
    }
}

// The comparison with the PLC would compare another configuration than the one on screen.
TEST_F(AxisDebugPage, AFailedSaveStopsTheSequenceBeforeThePlcIsAsked)
{
    // A plain file stands where a parent folder is needed, so creating the project folder below it
    // fails whatever rights the test runs with.
    QFile blocker(temp.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    project->folder = temp.filePath(QStringLiteral("blocker/project"));
    peer.clearRequests();
    EXPECT_FALSE(connectAnswering(QMessageBox::Yes));
    ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
    // Only the start is compared, because the text goes on after it with details that depend on
    // the temporary folder.
    EXPECT_TRUE(messages.at(0).startsWith("Save Project|Can't create the project folder: ")) << messages.at(0).toStdString();
    EXPECT_EQ(messages.at(1), "Warning|The project could not be saved; axis debug was not started.");
    // The record was cleared just before the attempt, so an empty one shows that saving comes
    // before the first request to the PLC.
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_FALSE(page->isMonitoring());
    EXPECT_EQ(axis->connectButton()->text(), "Connect");
}

TEST_F(AxisDebugPage, CommandsAndRefusals)
{
    {
        ModalAnswerer idle;
        child<QPushButton>("pushButtonStart")->click();
        EXPECT_EQ(idle.texts, QStringList({"Warning|Please connect before using control commands."}));
    }
    connectPage();

    // The PLC now refuses axis commands with 83, whose text ends the warning below. The page must
    // not count as running after a refused start.
    plcState->axisResult = 83;
    {
        ModalAnswerer answerer;
        child<QPushButton>("pushButtonStart")->click();
        EXPECT_EQ(answerer.texts, QStringList({"Warning|Failed to send control command: Axis debug control error"}));
    }
    EXPECT_FALSE(page->isRunning());
    plcState->axisResult = 0;

    // Absolute mode carries the target as a float; a stop names the page's mode.
    child<QDoubleSpinBox>("doubleSpinBoxTagPos")->setValue(2.5);
    peer.clearRequests();
    child<QPushButton>("pushButtonStart")->click();
    EXPECT_TRUE(page->isRunning());
    EXPECT_FALSE(child<QPushButton>("pushButtonStart")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("pushButtonStop")->isEnabled());
    {
        ModalAnswerer answerer;
        // Changing the mode of a running axis is refused with a warning, and the box jumps back to
        // its old entry.
        child<QComboBox>("comboBoxMode")->setCurrentIndex(2);
        EXPECT_EQ(answerer.texts, QStringList({"Warning|The axis is running."}));
        EXPECT_EQ(child<QComboBox>("comboBoxMode")->currentIndex(), 0);
    }
    child<QPushButton>("pushButtonStop")->click();
    auto sent = axisCommands();
    ASSERT_EQ(sent.size(), 2);
    // The first byte is the action, 1 to start and 0 to stop; the second is the operation, here 0
    // for absolute mode.
    EXPECT_EQ(sent.at(0).payload.left(2), hex("0100"));
    EXPECT_EQ(sent.at(0).payload.mid(10), hex("00002040"));
    EXPECT_EQ(sent.at(1).payload.left(2), hex("0000"));

    // A held jog that loses its page stops the axis once.
    page->onMonitorData(record(0, 0));
    child<QComboBox>("comboBoxMode")->setCurrentIndex(3);
    peer.clearRequests();
    // The page must be visible first, since hiding a hidden widget brings no hide event.
    page->show();
    // Pressed without a release, so the jog is still held when the page disappears.
    QTest::mousePress(child<QPushButton>("pushButtonJogRight"), Qt::LeftButton);
    page->hide();
    sent = axisCommands();
    // Exactly two commands: the jog's start and one stop, with no second stop for the button that
    // is never released.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).payload.left(2), hex("0103"));
    EXPECT_EQ(sent.at(1).payload.left(2), hex("0003"));
}

TEST_F(AxisDebugPage, MonitorRecords)
{
    connectPage();
    MultiCurvesPlot *plot = page->plot();
    auto *info = child<QPlainTextEdit>("plainTextEdit");
    // Collects the time keys of the first curve, to show that samples are placed 0.1 apart and
    // carry on across records.
    const auto keys = [plot] {
        QList<double> list;
        for (const MultiCurvesPlot::Sample &s : plot->history(0))
            list << s.key;
        return list;
    };
    struct Step
    {
        QByteArray body;
        QList<double> keys;
        QString info;
        QString position;
    };
    const QString limit = "error: 1007 AXIS_ERR_LIMIT_PROTECT\nLimit protection triggered during motion";
    // An error repeated in successive records is listed once. A record without error in between
    // lets the same code be listed again, and a different code is added at once. A record cut to 5
    // bytes lacks its full header and one cut to 13 ends inside a sample; both are dropped whole,
    // so neither the error 2000 nor position 50 shows.
    const Step steps[] = {
        {record(0, 1, {{10, 5}, {20, 6}, {30, 7}}), {0, 0.1, 0.2}, "", "30"},
        {record(1007, 1), {0, 0.1, 0.2}, limit, "30"},
        {record(1007, 1), {0, 0.1, 0.2}, limit, "30"},
        {record(0, 1, {{40, 8}}), {0, 0.1, 0.2, 0.3}, limit, "40"},
        {record(1007, 1), {0, 0.1, 0.2, 0.3}, limit + "\n" + limit, "40"},
        {record(1025, 1), {0, 0.1, 0.2, 0.3}, limit + "\n" + limit + "\nerror: 1025 AXIS_ERR_GROUP_BUSY", "40"},
        {record(0, 1).left(5), {0, 0.1, 0.2, 0.3}, limit + "\n" + limit + "\nerror: 1025 AXIS_ERR_GROUP_BUSY", "40"},
        {record(2000, 1, {{50, 9}}).left(13), {0, 0.1, 0.2, 0.3},
         limit + "\n" + limit + "\nerror: 1025 AXIS_ERR_GROUP_BUSY", "40"},
    };
    for (const Step &step : steps) {
        page->onMonitorData(step.body);
        const QList<double> plotted = keys();
        // The size is asserted before the loop, which indexes the expected keys by the plotted
        // ones.
        ASSERT_EQ(plotted.size(), step.keys.size()) << step.body.toHex().toStdString();
        for (int i = 0; i < plotted.size(); ++i)
            EXPECT_NEAR(plotted.at(i), step.keys.at(i), 1e-9);
        EXPECT_EQ(info->toPlainText(), step.info) << step.body.toHex().toStdString();
        EXPECT_EQ(child<QLineEdit>("lineEditCurPos")->text(), step.position);
    }
    // The same code in a complete record is shown, so it was the length that kept it out before.
    page->onMonitorData(record(2000, 1));
    EXPECT_TRUE(info->toPlainText().endsWith("\nerror: 2000"));

    // Lamps: normal ones green, faults red.
    page->onMonitorData(record(0, 0x3F));
    for (const char *name : {"labelActive", "labelAtOrigin", "labelReady"})
        EXPECT_EQ(child<QLabel>(name)->property("lampPicture").toString(), ":/ambrel/images/gre.png") << name;
    for (const char *name : {"labelDirverError", "labelNeedRestart", "labelAxisError"})
        EXPECT_EQ(child<QLabel>(name)->property("lampPicture").toString(), ":/ambrel/images/red.png") << name;
    // With only bit 2 set the origin lamp stays lit, while the active lamp goes gray and the page
    // no longer counts as running.
    page->onMonitorData(record(0, 0x04));
    EXPECT_FALSE(page->isRunning());
    EXPECT_EQ(child<QLabel>("labelActive")->property("lampPicture").toString(), ":/ambrel/images/gray.png");
    EXPECT_EQ(child<QLabel>("labelAtOrigin")->property("lampPicture").toString(), ":/ambrel/images/gre.png");

    // A stream datagram reaches the page through the link.
    ASSERT_TRUE(peer.sendStream(0x1001, record(0, 0, {{77, 1}})));
    // The datagram arrives through the event loop, so the test waits up to five seconds for the
    // position instead of reading it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return child<QLineEdit>("lineEditCurPos")->text() == "77"; }, 5000));
}

TEST_F(AxisDebugPage, CurvesContinueForFiveMinutes)
{
    connectPage();
    qint64 clock = 1000000000;
    // The page takes the time, in milliseconds, from this function, so minutes pass by adding to a
    // number.
    page->setClock([&clock] { return clock; });
    struct Case
    {
        qint64 sinceLastSample;
        int keptSamples;
    };
    // The limit itself already clears: after 240000 ms the next start keeps both samples, after
    // 300000 ms it begins with an empty curve.
    for (const Case &c : {Case{4 * 60000, 2}, Case{5 * 60000, 0}}) {
        page->onMonitorData(record(0, 0));
        page->plot()->clearHistory(false);
        page->onMonitorData(record(0, 1, {{1, 1}}));
        // A short rest between two samples does not break the curve, so both are still there
        // afterwards.
        page->onMonitorData(record(0, 0, {}));
        page->onMonitorData(record(0, 1, {{2, 2}}));
        ASSERT_EQ(page->plot()->history(0).size(), 2);
        page->onMonitorData(record(0, 0));
        clock += c.sinceLastSample;
        // The age of the curve is judged at the start, not while the axis rests.
        child<QPushButton>("pushButtonStart")->click();
        EXPECT_EQ(page->plot()->history(0).size(), c.keptSamples) << c.sinceLastSample;
        // Reports the axis at rest again, so that the start button works in the next case.
        page->onMonitorData(record(0, 0));
    }
}

TEST_F(AxisDebugPage, GoHomeClearAndPicksThroughTheirButtons)
{
    {
        ModalAnswerer idle;
        child<QPushButton>("pushButtonGoHome")->click();
        EXPECT_EQ(idle.texts, QStringList({"Warning|Please connect before using control commands."}));
    }
    connectPage();
    child<QPushButton>("pushButtonGoHome")->click();
    auto sent = axisCommands();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).payload.left(2), hex("0105")) << "start, home";
    EXPECT_TRUE(page->isRunning());
    EXPECT_FALSE(child<QPushButton>("pushButtonGoHome")->isEnabled()) << "no second start while running";
    // Two samples, then a record at rest: the curve has content to lose, and the page accepts
    // another start.
    page->onMonitorData(record(0, 1, {{1, 10}, {2, 20}}));
    page->onMonitorData(record(0, 0));
    ASSERT_EQ(page->plot()->history(0).size(), 2);

    // Clear asks first. No keeps the curve, its time and its continuation:
    // the next start must not clear it unasked.
    QPushButton *clear = child<QPushButton>("pushButtonClearPosCurve");
    {
        ModalAnswerer no(answerWith(QDialogButtonBox::No));
        clear->click();
        EXPECT_EQ(no.texts, QStringList({"Please confirm again|Are you sure you want to clear all data?"}));
    }
    EXPECT_EQ(page->plot()->history(0).size(), 2);
    child<QPushButton>("pushButtonStart")->click();
    // This third sample has to join the two kept ones; had the refused clearing still marked the
    // curve for a fresh start, the history would hold one sample.
    page->onMonitorData(record(0, 1, {{3, 30}}));
    const QVector<MultiCurvesPlot::Sample> kept = page->plot()->history(0);
    ASSERT_EQ(kept.size(), 3);
    EXPECT_GT(kept.at(2).key, kept.at(1).key) << "the curve goes on in time";
    saveScreenshot(page, "axisdebug", "debug-page-curve-kept");
    page->onMonitorData(record(0, 0));
    {
        ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
        clear->click();
    }
    EXPECT_TRUE(page->plot()->history(0).isEmpty());

    // The pick buttons open the pick dialog of their kind.
    QStringList titles;
    {
        // Each click blocks in a dialog until it is closed, so the handler closes whatever opens,
        // but notes the title only of a pick dialog.
        ModalAnswerer picks([&titles](QWidget *modal) {
            if (qobject_cast<UserVarInitValuePickDialog *>(modal))
                titles << modal->windowTitle();
            modal->close();
        });
        child<QToolButton>("toolButtonSetPosToUserVar")->click();
        child<QToolButton>("toolButtonSetSpeedToUserVar")->click();
    }
    EXPECT_EQ(titles, QStringList({"Set Position to user variable Init Value", "Set Speed to user variable Init Value"}));
    // A page without a project shows the pick button's own warning instead of a dialog.
    HSPulseDebugForm alone(nullptr, nullptr, nullptr);
    ModalAnswerer noProject;
    alone.findChild<QToolButton *>(QStringLiteral("toolButtonSetPosToUserVar"))->click();
    EXPECT_EQ(noProject.texts, QStringList({"Warning|PLC project is null."}));
}

TEST_F(AxisDebugPage, UnitsFollowTheFrame)
{
    struct Case
    {
        QString unit;
        QString position;
        QString speed;
    };
    // An empty unit and "HZ" both mean pulses, so the unit is read without regard to case here.
    // Any speed unit follows from the position unit: mm gives mm/s.
    for (const Case &c : {Case{"", "pulse", "hz"}, Case{"HZ", "pulse", "hz"}, Case{"mm", "mm", "mm/s"}}) {
        page->setUnit(c.unit);
        EXPECT_EQ(child<QLabel>("label_pos_staus_unit")->text(), "(" + c.position + ")");
        EXPECT_EQ(child<QLabel>("label_Speed_unit")->text(), "(" + c.speed + ")");
        EXPECT_EQ(child<QLabel>("label_AbsRangeUnit")->text(), c.position);
        EXPECT_EQ(child<QLabel>("label_SpeedTargetUnit")->text(), c.speed);
        EXPECT_EQ(page->plot()->yAxis->label(), "Position (" + c.position + ")");
        EXPECT_EQ(page->plot()->yAxis2->label(), "Speed (" + c.speed + ")");
    }
    axis->unitBox()->setCurrentText("mm");
    EXPECT_EQ(child<QLabel>("label_speed_staus_unit")->text(), "(mm/s)");
}

TEST_F(AxisDebugPage, SlidersFollowTheirSpinBoxes)
{
    auto *absMin = child<QDoubleSpinBox>("doubleSpinBoxAbsRangeMin");
    auto *absMax = child<QDoubleSpinBox>("doubleSpinBoxAbsRangeMax");
    auto *absSlider = child<AxisLeadScrewSlider>("sliderAbsPos");
    absMin->setValue(10);
    absMax->setValue(10);
    // The upper limit may not equal the lower one, so a maximum of 10 over a minimum of 10 becomes
    // 11.
    EXPECT_EQ(absMax->value(), 11);
    EXPECT_EQ(absSlider->minimum(), 0);
    // The slider counts tenths of a unit from the lower limit: 11 - 10 is one unit, which makes 10
    // steps from 0.
    EXPECT_EQ(absSlider->maximum(), 10);
    EXPECT_EQ(child<QLabel>("labelSliderMin")->text(), "10.00");
    EXPECT_EQ(child<QLabel>("labelSliderMax")->text(), "11.00");
    absMin->setValue(0);
    absMax->setValue(100000);
    child<QDoubleSpinBox>("doubleSpinBoxTagPos")->setValue(50.06);
    // 50.06 is 500.6 tenths, and the slider takes 500: the fraction is cut off, not rounded.
    EXPECT_EQ(absSlider->value(), 500);

    auto *speedSlider = child<QSlider>("sliderSpeed");
    child<QDoubleSpinBox>("doubleSpinBoxSpeedRangeMax")->setValue(100000);
    EXPECT_EQ(speedSlider->maximum(), 1000000);
    // One tick for each tenth of the range: 1000000 / 10 is 100000.
    EXPECT_EQ(speedSlider->tickInterval(), 100000);
    speedSlider->setValue(12345);
    // The way back divides by ten, so step 12345 is 1234.5.
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("doubleSpinBoxSpeedSet")->value(), 1234.5);
}

TEST_F(AxisDebugPage, SavesItsWidgetsAndPicks)
{
    child<QComboBox>("comboBoxMode")->setCurrentIndex(2);
    child<QDoubleSpinBox>("doubleSpinBoxSpeed")->setValue(99.99);
    QDomDocument document;
    QDomElement element = document.createElement("HSPulseDebugForm");
    document.appendChild(element);
    page->saveXml(document, element);
    QStringList names;
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    const QStringList widgets = {"comboBoxMode", "doubleSpinBoxSpeed", "doubleSpinBoxSpeedSet", "comboBoxDirection",
                                 "comboBoxDirectionSlider", "doubleSpinBoxAbsRangeMin", "doubleSpinBoxAbsRangeMax",
                                 "doubleSpinBoxTagPos", "doubleSpinBoxRefRangeMin", "doubleSpinBoxRefRangeMax",
                                 "doubleSpinBoxTargetDis", "doubleSpinBoxSpeedRangeMax", "checkBoxAutoScrollPos",
                                 "checkBoxPausePosCurve", "spinBoxSampleInterval", "sliderSpeed"};
    // Further elements may stand between the widgets and the two pick lists; only the beginning
    // and the end of the order are fixed.
    ASSERT_GE(names.size(), widgets.size() + 2);
    EXPECT_EQ(names.mid(0, widgets.size()), widgets);
    EXPECT_EQ(names.mid(names.size() - 2), QStringList({"InitVarChecksPosition", "InitVarChecksSpeed"}));
    EXPECT_EQ(element.firstChildElement("comboBoxMode").attribute("value"), "2");
    EXPECT_EQ(element.firstChildElement("doubleSpinBoxSpeed").attribute("value"), "99.99");

    // A stored mode that is no item's data and no index leaves the mode.
    QDomElement picks = element.firstChildElement("InitVarChecksSpeed");
    // An item with a tab and a path but no type still loads as a pick.
    QDomElement item = document.createElement("item");
    item.setAttribute("tab", "Table1");
    item.setAttribute("path", "Motor.speed");
    picks.appendChild(item);
    element.firstChildElement("comboBoxMode").setAttribute("value", "7");
    // The mode is moved off both the saved 2 and the default 0, so an unchanged 1 after loading
    // shows that the stored 7 was ignored.
    child<QComboBox>("comboBoxMode")->setCurrentIndex(1);
    page->loadXml(element);
    EXPECT_EQ(child<QComboBox>("comboBoxMode")->currentIndex(), 1);
    ASSERT_EQ(page->speedPicks().size(), 1);
    EXPECT_EQ(page->speedPicks().first().path, "Motor.speed");
    // The item was put under the speed's element only, so the two kinds are read apart.
    EXPECT_TRUE(page->positionPicks().isEmpty());
}

TEST_F(AxisDebugPage, FrameSizesThePageAndDisconnectsOnLeave)
{
    auto *area = axis->findChild<QScrollArea *>("QScrollArea_Debug");
    ASSERT_NE(area, nullptr);
    // The page follows the height it is given but not below 720, and its width stays 800: 500
    // becomes 720, while 900 is taken as it is.
    for (const auto &c : {qMakePair(500, 720), qMakePair(900, 900)}) {
        page->fitToHeight(c.first);
        EXPECT_EQ(page->size(), QSize(800, c.second)) << c.first;
    }
    connectPage();
    axis->disconnectOnLeaveBox()->setChecked(false);
    // onActive(false) is what leaving the axis frame calls; the check box alone decides whether
    // the monitoring survives it.
    axis->onActive(false);
    EXPECT_TRUE(page->isMonitoring());
    axis->disconnectOnLeaveBox()->setChecked(true);
    axis->onActive(false);
    EXPECT_FALSE(page->isMonitoring());
    EXPECT_EQ(axis->connectButton()->text(), "Connect");
}

namespace {

// The debug page of an axis of the real hardware frame against QuorvantisSIM:
// the PLC's link goes to a fresh simulated instance.
class AxisDebugOnTheSimulator : public SpecialFunctionsFixture
{
protected:
    void SetUp() override
    {
        installAxisDebugPage();
        installOnlineDialogs();
        SpecialFunctionsFixture::SetUp();
        ASSERT_TRUE(sim.simulator.installed);
        axis = newAxis();
        ASSERT_NE(axis, nullptr);
        page = qobject_cast<HSPulseDebugForm *>(axis->debugPage());
        ASSERT_NE(page, nullptr);
        // The instance is kept under the PLC's name, the same name TearDown() uses to release it.
        port = SimProcessManager::instance()->acquireInstancePort(plc->name, plc->type);
        ASSERT_GT(port, 0);
        plc->link = new PLCEthConnect(QStringLiteral("127.0.0.1"), port);
    }
    void TearDown() override
    {
        if (page)
            page->stopAxisDebug();
        IdeCommands::makeAxisDebugPage.unregister();
        // Has to come before the base TearDown(), while plc can still be asked for its name.
        SimProcessManager::instance()->releaseInstance(plc->name);
        SpecialFunctionsFixture::TearDown();
    }

    IdeSimulator sim;
    HSPulseForm *axis = nullptr;
    HSPulseDebugForm *page = nullptr;
    int port = 0;
};

} // namespace

// The simulated hardware has no axis monitor, so every connect ends there; the questions
// before it and the hardware download of the mismatch question work on the real PLC.
TEST_F(AxisDebugOnTheSimulator, ConnectSequenceEndsAtTheMonitorTheSimulatorRefuses)
{
    const QString refused = QStringLiteral("Warning|Failed to start axis monitor.");
    struct Case
    {
        const char *name;
        bool running;  // the PLC runs when the page connects
        // The two questions get separate answers, since one attempt can in principle ask both.
        QMessageBox::StandardButton mismatchAnswer, runningAnswer;
        QStringList messages;
        int downloadDialogs;
        int stateAfter;
    };
    // The order of the cases counts, because they share one simulator instance: the third
    // downloads the "HARD" that the later ones rely on to skip the mismatch question.
    const Case cases[] = {
        // A fresh instance has no "HARD" (128): the project differs.
        {"no HARD, cancel", false, QMessageBox::Cancel, QMessageBox::Yes, {kMismatch}, 0, 2},
        {"no HARD, no download", false, QMessageBox::No, QMessageBox::Yes, {kMismatch, refused}, 0, 2},
        {"no HARD, download", false, QMessageBox::Yes, QMessageBox::Yes, {kMismatch, refused}, 1, 2},
        // The downloaded "HARD" now holds this axis: no question.
        {"same HARD", false, QMessageBox::Yes, QMessageBox::Yes, {refused}, 0, 2},
        {"running, kept running", true, QMessageBox::Yes, QMessageBox::No, {kRunning}, 0, 1},
        {"running, stopped", true, QMessageBox::Yes, QMessageBox::Yes, {kRunning, refused}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the PLC into the case's state through the same link the page uses, so nothing is
        // left over from the case before.
        ASSERT_EQ(plc->runControl(c.running ? PlcRun : PlcStop, plc->link), RunControlResult::Ok);
        // Starts as true, so the check for false below can only pass on the value startAxisDebug()
        // returned.
        bool connected = true;
        QStringList messages;
        int dialogs = 0;
        {
            DownloadDriver driver;
            // Answers are chosen by the title of the box, so each question gets its own whatever
            // order they come in.
            driver.answer(QStringLiteral("Configuration Mismatch"), c.mismatchAnswer);
            driver.answer(QStringLiteral("PLC is running"), c.runningAnswer);
            connected = page->startAxisDebug();
            // Copied out here because the driver is gone after this block.
            messages = driver.boxes;
            dialogs = driver.dialogs;
            // The hardware goes down alone: the stop row and the hardware, no program, no start question.
            if (dialogs) {
                EXPECT_EQ(driver.status(plc->name, frame).toStdString(), "OK") << driver.report();
                EXPECT_EQ(driver.status(plc->name, QStringLiteral("Program")).toStdString(), "-") << driver.report();
            }
        }
        // The download dialog's own device-type question is not the page's.
        messages.removeAll(QStringLiteral("Request|The type of PLC is inconsistent. Do you want to continue?"));
        EXPECT_FALSE(connected);
        EXPECT_FALSE(page->isMonitoring());
        EXPECT_EQ(messages, c.messages) << messages.join('\n').toStdString();
        EXPECT_EQ(dialogs, c.downloadDialogs);
        // -1 is no state of any case, so a read that leaves the variable untouched can't pass for
        // one.
        int state = -1;
        EXPECT_EQ(PLC_Project::readRunState(state, plc->link), 0);
        EXPECT_EQ(state, c.stateAfter);
        EXPECT_EQ(axis->connectButton()->text(), "Connect");
    }
}

// What the page would send once connected, straight through the link: the simulated
// hardware takes the sampling interval, refuses an axis it does not have and answers
// every motion command with its control error.
TEST_F(AxisDebugOnTheSimulator, AxisCommandsGetTheSimulatedHardwaresAnswers)
{
    // Sends a single command with fixed speed, argument and interval, and returns the PLC's result
    // code; only action, operation and axis number vary between the cases.
    const auto send = [this](AxisDebugAction action, AxisDebugOperation operation, int axisNumber) {
        AxisDebugCommand command;
        command.action = action;
        command.operation = operation;
        command.axisNumber = axisNumber;
        command.speed = 150.5f;
        command.argument = 10.0f;
        command.intervalMs = 100;
        return plc->link->transact(Link::AxisClass, Link::CmdAxisMonitor, command.encode());
    };
    struct Case
    {
        AxisDebugAction action;
        AxisDebugOperation operation;
        int axisNumber;
        int result;
    };
    // The same start gives 83 on axes 1 and 4 but 82 on axis 5, so an axis number the hardware
    // lacks is told apart from a motion it can't carry out. Setting the interval succeeds with 0.
    const Case cases[] = {
        {AxisDebugAction::SetSampleInterval, AxisDebugOperation::AbsolutePosition, 1, 0},
        {AxisDebugAction::Start, AxisDebugOperation::AbsolutePosition, 1, 83},
        {AxisDebugAction::Start, AxisDebugOperation::Speed, 4, 83},
        {AxisDebugAction::Start, AxisDebugOperation::Home, 1, 83},
        {AxisDebugAction::Start, AxisDebugOperation::JogRight, 1, 83},
        {AxisDebugAction::Start, AxisDebugOperation::AbsolutePosition, 5, 82},
    };
    for (const Case &c : cases)
        EXPECT_EQ(send(c.action, c.operation, c.axisNumber), c.result)
            << int(c.action) << " " << int(c.operation) << " axis " << c.axisNumber;
    // The page shows a refused Start with the code's text (see CommandsAndRefusals).
    EXPECT_EQ(PLCConnect::resultText(83), "Axis debug control error");
}
