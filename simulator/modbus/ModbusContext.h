#pragma once

// The Modbus transport of the simulated PLC's modules: one context per
// connection (a serial port with RTU or ASCII framing, or a TCP connection),
// requests built and checked, replies and requests received with their
// time-outs. Failures return -1 and leave the error number in errno.

#include <foundation/modbus/ModbusProtocol.h>

#include <QtGlobal>

#include <cstdarg>

namespace ModbusError {
constexpr int InvalidArgument = 22;
constexpr int OutOfMemory = 12;
constexpr int IoError = 5;
// Socket errors carry the numbers the modules and their status words know.
constexpr int ConnectionAborted = 106;
constexpr int ConnectionRefused = 107;
constexpr int ConnectionReset = 108;
constexpr int HostUnreachable = 110;
constexpr int NetworkDown = 116;
constexpr int NetworkReset = 117;
constexpr int NetworkUnreachable = 118;
constexpr int NotConnected = 126;
constexpr int TimedOut = 138;
constexpr int Base = 112345678;
constexpr int BadCrc = Base + 12;
constexpr int BadData = Base + 13;
constexpr int BadException = Base + 14;
constexpr int TooManyData = Base + 16;
constexpr int BadSlave = Base + 17;
} // namespace ModbusError

struct ModbusBackend;

struct ModbusTimeout {
    int seconds = 0;
    int microseconds = 0;
    bool unlimited() const { return seconds == 0 && microseconds == 0; }
    int milliseconds() const { return seconds * 1000 + microseconds / 1000; }
};

struct ModbusContext {
    int slave = -1;
    quint32 traceSlot = 0;
    int socket = -1;
    int monitorFlag = 0;
    int monitorType = 0;
    ModbusTimeout responseTimeout{0, 500000};
    ModbusTimeout byteTimeout{0, 500000};
    ModbusTimeout indicationTimeout{0, 0};
    const ModbusBackend *backend = nullptr;
    void *backendData = nullptr;
    bool ascii = false;
};

enum ModbusMessageKind { ModbusIndication = 0, ModbusConfirmation = 1 };

ModbusContext *mb_new_serial(const char *device, int baud, char parity, int dataBits, int stopBits);
ModbusContext *mb_new_tcp(const char *ip, int port);
void mb_free(ModbusContext *ctx);
int mb_connect(ModbusContext *ctx);
void mb_close(ModbusContext *ctx);
bool mb_is_connected(const ModbusContext *ctx);

int mb_set_slave(ModbusContext *ctx, int slave);
int mb_set_ascii_mode(ModbusContext *ctx, int on);
int mb_get_ascii_mode(const ModbusContext *ctx);
void mb_set_monitor(ModbusContext *ctx, int flag);
void mb_set_monitor_type(ModbusContext *ctx, int type);
void mb_set_trace_slot(ModbusContext *ctx, int slot);
int mb_set_response_timeout(ModbusContext *ctx, int seconds, unsigned microseconds);
int mb_set_indication_timeout(ModbusContext *ctx, int seconds, unsigned microseconds);
int mb_header_length(const ModbusContext *ctx);
// 0 serial, 1 TCP; -1 for none.
int mb_backend_kind(const ModbusContext *ctx);

int mb_read_coils(ModbusContext *ctx, int address, int count, quint8 *states);
int mb_read_discrete_inputs(ModbusContext *ctx, int address, int count, quint8 *states);
int mb_read_holding_registers(ModbusContext *ctx, int address, int count, quint16 *values);
int mb_read_input_registers(ModbusContext *ctx, int address, int count, quint16 *values);
int mb_write_coil(ModbusContext *ctx, int address, int on);
int mb_write_register(ModbusContext *ctx, int address, quint16 value);
int mb_write_coils(ModbusContext *ctx, int address, int count, const quint8 *states);
int mb_write_registers(ModbusContext *ctx, int address, int count, const quint16 *values);

// On an RTU line each read's values wait for the line's verdict (ModbusWire::ReadingHold): whether this context's
// do, and the verdict on those read since the last: 1 they stand, -1 they are thrown away, 0 not yet (only without
// wait, which waits for it). 1 for a context that holds none.
bool mb_holds_readings(const ModbusContext *ctx);
int mb_settle_readings(ModbusContext *ctx, bool wait);

// Slave side: the request's length, 0 when it is to be ignored, -1 on failure.
int mb_receive_request(ModbusContext *ctx, quint8 *buffer);
int mb_receive_frame(ModbusContext *ctx, quint8 *buffer, ModbusMessageKind kind);
int mb_check_reply(ModbusContext *ctx, const quint8 *request, const quint8 *reply, int replyLength);
// Writes the backend's reply header {unit, function, transaction id}; its length.
int mb_build_reply_header(const ModbusContext *ctx, quint8 unit, quint8 function, quint16 transaction,
                          quint8 *out);
// Finishes (checksum or MBAP length), records and sends a frame; bytes sent or -1.
int mb_send_frame(ModbusContext *ctx, quint8 *frame, int length);
// Writes the TCP length field of a frame of `length` bytes.
void mb_finish_tcp_length(quint8 *frame, int length);

const char *mb_strerror(int number);

// Serial framing helpers: an ASCII line into its RTU frame (CRC in place of
// the LRC) and back.
int mb_ascii_decode(const char *line, int length, quint8 *out, int outSize);
// The ASCII line of an RTU frame (CRC included) into `out`; its length or -1.
int mb_ascii_encode(const quint8 *frame, int length, char *out, int outSize);

// Monitor records of a context: nothing unless its monitor is on.
void traceFrame(const ModbusContext *ctx, int direction, quint8 slot, const quint8 *data, int length);
void traceMessage(const ModbusContext *ctx, int kind, quint8 slot, const char *format, ...)
    Q_ATTRIBUTE_FORMAT_PRINTF(4, 5);
