#include "Interpreter.h"

#include "OpcodeTable.h"
#include "Operands.h"
#include "VariableOperands.h"
#include <vm/logic/BasicLogic.h>

#include <algorithm>

namespace {

inline void runEntry(VmContext &ctx, const OpcodeEntry &e, quint16 word)
{
    bool run = true;
    switch (e.traits.form) {
    case ExecForm::Unconditional:
        break;
    case ExecForm::Gated:
        run = ctx.accumulator & 1;
        break;
    case ExecForm::Pulse:
        run = vmRisingEdge(ctx);
        break;
    }
    if (run)
        e.handler(ctx, word);
    else
        vmSkipInstruction(ctx, e.traits);
}

inline bool isCompactContact(quint16 w)
{
    return (w >= 0x01C2 && w <= 0x01C7) || (w >= 0x01CA && w <= 0x01CF);
}

// The count operand at codePointer, consumed; 0 at the end of the program.
int takeCount(VmContext &ctx)
{
    if (ctx.programEnd - ctx.codePointer < 2) {
        ctx.codePointer = ctx.programEnd;
        return 0;
    }
    return std::max(0, int(qint16(vmReadImmediate16(ctx))));
}

} // namespace

void vmSkipInstruction(VmContext &ctx, const OpcodeTraits &traits)
{
    switch (traits.skipBy) {
    case SkipBy::Words:
        ctx.codePointer += traits.skipCount;
        break;
    case SkipBy::Operands:
        vmSkipOperands(ctx, traits.skipCount);
        break;
    case SkipBy::Inputs:
        vmSkipOperands(ctx, takeCount(ctx) + traits.skipCount);
        break;
    case SkipBy::Parameters:
        if (traits.skipCount > 0) {
            vmSkipOperands(ctx, traits.skipCount - 1);
            vmSkipOperands(ctx, takeCount(ctx));
        }
        break;
    }
}

int vmInstructionWords(VmContext &ctx, const quint16 *p)
{
    const quint16 w = *p;
    const int high = w >> 8;
    if (isCompactContact(w))
        return 2;
    if (high == 0x06 || high == 0x07 || high == 0x0E || high == 0x0F)
        return 3;
    const OpcodeEntry *e = high == 0 ? &OpcodeTable::instance().compact(w) : nullptr;
    if (!e || !e->handler)
        e = opcodeLookup(w);
    if (!e || !e->handler)
        return 1;  // run inline in one word, or a word the interpreter stops at
    const quint16 *saved = ctx.codePointer;
    ctx.codePointer = p + 1;
    vmSkipInstruction(ctx, e->traits);
    const int words = int(ctx.codePointer - p);
    ctx.codePointer = saved;
    return std::max(1, words);
}

void vmDispatch(VmContext &ctx)
{
    const quint16 word = *ctx.codePointer;
    const OpcodeEntry *e = opcodeLookup(word);
    ++ctx.codePointer;
    if (!e || !e->handler) {
        vmOperationError(ctx, Device::SM_NoHandler, VmError::InvalidCode);
        return;
    }
    runEntry(ctx, *e, word);
}

void vmRunScan(VmContext &ctx, const quint16 *begin)
{
    const OpcodeTable &table = OpcodeTable::instance();
    ctx.codePointer = begin;
    ctx.loopsActive = 0;
    for (;;) {
        if (ctx.breakpointEngine && ctx.breakpointEngine->isActive())
            ctx.breakpointEngine->checkPosition(ctx.positionOf(ctx.codePointer));
        const quint16 w = *ctx.codePointer;
        ctx.operandPointer = ctx.codePointer + 1;
        switch (w >> 8) {
        case 0x00: {
            const OpcodeEntry &e = table.compact(w);
            if (e.handler) {
                ++ctx.codePointer;
                runEntry(ctx, e, w);
            } else if (w == 0x000F || w == 0x001C) {
                return;
            } else if (w == 0x0016) {
                if (ctx.host)
                    ctx.host->copyOutputImages(ctx);
                return;
            } else {
                vmDispatch(ctx);
            }
            break;
        }
        case 0x01:
            if (isCompactContact(w)) {
                ++ctx.codePointer;
                vmCompactContact(ctx, w);
            } else {
                vmDispatch(ctx);
            }
            break;
        case 0x06:
        case 0x07:
            ++ctx.codePointer;
            vmCompactTimerCoil(ctx, w);
            break;
        case 0x0E:
        case 0x0F:
            ++ctx.codePointer;
            vmCompactCounterCoil(ctx, w);
            break;
        case 0xB0:
            ++ctx.codePointer;
            break;
        case 0xF0:
        case 0xF1:
        case 0xF2:
        case 0xF3:
            ++ctx.codePointer;
            vmStepLoad(ctx, w);
            break;
        case 0xFF:
            ++ctx.codePointer;
            if ((w >= 0xFFF8 && w <= 0xFFFD) || w == 0xFFFF)
                vmBlockOperation(ctx, w);
            else
                vmOperationError(ctx, Device::SM_InvalidCode, VmError::InvalidCode);
            break;
        default:
            vmDispatch(ctx);
            break;
        }
        if (ctx.state != PlcRun)
            return;
    }
}
