// Contact logic: the expression rules built into LdExpr conditions.
#include "LdSafeStParser.h"

#include "LdConditions.h"
#include "LdSafeStLiterals.h"

#include <plcmodel/ConstantSyntax.h>
#include <st/grammar/StTree.h>

namespace {

// Turns ST expressions into the condition trees that rungs are guarded by. The visits follow the
// grammar's precedence levels: one whose operator is absent hands on the result of the next level
// down, so a plain variable passes through them all to become a contact. AND and OR become nodes
// with children, a comparison becomes a compare condition, and arithmetic is flattened into a
// temporary which the contact then names. A null condition means failure and travels up to the
// caller, with messages gathered in `errors`. CASE labels and comparison calls are built here too,
// from the same numeric compare codes.
QString text(antlr4::tree::ParseTree *node)
{
    return QString::fromStdString(sttree::joinedText(node));
}

// Builds a new node and copies the children of `left` into it, so the nodes passed in stay as they
// were. With `a OR b` as an Or node on the left and `c` on the right the result is Or{a, b, c}; in
// `a OR (b OR c)` the bracketed part stays a node of its own. Null on either side gives null.
LdExprPtr chained(int kind, const LdExprPtr &left, const LdExprPtr &right)
{
    if (!left || !right)
        return {};
    auto made = LdExprPtr::create();
    made->kind = kind;
    // A chain a OR b OR c is one node; the right side is never merged.
    if (left->kind == kind)
        made->children = left->children;
    else
        made->children << left;
    made->children << right;
    return made;
}

LdExprPtr contactNamed(const QString &name, int edge = LdExpr::NoEdge)
{
    auto made = LdExprPtr::create();
    made->name = name;
    made->edge = edge;
    return made;
}

} // namespace

antlrcpp::Any LdSafeStParser::visitExpression(STParser::ExpressionContext *ctx)
{
    if (!ctx->OR() && !ctx->XOR())
        return visit(ctx->logicalAndExpr());
    // Both sides are visited before either is tested, so a refusal on the left does not hide one
    // on the right.
    const LdExprPtr left = conditionFromAny(visit(ctx->expression()));
    const LdExprPtr right = conditionFromAny(visit(ctx->logicalAndExpr()));
    if (!left || !right)
        return LdExprPtr();
    if (ctx->OR())
        return chained(LdExpr::Or, left, right);
    // An edge contact has no negated form, so the exclusive or of an edge
    // cannot be written as contacts; dropping the negation would be true
    // whenever the other side is.
    const LdExprPtr notLeft = negateCondition(left);
    const LdExprPtr notRight = negateCondition(right);
    if (!notLeft || !notRight) {
        reportError(tr("XOR with R_EDGE/F_EDGE is forbidden: an edge contact cannot be negated; assign the edge to a "
                       "BOOL variable at top level first"));
        return LdExprPtr();
    }
    // `a XOR b` becomes (a AND NOT b) OR (NOT a AND b). With a true and b false the first branch
    // conducts; with both true each branch holds one false contact and neither does.
    auto either = LdExprPtr::create();
    either->kind = LdExpr::Or;
    either->children = {andConditions(left, notRight), andConditions(notLeft, right)};
    return either;
}

antlrcpp::Any LdSafeStParser::visitLogicalAndExpr(STParser::LogicalAndExprContext *ctx)
{
    if (!ctx->AND())
        return visit(ctx->equalityExpr());
    const LdExprPtr left = conditionFromAny(visit(ctx->logicalAndExpr()));
    const LdExprPtr right = conditionFromAny(visit(ctx->equalityExpr()));
    return chained(LdExpr::And, left, right);
}

// Code 0 stands for equal and 1 for not equal. The grammar nests to the left, so in `a = b = c`
// the inner node still holds `a = b`, and its operator is what gives the chain away. In an
// accepted comparison the inner node is only a wrapper around the left operand.
antlrcpp::Any LdSafeStParser::visitEqualityExpr(STParser::EqualityExprContext *ctx)
{
    if (!ctx->EQ() && !ctx->NEQ())
        return visit(ctx->relationalExpr());
    STParser::EqualityExprContext *inner = ctx->equalityExpr();
    if (!inner || inner->EQ() || inner->NEQ()) {
        reportError(tr("Chained equality comparison is forbidden in LD-Safe contact logic"));
        return LdExprPtr();
    }
    const QString left = relationalOperand(inner->relationalExpr());
    const QString right = relationalOperand(ctx->relationalExpr());
    return makeCompareCondition(*this, ctx->NEQ() ? 1 : 0, left, right);
}

antlrcpp::Any LdSafeStParser::visitRelationalExpr(STParser::RelationalExprContext *ctx)
{
    if (!ctx->LT() && !ctx->GT() && !ctx->LTE() && !ctx->GTE())
        return visit(ctx->additiveExpr());
    const QString left = relationalOperand(ctx->relationalExpr());
    const QString right = comparisonOperand(ctx->additiveExpr());
    // The codes are 2 for >, 3 for <, 4 for >= and 5 for <=. caseLabelCondition writes 0, 4 and 5
    // as plain numbers, so a change to the numbering has to reach there as well.
    const int code = ctx->LT() ? 3 : ctx->GT() ? 2 : ctx->LTE() ? 5 : 4;
    return makeCompareCondition(*this, code, left, right);
}

antlrcpp::Any LdSafeStParser::visitAdditiveExpr(STParser::AdditiveExprContext *ctx)
{
    if (!ctx->PLUS() && !ctx->MINUS())
        return visit(ctx->multiplicativeExpr());
    // The sum is computed ahead of the rung: flattening emits the assignments to temporaries, and
    // the contact returned here only names the operand that holds the result. An empty operand
    // means flattening failed and yields null.
    const LdArithPtr arithmetic = buildAdditive(ctx);
    if (!arithmetic) {
        reportError(tr("Invalid arithmetic expression in contact logic"));
        return LdExprPtr();
    }
    const QString operand = flattenArithExpr(arithmetic);
    return operand.isEmpty() ? LdExprPtr() : contactNamed(operand);
}

antlrcpp::Any LdSafeStParser::visitMultiplicativeExpr(STParser::MultiplicativeExprContext *ctx)
{
    if (!ctx->MUL() && !ctx->DIV() && !ctx->MOD())
        return visit(ctx->powerExpr());
    // Works as in visitAdditiveExpr, one precedence level down, for `*`, `/` and MOD.
    const LdArithPtr arithmetic = buildMultiplicative(ctx);
    if (!arithmetic) {
        reportError(tr("Invalid arithmetic expression in contact logic"));
        return LdExprPtr();
    }
    const QString operand = flattenArithExpr(arithmetic);
    return operand.isEmpty() ? LdExprPtr() : contactNamed(operand);
}

antlrcpp::Any LdSafeStParser::visitPowerExpr(STParser::PowerExprContext *ctx)
{
    if (!ctx->POWER())
        return visit(ctx->unaryExpr());
    reportError(tr("POWER operator is forbidden in LD-Safe contact logic"));
    return LdExprPtr();
}

antlrcpp::Any LdSafeStParser::visitUnaryExpr(STParser::UnaryExprContext *ctx)
{
    if (ctx->NOT()) {
        const LdExprPtr operand = conditionFromAny(visit(ctx->unaryExpr()));
        if (!operand)
            return LdExprPtr();
        // A bare edge contact is caught before negateCondition so that the message can name the
        // alternative. Other operands that cannot be negated come back null and get the general
        // message below.
        if (operand->kind == LdExpr::Contact && operand->edge != LdExpr::NoEdge) {
            reportError(tr("NOT R_EDGE/F_EDGE is forbidden; use F_EDGE/R_EDGE instead"));
            return LdExprPtr();
        }
        const LdExprPtr negated = negateCondition(operand);
        if (!negated)
            reportError(tr("NOT is missing a valid operand"));
        return negated;
    }
    if (ctx->PLUS() || ctx->MINUS()) {
        reportError(tr("Unary +/- is forbidden in LD-Safe contact logic"));
        return LdExprPtr();
    }
    return visit(ctx->primaryExpr());
}

antlrcpp::Any LdSafeStParser::visitPrimaryExpr(STParser::PrimaryExprContext *ctx)
{
    if (ctx->variable())
        return contactNamed(variablePathText(ctx->variable()));
    // ADR, SIZEOF and the bound functions are ruled out explicitly, because a parenthesis and an
    // expression alone do not prove a bracketed condition. They have to reach the refusal further
    // down instead of being read as their argument.
    if (ctx->LPAREN() && ctx->expression() && !ctx->ADR() && !ctx->SIZEOF() && !ctx->LOWER_BOUND()
        && !ctx->UPPER_BOUND())
        return visit(ctx->expression());
    if (STParser::ConstantContext *constant = ctx->constant()) {
        if (constant->BOOL_LITERAL())
            return makeContact(text(constant));
        reportError(tr("Only BOOL TRUE/FALSE literals allowed as constants in contact logic"));
        return LdExprPtr();
    }
    if (STParser::FunctionCallContext *call = ctx->functionCall()) {
        // A null result has two meanings: the call is not an edge function, or it is one and was
        // refused. Only `errors` tells them apart, which is why it is tested before the next
        // builder is tried; otherwise a refused call would also get the general message about
        // function calls.
        LdExprPtr result = edgeContact(call, &variablePathText, [this](const QString &m) { reportError(m); });
        if (result)
            return result;
        if (!errors.isEmpty())
            return LdExprPtr();
        result = compareCallCondition(call);
        if (result)
            return result;
        if (!errors.isEmpty())
            return LdExprPtr();
    }
    if (ctx->functionCall() || ctx->ADR() || ctx->SIZEOF() || ctx->LOWER_BOUND() || ctx->UPPER_BOUND()
        || ctx->arrayLiteral() || ctx->structLiteral() || ctx->anyToAnyConversion() || ctx->typedLiteral()) {
        reportError(tr("Function calls and complex literals are forbidden in LD-Safe contact logic"));
        return LdExprPtr();
    }
    reportError(tr("Unsupported primary expression in LD-Safe contact logic"));
    return LdExprPtr();
}

// Returns null without a message when the call is no edge function, so that the caller can try
// something else, and null with a message when its argument is unusable. The variable text and the
// error sink are passed in, so the check itself depends on neither `errors` nor one way of
// spelling a path.
LdExprPtr LdSafeStParser::edgeContact(STParser::FunctionCallContext *call,
                                      const std::function<QString(STParser::VariableContext *)> &variableText,
                                      const std::function<void(const QString &)> &errorSink)
{
    int edge = 0;
    if (!call || !edgeFunctionKind(upperTokenText(call->ID()), edge))
        return {};
    STParser::ParameterListContext *list = call->parameterList();
    if (!list || list->argument().size() != 1) {
        errorSink(tr("R_EDGE/F_EDGE requires exactly one variable argument"));
        return {};
    }
    STParser::ArgumentContext *argument = list->argument(0);
    STParser::VariableContext *variable = nullptr;
    // Two argument forms are accepted: a variable bound with an arrow, and a positional expression
    // that is just one variable. An argument with a name but no arrow leaves `variable` null and
    // is refused below.
    if (argument->ARROW())
        variable = argument->variable();
    else if (!argument->ID())
        variable = singleVariable(argument->expression());
    const QString name = variable ? variableText(variable) : QString();
    // A named condition would be inlined as its level: the edge would be lost.
    if (name.isEmpty() || name.startsWith(QLatin1String("_tmp"))) {
        errorSink(tr("R_EDGE/F_EDGE argument must be a simple variable path"));
        return {};
    }
    return contactNamed(name, edge);
}

// The call form of a comparison, giving the same kind of condition as the operator form. As in
// edgeContact, null without a message means that the name is no comparison function.
LdExprPtr LdSafeStParser::compareCallCondition(STParser::FunctionCallContext *call)
{
    int code = 0;
    const QString name = upperTokenText(call ? call->ID() : nullptr);
    if (!call || !compareFunctionCode(name, code))
        return {};
    QString first;
    QString second;
    if (!twoOperandArguments(call->parameterList(), {QStringLiteral("IN1"), QStringLiteral("IN")},
                             {QStringLiteral("IN2")}, &first, &second)) {
        reportError(tr("%1 requires two operands (positional or IN/IN2)").arg(name));
        return {};
    }
    const LdExprPtr condition = makeCompareCondition(*this, code, first, second);
    if (!condition)
        reportError(tr("Invalid comparison operands for %1").arg(name));
    return condition;
}

// Builds the condition under which `selector` matches one CASE element. The labels `1, 3..5` give
// Or{selector = 1, selector >= 3 AND selector <= 5}; a single label is returned without an Or
// around it. `condition` is cleared first, so it is null whenever the result is false.
bool LdSafeStParser::caseLabelCondition(STParser::CaseElementContext *element, const QString &selector,
                                        LdExprPtr *condition)
{
    condition->reset();
    if (!element || !element->caseLabel()) {
        reportError(tr("CASE label is empty"));
        return false;
    }
    QVector<LdExprPtr> labels;
    for (STParser::CaseLabelItemContext *item : element->caseLabel()->caseLabelItem()) {
        const QString label = text(item).trimmed();
        const int range = label.indexOf(QLatin1String(".."));
        LdExprPtr labelCondition;
        // For `10..20` the dots are found at index 2, so `low` is the first two characters and
        // `high` starts at index 4. Both bounds belong to the range. A label that starts with the
        // dots has no lower bound and is handled as a single value.
        if (range >= 1) {
            const QString low = label.left(range).trimmed();
            const QString high = label.mid(range + 2).trimmed();
            if (!isNumberLiteral(low) || !isNumberLiteral(high)) {
                reportError(tr("CASE range label '%1' must use numeric constants").arg(label));
                return false;
            }
            labelCondition = andConditions(makeCompareCondition(*this, 4, selector, low),
                                           makeCompareCondition(*this, 5, selector, high));
        } else {
            // Named constants are refused here, since the label text itself must be a number.
            if (!isNumberLiteral(label)) {
                reportError(tr("CASE label '%1' is not supported (only integer constants and ranges a..b)").arg(label));
                return false;
            }
            labelCondition = makeCompareCondition(*this, 0, selector, label);
        }
        if (!labelCondition)
            return false;
        labels << labelCondition;
    }
    if (labels.isEmpty()) {
        reportError(tr("CASE label is empty"));
        return false;
    }
    if (labels.size() == 1) {
        *condition = labels.first();
    } else {
        auto any = LdExprPtr::create();
        any->kind = LdExpr::Or;
        any->children = labels;
        *condition = any;
    }
    return true;
}
