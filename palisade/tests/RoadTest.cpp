// The runtime's whole data path against a simulated PLC: a program assembled
// from IL runs on a simulator instance whose Modbus TCP slave the engine's
// "modbus-tcp" connection polls; writes land in the PLC's data words.
#include <palisade/engine/Engine.h>
#include <palisade/providers/TagProvider.h>

#include <quillon/IL_compiled.h>
#include <quillon/tests/TestCatalogue.h>
#include <shell/tests/LinkClient.h>
#include <shell/tests/SimProcess.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// D n through the PLC link (the register area counts bytes).
qint64 dataWord(const LinkClient &link, int n)
{
    return link.readRegister(8, quint16(6144 + 2 * n));
}

// A simulator instance running the program with its Modbus TCP slave on the port.
struct SimulatedPlc
{
    SimulatedPlc(const QString &root, const QByteArray &code, quint16 port)
        : plc(QStringLiteral("road"), root)
        , link(&plc)
    {
        plc.start();
        ok = link.download("0:/APP", code).back() == 0
             && link.download("MTSLAVE", "<MTSlave Port=\"" + QByteArray::number(port) + "\"/>").back() == 0
             && link.download("ProgCfg",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProgCfg><Config><MTSLAVE/></Config>"
                              "<MAIN/></ProgCfg>")
                        .back()
                    == 0
             && link.clear(0x0010) == 0;
        plc.startPLC();
        ok = ok && SimTest::waitUntil([&] { return plc.configBits() & 0x20; }, 15000);
    }

    PLCInstance plc;
    LinkClient link;
    bool ok = false;
};

} // namespace

TEST(RoadTest, EngineReadsAndWritesASimulatedPlcOverModbusTcp)
{
    qunsetenv("TARNLINK_ROOT");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("HMI_LOG", dir.filePath(QStringLiteral("palisade.log")).toLocal8Bit());

    TestCatalogue catalogue;
    QByteArray code;
    for (const char *line : {"LD SM0", "MOV K1234 D0", "END"}) {
        QByteArray words;
        IL_compiled il(catalogue.plc(), QLatin1String(line), words, false);
        ASSERT_TRUE(il.succeeded()) << line << ": " << il.errorText().toStdString();
        code += words;
    }

    const quint16 port = SimTest::freePort();
    for (const char *folder : {"plc1", "plc2"})
        QDir().mkpath(dir.filePath(QLatin1String(folder)));
    auto plc = std::make_unique<SimulatedPlc>(dir.filePath(QStringLiteral("plc1")), code, port);
    ASSERT_TRUE(plc->ok);
    ASSERT_TRUE(SimTest::waitUntil([&] { return dataWord(plc->link, 0) == 1234; }));

    const QString pack = dir.filePath(QStringLiteral("pack"));
    writeFile(pack + QStringLiteral("/index.json"),
              R"({"schemaVersion":1,"screens":[{"screenId":"main","file":"screens/main.json"}]})");
    writeFile(pack + QStringLiteral("/screens/main.json"), R"({"screenId":"main","elements":[]})");
    writeFile(pack + QStringLiteral("/tags.json"),
              R"({"tags":[{"id":"T1","type":"INT","connectionId":"plc"},{"id":"SP","type":"INT","connectionId":"plc"}]})");
    writeFile(pack + QStringLiteral("/connections.json"),
              QStringLiteral(R"({"connections":[{"id":"plc","driver":"modbus-tcp","host":"127.0.0.1","port":%1,)"
                             R"("station":1,"timeoutMs":1000,"reconnectMs":300,"maps":[)"
                             R"({"tag":"T1","address":"4x0","rw":"r"},{"tag":"SP","address":"4x10","rw":"rw"}]}]})")
                  .arg(port)
                  .toUtf8());
    writeFile(pack + QStringLiteral("/runtime.json"), R"({"data":{"pollMs":50,"scanOnDemand":false}})");

    Hmi::Engine engine;
    engine.applyConfig(Hmi::RuntimeConfig());
    QString error;
    ASSERT_TRUE(engine.load(pack, QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res"), &error))
        << error.toStdString();
    ASSERT_TRUE(engine.startProviders());
    ASSERT_EQ(engine.provider()->name(), QStringLiteral("plc"));
    const auto t1 = [&] { return engine.tagBus().value(QStringLiteral("T1")); };
    const auto linkQuality = [&] { return engine.connectionDefs().value(QStringLiteral("plc")).quality; };

    // T1 arrives good; a write of SP lands in D10.
    ASSERT_TRUE(SimTest::waitUntil(
        [&] { return t1().value.toInt() == 1234 && t1().quality == "good" && linkQuality() == "good"; }, 15000));
    ASSERT_TRUE(engine.provider()->write(QStringLiteral("SP"), 77));
    EXPECT_TRUE(SimTest::waitUntil([&] { return dataWord(plc->link, 10) == 77; }));

    // The PLC goes away: the link turns bad and T1 keeps its value.
    plc.reset();
    ASSERT_TRUE(SimTest::waitUntil([&] { return linkQuality() == QLatin1String("bad"); }, 15000));
    EXPECT_TRUE(SimTest::waitUntil([&] { return t1().quality == QLatin1String("bad"); }));
    EXPECT_EQ(t1().value.toInt(), 1234);

    // A new instance on the same port brings it back after the reconnect wait.
    plc = std::make_unique<SimulatedPlc>(dir.filePath(QStringLiteral("plc2")), code, port);
    ASSERT_TRUE(plc->ok);
    EXPECT_TRUE(SimTest::waitUntil([&] { return linkQuality() == QLatin1String("good") && t1().quality == "good"; },
                                   15000));
    EXPECT_EQ(t1().value.toInt(), 1234);
    engine.stopProviders();
    plc.reset();
}
