#pragma once

#include <QString>
#include <QtGlobal>

// The literal half of the operand vocabulary: constants, time literals and
// the rule for user symbol names. Stateless and reentrant.

bool isDecimalConstant(const QString &text);
bool isHexConstant(const QString &text);
bool isOctalConstant(const QString &text);
bool isBinaryConstant(const QString &text);
bool isNumericConstant(const QString &text);
bool isRealLiteral(const QString &text);
bool isNumberLiteral(const QString &text);
bool isStringLiteral(const QString &text);
bool isTypedConstant(const QString &text);

qint64 parseKHConstant(const QString &text);
// Milliseconds of a TIME or TIME_OF_DAY literal, capped at 32 bits; *fits tells whether the
// literal's own value lies within them.
quint32 timeLiteralToMs(const QString &text, bool *fits = nullptr);
QString formatTimeOfDay(quint32 milliseconds);
bool isTimeLiteral(const QString &text);

bool hasVariableIndex(const QString &text);
bool isSymbolName(const QString &text);
