#pragma once

#include <agent/ldbridge/ldsafe/LdSafeStRecords.h>

class LdAiBuildContext;

// One rung ready for IL: the expanded condition, its IL lines and the actions.
struct LdIlRung
{
    LdExprPtr condition;
    QStringList conditionIl;
    QVector<LdAction> actions;
};

// Rungs into IL lines: contact conditions with series and parallel contacts,
// blocks joined by ANB and ORB, compare contacts, shared condition starts as
// MPS/MRD/MPP branches, and each rung's actions.

// Contact positions: 0 load, 1 series (AND), 2 parallel (OR).
enum LdContactPosition : int { LoadPosition = 0, SeriesPosition = 1, ParallelPosition = 2 };

QVector<LdIlRung> buildIlRungs(const QVector<LdRebuildResult> &results, const LdTmpConditions &tmpConditions,
                               LdAiBuildContext *context);
QStringList emitNetworkIl(const QVector<LdIlRung> &rungs, LdAiBuildContext *context);
void emitConditionLoad(const LdExprPtr &expression, QStringList &lines, LdAiBuildContext *context);
void emitAndOperand(const LdExprPtr &expression, QStringList &lines, LdAiBuildContext *context);
void emitOrOperand(const LdExprPtr &expression, QStringList &lines, LdAiBuildContext *context);
void emitCompareContact(const LdExprPtr &expression, int position, QStringList &lines, LdAiBuildContext *context);
QString contactMnemonic(int position, const QString &operand, bool negated, int edge, const LdAiBuildContext *context);
QString compareMnemonic(int position, int compareOp, bool doubleWord, bool real);
QStringList emitRungActions(const QVector<LdAction> &actions, const LdIlRung &rung, LdAiBuildContext *context);

// An IL line of a contact, a compare, a block join or a branch point.
bool isContactInstructionLine(const QString &line);
