/*
 * Checks how lists of PLC types are built, narrowed to an operand and searched for names, and how
 * an IL listing is cut into sections. The narrowing and collecting functions change containers
 * that the caller passes in, so the tests work on copies of one full list or fill the same
 * container twice. Type lists are mostly compared as texts through one helper, which makes order
 * and spelling part of what is checked.
 */
#include <PrintQt.h>
#include <plcmodel/ProgramListing.h>
#include <plcmodel/TypeLists.h>
#include <plcmodel/TypeTable.h>
#include <plcmodel/TypeText.h>

#include <gtest/gtest.h>

namespace K = PLC_TypeKind;

namespace {

QStringList texts(const std::list<PLC_DataType> &types)
{
    QStringList result;
    for (const PLC_DataType &type : types)
        result.append(type.toText());
    return result;
}

TEST(TypeLists, OperandFilters)
{
    const std::list<PLC_DataType> all = knownTypeList({});
    EXPECT_EQ(all.size(), 29u);
    // A name passed in is left out of the list whatever its case: "int" takes away INT.
    EXPECT_FALSE(texts(knownTypeList({"int"})).contains(QStringLiteral("INT")));
    auto forD = all;
    forD.push_back(PLC_DataType::fromDeclarationText(QStringLiteral("ARRAY[0..1] OF INT")));
    restrictTypesToOperand(QStringLiteral("D100"), forD);
    const QStringList d = texts(forD);
    for (const char *kept : {"INT", "REAL", "STRING", "TIME", "ARRAY[0..1] OF INT", "T_32Bit", "AXIS_REF"})
        EXPECT_TRUE(d.contains(QString::fromUtf8(kept))) << kept;
    EXPECT_FALSE(d.contains(QStringLiteral("BOOL")));
    auto forX = all;
    // BOOL is added by hand so that the bit operand X0 has a type to keep.
    forX.push_back(PLC_DataType(K::Bool));
    restrictTypesToOperand(QStringLiteral("X0"), forX);
    EXPECT_EQ(texts(forX), QStringList{"BOOL"});
    auto forT = all;
    restrictTypesToOperand(QStringLiteral("T5"), forT);
    EXPECT_EQ(texts(forT), QStringList{"T_32Bit"});
    auto forC = all;
    restrictTypesToOperand(QStringLiteral("C5"), forC);
    EXPECT_EQ(texts(forC), QStringList{"C_32Bit"});
    auto forSymbol = all;
    restrictTypesToOperand(QStringLiteral("Motor"), forSymbol);
    EXPECT_TRUE(forSymbol.empty());
}

TEST(TypeLists, UsedTypesNamesAndDefaults)
{
    const PLC_DataType s(QStringLiteral("S"), {{QStringLiteral("names"),
                                                PLC_DataType::fromDeclarationText(QStringLiteral("ARRAY[0..1] OF STRING(20)"))}},
                         K::Struct, true);
    QList<PLC_DataType> used;
    // The walk passes through the array to S, then through the member's array to STRING. Outer
    // types come before inner ones, and the arrays get no entry of their own.
    collectUsedTypes(makeArrayType(QStringLiteral("0..3"), s), used);
    ASSERT_EQ(used.size(), 2);
    EXPECT_EQ(used.at(0).toText(), QStringLiteral("S"));
    EXPECT_EQ(used.at(1).toText(), QStringLiteral("STRING"));
    collectUsedTypes(s, used);
    EXPECT_EQ(used.size(), 2);
    const PLC_DataType color(QStringLiteral("Color"), {{QStringLiteral("Red"), 0}, {QStringLiteral("Green"), 1}});
    QStringList structs;
    QStringList enums;
    collectUserTypeNames({s, color, s, PLC_DataType(K::Int)}, structs, enums);
    EXPECT_EQ(structs, QStringList{"S"});
    EXPECT_EQ(enums, QStringList{"Color"});
    EXPECT_EQ(defaultValueText(color), QStringLiteral("Color#Red"));
    EXPECT_EQ(defaultValueText(PLC_DataType(K::Bool)), QStringLiteral("False"));
    EXPECT_EQ(defaultValueText(PLC_DataType(K::Lreal)), QStringLiteral("0"));
    EXPECT_EQ(defaultValueText(PLC_DataType(K::Tod)), QStringLiteral("00:00:00.000"));
    EXPECT_TRUE(defaultValueText(PLC_DataType(K::Time)).isEmpty());
    EXPECT_FALSE(isKnownElementType(makeArrayType(QStringLiteral("0..1"), s)));
    EXPECT_TRUE(isKnownElementType(makeArrayType(QStringLiteral("0..1"), PLC_DataType(K::Int))));
    EXPECT_TRUE(PLC_DataType(K::Pointer, makeArrayType(QStringLiteral("0..1"), PLC_DataType(K::Int))).isPointerToArray());
    EXPECT_FALSE(PLC_DataType(K::Pointer, PLC_DataType(K::Int)).isPointerToArray());
}

TEST(ProgramListing, SectionsOfAnIlListing)
{
    EXPECT_EQ(programTypeName(6), QStringLiteral("IRQC_SHANDOW"));
    EXPECT_TRUE(programTypeName(1).isEmpty());
    const QList<QStringList> parts = splitMainAndTail({"LD X0", "OUT Y0", "FEND", "P1", "LD X1", "SRET"});
    EXPECT_EQ(parts.at(0), QStringList({"LD X0", "OUT Y0"}));
    EXPECT_EQ(parts.at(1), QStringList({"P1", "LD X1", "SRET"}));
    const auto blocks = splitSubroutineBlocks(parts.at(1));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks.at(1), QStringList{"LD X1"});
    // Without FEND or an interrupt label the tail is empty but still present, so index 1 can be
    // read.
    EXPECT_TRUE(splitMainAndTail({"LD X0", "OUT Y0"}).at(1).isEmpty());
    // P3 has no SRET and is closed by the next P2. That second P2 replaces the body A with C,
    // while P200 opens no block and stays a line of P3's body.
    const auto twice = splitSubroutineBlocks({"P2", "A", "SRET", "P3", "B", "P200", "P2", "C"});
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice.at(2), QStringList{"C"});
    EXPECT_EQ(twice.at(3), QStringList({"B", "P200"}));
    EXPECT_EQ(splitMainAndTail({"LD X0", "I5", "IRET"}).at(1), QStringList({"I5", "IRET"}));
}

} // namespace
