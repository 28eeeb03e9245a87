#include "PlcInstanceContext.h"

#include <quillon/codewords/CodeWords.h>

#include <algorithm>
#include <iterator>

namespace PlcMemoryInternal {
thread_local PlcInstanceContext *t_current = nullptr;
}

namespace {
constexpr quint16 kEndWord = CodeWord::End;
}

PlcInstanceContext::PlcInstanceContext()
{
    std::fill(std::begin(codeBufferB), std::end(codeBufferB), quint16(0));
    std::fill(std::begin(codeBufferA), std::end(codeBufferA), quint16(0));
    std::fill(codeBufferB + kCodeWords, std::end(codeBufferB), kEndWord);
    std::fill(codeBufferA + kCodeWords, std::end(codeBufferA), kEndWord);
    std::fill(std::begin(memory), std::end(memory), quint8(0));
    std::fill(std::begin(localSaveBuffer), std::end(localSaveBuffer), quint16(0));
    wordMemory = memory;
    variableArea = memory + Device::kVariableAreaOffset;
}

PlcInstanceContext::~PlcInstanceContext()
{
    if (PlcMemoryInternal::t_current == this)
        PlcMemoryInternal::t_current = nullptr;
}

PlcInstanceContext *PlcInstanceContext::current()
{
    return PlcMemoryInternal::t_current;
}

void PlcInstanceContext::setCurrent(PlcInstanceContext *context)
{
    PlcMemoryInternal::t_current = context;
}

namespace {
bool validNumber(int n)
{
    return n >= 0 && n < 256;
}

qint32 cellAt(int base, int n)
{
    return validNumber(n) ? qint32(plcReadU32(base + 4 * n)) : 0;
}

void setCellAt(int base, int n, qint32 v)
{
    if (validNumber(n))
        plcWriteU32(base + 4 * n, quint32(v));
}

int bitAt(quint16 base, int n)
{
    return validNumber(n) ? int(plcBitTest(quint16(base + n))) : 256;
}
} // namespace

qint32 plcTimerValue(int n) { return cellAt(Device::kTimerValueBytes, n); }
void plcSetTimerValue(int n, qint32 v) { setCellAt(Device::kTimerValueBytes, n, v); }
qint32 plcTimerPreset(int n) { return cellAt(Device::kTimerPresetBytes, n); }
void plcSetTimerPreset(int n, qint32 v) { setCellAt(Device::kTimerPresetBytes, n, v); }
qint32 plcCounterValue(int n) { return cellAt(Device::kCounterValueBytes, n); }
void plcSetCounterValue(int n, qint32 v) { setCellAt(Device::kCounterValueBytes, n, v); }
int plcTimerCoilBit(int n) { return bitAt(Device::kTimerCoilBit, n); }
int plcTimerBit(int n) { return bitAt(Device::kTimerContactBit, n); }
int plcCounterInputBit(int n) { return bitAt(Device::kCounterInputBit, n); }
int plcCounterBit(int n) { return bitAt(Device::kCounterContactBit, n); }
