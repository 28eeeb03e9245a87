#include "SimProcess.h"

#include <firmware/tests/FirmwareFixture.h>
#include "LinkClient.h"

#include <modbus/ModbusContext.h>
#include <modbus/tests/ModbusPeers.h>
#include <shell/InstanceModules.h>
#include <shell/PLCInstance.h>
#include <peer/PsRuntime.h>
#include <eip/tests/EipTestSupport.h>

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace SimTest;

namespace {

QByteArray progCfg(const QByteArray &sections)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProgCfg><Config>" + sections + "</Config><MAIN/></ProgCfg>";
}

} // namespace

// The sections are downloaded through the PLC link as the IDE does; the
// effect shows in device memory and on the wire.
TEST(InstanceModulesTest, ModbusTcpSlaveFeedsTheNextScan)
{
    PLCInstance plc(QStringLiteral("mbslave"));
    plc.start();
    LinkClient link(&plc);
    using namespace Code;
    const int port = freePort();
    ASSERT_EQ(link.download("0:/APP", program(join({{LD, 12352, MOV}, D(0), D(1), {END}}))).back(), 0);
    ASSERT_EQ(link.download("MTSLAVE", "<MTSlave Port=\"" + QByteArray::number(port) + "\"/>").back(), 0);
    ASSERT_EQ(link.download("ProgCfg", progCfg("<MTSLAVE/>")).back(), 0);
    ASSERT_EQ(link.clear(0x0010), 0);
    plc.startPLC();
    ASSERT_TRUE(waitUntil([&] { return plc.configBits() & 0x20; }));

    ModbusContext *client = mb_new_tcp("127.0.0.1", port);
    ASSERT_EQ(mb_set_slave(client, 1), 0);
    ASSERT_TRUE(waitUntil([&] { return mb_connect(client) == 0; }));
    EXPECT_EQ(link.readRegister(1, 12352 + 83) & 0xFF, 0);
    ASSERT_EQ(mb_write_register(client, 0, 1234), 1);
    quint16 seen = 0;
    EXPECT_TRUE(waitUntil([&] { return mb_read_holding_registers(client, 1, 1, &seen) == 1 && seen == 1234; }));
    mb_close(client);
    mb_free(client);

    // The monitor window's switch reaches the slave; its lines land in the instance's store.
    plc.setModbusMonitorEnabled(17, true);
    client = mb_new_tcp("127.0.0.1", port);
    ASSERT_EQ(mb_connect(client), 0);
    ASSERT_EQ(mb_read_holding_registers(client, 0, 1, &seen), 1);
    mb_close(client);
    mb_free(client);
    EXPECT_TRUE(waitUntil([&] { return !plc.takeModbusMonitorText(17, 0, true).isEmpty(); }));
    EXPECT_TRUE(plc.takeModbusMonitorText(17, 0, true).first().text.contains(QStringLiteral("Rx 00")));
}

// A master table downloaded like the IDE does: the server's holding registers
// show in the mapped D words, and D words the program writes reach the server.
TEST(InstanceModulesTest, ModbusTcpMasterMovesRegistersWhileRunning)
{
    PythonModbusServer server;
    ASSERT_TRUE(server.start({QStringLiteral("tcp"), QStringLiteral("0"), QStringLiteral("1")}));
    ASSERT_EQ(server.command("set 0 314 2718"), QByteArray("ok"));
    PLCInstance plc(QStringLiteral("mbmaster"));
    plc.start();
    LinkClient link(&plc);
    using namespace Code;
    const QByteArray port = QByteArray::number(server.port);
    ASSERT_EQ(link.download("0:/APP", program(join({{LD, 12352, MOV}, K(4242), D(20), {END}}))).back(), 0);
    ASSERT_EQ(link.download("MTMASTER",
                            "<modubus_TCP>"
                            "<config IP=\"127.0.0.1\" PORT=\"" + port + "\" SLOT=\"1\" ID=\"1\" FUN_CODE=\"3\" "
                            "REG=\"0\" QUANTITY=\"2\" MAP=\"D10\" STE=\"D30\" TRIG_COND=\"20\"/>"
                            "<config IP=\"127.0.0.1\" PORT=\"" + port + "\" SLOT=\"2\" ID=\"1\" FUN_CODE=\"16\" "
                            "REG=\"50\" QUANTITY=\"1\" MAP=\"D20\" TRIG_COND=\"20\"/>"
                            "</modubus_TCP>").back(), 0);
    ASSERT_EQ(link.download("ProgCfg", progCfg("<MTMASTER/>")).back(), 0);
    ASSERT_EQ(link.clear(0x0010), 0);
    plc.startPLC();
    ASSERT_TRUE(waitUntil([&] { return plc.configBits() & 0x08; }));
    EXPECT_TRUE(waitUntil([&] { return link.readRegister(8, 6144 + 20) == 314 && link.readRegister(8, 6144 + 22) == 2718; }, 8000));
    EXPECT_TRUE(waitUntil([&] { return server.registers(50, 1) == QList<int>{4242}; }, 8000));
    EXPECT_EQ(link.readRegister(1, 12352 + 82) & 0xFF, 0);
    plc.stopPLC();
}

// Two simulated PLCs exchange D10 of the one as D20 of the other over their
// data ports; a third with a station already in use does not start its exchange.
TEST(InstanceModulesTest, PeerExchangeBetweenInstances)
{
    const QByteArray keyA = "000102030405060708090A0B0C0D0E0F";
    const QByteArray keyB = "101112131415161718191A1B1C1D1E1F";
    auto psConfig = [](const QByteArray &station, const QByteArray &own, const QByteArray &verify,
                       const QByteArray &entries) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProgCfg><Config/><MAIN/><PS v=\"1\" en=\"1\" st=\""
               + station + "\"><K own=\"" + own + "\" vk=\"" + verify + "\"/>" + entries + "</PS></ProgCfg>";
    };
    using namespace Code;
    PLCInstance a(QStringLiteral("peerA")), b(QStringLiteral("peerB")), c(QStringLiteral("peerC"));
    for (PLCInstance *plc : {&a, &b, &c}) {
        ASSERT_NE(plc->allocateDataPort(), 0);
        plc->start();
    }
    LinkClient la(&a), lb(&b), lc(&c);
    ASSERT_EQ(la.download("0:/APP", program(join({{LD, 12352, MOV}, K(321), D(10), {END}}))).back(), 0);
    ASSERT_EQ(la.download("ProgCfg", psConfig("1", keyA, "2:" + keyB, "<P t=\"3\" a=\"D10\" b=\"16\" per=\"10\"/>"))
                  .back(),
              0);
    ASSERT_EQ(lb.download("0:/APP", program({LD, 12352, OUT, Y(0), END})).back(), 0);
    ASSERT_EQ(lb.download("ProgCfg", psConfig("2", keyB, "1:" + keyA,
                                              "<S t=\"3\" pub=\"1\" a=\"D20\" b=\"16\" ot=\"0\" to=\"500\"/>"))
                  .back(),
              0);
    for (LinkClient *link : {&la, &lb})
        ASSERT_EQ(link->clear(0x0010), 0);
    a.startPLC();
    b.startPLC();
    EXPECT_TRUE(waitUntil([&] { return lb.readRegister(8, 6144 + 40) == 321; }, 8000));

    ASSERT_EQ(lc.download("ProgCfg", psConfig("1", keyA, "2:" + keyB, "")).back(), 0);
    ASSERT_EQ(lc.clear(0x0010), 0);
    c.startPLC();
    EXPECT_TRUE(waitUntil([&] {
        return c.diagnosisSnapshot().join('\n').contains(QStringLiteral("PS: station 1 already used by another instance"));
    }, 8000));
    EXPECT_TRUE(a.modules()->peer()->running());
    // The keys of the configuration never reach a diagnosis line.
    for (PLCInstance *plc : {&a, &b, &c})
        EXPECT_FALSE(plc->diagnosisSnapshot().join('\n').contains(QStringLiteral("0102030405")));
}

// The scanner section downloaded like the IDE does: the PLC's mapped output
// words reach the adapter and the adapter's input data the mapped D words.
TEST(InstanceModulesTest, EipScannerExchangesMappedWords)
{
    const quint16 ioPort = freeUdpPort();
    FakeAdapter adapter;
    ASSERT_TRUE(adapter.start(ioPort, {QStringLiteral("t2o=0a0b0c0d0e0f1011")}));
    PLCInstance plc(QStringLiteral("scanner"));
    plc.start();
    LinkClient link(&plc);
    using namespace Code;
    ASSERT_EQ(link.download("0:/APP", program(join({{LD, 12352, MOV}, K(0x1234), D(100), {END}}))).back(), 0);
    const QByteArray section =
        "<EC port=\"" + QByteArray::number(adapter.tcpPort) + "\" ioport=\"" + QByteArray::number(ioPort)
        + "\"><D n=\"io1\" a=\"127.0.0.2\"><EK pd=\"12\" vi=\"77\" dt=\"12\" mj=\"1\" mn=\"2\"/>"
          "<UC><C n=\"c1\"><CP o2r=\"10000\" t2r=\"10000\" o2p=\"16388\" t2p=\"16392\" trg=\"1\" "
          "pv=\"32,4,36,151,44,150,44,100\"/></C></UC>"
          "<IM><m k=\"O\" ad=\"D100..D101\" dt=\"INT\"/><m k=\"I\" ad=\"D200..D203\" dt=\"INT\"/></IM>"
          "<DS ad=\"M7\"/></D></EC>";
    ASSERT_EQ(link.download("EIPSCAN", section).back(), 0);
    ASSERT_EQ(link.download("ProgCfg", progCfg("<EIPSCAN/>")).back(), 0);
    ASSERT_EQ(link.clear(0x0010), 0);
    plc.startPLC();
    ASSERT_TRUE(waitUntil([&] { return plc.configBits() & 0x40; }));
    EXPECT_FALSE(adapter.waitLine("OT 34120000").isEmpty());
    EXPECT_TRUE(waitUntil([&] { return link.readRegister(8, 6144 + 400) == 0x0B0A; }, 8000));
    EXPECT_TRUE(waitUntil([&] { return (link.readRegister(1, 4352 + 7) & 0xFF) == 1; }, 8000));
    plc.stopPLC();
    EXPECT_FALSE(adapter.waitLine("FC").isEmpty());
}
