#pragma once

#include <plcmodel/PLC_Var.h>

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class PLC_DataType;
class PLC_Project;
class Var_formForm;

// Registers of the regions user variables are given automatically. B and D
// share one numbering for collisions; M stands alone.
enum class UserVarRegion : quint8 { None = 0, M = 1, B = 2, D = 3 };

struct OccupiedRange
{
    UserVarRegion region = UserVarRegion::None;
    int first = 0;
    int last = 0;
};

// "D10", "%m5", "SD3", "D10..D20"; any other text is not a user register.
bool parseUserVarAddress(const QString &text, UserVarRegion &region, int &first, int &last);
// Empty addresses and the placeholder D8000 both ask for an allocated one.
bool isUserVarAddressPlaceholder(const QString &text);
QString formatAllocatedAddress(UserVarRegion region, int number);
// The registers a variable of the type takes: one for BOOL and byte-sized types, else its words.
int userVarRegisterSpan(const PLC_DataType &type);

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

// Gives every non-constant variable without address (or with the placeholder)
// a free register block below the PLC's hardware and fieldbus map, clear of
// other variables, the other tabs' rows, ladder operands and fieldbus
// bindings. The rows of ownerTabName are left out: the caller replaces them.
bool allocateUserVarAddresses(PLC_Project *project, Var_formForm *frame, std::vector<PLC_VAR_PTR> &vars,
                              const QString &ownerTabName, QString *errorOut);

// 0: the name is new; 1: a variable of that name and a compatible type
// exists; 2: it exists with another type (errorOut says which).
int classifyUserVarName(PLC_Project *project, Var_formForm *frame, const QString &symbol, const PLC_DataType &type,
                        QString *errorOut);
