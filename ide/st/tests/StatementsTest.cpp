// Statements compiled to IL lines: the shapes of assignments and control flow, and their errors.
#include "StCompileFixture.h"

#include <plcmodel/PLC.h>
#include <plcmodel/TypeTable.h>

namespace {

const char *const kGlobals =
    "VAR_GLOBAL a : INT AT %D0; b : INT AT %D2; c : INT AT %D4; i : INT AT %D6; d : DINT AT %D10; "
    "r : REAL AT %D20; x : BOOL AT %M0; y : BOOL AT %M1; s : Pt AT %D40; t : Pt AT %D50; arr : ARRAY[0..3] OF INT "
    "AT %D60; big : LINT AT %D70; w : WORD AT %D80; END_VAR\n"
    "VAR CONSTANT FOUR : INT := 4; ONE : INT := 1; END_VAR";

struct StatementCase
{
    const char *name;
    const char *code;
    const char *il;      // lines joined with line feeds
    const char *errors;  // error lines joined with " | "
};

// The catalogue and the structure Pt that kGlobals declares.
class StatementGlobals : public CatalogueTest
{
protected:
    static void SetUpTestSuite()
    {
        CatalogueTest::SetUpTestSuite();
        const PLC_NamedTypeList members = {{"u", typeForKind(PLC_TypeKind::Int)},
                                           {"v", typeForKind(PLC_TypeKind::Int)}};
        PLC_DataType::registerInTypeTable(PLC_DataType("Pt", members, PLC_TypeKind::Struct, true));
    }
    static void TearDownTestSuite()
    {
        removeUserTypes();
        CatalogueTest::TearDownTestSuite();
    }
};

class Statements : public StatementGlobals, public ::testing::WithParamInterface<StatementCase> {};

TEST_P(Statements, CompileToTheirShape)
{
    const StatementCase &c = GetParam();
    StCompile st(kGlobals);
    st.compile(QString::fromUtf8(c.code));
    EXPECT_EQ(st.il.toStdString(), c.il);
    EXPECT_EQ(st.errors.join(" | ").toStdString(), c.errors);
}

INSTANTIATE_TEST_SUITE_P(St, Statements, ::testing::Values(
    StatementCase{"bool_from_constants_and_bits", "x := TRUE; x := 0; x := y;", "SET M0\nRST M0\nBIT_T M1 M0", ""},
    StatementCase{"bool_from_integer_refused", "x := a;", "",
                  "Error: Invalid data type assigning to x from a line: 1"},
    // The call's result register is rewritten to the destination; a plain copy stays a move.
    StatementCase{"result_retargeted", "a := MAX(b, c); a := b;", "MAX@(id:37259) K2 D2 D4 D0\nMOV D2 D0", ""},
    StatementCase{"real_result_keeps_its_move", "r := r * 2.0;", "MUL@(id:37206) K2 D20 2.0 SD812\nDEMOV SD812 D20",
                  ""},
    StatementCase{"struct_copy_and_refusals", "s := t; s := a; arr := arr;",
                  "LEA D50 0 SD812\nLEA D40 0 SD814\nMEMCPY SD812 SD814 K4",
                  "Error: Structure assignment is on invalid type, assigning to s line: 1 | "
                  "Error: Array assignment not supported, assigning to arr line: 1"},
    StatementCase{"if_elsif_else",
                  "IF x THEN a := 1; ELSIF y THEN a := 2; ELSE a := 3; END_IF;",
                  "JMPN M0 Main_labels@1\nMOV 1 D0\nJMP SM0 Main_labels@0\nMain_labels@1:\n"
                  "JMPN M1 Main_labels@2\nMOV 2 D0\nJMP SM0 Main_labels@0\nMain_labels@2:\nMOV 3 D0\nMain_labels@0:",
                  ""},
    // The end value is read once, before the loop; the first pass is tested at the head, every
    // later one before the increment, and the jump back goes past the head's test. The pass that
    // reaches the end is the last, and its increment still runs.
    StatementCase{"for_without_by_reads_its_end_once_and_leaves_at_it", "FOR i := 1 TO c DO a := i; END_FOR;",
                  "MOV D4 SD812\nMOV 1 D6\nMain_labels@3:\nGT@(id:1026) D6 SD812 SM812\nJMP SM812 Main_labels@1\n"
                  "Main_labels@0:\nMOV D6 D0\nMain_labels@2:\nGE@(id:1032) D6 SD812 SM812\nJMP SM812 Main_labels@4\n"
                  "ADD K1 D6 D6\nJMP SM0 Main_labels@0\nMain_labels@4:\nADD K1 D6 D6\nMain_labels@1:",
                  ""},
    // A constant step other than 1 leaves from the value one step short of the end on, counted
    // once before the loop (here a constant).
    StatementCase{"for_dint_negative_step", "FOR d := 10 TO 0 BY -2 DO ; END_FOR;",
                  "DMOV 10 D10\nMain_labels@3:\nLT@(id:1025) D10 0 SM812\nJMP SM812 Main_labels@1\n"
                  "Main_labels@0:\nMain_labels@2:\nLE@(id:1031) D10 K1 SM813\nJMP SM813 Main_labels@4\n"
                  "DADD K-2 D10 D10\nJMP SM0 Main_labels@0\nMain_labels@4:\nDADD K-2 D10 D10\nMain_labels@1:",
                  ""},
    // The step's sign and the last pass's threshold are counted once before the loop (the
    // constant end folded in), and the first pass is tested in each sign's part into one flag: a
    // pass tests the sign's flag, one comparison and adds the step.
    // From a constant end no rising step of the counter's type wraps its threshold: only the falling
    // part, which a zero step takes, keeps the test. A pass that goes on increments at one place.
    StatementCase{"for_variable_step_tests_its_sign_once", "FOR i := a TO 9 BY c DO ; END_FOR;",
                  "MOV D4 SD812\nMOV D0 D6\nGT@(id:1026) D4 K0 SM813\nJMPN SM813 Main_labels@2\n"
                  "SUB@(id:58) K10 SD812 SD813\nGT@(id:1026) D6 9 SM812\nJMP SM0 Main_labels@1\n"
                  "Main_labels@2:\nSUB@(id:58) K8 SD812 SD813\nLT@(id:1024) SD813 9 SM814\n"
                  "JMPN SM814 Main_labels@3\nMOV K32767 SD813\nMain_labels@3:\nLT@(id:1024) D6 9 SM812\n"
                  "Main_labels@1:\nJMP SM812 Main_labels@0\nMain_labels@4:\nMain_labels@5:\n"
                  "JMPN SM813 Main_labels@7\nGE@(id:1032) D6 SD813 SM815\nJMP SM815 Main_labels@6\n"
                  "Main_labels@8:\nADD SD812 D6 D6\nJMP SM0 Main_labels@4\nMain_labels@7:\n"
                  "LE@(id:1030) D6 SD813 SM816\nJMPN SM816 Main_labels@8\nMain_labels@6:\nADD SD812 D6 D6\n"
                  "Main_labels@0:",
                  ""},
    // From a constant start to a constant end one sign's loop is entered: a step of the other sign
    // (a zero one falls) leaves at once, and a pass tests one comparison as with a constant step.
    StatementCase{"for_variable_step_between_constants_tests_the_sign_that_enters",
                  "FOR i := 0 TO 9 BY c DO ; END_FOR;",
                  "MOV D4 SD812\nMOV 0 D6\nLE@(id:1030) D4 K0 SM812\nJMP SM812 Main_labels@0\n"
                  "SUB@(id:58) K10 SD812 SD813\nMain_labels@1:\nMain_labels@2:\nGE@(id:1032) D6 SD813 SM813\n"
                  "JMP SM813 Main_labels@3\nADD SD812 D6 D6\nJMP SM0 Main_labels@1\nMain_labels@3:\n"
                  "ADD SD812 D6 D6\nMain_labels@0:",
                  ""},
    // A falling loop keeps its threshold's test, which makes a zero step's only pass the last.
    StatementCase{"for_variable_step_falling_between_constants", "FOR i := 9 TO 0 BY c DO ; END_FOR;",
                  "MOV D4 SD812\nMOV 9 D6\nGT@(id:1026) D4 K0 SM812\nJMP SM812 Main_labels@0\n"
                  "SUB@(id:58) K-1 SD812 SD813\nLT@(id:1024) SD813 0 SM813\nJMPN SM813 Main_labels@1\n"
                  "MOV K32767 SD813\nMain_labels@1:\nMain_labels@2:\nMain_labels@3:\nLE@(id:1030) D6 SD813 SM814\n"
                  "JMP SM814 Main_labels@4\nADD SD812 D6 D6\nJMP SM0 Main_labels@2\nMain_labels@4:\n"
                  "ADD SD812 D6 D6\nMain_labels@0:",
                  ""},
    // A step of no sign falls only when it is zero: its falling part makes every pass the last.
    StatementCase{"for_variable_unsigned_step_between_constants", "FOR i := 9 TO 0 BY w DO ; END_FOR;",
                  "ANYTO 5 8 D80 SD812\nMOV 9 D6\nGT@(id:37405) D80 K0 SM812\nJMP SM812 Main_labels@0\n"
                  "MOV K32767 SD813\nMain_labels@1:\nMain_labels@2:\nLE@(id:1030) D6 SD813 SM813\n"
                  "JMP SM813 Main_labels@3\nADD SD812 D6 D6\nJMP SM0 Main_labels@1\nMain_labels@3:\n"
                  "ADD SD812 D6 D6\nMain_labels@0:",
                  ""},
    // A step of no sign falls only when it is zero: its pass goes to the last increment at once.
    StatementCase{"for_variable_unsigned_step_falls_to_its_last_pass", "FOR i := a TO 9 BY w DO ; END_FOR;",
                  "ANYTO 5 8 D80 SD812\nMOV D0 D6\nGT@(id:37405) D80 K0 SM813\nJMPN SM813 Main_labels@2\n"
                  "SUB@(id:58) K10 SD812 SD813\nGT@(id:1026) SD813 9 SM814\nJMPN SM814 Main_labels@3\n"
                  "MOV K-32768 SD813\nMain_labels@3:\nGT@(id:1026) D6 9 SM812\nJMP SM0 Main_labels@1\n"
                  "Main_labels@2:\nLT@(id:1024) D6 9 SM812\nMain_labels@1:\nJMP SM812 Main_labels@0\n"
                  "Main_labels@4:\nMain_labels@5:\nJMPN SM813 Main_labels@6\nGE@(id:1032) D6 SD813 SM815\n"
                  "JMP SM815 Main_labels@6\nADD SD812 D6 D6\nJMP SM0 Main_labels@4\nMain_labels@6:\nADD SD812 D6 D6\n"
                  "Main_labels@0:",
                  ""},
    // Started at its end, the loop is entered by either sign: no entry test.
    StatementCase{"for_variable_step_from_its_end_enters_untested", "FOR i := 9 TO 9 BY c DO ; END_FOR;",
                  "MOV D4 SD812\nMOV 9 D6\nGT@(id:1026) D4 K0 SM812\nJMPN SM812 Main_labels@2\n"
                  "SUB@(id:58) K10 SD812 SD813\nJMP SM0 Main_labels@1\nMain_labels@2:\nSUB@(id:58) K8 SD812 SD813\n"
                  "LT@(id:1024) SD813 9 SM813\nJMPN SM813 Main_labels@3\nMOV K32767 SD813\nMain_labels@3:\n"
                  "Main_labels@1:\nMain_labels@4:\nMain_labels@5:\nJMPN SM812 Main_labels@7\n"
                  "GE@(id:1032) D6 SD813 SM814\nJMP SM814 Main_labels@6\nMain_labels@8:\nADD SD812 D6 D6\n"
                  "JMP SM0 Main_labels@4\nMain_labels@7:\nLE@(id:1030) D6 SD813 SM815\nJMPN SM815 Main_labels@8\n"
                  "Main_labels@6:\nADD SD812 D6 D6\nMain_labels@0:",
                  ""},
    StatementCase{"for_zero_step", "FOR i := 0 TO 9 BY 0 DO ; END_FOR;", "",
                  "Error: FOR step must not be zero line: 1"},
    StatementCase{"while_exit_continue",
                  "WHILE x DO IF y THEN EXIT; END_IF; CONTINUE; END_WHILE;",
                  "Main_labels@0:\nJMPN M0 Main_labels@1\nJMPN M1 Main_labels@3\nJMP SM0 Main_labels@1\n"
                  "JMP SM0 Main_labels@2\nMain_labels@3:\nMain_labels@2:\nJMP SM0 Main_labels@0\n"
                  "JMP SM0 Main_labels@0\nMain_labels@1:",
                  ""},
    StatementCase{"repeat_until", "REPEAT a := 1; UNTIL x END_REPEAT;",
                  "Main_labels@0:\nMOV 1 D0\nMain_labels@2:\nJMP M0 Main_labels@1\nJMP SM0 Main_labels@0\n"
                  "Main_labels@1:",
                  ""},
    StatementCase{"exit_and_continue_outside_loops", "EXIT; CONTINUE;", "",
                  "Error: EXIT statement not inside a loop line: 1 | "
                  "Error: CONTINUE statement not inside a loop line: 1"},
    StatementCase{"goto_and_label", "GOTO done; a := 1; done: b := 2;", "JMP SM0 done\nMOV 1 D0\ndone:\nMOV 2 D2",
                  ""},
    StatementCase{"case_chain_with_range_in_source_order",
                  "CASE a OF 7: b := 1; 1..3, -4: b := 2; END_CASE;",
                  "MOV D0 SD812\nNE@(id:1028) SD812 7 SM812\nJMP SM812 Main_labels@2\nMOV 1 D2\n"
                  "JMP SM0 Main_labels@0\nMain_labels@2:\nLT@(id:1024) SD812 1 SM812\nJMP SM812 Main_labels@3\n"
                  "GT@(id:1026) SD812 3 SM813\nJMP SM813 Main_labels@3\nMOV 2 D2\nJMP SM0 Main_labels@0\n"
                  "Main_labels@3:\nNE@(id:1028) SD812 -4 SM812\nJMP SM812 Main_labels@4\nMOV 2 D2\n"
                  "JMP SM0 Main_labels@0\nMain_labels@4:\nJMP SM0 Main_labels@0\nMain_labels@0:",
                  ""},
    // A named constant sorts by its value: FOUR is the middle label of 1, 3, 4, 5, 8.
    StatementCase{"case_bisection_sorts_named_constants_by_value",
                  "CASE a OF 8: b := 8; 3: b := 3; FOUR: b := 4; 5: b := 5; ONE: b := 1; END_CASE;",
                  "MOV D0 SD812\nLT@(id:1024) SD812 4 SM812\nJMP SM812 Main_labels@2\n"
                  "GT@(id:1026) SD812 4 SM813\nJMP SM813 Main_labels@3\nMOV 4 D2\nJMP SM0 Main_labels@0\n"
                  "Main_labels@2:\nNE@(id:1028) SD812 1 SM812\nJMP SM812 Main_labels@4\nMOV 1 D2\n"
                  "JMP SM0 Main_labels@0\nMain_labels@4:\nNE@(id:1028) SD812 3 SM812\nJMP SM812 Main_labels@5\n"
                  "MOV 3 D2\nJMP SM0 Main_labels@0\nMain_labels@5:\nJMP SM0 Main_labels@0\nMain_labels@3:\n"
                  "NE@(id:1028) SD812 5 SM812\nJMP SM812 Main_labels@6\nMOV 5 D2\nJMP SM0 Main_labels@0\n"
                  "Main_labels@6:\nNE@(id:1028) SD812 8 SM812\nJMP SM812 Main_labels@7\nMOV 8 D2\n"
                  "JMP SM0 Main_labels@0\nMain_labels@7:\nJMP SM0 Main_labels@0\nMain_labels@0:",
                  ""},
    StatementCase{"case_label_errors", "CASE a OF 1.5: b := 1; nothing: b := 2; END_CASE;",
                  "MOV D0 SD812\nNE@(id:1028) SD812 K0 SM812\nJMP SM812 Main_labels@2\nMOV 2 D2\n"
                  "JMP SM0 Main_labels@0\nMain_labels@2:\nJMP SM0 Main_labels@0\nMain_labels@0:",
                  "Error: caseLabelItem has no valid value line: 1 | Error: Unresolved case label nothing (use "
                  "TypeName#Value for qualified enum) line: 1"},
    // After a refused selector the branches are still checked, but no jump to a missing label is written.
    StatementCase{"case_on_real_selector", "CASE r OF 1: b := 1; END_CASE;", "Main_labels@2:\nMOV 1 D2",
                  "Error: CASE selector must be an integer or enum type;  other type not supported line: 1 | "
                  "Error: CASE branch outside a compiled CASE statement has no end label line: 1"},
    // LINT has no move of its own, so the selector cannot be copied: that fails the compile.
    StatementCase{"case_selector_not_copied", "CASE big OF 1: b := 1; END_CASE;", "Main_labels@2:\nMOV 1 D2",
                  "Error: Unsupported data type for move instruction line: 1 | "
                  "Error: CASE selector could not be copied into a temporary register line: 1 | "
                  "Error: CASE branch outside a compiled CASE statement has no end label line: 1"},
    // A program's RETURN ends its pass: it goes past the program's last statement.
    StatementCase{"return_in_a_program", "RETURN; RETURN a;",
                  "JMP SM0 Main_labels@0\nJMP SM0 Main_labels@0\nMain_labels@0:",
                  "Error: RETURN with a value needs a function with a return type line: 1"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CatalogueTest, ReturnWithAValueStoresTheFunctionsResult)
{
    StCompile st("VAR_INPUT n : INT; END_VAR", nullptr, 4, "PLC1/Blocks/Twice");
    auto result = std::make_shared<PLC_Var>("Twice", qint32(PLC_VarKind::ReturnValue));
    result->setTypeKind(PLC_TypeKind::Int);
    result->setAddress("#9");
    st.variables.push_back(result);
    ASSERT_TRUE(st.compile("IF n < 0 THEN RETURN 0; END_IF; RETURN n * 2;"))
        << st.errors.join('\n').toStdString();
    // The result starts from 0 at every call.
    EXPECT_EQ(st.il.toStdString(),
              "MOV 0 #9\nLT@(id:1024) #0 0 SM812\nJMPN SM812 PLC1/Blocks/Twice_labels@1\nMOV 0 #9\nFBRET\n"
              "JMP SM0 PLC1/Blocks/Twice_labels@0\nPLC1/Blocks/Twice_labels@1:\nPLC1/Blocks/Twice_labels@0:\n"
              "MUL@(id:37201) K2 #0 2 SD812\nMOV SD812 #9\nFBRET");
}

TEST_F(StatementGlobals, CaseLabelsKnownOnlyAtRunTimeAreTestedInTurn)
{
    StCompile st(kGlobals);
    ASSERT_TRUE(st.compile("CASE a OF 9: c := 1; b: c := 2; 1: c := 3; 5: c := 4; END_CASE;"))
        << st.errors.join('\n').toStdString();
    // No bisection: the variable b has no value to sort by, so every label is tested in source order.
    EXPECT_FALSE(st.il.contains("LT@"));
    const QStringList tests = st.il.split('\n').filter("NE@");
    EXPECT_EQ(tests.join('|').toStdString(), "NE@(id:1028) SD812 9 SM812|NE@(id:1028) SD812 D2 SM812|"
                                             "NE@(id:1028) SD812 1 SM812|NE@(id:1028) SD812 5 SM812");
}

TEST_F(StatementGlobals, StatementsCompileToNothingInDeclarationMode)
{
    StCompile st(kGlobals);
    EXPECT_TRUE(st.compile("IF x THEN a := 1; END_IF; FOR i := 1 TO 3 DO ; END_FOR; m();", false));
    EXPECT_EQ(st.il.toStdString(), "");
}

// Each code, after one good line, is refused with exactly its error at its own line.
struct RefusedCase
{
    const char *code;
    const char *error;
};

void expectRefused(const char *declarations, std::initializer_list<RefusedCase> cases,
                   void (*prepare)(StCompile &) = nullptr)
{
    for (const RefusedCase &c : cases) {
        StCompile st(declarations);
        if (prepare)
            prepare(st);
        EXPECT_FALSE(st.compile(QStringLiteral("a := 0;\n") + QString::fromUtf8(c.code))) << c.code;
        EXPECT_EQ(st.errors.join(" | ").toStdString(), c.error) << c.code;
    }
}

void addMotorInstance(StCompile &st)
{
    st.instances = {instanceRecord("m1", "Motor", true, 1, 1)};
    addUserBlock(st.project, "Motor", 3, {{"IN1", 0, 8}, {"Q", 1, 8}});
}

} // namespace

// A condition that is not BOOL is refused at its own line, in one message form for every statement.
TEST_F(CatalogueTest, ConditionsMustBeBool)
{
    expectRefused("VAR_GLOBAL a : INT AT %D0; i : INT AT %D6; d : DINT AT %D10; x : BOOL AT %M0; "
                  "arr : ARRAY[0..3] OF INT AT %D60; p : POINTER TO INT AT %D80; END_VAR",
                  {
                      {"IF arr[i] THEN a := 1; END_IF;", "Error: IF condition must be BOOL, not INT line: 2"},
                      {"WHILE p^ DO a := 1; END_WHILE;", "Error: WHILE condition must be BOOL, not INT line: 2"},
                      {"IF a THEN a := 1; END_IF;", "Error: IF condition must be BOOL, not INT line: 2"},
                      {"IF x THEN a := 1; ELSIF d THEN a := 2; END_IF;",
                       "Error: ELSIF condition must be BOOL, not DINT line: 2"},
                      {"REPEAT a := 1; UNTIL a END_REPEAT;",
                       "Error: REPEAT UNTIL condition must be BOOL, not INT line: 2"},
                  });
    StCompile st("VAR_GLOBAL x : BOOL AT %M0; bits : ARRAY[0..3] OF BOOL AT %M10; a : INT AT %D0; END_VAR");
    EXPECT_TRUE(st.compile("IF bits[1] AND x THEN a := 1; END_IF; WHILE a > 0 DO a := a - 1; END_WHILE;"))
        << st.errors.join('\n').toStdString();
}

// Assignments the language forbids are refused at their line instead of compiling to a store that
// does nothing or that the program never sees.
TEST_F(CatalogueTest, ForbiddenAssignmentsAreErrors)
{
    const char *declarations =
        "VAR_GLOBAL a : INT AT %D0; x : BOOL AT %M0; y : BOOL AT %M1; END_VAR VAR CONSTANT FOUR : INT := 4; END_VAR";
    expectRefused(declarations,
                  {
                      {"a := x;", "Error: Invalid data type assigning to a from x line: 2"},
                      {"FOUR := 3;", "Error: Assignment to the constant FOUR is not allowed line: 2"},
                      {"m1.Q := 5;",
                       "Error: Output m1.Q of a function block instance cannot be assigned outside the block line: 2"},
                      {"m1(IN1 := 1, Q => FOUR);", "Error: Assignment to the constant FOUR is not allowed line: 2"},
                      {"FOR FOUR := 1 TO 3 DO a := 1; END_FOR;",
                       "Error: Assignment to the constant FOUR is not allowed line: 2"},
                  },
                  addMotorInstance);
    // What stays allowed: an input of the instance, a BOOL constant, a constant read, BOOL to BOOL.
    StCompile st(declarations);
    addMotorInstance(st);
    EXPECT_TRUE(st.compile("m1.IN1 := 5; a := TRUE; a := FOUR + m1.Q; y := x; m1(IN1 := FOUR, Q => a);"))
        << st.errors.join('\n').toStdString();
}

// Statements nested so deeply that the PLC's temporaries run out say that the nesting is why.
TEST_F(StatementGlobals, NestingThatRunsOutOfTemporariesSaysSo)
{
    struct Case
    {
        const char *name;
        const char *open;
        const char *close;
    };
    const Case cases[] = {
        {"IF", "IF a > 0 THEN ", "END_IF; "},
        {"CASE", "CASE a + b OF 1: ", "END_CASE; "},
        {"CASE of a variable", "CASE a OF 1: ", "END_CASE; "},
        {"FOR", "FOR i := 1 TO a + b DO ", "END_FOR; "},
        {"CASE of a range", "CASE a OF 1..2: ", "END_CASE; "},
        {"FOR by a variable step", "FOR i := 1 TO 9 BY b DO ", "END_FOR; "},
    };
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plc->resetTempAllocation();
        StCompile st(kGlobals, plc.get());
        const int depth = 999;
        EXPECT_FALSE(st.compile(QString::fromLatin1(c.open).repeated(depth) + QStringLiteral("a := 1; ")
                                + QString::fromLatin1(c.close).repeated(depth)));
        ASSERT_FALSE(st.errors.isEmpty());
        EXPECT_TRUE(st.errors.first().contains(QStringLiteral("nested IF, CASE, FOR, WHILE or REPEAT statements")))
            << st.errors.first().toStdString();
        // Said once, not again by every statement inside.
        EXPECT_LE(st.errors.size(), 3) << st.errors.mid(0, 5).join('\n').toStdString();
        EXPECT_FALSE(st.errors.join('\n').contains(QLatin1String("Failed to generate"))) << st.errors.join('\n').toStdString();
    }
}

// An index that is no integer of at most 32 bits is refused by name instead of addressing
// whatever its bits give.
TEST_F(StatementGlobals, IndexesMustBeIntegersOfAtMost32Bits)
{
    const std::pair<const char *, const char *> cases[] = {
        {"a := arr[r];", "REAL"},
        {"a := arr[big];", "LINT"},
        {"arr[x] := 1;", "BOOL"},
    };
    for (const auto &[code, type] : cases) {
        StCompile st(kGlobals);
        EXPECT_FALSE(st.compile(QString::fromLatin1(code))) << code;
        ASSERT_FALSE(st.errors.isEmpty()) << code;
        const QString name = QString::fromLatin1(code).section('[', 1).section(']', 0, 0);
        EXPECT_EQ(st.errors.first(), QStringLiteral("Error: Array index %1 is of type %2: an index must be an integer "
                                                    "of at most 32 bits line: 1")
                                         .arg(name, QString::fromLatin1(type)))
            << code;
    }
}
