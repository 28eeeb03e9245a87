/*
 * Advances four instructions by one step per run, with their progress kept in device words, not in
 * C++ variables. Each handler decodes its operands, checks the memory it will touch, reads the
 * state words, works out the next state and writes it back. The duty cycle is gated; the other
 * three run in every pass and test bit 0 of the accumulator themselves, because an off input also
 * has work to do there.
 */
#include "ScanStateInstructions.h"

#include <vm/block/BlockElements.h>

#include <cmath>

namespace {

// The counter word holds the position in the cycle. With on = 2 and off = 3, positions 0 and 1
// write true and 2 to 4 write false; at 5 the counter returns to 0 and the output keeps its state.
void scanDutyCycle(VmContext &ctx, quint16)
{
    qint16 on = 0, off = 0;
    OperandSlot slots[4] = {OperandSlot::valueOf(IecKind::Word, &on), OperandSlot::valueOf(IecKind::Word, &off),
                            OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Bool)};
    (void)vmDecodeEach(ctx, slots, 4);
    const OperandSlot &counter = slots[2], &out = slots[3];
    if (!counter.value || !out.value || !vmCheckInside(ctx, out.value, 0) || !vmCheckInside(ctx, counter.value, 0))
        return;
    if (on < 0 || off < 0) {
        vmReportOperandError(ctx);
        return;
    }
    const qint32 d = qint16(readLe16(counter.value));
    qint32 next = 0;
    if (d >= 0 && d < on + off) {
        next = d + 1;
        vmStoreBit(ctx, out.value, d < on, out.bitInfo);
    }
    (void)vmStoreWord16(ctx, counter.value, quint16(next));
}

void ramp(VmContext &ctx, quint16)
{
    if (!(ctx.accumulator & 1)) {
        plcBitReset(Device::SM_ExecutionComplete);
        // Nothing is decoded on this path, so the code pointer is moved past the four operands by
        // hand.
        ctx.codePointer += 8;
        return;
    }
    qint16 start = 0, end = 0, n = 0;
    OperandSlot slots[4] = {OperandSlot::valueOf(IecKind::Word, &start), OperandSlot::valueOf(IecKind::Word, &end),
                            OperandSlot::locationOf(IecKind::Array), OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 4);
    quint8 *d = slots[2].address();
    if (!d || !vmCheckInside(ctx, d, 0))
        return;
    if (n < 1) {
        vmReportOperandError(ctx);
        return;
    }
    // The edge memory is set after the first run and cleared when the PLC
    // enters Run: only then does the ramp start over by itself.
    qint32 b = vmRisingEdge(ctx) ? 1 : qint16(readLe16(d + 2)) + 1;
    // Word d + 2 holds the step last written. With n = 4 the steps are 1 to 4, and the next run
    // gets b = 5 and sets the flag. Under hold b goes back to 4, so the flag stays on in the
    // following runs; otherwise the ramp restarts at step 1.
    const bool done = b > n;
    vmSetFlag(Device::SM_ExecutionComplete, done);
    if (done)
        b = plcBitTest(VmFlag::RampHold) ? n : 1;
    // The step size is divided first and its remainder dropped: 0 to 100 in 4 steps gives 25, 50,
    // 75, 100, but in 3 steps 33, 66, 99.
    const qint32 value = start < end ? start + b * ((end - start) / n) : start - b * ((start - end) / n);
    (void)vmStoreWord16(ctx, d, quint16(value));
    (void)vmStoreWord16(ctx, d + 2, quint16(b));
}

// Word d is the current count and d + 2 the step number. The count is only compared and cleared
// here; counting it up is left to others. Table s holds one preset per step.
void incrementalDrum(VmContext &ctx, quint16)
{
    qint16 n = 0;
    OperandSlot slots[4] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Pointer, 2),
                            OperandSlot::locationOf(IecKind::Bool), OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 4);
    quint8 *s = slots[0].address();
    quint8 *d = slots[1].address();
    const OperandSlot &out = slots[2];
    if (!s || !d || !out.value || !vmCheckDestination(ctx, d, 1))
        return;
    const int b = out.bitInfo & 15;
    const bool running = ctx.accumulator & 1;
    if (!running && !vmCheckDestination(ctx, out.value, (b + n) / 16))
        return;
    // Cleared in every pass that gets here, so completion shows only in the pass that ends the
    // last step.
    plcBitReset(Device::SM_ExecutionComplete);
    if (!vmCountInRange(ctx, n, 1, 64))
        return;
    if (!running) {
        (void)vmStoreWord16(ctx, d, 0);
        (void)vmStoreWord16(ctx, d + 2, 0);
        for (int i = 0; i < n; ++i)
            vmSetStringBit(ctx, out.value, b, i, false);
        return;
    }
    const qint16 step = qint16(readLe16(d + 2));
    // The step word lies in device memory and n is an operand, so the stored step may not fit the
    // present n. The drum then starts over before the step is used as an index.
    if (step < 0 || step >= n) {
        (void)vmStoreWord16(ctx, d, 0);
        (void)vmStoreWord16(ctx, d + 2, 0);
        return;
    }
    if (!vmCheckDestination(ctx, s, step) || !vmCheckDestination(ctx, out.value, (b + n) / 16))
        return;
    if (qint16(readLe16(d)) < qint16(readLe16(s + 2 * step))) {
        vmSetStringBit(ctx, out.value, b, step, true);
        return;
    }
    // Preset reached: this pass only switches the old step's bit off and moves on. The new step's
    // bit comes on in the next run, if its preset is above the count.
    vmSetStringBit(ctx, out.value, b, step, false);
    (void)vmStoreWord16(ctx, d, 0);
    if (step + 1 < n) {
        (void)vmStoreWord16(ctx, d + 2, quint16(step + 1));
    } else {
        (void)vmStoreWord16(ctx, d + 2, 0);
        plcBitSet(Device::SM_ExecutionComplete);
    }
}

void onTimeRecorder(VmContext &ctx, quint16)
{
    qint16 n = 0;
    OperandSlot slots[2] = {OperandSlot::locationOf(IecKind::Array), OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 2);
    quint8 *d = slots[0].address();
    if (!d)
        return;
    // While the input is on, d + 2 counts rising edges of the second clock. Once it is off, the
    // count is scaled into d.
    if (ctx.accumulator & 1) {
        if (vmCheckInside(ctx, d, 0) && vmEdgeOfBit(ctx, VmFlag::SecondClock))
            (void)vmStoreWord16(ctx, d + 2, quint16(readLe16(d + 2) + 1));
        return;
    }
    // The result step leaves the edge memory as the last counting step saw it.
    if (!vmCheckDestination(ctx, d, 1))
        return;
    const qint16 c = qint16(readLe16(d + 2));
    // The count is zeroed after the transfer, so later passes with the input off stop here and the
    // result in d stays.
    if (c < 1)
        return;
    // The factor is 1, 10 or 100; n above 2 counts as 2, and a negative n gives a result of 0.
    // Seven seconds with n = 1 store 70.
    const int scale = n < 0 ? 0 : int(std::pow(10.0f, float(std::min<int>(n, 2))));
    (void)vmStoreWord16(ctx, d, quint16(c * scale));
    (void)vmStoreWord16(ctx, d + 2, 0);
}

constexpr OpcodeBinding kBindings[] = {
    {0x0184, scanDutyCycle, vmGatedWords("ScanDutyCycle", 8)},
    {0x0096, ramp, vmAlwaysOps("Ramp", 4)},
    {0x008E, incrementalDrum, vmAlwaysOps("IncrementalDrum", 4)},
    {0x0090, onTimeRecorder, vmAlwaysOps("OnTimeRecorder", 2)},
};

} // namespace

const OpcodeFamily kScanStateFamily = opcodeFamily(kBindings);
