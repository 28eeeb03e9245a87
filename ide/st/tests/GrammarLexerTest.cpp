#include <st/STErrorListener.h>
#include <st/grammar/STParseSession.h>
#include <st/grammar/StScanner.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <random>
#include <string>
#include <vector>

namespace {

// Renders the whole token stream, hidden tokens included, as "NAME" or "NAME:text".
QString lexText(const QString &text, QStringList *errors = nullptr)
{
    STErrorListener listener("lex", 0);
    STParseSession session(text, &listener);
    session.tokens().fill();
    QStringList parts;
    const antlr4::dfa::Vocabulary &vocabulary = session.lexer().getVocabulary();
    for (antlr4::Token *token : session.tokens().getTokens()) {
        if (token->getType() == antlr4::Token::EOF)
            continue;
        parts << QString::fromStdString(vocabulary.getSymbolicName(token->getType())) + ":"
                     + QString::fromStdString(token->getText());
    }
    if (errors)
        *errors = listener.syntaxErrors;
    return parts.join(' ');
}

struct LexCase {
    const char *name;
    const char *input;
    const char *tokens;
};

class LexerTokens : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexerTokens, ProduceTheExpectedStream)
{
    const LexCase &c = GetParam();
    EXPECT_EQ(lexText(QString::fromUtf8(c.input)).toStdString(), c.tokens);
}

INSTANTIATE_TEST_SUITE_P(Lexer, LexerTokens, ::testing::Values(
    LexCase{"keywords_any_case", "If if IF end_if End_If", "IF:If IF:if IF:IF END_IF:end_if END_IF:End_If"},
    LexCase{"keyword_prefix_is_id", "IFX END_IFA", "ID:IFX ID:END_IFA"},
    LexCase{"ref_assign_case_sensitive", "REF= ref= REF =", "REF_ASSIGN:REF= ID:ref EQ:= ID:REF EQ:="},
    LexCase{"hex_literals", "16#FF_FF 16#_1 0x1f", "HEX_LITERAL:16#FF_FF HEX_LITERAL:16#_1 HEX_LITERAL:0x1f"},
    LexCase{"upper_x_is_not_hex", "0X1F", "INT_LITERAL:0 ID:X1F"},
    LexCase{"hash_alone", "16#", "INT_LITERAL:16 HASH:#"},
    LexCase{"binary_and_octal", "2#1010_0101 8#17 8#7_7 8#8",
            "BINARY_LITERAL:2#1010_0101 OCTAL_LITERAL:8#17 OCTAL_LITERAL:8#7_7 INT_LITERAL:8 HASH:# INT_LITERAL:8"},
    LexCase{"no_decimal_separator", "1_000", "INT_LITERAL:1 ID:_000"},
    LexCase{"reals", "1.5 1.5e-3 1E3 1.e5 .5E2",
            "REAL_LITERAL:1.5 REAL_LITERAL:1.5e-3 REAL_LITERAL:1E3 REAL_LITERAL:1.e5 REAL_LITERAL:.5E2"},
    LexCase{"not_reals", ".5 1.", "DOT:. INT_LITERAL:5 INT_LITERAL:1 DOT:."},
    LexCase{"range", "1..10", "INT_LITERAL:1 DOTDOT:.. INT_LITERAL:10"},
    LexCase{"times", "T#1h30m t#1H_30M TIME#-1.5s T#100ms T#5us T#10ns",
            "TIME_LITERAL:T#1h30m TIME_LITERAL:t#1H_30M TIME_LITERAL:TIME#-1.5s TIME_LITERAL:T#100ms "
            "TIME_LITERAL:T#5us TIME_LITERAL:T#10ns"},
    LexCase{"time_without_unit", "T#5", "ID:T HASH:# INT_LITERAL:5"},
    LexCase{"ltime_is_no_time_literal", "LTIME#5s", "LTIME_TYPE:LTIME HASH:# INT_LITERAL:5 ID:s"},
    LexCase{"dates", "D#2024-01-31 D#2024-1-31",
            "DATE_LITERAL:D#2024-01-31 ID:D HASH:# INT_LITERAL:2024 MINUS:- INT_LITERAL:1 MINUS:- INT_LITERAL:31"},
    LexCase{"times_of_day", "TOD#08:30:00.250 TIME_OF_DAY#23:59:59",
            "TIME_OF_DAY_LITERAL:TOD#08:30:00.250 TIME_OF_DAY_LITERAL:TIME_OF_DAY#23:59:59"},
    LexCase{"dates_and_times", "DT#2024-01-31-08:30:00 DATE_AND_TIME#2024-01-31-08:30:00.5",
            "DATE_AND_TIME_LITERAL:DT#2024-01-31-08:30:00 DATE_AND_TIME_LITERAL:DATE_AND_TIME#2024-01-31-08:30:00.5"},
    LexCase{"strings", "'It$'s' '$41$N' \"a$\"b\"",
            "STRING_LITERAL:'It$'s' STRING_LITERAL:'$41$N' WSTRING_LITERAL:\"a$\"b\""},
    LexCase{"string_spans_lines", "'a\nb'", "STRING_LITERAL:'a\nb'"},
    LexCase{"addresses", "%IX0.7 %QW10 %MD100 %M100 %D1234 %X17 %Y7",
            "ADDRESS:%IX0.7 ADDRESS:%QW10 ADDRESS:%MD100 ADDRESS:%M100 ADDRESS:%D1234 ADDRESS:%X17 ADDRESS:%Y7"},
    LexCase{"address_cut_at_four_digits", "%D12345", "ADDRESS:%D1234 INT_LITERAL:5"},
    LexCase{"conversions", "INT_TO_REAL dword_to_bool TIME_OF_DAY_TO_DINT INT_TO_REAL2 BYTE_TO_CHAR",
            "ANY_TO_ANY_FUNC:INT_TO_REAL ANY_TO_ANY_FUNC:dword_to_bool ANY_TO_ANY_FUNC:TIME_OF_DAY_TO_DINT "
            "ID:INT_TO_REAL2 ID:BYTE_TO_CHAR"},
    LexCase{"bools_and_types", "TRUE false LDT DT", "BOOL_LITERAL:TRUE BOOL_LITERAL:false LTD_TYPE:LDT DT_TYPE:DT"},
    LexCase{"comments_hidden", "a // x\n(* a (* b *) c *)",
            "ID:a LINE_COMMENT:// x BLOCK_COMMENT:(* a (* b *) ID:c MUL:* RPAREN:)"},
    LexCase{"empty_block_comment", "(**)", "BLOCK_COMMENT:(**)"},
    LexCase{"open_comment", "(* open", "LPAREN:( MUL:* ID:open"},
    LexCase{"two_char_operators", ":= <= >= <> => ** ..",
            "ASSIGN::= LTE:<= GTE:>= NEQ:<> ARROW:=> POWER:** DOTDOT:.."},
    LexCase{"empty_input", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The token numbers are a contract with every caller that tests tokens by number.
TEST(LexerVocabulary, TokenNumbersAndNamesAreFixed)
{
    const QStringList expected = QString(
        "ASSIGN REF_ASSIGN COLON SEMI COMMA LPAREN RPAREN LBRACK RBRACK DEREF EQ NEQ LT GT LTE GTE PLUS MINUS "
        "MUL DIV DOTDOT DOT HASH ARROW POWER PROGRAM END_PROGRAM FUNCTION END_FUNCTION FUNCTION_BLOCK "
        "END_FUNCTION_BLOCK TYPE END_TYPE ENUM STRUCT END_STRUCT ARRAY OF VAR VAR_INPUT VAR_OUTPUT VAR_IN_OUT "
        "VAR_TEMP VAR_GLOBAL VAR_EXTERNAL VAR_ACCESS VAR_CONSTANT CONSTANT END_VAR IF THEN ELSIF ELSE END_IF CASE "
        "END_CASE FOR TO BY DO END_FOR WHILE END_WHILE REPEAT UNTIL END_REPEAT CALL EXIT CONTINUE RETURN GOTO "
        "ASSERT POINTER REFERENCE ADR MOD AND OR XOR NOT RETAIN NON_RETAIN CONFIGURATION END_CONFIGURATION "
        "RESOURCE END_RESOURCE VAR_CONFIG INTERFACE END_INTERFACE EXTENDS METHOD END_METHOD PROPERTY END_PROPERTY "
        "THIS SUPER AT ON SIZEOF LOWER_BOUND UPPER_BOUND ANY_TO_ANY_FUNC BOOL_TYPE SINT_TYPE USINT_TYPE INT_TYPE "
        "UINT_TYPE DINT_TYPE UDINT_TYPE LINT_TYPE ULINT_TYPE REAL_TYPE LREAL_TYPE TIME_TYPE LTIME_TYPE DATE_TYPE "
        "TIME_OF_DAY_TYPE DT_TYPE LTD_TYPE TOD_TYPE STRING_TYPE WSTRING_TYPE BYTE_TYPE WORD_TYPE DWORD_TYPE "
        "LWORD_TYPE ANY_TYPE BOOL_LITERAL REAL_LITERAL INT_LITERAL HEX_LITERAL BINARY_LITERAL OCTAL_LITERAL "
        "OCTAL_ADDRESS DECIMAL_ADDRESS STRING_LITERAL WSTRING_LITERAL TIME_LITERAL DATE_LITERAL TIME_OF_DAY_LITERAL "
        "DATE_AND_TIME_LITERAL ADDRESS ID WS LINE_COMMENT BLOCK_COMMENT").split(' ');
    ASSERT_EQ(expected.size(), 146);

    STParseSession session("");
    const antlr4::dfa::Vocabulary &vocabulary = session.parser().getVocabulary();
    EXPECT_EQ(vocabulary.getMaxTokenType(), 146u);
    for (int type = 1; type <= 146; ++type) {
        EXPECT_EQ(QString::fromStdString(vocabulary.getSymbolicName(size_t(type))), expected.at(type - 1))
            << "token type " << type;
        const bool hasLiteral = !vocabulary.getLiteralName(size_t(type)).empty();
        EXPECT_EQ(hasLiteral, type <= 25) << "token type " << type;
    }
    EXPECT_EQ(vocabulary.getDisplayName(STLexer::ASSIGN), "':='");
    EXPECT_EQ(vocabulary.getDisplayName(STLexer::REF_ASSIGN), "'REF='");
    EXPECT_EQ(vocabulary.getDisplayName(STLexer::END_VAR), "END_VAR");
    EXPECT_EQ(session.lexer().getRuleNames().size(), 178u);
    EXPECT_EQ(session.lexer().getGrammarFileName(), "ST.g4");
    EXPECT_EQ(session.parser().getRuleNames().size(), 78u);
}

// Characters that start no token are reported to the caller's listener, not dropped silently.
TEST(LexerErrors, StrayCharactersReachTheCallersListener)
{
    QStringList errors;
    EXPECT_EQ(lexText("a ? b", &errors).toStdString(), "ID:a ID:b");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).toStdString(), "Error: Other error lex:  Variable Edit line:0 :2 token recognition error at: '?'");

    EXPECT_EQ(lexText("{ attribute }", &errors).toStdString(), "ID:attribute");
    EXPECT_EQ(errors.size(), 2);

    EXPECT_EQ(lexText("%X8", &errors).toStdString(), "");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.at(0).endsWith("'%X8'")) << errors.at(0).toStdString();

    EXPECT_EQ(lexText("%ix0", &errors).toStdString(), "ID:x0");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.at(0).endsWith("'%i'")) << errors.at(0).toStdString();

    EXPECT_EQ(lexText("x := 'open", &errors).toStdString(), "ID:x ASSIGN::=");
    EXPECT_EQ(errors.size(), 1);
}

} // namespace

namespace {

// Every token field the parser, its error messages and the generator read, one line a token.
std::vector<std::string> tokenLines(antlr4::CommonTokenStream &stream)
{
    stream.fill();
    std::vector<std::string> lines;
    for (antlr4::Token *t : stream.getTokens()) {
        lines.push_back(std::to_string(t->getType()) + " ch" + std::to_string(t->getChannel()) + " "
                        + std::to_string(t->getStartIndex()) + "-" + std::to_string(t->getStopIndex()) + " "
                        + std::to_string(t->getLine()) + ":" + std::to_string(t->getCharPositionInLine()) + " #"
                        + std::to_string(t->getTokenIndex()) + " [" + t->getText() + "]");
    }
    return lines;
}

std::vector<std::string> generatedLexerTokens(const std::string &text)
{
    antlr4::ANTLRInputStream input(text);
    STLexer lexer(&input);
    lexer.removeErrorListeners();
    antlr4::CommonTokenStream stream(&lexer);
    return tokenLines(stream);
}

std::vector<std::string> scannedTokens(const std::string &text, bool *scanned)
{
    antlr4::ANTLRInputStream input(text);
    ScannedLexer lexer(&input);
    lexer.removeErrorListeners();
    *scanned = lexer.scan(text);
    antlr4::CommonTokenStream stream(&lexer);
    return tokenLines(stream);
}

} // namespace

// The quick scan takes everyday text and leaves the rest to the generated lexer; the tokens are
// the generated lexer's either way.
TEST(LexerQuickScan, GivesTheGeneratedLexersTokens)
{
    const struct {
        const char *text;
        bool scanned;
    } cases[] = {
        {"a := b + 1 * c;\nIF a >= 10 THEN b := b - 1; ELSIF a <> 5 THEN b := 0; END_IF;", true},
        {"FOR i := 9 TO 0 BY -1 DO\r\n  k[i] := i ** 2 / 3 MOD 4;\r\nEND_FOR;", true},
        {"CASE c OF 0..9: d := INT_TO_DINT(c); ELSE d := 0; END_CASE; r := 1.5 * 0.25;", true},
        {"x := (a < b) OR (c <> 2) AND NOT y XOR TRUE; p^.m := q => r; s := 'it''s'; w := \"w\";", true},
        {"skip1:\n\tGOTO skip1; // to the end\n(* a (* b *) c *) a.b[1, 2] := 0;\n", true},
        {"1. 1.a 0..1 0X1F 1_000 REF = ref= _x9 ", true},
        {"", true},
        {"\n\n  \t", true},
        {"t := T#5s;", false},
        {"h := 16#FF;", false},
        {"r := 1E3;", false},
        {"r := 1.5e-3;", false},
        {"r := 1.E5;", false},
        {"r := .5;", false},
        {"h := 0x1F;", false},
        {"s := 'a$'b';", false},
        {"s := 'open", false},
        {"(* open", false},
        {"x AT %D0", false},
        {"a ? b", false},
        {"p REF= q;", false},
        {"s := '\xc3\xa9';", false},
        {"a\fb", false},
        {"x := INT#5;", false},
    };
    for (const auto &c : cases) {
        bool scanned = false;
        EXPECT_EQ(scannedTokens(c.text, &scanned), generatedLexerTokens(c.text)) << c.text;
        EXPECT_EQ(scanned, c.scanned) << c.text;
    }
}

// A reset lexer reads its input from the start again, as the generated lexer does.
TEST(LexerQuickScan, ReadsTheTextAgainAfterAReset)
{
    const std::string text = "a := b + 1;\nc := a;";
    antlr4::ANTLRInputStream input(text);
    ScannedLexer lexer(&input);
    lexer.removeErrorListeners();
    ASSERT_TRUE(lexer.scan(text));
    {
        antlr4::CommonTokenStream first(&lexer);
        first.fill();
    }
    lexer.reset();
    antlr4::CommonTokenStream again(&lexer);
    EXPECT_EQ(tokenLines(again), generatedLexerTokens(text));
}

// Random runs of token fragments, glued with and without space: the two lexers never differ.
TEST(LexerQuickScan, AgreesWithTheGeneratedLexerOnRandomText)
{
    const char *const fragments[] = {
        "a", "IF", "if", "End_If", "INT_TO_REAL", "int_to_real2", "TRUE", "REF", "ref", "T", "_", "x1", "E",
        "e5", "0", "1", "12", "007", "1.5", "1.", ".", "..", ".5", "x", "0x", "1e", ":", "=", ":=", "<", ">",
        "<>", "<=", ">=", "=>", "*", "**", "/", "//c", "(", ")", "(*", "*)", "[", "]", "^", "+", "-", ";", ",",
        "'s'", "'", "\"w\"", "\"", "$", "#", "%", "%D1", "?", "\n", "\r\n", "\t", " ", "REF=", "16#F", "\f",
        "\xc3\xa9",
    };
    const char *const glue[] = {"", " ", "\n", "\r\n", "\t"};
    std::mt19937 random(17);
    int scannedCount = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        const int count = 1 + int(random() % 12);
        for (int k = 0; k < count; ++k) {
            text += fragments[random() % (sizeof fragments / sizeof *fragments)];
            text += glue[random() % (sizeof glue / sizeof *glue)];
        }
        bool scanned = false;
        const std::vector<std::string> quick = scannedTokens(text, &scanned);
        ASSERT_EQ(quick, generatedLexerTokens(text)) << "text: [" << text << "]";
        scannedCount += scanned ? 1 : 0;
    }
    // Both paths ran often.
    EXPECT_GT(scannedCount, 300);
    EXPECT_LT(scannedCount, 2700);
}

// A session reads its text as the generated lexer reads the text's UTF-8: plain ASCII, other
// characters (also beyond the basic plane), and a byte order mark, which the runtime drops.
TEST(SessionTokens, AreThoseOfTheTextsUtf8)
{
    const char *const texts[] = {
        "a := b + 1; // plain",
        "s := '\xc3\xa9t\xc3\xa9'; x := 1;",
        "(* \xe6\xb8\xa9\xe5\xba\xa6 \xf0\x9f\x94\xa5 *) y := x;\r\nz := 'a$'b';",
        "\xef\xbb\xbf" "a := 1;",
        "\xef\xbb\xbf",
        "x := \xc3\xa9;",
    };
    for (const char *text : texts) {
        STParseSession session(QString::fromUtf8(text));
        EXPECT_EQ(tokenLines(session.tokens()), generatedLexerTokens(text)) << text;
    }
}
