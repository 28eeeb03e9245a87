#pragma once

#include <vm/core/OpcodeTable.h>

// Jumps, subroutine calls and returns, FOR/NEXT loops, master control and
// the watchdog instruction.
extern const OpcodeFamily kProgramFlowFamily;

// Return frames shared by the subroutine and the block calls.
void vmPushCallFrame(VmContext &ctx, const quint16 *returnPointer);
// Pops the newest frame into codePointer and accumulator; false (operand
// error) when there is none.
[[nodiscard]] bool vmPopCallFrame(VmContext &ctx);
// Drops the return frames, the open units and the call windows a scan left
// behind when a break ended it inside a subroutine or a block.
void vmCloseOpenCalls(VmContext &ctx);
// True when p is a code position of the current program.
bool vmInProgram(const VmContext &ctx, const quint16 *p);
