#pragma once

// The controller's hardware layer as the firmware itself uses it (the
// instructions reach theirs through the VM host). The simulated PLC has no
// axes, counters or request hardware: each service answers as if the hardware
// took no action, and the clock comes from the host.

#include <QtGlobal>

#include <memory>

bool halStubOk();
bool halSetAxisParams(int axis, const quint8 *bytes, int count);
bool halSetCounterParams(int counter, const quint8 *bytes, int count);
void halSetInterruptParams(const quint8 *bytes, int count);
int halStubZero();
int halSetClock(const quint8 record[7]);
bool halAxisDebug(quint32 channel, quint8 mode, quint8 option, float value, quint32 interval,
                  quint16 *errorWord);
int halReadClock(quint8 record[7]);


// The register buffers of one Modbus master command slot.
struct ModbusSlotBuffers {
    quint16 readCount = 0;
    quint16 writeCount = 0;
    quint16 *readBuffer = nullptr;
    quint16 *writeBuffer = nullptr;
};

struct ModuleImage;
struct VmContext;

// Registers a slot's read buffer as an input image (the read count wins) or its
// write buffer as an output image; the slot reference is released either way.
ModuleImage *linkModbusSlotImage(VmContext *owner, const char *operandText,
                                 std::shared_ptr<ModbusSlotBuffers> slot);
