#pragma once

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>

#include <QString>
#include <QStringList>

#include <vector>

class PLC;

namespace antlr4 {
class Token;
}

// Checks and type classes shared by the visit operations of the ST compiler.

QString upperTokenText(antlr4::Token *token);

// Messages for call targets that are operator keywords or ladder instructions; empty when
// the name is neither.
QString stOperatorUsageExample(const QString &keyword);
QString operatorCallMessage(const QString &name);
QString ladderInstructionMessage(const QString &name, const PLC *plc);
// What a call of a name that is no function of the project's ST is told: a numeric function ST
// lacks, with what it offers, or a ladder instruction; empty for any other name.
QString missingNumericFunctionMessage(const QString &name);
QString unknownCallTargetMessage(const QString &name, const PLC *plc);

// Hardware references (axes, high-speed counters) may reach a function block or function
// only as VAR_INPUT or VAR_IN_OUT.
bool isHardwareRefName(const QString &text);
PLC_DataType hardwareRefBaseType(const PLC_DataType &type);
bool isHardwareRefType(const PLC_DataType &type);
QString hardwareRefDeclarationError(const QString &name, const PLC_DataType &type, qint32 varKind);
void checkHardwareRefParameters(int programType, const std::vector<PLC_VAR_PTR> &variables, QStringList &messages);
bool isInputOrInOut(qint32 varKind);

// Type classes; a REFERENCE TO type is judged by the type it refers to.
bool isIntegerLike(const PLC_DataType &type);
bool isIntegerLike(const PLC_Var &variable);
bool isConvertibleElementary(const PLC_DataType &type);
bool isNumericOrBool(const PLC_DataType &type);
bool isDoubleWordVar(const PLC_VAR_PTR &variable);
// The lowest and highest value of an integer kind of at most 32 bits (a bit string read without
// sign); false for any other kind.
bool integerKindRange(qint32 kind, qint64 *low, qint64 *high);
bool isLocalVarKind(qint32 varKind);
