/*
 * Checks the table that maps type ids, names and kinds to PLC types, first with its built-in
 * entries and then with user types added. The table is shared by the whole process, so a test that
 * registers types has to remove them again. Otherwise the entry counts and the lookups by kind
 * would depend on the order in which the tests run.
 */
#include <PrintQt.h>
#include <plcmodel/TypeTable.h>

#include <gtest/gtest.h>

namespace K = PLC_TypeKind;

namespace {

TEST(TypeTable, BuiltInEntriesAndLookups)
{
    EXPECT_EQ(typeTable().size(), 31);
    EXPECT_EQ(typeIdOf(PLC_DataType(K::Int)), 6);
    EXPECT_EQ(typeIdOf(PLC_DataType(K::Invalid)), 0);
    // A STRING with a size of its own is not the built-in STRING, and its id is -1. That differs
    // from 0, which is the id of the Invalid type.
    PLC_DataType string20(K::String);
    string20.setByteSize(20);
    EXPECT_EQ(typeIdOf(string20), -1);
    // Entries are fetched by id, not by position: 4096 is far beyond the 31 entries.
    EXPECT_EQ(typeTable().entry(4096).toText(), QStringLiteral("T_32Bit"));
    EXPECT_EQ(typeTable().entry(4098).bitSize(), 48);
    EXPECT_EQ(typeTable().entry(256).toText(), QStringLiteral("AXIS_REF"));
    EXPECT_EQ(findTypeByName(QStringLiteral("int")).kind(), K::Int);
    EXPECT_EQ(findTypeByName(QStringLiteral("NoSuchType")).kind(), K::Invalid);
    EXPECT_EQ(typeForKind(K::Real).toText(), QStringLiteral("REAL"));
    EXPECT_EQ(typeForKind(200).kind(), K::Invalid);
    EXPECT_EQ(systemTimerTypes().size(), 1);
    EXPECT_EQ(systemCounterTypes().size(), 1);
    EXPECT_EQ(iecTypeKeywords().size(), 36);
    EXPECT_EQ(basicTypeChoices().size(), 5);
}

TEST(TypeTable, SystemEnumerations)
{
    const PLC_DataType axis = findTypeByName(QStringLiteral("AXIS_REF"));
    EXPECT_EQ(axis.members().size(), 255);
    bool ok = false;
    EXPECT_EQ(axis.enumValue(QStringLiteral("AXIS_REF#AXIS_254"), &ok), 254);
    EXPECT_TRUE(ok);
    axis.enumValue(QStringLiteral("AXIS_REF#AXIS_255"), &ok);
    EXPECT_FALSE(ok);
    // The count includes the NONE name, so 3 gives the values 0 to 2.
    const PLC_EnumValueList names = enumeratedNames(QStringLiteral("AXIS"), 3);
    EXPECT_EQ(names, (PLC_EnumValueList{{"AXIS_NONE", 0}, {"AXIS_1", 1}, {"AXIS_2", 2}}));
}

TEST(TypeTable, UserTypesRegisterOnceAndAreRemoved)
{
    const PLC_DataType motor(QStringLiteral("Motor"), {{QStringLiteral("speed"), PLC_DataType(K::Int)}},
                             K::Struct, true);
    EXPECT_TRUE(PLC_DataType::registerInTypeTable(motor));
    EXPECT_FALSE(PLC_DataType::registerInTypeTable(motor));
    EXPECT_FALSE(PLC_DataType::registerInTypeTable(PLC_DataType(K::Invalid)));
    EXPECT_FALSE(PLC_DataType::registerInTypeTable(PLC_DataType(K::Int)));
    // The first user type gets 0x8001 and the next 0x8002, so the refused registrations above used
    // up no id.
    EXPECT_EQ(typeIdOf(motor), 0x8001);
    EXPECT_TRUE(PLC_DataType::registerInTypeTable(PLC_DataType(QStringLiteral("Mode"), {{QStringLiteral("On"), 1}})));
    EXPECT_EQ(typeIdOf(findTypeByName(QStringLiteral("mode"))), 0x8002);
    // The declaration can name Motor because it is registered by now: two elements of one 16-bit
    // INT give 32 bits.
    EXPECT_EQ(PLC_DataType::fromDeclarationText(QStringLiteral("ARRAY[0..1] OF Motor")).bitSize(), 32);
    // A kind that a built-in type has finds the built-in; another finds the first user type.
    EXPECT_EQ(typeForKind(K::Struct).toText(), QStringLiteral("T_32Bit"));
    EXPECT_EQ(typeForKind(K::Enum).toText(), QStringLiteral("AXIS_REF"));
    const PLC_DataType bytes = PLC_DataType::fromDeclarationText(QStringLiteral("ARRAY[0..3] OF BYTE"));
    ASSERT_EQ(bytes.kind(), K::Array);
    EXPECT_EQ(typeForKind(K::Array).kind(), K::Invalid);
    EXPECT_TRUE(PLC_DataType::registerInTypeTable(bytes));
    EXPECT_TRUE(typeForKind(K::Array).equals(bytes));
    removeUserTypes();
    EXPECT_EQ(typeForKind(K::Array).kind(), K::Invalid);
    EXPECT_EQ(typeTable().size(), 31);
    EXPECT_EQ(findTypeByName(QStringLiteral("Motor")).kind(), K::Invalid);
}

} // namespace
