/*
 * Moves a PLC between run, pause and stop, does the work of one run step in each state, and
 * reports errors to the SM and SD devices and to the logs. setState wraps the change of ctx.state
 * in the work of entering or leaving run. The error paths instead start from a state that is
 * already changed, so they get the old one passed in and do just the leaving half. The device
 * calls take no context, so the instance's memory must be bound to the calling thread.
 */
#include "PlcStateMachine.h"

#include "BaseTick.h"
#include "MessageStore.h"
#include "ModuleImage.h"
#include "OsLayer.h"
#include <vm/program/ProgramModel.h>
#include <vm/program/SystemDeviceTables.h>

#include <vm/core/Interpreter.h>
#include <vm/core/Operands.h>
#include <vm/flow/ProgramFlow.h>

#include <QtDebug>

namespace {

// Also called by runStep on each pause and stop step, so it has to stay harmless when repeated.
// Zeroing the scan maximum lets the next run find its own peak, since recordScanTime can only
// raise it.
void leaveRunWork(VmContext &ctx)
{
    plcBitReset(Device::SM_Running);
    plcBitSet(Device::SM_NotRunning);
    plcWriteU16(Device::sdOffset(Device::SD_ScanMaximum), 0);
    ctx.inStepSection = 0;
    ctx.stepLoaded = 0;
    vmResetLocals(ctx);
}

// Retained variables keep their values here; the reset covers the non-retained ones. SM61 is not
// in the list, so if it is set, updateErrorSummary still reports an error after a restart.
void enterRunWork(VmContext &ctx)
{
    ctx.currentPou = 0;
    vmResetLocals(ctx);
    for (int bit : {60, 64, 65, 66, 67})
        plcBitReset(Device::sm(bit));
    plcWriteU16(Device::sdOffset(Device::SD_ErrorPosition), 0);
    plcWriteU16(Device::sdOffset(Device::SD_ErrorDetail), 0);
    resetProgramVariables(ctx, ResetScope::NonRetained, false);
    vmClearEdgeMemory(ctx);
}

void logStateChange(quint32 from, quint32 to)
{
    qInfo("PLC state changed from=%d to=%d\n", int(from), int(to));
}

// The stop or pause that an error forces, after `state` already holds it.
void forcedStateChange(VmContext &ctx, quint32 oldState, quint32 newState)
{
    if (oldState == PlcRun)
        leaveRunWork(ctx);
    if (oldState != newState)
        logStateChange(oldState, newState);
    notifyStateListeners(ctx, newState);
}

void logOperationError(int code, int repeats)
{
    if (repeats == 0) {
        qCritical("%d: Operation_Error\n", code);
        diagnosisLog("%d: Operation_Error\n", code);
        return;
    }
    qCritical("%d: Operation_Error, %d times more\n", code, repeats);
    diagnosisLog("%d: Operation_Error, %d times more\n", code, repeats);
}

} // namespace

void setState(VmContext &ctx, quint32 newState)
{
    const quint32 oldState = ctx.state;
    // Run is entered before ctx.state says so and left after it has stopped saying so; the resets
    // are therefore finished by the time ctx.state reads PlcRun.
    if (newState == PlcRun && oldState != PlcRun)
        enterRunWork(ctx);
    ctx.state = newState;
    if (oldState == PlcRun && newState != PlcRun)
        leaveRunWork(ctx);
    if (newState != oldState)
        logStateChange(oldState, newState);
}

void setStateNotify(VmContext &ctx, quint32 newState)
{
    setState(ctx, newState);
    notifyStateListeners(ctx, newState);
}

void notifyStateListeners(VmContext &ctx, quint32 state)
{
    // Iterates over a copy, so a listener that changes the list does not disturb the loop.
    const QVector<VmStateListener> listeners = ctx.stateListeners;
    for (VmStateListener listener : listeners)
        listener(state);
}

void runStep(VmContext &ctx, quint32 state)
{
    switch (state) {
    case PlcRun:
        copyInputImages(ctx);
        plcBitSet(Device::SM_Running);
        plcBitReset(Device::SM_NotRunning);
        // The pause and stop steps clear firstScanDone, so the first scan after such a step sees
        // SM_FirstScan on again.
        if (!ctx.firstScanDone) {
            plcBitSet(Device::SM_FirstScan);
            plcBitReset(Device::SM_NotFirstScan);
        }
        // The last scan may have ended at a break inside a block.
        vmCloseOpenCalls(ctx);
        vmRunScan(ctx, ctx.programBegin);
        ctx.scanEndMs = quint32(osGetTickMs());
        ctx.firstScanDone = 1;
        plcBitReset(Device::SM_FirstScan);
        plcBitSet(Device::SM_NotFirstScan);
        // Master control nesting that the scan left open must not carry over into the next one.
        ctx.masterControlStack = 0;
        ctx.masterControlDepth = 0;
        copyOutputImages(ctx);
        break;
    case PlcPause:
        ctx.firstScanDone = 0;
        leaveRunWork(ctx);
        break;
    case PlcStop: {
        ctx.firstScanDone = 0;
        leaveRunWork(ctx);
        plcBitSet(Device::SM_NotRunning);
        plcBitReset(Device::SM_Running);
        // Stop listeners run on each stop step, not once per transition, so they must tolerate
        // repeated calls.
        const QVector<VmStateListener> listeners = ctx.stopListeners;
        for (VmStateListener listener : listeners)
            listener(PlcStop);
        break;
    }
    default:
        break;
    }
}

void hardwareError(VmContext &ctx, quint16 code)
{
    // Codes 6131 to 6134 skip the log lines but still set the error bit and the code register.
    if (code < 6131 || code > 6134) {
        qCritical("%d: Hardware_Error\n", int(code));
        diagnosisLog("%d: Hardware_Error\n", int(code));
    }
    plcBitSet(Device::SM_HardwareError);
    // The top bit is stripped for the register: 38968 (32768 + 6200) is stored as 6200, while the
    // log line shows the full number.
    plcWriteU16(Device::sdOffset(Device::SD_HardwareErrorCode), quint16(code & 0x7FFF));
    if (code & VmError::Fatal) {
        const quint32 oldState = ctx.state;
        ctx.state = PlcStop;
        forcedStateChange(ctx, oldState, PlcStop);
    }
}

bool updateErrorSummary()
{
    bool any = false;
    for (int bit : {60, 61, 64, 65, 66, 67})
        any = any || plcBitTest(Device::sm(bit));
    plcWriteBit(Device::SM_ErrorSummary, any);
    return any;
}

// With a minimum of 5 and a maximum of 9, a scan of 12 ms sets current and maximum to 12 and
// leaves the minimum alone.
void recordScanTime(quint16 ms)
{
    plcWriteU16(Device::sdOffset(Device::SD_ScanCurrent), ms);
    if (ms < plcReadU16(Device::sdOffset(Device::SD_ScanMinimum)))
        plcWriteU16(Device::sdOffset(Device::SD_ScanMinimum), ms);
    if (ms > plcReadU16(Device::sdOffset(Device::SD_ScanMaximum)))
        plcWriteU16(Device::sdOffset(Device::SD_ScanMaximum), ms);
}

// Example: code 4100 arrives every 100 ms from time 0. The report at 0 is the first; the one at
// 10000 is repeat 100 and logs that count, then counting restarts. If another code comes after
// three more repeats, it returns endedCode 4100 with endedRepeats 3 and is itself a first.
RepeatedErrorLog::Lines RepeatedErrorLog::report(quint16 code, quint32 nowMs)
{
    Lines lines;
    if (!m_any || code != m_code) {
        if (m_repeats > 0) {
            lines.endedCode = m_code;
            lines.endedRepeats = m_repeats;
        }
        m_any = true;
        m_code = code;
        m_repeats = 0;
        m_sinceMs = nowMs;
        lines.first = true;
        return lines;
    }
    ++m_repeats;
    // The unsigned difference stays right when the tick count wraps. No timer is involved: a count
    // is handed out only when another report comes in.
    if (nowMs - m_sinceMs >= kIntervalMs) {
        lines.repeats = m_repeats;
        m_repeats = 0;
        m_sinceMs = nowMs;
    }
    return lines;
}

// A fatal code stops the PLC. Otherwise SM_OperandError leaves the state alone, and any other
// error bit pauses it. The leftover count of the previous code is logged first, so the lines keep
// the order of events.
void FirmwareHost::operationError(VmContext &ctx, quint16 errorBit, quint16 code, quint32 oldState)
{
    const RepeatedErrorLog::Lines lines = m_errorLog.report(code, tickMs());
    if (lines.endedCode >= 0)
        logOperationError(lines.endedCode, lines.endedRepeats);
    if (lines.first || lines.repeats > 0)
        logOperationError(code, lines.repeats);
    if (code & VmError::Fatal)
        forcedStateChange(ctx, oldState, PlcStop);
    else if (errorBit != Device::SM_OperandError)
        forcedStateChange(ctx, oldState, PlcPause);
}

// -1 means the bit has no table entry, which keeps it apart from an entry whose flags are 0.
int FirmwareHost::systemBitFlags(quint16 bitAddress) const
{
    const SystemDeviceEntry *entry = systemBitEntry(bitAddress);
    return entry ? int(entry->flags) : -1;
}

int FirmwareHost::systemWordFlags(quint32 wordIndex) const
{
    const SystemDeviceEntry *entry = systemWordEntry(wordIndex);
    return entry ? int(entry->flags) : -1;
}

void FirmwareHost::copyInputImages(VmContext &ctx)
{
    ::copyInputImages(ctx);
}

void FirmwareHost::copyOutputImages(VmContext &ctx)
{
    ::copyOutputImages(ctx);
}

void FirmwareHost::timerCoilOn(int n)
{
    ::timerCoilOn(n);
}

void FirmwareHost::timerCoilOff(int n)
{
    ::timerCoilOff(n);
}

quint32 FirmwareHost::tickMs() const
{
    return quint32(osGetTickMs());
}
