/*
 * Runs the declaration rules of the ST grammar through ILCodeGenerator alone and compares the
 * variables, type members and errors it collects with expected text. A text goes through an
 * STParseSession, whose listener gathers syntax errors, and the resulting tree is then visited by
 * a generator that has been given the session's tokens. Syntax errors and the generator's own
 * errors are kept apart, because a declaration can be well formed and still be refused. Results
 * are flattened to one string for most comparisons, so a change in numbering, spelling or message
 * order shows up as a difference.
 */
#include <st/ILCodeGenerator.h>

#include <st/BuildMessage.h>
#include <st/STErrorListener.h>
#include <st/grammar/STParseSession.h>

#include <plcmodel/TypeTable.h>

#include <gtest/gtest.h>

namespace {

// Holds the outcome of one run after parser and generator are gone. declare() fills it by
// position, so the order of the members matters.
struct Declared {
    std::vector<PLC_VAR_PTR> variables;
    QStringList errors;
    QStringList syntaxErrors;
    std::vector<std::tuple<QString, QString, QString>> userTypes;
};

// Parses the text as variable sections and lets a generator collect them. The program type decides
// what is allowed: the tests below use 2 where addresses and hardware references are taken and 3
// for a function block. The generator gets null for its first two arguments, so these results rest
// on the text and the program type.
Declared declare(const QString &text, int programType = 2)
{
    // Declared before the session, which holds a pointer to it, so that it is destroyed after it.
    STErrorListener listener("Main", 0);
    STParseSession session(text, &listener);
    // Calling the grammar rule does the parsing, and the listener receives syntax errors during
    // this call. The tree is reached through the session, which therefore has to live until the
    // visit is over.
    STParser::VarSectionStrictContext *root = session.parser().varSectionStrict();
    ILCodeGenerator generator(nullptr, nullptr, "PLC1/Programs/Main", 0, false);
    // Program type and token stream are set before the visit, as the declarations are judged while
    // the tree is walked.
    generator.programType = programType;
    generator.setTokenStream(&session.tokens());
    generator.visit(root);
    return {generator.variables(), generator.errors(), listener.syntaxErrors, generator.userTypeDeclarations()};
}

// name:kind:type:number:address:initial:retain:comment
QString describe(const PLC_VAR_PTR &v)
{
    // Empty fields leave their colons standing: "a:3:INT:0:::-:counters" is a plain variable with
    // number 0, no address, no initial value, no retain and the comment counters. Address and
    // initial value go in with one call, so neither is searched for the other's marker.
    return QStringLiteral("%1:%2:%3:%4:%5:%6:%7:%8")
        .arg(v->name())
        .arg(v->kind())
        .arg(v->dataType().toText())
        .arg(v->id())
        .arg(v->address(), v->initialValueText())
        .arg(v->nvm() ? "R" : "-")
        .arg(v->comment());
}

// One row of the table below. An empty string for variables or errors means that none may appear,
// since both are compared in full.
struct DeclarationCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char *name;
    const char *text;
    int programType;
    const char *variables;  // describe() of each variable, joined by " | "
    const char *errors;     // error lines joined by " | "
};

class Declarations : public ::testing::TestWithParam<DeclarationCase> {};

// Both lists are compared because one bad declaration does not discard the rest: a text may yield
// variables and errors together.
TEST_P(Declarations, BecomeNumberedVariables)
{
    const DeclarationCase &c = GetParam();
    const Declared result = declare(QString::fromUtf8(c.text), c.programType);
    // A syntax error ends the case here, as the variables of a broken tree would only add
    // misleading differences.
    ASSERT_TRUE(result.syntaxErrors.isEmpty()) << result.syntaxErrors.join('\n').toStdString();
    QStringList described;
    for (const PLC_VAR_PTR &v : result.variables)
        described << describe(v);
    EXPECT_EQ(described.join(" | ").toStdString(), c.variables);
    EXPECT_EQ(result.errors.join(" | ").toStdString(), c.errors);
}

// Numbers run on through the sections in order of declaration, and a refused declaration takes
// none: after two bad STRING lengths, u gets 0. The kind follows the section: 0 input, 1 output, 2
// in-out, 3 plain VAR, 4 temp, 5 global, 6 constant. A constant shows its value twice, in the
// address field and as initial value, so TRUE gives 1 and True. Initial values are brought to a
// display form: 16#1F becomes H(1F) and 2.5 becomes 2.500. Of a repeated name the first
// declaration stays and the later one is reported.
INSTANTIATE_TEST_SUITE_P(Generator, Declarations, ::testing::Values(
    DeclarationCase{"one_list_two_variables", "VAR a, b : INT; // counters\nEND_VAR", 2,
                    "a:3:INT:0:::-:counters | b:3:INT:1:::-:counters", ""},
    DeclarationCase{"kinds_by_section",
                    "VAR_INPUT i : BOOL; END_VAR VAR_OUTPUT o : WORD; END_VAR VAR_IN_OUT io : DINT; END_VAR\n"
                    "VAR_TEMP t : REAL; END_VAR VAR_GLOBAL g : INT; END_VAR",
                    2, "i:0:BOOL:0:::-: | o:1:WORD:1:::-: | io:2:DINT:2:::-: | t:4:REAL:3:::-: | g:5:INT:4:::-:", ""},
    DeclarationCase{"constants_carry_their_value", "VAR CONSTANT c : INT := 10; END_VAR VAR_CONSTANT d : BOOL := TRUE; END_VAR", 2,
                    "c:6:INT:0:10:10:-: | d:6:BOOL:1:1:True:-:", ""},
    DeclarationCase{"initial_values", "VAR x : INT := 16#1F; r : REAL := 2.5; END_VAR", 2,
                    "x:3:INT:0::H(1F):-: | r:3:REAL:1::2.500:-:", ""},
    DeclarationCase{"retain_section_and_override", "VAR RETAIN a : INT; b : INT NON_RETAIN; END_VAR VAR c : INT RETAIN; END_VAR", 2,
                    "a:3:INT:0:::R: | b:3:INT:1:::-: | c:3:INT:2:::R:", ""},
    DeclarationCase{"strings", "VAR s : STRING; t : STRING[10]; END_VAR", 2,
                    "s:3:STRING:0:::-: | t:3:STRING[10]:1:::-:", ""},
    // A type name in any case, as every keyword.
    DeclarationCase{"string_length_limits", "VAR s : STRING[0]; t : STRING[129]; u : string; END_VAR", 2,
                    "u:3:STRING:0:::-:",
                    "Error: STRING length must be between 1 and 128 line: 1 | "
                    "Error: STRING length must be between 1 and 128 line: 1"},
    DeclarationCase{"pointer_and_reference", "VAR p : POINTER TO INT; r : REFERENCE TO DINT; q : POINTER TO Nothing; END_VAR", 2,
                    "p:3:POINTER TO INT:0:::-: | r:3:REFERENCE TO DINT:1:::-:",
                    "Error: Invalid POINTER TO data type line: 1"},
    DeclarationCase{"array_bounds", "VAR a : ARRAY[1..0] OF INT;\nb : ARRAY[-1..3] OF INT;\nc : ARRAY[0..3] OF ARRAY[0..1] OF INT;\n"
                    "d : ARRAY[0..3] OF POINTER TO Nothing; END_VAR", 2, "",
                    "Error: Invalid array bounds 1..0: the upper bound is below the lower line: 1 | Error: Array bounds "
                    "-1..3: a lower bound below 0 is not "
                    "supported; count the elements from 0 line: 2 | "
                    "Error: Invalid array data type line: 3 | Error: Invalid POINTER TO data type line: 4"},
    DeclarationCase{"named_array_bound", "VAR CONSTANT n : INT := 3; END_VAR VAR a : ARRAY[0..n] OF INT; END_VAR", 2,
                    "n:6:INT:0:3:3:-:",
                    "Error: Invalid array bounds 0..n: n is a name, and the bounds of an array are numbers written out "
                    "(a named constant is not taken) line: 1"},
    DeclarationCase{"arrays", "VAR a : ARRAY[0..2, 0..1] OF BOOL; b : ARRAY[1..10] OF INT; END_VAR", 2,
                    "a:3:ARRAY[0..2,0..1] OF BOOL:0:::-: | b:3:ARRAY[1..10] OF INT:1:::-:", ""},
    DeclarationCase{"huge_array_refused", "VAR a : ARRAY[0..2000000000] OF INT; END_VAR", 2, "",
                    "Error: Array [0..2000000000] has more than 65536 elements line: 1"},
    DeclarationCase{"redeclared_name", "VAR a : INT;\na : DINT; END_VAR", 2, "a:3:INT:0:::-:",
                    "Error: Variable a is defined more than once line: 2"},
    DeclarationCase{"repeated_in_one_list", "VAR a, a : INT; END_VAR", 2, "a:3:INT:0:::-:",
                    "Error: Variable a is defined more than once line: 1"},
    DeclarationCase{"device_operand_name", "VAR D100 : INT; M5 : BOOL; END_VAR", 2, "",
                    "Error: Variable name \"D100\" is invalid. Use a valid identifier that is not a PLC address or "
                    "reserved literal. line: 1 | Error: Variable name \"M5\" is invalid. Use a valid identifier that "
                    "is not a PLC address or reserved literal. line: 1"},
    DeclarationCase{"label_name", "VAR P10 : INT; END_VAR", 2, "",
                    "Error: Variable name \"P10\" is invalid. Use a valid identifier that is not a PLC address or "
                    "reserved literal. line: 1"},
    DeclarationCase{"initial_value_not_constant", "VAR a : INT; b : INT := a; END_VAR", 2, "a:3:INT:0:::-:",
                    "Error: Expression evaluation is not a constant line: 1"}),
    [](const auto &info) { return std::string(info.param.name); });

// The same binding is judged by program type. With type 2 the address is kept without its percent
// sign, %MW10 as MW10, and no error arises.
TEST(GeneratorDeclarations, DirectAddressesDependOnTheBlockKind)
{
    Declared global = declare("VAR m : INT AT %MW10; x : BOOL AT %X17; END_VAR", 2);
    ASSERT_TRUE(global.syntaxErrors.isEmpty()) << global.syntaxErrors.join('\n').toStdString();
    ASSERT_EQ(global.variables.size(), 2u);
    EXPECT_EQ(global.variables[0]->address(), "MW10");
    EXPECT_EQ(global.variables[1]->address(), "X17");
    EXPECT_TRUE(global.errors.isEmpty());

    // A block's variable lives in its instance: an address is refused at its line.
    Declared inBlock = declare("VAR m : INT AT %MW10; END_VAR", 3);
    // Unlike a refused type or name, a refused address does not remove the variable: it stays in
    // the list without an address, and just the error tells that something was wrong. A caller
    // cannot take the presence of the variable as success.
    ASSERT_EQ(inBlock.variables.size(), 1u);
    EXPECT_EQ(inBlock.variables[0]->address(), "");
    EXPECT_EQ(inBlock.errors.join('\n').toStdString(),
              "Error: AT %MW10 of m is not supported: a variable of a function block or function lives in the "
              "block's instance; declare it in the PLC's user variable table to place it at an address line: 1");
}

// A type the generator cannot place does not produce a variable; it is handed on as a pair of name
// and type for someone else to resolve.
TEST(GeneratorDeclarations, UnknownTypesAreListedAsUserTypeDeclarations)
{
    // t1 is declared twice with different types. The list ends up with one entry for it that
    // carries the later type TOF, so two entries remain, not three.
    Declared result = declare("VAR t1 : TON; (* timer *)\nz : Motor; t1 : TOF; END_VAR");
    EXPECT_TRUE(result.variables.empty());
    ASSERT_EQ(result.userTypes.size(), 2u);
    EXPECT_EQ(std::get<0>(result.userTypes[0]), "t1");
    EXPECT_EQ(std::get<1>(result.userTypes[0]), "TOF");
    EXPECT_EQ(std::get<0>(result.userTypes[1]), "z");
    EXPECT_EQ(std::get<1>(result.userTypes[1]), "Motor");
}

// An AXIS_REF as plain variable, as output or behind a pointer is refused in a function block,
// with one error and no variable. The same three texts are taken with program type 2, and the
// block accepts the type as an input.
TEST(GeneratorDeclarations, HardwareReferencesOnlyAsInputsOfBlocks)
{
    const char *forms[] = {"VAR ax : AXIS_REF; END_VAR", "VAR_OUTPUT ax : AXIS_REF; END_VAR",
                           "VAR p : POINTER TO AXIS_REF; END_VAR"};
    for (const char *form : forms) {
        Declared inBlock = declare(form, 3);
        EXPECT_TRUE(inBlock.variables.empty()) << form;
        ASSERT_EQ(inBlock.errors.size(), 1) << form;
        // Compares the start of the message up to the name, which is ax or p depending on the
        // form.
        EXPECT_TRUE(inBlock.errors.at(0).startsWith("Error: In FB/FC, variable \"ax\" (")
                    || inBlock.errors.at(0).startsWith("Error: In FB/FC, variable \"p\" ("))
            << inBlock.errors.at(0).toStdString();
        EXPECT_EQ(declare(form, 2).variables.size(), 1u) << form;
    }
    EXPECT_EQ(declare("VAR_INPUT ax : AXIS_REF; END_VAR", 3).variables.size(), 1u);
}

TEST(GeneratorTypes, EnumerationElementsAreCheckedAndCollected)
{
    // Parses one TYPE declaration and returns the members with the errors. The last generator
    // argument is true here, where declare() for variable sections passes false. The pair holds
    // values of its own, so it outlives the generator and the session.
    auto collect = [](const QString &text) {
        STErrorListener listener("Color", 0);
        STParseSession session(text, &listener);
        STParser::TypeDeclContext *root = session.parser().typeDecl();
        ILCodeGenerator generator(nullptr, nullptr, "Types/Color", 0, true);
        generator.setTokenStream(&session.tokens());
        QStringList shown;
        // Created before the visit and alive until the lambda returns, so it covers the whole
        // walk. The assertions use the generator's error list and not the captured text.
        BuildMessageCapture capture(&shown, nullptr);
        generator.visit(root);
        return std::make_pair(generator.structMembers(), generator.errors());
    };

    // The comments stand on both sides of the comma: first follows it and still belongs to RED,
    // five precedes it and belongs to GREEN. The hexadecimal value with an underscore must pass
    // without an error.
    auto [colors, noErrors] = collect("TYPE Color : (RED, // first\n GREEN := 5 (* five *), BLUE, GRAY := 16#1F_FF); END_TYPE;");
    EXPECT_TRUE(noErrors.isEmpty()) << noErrors.join('\n').toStdString();
    ASSERT_EQ(colors.size(), 4u);
    auto it = colors.begin();
    EXPECT_EQ(it->name, "RED");
    EXPECT_EQ(it->valueText, "");
    EXPECT_EQ(it->comment, "first");
    // The iterator moves inside the checks, so their order counts: this step goes to GREEN and the
    // next one to BLUE. BLUE has an empty value text because none was written; the 6 that would
    // follow GREEN's 5 is not filled in.
    EXPECT_EQ((++it)->valueText, "5");
    EXPECT_EQ(it->comment, "five");
    EXPECT_EQ((++it)->valueText, "");
    EXPECT_TRUE(it->valid);

    // Three faults in one list: B repeats the value of A, the second A repeats a name, and 2.5 is
    // no integer. They are reported in the order of the elements, and the first does not stop the
    // check of the others.
    auto [dup, dupErrors] = collect("TYPE E : (A := 1, B := 1, A, C := 2.5); END_TYPE;");
    EXPECT_EQ(dupErrors.join(" | ").toStdString(),
              "Error: Enum element B has duplicate value 1 (conflicts with A) line: 1 | "
              "Error: Duplicate enum element name A line: 1 | "
              "Error: Enum element C value must be an integer constant line: 1");
    // Refused elements stay in the list with valid set to false, so whoever uses the members has
    // to look at the flag. Here just the first A is good.
    std::vector<bool> valid;
    for (const TypeMemberRecord &r : dup)
        valid.push_back(r.valid);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ(valid, (std::vector<bool>{true, false, false, false}));
}

// A structure's members arrive in the same records as enumeration elements, with the type text
// filled in as well.
TEST(GeneratorTypes, StructMembersKeepTypeTextValueAndComment)
{
    STErrorListener listener("Point", 0);
    STParseSession session("TYPE Point : STRUCT\n x : INT := 3; // abscissa\n v : ARRAY[0..3] OF REAL;\n"
                           " p : POINTER TO INT; (* link *)\nEND_STRUCT END_TYPE;",
                           &listener);
    STParser::TypeDeclContext *root = session.parser().typeDecl();
    // Checked after the grammar rule has been called, since the listener has nothing to report
    // before that.
    ASSERT_TRUE(listener.syntaxErrors.isEmpty()) << listener.syntaxErrors.join('\n').toStdString();
    ILCodeGenerator generator(nullptr, nullptr, "Types/Point", 0, true);
    generator.setTokenStream(&session.tokens());
    generator.visit(root);
    QStringList members;
    for (const TypeMemberRecord &r : generator.structMembers())
        members << QStringLiteral("%1/%2/%3/%4").arg(r.name, r.typeText, r.valueText, r.comment);
    // The type text is rebuilt rather than copied: ARRAY[0..3] comes back as "ARRAY [0..3]" with a
    // space. The member v has neither value nor comment, which leaves its two slashes at the end,
    // and comments arrive without their comment signs.
    EXPECT_EQ(members.join(" | ").toStdString(),
              "x/INT/3/abscissa | v/ARRAY [0..3] OF REAL// | p/POINTER TO INT//link");
}

} // namespace
