#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include "EipTestDevices.h"

#include <ferrule/pages/EipIoMapping.h>

#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/fieldbushost/tests/Qv110Plc.h>

#include <QGraphicsScene>

#include <gtest/gtest.h>

#include <memory>

namespace {

using eiptest::assembly;
using eiptest::connection;

TEST(EipMapping, RowsAndTheirKeys)
{
    EipDeviceItem d("d", "192.168.0.10");
    d.userConnections.append(connection(4, assembly("run,speed", "BOOL,INT", "1,16"), 6,
                                        assembly("state,,level", "BOOL,WORD,float", "1,16,32")));
    d.userConnections.append(connection(0, assembly("x", "INT", "16"), 2, assembly("", "", "")));
    const QVector<EipIoMapRow> rows = collectMappingRows(&d);
    QStringList described;
    for (const EipIoMapRow &r : rows)
        described.append(r.key + "=" + r.type + "/" + r.bitWidth);
    EXPECT_EQ(described, (QStringList{"0:O:0=BOOL/1", "0:O:1=INT/16", "0:I:0=BOOL/1", "0:I:1=UINT/16",
                                      "0:I:2=REAL/32", "1:I:0=UINT/16"}));
    EXPECT_EQ(mappingRowPairs(&d).size(), 6);

    // A keep-mode sync drops the keys of a direction of size 0.
    d.ioPlcMapping.insert("1:O:0", "D500");
    d.ioPlcMapping.insert("0:I:2", "D3");
    syncDeviceMapping(nullptr, &d, 0);
    EXPECT_FALSE(d.ioPlcMapping.contains("1:O:0"));
    EXPECT_EQ(d.ioPlcMapping.value("0:O:0"), "M0");
    EXPECT_EQ(d.ioPlcMapping.value("0:O:1"), "D0");
    EXPECT_EQ(d.ioPlcMapping.value("0:I:0"), "M1");
    EXPECT_EQ(d.ioPlcMapping.value("0:I:1"), "D1");
    EXPECT_EQ(d.ioPlcMapping.value("0:I:2"), "D2..D3") << "a one-word D3 cannot hold a REAL";
    EXPECT_EQ(d.ioPlcMapping.value("1:I:0"), "D4");

    d.deviceStateAddress = "M100";
    syncDeviceMapping(nullptr, &d, 0);
    EXPECT_TRUE(d.deviceStateAddress.isEmpty()) << "below the fieldbus M region";
    EXPECT_EQ(d.ioPlcMapping.value("0:O:0"), "M0");
}

TEST(EipMapping, AddressRulesAndLocalAllocation)
{
    EXPECT_EQ(normalizeIecTypeName("float"), "REAL");
    EXPECT_EQ(normalizeIecTypeName(" word "), "UINT");
    EXPECT_EQ(normalizeIecTypeName("String"), "String");
    EXPECT_EQ(normalizeIecTypeName(""), "UINT");
    EXPECT_EQ(wordsForType("INT", "32"), 2);
    EXPECT_EQ(wordsForType("ODD", "40"), 3);
    EXPECT_EQ(wordsForType("ODD", "x"), 1);
    EXPECT_EQ(wordsForType("BOOL", "64"), 0);
    const struct
    {
        const char *text;
        bool ok;
        EipPlcAddress::Region region;
        int start, end;
    } addresses[] = {{"d5..d5", true, EipPlcAddress::D, 5, 5}, {"D10 .. D11", true, EipPlcAddress::D, 10, 11},
                     {"m 12", true, EipPlcAddress::M, 12, 12},  {"D5..D4", false, EipPlcAddress::None, 0, 0},
                     {"D10..11", false, EipPlcAddress::None, 0, 0}, {"M1..M2", false, EipPlcAddress::None, 0, 0},
                     {"X0", false, EipPlcAddress::None, 0, 0}};
    for (const auto &a : addresses) {
        EipPlcAddress out;
        ASSERT_EQ(parsePlcAddress(a.text, out), a.ok) << a.text;
        if (a.ok) {
            EXPECT_EQ(out.region, a.region) << a.text;
            EXPECT_EQ(out.start, a.start) << a.text;
            EXPECT_EQ(out.end, a.end) << a.text;
        }
    }
    EipAddressCursor cursor;
    cursor.nextD = 8191;
    EXPECT_TRUE(allocateLocalAddress("REAL", "32", cursor).isEmpty());
    EXPECT_EQ(allocateLocalAddress("INT", "16", cursor), "D8191");

    // A gap between kept one-word rows gets the next address after them.
    EipDeviceItem d("d", "1.2.3.4");
    d.userConnections.append(connection(6, assembly("a,b,c", "INT,INT,INT", "16,16,16"), 0, nullptr));
    d.ioPlcMapping = {{"0:O:0", "D0"}, {"0:O:2", "D2"}};
    d.deviceStateAddress = "M5000";
    syncDeviceMapping(nullptr, &d, 0);
    EXPECT_EQ(d.ioPlcMapping.value("0:O:0"), "D0");
    EXPECT_EQ(d.ioPlcMapping.value("0:O:1"), "D3");
    EXPECT_EQ(d.ioPlcMapping.value("0:O:2"), "D2");
    EXPECT_EQ(d.deviceStateAddress, "M5000");

    syncDeviceMapping(nullptr, &d, 1);
    EXPECT_EQ(d.ioPlcMapping.value("0:O:1"), "D1");
}

// A QV110 with its own map service, and a bus editor bound to it.
class EipMappingService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qv110 = std::make_unique<Qv110Plc>();
        plc = qv110->plc.get();
        service = std::make_unique<PLC_MapService>(plc);
        widget = std::make_unique<EipConfigWidget>();
        widget->mapService = service.get();
    }
    void TearDown() override
    {
        widget.reset();
        service.reset();
        qv110.reset();
    }
    EipDeviceItem *addDevice(int id)
    {
        auto *d = new EipDeviceItem("d", "192.168.0.10");
        d->uniqueId = id;
        d->userConnections.append(connection(4, assembly("run,speed", "BOOL,INT", "1,16"), 4,
                                             assembly("level", "REAL", "32")));
        widget->scene->addItem(d);
        widget->attachDeviceItem(d);
        return d;
    }
    std::unique_ptr<Qv110Plc> qv110;
    PLC *plc = nullptr;
    std::unique_ptr<PLC_MapService> service;
    std::unique_ptr<EipConfigWidget> widget;
};

TEST_F(EipMappingService, RowsAreBoundThroughTheServiceAndReleasedWithTheDevice)
{
    EipDeviceItem *d = addDevice(3);
    syncDeviceMapping(nullptr, d, 0);
    EXPECT_EQ(d->ioPlcMapping.value("0:O:0"), QStringLiteral("M%1").arg(plc->mapMStart));
    EXPECT_EQ(d->ioPlcMapping.value("0:O:1"), QStringLiteral("D%1").arg(plc->mapDStart));
    EXPECT_EQ(d->ioPlcMapping.value("0:I:0"), QStringLiteral("D%1..D%2").arg(plc->mapDStart + 1).arg(plc->mapDStart + 2));
    const QList<FieldbusMapAllocatedBinding> bindings = service->bindings();
    ASSERT_EQ(bindings.size(), 3);
    for (const FieldbusMapAllocatedBinding &b : bindings) {
        EXPECT_EQ(b.pluginId, "Ethernetip 3");
        EXPECT_EQ(b.instanceId, widget->configInstanceId);
    }

    // An accepted entry keeps its own spelling.
    d->ioPlcMapping.insert("0:O:1", QStringLiteral("d %1").arg(plc->mapDStart));
    syncDeviceMapping(nullptr, d, 0);
    EXPECT_EQ(d->ioPlcMapping.value("0:O:1"), QStringLiteral("d %1").arg(plc->mapDStart));
    EXPECT_EQ(service->bindings().size(), 3);

    // A second device never gets the first one's addresses.
    EipDeviceItem *other = addDevice(4);
    syncDeviceMapping(nullptr, other, 0);
    EXPECT_EQ(other->ioPlcMapping.value("0:O:0"), QStringLiteral("M%1").arg(plc->mapMStart + 1));
    EXPECT_EQ(service->bindings().size(), 6);

    delete d;
    EXPECT_EQ(service->bindings().size(), 3);
    for (const FieldbusMapAllocatedBinding &b : service->bindings())
        EXPECT_EQ(b.pluginId, "Ethernetip 4");
}

} // namespace
