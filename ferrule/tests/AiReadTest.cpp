/*
 * Reads EIP configurations as JSON and checks what the reader reports. Most of this goes through
 * the plug-in's aiReadContent(), whose content and metadata read() joins into one object for the
 * tests to compare. Devices are put into the live widget, numbered by hand where ids matter, and
 * taken through saveAndReload() before such a read. One test instead hands eipAiDeviceToJson() a
 * sparse XML element directly. The last test compares the mapping rows with the scan payload built
 * from the same widget, so that reading and downloading agree on addresses and types.
 */
#include "EipAiFixture.h"
#include "EipTestDevices.h"

#include <ferrule/ai/EipAiRead.h>
#include <ferrule/model/EipConnectionOps.h>
#include <ferrule/plugin/EipScanPayload.h>

#include <QDomDocument>
#include <QJsonArray>
#include <QXmlStreamReader>

#include <thread>

using namespace eiptest;

namespace {

// The two EDS files added here are why a configuration without devices still reports an eds_count
// of 2.
class AiRead : public AiLibraryFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because library(), widget and plugin all come from it.
        // If the fixture file can't be opened, the assertion ends the set-up before adapter is
        // filled.
        AiLibraryFixture::SetUp();
        QFile f(QStringLiteral(FERRULE_FIXTURES "/adapter.eds"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        adapter = library("Fake/adapter.eds", f.readAll());
        library("Acme/io.eds", edsFile(QString(), QString()));
    }
    // An end of 0 leaves the range open. The metadata arrives as a JSON text of its own and is
    // added under "metadata", so one returned object covers both. A failed read is recorded but
    // does not stop the test, since the checks here are EXPECTs.
    QJsonObject read(int start, int end, const QString &selector = QString(), int detail = 0)
    {
        const FieldbusAiReadResult r = plugin.aiReadContent(widget.get(), start, end, selector, detail);
        EXPECT_TRUE(r.ok) << qPrintable(r.errorMessage);
        EXPECT_EQ(r.mediaType, QLatin1String(kEipAiMediaType));
        QJsonObject document = QJsonDocument::fromJson(r.content.toUtf8()).object();
        document.insert("metadata", jsonOf(r.metadataJson));
        return document;
    }
    static QStringList ids(const QJsonObject &document)
    {
        QStringList out;
        // An element without an element_id adds an empty string, so it still shows up as a
        // difference in the comparison.
        for (const QJsonValue &d : document.value("elements").toArray())
            out.append(d.toObject().value("element_id").toString());
        return out;
    }
    // Three devices with the unique ids 1, 2 and 3, the middle one from the adapter's EDS.
    void threeDevices()
    {
        for (int i = 1; i <= 3; ++i) {
            EipDeviceItem *d = widget->addScannedDevice(QStringLiteral("dev%1").arg(i), QStringLiteral("10.0.0.%1").arg(i),
                                                        i == 2 ? adapter : QString(), QString(), QString(), false);
            // The ids are set by hand so that the expected device:1 to device:3 do not hang on the
            // widget's own numbering. This has to happen before the reload below.
            d->uniqueId = i;
        }
        saveAndReload();
    }
    QString adapter;
};

TEST_F(AiRead, RangesSelectorsAndTheDocumentsParts)
{
    const QJsonObject none = read(1, 0);
    EXPECT_EQ(none.value("elements").toArray(), QJsonArray());
    EXPECT_EQ(none.value("metadata").toObject(),
              jsonOf(R"({"schema_version":1,"element_count":0,"device_count":0,"eds_count":2})"));
    EXPECT_EQ(none.value("schema_version").toInt(), 1);
    EXPECT_EQ(none.value("mode").toString(), "snapshot");
    EXPECT_EQ(none.value("plugin").toString(), "EthernetIP_Master");
    EXPECT_EQ(none.value("connection").toObject(), QJsonObject());

    threeDevices();
    // A start below 1 counts as 1, so -4..2 gives devices 1 and 2, while 2..0 runs from 2 to the
    // last. A start past the end, or an end before the start, gives an empty list and still a
    // successful read. The selector narrows the range and does not widen it: device:3 lies outside
    // 1..2 and yields nothing. It is matched as text, so device:03 finds no device.
    const struct
    {
        int start, end;
        const char *selector;
        QStringList ids;
    } ranges[] = {
        {0, 0, "", {"device:1", "device:2", "device:3"}},
        {-4, 2, "", {"device:1", "device:2"}},
        {2, 0, "", {"device:2", "device:3"}},
        {4, 0, "", {}},
        {3, 2, "", {}},
        {1, 2, "device:3", {}},
        {1, 0, "device:3", {"device:3"}},
        {1, 0, "device:03", {}},
    };
    for (const auto &r : ranges) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1..%2 %3").arg(r.start).arg(r.end).arg(r.selector)));
        EXPECT_EQ(ids(read(r.start, r.end, r.selector)), r.ids);
    }

    // Detail 0 and detail 1 may differ in the word "detail" alone. Once that word is made equal,
    // the two whole documents have to match.
    QJsonObject compact = read(1, 0), full = read(1, 0, QString(), 1);
    EXPECT_EQ(full.value("editing_rules").toObject().value("detail").toString(), "full");
    QJsonObject rules = compact.value("editing_rules").toObject();
    EXPECT_EQ(rules.value("detail").toString(), "compact");
    rules.insert("detail", "full");
    // toObject() returned a copy, so the changed rules must be put back before the documents are
    // compared.
    compact.insert("editing_rules", rules);
    EXPECT_EQ(compact, full);
    EXPECT_EQ(rules.value("device_state_rule").toString(),
              "device_state.address must be empty or M5000+ (Fieldbus M start). Omit address to leave device online "
              "status unassigned.");
    EXPECT_EQ(rules.value("writable_connection_fields").toArray().size(), 12);

    // Index 1 is device:2, the one built from the adapter's EDS. Index 0 serves further down as
    // the device without an EDS.
    const QJsonObject io = full.value("elements").toArray().at(1).toObject();
    EXPECT_EQ(io.value("eds_key").toString(), eipAiEdsKey("Fake/adapter.eds"));
    EXPECT_EQ(io.value("name"), io.value("catalog_name"));
    const QJsonObject info = io.value("information").toObject();
    EXPECT_EQ(info.value("product_name").toString(), "Adapter");
    EXPECT_EQ(info.value("file_revision").toString(), "1.0");
    EXPECT_TRUE(info.value("eds_available").toBool());
    const QJsonObject connection = io.value("connections").toArray().at(0).toObject();
    const QJsonArray templates = io.value("available_connection_templates").toArray();
    // This has to be an assertion: at(0) of an empty array gives an undefined value instead of
    // failing, and an absent template_id on both sides would then compare as equal.
    ASSERT_EQ(templates.size(), 1);
    EXPECT_EQ(connection.value("template_id"), templates.at(0).toObject().value("template_id"));
    EXPECT_EQ(templates.at(0).toObject().value("default_connection").toObject().value("o2t_assembly_name").toString(),
              "Outputs");
    EXPECT_EQ(connection.value("data_set").toObject().value("output").toArray().size(), 2);
    // Without an EDS there is no file to derive templates from, so the blank one comes first and
    // eds_key stays empty.
    EXPECT_EQ(full.value("elements").toArray().at(0).toObject().value("available_connection_templates").toArray().at(0)
                  .toObject().value("template_id").toString(),
              "blank-exclusive-owner");
    EXPECT_TRUE(full.value("elements").toArray().at(0).toObject().value("eds_key").toString().isEmpty());

    // A call from another thread and a foreign object are refused before anything is read.
    FieldbusAiReadResult away;
    std::thread caller([&] { away = plugin.aiReadContent(widget.get(), 1, 0, QString(), 0); });
    // Joining makes sure that the reply is complete before it is checked. A std::thread destroyed
    // while still joinable would end the process.
    caller.join();
    EXPECT_EQ(away.errorCode + "|" + away.errorMessage,
              "config_not_ready|EIP AI read must run on the config widget thread");
    EXPECT_TRUE(away.content.isEmpty());
    QWidget foreign;
    // This call comes from the right thread, so what gets refused here is the object itself.
    const FieldbusAiReadResult theirs = plugin.aiReadContent(&foreign, 1, 0, QString(), 0);
    EXPECT_EQ(theirs.errorCode + "|" + theirs.errorMessage,
              "invalid_config_object|configObject is not the current EipConfigWidget");
}

// The XML element lacks most of its parts, and the live item beside it supplies templates and data
// sets. The ids in the result use the element's uniqueId 7, not the item's number.
TEST_F(AiRead, ElementsWithMissingParts)
{
    widget->addScannedDevice("dev", "10.0.0.1", adapter, QString(), QString(), false);
    const EipDeviceItem *item = widget->allDeviceItems().first();
    const QHash<QString, QString> index = eipAiEdsKeysByPath(eipAiScanEdsLibrary());
    QDomDocument doc;
    // The path differs from the library's entry in letter case and has extra "./" parts, yet it
    // must lead to the same eds_key.
    doc.setContent(QStringLiteral(
        "<Device uniqueId=\"7\" name=\"n\" edsPath=\"./fake/./ADAPTER.eds\"><UserConnections>"
        "<Connection name=\"a\" elementId=\"x\" templateIndex=\"0\"/><Connection name=\"b\" elementId=\"y\"/>"
        "<Connection name=\"c\"/></UserConnections>"
        "<IoPlcMapping><Map key=\"0:O\" address=\"D1\"/></IoPlcMapping></Device>"));
    const QDomElement device = doc.documentElement();
    const QJsonObject json = eipAiDeviceToJson(device, index, item);
    EXPECT_EQ(json.value("eds_key").toString(), eipAiEdsKey("Fake/adapter.eds"));
    // A device without a keying element still reports the eleven keying members: mode strict, the
    // five checks off and the five values empty.
    EXPECT_EQ(json.value("general").toObject().value("electronic_keying").toObject(),
              jsonOf(R"({"mode":"strict","checkDeviceType":false,"checkVendorId":false,"checkProductCode":false,
                        "checkMajorRevision":false,"checkMinorRevision":false,"deviceType":"","vendorId":"",
                        "productCode":"","majorRevision":"","minorRevision":""})"));
    const QJsonArray connections = json.value("connections").toArray();
    // The third connection has no elementId, so its position 2 takes that place in the id.
    EXPECT_EQ(connections.at(2).toObject().value("element_id").toString(), "connection:7:2");
    // Connection b has no templateIndex and falls back to the item's first template.
    EXPECT_EQ(connections.at(1).toObject().value("template_id").toString(),
              eipAiConnectionTemplates(item).first().templateId);
    // The key 0:O names no single item, but the row still comes out whole, with empty texts, type
    // UINT and 16 bits.
    EXPECT_EQ(json.value("io_mapping").toObject().value("rows").toArray().at(0).toObject(),
              jsonOf(R"({"element_id":"mapping:7:0:O","binding_key":"0:O","variable":"","help":"","address":"D1",
                        "plc_type":"UINT","bit_width":16})"));
    EXPECT_EQ(json.value("device_state").toObject().value("address").toString(), "");
    // Without a live item the data_set member is left out altogether rather than given empty.
    EXPECT_FALSE(eipAiDeviceToJson(device, index, nullptr).value("connections").toArray().at(0).toObject().contains(
        "data_set"));
}

// The scanner's mapped items of each device, as the download writes them: "k ad dt".
QList<QStringList> scannerItems(const QByteArray &payload)
{
    QList<QStringList> devices;
    QXmlStreamReader xml(payload);
    while (!xml.atEnd()) {
        // readNextStartElement() also returns false at an end tag, so false just moves the loop
        // on. The loop stops at atEnd(), which holds after a parse error too.
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("D"))
            devices.append(QStringList());
        // An m belongs to the D opened last. The payload must therefore have a D before its first
        // m, as last() needs a list that is not empty.
        if (xml.name() == QLatin1String("m"))
            devices.last().append(QStringLiteral("%1 %2 %3").arg(xml.attributes().value("k"),
                                                                 xml.attributes().value("ad"),
                                                                 xml.attributes().value("dt")));
    }
    return devices;
}

TEST_F(AiRead, MappingRowsAreTheScannersItems)
{
    EipDeviceItem *d = widget->addScannedDevice("io", "10.0.0.2", adapter, QString(), QString(), false);
    // The edits go into a copy of the device's connections. eipEnsureAssemblyRowIds() below is the
    // call that receives both the device and the edited list.
    QList<EipConnection> list = d->userConnections;
    list.first().o2tAssembly = assembly("run,spare,speed", "BOOL,BOOL,INT", "1,1,16");
    // Two BOOLs of one bit and an INT of 16 bits make 18 bits, which take 3 bytes.
    list.first().o2tSize = 3;
    list.first().t2oAssembly = assembly("a,b,c,d,e,f,g,h,i,j,k,l", "INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,DINT,INT",
                                        "16,16,16,16,16,16,16,16,16,16,32,16");
    list.first().t2oSize = 28;
    eipEnsureAssemblyRowIds(d, list);
    d->ioPlcMapping.clear();
    for (int i = 0; i < 3; ++i)
        d->ioPlcMapping.insert(QStringLiteral("0:O:%1").arg(i), i < 2 ? QStringLiteral("M%1").arg(10 + i) : "D100");
    // Item 10 is the DINT and needs two words, hence the range D210..D211. Item 11 first gets
    // D211, which overlaps that range, and the insert after the loop replaces it with an empty
    // address.
    for (int i = 0; i < 12; ++i)
        d->ioPlcMapping.insert(QStringLiteral("0:I:%1").arg(i),
                               i == 10 ? QStringLiteral("D210..D211") : QStringLiteral("D%1").arg(200 + i));
    d->ioPlcMapping.insert("0:I:11", "");
    saveAndReload();

    const QJsonObject document = read(1, 0);
    QStringList fromRead;
    for (const QJsonValue &row : document.value("elements").toArray().at(0).toObject().value("io_mapping").toObject()
                                     .value("rows").toArray()) {
        const QJsonObject r = row.toObject();
        if (r.value("address").toString().isEmpty())
            continue;
        const QString type = r.value("plc_type").toString();
        // The second part of the key is the direction, so 0:I:10 gives I. The address is converted
        // to the scanner's notation for its type, because the payload holds that form.
        fromRead.append(QStringLiteral("%1 %2 %3").arg(r.value("binding_key").toString().section(':', 1, 1),
                                                       eipScannerAddress(r.value("address").toString(), type), type));
    }
    const QList<QStringList> scanner = scannerItems(eipBuildScanPayload(widget.get()));
    ASSERT_EQ(scanner.size(), 1);
    // The row left unmapped got an address when the bus was loaded.
    EXPECT_EQ(fromRead.size(), 15);
    // Three outputs and twelve inputs make the 15 rows. Joining them to one text checks their
    // order as well as their contents.
    EXPECT_EQ(fromRead.join(", "), scanner.first().join(", "));
}

} // namespace
