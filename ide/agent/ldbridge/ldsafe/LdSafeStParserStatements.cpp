// Statements: assignments, IF, CASE and calls lowered into rungs.
#include "LdSafeStParser.h"

#include "LdConditions.h"
#include "LdSafeStLiterals.h"

#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/PLC_TypeKind.h>

namespace K = PLC_TypeKind;

namespace {

// Lowers statements into `rungs`, passing results through parser state while the visits themselves
// return an empty value. `currentCondition` holds the guard of the branch being visited and
// `currentRung` the rung that takes the next action; setting the latter to -1 makes the next
// action open a new rung under the current guard. IF and CASE set the guard for each branch and
// put the outer one back when they leave. Assignments and calls then either append an action or,
// for BOOL logic at top level, open a coil rung of their own.
LdAction assignment(const QString &target, const QString &expression)
{
    LdAction action;
    action.target = target;
    action.expression = expression;
    return action;
}

} // namespace

// Not the opposite of resolvesToNonBool: for a name that the resolver does not know, or with no
// resolver set, both return false. Checks built on them therefore refuse a target only when its
// type is known to be wrong.
bool LdSafeStParser::resolvesToBool(const QString &name) const
{
    quint32 kind = 0;
    return typeOf && typeOf(name, kind) && kind == K::Bool;
}

bool LdSafeStParser::resolvesToNonBool(const QString &name) const
{
    quint32 kind = 0;
    return typeOf && typeOf(name, kind) && kind != K::Bool;
}

void LdSafeStParser::openCoilRung(const LdExprPtr &condition, const QString &target)
{
    // Without this reset a later action could join the rung that was open before the coil and so
    // run ahead of it, out of source order.
    currentRung = -1;
    LdRung rung;
    rung.condition = condition;
    // The empty expression is what distinguishes a coil from an assignment: the target takes the
    // state of the rung's condition.
    rung.actions << assignment(target, QString());
    rungs << rung;
}

// Entry for top-level statements only. It clears `currentCondition`, so a branch body visited
// through it would lose its guard; bodies go through visitGuardedStatements or visitCaseBody
// instead.
antlrcpp::Any LdSafeStParser::visitStatementList(STParser::StatementListContext *ctx)
{
    currentRung = -1;
    currentCondition.reset();
    for (STParser::StatementContext *statement : ctx->statement())
        visitStatement(statement);
    currentRung = -1;
    return antlrcpp::Any();
}

// A template because ordinary statements and CASE body statements have separate context types that
// offer the same accessors. A new statement kind needs a branch here, or it ends in the refusal at
// the bottom.
template <class Statement>
void LdSafeStParser::dispatchStatement(Statement *ctx)
{
    if (ctx->caseStmt())
        visitCaseStmt(ctx->caseStmt());
    else if (ctx->forStmt())
        visitForStmt(ctx->forStmt());
    else if (ctx->whileStmt())
        visitWhileStmt(ctx->whileStmt());
    else if (ctx->repeatStmt())
        visitRepeatStmt(ctx->repeatStmt());
    else if (ctx->ifStmt())
        visitIfStmt(ctx->ifStmt());
    else if (ctx->assignmentStmt())
        visitAssignmentStmt(ctx->assignmentStmt());
    else if (ctx->callStmt())
        visitCallStmt(ctx->callStmt());
    else
        reportError(tr("Unsupported statement type in logic_st (only assignment / IF / CASE / function call allowed)"));
}

antlrcpp::Any LdSafeStParser::visitStatement(STParser::StatementContext *ctx)
{
    dispatchStatement(ctx);
    return antlrcpp::Any();
}

antlrcpp::Any LdSafeStParser::visitCaseBodyStatement(STParser::CaseBodyStatementContext *ctx)
{
    dispatchStatement(ctx);
    return antlrcpp::Any();
}

antlrcpp::Any LdSafeStParser::visitCaseStatementList(STParser::CaseStatementListContext *ctx)
{
    for (STParser::CaseBodyStatementContext *statement : ctx->caseBodyStatement())
        visitCaseBodyStatement(statement);
    return antlrcpp::Any();
}

// Closes the current rung before and after the body, so actions of two branches never share a
// rung. It leaves `currentCondition` set to the branch's guard; putting the outer one back is the
// caller's task. A null list is accepted and adds nothing.
void LdSafeStParser::visitGuardedStatements(STParser::StatementListContext *list, const LdExprPtr &condition)
{
    currentCondition = condition;
    currentRung = -1;
    if (list) {
        for (STParser::StatementContext *statement : list->statement())
            visitStatement(statement);
    }
    currentRung = -1;
}

// The counterpart of visitGuardedStatements for CASE bodies, with the same duty left to the
// caller. visitCaseStatementList, by contrast, sets no guard.
void LdSafeStParser::visitCaseBody(STParser::CaseStatementListContext *list, const LdExprPtr &condition)
{
    currentCondition = condition;
    currentRung = -1;
    if (list) {
        for (STParser::CaseBodyStatementContext *statement : list->caseBodyStatement())
            visitCaseBodyStatement(statement);
    }
    currentRung = -1;
}

// Tries the forms of the right side from special to general: named condition, conversion, known
// function call, arithmetic or plain operand, and last contact logic. The order matters, because
// each step returns once it has recognised its form, and the final visit would refuse conversions
// and most function calls.
antlrcpp::Any LdSafeStParser::visitAssignmentStmt(STParser::AssignmentStmtContext *ctx)
{
    const QString target = variablePathText(ctx->variable());
    STParser::ExpressionContext *value = ctx->expression();
    const QString invalid = tr("Invalid expression in assignment to %1").arg(target);
    // A `_tmp` target names a condition, not a variable. The condition is stored for later use and
    // the assignment itself adds no action.
    if (target.startsWith(QLatin1String("_tmp"))) {
        const LdExprPtr condition = conditionFromAny(visit(value));
        if (!condition)
            reportError(invalid);
        else
            tmpConditions.insert(target, condition);
        return antlrcpp::Any();
    }
    STParser::PrimaryExprContext *primary = singlePrimary(value);
    // A conversion that makes up the whole right side writes straight to the target, so it needs
    // no `_cvt` temporary.
    if (primary && primary->anyToAnyConversion()) {
        QString function;
        QString source;
        quint32 targetKind = 0;
        if (analyzeConversion(primary->anyToAnyConversion(), &function, &source, &targetKind)) {
            LdAction action = assignment(target, source);
            action.kind = LdAction::Conversion;
            action.callee = function;
            appendAction(action);
        }
        return antlrcpp::Any();
    }
    if (primary && primary->functionCall()) {
        STParser::FunctionCallContext *call = primary->functionCall();
        // Each of these returns true as soon as it recognises the function name, even when it then
        // refuses the call. This keeps a refused call from falling through to the steps below and
        // collecting further messages.
        if (assignArithmeticCall(target, call) || assignCompareCall(target, call) || assignSelectionCall(target, call))
            return antlrcpp::Any();
    }
    if (const LdArithPtr tree = buildArithExpression(value)) {
        if (!tree->op.isEmpty()) {
            if (resolvesToBool(target)) {
                reportError(tr("Arithmetic assignment target %1 must not be BOOL").arg(target));
                return antlrcpp::Any();
            }
            // Only the two sides are flattened, so the outermost operation writes the target
            // directly. `x := a + b * c` first assigns `b * c` to a temporary and then appends `a
            // + temporary` as the expression for x.
            const QString left = flattenArithExpr(tree->left);
            const QString right = flattenArithExpr(tree->right);
            if (left.isEmpty() || right.isEmpty())
                reportError(invalid);
            else
                appendAction(assignment(target, left + QLatin1Char(' ') + tree->op + QLatin1Char(' ') + right));
            return antlrcpp::Any();
        }
        const QString operand = tree->operand;
        // A BOOL copied at top level is a coil driven by a contact.
        if (!currentCondition && resolvesToBool(target) && resolvesToBool(operand) && !isNumberLiteral(operand)
            && !isBoolConstantText(operand))
            openCoilRung(makeContact(operand), target);
        else
            appendAction(assignment(target, operand));
        return antlrcpp::Any();
    }
    // Reached when the right side is neither arithmetic nor a plain operand, which leaves contact
    // logic such as AND, NOT or a comparison.
    const LdExprPtr condition = conditionFromAny(visit(value));
    if (!condition) {
        reportError(invalid);
        return antlrcpp::Any();
    }
    const QString constant = condition->kind == LdExpr::Contact ? contactOperandText(condition->name) : QString();
    // A condition that comes down to a constant is written as a plain TRUE or FALSE. It needs no
    // coil, so this form is also accepted inside IF and CASE.
    if (constant == QLatin1String("SM0") || constant == QLatin1String("SM1")) {
        appendAction(assignment(target, constant == QLatin1String("SM0") ? QStringLiteral("TRUE")
                                                                          : QStringLiteral("FALSE")));
    } else if (!currentCondition) {
        // A target of unknown type passes this test and gets its coil; only a type known to differ
        // from BOOL is refused.
        if (resolvesToNonBool(target))
            reportError(tr("BOOL logic expression can only be assigned to a BOOL variable, but %1 is not BOOL")
                            .arg(target));
        else
            openCoilRung(condition, target);
    } else {
        // A coil drives its target in both states of the rung. Under a guard it would clear the
        // target whenever the branch is not taken, whereas the ST assignment would leave the old
        // value in place.
        reportError(tr("BOOL logic assignment (AND/OR/NOT/compare RHS) inside IF/CASE body is not supported; use "
                       "SET/RST or move it to top level"));
    }
    return antlrcpp::Any();
}

// Writes the call as an infix expression: operands `a` and `5` with the operator `+` become `a +
// 5`. False means only that the name is no arithmetic function; a refused call returns true with
// its message recorded.
bool LdSafeStParser::assignArithmeticCall(const QString &target, STParser::FunctionCallContext *call)
{
    const QString name = upperTokenText(call->ID());
    QString op;
    if (!arithFunctionOperator(name, op))
        return false;
    QString first;
    QString second;
    if (!twoOperandArguments(call->parameterList(), {QStringLiteral("IN1"), QStringLiteral("IN")},
                             {QStringLiteral("IN2")}, &first, &second))
        reportError(tr("%1 requires two operands (positional or IN1/IN2)").arg(name));
    else if (resolvesToBool(target))
        reportError(tr("Arithmetic assignment target %1 must not be BOOL").arg(target));
    else
        appendAction(assignment(target, first + QLatin1Char(' ') + op + QLatin1Char(' ') + second));
    return true;
}

bool LdSafeStParser::assignCompareCall(const QString &target, STParser::FunctionCallContext *call)
{
    const QString name = upperTokenText(call->ID());
    int code = 0;
    if (!compareFunctionCode(name, code))
        return false;
    QString first;
    QString second;
    if (!twoOperandArguments(call->parameterList(), {QStringLiteral("IN1"), QStringLiteral("IN")},
                             {QStringLiteral("IN2")}, &first, &second)) {
        reportError(tr("%1 requires two operands (positional or IN/IN2)").arg(name));
    } else if (currentCondition) {
        reportError(tr("BOOL logic assignment (AND/OR/NOT/compare RHS) inside IF/CASE body is not supported; use "
                       "SET/RST or move it to top level"));
    } else if (resolvesToNonBool(target)) {
        reportError(tr("BOOL logic expression can only be assigned to a BOOL variable, but %1 is not BOOL").arg(target));
    } else if (const LdExprPtr condition = makeCompareCondition(*this, code, first, second)) {
        openCoilRung(condition, target);
    } else {
        reportError(tr("Invalid comparison operands for %1").arg(name));
    }
    return true;
}

// Selection functions stay calls and deliver their result through an OUT binding instead of an
// expression. When callAction fails no action is added, yet the result is still true because the
// name was recognised.
bool LdSafeStParser::assignSelectionCall(const QString &target, STParser::FunctionCallContext *call)
{
    const QString name = upperTokenText(call->ID());
    if (!isSelectionFunction(name))
        return false;
    LdAction action;
    if (callAction(name, call->parameterList(), &action)) {
        if (!hasOutBinding(action.arguments)) {
            // The separator is added only after existing arguments: `a, b` with target x becomes
            // `a, b, OUT => x`, and an empty list becomes `OUT => x`.
            if (!action.arguments.isEmpty())
                action.arguments += QStringLiteral(", ");
            action.arguments += QStringLiteral("OUT => ") + target;
        }
        appendAction(action);
    }
    return true;
}

antlrcpp::Any LdSafeStParser::visitCallStmt(STParser::CallStmtContext *ctx)
{
    const QString name = ctx->SUPER() ? QStringLiteral("SUPER") : upperTokenText(ctx->ID());
    if (ctx->arrayAccess()) {
        // A rung's call box names one instance: the element an index chooses has no box.
        reportError(tr("%1[...]: an element of an array of instances cannot be called in a ladder network; call it "
                       "from an ST block")
                        .arg(name));
        return antlrcpp::Any();
    }
    LdAction action;
    if (!name.isEmpty() && callAction(name, ctx->parameterList(), &action))
        appendAction(action);
    return antlrcpp::Any();
}

// Contact logic does not come through here: visitPrimaryExpr examines a call itself and never
// visits it, so a call inside a condition cannot add an action by this path.
antlrcpp::Any LdSafeStParser::visitFunctionCall(STParser::FunctionCallContext *ctx)
{
    const QString name = upperTokenText(ctx->ID());
    LdAction action;
    if (!name.isEmpty() && callAction(name, ctx->parameterList(), &action))
        appendAction(action);
    return antlrcpp::Any();
}

// Gives each branch its own guard, made of the outer condition, the negation of the branches
// before it and its own condition. Under an outer guard o, `IF a .. ELSIF b .. ELSE` yields o AND
// a, then o AND NOT a AND b, then o AND NOT a AND NOT b.
antlrcpp::Any LdSafeStParser::visitIfStmt(STParser::IfStmtContext *ctx)
{
    const int startCount = rungs.size();
    const LdExprPtr outer = currentCondition;
    currentRung = -1;
    QVector<LdExprPtr> conditions;
    // All conditions are visited before any body, while `currentCondition` is still the outer
    // guard. Temporaries that an ELSIF condition needs are thus assigned ahead of the branches and
    // not under the guard of an earlier one.
    for (STParser::ExpressionContext *expression : ctx->expression()) {
        const LdExprPtr condition = conditionFromAny(visit(expression));
        if (!condition) {
            reportError(tr("Invalid IF condition expression"));
            currentCondition = outer;
            return antlrcpp::Any();
        }
        conditions << condition;
    }
    const std::vector<STParser::StatementListContext *> bodies = ctx->statementList();
    // There is one body for each condition, and a further one can only belong to ELSE. That makes
    // `bodies.back()` the ELSE body below.
    const bool hasElse = ctx->ELSE() && bodies.size() > size_t(conditions.size());
    LdExprPtr prior;
    for (int i = 0; i < conditions.size(); ++i) {
        visitGuardedStatements(i < int(bodies.size()) ? bodies.at(size_t(i)) : nullptr,
                               andConditions(andConditions(outer, prior), conditions.at(i)));
        // The last branch needs no negation when no ELSE follows. Leaving here is what allows `IF
        // R_EDGE(x) THEN .. END_IF`, whose condition could not be negated.
        if (i + 1 == conditions.size() && !hasElse)
            break;
        // The later branches run when this one did not: without a negated
        // edge contact they would run in the very scan of the edge.
        const LdExprPtr notTaken = negateCondition(conditions.at(i));
        if (!notTaken) {
            reportError(tr("ELSIF/ELSE after an R_EDGE/F_EDGE condition is forbidden: an edge contact cannot be "
                           "negated; write the other case as an IF of its own"));
            currentCondition = outer;
            currentRung = -1;
            return antlrcpp::Any();
        }
        prior = andConditions(prior, notTaken);
    }
    if (hasElse)
        visitGuardedStatements(bodies.back(), andConditions(outer, prior));
    currentCondition = outer;
    currentRung = -1;
    // New rungs are counted, not statements: `IF a THEN _tmp1 := b; END_IF` only names a
    // condition, adds no rung and is refused.
    if (rungs.size() == startCount)
        reportError(tr("IF must have at least one output action in THEN"));
    return antlrcpp::Any();
}

// Lowers the elements like the branches of an IF chain, each guarded by the outer condition, the
// negation of all earlier labels and its own label.
antlrcpp::Any LdSafeStParser::visitCaseStmt(STParser::CaseStmtContext *ctx)
{
    currentRung = -1;
    const LdExprPtr outer = currentCondition;
    const LdArithPtr selectorTree = buildArithExpression(ctx->expression());
    if (!selectorTree) {
        reportError(tr("CASE selector must be a variable or arithmetic expression"));
        return antlrcpp::Any();
    }
    // The selector is flattened once, before any element and under the outer guard. With `CASE a +
    // b OF` the sum goes into one temporary, and all labels compare against that same operand.
    const QString selector = flattenArithExpr(selectorTree);
    if (selector.isEmpty())
        return antlrcpp::Any();
    LdExprPtr prior;
    for (STParser::CaseElementContext *element : ctx->caseElement()) {
        LdExprPtr label;
        // A refused label ends the whole CASE. The outer guard must be put back here as well, or
        // the statements that follow would run under the guard of the last element.
        if (!caseLabelCondition(element, selector, &label)) {
            currentCondition = outer;
            currentRung = -1;
            return antlrcpp::Any();
        }
        visitCaseBody(element->caseStatementList(), andConditions(andConditions(outer, prior), label));
        // Excluding the earlier labels makes the first match win. With the labels `1` and then
        // `1..3`, a selector of 1 runs only the first body, because the second is guarded by NOT
        // (selector = 1) too.
        prior = andConditions(prior, negateCondition(label));
    }
    if (ctx->ELSE() && ctx->caseStatementList())
        visitCaseBody(ctx->caseStatementList(), andConditions(outer, prior));
    currentCondition = outer;
    currentRung = -1;
    return antlrcpp::Any();
}

// As with WHILE and REPEAT below, the loop body is not visited, so it adds neither rungs nor
// messages of its own.
antlrcpp::Any LdSafeStParser::visitForStmt(STParser::ForStmtContext *)
{
    reportError(tr("FOR is forbidden"));
    return antlrcpp::Any();
}

antlrcpp::Any LdSafeStParser::visitWhileStmt(STParser::WhileStmtContext *)
{
    reportError(tr("WHILE is forbidden"));
    return antlrcpp::Any();
}

antlrcpp::Any LdSafeStParser::visitRepeatStmt(STParser::RepeatStmtContext *)
{
    reportError(tr("REPEAT is forbidden"));
    return antlrcpp::Any();
}
