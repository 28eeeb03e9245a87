/*
 * Checks the section by writing records to XML and reading them back, by comparing exact texts,
 * and by feeding the reader texts that are odd, wrong or cut short. Further tests cover the rules
 * around the records: keying numbers and the vendor taken from them, item sizes, and the size
 * adjustment for the Forward Open. The two helpers supply a section rich enough that a lost or
 * swapped field shows up as a difference.
 */
#include <eip-scan-section/EipScanSectionReader.h>
#include <eip-scan-section/EipScanSectionWriter.h>

#include <gtest/gtest.h>

#include <PrintQt.h>

namespace {

// The seed makes records differ from each other, and the offsets make neighbouring fields differ,
// so a swapped pair is noticed.
EipConnectionParameters parameters(quint32 seed)
{
    EipConnectionParameters p;
    p.priorityTimeTick = quint8(seed + 1);
    p.timeoutTicks = quint8(seed + 2);
    p.o2tNetworkConnectionId = seed + 3;
    // Above the signed 32-bit range, so a detour through int would show. The vendor and the
    // originator serial number below sit at the top of their types for the same kind of check.
    p.t2oNetworkConnectionId = 4000000000u + seed;
    p.connectionSerialNumber = quint16(seed + 5);
    p.originatorVendorId = 65535;
    p.originatorSerialNumber = 4294967295u;
    p.connectionTimeoutMultiplier = 7;
    p.o2tRPI = 10000 + seed;
    p.o2tNetworkConnectionParams = 0x4808;
    p.t2oRPI = 20000 + seed;
    p.t2oNetworkConnectionParams = 0x2A04;
    p.transportTypeTrigger = 3;
    p.connectionPathSize = 4;
    p.o2tRealTimeFormat = true;
    // True for seed 10 and false for 1 and 11, so both values of the flag make the trip.
    p.t2oRealTimeFormat = seed % 2 == 0;
    // Contains a zero byte, which would end a C string, and 0xff, which is negative as a signed
    // char. For seed 1 the text is 32,4,36,100,1,255,0.
    p.connectionPath = QByteArray::fromHex("20042464") + char(seed) + QByteArray::fromHex("ff00");
    return p;
}

// Every field of every record away from its default.
EipScanSection fullSection()
{
    EipScanSection s;
    s.explicitPort = 44819;
    s.implicitPort = 2223;

    EipScanDevice pump;
    // Holds the characters XML must escape and one that takes several bytes in UTF-8.
    pump.name = QStringLiteral("pump <\"&'> 泵");
    pump.address = QStringLiteral("10.0.0.5");
    // This device has parameters and keying of its own, the next one connections, a map and a
    // state address; together they use every part of the device record.
    pump.parameters = parameters(1);
    EipScanKeying key;
    key.compatible = true;
    key.deviceType = QStringLiteral("12");
    key.vendorId = QStringLiteral("77");
    key.productCode = QStringLiteral("65535");
    key.majorRevision = QStringLiteral("1");
    key.minorRevision = QStringLiteral("255");
    pump.keying = key;
    s.devices.append(pump);

    EipScanDevice io;
    io.name = QStringLiteral("io");
    io.address = QStringLiteral("127.0.0.1");
    for (quint32 i = 0; i < 2; ++i) {
        EipScanConnection c;
        c.name = QStringLiteral("Exclusive Owner %1").arg(i);
        c.o2tConnectionKey = 0x04010002u + i;
        // Starts at the largest 32-bit value, while the proxy size below is too large for 16 bits,
        // so a narrower field would be noticed.
        c.t2oConnectionKey = 4294967295u - i;
        c.targetConfigSize = 10 + i;
        c.proxyConfigSize = 70000 + i;
        c.parameters = parameters(10 + i);
        io.connections.append(c);
    }
    // The entries cover both directions, and the last has no data type, which must come back as an
    // empty text.
    io.ioMap = {{true, QStringLiteral("D100..D101"), QStringLiteral("INT")},
                {false, QStringLiteral("D200"), QStringLiteral("DINT")},
                {false, QStringLiteral("M16..M31"), QStringLiteral("BOOL")},
                {true, QStringLiteral("D300"), QString()}};
    io.stateAddress = QStringLiteral("M5000");
    s.devices.append(io);
    return s;
}

} // namespace

TEST(EipScanSection, EveryFieldSurvivesWritingAndReading)
{
    const EipScanSection written = fullSection();
    const QByteArray text = eipWriteScanSection(written);
    const EipScanReadResult read = eipReadScanSection(text);
    ASSERT_TRUE(read.ok()) << qPrintable(read.message);
    // This comparison is only as good as the operators: a field missing from one of them passes
    // here and shows up in the byte comparison below, provided the writer writes it.
    EXPECT_TRUE(read.section == written) << text.constData();
    // A second round gives the same bytes: the attributes are written in name order.
    EXPECT_EQ(eipWriteScanSection(read.section), text);
    EXPECT_FALSE(text.startsWith("<?xml"));
    // With no devices and both ports 0, nothing but the root remains.
    EXPECT_EQ(eipWriteScanSection(EipScanSection()), "<EC/>");
}

TEST(EipScanSection, TheTextOfOneDevice)
{
    EipScanSection s;
    EipScanDevice d;
    d.address = QStringLiteral("10.0.0.9");
    EipScanConnection c;
    c.parameters.connectionPath = QByteArray::fromHex("2004");
    d.connections.append(c);
    // Present but with nothing set, which is why the expected text has a bare EK.
    d.keying = EipScanKeying();
    d.ioMap = {{false, QStringLiteral("D1"), QStringLiteral("INT")}};
    s.devices.append(d);
    // parametersElement sets ovid first, yet csn leads here, since attributes come out by name.
    // The hex path 2004 appears as 32,4, and the nameless device and connection have no n.
    EXPECT_EQ(eipWriteScanSection(s),
              "<EC><D a=\"10.0.0.9\"><EK/><UC><C><CP csn=\"0\" ctm=\"1\" o2f=\"0\" o2n=\"0\" o2p=\"0\" o2r=\"0\" "
              "osn=\"0\" ovid=\"0\" psz=\"0\" ptt=\"0\" pv=\"32,4\" t2f=\"0\" t2n=\"0\" t2p=\"0\" t2r=\"0\" trg=\"0\" "
              "tt=\"0\"/></C></UC><IM><m ad=\"D1\" dt=\"INT\" k=\"I\"/></IM></D></EC>");
}

// What is absent keeps the record's default; what the scanner does not know is left alone.
TEST(EipScanSection, DefaultsAndWhatTheReaderPassesOver)
{
    // The D inside Other and the EK inside X sit below unknown elements and must leave no trace.
    // Every child kind used here comes twice in the device or its connection, the second time with
    // different content, so a reader that took the later one or merged both would fail a check
    // below.
    const EipScanReadResult read = eipReadScanSection(
        "<EC x=\"1\"><Other><D a=\"9.9.9.9\"/></Other><D a=\"1.2.3.4\" extra=\"y\"><X><EK vi=\"5\"/></X>"
        "<EK m=\"compatible\"/><EK vi=\"6\"/><UC><C n=\"c\"><CP tt=\"\" pv=\" 32, 4 ,36,101,,44,150 \"/><CP tt=\"9\"/>"
        "</C><Z/></UC><UC><C n=\"second list\"><CP/></C></UC>"
        "<IM><m k=\"Out\" ad=\"D1\"/><m k=\"O\"/><m k=\"I\" ad=\"\"/></IM><IM><m k=\"O\" ad=\"D9\"/></IM>"
        "<DS/><DS ad=\"M1\"/></D></EC>");
    ASSERT_TRUE(read.ok()) << qPrintable(read.message);
    EXPECT_EQ(read.section.explicitPort, 0);
    ASSERT_EQ(read.section.devices.size(), 1);
    const EipScanDevice &d = read.section.devices.first();
    EXPECT_TRUE(d.name.isEmpty());
    EXPECT_FALSE(d.parameters.has_value());
    ASSERT_TRUE(d.keying.has_value());
    EXPECT_TRUE(d.keying->compatible);
    EXPECT_TRUE(d.keying->vendorId.isEmpty()) << "only the first EK of the device counts";
    // The connection in the second UC is complete, but its list comes too late to be opened.
    ASSERT_EQ(d.connections.size(), 1);
    const EipConnectionParameters &p = d.connections.first().parameters;
    // The CP names no ctm, so the default of 1 must remain. tt="" likewise keeps its 0, and the
    // second CP with tt="9" is not read.
    EXPECT_EQ(p.connectionTimeoutMultiplier, 1);
    EXPECT_EQ(p.timeoutTicks, 0);
    // The pieces 32, 4, 36, 101, 44 and 150 in hex; the blanks and the empty piece add no byte.
    EXPECT_EQ(p.connectionPath, QByteArray::fromHex("200424652c96"));
    EXPECT_TRUE(p == [] {
        EipConnectionParameters expected;
        expected.connectionPath = QByteArray::fromHex("200424652c96");
        return expected;
    }());
    // Of the three entries in the first IM only the last counts: "Out" is not "O", and the second
    // has no ad. An ad that is present but empty is enough.
    ASSERT_EQ(d.ioMap.size(), 1);
    EXPECT_EQ(d.ioMap.first(), (EipScanIoMapEntry{false, QString(), QString()}));
    // The first DS has no ad, yet it uses up the device's one turn, so M1 is passed over.
    EXPECT_TRUE(d.stateAddress.isEmpty()) << "only the first DS counts";

    // The mode letter is case-sensitive.
    EXPECT_FALSE(eipReadScanSection("<EC><D><EK m=\"C\"/></D></EC>").section.devices.first().keying->compatible);
}

TEST(EipScanSection, RefusedSectionsSayWhy)
{
    const struct
    {
        const char *text;
        EipScanFault fault;
        // Only a part of the message, so the parser's own wording stays open. The case with
        // tt="300" expects the text about the number, which shows that the later message about the
        // connection does not replace it.
        const char *message;
    } cases[] = {
        {"", EipScanFault::NotWellFormed, "EIP config: not well-formed"},
        {"\x01\xff<EC/>", EipScanFault::NotWellFormed, "EIP config: not well-formed"},
        {"<EC><D a=\"1\"></EC>", EipScanFault::NotWellFormed, "EIP config: not well-formed at line 1"},
        {"<ECX/>", EipScanFault::NotAScannerSection, "EIP config: expected root EC, actual=ECX"},
        {"<EC><D n=\"io\"><UC><C n=\"c1\"/></UC></D></EC>", EipScanFault::BadDevice,
         "EIP parse UC/C failed: missing CP or bad connection path name=c1"},
        {"<EC><D><UC><C><CP pv=\"32,256\"/></C></UC></D></EC>", EipScanFault::BadDevice,
         "EIP parse UC/C failed: missing CP or bad connection path name=?"},
        {"<EC><D><UC><C n=\"c1\"><CP pv=\"32,x\"/></C></UC></D></EC>", EipScanFault::BadDevice,
         "EIP parse UC/C failed: missing CP or bad connection path name=c1"},
        {"<EC><D n=\"io\"><UC><C n=\"c1\"><CP tt=\"300\"/></C></UC></D></EC>", EipScanFault::BadDevice,
         "EIP config: CP of connection \"c1\" of device \"io\": tt=\"300\" is not a number from 0 to 255"},
        {"<EC><D n=\"io\"><UC><C n=\"c1\"><CP o2p=\"4294967296\"/></C></UC></D></EC>", EipScanFault::BadDevice,
         "o2p=\"4294967296\" is not a number from 0 to 4294967295"},
        {"<EC><D n=\"io\"><UC><C o2k=\"-1\"><CP/></C></UC></D></EC>", EipScanFault::BadDevice,
         "EIP config: connection \"\" of device \"io\": o2k=\"-1\" is not a number from 0 to 4294967295"},
        {"<EC><D n=\"pump\"><CP csn=\"12abc\"/></D></EC>", EipScanFault::BadDevice,
         "EIP config: CP of device \"pump\": csn=\"12abc\" is not a number from 0 to 65535"},
        {"<EC><D n=\"pump\"><CP pv=\"1,,300\"/></D></EC>", EipScanFault::BadDevice,
         "EIP config: CP of device \"pump\": bad connection path pv=1,,300"},
        {"<EC port=\"65536\"/>", EipScanFault::BadDevice,
         "EIP config: EC: port=\"65536\" is not a number from 0 to 65535"},
    };
    for (const auto &c : cases) {
        const EipScanReadResult read = eipReadScanSection(QByteArray(c.text));
        // Cast to int so that a failed check prints readable numbers.
        EXPECT_EQ(int(read.fault), int(c.fault)) << c.text;
        EXPECT_TRUE(read.message.contains(QString::fromUtf8(c.message))) << c.text << ": " << qPrintable(read.message);
    }
}

// A section cut anywhere is refused as a whole, never half read.
TEST(EipScanSection, EveryCutOfASectionIsRefused)
{
    const QByteArray text = eipWriteScanSection(fullSection());
    // Starts at the empty text and stops one byte short of the whole. Some cuts fall inside an
    // escaped character or inside a UTF-8 sequence.
    for (int length = 0; length < text.size(); ++length) {
        const EipScanReadResult read = eipReadScanSection(text.left(length));
        ASSERT_FALSE(read.ok()) << length;
        // Devices completed before the cut have been read by then, so the fault is what tells the
        // caller not to use them.
        EXPECT_EQ(int(read.fault), int(EipScanFault::NotWellFormed)) << length;
    }
}

// The IDE fills a missing originator vendor from the keying before it writes
// the section, the scanner again from the EK it reads: one rule for both.
// The old scanner read "77abc" as 77 and "70000" as 4464 where the IDE sent no vendor.
TEST(EipScanSection, KeyedNumbersAndTheOriginatorVendor)
{
    const struct
    {
        const char *text;
        bool number;
        quint32 value;
    } cases[] = {
        {"77", true, 77},       {" 77 ", true, 77},  {"0", true, 0},          {"65535", true, 65535},
        {"70000", false, 0},    {"77abc", false, 0}, {"-1", false, 0},        {"", false, 0},
        {"0x4D", false, 0},     {"7 7", false, 0},   {"4294967296", false, 0},
    };
    for (const auto &c : cases) {
        // A preset that no case expects, to show that a refused text leaves the output alone.
        quint32 value = 12345;
        EXPECT_EQ(eipScanKeyingNumber(QString::fromLatin1(c.text), 65535, &value), c.number) << c.text;
        EXPECT_EQ(value, c.number ? c.value : 12345u) << c.text;

        EipConnectionParameters p;
        quint32 vendor = 0;
        // The limit of 65535 makes the cast to quint16 lossless: 70000 is refused here and cannot
        // wrap to 70000 - 65536 = 4464.
        if (eipScanKeyingNumber(QString::fromLatin1(c.text), 65535, &vendor))
            p.takeKeyedVendor(quint16(vendor));
        // The text "0" is a valid number, but it leaves the vendor at 0, the same as a refused
        // text.
        EXPECT_EQ(p.originatorVendorId, c.number ? c.value : 0u) << c.text;
    }
    quint32 revision = 0;
    // The limit belongs to the call: 256 passes with 65535 and fails with 255.
    EXPECT_FALSE(eipScanKeyingNumber(QStringLiteral("256"), 255, &revision));
    EipConnectionParameters own;
    own.originatorVendorId = 5;
    own.takeKeyedVendor(77);
    EXPECT_EQ(own.originatorVendorId, 5) << "a vendor of its own stays";
}

TEST(EipScanSection, BytesPerItemInTheScannersBuffers)
{
    // Names the function does not list fall back to 2, whatever their usual width: LREAL, BYTE, an
    // empty text and the lower-case "bool" all do.
    const std::pair<const char *, int> cases[] = {{"BOOL", 1}, {"DINT", 4},  {"UDINT", 4}, {"DWORD", 4},
                                                  {"REAL", 4}, {"INT", 2},   {"SINT", 2},  {"BYTE", 2},
                                                  {"LREAL", 2}, {"", 2},     {"bool", 2}};
    for (const auto &[type, bytes] : cases)
        EXPECT_EQ(eipScanItemBytes(QString::fromLatin1(type)), bytes) << type;
}

TEST(EipScanSection, FoldForTheScannersForwardOpen)
{
    // 0x4808 carries size 8 in its low 9 bits. Without output only those bits are cleared, which
    // leaves 0x4800, and the flag goes with them. Either key bit alone is enough, and so is the
    // name, whatever its case or outer blanks.
    const struct
    {
        quint32 o2k;
        const char *name;
        quint32 o2p;
        bool o2f;
    } cases[] = {
        {0, "Exclusive Owner", 0x4808, true},
        {1u << 24, "Exclusive Owner", 0x4800, false},
        {1u << 25, "Exclusive Owner", 0x4800, false},
        {0, " Listen ONLY ", 0x4800, false},
        {0, "input only", 0x4800, false},
    };
    for (const auto &c : cases) {
        EipConnectionParameters p;
        p.o2tNetworkConnectionParams = 0x4808;
        p.t2oNetworkConnectionParams = 0x4804;
        // The trigger stays 0, so the largest sum is 8 + 4 = 12, far below the limit of 511, and
        // no case warns.
        p.o2tRealTimeFormat = true;
        p.adaptForScannerFold(c.o2k, QString::fromLatin1(c.name));
        EXPECT_EQ(p.o2tNetworkConnectionParams, c.o2p) << c.name;
        EXPECT_EQ(p.o2tRealTimeFormat, c.o2f) << c.name;
        // The T->O word keeps its size of 4 in every case, since only the O->T word is rewritten.
        EXPECT_EQ(p.t2oNetworkConnectionParams, 0x4804u) << c.name;
    }
}
