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
};
