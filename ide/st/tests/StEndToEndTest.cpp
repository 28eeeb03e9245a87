// ST programs compiled, their labels resolved, assembled and run on the virtual machine: the
// device memory afterwards holds what the program computes.
#include "StCompileFixture.h"

#include <st/ILLabelResolver.h>
#include <plcmodel/PLC.h>
#include <quillon/IL_compiled.h>
#include <vm/tests/VmFixture.h>

#include <vm/core/OpcodeTable.h>

#include <QRegularExpression>

#include <cstring>
#include <functional>

namespace {

struct ProgramCase
{
    const char *name;
    const char *code;
    int scans;
    std::vector<std::pair<int, qint32>> expected;  // D register (32-bit for DINT/REAL layout) and value
    bool doubleWord = false;
};

class StOnVm : public VmFixture
{
protected:
    static void SetUpTestSuite() { StCompile::loadCatalogue(); }
    static void TearDownTestSuite() { StCompile::clearCatalogue(); }

    static bool machineHasJumps()
    {
        for (const quint16 opcode : {0x0424, 0x0426}) {
            const OpcodeEntry *entry = opcodeLookup(opcode);
            if (!entry || !entry->handler)
                return false;
        }
        return true;
    }

    // Compiles, resolves and assembles; the code words are loaded.
    void build(const QString &code, QStringList *messages = nullptr, const std::function<void(PLC &)> &prepare = {})
    {
        const std::unique_ptr<PLC> plc = StCompile::installedPlc();
        if (prepare)
            prepare(*plc);
        StCompile st(QStringLiteral("VAR_GLOBAL a : INT AT %D0; b : INT AT %D1; c : INT AT %D2; i : INT AT %D3; "
                                    "n : INT AT %D4; d : DINT AT %D10; e : DINT AT %D12; r : REAL AT %D20; "
                                    "x : BOOL AT %M0; y : BOOL AT %M1; w : WORD AT %D30; bt : BYTE AT %D31; u : UDINT AT %D40; "
                                    "v : UDINT AT %D42; q : UDINT AT %D44; m : UDINT AT %D46; dn : DWORD AT %D48; "
                                    "dd : DWORD AT %D50; dq : DWORD AT %D52; dm : DWORD AT %D54; "
                                    "ta : TIME AT %D60; tb : TIME AT %D62; END_VAR\n"
                                    "VAR CONSTANT FOUR : INT := 4; ONE : INT := 1; END_VAR"),
                     plc.get());
        ASSERT_TRUE(st.compile(code)) << st.errors.join('\n').toStdString();
        if (messages)
            *messages = st.messages;
        QString resolved;
        QString error;
        // The block's power flow comes from the always-on SM0, as the project build starts it.
        const QString program = QStringLiteral("LD SM0\r") + st.ilText + QStringLiteral("\rEND");
        ASSERT_TRUE(ILLabelResolver::resolve(plc.get(), program, &resolved, &error))
            << error.toStdString() << "\n" << st.il.toStdString();
        QByteArray bytes;
        IL_compiled assembler(plc.get(), resolved, bytes, false);
        ASSERT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString() << "\n"
                                           << QString(resolved).replace('\r', '\n').toStdString();
        Asm::Words words(size_t(bytes.size() / 2));
        std::memcpy(words.data(), bytes.constData(), size_t(bytes.size()));
        load(words);
        setBit(Asm::SM(0), true);  // the firmware keeps SM0 on
    }
};

class StProgramsOnVm : public StOnVm, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(StProgramsOnVm, LeaveTheComputedValuesInDeviceMemory)
{
    const ProgramCase &c = GetParam();
    if (QString(c.code).contains(QRegularExpression("IF|FOR|WHILE|REPEAT|CASE"))) {
        ASSERT_TRUE(machineHasJumps()) << "the machine's conditional skips 0x0424 and 0x0426 have no handler";
    }
    build(QString::fromUtf8(c.code));
    scan(c.scans);
    for (const auto &[reg, value] : c.expected) {
        if (c.doubleWord)
            EXPECT_EQ(d32(reg), value) << "D" << reg;
        else
            EXPECT_EQ(qint16(d(reg)), value) << "D" << reg;
    }
    expectNoError();
}

INSTANTIATE_TEST_SUITE_P(St, StProgramsOnVm, ::testing::Values(
    ProgramCase{"arithmetic_and_precedence", "a := 2 + 3 * 4; b := a - 4; c := (a + b) * 2 MOD 7; n := -b;", 1,
                {{0, 14}, {1, 10}, {2, 6}, {4, -10}}},
    ProgramCase{"if_elsif_else", "a := 2; IF a > 3 THEN b := 1; ELSIF a = 2 THEN b := 2; ELSE b := 3; END_IF;", 1,
                {{1, 2}}},
    ProgramCase{"for_sums", "a := 0; FOR i := 1 TO 10 DO a := a + i; END_FOR;", 1, {{0, 55}, {3, 11}}},
    ProgramCase{"for_by_negative", "a := 0; FOR i := 10 TO 1 BY -3 DO a := a + 1; END_FOR;", 1, {{0, 4}}},
    ProgramCase{"while_exit", "a := 1; WHILE a < 1000 DO a := a * 2; IF a = 64 THEN EXIT; END_IF; END_WHILE;", 1,
                {{0, 64}}},
    ProgramCase{"repeat_continue", "a := 0; b := 0; REPEAT a := a + 1; IF a MOD 2 = 0 THEN CONTINUE; END_IF; "
                                   "b := b + 1; UNTIL a >= 9 END_REPEAT;", 1, {{0, 9}, {1, 5}}},
    ProgramCase{"case_chain_and_range", "a := 6; CASE a OF 1: b := 1; 2, 3: b := 2; 5..7: b := 5; ELSE b := 0; "
                                        "END_CASE;", 1, {{1, 5}}},
    ProgramCase{"case_bisection", "c := 0; FOR i := 1 TO 6 DO CASE i OF 1: c := c + 1; 2: c := c + 10; "
                                  "3: c := c + 100; 4: c := c + 1000; 5: c := c + 2000; ELSE c := c + 5000; "
                                  "END_CASE; END_FOR;", 1, {{2, 8111}}},
    // Named constants among the labels take their place in the bisection by value.
    ProgramCase{"case_bisection_with_named_constants",
                "c := 0; FOR i := 1 TO 9 DO CASE i OF 8: c := c + 1; 3: c := c + 10; FOUR: c := c + 100; "
                "5: c := c + 1000; ONE: c := c + 2000; END_CASE; END_FOR;", 1, {{2, 3111}}},
    ProgramCase{"bool_logic", "a := 5; x := a > 3 AND NOT y; IF x THEN b := 1; END_IF; y := x = y;", 1,
                {{1, 1}}},
    ProgramCase{"real_power_and_conversions", "r := INT_TO_REAL(3) ** 2.0; a := REAL_TO_INT(r) + 1;", 1,
                {{0, 10}}},
    // BOOL converts to 1 or 0 and a number to TRUE when it is not 0, for variables and constants.
    ProgramCase{"bool_conversions",
                "x := TRUE; a := BOOL_TO_INT(x); d := BOOL_TO_DINT(x); w := BOOL_TO_WORD(x); bt := BOOL_TO_BYTE(x); "
                "y := INT_TO_BOOL(a + 4); b := BOOL_TO_INT(y); i := 0; x := INT_TO_BOOL(i); n := BOOL_TO_INT(x); "
                "IF INT_TO_BOOL(0) THEN c := 9; ELSE c := BOOL_TO_INT(TRUE) + BOOL_TO_INT(INT_TO_BOOL(5)); END_IF;",
                1, {{0, 1}, {10, 1}, {30, 1}, {31, 1}, {1, 1}, {4, 0}, {2, 2}}},
    // The multiplexer's inputs count from 0, as K does.
    ProgramCase{"mux_inputs_from_zero", "a := MUX(K := 1, IN0 := 5, IN1 := 7); b := MUX(2, 5, 7, 9); c := MUX(0, 5, 7);",
                1, {{0, 7}, {1, 9}, {2, 5}}},
    ProgramCase{"goto_skips", "a := 1; GOTO skip; a := 2; skip: b := a + 1;", 1, {{0, 1}, {1, 2}}},
    ProgramCase{"counts_over_scans", "n := n + 1;", 5, {{4, 5}}},
    // A program's RETURN ends its pass of the scan, from inside loops too; the next scan runs it again.
    ProgramCase{"return_ends_the_programs_pass", "n := n + 1; IF n >= 2 THEN RETURN; END_IF; a := a + 1;", 4,
                {{4, 4}, {0, 1}}},
    ProgramCase{"return_from_nested_loops_ends_the_pass",
                "b := 0; c := 0; FOR i := 1 TO 10 DO REPEAT b := b + 1; IF i = 3 THEN RETURN; END_IF; UNTIL TRUE "
                "END_REPEAT; END_FOR; c := 9;", 2, {{1, 3}, {3, 3}, {2, 0}}},
    // TIME compares, adds and subtracts as milliseconds in 32 bits; constants fold.
    ProgramCase{"time_compare_and_add",
                "ta := T#1500ms; tb := ta + T#1s; e := 0; IF tb > T#2s THEN e := 1; END_IF; "
                "IF ta - tb < T#0s THEN e := e + 10; END_IF; IF ta >= tb THEN e := e + 100; END_IF; "
                "tb := tb - ta + (T#1s + T#2s);", 1, {{60, 1500}, {62, 4000}, {12, 11}}, true},
    // FOR up to the largest or down to the smallest value of its type ends after the pass at the
    // end value (the guard only stops a loop that would run on); the end value is read once.
    ProgramCase{"for_up_to_the_int_maximum",
                "a := 0; FOR i := 32760 TO 32767 DO a := a + 1; IF a > 100 THEN EXIT; END_IF; END_FOR;", 1,
                {{0, 8}}},
    ProgramCase{"for_down_to_the_int_minimum",
                "a := 0; FOR i := -32760 TO -32768 BY -1 DO a := a + 1; IF a > 100 THEN EXIT; END_IF; END_FOR;", 1,
                {{0, 9}}},
    ProgramCase{"for_by_three_past_the_int_maximum",
                "a := 0; FOR i := 32760 TO 32767 BY 3 DO a := a + 1; IF a > 100 THEN EXIT; END_IF; END_FOR;", 1,
                {{0, 3}}},
    ProgramCase{"for_by_a_variable_step_to_the_int_maximum",
                "n := 4; a := 0; FOR i := 32760 TO 32767 BY n DO a := a + 1; IF a > 100 THEN EXIT; END_IF; "
                "END_FOR; b := 0; n := -5; FOR i := -32760 TO -32768 BY n DO b := b + 1; IF b > 100 THEN EXIT; "
                "END_IF; END_FOR;", 1, {{0, 2}, {1, 2}}},
    ProgramCase{"for_reads_its_end_value_once",
                "n := 5; a := 0; FOR i := 1 TO n DO n := 10; a := a + 1; END_FOR;", 1, {{0, 5}, {3, 6}}},
    ProgramCase{"for_up_to_the_dint_maximum",
                "e := 0; FOR d := 2147483640 TO 2147483647 DO e := e + 1; IF e > 100 THEN EXIT; END_IF; END_FOR;", 1,
                {{12, 8}}, true},
    ProgramCase{"for_down_to_the_dint_minimum_by_four",
                "e := 0; FOR d := -2147483640 TO -2147483648 BY -4 DO e := e + 1; IF e > 100 THEN EXIT; END_IF; "
                "END_FOR;", 1, {{12, 3}}, true},
    // A distance past 2^31 is counted without sign.
    ProgramCase{"for_across_the_whole_dint_range",
                "e := 0; FOR d := -2000000000 TO 2000000000 BY 1000000000 DO e := e + 1; IF e > 100 THEN EXIT; "
                "END_IF; END_FOR;", 1, {{12, 5}, {10, -1294967296}}, true},
    ProgramCase{"dint_arithmetic", "d := 100000; e := d * 3 + 7; FOR d := 1 TO 100000 BY 50000 DO e := e + 1; "
                                   "END_FOR;", 1, {{10, 100001}, {12, 300009}}, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// Whole POUs of each kind assemble once the project build has put them into their blocks.
TEST_F(StOnVm, ProgramFunctionAndFunctionBlockAssemble)
{
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    struct Unit
    {
        int type;
        const char *declarations;
        const char *code;
    };
    const Unit units[] = {
        {1, "VAR n : INT; t : DINT; f : BOOL; k : ARRAY[0..3] OF INT; END_VAR",
         "FOR n := 0 TO 3 DO k[n] := n * 2; END_FOR;\n"
         "CASE n OF 0..1: t := 1; 2, 3: t := 2; ELSE t := INT_TO_DINT(n) * 10; END_CASE;\n"
         "f := t > 5 AND NOT f; WHILE n > 0 DO n := n - 1; END_WHILE;"},
        {3, "VAR_INPUT run : BOOL; speed : INT; END_VAR VAR_OUTPUT q : BOOL; END_VAR VAR ramp : INT; END_VAR",
         "IF run THEN ramp := MIN(ramp + 1, speed); ELSIF speed < 0 THEN GOTO done; ELSE ramp := 0; END_IF;\n"
         "q := ramp = speed;\n"
         "REPEAT ramp := ramp - 1; IF ramp = 3 THEN CONTINUE; END_IF; IF ramp < -5 THEN EXIT; END_IF;\n"
         "UNTIL ramp < speed END_REPEAT;\ndone: ;"},
        {4, "VAR_INPUT v : INT; lo : INT; hi : INT; END_VAR",
         "IF v < lo THEN RETURN lo; END_IF; IF v > hi THEN RETURN hi; END_IF; Clamp := v;\n"
         "FOR v := hi TO lo BY -2 DO Clamp := Clamp + 1; END_FOR;"},
    };
    QStringList program = {QStringLiteral("LD SM0")};
    QStringList blocks;
    int block = 1;
    for (const auto &[type, declarations, code] : units) {
        StCompile st(QString::fromUtf8(declarations), plc.get(), type, QStringLiteral("PLC1/Blocks/U%1").arg(block));
        if (type == 4) {
            auto result = std::make_shared<PLC_Var>("Clamp", qint32(PLC_VarKind::ReturnValue));
            result->setTypeKind(PLC_TypeKind::Int);
            result->setId(40);
            st.variables.push_back(result);
        }
        plc->resetTempAllocation();
        ASSERT_TRUE(st.compile(QString::fromUtf8(code))) << st.errors.join('\n').toStdString();
        if (type == 1) {
            program << st.ilText << QStringLiteral("FEND");
        } else {
            blocks << QStringLiteral("%1%2@PLC1/Blocks/U%2").arg(type == 3 ? "FB" : "FC").arg(block) << st.ilText
                   << QStringLiteral("FBRET");
        }
        ++block;
    }
    QString resolved;
    QString error;
    const QString il = (program + blocks + QStringList{QStringLiteral("END")}).join('\r');
    ASSERT_TRUE(ILLabelResolver::resolve(plc.get(), il, &resolved, &error))
        << error.toStdString() << "\n" << QString(il).replace('\r', '\n').toStdString();
    QByteArray bytes;
    IL_compiled assembler(plc.get(), resolved, bytes, false);
    EXPECT_TRUE(assembler.succeeded()) << assembler.errorText().toStdString();
    EXPECT_FALSE(bytes.isEmpty());
}

// Device operands written in the text use the PLC's own storage: X1 on counts D100 up once a scan.
TEST_F(StOnVm, DeviceOperandsReadAndWriteThePlcsStorage)
{
    ASSERT_TRUE(machineHasJumps());
    build(QStringLiteral("IF X1 THEN D100 := D100 + 1; END_IF; Y0 := X1 AND NOT M5; SD100 := D100;"));
    setBit(Asm::X(1), true);
    scan(3);
    EXPECT_EQ(d(100), 3);
    EXPECT_EQ(sdWord(100), 3);
    EXPECT_TRUE(bit(Asm::Y(0)));
    setBit(Asm::X(1), false);
    setBit(Asm::M(5), true);
    scan(2);
    EXPECT_EQ(d(100), 3);
    EXPECT_FALSE(bit(Asm::Y(0)));
    expectNoError();
}

// What a name the block does not declare reaches, in a function block and in a main program:
// the PLC's globals with an address and device operands inside its areas; anything else is
// refused with a message that says where declarations go.
TEST_F(StOnVm, UndeclaredNamesReachGlobalsAndDevicesOrSayWhereToDeclare)
{
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    auto global = std::make_shared<PLC_Var>(QStringLiteral("Level"), 3);
    global->setTypeKind(PLC_TypeKind::Int);
    global->setAddress(QStringLiteral("D200"));
    auto unplaced = std::make_shared<PLC_Var>(QStringLiteral("Loose"), 3);
    unplaced->setTypeKind(PLC_TypeKind::Int);
    plc->globalVars = {global, unplaced};
    struct Case
    {
        int programType;
        const char *code;
        const char *ilOrMessage;  // a line of the IL, or the build message
    };
    const QString fbHint = QStringLiteral(": declare it in the block's variable panel or in the PLC's user variable "
                                          "table, or write a device address such as X0 or D0 Program Edit line:1");
    const QString mainHint = QStringLiteral(": declare it in the PLC's user variable table, or write a device address "
                                            "such as X0 or D0 Program Edit line:1");
    const std::vector<std::pair<Case, QString>> cases = {
        {{3, "x := level;", nullptr}, QStringLiteral("MOV D200 #0")},
        {{3, "x := d7999;", nullptr}, QStringLiteral("MOV D7999 #0")},
        {{3, "IF sm0 AND T3 THEN x := 1; END_IF;", nullptr}, QStringLiteral("AND@(id:37227) K2 SM0 T3 SM500")},
        {{3, "D1 := -d7999 + sd2239;", nullptr}, QStringLiteral("ADD@(id:37187) K2 SD500 SD2239 D1")},
        {{3, "x := D8000;", nullptr}, QStringLiteral("Error: Address D8000 lies outside the device areas of the PLC: "
                                                      "the D area ends at D7999 Program Edit line:1")},
        {{3, "x := X8;", nullptr}, QStringLiteral("Error: Variable X8 not found") + fbHint},
        {{3, "x := Loose;", nullptr}, QStringLiteral("Error: Variable Loose of the PLC's user variable table has no "
                                                      "address: give it a device address such as D0 in the table "
                                                      "Program Edit line:1")},
        {{4, "x := nothing;", nullptr}, QStringLiteral("Error: Variable nothing not found") + fbHint},
        {{1, "x := nothing;", nullptr}, QStringLiteral("Error: Variable nothing not found") + mainHint},
    };
    for (const auto &[c, expected] : cases) {
        plc->resetTempAllocation();
        StCompile st(QStringLiteral("VAR x : INT; END_VAR"), plc.get(), c.programType,
                     QStringLiteral("PLC1/Blocks/U"));
        const bool built = st.compile(QString::fromUtf8(c.code));
        if (expected.startsWith(QLatin1String("Error: "))) {
            EXPECT_FALSE(built) << c.code;
            ASSERT_FALSE(st.messages.isEmpty()) << c.code;
            EXPECT_EQ(st.messages.first(), expected) << c.code;
        } else {
            EXPECT_TRUE(built) << c.code << "\n" << st.errors.join('\n').toStdString();
            EXPECT_TRUE(st.il.split('\n').contains(expected)) << c.code << "\n" << st.il.toStdString();
        }
    }
}

// The PLC's named constants as the Define Variables frame keeps them: the variable found by its
// value and named by its label.
void addNamedConstants(PLC &plc)
{
    for (const auto &[label, value] : {std::pair{"Limit", "100"}, {"Big", "70000"}, {"Gain", "2.5"}, {"Pick", "2"},
                                       {"Hex", "16#10"}, {"Odd", "T#1s"}}) {
        const PLC_VAR_PTR constant = plc.findOrAddConstVar(QString::fromUtf8(value));
        constant->setInitialValueText(QString::fromUtf8(value));
        constant->setName(QString::fromUtf8(label));
    }
}

// A named constant stands for its value wherever a literal may: in an expression, as a CASE
// label, as a FOR bound; the values read back from the machine.
TEST_F(StOnVm, NamedConstantsOfThePlcRunAsTheirValues)
{
    ASSERT_TRUE(machineHasJumps());
    build(QStringLiteral("a := Limit + 1; d := Big; r := Gain * 2.0; n := Hex;\n"
                         "CASE a OF Pick: b := 1; 101: b := 2; END_CASE;\n"
                         "c := 0; FOR i := 1 TO Pick DO c := c + 10; END_FOR;\n"
                         "CASE Pick OF 1: e := 1; Pick: e := 2; END_CASE;"),
          nullptr, addNamedConstants);
    scan(1);
    EXPECT_EQ(qint16(d(0)), 101);
    EXPECT_EQ(qint16(d(1)), 2);
    EXPECT_EQ(qint16(d(2)), 20);
    EXPECT_EQ(qint16(d(4)), 16);
    EXPECT_EQ(d32(10), 70000);
    EXPECT_EQ(d32(12), 2);
    const qint32 bits = d32(20);
    float real = 0;
    std::memcpy(&real, &bits, sizeof real);
    EXPECT_FLOAT_EQ(real, 5.0F);
    expectNoError();
}

// Where a literal may not stand, neither may a named constant; a value that is no number says so.
TEST_F(StOnVm, NamedConstantsOfThePlcAreRefusedAsStoreTargets)
{
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    addNamedConstants(*plc);
    const std::vector<std::pair<const char *, QString>> cases = {
        {"Limit := 3;", QStringLiteral("Error: Assignment to the constant Limit is not allowed Program Edit line:1")},
        {"FOR Pick := 1 TO 3 DO x := 1; END_FOR;",
         QStringLiteral("Error: Assignment to the constant Pick is not allowed Program Edit line:1")},
        {"x := Odd;", QStringLiteral("Error: Constant Odd has the value T#1s, which is neither an integer nor a REAL "
                                     "literal Program Edit line:1")},
    };
    for (const auto &[code, expected] : cases) {
        plc->resetTempAllocation();
        StCompile st(QStringLiteral("VAR x : INT; END_VAR"), plc.get(), 1, QStringLiteral("PLC1/Blocks/U"));
        EXPECT_FALSE(st.compile(QString::fromUtf8(code))) << code;
        ASSERT_FALSE(st.messages.isEmpty()) << code;
        EXPECT_EQ(st.messages.first(), expected) << code;
    }
}

} // namespace

// UDINT and DWORD quotients and remainders are exact over the whole unsigned range, without a
// warning; a divisor of 0 is the machine's own division error.
TEST_F(StOnVm, UnsignedThirtyTwoBitDivisionIsExact)
{
    const quint32 values[] = {0, 1, 3, 2147483647u, 2147483648u, 4000000000u, 4294967295u};
    for (const quint32 n : values) {
        for (const quint32 divisor : values) {
            SCOPED_TRACE(std::to_string(n) + " / " + std::to_string(divisor));
            QStringList messages;
            build(QStringLiteral("u := %1; v := %2; q := u / v; m := u MOD v; dn := u; dd := v; dq := dn / dd; "
                                 "dm := dn MOD dd;")
                      .arg(n)
                      .arg(divisor),
                  &messages);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_FALSE(messages.join('\n').contains("warning", Qt::CaseInsensitive)) << messages.join('\n').toStdString();
            host.errors.clear();
            scan(1);
            if (divisor == 0) {
                EXPECT_FALSE(host.errors.empty()) << "the machine reports the division by zero";
                continue;
            }
            EXPECT_EQ(quint32(d32(44)), n / divisor);
            EXPECT_EQ(quint32(d32(46)), n % divisor);
            EXPECT_EQ(quint32(d32(52)), n / divisor);
            EXPECT_EQ(quint32(d32(54)), n % divisor);
            expectNoError();
        }
    }
}

// Long operator chains write each step into the temporary it has just read; as many terms as the
// machine's code memory holds.
TEST_F(StOnVm, LongFlatChainsRun)
{
    const int terms = 500;
    build("b := 1; a := b" + QString(" + b").repeated(terms - 1) + "; y := TRUE; x := y"
          + QString(" AND y").repeated(terms - 1) + "; n := 0; IF x THEN n := 5; END_IF; x := FALSE; c := 0; IF x"
          + QString(" = x").repeated(terms - 1) + " THEN c := 7; END_IF;");
    ASSERT_FALSE(HasFatalFailure());
    scan(1);
    EXPECT_EQ(qint16(d(0)), terms);
    EXPECT_EQ(qint16(d(4)), 5);
    // FALSE = FALSE is TRUE, TRUE = FALSE is FALSE: an odd number of comparisons of FALSE gives TRUE.
    EXPECT_EQ(qint16(d(2)), 7);
    expectNoError();
}
