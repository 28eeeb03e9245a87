/*
 * Checks how an access path such as "[2].b" is turned into a bit offset and a type, and how that
 * offset is then put onto a device operand. The table tests cover resolveAccessStep for members,
 * indexes and failures, and the next test follows a pointer, where one step ends and the rest of
 * the path is handed back. The last test feeds hand-made steps to applyOperandOffset, so it does
 * not depend on the resolving.
 */
#include <PrintQt.h>
#include <plcmodel/AccessPath.h>
#include <plcmodel/TypeText.h>

#include <gtest/gtest.h>

namespace K = PLC_TypeKind;

namespace {

// The offsets expected below come from this layout: a at bit 0, b at 16 and c at 32, as an INT
// starts on a 16-bit boundary. The whole struct takes 48 bits, which is the stride of an array of
// it.
PLC_DataType structS(bool packBools = true)
{
    return PLC_DataType(QStringLiteral("S"), {{QStringLiteral("a"), PLC_DataType(K::Bool)},
                                              {QStringLiteral("b"), PLC_DataType(K::Int)},
                                              {QStringLiteral("c"), PLC_DataType(K::Bool)}}, K::Struct, packBools);
}

// One path with its expected result. On failure the offset is empty and kind is that of the type
// the step had reached, not an invalid one.
struct StepCase
{
    const char *name;
    PLC_DataType type;
    const char *path;
    bool ok;
    const char *offset;
    qint32 kind;
    const char *message;  // nullptr: no message
};

class AccessSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(AccessSteps, OffsetTypeAndMessage)
{
    const StepCase &c = GetParam();
    QStringList messages;
    const AccessStep step = resolveAccessStep(c.type, QString::fromUtf8(c.path), &messages);
    EXPECT_EQ(step.ok, c.ok);
    EXPECT_EQ(step.offset, QString::fromUtf8(c.offset));
    EXPECT_EQ(step.type.kind(), c.kind);
    // The whole list is compared, so an extra message fails the case as well. A null message
    // stands for an empty list, even where ok is false, as in missing_bracket.
    EXPECT_EQ(messages, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
}

// Offsets are texts counted in bits. In 1..5, index 3 gives (3-1)*16 = 32, and a variable index
// keeps the sum as text, without the subtraction when the lower bound is 0. For "[2].b" it is
// 2*48+16 = 112. In 0..1,0..2 one step of i passes three INTs, hence i*48. Constant parts are
// added up and stand before the variable ones.
INSTANTIATE_TEST_SUITE_P(Paths, AccessSteps, ::testing::Values(
    StepCase{"member", structS(), ".b", true, "16", K::Int, nullptr},
    StepCase{"member_case", structS(), ".B", true, "16", K::Int, nullptr},
    StepCase{"member_unpacked", structS(false), ".c", true, "32", K::Bool, nullptr},
    StepCase{"missing_member", structS(), ".x", false, "", K::Struct, "Member not found: x"},
    StepCase{"member_of_int", PLC_DataType(K::Int), ".x", false, "", K::Int, "Trying to access member of non-struct"},
    StepCase{"index", makeArrayType(QStringLiteral("1..5"), PLC_DataType(K::Int)), "[3]", true, "32", K::Int, nullptr},
    StepCase{"variable_index", makeArrayType(QStringLiteral("1..5"), PLC_DataType(K::Int)), "[i]", true,
             "((i-1)*16)", K::Int, nullptr},
    StepCase{"zero_based", makeArrayType(QStringLiteral("0..4"), PLC_DataType(K::Int)), "[i]", true, "(i*16)",
             K::Int, nullptr},
    StepCase{"out_of_range", makeArrayType(QStringLiteral("1..5"), PLC_DataType(K::Int)), "[6]", false, "", K::Array,
             "Array index out of range: 6, valid range is [1..5]"},
    StepCase{"struct_elements", makeArrayType(QStringLiteral("0..3"), structS()), "[2].b", true, "112", K::Int,
             nullptr},
    StepCase{"mixed", makeArrayType(QStringLiteral("0..3"), structS()), "[i].b", true, "16 + (i*48)", K::Int,
             nullptr},
    StepCase{"nested", makeArrayType(QStringLiteral("0..1,0..2"), PLC_DataType(K::Int)), "[i][j]", true,
             "(i*48) + (j*16)", K::Int, nullptr},
    StepCase{"deref_int", PLC_DataType(K::Int), "^.b", false, "", K::Int,
             "Trying to dereference a non-pointer: ^.b"},
    StepCase{"missing_bracket", makeArrayType(QStringLiteral("0..1"), PLC_DataType(K::Int)), "[0", false, "",
             K::Array, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AccessPath, DereferenceStartsANewStep)
{
    const PLC_DataType pointer(K::Pointer, structS());
    // The step ends at the dereference, because what follows lies at an address known only from
    // the pointer's value. The remaining ".b" is therefore returned in rest and not added to the
    // offset.
    const AccessStep first = resolveAccessStep(pointer, QStringLiteral("^.b"), nullptr);
    EXPECT_TRUE(first.ok);
    EXPECT_TRUE(first.dereferenced);
    EXPECT_EQ(first.offset, QStringLiteral("0"));
    EXPECT_EQ(first.rest, QStringLiteral(".b"));
    // resolveAccessPathType reads the starting type from this variable and writes the result back
    // into it, so it has to be set again before the next call.
    PLC_DataType type = pointer;
    EXPECT_TRUE(resolveAccessPathType(QStringLiteral("^.b"), type, nullptr));
    EXPECT_EQ(type.kind(), K::Int);
    const PLC_DataType holder(QStringLiteral("H"), {{QStringLiteral("x"), PLC_DataType(K::Dint)},
                                                    {QStringLiteral("p"), pointer}}, K::Struct, true);
    // The offset is that of the pointer itself, after the 32 bits of x; b's own 16 are not in it.
    EXPECT_EQ(resolveAccessStep(holder, QStringLiteral(".p^.b"), nullptr).offset, QStringLiteral("32"));
    type = holder;
    // A member needs its leading dot, even at the start of a path.
    EXPECT_FALSE(resolveAccessPathType(QStringLiteral("p"), type, nullptr));
}

TEST(AccessPath, OffsetsOnOperands)
{
    const auto step = [](const char *offset, qint32 kind) {
        AccessStep s;
        s.ok = true;
        s.offset = QString::fromUtf8(offset);
        s.type = PLC_DataType(kind);
        return s;
    };
    // D registers hold 16 bits: 35 is 2 words and 3 bits, hence D102.3. X is numbered in octal, so
    // X7 plus 1 is X10, while M counts in decimal. An offset that is a formula, or one on another
    // operand such as T5, goes in brackets.
    const QList<std::tuple<const char *, const char *, qint32, const char *>> cases = {
        {"D100", "16", K::Int, "D101"},   {"D100", "35", K::Bool, "D102.3"}, {"D100", "0", K::Bool, "D100.0"},
        {"D100", "26", K::Int, "D101.10"}, {"X10", "3", K::Bool, "X13"},      {"X7", "1", K::Bool, "X10"},
        {"M100", "5", K::Bool, "M105"},   {"D100", "(i*16)", K::Int, "D100[(i*16)]"},
        {"T5", "16", K::Int, "T5[16]"},   {"T5", "0", K::Int, "T5"},         {"#12", "", K::Int, "#12"},
        {"#12", "0", K::Int, "#12[0]"}};
    for (const auto &c : cases) {
        QString out;
        EXPECT_TRUE(applyOperandOffset(QString::fromUtf8(std::get<0>(c)), step(std::get<1>(c), std::get<2>(c)), out));
        EXPECT_EQ(out, QString::fromUtf8(std::get<3>(c))) << std::get<0>(c) << " + " << std::get<1>(c);
    }
    QString out;
    EXPECT_FALSE(applyOperandOffset(QString(), step("16", K::Int), out));
}

} // namespace
