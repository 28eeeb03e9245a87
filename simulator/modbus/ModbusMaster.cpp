/*
 * Polls Modbus slaves for a simulated PLC over serial (RTU or ASCII) and TCP lines. Loading a
 * section turns its config elements into slots, each one request with a trigger and buffers,
 * grouped by serial port or by IP and port. A port entry has one context, one lock and one poll
 * thread, which starts paused and polls while the PLC is in RUN. In a round the thread asks
 * isTriggered and passes due slots to executeSlot, whose results reach the firmware through the
 * slot's buffers and status word. The port lock guards a round's slot list, the slot's data lock
 * its buffers.
 */
#include "ModbusMaster.h"

#include <firmware/ConfigXmlDocument.h>
#include <firmware/MessageStore.h>
#include <firmware/ModuleImage.h>
#include <firmware/OSThreadWrapper.h>
#include <firmware/OperandText.h>
#include <firmware/StoredFiles.h>
#include <shell/ComPortMap.h>
#include <shell/ModbusTrace.h>
#include <vm/core/PlcInstanceContext.h>
#include <vm/core/VmContext.h>

#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>

using ModbusWire::Function;

namespace PLC_MODULE {

namespace {

constexpr quint16 kRtuMasterStatusBit = Device::sm(80);
constexpr quint16 kTcpMasterStatusBit = Device::sm(82);
constexpr int kStopWaitMs = 5000;

bool plcRunning(const ModuleBinding &binding)
{
    return binding.firmware && binding.firmware->state == PlcRun;
}

void writeStatusBit(const ModuleBinding &binding, quint16 bit, bool on)
{
    if (binding.firmware)
        moduleWriteBit(binding, bit, on);
}

// State i comes from bit i % 16 of word i / 16, lowest bit first: state 17 is bit 1 of word 1.
// QVector::value gives 0 past the end, so a count larger than the words hold yields zeros.
QVector<quint8> unpackBits(const QVector<quint16> &words, int count)
{
    QVector<quint8> states(count);
    for (int i = 0; i < count; ++i)
        states[i] = quint8((words.value(i / 16) >> (i % 16)) & 1);
    return states;
}

// Inverse of unpackBits. The words are cleared first because set bits are only ORed in, and states
// with no word left to hold them are dropped. States 0 and 17 set give 0x0001 and 0x0002.
void packBits(const quint8 *states, int count, QVector<quint16> &words)
{
    words.fill(0);
    for (int i = 0; i < count && i / 16 < words.size(); ++i) {
        if (states[i])
            words[i / 16] |= quint16(1u << (i % 16));
    }
}

quint16 swapped(quint16 v)
{
    return quint16((v << 8) | (v >> 8));
}

// Reads the slot attributes shared by both masters.
SlotPtr readSlot(const ConfigXmlElement *config, const ModuleBinding &binding, const char *timeoutName,
                 const char *timeoutFallback)
{
    auto slot = std::make_shared<modbussolt>();
    slot->slotNumber = quint8(config->uintAttribute("SLOT", 0));
    slot->slaveId = quint8(config->uintAttribute("ID", 0));
    slot->swap = int(config->uintAttribute("SWAP", 0));
    // Each master passes its own attribute name first and the other's spelling as fallback; with
    // neither present the timeout is 300 ms.
    slot->timeout = int(config->uintAttribute(timeoutName, config->uintAttribute(timeoutFallback, 300)));
    slot->functionCode = quint8(config->uintAttribute("FUN_CODE", 0));
    slot->triggerMode = int(config->uintAttribute("TRIG_MODE", 0));
    slot->startAddress = quint16(config->uintAttribute("REG", 0));
    slot->quantity = quint16(config->uintAttribute("QUANTITY", 0));
    const char *condition = config->attribute("TRIG_COND");
    if (slot->triggerMode == 0) {
        // Mode 0 reads TRIG_COND as a period in milliseconds; modes 1 to 3 read the same attribute
        // as a bit operand and fall back to mode 0 when it is empty.
        slot->triggerPeriod = int(config->uintAttribute("TRIG_COND", 350));
    } else if (slot->triggerMode >= 1 && slot->triggerMode <= 3) {
        if (!condition || !*condition) {
            slot->triggerMode = 0;
            slot->triggerPeriod = 350;
        } else {
            slot->triggerBit = parseBitOperandText(condition);
        }
    }
    // No word device lies at offset 0: a text that names none gets no status word
    // instead of one written over the step bits.
    const char *status = config->attribute("STE");
    if (status && *status && binding.memory) {
        const quint16 offset = parseWordOperandText(status);
        if (offset)
            slot->statusOffset = offset;
        else
            qWarning("Modbus slot %d: status word %s is no word device, no status written\n", slot->slotNumber,
                     status);
    }
    return slot;
}

// Registers the slot's data with the firmware; false drops the slot (no MAP).
bool bindSlotData(const ConfigXmlElement *config, const ModuleBinding &binding, modbussolt &slot)
{
    const char *map = config->attribute("MAP");
    if (!map || !*map)
        return false;
    if (!parseWordOperandText(map)) {
        qWarning("Modbus slot %d: MAP %s is no word device, slot dropped\n", slot.slotNumber, map);
        return false;
    }
    slot.dataLock = osMutexCreate();
    // The firmware's image gets the slot's own mutex, so that firmware access and the poll
    // thread's copies can exclude each other.
    if (ModuleImage *image = linkModbusSlotImage(binding.firmware, map, slot.buffers))
        image->mutex = slot.dataLock;
    return true;
}

// Drops every port's slots and reads the section; its root, or none.
template <typename Port>
bool loadMasterSection(const QList<std::shared_ptr<Port>> &ports, const char *sectionName, const char *rootName,
                       const char *kind, ConfigXmlDocument *document, const ConfigXmlElement **root)
{
    // Slots go before the section is even checked, so a missing or unreadable one leaves the
    // existing ports with empty lists. Entries and threads survive this step and can be reused by
    // a reload.
    for (const auto &port : ports)
        port->clearSlots();
    if (!sectionName || !*sectionName || !verifyStoredFile(sectionName, nullptr))
        return false;
    (void)configXmlLoadDocument(document, sectionName);
    if (document->resultCode() != 0) {
        qCritical("Failed to open Modbus %s config file\n", kind);
        diagnosisLog("Failed to open Modbus %s config file\n", kind);
        return false;
    }
    qInfo("Start parsing Modbus %s file\n", kind);
    *root = document->rootElement(rootName);
    return *root != nullptr;
}

// Waits for a poll thread to leave its loop; false when it does not within 5 s.
bool waitForExit(modbusPortEntry &port)
{
    // stop is set before paused is cleared, so a thread leaving the pause loop already sees the
    // stop request and does not begin another round.
    port.stop = true;
    port.paused = false;
    for (int waited = 0; waited < kStopWaitMs && !port.exited.load(); waited += 10)
        osMsleep(10);
    return port.exited.load();
}

// Sleeps while the port is paused; false once it is to stop or has no context.
bool awaitCycle(modbusPortEntry &port)
{
    while (port.paused.load() && !port.stop.load())
        osMsleep(10);
    return !port.stop.load() && port.ctx;
}

// Readies a port with a fresh context for its poll thread and starts it, paused.
bool launchPollThread(modbusPortEntry &port, const char *name, OsTaskFunction entry, const ModuleBinding &binding)
{
    // The flags are reset before osTaskCreate because the new thread reads stop and paused at
    // once, and a stale exited would make threadAlive deny it. The task receives the address of
    // the entry itself, so the entry has to outlive the thread; for that reason ports whose thread
    // does not exit stay in the list.
    port.connected = false;
    port.exited = false;
    if (!port.lock)
        port.lock = osMutexCreate();
    port.stop = false;
    port.paused = true;
    port.binding = binding;
    port.task = osTaskCreate(name, 3, 0, entry, &port);
    if (port.task)
        return true;
    qCritical("PLC Modbus Failed to create thread");
    return false;
}

// Call only once the poll thread is no longer alive, since the context it used is closed and freed
// here. The lock and the slot list stay, which lets an RTU port start again with the same slots.
void releasePortThread(modbusPortEntry &port)
{
    // The reads of a line no longer watched have no verdict.
    for (const SlotPtr &slot : port.slotList)
        slot->readHeld = false;
    if (port.task)
        osTaskDelete(port.task);
    port.task = nullptr;
    port.exited = false;
    mb_close(port.ctx);
    mb_free(port.ctx);
    port.ctx = nullptr;
    port.connected = false;
}

// The slots of a port as the PLC enters RUN: fresh trigger times and failure
// counts, and the once-per-RUN slots executed.
void runAtRunEntry(modbusPortEntry &port, const ModuleBinding &binding)
{
    ModuleScope scope(binding);
    OsMutexLocker guard(port.lock);
    for (const SlotPtr &slot : port.slotList) {
        // Zero makes periodic slots due in the first round, provided the tick count has passed
        // their period. triggerState is left alone, so the edge modes carry the bit state they
        // last saw into the new run.
        slot->lastTriggerTime = 0;
        slot->failureCount = 0;
        if (slot->triggerMode == 5)
            (void)executeSlot(port.ctx, *slot);
    }
    settleSlots(port.ctx, port.slotList, true);
}

// The PLC left RUN: every port pauses after its once-per-stop slots ran.
template <typename Port>
void pauseAndRunStopSlots(const QList<std::shared_ptr<Port>> &ports, const ModuleBinding &binding)
{
    for (const auto &port : ports) {
        if (!port->lock || !port->task)
            continue;
        // paused is set before the lock is taken: a round in progress finishes under the lock, and
        // the mode 6 requests run after it instead of mixing with it.
        port->paused = true;
        ModuleScope scope(binding);
        OsMutexLocker guard(port->lock);
        for (const SlotPtr &slot : port->slotList) {
            if (port->ctx && slot->triggerMode == 6)
                (void)executeSlot(port->ctx, *slot);
        }
        settleSlots(port->ctx, port->slotList, true);
    }
}

template <typename Port>
void applyMonitor(const QList<std::shared_ptr<Port>> &ports, int type, int flag)
{
    for (const auto &port : ports) {
        mb_set_monitor_type(port->ctx, type);
        mb_set_monitor(port->ctx, flag);
    }
}

} // namespace

// ---- slots -------------------------------------------------------------------

modbussolt::~modbussolt()
{
    osMutexDelete(dataLock);
}

// Sizes the slot's arrays and publishes their raw pointers in buffers; on false both loaders drop
// the slot. The arrays must not be resized afterwards, or those pointers would dangle. Bit
// functions need one word per 16 states: 17 states give (17 + 15) / 16 = 2 words. Counts stop at
// 255 to fit quint8, and a quantity of 0 is refused.
bool modbussolt::sizeBuffers()
{
    const int q = quantity;
    const int bitWords = (q + 15) / 16;
    switch (functionCode) {
    case 1:
    case 2: readWords = quint8(qMin(bitWords, 255)); writeWords = 0; break;
    case 3:
    case 4: readWords = quint8(qMin(q, 255)); writeWords = 0; break;
    case 5:
    case 15: readWords = 0; writeWords = quint8(qMin(bitWords, 255)); break;
    case 6:
    case 16: readWords = 0; writeWords = quint8(qMin(q, 255)); break;
    // Code 0 gets buffers both ways and so loads as a slot, but executeSlot has no request for it
    // and fails it as an illegal function.
    case 0: readWords = writeWords = quint8(qMin(q, 255)); break;
    default: return false;
    }
    if (q == 0)
        return false;
    readBuffer.fill(0, readWords);
    writeBuffer.fill(0, writeWords);
    previousWrite.fill(0, writeWords);
    buffers->readCount = readWords;
    buffers->writeCount = writeWords;
    buffers->readBuffer = readWords ? readBuffer.data() : nullptr;
    buffers->writeBuffer = writeWords ? writeBuffer.data() : nullptr;
    return true;
}

// Asking has side effects: modes 0, 2 and 3 record that they fired, so a caller that gets true has
// to execute the slot or the event is lost. Modes 5 and 6 fall to the default, because the
// handlers for entering and leaving RUN execute them.
bool modbussolt::isTriggered()
{
    const quint32 now = quint32(osGetTickMs());
    switch (triggerMode) {
    case 0:
        // Unsigned subtraction stays right when the 32-bit tick wraps: last 4294967196 and now 100
        // give 200 ms. The time is stored when the slot falls due, so a failed request also waits
        // a full period.
        if (now - lastTriggerTime < quint32(triggerPeriod))
            return false;
        lastTriggerTime = now;
        return true;
    case 1:
        return plcBitTest(triggerBit);
    case 2:
        // Rising edge: triggerState remembers that the bit was already seen set. Starting from
        // state 0, rounds reading 0, 1, 1, 0, 1 fire in the second and fifth.
        if (!plcBitTest(triggerBit)) {
            triggerState = 0;
            return false;
        }
        if (triggerState)
            return false;
        triggerState = 1;
        return true;
    case 3:
        // Falling edge: the bit has to be seen set before a clear one counts. Starting from state
        // 0, rounds reading 0, 1, 1, 0, 0 fire only in the fourth.
        if (plcBitTest(triggerBit)) {
            triggerState = 1;
            return false;
        }
        if (!triggerState)
            return false;
        triggerState = 0;
        return true;
    case 4: {
        if (writeBuffer.size() != previousWrite.size()) {
            qWarning("Modify trigger data size not equal\n");
            return false;
        }
        OsMutexLocker lock(dataLock);
        return writeBuffer != previousWrite;
    }
    default:
        return false;
    }
}

// The TCP poll thread uses this to pick the failures after which it closes the connection and
// opens a new one; after others it keeps the connection.
bool isConnectionError(int number)
{
    switch (number) {
    case 9:
    case 32:
    case ModbusError::ConnectionAborted:
    case ModbusError::ConnectionRefused:
    case ModbusError::ConnectionReset:
    case ModbusError::HostUnreachable:
    case ModbusError::NetworkDown:
    case ModbusError::NetworkReset:
    case ModbusError::NetworkUnreachable:
    case ModbusError::NotConnected:
    case ModbusError::TimedOut:
        return true;
    default:
        return false;
    }
}

// Brings an address to one spelling, so that addSlot can match entries with strcmp. Each group is
// cut to three characters and loses leading zeros but keeps its last one: 010 becomes 10 and 000
// becomes 0. A null text or a result over 15 characters is refused; 15 leaves room for the
// terminator in out, which is zeroed first.
bool normalizeIpText(const char *text, char out[16])
{
    std::memset(out, 0, 16);
    if (!text)
        return false;
    QByteArray result;
    for (const QByteArray &piece : QByteArray(text).split('.')) {
        QByteArray group = piece.left(3);
        while (group.size() > 1 && group.startsWith('0'))
            group.remove(0, 1);
        result += group + '.';
    }
    result.chop(1);
    if (result.size() > 15)
        return false;
    std::memcpy(out, result.constData(), size_t(result.size()));
    return true;
}

namespace {

void writeSlotStatus(const modbussolt &slot)
{
    if (slot.statusOffset >= 0)
        plcWriteU16(slot.statusOffset, quint16(slot.lastError));
}

// Copied into the slot's own array, which the firmware's image points at.
void fillReadBuffer(modbussolt &slot, const QVector<quint16> &words)
{
    OsMutexLocker lock(slot.dataLock);
    std::copy(words.constBegin(), words.constBegin() + qMin(words.size(), slot.readBuffer.size()),
              slot.readBuffer.begin());
}

// A read's values into the slot's data, or held for the line's verdict.
void takeRead(ModbusContext *ctx, modbussolt &slot, const QVector<quint16> &words)
{
    // Held values wait in heldRead until settleSlots gets a verdict, and the firmware goes on
    // seeing the previous data. executeSlot checks readHeld to postpone the success status as
    // well.
    if (mb_holds_readings(ctx)) {
        slot.heldRead = words;
        slot.readHeld = true;
        return;
    }
    fillReadBuffer(slot, words);
}

} // namespace

// Finishes reads that takeRead held back. One verdict covers the whole list: positive copies the
// held words to the firmware, negative discards them and reports BadData, and 0 means undecided,
// so they stay held for a later call. Without a context they are discarded. The callers hold the
// port lock, which keeps the list stable.
void settleSlots(ModbusContext *ctx, const QList<SlotPtr> &slotList, bool wait)
{
    if (std::none_of(slotList.begin(), slotList.end(), [](const SlotPtr &slot) { return slot->readHeld; }))
        return;
    const int verdict = ctx ? mb_settle_readings(ctx, wait) : -1;
    if (verdict == 0)
        return;
    for (const SlotPtr &slot : slotList) {
        if (!slot->readHeld)
            continue;
        slot->readHeld = false;
        if (verdict > 0)
            fillReadBuffer(*slot, slot->heldRead);
        slot->lastError = verdict > 0 ? 0 : ModbusError::BadData;
        writeSlotStatus(*slot);
    }
}

// Sends the slot's request and records the outcome; a null context returns -1 and leaves status,
// failure count and errno as they were. Callers hold the port lock, because the timeout, slave id
// and trace slot are set on the shared context and must still be in force when the request goes
// out.
int executeSlot(ModbusContext *ctx, modbussolt &slot)
{
    if (!ctx)
        return -1;
    // Splits milliseconds into seconds and microseconds: 1500 gives 1 and 500000. With 0 the
    // context keeps its current timeout, which another slot may have set.
    if (slot.timeout > 0)
        (void)mb_set_response_timeout(ctx, slot.timeout / 1000, unsigned(slot.timeout % 1000) * 1000);
    (void)mb_set_slave(ctx, slot.slaveId);
    mb_set_trace_slot(ctx, slot.slotNumber);
    const int q = slot.quantity;
    int result = -1;
    switch (Function(slot.functionCode)) {
    case Function::ReadCoils:
    case Function::ReadDiscreteInputs: {
        QVector<quint8> states(q);
        result = slot.functionCode == code(Function::ReadCoils)
                     ? mb_read_coils(ctx, slot.startAddress, q, states.data())
                     : mb_read_discrete_inputs(ctx, slot.startAddress, q, states.data());
        if (result >= 0) {
            QVector<quint16> words(slot.readBuffer.size());
            packBits(states.constData(), q, words);
            takeRead(ctx, slot, words);
        }
        break;
    }
    case Function::ReadHoldingRegisters:
    case Function::ReadInputRegisters: {
        QVector<quint16> values(q);
        result = slot.functionCode == code(Function::ReadHoldingRegisters)
                     ? mb_read_holding_registers(ctx, slot.startAddress, q, values.data())
                     : mb_read_input_registers(ctx, slot.startAddress, q, values.data());
        if (result >= 0) {
            QVector<quint16> words(slot.readBuffer.size());
            // The swap exchanges the two bytes within a register, 0x1234 becoming 0x3412, and
            // leaves the order of registers alone. Values beyond the buffer's size are dropped.
            for (int i = 0; i < q && i < words.size(); ++i)
                words[i] = slot.swap ? swapped(values[i]) : values[i];
            takeRead(ctx, slot, words);
        }
        break;
    }
    case Function::WriteSingleCoil: {
        bool on;
        {
            OsMutexLocker lock(slot.dataLock);
            // Only the low byte decides: 0x0001 writes on, 0x0100 writes off.
            on = !slot.writeBuffer.isEmpty() && (slot.writeBuffer[0] & 0xFF) != 0;
        }
        result = mb_write_coil(ctx, slot.startAddress, on ? 1 : 0);
        break;
    }
    case Function::WriteSingleRegister:
    case Function::WriteMultipleRegisters: {
        QVector<quint16> values;
        {
            // The data lock covers just the copy, so the transfer, which may last as long as the
            // response timeout, does not block the firmware. The byte swap below then changes the
            // copy and not the slot's own words.
            OsMutexLocker lock(slot.dataLock);
            values = slot.writeBuffer;
        }
        if (slot.swap) {
            for (quint16 &v : values)
                v = swapped(v);
        }
        result = slot.functionCode == code(Function::WriteSingleRegister)
                     ? mb_write_register(ctx, slot.startAddress, values.value(0))
                     : mb_write_registers(ctx, slot.startAddress, q, values.constData());
        break;
    }
    case Function::WriteMultipleCoils: {
        QVector<quint8> states;
        {
            OsMutexLocker lock(slot.dataLock);
            states = unpackBits(slot.writeBuffer, q);
        }
        result = mb_write_coils(ctx, slot.startAddress, q, states.constData());
        break;
    }
    default:
        // No command: the slot fails as a function the slave does not have.
        errno = ModbusError::Base + code(ModbusWire::Exception::IllegalFunction);
        break;
    }
    if (result != -1) {
        slot.failureCount = 0;
        errno = 0;
        // A held read has arrived but is not judged yet, so lastError and the status word wait for
        // settleSlots.
        if (slot.readHeld)
            return result;
        slot.lastError = 0;
        if (slot.triggerMode == 4 && slot.writeWords) {
            OsMutexLocker lock(slot.dataLock);
            slot.previousWrite = slot.writeBuffer;
        }
    } else {
        const int error = errno;
        // A request error reaches lastError only with the fifth failure in a row: four timeouts
        // followed by a success never show in the status word. The count stops at 5, so further
        // failures are still compared, but they are logged again only when the error changes.
        if (slot.failureCount < 5)
            ++slot.failureCount;
        if (slot.failureCount == 5 && error != slot.lastError) {
            slot.lastError = error;
            qInfo("Modbus Err Slot=%d, Err=%d, SlaveID=%d, FunCode=%d\n", slot.slotNumber, error, slot.slaveId,
                  slot.functionCode);
            diagnosisLog("Modbus Err Slot=%d, Err=%d, SlaveID=%d, FunCode=%d\n", slot.slotNumber, error,
                         slot.slaveId, slot.functionCode);
        }
        // Logging may have changed errno, and the TCP poll thread reads it right after the return.
        errno = error;
    }
    writeSlotStatus(slot);
    return result == -1 ? -1 : result;
}

bool modbusPortEntry::threadAlive() const
{
    // A task that has set exited no longer touches the entry, so it counts as dead and stopPort
    // may release it without waiting.
    return task && !exited.load() && osTaskIsRunning(task);
}

void modbusPortEntry::clearSlots()
{
    OsMutexLocker guard(lock);
    slotList.clear();
}

// ---- RTU master --------------------------------------------------------------

bool plc_modbusRtuMaster::loadConfig(const char *sectionName)
{
    ConfigXmlDocument document;
    const ConfigXmlElement *root = nullptr;
    if (!loadMasterSection(m_ports, sectionName, "modubus_MB", "MB", &document, &root))
        return false;
    for (const ConfigXmlElement *config = root->firstChild("config"); config; config = config->nextSibling("config")) {
        const char *com = config->attribute("COM_ID");
        if (!com)
            continue;
        SlotPtr slot = readSlot(config, m_binding, "TIME_OUT", "TIMEOUT");
        const char *format = config->attribute("FORMAT");
        // FORMAT wins if present; otherwise PLC_ModbusTranMode is used, then TranMode, then 0. A
        // nonzero number selects ASCII framing.
        slot->ascii = quint8(format ? config->uintAttribute("FORMAT", 0) != 0
                                    : config->uintAttribute("PLC_ModbusTranMode",
                                                            config->uintAttribute("TranMode", 0)) != 0);
        if (!slot->sizeBuffers() || !bindSlotData(config, m_binding, *slot))
            continue;
        addSlot(QByteArray(com), slot);
        qInfo("Modbus MB Config : com :%s slaveid: %d, funcode = %d,  regaddr =%d, regaddrnum =%d, format=%u, map: %s "
              ",statemap :%s \n",
              com, slot->slaveId, slot->functionCode, slot->startAddress, slot->quantity, unsigned(slot->ascii),
              config->attribute("MAP", ""), config->attribute("STE", ""));
    }
    // startPort sets the framing only when it creates a context, so a port whose configured mode
    // changed is stopped here and applyPortMapping builds it a new one.
    for (const auto &port : m_ports) {
        if (!port->slotList.isEmpty() && port->ctx && mb_get_ascii_mode(port->ctx) != port->ascii
            && !stopPort(*port))
            qCritical("Modbus MB %s mode switch: poll thread did not exit in %ums\n", port->portName,
                      unsigned(kStopWaitMs));
    }
    // Ports that got no slot from the new section are removed, but only after stopPort succeeded,
    // since the thread works on the raw entry. The lock is deleted after the thread is gone
    // because rounds take it.
    for (auto it = m_ports.begin(); it != m_ports.end();) {
        if ((*it)->slotList.isEmpty() && stopPort(**it)) {
            osMutexDelete((*it)->lock);
            (*it)->lock = nullptr;
            it = m_ports.erase(it);
        } else {
            ++it;
        }
    }
    applyPortMapping();
    return true;
}

void plc_modbusRtuMaster::addSlot(const QByteArray &portName, const SlotPtr &slot)
{
    for (const auto &port : m_ports) {
        if (portName != port->portName)
            continue;
        port->binding = m_binding;
        // A reload has emptied the list, so the first slot sets the port's framing; later slots
        // with another FORMAT are still added and use the port's mode.
        if (port->slotList.isEmpty())
            port->ascii = slot->ascii;
        else if (slot->ascii != port->ascii)
            qWarning("Modbus MB %s slot FORMAT mismatch (port=%u slot=%u), keep port mode\n", port->portName,
                     unsigned(port->ascii), unsigned(slot->ascii));
        OsMutexLocker guard(port->lock);
        port->slotList.append(slot);
        return;
    }
    auto port = std::make_shared<modbusMBsolt_t>();
    std::strncpy(port->portName, portName.constData(), sizeof port->portName - 1);
    port->ascii = slot->ascii;
    port->binding = m_binding;
    port->slotList.append(slot);
    m_ports.append(port);
}

// Brings the threads in line with the COM mapping: a mapped port without a live thread is started,
// an unmapped one with a live thread is stopped. It runs after loading and again on entering RUN,
// so a mapping that appeared in between is picked up. It only ever sets the status bit; clearing
// is left to the poll rounds and the state handlers.
void plc_modbusRtuMaster::applyPortMapping()
{
    bool failed = false;
    for (const auto &port : m_ports) {
        if (port->slotList.isEmpty())
            continue;
        char path[64] = {};
        bool mapped;
        {
            ModuleScope scope(m_binding);
            mapped = resolveComPort(port->portName, path, sizeof path) == 0;
        }
        if (!port->threadAlive()) {
            if (!stopPort(*port))
                continue;
            if (mapped) {
                // If the PLC is already in RUN, no state change has to follow that would connect
                // and resume the port, so both happen here.
                if (startPort(*port) && plcRunning(m_binding)) {
                    OsMutexLocker guard(port->lock);
                    if (mb_connect(port->ctx) != 0) {
                        qCritical("Modbus MB Connection failed: portName:%s \n", port->portName);
                    } else {
                        port->connected = true;
                        port->paused = false;
                    }
                }
            } else {
                qWarning("Modbus RTU Master: %s not mapped to a Windows COM, thread not created\n", port->portName);
                failed = true;
            }
        } else if (!mapped) {
            (void)stopPort(*port);
            qWarning("Modbus RTU Master: %s not mapped to a Windows COM, thread not created\n", port->portName);
            failed = true;
        }
    }
    if (failed)
        writeStatusBit(m_binding, kRtuMasterStatusBit, true);
}

bool plc_modbusRtuMaster::startPort(modbusMBsolt_t &port)
{
    char path[64] = {};
    {
        ModuleScope scope(m_binding);
        if (resolveComPort(port.portName, path, sizeof path) != 0) {
            qWarning("Modbus RTU Master: %s not mapped to a Windows COM, thread not created\n", port.portName);
            return false;
        }
    }
    std::memcpy(port.devicePath, path, sizeof port.devicePath);
    if (port.ctx && !port.task) {
        mb_close(port.ctx);
        mb_free(port.ctx);
        port.ctx = nullptr;
        port.connected = false;
    }
    port.ctx = mb_new_serial(port.devicePath, 9600, 'N', 8, 1);
    if (!port.ctx)
        return false;
    mb_set_monitor_type(port.ctx, ModbusMonitor::RtuMaster);
    mb_set_monitor(port.ctx, m_monitor);
    if (mb_set_ascii_mode(port.ctx, port.ascii) != 0) {
        qCritical("PLC Modbus Failed to set serial mode (ascii=%u)", unsigned(port.ascii));
        mb_free(port.ctx);
        port.ctx = nullptr;
        return false;
    }
    // If the thread cannot be created, the context stays in the entry without a task, and the next
    // stopPort or startPort frees it.
    return launchPollThread(port, "ModbusMB", &plc_modbusRtuMaster::rtuMasterPollThread, m_binding);
}

// When the thread does not exit, the entry is left intact because that thread may still use the
// context and lock. On success the slots and lock remain, so startPort can follow directly; the
// TCP counterpart drops both.
bool plc_modbusRtuMaster::stopPort(modbusMBsolt_t &port)
{
    if (port.threadAlive() && !waitForExit(port)) {
        qCritical("Modbus MB %s poll thread did not exit in %ums, entry kept\n", port.portName, unsigned(kStopWaitMs));
        return false;
    }
    releasePortThread(port);
    return true;
}

void plc_modbusRtuMaster::rtuMasterPollThread(void *argument)
{
    auto *port = static_cast<modbusMBsolt_t *>(argument);
    while (awaitCycle(*port)) {
        {
            ModuleScope scope(port->binding);
            OsMutexLocker guard(port->lock);
            // Starts out true for a running PLC without a connection, so the status bit is set
            // even if no slot is due.
            bool failed = plcRunning(port->binding) && !port->connected.load();
            // Asks for a verdict without waiting, so an idle round is not held up. The waiting
            // call below runs at most once a round, before the first due slot; reads of the same
            // round are then held together.
            settleSlots(port->ctx, port->slotList, false);
            bool settled = false;
            for (const SlotPtr &slot : port->slotList) {
                if (!slot->isTriggered())
                    continue;
                // The reads of the last round are settled before the next request puts more behind them.
                if (!settled)
                    settleSlots(port->ctx, port->slotList, true);
                settled = true;
                if (executeSlot(port->ctx, *slot) < 0)
                    failed = true;
            }
            plcWriteBit(kRtuMasterStatusBit, failed);
        }
        osMsleep(5);
    }
    // This must be the last access to the entry: once exited is seen, stopPort frees the context
    // and its caller may erase the entry.
    port->exited = true;
}

void plc_modbusRtuMaster::startRun()
{
    applyPortMapping();
    bool failed = false;
    for (const auto &port : m_ports) {
        if (!port->ctx || !port->task) {
            failed = failed || !port->slotList.isEmpty();
            continue;
        }
        if (!port->connected.load()) {
            if (mb_connect(port->ctx) != 0)
                qCritical("Modbus MB Connection failed: portName:%s \n", port->portName);
            else
                port->connected = true;
        }
        if (port->connected.load())
            runAtRunEntry(*port, m_binding);
        // The port is resumed even if connecting failed; the poll thread then goes on reporting
        // that through the status bit.
        port->paused = false;
        if (!port->slotList.isEmpty() && !port->connected.load())
            failed = true;
    }
    writeStatusBit(m_binding, kRtuMasterStatusBit, failed);
}

void plc_modbusRtuMaster::onPlcStateChange(int state)
{
    // Any state other than PlcRun is handled as a stop. The ports are paused before the status bit
    // is cleared because poll rounds write the same bit.
    if (state == PlcRun) {
        startRun();
        return;
    }
    pauseAndRunStopSlots(m_ports, m_binding);
    writeStatusBit(m_binding, kRtuMasterStatusBit, false);
}

void plc_modbusRtuMaster::removeAll()
{
    for (auto it = m_ports.begin(); it != m_ports.end();) {
        if (stopPort(**it)) {
            (*it)->clearSlots();
            osMutexDelete((*it)->lock);
            (*it)->lock = nullptr;
            it = m_ports.erase(it);
        } else {
            ++it;
        }
    }
    writeStatusBit(m_binding, kRtuMasterStatusBit, false);
}

void plc_modbusRtuMaster::setMonitor(int state)
{
    // Only bit 0 counts. The value is kept for contexts that startPort creates later and applied
    // at once to the existing ones.
    m_monitor = state & 1;
    qInfo("Modbus MB Monitor State Change %d\n", m_monitor);
    applyMonitor(m_ports, ModbusMonitor::RtuMaster, m_monitor);
}

// ---- TCP master --------------------------------------------------------------

bool plc_modbusTcpMaster::loadConfig(const char *sectionName)
{
    ConfigXmlDocument document;
    const ConfigXmlElement *root = nullptr;
    if (!loadMasterSection(m_ports, sectionName, "modubus_TCP", "TCP", &document, &root))
        return false;
    for (const ConfigXmlElement *config = root->firstChild("config"); config; config = config->nextSibling("config")) {
        const char *ip = config->attribute("IP");
        if (!ip)
            continue;
        SlotPtr slot = readSlot(config, m_binding, "TIMEOUT", "TIME_OUT");
        const quint16 port = quint16(config->uintAttribute("PORT", 502));
        char normalized[16];
        if (!normalizeIpText(ip, normalized)) {
            qWarning("Modbus TCP Config : IP:%s is not an IPv4 address, slot %d dropped\n", ip, slot->slotNumber);
            continue;
        }
        if (!slot->sizeBuffers() || !bindSlotData(config, m_binding, *slot))
            continue;
        addSlot(normalized, port, slot);
        qInfo("Modbus TCP Config : IP:%s Port: %d, funcode = %d,  regaddr =%d, regaddrnum =%d, map: %s ,statemap :%s "
              "\n",
              normalized, port, slot->functionCode, slot->startAddress, slot->quantity, config->attribute("MAP", ""),
              config->attribute("STE", ""));
    }
    // Entries without slots go, while those with slots but no task, for instance after a failed
    // start in addSlot, get another attempt. An entry whose thread survived the reload keeps its
    // context and polls the new slots.
    for (auto it = m_ports.begin(); it != m_ports.end();) {
        if ((*it)->slotList.isEmpty()) {
            if (stopPort(**it)) {
                it = m_ports.erase(it);
                continue;
            }
        } else if (!(*it)->task) {
            (void)startPort(**it);
        }
        ++it;
    }
    return true;
}

void plc_modbusTcpMaster::addSlot(const char *ip, quint16 port, const SlotPtr &slot)
{
    // Slots with the same IP and port share one connection whatever their slave id, which
    // executeSlot sets for each request.
    for (const auto &entry : m_ports) {
        if (std::strcmp(entry->ip, ip) != 0 || entry->port != port)
            continue;
        entry->binding = m_binding;
        OsMutexLocker guard(entry->lock);
        entry->slotList.append(slot);
        return;
    }
    // Unlike an RTU port, the entry is started with its first slot. Its thread begins paused, so
    // further slots can join under the lock before startRun lets it poll.
    auto entry = std::make_shared<modbusTcpsolt_t>();
    std::memcpy(entry->ip, ip, sizeof entry->ip);
    entry->port = port;
    entry->binding = m_binding;
    entry->slotList.append(slot);
    m_ports.append(entry);
    (void)startPort(*entry);
}

bool plc_modbusTcpMaster::startPort(modbusTcpsolt_t &port)
{
    if (port.ctx && !port.task) {
        mb_close(port.ctx);
        mb_free(port.ctx);
        port.ctx = nullptr;
        port.connected = false;
    }
    port.ctx = mb_new_tcp(port.ip, port.port);
    if (!port.ctx) {
        qCritical("PLC Modbus Failed to create TCP context");
        return false;
    }
    mb_set_monitor_type(port.ctx, ModbusMonitor::TcpMaster);
    mb_set_monitor(port.ctx, m_monitor);
    // On failure the lock and context made for this start are undone, so the entry has neither and
    // loadConfig can try again.
    if (!launchPollThread(port, "ModbusTCP", &plc_modbusTcpMaster::tcpMasterPollThread, m_binding)) {
        osMutexDelete(port.lock);
        port.lock = nullptr;
        mb_free(port.ctx);
        port.ctx = nullptr;
        return false;
    }
    return true;
}

bool plc_modbusTcpMaster::stopPort(modbusTcpsolt_t &port)
{
    if (port.threadAlive() && !waitForExit(port)) {
        qCritical("Modbus TCP %s:%d poll thread did not exit in %ums, entry kept\n", port.ip, port.port,
                  unsigned(kStopWaitMs));
        return false;
    }
    // With the thread gone, the slots are cleared while the lock still exists, and the lock is
    // deleted last. Nulling the pointer makes launchPollThread create a new one on the next start.
    releasePortThread(port);
    port.clearSlots();
    osMutexDelete(port.lock);
    port.lock = nullptr;
    return true;
}

namespace {

bool tcpConnect(modbusTcpsolt_t &port)
{
    if (mb_connect(port.ctx) != 0) {
        traceMessage(port.ctx, 4, 0, "Modbus Tcp Connection failed: IP:%s Port: %d\n", port.ip, port.port);
        return false;
    }
    port.connected = true;
    traceMessage(port.ctx, 3, 0, "Modbus Tcp Connection : IP:%s Port: %d, \n", port.ip, port.port);
    return true;
}

} // namespace

void plc_modbusTcpMaster::tcpMasterPollThread(void *argument)
{
    auto *port = static_cast<modbusTcpsolt_t *>(argument);
    while (awaitCycle(*port)) {
        ModuleScope scope(port->binding);
        // Connecting happens before the port lock is taken, so a slow attempt does not block code
        // that needs the slot list.
        if (!port->connected.load()) {
            if (!tcpConnect(*port)) {
                plcWriteBit(kTcpMasterStatusBit, true);
                // Pauses about 2 s between attempts, in 50 ms steps so that a stop request is
                // noticed soon.
                for (int waited = 0; waited < 2000 && !port->stop.load(); waited += 50)
                    osMsleep(50);
                continue;
            }
        }
        if (port->stop.load())
            break;
        {
            OsMutexLocker guard(port->lock);
            bool failed = false;
            for (const SlotPtr &slot : port->slotList) {
                if (!slot->isTriggered() || executeSlot(port->ctx, *slot) >= 0)
                    continue;
                failed = true;
                // errno is saved before further calls can change it. The slot's lastError is
                // checked too; it takes a new request error only at the fifth failure, so it may
                // still name an earlier connection error.
                const int error = errno;
                if (isConnectionError(error) || isConnectionError(slot->lastError)
                    || slot->lastError == ModbusError::ConnectionRefused) {
                    // Closing the connection and leaving the loop makes the next round reconnect
                    // first; the remaining slots wait for that instead of failing on the same
                    // broken connection.
                    mb_close(port->ctx);
                    port->connected = false;
                    break;
                }
            }
            plcWriteBit(kTcpMasterStatusBit, failed);
        }
        if (!port->stop.load())
            osMsleep(5);
    }
    port->exited = true;
}

void plc_modbusTcpMaster::startRun()
{
    for (const auto &port : m_ports) {
        if (!port->ctx)
            continue;
        if (!port->connected.load()) {
            ModuleScope scope(m_binding);
            (void)tcpConnect(*port);
        }
        if (port->connected.load())
            runAtRunEntry(*port, m_binding);
        // Resumed whatever the connect result, since the thread retries by itself and its failed
        // attempts set the status bit that is cleared below.
        port->paused = false;
    }
    writeStatusBit(m_binding, kTcpMasterStatusBit, false);
}

void plc_modbusTcpMaster::onPlcStateChange(int state)
{
    qInfo("Modbus TCP PLC State Change %d\n", state);
    if (state == PlcRun) {
        startRun();
        return;
    }
    pauseAndRunStopSlots(m_ports, m_binding);
    writeStatusBit(m_binding, kTcpMasterStatusBit, false);
}

void plc_modbusTcpMaster::removeAll()
{
    for (auto it = m_ports.begin(); it != m_ports.end();) {
        if (stopPort(**it))
            it = m_ports.erase(it);
        else
            ++it;
    }
    writeStatusBit(m_binding, kTcpMasterStatusBit, false);
}

void plc_modbusTcpMaster::setMonitor(int state)
{
    m_monitor = state & 1;
    qInfo("Modbus TCP Monitor State Change %d\n", m_monitor);
    applyMonitor(m_ports, ModbusMonitor::TcpMaster, m_monitor);
}

} // namespace PLC_MODULE
