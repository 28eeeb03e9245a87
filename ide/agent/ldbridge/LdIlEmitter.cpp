/*
 * Turns rebuilt rungs into the instruction list of a network in two passes. buildIlRungs expands
 * each condition, moves its negations down to the contacts and renders it as IL lines;
 * emitNetworkIl then compares those lines between neighbouring rungs, writes a shared start once
 * and adds the actions. The condition emitters recurse over the expression tree and append to one
 * list, so the order of their calls is the order of the program. A rung whose negation cannot be
 * expressed is reported to the build context and left out.
 */
#include "LdIlEmitter.h"

#include "LdActionLowering.h"
#include "LdAiBuildContext.h"
#include "LdCallLowering.h"
#include <agent/ldbridge/ldsafe/LdConditions.h>

#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/PLC_TypeKind.h>

#include <QCoreApplication>

namespace K = PLC_TypeKind;

namespace {

QString firstWord(const QString &line)
{
    return line.section(QLatin1Char(' '), 0, 0);
}

// True for operands that a single instruction can combine with the current logic result. A NOT
// over an edge contact does not count, as the mnemonic table has no negated edge form.
bool isSimpleOperand(const LdExprPtr &e)
{
    if (!e)
        return false;
    if (e->kind == LdExpr::Contact || e->kind == LdExpr::Compare)
        return true;
    const LdExprPtr child = e->kind == LdExpr::Not ? e->children.value(0) : LdExprPtr();
    return child && child->kind == LdExpr::Contact && child->edge == LdExpr::NoEdge;
}

// A contact, or a NOT over one, written at a position.
void emitLeafContact(const LdExprPtr &e, int position, QStringList &lines, const LdAiBuildContext *context)
{
    const bool negated = e->kind == LdExpr::Not;
    const LdExprPtr leaf = negated ? e->children.value(0) : e;
    if (!leaf)
        return;
    const QString operand = contactOperandText(leaf->name);
    lines << contactMnemonic(position, operand, negated, leaf->edge, context) + QLatin1Char(' ') + operand;
}

// Anything larger than one contact or compare is loaded as a block of its own and then joined to
// the result before it, so the block's inner AND and OR cannot mix with the outer ones.
void emitOperand(const LdExprPtr &e, int position, QStringList &lines, LdAiBuildContext *context)
{
    if (!e)
        return;
    if (isSimpleOperand(e)) {
        if (e->kind == LdExpr::Compare)
            emitCompareContact(e, position, lines, context);
        else
            emitLeafContact(e, position, lines, context);
        return;
    }
    emitConditionLoad(e, lines, context);
    lines << (position == SeriesPosition ? QStringLiteral("ANB") : QStringLiteral("ORB"));
}

// Lines are compared as text: LD a, AND b and LD a, AND c agree on one line, so the prefix is LD
// a. The end index is exclusive, and the range must hold at least one rung, because the first is
// read straight away.
QStringList commonConditionPrefix(const QVector<LdIlRung> &rungs, int first, int end)
{
    QStringList prefix = rungs.at(first).conditionIl;
    for (int k = first + 1; k < end; ++k) {
        const QStringList &lines = rungs.at(k).conditionIl;
        int same = 0;
        while (same < prefix.size() && same < lines.size() && prefix.at(same) == lines.at(same))
            ++same;
        prefix = prefix.mid(0, same);
    }
    return prefix;
}

// Rungs from `first` on that share the start of their condition, and whose
// remainders continue it in series, form one branch group.
int sharedPrefixGroupEnd(const QVector<LdIlRung> &rungs, int first)
{
    // The group grows one rung at a time, and the prefix is computed anew for each size, since a
    // further rung can shorten it and change what remains of the earlier ones. The result is at
    // least first + 1, so the loop in emitNetworkIl moves on each time.
    int end = first + 1;
    for (int candidate = first + 2; candidate <= rungs.size(); ++candidate) {
        const QStringList prefix = commonConditionPrefix(rungs, first, candidate);
        if (prefix.isEmpty())
            break;
        bool continues = true;
        for (int k = first; k < candidate && continues; ++k) {
            const QStringList rest = rungs.at(k).conditionIl.mid(prefix.size());
            const QString word = rest.isEmpty() ? QString() : firstWord(rest.first());
            // An empty remainder means the rung is exactly the prefix. One that opens with LD or
            // OR would start a new block or a parallel path instead of narrowing the branch, so
            // the group ends before that rung.
            continues = rest.isEmpty() || word.startsWith(QLatin1String("AN")) || word.startsWith(QLatin1String("FAND"));
        }
        if (!continues)
            break;
        end = candidate;
    }
    return end;
}

} // namespace

QVector<LdIlRung> buildIlRungs(const QVector<LdRebuildResult> &results, const LdTmpConditions &tmpConditions,
                               LdAiBuildContext *context)
{
    QVector<LdIlRung> rungs;
    for (const LdRebuildResult &result : results) {
        for (const LdRung &rung : result.rungs) {
            if (rung.actions.isEmpty())
                continue;
            LdIlRung il;
            // Temporaries go in first: a NOT over a temporary can turn into a NOT over a whole AND
            // or compare, which the second step then resolves.
            il.condition = pushNegationsDown(inlineTmpConditions(rung.condition, tmpConditions));
            // A null result for a given condition means a negation met an edge inside a group, as
            // in NOT (R_EDGE(a) AND b); a bare NOT R_EDGE(a) survives the push and is found by
            // hasNegatedEdge. Without the null test such a rung would pass for an unconditional
            // one and run under SM0.
            if (rung.condition && (!il.condition || hasNegatedEdge(il.condition))) {
                context->addSemanticError(QStringLiteral("[LD-Safe ST] ")
                                          + QCoreApplication::translate(
                                              "LdSafeStParser", "NOT R_EDGE/F_EDGE is forbidden; use F_EDGE/R_EDGE "
                                                                "instead"));
                continue;
            }
            if (il.condition)
                emitConditionLoad(il.condition, il.conditionIl, context);
            // Gives a rung without a condition a load to start from. It is also a common first
            // line, so neighbouring unconditional rungs can form a group.
            if (il.conditionIl.isEmpty())
                il.conditionIl << QStringLiteral("LD SM0");
            il.actions = rung.actions;
            rungs << il;
        }
    }
    return rungs;
}

// Starts a new block: the first child is loaded and the others are combined with it. For a AND (b
// OR c) the lines are LD a, LD b, OR c, ANB. A NOT must sit directly on a contact here, which
// pushNegationsDown has to ensure beforehand.
void emitConditionLoad(const LdExprPtr &expression, QStringList &lines, LdAiBuildContext *context)
{
    if (!expression)
        return;
    switch (expression->kind) {
    case LdExpr::Contact:
    case LdExpr::Not:
        emitLeafContact(expression, LoadPosition, lines, context);
        return;
    case LdExpr::Compare:
        emitCompareContact(expression, LoadPosition, lines, context);
        return;
    case LdExpr::And:
    case LdExpr::Or:
        for (int i = 0; i < expression->children.size(); ++i) {
            const LdExprPtr &child = expression->children.at(i);
            if (i == 0)
                emitConditionLoad(child, lines, context);
            else if (expression->kind == LdExpr::And)
                emitAndOperand(child, lines, context);
            else
                emitOrOperand(child, lines, context);
        }
        return;
    default:
        return;
    }
}

void emitAndOperand(const LdExprPtr &expression, QStringList &lines, LdAiBuildContext *context)
{
    emitOperand(expression, SeriesPosition, lines, context);
}

void emitOrOperand(const LdExprPtr &expression, QStringList &lines, LdAiBuildContext *context)
{
    emitOperand(expression, ParallelPosition, lines, context);
}

// The compare is real if the expression says so or the promoted operand kind is Real; number
// literals are then formatted as IL constants, while other operands stay as written.
void emitCompareContact(const LdExprPtr &expression, int position, QStringList &lines, LdAiBuildContext *context)
{
    if (!expression || expression->kind != LdExpr::Compare)
        return;
    const quint32 right = context->operandTypeKind(expression->right);
    const quint32 left = context->operandTypeKind(expression->left);
    const quint32 promoted = promoteTypeKind(left, right);
    const bool real = expression->real || promoted == K::Real;
    bool doubleWord = false;
    QString l = expression->left;
    QString r = expression->right;
    if (real) {
        if (isNumberLiteral(l))
            l = formatIlConstant(l, promoted);
        if (isNumberLiteral(r))
            r = formatIlConstant(r, promoted);
    } else {
        // The left operand's type is looked up again, so the compare can become a double word one
        // even if the expression was built without that flag.
        PLC_DataType type;
        const bool wideLeft = context->resolveOperandType(l, type)
                              && (type.kind() == K::Dword || type.kind() == K::Lword || type.kind() == K::Dint
                                  || type.kind() == K::Udint || type.kind() == K::Lint || type.kind() == K::Ulint);
        doubleWord = expression->doubleWord || wideLeft;
    }
    lines << compareMnemonic(position, expression->compareOp, doubleWord, real) + QLatin1Char(' ') + l
                 + QLatin1Char(' ') + r;
}

// An edge on the expression wins; without one, the element type recorded for the operand can
// supply an edge or a negation. A negated contact in series with no edge reads row 1, column 2 and
// gives ANI. A position outside the enum is treated as a load.
QString contactMnemonic(int position, const QString &operand, bool negated, int edge, const LdAiBuildContext *context)
{
    const QString type = context ? context->elementIndex.value(operand).type : QString();
    if (edge == LdExpr::NoEdge && type == QLatin1String("LDP"))
        edge = LdExpr::Rising;
    else if (edge == LdExpr::NoEdge && type == QLatin1String("LDF"))
        edge = LdExpr::Falling;
    if (!negated && edge == LdExpr::NoEdge && type == QLatin1String("LDI"))
        negated = true;
    static const char *const table[3][4] = {
        {"LDP", "LDF", "LDI", "LD"}, {"ANDP", "ANDF", "ANI", "AND"}, {"ORP", "ORF", "ORI", "OR"}};
    const int row = position >= LoadPosition && position <= ParallelPosition ? position : LoadPosition;
    const int column = edge == LdExpr::Rising ? 0 : edge == LdExpr::Falling ? 1 : negated ? 2 : 3;
    return QLatin1String(table[row][column]);
}

// The operator order must match the compareOp codes of LdConditions, from 0 for = to 5 for <=.
// Position 1, code 2 and doubleWord give ANDD>; position 2, code 4 and real give FORD>=.
QString compareMnemonic(int position, int compareOp, bool doubleWord, bool real)
{
    static const char *const operators[] = {"=", "<>", ">", "<", ">=", "<="};
    const QLatin1String op(compareOp >= 0 && compareOp < 6 ? operators[compareOp] : operators[0]);
    static const char *const realHeads[] = {"FLDD", "FANDD", "FORD"};
    static const char *const integerHeads[] = {"LD", "AND", "OR"};
    const int p = position >= LoadPosition && position <= ParallelPosition ? position : LoadPosition;
    if (real)
        return QLatin1String(realHeads[p]) + op;
    return QLatin1String(integerHeads[p]) + (doubleWord ? QStringLiteral("D") : QString()) + op;
}

QStringList emitRungActions(const QVector<LdAction> &actions, const LdIlRung &rung, LdAiBuildContext *context)
{
    QStringList lines;
    for (const LdAction &action : actions) {
        switch (action.kind) {
        case LdAction::Set:
            lines << QStringLiteral("SET ") + action.target;
            break;
        case LdAction::Reset:
            lines << QStringLiteral("RST ") + action.target;
            break;
        case LdAction::Call: {
            // A refused call yields an empty text, which must not become a blank IL line.
            const QString line = lowerCallAction(action, context);
            if (!line.isEmpty())
                lines << line;
            break;
        }
        case LdAction::Conversion:
            lowerConversionAction(lines, action, rung.condition, context);
            break;
        default:
            lowerAssignmentAction(action, rung.condition, context, lines);
            break;
        }
    }
    return lines;
}

// Rungs LD a, AND b with SET x and LD a, AND c with SET y become LD a, MPS, AND b, SET x, MPP, AND
// c, SET y. A group of one is written as it stands.
QStringList emitNetworkIl(const QVector<LdIlRung> &rungs, LdAiBuildContext *context)
{
    QStringList lines;
    for (int i = 0; i < rungs.size();) {
        const int end = sharedPrefixGroupEnd(rungs, i);
        if (end - i == 1) {
            lines << rungs.at(i).conditionIl << emitRungActions(rungs.at(i).actions, rungs.at(i), context);
            i = end;
            continue;
        }
        const QStringList prefix = commonConditionPrefix(rungs, i, end);
        QVector<QStringList> actionLines;
        // Stays true while no rung adds to the prefix and no action line is itself a contact
        // instruction. The actions can then simply follow one another under the same logic result,
        // without branch points.
        bool plain = true;
        for (int k = i; k < end; ++k) {
            // Actions are lowered before the prefix is written, because their lines help decide
            // whether the group needs branches. The texts are kept, so each action is lowered
            // once.
            actionLines << emitRungActions(rungs.at(k).actions, rungs.at(k), context);
            plain = plain && rungs.at(k).conditionIl == prefix;
            for (const QString &line : actionLines.last())
                plain = plain && !isContactInstructionLine(line);
        }
        lines << prefix;
        for (int k = i; k < end; ++k) {
            if (!plain) {
                // The first branch saves the logic result, middle ones read it again and the last
                // takes it off the stack, so each MPS has exactly one MPP.
                lines << (k == i ? QStringLiteral("MPS") : k + 1 == end ? QStringLiteral("MPP") : QStringLiteral("MRD"));
                lines << rungs.at(k).conditionIl.mid(prefix.size());
            }
            lines << actionLines.at(k - i);
        }
        i = end;
    }
    return lines;
}

bool isContactInstructionLine(const QString &line)
{
    const QString m = firstWord(line.trimmed());
    if (m.isEmpty() || m == QLatin1String("OUT") || m == QLatin1String("SET") || m == QLatin1String("RST"))
        return false;
    // Heads match by their start, so LD also covers LDP, LDI, LD= and LDD>. ANB begins with none
    // of them and is therefore tested by name below.
    for (const char *head : {"LD", "FLDD", "AND", "ANI", "OR", "INV", "FAND", "FORD"}) {
        if (m.startsWith(QLatin1String(head)))
            return true;
    }
    return m == QLatin1String("ANB") || m == QLatin1String("ORB") || m == QLatin1String("MPS")
           || m == QLatin1String("MRD") || m == QLatin1String("MPP");
}
