/*
 * Executes the compact contact, coil and step instructions on the accumulator, an 8-bit stack of
 * logic results whose bit 0 is the newest. Contacts push or combine results, block operations
 * merge them, and coils write bit 0 to the device image. Edge contacts remember the last operand
 * state in an edge bit chosen by code position, so each place in the program has its own memory.
 * Inside a step section, coils driven through vmStepAwareOut are noted in a list, and the next SET
 * clears them as it transfers to the new step.
 */
#include "BasicLogic.h"

#include <vm/core/Operands.h>

namespace {

bool bitWritable(const VmContext &ctx, quint16 bit)
{
    // A bit address counts through 16-bit words: bit 35 is bit 3 of the word at byte 4.
    return vmSystemBitWritable(ctx, vmImage() + (bit >> 4) * 2, bit & 15);
}

quint16 takeBitOperand(VmContext &ctx)
{
    return vmRelocateBit(ctx, *ctx.codePointer++);
}

// Clears the outputs noted for the step, then the step, then sets the target. The target comes
// last so that it ends up on even if it was among the bits just cleared.
void stepTransfer(VmContext &ctx, quint16 target)
{
    for (int i = 0; i < ctx.stepResetCount; ++i)
        plcBitReset(ctx.stepResetList[i]);
    plcBitReset(ctx.stepBit);
    plcBitSet(target);
    ctx.stepResetCount = 0;
}

void compactOut(VmContext &ctx, quint16)
{
    const quint16 a = takeBitOperand(ctx);
    if (bitWritable(ctx, a))
        plcWriteBit(a, ctx.accumulator & 1);
}

void compactSet(VmContext &ctx, quint16)
{
    // The operand is taken before the accumulator is tested; left in place, it would run as the
    // next instruction.
    const quint16 a = takeBitOperand(ctx);
    if (!(ctx.accumulator & 1))
        return;
    // In a step section SET means a transfer to another step, not a plain bit set.
    if (ctx.inStepSection)
        stepTransfer(ctx, a);
    else if (bitWritable(ctx, a))
        plcBitSet(a);
}

void compactReset(VmContext &ctx, quint16)
{
    const quint16 a = takeBitOperand(ctx);
    if (ctx.accumulator & 1)
        plcBitReset(a);
}

// RST of a data register; the operand value is the register number.
void clearDataRegister(VmContext &ctx, quint16)
{
    const quint16 g = ctx.codePointer[0];
    const quint16 h = ctx.codePointer[1];
    // Stepped over before the checks, so a refused operand is not executed as code.
    ctx.codePointer += 2;
    if (operandKind(g, h) != OperandKind::DataWord) {
        vmOperationError(ctx, Device::SM_NoHandler, VmError::WrongOperandForm);
        return;
    }
    const int raw = Device::kDataBytes + 2 * operandValue(g, h);
    // Tested on the int, before the cast to quint16 could cut off an offset that is too large.
    if (raw + 2 > Device::kImageSize) {
        vmOperationError(ctx, Device::SM_OperandError, VmError::BadOperand);
        return;
    }
    plcWriteU16(vmRelocateWord(ctx, quint16(raw)), 0);
}

void stepSectionEnd(VmContext &ctx, quint16)
{
    ctx.inStepSection = 0;
}

// The preset of a compact timer or counter coil; false after an operand error.
bool compactPreset(VmContext &ctx, quint16 word, qint32 &preset)
{
    const quint16 w1 = ctx.codePointer[0];
    const quint16 w2 = ctx.codePointer[1];
    ctx.codePointer += 2;
    // Without this bit the two words are the preset itself, low word first: 0x86A0 and 0x0001 make
    // 100000.
    if (!(word & 0x0100)) {
        preset = qint32(quint32(w1) | quint32(w2) << 16);
        return true;
    }
    // The low bytes of the two words form a byte offset into the data registers: 0x14 and 0x01
    // give 0x0114. The result is made even, and four bytes must fit because the preset is read as
    // 32 bits.
    const int offset = (((w1 & 0xFF) | ((w2 & 0xFF) << 8)) + Device::kDataBytes) & ~1;
    if (offset + 4 > Device::kImageSize) {
        vmOperationError(ctx, Device::SM_OperandError, VmError::BadOperand);
        return false;
    }
    preset = qint32(plcReadU32(offset));
    return true;
}

} // namespace

bool vmRisingEdgeAt(VmContext &ctx, quint32 position, bool now, bool gate)
{
    // The edge bit holds the operand state last accepted. With the gate closed it is left off, so
    // the rise is still pending and is reported once the gate opens, if the operand is still on.
    const bool e = vmEdgeBitTest(ctx, position);
    if (!e && now) {
        if (!gate)
            return false;
        vmEdgeBitSet(ctx, position);
        return true;
    }
    if (e && !now)
        vmEdgeBitReset(ctx, position);
    return false;
}

bool vmFallingEdgeAt(VmContext &ctx, quint32 position, bool now, bool gate)
{
    const bool e = vmEdgeBitTest(ctx, position);
    if (e && !now) {
        // The bit stays on while the gate is closed, so the fall is reported later. A rise is
        // noted below whatever the gate says.
        if (!gate)
            return false;
        vmEdgeBitReset(ctx, position);
        return true;
    }
    if (!e && now)
        vmEdgeBitSet(ctx, position);
    return false;
}

void vmApplyContact(VmContext &ctx, int function, bool v, quint32 loadEdgePosition, quint32 edgePosition)
{
    // Only the load edges wait for an active step.
    const auto stepGate = [&ctx] { return !ctx.inStepSection || plcBitTest(ctx.stepBit); };
    // The edge forms work out the edge before it is combined, so their memory is updated even when
    // the accumulator already settles the result.
    switch (function) {
    case 0x2: vmPushResult(ctx, v); break;
    case 0x3: vmPushResult(ctx, !v); break;
    case 0x4: vmAndResult(ctx, v); break;
    case 0x5: vmAndResult(ctx, !v); break;
    case 0x6: vmOrResult(ctx, v); break;
    case 0x7: vmOrResult(ctx, !v); break;
    case 0xA: vmPushResult(ctx, vmRisingEdgeAt(ctx, loadEdgePosition, v, stepGate())); break;
    case 0xB: vmPushResult(ctx, vmFallingEdgeAt(ctx, loadEdgePosition, v, stepGate())); break;
    case 0xC: vmAndResult(ctx, vmRisingEdgeAt(ctx, edgePosition, v)); break;
    case 0xD: vmAndResult(ctx, vmFallingEdgeAt(ctx, edgePosition, v)); break;
    case 0xE: vmOrResult(ctx, vmRisingEdgeAt(ctx, edgePosition, v)); break;
    case 0xF: vmOrResult(ctx, vmFallingEdgeAt(ctx, edgePosition, v)); break;
    default: break;
    }
}

void vmCompactContact(VmContext &ctx, quint16 word)
{
    // Taken before the operand is read, as that moves the code pointer. LD edges use the operand's
    // own position and AND and OR edges the one after it.
    const quint32 operandPosition = ctx.positionOf(ctx.codePointer);
    const bool b = plcBitTest(takeBitOperand(ctx));
    vmApplyContact(ctx, word & 0xF, b, operandPosition, operandPosition + 1);
}

void vmStepLoad(VmContext &ctx, quint16 word)
{
    // The low 12 bits of the instruction are the step's bit address; it is kept in stepBit for the
    // coils and edges that follow.
    const quint16 s = word & 0xFFF;
    vmPushResult(ctx, plcBitTest(s));
    ctx.inStepSection = 1;
    ctx.stepLoaded = 1;
    ctx.stepBit = s;
}

void vmBlockOperation(VmContext &ctx, quint16 word)
{
    quint8 &acc = ctx.accumulator;
    switch (word) {
    // Merges the two newest results and moves the older ones down: 101 becomes 10 with ANB and 11
    // with ORB.
    case CodeWord::Anb: acc = quint8((acc >> 1 & 0xFE) | ((acc >> 1) & acc & 1)); break;
    case CodeWord::Orb: acc = quint8((acc >> 1 & 0xFE) | (((acc >> 1) | acc) & 1)); break;
    // Branch results have their own 8-bit stack, so a ninth nested push loses the oldest. Reading
    // one back replaces bit 0 of the accumulator and pushes nothing.
    case CodeWord::Mps: ctx.branchStack = quint8(ctx.branchStack << 1 | (acc & 1)); break;
    case CodeWord::Mrd: acc = quint8((acc & 0xFE) | (ctx.branchStack & 1)); break;
    case CodeWord::Mpp:
        acc = quint8((acc & 0xFE) | (ctx.branchStack & 1));
        ctx.branchStack >>= 1;
        break;
    case CodeWord::Inv: acc ^= 1; break;
    default: break;  // NOP
    }
}

void vmStepAwareOut(VmContext &ctx, quint16 bit)
{
    if (!ctx.inStepSection) {
        plcWriteBit(bit, ctx.accumulator & 1);
        return;
    }
    // A step that is off leaves the bit as it is; clearing it is the work of the step transfer.
    if (!plcBitTest(ctx.stepBit))
        return;
    if (ctx.accumulator & 1) {
        plcBitSet(bit);
        ctx.stepResetList[ctx.stepResetCount++] = bit;
    } else {
        plcBitReset(bit);
    }
}

void vmCompactTimerCoil(VmContext &ctx, quint16 word)
{
    const int n = word & 0xFF;
    qint32 preset = 0;
    // Reads the preset in both states, since this also steps over its two words.
    if (!compactPreset(ctx, word, preset))
        return;
    if (ctx.accumulator & 1) {
        plcSetTimerPreset(n, preset);
        if (ctx.host)
            ctx.host->timerCoilOn(n);
        vmStepAwareOut(ctx, quint16(Device::kTimerCoilBit + n));
    } else {
        // With the accumulator off, the two calls below clear the coil and the contact; in a step
        // section they do so only while the step is on.
        if (ctx.host)
            ctx.host->timerCoilOff(n);
        vmStepAwareOut(ctx, quint16(Device::kTimerCoilBit + n));
        vmStepAwareOut(ctx, quint16(Device::kTimerContactBit + n));
    }
}

void vmCompactCounterCoil(VmContext &ctx, quint16 word)
{
    const int n = word & 0xFF;
    const quint16 inputBit = quint16(Device::kCounterInputBit + n);
    if (!(ctx.accumulator & 1)) {
        // This path never calls compactPreset, so it steps over the two preset words itself.
        // Clearing the input memory arms the counter for the next rise.
        ctx.codePointer += 2;
        plcBitReset(inputBit);
        return;
    }
    qint32 p = 0;
    if (!compactPreset(ctx, word, p))
        return;
    // The input was already on at the last execution, so this is the same pulse and has been
    // counted.
    if (plcBitTest(inputBit))
        return;
    qint32 v = plcCounterValue(n);
    const quint16 contact = quint16(Device::kCounterContactBit + n);
    // Counters below 200 count up and stop at the preset: with 3, the third pulse turns the
    // contact on and further ones leave the value at 3.
    if (n < 200) {
        if (v < p) {
            v = v + 1;
            plcSetCounterValue(n, v);
        }
        plcWriteBit(contact, v >= p);
    } else {
        const bool down = plcBitTest(Device::sm(n));
        // The higher counters go both ways, as told by the special bit of the same number. Adding
        // in unsigned arithmetic makes 2147483647 plus 1 wrap to -2147483648 without signed
        // overflow.
        v = qint32(quint32(v) + (down ? quint32(-1) : 1u));
        plcSetCounterValue(n, v);
        plcWriteBit(contact, v >= p && !(down && p < 0));
    }
    plcBitSet(inputBit);
}

namespace {
// OUT, SET and RST run unconditionally because they must consume their operand and test the
// accumulator themselves.
constexpr OpcodeBinding kBindings[] = {
    {CodeWord::Out, compactOut, {"OUT", ExecForm::Unconditional, SkipBy::Words, 1}},
    {CodeWord::Set, compactSet, {"SET", ExecForm::Unconditional, SkipBy::Words, 1}},
    {CodeWord::Rst, compactReset, {"RST", ExecForm::Unconditional, SkipBy::Words, 1}},
    {CodeWord::RstRegister, clearDataRegister, {"RST D", ExecForm::Gated, SkipBy::Words, 2}},
    {CodeWord::Ret, stepSectionEnd, {"RET"}},
};
} // namespace

const OpcodeFamily kBasicLogicFamily = opcodeFamily(kBindings);
