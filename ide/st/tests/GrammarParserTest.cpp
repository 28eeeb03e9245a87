/*
 * Tests the Structured Text parser: operator grouping, the texts its entry rules accept, the
 * generated context accessors, error recovery, the nesting limit and use from several threads.
 * Typically a test gives one text and an STErrorListener to an STParseSession, calls an entry
 * rule, then reads the tree and the listener's syntaxErrors. Later tests reduce a parse to a
 * ParseOutcome of plain values, so that two-stage, full and plain generated parses can be compared
 * after their sessions are gone. Where a listener is used it is declared before its session and so
 * outlives it, and trees are read while their session lives.
 */
#include "STBaseVisitor.h"
#include <st/STErrorListener.h>
#include <st/grammar/STParseSession.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>

namespace {

// Renders an expression tree with explicit grouping: "(a OR b)", "(-a)".
std::string grouped(antlr4::tree::ParseTree *node)
{
    // Tokens are the leaves and end the recursion with their own text.
    if (auto *terminal = dynamic_cast<antlr4::tree::TerminalNode *>(node))
        return terminal->getText();
    auto *rule = dynamic_cast<antlr4::ParserRuleContext *>(node);
    if (!rule)
        return "?";
    const auto &children = rule->children;
    const size_t index = rule->getRuleIndex();
    // This range test relies on the generated indexes from RuleExpression to RuleUnaryExpr being
    // consecutive and covering just the operator levels. A different kind of rule placed between
    // them in the grammar would be rendered as a binary operation whenever it has three children.
    const bool operatorRule = index >= STParser::RuleExpression && index <= STParser::RuleUnaryExpr;
    if (operatorRule && children.size() == 3)
        return "(" + grouped(children[0]) + " " + children[1]->getText() + " " + grouped(children[2]) + ")";
    // The operator and its operand are joined without a space, which is why the expected text for
    // NOT a is "(NOTa)".
    if (index == STParser::RuleUnaryExpr && children.size() == 2)
        return "(" + children[0]->getText() + grouped(children[1]) + ")";
    // Parentheses written in the source become square brackets, so they cannot be mistaken for the
    // round ones this function adds: "(y)" gives "[y]".
    if (index == STParser::RulePrimaryExpr && children.size() == 3 && children[0]->getText() == "(")
        return "[" + grouped(children[1]) + "]";
    // A level that applies no operator has a single child and adds nothing. A lone "a" passes
    // through the whole chain of levels and comes out as "a".
    if (children.size() == 1)
        return grouped(children[0]);
    // What is left, such as a call or an indexed variable, is not taken apart. Its token texts
    // come back joined without spaces.
    return rule->getText();
}

struct PrecedenceCase {
    // Becomes the suffix of the test's name, so it has to be unique within the suite and made of
    // letters, digits and underscores.
    const char *name;
    const char *expression;
    const char *grouping;
};

class ExpressionPrecedence : public ::testing::TestWithParam<PrecedenceCase> {};

TEST_P(ExpressionPrecedence, GroupsAsTheLevelsSay)
{
    STErrorListener listener("expr", 0);
    // The expression is made the right side of an assignment because the entry rule takes
    // statements: "a OR b" is parsed as "x := a OR b;".
    STParseSession session(QString("x := %1;").arg(GetParam().expression), &listener);
    STParser::CodeSectionStrictContext *root = session.parser().codeSectionStrict();
    // Stops here on a syntax error, since the chain of accessors below dereferences each context
    // and a recovered tree may lack one of them.
    ASSERT_TRUE(listener.syntaxErrors.isEmpty()) << listener.syntaxErrors.join('\n').toStdString();
    STParser::AssignmentStmtContext *assignment = root->codeSection()->statementList()->statement(0)->assignmentStmt();
    ASSERT_NE(assignment, nullptr);
    EXPECT_EQ(grouped(assignment->expression()), GetParam().grouping);
}

// In "a + b * c MOD d", * and MOD share a level and group from the left, giving ((b * c) MOD d),
// and the sum then takes that as its right operand. Power is the level that groups from the right,
// and a sign binds tighter than it, so "-a ** b" is (-a) ** b.
INSTANTIATE_TEST_SUITE_P(Parser, ExpressionPrecedence, ::testing::Values(
    PrecedenceCase{"or_xor_one_level", "a OR b XOR c", "((a OR b) XOR c)"},
    PrecedenceCase{"xor_or_one_level", "a XOR b OR c", "((a XOR b) OR c)"},
    PrecedenceCase{"and_binds_tighter", "a AND b OR c", "((a AND b) OR c)"},
    PrecedenceCase{"power_right", "a ** b ** c", "(a ** (b ** c))"},
    PrecedenceCase{"unary_before_power", "-a ** b", "((-a) ** b)"},
    PrecedenceCase{"not_before_equality", "NOT a = b", "((NOTa) = b)"},
    PrecedenceCase{"relational_left", "a < b < c", "((a < b) < c)"},
    PrecedenceCase{"additive_left", "a - b - c", "((a - b) - c)"},
    PrecedenceCase{"mul_over_add", "a + b * c MOD d", "(a + ((b * c) MOD d))"},
    PrecedenceCase{"parenthesised", "(y)", "[y]"}),
    [](const auto &info) { return std::string(info.param.name); });

struct SyntaxCase {
    const char *name;
    const char *text;
    // The exact number of messages, not just whether there are some, so one mistake that sets off
    // further messages fails the case too.
    int errors;
};

class StrictSections : public ::testing::TestWithParam<SyntaxCase> {};

// Statement texts through codeSectionStrict; "VAR:" prefixes go through varSectionStrict.
TEST_P(StrictSections, AcceptOrRejectAsTheGrammarSays)
{
    const SyntaxCase &c = GetParam();
    QString text = QString::fromUtf8(c.text);
    STErrorListener listener("strict", 0);
    const bool declarations = text.startsWith("VAR:");
    // Cuts the four characters of the marker before the session sees the text: "VAR:VAR a : INT;"
    // is parsed as "VAR a : INT;".
    if (declarations)
        text = text.mid(4);
    STParseSession session(text, &listener);
    if (declarations)
        session.parser().varSectionStrict();
    else
        session.parser().codeSectionStrict();
    // The tree is not looked at. Lexer and parser messages both land in this list, so an
    // unreadable character would count as well.
    EXPECT_EQ(listener.syntaxErrors.size(), c.errors) << listener.syntaxErrors.join('\n').toStdString();
}

// The strict rules have to reach the end of the text. That is why "trailing_text" has an error
// although its assignment is complete, and why "end_if_needs_semicolon" has one although nothing
// follows END_IF.
INSTANTIATE_TEST_SUITE_P(Parser, StrictSections, ::testing::Values(
    SyntaxCase{"struct_literals", "x := (1, 2); y := (a := 1); z := (1);", 0},
    SyntaxCase{"variable_path", "p^.s.a[i, j]^ := 1;", 0},
    SyntaxCase{"typed_literal_labels", "CASE c OF INT#5: x := 1; Color#Red: x := 2; END_CASE;", 0},
    SyntaxCase{"case_ranges", "CASE c OF 1, 3, 5..7, -2..-1: x := 1; END_CASE;", 0},
    SyntaxCase{"end_if_needs_semicolon", "IF a THEN x := 1; END_IF", 1},
    SyntaxCase{"calls", "Foo(); CALL Foo(); SUPER(); fb(IN := 1, Q => out); f(1, 2);", 0},
    SyntaxCase{"method_call_is_no_statement", "fb.Method();", 1},
    SyntaxCase{"call_needs_parentheses", "Foo;", 1},
    SyntaxCase{"returns", "RETURN x; RETURN;", 0},
    SyntaxCase{"ref_assign", "x REF= y;", 0},
    SyntaxCase{"label_in_if", "IF a THEN L1: x := 1; END_IF;", 0},
    SyntaxCase{"id_colon_in_case_starts_a_branch", "CASE c OF 1: L1: x := 1; END_CASE;", 0},
    SyntaxCase{"intrinsics", "x := SIZEOF(x) + LOWER_BOUND(arr, 1) + SIZEOF(INT); p := ADR(x);", 0},
    SyntaxCase{"trailing_text", "x := 1; END_VAR", 1},
    SyntaxCase{"var_constant_forms", "VAR:VAR CONSTANT c : INT := 1; END_VAR VAR_CONSTANT d : INT := 2; END_VAR", 0},
    SyntaxCase{"var_retain", "VAR:VAR RETAIN a : INT RETAIN AT %MW0 := 5; END_VAR", 0},
    SyntaxCase{"at_before_type", "VAR:VAR a AT %MW0 : INT; END_VAR", 1},
    SyntaxCase{"types", "VAR:VAR s : STRING[20]; a : ARRAY[1..10, 0..3] OF INT; r : INT(-10..10); END_VAR", 0},
    SyntaxCase{"missing_end_var", "VAR:VAR a : INT;", 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ParserEntryRules, StopWhereTheirConstructEnds)
{
    {
        STErrorListener listener("start", 0);
        STParseSession session("", &listener);
        STParser::StartRuleContext *root = session.parser().startRule();
        // An empty text is a valid start: no POU and no message.
        EXPECT_TRUE(root->program().empty());
        EXPECT_TRUE(listener.syntaxErrors.isEmpty());
    }
    {
        // Type declarations must precede the first POU: a TYPE after it is left unread.
        STErrorListener listener("start", 0);
        STParseSession session("PROGRAM Main x := 1; END_PROGRAM TYPE t : INT; END_TYPE;", &listener);
        STParser::StartRuleContext *root = session.parser().startRule();
        EXPECT_EQ(root->program().size(), 1u);
        EXPECT_TRUE(root->typeDecl().empty());
        EXPECT_TRUE(listener.syntaxErrors.isEmpty());
        // LT(1) looks at the next token without consuming it. The empty error list alone would not
        // show that the rule returned early, while TYPE still waiting in the stream does.
        EXPECT_EQ(session.tokens().LT(1)->getType(), STLexer::TYPE);
    }
    {
        STErrorListener listener("type", 0);
        STParseSession session("TYPE s : STRUCT a : INT; END_STRUCT; END_TYPE;", &listener);
        session.parser().typeDecl();
        EXPECT_EQ(listener.syntaxErrors.size(), 1);
    }
}

TEST(ParserContexts, AccessorsRuleIndexesAndDefaultVisit)
{
    STParseSession session("PROGRAM Main VAR a, b : INT; END_VAR IF a > 1 THEN b := a + b - 1; END_IF; END_PROGRAM");
    STParser::ProgramContext *program = session.parser().program();
    EXPECT_EQ(program->getRuleIndex(), size_t(STParser::RuleProgram));
    ASSERT_EQ(program->varBlock().size(), 1u);
    STParser::IdentifierListContext *names = program->varBlock(0)->varDecl(0)->identifierList();
    ASSERT_EQ(names->ID().size(), 2u);
    EXPECT_EQ(names->ID(1)->getText(), "b");
    // An indexed accessor past the last match gives a null pointer and does not throw. With two
    // names the valid indexes are 0 and 1.
    EXPECT_EQ(names->ID(2), nullptr);

    STParser::IfStmtContext *ifStmt = program->statementList()->statement(0)->ifStmt();
    ASSERT_NE(ifStmt, nullptr);
    // An optional token that is absent gives a null pointer, while a token that may repeat gives
    // an empty vector, as on the next line.
    EXPECT_EQ(ifStmt->ELSE(), nullptr);
    EXPECT_TRUE(ifStmt->ELSIF().empty());

    // a + b - 1: the outer context holds (a + b), MINUS and 1; a lone operand has one child.
    STParser::AdditiveExprContext *outer = ifStmt->statementList(0)->statement(0)->assignmentStmt()
                                               ->expression()->logicalAndExpr()->equalityExpr()
                                               ->relationalExpr()->additiveExpr();
    // The chain above names every precedence level between the assignment and the sum, so a level
    // added to or removed from the grammar has to be followed here.
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->children.size(), 3u);
    ASSERT_NE(outer->additiveExpr(), nullptr);
    EXPECT_EQ(outer->additiveExpr()->getText(), "a+b");
    EXPECT_NE(outer->MINUS(), nullptr);
    // Two steps down the left side: from (a + b) - 1 to a + b, then to the operand a, where the
    // left recursion ends.
    STParser::AdditiveExprContext *lone = outer->additiveExpr()->additiveExpr();
    EXPECT_EQ(lone->children.size(), 1u);
    EXPECT_EQ(lone->additiveExpr(), nullptr);

    // A visitor that overrides one rule still reaches it through the default visits.
    struct Counter : STBaseVisitor {
        int assignments = 0;
        antlrcpp::Any visitAssignmentStmt(STParser::AssignmentStmtContext *ctx) override
        {
            ++assignments;
            // Goes on below the assignment. Without this call, anything nested in it would not be
            // visited.
            return visitChildren(ctx);
        }
    } counter;
    // The only assignment sits inside the IF, so the count of 1 shows that the inherited visits
    // passed through the program, the statement lists and the IF to reach it.
    program->accept(&counter);
    EXPECT_EQ(counter.assignments, 1);
}

TEST(ParserErrors, OneStatementErrorIsReportedOnceAndParsingGoesOn)
{
    STErrorListener listener("recover", 0);
    // The stray 2 is the one mistake. Recovery has to resume soon enough for the third assignment
    // to become a statement of its own.
    STParseSession session("a := 1;\nb := 1 2;\nc := 3;", &listener);
    STParser::CodeSectionStrictContext *root = session.parser().codeSectionStrict();
    EXPECT_EQ(listener.syntaxErrors.size(), 1) << listener.syntaxErrors.join('\n').toStdString();
    EXPECT_EQ(root->codeSection()->statementList()->statement().size(), 3u);
}

TEST(ParserThreads, ParsersOnTwoThreadsShareTheStaticData)
{
    const QString text = "PROGRAM Main VAR a : INT; END_VAR a := a + 1; END_PROGRAM";
    // Each thread writes its own element and the main thread reads them after both joins, so no
    // lock is needed.
    std::string trees[2];
    auto parse = [&](int slot) {
        STParseSession session(text);
        // The tree is turned into text inside the lambda because the session, and the tree with
        // it, ends when the lambda returns.
        trees[slot] = session.parser().program()->toStringTree(&session.parser());
    };
    std::thread first(parse, 0);
    std::thread second(parse, 1);
    first.join();
    second.join();
    // Two empty strings would also be equal, so this keeps the comparison below from passing on
    // nothing.
    EXPECT_FALSE(trees[0].empty());
    EXPECT_EQ(trees[0], trees[1]);
}

} // namespace

namespace {

// Nesting that would exhaust the parser's stack is refused with one error, not a crash.
TEST(ParserLimits, TooDeepNestingIsRejected)
{
    const int deep = 20000;
    // Four ways to nest: parentheses, prefix operators, the right-recursive power and statements
    // inside statements. Each goes 20000 deep, far beyond the 1000 levels named in the message.
    const QString forms[] = {
        "x := " + QString(deep, '(') + "1" + QString(deep, ')') + ";",
        "x := " + QString("- ").repeated(deep) + "1;",
        "x := " + QString("a ** ").repeated(deep) + "1;",
        QString("IF a THEN ").repeated(deep) + QString("END_IF; ").repeated(deep),
    };
    for (const QString &text : forms) {
        STErrorListener listener("deep", 0);
        STParseSession session(text, &listener);
        // The refusal is already known once the session is built, before any rule is called.
        EXPECT_TRUE(session.rejected());
        STParser::CodeSectionStrictContext *root = session.parser().codeSectionStrict();
        // The parser of a refused session can still be called. It gives a complete but empty code
        // section, so callers need no null check on this path.
        EXPECT_TRUE(root->codeSection()->statementList()->statement().empty());
        // Has to stop the test when it fails, because at(0) below needs an element.
        ASSERT_EQ(listener.syntaxErrors.size(), 1);
        EXPECT_TRUE(listener.syntaxErrors.at(0).endsWith("nesting deeper than 1000 levels"))
            << listener.syntaxErrors.at(0).toStdString();
    }

    // Long flat expressions and deep but allowed nesting still parse; a prefix operator nests
    // only until its operand ends.
    STErrorListener listener("flat", 0);
    // The second line holds 5001 NOTs and the third 5001 signs, each ending with its own operand.
    // Counted as open until the end of the statement they would pass 1000 levels and the text
    // would be refused. The 200 nested IFs stay below the limit.
    STParseSession flat("x := " + QString("a + ").repeated(5000) + "(((1)));\n"
                            + "x := NOT a" + QString(" AND NOT a").repeated(5000) + ";\n"
                            + "x := f(-a" + QString(", -a").repeated(5000) + ");\n"
                            + QString("IF a THEN ").repeated(200) + QString("END_IF; ").repeated(200),
                        &listener);
    EXPECT_FALSE(flat.rejected());
    flat.parser().codeSectionStrict();
    EXPECT_TRUE(listener.syntaxErrors.isEmpty());
}

} // namespace

namespace {

// Every rule context of the tree in order, with the indexes of its first and last token: the tree
// text alone does not show where a rule ends.
std::string spansOf(antlr4::tree::ParseTree *node)
{
    auto *context = dynamic_cast<antlr4::ParserRuleContext *>(node);
    if (!context)
        return {};
    // A context may have no start or stop token, for instance after an error, and is then written
    // with "-".
    auto index = [](antlr4::Token *token) { return token ? std::to_string(token->getTokenIndex()) : "-"; };
    // Each context adds "rule:first-last " before those of its children. Rule 7 over tokens 0 to 3
    // gives "7:0-3 ".
    std::string spans = std::to_string(context->getRuleIndex()) + ":" + index(context->getStart()) + "-"
                        + index(context->getStop()) + " ";
    for (antlr4::tree::ParseTree *child : context->children)
        spans += spansOf(child);
    return spans;
}

// Holds only copied values, so it can outlive the session and the tree it was taken from.
struct ParseOutcome {
    QStringList errors;
    std::string tree;
    // The parser's own count. Lexer messages appear in errors but not here, so the two can differ.
    size_t errorCount = 0;
    std::string spans;
};

// One text through an entry rule, with full LL prediction alone or through the two-stage parse.
template <typename Context>
ParseOutcome outcomeOf(const QString &text, Context *(STParser::*rule)(), bool twoStage)
{
    STErrorListener listener("Main", 0);
    STParseSession session(text, &listener);
    // Both ways call the same member function of the parser. Either the session runs it in two
    // stages or it is called directly.
    Context *tree = twoStage ? session.parse(rule) : (session.parser().*rule)();
    // Everything is turned into values here, while the session that owns the tree is still alive.
    return {listener.syntaxErrors, tree->toStringTree(&session.parser()), session.parser().getNumberOfSyntaxErrors(),
            spansOf(tree)};
}

class TwoStageParse : public ::testing::TestWithParam<const char *> {};

// The fast first stage is an optimisation only: errors, their count and the recovered tree are
// those of a full LL parse, for good text and bad.
TEST_P(TwoStageParse, GivesTheFullParsesTreeAndErrors)
{
    const QString text = QString::fromUtf8(GetParam());
    const ParseOutcome full = outcomeOf(text, &STParser::codeSectionStrict, false);
    const ParseOutcome twoStage = outcomeOf(text, &STParser::codeSectionStrict, true);
    EXPECT_EQ(twoStage.errors, full.errors);
    EXPECT_EQ(twoStage.tree, full.tree);
    EXPECT_EQ(twoStage.errorCount, full.errorCount);
    EXPECT_EQ(twoStage.spans, full.spans);

    // The same text again inside a program. An unfinished statement such as "x := 1" now meets
    // END_PROGRAM instead of the end of the input, so recovery takes another path.
    const QString program = "PROGRAM Main VAR a, b : INT; END_VAR\n" + text + "\nEND_PROGRAM";
    const ParseOutcome fullProgram = outcomeOf(program, &STParser::program, false);
    const ParseOutcome twoStageProgram = outcomeOf(program, &STParser::program, true);
    EXPECT_EQ(twoStageProgram.errors, fullProgram.errors);
    EXPECT_EQ(twoStageProgram.tree, fullProgram.tree);
    EXPECT_EQ(twoStageProgram.spans, fullProgram.spans);
}

INSTANTIATE_TEST_SUITE_P(Parser, TwoStageParse, ::testing::Values(
    "a := b + 2 * c;\nIF a > 1 THEN b := 0; ELSIF a = 0 THEN b := 1; ELSE b := 2; END_IF;",
    "CASE a OF 1: b := 1; 2, 3: b := 2; 4..9: b := 3; ELSE b := 0; END_CASE;\n"
    "FOR i := 9 TO 0 BY -1 DO k[i] := MAX(a, b, c); END_FOR;\nskip: GOTO skip;",
    "a := 1;\nb := 1 2;\nc := 3;",
    "FOR i := 1 TO 2 DO IF a THEN b := 1; END_IF THEN END_FOR;",
    "x := ;\ny := (a + ;\nWHILE DO END_WHILE;",
    "x := int#(a+b);\nx := 1 ? 2;",
    "x := 1"));

// A second rule on the same session goes on from where the first one stopped, also when its
// fast stage fails and it starts over.
TEST(TwoStageParseSession, LaterRulesContinueAfterTheFirst)
{
    const QString text = "VAR a : INT; END_VAR\nb := 1 2;\nc := 3;";
    auto parseBoth = [&text](bool twoStage) {
        STErrorListener listener("Main", 0);
        STParseSession session(text, &listener);
        STParser::VarSectionContext *variables =
            twoStage ? session.parse(&STParser::varSection) : session.parser().varSection();
        // If a failed fast stage went back to the very first token, this rule would meet VAR
        // instead of b. It has to go back to where varSection stopped.
        STParser::CodeSectionStrictContext *code =
            twoStage ? session.parse(&STParser::codeSectionStrict) : session.parser().codeSectionStrict();
        return QStringList{QString::fromStdString(variables->toStringTree(&session.parser())),
                           QString::fromStdString(code->toStringTree(&session.parser()))}
               + listener.syntaxErrors;
    };
    const QStringList full = parseBoth(false);
    // Two trees and the one message for "1 2". This makes sure that the text really has an error,
    // without which the second stage would not be needed.
    ASSERT_EQ(full.size(), 3) << full.join('\n').toStdString();
    EXPECT_EQ(parseBoth(true), full);
}

} // namespace

namespace {

// A text through the generated lexer and parser alone, with full LL prediction: what a session
// (quick scan, known-path prediction, two stages) must give back. A session reads every token
// before it parses, so the lexer's errors come first here too.
ParseOutcome plainParse(const std::string &text)
{
    // Listener, input, lexer, token stream and parser each use the one before, so they are
    // declared in this order and destroyed in reverse.
    STErrorListener listener("Main", 0);
    antlr4::ANTLRInputStream input(text);
    STLexer lexer(&input);
    // Removes ANTLR's default listener, which prints to the console. The parser gets the same
    // treatment below.
    lexer.removeErrorListeners();
    lexer.addErrorListener(&listener);
    antlr4::CommonTokenStream tokens(&lexer);
    tokens.fill();
    STParser parser(&tokens);
    parser.removeErrorListeners();
    parser.addErrorListener(&listener);
    STParser::CodeSectionStrictContext *tree = parser.codeSectionStrict();
    return {listener.syntaxErrors, tree->toStringTree(&parser), parser.getNumberOfSyntaxErrors(), spansOf(tree)};
}

ParseOutcome sessionParse(const std::string &text)
{
    STErrorListener listener("Main", 0);
    STParseSession session(QString::fromStdString(text), &listener);
    STParser::CodeSectionStrictContext *tree = session.parse(&STParser::codeSectionStrict);
    return {listener.syntaxErrors, tree->toStringTree(&session.parser()), session.parser().getNumberOfSyntaxErrors(),
            spansOf(tree)};
}

} // namespace

// Runs of whole statements (good text) and of loose pieces (mostly bad text), now and then with a
// comment between them: a session gives the tree (each rule with its first and last token) and
// the errors of the plain generated parser.
TEST(SessionParse, GivesThePlainParsersTreeAndErrors)
{
    const char *const statements[] = {
        "a := b + 2 * c;",
        "x := a > 1 AND NOT y OR (b < c);",
        "IF a > 10 THEN b := b - 1; ELSIF a = 5 THEN b := 0; END_IF;",
        "FOR i := 9 TO 0 BY -1 DO k[i] := i ** 2; END_FOR;",
        "WHILE n > 0 DO n := n - 3; CONTINUE; END_WHILE;",
        "REPEAT c := c + 1; UNTIL c >= 4 END_REPEAT;",
        "CASE a OF 1: b := 1; 2, 3: b := 2; 0..9: b := 3; ELSE b := 0; END_CASE;",
        "r := INT_TO_REAL(a) * 1.5;",
        "a := MAX(a, b, c);",
        "skip: GOTO skip;",
        "m1(IN1 := 1, Q => q);",
        "p^.m := t#1s;",
        "s := 'its'; (* note *)",
        "s := 'it$'s';",
        "RETURN;",
        "x := -a MOD 3 / b;",
        "x := 16#FF XOR 2#101;",
    };
    const char *const pieces[] = {
        "a", "b", ":=", "1", "+", "-", "*", ";", "IF", "THEN", "ELSE", "END_IF", "(", ")", "FOR", "TO", "DO",
        "END_FOR", ",", "MAX", "[", "]", "..", "CASE", "OF", ":", "END_CASE", "NOT", "AND", "<", "=", "'s'",
        "T#1s", "1.5", "WHILE", "END_WHILE", "^", ".", "=>", "?", "//c\n",
    };
    // A fixed seed, and std::mt19937 yields the same sequence on every platform, so a failing text
    // comes back on the next run.
    std::mt19937 random(23);
    for (int n = 0; n < 400; ++n) {
        std::string text;
        const bool good = n % 2 == 0;
        // One to eight whole statements, or one to fourteen loose pieces.
        const int count = 1 + int(random() % (good ? 8 : 14));
        for (int k = 0; k < count; ++k) {
            text += good ? statements[random() % (sizeof statements / sizeof *statements)]
                         : pieces[random() % (sizeof pieces / sizeof *pieces)];
            // Of the six values, 0 gives a comment, 1 and 2 a line feed and 3 to 5 a space. Some
            // separator always follows, so pieces such as "a" and "b" do not merge into one name.
            const unsigned gap = random() % 6;
            text += gap == 0 ? " (* c *) " : gap < 3 ? "\n" : " ";
        }
        const ParseOutcome plain = plainParse(text);
        const ParseOutcome session = sessionParse(text);
        // Compared first, since differing messages usually explain a differing tree. Each check
        // prints the text that caused it.
        ASSERT_EQ(session.errors.join('\n').toStdString(), plain.errors.join('\n').toStdString()) << text;
        ASSERT_EQ(session.tree, plain.tree) << text;
        ASSERT_EQ(session.errorCount, plain.errorCount) << text;
        ASSERT_EQ(session.spans, plain.spans) << text;
        // Without this, a statement that both parsers refuse alike would pass unnoticed, and the
        // good half of the runs would test recovery instead.
        if (good) {
            ASSERT_TRUE(plain.errors.isEmpty()) << text << "\n" << plain.errors.join('\n').toStdString();
        }
    }
}

// Sessions on several threads at once, some of them ended on another thread than the one that
// made them: every tree is the one a single thread gives.
TEST(SessionParse, ThreadsParseSideBySide)
{
    std::vector<std::string> texts;
    for (int n = 0; n < 40; ++n) {
        std::string text;
        // One to seven IF statements per text. Every fifth text also ends in a faulty assignment,
        // so eight of the 40 go through error recovery.
        for (int k = 0; k <= n % 7; ++k)
            text += "IF a > " + std::to_string(n + k) + " THEN b := b * (c + " + std::to_string(k) + "); END_IF;\n";
        texts.push_back(text + (n % 5 == 0 ? "x := ;" : ""));
    }
    std::vector<ParseOutcome> expected;
    for (const std::string &text : texts)
        expected.push_back(sessionParse(text));

    std::vector<std::unique_ptr<STParseSession>> madeHere(4);
    for (auto &session : madeHere) {
        session = std::make_unique<STParseSession>(QString::fromStdString(texts.front()));
        // Parses once here, so that the session handed over has already been used on this thread.
        session->parse(&STParser::codeSectionStrict);
    }
    // One counter per thread. The elements are separate ints and are read after the joins, so they
    // need neither a lock nor atomics.
    std::vector<int> mismatches(madeHere.size(), 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < madeHere.size(); ++t) {
        // t is copied because the loop goes on changing it while the thread runs. The rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            // Ends a session made by the main thread, while the other threads may already be
            // parsing.
            madeHere[t].reset();
            for (int round = 0; round < 5; ++round) {
                for (size_t i = 0; i < texts.size(); ++i) {
                    const ParseOutcome outcome = sessionParse(texts[i]);
                    if (outcome.tree != expected[i].tree || outcome.spans != expected[i].spans
                        || outcome.errors != expected[i].errors)
                        ++mismatches[t];
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(madeHere.size(), 0));
}
