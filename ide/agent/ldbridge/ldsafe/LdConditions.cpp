/*
 * Builds, checks and rewrites the condition trees of rungs. The parser side makes contacts and
 * compares, joins them and checks them against variable types; later the named temporaries are
 * inlined and negations are moved down, so the IL emitter finds NOT only directly over contacts.
 * Nodes are shared between trees, so a rewrite makes new nodes and leaves existing ones as they
 * are. A null tree means no condition or a refused one, depending on the function, and callers
 * have to tell the two apart.
 */
#include "LdSafeStParser.h"

#include "LdConditions.h"
#include "LdSafeStLiterals.h"

#include <plcmodel/PLC_TypeKind.h>

namespace K = PLC_TypeKind;

namespace {

LdExprPtr node(int kind, const QVector<LdExprPtr> &children = {})
{
    auto made = LdExprPtr::create();
    made->kind = kind;
    made->children = children;
    return made;
}

LdExprPtr notOf(const LdExprPtr &operand)
{
    return node(LdExpr::Not, {operand});
}

// A copy of the node with other children; the node itself is shared elsewhere.
LdExprPtr withChildren(const LdExprPtr &original, const QVector<LdExprPtr> &children)
{
    auto copy = LdExprPtr::create(*original);
    copy->children = children;
    return copy;
}

// Codes follow compareOperatorText: > (2) turns into <= (5) and < (3) into >= (4), and back again.
// An unknown code is written as = there, so its negation here is <>.
int negatedCompare(int code)
{
    static const int table[] = {1, 0, 5, 4, 3, 2};
    return code >= 0 && code < 6 ? table[code] : 1;
}

// Relies on the kinds from Byte to Ulint being numbered without a gap for other types; Bcd lies
// outside that range and is tested separately.
bool isIntegerContactKind(quint32 kind)
{
    return (kind >= K::Byte && kind <= K::Ulint) || kind == K::Bcd;
}

} // namespace

// Spellings of the constants are matched without regard to case or outer blanks and become SM0 or
// SM1, because a contact needs an operand. Other names come back exactly as given.
QString contactOperandText(const QString &name)
{
    const QString t = name.trimmed().toUpper();
    if (t == QLatin1String("TRUE") || t == QLatin1String("1") || t == QLatin1String("SM0"))
        return QStringLiteral("SM0");
    if (t == QLatin1String("FALSE") || t == QLatin1String("0") || t == QLatin1String("SM1"))
        return QStringLiteral("SM1");
    return name;
}

LdExprPtr makeContact(const QString &name)
{
    LdExprPtr contact = node(LdExpr::Contact);
    contact->name = contactOperandText(name);
    return contact;
}

// Equality of two BOOL sides is built from contacts instead of a compare: a = b becomes (a AND b)
// OR (NOT a AND NOT b), and a <> b becomes (a AND NOT b) OR (NOT a AND b). If one side is not
// BOOL, a Compare node is made. An empty side gives null.
LdExprPtr makeCompareCondition(const LdSafeStParser &parser, int code, const QString &left, const QString &right)
{
    if (left.isEmpty() || right.isEmpty())
        return {};
    const auto isBoolSide = [&parser](const QString &text) {
        return isBoolConstantText(text) || parser.operandKind(text) == K::Bool;
    };
    if ((code == 0 || code == 1) && isBoolSide(left) && isBoolSide(right)) {
        const LdExprPtr l = makeContact(left);
        const LdExprPtr r = makeContact(right);
        const LdExprPtr first = code == 0 ? andConditions(l, r) : andConditions(l, negateCondition(r));
        const LdExprPtr second =
            code == 0 ? andConditions(negateCondition(l), negateCondition(r)) : andConditions(negateCondition(l), r);
        return node(LdExpr::Or, {first, second});
    }
    LdExprPtr compare = node(LdExpr::Compare);
    compare->left = left;
    compare->right = right;
    compare->compareOp = code;
    const quint32 kind = arithResultKind(parser.operandKind(left), parser.operandKind(right));
    compare->real = kind == K::Real || kind == K::Lreal;
    // Real and double word exclude each other, so a compare with a real kind never carries the
    // wide integer flag.
    compare->doubleWord = !compare->real && isWideIntegerKind(kind);
    return compare;
}

// Null stands for no condition, so the other side is returned as it is. Nested ANDs are flattened:
// (a AND b) with c gives one node with three children, which is emitted as LD a, AND b, AND c
// without a block join.
LdExprPtr andConditions(const LdExprPtr &a, const LdExprPtr &b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    QVector<LdExprPtr> children;
    for (const LdExprPtr &side : {a, b}) {
        if (side->kind == LdExpr::And)
            children += side->children;
        else
            children << side;
    }
    return node(LdExpr::And, children);
}

// Works by De Morgan's rules: NOT (a AND x > 5) becomes NOT a OR x <= 5. An edge contact has no
// negation here and gives null.
LdExprPtr negateCondition(const LdExprPtr &condition)
{
    if (!condition)
        return {};
    switch (condition->kind) {
    case LdExpr::Contact:
        return condition->edge != LdExpr::NoEdge ? LdExprPtr() : notOf(condition);
    case LdExpr::Not:
        // Two negations cancel, so the operand itself is returned, shared and not copied.
        return condition->children.value(0);
    case LdExpr::And:
    case LdExpr::Or: {
        QVector<LdExprPtr> negated;
        for (const LdExprPtr &child : condition->children) {
            const LdExprPtr n = negateCondition(child);
            // One child that cannot be negated refuses the whole group; dropping it would change
            // the logic.
            if (!n)
                return {};
            negated << n;
        }
        return node(condition->kind == LdExpr::And ? LdExpr::Or : LdExpr::And, negated);
    }
    case LdExpr::Compare: {
        auto compare = LdExprPtr::create(*condition);
        compare->compareOp = negatedCompare(condition->compareOp);
        return compare;
    }
    default:
        return {};
    }
}

// Leaves NOT only over contacts. A NOT over an edge contact is kept as well, so hasNegatedEdge
// must still be asked afterwards; null means a negation inside a group was refused.
LdExprPtr pushNegationsDown(const LdExprPtr &condition)
{
    if (!condition)
        return {};
    if (condition->kind == LdExpr::Not) {
        const LdExprPtr child = condition->children.value(0);
        if (!child || child->kind == LdExpr::Contact)
            return condition;
        const LdExprPtr negated = negateCondition(child);
        // Negating removes one level only: NOT (NOT (NOT (a AND b))) first yields NOT (a AND b),
        // so the result has to go through the same function again.
        return negated ? pushNegationsDown(negated) : LdExprPtr();
    }
    if (condition->kind != LdExpr::And && condition->kind != LdExpr::Or)
        return condition;
    QVector<LdExprPtr> children;
    bool changed = false;
    for (const LdExprPtr &child : condition->children) {
        const LdExprPtr pushed = pushNegationsDown(child);
        if (!pushed)
            return {};
        // Pointers are compared, not contents: if no child was replaced, the original node is
        // returned without a copy.
        changed = changed || pushed != child;
        children << pushed;
    }
    return changed ? withChildren(condition, children) : condition;
}

// Temporaries are looked up before program variables, so a temporary hides a variable of the same
// name. The kind may be used only when the result is true.
bool lookupTempOrVariableKind(const LdSafeStParser &parser, const QString &name, quint32 &kind)
{
    const auto temp = parser.tempTypes.constFind(name);
    if (temp != parser.tempTypes.constEnd()) {
        kind = temp.value();
        return true;
    }
    return parser.typeOf && parser.typeOf(name, kind);
}

// Without a type lookup the condition passes unchecked. Otherwise the result is the tree to use in
// place of the argument, or null when it is refused.
LdExprPtr checkIfCondition(LdSafeStParser &parser, const LdExprPtr &condition)
{
    if (!condition || !parser.typeOf)
        return condition;
    quint32 kind = 0;
    switch (condition->kind) {
    case LdExpr::Contact: {
        // Constants are handled before the type lookup, since they are not variables with a type
        // to find. The copy keeps the other fields of the contact.
        if (isBoolConstantText(condition->name)) {
            LdExprPtr contact = LdExprPtr::create(*condition);
            contact->name = contactOperandText(condition->name);
            return contact;
        }
        const QString &name = condition->name;
        const bool known = lookupTempOrVariableKind(parser, name, kind);
        // An edge contact has to stay a contact, so its variable must be known and BOOL; there is
        // no comparison that could replace it.
        if (condition->edge != LdExpr::NoEdge) {
            if (!known) {
                parser.reportError(LdSafeStParser::tr("IF condition: cannot resolve type of variable '%1' in edge "
                                                      "contact").arg(name));
                return {};
            }
            if (kind != K::Bool) {
                parser.reportError(LdSafeStParser::tr("R_EDGE/F_EDGE requires a BOOL variable; '%1' is not BOOL")
                                       .arg(name));
                return {};
            }
            return condition;
        }
        if (!known) {
            parser.reportError(LdSafeStParser::tr("IF condition: cannot resolve type of variable '%1'; use BOOL or an "
                                                  "explicit comparison (e.g. %1 = 0)").arg(name));
            return {};
        }
        if (kind == K::Bool)
            return condition;
        if (isIntegerContactKind(kind))
            return makeCompareCondition(parser, 0, name, QStringLiteral("0"));
        if (kind == K::Real || kind == K::Lreal)
            parser.reportError(LdSafeStParser::tr("IF condition: REAL/LREAL value '%1' cannot be used directly; use an "
                                                  "explicit comparison (e.g. %1 >= 50.0)").arg(name));
        else
            parser.reportError(LdSafeStParser::tr("IF condition: type of variable '%1' cannot be used as contact "
                                                  "logic").arg(name));
        return {};
    }
    case LdExpr::Not: {
        if (condition->children.isEmpty())
            return condition;
        const LdExprPtr child = condition->children.first();
        if (!child) {
            parser.reportError(LdSafeStParser::tr("IF condition: NOT is missing an operand"));
            return {};
        }
        // Groups, compares and constants are checked by the general path and put back under the
        // NOT. The result can be a NOT over a compare, which pushNegationsDown resolves later.
        if (child->kind != LdExpr::Contact || isBoolConstantText(child->name)) {
            const LdExprPtr typed = checkIfCondition(parser, child);
            return typed ? withChildren(condition, {typed}) : LdExprPtr();
        }
        const QString &name = child->name;
        if (!lookupTempOrVariableKind(parser, name, kind)) {
            parser.reportError(LdSafeStParser::tr("IF condition: cannot resolve type of variable '%1'; use BOOL or an "
                                                  "explicit comparison (e.g. %1 <> 0)").arg(name));
            return {};
        }
        if (kind == K::Bool)
            return condition;
        if (isIntegerContactKind(kind))
            return makeCompareCondition(parser, 1, name, QStringLiteral("0"));
        if (kind == K::Real || kind == K::Lreal)
            parser.reportError(LdSafeStParser::tr("IF condition: REAL/LREAL value '%1' cannot be used directly; use an "
                                                  "explicit comparison (e.g. %1 < 50.0)").arg(name));
        else
            parser.reportError(LdSafeStParser::tr("IF condition: type of variable '%1' cannot be used as contact "
                                                  "logic").arg(name));
        return {};
    }
    case LdExpr::And:
    case LdExpr::Or: {
        QVector<LdExprPtr> children;
        for (const LdExprPtr &child : condition->children) {
            const LdExprPtr typed = checkIfCondition(parser, child);
            // A refused child refuses the whole group, as a group without it would mean something
            // else.
            if (!typed)
                return {};
            children << typed;
        }
        return withChildren(condition, children);
    }
    default:
        return condition;
    }
}

// A contact whose name is a key of the map is replaced by the condition stored there. That
// condition is not searched again, so conditions that use other temporaries should have gone
// through expandTmpConditions first.
LdExprPtr inlineTmpConditions(const LdExprPtr &condition, const LdTmpConditions &named)
{
    if (!condition)
        return {};
    if (condition->kind == LdExpr::Contact) {
        const auto found = named.constFind(condition->name);
        return found != named.constEnd() ? found.value() : condition;
    }
    if (condition->children.isEmpty())
        return condition;
    QVector<LdExprPtr> children;
    bool changed = false;
    for (const LdExprPtr &child : condition->children) {
        const LdExprPtr inlined = inlineTmpConditions(child, named);
        changed = changed || inlined != child;
        children << inlined;
    }
    return changed ? withChildren(condition, children) : condition;
}

LdTmpConditions expandTmpConditions(const LdTmpConditions &named)
{
    LdTmpConditions expanded = named;
    // Entries are replaced in the map that is also being read, so one visited later picks up the
    // expanded form of those before it. With t1 = a AND b and t2 = t1 OR c, t2 becomes (a AND b)
    // OR c once t1 has been visited.
    for (auto it = expanded.begin(); it != expanded.end(); ++it)
        it.value() = inlineTmpConditions(it.value(), expanded);
    return expanded;
}

// Sees only a NOT directly over an edge contact, at any depth. For NOT (R_EDGE(a) AND b) it
// returns false, so it is of use after pushNegationsDown, which refuses that form.
bool hasNegatedEdge(const LdExprPtr &condition)
{
    if (!condition)
        return false;
    if (condition->kind == LdExpr::Not) {
        const LdExprPtr child = condition->children.value(0);
        if (child && child->kind == LdExpr::Contact && child->edge != LdExpr::NoEdge)
            return true;
    }
    for (const LdExprPtr &child : condition->children) {
        if (hasNegatedEdge(child))
            return true;
    }
    return false;
}

LdExprPtr conditionFromAny(const antlrcpp::Any &value)
{
    // An empty value or one of another type gives null, as reading it as a condition would be a
    // bad cast.
    if (value.isNull() || !value.is<LdExprPtr>())
        return {};
    return value.as<LdExprPtr>();
}

// Constants are normalised here too: a rising edge on TRUE reads R_EDGE(SM0). Without an edge the
// plain operand is returned.
QString edgeContactText(int edge, const QString &name)
{
    const QString text = contactOperandText(name);
    if (edge == LdExpr::Rising)
        return QStringLiteral("R_EDGE(%1)").arg(text);
    if (edge == LdExpr::Falling)
        return QStringLiteral("F_EDGE(%1)").arg(text);
    return text;
}

// The blanks are part of the text, so operands can be joined on directly: x, code 4 and 10 give x
// >= 10.
QString compareOperatorText(int code)
{
    static const char *const texts[] = {" = ", " <> ", " > ", " < ", " >= ", " <= "};
    return QLatin1String(code >= 0 && code < 6 ? texts[code] : texts[0]);
}
