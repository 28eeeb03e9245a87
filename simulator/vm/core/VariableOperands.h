#pragma once

#include "Operands.h"

// Operands that name program variables (of the current unit, of a child
// unit, through a reference, or an element of an array or structure) are
// served by the program model; the firmware attaches it to the VmContext.
class VmVariableAccess
{
public:
    virtual ~VmVariableAccess() = default;
    // Decodes one variable operand whose two code words were consumed.
    virtual bool decode(VmContext &ctx, OperandSlot &slot, quint16 kind, quint16 value) = 0;
    // Bit of a variable operand (consumed); 0 and an operand error when it
    // does not exist.
    virtual bool readBit(VmContext &ctx, quint16 kind, quint16 value) = 0;
    virtual void writeBit(VmContext &ctx, quint16 kind, quint16 value, bool on) = 0;
    // Element bit of an array or structure variable.
    virtual bool readElementBit(VmContext &ctx, quint16 number, quint16 bitOffset) = 0;
    // Text of variable `number` of the current unit, at most 128 bytes.
    virtual bool readText(VmContext &ctx, quint16 number, char *text) = 0;
    // The value bytes of variable `number` of the current unit where an
    // operand of `kind` (WORD, DWORD or REAL) writes them as they are: a
    // variable the decode accepts for that kind and whose type check passes,
    // at bit position 0, its bytes inside instance memory. nullptr where only
    // the decode can say what happens.
    virtual quint8 *plainPlace(VmContext &ctx, quint16 number, int kind) = 0;
    // The bytes of such a variable read into `out`, under the variable's
    // lock; false where only the decode can say what happens.
    virtual bool readPlain(VmContext &ctx, quint16 number, int kind, void *out) = 0;
};

bool vmDecodeVariableOperand(VmContext &ctx, OperandSlot &slot, quint16 kind, quint16 value);

// Bit operands of any bit-like kind other than a plain bit address. Both
// consume the operand's first code word only; the caller steps the second.
bool vmReadBitOperand(VmContext &ctx);
void vmWriteBitOperand(VmContext &ctx, bool on);
// Form of the contacts on array elements and pointers: consumes two code
// words, three for an element (its fourth word is left to the caller).
bool vmReadPointerBit(VmContext &ctx);
// A text operand into `text` (at least 129 bytes); consumes the operand.
bool vmReadStringOperand(VmContext &ctx, char *text);
quint16 vmReadImmediate16(VmContext &ctx);
// 10 compatible, 5 compatible by widening, 0 incompatible.
int vmKindCompatibility(int variableKind, int operandKind);

qint32 vmAddressMapFind(const VmContext &ctx, quint64 key);
void vmAddressMapSet(VmContext &ctx, quint64 key, qint32 value);
