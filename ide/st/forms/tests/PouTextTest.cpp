/*
 * Checks the helpers that compare, split, search and syntax-check the text of program units. The
 * diff and split tests run tables of input and expected output, and print the input when a row
 * fails. The other tests call the helpers directly with short texts whose positions and line
 * numbers can be counted by hand. The tests share no state, so they can run in any order.
 */
#include <st/forms/PouText.h>

#include <gtest/gtest.h>

namespace {

// A diff line starts with two blanks when kept, "- " when removed and "+ " when added. An empty
// diff means equal lines, whichever of CR, LF or CRLF ends them.
struct DiffCase
{
    const char *oldText;
    const char *newText;
    const char *diff;
};

TEST(PouText, TextDiffMarksKeptRemovedAndAddedLines)
{
    const DiffCase cases[] = {
        {"a\nb", "a\nc", "  a\n- b\n+ c"},
        {"a\r\nb", "a\nb", ""},
        {"", "x\ny", "- \n+ x\n+ y"},
        {"x\ny\nz", "x\nz", "  x\n- y\n  z"},
        {"a\rb", "a\nb", ""},
    };
    for (const DiffCase &c : cases)
        EXPECT_EQ(textDiff(QString::fromUtf8(c.oldText), QString::fromUtf8(c.newText)), QString::fromUtf8(c.diff))
            << c.oldText << " -> " << c.newText;
    // An empty list has no lines, so nothing is removed, whereas the empty text in the table
    // counts as one empty line and yields "- ".
    EXPECT_EQ(lineDiff({}, {QStringLiteral("x"), QStringLiteral("y")}), QStringLiteral("+ x\n+ y"));
    EXPECT_EQ(lineDiff({}, {}), QString());
}

TEST(PouText, LargeDiffsCompareByPositionAndSkipEqualEmptyLines)
{
    QStringList oldLines;
    for (int i = 0; i < 2001; ++i)
        oldLines << QString();
    QStringList newLines = oldLines;
    oldLines[5] = QStringLiteral("a");
    newLines[5] = QStringLiteral("b");
    newLines[7] = QStringLiteral("c");
    // Index 5 gives both a removal and an addition. At index 7 the old line is empty, so only "+
    // c" appears, without a bare "- ".
    EXPECT_EQ(lineDiff(oldLines, newLines), QStringLiteral("- a\n+ b\n+ c"));
}

// Without a closed VAR section ok is false and the body is the whole text, header included. After
// one closed section, a later unclosed VAR stays in the body and ok is true.
struct SplitCase
{
    const char *text;
    const char *endKeyword;
    const char *declarations;
    const char *body;
    bool ok;
};

TEST(PouText, SplitPouTextSeparatesSectionsFromTheBody)
{
    const SplitCase cases[] = {
        {"PROGRAM P\nVAR\n a : INT;\nEND_VAR\n x := 1;\nEND_PROGRAM", "END_PROGRAM", "VAR\n a : INT;\nEND_VAR",
         "x := 1;", true},
        {"FUNCTION_BLOCK F\nVAR_INPUT a : INT; END_VAR\nvar_output b : INT; END_VAR\nb := a;\nEND_FUNCTION_BLOCK",
         "END_FUNCTION_BLOCK", "VAR_INPUT a : INT; END_VAR\nvar_output b : INT; END_VAR", "b := a;", true},
        {"PROGRAM P\nx := 1;\nEND_PROGRAM", "END_PROGRAM", "", "PROGRAM P\nx := 1;\nEND_PROGRAM", false},
        {"PROGRAM P\nVAR a : INT; END_VAR\nVAR b : INT;\nx := 1;", "END_PROGRAM", "VAR a : INT; END_VAR", "VAR b : INT;\nx := 1;",
         true},
        {"", "END_PROGRAM", "", "", false},
        // Text before a section moves to the body.
        {"FUNCTION_BLOCK F\n// note\nVAR\n a : INT;\nEND_VAR\na := 1;\nEND_FUNCTION_BLOCK", "END_FUNCTION_BLOCK",
         "VAR\n a : INT;\nEND_VAR", "// note\n\na := 1;", true},
    };
    for (const SplitCase &c : cases) {
        QString declarations, body;
        bool ok = false;
        splitPouText(QString::fromUtf8(c.text), QString::fromUtf8(c.endKeyword), &declarations, &body, &ok);
        EXPECT_EQ(declarations, QString::fromUtf8(c.declarations)) << c.text;
        EXPECT_EQ(body, QString::fromUtf8(c.body)) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(PouText, HeaderAndFunctionKeywords)
{
    EXPECT_EQ(pouHeaderEnd(QStringLiteral("x := 1;")), 0);
    // The result is the index just past the header's line break: 14 + 1 + 3 + 1 = 19, where x
    // stands.
    EXPECT_EQ(pouHeaderEnd(QStringLiteral("FUNCTION_BLOCK FB1\nx")), 19);
    EXPECT_EQ(pouHeaderEnd(QStringLiteral("program P")), 9);
    // FUNCTION inside the two longer keywords must not match; the separate word starts at 17 + 18
    // + 1 = 36.
    EXPECT_EQ(findFunctionKeyword(QStringLiteral("FUNCTION_BLOCK A END_FUNCTION_BLOCK FUNCTION F")), 36);
    EXPECT_EQ(findFunctionKeyword(QStringLiteral("FUNCTION _BLOCK")), -1);
    EXPECT_EQ(findEndFunctionKeyword(QStringLiteral("END_FUNCTION_BLOCK end_function"), 0), 19);
}

TEST(PouText, SyntaxCheckReportsErrorsByPartAndIgnoresWarnings)
{
    const PouSyntaxCheck body =
        checkPouSyntax(3, QString(), QStringLiteral("x := 1;\ny := 2;\nz := := 3;\n"), QStringLiteral("PLC1/FB1"));
    ASSERT_FALSE(body.ok);
    ASSERT_EQ(body.buildMessageTexts.size(), 1) << body.buildMessageTexts.join('\n').toStdString();
    EXPECT_TRUE(body.buildMessageTexts.first().startsWith(QStringLiteral("Error: Syntax error PLC1/FB1: Program Edit line:3 :")))
        << body.buildMessageTexts.first().toStdString();
    EXPECT_EQ(body.diagnostics.front().section, QStringLiteral("body"));

    const PouSyntaxCheck vars = checkPouSyntax(3, QStringLiteral("VAR\n a : ;\nEND_VAR"), QStringLiteral("a := 1;"),
                                               QStringLiteral("PLC1/FB1"));
    ASSERT_FALSE(vars.ok);
    EXPECT_TRUE(vars.buildMessageTexts.first().contains(QStringLiteral(" Variable Edit line:2 :")))
        << vars.buildMessageTexts.first().toStdString();

    EXPECT_TRUE(checkPouSyntax(3, QStringLiteral("VAR\n a : INT;\nEND_VAR"), QStringLiteral("a := 1;"), QString()).ok);
    EXPECT_TRUE(checkPouSource(3, QString()).ok);
}

} // namespace
