#pragma once

#include <plcmodel/PLC_Var.h>
#include <variables/doc/UserVarAddressAllocation.h>

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class PLC_DataType;
class PLC_Project;
class Var_formForm;

// What a user variable row or a ladder operand names: its address (empty
// when it has none), its name and its type.
using UsedAddressVisitor = std::function<void(const QString &address, const QString &name, const PLC_DataType &type)>;
// The rows of the frame's visible tabs, tab by tab; the rows of
// ownerTabName's tab are left out.
void forEachUserVarRowAddress(const Var_formForm *frame, const QString &ownerTabName, const UsedAddressVisitor &visit);
// Which program blocks a walk of ladder operands reads besides the main program.
enum class LadderOperandBlocks
{
    FunctionBlocksAndFunctions,
    Every,  // subroutines and interrupt programs too
};
// The bound operands of the ladder contacts, coils and boxes of the main
// program, then of the other program blocks the walk reads.
void forEachLadderOperandAddress(PLC_Project *project, const UsedAddressVisitor &visit,
                                 LadderOperandBlocks blocks = LadderOperandBlocks::FunctionBlocksAndFunctions);

// The document's allocation over what the frame and the project hold: clear
// of other variables, the other tabs' rows, ladder operands and fieldbus
// bindings. The rows of ownerTabName are left out: the caller replaces them.
bool allocateUserVarAddresses(PLC_Project *project, Var_formForm *frame, std::vector<PLC_VAR_PTR> &vars,
                              const QString &ownerTabName, QString *errorOut);

// The document's classification over the frame's visible tabs.
int classifyUserVarName(PLC_Project *project, Var_formForm *frame, const QString &symbol, const PLC_DataType &type,
                        QString *errorOut);
