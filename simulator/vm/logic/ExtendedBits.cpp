#include "ExtendedBits.h"

#include "BasicLogic.h"
#include <vm/core/VariableOperands.h>

namespace {

// Contacts 0x03cN: a two-word bit operand.
void wordBitContact(VmContext &ctx, quint16 word)
{
    const quint32 position = ctx.positionOf(ctx.codePointer);
    const bool v = vmReadBitOperand(ctx);
    ++ctx.codePointer;
    vmApplyContact(ctx, word & 0xF, v, position, position + 1);
}

// Contacts 0x05cN: an element of an array or structure, or a pointer held
// in a word.
void elementBitContact(VmContext &ctx, quint16 word)
{
    const quint32 position = ctx.positionOf(ctx.codePointer);
    const bool v = vmReadPointerBit(ctx);
    ++ctx.codePointer;
    vmApplyContact(ctx, word & 0xF, v, position, position + 1);
}

void risingEdgeOfResult(VmContext &ctx, quint16)
{
    const bool edge = vmRisingEdge(ctx);
    ctx.accumulator = quint8((ctx.accumulator & 0xFE) | (edge ? 1 : 0));
}

void fallingEdgeOfResult(VmContext &ctx, quint16)
{
    const bool edge = vmFallingEdge(ctx);
    ctx.accumulator = quint8((ctx.accumulator & 0xFE) | (edge ? 1 : 0));
}

void writeOperandBit(VmContext &ctx, bool on)
{
    vmWriteBitOperand(ctx, on);
    ++ctx.codePointer;
}

void outBit(VmContext &ctx, quint16) { writeOperandBit(ctx, ctx.accumulator & 1); }
void setBit(VmContext &ctx, quint16) { writeOperandBit(ctx, true); }
void resetBit(VmContext &ctx, quint16) { writeOperandBit(ctx, false); }

// What a pulse output writes this time: 1, 0, or nothing (-1).
int pulseOutput(VmContext &ctx, quint32 edgePosition, bool falling)
{
    const bool a = ctx.accumulator & 1;
    const bool active = falling ? !a : a;
    if (!active) {
        if (falling)
            vmEdgeBitSet(ctx, edgePosition);
        else
            vmEdgeBitReset(ctx, edgePosition);
        return -1;
    }
    const bool e = vmEdgeBitTest(ctx, edgePosition);
    if (e == falling) {
        // The edge: remember it and turn the bit on.
        if (falling)
            vmEdgeBitReset(ctx, edgePosition);
        else
            vmEdgeBitSet(ctx, edgePosition);
        return 1;
    }
    return 0;
}

template <bool falling>
void pulsePlainBit(VmContext &ctx, quint16)
{
    const quint16 a = vmRelocateBit(ctx, *ctx.codePointer++);
    const int out = pulseOutput(ctx, ctx.positionOf(ctx.codePointer), falling);
    if (out >= 0)
        vmStoreBit(ctx, vmImage() + (a >> 4) * 2, out, a & 15);
}

template <bool falling>
void pulseOperandBit(VmContext &ctx, quint16)
{
    const int out = pulseOutput(ctx, ctx.positionOf(ctx.codePointer), falling);
    if (out >= 0)
        writeOperandBit(ctx, out);
    else
        ctx.codePointer += 2;
}

void resetTimerCounter(VmContext &ctx, quint16)
{
    const quint16 named = *ctx.codePointer;
    const int n = named & 0xFF;
    switch (named >> 8) {
    case 0x86:
        plcBitReset(quint16(Device::kTimerContactBit + n));
        plcBitReset(quint16(Device::kTimerCoilBit + n));
        plcBitReset(quint16(Device::kTimerRestartBit + n));
        plcSetTimerValue(n, 0);
        break;
    case 0x8E:
        plcSetCounterValue(n, 0);
        plcBitReset(quint16(Device::kCounterContactBit + n));
        // The input memory follows the accumulator, so a count input that is
        // still on does not count again at once.
        vmStepAwareOut(ctx, quint16(Device::kCounterInputBit + n));
        break;
    default:
        return;  // not a timer or counter: the loop runs this word next
    }
    ++ctx.codePointer;
}

constexpr OpcodeTraits contact(const char *name, quint8 words)
{
    return {name, ExecForm::Unconditional, SkipBy::Words, words};
}

constexpr OpcodeBinding kBindings[] = {
    {0x03C2, wordBitContact, contact("LD", 2)},   {0x03C3, wordBitContact, contact("LDI", 2)},
    {0x03C4, wordBitContact, contact("AND", 2)},  {0x03C5, wordBitContact, contact("ANI", 2)},
    {0x03C6, wordBitContact, contact("OR", 2)},   {0x03C7, wordBitContact, contact("ORI", 2)},
    {0x03CA, wordBitContact, contact("LDP", 2)},  {0x03CB, wordBitContact, contact("LDF", 2)},
    {0x03CC, wordBitContact, contact("ANDP", 2)}, {0x03CD, wordBitContact, contact("ANDF", 2)},
    {0x03CE, wordBitContact, contact("ORP", 2)},  {0x03CF, wordBitContact, contact("ORF", 2)},
    {0x05C2, elementBitContact, contact("LD", 4)},   {0x05C3, elementBitContact, contact("LDI", 4)},
    {0x05C4, elementBitContact, contact("AND", 4)},  {0x05C5, elementBitContact, contact("ANI", 4)},
    {0x05C6, elementBitContact, contact("OR", 4)},   {0x05C7, elementBitContact, contact("ORI", 4)},
    {0x05CA, elementBitContact, contact("LDP", 4)},  {0x05CB, elementBitContact, contact("LDF", 4)},
    {0x05CC, elementBitContact, contact("ANDP", 4)}, {0x05CD, elementBitContact, contact("ANDF", 4)},
    {0x05CE, elementBitContact, contact("ORP", 4)},  {0x05CF, elementBitContact, contact("ORF", 4)},
    {0x0264, risingEdgeOfResult, {"MEP"}},
    {0x0266, fallingEdgeOfResult, {"MEF"}},
    {0x0202, outBit, {"OUT", ExecForm::Unconditional, SkipBy::Words, 2}},
    {0x0203, setBit, {"SET", ExecForm::Gated, SkipBy::Words, 2}},
    {0x0204, resetBit, {"RST", ExecForm::Gated, SkipBy::Words, 2}},
    {0x0008, pulsePlainBit<false>, {"PLS", ExecForm::Unconditional, SkipBy::Words, 1}},
    {0x0009, pulsePlainBit<true>, {"PLF", ExecForm::Unconditional, SkipBy::Words, 1}},
    {0x0208, pulseOperandBit<false>, {"PLS", ExecForm::Unconditional, SkipBy::Words, 2}},
    {0x0209, pulseOperandBit<true>, {"PLF", ExecForm::Unconditional, SkipBy::Words, 2}},
    {0x000C, resetTimerCounter, {"RST", ExecForm::Gated, SkipBy::Words, 1}},
};

} // namespace

const OpcodeFamily kExtendedBitsFamily = opcodeFamily(kBindings);
