// Snippet completions and the formatter's text rules.
#include <st/editor/StCodeFormatter.h>
#include <st/editor/StSnippetLibrary.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

// Checks two independent helpers: the lookup of snippets by a typed word, and the rewriting of
// spacing and indentation. The snippet test asks one library for its prefixes, then for the
// completions behind some of them. The formatter tests go through formatted(), which sets up a new
// formatter for each call, so no setting carries over from one text to the next. They compare
// whole texts, line breaks included, and the last one feeds a result back in.
TEST(StSnippetLibrary, PrefixesAndCompletions)
{
    StSnippetLibrary library;
    // The comparison includes the order, so a new prefix has to be entered here at its own place.
    EXPECT_EQ(library.prefixList(),
              QStringList({"IF", "CASE", "FOR", "WHILE", "REPEAT", "PROGRAM", "FUNCTION", "FUNCTION_BLOCK", "VAR",
                           "VAR_INPUT", "VAR_OUTPUT", "TYPE", "STRUCT", "ARRAY", "CALL", ":=", "//", "(*"}));
    for (const char *word : {"if", "If", "IF", ":=", "(*"})
        EXPECT_TRUE(library.hasPrefix(QString::fromLatin1(word))) << word;
    // Only a whole word counts: IFX begins with a prefix but is none itself.
    for (const char *word : {"", "ELSE", "IFX"})
        EXPECT_FALSE(library.hasPrefix(QString::fromLatin1(word))) << word;
    // Unlike hasPrefix(), the lookup of completions heeds case: "if" is accepted as a prefix yet
    // gives no completions, so a caller has to pass the upper-case form.
    EXPECT_TRUE(library.completionsForPrefix(QStringLiteral("if")).isEmpty());
    EXPECT_TRUE(library.completionsForPrefix(QString()).isEmpty());

    auto labels = [&](const char *word) {
        QStringList out;
        for (const StSnippetCompletion &c : library.completionsForPrefix(QString::fromLatin1(word)))
            out << c.label;
        return out;
    };
    EXPECT_EQ(labels("IF"), QStringList({"IF-THEN-END_IF", "IF-THEN-ELSE-END_IF", "IF-THEN-ELSIF-ELSE-END_IF"}));
    EXPECT_EQ(labels("FOR"), QStringList({"FOR-TO-DO-END_FOR", "FOR-TO-BY-DO-END_FOR"}));
    // The match is exact, so FUNCTION does not also bring the FUNCTION_BLOCK snippet.
    EXPECT_EQ(labels("FUNCTION"), QStringList({"FUNCTION-END_FUNCTION"}));
    EXPECT_EQ(labels("FUNCTION_BLOCK"), QStringList({"FUNCTION_BLOCK-END_FUNCTION_BLOCK"}));
    EXPECT_EQ(labels("//"), QStringList({"Single line comment"}));

    // value(0) yields an empty completion if the list is empty, so the checks below fail instead
    // of reading past its end.
    const StSnippetCompletion c = library.completionsForPrefix(QStringLiteral("CASE")).value(0);
    EXPECT_EQ(c.detail, QStringLiteral("CASE statement with OF and END_CASE"));
    EXPECT_EQ(c.insertText, QStringLiteral("CASE  OF\n    :\n        \n    :\n        \n    ELSE\n        \nEND_CASE;"));
    EXPECT_EQ(c.kind, QStringLiteral("snippet"));
    EXPECT_EQ(c.snippet.category, QStringLiteral("Control Flow"));
    // One placeholder for each gap in the inserted text: the selector, two labels, their two
    // bodies and the ELSE body.
    EXPECT_EQ(c.snippet.placeholders.size(), 6);
}

namespace {

QString formatted(const QString &text, int indent = 4, bool tabs = false)
{
    StCodeFormatter f;
    f.setIndentSize(indent);
    f.setUseTabs(tabs);
    return f.format(text);
}

} // namespace

TEST(StCodeFormatter, SpacingAndIndentation)
{
    const struct
    {
        // Layout rules the rows pin down: ELSIF and ELSE return to the level of their IF, while
        // UNTIL stays at the level of the loop's body. Lower-case keywords indent like upper-case
        // ones and keep their spelling. CR LF becomes LF, and a line break at the end of the text
        // is kept.
        const char *before;
        // A minus is spaced only as an operator: it stays inside 1.5E-3 and TIME#-5ms, but
        // 16#FF-2#1010 becomes 16#FF - 2#1010. A comment over several rows keeps its inner
        // spacing, and formatting resumes right behind it.
        const char *after;
    } cases[] = {
        {"PROGRAM Main\nVAR\nx:INT;\nEND_VAR\nEND_PROGRAM",
         "PROGRAM Main\n    VAR\n        x : INT;\n    END_VAR\nEND_PROGRAM"},
        {"x:=a+b;", "x := a + b;"},
        {"y:=foo(a,b);", "y := foo (a, b);"},
        {"IF a<>b THEN", "IF a <> b THEN"},
        {"IF a<=b THEN x:=a>=b; END_IF;", "IF a <= b THEN x := a >= b;END_IF;"},
        {"arr : ARRAY [ 0 .. 9 ] OF INT;", "arr : ARRAY[0 .. 9] OF INT;"},
        {"x := 1; // note", "x := 1; //note"},
        {"(* c *)", " (* c *)"},
        {"x := 1; (* a *) (* b *)", "x := 1; (* a *) (* b *)"},
        {"IF a THEN\ny := 1; END_IF;", "IF a THEN\n    y := 1;END_IF;"},
        {"IF a\nTHEN\nx := 1;\nEND_IF;", "IF a THEN\nx := 1;\nEND_IF;"},
        {"IF a THEN\nx := 1;\nELSIF b THEN\nx := 2;\nELSE\nx := 3;\nEND_IF;",
         "IF a THEN\n    x := 1;\nELSIF b THEN\n    x := 2;\nELSE\n    x := 3;\nEND_IF;"},
        {"REPEAT\nx := x + 1;\nUNTIL x > 3\nEND_REPEAT;", "REPEAT\n    x := x + 1;\n    UNTIL x > 3\nEND_REPEAT;"},
        {"IF authenticated\nx := 1;", "IF authenticated\n    x := 1;"},
        {"IF(x) THEN\ny := 1;", "IF (x) THEN\ny := 1;"},
        {"VAR_EXTERNAL\nx : INT;\nEND_VAR\ny := 1;", "VAR_EXTERNAL\nx : INT;\nEND_VAR\ny := 1;"},
        {"if a then\nx := a and b;\nend_if;", "if a then\n    x := a and b;\nend_if;"},
        {"x := 1;\r\ny := 2;\r\n", "x := 1;\ny := 2;\n"},
        // Literals, comments and operators of more than one character stay whole.
        {"x:=a**b; m(IN:=1,Q=>q);", "x := a ** b;m (IN := 1, Q => q);"},
        {"s:='a // b, c:=d'; w:=\"x-y\";", "s := 'a // b, c:=d';w := \"x-y\";"},
        {"s:='It$'s a-b';", "s := 'It$'s a-b';"},
        {"t:=T#1h30m+TIME#-5ms; d:=D#2024-01-01;", "t := T#1h30m + TIME#-5ms;d := D#2024-01-01;"},
        {"tod:=TOD#12:30:00; dt:=DT#2024-01-01-12:30:00;", "tod := TOD#12:30:00;dt := DT#2024-01-01-12:30:00;"},
        {"r:=1.5E-3*x; h:=16#FF-2#1010; i:=INT#-5;", "r := 1.5E-3 * x;h := 16#FF - 2#1010;i := INT#-5;"},
        {"p REF= q; d:=d#2024-01-01; r:=REAL#1.5E-3-x;", "p REF= q;d := d#2024-01-01;r := REAL#1.5E-3 - x;"},
        {"x := 1; (* open\n   keep   this:=as is\n  *) y:=2;", "x := 1; (* open\n   keep   this:=as is\n  *) y := 2;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatted(QString::fromUtf8(c.before)).toStdString(), c.after) << c.before;
}

TEST(StCodeFormatter, IndentSizeAndTabs)
{
    const QString text = QStringLiteral("IF a THEN\nIF b THEN\nx := 1;\nEND_IF;\nEND_IF;");
    EXPECT_EQ(formatted(text, 2), QStringLiteral("IF a THEN\n  IF b THEN\n    x := 1;\n  END_IF;\nEND_IF;"));
    // Size 0 acts as 1, so nested blocks still step in by one space per level; the next line shows
    // the same for a negative size.
    EXPECT_EQ(formatted(text, 0), QStringLiteral("IF a THEN\n IF b THEN\n  x := 1;\n END_IF;\nEND_IF;"));
    EXPECT_EQ(formatted(text, -3), formatted(text, 1));
    // With tabs each level is one tab, whatever the size: the inner statement gets two, not
    // sixteen.
    EXPECT_EQ(formatted(text, 8, true), QStringLiteral("IF a THEN\n\tIF b THEN\n\t\tx := 1;\n\tEND_IF;\nEND_IF;"));
    StCodeFormatter f;
    // The defaults of a new formatter, which the default arguments of formatted() repeat.
    EXPECT_EQ(f.indentSizeValue(), 4);
    EXPECT_FALSE(f.usesTabs());
}

TEST(StCodeFormatter, FormattingTwiceChangesNothingMore)
{
    // The texts mix what a second pass could easily disturb: signed exponents, a string holding ;
    // and //, a trailing comment and one over two rows.
    const char *const texts[] = {
        "PROGRAM Main\nVAR\nx:INT;y : ARRAY [ 0 .. 9 ] OF REAL:=[10(0.0)];\nEND_VAR\n"
        "IF x<>1 THEN\ny[0]:=-1.5E+3*x**2; // power\nELSIF NOT x>=2 THEN\nfoo(a:=1,b=>c);\nELSE\n"
        "CASE x OF\n1,2: s:='a;b // c';\nEND_CASE;\nEND_IF;\n(* block\n  comment *)\nEND_PROGRAM\n",
        "FOR i:=1 TO 10 BY 2 DO\nt:=T#1s;\nEND_FOR;\nWHILE a AND b DO\nEXIT;\nEND_WHILE;",
    };
    for (const char *t : texts) {
        const QString once = formatted(QString::fromUtf8(t));
        // Only stability is checked: the first result may be any text, as long as formatting it
        // again gives the same.
        EXPECT_EQ(formatted(once).toStdString(), once.toStdString());
    }
}
