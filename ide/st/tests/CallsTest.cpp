// Calls: catalogue functions, user functions (FC call frames), user function blocks (FB call
// frames) and the catalogue's function blocks, with their argument binding and errors.
#include "StCompileFixture.h"

#include <plcmodel/PLC.h>
#include <ladder/cells/userFunInfo.h>
#include <plcmodel/userfunbase.h>
#include <st/VarDeclarationParser.h>

namespace {

const char *const kGlobals =
    "VAR_GLOBAL a : INT AT %D0; b : INT AT %D2; c : INT AT %D4; d : DINT AT %D10; r : REAL AT %D20; "
    "x : BOOL AT %M0; y : BOOL AT %M1; tm : TIME AT %D30; k : ARRAY[0..3] OF INT AT %D80; END_VAR";

struct CallCase
{
    const char *name;
    const char *code;
    const char *il;
    const char *errors;
};

// Motor: FB with two INT inputs, an INT output and a local. Scale: FC (INT, DINT) -> DINT.
// Swap: FC with two INT in-outs and a BOOL output. The POU holds instances m1 (Motor), t1 (TON)
// and c1 (CTU), two call records of Scale and one of Swap.
class Calls : public CatalogueTest, public ::testing::WithParamInterface<CallCase>
{
protected:
    static void expectCompiled(const CallCase &c, PLC *plc)
    {
        StCompile st(kGlobals, plc);
        prepare(st);
        st.compile(QString::fromUtf8(c.code));
        EXPECT_EQ(st.il.toStdString(), c.il);
        EXPECT_EQ(st.errors.join(" | ").toStdString(), c.errors);
    }

    static void prepare(StCompile &st)
    {
        addUserBlock(st.project, "Motor", 3, {{"IN1", 0, 8}, {"IN2", 0, 8}, {"Q", 1, 8}, {"LOC", 3, 8}});
        addUserBlock(st.project, "Scale", 4, {{"X", 0, 8}, {"K", 0, 10}, {"Scale", 7, 10}});
        addUserBlock(st.project, "Swap", 4, {{"A", 2, 8}, {"B", 2, 8}, {"OK", 1, 1}});
        addUserBlock(st.project, "Count", 4, {{"X", 0, 8}, {"N", 1, 8}});
        st.instances.push_back(instanceRecord("m1", "Motor", true, -1, 1));
        st.instances.push_back(instanceRecord("t1", "TON"));
        st.instances.push_back(instanceRecord("f1", "Scale", false, 7, 2));
        st.instances.push_back(instanceRecord("f2", "Scale", false, 8, 2));
        st.instances.push_back(instanceRecord("f3", "Swap", false, 9, 3));
        st.instances.push_back(instanceRecord("f4", "Count", false, 10, 4));
        st.instances.push_back(instanceRecord("c1", "CTU"));
    }
};

TEST_P(Calls, BindTheirArguments)
{
    expectCompiled(GetParam(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Functions, Calls, ::testing::Values(
    CallCase{"positional_and_named_catalogue_call", "a := MAX(b, c); a := MAX(IN1 := b, IN2 := c);",
             "MAX@(id:37259) K2 D2 D4 D0\nMAX@(id:37259) K2 D2 D4 D0", ""},
    // With its operand count in front, an extensible call's result is no longer retargeted.
    CallCase{"extensible_call_counts_its_inputs", "a := MAX(b, c, 7);", "MAX@(id:37259) K3 D2 D4 7 SD812\nMOV SD812 D0",
             ""},
    // A catalogue function's input names in any case, as every name.
    CallCase{"catalogue_names_take_any_case_in_named_calls", "a := MAX(in1 := b, IN2 := c);", "MAX@(id:37259) K2 D2 D4 D0",
             ""},
    CallCase{"operator_keyword_as_function", "a := EQ(b, c);", "",
             "Error: EQ is an operator, not a function; use \"A = B\" instead of \"EQ(A, B)\". line: 1"},
    CallCase{"mixed_arguments", "a := MAX(IN1 := b, c);", "",
             "Error: Mixed named and positional arguments in function call line: 1"},
    CallCase{"unknown_function", "a := Nothing(b);", "",
             "Error: Function not found: NOTHING line: 1"},
    // Each call of a user function takes the next record of that function.
    CallCase{"user_function_positional", "d := Scale(a, 100); d := Scale(b, d);",
             "FC K2 K7 K0 K0 K0 K0 K3 D0 100 D10\nFC K2 K8 K0 K0 K0 K0 K3 D2 D10 D10", ""},
    // A constant in brackets, a negative one too, is the constant.
    CallCase{"user_function_bracketed_negative_constant", "d := Scale(a, (-2147483645)); d := Scale((3), (-7));",
             "FC K2 K7 K0 K0 K0 K0 K3 D0 K-2147483645 D10\nFC K2 K8 K0 K0 K0 K0 K3 3 K-7 D10", ""},
    CallCase{"user_function_records_run_out", "d := Scale(a, 1); d := Scale(a, 2); d := Scale(a, 3);",
             "FC K2 K7 K0 K0 K0 K0 K3 D0 1 D10\nFC K2 K8 K0 K0 K0 K0 K3 D0 2 D10",
             "Error: Function SCALE call info not found line: 1"},
    CallCase{"user_function_argument_count", "d := Scale(a);", "",
             "Error: Argument count mismatch for Function SCALE Expected 2, got 1, line: 1 line: 1"},
    // A constant has no name of its own: the message names the parameter.
    CallCase{"user_function_input_not_convertible", "d := Scale(T#5s, 1);", "",
             "Error: Parameter type mismatch for X line: 1"},
    CallCase{"user_function_in_outs", "x := Swap(a, b);", "FC K3 K9 K0 K0 K0 K0 K3 D0 D2 SM812\nBIT_T SM812 M0", ""},
    CallCase{"in_out_needs_its_exact_type", "x := Swap(a, d);", "",
             "Error: VAR_IN_OUT parameter B requires strict type match line: 1"}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(FunctionBlocks, Calls, ::testing::Values(
    CallCase{"without_arguments_numbers_the_instance", "m1(); CALL m1();",
             "FB K1 K1 K0 K0 K0 K0 K0\nFB K1 K1 K0 K0 K0 K0 K0", ""},
    CallCase{"named_call_passes_defaults_and_outputs", "m1(IN1 := a, Q => c);", "FB K1 K1 K0 K0 K0 K0 K3 D0 0 D4", ""},
    CallCase{"names_ignore_case_and_outputs_convert", "m1(in1 := a, q => d);",
             "FB K1 K1 K0 K0 K0 K0 K3 D0 0 SD812\nANYTO 8 10 SD812 SD813\nDMOV SD813 D10", ""},
    CallCase{"positional_call_has_a_slot_per_variable", "m1(a, b);", "FB K1 K1 K0 K0 K0 K0 K4 D0 D2 0 0", ""},
    CallCase{"unknown_parameter_still_evaluates_arguments", "m1(IN1 := a + b, z := 1);",
             "ADD@(id:37187) K2 D0 D2 SD812", "Error: Parameter not found: Z line: 1"},
    CallCase{"positional_count", "m1(a);", "", "Error: Argument count mismatch for FB M1 Expected 2, got 1 line: 1"},
    CallCase{"system_block_named", "t1(IN := x, PT := T#5s, Q => y, ET => tm);",
             "TON@(id:33633) K1 M0 T#5s M1 D30", ""},
    // A system block's members are read by name as the instance holds them, a counter's count in
    // the width its call names; before a call names one, that width is not known.
    CallCase{"system_block_member_read_by_name", "y := t1.Q;", "BIT_T @1.2 M1", ""},
    CallCase{"system_block_count_read_after_its_call", "c1(CU := x, R := y, PV := d); d := c1.CV;",
             "CTU@(id:33570) K1 M0 M1 D10 0 0\nDMOV @1.4 D10", ""},
    // Each call passes every input, an omitted one its default: a value written by name would be lost.
    CallCase{"system_block_member_written_by_name_says_how_to_pass_it", "t1.PT := T#5s;", "",
             "Error: FB member PT of a system function block is given by its call: pass it in the call "
             "(PT := value) line: 1"},
    CallCase{"system_block_count_read_before_a_call_says_how_to_bind_it", "d := c1.CV;", "",
             "Error: FB member CV of a system function block has the width of the overload its call names: read it "
             "after a call of the instance, or bind it in the call (CV => variable) line: 1"},
    CallCase{"system_block_positional_leaves_outputs", "t1(x, T#1s); t1();",
             "TON@(id:33633) K1 M0 T#1s 0 0\nTON@(id:33633) K1 0 0 0 0", ""},
    // Named calls of user functions need the target PLC's temporaries.
    CallCase{"named_function_without_a_plc", "Scale(X := a, K := d);", "",
             "Error: Call target \"SCALE\" not found. If it is an FB, ensure the FB type is defined and an instance "
             "is declared in VAR (e.g. SCALE : FB_Type;). line: 1"},
    CallCase{"positional_function_as_statement", "Scale(a, d);", "",
             "Error: Call target \"SCALE\" not found. If it is an FB, ensure the FB type is defined and an instance "
             "is declared in VAR (e.g. SCALE : FB_Type;). line: 1"},
    // A call without arguments of a name that is no instance used to compile to nothing.
    CallCase{"no_arguments_and_no_instance", "nothing();", "",
             "Error: Call target \"NOTHING\" not found. If it is an FB, ensure the FB type is defined and an "
             "instance is declared in VAR (e.g. NOTHING : FB_Type;). line: 1"},
    CallCase{"super_is_refused", "SUPER();", "", "Error: SUPER call is not supported line: 1"}),
    [](const auto &info) { return std::string(info.param.name); });

// Formal calls of user function blocks and user functions bind their names alike: names ignore
// case, an unknown or misplaced name is refused by its key, and an output that cannot take the
// parameter's value is refused before any code is written. Motor's Q and Count's N are INT outputs.
class FormalCalls : public Calls {};

TEST_P(FormalCalls, BindAlikeForBlocksAndFunctions)
{
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    expectCompiled(GetParam(), plc.get());
}

INSTANTIATE_TEST_SUITE_P(UserBlocks, FormalCalls, ::testing::Values(
    CallCase{"block_mixed_case_names", "m1(In1 := a, iN2 := b, q => c);",
             "FB K1 K1 K500 K500 K0 K0 K3 D0 D2 D4",
             ""},
    CallCase{"function_mixed_case_names", "Count(x := a, n => c);",
             "FC K4 K10 K500 K500 K1 K0 K3 D0 D4 SD500",
             ""},
    CallCase{"block_unknown_name", "m1(Speed := a);",
             "",
             "Error: Parameter not found: SPEED line: 1"},
    CallCase{"function_unknown_name", "Count(Speed := a);",
             "",
             "Error: Parameter not found: SPEED line: 1"},
    CallCase{"block_output_given_as_input", "m1(q := a);",
             "",
             "Error: Parameter Q is not an input parameter line: 1"},
    CallCase{"function_output_given_as_input", "Count(n := a);",
             "",
             "Error: Parameter N is not an input parameter line: 1"},
    CallCase{"block_input_given_as_output", "m1(in1 => c);",
             "",
             "Error: Parameter IN1 is not an output parameter line: 1"},
    CallCase{"function_input_given_as_output", "Count(x => c);",
             "",
             "Error: Parameter X is not an output parameter line: 1"},
    CallCase{"block_output_into_bool", "m1(IN1 := a, Q => x);",
             "",
             "Error: Type mismatch: INT -> BOOL, reason: Type conversion between INT and BOOL is not allowed line: 1"},
    CallCase{"function_output_into_bool", "Count(X := a, N => x);",
             "",
             "Error: Type mismatch: INT -> BOOL, reason: Type conversion between INT and BOOL is not allowed line: 1"},
    CallCase{"block_output_into_time", "m1(IN1 := a, Q => tm);",
             "",
             "Error: Type mismatch: INT -> TIME, reason: Type conversion between INT and TIME is not allowed line: 1"},
    CallCase{"function_output_into_time", "Count(X := a, N => tm);",
             "",
             "Error: Type mismatch: INT -> TIME, reason: Type conversion between INT and TIME is not allowed line: 1"},
    CallCase{"block_output_widened", "m1(IN1 := a, Q => d);",
             "FB K1 K1 K500 K500 K1 K0 K3 D0 0 SD500\nANYTO 8 10 SD500 SD501\nDMOV SD501 D10",
             ""},
    CallCase{"function_output_widened", "Count(X := a, N => d);",
             "FC K4 K10 K500 K500 K2 K0 K3 D0 SD500 SD501\nANYTO 8 10 SD500 SD502\nDMOV SD502 D10",
             ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Calls, FunctionBlockCallsItselfIsRecursion)
{
    StCompile st(kGlobals, nullptr, 3, "Motor");
    prepare(st);
    EXPECT_FALSE(st.compile("m1(a, b);"));
    EXPECT_EQ(st.il.toStdString(), "");
    EXPECT_EQ(st.errors.join(" | ").toStdString(),
              "Error: Recursive call to user function Motor is not allowed. line: 1");
}

TEST_F(Calls, WithAPlcTheFrameCarriesTheTemporariesInUse)
{
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    StCompile st(kGlobals, plc.get());
    prepare(st);
    // The argument registers lie below the frame mark; the result register above it is counted.
    ASSERT_TRUE(st.compile("d := Scale(a + b, d); m1(IN1 := a, Q => c); Scale(X := a, K := d);"))
        << st.errors.join('\n').toStdString();
    EXPECT_EQ(st.il.toStdString(),
              "ADD@(id:37187) K2 D0 D2 SD500\nFC K2 K7 K501 K500 K2 K0 K3 SD500 D10 D10\n"
              "FB K1 K1 K500 K500 K0 K0 K3 D0 0 D4\nFC K2 K8 K500 K500 K2 K0 K3 D0 D10 SD500");
}

TEST_F(Calls, OutputsIntoTheCallersTemporariesAreWrittenBack)
{
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    StCompile st(kGlobals, plc.get());
    prepare(st);
    // k[a] is addressed through SD500, which the callee may overwrite: the output goes to a
    // register above the frame and is copied after the call.
    ASSERT_TRUE(st.compile("Count(X := b, N => k[a]);")) << st.errors.join('\n').toStdString();
    EXPECT_EQ(st.il.toStdString(),
              "GE@(id:37408) D0 K4 SM500\nMUL D0 K16 SD500\nLEA D80 SD500 SD502\n"
              "JMPN SM500 Main_labels@0\nDMOV K-1 SD502\nMain_labels@0:\n"
              "FC K4 K10 K504 K501 K2 K0 K3 D2 SD504 SD505\nMOV SD504 *SD502");
}

// Calls of one function whose arguments differ in one thing only (a constant's value, a
// constant beside a variable, a type, the variable itself) compile in one text exactly as each
// does alone: nothing one call resolved is taken for another.
TEST_F(Calls, EachCallResolvesOnItsOwnArguments)
{
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    const char *const statements[] = {
        "d := MAX(b, 5);",      "d := MAX(b, 100000);", "d := MAX(b, 5);",    "d := MAX(b, -40000);",
        "d := MAX(b, c);",      "d := MAX(b, d);",      "r := MAX(r, 1.5);",  "r := MAX(r, 2);",
        "a := LIMIT(0, b, 9);", "d := LIMIT(0, d, 70000);", "a := b + 5;",    "d := b + 70000;",
        "x := a > 5;",          "x := a > 70000;",      "x := d > 5;",        "a := ABS(b);",
        "d := ABS(d);",         "d := MAX(d, 40000);",  "r := MAX(r, 3000000000);", "d := MAX(d, 40000);",
        "tm := MAX(tm, 3000000000);", "a := MAX(small, 5);", "a := MAX(small, 300);", "x := small > 5;", "x := small > 300;",
        "a := MAX(small, 5);",
    };
    const QString declarations = QString::fromUtf8(kGlobals) + QStringLiteral(" VAR_GLOBAL small : SINT AT %D40; END_VAR");
    QString together;
    QStringList alone;
    for (const char *statement : statements) {
        StCompile one(declarations, plc.get());
        prepare(one);
        ASSERT_TRUE(one.compile(QString::fromUtf8(statement))) << statement << one.errors.join('\n').toStdString();
        alone << one.il;
        together += QString::fromUtf8(statement) + QLatin1Char('\n');
    }
    StCompile all(declarations, plc.get());
    prepare(all);
    ASSERT_TRUE(all.compile(together)) << all.errors.join('\n').toStdString();
    EXPECT_EQ(all.il.toStdString(), alone.join(QLatin1Char('\n')).toStdString());
}

} // namespace

// A block that reaches itself is refused wherever it lies: by its own name from a folder, and
// through the instances of the blocks it calls.
TEST_F(CatalogueTest, RecursionIsRefused)
{
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    {
        StCompile fact("VAR_INPUT n : INT; END_VAR", plc.get(), 4, "PLC1/Blocks/Math/Fact");
        addUserBlock(fact.project, "Fact", 4, {{"n", 0, 8}, {"Fact", 7, 8}});
        fact.instances.push_back(instanceRecord("f1", "Fact", false, 1, 1));
        auto result = std::make_shared<PLC_Var>(QStringLiteral("Fact"), qint32(PLC_VarKind::ReturnValue));
        result->setTypeKind(PLC_TypeKind::Int);
        result->setId(1);
        fact.variables.push_back(result);
        EXPECT_FALSE(fact.compile("Fact := n * Fact(n - 1);"));
        EXPECT_TRUE(fact.errors.join('\n').contains("Recursive call to user function FACT is not allowed."))
            << fact.errors.join('\n').toStdString();
    }
    // Ping holds an instance of Pong, and Pong one of Ping.
    StCompile ping("VAR_INPUT x : INT; END_VAR", plc.get(), 3, "PLC1/Blocks/Ping");
    auto addBlockWithInstance = [&ping](const char *name, const char *instanceType) {
        addUserBlock(ping.project, name, 3, {{"x", 0, 8}});
        std::vector<PLC_VAR_PTR> variables = ping.project.findFunctionBlock(name, false)->variables();
        PLC_DataType type(PLC_TypeKind::Struct);
        type.setName(QString::fromLatin1(instanceType));
        auto instance = std::make_shared<PLC_Var>(QStringLiteral("inner"), qint32(PLC_VarKind::Static));
        instance->setDataType(type);
        instance->setId(1);
        variables.push_back(instance);
        ping.project.findFunctionBlock(name, false)->setVariables(variables);
    };
    addBlockWithInstance("Ping", "Pong");
    addBlockWithInstance("Pong", "Ping");
    ping.instances.push_back(instanceRecord("inner", "Pong", true, 1, 2));
    EXPECT_FALSE(ping.compile("inner(x := x);"));
    EXPECT_TRUE(ping.errors.join('\n').contains("Recursive call to user function Pong is not allowed."))
        << ping.errors.join('\n').toStdString();
}

// A block whose declarations refuse one of its parameters (a type, an initial value) keeps it in
// the interface its callers read: each call, by position or by name, of a function or a block's
// instance, names the block and the parameter instead of counting the arguments against the
// parameters left.
TEST_F(CatalogueTest, ABlockWhoseDeclarationRefusesAParameterIsNamedAtItsCallers)
{
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    struct Case
    {
        const char *declarations;
        const char *refused;
    };
    const Case cases[] = {
        {"VAR_INPUT a : INT; s : STRING[200]; END_VAR", "s"},
        {"VAR_INPUT a : INT; b : INT := a + 1; END_VAR", "b"},
        {"VAR_INPUT a : INT; END_VAR VAR_IN_OUT io : ARRAY[0..3] OF STRING[300]; END_VAR", "io"},
        {"VAR_INPUT a : INT; END_VAR VAR_OUTPUT q : ARRAY[0..n] OF INT; END_VAR", "q"},
        // Declarations that do not parse declare nothing the callers could bind.
        {"VAR_INPUT a : INT; s INT; END_VAR", nullptr},
        {"VAR_INPUT a : INT; END_VAR VAR_OUTPUT q : ; END_VAR", nullptr},
    };
    const char *const calls[][2] = {
        {"Part", "c := Part(1, 2);"},
        {"Part", "c := Part(a := 1, s := 2);"},
        {"m1", "m1(1, 2);"},
        {"m1", "m1(a := 1);"},
    };
    for (const Case &c : cases) {
        for (const auto &[callee, call] : calls) {
            SCOPED_TRACE(std::string(c.declarations) + " / " + call);
            // m1 is an instance of Machine, added below: its record stands for its declaration.
            StCompile caller("VAR c : INT; END_VAR", plc.get(), 3, "PLC1/Blocks/Caller");
            std::vector<PLC_VAR_PTR> declared;
            std::vector<ExtraVarEntry> extra;
            QString refusal;
            const bool fb = QLatin1String(callee) == QLatin1String("m1");
            ASSERT_FALSE(readBlockDeclarations(&caller.project, QString::fromLatin1(c.declarations),
                                               QStringLiteral("PLC1/Blocks/Part"), fb ? 3 : 4, declared, extra,
                                               &refusal));
            if (!fb) {
                auto result = std::make_shared<PLC_Var>(QStringLiteral("Part"), qint32(PLC_VarKind::ReturnValue));
                result->setTypeKind(PLC_TypeKind::Int);
                result->setId(int(declared.size()));
                declared.push_back(result);
            }
            addUserBlock(caller.project, fb ? "Machine" : "Part", fb ? 3 : 4, declared);
            caller.instances.push_back(instanceRecord("m1", "Machine", true, -1, 1));
            caller.instances.push_back(instanceRecord("f1", "Part", false, 1, 2));
            EXPECT_FALSE(caller.compile(QString::fromLatin1(call)));
            const QString errors = caller.errors.join('\n');
            const QString callee = fb ? QStringLiteral("Machine") : QStringLiteral("Part");
            const QString due =
                c.refused ? QStringLiteral("%1 cannot be called: its declaration of %2 is refused")
                                .arg(callee, QLatin1String(c.refused))
                          : QStringLiteral("%1 cannot be called: its declarations do not parse; mend the "
                                           "declarations of %1 first")
                                .arg(callee);
            EXPECT_TRUE(errors.contains(due)) << errors.toStdString();
            EXPECT_FALSE(errors.contains(QLatin1String("mismatch"))) << errors.toStdString();
        }
    }
}
