#pragma once

#include "LdSafeStRecords.h"

namespace antlrcpp {
struct Any;
}
class LdSafeStParser;

// Building, combining, negating and typing rung conditions. Nodes are shared
// between trees and between rungs, so the passes build new nodes where they
// change something and never rewrite a node in place.

// TRUE, 1, SM0 become "SM0"; FALSE, 0, SM1 become "SM1"; others stay.
QString contactOperandText(const QString &name);
LdExprPtr makeContact(const QString &name);
// A compare node, or contact logic when both sides are BOOL; null when a side is empty.
LdExprPtr makeCompareCondition(const LdSafeStParser &parser, int code, const QString &left, const QString &right);
LdExprPtr andConditions(const LdExprPtr &a, const LdExprPtr &b);
// Null for an edge contact, which has no negated form.
LdExprPtr negateCondition(const LdExprPtr &condition);
// NOT left only directly above contacts; null when a negation has no form.
LdExprPtr pushNegationsDown(const LdExprPtr &condition);
// Types the contacts by the parser's resolver: BOOL stays, integers compare with 0, others are refused.
LdExprPtr checkIfCondition(LdSafeStParser &parser, const LdExprPtr &condition);
// Contacts naming a "_tmp" condition are replaced by it (shared, not copied).
LdExprPtr inlineTmpConditions(const LdExprPtr &condition, const LdTmpConditions &named);
// Expands every named condition by the ones before it, in key order.
LdTmpConditions expandTmpConditions(const LdTmpConditions &named);
// Whether the tree holds an edge contact under a NOT, which ladder cannot show.
bool hasNegatedEdge(const LdExprPtr &condition);
LdExprPtr conditionFromAny(const antlrcpp::Any &value);
QString edgeContactText(int edge, const QString &name);
QString compareOperatorText(int code);
