// The LD-Safe ST dialect on tables of logic texts: the rungs each gives, or
// its messages; and the plain text tests the dialect is built on.
#include <agent/ldbridge/ldsafe/LdConditions.h>
#include <agent/ldbridge/ldsafe/LdSafeStDriver.h>
#include <agent/ldbridge/ldsafe/LdSafeStLiterals.h>

#include <plcmodel/PLC_TypeKind.h>

#include <gtest/gtest.h>

#include <QMap>

#include <PrintQt.h>

namespace K = PLC_TypeKind;

namespace {

// The variables of a small program: BOOL contacts, integers and reals.
bool fixtureType(const QString &name, quint32 &kind)
{
    // The lookup is case-sensitive. Names such as q and k are left out on purpose of the
    // expectations: as a contact q cannot be resolved, while as a target an unknown name is
    // accepted. Returning false, not some default kind, is what tells the parser that a name is
    // unknown.
    static const QMap<QString, quint32> kinds = {
        {"a", K::Bool},  {"b", K::Bool},  {"c", K::Bool},   {"e", K::Bool},  {"x", K::Bool},
        {"y", K::Bool},  {"z", K::Bool},  {"b1", K::Bool},  {"b2", K::Bool}, {"i", K::Int},
        {"n", K::Int},   {"cnt", K::Int}, {"dw", K::Dint},  {"r", K::Real},  {"t", K::Time},
    };
    const auto it = kinds.constFind(name);
    if (it == kinds.constEnd())
        return false;
    kind = it.value();
    return true;
}

// Prints a condition in prefix form, so the nesting stays visible: a OR b OR c gives OR(a, b, c),
// while a OR (b OR c) gives OR(a, OR(b, c)). Infix text would hide that difference.
QString tree(const LdExprPtr &e)
{
    // A rung without a condition has a null tree; the dash keeps its place in the expected text.
    if (!e)
        return QStringLiteral("-");
    QStringList parts;
    // Children are rendered first, so each case below only has to join finished texts.
    for (const LdExprPtr &child : e->children)
        parts << tree(child);
    switch (e->kind) {
    case LdExpr::Contact:
        return edgeContactText(e->edge, e->name);
    case LdExpr::Not:
        // value(0) gives an empty string when the node has no child, where an index access would
        // assert.
        return QStringLiteral("NOT ") + parts.value(0);
    case LdExpr::And:
        return QStringLiteral("AND(%1)").arg(parts.join(", "));
    case LdExpr::Or:
        return QStringLiteral("OR(%1)").arg(parts.join(", "));
    default:
        // Whatever is left is treated as a compare. No spaces are added here, so those in "i < dw
        // [dw]" come with the operator text. The suffixes expose the width chosen from the operand
        // types, which the operator alone does not show.
        return e->left + compareOperatorText(e->compareOp) + e->right + (e->doubleWord ? " [dw]" : "")
               + (e->real ? " [real]" : "");
    }
}

QString action(const LdAction &a)
{
    // Marks a target that the parser invented, together with its kind: a temporary for INT_TO_REAL
    // prints as {14}. A target written in the source has no suffix, so the two cannot be confused
    // in an expected text.
    const QString implicit = a.implicitTarget ? QStringLiteral(" {%1}").arg(a.targetTypeKind) : QString();
    switch (a.kind) {
    case LdAction::Set:
        return "SET " + a.target;
    case LdAction::Reset:
        return "RST " + a.target;
    case LdAction::Call:
        return a.callee + "(" + a.arguments + ")";
    case LdAction::Conversion:
        // A conversion keeps the function in callee and its input in expression; both are put back
        // together here.
        return a.target + " := " + a.callee + "(" + a.expression + ")" + implicit;
    default:
        // An empty expression means that the rung's condition drives the target, so "y := a;" on a
        // BOOL appears as condition a with y as the coil.
        return a.target + " := " + (a.expression.isEmpty() ? QStringLiteral("<coil>") : a.expression) + implicit;
    }
}

// Each rung as "condition | action; action", or the messages when the text failed.
QStringList outcome(const LdRebuildResult &result)
{
    // A failed result gives its messages and drops its rungs, so one list of strings can state
    // either outcome. Rungs and messages are never mixed in it.
    if (!result.ok)
        return result.errors;
    QStringList rungs;
    for (const LdRung &rung : result.rungs) {
        QStringList actions;
        for (const LdAction &a : rung.actions)
            actions << action(a);
        // For example, "IF c THEN SET(x); SET(y); END_IF;" becomes "c | SET x; SET y".
        rungs << tree(rung.condition) + " | " + actions.join("; ");
    }
    return rungs;
}

// Runs the parser and renders its result. Without typed no resolver is set, and names keep
// whatever meaning the text alone gives them: "IF cnt" stays a plain contact instead of being
// handled as an INT.
QStringList parse(const QString &text, bool typed, int firstLdc = 0)
{
    LdRebuildOptions options;
    if (typed)
        options.typeOf = fixtureType;
    // Sets only the numbering of the _ldc temporaries; the _cvt numbering keeps its default.
    options.nextLdcIndex = firstLdc;
    return outcome(parseLdRebuild(text, &options));
}

// Adds the prefix that the dialect puts before its own messages. The refusals of direct PLC
// addresses come without it, so the table writes those out in full.
QString msg(const char *text)
{
    return QStringLiteral("[LD-Safe ST] ") + QString::fromUtf8(text);
}

// One row of the table: a source text and the rendered outcome it must give.
struct DialectCase
{
    const char *name;
    const char *text;
    // Whether names are resolved through fixtureType. Several rows run nearly the same text with
    // and without it to show what depends on types.
    bool typed;
    // Rungs in execution order for a text that parses, otherwise the messages in the order they
    // are reported. Empty for a text that is accepted but yields no rung, such as blank text or
    // one that only defines named conditions.
    QStringList expected;
};

} // namespace

// Covers lowering and refusal in one table. A row compares the complete list, so an extra rung or
// a second message fails it just as a missing one does.
TEST(LdSafeStDialect, LowersEachTextIntoItsRungsOrRefusesIt)
{
    // Operands of + and * may only be simple, so nested parts move into temporaries in a rung
    // ahead of their use: a + b * c > 0 gives _ldc0 := b * c, then _ldc1 := a + _ldc0, then the
    // compare. An assignment keeps its outermost operation and saves one temporary. A negation is
    // pushed down to the contacts, which is why XOR, ELSE and NOT refuse an edge: it has no
    // negated form. A nested IF splits the actions around it into separate rungs, so SET(x), the
    // inner IF and SET(z) keep their order.
    const DialectCase cases[] = {
        // Temporaries, literals and conversions.
        {"a + b * c flattened", "IF a + b * c > 0 THEN SET(x); END_IF;", false,
         {"- | _ldc0 := b * c {8}; _ldc1 := a + _ldc0 {8}", "_ldc1 > 0 | SET x"}},
        {"the outer operation of an assignment stays", "y := a + b * c;", false,
         {"- | _ldc0 := b * c {8}; y := a + _ldc0"}},
        {"-5 stays a literal", "k := -5;", false, {"- | k := -5"}},
        {"-x becomes 0 - x", "k := -x;", false, {"- | k := 0 - x"}},
        {"- -5", "k := - -5 * 2;", false, {"- | _ldc0 := 0 - -5 {8}; k := _ldc0 * 2"}},
        {"a REAL converted to REAL is itself", "q := INT_TO_REAL(r) * 2.0;", true, {"- | q := r * 2.0"}},
        {"an INT converted to REAL", "q := INT_TO_REAL(i) * 2.0;", true,
         {"- | _cvt0 := INT_TO_REAL(i) {14}; q := _cvt0 * 2.0"}},
        {"without a resolver every conversion is a temporary", "q := INT_TO_REAL(r) * 2.0;", false,
         {"- | _cvt0 := INT_TO_REAL(r) {14}; q := _cvt0 * 2.0"}},
        {"the conversion of an expression", "q := INT_TO_REAL(IN := i + 1);", true,
         {"- | _ldc0 := i + 1 {8}; q := INT_TO_REAL(_ldc0)"}},
        {"a conversion's argument named otherwise", "q := INT_TO_REAL(X := i);", true,
         {msg("INT_TO_REAL input argument must be positional or named IN")}},
        {"a conversion of two arguments", "q := INT_TO_REAL(i, n);", true,
         {msg("INT_TO_REAL requires exactly one input argument, e.g. INT_TO_REAL(source)")}},
        {"a conversion into no known type", "q := INT_TO_LTIME(i);", true,
         {msg("Unrecognized ANY_TO_ANY conversion target type in 'INT_TO_LTIME'")}},
        {"a conversion of a call", "q := INT_TO_REAL(MAX(i, n));", true,
         {msg("INT_TO_REAL input argument must be a variable, IEC literal, or arithmetic expression (other function "
              "calls are forbidden)")}},
        // Calls and their arguments.
        {"named operands in either order", "k := ADD(IN2 := n, IN1 := i);", true, {"- | k := i + n"}},
        {"ADD of one operand", "k := ADD(i);", true, {msg("ADD requires two operands (positional or IN1/IN2)")}},
        {"ADD by pins", "k := ADD(IN1 := i, IN2 := n);", true, {"- | k := i + n"}},
        {"a mix of named and positional", "k := ADD(IN1 := i, n);", true,
         {msg("ADD requires two operands (positional or IN1/IN2)")}},
        {"contact logic on a pin", "F1(EN := a AND b);", true,
         {msg("FB/FC pin argument cannot use NOT/AND/OR/XOR/compare; assign to an intermediate variable first. "
              "Offending: EN := a AND b")}},
        {"contact logic as a positional argument", "F1(a AND b);", true, {"- | F1(a AND b)"}},
        {"pins and outputs as written", "m1(Start := a, Done => y);", true, {"- | M1(Start := a, Done => y)"}},
        {"SET without operand", "SET();", true, {msg("SET/RST requires one operand")}},
        {"SET of two operands sets the first", "SET(x, y);", true, {"- | SET x"}},
        {"a selection call gets its output", "k := MAX(i, n);", true, {"- | MAX(i, n, OUT => k)"}},
        {"an output already bound", "k := MAX(i, n, OUT => j);", true, {"- | MAX(i, n, OUT => j)"}},
        // Contact logic.
        {"BOOL equality", "IF b1 = b2 THEN SET(x); END_IF;", true,
         {"OR(AND(b1, b2), AND(NOT b1, NOT b2)) | SET x"}},
        {"BOOL inequality with TRUE", "IF b1 <> TRUE THEN SET(x); END_IF;", true,
         {"OR(AND(b1, NOT SM0), AND(NOT b1, SM0)) | SET x"}},
        {"INT with DINT is double-word", "IF i < dw THEN SET(x); END_IF;", true, {"i < dw [dw] | SET x"}},
        {"INT with REAL is real", "IF i >= r THEN SET(x); END_IF;", true, {"i >= r [real] | SET x"}},
        {"INT with a BOOL-like literal stays a compare", "IF i = 1 THEN SET(x); END_IF;", true, {"i = 1 | SET x"}},
        {"NOT pushed down", "IF NOT (a AND NOT b) THEN SET(x); END_IF;", true, {"OR(NOT a, b) | SET x"}},
        {"negated compare", "IF NOT (i > 5) THEN SET(x); END_IF;", true, {"i <= 5 | SET x"}},
        {"CASE labels", "CASE n OF 1, 3..5, -2: SET(x); END_CASE;", true,
         {"OR(n = 1, AND(n >= 3, n <= 5), n = -2) | SET x"}},
        {"CASE with ELSE", "CASE n OF 1: SET(x); ELSE RST(x); END_CASE;", true,
         {"n = 1 | SET x", "n <> 1 | RST x"}},
        {"an enumeration label", "CASE n OF Red: SET(x); END_CASE;", true,
         {msg("CASE label 'Red' is not supported (only integer constants and ranges a..b)")}},
        {"an INT contact compares with 0", "IF cnt THEN SET(x); END_IF;", true, {"cnt = 0 | SET x"}},
        {"a negated INT contact", "IF NOT cnt THEN SET(x); END_IF;", true, {"cnt <> 0 | SET x"}},
        {"a REAL contact", "IF r THEN SET(x); END_IF;", true,
         {msg("IF condition: REAL/LREAL value 'r' cannot be used directly; use an explicit comparison (e.g. r >= "
              "50.0)")}},
        {"a negated REAL contact", "IF NOT r THEN SET(x); END_IF;", true,
         {msg("IF condition: REAL/LREAL value 'r' cannot be used directly; use an explicit comparison (e.g. r < "
              "50.0)")}},
        {"a TIME contact", "IF t THEN SET(x); END_IF;", true,
         {msg("IF condition: type of variable 't' cannot be used as contact logic")}},
        {"an unknown contact", "IF q THEN SET(x); END_IF;", true,
         {msg("IF condition: cannot resolve type of variable 'q'; use BOOL or an explicit comparison (e.g. q = 0)")}},
        {"without a resolver contacts are not typed", "IF cnt THEN SET(x); END_IF;", false, {"cnt | SET x"}},
        {"an OR chain is one node", "y := a OR b OR c;", true, {"OR(a, b, c) | y := <coil>"}},
        {"a right OR is not merged", "y := a OR (b OR c);", true, {"OR(a, OR(b, c)) | y := <coil>"}},
        {"AND below OR", "y := a AND b OR c;", true, {"OR(AND(a, b), c) | y := <coil>"}},
        {"XOR", "y := a XOR b;", true, {"OR(AND(a, NOT b), AND(NOT a, b)) | y := <coil>"}},
        {"TRUE and FALSE are system bits", "IF TRUE THEN SET(x); END_IF; IF FALSE THEN SET(y); END_IF;", true,
         {"SM0 | SET x", "SM1 | SET y"}},
        {"a chained equality", "IF x = y = z THEN SET(a); END_IF;", true,
         {msg("Chained equality comparison is forbidden in LD-Safe contact logic"), msg("Invalid IF condition expression")}},
        {"a negated edge", "IF NOT R_EDGE(x) THEN SET(a); END_IF;", true,
         {msg("NOT R_EDGE/F_EDGE is forbidden; use F_EDGE/R_EDGE instead"), msg("Invalid IF condition expression")}},
        {"an edge in series", "IF R_EDGE(x) AND y THEN SET(a); END_IF;", true, {"AND(R_EDGE(x), y) | SET a"}},
        {"a falling edge", "IF FALLING_EDGE(x) THEN SET(a); END_IF;", true, {"F_EDGE(x) | SET a"}},
        {"an edge in parentheses", "IF R_EDGE((x)) THEN SET(a); END_IF;", true, {"R_EDGE(x) | SET a"}},
        {"an edge of two arguments", "IF R_EDGE(x, y) THEN SET(a); END_IF;", true,
         {msg("R_EDGE/F_EDGE requires exactly one variable argument"), msg("Invalid IF condition expression")}},
        {"an edge of an expression", "IF R_EDGE(x + 1) THEN SET(a); END_IF;", true,
         {msg("R_EDGE/F_EDGE argument must be a simple variable path"), msg("Invalid IF condition expression")}},
        {"an edge of a named input", "IF R_EDGE(CLK := x) THEN SET(a); END_IF;", true,
         {msg("R_EDGE/F_EDGE argument must be a simple variable path"), msg("Invalid IF condition expression")}},
        {"an edge of an INT", "IF R_EDGE(i) THEN SET(a); END_IF;", true,
         {msg("R_EDGE/F_EDGE requires a BOOL variable; 'i' is not BOOL")}},
        {"a compare function", "IF GT(i, n) THEN SET(a); END_IF;", true, {"i > n | SET a"}},
        {"a compare function of one operand", "IF GT(i) THEN SET(a); END_IF;", true,
         {msg("GT requires two operands (positional or IN/IN2)"), msg("Invalid IF condition expression")}},
        {"unary minus", "IF -a THEN SET(x); END_IF;", true,
         {msg("Unary +/- is forbidden in LD-Safe contact logic"), msg("Invalid IF condition expression")}},
        {"a power", "IF a ** 2 THEN SET(x); END_IF;", true,
         {msg("POWER operator is forbidden in LD-Safe contact logic"), msg("Invalid IF condition expression")}},
        {"a number as a contact", "IF 5 THEN SET(x); END_IF;", true,
         {msg("Only BOOL TRUE/FALSE literals allowed as constants in contact logic"),
          msg("Invalid IF condition expression")}},
        {"a function as a condition", "IF MAX(a, b) THEN SET(x); END_IF;", true,
         {msg("Function calls and complex literals are forbidden in LD-Safe contact logic"),
          msg("Invalid IF condition expression")}},
        {"a function after an earlier message", "SET(); IF MAX(a, b) THEN SET(x); END_IF;", true,
         {msg("SET/RST requires one operand"), msg("Invalid IF condition expression")}},
        {"a named condition", "_tmp1 := a AND b; IF _tmp1 THEN SET(x); END_IF;", true, {"AND(a, b) | SET x"}},
        {"only named conditions", "_tmp1 := a AND b;", true, {}},
        // Edges that have no negated form are refused, not dropped.
        {"an edge of a named condition", "_tmp1 := a AND b; IF R_EDGE(_tmp1) THEN SET(x); END_IF;", true,
         {msg("R_EDGE/F_EDGE argument must be a simple variable path"), msg("Invalid IF condition expression")}},
        {"an edge XOR a contact", "y := R_EDGE(x) XOR z;", true,
         {msg("XOR with R_EDGE/F_EDGE is forbidden: an edge contact cannot be negated; assign the edge to a BOOL "
              "variable at top level first"),
          msg("Invalid expression in assignment to y")}},
        {"ELSE after an edge", "IF R_EDGE(x) THEN SET(a); ELSE SET(b); END_IF;", true,
         {msg("ELSIF/ELSE after an R_EDGE/F_EDGE condition is forbidden: an edge contact cannot be negated; write "
              "the other case as an IF of its own")}},
        {"a named edge negated", "_tmp1 := R_EDGE(x); IF NOT _tmp1 THEN SET(a); END_IF;", true,
         {msg("NOT R_EDGE/F_EDGE is forbidden; use F_EDGE/R_EDGE instead")}},
        {"a rising edge with no ELSE", "IF R_EDGE(x) THEN SET(a); END_IF;", true, {"R_EDGE(x) | SET a"}},
        // Statements.
        {"BOOL logic inside IF", "IF c THEN y := a AND b; END_IF;", true,
         {msg("BOOL logic assignment (AND/OR/NOT/compare RHS) inside IF/CASE body is not supported; use SET/RST or "
              "move it to top level"),
          msg("IF must have at least one output action in THEN")}},
        {"the temporaries of the condition count as a rung", "IF i + n > 5 THEN y := a AND b; END_IF;", true,
         {msg("BOOL logic assignment (AND/OR/NOT/compare RHS) inside IF/CASE body is not supported; use SET/RST or "
              "move it to top level")}},
        {"a BOOL literal inside IF", "IF c THEN y := TRUE; END_IF;", true, {"c | y := TRUE"}},
        {"two actions, one rung", "IF c THEN SET(x); SET(y); END_IF;", true, {"c | SET x; SET y"}},
        {"nested IF", "IF c THEN SET(x); IF e THEN SET(y); END_IF; SET(z); END_IF;", true,
         {"c | SET x", "AND(c, e) | SET y", "c | SET z"}},
        {"IF ELSIF ELSE", "IF a THEN SET(x); ELSIF b THEN SET(y); ELSE SET(z); END_IF;", true,
         {"a | SET x", "AND(NOT a, b) | SET y", "AND(NOT a, NOT b) | SET z"}},
        {"a compare ELSE", "IF i > 80 THEN RST(x); ELSE SET(x); END_IF;", true, {"i > 80 | RST x", "i <= 80 | SET x"}},
        {"a BOOL copy at top level is a coil", "y := a;", true, {"a | y := <coil>"}},
        {"an untyped copy is an assignment", "y := a; z := b;", false, {"- | y := a; z := b"}},
        {"arithmetic into a BOOL", "y := i + 1;", true, {msg("Arithmetic assignment target y must not be BOOL")}},
        {"contact logic into an INT", "n := a AND b;", true,
         {msg("BOOL logic expression can only be assigned to a BOOL variable, but n is not BOOL")}},
        {"a user function as a value", "k := F(i);", true,
         {msg("Function calls and complex literals are forbidden in LD-Safe contact logic"),
          msg("Invalid expression in assignment to k")}},
        {"FOR", "FOR j := 1 TO 3 DO SET(x); END_FOR;", true, {msg("FOR is forbidden")}},
        {"WHILE", "WHILE a DO SET(x); END_WHILE;", true, {msg("WHILE is forbidden")}},
        {"REPEAT", "REPEAT SET(x); UNTIL a END_REPEAT;", true, {msg("REPEAT is forbidden")}},
        {"an element of an array of instances", "timers[i](IN := a, PT := T#1s);", true,
         {msg("TIMERS[...]: an element of an array of instances cannot be called in a ladder network; call it from "
              "an ST block")}},
        {"a lone semicolon", ";", true,
         {msg("Unsupported statement type in logic_st (only assignment / IF / CASE / function call allowed)")}},
        {"RETURN", "RETURN;", true,
         {msg("Unsupported statement type in logic_st (only assignment / IF / CASE / function call allowed)")}},
        // The driver.
        {"a text without the final semicolon", "k := i + n", true, {"- | k := i + n"}},
        {"the % operator", "k := i % n;", true, {"- | k := i MOD n"}},
        {"MOD as a call", "k := MOD(i, n);", true, {"- | k := i MOD n"}},
        {"MOD by pins", "k := mod(IN1 := i, IN2 := n);", true, {"- | k := i MOD n"}},
        {"an empty text", "   ", true, {}},
        {"AT %MX0.0", "VAR v AT %MX0.0 : BOOL; END_VAR WHILE a DO END_WHILE;", true,
         {"Direct PLC address binding (AT %...) is forbidden. Declare a named variable and bind the address in the "
          "variable table instead."}},
        {":= %MW10", "k := %MW10;", true,
         {"Direct PLC address in assignment (:= %... or => %...) is forbidden. Use a named variable that is bound to "
          "the address in the variable table."}},
    };
    // The direct address rows also fix an order: the text with AT %MX0.0 contains a WHILE as well,
    // but only the address message is expected, so that check ends the work before the dialect
    // rules are applied.
    for (const DialectCase &c : cases) {
        // Puts the row's name on a failure, as all rows share the one expectation below.
        SCOPED_TRACE(c.name);
        // A non-fatal check, so one broken rule does not hide the rows after it.
        EXPECT_EQ(parse(QString::fromUtf8(c.text), c.typed), c.expected) << c.text;
    }
}

// Several texts can feed one program, so a later text must not reuse the temporary names of an
// earlier one. The caller passes the counters of one result into the options of the next.
TEST(LdSafeStDialect, TemporariesContinueFromTheGivenNumbers)
{
    // Starting from 5, the two temporaries become _ldc5 and _ldc6, and the compare refers to the
    // renumbered name.
    EXPECT_EQ(parse("IF a + b * c > 0 THEN SET(x); END_IF;", false, 5),
              QStringList({"- | _ldc5 := b * c {8}; _ldc6 := a + _ldc5 {8}", "_ldc6 > 0 | SET x"}));
    LdRebuildOptions options;
    const LdRebuildResult first = parseLdRebuild("IF a + b * c > 0 THEN SET(x); END_IF;", &options);
    // The result holds the next free number, not the last one used: _ldc0 and _ldc1 were taken, so
    // it is 2. No conversion temporary was made, so that counter stays at 0.
    EXPECT_EQ(first.nextLdcIndex, 2);
    EXPECT_EQ(first.nextCvtIndex, 0);
    options.nextLdcIndex = first.nextLdcIndex;
    options.nextCvtIndex = first.nextCvtIndex;
    // Only the sum needs a temporary, and it continues at _ldc2. The conversion is the outermost
    // operation and writes straight into q, so no _cvt name is used.
    EXPECT_EQ(outcome(parseLdRebuild("q := INT_TO_REAL(a + b);", &options)),
              QStringList({"- | _ldc2 := a + b {8}; q := INT_TO_REAL(_ldc2)"}));
    options.nextLdcIndex = 7;
    const LdRebuildResult blank = parseLdRebuild("  ", &options);
    EXPECT_TRUE(blank.ok);
    // Blank text succeeds with a fresh result whose counter is 0; the 7 passed in is not carried
    // through.
    EXPECT_EQ(blank.nextLdcIndex, 0);
}

// A text that does not parse gives syntax errors alone. Dialect rules applied to a broken tree
// could add messages about code the user did not write that way.
TEST(LdSafeStDialect, SyntaxErrorsAreTheListenersOnly)
{
    // Contains both kinds of fault: a forbidden WHILE and an assignment with no right side. Only
    // the second may be reported.
    const LdRebuildResult result = parseLdRebuild("WHILE a DO SET(x); END_WHILE; y := ;");
    ASSERT_FALSE(result.ok);
    // Without this check an empty list would let the loop below pass with nothing tested.
    ASSERT_FALSE(result.errors.isEmpty());
    for (const QString &error : result.errors) {
        EXPECT_TRUE(error.startsWith("Error: ")) << error.toStdString();
        EXPECT_FALSE(error.contains("[LD-Safe ST]")) << error.toStdString();
    }
    const QStringList listed = ldSafeParseErrors("y := ;");
    // The size is asserted first because first() needs a non-empty list.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed.first().startsWith("Error: Syntax error LdRebuild")) << listed.first().toStdString();
    EXPECT_TRUE(ldSafeParseErrors("").isEmpty());
    // Once the syntax is in order, the same function does report the dialect's refusals.
    EXPECT_EQ(ldSafeParseErrors("FOR j := 1 TO 2 DO END_FOR;"), QStringList{msg("FOR is forbidden")});
}

// Tests the way back, from condition trees to text, and then the whole trip from text to rungs to
// text.
TEST(LdSafeStDialect, RungsWrittenBackAsOneLineEach)
{
    const auto contact = [](const char *name) { return makeContact(name); };
    // Builds an operator node directly, so the writer is tested on exact trees without depending
    // on what the parser would make of a text.
    const auto node = [](int kind, const QVector<LdExprPtr> &children) {
        auto made = LdExprPtr::create();
        made->kind = kind;
        made->children = children;
        return made;
    };
    // Only the target is set. With no expression the action is a coil, which the writer turns into
    // "y := TRUE" inside the IF.
    LdAction coil;
    coil.target = "y";
    // The inner AND gets parentheses although it binds tighter than OR anyway; a nested group is
    // always expected to be marked here.
    LdRung orOfAnd{node(LdExpr::Or, {node(LdExpr::And, {contact("a"), contact("b")}), contact("c")}), {coil}};
    EXPECT_EQ(rungText(orOfAnd, {}), "IF (a AND b) OR c THEN y := TRUE; END_IF;");
    // Here the parentheses carry the meaning: without them the text would read as a OR (b AND c).
    LdRung andOfOr{node(LdExpr::And, {node(LdExpr::Or, {contact("a"), contact("b")}), contact("c")}), {coil}};
    EXPECT_EQ(rungText(andOfOr, {}), "IF (a OR b) AND c THEN y := TRUE; END_IF;");
    LdRung named{contact("_tmp1"), {coil}};
    // The second argument maps the names of conditions to their trees. The contact _tmp1 is
    // replaced by its definition, so the written line does not refer to a name that exists only in
    // the source text.
    EXPECT_EQ(rungText(named, {{"_tmp1", node(LdExpr::Not, {contact("a")})}}), "IF NOT a THEN y := TRUE; END_IF;");

    // Actions without a condition are gathered under SM0, the contact that TRUE also becomes, so
    // that each line has the same IF form. The BOOL assignment turns its right side into the
    // condition instead.
    EXPECT_EQ(normalizeLogicSt("Count := Count + 1; SET(Lamp); Run := Start AND NOT Stop;"),
              QStringList({"IF SM0 THEN Count := Count + 1; SET(Lamp); END_IF;",
                           "IF Start AND NOT Stop THEN Run := TRUE; END_IF;"}));
    // Text already in the normal form comes back unchanged, so normalizing twice is harmless and
    // texts can be compared after it.
    EXPECT_EQ(normalizeLogicSt("IF Start AND NOT Stop THEN Run := TRUE; END_IF;"),
              QStringList({"IF Start AND NOT Stop THEN Run := TRUE; END_IF;"}));
    // A refused text gives an empty list and no messages; a caller that wants the reason has to
    // ask ldSafeParseErrors().
    EXPECT_TRUE(normalizeLogicSt("WHILE a DO END_WHILE;").isEmpty());
}

// Checks the helpers that work on plain strings with no parser behind them. Their edge cases are
// mostly about word limits, signs and brackets.
TEST(LdSafeStDialect, TextTests)
{
    // An expected split: position is the index of the operator in text, and name is its function
    // name, not its symbol. Both are mere fillers where found is false.
    struct Split
    {
        const char *text;
        bool found;
        int position;
        const char *name;
    } splits[] = {
        {"a - -b", true, 2, "SUB"}, {"-a", false, 0, ""},      {"a + b + c", false, 0, ""},
        {"a mod b", true, 2, "MOD"}, {"amodb", false, 0, ""},   {"a_MOD_b", false, 0, ""},
        {"(a + b)", false, 0, ""},  {"x MOD 3", true, 2, "MOD"}, {"tank[3] - 1", true, 8, "SUB"},
    };
    // Only a single binary operator outside brackets counts. In "a - -b" it is the minus at 2, as
    // the second one is a sign; in "tank[3] - 1" it is at 8, behind the index. MOD needs to stand
    // as a word of its own, so amodb and a_MOD_b have none.
    for (const Split &s : splits) {
        int position = -1;
        int length = 0;
        QString name;
        EXPECT_EQ(findArithmeticOperator(s.text, &position, &length, &name), s.found) << s.text;
        // The outputs are compared only after a hit, since their content after a miss is not part
        // of what is tested.
        if (s.found) {
            EXPECT_EQ(position, s.position) << s.text;
            EXPECT_EQ(name, s.name) << s.text;
        }
    }
    QString left, op, right;
    EXPECT_TRUE(splitBinaryArithmetic("a + b", &left, &op, &right));
    // The operator comes back as ADD, the name a function call would use, and the operands come
    // back without the spaces around them.
    EXPECT_EQ(QStringList({left, op, right}), QStringList({"a", "ADD", "b"}));
    EXPECT_TRUE(splitBinaryArithmetic("x MOD 3", &left, &op, &right));
    EXPECT_EQ(QStringList({left, op, right}), QStringList({"x", "MOD", "3"}));
    // More than one operator, outer parentheses or a call as an operand make the split fail, as
    // neither side would then be a simple operand. No outputs are needed, so null is passed for
    // them.
    for (const char *refused : {"a + b + c", "(a + b)", "a + b * c", "f(a) + 1"})
        EXPECT_FALSE(splitBinaryArithmetic(refused, nullptr, nullptr, nullptr)) << refused;

    // A constant index keeps an operand simple, so tank[3].level passes, while tank[i] below does
    // not because its element is known only at run time.
    for (const char *simple : {"tank[3].level", "Speed", "12", "T#5s", "'text'"})
        EXPECT_TRUE(isSimpleArithOperand(simple)) << simple;
    for (const char *notSimple : {"tank[i]", "Mode", "", "a+b"})
        EXPECT_FALSE(isSimpleArithOperand(notSimple)) << notSimple;

    // Prefixes are matched in either case and a qualifier such as ns:: is skipped. Text that fits
    // no literal form falls back to INT: so does the name Speed, and so does the DT literal whose
    // month has only one digit.
    const struct
    {
        const char *text;
        quint32 kind;
    } kinds[] = {{"3.5", K::Real},          {"16#FF", K::Int},    {"12", K::Int},     {"'abc'", K::String},
                 {"d#2024-01-31", K::Date}, {"T#5s", K::Time},    {"TOD#12:00:00", K::Tod}, {"Speed", K::Int},
                 {"DT#2024-01-02-03:04:05", K::Dt}, {"ns::D#2024-01-02", K::Date},
                 {"DT#2024-01-02-03:04:05.678", K::Dt}, {"dt#2024-01-02-03:04:05", K::Dt},
                 {"DT#2024-1-02-03:04:05", K::Int}, {"TOD#12:30:00.5", K::Tod}, {"1.5", K::Real}, {"'on'", K::String},
                 // The long prefixes name the same kinds as the short ones.
                 {"TIME#5s", K::Time}, {"time#1h2m", K::Time}, {"TIME_OF_DAY#12:00:00", K::Tod},
                 {"time_of_day#08:15:30.25", K::Tod}, {"DATE_AND_TIME#2024-01-02-03:04:05", K::Dt},
                 {"date_and_time#2024-01-02-03:04:05.678", K::Dt}, {"DATE#2024-01-31", K::Date}, {"08:15:30", K::Tod}};
    for (const auto &k : kinds)
        EXPECT_EQ(literalTypeKind(k.text), k.kind) << k.text;

    // Surrounding spaces and letter case do not matter, but the whole text must match: TRUE_1 is
    // an ordinary name.
    EXPECT_TRUE(isBoolConstantText(" true "));
    EXPECT_TRUE(isBoolConstantText("sm1"));
    EXPECT_FALSE(isBoolConstantText("TRUE_1"));
    // The pin is found without regard to case and without a space before the arrow. OUTPUT only
    // begins like it and must not count.
    EXPECT_TRUE(hasOutBinding("Q := x, out=>y"));
    EXPECT_FALSE(hasOutBinding("OUTPUT => y"));
    // The result is not simply the larger of the two codes: 8 with 15 gives 14 and 8 with 11 gives
    // 10, while 1 with 8 does give 8.
    EXPECT_EQ(arithResultKind(8, 15), 14u);
    EXPECT_EQ(arithResultKind(8, 11), 10u);
    EXPECT_EQ(arithResultKind(1, 8), 8u);
    // The percent sign is replaced wherever it stands, which also breaks up a direct address and
    // leaves two spaces after IF. A check for direct addresses therefore has to see the text
    // before this step.
    EXPECT_EQ(normalizeModOperator("IF %IX0.0 THEN"), "IF  MOD IX0.0 THEN");
    // The added spaces are needed: without them a%b would become the single name aMODb.
    EXPECT_EQ(normalizeModOperator("y := a%b;"), "y := a MOD b;");
}
