#pragma once

#include <agent/ldbridge/ldsafe/LdSafeStRecords.h>

class LdAiBuildContext;

// Assignments and conversions of a rung as IL lines that follow the rung's
// condition, and the literal rules the whole bridge shares.

void lowerAssignmentAction(const LdAction &action, const LdExprPtr &condition, LdAiBuildContext *context,
                           QStringList &lines);
QStringList lowerBoolAssignment(const LdAction &action, const LdExprPtr &condition, LdAiBuildContext *context);
QStringList lowerArithmeticAssignment(const LdAction &action, LdAiBuildContext *context);
QString lowerMoveAssignment(const LdAction &action, LdAiBuildContext *context);
void lowerConversionAction(QStringList &lines, const LdAction &action, const LdExprPtr &condition,
                           LdAiBuildContext *context);

// "E" + operation for REAL and LREAL, "D" + operation for 32-bit integers.
QString arithmeticMnemonic(const QString &operation, quint32 kind);
quint32 promoteTypeKind(quint32 a, quint32 b);
QString moveMnemonicForKind(quint32 kind);
// A numeric literal as an IL constant: E1.5 for REAL kinds, else K-5.
QString formatIlConstant(const QString &text, quint32 kind);
bool parseBoolLiteral(const QString &text, bool *value);
