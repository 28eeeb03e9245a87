#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/util/EipUtils.h>

#include <gtest/gtest.h>

namespace {

using namespace EipUtils;

QString roundTrip(const EipConnectionPath &p) { return pathBytesToText(buildConnectionPath(p)); }

TEST(EipPageUtil, ConnectionPaths)
{
    EipConnectionPath p;
    ASSERT_TRUE(parseConnectionPath("20 04 24 97 2C A0 2C 65", p));
    EXPECT_EQ(p.config.classId, 4u);
    EXPECT_EQ(p.config.id, 0x97u);
    EXPECT_EQ(p.o2t.id, 0xA0u);
    EXPECT_EQ(p.t2o.id, 0x65u);
    EXPECT_TRUE(p.hasO2t && p.hasT2o);
    EXPECT_EQ(roundTrip(p), "20 04 24 97 2C A0 2C 65");

    ASSERT_TRUE(parseConnectionPath("20 04 2c 96 2c 64", p));
    EXPECT_EQ(p.config.id, 0u);
    EXPECT_EQ(p.o2t.classId, 4u);
    EXPECT_EQ(p.o2t.id, 0x96u);
    EXPECT_EQ(p.t2o.id, 0x64u);
    EXPECT_EQ(roundTrip(p), "20 04 2C 96 2C 64");

    ASSERT_TRUE(parseConnectionPath("21 00 00 01 24 01", p));
    EXPECT_EQ(p.config.classId, 0x100u);
    EXPECT_FALSE(parseConnectionPath("21 01 00 01", p));
    EXPECT_FALSE(parseConnectionPath("", p));
    EXPECT_FALSE(parseConnectionPath("20 04", p));
    EXPECT_EQ(p.o2t.attributeId, 3);

    EipConnectionPath wide;
    wide.config = {4, 300, 3};
    wide.o2t = {4, 70000, 5};
    wide.hasT2o = false;
    EXPECT_EQ(roundTrip(wide), "20 04 25 00 2C 01 2E 00 70 11 01 00 30 05");
}

TEST(EipPageUtil, TypesAndBitLengths)
{
    const std::pair<const char *, const char *> names[] = {{"", "BYTE"},      {"bit", "BOOL"}, {"0xC7", "UINT"},
                                                           {"199", "UINT"},   {"0xE0", "0XE0"}, {"float", "FLOAT"},
                                                           {" dint ", "DINT"}};
    for (const auto &n : names)
        EXPECT_EQ(edsTypeToIecName(n.first), n.second) << n.first;
    EXPECT_EQ(iecTypeNames().size(), 15);
    EXPECT_EQ(iecTypeBits("lreal"), 64);
    EipEdsParam p;
    EXPECT_EQ(paramBitLength(p, "DINT"), 32);
    EXPECT_EQ(paramBitLength(p, "STRING"), 8);
    p.DataSizeRaw = "3";
    EXPECT_EQ(paramBitLength(p, "DINT"), 24);
    p.SizeBytes = 2;
    EXPECT_EQ(paramBitLength(p, "DINT"), 16);
}

TEST(EipPageUtil, AssemblyPayload)
{
    EipDeviceItem d("d", "1.2.3.4");
    EipEdsParam member;
    member.Name = "Status";
    member.HelpString = " status word ";
    d.edsParams["param5"] = member;
    d.edsAssemblies["assem100"] = {"Out", 100, 4, "Param5", 16};
    EipEdsParam ref;
    ref.DefaultValue = "Assem100";

    const auto four = assemblyPayloadVariables(&d, &ref, 4);
    ASSERT_EQ(four.size(), 2);
    EXPECT_EQ(four.at(0).name, "Status");
    EXPECT_EQ(four.at(0).dataType, "UINT");
    EXPECT_EQ(four.at(0).bitLength, 16);
    EXPECT_EQ(four.at(0).comment, "status word");
    EXPECT_EQ(four.at(1).name, "Out_Param1");
    EXPECT_EQ(four.at(1).dataType, "BYTE");
    EXPECT_EQ(four.at(1).bitLength, 16);
    const auto two = assemblyPayloadVariables(&d, &ref, 2);
    ASSERT_EQ(two.size(), 1);
    EXPECT_EQ(two.at(0).bitLength, 16);
    ref.Name = "named";
    EXPECT_TRUE(assemblyPayloadVariables(&d, &ref, 4).isEmpty());

    EipEdsParam bare;
    bare.DefaultValue = "assem100";
    EipEdsParam buffer;
    EXPECT_EQ(resolveAssemblyParam(&d, &bare, nullptr, &buffer), &buffer);
    EXPECT_EQ(buffer.Name, "Status");
    bare.DefaultValue = "assem9";
    EipEdsParam fallback;
    EXPECT_EQ(resolveAssemblyParam(&d, &bare, &fallback, &buffer), &fallback);
}

TEST(EipPageUtil, DeviceStateAddress)
{
    const struct
    {
        const char *text;
        bool ok;
        const char *error;
    } cases[] = {{"", true, ""},
                 {"---", true, ""},
                 {"M5000", true, ""},
                 {"m 6000", true, ""},
                 {"M4999", false, "Device state address must be M5000 or higher (Fieldbus M region start)."},
                 {"D100", false, "Device state address must be empty or an M address (e.g. M5000)."}};
    for (const auto &c : cases) {
        QString error;
        EXPECT_EQ(checkDeviceStateAddress(c.text, 5000, &error), c.ok) << c.text;
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.text;
    }
}

} // namespace
