/*
 * Moves the code pointer for jumps, subroutine calls and loops, and keeps the nesting state of
 * master control. Jumps and calls find their target through the label table; calls push a frame
 * that the return instruction pops, and block calls share that stack through the exported helpers.
 * FOR and NEXT work together through per-depth slots in the context, which hold the body's start,
 * the limit and the passes made. An operand error leaves the code pointer where decoding stopped,
 * so the program runs on from there.
 */
#include "ProgramFlow.h"

#include <vm/core/Operands.h>
#include <vm/core/VariableOperands.h>

namespace {

void operandError(VmContext &ctx)
{
    vmOperationError(ctx, Device::SM_OperandError, VmError::BadOperand);
}

// The marker word of the label named by the next operand, or nullptr after
// an operand error (no such label in the program).
const quint16 *labelMarker(VmContext &ctx)
{
    // The operand is twice the label number: 10 names entry 5. A number past the table becomes
    // nullptr, which vmInProgram refuses along with a marker outside the current program.
    const int n = vmReadImmediate16(ctx) / 2;
    const quint16 *marker = n < int(ctx.labelEntries.size()) ? ctx.labelEntries[size_t(n)] : nullptr;
    if (!vmInProgram(ctx, marker)) {
        operandError(ctx);
        return nullptr;
    }
    return marker;
}

void conditionalJump(VmContext &ctx, quint16)
{
    if (const quint16 *marker = labelMarker(ctx))
        ctx.codePointer = marker + 1;
}

void subroutineCall(VmContext &ctx, quint16)
{
    const quint16 *marker = labelMarker(ctx);
    if (!marker)
        return;
    // Reading the label has already moved the code pointer past the operand, so the frame returns
    // to the instruction after the call.
    vmPushCallFrame(ctx, ctx.codePointer);
    ctx.codePointer = marker;  // the loop steps over the marker
}

void subroutineReturn(VmContext &ctx, quint16)
{
    if (!vmPopCallFrame(ctx))
        return;
    // Runs after the pop, so the debugger is given the caller's position and not that of the
    // return.
    if (ctx.breakpointEngine)
        ctx.breakpointEngine->checkStepOut(ctx.positionOf(ctx.codePointer));
}

void forLoop(VmContext &ctx, quint16)
{
    qint16 n = 0;
    OperandSlot slot = OperandSlot::valueOf(IecKind::Word, &n);
    (void)vmDecodeEach(ctx, &slot, 1);
    // Checked after the decode, so a loop nested too deep still leaves the code pointer behind its
    // operand.
    if (ctx.loopsActive >= VmContext::kLoopSlots) {
        vmOperationError(ctx, Device::SM_OperandError, VmError::NestingOverflow);
        return;
    }
    ++ctx.loopsActive;
    // The depth is an index into a ring of slots and wraps at the end, so loopsActive, not the
    // index, tells whether a loop is open.
    ctx.loopDepth = ctx.loopDepth < VmContext::kLoopSlots - 1 ? quint8(ctx.loopDepth + 1) : 0;
    const size_t s = ctx.loopDepth;
    // The body runs once before NEXT is first met, so the limit is one less than the count: for 3,
    // NEXT jumps back at iterations 0 and 1 and falls through at 2.
    ctx.loopLimit[s] = quint16(n - 1);
    ctx.loopBodyStart[s] = ctx.codePointer;
    ctx.loopIteration[s] = 0;
}

void nextLoop(VmContext &ctx, quint16)
{
    if (ctx.loopsActive == 0)
        return;  // no loop entered in this scan: nothing to return to
    const size_t s = ctx.loopDepth;
    if (ctx.loopIteration[s] < ctx.loopLimit[s]) {
        ctx.codePointer = ctx.loopBodyStart[s];
        ++ctx.loopIteration[s];
        return;
    }
    // The loop is done: its slot is released and the index steps back to the enclosing loop,
    // undoing the ring step made by FOR.
    --ctx.loopsActive;
    ctx.loopDepth = ctx.loopDepth > 0 ? quint8(ctx.loopDepth - 1) : quint8(VmContext::kLoopSlots - 1);
}

void masterControl(VmContext &ctx, quint16)
{
    // Bit 0 is the condition of the innermost section, with the outer ones above it; the reset
    // shifts it out again.
    ctx.masterControlStack = quint16(ctx.masterControlStack << 1 | (ctx.accumulator & 1));
    ++ctx.masterControlDepth;
    ctx.inMasterControl = 1;
    ctx.codePointer += 2;
}

void masterControlReset(VmContext &ctx, quint16)
{
    ctx.masterControlStack >>= 1;
    --ctx.masterControlDepth;
    ++ctx.codePointer;
    // Also catches a reset without an open section, which would otherwise leave the depth negative
    // and upset the next section.
    if (ctx.masterControlDepth <= 0) {
        ctx.inMasterControl = 0;
        ctx.masterControlDepth = 0;
    }
}

// The simulated PLC keeps no watchdog.
void watchdogReset(VmContext &, quint16) {}

constexpr OpcodeBinding kBindings[] = {
    {0x0010, conditionalJump, {"CJ", ExecForm::Gated, SkipBy::Words, 2}},
    {0x1010, conditionalJump, {"CJ", ExecForm::Pulse, SkipBy::Words, 2}},
    {0x0012, subroutineCall, {"CALL", ExecForm::Gated, SkipBy::Words, 2}},
    {0x1012, subroutineCall, {"CALL", ExecForm::Pulse, SkipBy::Words, 2}},
    {CodeWord::Sret, subroutineReturn, {"SRET"}},
    {0x0020, forLoop, {"FOR", ExecForm::Unconditional, SkipBy::Operands, 1}},
    {0x0022, nextLoop, {"NEXT"}},
    {0x000A, masterControl, {"MC", ExecForm::Unconditional, SkipBy::Words, 2}},
    {CodeWord::Mcr, masterControlReset, {"MCR", ExecForm::Unconditional, SkipBy::Words, 1}},
    {CodeWord::Wdt, watchdogReset, {"WDT", ExecForm::Gated, SkipBy::Words, 0}},
    {CodeWord::Wdt + CodeWord::PulseFlag, watchdogReset, {"WDT", ExecForm::Pulse, SkipBy::Words, 0}},
};

} // namespace

const OpcodeFamily kProgramFlowFamily = opcodeFamily(kBindings);

bool vmInProgram(const VmContext &ctx, const quint16 *p)
{
    return p && p >= ctx.programBegin && p < ctx.programEnd;
}

void vmPushCallFrame(VmContext &ctx, const quint16 *returnPointer)
{
    auto &stack = ctx.callStack;
    // Entry 0 is the newest frame, and used entries lie together from there. The search stops at
    // the last entry at the latest, so the shift stays inside the array.
    size_t free = 0;
    while (free < stack.size() - 1 && stack[free].returnPointer)
        ++free;
    for (size_t i = free; i > 0; --i)
        stack[i] = stack[i - 1];  // with every entry in use the oldest is lost
    stack[0] = {returnPointer, ctx.accumulator};
}

void vmCloseOpenCalls(VmContext &ctx)
{
    ctx.callStack.fill(CallFrame());
    ctx.currentPou = 0;
    vmResetLocals(ctx);
}

bool vmPopCallFrame(VmContext &ctx)
{
    auto &stack = ctx.callStack;
    // A null return pointer marks an empty entry, so a return with no open call is reported and
    // leaves the code pointer alone.
    if (!stack[0].returnPointer) {
        operandError(ctx);
        return false;
    }
    // The caller gets its own logic results back, whatever the subroutine left in the accumulator.
    ctx.accumulator = quint8(stack[0].savedAccumulator);
    ctx.codePointer = stack[0].returnPointer;
    size_t i = 0;
    // Moves frames up until the empty one has been copied, since nothing in use lies behind it.
    for (; i + 1 < stack.size(); ++i) {
        stack[i] = stack[i + 1];
        if (!stack[i].returnPointer)
            break;
    }
    // True only when the stack was full: no empty entry was there to copy, so the last one is
    // cleared by hand.
    if (i + 1 == stack.size())
        stack[i] = {};
    return true;
}
