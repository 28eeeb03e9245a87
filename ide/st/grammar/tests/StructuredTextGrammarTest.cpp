// The editor's Structured Text grammar read through the tree-sitter runtime: its symbols,
// the trees of the language's edge cases, error recovery and incremental re-parsing.
#include "TreeText.h"

#include <st/grammar/StructuredTextLanguage.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

// Every name here has to exist in the grammar as a named symbol, and together with kNamedTokens
// the list has to be complete: the first test compares the union of both with the grammar's
// visible named symbols for equality. A rule added, renamed or made visible in the grammar
// therefore needs its name changed here too.
const char *const kNamedNodeTypes[] = {
    "source_file", "program_definition", "function_definition", "function_block_definition",
    "method_definition", "property_definition", "interface_definition", "configuration_declaration",
    "resource_declaration", "var_config_block", "config_variable_declaration", "program_instance",
    "type_declaration", "struct_type", "struct_member_declaration", "enum_type", "subrange_type",
    "var_declaration_block", "variable_declaration", "variable_initialization", "array_initialization",
    "struct_initialization", "struct_member_init", "assignment_statement", "empty_statement", "assignment",
    "expression_statement", "call_statement", "return_statement", "exit_statement", "continue_statement",
    "goto_statement", "label_statement", "assert_statement", "if_statement", "elseif_clause", "else_clause",
    "case_statement", "case_element", "case_label", "else_case", "for_statement", "for_initialization",
    "repeat_statement", "while_statement", "parenthesis_expression", "unary_expression",
    "dereference_expression", "address_expression", "sizeof_expression", "bound_expression",
    "binary_expression", "call_expression", "param_assignment", "repetition_expression", "variable",
    "keyword_name",
    "index_range", "basic_data_type", "string_type", "array_type", "pointer_type", "reference_type",
    "typed_literal", "derived_data_type"};

// Named symbols that are tokens rather than rules with children. The split from kNamedNodeTypes is
// for reading only, as both lists go into the same expected set. The spelling has to be the
// grammar's own, "hexidecimal" included, because symbols are found by exact name.
const char *const kNamedTokens[] = {
    "identifier", "integer", "floating_point", "binary", "octal", "hexidecimal", "boolean", "time", "date",
    "time_of_day", "date_and_time", "string", "wstring", "direct_address", "inline_comment",
    "block_comment", "pragma"};

// Anonymous symbols, looked up with the named flag off: "TIME" here and "time" in kNamedTokens are
// different symbols. Unlike the named lists this one is only checked for presence, so a further
// keyword or operator in the grammar goes unnoticed until it is added. "REF=" and "SUPER^" are
// looked up as one symbol each.
const char *const kKeywords[] = {
    "PROGRAM", "END_PROGRAM", "FUNCTION", "END_FUNCTION", "FUNCTION_BLOCK", "EXTENDS",
    "END_FUNCTION_BLOCK", "METHOD", "END_METHOD", "PROPERTY", "END_PROPERTY", "INTERFACE",
    "END_INTERFACE", "CONFIGURATION", "END_CONFIGURATION", "RESOURCE", "ON", "END_RESOURCE", "VAR_CONFIG",
    "END_VAR", "AT", "TYPE", "END_TYPE", "STRUCT", "END_STRUCT", "VAR", "VAR_INPUT", "VAR_OUTPUT",
    "VAR_IN_OUT", "VAR_TEMP", "VAR_GLOBAL", "VAR_ACCESS", "VAR_CONSTANT", "VAR_EXTERNAL", "CONSTANT",
    "RETAIN", "NON_RETAIN", "CALL", "RETURN", "EXIT", "CONTINUE", "GOTO", "ASSERT", "IF", "THEN", "END_IF",
    "ELSIF", "ELSE", "CASE", "OF", "END_CASE", "FOR", "TO", "BY", "DO", "END_FOR", "REPEAT", "UNTIL",
    "END_REPEAT", "WHILE", "END_WHILE", "THIS", "NOT", "ADR", "REF", "SIZEOF", "LOWER_BOUND",
    "UPPER_BOUND", "MOD", "AND", "XOR", "OR", "SUPER", "BOOL", "TIME", "LTIME", "DATE", "TIME_OF_DAY", "TOD",
    "DATE_AND_TIME", "DT", "LDT", "BYTE", "ANY", "STRING", "WSTRING", "ARRAY", "POINTER", "REFERENCE",
    ":", ".", ":=", ";", ",", "(", ")", "..", "[", "]", "^", "+", "-", "**", "*", "/", "<", ">", "<=", ">=",
    "=", "<>", "&", "=>", "#", "REF=", "SUPER^"};

// The first test looks up each of these and also compares the grammar's field count with the
// literal 18, the length of this list. A new field needs both the name here and the number there.
const char *const kFields[] = {
    "base", "by", "condition", "from", "function", "instanceName", "member", "name", "parameter",
    "processor", "programType", "returnType", "scope", "super", "to", "type", "value", "variable"};

// "x := " ... ";" with the tree of the expression in its place.
std::string assigned(const std::string &tree)
{
    // The three closing parentheses end the assignment, the assignment_statement and the
    // source_file, so the argument has to be balanced in itself. assigned("(time)") expects a
    // single statement whose target is a plain name and whose value is a time literal. A second
    // statement or a comment after the first needs its tree written out in full.
    return "(source_file (assignment_statement (assignment (variable base: (identifier)) " + tree + ")))";
}

// How a plain name reads, on either side of an assignment: "x := on;" is assigned(kVar). Index,
// member and call forms have other trees.
const std::string kVar = "(variable base: (identifier))";

// Finds the deepest node, named or anonymous, that covers the byte. Offsets count UTF-8 bytes, not
// characters.
TSNode smallestAt(TSNode root, uint32_t byte)
{
    // The range is one byte long rather than empty, so the node found holds the byte itself and is
    // not a neighbour that merely touches the position.
    return ts_node_descendant_for_byte_range(root, byte, byte + 1);
}

// True when the node or one of its ancestors is an ERROR node. Climbing is needed because a
// character skipped in recovery may lie in an ordinary token below the ERROR node. The parent of
// the root is the null node, which ends the loop.
bool insideError(TSNode node)
{
    for (; !ts_node_is_null(node); node = ts_node_parent(node)) {
        // "ERROR" is the runtime's own type name for skipped text. A token that recovery inserts
        // keeps the type of the expected symbol and does not count here.
        if (std::string(ts_node_type(node)) == "ERROR")
            return true;
    }
    return false;
}

// Returns the sample texts as UTF-8, in file order. A file that cannot be opened gives an empty
// vector and no message here; the caller's check on the number of texts turns that into a failure.
std::vector<std::string> corpus()
{
    // The directory is a macro holding a string literal, joined with the file name at compile
    // time, so the build has to define it.
    QFile f(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/st_corpus.txt"));
    std::vector<std::string> texts;
    if (!f.open(QIODevice::ReadOnly))
        return texts;
    const QString all = QString::fromUtf8(f.readAll());
    // The separator has to fill a line of its own, ended by a bare newline. The file is opened
    // without the text flag, so line ends are not translated: with "\r\n" nothing would split, the
    // whole file would be one text, and the size check in the incremental test would fail.
    for (const QString &t : all.split(QStringLiteral("\n(*----*)\n")))
        texts.push_back(t.toStdString());
    return texts;
}

// GoogleTest makes a new fixture object for each test, so a parser is never shared between tests,
// while one test reuses its parser for all its parses.
class StructuredTextGrammar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests use the parser
        // without checking it again.
        parser = parserFor(tree_sitter_structured_text());
        ASSERT_TRUE(parser);
    }
    std::string tree(const std::string &text) { return treeText(parser.get(), text); }
    ParserHandle parser;
};

} // namespace

// Checks the language tables without parsing anything, in both directions: each listed name must
// be in the grammar, and each visible named symbol of the grammar must be listed.
TEST_F(StructuredTextGrammar, LanguageCarriesTheNamedTypesTokensKeywordsAndFields)
{
    const TSLanguage *language = tree_sitter_structured_text();
    // This is the ABI version of the generated tables, which the runtime has to support before a
    // parser accepts the language. It is not a version of the grammar's contents.
    EXPECT_EQ(ts_language_version(language), 14u);

    std::set<std::string> expectedNamed;
    for (const char *name : kNamedNodeTypes) {
        expectedNamed.insert(name);
        // The lookup answers 0 for an unknown name; 0 is the end-of-input symbol, so no listed
        // name can have it. The final set comparison would also find a missing name, but this line
        // reports it directly.
        EXPECT_NE(ts_language_symbol_for_name(language, name, uint32_t(strlen(name)), true), 0) << name;
    }
    for (const char *name : kNamedTokens) {
        expectedNamed.insert(name);
        EXPECT_NE(ts_language_symbol_for_name(language, name, uint32_t(strlen(name)), true), 0) << name;
    }
    for (const char *name : kKeywords) {
        const TSSymbol symbol = ts_language_symbol_for_name(language, name, uint32_t(strlen(name)), false);
        EXPECT_NE(symbol, 0) << name;
        EXPECT_EQ(ts_language_symbol_type(language, symbol), TSSymbolTypeAnonymous) << name;
    }
    EXPECT_EQ(ts_language_field_count(language), 18u);
    for (const char *name : kFields)
        EXPECT_NE(ts_language_field_id_for_name(language, name, uint32_t(strlen(name))), 0) << name;

    std::set<std::string> visibleNamed;
    // Walks all symbol ids, skipping anonymous and hidden ones. Several ids may carry one name,
    // for instance through aliases, and the set folds them together.
    for (TSSymbol s = 0; s < ts_language_symbol_count(language); ++s) {
        if (ts_language_symbol_type(language, s) == TSSymbolTypeRegular)
            visibleNamed.insert(ts_language_symbol_name(language, s));
    }
    EXPECT_EQ(visibleNamed, expectedNamed);
}

TEST_F(StructuredTextGrammar, EdgeCasesGiveTheirTrees)
{
    // The if_statement is left open here so that a case can still add a child to it. The first
    // case closes it with "))", ending if_statement and source_file; the second puts the missing
    // ";" inside the if_statement first.
    const std::string ifTree = "(if_statement condition: " + kVar + " (assignment_statement (assignment " + kVar
                               + " (integer)))";
    // Operators are anonymous and do not show in the trees, so precedence and associativity are
    // visible only in the nesting. "a - b - c" has the inner binary_expression on the left, "a **
    // b ** c" has it on the right, and "-a ** b" has the unary_expression as the left operand, so
    // the sign binds tighter than the power. Block comments do not nest: in "(* a (* b *) c *)"
    // the comment ends at the first "*)" and the rest becomes an error.
    const struct
    {
        std::string source;
        std::string tree;
    } cases[] = {
        {"IF x THEN y := 1; END_IF;", "(source_file " + ifTree + "))"},
        {"IF x THEN y := 1; END_IF", "(source_file " + ifTree + " (MISSING \";\")))"},
        {"x := a + b * c;", assigned("(binary_expression " + kVar + " (binary_expression " + kVar + " " + kVar + "))")},
        {"x := a - b - c;", assigned("(binary_expression (binary_expression " + kVar + " " + kVar + ") " + kVar + ")")},
        {"x := a ** b ** c;", assigned("(binary_expression " + kVar + " (binary_expression " + kVar + " " + kVar + "))")},
        {"x := -a ** b;", assigned("(binary_expression (unary_expression " + kVar + ") " + kVar + ")")},
        {"x := NOT a AND b;", assigned("(binary_expression (unary_expression " + kVar + ") " + kVar + ")")},
        {"x := a OR b XOR c AND d = e;",
         assigned("(binary_expression " + kVar + " (binary_expression " + kVar + " (binary_expression " + kVar
                  + " (binary_expression " + kVar + " " + kVar + "))))")},
        {"x := -1;", assigned("(unary_expression (integer))")},
        {"CASE n OF -1: y := 1; END_CASE;",
         "(source_file (case_statement condition: " + kVar + " (case_element (case_label (integer)) "
         "(assignment_statement (assignment " + kVar + " (integer))))))"},
        {"(* a (* b *) c *)", "(source_file (block_comment) (ERROR (identifier)))"},
        {"{attribute 'hide'}", "(source_file (pragma))"},
        {"x := T#1h30m; // t", "(source_file (assignment_statement (assignment " + kVar + " (time))) (inline_comment))"},
        {"x := T#1.5s;", assigned("(time)")},
        {"x := TIME#-5ms;", assigned("(time)")},
        {"x := T#1h_30m;", assigned("(time)")},
        // Keywords, type names, prefixes and units in any case, as the compiler reads them.
        {"x := T#5Ms;", assigned("(time)")},
        {"x := t#5s;", assigned("(time)")},
        {"x := time#1H_2m + tod#1:2:3 + d#2024-01-01 + dt#2024-01-01-12:30:00 + date_and_time#2024-01-01-1:2:3;",
         assigned("(binary_expression (binary_expression (binary_expression (binary_expression (time) (time_of_day)) "
                  "(date)) (date_and_time)) (date_and_time))")},
        {"x := int#5 + Dint#1;", assigned("(binary_expression (typed_literal type: (basic_data_type) value: (integer)) "
                                           "(typed_literal type: (basic_data_type) value: (integer)))")},
        // A typed literal's number carries its sign, as the compiler takes it.
        {"x := SINT#-5 + int#+3 - REAL#-1.5;",
         assigned("(binary_expression (binary_expression (typed_literal type: (basic_data_type) value: (integer)) "
                  "(typed_literal type: (basic_data_type) value: (integer))) "
                  "(typed_literal type: (basic_data_type) value: (floating_point)))")},
        {"x := true and not False;", assigned("(binary_expression (boolean) (unary_expression (boolean)))")},
        {"x := D#2024-01-01 + TOD#1:2:3 + DT#2024-01-01-12:30:00.5;",
         assigned("(binary_expression (binary_expression (date) (time_of_day)) (date_and_time))")},
        {"x := 8#17 + 1_000 + 2#1010 + 16#FF + 0x1f + 1.5e-3;",
         assigned("(binary_expression (binary_expression (binary_expression (binary_expression (binary_expression "
                  "(octal) (integer)) (binary)) (hexidecimal)) (hexidecimal)) (floating_point))")},
        {"VAR x, y : INT := 5; END_VAR",
         "(source_file (var_declaration_block (variable_declaration name: (identifier) name: (identifier) "
         "type: (basic_data_type) (variable_initialization (integer)))))"},
        {"VAR CONSTANT c : MyType; s : STRING[10]; p : POINTER TO WORD; END_VAR",
         "(source_file (var_declaration_block (variable_declaration name: (identifier) type: (derived_data_type)) "
         "(variable_declaration name: (identifier) type: (string_type (integer))) "
         "(variable_declaration name: (identifier) type: (pointer_type (basic_data_type)))))"},
        {"x.3 := TRUE;", assigned("(boolean)")},
        {"SUPER^();", "(source_file (call_statement (ERROR)))"},
        {"SUPER^; CALL SUPER^;", "(source_file (call_statement) (call_statement))"},
        {"CASE n OF 16#FF: y := 1; END_CASE;",
         "(source_file (case_statement condition: " + kVar + " (ERROR (integer)) (case_element (case_label "
         "(identifier)) (assignment_statement (assignment " + kVar + " (integer))))))"},
        {"", "(source_file)"},
        {"if x then y := 1; end_if;", "(source_file " + ifTree + "))"},
        {"Var x : Int; End_Var", "(source_file (var_declaration_block (variable_declaration name: (identifier) "
                                 "type: (basic_data_type))))"},
        // A keyword names no variable, in any case: its declaration is a keyword_name the editor's
        // check refuses; where the keyword can stand it is the keyword.
        {"VAR on : BOOL; x, By : INT; END_VAR",
         "(source_file (var_declaration_block (variable_declaration name: (keyword_name) type: (basic_data_type)) "
         "(variable_declaration name: (identifier) name: (keyword_name) type: (basic_data_type))))"},
        {"CONFIGURATION c RESOURCE r ON cpu END_RESOURCE END_CONFIGURATION",
         "(source_file (configuration_declaration name: (identifier) (resource_declaration name: (identifier) "
         "processor: (identifier))))"},
        {"x := on;", assigned(kVar)},
        {"y := foo(a := 1, b => c);",
         assigned("(call_expression function: (identifier) (param_assignment parameter: (identifier) value: "
                  "(integer)) (param_assignment parameter: (identifier) value: " + kVar + "))")},
        {"timers[i](IN := x);",
         "(source_file (call_statement (call_expression function: (identifier) " + kVar
             + " (param_assignment parameter: (identifier) value: " + kVar + "))))"},
    };
    // A mismatch does not stop the loop, so one run reports every case that differs, each with its
    // source.
    for (const auto &c : cases)
        EXPECT_EQ(tree(c.source), c.tree) << c.source;
}

TEST_F(StructuredTextGrammar, TokensCoverTheirTextAndKeywordsStandOnlyWhereValid)
{
    // The case label's integer carries its sign; the bit number is a member without a node.
    TreeHandle t = parseText(parser.get(), "CASE n OF -1: y := 1; END_CASE;");
    // Byte 10 is the minus sign of "CASE n OF -1". An integer node spanning bytes 10 to 12 shows
    // that sign and digit are one token and not a unary_expression around a number.
    TSNode label = smallestAt(ts_tree_root_node(t.get()), 10);
    EXPECT_EQ(std::string(ts_node_type(label)), "integer");
    EXPECT_EQ(ts_node_start_byte(label), 10u);
    EXPECT_EQ(ts_node_end_byte(label), 12u);

    // A TSNode points into its tree, so nodes taken from the earlier tree must not be used once t
    // holds a new one.
    t = parseText(parser.get(), "x.3 := TRUE;");
    // Steps down from source_file through assignment_statement and assignment to the variable, the
    // first named child at each level.
    TSNode variable = ts_node_named_child(ts_node_named_child(ts_node_named_child(ts_tree_root_node(t.get()), 0), 0), 0);
    ASSERT_EQ(std::string(ts_node_type(variable)), "variable");
    // The bit number is part of the variable without a node of its own.
    EXPECT_EQ(ts_node_end_byte(variable), 3u);
    // The only named child is the base identifier; the second child counted on the next line is
    // anonymous.
    EXPECT_EQ(ts_node_named_child_count(variable), 1u);
    EXPECT_EQ(ts_node_child_count(variable), 2u);

    // A string's $ escapes the character after it: $' is an apostrophe of the text.
    t = parseText(parser.get(), "x := 'It$'s';");
    // The literal opens at byte 5 and its last quote is byte 11, so the end is 12. Were $' not an
    // escape, the string would close at byte 9 and end at 10.
    TSNode str = smallestAt(ts_tree_root_node(t.get()), 5);
    EXPECT_EQ(std::string(ts_node_type(str)), "string");
    EXPECT_EQ(ts_node_end_byte(str), 12u);
    // All three literals take four bytes, from 5 to 9. In '$'' the middle quote is text, so ending
    // at 8 would be wrong; in '$$' the first $ uses up the second, which leaves the last quote
    // free to close the string.
    for (const char *text : {"x := '$'';", "x := '$$';", "x := \"$\"\";"}) {
        t = parseText(parser.get(), text);
        str = smallestAt(ts_tree_root_node(t.get()), 5);
        EXPECT_EQ(ts_node_end_byte(str), 9u) << text;
        EXPECT_FALSE(ts_node_has_error(ts_tree_root_node(t.get()))) << text;
    }

    t = parseText(parser.get(), "x := T#5Ms;");
    TSNode time = smallestAt(ts_tree_root_node(t.get()), 5);
    EXPECT_EQ(std::string(ts_node_type(time)), "time");
    // Both the number and the mixed-case unit belong to the token: T is byte 5 and s is byte 9.
    EXPECT_EQ(ts_node_end_byte(time), 10u);

    // The scope field names the VAR keyword; an INT type has no visible child.
    t = parseText(parser.get(), "VAR CONSTANT x, y : INT := 5; END_VAR");
    TSNode block = ts_node_named_child(ts_tree_root_node(t.get()), 0);
    ASSERT_EQ(std::string(ts_node_type(block)), "var_declaration_block");
    // The field lookup takes the length of the name, 5 for "scope" and 4 for "type" below. The VAR
    // keyword is an anonymous node, so it is reached by field and would not turn up among the
    // named children.
    TSNode scope = ts_node_child_by_field_name(block, "scope", 5);
    ASSERT_FALSE(ts_node_is_null(scope));
    EXPECT_EQ(std::string(ts_node_type(scope)), "VAR");
    // VAR and CONSTANT are both anonymous, which makes the declaration the block's first named
    // child.
    TSNode declaration = ts_node_named_child(block, 0);
    TSNode type = ts_node_child_by_field_name(declaration, "type", 4);
    EXPECT_EQ(std::string(ts_node_type(type)), "basic_data_type");
    EXPECT_EQ(ts_node_child_count(type), 0u);
    EXPECT_EQ(ts_node_end_byte(type) - ts_node_start_byte(type), 3u);

    // A word is a keyword only where the keyword can stand.
    EXPECT_EQ(tree("THEN := 1;"), assigned("(integer)"));
}

TEST_F(StructuredTextGrammar, StrayCharactersEndUpInErrorNodesAndTheRootCoversTheText)
{
    // Each text needs at least one stray character outside strings and comments, since an error is
    // expected in all of them. The last one also has non-ASCII characters inside a string and a
    // comment, where they are allowed.
    const std::string texts[] = {
        "x := 1 ! 2;", "x := a ? b;", "@x := 1;", "x := $1;", "x := 1; \xc3\xa4 y := 2;",
        "IF a THEN ! END_IF;", "x := 'ok \xc3\xa4'; (* \xc3\xa4 *) y := \xe2\x82\xac;",
    };
    for (const std::string &text : texts) {
        TreeHandle t = parseText(parser.get(), text);
        TSNode root = ts_tree_root_node(t.get());
        EXPECT_EQ(ts_node_start_byte(root), 0u) << text;
        EXPECT_EQ(ts_node_end_byte(root), text.size()) << text;
        EXPECT_TRUE(ts_node_has_error(root)) << text;
        // A small scan of its own tells where strings and comments lie, independent of the parser
        // under test. Toggling at each apostrophe is enough only while the texts have no $ escapes
        // in strings and no apostrophes in comments.
        bool inString = false, inComment = false;
        for (size_t i = 0; i < text.size(); ++i) {
            // Plain char may be signed, and a byte from 0xC0 up would then be negative and fail
            // the comparison below.
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '\'') {
                inString = !inString;
            }
            if (!inString && text.compare(i, 2, "(*") == 0)
                inComment = true;
            if (inComment && text.compare(i, 2, "*)") == 0)
                inComment = false;
            // From 0xC0 up a byte starts a multi-byte UTF-8 character; continuation bytes are
            // lower, so each such character is checked once, at its first byte. The four ASCII
            // characters count as stray even inside strings and comments, so a new text must not
            // have them there.
            const bool stray = c == '!' || c == '?' || c == '@' || c == '$' || (c >= 0xC0 && !inString && !inComment);
            if (stray) {
                EXPECT_TRUE(insideError(smallestAt(root, uint32_t(i)))) << text << " at " << i;
            }
        }
    }
}

// Applies small edits to each text and parses the result twice, once with the edited old tree and
// once from nothing. Both must cover the whole text and agree on whether it has errors.
TEST_F(StructuredTextGrammar, IncrementalReparseAfterRandomEditsMatchesAFreshParse)
{
    std::vector<std::string> texts = corpus();
    ASSERT_GT(texts.size(), 50u);
    texts.push_back("PROGRAM Main\nVAR x, y : INT := 5; END_VAR\nIF x > 1 THEN\n  y := 2;\nELSE\n  CASE y OF\n"
                    "  -1: x := 0;\n  1..3, 5: x := 1; y := 2;\n  END_CASE;\nEND_IF;\nEND_PROGRAM\n");
    // Several pieces open something without closing it, such as "(*", the apostrophe and "IF a
    // THEN ", so a short edit can change the reading of everything after it.
    const std::string pieces[] = {";", " ", "x", "1", "(", ")", ":=", "END_IF;", "IF a THEN ", "(*", "*)", "'", "-",
                                  "\n", "CASE", "..", "#"};
    // With a fixed seed, and plain remainders in place of library distributions, the same edits
    // come up in each run. A text added to the corpus shifts the numbers drawn for the texts after
    // it.
    std::mt19937 random(23);
    int edits = 0;
    int differentRecoveries = 0;
    // Row and column count from zero, and the column is in bytes, as the runtime expects. In
    // "a\nbc" byte 3 is row 1, column 1. The byte may equal the text's length, which gives the
    // position after the last character.
    auto pointAt = [](const std::string &s, uint32_t byte) {
        TSPoint p{0, 0};
        for (uint32_t i = 0; i < byte; ++i) {
            if (s[i] == '\n') {
                ++p.row;
                p.column = 0;
            } else {
                ++p.column;
            }
        }
        return p;
    };
    for (const std::string &original : texts) {
        TreeHandle tree = parseText(parser.get(), original);
        for (int round = 0; round < 4; ++round, ++edits) {
            std::string text = original;
            // The start may equal the text's size, which makes the edit an append; adding 1 also
            // keeps the remainder defined for an empty text. Up to three bytes are removed,
            // limited to what is left after the start.
            const uint32_t start = uint32_t(random() % (text.size() + 1));
            const uint32_t removed = std::min<uint32_t>(uint32_t(random() % 4), uint32_t(text.size() - start));
            // About one edit in three inserts nothing. If it removes nothing either, the text
            // stays as it was and the two parses must still agree.
            const std::string inserted = random() % 3 == 0 ? std::string() : pieces[random() % std::size(pieces)];
            TSInputEdit edit;
            edit.start_byte = start;
            edit.old_end_byte = start + removed;
            // Both old points have to be taken before the replacement and the new end point after
            // it, as each is counted in the text it belongs to. With start 5, two bytes removed
            // and "IF a THEN " inserted, the old end is 7 and the new end 15.
            edit.start_point = pointAt(text, start);
            edit.old_end_point = pointAt(text, start + removed);
            text.replace(start, removed, inserted);
            edit.new_end_byte = start + uint32_t(inserted.size());
            edit.new_end_point = pointAt(text, edit.new_end_byte);
            // Each round starts again from the original text, so the edit goes to a copy and the
            // original's tree stays as parsed.
            TreeHandle edited(ts_tree_copy(tree.get()));
            // The old tree must be told of the edit before it is handed to the parser; otherwise
            // its nodes would be reused at positions that no longer match the text.
            ts_tree_edit(edited.get(), &edit);
            TreeHandle reparsed = parseText(parser.get(), text, edited.get());
            TreeHandle fresh = parseText(parser.get(), text);
            TSNode again = ts_tree_root_node(reparsed.get());
            TSNode once = ts_tree_root_node(fresh.get());
            EXPECT_EQ(ts_node_end_byte(again), text.size()) << "text: " << text;
            EXPECT_EQ(ts_node_has_error(again), ts_node_has_error(once)) << "text: " << text;
            // The runtime's error recovery may settle on another reading of equal cost when
            // it has old subtrees at hand; where the text parses cleanly the trees are equal.
            if (!ts_node_has_error(once))
                EXPECT_EQ(nodeText(again), nodeText(once)) << "text: " << text;
            else if (nodeText(again) != nodeText(once))
                ++differentRecoveries;
        }
    }
    // Guards against a run that tests too little. The size check above leaves at least 51 texts,
    // one more is added, and four rounds each make 208 edits.
    EXPECT_GT(edits, 200);
    // The allowance covers the whole run, not each text, and applies only to texts with errors.
    EXPECT_LE(differentRecoveries, 2);
}
