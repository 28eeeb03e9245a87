#pragma once

// The controller hardware as the hardware-facing instructions reach it,
// through the VM's host. The simulated PLC has no axes, counters or request
// hardware: this base answers every service as hardware that took no action,
// and a host with real hardware overrides what it serves.

#include <QtGlobal>

class VmHardware
{
public:
    virtual ~VmHardware() = default;

    // Services whose answer the calling block does not read.
    virtual bool stubOk() { return true; }
    virtual int stubZero() { return 0; }
    virtual int stubNotSupported();

    virtual int setClock(const quint8 record[7]);
    virtual quint32 random();

    virtual bool block8020Service(quint16 *out);
    virtual bool block8021Service(quint8 *byte1, quint8 *byte2, quint32 *value1, quint32 *value2);
    virtual bool block801eService(quint8 *flag, quint16 *out, quint32 *value1, quint32 *value2);
    virtual void block8200Service(quint16 *out, quint8 *flag1, quint8 *flag2, quint8 *flag3, quint16 *status);
    // Blocks 0x85xx and 0x87xx: every output cleared.
    virtual void clearOutputs(void *const *outputs, const int *sizes, int count);

    virtual int requestStart(quint32 *requestHandle);
    virtual int requestPoll(quint32 *outValue);

    // The answer of a service the hardware does not serve.
    static constexpr int kNotServed = 7001;
};
