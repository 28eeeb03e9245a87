/*
 * Clicks through the tool's real windows against simulated modules on loopback addresses, then
 * compares what the dialogs, the settings and the simulators hold. The fixtures start the
 * simulators, copy their ports into the link ports shared by the whole process and only then show
 * the main window. A dialog runs inside the click that opens it, so its handler has to be in place
 * before that click, and what it did can be checked right after. Parameter blocks are followed as
 * raw bytes from simulator to coupler and back, which shows a lost or shifted value at once.
 */
#include "ModalScript.h"
#include "ModuleSimulator.h"
#include "ToolFolder.h"
#include "ToolSession.h"

#include <dunmeretool/ToolParameter.h>
#include <dunmeretool/link/ConnAddrDialog.h>
#include <dunmeretool/link/ConnectionAddress.h>
#include <dunmeretool/link/DownDialog.h>
#include <dunmeretool/link/SCANDialog.h>
#include <dunmeretool/model/ModuleDescription.h>
#include <dunmeretool/model/ToolSettings.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/model/modulePrms.h>
#include <dunmeretool/model/submodule.h>
#include <dunmeretool/pages/ioutlink/IOutlinkForm.h>
#include <dunmeretool/pages/ioutlink/LinkedDeviceRows.h>
#include <dunmeretool/shell/TreeWidgetBase.h>
#include <dunmeretool/shell/MainWindow.h>
#include <dunmeretool/shell/ToolState.h>
#include <foundation/files/FileBytes.h>

#include <gtest/gtest.h>

#include <MissingPeer.h>
#include <PrintQt.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QSerialPortInfo>
#include <QTableWidget>
#include <QTest>

int downloadOrvikTool(ToolParameter &parameter);

namespace {

// Searches all descendants by object name. The name must exist in the dialog, as callers use the
// result at once.
QPushButton *button(QWidget *dialog, const char *name) { return dialog->findChild<QPushButton *>(name); }

// The state column of the row whose connection column shows this address.
QString stateOf(QTableWidget *table, const QString &address)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 2)->text() == address)
            return table->item(row, 3)->text();
    // Equals no real state, so a failed comparison prints the address that was missing.
    return "no row for " + address;
}

// Runs the download dialog over its couplers and sees the one at 127.0.0.2 succeed.
void downloadTo127002(QDialog *dialog)
{
    QTest::mouseClick(button(dialog, "pushButton"), Qt::LeftButton);
    // An enabled button is the sign that the run is over; the state is read only after that, and a
    // close tried earlier would be refused.
    EXPECT_TRUE(pumpUntil([&] { return button(dialog, "pushButton")->isEnabled(); }));
    EXPECT_EQ(stateOf(dialog->findChild<QTableWidget *>("tableWidget"), "127.0.0.2"), "下载成功");
    closeWithTitleBar(dialog);
}

// A kill between QSettings creating "usrconf.ini.lock" and writing its owner leaves the lock empty: the scan
// range chosen next is kept at once, without waiting the lock out.
TEST(ToolSettingsRoad, TheScanRangeIsKeptBesideAnEmptyLockAKillLeft)
{
    // Declared before the window, so it is destroyed after it.
    ToolFolder folder;
    // Differs from the range chosen later, so the final check cannot pass on an old value. It is
    // written before the lock is planted, so this write does not meet the lock.
    ASSERT_TRUE(writeToolSetting("scanip", "StartIP", "127.0.0.1"));
    const QString lock = toolUserSettingsFile() + ".lock";
    ASSERT_TRUE(writeFileBytes(lock, QByteArray()));
    MainWindow window;
    window.setLanguage(0);
    window.show();
    ModalScript modals;
    modals.onDialog = [](QDialog *dialog) {
        // Only the range is set and no scan is started: closing the dialog has to be enough to
        // keep it.
        if (auto *scan = qobject_cast<SCANDialog *>(dialog))
            scan->setScanRange("10.0.0.2", "10.0.0.9");
        closeWithTitleBar(dialog);
    };
    clickButton(&window, "scanmodule");
    QString start;
    QString end;
    EXPECT_TRUE(readToolSetting("scanip", "StartIP", start));
    EXPECT_TRUE(readToolSetting("scanip", "EndIP", end));
    EXPECT_EQ(start, "10.0.0.2");
    EXPECT_EQ(end, "10.0.0.9");
    QByteArray left;
    EXPECT_TRUE(readFileBytes(lock, left)) << "the lock was waited out and taken over";
    EXPECT_TRUE(left.isEmpty());
}

class ModuleRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This station has to start first: the two beside it take over the command and firmware
        // ports it reports.
        if (!second.startNetwork("127.0.0.2", {"--params", QByteArray(12, '\x11').toHex()}))
            QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(second.startFailure()));
        // Copies the port numbers, so it has to follow a successful start and precede the first
        // scan.
        ports.useSimulator(second);
        ASSERT_TRUE(third.startBeside(second, "127.0.0.3", {"--params", QByteArray(12, '\x33').toHex()}))
            << qPrintable(third.startFailure());
        ASSERT_TRUE(unknown.startBeside(second, "127.0.0.4", {"--type", "XX-NOT-LISTED"}))
            << qPrintable(unknown.startFailure());
        window.setLanguage(0);
        window.show();
    }

    // Scans the addresses from first to last through the scan dialog, answering the boxes with modals.
    void scanRange(const char *first, const char *last, ModalScript &modals)
    {
        // The range reaches the dialog through the settings, so both ends are written before the
        // click opens it.
        writeToolSetting("scanip", "StartIP", first);
        writeToolSetting("scanip", "EndIP", last);
        // Replaces whatever handler the caller had set; a test that opens another dialog
        // afterwards sets its own again.
        modals.onDialog = scanAndClose();
        clickButton(&window, "scanmodule");
    }

    module *coupler(const QString &address)
    {
        // Compares the address as text and gives null when no coupler has it, so tests assert the
        // result before using it.
        for (module *c : window.couplerList())
            if (c->connectionAddress() == address)
                return c;
        return nullptr;
    }

    // Members are destroyed in reverse order: the window goes first, then the port override, then
    // the simulators, and the folder last.
    ToolFolder folder;
    ModuleSimulator second;
    ModuleSimulator third;
    ModuleSimulator unknown;
    LinkPortsOverride ports;
    MainWindow window;
};

TEST_F(ModuleRoad, ScanFillsTheTreeAndTheDownloadReachesEachCoupler)
{
    ModalScript modals;
    // Of the four addresses, no simulator is started for .1 and .4 has an unlisted type, which
    // leaves the two couplers expected below.
    scanRange("127.0.0.1", "127.0.0.4", modals);
    EXPECT_EQ(modals.boxes, QStringList{"提示|扫描完成"});

    // Two couplers answered with a listed type; the third type is not in the device list.
    ASSERT_EQ(window.couplerList().size(), 2);
    module *atSecond = coupler("127.0.0.2");
    module *atThird = coupler("127.0.0.3");
    ASSERT_TRUE(atSecond && atThird);
    EXPECT_EQ(atSecond->name, "TR-EC16");
    EXPECT_EQ(atSecond->submodules.size(), 2);
    EXPECT_EQ(atSecond->mac, "00:1A:2B:3C:4D:5E");
    const QByteArray scanned = atSecond->parameterBlock();
    EXPECT_TRUE(scanned.contains(QByteArray(4, '\x11'))) << scanned.toHex().constData();
    QString start;
    readToolSetting("scanip", "EndIP", start);
    EXPECT_EQ(start, "127.0.0.4");

    // Without "Get parameters" a known coupler keeps what it holds.
    second.set("params", QByteArray(12, '\x22').toHex());
    // The simulator now holds 0x22 bytes, so a block still equal to the first scan's shows that
    // nothing was read over it.
    modals.onDialog = scanAndClose(false);
    clickButton(&window, "scanmodule");
    EXPECT_EQ(window.couplerList().size(), 2);
    EXPECT_EQ(atSecond->parameterBlock(), scanned);

    // One serial coupler, one that refuses the block, one unreachable, one without address.
    SocatPair line;
    // The line has two ends: the simulator listens on b and the tool is given a.
    ModuleSimulator serial;
    if (!line.start() || !serial.startSerial(line.b))
        QUORVANTIS_MISSING_PEER("socat and python3-serial");
    ASSERT_TRUE(window.addCoupler("TR-EC16-8DI8DO", "127.0.0.9", "3", {}, false));
    applyAddress(window.couplerList().last(), line.a);
    ASSERT_TRUE(window.addCoupler("TR-EC16-8DI8DO", "127.0.0.20", "4", {}, false));
    ASSERT_TRUE(window.addCoupler("TR-EC16-8DI8DO", "", "5", {}, false));
    third.set("close_after_p", "1");
    // Taken before the download, so equality at the end shows that the failed transfer left this
    // module's bytes as they were.
    const QByteArray thirdBefore = third.bytes("params");

    modals.onDialog = [&](QDialog *dialog) {
        auto *table = dialog->findChild<QTableWidget *>("tableWidget");
        // The checks up to the wait rely on the network worker still running when this click
        // returns; nothing that waits may be put between them.
        QTest::mouseClick(button(dialog, "pushButton"), Qt::LeftButton);
        EXPECT_EQ(stateOf(table, line.a), "下载成功") << "the serial coupler goes first, on this thread";
        EXPECT_FALSE(table->isEnabled()) << "the network worker still runs";
        // This close is refused and raises the box looked for at the end of the test. The same
        // call at the end of the handler, with the worker done, does close the dialog.
        closeWithTitleBar(dialog);
        EXPECT_TRUE(dialog->isVisible()) << "no closing while the worker reads the couplers";
        EXPECT_TRUE(pumpUntil([&] { return button(dialog, "pushButton")->isEnabled(); }));
        EXPECT_TRUE(table->isEnabled());
        EXPECT_EQ(stateOf(table, "127.0.0.2"), "下载成功");
        EXPECT_EQ(stateOf(table, "127.0.0.3"), "下载出错");
        EXPECT_EQ(stateOf(table, "127.0.0.20"), "连接超时");
        EXPECT_EQ(dialog->findChild<QProgressBar *>("progressBar")->value(), 4)
            << "each report counts its own row only: 127.0.0.2 is not 127.0.0.20";
        EXPECT_EQ(stateOf(table, "0.0.0.0"), "未配置连接");
        saveScreenshot(dialog, "download");
        closeWithTitleBar(dialog);
    };
    clickButton(&window, "pushButton_down");
    // The simulator is a process of its own and may store the block a moment after the dialog
    // reports success, so its bytes are polled rather than read once.
    EXPECT_TRUE(pumpUntil([&] { return second.bytes("params") == atSecond->parameterBlock(); }, 3000))
        << "the module holds exactly the block the tool sent";
    EXPECT_EQ(third.bytes("params"), thirdBefore);
    // Index 2 is the serial coupler: the scan added .2 and .3 at 0 and 1, and it was the first one
    // added by hand.
    EXPECT_EQ(serial.bytes("params"), window.couplerList().at(2)->parameterBlock());
    EXPECT_TRUE(modals.boxes.contains("提示|下载进行中，请等待完成"));
}

TEST_F(ModuleRoad, InEnglishTheScanAndTheDownloadReportInEnglish)
{
    window.setLanguage(1);
    writeToolSetting("scanip", "StartIP", "127.0.0.2");
    writeToolSetting("scanip", "EndIP", "127.0.0.2");
    ModalScript modals;
    QStringList texts;
    // The scan is driven by hand here because the captions have to be read before it starts and
    // again after it ends.
    modals.onDialog = [&](QDialog *dialog) {
        auto *local = dialog->findChild<QComboBox *>("comboBox_Local");
        // The dialog does not offer loopback addresses, so the one that reaches the simulator is
        // added and selected first.
        local->addItem("127.0.0.1");
        local->setCurrentText("127.0.0.1");
        auto *start = button(dialog, "pushButton");
        texts << start->text() << dialog->findChild<QCheckBox *>("checkBoxGetParam")->text();
        QTest::mouseClick(start, Qt::LeftButton);
        // Both conditions are needed: the caption can change while the completion box is still
        // open above the dialog. Only when the dialog is the active modal widget again does the
        // close go to it.
        EXPECT_TRUE(pumpUntil([&] { return start->text() == "Rescan" && QApplication::activeModalWidget() == dialog; }));
        closeWithTitleBar(dialog);
    };
    clickButton(&window, "scanmodule");
    EXPECT_EQ(texts, (QStringList{"Scan", "Get parameters"}));
    EXPECT_EQ(modals.boxes, QStringList{"Tip|Scan complete"});
    ASSERT_EQ(window.couplerList().size(), 1);
    // No simulator is started at this address, which produces the timeout text below.
    ASSERT_TRUE(window.addCoupler("TR-EC16-8DI8DO", "127.0.0.20", "2", {}, false));

    modals.onDialog = [&](QDialog *dialog) {
        auto *table = dialog->findChild<QTableWidget *>("tableWidget");
        EXPECT_EQ(table->horizontalHeaderItem(3)->text(), "State");
        // Read before the click, this is the text of a row that has not been tried yet.
        EXPECT_EQ(stateOf(table, "127.0.0.20"), "No Action");
        EXPECT_EQ(button(dialog, "pushButton")->text(), "Download");
        QTest::mouseClick(button(dialog, "pushButton"), Qt::LeftButton);
        EXPECT_TRUE(pumpUntil([&] { return button(dialog, "pushButton")->isEnabled(); }));
        EXPECT_EQ(stateOf(table, "127.0.0.2"), "Succeeded");
        EXPECT_EQ(stateOf(table, "127.0.0.20"), "Timeout");
        closeWithTitleBar(dialog);
    };
    clickButton(&window, "pushButton_down");
}

// A rescan of a station whose modules changed keeps the coupler's modules and says which slots differ, at the
// coupler and at the download, whose row does not say a bare "succeeded" over them.
TEST_F(ModuleRoad, ARescanNamesTheSlotsWhereTheStationsModulesChanged)
{
    ModalScript modals;
    scanRange("127.0.0.2", "127.0.0.2", modals);
    module *station = coupler("127.0.0.2");
    ASSERT_NE(station, nullptr);
    ASSERT_EQ(station->submodules.size(), 2);
    // The names come from the first scan. The coupler keeps these modules, so they stay the
    // configured side of the message in both rounds.
    const QString first = station->submodules.at(0)->name;
    const QString second_ = station->submodules.at(1)->name;
    const QString differ = QStringLiteral("插槽 1: 站点为 TR-4AI, 配置为 %1\n插槽 2: 站点为 无, 配置为 %2").arg(first, second_);
    // The first round reports only code 4099: slot 1 then holds a TR-4AI and slot 2 nothing, so
    // both slots are named. The second round reports two modules that match the coupler again, so
    // text, suffix and tooltip all have to disappear.
    const struct
    {
        const char *reported;
        QString difference;
    } scans[] = {{"4099", differ}, {"4097,4098", QString()}};
    for (const auto &scan : scans) {
        second.set("submodules", scan.reported);
        // Set anew in each round, because the download below leaves its own handler behind.
        modals.onDialog = scanAndClose();
        clickButton(&window, "scanmodule");
        ASSERT_EQ(window.couplerList().size(), 1) << scan.reported;
        EXPECT_EQ(station->submodules.size(), 2) << "the coupler keeps its modules";
        EXPECT_EQ(station->stationDifference, scan.difference) << scan.reported;
        const QString suffix = scan.difference.isEmpty() ? QString() : QStringLiteral(" (站点模块不同)");
        EXPECT_EQ(station->text(0), "TR-EC16(127.0.0.2) (在线)" + suffix);
        // The qualified call reads the tooltip stored in the tree item itself, whatever the
        // derived class declares under that name.
        EXPECT_EQ(station->QTreeWidgetItem::toolTip(0), scan.difference);
        if (!scan.difference.isEmpty())
            saveScreenshot(&window, "rescan-station-modules-differ");
        // Capturing the round's variables by reference works because the dialog opens and closes
        // within the click below, while they still exist.
        modals.onDialog = [&](QDialog *dialog) {
            auto *table = dialog->findChild<QTableWidget *>("tableWidget");
            EXPECT_EQ(table->item(0, 1)->text(), "TR-EC16 (在线)" + suffix);
            QTest::mouseClick(button(dialog, "pushButton"), Qt::LeftButton);
            EXPECT_TRUE(pumpUntil([&] { return button(dialog, "pushButton")->isEnabled(); }));
            EXPECT_EQ(stateOf(table, "127.0.0.2"), "下载成功" + suffix);
            EXPECT_EQ(table->item(0, 3)->toolTip(), scan.difference);
            if (!scan.difference.isEmpty())
                saveScreenshot(dialog, "download-station-modules-differ");
            closeWithTitleBar(dialog);
        };
        clickButton(&window, "pushButton_down");
    }
}

TEST_F(ModuleRoad, NothingCheckedOnlyAppliesTheAddresses)
{
    // The address is that of a running simulator, so a download started by mistake would leave a
    // trace in its log.
    ASSERT_TRUE(window.addCoupler("TR-EC16", "127.0.0.2", "1", {}, false));
    DownDialog dialog;
    dialog.setCouplers(window.couplerList());
    dialog.show();
    auto *table = dialog.findChild<QTableWidget *>("tableWidget");
    // The click goes to a point inside the cell's widget, 16 across and 14 down, where it toggles
    // the check. The assertion after it stops the test if the point misses, since a download would
    // then really start.
    QTest::mouseClick(table->cellWidget(0, 0), Qt::LeftButton, {}, QPoint(16, 14));
    ASSERT_FALSE(table->cellWidget(0, 0)->property("checked").toBool());
    QTest::mouseClick(button(&dialog, "pushButton"), Qt::LeftButton);
    // With no row checked there is nothing to wait for: the button is enabled as soon as the click
    // returns.
    EXPECT_TRUE(button(&dialog, "pushButton")->isEnabled());
    EXPECT_EQ(table->item(0, 3)->text(), "未下载");
    // Gives a command that was sent after all the time to reach the log; without the wait its
    // absence would prove little.
    QTest::qWait(200);
    EXPECT_FALSE(second.text("log").contains("P"));
}

// A TR-EC16's block: its own values, its linked devices (a TR-EC16 with one
// TR-16DI and an SVY-EC8), then its TR-16DI's and TR-4AI's values.
QByteArray linkingCouplerBlock()
{
    // The block is 3 general bytes, three link records of 33 bytes and 6 bytes of sub-module
    // values, 108 in all. An address is stored backwards: 1500a8c0 reads c0 a8 00 15, which is
    // 192.168.0.21. The second record has a zero address and belongs to the first, whose
    // sub-module count is 1.
    const QByteArray general = QByteArray::fromHex("012c01");
    // Name, address (last octet first), slot, sub-slot, lengths, sub-modules, type code, scan period.
    const QByteArray links = QByteArray::fromHex(
        "54522d45433136000000000000000000" "1400a8c0" "01000202" "01" "00100000" "0a000000"
        "54522d31364449000000000000000000" "00000000" "01010200" "00" "01100000" "00000000"
        "5356592d454338000000000000000000" "1500a8c0" "02000101" "00" "00200000" "14000000");
    // One byte for the TR-16DI, value 3, then five for the TR-4AI, the last being 8. Tests look
    // for exactly these two, because a share cut one byte off would change them.
    const QByteArray own = QByteArray::fromHex("03" "0102030008");
    return general + links + own;
}

// One simulated coupler at 127.0.0.2, scanned from the main window as a user scans it.
class OneCouplerScan : public ::testing::Test
{
protected:
    // A method rather than SetUp, since each test passes its own options. On false the test
    // reports the missing peer with the simulator's failure text, and the window has not been
    // shown.
    bool startSimulator(const QStringList &options)
    {
        if (!simulator.startNetwork("127.0.0.2", options))
            return false;
        ports.useSimulator(simulator);
        window.setLanguage(0);
        window.show();
        return true;
    }
    void scan()
    {
        // Start and end are the same, so the scan covers one address.
        writeToolSetting("scanip", "StartIP", "127.0.0.2");
        writeToolSetting("scanip", "EndIP", "127.0.0.2");
        modals.onDialog = scanAndClose();
        clickButton(&window, "scanmodule");
    }

    // The order matters at the end: the window is destroyed before the port override and the
    // simulator it talks to.
    ToolFolder folder;
    ModuleSimulator simulator;
    LinkPortsOverride ports;
    MainWindow window;
    ModalScript modals;
};

using LinkedDevicesRoad = OneCouplerScan;

TEST_F(LinkedDevicesRoad, AScannedCouplerWithSubmodulesGoesBackByteForByte)
{
    const QByteArray block = linkingCouplerBlock();
    // The codes have to fit the block: 4097 takes its single value byte and 4099 the five after
    // it.
    if (!startSimulator({"--params", block.toHex(), "--submodules", "4097,4099"}))
        QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(simulator.startFailure()));
    scan();
    ASSERT_EQ(window.couplerList().size(), 1);
    module *coupler = window.couplerList().first();
    ASSERT_EQ(coupler->submodules.size(), 2);
    EXPECT_EQ(coupler->submodules.at(0)->params.at(0)->value, 3);
    EXPECT_EQ(coupler->submodules.at(1)->params.at(4)->value, 8);
    EXPECT_EQ(coupler->parameterBlock().toHex(' '), block.toHex(' ')) << "whether or not its pages are made";
    coupler->makePages();
    IOutlinkForm *page = nullptr;
    // Keeps the first page of the wanted class; the cast gives null for the others and the search
    // goes on.
    for (menubase *each : coupler->pages)
        page = page ? page : dynamic_cast<IOutlinkForm *>(each);
    ASSERT_NE(page, nullptr);
    // Three records make two top rows, because the TR-16DI hangs below the first device as its
    // child.
    ASSERT_EQ(page->treeWidget->topLevelItemCount(), 2);
    EXPECT_EQ(page->treeWidget->topLevelItem(0)->child(0)->text(LinkedDeviceRows::Name), "TR-16DI");
    EXPECT_EQ(page->treeWidget->topLevelItem(1)->text(LinkedDeviceRows::Address), "192.168.0.21");
    // Compared again because the pages now exist and building them must not have altered a byte.
    EXPECT_EQ(coupler->parameterBlock().toHex(' '), block.toHex(' '));

    // Overwrites the simulator's copy with a single zero byte, so the full block can only be back
    // there through the download.
    simulator.set("params", "00");
    modals.onDialog = downloadTo127002;
    clickButton(&window, "pushButton_down");
    EXPECT_TRUE(pumpUntil([&] { return simulator.bytes("params") == block; }, 3000))
        << qPrintable(simulator.bytes("params").toHex(' '));
}

// The sub-modules in a scanned coupler's slots are named by their codes. A scan that found modules the host
// does not hold yet: closing offers them to the host, and Yes sends them there as the scan read them.
using ScannedSubmodules = OneCouplerScan;

TEST_F(ScannedSubmodules, AreNamedAndClosingAfterTheScanOffersThemToTheHost)
{
    if (!startSimulator({"--submodules", "4097,4099,4100"}))
        QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(simulator.startFailure()));
    scan();
    ASSERT_EQ(window.couplerList().size(), 1);
    QStringList names;
    // Each entry joins name, slot and code, so TR-4AI@2#4099 checks all three and the order in one
    // comparison.
    for (const submodule *sub : window.couplerList().first()->submodules)
        names.append(sub->name + "@" + sub->slotText + "#" + QString::number(sub->typeCode));
    EXPECT_EQ(names, (QStringList{"TR-16DI@1#4097", "TR-4AI@2#4099", "TR-4AO@3#4100"}));
    // Drops the box left by the scan, so the list afterwards holds only what closing asked.
    modals.boxes.clear();
    // Queued before the close, because the question is modal and has to find its answer waiting.
    modals.answerNext({QMessageBox::Yes});
    QList<ModuleParameter> sent;
    QObject::connect(&window, &MainWindow::modulesSaved, [&sent](const QList<ModuleParameter> &list) { sent = list; });
    closeWithTitleBar(&window);
    EXPECT_EQ(modals.boxes, QStringList{QStringLiteral("保存|主模块名称/IP 有变更，是否保存并合并到宿主？")});
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(sent.size(), 1);
    for (const char *name : {"TR-4AI", "TR-4AO"})
        EXPECT_TRUE(sent.first().data.contains(name)) << name;
}

// The host's couplers as the entry call loads them: the first one is never
// shown, the second one is the one on screen.
class PagesWhenShown : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!first.startNetwork("127.0.0.2"))
            QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(first.startFailure()));
        ports.useSimulator(first);
        ASSERT_TRUE(second.startBeside(first, "127.0.0.3", {})) << qPrintable(second.startFailure());
        // The first coupler arrives as the host would store it, with its block as hex text in an
        // attribute; the second has no stored data at all.
        const QByteArray description = "<ZuDevaZevo><module name=\"TR-EC16\" ip=\"127.0.0.2\">"
                                       "<submodule name=\"TR-16DI\" slot=\"1\"/><submodule name=\"TR-4AI\" slot=\"2\"/>"
                                       "<Parameters data=\"" + bytesToHexText(block).toLatin1() + "\"/></module></ZuDevaZevo>";
        window.setLanguage(0);
        window.show();
        // Of the couplers added, the last one is left on screen; the tests rely on the first never
        // having been shown.
        window.addHostCouplers({{"TR-EC16", "0", "127.0.0.2", description},
                                {"TR-EC16-8DI8DO", "1", "127.0.0.3", QByteArray()}});
        ASSERT_EQ(window.couplerList().size(), 2);
        coupler = window.couplerList().first();
        ASSERT_EQ(coupler->submodules.size(), 2);
    }

    // Gives the flags in the order coupler, slot 1, slot 2. The coupler must have both
    // sub-modules, which SetUp asserts.
    QList<bool> made() const
    {
        return {coupler->pagesMade(), coupler->submodules.at(0)->pagesMade(), coupler->submodules.at(1)->pagesMade()};
    }

    ToolFolder folder;
    ModuleSimulator first;
    ModuleSimulator second;
    LinkPortsOverride ports;
    const QByteArray block = linkingCouplerBlock();
    MainWindow window;
    module *coupler = nullptr;
};

TEST_F(PagesWhenShown, ACouplerNeverShownGoesDownAndBackToTheHostByteForByte)
{
    // Checked before anything is clicked; if a page already existed, the rest would not show that
    // the values live in the module.
    EXPECT_EQ(made(), (QList<bool>{false, false, false}));
    EXPECT_TRUE(window.couplerList().at(1)->pagesMade()) << "the coupler on screen";
    EXPECT_EQ(coupler->submodules.at(1)->params.at(4)->value, 8) << "the values are the module's without a page";

    ModalScript modals;
    modals.onDialog = downloadTo127002;
    clickButton(&window, "pushButton_down");
    EXPECT_TRUE(pumpUntil([&] { return first.bytes("params") == block; }, 3000))
        << qPrintable(first.bytes("params").toHex(' '));

    const QList<ModuleParameter> saved = window.currentModuleParameters();
    QDomDocument document;
    const QDomElement element = findModuleElement(saved.at(0).data, document);
    // Runs of white space are reduced to one blank on both sides, so the digits count and the line
    // breaks of the stored text do not.
    EXPECT_EQ(element.firstChildElement("Parameters").attribute("data").simplified(),
              bytesToHexText(block).simplified());
    EXPECT_EQ(made(), (QList<bool>{false, false, false})) << "neither the download nor the save made a page";
}

TEST_F(PagesWhenShown, ShowingAnEntryMakesOnlyItsPagesWithTheirShare)
{
    // Clicking the row shows slot 2, and only that entry may get pages; its coupler stays without
    // any.
    clickRow(&window, coupler->submodules.at(1));
    EXPECT_EQ(made(), (QList<bool>{false, false, true}));
    auto *tabs = window.findChild<QTabWidget *>("tabWidget");
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "基本设置");
    const modulePrms *last = coupler->submodules.at(1)->params.at(4);
    // The parameter has an editor because its page was made, and the editor starts with the
    // block's last byte, 8.
    ASSERT_NE(qobject_cast<QSpinBox *>(last->editor), nullptr);
    EXPECT_EQ(qobject_cast<QSpinBox *>(last->editor)->value(), 8);

    // The coupler's linked devices come from the share it kept.
    clickRow(&window, coupler);
    EXPECT_EQ(made(), (QList<bool>{true, false, true}));
    IOutlinkForm *page = nullptr;
    for (menubase *each : coupler->pages)
        page = page ? page : dynamic_cast<IOutlinkForm *>(each);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->treeWidget->topLevelItemCount(), 2);
    EXPECT_EQ(page->treeWidget->topLevelItem(1)->text(LinkedDeviceRows::Address), "192.168.0.21");
    EXPECT_EQ(coupler->parameterBlock().toHex(' '), block.toHex(' '));

    // A sub-module's share does not depend on the pages made before it.
    coupler->setParameterBlock(block);
    EXPECT_EQ(coupler->submodules.at(0)->params.at(0)->value, 3);
    EXPECT_EQ(coupler->submodules.at(1)->params.at(4)->value, 8);
    EXPECT_EQ(coupler->parameterBlock().toHex(' '), block.toHex(' '));
}

TEST(ScanDialog, HostModesAndInterfaces)
{
    struct Case {
        int mode;
        bool network;
        bool serial;
    };
    // Whether serial can be chosen also depends on the machine, so the expectation is taken from
    // its real port list.
    const bool ports = !QSerialPortInfo::availablePorts().isEmpty();
    // Mode 0 allows both ways, 1 only the network and 2 only serial.
    for (const Case &c : {Case{0, true, ports}, Case{1, true, false}, Case{2, false, ports}}) {
        // The mode is set before the dialog is built, as its buttons are checked straight after
        // construction.
        setToolHostMode(c.mode);
        SCANDialog dialog;
        EXPECT_EQ(dialog.findChild<QRadioButton *>("radioButton_net")->isEnabled(), c.network) << c.mode;
        EXPECT_EQ(dialog.findChild<QRadioButton *>("radioButton_com")->isEnabled(), c.serial) << c.mode;
    }
    // The mode is shared by the process, so it is put back for the dialog below and for later
    // tests.
    setToolHostMode(0);
    SCANDialog dialog;
    auto *local = dialog.findChild<QComboBox *>("comboBox_Local");
    for (int i = 0; i < local->count(); ++i)
        EXPECT_FALSE(local->itemText(i).startsWith("127.0.")) << qPrintable(local->itemText(i));
    EXPECT_EQ(dialog.startAddress(), "192.168.0.1");
    EXPECT_EQ(dialog.endAddress(), "192.168.0.255");
}

TEST(ScanDialog, AFullRangeCountsEveryAddressAndStops)
{
    LinkPortsOverride ports;
    moduleLinkPorts().command = freeDatagramPort();  // no one listens there on TCP
    ModalScript modals;
    SCANDialog dialog;
    dialog.show();
    dialog.setScanRange("127.0.0.1", "127.0.0.255");
    dialog.findChild<QComboBox *>("comboBox_Local")->addItem("127.0.0.1");
    QTest::mouseClick(button(&dialog, "pushButton"), Qt::LeftButton);
    auto *bar = dialog.findChild<QProgressBar *>("progressBar");
    EXPECT_EQ(bar->minimum(), 0);
    // The range .1 to .255 has 255 addresses, which a bar starting at 0 counts as 0 to 254.
    EXPECT_EQ(bar->maximum(), 254);
    EXPECT_FALSE(button(&dialog, "pushButton")->isEnabled());
    // The second button stops the scan; the first becomes usable again once that has taken effect,
    // now with the caption for a restart.
    QTest::mouseClick(button(&dialog, "pushButton_2"), Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return button(&dialog, "pushButton")->isEnabled(); }));
    EXPECT_LT(bar->value(), 255);
    EXPECT_EQ(button(&dialog, "pushButton")->text(), "重新开始");

    // Closing while a scan runs stops it and waits for its worker.
    QTest::mouseClick(button(&dialog, "pushButton"), Qt::LeftButton);
    closeWithTitleBar(&dialog);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ConnectionAddressDialog, PreselectsFromTheAddress)
{
    // A stored port is listed first and selected even if the machine does not have it, so opening
    // the dialog does not lose it.
    ConnAddrDialog absent("COM7");
    auto *ports = absent.findChild<QComboBox *>();
    EXPECT_EQ(ports->itemText(0), "COM7");
    EXPECT_EQ(ports->currentIndex(), 0);
    EXPECT_EQ(absent.addressKind(), 2);

    ConnAddrDialog notAnAddress("10.0.0.300");
    // 300 is beyond an octet's 255, so the text is no IPv4 address; it is treated as kind 2, like
    // COM7, and kept unchanged.
    EXPECT_EQ(notAnAddress.addressKind(), 2);
    EXPECT_EQ(notAnAddress.address(), "10.0.0.300");

    if (!QSerialPortInfo::availablePorts().isEmpty())
        return;  // the empty port list below needs a machine without serial ports
    ConnAddrDialog none("");
    none.show();
    ModalScript modals;
    QTest::mouseClick(none.findChildren<QRadioButton *>().at(1), Qt::LeftButton);
    // Confirming without a port raises the box and leaves the dialog open for another choice.
    pressButton(&none, "确定");
    EXPECT_EQ(modals.boxes, QStringList{"提示|请选择串口号"});
    EXPECT_TRUE(none.isVisible());
}

TEST(DownloadEntry, RunsTheDialogOverItsCouplersAndReturnsItsResult)
{
    ToolFolder folder;
    ToolParameter parameter;
    parameter.folder = folder.path();
    parameter.modules = {{"TR-EC16", "1", "10.0.0.1", {}}};
    ModalScript modals;
    QStringList rows;
    modals.onDialog = [&rows](QDialog *dialog) {
        auto *table = dialog->findChild<QTableWidget *>("tableWidget");
        // The null check lets the handler reach the close even without a table; the call under
        // test would otherwise not return. The empty row list then fails the comparison below.
        for (int row = 0; table && row < table->rowCount(); ++row)
            rows << table->item(row, 1)->text() + "|" + table->item(row, 2)->text();
        closeWithTitleBar(dialog);
    };
    // Closing without a download still gives 0.
    EXPECT_EQ(downloadOrvikTool(parameter), 0);
    EXPECT_EQ(rows, QStringList{"TR-EC16|10.0.0.1"});
}

} // namespace
