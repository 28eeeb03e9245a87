#pragma once

#include <plcmodel/PLCFun.h>
#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>

#include <QList>

#include <utility>
#include <vector>

// Parameter types of calls. A call may carry the types of its chosen overload (table:
// parameter name to types); without one the parameter's own accepted types count.

PLC_DataType resolveParameterType(const PinTypes *table, const InstructionParam &parameter);
// (true, the type) when a candidate equals the argument's type, else (false, the first
// candidate); (false, BOOL) without any candidate.
std::pair<bool, PLC_DataType> matchParameterType(const PinTypes *table, const InstructionParam &parameter,
                                                 const PLC_DataType &argumentType);
// Kind of the call's result: the first RETURN parameter, else the last VAR_OUTPUT, with a valid kind.
qint32 callResultTypeKind(const QList<InstructionParam> &parameters, const PinTypes *table);
void appendArgument(std::vector<PLC_VAR_PTR> &arguments, std::vector<PLC_DataType> &types, const PLC_VAR_PTR &value,
                    const PLC_DataType &type);
