#pragma once

#include <vm/core/OpcodeTable.h>

// Contacts, coils, block and branch operations, step sections and the
// compact timer and counter coils: the bulk of a ladder program, most of it
// run inline by the interpreter loop.
void vmCompactContact(VmContext &ctx, quint16 word);
void vmStepLoad(VmContext &ctx, quint16 word);
void vmBlockOperation(VmContext &ctx, quint16 word);
void vmCompactTimerCoil(VmContext &ctx, quint16 word);
void vmCompactCounterCoil(VmContext &ctx, quint16 word);
// The coil output of timers and counters: inside a step section the bit
// follows the accumulator only while the step is on, and is remembered for
// the next step transfer.
void vmStepAwareOut(VmContext &ctx, quint16 bit);

// Logic result stack helpers shared by every contact form.
inline void vmPushResult(VmContext &ctx, bool v)
{
    ctx.accumulator = quint8(ctx.accumulator << 1 | (v ? 1 : 0));
}
inline void vmAndResult(VmContext &ctx, bool v)
{
    if (!v)
        ctx.accumulator &= 0xFE;
}
inline void vmOrResult(VmContext &ctx, bool v)
{
    if (v)
        ctx.accumulator |= 1;
}

// Edge bit at `position` for an operand value `now`. `gate` false holds a
// rising edge back (and a falling edge's report) until the step is active.
bool vmRisingEdgeAt(VmContext &ctx, quint32 position, bool now, bool gate = true);
bool vmFallingEdgeAt(VmContext &ctx, quint32 position, bool now, bool gate = true);
// Combines a contact value by the low nibble of its code (2 LD .. F ORF);
// `edgePosition` is the edge bit of the edge forms.
void vmApplyContact(VmContext &ctx, int function, bool v, quint32 loadEdgePosition, quint32 edgePosition);

extern const OpcodeFamily kBasicLogicFamily;
