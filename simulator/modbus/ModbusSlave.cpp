/*
 * Answers Modbus requests out of the simulated PLC's memory, over TCP and over a serial line. Both
 * transports meet in plcModbusProcessRequest, which decodes the bytes behind the transport header,
 * lets serve pick an answer function by function code, and has ReplyBuilder write the reply into
 * the caller's buffer. The window tables translate Modbus addresses into PLC bits or byte offsets.
 * TCP runs one worker per process on its own Qt thread and passes it between PLCs through globals
 * guarded by g_workerMutex, while a serial slave runs an OS task of its own. Either transport
 * binds the thread to its PLC with ModuleScope and sets the thread's access table before it
 * processes a request.
 */
#include "ModbusSlave.h"

#include <firmware/ConfigXmlDocument.h>
#include <foundation/link/PeerAccount.h>
#include <foundation/modbus/MbapHeader.h>
#include <foundation/modbus/ModbusRequest.h>
#include <firmware/MessageStore.h>
#include <firmware/OSThreadWrapper.h>
#include <firmware/OsLayer.h>
#include <vm/program/ProgramVariable.h>
#include <firmware/StoredFiles.h>
#include <shell/ComPortMap.h>
#include <shell/ListenAddress.h>
#include <shell/ModbusTrace.h>
#include <vm/core/PlcInstanceContext.h>
#include <vm/core/VmContext.h>

#include <QHostAddress>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <cerrno>
#include <cstring>

using ModbusWire::Exception;
using ModbusWire::Function;
using ModbusWire::MbapHeader;
using ModbusWire::ModbusRequest;

namespace {

// Both status bits report an error when set. A slave clears its bit once it is serving and also
// when it is stopped.
constexpr quint16 kTcpSlaveStatusBit = Device::sm(83);
constexpr quint16 kRtuSlaveStatusBit = Device::sm(81);

// Thread-local, so that the TCP worker and the serial tasks check against their own PLC. It is
// null between requests, and access mode 1 then refuses everything.
thread_local const VmContext *t_accessTable = nullptr;

// Flags for RegisterWindow::uses. Write stands for functions 6 and 16 and for the write half of
// 23, whose read half has its own flag.
enum Use : quint8 { Read3 = 1, Read4 = 2, Write = 4, Read23 = 8 };

// A run of Modbus bit addresses mapped one to one onto PLC bits: address 8005 in the window
// starting at 8000 is bit bitBase + 5.
struct CoilWindow {
    int start;
    int count;
    quint16 bitBase;
    bool writable;
    bool coils;  // functions 1, 5 and 15 (else only 2)
};

// The windows do not overlap, and the gaps between them, such as 8512 to 8959, are refused. A
// request has to fit into one window, so a read running from 10495 to 10496 fails although both
// addresses are mapped.
const CoilWindow kCoilWindows[] = {
    {0, 8000, Device::kRelayBit, true, true},
    {8000, 512, Device::kSystemBit, true, true},
    {8960, 1024, Device::kStepBit, true, true},
    {10240, 256, Device::kTimerContactBit, true, true},
    {10496, 256, Device::kCounterContactBit, true, true},
    {12288, 1024, Device::kOutputBit, true, true},
    {13568, 1024, Device::kInputBit, false, false},
};

// A run of register addresses. A plain register takes two bytes from base, a packed one takes 16
// consecutive bits.
struct RegisterWindow {
    int start;
    int count;
    bool packed;     // 16 bits of a bit device per register
    int base;        // byte offset, or the first bit of a packed window
    quint8 uses;
};

// No two windows overlap, so the first that contains a range is the only one. The packed windows
// reach the same bits as the coil windows: 500 registers of 16 bits are the 8000 relay bits, for
// example. Inputs can be read with function 4 alone.
const RegisterWindow kRegisterWindows[] = {
    {0, 8000, false, Device::kDataBytes, Read3 | Read4 | Write | Read23},
    {8000, 512, false, Device::kSystemWordBytes, Read3 | Read4 | Write | Read23},
    {8960, 512, false, Device::kTimerValueBytes, Read3 | Read4 | Write | Read23},
    {9728, 512, false, Device::kCounterValueBytes, Read3 | Read4 | Write | Read23},
    {10496, 512, false, 2048, Read3 | Read4},
    {11264, 512, false, 4096, Read3 | Read4},
    {12288, 500, true, Device::kRelayBit, Read3 | Read4 | Write | Read23},
    {12800, 32, true, Device::kSystemBit, Read3 | Read4 | Write | Read23},
    {12880, 64, true, Device::kStepBit, Read3 | Read4 | Write | Read23},
    {12960, 16, true, Device::kTimerContactBit, Read3 | Read4 | Write | Read23},
    {12976, 16, true, Device::kCounterContactBit, Read3 | Read4 | Write | Read23},
    {13056, 64, true, Device::kOutputBit, Read3 | Read4 | Write | Read23},
    {13568, 64, true, Device::kInputBit, Read4},
};

// Modbus sends the high byte first: 0x01 0x2C gives 300.
int get16(const quint8 *p)
{
    return (p[0] << 8) | p[1];
}

// Keeps the low 16 bits of v, high byte first.
void put16(quint8 *p, int v)
{
    p[0] = quint8(v >> 8);
    p[1] = quint8(v);
}

// Finds the window that holds the whole range and allows the function, or null. Address 7999 with
// count 2 ends at 8001, past the 8000 of the first window, and fits no other.
const CoilWindow *coilWindow(int function, int address, int count)
{
    for (const CoilWindow &w : kCoilWindows) {
        if (address >= w.start && address + count <= w.start + w.count) {
            // Function 2 may read all the windows, the inputs included; the other bit functions
            // need a window marked as coils.
            if (function != code(Function::ReadDiscreteInputs) && !w.coils)
                return nullptr;
            const bool write = function == code(Function::WriteSingleCoil)
                               || function == code(Function::WriteMultipleCoils);
            if (write && !w.writable)
                return nullptr;
            return &w;
        }
    }
    return nullptr;
}

// Returns null both for an unmapped range and for a window that does not allow the use, so callers
// answer either with an illegal data address.
const RegisterWindow *registerWindow(quint8 use, int address, int count)
{
    for (const RegisterWindow &w : kRegisterWindows) {
        if (address >= w.start && address + count <= w.start + w.count)
            return (w.uses & use) ? &w : nullptr;
    }
    return nullptr;
}

// Whether a variable open to clients covers the address: a bit address for
// bit variables, a byte offset for the others.
bool covered(const VmContext *table, bool bits, quint32 address)
{
    for (const ProgramVariable *v : table->programVariables) {
        if (!v->descriptor || !v->descriptor->externalAccess || (v->kind() == 1) != bits)
            continue;
        // A bit variable covers at least one bit even when its length is 0. Other lengths round up
        // to whole bytes: 12 bits give (12 + 7) / 8 = 2. A size of 0 must be skipped below, or
        // size - 1 would wrap around.
        const quint32 size = bits ? qMax<quint32>(v->descriptor->bitLength, 1) : (v->descriptor->bitLength + 7) / 8;
        if (size && address >= v->deviceAddress && address <= v->deviceAddress + size - 1)
            return true;
    }
    return false;
}

// Mode 0 opens whatever the windows map. Mode 1 opens just the addresses of externally accessible
// variables and needs the thread's access table. Other modes refuse.
bool accessAllowed(quint32 mode, bool bits, quint32 first, quint32 count)
{
    if (mode == 0)
        return true;
    if (mode != 1 || !t_accessTable)
        return false;
    // Different variables may cover different parts of the range, but a single uncovered bit or
    // byte refuses the whole request.
    for (quint32 i = 0; i < count; ++i) {
        if (!covered(t_accessTable, bits, first + i))
            return false;
    }
    return true;
}

bool slaveBitsAccessible(quint32 mode, const CoilWindow &w, int address, int count)
{
    return accessAllowed(mode, true, w.bitBase + quint32(address - w.start), quint32(count));
}

// Turns the registers into the unit accessAllowed checks. Two plain registers from the fourth of a
// window on are bytes base + 6 to base + 9; the same two in a packed window are bits base + 48 to
// base + 79.
bool slaveRegistersAccessible(quint32 mode, const RegisterWindow &w, int address, int count)
{
    if (w.packed)
        return accessAllowed(mode, true, quint32(w.base + 16 * (address - w.start)),
                             quint32(16 * count));
    return accessAllowed(mode, false, quint32(w.base + 2 * (address - w.start)), quint32(2 * count));
}

// In a packed window the lowest device bit becomes the least significant bit of the value. Address
// 12801 has k = 1 and so gathers bits base + 16 to base + 31.
quint16 readRegister(const RegisterWindow &w, int address)
{
    const int k = address - w.start;
    if (!w.packed)
        return plcReadU16(w.base + 2 * k);
    quint16 value = 0;
    for (int j = 0; j < 16; ++j) {
        if (plcBitTest(quint16(w.base + 16 * k + j)))
            value |= quint16(1u << j);
    }
    return value;
}

// The mirror of readRegister. A packed write sets all 16 bits, so zeros in the value clear device
// bits rather than leave them alone.
void writeRegister(const RegisterWindow &w, int address, quint16 value)
{
    const int k = address - w.start;
    if (!w.packed) {
        plcWriteU16(w.base + 2 * k, value);
        return;
    }
    for (int j = 0; j < 16; ++j)
        plcWriteBit(quint16(w.base + 16 * k + j), (value >> j) & 1);
}

// Writes one reply. h is the length of the transport header, which makes request[h - 1] the
// addressed slave and request[h] the function code. The methods return the length of the reply so
// far, which is also the offset of the next byte.
struct ReplyBuilder {
    ModbusContext *ctx;
    const quint8 *request;
    quint8 *reply;
    int h;
    quint32 accessMode;

    // A TCP client matches replies to requests by the transaction number, so it is copied from the
    // first two request bytes. A serial frame has none, and 0 is passed.
    int header(int function)
    {
        const quint16 transaction = mb_backend_kind(ctx) == 1 ? quint16(get16(request)) : 0;
        return mb_build_reply_header(ctx, request[h - 1], quint8(function), transaction, reply);
    }
    // Takes the function code from the raw request, not from the decoded one, so that it also
    // works for a request that failed to decode. Function 3 is refused as 0x83, followed by the
    // exception code.
    int exception(Exception e)
    {
        int n = header(request[h] | ModbusWire::kExceptionFlag);
        reply[n++] = code(e);
        return n;
    }
    // A single write answers with its request.
    int echo()
    {
        // The five bytes are the function code, a two-byte address and a two-byte value. A serial
        // request's checksum lies behind them and is not copied.
        const int n = h + 5;
        std::memcpy(reply, request, size_t(n));
        return n;
    }
    // A write of several answers with its address and quantity.
    int written(const ModbusRequest &r)
    {
        int n = header(r.function);
        put16(reply + n, r.address);
        put16(reply + n + 2, r.quantity);
        return n + 4;
    }
    // The byte count has to fit one byte, so quantity must not exceed 127. The caller has already
    // checked window and access.
    int registers(const ModbusRequest &r, const RegisterWindow &w)
    {
        int n = header(r.function);
        reply[n++] = quint8(2 * r.quantity);
        for (int i = 0; i < r.quantity; ++i, n += 2)
            put16(reply + n, readRegister(w, r.address + i));
        return n;
    }
};

// Serves functions 1 and 2; coilWindow tells them apart by the function code.
int answerReadBits(ReplyBuilder &b, const ModbusRequest &r)
{
    const CoilWindow *w = coilWindow(r.function, r.address, r.quantity);
    if (!w || !slaveBitsAccessible(b.accessMode, *w, r.address, r.quantity))
        return b.exception(Exception::IllegalDataAddress);
    int n = b.header(r.function);
    const int bytes = ModbusWire::bitBytes(r.quantity);
    b.reply[n++] = quint8(bytes);
    // The loop below sets ones and never clears, so the bytes must start at zero; this also leaves
    // the unused bits of the last byte at 0. With 10 bits the reply has two bytes, and the last
    // bit, i = 9, goes to byte 1 with mask 0x02.
    std::memset(b.reply + n, 0, size_t(bytes));
    for (int i = 0; i < r.quantity; ++i) {
        if (plcBitTest(quint16(w->bitBase + r.address - w->start + i)))
            b.reply[n + i / 8] |= quint8(1u << (i % 8));
    }
    return n + bytes;
}

int answerReadRegisters(ReplyBuilder &b, const ModbusRequest &r)
{
    // The function picks the use flag, which is what keeps the input window closed to function 3.
    const RegisterWindow *w = registerWindow(r.is(Function::ReadHoldingRegisters) ? Read3 : Read4, r.address,
                                             r.quantity);
    if (!w || !slaveRegistersAccessible(b.accessMode, *w, r.address, r.quantity))
        return b.exception(Exception::IllegalDataAddress);
    return b.registers(r, *w);
}

// The order of the checks decides the exception: an unmapped address is reported before a bad
// value, and a bad value before a variable that is not open to clients.
int answerWriteCoil(ReplyBuilder &b, const ModbusRequest &r)
{
    const CoilWindow *w = coilWindow(r.function, r.address, 1);
    if (!w)
        return b.exception(Exception::IllegalDataAddress);
    if (!r.coilValueValid())
        return b.exception(Exception::IllegalDataValue);
    if (!slaveBitsAccessible(b.accessMode, *w, r.address, 1))
        return b.exception(Exception::IllegalDataAddress);
    // The value has passed coilValueValid, so anything other than kCoilOn is the off value.
    plcWriteBit(quint16(w->bitBase + r.address - w->start), r.value == ModbusWire::kCoilOn);
    return b.echo();
}

int answerWriteRegister(ReplyBuilder &b, const ModbusRequest &r)
{
    const RegisterWindow *w = registerWindow(Write, r.address, 1);
    if (!w || !slaveRegistersAccessible(b.accessMode, *w, r.address, 1))
        return b.exception(Exception::IllegalDataAddress);
    writeRegister(*w, r.address, r.value);
    return b.echo();
}

// The whole range is checked before the first bit is written, so a refused request changes
// nothing.
int answerWriteCoils(ReplyBuilder &b, const ModbusRequest &r)
{
    const CoilWindow *w = coilWindow(r.function, r.address, r.quantity);
    if (!w || !slaveBitsAccessible(b.accessMode, *w, r.address, r.quantity))
        return b.exception(Exception::IllegalDataAddress);
    for (int i = 0; i < r.quantity; ++i)
        plcWriteBit(quint16(w->bitBase + r.address - w->start + i), r.bit(i));
    return b.written(r);
}

// As with coils, nothing is written unless the whole range passes. In a packed window each word
// sets 16 device bits.
int answerWriteRegisters(ReplyBuilder &b, const ModbusRequest &r)
{
    const RegisterWindow *w = registerWindow(Write, r.address, r.quantity);
    if (!w || !slaveRegistersAccessible(b.accessMode, *w, r.address, r.quantity))
        return b.exception(Exception::IllegalDataAddress);
    for (int i = 0; i < r.quantity; ++i)
        writeRegister(*w, r.address + i, r.word(i));
    return b.written(r);
}

// The write stands even when the read part is then refused.
int answerReadWrite(ReplyBuilder &b, const ModbusRequest &r)
{
    // Both windows and the access to the write range are checked before anything is written; the
    // access to the read range is checked after the write.
    const RegisterWindow *rw = registerWindow(Read23, r.address, r.quantity);
    const RegisterWindow *ww = registerWindow(Write, r.writeAddress, r.writeQuantity);
    if (!rw || !ww || !slaveRegistersAccessible(b.accessMode, *ww, r.writeAddress, r.writeQuantity))
        return b.exception(Exception::IllegalDataAddress);
    // The write comes before the read, so a register that lies in both ranges is returned with its
    // new value.
    for (int i = 0; i < r.writeQuantity; ++i)
        writeRegister(*ww, r.writeAddress + i, r.word(i));
    if (!slaveRegistersAccessible(b.accessMode, *rw, r.address, r.quantity))
        return b.exception(Exception::IllegalDataAddress);
    return b.registers(r, *rw);
}

// A request that did not decode is answered with the exception the decoder chose, before its
// fields are used.
int serve(ReplyBuilder &b, const ModbusRequest &r)
{
    if (!r.ok())
        return b.exception(r.exception());
    switch (Function(r.function)) {
    case Function::ReadCoils:
    case Function::ReadDiscreteInputs: return answerReadBits(b, r);
    case Function::ReadHoldingRegisters:
    case Function::ReadInputRegisters: return answerReadRegisters(b, r);
    case Function::WriteSingleCoil: return answerWriteCoil(b, r);
    case Function::WriteSingleRegister: return answerWriteRegister(b, r);
    case Function::WriteMultipleCoils: return answerWriteCoils(b, r);
    case Function::WriteMultipleRegisters: return answerWriteRegisters(b, r);
    case Function::ReadWriteMultipleRegisters: return answerReadWrite(b, r);
    default: return b.exception(Exception::IllegalFunction);
    }
}

} // namespace

// Affects the calling thread alone. The pointer is kept, not owned, so the table must live until
// the caller sets null again after the request.
void setCurrentAccessTable(const VmContext *firmware)
{
    t_accessTable = firmware;
}

// Returns the length of the reply, 0 when nothing is to be sent, or -1 with errno set. The thread
// must already be bound to the PLC, and reply must have room for the longest answer, as no size is
// passed.
int plcModbusProcessRequest(ModbusContext *ctx, const quint8 *request, int length, quint32 accessMode,
                            quint8 *reply)
{
    if (!ctx || !request || !reply) {
        errno = ModbusError::InvalidArgument;
        return -1;
    }
    const int h = mb_header_length(ctx);
    const bool serial = mb_backend_kind(ctx) == 0;
    const int checksum = serial ? ModbusWire::kRtuChecksumSize : 0;
    // A frame needs at least its header, a function code and, on a serial line, the checksum.
    // Shorter ones are dropped unanswered, since even an exception reply reads request[h].
    if (length < h + 1 + checksum)
        return 0;
    ReplyBuilder b{ctx, request, reply, h, accessMode};
    const int n = serve(b, ModbusRequest::decode(request + h, size_t(length - checksum - h)));
    // Slave address 0 is the serial broadcast: the writes must take effect, but no slave may
    // answer. That is why the test follows serve.
    if (serial && request[0] == 0)
        return 0;
    return n;
}

// Results of 0 and -1 are passed on without sending; otherwise the result is that of
// mb_send_frame.
int plcModbusSerialReply(ModbusContext *ctx, const quint8 *request, int length, quint32 accessMode)
{
    quint8 reply[ModbusWire::kMaxTcpAdu];
    const int n = plcModbusProcessRequest(ctx, request, length, accessMode, reply);
    if (n <= 0)
        return n;
    return mb_send_frame(ctx, reply, n);
}

// Builds the reply but leaves the sending to the caller, who owns the socket. The reply buffer
// must hold kMaxTcpAdu bytes and is touched only on success.
int plcModbusTcpReply(ModbusContext *ctx, const quint8 *request, int length, quint32 accessMode, quint8 *reply)
{
    // The few spare bytes let a reply slightly over the limit be built and then rejected below,
    // before it reaches the caller's smaller buffer.
    quint8 scratch[ModbusWire::kMaxTcpAdu + 8];
    const int n = plcModbusProcessRequest(ctx, request, length, accessMode, scratch);
    if (n <= 0)
        return n;
    if (n > ModbusWire::kMaxTcpAdu) {
        errno = ModbusError::InvalidArgument;
        return -1;
    }
    std::memcpy(reply, scratch, size_t(n));
    // The length field of the header can be filled in only now that the reply's size is known. It
    // must precede the trace, which shows the frame as sent.
    mb_finish_tcp_length(reply, n);
    traceFrame(ctx, 1, 0, request, length);
    traceFrame(ctx, 0, 0, reply, n);
    return n;
}

namespace PLC_MODULE {

namespace {

// The one TCP slave of the process.
QThread *g_workerThread = nullptr;
// Lives on g_workerThread. The two pointers are set together and cleared together.
ModbusTcpSlaveWorker *g_worker = nullptr;
// Guards the two pointers above and g_displaced. It is not held while a worker is being stopped.
QMutex g_workerMutex;
// The slaves another PLC took the server over from, the latest last: when the one serving stops, the latest of
// them serves again.
QList<plc_modbusTcpSlave *> g_displaced;

// The shared start of both loadConfig methods. An empty name, a file that fails verification or an
// absent root element gives false without a message here; a document that fails to load is logged.
bool loadSection(const char *sectionName, const char *rootName, const char *failure, bool toDiagnosis,
                 ConfigXmlDocument *document, const ConfigXmlElement **root)
{
    if (!sectionName || !*sectionName || !verifyStoredFile(sectionName, nullptr))
        return false;
    (void)configXmlLoadDocument(document, sectionName);
    if (document->resultCode() != 0) {
        qCritical("%s", failure);
        if (toDiagnosis)
            diagnosisLog("%s", failure);
        return false;
    }
    *root = document->rootElement(rootName);
    // The root belongs to the document, so the caller must keep the document as long as it reads
    // attributes.
    return *root != nullptr;
}

} // namespace

// Besides stopping a server of its own, destroy takes this object out of g_displaced, which holds
// plain pointers.
plc_modbusTcpSlave::~plc_modbusTcpSlave()
{
    destroy();
}

// True means the section was read, not that the server is up: the worker starts listening later on
// its own thread and reports a failure through the status bit.
bool plc_modbusTcpSlave::loadConfig(const char *sectionName)
{
    ConfigXmlDocument document;
    const ConfigXmlElement *root = nullptr;
    if (!loadSection(sectionName, "MTSlave", "Failed to open Modbus TCP config file\n", false, &document, &root))
        return false;
    qInfo("Start parsing Modbus TCP file\n");
    const int port = int(root->uintAttribute("Port", 502));
    m_access = root->uintAttribute("Access", 0);
    m_clientTimeout = int(root->uintAttribute("Timeout", 1000));
    // The worker reads access mode and timeout from its owner as it runs, so changing them keeps
    // clients connected. A new port, or a slave that is not listening, needs a new worker, and
    // destroy(true) stops the present one even if another PLC owns it.
    if (port != m_port || !m_listening.load()) {
        destroy(true);
        m_port = port;
        startWorker();
    }
    return true;
}

// Does nothing while a worker exists, so a running one has to be destroyed first.
void plc_modbusTcpSlave::startWorker()
{
    QMutexLocker lock(&g_workerMutex);
    if (g_workerThread)
        return;
    g_workerThread = new QThread;
    g_workerThread->setObjectName(QStringLiteral("ModbusTcpSlave"));
    g_worker = new ModbusTcpSlaveWorker(this);
    // Must happen before the thread starts: start then runs on the worker's thread, and the
    // server, timer and sockets it creates belong there.
    g_worker->moveToThread(g_workerThread);
    QObject::connect(g_workerThread, &QThread::started, g_worker, &ModbusTcpSlaveWorker::start);
    // The worker is deleted when its thread finishes, so destroy does not delete it itself.
    QObject::connect(g_workerThread, &QThread::finished, g_worker, &QObject::deleteLater);
    g_workerThread->start(QThread::InheritPriority);
}

// Without takeOver a slave can stop only the server it owns; with it, whichever server is running.
// The caller of a takeover is expected to start its own worker afterwards.
void plc_modbusTcpSlave::destroy(bool takeOver)
{
    QThread *thread = nullptr;
    ModbusTcpSlaveWorker *worker = nullptr;
    {
        // The pointers are taken and cleared under the lock, so a second caller finds nothing to
        // stop and setMonitor no longer reaches this worker. The lock is released before the wait,
        // which could otherwise hold up other PLCs for seconds.
        QMutexLocker lock(&g_workerMutex);
        g_displaced.removeAll(this);
        if (!g_workerThread || (!takeOver && g_worker && g_worker->owner() != this))
            return;
        thread = g_workerThread;
        worker = g_worker;
        g_workerThread = nullptr;
        g_worker = nullptr;
    }
    // Has to be read now, because the worker is deleted once its thread ends.
    plc_modbusTcpSlave *owner = worker ? worker->owner() : nullptr;
    if (worker) {
        // Timer and sockets must be torn down on their own thread. A blocking call queued to the
        // current thread would wait for itself, hence the direct call in that case.
        if (QThread::currentThread() == thread)
            worker->stop();
        else if (!QMetaObject::invokeMethod(worker, "stop", Qt::BlockingQueuedConnection))
            qCritical("Modbus TCP Slave: failed to invoke stop on worker thread\n");
    }
    thread->quit();
    if (!thread->wait(5000))
        qCritical("Modbus TCP Slave: worker thread did not finish in time\n");
    delete thread;
    // The server another PLC ran is gone: that PLC shows it and says why.
    if (owner && owner != this) {
        {
            QMutexLocker lock(&g_workerMutex);
            g_displaced.append(owner);
        }
        // Has to follow the worker's stop, which clears this same bit.
        moduleWriteBit(owner->m_binding, kTcpSlaveStatusBit, true);
        ModuleScope scope(owner->m_binding);
        diagnosisLog("Modbus TCP Slave: port %d stopped, another PLC took over the Modbus TCP slave\n",
                     owner->m_port);
    }
    // In a takeover the caller needs the free place for its own worker, so a displaced slave must
    // not start here.
    if (!takeOver)
        resumeDisplaced();
}

// If B took over from A and then C from B, the list is A, B: when C stops, B serves again, and
// when B stops, A does. Nothing happens while a worker runs or when nobody is waiting.
void plc_modbusTcpSlave::resumeDisplaced()
{
    plc_modbusTcpSlave *previous = nullptr;
    {
        QMutexLocker lock(&g_workerMutex);
        if (g_workerThread || g_displaced.isEmpty())
            return;
        previous = g_displaced.takeLast();
    }
    {
        ModuleScope scope(previous->m_binding);
        diagnosisLog("Modbus TCP Slave: port %d serves again, the PLC that had taken the Modbus TCP slave over "
                     "stopped its own\n",
                     previous->m_port);
    }
    // Called without the lock, because startWorker takes the same non-recursive mutex and would
    // block forever.
    previous->startWorker();
}

// Looks at the lowest bit alone, so a state of 2 switches monitoring off. The value is also kept
// for a worker started later.
void plc_modbusTcpSlave::setMonitor(int state)
{
    m_monitor = state & 1;
    qInfo("Modbus TCP Slave Monitor State Change %d\n", m_monitor.load());
    QMutexLocker lock(&g_workerMutex);
    // Queued, because the context is used on the worker's thread. The lock keeps destroy from
    // withdrawing the worker in between.
    if (g_worker && g_worker->owner() == this)
        QMetaObject::invokeMethod(g_worker, "setDebug", Qt::QueuedConnection, Q_ARG(int, m_monitor.load()));
}

ModbusTcpSlaveWorker::~ModbusTcpSlaveWorker()
{
    mb_free(m_ctx);
}

// Runs on the worker's thread. After a failure the thread stays up without a listening server and
// m_listening stays false, so the next loadConfig builds a new worker.
void ModbusTcpSlaveWorker::start()
{
    const ModuleBinding &binding = m_owner->m_binding;
    // This context does no networking here: the connections are handled by QTcpServer, and the
    // context serves request processing and tracing.
    m_ctx = mb_new_tcp(nullptr, m_owner->m_port);
    if (!m_ctx) {
        qCritical("Modbus TCP Slave: Failed to create libmodbus context\n");
        moduleWriteBit(binding, kTcpSlaveStatusBit, true);
        return;
    }
    mb_set_monitor_type(m_ctx, ModbusMonitor::TcpSlave);
    mb_set_monitor(m_ctx, m_owner->m_monitor.load());
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &ModbusTcpSlaveWorker::onNewConnection);
    // The slave serves the PLC's memory to whoever connects: it keeps to the
    // simulator's own address, loopback unless the user chose another.
    const QHostAddress address = linkListenAddress();
    const QByteArray addressText = address.toString().toUtf8();
    if (!m_server->listen(address, quint16(m_owner->m_port))) {
        qCritical("Modbus TCP Slave: Unable to listen on %s port %d\n", addressText.constData(), m_owner->m_port);
        mb_free(m_ctx);
        m_ctx = nullptr;
        moduleWriteBit(binding, kTcpSlaveStatusBit, true);
        return;
    }
    if (!address.isLoopback())
        qWarning("Modbus TCP Slave listening on %s port %d: reachable from the network\n", addressText.constData(),
                 m_owner->m_port);
    qInfo("Modbus TCP Slave listening on %s port %d\n", addressText.constData(), m_owner->m_port);
    // The error bit goes before the slave says it listens, so that no one who sees it listening reads a stale error.
    moduleWriteBit(binding, kTcpSlaveStatusBit, false);
    m_owner->m_listening = true;
    // Idle clients are looked for every 100 ms, so one is dropped up to about that much later than
    // its timeout.
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &ModbusTcpSlaveWorker::checkTimeouts);
        m_timer->start(100);
    }
}

// Must run on the worker's thread; destroy sees to that. The members are reset, so the destructor
// does not free the context a second time.
void ModbusTcpSlaveWorker::stop()
{
    delete m_timer;
    m_timer = nullptr;
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    for (QTcpSocket *socket : m_lastActivity.keys()) {
        // Comes before close, which would otherwise trigger onDisconnected and have it change the
        // maps and schedule the socket's deletion as well.
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }
    m_lastActivity.clear();
    m_buffers.clear();
    mb_free(m_ctx);
    m_ctx = nullptr;
    m_owner->m_listening = false;
    // An intended stop is not an error. For a slave that was displaced, destroy sets the bit again
    // afterwards.
    moduleWriteBit(m_owner->m_binding, kTcpSlaveStatusBit, false);
}

void ModbusTcpSlaveWorker::setDebug(int on)
{
    m_owner->m_monitor = on;
    if (m_ctx) {
        mb_set_monitor_type(m_ctx, ModbusMonitor::TcpSlave);
        mb_set_monitor(m_ctx, on);
    }
}

// A timeout of 0 lets idle clients stay. With 1000 and last activity at tick 5000, a client is
// kept at tick 6000 and dropped at the first check after it.
void ModbusTcpSlaveWorker::checkTimeouts()
{
    const int timeout = m_owner->m_clientTimeout;
    if (timeout == 0)
        return;
    const qint64 now = osGetTickMs();
    for (auto it = m_lastActivity.cbegin(); it != m_lastActivity.cend(); ++it) {
        if (now - it.value() > timeout) {
            qInfo("Modbus TCP Slave: Client timeout %s\n", qPrintable(it.key()->peerAddress().toString()));
            // Queued, because disconnecting can emit disconnected at once, and onDisconnected
            // would remove the entry from the map this loop is walking.
            QMetaObject::invokeMethod(it.key(), "disconnectFromHost", Qt::QueuedConnection);
        }
    }
}

void ModbusTcpSlaveWorker::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        // The simulated PLC's memory is the developer's: another account of this machine reads and writes none
        // of it, as it commands no instance. A master on another host is the user's choice of listen address.
        const PeerAccount peer = PeerAccount::ofConnection(socket->peerAddress(), socket->peerPort(),
                                                           socket->localAddress(), socket->localPort());
        if (peer.kind == PeerAccount::OtherAccount) {
            qWarning("Modbus TCP Slave: connection from %s:%d refused: %s is not the simulator's account\n",
                     qPrintable(socket->peerAddress().toString()), int(socket->peerPort()), qPrintable(peer.text()));
            // No signals are connected and no map entries exist yet, so the refused socket needs
            // no further cleanup.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_lastActivity.insert(socket, osGetTickMs());
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, &ModbusTcpSlaveWorker::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, &ModbusTcpSlaveWorker::onDisconnected);
        qInfo("Modbus TCP Slave: New connection from %s\n", qPrintable(socket->peerAddress().toString()));
    }
}

void ModbusTcpSlaveWorker::onReadyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!m_ctx || !socket)
        return;
    // Any arriving bytes count as activity, even part of a frame.
    m_lastActivity[socket] = osGetTickMs();
    processClientData(socket);
}

// TCP delivers a stream, not frames: the bytes are gathered per socket and whole frames are cut
// off the front. If 17 bytes arrive and the first frame has 12, it is answered and 5 bytes wait
// for the next readyRead.
void ModbusTcpSlaveWorker::processClientData(QTcpSocket *socket)
{
    if (!socket || !m_buffers.contains(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    for (;;) {
        // Eight bytes are the seven of the MBAP header and the function code, the least a request
        // can have.
        if (buffer.size() < 8)
            return;
        const MbapHeader header = MbapHeader::read(reinterpret_cast<const quint8 *>(buffer.constData()));
        const ModbusWire::MbapCheck check = header.check();
        if (check != ModbusWire::MbapCheck::Ok) {
            const QString peer = socket->peerAddress().toString();
            if (check == ModbusWire::MbapCheck::BadProtocol)
                qInfo("Modbus TCP Slave: Invalid protocol id %d from %s\n", header.protocol, qPrintable(peer));
            else
                qInfo("Modbus TCP Slave: Invalid frame length %d from %s\n", int(header.frameSize()), qPrintable(peer));
            // With a bad header the start of the next frame is unknown, so everything gathered is
            // dropped. The connection stays open.
            buffer.clear();
            return;
        }
        const int size = int(header.frameSize());
        if (buffer.size() < size)
            return;
        const QByteArray frame = buffer.left(size);
        buffer.remove(0, size);
        quint8 reply[ModbusWire::kMaxTcpAdu];
        int n;
        {
            // Binding and access table cover just this one request; the table is reset to null
            // before the scope ends.
            ModuleScope scope(m_owner->m_binding);
            setCurrentAccessTable(m_owner->m_binding.firmware);
            n = plcModbusTcpReply(m_ctx, reinterpret_cast<const quint8 *>(frame.constData()), frame.size(),
                                  m_owner->m_access, reply);
            setCurrentAccessTable(nullptr);
        }
        // A result of 0 or -1 sends nothing, so the client gets no answer to that frame.
        if (n > 0)
            socket->write(reinterpret_cast<const char *>(reply), n);
    }
}

void ModbusTcpSlaveWorker::onDisconnected()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    qInfo("Modbus TCP Slave: Client disconnected %s\n", qPrintable(socket->peerAddress().toString()));
    // Removed from both maps before the deletion, so that checkTimeouts and stop do not meet a
    // deleted socket.
    m_lastActivity.remove(socket);
    m_buffers.remove(socket);
    socket->deleteLater();
}

// ---- serial slave ----------------------------------------------------------

bool plc_modbusRtuSlave::loadConfig(const char *sectionName)
{
    ConfigXmlDocument document;
    const ConfigXmlElement *root = nullptr;
    if (!loadSection(sectionName, "MBSlave", "Failed to open Modbus MB config file\n", true, &document, &root))
        return false;
    qInfo("Start parsing Modbus MB file\n");
    const QByteArray port = root->attribute("Port", "com1");
    const quint8 id = quint8(root->uintAttribute("ID", 0));
    // PLC_ModbusTranMode takes precedence over TranMode; 1 selects ASCII, anything else RTU.
    const bool ascii = root->uintAttribute("PLC_ModbusTranMode", root->uintAttribute("TranMode", 0)) == 1;
    m_access = root->uintAttribute("Access", 0);
    const int timeout = int(root->uintAttribute("Timeout", root->uintAttribute("TIMEOUT", 100)));
    // Without either attribute the timeout is 100 ms, but an explicit 0 or negative value becomes
    // 200.
    m_timeout = timeout <= 0 ? 200 : timeout;
    // Port, slave id and mode are read only when the task starts, so a change stops it and
    // applyPortMapping starts a new one. A new timeout alone goes to the open context, split into
    // seconds and microseconds: 1500 ms become 1 and 500000.
    if (m_task && (port != m_portName || id != m_slaveId || ascii != m_ascii))
        stop();
    else if (m_ctx)
        (void)mb_set_indication_timeout(m_ctx, m_timeout / 1000, unsigned(m_timeout % 1000) * 1000);
    // Cleared first and filled to one byte less than its size, so the name ends in a zero even
    // when it is cut.
    std::memset(m_portName, 0, sizeof m_portName);
    std::strncpy(m_portName, port.constData(), sizeof m_portName - 1);
    m_slaveId = id;
    m_ascii = ascii;
    applyPortMapping();
    return true;
}

// Also false once a stop is requested or the thread has left its loop, since both set m_stop.
bool plc_modbusRtuSlave::taskRunning() const
{
    return m_task && osTaskIsRunning(m_task) && !m_stop.load();
}

void plc_modbusRtuSlave::writeStatus(bool failed)
{
    moduleWriteBit(m_binding, kRtuSlaveStatusBit, failed);
}

// Brings the task in line with the port mapping: it starts one when the port is mapped and none
// runs, and stops the running one when the mapping is gone. A port that is not mapped sets the
// error bit.
void plc_modbusRtuSlave::applyPortMapping()
{
    char path[64] = {};
    bool mapped = false;
    if (m_portName[0]) {
        ModuleScope scope(m_binding);
        mapped = resolveComPort(m_portName, path, sizeof path) == 0;
    }
    const char *shown = m_portName[0] ? m_portName : "(empty)";
    if (taskRunning()) {
        if (mapped)
            return;
        stop();
        m_devicePath[0] = 0;
        qWarning("Modbus RTU Slave: %s not mapped to a Windows COM, thread not created\n", shown);
        // Has to come after stop, which clears the error bit.
        writeStatus(true);
        return;
    }
    // The task has ended by itself or was asked to stop; its handle must be released before a new
    // task replaces it.
    if (m_task) {
        osTaskDelete(m_task);
        m_task = nullptr;
    }
    if (!mapped) {
        qWarning("Modbus RTU Slave: %s not mapped to a Windows COM, thread not created\n", shown);
        writeStatus(true);
        return;
    }
    // Path and stop flag must be set before the task is created, because the task reads both. A
    // stop flag left over from the last run would end the loop at once.
    std::memcpy(m_devicePath, path, sizeof m_devicePath);
    m_stop = false;
    m_task = osTaskCreate("Modbus MB Slave", 3, 0, &plc_modbusRtuSlave::rtuSlaveThread, this);
    if (!m_task) {
        qCritical("PLC Modbus Failed to create thread");
        writeStatus(true);
    }
}

// The task's entry, with the slave object as its argument; the object has to outlive the task. A
// failure during setup sets the error bit and ends the task.
void plc_modbusRtuSlave::rtuSlaveThread(void *argument)
{
    auto *self = static_cast<plc_modbusRtuSlave *>(argument);
    if (!self->m_devicePath[0]) {
        qWarning("Modbus RTU Slave: %s has no mapped Windows COM, skip thread\n", self->m_portName);
        self->writeStatus(true);
        return;
    }
    ModbusContext *ctx = mb_new_serial(self->m_devicePath, 9600, 'N', 8, 1);
    if (!ctx) {
        qCritical("Failed to create Modbus RTU slave");
        self->writeStatus(true);
        return;
    }
    // Collects failures of the setup, so that one place below reports them and releases the
    // context.
    bool ok = true;
    if (mb_set_ascii_mode(ctx, self->m_ascii ? 1 : 0) != 0) {
        qCritical("Failed to set Modbus serial mode");
        ok = false;
    }
    (void)mb_set_slave(ctx, self->m_slaveId);
    mb_set_monitor_type(ctx, ModbusMonitor::RtuSlave);
    mb_set_monitor(ctx, self->m_monitor.load());
    (void)mb_set_indication_timeout(ctx, self->m_timeout / 1000, unsigned(self->m_timeout % 1000) * 1000);
    if (ok && mb_connect(ctx) != 0) {
        qCritical("Failed to connect to serial %s (%s)\n", self->m_portName, self->m_devicePath);
        ok = false;
    }
    if (!ok) {
        self->writeStatus(true);
        mb_close(ctx);
        mb_free(ctx);
        return;
    }
    // Published once the line is open, so that loadConfig can change the timeout on it.
    self->m_ctx = ctx;
    self->writeStatus(false);
    quint8 request[ModbusWire::kMaxTcpAdu];
    while (!self->m_stop.load() && !osTaskStopRequested()) {
        // Read anew on each pass, which is how setMonitor reaches a running task.
        mb_set_monitor(ctx, self->m_monitor.load());
        int n;
        {
            ModuleScope scope(self->m_binding);
            setCurrentAccessTable(self->m_binding.firmware);
            n = mb_receive_request(ctx, request);
            if (n > 0)
                (void)plcModbusSerialReply(ctx, request, n, self->m_access);
            setCurrentAccessTable(nullptr);
        }
        // A short pause after a failed receive keeps a line that fails at once from occupying a
        // whole processor core.
        if (n < 0)
            osMsleep(1);
    }
    // Withdrawn before the context is closed and freed, because loadConfig tests m_ctx before it
    // sets a timeout.
    self->m_ctx = nullptr;
    mb_close(ctx);
    mb_free(ctx);
    // Makes taskRunning false, so the next applyPortMapping releases the handle and starts a new
    // task.
    self->m_stop = true;
    qInfo("Modbus MB Server Exit\n");
}

// The flag is raised before the task is deleted, so the loop can end. The error bit is cleared
// even if no task existed, so a caller that wants to report an error sets it afterwards.
void plc_modbusRtuSlave::stop()
{
    if (m_task) {
        m_stop = true;
        osTaskDelete(m_task);
        m_task = nullptr;
    }
    m_ctx = nullptr;
    writeStatus(false);
}

// Just stores the lowest bit; the receive loop applies it on its next pass, or the next task when
// it starts.
void plc_modbusRtuSlave::setMonitor(int state)
{
    m_monitor = state & 1;
    if (m_ctx)
        qInfo("Modbus RTU Slave Monitor State Change %d\n", m_monitor.load());
}

} // namespace PLC_MODULE
