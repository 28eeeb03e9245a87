#include "EipAiWriteFixture.h"

#include <ferrule/ai/EipAiMapping.h>

#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/fieldbushost/tests/Qv110Plc.h>

#include <thread>

using namespace eiptest;

namespace {

class AiCheckpoints : public AiWriteFixture
{
protected:
    void SetUp() override
    {
        AiWriteFixture::SetUp();
        service = std::make_unique<PLC_MapService>(qv110.plc.get());
        widget->mapService = service.get();
    }
    QStringList bindings() const
    {
        QStringList out;
        for (const FieldbusMapAllocatedBinding &b : service->bindings())
            out.append(QStringLiteral("%1|%2|%3=%4").arg(b.pluginId, b.instanceId, b.bindingKey, b.address));
        return out;
    }
    static QDomDocument documentOf(const QString &devices)
    {
        QDomDocument doc;
        doc.setContent(QStringLiteral("<EipConfig><Devices>%1</Devices></EipConfig>").arg(devices));
        return doc;
    }
    FieldbusAiCheckpoint checkpoint()
    {
        FieldbusAiCheckpoint c;
        EXPECT_TRUE(plugin.aiSaveCheckpoint(widget.get(), &c).ok);
        return c;
    }
    static QString statusText(const FieldbusAiStatus &s) { return s.ok ? QStringLiteral("ok") : s.errorCode + ": " + s.errorMessage; }

    Qv110Plc qv110;
    std::unique_ptr<PLC_MapService> service;
};

TEST_F(AiCheckpoints, BindingSyncAndVerification)
{
    RecordingMapService recording;
    recording.inner = service.get();
    widget->mapService = &recording;
    const QDomDocument blank = documentOf(
        R"(<Device uniqueId="1"><UserConnections><Connection o2tDsName="a"/></UserConnections>)"
        R"(<IoPlcMapping><Map key="0:O:0" address=" "/></IoPlcMapping></Device>)");
    QString error;
    EXPECT_TRUE(eipAiSyncBindings(widget.get(), blank, FieldbusMapRequest::Validate, &error));
    EXPECT_TRUE(recording.requests.isEmpty()) << "a blank address asks for nothing";
    EXPECT_FALSE(eipAiVerifyMappings(blank, blank, false, &error));
    EXPECT_EQ(error, "restored mapping contains empty address");

    const QDomDocument bound = documentOf(
        R"(<Device uniqueId="1"><UserConnections><Connection o2tDsName="a" t2oDsName="b,c" t2oDsDataType="UINT,BOOL"/></UserConnections>)"
        R"(<IoPlcMapping><Map key="0:O:0" address="D10"/><Map key="0:I:1" address="M3"/></IoPlcMapping>)"
        R"(<DeviceStateMap address="M4999"/></Device>)");
    EXPECT_TRUE(eipAiSyncBindings(widget.get(), bound, FieldbusMapRequest::Release, &error))
        << "nothing was bound: every release finds no binding";
    ASSERT_EQ(recording.requests.size(), 3);
    EXPECT_EQ(recording.requests.at(2).bindingKey, "deviceState");
    EXPECT_EQ(recording.requests.at(2).proposedAddress, "M4999") << "a release sends the address unchecked";
    EXPECT_EQ(recording.requests.at(0).pluginId, "Ethernetip 1");
    EXPECT_EQ(recording.requests.at(0).instanceId, widget->configInstanceId);
    recording.requests.clear();
    EXPECT_FALSE(eipAiSyncBindings(widget.get(), bound, FieldbusMapRequest::Validate, &error));
    EXPECT_EQ(error, "device_state.address must be empty or an M address >= M5000 (Fieldbus map start)");
    EXPECT_EQ(recording.keysOf(FieldbusMapRequest::Validate), (QStringList{"0:O:0", "0:I:1"}));
    EXPECT_TRUE(eipAiSyncBindings(widget.get(), bound, FieldbusMapRequest::Release, &error));

    const struct
    {
        const char *what;
        const char *actual;
        const char *message; // empty: they agree
        bool complete;
    } checks[] = {
        {"same", R"(<Device uniqueId="1"><IoPlcMapping><Map key="0:O:0" address="D10"/><Map key="0:I:1" address="M3"/></IoPlcMapping><DeviceStateMap address="M4999"/></Device>)", "", true},
        {"other device", R"(<Device uniqueId="2"/>)", "restored device id not found", false},
        {"other address", R"(<Device uniqueId="1"><IoPlcMapping><Map key="0:O:0" address="D11"/><Map key="0:I:1" address="M3"/></IoPlcMapping></Device>)", "restored mapping addresses differ", false},
        {"other state", R"(<Device uniqueId="1"><IoPlcMapping><Map key="0:O:0" address="D10"/><Map key="0:I:1" address="M3"/></IoPlcMapping></Device>)", "restored device-state mapping differs", false},
    };
    for (const auto &c : checks) {
        error.clear();
        EXPECT_EQ(eipAiVerifyMappings(bound, documentOf(QLatin1String(c.actual)), c.complete, &error), !*c.message) << c.what;
        EXPECT_EQ(error.toStdString(), c.message) << c.what;
    }
    QDomDocument autoMapped = bound.cloneNode(true).toDocument();
    autoMapped.documentElement().firstChildElement("Devices").firstChildElement("Device").setAttribute("aiAutoMap", 1);
    EXPECT_FALSE(eipAiVerifyMappings(autoMapped, bound, true, &error));
    EXPECT_EQ(error, "automatic mapping is incomplete") << "three items, two mapped";
}

TEST_F(AiCheckpoints, AutomaticMappingFromTheServiceAndLocally)
{
    RecordingMapService recording;
    int next = 100;
    recording.answer = [&next](const FieldbusMapRequest &, FieldbusMapReply &reply) {
        reply.ok = true;
        reply.address = QStringLiteral(" D%1 ").arg(next++);
    };
    widget->mapService = &recording;
    QDomDocument doc = documentOf(
        R"(<Device uniqueId="1" aiAutoMap="1"><UserConnections><Connection o2tDsName="a,b" t2oDsName="c,d,e"/></UserConnections>)"
        R"(<IoPlcMapping><Map key="0:I:1" address="D1"/></IoPlcMapping></Device><Device uniqueId="2"><UserConnections>)"
        R"(<Connection o2tDsName="x"/></UserConnections></Device>)");
    QString error;
    ASSERT_TRUE(eipAiAutoMap(widget.get(), doc, &error));
    EXPECT_EQ(recording.keysOf(FieldbusMapRequest::Allocate), (QStringList{"0:O:0", "0:O:1", "0:I:0", "0:I:2"}));
    EXPECT_EQ(mapKeys(doc.documentElement().firstChildElement("Devices").firstChildElement("Device")),
              (QStringList{"0:I:1=D1", "0:O:0=D100", "0:O:1=D101", "0:I:0=D102", "0:I:2=D103"}));
    recording.answer = [](const FieldbusMapRequest &, FieldbusMapReply &reply) { reply.message = "full"; };
    QDomDocument again = documentOf(
        R"(<Device uniqueId="1" aiAutoMap="1"><UserConnections><Connection o2tDsName="a"/></UserConnections></Device>)");
    EXPECT_FALSE(eipAiAutoMap(widget.get(), again, &error));
    EXPECT_EQ(error, "full");

    const QString local = QStringLiteral(
        R"(<Device uniqueId="%1" aiAutoMap="1"><UserConnections><Connection o2tDsName="a,b" o2tDsDataType="BOOL,BOOL")"
        R"( t2oDsName="c,w" t2oDsDataType="UINT,UDINT" t2oDsDataSizeRaw="16,32"/></UserConnections></Device>)");
    QDomDocument unserved = documentOf(local.arg(1) + local.arg(2));
    ASSERT_TRUE(eipAiAutoMap(nullptr, unserved, &error));
    const QDomElement first = unserved.documentElement().firstChildElement("Devices").firstChildElement("Device");
    const QStringList expected{"0:O:0=M0", "0:O:1=M1", "0:I:0=D0", "0:I:1=D1"};
    EXPECT_EQ(mapKeys(first), expected);
    EXPECT_EQ(mapKeys(first.nextSiblingElement("Device")), expected) << "each device counts on its own";
}

TEST_F(AiCheckpoints, CheckpointsRestoreTheConfigurationAndItsBindings)
{
    ASSERT_TRUE(addPump("P1", "10.0.0.1", R"(,"device_state":{"address":"M5000"})").value("ok").toBool());
    const QStringList boundBefore = bindings();
    ASSERT_EQ(boundBefore.size(), 3);
    const FieldbusAiCheckpoint saved = checkpoint();
    EXPECT_EQ(saved.abiVersion, 2);
    EXPECT_EQ(saved.instanceId, widget->configInstanceId);
    const QByteArray payload = saved.data;

    ASSERT_TRUE(addPump("P2", "10.0.0.2").value("ok").toBool());
    ASSERT_TRUE(write(R"({"schema_version":1,"mode":"patch","element_id":"device:0","value":{"device_state":{"address":"M5001"}}})")
                    .value("ok").toBool());
    EXPECT_EQ(statusText(plugin.aiRestoreCheckpoint(widget.get(), saved)), "ok");
    EXPECT_EQ(widget->allDeviceItems().size(), 1);
    EXPECT_EQ(widget->deviceFromRef("device:0")->deviceStateAddress, "M5000");
    EXPECT_EQ(bindings(), boundBefore);
    EXPECT_EQ(checkpoint().data, payload) << "the restored configuration gives the same checkpoint";

    const QString before = config();
    auto other = newWidget();
    FieldbusAiCheckpoint foreign;
    ASSERT_TRUE(plugin.aiSaveCheckpoint(other.get(), &foreign).ok);
    FieldbusAiCheckpoint notXml = saved, notOurs = saved, twice = saved;
    notXml.data = "not xml <";
    notOurs.data = "<Ferrule><Devices/></Ferrule>";
    twice.data = R"(<EipConfig><Devices><Device uniqueId="4" name="a" ip="1.1.1.1"/><Device uniqueId="4" name="b" ip="1.1.1.2"/></Devices></EipConfig>)";
    const struct
    {
        const char *what;
        FieldbusAiCheckpoint checkpoint;
        const char *status;
    } refused[] = {
        {"another widget's", foreign, "invalid_checkpoint: checkpoint ABI or config instance does not match"},
        {"not XML", notXml, "invalid_checkpoint: checkpoint payload is invalid"},
        {"not a bus", notOurs, "invalid_checkpoint: checkpoint payload is invalid"},
        {"a commit that fails", twice, "restore_failed: target contains an invalid or duplicate device element_id"},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(statusText(plugin.aiRestoreCheckpoint(widget.get(), c.checkpoint)).toStdString(), c.status) << c.what;
        EXPECT_EQ(config().toStdString(), before.toStdString()) << c.what;
        EXPECT_EQ(bindings(), boundBefore) << c.what;
    }
    EXPECT_EQ(statusText(plugin.aiSaveCheckpoint(widget.get(), nullptr)), "invalid_param: checkpoint output is null");
    QWidget stranger;
    EXPECT_EQ(statusText(plugin.aiRestoreCheckpoint(&stranger, saved)),
              "invalid_config_object: configObject is not an EipConfigWidget");
}

TEST_F(AiCheckpoints, ClearingReleasesEverything)
{
    FieldbusAiClearResult empty = plugin.aiClear(widget.get());
    EXPECT_TRUE(empty.ok && empty.cleared) << qPrintable(empty.errorMessage);

    ASSERT_TRUE(addPump("P1", "10.0.0.1", R"(,"device_state":{"address":"M5000"})").value("ok").toBool());
    ASSERT_FALSE(bindings().isEmpty());
    FieldbusAiClearResult offThread;
    std::thread([&] { offThread = plugin.aiClear(widget.get()); }).join();
    EXPECT_EQ(offThread.errorCode, "config_not_ready");
    EXPECT_EQ(offThread.errorMessage, "EIP AI delete must run on the config widget thread");
    EXPECT_EQ(widget->allDeviceItems().size(), 1);

    const FieldbusAiClearResult cleared = plugin.aiClear(widget.get());
    EXPECT_TRUE(cleared.ok && cleared.cleared) << qPrintable(cleared.errorMessage);
    EXPECT_TRUE(widget->allDeviceItems().isEmpty());
    EXPECT_EQ(bindings(), QStringList());
}

TEST_F(AiCheckpoints, AFailedCommitOrRebindingLeavesConfigurationAndBindings)
{
    ASSERT_TRUE(addPump("P1", "10.0.0.1").value("ok").toBool());
    ASSERT_TRUE(addPump("P2", "10.0.0.2").value("ok").toBool());
    const QString before = config();
    const QStringList boundBefore = bindings();
    ASSERT_EQ(boundBefore.size(), 4);

    // An address another holder owns.
    QJsonObject r;
    FieldbusMapReply reply;
    FieldbusMapRequest taken;
    taken.operation = FieldbusMapRequest::Validate;
    taken.pluginId = "Modbus 1";
    taken.instanceId = "x";
    taken.bindingKey = "k";
    taken.plcType = "UINT";
    taken.bitWidth = 16;
    taken.proposedAddress = "D700";
    ASSERT_TRUE(service->handle(taken, reply) && reply.ok);
    const QStringList withForeign = bindings();
    r = write(R"({"schema_version":1,"mode":"patch","element_id":"mapping:1:0:O:0","value":{"address":"D700"}})");
    EXPECT_EQ(r.value("error").toString(), "mapping_conflict");
    EXPECT_EQ(r.value("hint").toString(), "Choose non-overlapping M/D addresses or use io_mapping.auto=true.");
    EXPECT_EQ(config().toStdString(), before.toStdString());
    EXPECT_EQ(bindings(), withForeign);
}

TEST_F(AiCheckpoints, AnEmptiedAddressIsWrittenAndItsBindingReleased)
{
    ASSERT_TRUE(addPump("P1", "10.0.0.1").value("ok").toBool());
    const QStringList boundBefore = bindings();
    ASSERT_EQ(boundBefore.size(), 2);
    const QStringList outputBinding = boundBefore.filter(QStringLiteral("|0:O:0="));
    ASSERT_EQ(outputBinding.size(), 1) << boundBefore.join(' ').toStdString();
    const QString emptied = outputBinding.first().section(QLatin1Char('='), 1);
    QStringList boundAfter = boundBefore;
    boundAfter.removeAll(outputBinding.first());
    ASSERT_TRUE(config().contains(QStringLiteral("address=\"%1\"").arg(emptied)));

    const QJsonObject r =
        write(R"({"schema_version":1,"mode":"patch","element_id":"mapping:0:0:O:0","value":{"address":""}})");
    EXPECT_TRUE(r.value("ok").toBool()) << QJsonDocument(r).toJson().toStdString();
    EXPECT_FALSE(config().contains(QStringLiteral("address=\"%1\"").arg(emptied))) << config().toStdString();
    EXPECT_EQ(bindings(), boundAfter) << "the emptied address is free again, the other stays bound";
}

} // namespace
