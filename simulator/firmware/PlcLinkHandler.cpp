#include "PlcLinkHandler.h"

#include "AccessInfo.h"
#include "BreakpointEngine.h"
#include "HardwareServices.h"
#include <vm/program/InstanceMemory.h>
#include "PlcStateMachine.h"
#include "ProgramImage.h"
#include <vm/program/ProgramModel.h>
#include "SoftwareTimers.h"

#include <foundation/link/LinkReplyWriter.h>
#include <foundation/link/LinkRequestReader.h>
#include <vm/core/VmContext.h>

#include <QLoggingCategory>
#include <QMetaObject>
#include <QObject>
#include <QSemaphore>
#include <QtDebug>

#include <cstring>
#include <memory>

using namespace Link;

namespace {

thread_local QObject *t_currentInstance = nullptr;

constexpr quint32 kWatchdogMicroseconds = 500000;
constexpr int kMaxListedUnits = kLinkMonitorInstanceSections;
constexpr int kMaxPathLength = kLinkMonitorPathMax;
constexpr quint32 kBitWriteLimit = 0x1A000;

constexpr auto lengthMatches = &LinkRequestReader::lengthMatches;

// Bytes of a byte-offset range inside the device image.
bool inDeviceImage(quint32 offset, quint32 width)
{
    return quint64(offset) + width <= quint64(Device::kImageSize);
}

void writeBitChecked(quint32 bitAddress, bool on)
{
    if ((bitAddress & ~7u) <= kBitWriteLimit)
        plcWriteBitAt(bitAddress, on);
}

} // namespace

QObject *currentInstance()
{
    return t_currentInstance;
}

void setCurrentInstance(QObject *instance)
{
    t_currentInstance = instance;
}

const char *linkOperationName(quint16 command)
{
    return controlCommandName(command);
}

void logLinkOperationOk(const char *name)
{
    if (QLoggingCategory::defaultCategory()->isInfoEnabled())
        qInfo("PLC upper operation=%s status=ok\n", name);
}

PlcLinkHandler::PlcLinkHandler(VmContext &context)
    : m_context(context), m_mutex(osMutexCreate()), m_pendingMutex(osMutexCreate())
{
}

PlcLinkHandler::~PlcLinkHandler()
{
    {
        OsMutexLocker lock(m_mutex);
        m_closing = true;
        osTimerCancel(m_watchdogName, m_watchdogTimer);
        m_watchdogTimer = 0;
    }
    // An expiry that fired on another PLC's run step before the cancel may
    // still be running, also its detach work.
    osTimerWaitForCallbacks(this);
    osMutexDelete(m_mutex);
    osMutexDelete(m_pendingMutex);
}

void PlcLinkHandler::setDetachCallback(DetachCallback callback, void *context)
{
    OsMutexLocker lock(m_mutex);
    m_detachCallback = callback;
    m_detachContext = context;
}

void PlcLinkHandler::queue(PendingWork work)
{
    {
        OsMutexLocker lock(m_pendingMutex);
        m_pending.append(std::move(work));
    }
    m_context.scanBreak.offerWork();
}

void PlcLinkHandler::deferToRunStep(std::function<void()> work)
{
    queue({std::move(work), false});
}

std::shared_ptr<OsSemaphore> PlcLinkHandler::deferToRunStepAwaitable(std::function<void()> work)
{
    auto done = std::make_shared<OsSemaphore>();
    deferToRunStep([work = std::move(work), done] {
        work();
        osSemaphoreRelease(done.get());
    });
    return done;
}

void PlcLinkHandler::deferValueWrite(std::function<void()> write)
{
    queue({std::move(write), true});
}

void PlcLinkHandler::applyValueWritesWhilePaused()
{
    QVector<PendingWork> writes;
    {
        OsMutexLocker lock(m_pendingMutex);
        int count = 0;
        while (count < m_pending.size() && m_pending.at(count).valueWrite)
            ++count;
        if (count == 0)
            return;
        writes = m_pending.mid(0, count);
        m_pending.remove(0, count);
    }
    for (const PendingWork &w : writes)
        w.work();
}

void PlcLinkHandler::showScanInProgress()
{
    // The instance thread stamps a step's start with a clock read after this thread's: a stamp
    // ahead of this clock is a step that has just begun, not one running for 49 days.
    const qint32 running = qint32(quint32(osGetTickMs()) - m_context.lastStepMs);
    const BreakpointEngine *breakpoints = engine();
    const bool paused = breakpoints && breakpoints->pauseState().paused;
    if (m_context.state != PlcRun || running < qint32(ScanBreak::kLongScanMs) || paused)
        return;
    // The current scan time is this scan's, also when an earlier scan that a
    // break ended ran longer.
    const quint16 ms = quint16(qMin<qint32>(running, 65535));
    plcWriteU16(Device::sdOffset(Device::SD_ScanCurrent), ms);
    if (ms > plcReadU16(Device::sdOffset(Device::SD_ScanMaximum)))
        plcWriteU16(Device::sdOffset(Device::SD_ScanMaximum), ms);
}

void PlcLinkHandler::applyPendingWrites()
{
    QVector<PendingWork> work;
    {
        OsMutexLocker lock(m_pendingMutex);
        work.swap(m_pending);
    }
    for (const PendingWork &w : work)
        w.work();
}

BreakpointEngine *PlcLinkHandler::engine() const
{
    return dynamic_cast<BreakpointEngine *>(m_context.breakpointEngine.get());
}

int PlcLinkHandler::dispatch(quint8 *command, quint32 count)
{
    if (!command || count < 2)
        return -1;
    const quint16 code = linkBe16(command);
    int length;
    switch (code) {
    case CmdConnect: length = 2; break;
    case CmdMemory: length = clearOrComplete(command, count); break;
    case CmdReadInfo: length = lengthMatches(command, count) ? readInfo(command) : -1; break;
    case CmdRunControl: length = runControl(command, count); break;
    case CmdReadState: length = lengthMatches(command, count) ? readState(command) : -1; break;
    case CmdConfigureMonitor: length = configureMonitor(command, count); break;
    case CmdReadMonitor:
        showScanInProgress();
        length = lengthMatches(command, count) ? readMonitor(command) : -1;
        break;
    case CmdWriteRegisters: length = writeRegister(command, count); break;
    case CmdReadRegisters: length = readRegister(command, count); break;
    case CmdWriteFbValues: length = writeFbVariable(command, count); break;
    case CmdSetBreakpoints: length = setBreakpoint(command, count); break;
    case CmdClearBreakpoints: length = clearBreakpoint(command, count); break;
    case CmdStepOver: length = setStepOver(command, count); break;
    case CmdStepRun:
    case CmdStepOut:
        if (!lengthMatches(command, count) || !engine()) {
            length = -1;
            break;
        }
        code == CmdStepRun ? engine()->stepRun() : engine()->stepOut();
        length = LinkReplyWriter::empty(command);
        break;
    case CmdReadClock: length = lengthMatches(command, count) ? readDatetime(command) : -1; break;
    case CmdWriteClock: length = writeDatetime(command, count); break;
    default:
        linkPutBe16(command, CmdUnknown);
        length = 2;
        break;
    }
    if (length >= 0)
        logLinkOperationOk(linkOperationName(code));
    else
        qWarning("PLC upper operation=%s status=failed\n", linkOperationName(code));
    return length;
}

int PlcLinkHandler::clearOrComplete(quint8 *command, quint32 count)
{
    if (count < 6 || !lengthMatches(command, count) || linkBe32(command + 2) < 18)
        return LinkReplyWriter::result(command, ResultError);
    const quint16 flags = linkBe16(command + 6);
    quint8 digest[kLinkDigestSize];
    std::memcpy(digest, command + 8, kLinkDigestSize);
    AccessRecord &access = m_context.accessInfo;
    VmContext &ctx = m_context;
    auto failed = [command](int result) { return LinkReplyWriter::result(command, quint8(result)); };
    if (flags & MemClearProgram) {
        if (const int r = checkClearProgram(access, digest))
            return failed(r);
        qInfo("clean PLC APP \n");
        deferToRunStep([&ctx] { clearProgram(ctx); });
        ctx.scanBreak.request();
    }
    if (flags & MemClearData) {
        if (const int r = checkClearMemory(access, digest))
            return failed(r);
        qInfo("clean PLC Data \n");
        deferToRunStep([&ctx] { clearVolatileData(ctx); });
    }
    if (flags & MemClearRetained) {
        if (const int r = checkClearMemory(access, digest))
            return failed(r);
        qInfo("clean PLC EEPROM\n");
        deferToRunStep([&ctx] { resetRetainedData(ctx); });
    }
    if (flags & MemDownloadEnd) {
        qInfo("Down End\n");
        // Behind the writes queued above, so a clear is done before the reload.
        deferToRunStep([this] { downloadCompleteCount.fetch_add(1); });
        ctx.scanBreak.request();
    }
    if (flags & MemSecurityDone) {
        if (const int r = checkLoadedOnly(access))
            return failed(r);
        const int loaded = loadAccessInfo(access);
        // A factory reset zeroes the record anyway; a PLC that never had one is not at fault.
        if (loaded != 0 && !(flags == MemFactoryReset && loaded == 1)) {
            hardwareError(ctx, 0x9A33);
            return failed(ResultError);
        }
        qInfo("System Security Done\n");
    }
    if (flags & MemClearHardwareConfig) {
        if (const int r = checkClearMemory(access, digest))
            return failed(r);
        qInfo("clean Hardware Config\n");
    }
    if (flags == MemFactoryReset) {
        if (const int r = checkFactoryReset(access, digest))
            return failed(r);
        access.fill(0);
        deferToRunStep([&ctx] { clearVolatileData(ctx); });
        qInfo("clean Hardware Config\n");
    }
    return LinkReplyWriter::result(command, ResultOk);
}

int PlcLinkHandler::readInfo(quint8 *command)
{
    quint8 mac[6] = {};
    netLocalMac(mac);
    const quint32 ip = netLocalIp();
    const quint32 mask = netLocalMask();
    auto quad = [](quint32 v) {
        return QByteArray::number(v >> 24) + ':' + QByteArray::number((v >> 16) & 0xFF) + ':'
               + QByteArray::number((v >> 8) & 0xFF) + ':' + QByteArray::number(v & 0xFF);
    };
    QByteArray text = "TYPE:Z907-K3-T5";
    text += QByteArray("#ID:") + QByteArray::number(323224917u, 16).rightJustified(4, '0');
    text += QByteArray("#COMMAX:") + QByteArray::number(1024, 16).rightJustified(4, '0');
    text += "#MAC:";
    for (int i = 0; i < 6; ++i) {
        if (i)
            text += '-';
        text += QByteArray::number(mac[i], 16).rightJustified(2, '0');
    }
    text += "#IP:" + quad(ip);
    text += "#MK:" + quad(mask);
    text += "#GW:0:0:0:0";
    text += "#SV:V1.20#HV:V1.20";
    LinkReplyWriter reply(command);
    reply.bytes(text.constData(), quint32(text.size()));
    return reply.finish();
}

int PlcLinkHandler::runControl(quint8 *command, quint32 count)
{
    qInfo("PLC Connect Control enter\n");
    const quint32 length = count >= 6 ? linkBe32(command + 2) : 0;
    if (!lengthMatches(command, count)) {
        qCritical("PLC Connect Control: bad messagelen=%u revlen=%u\n", length, count >= 6 ? count - 6 : 0);
        return -1;
    }
    if (length <= 16) {
        qCritical("PLC Connect Control: payload too short %u\n", length);
        return -1;
    }
    const quint8 requested = command[6];
    const int access = checkRunStop(m_context.accessInfo, command + 7);
    if (access == AccessResult::NotLoaded) {
        qCritical("PLC Connect Control: security not ok\n");
        return LinkReplyWriter::result(command, quint8(access));
    }
    if (access != AccessResult::Ok) {
        qCritical("PLC Connect Control: password denied\n");
        return LinkReplyWriter::result(command, quint8(access));
    }
    if (requested > PlcStop)
        return -1;
    qInfo("PLC Connect Control set state=%u\n", requested);
    QObject *instance = currentInstance();
    bool invoked = false;
    if (instance) {
        invoked = QMetaObject::invokeMethod(instance, "applyRunState", Qt::DirectConnection,
                                            Q_ARG(int, int(requested)));
        if (!invoked)
            qCritical("PLC Connect Control: invoke applyRunState failed, fallback\n");
    }
    if (!invoked) {
        VmContext &ctx = m_context;
        deferToRunStep([&ctx, requested] { setState(ctx, requested); });
        if (requested != PlcRun)
            ctx.scanBreak.request();
    }
    osMsleep(10);
    const quint8 state = quint8(m_context.state);
    qInfo("PLC Connect Control done, run=%u\n", state);
    return LinkReplyWriter::result(command, state);
}

int PlcLinkHandler::readState(quint8 *command)
{
    return LinkReplyWriter::result(command, quint8(m_context.state));
}

int PlcLinkHandler::configureMonitor(quint8 *command, quint32 count)
{
    if (!lengthMatches(command, count))
        return -1;
    const quint32 length = count - 6;
    {
        OsMutexLocker lock(m_mutex);
        m_monitorConfig.clear();
        for (quint32 i = 0; i < length; i += 2) {
            const quint8 high = command[6 + i];
            const quint8 low = i + 1 < length ? command[7 + i] : 0;
            m_monitorConfig.append(quint16(high << 8 | low));
        }
        std::lock_guard<std::mutex> model(m_context.modelMutex);
        forgetStaleUnits();
        updateMonitoredUnits();
    }
    rearmWatchdog();
    LinkReplyWriter reply(command);
    reply.be32(length);
    return reply.finish();
}

namespace {

quint16 word(const QVector<quint16> &config, int index)
{
    return index >= 0 && index < config.size() ? config[index] : 0;
}

// Walks at most 16 unit sections from `start`; each names a path.
template <typename Visit>
int walkUnitSections(const QVector<quint16> &config, int start, int sections, Visit visit)
{
    int at = start;
    for (int s = 0; s < qMin(sections, kMaxListedUnits); ++s) {
        if (at >= config.size())
            break;
        const int k = config[at];
        if (k == 0) {
            ++at;
            continue;
        }
        if (k > kMaxPathLength || at + 1 + k > config.size())
            break;
        visit(config.mid(at + 1, k));
        at += 1 + k;
    }
    return at;
}

int unitSectionsStart(const QVector<quint16> &config)
{
    return 4 + word(config, 0) + 7 * word(config, 1);
}

} // namespace

void PlcLinkHandler::refreshMonitoredUnits()
{
    OsMutexLocker lock(m_mutex);
    std::lock_guard<std::mutex> model(m_context.modelMutex);
    forgetStaleUnits();
}

// Units of a released model are dropped without being touched: their memory
// may already hold the new model's values.
void PlcLinkHandler::forgetStaleUnits()
{
    if (m_unitsGeneration == m_context.modelGeneration)
        return;
    m_unitsGeneration = m_context.modelGeneration;
    m_monitoredUnits.clear();
    updateMonitoredUnits();
}

void PlcLinkHandler::updateMonitoredUnits()
{
    const int listed = qint16(word(m_monitorConfig, 2));
    if (listed <= 0) {
        for (PouNode *node : m_monitoredUnits)
            node->monitored = 0;
        m_monitoredUnits.clear();
        return;
    }
    QVector<PouNode *> collected;
    walkUnitSections(m_monitorConfig, unitSectionsStart(m_monitorConfig), listed,
                     [this, &collected](const QVector<quint16> &path) {
                         if (PouNode *node = findPouNode(m_context, path)) {
                             node->monitored = 1;
                             collected.append(node);
                         }
                     });
    for (PouNode *node : m_monitoredUnits) {
        if (!collected.contains(node))
            node->monitored = 0;
    }
    QVector<PouNode *> kept;
    for (PouNode *node : collected) {
        if (!kept.contains(node))
            kept.append(node);
    }
    m_monitoredUnits = kept;
}

int PlcLinkHandler::readMonitor(quint8 *command)
{
    LinkReplyWriter reply(command);
    {
        OsMutexLocker lock(m_mutex);
        std::lock_guard<std::mutex> model(m_context.modelMutex);
        forgetStaleUnits();
        if (m_monitorDetached)
            updateMonitoredUnits();
        m_monitorDetached = false;
        const QVector<quint16> &config = m_monitorConfig;
        if (!config.isEmpty()) {
            const PauseState pause = engine() ? engine()->pauseState() : PauseState{};
            reply.u8(pause.paused);
            reply.be32(quint32(pause.position));
            const int bits = word(config, 0);
            const int registers = word(config, 1);
            const int listed = qint16(word(config, 2));
            const int paths = qint16(word(config, 3));
            for (int wordIndex = 0; wordIndex < (bits + 15) / 16; ++wordIndex) {
                quint16 packed = 0;
                for (int b = 0; b < 16 && wordIndex * 16 + b < bits; ++b) {
                    const quint16 address = word(config, 4 + wordIndex * 16 + b);
                    if (plcBitTest(address))
                        packed |= quint16(1u << b);
                }
                reply.be16(packed);
            }
            for (int r = 0; r < registers; ++r) {
                const int at = 4 + bits + 7 * r;
                const quint16 tag = word(config, at);
                const quint16 kind = word(config, at + 1);
                const quint32 type = quint32(word(config, at + 2)) << 16 | word(config, at + 3);
                const quint16 n = word(config, at + 4);
                const quint32 address = quint32(word(config, at + 5)) << 16 | word(config, at + 6);
                reply.be16(tag);
                reply.be16(kind);
                reply.be32(type);
                if (kind == 0x13) {
                    quint32 mask = 0;
                    for (int j = 0; j < qMin(4 * int(n), 32); ++j) {
                        if (plcTestBitAt(address + quint32(j)))
                            mask |= 1u << j;
                    }
                    reply.be16(4);
                    reply.le32(mask);
                } else if (kind == 0xFFFD) {
                    reply.be16(n);
                    for (quint32 i = 0; i < n; ++i)
                        reply.u8(plcReadU8AtBit(address + 8 * i));
                } else if ((kind == 127 || kind == 128) && type == 4096) {
                    const bool valid = address >= 2048;
                    const int t = valid ? int((address - 2048) / 2) : -1;
                    const quint16 state = valid ? quint16((plcTimerCoilBit(t) == 1 ? 1 : 0)
                                                          | (plcTimerBit(t) == 1 ? 2 : 0))
                                                : 0;
                    reply.be16(10);
                    reply.le16(state);
                    reply.le32(valid ? quint32(plcTimerPreset(t)) : 0);
                    reply.le32(valid ? quint32(plcTimerValue(t)) : 0);
                } else if ((kind == 127 || kind == 128) && type == 4098) {
                    const bool valid = address >= 4096;
                    const int c = valid ? int((address - 4096) / 2) : -1;
                    const quint16 state = valid ? quint16((plcCounterInputBit(c) == 1 ? 1 : 0)
                                                          | (plcCounterBit(c) == 1 ? 2 : 0))
                                                : 0;
                    reply.be16(6);
                    reply.le16(state);
                    reply.le32(valid ? quint32(plcCounterValue(c)) : 0);
                } else if (quint64(address) + n <= quint64(plcMemorySize())) {
                    reply.be16(n);
                    reply.bytes(plcBitMemory() + address, n);
                }
            }
            auto writeUnit = [&reply, this](const QVector<quint16> &path, bool listedOnly) {
                PouNode *node = findPouNode(m_context, path);
                if (!node || (listedOnly && !m_monitoredUnits.contains(node)))
                    return;
                FbInstance *record = node->instanceInUse;
                if (!record || record->number < 0)
                    return;
                quint64 total = 0;
                for (const ProgramVariable *v : record->variables)
                    total += v->byteLength;
                reply.be16(quint16(path.size()));
                for (quint16 p : path)
                    reply.be16(p);
                reply.be32(quint32(total));
                if (!reply.room(total))
                    return;
                // Values no longer than the reply, read one after the other: no
                // configured length decides how much is allocated.
                quint8 value[kLinkReplyCapacity + 8];
                for (const ProgramVariable *v : record->variables) {
                    quint32 length = 0;
                    v->readValue(value, &length);
                    reply.bytes(value, length);
                }
            };
            int next = unitSectionsStart(config);
            if (listed > 0)
                next = walkUnitSections(config, next, listed,
                                        [&writeUnit](const QVector<quint16> &path) { writeUnit(path, true); });
            if (paths > 0)
                walkUnitSections(config, next, paths,
                                 [&writeUnit](const QVector<quint16> &path) { writeUnit(path, false); });
        }
    }
    rearmWatchdog();
    return reply.finish();
}

void PlcLinkHandler::rearmWatchdog()
{
    OsMutexLocker lock(m_mutex);
    if (m_closing)
        return;
    m_watchdogExpiries = 0;
    armWatchdogLocked();
}

void PlcLinkHandler::armWatchdogLocked()
{
    // Under m_mutex the handle names the one timer of this handler, if any is
    // armed: an expiry that fired just before a request re-armed leaves no
    // second timer behind.
    osTimerCancel(m_watchdogName, m_watchdogTimer);
    m_watchdogTimer = 0;
    const bool full =
        osTimerStart(kWatchdogMicroseconds, m_watchdogName, &PlcLinkHandler::watchdogExpired, this, &m_watchdogTimer)
        != 0;
    if (full && !m_watchdogFull)
        qWarning("Monitor watchdog not armed: every software timer is taken\n");
    m_watchdogFull = full;
}

void PlcLinkHandler::watchdogExpired(void *argument, quint32)
{
    auto *self = static_cast<PlcLinkHandler *>(argument);
    DetachCallback callback = nullptr;
    void *context = nullptr;
    {
        OsMutexLocker lock(self->m_mutex);
        if (self->m_closing)
            return;
        if (++self->m_watchdogExpiries < 3) {
            self->armWatchdogLocked();
            return;
        }
        osTimerCancel(self->m_watchdogName, self->m_watchdogTimer);
        self->m_watchdogTimer = 0;
        {
            std::lock_guard<std::mutex> model(self->m_context.modelMutex);
            self->forgetStaleUnits();
            for (PouNode *node : self->m_monitoredUnits)
                node->monitored = 0;
            self->m_monitoredUnits.clear();
            self->m_monitorDetached = true;
        }
        callback = self->m_detachCallback;
        context = self->m_detachContext;
    }
    if (BreakpointEngine *engine = self->engine())
        engine->clearAll();
    if (callback)
        callback(context);
}

int PlcLinkHandler::writeRegister(quint8 *command, quint32 count)
{
    if (!lengthMatches(command, count) || count - 6 < 2)
        return -1;
    LinkRequestReader in(command + 6, count - 6);
    quint16 entries = 0;
    (void)in.be16(entries);
    QVector<std::function<void()>> writes;
    bool failed = false;
    for (quint16 e = 0; e < entries; ++e) {
        quint16 kind = 0;
        quint32 length = 0;
        quint32 address = 0;
        if (in.left() < 10 || !in.be16(kind) || !in.be32(length) || !in.be32(address)) {
            failed = true;
            break;
        }
        // A BOOL carries its one value byte whatever its length field says (the IDE sends 0).
        quint32 dataBytes = length;
        if (kind == 1)
            dataBytes = 1;
        else if (kind == 19)
            dataBytes = 4;
        else if (kind == 0xFFFD)
            dataBytes = length / 8 + length % 8;
        const quint8 *data = in.take(dataBytes);
        if (!data || length > count) {
            failed = true;
            break;
        }
        const QByteArray bytes(reinterpret_cast<const char *>(data), int(dataBytes));
        switch (kind) {
        case 1:
            writes.append([address, bytes] { writeBitChecked(address, bytes.size() > 0 && bytes[0] != 0); });
            break;
        case 17:
            writes.append([address, length, bytes] {
                if (length >= 0x3400 || address > 0x3400 || quint64(address) + 127 >= quint64(plcMemorySize()))
                    return;
                int n = 0;
                while (n < 128 && n < bytes.size() && bytes[n] != '\0') {
                    plcWriteU8(int(address) + n, quint8(bytes[n]));
                    ++n;
                }
                const quint32 end = address + quint32(n);
                if (n % 2) {
                    if (end <= 0x3400)
                        plcWriteU8(int(end), 0);
                } else if (quint64(end) + 2 <= quint64(plcMemorySize())) {
                    plcWriteU16(int(end), 0);
                }
            });
            break;
        case 19: {
            const quint32 mask = linkBe32(data);
            writes.append([address, length, mask] {
                for (quint32 j = 0; j < qMin<quint32>(4 * length, 32); ++j)
                    writeBitChecked(address + j, (mask >> j) & 1);
            });
            break;
        }
        case 0xFFFD:
            // Writes from the link stay inside the device image.
            writes.append([address, length, bytes] {
                const quint32 whole = length / 8;
                for (quint32 i = 0; i < whole; ++i) {
                    const quint64 bit = quint64(address) + 8 * i;
                    if (bit / 8 < quint64(Device::kImageSize))
                        plcWriteU8AtBit(quint32(bit), quint8(bytes[int(i)]));
                }
                for (quint32 i = 0; i < length % 8; ++i) {
                    const quint64 bit = quint64(address) + 8 * whole + i;
                    if (bit / 8 < quint64(Device::kImageSize))
                        plcWriteBitAt(quint32(bit), (quint8(bytes[int(whole + i)]) >> i) & 1);
                }
            });
            break;
        default:
            writes.append([address, bytes] {
                for (int i = 0; i < bytes.size(); ++i) {
                    if (inDeviceImage(address + quint32(i), 1))
                        plcWriteU8(int(address) + i, quint8(bytes[i]));
                }
            });
            break;
        }
    }
    for (auto &w : writes)
        deferValueWrite(std::move(w));
    if (failed)
        return -1;
    LinkReplyWriter reply(command);
    reply.be16(entries);
    return reply.finish();
}

int PlcLinkHandler::readRegister(quint8 *command, quint32 count)
{
    if (!lengthMatches(command, count) || count - 6 < 2)
        return -1;
    LinkRequestReader in(command + 6, count - 6);
    quint16 entries = 0;
    (void)in.be16(entries);
    QVector<quint32> values;
    for (quint16 e = 0; e < entries; ++e) {
        quint8 kind = 0;
        quint8 n = 0;
        quint16 address = 0;
        if (in.left() < 4 || !in.u8(kind) || !in.u8(n) || !in.be16(address))
            return 2;
        quint32 value = 0;
        switch (kind) {
        case 1:
            value = plcBitTest(address) ? 1 : 0;
            break;
        case 5:
        case 8:
        case 9:
            if (!inDeviceImage(address, 2))
                return 2;
            value = plcReadU16(address);
            break;
        case 6:
        case 10:
        case 11:
            if (!inDeviceImage(address, 4))
                return 2;
            value = plcReadU32(address);
            break;
        case 19:
            for (int j = 0; j < qMin(int(n), 32); ++j) {
                if (plcTestBitAt(quint32(address) + quint32(j)))
                    value |= 1u << j;
            }
            break;
        default:
            return 2;
        }
        values.append(value);
    }
    LinkReplyWriter reply(command);
    for (quint32 v : values)
        reply.be32(v);
    return reply.finish();
}

int PlcLinkHandler::writeFbVariable(quint8 *command, quint32 count)
{
    if (!lengthMatches(command, count) || count - 6 < 2)
        return -1;
    LinkRequestReader in(command + 6, count - 6);
    quint16 k = 0;
    (void)in.be16(k);
    QVector<quint16> path;
    for (quint16 i = 0; i < k; ++i) {
        quint16 number = 0;
        if (!in.be16(number))
            return -1;
        path.append(number);
    }
    std::unique_lock<std::mutex> model(m_context.modelMutex);
    const quint32 generation = m_context.modelGeneration;
    PouNode *node = findPouNode(m_context, path);
    if (!node || !node->instanceInUse || node->instanceInUse->number < 0)
        return -1;
    const FbInstance *record = node->instanceInUse;
    QVector<QPair<quint16, QByteArray>> writes;
    bool failed = false;
    while (in.left() > 0) {
        quint16 index = 0;
        quint16 length = 0;
        if (!in.be16(index) || !in.be16(length)) {
            failed = true;
            break;
        }
        const quint8 *data = in.take(length);
        if (!data || index >= record->variables.size()
            || record->variables[index]->byteLength != length) {
            failed = true;
            break;
        }
        writes.append(qMakePair(index, QByteArray(reinterpret_cast<const char *>(data), length)));
    }
    model.unlock();
    VmContext &ctx = m_context;
    if (!writes.isEmpty()) {
        deferValueWrite([&ctx, generation, path, writes] {
            if (ctx.modelGeneration != generation)
                return;  // checked against a model that a download has replaced since
            PouNode *target = findPouNode(ctx, path);
            FbInstance *instance = target ? target->instanceInUse : nullptr;
            if (!instance)
                return;
            for (const auto &w : writes) {
                if (w.first < instance->variables.size())
                    (void)instance->variables[w.first]->writeRaw(
                        reinterpret_cast<const quint8 *>(w.second.constData()), quint32(w.second.size()));
            }
        });
    }
    if (failed)
        return -1;
    return LinkReplyWriter::empty(command);
}

int PlcLinkHandler::setBreakpoint(quint8 *command, quint32 count)
{
    if (!lengthMatches(command, count) || count - 6 < 4 || !engine())
        return -1;
    LinkRequestReader in(command + 6, count - 6);
    quint32 records = 0;
    (void)in.be32(records);
    if (records == 0) {
        engine()->clearBreakpoints();
        return LinkReplyWriter::empty(command);
    }
    // The whole request is read before anything is applied: a truncated
    // record leaves the breakpoints as they were.
    std::vector<BreakpointRecord> parsed;
    for (quint32 r = 0; r < records; ++r) {
        BreakpointRecord record;
        for (QVector<quint16> *list : {&record.firstList, &record.secondList}) {
            quint32 n = 0;
            if (!in.be32(n) || n > in.left() / 2)
                return -1;
            for (quint32 i = 0; i < n; ++i) {
                quint16 w = 0;
                (void)in.be16(w);
                list->append(w);
            }
        }
        quint8 enabled = 0;
        quint8 op = 0;
        if (in.left() < 24)
            return -1;
        (void)in.be32(record.id);
        (void)in.u8(enabled);
        (void)in.be32(record.position);
        (void)in.be32(record.extra);
        (void)in.u8(op);
        (void)in.be32(record.condCode);
        (void)in.be32(record.valCode);
        (void)in.take(2);
        record.enabled = enabled ? 1 : 0;
        record.op = op;
        parsed.push_back(record);
    }
    QVector<quint32> ids;
    for (const BreakpointRecord &record : parsed) {
        ids.append(record.id);
        if (engine()->findBreakpoint(record.id))
            engine()->modifyBreakpoint(record.id, record);
        else
            engine()->addBreakpoint(std::make_unique<BreakpointRecord>(record));
    }
    engine()->removeNotInIds(ids);
    return LinkReplyWriter::empty(command);
}

int PlcLinkHandler::clearBreakpoint(quint8 *command, quint32 count)
{
    if (!engine() || (count - 2 >= 4 && !lengthMatches(command, count)))
        return -1;
    engine()->clearAll();
    return LinkReplyWriter::empty(command);
}

int PlcLinkHandler::setStepOver(quint8 *command, quint32 count)
{
    if (!lengthMatches(command, count) || count - 6 < 4 || !engine())
        return -1;
    LinkRequestReader in(command + 6, count - 6);
    quint32 n = 0;
    (void)in.be32(n);
    if (n > in.left() / 4)
        return -1;
    QVector<quint32> positions;
    for (quint32 i = 0; i < n; ++i) {
        quint32 position = 0;
        (void)in.be32(position);
        positions.append(position);
    }
    engine()->setStepTargets(positions);
    return LinkReplyWriter::empty(command);
}

int PlcLinkHandler::readDatetime(quint8 *command)
{
    quint8 clock[7] = {};
    (void)halReadClock(clock);
    LinkReplyWriter reply(command);
    reply.bytes(clock, 6);
    return reply.finish();
}

int PlcLinkHandler::writeDatetime(quint8 *command, quint32 count)
{
    if (!lengthMatches(command, count) || count - 6 < 22)
        return -1;
    if (checkClock(m_context.accessInfo, command + 6) != AccessResult::Ok)
        return LinkReplyWriter::result(command, AccessResult::ControlDenied);
    quint8 record[7] = {};
    std::memcpy(record, command + 22, 6);
    return LinkReplyWriter::result(command, halSetClock(record) == 0 ? ResultOk : ResultError);
}

int PlcAxisLinkHandler::dispatch(quint8 *command, quint32 count)
{
    if (!command || count < 2)
        return -1;
    const quint16 code = linkBe16(command);
    if (code == CmdLocalBusScan) {
        qWarning("PLC upper operation=%s status=failed\n", "localbus-device-scan");
        return -1;
    }
    if (code != 0x11) {
        linkPutBe16(command, CmdUnknown);
        logLinkOperationOk("unknown");
        return 2;
    }
    quint8 result = ResultAxisBadPayload;
    if (count >= 6 && lengthMatches(command, count) && linkBe32(command + 2) == 14) {
        const quint8 *p = command + 6;
        const quint8 mode = p[0];
        const quint8 option = p[1];
        auto le32 = [](const quint8 *b) {
            return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
        };
        const quint32 raw = le32(p + 2);
        float value;
        std::memcpy(&value, &raw, 4);
        const quint32 channel = le32(p + 6);
        const quint32 interval = le32(p + 10);
        if (channel < 1 || channel > 4) {
            result = ResultAxisBadChannel;
        } else if (mode == 2) {
            result = interval >= 1 && interval <= 4294967u ? ResultOk : ResultAxisBadInterval;
        } else {
            quint16 error = 0;
            result = halAxisDebug(channel, mode, option, value, interval, &error) ? ResultOk
                     : error == 1029 ? ResultAxisRejected
                                     : ResultAxisControlError;
        }
    }
    logLinkOperationOk("axis-monitor");
    return LinkReplyWriter::result(command, result);
}
