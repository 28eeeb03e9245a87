#include "ModbusTrace.h"

#include <firmware/MessageStore.h>
#include <firmware/OsLayer.h>

#include <cstdio>

namespace {

bool showsSlot(int monitorType)
{
    return monitorType != ModbusMonitor::TcpSlave && monitorType != ModbusMonitor::RtuSlave;
}

const char *directionText(int direction)
{
    switch (direction) {
    case 0: return "Tx";
    case 1: return "Rx";
    case 5: return "Err[CRC]";
    case 6: return "Err[Rev]";
    default: return "";
    }
}

int vappend(char *buffer, std::size_t size, int position, const char *format, va_list args)
{
    if (!buffer || !format || size == 0 || position < 0 || std::size_t(position) >= size)
        return position;
    const int r = std::vsnprintf(buffer + position, size - std::size_t(position), format, args);
    if (r < 0)
        return position;
    return std::size_t(position) + std::size_t(r) < size ? position + r : int(size) - 1;
}

// Type bytes and the time stamp with the slot where the type shows it.
int startRecord(char *record, int monitorType, quint8 slot, const char *direction)
{
    record[0] = char(monitorType >> 8);
    record[1] = char(monitorType);
    char elapsed[24];
    formatElapsedMs(quint32(osGetTickMs()), elapsed);
    if (!direction)
        return showsSlot(monitorType)
                   ? traceAppendf(record, ModbusMonitor::kRecordSize, 2, "%s: Slot=%u: ", elapsed, unsigned(slot))
                   : traceAppendf(record, ModbusMonitor::kRecordSize, 2, "%s: ", elapsed);
    return showsSlot(monitorType)
               ? traceAppendf(record, ModbusMonitor::kRecordSize, 2, "%s: Slot=%u: %s", elapsed, unsigned(slot),
                              direction)
               : traceAppendf(record, ModbusMonitor::kRecordSize, 2, "%s: %s", elapsed, direction);
}

void finishRecord(char *record, int position)
{
    record[position] = '#';
    recordMonitorFrame(reinterpret_cast<const quint8 *>(record), position + 1);
}

} // namespace

int traceAppendf(char *buffer, std::size_t size, int position, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int next = vappend(buffer, size, position, format, args);
    va_end(args);
    return next;
}

const char *formatElapsedMs(quint32 ms, char *buffer)
{
    static char shared[24];
    char *out = buffer ? buffer : shared;
    const quint32 hours = ms / 3600000, minutes = ms / 60000 % 60, seconds = ms / 1000 % 60, millis = ms % 1000;
    if (hours)
        std::snprintf(out, 24, "%uh %02umin %02us %03ums", hours, minutes, seconds, millis);
    else if (minutes)
        std::snprintf(out, 24, "%umin %02us %03ums", minutes, seconds, millis);
    else if (seconds)
        std::snprintf(out, 24, "%us %03ums", seconds, millis);
    else
        std::snprintf(out, 24, "%ums", millis);
    return out;
}

void traceFrameRecord(int monitorType, int direction, quint8 slot, const quint8 *data, quint16 length)
{
    if (monitorType <= 0 || (!data && length != 0))
        return;
    char record[ModbusMonitor::kRecordSize];
    int position = startRecord(record, monitorType, slot, directionText(direction));
    for (quint16 i = 0; i < length; ++i) {
        const int next = traceAppendf(record, ModbusMonitor::kRecordSize, position, " %02x", unsigned(data[i]));
        const bool stop = next == position || next >= ModbusMonitor::kRecordSize - 1;
        position = next;
        if (stop)
            break;
    }
    finishRecord(record, position);
}

void traceMessageRecord(int monitorType, quint8 slot, const char *format, va_list args)
{
    if (monitorType <= 0 || !format)
        return;
    char record[ModbusMonitor::kRecordSize];
    const int position = startRecord(record, monitorType, slot, nullptr);
    finishRecord(record, vappend(record, ModbusMonitor::kRecordSize, position, format, args));
}
