/*
 * Calls the semantic check helpers for ST directly, without compiling a program. The helpers that
 * build a message answer with an empty string when they have no objection, the predicates answer
 * with a bool, and checkHardwareRefParameters adds to a list its caller owns. Only the ladder test
 * changes shared state, the registered instruction definitions, so it clears them before and after
 * its checks.
 */
#include <st/StSemanticChecks.h>

#include <plcmodel/PLCFun.h>
#include <plcmodel/TypeTable.h>

#include <gtest/gtest.h>

namespace {

TEST(SemanticChecks, OperatorKeywordsWrittenAsCalls)
{
    EXPECT_EQ(operatorCallMessage("NOT").toStdString(),
              "NOT is a unary operator; use \"NOT A\" instead of \"NOT(...)\".");
    EXPECT_EQ(operatorCallMessage("MOD").toStdString(),
              "MOD is an operator, not a function; use \"A MOD B\" instead of \"MOD(A, B)\".");
    EXPECT_EQ(operatorCallMessage("POW").toStdString(),
              "POW is not a function; use \"A ** B\" or \"EXPT(A, B)\" instead of \"POW(A, B)\".");
    // The keyword is matched by exact case, so a caller has to pass it in upper case: "MOD" gets a
    // message, "mod" none.
    EXPECT_EQ(operatorCallMessage("mod"), "");
    EXPECT_EQ(operatorCallMessage("LIMIT"), "");
}

TEST(SemanticChecks, LadderInstructionsAreNotCallableFromSt)
{
    clearInstructionDefs();
    ASSERT_TRUE(registerInstruction(new PLCFun("Move", "MOV", 0x0028, 0, InstructionFamily::Instruction, true),
                                    InstructionFamily::Instruction));
    // Blanks around the name are dropped before the lookup, and the message quotes the trimmed
    // name.
    EXPECT_EQ(ladderInstructionMessage(" MOV ", nullptr).toStdString(),
              "\"MOV\" is a ladder instruction (API FUN) and cannot be used in ST code. Use the corresponding "
              "standard FC or ST operators instead.");
    EXPECT_EQ(ladderInstructionMessage("LIMIT", nullptr), "");
    EXPECT_EQ(ladderInstructionMessage("  ", nullptr), "");
    clearInstructionDefs();
}

TEST(SemanticChecks, HardwareReferencesThroughPointersAndArrays)
{
    const PLC_DataType axis = findTypeByName("AXIS_REF");
    // An invalid type is no hardware reference either, so a failed lookup has to stop the test
    // here.
    ASSERT_TRUE(axis.isValid());
    EXPECT_TRUE(isHardwareRefType(axis));
    EXPECT_TRUE(isHardwareRefType(PLC_DataType(PLC_TypeKind::Pointer, axis)));
    EXPECT_TRUE(isHardwareRefType(PLC_DataType(PLC_TypeKind::Reference, axis)));
    EXPECT_FALSE(isHardwareRefType(typeForKind(PLC_TypeKind::Int)));
    EXPECT_FALSE(isHardwareRefType(PLC_DataType::invalid()));
    // The variable kind decides, not the type alone: the same AXIS_REF passes as Input and is
    // refused as Output.
    EXPECT_EQ(hardwareRefDeclarationError("ax", axis, PLC_VarKind::Input), "");
    EXPECT_NE(hardwareRefDeclarationError("ax", axis, PLC_VarKind::Output), "");

    auto output = std::make_shared<PLC_Var>("ax", qint32(PLC_VarKind::Output));
    output->setDataType(axis);
    QStringList messages;
    checkHardwareRefParameters(2, {output}, messages);
    EXPECT_TRUE(messages.isEmpty());
    // The same output passed with 2 as first argument; with 4 it is reported, and the null entry
    // must add no second message.
    checkHardwareRefParameters(4, {output, nullptr}, messages);
    EXPECT_EQ(messages.size(), 1);
}

TEST(SemanticChecks, TypeClasses)
{
    const PLC_DataType intType = typeForKind(PLC_TypeKind::Int);
    EXPECT_TRUE(isIntegerLike(intType));
    EXPECT_TRUE(isIntegerLike(PLC_DataType(PLC_TypeKind::Reference, intType)));
    EXPECT_FALSE(isIntegerLike(typeForKind(PLC_TypeKind::Bool)));
    EXPECT_FALSE(isIntegerLike(typeForKind(PLC_TypeKind::Real)));
    // TIME separates the two predicates: it converts, yet counts as neither number nor BOOL.
    EXPECT_TRUE(isConvertibleElementary(typeForKind(PLC_TypeKind::Time)));
    EXPECT_FALSE(isNumericOrBool(typeForKind(PLC_TypeKind::Time)));
    EXPECT_TRUE(isNumericOrBool(typeForKind(PLC_TypeKind::Bool)));
    EXPECT_FALSE(isConvertibleElementary(typeForKind(PLC_TypeKind::String)));
    auto real = std::make_shared<PLC_Var>("r", qint32(PLC_VarKind::Static));
    real->setTypeKind(PLC_TypeKind::Real);
    EXPECT_TRUE(isDoubleWordVar(real));
    auto counter = std::make_shared<PLC_Var>("u", qint32(PLC_VarKind::Static));
    counter->setTypeKind(PLC_TypeKind::Udint);
    EXPECT_TRUE(isDoubleWordVar(counter));
    EXPECT_FALSE(isDoubleWordVar(nullptr));
    EXPECT_TRUE(isLocalVarKind(PLC_VarKind::Temp));
    EXPECT_FALSE(isLocalVarKind(5));
}

} // namespace
