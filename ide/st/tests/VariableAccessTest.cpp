/*
 * Resolves ST variable references and checks the operand, the address-computing IL and the build
 * messages that come out. The fixture registers two struct types, parses one set of declarations
 * and keeps the resulting variables, whose order fixes the # numbers in the expected text. A
 * reference is parsed as the left side of an assignment, and only that side is resolved. The
 * outcome is flattened into one string, so a single comparison covers operand, type, IL and
 * errors. The tests of instance members and of block copies each keep one generator throughout, so
 * numbering and IL carry over between their steps.
 */
#include <st/ILCodeGenerator.h>

#include <st/BuildMessage.h>
#include <st/STErrorListener.h>
#include <st/grammar/STParseSession.h>

#include <plcmodel/BlockTable.h>
#include <plcmodel/TypeTable.h>
#include <ladder/cells/userFunInfo.h>
#include <plcmodel/userfunbase.h>

#include <gtest/gtest.h>

namespace {

// The POU's variables, numbered in this order: g (global at D100), i (global at D0),
// j (global at D2), n, s, r, p, a, m, pa, x, pn.
const char *const kDeclarations =
    "VAR_GLOBAL g : INT AT %D100; i : INT AT %D0; j : INT AT %D2; END_VAR\n"
    "VAR n : INT; s : Pt; r : REFERENCE TO Pt; p : POINTER TO Pt; a : ARRAY[1..10] OF INT;\n"
    "m : ARRAY[0..2, 0..3] OF INT; pa : ARRAY[0..3] OF POINTER TO INT; x : INT; pn : POINTER TO Node; END_VAR";

class VariableAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Member order sets the bit offsets the tests expect: a at 0 and b at 16, hence K0 for s.a
        // and K16 for s.b.
        const PLC_NamedTypeList members = {{"a", typeForKind(PLC_TypeKind::Int)},
                                           {"b", typeForKind(PLC_TypeKind::Int)},
                                           {"c", typeForKind(PLC_TypeKind::Bool)}};
        ASSERT_TRUE(PLC_DataType::registerInTypeTable(PLC_DataType("Pt", members, PLC_TypeKind::Struct, true)));
        // next points to INT, not to Node, so pn^.next^ ends in an INT operand.
        const PLC_NamedTypeList link = {{"v", typeForKind(PLC_TypeKind::Int)},
                                        {"next", PLC_DataType(PLC_TypeKind::Pointer, typeForKind(PLC_TypeKind::Int))}};
        ASSERT_TRUE(PLC_DataType::registerInTypeTable(PLC_DataType("Node", link, PLC_TypeKind::Struct, true)));

        STErrorListener listener("Main", 0);
        STParseSession session(kDeclarations, &listener);
        STParser::VarSectionStrictContext *root = session.parser().varSectionStrict();
        ASSERT_TRUE(listener.syntaxErrors.isEmpty()) << listener.syntaxErrors.join('\n').toStdString();
        ILCodeGenerator reader(nullptr, nullptr, "Main", 0, false);
        reader.programType = 2;
        reader.visit(root);
        ASSERT_TRUE(reader.errors().isEmpty()) << reader.errors().join('\n').toStdString();
        variables = reader.variables();
        // Expected operands such as #3 for n and #11 for pn are positions in this list, counted
        // from 0 with the three globals included. Adding or moving a declaration shifts them, and
        // also the vars[3] and vars[4] used below.
        ASSERT_EQ(variables.size(), 12u);
    }
    void TearDown() override { removeUserTypes(); }

    // "operand:type | IL lines | build messages" of the reference written as an assignment target.
    std::string resolve(const QString &reference)
    {
        // A new generator for each reference restarts the temporaries at SD812; with a shared one,
        // the registers expected in a case would depend on the cases before it.
        ILCodeGenerator generator(nullptr, nullptr, "PLC1/Programs/Main", 0, true);
        generator.programType = 1;
        generator.setVariables(variables);
        return resolveWith(generator, reference);
    }

    static std::string resolveWith(ILCodeGenerator &generator, const QString &reference)
    {
        QStringList shown;
        BuildMessageCapture capture(&shown, nullptr);
        STErrorListener listener("Main", 0);
        STParseSession session(reference + " := 0;", &listener);
        STParser::CodeSectionStrictContext *root = session.parser().codeSectionStrict();
        // Must come before the walk down the tree, which follows each node without a null test.
        if (!listener.syntaxErrors.isEmpty())
            return listener.syntaxErrors.join('\n').toStdString();
        STParser::VariableContext *target = root->codeSection()->statementList()->statement(0)->assignmentStmt()->variable();
        const PLC_VAR_PTR operand = generator.resolveVariable(target);
        // This is all the IL the generator has gathered so far, not just that of this reference;
        // callers that reuse a generator see earlier lines too.
        QString il = generator.ilText();
        il.replace('\r', " / ");
        const QString head = operand ? operand->address() + ":" + operand->dataType().toText() : QString("null");
        return QStringLiteral("%1 | %2 | %3").arg(head, il, shown.join(" / ")).toStdString();
    }

    std::vector<PLC_VAR_PTR> variables;
};

struct AccessCase {
    const char *reference;
    const char *result;
};

TEST_F(VariableAccess, ReferencesBecomeOperandsAndAddressCode)
{
    // Offsets are in bits. a[3] lies (3 - 1) * 16 = 32 past the start of a; a row of m is 4 * 16 =
    // 64, so m[1, j] adds K64 to j * 16; pa[2] is 2 * 32 = 64. A variable index is computed at run
    // time, with the lower bound subtracted first unless it is 0. A struct or array held in place
    // starts from LEA, while a reference or pointer already holds an address and takes DADD, or a
    // plain DMOV at offset 0.
    const AccessCase cases[] = {
        {"g", "D100:INT |  | "},
        {"n", "#3:INT |  | "},
        {"s.b", "*SD812:INT | LEA #4 K16 SD812 | "},
        {"s.a", "*SD812:INT | LEA #4 K0 SD812 | "},
        {"r", "#5:REFERENCE TO Pt |  | "},
        {"r.b", "*SD812:INT | DADD #5 K16 SD812 | "},
        {"p^.b", "*SD812:INT | DADD #6 K16 SD812 | "},
        {"p^", "*#6:Pt |  | "},
        {"a[3]", "*SD812:INT | LEA #7 K32 SD812 | "},
        {"a[i]", "*SD815:INT | SUB D0 K1 SD814 / MUL SD814 K16 SD812 / LEA #7 SD812 SD815 | "},
        {"m[i, j]", "*SD816:INT | MUL D0 K64 SD812 / MUL D2 K16 SD814 / DADD SD812 SD814 SD812 / LEA #8 SD812 SD816 | "},
        {"m[1, j]", "*SD814:INT | MUL D2 K16 SD812 / DADD SD812 K64 SD812 / LEA #8 SD812 SD814 | "},
        {"pa[2]^", "*SD812:INT | LEA #9 K64 SD814 / DMOV *SD814 SD812 | "},
        {"pn^.next^", "*SD812:INT | DADD #11 K16 SD814 / DMOV *SD814 SD812 | "},
        {"pn^.v", "*SD812:INT | DMOV #11 SD812 | "},
        {"p.b", "null |  | Error: Struct member b not found Program Edit line:1"},
        {"s.zz", "null |  | Error: Struct member zz not found Program Edit line:1"},
        {"x^", "null |  | Error: Only pointer data type can be dereferenced by '^' Program Edit line:1"},
        {"r^", "null |  | Error: Only pointer data type can be dereferenced by '^' Program Edit line:1"},
        {"nope", "null |  | Error: Variable nope not found: declare it in the PLC's user variable table, or write a "
                 "device address such as X0 or D0 Program Edit line:1"},
        {"a[0]", "null |  | Error: Array index 0 is out of the bounds [1..10] Program Edit line:1"},
        {"a[11]", "null |  | Error: Array index 11 is out of the bounds [1..10] Program Edit line:1"},
        {"m[3, 0]", "null |  | Error: Array index 3 is out of the bounds [0..2] Program Edit line:1"},
    };
    for (const AccessCase &c : cases)
        EXPECT_EQ(resolve(c.reference), c.result) << c.reference;
}

TEST_F(VariableAccess, InstanceMembersAreNumberedOnFirstUse)
{
    BlockTable project;
    auto motor = std::make_unique<userfunbase>("MotorFB", "PLC1/FBs", 3);
    std::vector<PLC_VAR_PTR> members;
    // Name, kind, number and type; the number becomes the part after the dot, so Q with 7 gives
    // @1.7.
    const std::tuple<const char *, qint32, qint32, qint32> pins[] = {
        {"IN", PLC_VarKind::Input, 0, PLC_TypeKind::Bool},
        {"Speed", PLC_VarKind::Static, 3, PLC_TypeKind::Int},
        {"Q", PLC_VarKind::Output, 7, PLC_TypeKind::Bool}};
    for (const auto &[name, kind, number, type] : pins) {
        auto member = std::make_shared<PLC_Var>(name, kind);
        member->setId(number);
        member->setTypeKind(type);
        members.push_back(member);
    }
    motor->setVariables(members);
    project.addBlock(std::move(motor));

    auto instance = [](const char *name, qint32 number) {
        auto record = std::make_shared<userFunInfo>();
        record->callIndex = number;
        record->funpath = "PLC1/FBs/MotorFB";
        record->instname = name;
        return record;
    };
    ILCodeGenerator generator(&project, nullptr, "PLC1/Programs/Main", 0, true);
    generator.setVariables(variables);
    // A callIndex of -1 marks an instance without a number. fb2 is used first and gets 1, then fb1
    // gets 2; fb9 keeps its 9, which does not push the others past it.
    generator.fbInstances = {instance("fb1", -1), instance("fb2", -1), instance("fb9", 9)};

    EXPECT_EQ(resolveWith(generator, "fb2.q"), "@1.7:BOOL |  | ");
    // Instance and member names match whatever their case.
    EXPECT_EQ(resolveWith(generator, "FB1.Q"), "@2.7:BOOL |  | ");
    EXPECT_EQ(resolveWith(generator, "fb2.IN"), "@1.0:BOOL |  | ");
    EXPECT_EQ(resolveWith(generator, "fb9.IN"), "@9.0:BOOL |  | ");
    EXPECT_EQ(resolveWith(generator, "fb1.Speed"),
              "null |  | Error: FB member Speed is not an input, output or inout parameter Program Edit line:1");
    EXPECT_EQ(resolveWith(generator, "fb1.Missing"),
              "null |  | Error: FB member Missing not found Program Edit line:1");
    // The number is written back into the shared instance record, so later uses of fb1 find it
    // there.
    EXPECT_EQ(generator.fbInstances.front()->callIndex, 2);
}

TEST_F(VariableAccess, BlockCopyAndAddressOf)
{
    QStringList shown;
    BuildMessageCapture capture(&shown, nullptr);
    ILCodeGenerator generator(nullptr, nullptr, "Main", 0, true);
    generator.setVariables(variables);
    const std::vector<PLC_VAR_PTR> vars = generator.variables();
    // A copy of s, moved to a device address so that the two sides of the assignment differ.
    auto other = std::make_shared<PLC_Var>(*vars[4]);
    other->setAddress("D200");

    EXPECT_TRUE(generator.emitAssign(vars[4], other, 2));
    // K6 is the size of Pt in bytes: 2 for each INT and 2 for the BOOL, which fills a whole word.
    EXPECT_EQ(generator.ilText().toStdString(), "LEA #4 0 SD812\rLEA D200 0 SD814\rMEMCPY SD812 SD814 K6");

    // n is a plain INT, which has no block to copy.
    EXPECT_FALSE(generator.emitBlockCopy(vars[3], other, 2));
    EXPECT_EQ(generator.errors().last(), "Error: Block copy requires STRUCT or ARRAY types line: 2");

    EXPECT_TRUE(generator.emitAddressOf("D10", "SD900", 3));
    EXPECT_TRUE(generator.emitAddressOf("*SD812", "SD900", 3));
    // The operand *SD812 already has its address in SD812, so that is copied with DMOV, where D10
    // needs ADR. Only the end is compared, as the text still begins with the block copy above.
    EXPECT_TRUE(generator.ilText().endsWith("ADR D10 SD900\rDMOV SD812 SD900"));
    // Outside function blocks and functions, temporaries may have their address taken.
    EXPECT_FALSE(generator.checkTempAddressTaken("SD812", 3));
}

} // namespace
