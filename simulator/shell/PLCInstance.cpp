#include "PLCInstance.h"

#include "CoSimSharedMemory.h"
#include "ComPortMap.h"
#include "InstanceModules.h"
#include "MangerConnectWorker.h"

#include <firmware/AccessInfo.h>
#include <firmware/BaseTick.h>
#include <firmware/BreakpointEngine.h>
#include <firmware/ConfigLoader.h>
#include <vm/program/CarriedValues.h>
#include <vm/program/InstanceMemory.h>
#include <firmware/LocalBusConfig.h>
#include <firmware/MessageStore.h>
#include <firmware/OsLayer.h>
#include <firmware/PeerExchangeConfig.h>
#include <firmware/PlcFileTransfer.h>
#include <firmware/PlcLinkHandler.h>
#include <firmware/PlcStateMachine.h>
#include <firmware/ProgramImage.h>
#include <firmware/RetainedImage.h>
#include <firmware/SoftwareTimers.h>
#include <firmware/StoredFiles.h>

#include <vm/core/PlcInstanceContext.h>
#include <vm/core/VmContext.h>

#include <QDir>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// A thread that serves instances without being one gets a context of its own
// to bind their memory into.
void ensureConnectionContext()
{
    thread_local std::unique_ptr<PlcInstanceContext> own;
    if (!PlcInstanceContext::current()) {
        own = std::make_unique<PlcInstanceContext>();
        PlcInstanceContext::setCurrent(own.get());
    }
}

constexpr int kMaxReloadFailures = 4;
constexpr qint64 kPersistIntervalMs = 2000;
constexpr int kStopWaitMs = 3000;
// Below the half second the IDE waits for a run-control reply.
constexpr int kRunStateWaitMs = 300;
constexpr int kSlowScanBit = 39;
constexpr int kSlowScanWord = 39;
constexpr char kConfigurationFile[] = "ProgCfg";

// What tells one stored file's content from another's.
QByteArray fileStamp(const StoredFileInfo &info)
{
    return QByteArray(reinterpret_cast<const char *>(info.contentDigest), int(sizeof info.contentDigest))
           + QByteArray::number(info.size);
}

} // namespace

// Shared with the notification threads, which may outlive the instance: a
// thread whose generation is no longer current does nothing, and stop()
// waits for one that is inside.
struct StateNotifyGuard {
    std::mutex mutex;
    std::atomic<int> generation{0};
};

PLCInstance::PLCInstance(const QString &name, const QString &fileRoot)
    : m_name(name), m_fileRoot(fileRoot), m_messages(std::make_unique<MessageStore>()),
      m_coSim(std::make_unique<CoSimSharedMemory>()), m_notifyGuard(std::make_shared<StateNotifyGuard>()),
      m_frameBuffer(new quint8[kLinkBufferSize])
{
    qRegisterMetaType<InstanceState>();
    if (m_fileRoot.isEmpty()) {
        m_ownRoot = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("virUvu-XXXXXX")));
        if (m_ownRoot->isValid()) {
            m_fileRoot = m_ownRoot->path();
            qInfo() << "PLC Instance file root:" << m_fileRoot;
        } else {
            qWarning("PLC Instance failed to create QTemporaryDir");
        }
    }
}

PLCInstance::~PLCInstance()
{
    shutdown();
    stop();
}

quint32 PLCInstance::configBits() const
{
    return m_context ? m_context->configuredSections : 0;
}

quint16 PLCInstance::allocateDataPort()
{
    const int port = linkPortAllocate(0);
    if (port <= 0) {
        qCritical("PLC Instance failed to allocate port via manger_connect!");
        return 0;
    }
    m_dataPort = quint16(port);
    qInfo() << "PLC Instance allocated port (manger_connect):" << port;
    return m_dataPort;
}

void PLCInstance::start()
{
    if (m_thread)
        return;
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(m_name);
    moveToThread(m_thread.get());
    // Direct: the thread object lives on the thread that waits for the end.
    connect(this, &PLCInstance::finished, m_thread.get(), &QThread::quit, Qt::DirectConnection);
    m_thread->start();
    QMetaObject::invokeMethod(this, "startLoop", Qt::BlockingQueuedConnection);
}

void PLCInstance::shutdown()
{
    if (!m_thread || QThread::currentThread() == m_thread.get())
        return;
    // A scan held at a breakpoint must run on for the thread to take the stop.
    if (m_context)
        if (auto *engine = dynamic_cast<BreakpointEngine *>(m_context->breakpointEngine.get()))
            engine->clearAll();
    m_closing = true;
    if (m_context)
        m_context->scanBreak.request();
    if (m_thread->isRunning()) {
        if (!QMetaObject::invokeMethod(this, "stop", Qt::QueuedConnection))
            qWarning() << "Queued stop invoke failed:" << m_name;
        // Every wait of the instance thread ends on the scan break, so the
        // stop path runs; the thread is never killed mid-scan.
        if (!m_thread->wait(kStopWaitMs)) {
            qWarning() << "Instance thread slow to stop:" << m_name;
            m_thread->wait();
        }
    }
    m_thread.reset();
}

void PLCInstance::bindFirmwareContext()
{
    fsSetRoot(m_fileRoot.toUtf8().constData());
    setCurrentInstanceName(m_name.toUtf8().constData());
    bindMessageStore(m_messages.get());
    bindDiagnosisBuffer(&m_messages->diagnosis());
    setCurrentInstance(this);
}

void PLCInstance::startLoop()
{
    m_lastRun = m_lastError = false;
    m_lastErrorCode = 0;
    m_lastState = Stopped;
    emit indicatorsChanged(false, false);
    emit stateChanged(Stopped);

    m_instanceContext = std::make_unique<PlcInstanceContext>();
    m_instanceContext->owner = this;
    PlcInstanceContext::setCurrent(m_instanceContext.get());
    bindFirmwareContext();
    heapInit();
    if (!m_coSim->open(m_name, m_dataPort, m_instanceContext->memory))
        qWarning() << "Co-simulation memory not available for instance:" << m_name;
    m_host = std::make_unique<FirmwareHost>();
    m_context = std::make_unique<VmContext>(*m_instanceContext, m_host.get());
    auto breakpoints = std::make_unique<BreakpointEngine>();
    BreakpointEngine *engine = breakpoints.get();
    m_context->breakpointEngine = std::move(breakpoints);
    loadAccessInfoAtStart(m_context->accessInfo);
    m_link = std::make_unique<PlcLinkHandler>(*m_context);
    m_link->setDetachCallback(&PLCInstance::detached, this);
    engine->setPausedWork([link = m_link.get()] { link->applyValueWritesWhilePaused(); });
    m_axisLink = std::make_unique<PlcAxisLinkHandler>(*m_context);
    m_fileTransfer = std::make_unique<PlcFileTransfer>(m_context->accessInfo);
    m_retained = std::make_unique<RetainedImage>();
    m_peerRecord = std::make_unique<PsConfigRecord>();
    m_tick = std::make_unique<TickState>();
    m_modules = std::make_unique<InstanceModules>(
        ModuleBinding{m_instanceContext->memory, m_messages.get(), m_context.get(), m_name.toUtf8()});
    m_modules->setCommPort(m_dataPort);
    resetConfiguredSections(*m_context);
    m_retained->load();
    // Files kept in the folder from an earlier run come back with the instance.
    (void)reloadConfiguration();
    loadProgramAtStart(*m_context);
    m_retained->restore(*m_context);
    m_retained->initialRunState(*m_context);
    registerLinkHandlers();
    m_context->lastStepMs = quint32(osGetTickMs());

    m_runStepTimer = new QTimer(this);
    m_runStepTimer->setTimerType(Qt::PreciseTimer);
    connect(m_runStepTimer, &QTimer::timeout, this, &PLCInstance::onRunStep);
    m_runStepTimer->start(2);
    m_tickTimer = new QTimer(this);
    m_tickTimer->setTimerType(Qt::PreciseTimer);
    connect(m_tickTimer, &QTimer::timeout, this, &PLCInstance::onBase1msTick);
    m_tickTimer->start(1);
    restartTickClock();
    osTimerTableInit();
}

void PLCInstance::registerLinkHandlers()
{
    linkTableClear(m_handlers);
    const std::pair<quint8, LinkClassHandler> classes[] = {{Link::ControlClass, &PLCInstance::linkClass1},
                                                           {Link::AxisClass, &PLCInstance::linkClass2},
                                                           {Link::FileClass, &PLCInstance::linkClass128}};
    if (m_dataPort)
        linkPortSetContext(m_dataPort, this);
    for (const auto &[frameClass, handler] : classes) {
        (void)linkTableRegister(m_handlers, frameClass, handler);
        if (m_dataPort)
            (void)linkPortRegisterHandler(m_dataPort, frameClass, handler);
    }
}

void PLCInstance::stop()
{
    ++m_notifyGuard->generation;
    { std::lock_guard<std::mutex> wait(m_notifyGuard->mutex); }
    if (m_dataPort) {
        linkPortRelease(m_dataPort);
        m_dataPort = 0;
    }
    if (!m_context) {
        emit finished();
        return;
    }
    m_running = false;
    delete m_runStepTimer;
    delete m_tickTimer;
    m_runStepTimer = nullptr;
    m_tickTimer = nullptr;
    m_coSim->close();
    linkTableClear(m_handlers);
    bindFirmwareContext();
    m_modules.reset();
    (void)m_retained->persist();
    m_link.reset();
    m_axisLink.reset();
    m_fileTransfer.reset();
    releaseProgram(*m_context);
    m_context.reset();
    m_host.reset();
    heapRelease(m_instanceContext->memory);
    PlcInstanceContext::setCurrent(nullptr);
    m_instanceContext.reset();
    setCurrentInstance(nullptr);
    emit finished();
}

bool PLCInstance::reloadConfiguration()
{
    ConfigLoader loader(m_context.get());
    LocalBusConfig localBus;
    loader.localBus = &localBus;
    loader.retained = m_retained.get();
    loader.peerRecord = m_peerRecord.get();
    if (m_modules)
        m_modules->attach(loader);
    const bool parsed = loader.parsingProgramConfig();
    m_loadedConfiguration = parsed ? fileStamp(loader.loadedFile()) : QByteArray();
    m_link->refreshMonitoredUnits();
    if (!parsed)
        return false;
    emit configBitsChanged(m_context->configuredSections);
    return true;
}

// Whether the stored configuration is another than the program model was loaded from.
bool PLCInstance::configurationChanged() const
{
    StoredFileInfo stored;
    return readStoredFileInfo(kConfigurationFile, &stored) && fileStamp(stored) != m_loadedConfiguration;
}

bool PLCInstance::downloadPending() const
{
    return m_link->downloadCompleteCount.load() != m_link->downloadHandledCount;
}

// The one way a completed download is loaded, at a run-step boundary. A
// damaged configuration is reported by the loader and never stops a PLC that
// is not running; a program that cannot be loaded is tried again at the next
// step, and after kMaxReloadFailures attempts the download is given up and
// the PLC stops. While running, a configuration of its own comes with the
// code at the same boundary, since the new code addresses the new variables;
// when either does not load the PLC stops at once, as neither the old code
// nor the new one runs right on what is left.
bool PLCInstance::loadCompletedDownload()
{
    if (!downloadPending())
        return true;
    const quint32 completed = m_link->downloadCompleteCount.load();
    m_link->downloadPendingCount = completed;
    if (m_context->state == PlcRun && configurationChanged()) {
        // An online change: the variables that stand where they stood run on with their values.
        const CarriedValues carried = CarriedValues::take(*m_context);
        const bool configured = reloadConfiguration();
        const bool loaded = configured && reloadProgram(*m_context);
        m_link->downloadHandledCount = completed;
        m_reloadFailures = 0;
        if (loaded) {
            (void)carried.giveTo(*m_context);
            // The parse stopped the modules it configures; they start again on the new configuration.
            notifyStateListenersDetached(PlcRun);
            return true;
        }
        qWarning(configured ? "The parsing of the code file failed.\n"
                            : "The parsing of the configuration file failed.\n");
        setStateNotify(*m_context, PlcStop);
        return false;
    }
    if (m_context->state != PlcRun && !reloadConfiguration())
        qWarning("The parsing of the configuration file failed.\n");
    if (reloadProgram(*m_context)) {
        m_reloadFailures = 0;
        m_link->downloadHandledCount = completed;
        return true;
    }
    qWarning("The parsing of the code file failed.\n");
    if (++m_reloadFailures >= kMaxReloadFailures) {
        m_link->downloadHandledCount = completed;
        m_reloadFailures = 0;
        setStateNotify(*m_context, PlcStop);
    }
    return false;
}

void PLCInstance::onRunStep()
{
    // The process's software timers, also those of other PLCs, fire here.
    osTimerProcess();
    if (!m_context || m_closing)
        return;
    bindFirmwareContext();
    m_coSim->consumeWrite();
    // Cleared before the queue is taken: a request made after this comes with
    // work queued after it, which the next step takes.
    m_context->scanBreak.clear();
    m_link->applyPendingWrites();
    (void)loadCompletedDownload();
    updateErrorSummary();
    const quint32 stepState = m_context->state;
    m_modules->beforeStep(stepState);
    runStep(*m_context, stepState);
    m_modules->afterStep(stepState);
    m_retained->save(*m_context);
    refreshStatus();
    const quint32 now = quint32(osGetTickMs());
    // A resume of a breakpoint may stamp the step from the link thread after `now` was read.
    const qint32 elapsed = qint32(now - m_context->lastStepMs);
    recordScanTime(quint16(qBound<qint32>(1, elapsed, 65535)));
    m_context->lastStepMs = now;
    if (qint64(now) - m_lastPersistMs >= kPersistIntervalMs) {
        m_lastPersistMs = now;
        (void)m_retained->persist();
    }
    m_coSim->publish();
    if (m_running && plcBitTest(Device::sm(kSlowScanBit)))
        (void)m_context->scanBreak.sleepFor(plcReadU16(Device::dOffset(kSlowScanWord)));
}

void PLCInstance::refreshStatus()
{
    const bool running = m_context->state == PlcRun;
    if (running && !m_running)
        restartTickClock();
    m_running = running;
    const bool runOn = plcBitTest(Device::SM_Running);
    const bool errorOn = updateErrorSummary();
    quint16 code = 0;
    if (errorOn) {
        for (int bit : {61, 64, 65, 66, 67}) {
            if (plcBitTest(Device::sm(bit))) {
                code = plcReadU16(Device::sdOffset(bit));
                break;
            }
        }
    }
    if (runOn != m_lastRun || errorOn != m_lastError) {
        m_lastRun = runOn;
        m_lastError = errorOn;
        emit indicatorsChanged(runOn, errorOn);
    }
    if (code != m_lastErrorCode) {
        m_lastErrorCode = code;
        emit errorOccurred(code);
    }
    const InstanceState state = errorOn ? Error : runOn ? Running : m_context->state == PlcPause ? Paused : Stopped;
    if (state != m_lastState) {
        m_lastState = state;
        emit stateChanged(state);
    }
}

void PLCInstance::restartTickClock()
{
    m_tickClock.start();
    m_nextTick = 1;
    m_tick->sinceClockAdjust = 0;
    m_tick->sinceClockWords = 0;
}

void PLCInstance::onBase1msTick()
{
    if (!m_context || !m_running)
        return;
    if (!m_tickClock.isValid()) {
        restartTickClock();
        return;
    }
    bindFirmwareContext();
    // A tick held up by a long scan catches up every millisecond it missed.
    const qint64 elapsed = m_tickClock.elapsed();
    if (elapsed < m_nextTick)
        return;
    runBaseTicks(*m_tick, quint64(elapsed - m_nextTick + 1));
    m_nextTick = elapsed + 1;
}

void PLCInstance::applyRunState(int state)
{
    if (!m_link || state < int(PlcPause) || state > int(PlcStop))
        return;
    // Carried out at the next run-step boundary on the instance thread, with a
    // completed download loaded first when the PLC is to run.
    const std::shared_ptr<OsSemaphore> done = m_link->deferToRunStepAwaitable([this, state] {
        if (state == PlcRun && downloadPending()) {
            if (m_context->state == PlcRun)
                setState(*m_context, PlcStop);
            if (!loadCompletedDownload())
                return;
        }
        setState(*m_context, quint32(state));
        refreshStatus();
        notifyStateListenersDetached(quint32(state));
    });
    if (state != PlcRun)
        m_context->scanBreak.request();
    // Another thread (the link's) answers with the state reached, so it waits
    // for the step; a step held up longer (a paused scan) leaves the old one.
    if (QThread::currentThread() != thread() && !osSemaphoreAcquireFor(done.get(), kRunStateWaitMs))
        qWarning() << "Run state change still waits for the run step:" << m_name << state;
}

// The modules react to a run-state change on a thread of their own, so that
// a slow reaction never holds up the run step.
void PLCInstance::notifyStateListenersDetached(quint32 state)
{
    const int generation = ++m_notifyGuard->generation;
    std::thread([guard = m_notifyGuard, generation, self = this, state] {
        if (guard->generation.load() != generation)
            return;
        std::lock_guard<std::mutex> lock(guard->mutex);
        if (guard->generation.load() != generation)
            return;
        ensureConnectionContext();
        self->bindFirmwareContext();
        plcBindMemory(self->m_instanceContext->memory, self->m_instanceContext->memory);
        notifyStateListeners(*self->m_context, state);
        plcBindMemory(nullptr, nullptr);
        setCurrentInstance(nullptr);
    }).detach();
}

template <typename Handler>
int PLCInstance::dispatchFor(quint8 *body, unsigned length, Handler handler)
{
    auto *self = static_cast<PLCInstance *>(linkCurrentContext());
    if (!self || !self->m_instanceContext || !self->m_link)
        return -1;
    ensureConnectionContext();
    self->bindFirmwareContext();
    plcBindMemory(self->m_instanceContext->memory, self->m_instanceContext->memory);
    const int result = handler(*self, body, quint32(length));
    plcBindMemory(nullptr, nullptr);
    setCurrentInstance(nullptr);
    return result;
}

int PLCInstance::linkClass1(quint8 *body, unsigned length)
{
    return dispatchFor(body, length, [](PLCInstance &p, quint8 *b, quint32 n) { return p.m_link->dispatch(b, n); });
}

int PLCInstance::linkClass2(quint8 *body, unsigned length)
{
    return dispatchFor(body, length, [](PLCInstance &p, quint8 *b, quint32 n) { return p.m_axisLink->dispatch(b, n); });
}

int PLCInstance::linkClass128(quint8 *body, unsigned length)
{
    return dispatchFor(body, length,
                       [](PLCInstance &p, quint8 *b, quint32 n) { return p.m_fileTransfer->dispatch(b, n); });
}

QByteArray PLCInstance::handleFrame(const QByteArray &frame)
{
    if (!m_instanceContext || frame.size() > kLinkFrameMax)
        return {};
    std::memcpy(m_frameBuffer.get(), frame.constData(), size_t(frame.size()));
    const int n = linkFrameDispatch(m_frameBuffer.get(), frame.size(), m_handlers, this);
    return QByteArray(reinterpret_cast<const char *>(m_frameBuffer.get()), n);
}

QStringList PLCInstance::comPortNames() const
{
    QStringList names = m_modules ? m_modules->serialPortNames() : QStringList();
    for (const QString &key : comPortMapKeys(m_name))
        if (!names.contains(key))
            names.append(key);
    return names.isEmpty() ? QStringList{QStringLiteral("com0")} : names;
}

void PLCInstance::applyComPortMappings()
{
    bindFirmwareContext();
    if (m_modules)
        m_modules->applyPortMapping();
}

void PLCInstance::setModbusMonitorEnabled(int type, bool on)
{
    if (m_modules)
        m_modules->setModbusMonitorEnabled(type, on);
}

QStringList PLCInstance::diagnosisSnapshot() const
{
    return diagnosisLines(&m_messages->diagnosis());
}

QList<MonitorLine> PLCInstance::takeModbusMonitorText(int type, quint64 since, bool inclusive) const
{
    return monitorLinesAfter(m_messages.get(), type, since, inclusive);
}

void PLCInstance::clearModbusMonitor(int type)
{
    clearMonitorLog(m_messages.get(), type);
}

void PLCInstance::detached(void *instance)
{
    auto *self = static_cast<PLCInstance *>(instance);
    qDebug() << "Monitor watchdog expired, IDE detached:" << self->m_name;
    emit self->ideDetached();
}
