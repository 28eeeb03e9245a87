#include "ProgramVariableAccess.h"

#include <vm/program/InstanceMemory.h>
#include <vm/program/ProgramModel.h>

#include <QMutexLocker>

#include <cstring>

namespace {

constexpr int kMaxText = 128;

void operandError(VmContext &ctx)
{
    vmOperationError(ctx, Device::SM_OperandError, VmError::BadOperand);
}

bool isElementary(int kind)
{
    return (kind >= 1 && kind <= 14) || kind == 16 || kind == 18 || kind == 19 || (kind >= 32 && kind <= 36);
}

// Variable `number` of the current unit; operand error when beyond its list.
ProgramVariable *numberedVariable(VmContext &ctx, int number)
{
    FbInstance *record = vmCurrentUnitInstance(ctx);
    if (!record)
        return nullptr;
    ProgramVariable *v = vmUnitVariable(record, number);
    if (!v)
        operandError(ctx);
    return v;
}

// The 16-bit word holding bit address `a`, or nullptr outside instance memory.
quint8 *wordOfBit(quint32 a)
{
    if (!Device::pointerDesignatesStorage(a))
        return nullptr;
    return vmImage() + (a >> 4) * 2;
}

// readAs into an 8-byte buffer, for the kinds that fit it; the others copy
// their whole length and are read through their value bytes instead.
bool readScalar(const ProgramVariable *v, int kind, quint8 (&buffer)[8])
{
    std::memset(buffer, 0, sizeof buffer);
    if (kind != IecKind::Bool && vmTypeBits(kind) == 0)
        return false;
    v->readAs(buffer, kind);
    return true;
}

quint32 referencedBit(ProgramVariable *v)
{
    quint8 buffer[8];
    readScalar(v, IecKind::Dword, buffer);
    quint32 a;
    std::memcpy(&a, buffer, 4);
    return a;
}

// Delivers a variable's value (mode 0) or location (modes 1, 2) to a slot.
bool deliverVariable(VmContext &ctx, OperandSlot &slot, ProgramVariable *v)
{
    slot.source = v->kind();
    slot.bitInfo = v->bitPosition;
    if (slot.mode == 0) {
        quint8 buffer[8];
        if (!readScalar(v, slot.type, buffer))
            return true;  // no value of that kind to copy
        const int bytes = slot.type == IecKind::Bool ? 2 : vmTypeBits(slot.type) / 8;
        std::memcpy(slot.value, buffer, size_t(bytes));
        // The BOOL read is the variable's bit itself, whichever bit of its byte it lies in.
        slot.bitInfo = 0;
        return true;
    }
    if (slot.type == IecKind::Pointer) {
        quint8 *word = wordOfBit(referencedBit(v));
        if (!word) {
            operandError(ctx);
            return false;
        }
        slot.value = word;
        return true;
    }
    slot.value = variableData(v);
    return slot.value != nullptr || (operandError(ctx), false);
}

// Variable `number` of the current unit where an operand of `kind` reads
// and writes its bytes as they are, as ProgramVariableAccess::plainPlace says.
const ProgramVariable *plainVariable(VmContext &ctx, quint16 number, int kind)
{
    if (ctx.currentPou == 0)
        return nullptr;
    const ProgramVariable *v = vmUnitVariable(vmCurrentUnitInstance(ctx), number);
    if (!v || v->bitPosition != 0 || !vmKindCompatibility(v->kind(), kind))
        return nullptr;
    OperandSlot slot = OperandSlot::valueOf(kind, nullptr);
    slot.source = v->kind();
    const quint32 bytes = quint32(vmTypeBits(kind) / 8);
    const quint8 *data = variableData(v);
    if (!vmOperandTypesMatch(ctx, &slot, 2, 1) || bytes == 0 || v->byteLength < bytes || !plcIsInstanceMemory(data)
        || !plcIsInstanceMemory(data + bytes - 1))
        return nullptr;
    return v;
}

} // namespace

ProgramVariableAccess &ProgramVariableAccess::instance()
{
    static ProgramVariableAccess access;
    return access;
}

PouNode *vmCurrentUnit(const VmContext &ctx)
{
    if (ctx.currentPou < 1 || ctx.currentPou > VmContext::kPouSlots)
        return nullptr;
    return ctx.pous[size_t(ctx.currentPou)];
}

FbInstance *vmCurrentUnitInstance(const VmContext &ctx)
{
    return instantiateOnFirstUse(vmCurrentUnit(ctx));
}

ProgramVariable *vmUnitVariable(FbInstance *record, int number)
{
    if (!record || number < 0 || number >= record->variables.size())
        return nullptr;
    return record->variables[number];
}

ProgramVariable *vmChildMember(const VmContext &ctx, int child, int member)
{
    // Outside any block (the main program) the instance is the top-level node of that number.
    PouNode *unit = vmCurrentUnit(ctx);
    PouNode *node = nullptr;
    if (unit) {
        QVector<quint16> path = unit->path;
        path.append(quint16(child));
        node = findPouNode(ctx, path);
    } else {
        node = findPouVariable(ctx, quint16(child));
    }
    FbInstance *record = instantiateOnFirstUse(node);
    if (!record || record->number == -1)
        return nullptr;
    return vmUnitVariable(record, member);
}

bool ProgramVariableAccess::decode(VmContext &ctx, OperandSlot &slot, quint16 kind, quint16 value)
{
    switch (kind) {
    case OperandKind::PouVariable: {
        ProgramVariable *v = vmUnitVariable(vmCurrentUnitInstance(ctx), value);
        if (!v || !vmKindCompatibility(v->kind(), slot.type))
            break;
        return deliverVariable(ctx, slot, v);
    }
    case OperandKind::ChildVariable: {
        ProgramVariable *v = vmChildMember(ctx, value >> 8, value & 0xFF);
        if (!v)
            break;
        return deliverVariable(ctx, slot, v);
    }
    case OperandKind::ReferenceVariable: {
        ProgramVariable *v = vmUnitVariable(vmCurrentUnitInstance(ctx), value);
        if (!v)
            break;
        quint8 *word = wordOfBit(referencedBit(v));
        if (!word)
            break;
        slot.source = OperandSource::Reference;
        slot.bitInfo = v->bitPosition;
        if (slot.mode != 0) {
            slot.value = word;
            return true;
        }
        const int bytes = slot.type == IecKind::Bool ? 2 : vmTypeBits(slot.type) / 8;
        if (!vmInInstanceMemory(word, bytes))
            break;
        std::memcpy(slot.value, word, size_t(bytes));
        return true;
    }
    case OperandKind::Element: {
        const quint16 w3 = ctx.codePointer[0];
        const quint16 w4 = ctx.codePointer[1];
        ctx.codePointer += 2;
        (void)w3;
        if (slot.mode != 0)
            break;
        const quint32 bitOffset = quint32(w4) | quint32(value >> 10) << 16;
        return vmReadVariableElement(ctx, value & 0x3FF, bitOffset, slot.value, slot.type);
    }
    default:
        break;
    }
    operandError(ctx);
    return false;
}

bool ProgramVariableAccess::readBit(VmContext &ctx, quint16 kind, quint16 value)
{
    switch (kind) {
    case OperandKind::ChildVariable: {
        PouNode *child = findPouVariable(ctx, value >> 8);
        ProgramVariable *v = vmUnitVariable(instantiateOnFirstUse(child), value & 0xFF);
        if (!v)
            break;
        quint8 buffer[8];
        if (!readScalar(v, v->kind(), buffer)) {
            const quint8 *data = variableData(v);
            return data && data[0] != 0;
        }
        return buffer[0] != 0;
    }
    case OperandKind::PouVariable: {
        quint16 b = 0;
        return vmReadVariableByNumber(ctx, value, &b, IecKind::Bool) && (b & 1);
    }
    case OperandKind::ReferenceVariable: {
        quint32 a = 0;
        if (!vmReadVariableByNumber(ctx, value, &a, IecKind::Dword))
            return false;
        const quint8 *word = wordOfBit(a);
        return word && (word[0] & 1);
    }
    default:
        break;
    }
    operandError(ctx);
    return false;
}

void ProgramVariableAccess::writeBit(VmContext &ctx, quint16 kind, quint16 value, bool on)
{
    switch (kind) {
    case OperandKind::ChildVariable: {
        ProgramVariable *v = vmChildMember(ctx, value >> 8, value & 0xFF);
        if (!v || (v->kind() != IecKind::Bool && vmTypeBits(v->kind()) == 0))
            break;
        const quint64 data = on ? 1 : 0;
        v->writeAs(&data, v->kind());
        return;
    }
    case OperandKind::PouVariable: {
        ProgramVariable *v = numberedVariable(ctx, value & 0xFFF);
        if (!v)
            return;
        const int k = v->kind();
        if (k != IecKind::Bool && k != IecKind::Reference && !IecKind::isContainer(k) && k != IecKind::Enum)
            break;
        const quint64 data = on ? 1 : 0;
        v->writeAs(&data, IecKind::Bool);
        return;
    }
    case OperandKind::ReferenceVariable: {
        quint32 a = 0;
        if (!vmReadVariableByNumber(ctx, value & 0xFFF, &a, IecKind::Dword))
            return;
        if (quint8 *word = wordOfBit(a)) {
            vmStoreBit(ctx, word, on, 0);
            return;
        }
        break;
    }
    default:
        break;
    }
    operandError(ctx);
}

bool ProgramVariableAccess::readElementBit(VmContext &ctx, quint16 number, quint16 bitOffset)
{
    quint8 out[8] = {};
    return vmReadVariableElement(ctx, number, bitOffset, out, IecKind::Bool) && (out[0] & 1);
}

bool ProgramVariableAccess::readText(VmContext &ctx, quint16 number, char *text)
{
    ProgramVariable *v = numberedVariable(ctx, number);
    if (!v)
        return false;
    if (isElementary(v->kind()) || !variableData(v)) {
        operandError(ctx);
        return false;
    }
    const quint8 *src = variableData(v);
    const int limit = std::min<int>(kMaxText, int(v->byteLength));
    for (int i = 0; i < limit && src[i]; ++i)
        text[i] = char(src[i]);
    return true;
}

quint8 *ProgramVariableAccess::plainPlace(VmContext &ctx, quint16 number, int kind)
{
    const ProgramVariable *v = plainVariable(ctx, number, kind);
    return v ? variableData(v) : nullptr;
}

bool ProgramVariableAccess::readPlain(VmContext &ctx, quint16 number, int kind, void *out)
{
    const ProgramVariable *v = plainVariable(ctx, number, kind);
    if (!v)
        return false;
    // As readAs: under the variable's lock.
    QMutexLocker lock(v->mutex);
    std::memcpy(out, variableData(v), size_t(vmTypeBits(kind) / 8));
    return true;
}

bool vmReadVariableByNumber(VmContext &ctx, int number, void *out, int kind)
{
    ProgramVariable *v = numberedVariable(ctx, number);
    if (!v)
        return false;
    if (!IecKind::isContainer(v->kind()) && !vmKindCompatibility(v->kind(), kind)) {
        operandError(ctx);
        return false;
    }
    quint8 buffer[8];
    if (!readScalar(v, kind, buffer)) {
        operandError(ctx);
        return false;
    }
    std::memcpy(out, buffer, size_t(kind == IecKind::Bool ? 1 : std::max(1, vmTypeBits(kind) / 8)));
    return true;
}

bool vmReadPouVariableAddress(VmContext &ctx, int number, void **out)
{
    ProgramVariable *v = numberedVariable(ctx, number);
    if (!v)
        return false;
    *out = variableData(v);
    return true;
}

bool vmReadVariableElement(VmContext &ctx, int number, quint32 bitOffset, void *out, int kind)
{
    if (!vmCurrentUnit(ctx))
        return false;
    ProgramVariable *v = numberedVariable(ctx, number);
    if (!v)
        return false;
    if (!IecKind::isContainer(v->kind())) {
        operandError(ctx);
        return false;
    }
    return v->readElement(out, bitOffset, kind);
}
