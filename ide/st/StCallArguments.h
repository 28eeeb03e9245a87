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

// A formal call of a user function or function block bound to the block's parameters: one
// operand per input, in-out and output in declaration order. An output's operand is null until
// its write-back operand is known, and stays null for an output without a target.
struct FormalCallBinding
{
    struct Output
    {
        size_t slot;
        PLC_VAR_PTR target;
        bool convert;  // the target has another type: the call writes a temporary of the parameter's
        qint32 kind;
        PLC_DataType inOutType;  // an in-out's type; Invalid for an output
        QString parameter;
    };
    std::vector<PLC_VAR_PTR> operands;
    std::vector<Output> outputs;
    // Each value to copy after the call, with the output it goes to.
    std::vector<std::pair<PLC_VAR_PTR, const Output *>> writeBacks;
    qint32 returnKind = PLC_TypeKind::Invalid;
    qint32 lastOutputKind = PLC_TypeKind::Invalid;
};

QList<CallArgument> callArgumentList(const StNamedArguments &named);
// The value of the first argument of that name, in any case; null when there is none.
const PLC_VAR_PTR *findNamedArgument(const StNamedArguments &named, const QString &name);
// Names of user blocks and their parameters compare trimmed and without regard to case.
QString parameterKey(const QString &name);
const std::pair<QString, PLC_VAR_PTR> *findArgumentByKey(const StNamedArguments &named, const QString &key);
