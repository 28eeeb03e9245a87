/*
 * Connects the variables of a block instance to the operands that follow a call in the program
 * code. vmResolveInstance must run first, since it consumes the instance operand; vmBindFbParams
 * then hands one operand after another to bindOne, which picks a binder by operand kind. The
 * binders split on storage class: class 0 gets a copy of the value at once, outputs store a target
 * for a later copy, and in-outs are pointed at the operand's own storage.
 */
#include "FbBinding.h"

#include "ProgramVariableAccess.h"

#include <vm/program/InstanceMemory.h>
#include <vm/program/ProgramModel.h>

#include <cstring>

namespace {

constexpr int kTextBuffer = 130;

bool fail(VmContext &ctx, quint16 code = VmError::BadOperand)
{
    vmOperationError(ctx, Device::SM_OperandError, code);
    return false;
}

// Points an in-out variable at shared storage.
void repoint(ProgramVariable *v, quint8 *value, quint8 bitPosition)
{
    // Pointer and bit position change under one lock, so a reader holding it cannot see a mixed
    // pair. Clearing the device address and the link drops a target left from an earlier binding.
    QMutexLocker lock(v->mutex);
    v->value = value;
    v->bitPosition = bitPosition;
    v->deviceAddress = 0;
    v->linked = nullptr;
}

bool servedByDevice(int storageClass)
{
    return storageClass == 0 || storageClass == 1 || storageClass == 2 || storageClass == 7;
}

bool isOutput(int storageClass)
{
    return storageClass == StorageClass::CopiedOut || storageClass == StorageClass::CopiedOut7;
}

// A device location: a bit address (bit devices) or a byte offset.
bool bindDevice(VmContext &ctx, ProgramVariable *v, quint32 address, bool isBit, bool isByte)
{
    const int cls = v->storageClass();
    if (!servedByDevice(cls))
        return fail(ctx);
    // Bit devices are addressed in bits and the others in bytes, hence two limits.
    const quint32 limit = isBit ? quint32(Device::kImageSize) * 8 : quint32(Device::kImageSize) - 2;
    if (address >= limit)
        return fail(ctx);
    if (cls == 0) {
        v->loadFromDevice(address);
    } else if (isOutput(cls)) {
        bindAddress(v, address);
    } else if (isBit) {
        // Bit address 19 becomes byte 2, bit 3.
        repoint(v, vmImage() + address / 8, quint8(address % 8));
    } else {
        // Word storage starts on an even byte, so offset 101 is taken as 100; a byte register
        // keeps its odd offset.
        repoint(v, vmImage() + (isByte ? address : address & ~1u), 0);
    }
    return true;
}

bool bindWordBit(VmContext &ctx, ProgramVariable *v, int offset, int b)
{
    const int cls = v->storageClass();
    if (!servedByDevice(cls) || offset < 0 || offset + 2 > Device::kImageSize)
        return fail(ctx);
    // Bit 9 of the word at offset 100 has bit address 809, that is byte 101, bit 1, because the
    // low byte comes first.
    const quint32 a = quint32(offset) * 8 + quint32(b);
    if (cls == 0) {
        const quint64 on = (plcReadU16(offset) >> b) & 1;
        v->writeAs(&on, IecKind::Bool);
    } else if (isOutput(cls)) {
        bindAddress(v, a);
    } else {
        // An in-out shares the bit the way it shares a bit device.
        repoint(v, vmImage() + a / 8, quint8(a % 8));
    }
    return true;
}

bool bindPointer(VmContext &ctx, ProgramVariable *v, quint16 value)
{
    const int at = vmDataOffset(ctx, value + Device::kDataBytes);
    if (at < 0 || at + 4 > Device::kImageSize)
        return fail(ctx);
    // The cell holds a bit address, so 83 means byte 10, bit 3. Both the four bytes read here and
    // the place they name are checked before use.
    const quint32 p = plcReadU32(at);
    if (!Device::pointerDesignatesStorage(p))
        return fail(ctx);
    // An output keeps its own value and copies it to the place at the return, as it does to a
    // device: re-pointed, it would go on writing there after a later call bound it elsewhere.
    if (isOutput(v->storageClass())) {
        // As in bindDevice, a BOOL is bound by bit address and other kinds by byte offset.
        bindAddress(v, v->kind() == IecKind::Bool ? p : p / 8);
        return true;
    }
    if (v->storageClass() != 0) {
        repoint(v, vmImage() + p / 8, quint8(p % 8));
        return true;
    }
    // An input is filled by a byte copy, which needs both ends on a byte boundary. If the variable
    // has no address, or either end lies inside a byte, it keeps its value and the binding still
    // succeeds.
    const qint64 own = variableBitAddress(v);
    if (own < 0 || own % 8 || p % 8)
        return true;
    quint8 *image = vmImage();
    QMutexLocker lock(v->mutex);
    for (quint32 i = 0; i < v->byteLength; ++i) {
        // The 64-bit sums cannot wrap, and a byte beyond the instance memory is left out without
        // failing the call.
        const quint64 from = p / 8 + i, to = quint64(own) / 8 + i;
        if (from < quint64(Device::kInstanceMemorySize) && to < quint64(Device::kInstanceMemorySize))
            image[to] = image[from];
    }
    return true;
}

bool bindVariable(VmContext &ctx, ProgramVariable *v, ProgramVariable *source)
{
    if (!source || !vmKindCompatibility(source->kind(), v->kind()) || source->byteLength != v->byteLength)
        return fail(ctx);
    const int cls = v->storageClass();
    if (cls == 0) {
        QByteArray bytes(int(source->byteLength), 0);
        // A BOOL may be one bit inside a shared byte, so it is read through readAs instead of
        // being copied from its data.
        if (source->kind() == IecKind::Bool) {
            quint8 buffer[8] = {};
            source->readAs(buffer, IecKind::Bool);
            bytes[0] = char(buffer[0]);
        } else if (const quint8 *data = variableData(source)) {
            QMutexLocker lock(source->mutex);
            std::memcpy(bytes.data(), data, size_t(bytes.size()));
        }
        (void)v->writeRaw(reinterpret_cast<const quint8 *>(bytes.constData()), quint32(bytes.size()));
    } else if (isOutput(cls)) {
        // A variable bound to itself needs no link. Otherwise the device address is cleared, so
        // that the link is the one target.
        if (source != v) {
            QMutexLocker lock(v->mutex);
            v->linked = source;
            v->deviceAddress = 0;
            v->bitPosition = 0;
        }
    } else if (cls == StorageClass::NoBuffer && source != v) {
        repoint(v, source->value, source->bitPosition);
    }
    return true;
}

// A user block's pointer input takes the whole address a register pair holds, as ADR and LEA
// leave it; a constant is an address too.
bool bindHeldAddress(VmContext &ctx, ProgramVariable *v, int at)
{
    if (at < 0 || at + 4 > Device::kImageSize)
        return fail(ctx);
    const quint32 address = plcReadU32(at);
    v->writeAs(&address, IecKind::Dword);
    return true;
}

bool bindOne(VmContext &ctx, ProgramVariable *v, PointerInputs pointers)
{
    const bool heldAddress = pointers == PointerInputs::HeldAddress && v->kind() == IecKind::Pointer;
    const int cls = v->storageClass();
    // String inputs have an operand reader of their own, so this case has to come before the two
    // operand words are fetched.
    if (v->kind() == IecKind::String && cls == 0) {
        char text[kTextBuffer] = {};
        if (!vmReadStringOperand(ctx, text))
            return fail(ctx, VmError::BindCountMismatch);
        // The variable's own length bounds the copy.
        if (quint8 *data = variableData(v)) {
            QMutexLocker lock(v->mutex);
            std::memcpy(data, text, std::min<size_t>(v->byteLength, sizeof text));
        }
        return true;
    }
    const quint16 g = ctx.codePointer[0];
    const quint16 h = ctx.codePointer[1];
    ctx.codePointer += 2;
    const quint16 kind = operandKind(g, h);
    const quint16 value = operandValue(g, h);

    switch (kind) {
    case OperandKind::Const16:
    case OperandKind::Const32:
    case OperandKind::ConstReal: {
        quint64 bits = value;
        // The upper half is taken even if the variable ignores the constant; left in place, it
        // would be read as the next operand.
        if (kind != OperandKind::Const16)
            bits |= vmTakeConstantHigh(ctx);
        if (cls == 0)
            v->writeAs(&bits, kind == OperandKind::ConstReal ? IecKind::Real
                              : heldAddress                  ? IecKind::Dword
                                                             : v->kind());
        return true;  // a constant leaves an output's target as it was
    }
    case OperandKind::Bit:
        return bindDevice(ctx, v, vmRelocateBit(ctx, value), true, false);
    case OperandKind::TimerValue:
        // The operand's value is added unscaled, so it counts bytes, not registers.
        return bindDevice(ctx, v, quint32(value) + Device::kTimerValueBytes, false, false);
    case OperandKind::CounterValue:
        return bindDevice(ctx, v, quint32(value) + Device::kCounterValueBytes, false, false);
    case OperandKind::DataWord: {
        const int at = vmDataOffset(ctx, value + Device::kDataBytes);
        if (heldAddress && cls == 0)
            return bindHeldAddress(ctx, v, at);
        return at >= 0 ? bindDevice(ctx, v, quint32(at), false, false) : fail(ctx);
    }
    case OperandKind::ByteRegister:
        return bindDevice(ctx, v, quint32(value) + Device::kDataBytes, false, true);
    case OperandKind::WordPointer:
        return bindPointer(ctx, v, value);
    case OperandKind::PouVariable:
    case OperandKind::ChildVariable: {
        if (!vmCurrentUnit(ctx))
            return fail(ctx);
        // A child operand packs two numbers into its value: 0x0305 gives 3 and 5.
        ProgramVariable *source = kind == OperandKind::PouVariable
                                      ? vmUnitVariable(vmCurrentUnitInstance(ctx), value)
                                      : vmChildMember(ctx, value >> 8, value & 0xFF);
        return bindVariable(ctx, v, source);
    }
    default:
        break;
    }
    if (kind >= OperandKind::WordBitFirst && kind <= OperandKind::WordBitLast)
        return bindWordBit(ctx, v, vmDataOffset(ctx, value + Device::kDataBytes), kind - OperandKind::WordBitFirst);
    return false;  // not a parameter operand
}

} // namespace

int vmResolveInstance(VmContext &ctx, int needed, FbInstance **instance)
{
    *instance = nullptr;
    // Valid numbers run from 1 to 256; 0 or 257 gives no node and ends in an operand error. The
    // result pointer is already null here, so a caller can test it after any failure.
    const int number = vmReadImmediate16(ctx);
    PouNode *node = number >= 1 && number <= 256 ? findPouVariable(ctx, quint16(number)) : nullptr;
    FbInstance *record = instantiateOnFirstUse(node);
    if (!record) {
        fail(ctx);
        return 0;
    }
    if (record->variables.size() < needed) {
        fail(ctx, VmError::TooFewMembers);
        return 0;
    }
    *instance = record;
    return number;
}

std::pair<int, FbInstance *> vmResolveInstancePair(VmContext &ctx, int needed)
{
    FbInstance *record = nullptr;
    const int number = vmResolveInstance(ctx, needed, &record);
    return {number, record};
}

bool vmBindFbParams(VmContext &ctx, FbInstance *instance, int count, PointerInputs pointers)
{
    if (!instance || instance->variables.size() < count)
        return fail(ctx, VmError::BindCountMismatch);
    for (int i = 0; i < count; ++i) {
        // Stops at the first operand that fails, leaving earlier variables bound and the code
        // pointer somewhere among the operands. vmBindBlock and the call instructions therefore go
        // back to a saved start and skip from there.
        if (ctx.codePointer >= ctx.programEnd || !bindOne(ctx, instance->variables[i], pointers))
            return false;
    }
    return true;
}
