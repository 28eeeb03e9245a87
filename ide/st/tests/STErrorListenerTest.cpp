/*
 * Tests the wording and the line numbers of the messages STErrorListener collects. errorsOf parses
 * one text with a fresh listener and returns its list, and the tests compare messages with the
 * exact text or with the part that holds the position. Both the long form and the short form of
 * diagnosticsMode are covered.
 */
#include <st/STErrorListener.h>
#include <st/grammar/STParseSession.h>

#include <gtest/gtest.h>

namespace {

enum class Entry { Code, Program };

QStringList errorsOf(const QString &text, Entry entry = Entry::Code, int lineOffset = 0, bool diagnostics = false)
{
    STErrorListener listener("Main", lineOffset);
    // Set before the session is built, because a session reads its tokens ahead of parsing and the
    // lexer reports to this listener too.
    listener.diagnosticsMode = diagnostics;
    STParseSession session(text, &listener);
    if (entry == Entry::Code)
        session.parser().codeSectionStrict();
    else
        session.parser().program();
    return listener.syntaxErrors;
}

struct ListenerCase {
    const char *name;
    const char *text;
    Entry entry;
    const char *line;
};

class ListenerWording : public ::testing::TestWithParam<ListenerCase> {};

TEST_P(ListenerWording, GivesTheProgrammersLine)
{
    const ListenerCase &c = GetParam();
    const QStringList errors = errorsOf(QString::fromUtf8(c.text), c.entry);
    // first() needs an element, so an empty list has to end the test here.
    ASSERT_FALSE(errors.isEmpty());
    // Only the first message is compared, as recovery may add more after it.
    EXPECT_EQ(errors.first().toStdString(), c.line);
}

// Most texts begin with a line feed because, with offset 0, the first line counts as declarations
// and the code starts on the second. Columns count from 0: in the FOR case 44 characters stand
// before the THEN. The mistake lies behind the inner END_IF, yet the message names the FOR loop
// around it.
INSTANTIATE_TEST_SUITE_P(Listener, ListenerWording, ::testing::Values(
    // The outermost known construct names the place; the expected set follows.
    ListenerCase{"outermost_construct_wins",
                 "\nFOR i := 1 TO 2 DO IF a THEN b := 1; END_IF THEN END_FOR;", Entry::Code,
                 "Error: Syntax error Main:  Program Edit line:1 :44 'THEN': In FOR loop. "
                 "Unexpected token 'THEN'. Expected: ';'"},
    ListenerCase{"end_of_input_has_no_token", "\nx := 1", Entry::Code,
                 "Error: Other error Main:  Program Edit line:1 :6 In assignment statement. Missing ;. Expected: ';'"},
    ListenerCase{"many_expected_tokens_cut_at_six", "\nx := ;", Entry::Code,
                 "Error: Syntax error Main:  Program Edit line:1 :5 ';': In assignment statement. Unexpected token ';'. "
                 "Expected: '(', '[', '+', '-', ADR, NOT, ..."},
    ListenerCase{"typed_literal_hint", "\nx := int#(a+b);", Entry::Code,
                 "Error: Syntax error Main:  Program Edit line:1 :9 '(': In typed literal (INT#), '(' is not allowed "
                 "after '#'. TYPE# accepts only a constant or identifier (e.g. INT#16#ABCD). To convert an expression, "
                 "use a *_TO_* function (e.g. DINT_TO_INT(...))."},
    ListenerCase{"missing_identifier", "PROGRAM VAR END_VAR END_PROGRAM", Entry::Program,
                 "Error: Syntax error Main:  Variable Edit line:0 :8 'VAR': Missing identifier. Expected: identifier"},
    ListenerCase{"stray_character_from_the_lexer", "\nx := 1 ? 2;", Entry::Code,
                 "Error: Other error Main:  Program Edit line:1 :7 token recognition error at: '?'"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ListenerLines, OffsetSplitsDeclarationAndCodeLines)
{
    // ANTLR line 6 with offset 5 lies in the declarations, line 8 in the code.
    const QString text = "\n\n\n\n\nx := ;\n\ny := ;";
    // A declaration line is reported as the ANTLR line less one, so 6 becomes 5. For a code line
    // the offset is taken off as well: 8 - 5 - 1 gives 2.
    const QStringList errors = errorsOf(text, Entry::Code, 5);
    ASSERT_GE(errors.size(), 2);
    EXPECT_TRUE(errors.at(0).contains(" Variable Edit line:5 :5")) << errors.at(0).toStdString();
    // last() is used because recovery may leave more than two messages. Column 2 is where :=
    // stands in the last line.
    EXPECT_TRUE(errors.last().contains(" Program Edit line:2 :2")) << errors.last().toStdString();

    const QStringList noOffset = errorsOf("x := ;\n\ny := ;", Entry::Code, 0);
    ASSERT_GE(noOffset.size(), 2);
    EXPECT_TRUE(noOffset.at(0).contains(" Variable Edit line:0 :5")) << noOffset.at(0).toStdString();
    EXPECT_TRUE(noOffset.last().contains(" Program Edit line:2 :2")) << noOffset.last().toStdString();
}

TEST(ListenerLines, DiagnosticsModeUsesTheShortForm)
{
    // The text ends after 24 characters, which is the column reported. At the end of the input
    // there is no token to name, so that part of the message is left out.
    const QStringList errors = errorsOf("\nIF a THEN x := 1; END_IF", Entry::Code, 0, true);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).toStdString(),
              "Syntax error at line 1, column 24: In IF statement. Missing ;. Expected: ';'");
    // With a THEN behind END_IF the message names the token and its column, 25, one past the
    // space.
    const QStringList withToken = errorsOf("\nIF a THEN x := 1; END_IF THEN", Entry::Code, 0, true);
    ASSERT_FALSE(withToken.isEmpty());
    EXPECT_EQ(withToken.at(0).toStdString(),
              "Syntax error at line 1, column 25: unexpected token 'THEN': In IF statement. "
              "Unexpected token 'THEN'. Expected: ';'");
}

} // namespace
