#include <eip-scan-section/EipScanSectionWriter.h>
#include <eip/EipScanRuntime.h>
#include <eip/tests/EipTestSupport.h>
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
    // The first D of an EC document, stored and read into `module`.
    bool readDevice(const QByteArray &xml, Eip_Module &module)
    {
        storeFile("EIPX", "<EC>" + xml + "</EC>");
        const EipScanReadResult read = readScanSection("EIPX");
        return read.ok() && !read.section.devices.isEmpty() && parseDevice(read.section.devices.first(), module);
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
    const ConnectionParameters &p = module.connections[0].parameters;
    EXPECT_EQ(p.connectionPath, QByteArray::fromHex("200424652c96"));
    EXPECT_EQ(p.originatorVendorId, 77) << "ovid 0 takes the key's vendor id";
    EXPECT_EQ(p.connectionTimeoutMultiplier, 3);
    EXPECT_EQ(module.xmlOutSize, 4);
    Eip_Module asked;
    ASSERT_TRUE(readDevice(device("<UC><C n=\"c1\">" + cp("ctm=\"1\"") + "</C></UC>"), asked));
    EXPECT_EQ(asked.connections[0].parameters.connectionTimeoutMultiplier, 3) << "the scanner's own multiplier";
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

// The IDE fills a missing originator vendor only from a keyed vendor id that reads
// as a 16-bit number; the scanner reads the keying by the same rule, where it
// used to read "77abc" as 77 and "70000" as 4464 and open the adapter as them.
TEST_F(EipScannerTest, KeyingAsTheIdeReadsIt)
{
    const struct
    {
        const char *key;
        quint16 vendor, major;
        bool keyingOff;
        const char *warning;
    } cases[] = {
        {"<EK vi=\"77\" pd=\"12\" dt=\"12\" mj=\"1\" mn=\"2\"/>", 77, 1, false, nullptr},
        {"<EK vi=\" 77 \"/>", 77, 0, false, nullptr},
        {"<EK m=\"c\"/>", 0, 0, true, nullptr},
        {"<EK m=\"compatible\" vi=\"65535\"/>", 65535, 0, true, nullptr},
        {"", 0, 0, false, nullptr},
        {"<EK vi=\"77abc\"/>", 0, 0, false, "vi=77abc of device io1 is not a number from 0 to 65535, taken as 0"},
        {"<EK vi=\"70000\"/>", 0, 0, false, "vi=70000 of device io1 is not a number from 0 to 65535, taken as 0"},
        {"<EK vi=\"-1\" mj=\"1\"/>", 0, 1, false, "vi=-1 of device io1 is not a number"},
        {"<EK m=\"c\" pd=\"0x0041\" vi=\"77\" mj=\"256\"/>", 77, 0, true,
         "mj=256 of device io1 is not a number from 0 to 255, taken as 0"},
    };
    for (const auto &c : cases) {
        Eip_Module module;
        ASSERT_TRUE(readDevice(device("<UC><C n=\"c1\">" + cp() + "</C></UC>", c.key), module)) << c.key;
        EXPECT_EQ(module.key.present, c.key[0] != 0) << c.key;
        EXPECT_EQ(module.key.vendorId, c.vendor) << c.key;
        EXPECT_EQ(module.key.majorRevision, c.major) << c.key;
        EXPECT_EQ(module.key.keyingOff, c.keyingOff) << c.key;
        EXPECT_EQ(module.connections[0].parameters.originatorVendorId, c.vendor) << c.key;
        if (c.warning) {
            EXPECT_TRUE(log.has(QString::fromLatin1(c.warning))) << c.key;
        }
    }
    EXPECT_TRUE(log.has(QStringLiteral("EIP config: electronic key pd=0x0041 of device io1 is not a number")));
}

// What the IDE's writer puts into the section is what the scanner opens, with
// its own time-out multiplier and the keyed vendor where the section has none.
TEST_F(EipScannerTest, TheWrittenSectionAsTheScannerUsesIt)
{
    EipScanSection s;
    s.explicitPort = 1;
    s.implicitPort = freeUdpPort();
    EipScanDevice d;
    d.name = QStringLiteral("io1");
    d.address = QStringLiteral("127.0.0.2");
    d.keying = EipScanKeying{false, QStringLiteral("12"), QStringLiteral("77"), QStringLiteral("11"),
                             QStringLiteral("1"), QStringLiteral("2")};
    for (quint8 multiplier : {quint8(1), quint8(7)}) {
        EipScanConnection c;
        c.name = QStringLiteral("c%1").arg(multiplier);
        c.o2tConnectionKey = 0x04010002;
        c.t2oConnectionKey = 0x00440005;
        c.targetConfigSize = 3;
        c.proxyConfigSize = 70001;
        EipConnectionParameters &p = c.parameters;
        p.priorityTimeTick = 10;
        p.timeoutTicks = 5;
        p.connectionTimeoutMultiplier = multiplier;
        p.o2tRPI = 10000;
        p.t2oRPI = 20000;
        p.o2tNetworkConnectionParams = 0x4804;
        p.t2oNetworkConnectionParams = 0x4808;
        p.transportTypeTrigger = 1;
        p.t2oRealTimeFormat = true;
        p.originatorSerialNumber = 1234;
        p.connectionPath = QByteArray::fromHex("200424652c962c64");
        p.connectionPathSize = 4;
        d.connections.append(c);
    }
    d.ioMap = {{true, QStringLiteral("D100..D101"), QStringLiteral("INT")},
               {false, QStringLiteral("D200"), QStringLiteral("DINT")},
               {false, QStringLiteral("D202"), QStringLiteral("DINT")}};
    d.stateAddress = QStringLiteral("M5");
    s.devices.append(d);
    storeFile("EIPSCAN", eipWriteScanSection(s));

    EipScanRuntime runtime(binding);
    ASSERT_TRUE(runtime.loadConfig("EIPSCAN"));
    EXPECT_EQ(runtime.explicitPort(), 1);
    const std::vector<ModulePtr> modules = runtime.modules();
    ASSERT_EQ(modules.size(), 1u);
    const Eip_Module &m = *modules.front();
    EXPECT_EQ(m.name, "io1");
    EXPECT_EQ(m.address, "127.0.0.2");
    EXPECT_TRUE(m.key.present);
    EXPECT_FALSE(m.key.keyingOff);
    EXPECT_EQ(std::make_tuple(m.key.deviceType, m.key.vendorId, m.key.productCode, m.key.majorRevision,
                              m.key.minorRevision),
              std::make_tuple(quint16(12), quint16(77), quint16(11), quint8(1), quint8(2)));
    ASSERT_EQ(m.connections.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const EipScanConnection &e = m.connections[i];
        EipConnectionParameters expected = d.connections[int(i)].parameters;
        expected.connectionTimeoutMultiplier = 3;
        expected.originatorVendorId = 77;
        EXPECT_TRUE(e.parameters == expected) << i;
        EXPECT_EQ(e.name, d.connections[int(i)].name);
        EXPECT_EQ(e.o2tConnectionKey, 0x04010002u);
        EXPECT_EQ(e.t2oConnectionKey, 0x00440005u);
        EXPECT_EQ(e.targetConfigSize, 3u);
        EXPECT_EQ(e.proxyConfigSize, 70001u);
    }
    EXPECT_EQ(m.xmlOutSize, 4);
    EXPECT_EQ(m.xmlInSize, 8);
    ASSERT_EQ(m.ioMap.size(), 2u);
    EXPECT_STREQ(m.ioMap[0].address, "D100");
    EXPECT_EQ(m.ioMap[0].count, 2);
    EXPECT_STREQ(m.ioMap[1].address, "D200");
    EXPECT_EQ(m.ioMap[1].count, 2);
    EXPECT_EQ(m.ioMap[1].width, 4);
    EXPECT_TRUE(m.statusBitPresent);
    EXPECT_EQ(m.statusBit, Device::kRelayBit + 5);
}

// A stored section cut anywhere, or with a number out of its field, loads no
// adapter and says why.
TEST_F(EipScannerTest, CutOrCorruptSectionsLoadNothing)
{
    const QByteArray whole =
        section(1, 2, device("<UC><C n=\"c1\">" + cp() + "</C></UC>" + kIoMap + "<DS ad=\"M5\"/>"));
    EipScanRuntime runtime(binding);
    for (int length = 1; length < whole.size(); ++length) {
        storeFile("EIPSCAN", whole.left(length));
        ASSERT_FALSE(runtime.loadConfig("EIPSCAN")) << length;
        ASSERT_TRUE(runtime.modules().empty()) << length;
    }
    EXPECT_TRUE(store.diagnosis().lines().join('\n').contains(QStringLiteral("Failed to open EIP config file")));
    storeFile("EIPSCAN", whole);
    EXPECT_TRUE(runtime.loadConfig("EIPSCAN"));

    storeFile("EIPSCAN", section(1, 2, device("<UC><C n=\"c1\">" + cp("tt=\"300\"") + "</C></UC>")));
    EXPECT_FALSE(runtime.loadConfig("EIPSCAN"));
    EXPECT_TRUE(runtime.modules().empty());
    EXPECT_TRUE(log.has(QStringLiteral("EIP config: CP of connection \"c1\" of device \"io1\": tt=\"300\" is not a "
                                       "number from 0 to 255")));
    EXPECT_TRUE(log.has(QStringLiteral("EIP parse failed on one <D> element")));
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
    const ConnectionParameters &p = adapter.connections[0].parameters;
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
