/*
 * Sets up the virtual machine of one PLC, selects its current program, records operation errors
 * and keeps the edge memory and listener lists. Edge detection stores one bit per code position,
 * so each edge instruction compares its input with what it saw when it last ran.
 */
#include "VmContext.h"

#include "OpcodeTable.h"
#include "Operands.h"
#include "VmHardware.h"
#include <vm/fb/ProgramVariableAccess.h>

VmContext::VmContext(PlcInstanceContext &instance, VmHost *vmHost)
    : host(vmHost)
    , variables(&ProgramVariableAccess::instance())
{
    // Both buffers must be known before setProgram, which finds the program's end from them.
    programBufferA = instance.codeBufferA;
    programBufferB = instance.codeBufferB;
    // The table and its index are built once for the process.
    (void)OpcodeTable::instance();
    setProgram(programBufferA);
    localWindow.saveBuffer = instance.localSaveBuffer;
    vmResetLocals(*this);
}

VmContext::~VmContext() = default;

namespace {
// One instance serves every context without its own hardware; it is built on first use.
VmHardware &simulatedHardware()
{
    static VmHardware simulated;
    return simulated;
}
} // namespace

VmHardware &VmHost::hardware()
{
    return simulatedHardware();
}

VmHardware &vmHardware(VmContext &ctx)
{
    return ctx.host ? ctx.host->hardware() : simulatedHardware();
}

void VmContext::setProgram(const quint16 *begin)
{
    programBegin = begin;
    // `begin` may lie inside a buffer: at B + 100, kCodeWords - 100 words remain. A pointer
    // outside B is taken as belonging to A.
    const quint16 *bufferStart = (begin >= programBufferB && begin < programBufferB + PlcInstanceContext::kCodeWords)
                                     ? programBufferB
                                     : programBufferA;
    programEnd = bufferStart + PlcInstanceContext::kCodeWords;
    predecoded.build(*this, predecode);
}

void vmOperationError(VmContext &ctx, quint16 errorBit, quint16 code)
{
    plcBitSet(errorBit);
    plcWriteU16(Device::sdOffset(Device::SD_ScanMaximum), 0);
    plcWriteU16(Device::sdOffset(Device::SD_ErrorCode), quint16(code & 0x7FFF));
    // The position comes from operandPointer, since codePointer moves on while operands are read.
    plcWriteU16(Device::sdOffset(Device::SD_ErrorPosition), quint16(ctx.operandPointer - ctx.programBegin));
    const quint32 oldState = ctx.state;
    // Tested first, so a fatal code stops the PLC even with the operand error bit.
    if (code & VmError::Fatal)
        ctx.state = PlcStop;
    else if (errorBit != Device::SM_OperandError)
        ctx.state = PlcPause;
    if (ctx.host)
        ctx.host->operationError(ctx, errorBit, code, oldState);
}

namespace {
quint32 edgePosition(const VmContext &ctx)
{
    return ctx.positionOf(ctx.codePointer);
}

// Stores `now` as the edge bit of the current position and returns the old one.
bool exchangeEdge(VmContext &ctx, bool now)
{
    // The position is taken from codePointer, so an instruction must call with the pointer at the
    // same word in every scan.
    const quint32 pos = edgePosition(ctx);
    const bool old = vmEdgeBitTest(ctx, pos);
    if (now)
        vmEdgeBitSet(ctx, pos);
    else
        vmEdgeBitReset(ctx, pos);
    return old;
}
} // namespace

bool vmRisingEdge(VmContext &ctx)
{
    const bool now = ctx.accumulator & 1;
    // The exchange stands first so that it always runs; behind `now`, an off state would never be
    // stored. Inputs 0,1,1,0,1 give 0,1,0,0,1.
    return !exchangeEdge(ctx, now) && now;
}

bool vmFallingEdge(VmContext &ctx)
{
    const bool now = ctx.accumulator & 1;
    return exchangeEdge(ctx, now) && !now;
}

bool vmEdgeOfBit(VmContext &ctx, quint16 bit)
{
    const bool now = plcBitTest(bit);
    return !exchangeEdge(ctx, now) && now;
}

bool vmEdgeBitTest(const VmContext &ctx, quint32 position)
{
    // Positions wrap at 65536: 65545 uses bit 1 of byte 1, as 9 does.
    position &= 0xFFFF;
    return (ctx.edgeMemory[position >> 3] >> (position & 7)) & 1;
}

void vmEdgeBitSet(VmContext &ctx, quint32 position)
{
    position &= 0xFFFF;
    ctx.edgeMemory[position >> 3] |= quint8(1u << (position & 7));
}

void vmEdgeBitReset(VmContext &ctx, quint32 position)
{
    position &= 0xFFFF;
    ctx.edgeMemory[position >> 3] &= quint8(~(1u << (position & 7)));
}

void vmClearEdgeMemory(VmContext &ctx)
{
    // Afterwards an input that is already on counts as a rising edge.
    ctx.edgeMemory.fill(0);
}

void addStateListener(VmContext &ctx, VmStateListener fn)
{
    // A listener added twice is kept once.
    if (!ctx.stateListeners.contains(fn))
        ctx.stateListeners.append(fn);
}

void addStopListener(VmContext &ctx, VmStateListener fn)
{
    if (!ctx.stopListeners.contains(fn))
        ctx.stopListeners.append(fn);
}

void removeStateListener(VmContext &ctx, VmStateListener fn)
{
    ctx.stateListeners.removeAll(fn);
}

void addPouNode(VmContext &ctx, PouNode *node)
{
    ctx.pouNodes.append(node);
}
