/*
 * Carries Modbus frames over a serial line, as RTU or ASCII, or over TCP, behind one context whose
 * backend entry tells the two apart. A master call builds a request, exchange sends it, reads the
 * reply by its length and checks it, and the caller unpacks the data; a slave receives with
 * mb_receive_request and starts its answer with mb_build_reply_header. ASCII lines are turned into
 * RTU frames with a CRC as they arrive, so the code above handles one serial layout. The frame
 * calls report failure as -1 with the reason in errno, so what runs between a failure and the
 * return must preserve errno.
 */
#include "ModbusContext.h"

#include <foundation/modbus/MbapHeader.h>
#include <foundation/modbus/ModbusAscii.h>
#include <foundation/modbus/ModbusChecksum.h>
#include <foundation/modbus/ModbusLine.h>
#include <shell/ModbusTrace.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// What the shared code needs to know of a transport. headerLength counts the bytes before the
// function code, so frame[headerLength] is the function code on either one: byte 1 after the slave
// number on a serial line, byte 7 after the MBAP header on TCP.
struct ModbusBackend {
    int kind;
    int headerLength;
    int checksumLength;
    int maxAdu;
};

using ModbusWire::Function;
using ModbusWire::MbapHeader;

namespace {

constexpr ModbusBackend kSerialBackend{0, 1, ModbusWire::kRtuChecksumSize, ModbusWire::kMaxRtuAdu};
constexpr ModbusBackend kTcpBackend{1, ModbusWire::kMbapSize, 0, ModbusWire::kMaxTcpAdu};
constexpr int kSerialBufferSize = 512;
// Room for the longest line serialSend makes, 519 characters. A line that grows beyond this is
// dropped, and reading starts again at the next colon.
constexpr int kAsciiLineMax = 520;
constexpr int kMaxDroppedBytes = 16 * kSerialBufferSize;

// State of one serial line. The device path is a copy made with strdup, so it is released with
// free and not with delete.
struct ModbusSerialData {
    char *device = nullptr;
    int baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;
    int fd = -1;
    quint8 buffer[kSerialBufferSize] = {};
    // Bytes at the front of buffer that were read from the line but not yet taken. While this is
    // above 0, serialWait reports input without touching the line.
    int held = 0;
    // The settings found when the device was opened, put back by serialClose.
    termios saved{};
    // Set after a request for another slave was seen, because the next frame on the shared line is
    // then that slave's reply and no request.
    bool confirmationToIgnore = false;
    // While a reply is read: when its whole frame must have come, if bounded.
    bool answerBounded = false;
    std::chrono::steady_clock::time_point answerDeadline;
    // Whether the RTU answer being read began before its request could have crossed the line, and whether another
    // whole answer came as early.
    bool answerEarly = false;
    bool answerUndecided = false;
    // The readings of RTU answers taken, waiting for the line's verdict.
    ModbusWire::ReadingHold readings;
    // What the line's exchanges showed of its echo.
    ModbusWire::LineEcho echo;
};

// The transaction number goes up with each request built and wraps from 65535 to 0. The address
// stays empty when the context was made without one, and mb_connect then refuses.
struct ModbusTcpData {
    quint16 transaction = 0;
    int port = 502;
    char ip[16] = {};
};

// The cast is unchecked, so isSerial must hold for the context; tcpData needs the opposite.
ModbusSerialData *serialData(const ModbusContext *ctx)
{
    return static_cast<ModbusSerialData *>(ctx->backendData);
}

ModbusTcpData *tcpData(const ModbusContext *ctx)
{
    return static_cast<ModbusTcpData *>(ctx->backendData);
}

bool isSerial(const ModbusContext *ctx)
{
    return ctx->backend->kind == 0;
}

// Returns -1 so that a caller can set the reason and leave in one statement. Nothing that may
// change errno should run after it.
int fail(int number)
{
    errno = number;
    return -1;
}

// The system's socket and device errors under the numbers the modules use.
int mapSystemError(int e)
{
    switch (e) {
    case ETIMEDOUT: return ModbusError::TimedOut;
    case ECONNREFUSED: return ModbusError::ConnectionRefused;
    case ECONNRESET: return ModbusError::ConnectionReset;
    case ECONNABORTED: return ModbusError::ConnectionAborted;
    case EHOSTUNREACH: return ModbusError::HostUnreachable;
    case ENETDOWN: return ModbusError::NetworkDown;
    case ENETRESET: return ModbusError::NetworkReset;
    case ENETUNREACH: return ModbusError::NetworkUnreachable;
    case ENOTCONN: return ModbusError::NotConnected;
    // Other system numbers pass unchanged, so errno may hold either kind; mb_strerror hands those
    // it does not know to strerror.
    default: return e;
    }
}

// Declared apart from its body because GCC does not take a format attribute on a definition. The
// printing may change errno, so callers that still need it save it first.
void monitorPrint(const ModbusContext *ctx, FILE *stream, const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(3, 4);
void monitorPrint(const ModbusContext *ctx, FILE *stream, const char *format, ...)
{
    if (!ctx->monitorFlag)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
}

// High byte first, as Modbus sends its fields: 0x1234 becomes 12 34. Bits above the lower 16 are
// lost.
void put16(quint8 *p, int value)
{
    p[0] = quint8(value >> 8);
    p[1] = quint8(value);
}

int get16(const quint8 *p)
{
    return (p[0] << 8) | p[1];
}

// ---- serial line ---------------------------------------------------------

speed_t baudConstant(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    // A rate that is not listed opens the line at 9600.
    default: return B9600;
    }
}

int serialConnect(ModbusContext *ctx)
{
    ModbusSerialData *d = serialData(ctx);
    monitorPrint(ctx, stdout, "Opening %s at %d bauds (%c, %d, %d)\n", d->device, d->baud, d->parity, d->dataBits,
                 d->stopBits);
    d->held = 0;
    const int fd = ::open(d->device, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, since both the print and the close below may change errno.
        const int e = errno;
        monitorPrint(ctx, stderr, "ERROR Can't open the device %s (LastError %d)\n", d->device, e);
        return fail(mapSystemError(e));
    }
    if (tcgetattr(fd, &d->saved) != 0) {
        const int e = errno;
        monitorPrint(ctx, stderr, "ERROR Error getting configuration (LastError %d)\n", e);
        ::close(fd);
        return fail(mapSystemError(e));
    }
    termios t = d->saved;
    // Raw mode also sets eight data bits and no parity, so the size, parity and stop bits asked
    // for must be applied after it.
    cfmakeraw(&t);
    cfsetispeed(&t, baudConstant(d->baud));
    cfsetospeed(&t, baudConstant(d->baud));
    t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD);
    // CLOCAL ignores the modem control lines, so a line without carrier can be used; CREAD turns
    // the receiver on.
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cflag |= d->dataBits == 5 ? CS5 : d->dataBits == 6 ? CS6 : d->dataBits == 7 ? CS7 : CS8;
    if (d->stopBits != 1)
        t.c_cflag |= CSTOPB;
    if (d->parity == 'E') {
        t.c_cflag |= PARENB;
        // INPCK has the parity of incoming characters checked, besides the parity bit PARENB adds
        // to those sent.
        t.c_iflag |= INPCK;
    } else if (d->parity == 'O') {
        t.c_cflag |= PARENB | PARODD;
        t.c_iflag |= INPCK;
    }
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 a read returns at once with what is there. The waiting is left to poll, where
    // the timeouts apply.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        const int e = errno;
        monitorPrint(ctx, stderr, "ERROR Error setting new configuration (LastError %d)\n", e);
        ::close(fd);
        return fail(mapSystemError(e));
    }
    // Stored only when the line is fully set up, so a failed connect leaves fd at -1 and
    // mb_is_connected false.
    d->fd = fd;
    return 0;
}

void serialClose(ModbusContext *ctx)
{
    ModbusSerialData *d = serialData(ctx);
    if (d->fd < 0)
        return;
    // The old settings can be put back only while the descriptor is open, so this comes before the
    // close. A failure is reported and the close goes on.
    if (tcsetattr(d->fd, TCSANOW, &d->saved) != 0)
        monitorPrint(ctx, stderr, "ERROR Couldn't revert to configuration (LastError %d)\n", errno);
    if (::close(d->fd) != 0)
        monitorPrint(ctx, stderr, "ERROR Error while closing handle (LastError %d)\n", errno);
    d->fd = -1;
    d->held = 0;
    // Readings still waiting for the line's verdict can get none once the line is closed.
    d->readings.spoil();
}

// Waits for readable input: 1 ready, 0 timed out, -1 failed.
int pollReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        return r;
    }
}

int waitMs(const ModbusTimeout *timeout)
{
    // For poll -1 means to wait without limit. A timeout that comes to 0 ms is raised to 1,
    // because poll would not wait at all with 0.
    if (!timeout || timeout->unlimited())
        return -1;
    const int ms = timeout->milliseconds();
    return ms == 0 ? 1 : ms;
}

// One ASCII line into the receive buffer; -1 with 138 when a character does not come in time.
int serialFillAscii(ModbusContext *ctx, int timeoutMs)
{
    ModbusSerialData *d = serialData(ctx);
    char line[kAsciiLineMax + 1];
    int length = 0;
    bool inLine = false;
    for (;;) {
        const int r = pollReadable(d->fd, timeoutMs);
        if (r < 0)
            return fail(mapSystemError(errno));
        if (r == 0)
            return fail(ModbusError::TimedOut);
        // One character at a time, so nothing behind the line feed is taken off the line. The
        // timeout therefore applies to each character and not to the line as a whole.
        char c = 0;
        const ssize_t n = ::read(d->fd, &c, 1);
        if (n < 0)
            return fail(mapSystemError(errno));
        if (n == 0)
            return fail(ModbusError::TimedOut);
        // A colon starts a new line wherever it comes, so a line cut off in the middle costs just
        // itself and not the one after it. Characters before the first colon are skipped.
        if (c == ':') {
            inLine = true;
            length = 0;
        } else if (!inLine) {
            continue;
        }
        if (length >= kAsciiLineMax) {
            inLine = false;
            length = 0;
            continue;
        }
        line[length++] = c;
        if (c != '\n')
            continue;
        inLine = false;
        // A line that does not decode is passed over and reading goes on with the next one, so a
        // damaged line shows up to the caller as a timeout or as the line after it. A good one
        // lies in the buffer as an RTU frame with its CRC.
        const int bytes = mb_ascii_decode(line, length, d->buffer, kSerialBufferSize);
        length = 0;
        if (bytes > 0) {
            d->held = bytes;
            return 1;
        }
    }
}

// Makes sure that bytes are held for serialTake. In ASCII mode a whole frame is fetched whatever
// is wanted; in RTU mode at most the wanted bytes are read.
int serialWait(ModbusContext *ctx, const ModbusTimeout *timeout, int wanted)
{
    ModbusSerialData *d = serialData(ctx);
    if (d->held > 0)
        return 1;
    const int ms = waitMs(timeout);
    if (ctx->ascii)
        return serialFillAscii(ctx, ms);
    const int r = pollReadable(d->fd, ms);
    if (r < 0)
        return fail(mapSystemError(errno));
    if (r == 0)
        return fail(ModbusError::TimedOut);
    // Reading no more than wanted leaves what follows a frame on the line, where exchange looks
    // for it after the reply. The lower bound of 1 keeps the read from asking for nothing, which
    // would look like a timeout.
    const ssize_t n = ::read(d->fd, d->buffer, size_t(qBound(1, wanted, kSerialBufferSize)));
    if (n < 0)
        return fail(mapSystemError(errno));
    if (n == 0)
        return fail(ModbusError::TimedOut);
    d->held = int(n);
    return 1;
}

// Hands out held bytes and moves the rest to the front. It may give fewer than wanted, and gives 0
// when wanted is 0, by which receiveRtuRequest notices that its buffer is full.
int serialTake(ModbusContext *ctx, quint8 *out, int wanted)
{
    ModbusSerialData *d = serialData(ctx);
    const int n = qMin(wanted, d->held);
    std::memcpy(out, d->buffer, size_t(n));
    std::memmove(d->buffer, d->buffer + n, size_t(d->held - n));
    d->held -= n;
    return n;
}

int writeAll(int fd, const void *data, int length)
{
    const auto *p = static_cast<const char *>(data);
    int done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, p + done, size_t(length - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Once some bytes are out, an error is reported as a short count; mb_send_frame
            // compares it with the length and refuses it.
            return done > 0 ? done : fail(mapSystemError(errno));
        }
        done += int(n);
    }
    return done;
}

// The start bit, the data bits, a parity bit if there is one, and the stop bits: 8N1 gives 10, 8E1
// gives 11.
int bitsPerCharacter(const ModbusSerialData *d)
{
    return 1 + d->dataBits + (d->parity == 'N' ? 0 : 1) + d->stopBits;
}

// A reply that came after its request gave up, or an answer sent again, must not be read as the next one's.
void serialDropBeforeRequest(ModbusContext *ctx)
{
    ModbusSerialData *d = serialData(ctx);
    // These bytes have already left the line, so the drop on the descriptor below cannot reach
    // them.
    d->held = 0;
    if (ModbusWire::dropBeforeRequest(d->fd, ModbusWire::rtuFrameGapMs(d->baud, bitsPerCharacter(d))))
        d->readings.spoil();
}

// After a reply refused or none in time.
void serialAwaitSilence(ModbusContext *ctx)
{
    // The wait may change errno, so exchange sets it again afterwards.
    ModbusSerialData *d = serialData(ctx);
    d->held = 0;
    d->readings.spoil();
    (void)ModbusWire::awaitLineSilence(d->fd, ModbusWire::lateReplyQuietMs(ctx->responseTimeout.milliseconds()));
}

// After an RTU request of length bytes (its CRC in place), within the reply's bound: the request's echo passed
// over, what came before the request could have crossed the line kept as the start of the reply when it fits the
// request, else dropped.
void serialAwaitRequestCrossed(ModbusContext *ctx, std::chrono::steady_clock::time_point sent, const quint8 *request,
                               int length, int boundMs)
{
    ModbusSerialData *d = serialData(ctx);
    const ModbusWire::AnswerStart start = ModbusWire::takeAnswerStart(d->fd, sent, request, size_t(length), d->baud,
                                                                      bitsPerCharacter(d), boundMs, &d->echo);
    if (start.dropped)
        d->readings.spoil();
    // Both flags are kept for exchange, which passes them on when it puts the reading on hold.
    d->answerEarly = start.early;
    d->answerUndecided = start.undecided;
    // What came early is put into the receive buffer, so receiveByLength reads it as the first
    // bytes of the reply before it turns to the line.
    d->held = int(qMin(start.bytes.size(), size_t(kSerialBufferSize)));
    if (d->held > 0)
        std::memcpy(d->buffer, start.bytes.data(), size_t(d->held));
}

int serialSend(ModbusContext *ctx, const quint8 *frame, int length)
{
    ModbusSerialData *d = serialData(ctx);
    if (!ctx->ascii)
        return writeAll(d->fd, frame, length);
    // Sized for a frame of 259 bytes: without its two CRC bytes but with the one check byte of
    // ASCII that makes 258 bytes, so 516 digits, and with the colon, CR and LF 519 characters.
    char line[2 * 259 + 1];
    const int n = mb_ascii_encode(frame, length, line, sizeof line);
    if (n < 0)
        return -1;
    // Returns the length of the frame and not of the line, because mb_send_frame compares the
    // result with the frame it passed in.
    return writeAll(d->fd, line, n) == n ? length : -1;
}

// ---- TCP -----------------------------------------------------------------

int tcpConnect(ModbusContext *ctx)
{
    ModbusTcpData *d = tcpData(ctx);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(mapSystemError(errno));
    // Without TCP_NODELAY a small request could wait in the kernel for the acknowledgement of
    // earlier data.
    const int one = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    monitorPrint(ctx, stdout, "Connecting to %s:%d\n", d->ip, d->port);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(d->port));
    if (::inet_pton(AF_INET, d->ip, &address.sin_addr) != 1) {
        monitorPrint(ctx, stderr, "Invalid IP address: %s\n", d->ip);
        ::close(fd);
        return fail(ModbusError::InvalidArgument);
    }
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        // The socket is non-blocking, so a connect under way reports EINPROGRESS and the wait
        // below can be bounded by the response timeout.
        if (errno != EINPROGRESS) {
            const int e = mapSystemError(errno);
            ::close(fd);
            return fail(e);
        }
        pollfd p{fd, POLLOUT, 0};
        int r;
        do {
            r = ::poll(&p, 1, waitMs(&ctx->responseTimeout));
        } while (r < 0 && errno == EINTR);
        if (r <= 0) {
            ::close(fd);
            return fail(ModbusError::TimedOut);
        }
        // A writable socket says only that the attempt has ended; SO_ERROR tells whether it
        // succeeded. A failure found here is reported as a refused connection, whatever its cause.
        int pending = 0;
        socklen_t size = sizeof pending;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size) != 0 || pending != 0) {
            ::close(fd);
            return fail(ModbusError::ConnectionRefused);
        }
    }
    // Stored only after the connection stands, so mb_is_connected stays false after a failed
    // attempt.
    ctx->socket = fd;
    return 0;
}

// A second call does nothing, since the first leaves the socket at -1.
void tcpClose(ModbusContext *ctx)
{
    if (ctx->socket < 0)
        return;
    ::shutdown(ctx->socket, SHUT_RDWR);
    ::close(ctx->socket);
    ctx->socket = -1;
}

int tcpWait(ModbusContext *ctx, const ModbusTimeout *timeout)
{
    for (;;) {
        const int r = pollReadable(ctx->socket, waitMs(timeout));
        if (r < 0) {
            if (errno == EINTR) {
                monitorPrint(ctx, stderr, "A non blocked signal was caught\n");
                continue;
            }
            return fail(mapSystemError(errno));
        }
        return r == 0 ? fail(ModbusError::TimedOut) : 1;
    }
}

// Returns 0 when the peer has closed the connection; receiveByLength turns that into a connection
// reset.
int tcpRecv(ModbusContext *ctx, quint8 *out, int wanted)
{
    const ssize_t n = ::recv(ctx->socket, out, size_t(wanted), 0);
    if (n < 0)
        return fail(mapSystemError(errno));
    return int(n);
}

int tcpSend(ModbusContext *ctx, const quint8 *frame, int length)
{
    int done = 0;
    while (done < length) {
        // With MSG_NOSIGNAL a connection the peer has closed gives an error here instead of a
        // SIGPIPE, which would end the process by default.
        const ssize_t n = ::send(ctx->socket, frame + done, size_t(length - done), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The send buffer is full on a non-blocking socket. Up to a second is allowed for room
            // to appear, then the send is given up with the count so far or, if nothing went out,
            // an error.
            if (errno == EAGAIN) {
                pollfd p{ctx->socket, POLLOUT, 0};
                if (::poll(&p, 1, 1000) > 0)
                    continue;
            }
            return done > 0 ? done : fail(mapSystemError(errno));
        }
        done += int(n);
    }
    return done;
}

// ---- shared --------------------------------------------------------------

int backendWait(ModbusContext *ctx, const ModbusTimeout *timeout, int wanted)
{
    return isSerial(ctx) ? serialWait(ctx, timeout, wanted) : tcpWait(ctx, timeout);
}

int backendRead(ModbusContext *ctx, quint8 *out, int wanted)
{
    return isSerial(ctx) ? serialTake(ctx, out, wanted) : tcpRecv(ctx, out, wanted);
}

void traceError(const ModbusContext *ctx, const char *context)
{
    // Kept and put back at the end, so callers can trace an error and then return -1 with errno
    // intact.
    const int e = errno;
    if (context)
        traceMessage(ctx, 16, quint8(ctx->traceSlot), "Modbus Error: %s, Context: %s\n", mb_strerror(e), context);
    else
        traceMessage(ctx, 16, quint8(ctx->traceSlot), "Modbus Error: %s\n", mb_strerror(e));
    errno = e;
}

// Builds the part shared by the requests with an address and one 16-bit value or quantity, and
// returns its length. The CRC or the MBAP length is left to mb_send_frame. Reading 3 holding
// registers from address 16 of slave 1 gives 01 03 00 10 00 03 on a serial line.
int buildRequest(ModbusContext *ctx, int function, int address, int value, quint8 *out)
{
    if (isSerial(ctx)) {
        out[0] = quint8(ctx->slave);
        out[1] = quint8(function);
        put16(out + 2, address);
        put16(out + 4, value);
        return 6;
    }
    ModbusTcpData *d = tcpData(ctx);
    d->transaction = quint16(d->transaction + 1);
    MbapHeader{d->transaction, 0, 0, quint8(ctx->slave)}.write(out);
    out[7] = quint8(function);
    put16(out + 8, address);
    put16(out + 10, value);
    return 12;
}

// The length of a normal reply, derived from the request and including the checksum. Reading 10
// registers gives 1 + 2 + 20 + 2 = 25 bytes in RTU and 7 + 2 + 20 = 29 on TCP. The result is -1
// where the request does not determine it. Exception replies are shorter and must be sorted out
// before.
int expectedReplyLength(const ModbusContext *ctx, const quint8 *request)
{
    const int h = ctx->backend->headerLength;
    const int function = request[h];
    int length;
    switch (Function(function)) {
    case Function::ReadCoils:
    case Function::ReadDiscreteInputs:
        length = h + 2 + ModbusWire::bitBytes(get16(request + h + 3));
        break;
    case Function::ReadHoldingRegisters:
    case Function::ReadInputRegisters:
    case Function::ReadWriteMultipleRegisters:
        length = h + 2 + 2 * get16(request + h + 3);
        break;
    case Function::ReadExceptionStatus: length = h + 3; break;
    case Function::ReportServerId: return -1;
    case Function::MaskWriteRegister: length = h + 7; break;
    default: length = h + 5; break;
    }
    return length + ctx->backend->checksumLength;
}

// A frame is read in three steps: its function code, the bytes after it up to
// the count of its data (or its end), then the data and the checksum.
int metaLength(int function, ModbusMessageKind kind)
{
    // The function code itself is not counted. A request to write several registers has address,
    // quantity and byte count, 2 + 2 + 1 = 5; the combined read and write has two addresses, two
    // quantities and a byte count, 9.
    if (kind == ModbusIndication) {
        if (function <= code(Function::WriteSingleRegister))
            return 4;
        switch (Function(function)) {
        case Function::WriteMultipleCoils:
        case Function::WriteMultipleRegisters: return 5;
        case Function::MaskWriteRegister: return 6;
        case Function::ReadWriteMultipleRegisters: return 9;
        default: return 0;
        }
    }
    // Write replies repeat two 16-bit fields, 4 bytes, and a mask write repeats three. For the
    // rest the one byte is the byte count, or the exception code when the function carries the
    // exception flag.
    switch (Function(function)) {
    case Function::WriteSingleCoil:
    case Function::WriteSingleRegister:
    case Function::WriteMultipleCoils:
    case Function::WriteMultipleRegisters: return 4;
    case Function::MaskWriteRegister: return 6;
    default: return 1;
    }
}

// The pdu starts at the function code and must already hold the bytes metaLength asked for,
// because the byte count is read from them: at index 5 or 9 of a request and at index 1 of a
// reply.
int dataLength(const quint8 *pdu, ModbusMessageKind kind)
{
    const int function = pdu[0];
    if (kind == ModbusIndication) {
        switch (Function(function)) {
        case Function::WriteMultipleCoils:
        case Function::WriteMultipleRegisters: return pdu[5];
        case Function::ReadWriteMultipleRegisters: return pdu[9];
        default: return 0;
        }
    }
    // An exception such as 0x83 matches none of these, so its second byte is not taken for a count
    // and the frame ends after it.
    const bool counted = function <= code(Function::ReadInputRegisters) || function == code(Function::ReportServerId)
                         || function == code(Function::ReadWriteMultipleRegisters);
    return counted ? pdu[1] : 0;
}

int precheckReply(ModbusContext *ctx, const quint8 *request, const quint8 *reply)
{
    if (isSerial(ctx)) {
        // A request to slave 0 is a broadcast and names no slave, so the number in the reply is
        // not compared then.
        if (request[0] != 0 && reply[0] != request[0]) {
            monitorPrint(ctx, stderr, "The responding slave %d isn't the requested slave %d\n", reply[0], request[0]);
            return fail(ModbusError::BadSlave);
        }
        return 0;
    }
    const MbapHeader got = MbapHeader::read(reply);
    const MbapHeader sent = MbapHeader::read(request);
    // A late reply to an earlier request carries the earlier number and is refused here.
    if (got.transaction != sent.transaction) {
        monitorPrint(ctx, stderr, "Invalid transaction ID received 0x%X (not 0x%X)\n", unsigned(got.transaction),
                     unsigned(sent.transaction));
        return fail(ModbusError::BadData);
    }
    if (got.protocol != 0) {
        monitorPrint(ctx, stderr, "Invalid protocol ID received 0x%X (not 0x0)\n", unsigned(got.protocol));
        return fail(ModbusError::BadData);
    }
    return 0;
}

// An exception of the function asked for is a whole answer, as a reply is.
bool answeredWithException(int error)
{
    // Holds for the codes passed on from the slave itself. Numbers outside this range, such as
    // those for a timeout or a system error, mean that no whole answer was read.
    return error > ModbusError::Base
           && error <= ModbusError::Base + code(ModbusWire::Exception::GatewayTargetFailedToRespond);
}

// Sends a built request and checks its reply; the reply stays in `reply`. On a serial line a reply the check
// refuses, or none, leaves the line to fall quiet, so that the rest of it is not read as the next request's; an
// RTU reply with more right behind it, within a frame gap, is refused as well. An RTU request's echo is passed over,
// and what comes before the request can have crossed the line is taken only when it fits the request. An RTU read's
// reply waits for the line's verdict (mb_settle_readings).
int exchange(ModbusContext *ctx, quint8 *request, int length, quint8 *reply)
{
    const bool serial = isSerial(ctx) && mb_is_connected(ctx);
    if (serial)
        serialDropBeforeRequest(ctx);
    // Taken before the write, so the times derived from it cannot start later than the request
    // itself.
    const auto sent = std::chrono::steady_clock::now();
    // On a serial line this appends the CRC to the request buffer, which therefore needs two spare
    // bytes. That is why the calls below count length plus the checksum.
    if (mb_send_frame(ctx, request, length) < 0)
        return -1;
    int frame = 0;
    int boundMs = 0;
    if (serial) {
        ModbusSerialData *d = serialData(ctx);
        // Functions whose reply length is not known beforehand are given the time of the longest
        // frame. In ASCII a byte takes two characters and the line three more, so a reply of 7
        // bytes counts as 17 characters.
        const int expected = expectedReplyLength(ctx, request);
        frame = expected > 0 ? expected : ctx->backend->maxAdu;
        boundMs = ModbusWire::rtuAnswerBoundMs(ctx->responseTimeout.milliseconds(), ctx->ascii ? 2 * frame + 3 : frame,
                                               d->baud, bitsPerCharacter(d));
        // The reply's bound runs from when the request has crossed the line.
        const int crossingMs =
            ctx->ascii ? 0
                       : int(std::chrono::ceil<std::chrono::milliseconds>(
                                 ModbusWire::rtuEarliestAnswer(length + ModbusWire::kRtuChecksumSize, d->baud,
                                                               bitsPerCharacter(d)))
                                 .count());
        // From here on receiveByLength keeps to the deadline. The flag is taken back after the
        // reply, so that other reads on this context are not held to an old deadline.
        d->answerBounded = true;
        d->answerDeadline = sent + std::chrono::milliseconds(crossingMs + boundMs);
        if (!ctx->ascii)
            serialAwaitRequestCrossed(ctx, sent, request, length + ModbusWire::kRtuChecksumSize,
                                      crossingMs + boundMs);
    }
    const int n = mb_receive_frame(ctx, reply, ModbusConfirmation);
    const int checked = n < 0 ? -1 : mb_check_reply(ctx, request, reply, n);
    if (!serial)
        return checked;
    // Saved before the calls that wait on the line, which may change it; it is put back at the
    // end.
    const int e = errno;
    ModbusSerialData *d = serialData(ctx);
    d->answerBounded = false;
    const bool whole = checked >= 0 || answeredWithException(e);
    // Bytes already held are looked at first, then the line. ASCII is left out because a line feed
    // marks the end of its frame.
    if (whole && !ctx->ascii && (d->held > 0 || ModbusWire::moreWithinFrameGap(d->fd, d->baud, bitsPerCharacter(d)))) {
        monitorPrint(ctx, stderr, "ERROR More data right behind the reply\n");
        serialAwaitSilence(ctx);
        errno = ModbusError::BadData;
        return -1;
    }
    // Only the replies to the four plain reads, functions 1 to 4, go on hold; a write has no
    // values that could be withdrawn.
    if (!whole)
        serialAwaitSilence(ctx);
    else if (checked >= 0 && !ctx->ascii && request[1] >= code(Function::ReadCoils)
             && request[1] <= code(Function::ReadInputRegisters))
        d->readings.hold(sent, std::chrono::steady_clock::now(), d->answerEarly, length + ModbusWire::kRtuChecksumSize,
                         reply, n, d->baud, bitsPerCharacter(d), boundMs, d->answerUndecided);
    errno = e;
    return checked;
}

int tooMany(ModbusContext *ctx, const char *format, int count, int limit)
{
    monitorPrint(ctx, stderr, format, count, limit);
    return fail(ModbusError::TooManyData);
}

// Sends a read request within its limit; the checked reply stays in `reply`.
int readRequest(ModbusContext *ctx, int function, int address, int count, int limit, const char *limitText,
                quint8 *reply)
{
    // Checked before anything is built or sent, so a count out of range costs no traffic and
    // leaves the line and the transaction number alone.
    if (count < 1 || count > limit)
        return tooMany(ctx, limitText, count, limit);
    quint8 request[ModbusWire::kMaxTcpAdu];
    const int length = buildRequest(ctx, function, address, count, request);
    return exchange(ctx, request, length, reply);
}

// Writes one byte, 0 or 1, for each bit asked for, so states needs room for count bytes.
int readBits(ModbusContext *ctx, int function, int address, int count, quint8 *states)
{
    if (!ctx || !states)
        return fail(ModbusError::InvalidArgument);
    quint8 reply[ModbusWire::kMaxTcpAdu];
    if (readRequest(ctx, function, address, count, ModbusWire::kMaxReadBits,
                    function == code(Function::ReadCoils) ? "ERROR Too many bits requested (%d > %d)\n"
                                  : "ERROR Too many discrete inputs requested (%d > %d)\n",
                    reply)
        < 0)
        return -1;
    // The data follows the function code and the byte count.
    const quint8 *data = reply + ctx->backend->headerLength + 2;
    // The lowest bit of a byte comes first: bit 10 of the reading is bit 2 of the second data
    // byte.
    for (int i = 0; i < count; ++i)
        states[i] = (data[i / 8] >> (i % 8)) & 1;
    return count;
}

int readRegisters(ModbusContext *ctx, int function, int address, int count, quint16 *values)
{
    if (!ctx || !values)
        return fail(ModbusError::InvalidArgument);
    quint8 reply[ModbusWire::kMaxTcpAdu];
    const int n = readRequest(ctx, function, address, count, ModbusWire::kMaxReadRegisters,
                              function == code(Function::ReadHoldingRegisters)
                                  ? "ERROR Too many registers requested (%d > %d)\n"
                                            : "ERROR Too many input registers requested (%d > %d)\n",
                              reply);
    if (n < 0)
        return -1;
    const quint8 *data = reply + ctx->backend->headerLength + 2;
    // mb_check_reply accepts a reply only when its register count equals the one asked for, so n
    // is count here and values is not overrun.
    for (int i = 0; i < n; ++i)
        values[i] = quint16(get16(data + 2 * i));
    return n;
}

int writeSingle(ModbusContext *ctx, int function, int address, int value)
{
    if (!ctx)
        return fail(ModbusError::InvalidArgument);
    quint8 request[ModbusWire::kMaxTcpAdu];
    quint8 reply[ModbusWire::kMaxTcpAdu];
    const int length = buildRequest(ctx, function, address, value, request);
    return exchange(ctx, request, length, reply) < 0 ? -1 : 1;
}

} // namespace

// ---- creation and set-up -----------------------------------------------

ModbusContext *mb_new_serial(const char *device, int baud, char parity, int dataBits, int stopBits)
{
    if (!device || !*device) {
        errno = ModbusError::InvalidArgument;
        return nullptr;
    }
    auto *ctx = new (std::nothrow) ModbusContext;
    auto *d = new (std::nothrow) ModbusSerialData;
    char *path = ::strdup(device);
    // If one of the three allocations failed, the others are released; delete and free accept
    // null.
    if (!ctx || !d || !path) {
        delete ctx;
        delete d;
        std::free(path);
        errno = ModbusError::OutOfMemory;
        return nullptr;
    }
    d->device = path;
    // Unsuitable settings are replaced and not refused: a rate of 0 becomes 9600, 9 data bits
    // become 8, and 3 stop bits become 1.
    d->baud = baud > 0 ? baud : 9600;
    d->parity = parity == 'N' || parity == 'E' || parity == 'O' ? parity : 'N';
    d->dataBits = dataBits >= 5 && dataBits <= 8 ? dataBits : 8;
    d->stopBits = stopBits == 2 ? 2 : 1;
    ctx->backend = &kSerialBackend;
    ctx->backendData = d;
    return ctx;
}

ModbusContext *mb_new_tcp(const char *ip, int port)
{
    // A null address is accepted and yields a context that mb_connect refuses; an empty string is
    // an error.
    if (ip && !*ip) {
        std::fprintf(stderr, "The IP string is empty\n");
        errno = ModbusError::InvalidArgument;
        return nullptr;
    }
    if (ip && std::strlen(ip) >= 16) {
        std::fprintf(stderr, "The IP string has been truncated\n");
        errno = ModbusError::InvalidArgument;
        return nullptr;
    }
    auto *ctx = new (std::nothrow) ModbusContext;
    auto *d = new (std::nothrow) ModbusTcpData;
    if (!ctx || !d) {
        delete ctx;
        delete d;
        errno = ModbusError::OutOfMemory;
        return nullptr;
    }
    d->port = port;
    if (ip)
        std::strncpy(d->ip, ip, sizeof d->ip - 1);
    // 255 is the customary unit number for a device reached directly over TCP.
    ctx->slave = 255;
    ctx->backend = &kTcpBackend;
    ctx->backendData = d;
    return ctx;
}

// Releases memory only. The connection has to be closed with mb_close before, since the descriptor
// is lost with the context.
void mb_free(ModbusContext *ctx)
{
    if (!ctx)
        return;
    if (isSerial(ctx)) {
        std::free(serialData(ctx)->device);
        delete serialData(ctx);
    } else {
        delete tcpData(ctx);
    }
    delete ctx;
}

int mb_connect(ModbusContext *ctx)
{
    if (!ctx)
        return fail(ModbusError::InvalidArgument);
    if (isSerial(ctx))
        return serialConnect(ctx);
    if (!tcpData(ctx)->ip[0])
        return fail(ModbusError::InvalidArgument);
    return tcpConnect(ctx);
}

void mb_close(ModbusContext *ctx)
{
    if (!ctx)
        return;
    if (isSerial(ctx))
        serialClose(ctx);
    else
        tcpClose(ctx);
}

bool mb_is_connected(const ModbusContext *ctx)
{
    if (!ctx)
        return false;
    return isSerial(ctx) ? serialData(ctx)->fd >= 0 : ctx->socket >= 0;
}

int mb_set_slave(ModbusContext *ctx, int slave)
{
    if (!ctx)
        return fail(ModbusError::InvalidArgument);
    // 0 is the broadcast address and 1 to 247 are slaves; 255 is accepted on TCP only.
    const bool valid = (slave >= 0 && slave <= 247) || (slave == 255 && !isSerial(ctx));
    if (!valid)
        return fail(ModbusError::InvalidArgument);
    ctx->slave = slave;
    return 0;
}

int mb_set_ascii_mode(ModbusContext *ctx, int on)
{
    if (!ctx || !isSerial(ctx))
        return fail(ModbusError::InvalidArgument);
    ctx->ascii = on != 0;
    return 0;
}

int mb_get_ascii_mode(const ModbusContext *ctx)
{
    if (!ctx)
        return fail(ModbusError::InvalidArgument);
    return ctx->ascii ? 1 : 0;
}

void mb_set_monitor(ModbusContext *ctx, int flag)
{
    if (ctx)
        ctx->monitorFlag = flag;
}

void mb_set_monitor_type(ModbusContext *ctx, int type)
{
    if (ctx)
        ctx->monitorType = type;
}

void mb_set_trace_slot(ModbusContext *ctx, int slot)
{
    if (ctx)
        ctx->traceSlot = quint32(slot);
}

int mb_set_response_timeout(ModbusContext *ctx, int seconds, unsigned microseconds)
{
    // A response timeout of zero is refused, while mb_set_indication_timeout accepts it. Whole
    // seconds belong in the first argument, so the microseconds must stay below a million.
    if (!ctx || (seconds == 0 && microseconds == 0) || microseconds > 999999 || seconds < 0)
        return fail(ModbusError::InvalidArgument);
    ctx->responseTimeout = {seconds, int(microseconds)};
    return 0;
}

int mb_set_indication_timeout(ModbusContext *ctx, int seconds, unsigned microseconds)
{
    if (!ctx || microseconds > 999999 || seconds < 0)
        return fail(ModbusError::InvalidArgument);
    ctx->indicationTimeout = {seconds, int(microseconds)};
    return 0;
}

// Also the index of the function code in a frame, so a slave finds the request's data from here on
// either transport.
int mb_header_length(const ModbusContext *ctx)
{
    return ctx ? ctx->backend->headerLength : 0;
}

int mb_backend_kind(const ModbusContext *ctx)
{
    return ctx ? ctx->backend->kind : -1;
}

// ---- master operations --------------------------------------------------

int mb_read_coils(ModbusContext *ctx, int address, int count, quint8 *states)
{
    return readBits(ctx, code(Function::ReadCoils), address, count, states);
}

int mb_read_discrete_inputs(ModbusContext *ctx, int address, int count, quint8 *states)
{
    return readBits(ctx, code(Function::ReadDiscreteInputs), address, count, states);
}

int mb_read_holding_registers(ModbusContext *ctx, int address, int count, quint16 *values)
{
    return readRegisters(ctx, code(Function::ReadHoldingRegisters), address, count, values);
}

int mb_read_input_registers(ModbusContext *ctx, int address, int count, quint16 *values)
{
    return readRegisters(ctx, code(Function::ReadInputRegisters), address, count, values);
}

int mb_write_coil(ModbusContext *ctx, int address, int on)
{
    // Any value other than 0 switches the coil on; the wire knows just the two values.
    return writeSingle(ctx, code(Function::WriteSingleCoil), address, on ? ModbusWire::kCoilOn : ModbusWire::kCoilOff);
}

int mb_write_register(ModbusContext *ctx, int address, quint16 value)
{
    return writeSingle(ctx, code(Function::WriteSingleRegister), address, value);
}

int mb_write_coils(ModbusContext *ctx, int address, int count, const quint8 *states)
{
    if (!ctx || !states)
        return fail(ModbusError::InvalidArgument);
    if (count < 1 || count > ModbusWire::kMaxWriteBits)
        return tooMany(ctx, "ERROR Writing too many bits (%d > %d)\n", count, ModbusWire::kMaxWriteBits);
    quint8 request[ModbusWire::kMaxTcpAdu];
    quint8 reply[ModbusWire::kMaxTcpAdu];
    int length = buildRequest(ctx, code(Function::WriteMultipleCoils), address, count, request);
    const int bytes = ModbusWire::bitBytes(count);
    request[length++] = quint8(bytes);
    // The bits are or-ed in below and the buffer is not initialised, so the bytes must be cleared
    // first. 10 coils take 2 bytes, and the upper six bits of the second stay 0.
    std::memset(request + length, 0, size_t(bytes));
    for (int i = 0; i < count; ++i) {
        if (states[i])
            request[length + i / 8] |= quint8(1u << (i % 8));
    }
    length += bytes;
    return exchange(ctx, request, length, reply);
}

int mb_write_registers(ModbusContext *ctx, int address, int count, const quint16 *values)
{
    if (!ctx || !values)
        return fail(ModbusError::InvalidArgument);
    if (count < 1 || count > ModbusWire::kMaxWriteRegisters)
        return tooMany(ctx, "ERROR Trying to write to too many registers (%d > %d)\n", count,
                       ModbusWire::kMaxWriteRegisters);
    quint8 request[ModbusWire::kMaxTcpAdu];
    quint8 reply[ModbusWire::kMaxTcpAdu];
    int length = buildRequest(ctx, code(Function::WriteMultipleRegisters), address, count, request);
    // The byte count has a single byte on the wire, so the limit on count must not exceed 127.
    request[length++] = quint8(2 * count);
    for (int i = 0; i < count; ++i, length += 2)
        put16(request + length, values[i]);
    return exchange(ctx, request, length, reply);
}

// ---- frames --------------------------------------------------------------

void mb_finish_tcp_length(quint8 *frame, int length)
{
    MbapHeader::setFrameSize(frame, size_t(length));
}

// Completes the frame in place: a CRC is appended on a serial line, the length field filled in on
// TCP. The caller's buffer must have room for two more bytes in the serial case. Returns the bytes
// sent, the CRC included.
int mb_send_frame(ModbusContext *ctx, quint8 *frame, int length)
{
    if (!ctx || !frame || length <= 0)
        return fail(ModbusError::InvalidArgument);
    if (isSerial(ctx)) {
        if (length + 2 > ModbusWire::kMaxTcpAdu)
            return fail(ModbusError::TooManyData);
        const quint16 crc = ModbusWire::crc16(frame, size_t(length));
        // The CRC goes low byte first, unlike the other 16-bit fields.
        frame[length++] = quint8(crc);
        frame[length++] = quint8(crc >> 8);
    } else {
        mb_finish_tcp_length(frame, length);
    }
    // Traced before the connection is checked, so a frame that could not be sent appears in the
    // trace too, followed by its error.
    traceFrame(ctx, 0, quint8(ctx->traceSlot), frame, length);
    if (!mb_is_connected(ctx)) {
        errno = ModbusError::NotConnected;
        traceError(ctx, nullptr);
        return -1;
    }
    const int sent = isSerial(ctx) ? serialSend(ctx, frame, length) : tcpSend(ctx, frame, length);
    if (sent < 0) {
        traceError(ctx, nullptr);
        return -1;
    }
    if (sent < length)
        return fail(ModbusError::BadData);
    return sent;
}

namespace {

// A frame read in the three steps above.
int receiveByLength(ModbusContext *ctx, quint8 *buffer, ModbusMessageKind kind)
{
    const int h = ctx->backend->headerLength;
    const int checksum = ctx->backend->checksumLength;
    const ModbusTimeout *timeout = kind == ModbusConfirmation ? &ctx->responseTimeout : &ctx->indicationTimeout;
    enum Step { FunctionCode, Meta, Data } step = FunctionCode;
    int have = 0;
    // Header and function code come first, since the function decides how much follows. An RTU
    // reply with two registers is read as 2 bytes, then the byte count, then 4 + 2, together 9.
    int wanted = h + 1;
    bool first = true;
    const bool bounded = isSerial(ctx) && kind == ModbusConfirmation && serialData(ctx)->answerBounded;
    const auto deadline = bounded ? serialData(ctx)->answerDeadline : std::chrono::steady_clock::time_point();
    while (wanted != 0) {
        // The first bytes may take the full timeout of the reply or request; after that the pause
        // between bytes is limited, if a limit is set.
        const ModbusTimeout *wait = first || ctx->byteTimeout.unlimited() ? timeout : &ctx->byteTimeout;
        // A whole answer comes within its bound, however its bytes are spread; those already taken are read.
        ModbusTimeout left;
        if (bounded && serialData(ctx)->held == 0) {
            const auto remaining = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (remaining <= 0) {
                errno = ModbusError::TimedOut;
                traceError(ctx, "select");
                return -1;
            }
            // The shorter of the two limits applies: with 300 ms left to the deadline and a byte
            // timeout of 500 ms, the wait is 300 ms.
            if (wait->unlimited() || remaining < qint64(wait->milliseconds()) * 1000) {
                left = ModbusTimeout{int(remaining / 1000000), int(remaining % 1000000)};
                wait = &left;
            }
        }
        if (backendWait(ctx, wait, wanted) < 0) {
            traceError(ctx, "select");
            return -1;
        }
        const int n = backendRead(ctx, buffer + have, wanted);
        if (n == 0)
            errno = ModbusError::ConnectionReset;
        if (n <= 0) {
            traceError(ctx, "read");
            return -1;
        }
        first = false;
        have += n;
        wanted -= n;
        if (wanted != 0)
            continue;
        if (step == FunctionCode) {
            // When nothing lies between the function code and the data, the step below follows at
            // once, without another read.
            wanted = metaLength(buffer[h], kind);
            step = Meta;
            if (wanted != 0)
                continue;
        }
        if (step == Meta) {
            wanted = dataLength(buffer + h, kind) + checksum;
            step = Data;
            // Checked before the data is read, so a byte count that is too high cannot carry the
            // read past a buffer of maxAdu bytes.
            if (have + wanted > ctx->backend->maxAdu) {
                errno = ModbusError::BadData;
                traceError(ctx, "too many data");
                return -1;
            }
        }
    }
    return have;
}

// A request on an RTU line is what comes until the line falls silent for the
// frame gap, or for the longer pause of a serial adapter while fewer bytes came
// than the request of their function has: a frame broken by a longer pause is
// two, and one of a function this slave does not know is still whole, to be
// answered with its exception.
int receiveRtuRequest(ModbusContext *ctx, quint8 *buffer)
{
    const ModbusSerialData *d = serialData(ctx);
    const ModbusTimeout gap{0, ModbusWire::rtuFrameGapMs(d->baud, bitsPerCharacter(d)) * 1000};
    const ModbusTimeout partPause{0, ModbusWire::kRtuRequestPartPauseMs * 1000};
    const int limit = ctx->backend->maxAdu;
    // Takes what comes after the buffer is full. The line is still read on, so that the rest of an
    // overlong frame is not taken for the next request.
    quint8 dropped[kSerialBufferSize];
    int have = 0;
    int beyond = 0;
    std::chrono::steady_clock::time_point first;
    // A line that never falls silent is given up after a few frames' worth, so the slave's stop is seen.
    for (const ModbusTimeout *wait = &ctx->indicationTimeout; beyond <= kMaxDroppedBytes;
         wait = ModbusWire::rtuRequestIncomplete(buffer, size_t(have)) ? &partPause : &gap) {
        if (serialWait(ctx, wait, kSerialBufferSize) < 0) {
            // A timeout after some bytes is the silence that ends the frame; without any it means
            // that no request came.
            if (have > 0 && errno == ModbusError::TimedOut)
                break;
            traceError(ctx, "select");
            return -1;
        }
        if (have == 0)
            first = std::chrono::steady_clock::now();
        // With the buffer full the wanted count is 0, nothing is taken, and the held bytes go to
        // the sink below instead.
        const int taken = serialTake(ctx, buffer + have, limit - have);
        have += taken;
        if (taken == 0)
            beyond += serialTake(ctx, dropped, kSerialBufferSize);
    }
    // An overlong frame is refused as a whole, even though its beginning is in the buffer.
    if (beyond > 0) {
        errno = ModbusError::BadData;
        traceError(ctx, "too many data");
        return -1;
    }
    ModbusWire::awaitRequestCrossed(first, have, d->baud, bitsPerCharacter(d));
    return have;
}

} // namespace

bool mb_holds_readings(const ModbusContext *ctx)
{
    // ASCII and TCP replies are never put on hold, so only an RTU line has readings to settle.
    return ctx && isSerial(ctx) && !ctx->ascii;
}

int mb_settle_readings(ModbusContext *ctx, bool wait)
{
    // Returns 1 when the readings stand, 0 while the verdict is open and -1 when they must be
    // thrown away. The -1 is a verdict and sets no errno here.
    if (!mb_holds_readings(ctx))
        return 1;
    ModbusSerialData *d = serialData(ctx);
    switch (d->readings.settle(d->fd, ModbusWire::rtuFrameGapMs(d->baud, bitsPerCharacter(d)), wait)) {
    case ModbusWire::ReadingHold::Verdict::Pending: return 0;
    case ModbusWire::ReadingHold::Verdict::Stand: return 1;
    case ModbusWire::ReadingHold::Verdict::Void: break;
    }
    return -1;
}

int mb_receive_frame(ModbusContext *ctx, quint8 *buffer, ModbusMessageKind kind)
{
    if (!ctx || !buffer)
        return fail(ModbusError::InvalidArgument);
    if (!mb_is_connected(ctx)) {
        monitorPrint(ctx, stderr, "ERROR The connection is not established.\n");
        return fail(ModbusError::NotConnected);
    }
    // An RTU request is delimited by silence, which also covers functions of unknown length. The
    // other frames are read by the length their function implies; an ASCII line is already whole
    // in the receive buffer by then.
    const bool rtuRequest = isSerial(ctx) && !ctx->ascii && kind == ModbusIndication;
    const int have = rtuRequest ? receiveRtuRequest(ctx, buffer) : receiveByLength(ctx, buffer, kind);
    if (have < 0)
        return -1;
    traceFrame(ctx, 1, quint8(ctx->traceSlot), buffer, have);
    if (!isSerial(ctx))
        return have;
    // The shortest frame has the slave number, the function code and two CRC bytes. ASCII frames
    // pass the same test because mb_ascii_decode gave them a CRC.
    if (have < ModbusWire::kRtuChecksumSize + 2 || !ModbusWire::crc16Holds(buffer, size_t(have))) {
        const quint16 computed = have >= 2 ? ModbusWire::crc16(buffer, size_t(have - 2)) : 0;
        const quint16 received = have >= 2 ? quint16(buffer[have - 2] | (buffer[have - 1] << 8)) : 0;
        monitorPrint(ctx, stderr, "ERROR CRC received 0x%0X != CRC calculated 0x%0X\n", unsigned(received),
                     unsigned(computed));
        return fail(ModbusError::BadCrc);
    }
    // A reply from another slave is left to the reply check, which names it.
    if (kind == ModbusIndication && buffer[0] != ctx->slave && buffer[0] != 0) {
        // The 0 tells mb_receive_request that another slave was addressed and that its reply comes
        // next. Broadcasts to slave 0 do not get here.
        monitorPrint(ctx, stdout, "Request for slave %d ignored (not %d)\n", buffer[0], ctx->slave);
        return 0;
    }
    return have;
}

int mb_receive_request(ModbusContext *ctx, quint8 *buffer)
{
    if (!ctx || !buffer)
        return fail(ModbusError::InvalidArgument);
    if (!isSerial(ctx))
        return mb_receive_frame(ctx, buffer, ModbusIndication);
    ModbusSerialData *d = serialData(ctx);
    // The other slave's reply is laid out differently from a request, so it is read as a
    // confirmation and dropped. The flag is cleared even when no reply came, so a silent slave
    // costs one wait and not the requests after it. The caller sees 0, nothing to answer.
    if (d->confirmationToIgnore) {
        (void)mb_receive_frame(ctx, buffer, ModbusConfirmation);
        d->confirmationToIgnore = false;
        monitorPrint(ctx, stdout, "Confirmation to ignore\n");
        return 0;
    }
    const int n = mb_receive_frame(ctx, buffer, ModbusIndication);
    if (n == 0)
        d->confirmationToIgnore = true;
    return n;
}

int mb_check_reply(ModbusContext *ctx, const quint8 *request, const quint8 *reply, int replyLength)
{
    if (!ctx || !request || !reply)
        return fail(ModbusError::InvalidArgument);
    if (precheckReply(ctx, request, reply) < 0)
        return -1;
    const int h = ctx->backend->headerLength;
    const int checksum = ctx->backend->checksumLength;
    const int function = reply[h];
    // Handled before the length check, because an exception reply is shorter than the normal one.
    // It must answer the function asked for: 0x83 fits function 3. Exception 2 then leaves Base +
    // 2 in errno.
    if (function >= ModbusWire::kExceptionFlag) {
        const int exception = reply[h + 1];
        if (replyLength == h + 2 + checksum && function == request[h] + ModbusWire::kExceptionFlag)
            errno = exception <= code(ModbusWire::Exception::GatewayTargetFailedToRespond)
                        ? ModbusError::Base + exception
                        : ModbusError::BadException;
        else
            errno = ModbusError::BadException;
        traceError(ctx, nullptr);
        return -1;
    }
    const int expected = expectedReplyLength(ctx, request);
    // A negative expected length means it cannot be known from the request, so the check is passed
    // over.
    if (expected >= 0 && replyLength != expected) {
        monitorPrint(ctx, stderr, "Message length not corresponding to the computed length (%d != %d)\n",
                     replyLength, expected);
        return fail(ModbusError::BadData);
    }
    if (function != request[h]) {
        monitorPrint(ctx, stderr, "Received function not corresponding to the request (0x%X != 0x%X)\n",
                     unsigned(function), unsigned(request[h]));
        return fail(ModbusError::BadData);
    }
    // Each case sets what the reply says against what the request asked for. The agreed value is
    // also the result: bytes for the bit reads, registers for the register reads, the quantity for
    // multiple writes and 1 for a single write.
    int got = 1;
    int want = 1;
    switch (Function(function)) {
    case Function::ReadCoils:
    case Function::ReadDiscreteInputs:
        got = reply[h + 1];
        want = ModbusWire::bitBytes(get16(request + h + 3));
        break;
    case Function::ReadHoldingRegisters:
    case Function::ReadInputRegisters:
    case Function::ReadWriteMultipleRegisters:
        got = reply[h + 1] / 2;
        want = get16(request + h + 3);
        break;
    case Function::WriteSingleCoil:
    case Function::WriteSingleRegister:
    case Function::WriteMultipleCoils:
    case Function::WriteMultipleRegisters:
        // Address first, then the value (single writes) or the quantity.
        got = get16(reply + h + 1);
        want = get16(request + h + 1);
        // If the addresses differ, got and want keep them and the message below shows them; the
        // second field is compared only when the addresses agree.
        if (got == want) {
            got = get16(reply + h + 3);
            want = get16(request + h + 3);
            if (got == want && function <= code(Function::WriteSingleRegister))
                got = want = 1;
        }
        break;
    case Function::ReportServerId:
        // No request field fixes this length, so the byte count is returned as it came.
        return reply[h + 1];
    default:
        return 1;
    }
    if (got != want) {
        monitorPrint(ctx, stderr, "Received data not corresponding to the request (%d != %d)\n", got, want);
        return fail(ModbusError::BadData);
    }
    return got;
}

// Returns the index at which the caller goes on with the data. The transaction must be the one of
// the request, since the master compares it; on a serial line it is unused. The CRC or MBAP length
// is added by mb_send_frame.
int mb_build_reply_header(const ModbusContext *ctx, quint8 unit, quint8 function, quint16 transaction,
                          quint8 *out)
{
    if (!ctx || !out)
        return fail(ModbusError::InvalidArgument);
    if (isSerial(ctx)) {
        out[0] = unit;
        out[1] = function;
        return 2;
    }
    MbapHeader{transaction, 0, 0, unit}.write(out);
    out[7] = function;
    return 8;
}

// ---- framing helpers ----------------------------------------------------

int mb_ascii_decode(const char *line, int length, quint8 *out, int outSize)
{
    // The length is odd, a colon, pairs of digits, CR and LF. The shortest line carries slave,
    // function and check byte, 6 + 3 = 9 characters. The check byte is dropped and two CRC bytes
    // are added, so those 9 characters need (9 - 3) / 2 + 1 = 4 bytes of output.
    if (!line || !out || length < 9 || line[0] != ':' || line[length - 2] != '\r' || line[length - 1] != '\n'
        || length % 2 == 0 || outSize < (length - 3) / 2 + 1)
        return -1;
    size_t message = 0;
    if (ModbusWire::decodeAsciiDigits(line + 1, size_t(length - 3), out, size_t(outSize), &message)
        != ModbusWire::AsciiDecode::Ok)
        return -1;
    const quint16 crc = ModbusWire::crc16(out, message);
    out[message] = quint8(crc);
    out[message + 1] = quint8(crc >> 8);
    return int(message) + 2;
}

int mb_ascii_encode(const quint8 *frame, int length, char *out, int outSize)
{
    // Expects a frame that already ends in its CRC, as mb_send_frame leaves it. The two bytes are
    // cut off, because an ASCII line has its own check byte.
    if (!frame || !out || length < 4 || length > 259)
        return fail(ModbusError::TooManyData);
    const size_t n = ModbusWire::encodeAsciiLine(frame, size_t(length - 2), out, size_t(outSize));
    return n > 0 ? int(n) : fail(ModbusError::TooManyData);
}

// The module's own numbers give constant strings. The text for other numbers comes from strerror
// and may be overwritten by a later call to it.
const char *mb_strerror(int number)
{
    switch (number) {
    case ModbusError::TimedOut: return "Connection timed out";
    case ModbusError::ConnectionRefused: return "Connection refused";
    case ModbusError::ConnectionReset: return "Connection reset";
    case ModbusError::ConnectionAborted: return "Connection aborted";
    case ModbusError::HostUnreachable: return "Host unreachable";
    case ModbusError::NetworkDown: return "Network is down";
    case ModbusError::NetworkReset: return "Network dropped connection on reset";
    case ModbusError::NetworkUnreachable: return "Network is unreachable";
    case ModbusError::NotConnected: return "Not connected";
    case ModbusError::Base + 1: return "Illegal function";
    case ModbusError::Base + 2: return "Illegal data address";
    case ModbusError::Base + 3: return "Illegal data value";
    case ModbusError::Base + 4: return "Slave device or server failure";
    case ModbusError::Base + 5: return "Acknowledge";
    case ModbusError::Base + 6: return "Slave device or server is busy";
    case ModbusError::Base + 7: return "Negative acknowledge";
    case ModbusError::Base + 8: return "Memory parity error";
    case ModbusError::Base + 10: return "Gateway path unavailable";
    case ModbusError::Base + 11: return "Target device failed to respond";
    case ModbusError::BadCrc: return "Invalid CRC";
    case ModbusError::BadData: return "Invalid data";
    case ModbusError::BadException: return "Invalid exception code";
    case ModbusError::TooManyData: return "Too many data";
    case ModbusError::BadSlave: return "Response not from requested slave";
    default: return std::strerror(number);
    }
}

void traceFrame(const ModbusContext *ctx, int direction, quint8 slot, const quint8 *data, int length)
{
    // Both the flag and a type above 0 are needed for a trace. Null data is accepted only with a
    // length of 0.
    if (!ctx || !ctx->monitorFlag || ctx->monitorType <= 0 || (!data && length != 0))
        return;
    traceFrameRecord(ctx->monitorType, direction, slot, data, quint16(length));
}

void traceMessage(const ModbusContext *ctx, int kind, quint8 slot, const char *format, ...)
{
    Q_UNUSED(kind);
    if (!ctx || !ctx->monitorFlag || ctx->monitorType <= 0 || !format)
        return;
    va_list args;
    va_start(args, format);
    traceMessageRecord(ctx->monitorType, slot, format, args);
    va_end(args);
}
