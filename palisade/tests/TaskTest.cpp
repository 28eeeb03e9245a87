/*
 * Tests the task scheduler at three depths: the bare shouldFire decision, a scheduler ticked with
 * made-up times, and a whole engine loaded from a small pack written on the spot. In the engine
 * tests a tag write starts a task whose script writes further tags, and the results are read back
 * from the tag bus, the log, the audit trail and the run counters. Debounces, cycles and
 * suspensions are passed by handing tick a later time, so no test sleeps.
 */
#include "PaliTestSupport.h"

#include <palisade/engine/Engine.h>
#include <palisade/engine/TaskScheduler.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using Hmi::Engine;
using Hmi::TaskScheduler;

namespace {

QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

// Fixed to UTC, so that a task's time of day means the same whatever the machine's time zone.
QDateTime utcClock(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

qint64 utcMs(int day, const char *time)
{
    return QDateTime(QDate(2026, 3, day), QTime::fromString(QLatin1String(time), QStringLiteral("HH:mm:ss")), Qt::UTC)
        .toMSecsSinceEpoch();
}

const char *const kTags = R"({"tags":[
{"id":"HMI_Go","type":"BOOL","kind":"internal"},
{"id":"HMI_X","type":"INT","kind":"internal"},
{"id":"HMI_Y","type":"INT","kind":"internal"},
{"id":"HMI_Z","type":"INT","kind":"internal"},
{"id":"HMI_W","type":"INT","kind":"internal"},
{"id":"HMI_Runs","type":"STRING","kind":"internal"},
{"id":"HMI_In","type":"INT","kind":"internal"},
{"id":"HMI_Seen","type":"INT","kind":"internal"},
{"id":"HMI_Slow","type":"INT","kind":"internal"}]})";

// Builds one tag-change task as JSON. The source goes in unescaped, so scripts must use single
// quotes; extra lands just before the closing brace and must start with its own comma.
QString task(const char *id, const char *tag, const char *source, const char *extra = "")
{
    return QStringLiteral(R"({"id":"%1","event":"onTagChange","tags":["%2"],"source":"%3"%4})")
        .arg(QLatin1String(id), QLatin1String(tag), QLatin1String(source), QLatin1String(extra));
}

// Loads a pack in which A to E form a chain: HMI_Go starts A, which writes HMI_X, which starts B,
// and so on through HMI_Y, HMI_Z and HMI_W to E. Apart from it, deb follows HMI_In with a
// debounce, and slow does nothing until HMI_Slow is above 0.
class Tasks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString tasks =
            QStringList{task("A", "HMI_Go", "hmi.write('HMI_Runs', hmi.read('HMI_X') + 1); hmi.write('HMI_X', 1);"),
                        task("B", "HMI_X", "hmi.write('HMI_Y', 1);"), task("C", "HMI_Y", "hmi.write('HMI_Z', 1);"),
                        task("D", "HMI_Z", "hmi.write('HMI_W', 1);"), task("E", "HMI_W", "hmi.write('HMI_Seen', 99);"),
                        task("deb", "HMI_In", "hmi.write('HMI_Seen', hmi.ctx.value);", R"(,"debounceMs":500)"),
                        QStringLiteral(R"({"id":"slow","event":"onSchedule","cycleMs":100,)"
                                       R"("source":"if (hmi.read('HMI_Slow') > 0) { hmi.write('HMI_W', 1); hmi.write('HMI_W', 2); hmi.write('HMI_W', 3); }"})")}
                .join(QLatin1Char(','));
        const QString pack = box.path(QStringLiteral("pack"));
        writePack(pack, {QStringLiteral("main")},
                  {QStringLiteral("tags.json=") + QLatin1String(kTags),
                   QStringLiteral("tasks.json={\"tasks\":[%1]}").arg(tasks)});
        engine.applyConfig(Hmi::RuntimeConfig());
        QString error;
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(engine.load(pack, builtinRes(), &error)) << error.toStdString();
        ASSERT_TRUE(engine.startProviders());
        engine.setCurrentChannel(QStringLiteral("local"));
    }
    void TearDown() override { engine.stopProviders(); }

    // Declared before the engine and so destroyed after it: the sandbox outlives whatever the
    // engine still does while closing.
    LogSandbox box;
    Engine engine;
};

} // namespace

// Edges go by truth, so 0 to " On " is a rise: text is trimmed and its case ignored. "any" fires
// on a change of quality alone, while "valueOnly" needs a new value that also arrives good, so 5
// to 6 with bad quality does not fire.
TEST(TaskTriggers, EdgesQualitiesAndValues)
{
    struct Case
    {
        const char *mode;
        QVariant before;
        const char *beforeQuality;
        QVariant after;
        const char *afterQuality;
        bool fires;
    };
    const Case cases[] = {
        {"edgeRise", false, "good", true, "good", true},
        {"edgeRise", true, "good", false, "good", false},
        {"edgeFall", true, "good", false, "good", true},
        {"edgeFall", false, "good", true, "good", false},
        {"edgeRise", 0, "good", QStringLiteral(" On "), "good", true},
        {"any", 5, "good", 5, "bad", true},
        {"valueOnly", 5, "good", 5, "bad", false},
        {"valueOnly", 5, "good", 6, "bad", false},
        {"valueOnly", 5, "good", 6, "good", true},
        {"", 5, "good", 5, "good", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TaskScheduler::shouldFire(QLatin1String(c.mode), c.before, QLatin1String(c.beforeQuality), c.after,
                                            QLatin1String(c.afterQuality)),
                  c.fires)
            << c.mode << " " << c.after.toString().toStdString();
}

TEST(TaskSchedules, CyclesOnTheTickGridAndTimesOfDay)
{
    LogSandbox box;
    Engine engine; // runs no scripts here: the tasks have none to run
    TaskScheduler scheduler;
    scheduler.setClock(utcClock);
    Hmi::TaskDef cycle;
    cycle.id = QStringLiteral("cyc");
    cycle.event = QStringLiteral("onSchedule");
    // Deliberately no multiple of the 100 ms tick, to show how a due time between two ticks is
    // handled.
    cycle.cycleMs = 1050;
    Hmi::TaskDef morning;
    morning.id = QStringLiteral("am");
    morning.event = QStringLiteral("onSchedule");
    morning.atTime = QStringLiteral("08:00:00");
    scheduler.setTasks({cycle, morning});
    const qint64 start = utcMs(1, "09:00:00");
    // Primed at 09:00, when 08:00 has already passed: the morning task must wait for the next day
    // instead of catching up.
    scheduler.prime(nullptr, start);
    scheduler.setStarted(true);
    QVector<qint64> runs;
    for (qint64 t = start + 100; t <= start + 3400; t += 100) {
        const int before = scheduler.tasks.at(0).runCount;
        scheduler.tick(&engine, t);
        if (scheduler.tasks.at(0).runCount > before)
            runs.append(t - start);
    }
    // A run falls on the first tick at or after its due time, and the next is counted from that
    // run: 1050 gives 1100, then 2150 gives 2200, then 3250 gives 3300. Counting from the start
    // would give 2100 for the second.
    EXPECT_EQ(runs, QVector<qint64>({1100, 2200, 3300}));
    EXPECT_EQ(scheduler.tasks.at(1).runCount, 0);
    scheduler.tick(&engine, utcMs(2, "07:59:59"));
    EXPECT_EQ(scheduler.tasks.at(1).runCount, 0);
    scheduler.tick(&engine, utcMs(2, "08:00:00"));
    // Ten seconds past the time of day, yet no second run: it fires once a day.
    scheduler.tick(&engine, utcMs(2, "08:00:10"));
    EXPECT_EQ(scheduler.tasks.at(1).runCount, 1);
    const QJsonObject status = scheduler.statusJson();
    // Compared with the live counters, since the later ticks can run the cyclic task too.
    EXPECT_EQ(status.value(QStringLiteral("taskRunCount")).toInt(),
              scheduler.tasks.at(0).runCount + scheduler.tasks.at(1).runCount);
}

// The passes run A, B, C and D. D's write of HMI_W would need a fifth pass for E, so that one tag
// is dropped: HMI_W holds 1 but HMI_Seen stays 0.
TEST_F(Tasks, CascadesStopAfterFourPasses)
{
    EXPECT_TRUE(engine.validatedWrite(QStringLiteral("HMI_Go"), true));
    // "1" shows that A ran once and read HMI_X as 0, before its own write set it to 1.
    EXPECT_EQ(engine.tagBus().value(QStringLiteral("HMI_Runs")).value.toString(), QStringLiteral("1"));
    EXPECT_EQ(engine.tagBus().value(QStringLiteral("HMI_W")).value.toInt(), 1);
    EXPECT_EQ(engine.tagBus().value(QStringLiteral("HMI_Seen")).value.toInt(), 0);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("task cascade dropped 1 tags")));
    EXPECT_EQ(engine.infoJson().value(QStringLiteral("taskCascadeDropped")).toInt(), 1);
}

TEST_F(Tasks, DebounceRunsOnceWithTheLastValues)
{
    for (int v : {1, 2, 3})
        EXPECT_TRUE(engine.validatedWrite(QStringLiteral("HMI_In"), v));
    // Taken after the writes, so the tick 100 ms on falls within the 500 ms debounce and the one
    // 60 s on lies well past it.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    engine.tasks().tick(&engine, now + 100);
    EXPECT_EQ(engine.tagBus().value(QStringLiteral("HMI_Seen")).value.toInt(), 0);
    engine.tasks().tick(&engine, now + 60000);
    // A further tick, to show that the pending run was used up and is not repeated.
    engine.tasks().tick(&engine, now + 60100);
    EXPECT_EQ(engine.tagBus().value(QStringLiteral("HMI_Seen")).value.toInt(), 3);
    int debounced = 0;
    for (const Hmi::TaskRun &t : engine.tasks().tasks)
        debounced += t.id == QLatin1String("deb") ? t.runCount : 0;
    EXPECT_EQ(debounced, 1);
}

TEST_F(Tasks, RepeatedTimeOutsSuspendWithGrowingDelays)
{
    Hmi::ScriptRunLimits limits;
    // Few enough steps to cut slow off during its three writes, yet enough for the run that skips
    // them. A step limit makes the time-out independent of the machine's speed.
    limits.maxSteps = 6;
    engine.setScriptRunLimits(limits);
    QSignalSpy suspended(&engine, &Engine::taskSuspended);
    engine.tagBus().set(QStringLiteral("HMI_Slow"), 1);
    qint64 t = QDateTime::currentMSecsSinceEpoch() + 1000;
    // Looks the task up afresh at each call and returns a reference, so the counters read are the
    // current ones.
    const auto slow = [&]() -> const Hmi::TaskRun & {
        for (const Hmi::TaskRun &task : engine.tasks().tasks) {
            if (task.id == QLatin1String("slow"))
                return task;
        }
        // Only there so that every path returns a reference; the fixture's pack does contain slow.
        return engine.tasks().tasks.first();
    };
    // Steps of 200 ms exceed the 100 ms cycle, so each tick runs the task. t is left at the last
    // tick, from which the suspension is counted.
    for (int i = 0; i < 3; ++i)
        engine.tasks().tick(&engine, t += 200);
    ASSERT_EQ(slow().timeoutCount, 3);
    ASSERT_EQ(suspended.size(), 1);
    EXPECT_EQ(suspended.at(0).at(1).toString(), QStringLiteral("Task slow timed out repeatedly; retrying in 5 s."));
    EXPECT_EQ(slow().suspendedUntilMs, t + 5000);
    // Suspended: nothing runs; then three more time-outs give 10 s.
    engine.tasks().tick(&engine, t + 4000);
    // Runs that timed out count as runs too, so 3 means that nothing was added while suspended.
    EXPECT_EQ(slow().runCount, 3);
    t += 5000;
    for (int i = 0; i < 3; ++i)
        engine.tasks().tick(&engine, t += 200);
    ASSERT_EQ(suspended.size(), 2);
    EXPECT_EQ(suspended.at(1).at(1).toString(), QStringLiteral("Task slow timed out repeatedly; retrying in 10 s."));
    // A run that succeeds clears the suspension.
    engine.tagBus().set(QStringLiteral("HMI_Slow"), 0);
    // Exactly the end of the 10 s suspension, which already allows a run; with HMI_Slow at 0 the
    // script finishes within its steps.
    engine.tasks().tick(&engine, t += 10000);
    EXPECT_EQ(slow().suspendCount, 0);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("task slow resumed")));
    QStringList actions;
    // Entries come newest first, so prepending puts them in the order they happened. The resumed
    // entry has no detail, which leaves the trailing space in the expected text.
    for (const Hmi::AuditRecord &r : engine.history().auditEntries(0, 0, QString(), 0)) {
        if (r.action.startsWith(QLatin1String("task_")))
            actions.prepend(r.action + QLatin1Char(' ') + r.detail);
    }
    EXPECT_EQ(actions, QStringList({"task_suspended consecutive script timeouts, retry in 5 s",
                                    "task_suspended consecutive script timeouts, retry in 10 s", "task_resumed "}));
}
