#include "Addresses.h"

#include <vm/block/BlockElements.h>
#include <vm/program/InstanceMemory.h>

namespace {

// A pointer value outside the instance memory.
constexpr quint32 kNowhere = 0xFFFFFFFFu;

// A location's pointer value: its byte offset in instance memory times 8.
quint32 pointerValueOf(const void *p) { return quint32(vmImageOffset(p)) * 8; }

// The pointer value of a decoded location: a bit's, a relay's or a BOOL's, counts its place too.
quint32 pointerValueOf(const OperandSlot &slot)
{
    return pointerValueOf(slot.value) + (slot.source == OperandSource::Bit ? slot.bitInfo : 0u);
}

void addressOf(VmContext &ctx, quint16)
{
    OperandSlot slots[2] = {OperandSlot::locationOf(IecKind::Wildcard, 2), OperandSlot::locationOf(IecKind::Dword)};
    (void)vmDecodeEach(ctx, slots, 2);
    // The source is any location, of one byte too: a value of one or two bytes may end its variable.
    if (!vmCheckDestination(ctx, slots[1].value, 1) || !vmCheckDestinationBytes(ctx, slots[0].value, 1))
        return;
    (void)vmStoreWord32(ctx, slots[1].value, pointerValueOf(slots[0]));
}

// Whether the pointer value stays inside the program value `base` lies in;
// a base outside the variable area (a device) bounds nothing.
bool staysInItsValue(const void *base, quint32 pointer)
{
    const quint8 *begin = nullptr;
    const quint8 *end = nullptr;
    if (vmImageOffset(base) < Device::kImageSize)
        return true;
    if (!heapValueBounds(base, &begin, &end))
        return false;
    const quint64 byte = pointer / 8;
    return byte >= quint64(vmImageOffset(begin)) && byte < quint64(vmImageOffset(end));
}

quint16 nextKind(const VmContext &ctx)
{
    return ctx.codePointer + 1 < ctx.programEnd ? operandKind(ctx.codePointer[0], ctx.codePointer[1]) : 0;
}

void loadEffectiveAddress(VmContext &ctx, quint16)
{
    using namespace OperandKind;
    const quint16 baseKind = nextKind(ctx);
    if (baseKind == Const16) {
        vmSkipOperands(ctx, 3);
        return;
    }
    void *base = nullptr;
    if (baseKind == DataWord || baseKind == PouVariable || baseKind == ChildVariable || baseKind == WordPointer) {
        OperandSlot slot = OperandSlot::locationOf(IecKind::Wildcard, 2);
        (void)vmDecodeEach(ctx, &slot, 1);
        base = slot.value;
    } else {
        vmSkipOperands(ctx, 1);  // a bit or a wide constant has no sound base
    }

    quint32 offset = 0;
    const quint16 offsetKind = nextKind(ctx);
    if (offsetKind == Const16) {
        offset = operandValue(ctx.codePointer[0], ctx.codePointer[1]);
        ctx.codePointer += 2;
    } else if (offsetKind == Const32 || offsetKind == DataWord || offsetKind == PouVariable
               || offsetKind == WordPointer) {
        OperandSlot slot = OperandSlot::valueOf(IecKind::Dword, &offset);
        (void)vmDecodeEach(ctx, &slot, 1);
    } else {
        vmSkipOperands(ctx, 1);
    }

    const bool wordDestination = nextKind(ctx) == DataWord;
    OperandSlot dest = OperandSlot::locationOf(IecKind::Dword);
    (void)vmDecodeEach(ctx, &dest, 1);
    if (!wordDestination || !dest.value || !base || !vmInInstanceMemory(base)) {
        vmReportOperandError(ctx);
        return;
    }
    const quint32 pointer = pointerValueOf(base) + offset;
    if (!staysInItsValue(base, pointer)) {
        // An index past its array: the pointer left behind points nowhere,
        // so the write through it is refused as well.
        vmReportOperandError(ctx);
        (void)vmStoreWord32(ctx, dest.value, kNowhere);
        return;
    }
    (void)vmStoreWord32(ctx, dest.value, pointer);
}

void copyBytesByPointer(VmContext &ctx, quint16)
{
    quint32 source = 0, destination = 0;
    qint16 n = 0;
    OperandSlot slots[3] = {OperandSlot::valueOf(IecKind::Dword, &source), OperandSlot::valueOf(IecKind::Dword,
                                                                                                 &destination),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (n < 0) {
        vmReportOperandError(ctx);
        return;
    }
    // The byte runs start at the words the pointer values designate.
    if (!Device::pointerDesignatesStorage(source) || !Device::pointerDesignatesStorage(destination)) {
        vmReportOperandError(ctx);
        return;
    }
    quint8 *s = vmImage() + (source / 16) * 2;
    quint8 *d = vmImage() + (destination / 16) * 2;
    const int extra = (n + 1) / 2 - 1;
    if (!vmCheckDestination(ctx, s, extra) || !vmCheckDestination(ctx, d, extra))
        return;
    for (int i = 0; i < n; ++i)
        (void)vmStoreByte(ctx, d + i, s[i]);
}

// The simulated PLC's output hook does nothing with its arguments.
void hookOutput(VmContext &ctx, quint16)
{
    quint16 b = 0;
    quint32 v = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(IecKind::Bool, &b), OperandSlot::valueOf(IecKind::Dword, &v)};
    (void)vmDecodeEach(ctx, slots, 2);
}

// The simulated PLC's input hook reads 0.
void hookInput(VmContext &ctx, quint16)
{
    OperandSlot slot = OperandSlot::locationOf(IecKind::Dword);
    (void)vmDecodeEach(ctx, &slot, 1);
    if (slot.value)
        (void)vmStoreWord32(ctx, slot.value, 0);
}

constexpr OpcodeBinding kBindings[] = {
    {CodeWord::Adr, addressOf, vmGatedOps("ADR", 2)},
    {CodeWord::Lea, loadEffectiveAddress, vmGatedOps("LEA", 3)},
    {0x1212, copyBytesByPointer, vmGatedOps("CopyBytesByPointer", 3)},
    {0x0270, hookOutput, vmGatedOps("HookOutput", 2)},
    {0x0272, hookInput, vmGatedWords("HookInput", 2)},
};

} // namespace

const OpcodeFamily kAddressesFamily = opcodeFamily(kBindings);
