/*
 * Checks the building blocks of the IL generator one at a time: emitted lines and labels, error
 * reports, temporaries, moves, coercions, constants, call parameters and literals. The generators
 * here get neither a project nor a PLC, so temporaries come from the generator's own range, 812 to
 * 1999, and the expected texts can name exact registers. Their last argument chooses between
 * compiling code and reading declarations only, and in the second mode temporaries are withheld
 * and errors are kept but not shown. Tests that look at messages set up a capture or a spy before
 * the generator reports anything.
 */
#include <st/ILCodeGenerator.h>

#include <st/BuildMessage.h>
#include <app/BulidOutMessage.h>
#include <st/grammar/STParseSession.h>
#include <st/StCallTypes.h>
#include <st/StConstants.h>

#include <plcmodel/TypeTable.h>

#include <gtest/gtest.h>

#include <limits>

#include <QSignalSpy>

namespace {

// A generator that has visited nothing is valid to ask, and gives an empty text without a line
// separator.
TEST(GeneratorCore, EmptyVisitGivesNothing)
{
    ILCodeGenerator generator(nullptr, nullptr, "PLC1/Programs/Main", 0, true);
    EXPECT_EQ(generator.ilText(), "");
    EXPECT_TRUE(generator.lineMap().empty());
    EXPECT_FALSE(generator.hasErrors());
}

TEST(GeneratorCore, LinesMapToTheirSourceLinesAndLabelsCarryThePath)
{
    ILCodeGenerator generator(nullptr, nullptr, "PLC1/Programs/Main", 0, true);
    generator.emitLine("LD X0", 5);
    generator.emitLine("AND X1", 5);
    generator.emitLine("OUT Y0", 5);
    generator.emitLine("END", 7);
    // The carriage return stands between lines only; none follows the last.
    EXPECT_EQ(generator.ilText(), "LD X0\rAND X1\rOUT Y0\rEND");
    const std::map<int, std::vector<int>> expected{{5, {1, 2, 3}}, {7, {4}}};
    EXPECT_EQ(generator.lineMap(), expected);
    // Each call uses up a number, starting at 0, so asking for a label is not repeatable.
    EXPECT_EQ(generator.newLabel(), "PLC1/Programs/Main_labels@0");
    EXPECT_EQ(generator.newLabel(), "PLC1/Programs/Main_labels@1");
    // A path that holds a placeholder keeps the labels it has always had: the counter fills it.
    ILCodeGenerator percent(nullptr, nullptr, "PLC1/Programs/Rate%1", 0, true);
    // The number goes into the lowest placeholder of the text, which here is the %1 from the path,
    // so the label's own %2 is left standing. The two labels still differ, in the path part.
    EXPECT_EQ(percent.newLabel(), "PLC1/Programs/Rate0_labels@%2");
    EXPECT_EQ(percent.newLabel(), "PLC1/Programs/Rate1_labels@%2");
}

// The numbers include both ends of qint64. The smallest has no positive counterpart in that type,
// so plain negation would overflow on it.
TEST(GeneratorCore, DecimalsAppendAsTheirNumberText)
{
    for (const qint64 number : {qint64(0), qint64(7), qint64(-7), qint64(10), qint64(2147483647),
                                qint64(-2147483648LL), std::numeric_limits<qint64>::max(),
                                std::numeric_limits<qint64>::min()}) {
        // Starts with a letter to show that the digits are added behind what the text already
        // holds.
        QString text = QStringLiteral("K");
        appendDecimal(text, number);
        EXPECT_EQ(text, QStringLiteral("K") + QString::number(number));
    }
}

// One report can go to three places: the generator's own error list, the captured messages and the
// signal for the build output. The test checks what each of them receives.
TEST(GeneratorCore, ErrorsAndWarningsReachTheRightPlaces)
{
    std::vector<BuildMessage> messages;
    // Created before the first report, as a spy records only signals sent after it exists.
    QSignalSpy shown(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo);
    {
        BuildMessageCapture capture(nullptr, &messages);
        // The 6 is the number of lines that the declarations take up; it turns a negative line
        // into one of the variable editor.
        ILCodeGenerator compile(nullptr, nullptr, "PLC1/Programs/Main", 6, true);
        // A warning is shown but does not make the compile fail, and it stays out of the error
        // list.
        compile.reportError("warning", "just so", 3);
        EXPECT_FALSE(compile.hasErrors());
        compile.reportError("Error", "in  the\tcode", 3);
        compile.reportError("Error", "in declarations", -2);
        // The list keeps the text as reported, with its double space and tab, and the raw line -2.
        EXPECT_EQ(compile.errors().join(" | ").toStdString(),
                  "Error: in  the\tcode line: 3 | Error: in declarations line: -2");

        // In declaration mode an error counts but is not sent, which is why there are three
        // messages and not four.
        ILCodeGenerator declarationsOnly(nullptr, nullptr, "PLC1/Programs/Main", 0, false);
        declarationsOnly.reportError("Error", "quiet", 1);
        EXPECT_TRUE(declarationsOnly.hasErrors());
    }
    // Stops here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, "warning: just so Program Edit line:3");
    EXPECT_EQ(messages[0].severity, "warning");
    // The shown text has its runs of white space squeezed to single spaces.
    EXPECT_EQ(messages[1].text, "Error: in the code Program Edit line:3");
    // A negative line lies in the declarations: 6 + (-2) = 4.
    EXPECT_EQ(messages[2].text, "Error: in declarations Variable Edit line:4");
    ASSERT_EQ(shown.count(), 3);
    EXPECT_EQ(shown.at(0).at(0).toString(), "Global");
    EXPECT_EQ(shown.at(0).at(1).toString(), "PLC1/Programs/Main");
}

// In diagnostics mode reports become records with line, message and severity, and even an error
// leaves hasErrors false, so a caller has to look at the records.
TEST(GeneratorCore, DiagnosticsModeCollectsRecordsInsteadOfFailing)
{
    ILCodeGenerator generator(nullptr, nullptr, "Main", 4, true);
    generator.setDiagnosticsMode(true);
    generator.reportError("Error", "at zero", 0);
    generator.reportError("warning", "far  above", -10);
    generator.reportError("Error", "in code", 7);
    EXPECT_FALSE(generator.hasErrors());
    ASSERT_EQ(generator.diagnostics.size(), 3u);
    EXPECT_EQ(generator.diagnostics[0].line, 4);
    // 4 + (-10) = -6 would lie before the text, so the line is held at 1.
    EXPECT_EQ(generator.diagnostics[1].line, 1);
    EXPECT_EQ(generator.diagnostics[1].message, "far above");
    EXPECT_EQ(generator.diagnostics[1].severity, "warning");
    // A positive line is a line of the code and is taken as it is.
    EXPECT_EQ(generator.diagnostics[2].line, 7);
    // The severity is put into lower case, unlike in the error list.
    EXPECT_EQ(generator.diagnostics[2].severity, "error");
}

// Codes beyond either end of the known ones give a fixed text instead of failing.
TEST(GeneratorCore, ProgramLanguageCodes)
{
    EXPECT_EQ(languageFileSuffix(1), ".st");
    EXPECT_EQ(languageName(3), "FBD");
    EXPECT_EQ(languageFileSuffix(9), ".UNKNOWN");
    EXPECT_EQ(languageName(-1), "UNKNOWN");
}

// The generator works on copies, so giving a variable its operand does not change the caller's
// object.
TEST(GeneratorVariables, SetVariablesCopiesAndGivesLocalOperands)
{
    auto unaddressed = std::make_shared<PLC_Var>("count", qint32(PLC_VarKind::Static));
    unaddressed->setTypeKind(PLC_TypeKind::Int);
    unaddressed->setId(3);
    unaddressed->setAddress("<??\?>");
    auto global = std::make_shared<PLC_Var>("level", 5);
    global->setTypeKind(PLC_TypeKind::Int);
    global->setAddress("D100");

    ILCodeGenerator generator(nullptr, nullptr, "Main", 0, true);
    generator.setVariables({unaddressed, global});
    const std::vector<PLC_VAR_PTR> copies = generator.variables();
    ASSERT_EQ(copies.size(), 2u);
    // The local operand is made from the id, 3, which therefore has to be set beforehand. An
    // address that is already there, D100, stays.
    EXPECT_EQ(copies[0]->address(), "#3");
    EXPECT_EQ(copies[1]->address(), "D100");
    EXPECT_EQ(unaddressed->address(), "<??\?>");
    EXPECT_NE(copies[0].get(), unaddressed.get());
}

// Flags and registers are counted separately, both from 812. A DINT takes SD812 and SD813, so the
// INT after it gets SD814.
TEST(GeneratorTemps, NumberingWithoutAPlc)
{
    ILCodeGenerator generator(nullptr, nullptr, "Main", 0, true);
    PLC_VAR_PTR flag = generator.allocTempFlag(1);
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->name(), "FLAG_812");
    EXPECT_EQ(flag->address(), "SM812");
    EXPECT_EQ(flag->typeKind(), PLC_TypeKind::Bool);
    PLC_VAR_PTR dint = generator.allocTempOfKind(PLC_TypeKind::Dint, 1);
    PLC_VAR_PTR word = generator.allocTemp(typeForKind(PLC_TypeKind::Int), 1);
    ASSERT_TRUE(dint && word);
    EXPECT_EQ(dint->name(), "TEMP_812");
    EXPECT_EQ(word->address(), "SD814");

    // A statement's temporaries come back at its end; a scope keeps what came before it.
    generator.beginTempScope();
    // The first register free when the scope began.
    EXPECT_EQ(generator.allocTempOfKind(PLC_TypeKind::Int, 1)->address(), "SD815");
    // Goes back only to the start of the scope, SD815; SD812 to SD814 belong to the code outside
    // and keep their values.
    generator.releaseTemps();
    EXPECT_EQ(generator.allocTempOfKind(PLC_TypeKind::Int, 1)->address(), "SD815");
    generator.endTempScope();
    // With the scope ended, the release reaches back to the very start, 812.
    generator.releaseTemps();
    EXPECT_EQ(generator.allocTempOfKind(PLC_TypeKind::Int, 1)->address(), "SD812");
    generator.endTempScope();  // nothing left to end
    EXPECT_FALSE(generator.hasErrors());
}

// Walks both ranges to their end, where the last number must still be given and the next refused.
TEST(GeneratorTemps, RangeEndsAt1999)
{
    ILCodeGenerator generator(nullptr, nullptr, "Main", 0, true);
    // Takes 812 to 1998, which leaves exactly one flag.
    for (int n = 812; n < 1999; ++n)
        ASSERT_TRUE(generator.allocTempFlag(1));
    EXPECT_EQ(generator.allocTempFlag(1)->address(), "SM1999");
    // A refusal is a null result with an error, so callers have to test what they get.
    EXPECT_FALSE(generator.allocTempFlag(1));
    EXPECT_EQ(generator.errors().join('|').toStdString(), "Error: Temporary flag register allocation out of range line: 1");

    // Takes 812 to 1997, which leaves the pair 1998 and 1999 for one DINT.
    for (int n = 812; n < 1998; ++n)
        ASSERT_TRUE(generator.allocTempOfKind(PLC_TypeKind::Int, 2));
    EXPECT_EQ(generator.allocTempOfKind(PLC_TypeKind::Dint, 2)->address(), "SD1998");
    generator.releaseTemps();
    // Takes 812 to 1998. One register is left, too few for a DINT, which must not run past the
    // end.
    for (int n = 812; n < 1999; ++n)
        ASSERT_TRUE(generator.allocTempOfKind(PLC_TypeKind::Int, 2));
    EXPECT_FALSE(generator.allocTemp(typeForKind(PLC_TypeKind::Dint), 2));
    EXPECT_FALSE(generator.allocTempOfKind(PLC_TypeKind::Dint, 2));
    // Each refusal says so.
    EXPECT_EQ(generator.errors().size(), 3);
}

// Here null is not an error: nothing is allocated and nothing is reported.
TEST(GeneratorTemps, NoTemporariesInDeclarationMode)
{
    ILCodeGenerator generator(nullptr, nullptr, "Main", 0, false);
    EXPECT_FALSE(generator.allocTempFlag(1));
    EXPECT_FALSE(generator.allocTemp(typeForKind(PLC_TypeKind::Int), 1));
    EXPECT_FALSE(generator.allocTempOfKind(PLC_TypeKind::Int, 1));
    EXPECT_FALSE(generator.hasErrors());
}

// Makes a static variable with a type and an address; it has no id, so it is of use only where the
// address is given.
PLC_VAR_PTR variable(const QString &name, qint32 typeKind, const QString &address)
{
    auto v = std::make_shared<PLC_Var>(name, qint32(PLC_VarKind::Static));
    v->setTypeKind(typeKind);
    v->setAddress(address);
    return v;
}

struct MoveCase {
    const char *name;
    // Holds one of two things: PLC_VarKind::Constant marks a constant source, any other value is
    // the type of a variable. A type whose number equals that of Constant could not be tested as a
    // variable.
    qint32 sourceKind;
    // For a constant source this is its literal text, not an address.
    const char *sourceAddress;
    qint32 destinationKind;
    const char *line;   // empty: refused
    const char *error;  // the error line, if refused
};

class TypedMoves : public ::testing::TestWithParam<MoveCase> {};

// The instruction is returned as text and not emitted, and a refusal is an empty text with an
// error. The destination is always D10.
TEST_P(TypedMoves, FollowTheDestinationType)
{
    const MoveCase &c = GetParam();
    ILCodeGenerator generator(nullptr, nullptr, "Main", 0, false);
    // The constant is made as a BOOL, so constant rows suit only a BOOL destination.
    PLC_VAR_PTR source = c.sourceKind == PLC_VarKind::Constant
                             ? makeConstantFromText(c.sourceAddress, PLC_TypeKind::Bool)
                             : variable("src", c.sourceKind, c.sourceAddress);
    const QString move = generator.moveInstruction(source, variable("dst", c.destinationKind, "D10"), 4);
    EXPECT_EQ(move.toStdString(), c.line);
    EXPECT_EQ(generator.errors().join('|').toStdString(), c.error);
}

// The destination's type picks the instruction: MOV for 16 bits, DMOV for 32, DEMOV for REAL and
// $MOV for strings, while SINT goes through a call of MOVE. A BOOL is set or reset by a constant;
// a BOOL variable as source is refused here, since it needs more than one move instruction.
INSTANTIATE_TEST_SUITE_P(Generator, TypedMoves, ::testing::Values(
    MoveCase{"true_sets", PLC_VarKind::Constant, "TRUE", PLC_TypeKind::Bool, "SET  D10", ""},
    MoveCase{"false_resets", PLC_VarKind::Constant, "0", PLC_TypeKind::Bool, "RST  D10", ""},
    MoveCase{"bool_variable_refused", PLC_TypeKind::Bool, "M0", PLC_TypeKind::Bool, "",
             "Error: Invalid data type assigning to dst from src line: 4"},
    MoveCase{"int", PLC_TypeKind::Int, "D0", PLC_TypeKind::Int, "MOV D0 D10", ""},
    MoveCase{"sint_calls_move", PLC_TypeKind::Sint, "D0", PLC_TypeKind::Sint, "MOVE@(id:37216) D0 D10", ""},
    MoveCase{"dint", PLC_TypeKind::Dint, "D0", PLC_TypeKind::Dint, "DMOV D0 D10", ""},
    MoveCase{"real", PLC_TypeKind::Real, "D0", PLC_TypeKind::Real, "DEMOV D0 D10", ""},
    MoveCase{"string", PLC_TypeKind::String, "D0", PLC_TypeKind::String, "$MOV D0 D10", ""},
    MoveCase{"lreal_has_no_move", PLC_TypeKind::Lreal, "D0", PLC_TypeKind::Lreal, "",
             "Error: Unsupported data type for move instruction line: 4"},
    MoveCase{"lint_has_no_move", PLC_TypeKind::Lint, "D0", PLC_TypeKind::Lint, "",
             "Error: Unsupported data type for move instruction line: 4"}),
    [](const auto &info) { return std::string(info.param.name); });

// A reference holds the address of its value. To read the value, the operand needs a star in
// front, and where the pointer lies decides whether it must be loaded into a register first.
TEST(GeneratorMoves, ReferencesAreReadThroughTheirPointer)
{
    ILCodeGenerator generator(nullptr, nullptr, "Main", 0, true);
    auto reference = std::make_shared<PLC_Var>("r", qint32(PLC_VarKind::InOut));
    reference->setDataType(PLC_DataType(PLC_TypeKind::Reference, typeForKind(PLC_TypeKind::Int)));
    reference->setAddress("@1.2");
    // A pointer at @1.2 is first copied into a temporary, by DMOV as it has 32 bits, and the star
    // goes on the temporary.
    EXPECT_EQ(generator.operandText(reference, 1), "*SD812");
    EXPECT_EQ(generator.ilText(), "DMOV @1.2 SD812");
    // Where the parameter is itself a reference, the pointer is passed on as it is, without a star
    // and without a load.
    EXPECT_EQ(generator.argumentOperand(reference, reference->dataType(), 1), "@1.2");

    reference->setAddress("#4");
    // A pointer in a local operand such as #4 takes the star directly, so no temporary is needed.
    EXPECT_EQ(generator.operandText(reference, 1), "*#4");
    EXPECT_EQ(generator.moveInstruction(variable("src", PLC_TypeKind::Int, "D0"), reference, 1), "MOV D0 *#4");
}

TEST(GeneratorCoercion, SameTypePassesAndBoolIsRefused)
{
    ILCodeGenerator generator(nullptr, nullptr, "Main", 0, true);
    PLC_VAR_PTR value = variable("v", PLC_TypeKind::Int, "D0");
    // The very same object comes back, not a copy.
    EXPECT_EQ(generator.coerceToType(value, typeForKind(PLC_TypeKind::Int), 1), value);
    // BOOL does not turn into a number without an explicit conversion. Refusals and a null input
    // alike give null and leave no line behind.
    EXPECT_FALSE(generator.coerceToType(variable("b", PLC_TypeKind::Bool, "M0"), typeForKind(PLC_TypeKind::Int), 1));
    EXPECT_FALSE(generator.coerceToType(nullptr, typeForKind(PLC_TypeKind::Int), 1));
    EXPECT_EQ(generator.ilText(), "");
}

TEST(GeneratorCoercion, WideningConvertsIntoATemporaryAndReferencesTakeTheAddress)
{
    std::vector<BuildMessage> messages;
    BuildMessageCapture capture(nullptr, &messages);
    ILCodeGenerator generator(nullptr, nullptr, "Main", 0, true);
    // INT into DINT goes through ANYTO into a new temporary; the source is left as it was. The
    // conversion is allowed but draws a warning.
    const PLC_VAR_PTR widened = generator.coerceToType(variable("v", PLC_TypeKind::Int, "D0"),
                                                       typeForKind(PLC_TypeKind::Dint), 2);
    ASSERT_TRUE(widened);
    EXPECT_EQ(widened->address(), "SD812");
    EXPECT_EQ(widened->typeKind(), PLC_TypeKind::Dint);
    EXPECT_EQ(generator.ilText(), "ANYTO 8 10 D0 SD812");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].severity, "warning");
    EXPECT_FALSE(generator.hasErrors());

    const PLC_DataType reference(PLC_TypeKind::Reference, typeForKind(PLC_TypeKind::Int));
    // A reference takes the address of the variable and not its value. The pointer goes to SD814,
    // because the DINT above occupies SD812 and SD813.
    const PLC_VAR_PTR bound = generator.coerceToType(variable("w", PLC_TypeKind::Int, "D4"), reference, 3);
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->address(), "SD814");
    EXPECT_TRUE(generator.ilText().endsWith("\rADR D4 SD814"));
    // A REAL does not bind to a reference to INT, as the pointer would then read the bits of
    // another type.
    EXPECT_FALSE(generator.coerceToType(variable("r", PLC_TypeKind::Real, "D6"), reference, 3));
}

TEST(GeneratorConstants, OperandTextsOfConstants)
{
    // Kind 0 leaves the type to the value: 40000 is past 32767, so it is a DINT.
    EXPECT_EQ(makeIntConstant(40000, 0)->address(), "K40000");
    EXPECT_EQ(makeIntConstant(40000, 0)->typeKind(), PLC_TypeKind::Dint);
    // A kind that cannot hold an integer is replaced by the one that fits the value.
    EXPECT_EQ(makeIntConstant(5, PLC_TypeKind::String)->typeKind(), PLC_TypeKind::Int);
    // A BOOL constant has no K in front.
    EXPECT_EQ(makeIntConstant(1, PLC_TypeKind::Bool)->address(), "1");
    EXPECT_EQ(makeIntConstant(7, PLC_TypeKind::Word)->typeKind(), PLC_TypeKind::Word);
    // The text form turns a hexadecimal literal into plain decimal digits, also without a K.
    EXPECT_EQ(makeConstantFromText("16#FF", PLC_TypeKind::Int)->address(), "255");
    EXPECT_EQ(makeConstantFromText("TRUE", PLC_TypeKind::Bool)->address(), "1");
    // An integer given as REAL gains a decimal point, 3.0.
    EXPECT_EQ(makeIntConstant(3, PLC_TypeKind::Real)->address(), "3.0");
    EXPECT_EQ(realLiteralText(0.1), "0.1");
    // The exponent form keeps a decimal point, which the assembler reads a REAL constant by.
    EXPECT_EQ(realLiteralText(1e20), "1.0e+20");
    EXPECT_EQ(realLiteralText(-1e38), "-1.0e+38");
    EXPECT_EQ(makeRealConstant(2.5, PLC_TypeKind::Real)->kind(), PLC_VarKind::Constant);

    // The forms in which a constant's operand can be written: plain, with K for decimal, with H
    // for hexadecimal (H1F = 31) and with a decimal point. Reading a value has to understand each
    // of them.
    const char *texts[] = {"10", "K10", "H1F", "2.5"};
    const double values[] = {10, 10, 31, 2.5};
    for (int i = 0; i < 4; ++i) {
        auto constant = std::make_shared<PLC_Var>(QString(), qint32(PLC_VarKind::Constant));
        constant->setAddress(texts[i]);
        EXPECT_DOUBLE_EQ(constRealValue(constant), values[i]) << texts[i];
    }
    EXPECT_EQ(constIntValue(makeIntConstant(-12, PLC_TypeKind::Int)), -12);
    // Null reads as 0, so a caller that has to tell the two apart must test the pointer first.
    EXPECT_EQ(constIntValue(nullptr), 0);
}

// With a fresh mark and no PLC, the name, the 5 and the 2 are followed by zeros only.
TEST(GeneratorCalls, CallFrameLineWithoutAPlc)
{
    ILCodeGenerator generator(nullptr, nullptr, "Main", 0, true);
    TempFrameMark mark;
    EXPECT_EQ(generator.callFrameLine("FB", 5, 2, mark, 0), "FB K5 K2 K0 K0 K0 K0 K0");
}

} // namespace

namespace {

// A catalogue entry that throws while a call is compiled must not take the compiler down.
class ThrowingGenerator : public ILCodeGenerator
{
public:
    using ILCodeGenerator::ILCodeGenerator;
    // Stands in for a failure deep inside the visit, at a statement that the parser accepts.
    antlrcpp::Any visitCallStmt(STParser::CallStmtContext *) override { throw std::out_of_range("Index out of range"); }
};

TEST(GeneratorCore, ExceptionsDuringTheVisitBecomeCompileErrors)
{
    QStringList shown;
    BuildMessageCapture capture(&shown, nullptr);
    // Empty statements around the call show that they are accepted as well.
    STParseSession session("; Foo(); ;");
    STParser::CodeSectionStrictContext *root = session.parser().codeSectionStrict();
    ThrowingGenerator generator(nullptr, nullptr, "Main", 0, true);
    EXPECT_FALSE(generator.compileTree(root));
    EXPECT_EQ(generator.errors().join('|').toStdString(), "Error: Parsing error: Index out of range line: 0");
    ASSERT_EQ(shown.size(), 1);

    // Declarations only: the call statement compiles to nothing and reports nothing.
    ILCodeGenerator clean(nullptr, nullptr, "Main", 0, false);
    EXPECT_TRUE(clean.compileTree(root));
}

// Builds a catalogue parameter with only the fields the type lookup reads: name, attribute and
// accepted types.
InstructionParam parameter(const char *name, qint32 attribute, QList<PLC_DataType> types)
{
    InstructionParam p(name, "", "", "", "");
    p.setAttribute(attribute);
    p.setAcceptedTypes(types);
    return p;
}

// An overload's entry for a pin takes the place of the parameter's own list, and the first type of
// the list in force is the default. With no overload IN is INT, with one it is REAL.
TEST(GeneratorCalls, ParameterTypesFromTheOverloadOrTheParameter)
{
    const PLC_DataType intType = typeForKind(PLC_TypeKind::Int);
    const PLC_DataType realType = typeForKind(PLC_TypeKind::Real);
    const InstructionParam in = parameter("IN", 0, {intType, realType});
    const PinTypes overload = {{"IN", {realType}}, {"OUT", {}}};

    EXPECT_EQ(resolveParameterType(nullptr, in).kind(), PLC_TypeKind::Int);
    EXPECT_EQ(resolveParameterType(&overload, in).kind(), PLC_TypeKind::Real);
    EXPECT_EQ(resolveParameterType(nullptr, parameter("X", 0, {})).kind(), PLC_TypeKind::Invalid);

    // An exact match may be any type of the list, not just the first: REAL is the second one here.
    const auto exact = matchParameterType(nullptr, in, realType);
    EXPECT_TRUE(exact.first);
    EXPECT_EQ(exact.second.kind(), PLC_TypeKind::Real);
    // Without a match the flag is false and the type is the first of the list, the one to convert
    // to.
    const auto notExact = matchParameterType(&overload, in, intType);
    EXPECT_FALSE(notExact.first);
    EXPECT_EQ(notExact.second.kind(), PLC_TypeKind::Real);
    // The overload lists OUT with no types. That empty list still replaces the INT of the
    // parameter, and BOOL is the fallback.
    const auto noCandidate = matchParameterType(&overload, parameter("OUT", 1, {intType}), intType);
    EXPECT_FALSE(noCandidate.first);
    EXPECT_EQ(noCandidate.second.kind(), PLC_TypeKind::Bool);

    // The return parameter decides the result type, even though an output stands before it.
    const QList<InstructionParam> withReturn = {in, parameter("Q", 1, {intType}), parameter("RET", 7, {realType})};
    EXPECT_EQ(callResultTypeKind(withReturn, nullptr), PLC_TypeKind::Real);
    // Without a return parameter the last output decides, here Q2 with REAL; the input behind it
    // is passed over.
    const QList<InstructionParam> outputs = {parameter("Q1", 1, {intType}), parameter("Q2", 1, {realType}), in};
    EXPECT_EQ(callResultTypeKind(outputs, nullptr), PLC_TypeKind::Real);
    EXPECT_EQ(callResultTypeKind({in}, nullptr), PLC_TypeKind::Invalid);
}

} // namespace

namespace {

struct LiteralCase {
    const char *literal;
    const char *operand;  // address:type
};

// An untyped literal takes the first type that holds it: 16#80_00 is 32768 and so DINT,
// 16#8000_0000 is past 2147483647 and so UDINT. Hexadecimal keeps its digits behind an H, while
// binary is turned into decimal. D#2024-01-31 is 19753 days after 1970-01-01, and 08:30 is 8.5 *
// 3,600,000 = 30,600,000 ms. In the string $$ is one dollar sign, $T a tab and $41 the letter A,
// so five bytes remain.
TEST(GeneratorLiterals, LiteralTokensBecomeConstantOperands)
{
    const LiteralCase cases[] = {
        {"100", "100:INT"},
        {"40000", "40000:DINT"},
        {"1.5e3", "1500.0:REAL"},
        {"2E3", "2000.0:REAL"},
        {"true", "1:BOOL"},
        {"FALSE", "0:BOOL"},
        {"16#7F_FF", "H7F_FF:INT"},
        // A based literal is of its value's kind, as a decimal one is.
        {"16#80_00", "H80_00:DINT"},
        {"16#FF_FF", "HFF_FF:DINT"},
        {"16#1_0000", "H1_0000:DINT"},
        {"16#7FFF_FFFF", "H7FFF_FFFF:DINT"},
        {"16#8000_0000", "H8000_0000:UDINT"},
        {"16#FFFF_FFFF", "HFFFF_FFFF:UDINT"},
        {"16#1_0000_0000", "4294967296:DINT"},
        {"0x1f", "H1f:INT"},
        {"2#1010_0101", "165:INT"},
        {"2#1000_0000_0000_0000", "32768:DINT"},
        {"2#1111_1111_1111_1111_1111_1111_1111_1111", "4294967295:UDINT"},
        {"3000000000", "3000000000:UDINT"},
        {"T#1h30m", "T#1h30m:TIME"},
        // A DATE is its day count, a TOD its milliseconds.
        {"D#2024-01-31", "K19753:DATE"},
        {"TOD#08:30:00", "K30600000:TOD"},
        {"'abc'", "'abc':STRING(3)"},
        {"'a$$b$T$41'", "'a$b\tA':STRING(5)"},
        {"(7)", "7:INT"},
    };
    for (const LiteralCase &c : cases) {
        // The session owns the parser that made the tree, so it has to live as long as root is
        // used.
        STParseSession session(QString("x := %1;").arg(c.literal));
        STParser::CodeSectionStrictContext *root = session.parser().codeSectionStrict();
        ILCodeGenerator generator(nullptr, nullptr, "Main", 0, true);
        const PLC_VAR_PTR operand = valueOfResult(
            generator.visit(root->codeSection()->statementList()->statement(0)->assignmentStmt()->expression()));
        ASSERT_TRUE(operand) << c.literal;
        EXPECT_EQ(operand->kind(), PLC_VarKind::Constant) << c.literal;
        // A string's type is shown with its byte size, which checks that an escape counts as one
        // character.
        const QString type = operand->typeKind() == PLC_TypeKind::String
                                 ? QString("STRING(%1)").arg(operand->dataType().byteSize())
                                 : operand->dataType().toText();
        EXPECT_EQ((operand->address() + ":" + type).toStdString(), c.operand) << c.literal;
    }
}

} // namespace
