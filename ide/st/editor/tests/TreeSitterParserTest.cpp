// The parsing service: parse results and their signals, syntax diagnostics, the semicolon
// repair, word queries, vocabulary, completions and breakpoints.
#include <st/editor/TreeSitterParser.h>
#include <st/editor/tests/ParseAnswers.h>
#include <st/grammar/StructuredTextLanguage.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cstring>
#include <random>

TEST(TreeSitterParser, EmptyTextParsesCleanAndSignalsInOrder)
{
    TreeSitterParser p(1);
    QStringList order;
    QObject::connect(&p, &TreeSitterParser::parseCompleted, [&] { order << "parsed"; });
    QObject::connect(&p, &TreeSitterParser::diagnosticsChanged, [&] { order << "diagnostics"; });
    EXPECT_TRUE(p.parseDocument(QString()));
    EXPECT_TRUE(p.diagnostics().isEmpty());
    EXPECT_EQ(order, QStringList({"parsed", "diagnostics"}));
    EXPECT_EQ(p.documentKindValue(), 1);

    EXPECT_TRUE(p.parseDocument(QStringLiteral("PROGRAM Main\nVAR x : INT; END_VAR\nx := 1;\nEND_PROGRAM\n")));
    EXPECT_FALSE(p.parseDocument(QStringLiteral("x := ;")));
    EXPECT_EQ(p.diagnostics().value(0).severity, QStringLiteral("error"));
}

TEST(TreeSitterParser, DiagnosticsNameWhatIsMissingAndWhere)
{
    TreeSitterParser p;
    EXPECT_FALSE(p.parseDocument(QStringLiteral("a := 1;\nb := 2;\nc := 3;\nx := 1\n")));
    EXPECT_EQ(messages(p.diagnostics()), QStringLiteral("4:7+1 Missing ';' in: x := 1"));

    EXPECT_FALSE(p.parseDocument(QStringLiteral("IF a THEN\n  x := 1;\nEND_IF\n")));
    EXPECT_EQ(messages(p.diagnostics()),
              QStringLiteral("3:1+6 Missing ';' after END_IF. Change \"END_IF\" to \"END_IF;\" on this line. in: END_IF"));

    const QString longLine = QStringLiteral("x := ") + QStringLiteral("a + ").repeated(40) + QStringLiteral("1");
    EXPECT_FALSE(p.parseDocument(longLine));
    ASSERT_EQ(p.diagnostics().size(), 1);
    EXPECT_EQ(p.diagnostics().at(0).message,
              QStringLiteral("Missing ';' in: ") + longLine.left(120) + QStringLiteral("..."));

    EXPECT_FALSE(p.parseDocument(QStringLiteral("x := 1;\ny := 2 ! 3;")));
    ASSERT_EQ(p.diagnostics().size(), 1);
    EXPECT_EQ(p.diagnostics().at(0).line, 2);
    EXPECT_TRUE(p.diagnostics().at(0).message.startsWith(QStringLiteral("Syntax error near \"")))
        << messages(p.diagnostics()).toStdString();
    EXPECT_TRUE(p.diagnostics().at(0).message.endsWith(QStringLiteral("\" in: y := 2 ! 3;")));
}

TEST(TreeSitterParser, ArrayLineErrorsAreDroppedAndTheFallbackRemains)
{
    TreeSitterParser p;
    const QString text = QStringLiteral("x : ARRAY[1..10] OF INT;");
    EXPECT_FALSE(p.parseDocument(text));
    EXPECT_EQ(messages(p.diagnostics()), QStringLiteral("1:1+%1 Syntax error detected").arg(text.size()));

    // The same error off the array line is reported.
    EXPECT_FALSE(p.parseDocument(QStringLiteral("y := 1;\nx : INT OF;")));
    EXPECT_NE(p.diagnostics().value(0).message, QStringLiteral("Syntax error detected"));
}

TEST(TreeSitterParser, InsertMissingSemicolonsAfterEndKeywordsOnly)
{
    TreeSitterParser p;
    const struct
    {
        const char *before;
        const char *after;
    } cases[] = {
        {"IF a THEN\n  x := 1;\nEND_IF\nx := 1;", "IF a THEN\n  x := 1;\nEND_IF;\nx := 1;"},
        {"IF a THEN x := 1; END_IF // done\n", "IF a THEN x := 1; END_IF; // done\n"},
        {"IF a THEN x := 1; end_if;", "IF a THEN x := 1; end_if;"},
        {"IF a THEN x := 1; END_IF (* c *) ;", "IF a THEN x := 1; END_IF (* c *) ;"},
        {"WHILE a DO\nEND_WHILE\nFOR i := 1 TO 2 DO\nEND_FOR", "WHILE a DO\nEND_WHILE;\nFOR i := 1 TO 2 DO\nEND_FOR;"},
        {"x := END_IFX; y := MY_END_IF; s := 'END_IF'; // END_IF\n(* END_IF *)",
         "x := END_IFX; y := MY_END_IF; s := 'END_IF'; // END_IF\n(* END_IF *)"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(p.insertMissingSemicolons(QString::fromUtf8(c.before)).toStdString(), c.after) << c.before;
}

TEST(TreeSitterParser, WordsAtColumnsAndWholeWordOccurrences)
{
    const QString line = QStringLiteral("x := abc;");
    const struct
    {
        int column;
        const char *word;
    } cases[] = {{8, "abc"}, {9, "abc"}, {10, "abc"}, {6, "abc"}, {2, "x"}, {1, "x"}, {0, ""}, {11, ""}, {4, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(TreeSitterParser::wordAtColumn(line, c.column), QString::fromLatin1(c.word)) << c.column;
    EXPECT_EQ(TreeSitterParser::wordAtColumn(QString(), 1), QString());

    TreeSitterParser p;
    p.parseDocument(QStringLiteral("abc := abcd + x_abc;\n  y := abc + 1;"));
    EXPECT_EQ(p.wordAt(2, 9), QStringLiteral("abc"));
    EXPECT_EQ(p.wordAt(3, 1), QString());
    EXPECT_EQ(p.symbolOccurrences(1, 2), (QList<QPair<int, int>>{{1, 1}, {2, 8}}));
    EXPECT_TRUE(p.symbolOccurrences(1, 5).isEmpty());
}

TEST(TreeSitterParser, ByteColumnsInCharacters)
{
    const struct
    {
        const char *line;
        int byteColumn;
        int column;
    } cases[] = {
        {"abc", 1, 1}, {"abc", 3, 3}, {"\xC3\xA9" "a", 3, 2}, {"\xE2\x82\xAC" "a", 4, 2},
        {"\xF0\x9D\x84\x9E" "a", 5, 3}, {"\xF0\x9D\x84\x9E" "a", 6, 4},
        // A column within a character is the next one's; bytes past the line count one each.
        {"\xC3\xA9" "a", 2, 2}, {"\xC3\xA9", 5, 4}, {"", 1, 1}, {"", 0, 1}, {"", 4, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TreeSitterParser::characterColumn(QString::fromUtf8(c.line), c.byteColumn), c.column)
            << c.line << " " << c.byteColumn;
}

TEST(TreeSitterParser, VocabularyDeclarationsAndCalls)
{
    EXPECT_TRUE(TreeSitterParser::isKeyword(QStringLiteral("end_if")));
    EXPECT_FALSE(TreeSitterParser::isKeyword(QStringLiteral("THIS")));
    EXPECT_TRUE(TreeSitterParser::isFunctionBlockKeyword(QStringLiteral("Super")));
    EXPECT_TRUE(TreeSitterParser::isFunctionKeyword(QStringLiteral("END_FUNCTION")));
    EXPECT_TRUE(TreeSitterParser::isVarKeyword(QStringLiteral("var_in_out")));
    EXPECT_TRUE(TreeSitterParser::isTypeWord(QStringLiteral("struct")));
    EXPECT_TRUE(TreeSitterParser::isTypeWord(QStringLiteral("Lreal")));
    EXPECT_FALSE(TreeSitterParser::isTypeWord(QStringLiteral("MyType")));

    TreeSitterParser p;
    const QList<StCompletionItem> items = p.keywordCompletions();
    ASSERT_EQ(items.size(), 32 + 36);
    EXPECT_EQ(items.first().label, QStringLiteral("PROGRAM"));
    EXPECT_EQ(items.first().kind, QStringLiteral("keyword"));
    EXPECT_EQ(items.at(32).label, QStringLiteral("BOOL"));
    EXPECT_EQ(items.last().kind, QStringLiteral("type"));
    EXPECT_EQ(p.snippetCompletions(QStringLiteral("WHILE")).size(), 1);
    EXPECT_TRUE(p.isSnippetPrefix(QStringLiteral("while")));

    p.parseDocument(QStringLiteral("VAR a, b : INT; t : MyTimer; s : STRING[8]; END_VAR\n"
                                   "t(IN := a); x := MAX(a, b) + MAX(1, 2); CALL Reset();"));
    EXPECT_EQ(p.variableDeclarations(), (QList<QPair<QString, QString>>{
                                            {"a", "INT"}, {"t", "MyTimer"}, {"s", "STRING[8]"}}));
    EXPECT_EQ(p.calledNames(), QStringList({"t", "MAX", "MAX", "Reset"}));
}

TEST(TreeSitterParser, BreakpointsChangeAndSignal)
{
    TreeSitterParser p;
    QSignalSpy spy(&p, &TreeSitterParser::breakpointsChanged);
    p.toggleBreakpoint(3);
    ASSERT_TRUE(p.hasBreakpoint(3));
    const int id = p.breakpoints().at(0).id;
    p.toggleBreakpoint(3);
    EXPECT_FALSE(p.hasBreakpoint(3));
    EXPECT_EQ(spy.count(), 2);

    BreakpointEntry e;
    e.line = 5;
    e.condition = QStringLiteral("x");
    p.setBreakpoint(e);
    BreakpointEntry again;
    again.line = 5;
    again.enabled = false;
    again.hitCount = 3;
    p.setBreakpoint(again);
    ASSERT_EQ(p.breakpoints().size(), 1);
    EXPECT_EQ(p.breakpoints().at(0).id, e.id);
    EXPECT_NE(e.id, id);
    EXPECT_FALSE(p.breakpoints().at(0).enabled);
    EXPECT_EQ(p.breakpoints().at(0).hitCount, 3);
    EXPECT_EQ(p.breakpoints().at(0).condition, QString());
    EXPECT_EQ(spy.count(), 4);

    p.disableAllBreakpoints();  // already disabled: nothing changes
    p.setBreakpointEnabled(5, false);
    p.removeBreakpoint(9);
    EXPECT_EQ(spy.count(), 4);
    p.enableAllBreakpoints();
    EXPECT_TRUE(p.breakpoints().at(0).enabled);
    p.clearBreakpoints();
    p.clearBreakpoints();
    EXPECT_TRUE(p.breakpoints().isEmpty());
    EXPECT_EQ(spy.count(), 7);
}

TEST(TreeSitterParser, HostileTextsAreAnsweredWithoutHarm)
{
    const QString texts[] = {
        QStringLiteral("x := ") + QString(20000, QLatin1Char('(')) + QStringLiteral("1;"),
        QStringLiteral("IF a THEN\n").repeated(3000),
        QStringLiteral("x := 'never closed\n(* nor this {"),
        QString::fromUtf8("x := 1;\0y := 2;", 15) + QChar(0xD800) + QStringLiteral("END_IF"),
        QStringLiteral("END_IF END_CASE END_FOR\r\nEND_WHILE\rEND_REPEAT"),
    };
    TreeSitterParser p;
    for (const QString &text : texts) {
        EXPECT_FALSE(p.parseDocument(text));
        EXPECT_FALSE(p.diagnostics().isEmpty());
        p.highlightRanges();
        p.foldRanges();
        int target = 0;
        p.ifStepTarget(2, 2, &target);
        p.caseStepTarget(1, 1, &target);
        p.statementKindAt(1);
        p.symbolOccurrences(1, 1);
        const QString repaired = p.insertMissingSemicolons(text);
        EXPECT_GE(repaired.size(), text.size());
    }
    // Text after a NUL character is kept.
    EXPECT_EQ(p.insertMissingSemicolons(QString::fromUtf8("x := 1;\0y := 2; END_IF", 23)),
              QString::fromUtf8("x := 1;\0y := 2; END_IF;", 24));
}

namespace {

// A function block of `steps` lines made from `step` (with %1 for the line's number).
QString bigBlock(const QString &step, int steps)
{
    QString body;
    for (int i = 0; i < steps; ++i)
        body += step.arg(i);
    return QStringLiteral("FUNCTION_BLOCK Big\nVAR\n    x : INT;\n    t : TON;\nEND_VAR\n") + body
           + QStringLiteral("IF x > 3 THEN\n    t(IN := TRUE, PT := T#1s);\nEND_IF;\nEND_FUNCTION_BLOCK\n");
}

} // namespace

// Texts parsed lately are kept with their trees, and a small edit of one is parsed from its
// tree: the answers are those of a parse from nothing, also where the edit breaks the text,
// and every edit fits the kept text.
TEST(TreeSitterParser, AnEditedTextAnswersAsAParseFromNothing)
{
    const QString base = bigBlock(QStringLiteral("x := x + %1; (* step ä%1 *)\n"), 40);
    const struct
    {
        const char *name;
        QString from;
        QString to;
    } edits[] = {
        {"a constant", QStringLiteral("x := x + 20;"), QStringLiteral("x := x + 2000;")},
        {"a call", QStringLiteral("x := x + 7;"), QStringLiteral("x := ADD(x, 7);")},
        {"a declaration", QStringLiteral("    t : TON;\n"), QStringLiteral("    t : TON;\n    y : REAL;\n")},
        {"a comment's wide letters", QStringLiteral("step ä3 *)"), QStringLiteral("step äöü3 *)")},
        {"a broken statement", QStringLiteral("x := x + 9;"), QStringLiteral("x := x + ;")},
        {"a missing semicolon", QStringLiteral("END_IF;"), QStringLiteral("END_IF")},
        // Edits whose old end lies on another line than the same byte of the new text.
        {"lines removed", QStringLiteral("x := x + 5; (* step ä5 *)\nx := x + 6; (* step ä6 *)\n"), QString()},
        {"lines joined", QStringLiteral("x := x + 10; (* step ä10 *)\nx := x + 11;"),
         QStringLiteral("x := x + 10; x := x + 11;")},
        {"a block on one line", QStringLiteral("IF x > 3 THEN\n    t(IN := TRUE, PT := T#1s);\nEND_IF;"),
         QStringLiteral("IF x > 3 THEN t(IN := TRUE, PT := T#1s); END_IF;")},
        {"a line split in two", QStringLiteral("x := x + 30;"), QStringLiteral("x := x\n    + 30;")},
    };
    WarningsSeen warnings;
    for (const auto &edit : edits) {
        ASSERT_TRUE(base.contains(edit.from)) << edit.name;
        const QString edited = QString(base).replace(edit.from, edit.to);
        TreeSitterParser p;
        answersOf(p, base);
        EXPECT_EQ(answersOf(p, edited).toStdString(), freshAnswersOf(edited).toStdString()) << edit.name;
        // And back: the earlier text is answered from what was kept.
        EXPECT_EQ(answersOf(p, base).toStdString(), freshAnswersOf(base).toStdString()) << edit.name;
    }
    EXPECT_EQ(warnings.all(), "");
}

// Random edits of a text parsed before: a span removed and a piece of text with or without line
// breaks put in its place, anywhere or within the blanks between two words (where the words
// after are kept from the earlier tree). The answers are those of a parse from nothing, so
// that an edit's old end is counted in the old text. Fixed seeds.
TEST(TreeSitterParser, RandomEditsAnswerAsAParseFromNothing)
{
    const QString base =
        bigBlock(QStringLiteral("x := x + %1; (* a longer comment of step %1, ä *)\n\n\n    x := %1;\n"), 12);
    const QString pieces[] = {QString(), QStringLiteral("\n"), QStringLiteral("x := 2;\n\n"), QStringLiteral(" "),
                              QStringLiteral("(* ö *)"), QStringLiteral("\n    x := 1;")};
    const QString blanks[] = {QString(), QStringLiteral("\n"), QStringLiteral("\n\n    "), QStringLiteral("  ")};
    std::mt19937 random(7);
    WarningsSeen warnings;
    for (int n = 0; n < 120; ++n) {
        int start = int(random() % quint32(base.size()));
        int removed = std::min(int(random() % 90), int(base.size()) - start);
        QString piece = pieces[random() % std::size(pieces)];
        if (n % 2) {
            // Within one run of blanks.
            while (start < base.size() && !base.at(start).isSpace())
                ++start;
            int end = start;
            while (end < base.size() && base.at(end).isSpace())
                ++end;
            removed = end > start ? int(random() % quint32(end - start + 1)) : 0;
            piece = blanks[random() % std::size(blanks)];
        }
        const QString edited = QString(base).replace(start, removed, piece);
        TreeSitterParser p;
        answersOf(p, base);
        EXPECT_EQ(answersOf(p, edited).toStdString(), freshAnswersOf(edited).toStdString())
            << "edit " << n << " at " << start << ", " << removed << " removed";
    }
    EXPECT_EQ(warnings.all(), "");
}

namespace {

// Where a full walk of a parse from nothing finds a keyword written as a variable's name: the
// editor's own walk enters declarations only and must find each of them.
QStringList keywordNamesOfEveryNode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    TSParser *parser = ts_parser_new();
    ts_parser_set_language(parser, tree_sitter_structured_text());
    TSTree *tree = ts_parser_parse_string(parser, nullptr, utf8.constData(), uint32_t(utf8.size()));
    QStringList found;
    std::vector<TSNode> stack{ts_tree_root_node(tree)};
    while (!stack.empty()) {
        const TSNode node = stack.back();
        stack.pop_back();
        if (std::strcmp(ts_node_type(node), "keyword_name") == 0) {
            const TSPoint at = ts_node_start_point(node);
            found << QStringLiteral("%1:%2").arg(at.row + 1).arg(at.column + 1);
        }
        for (uint32_t i = 0; i < ts_node_child_count(node); ++i)
            stack.push_back(ts_node_child(node, i));
    }
    ts_tree_delete(tree);
    ts_parser_delete(parser);
    found.sort();
    return found;
}

// The keywords the service refuses as names, by line and column.
QStringList keywordNamesTold(TreeSitterParser &p, const QString &text)
{
    p.parseDocument(text);
    QStringList told;
    for (const SyntaxDiagnostic &d : p.diagnostics()) {
        if (d.message.contains(QLatin1String("is a keyword of Structured Text and names no variable")))
            told << QStringLiteral("%1:%2").arg(d.line).arg(d.column);
    }
    told.sort();
    return told;
}

} // namespace

// Texts of declarations (keywords among their names), statements, POUs, comments and broken
// pieces in a random order, each then edited a few times as keys do (a character typed, taken
// away or replaced, a comment's or a text's mark, a line's end, a keyword): the service refuses
// every keyword a full walk of the tree finds as a name, and no other, whether it parses a text
// afresh or from the tree of the one before. Fixed seeds.
TEST(TreeSitterParser, EveryKeywordNamingAVariableIsRefusedWhereverItStands)
{
    const QString pieces[] = {
        QStringLiteral("VAR on : BOOL; x, By : INT; END_VAR\n"),
        QStringLiteral("VAR_INPUT a : INT; do : REAL; END_VAR\n"),
        QStringLiteral("x := x + 1;\n"),
        QStringLiteral("IF x > 1 THEN\n    x := 0;\nEND_IF;\n"),
        QStringLiteral("FOR i := 0 TO 3 BY 1 DO\n    x := i;\nEND_FOR;\n"),
        QStringLiteral("FUNCTION_BLOCK Fb\nVAR TO : INT; END_VAR\nx := 1;\nEND_FUNCTION_BLOCK\n"),
        QStringLiteral("PROGRAM P\nVAR of, y : WORD; END_VAR\nEND_PROGRAM\n"),
        QStringLiteral("x := ;\n"),
        QStringLiteral("VAR at : INT\n"),
        QStringLiteral("IF x THEN VAR mod : INT; END_VAR END_IF;\n"),
        QStringLiteral("END_VAR\n"),
        QStringLiteral("VAR\n    (* on : INT; *) y : INT := 5;\n    // by : INT;\n    to : INT;\nEND_VAR\n"),
        QStringLiteral("x := 'ON : INT;';\n"),
    };
    const QString typed[] = {QStringLiteral("on"), QStringLiteral("ON"), QStringLiteral("x"), QStringLiteral(" "),
                             QStringLiteral("1"), QStringLiteral("(*"), QStringLiteral("*)"), QStringLiteral("\n"),
                             QStringLiteral("'"), QStringLiteral("//"), QStringLiteral("VAR "), QStringLiteral(";"),
                             QStringLiteral(", do"), QStringLiteral("END_VAR\n")};
    std::mt19937 random(20270103);
    int refused = 0;
    for (int n = 0; n < 300; ++n) {
        QString text;
        for (int k = int(random() % 8); k >= 0; --k)
            text += pieces[random() % std::size(pieces)];
        TreeSitterParser p;
        for (int edit = 0; edit < 6; ++edit) {
            const QStringList told = keywordNamesTold(p, text);
            refused += told.size();
            EXPECT_EQ(told.join(' ').toStdString(), keywordNamesOfEveryNode(text).join(' ').toStdString())
                << text.toStdString();
            const int at = text.isEmpty() ? 0 : int(random() % uint32_t(text.size()));
            const int taken = int(random() % 3);
            text = text.left(at) + (random() % 3 == 0 ? QString() : typed[random() % std::size(typed)])
                   + text.mid(at + taken);
        }
    }
    EXPECT_GT(refused, 300);
}
