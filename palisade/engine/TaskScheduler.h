/*
 * Pairs each task definition with its run state and declares the scheduler that works on both.
 * setTasks fills the list and prime sets the baselines; tag changes, ticks and start or stop
 * events then reach runTask, which updates the counters and the suspension state.
 */
#pragma once

#include <hmi-schema/script/ScriptRecords.h>

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace Hmi {

class Engine;
class TagBus;

// One task with its run state.
struct TaskRun : TaskDef
{
    bool enabled = true;
    bool running = false;
    int runCount = 0;
    int skippedCount = 0;
    int timeoutCount = 0;
    int consecutiveTimeouts = 0;
    // Runs are refused before this epoch time; 0 means no suspension.
    qint64 suspendedUntilMs = 0;
    // Suspensions since the last successful run, which set the length of the next one.
    int suspendCount = 0;
    qint64 lastRunMs = 0;
    // 0 means no debounced run is waiting.
    qint64 debounceDueMs = 0;
    QDate lastAtTimeDate;
    QString pendingTag;
    QVariant pendingValue;
    QVariant pendingOldValue;
    QString pendingQuality;
};

// Runs the pack's tasks on tag changes, cycles, times of day, start and stop.
class TaskScheduler
{
public:
    void setTasks(const QVector<TaskDef> &defs);
    // This gates tag changes only; tick, runOnStart and runOnStop do not look at it.
    void setStarted(bool on) { started = on; }
    void prime(const TagBus *bus, qint64 nowMs);
    void runOnStart(Engine *engine);
    void runOnStop(Engine *engine);
    void onTagsChanged(Engine *engine, const TagBus *bus, const QStringList &ids);
    void tick(Engine *engine, qint64 nowMs);
    QJsonObject statusJson() const;
    static bool shouldFire(const QString &mode, const QVariant &previous, const QString &previousQuality,
                           const QVariant &current, const QString &currentQuality);

    // The local time of day the schedules compare with; tests set it.
    using Clock = QDateTime (*)(qint64 ms);
    void setClock(Clock clock) { m_clock = clock; }

    QVector<TaskRun> tasks;
    bool started = false;
    int taskRunCount = 0;
    int taskSkippedCount = 0;
    int taskTimeoutCount = 0;
    // Counts tags given up at the pass limit, not tasks.
    int taskCascadeDropped = 0;

private:
    struct Seen
    {
        QVariant value;
        QString quality;
    };
    void runTask(Engine *engine, TaskRun &task, const QString &tag, const QVariant &value, const QVariant &oldValue,
                 const QString &quality, qint64 nowMs);
    void runEvent(Engine *engine, const char *event);
    QDateTime localTime(qint64 ms) const;

    QHash<QString, Seen> m_lastSeen;
    // Task ids, cleared at both ends of a cascade.
    QSet<QString> m_ranThisCascade;
    QStringList m_pendingTags;
    int m_pass = 0;
    bool m_dispatching = false;
    Clock m_clock = nullptr;
};

} // namespace Hmi
