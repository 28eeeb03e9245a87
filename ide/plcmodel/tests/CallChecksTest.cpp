/*
 * Checks how the arguments of a call are matched to the pins of an instruction definition. The
 * FormalCall tests pass named arguments and compare the messages a user would read, while the
 * PositionalCall tests pass plain lists and look at which overload wins. Small helpers build the
 * variables, pins and definitions, so that a case fits on a line or two. The last tests resolve
 * against a definition that remembers earlier choices, where the order of the calls is part of
 * what is tested.
 */
#include <PrintQt.h>
#include <plcmodel/CallChecks.h>

#include <gtest/gtest.h>

namespace K = PLC_TypeKind;

namespace {

// Leaves the address unset, which is what lets the checks take it for a variable and not a
// constant. The kind is a type kind such as K::Int, unlike the variable kind read through kind().
PLC_VAR_PTR variable(const char *name, qint32 kind)
{
    return std::make_shared<PLC_Var>(nullptr, QString::fromUtf8(name), kind);
}

// The literal goes into the address as well as the name, since the address text is what makes an
// operand a constant.
PLC_VAR_PTR constant(const char *text, qint32 kind)
{
    auto var = variable(text, kind);
    var->setAddress(QString::fromUtf8(text));
    return var;
}

// The types are one text, separated by commas, and the attribute decides which side of a call the
// pin belongs to.
InstructionParam pin(const char *name, const char *types, const char *attribute)
{
    return InstructionParam(QString::fromUtf8(name), QString(), QString::fromUtf8(types), QString(),
                            QString::fromUtf8(attribute));
}

// Two required inputs, one output and a temp pin. Only the inputs count as positional arguments,
// so the tests below expect 2 and not 4.
PLCFun makeDefinition(bool extensible = false)
{
    PLCFun def(QString(), QStringLiteral("ADDX"), 0x38, 0, 4, true);
    def.setExtensible(extensible);
    def.setParams({pin("IN1", "INT, DINT", "input"), pin("IN2", "INT, DINT", "input"), pin("OUT", "DINT", "output"),
                   pin("tmp", "INT", "temp")});
    return def;
}

// An empty pin name makes the argument positional.
CallArgument arg(const char *pinName, PLC_VAR_PTR var)
{
    return {QString::fromUtf8(pinName), std::move(var)};
}

TEST(FormalCall, BindsChecksAndMarksOutputs)
{
    const PLCFun def = makeDefinition();
    PLCFun resolved = def;
    // Starts with an old entry to show that a call clears the list before it reports.
    QStringList messages = {QStringLiteral("old")};
    auto out = variable("result", K::Dint);
    // Named and positional inputs may be mixed: b has no name and takes IN2, the input still free
    // after IN1.
    EXPECT_TRUE(matchFormalCall(&def, {arg("IN1", variable("a", K::Int)), arg("", variable("b", K::Int))},
                                {arg("OUT", out)}, &resolved, &messages));
    EXPECT_TRUE(messages.isEmpty());
    // Matching changes the caller's own variable: one bound to an output pin is marked as an
    // output.
    EXPECT_EQ(out->kind(), PLC_VarKind::Output);
}

// A call that has to be refused, with the full text of the only message it may give. The name
// becomes part of the test's name, so it may hold just letters, digits and underscores.
struct FormalFailure
{
    const char *name;
    QList<CallArgument> inputs;
    QList<CallArgument> outputs;
    const char *message;
};

class FormalCallFailures : public ::testing::TestWithParam<FormalFailure> {};

TEST_P(FormalCallFailures, ReportOneMessage)
{
    const PLCFun def = makeDefinition();
    PLCFun resolved = def;
    QStringList messages;
    EXPECT_FALSE(matchFormalCall(&def, GetParam().inputs, GetParam().outputs, &resolved, &messages));
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(GetParam().message)});
}

// Where a pin takes several types, the reason at the end of a mismatch speaks of one of them: IN1
// takes INT or DINT, and the text explains STRING to DINT. Outputs are checked in the other
// direction, from pin to variable, so a DINT output does not go into an INT variable although an
// INT input may go into a DINT pin. The cases on outputs supply both inputs, as a missing one
// would be an error of its own.
INSTANTIATE_TEST_SUITE_P(Calls, FormalCallFailures, ::testing::Values(
    FormalFailure{"repeated", {arg("IN1", variable("a", K::Int)), arg("IN1", variable("b", K::Int))}, {},
                  "Input parameter 'IN1' cannot be repeated in call to ADDX."},
    // A pin's name in any case is the pin: in1 and In1 name IN1 twice.
    FormalFailure{"names_take_any_case", {arg("in1", variable("a", K::Int)), arg("In1", variable("b", K::Int))}, {},
                  "Input parameter 'In1' cannot be repeated in call to ADDX."},
    FormalFailure{"input_names_output", {arg("OUT", variable("a", K::Int))}, {},
                  "Parameter 'OUT' in call to ADDX is an output; assign it with 'OUT => <variable>'."},
    FormalFailure{"output_names_input", {arg("IN1", variable("a", K::Int)), arg("IN2", variable("b", K::Int))},
                  {arg("IN1", variable("r", K::Dint))},
                  "Parameter 'IN1' in call to ADDX is an input; pass it with 'IN1 := <value>'."},
    FormalFailure{"missing_input", {arg("IN1", variable("a", K::Int))}, {},
                  "Missing required input 'IN2' in call to ADDX. Add 'IN2 := <INT | DINT value>' to the call "
                  "(parameter has no default initial value)."},
    FormalFailure{"too_many", {arg("", variable("a", K::Int)), arg("", variable("b", K::Int)),
                               arg("", variable("c", K::Int))}, {},
                  "Too many positional input arguments in call to ADDX."},
    FormalFailure{"type_mismatch", {arg("IN1", variable("a", K::String)), arg("IN2", variable("b", K::Int))}, {},
                  "Input parameter 'IN1' type mismatch in call to ADDX: actual 'a' (STRING), expected INT | DINT for "
                  "pin 'IN1'. Type mismatch: STRING(128) -> DINT, reason: Type conversion between STRING(128) and "
                  "DINT is not allowed"},
    FormalFailure{"unknown_output", {arg("IN1", variable("a", K::Int)), arg("IN2", variable("b", K::Int))},
                  {arg("Q", variable("r", K::Dint))},
                  "Unknown output parameter 'Q' in call to ADDX. Valid outputs: OUT."},
    FormalFailure{"output_mismatch", {arg("IN1", variable("a", K::Int)), arg("IN2", variable("b", K::Int))},
                  {arg("OUT", variable("r", K::Int))},
                  "Output parameter 'OUT' type mismatch in call to ADDX: destination type 'INT', expected DINT for "
                  "pin 'OUT'. Type mismatch: DINT -> INT, reason: Type conversion between DINT and INT is not "
                  "allowed"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FormalCall, DefaultsAndInOutPins)
{
    PLCFun def(QString(), QStringLiteral("FB"), 1, 0, 2, true);
    InstructionParam optional = pin("EN", "BOOL", "input");
    // The default value is what allows EN to be left out of the calls below. REF has none and is
    // an in-out pin, so it must be passed.
    optional.setDefaultValue(QStringLiteral("TRUE"));
    def.setParams({optional, pin("REF", "DINT", "inout")});
    PLCFun resolved = def;
    QStringList messages;
    EXPECT_TRUE(matchFormalCall(&def, {arg("REF", variable("d", K::Dint))}, {}, &resolved, &messages));
    EXPECT_FALSE(matchFormalCall(&def, {}, {}, &resolved, &messages));
    // Each call starts a fresh list, so the first entry belongs to the call just made. value(0)
    // gives an empty text if there is none, which fails the comparison without a crash.
    EXPECT_EQ(messages.value(0), QStringLiteral("Required VAR_IN_OUT parameter 'REF' was omitted in call to FB. Pass "
                                                "it explicitly as 'REF := <variable>' (cannot rely on default)."));
    // The type fits, but the block writes back through an in-out pin and a literal has no place to
    // write to.
    EXPECT_FALSE(matchFormalCall(&def, {arg("REF", constant("5", K::Dint))}, {}, &resolved, &messages));
    EXPECT_EQ(messages.value(0), QStringLiteral("Input parameter 'REF' type mismatch in call to FB: actual '5' (DINT), "
                                                "expected DINT for pin 'REF'. VAR_IN_OUT pin 'REF' requires a variable "
                                                "(L-value), not a constant or literal."));
    // INT would be promoted to DINT on a plain input. An in-out pin works on the variable itself,
    // so the types have to be the same.
    EXPECT_FALSE(matchFormalCall(&def, {arg("REF", variable("i", K::Int))}, {}, &resolved, &messages));
    EXPECT_EQ(messages.value(0), QStringLiteral("Input parameter 'REF' type mismatch in call to FB: actual 'i' (INT), "
                                                "expected DINT for pin 'REF'. VAR_IN_OUT pin 'REF' requires strict "
                                                "type match: actual 'i' (INT), expected DINT."));
    // An argument without a variable is refused as well, even though its pin name is right.
    EXPECT_FALSE(matchFormalCall(&def, {arg("REF", nullptr)}, {}, &resolved, &messages));
}

TEST(PositionalCall, CountsAndExtensibleDefinitions)
{
    const std::vector<PLC_VAR_PTR> four = {variable("a", K::Int), variable("b", K::Int), variable("c", K::Int),
                                           variable("d", K::Int)};
    QStringList messages;
    PLCFun plain = makeDefinition(false);
    PLCFun resolved = plain;
    EXPECT_FALSE(matchPositionalCall(&plain, four, &resolved, true, &messages));
    EXPECT_EQ(messages, QStringList{"Positional argument count mismatch in call to ADDX: expected 2, got 4."});
    PLCFun extensible = makeDefinition(true);
    // For an extensible definition the two inputs are a minimum, and the third argument is
    // accepted beyond them. One argument is still too few.
    EXPECT_TRUE(matchPositionalCall(&extensible, {variable("a", K::Int), variable("b", K::Int), variable("c", K::Dint)},
                                    &resolved, true, &messages));
    EXPECT_FALSE(matchPositionalCall(&extensible, {variable("a", K::Int)}, &resolved, true, &messages));
    EXPECT_EQ(messages, QStringList{"Positional argument count mismatch in call to ADDX: expected at least 2, got 1."});
    // A null definition is refused, not followed.
    EXPECT_FALSE(matchPositionalCall(nullptr, four, &resolved, true, &messages));
}

TEST(PositionalCall, OverloadResolution)
{
    PLCFun def(QString(), QStringLiteral("MAXX"), 0x100, 0, 4, true);
    def.setParams({pin("IN1", "ANY", "input"), pin("IN2", "ANY", "input")});
    const QList<PLC_DataType> dint = {PLC_DataType(K::Dint)};
    const QList<PLC_DataType> intType = {PLC_DataType(K::Int)};
    // The three overloads have their own codes, 0x101 to 0x103, apart from the definition's 0x100,
    // so the code alone tells which was chosen.
    def.addOverload(QStringLiteral("DINT"), 0x101, {{QStringLiteral("IN1"), dint}, {QStringLiteral("IN2"), dint}});
    def.addOverload(QStringLiteral("INT"), 0x102, {{QStringLiteral("IN1"), intType}, {QStringLiteral("IN2"), intType}});
    def.addOverload(QStringLiteral("INT2"), 0x103, {{QStringLiteral("IN1"), intType}, {QStringLiteral("IN2"), intType}});
    PLCFun resolved = def;
    QStringList messages;
    ASSERT_TRUE(matchPositionalCall(&def, {variable("a", K::Int), variable("b", K::Int)}, &resolved, true, &messages));
    EXPECT_EQ(resolved.code(), 0x102);  // exact beats promoted; first of equal scores
    // The resolved copy keeps the winner as its only overload, and its pin types are now those of
    // the winner. The definition passed in stays as it was.
    ASSERT_EQ(resolved.overloads().size(), 1);
    EXPECT_EQ(resolved.paramTypes(0).first().kind(), K::Int);
    EXPECT_EQ(def.code(), 0x100);
    EXPECT_FALSE(matchPositionalCall(&def, {variable("a", K::String), variable("b", K::Int)}, &resolved, true,
                                     &messages));
    // When no overload fits, each one reports its own reason. The prefix is the code in decimal:
    // 0x101 is 257 and 0x103 is 259.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages.at(0).startsWith(QStringLiteral("[Overload 257] Input parameter 'IN1' type mismatch")));
    EXPECT_TRUE(messages.at(2).startsWith(QStringLiteral("[Overload 259] ")));

    // Read in place: the winner is the definition's own overload.
    ResolvedCall call;
    ASSERT_TRUE(resolvePositionalCall(&def, {variable("a", K::Int), variable("b", K::Int)}, &call, true, nullptr));
    EXPECT_EQ(call.definition, &def);
    // This is a pointer into the definition's list, so the definition must outlive the call and
    // its overloads must not be changed while the result is in use.
    EXPECT_EQ(call.overload, &def.overloads().at(1));
    EXPECT_EQ(call.code(), 0x102);
    EXPECT_EQ(call.pinTypes(), &def.overloads().at(1).pinTypes);
    // A promoted argument leaves no overload exact, and the best promoted one wins.
    ASSERT_TRUE(resolvePositionalCall(&def, {variable("a", K::Int), variable("b", K::Dint)}, &call, true, nullptr));
    // A DINT does not go into an INT pin, so b rules out both INT overloads and only 0x101 is
    // left, with a promoted.
    EXPECT_EQ(call.code(), 0x101);
    const PLCFun plain = makeDefinition();
    ASSERT_TRUE(resolvePositionalCall(&plain, {variable("a", K::Int), variable("b", K::Int)}, &call, true, nullptr));
    // A definition without overloads matches by its own pins. The overload and the pin types are
    // then null, so a reader of the result has to test them, while code() falls back to the
    // definition's.
    EXPECT_EQ(call.overload, nullptr);
    EXPECT_EQ(call.code(), 0x38);
    EXPECT_EQ(call.pinTypes(), nullptr);
}

struct TwoPinOverload
{
    const char *name;
    int code;
    qint32 kind;
};

// Two ANY inputs; each overload takes one type on both.
PLCFun twoPinDefinition(std::initializer_list<TwoPinOverload> overloads)
{
    PLCFun def(QString(), QStringLiteral("MAXX"), 0x100, 0, 4, true);
    def.setParams({pin("IN1", "ANY", "input"), pin("IN2", "ANY", "input")});
    // The overloads keep the order of the list, which matters because the first of equal scores
    // wins.
    for (const TwoPinOverload &overload : overloads) {
        const QList<PLC_DataType> types = {PLC_DataType(overload.kind)};
        def.addOverload(QString::fromLatin1(overload.name), quint16(overload.code),
                        {{QStringLiteral("IN1"), types}, {QStringLiteral("IN2"), types}});
    }
    return def;
}

// Run in a loop and not as a parameterized test, so the name is only printed on failure and may
// hold spaces.
struct PositionalCase
{
    const char *name;
    std::vector<PLC_VAR_PTR> arguments;
    int code;
};

// Integer overloads listed before the REAL one, as the catalogue lists them: an argument of REAL
// type or a REAL literal makes the REAL overload win; integer arguments keep an integer one.
TEST(PositionalCall, RealArgumentsChooseTheRealOverload)
{
    const PLCFun def = twoPinDefinition({{"INT", 0x101, K::Int}, {"DINT", 0x102, K::Dint}, {"REAL", 0x103, K::Real}});
    // In "real and dint" the DINT and REAL overloads each take one argument exactly and promote
    // the other. List order would settle that tie for DINT, 0x102, so 0x103 shows that a REAL
    // argument counts for more than the order. In "int and dint" the INT overload is out, as it
    // cannot take a DINT.
    const PositionalCase cases[] = {
        {"real and integer constant", {variable("r", K::Real), constant("K2", K::Int)}, 0x103},
        {"integer constant and real", {constant("K2", K::Int), variable("r", K::Real)}, 0x103},
        {"real and dint", {variable("r", K::Real), variable("d", K::Dint)}, 0x103},
        {"int and real", {variable("i", K::Int), variable("r", K::Real)}, 0x103},
        {"real literal and integer constant", {constant("7.5", K::Real), constant("K10", K::Int)}, 0x103},
        {"int and integer constant", {variable("i", K::Int), constant("K2", K::Int)}, 0x101},
        {"int and dint", {variable("i", K::Int), variable("d", K::Dint)}, 0x102},
    };
    for (const auto &c : cases) {
        ResolvedCall call;
        ASSERT_TRUE(resolvePositionalCall(&def, c.arguments, &call, true, nullptr)) << c.name;
        EXPECT_EQ(call.code(), c.code) << c.name;
    }
    // Without a REAL overload a REAL still reaches an integer one.
    PLCFun integers = def;
    // With REAL gone, d still rules out INT, and r is converted to DINT.
    integers.setOverloads({def.overloads().at(0), def.overloads().at(1)});
    ResolvedCall call;
    ASSERT_TRUE(resolvePositionalCall(&integers, {variable("r", K::Real), variable("d", K::Dint)}, &call, true, nullptr));
    EXPECT_EQ(call.code(), 0x102);
}

// A definition remembers the winner of each argument shape: a second pass gives the first's
// answers, a literal's range is part of the shape, and a changed or copied definition chooses anew.
TEST(PositionalCall, RememberedChoicesFollowTheArgumentsAndTheDefinition)
{
    PLCFun def = twoPinDefinition({{"BYTE", 0x101, K::Byte}, {"INT", 0x102, K::Int}});
    // A BYTE holds 0 to 255: K7 and K200 fit and keep the BYTE overload, while K300 does not and
    // moves the call to INT. Both literals are INT constants, so a choice remembered by type alone
    // would give K300 the answer of K200.
    const PositionalCase cases[] = {
        {"byte and small literal", {variable("b", K::Byte), constant("K7", K::Int)}, 0x101},
        {"byte and another small literal", {variable("b", K::Byte), constant("K200", K::Int)}, 0x101},
        {"byte and literal past BYTE", {variable("b", K::Byte), constant("K300", K::Int)}, 0x102},
        {"byte and byte", {variable("b", K::Byte), variable("c", K::Byte)}, 0x101},
        {"byte and int", {variable("b", K::Byte), variable("i", K::Int)}, 0x102},
    };
    // The first pass makes the choices and the second one finds them remembered. The cases also
    // follow each other within a pass, so a shape that is too coarse shows up in the first.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &c : cases) {
            ResolvedCall call;
            ASSERT_TRUE(resolvePositionalCall(&def, c.arguments, &call, true, nullptr)) << c.name << pass;
            EXPECT_EQ(call.code(), c.code) << c.name << pass;
        }
    }
    QStringList messages;
    // A null result is allowed when only the messages are wanted. A refusal has to explain itself
    // even after other choices were remembered.
    EXPECT_FALSE(resolvePositionalCall(&def, {variable("s", K::String), variable("b", K::Byte)}, nullptr, true,
                                       &messages));
    EXPECT_FALSE(messages.isEmpty());

    const PLCFun copy = def;
    ResolvedCall call;
    ASSERT_TRUE(resolvePositionalCall(&copy, {variable("b", K::Byte), variable("c", K::Byte)}, &call, true, nullptr));
    // The winner has to be the entry in the copy's own list, so that it stays valid when the
    // original is changed below.
    EXPECT_EQ(call.overload, &copy.overloads().at(0));
    // The BYTE overload is dropped and INT moves to index 0. The same two BYTE arguments chose
    // 0x101 before, so a choice kept from then would name an overload that is gone.
    def.setOverloads({def.overloads().at(1)});
    ASSERT_TRUE(resolvePositionalCall(&def, {variable("b", K::Byte), variable("c", K::Byte)}, &call, true, nullptr));
    EXPECT_EQ(call.code(), 0x102);
    EXPECT_EQ(call.overload, &def.overloads().at(0));
}

} // namespace
