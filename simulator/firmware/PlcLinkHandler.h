#pragma once

#include "OsLayer.h"

#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

struct VmContext;
struct PouNode;
class BreakpointEngine;

// Class 1 of the PLC link: control, monitoring and debugging of one
// simulated PLC. Runs on the link port's thread with the instance's memory
// bound; writes into device memory and the program model wait for the
// instance thread's next run step.
class PlcLinkHandler
{
public:
    using DetachCallback = void (*)(void *context);

    explicit PlcLinkHandler(VmContext &context);
    ~PlcLinkHandler();
    PlcLinkHandler(const PlcLinkHandler &) = delete;
    PlcLinkHandler &operator=(const PlcLinkHandler &) = delete;

    // `command` points at the u16 command, `count` bytes from there to the end
    // of the payload; the reply overwrites the request. Reply length or -1.
    int dispatch(quint8 *command, quint32 count);

    void setDetachCallback(DetachCallback callback, void *context);

    // Instance thread, at the run-step boundary: carries out the writes the
    // link has accepted since the last step.
    void applyPendingWrites();
    // Instance thread, after the program model was rebuilt: the monitored
    // units are looked up in the new model.
    void refreshMonitoredUnits();
    // Queues work for the next run-step boundary.
    void deferToRunStep(std::function<void()> work);
    // As deferToRunStep; the semaphore is released once the work is done, so
    // another thread can wait for it (never the instance thread itself).
    std::shared_ptr<OsSemaphore> deferToRunStepAwaitable(std::function<void()> work);
    // Queues a write of a value (a register, a force, a block's variable):
    // at the next run-step boundary, or at once while a breakpoint holds the PLC.
    void deferValueWrite(std::function<void()> write);
    // Instance thread, held at a breakpoint: the value writes at the head of
    // the queue, up to the first other work, which waits for the run step.
    void applyValueWritesWhilePaused();

    std::atomic<quint32> downloadCompleteCount{0};
    quint32 downloadHandledCount = 0;
    quint32 downloadPendingCount = 0;

private:
    // A scan running for long (an endless loop) is the current scan: the
    // monitor reads its running time in SD10 (and SD12) while it lasts.
    void showScanInProgress();
    int clearOrComplete(quint8 *command, quint32 count);
    int readInfo(quint8 *command);
    int runControl(quint8 *command, quint32 count);
    int readState(quint8 *command);
    int configureMonitor(quint8 *command, quint32 count);
    int readMonitor(quint8 *command);
    int writeRegister(quint8 *command, quint32 count);
    int readRegister(quint8 *command, quint32 count);
    int writeFbVariable(quint8 *command, quint32 count);
    int setBreakpoint(quint8 *command, quint32 count);
    int clearBreakpoint(quint8 *command, quint32 count);
    int setStepOver(quint8 *command, quint32 count);
    int readDatetime(quint8 *command);
    int writeDatetime(quint8 *command, quint32 count);

    // These two run with m_mutex and the model mutex held.
    void updateMonitoredUnits();
    void forgetStaleUnits();
    void rearmWatchdog();
    // Starts the watchdog again; with m_mutex held.
    void armWatchdogLocked();
    static void watchdogExpired(void *handler, quint32 nowMicroseconds);
    BreakpointEngine *engine() const;

    VmContext &m_context;
    OsMutex *m_mutex;
    QVector<quint16> m_monitorConfig;
    QVector<PouNode *> m_monitoredUnits;
    quint32 m_unitsGeneration = 0;  // the model generation m_monitoredUnits point into
    // The timer table matches a cancel by the name's address: a text of its own
    // keeps a stale handle from ever cancelling another PLC's watchdog.
    char m_watchdogName[10] = "MonitorWD";
    quint32 m_watchdogTimer = 0;
    quint32 m_watchdogExpiries = 0;
    bool m_watchdogFull = false;
    // The watchdog let go of the monitored units: an IDE that was only late
    // finds them again with its next read.
    bool m_monitorDetached = false;
    bool m_closing = false;
    DetachCallback m_detachCallback = nullptr;
    void *m_detachContext = nullptr;

    OsMutex *m_pendingMutex;
    struct PendingWork {
        std::function<void()> work;
        bool valueWrite = false;
    };
    void queue(PendingWork work);
    QVector<PendingWork> m_pending;
};

const char *linkOperationName(quint16 command);
// The information line of a served request. The category is asked before the
// line is formatted: with information messages off a request pays nothing for it.
void logLinkOperationOk(const char *name);

// Class 2: axis monitor and local-bus scan.
class PlcAxisLinkHandler
{
public:
    explicit PlcAxisLinkHandler(VmContext &context) : m_context(context) {}
    int dispatch(quint8 *command, quint32 count);

private:
    VmContext &m_context;
};

// The instance whose link traffic the calling thread is handling; its slot
// applyRunState(int) carries out run-control requests.
class QObject;
QObject *currentInstance();
void setCurrentInstance(QObject *instance);
