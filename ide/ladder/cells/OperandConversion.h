#pragma once

#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Element;
class PLC;

// Access kinds and parameter directions of an operand: also what is recorded
// on a variable of another PLC.
namespace OperandAccess {
enum : int { Read = 0, Write = 1, ReadWrite = 2, WriteOnly = 7 };
}

using OperandErrorSink = std::function<void(const QString &)>;

// Errors enter a cell's message list as "Error: %1".
void appendOperandError(QStringList *errors, const QString &message);

// A device operand, constant, local or global variable, FB instance member,
// typed literal or variable of another PLC turned into the register text the
// assembler reads. False with the reason in errors (when given).
bool convertPlainOperand(Element *cell, const QString &operand, const PLC_DataType &expected, PLC *plc,
                         const std::vector<PLC_VAR_PTR> &locals, QString *out, QStringList *errors, int access,
                         const QList<BlockCall> &instances);

// 1 converted, 0 not an operand of another PLC, -1 one that failed.
int resolveRemoteOperand(const QString &operand, const PLC_DataType &expected, PLC *plc, int access, bool checkType,
                         QString *out, const OperandErrorSink &sink);

// The variable a cell binds its operand to; may be empty.
PLC_VAR_PTR resolveOperandVar(PLC *plc, const QString &operand, const PLC_DataType &type);

// The conversion of a box operand bound to a parameter with a direction: it
// may add IL lines around the box and take temporary SD registers.
bool convertOperand(Element *cell, const QString &operand, const PLC_DataType &paramType, PLC *plc,
                    const std::vector<PLC_VAR_PTR> &locals, QString *out, QStringList *ilBefore,
                    QStringList *ilAfter, int direction, QStringList *messages, const QList<BlockCall> &instances);

// The operand inside an "ADR(operand)" text, as a pointer input takes its address; empty for any other text.
QString addressedOperand(const QString &text);

// The data type of a symbolic operand, when it is known.
bool resolveOperandType(Element *cell, const QString &operand, PLC *plc, const std::vector<PLC_VAR_PTR> &locals,
                        PLC_DataType *out);

// The part of an operand before its first ".", "[" or "^".
QString operandBaseName(const QString &operand);
