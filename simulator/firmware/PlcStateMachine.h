#pragma once

// Run state, run step and error reporting of a simulated PLC.

#include <vm/core/VmContext.h>

// State change; setStateNotify then calls every state listener, also when
// the state did not change.
void setState(VmContext &ctx, quint32 newState);
void setStateNotify(VmContext &ctx, quint32 newState);
void notifyStateListeners(VmContext &ctx, quint32 state);
void runStep(VmContext &ctx, quint32 state);
void hardwareError(VmContext &ctx, quint16 code);
// SM4 := any of SM60, SM61, SM64..SM67; returns it.
bool updateErrorSummary();
void recordScanTime(quint16 ms);

// Which reports of an operation error are logged: the first of a code, then
// the count of its repeats once an interval, so that an error of every scan
// leaves a line now and then instead of hundreds a second.
class RepeatedErrorLog
{
public:
    static constexpr quint32 kIntervalMs = 10000;

    struct Lines {
        int endedCode = -1;    // the code whose repeats a new code ends, or -1
        int endedRepeats = 0;  // its repeats not logged yet
        bool first = false;    // log this report as the first of its code
        int repeats = 0;       // else: log this many repeats now (0: nothing)
    };
    Lines report(quint16 code, quint32 nowMs);

private:
    bool m_any = false;
    quint16 m_code = 0;
    int m_repeats = 0;
    quint32 m_sinceMs = 0;
};

// The firmware side of the virtual machine: error reports, device tables,
// module images and the timer coil.
class FirmwareHost : public VmHost
{
public:
    void operationError(VmContext &ctx, quint16 errorBit, quint16 code, quint32 oldState) override;
    int systemBitFlags(quint16 bitAddress) const override;
    int systemWordFlags(quint32 wordIndex) const override;
    void copyInputImages(VmContext &ctx) override;
    void copyOutputImages(VmContext &ctx) override;
    void timerCoilOn(int n) override;
    void timerCoilOff(int n) override;
    quint32 tickMs() const override;

private:
    RepeatedErrorLog m_errorLog;
};
