// The address schema files of the installation, one per driver family.

#include "TestJson.h"

#include <tavrel/model/HmiModel.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

namespace {

// Takes the bare file name of a schema. The folder is fixed at compile time through the source
// directory macro, so the test reads the source tree.
HmiAddressSchema installed(const char *family)
{
    return hmiLoadAddressSchema(QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/hmi/address-schemas/")
                                + QString::fromUtf8(family) + QStringLiteral(".json"));
}

} // namespace

TEST(InstalledSchemas, EveryFileLoadsWithDistinctPrefixes)
{
    const QDir dir(QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/hmi/address-schemas"));
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files);
    // The list must match exactly, so a schema file added to the folder has to be added here too.
    // QDir sorts by name by default, and "-" sorts before ".", which puts melsec-fx.json ahead of
    // melsec.json.
    EXPECT_EQ(files, (QStringList{"melsec-fx.json", "melsec.json", "modbus.json", "omron.json", "s7.json"}));
    for (const QString &file : files) {
        const HmiAddressSchema schema = hmiLoadAddressSchema(dir.filePath(file));
        EXPECT_TRUE(schema.isValid()) << qPrintable(file);
        EXPECT_FALSE(schema.family.isEmpty()) << qPrintable(file);
        QSet<QString> prefixes;
        for (const HmiAddressArea &area : schema.areas) {
            // Prefixes are compared in upper case because addresses are matched that way too: two
            // areas differing only in case would make an address ambiguous.
            EXPECT_FALSE(prefixes.contains(area.prefix.toUpper())) << qPrintable(file + " " + area.prefix);
            prefixes.insert(area.prefix.toUpper());
        }
    }
}

TEST(InstalledSchemas, FamilyAddressesSplitIntoTheirAreas)
{
    struct Case
    {
        const char *family, *address, *area, *offset;
        // -1 stands for an address without a bit part.
        int bit;
        const char *type;
        bool accepted;
    };
    // Whether a type is accepted depends on the area alone, as the bit is not passed to that
    // check: D takes BOOL, while HR and MW refuse it.
    const Case cases[] = {
        {"modbus", "HR:40", "HR", "40", -1, "INT", true},
        {"modbus", "coil:3", "COIL", "3", -1, "BOOL", true},
        {"modbus", "HR:40", "HR", "40", -1, "BOOL", false},
        {"melsec", "D100.3", "D", "100", 3, "BOOL", true},
        {"melsec", "ZR1000", "ZR", "1000", -1, "INT", true},
        {"melsec", "SM400", "SM", "400", -1, "BOOL", true},
        {"melsec-fx", "X17", "X", "17", -1, "BOOL", true},
        {"omron", "CIO0.15", "CIO", "0", 15, "BOOL", true},
        {"omron", "DM100", "DM", "100", -1, "REAL", true},
        {"s7", "MW10", "MW", "10", -1, "INT", true},
        {"s7", "M10.2", "M", "10", 2, "BOOL", true},
        {"s7", "MW10", "MW", "10", -1, "BOOL", false},
    };
    for (const Case &c : cases) {
        const HmiAddressSchema schema = installed(c.family);
        QString area, offset;
        // Starts at a value that no row expects, so a split that leaves the bit untouched fails
        // the comparison.
        int bit = -9;
        ASSERT_TRUE(hmiSplitDeviceAddress(QString::fromUtf8(c.address), schema, &area, &offset, &bit))
            << c.family << " " << c.address;
        EXPECT_EQ(area, QString::fromUtf8(c.area)) << c.address;
        EXPECT_EQ(offset, QString::fromUtf8(c.offset)) << c.address;
        EXPECT_EQ(bit, c.bit) << c.address;
        const HmiAddressArea *found = schema.findArea(area);
        // The next check dereferences the pointer, so a missing area must end the test here.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(hmiAddressAreaMatchesTagType(*found, QString::fromUtf8(c.type)), c.accepted)
            << c.address << " " << c.type;
        // Addresses without a bit must also survive being put together again. Both sides are
        // raised to upper case because "coil:3" splits into the area "COIL" and would come back as
        // "COIL:3".
        if (c.bit < 0) {
            EXPECT_EQ(Hmi::composeDeviceAddress(area, offset, bit, schema.addressJoiner).toUpper(),
                      QString::fromUtf8(c.address).toUpper());
        }
    }
}
