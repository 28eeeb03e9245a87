/*
 * Loads stored code words into one of two program buffers, indexes where labels, blocks and
 * interrupts begin, and clears code or data. A load fills the buffer, makes it current with
 * setProgram and only then scans it, because the scan reads ctx.programBegin. Clearing the
 * program, the volatile data or the retained data does nothing while the PLC is in run.
 * releaseProgram has no such check, and clearProgram calls it with the model mutex held.
 */
#include "ProgramImage.h"

#include "BreakpointEngine.h"
#include <vm/program/InstanceMemory.h>
#include "ModuleImage.h"
#include <vm/program/ProgramModel.h>
#include "StoredFiles.h"

#include <vm/core/Interpreter.h>
#include <vm/core/VmContext.h>

#include <quillon/codewords/CodeWords.h>

#include <algorithm>

namespace {

constexpr quint16 kEnd = CodeWord::End;
constexpr quint16 kNop = CodeWord::Nop;
constexpr int kCodeWords = PlcInstanceContext::kCodeWords;

void clearEntryTables(VmContext &ctx)
{
    ctx.labelEntries.fill(nullptr);
    ctx.fbEntries.fill(nullptr);
    ctx.fcEntries.fill(nullptr);
}

void clearEndAndNop(quint16 *buffer)
{
    buffer[0] = kEnd;
    buffer[1] = kNop;
}

// Buffer B is chosen only while running from A. Outside run the answer is A, even if A holds the
// current program.
quint16 *targetBuffer(const VmContext &ctx)
{
    const bool runningFromA = ctx.state == PlcRun && ctx.programBegin == ctx.programBufferA;
    return runningFromA ? ctx.programBufferB : ctx.programBufferA;
}

// Reads "APP" into the idle buffer; the running program is never overwritten.
bool loadApp(VmContext &ctx)
{
    quint16 *target = targetBuffer(ctx);
    ctx.addressMap.clear();
    quint32 size = 0;
    // Static storage keeps a whole file off the stack, and thread_local lets instances on
    // different threads load at the same time.
    static thread_local quint8 staging[kMaxDeviceFileSize];
    if (!loadDeviceFile("APP", staging, kMaxDeviceFileSize, &size))
        return false;
    std::fill(target, target + kCodeWords, quint16(0));
    // Words are stored low byte first: 0x34 0x12 becomes 0x1234. An odd last byte is dropped.
    for (quint32 i = 0; i + 1 < size; i += 2)
        target[i / 2] = quint16(staging[i] | staging[i + 1] << 8);
    // Six bytes fill words 0 to 2 and put the end mark at index 3.
    if (size / 2 < quint32(kCodeWords))
        target[size / 2] = kEnd;
    ctx.setProgram(target);
    ctx.codePointer = target;
    scanProgramMarkers(ctx);
    return true;
}

} // namespace

void scanProgramMarkers(VmContext &ctx)
{
    clearEntryTables(ctx);
    ctx.interruptEntries.fill(nullptr);
    const quint16 *begin = ctx.programBegin;
    int i = 0;
    // Advances by whole instructions, so an operand word that happens to look like a marker is not
    // taken for one. The kCodeWords bound ends the scan when there is no end mark.
    while (i < kCodeWords) {
        const quint16 w = begin[i];
        if (w == kEnd)
            break;
        const int fb = CodeWord::fbHeaderNumber(w);
        const int fc = CodeWord::fcHeaderNumber(w);
        const int interrupt = CodeWord::interruptIndex(w);
        if (CodeWord::isLabelMarker(w)) {
            ctx.labelEntries[size_t(CodeWord::labelOf(w))] = begin + i;
        } else if (fb) {
            ctx.fbEntries[size_t(fb)] = begin + i;
        } else if (fc) {
            ctx.fcEntries[size_t(fc)] = begin + i;
        } else if (interrupt >= 0) {
            // Interrupt entries point past their header, unlike the label, FB and FC entries,
            // which point at the marker itself. A header with no code after it inside the buffer
            // leaves its entry null.
            const int words = CodeWord::InterruptHeaderWords;
            if (i + words < kCodeWords)
                ctx.interruptEntries[size_t(interrupt)] = begin + i + words;
            i += words;
            continue;
        }
        i += vmInstructionWords(ctx, begin + i);
    }
}

void loadProgramAtStart(VmContext &ctx)
{
    ctx.masterControlStack = 0;
    ctx.inMasterControl = 0;
    ctx.masterControlDepth = 0;
    if (!loadApp(ctx)) {
        // With no loadable file the program is a lone end mark, so there is still something valid
        // to scan.
        clearEndAndNop(ctx.programBufferA);
        ctx.setProgram(ctx.programBufferA);
        ctx.codePointer = ctx.programBufferA;
    }
    if (auto *engine = dynamic_cast<BreakpointEngine *>(ctx.breakpointEngine.get())) {
        engine->setResumeStampTarget(&ctx.lastStepMs);
        engine->setScanBreak(&ctx.scanBreak);
    }
}

bool reloadProgram(VmContext &ctx)
{
    return loadApp(ctx);
}

void releaseProgram(VmContext &ctx)
{
    releaseProgramModel(ctx);
    releaseModuleImages(ctx);
    vmClearEdgeMemory(ctx);
    clearEntryTables(ctx);
    ctx.addressMap.clear();
}

void clearSectionStatusBits()
{
    for (int n = 80; n <= 84; ++n)
        plcBitReset(Device::sm(n));
}

void clearProgram(VmContext &ctx)
{
    if (ctx.state == PlcRun)
        return;
    {
        std::lock_guard<std::mutex> modelLock(ctx.modelMutex);
        releaseProgram(ctx);
    }
    std::fill(ctx.programBufferA, ctx.programBufferA + kCodeWords, quint16(0));
    clearEndAndNop(ctx.programBufferA);
    std::fill(ctx.programBufferB, ctx.programBufferB + kCodeWords, quint16(0));
    ctx.setProgram(ctx.programBufferA);
    plcClearMemory();
    if (auto *engine = dynamic_cast<BreakpointEngine *>(ctx.breakpointEngine.get()))
        engine->clearAll();
}

void clearVolatileData(VmContext &ctx)
{
    if (ctx.state == PlcRun)
        return;
    // Memory is cleared before the variables are reset, so nothing the reset puts into device
    // memory is wiped.
    plcClearMemory();
    resetProgramVariables(ctx, ResetScope::NonRetained, true);
}

void resetRetainedData(VmContext &ctx)
{
    if (ctx.state == PlcRun)
        return;
    resetProgramVariables(ctx, ResetScope::Retained, true);
}
