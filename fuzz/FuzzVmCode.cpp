// Random code words run for one scan by the virtual machine of one simulated
// PLC. The first 64 bytes of an input are D0..D31 (index and pointer values),
// the rest the program, low byte first. A scan break is requested up front,
// so that a program that never ends is given up after a few thousand
// instructions, as a stop request gives it up.
#include "FuzzFirmware.h"

#include <firmware/ProgramImage.h>
#include <vm/core/Interpreter.h>

#include <algorithm>
#include <cstring>

namespace {
FuzzFirmware *g_plc = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_plc = &FuzzFirmware::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VmContext &ctx = *g_plc->ctx;
    plcClearMemory();
    const size_t registers = std::min<size_t>(size, 64);
    std::memcpy(plcBitMemory() + Device::dOffset(0), data, registers);
    const size_t words = std::min<size_t>((size - registers) / 2, size_t(PlcInstanceContext::kCodeWords - 1));
    std::fill(ctx.programBufferA, ctx.programBufferA + PlcInstanceContext::kCodeWords, quint16(0));
    for (size_t i = 0; i < words; ++i)
        ctx.programBufferA[i] = quint16(data[registers + 2 * i] | data[registers + 2 * i + 1] << 8);
    ctx.programBufferA[words] = CodeWord::End;
    ctx.setProgram(ctx.programBufferA);
    ctx.state = PlcRun;
    ctx.scanBreak.request();
    vmRunScan(ctx, ctx.programBegin);
    ctx.scanBreak.clear();
    return 0;
}
