/*
 * Runs a script by walking its syntax tree: execStatement handles statements and hands their
 * expressions to evalExpr. Variables live in a stack of scopes that both share through lookup.
 * Both start with checkStep, which charges the node against the step and time limits, while host
 * reads and writes have budgets of their own. Errors are not thrown: fail stores the first one in
 * the result, and callers must test failed() before acting on a value, because a failed evaluation
 * still hands back a variant.
 */
#include "ScriptInterpreter.h"

#include "ScriptLexer.h"
#include "ScriptValue.h"

#include <cmath>

namespace Hmi {

namespace {

// Turns a requested limit into the one in force: zero or less means the fallback, and larger
// requests are cut to the top. With fallback 4096 and top 65536, 0 gives 4096, 100 stays 100 and
// 100000 gives 65536.
int clampLimit(int value, int fallback, int top)
{
    return value <= 0 ? fallback : qMin(value, top);
}

bool isText(const QVariant &v)
{
    return v.type() == QVariant::String;
}

// Division by (nearly) zero gives 0 instead of an error.
bool nearZero(double v)
{
    // The absolute value catches tiny divisors of either sign, so 1 / 1e-16 yields 0 rather than
    // 1e16.
    return std::fabs(v) < 1e-15;
}

} // namespace

ScriptInterpreter::ScriptInterpreter(const ScriptCtxSnapshot &context, ScriptHost *host,
                                     const ScriptRunLimits &limits, ScriptRunResult &result)
    : m_ctx(context), m_host(host), m_limits(limits), m_result(result)
{
    // The outermost scope must exist before a statement runs, because a declaration writes to
    // m_scopes.last().
    m_scopes.append(QHash<QString, QVariant>());
    m_maxSteps = clampLimit(limits.maxSteps, 4096, 65536);
    m_cpuMs = clampLimit(limits.cpuMs, 20, 100);
    // The fallback is derived from m_cpuMs, so that has to be set first: a cpu limit of 50 gives
    // 500 here, and one of 20 or less gives 200.
    m_wallMs = clampLimit(limits.wallMs, qMax(200, 10 * m_cpuMs), 2000);
    m_maxWrites = clampLimit(limits.maxWrites, 32, 128);
    m_maxReads = clampLimit(limits.maxReads, 64, 256);
    m_clock.start();
}

// Records an error with the node's position and the ids of the place the script runs in. Only the
// first error is kept, so the code and message name the original cause even if unwinding callers
// report again.
void ScriptInterpreter::fail(const QString &code, const QString &message, const ScriptAstNode &node)
{
    if (failed())
        return;
    m_result.ok = false;
    m_result.hasError = true;
    m_result.code = code;
    m_result.message = message;
    ScriptDiag d;
    d.code = code;
    d.message = message;
    d.offset = node.offset;
    d.line = node.line;
    d.column = node.column;
    d.screenId = m_ctx.screenId;
    d.elementId = m_ctx.elementId;
    d.instancePath = m_ctx.instancePath;
    m_result.diagnostics.append(d);
}

// Charges one step and checks the limits before the node does its work. For x = 1 + 2 that is four
// steps: the assignment, the infix and two literals. Time is only looked at here, so a slow host
// call is not interrupted; the overrun shows at the next node.
bool ScriptInterpreter::checkStep(const ScriptAstNode &node)
{
    ++m_result.steps;
    const int elapsed = elapsedMs();
    m_result.elapsedMs = elapsed;
    m_result.cpuMs = elapsed;
    if (m_result.steps > m_maxSteps)
        fail(QStringLiteral("SCR-020"), QStringLiteral("step limit exceeded"), node);
    else if (elapsed > m_cpuMs)
        fail(QStringLiteral("SCR-020"), QStringLiteral("script cpu timeout"), node);
    else if (elapsed > m_wallMs)
        fail(QStringLiteral("SCR-020"), QStringLiteral("script wall-clock timeout"), node);
    else
        return true;
    return false;
}

// Searches from the innermost scope outwards, so a name declared in a block hides the same name
// outside it. The pointer aims into a scope's hash, so use it before scopes are added, removed or
// inserted into. Null means that no open scope holds the name.
QVariant *ScriptInterpreter::lookup(const QString &name)
{
    for (int i = m_scopes.size() - 1; i >= 0; --i) {
        auto it = m_scopes[i].find(name);
        if (it != m_scopes[i].end())
            return &it.value();
    }
    return nullptr;
}

bool ScriptInterpreter::execStatement(const ScriptAstNode &node)
{
    if (!checkStep(node))
        return false;
    switch (node.kind) {
    case Declaration: {
        QVariant value;
        // The initialiser runs before the name is inserted, so inside a block it can still read an
        // outer variable of the same name. Without an initialiser the variable holds an invalid
        // QVariant.
        if (!node.children.empty())
            value = evalExpr(node.children.front());
        if (failed())
            return false;
        m_scopes.last().insert(node.text, value);
        return true;
    }
    case Assignment: {
        const int op = node.op;
        QVariant v;
        // The range test needs Assign through PercentAssign to stay contiguous in the operator
        // enum. An operator outside it evaluates no right side.
        if (op >= Assign && op <= PercentAssign) {
            if (node.children.empty())
                return false;
            v = evalExpr(node.children.front());
            if (failed())
                return false;
        }
        // Assignment does not create variables: a name that no open scope holds is an error.
        QVariant *slot = lookup(node.text);
        if (!slot) {
            fail(QStringLiteral("SCR-002"), QStringLiteral("unknown identifier '%1'").arg(node.text), node);
            return false;
        }
        if (op == Assign) {
            *slot = v;
            return true;
        }
        const double o = toNumber(*slot);
        const double x = toNumber(v);
        double n = 0;
        switch (op) {
        case PlusAssign: n = o + x; break;
        case MinusAssign: n = o - x; break;
        case StarAssign: n = o * x; break;
        case SlashAssign: n = nearZero(x) ? 0 : o / x; break;
        case PercentAssign: n = nearZero(x) ? 0 : std::fmod(o, x); break;
        case PlusPlus: n = o + 1; break;
        case MinusMinus: n = o - 1; break;
        default: break;
        }
        *slot = n;
        return true;
    }
    case IfStatement: {
        if (node.children.empty())
            return false;
        const bool cond = toBool(evalExpr(node.children[0]));
        // A failed condition still converts to some bool, so without this test a branch could run
        // on a meaningless value.
        if (failed())
            return false;
        if (cond)
            return node.children.size() > 1 ? execStatement(node.children[1]) : true;
        return node.children.size() > 2 ? execStatement(node.children[2]) : true;
    }
    case Block: {
        m_scopes.append(QHash<QString, QVariant>());
        bool ok = true;
        for (const ScriptAstNode &child : node.children) {
            if (!execStatement(child)) {
                ok = false;
                break;
            }
        }
        // Reached on failure too, since the loop breaks rather than returns, so each scope
        // appended is also removed.
        m_scopes.removeLast();
        return ok;
    }
    case ExpressionStatement:
        for (const ScriptAstNode &child : node.children) {
            evalExpr(child);
            if (failed())
                return false;
        }
        return true;
    default:
        evalExpr(node);
        return !failed();
    }
}

QVariant ScriptInterpreter::evalExpr(const ScriptAstNode &node)
{
    if (!checkStep(node))
        return QVariant();
    switch (node.kind) {
    case Literal:
        return node.value;
    case IdentifierNode: {
        QVariant *slot = lookup(node.text);
        if (!slot) {
            fail(QStringLiteral("SCR-002"), QStringLiteral("unknown identifier '%1'").arg(node.text), node);
            return QVariant();
        }
        return *slot;
    }
    case Unary: {
        if (node.op == PlusPlus || node.op == MinusMinus) {
            if (node.children.empty() || node.children.front().kind != IdentifierNode) {
                fail(QStringLiteral("SCR-001"), QStringLiteral("++/-- only applies to identifiers"), node);
                return QVariant();
            }
            const QString &name = node.children.front().text;
            QVariant *slot = lookup(name);
            if (!slot) {
                fail(QStringLiteral("SCR-002"), QStringLiteral("unknown identifier '%1'").arg(name), node);
                return QVariant();
            }
            const double old = toNumber(*slot);
            const double now = node.op == PlusPlus ? old + 1 : old - 1;
            *slot = now;
            // A true value on the node selects the old number as the result. With x at 5, that
            // form yields 5 and the other yields 6, and both leave 6 in x.
            return node.value.toBool() ? old : now;
        }
        const QVariant operand = node.children.empty() ? QVariant() : evalExpr(node.children.front());
        if (failed())
            return QVariant();
        if (node.op == Not)
            return !toBool(operand);
        if (node.op == Minus)
            return -toNumber(operand);
        return operand;
    }
    case Infix:
        return infix(node);
    case Conditional: {
        if (node.children.size() != 3)
            return QVariant();
        const bool cond = toBool(evalExpr(node.children[0]));
        if (failed())
            return QVariant();
        // Only the chosen branch is evaluated, so a host call in the other one neither runs nor
        // uses up budget.
        return evalExpr(node.children[cond ? 1 : 2]);
    }
    case HostCall:
        return callHost(node);
    case MathCall: {
        QVector<QVariant> args;
        args.reserve(int(node.children.size()));
        for (const ScriptAstNode &child : node.children)
            args.append(evalExpr(child));
        if (failed())
            return QVariant();
        return callMath(node.text, args, node);
    }
    case CtxField:
        return readCtxField(node.text);
    default:
        return QVariant();
    }
}

// Evaluates the left operand before the right one, and stops at the first that fails. The node
// itself was already charged by evalExpr, so no step is counted here.
QVariant ScriptInterpreter::infix(const ScriptAstNode &node)
{
    if (node.children.size() != 2)
        return 0.0;
    const int op = node.op;
    const QVariant l = evalExpr(node.children[0]);
    if (failed())
        return QVariant();
    // Logical operators short-circuit: a guarded host call on the right never
    // runs when the left side already decides.
    if (op == AndAnd || op == OrOr) {
        const bool left = toBool(l);
        if (op == AndAnd && !left)
            return false;
        if (op == OrOr && left)
            return true;
        const QVariant r = evalExpr(node.children[1]);
        if (failed())
            return QVariant();
        // The result is a bool and not one of the operands, as it would be in JavaScript: 2 && 3
        // gives true.
        return toBool(r);
    }
    const QVariant r = evalExpr(node.children[1]);
    if (failed())
        return QVariant();
    switch (op) {
    case EqEq: return scriptLooseEquals(l, r);
    case NotEq: return !scriptLooseEquals(l, r);
    // The ordering operators compare as numbers whatever the operand types, text included, while
    // equality follows scriptLooseEquals.
    case Less: return toNumber(l) < toNumber(r);
    case LessEq: return toNumber(l) <= toNumber(r);
    case Greater: return toNumber(l) > toNumber(r);
    case GreaterEq: return toNumber(l) >= toNumber(r);
    case Plus:
        // One text operand is enough to make + join: "a" + 1 turns both sides into text, while 1 +
        // 2 adds up to 3.
        if (isText(l) || isText(r)) {
            const QString a = scriptValueText(l);
            const QString b = scriptValueText(r);
            // The sum is widened to 64 bits so that two int sizes cannot overflow it, and it is
            // tested before the joined string is allocated.
            if (qint64(a.size()) + b.size() > maxTextLength) {
                fail(QStringLiteral("SCR-020"), QStringLiteral("string length exceeds limit"), node);
                return QVariant();
            }
            return a + b;
        }
        return toNumber(l) + toNumber(r);
    case Minus: return toNumber(l) - toNumber(r);
    case Star: return toNumber(l) * toNumber(r);
    case Slash: {
        const double d = toNumber(r);
        return nearZero(d) ? 0.0 : toNumber(l) / d;
    }
    case Percent: {
        const double d = toNumber(r);
        // fmod keeps the sign of the dividend, so -7 % 3 gives -1.
        return nearZero(d) ? 0.0 : std::fmod(toNumber(l), d);
    }
    default:
        return 0.0;
    }
}

// Expects arguments that are already evaluated. The 0.0 returned on failure is only a filler; the
// recorded error is what tells the caller to stop.
QVariant ScriptInterpreter::callMath(const QString &name, const QVector<QVariant> &args, const ScriptAstNode &node)
{
    double result = 0.0;
    if (!scriptMathCall(name, args, &result)) {
        fail(QStringLiteral("SCR-012"), QStringLiteral("unknown Math function"), node);
        return 0.0;
    }
    return result;
}

QVariant ScriptInterpreter::readCtxField(const QString &name) const
{
    if (name == QLatin1String("channel")) return m_ctx.channel;
    if (name == QLatin1String("screenId")) return m_ctx.screenId;
    if (name == QLatin1String("elementId")) return m_ctx.elementId;
    if (name == QLatin1String("event")) return m_ctx.event;
    if (name == QLatin1String("faceplateId")) return m_ctx.faceplateId;
    if (name == QLatin1String("instancePath")) return m_ctx.instancePath;
    if (name == QLatin1String("tag")) return m_ctx.tag;
    if (name == QLatin1String("value")) return m_ctx.value;
    if (name == QLatin1String("oldValue")) return m_ctx.oldValue;
    if (name == QLatin1String("quality")) return m_ctx.quality;
    // A field name outside this list gives an invalid QVariant and no error, unlike an unknown
    // identifier.
    return QVariant();
}

// Every write call counts against the budget and is refused past it,
// toggle and add as well as write.
bool ScriptInterpreter::countWrite(const ScriptAstNode &node)
{
    // The count goes up before the comparison, so with a limit of 32 the 33rd call is refused and
    // writes then reads 33.
    if (++m_result.writes > m_maxWrites) {
        fail(QStringLiteral("SCR-020"), QStringLiteral("write count exceeds limit"), node);
        return false;
    }
    return true;
}

// Evaluates the arguments left to right, then picks the host method by name. Only "read" passes a
// value back; the other calls return an invalid QVariant, as a failed one does, so failed() is
// what tells them apart. The host is called as soon as a call is reached, and nothing here takes
// back earlier calls when a later step fails.
QVariant ScriptInterpreter::callHost(const ScriptAstNode &node)
{
    if (!m_host) {
        fail(QStringLiteral("SCR-012"), QStringLiteral("host is not bound"), node);
        return QVariant();
    }
    QVector<QVariant> args;
    args.reserve(int(node.children.size()));
    for (const ScriptAstNode &child : node.children) {
        args.append(evalExpr(child));
        if (failed())
            return QVariant();
    }
    // A missing argument becomes an empty string rather than an error.
    auto text = [&args](int i) { return i < args.size() ? args.at(i).toString() : QString(); };
    const QString &m = node.text;
    if (m == QLatin1String("read")) {
        // Repeated reads of one tag each count and each go to the host, since nothing is cached
        // here.
        if (++m_result.reads > m_maxReads) {
            fail(QStringLiteral("SCR-020"), QStringLiteral("read count exceeds limit"), node);
            return QVariant();
        }
        return m_host->readTag(text(0));
    }
    if (m == QLatin1String("write")) {
        if (countWrite(node))
            m_host->writeTag(text(0), args.size() > 1 ? args.at(1) : QVariant());
    } else if (m == QLatin1String("toggle")) {
        if (countWrite(node))
            m_host->toggleTag(text(0));
    } else if (m == QLatin1String("add")) {
        if (countWrite(node))
            m_host->addTag(text(0), args.size() > 1 ? toNumber(args.at(1)) : 0.0);
    } else if (m == QLatin1String("goto")) {
        m_host->goTo(text(0));
    } else if (m == QLatin1String("popup")) {
        m_host->popup(text(0));
    } else if (m == QLatin1String("prev")) {
        m_host->prev();
    } else if (m == QLatin1String("closePopup")) {
        m_host->closePopup();
    } else if (m == QLatin1String("log")) {
        m_host->log(text(0), args.size() > 1 ? scriptValueText(args.at(1)) : scriptValueText(QVariant()));
    } else if (m == QLatin1String("ackAlarm")) {
        m_host->ackAlarm(text(0));
    } else if (m == QLatin1String("logout")) {
        m_host->logout();
    } else if (m == QLatin1String("setLanguage")) {
        m_host->setLanguage(text(0));
    } else {
        // The arguments have already been evaluated by now, so host calls nested in them have run
        // even though the outer name is rejected.
        fail(QStringLiteral("SCR-012"), QStringLiteral("unknown host api"), node);
    }
    return QVariant();
}

} // namespace Hmi
