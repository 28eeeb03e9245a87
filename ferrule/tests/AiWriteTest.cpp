/*
 * Changes EIP configurations through JSON requests and checks both what is applied and what is
 * refused. AiWrite sends whole requests through write() and looks at the reply, the live widget
 * and the configuration text. AiDeviceOperations applies single operations to a small XML document
 * and looks at the error text, the metadata and the nodes. Both build on AiWriteFixture, which
 * brings the EDS library and the keys that the requests name. Many steps build on earlier ones, so
 * device numbers and addresses depend on the order of the calls.
 */
#include "EipAiWriteFixture.h"

#include <ferrule/ai/EipAiConfigDocument.h>
#include <ferrule/ai/EipAiWrite.h>

#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/fieldbushost/tests/Qv110Plc.h>

using namespace eiptest;

namespace {

class AiWrite : public AiWriteFixture
{
protected:
    // Two pumps, device:0 "P1" at 10.0.0.1 and device:1 "P2" at 10.0.0.2.
    void twoPumps()
    {
        // An assertion in a helper leaves just this function, so a pump that fails here does not
        // by itself stop the calling test.
        ASSERT_TRUE(addPump("P1", "10.0.0.1").value("ok").toBool());
        ASSERT_TRUE(addPump("P2", "10.0.0.2").value("ok").toBool());
    }
    struct Case
    {
        const char *what;
        QString request;
        const char *code; // empty: the write succeeds
        QString message;
        // A null hint means that the hint is not checked, whereas an empty text demands that the
        // reply carries none.
        const char *hint = nullptr;
    };
    // Each case on its own; a refused one leaves the configuration as it was.
    void run(const std::vector<Case> &cases)
    {
        // The cases share one configuration. A write that succeeds stays in place for the cases
        // after it, so their order matters, and the text to compare with has to be taken anew for
        // each case.
        for (const Case &c : cases) {
            const QString before = config();
            const QJsonObject r = write(c.request);
            if (!*c.code) {
                EXPECT_TRUE(r.value("ok").toBool()) << c.what << ": " << qPrintable(r.value("message").toString());
                continue;
            }
            EXPECT_FALSE(r.value("ok").toBool()) << c.what;
            EXPECT_EQ(r.value("error").toString().toStdString(), c.code) << c.what;
            EXPECT_EQ(r.value("message").toString().toStdString(), c.message.toStdString()) << c.what;
            if (c.hint) {
                EXPECT_EQ(r.value("hint").toString().toStdString(), c.hint) << c.what;
            }
            // Comparing the whole text shows that a refused request is not applied in part, for
            // instance with its first device changed and its second one not.
            EXPECT_EQ(config().toStdString(), before.toStdString()) << c.what << ": a refused write changed the configuration";
        }
    }
    // The body is a list of members without the outer braces, which are added here together with
    // the schema version.
    QString request(const QString &body) const { return QStringLiteral(R"({"schema_version":1,%1})").arg(body); }
    QString pumpElement(const QString &name, const QString &ip) const
    {
        // The three texts are filled in by one arg() call, so a percent sign followed by a digit
        // inside a name is not taken for another placeholder.
        return QStringLiteral(R"({"eds_key":"%1","name":"%2","general":{"ip":"%3"}})").arg(pumpKey, name, ip);
    }
};

const char kReadHint[] = "Read the EIP master and reuse the returned element_id (e.g. device:1 / connection:… / "
                         "mapping:…). name alone is not a valid locator for patch; use op=add_element to create a "
                         "new device.";

// The table relies on its order. The two pumps are devices 0 and 1, and the version 1.0 case adds
// P3 as device:2. A later case renames that device to DoReroDadidi, and the one with blanks around
// the mode names it P3 again. The shorthand case adds P4 as device:3. The refused cases add
// nothing, so four devices remain at the end.
TEST_F(AiWrite, EnvelopeOwnershipAndValidation)
{
    twoPumps();
    const QString ip = QStringLiteral("general.ip must be a canonical IPv4 address");
    // The version must be a JSON number, so 1.0 passes and "1" does not. A foreign key is found at
    // any depth tried here, while the same word as a value is allowed. The mode may have blanks
    // around it but must match in letter case. An elements list takes precedence over an
    // element_id beside it, which is why device:9 is reported although device:2 exists. Names are
    // compared without regard to case, so p1 collides with P1, and a repeated IP gets a different
    // error code from a repeated name.
    std::vector<Case> cases = {
        {"version as text", R"({"schema_version":"1","op":"remove_element","element_id":"device:9"})", "invalid_param",
         "schema_version must be 1", "Read the frame and reuse schema_version=1."},
        {"version missing", R"({"op":"remove_element"})", "invalid_param", "schema_version must be 1"},
        {"version 1.0", QStringLiteral(R"({"schema_version":1.0,"op":"add_element","element":%1})")
                            .arg(pumpElement("P3", "10.0.0.3")),
         "", ""},
        {"foreign key deep inside",
         request(QStringLiteral(R"("mode":"replace","devices":[{"element_id":"device:0","x":[{"doReroDadidi":1}]}])")),
         "op_not_supported", "Field 'doReroDadidi' is outside EIP AI ownership",
         "Use the existing UI for EDS import/export/unload and VoRuze/DunmereConfig."},
        {"foreign word as a value", request(QStringLiteral(R"("mode":"patch","element_id":"device:2","value":{"name":"DoReroDadidi"})")),
         "", ""},
        {"mode with blanks", request(R"("mode":" patch ","element_id":"device:2","value":{"name":"P3"})"), "", ""},
        {"mode Patch", request(R"("mode":"Patch","element_id":"device:2","value":{})"), "mode_not_supported",
         "mode must be replace or patch"},
        {"mode snapshot", request(R"("mode":"snapshot","plugin":"EthernetIP_Master","elements":[])"),
         "mode_not_supported", "mode must be replace or patch"},
        {"mode and op", request(R"("mode":"patch","op":"add_element","operation":"patch","element_id":"device:2","value":{})"),
         "invalid_param", "Specify either mode or op, not both"},
        {"operation clear", request(R"("operation":"clear")"), "op_not_supported",
         "operation must be replace, patch, add_element, or remove_element"},
        {"nothing to do", request(R"("devices":[])"), "invalid_param", "Write requires mode or op",
         "Use mode=replace|patch or op=add_element|remove_element."},
        {"patch uses the elements", request(R"("mode":"patch","elements":[{"element_id":"device:9"}],"element_id":"device:2","value":{})"),
         "element_not_found", "device element_id not found: device:9",
         "Read PLC_x/plugins/EthernetIP_Master again and reuse the returned element_id (device:N). Do not invent ids "
         "or locate by name."},
        {"element shorthand adds a device",
         QStringLiteral(R"({"schema_version":1,"op":"add_element","element_type":"connection","element":%1})")
             .arg(pumpElement("P4", "10.0.0.4")),
         "", ""},
        {"same name in other case", QStringLiteral(R"({"schema_version":1,"op":"add_element","element":%1})")
                                        .arg(pumpElement("p1", "10.0.0.9")),
         "element_exists", "duplicate device name", ""},
        {"same IP", QStringLiteral(R"({"schema_version":1,"op":"add_element","element":%1})")
                        .arg(pumpElement("P9", "10.0.0.1")),
         "mapping_conflict", "duplicate device IP address"},
        {"replace without list", request(R"("mode":"replace")"), "invalid_param", "replace requires elements array"},
        {"add without element", request(R"("op":"add_element")"), "invalid_param", "add_element requires element object"},
        {"unknown connection", request(R"("op":"remove_connection","element_id":"connection:0:9")"),
         "element_not_found", "connection element_id not found", kReadHint},
        {"not JSON", "{", "invalid_param", "unterminated object"},
    };
    // These are a leading zero, a number above 255, too few parts and an empty text. Each also
    // serves as the name of its case, which works because the literals outlive the loop.
    for (const char *bad : {"192.168.0.010", "10.0.0.256", "1.2.3", ""})
        cases.push_back({bad, QStringLiteral(R"({"schema_version":1,"op":"add_element","element":%1})")
                                  .arg(pumpElement("Bad", QLatin1String(bad))),
                         "mapping_conflict", ip});
    run(cases);
    EXPECT_EQ(widget->allDeviceItems().size(), 4);
    EXPECT_EQ(widget->deviceFromRef("device:2")->name, "P3");
    EXPECT_EQ(widget->deviceFromRef("device:3")->name, "P4");
}

TEST_F(AiWrite, FinalValidationOfADocument)
{
    const EipEdsLibraryIndex library = eipAiIndexEdsLibrary(eipAiScanEdsLibrary());
    // The lambda gives back "ok" or the message. A validation that failed without a message would
    // return an empty text and so not pass as a success.
    const auto validate = [](const QString &devices, const EipEdsLibraryIndex &index) {
        QDomDocument doc;
        doc.setContent(QStringLiteral("<EipConfig><Devices>%1</Devices></EipConfig>").arg(devices));
        QString message;
        return eipAiValidateConfig(doc, index, &message) ? QStringLiteral("ok") : message;
    };
    // A key consists of the connection's position, the direction and the item's position. The
    // second connection has the inputs y and z, so 1:I:0 and 1:I:1 both exist. 2:O:0 asks for a
    // third connection and is refused.
    const QString twoConnections = QStringLiteral(
        R"(<Device name="a" ip="1.1.1.1" edsPath=""><UserConnections><Connection t2oDsName="x"/>)"
        R"(<Connection o2tDsName="" t2oDsName="y,z"/></UserConnections><IoPlcMapping><Map key="%1"/></IoPlcMapping></Device>)");
    EXPECT_EQ(validate(twoConnections.arg("1:I:0"), library), "ok");
    EXPECT_EQ(validate(twoConnections.arg("1:I:1"), library), "ok");
    EXPECT_EQ(validate(twoConnections.arg("2:O:0"), library),
              "io_mapping binding_key does not reference current connection data");
    // A device with an empty path passed above, but a path that is given must be in the library
    // index. Letter case and "./" parts do not matter for that. With an empty index the same file
    // counts as unknown.
    EXPECT_EQ(validate(R"(<Device name="a" ip="1.1.1.1" edsPath="Acme/./PUMP.eds"/>)", library), "ok");
    EXPECT_EQ(validate(R"(<Device name="a" ip="1.1.1.1" edsPath="Acme/pump.eds"/>)", {}),
              "EDS catalog/version was not found in the system library");
    // A name made of blanks counts as missing.
    EXPECT_EQ(validate(R"(<Device name=" " ip="1.1.1.1"/>)", library), "device name is required");
    // The error code is worked out from the message text. Rewording one of these messages can
    // therefore change the code that the caller receives.
    EXPECT_EQ(eipAiClassifyError("EDS catalog/version was not found in the system library"), "eds_not_found");
    EXPECT_EQ(eipAiClassifyError("io_mapping binding_key does not reference current connection data"),
              "mapping_conflict");
    EXPECT_EQ(eipAiClassifyError("device name is required"), "invalid_param");
    // The result follows the order of the second list and holds each id once: c comes before a,
    // the second c is dropped, and b and x are missing from one side.
    EXPECT_EQ(eipAiIntersectIds({"a", "b", "c"}, {"c", "x", "a", "c"}), (QStringList{"c", "a"}));
}

TEST_F(AiWrite, AFailedValidationOfTheCopyCarriesNoHint)
{
    ASSERT_TRUE(addPump("P1", "10.0.0.1").value("ok").toBool());
    // The device's EDS leaves the library behind the configuration's back: the copy then names an unknown file.
    QFile::remove(root + "/Acme/pump.eds");
    const QString before = config();
    // The patch touches the name alone, but the changed copy is validated as a whole, so the
    // vanished EDS file stops it.
    const QJsonObject r = write(request(R"("mode":"patch","element_id":"device:0","value":{"name":"P2"})"));
    EXPECT_EQ(r.value("error").toString(), "eds_not_found");
    EXPECT_EQ(r.value("message").toString(), "EDS catalog/version was not found in the system library");
    EXPECT_EQ(r.value("hint").toString(), "");
    EXPECT_EQ(config().toStdString(), before.toStdString());
}

} // namespace

namespace {

// An empty text makes an empty keying object, which is a different case from leaving the keying
// out.
QString keying(const QString &members) { return QStringLiteral(R"({"general":{"electronic_keying":{%1}}})").arg(members); }

// A complete keying object has eleven members: the mode, five checks and five values. With the
// checks off, the values may be empty.
const char kAllChecksOff[] = R"("mode":"compatible","checkDeviceType":false,"checkVendorId":false,)"
                             R"("checkProductCode":false,"checkMajorRevision":false,"checkMinorRevision":false,)"
                             R"("deviceType":"","vendorId":"","productCode":"","majorRevision":"","minorRevision":"")";

// Keying may be left out of a patch or given in full, but nothing in between. A refused one comes
// back with a filled-in object that the caller can complete and send again.
TEST_F(AiWrite, KeyingIsAllOrNothingAndErrorsCarryATemplate)
{
    ASSERT_TRUE(addPump("P1", "10.0.0.1").value("ok").toBool());
    const auto patch = [this](const QString &value) {
        return write(request(QStringLiteral(R"("mode":"patch","element_id":"device:0","value":%1)").arg(value)));
    };
    const QString all = QString::fromLatin1(kAllChecksOff);
    // The kind of each given member is checked before completeness. A checkVendorId given as text
    // is therefore reported by name, although most other members are missing too. A value of
    // blanks counts as empty, which matters only when its check is on. The replacements work on a
    // copy of the complete text, because replace() changes the string it is called on.
    const struct
    {
        const char *what;
        QString value;
        const char *message; // empty: accepted
    } cases[] = {
        {"empty object", keying(""),
         "general.electronic_keying must be omitted or fully specified; empty object is not allowed"},
        {"omitted", R"({"general":{"ip":"10.0.0.1"}})", ""},
        {"mode a number", keying(R"("mode":1)"), "electronic_keying.mode is required (strict or compatible)"},
        {"mode Strict", keying(R"("mode":"Strict")"), "electronic_keying.mode must be strict or compatible"},
        {"check as text", keying(R"("mode":"strict","checkVendorId":"true")"),
         "electronic_keying.checkVendorId must be a boolean"},
        {"value not text", keying(R"("mode":"strict","checkDeviceType":true,"checkVendorId":true,"checkProductCode":true,)"
                                  R"("checkMajorRevision":true,"checkMinorRevision":true,"deviceType":2)"),
         "electronic_keying.deviceType must be a string"},
        {"checks only", keying(R"("mode":"strict","checkDeviceType":true,"checkVendorId":true,"checkProductCode":true,)"
                               R"("checkMajorRevision":true,"checkMinorRevision":true)"),
         "general.electronic_keying is incomplete; missing: deviceType, vendorId, productCode, majorRevision, "
         "minorRevision. Omit the field to keep EDS defaults, or provide a complete object."},
        {"blank product code checked", keying(QString(all).replace(R"("checkProductCode":false)", R"("checkProductCode":true)")
                                                  .replace(R"("productCode":"")", R"("productCode":"  ")")),
         "electronic_keying.productCode is required when checkProductCode is true"},
        {"blank product code unchecked", keying(QString(all).replace(R"("productCode":"")", R"("productCode":"  ")")), ""},
        {"not an object", R"({"general":{"electronic_keying":[]}})", "electronic_keying must be an object"},
        {"all checks off", keying(all), ""},
    };
    for (const auto &c : cases) {
        const QJsonObject r = patch(c.value);
        if (!*c.message) {
            EXPECT_TRUE(r.value("ok").toBool()) << c.what << ": " << qPrintable(r.value("message").toString());
            continue;
        }
        EXPECT_EQ(r.value("error").toString().toStdString(), "invalid_param") << c.what;
        EXPECT_EQ(r.value("message").toString().toStdString(), c.message) << c.what;
        EXPECT_TRUE(r.value("hint").toString().startsWith("Omit general.electronic_keying to keep EDS defaults."))
            << c.what;
        // The template has the same eleven members as a complete object, whichever member caused
        // the refusal.
        EXPECT_EQ(r.value("electronic_keying_template").toObject().size(), 11) << c.what;
    }
    // The last case of the table was accepted, so the device now holds its values. The checks are
    // stored as 0 and 1, not as words.
    const QDomElement k = deviceElement(0).firstChildElement("ElectronicKeying");
    EXPECT_EQ(k.attribute("mode"), "compatible");
    EXPECT_EQ(k.attribute("checkVendorId"), "0");
    EXPECT_EQ(k.attribute("productCode"), "");

    // The template is the device's own keying as its EDS gives it.
    ASSERT_TRUE(addPump("P2", "10.0.0.2").value("ok").toBool());
    // A fresh device is needed here, since the keying of device:0 has been changed by the cases
    // above. An empty object is refused, and the refusal brings the template.
    const QJsonObject r = write(request(R"("mode":"patch","element_id":"device:1","value":{"general":{"electronic_keying":{}}})"));
    EXPECT_EQ(r.value("electronic_keying_template").toObject(),
              jsonOf(R"({"mode":"strict","checkDeviceType":true,"deviceType":"2","checkVendorId":true,"vendorId":"900",)"
                     R"("checkProductCode":true,"productCode":"41","checkMajorRevision":true,"majorRevision":"2",)"
                     R"("checkMinorRevision":true,"minorRevision":"1"})"));
}

// The steps form one sequence: each added device takes the next number, from device:2 to device:4,
// and later steps address the devices by these numbers. An added step that creates a device would
// shift the ones after it.
TEST_F(AiWrite, DeviceEntriesInFullAndPatchMode)
{
    // A second pump file of another revision makes the catalog name ambiguous without a version.
    QFile f(QStringLiteral(FERRULE_FIXTURES "/pump.eds"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The replacement must find exactly this text in the fixture. Otherwise both files would have
    // the same revision and the lookups by version below would mean nothing.
    library("Acme/pump2.eds", f.readAll().replace("Revision = 1.0;", "Revision = 2.0;"));
    twoPumps();
    const auto patch = [this](int device, const QString &value) {
        // The value is filled in last, so percent signs inside it are not searched for further
        // placeholders.
        return write(request(QStringLiteral(R"("mode":"patch","element_id":"device:%1","value":%2)").arg(device).arg(value)));
    };
    const auto add = [this](const QString &element) {
        return write(request(QStringLiteral(R"("op":"add_element","element":%1)").arg(element)));
    };
    const auto expectFailure = [](const QJsonObject &r, const char *code, const char *message, const char *what) {
        EXPECT_FALSE(r.value("ok").toBool()) << what;
        EXPECT_EQ(r.value("error").toString().toStdString(), code) << what;
        EXPECT_EQ(r.value("message").toString().toStdString(), message) << what;
    };
    const auto expectOk = [](const QJsonObject &r, const char *what) {
        EXPECT_TRUE(r.value("ok").toBool()) << what << ": " << qPrintable(r.value("message").toString());
    };

    // A key that can't be edited refuses the whole patch, so the new name beside it is not applied
    // either.
    expectFailure(patch(0, R"({"fix_io":false,"name":"x"})"), "invalid_param",
                  "fix_io is not editable in the EIP device UI; omit it", "fix_io");
    const QString before = config();
    // Read-only keys are treated differently from fix_io: they are accepted and ignored, so that
    // an entry taken from a read can be sent back.
    expectOk(patch(0, R"({"module_name":"Other","information":{"x":1}})"), "read-only keys");
    EXPECT_EQ(config().toStdString(), before.toStdString()) << "read-only keys change nothing";
    // Both members are wrong, and the message shows that the name is checked before the general
    // part.
    expectFailure(patch(0, R"({"name":5,"general":7})"), "invalid_param", "name must be a string", "name first");

    // The key is accepted with blanks around it, and a device added without any name is called
    // Device.
    expectOk(add(QStringLiteral(R"({"eds_key":" %1 ","general":{"ip":"10.0.0.3"}})").arg(pumpKey)), "key with blanks");
    EXPECT_EQ(widget->deviceFromRef("device:2")->name, "Device");
    // The catalog name is found regardless of letter case, and the version picks the second file.
    // The device's name keeps the spelling of the request.
    expectOk(add(R"({"catalog_name":"pump","version":"2.0","general":{"ip":"10.0.0.4"}})"), "catalog by product");
    EXPECT_EQ(widget->deviceFromRef("device:3")->name, "pump");
    EXPECT_TRUE(widget->deviceFromRef("device:3")->edsPath.endsWith("pump2.eds"));
    // Both pump files match this catalog name, so without a version there is no single file to
    // take.
    expectFailure(add(R"({"catalog_name":"Pump","general":{"ip":"10.0.0.5"}})"), "eds_not_found",
                  "EDS catalog is ambiguous; specify version or eds_key", "ambiguous");
    expectFailure(add(R"({"eds_key":"eds1_nothing","general":{"ip":"10.0.0.5"}})"), "eds_not_found", "Unknown eds_key",
                  "unknown key");
    // Leaving out the general part and giving it empty are two different things. Without it the
    // new device has no IP and is refused; with an empty object it gets the default address.
    expectFailure(add(QStringLiteral(R"({"eds_key":"%1","name":"NoIp"})").arg(pumpKey)), "mapping_conflict",
                  "general.ip must be a canonical IPv4 address", "a new device without general has no ip");
    expectOk(add(QStringLiteral(R"({"eds_key":"%1","name":"Gen","general":{}})").arg(pumpKey)), "empty general");
    EXPECT_EQ(widget->deviceFromRef("device:4")->ip, "192.168.0.10");

    // A patch naming only the catalog renames the device and looks its EDS up again.
    expectOk(patch(3, R"({"catalog_name":"Pump","version":"1.0"})"), "catalog rename");
    EXPECT_EQ(widget->deviceFromRef("device:3")->name, "Pump");
    // The ending includes the folder and the full file name, which tells pump.eds from pump2.eds.
    EXPECT_TRUE(widget->deviceFromRef("device:3")->edsPath.endsWith("Acme/pump.eds"));

    // A new EDS keeps the device's name, module name and version.
    expectOk(patch(1, QStringLiteral(R"({"eds_key":"%1"})").arg(adapterKey)), "new eds_key");
    const EipDeviceItem *p2 = widget->deviceFromRef("device:1");
    EXPECT_TRUE(p2->edsPath.endsWith("adapter.eds"));
    EXPECT_EQ(p2->name, "P2");
    EXPECT_EQ(p2->moduleName, "Pump");
    EXPECT_EQ(p2->version, "1.0");

    // Full-entry mode resets the download flag.
    expectOk(patch(0, R"({"not_download_to_plc":true})"), "flag set");
    EXPECT_TRUE(widget->deviceFromRef("device:0")->notDownLoadToPlc);
    // A replace drops the devices that its list does not name, so the five present ones are listed
    // here. Most entries hold nothing but the id, which is enough to keep a device that has an
    // EDS.
    const QString all = QStringLiteral(R"({"mode":"replace","devices":[{"element_id":"device:0"},{"element_id":"device:1"},)"
                                       R"({"element_id":"device:2","general":{"ip":"10.0.0.3"}},{"element_id":"device:3"},)"
                                       R"({"element_id":"device:4"}]})");
    QJsonObject replace = jsonOf(all);
    replace.insert("schema_version", 1);
    expectOk(write(QString::fromUtf8(QJsonDocument(replace).toJson())), "replace keeps the devices");
    EXPECT_FALSE(widget->deviceFromRef("device:0")->notDownLoadToPlc);
    EXPECT_EQ(widget->allDeviceItems().size(), 5);

    // A kept device without EDS and without a key cannot stay in a replace.
    widget->addScannedDevice("Bare", "10.0.0.9", QString(), QString(), QString(), false)->uniqueId = 9;
    // The entry names a device that exists. With neither an EDS of its own nor an eds_key in the
    // entry it is handled like a new one, which explains the wording of the message.
    expectFailure(write(request(R"("mode":"replace","devices":[{"element_id":"device:9"}])")), "eds_not_found",
                  "eds_key is required for a new device", "bare device");
}

// Connections and their mapping rows are changed together here. The order of the patches matters,
// because each one starts from the connections and rows that the one before left behind.
TEST_F(AiWrite, ConnectionsMappingAndDeviceState)
{
    ASSERT_TRUE(addPump("P1", "10.0.0.1").value("ok").toBool());
    const auto patch = [this](const QString &value) {
        return write(request(QStringLiteral(R"("mode":"patch","element_id":"device:0","value":%1)").arg(value)));
    };
    // A new device gets exactly its default template's connection, mapped automatically.
    const EipDeviceItem *p1 = widget->deviceFromRef("device:0");
    ASSERT_EQ(p1->userConnections.size(), 1);
    EXPECT_EQ(p1->userConnections.at(0).name, "Exclusive Owner");
    // The output is placed first, at D0, and the input follows at D2, so the output takes up D0
    // and D1.
    EXPECT_EQ(mapKeys(deviceElement(0)), (QStringList{"0:O:0=D0", "0:I:0=D2"}));
    // The key is copied out as text now, because the connection is named by it again after many
    // further writes.
    const QString connectionKey = p1->userConnections.at(0).elementId;

    // An empty address is refused as long as auto is false. An M address with a bit and a range
    // that changes from D to M are not valid, and one key may appear once in a list. The flag must
    // be a real boolean, so 1 is refused. M4999 is just below the first permitted state address. A
    // null message means that the wording is not compared.
    const struct
    {
        const char *what;
        QString value;
        const char *code;
        const char *message;
    } refused[] = {
        {"auto false and no address", R"({"io_mapping":{"auto":false,"rows":[{"binding_key":"0:O:0","address":""}]}})",
         "mapping_conflict", "io_mapping requires unique binding_key and valid M/D address"},
        {"M with a bit", R"({"io_mapping":[{"binding_key":"0:O:0","address":"M10.1"}]})", "mapping_conflict",
         "io_mapping requires unique binding_key and valid M/D address"},
        {"range ending in M", R"({"io_mapping":[{"binding_key":"0:O:0","address":"D1..M2"}]})", "mapping_conflict",
         "io_mapping requires unique binding_key and valid M/D address"},
        {"key twice", R"({"io_mapping":[{"binding_key":"0:O:0","address":"D1"},{"binding_key":"0:O:0","address":"D3"}]})",
         "mapping_conflict", "io_mapping requires unique binding_key and valid M/D address"},
        {"no such item", R"({"io_mapping":[{"binding_key":"0:O:5","address":"D1"}]})", "mapping_conflict",
         "binding_key is not a current mapping member"},
        {"auto not a flag", R"({"io_mapping":{"auto":1}})", "mapping_conflict", "io_mapping.auto must be a boolean"},
        {"state below the map start", R"({"device_state":{"address":"M4999"}})", "mapping_conflict",
         "device_state.address must be empty or an M address >= M5000 (Fieldbus map start); omit address to leave "
         "unassigned"},
        {"unknown template", R"({"connections":[{"template_id":"nothing"}]})", "connection_template_not_found", nullptr},
        {"connections not a list", R"({"connections":{}})", "invalid_param", "connections must be an array"},
    };
    for (const auto &c : refused) {
        const QString before = config();
        const QJsonObject r = patch(c.value);
        EXPECT_EQ(r.value("error").toString().toStdString(), c.code) << c.what;
        if (c.message) {
            EXPECT_EQ(r.value("message").toString().toStdString(), c.message) << c.what;
        }
        EXPECT_EQ(config().toStdString(), before.toStdString()) << c.what;
    }

    // Small letters are accepted in addresses, and the text is stored as it was written rather
    // than in capitals.
    EXPECT_TRUE(patch(R"({"io_mapping":[{"binding_key":"0:O:0","address":"d100"},{"binding_key":"0:I:0","address":"d200..D201"}]})")
                    .value("ok").toBool());
    EXPECT_EQ(mapKeys(deviceElement(0)), (QStringList{"0:O:0=d100", "0:I:0=d200..D201"}));
    // An empty address with auto leaves the item to the automatic mapping.
    EXPECT_TRUE(patch(R"({"io_mapping":{"auto":true,"rows":[{"binding_key":"0:O:0","address":""},{"binding_key":"0:I:0","address":"D300"}]}})")
                    .value("ok").toBool());
    // The list replaces the earlier rows, so the old d100 is gone and the output gets D0 from the
    // automatic mapping. The input keeps the address given for it.
    EXPECT_EQ(mapKeys(deviceElement(0)), (QStringList{"0:O:0=D0", "0:I:0=D300"}));
    // An empty list removes the rows and does not start the automatic mapping.
    EXPECT_TRUE(patch(R"({"io_mapping":[]})").value("ok").toBool());
    EXPECT_EQ(mapKeys(deviceElement(0)), QStringList());

    // M5000 is the lowest address accepted. The empty object further down takes the assignment
    // away again, so leaving out the address is not the same as leaving out device_state.
    EXPECT_TRUE(patch(R"({"device_state":{"address":"M5000"}})").value("ok").toBool());
    EXPECT_EQ(widget->deviceFromRef("device:0")->deviceStateAddress, "M5000");
    EXPECT_TRUE(patch(R"({"device_state":{}})").value("ok").toBool());
    EXPECT_EQ(widget->deviceFromRef("device:0")->deviceStateAddress, "");

    // A connection named by another device's number is this device's connection of that key.
    EXPECT_TRUE(patch(QStringLiteral(R"({"connections":[{"element_id":"connection:7:%1"},{"element_id":"connection:0:%1"}]})")
                          .arg(connectionKey))
                    .value("ok").toBool());
    // Both entries carry the same key, and each one yields a connection of its own instead of
    // being merged.
    ASSERT_EQ(widget->deviceFromRef("device:0")->userConnections.size(), 2);
    // Two connections with one output and one input each make four rows.
    EXPECT_EQ(mapKeys(deviceElement(0)).size(), 4) << "both copies mapped anew";
    EXPECT_TRUE(patch(R"({"connections":[]})").value("ok").toBool());
    EXPECT_TRUE(widget->deviceFromRef("device:0")->userConnections.isEmpty());
    // Rows can't outlive the connections they point to, so they are removed together with them.
    EXPECT_EQ(mapKeys(deviceElement(0)), QStringList());
}

} // namespace

#include <ferrule/ai/EipAiDeviceOps.h>
#include <ferrule/model/EipConnectionOps.h>

namespace {

// Operations on a configuration document of their own, as the write runs them on its copy.
class AiDeviceOperations : public AiWriteFixture
{
protected:
    // Setting the content replaces the whole document, so nothing from an earlier case remains.
    void load(const QString &devices)
    {
        document.setContent(QStringLiteral("<EipConfig><Devices>%1</Devices></EipConfig>").arg(devices));
    }
    QString apply(const QString &request)
    {
        QString error;
        // The metadata is cleared first, so a hint found afterwards belongs to this operation and
        // not to an earlier one. The error text is returned as it is, and some of these texts
        // begin with an error code and a colon.
        metadata = QJsonObject();
        return eipAiApplyDeviceOperation(document, jsonOf(request), eipAiIndexEdsLibrary(eipAiScanEdsLibrary()), {},
                                         &error, &metadata)
                   ? QStringLiteral("ok")
                   : error;
    }
    // The values come in document order, and a device without the attribute gives an empty text,
    // so the length is the number of devices.
    QStringList devices(const char *attribute = "uniqueId") const
    {
        QStringList out;
        const QDomElement list = document.documentElement().firstChildElement("Devices");
        for (QDomElement d = list.firstChildElement("Device"); !d.isNull(); d = d.nextSiblingElement("Device"))
            out.append(d.attribute(QLatin1String(attribute)));
        return out;
    }
    // A QDomElement is a handle to the node and not a copy. An element fetched once therefore
    // shows later changes to the document.
    QDomElement device(const QString &id) const { return eipAiFindDevice(document, id); }

    QDomDocument document;
    QJsonObject metadata;
};

// The first pump carries a place in the lanes and two child elements that the requests do not
// mention, so that a replace can be checked for losing them.
const char kPumps[] = R"(<Device uniqueId="1" name="A" ip="1.1.1.1" edsPath="Acme/pump.eds" lane="1" slot="4">)"
                      R"(<DoReroDadidi><Tool a="1"/></DoReroDadidi><UserParameters p="2"/></Device>)"
                      R"(<Device uniqueId="2" name="B" ip="1.1.1.2" edsPath="Acme/pump.eds" lane="0" slot="1"/>)";

// A replace builds the device list from its entries in their order. Devices named by id are
// carried over, unnamed ones disappear, and entries that match no device become new ones.
TEST_F(AiDeviceOperations, ReplaceKeepsNamedDevicesAndNumbersNewOnes)
{
    // The @ stands for the pump's eds_key. The id is read as a number, so 012 becomes 12 and
    // collides with device:12 in the same list. New devices without an id continue after the
    // highest old number, giving 3 and 4 although devices 1 and 2 are dropped. In the refused
    // cases the document keeps devices 1 and 2.
    const struct
    {
        const char *what;
        const char *devicesJson;
        const char *result;
        QStringList ids;
    } cases[] = {
        {"empty list", "[]", "ok", {}},
        {"reorder", R"([{"element_id":"device:2"},{"element_id":"device:1"}])", "ok", {"2", "1"}},
        {"new by id", R"([{"element_id":"device:12","eds_key":"@"}])", "ok", {"12"}},
        {"padded id", R"([{"element_id":"device:012","eds_key":"@"}])", "ok", {"12"}},
        {"both", R"([{"element_id":"device:12","eds_key":"@"},{"element_id":"device:012","eds_key":"@"}])",
         "duplicate device element_id", {"1", "2"}},
        {"no ids", R"([{"eds_key":"@"},{"eds_key":"@"}])", "ok", {"3", "4"}},
        {"capital D", R"([{"element_id":"Device:3","eds_key":"@"}])", "invalid device element_id", {"1", "2"}},
        {"negative", R"([{"element_id":"device:-1","eds_key":"@"}])",
         "device element_id must contain a non-negative integer", {"1", "2"}},
        {"not an object", "[1]", "elements entries must be objects", {"1", "2"}},
    };
    for (const auto &c : cases) {
        load(kPumps);
        const QString list = QString::fromLatin1(c.devicesJson).replace("@", pumpKey);
        EXPECT_EQ(apply(QStringLiteral(R"({"operation":"replace","devices":%1})").arg(list)).toStdString(), c.result)
            << c.what;
        EXPECT_EQ(devices(), c.ids) << c.what;
    }
    load(kPumps);
    ASSERT_EQ(apply(R"({"operation":"replace","devices":[{"element_id":"device:2"},{"element_id":"device:1"}]})"), "ok");
    // Device 1 has moved to second place in the list but keeps its own lane, slot and child
    // elements.
    const QDomElement a = device("device:1");
    EXPECT_EQ(a.attribute("lane"), "1");
    EXPECT_EQ(a.attribute("slot"), "4");
    EXPECT_FALSE(a.firstChildElement("DoReroDadidi").firstChildElement("Tool").isNull());
    EXPECT_EQ(a.firstChildElement("UserParameters").attribute("p"), "2");
    load(kPumps);
    ASSERT_EQ(apply(QStringLiteral(R"({"operation":"replace","devices":[{"element_id":"device:2"},{"eds_key":"%1"}]})")
                        .arg(pumpKey)),
              "ok");
    // The two equal values have different sources. Device 2 keeps the slot 1 it had, and the new
    // device gets 1 from its position in the list.
    EXPECT_EQ(devices("slot"), (QStringList{"1", "1"})) << "a new device takes its position in the list as slot";
}

TEST_F(AiDeviceOperations, LocatorsOfPatchAddAndRemove)
{
    // The connection has the outputs a, b and c and no inputs, with rows for the second and third
    // output. So 0:O:1 is already taken, and 0:I:0 is no member at all.
    const QString withMapping = QStringLiteral(
        R"(<Device uniqueId="4" name="M" ip="1.1.1.4"><UserConnections><Connection elementId="k" o2tDsName="a,b,c"/>)"
        R"(</UserConnections><IoPlcMapping><Map key="0:O:1" address="D1"/><Map key="0:O:2" address="D2"/></IoPlcMapping>)"
        R"(</Device>)");
    // The same wrong id gives different messages by route: Device:3 is an unsupported locator in a
    // single patch, but a device that was not found inside a list. Removal by name respects letter
    // case, so m does not find M. A connection id with an empty key is refused for its form,
    // before it matters that there is no device 5. A null hint is not checked.
    const struct
    {
        const char *what;
        const char *request;
        const char *result;
        const char *hint;
    } cases[] = {
        {"single patch of Device:3", R"({"operation":"patch","element_id":"Device:3","value":{}})",
         "element_not_found: unsupported or missing patch element_id (expected device:N / connection:… / mapping:… from "
         "Read)",
         "patch requires a Read element_id. Device name alone is not a valid locator; use op=add_element to create a "
         "new device."},
        {"elements patch of Device:3", R"({"operation":"patch","devices":[{"element_id":"Device:3"}]})",
         "element_not_found: device element_id not found: Device:3",
         "Read PLC_x/plugins/EthernetIP_Master again and reuse the returned element_id (device:N). Do not invent ids "
         "or locate by name."},
        {"elements patch of a connection", R"({"operation":"patch","devices":[{"element_id":"connection:4:k"}]})",
         "element_not_found: device element_id not found: connection:4:k", nullptr},
        {"elements patch without id", R"({"operation":"patch","devices":[{"name":"x"}]})",
         "element_not_found: patch elements entry missing element_id (name alone is not a valid device locator)",
         nullptr},
        {"unknown connection", R"({"operation":"patch","element_id":"connection:4:zz","value":{}})",
         "element_not_found: connection element_id not found: connection:4:zz",
         "Read the device and reuse the returned connection element_id (connection:N:…). Do not invent connection ids."},
        {"short mapping id", R"({"operation":"patch","element_id":"mapping:4","value":{}})", "invalid mapping element_id",
         nullptr},
        {"unknown mapping", R"({"operation":"patch","element_id":"mapping:4:0:I:0","value":{}})",
         "element_not_found: mapping element_id not found: mapping:4:0:I:0", nullptr},
        {"bad mapping address", R"({"operation":"patch","element_id":"mapping:4:0:O:2","value":{"address":"X1"}})",
         "invalid mapping address", nullptr},
        {"connection without parent", R"({"operation":"add_element","element_type":"connection","value":{}})",
         "unsupported add_element target", nullptr},
        {"mapping of no member", R"({"operation":"add_element","element_type":"io_mapping","parent_element_id":"device:4","value":{"binding_key":"0:I:0","address":"D9"}})",
         "binding_key is not a current mapping member", nullptr},
        {"mapping twice", R"({"operation":"add_element","element_type":"io_mapping","parent_element_id":"device:4","value":{"binding_key":"0:O:1","address":"D9"}})",
         "duplicate io_mapping binding_key", nullptr},
        {"remove by other case", R"({"operation":"remove_element","_remove_name":"m"})",
         "remove_element element_id not found", nullptr},
        {"remove unknown device", R"({"operation":"remove_element","element_id":"device:9"})",
         "device element_id not found", nullptr},
        {"remove connection without key", R"({"operation":"remove_connection","element_id":"connection:5:"})",
         "invalid_param: invalid connection element_id", nullptr},
        {"remove unknown connection", R"({"operation":"remove_connection","element_id":"connection:4:q"})",
         "element_not_found: connection element_id not found", nullptr},
        {"add connection to nothing", R"({"operation":"add_connection","device_element_id":"device:9","template_id":"x"})",
         "element_not_found: device element_id not found", nullptr},
        {"another operation", R"({"operation":"clear"})",
         "operation must be replace, patch, add_element, or remove_element", nullptr},
    };
    for (const auto &c : cases) {
        // Each case starts from a fresh document, so none depends on what an earlier operation
        // did.
        load(withMapping);
        EXPECT_EQ(apply(QString::fromUtf8(c.request)).toStdString(), c.result) << c.what;
        if (c.hint) {
            EXPECT_EQ(metadata.value("hint").toString().toStdString(), c.hint) << c.what;
        }
    }

    // From here on the document is loaded once and the steps build on each other. Blanks around
    // the address are removed, while its small letter is kept.
    load(withMapping);
    ASSERT_EQ(apply(R"({"operation":"patch","element_id":"mapping:4:0:O:2","value":{"address":" d7 "}})"), "ok");
    EXPECT_EQ(mapKeys(device("device:4")), (QStringList{"0:O:1=D1", "0:O:2=d7"}));
    // An empty address clears the row's address but leaves the row in place. It takes a remove, as
    // in the next step, to drop the row.
    ASSERT_EQ(apply(R"({"operation":"patch","element_id":"mapping:4:0:O:2","value":{"address":""}})"), "ok");
    EXPECT_EQ(mapKeys(device("device:4")), (QStringList{"0:O:1=D1", "0:O:2="}));
    ASSERT_EQ(apply(R"({"operation":"remove_element","element_id":"mapping:4:0:O:1"})"), "ok");
    EXPECT_EQ(mapKeys(device("device:4")), (QStringList{"0:O:2="}));
    ASSERT_EQ(apply(R"({"operation":"remove_element","_remove_name":"M"})"), "ok");
    EXPECT_EQ(devices(), QStringList());

    // A new device goes after devices 0, 3 and 7.
    load(R"(<Device uniqueId="0"/><Device uniqueId="3"/><Device uniqueId="x7"/><Device uniqueId="7"/>)");
    // The new number is one above the highest usable id, so 7 leads to 8. The id x7 is not a
    // number and does not count, and the device:1 asked for in the value is not used.
    ASSERT_EQ(apply(QStringLiteral(R"({"operation":"add_element","element_type":"device","value":{"eds_key":"%1","element_id":"device:1"}})")
                        .arg(pumpKey)),
              "ok");
    const QDomElement added = device("device:8");
    ASSERT_FALSE(added.isNull());
    EXPECT_EQ(added.attribute("lane"), "0");
    // Four device elements were there before, so the new one gets slot 4, counting from 0.
    EXPECT_EQ(added.attribute("slot"), "4");
}

// Follows a connection from its template to its removal, first with an id of its own and then with
// its position as the id.
TEST_F(AiDeviceOperations, ConnectionsFromTemplates)
{
    load(R"(<Device uniqueId="1" name="P" ip="1.1.1.1" edsPath="Acme/pump.eds"/><Device uniqueId="2" name="Bare" ip="1.1.1.2"/>)");
    // This item is not part of the document. It serves to work out the template id from the same
    // EDS file that device 1 names.
    EipDeviceItem pump("p", "1.1.1.1");
    pump.setEdsFile(root + "/Acme/pump.eds");
    const QList<EipConnectionTemplate> templates = eipAiConnectionTemplates(&pump);
    ASSERT_EQ(templates.size(), 1);
    // The last placeholder takes either nothing or an overrides member that brings its own leading
    // comma.
    const QString add = QStringLiteral(R"({"operation":"add_connection","device_element_id":"device:%1","template_id":"%2"%3})");
    // A name among the overrides does not make the operation fail, unlike timeout_ticks below.
    EXPECT_EQ(apply(add.arg(1).arg(templates.at(0).templateId, R"(,"overrides":{"o2t_rpi_us":20000,"name":"ignored"})")),
              "ok");
    // A template from the EDS can be used once per device, whereas the blank one may be added
    // repeatedly, as the loop below does with device 2.
    EXPECT_EQ(apply(add.arg(1).arg(templates.at(0).templateId, "")), "element_exists: connection already exists");
    // The connection already exists, but the reply names the override, so the overrides are
    // checked before the duplicate.
    EXPECT_EQ(apply(add.arg(1).arg(templates.at(0).templateId, R"(,"overrides":{"timeout_ticks":3})")),
              "invalid_param: timeout_ticks is not editable in the EIP Connection UI; omit it");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(apply(add.arg(2).arg("blank-exclusive-owner", "")), "ok") << "the blank template again and again";
    const QDomElement pumpDevice = device("device:1");
    const QDomElement connection = pumpDevice.firstChildElement("UserConnections").firstChildElement("Connection");
    EXPECT_EQ(connection.attribute("t2oRpiUs"), "20000") << "one RPI stands for both";
    // Adding the connection leaves this mark on the device, and the keys below follow from the
    // connection's data: one output and one input.
    EXPECT_EQ(pumpDevice.attribute("aiAutoMap"), "1");
    EXPECT_EQ(eipAiConnectionBindingKeys(pumpDevice), (QSet<QString>{"0:O:0", "0:I:0"}));

    const QString id = QStringLiteral("connection:1:%1").arg(connection.attribute("elementId"));
    EXPECT_EQ(apply(QStringLiteral(R"({"operation":"remove_connection","element_id":"%1"})").arg(id)), "ok");
    // The handle fetched before the removal still refers to the node in the document, so it shows
    // that the connection is gone.
    EXPECT_TRUE(pumpDevice.firstChildElement("UserConnections").firstChildElement("Connection").isNull());
    // Positions stand for connections without an id of their own.
    load(R"(<Device uniqueId="3"><UserConnections><Connection/><Connection/></UserConnections></Device>)");
    // Position 1 is the second of the two connections. After its removal only position 0 is left,
    // so the same id finds nothing. An id made from a position holds just until the list changes.
    EXPECT_EQ(apply(R"({"operation":"remove_element","element_id":"connection:3:1"})"), "ok");
    EXPECT_EQ(apply(R"({"operation":"remove_element","element_id":"connection:3:1"})"), "connection element_id not found");
}

} // namespace
