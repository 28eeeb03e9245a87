/*
 * Checks how ST source is split into declaration lines and statement lines. A helper parses each
 * text, lets the purifier walk the parse tree and joins its two line lists with newlines, so a
 * test can compare each half with one string. The purifier is given the same text that is parsed,
 * before the walk. The expected strings show that whole source lines are copied, indentation
 * included.
 */
#include <st/STPurifier.h>

#include <st/STErrorListener.h>
#include <st/grammar/STParseSession.h>

#include <gtest/gtest.h>

namespace {

struct Split
{
    QString declarations;
    QString body;
};

Split purify(const QString &text)
{
    STPurifier purifier;
    purifier.setSource(text);
    STErrorListener listener("Main", 0);
    STParseSession session(text, &listener);
    STParser::StartRuleContext *root = session.parser().startRule();
    // A syntax error fails the test but does not stop it: the tree is still visited and the split
    // still compared.
    EXPECT_TRUE(listener.syntaxErrors.isEmpty()) << listener.syntaxErrors.join('\n').toStdString();
    purifier.visit(root);
    return {purifier.declarationLines().join('\n'), purifier.bodyLines().join('\n')};
}

TEST(STPurifier, CopiesWholeDeclarationsOnceAndTheBodyLines)
{
    const Split split = purify("TYPE Pt : STRUCT\n"
                               "  u : INT;\n"
                               "END_STRUCT END_TYPE;\n"
                               "(* between *)\n"
                               "PROGRAM Main\n"
                               "VAR_INPUT a : INT; b : INT; END_VAR\n"
                               "VAR\n"
                               "  big : ARRAY[0..2] OF INT :=\n"
                               "    [1, 2, 3];\n"
                               "END_VAR\n"
                               "a := b;\n"
                               "IF a > 0 THEN\n"
                               "  b := 1;\n"
                               "END_IF;\n"
                               "END_PROGRAM\n");
    // The line declaring both a and b appears once, and the initial value of big keeps its second
    // line. The comment between the units and the PROGRAM line are in neither half.
    EXPECT_EQ(split.declarations.toStdString(),
              "TYPE Pt : STRUCT\n  u : INT;\nEND_STRUCT END_TYPE;\n"
              "VAR_INPUT a : INT; b : INT; END_VAR\n"
              "VAR\n  big : ARRAY[0..2] OF INT :=\n    [1, 2, 3];\nEND_VAR");
    // The IF statement spans three lines and comes whole; END_PROGRAM is left out.
    EXPECT_EQ(split.body.toStdString(), "a := b;\nIF a > 0 THEN\n  b := 1;\nEND_IF;");
}

TEST(STPurifier, LinesSharedWithKeywordsAndUnitsWithoutStatements)
{
    const Split shared = purify("FUNCTION F : INT\nVAR x : INT; END_VAR x := 1;\nF := x; END_FUNCTION\n");
    EXPECT_EQ(shared.declarations.toStdString(), "VAR x : INT; END_VAR x := 1;");
    // A statement on the END_VAR line comes along; one on the end keyword's line does not.
    EXPECT_EQ(shared.body.toStdString(), "VAR x : INT; END_VAR x := 1;");

    const Split empty = purify("FUNCTION_BLOCK Fb\nVAR_OUTPUT q : BOOL; END_VAR\nEND_FUNCTION_BLOCK\n");
    EXPECT_EQ(empty.declarations.toStdString(), "VAR_OUTPUT q : BOOL; END_VAR");
    // With no statement in the unit, the body joins to an empty string.
    EXPECT_EQ(empty.body.toStdString(), "");
}

} // namespace
