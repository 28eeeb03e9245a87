/*
 * Checks how EipConfigWidget writes its bus to Ferrule.xml and reads it back. buildBus fills a
 * widget with three fully described devices, saveToFold writes them, and the result is compared
 * with a golden file or loaded into a second widget. For input a save would not produce, load
 * writes XML text into a folder and passes it through loadFromFold on the fixture's widget, which
 * replaces the bus already there. The last tests cover files that cannot be parsed or written, and
 * count the warnings caught by MessageCapture. All files go below a temporary folder, except a
 * differing golden result.
 */
#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>

#include <MessageCapture.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QGraphicsScene>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Names, types and sizes are parallel comma-separated lists with one entry per member. Sizes are
// in bits and the total is in bytes: "run,speed" with "16,16" makes 32 bits, so 4 bytes.
std::unique_ptr<EipEdsParam> assembly(const QString &names, const QString &types, const QString &sizes, int bytes)
{
    auto p = std::make_unique<EipEdsParam>();
    p->Name = names;
    p->DataType = types;
    p->DataSizeRaw = sizes;
    p->SizeBytes = bytes;
    return p;
}

class ConfigFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the widget is built and reset after it is gone, so the widget lives entirely
        // with an application folder inside the temporary one.
        setEipApplicationFolder(temp.filePath("app"));
        widget = std::make_unique<EipConfigWidget>();
    }
    void TearDown() override
    {
        widget.reset();
        setEipApplicationFolder(QString());
    }
    // Creates a device with a chosen id instead of one handed out by the widget, so saved files
    // come out the same on each run. The address follows from the id: id 0 gives 192.168.1.20. The
    // scene owns the item once it is added.
    EipDeviceItem *add(EipConfigWidget &w, const QString &name, int lane, int slot, int id)
    {
        auto *d = new EipDeviceItem(name, QStringLiteral("192.168.1.%1").arg(id + 20));
        d->uniqueId = id;
        w.scene->addItem(d);
        w.attachDeviceItem(d);
        w.placeDevice(d, lane, slot);
        return d;
    }
    // Three devices on two lanes with everything a device can carry, ids fixed.
    void buildBus(EipConfigWidget &w)
    {
        EipDeviceItem *a = add(w, "Pump", 0, 0, 0);
        a->setCatalogInfo("PumpModule", "V1.0", true);
        EipConnection c;
        c.elementId = "c-1";
        c.name = "Exclusive Owner";
        c.path = "20 04 24 01 2C 64 2C 65";
        c.o2tConnectionKey = 0x04010002;
        c.t2oConnectionKey = 0x44640405;
        c.o2tRpiUs = 10000;
        c.t2oRpiUs = 20000;
        c.o2tSize = 4;
        c.t2oSize = 2;
        c.targetConfigSize = 0;
        c.o2tAssembly = assembly("run,speed", "BOOL,INT", "16,16", 4);
        c.t2oAssembly = assembly("level", "UINT", "16", 2);
        // One row id per assembly member: two for "run,speed", one for "level".
        c.o2tAsmAiRowIds = QStringList{"o-1", "o-2"};
        c.t2oAsmAiRowIds = QStringList{"i-1"};
        // This call is the only way the connection c gets onto the device; nothing else here
        // assigns it.
        eipEnsureAssemblyRowIds(a, {c});
        a->connectionParameters.connectionPath = QByteArray::fromHex("20042401");
        // Counted in 16-bit words, so the four path bytes make 2.
        a->connectionParameters.connectionPathSize = 2;
        a->connectionParameters.o2tRPI = 10000;
        a->keying.vendorId = "77";
        a->keying.checkVendorId = true;
        a->ioPlcMapping = {{"0:O:0", "M0"}, {"0:O:1", "D0"}, {"0:I:0", "D1"}};
        a->deviceStateAddress = "M5000";
        // This and userParameters hold XML of their own. They must come back as the same text, not
        // merely as equivalent elements.
        a->doReroDadidi = "<Tool a=\"1\"><Module/></Tool>";
        a->userParameters = "<UserParameters><P v=\"2\"/></UserParameters>";
        EipDeviceItem *b = add(w, "Valve", 0, 1, 1);
        b->notDownLoadToPlc = true;
        // A file without a keying mode loads as 1, so 0 survives a round trip only if it is really
        // written.
        b->keying.mode = 0;
        add(w, "Motor", 1, 0, 2);
        w.normalizeLanes();
        w.setLaneCollapsed(1, true);
        w.layoutBus();
    }
    QByteArray readFile(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Creates the parent folders as needed. Opening for writing truncates, which matters because
    // load reuses one path and a shorter text must not keep the tail of a longer one.
    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // Goes through a real file, so the path handling and the parser are tested together. The
    // widget is not renewed: values the file does not set can remain from before.
    void load(const QByteArray &xml)
    {
        const QString folder = temp.filePath("load");
        writeFile(folder + "/Ferrule.xml", xml);
        widget->loadFromFold(folder);
    }

    // Declared before the widget, so it is destroyed after it; the folder and its contents are
    // removed with it.
    QTemporaryDir temp;
    std::unique_ptr<EipConfigWidget> widget;
};

TEST_F(ConfigFile, GoldenFileOfThreeDevicesOnTwoLanes)
{
    buildBus(*widget);
    const QString folder = temp.filePath("frame/EIP_1\\");
    widget->saveToFold(folder);
    const QString path = temp.filePath("frame/EIP_1/Ferrule.xml");
    EXPECT_EQ(eipConfigFilePath(folder), path);
    // Only the golden side is trimmed, so a final newline in the fixture does no harm, while stray
    // white space at the end of the written file still counts as a difference.
    const QByteArray golden = readFile(QStringLiteral(FERRULE_FIXTURES "/golden/Ferrule.xml")).trimmed();
    const QByteArray written = readFile(path);
    EXPECT_EQ(written, golden);
    if (written != golden) {
        // Kept for a look at the difference.
        const QString actual = QCoreApplication::applicationDirPath() + "/ferrule/Ferrule.actual.xml";
        writeFile(actual, written);
        ADD_FAILURE() << "written file kept as " << qPrintable(actual);
    }

    // A second, independent parser confirms the file is well formed. If xmllint cannot be started,
    // waitForFinished returns false and the test fails there.
    QProcess xmllint;
    xmllint.start("xmllint", {"--noout", path});
    ASSERT_TRUE(xmllint.waitForFinished(30000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().constData();
}

TEST_F(ConfigFile, WrittenAndReadBackGivesTheSameBus)
{
    buildBus(*widget);
    widget->setLaneCollapsed(1, false);
    widget->layoutBus();
    widget->saveToFold(temp.filePath("frame"));
    EipConfigWidget other;
    other.loadFromFold(temp.filePath("frame"));
    ASSERT_EQ(other.allDeviceItems().size(), 3);
    for (EipDeviceItem *d : widget->allDeviceItems()) {
        SCOPED_TRACE(qPrintable(d->name));
        // Devices are paired by place rather than by list order, so this also proves that lane and
        // slot were restored.
        EipDeviceItem *r = other.deviceAt(d->lane, d->slot);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->name, d->name);
        EXPECT_EQ(r->ip, d->ip);
        EXPECT_EQ(r->uniqueId, d->uniqueId);
        EXPECT_EQ(r->moduleName, d->moduleName);
        EXPECT_EQ(r->version, d->version);
        EXPECT_EQ(r->fixIO, d->fixIO);
        EXPECT_EQ(r->notDownLoadToPlc, d->notDownLoadToPlc);
        EXPECT_TRUE(r->connectionParameters == d->connectionParameters);
        EXPECT_TRUE(r->keying == d->keying);
        EXPECT_EQ(r->ioPlcMapping, d->ioPlcMapping);
        EXPECT_EQ(r->deviceStateAddress, d->deviceStateAddress);
        EXPECT_EQ(r->doReroDadidi, d->doReroDadidi);
        EXPECT_EQ(r->userParameters, d->userParameters);
        ASSERT_EQ(r->userConnections.size(), d->userConnections.size());
        for (int i = 0; i < d->userConnections.size(); ++i)
            EXPECT_TRUE(r->userConnections.at(i) == d->userConnections.at(i));
    }
    // Two lanes in use plus the empty one kept below them.
    EXPECT_EQ(other.lanes.size(), 3);
    // One above the highest loaded id, 2, so a new device cannot get an id already in use.
    EXPECT_EQ(other.nextUniqueId, 3);
    EXPECT_EQ(other.ipCounter, 3);
}

TEST_F(ConfigFile, HandWrittenFiles)
{
    const QByteArray head = "<?xml version=\"1.0\"?><Ferrule>";
    struct Case
    {
        const char *what;
        QByteArray xml;
        std::function<void(EipConfigWidget &)> check;
    };
    // The cases run in order on one widget, so the device and lane counts also show that the
    // previous bus was cleared by the load.
    const Case cases[] = {
        {"lanes up to 5 with devices on 0 and 1 give three lanes",
         head + "<BusLanes><Lane index=\"5\" collapsed=\"1\"/><Lane index=\"x\"/></BusLanes><Devices>"
                "<Device name=\"a\" lane=\"0\" slot=\"0\"/><Device name=\"b\" lane=\"1\" slot=\"0\"/></Devices></Ferrule>",
         [](EipConfigWidget &w) { EXPECT_EQ(w.lanes.size(), 3); }},
        {"a device without lane and slot takes the free slot nearest its position",
         head + "<Devices><Device name=\"a\" lane=\"0\" slot=\"0\"/><Device name=\"b\" x=\"470\" y=\"430\"/></Devices></Ferrule>",
         [](EipConfigWidget &w) {
             // The row at y 430 is one open lane, 290, below the row of lane 0 at 140, so the
             // device goes to lane 1. It keeps slot 2 although slots 0 and 1 there are empty.
             ASSERT_TRUE(w.deviceAt(1, 2));
             EXPECT_EQ(w.deviceAt(1, 2)->name, "b");
         }},
        {"ids 7, x, 3 give 7, 8, 3 and the next 9",
         head + "<Devices><Device name=\"a\" uniqueId=\"7\"/><Device name=\"b\" uniqueId=\"x\"/>"
                "<Device name=\"c\" uniqueId=\"3\"/></Devices></Ferrule>",
         [](EipConfigWidget &w) {
             QMap<QString, int> ids;
             for (EipDeviceItem *d : w.allDeviceItems())
                 ids.insert(d->name, d->uniqueId);
             // Readable ids are kept. The unreadable one gets the highest so far plus one, 7 + 1 =
             // 8, and the lower 3 that follows does not pull the counter back.
             EXPECT_EQ(ids, (QMap<QString, int>{{"a", 7}, {"b", 8}, {"c", 3}}));
             EXPECT_EQ(w.nextUniqueId, 9);
             EXPECT_EQ(w.addDeviceFromPayload({}, QPointF(120, 140))->uniqueId, 9);
         }},
        {"busRightX 100 gives 860", head + "<Devices/></Ferrule>", [](EipConfigWidget &) {}},
        {"two devices on one place: the later moves to the first free one",
         head + "<Devices><Device name=\"a\" lane=\"0\" slot=\"1\"/><Device name=\"b\" lane=\"0\" slot=\"1\"/></Devices></Ferrule>",
         [](EipConfigWidget &w) {
             // The device that comes first in the file keeps the place.
             ASSERT_TRUE(w.deviceAt(0, 1));
             EXPECT_EQ(w.deviceAt(0, 1)->name, "a");
             ASSERT_TRUE(w.deviceAt(0, 0));
             EXPECT_EQ(w.deviceAt(0, 0)->name, "b");
         }},
        {"a negative lane with an unreadable slot never shares a place",
         head + "<Devices><Device name=\"a\" lane=\"0\" slot=\"0\"/><Device name=\"b\" lane=\"-1\" slot=\"?\"/></Devices></Ferrule>",
         [](EipConfigWidget &w) {
             // Slot 0 is taken by "a", so the fallback place is the next free slot of lane 0.
             ASSERT_TRUE(w.deviceAt(0, 1));
             EXPECT_EQ(w.deviceAt(0, 1)->name, "b");
         }},
        {"connection path parts, ticks and multiplier out of range, keying from one attribute",
         head + "<Devices><Device name=\"a\"><ConnectionParameters connectionPath=\"1,2,300,x,,4\"/>"
                "<ElectronicKeying checkVendorId=\"1\"/><UserConnections>"
                "<Connection name=\"c\" timeoutTicks=\"300\" connectionTimeoutMultiplier=\"0\" o2tAsmHas=\"0\" "
                "o2tAssemblyName=\"Out\" o2tConnectionKey=\"4294967296\" t2oConnectionKey=\"17\"/>"
                "</UserConnections></Device>"
                "<Device name=\"b\"><ElectronicKeying mode=\"Compatible\"/></Device>"
                "<Device name=\"c\"><ElectronicKeying mode=\"loose\"/></Device></Devices></Ferrule>",
         [](EipConfigWidget &w) {
             QMap<QString, EipDeviceItem *> byName;
             for (EipDeviceItem *d : w.allDeviceItems())
                 byName.insert(d->name, d);
             EipDeviceItem *a = byName.value("a");
             // The parts are decimal byte values. 300 does not fit a byte, x is no number and one
             // part is empty; these are skipped and the others close up to 01 02 04.
             EXPECT_EQ(a->connectionParameters.connectionPath, QByteArray::fromHex("010204"));
             EXPECT_EQ(a->connectionParameters.connectionTimeoutMultiplier, 1);
             // No mode is given, so 1 is used, and a check that is not mentioned stays off.
             EXPECT_EQ(a->keying.mode, 1);
             EXPECT_TRUE(a->keying.checkVendorId);
             EXPECT_FALSE(a->keying.checkDeviceType);
             ASSERT_EQ(a->userConnections.size(), 1);
             const EipConnection &c = a->userConnections.first();
             // Values out of range fall back to the defaults instead of being clamped: 300 ticks
             // become 4, not the nearest limit.
             EXPECT_EQ(c.timeoutTicks, 4);
             EXPECT_EQ(c.connectionTimeoutMultiplier, 1);
             // The flag o2tAsmHas="0" wins over the assembly name that is also present.
             EXPECT_FALSE(c.o2tAssembly);
             // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit key can hold,
             // and reads as 0.
             EXPECT_EQ(c.o2tConnectionKey, 0u);
             EXPECT_EQ(c.t2oConnectionKey, 17u);
             // The file gives no element id, so the loader has to supply one.
             EXPECT_FALSE(c.elementId.isEmpty());
             // A known word is translated to its number; an unknown one like "loose" gives 1, the
             // same as no mode at all.
             EXPECT_EQ(byName.value("b")->keying.mode, 0);
             EXPECT_EQ(byName.value("c")->keying.mode, 1);
         }},
        {"another root name loads", "<Other><Devices><Device name=\"a\"/></Devices></Other>",
         [](EipConfigWidget &w) { EXPECT_EQ(w.allDeviceItems().size(), 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load(c.xml);
        c.check(*widget);
    }

    // The end of the bus has a lower limit of 860 even with no devices on it.
    load("<Ferrule busRightX=\"100\"><Devices/></Ferrule>");
    EXPECT_EQ(widget->busRightX, 860);
    // A value set by hand shows what an unreadable busRightX does: the current end stays, and
    // busX2 is not consulted. busX2 counts only when busRightX is absent, as in the load after it.
    widget->busRightX = 1500;
    load("<Ferrule busRightX=\"wide\" busX2=\"2000\"><Devices/></Ferrule>");
    EXPECT_EQ(widget->busRightX, 1500);
    load("<Ferrule busX2=\"2000\"><Devices/></Ferrule>");
    EXPECT_EQ(widget->busRightX, 2000);
}

TEST_F(ConfigFile, FilesThatCannotBeReadClearTheBus)
{
    load("<Ferrule><Devices><Device name=\"a\"/></Devices></Ferrule>");
    ASSERT_EQ(widget->allDeviceItems().size(), 1);
    // Created right before the broken load, and read right after it, so the count of one belongs
    // to that load alone.
    MessageCapture capture;
    load("<Ferrule><Devices>");
    const QStringList warnings = capture.texts(QtWarningMsg);
    EXPECT_TRUE(widget->allDeviceItems().isEmpty());
    EXPECT_EQ(widget->lanes.size(), 1);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith("loadFromFold: parse failed (" + temp.filePath("load/Ferrule.xml") + ":1:"))
        << qPrintable(warnings.first());

    // Fill the bus again, so that the load from a missing folder has something to clear.
    load("<Ferrule><Devices><Device name=\"a\"/></Devices></Ferrule>");
    widget->loadFromFold(temp.filePath("nothing here"));
    EXPECT_TRUE(widget->allDeviceItems().isEmpty());
    widget->loadFromFold(QString());
    EXPECT_EQ(widget->nextUniqueId, 0);
}

// Nesting deep enough to overflow the DOM parser's stack is refused as an
// unreadable file, and an embedded tool block like it is left out of the file.
TEST_F(ConfigFile, DeeplyNestedXmlIsRefusedWithoutACrash)
{
    // Balanced and well formed, so the depth is the only reason to refuse it.
    const QByteArray deep = QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000);
    load("<Ferrule><Devices><Device name=\"a\"/></Devices></Ferrule>");
    ASSERT_EQ(widget->allDeviceItems().size(), 1);
    MessageCapture capture;
    load("<Ferrule><Devices><Device name=\"a\">" + deep + "</Device></Devices></Ferrule>");
    const QStringList warnings = capture.texts(QtWarningMsg);
    EXPECT_TRUE(widget->allDeviceItems().isEmpty());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith("loadFromFold: parse failed (" + temp.filePath("load/Ferrule.xml") + ":1:"))
        << qPrintable(warnings.first());
    EXPECT_TRUE(warnings.first().endsWith("elements nested deeper than 256 levels")) << qPrintable(warnings.first());

    EipDeviceItem *d = add(*widget, "Pump", 0, 0, 0);
    // Written out as it is, this block would make the whole file unreadable on the next load.
    // Saving drops the block alone, and the device and its other XML text survive.
    d->doReroDadidi = deep;
    d->userParameters = "<UserParameters><P v=\"2\"/></UserParameters>";
    widget->saveToFold(temp.filePath("deep"));
    EipConfigWidget other;
    other.loadFromFold(temp.filePath("deep"));
    ASSERT_EQ(other.allDeviceItems().size(), 1);
    EXPECT_TRUE(other.allDeviceItems().first()->doReroDadidi.isEmpty());
    EXPECT_EQ(other.allDeviceItems().first()->userParameters, d->userParameters);
}

TEST_F(ConfigFile, AFailedWriteIsReportedAndLeavesNoTruncatedFile)
{
    buildBus(*widget);
    const QString folder = temp.filePath("blocked");
    // A folder that is not empty stands where the file should go, so the file cannot be put in
    // place, whatever rights the user running the test has.
    QDir().mkpath(folder + "/Ferrule.xml/inside");
    MessageCapture capture;
    widget->saveToFold(folder);
    const QStringList warnings = capture.texts(QtWarningMsg);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(folder + "/Ferrule.xml")) << qPrintable(warnings.first());
    // The obstacle must be untouched: a failed save may not clear the way by deleting what it
    // finds.
    EXPECT_TRUE(QFileInfo(folder + "/Ferrule.xml/inside").isDir());
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed. The
    // blocking folder is not counted, as the filter takes files only.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0) << "no temporary file is left behind";
}

} // namespace
