#include "BreakpointEngine.h"

#include "SoftwareTimers.h"

#include <QtDebug>

#include <algorithm>

namespace {
// One run step's interval.
constexpr int kPausedTimerPollMs = 2;
} // namespace

BreakpointEngine::BreakpointEngine()
{
    osSemaphoreCreate(&m_resume);
    m_mutex = osMutexCreate();
}

BreakpointEngine::~BreakpointEngine()
{
    osSemaphoreDelete(&m_resume);
    osMutexDelete(m_mutex);
}

void BreakpointEngine::checkPosition(quint32 position)
{
    if (!isActive())
        return;
    {
        OsMutexLocker lock(m_mutex);
        auto it = std::find_if(m_breakpoints.begin(), m_breakpoints.end(),
                               [position](const auto &b) { return b->position == position; });
        if (it != m_breakpoints.end()) {
            m_current = it->get();
            m_current->hit = 1;
        } else if (std::find(m_stepTargets.begin(), m_stepTargets.end(), position) != m_stepTargets.end()) {
            qInfo("BreakPoint Engine Paused %d\n", int(position));
            m_stepTargets.clear();
            m_current = nullptr;
        } else {
            return;
        }
        m_paused = 1;
        m_pausedPosition = qint32(position);
        m_resumeGiven = false;
    }
    pauseHere(position);
}

void BreakpointEngine::checkStepOut(quint32 position)
{
    if (!isActive())
        return;
    {
        OsMutexLocker lock(m_mutex);
        if (!m_stepOutPending)
            return;
        m_paused = 1;
        m_pausedPosition = qint32(position);
        m_stepOutPending = 0;
        m_resumeGiven = false;
    }
    qInfo("Step out Paused %d\n", int(position));
    pauseHere(position);
}

void BreakpointEngine::pauseHere(quint32)
{
    // The paused scan holds up its run step, where the software timers fire:
    // they are served from here, so that the monitor watchdog can still end a
    // pause whose debugger has gone.
    std::function<void()> pausedWork;
    {
        OsMutexLocker lock(m_mutex);
        pausedWork = m_pausedWork;
    }
    while (!osSemaphoreAcquireFor(m_resume, kPausedTimerPollMs)) {
        if (m_scanBreak && m_scanBreak->requested())
            break;
        osTimerProcess();
        if (pausedWork)
            pausedWork();
    }
    OsMutexLocker lock(m_mutex);
    // A resume given while the break ended the pause is taken back, so
    // that it does not end the next pause at once.
    if (m_resumeGiven)
        (void)osSemaphoreAcquireFor(m_resume, 0);
    m_paused = 0;
    m_pausedPosition = -1;
    if (m_current) {
        m_current->hit = 0;
        m_current = nullptr;
    }
    if (m_resumeStamp)
        *m_resumeStamp = quint32(osGetTickMs());
}

void BreakpointEngine::resumeLocked()
{
    if (!m_paused || m_resumeGiven)
        return;
    m_resumeGiven = true;
    osSemaphoreRelease(m_resume);
}

void BreakpointEngine::addBreakpoint(std::unique_ptr<BreakpointRecord> record)
{
    if (!record)
        return;
    qInfo("BreakPoint Engine Add Break Point %d  enabled: %s, op: %d, condCode: 0x%X, valCode: 0x%X\n",
          int(record->position), record->enabled ? "true" : "false", int(record->op), record->condCode,
          record->valCode);
    OsMutexLocker lock(m_mutex);
    if (record->enabled)
        setActive(true);
    m_breakpoints.push_back(std::move(record));
}

void BreakpointEngine::modifyBreakpoint(quint32 id, const BreakpointRecord &values)
{
    qInfo("BreakPoint Engine modify  Break Points\n");
    OsMutexLocker lock(m_mutex);
    for (auto &record : m_breakpoints) {
        if (record->id != id)
            continue;
        // The IDE sends its whole list again whenever one breakpoint changes: the
        // pause ends only when the breakpoint it holds at is taken away from there.
        const bool takenAway = record->hit && (!values.enabled || values.position != record->position);
        record->enabled = values.enabled;
        record->position = values.position;
        record->op = values.op;
        record->condCode = values.condCode;
        record->valCode = values.valCode;
        record->firstList = values.firstList;
        record->secondList = values.secondList;
        record->extra = values.extra;
        if (takenAway)
            resumeLocked();
        return;
    }
}

bool BreakpointEngine::findBreakpoint(quint32 id, BreakpointRecord *copy) const
{
    OsMutexLocker lock(m_mutex);
    for (const auto &record : m_breakpoints) {
        if (record->id == id) {
            if (copy)
                *copy = *record;
            return true;
        }
    }
    return false;
}

void BreakpointEngine::removeNotInIds(const QVector<quint32> &ids)
{
    qInfo("BreakPoint Engine remove  NotInIds Break Points\n");
    OsMutexLocker lock(m_mutex);
    bool hitRemoved = false;
    for (auto it = m_breakpoints.begin(); it != m_breakpoints.end();) {
        if (ids.contains((*it)->id)) {
            ++it;
            continue;
        }
        if ((*it)->hit)
            hitRemoved = true;
        if (it->get() == m_current)
            m_current = nullptr;
        it = m_breakpoints.erase(it);
    }
    if (hitRemoved)
        resumeLocked();
    if (m_breakpoints.empty() && m_stepTargets.empty())
        setActive(false);
}

void BreakpointEngine::clearBreakpoints()
{
    qInfo("BreakPoint Engine Clear  Break Points\n");
    OsMutexLocker lock(m_mutex);
    m_breakpoints.clear();
    // A pause at a breakpoint ends with it; one at a step target stays.
    const bool heldAtBreakpoint = m_current != nullptr;
    m_current = nullptr;
    if (heldAtBreakpoint)
        resumeLocked();
    if (m_stepTargets.empty() && (!m_paused || heldAtBreakpoint) && !m_stepOutPending)
        setActive(false);
}

void BreakpointEngine::clearAll()
{
    qInfo("BreakPoint Engine Clear all Break Points\n");
    OsMutexLocker lock(m_mutex);
    m_breakpoints.clear();
    m_current = nullptr;
    m_stepTargets.clear();
    setActive(false);
    resumeLocked();
}

void BreakpointEngine::setStepTargets(const QVector<quint32> &positions)
{
    qInfo("BreakPoint Engine Set Target Steps Over %d\n", positions.size());
    OsMutexLocker lock(m_mutex);
    m_stepTargets.assign(positions.begin(), positions.end());
    setActive(true);
    resumeLocked();
}

void BreakpointEngine::stepRun()
{
    qInfo("step Run\r");
    OsMutexLocker lock(m_mutex);
    if (!isActive())
        return;
    m_stepTargets.clear();
    resumeLocked();
}

void BreakpointEngine::stepOut()
{
    qInfo("step Out\r");
    OsMutexLocker lock(m_mutex);
    if (!isActive() || !m_paused)
        return;
    m_stepTargets.clear();
    m_stepOutPending = 1;
    qInfo("step run\r");
    resumeLocked();
}

PauseState BreakpointEngine::pauseState() const
{
    OsMutexLocker lock(m_mutex);
    if (!isActive())
        return PauseState{0, 0};
    return PauseState{m_paused, m_pausedPosition};
}

void BreakpointEngine::setResumeStampTarget(quint32 *target)
{
    OsMutexLocker lock(m_mutex);
    m_resumeStamp = target;
}

void BreakpointEngine::setScanBreak(const ScanBreak *scanBreak)
{
    OsMutexLocker lock(m_mutex);
    m_scanBreak = scanBreak;
}

void BreakpointEngine::setPausedWork(std::function<void()> work)
{
    OsMutexLocker lock(m_mutex);
    m_pausedWork = std::move(work);
}

int BreakpointEngine::breakpointCount() const
{
    OsMutexLocker lock(m_mutex);
    return int(m_breakpoints.size());
}
