#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

// Text tests and value parsers of IL operands. A test looks at the operand
// without its scope qualifier ("stripped") where noted; the encoders read the
// operand as written, so a qualified operand is recognised but encodes nothing.
// Most tests are the PLC model's operand and literal recognisers under the
// assembler's names, so that the editor's checks and the assembler read an
// operand alike; they run for every operand of every line and stay cheap.
namespace ILSyntax {

QStringList splitILTokens(const QString &line);
int splitILTokens(const QString &line, QVector<QString> &pool);
QString stripScope(const QString &text);

bool isBitDeviceOperand(const QString &text);
bool isDataBitOperand(const QString &text);
bool isRealConstant(const QString &text);
bool isDecimalConstant(const QString &text);
bool isHexConstant(const QString &text);
bool isTimeLiteral(const QString &text);
bool isConstant(const QString &text);   // decimal, hexadecimal or time literal
bool isStringLiteral(const QString &text);
bool isKnOperand(const QString &text);
bool isFBVarOperand(const QString &text);
bool isFBDataOperand(const QString &text);
bool isOffsetOperand(const QString &text);
bool isRefAddressOperand(const QString &text);
bool isZIndexedOperand(const QString &text);
bool isVIndexedOperand(const QString &text);
bool isLabelOperand(const QString &text);
bool isTimerCounterOperand(const QString &text);
bool isInterruptNumber(const QString &text);
bool isFBNumber(const QString &text);
bool isFCNumber(const QString &text);

// Reads the decimal number text[from..] (at least one digit, all digits,
// at most maxDigits); false otherwise.
bool readNumber(const QString &text, int from, int maxDigits, int base, qint64 *value);

// Value of a decimal, hexadecimal or time literal.
bool constantValue(const QString &text, qint64 *value);
// Milliseconds of a TIME or TIME_OF_DAY literal; false when a part is out of
// range, the units are out of order, the value is negative or above 32 bits.
bool timeLiteralToMs(const QString &text, quint32 *ms);
bool parseIntegerConstant(const QString &text, qint64 *value);
// False when the text does not read or lies outside the REAL range.
bool parseRealConstant(const QString &text, float *value);
bool parseDataBit(const QString &text, int *word, int *bit);
// The register number of an indexed operand (5 of T5Z1); ok is false when it does not read.
int indexedBaseNumber(const QString &text, bool *ok);
bool parseOffsetOperand(const QString &text, int *number, qint64 *index);
bool parseFBData(const QString &text, int *x, int *y);

// Appends the words of a quoted text; false when the text is no string literal.
bool encodeStringLiteral(const QString &text, std::vector<int> &words);

} // namespace ILSyntax
