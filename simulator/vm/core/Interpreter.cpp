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
    case SkipBy::ElementBit:
        ctx.codePointer += operandKind(ctx.codePointer[0], ctx.codePointer[1]) == OperandKind::WordPointer ? 3 : 4;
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
    if (CodeWord::isDirectContact(w))
        return 2;
    if (CodeWord::isTimerCoil(w) || CodeWord::isCounterCoil(w))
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
    unsigned untilBreakCheck = ScanBreak::kInterval;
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
            } else if (w == CodeWord::End || w == CodeWord::Fend) {
                return;
            } else if (w == CodeWord::Iret) {
                if (ctx.host)
                    ctx.host->copyOutputImages(ctx);
                return;
            } else {
                vmDispatch(ctx);
            }
            break;
        }
        case CodeWord::Ld >> 8:
            if (CodeWord::isDirectContact(w)) {
                ++ctx.codePointer;
                vmCompactContact(ctx, w);
            } else {
                vmDispatch(ctx);
            }
            break;
        case CodeWord::OutTimerConst >> 8:
        case CodeWord::OutTimerReg >> 8:
            ++ctx.codePointer;
            vmCompactTimerCoil(ctx, w);
            break;
        case CodeWord::OutCounterConst >> 8:
        case CodeWord::OutCounterReg >> 8:
            ++ctx.codePointer;
            vmCompactCounterCoil(ctx, w);
            break;
        case CodeWord::HeaderP >> 8:
            ++ctx.codePointer;
            break;
        case (CodeWord::StepLoad >> 8) + 0:
        case (CodeWord::StepLoad >> 8) + 1:
        case (CodeWord::StepLoad >> 8) + 2:
        case (CodeWord::StepLoad >> 8) + 3:
            static_assert(CodeWord::StepLoadLast >> 8 == (CodeWord::StepLoad >> 8) + 3, "four step pages");
            ++ctx.codePointer;
            vmStepLoad(ctx, w);
            break;
        case CodeWord::Nop >> 8:
            ++ctx.codePointer;
            if (CodeWord::isBlockOperation(w))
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
        if (--untilBreakCheck == 0) {
            untilBreakCheck = ScanBreak::kInterval;
            if (ctx.scanBreak.requested())
                return;
        }
    }
}
