#include "Interpreter.h"

#include "OpcodeTable.h"
#include "Operands.h"
#include "../logic/BasicLogic.h"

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
    else if (e.traits.skipBy == SkipBy::Words)
        ctx.codePointer += e.traits.skipCount;
    else
        vmSkipOperands(ctx, e.traits.skipCount);
}

inline bool isCompactContact(quint16 w)
{
    return (w >= 0x01C2 && w <= 0x01C7) || (w >= 0x01CA && w <= 0x01CF);
}

} // namespace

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
