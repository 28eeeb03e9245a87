// Expressions: constant folding, operator calls, typed literals and conversions, each giving
// the operand that holds its value and the IL lines that load it.
#include "StCompileFixture.h"

#include <st/BuildMessage.h>
#include <st/grammar/STParseSession.h>
#include <plcmodel/PLC.h>
#include <plcmodel/TypeTable.h>

namespace {

// Every operand has a fixed address, so the expected IL can be written out in full: a is D0, d is
// D10, x is M0. The constant k stands in a block of its own with a value and no address, so it
// folds and never shows up as a register. The type Color has to be registered before this text is
// read, which the suite's set-up does.
const char *const kGlobals =
    "VAR_GLOBAL a : INT AT %D0; b : INT AT %D2; d : DINT AT %D10; r : REAL AT %D20; x : BOOL AT %M0; "
    "y : BOOL AT %M1; p : POINTER TO INT AT %D30; q : POINTER TO INT AT %D32; w : WORD AT %D40; "
    "arr : ARRAY[1..10] OF INT AT %D100; tm : TIME AT %D50; s : STRING[10] AT %D60; col : Color AT %D70; "
    "pb : POINTER TO BOOL AT %D34; bits : ARRAY[0..15] OF BOOL AT %D36; END_VAR\n"
    "VAR CONSTANT k : INT := 3; END_VAR";

// One row of the tables below. The operand, the IL and the errors are compared as whole texts, so
// an empty field is a check too: an empty il demands that the expression emitted no line at all.
struct ExpressionCase
{
    // Becomes the last part of the test's name. GoogleTest takes only letters, digits and
    // underscores there, and a name may occur once within one instantiation.
    const char *name;
    // Pasted as the right side of an assignment to a, without a semicolon.
    const char *expression;
    const char *result;  // "operand:TYPE", empty for no value
    // The emitted lines joined by a line feed; the generator itself separates them by a carriage
    // return, which the test replaces.
    const char *il;
    // The generator's error list joined by " | ", each entry with its severity in front and its
    // line at the end. The source is a single line, so the line is 1 throughout.
    const char *errors;
};

// WithParamInterface is mixed in because CatalogueTest is already a test fixture; TestWithParam
// would bring in a second base of that kind.
class Expressions : public CatalogueTest, public ::testing::WithParamInterface<ExpressionCase>
{
protected:
    // This static function hides the one of CatalogueTest, which therefore has to be called by
    // name. GoogleTest counts each instantiation below as a suite of its own, so the set-up and
    // the tear-down run once for Folding, once for Operators and once for Literals.
    static void SetUpTestSuite()
    {
        CatalogueTest::SetUpTestSuite();
        // The member values are neither consecutive nor start at 0, so color#RED giving K2 proves
        // that the value is used and not the position of the member. The type table outlives a
        // single test, so one registration serves the whole suite.
        PLC_DataType::registerInTypeTable(PLC_DataType("Color", PLC_EnumValueList{{"Red", 2}, {"Green", 5}}));
    }
    // Undoes the set-up in reverse order.
    static void TearDownTestSuite()
    {
        // Without this, Color would stay in the type table for the suites that run later in the
        // same process.
        removeUserTypes();
        CatalogueTest::TearDownTestSuite();
    }
};

// Visits only the expression and not the assignment around it. So no move into a is emitted, and
// the value's type is not checked against INT: "x = TRUE" gives a BOOL here without an error.
TEST_P(Expressions, GiveTheirOperandAndLines)
{
    const ExpressionCase &c = GetParam();
    // Declares the globals anew for each case; its project and variables are what the generator
    // resolves names against, so it has to outlive the generator.
    StCompile declared(kGlobals);
    STParseSession session(QStringLiteral("a := %1;").arg(QString::fromUtf8(c.expression)));
    STParser::CodeSectionStrictContext *root = session.parser().codeSectionStrict();
    QStringList shown;
    // Set up before the visit, so that messages reported during it go into the list.
    BuildMessageCapture capture(&shown, nullptr);
    // Without a PLC the temporaries are numbered from the generator's own start, 812. A new
    // generator for each case makes that start certain, which the SD812 and SM812 in the tables
    // depend on.
    ILCodeGenerator generator(&declared.project, nullptr, "Main", 0, true);
    generator.programType = 1;
    generator.setVariables(declared.variables);
    // The path through the tree is fixed: the first statement, its assignment, the right side. A
    // refused expression gives a null value, not an exception.
    const PLC_VAR_PTR value = valueOfResult(
        generator.visit(root->codeSection()->statementList()->statement(0)->assignmentStmt()->expression()));
    // Null turns into the empty text, so a row with an empty result demands that no operand came
    // back.
    const std::string result = value ? (value->address() + ":" + value->dataType().toText()).toStdString() : "";
    EXPECT_EQ(result, c.result);
    // The text is copied into a new QString because replace changes the string it is called on.
    EXPECT_EQ(QString(generator.ilText()).replace('\r', '\n').toStdString(), c.il);
    EXPECT_EQ(generator.errors().join(" | ").toStdString(), c.errors);
}

// Constants are computed while compiling, so no row expects an IL line. An untyped result takes
// the first type that holds it: 30000 + 30000 = 60000 is past 32767 and becomes DINT. A typed one
// stays in its type: USINT 200 + 60 = 260 wraps to 260 - 256 = 4. Precedence gives 2 + 12 - ((10 /
// 3) MOD 2) = 14 - 1 = 13. Division cuts toward zero, so -7 / 2 is -3, and the remainder is -7 -
// (-3 * 2) = -1. In -65536 * 65536 * 2 the first product is already refused, so the message names
// -4294967296.
INSTANTIATE_TEST_SUITE_P(Folding, Expressions, ::testing::Values(
    ExpressionCase{"int_sum", "3 + 4", "K7:INT", "", ""},
    ExpressionCase{"wide_sum", "30000 + 30000", "K60000:DINT", "", ""},
    ExpressionCase{"usint_stays_small", "USINT#200 + USINT#50", "K250:USINT", "", ""},
    // Typed constants fold in their type and wrap there, as the machine adds two USINT variables.
    ExpressionCase{"usint_wraps_in_its_type", "USINT#200 + USINT#60", "K4:USINT", "", ""},
    ExpressionCase{"precedence", "2 + 3 * 4 - 10 / 3 MOD 2", "K13:INT", "", ""},
    ExpressionCase{"real_product", "1.5 * 2", "3.0:REAL", "", ""},
    ExpressionCase{"truncating_quotient", "-7 / 2", "K-3:INT", "", ""},
    ExpressionCase{"remainder_sign_of_dividend", "-7 MOD 2", "K-1:INT", "", ""},
    ExpressionCase{"division_by_zero", "7 / 0", "", "", "Error: Division by zero line: 1"},
    ExpressionCase{"real_modulo_by_zero", "7.0 MOD 0.0", "", "", "Error: Modulo by zero line: 1"},
    ExpressionCase{"modulo_by_zero", "7 MOD 0", "", "", "Error: Modulo by zero line: 1"},
    // A REAL divisor below 1 has the integer view 0, which is never divided.
    ExpressionCase{"real_quotient_by_a_fraction", "7.0 / 0.5", "14.0:REAL", "", ""},
    ExpressionCase{"real_remainder_by_a_fraction", "7.0 MOD 0.5", "0.0:REAL", "", ""},
    // Untyped constants fold exactly: past DINT, UDINT holds the sum; past 32 bits none does.
    ExpressionCase{"sum_past_dint_is_udint", "2147483647 + 1", "K2147483648:UDINT", "", ""},
    ExpressionCase{"sum_past_32_bits_overflows", "4294967295 + 100000", "", "",
                   "Error: Constant value 4295067295 is out of range for target type UDINT line: 1"},
    ExpressionCase{"dint_product_overflows", "-65536 * 65536 * 2", "", "",
                   "Error: Constant value -4294967296 is out of range for target type DINT line: 1"},
    ExpressionCase{"dint_edge_fits", "-2147483647 - 1", "K-2147483648:DINT", "", ""},
    ExpressionCase{"comparison", "2 < 3", "1:BOOL", "", ""},
    ExpressionCase{"real_equality", "2.5 = 2.5", "1:BOOL", "", ""},
    ExpressionCase{"bool_logic_stays_bool", "TRUE AND FALSE OR TRUE XOR TRUE", "0:BOOL", "", ""},
    ExpressionCase{"integer_bitwise", "16#F0 OR 16#0F", "K255:INT", "", ""},
    ExpressionCase{"not_at_the_operand_width", "NOT (-1)", "K0:INT", "", ""},
    ExpressionCase{"not_of_dint", "NOT DINT#0", "K-1:DINT", "", ""},
    ExpressionCase{"not_of_bool", "NOT FALSE", "1:BOOL", "", ""},
    ExpressionCase{"negation", "-(-32768)", "K32768:DINT", "", ""},
    ExpressionCase{"named_constant_folds", "k * 2", "K6:INT", "", ""},
    ExpressionCase{"power_of_constants", "2 ** 10", "1024.0:REAL", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// With a variable involved, a call is emitted and its result is a temporary. 32-bit values take
// two registers, so the one after SD812 is SD814. Pointer steps are passed in bits: p + 4 moves by
// 4 bytes and gives K32, while a pointer to BOOL moves by single bits and pb + 3 gives K3.
// Equality of two BOOL variables is XOR followed by NOT and so uses two flags, SM812 and SM813;
// against the constant TRUE the variable itself is the answer and nothing is emitted. SIZEOF(arr)
// is 10 elements of 2 bytes, K20.
INSTANTIATE_TEST_SUITE_P(Operators, Expressions, ::testing::Values(
    ExpressionCase{"add_call", "a + 1", "SD812:INT", "ADD@(id:37187) K2 D0 1 SD812", ""},
    ExpressionCase{"comparison_call", "d >= 5", "SM812:BOOL", "GE@(id:1033) D10 5 SM812", ""},
    ExpressionCase{"power_calls_expt_on_reals", "r ** 2", "SD812:REAL", "EXPT@(id:37162) D20 2.0 SD812", ""},
    ExpressionCase{"bool_equality_with_a_constant", "x = TRUE", "M0:BOOL", "", ""},
    ExpressionCase{"bool_inequality_with_a_constant", "x <> TRUE", "SM812:BOOL", "NOT@(id:37243) M0 SM812", ""},
    ExpressionCase{"bool_equality", "x = y", "SM813:BOOL", "XOR@(id:37241) K2 M0 M1 SM812\nNOT@(id:37243) SM812 SM813",
                   ""},
    ExpressionCase{"pointer_sum_counts_bytes", "p + 4", "SD812:POINTER TO INT", "ADD_POINTER D30 K32 SD812", ""},
    ExpressionCase{"bool_pointer_sum_counts_bools", "pb + 3 * SIZEOF(bits[0])", "SD814:POINTER TO BOOL",
                   "LEA D36 K0 SD812\nADD_POINTER D34 K3 SD814", ""},
    ExpressionCase{"bool_pointer_sum_by_a_variable_counts_bools", "a + pb", "SD814:POINTER TO BOOL",
                   "ANYTO 8 10 D0 SD812\nADD_POINTER SD812 D34 SD814", ""},
    ExpressionCase{"bool_pointer_refuses_the_bytes_of_an_array", "pb + SIZEOF(bits)", "", "",
                   "Error: A pointer to BOOL moves by BOOLs, each one bit, as SIZEOF(BOOL) is 1: SIZEOF(bits) counts "
                   "the 2 bytes of ARRAY[0..15] OF BOOL, which it cannot step by; step a pointer to "
                   "ARRAY[0..15] OF BOOL, or index the array line: 1"},
    ExpressionCase{"octal_literal", "8#17 + a", "SD812:INT", "ADD@(id:37187) K2 15 D0 SD812", ""},
    ExpressionCase{"octal_literal_folded", "8#7_7 * 2", "K126:INT", "", ""},
    ExpressionCase{"pointer_unset", "p = 0", "SM812:BOOL", "EQ@(id:37412) D30 0 SM812", ""},
    ExpressionCase{"pointer_set", "0 <> p", "SM812:BOOL", "NE@(id:37421) 0 D30 SM812", ""},
    ExpressionCase{"pointer_order", "q > p", "SM812:BOOL", "GT@(id:37406) D32 D30 SM812", ""},
    ExpressionCase{"pointer_order_or_equal", "pb <= p", "SM812:BOOL", "LE@(id:37415) D34 D30 SM812", ""},
    ExpressionCase{"pointer_beside_a_number", "p = 5", "", "",
                   "Error: A pointer compares with another pointer or with 0, the value of a pointer nothing has set: "
                   "5 is neither; test p = 0 or p <> 0, or compare p with ADR(x) line: 1"},
    ExpressionCase{"pointer_beside_a_negative_number", "p > -1", "", "",
                   "Error: A pointer compares with another pointer or with 0, the value of a pointer nothing has set: "
                   "-1 is neither; test p = 0 or p <> 0, or compare p with ADR(x) line: 1"},
    ExpressionCase{"pointer_beside_an_integer", "p >= a", "", "",
                   "Error: A pointer compares with another pointer or with 0, the value of a pointer nothing has set: "
                   "a is neither; test p = 0 or p <> 0, or compare p with ADR(x) line: 1"},
    ExpressionCase{"pointer_comparison", "p = q", "SM812:BOOL", "EQ@(id:1035)  D30 D32 SM812", ""},
    ExpressionCase{"negation_call", "-a", "SD812:INT", "NEG@(id:37138) D0 SD812", ""},
    ExpressionCase{"not_call", "NOT w", "SD812:WORD", "NOT@(id:37245) D40 SD812", ""},
    ExpressionCase{"minus_of_a_bit", "-x", "", "", "Error: MINUS operation is not supported for BIT type line: 1"},
    ExpressionCase{"minus_of_time", "-T#5s", "", "",
                   "Error: Unary operation is not supported for composite or special variable type line: 1"},
    // The overload match names every overload it tried; the operator adds its own line.
    ExpressionCase{"no_overload", "s + 1", "", "",
                   "Error: [Overload 37186] Input parameter 'IN1' type mismatch in call to ADD: actual 's' "
                   "(STRING[10]), expected BYTE | WORD | DWORD | REAL for pin 'IN1'. Type mismatch: STRING(10) -> "
                   "SINT, reason: Type conversion between STRING(10) and SINT is not allowed line: 1 | "
                   "Error: [Overload 37186] Input parameter 'IN1' type mismatch in call to ADD: actual 's' "
                   "(STRING[10]), expected BYTE | WORD | DWORD | REAL for pin 'IN1'. Type mismatch: STRING(10) -> "
                   "USINT, reason: Type conversion between STRING(10) and USINT is not allowed line: 1 | "
                   "Error: [Overload 37187] Input parameter 'IN1' type mismatch in call to ADD: actual 's' "
                   "(STRING[10]), expected BYTE | WORD | DWORD | REAL for pin 'IN1'. Type mismatch: STRING(10) -> "
                   "INT, reason: Type conversion between STRING(10) and INT is not allowed line: 1 | "
                   "Error: [Overload 37187] Input parameter 'IN1' type mismatch in call to ADD: actual 's' "
                   "(STRING[10]), expected BYTE | WORD | DWORD | REAL for pin 'IN1'. Type mismatch: STRING(10) -> "
                   "UINT, reason: Type conversion between STRING(10) and UINT is not allowed line: 1 | "
                   "Error: [Overload 37188] Input parameter 'IN1' type mismatch in call to ADD: actual 's' "
                   "(STRING[10]), expected BYTE | WORD | DWORD | REAL for pin 'IN1'. Type mismatch: STRING(10) -> "
                   "DINT, reason: Type conversion between STRING(10) and DINT is not allowed line: 1 | "
                   "Error: [Overload 37188] Input parameter 'IN1' type mismatch in call to ADD: actual 's' "
                   "(STRING[10]), expected BYTE | WORD | DWORD | REAL for pin 'IN1'. Type mismatch: STRING(10) -> "
                   "UDINT, reason: Type conversion between STRING(10) and UDINT is not allowed line: 1 | "
                   "Error: [Overload 37189] Input parameter 'IN1' type mismatch in call to ADD: actual 's' "
                   "(STRING[10]), expected BYTE | WORD | DWORD | REAL for pin 'IN1'. Type mismatch: STRING(10) -> "
                   "REAL, reason: Type conversion between STRING(10) and REAL is not allowed line: 1 | "
                   "Error: Expression type conversion failed for ADD line: 1"},
    ExpressionCase{"address_of", "ADR(a)", "SD812:POINTER TO INT", "ADR D0 SD812", ""},
    ExpressionCase{"address_of_a_constant", "ADR(k)", "", "",
                   "Error: Constant variable is not allowed to be used in ADR expression line: 1"},
    ExpressionCase{"size_of_type", "SIZEOF(INT)", "K2:DINT", "", ""},
    ExpressionCase{"size_of_variable", "SIZEOF(arr)", "K20:DINT", "", ""},
    ExpressionCase{"size_of_unknown_type", "SIZEOF(LTIME)", "", "",
                   "Error: Invalid type name in SIZEOF expression, line: 1 line: 1"},
    ExpressionCase{"bounds", "LOWER_BOUND(arr) + UPPER_BOUND(arr, 1) + UPPER_BOUND(arr, 2)", "K11:DINT", "", ""},
    ExpressionCase{"bound_past_the_dimensions", "UPPER_BOUND(arr, 3)", "K0:DINT", "",
                   "Error: Not enough dimensions in LOWER_BOUND or UPPER_BOUND expression, line: 1 line: 1"},
    ExpressionCase{"array_literal", "[1, a, 3]", "1, D0, 3:INT", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// A typed literal is checked against its type and refused, whereas a conversion of a constant cuts
// it: DINT_TO_USINT(DINT#258) keeps 258 - 256 = 2. ANYTO names the source type first and the
// target second, as INT_TO_DINT with 8 10 and DINT_TO_INT with 10 8 show. Enum types and members
// are found regardless of case. A missing member still gives an operand, K0, beside its error, so
// an operand alone does not mean success; a number in place of the member gives none. The TIME
// limit is 4294967295 ms, the largest unsigned 32-bit number.
INSTANTIATE_TEST_SUITE_P(Literals, Expressions, ::testing::Values(
    ExpressionCase{"typed_real", "REAL#5", "5:REAL", "", ""},
    ExpressionCase{"typed_hex", "INT#16#FF", "HFF:INT", "", ""},
    ExpressionCase{"time_beyond_its_range", "T#99999999999999999999s", "", "",
                   "Error: Constant value T#99999999999999999999s is out of range for target type TIME line: 1"},
    ExpressionCase{"time_at_the_end_of_its_range", "T#4294967295ms", "T#4294967295ms:TIME", "", ""},
    ExpressionCase{"typed_int_past_its_range", "INT#32768", "", "",
                   "Error: Constant value 32768 is out of range for target type INT line: 1"},
    ExpressionCase{"typed_usint_past_its_range", "USINT#256", "", "",
                   "Error: Constant value 256 is out of range for target type USINT line: 1"},
    ExpressionCase{"typed_sint_below_its_range", "SINT#-129", "", "",
                   "Error: Constant value -129 is out of range for target type SINT line: 1"},
    ExpressionCase{"typed_uint_negative", "UINT#-1", "", "",
                   "Error: Constant value -1 is out of range for target type UINT line: 1"},
    ExpressionCase{"typed_edges_fit", "SINT#-128", "K-128:SINT", "", ""},
    ExpressionCase{"typed_negative_real", "REAL#-2.5", "-2.5:REAL", "", ""},
    ExpressionCase{"unknown_type_keeps_the_literal", "FOO#5", "5:INT", "", ""},
    ExpressionCase{"enum_member", "color#RED", "K2:INT", "", ""},
    ExpressionCase{"enum_member_missing", "Color#Blue", "K0:INT", "",
                   "Error: Enum value Blue not found in type Color line: 1"},
    ExpressionCase{"enum_needs_a_member", "Color#2", "", "",
                   "Error: Enum type Color requires a member name, not a numeric value (use Color#MemberName line: 1"},
    ExpressionCase{"member_after_builtin_type", "INT#Red", "", "", "Error: Invalid typed literal line: 1"},
    ExpressionCase{"not_an_enum", "Foo#Red", "K0:INT", "", "Error: Type Foo is not a valid enum type line: 1"},
    ExpressionCase{"widening_conversion", "INT_TO_DINT(a)", "SD812:DINT", "ANYTO 8 10 D0 SD812", ""},
    ExpressionCase{"narrowing_conversion", "DINT_TO_INT(d)", "SD812:INT", "ANYTO 10 8 D10 SD812", ""},
    // A conversion of a constant is a constant of the target type: it computes in that type.
    ExpressionCase{"conversion_of_a_literal_that_fits", "INT_TO_DINT(5)", "K5:DINT", "", ""},
    ExpressionCase{"conversion_of_a_constant_cuts_it", "DINT_TO_USINT(DINT#258)", "K2:USINT", "", ""},
    ExpressionCase{"named_source", "REAL_TO_INT(in := r)", "SD812:INT", "ANYTO 14 8 D20 SD812", ""},
    ExpressionCase{"string_source", "STRING_TO_INT(s)", "", "",
                   "Error: Type conversion is not supported for composite or special variable type line: 1"},
    ExpressionCase{"no_argument", "INT_TO_REAL()", "", "",
                   "Error: Missing parameter for type conversion function: INT_TO_REAL line: 1"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace


namespace {

// Operator chains of 20,000 terms compile without the generator's stack growing with the chain,
// in the temporaries of one step (the installed model has a few hundred).
TEST_F(CatalogueTest, LongFlatChainsCompile)
{
    // The chain has one operator fewer than terms, 19,999. A visit that recursed once for each
    // operator would need a stack that deep.
    const int terms = 20000;
    // The line counts follow from the steps. The additions need 19,999 lines, as the last one
    // writes straight into a. The ANDs need one line more, to bring the flag into x. Each equality
    // is an XOR and a NOT, so 2 * 19,999 + 1 = 39,999 lines. The sum of ones folds to 20000, which
    // leaves a single line.
    const struct
    {
        QString code;
        // Expected number of IL lines for the whole statement.
        int lines;
        const char *step;  // every line but the last
    } cases[] = {
        {"a := b" + QString(" + b").repeated(terms - 1) + ";", terms - 1, "ADD@(id:37187) K2 SD500 D2 SD500"},
        {"x := y" + QString(" AND y").repeated(terms - 1) + ";", terms, "AND@(id:37227) K2 SM500 M1 SM500"},
        {"x := y" + QString(" = y").repeated(terms - 1) + ";", 2 * terms - 1, nullptr},
        {"a := 1" + QString(" + 1").repeated(terms - 1) + ";", 1, nullptr},
    };
    // One PLC serves all the cases; its temporaries start at 500 here, not at the 812 of a
    // generator without a PLC.
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    for (const auto &c : cases) {
        // The PLC outlives each compile and keeps its allocation. Without the reset a later case
        // would not start at SD500 or SM500 again, and the expected step would not match.
        plc->resetTempAllocation();
        StCompile st("VAR_GLOBAL a : INT AT %D0; b : INT AT %D2; x : BOOL AT %M0; y : BOOL AT %M1; END_VAR", plc.get());
        // Stops the test on failure, since the checks below would only add noise about lines that
        // were never made.
        ASSERT_TRUE(st.compile(c.code)) << st.errors.join('\n').toStdString();
        const QStringList lines = st.il.split('\n');
        // Only the start of the source is shown on failure, as the whole text runs to tens of
        // thousands of characters.
        EXPECT_EQ(lines.size(), c.lines) << c.code.left(20).toStdString();
        if (c.step) {
            // The line in the middle stands for the long run of steps. It reads and writes the
            // same temporary, SD500 + D2 into SD500, which shows that the chain does not take a
            // new one for each term. The equality chain has no such line, as XOR and NOT
            // alternate, and the folded sum has no steps.
            EXPECT_EQ(lines.at(lines.size() / 2).toStdString(), c.step);
        }
    }
}

} // namespace
