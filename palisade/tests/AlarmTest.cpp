/*
 * Tests alarms at three levels: the bare condition on a bus, the life of a record through raise,
 * clear and acknowledge, and a whole Engine loaded from a pack on disk. The middle level calls
 * evaluate by hand after each write, while the engine test expects a validated write to have
 * raised the alarm by the time it returns. Records move from active to history, so the checks
 * follow both lists, and the steps within a test build on each other.
 */
#include "PaliTestSupport.h"

#include <palisade/engine/AlarmEngine.h>
#include <palisade/engine/Engine.h>
#include <palisade/engine/EngineScriptHost.h>
#include <palisade/tagbus/TagBus.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using Hmi::AlarmDef;
using Hmi::AlarmEngine;
using Hmi::Engine;

namespace {

QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

// Builds alarm "a" on tag T. The cases use min and max with "in" and "out", and limit with "hi"
// and "lo"; the rest keeps its defaults.
AlarmDef def(const char *mode, double min = 0, double max = 0, double limit = 0)
{
    AlarmDef d;
    d.id = QStringLiteral("a");
    d.var = QStringLiteral("T");
    d.mode = QLatin1String(mode);
    d.min = min;
    d.max = max;
    d.limit = limit;
    return d;
}

} // namespace

TEST(AlarmConditions, ModesAndValues)
{
    struct Case
    {
        AlarmDef def;
        QVariant value;
        bool raised;
    };
    // Both ends belong to "in": 10 and 20 raise it, 9.99 does not, and "out" is the exact
    // opposite. "HI" in capitals is not a limit check: 5 raises it although the limit is 100, and
    // 0 does not, just as with "bool". Text counts too: " On " is true despite blanks and case,
    // "yes" is not, and "2.5" lies below 3. 0.5 is true, so it is not cut to an integer first.
    const Case cases[] = {
        {def("in", 10, 20), 10, true},          {def("in", 10, 20), 20, true},
        {def("in", 10, 20), 9.99, false},       {def("in", 10, 20), 20.01, false},
        {def("out", 10, 20), 9.99, true},       {def("out", 10, 20), 20.01, true},
        {def("out", 10, 20), 10, false},        {def("out", 10, 20), 20, false},
        {def("HI", 0, 0, 100), 5, true},        {def("HI", 0, 0, 100), 0, false},
        {def("bool"), QStringLiteral(" On "), true}, {def("bool"), QStringLiteral("yes"), false},
        {def("bool"), 0.5, true},               {def("hi", 0, 0, -1), QVariant(), true},
        {def("lo", 0, 0, 3), QStringLiteral("2.5"), true},
    };
    for (const Case &c : cases) {
        Hmi::TagBus bus;
        // The row with an invalid value leaves T off the bus. It still raises "hi" with limit -1,
        // as a missing tag counts as 0 and 0 > -1.
        if (c.value.isValid())
            bus.set(QStringLiteral("T"), c.value);
        EXPECT_EQ(AlarmEngine::condition(c.def, &bus), c.raised) << c.def.mode.toStdString() << " " << c.value.toString().toStdString();
    }
    // For "bool" a missing tag is false, so an alarm does not rise before its tag has a value.
    Hmi::TagBus bus;
    EXPECT_FALSE(AlarmEngine::condition(def("bool"), &bus));
}

TEST(AlarmLifecycle, AcknowledgeClearAndHistory)
{
    LogSandbox box;
    Hmi::TagBus bus;
    AlarmEngine alarms;
    // Three alarms cover the paths: "a" waits for acknowledgement and has sound, "f" needs none
    // but is kept in history, "q" needs none and leaves no trace.
    AlarmDef d = def("bool");
    d.sound = true;
    AlarmDef quiet = def("bool");
    quiet.id = QStringLiteral("q");
    quiet.var = QStringLiteral("Q");
    quiet.ackRequired = false;
    quiet.retainHistory = false;
    AlarmDef free = def("bool");
    free.id = QStringLiteral("f");
    free.var = QStringLiteral("F");
    free.ackRequired = false;
    alarms.setDefinitions({d, quiet, free});
    QSignalSpy raised(&alarms, &AlarmEngine::alarmRaised);
    // Write and evaluation go together, so each call is one step in the life of an alarm.
    const auto set = [&](const char *tag, bool on) {
        bus.set(QLatin1String(tag), on);
        alarms.evaluate(&bus);
    };
    // Raise, clear, acknowledge: "acked" in the history, acknowledged after it cleared.
    set("T", true);
    set("T", false);
    // Cleared but not acknowledged: the record stays in active as "gone" until someone
    // acknowledges it.
    ASSERT_EQ(alarms.active.size(), 1);
    EXPECT_EQ(alarms.active.first().state, QStringLiteral("gone"));
    // Raised again while waiting: active again, no second tone.
    set("T", true);
    EXPECT_EQ(alarms.active.first().state, QStringLiteral("active"));
    // The clear time is reset with the new raise; otherwise the active record would carry the end
    // of its earlier phase.
    EXPECT_EQ(alarms.active.first().clearMs, 0);
    EXPECT_EQ(raised.size(), 1);
    set("T", false);
    // The condition is already false, so the acknowledgement ends the record and moves it to
    // history.
    EXPECT_TRUE(alarms.acknowledge(QStringLiteral("a"), QStringLiteral("anna")));
    ASSERT_EQ(alarms.history.size(), 1);
    EXPECT_EQ(alarms.history.last().state, QStringLiteral("acked"));
    // Greater or equal, since both steps can fall into the same millisecond.
    EXPECT_GE(alarms.history.last().ackMs, alarms.history.last().clearMs);
    EXPECT_EQ(alarms.history.last().ackUser, QStringLiteral("anna"));
    // Raise, acknowledge twice, clear: "gone".
    set("T", true);
    EXPECT_TRUE(alarms.acknowledge(QStringLiteral("a"), QStringLiteral("x")));
    // A second acknowledgement is accepted and its user replaces the first, as the "bob" check on
    // the history shows.
    EXPECT_TRUE(alarms.acknowledge(QStringLiteral("a"), QStringLiteral("bob")));
    EXPECT_EQ(alarms.active.first().state, QStringLiteral("acked"));
    set("T", false);
    // Already acknowledged, so clearing ends the record at once, with "gone" as its last state
    // instead of "acked".
    EXPECT_TRUE(alarms.active.isEmpty());
    EXPECT_EQ(alarms.history.last().state, QStringLiteral("gone"));
    EXPECT_EQ(alarms.history.last().ackUser, QStringLiteral("bob"));
    // Without acknowledgement the record leaves at once; retainHistory false leaves none.
    set("F", true);
    set("F", false);
    EXPECT_EQ(alarms.history.last().id, QStringLiteral("f"));
    EXPECT_EQ(alarms.history.last().ackMs, 0);
    set("Q", true);
    set("Q", false);
    // Two runs of "a" and one of "f"; "q" added nothing.
    EXPECT_EQ(alarms.history.size(), 3);
    EXPECT_TRUE(alarms.active.isEmpty());
    // Nothing is active any more, so there is nothing to acknowledge and the call returns false.
    EXPECT_FALSE(alarms.acknowledge(QStringLiteral("a"), QString()));
    // Two raises of "a", one each of "f" and "q"; the return from "gone" to active sent none.
    // Argument 0 is the id and argument 1 tells whether the alarm has sound.
    ASSERT_EQ(raised.size(), 4);
    EXPECT_TRUE(raised.at(0).at(1).toBool());
    EXPECT_TRUE(raised.at(1).at(1).toBool());
    EXPECT_EQ(raised.at(2).at(0).toString(), QStringLiteral("f"));
    EXPECT_FALSE(raised.at(2).at(1).toBool());
    // 0 means neither no history nor an endless one: it gives 200.
    alarms.setMaxHistory(0);
    EXPECT_EQ(alarms.maxHistory, 200);
}

TEST(AlarmLifecycle, HistoryFileWithOldKeys)
{
    LogSandbox box;
    const QString path = box.path(QStringLiteral("data/alarm_history.json"));
    // ackedMs and goneMs must land in ackMs and clearMs. Three different times would show a mix-up
    // of the fields.
    writeText(path, R"({"history":[{"id":"a","state":"acked","raisedMs":100,"ackedMs":300,"goneMs":200}]})");
    AlarmEngine alarms;
    alarms.historyPath = path;
    alarms.persist = true;
    alarms.loadHistory();
    ASSERT_EQ(alarms.history.size(), 1);
    EXPECT_EQ(alarms.history.first().raiseMs, 100);
    EXPECT_EQ(alarms.history.first().ackMs, 300);
    EXPECT_EQ(alarms.history.first().clearMs, 200);
    // Loading with persist off empties the list instead of keeping what was loaded before.
    alarms.persist = false;
    alarms.loadHistory();
    EXPECT_TRUE(alarms.history.isEmpty());
}

TEST(AlarmsInTheEngine, SoundStrobeAckAndPersistence)
{
    LogSandbox box;
    const QString pack = box.path(QStringLiteral("pack"));
    // "hot" has sound and waits for acknowledgement, "wet" has neither. Both hang on internal
    // tags, so the test can drive them by writing.
    writePack(pack, {QStringLiteral("main")},
              {QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_Hot","type":"BOOL","kind":"internal"},)"
                              R"({"id":"HMI_Wet","type":"BOOL","kind":"internal"}]})"),
               QStringLiteral(R"(alarms.json={"alarms":[{"id":"hot","var":"HMI_Hot","sound":true,"severity":"high"},)"
                              R"({"id":"wet","var":"HMI_Wet","ackRequired":false}]})"),
               QStringLiteral(R"(runtime.json={"alarm":{"persist":true,"maxHistory":0}})")});
    Engine engine;
    engine.applyConfig(Hmi::RuntimeConfig());
    ASSERT_TRUE(engine.load(pack, builtinRes()));
    int beeps = 0;
    // A counter takes the place of the tone, so beeps can be checked without audio.
    engine.setAlarmBeep([&beeps]() { ++beeps; });
    QSignalSpy strobes(&engine, &Engine::alarmStrobe);
    ASSERT_TRUE(engine.startProviders());
    engine.setCurrentChannel(QStringLiteral("local"));
    EXPECT_TRUE(engine.validatedWrite(QStringLiteral("HMI_Hot"), true));
    EXPECT_TRUE(engine.validatedWrite(QStringLiteral("HMI_Wet"), true));
    // Both alarms flash but only "hot" beeps. No event loop runs in between, so the signals must
    // come within the writes.
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(strobes.size(), 2);
    // The script host's ackAlarm without an id acknowledges every active alarm.
    Hmi::EngineScriptHost host(&engine, QStringLiteral("local"), QStringLiteral("script:-/x"), QString());
    host.ackAlarm(QString());
    // Acknowledged alarms stay active while their condition holds, and "wet" is marked too
    // although it needs no acknowledgement.
    EXPECT_EQ(engine.alarms().active.size(), 2);
    for (const Hmi::AlarmRecord &r : engine.alarms().active)
        EXPECT_EQ(r.state, QStringLiteral("acked"));
    // "hot" is acknowledged, so this write ends it and the next acknowledgement misses, which
    // returns false and logs a warning.
    EXPECT_TRUE(engine.validatedWrite(QStringLiteral("HMI_Hot"), false));
    EXPECT_FALSE(engine.ackAlarm(QStringLiteral("hot")));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("alarm ack missed hot")));
    // The maxHistory of 0 in runtime.json arrives here as 200.
    EXPECT_EQ(engine.history().alarmCapacity, 200);
    const QVector<Hmi::AlarmRecord> stored = engine.history().alarmHistory(QString(), QString(), 0);
    // Only "hot" has ended; "wet" is still active and not yet stored.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().id, QStringLiteral("hot"));
    EXPECT_EQ(stored.first().state, QStringLiteral("gone"));
    // Each raise with sound beeps again; one without sound only flashes.
    EXPECT_TRUE(engine.validatedWrite(QStringLiteral("HMI_Hot"), true));
    // "wet" is still active, so it has to clear before it can be raised, and flash, again.
    EXPECT_TRUE(engine.validatedWrite(QStringLiteral("HMI_Wet"), false));
    EXPECT_TRUE(engine.validatedWrite(QStringLiteral("HMI_Wet"), true));
    EXPECT_EQ(beeps, 2);
    // Two from the first raises plus one for each alarm raised again.
    EXPECT_EQ(strobes.size(), 4);
    engine.stopProviders();
}
