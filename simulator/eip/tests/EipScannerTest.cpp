#include <eip/EipScanRuntime.h>
#include <eip/tests/EipTestSupport.h>
#include <firmware/ConfigXmlDocument.h>
#include <firmware/ModuleImage.h>
#include <modbus/tests/ModbusPeers.h>
#include <modbus/tests/ModuleFixture.h>

#include <QFile>

#include <gtest/gtest.h>

using namespace eipScanner;

namespace {

QByteArray cp(const QByteArray &more = {})
{
    return "<CP o2r=\"10000\" t2r=\"10000\" o2p=\"16388\" t2p=\"16392\" trg=\"1\" pv=\"32,4,36,151,44,150,44,100\" "
           + more + "/>";
}

QByteArray device(const QByteArray &body, const QByteArray &key = "<EK pd=\"12\" vi=\"77\" dt=\"12\" mj=\"1\" mn=\"2\"/>")
{
    return "<D n=\"io1\" a=\"127.0.0.2\">" + key + body + "</D>";
}

const QByteArray kIoMap = "<IM><m k=\"O\" ad=\"D100..D101\" dt=\"INT\"/><m k=\"I\" ad=\"D200..D203\" dt=\"INT\"/></IM>";

class EipScannerTest : public ModuleTest
{
protected:
    // The first D of an EC document stored under `name`, read into `module`.
    bool readDevice(const QByteArray &xml, Eip_Module &module)
    {
        storeFile("EIPX", "<EC>" + xml + "</EC>");
        ConfigXmlDocument document;
        (void)configXmlLoadDocument(&document, "EIPX");
        const ConfigXmlElement *root = document.rootElement("EC");
        return root && parseDevice(root->firstChild("D"), module);
    }

    QByteArray section(quint16 adapterPort, quint16 ioPort, const QByteArray &devices)
    {
        return "<EC port=\"" + QByteArray::number(adapterPort) + "\" ioport=\"" + QByteArray::number(ioPort) + "\">"
               + devices + "</EC>";
    }

    bool ds(quint16 bit) { return plcBitTest(bit); }

    LogCapture log;
};

} // namespace

TEST_F(EipScannerTest, IoMapEntries)
{
    struct Case {
        const char *name;
        const char *entries;
        std::vector<std::tuple<const char *, int, int, int>> expected;  // address, count, kind, width
    };
    const Case cases[] = {
        {"range", "<m k=\"O\" ad=\"D100..D109\" dt=\"INT\"/>", {{"D100", 10, 5, 2}}},
        {"merged across an input",
         "<m k=\"O\" ad=\"D100..D104\" dt=\"INT\"/><m k=\"I\" ad=\"D0\" dt=\"INT\"/><m k=\"O\" ad=\"D105..D109\" dt=\"INT\"/>",
         {{"D100", 10, 5, 2}, {"D0", 1, 5, 2}}},
        {"double words merged", "<m k=\"O\" ad=\"D100..D101\" dt=\"DINT\"/><m k=\"O\" ad=\"D104\" dt=\"DINT\"/>",
         {{"D100", 3, 6, 4}}},
        {"double words apart", "<m k=\"O\" ad=\"D100..D101\" dt=\"DINT\"/><m k=\"O\" ad=\"D102\" dt=\"DINT\"/>",
         {{"D100", 2, 6, 4}, {"D102", 1, 6, 4}}},
        {"byte is a word", "<m k=\"I\" ad=\"D0\" dt=\"BYTE\"/>", {{"D0", 1, 5, 2}}},
        {"bits", "<m k=\"O\" ad=\"M16..M31\" dt=\"BOOL\"/>", {{"M16", 16, 1, 1}}},
        {"skipped", "<m k=\"Out\" ad=\"D1\"/><m k=\"O\" ad=\"ABCDEFGHIJKLMNOPQ\"/><m k=\"O\" ad=\"..D5\"/>", {}},
        {"backwards range", "<m k=\"O\" ad=\"D9..D3\"/>", {{"D9", 1, 5, 2}}},
    };
    for (const Case &c : cases) {
        Eip_Module module;
        ASSERT_TRUE(readDevice(device("<IM>" + QByteArray(c.entries) + "</IM>"), module)) << c.name;
        ASSERT_EQ(module.ioMap.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const auto &[address, count, kind, width] = c.expected[i];
            EXPECT_STREQ(module.ioMap[i].address, address) << c.name;
            EXPECT_EQ(module.ioMap[i].count, count) << c.name;
            EXPECT_EQ(module.ioMap[i].kind, kind) << c.name;
            EXPECT_EQ(module.ioMap[i].width, width) << c.name;
        }
    }
    EXPECT_TRUE(log.has(QStringLiteral("EIP IOMap skip: bad address ad=ABCDEFGHIJKLMNOPQ")));
    EXPECT_TRUE(log.has(QStringLiteral("EIP IOMap skip: bad address ad=..D5")));
}

TEST_F(EipScannerTest, ConnectionParametersKeyAndStatusBit)
{
    Eip_Module module;
    ASSERT_TRUE(readDevice(device("<UC><C n=\"c1\"><CP o2p=\"16388\" t2p=\"16392\" pv=\" 32, 4 ,36,101,,44,150 \"/>"
                                  "</C></UC><DS ad=\" m100 \"/>"),
                           module));
    ASSERT_EQ(module.connections.size(), 1u);
    const ConnectionParameters &p = module.connections[0].params;
    EXPECT_EQ(p.connectionPath, QByteArray::fromHex("200424652c96"));
    EXPECT_EQ(p.originatorVendorId, 77) << "ovid 0 takes the key's vendor id";
    EXPECT_EQ(p.connectionTimeoutMultiplier, 3);
    EXPECT_EQ(module.xmlOutSize, 4);
    EXPECT_EQ(module.xmlInSize, 8);
    EXPECT_TRUE(module.statusBitPresent);
    EXPECT_EQ(module.statusBit, Device::kRelayBit + 100);

    for (const char *bad : {"pv=\"32,256\"", "pv=\"32,x\""}) {
        Eip_Module rejected;
        EXPECT_FALSE(readDevice(device("<UC><C n=\"c1\"><CP " + QByteArray(bad) + "/></C></UC>"), rejected)) << bad;
    }
    Eip_Module wide;
    EXPECT_FALSE(readDevice(device("<UC><C n=\"c1\"><CP o2p=\"70000\" t2p=\"16392\"/></C></UC>"), wide));
    EXPECT_TRUE(store.diagnosis().lines().join('\n').contains(
        QStringLiteral("EIP config: o2p/t2p exceed the 16-bit standard Forward Open format (o2p=70000 t2p=16392). "
                       "Large Forward Open is not supported, keep each direction within 511 bytes.")));
}

TEST_F(EipScannerTest, BitsOfTheMapLeastSignificantFirst)
{
    Eip_Module parsed;
    ASSERT_TRUE(readDevice(device("<IM><m k=\"O\" ad=\"M16..M31\" dt=\"BOOL\"/></IM>"), parsed));
    storeFile("EIPSCAN", section(1, freeUdpPort(), device("<IM><m k=\"O\" ad=\"M16..M31\" dt=\"BOOL\"/></IM>")));
    EipScanRuntime runtime(binding);
    ASSERT_TRUE(runtime.loadConfig("EIPSCAN"));
    runtime.startRun();
    const ModulePtr module = runtime.modules().front();
    EXPECT_EQ(module->outBuffer.size(), 16);
    plcBitSet(Device::kRelayBit + 16);
    plcBitSet(Device::kRelayBit + 25);
    copyOutputImages(*ctx);
    EXPECT_EQ(module->outBuffer.left(2), QByteArray::fromHex("0102"));
    runtime.stopRun();
}

// The section the IDE's plug-in writes for a bus (its own test compares the same text).
TEST_F(EipScannerTest, TheIdesSectionAsTheScannerReadsIt)
{
    QFile golden(QStringLiteral(FERRULE_SCAN_GOLDEN));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    storeFile("EIPSCAN", golden.readAll().trimmed());
    EipScanRuntime runtime(binding);
    ASSERT_TRUE(runtime.loadConfig("EIPSCAN"));
    const std::vector<ModulePtr> modules = runtime.modules();
    ASSERT_GE(modules.size(), 1u);
    const Eip_Module &adapter = *modules.front();
    EXPECT_EQ(adapter.name, "adapter");
    EXPECT_EQ(adapter.address, "127.0.0.1");
    ASSERT_EQ(adapter.connections.size(), 1u);
    const ConnectionParameters &p = adapter.connections[0].params;
    EXPECT_EQ(p.connectionPath, QByteArray::fromHex("200424642c962c64"));
    EXPECT_EQ(p.connectionPathSize, 4);
    EXPECT_EQ(p.o2tRPI, 10000u);
    EXPECT_EQ(p.transportTypeTrigger, 1);
    EXPECT_EQ(adapter.xmlOutSize, 4);
    EXPECT_EQ(adapter.xmlInSize, 8);
    // Two words out; two words and one double word in, the DINT as one item.
    ASSERT_EQ(adapter.ioMap.size(), 3u);
    EXPECT_STREQ(adapter.ioMap[0].address, "D100");
    EXPECT_EQ(adapter.ioMap[0].count, 2);
    EXPECT_EQ(adapter.ioMap[0].output, 1);
    EXPECT_STREQ(adapter.ioMap[1].address, "D200");
    EXPECT_EQ(adapter.ioMap[1].count, 2);
    EXPECT_STREQ(adapter.ioMap[2].address, "D202");
    EXPECT_EQ(adapter.ioMap[2].count, 1);
    EXPECT_EQ(adapter.ioMap[2].width, 4);
    EXPECT_EQ(adapter.mapInSize(), 8);
    EXPECT_TRUE(adapter.statusBitPresent);
    EXPECT_EQ(adapter.statusBit, Device::kRelayBit + 5000);
}

TEST_F(EipScannerTest, RootMustBeEc)
{
    storeFile("EIPSCAN", "<ECX/>");
    EipScanRuntime runtime(binding);
    EXPECT_FALSE(runtime.loadConfig("EIPSCAN"));
    EXPECT_TRUE(store.diagnosis().lines().join('\n').contains(QStringLiteral("EIP config: expected root EC, actual=ECX")));
    storeFile("EIPSCAN", "<EC/>");
    EXPECT_FALSE(runtime.loadConfig("EIPSCAN"));
    EXPECT_TRUE(log.has(QStringLiteral("EIP config: no <D> devices")));
}

// A running PLC and a reachable adapter: the connection opens, data moves both
// ways, a silent adapter is noticed and restored, and a stop closes it.
TEST_F(EipScannerTest, ConnectRunReconnectAndStop)
{
    const quint16 ioPort = freeUdpPort();
    FakeAdapter adapter;
    ASSERT_TRUE(adapter.start(ioPort, {QStringLiteral("t2o=0102030405060708")}));
    storeFile("EIPSCAN", section(adapter.tcpPort, ioPort,
                                 device("<UC><C n=\"c1\">" + cp() + "</C></UC>" + kIoMap + "<DS ad=\"M5\"/>")));
    const quint16 dsBit = Device::kRelayBit + 5;
    EipScanRuntime runtime(binding);
    ctx->state = PlcRun;
    ASSERT_TRUE(runtime.loadConfig("EIPSCAN"));
    const QByteArray open = adapter.waitLine("FO");
    ASSERT_FALSE(open.isEmpty());
    EXPECT_TRUE(open.contains(" 77 200424972c962c64 ")) << open.constData();
    EXPECT_TRUE(waitFor([&] { return log.has(QStringLiteral("EIP worker: reconnect cycle done")); }));
    EXPECT_TRUE(waitFor([&] { return ds(dsBit) && !plcBitTest(Device::sm(84)); }));

    plcWriteU16(Device::dOffset(100), 0x1122);
    plcWriteU16(Device::dOffset(101), 0x3344);
    copyOutputImages(*ctx);
    EXPECT_FALSE(adapter.waitLine("OT 22114433").isEmpty());
    EXPECT_TRUE(waitFor([&] {
        copyInputImages(*ctx);
        return plcReadU16(Device::dOffset(200)) == 0x0201 && plcReadU16(Device::dOffset(203)) == 0x0807;
    }));

    adapter.command("silent");
    EXPECT_TRUE(waitFor([&] { return !ds(dsBit) && plcBitTest(Device::sm(84)); }));
    EXPECT_TRUE(log.has(QStringLiteral("EIP connection closed addr=127.0.0.2")));
    adapter.command("talk");
    EXPECT_TRUE(waitFor([&] { return log.has(QStringLiteral("EIP:IO connection restored addr=127.0.0.2")); }));
    EXPECT_FALSE(adapter.waitLine("FC").isEmpty()) << "the silent connection's Forward Close";
    EXPECT_TRUE(waitFor([&] { return ds(dsBit) && !plcBitTest(Device::sm(84)); }));

    ctx->state = PlcStop;
    runtime.onPlcStateChange(PlcStop);
    EXPECT_TRUE(log.has(QStringLiteral("EIP PLC State Change 2")));
    EXPECT_FALSE(adapter.waitLine("FC").isEmpty());
    EXPECT_FALSE(ds(dsBit));
    EXPECT_FALSE(plcBitTest(Device::sm(84)));
}

TEST_F(EipScannerTest, KeyAndSizeChecksKeepTheConnectionClosed)
{
    struct Case {
        const char *name;
        QStringList adapterOptions;
        QString expected;
    };
    const Case cases[] = {
        {"product code", {QStringLiteral("pd=11")},
         QStringLiteral("EIP electronic key mismatch (strict) addr=127.0.0.2 xml vi/dt/pd/rev=77/12/12/1.2 "
                        "actual=77/12/11/1.2")},
        {"input assembly", {QStringLiteral("asm_in=32")},
         QStringLiteral("EIP size mismatch: xml out/in=4/8, asm out/in=4/32, map out/in=4/8 addr=127.0.0.2")},
        {"too large", {QStringLiteral("asm_in=600")},
         QStringLiteral("EIP assembly too large for standard Forward Open: out/in=4/600, max=511 addr=127.0.0.2")},
    };
    for (const Case &c : cases) {
        const quint16 ioPort = freeUdpPort();
        FakeAdapter adapter;
        ASSERT_TRUE(adapter.start(ioPort, c.adapterOptions));
        storeFile("EIPSCAN", section(adapter.tcpPort, ioPort, device("<UC><C n=\"c1\">" + cp() + "</C></UC>" + kIoMap)));
        EipScanRuntime runtime(binding);
        ctx->state = PlcRun;
        ASSERT_TRUE(runtime.loadConfig("EIPSCAN"));
        EXPECT_TRUE(waitFor([&] { return store.diagnosis().lines().join('\n').contains(c.expected); })) << c.name;
        EXPECT_TRUE(adapter.waitLine("FO", 300).isEmpty()) << c.name;
        EXPECT_TRUE(plcBitTest(Device::sm(84)));
        ctx->state = PlcStop;
        runtime.stopRun();
    }
    EXPECT_TRUE(log.has(QStringLiteral("EIP assembly from adapter exceeds standard Forward Open: in=600 out=4, max=511")));
}
