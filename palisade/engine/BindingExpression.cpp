/*
 * Parses a binding's text into a syntax tree and computes its value by walking that tree, with tag
 * values supplied by a resolver callback. parseExpression feeds both evaluateExpression, which
 * gives a value and a short error code, and expressionRefs, which lists the identifiers read.
 * Evaluation does not stop at an error: the failing node yields 0, its code is kept in the
 * Evaluator and the walk goes on. Nothing is cached here, so each evaluation parses its text
 * again.
 */
#include "BindingExpression.h"

#include <hmi-schema/script/ScriptLexer.h>
#include <hmi-schema/script/ScriptParser.h>
#include <hmi-schema/script/ScriptValue.h>

#include <QSet>

#include <cmath>

namespace Hmi {

namespace {

// parseErrorCode looks for the word "trailing" in this text; a rewording without it would turn the
// error code into "token".
const QString kTrailing = QStringLiteral("trailing tokens after expression");

ScriptDiag parserDiag(const QString &message, int offset, int line, int column)
{
    ScriptDiag d;
    d.code = QStringLiteral("SCR-001");
    d.message = message;
    d.offset = offset;
    d.line = line;
    d.column = column;
    return d;
}

// Judges by the first diagnostic only. For a text without usable tokens the lexer's errors stand
// before "empty expression", so their message decides the code.
QString parseErrorCode(const ParsedExpression &parsed)
{
    if (parsed.diagnostics.isEmpty())
        return QStringLiteral("token");
    const QString &message = parsed.diagnostics.first().message;
    if (message.contains(QLatin1String("empty")))
        return QStringLiteral("eof");
    if (message.contains(QLatin1String("trailing")))
        return QStringLiteral("trailing");
    return QStringLiteral("token");
}

// Serves one evaluation: `error` is never reset, and the resolver is held by reference, so it must
// outlive this object.
class Evaluator
{
public:
    explicit Evaluator(const ExpressionResolver &resolver) : m_resolver(resolver) {}

    QString error;

    QVariant eval(const ScriptAstNode &node)
    {
        switch (node.kind) {
        case Literal:
            return node.value;
        case IdentifierNode:
            // Calling an empty std::function would throw, so a missing resolver becomes the
            // "lookup" error instead.
            if (!m_resolver) {
                fail(QStringLiteral("lookup"));
                return 0.0;
            }
            return m_resolver(node.text);
        case Unary:
            return unary(node);
        case Infix:
            return infixChain(node);
        case Conditional:
            if (node.children.size() != 3)
                break;
            // Only the chosen branch is evaluated: with d = 0, `d > 0 ? n / d : 0` gives 0 and
            // reports no "div0".
            return toBool(eval(node.children[0])) ? eval(node.children[1]) : eval(node.children[2]);
        case MathCall:
            return mathCall(node);
        default:
            break;
        }
        fail(QStringLiteral("token"));
        return 0.0;
    }

private:
    void fail(const QString &code)
    {
        // The first error is kept, except that a division by zero replaces whatever came before it
        // and is itself never replaced.
        if (error.isEmpty() || code == QLatin1String("div0"))
            error = code;
    }

    QVariant unary(const ScriptAstNode &node)
    {
        if (node.children.size() != 1 || node.op == PlusPlus || node.op == MinusMinus) {
            fail(QStringLiteral("token"));
            return 0.0;
        }
        const QVariant operand = eval(node.children[0]);
        if (node.op == Not)
            return !toBool(operand);
        if (node.op == Minus)
            return -toNumber(operand);
        // Reached by unary plus, which hands its operand on unconverted: a text stays a text.
        return operand;
    }

    // A chain of left-associative operators is as deep as it is long; walking
    // its left spine in a loop keeps the recursion within the nesting limit.
    QVariant infixChain(const ScriptAstNode &top)
    {
        // For 10 - 3 - 2, parsed as (10 - 3) - 2, the spine holds the outer node, then the inner
        // one, and `n` stops at 10. The loop below goes backwards, so it computes 7 first and then
        // 5.
        std::vector<const ScriptAstNode *> spine;
        const ScriptAstNode *n = &top;
        while (n->kind == Infix && n->children.size() == 2) {
            spine.push_back(n);
            n = &n->children[0];
        }
        QVariant left = eval(*n);
        // The right operand is evaluated before `binary` looks at the operator, so || and && do
        // not skip it.
        for (auto it = spine.rbegin(); it != spine.rend(); ++it)
            left = binary((*it)->op, left, eval((*it)->children[1]));
        return left;
    }

    QVariant binary(int op, const QVariant &a, const QVariant &b)
    {
        switch (op) {
        case OrOr:
            return toBool(a) || toBool(b);
        case AndAnd:
            return toBool(a) && toBool(b);
        case EqEq:
            return scriptLooseEquals(a, b);
        case NotEq:
            return !scriptLooseEquals(a, b);
        case Less:
            return toNumber(a) < toNumber(b);
        case LessEq:
            return toNumber(a) <= toNumber(b);
        case Greater:
            return toNumber(a) > toNumber(b);
        case GreaterEq:
            return toNumber(a) >= toNumber(b);
        case Plus:
            return toNumber(a) + toNumber(b);
        case Minus:
            return toNumber(a) - toNumber(b);
        case Star:
            return toNumber(a) * toNumber(b);
        case Slash:
        case Percent: {
            const double divisor = toNumber(b);
            // Divisors this close to zero count as zero, so 5 / 0 gives 0 with "div0" rather than
            // infinity. For the remainder, fmod takes the sign of the dividend: -7 % 3 gives -1.
            if (std::fabs(divisor) < 1e-15) {
                fail(QStringLiteral("div0"));
                return 0.0;
            }
            const double x = toNumber(a);
            return op == Slash ? x / divisor : std::fmod(x, divisor);
        }
        default:
            fail(QStringLiteral("token"));
            return 0.0;
        }
    }

    QVariant mathCall(const ScriptAstNode &node)
    {
        // The arguments are all evaluated before the function's name is looked at, so an error
        // inside one of them is recorded even if the call itself is then refused.
        QVector<QVariant> args;
        for (const ScriptAstNode &arg : node.children)
            args.append(eval(arg));
        double result = 0.0;
        if (!scriptMathCall(node.text, args, &result)) {
            fail(QStringLiteral("token"));
            return 0.0;
        }
        return result;
    }

    const ExpressionResolver &m_resolver;
};

} // namespace

ParsedExpression parseExpression(const QString &text)
{
    ParsedExpression parsed;
    const ScriptLexResult lex = lexScript(text);
    // The last token is taken for the end marker, so a list of one token or none holds nothing to
    // evaluate. The marker's position is where "empty expression" is reported.
    if (lex.tokens.size() <= 1) {
        for (const ScriptLexError &e : lex.errors) {
            ScriptDiag d = parserDiag(e.message, e.offset, e.line, e.column);
            d.code = e.code;
            parsed.diagnostics.append(d);
        }
        const ScriptToken &end = lex.tokens.isEmpty() ? ScriptToken() : lex.tokens.constLast();
        parsed.diagnostics.append(parserDiag(QStringLiteral("empty expression"), end.offset, end.line, end.column));
        return parsed;
    }
    ScriptParseResult r = parseScriptExpression(text);
    for (ScriptDiag &d : r.diagnostics) {
        // The parser's own wording lacks the word that parseErrorCode searches for, so it is
        // replaced here.
        if (d.message == QLatin1String("expected end of expression"))
            d.message = kTrailing;
    }
    // Set even when there are diagnostics, so a caller must look at those before it relies on the
    // tree.
    parsed.hasExpression = true;
    parsed.expression = std::move(r.root);
    parsed.diagnostics = std::move(r.diagnostics);
    return parsed;
}

QVariant evaluateExpression(const QString &text, const ExpressionResolver &resolver, QString *error)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        if (error)
            *error = QStringLiteral("empty");
        return QVariant();
    }
    const ParsedExpression parsed = parseExpression(trimmed);
    if (!parsed.diagnostics.isEmpty() || !parsed.hasExpression) {
        if (error)
            *error = parseErrorCode(parsed);
        return 0.0;
    }
    Evaluator evaluator(resolver);
    const QVariant value = evaluator.eval(parsed.expression);
    if (error)
        *error = evaluator.error;
    return value;
}

QStringList expressionRefs(const QString &text)
{
    QStringList refs;
    QSet<QString> seen;
    auto add = [&](const QString &id) {
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            refs.append(id);
        }
    };
    const ParsedExpression parsed = parseExpression(text);
    if (!parsed.diagnostics.isEmpty()) {
        // A text that does not parse still gives its names: the identifier tokens stand in for the
        // tree, without the words hmi and Math.
        for (const ScriptToken &t : lexScript(text).tokens) {
            if (t.kind == Identifier && t.text != QLatin1String("hmi") && t.text != QLatin1String("Math"))
                add(t.text);
        }
        return refs;
    }
    parsed.expression.visit([&](const ScriptAstNode &n) {
        if (n.kind == IdentifierNode)
            add(n.text);
    });
    return refs;
}

} // namespace Hmi
