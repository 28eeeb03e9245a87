#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

// The one vocabulary of device operands, scoped names and instruction-line
// tokens. Stateless, reentrant; patterns are compiled once.

// Scoped names: scope::name, split at the last "::".
QString nameWithoutScope(const QString &text);
// Whether the text begins with one of the characters in firsts. Operand and literal tests run
// it before their patterns: most texts are names, and a pattern match is far dearer.
bool startsWithOneOf(const QString &text, QLatin1String firsts);
QString scopeOfName(const QString &text);
QString qualifyName(const QString &name, const QString &scope);
QString joinScopedName(const QString &scope, const QString &name);

// Instruction lines.
QStringList splitOperands(const QString &line);
// The same tokens into the first entries of a pool the caller keeps from line to line, so that
// their storage is reused; returns how many there are.
int splitOperands(const QString &line, QVector<QString> &pool);
QStringList operandScopes(const QString &line);
QString stripOperandScopes(const QString &line);

// Device recognisers.
bool isBitOperand(const QString &text);
bool isWordOperand(const QString &text);
bool isWordBitOperand(const QString &text);
bool isBRegisterOperand(const QString &text);
bool isTimerCounterOperand(const QString &text);
bool isKnOperand(const QString &text);
bool isLabelOperand(const QString &text);
bool isInterruptOperand(const QString &text);
bool hasVIndex(const QString &text);
bool hasZIndex(const QString &text);
bool isVarIdOperand(const QString &text);
bool isVarIdElement(const QString &text);
bool isFbMemberAddress(const QString &text);
bool isDeviceOperand(const QString &text);

// Operand parts.
QString operandArea(const QString &text);
qint32 operandNumber(const QString &text, bool *ok = nullptr);
qint32 numberAfterFirstChar(const QString &text);
qint32 knGroupCount(const QString &text);
QPair<quint16, quint16> parseWordBitOperand(const QString &text);
bool splitKnOperand(const QString &text, QStringList &parts);
quint16 operandTypeKind(const QString &text);

// Comparisons.
qint32 operandNumberForCompare(const QString &text, bool *ok);
bool sameDeviceOperand(const QString &a, const QString &b);
bool operandsEqual(const QString &a, const QString &b);
// Operands that operandsEqual takes for one have one key (whatever their scopes).
QString operandLookupKey(const QString &operand);

// Instruction classes and the addressing rule.
bool isZrstOrDeco(const QString &mnemonic);
bool isEdgeModifierMnemonic(const QString &mnemonic);
bool isUnconditionalMnemonic(const QString &mnemonic);
bool checkSameAddressingMode(const QStringList &operands, QString *first = nullptr, QString *other = nullptr);
QString mixedAddressingMessage(const QString &first, const QString &other);
