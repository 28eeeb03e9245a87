#include <ferrule/model/EipConnection.h>
#include <ferrule/model/EipDeviceItem.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<EipEdsParam> param(const QString &defaultValue, const QString &max = QString(), int sizeBytes = 0)
{
    auto p = std::make_unique<EipEdsParam>();
    p->DefaultValue = defaultValue;
    p->MaxValue = max;
    p->SizeBytes = sizeBytes;
    return p;
}

EipConnection connectionWithEveryParam()
{
    EipConnection c;
    c.name = "Exclusive Owner";
    c.o2tAssembly = param("assem100");
    c.t2oAssembly = param("assem101");
    c.o2tRpiParam = param("10000");
    c.o2tSizeParam = param("4");
    c.t2oRpiParam = param("20000");
    c.t2oSizeParam = param("8");
    c.proxyConfigParam = param("0");
    c.targetConfigParam = param("2");
    return c;
}

int paramCount(const EipConnection &c)
{
    int n = 0;
    for (const auto *p : {&c.o2tAssembly, &c.t2oAssembly, &c.o2tRpiParam, &c.o2tSizeParam, &c.t2oRpiParam,
                          &c.t2oSizeParam, &c.proxyConfigParam, &c.targetConfigParam})
        n += *p ? 1 : 0;
    return n;
}

TEST(EipConnectionModel, CopiesOwnTheirParametersAndMovesTakeThem)
{
    EipConnection copy;
    {
        auto source = std::make_unique<EipConnection>(connectionWithEveryParam());
        source->o2tAsmAiRowIds = QStringList{"a"};
        copy = *source;
        EXPECT_NE(copy.o2tRpiParam.get(), source->o2tRpiParam.get());
    }
    EXPECT_EQ(paramCount(copy), 8);
    EXPECT_EQ(copy.effectiveO2tRpi(), 10000u);
    EXPECT_EQ(copy.effectiveT2oSize(), 8);
    EXPECT_EQ(copy.o2tAsmAiRowIds, QStringList{"a"});

    EipConnection moved(std::move(copy));
    EXPECT_EQ(paramCount(moved), 8);
    EXPECT_EQ(paramCount(copy), 0);
    EXPECT_TRUE(copy.o2tAsmAiRowIds.isEmpty());

    EipConnection assigned;
    assigned.o2tRpiParam = param("1");
    assigned = std::move(moved);
    EXPECT_EQ(assigned.effectiveO2tRpi(), 10000u);
    EXPECT_EQ(paramCount(moved), 0);
}

TEST(EipConnectionModel, EffectiveValues)
{
    struct Case
    {
        const char *what;
        std::unique_ptr<EipEdsParam> rpi;
        int override;
        quint32 rpiResult;
    };
    Case cases[] = {{"no parameter", nullptr, -1, 0},
                    {"not a number", param("fast"), -1, 0},
                    {"above 32 bits", param("5000000000"), -1, 4294967295u},
                    {"plain", param("2500"), -1, 2500},
                    {"override wins", param("2500"), 0, 0}};
    for (Case &c : cases) {
        EipConnection conn;
        conn.o2tRpiParam = std::move(c.rpi);
        conn.o2tRpiUs = c.override;
        EXPECT_EQ(conn.effectiveO2tRpi(), c.rpiResult) << c.what;
    }

    struct SizeCase
    {
        const char *what;
        std::unique_ptr<EipEdsParam> p;
        int expected;
    };
    SizeCase sizes[] = {{"missing", nullptr, 0},
                        {"default above 0", param("6", "100", 2), 6},
                        {"open maximum takes the size", param("6", "2147483647", 2), 2},
                        {"open maximum without size", param("6", "4294967295", 0), 6},
                        {"unreadable default", param("x", "", 0), 0}};
    for (SizeCase &c : sizes)
        EXPECT_EQ(EipEdsParam::effectiveValue(c.p.get()), c.expected) << c.what;
}

TEST(EipConnectionModel, AssemblyRowIdsFollowTheMemberNames)
{
    EipDeviceItem device("d", "192.168.0.10");
    EipConnection three;
    three.o2tAssembly = param("");
    three.o2tAssembly->Name = "a,,b";
    EipConnection none;
    none.t2oAssembly = param("");
    none.t2oAsmAiRowIds = QStringList{"x", "y"};
    EipConnection kept;
    kept.elementId = "e1";
    kept.t2oAssembly = param("");
    kept.t2oAssembly->Name = "in1,in2";
    kept.t2oAsmAiRowIds = QStringList{"r1", "r2", "r3"};
    eipEnsureAssemblyRowIds(&device, {three, none, kept});

    ASSERT_EQ(device.userConnections.size(), 3);
    EXPECT_EQ(device.userConnections.at(0).o2tAsmAiRowIds.size(), 3);
    EXPECT_FALSE(device.userConnections.at(0).elementId.isEmpty());
    EXPECT_FALSE(device.userConnections.at(0).o2tAsmAiRowIds.at(0).contains('{'));
    EXPECT_TRUE(device.userConnections.at(1).t2oAsmAiRowIds.isEmpty());
    EXPECT_EQ(device.userConnections.at(2).elementId, "e1");
    EXPECT_EQ(device.userConnections.at(2).t2oAsmAiRowIds, (QStringList{"r1", "r2"}));

    const QList<EipConnection> before = device.userConnections;
    eipEnsureAssemblyRowIds(&device, before);
    EXPECT_EQ(device.userConnections.at(0).o2tAsmAiRowIds, before.at(0).o2tAsmAiRowIds);
    EXPECT_EQ(device.userConnections.at(0).elementId, before.at(0).elementId);
}

TEST(EipConnectionModel, MemberBits)
{
    struct Case
    {
        const char *sizes;
        const char *types;
        int sizeBytes;
        int index;
        int expected;
    };
    const Case cases[] = {
        {"16,16,32", "", 0, 0, 16}, {"16,16,32", "", 0, 1, 16}, {"16,16,32", "", 0, 2, 32},
        {"16,16,32", "", 0, 3, 0},  {"2", "0xC7", 2, 0, 16},    {"2", "UINT,0xC7", 2, 0, 2},
        {"0,8", "", 0, 0, 0},       {"0,8", "0xC6", 1, 1, 8},   {"0,8", "0xC6", 8, 1, 64},
        {"2", "", 2, -1, 0},
    };
    for (const Case &c : cases) {
        EipEdsParam p;
        p.DataSizeRaw = c.sizes;
        p.DataType = c.types;
        p.SizeBytes = c.sizeBytes;
        EXPECT_EQ(p.memberBits(c.index), c.expected) << c.sizes << " / " << c.types << " member " << c.index;
    }
}

TEST(EipConnectionModel, ConnectionTypeBitsAndTemplateId)
{
    EXPECT_EQ(eipSetO2TConnectionType(0x70000, 2), 0x20000u);
    EXPECT_EQ(eipSetO2TConnectionType(0x12345, 1), 0x42345u);
    EXPECT_EQ(eipSetO2TConnectionType(0x0, 0), 0x10000u);
    EXPECT_EQ(eipSetT2OConnectionType(0x345678, 1), 0x445678u);
    EXPECT_EQ(eipSetT2OConnectionType(0x345678, 2), 0x245678u);

    EipConnection t = connectionWithEveryParam();
    t.path = "20 04 24 01";
    t.o2tConnectionKey = 1;
    t.t2oConnectionKey = 2;
    // sha256("3\nExclusive Owner\n20 04 24 01\n1\n2\n4\n8") computed by python3 hashlib.
    EXPECT_EQ(eipConnectionTemplateId(t, 3), "eip-connection-template:5f3988de5f37d7444983");
}

} // namespace
