#include "HardwareServices.h"

#include "ModuleImage.h"
#include "OsLayer.h"

#include <cstring>

namespace {
constexpr quint16 kAxisNotAvailable = 1001;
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
