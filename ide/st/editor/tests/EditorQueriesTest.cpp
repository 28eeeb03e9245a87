// Highlighting, folding, statement queries and step targets of the parsing service.
#include <st/editor/TreeSitterParser.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

namespace {

// Each value is a position in the list that formats() returns, so the order here has to follow
// that list. Only the first seven of its nine places are named; a value inserted in the middle
// would make every later name read the wrong format.
enum Format { Keyword, Type, String, Number, Comment, Operator, Identifier };

// "line:column+length=format" for each range, with the format named by its place in formats();
// strings and numbers share one setting, so both read as "literal".
QStringList described(TreeSitterParser &p, const QList<HighlightRange> &ranges)
{
    const QList<QTextCharFormat> formats = p.formats();
    // Runs parallel to Format, one name per place, and the loop bound of 7 below has to match its
    // length. Places 2 and 3 carry the same word because equal formats cannot be told apart
    // afterwards.
    const char *const names[] = {"keyword", "type", "literal", "literal", "comment", "operator", "identifier"};
    QStringList out;
    for (const HighlightRange &r : ranges) {
        // A format equal to none of the seven stays "?", so an unexpected range shows up in the
        // compared list instead of vanishing from it.
        QString name = QStringLiteral("?");
        for (int i = 0; i < 7; ++i) {
            // Formats are compared by value and the first equal place wins: a number's range
            // already matches at place 2, the strings' place.
            if (formats.at(i) == r.format) {
                name = QString::fromLatin1(names[i]);
                break;
            }
        }
        out << QStringLiteral("%1:%2+%3=%4").arg(r.line).arg(r.column).arg(r.length).arg(name);
    }
    return out;
}

QStringList highlighted(TreeSitterParser &p, const QString &text)
{
    // The parse has to come first, because highlightRanges() answers for the text parsed last. Its
    // result is ignored, as only the ranges matter here.
    p.parseDocument(text);
    return described(p, p.highlightRanges());
}

} // namespace

TEST(StHighlighting, FormatsComeFromTheSettings)
{
    TreeSitterParser p;
    const QList<QTextCharFormat> f = p.formats();
    // An ASSERT, because the lines below index up to place 7 and must not run on a shorter list.
    ASSERT_EQ(f.size(), 9);
    EXPECT_EQ(f.at(Keyword).foreground().color(), QColor(0x00, 0x00, 0xff));
    EXPECT_EQ(f.at(Keyword).fontWeight(), 75);
    EXPECT_EQ(f.at(Type).foreground().color(), QColor(0x80, 0x00, 0x80));
    EXPECT_EQ(f.at(String).foreground().color(), QColor(0x09, 0x86, 0x58));
    EXPECT_TRUE(f.at(Comment).fontItalic());
    EXPECT_EQ(f.at(Comment).foreground().color(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(f.at(Operator).foreground().color(), QColor(0x00, 0x00, 0x80));
    EXPECT_EQ(f.at(Identifier).foreground().color(), QColor(0x00, 0x10, 0x80));
    EXPECT_EQ(f.at(7).foreground().color(), QColor(0x00, 0x64, 0x00));
    EXPECT_EQ(f.at(7).fontWeight(), 75);
}

TEST(StHighlighting, RangesOfTokensByKind)
{
    TreeSitterParser p;
    // Lines and columns count from 1: in "IF x > 1" the x stands at column 4 and the operator at
    // 6. The semicolons at columns 21 and 29 get no range.
    const QStringList upper = {"1:1+2=keyword",  "1:4+1=identifier", "1:6+1=operator", "1:8+1=literal",
                               "1:10+4=keyword", "1:15+1=identifier", "1:17+2=operator", "1:20+1=literal",
                               "1:23+6=keyword"};
    EXPECT_EQ(highlighted(p, QStringLiteral("IF x > 1 THEN y := 2; END_IF;")), upper);
    // Lower-case keywords give the same ranges at the same places, so case plays no part in
    // telling a keyword.
    EXPECT_EQ(highlighted(p, QStringLiteral("if x > 1 then y := 2; end_if;")), upper);
    // AND is painted as a keyword but MOD as an operator, although both are words between two
    // operands.
    EXPECT_EQ(highlighted(p, QStringLiteral("x := a AND b MOD c;")),
              QStringList({"1:1+1=identifier", "1:3+2=operator", "1:6+1=identifier", "1:8+3=keyword",
                           "1:12+1=identifier", "1:14+3=operator", "1:18+1=identifier"}));
    // A literal is one range with all its marks: 16#FF has length 5 with its base, and 'a' has
    // length 3 with its quotes. The colons get no range.
    EXPECT_EQ(highlighted(p, QStringLiteral("VAR t : INT := 16#FF; s : STRING := 'a'; END_VAR")),
              QStringList({"1:1+3=keyword", "1:5+1=identifier", "1:9+3=type", "1:13+2=operator",
                           "1:16+5=literal", "1:23+1=identifier", "1:27+6=type", "1:34+2=operator",
                           "1:37+3=literal", "1:42+7=keyword"}));
    // Parentheses and square brackets are painted with the keyword format, each as a range of
    // length 1.
    EXPECT_EQ(highlighted(p, QStringLiteral("f(a[1]);")),
              QStringList({"1:1+1=identifier", "1:2+1=keyword", "1:3+1=identifier", "1:4+1=keyword",
                           "1:5+1=literal", "1:6+1=keyword", "1:7+1=keyword"}));
}

TEST(StHighlighting, MultiRowNodesAndComments)
{
    TreeSitterParser p;
    // A string over several rows becomes one range per row. Each row but the last gets length
    // 1000, which runs past the end of these short rows; the last gets its real length, 3 for ef
    // and the closing quote.
    EXPECT_EQ(highlighted(p, QStringLiteral("x := 1;\ny := 2;\ns := 'ab\ncd\nef';")),
              QStringList({"1:1+1=identifier", "1:3+2=operator", "1:6+1=literal", "2:1+1=identifier",
                           "2:3+2=operator", "2:6+1=literal", "3:1+1=identifier", "3:3+2=operator",
                           "3:6+1000=literal", "4:1+1000=literal", "5:1+3=literal"}));
    // Comments give no highlight ranges at all, and the keywords inside them are not painted as
    // keywords either.
    EXPECT_TRUE(highlighted(p, QStringLiteral("(* a\nIF\nc *)\n// END_IF")).isEmpty());
}

TEST(StHighlighting, UserTypesAfterAColon)
{
    TreeSitterParser p;
    // In row 2 the name after the colon starts at column 13 and is 9 long. INT is left out as a
    // built-in type, while the name after the colon inside the comment in row 5 is reported too.
    p.parseDocument(QStringLiteral("VAR\n  counter : MyCounter;\n  n : INT;\nEND_VAR\n(* c : Other *)"));
    const QList<HighlightRange> r = p.userTypeRanges();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.at(0).line, 2);
    EXPECT_EQ(r.at(0).column, 13);
    EXPECT_EQ(r.at(0).length, 9);
    // The range carries only its position; its format is left at the default.
    EXPECT_EQ(r.at(0).format, QTextCharFormat());
    EXPECT_EQ(r.at(1).line, 5);
    p.parseDocument(QStringLiteral("counter : INT;"));
    EXPECT_TRUE(p.userTypeRanges().isEmpty());
}

TEST(StFolding, RangesFromKeywordPairs)
{
    const struct
    {
        const char *text;
        // First and last line of each fold, in the order the blocks close, so an inner block comes
        // before its outer one: in the first case WHILE spans 4 to 6 and IF 3 to 7. A surplus
        // END_FOR is skipped without closing the IF, UNTIL alone does not end a REPEAT, and a
        // block never closed gives no fold.
        QList<QPair<int, int>> ranges;
    } cases[] = {
        {"x := 1;\ny := 2;\nIF a THEN\nWHILE x DO\nx := 0;\nEND_WHILE;\nEND_IF;", {{4, 6}, {3, 7}}},
        // A block opened and closed on one line folds nothing and leaves the outer pair intact.
        {"IF a THEN\nIF b THEN c := 1; END_IF;\nd := 1;\nEND_IF;", {{1, 4}}},
        {"IF a THEN\nFOR i := 1 TO 2 DO\nEND_FOR;\nEND_FOR;\nEND_IF;", {{2, 3}, {1, 5}}},
        {"x := 1;\nREPEAT\nx := x + 1;\n\nUNTIL x\nEND_REPEAT;", {{2, 6}}},
        {"x := 1;\nREPEAT\nx := x + 1;\nUNTIL x;", {}},
        {"VAR x : INT; END_VAR", {}},
        {"program Main\nVAR_INPUT\na : INT;\nEND_VAR\nend_program", {{2, 4}, {1, 5}}},
        {"IF a THEN\nx := 1;", {}},
    };
    TreeSitterParser p;
    for (const auto &c : cases) {
        p.parseDocument(QString::fromUtf8(c.text));
        EXPECT_EQ(p.foldRanges(), c.ranges) << c.text;
    }
}

TEST(StStatements, KindsRangesAndLoopsOfLines)
{
    TreeSitterParser p;
    p.parseDocument(QStringLiteral("IF a THEN\n\n  // note\n  x := 1;\n  FOR i := 1 TO 3 DO\n    f();\n  END_FOR;\n"
                                   "  RETURN;\nEND_IF;"));
    EXPECT_EQ(p.statementKindAt(2), QStringLiteral("if_statement"));
    EXPECT_EQ(p.statementKindAt(3), QStringLiteral("comment"));
    EXPECT_EQ(p.statementKindAt(4), QStringLiteral("assignment_statement"));
    EXPECT_EQ(p.statementKindAt(6), QStringLiteral("call_statement"));
    EXPECT_EQ(p.statementKindAt(8), QStringLiteral("return_statement"));
    // Lines before the first and after the last have no statement and answer with an empty string.
    EXPECT_EQ(p.statementKindAt(0), QString());
    EXPECT_EQ(p.statementKindAt(10), QString());
    EXPECT_EQ(p.statementRangeAt(4), qMakePair(4, 4));
    EXPECT_EQ(p.statementRangeAt(8), qMakePair(1, 9));
    EXPECT_EQ(p.statementRangeAt(12), qMakePair(-1, -1));

    int first = 0, last = 0;
    QString kind;
    // The line with END_FOR still belongs to its loop, which runs from 5 to 7.
    EXPECT_TRUE(p.enclosingLoopAt(7, &first, &last, &kind));
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 7);
    EXPECT_EQ(kind, QStringLiteral("for_statement"));
    EXPECT_FALSE(p.enclosingLoopAt(4, &first, &last, &kind));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(kind, QString());
}

TEST(StStepTargets, AfterTheLastStatementOfABranch)
{
    const struct
    {
        const char *text;
        int line, lastLine;
        bool ok;
        int target;
    } ifCases[] = {
        {"IF a THEN\nx := 1;\nEND_IF;\ny := 2;", 2, 2, true, 4},
        {"IF a THEN\nx := 1;\nEND_IF;\n\n// c\ny := 2;", 2, 2, true, 6},
        {"IF a THEN\nx := 1;\nELSE\nx := 2;\nEND_IF;\ny := 3;", 2, 2, true, 6},
        {"IF a THEN\nx := 1;\nELSE\nx := 2;\nEND_IF;\ny := 3;", 4, 4, true, 6},
        {"IF a THEN\nx := 1;\nz := 2;\nEND_IF;\ny := 3;", 2, 2, false, -1},
        {"IF a THEN\nx := 1;\nELSE\nx := 2;\nEND_IF;\ny := 3;", 1, 1, false, -1},
        {"IF a THEN\nx := 1;\nELSE\nx := 2;\nEND_IF;\ny := 3;", 3, 3, false, -1},
        {"IF a THEN\nx := 1;\nELSIF b THEN\nx := 2;\nEND_IF;\ny := 3;", 3, 3, false, -1},
        {"IF a THEN\nx := 1;\nELSE\nx := 2;\nEND_IF;\ny := 3;", 5, 5, false, -1},
        // A statement before a nested IF is not the last one; inside, the nested END_IF decides.
        {"IF a THEN\nx := 1;\nIF b THEN\ny := 1;\nEND_IF;\nEND_IF;\nz := 1;", 2, 2, false, -1},
        {"IF a THEN\nx := 1;\nIF b THEN\ny := 1;\nEND_IF;\nEND_IF;\nz := 1;", 4, 4, true, 7},
        {"x := 1;", 1, 1, false, -1},
    };
    TreeSitterParser p;
    for (const auto &c : ifCases) {
        p.parseDocument(QString::fromUtf8(c.text));
        // Starts at 0 so that the expected -1 shows that a failed call writes its target.
        int target = 0;
        EXPECT_EQ(p.ifStepTarget(c.line, c.lastLine, &target), c.ok) << c.text << " line " << c.line;
        EXPECT_EQ(target, c.target) << c.text << " line " << c.line;
    }

    p.parseDocument(QStringLiteral("CASE n OF\n1:\n  x := 1;\n  y := 1;\n2:\n  x := 2;\nELSE\n  x := 3;\nEND_CASE;\n\n"
                                   "z := 1;"));
    int target = 0;
    EXPECT_TRUE(p.caseStepTarget(4, 4, &target));
    EXPECT_EQ(target, 10);
    EXPECT_TRUE(p.caseStepTarget(8, 8, &target));
    EXPECT_EQ(target, 10);
    EXPECT_FALSE(p.caseStepTarget(3, 3, &target));
    EXPECT_EQ(target, -1);
    EXPECT_FALSE(p.caseStepTarget(11, 11, &target));

    // Without an END_IF in the statement's rows the step continues after the fallback line.
    p.parseDocument(QStringLiteral("IF a THEN\nx := 1;\nELSE\nx := 2;\nEND_IF;\ny := 3;"));
    EXPECT_TRUE(p.lineAfterEnclosingIf(2, 2, &target));
    EXPECT_EQ(target, 6);
    p.parseDocument(QStringLiteral("IF a THEN\nx := 1;\ny := 2; END_IF;\n\nz := 3;"));
    EXPECT_FALSE(p.ifStepTarget(2, 2, &target));
    EXPECT_TRUE(p.lineAfterEnclosingIf(2, 3, &target));
    EXPECT_EQ(target, 5);
    EXPECT_FALSE(p.lineAfterEnclosingIf(9, 2, &target));
    EXPECT_EQ(target, -1);
}
