/*
 * Adds, finds and removes connections on a device through the model functions, with no widgets
 * involved. Templates come from the device: a single built-in owner when it has no EDS, otherwise
 * the connections of that EDS. Failures return false with a code and a message, which the tests
 * join with a bar to compare both at once. A picked assembly reaches the path in two steps, first
 * the choice and then the rewrite.
 */
#include "EipTestDevices.h"

#include <ferrule/model/EipConnectionOps.h>
#include <ferrule/model/EipDeviceItem.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

EipConnection edsConnection(const QString &name, const QString &path)
{
    EipConnection c;
    c.name = name;
    c.path = path;
    return c;
}

TEST(EipConnectionOps, BlankExclusiveOwnersAreAddedUnderTheirOwnNames)
{
    EipDeviceItem d("d", "10.0.0.1");
    const QList<EipConnectionTemplate> templates = eipAiConnectionTemplates(&d);
    ASSERT_EQ(templates.size(), 1);
    EXPECT_EQ(templates.first().templateId, "blank-exclusive-owner");
    EXPECT_EQ(eipAiDescribeConnectionTemplates(templates),
              "Available connection templates: Exclusive Owner (blank-exclusive-owner)");
    // Attached before the first add, so the count of 3 stands for one signal per add.
    QSignalSpy topology(&d, &EipDeviceItem::ioMappingTopologyChanged);
    for (int i = 0; i < 3; ++i) {
        // Reset in each round, so a call that leaves it unset fails the check.
        int position = -1;
        ASSERT_TRUE(eipAddConnectionFromTemplate(&d, "blank-exclusive-owner", &position));
        EXPECT_EQ(position, i);
    }
    EXPECT_EQ(topology.count(), 3);
    QStringList names, ids;
    for (const EipConnection &c : d.userConnections) {
        names.append(c.name);
        ids.append(c.elementId);
        // 0x5 is bits 0 and 2, fixed size in both directions, and 0x00440000 makes both point to
        // point.
        EXPECT_EQ(c.t2oConnectionKey, 0x00440005u);
        EXPECT_EQ(c.o2tRpiUs, 10000);
    }
    EXPECT_EQ(names, (QStringList{"Exclusive Owner", "Exclusive Owner 2", "Exclusive Owner 3"}));
    // removeDuplicates returns how many strings it dropped, so 0 means the three ids differ. 36 is
    // the length of a UUID written without braces.
    EXPECT_EQ(ids.removeDuplicates(), 0);
    EXPECT_EQ(ids.first().size(), 36);

    // The AI form of an id and the bare id remove the same connection.
    int removed = -1;
    ASSERT_TRUE(eipRemoveConnection(&d, "conn:" + ids.at(1), &removed));
    EXPECT_EQ(removed, 1);
    QString code, message;
    EXPECT_FALSE(eipRemoveConnection(&d, ids.at(1), &removed, &code, &message));
    EXPECT_EQ(code + "|" + message, "element_not_found|Connection element_id was not found");
    EXPECT_FALSE(eipAddConnectionFromTemplate(nullptr, "blank-exclusive-owner", &removed, &code, &message));
    EXPECT_EQ(code + "|" + message, "element_not_found|Device was not found");
}

TEST(EipConnectionOps, EdsTemplatesResolveByIdOrNameAndAreAddedOnce)
{
    EipDeviceItem d("d", "10.0.0.1");
    d.edsPath = "/nowhere/d.eds";
    EXPECT_TRUE(eipAiConnectionTemplates(&d).isEmpty()) << "an EDS without connections offers none";
    QString code, message, hint;
    EXPECT_FALSE(eipAiResolveConnectionTemplate(&d, QString(), "x", nullptr, &code, &message, &hint));
    EXPECT_EQ(code, "connection_template_not_found");
    EXPECT_EQ(hint, "Available connection templates: ");

    d.connectionTemplates = {edsConnection("Owner", "20 04 24 01 2C 64 2C 65"),
                             edsConnection("OWNER", "20 04 24 01 2C 66 2C 65")};
    const QList<EipConnectionTemplate> templates = eipAiConnectionTemplates(&d);
    ASSERT_EQ(templates.size(), 2);
    EXPECT_NE(templates.at(0).templateId, templates.at(1).templateId);
    // Names match without regard to case, so "owner" fits both records and neither is picked. The
    // ids stay distinct and still reach the second one.
    EXPECT_FALSE(eipAiResolveConnectionTemplate(&d, QString(), "owner", nullptr, &code, &message));
    EXPECT_EQ(code + "|" + message, "connection_template_ambiguous|Connection template name is ambiguous");
    EipConnectionTemplate found;
    ASSERT_TRUE(eipAiResolveConnectionTemplate(&d, templates.at(1).templateId, QString(), &found));
    EXPECT_EQ(found.record.path, "20 04 24 01 2C 66 2C 65");

    int position = -1;
    ASSERT_TRUE(eipAddConnectionFromTemplate(&d, templates.at(0).templateId, &position));
    d.userConnections[0].o2tRpiUs = 99000; // other values may differ
    // A changed interval does not make it a different connection, so the same template is still
    // refused.
    EXPECT_FALSE(eipAddConnectionFromTemplate(&d, templates.at(0).templateId, &position, &code, &message));
    EXPECT_EQ(code + "|" + message, "element_exists|Connection already exists");
    EXPECT_EQ(d.userConnections.size(), 1);
}

TEST(EipConnectionOps, ConnectionPointsFollowTheirAssemblies)
{
    EipDeviceItem d("d", "10.0.0.1");
    d.edsAssemblies["assem100"] = {"Outputs", 100, 4, "", 0};
    d.edsAssemblies["assem101"] = {"Inputs", 101, 6, "", 0};
    const struct
    {
        // Points are hex in the path: instance 100 is 64 and 101 is 65. An empty path gets the
        // class and both points, with 00 for the T->O side that was not picked. The third case
        // picks an assembly but sets no changed flag, so A0 stays. The last one flags T->O without
        // an assembly, so 2C 00 is appended.
        const char *path;
        const char *o2t; // assembly picked for O->T
        bool o2tChanged, t2oChanged;
        const char *expected;
    } cases[] = {
        {"", "Outputs", true, false, "20 04 2C 64 2C 00"},
        {"20 04 24 97 2C A0 2C 65", "Outputs", true, false, "20 04 24 97 2C 64 2C 65"},
        {"20 04 24 97 2C A0 2C 65", "Outputs", false, false, "20 04 24 97 2C A0 2C 65"},
        {"20 04 24 97 2C A0", "", false, true, "20 04 24 97 2C A0 2C 00"},
    };
    for (const auto &c : cases) {
        EipConnection conn;
        conn.path = c.path;
        eipSetConnectionPoint(&d, conn, true, c.o2t);
        EXPECT_EQ(eipAssemblyNameOf(&d, conn.o2tAssembly.get()), c.o2t) << c.path;
        eipUpdateConnectionPath(&d, conn, c.o2tChanged, c.t2oChanged);
        EXPECT_EQ(conn.path, c.expected) << c.path;
    }
    EXPECT_EQ(eipAssemblyInstance(&d, "Inputs"), 101);
    // Unlike template names, assembly names are matched by case; 0 stands for not found.
    EXPECT_EQ(eipAssemblyInstance(&d, "inputs"), 0);
}

} // namespace
