#pragma once

#include <QtGlobal>

#include <cstdarg>
#include <cstddef>

// Lines of the Modbus traffic monitors: the time on the simulator's
// millisecond clock, the slot (master types only) and the frame bytes or a
// message, handed as one record to the calling thread's monitor store. The
// Modbus transport calls the record functions while its monitor is on.
namespace ModbusMonitor {
constexpr int TcpMaster = 16;
constexpr int TcpSlave = 17;
constexpr int RtuMaster = 32;
constexpr int RtuSlave = 33;
constexpr int kRecordSize = 199;
} // namespace ModbusMonitor

// Prints at `position` into what is left of `buffer`; the new position, the
// last byte when the text was cut, or `position` unchanged on any error.
int traceAppendf(char *buffer, std::size_t size, int position, const char *format, ...)
    Q_ATTRIBUTE_FORMAT_PRINTF(4, 5);
// "3h 00min 00s 005ms", "1min 05s 007ms", "5s 000ms" or "999ms"; into the
// 24-byte buffer, or one static buffer when none is given.
const char *formatElapsedMs(quint32 ms, char *buffer);

// Directions: 0 "Tx", 1 "Rx", 5 "Err[CRC]", 6 "Err[Rev]".
void traceFrameRecord(int monitorType, int direction, quint8 slot, const quint8 *data, quint16 length);
void traceMessageRecord(int monitorType, quint8 slot, const char *format, va_list args);
