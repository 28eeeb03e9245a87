#include "HardwareServices.h"

#include "ModuleImage.h"
#include "OsLayer.h"

#include <cstring>

namespace {
constexpr quint16 kAxisNotAvailable = 1001;
constexpr int kNotServed = 7001;
} // namespace

bool halStubOk()
{
    return true;
}

bool halSetAxisParams(int, const quint8 *, int)
{
    return halStubOk();
}

bool halSetCounterParams(int, const quint8 *, int)
{
    return halStubOk();
}

void halSetInterruptParams(const quint8 *, int)
{
}

int halStubZero()
{
    return 0;
}

int halSetClock(const quint8 *)
{
    return halStubZero();
}

bool halAxisDebug(quint32, quint8, quint8, float, quint32, quint16 *errorWord)
{
    if (errorWord)
        *errorWord = kAxisNotAvailable;
    return false;
}

bool halBlock8020Service(quint16 *out)
{
    if (out)
        *out = 0;
    return false;
}

bool halBlock8021Service(quint8 *byte1, quint8 *byte2, quint32 *value1, quint32 *value2)
{
    if (byte1)
        *byte1 = 0;
    if (byte2)
        *byte2 = 0;
    if (value1)
        *value1 = 0;
    if (value2)
        *value2 = 0;
    return false;
}

bool halBlock801eService(quint8 *flag, quint16 *out, quint32 *value1, quint32 *value2)
{
    if (flag)
        *flag = 0;
    if (out)
        *out = 0;
    if (value1)
        *value1 = 0;
    if (value2)
        *value2 = 0;
    return false;
}

int halStubNotSupported()
{
    return kNotServed;
}

int halRequestStart(quint32 *requestHandle)
{
    if (requestHandle)
        *requestHandle = 0;
    return kNotServed;
}

int halRequestPoll(quint32 *outValue)
{
    if (outValue)
        *outValue = 0;
    return 0;
}

void halBlock8200Service(quint16 *out, quint8 *flag1, quint8 *flag2, quint8 *flag3,
                         quint16 *status)
{
    if (out)
        *out = 0;
    if (flag1)
        *flag1 = 0;
    if (flag2)
        *flag2 = 0;
    if (flag3)
        *flag3 = 0;
    if (status)
        *status = 0;
}

void halClearOutputs(void *const *outputs, const int *sizes, int count)
{
    if (!outputs || !sizes)
        return;
    for (int i = 0; i < count; ++i) {
        if (outputs[i] && sizes[i] > 0)
            std::memset(outputs[i], 0, static_cast<std::size_t>(sizes[i]));
    }
}

void halRandom(quint32 *out)
{
    if (out)
        *out = osRandom32();
}

int halReadClock(quint8 record[7])
{
    if (!record)
        return 1;
    osLocalTime(record);
    return 0;
}

ModuleImage *linkModbusSlotImage(VmContext *owner, const char *operandText,
                                 std::shared_ptr<ModbusSlotBuffers> slot)
{
    const std::shared_ptr<ModbusSlotBuffers> held = std::move(slot);
    if (!owner || !held)
        return nullptr;
    if (held->readCount != 0)
        return registerModuleImage(owner, operandText, ModuleImage::Words, ModuleImage::Input,
                                   held->readCount, held->readBuffer, 0);
    if (held->writeCount != 0)
        return registerModuleImage(owner, operandText, ModuleImage::Words, ModuleImage::Output,
                                   held->writeCount, held->writeBuffer, 0);
    return nullptr;
}
