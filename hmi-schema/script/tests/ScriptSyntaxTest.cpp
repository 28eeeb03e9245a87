// The vocabulary, the lexer and the parser.

#include <hmi-schema/script/ScriptLexer.h>
#include <hmi-schema/script/ScriptParser.h>
#include <hmi-schema/script/ScriptVocabulary.h>

#include <hmi-schema/script/tests/RecordingHost.h>

#include <PrintQt.h>

#include <gtest/gtest.h>

#include <iterator>

using namespace Hmi;

namespace {

// Writes a token stream as one line of kind names, so that a table row can state it in full.
// Numbers and strings carry their value: 1.5e3 becomes Number:1500 End.
QString tokenKinds(const ScriptLexResult &lex)
{
    // Indexed by t.kind, so the names must stand in the order of the token enum. A kind inserted
    // in the middle would shift the names after it, and one added past Not would read beyond the
    // array.
    static const char *names[] = {
        "End", "Invalid", "Identifier", "Number", "String", "Let", "Var", "If", "Else", "True", "False",
        "LParen", "RParen", "LBrace", "RBrace", "Comma", "Semicolon", "Dot", "Question", "Colon",
        "Assign", "PlusAssign", "MinusAssign", "StarAssign", "SlashAssign", "PercentAssign",
        "PlusPlus", "MinusMinus", "OrOr", "AndAnd", "EqEq", "NotEq", "Less", "LessEq", "Greater",
        "GreaterEq", "Plus", "Minus", "Star", "Slash", "Percent", "Not"};
    QStringList out;
    for (const ScriptToken &t : lex.tokens) {
        QString s = QString::fromLatin1(names[t.kind]);
        if (t.kind == Number)
            s += QLatin1Char(':') + QString::number(t.value.toDouble());
        if (t.kind == String)
            s += QLatin1Char(':') + t.value.toString();
        out << s;
    }
    return out.join(QLatin1Char(' '));
}

// Each error becomes message@line:column, for instance unsupported token@1:2, and several are
// joined by a semicolon and a space. Without errors the result is an empty string.
QString errorTexts(const ScriptLexResult &lex)
{
    QStringList out;
    for (const ScriptLexError &e : lex.errors)
        out << QStringLiteral("%1@%2:%3").arg(e.message).arg(e.line).arg(e.column);
    return out.join(QLatin1String("; "));
}

} // namespace

// Every word list whole, and every diagnostic code with its severity and title, in the table's order.
TEST(ScriptVocabulary, EveryListAndEveryCodeWhole)
{
    // A set compares without regard to order and hides a word listed twice. Lists whose order
    // counts go through list() below.
    const auto set = [](std::initializer_list<const char *> words) {
        QSet<QString> out;
        for (const char *w : words)
            out.insert(QLatin1String(w));
        return out;
    };
    const auto list = [](std::initializer_list<const char *> words) {
        QStringList out;
        for (const char *w : words)
            out << QLatin1String(w);
        return out;
    };
    // Comparing the whole set catches an added word as well as a lost one. Some words sit in more
    // than one vocabulary: setInterval is also a deprecated host API, and window and globalThis
    // are also blacklisted members.
    EXPECT_EQ(scriptReservedWords,
              set({"for",        "while",      "do",       "function",  "return",    "new",        "class",  "this",
                   "delete",     "typeof",     "instanceof", "in",      "try",       "catch",      "throw",  "finally",
                   "switch",     "case",       "default",  "break",     "continue",  "async",      "await",  "import",
                   "export",     "require",    "eval",     "arguments", "with",      "debugger",   "yield",  "extends",
                   "super",      "static",     "void",     "NaN",       "Infinity",  "undefined",  "null",   "window",
                   "globalThis", "Promise",    "JSON",     "Date",      "String",    "Number",     "Boolean", "Array",
                   "Object",     "parseInt",   "parseFloat", "isNaN",   "setTimeout", "setInterval"}));
    EXPECT_EQ(scriptAllowedEvents, set({"onOpen", "onClose", "click", "press", "release", "enter", "select",
                                        "valueChanged", "tagChange", "onTagChange", "onSchedule", "onStart", "onStop"}));
    EXPECT_EQ(scriptOpenCloseEvents, set({"onOpen", "onClose"}));
    EXPECT_EQ(scriptBlacklistedMembers, set({"constructor", "__proto__", "prototype", "globalThis", "window", "Function"}));
    EXPECT_EQ(scriptCtxFields, list({"channel", "screenId", "elementId", "event", "faceplateId", "instancePath", "tag",
                                     "value", "oldValue", "quality"}));
    EXPECT_EQ(scriptStringCtxFields,
              set({"channel", "screenId", "elementId", "event", "faceplateId", "instancePath", "tag"}));
    EXPECT_EQ(scriptDeprecatedHostApis, set({"hide", "show", "enable", "disable", "setProp", "setVisible", "setEnabled",
                                             "setInterval", "login", "confirm", "exec"}));
    EXPECT_EQ(scriptMathFunctions, list({"abs", "min", "max", "round", "floor", "ceil", "sqrt"}));
    EXPECT_EQ(scriptHostMembers, list({"read", "write", "toggle", "add", "goto", "popup", "prev", "closePopup", "log",
                                       "ackAlarm", "logout", "setLanguage"}));

    // Rows are matched by position, so a new code goes in at the same place as in the table.
    // SCR-041 and SCR-091 are the two warnings; the rest are errors.
    const char *const codes[][3] = {
        {"SCR-001", "error", "subset syntax violation"},
        {"SCR-002", "error", "unknown identifier"},
        {"SCR-003", "error", "blacklisted member name"},
        {"SCR-010", "error", "host name argument is not a string literal"},
        {"SCR-011", "error", "computed value used as a name"},
        {"SCR-012", "error", "unknown host or Math API"},
        {"SCR-020", "error", "resource limit exceeded"},
        {"SCR-030", "error", "illegal script event"},
        {"SCR-031", "error", "deprecated command or host API"},
        {"SCR-040", "error", "non-idempotent write in onOpen/onClose"},
        {"SCR-041", "warning", "onOpen/onClose reads a tag it also writes"},
        {"SCR-050", "error", "onTagChange writes its trigger tag"},
        {"SCR-060", "error", "scriptAccess=deny tag referenced"},
        {"SCR-061", "error", "write type is incompatible"},
        {"SCR-062", "error", "string participates in arithmetic"},
        {"SCR-070", "error", "tag id, internal naming, or scope is invalid"},
        {"SCR-080", "error", "faceplate parameter is not a valid name"},
        {"SCR-081", "error", "unexpanded $placeholder$ in script"},
        {"SCR-090", "error", "reference is missing from the symbol table"},
        {"SCR-091", "warning", "internal tag is declared but never referenced"},
        {"SCR-092", "error", "unknown script library id"},
    };
    ASSERT_EQ(scriptDiagCodeTable.size(), int(std::size(codes)));
    for (int i = 0; i < scriptDiagCodeTable.size(); ++i) {
        // Held by reference because the last check compares addresses: the lookup has to return
        // the table's own row, and a copy would not match.
        const ScriptDiagCode &row = scriptDiagCodeTable[i];
        EXPECT_EQ(row.code, QLatin1String(codes[i][0])) << i;
        EXPECT_EQ(row.severity, QLatin1String(codes[i][1])) << codes[i][0];
        EXPECT_EQ(row.title, QLatin1String(codes[i][2])) << codes[i][0];
        ASSERT_EQ(scriptDiagCodeInfo(QLatin1String(codes[i][0])), &row);
    }
}

TEST(ScriptVocabulary, WordListsAndCodes)
{
    EXPECT_EQ(scriptReservedWords.size(), 54);
    for (const char *word : {"typeof", "window", "globalThis", "setInterval", "while"})
        EXPECT_TRUE(scriptReservedWords.contains(QLatin1String(word))) << word;
    // Absence from this list does not make a word free for use as a name: the parser refuses Math
    // in a declaration all the same.
    for (const char *word : {"Math", "hmi", "console", "let", "if"})
        EXPECT_FALSE(scriptReservedWords.contains(QLatin1String(word))) << word;
    EXPECT_TRUE(scriptBlacklistedMembers.contains(QStringLiteral("window")));
    EXPECT_TRUE(scriptDeprecatedHostApis.contains(QStringLiteral("setInterval")));
    EXPECT_EQ(scriptAllowedEvents.size(), 13);
    EXPECT_TRUE(scriptAllowedEvents.contains(QStringLiteral("tagChange")));
    EXPECT_TRUE(scriptAllowedEvents.contains(QStringLiteral("onTagChange")));
    for (const char *word : {"onTick", "OnOpen"})
        EXPECT_FALSE(scriptAllowedEvents.contains(QLatin1String(word))) << word;
    EXPECT_FALSE(scriptMathFunctions.contains(QStringLiteral("ABS")));
    EXPECT_EQ(scriptDiagCodeTable.size(), 21);
    // The lookup returns a null pointer for an unknown code, as the SCR-999 check shows, so the
    // pointer is asserted before it is read.
    ASSERT_NE(scriptDiagCodeInfo(QStringLiteral("SCR-041")), nullptr);
    EXPECT_EQ(scriptDiagCodeInfo(QStringLiteral("SCR-041"))->severity, QStringLiteral("warning"));
    EXPECT_EQ(scriptDiagCodeInfo(QStringLiteral("SCR-999")), nullptr);
    // These type lists are searched without regard to case, unlike the event and Math names above,
    // which must match exactly.
    EXPECT_TRUE(clickActionTypes.contains(QStringLiteral("button"), Qt::CaseInsensitive));
    EXPECT_TRUE(activeBindingTypes.contains(QStringLiteral("LAMP"), Qt::CaseInsensitive));
    EXPECT_TRUE(valueBindingTypes.contains(QStringLiteral("Jar"), Qt::CaseInsensitive));
}

TEST(ScriptLexer, Table)
{
    struct Case
    {
        const char *source;
        const char *tokens;
        const char *errors;
    };
    const Case cases[] = {
        {"", "End", ""},
        {"a===b", "Identifier EqEq Identifier End", ""},
        {"a!==b", "Identifier NotEq Identifier End", ""},
        {"x=>1", "Identifier Assign Greater Number:1 End", ""},
        {"1.5e3", "Number:1500 End", ""},
        {"1e", "Number:1 Identifier End", ""},
        {"1e+", "Number:1 Identifier Plus End", ""},
        {".5", "Number:0.5 End", ""},
        {"5.", "Number:5 End", ""},
        {"1.2.3", "Number:1.2 Number:0.3 End", ""},
        {"12abc", "Number:12 Identifier End", ""},
        {"1e999", "Invalid End", "invalid number literal@1:1"},
        {"'it\\'s'", "String:it's End", ""},
        {"\"a\\x\" b", "Invalid Identifier End", "unsupported string escape@1:1"},
        {"'ab\nx", "Invalid Identifier End", "unterminated string literal@1:1"},
        {"a /* never closed\nb", "Identifier End", "unterminated block comment@1:3"},
        {"/*/ x */ y // z", "Identifier End", ""},
        {"$", "Invalid End", "unsupported token@1:1"},
        {"a[0]", "Identifier Invalid Number:0 Invalid End", "unsupported token@1:2; unsupported token@1:4"},
        {"& |", "Invalid Invalid End", "unsupported token@1:1; unsupported token@1:3"},
        {"\xc3\xa9", "Invalid End", "unsupported token@1:1"},
        {"Let IF let2 let const var", "Identifier Identifier Identifier Let Let Var End", ""},
        {"a += b -- || && <= %", "Identifier PlusAssign Identifier MinusMinus OrOr AndAnd LessEq Percent End", ""},
    };
    for (const Case &c : cases) {
        const ScriptLexResult lex = lexScript(QString::fromUtf8(c.source));
        EXPECT_EQ(tokenKinds(lex), QLatin1String(c.tokens)) << c.source;
        EXPECT_EQ(errorTexts(lex), QLatin1String(c.errors)) << c.source;
    }

    const ScriptLexResult eq = lexScript(QStringLiteral("a===b"));
    // length counts source characters, 3 for ===, although the kind is the same as for ==.
    EXPECT_EQ(eq.tokens.at(1).length, 3);
    const ScriptLexResult tab = lexScript(QStringLiteral("\tx\n\ny"));
    EXPECT_EQ(tab.tokens.at(0).column, 2);
    EXPECT_EQ(tab.tokens.at(1).line, 3);
    const ScriptLexResult cut = lexScript(QStringLiteral("'ab\nlet"));
    EXPECT_EQ(cut.tokens.at(1).kind, Let);
    EXPECT_EQ(cut.tokens.at(1).line, 2);
    const ScriptLexResult escape = lexScript(QStringLiteral("'a\\xb' c"));
    EXPECT_EQ(escape.tokens.at(0).length, 6);  // the whole literal
    const ScriptLexResult empty = lexScript(QString());
    EXPECT_EQ(empty.tokens.at(0).offset, 0);
    EXPECT_EQ(empty.tokens.at(0).line, 1);
}

namespace {

QString nodeLabel(const ScriptAstNode &n)
{
    // Indexed by token kind like names in tokenKinds(), with empty entries for the twenty kinds
    // before Assign. A change to the enum needs both tables adjusted.
    static const char *ops[] = {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                "=", "+=", "-=", "*=", "/=", "%=", "++", "--", "||", "&&", "==", "!=",
                                "<", "<=", ">", ">=", "+", "-", "*", "/", "%", "!"};
    const QString op = (n.op >= 0 && n.op <= Not) ? QString::fromLatin1(ops[n.op]) : QString();
    switch (n.kind) {
    case Program: return QStringLiteral("prog");
    // A declaration keeps its keyword in value and its name in text, so let r prints as let:r. A
    // refused name leaves text empty and prints as let: alone.
    case Declaration: return n.value.toString() + QLatin1Char(':') + n.text;
    case Assignment: return QStringLiteral("set") + op + QLatin1Char(':') + n.text;
    case IfStatement: return QStringLiteral("if");
    case Block: return QStringLiteral("block");
    case ExpressionStatement: return QStringLiteral("stmt");
    case Literal:
        // An invalid value marks the literal the parser puts where an expression is absent or
        // refused: "a +" comes out as (+ a null).
        if (!n.value.isValid())
            return QStringLiteral("null");
        if (n.value.type() == QVariant::String)
            return QLatin1Char('\'') + n.value.toString() + QLatin1Char('\'');
        return n.value.toString();
    case IdentifierNode: return n.text.isEmpty() ? QStringLiteral("?") : n.text;
    // value is true for the postfix form, so x++ inside an expression prints post++.
    case Unary: return (n.value.toBool() ? QStringLiteral("post") : QString()) + op;
    case Infix: return op;
    case Conditional: return QStringLiteral("?:");
    case HostCall: return QStringLiteral("hmi.") + n.text;
    case MathCall: return QStringLiteral("Math.") + n.text;
    case CtxField: return QStringLiteral("ctx.") + n.text;
    default: return QStringLiteral("#");
    }
}

// Prints a tree in prefix form by recursion, a childless node as its bare label: 1 - 2 - 3 becomes
// (- (- 1 2) 3). The recursion goes as deep as the tree, so this suits the small trees of the
// tables and not the chain of 8000 nodes tested below.
QString shape(const ScriptAstNode &n)
{
    if (n.children.empty())
        return nodeLabel(n);
    QStringList parts{nodeLabel(n)};
    for (const ScriptAstNode &c : n.children)
        parts << shape(c);
    return QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// Reports only the first diagnostic, or an empty string for none. A table row therefore says
// nothing about later ones; where their number matters it is checked separately.
QString firstDiag(const ScriptParseResult &r)
{
    return r.diagnostics.isEmpty() ? QString()
                                   : QStringLiteral("%1@%2:%3").arg(r.diagnostics.first().message)
                                         .arg(r.diagnostics.first().line).arg(r.diagnostics.first().column);
}

// nested(2) is "x = ((1));" and, as the text before the first parenthesis takes four columns,
// opening parenthesis number n is at column 4 + n.
QString nested(int pairs)
{
    return QStringLiteral("x = ") + QString(pairs, QLatin1Char('(')) + QLatin1Char('1')
           + QString(pairs, QLatin1Char(')')) + QLatin1Char(';');
}

} // namespace

TEST(ScriptParser, Table)
{
    struct Case
    {
        QString source;
        const char *shape;
        const char *diag;
    };
    // The two lengths stand on either side of the limit: 32 characters are accepted, and with 33
    // the declaration stays in the tree without a name.
    const QString name32(32, QLatin1Char('a'));
    const QString name33(33, QLatin1Char('a'));
    // Errors do not stop the parser, so a row checks the first diagnostic together with the tree
    // left after recovery. == and < share one level and group to the left, ?: groups to the right,
    // and && binds tighter than ||. As statements ++x and x++ give the same node; inside an
    // expression the postfix form is kept apart. With twelve pairs the refusal is at column 17,
    // the 1 after the last opening parenthesis, and the y = (1); behind it is skipped. A missing
    // semicolon is reported one past the end, column 6 for "x = 1".
    const Case cases[] = {
        {QString(), "prog", ""},
        {QStringLiteral("// only\n/* comments */"), "prog", ""},
        {QStringLiteral("let r = a == b < c;"), "(prog (let:r (< (== a b) c)))", ""},
        {QStringLiteral("let r = 1 - 2 - 3;"), "(prog (let:r (- (- 1 2) 3)))", ""},
        {QStringLiteral("let r = a ? b : c ? d : e;"), "(prog (let:r (?: a b (?: c d e))))", ""},
        {QStringLiteral("let r = a || b && c;"), "(prog (let:r (|| a (&& b c))))", ""},
        {QStringLiteral("let r = 1 + 2 * -3 % 4;"), "(prog (let:r (+ 1 (% (* 2 (- 3)) 4))))", ""},
        {QStringLiteral("var v = - - -1;"), "(prog (var:v (- (- (- 1)))))", ""},
        {QStringLiteral("++x; x++; x--;"), "(prog set++:x set++:x set--:x)", ""},
        {QStringLiteral("y = x++ + 1;"), "(prog (set=:y (+ (post++ x) 1)))", ""},
        {QStringLiteral("y = ++(x);"), "(prog (set=:y ++))", "++/-- only applies to identifiers@1:7"},
        {QStringLiteral("if (a) { b = 1; } else hmi.prev();"),
         "(prog (if a (block (set=:b 1)) (stmt hmi.prev)))", ""},
        {QStringLiteral("x = 1"), "(prog (set=:x 1))", "expected ';' after assignment@1:6"},
        {QStringLiteral("while (x) {} let a = 1;"), "(prog stmt (let:a 1))", "subset syntax forbids 'while'@1:1"},
        {QStringLiteral("Math.abs(1);"), "(prog stmt)",
         "statement must be declaration, assignment, if, block or host call@1:1"},
        {QStringLiteral("hmi.ctx.value;"), "(prog stmt)", "expression statement must be a host call@1:1"},
        {QStringLiteral("let v = hmi.ctx.value(1);"), "(prog (let:v ctx.value))", "ctx fields are read-only scalars@1:22"},
        {QStringLiteral("hmi.write('A', 1,);"), "(prog (stmt (hmi.write 'A' 1)))", "trailing comma in argument list@1:18"},
        {QStringLiteral("let c = a.b;"), "(prog (let:c a))",
         "member access, calls and indexers are forbidden except hmi/Math@1:10"},
        {QStringLiteral("let Math = 1;"), "(prog (let: 1))", "reserved identifier 'Math'@1:5"},
        {QStringLiteral("let %1 = 1;").arg(name32), "(prog (let:aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa 1))", ""},
        {QStringLiteral("let %1 = 1;").arg(name33), "(prog (let: 1))", "identifier longer than 32 characters@1:5"},
        {nested(11), "(prog (set=:x 1))", ""},
        {nested(12) + QStringLiteral(" y = (1);"), "(prog (set=:x null))", "expression nesting exceeds limit@1:17"},
        {QStringLiteral("} x = 1;"), "(prog (set=:x 1))", "unexpected '}'@1:1"},
        {QStringLiteral("$ # x = 1;"), "(prog (set=:x 1))", "unsupported token@1:1"},
        // The pending error covers the statement after the Invalid tokens, and recovery skips past the next ";".
        {QStringLiteral("{ $ # x = 1; y = 2; z = 3; }"), "(prog (block (set=:x 1) (set=:z 3)))", "unsupported token@1:3"},
    };
    for (const Case &c : cases) {
        const ScriptParseResult r = parseScript(c.source);
        EXPECT_EQ(shape(r.root), QLatin1String(c.shape)) << c.source;
        EXPECT_EQ(firstDiag(r), QLatin1String(c.diag)) << c.source;
    }

    // Eleven pairs refused once, and only once.
    EXPECT_EQ(parseScript(nested(12) + QStringLiteral(" y = (1);")).diagnostics.size(), 1);
    // Invalid tokens at top level: one parser diagnostic each beside the lexer's; in a block only the first.
    EXPECT_EQ(parseScript(QStringLiteral("$ # x = 1;")).diagnostics.size(), 4);
    // Two lexer diagnostics and one from the parser make 3, against two and two at top level.
    EXPECT_EQ(parseScript(QStringLiteral("{ $ # x = 1; }")).diagnostics.size(), 3);
    const ScriptParseResult decl = parseScript(QStringLiteral("var v = 1;"));
    EXPECT_EQ(decl.root.children.front().value.toString(), QStringLiteral("var"));
}

TEST(ScriptParser, ExpressionEntry)
{
    struct Case
    {
        const char *source;
        const char *shape;
        const char *diag;
    };
    // The root here is the expression itself, with no Program node around it. Input left after a
    // complete expression is reported and dropped: "1 2" keeps 1 and points at column 3. A missing
    // operand is reported one past the end, column 4 for "a +", and filled with an empty literal.
    const Case cases[] = {
        {"a + 1 * 2", "(+ a (* 1 2))", ""},
        {"hmi.ctx.value > 3 ? 'hi' : 'lo'", "(?: (> ctx.value 3) 'hi' 'lo')", ""},
        {"a +", "(+ a null)", "expected expression@1:4"},
        {"1 2", "1", "expected end of expression@1:3"},
        {"", "null", "expected expression@1:1"},
        {"a; b", "a", "expected end of expression@1:2"},
    };
    for (const Case &c : cases) {
        const ScriptParseResult r = parseScriptExpression(QLatin1String(c.source));
        EXPECT_EQ(shape(r.root), QLatin1String(c.shape)) << c.source;
        EXPECT_EQ(firstDiag(r), QLatin1String(c.diag)) << c.source;
    }
}

TEST(ScriptParser, NestingIsBoundedAndTreesCopyFlat)
{
    // One thousand blocks inside each other run past the bound. The error must come once, not once
    // per level, so the loop below counts that message alone and leaves room for other
    // diagnostics.
    const QString blocks = QString(1000, QLatin1Char('{')) + QString(1000, QLatin1Char('}'));
    const ScriptParseResult r = parseScript(blocks);
    ASSERT_FALSE(r.diagnostics.isEmpty());
    EXPECT_EQ(r.diagnostics.first().message, QStringLiteral("statement nesting exceeds limit"));
    int nesting = 0;
    for (const ScriptDiag &d : r.diagnostics)
        nesting += d.message == QLatin1String("statement nesting exceeds limit");
    EXPECT_EQ(nesting, 1);

    // Prefix operators count as nesting as well, so a long run of ! is refused like too many
    // parentheses, and with a single diagnostic.
    const ScriptParseResult bangs = parseScript(QStringLiteral("x = ") + QString(1000, QLatin1Char('!')) + "1;");
    ASSERT_EQ(bangs.diagnostics.size(), 1);
    EXPECT_EQ(bangs.diagnostics.first().message, QStringLiteral("expression nesting exceeds limit"));

    // 255 levels within the bound parse as usual.
    const QString deepOk = QString(255, QLatin1Char('{')) + QStringLiteral("x = 1;") + QString(255, QLatin1Char('}'));
    EXPECT_TRUE(parseScript(deepOk).diagnostics.isEmpty());

    // A left-leaning chain of 8000 infix nodes copies and dies without deep recursion.
    QString chain = QStringLiteral("x = 1");
    // Each step adds one + node on top of the previous tree, so the tree grows 8000 deep to the
    // left. The nesting bound does not object, since it does not count the length of a chain.
    for (int i = 0; i < 8000; ++i)
        chain += QStringLiteral("+1");
    chain += QLatin1Char(';');
    ScriptParseResult longChain = parseScript(chain);
    EXPECT_TRUE(longChain.diagnostics.isEmpty());
    // The copy and the original both live until the test ends, so two deep trees are destroyed
    // there.
    ScriptAstNode copy = longChain.root;
    int count = 0;
    copy.visit([&count](const ScriptAstNode &) { ++count; });
    // One Program, one assignment, 8001 literals and 8000 + nodes make 16003.
    EXPECT_EQ(count, 1 + 1 + 8001 + 8000);
}
