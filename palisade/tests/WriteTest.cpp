/*
 * Drives an Engine through refused, clamped, queued and retried tag writes and checks what each
 * leaves behind. Each test writes a small pack to a temporary folder, loads it and, except where
 * no provider is wanted, starts the providers before writing; all but one of those use the
 * simulated provider. Operator and service writes go through validatedWrite, script writes through
 * scriptWriteTag and the PLC queue, which is emptied by an explicit flush. Results are read back
 * from the tag bus, the failure signals, the audit history, the log and infoJson.
 */
#include "PaliTestSupport.h"

#include <palisade/engine/Engine.h>

#include <drivers/tests/TestDriverState.h>

#include <QLibrary>
#include <QSignalSpy>

#include <gtest/gtest.h>

using Hmi::Engine;

namespace {

QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

// Tags of every kind the write checks tell apart; c1 is enabled, c2 not.
const char *const kTags = R"(
{"id":"P","type":"INT","connectionId":"c1"},
{"id":"P_r","type":"INT","connectionId":"c1","rw":"r"},
{"id":"P_off","type":"INT","connectionId":"c2"},
{"id":"HMI_ro","type":"INT","kind":"internal","rw":"ro"},
{"id":"HMI_r","type":"INT","kind":"internal","rw":"r"},
{"id":"HMI_Lvl2","type":"INT","kind":"internal","minLevel":2},
{"id":"HMI_Speed","type":"REAL","kind":"internal","max":100},
{"id":"HMI_S_Shift","type":"INT","kind":"internal","scope":"session"},
{"id":"HMI_Q","type":"INT","kind":"internal","qualityVar":"HMI_QV"},
{"id":"HMI_QV","type":"STRING","kind":"internal"},
{"id":"HMI_Denied","type":"INT","kind":"internal","scriptAccess":"deny"},
{"id":"HMI_Big","type":"LREAL","kind":"internal","init":5},
{"id":"HMI_Flag","type":"BOOL","kind":"internal","qualityVar":"HMI_QV"},
{"id":"HMI_Ro","type":"INT","kind":"internal","scriptAccess":"ro"})";

// Tags and connections are comma-separated JSON objects without the enclosing brackets, which are
// added here, while runtime is a complete object. The folder name is fixed, so one box holds one
// pack at a time.
QString writePackWithTags(const LogSandbox &box, const QString &tags, const QString &connections,
                          const QString &runtime = QStringLiteral("{}"))
{
    const QString folder = box.path(QStringLiteral("pack"));
    writePack(folder, {QStringLiteral("main")},
              {QStringLiteral("tags.json={\"tags\":[%1]}").arg(tags),
               QStringLiteral("connections.json={\"connections\":[%1]}").arg(connections),
               QStringLiteral("runtime.json=%1").arg(runtime)});
    return folder;
}

class Writes : public ::testing::Test
{
protected:
    // The simulated provider, chosen by name; c1 is enabled, c2 not.
    void start(const QString &network = QStringLiteral("{}"), int guestLevel = 1)
    {
        const QString runtime = QStringLiteral(R"({"data":{"provider":"sim"},"display":{"network":%1}})").arg(network);
        // P_off belongs to the disabled c2, which is what makes its writes fail as offline. The
        // HMI_ tags are internal and need no mapping.
        QString connections = QStringLiteral(
            R"({"id":"c1","driver":"x","maps":[{"tag":"P","address":"D0"},{"tag":"P_r","address":"D1"}]},)"
            R"({"id":"c2","driver":"x","enabled":false,"maps":[{"tag":"P_off","address":"D2"}]})");
        const QString pack = writePackWithTags(box, QLatin1String(kTags), connections, runtime);
        Hmi::RuntimeConfig config;
        // The default guest level 1 lies below the minLevel 2 of HMI_Lvl2, so an operator write to
        // that tag is denied.
        config.guestLevel = guestLevel;
        engine.applyConfig(config);
        QString error;
        // ASSERT macros return from the enclosing function without a value, so this helper has to
        // be void.
        ASSERT_TRUE(engine.load(pack, builtinRes(), &error)) << error.toStdString();
    }

    QStringList auditLines()
    {
        QStringList lines;
        const auto entries = engine.history().auditEntries(0, 0, QString(), 0);
        // Each entry becomes one string such as "write_clamp HMI_Speed 150->100", so a test can
        // match part of it with filter() or the whole of it with count() and contains().
        for (auto it = entries.crbegin(); it != entries.crend(); ++it)
            lines.append(QStringLiteral("%1 %2 %3").arg(it->action, it->target, it->detail));
        return lines;
    }

    // The box is declared before the engine, so it is destroyed after it and outlives anything the
    // engine does while shutting down.
    LogSandbox box;
    Engine engine;
};

} // namespace

TEST_F(Writes, ChecksInOrderWithTheirOperatorMessages)
{
    start();
    QSignalSpy detailed(&engine, &Engine::writeFailedDetailed);
    QString reason;
    // HMI_ro is accepted in the table below once providers run, so this refusal comes from the
    // missing provider alone.
    EXPECT_FALSE(engine.validatedWrite(QStringLiteral("HMI_ro"), 1, false, nullptr, &reason));
    EXPECT_EQ(reason, QStringLiteral("no provider"));
    ASSERT_EQ(detailed.size(), 1);
    EXPECT_EQ(detailed.at(0).at(2).toString(), QStringLiteral("Write failed: no data provider."));

    ASSERT_TRUE(engine.startProviders());
    // The session tag in the table stores its value under the current channel, so a channel must
    // be set before the loop.
    engine.setCurrentChannel(QStringLiteral("local"));
    struct Case
    {
        const char *tag;
        QVariant value;
        const char *reason; // empty: written
        const char *message;
    };
    // For the internal tags, rw "r" refuses an operator write while "ro" lets it through.
    // HMI_Speed has max 100, so 150 counts as a success and is stored as 100.
    const Case cases[] = {
        {"P_r", 1, "tag is read-only", "Write failed: tag is not writable."},
        {"HMI_ro", 7, "", ""},
        {"HMI_r", 7, "tag is read-only", "Write failed: tag is not writable."},
        {"HMI_Lvl2", 3, "access denied", "Write failed: access denied."},
        {"P_off", 3, "connection offline", "Write failed: connection offline."},
        {"HMI_Q", 3, "bad quality", "Write failed: bad tag quality."},
        {"HMI_Speed", 150, "", ""},
        {"HMI_S_Shift", 4, "", ""},
    };
    // HMI_Q takes its quality from HMI_QV. The text is padded and capitalised on purpose, and the
    // write must still be refused as bad quality.
    engine.tagBus().set(QStringLiteral("HMI_QV"), QStringLiteral(" Timeout "));
    for (const Case &c : cases) {
        // The spy accumulates signals and reason keeps its last text, so an accepted case
        // following a refused one needs both emptied first.
        detailed.clear();
        reason.clear();
        const bool written = engine.validatedWrite(QLatin1String(c.tag), c.value, false, nullptr, &reason);
        // An empty reason starts with the terminating zero, so the negation gives true for the
        // cases expected to be written.
        EXPECT_EQ(written, !*c.reason) << c.tag;
        EXPECT_EQ(reason, QLatin1String(c.reason)) << c.tag;
        if (*c.reason) {
            ASSERT_EQ(detailed.size(), 1) << c.tag;
            EXPECT_EQ(detailed.at(0).at(2).toString(), QLatin1String(c.message)) << c.tag;
            // Argument 3 of the signal is true for an offline connection and false for the other
            // refusals here. QByteArray makes this a comparison of text, not of pointers.
            EXPECT_EQ(detailed.at(0).at(3).toBool(), QByteArray(c.reason) == "connection offline") << c.tag;
            EXPECT_EQ(engine.writeFailures().value(QLatin1String(c.tag)), QLatin1String(c.reason));
            EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"),
                                     QStringLiteral("write %1 rejected: %2").arg(QLatin1String(c.tag), QLatin1String(c.reason))));
        }
    }
    // The table ends with two accepted writes, so no error is left standing although earlier cases
    // were refused.
    EXPECT_EQ(engine.infoJson().value(QStringLiteral("lastWriteError")).toString(), QString());
    EXPECT_EQ(engine.tagBus().value(QStringLiteral("HMI_ro")).value.toInt(), 7);
    EXPECT_DOUBLE_EQ(engine.tagBus().value(QStringLiteral("HMI_Speed")).value.toDouble(), 100.0);
    EXPECT_EQ(engine.tagBus().value(QStringLiteral("HMI_S_Shift"), QStringLiteral("local")).value.toInt(), 4);
    // The session value belongs to the channel that wrote it; net-1 must not see the 4 written by
    // local.
    EXPECT_NE(engine.tagBus().value(QStringLiteral("HMI_S_Shift"), QStringLiteral("net-1")).value.toInt(), 4);

    // A slide's write is clamped silently; its audit record waits for the drag to end.
    engine.setDragWrite(true);
    EXPECT_TRUE(engine.validatedWrite(QStringLiteral("HMI_Speed"), 170));
    engine.setDragWrite(false);
    const QStringList audit = auditLines();
    // The drag write of 170 was also limited to 100, yet the only clamp record is the one for 150
    // from the table.
    EXPECT_EQ(audit.filter(QStringLiteral("write_clamp")), QStringList{QStringLiteral("write_clamp HMI_Speed 150->100")});
    EXPECT_TRUE(audit.contains(QStringLiteral("write_fail P_off connection offline")));
    EXPECT_EQ(audit.count(QStringLiteral("write HMI_Speed 100")), 1);
    // Ending the drag does not write the record by itself. The count of "write HMI_Speed 100"
    // stays at 1 from the table and reaches 2 only after this flush.
    engine.flushDragAudit();
    EXPECT_EQ(auditLines().count(QStringLiteral("write HMI_Speed 100")), 2);

    // The service side: its own level, no session tags, nothing of the operator's bookkeeping.
    Hmi::ExternalWriteRequest request{QStringLiteral("HMI_Lvl2"), 5, 2, QStringLiteral("modbus-slave"), QString()};
    // The request carries level 2, which meets the minLevel of HMI_Lvl2, although the guest level
    // of 1 was refused above.
    EXPECT_TRUE(engine.validatedWrite(request.tag, request.value, false, &request, &reason));
    request.tag = QStringLiteral("HMI_S_Shift");
    EXPECT_FALSE(engine.validatedWrite(request.tag, 1, false, &request, &reason));
    EXPECT_EQ(reason, QStringLiteral("session tag"));
    request.tag = QStringLiteral("Nope");
    EXPECT_FALSE(engine.validatedWrite(request.tag, 1, false, &request, &reason));
    EXPECT_EQ(reason, QStringLiteral("write failed"));
    // The same kind of refusal for an operator would be entered under the tag; a service write
    // leaves no entry.
    EXPECT_FALSE(engine.writeFailures().contains(QStringLiteral("Nope")));
    // The request gives one name and leaves its last field empty, and the log line shows that name
    // as both client and service.
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"),
                             QStringLiteral("external write client=modbus-slave service=modbus-slave tag=HMI_Lvl2 ok=1")));

    // A session tag without a channel has nowhere to go.
    engine.setCurrentChannel(QString());
    EXPECT_FALSE(engine.validatedWrite(QStringLiteral("HMI_S_Shift"), 1, false, nullptr, &reason));
    EXPECT_EQ(reason, QStringLiteral("no session channel"));

    // The last refused write is repeated as it was.
    engine.setCurrentChannel(QStringLiteral("local"));
    EXPECT_FALSE(engine.validatedWrite(QStringLiteral("P_off"), 9));
    detailed.clear();
    EXPECT_FALSE(engine.retryLastWrite());
    ASSERT_EQ(detailed.size(), 1);
    EXPECT_EQ(detailed.at(0).at(0).toString(), QStringLiteral("P_off"));
    EXPECT_EQ(engine.infoJson().value(QStringLiteral("lastWriteError")).toString(), QStringLiteral("connection offline"));
    EXPECT_TRUE(engine.infoJson().value(QStringLiteral("offline")).toBool());
    engine.stopProviders();
}

TEST(WritesBeforeAny, RetryWithoutAWriteFails)
{
    LogSandbox box;
    Engine engine;
    EXPECT_FALSE(engine.retryLastWrite());
}

TEST_F(Writes, ScriptWritesQueueAndReadsFallBack)
{
    // With this policy net-1 is refused as a read-only channel further down, while local may still
    // write.
    start(QStringLiteral(R"({"writePolicy":"pin"})"));
    ASSERT_TRUE(engine.startProviders());
    const QString local = QStringLiteral("local");

    // Three writes of one PLC tag are one queued write, sent after the script.
    for (int v : {1, 2, 3})
        EXPECT_TRUE(engine.scriptWriteTag(local, QStringLiteral("P"), v));
    EXPECT_EQ(engine.plcWriteQueueDepth(), 1);
    // The script reads back its own latest value before anything has been flushed.
    EXPECT_EQ(engine.scriptReadTag(QStringLiteral("P")).toDouble(), 3.0);
    engine.flushPlcWrites();
    EXPECT_EQ(engine.plcWriteQueueDepth(), 0);
    EXPECT_EQ(engine.tagBus().value(QStringLiteral("P")).value.toInt(), 3);
    // The filter matches by substring, so a record for the superseded values 1 or 2 would show up
    // here and fail the comparison.
    EXPECT_EQ(auditLines().filter(QStringLiteral("write P")), QStringList{QStringLiteral("write P 3")});

    // A runtime tag written by a script takes the value at once, unaudited.
    EXPECT_TRUE(engine.scriptWriteTag(local, QStringLiteral("HMI_ro"), 8));
    EXPECT_EQ(engine.tagBus().value(QStringLiteral("HMI_ro")).value.toInt(), 8);
    EXPECT_TRUE(auditLines().filter(QStringLiteral("HMI_ro")).isEmpty());

    struct Refusal
    {
        const char *channel;
        const char *tag;
        const char *reason;
    };
    // HMI_ro was just written from local, so only the channel differs in the first row. HMI_Ro is
    // a different tag: ids are case-sensitive.
    const Refusal refusals[] = {
        {"net-1", "HMI_ro", "readonly channel"},
        {"local", "HMI_Denied", "scriptAccess deny"},
        {"local", "HMI_Ro", "scriptAccess readonly"},
    };
    for (const Refusal &r : refusals) {
        EXPECT_FALSE(engine.scriptWriteTag(QLatin1String(r.channel), QLatin1String(r.tag), 1)) << r.tag;
        EXPECT_EQ(engine.writeFailures().value(QLatin1String(r.tag)), QLatin1String(r.reason));
    }

    // Reads a script may not make, or of a value gone bad, give 0 (false for BOOL).
    engine.tagBus().set(QStringLiteral("HMI_Denied"), 4);
    engine.tagBus().set(QStringLiteral("HMI_QV"), QStringLiteral("timeout"));
    engine.tagBus().set(QStringLiteral("HMI_Q"), 6);
    engine.tagBus().set(QStringLiteral("HMI_Flag"), true);
    const QVariant zero(0.0);
    EXPECT_EQ(engine.scriptReadTag(QStringLiteral("HMI_Denied")), zero);
    EXPECT_EQ(engine.scriptReadTag(QStringLiteral("HMI_Big")), zero);
    EXPECT_EQ(engine.scriptReadTag(QStringLiteral("HMI_Q")), zero);
    EXPECT_EQ(engine.scriptReadTag(QStringLiteral("HMI_Flag")), QVariant(false));
    // One quality variable governs both HMI_Q and HMI_Flag. Once it is good again the stored 6 and
    // true reappear, so the fallback hides a value without overwriting it.
    engine.tagBus().set(QStringLiteral("HMI_QV"), QStringLiteral("good"));
    EXPECT_EQ(engine.scriptReadTag(QStringLiteral("HMI_Q")), QVariant(6.0));
    EXPECT_EQ(engine.scriptReadTag(QStringLiteral("HMI_Flag")), QVariant(true));
    // HMI_ro has no quality variable; here the bad quality is put on the tag itself, and its 8
    // reads as 0.
    engine.tagBus().put(QStringLiteral("HMI_ro"), 8, QStringLiteral("bad"));
    EXPECT_EQ(engine.scriptReadTag(QStringLiteral("HMI_ro")), zero);
    engine.stopProviders();
}

TEST_F(Writes, FullPlcQueueReportsTheDroppedWrite)
{
    QString tags = QLatin1String(kTags);
    QString maps;
    for (int i = 0; i < 33; ++i) {
        // The new tags follow the shared ones, hence the leading comma. The maps string starts
        // empty, so its separator is left out for W0.
        tags += QStringLiteral(",{\"id\":\"W%1\",\"type\":\"INT\",\"connectionId\":\"c3\"}").arg(i);
        maps += QStringLiteral("%1{\"tag\":\"W%2\",\"address\":\"D%2\"}").arg(i ? QStringLiteral(",") : QString()).arg(i);
    }
    const QString pack = writePackWithTags(box, tags,
                                           QStringLiteral(R"({"id":"c3","driver":"x","maps":[%1]})").arg(maps),
                                           QStringLiteral(R"({"data":{"provider":"sim"}})"));
    engine.applyConfig(Hmi::RuntimeConfig());
    ASSERT_TRUE(engine.load(pack, builtinRes()));
    ASSERT_TRUE(engine.startProviders());
    QSignalSpy failed(&engine, &Engine::writeFailed);
    engine.setCurrentChannel(QStringLiteral("local"));
    // The tags are all different, so nothing is merged and the 32 writes fill the queue exactly.
    for (int i = 0; i < 32; ++i)
        engine.queuePlcWrite(QStringLiteral("W%1").arg(i), i);
    EXPECT_EQ(failed.size(), 0);
    // The 33rd write pushes out the oldest entry: W0 is reported as failed, W32 takes a place and
    // the depth stays at 32.
    engine.queuePlcWrite(QStringLiteral("W32"), 32);
    EXPECT_EQ(engine.plcWriteDropped(), 1u);
    EXPECT_EQ(engine.plcWriteQueueDepth(), 32);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("W0"));
    EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("write queue full"));
    EXPECT_EQ(engine.infoJson().value(QStringLiteral("plcWriteDropped")).toInt(), 1);
    engine.flushPlcWrites();
    EXPECT_EQ(engine.tagBus().value(QStringLiteral("W32")).value.toInt(), 32);
    engine.stopProviders();
}

TEST(WritesToAPlc, OwnQualityCountsOnceTheTagWasGood)
{
    LogSandbox box;
    // The variable is process-wide, so it is set before the providers start and removed at the end
    // to keep it from other tests.
    qputenv("TARNLINK_ROOT", QByteArray(TEST_DRIVER_DIR));
    QLibrary lib(QStringLiteral(TEST_DRIVER_DIR "/tarnlink_testfull.so"));
    // resolve() loads the library on demand and returns null on failure, so the pointer is checked
    // before the state is reset through it.
    const auto stateFunction = reinterpret_cast<TestDriverStateFunction>(lib.resolve("tarnlink_test_state"));
    ASSERT_NE(stateFunction, nullptr);
    // The driver answers as it does when loaded fresh, whatever an earlier test of this process asked of it.
    *stateFunction() = TestDriverState();
    const QString pack = writePackWithTags(
        box, QStringLiteral(R"({"id":"A","type":"INT","connectionId":"c1"})"),
        QStringLiteral(R"({"id":"c1","driver":"testfull","maps":[{"tag":"A","address":"D0"}]})"),
        QStringLiteral(R"({"data":{"pollMs":20,"scanOnDemand":false}})"));
    Engine engine;
    engine.applyConfig(Hmi::RuntimeConfig());
    ASSERT_TRUE(engine.load(pack, builtinRes()));
    ASSERT_TRUE(engine.startProviders());
    // The runtime settings name no provider here, unlike the simulated packs, and the engine is
    // expected to pick the PLC one.
    ASSERT_EQ(engine.provider()->name(), QStringLiteral("plc"));
    // Polling runs in the background, so the test waits until the tag has been good once. From
    // then on its own quality can block a write.
    ASSERT_TRUE(waitFor([&] { return engine.tagBus().value(QStringLiteral("A")).goodMs > 0; }));
    EXPECT_TRUE(engine.validatedWrite(QStringLiteral("A"), 12));
    engine.tagBus().put(QStringLiteral("A"), 12, QStringLiteral("bad"));
    QSignalSpy detailed(&engine, &Engine::writeFailedDetailed);
    QString reason;
    // The write of 12 passed while the tag was good; 13 is refused after the quality turned bad.
    // The reason text differs from the "bad quality" given for a quality variable.
    EXPECT_FALSE(engine.validatedWrite(QStringLiteral("A"), 13, false, nullptr, &reason));
    EXPECT_EQ(reason, QStringLiteral("tag quality bad"));
    ASSERT_EQ(detailed.size(), 1);
    EXPECT_EQ(detailed.at(0).at(2).toString(), QStringLiteral("Write failed: tag quality bad."));
    engine.stopProviders();
    qunsetenv("TARNLINK_ROOT");
}
