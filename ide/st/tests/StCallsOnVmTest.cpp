// ST calls of user function blocks, user functions, system function blocks and catalogue
// functions, compiled with their block bodies, assembled, loaded with a program configuration
// through the firmware's loaders and run on the virtual machine.
#include "StBlocksOnVmFixture.h"

#include <QFile>

#include <cstring>

namespace {

// A block of the project: its interface for the callers and its body.
struct Block
{
    const char *name;
    int programType;  // 3 function block, 4 function
    std::vector<std::tuple<QString, qint32, qint32>> variables;  // name, kind, type kind
    const char *declarations;
    const char *code;
    std::vector<std::tuple<const char *, const char *, int>> instances = {};  // name, type, call number
};

// Declaration order is the order of the "Var" rows of the fixture's FB and FC elements.
const Block kBlocks[] = {
    {"Motor", 3, {{"IN1", 0, 8}, {"IN2", 0, 8}, {"Q", 1, 8}, {"N", 1, 8}, {"LOC", 3, 8}},
     "VAR_INPUT IN1 : INT; IN2 : INT; END_VAR VAR_OUTPUT Q : INT; N : INT; END_VAR VAR LOC : INT; END_VAR",
     "LOC := LOC + 1; Q := IN1 * 10 + IN2; N := LOC;"},
    {"Acc", 3, {{"TOTAL", 2, 8}, {"STEP", 0, 8}}, "VAR_IN_OUT TOTAL : INT; END_VAR VAR_INPUT STEP : INT; END_VAR",
     "TOTAL := TOTAL + STEP;"},
    {"Scale", 4, {{"X", 0, 8}, {"K", 0, 8}, {"Scale", 7, 8}},
     "VAR_INPUT X : INT; K : INT; END_VAR", "Scale := X * K;"},
    {"Swap", 4, {{"A", 2, 8}, {"B", 2, 8}, {"OK", 1, 1}, {"T", 4, 8}},
     "VAR_IN_OUT A : INT; B : INT; END_VAR VAR_OUTPUT OK : BOOL; END_VAR VAR_TEMP T : INT; END_VAR",
     "T := A; A := B; B := T; OK := TRUE;"},
    {"Mix", 4, {{"R", 0, 14}, {"D", 0, 10}, {"HALF", 1, 8}, {"Mix", 7, 10}},
     "VAR_INPUT R : REAL; D : DINT; END_VAR VAR_OUTPUT HALF : INT; END_VAR",
     "Mix := REAL_TO_DINT(R) + D; HALF := DINT_TO_INT(D / 2);"},
    // Locals declared before the parameters, and a function whose temporary precedes its return value.
    {"Late", 3, {{"K", 3, 8}, {"A", 0, 8}, {"B", 1, 8}}, "VAR K : INT; END_VAR VAR_INPUT A : INT; END_VAR "
     "VAR_OUTPUT B : INT; END_VAR", "K := K + 1; B := A + K;"},
    {"Tmp", 4, {{"X", 0, 8}, {"T", 4, 8}, {"Tmp", 7, 8}}, "VAR_INPUT X : INT; END_VAR VAR_TEMP T : INT; END_VAR",
     "T := X * 3; Tmp := T + 1;"},
    {"Clamp", 4, {{"V", 0, 8}, {"LO", 0, 8}, {"HI", 0, 8}, {"Clamp", 7, 8}},
     "VAR_INPUT V : INT; LO : INT; HI : INT; END_VAR",
     "IF V < LO THEN Clamp := LO; RETURN; END_IF; IF V > HI THEN RETURN HI; END_IF; Clamp := V;"},
    // An in-out of a nested call bound to the caller's own output.
    {"Wrap", 3, {{"P", 0, 8}, {"R", 1, 8}, {"inc", 5, 128}}, "VAR_INPUT P : INT; END_VAR VAR_OUTPUT R : INT; END_VAR",
     "R := P; inc(TOTAL := R, STEP := 3);", {{"inc", "Acc", 1}}},
    // A block that calls an instance of its own and reads that instance's member.
    {"Outer", 3, {{"P", 0, 8}, {"R", 1, 8}, {"S", 1, 8}, {"inner", 5, 128}},
     "VAR_INPUT P : INT; END_VAR VAR_OUTPUT R : INT; S : INT; END_VAR",
     "inner(IN1 := P, IN2 := 1, Q => R); S := inner.N + Scale(P, 100);", {{"inner", "Motor", 1}, {"fs", "Scale", 2}}},
    {"Twice", 4, {{"R", 0, 14}, {"Twice", 7, 10}}, "VAR_INPUT R : REAL; END_VAR", "Twice := REAL_TO_DINT(R * 2.0);"},
    // Functions whose result and local would carry a value from one call into the next.
    {"Bump", 4, {{"X", 0, 8}, {"N", 3, 8}, {"Bump", 7, 8}}, "VAR_INPUT X : INT; END_VAR VAR N : INT := 10; END_VAR",
     "N := N + X; Bump := N;"},
    {"PosOnly", 4, {{"X", 0, 8}, {"PosOnly", 7, 8}}, "VAR_INPUT X : INT; END_VAR", "IF X > 0 THEN PosOnly := X; END_IF;"},
};

void addProjectBlocks(BlockTable &project)
{
    for (const Block &block : kBlocks)
        addUserBlock(project, QString::fromUtf8(block.name), block.programType, block.variables);
}

struct CallCase
{
    const char *name;
    const char *code;
    int scans;
    std::vector<std::pair<int, qint16>> words;  // D register and value after the last scan
    std::vector<std::pair<quint16, bool>> bits;
    std::vector<bool> x0 = {};                   // X0 before each scan, when it changes
    quint32 msPerScan = 0;                       // the base tick advanced between scans
    std::vector<std::pair<int, qint32>> dwords = {};
};

void PrintTo(const CallCase &c, std::ostream *os) { *os << c.name; }

// Compiles the main program with the project's blocks and runs it on the machine.
class StProgramOnVm : public StBlocksOnVm
{
protected:
    // The main program and every block body, compiled, resolved and assembled.
    QByteArray assemble(const QString &mainCode)
    {
        const std::unique_ptr<PLC> plc = StCompile::installedPlc();
        StCompile main(QStringLiteral("VAR_GLOBAL a : INT AT %D0; b : INT AT %D1; c : INT AT %D2; n : INT AT %D3; "
                                      "x : BOOL AT %X0; y : BOOL AT %M1; z : BOOL AT %M2; "
                                      "tm : TIME AT %D10; e : DINT AT %D12; r : REAL AT %D14; g : DINT AT %D16; q : REAL AT %D18; "
                                      "arr : ARRAY[0..3] OF INT AT %D60; i : INT AT %D70; "
                                      "flags : ARRAY[0..3] OF BOOL AT %M60; pa : ARRAY[0..1] OF POINTER TO INT AT %D80; END_VAR"),
                       plc.get());
        addProjectBlocks(main.project);
        // Instance numbers and block numbers as the fixture's FBInstS lists them.
        main.instances = {instanceRecord("m1", "Motor", true, 1, 1), instanceRecord("m2", "Motor", true, 2, 1),
                          instanceRecord("t1", "TON", true, 3), instanceRecord("c1", "CTU", true, 4),
                          instanceRecord("r1", "R_TRIG", true, 5), instanceRecord("s1", "SR", true, 6),
                          instanceRecord("f1", "Scale", false, 7, 1), instanceRecord("f2", "Scale", false, 8, 1),
                          instanceRecord("f3", "Swap", false, 9, 2), instanceRecord("acc", "Acc", true, 10, 2),
                          instanceRecord("f4", "Mix", false, 11, 3), instanceRecord("f5", "Mix", false, 12, 3),
                          instanceRecord("o1", "Outer", true, 13, 5), instanceRecord("f6", "Scale", false, 14, 1),
                          instanceRecord("late", "Late", true, 15, 3), instanceRecord("f7", "Tmp", false, 16, 4),
                          instanceRecord("f8", "Swap", false, 17, 2), instanceRecord("k1", "Clamp", false, 18, 5),
                          instanceRecord("k2", "Clamp", false, 19, 5), instanceRecord("k3", "Clamp", false, 20, 5),
                          instanceRecord("w1", "Wrap", true, 21, 4), instanceRecord("h1", "Twice", false, 22, 6),
                          instanceRecord("f9", "Bump", false, 23, 7), instanceRecord("f10", "PosOnly", false, 24, 8)};
        plc->resetTempAllocation();
        EXPECT_TRUE(main.compile(mainCode)) << main.errors.join('\n').toStdString();
        // The block's power flow comes from the always-on SM0, as the project build starts it.
        QStringList il = {QStringLiteral("LD SM0"), main.ilText, QStringLiteral("FEND")};
        int fb = 0;
        int fc = 0;
        for (const Block &block : kBlocks) {
            const QString name = QString::fromUtf8(block.name);
            StCompile body(QString::fromUtf8(block.declarations), plc.get(), block.programType,
                           QStringLiteral("PLC1/Blocks/") + name);
            if (block.programType == 4) {
                auto result = std::make_shared<PLC_Var>(name, qint32(PLC_VarKind::ReturnValue));
                result->setTypeKind(std::get<2>(block.variables.back()));
                result->setId(int(body.variables.size()));
                body.variables.push_back(result);
            }
            addProjectBlocks(body.project);
            for (const auto &[instance, type, number] : block.instances)
                body.instances.push_back(instanceRecord(instance, type, isFunctionBlock(type), number, blockNumber(type)));
            plc->resetTempAllocation();
            EXPECT_TRUE(body.compile(QString::fromUtf8(block.code))) << body.errors.join('\n').toStdString();
            il << QStringLiteral("%1%2@PLC1/Blocks/%3")
                      .arg(block.programType == 3 ? "FB" : "FC")
                      .arg(block.programType == 3 ? ++fb : ++fc)
                      .arg(name)
               << QStringLiteral("LD SM0") << body.ilText << QStringLiteral("FBRET");
        }
        il << QStringLiteral("END");
        return assembleLines(plc.get(), il);
    }

    // The fixture's configuration with the code.
    void loadWithConfiguration(const QByteArray &code)
    {
        QFile progCfg(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/CallsProgCfg.xml"));
        ASSERT_TRUE(progCfg.open(QIODevice::ReadOnly));
        StBlocksOnVm::loadWithConfiguration(code, progCfg.readAll());
        ASSERT_FALSE(HasFatalFailure());
        // The marker scan steps over every instruction of the bodies before it finds each one.
        int fb = 0;
        int fc = 0;
        for (const Block &block : kBlocks) {
            if (block.programType == 3)
                EXPECT_NE(ctx->fbEntries[size_t(++fb)], nullptr) << block.name;
            else
                EXPECT_NE(ctx->fcEntries[size_t(++fc)], nullptr) << block.name;
        }
    }

    // Function blocks and functions are numbered apart, in table order.
    static int blockNumber(const char *name)
    {
        int number[2] = {0, 0};
        for (const Block &block : kBlocks) {
            const int n = ++number[block.programType == 3 ? 0 : 1];
            if (std::strcmp(block.name, name) == 0)
                return n;
        }
        return 0;
    }

    static bool isFunctionBlock(const char *name)
    {
        for (const Block &block : kBlocks) {
            if (std::strcmp(block.name, name) == 0)
                return block.programType == 3;
        }
        return true;
    }
};

class StCallsOnVm : public StProgramOnVm, public ::testing::WithParamInterface<CallCase> {};

TEST_P(StCallsOnVm, LeaveTheCalleesResultsInDeviceMemory)
{
    const CallCase &c = GetParam();
    const QByteArray code = assemble(QString::fromUtf8(c.code));
    ASSERT_FALSE(HasFailure());
    loadWithConfiguration(code);
    for (int i = 0; i < c.scans; ++i) {
        if (size_t(i) < c.x0.size())
            setBit(Asm::X(0), c.x0[size_t(i)]);
        host.nowMs = quint32(i) * c.msPerScan;
        scan();
        ctx->scanEndMs = host.nowMs;  // the run step stamps the scan end
    }
    for (const auto &[reg, value] : c.words)
        EXPECT_EQ(qint16(d(reg)), value) << "D" << reg << "\n" << ilLines();
    for (const auto &[reg, value] : c.dwords)
        EXPECT_EQ(d32(reg), value) << "D" << reg << "\n" << ilLines();
    for (const auto &[address, on] : c.bits)
        EXPECT_EQ(bit(address), on) << "bit " << address << "\n" << ilLines();
    EXPECT_TRUE(host.errors.empty()) << "first error " << (host.errors.empty() ? 0 : host.errors[0].code)
                                     << " at step " << sdWord(Device::SD_ErrorPosition) << "\n" << ilLines();
}

INSTANTIATE_TEST_SUITE_P(St, StCallsOnVm, ::testing::Values(
    CallCase{"user_fb_named", "a := 4; m1(IN1 := a, IN2 := 3, Q => c, N => n);", 3, {{2, 43}, {3, 3}}, {}},
    CallCase{"user_fb_output_converted_into_a_dint", "a := 7; m1(IN1 := a, IN2 := 2, Q => e);", 1, {}, {}, {}, 0,
             {{12, 72}}},
    // Outputs and locals take the operand 0 in a positional call, which leaves the statics counting.
    CallCase{"user_fb_positional", "a := 2; b := 5; m1(a, b); m1(IN1 := b, IN2 := a, Q => c, N => n);", 2,
             {{2, 52}, {3, 4}}, {}},
    CallCase{"user_fb_in_out_shares_the_callers_variable", "acc(TOTAL := a, STEP := 5); acc(a, -2);", 3,
             {{0, 9}}, {}},
    CallCase{"user_fb_called_in_a_loop_and_a_branch",
             "FOR b := 1 TO 3 DO m1(IN1 := b, IN2 := 0, Q => c, N => n); END_FOR; "
             "IF a > 0 THEN m1(IN1 := 9, IN2 := 9, Q => c); END_IF;", 2, {{2, 30}, {3, 6}}, {}},
    CallCase{"user_fb_without_arguments_runs_on_its_last_inputs", "m1(); m1(IN1 := 0, IN2 := 0, N => n);", 1,
             {{3, 2}}, {}},
    CallCase{"user_fb_instances_keep_their_own_statics",
             "m1(IN1 := 1, IN2 := 0, N => a); m2(IN1 := 1, IN2 := 0, N => b); m2(IN1 := 1, IN2 := 0, N => b);",
             2, {{0, 2}, {1, 4}}, {}},
    CallCase{"user_fb_calls_an_instance_of_its_own", "a := 3; o1(P := a, R => c, S => n);", 2, {{2, 31}, {3, 302}},
             {}},
    CallCase{"user_fb_with_locals_before_its_parameters", "late(A := 10, B => c); late(20);", 2, {{2, 24}}, {}},
    CallCase{"user_function_with_a_temporary_before_its_return_value", "c := Tmp(5);", 1, {{2, 16}}, {}},
    CallCase{"user_fb_nested_in_out_on_the_callers_output", "w1(P := 4, R => c);", 1, {{2, 7}}, {}},
    CallCase{"user_function_positional", "a := 6; c := Scale(a, 7) + 1;", 1, {{2, 43}}, {}},
    // The caller's temporary holding a * 2 survives the body's own use of the temporaries.
    CallCase{"user_function_keeps_the_callers_temporaries", "a := 4; c := a * 2 + Scale(a, 3) + a * 5;", 1,
             {{2, 40}}, {}},
    CallCase{"user_function_twice_in_one_expression", "a := 4; c := Scale(a, 2) - Scale(Scale(a, 1), 3);", 1,
             {{2, -4}}, {}},
    CallCase{"system_fb_input_from_a_comparison", "a := 5; s1(a > 3, FALSE); s1(S1 := FALSE, R := a < 3, Q1 => y);",
             1, {}, {{Asm::M(1), true}}},
    CallCase{"user_function_named", "a := 6; c := Scale(X := a, K := -2);", 1, {{2, -12}}, {}},
    CallCase{"user_function_writes_in_outs_back", "a := 1; b := 2; y := Swap(a, b);", 1, {{0, 2}, {1, 1}},
             {{Asm::M(1), true}}},
    CallCase{"user_function_real_and_dint_inputs_output_converted",
             "r := 2.5; e := Mix(R := r * 2.0, D := 100000); Mix(R := 0.0, D := 7000, HALF => g);", 1, {}, {}, {}, 0,
             {{12, 100005}, {16, 3500}}},
    // Constants reach DINT and REAL inputs with their value, not their 16-bit pattern.
    CallCase{"user_function_constants_of_wider_inputs", "e := Mix(R := 3.0, D := -1); g := Mix(R := -2.0, D := 0);", 1,
             {}, {}, {}, 0, {{12, 2}, {16, -2}}},
    // An integer constant reaches a REAL input as a REAL constant.
    CallCase{"user_function_integer_constant_to_a_real_input", "e := Mix(R := 3, D := 4); g := Twice(-3);", 1,
             {}, {}, {}, 0, {{12, 7}, {16, -6}}},
    CallCase{"user_function_named_result_from_its_last_output", "a := 1; b := 2; y := Swap(A := a, B := b);", 1,
             {{0, 2}, {1, 1}}, {{Asm::M(1), true}}},
    // One call site run twice per scan over two scans: nothing of a call reaches the next one.
    CallCase{"user_function_keeps_nothing_between_calls",
             "a := 0; b := 5; FOR n := 1 TO 2 DO a := a + Bump(1); c := PosOnly(b); b := -1; END_FOR;", 2,
             {{0, 22}, {2, 0}}, {}},
    CallCase{"user_function_returns_early", "a := Clamp(-5, 0, 10); b := Clamp(50, 0, 10); c := Clamp(7, 0, 10);",
             1, {{0, 0}, {1, 10}, {2, 7}}, {}},
    CallCase{"catalogue_function_as_a_statement_with_an_output", "a := 9; MAX(IN1 := a, IN2 := 3, OUT => c);"
             "LIMIT(MN := 0, IN := a, MX := 5, OUT => e);", 1, {{2, 9}}, {}, {}, 0, {{12, 5}}},
    CallCase{"catalogue_functions", "a := 9; b := LIMIT(MN := 0, IN := a, MX := 5); c := MAX(a, 12, b);", 1,
             {{1, 5}, {2, 12}}, {}},
    CallCase{"ton_delays_its_output", "t1(IN := x, PT := T#5ms, Q => y, ET => tm);", 4, {{10, 5}},
             {{Asm::M(1), true}}, {true, true, true, true}, 3},
    CallCase{"ton_not_yet_elapsed", "t1(IN := x, PT := T#50ms, Q => y, ET => tm);", 3, {{10, 4}},
             {{Asm::M(1), false}}, {true, true, true}, 2},
    CallCase{"ctu_counts_rising_edges", "c1(CU := x, R := FALSE, PV := 2, Q => y, CV => c);", 5, {{2, 2}},
             {{Asm::M(1), true}}, {true, false, true, true, false}},
    CallCase{"ctu_resets", "c1(CU := x, R := z, PV := 5, CV => c); z := c >= 2;", 5, {{2, 1}}, {},
             {true, false, true, false, true}},
    // Without arguments every input takes its default and every output its last target.
    CallCase{"r_trig_without_arguments", "r1(CLK := x, Q => y); r1(); a := 5;", 1, {{0, 5}}, {{Asm::M(1), false}},
             {true}},
    CallCase{"r_trig_positional", "r1(x);", 1, {}, {}, {true}},
    CallCase{"member_read_in_the_main_program", "m1(IN1 := 2, IN2 := 1); c := m1.Q;", 1, {{2, 21}}, {}},
    // A member written by name is the input the next call without that argument runs on.
    CallCase{"member_written_in_the_main_program", "m1.IN1 := 5; m1.IN2 := 3; m1(); c := m1.Q; b := m1.IN1;", 1,
             {{2, 53}, {1, 5}}, {}},
    CallCase{"r_trig_on_the_edge", "r1(CLK := x, Q => y);", 2, {}, {{Asm::M(1), true}}, {false, true}},
    CallCase{"sr_sets_and_holds", "s1(S1 := x, R := z, Q1 => y);", 2, {}, {{Asm::M(1), true}}, {true, false}},
    // A system block's members read by name after its call, as its outputs bound in the call give them.
    CallCase{"ton_members_read_by_name", "t1(IN := x, PT := T#5ms); y := t1.Q; tm := t1.ET; z := t1.IN;", 4,
             {{10, 5}}, {{Asm::M(1), true}, {Asm::M(2), true}}, {true, true, true, true}, 3},
    CallCase{"ctu_members_read_by_name", "c1(CU := x, R := FALSE, PV := 2); c := c1.CV; y := c1.Q; b := c1.PV;", 5,
             {{2, 2}, {1, 2}}, {{Asm::M(1), true}}, {true, false, true, true, false}},
    CallCase{"r_trig_output_read_by_name", "r1(CLK := x); y := r1.Q;", 2, {}, {{Asm::M(1), true}}, {false, true}},
    CallCase{"sr_output_read_by_name", "s1(S1 := x, R := z); y := s1.Q1;", 2, {}, {{Asm::M(1), true}}, {true, false}}),
    [](const auto &info) { return std::string(info.param.name); });

// Standard functions called with INT, DINT and REAL arguments mixed: an argument of REAL type
// makes the call REAL, so no fraction is lost; integer calls stay integer.
struct MixedCallCase
{
    const char *name;
    const char *code;
    std::vector<std::pair<int, float>> reals;   // REAL at a D register after the scan
    std::vector<std::pair<int, qint32>> dwords = {};
    std::vector<std::pair<int, qint16>> words = {};
};

void PrintTo(const MixedCallCase &c, std::ostream *os) { *os << c.name; }

class MixedNumericCalls : public StProgramOnVm, public ::testing::WithParamInterface<MixedCallCase> {};

TEST_P(MixedNumericCalls, GiveTheIecResult)
{
    const MixedCallCase &c = GetParam();
    const QByteArray code = assemble(QString::fromUtf8(c.code));
    ASSERT_FALSE(HasFailure());
    loadWithConfiguration(code);
    scan();
    for (const auto &[reg, value] : c.reals)
        EXPECT_FLOAT_EQ(realAt(reg), value) << "D" << reg << "\n" << ilLines();
    for (const auto &[reg, value] : c.dwords)
        EXPECT_EQ(d32(reg), value) << "D" << reg << "\n" << ilLines();
    for (const auto &[reg, value] : c.words)
        EXPECT_EQ(qint16(d(reg)), value) << "D" << reg << "\n" << ilLines();
    EXPECT_TRUE(host.errors.empty()) << "first error " << (host.errors.empty() ? 0 : host.errors[0].code) << "\n"
                                     << ilLines();
}

INSTANTIATE_TEST_SUITE_P(St, MixedNumericCalls, ::testing::Values(
    MixedCallCase{"max_real_and_integer_constant", "r := 2.5; q := MAX(r, 2);", {{18, 2.5f}}},
    MixedCallCase{"max_integer_constant_first", "r := 2.5; q := MAX(2, r);", {{18, 2.5f}}},
    MixedCallCase{"max_real_and_dint", "r := 2.5; e := 3; q := MAX(r, e);", {{18, 3.0f}}},
    MixedCallCase{"max_real_and_int", "r := 2.5; a := 1; q := MAX(a, r, 2);", {{18, 2.5f}}},
    MixedCallCase{"min_real_and_integer_constant", "r := 2.5; q := MIN(r, 3);", {{18, 2.5f}}},
    MixedCallCase{"limit_real_literal_between_integers", "q := LIMIT(0, 7.5, 10);", {{18, 7.5f}}},
    MixedCallCase{"limit_real_variable_clamped", "r := 12.5; q := LIMIT(0, r, 10);", {{18, 10.0f}}},
    MixedCallCase{"sel_real_and_integer", "r := 2.5; q := SEL(FALSE, r, 3);", {{18, 2.5f}}},
    MixedCallCase{"mux_integer_and_real", "r := 2.5; q := MUX(1, 4, r);", {{18, 2.5f}}},
    MixedCallCase{"expt_real_and_integer_constant", "r := 2.5; q := EXPT(r, 2);", {{18, 6.25f}}},
    MixedCallCase{"operators_real_and_integer", "r := 2.5; q := r + 2; g := 0; r := q / 2;", {{18, 4.5f}, {14, 2.25f}}},
    MixedCallCase{"max_of_integers_stays_integer", "a := 5; c := MAX(a, 2); e := MAX(e, 70000);", {},
                  {{12, 70000}}, {{2, 5}}},
    MixedCallCase{"min_of_int_and_dint_stays_integer", "a := 5; e := 7; g := MIN(a, e);", {}, {{16, 5}}}),
    [](const auto &info) { return std::string(info.param.name); });

// A value read outside its array, in every place a statement reads one: the statement takes no
// effect (an assignment stores nothing, a call is not made, an IF or CASE takes no branch, a FOR
// is not entered, a WHILE or REPEAT ends) and the operand error is reported; the statements after
// it run. arr holds 11, 12, 13, 14 and i indexes one past it, past it, below it and at the ends of INT.
TEST_F(StProgramOnVm, AValueReadOutsideItsArrayLeavesItsStatementWithoutEffect)
{
    struct Row
    {
        const char *place;
        const char *code;
        std::vector<std::pair<int, qint16>> words;  // D register and its value after the scan
    };
    const Row rows[] = {
        {"assignment", "c := 9; c := arr[i] + 1;", {{2, 9}}},
        {"standard function input", "c := 9; c := MAX(arr[i], 5);", {{2, 9}}},
        {"standard function as a statement", "c := 9; MAX(IN1 := arr[i], IN2 := 3, OUT => c);", {{2, 9}}},
        {"user function block input", "m1(IN1 := 1, IN2 := 2, Q => c, N => n); m1(IN1 := arr[i] + 1, IN2 := 2, Q => c, N => n);",
         {{2, 12}, {3, 1}}},
        {"user function input", "c := 9; e := 8; e := Mix(R := 1.0, D := arr[i], HALF => c);", {{2, 9}, {12, 8}}},
        {"user function as a statement", "c := 9; Mix(R := 1.0, D := arr[i], HALF => c);", {{2, 9}}},
        {"user function in-out", "b := 2; y := Swap(arr[i], b);", {{1, 2}}},
        {"pointer read from an array and written through", "pa[0] := ADR(c); pa[1] := ADR(c); c := 9; pa[i]^ := 5;",
         {{2, 9}}},
        {"system function block input", "c := 9; c1(CU := NOT flags[i], R := FALSE, PV := 5, CV => c);", {{2, 9}}},
        {"IF condition", "c := 9; IF arr[i] = 0 THEN c := 1; ELSE c := 2; END_IF;", {{2, 9}}},
        {"ELSIF condition", "c := 9; IF a > 100 THEN c := 1; ELSIF arr[i] = 0 THEN c := 2; ELSE c := 3; END_IF;",
         {{2, 9}}},
        {"CASE selector", "c := 9; CASE arr[i] OF 0: c := 1; ELSE c := 2; END_CASE;", {{2, 9}}},
        {"FOR start", "n := 0; b := 50; FOR b := arr[i] + 1 TO 2 DO n := n + 1; END_FOR;", {{1, 50}, {3, 0}}},
        {"FOR end", "n := 0; b := 50; FOR b := 0 TO arr[i] DO n := n + 1; END_FOR;", {{1, 50}, {3, 0}}},
        {"FOR step", "n := 0; b := 50; FOR b := 0 TO 2 BY arr[i] DO n := n + 1; END_FOR;", {{1, 50}, {3, 0}}},
        {"WHILE condition, first test", "n := 0; WHILE arr[i] = 0 AND n < 5 DO n := n + 1; END_WHILE;", {{3, 0}}},
        {"WHILE condition, a later test", "n := 0; b := 0; WHILE arr[b] < 100 AND n < 9 DO n := n + 1; b := b + 1; "
         "END_WHILE;", {{3, 4}, {1, 4}}},
        {"REPEAT condition", "n := 0; b := 0; REPEAT n := n + 1; b := b + 1; UNTIL arr[b] > 100 OR n >= 9 END_REPEAT;",
         {{3, 4}, {1, 4}}},
        {"index of an array read", "c := 9; c := arr[arr[i] + 1];", {{2, 9}}},
        {"index of an array written", "arr[arr[i] + 1] := 77;", {{60, 11}}},
        {"index of an array written by a call", "c1(CU := TRUE, R := FALSE, PV := 5, CV => arr[arr[i] + 1]);", {{60, 11}}},
        {"a statement in a loop's body, the loop going on",
         "n := 0; c := 9; FOR b := 0 TO 3 DO c := arr[i + b * 8]; n := n + 1; END_FOR;", {{2, 9}, {3, 4}}},
    };
    for (const Row &row : rows) {
        for (const int outside : {7, -1, 4, 32767, -32768}) {
            SCOPED_TRACE(QStringLiteral("%1, index %2: %3").arg(QLatin1String(row.place)).arg(outside).arg(QLatin1String(row.code)).toStdString());
            const QString code = QStringLiteral("arr[0] := 11; arr[1] := 12; arr[2] := 13; arr[3] := 14; i := %1; %2")
                                     .arg(outside)
                                     .arg(QLatin1String(row.code));
            const QByteArray assembled = assemble(code);
            ASSERT_FALSE(assembled.isEmpty());
            loadWithConfiguration(assembled);
            host.errors.clear();
            scan();
            for (const auto &[reg, value] : row.words)
                EXPECT_EQ(qint16(d(reg)), value) << "D" << reg << "\n" << ilLines();
            for (int e = 0; e < 4; ++e)
                EXPECT_EQ(d(60 + e), 11 + e) << "arr[" << e << "]";
            EXPECT_FALSE(host.errors.empty());
            for (const auto &error : host.errors)
                EXPECT_EQ(error.code, 6706);
        }
    }
}

// The machine reports each read it makes outside an array; a statement leaves at its first such
// read, so a second read in it is not made and not reported, while the next statement's is.
TEST_F(StProgramOnVm, EachReadOutsideAnArrayThatIsMadeIsReported)
{
    const struct
    {
        const char *code;
        size_t reports;
    } rows[] = {
        {"c := arr[i] + arr[i + 10];", 1},
        {"IF arr[i] = arr[i + 1] THEN c := 1; END_IF;", 1},
        {"c := arr[i]; b := arr[i + 10];", 2},
        {"c := arr[i]; b := arr[1]; n := arr[i] + arr[i];", 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.code);
        const QByteArray assembled = assemble(QStringLiteral("i := 7; c := 9; ") + QLatin1String(row.code));
        ASSERT_FALSE(assembled.isEmpty());
        loadWithConfiguration(assembled);
        host.errors.clear();
        scan();
        EXPECT_EQ(host.errors.size(), row.reports) << ilLines();
        for (const auto &error : host.errors)
            EXPECT_EQ(error.code, 6706);
        EXPECT_EQ(d(2), 9) << "c";
    }
}

// A FOR counter between constants moved by a constant indexes its array with no check where every
// value it gives lies inside, and with the check where one may not: the element past the end is
// neither written nor read, with the operand error.
TEST_F(StProgramOnVm, ACountedIndexMovedByAConstantIsCheckedWhereItMayLeaveItsArray)
{
    struct Row
    {
        const char *code;
        std::vector<qint16> arr;  // arr[0..3] after the scan
        qint16 c;
        bool checked;  // an index check is compiled
        bool outside;  // and an index fails it
    };
    const Row rows[] = {
        {"FOR b := 0 TO 3 DO arr[3 - b] := b; END_FOR;", {3, 2, 1, 0}, 9, false, false},
        {"FOR b := 1 TO 4 DO arr[b - 1] := b; END_FOR;", {1, 2, 3, 4}, 9, false, false},
        {"FOR b := 3 TO 0 BY -1 DO c := arr[b+0]; END_FOR;", {11, 12, 13, 14}, 11, false, false},
        {"FOR b := 0 TO 3 DO arr[b + 1] := 5; END_FOR;", {11, 5, 5, 5}, 9, true, true},
        {"FOR b := 0 TO 3 DO c := arr[4 - b]; END_FOR;", {11, 12, 13, 14}, 12, true, true},
        {"FOR b := 0 TO 4 DO arr[b - 1] := b; END_FOR;", {1, 2, 3, 4}, 9, true, true},
        // A counter the body changes leaves its range.
        {"FOR b := 0 TO 3 DO arr[b] := 1; b := b + 1; arr[3 - b] := 2; END_FOR;", {2, 12, 1, 14}, 9, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        const QByteArray assembled =
            assemble(QStringLiteral("arr[0] := 11; arr[1] := 12; arr[2] := 13; arr[3] := 14; c := 9; ") + QLatin1String(row.code));
        ASSERT_FALSE(assembled.isEmpty());
        loadWithConfiguration(assembled);
        host.errors.clear();
        scan();
        for (int e = 0; e < 4; ++e)
            EXPECT_EQ(qint16(d(60 + e)), row.arr[size_t(e)]) << "arr[" << e << "]\n" << ilLines();
        EXPECT_EQ(qint16(d(2)), row.c);
        EXPECT_EQ(!host.errors.empty(), row.outside) << ilLines();
        for (const auto &error : host.errors)
            EXPECT_EQ(error.code, 6706);
        // The main program's checks: a bound check leaves its pointer nowhere where it fails.
        EXPECT_EQ(QString::fromStdString(ilLines()).section(QStringLiteral("FEND"), 0, 0).contains(QLatin1String("DMOV K-1")),
                  row.checked);
    }
}

} // namespace
