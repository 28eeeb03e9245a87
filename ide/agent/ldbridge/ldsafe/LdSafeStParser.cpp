// The parser's state and the operand operations: arithmetic lowered to "_ldc"
// temporaries, conversions to "_cvt" temporaries, call arguments to texts.
#include "LdSafeStParser.h"

#include "LdConditions.h"
#include "LdSafeStLiterals.h"

#include <plcmodel/ConstantSyntax.h>
#include <st/grammar/StTree.h>
#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_TypeKind.h>

#include <BufferedTokenStream.h>
#include <CharStream.h>
#include <misc/Interval.h>

namespace K = PLC_TypeKind;

namespace {

QString text(antlr4::tree::ParseTree *node)
{
    return QString::fromStdString(sttree::joinedText(node));
}

LdArithPtr leaf(const QString &operand)
{
    // op stays empty, and that is how buildUnary and flattenArithExpr recognise an operand node.
    auto made = LdArithPtr::create();
    made->operand = operand;
    return made;
}

LdArithPtr operation(const QString &op, const LdArithPtr &left, const LdArithPtr &right)
{
    // A missing side makes the whole tree null, so one unsupported part refuses the full
    // expression instead of dropping a term.
    if (!left || !right)
        return {};
    auto made = LdArithPtr::create();
    made->op = op;
    made->left = left;
    made->right = right;
    return made;
}

bool holdsArithmeticLiteral(STParser::ConstantContext *constant)
{
    // TRUE and FALSE are not in the list, so buildPrimary refuses them; comparisonOperand handles
    // both before it builds a tree.
    return constant->INT_LITERAL() || constant->REAL_LITERAL() || constant->HEX_LITERAL() || constant->BINARY_LITERAL()
           || constant->TIME_LITERAL() || constant->DATE_LITERAL() || constant->TIME_OF_DAY_LITERAL()
           || constant->DATE_AND_TIME_LITERAL() || constant->STRING_LITERAL() || constant->WSTRING_LITERAL();
}

bool isNamedInput(STParser::ArgumentContext *argument)
{
    return argument && argument->ID() && argument->ASSIGN();
}

bool isPositional(STParser::ArgumentContext *argument)
{
    return argument && !argument->ID() && argument->expression();
}

bool nameIn(const QString &name, const QStringList &names)
{
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

// Walks down the precedence levels and gives up at the first operator, so x and (a + 1) yield
// their primary but a + 1 and -x yield null. Null at any level is passed on, so callers may hand
// in a missing expression.
STParser::PrimaryExprContext *singlePrimary(STParser::ExpressionContext *ctx)
{
    if (!ctx || ctx->OR() || ctx->XOR())
        return nullptr;
    STParser::LogicalAndExprContext *a = ctx->logicalAndExpr();
    if (!a || a->AND())
        return nullptr;
    STParser::EqualityExprContext *e = a->equalityExpr();
    if (!e || e->EQ() || e->NEQ())
        return nullptr;
    STParser::RelationalExprContext *r = e->relationalExpr();
    if (!r || r->LT() || r->GT() || r->LTE() || r->GTE())
        return nullptr;
    STParser::AdditiveExprContext *s = r->additiveExpr();
    if (!s || s->PLUS() || s->MINUS())
        return nullptr;
    STParser::MultiplicativeExprContext *m = s->multiplicativeExpr();
    if (!m || m->MUL() || m->DIV() || m->MOD())
        return nullptr;
    STParser::PowerExprContext *p = m->powerExpr();
    if (!p || p->POWER())
        return nullptr;
    STParser::UnaryExprContext *u = p->unaryExpr();
    if (!u || u->NOT() || u->PLUS() || u->MINUS())
        return nullptr;
    return u->primaryExpr();
}

STParser::VariableContext *singleVariable(STParser::ExpressionContext *ctx)
{
    STParser::PrimaryExprContext *primary = singlePrimary(ctx);
    if (!primary)
        return nullptr;
    if (primary->variable())
        return primary->variable();
    // Parentheses are peeled off recursively, ((x)) giving x. ADR(x) and the other three also hold
    // an LPAREN and an expression, so without the exclusions ADR(x) would pass for x itself.
    if (primary->LPAREN() && primary->expression() && !primary->ADR() && !primary->SIZEOF()
        && !primary->LOWER_BOUND() && !primary->UPPER_BOUND())
        return singleVariable(primary->expression());
    return nullptr;
}

QString variablePathText(STParser::VariableContext *ctx)
{
    return text(ctx);
}

QString upperTokenText(antlr4::tree::TerminalNode *node)
{
    return text(node).toUpper();
}

LdSafeStParser::LdSafeStParser(antlr4::BufferedTokenStream *tokenStream)
    : tokens(tokenStream)
{
}

// Reporting does not stop anything: messages collect in errors, and the caller still has to return
// its own null, empty or false result.
void LdSafeStParser::reportError(const QString &message)
{
    errors << QStringLiteral("[%1] %2").arg(QStringLiteral("LD-Safe ST"), message);
}

// With nextLdcIndex at 3 this returns _ldc3 and leaves 4, the value parseLdRebuild hands back for
// the next text.
QString LdSafeStParser::newLdcTemp()
{
    return QStringLiteral("_ldc%1").arg(nextLdcIndex++);
}

QString LdSafeStParser::newCvtTemp()
{
    return QStringLiteral("_cvt%1").arg(nextCvtIndex++);
}

void LdSafeStParser::appendAction(const LdAction &action)
{
    // The first action after currentRung has left the valid range opens a rung under
    // currentCondition; later ones join it in call order. Temporaries therefore have to be
    // appended before the action that reads them.
    if (currentRung < 0 || currentRung >= rungs.size()) {
        LdRung rung;
        rung.condition = currentCondition;
        rungs << rung;
        currentRung = rungs.size() - 1;
    }
    rungs[currentRung].actions << action;
}

quint32 LdSafeStParser::operandKind(const QString &operand) const
{
    // Temporaries come first because their types are recorded when they are made, then literals,
    // then the resolver, which may be absent. An operand none of them knows counts as INT and is
    // not reported.
    const QString t = operand.trimmed();
    const auto temp = tempTypes.constFind(t);
    if (temp != tempTypes.constEnd())
        return temp.value();
    if (isNumberLiteral(t) || isNonNumericLiteral(t))
        return literalTypeKind(t);
    quint32 kind = 0;
    if (typeOf && typeOf(t, kind))
        return kind;
    return K::Int;
}

QString LdSafeStParser::sourceText(antlr4::tree::ParseTree *node) const
{
    auto *rule = dynamic_cast<antlr4::ParserRuleContext *>(node);
    // The stop index is compared with the start index because a rule that matched no tokens can
    // end before it starts.
    if (tokens && rule && rule->getStart() && rule->getStop()
        && rule->getStop()->getStopIndex() >= rule->getStart()->getStartIndex()) {
        // The characters as written, blanks included: the lexer skips blanks, so the tokens alone lose them.
        antlr4::CharStream *input = rule->getStart()->getInputStream();
        if (input)
            return QString::fromStdString(input->getText(
                                              antlr4::misc::Interval(rule->getStart()->getStartIndex(),
                                                                     rule->getStop()->getStopIndex())))
                .trimmed();
    }
    return text(node).trimmed();
}

// ---- Arithmetic trees

LdArithPtr LdSafeStParser::buildArithExpression(STParser::ExpressionContext *ctx)
{
    // Logic and comparisons are no arithmetic and end in null. No error is reported here, so the
    // caller has to word one that fits its place.
    if (!ctx || ctx->OR() || ctx->XOR())
        return {};
    STParser::LogicalAndExprContext *a = ctx->logicalAndExpr();
    if (!a || a->AND())
        return {};
    STParser::EqualityExprContext *e = a->equalityExpr();
    if (!e || e->EQ() || e->NEQ())
        return {};
    STParser::RelationalExprContext *r = e->relationalExpr();
    if (!r || r->LT() || r->GT() || r->LTE() || r->GTE())
        return {};
    return buildAdditive(r->additiveExpr());
}

LdArithPtr LdSafeStParser::buildAdditive(STParser::AdditiveExprContext *ctx)
{
    if (!ctx)
        return {};
    // The grammar nests to the left, so a - b - c becomes (a - b) - c; each level takes its left
    // side from the nested additive node and its right side from the multiplicative one.
    if (ctx->PLUS() || ctx->MINUS())
        return operation(ctx->PLUS() ? QStringLiteral("+") : QStringLiteral("-"), buildAdditive(ctx->additiveExpr()),
                         buildMultiplicative(ctx->multiplicativeExpr()));
    return buildMultiplicative(ctx->multiplicativeExpr());
}

LdArithPtr LdSafeStParser::buildMultiplicative(STParser::MultiplicativeExprContext *ctx)
{
    if (!ctx)
        return {};
    // The power node is the right factor, or the sole one, at this level. A power has no operator
    // in the lowered form and refuses the whole expression.
    STParser::PowerExprContext *power = ctx->powerExpr();
    if (!power || power->POWER())
        return {};
    if (ctx->MUL() || ctx->DIV() || ctx->MOD()) {
        const QString op = ctx->MUL() ? QStringLiteral("*") : ctx->DIV() ? QStringLiteral("/") : QStringLiteral("MOD");
        const LdArithPtr left = buildMultiplicative(ctx->multiplicativeExpr());
        return left ? operation(op, left, buildUnary(power->unaryExpr())) : LdArithPtr();
    }
    return buildUnary(power->unaryExpr());
}

LdArithPtr LdSafeStParser::buildUnary(STParser::UnaryExprContext *ctx)
{
    if (!ctx || ctx->NOT())
        return {};
    if (ctx->PLUS())
        return buildUnary(ctx->unaryExpr());
    if (ctx->MINUS()) {
        const LdArithPtr operand = buildUnary(ctx->unaryExpr());
        if (!operand)
            return {};
        // A minus folds into an unsigned number, so -5 stays one operand and costs no temporary.
        // Anything else becomes a subtraction from zero: -x turns into 0 - x, and -(-5) into 0 -
        // -5, which avoids a text such as --5.
        if (operand->op.isEmpty() && isNumberLiteral(operand->operand) && !operand->operand.startsWith(QLatin1Char('-')))
            return leaf(QLatin1Char('-') + operand->operand);
        return operation(QStringLiteral("-"), leaf(QStringLiteral("0")), operand);
    }
    return buildPrimary(ctx->primaryExpr());
}

LdArithPtr LdSafeStParser::buildPrimary(STParser::PrimaryExprContext *ctx)
{
    if (!ctx)
        return {};
    if (ctx->variable())
        return leaf(variablePathText(ctx->variable()));
    if (STParser::ConstantContext *constant = ctx->constant())
        return holdsArithmeticLiteral(constant) ? leaf(text(constant)) : LdArithPtr();
    if (ctx->typedLiteral())
        return leaf(text(ctx->typedLiteral()));
    // Building a tree is not free of effects: a conversion appends its action to the current rung
    // right here and leaves its temporary as the operand. An empty operand means the conversion
    // failed and refuses the tree.
    if (ctx->anyToAnyConversion()) {
        const QString operand = conversionOperand(ctx->anyToAnyConversion());
        return operand.isEmpty() ? LdArithPtr() : leaf(operand);
    }
    if (ctx->LPAREN() && ctx->expression() && !ctx->ADR() && !ctx->SIZEOF() && !ctx->LOWER_BOUND()
        && !ctx->UPPER_BOUND())
        return buildArithExpression(ctx->expression());
    return {};
}

QString LdSafeStParser::flattenArithExpr(const LdArithPtr &tree)
{
    if (!tree)
        return QString();
    if (tree->op.isEmpty())
        return tree->operand;
    // Both sides are lowered before this node, so their actions come first. With the counter at 0,
    // (a + b) * c gives _ldc0 := a + b, then _ldc1 := _ldc0 * c, and returns _ldc1. A lone operand
    // has returned above and makes no temporary.
    const QString left = flattenArithExpr(tree->left);
    const QString right = flattenArithExpr(tree->right);
    if (left.isEmpty() || right.isEmpty())
        return QString();
    const quint32 kind = arithResultKind(operandKind(left), operandKind(right));
    const QString name = newLdcTemp();
    tempTypes.insert(name, kind);
    LdAction action;
    action.target = name;
    action.expression = left + QLatin1Char(' ') + tree->op + QLatin1Char(' ') + right;
    action.implicitTarget = true;
    action.targetTypeKind = kind;
    appendAction(action);
    return name;
}

// ---- Conversions

bool LdSafeStParser::analyzeConversion(STParser::AnyToAnyConversionContext *ctx, QString *name, QString *source,
                                       quint32 *targetKind)
{
    // The outputs are set only on success. Lowering an arithmetic argument appends its actions to
    // the rung, so this is more than an inspection and must run once per conversion.
    if (!ctx)
        return false;
    const QString function = upperTokenText(ctx->ANY_TO_ANY_FUNC());
    // For INT_TO_REAL the marker is at 3, and skipping its four characters leaves REAL at 7. The
    // last marker is taken, so the target is whatever follows it.
    const int split = function.lastIndexOf(QLatin1String("_TO_"));
    const PLC_DataType target =
        split >= 1 ? PLC_DataType::fromDeclarationText(function.mid(split + 4).trimmed()) : PLC_DataType(K::Bool);
    if (!target.isValid()) {
        reportError(tr("Unrecognized ANY_TO_ANY conversion target type in '%1'").arg(function));
        return false;
    }
    STParser::ParameterListContext *list = ctx->parameterList();
    if (!list || list->argument().size() != 1) {
        reportError(tr("%1 requires exactly one input argument, e.g. %1(source)").arg(function));
        return false;
    }
    STParser::ArgumentContext *argument = list->argument(0);
    if (isNamedInput(argument) && text(argument->ID()).compare(QLatin1String("IN"), Qt::CaseInsensitive) != 0) {
        reportError(tr("%1 input argument must be positional or named IN").arg(function));
        return false;
    }
    if (!argument->expression()) {
        reportError(tr("Invalid input argument for %1").arg(function));
        return false;
    }
    // A nested conversion is lowered while this tree is built, so REAL_TO_INT(INT_TO_REAL(x))
    // handles the inner call first and the outer conversion reads its result.
    const LdArithPtr tree = buildArithExpression(argument->expression());
    if (!tree) {
        reportError(tr("%1 input argument must be a variable, IEC literal, or arithmetic expression (other function "
                       "calls are forbidden)").arg(function));
        return false;
    }
    const QString operand = flattenArithExpr(tree);
    if (operand.isEmpty())
        return false;
    *name = function;
    *source = operand;
    *targetKind = quint32(target.kind());
    return true;
}

QString LdSafeStParser::conversionOperand(STParser::AnyToAnyConversionContext *ctx)
{
    QString function;
    QString source;
    quint32 targetKind = 0;
    if (!analyzeConversion(ctx, &function, &source, &targetKind))
        return QString();
    quint32 sourceKind = 0;
    // A conversion to the kind the source already has is left out and the source itself is
    // returned. Without a resolver the kinds cannot be compared, so the conversion stays.
    if (typeOf && typeOf(source, sourceKind) && sourceKind == targetKind)
        return source;
    const QString name = newCvtTemp();
    // Arithmetic over the temporary takes its type from here: in INT_TO_REAL(n) * 2 the REAL of
    // _cvt0 makes _ldc0 REAL as well.
    tempTypes.insert(name, targetKind);
    LdAction action;
    action.kind = LdAction::Conversion;
    action.target = name;
    action.expression = source;
    action.callee = function;
    action.implicitTarget = true;
    action.targetTypeKind = targetKind;
    appendAction(action);
    return name;
}

QString LdSafeStParser::functionArgumentOperand(STParser::ExpressionContext *ctx)
{
    STParser::PrimaryExprContext *primary = singlePrimary(ctx);
    if (primary && primary->anyToAnyConversion())
        return conversionOperand(primary->anyToAnyConversion());
    // An argument that is no arithmetic gives an empty text without a message, so the caller must
    // report it.
    return flattenArithExpr(buildArithExpression(ctx));
}

QString LdSafeStParser::comparisonOperand(STParser::AdditiveExprContext *ctx)
{
    // TRUE and FALSE compare BOOL operands (b <> TRUE); they are no arithmetic.
    const QString single = text(ctx).trimmed();
    if (single.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
        || single.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return single;
    const LdArithPtr tree = buildAdditive(ctx);
    if (!tree) {
        reportError(tr("Comparison operands must be a variable, numeric constant, or arithmetic expression using "
                       "+,-,*,/,MOD"));
        return QString();
    }
    return flattenArithExpr(tree);
}

QString LdSafeStParser::relationalOperand(STParser::RelationalExprContext *ctx)
{
    // In a = b < c the right side of = is itself a comparison; a contact holds a single compare,
    // so it is refused.
    if (ctx && (ctx->LT() || ctx->GT() || ctx->LTE() || ctx->GTE())) {
        reportError(tr("Nested comparison is forbidden in LD-Safe contact logic"));
        return QString();
    }
    return comparisonOperand(ctx ? ctx->additiveExpr() : nullptr);
}

bool LdSafeStParser::twoOperandArguments(STParser::ParameterListContext *list, const QStringList &firstNames,
                                         const QStringList &secondNames, QString *first, QString *second)
{
    // False means the arguments do not fit, with no message for a wrong count, mix or name, and
    // possibly with one output already written. Both must be positional or both named.
    if (!list || list->argument().size() != 2)
        return false;
    STParser::ArgumentContext *a = list->argument(0);
    STParser::ArgumentContext *b = list->argument(1);
    if (isPositional(a) && isPositional(b)) {
        *first = functionArgumentOperand(a->expression());
        *second = functionArgumentOperand(b->expression());
    } else if (isNamedInput(a) && isNamedInput(b)) {
        // Values are lowered in written order before the names are matched, so temporaries can
        // already be in the rung when the names turn out wrong. The names may come in either
        // order: IN2 := b, IN1 := a still gives a as first.
        const QString aValue = functionArgumentOperand(a->expression());
        const QString bValue = functionArgumentOperand(b->expression());
        const QString aName = text(a->ID());
        const QString bName = text(b->ID());
        if (nameIn(aName, firstNames) && nameIn(bName, secondNames)) {
            *first = aValue;
            *second = bValue;
        } else if (nameIn(bName, firstNames) && nameIn(aName, secondNames)) {
            *first = bValue;
            *second = aValue;
        } else {
            return false;
        }
    } else {
        return false;
    }
    return !first->isEmpty() && !second->isEmpty();
}

// ---- Call arguments

QString LdSafeStParser::pinArgumentText(STParser::ArgumentContext *argument)
{
    if (!argument)
        return QString();
    if (isNamedInput(argument)) {
        const QString pin = text(argument->ID());
        STParser::ExpressionContext *value = argument->expression();
        STParser::PrimaryExprContext *primary = singlePrimary(value);
        // A conversion cannot stay inside the call text: its action goes into the rung on its own,
        // and the pin reads the temporary.
        if (primary && primary->anyToAnyConversion()) {
            const QString operand = conversionOperand(primary->anyToAnyConversion());
            return operand.isEmpty() ? QString() : pin + QStringLiteral(" := ") + operand;
        }
        if (containsContactLogic(value)) {
            reportError(tr("FB/FC pin argument cannot use NOT/AND/OR/XOR/compare; assign to an intermediate variable "
                           "first. Offending: %1 := %2").arg(pin, sourceText(value)));
            return QString();
        }
        // Plain arithmetic is kept as source text, not lowered to a temporary: IN := a + b stays
        // as written.
        return pin + QStringLiteral(" := ") + sourceText(value);
    }
    // An output binding such as Q => x has no value to lower and is copied as written.
    if (argument->ARROW())
        return sourceText(argument);
    STParser::PrimaryExprContext *primary = singlePrimary(argument->expression());
    if (primary && primary->variable())
        return variablePathText(primary->variable());
    if (primary && primary->anyToAnyConversion())
        return conversionOperand(primary->anyToAnyConversion());
    return sourceText(argument->expression());
}

QString LdSafeStParser::callArgumentsText(STParser::ParameterListContext *list)
{
    QStringList texts;
    if (list) {
        for (STParser::ArgumentContext *argument : list->argument()) {
            // An empty text comes from a refused argument; leaving it out avoids a stray comma in
            // the joined list.
            const QString t = pinArgumentText(argument);
            if (!t.isEmpty())
                texts << t;
        }
    }
    return texts.join(QStringLiteral(", "));
}

bool LdSafeStParser::callAction(const QString &name, STParser::ParameterListContext *list, LdAction *action)
{
    // The action is only filled in, not appended. Conversions among the arguments have been
    // appended by the time this returns, so a caller that appends it afterwards keeps them in
    // front.
    if (name == QLatin1String("SET") || name == QLatin1String("RST")) {
        if (!list || list->argument().empty()) {
            reportError(tr("SET/RST requires one operand"));
            return false;
        }
        const QString operand = pinArgumentText(list->argument(0));
        if (operand.isEmpty()) {
            reportError(tr("Invalid SET/RST operand"));
            return false;
        }
        *action = LdAction();
        action->kind = name == QLatin1String("SET") ? LdAction::Set : LdAction::Reset;
        action->target = operand;
        return true;
    }
    *action = LdAction();
    action->kind = LdAction::Call;
    action->callee = name;
    // A call returns true even when an argument was refused; that failure shows in errors alone.
    action->arguments = callArgumentsText(list);
    return true;
}

bool LdSafeStParser::containsContactLogic(STParser::ExpressionContext *ctx)
{
    if (!ctx)
        return false;
    STParser::PrimaryExprContext *single = singlePrimary(ctx);
    if (single && single->anyToAnyConversion())
        return false;
    if (ctx->OR() || ctx->XOR())
        return true;
    STParser::LogicalAndExprContext *a = ctx->logicalAndExpr();
    // A missing node is no logic and an operator is: the pointer test tells which of the two ended
    // the descent.
    if (!a || a->AND())
        return a != nullptr;
    STParser::EqualityExprContext *e = a->equalityExpr();
    if (!e || e->EQ() || e->NEQ())
        return e != nullptr;
    STParser::RelationalExprContext *r = e->relationalExpr();
    if (!r || r->LT() || r->GT() || r->LTE() || r->GTE())
        return r != nullptr;
    // Signs are skipped, so -(a AND b) is still found. Parentheses are searched with the full
    // test, while ADR and the other three are left alone though they carry an expression too.
    const auto unaryHolds = [this](STParser::PowerExprContext *power) {
        STParser::UnaryExprContext *u = power ? power->unaryExpr() : nullptr;
        while (u && (u->PLUS() || u->MINUS()))
            u = u->unaryExpr();
        if (!u)
            return false;
        if (u->NOT())
            return true;
        STParser::PrimaryExprContext *p = u->primaryExpr();
        return p && p->LPAREN() && p->expression() && !p->ADR() && !p->SIZEOF() && !p->LOWER_BOUND()
               && !p->UPPER_BOUND() && containsContactLogic(p->expression());
    };
    // Both chains nest to the left, so following them goes through the terms and factors from
    // right to left: in x + (a AND b) * 2 the factor 2 is tested first, then the parenthesised
    // one, which ends the search.
    for (STParser::AdditiveExprContext *s = r->additiveExpr(); s; s = s->additiveExpr()) {
        for (STParser::MultiplicativeExprContext *m = s->multiplicativeExpr(); m; m = m->multiplicativeExpr()) {
            if (unaryHolds(m->powerExpr()))
                return true;
        }
    }
    return false;
}
