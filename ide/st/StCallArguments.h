#pragma once

#include <plcmodel/CallChecks.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/PLC_Var.h>

#include <QList>
#include <QString>

#include <utility>
#include <vector>

// Named arguments of a call, in source order, with their names as written.
using StNamedArguments = std::vector<std::pair<QString, PLC_VAR_PTR>>;

// Operands bound to a call's parameters, in the operand order of the call line, with the
// parameter type of each; a null operand stands for the operand 0.
struct CallOperands
{
    std::vector<PLC_VAR_PTR> values;
    std::vector<PLC_DataType> types;
};

// The pin types of the overload a call resolved to; null for a definition without overloads.
const PinTypes *callTypeTable(const PLCFun &working);
QList<CallArgument> callArgumentList(const StNamedArguments &named);
// The value of the first argument named exactly so; null when there is none.
const PLC_VAR_PTR *findNamedArgument(const StNamedArguments &named, const QString &name);
// Names of user blocks and their parameters compare trimmed and without regard to case.
QString parameterKey(const QString &name);
const std::pair<QString, PLC_VAR_PTR> *findArgumentByKey(const StNamedArguments &named, const QString &key);
