#include "SimProcess.h"

#include <firmware/tests/FirmwareFixture.h>
#include "LinkClient.h"

#include <modbus/ModbusContext.h>
#include <shell/InstanceModules.h>
#include <shell/PLCInstance.h>

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace SimTest;

namespace {

int freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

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
    const int port = freeTcpPort();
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
