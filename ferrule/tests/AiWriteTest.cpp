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
        ASSERT_TRUE(addPump("P1", "10.0.0.1").value("ok").toBool());
        ASSERT_TRUE(addPump("P2", "10.0.0.2").value("ok").toBool());
    }
    struct Case
    {
        const char *what;
        QString request;
        const char *code; // empty: the write succeeds
        QString message;
        const char *hint = nullptr;
    };
    // Each case on its own; a refused one leaves the configuration as it was.
    void run(const std::vector<Case> &cases)
    {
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
            EXPECT_EQ(config().toStdString(), before.toStdString()) << c.what << ": a refused write changed the configuration";
        }
    }
    QString request(const QString &body) const { return QStringLiteral(R"({"schema_version":1,%1})").arg(body); }
    QString pumpElement(const QString &name, const QString &ip) const
    {
        return QStringLiteral(R"({"eds_key":"%1","name":"%2","general":{"ip":"%3"}})").arg(pumpKey, name, ip);
    }
};

const char kReadHint[] = "Read the EIP master and reuse the returned element_id (e.g. device:1 / connection:… / "
                         "mapping:…). name alone is not a valid locator for patch; use op=add_element to create a "
                         "new device.";

TEST_F(AiWrite, EnvelopeOwnershipAndValidation)
{
    twoPumps();
    const QString ip = QStringLiteral("general.ip must be a canonical IPv4 address");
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
    const auto validate = [](const QString &devices, const EipEdsLibraryIndex &index) {
        QDomDocument doc;
        doc.setContent(QStringLiteral("<EipConfig><Devices>%1</Devices></EipConfig>").arg(devices));
        QString message;
        return eipAiValidateConfig(doc, index, &message) ? QStringLiteral("ok") : message;
    };
    const QString twoConnections = QStringLiteral(
        R"(<Device name="a" ip="1.1.1.1" edsPath=""><UserConnections><Connection t2oDsName="x"/>)"
        R"(<Connection o2tDsName="" t2oDsName="y,z"/></UserConnections><IoPlcMapping><Map key="%1"/></IoPlcMapping></Device>)");
    EXPECT_EQ(validate(twoConnections.arg("1:I:0"), library), "ok");
    EXPECT_EQ(validate(twoConnections.arg("1:I:1"), library), "ok");
    EXPECT_EQ(validate(twoConnections.arg("2:O:0"), library),
              "io_mapping binding_key does not reference current connection data");
    EXPECT_EQ(validate(R"(<Device name="a" ip="1.1.1.1" edsPath="Acme/./PUMP.eds"/>)", library), "ok");
    EXPECT_EQ(validate(R"(<Device name="a" ip="1.1.1.1" edsPath="Acme/pump.eds"/>)", {}),
              "EDS catalog/version was not found in the system library");
    EXPECT_EQ(validate(R"(<Device name=" " ip="1.1.1.1"/>)", library), "device name is required");
    EXPECT_EQ(eipAiClassifyError("EDS catalog/version was not found in the system library"), "eds_not_found");
    EXPECT_EQ(eipAiClassifyError("io_mapping binding_key does not reference current connection data"),
              "mapping_conflict");
    EXPECT_EQ(eipAiClassifyError("device name is required"), "invalid_param");
    EXPECT_EQ(eipAiIntersectIds({"a", "b", "c"}, {"c", "x", "a", "c"}), (QStringList{"c", "a"}));
}

TEST_F(AiWrite, AFailedValidationOfTheCopyCarriesNoHint)
{
    ASSERT_TRUE(addPump("P1", "10.0.0.1").value("ok").toBool());
    // The device's EDS leaves the library behind the configuration's back: the copy then names an unknown file.
    QFile::remove(root + "/Acme/pump.eds");
    const QString before = config();
    const QJsonObject r = write(request(R"("mode":"patch","element_id":"device:0","value":{"name":"P2"})"));
    EXPECT_EQ(r.value("error").toString(), "eds_not_found");
    EXPECT_EQ(r.value("message").toString(), "EDS catalog/version was not found in the system library");
    EXPECT_EQ(r.value("hint").toString(), "");
    EXPECT_EQ(config().toStdString(), before.toStdString());
}

} // namespace
