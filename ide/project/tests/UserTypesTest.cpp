/*
 * Checks how user-defined structures and enumerations enter the shared type table: which
 * definitions are accepted, which names come back as failed, and which ids and values result.
 * row() and addType() build a definition map, registerTypeDefinitions() enters it, and idOf() and
 * userType() look the outcome up by name. The table outlives a test, so the fixture removes the
 * user types after each one.
 */
#include <project/UserTypeRegistration.h>

#include <plcmodel/TypeTable.h>

#include <gtest/gtest.h>

#include <PrintQt.h>

namespace {

TypeMemberRow row(const QString &name, const QString &typeOrValue, bool enumeration)
{
    TypeMemberRow r;
    r.name = name;
    (enumeration ? r.initialValue : r.typeText) = typeOrValue;
    return r;
}

// A second call with the same name reuses the entry: it overwrites the enumeration flag and
// appends another row list, which is how the clash of "Twice" is built.
void addType(TypeDefinitionMap &map, const QString &name, bool enumeration, const QList<TypeMemberRow> &rows)
{
    TypeDefinitionEntry &entry = map[name];
    entry.name = name;
    entry.enumeration = enumeration;
    entry.rowLists.append(rows);
}

// The id under which the table holds a user type of that name, 0 when none.
qint32 idOf(const QString &name)
{
    const QMap<qint32, PLC_DataType> entries = TypeTable::instance().entries();
    // The walk starts behind the built-in ids, so a built-in type of that name is not found.
    for (auto it = entries.upperBound(TypeTable::LastBuiltInId); it != entries.end(); ++it) {
        if (it.value().toText() == name)
            return it.key();
    }
    return 0;
}

PLC_DataType userType(const QString &name)
{
    return idOf(name) ? TypeTable::instance().entry(idOf(name)) : PLC_DataType::invalid();
}

class UserTypes : public ::testing::Test
{
protected:
    void TearDown() override { removeUserTypes(); }
};

TEST_F(UserTypes, StructuresRegisterInDependencyOrder)
{
    TypeDefinitionMap map;
    addType(map, "Axis", false, {row("pos", "Point", false), row("speed", "REAL", false)});
    addType(map, "Point", false, {row("x", "INT", false), row("y", "INT", false)});
    // LoopA and LoopB hold each other, so neither can go first and both fail. Axis, though added
    // before Point, needs it and gets the higher id.
    addType(map, "LoopA", false, {row("b", "LoopB", false)});
    addType(map, "LoopB", false, {row("a", "LoopA", false)});
    EXPECT_EQ(registerTypeDefinitions(map), QStringList({"LoopA", "LoopB"}));
    EXPECT_TRUE(userType("Axis").isValid());
    EXPECT_EQ(idOf("Point"), 0x8001);
    EXPECT_EQ(idOf("Axis"), 0x8002);

    // A refresh gives the same ids in the same order.
    EXPECT_EQ(registerTypeDefinitions(map), QStringList({"LoopA", "LoopB"}));
    EXPECT_EQ(idOf("Point"), 0x8001);
    EXPECT_EQ(idOf("Axis"), 0x8002);
}

TEST_F(UserTypes, EnumerationValuesAndRefusedNames)
{
    struct Case
    {
        const char *name;
        QStringList values;
        bool registered;
        bool failed;  // shown as a red tab
    };
    // A blank value counts on from the one above: Mode becomes 3, 4, 5, while the blank in Colour
    // becomes 2 and collides with the 2 below. H1F is hexadecimal, 31. The last three names are
    // refused without being reported as failed.
    const Case cases[] = {
        {"Mode", {"3", "", ""}, true, false},
        {"Colour", {"1", "", "2"}, false, true},
        {"Hexed", {"H1F"}, true, false},
        {"Lettered", {"X1F"}, false, true},
        {"int", {"1"}, false, false},
        {"Q", {"1"}, false, false},
        {"   ", {"1"}, false, false},
    };
    TypeDefinitionMap map;
    for (const Case &c : cases) {
        QList<TypeMemberRow> rows;
        for (int i = 0; i < c.values.size(); ++i)
            rows.append(row(QStringLiteral("m%1").arg(i), c.values.at(i), true));
        addType(map, c.name, true, rows);
    }
    // A structure and an enumeration of one name: neither is registered.
    addType(map, "Twice", false, {row("x", "INT", false)});
    addType(map, "Twice", true, {row("a", "1", true)});
    const QStringList failed = registerTypeDefinitions(map);
    for (const Case &c : cases) {
        EXPECT_EQ(userType(c.name).isValid(), c.registered) << c.name;
        EXPECT_EQ(failed.contains(c.name), c.failed) << c.name;
    }
    EXPECT_TRUE(failed.contains("Twice"));
    EXPECT_FALSE(userType("Twice").isValid());

    bool ok = false;
    const PLC_DataType mode = userType("Mode");
    EXPECT_EQ(mode.enumValue("Mode#m0", &ok), 3);
    EXPECT_EQ(mode.enumValue("Mode#m2", &ok), 5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(userType("Hexed").enumValue("Hexed#m0", &ok), 31);
}

} // namespace
