#pragma once

#include <QString>
#include <QtGlobal>

// The plain text tests of the LD-Safe ST dialect: literal kinds, the single
// operator of an assignment source, and the names that stand for operators.
// Stateless; their patterns are compiled once.

// PLC_DataType kind of a literal (after the last "::"); INT for anything else.
quint32 literalTypeKind(const QString &text);
// A time, time-of-day, string, typed enumeration, D# or DT# literal.
bool isNonNumericLiteral(const QString &text);
bool isDateLiteral(const QString &text);
bool isDateTimeLiteral(const QString &text);
bool isTimeOfDayLiteral(const QString &text);
// TRUE, FALSE, 1, 0, SM0 or SM1 in any case, blanks around allowed.
bool isBoolConstantText(const QString &text);
// DWORD, LWORD, DINT, UDINT, LINT, ULINT.
bool isWideIntegerKind(quint32 kind);
// REAL when either kind is REAL or LREAL, DINT when either is wide, else INT.
quint32 arithResultKind(quint32 a, quint32 b);

// The one arithmetic operator of a text without parentheses: its position
// and length in the trimmed text and its name (ADD, SUB, MUL, DIV, MOD).
bool findArithmeticOperator(const QString &text, int *position, int *length, QString *name);
// A literal or a plain variable path such as tank[3].level.
bool isSimpleArithOperand(const QString &text);
// "a op b" between two simple operands; the outputs are set only on success.
bool splitBinaryArithmetic(const QString &text, QString *left, QString *operation, QString *right);

// Name tables, for names already in upper case.
bool edgeFunctionKind(const QString &name, int &kind);
bool arithFunctionOperator(const QString &name, QString &op);
bool compareFunctionCode(const QString &name, int &code);
bool isSelectionFunction(const QString &name);
// An "OUT =>" binding anywhere in an argument text.
bool hasOutBinding(const QString &text);
