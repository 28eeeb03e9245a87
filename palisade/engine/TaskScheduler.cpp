/*
 * Decides when the pack's tasks run and hands each run to the engine. onTagsChanged runs or
 * debounces tasks on tag changes, and tick runs due debounces, cycles and times of day. Every run
 * goes through runTask, which blocks re-entry, counts runs and suspends a task that keeps timing
 * out. setTasks comes first, then prime for the starting values; tag changes are ignored until
 * setStarted. The loops hold references into tasks while scripts run, so the list must not be
 * replaced from within a script.
 */
#include "TaskScheduler.h"
#include "Engine.h"
#include <palisade/tagbus/TagBus.h>

#include <palisade/shell/RuntimeLog.h>

#include <hmi-schema/script/ScriptValue.h>

#include <QDateTime>
#include <QJsonArray>
#include <QTime>

#include <algorithm>

namespace Hmi {

namespace {

// The reported tags make the first pass, and tags changed by its scripts make the next. What is
// left after the fourth pass is dropped, which bounds a chain of tasks triggering one another.
constexpr int kMaxCascadePasses = 4;

bool qualityBad(const QString &quality)
{
    const QString q = quality.trimmed().toLower();
    return !q.isEmpty() && q != QLatin1String("good") && q != QLatin1String("1") && q != QLatin1String("true");
}

// Text that does not fit, such as 08:30 without seconds, gives an invalid time, so callers check
// isValid.
QTime clockTime(const QString &text)
{
    return QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss"));
}

} // namespace

QDateTime TaskScheduler::localTime(qint64 ms) const
{
    return m_clock ? m_clock(ms) : QDateTime::fromMSecsSinceEpoch(ms);
}

void TaskScheduler::setTasks(const QVector<TaskDef> &defs)
{
    tasks.clear();
    for (const TaskDef &def : defs) {
        TaskRun run;
        // This copies only the definition part; the run state keeps its defaults, so counters and
        // suspensions start afresh.
        static_cast<TaskDef &>(run) = def;
        if (run.mode.trimmed().isEmpty())
            run.mode = QStringLiteral("any");
        tasks.append(run);
    }
    m_lastSeen.clear();
    m_ranThisCascade.clear();
    m_pendingTags.clear();
    m_pass = 0;
    m_dispatching = false;
    taskRunCount = taskSkippedCount = taskTimeoutCount = taskCascadeDropped = 0;
}

void TaskScheduler::prime(const TagBus *bus, qint64 nowMs)
{
    m_lastSeen.clear();
    if (nowMs <= 0)
        nowMs = QDateTime::currentMSecsSinceEpoch();
    const QDateTime now = localTime(nowMs);
    for (TaskRun &task : tasks) {
        if (bus) {
            for (const QString &tag : qAsConst(task.tags)) {
                // Without this baseline a tag's first change would be compared with an empty value
                // and quality.
                const TagValue v = bus->value(tag);
                m_lastSeen.insert(tag, Seen{v.value, v.quality});
            }
        }
        task.lastRunMs = nowMs;
        task.debounceDueMs = 0;
        task.suspendedUntilMs = 0;
        task.suspendCount = 0;
        task.consecutiveTimeouts = 0;
        task.running = false;
        task.lastAtTimeDate = QDate();
        const QTime at = clockTime(task.atTime);
        // A time already past counts as done for today: primed at 09:00, a task set for 08:00:00
        // first runs tomorrow.
        if (task.event == QLatin1String("onSchedule") && at.isValid() && now.time() >= at)
            task.lastAtTimeDate = now.date();
    }
}

void TaskScheduler::runEvent(Engine *engine, const char *event)
{
    for (TaskRun &task : tasks) {
        if (task.enabled && task.event == QLatin1String(event))
            runTask(engine, task, QString(), QVariant(), QVariant(), QString(), 0);
    }
}

void TaskScheduler::runOnStart(Engine *engine)
{
    runEvent(engine, "onStart");
}

void TaskScheduler::runOnStop(Engine *engine)
{
    runEvent(engine, "onStop");
}

bool TaskScheduler::shouldFire(const QString &modeText, const QVariant &previous, const QString &previousQuality,
                               const QVariant &current, const QString &currentQuality)
{
    const QString mode = modeText.trimmed().isEmpty() ? QStringLiteral("any") : modeText.trimmed();
    // Only the mode any lets bad quality through, so an edge does not fire on a bad reading.
    if (mode != QLatin1String("any") && qualityBad(currentQuality))
        return false;
    if (mode == QLatin1String("edgeRise"))
        return !toBool(previous) && toBool(current);
    if (mode == QLatin1String("edgeFall"))
        return toBool(previous) && !toBool(current);
    if (mode == QLatin1String("valueOnly"))
        return previous != current;
    // The mode any also fires on a quality change alone, such as good to bad with the value still
    // 5.
    return previous != current || previousQuality != currentQuality;
}

void TaskScheduler::onTagsChanged(Engine *engine, const TagBus *bus, const QStringList &ids)
{
    if (!started || !engine || !bus || ids.isEmpty())
        return;
    // A change reported while a script of this dispatch runs is only queued, once per id, and the
    // loop below takes it up in its next pass.
    if (m_dispatching) {
        for (const QString &id : ids) {
            if (!m_pendingTags.contains(id))
                m_pendingTags.append(id);
        }
        return;
    }
    m_dispatching = true;
    m_ranThisCascade.clear();
    m_pendingTags = ids;
    m_pass = 0;
    while (!m_pendingTags.isEmpty()) {
        if (m_pass >= kMaxCascadePasses) {
            taskCascadeDropped += m_pendingTags.size();
            logWarn(QStringLiteral("task cascade dropped %1 tags").arg(m_pendingTags.size()));
            m_pendingTags.clear();
            break;
        }
        const QStringList batch = m_pendingTags;
        m_pendingTags.clear();
        ++m_pass;
        for (const QString &id : batch) {
            // Only a tag-change task reads a tag's previous value: thousands of other tags cost no look-up.
            const bool watched = std::any_of(tasks.cbegin(), tasks.cend(), [&id](const TaskRun &task) {
                return task.event == QLatin1String("onTagChange") && task.tags.contains(id);
            });
            if (!watched)
                continue;
            const Seen previous = m_lastSeen.value(id);
            const TagValue now = bus->value(id);
            // Stored before the tasks run, so that if the tag comes back in a later pass it is
            // compared with this value and not the older one.
            m_lastSeen.insert(id, Seen{now.value, now.quality});
            for (TaskRun &task : tasks) {
                // The id set keeps a task to one run per cascade, even if several of its tags
                // change.
                if (!task.enabled || task.event != QLatin1String("onTagChange") || !task.tags.contains(id)
                    || m_ranThisCascade.contains(task.id)
                    || !shouldFire(task.mode, previous.value, previous.quality, now.value, now.quality))
                    continue;
                if (task.debounceMs <= 0) {
                    runTask(engine, task, id, now.value, previous.value, now.quality, 0);
                } else {
                    // Each further change that fires pushes the run back and replaces the pending
                    // data. With 200 ms, a change from 1 to 2 at 1000 and from 2 to 3 at 1150 give
                    // one run, from 1350 on, with old value 2 and new value 3.
                    task.debounceDueMs = QDateTime::currentMSecsSinceEpoch() + task.debounceMs;
                    task.pendingTag = id;
                    task.pendingValue = now.value;
                    task.pendingOldValue = previous.value;
                    task.pendingQuality = now.quality;
                }
            }
        }
    }
    m_dispatching = false;
    m_ranThisCascade.clear();
}

void TaskScheduler::tick(Engine *engine, qint64 nowMs)
{
    for (TaskRun &task : tasks) {
        if (task.enabled && task.debounceDueMs > 0 && task.debounceDueMs <= nowMs) {
            // Cleared before the run, so that a new debounce set off by the script itself is kept.
            task.debounceDueMs = 0;
            runTask(engine, task, task.pendingTag, task.pendingValue, task.pendingOldValue, task.pendingQuality, nowMs);
        }
    }
    const QDateTime local = localTime(nowMs);
    for (TaskRun &task : tasks) {
        if (!task.enabled || task.event != QLatin1String("onSchedule"))
            continue;
        bool due = false;
        // A cycle under 100 ms is not used; such a task goes by its time of day.
        if (task.cycleMs >= 100) {
            due = nowMs - task.lastRunMs >= task.cycleMs;
        } else {
            const QTime at = clockTime(task.atTime);
            // Due from the set time until midnight, once per local date, so a late tick still runs
            // it.
            due = at.isValid() && local.time() >= at && task.lastAtTimeDate != local.date();
        }
        if (!due)
            continue;
        if (task.running) {
            ++task.skippedCount;
            ++taskSkippedCount;
            continue;
        }
        runTask(engine, task, QString(), QVariant(), QVariant(), QString(), nowMs);
        task.lastAtTimeDate = local.date();
    }
}

void TaskScheduler::runTask(Engine *engine, TaskRun &task, const QString &tag, const QVariant &value,
                            const QVariant &oldValue, const QString &quality, qint64 nowMs)
{
    if (!engine || !task.enabled)
        return;
    if (nowMs <= 0)
        nowMs = QDateTime::currentMSecsSinceEpoch();
    if (task.suspendedUntilMs > nowMs)
        return;
    if (task.running) {
        ++task.skippedCount;
        ++taskSkippedCount;
        return;
    }
    // Noted before the script runs, so the tags it changes cannot start it again in the same
    // cascade.
    m_ranThisCascade.insert(task.id);
    task.running = true;
    ScriptCtxSnapshot ctx;
    ctx.screenId = QStringLiteral("task");
    ctx.elementId = task.id;
    ctx.event = task.event;
    ctx.tag = tag;
    ctx.value = value;
    ctx.oldValue = oldValue;
    ctx.quality = quality;
    const bool ok = engine->runTaskScript(task, ctx);
    task.running = false;
    ++task.runCount;
    ++taskRunCount;
    // This is the start time, and missed cycles are not made up: a 1000 ms cycle last run at 5000
    // and ticked at 8300 runs once, then is due from 9300.
    task.lastRunMs = nowMs;
    // Only this error code counts as a timeout; another failure leaves the consecutive count
    // unchanged.
    if (!ok && engine->lastScriptError().contains(QLatin1String("SCR-020"))) {
        ++task.timeoutCount;
        ++task.consecutiveTimeouts;
        ++taskTimeoutCount;
        if (task.consecutiveTimeouts >= 3) {
            // The wait doubles with each suspension up to a cap: 5, 10, 20, 40, then 60 s in place
            // of 80. Bounding the shift keeps the product from overflowing as suspendCount grows.
            const qint64 delay = qMin<qint64>(60000, qint64(5000) << qBound(0, task.suspendCount, 4));
            ++task.suspendCount;
            task.consecutiveTimeouts = 0;
            task.suspendedUntilMs = nowMs + delay;
            const unsigned seconds = static_cast<unsigned>(delay / 1000);
            engine->audit(QStringLiteral("task_suspended"), task.id,
                          QStringLiteral("consecutive script timeouts, retry in %1 s").arg(seconds));
            logWarn(QStringLiteral("task %1 suspended after timeouts (%2), retry in %3 s")
                        .arg(task.id, engine->lastScriptError())
                        .arg(seconds));
            engine->noteTaskSuspended(task.id, seconds);
        }
        return;
    }
    if (ok) {
        task.consecutiveTimeouts = 0;
        // One success after a suspension brings the next wait back to 5 s.
        if (task.suspendCount > 0) {
            task.suspendCount = 0;
            task.suspendedUntilMs = 0;
            engine->audit(QStringLiteral("task_resumed"), task.id, QString());
            logInfo(QStringLiteral("task %1 resumed").arg(task.id));
        }
    }
}

// A suspendedUntilMs in the past means the wait is over but no run has succeeded since.
QJsonObject TaskScheduler::statusJson() const
{
    QJsonArray list;
    for (const TaskRun &t : tasks)
        list.append(QJsonObject{{QStringLiteral("id"), t.id},
                                {QStringLiteral("event"), t.event},
                                {QStringLiteral("enabled"), t.enabled},
                                {QStringLiteral("runCount"), t.runCount},
                                {QStringLiteral("skippedCount"), t.skippedCount},
                                {QStringLiteral("timeoutCount"), t.timeoutCount},
                                {QStringLiteral("suspendCount"), t.suspendCount},
                                {QStringLiteral("suspendedUntilMs"), static_cast<double>(t.suspendedUntilMs)}});
    return QJsonObject{{QStringLiteral("taskRunCount"), taskRunCount},
                       {QStringLiteral("taskSkippedCount"), taskSkippedCount},
                       {QStringLiteral("taskTimeoutCount"), taskTimeoutCount},
                       {QStringLiteral("taskCascadeDropped"), taskCascadeDropped},
                       {QStringLiteral("tasks"), list}};
}

} // namespace Hmi
