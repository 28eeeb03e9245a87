/*
 * Serves four instructions that reach the host or the hardware layer: two refresh process images,
 * one writes the clock and one draws a random number. A handler decodes its single operand and
 * validates it before it acts.
 */
#include "HalInstructions.h"

#include <vm/block/BlockElements.h>

#include <vm/core/VmHardware.h>

namespace {

void refreshImage(VmContext &ctx, quint16)
{
    OperandSlot slot = OperandSlot::locationOf(IecKind::Word, 2);
    (void)vmDecodeEach(ctx, &slot, 1);
    if (!vmCheckDestination(ctx, slot.value, 0))
        return;
    const int at = vmImageOffset(slot.value);
    // The operand has to name the start of the input or the output image exactly. Without a host a
    // valid one does nothing and raises no error, which is why the last branch tests both
    // addresses again.
    if (at == Device::kInputBytes && ctx.host)
        ctx.host->copyInputImages(ctx);
    else if (at == Device::kOutputBytes && ctx.host)
        ctx.host->copyOutputImages(ctx);
    else if (at != Device::kInputBytes && at != Device::kOutputBytes)
        vmReportOperandError(ctx);
}

// The input filter is a hardware setting the simulated PLC does not have.
void refreshInputsFiltered(VmContext &ctx, quint16)
{
    quint16 n = 0;
    OperandSlot slot = OperandSlot::valueOf(IecKind::Word, &n);
    (void)vmDecodeEach(ctx, &slot, 1);
    if (n > 60) {
        vmReportOperandError(ctx);
        return;
    }
    if (ctx.host)
        ctx.host->copyInputImages(ctx);
}

// The calendar registers hold until the next refresh from the host clock.
void writeClock(VmContext &ctx, quint16)
{
    OperandSlot slot = OperandSlot::locationOf(IecKind::Array, 2);
    (void)vmDecodeEach(ctx, &slot, 1);
    if (!slot.value)
        return;
    const WordRun s(slot.value);
    // The check takes the index of the last word: seven single words end at 6, seven two-word
    // cells at 13.
    if (!vmCheckDestination(ctx, s.at(0), s.cells() ? 13 : 6))
        return;
    quint8 record[7];
    for (int i = 0; i < 7; ++i)
        record[i] = quint8(s.get(i));
    // Year, month, day, hour, minute, second, weekday; the day is not
    // weighed against the month.
    static constexpr quint8 kLow[7] = {0, 1, 1, 0, 0, 0, 0};
    static constexpr quint8 kHigh[7] = {99, 12, 31, 23, 59, 59, 6};
    // The whole record is judged before a register is written, so one bad field leaves the clock
    // registers as they were.
    bool valid = true;
    for (int i = 0; i < 7; ++i)
        valid = valid && record[i] >= kLow[i] && record[i] <= kHigh[i];
    if (!valid) {
        vmReportOperandError(ctx);
        return;
    }
    // Register numbers in record order: the year goes to 18, the second to 13 and the weekday to
    // 19.
    static constexpr int kRegisters[7] = {18, 17, 16, 15, 14, 13, 19};
    for (int i = 0; i < 7; ++i)
        plcWriteU16(Device::sdOffset(kRegisters[i]), record[i]);
    (void)vmHardware(ctx).setClock(record);
}

void randomWord(VmContext &ctx, quint16)
{
    OperandSlot slot = OperandSlot::locationOf(IecKind::Word);
    (void)vmDecodeEach(ctx, &slot, 1);
    if (!slot.value || !vmCheckInside(ctx, slot.value, 0))
        return;
    quint32 v = 0;
    // The store below keeps the low 16 bits: 0x12345678 gives 0x5678.
    v = vmHardware(ctx).random();
    (void)vmStoreWord16(ctx, slot.value, quint16(v), slot.bitInfo);
}

constexpr OpcodeBinding kBindings[] = {
    VM_WORDS_PAIR(0x015E, writeClock, "WriteClock", 2),
    VM_WORDS_PAIR(0x0180, randomWord, "RandomWord", 2),
    VM_WORDS_PAIR(0x0074, refreshImage, "RefreshImage", 2),
    VM_WORDS_PAIR(0x0076, refreshInputsFiltered, "RefreshInputsFiltered", 2),
};

} // namespace

const OpcodeFamily kHalInstructionsFamily = opcodeFamily(kBindings);
