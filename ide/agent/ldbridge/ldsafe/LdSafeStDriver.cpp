// The generated parser first: Qt's keyword macros would break its declarations.
#include <st/grammar/STParseSession.h>

#include "LdSafeStDriver.h"

#include "LdConditions.h"
#include "LdSafeStParser.h"

#include <plcmodel/VarDeclarationText.h>
#include <st/STErrorListener.h>

#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace {

using RE = QRegularExpression;

LdRebuildResult failed(const QStringList &errors)
{
    LdRebuildResult result;
    result.errors = errors;
    return result;
}

QString prefixed(const QString &message)
{
    return QStringLiteral("[%1] %2").arg(QStringLiteral("LD-Safe ST"), message);
}

QString trDriver(const char *text)
{
    return QCoreApplication::translate("LdSafeStParser", text);
}

// The rung conditions with the named conditions put in and NOT pushed down to
// the contacts. A negation that lost its edge contact would make the rung run
// at the wrong time, so such a condition is refused.
void expandRungConditions(LdSafeStParser &parser)
{
    // Rungs are changed in place and the first refused one ends the pass, so after an error some
    // rungs are expanded and later ones are not; parseLdRebuild drops them all in that case.
    for (LdRung &rung : parser.rungs) {
        if (!rung.condition)
            continue;
        // Inlining must come first: in NOT _tmp1 the negation sits on a single contact until the
        // named condition replaces it, and only then can it be pushed down to the contacts of that
        // condition.
        const LdExprPtr expanded = pushNegationsDown(inlineTmpConditions(rung.condition, parser.tmpConditions));
        if (!expanded || hasNegatedEdge(expanded)) {
            parser.reportError(LdSafeStParser::tr("NOT R_EDGE/F_EDGE is forbidden; use F_EDGE/R_EDGE instead"));
            return;
        }
        rung.condition = expanded;
    }
}

} // namespace

QString normalizeModOperator(const QString &text)
{
    // The operands are only looked at, not consumed, so both signs in a%b%c are replaced. A %
    // after an operator or := has no operand on its left and stays as it is.
    static const RE percent(QStringLiteral("(?<=[\\w\\)\\]])(\\s*)%(\\s*)(?=[\\w\\(\\+\\-])"));
    static const RE namedCall(
        QStringLiteral("\\bMOD\\s*\\(\\s*IN1\\s*:=\\s*([^,]+?)\\s*,\\s*IN2\\s*:=\\s*([^)]+?)\\s*\\)"),
        RE::CaseInsensitiveOption);
    static const RE positionalCall(QStringLiteral("\\bMOD\\s*\\(\\s*([^,=]+?)\\s*,\\s*([^)=]+?)\\s*\\)"),
                                   RE::CaseInsensitiveOption);
    // Every form has a percent sign or the word MOD; most texts have neither.
    if (!text.contains(QLatin1Char('%')) && !text.contains(QLatin1String("MOD"), Qt::CaseInsensitive))
        return text;
    QString result = text;
    result.replace(percent, QStringLiteral("\\1 MOD \\2"));
    // The added parentheses keep the grouping of the call: 2 * MOD(a, b) becomes 2 * (a MOD b),
    // while without them it would be read as (2 * a) MOD b.
    result.replace(namedCall, QStringLiteral("(\\1 MOD \\2)"));
    result.replace(positionalCall, QStringLiteral("(\\1 MOD \\2)"));
    return result;
}

LdRebuildResult parseLdRebuild(const QString &text, const LdRebuildOptions *options)
{
    QString t = text.trimmed();
    if (t.isEmpty()) {
        LdRebuildResult empty;
        empty.ok = true;
        return empty;
    }
    QString direct;
    // Direct addresses are looked for while % still stands in the text: normalizeModOperator would
    // turn IF %M0 into IF MOD M0 and hide the address.
    if (!checkDirectAddressUse(t, &direct, true))
        return failed({direct});
    if (!t.endsWith(QLatin1Char(';')))
        t += QLatin1Char(';');
    t = normalizeModOperator(t);
    try {
        STErrorListener listener(QStringLiteral("LdRebuild"), 0);
        STParseSession session(t, &listener);
        STParser::CodeSectionStrictContext *tree = session.parse(&STParser::codeSectionStrict);
        // Nothing is visited after a syntax error, so lowering only meets trees the grammar
        // accepted.
        if (!listener.syntaxErrors.isEmpty())
            return failed(listener.syntaxErrors);
        // The parser borrows the session's tokens, so the session has to stay alive as long as the
        // parser does.
        LdSafeStParser parser(&session.tokens());
        if (options) {
            parser.typeOf = options->typeOf;
            // The counters are unsigned: a start index of -3 is raised to 0, since the plain cast
            // would give 4294967293.
            parser.nextLdcIndex = quint32(std::max(0, options->nextLdcIndex));
            parser.nextCvtIndex = quint32(std::max(0, options->nextCvtIndex));
        }
        parser.visit(tree);
        if (!parser.errors.isEmpty())
            return failed(parser.errors);
        LdRebuildResult result;
        // These are the named conditions as collected; normalizeLogicSt expands them before use.
        // The indices are taken after the visit and so lie past the temporaries it made, which
        // lets a caller continue the numbering.
        result.tmpConditions = parser.tmpConditions;
        result.nextLdcIndex = int(parser.nextLdcIndex);
        result.nextCvtIndex = int(parser.nextCvtIndex);
        expandRungConditions(parser);
        // Without a resolver the conditions stay untyped, so an integer used as a contact is not
        // turned into a compare with 0 here.
        if (parser.typeOf && parser.errors.isEmpty()) {
            for (LdRung &rung : parser.rungs) {
                if (!rung.condition)
                    continue;
                rung.condition = checkIfCondition(parser, rung.condition);
                if (!rung.condition)
                    break;
            }
        }
        if (!parser.errors.isEmpty())
            return failed(parser.errors);
        // The rungs are taken last because both passes above replace conditions inside
        // parser.rungs.
        result.rungs = parser.rungs;
        result.ok = true;
        return result;
    } catch (const std::exception &e) {
        return failed({prefixed(trDriver("Parse exception: %1").arg(QString::fromUtf8(e.what())))});
    } catch (...) {
        return failed({prefixed(trDriver("Unknown parse exception"))});
    }
}

QString conditionText(const LdExprPtr &condition)
{
    if (!condition)
        return QStringLiteral("SM0");
    QStringList parts;
    switch (condition->kind) {
    case LdExpr::Contact:
        return edgeContactText(condition->edge, condition->name);
    case LdExpr::Not:
        // No parentheses are added under NOT, so the tree must have passed pushNegationsDown; over
        // an AND of a and b this would print NOT a AND b.
        return condition->children.isEmpty() ? QStringLiteral("NOT")
                                             : QStringLiteral("NOT ") + conditionText(condition->children.first());
    case LdExpr::And:
    case LdExpr::Or:
        for (const LdExprPtr &child : condition->children)
            parts << childConditionText(child, condition->kind);
        return parts.join(condition->kind == LdExpr::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    case LdExpr::Compare:
        return condition->left + compareOperatorText(condition->compareOp) + condition->right;
    default:
        return QString();
    }
}

QString childConditionText(const LdExprPtr &child, int parentKind)
{
    if (!child)
        return QStringLiteral("SM0");
    // An OR of a and b under an AND with c gives (a OR b) AND c; a child of the parent's own kind
    // needs no parentheses.
    if ((child->kind == LdExpr::And && parentKind == LdExpr::Or)
        || (child->kind == LdExpr::Or && parentKind == LdExpr::And))
        return QLatin1Char('(') + conditionText(child) + QLatin1Char(')');
    return conditionText(child);
}

QString actionText(const LdAction &action)
{
    switch (action.kind) {
    case LdAction::Set:
        return QStringLiteral("SET(%1);").arg(action.target);
    case LdAction::Reset:
        return QStringLiteral("RST(%1);").arg(action.target);
    case LdAction::Call:
        return action.arguments.isEmpty() ? action.callee + QLatin1Char(';')
                                          : action.callee + QLatin1Char('(') + action.arguments + QStringLiteral(");");
    default:
        return action.target + QStringLiteral(" := ")
               + (action.expression.isEmpty() ? QStringLiteral("TRUE") : action.expression) + QLatin1Char(';');
    }
}

QString rungText(const LdRung &rung, const LdTmpConditions &tmpConditions)
{
    // Named conditions are taken as given, so callers pass them through expandTmpConditions first,
    // as normalizeLogicSt does.
    const LdExprPtr condition = pushNegationsDown(inlineTmpConditions(rung.condition, tmpConditions));
    QString cond = conditionText(condition);
    if (cond.isEmpty())
        cond = QStringLiteral("SM0");
    QStringList actions;
    for (const LdAction &action : rung.actions)
        actions << actionText(action);
    // Call arguments may carry line breaks from the source; simplified() folds them so the rung
    // stays on one line.
    return QStringLiteral("IF %1 THEN %2 END_IF;").arg(cond, actions.join(QLatin1Char(' '))).simplified();
}

QStringList ldSafeParseErrors(const QString &text)
{
    // No options are passed, so operand types are not checked.
    const LdRebuildResult result = parseLdRebuild(text);
    if (result.ok)
        return {};
    // An empty list means valid, so a failure without a message returns a marker instead.
    return result.errors.isEmpty() ? QStringList{QStringLiteral("ld_safe_parse_failed")} : result.errors;
}

QStringList normalizeLogicSt(const QString &text)
{
    const LdRebuildResult result = parseLdRebuild(text);
    // Blank text also gives an empty list; ldSafeParseErrors tells the two cases apart.
    if (!result.ok)
        return {};
    const LdTmpConditions expanded = expandTmpConditions(result.tmpConditions);
    QStringList lines;
    for (const LdRung &rung : result.rungs)
        lines << rungText(rung, expanded);
    return lines;
}
