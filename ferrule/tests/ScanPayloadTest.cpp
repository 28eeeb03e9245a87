/*
 * Builds buses in an EipConfigWidget and checks what the scanner would get from them: the XML
 * payload, the Forward Open parameters inside it, and the warnings and errors of the build check.
 * Most tests run a table of cases, each with a new widget so that nothing carries over. addDevice
 * puts a device on the bus, plainPump and listener fill it, and canonical turns the payload into
 * comparable text. The last test covers the row in the download dialog, whose mode decides whether
 * there is a payload at all.
 */
#include "EipTestDevices.h"

#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/plugin/EipDownloadModeWidget.h>
#include <ferrule/plugin/EipScanPayload.h>
#include <ferrule/util/EipUtils.h>
#include <foundation/xml/DomWriter.h>

#include <MessageCapture.h>

#include <QDomDocument>
#include <QFile>
#include <QGraphicsScene>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using eiptest::assembly;
using eiptest::connection;

// The payload with its attributes sorted, so that texts compare as written.
QString canonical(const QByteArray &payload)
{
    QDomDocument doc;
    // Returning the raw text instead of failing here makes the comparison in the test show what
    // was really built, an empty payload included.
    if (!doc.setContent(payload))
        return QStringLiteral("not XML: ") + QString::fromUtf8(payload);
    const QString text = QString::fromUtf8(serializeDomDocument(doc, false, DomEnding::RootElement));
    // Cuts off the XML declaration the serializer puts in front. The text must have one: without
    // it indexOf gives -1, and the cut would start at 1 and take the first bracket away.
    return text.mid(text.indexOf(QLatin1String("?>")) + 2);
}

// Lane and slot count from 0, so lane 1 needs two lanes, and they must exist before placeDevice is
// called. The scene owns the item once it is added, so the returned pointer lives no longer than
// the widget's scene.
EipDeviceItem *addDevice(EipConfigWidget &w, const QString &name, const QString &ip, int lane, int slot)
{
    auto *d = new EipDeviceItem(name, ip);
    w.scene->addItem(d);
    w.attachDeviceItem(d);
    w.ensureLaneCount(lane + 1);
    w.placeDevice(d, lane, slot);
    return d;
}

// A pump without connections or templates: it sends its own Forward Open parameters.
void plainPump(EipDeviceItem *d)
{
    EipConnectionParameters &p = d->connectionParameters;
    p.priorityTimeTick = 10;
    p.timeoutTicks = 5;
    p.originatorSerialNumber = 1234;
    p.connectionSerialNumber = 7;
    p.connectionTimeoutMultiplier = 2;
    p.o2tRPI = 10000;
    p.t2oRPI = 20000;
    // The payload writes these in decimal: 0x4808 becomes o2p 18440 and 0x4804 becomes t2p 18436.
    p.o2tNetworkConnectionParams = 0x4808;
    p.t2oNetworkConnectionParams = 0x4804;
    p.transportTypeTrigger = 1;
    p.connectionPath = QByteArray::fromHex("20042401");
    // Counted in 16-bit words and not in bytes: the four bytes 20 04 24 01 make 2. In the payload
    // they appear as pv 32,4,36,1.
    p.connectionPathSize = 2;
    // With the check on, the vendor id goes out twice, as the ovid of the connection parameters
    // and as the vi of the keying element.
    d->keying.checkVendorId = true;
    d->keying.vendorId = QStringLiteral("77");
}

// A listen-only connection in odd spelling, compatible keying without checks, a mapping with a blank row.
void listener(EipDeviceItem *d)
{
    EipConnection c = connection(4, assembly("a,c", "INT,INT", "16,16"), 4, assembly("b", "DINT", "32"));
    c.name = QStringLiteral(" Listen ONLY ");
    // 65536 + 131072 + 256 gives the 196864 that the expected text has as t2k.
    c.t2oConnectionKey = (1u << 16) | (1u << 17) | 0x100u;
    c.o2tRpiUs = 10000;
    c.t2oRpiUs = 10000;
    // Blanks and a tab both separate bytes. "zz" is no hexadecimal number and "1FF" is larger than
    // a byte, so both are dropped; eight bytes remain, which gives psz 4.
    c.path = QStringLiteral("20 04 24 97 2C A0\t2C 65 zz 1FF");
    d->userConnections.append(c);
    d->keying.mode = 0;
    d->ioPlcMapping.insert("0:O:0", " D100 ");
    // A row of blanks counts as not mapped, so member c has no entry in the expected IM section.
    // The address above it is written without its blanks.
    d->ioPlcMapping.insert("0:O:1", "   ");
    // The DINT covers two registers, and the payload names just the first one, D120.
    d->ioPlcMapping.insert("0:I:0", "D120..D121");
    d->deviceStateAddress = QStringLiteral(" M5000 ");
}

const char kPumpText[] =
    "<D a=\"10.0.0.5\" n=\"pump\"><CP csn=\"7\" ctm=\"2\" o2f=\"0\" o2n=\"0\" o2p=\"18440\" o2r=\"10000\" osn=\"1234\" "
    "ovid=\"77\" psz=\"2\" ptt=\"10\" pv=\"32,4,36,1\" t2f=\"0\" t2n=\"0\" t2p=\"18436\" t2r=\"20000\" trg=\"1\" "
    "tt=\"5\"/><EK vi=\"77\"/></D>";
// o2p is 10240, or 0x2800: its size bits are 0 although the connection has 4 bytes of O->T data,
// because a listen-only connection sends none. t2p is 2052, or 0x0804, and does carry its 4 bytes.
// The compatible keying leaves just m="c" and no keys.
const char kListenerText[] =
    "<D a=\"127.0.0.1\" n=\"io\"><EK m=\"c\"/><UC><C n=\" Listen ONLY \" t2k=\"196864\"><CP csn=\"0\" ctm=\"1\" "
    "o2f=\"0\" o2n=\"0\" o2p=\"10240\" o2r=\"10000\" osn=\"0\" ovid=\"0\" psz=\"4\" ptt=\"0\" "
    "pv=\"32,4,36,151,44,160,44,101\" t2f=\"0\" t2n=\"0\" t2p=\"2052\" t2r=\"10000\" trg=\"0\" tt=\"4\"/></C></UC>"
    "<IM><m ad=\"D100\" dt=\"INT\" k=\"O\"/><m ad=\"D120\" dt=\"DINT\" k=\"I\"/></IM><DS ad=\"M5000\"/></D>";

TEST(EipScanPayload, BusesAndTheirSections)
{
    const struct
    {
        const char *what;
        std::function<void(EipConfigWidget &)> build;
        QString text;
    } cases[] = {
        {"an excluded device only",
         [](EipConfigWidget &w) { addDevice(w, "off", "10.0.0.9", 0, 0)->notDownLoadToPlc = true; }, "<EC/>"},
        {"own parameters with the keyed vendor", [](EipConfigWidget &w) { plainPump(addDevice(w, "pump", "10.0.0.5", 0, 0)); },
         QStringLiteral("<EC>%1</EC>").arg(kPumpText)},
        {"a vendor id that does not fit stays 0",
         [](EipConfigWidget &w) {
             EipDeviceItem *d = addDevice(w, "pump", "10.0.0.5", 0, 0);
             plainPump(d);
             // 70000 is more than the 65535 a 16-bit vendor id can hold. The numeric ovid
             // therefore stays 0, while the keying element passes the text on as entered.
             d->keying.vendorId = QStringLiteral("70000");
         },
         QString::fromLatin1(kPumpText).replace("ovid=\"77\"", "ovid=\"0\"").replace("vi=\"77\"", "vi=\"70000\"")
             .prepend("<EC>").append("</EC>")},
        {"a user connection with mapping and device state",
         [](EipConfigWidget &w) { listener(addDevice(w, "io", "127.0.0.1", 0, 0)); },
         QStringLiteral("<EC>%1</EC>").arg(kListenerText)},
        {"devices in slot order across lanes, the excluded one left out",
         [](EipConfigWidget &w) {
             // The pump is added first but stands furthest back, so the expected order can only
             // come from lane and slot and not from the order of adding.
             plainPump(addDevice(w, "pump", "10.0.0.5", 1, 3));
             addDevice(w, "off", "10.0.0.9", 0, 1)->notDownLoadToPlc = true;
             listener(addDevice(w, "io", "127.0.0.1", 0, 0));
         },
         QStringLiteral("<EC>%1%2</EC>").arg(kListenerText, kPumpText)},
    };
    for (const auto &c : cases) {
        EipConfigWidget w;
        c.build(w);
        EXPECT_EQ(canonical(eipBuildScanPayload(&w)), c.text) << c.what;
        // Checked on the raw bytes, because canonical cuts a declaration off and would hide it.
        EXPECT_FALSE(eipBuildScanPayload(&w).startsWith("<?xml")) << c.what;
        w.downloadMode = 2;
        EXPECT_TRUE(eipBuildScanPayload(&w).isEmpty()) << c.what << ": couplers only";
    }
    EXPECT_TRUE(eipBuildScanPayload(nullptr).isEmpty());
}

// The build check: the scanner gives a BOOL one byte and an 8-bit member two, the adapter packs them.
TEST(EipScanPayload, TheBuildCheckWarnsWhereTheScannersLayoutDiffersFromTheConnection)
{
    // In the second row BOOL, BOOL and SINT take 1 + 1 + 2 = 4 bytes in the scanner, while the
    // connection packs 1 + 1 + 8 = 10 bits into 2 bytes, hence the warning. The first row needs 2
    // + 2 = 4 bytes on both sides and gives none. The last two rows repeat the mismatch where the
    // direction has no mapping or the device is excluded.
    const struct
    {
        const char *what;
        // Comma-separated lists that run in step: the entry at one position of each gives a
        // member's name, type and size in bits.
        const char *outNames, *outTypes, *outSizes;
        int outBytes;
        std::vector<std::pair<const char *, const char *>> mapping;
        bool excluded;
        QStringList warnings;
    } cases[] = {
        {"words and a double word in their places", "o1,o2", "INT,INT", "16,16", 4,
         {{"0:O:0", "D100"}, {"0:O:1", "D101"}, {"0:I:0", "D200"}, {"0:I:1", "D201..D202"}}, false, {}},
        {"bits and a byte packed by the adapter", "b1,b2,s", "BOOL,BOOL,SINT", "1,1,8", 2,
         {{"0:O:0", "M10"}, {"0:O:1", "M11"}, {"0:O:2", "D100"}, {"0:I:0", "D200"}, {"0:I:1", "D201..D202"}}, false,
         {"Warning:EtherNet/IP device io (127.0.0.1), connection \"Exclusive Owner\": the scanner lays out 4 bytes of "
          "O->T data, the connection carries 2; members behind a BOOL or 8-bit member arrive shifted."}},
        {"an unmapped direction is not checked", "b1,b2,s", "BOOL,BOOL,SINT", "1,1,8", 2,
         {{"0:I:0", "D200"}, {"0:I:1", "D201..D202"}}, false, {}},
        {"a device left out of the download", "b1,b2,s", "BOOL,BOOL,SINT", "1,1,8", 2, {{"0:O:0", "M10"}}, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EipConfigWidget w;
        EipDeviceItem *d = addDevice(w, "io", "127.0.0.1", 0, 0);
        // The T->O side is the same in all rows, 16 + 32 bits in 6 bytes. Both layouts agree on
        // it, so a warning can come only from the O->T side.
        EipConnection con = connection(c.outBytes, assembly(c.outNames, c.outTypes, c.outSizes), 6,
                                       assembly("i1,i2", "INT,DINT", "16,32"));
        con.name = QStringLiteral("Exclusive Owner");
        d->userConnections.append(con);
        for (const auto &m : c.mapping)
            d->ioPlcMapping.insert(m.first, m.second);
        d->notDownLoadToPlc = c.excluded;
        EXPECT_EQ(eipScannerLayoutWarnings(&w), c.warnings);
    }
}

// Two adapters the PLC scans at one address fail the build with both names; one left out of the download does not.
TEST(EipScanPayload, AdaptersAtOneAddressAreABuildError)
{
    EipConfigWidget w;
    addDevice(w, "pump", "192.168.0.10", 0, 0);
    addDevice(w, "valve", "192.168.0.10", 0, 1);
    EipDeviceItem *spare = addDevice(w, "spare", "192.168.0.11", 0, 2);
    EXPECT_EQ(eipScannerAddressErrors(&w),
              QStringList({"Error:EtherNet/IP devices pump, valve have the same address 192.168.0.10"}));
    // The spare now has the pump's address too, but it is excluded. The error count stays 1, so it
    // neither adds an error nor has to be renamed.
    spare->ip = QStringLiteral("192.168.0.10");
    spare->notDownLoadToPlc = true;
    EXPECT_EQ(eipScannerAddressErrors(&w).size(), 1);
    // Two cards of one name are named by where they stand.
    addDevice(w, "drive", "192.168.0.20", 1, 0);
    // Slots and lanes are stored from 0 and shown from 1: lane 1, slot 3 reads as "lane 2, slot 4"
    // in the message.
    addDevice(w, "drive", "192.168.0.20", 1, 3);
    // The first address's error still stands at index 0. value gives an empty string when there is
    // no second entry, so a missing error fails the comparison instead of stopping the program.
    EXPECT_EQ(eipScannerAddressErrors(&w).value(1),
              "Error:EtherNet/IP devices drive (lane 2, slot 1), drive (lane 2, slot 4) have the same address 192.168.0.20");
}

// A key the strict keying compares that the scanner reads as no number (a group separator, a point, a
// hexadecimal EDS value) fails the build naming the device and the key; compatible keying, an unchecked
// key and a device left out of the download do not.
TEST(EipScanPayload, KeysTheScannerCannotReadAreABuildError)
{
    // Mode 1 is the strict keying and mode 0 the compatible one. 70000 is a proper number but
    // above 65535, so it fails like the unreadable ones. An empty key passes even with its check
    // on.
    const struct
    {
        const char *vendor;
        int mode;
        bool check;
        bool excluded;
        bool error;
    } cases[] = {
        {"6553", 1, true, false, false},  {"6,553", 1, true, false, true}, {"6.553", 1, true, false, true},
        {"0x4D", 1, true, false, true},   {"70000", 1, true, false, true}, {"", 1, true, false, false},
        {"6,553", 0, true, false, false}, {"6,553", 1, false, false, false}, {"6,553", 1, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vendor);
        EipConfigWidget w;
        EipDeviceItem *d = addDevice(w, "pump", "192.168.0.10", 0, 0);
        d->keying.mode = c.mode;
        d->keying.checkVendorId = c.check;
        d->keying.vendorId = QString::fromLatin1(c.vendor);
        d->notDownLoadToPlc = c.excluded;
        // The message quotes the key exactly as entered, so the user can find it in the device's
        // settings.
        const QStringList expected =
            c.error ? QStringList{QStringLiteral("Error:EtherNet/IP device pump: the vendor ID key \"%1\" is not a number "
                                                 "from 0 to 65535, and the scanner's strict keying would refuse the device")
                                      .arg(c.vendor)}
                    : QStringList();
        EXPECT_EQ(eipScannerKeyingErrors(&w), expected);
    }
}

// The scanner's own reader decodes the same text in the simulator's tests.
TEST(EipScanPayload, GoldenSectionForTheScanner)
{
    EipConfigWidget w;
    // The pump goes in first but sits in slot 1, so the golden text must begin with the adapter in
    // slot 0.
    plainPump(addDevice(w, "pump", "10.0.0.5", 0, 1));
    EipDeviceItem *adapter = addDevice(w, "adapter", "127.0.0.1", 0, 0);
    // The sizes match the members: 16 + 16 bits are 4 bytes out, and 16 + 16 + 32 bits are 8 bytes
    // in. The DINT is therefore mapped to two registers, D202..D203.
    EipConnection c = connection(4, assembly("o1,o2", "INT,INT", "16,16"), 8,
                                 assembly("i1,i2,i3", "INT,INT,DINT", "16,16,32"));
    c.name = QStringLiteral("Exclusive Owner");
    c.o2tConnectionKey = 1u << 16;
    c.t2oConnectionKey = (1u << 18) | (1u << 22);
    c.o2tRpiUs = c.t2oRpiUs = 10000;
    c.path = QStringLiteral("20 04 24 64 2C 96 2C 64");
    adapter->userConnections.append(c);
    const char *mapping[][2] = {{"0:O:0", "D100"}, {"0:O:1", "D101"}, {"0:I:0", "D200"}, {"0:I:1", "D201"},
                                {"0:I:2", "D202..D203"}};
    for (const auto &m : mapping)
        adapter->ioPlcMapping.insert(m[0], m[1]);
    adapter->deviceStateAddress = QStringLiteral("M5000");
    QFile golden(QStringLiteral(FERRULE_FIXTURES "/eipscan-golden.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The golden file has to be in canonical form, with sorted attributes and no declaration.
    // Trimming allows it to end with a line break.
    EXPECT_EQ(canonical(eipBuildScanPayload(&w)), QString::fromUtf8(golden.readAll()).trimmed());
}

TEST(EipScanPayload, ForwardOpenWordsAndSizes)
{
    const struct
    {
        // The T->O key decides the connection type bits of both words: bit 16 alone gives O->T
        // 0x4808, bits 16 and 17 together 0x2808, and neither 0x0808. In the row with 0x2 | 0x8 |
        // 0x4, O->T becomes variable (0x0A08) as its fixed bit 0x1 is clear, while T->O stays
        // fixed (0x0804) because 0x4 is set beside 0x8.
        quint32 o2k, t2k;
        // The size goes into the low nine bits of the word, so 511 is the most it can say. 700 and
        // 600 both end as 0x1FF, giving 0x09FF with a warning, and -5 counts as 0, giving 0x0800
        // without one.
        int o2tSize, t2oSize;
        quint32 o2p, t2p;
        // Follows the O->T key: bit 16 gives 1, bit 17 gives 2, bits 18 and 16 together give 3,
        // and a key with none of them gives 0.
        int trigger;
        // o2f follows 0x100 in the T->O key, except in the last row, where no O->T data is sent
        // that could carry the format.
        bool o2f, t2f;
        // A part of the one warning expected, or null when the row must stay silent.
        const char *warning;
    } cases[] = {
        {0, (1u << 16) | (1u << 17), 8, 4, 0x2808, 0x0804, 0, false, false, nullptr},
        {0, 1u << 16, 8, 4, 0x4808, 0x0804, 0, false, false, nullptr},
        {0, 0, 8, 4, 0x0808, 0x0804, 0, false, false, nullptr},
        {0, (1u << 18) | (1u << 17) | (1u << 22), 8, 4, 0x4808, 0x4804, 0, false, false, nullptr},
        // Variable size only where the fixed bit beside it is clear.
        {0, 0x2 | 0x8 | 0x4, 8, 4, 0x0A08, 0x0804, 0, false, false, nullptr},
        {1u << 17, 0x100 | 0x1000, 8, 0, 0x0808, 0x0800, 2, true, false, nullptr},
        {(1u << 18) | (1u << 16), 0, -5, 700, 0x0800, 0x09FF, 3, false, false, "T->O"},
        {1u << 16, 0x100, 600, 4, 0x09FF, 0x0804, 1, true, false, "O->T ForwardOpen low9 overflow after EIPScanner "
                                                                   "fold: foLow 517 conn big"},
        // Input-only connections send no O->T data.
        {1u << 24, 0x100, 8, 4, 0x0800, 0x0804, 0, false, false, nullptr},
    };
    for (const auto &c : cases) {
        EipConnection conn = connection(qMax(c.o2tSize, 0), assembly("", "", ""), c.t2oSize, assembly("", "", ""));
        // Set again after the helper, which was given no less than 0, so that the negative size
        // itself reaches eipBuildForwardOpen.
        conn.o2tSize = c.o2tSize;
        conn.name = QStringLiteral("big");
        conn.o2tConnectionKey = c.o2k;
        conn.t2oConnectionKey = c.t2k;
        // Created inside the loop and before the call, so that it holds the warnings of this row
        // and no other.
        MessageCapture capture;
        const EipConnectionParameters p = eipBuildForwardOpen(EipConnectionParameters(), conn, EipElectronicKeying());
        const QStringList warnings = capture.texts(QtWarningMsg);
        const QString row = QStringLiteral("o2k %1 t2k %2").arg(c.o2k, 0, 16).arg(c.t2k, 0, 16);
        EXPECT_EQ(p.o2tNetworkConnectionParams, c.o2p) << qPrintable(row);
        EXPECT_EQ(p.t2oNetworkConnectionParams, c.t2p) << qPrintable(row);
        EXPECT_EQ(p.transportTypeTrigger, c.trigger) << qPrintable(row);
        EXPECT_EQ(p.o2tRealTimeFormat, c.o2f) << qPrintable(row);
        EXPECT_EQ(p.t2oRealTimeFormat, c.t2f) << qPrintable(row);
        if (c.warning) {
            // Must be fatal, because first() on an empty list is not allowed.
            ASSERT_EQ(warnings.size(), 1) << qPrintable(row);
            EXPECT_TRUE(warnings.first().contains(QLatin1String(c.warning))) << qPrintable(warnings.first());
        } else {
            EXPECT_TRUE(warnings.isEmpty()) << qPrintable(row) << qPrintable(warnings.join('|'));
        }
    }
    // A 0x prefix and repeated tabs are accepted, while "100" is too large for a byte and "g1" is
    // not hexadecimal; both are skipped without giving up the rest.
    EXPECT_EQ(eipParseHexPath("20 0x04\t\t24 100 g1 01"), QByteArray("\x20\x04\x24\x01", 4));
    // For a DINT two registers make one entry: D120..D121 shrinks to D120, and the four registers
    // D120..D123 become the two entries D120..D121. The LREAL range and the single bit address
    // come back unchanged.
    EXPECT_EQ(eipScannerAddress("D120..D121", "DINT"), "D120");
    EXPECT_EQ(eipScannerAddress("D120..D123", "DINT"), "D120..D121");
    EXPECT_EQ(eipScannerAddress("D10..D13", "LREAL"), "D10..D13");
    EXPECT_EQ(eipScannerAddress("M7", "BOOL"), "M7");
}

QString labelOf(QWidget *row) { return row->findChild<QLabel *>("downDialogCol0Label")->text(); }

TEST(EipScanPayload, DownloadModeRowKeepsTheChoiceInTheWidget)
{
    // Declared before the row, which writes its choice into it, so the widget outlives each row
    // made here.
    EipConfigWidget w;
    auto row = std::make_unique<EipDownloadModeWidget>(&w, "EthernetIP Master");
    EXPECT_EQ(row->objectName(), "eipDownloadRowWidget");
    EXPECT_EQ(labelOf(row.get()), "EthernetIP Master+DunmereConfig");
    QListWidget *list = row->actionList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->objectName(), "actionListWidget");
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(QStringLiteral("%1=%2").arg(list->item(i)->text()).arg(list->item(i)->data(Qt::UserRole).toInt()));
    EXPECT_EQ(items, (QStringList{"EthernetIP Master+DunmereConfig=0", "EthernetIP Master=1", "DunmereConfig=2"}));

    // The size is set before the click because the drop-down list takes over the row's width when
    // it opens.
    row->resize(200, 24);
    row->dropButton()->click();
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->width(), 200);
    // Emitting the signal runs the same handler as a mouse click would, without depending on where
    // the list appears on the screen.
    emit list->itemClicked(list->item(2));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(w.downloadMode, 2);
    EXPECT_EQ(labelOf(row.get()), "DunmereConfig");

    // A new dialog shows the kept choice; values out of range fall back to 0.
    row = std::make_unique<EipDownloadModeWidget>(&w, "EthernetIP Master");
    EXPECT_EQ(labelOf(row.get()), "DunmereConfig");
    // 7 is not among the modes 0 to 2. The fallback is written into the widget as well, so the
    // next download uses mode 0 and not the earlier 2.
    row->setMode(7);
    EXPECT_EQ(w.downloadMode, 0);
    row->setMode(1);
    EXPECT_EQ(labelOf(row.get()), "EthernetIP Master");
    eiptest::saveShot(row.get(), "download-mode-row");
}

} // namespace
