// The device tool's road for the table pages: fill a coupler's pages, download
// the block to a coupler, scan it back and find every page as it was.

#include "ModalScript.h"
#include "ModuleSimulator.h"
#include "ToolFolder.h"
#include "ToolSession.h"

#include <dunmeretool/link/TCPThread.h>
#include <dunmeretool/model/ModuleDescription.h>
#include <dunmeretool/model/ToolSettings.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/model/ValueItem.h>
#include <dunmeretool/model/modulePrms.h>
#include <dunmeretool/model/submodule.h>
#include <dunmeretool/pages/ecatgateway/EcatModbusConfig.h>
#include <dunmeretool/pages/general/General.h>
#include <dunmeretool/pages/ioutlink/IOutlinkForm.h>
#include <dunmeretool/pages/ioutlink/LinkedDeviceRows.h>
#include <dunmeretool/pages/modbus/modbusconfig.h>
#include <dunmeretool/pages/serialgateway/mscomm_config.h>
#include <dunmeretool/shell/MainWindow.h>
#include <dunmeretool/shell/TreeWidgetBase.h>

#include <gtest/gtest.h>

#include <MissingPeer.h>
#include <PrintQt.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// Catalogue entries for the four module types the tests build. GW-C has one two-byte parameter
// besides its pages, so its block starts with those two bytes and the table's share follows. The
// three couplers declare four slots each, and the second test counts on that number when it
// expects four rows out of ten records.
const char *const kCatalogue =
    "<ModuleParameter><Modules>"
    "<Module ModuleName=\"GW-C\" Maxslotnum=\"4\"><Param Len=\"2\">"
    "<Item ParameterName=\"延时\" DataType=\"Unsigned16\" DefaultValue=\"0\"/></Param>"
    "<menu><Page menuname=\"General\"/><Page menuname=\"MSCOM1\"/></menu></Module>"
    "<Module ModuleName=\"GW-L\"><menu><Page menuname=\"IoutlinkConfig\"/></menu></Module>"
    "<Module ModuleName=\"GW-M\" Maxslotnum=\"4\"><menu><Page menuname=\"ModbusConfig\"/></menu></Module>"
    "<Module ModuleName=\"GW-E\" Maxslotnum=\"4\"><menu><Page menuname=\"EcatModbusConfig\"/></menu></Module>"
    "</Modules></ModuleParameter>";

// One gateway row: "03" from slave 7, register 0x0102, two registers, polled every 500 ms.
const char *const kGatewayShare = "0000" "000007030200" "0000" "0201" "f4010000" "64000000";
// Device "RA" at 192.168.0.20 in slot 1 with one sub-module "AI_A" (type code 1001).
// Name, address (last octet first), slot, sub-slot, lengths, sub-modules, type code, scan period.
const char *const kDeviceShare = "52410000000000000000000000000000" "1400a8c0" "01000402" "01" "ffff0000" "0a000000"
                                 "41495f41000000000000000000000000" "00000000" "01010100" "00" "e9030000" "00000000";

// Makes the entry's pages first, then returns the first one of the wanted type, or null when the
// catalogue gives the entry no such page. The entry keeps the page; the caller must not delete it.
template <typename Page> Page *pageOf(modulebase &entry)
{
    entry.makePages();
    for (menubase *page : entry.pages)
        if (auto *typed = dynamic_cast<Page *>(page))
            return typed;
    return nullptr;
}

// A coupler at the simulator's address with one GW-L in slot 1. The road test builds two of them,
// so the station read back shares no page or value with the one that was sent.
struct Station
{
    Station() : sub(coupler.addSubmodule("GW-L", "GW", 1)) { coupler.setNetwork("127.0.0.2"); }
    // Must stay declared before sub: members are initialised in declaration order, and sub's
    // initialiser calls addSubmodule on the coupler.
    module coupler{"GW-C", "GW"};
    submodule *sub;
};

// Gives each test its own tool folder with the catalogue and a running simulator that the link
// ports lead to.
class ParameterBlockRoad : public ::testing::Test
{
protected:
    // The catalogue and the sub-module list are written before a test body builds its first
    // module. The type code comes from that list: AI_A is 1001, which the device share holds as
    // e9030000, low byte first.
    void SetUp() override
    {
        folder.write("ModuleParameter/GW/ModuleParameter.xml", kCatalogue);
        folder.write("ModuleParameter/Sublistmap.map", "[1001:AI_A],[1002:DO_B]");
        if (!simulator.startNetwork(QStringLiteral("127.0.0.2")))
            QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(simulator.startFailure()));
        ports.useSimulator(simulator);
    }

    // Members go in reverse order, so the port override ends before the simulator it was given,
    // and the folder outlives both.
    ToolFolder folder;
    ModuleSimulator simulator;
    LinkPortsOverride ports;
};

// Runs one block through its whole circle: pages to bytes, bytes to the simulator, a scan back,
// and bytes to the pages of a second station. The fixed golden bytes are compared at each stage,
// so a failure shows which leg changed them.
TEST_F(ParameterBlockRoad, AFilledStationComesBackFromTheCouplerAsItWent)
{
    Station sent;
    ASSERT_NE(pageOf<General>(sent.coupler), nullptr);
    auto *gateway = pageOf<mscomm_config>(sent.coupler);
    auto *devices = pageOf<IOutlinkForm>(*sent.sub);
    ASSERT_TRUE(gateway && devices);

    // Fill every page as a user would leave it.
    sent.coupler.params.at(0)->value = 300;
    // additem gives the row its defaults, and the lines below change some of them. The timeout
    // stays at its default of 100, the 64000000 at the end of the golden record.
    gateway->additem();
    gateway->setSlaveAddress(0, 7);
    gateway->spinAt(0, mscomm_config::Register)->setValue(0x0102);
    gateway->spinAt(0, mscomm_config::InputLength)->setValue(2);
    gateway->spinAt(0, mscomm_config::PollTime)->setValue(500);
    // Texts go in column order: name, slot, sub-slot, address, two lengths, scan period. Slot 1,
    // sub-slot 0 and lengths 4 and 2 become 01000402, and the period 10 becomes 0a000000. The
    // child row is written as a second record of the same 33 bytes.
    auto *row = new QTreeWidgetItem(devices->treeWidget, QStringList{"RA", "1", "0", "192.168.0.20", "4", "2", "10"});
    new QTreeWidgetItem(row, QStringList{"AI_A", "1", "1", "", "1", "0", ""});

    // The coupler's own parameter leads, high byte first (300 is 012c), then the gateway page's 20
    // bytes, then the sub-module's 66: 88 bytes in all. The shares carry no separators, so their
    // order and lengths are what lets them be read back.
    const QByteArray golden =
        QByteArray::fromHex("012c") + QByteArray::fromHex(kGatewayShare) + QByteArray::fromHex(kDeviceShare);
    ASSERT_EQ(sent.coupler.parameterBlock().toHex(' '), golden.toHex(' '));

    TCPThread worker;
    sent.coupler.downloadSelected = 1;
    worker.couplers = {&sent.coupler};
    worker.DownParamter();
    // The simulator is asked repeatedly for up to three seconds, as the block may reach it after
    // DownParamter has returned.
    EXPECT_TRUE(waitFor([&] { return simulator.bytes("params") == golden; }, 3000))
        << qPrintable(simulator.bytes("params").toHex(' '));

    QSignalSpy parameters(&worker, &TCPThread::SendmodulePrm);
    // The same address at both ends makes a scan of one station. The signal is counted straight
    // after the call, so the scan has to emit it before returning.
    worker.Scanmodulestart(QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.2"));
    ASSERT_EQ(parameters.size(), 1);
    const QByteArray reply = parameters.at(0).at(0).toByteArray();
    // The reply wraps the block in four bytes at each end, so 96 bytes here leave the 88 of the
    // golden block.
    const QByteArray block = reply.mid(4, reply.size() - 8);
    EXPECT_EQ(block, golden);

    // The block goes in before this test asks for a page, the reverse of the sending side, so the
    // pages must still find their shares when pageOf makes them.
    Station read;
    read.coupler.setParameterBlock(block);
    EXPECT_EQ(read.coupler.params.at(0)->value, 300);
    auto *gatewayBack = pageOf<mscomm_config>(read.coupler);
    ASSERT_EQ(gatewayBack->tableWidget->rowCount(), 1);
    EXPECT_EQ(gatewayBack->spinAt(0, mscomm_config::Slave)->value(), 7);
    // Two registers of two bytes each, counted from 1.
    EXPECT_EQ(gatewayBack->tableWidget->item(0, mscomm_config::InputBytes)->text(), "1...4");
    auto *devicesBack = pageOf<IOutlinkForm>(*read.sub);
    ASSERT_EQ(devicesBack->treeWidget->topLevelItemCount(), 1);
    EXPECT_EQ(devicesBack->treeWidget->topLevelItem(0)->text(LinkedDeviceRows::Address), "192.168.0.20");
    EXPECT_EQ(devicesBack->treeWidget->topLevelItem(0)->child(0)->text(LinkedDeviceRows::Name), "AI_A");
    EXPECT_EQ(read.coupler.parameterBlock(), golden);
    EXPECT_EQ(read.coupler.inputTotalSize(), 4) << "the gateway's bytes";
}

// A coupler's block with more table records than its four slots, from a saved configuration and from a
// scan reply: the table takes four, says how many it left out, and the block goes on with those four.
TEST_F(ParameterBlockRoad, ATableTakesNoMoreRecordsThanItsSlotsAndSaysHowManyItLeftOut)
{
    folder.write("ModuleParameter/Devicestype.xml", "<Devicestype><Module Family=\"GW\"><ModuleName>GW-C</ModuleName>"
                                                     "<ModuleName>GW-M</ModuleName><ModuleName>GW-E</ModuleName></Module></Devicestype>");
    // Ten records of each table; the header and record layouts are the pages' own.
    const auto serialRecords = [](int count) {
        // Parameter 300 and an empty gateway header, then one 18-byte record per row. mid(2) drops
        // the header from the sample share, and byte 1 is the row's index, which must match for
        // the block to come back unchanged.
        QByteArray block = QByteArray::fromHex("012c" "0000");
        for (int row = 0; row < count; ++row) {
            QByteArray record = QByteArray::fromHex(kGatewayShare).mid(2);
            record[1] = char(row);
            block += record;
        }
        return block;
    };
    // Six bytes a record and no header, with the row index in bytes 0 and 4: ten records are 60
    // bytes, and the four kept are 24.
    const auto modbusRecords = [](int count) {
        QByteArray block;
        for (int row = 0; row < count; ++row)
            block += QByteArray::fromHex("000103000001").replace(0, 1, QByteArray(1, char(row))).replace(4, 1, QByteArray(1, char(row)));
        return block;
    };
    // The EtherCAT gateway's records as its page writes them, slave addresses counting from 1.
    const auto ecatRecords = [](int count) {
        // This page belongs to no coupler, so the catalogue's four slots do not bind it; the case
        // needs it to accept ten rows.
        EcatModbusConfig page;
        for (int row = 0; row < count; ++row)
            page.additem();
        return page.parameterData();
    };
    const struct {
        const char *type;
        QByteArray block;
        QByteArray kept;
    } tables[] = {{"GW-C", serialRecords(10), serialRecords(4)},
                  {"GW-M", modbusRecords(10), modbusRecords(4)},
                  {"GW-E", ecatRecords(10), ecatRecords(4)}};
    // Ten records less the four slots leave six.
    const QString leftOut = "提示|参数中的记录多于槽数量 4：前 4 条已读入，其余 6 条未读入";
    const auto rowsOf = [](module *coupler) {
        coupler->makePages();
        for (menubase *page : coupler->pages)
            if (auto *table = dynamic_cast<GatewayTablePage *>(page))
                return table->tableWidget->rowCount();
        // No table page at all, told apart from a table with no rows.
        return -1;
    };
    for (const auto &table : tables) {
        // The coupler the host's list shows, and one never shown beside another.
        for (int shown : {0, 1}) {
            MainWindow window;
            window.setLanguage(0);
            window.show();
            ModalScript modals;
            const QByteArray saved = "<ZuDevaZevo><module name=\"" + QByteArray(table.type) + "\" ip=\"127.0.0.2\">"
                                     "<Parameters data=\"" + bytesToHexText(table.block).toLatin1() + "\"/></module></ZuDevaZevo>";
            // The second coupler has no saved configuration and adds no message of its own. With
            // shown at 1 the coupler under test stays in the background, and its block must be cut
            // and reported all the same.
            window.addHostCouplers({{table.type, "0", "127.0.0.2", saved}, {"GW-C", "1", "127.0.0.5", {}}}, shown);
            ASSERT_EQ(window.couplerList().size(), 2) << table.type;
            module *coupler = window.couplerList().first();
            EXPECT_EQ(QString(coupler->parameterBlock().toHex(' ')), QString(table.kept.toHex(' ')))
                << table.type << ", shown " << shown;
            // The whole list is compared, so the message must come once and not again when the
            // pages are made.
            EXPECT_EQ(modals.boxes, QStringList{leftOut}) << table.type << ", shown " << shown;
            EXPECT_EQ(rowsOf(coupler), 4) << table.type << ", shown " << shown;
        }
        ModuleSimulator scanned;
        ASSERT_TRUE(scanned.startBeside(simulator, "127.0.0.3",
                                        {"--type", table.type, "--submodules", "", "--params", table.block.toHex()}))
            << qPrintable(scanned.startFailure());
        MainWindow window;
        window.setLanguage(0);
        window.show();
        // Both ends of the range are set before the button opens the scan dialog, so the scan asks
        // this one simulator.
        writeToolSetting("scanip", "StartIP", "127.0.0.3");
        writeToolSetting("scanip", "EndIP", "127.0.0.3");
        ModalScript modals;
        modals.onDialog = scanAndClose();
        clickButton(&window, "scanmodule");
        ASSERT_EQ(window.couplerList().size(), 1) << table.type;
        // Looks for the message among the boxes, since a scan may raise others.
        EXPECT_TRUE(modals.boxes.contains(leftOut)) << table.type << ": " << modals.boxes.join(", ").toStdString();
        EXPECT_EQ(rowsOf(window.couplerList().first()), 4) << table.type << ", scanned";
        EXPECT_EQ(QString(window.couplerList().first()->parameterBlock().toHex(' ')), QString(table.kept.toHex(' '))) << table.type;
    }
}

} // namespace
