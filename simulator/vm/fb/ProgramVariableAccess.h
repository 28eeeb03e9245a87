#pragma once

#include <vm/core/VariableOperands.h>

class ProgramVariable;
struct FbInstance;
struct PouNode;

// The program-variable operands read and written through the program model.
class ProgramVariableAccess : public VmVariableAccess
{
public:
    // Stateless: one object serves every VmContext.
    static ProgramVariableAccess &instance();

    bool decode(VmContext &ctx, OperandSlot &slot, quint16 kind, quint16 value) override;
    bool readBit(VmContext &ctx, quint16 kind, quint16 value) override;
    void writeBit(VmContext &ctx, quint16 kind, quint16 value, bool on) override;
    bool readElementBit(VmContext &ctx, quint16 number, quint16 bitOffset) override;
    bool readText(VmContext &ctx, quint16 number, char *text) override;
    quint8 *plainPlace(VmContext &ctx, quint16 number, int kind) override;
    bool readPlain(VmContext &ctx, quint16 number, int kind, void *out) override;
};

// The unit whose variables the variable operands address, its instance
// record, and variable `number` of that record (none when out of range).
PouNode *vmCurrentUnit(const VmContext &ctx);
FbInstance *vmCurrentUnitInstance(const VmContext &ctx);
ProgramVariable *vmUnitVariable(FbInstance *record, int number);
// Member `member` of child unit `child` below the current unit: found by
// path, with a built instance; none otherwise.
ProgramVariable *vmChildMember(const VmContext &ctx, int child, int member);

bool vmReadVariableByNumber(VmContext &ctx, int number, void *out, int kind);
bool vmReadPouVariableAddress(VmContext &ctx, int number, void **out);
bool vmReadVariableElement(VmContext &ctx, int number, quint32 bitOffset, void *out, int kind);
