/*
 * Executes the bit instructions whose operands take more than a plain bit address, and shares the
 * contact logic of the basic set. Each contact reads its operand in its own way and then hands the
 * value to vmApplyContact, while coils write through writeOperandBit. Pulse outputs first ask
 * pulseOutput what to write, which depends on the accumulator and an edge bit tied to the code
 * position. Every handler must leave the code pointer behind its operand, whether or not it wrote
 * anything.
 */
#include "ExtendedBits.h"

#include "BasicLogic.h"
#include <vm/core/VariableOperands.h>

namespace {

// Contacts 0x03cN: a two-word bit operand.
void wordBitContact(VmContext &ctx, quint16 word)
{
    // Must be noted before the read moves the code pointer, as the edge bits belong to the
    // operand's first word and the one after it.
    const quint32 position = ctx.positionOf(ctx.codePointer);
    const bool v = vmReadBitOperand(ctx);
    // The read stops on the operand's last word; this steps past it.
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
    // Only bit 0 is replaced by the edge; the older results above it are still needed by later
    // block operations.
    ctx.accumulator = quint8((ctx.accumulator & 0xFE) | (edge ? 1 : 0));
}

void fallingEdgeOfResult(VmContext &ctx, quint16)
{
    const bool edge = vmFallingEdge(ctx);
    ctx.accumulator = quint8((ctx.accumulator & 0xFE) | (edge ? 1 : 0));
}

void writeOperandBit(VmContext &ctx, bool on)
{
    // Moves the code pointer by one of the operand's two words, which is why one more step
    // follows.
    vmWriteBitOperand(ctx, on);
    ++ctx.codePointer;
}

void outBit(VmContext &ctx, quint16) { writeOperandBit(ctx, ctx.accumulator & 1); }
// SET and RST need no look at the accumulator, as their bindings are gated; OUT is unconditional
// and writes either state.
void setBit(VmContext &ctx, quint16) { writeOperandBit(ctx, true); }
void resetBit(VmContext &ctx, quint16) { writeOperandBit(ctx, false); }

// What a pulse output writes this time: 1, 0, or nothing (-1).
int pulseOutput(VmContext &ctx, quint32 edgePosition, bool falling)
{
    // The edge bit holds the accumulator's last state. For the rising form, accumulator values 0,
    // 1, 1, 0 give -1, 1, 0, -1; for the falling form 1, 0, 0 give -1, 1, 0.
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
    // The bit still shows the state before the change: off for a rising form, on for a falling
    // one. Both cases come down to this one comparison.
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
    // The operand is consumed first, so the edge bit used below is that of the position after it,
    // unlike in pulseOperandBit, which uses the operand's first word.
    const quint16 a = vmRelocateBit(ctx, *ctx.codePointer++);
    const int out = pulseOutput(ctx, ctx.positionOf(ctx.codePointer), falling);
    if (out >= 0)
        vmStoreBit(ctx, vmImage() + (a >> 4) * 2, out, a & 15);
}

template <bool falling>
void pulseOperandBit(VmContext &ctx, quint16)
{
    const int out = pulseOutput(ctx, ctx.positionOf(ctx.codePointer), falling);
    // Writing consumes both operand words; when there is nothing to write they have to be skipped
    // by hand.
    if (out >= 0)
        writeOperandBit(ctx, out);
    else
        ctx.codePointer += 2;
}

void resetTimerCounter(VmContext &ctx, quint16)
{
    // The high byte tells a timer from a counter and the low byte is its number. The word is only
    // looked at here and consumed at the end, once it is known to be an operand.
    const quint16 named = *ctx.codePointer;
    const int n = named & 0xFF;
    switch (named >> 8) {
    case CodeWord::RstTimerOperand >> 8:
        // Contact, coil and restart bit are cleared together with the value, so that no part of
        // the old run is left for the next start.
        plcBitReset(quint16(Device::kTimerContactBit + n));
        plcBitReset(quint16(Device::kTimerCoilBit + n));
        plcBitReset(quint16(Device::kTimerRestartBit + n));
        plcSetTimerValue(n, 0);
        break;
    case CodeWord::RstCounterOperand >> 8:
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

constexpr OpcodeBinding extendedContact(int direct, const char *name)
{
    // The handler picks the function from the low nibble of the instruction, so the delta added to
    // the direct code must leave that nibble unchanged.
    return {quint16(direct + CodeWord::ContactExtendedDelta), wordBitContact, contact(name, 2)};
}

constexpr OpcodeBinding elementContact(int direct, const char *name)
{
    // An element operand has no fixed length, so the skip rule works it out and the word count is
    // 0.
    return {quint16(direct + CodeWord::ContactOffsetDelta), elementBitContact,
            {name, ExecForm::Unconditional, SkipBy::ElementBit, 0}};
}

// The pulse outputs are unconditional because they must also see the accumulator's inactive state;
// gated, they could never rearm their edge bit.
constexpr OpcodeBinding kBindings[] = {
    extendedContact(CodeWord::Ld, "LD"), extendedContact(CodeWord::Ldi, "LDI"), extendedContact(CodeWord::And, "AND"),
    extendedContact(CodeWord::Ani, "ANI"), extendedContact(CodeWord::Or, "OR"), extendedContact(CodeWord::Ori, "ORI"),
    extendedContact(CodeWord::Ldp, "LDP"), extendedContact(CodeWord::Ldf, "LDF"), extendedContact(CodeWord::Andp, "ANDP"),
    extendedContact(CodeWord::Andf, "ANDF"), extendedContact(CodeWord::Orp, "ORP"), extendedContact(CodeWord::Orf, "ORF"),
    elementContact(CodeWord::Ld, "LD"), elementContact(CodeWord::Ldi, "LDI"), elementContact(CodeWord::And, "AND"),
    elementContact(CodeWord::Ani, "ANI"), elementContact(CodeWord::Or, "OR"), elementContact(CodeWord::Ori, "ORI"),
    elementContact(CodeWord::Ldp, "LDP"), elementContact(CodeWord::Ldf, "LDF"), elementContact(CodeWord::Andp, "ANDP"),
    elementContact(CodeWord::Andf, "ANDF"), elementContact(CodeWord::Orp, "ORP"), elementContact(CodeWord::Orf, "ORF"),
    {CodeWord::Mep, risingEdgeOfResult, {"MEP"}},
    {CodeWord::Mef, fallingEdgeOfResult, {"MEF"}},
    {CodeWord::Out + CodeWord::OutputExtendedDelta, outBit, {"OUT", ExecForm::Unconditional, SkipBy::Words, 2}},
    {CodeWord::Set + CodeWord::OutputExtendedDelta, setBit, {"SET", ExecForm::Gated, SkipBy::Words, 2}},
    {CodeWord::Rst + CodeWord::OutputExtendedDelta, resetBit, {"RST", ExecForm::Gated, SkipBy::Words, 2}},
    {CodeWord::Pls, pulsePlainBit<false>, {"PLS", ExecForm::Unconditional, SkipBy::Words, 1}},
    {CodeWord::Plf, pulsePlainBit<true>, {"PLF", ExecForm::Unconditional, SkipBy::Words, 1}},
    {CodeWord::Pls + CodeWord::OutputExtendedDelta, pulseOperandBit<false>, {"PLS", ExecForm::Unconditional, SkipBy::Words, 2}},
    {CodeWord::Plf + CodeWord::OutputExtendedDelta, pulseOperandBit<true>, {"PLF", ExecForm::Unconditional, SkipBy::Words, 2}},
    {CodeWord::RstTimerCounter, resetTimerCounter, {"RST", ExecForm::Gated, SkipBy::Words, 1}},
};

} // namespace

const OpcodeFamily kExtendedBitsFamily = opcodeFamily(kBindings);
