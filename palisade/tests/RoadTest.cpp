// The runtime's whole data path against PLCs: a program assembled from IL runs
// on a simulator instance whose Modbus TCP slave the engine's "modbus-tcp"
// connection polls, and two MELSEC PLCs are played by the MC fixture server
// ("melsec-q" over TCP with 3E binary frames, "melsec-fx-a1e" over UDP); an S7-1200 is played by
// node-snap7's S7 server and an Omron PLC by the FINS fixture server.
#include <palisade/engine/Engine.h>
#include <palisade/providers/TagProvider.h>

#include <drivers/tests/NodePeer.h>
#include <modbus/tests/ModbusPeers.h>
#include <quillon/IL_compiled.h>
#include <quillon/tests/TestCatalogue.h>
#include <shell/tests/LinkClient.h>
#include <shell/tests/SimProcess.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <MissingPeer.h>

#include <memory>

// Shared with the web road test of this program.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile::open() creates a file but not its folder, so the folders come first. The ASSERT below
    // leaves only this helper, so a test that needs the file has to look at HasFatalFailure()
    // itself.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

namespace {

// D n through the PLC link (the register area counts bytes).
qint64 dataWord(const LinkClient &link, int n)
{
    // Each word takes two bytes from 6144 on, so D0 is read at 6144 and D10 at 6144 + 20 = 6164.
    // The cast to 16 bits limits n to 29695; a larger one would wrap round to another register.
    return link.readRegister(8, quint16(6144 + 2 * n));
}

// A simulator instance running the program with its Modbus TCP slave on the port.
struct SimulatedPlc
{
    // gtest's ASSERT macros cannot be used in a constructor, so the outcome is kept in ok, which a
    // test has to check before it uses the PLC.
    SimulatedPlc(const QString &root, const QByteArray &code, quint16 port)
        : plc(QStringLiteral("road"), root)
        , link(&plc)
    {
        plc.start();
        // The last entry of each download's answer is its status, and 0 counts as success. The &&
        // chain stops at the first step that fails, so ok tells that a step failed but not which
        // one.
        ok = link.download("0:/APP", code).back() == 0
             && link.download("MTSLAVE", "<MTSlave Port=\"" + QByteArray::number(port) + "\"/>").back() == 0
             && link.download("ProgCfg",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProgCfg><Config><MTSLAVE/></Config>"
                              "<MAIN/></ProgCfg>")
                        .back()
                    == 0
             && link.clear(0x0010) == 0;
        plc.startPLC();
        // With ok already false the wait is skipped, so a failed download does not cost another 15
        // seconds.
        ok = ok && SimTest::waitUntil([&] { return plc.configBits() & 0x20; }, 15000);
    }

    // The order of these members matters: link is built from the address of plc, so plc has to be
    // constructed before it and destroyed after it.
    PLCInstance plc;
    LinkClient link;
    bool ok = false;
};

// The MC fixture server (written for the driver tests; no MELSEC server is packaged here).
std::unique_ptr<PythonModbusServer> startMcFixture(const char *transport, int port)
{
    // With port 0 the fixture chooses a port, which the caller reads from the returned object's
    // port field; a fixed port is passed to come back where an earlier one was. The result is null
    // when the script does not start, so check it before use.
    auto server = std::make_unique<PythonModbusServer>();
    if (!server->start({QLatin1String(transport), QString::number(port)},
                       QStringLiteral(QUORVANTIS_SOURCE_DIR "/panel/drivers/tests/data/mc_fixture.py")))
        return nullptr;
    return server;
}

// A pack with one screen and the given tags and connections, polled every 50 ms,
// loaded into the engine with its providers started.
void startPack(Hmi::Engine &engine, const QString &pack, const QByteArray &tags, const QByteArray &connections)
{
    writeFile(pack + QStringLiteral("/index.json"),
              R"({"schemaVersion":1,"screens":[{"screenId":"main","file":"screens/main.json"}]})");
    writeFile(pack + QStringLiteral("/screens/main.json"), R"({"screenId":"main","elements":[]})");
    // tags and connections are pasted between the brackets as they are: JSON objects parted by
    // commas, without an outer array and without a trailing comma, which would make the file
    // invalid JSON.
    writeFile(pack + QStringLiteral("/tags.json"), R"({"tags":[)" + tags + "]}");
    writeFile(pack + QStringLiteral("/connections.json"), R"({"connections":[)" + connections + "]}");
    writeFile(pack + QStringLiteral("/runtime.json"), R"({"data":{"pollMs":50,"scanOnDemand":false}})");
    engine.applyConfig(Hmi::RuntimeConfig());
    QString error;
    ASSERT_TRUE(engine.load(pack, QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res"), &error))
        << error.toStdString();
    ASSERT_TRUE(engine.startProviders());
    // Makes sure the pack runs on the PLC provider; values from another provider, such as the
    // simulated one, would prove nothing about the drivers.
    ASSERT_EQ(engine.provider()->name(), QStringLiteral("plc"));
}

} // namespace

TEST(RoadTest, EngineReadsAndWritesASimulatedPlcOverModbusTcp)
{
    // A value inherited from the calling environment must not reach the test, whose instance gets
    // its root folder as an argument.
    qunsetenv("TARNLINK_ROOT");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("HMI_LOG", dir.filePath(QStringLiteral("palisade.log")).toLocal8Bit());

    TestCatalogue catalogue;
    QByteArray code;
    // Each IL line is compiled alone and its words are appended in order, so code ends up holding
    // the program from LD to END. Running it puts 1234 into D0, the value looked for below first
    // through the link and then through the engine.
    for (const char *line : {"LD SM0", "MOV K1234 D0", "END"}) {
        QByteArray words;
        IL_compiled il(catalogue.plc(), QLatin1String(line), words, false);
        ASSERT_TRUE(il.succeeded()) << line << ": " << il.errorText().toStdString();
        code += words;
    }

    // The port is picked once and used for both instances, because the engine's connection keeps
    // the port it was loaded with.
    const quint16 port = SimTest::freePort();
    // Each instance gets a root folder of its own, so the second one starts without anything the
    // first left on disk.
    for (const char *folder : {"plc1", "plc2"})
        QDir().mkpath(dir.filePath(QLatin1String(folder)));
    auto plc = std::make_unique<SimulatedPlc>(dir.filePath(QStringLiteral("plc1")), code, port);
    ASSERT_TRUE(plc->ok);
    // D0 is first checked without the engine: a failure here lies with the program or the
    // simulator, not with Modbus or the tag bus.
    ASSERT_TRUE(SimTest::waitUntil([&] { return dataWord(plc->link, 0) == 1234; }));

    // Declared after dir, so the engine is destroyed before the folder that holds its pack is
    // removed.
    Hmi::Engine engine;
    startPack(engine, dir.filePath(QStringLiteral("pack")),
              R"({"id":"T1","type":"INT","connectionId":"plc"},{"id":"SP","type":"INT","connectionId":"plc"})",
              QStringLiteral(R"({"id":"plc","driver":"modbus-tcp","host":"127.0.0.1","port":%1,)"
                             R"("station":1,"timeoutMs":1000,"reconnectMs":300,"maps":[)"
                             R"({"tag":"T1","address":"4x0","rw":"r"},{"tag":"SP","address":"4x10","rw":"rw"}]})")
                  .arg(port)
                  .toUtf8());
    // The ASSERTs in startPack() return from that function only; without this check the test would
    // go on with an engine that did not load.
    if (HasFatalFailure())
        return;
    // Both lambdas fetch the value anew on each call; a copy taken once would never change inside
    // waitUntil().
    const auto t1 = [&] { return engine.tagBus().value(QStringLiteral("T1")); };
    const auto linkQuality = [&] { return engine.connectionDefs().value(QStringLiteral("plc")).quality; };

    // T1 arrives good; a write of SP lands in D10.
    ASSERT_TRUE(SimTest::waitUntil(
        [&] { return t1().value.toInt() == 1234 && t1().quality == "good" && linkQuality() == "good"; }, 15000));
    ASSERT_TRUE(engine.provider()->write(QStringLiteral("SP"), 77));
    // The arrival is waited for and read through the PLC link, so it does not depend on the
    // engine's own view of SP.
    EXPECT_TRUE(SimTest::waitUntil([&] { return dataWord(plc->link, 10) == 77; }));

    // The PLC goes away: the link turns bad and T1 keeps its value.
    plc.reset();
    // The connection's 1000 ms timeout and 300 ms reconnect wait fit many times into the 15
    // seconds, which leaves room for a slow machine.
    ASSERT_TRUE(SimTest::waitUntil([&] { return linkQuality() == QLatin1String("bad"); }, 15000));
    EXPECT_TRUE(SimTest::waitUntil([&] { return t1().quality == QLatin1String("bad"); }));
    EXPECT_EQ(t1().value.toInt(), 1234);

    // A new instance on the same port brings it back after the reconnect wait.
    plc = std::make_unique<SimulatedPlc>(dir.filePath(QStringLiteral("plc2")), code, port);
    ASSERT_TRUE(plc->ok);
    // The engine is neither reloaded nor restarted here; it has to find the new instance by
    // itself.
    EXPECT_TRUE(SimTest::waitUntil([&] { return linkQuality() == QLatin1String("good") && t1().quality == "good"; },
                                   15000));
    // The kept value was 1234 as well, so this line alone cannot show a fresh read; the good
    // quality waited for above does that.
    EXPECT_EQ(t1().value.toInt(), 1234);
    // Polling ends before the PLC is destroyed, so the engine does not see one more lost
    // connection during the teardown.
    engine.stopProviders();
    plc.reset();
}

TEST(RoadTest, EngineReadsAndWritesTwoMelsecPlcsPlayedByTheMcFixture)
{
    qunsetenv("TARNLINK_ROOT");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("HMI_LOG", dir.filePath(QStringLiteral("palisade.log")).toLocal8Bit());

    auto q = startMcFixture("tcp", 0);
    auto fx = startMcFixture("udp", 0);
    ASSERT_TRUE(q && fx);
    // The ports are saved because both fixtures are destroyed later and their successors have to
    // listen on the same ones.
    const int qPort = q->port;
    const int fxPort = fx->port;
    // The two PLCs get different values in different registers, so an exchange of the two
    // connections would show.
    ASSERT_EQ(q->command("set D 0 1234"), "ok");
    ASSERT_EQ(fx->command("set D 5 4321"), "ok");

    Hmi::Engine engine;
    startPack(engine, dir.filePath(QStringLiteral("pack")),
              R"({"id":"Q0","type":"INT","connectionId":"q"},{"id":"Flag","type":"BOOL","connectionId":"q"},)"
              R"({"id":"F5","type":"INT","connectionId":"fx"})",
              QStringLiteral(R"({"id":"q","driver":"melsec-q","host":"127.0.0.1","port":%1,"timeoutMs":500,)"
                             R"("reconnectMs":300,"maps":[{"tag":"Q0","address":"D0","rw":"r"},)"
                             R"({"tag":"Flag","address":"D10.4","rw":"rw"}]},)"
                             R"({"id":"fx","driver":"melsec-fx-a1e","host":"127.0.0.1","port":%2,"timeoutMs":500,)"
                             R"("reconnectMs":300,"driverOptions":{"transport":"udp"},)"
                             R"("maps":[{"tag":"F5","address":"D5","rw":"r"}]})")
                  .arg(qPort)
                  .arg(fxPort)
                  .toUtf8());
    if (HasFatalFailure())
        return;
    const auto tag = [&](const char *id) { return engine.tagBus().value(QLatin1String(id)); };
    const auto link = [&](const char *id) { return engine.connectionDefs().value(QLatin1String(id)).quality; };
    const auto bothGood = [&] {
        return tag("Q0").quality == "good" && tag("F5").quality == "good" && link("q") == "good" && link("fx") == "good";
    };

    ASSERT_TRUE(SimTest::waitUntil(bothGood, 15000));
    EXPECT_EQ(tag("Q0").value.toInt(), 1234);
    EXPECT_EQ(tag("F5").value.toInt(), 4321);

    // A provider write of the bit D10.4 lands in the PLC's word.
    ASSERT_TRUE(engine.provider()->write(QStringLiteral("Flag"), true));
    // Bit 4 of a word that was zero gives 1 << 4 = 16. There is no wait here: the test expects the
    // value to be in the PLC when write() returns.
    EXPECT_EQ(q->command("get D 10 1"), "values 16");

    // Both PLCs stop: the links turn bad and the values stay.
    q.reset();
    fx.reset();
    // UDP has no connection that could close, so the fx link can turn bad only through requests
    // that fail, each within its 500 ms timeout.
    ASSERT_TRUE(SimTest::waitUntil([&] { return link("q") == "bad" && link("fx") == "bad"; }, 15000));
    EXPECT_TRUE(SimTest::waitUntil([&] { return tag("Q0").quality == "bad" && tag("F5").quality == "bad"; }));
    EXPECT_EQ(tag("Q0").value.toInt(), 1234);
    EXPECT_EQ(tag("F5").value.toInt(), 4321);

    // Back on their ports: both come back after the reconnect wait.
    q = startMcFixture("tcp", qPort);
    fx = startMcFixture("udp", fxPort);
    ASSERT_TRUE(q && fx);
    // The new values differ from the kept 1234 and 4321, so seeing 77 and 88 proves that the
    // registers were read again after the reconnect.
    ASSERT_EQ(q->command("set D 0 77"), "ok");
    ASSERT_EQ(fx->command("set D 5 88"), "ok");
    EXPECT_TRUE(SimTest::waitUntil([&] { return bothGood() && tag("Q0").value.toInt() == 77 && tag("F5").value.toInt() == 88; },
                                   15000));;
    engine.stopProviders();
}

TEST(RoadTest, EngineReadsAndWritesAnS7AndAnOmronPlc)
{
    // Looked up before anything is started; an empty string means that node-snap7 was found.
    const QString missing = NodePeer::missing("node-snap7");
    if (!missing.isEmpty())
        QUORVANTIS_MISSING_PEER(missing.toStdString());
    qunsetenv("TARNLINK_ROOT");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("HMI_LOG", dir.filePath(QStringLiteral("palisade.log")).toLocal8Bit());

    auto s7 = std::make_unique<NodePeer>();
    ASSERT_TRUE(s7->start(QStringLiteral(QUORVANTIS_SOURCE_DIR "/panel/drivers/tests/data/s7_server.js"), {}));
    ScriptPeer fins;
    ASSERT_TRUE(fins.startProgram(QStringLiteral("/usr/bin/python3"),
                                  {QStringLiteral(QUORVANTIS_SOURCE_DIR "/panel/drivers/tests/data/fins_fixture.py"),
                                   QStringLiteral("tcp")}));
    // Bytes 01 and 02 at offset 0 of DB1 make the word 0x0102 = 258, high byte first. With the
    // bytes swapped the tag would read 0x0201 = 513.
    ASSERT_EQ(s7->command("set DB 1 0 0102"), "ok");
    ASSERT_EQ(fins.command("set D 10 555"), "ok");

    Hmi::Engine engine;
    startPack(engine, dir.filePath(QStringLiteral("pack")),
              R"({"id":"S7W","type":"INT","connectionId":"s7"},{"id":"OmW","type":"INT","connectionId":"om"})",
              QStringLiteral(R"({"id":"s7","driver":"s7-1200","host":"127.0.0.1:%1","reconnectMs":300,)"
                             R"("driverOptions":{"snap7Library":"libsnap7.so"},)"
                             R"("maps":[{"tag":"S7W","address":"DB1.DBW0","rw":"rw"}]},)"
                             R"({"id":"om","driver":"omron-fins-tcp","host":"127.0.0.1","port":%2,"timeoutMs":500,)"
                             R"("reconnectMs":300,"maps":[{"tag":"OmW","address":"D10","rw":"rw"}]})")
                  .arg(s7->port)
                  .arg(fins.port)
                  .toUtf8());
    if (HasFatalFailure())
        return;
    const auto tag = [&](const char *id) { return engine.tagBus().value(QLatin1String(id)); };
    const auto link = [&](const char *id) { return engine.connectionDefs().value(QLatin1String(id)).quality; };
    ASSERT_TRUE(SimTest::waitUntil(
        [&] { return tag("S7W").quality == "good" && tag("OmW").quality == "good" && link("s7") == "good"; }, 15000));
    EXPECT_EQ(tag("S7W").value.toInt(), 0x0102);
    EXPECT_EQ(tag("OmW").value.toInt(), 555);

    ASSERT_TRUE(engine.provider()->write(QStringLiteral("S7W"), 0x1234));
    // The written word comes back as bytes 12 and 34, which checks the byte order of the write
    // path too, again without a wait.
    EXPECT_EQ(s7->command("get DB 1 0 2"), "bytes 1234");
    ASSERT_TRUE(engine.provider()->write(QStringLiteral("OmW"), 77));
    EXPECT_EQ(fins.command("get D 10 1"), "values 77");

    // The S7 server goes away: only its connection turns bad.
    s7.reset();
    ASSERT_TRUE(SimTest::waitUntil([&] { return link("s7") == "bad"; }, 15000));
    // The two connections have to fail separately: the Omron link is checked right after the S7
    // link is seen to be bad.
    EXPECT_EQ(link("om"), "good");
    // 77 was written by the engine and OmW was 555 before, so this also shows that a written value
    // comes back by polling.
    EXPECT_TRUE(SimTest::waitUntil([&] { return tag("OmW").quality == "good" && tag("OmW").value.toInt() == 77; }));
    engine.stopProviders();
}
