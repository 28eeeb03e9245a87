/*
 * Checks the ElementCmdInfo record: its empty state, how operandAt treats a bad index, which
 * fields assignment leaves alone although copy construction carries them, and the two texts built
 * from mnemonic and operands. The text checks are table driven: each CmdTextCase row runs once
 * through the JoinsThenSimplifies body.
 */
#include <plcmodel/ElementCmdInfo.h>

#include <gtest/gtest.h>

TEST(ElementCmdInfo, StartsEmptyWithBoolOperands)
{
    const ElementCmdInfo cmd;
    EXPECT_TRUE(cmd.hasNoOperands());
    EXPECT_EQ(cmd.operandCount(), 0);
    EXPECT_EQ(cmd.secondNumber, 0);
    EXPECT_EQ(cmd.operandType.kind(), PLC_TypeKind::Bool);
    EXPECT_EQ(cmd.operandType.bitSize(), 1);
    EXPECT_TRUE(cmd.ilText().isEmpty());
}

TEST(ElementCmdInfo, OperandAtOutsideTheListIsEmpty)
{
    ElementCmdInfo cmd;
    EXPECT_TRUE(cmd.setOperands({"D0", "D1"}));
    EXPECT_EQ(cmd.operandAt(0), "D0");
    EXPECT_EQ(cmd.operandAt(1), "D1");
    // An index below zero or one past the end gives an empty string, so callers need no bounds
    // check of their own.
    EXPECT_TRUE(cmd.operandAt(-1).isEmpty());
    EXPECT_TRUE(cmd.operandAt(2).isEmpty());
}

TEST(ElementCmdInfo, AssignmentKeepsTheCellsOwnFields)
{
    ElementCmdInfo source;
    source.leadingNumber = 7;
    source.secondNumber = 9;
    source.comment = "start";
    source.setMnemonic("MOV");
    source.setDataType(PLC_DataType(PLC_TypeKind::Word));
    source.setOperands({"D0", "D1"});
    source.setIlLines({"LD M0"}, {"OUT Y0"});
    source.setOperandText("A");

    ElementCmdInfo target;
    // Both fields differ from the source's values, so 3 and "B" after the assignment prove that it
    // skips them.
    target.secondNumber = 3;
    target.setOperandText("B");
    target = source;

    EXPECT_EQ(target.leadingNumber, 7);
    EXPECT_EQ(target.comment, "start");
    EXPECT_EQ(target.mnemonic, "MOV");
    EXPECT_EQ(target.operandType.kind(), PLC_TypeKind::Word);
    EXPECT_EQ(target.operands, QStringList({"D0", "D1"}));
    EXPECT_EQ(target.ilBefore, QStringList({"LD M0"}));
    EXPECT_EQ(target.ilAfter, QStringList({"OUT Y0"}));
    EXPECT_EQ(target.secondNumber, 3);
    EXPECT_EQ(target.ilOperandText, "B");

    const ElementCmdInfo copy(source);  // a copy of the whole record carries everything
    EXPECT_EQ(copy.ilOperandText, "A");
    EXPECT_EQ(copy.secondNumber, 9);
}

namespace {

struct CmdTextCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char *name;
    const char *mnemonic;
    QStringList operands;
    const char *ilText;
    // Leaves the contact part off a comparison: LD= shows as = and ANDD> as D>, which keeps the D.
    const char *displayText;
};

class ElementCmdInfoText : public ::testing::TestWithParam<CmdTextCase> {};

} // namespace

TEST_P(ElementCmdInfoText, JoinsThenSimplifies)
{
    const CmdTextCase &c = GetParam();
    ElementCmdInfo cmd;
    cmd.setMnemonic(QString::fromLatin1(c.mnemonic));
    cmd.setOperands(c.operands);
    EXPECT_EQ(cmd.ilText(), QString::fromLatin1(c.ilText));
    EXPECT_EQ(cmd.displayText(), QString::fromLatin1(c.displayText));
}

// Runs of blanks shrink to one even inside quotes, so "a   b" becomes "a b", and an empty mnemonic
// leaves no blank before X0.
INSTANTIATE_TEST_SUITE_P(
    Lines, ElementCmdInfoText,
    ::testing::Values(
        CmdTextCase{"move", "MOV", {"D0", "D1"}, "MOV D0 D1", "MOV D0 D1"},
        CmdTextCase{"compare_load", "LD=", {"D0", "K5"}, "LD= D0 K5", "= D0 K5"},
        CmdTextCase{"compare_double", "ANDD>", {"D0", "D2"}, "ANDD> D0 D2", "D> D0 D2"},
        CmdTextCase{"no_operands", "FEND", {}, "FEND", "FEND"},
        CmdTextCase{"no_mnemonic", "", {"X0"}, "X0", "X0"},
        CmdTextCase{"blanks_inside_operand", "SMOV", {"\"a   b\"", " D0 "}, "SMOV \"a b\" D0",
                 "SMOV \"a b\" D0"}),
    [](const auto &info) { return std::string(info.param.name); });
