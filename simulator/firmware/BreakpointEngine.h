#pragma once

#include "OsLayer.h"

#include <vm/core/VmContext.h>

#include <QVector>

#include <functional>

#include <memory>
#include <vector>

struct BreakpointRecord {
    quint32 id = 0;
    quint32 position = 0;
    QVector<quint16> firstList;
    QVector<quint16> secondList;
    quint32 condCode = 0;
    quint32 valCode = 0;
    quint32 op = 0;
    quint32 extra = 0;
    quint32 hit = 0;
    quint8 enabled = 0;
};

struct PauseState {
    quint8 paused = 0;
    qint32 position = 0;
};

// Pauses the interpreter at breakpoints and step targets. The instance thread
// blocks in checkPosition or checkStepOut until the link thread resumes it.
class BreakpointEngine : public VmBreakpointHook
{
public:
    BreakpointEngine();
    ~BreakpointEngine() override;

    // Instance thread
    void checkPosition(quint32 position) override;
    void checkStepOut(quint32 position) override;

    // Link thread
    void addBreakpoint(std::unique_ptr<BreakpointRecord> record);
    void modifyBreakpoint(quint32 id, const BreakpointRecord &values);
    bool findBreakpoint(quint32 id, BreakpointRecord *copy = nullptr) const;
    void removeNotInIds(const QVector<quint32> &ids);
    void clearBreakpoints();
    void clearAll();
    void setStepTargets(const QVector<quint32> &positions);
    void stepRun();
    void stepOut();
    PauseState pauseState() const;

    // Receives osGetTickMs at every resume, so that a pause is not scan time.
    void setResumeStampTarget(quint32 *target);
    // A break of the scan (a stop, a download) ends a pause as a resume does.
    void setScanBreak(const ScanBreak *scanBreak);
    // Work done on the instance thread while it is held (the link's value writes).
    void setPausedWork(std::function<void()> work);
    int breakpointCount() const;

private:
    void pauseHere(quint32 position);
    void resumeLocked();

    std::vector<quint32> m_stepTargets;
    std::vector<std::unique_ptr<BreakpointRecord>> m_breakpoints;
    BreakpointRecord *m_current = nullptr;
    OsSemaphore *m_resume = nullptr;
    OsMutex *m_mutex = nullptr;
    quint8 m_paused = 0;
    qint32 m_pausedPosition = -1;
    quint8 m_stepOutPending = 0;
    bool m_resumeGiven = false;
    quint32 *m_resumeStamp = nullptr;
    const ScanBreak *m_scanBreak = nullptr;
    std::function<void()> m_pausedWork;
};
