/*
 * Checks whole instruction lines, and the paths that lead to members of function block instances.
 * The fixture registers a few device areas and two instructions and describes one instance, fb1,
 * which every line check gets along with the variables and PLC names of the test. A refused line
 * is judged by its message as well as by the result. The last test calls the member path functions
 * directly.
 */
#include <PrintQt.h>
#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/PLCFun.h>

#include <gtest/gtest.h>

namespace K = PLC_TypeKind;

namespace {

// Makes a variable without a parent. The id matters only where an address is built from it, so
// most tests leave it at -1.
PLC_VAR_PTR var(const char *name, qint32 typeKind, qint32 varKind = PLC_VarKind::Static, qint32 id = -1)
{
    auto v = std::make_shared<PLC_Var>(nullptr, QString::fromUtf8(name), typeKind);
    v->setKind(varKind);
    v->setId(id);
    return v;
}

// A small catalogue: the D, M, X, Y and T areas and the instructions MOV and ZRST.
class InstructionLines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The number is the size of the area, and X and Y are addressed in octal: with 64 points
        // the last one is Y77, and Y100 is already outside.
        for (const auto &area : {std::make_pair("D", 8000), std::make_pair("M", 1000), std::make_pair("X", 64),
                                 std::make_pair("Y", 64), std::make_pair("T", 256), std::make_pair("SM", 100)})
            addDeviceParam(new DeviceParam{QString(), area.second, 0, QString::fromUtf8(area.first), {}});
        auto *mov = new PLCFun(QString(), QStringLiteral("MOV"), 0x28, 0, 1, true);
        mov->setParams({InstructionParam(QStringLiteral("s"), QStringLiteral("K,H,D"), QStringLiteral("INT"), QString(),
                                         QStringLiteral("input")),
                        InstructionParam(QStringLiteral("d"), QStringLiteral("D"), QStringLiteral("INT"), QString(),
                                         QStringLiteral("output"))});
        registerInstruction(mov, 1);
        auto *zrst = new PLCFun(QString(), QStringLiteral("ZRST"), 0x30, 0, 1, true);
        zrst->setParams({InstructionParam(QStringLiteral("a"), QStringLiteral("Y,M,S,D,Db"), QStringLiteral("WORD"),
                                          QString(), QStringLiteral("input")),
                         InstructionParam(QStringLiteral("b"), QStringLiteral("Y,M,S,D,Db"), QStringLiteral("WORD"),
                                          QString(), QStringLiteral("input"))});
        registerInstruction(zrst, 1);
        BlockCall call;
        call.instanceName = QStringLiteral("fb1");
        call.block = reinterpret_cast<userfunbase *>(this);  // only tested for presence
        call.instanceId = 7;
        // A structure type with one BOOL member, needed for a path that goes two levels deep,
        // fb1.Rec.x.
        const PLC_DataType rec(QStringLiteral("Rec"), {{QStringLiteral("x"), PLC_DataType(K::Bool)}}, K::Struct, true);
        // One member for each outcome: Q is a BOOL output that may be written, IN is an input and
        // may not, Rec leads to a nested path, and N is an output that is no bit.
        call.members = {var("Q", K::Bool, PLC_VarKind::Output, 3), var("IN", K::Bool, PLC_VarKind::Input, 1),
                        std::make_shared<PLC_Var>(nullptr, QStringLiteral("Rec"), rec), var("N", K::Int,
                                                                                              PLC_VarKind::Output, 4)};
        calls = {call};
    }
    // Both lists outlive the fixture object, so they have to be emptied here or the next SetUp
    // would add to them.
    void TearDown() override
    {
        clearInstructionDefs();
        clearDeviceParams();
    }

    // Clears the messages first, so that the expectations after a call see only what this line
    // produced.
    bool check(const char *line, const std::vector<PLC_VAR_PTR> &variables = {}, const QStringList &plcs = {})
    {
        messages.clear();
        return checkInstructionText(QString::fromUtf8(line), messages, plcs, variables, calls);
    }

    QList<BlockCall> calls;
    QStringList messages;
};

TEST_F(InstructionLines, OutRules)
{
    const std::vector<PLC_VAR_PTR> variables = {var("inBit", K::Bool, PLC_VarKind::Input),
                                                var("k", K::Bool, PLC_VarKind::Constant), var("n", K::Int),
                                                var("lamp", K::Bool)};
    // A timer needs a second operand with its preset value and a bit must not have one, so OUT T5
    // fails on the length and OUT M0 K10 on the type. Inputs and constants cannot be written,
    // whether they are variables or members of fb1. Names match in any case: LAMP finds lamp and
    // FB1.q finds fb1.Q. A null message marks a line that must be accepted.
    const QList<QPair<const char *, const char *>> cases = {
        {"OUT", "The instruction parameter length is error"},
        {"OUT T5", "The instruction parameter length is error"},
        {"OUT T5 K10", nullptr},
        {"OUT T5 M0", "Invalid component"},
        {"OUT M0 K10", "The instruction parameter type error"},
        {"OUT X0", "\"X\" and \"SM\" cannot be used for output"},
        {"OUT SM10", "\"X\" and \"SM\" cannot be used for output"},
        {"OUT Y0", nullptr},
        {"OUT Y100", "Invalid component"},
        {"OUT inBit", "Component cannot be used for output"},
        {"OUT k", "Component cannot be used for output"},
        {"OUT n", "Component is not a bit variable"},
        {"OUT LAMP", nullptr},
        {"OUT fb1.Q", nullptr},
        {"OUT FB1.q", nullptr},
        {"OUT fb1.IN", "Component cannot be used for output"},
        {"OUT fb1.N", "Component is not a bit variable"},
        {"OUT fb1.Z", "FB member Z not found in fb1"}};
    for (const auto &c : cases) {
        EXPECT_EQ(check(c.first, variables), c.second == nullptr) << c.first;
        // value(0) gives an empty string when there is no message, so the same comparison also
        // proves that an accepted line stays silent.
        EXPECT_EQ(messages.value(0), QString::fromUtf8(c.second ? c.second : "")) << c.first;
    }
}

TEST_F(InstructionLines, InstructionsAndScopes)
{
    const std::vector<PLC_VAR_PTR> variables = {var("speed", K::Int), var("flag", K::Bool), var("name", K::String)};
    EXPECT_TRUE(check("MOV K10 D0"));
    // The catalogue holds only MOV, so this line passes through the pulse form.
    EXPECT_TRUE(check("MOVP K10 D0"));
    EXPECT_TRUE(check("MOV speed D0", variables));
    EXPECT_TRUE(check("MOV fb1.N D0"));
    EXPECT_FALSE(check("MOV name D0", variables));
    EXPECT_EQ(messages, QStringList({"The instruction parameter type error"}));
    EXPECT_FALSE(check("MOV K10"));
    EXPECT_EQ(messages, QStringList({"The instruction parameter length is error"}));
    EXPECT_FALSE(check("NOPE K1"));
    EXPECT_EQ(messages, QStringList({"Instruction not supported"}));
    EXPECT_FALSE(check("MOV K10 D9000"));
    EXPECT_EQ(messages, QStringList({"The instruction parameter  error"}));
    EXPECT_FALSE(check("   "));
    EXPECT_EQ(messages, QStringList({"Instruction is empty"}));
    // The scope is checked only against a list that has names in it: the same operand passes
    // below, where no PLC names are given.
    EXPECT_FALSE(check("MOV K10 Other::D0", {}, {"Main"}));
    EXPECT_EQ(messages, QStringList({"PLC is not exist"}));
    EXPECT_TRUE(check("MOV K10 Main::D0", {}, {"Main"}));
    EXPECT_TRUE(check("MOV K10 Other::D0"));
    // Each operand on its own fits the WORD range list of ZRST. What is refused is the pair, a bit
    // of a word next to a relay, and the message names both.
    EXPECT_FALSE(check("ZRST D0.1 M0"));
    EXPECT_TRUE(messages.value(0).endsWith(QStringLiteral("Mixed use of D0.1 and M0 is not allowed.")));
    EXPECT_TRUE(check("ZRST M0 M10"));
}

TEST_F(InstructionLines, MemberAddressesForTheCompiler)
{
    PLC_DataType type;
    QString address;
    // The address is made of the instance id and the member id, here 7 and 3, so it does not
    // depend on names. The list for messages may be null.
    EXPECT_EQ(resolveFbMemberAddress(QStringLiteral("fb1.Q"), calls, type, address, nullptr), 1);
    EXPECT_EQ(address, QStringLiteral("@7.3"));
    QStringList out;
    // An address has room for one member only, so a nested path is an error here, while
    // resolveFbMemberAccess follows the same path down to the type of x.
    EXPECT_EQ(resolveFbMemberAddress(QStringLiteral("fb1.Rec.x"), calls, type, address, &out), -1);
    EXPECT_EQ(out, QStringList({"Nested FB member path is not supported in LD compile: fb1.Rec.x"}));
    EXPECT_EQ(resolveFbMemberAccess(QStringLiteral("fb1.Rec.x"), calls, out, type), 1);
    EXPECT_EQ(type.kind(), K::Bool);
    // Three results have to be told apart: 1 for a resolved member, 0 when the first part names no
    // known instance, and -1 with a message when the instance is known but the path is bad.
    EXPECT_EQ(resolveFbMemberAccess(QStringLiteral("fb2.Q"), calls, out, type), 0);
    // Drops what earlier calls left in the list, so that the comparison below sees the message of
    // one call alone.
    out.clear();
    EXPECT_EQ(resolveFbMemberAccess(QStringLiteral("fb1."), calls, out, type), -1);
    EXPECT_EQ(out, QStringList({"Invalid FB member access: fb1."}));
    EXPECT_EQ(resolveFbMemberAccess(QStringLiteral("fb1.Q"), {}, out, type), 0);
    QString member;
    QString rest;
    // A leading dot is skipped and the member ends at the next bracket or dot. The rest keeps its
    // bracket, so the caller still sees that an index follows.
    EXPECT_TRUE(splitMemberPath(QStringLiteral(".Data[2].x"), &member, &rest));
    EXPECT_EQ(member, QStringLiteral("Data"));
    EXPECT_EQ(rest, QStringLiteral("[2].x"));
}

} // namespace
