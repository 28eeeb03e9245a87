#include "StringInstructions.h"

#include "TextBuffer.h"

#include <vm/block/BlockElements.h>

bool vmWriteText(VmContext &ctx, void *p, const char *text, int n)
{
    // A program value's bounds are its own bytes, which the characters and their 0 byte fill
    // (127 characters a STRING of 128 bytes); the image's regions are checked in words.
    const bool fits = p && vmImageOffset(p) >= Device::kVariableAreaOffset ? vmCheckDestinationBytes(ctx, p, n + 1)
                                                                      : vmCheckDestination(ctx, p, (n + 1) / 2);
    if (!fits)
        return false;
    vmCopyBytes(p, text, n);
    (void)vmStoreByte(ctx, static_cast<quint8 *>(p) + n, 0);
    return true;
}

namespace {

void stringMove(VmContext &ctx, quint16)
{
    TextBuffer s;
    OperandSlot slots[2] = {s.slot(), OperandSlot::locationOf(IecKind::String)};
    (void)vmDecodeEach(ctx, slots, 2);
    (void)vmWriteText(ctx, slots[1].value, s.bytes, s.length());
}

void stringConcat(VmContext &ctx, quint16)
{
    TextBuffer a, b;
    OperandSlot slots[3] = {a.slot(), b.slot(), OperandSlot::locationOf(IecKind::String)};
    (void)vmDecodeEach(ctx, slots, 3);
    char joined[258] = {};
    const int la = a.length(), lb = b.length();
    std::memcpy(joined, a.bytes, size_t(la));
    std::memcpy(joined + la, b.bytes, size_t(lb));
    (void)vmWriteText(ctx, slots[2].value, joined, la + lb);
}

void stringLength(VmContext &ctx, quint16)
{
    TextBuffer s;
    OperandSlot slots[2] = {s.slot(), OperandSlot::locationOf(IecKind::Word)};
    (void)vmDecodeEach(ctx, slots, 2);
    if (vmCheckDestination(ctx, slots[1].value, 0))
        (void)vmStoreWord16(ctx, slots[1].value, quint16(s.length()), slots[1].bitInfo);
}

template <bool Left>
void part(VmContext &ctx, quint16)
{
    TextBuffer s;
    qint16 n = 0;
    OperandSlot slots[3] = {s.slot(), OperandSlot::locationOf(IecKind::String),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    void *d = slots[1].value;
    if (!d)
        return;
    const int length = s.length();
    if (n < 0 || n > length) {
        vmReportOperandError(ctx);
        return;
    }
    if (n == 0) {
        if (vmCheckDestination(ctx, d, 0))
            (void)vmStoreWord16(ctx, d, 0);
        return;
    }
    (void)vmWriteText(ctx, d, Left ? s.bytes : s.bytes + length - n, n);
}

void midRead(VmContext &ctx, quint16)
{
    TextBuffer s;
    OperandSlot slots[3] = {s.slot(), OperandSlot::locationOf(IecKind::String),
                            OperandSlot::locationOf(IecKind::Array, 2)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (!slots[1].value || !vmCheckDestination(ctx, slots[2].value, 1))
        return;
    const int length = s.length();
    const int start = qint16(readLe16(slots[2].address()));
    int count = qint16(readLe16(slots[2].address() + 2));
    if (!(start >= 1 && count >= -1 && length - start >= count)) {
        vmReportOperandError(ctx);
        return;
    }
    if (count == -1)
        count = length - start + 1;
    (void)vmWriteText(ctx, slots[1].value, s.bytes + start - 1, count);
}

void midWrite(VmContext &ctx, quint16)
{
    TextBuffer s;
    OperandSlot slots[3] = {s.slot(), OperandSlot::locationOf(IecKind::String),
                            OperandSlot::locationOf(IecKind::Array, 2)};
    (void)vmDecodeEach(ctx, slots, 3);
    quint8 *d = slots[1].address();
    if (!d || !slots[2].value || !vmCheckDestination(ctx, d, 0))
        return;
    const int length = s.length();
    const int room = Device::kInstanceMemorySize - vmImageOffset(d);
    const int current = int(strnlen(reinterpret_cast<const char *>(d), size_t(room)));
    const WordRun p(slots[2].value);
    if (!vmCheckDestination(ctx, p.at(0), p.cells() ? 3 : 1))
        return;
    const int start = p.get(0), count = p.get(1);
    if (!(start >= 1 && count >= -1 && length >= count && current >= start)) {
        vmReportOperandError(ctx);
        return;
    }
    const int n = count == -1 ? length : std::min(count, current - start + 1);
    if (!vmCheckDestination(ctx, d + start - 1, (n + 1) / 2))
        return;
    vmCopyBytes(d + start - 1, s.bytes, n);
}

void stringSearch(VmContext &ctx, quint16)
{
    TextBuffer pattern, text;
    qint16 n = 0;
    OperandSlot slots[4] = {pattern.slot(), text.slot(), OperandSlot::locationOf(IecKind::Word),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 4);
    if (!vmCheckDestination(ctx, slots[2].value, 0))
        return;
    const int p = pattern.length(), t = text.length();
    if (!(n >= 1 && n <= t && p >= 1 && p <= t)) {
        vmReportOperandError(ctx);
        return;
    }
    int found = 0;
    for (int i = n; i - 1 <= t - p; ++i) {
        if (std::memcmp(text.bytes + i - 1, pattern.bytes, size_t(p)) == 0) {
            found = i;
            break;
        }
    }
    (void)vmStoreWord16(ctx, slots[2].value, quint16(found));
}

constexpr OpcodeBinding kBindings[] = {
    VM_OPS_PAIR(0x01B2, stringMove, "StringMove", 2),
    VM_OPS_PAIR(0x01A4, stringConcat, "StringConcat", 3),
    VM_OPS_PAIR(0x01A6, stringLength, "StringLength", 2),
    VM_OPS_PAIR(0x01AA, part<true>, "LeftString", 3),
    VM_OPS_PAIR(0x01A8, part<false>, "RightString", 3),
    VM_OPS_PAIR(0x01AC, midRead, "MidRead", 3),
    VM_OPS_PAIR(0x01AE, midWrite, "MidWrite", 3),
    VM_OPS_PAIR(0x01B0, stringSearch, "StringSearch", 4),
};

} // namespace

const OpcodeFamily kStringInstructionsFamily = opcodeFamily(kBindings);
