/*
 * Drives the temperature pages, dialogs and register widgets as a user would and checks the bytes,
 * texts and enabled states that come out. One family of tests scans a small coupler into a page
 * and works on its two tables, through a settings file or over the network. The curve and manual
 * windows get fixtures of their own, in which a simulator or a plain UDP socket plays the
 * controller. Network tests start the simulator first, then point the link ports at it, then give
 * the module its address, and connect last. Waiting goes through the event loop, because the
 * windows send and receive from it.
 */
#include "EventLoopWait.h"
#include "ModalScript.h"
#include "ModuleSimulator.h"
#include "ToolFolder.h"

#include <dunmeretool/link/TCPThread.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/model/submodule.h>
#include <dunmeretool/link/ModuleLink.h>
#include <dunmeretool/pages/temperature/TempCtlForm.h>
#include <dunmeretool/pages/temperature/TempCurveDialog.h>
#include <dunmeretool/pages/temperature/TempRegisterWidgets.h>
#include <dunmeretool/pages/temperature/Tempctl_Manual_Dialog.h>
#include <dunmeretool/pages/temperature/TempTables.h>

#include <gtest/gtest.h>

#include <foundation/files/FileBytes.h>

#include <MissingPeer.h>
#include <TestPeers.h>
#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QUdpSocket>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <utility>

// Declared at global scope because a declaration inside the unnamed namespace below would name a
// different function with internal linkage, and the link would fail.
void initToolTranslations();

namespace {

// Builds a data point. In these tests direction 0 is an input and 1 an output; valueType 1 is
// offered as one whole value, while an output of valueType 0 is offered bit by bit.
DataItem item(const char *name, int direction, int valueType, int bits = 16)
{
    DataItem d;
    d.name = QString::fromLatin1(name);
    d.direction = direction;
    d.valueType = valueType;
    d.bitLen = bits;
    return d;
}

// Row numbers of the PID table, counted from 0, so Mode is row 0 and FuzzyP row 10. The order has
// to follow the table's rows, or the helpers below would fetch the wrong cell.
enum PidRow { Mode, Upper, Lower, Period, DeadBand, Band, Integral, Derivative, Identify, Fuzzy, FuzzyP, FuzzyI, FuzzyD };

class TemperatureTables : public ::testing::Test
{
protected:
    // The data points and the submodule are in place before the scan, since the channel choices
    // are made from them. The table pointers are taken after it.
    void SetUp() override
    {
        coupler.dataPoints = {item("AI1", 0, 1), item("DI1", 0, 0, 8), item("DO1", 1, 0, 8), item("AO1", 1, 1)};
        // The 3 is the slot: it returns as "slot3>" in the names and as the first number of the
        // code I#003#000#000.
        submodule *sub = coupler.addSubmodule("TR-16DI", "TR-EC16", 3);
        sub->dataPoints = {item("T1", 0, 1)};
        page.attachModule(&coupler);
        page.moduleScanned(&coupler);
        io = page.ioTable();
        pid = page.pidTable();
    }
    QComboBox *ioCombo(int row, int channel) const
    {
        // Column 0 holds no channel, so channels 1 to 8 are used directly as columns. A cell that
        // holds another kind of widget gives null, so the row must be one with a combo box.
        return qobject_cast<QComboBox *>(io->tableWidget->cellWidget(row, channel));
    }
    QWidget *pidCell(int row, int channel) const { return pid->tableWidget->cellWidget(row, channel); }
    QDoubleSpinBox *pidBox(int row, int channel) const { return qobject_cast<QDoubleSpinBox *>(pidCell(row, channel)); }
    QComboBox *pidCombo(int row, int channel) const { return qobject_cast<QComboBox *>(pidCell(row, channel)); }

    ToolFolder folder;
    // Declared before the page, so it is destroyed after it and the page's module pointer stays
    // valid for the page's whole life.
    module coupler{"TR-EC16", "TR-EC16"};
    TempCtlForm page;
    // Borrowed from the page in SetUp and never deleted here. Tests go on using them after a
    // second scan, so a rescan has to refill the same tables instead of replacing them.
    Tempctl_input_Form *io = nullptr;
    Tempctl_PID_Form *pid = nullptr;
};

TEST_F(TemperatureTables, ChoicesOfTheCouplerAndItsSubModules)
{
    const TempChannelChoices choices = TempChannelChoices::of(coupler);
    // DI1 is missing on purpose: a bitwise input is no choice for a temperature.
    EXPECT_EQ(choices.inputs, (QMap<QString, QString>{{"slot0>AI1", "I#000#000#000"}, {"slot3>T1", "I#003#000#000"}}));
    // Eight bits of DO1 and the whole of AO1 make nine. DO1 fills byte 0 of the outputs, so AO1
    // starts at byte 1 and its code is Q#000#001#000, while bit 7 of DO1 is Q#000#000#007.
    ASSERT_EQ(choices.outputs.size(), 9);
    EXPECT_EQ(choices.outputs.value("slot0>DO1:0"), "Q#000#000#000");
    EXPECT_EQ(choices.outputs.value("slot0>DO1:7"), "Q#000#000#007");
    EXPECT_EQ(choices.outputs.value("slot0>AO1"), "Q#000#001#000");

    ASSERT_EQ(page.tabWidget->count(), 2);
    EXPECT_EQ(page.tabWidget->tabText(0), "输入输出设置");
    EXPECT_EQ(page.tabWidget->tabText(1), "PID参数设置");
    EXPECT_EQ(page.title, "PID设置");
    // Two inputs: channels 1 and 2 take one each, the others the first.
    EXPECT_EQ(ioCombo(0, 1)->currentText(), "slot0>AI1");
    EXPECT_EQ(ioCombo(0, 2)->currentText(), "slot3>T1");
    EXPECT_EQ(ioCombo(0, 3)->currentText(), "slot0>AI1");
    // Sorted by name, AO1 comes before the bits of DO1 and channel n takes entry n - 1. Channel 3
    // therefore gets the third entry, DO1:1, and channel 8 the eighth, DO1:6.
    EXPECT_EQ(ioCombo(1, 3)->currentText(), "slot0>DO1:1");
    EXPECT_EQ(ioCombo(1, 8)->currentText(), "slot0>DO1:6");
}

TEST_F(TemperatureTables, ThreeInputsPreselectTheFirstThreeChannels)
{
    coupler.dataPoints = {item("A", 0, 1), item("B", 0, 1), item("C", 0, 1)};
    // Without this, T1 of the submodule would be a fourth input and channel 4 would no longer fall
    // back to the first one.
    coupler.removeSubmodule(coupler.submodules.first());
    page.moduleScanned(&coupler);
    QStringList chosen;
    for (int channel = 1; channel <= 8; ++channel)
        chosen.append(ioCombo(0, channel)->currentText());
    EXPECT_EQ(chosen, (QStringList{"slot0>A", "slot0>B", "slot0>C", "slot0>A", "slot0>A", "slot0>A", "slot0>A", "slot0>A"}));
}

TEST_F(TemperatureTables, TheIoBlockRoundTripsAndMarksVanishedCodes)
{
    ioCombo(1, 4)->setCurrentIndex(ioCombo(1, 4)->findText("slot0>AO1"));
    qobject_cast<QDoubleSpinBox *>(io->tableWidget->cellWidget(3, 2))->setValue(-200);
    const QByteArray block = io->settingsData();
    // Eight records of 34 bytes: the input code in bytes 0 to 12, the output code in 13 to 25,
    // then 16-bit values with the low byte first. Row 3 is at byte 28, so -200, which is FF38,
    // appears in channel 2 as 38 ff.
    ASSERT_EQ(block.size(), 272);
    EXPECT_EQ(block.mid(34 * 3 + 13, 13), "Q#000#001#000");
    EXPECT_EQ(block.mid(34 + 28, 2).toHex(), "38ff");

    Tempctl_input_Form other(&coupler);
    other.fillChannelOptions(coupler);
    other.applySettingsData(block);
    EXPECT_EQ(other.settingsData(), block);

    // Two damaged values: an input code of a slot the coupler does not have, and 40000 in row 4 of
    // channel 8. The number is read as unsigned and stopped at the box's maximum of 32767; read as
    // signed it would have become -25536.
    QByteArray changed = block;
    changed.replace(0, 13, "I#009#000#000");
    changed.replace(34 * 7 + 30, 2, QByteArray::fromHex("409c"));  // 40000
    other.applySettingsData(changed);
    auto *input1 = qobject_cast<QComboBox *>(other.tableWidget->cellWidget(0, 1));
    EXPECT_EQ(input1->currentText(), "Invalid");
    EXPECT_EQ(qobject_cast<QDoubleSpinBox *>(other.tableWidget->cellWidget(4, 8))->value(), 32767);
    // An unknown code is not carried along: the channel shows "Invalid" and is written back as 13
    // zero bytes.
    EXPECT_EQ(other.settingsData().left(13), QByteArray(13, '\0'));
    // An empty block is ignored, so the cells keep what the previous block put there.
    other.applySettingsData({});
    EXPECT_EQ(input1->currentText(), "Invalid");
}

TEST_F(TemperatureTables, ThePidBlock)
{
    const QByteArray defaults = pid->pidData();
    ASSERT_EQ(defaults.size(), 192);
    // One channel's 24 bytes, split at the fields and stored low byte first. The mode is byte 0,
    // the upper limit bytes 1 and 2 in tenths (e8 03 is 1000, or 100.0), the band bytes 5 and 6
    // and the integral bytes 7 and 8, both in hundredths.
    const QByteArray record = QByteArray::fromHex("00" "e803" "0a00" "0000" "0100" "0000" "e8030000" "0500" "00" "00"
                                                  "0a" "0a" "0a" "0000");
    for (int channel = 0; channel < 8; ++channel)
        EXPECT_EQ(defaults.mid(24 * channel, 24).toHex(), record.toHex()) << channel;

    pidBox(Upper, 2)->setValue(85.5);
    pidBox(Band, 2)->setValue(1.25);
    // In floating point 0.29 * 100 falls just below 29, so the value has to be rounded before it
    // is stored; cutting it off would lose a hundredth at every save.
    pidBox(Integral, 2)->setValue(0.29);
    // Below the box's minimum, so the spin box itself raises it to 500.
    pidBox(Period, 2)->setValue(100);
    EXPECT_EQ(pidBox(Period, 2)->value(), 500);
    const QByteArray block = pid->pidData();
    EXPECT_EQ(block.mid(24 + 1, 2).toHex(), "5703");  // 855
    EXPECT_EQ(block.mid(24 + 5, 2).toHex(), "7d00");  // 125
    EXPECT_EQ(block.mid(24 + 7, 2).toHex(), "1d00");  // 29, not 28
    Tempctl_PID_Form other(&coupler);
    other.applyPidData(block);
    EXPECT_EQ(qobject_cast<QDoubleSpinBox *>(other.tableWidget->cellWidget(Upper, 2))->value(), 85.5);
    EXPECT_EQ(qobject_cast<QDoubleSpinBox *>(other.tableWidget->cellWidget(Band, 2))->value(), 1.25);
    EXPECT_EQ(other.pidData(), block);
}

TEST_F(TemperatureTables, OnOffDisablesThePidRowsOfItsOwnChannel)
{
    page.show();
    QComboBox *mode = pidCombo(Mode, 3);
    mode->setCurrentIndex(1);  // ON/OFF
    // The rows without a meaning for a controller that just switches on and off. Period stays
    // usable, and the other channels are not touched.
    for (int row : {Upper, Lower, Band, Integral, Derivative, Fuzzy, FuzzyP, FuzzyI, FuzzyD})
        EXPECT_FALSE(pidCell(row, 3)->isEnabled()) << row;
    EXPECT_TRUE(pidCell(Period, 3)->isEnabled());
    EXPECT_TRUE(pidCell(Upper, 1)->isEnabled()) << "another channel";

    // Back in PID mode the limits return at once, but the three fuzzy factors also depend on the
    // Fuzzy choice of the same channel, which is still off.
    mode->setCurrentIndex(0);
    EXPECT_TRUE(pidCell(Upper, 3)->isEnabled());
    EXPECT_FALSE(pidCell(FuzzyP, 3)->isEnabled());
    pidCombo(Fuzzy, 3)->setCurrentIndex(1);
    EXPECT_TRUE(pidCell(FuzzyP, 3)->isEnabled());

    // A loaded block sets the rows of every channel it loads.
    QByteArray block = pid->pidData();
    // The mode byte of channel 6, whose record starts at 24 * 5 = 120. Setting it in the block
    // shows that loading refreshes the enabled state without a click on the combo box.
    block[24 * 5] = 1;
    pid->applyPidData(block);
    EXPECT_FALSE(pidCell(Upper, 6)->isEnabled());
}

TEST(TemperaturePage, ASubModulesPageShowsNoTabs)
{
    ToolFolder folder;
    module coupler{"TR-EC16", "TR-EC16"};
    submodule *sub = coupler.addSubmodule("TR-16DI", "TR-EC16", 1);
    TempCtlForm page;
    page.attachModule(sub);
    page.moduleScanned(sub);
    // A second scan must not add tabs either.
    page.moduleScanned(sub);
    EXPECT_EQ(page.tabWidget->count(), 0);
    // isHidden() is asked because the page was never shown: isVisible() would be false for any
    // child, while isHidden() is true just for one that was hidden explicitly.
    EXPECT_TRUE(page.pushButton_import->isHidden()) << "no tables to fill";
    EXPECT_TRUE(page.pushButton_export->isHidden());
}

// Adds export and import through a temporary folder, which is deleted with the fixture. The page
// is shown because its buttons are clicked with the mouse.
class TemperatureFile : public TemperatureTables
{
protected:
    void SetUp() override
    {
        TemperatureTables::SetUp();
        page.show();
    }
    // Clicks the button with a script ready that picks the path in the file dialog and answers
    // message boxes. The script must exist before the click, which does not return until the
    // dialogs are closed. The result holds the boxes as "title|text"; an empty list means that
    // none appeared.
    QStringList press(QPushButton *button, const QString &path)
    {
        ModalScript script({QMessageBox::Yes, QMessageBox::Ok});
        script.onDialog = chooseAnyFile(path);
        QTest::mouseClick(button, Qt::LeftButton);
        return script.boxes;
    }
    QTemporaryDir dir;
};

TEST_F(TemperatureFile, AnExportedFileImportsBackIntoBothTables)
{
    EXPECT_TRUE(page.pushButton_import->isVisibleTo(&page));
    EXPECT_TRUE(page.pushButton_export->isVisibleTo(&page));
    pidBox(Upper, 1)->setValue(42.5);
    ioCombo(1, 4)->setCurrentIndex(ioCombo(1, 4)->findText("slot0>AO1"));
    // This local hides the fixture's table pointer of the same name, but ioCombo() is a member
    // function and still reaches the table.
    const QByteArray io = page.ioTable()->settingsData();
    const QByteArray pidBlock = page.pidTable()->pidData();
    const QString path = dir.filePath("settings.json");
    EXPECT_EQ(press(page.pushButton_export, path), QStringList{});

    // Both tables are changed after the export, so the comparisons below can succeed only if the
    // import really fills them again.
    pidBox(Upper, 1)->setValue(10);
    ioCombo(1, 4)->setCurrentIndex(0);
    EXPECT_EQ(press(page.pushButton_import, path), QStringList{});
    EXPECT_EQ(pidBox(Upper, 1)->value(), 42.5);
    EXPECT_EQ(page.ioTable()->settingsData(), io);
    EXPECT_EQ(page.pidTable()->pidData(), pidBlock);
}

TEST_F(TemperatureFile, AFileThatIsNoSettingsFileChangesNeitherTable)
{
    pidBox(Upper, 1)->setValue(42.5);
    const QByteArray io = page.ioTable()->settingsData();
    const QByteArray pidBlock = page.pidTable()->pidData();
    const QString path = dir.filePath("other.json");
    // The whole file has to be checked before anything is applied. In the second case the I/O
    // block is good and the PID block is one byte instead of 192, in the third the PID block is
    // good and the other is absent; applying the good half first would change one table. The last
    // file is one byte over the limit and is refused while reading, hence its other text.
    const struct {
        const char *name;
        QByteArray content;
        const char *refusal;
    } cases[] = {
        {"not JSON", "io_settings", "不是温控参数文件"},
        {"a short PID block", "{\"io_settings\":\"" + io.toHex() + "\",\"pid_parameters\":\"00\"}", "不是温控参数文件"},
        {"no I/O block", "{\"pid_parameters\":\"" + pidBlock.toHex() + "\"}", "不是温控参数文件"},
        {"too large", QByteArray(TempCtlForm::kLargestSettingsFile + 1, ' '), "无法读取"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(writeFileBytes(path, c.content));
        pidBox(Upper, 1)->setValue(42.5);
        const QStringList boxes = press(page.pushButton_import, path);
        ASSERT_EQ(boxes.size(), 1) << c.name;
        EXPECT_EQ(boxes.first(), QStringLiteral("导入失败|文件“%1”").arg(path) + QString::fromUtf8(c.refusal)) << c.name;
        EXPECT_EQ(page.ioTable()->settingsData(), io) << c.name;
        EXPECT_EQ(page.pidTable()->pidData(), pidBlock) << c.name;
    }
}

TEST_F(TemperatureFile, AnExportThatFailsKeepsTheOldFileAndSaysWhy)
{
    const QString path = dir.filePath("settings.json");
    ASSERT_TRUE(writeFileBytes(path, "{}"));
    // The save runs out of space, so the export may not empty or overwrite the existing file
    // before the new content is completely written. The "{}" from above has to survive byte for
    // byte.
    const QStringList boxes = boxesOfAFullDiskSave(page.pushButton_export, path, 16);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().startsWith(saveFailurePrefix(path))) << qPrintable(boxes.last());
    QByteArray bytes;
    ASSERT_TRUE(readFileBytes(path, bytes));
    EXPECT_EQ(bytes, "{}");
}

// The controller on 127.0.0.2 that keeps the blocks it is given.
class TemperatureTransfer : public TemperatureTables
{
protected:
    // The simulator is started first because its ports are then handed to the link layer. The
    // module takes its address with colons, although the message boxes show it with dots.
    void SetUp() override
    {
        TemperatureTables::SetUp();
        if (!simulator.startNetwork(QStringLiteral("127.0.0.2")))
            QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(simulator.startFailure()));
        ports.useSimulator(simulator);
        coupler.setNetwork("127:0:0:2");
        page.show();
    }
    // Returns the boxes the click raised, as "title|text". A transfer needs no file dialog, so the
    // script gets no answers beyond its defaults.
    QStringList press(QPushButton *button)
    {
        ModalScript script;
        QTest::mouseClick(button, Qt::LeftButton);
        return script.boxes;
    }
    ModuleSimulator simulator;
    LinkPortsOverride ports;
};

TEST_F(TemperatureTransfer, DownloadAndUploadBothBlocks)
{
    pidBox(Upper, 1)->setValue(42.5);
    const QByteArray io = page.ioTable()->settingsData();
    const QByteArray pidBlock = page.pidTable()->pidData();
    EXPECT_EQ(press(page.pushButton_4), QStringList{"下载完成|下载PID参数与报警配置完成 IP:127.0.0.2"});
    QByteArray stored;
    // Reads the controller directly, past the page: download means writing to it and upload
    // reading from it. Of the two numbers the second selects the block, 18 for the I/O settings
    // and 16 for the PID parameters.
    TCPThread().UploadPlugConfig("127.0.0.2", 19, 18, stored);
    EXPECT_EQ(stored, io);
    // Emptied so that the second comparison cannot depend on bytes left from the first read.
    stored.clear();
    TCPThread().UploadPlugConfig("127.0.0.2", 19, 16, stored);
    EXPECT_EQ(stored, pidBlock);

    pidBox(Upper, 1)->setValue(10);
    EXPECT_EQ(press(page.pushButton_5), QStringList{"读取完成|读取PID参数与报警配置完成 IP:127.0.0.2"});
    EXPECT_EQ(pidBox(Upper, 1)->value(), 42.5);
}

TEST_F(TemperatureTransfer, AFailingFirstDownloadSendsNothingElse)
{
    // No simulator listens at this address, so the I/O settings, which go first, already fail. A
    // single box per click shows that the PID block was not tried after them, as that would have
    // raised a second one.
    coupler.setNetwork("127:0:0:9");
    EXPECT_EQ(press(page.pushButton_4), QStringList{"下载错误|下载PID的输入输出设置错误 IP:127.0.0.9"});
    EXPECT_EQ(press(page.pushButton_5), QStringList{"上传失败|上传输入输出设置错误 IP:127.0.0.9"});
    QuorvantisTest::keepScreenshot(&page, "dunmeretool/temperature.png");
}

// The curve window against a controller on 127.0.0.2: the simulator takes the
// start and stop commands, the test plays the curve port or lets the simulator answer.
class TemperatureCurves : public ::testing::Test
{
protected:
    // Here the test's own socket is the controller's curve port. It is bound to port 0, so the
    // system picks a free one, and the number is then entered in the link ports. This has to
    // happen before a stream starts, because requests go to that port and replies from elsewhere
    // are dropped.
    void SetUp() override
    {
        if (!simulator.startNetwork(QStringLiteral("127.0.0.2")))
            QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(simulator.startFailure()));
        ports.useSimulator(simulator);
        moduleLinkPorts().temperatureCurveLocal = freeDatagramPort();
        ASSERT_TRUE(moduleSide.bind(QHostAddress("127.0.0.2"), 0));
        moduleLinkPorts().temperatureCurveModule = moduleSide.localPort();
        controller.setNetwork("127:0:0:2");
        window.setTargetModule(&controller);
        window.show();
    }
    // Curves count from 0 and column 0 holds none, so curve 0 is in column 1. The channel helpers
    // above use the column number itself.
    QComboBox *cell(int row, int curve) { return qobject_cast<QComboBox *>(window.tableWidget->cellWidget(row, curve + 1)); }
    // Takes the oldest waiting datagram, or waits for one and returns empty after the timeout.
    // Waiting in steps of 5 ms keeps the event loop running, without which the window could not
    // send.
    QByteArray nextRequest(int timeoutMs = 2500)
    {
        QElapsedTimer clock;
        clock.start();
        while (!moduleSide.hasPendingDatagrams() && clock.elapsed() < timeoutMs)
            QTest::qWait(5);
        if (!moduleSide.hasPendingDatagrams())
            return {};
        // Sized to the datagram first, because UDP discards whatever does not fit the buffer.
        QByteArray datagram(int(moduleSide.pendingDatagramSize()), '\0');
        moduleSide.readDatagram(datagram.data(), datagram.size());
        return datagram;
    }
    // Sends a frame to the window's curve port, from the known controller socket unless another is
    // given, then runs the event loop for 100 ms so the window has read it when this returns.
    void answer(const QByteArray &hex, QUdpSocket *from = nullptr)
    {
        (from ? from : &moduleSide)->writeDatagram(QByteArray::fromHex(hex), QHostAddress("127.0.0.1"),
                                                   moduleLinkPorts().temperatureCurveLocal);
        QTest::qWait(100);
    }

    ToolFolder folder;
    ModuleSimulator simulator;
    LinkPortsOverride ports;
    QUdpSocket moduleSide;
    module controller{"TR-EC16", "TR-EC16"};
    TempCurveDialog window;
};

TEST_F(TemperatureCurves, RequestsAndFramesOfTheEnabledCurves)
{
    EXPECT_EQ(window.requestFrame().toHex(), "a55a");
    cell(2, 0)->setCurrentIndex(1);  // curve 1: PV of CH1
    cell(2, 3)->setCurrentIndex(3);  // curve 4: output of CH2
    // Between the start byte a5 and the end byte 5a stand four bytes per enabled curve: curve
    // index, channel index, the choice in row 2 and a zero. 03 01 03 00 is curve 4, CH2, choice 3.
    // With no curve enabled just the two outer bytes remain.
    EXPECT_EQ(window.requestFrame().toHex(), "a50000010003010300" "5a");
    EXPECT_EQ(window.widget->curveName(0), "CH1_PV值");
    EXPECT_EQ(window.widget->curveName(3), "CH2_输出值");
    ASSERT_EQ(window.widget->graphCount(), 2);

    QTest::mouseClick(window.pushButton, Qt::LeftButton);
    EXPECT_EQ(window.pushButton->text(), "停止");
    EXPECT_EQ(nextRequest().toHex(), "a50000010003010300" "5a");
    EXPECT_TRUE(simulator.text("log").contains("540001")) << qPrintable(simulator.text("log"));

    // Same address as the controller but another port, so the window has to compare the port too.
    // Accepted, this frame would have added 10.0 to both curves.
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress("127.0.0.2"), 0));
    answer("a50200640000000364000000" "5a", &stranger);
    EXPECT_TRUE(window.widget->values(0).isEmpty()) << "a datagram of another sender";
    // After a5 come the count 02 00 and five bytes per curve: its index and a 32-bit value in
    // tenths, low byte first. fb is 251, or 25.1 for curve 1; e8 03 is 1000, or 100.0 for curve 4.
    answer("a50200fb00000003e8030000" "5a");
    EXPECT_EQ(window.widget->values(0), QVector<double>{25.1});
    EXPECT_EQ(window.widget->values(3), QVector<double>{100.0});
    // Values of one frame share one time, so the curves stay aligned.
    EXPECT_EQ(window.widget->keys(0), window.widget->keys(3));

    cell(2, 5)->setCurrentIndex(2);  // a third curve: frames of two entries are dropped now
    answer("a50200fb00000003e8030000" "5a");
    EXPECT_EQ(window.widget->values(0).size(), 1);
    // Three curves of four bytes between start and end. nextRequest() hands out the oldest
    // datagram, so the steps since the first request must fit into one period, or a request for
    // two curves would be read here.
    EXPECT_EQ(nextRequest().size(), 1 + 12 + 1);
    QuorvantisTest::keepScreenshot(&window, "dunmeretool/temperature_curves.png");

    QTest::mouseClick(window.pushButton, Qt::LeftButton);
    EXPECT_EQ(window.pushButton->text(), "打开");
    EXPECT_TRUE(waitFor([&] { return simulator.text("log").contains("540000"); }, 3000));
}

TEST_F(TemperatureCurves, BytesWithoutAnEndDoNotHoldUpTheNextFrame)
{
    cell(2, 0)->setCurrentIndex(1);
    cell(2, 3)->setCurrentIndex(3);
    QTest::mouseClick(window.pushButton, Qt::LeftButton);
    // The content does not matter here; receiving it shows that the stream is running before the
    // bytes are sent.
    nextRequest();
    answer("a5" + QByteArray(10000, '1'));  // a start and 5000 bytes without an end
    // If the window kept the unfinished bytes and waited for their end, this good frame would be
    // joined to them and lost.
    answer("a50200fb00000003e8030000" "5a");
    EXPECT_EQ(window.widget->values(0), QVector<double>{25.1});
    QTest::mouseClick(window.pushButton, Qt::LeftButton);
}

TEST_F(TemperatureCurves, ThreeSilentPeriodsStopTheStream)
{
    // Nobody answers the requests, so the window gives up by itself. The 6 seconds are merely an
    // upper bound for the loop.
    QTest::mouseClick(window.pushButton, Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    while (window.pushButton->text() != "打开" && clock.elapsed() < 6000)
        QTest::qWait(20);
    EXPECT_EQ(window.pushButton->text(), "打开");
    // Stopping by itself resets the text but leaves the button checked. The next click therefore
    // just unchecks it, and it takes one more to start again.
    EXPECT_TRUE(window.pushButton->isChecked());
    QTest::mouseClick(window.pushButton, Qt::LeftButton);  // unchecks, nothing else
    EXPECT_FALSE(window.pushButton->isChecked());
    EXPECT_EQ(window.pushButton->text(), "打开");
    QTest::mouseClick(window.pushButton, Qt::LeftButton);
    EXPECT_EQ(window.pushButton->text(), "停止");
}

TEST_F(TemperatureCurves, TheSimulatorAnswersEachRequest)
{
    // Replaces the test socket set in SetUp, before the stream starts, so requests go to the
    // simulator. A second value shows that requests repeat and that answers reset the count of
    // silent periods.
    moduleLinkPorts().temperatureCurveModule = simulator.datagramPort;
    cell(2, 1)->setCurrentIndex(2);
    QTest::mouseClick(window.pushButton, Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    while (window.widget->values(1).size() < 2 && clock.elapsed() < 5000)
        QTest::qWait(20);
    ASSERT_GE(window.widget->values(1).size(), 2);
    EXPECT_EQ(window.widget->values(1).first(), 25.1);
    EXPECT_EQ(window.pushButton->text(), "停止") << "answers keep the stream running";
}

TEST(TemperaturePage, TheCurveButtonKeepsOneWindow)
{
    ToolFolder folder;
    QMainWindow main;
    module controller{"TR-EC16", "TR-EC16"};
    TempCtlForm page;
    page.attachModule(&controller);
    page.show();
    page.activatePage();
    QTest::mouseClick(page.pushButton, Qt::LeftButton);
    // A guarded pointer, which becomes null when the window is destroyed and so can tell hiding
    // from deleting.
    QPointer<TempCurveDialog> window = page.curveWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(page.pushButton->isEnabled());
    // Leaving the page hides the window without destroying it, so coming back shows the same
    // object with its contents.
    page.deactivatePage();
    EXPECT_FALSE(window->isVisible());
    page.activatePage();
    QTest::mouseClick(page.pushButton, Qt::LeftButton);
    EXPECT_EQ(page.curveWindow(), window);
    EXPECT_TRUE(window->isVisible());
    window->close();
    // Closing schedules the deletion for later, and no event loop is running here to carry it out.
    // Delivering the deferred deletions by hand makes the window go now, which also enables the
    // button again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(page.pushButton->isEnabled());
    QTest::mouseClick(page.pushButton, Qt::LeftButton);
    EXPECT_NE(page.curveWindow(), nullptr);
}

TEST(TemperatureRegisters, StatusAndControlRegisterButtons)
{
    Regshowline state;
    // 5 is binary 101: bit 0 is the enable state and bit 2 the tuning state, so those labels show
    // 1 and the input alarm 0.
    state.setValue(5);
    EXPECT_EQ(state.text(), "16#0005");
    EXPECT_EQ(state.stateForm()->label_enable->text(), "1");
    EXPECT_EQ(state.stateForm()->label_inputalarm->text(), "0");
    EXPECT_EQ(state.stateForm()->label_tunestate->text(), "1");
    state.show();
    // The details are visible just while the mouse button is held down.
    QTest::mousePress(&state, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(state.stateForm()->isVisible());
    QTest::mouseRelease(&state, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(state.stateForm()->isVisible());

    // With true the register is for display: the popup follows press and release and has no OK
    // button. With false, further down, a click opens a modal dialog that can write.
    Ctrlshowline shown(true);
    shown.setValue(0xF);
    shown.show();
    QTest::mousePress(&shown, Qt::LeftButton, {}, QPoint(2, 2));
    const QPoint where = shown.editor()->pos();
    QTest::mousePress(&shown, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(shown.editor()->pos(), where) << "a second press does not move the popup";
    EXPECT_FALSE(shown.editor()->pushButton_OK->isVisible());
    QTest::mouseRelease(&shown, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_FALSE(shown.editor()->isVisible());

    Ctrlshowline edited(false);
    edited.setValue(0x00F0);
    edited.show();
    // The signal spy stores arguments as QVariant and must know the type by the name used in the
    // signal, otherwise the value could not be read back.
    qRegisterMetaType<uint16_t>("uint16_t");
    QSignalSpy emitted(&edited, &Ctrlshowline::modfiyvalue);
    {
        // One script per click, in its own scope, since cancelling and writing need different
        // reactions to the same dialog.
        ModalScript script;
        script.onDialog = [](QDialog *dialog) { pressButton(dialog, "取消"); };
        QTest::mouseClick(&edited, Qt::LeftButton);
    }
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_EQ(edited.text(), "16#00F0");
    {
        ModalScript script;
        script.onDialog = [](QDialog *dialog) {
            auto *editor = static_cast<TempCtrlRegDialog *>(dialog);
            // The space key toggles a check box, and both start clear because 0x00F0 has neither
            // bit. Together they add 1 and 4, giving 0x00F5: the bits without a change have to be
            // kept. One write emits one signal.
            QTest::keyClick(editor->checkBox_enable, Qt::Key_Space);
            QTest::keyClick(editor->checkBox_tune, Qt::Key_Space);
            pressButton(dialog, "写入");
        };
        QTest::mouseClick(&edited, Qt::LeftButton);
    }
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(emitted.at(0).at(0).value<uint16_t>(), 0x00F5);
    EXPECT_EQ(edited.text(), "16#00F5");
}

// The control register's dialog is named to the window system in the interface's language.
TEST(TemperatureRegisters, TheControlRegisterDialogIsNamedInEachLanguage)
{
    // The catalogues are loaded from Qt resource paths, so this comes before the first load.
    initToolTranslations();
    for (const auto &[catalogue, title] : {std::pair{":/voruze/language/zh_CN.qm", "控制寄存器"},
                                           std::pair{":/voruze/language/en_US.qm", "Control Register"}}) {
        QTranslator translator;
        ASSERT_TRUE(translator.load(catalogue));
        // Installed just while the widget is built. The click comes after its removal, so the
        // dialog's title has to be fixed during construction.
        QCoreApplication::installTranslator(&translator);
        Ctrlshowline line(false);
        QCoreApplication::removeTranslator(&translator);
        line.show();
        QString named;
        ModalScript script;
        script.onDialog = [&named](QDialog *dialog) {
            named = dialog->windowTitle();
            // Closes the modal dialog; without it the click below would not return.
            dialog->reject();
        };
        QTest::mouseClick(&line, Qt::LeftButton);
        EXPECT_EQ(named, title);
    }
}

// A status block: channel 2 with P 1.00, target 25.0 and the given mode.
QByteArray statusBlock(int mode)
{
    // Eight channels of 24 bytes, so channel 2 starts at byte 24 and the others stay zero. Values
    // have the low byte first; 100, 250 and 251 fit in one byte, which leaves the high bytes at
    // zero. P is in hundredths and the temperatures in tenths.
    QByteArray block(192, '\0');
    const int at = 24;
    block[at] = char(mode);
    block[at + 2] = 0x05;              // status register
    block[at + 6] = 100;               // P 1.00
    block[at + 12] = char(250 & 0xFF); // target 25.0
    block[at + 14] = char(251 & 0xFF);
    return block;
}

class TemperatureManual : public ::testing::Test
{
protected:
    // Called by the test instead of SetUp, because the simulator takes its status block as a start
    // argument and the test chooses it.
    void start(const QByteArray &status)
    {
        if (!simulator.startNetwork(QStringLiteral("127.0.0.2"), {"--plug-upload", QString::fromLatin1(status.toHex())}))
            QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(simulator.startFailure()));
        ports.useSimulator(simulator);
        controller.setNetwork("127:0:0:2");
        window.show();
    }
    // The debug blocks the controller was sent, in order.
    QStringList debugWrites()
    {
        // The log is a list of entries separated by spaces. Those beginning with the debug write's
        // header are kept and the header is cut off, so position 0 is the first digit of the
        // block.
        QStringList writes;
        for (const QString &entry : simulator.text("log").split(' '))
            if (entry.startsWith("udp:43131400000080"))
                writes.append(entry.mid(QString("udp:43131400000080").size()));
        return writes;
    }
    QDoubleSpinBox *debugBox(int row, int channel)
    {
        // Null for row 0, which holds the mode's combo box.
        return qobject_cast<QDoubleSpinBox *>(window.tableWidget_modfiy->cellWidget(row, channel));
    }

    ToolFolder folder;
    ModuleSimulator simulator;
    LinkPortsOverride ports;
    module controller{"TR-EC16", "TR-EC16"};
    Tempctl_Manual_Dialog window{&controller};
};

TEST_F(TemperatureManual, DebugModeAndAnEditGoOutAtTheNextTick)
{
    start(statusBlock(0));
    QTest::mouseClick(window.pushButton, Qt::LeftButton);
    EXPECT_EQ(window.pushButton->text(), "断开连接");
    EXPECT_EQ(window.tableWidget->item(6, 2)->text(), "25.0");
    EXPECT_EQ(window.tableWidget->item(0, 2)->text(), "自动模式");
    EXPECT_EQ(debugBox(2, 2)->value(), 1.0);

    window.comboBox->setCurrentIndex(1);
    EXPECT_TRUE(window.tableWidget_modfiy->isEnabled());
    // Changes are collected and sent at the next poll, so the test keeps the event loop running
    // until the write is logged or 3 seconds have passed.
    EXPECT_TRUE(whileRunning([&] { return debugWrites().size() == 1; }, 3000)) << qPrintable(simulator.text("log"));
    const QString enabled = debugWrites().value(0);
    // A channel has 16 bytes here, or 32 hex digits, and starts with the debug flag as a 16-bit
    // value: 01 00 is on.
    for (int channel = 0; channel < 8; ++channel)
        EXPECT_EQ(enabled.mid(32 * channel, 4), "0100") << channel;

    debugBox(2, 2)->setValue(1.25);  // 设置P of channel 2
    EXPECT_TRUE(whileRunning([&] { return debugWrites().size() == 2; }, 3000));
    // Channel 2 starts at digit 32 and its P is at byte 6, or 12 digits further. 1.25 is 125
    // hundredths, 7d.
    EXPECT_EQ(debugWrites().value(1).mid(32 + 12, 4), "7d00");
    debugBox(2, 2)->setValue(1.25);
    QTest::qWait(1200);
    EXPECT_EQ(debugWrites().size(), 2) << "an unchanged value writes nothing";

    auto *mode = qobject_cast<QComboBox *>(window.tableWidget_modfiy->cellWidget(0, 3));
    // Row 6 can be edited only while its own channel is in manual mode, so channel 2 stays locked
    // when channel 3 changes.
    EXPECT_FALSE(debugBox(6, 3)->isEnabled());
    // Keys, because they raise the combo box's activated signal as a user's choice does;
    // setCurrentIndex() would not.
    QTest::keyClick(mode, Qt::Key_Down);
    QTest::keyClick(mode, Qt::Key_Down);  // 手动模式
    EXPECT_EQ(mode->currentIndex(), 2);
    EXPECT_TRUE(debugBox(6, 3)->isEnabled());
    EXPECT_FALSE(debugBox(6, 2)->isEnabled());
    QuorvantisTest::keepScreenshot(&window, "dunmeretool/temperature_manual.png");

    window.comboBox->setCurrentIndex(0);  // with the mode edit: one write at the next tick
    EXPECT_TRUE(whileRunning([&] { return debugWrites().size() == 3; }, 3000));
    const QString back = debugWrites().value(2);
    for (int channel = 0; channel < 8; ++channel)
        EXPECT_EQ(back.mid(32 * channel, 4), "0000") << channel;
    // Channel 3 starts at digit 64 and its mode is at byte 2. 02 00 is the index of manual mode,
    // so the edit made before leaving debug mode still went out in the same write.
    EXPECT_EQ(back.mid(64 + 4, 4), "0200") << "channel 3 in manual mode";
    QTest::mouseClick(window.pushButton, Qt::LeftButton);
    EXPECT_EQ(window.pushButton->text(), "重新连接");
    // Counted without waiting: the last write happens during the click itself and not at a tick,
    // since polling ends with the connection.
    EXPECT_EQ(debugWrites().size(), 4) << "a disconnection writes the block once more";
}

TEST(TemperatureManualSerial, EveryReadFailsSoItDisconnectsAfterFiveTicks)
{
    ToolFolder folder;
    module controller{"TR-EC16", "TR-EC16"};
    // The null device returns no data, so no read can bring an answer.
    controller.setSerial("/dev/null");
    Tempctl_Manual_Dialog window(&controller);
    window.show();
    QTest::mouseClick(window.pushButton, Qt::LeftButton);
    EXPECT_TRUE(window.pushButton->isChecked());
    // Stops 200 ms short of the fifth tick, when four failures may have happened and the
    // connection must still be held. The wait after it leaves up to 1500 ms for the fifth.
    QTest::qWait(5 * Tempctl_Manual_Dialog::kPollMs - 200);
    EXPECT_TRUE(window.pushButton->isChecked());
    EXPECT_TRUE(whileRunning([&] { return !window.pushButton->isChecked(); }, 1500));
    EXPECT_EQ(window.pushButton->text(), "重新连接");
    EXPECT_FALSE(window.comboBox->isEnabled());
}

} // namespace
