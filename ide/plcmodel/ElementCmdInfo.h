#pragma once

#include "PLC_DataType.h"

#include <QString>
#include <QStringList>

// The command record embedded in every ladder cell. The compiler library reads
// it in place inside the IDE's cells, so the member order is a binary contract:
// add nothing between the members and keep them in this order. Everything the
// compiler may call is inline here; only the display text, which needs the
// IDE's comparison symbols, lives in the IDE.
class ElementCmdInfo
{
public:
    ElementCmdInfo() = default;
    ElementCmdInfo(const ElementCmdInfo &other) = default;

    // Copies everything but the second number and the IL operand text, which
    // belong to the cell that owns the record; assignment does the same.
    ElementCmdInfo &assign(const ElementCmdInfo &other)
    {
        if (this != &other) {
            leadingNumber = other.leadingNumber;
            comment = other.comment;
            mnemonic = other.mnemonic;
            operandType = other.operandType;
            operands = other.operands;
            ilBefore = other.ilBefore;
            ilAfter = other.ilAfter;
        }
        return *this;
    }
    ElementCmdInfo &operator=(const ElementCmdInfo &other) { return assign(other); }

    int operandCount() const { return operands.size(); }
    bool hasNoOperands() const { return operands.isEmpty(); }
    QString operandAt(int index) const
    {
        return index >= 0 && index < operands.size() ? operands.at(index) : QString();
    }

    bool setOperands(const QStringList &list)
    {
        operands = list;
        return true;
    }
    void setMnemonic(const QString &text) { mnemonic = text; }
    void setOperandText(const QString &text) { ilOperandText = text; }
    void setDataType(const PLC_DataType &type) { operandType = type; }
    void setIlLines(const QStringList &before, const QStringList &after)
    {
        ilBefore = before;
        ilAfter = after;
    }

    // Join first, simplify afterwards: an empty mnemonic or operand list
    // leaves no stray blank, and runs of blanks inside an operand collapse.
    QString ilText() const { return (mnemonic + QLatin1Char(' ') + operands.join(QLatin1Char(' '))).simplified(); }
    // The same line with the comparison symbol in place of a comparison mnemonic.
    QString displayText() const;

    int leadingNumber = 0;  // the owning cell gives it its meaning
    QString comment;
    QString mnemonic;       // empty reads as LD in the compiler
    PLC_DataType operandType;
    int secondNumber = 0;
    QStringList operands;
    QStringList ilBefore;
    QStringList ilAfter;
    QString ilOperandText;  // operand field of the cell's IL line, written by its check
};
