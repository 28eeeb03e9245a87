#include "PLCInstance.h"

#include "LinkPort.h"

#include <AccessInfo.h>
#include <BaseTick.h>
#include <BreakpointEngine.h>
#include <ConfigLoader.h>
#include <InstanceMemory.h>
#include <LocalBusConfig.h>
#include <MessageStore.h>
#include <OsLayer.h>
#include <PeerExchangeConfig.h>
#include <PlcFileTransfer.h>
#include <PlcLinkHandler.h>
#include <PlcStateMachine.h>
#include <ProgramImage.h>
#include <RetainedImage.h>

#include <core/PlcInstanceContext.h>
#include <core/VmContext.h>

#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QtDebug>

namespace {

// A thread that serves instances without being one gets a context of its own
// to bind their memory into.
PlcInstanceContext &connectionContext()
{
    thread_local std::unique_ptr<PlcInstanceContext> own;
    if (!PlcInstanceContext::current()) {
        own = std::make_unique<PlcInstanceContext>();
        PlcInstanceContext::setCurrent(own.get());
    }
    return *PlcInstanceContext::current();
}

constexpr int kMaxReloadFailures = 4;
constexpr qint64 kPersistIntervalMs = 2000;

} // namespace

PLCInstance::PLCInstance(const QString &name, const QString &fileRoot)
    : m_name(name), m_fileRoot(fileRoot), m_messages(std::make_unique<MessageStore>())
{
}

PLCInstance::~PLCInstance()
{
    shutdown();
}

void PLCInstance::start()
{
    if (m_thread)
        return;
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(m_name);
    moveToThread(m_thread.get());
    m_thread->start();
    QMetaObject::invokeMethod(this, "startLoop", Qt::BlockingQueuedConnection);
}

void PLCInstance::shutdown()
{
    if (!m_thread)
        return;
    // A scan held at a breakpoint must run on for the thread to take the stop.
    if (m_context)
        if (auto *engine = dynamic_cast<BreakpointEngine *>(m_context->breakpointEngine.get()))
            engine->clearAll();
    if (QThread::currentThread() == m_thread.get())
        stop();
    else
        QMetaObject::invokeMethod(this, "stop", Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
}

void PLCInstance::bindFirmwareContext()
{
    fsSetRoot(m_fileRoot.toUtf8().constData());
    bindMessageStore(m_messages.get());
    bindDiagnosisBuffer(&m_messages->diagnosis());
    setCurrentInstance(this);
}

void PLCInstance::runOnInstanceThread(const std::function<void()> &work)
{
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, &work] { bindFirmwareContext(); work(); }, Qt::BlockingQueuedConnection);
}

void PLCInstance::startLoop()
{
    m_instanceContext = std::make_unique<PlcInstanceContext>();
    m_instanceContext->owner = this;
    PlcInstanceContext::setCurrent(m_instanceContext.get());
    bindFirmwareContext();
    heapInit();
    m_host = std::make_unique<FirmwareHost>();
    m_context = std::make_unique<VmContext>(*m_instanceContext, m_host.get());
    m_context->breakpointEngine = std::make_unique<BreakpointEngine>();
    loadAccessInfoAtStart(m_context->accessInfo);
    m_link = std::make_unique<PlcLinkHandler>(*m_context);
    m_link->setDetachCallback(&PLCInstance::detached, this);
    m_axisLink = std::make_unique<PlcAxisLinkHandler>(*m_context);
    m_fileTransfer = std::make_unique<PlcFileTransfer>(m_context->accessInfo);
    m_retained = std::make_unique<RetainedImage>();
    m_peerRecord = std::make_unique<PsConfigRecord>();
    m_tick = std::make_unique<TickState>();
    resetConfiguredSections(*m_context);
    m_retained->load();
    // Files kept in the folder from an earlier run come back with the instance.
    (void)reloadConfiguration();
    loadProgramAtStart(*m_context);
    m_retained->restore(*m_context);
    m_retained->initialRunState(*m_context);
    m_context->lastStepMs = quint32(osGetTickMs());

    m_port = std::make_unique<LinkPort>();
    m_port->registerClassHandler(1, [this](quint8 *c, quint32 n) { return m_link->dispatch(c, n); });
    m_port->registerClassHandler(2, [this](quint8 *c, quint32 n) { return m_axisLink->dispatch(c, n); });
    m_port->registerClassHandler(128, [this](quint8 *c, quint32 n) { return m_fileTransfer->dispatch(c, n); });

    m_runStepTimer = new QTimer(this);
    m_runStepTimer->setTimerType(Qt::PreciseTimer);
    connect(m_runStepTimer, &QTimer::timeout, this, &PLCInstance::onRunStep);
    m_runStepTimer->start(2);
    m_tickTimer = new QTimer(this);
    m_tickTimer->setTimerType(Qt::PreciseTimer);
    connect(m_tickTimer, &QTimer::timeout, this, &PLCInstance::onBase1msTick);
    m_tickTimer->start(1);
}

void PLCInstance::stop()
{
    if (!m_context)
        return;
    delete m_runStepTimer;
    delete m_tickTimer;
    m_runStepTimer = nullptr;
    m_tickTimer = nullptr;
    bindFirmwareContext();
    (void)m_retained->persist();
    m_port.reset();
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
    return loader.parsingProgramConfig();
}

void PLCInstance::onRunStep()
{
    if (!m_context)
        return;
    bindFirmwareContext();
    m_link->applyPendingWrites();
    const quint32 completed = m_link->downloadCompleteCount.load();
    if (completed != m_link->downloadHandledCount) {
        m_link->downloadPendingCount = completed;
        // A damaged configuration is reported by the loader and never stops the PLC.
        if (m_context->state != PlcRun && !reloadConfiguration())
            qWarning("The parsing of the configuration file failed.\n");
        if (reloadProgram(*m_context)) {
            m_reloadFailures = 0;
            m_link->downloadHandledCount = completed;
        } else {
            qWarning("The parsing of the code file failed.\n");
            if (++m_reloadFailures >= kMaxReloadFailures) {
                m_link->downloadHandledCount = completed;
                m_reloadFailures = 0;
                setStateNotify(*m_context, PlcStop);
            }
        }
    }
    updateErrorSummary();
    runStep(*m_context, m_context->state);
    const quint32 now = quint32(osGetTickMs());
    const quint32 elapsed = now - m_context->lastStepMs;
    recordScanTime(quint16(elapsed == 0 ? 1 : qMin<quint32>(elapsed, 65535)));
    m_context->lastStepMs = now;
    m_retained->save(*m_context);
    if (qint64(now) - m_lastPersistMs >= kPersistIntervalMs) {
        m_lastPersistMs = now;
        (void)m_retained->persist();
    }
}

void PLCInstance::onBase1msTick()
{
    if (!m_context)
        return;
    if (!m_tickClock.isValid()) {
        m_tickClock.start();
        m_nextTick = 1;
        return;
    }
    bindFirmwareContext();
    const qint64 elapsed = m_tickClock.elapsed();
    for (int i = 0; i < 20 && m_nextTick <= elapsed; ++i, ++m_nextTick) {
        tickTimers(*m_tick);
        tickClockBits(*m_tick);
        if (++m_tenMs == 10) {
            m_tenMs = 0;
            tickClockAdjust();
        }
        if (++m_fiveHundredMs == 500) {
            m_fiveHundredMs = 0;
            tickClockWords();
        }
    }
    if (m_nextTick + 20 < elapsed)
        m_nextTick = elapsed;
}

void PLCInstance::applyRunState(int state)
{
    if (!m_link || state < int(PlcPause) || state > int(PlcStop))
        return;
    // Carried out at the next run-step boundary on the instance thread, with a
    // completed download loaded first when the PLC is to run.
    m_link->deferToRunStep([this, state] {
        if (state == PlcRun && m_link->downloadCompleteCount.load() != m_link->downloadHandledCount) {
            const quint32 completed = m_link->downloadCompleteCount.load();
            if (m_context->state == PlcRun)
                setState(*m_context, PlcStop);
            if (!reloadConfiguration())
                qWarning("The parsing of the configuration file failed.\n");
            if (!reloadProgram(*m_context))
                return;
            m_link->downloadHandledCount = completed;
        }
        setState(*m_context, quint32(state));
    });
}

QByteArray PLCInstance::handleFrame(const QByteArray &frame)
{
    if (!m_port || !m_instanceContext)
        return {};
    connectionContext();
    bindFirmwareContext();
    plcBindMemory(m_instanceContext->memory, m_instanceContext->memory);
    const QByteArray reply = m_port->receive(frame);
    plcBindMemory(nullptr, nullptr);
    setCurrentInstance(nullptr);
    return reply;
}

void PLCInstance::detached(void *instance)
{
    auto *self = static_cast<PLCInstance *>(instance);
    qDebug() << "Monitor watchdog expired, IDE detached:" << self->m_name;
    emit self->ideDetached();
}
