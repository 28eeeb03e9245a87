/*
 * Tests external services from the plug-in loader up to whole runtimes with real peers. The first
 * tests cover finding and loading plug-ins and the ServiceManager alone. The ServiceWrites fixture
 * then runs an engine on its own thread, and Modbus, OPC UA and MQTT clients read and write its
 * tags while the tests compare tag values, audit entries, diagnostics and the log. Engine state is
 * reached through onEngine or through calls that may come from other threads. Later tests reload
 * the pack under load and count summarised refusals. Tests whose outside programs are not
 * installed report a missing peer.
 */
#include "PaliTestSupport.h"
#include "TestServiceState.h"

#include <palisade/engine/Engine.h>
#include <palisade/entry/DataThread.h>
#include <palisade/entry/HmiFileTransfer.h>
#include <palisade/gateway/NetGateway.h>
#include <palisade/providers/WriteBox.h>
#include <palisade/services/ServiceManager.h>
#include <palisade/services/ServicePluginHost.h>
#include <palisade/shell/RefusalSummary.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibrary>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStandardPaths>
#include <QFileInfo>
#include <QTcpSocket>

#include <gtest/gtest.h>
#include <MissingPeer.h>
#include <OtherAccount.h>

#include <csignal>
#include <iostream>
#include <thread>

#include <services/mqtt/tests/BrokerRelay.h>
#include <services/mqtt/tests/MosquittoBroker.h>

namespace {

QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

// Copies a library into folder/<id>/brindle_<id>.so and returns the copy's path.
QString installAs(const QString &library, const QString &folder, const QString &id)
{
    const QString dir = QDir(folder).filePath(id);
    QDir().mkpath(dir);
    const QString target = QDir(dir).filePath(Hmi::servicePluginFileName(Hmi::servicePluginBaseName(id)));
    // QFile::copy does not replace an existing file, so an earlier copy has to go first.
    QFile::remove(target);
    QFile::copy(library, target);
    return target;
}

// The host caches libraries by their bytes: loading the built file first makes
// every copy of it resolve to this one library, whose state the tests read.
TestServiceState *testState()
{
    // Both statics are set up once, in this order, so the host has loaded the library before
    // QLibrary resolves the state function from it. The result is null if either step failed, and
    // callers assert on that before using it.
    static const bool primed = Hmi::loadServicePlugin(QStringLiteral(TEST_SERVICE_PATH), nullptr) != nullptr;
    static QLibrary library(QStringLiteral(TEST_SERVICE_PATH));
    const auto state = reinterpret_cast<TestServiceStateFunction>(library.resolve("brindle_test_state"));
    return primed && state ? state() : nullptr;
}

const QString kProgramServices = QStringLiteral("services");

} // namespace

TEST(ServicePluginHost, FindsLoadsAndCreates)
{
    LogSandbox box;
    ASSERT_NE(testState(), nullptr);
    const QString program = QCoreApplication::applicationDirPath();
    {
        ScopedEnv root("BRINDLE_ROOT", QByteArray("/r"));
        // The search order is the root variable, the pack, then the program's folder. Folder names
        // keep the id exactly as given, with its spaces and capitals, while the base name below is
        // trimmed, lower-cased and has its hyphen turned into an underscore.
        EXPECT_EQ(Hmi::servicePluginFolders(QStringLiteral(" Modbus-Slave "), QStringLiteral("/p")),
                  QStringList({"/r/ Modbus-Slave ", "/p/services/ Modbus-Slave ", program + "/services/ Modbus-Slave "}));
    }
    ScopedEnv noRoot("BRINDLE_ROOT", QByteArray());
    // With no root set and no pack folder given, the program's own folder is the only one left to
    // search.
    EXPECT_EQ(Hmi::servicePluginFolders(QStringLiteral("modbus-slave"), QString()),
              QStringList{program + QStringLiteral("/services/modbus-slave")});
    EXPECT_EQ(Hmi::servicePluginBaseName(QStringLiteral(" Modbus-Slave ")), QStringLiteral("brindle_modbus_slave"));
    EXPECT_EQ(Hmi::servicePluginFileName(QStringLiteral("brindle_x")), QStringLiteral("brindle_x.so"));

    // The program's own copy of the Modbus slave.
    QString error;
    auto modbus = Hmi::findServicePlugin(QStringLiteral("modbus-slave"), box.path(QStringLiteral("pack")), &error);
    ASSERT_NE(modbus, nullptr) << error.toStdString();
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"),
                             QStringLiteral("service plugin loaded: %1/services/modbus-slave/brindle_modbus_slave.so")
                                 .arg(program)));

    // BRINDLE_ROOT wins over the pack; equal bytes elsewhere are not loaded again.
    const QString pack = box.path(QStringLiteral("pack"));
    const QString rootDir = box.path(QStringLiteral("root"));
    // Both copies have the same bytes, so which of them was chosen can be seen only from the path
    // in the log line.
    const QString inPack = installAs(QStringLiteral(TEST_SERVICE_PATH), pack + QStringLiteral("/services"), "x-svc");
    const QString inRoot = installAs(QStringLiteral(TEST_SERVICE_PATH), rootDir, "x-svc");
    {
        ScopedEnv root("BRINDLE_ROOT", rootDir.toLocal8Bit());
        auto plugin = Hmi::findServicePlugin(QStringLiteral("x-svc"), pack, &error);
        ASSERT_NE(plugin, nullptr) << error.toStdString();
        EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("service plugin loaded: %1").arg(inRoot)));
    }
    // Equal function pointers show that both paths lead to one loaded library, and the next check
    // that it is the same one the tests opened through QLibrary.
    EXPECT_EQ(Hmi::loadServicePlugin(inPack, &error), Hmi::loadServicePlugin(inRoot, &error));
    EXPECT_EQ(Hmi::loadServicePlugin(inPack, &error),
              reinterpret_cast<Hmi::ServiceCreateFunction>(QLibrary(QStringLiteral(TEST_SERVICE_PATH)).resolve("brindle_create")));

    // A refused create is reported and asked again next time, from the cached library.
    {
        // The root variable is no longer set here, so the copy in the pack is the one found and
        // named in the error.
        ScopedEnv refuse("BRINDLE_TEST_REFUSE", QByteArray("1"));
        const int before = testState()->creates;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(Hmi::findServicePlugin(QStringLiteral("x-svc"), pack, &error), nullptr);
            EXPECT_EQ(error, QStringLiteral("%1 was built for another palisade version").arg(inPack));
        }
        // Two lookups gave two create calls: the refusal itself is not remembered, although the
        // library is.
        EXPECT_EQ(testState()->creates, before + 2);
    }

    // Failures, one message each.
    installAs(QStringLiteral(SIM_DRIVER_PATH), pack + QStringLiteral("/services"), "no-entry");
    // A folder that bears the library's file name does not count as a plug-in, so its lookup ends
    // with the same message as an id that has nothing installed.
    QDir().mkpath(pack + QStringLiteral("/services/dir-svc/brindle_dir_svc.so"));
    struct Case { const char *id; QString error; };
    const Case cases[] = {
        {"no-entry", QStringLiteral("%1/services/no-entry/brindle_no_entry.so has no brindle_create").arg(pack)},
        {"dir-svc", QStringLiteral("brindle_dir_svc not in project pack (download the project from the IDE with this "
                                   "service enabled)")},
        {"absent-server", QStringLiteral("brindle_absent_server not in project pack (download the project from the "
                                         "IDE with this service enabled)")},
    };
    for (const Case &c : cases) {
        // Cleared for each case so that a message left by the one before cannot satisfy the
        // comparison.
        error.clear();
        EXPECT_EQ(Hmi::findServicePlugin(QString::fromLatin1(c.id), pack, &error), nullptr) << c.id;
        EXPECT_EQ(error, c.error) << c.id;
    }
    // loadServicePlugin takes one exact path and searches nowhere, so its error names the
    // unreadable file instead of advising a download.
    EXPECT_EQ(Hmi::loadServicePlugin(pack + QStringLiteral("/none.so"), &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("cannot read %1/none.so").arg(pack));
}

namespace {

// A world without an engine: only T1 and T2 exist, both as INT. For another name the view still
// carries the name but found stays false, which is how a section with an unknown tag comes to be
// refused.
Hmi::ServiceWorld managerWorld()
{
    Hmi::ServiceWorld w;
    w.panelId = QStringLiteral("p1");
    w.serial = QStringLiteral("s1");
    w.lookupTag = [](const QString &name) {
        Hmi::ServiceTagView v;
        v.found = name == QLatin1String("T1") || name == QLatin1String("T2");
        v.name = name;
        v.type = QStringLiteral("INT");
        return v;
    };
    return w;
}

// One section without the outer braces, so tests can place it alone or beside others in a
// services.json. The password is a marker text that the tests search for in the log and the
// status.
const char *const kMqtt = R"("mqtt":{"enabled":true,"host":"broker","clientId":"c","topicPrefix":"p",
    "password":"pw-Secret-77","tags":[{"tag":"T1"}]})";

} // namespace

TEST(ServiceManager, StatusOfEachSection)
{
    LogSandbox box;
    ScopedEnv noRoot("BRINDLE_ROOT", QByteArray());
    const QString path = box.path(QStringLiteral("services.json"));
    Hmi::ServiceManager manager;

    // An absent file is a normal state: filePresent is false but fileError stays empty, and each
    // section is off.
    manager.reload(path, managerWorld());
    QJsonObject status = manager.statusJson({});
    EXPECT_FALSE(status.value(QStringLiteral("filePresent")).toBool());
    EXPECT_EQ(status.value(QStringLiteral("fileError")).toString(), QString());
    for (const char *key : {"modbusSlave", "opcuaServer", "mqtt"}) {
        const QJsonObject section = status.value(QLatin1String(key)).toObject();
        EXPECT_FALSE(section.value(QStringLiteral("enabled")).toBool()) << key;
        EXPECT_FALSE(section.value(QStringLiteral("valid")).toBool()) << key;
        EXPECT_EQ(section.value(QStringLiteral("clients")).toArray(), QJsonArray()) << key;
    }
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("services.json absent, external services off")));

    // The text is valid JSON but an array where an object is needed. The error concerns the whole
    // file and is therefore repeated in each section.
    writeText(path, "[]");
    manager.reload(path, managerWorld());
    status = manager.statusJson({});
    for (const char *key : {"modbusSlave", "opcuaServer", "mqtt"})
        EXPECT_EQ(status.value(QLatin1String(key)).toObject().value(QStringLiteral("error")).toString(),
                  QStringLiteral("invalid services.json"));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("error"), QStringLiteral("services: invalid services.json")));

    writeText(path, QByteArray(R"({"modbusSlave":{"enabled":true,"tcp":{"enabled":true},"rtu":{"enabled":true,"port":"COM2"},
        "maps":[{"tag":"T1","area":"hr","address":0},{"tag":"T2","area":"hr","address":1}]},
        "opcuaServer":{"enabled":true,"applicationName":"a","nodes":[{"tag":"T1"}]},)") + kMqtt + "}");
    // Only reload is called here, not start, so the status below comes from the configuration
    // alone.
    manager.reload(path, managerWorld());
    // The write counts are handed in by the caller. T1 is mapped by both Modbus and MQTT, so its 2
    // appears in both sections.
    const QHash<QString, int> writes{{QStringLiteral("T1"), 2}};
    status = manager.statusJson(writes);
    const QJsonObject modbus = status.value(QStringLiteral("modbusSlave")).toObject();
    EXPECT_TRUE(modbus.value(QStringLiteral("valid")).toBool());
    // No TCP port was configured, so 502 is filled in, and the serial name COM2 appears as its
    // device path on this platform. The MQTT listen text below gets its port 1883 in the same way.
    EXPECT_EQ(modbus.value(QStringLiteral("listen")).toString(), QStringLiteral("127.0.0.1:502 /dev/ttyS3"));
    EXPECT_EQ(modbus.value(QStringLiteral("writesByTag")).toObject(), QJsonObject({{"T1", 2}}));
    const QJsonObject mqtt = status.value(QStringLiteral("mqtt")).toObject();
    EXPECT_EQ(mqtt.value(QStringLiteral("listen")).toString(), QStringLiteral("broker:1883"));
    EXPECT_EQ(mqtt.value(QStringLiteral("writesByTag")).toObject(), QJsonObject({{"T1", 2}}));
    // T1 is used by three sections but listed once.
    EXPECT_EQ(manager.exposedTags(), QStringList({"T1", "T2"}));

    // The program's own OPC UA plug-in serves a valid section; a refused section stays closed.
    const int port = freePort();
    const int opcPort = freePort();
    // Keeps the OPC UA server's certificate folder inside the sandbox instead of the user's own
    // place.
    ScopedEnv pki("HMI_PKI_DIR", box.path(QStringLiteral("pki")).toLocal8Bit());
    // arg() fills the lowest numbered marker first, whatever its place in the text: %1, the Modbus
    // port, gets port, and %2, the OPC UA port further to the front, gets opcPort.
    writeText(path, QStringLiteral(R"({"opcuaServer":{"enabled":true,"applicationName":"a","listenPort":%2,"nodes":[{"tag":"T1"}]},
        "modbusSlave":{"enabled":true,"tcp":{"enabled":true,"listenPort":%1},"maps":[{"tag":"Nope","area":"hr","address":0}]}})")
                        .arg(port)
                        .arg(opcPort)
                        .toUtf8());
    manager.reload(path, managerWorld());
    manager.start(Hmi::ServiceHooks());
    // start() may return before the OPC UA server is up, so its running flag is awaited.
    ASSERT_TRUE(waitFor([&] {
        return manager.statusJson({}).value(QStringLiteral("opcuaServer")).toObject().value(QStringLiteral("running")).toBool();
    }));
    status = manager.statusJson({});
    const QJsonObject opcua = status.value(QStringLiteral("opcuaServer")).toObject();
    EXPECT_EQ(opcua.value(QStringLiteral("listen")).toString(), QStringLiteral("opc.tcp://127.0.0.1:%1").arg(opcPort));
    EXPECT_EQ(opcua.value(QStringLiteral("error")).toString(), QString());
    const QJsonObject refused = status.value(QStringLiteral("modbusSlave")).toObject();
    // A refused section still says that it was enabled; valid and error tell why it does not run.
    // The other section of the same file is not affected.
    EXPECT_TRUE(refused.value(QStringLiteral("enabled")).toBool());
    EXPECT_FALSE(refused.value(QStringLiteral("valid")).toBool());
    EXPECT_EQ(refused.value(QStringLiteral("error")).toString(), QStringLiteral("unknown tag Nope"));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("error"), QStringLiteral("modbus slave not started: unknown tag Nope")));
    QTcpSocket socket;
    // The log line alone would not prove that nothing listens, so a real connection to the
    // configured port is tried and has to fail.
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    EXPECT_FALSE(socket.waitForConnected(1000));

    // The password never reaches the log or the status.
    EXPECT_FALSE(readText(box.logPath()).contains("pw-Secret-77"));
    EXPECT_FALSE(QJsonDocument(manager.statusJson(writes)).toJson().contains("pw-Secret-77"));
}

TEST(ServiceManager, StartsReplacesAndStopsPlugins)
{
    LogSandbox box;
    const QString root = box.path(QStringLiteral("root"));
    // Installed under the id of the MQTT client in BRINDLE_ROOT, which is searched first. The mqtt
    // section therefore starts the test plug-in, and no broker is needed.
    installAs(QStringLiteral(TEST_SERVICE_PATH), root, QStringLiteral("mqtt-client"));
    ScopedEnv env("BRINDLE_ROOT", root.toLocal8Bit());
    const QString path = box.path(QStringLiteral("services.json"));
    writeText(path, QByteArray("{") + kMqtt + "}");
    TestServiceState *state = testState();
    ASSERT_NE(state, nullptr);
    // The library stays loaded for the whole process, so its counters carry over from earlier
    // tests. Every check compares with this snapshot, not with zero.
    const TestServiceState before = *state;
    {
        Hmi::ServiceManager manager;
        manager.reload(path, managerWorld());
        manager.start(Hmi::ServiceHooks());
        EXPECT_EQ(state->starts, before.starts + 1);
        QJsonObject mqtt = manager.statusJson({}).value(QStringLiteral("mqtt")).toObject();
        EXPECT_TRUE(mqtt.value(QStringLiteral("running")).toBool());
        // requests and own are in no configuration, so they come from the running service. They
        // stand in the same object as listen, which is derived from the configuration.
        EXPECT_EQ(mqtt.value(QStringLiteral("requests")).toInt(), 3);
        EXPECT_EQ(mqtt.value(QStringLiteral("own")).toString(), QStringLiteral("x"));
        EXPECT_EQ(mqtt.value(QStringLiteral("listen")).toString(), QStringLiteral("broker:1883"));
        EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("test service started")));

        // A second start without a stop replaces the service: two created and one deleted leaves
        // one more alive than before the test.
        manager.start(Hmi::ServiceHooks());
        EXPECT_EQ(state->creates, before.creates + 2);
        EXPECT_EQ(state->deletes, before.deletes + 1);
        EXPECT_EQ(state->alive, before.alive + 1);

        manager.stop();
        mqtt = manager.statusJson({}).value(QStringLiteral("mqtt")).toObject();
        EXPECT_FALSE(mqtt.value(QStringLiteral("running")).toBool());
        // A reload keeps the stopped object until the next start.
        manager.reload(path, managerWorld());
        EXPECT_EQ(state->alive, before.alive + 1);
    }
    // The stopped service lived on through the reload; the manager's destructor is what deletes
    // it.
    EXPECT_EQ(state->alive, before.alive);
    EXPECT_FALSE(readText(box.logPath()).contains("pw-Secret-77"));
}

namespace {

// Used by both serveSignedUploads and uploadSigned: the two ends have to hold the same text for an
// upload to be accepted.
constexpr char kUploadKey[] = "k3y-of-the-uploads";

// An engine on its own thread with a pack of internal tags, a read-only one among them.
class ServiceWrites : public ::testing::Test
{
protected:
    void startEngine(const QByteArray &services = QByteArray(), bool zipped = false)
    {
        // The tags differ so that each test finds a reason for refusal: read-only, a minimum
        // level, the bounds 0 to 100, a maximum of 1000, the range of an INT, and a BOOL. HMI_DINT
        // has no bounds, and T1 is the only one served by a connection, which the simulated
        // provider answers.
        QStringList files = {QStringLiteral(R"(tags.json={"tags":[{"id":"T1","type":"INT","connectionId":"c1"},
            {"id":"HMI_RO","type":"INT","kind":"internal","rw":"r"},
            {"id":"HMI_L5","type":"INT","kind":"internal","minLevel":5},
            {"id":"HMI_INT","type":"INT","kind":"internal"},
            {"id":"HMI_PCT","type":"INT","kind":"internal","min":0,"max":100},
            {"id":"HMI_REAL","type":"REAL","kind":"internal","max":1000,"decimals":3},
            {"id":"HMI_DINT","type":"DINT","kind":"internal"},
            {"id":"HMI_FLAG","type":"BOOL","kind":"internal"}]})"),
            QStringLiteral(R"(connections.json={"connections":[{"id":"c1","driver":"x","maps":[{"tag":"T1","address":"D0"}]}]})"),
            QStringLiteral(R"(runtime.json={"data":{"provider":"sim"}})")};
        // Without the argument the pack has no services.json at all, which leaves the services
        // off.
        if (!services.isEmpty())
            files.append(QStringLiteral("services.json=") + QString::fromUtf8(services));
        writePack(box.path(QStringLiteral("pack")), {QStringLiteral("main")}, files);
        QString error;
        // The pack folder is written first in both cases, because zippedPack() builds the zip from
        // its files.
        ASSERT_TRUE(thread.start(Hmi::RuntimeConfig(), zipped ? zippedPack() : box.path(QStringLiteral("pack")),
                                 builtinRes(), &error))
            << error.toStdString();
        // The engine runs on the thread's own event loop. The tests use this pointer to post calls
        // there, or for methods meant for other threads such as requestExternalWrite.
        engine = thread.engine();
    }

    // The pack folder as a zip, the file a transfer replaces.
    QString zippedPack()
    {
        const QDir pack(box.path(QStringLiteral("pack")));
        QStringList items;
        for (QDirIterator it(pack.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            QFile file(it.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            // Items have the same path=content form that startEngine passes to writePack, with
            // paths relative to the pack folder. The contents go through UTF-8 text, which suits a
            // pack that holds only JSON.
            items.append(pack.relativeFilePath(file.fileName()) + QLatin1Char('=') + QString::fromUtf8(file.readAll()));
        }
        const QString zip = box.path(QStringLiteral("HMI.zip"));
        EXPECT_TRUE(writeZip(zip, items));
        return zip;
    }

    // A flag of a service's section in the engine's diagnostics.
    bool serviceFlag(const char *service, const char *flag)
    {
        // A service or flag that the report does not contain reads as false, so the function can
        // be polled while services are still starting.
        QJsonObject report;
        onEngine([&]() { report = engine->diagnostics(); });
        return report.value(QStringLiteral("services")).toObject().value(QLatin1String(service)).toObject()
            .value(QLatin1String(flag)).toBool();
    }

    // A transfer keyed with kUploadKey into the pack's zip, each upload reloading the pack from it; reloads counts
    // the reloads done. False when it does not listen.
    bool serveSignedUploads(HmiFileTransfer *transfer, std::atomic<int> *reloads)
    {
        transfer->setTargetPath(box.path(QStringLiteral("HMI.zip")));
        transfer->setTransferKey(kUploadKey);
        // The queued connection with the engine as context makes the reload run on the engine's
        // thread, whichever thread emits packReady. The acknowledgement of an upload can therefore
        // reach the client before the reload is done.
        QObject::connect(transfer, &HmiFileTransfer::packReady, engine,
                         [this](const QString &path) { engine->reloadPackFrom(path); }, Qt::QueuedConnection);
        // A direct connection counts on the thread that emits the signal. The counter is atomic
        // because the test's thread reads it meanwhile.
        QObject::connect(engine, &Hmi::Engine::packReloaded, engine, [reloads]() { ++*reloads; }, Qt::DirectConnection);
        return transfer->listen(freePort());
    }

    // One upload of the file signed with kUploadKey through the transfer on that port: the acknowledgements read.
    static QStringList uploadSigned(quint16 port, const QString &file)
    {
        // The steps in order: connect, announce the file with its key, read the answer, send the
        // file in chunks of 512 bytes, send frame 0x24 and read its answer. Callers check that
        // last answer, so nothing may be received after it.
        return runPackClient(
            port, {QJsonObject{{"connect", "a"}}, QJsonObject{{"info", QJsonObject{{"file", file}, {"attr", 2}, {"key", QString::fromLatin1(kUploadKey)}}}},
                   QJsonObject{{"recv", 1}}, QJsonObject{{"file", file}, {"chunk", 512}},
                   QJsonObject{{"frame", 0x24}, {"payload", ""}, {"badcheck", false}}, QJsonObject{{"recv", 1}}});
    }

    // The engine's gateway on free ports, serving a page of its own; null when it does not listen.
    std::unique_ptr<Hmi::NetGateway> startGateway()
    {
        Hmi::RuntimeConfig network;
        // Port 0 lets the system choose a free one; httpPort() tells which after the start.
        network.httpPort = 0;
        network.wsPort = 0;
        const QString web = box.path(QStringLiteral("web"));
        writeText(web + QStringLiteral("/index.html"), "<html></html>");
        auto gateway = std::make_unique<Hmi::NetGateway>(engine, web, network);
        QString error;
        if (!gateway->start(&error)) {
            // A fatal assertion needs a function that returns nothing, so the failure is recorded
            // here and callers assert on the null result.
            ADD_FAILURE() << error.toStdString();
            gateway.reset();
        }
        return gateway;
    }

    // Blocks until the call has run on the engine's thread, so a lambda may capture the caller's
    // locals by reference. It must not be called from that thread itself: a blocking queued call
    // to one's own thread never returns.
    void onEngine(const std::function<void()> &call)
    {
        QMetaObject::invokeMethod(engine, call, Qt::BlockingQueuedConnection);
    }

    // Besides reading the tag this acts as a barrier, since calls posted to the engine earlier are
    // handled before this one. A value read here already includes their effect.
    int valueOf(const char *tag)
    {
        int value = 0;
        onEngine([&]() { value = engine->tagBus().value(QLatin1String(tag)).value.toInt(); });
        return value;
    }

    // The service name and the peer address are plain texts in the request; no connection stands
    // behind them.
    Hmi::ExternalWriteRequest request(const char *tag, const QVariant &value)
    {
        return Hmi::ExternalWriteRequest{QString::fromLatin1(tag), value, 0, QStringLiteral("modbus"),
                                         QStringLiteral("10.0.0.9:5000")};
    }

    // Declared before the thread, so it is destroyed after it and the log folder is still there
    // for the thread's last lines.
    LogSandbox box;
    Hmi::DataThread thread;
    Hmi::Engine *engine = nullptr;
};

// True only if the OPC UA client package, the node program and the mosquitto tools are all
// present. Tests ask this first and otherwise report a missing peer rather than fail halfway.
bool opcUaAndMqttPeers()
{
    return QFileInfo::exists(QStringLiteral(QUORVANTIS_NPM_PEERS "/node-opcua-client/package.json"))
           && !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
           && MqttTest::MosquittoBroker::missing().isEmpty();
}

// The steps run by the node-opcua client against the service on that port: their results.
QJsonArray runOpcUaClient(int port, const QJsonArray &steps)
{
    // The whole plan travels as one compact JSON argument, and the client answers with one entry
    // per step in the same order. Tests therefore address the answers by the index of the step.
    const QJsonObject plan{{"url", QStringLiteral("opc.tcp://127.0.0.1:%1").arg(port)}, {"steps", steps}};
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(QUORVANTIS_NPM_PEERS));
    node.setProcessEnvironment(env);
    node.start(QStringLiteral("node"), {QStringLiteral(OPCUA_CLIENT_SCRIPT),
                                        QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact))});
    // A client that hangs is killed after 90 seconds. The second wait collects the killed process
    // and returns at once if it had already ended.
    if (!node.waitForFinished(90000))
        node.kill();
    node.waitForFinished(3000);
    // The client may print other lines, so only the one that starts with the marker is parsed;
    // mid(7) cuts off the marker and its space.
    for (const QByteArray &line : node.readAllStandardOutput().split('\n'))
        if (line.startsWith("RESULT "))
            return QJsonDocument::fromJson(line.mid(7)).array();
    // Records the failure with the start of the client's error output and returns an empty array,
    // which then fails the size check in the calling test.
    ADD_FAILURE() << "the OPC UA client gave no result (exit code " << node.exitCode()
                  << "); its errors: " << node.readAllStandardError().left(2000).toStdString();
    return QJsonArray();
}

} // namespace

TEST_F(ServiceWrites, OutcomesThroughTheWriteBox)
{
    startEngine();
    struct Case { const char *tag; QVariant value; Hmi::ExternalWriteStatus status; const char *error; };
    const Case cases[] = {
        {"T1", 42, Hmi::ExternalWriteStatus::Written, ""},
        {"HMI_RO", 1, Hmi::ExternalWriteStatus::Denied, "tag is read-only"},
        {"HMI_L5", 1, Hmi::ExternalWriteStatus::Denied, "access denied"},
        {"Nope", 1, Hmi::ExternalWriteStatus::Failed, "write failed"},
    };
    for (const Case &c : cases) {
        // Filled beforehand so that a successful write has to clear the text: the first case
        // expects it empty.
        QString error = QStringLiteral("stale");
        EXPECT_EQ(engine->requestExternalWrite(request(c.tag, c.value), &error), c.status) << c.tag;
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.tag;
        // The second request passes no place for the error; the outcome has to be the same.
        EXPECT_EQ(engine->requestExternalWrite(request(c.tag, c.value), nullptr), c.status) << c.tag;
    }
    EXPECT_EQ(valueOf("T1"), 42);
    // A check alone runs every check and writes nothing.
    Hmi::ExternalWriteRequest check = request("T1", 44);
    check.checkOnly = true;
    // Written here means only that the write would be accepted. T1 keeps its 42 and does not
    // become 44.
    EXPECT_EQ(engine->requestExternalWrite(check, nullptr), Hmi::ExternalWriteStatus::Written);
    check.tag = QStringLiteral("HMI_RO");
    EXPECT_EQ(engine->requestExternalWrite(check, nullptr), Hmi::ExternalWriteStatus::Denied);
    EXPECT_EQ(valueOf("T1"), 42);
    // Without an engine or without a job nothing can run, and both cases end as Failed rather than
    // in a crash or an endless wait.
    EXPECT_EQ(Hmi::runWriteOnEngineThread(nullptr, [](QString *) { return Hmi::ExternalWriteStatus::Written; }, nullptr),
              Hmi::ExternalWriteStatus::Failed);
    QString error;
    EXPECT_EQ(Hmi::runWriteOnEngineThread(engine, Hmi::WriteJob(), &error), Hmi::ExternalWriteStatus::Failed);
    EXPECT_EQ(error, QStringLiteral("write failed"));
    // On the engine thread itself the job runs inline.
    Hmi::ExternalWriteStatus inline_ = Hmi::ExternalWriteStatus::Failed;
    // Waiting here for a job posted to the same thread would never end, which is why the call has
    // to run inline. The blocking onEngine brings the test onto that thread.
    onEngine([&]() { inline_ = engine->requestExternalWrite(request("T1", 43), nullptr); });
    EXPECT_EQ(inline_, Hmi::ExternalWriteStatus::Written);
    EXPECT_EQ(valueOf("T1"), 43);
}

TEST_F(ServiceWrites, BusyEngineAndReloadWriteNothing)
{
    startEngine();
    // The engine thread is held until the caller has heard "busy" after its
    // wait; the cancelled write never happens afterwards.
    QSemaphore held;
    // The queued call returns at once here, while the engine's thread stops inside acquire() and
    // handles nothing that is posted after it.
    QMetaObject::invokeMethod(engine, [&held]() { held.acquire(); }, Qt::QueuedConnection);
    QElapsedTimer timer;
    timer.start();
    QString error;
    EXPECT_EQ(engine->requestExternalWrite(request("T1", 5), &error), Hmi::ExternalWriteStatus::Busy);
    // The lower bound shows that the caller really waited about half a second before giving up,
    // instead of being turned away immediately.
    EXPECT_GE(timer.elapsed(), 450);
    EXPECT_EQ(error, QStringLiteral("busy"));
    held.release();
    // valueOf is posted behind the cancelled write. When it returns, that write has had its turn
    // and changed nothing.
    EXPECT_EQ(valueOf("T1"), 0);

    // A job made before the providers stopped writes nothing when it runs after.
    const Hmi::WriteJob job = engine->externalWriteJob(request("T1", 6));
    onEngine([&]() {
        engine->stopProviders();
        engine->startProviders();
    });
    // Starts as the opposite of what is expected, so the check cannot pass unless the job returned
    // its result.
    Hmi::ExternalWriteStatus status = Hmi::ExternalWriteStatus::Written;
    onEngine([&]() { status = job(&error); });
    EXPECT_EQ(status, Hmi::ExternalWriteStatus::Busy);
    EXPECT_EQ(error, QStringLiteral("busy"));
    EXPECT_EQ(valueOf("T1"), 0);
}

TEST_F(ServiceWrites, ModbusSlaveServesThePackWithMbpoll)
{
    const int port = freePort();
    startEngine(QStringLiteral(R"({"modbusSlave":{"enabled":true,"tcp":{"enabled":true,"listenPort":%1},
        "maps":[{"tag":"T1","area":"holding","address":100,"type":"INT16"}]},)").arg(port).toUtf8()
                + kMqtt + "}");
    // Writes are made on the engine's thread, like any change to its state; 55 is the value that
    // the first poll has to read.
    onEngine([&]() { engine->validatedWrite(QStringLiteral("T1"), 55); });
    const auto mbpoll = [port](const QStringList &extra) {
        // mbpoll polls once because of -1. With an extra argument it writes that value, without
        // one it reads. Both output channels are merged so that an error text appears in a failed
        // check.
        QProcess p;
        // A count is given only for reading.
        const QStringList count = extra.isEmpty() ? QStringList{"-c", "1"} : QStringList();
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("mbpoll"),
                QStringList{"-m", "tcp", "-p", QString::number(port), "-r", "101", "-1"} + count + QStringList{"127.0.0.1"} + extra);
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // mbpoll counts registers from 1: reference 101 is holding register 100.
    const QString read = mbpoll({});
    EXPECT_TRUE(read.contains(QStringLiteral("[101]: \t55"))) << read.toStdString();
    const QString wrote = mbpoll({QStringLiteral("7")});
    // The tag itself is the proof of the write; mbpoll's output is only shown if it differs.
    EXPECT_EQ(valueOf("T1"), 7) << wrote.toStdString();

    QJsonObject report;
    QVector<Hmi::AuditEntry> audit;
    onEngine([&]() {
        report = engine->diagnostics();
        audit = engine->history().auditEntries(0, 0, QString(), 0);
    });
    // The write made by the test itself is audited under another action, so the search goes by
    // external_write. The target must be the peer's address, whose port varies and is left out of
    // the comparison.
    const auto row = std::find_if(audit.begin(), audit.end(),
                                  [](const Hmi::AuditEntry &e) { return e.action == QLatin1String("external_write"); });
    ASSERT_NE(row, audit.end());
    EXPECT_EQ(row->source, QStringLiteral("modbus"));
    EXPECT_TRUE(row->target.startsWith(QLatin1String("127.0.0.1:")));
    const QJsonObject modbus = report.value(QStringLiteral("services")).toObject().value(QStringLiteral("modbusSlave")).toObject();
    EXPECT_TRUE(modbus.value(QStringLiteral("running")).toBool());
    EXPECT_EQ(modbus.value(QStringLiteral("listen")).toString(), QStringLiteral("127.0.0.1:%1").arg(port));
    // The earlier read is not counted, and neither is the test's own write of 55.
    EXPECT_EQ(modbus.value(QStringLiteral("writesByTag")).toObject(), QJsonObject({{"T1", 1}}));
    // T1 is on no screen here; it counts among the scanned tags because a service exposes it.
    EXPECT_TRUE(report.value(QStringLiteral("scan")).toObject().value(QStringLiteral("externalTags")).toArray().contains("T1"));
    EXPECT_FALSE(QJsonDocument(report).toJson().contains("pw-Secret-77"));
    // Stopping first means that the lines written during shutdown are also searched for the
    // password.
    thread.stop();
    EXPECT_FALSE(readText(box.logPath()).contains("pw-Secret-77"));
}

// A Modbus write from another account of this machine is logged with that account.
TEST_F(ServiceWrites, ALoopbackModbusWriteNamesItsAccount)
{
    // Runs programs under a second account of the machine. Without such an account the test has
    // nothing to compare and reports a missing peer.
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    const int port = freePort();
    startEngine(QStringLiteral(R"({"modbusSlave":{"enabled":true,"tcp":{"enabled":true,"listenPort":%1},
        "maps":[{"tag":"T1","area":"holding","address":100,"type":"INT16"}]}})").arg(port).toUtf8());
    // Tries short connections until the slave accepts one. Each probe closes when its lambda ends,
    // so none stays open beside the real client.
    ASSERT_TRUE(waitFor([&]() {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        return probe.waitForConnected(200);
    }));
    // Write single register 100 := 7, unit 1.
    const QByteArray write = QByteArray::fromHex("000100000006010600640007");
    EXPECT_TRUE(other.run(QStringLiteral("/usr/bin/python3"), QuorvantisTest::peerScript("tcp", quint16(port), write))
                    .startsWith(write.toHex()));
    EXPECT_EQ(valueOf("T1"), 7);
    // Two filters are applied because the peer's port between them is not known in advance. The
    // uid must be that of the other account, not of the test.
    EXPECT_TRUE(waitFor([&]() {
        return !box.logLines().filter(QStringLiteral("external write client=127.0.0.1:"))
                    .filter(QStringLiteral(" (uid %1) service=modbus tag=T1 ok=1").arg(other.uid())).isEmpty();
    }));
    thread.stop();
}

TEST_F(ServiceWrites, OpcUaAndMqttServeThePack)
{
    if (!opcUaAndMqttPeers())
        QUORVANTIS_MISSING_PEER("node-opcua-client or mosquitto is not installed (scripts/install-deps.sh)");
    MqttTest::MosquittoBroker broker;
    ASSERT_TRUE(broker.start(false));
    // Fills {panelId} in the topic prefix, so the topics below begin with hmi/road7. It has to be
    // set before the engine starts.
    ScopedEnv panel("HMI_PANEL_ID", QByteArray("road7"));
    ScopedEnv pki("HMI_PKI_DIR", box.path(QStringLiteral("pki")).toLocal8Bit());
    const int opcPort = freePort();
    startEngine(QStringLiteral(R"({"opcuaServer":{"enabled":true,"applicationName":"Road","applicationUri":"urn:road",
        "listenPort":%1,"nodes":[{"tag":"T1","access":"rw"}]},
        "mqtt":{"enabled":true,"host":"127.0.0.1","port":%2,"clientId":"road","topicPrefix":"hmi/{panelId}",
        "publish":{"intervalMs":100},"commands":{"enabled":true},"tags":[{"tag":"T1","writable":true}]}})")
                    .arg(opcPort)
                    .arg(broker.port)
                    .toUtf8());
    const auto section = [this](const char *name) {
        QJsonObject report;
        onEngine([&]() { report = engine->diagnostics(); });
        return report.value(QStringLiteral("services")).toObject().value(QLatin1String(name)).toObject();
    };
    // The two services are ready by different signs: the OPC UA server once it is running, the
    // MQTT client only once it is connected to the broker.
    ASSERT_TRUE(waitFor([&] { return section("opcuaServer").value(QStringLiteral("running")).toBool(); }))
        << QJsonDocument(section("opcuaServer")).toJson().constData();
    ASSERT_TRUE(waitFor([&] { return section("mqtt").value(QStringLiteral("connected")).toBool(); }))
        << QJsonDocument(section("mqtt")).toJson().constData();
    MqttTest::Subscriber sub;
    // Subscribed before the first write, so no message published from here on can be missed.
    ASSERT_TRUE(sub.start(broker.port, QStringLiteral("hmi/road7/#")));
    onEngine([&]() { engine->validatedWrite(QStringLiteral("T1"), 21); });

    // The write comes after the read in one session: the read has to return the 21 written above,
    // and the write of 5 is then seen in the tag.
    const QJsonArray r = runOpcUaClient(opcPort, {QJsonObject{{"op", "session"}}, QJsonObject{{"op", "browse"}, {"node", "ns=1;i=50000"}},
                                QJsonObject{{"op", "read"}, {"node", "ns=1;s=T1"}},
                                QJsonObject{{"op", "write"}, {"node", "ns=1;s=T1"}, {"dataType", "Int16"}, {"value", 5}}});
    ASSERT_EQ(r.size(), 4) << QJsonDocument(r).toJson().constData();
    EXPECT_EQ(r[1]["refs"][0]["name"].toString(), QStringLiteral("T1"));
    EXPECT_EQ(r[2]["value"].toInt(), 21);
    EXPECT_EQ(r[3]["status"].toString(), QStringLiteral("Good"));
    EXPECT_EQ(valueOf("T1"), 5);
    QVector<Hmi::AuditEntry> audit;
    onEngine([&]() { audit = engine->history().auditEntries(0, 0, QString(), 0); });
    // OPC UA writes are audited with the session as the peer, where Modbus uses the address.
    EXPECT_TRUE(std::any_of(audit.begin(), audit.end(), [](const Hmi::AuditEntry &e) {
        return e.action == QLatin1String("external_write") && e.source == QLatin1String("opcua")
               && e.target.startsWith(QLatin1String("session-"));
    }));

    // The result carries the id of the command, which is how a sender finds the answer to its own
    // request.
    ASSERT_TRUE(broker.publish(QStringLiteral("hmi/road7/cmd/write"), R"({"id":"7","tag":"T1","value":9})"));
    EXPECT_TRUE(sub.waitForLine([](const QString &l) { return l == QLatin1String(R"(hmi/road7/cmd/result {"id":"7","ok":true})"); }));
    EXPECT_EQ(valueOf("T1"), 9);
    onEngine([&]() { engine->validatedWrite(QStringLiteral("T1"), 33); });
    EXPECT_TRUE(sub.waitForLine([](const QString &l) {
        return l.startsWith(QLatin1String("hmi/road7/tags "))
               && QJsonDocument::fromJson(l.section(QLatin1Char(' '), 1).toUtf8())["tags"]["T1"]["v"].toInt() == 33;
    }));
    thread.stop();
    // The service's stop does not wait for the broker: the offline status follows it.
    EXPECT_TRUE(sub.waitForLine([](const QString &l) { return l == QLatin1String("hmi/road7/status offline"); }));
    // This receiver connects only after the message was sent and still gets it, so the broker
    // holds the status as a retained message for late readers.
    EXPECT_EQ(broker.receive(QStringLiteral("hmi/road7/status"), 1), QStringList{QStringLiteral("hmi/road7/status offline")});
}

namespace {

// How many refusals a log line or audit detail tells: a summary its count and the first, 1.
int refusalsTold(const QString &text)
{
    // For example a text ending in "(9999 more in 1 s)" tells 9999 refusals, and a text without
    // such an ending tells one. The first line of a flood and its summaries thus add up to the
    // exact total.
    static const QRegularExpression summary(QStringLiteral("\\((\\d+) more in \\d+ s\\)$"));
    const QRegularExpressionMatch match = summary.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 1;
}

// Adds up the refusals told by the lines that contain the text. Comparing this sum with the number
// sent shows that summarising loses none.
int refusalsLogged(const QStringList &lines, const QString &what)
{
    int told = 0;
    for (const QString &line : lines)
        if (line.contains(what))
            told += refusalsTold(line);
    return told;
}

} // namespace

// Values the tags do not take, from the three services and their real peers (mosquitto, node-opcua,
// pymodbus): each refused in its protocol with the reason, audited, and nothing of it stored.
TEST_F(ServiceWrites, RefusedValuesAreAnsweredAuditedAndNotStored)
{
    if (!opcUaAndMqttPeers())
        QUORVANTIS_MISSING_PEER("node-opcua-client or mosquitto is not installed (scripts/install-deps.sh)");
    MqttTest::MosquittoBroker broker;
    ASSERT_TRUE(broker.start(false));
    ScopedEnv panel("HMI_PANEL_ID", QByteArray("road8"));
    ScopedEnv pki("HMI_PKI_DIR", box.path(QStringLiteral("pki")).toLocal8Bit());
    const int opcPort = freePort();
    const int modbusPort = freePort();
    // The markers are filled by number: %1 is the OPC UA port, %2 the broker's and %3 the Modbus
    // port, although %3 stands before %2. HMI_PCT takes register 300, and HMI_REAL starts at 301
    // and fills two registers.
    startEngine(QStringLiteral(R"({"opcuaServer":{"enabled":true,"applicationName":"Road","applicationUri":"urn:road",
        "listenPort":%1,"nodes":[{"tag":"HMI_REAL","access":"rw"},{"tag":"HMI_INT","access":"rw"}]},
        "modbusSlave":{"enabled":true,"tcp":{"enabled":true,"listenPort":%3},
        "maps":[{"tag":"HMI_PCT","area":"holding","address":300},{"tag":"HMI_REAL","area":"holding","address":301}]},
        "mqtt":{"enabled":true,"host":"127.0.0.1","port":%2,"clientId":"road8","topicPrefix":"hmi/{panelId}",
        "commands":{"enabled":true},"tags":[{"tag":"HMI_INT","writable":true},{"tag":"HMI_DINT","writable":true},
        {"tag":"HMI_FLAG","writable":true}]}})")
                    .arg(opcPort)
                    .arg(broker.port)
                    .arg(modbusPort)
                    .toUtf8());
    const auto section = [this](const char *name) {
        QJsonObject report;
        onEngine([&]() { report = engine->diagnostics(); });
        return report.value(QStringLiteral("services")).toObject().value(QLatin1String(name)).toObject();
    };
    for (const char *name : {"opcuaServer", "modbusSlave"})
        ASSERT_TRUE(waitFor([&] { return section(name).value(QStringLiteral("running")).toBool(); })) << name;
    ASSERT_TRUE(waitFor([&] { return section("mqtt").value(QStringLiteral("connected")).toBool(); }));
    // A repeated refusal is audited with its count in the next summary.
    onEngine([&]() { engine->setRefusalLogIntervalMs(300); });
    // Reads the REAL as a double; valueOf would cut 1.23456 down to 1.
    const auto real = [this]() {
        double value = 0;
        onEngine([&]() { value = engine->tagBus().value(QStringLiteral("HMI_REAL")).value.toDouble(); });
        return value;
    };

    // MQTT: the reason in the result, nothing stored; a DINT without min and max takes 150. A BOOL
    // takes true, false, 0 or 1 and nothing else, an INT no boolean.
    MqttTest::Subscriber sub;
    ASSERT_TRUE(sub.start(broker.port, QStringLiteral("hmi/road8/cmd/result")));
    // The expected texts have their keys in alphabetical order, because QJsonObject writes them
    // so. The result with the range needs its own raw string delimiter, since its text contains a
    // closing parenthesis followed by a quote.
    const struct { const char *command; const char *result; } commands[] = {
        {R"({"id":"1","tag":"HMI_INT","value":"abc"})", R"({"error":"not a number","id":"1","ok":false})"},
        {R"({"id":"2","tag":"HMI_INT","value":40000})",
         R"J({"error":"out of range (-32768 to 32767)","id":"2","ok":false})J"},
        {R"({"id":"3","tag":"HMI_DINT","value":150})", R"({"id":"3","ok":true})"},
        {R"({"id":"4","tag":"HMI_INT","value":true})", R"({"error":"not a number","id":"4","ok":false})"},
        {R"({"id":"5","tag":"HMI_FLAG","value":0.5})", R"({"error":"not a boolean","id":"5","ok":false})"},
        {R"({"id":"6","tag":"HMI_FLAG","value":2})", R"({"error":"not a boolean","id":"6","ok":false})"},
        {R"({"id":"7","tag":"HMI_FLAG","value":-1})", R"({"error":"not a boolean","id":"7","ok":false})"},
        {R"({"id":"8","tag":"HMI_FLAG","value":1})", R"({"id":"8","ok":true})"},
    };
    for (const auto &c : commands) {
        ASSERT_TRUE(broker.publish(QStringLiteral("hmi/road8/cmd/write"), c.command));
        // Each answer is awaited before the next command is sent, so a failure can be assigned to
        // its command.
        EXPECT_TRUE(sub.waitForLine([&](const QString &l) {
            return l == QStringLiteral("hmi/road8/cmd/result ") + QLatin1String(c.result);
        })) << c.command << "\n" << sub.lines().join('\n').toStdString();
    }
    // Three commands for HMI_INT were refused and it is still 0. HMI_FLAG is 1 from the last
    // command alone.
    EXPECT_EQ(valueOf("HMI_INT"), 0);
    EXPECT_EQ(valueOf("HMI_DINT"), 150);
    EXPECT_EQ(valueOf("HMI_FLAG"), 1);

    // OPC UA: beyond max is BadOutOfRange; a value with more digits than the display shows is kept whole.
    const QJsonArray r = runOpcUaClient(opcPort, {
        QJsonObject{{"op", "session"}},
        QJsonObject{{"op", "write"}, {"node", "ns=1;s=HMI_REAL"}, {"dataType", "Float"}, {"value", 2000}},
        QJsonObject{{"op", "write"}, {"node", "ns=1;s=HMI_REAL"}, {"dataType", "Float"}, {"value", 1.23456}},
    });
    ASSERT_EQ(r.size(), 3) << QJsonDocument(r).toJson().constData();
    // 2000 is above the tag's maximum of 1000. A refused write does not end the session, and the
    // next step of the same client succeeds.
    EXPECT_EQ(r[1]["status"].toString(), QStringLiteral("BadOutOfRange"));
    EXPECT_EQ(r[2]["status"].toString(), QStringLiteral("Good"));
    // The tag shows 3 decimals, yet all digits are stored. The tolerance allows for the single
    // precision of the Float that was sent.
    EXPECT_NEAR(real(), 1.23456, 1e-6);

    // Modbus: exception 3 for 150 into 0..100 and 2000.0 into a REAL with max 1000; one request
    // of both tags with the REAL refused writes neither.
    const QString client = QStringLiteral(R"PY(
import sys
from pymodbus.client import ModbusTcpClient
c = ModbusTcpClient("127.0.0.1", port=int(sys.argv[1]), timeout=5)
c.connect()
answers = []
for address, values in ((300, [150]), (301, [0x44FA, 0x0000]), (300, [42, 0x44FA, 0x0000]), (300, [42])):
    r = c.write_registers(address, values, slave=1)
    answers.append(str(r.exception_code) if r.isError() else "ok")
print(" ".join(answers))
c.close()
)PY");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), client, QString::number(modbusPort)});
    ASSERT_TRUE(python.waitForFinished(30000));
    // The registers 44FA and 0000 form the single precision number 2000.0. So 150 exceeds 100,
    // 2000.0 exceeds 1000, the third request fails because of its REAL although 42 is acceptable,
    // and 42 alone is taken.
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("3 3 3 ok")) << python.readAllStandardError().constData();
    EXPECT_EQ(valueOf("HMI_PCT"), 42);
    // The OPC UA value survived both Modbus requests that tried to replace it.
    EXPECT_NEAR(real(), 1.23456, 1e-6);

    // Lists each refusal as service and tag. An entry that summarises several is repeated as often
    // as its count says, and sorting removes the influence of their order.
    const auto refusals = [this]() {
        QVector<Hmi::AuditEntry> audit;
        onEngine([&]() { audit = engine->history().auditEntries(0, 0, QString(), 0); });
        QStringList out;
        for (const Hmi::AuditEntry &e : audit)
            if (e.action == QLatin1String("write_fail") && e.userId == QLatin1String("external"))
                for (int i = refusalsTold(e.detail); i > 0; --i)
                    out.append(e.source + QLatin1Char(' ') + e.target);
        out.sort();
        return out;
    };
    // Adds up to ten: one OPC UA write; three MQTT commands for HMI_INT and three for HMI_FLAG;
    // one Modbus request for HMI_PCT and two that contained the REAL, of which the combined one is
    // recorded under HMI_REAL.
    const QStringList expected{"modbus HMI_PCT", "modbus HMI_REAL", "modbus HMI_REAL", "mqtt HMI_FLAG",
                               "mqtt HMI_FLAG", "mqtt HMI_FLAG", "mqtt HMI_INT", "mqtt HMI_INT",
                               "mqtt HMI_INT", "opcua HMI_REAL"};
    // Repeats appear only with the next summary, so the full list is awaited.
    EXPECT_TRUE(waitFor([&] { return refusals() == expected; })) << refusals().join(", ").toStdString();
    thread.stop();
}

// A Modbus peer, which needs no login, floods refused values (pymodbus): the first is told at
// once, the rest in a summary per interval with their count, so the operator's audit entry and the
// log's first lines stay; what is still counted when the runtime stops is told then.
TEST_F(ServiceWrites, RefusalFloodsAreSummarisedWithTheirCount)
{
    const int port = freePort();
    startEngine(QStringLiteral(R"({"modbusSlave":{"enabled":true,"tcp":{"enabled":true,"listenPort":%1},
        "maps":[{"tag":"HMI_PCT","area":"holding","address":300},{"tag":"HMI_REAL","area":"holding","address":301}]}})")
                    .arg(port)
                    .toUtf8());
    // The short interval lets several summaries fall into the flood. The accepted write of 7
    // stands for an operator's entry that the flood must not push out of the audit.
    onEngine([&]() {
        engine->setRefusalLogIntervalMs(1000);
        engine->validatedWrite(QStringLiteral("HMI_INT"), 7);
    });
    // Kept for a later comparison: these first lines must still stand unchanged at the head of the
    // log after the flood.
    const QStringList startup = box.logLines();
    ASSERT_FALSE(startup.isEmpty());
    const QString client = QStringLiteral(R"PY(
import sys
from pymodbus.client import ModbusTcpClient
c = ModbusTcpClient("127.0.0.1", port=int(sys.argv[1]), timeout=5)
c.connect()
address, values, count = int(sys.argv[2]), [int(v, 16) for v in sys.argv[3].split(",")], int(sys.argv[4])
refused = 0
for _ in range(count):
    r = c.write_registers(address, values, slave=1)
    refused += 1 if r.isError() and r.exception_code == 3 else 0
print(refused)
c.close()
)PY");
    // Takes the register, the values as hexadecimal words separated by commas, and the number of
    // requests. The script counts the answers with exception 3, and its total must equal the
    // number sent, so not one request was accepted or lost.
    const auto flood = [&](const char *address, const char *values, int count) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), client, QString::number(port),
                                                          QLatin1String(address), QLatin1String(values),
                                                          QString::number(count)});
        EXPECT_TRUE(python.waitForFinished(120000));
        EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray::number(count))
            << python.readAllStandardError().constData();
    };
    // Hexadecimal 96 is 150, which is above the maximum of HMI_PCT.
    flood("300", "96", 10000);

    const QString pct = QStringLiteral("external write HMI_PCT rejected: out of range");
    QVector<Hmi::AuditEntry> audit;
    // Refills the outer audit list at each call, so the checks after the wait look at the same
    // entries whose counts were added up.
    const auto auditedPct = [&]() {
        onEngine([&]() { audit = engine->history().auditEntries(0, 0, QString(), 0); });
        int told = 0;
        for (const Hmi::AuditEntry &e : audit)
            if (e.action == QLatin1String("write_fail") && e.target == QLatin1String("HMI_PCT"))
                told += refusalsTold(e.detail);
        return told;
    };
    EXPECT_TRUE(waitFor([&] { return auditedPct() == 10000; }, 30000)) << auditedPct();
    // 10000 refusals may take fewer than 50 entries altogether, including the one for the
    // operator.
    EXPECT_LT(audit.size(), 50);
    EXPECT_TRUE(std::any_of(audit.begin(), audit.end(), [](const Hmi::AuditEntry &e) {
        return e.action == QLatin1String("write") && e.target == QLatin1String("HMI_INT") && e.detail == QLatin1String("7");
    }));
    const QStringList lines = box.logLines();
    // Compared as a whole, so a log that had rotated or dropped its start would fail here.
    EXPECT_TRUE(lines.mid(0, startup.size()) == startup) << "the log begins: " << lines.value(0).toStdString();
    EXPECT_EQ(refusalsLogged(lines, pct), 10000);
    EXPECT_LT(lines.filter(pct).size(), 50);

    // Refusals still counted when the runtime stops are told before it ends.
    onEngine([&]() { engine->setRefusalLogIntervalMs(600000); });
    flood("301", "44FA,0", 5);
    thread.stop();
    const QStringList atStop = box.logLines();
    // The first refusal is told at once and the other four are counted. The stop tells them as one
    // summary, so two lines stand for five refusals.
    EXPECT_EQ(refusalsLogged(atStop, QStringLiteral("external write HMI_REAL rejected: out of range")), 5);
    EXPECT_EQ(atStop.filter(QStringLiteral("external write HMI_REAL rejected")).size(), 2);
}

// A Modbus peer that opens a new connection for each refused write (pymodbus) is one client: its
// refusals and its new connections are each told in a line and an audit entry per interval with
// their count, the port of a connection only in the text, and the operator's entry stays.
TEST_F(ServiceWrites, APeerThatConnectsAnewForEachWriteIsOneClient)
{
    const int port = freePort();
    startEngine(QStringLiteral(R"({"modbusSlave":{"enabled":true,"tcp":{"enabled":true,"listenPort":%1},
        "maps":[{"tag":"HMI_PCT","area":"holding","address":300}]}})")
                    .arg(port)
                    .toUtf8());
    onEngine([&]() {
        engine->setRefusalLogIntervalMs(1000);
        engine->validatedWrite(QStringLiteral("HMI_INT"), 7);
    });
    // Enough connections that a line for each would be plain to see against the limits of 30
    // entries and 20 lines below.
    constexpr int kWrites = 300;
    const QString client = QStringLiteral(R"PY(
import sys
from pymodbus.client import ModbusTcpClient
refused = 0
for _ in range(int(sys.argv[2])):
    c = ModbusTcpClient("127.0.0.1", port=int(sys.argv[1]), timeout=5)
    c.connect()
    r = c.write_register(300, 150, slave=1)
    refused += 1 if r.isError() and r.exception_code == 3 else 0
    c.close()
print(refused)
)PY");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), client, QString::number(port), QString::number(kWrites)});
    ASSERT_TRUE(python.waitForFinished(120000));
    // Each write has to be refused with exception 3 for the totals below to hold.
    ASSERT_EQ(python.readAllStandardOutput().trimmed(), QByteArray::number(kWrites)) << python.readAllStandardError().constData();

    QVector<Hmi::AuditEntry> audit;
    // Sums the entries of one action from Modbus. The operator's write has another source and is
    // not counted.
    const auto told = [&](const char *action) {
        onEngine([&]() { audit = engine->history().auditEntries(0, 0, QString(), 0); });
        int count = 0;
        for (const Hmi::AuditEntry &e : audit)
            if (e.action == QLatin1String(action) && e.source == QLatin1String("modbus"))
                count += refusalsTold(e.detail);
        return count;
    };
    // Two separate counts have to arrive: the refused values as write_fail and the new connections
    // as external_write, each adding up to 300.
    EXPECT_TRUE(waitFor([&] { return told("write_fail") == kWrites && told("external_write") == kWrites; }, 30000))
        << told("write_fail") << " refusals, " << told("external_write") << " new clients";
    EXPECT_LT(audit.size(), 30);
    EXPECT_TRUE(std::any_of(audit.begin(), audit.end(), [](const Hmi::AuditEntry &e) {
        return e.action == QLatin1String("write") && e.target == QLatin1String("HMI_INT") && e.detail == QLatin1String("7");
    }));
    const QStringList lines = box.logLines();
    // The second text ends before the port, so it matches every connection of the peer although
    // each has another port.
    for (const QString &what : {QStringLiteral("external write HMI_PCT rejected: out of range"),
                                QStringLiteral("external write client=127.0.0.1:")}) {
        EXPECT_EQ(refusalsLogged(lines, what), kWrites) << what.toStdString();
        EXPECT_LT(lines.filter(what).size(), 20) << what.toStdString();
    }
    thread.stop();
}

// An OPC UA client that opens a new session for each refused write (node-opcua) is one client too.
TEST_F(ServiceWrites, AClientThatOpensASessionForEachWriteIsOneClient)
{
    if (!opcUaAndMqttPeers())
        QUORVANTIS_MISSING_PEER("node-opcua-client or mosquitto is not installed (scripts/install-deps.sh)");
    ScopedEnv pki("HMI_PKI_DIR", box.path(QStringLiteral("pki")).toLocal8Bit());
    const int opcPort = freePort();
    startEngine(QStringLiteral(R"({"opcuaServer":{"enabled":true,"applicationName":"Road","applicationUri":"urn:road",
        "listenPort":%1,"nodes":[{"tag":"HMI_REAL","access":"rw"}]}})")
                    .arg(opcPort)
                    .toUtf8());
    // Ten minutes keep a timed summary from falling into the test; the rest is told at the stop.
    onEngine([&]() { engine->setRefusalLogIntervalMs(600000); });
    // Six steps: a new session before each of three writes. The answers to the writes are
    // therefore at the odd indexes 1, 3 and 5.
    QJsonArray steps;
    for (int i = 0; i < 3; ++i) {
        steps.append(QJsonObject{{"op", "session"}});
        steps.append(QJsonObject{{"op", "write"}, {"node", "ns=1;s=HMI_REAL"}, {"dataType", "Float"}, {"value", 2000}});
    }
    const QJsonArray r = runOpcUaClient(opcPort, steps);
    ASSERT_EQ(r.size(), 6) << QJsonDocument(r).toJson().constData();
    for (int i = 1; i < 6; i += 2)
        EXPECT_EQ(r[i]["status"].toString(), QStringLiteral("BadOutOfRange")) << i;
    thread.stop();
    const QStringList lines = box.logLines();
    for (const QString &what : {QStringLiteral("external write HMI_REAL rejected: out of range"),
                                QStringLiteral("external write client=session-")}) {
        // One told at once and a summary of two more: three in two lines, for the refusals and for
        // the sessions alike.
        EXPECT_EQ(refusalsLogged(lines, what), 3) << what.toStdString();
        EXPECT_EQ(lines.filter(what).size(), 2) << what.toStdString();
    }
}

// A flood of ever new keys does not grow the summary without bound: past its table, each refusal
// is told at once, and the keys it holds are still counted.
TEST(RefusalSummaryBound, KeysPastTheTableAreToldAtOnce)
{
    Hmi::RefusalSummary summary;
    int told = 0;
    // Counts how often something is told and ignores the arguments, since the test is about when
    // the callback runs.
    const auto count = [&told](int, int) { ++told; };
    // The first note of each key is told at once. The table is full after kMaxKeys of them, and
    // the last ten keys find no place in it.
    for (int i = 0; i < Hmi::RefusalSummary::kMaxKeys + 10; ++i)
        summary.note(QString::number(i), count);
    EXPECT_EQ(told, Hmi::RefusalSummary::kMaxKeys + 10);
    // "0" was the first key and has its place, so the repeat is only counted. "new" has none, and
    // each of its two notes is told.
    summary.note(QStringLiteral("0"), count);
    EXPECT_EQ(told, Hmi::RefusalSummary::kMaxKeys + 10) << "a key in the table is counted";
    summary.note(QStringLiteral("new"), count);
    summary.note(QStringLiteral("new"), count);
    EXPECT_EQ(told, Hmi::RefusalSummary::kMaxKeys + 12) << "a key past the table is told each time";
    // The single pending repeat is that of "0"; keys outside the table leave nothing to flush.
    // That makes ten, two and one beyond kMaxKeys.
    summary.flush(true);
    EXPECT_EQ(told, Hmi::RefusalSummary::kMaxKeys + 13) << "the counted repeat";
}

TEST_F(ServiceWrites, UnknownTagServesNothing)
{
    const int port = freePort();
    // The unknown tag stops only the service. The pack still loads and the engine starts, or
    // startEngine itself would fail.
    startEngine(QStringLiteral(R"({"modbusSlave":{"enabled":true,"tcp":{"enabled":true,"listenPort":%1},
        "maps":[{"tag":"Ghost","area":"holding","address":100}]}})").arg(port).toUtf8());
    EXPECT_TRUE(box.loggedAt(QStringLiteral("error"), QStringLiteral("modbus slave not started: unknown tag Ghost")));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    EXPECT_FALSE(socket.waitForConnected(1000));
}

namespace {

// A Modbus TCP client on its own thread that reads one holding register again
// and again, connecting anew whenever the server goes away.
class ModbusRegisterReader
{
public:
    // The thread begins reading at once, even before the service listens; run() simply tries
    // again.
    ModbusRegisterReader(int port, int address) : m_thread([this, port, address] { run(port, address); }) {}
    ~ModbusRegisterReader()
    {
        // The flag must be set before the join, because run() ends only when it sees it. Each wait
        // in run() is limited to a second or less, so the join is not held up for long.
        m_stop = true;
        m_thread.join();
    }
    // May be called from the test's thread at any time. It is -1 until the first good reply, and
    // while the server is away it keeps the last value read.
    int last() const { return m_last.load(); }

private:
    void run(int port, int address)
    {
        quint16 transaction = 0;
        while (!m_stop) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(port));
            if (!socket.waitForConnected(500)) {
                // A server that is being reloaded refuses the connection, and the short pause
                // keeps the loop from spinning meanwhile.
                QThread::msleep(50);
                continue;
            }
            while (!m_stop && socket.state() == QAbstractSocket::ConnectedState) {
                ++transaction;
                // The request holds the transaction number, protocol 0, length 6, unit 1, function
                // 3, the address and a count of one register. Numbers go high byte first: address
                // 100 becomes the bytes 0 and 100.
                const char request[] = {char(transaction >> 8), char(transaction), 0, 0, 0, 6, 1, 3,
                                        char(address >> 8), char(address), 0, 1};
                socket.write(request, sizeof request);
                QByteArray reply;
                // A reply with one register has 11 bytes: 7 of header, the function, the byte
                // count and two data bytes. It may arrive in pieces, so it is collected until it
                // is complete or nothing comes for a second.
                while (reply.size() < 11 && socket.waitForReadyRead(1000))
                    reply += socket.readAll();
                // Anything else, such as an exception or a reply cut off by a stopping server,
                // leaves this loop and leads to a new connection. The last good value stays.
                if (reply.size() != 11 || quint8(reply[7]) != 3)
                    break;
                // The two data bytes form a signed 16 bit number: 0 and 205 give 205, while 255
                // and 254 give -2.
                m_last = qint16((quint8(reply[9]) << 8) | quint8(reply[10]));
            }
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_last{-1};
    // Declared last on purpose of initialisation order: the thread starts in the constructor and
    // uses the two atomics at once, so they must already exist.
    std::thread m_thread;
};

// The node-opcua reader (opcua_reader.js): a session and a read of one node, round after round.
class OpcUaNodeReader
{
public:
    bool start(int port, const QString &node)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(QUORVANTIS_NPM_PEERS));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("node"), {QStringLiteral(OPCUA_READER_SCRIPT),
                                                 QStringLiteral("opc.tcp://127.0.0.1:%1").arg(port), node});
        // Ready only after the script has printed its READY line; a process that merely started
        // may not be able to answer yet.
        return m_process.waitForStarted(5000) && line().startsWith("READY");
    }
    ~OpcUaNodeReader()
    {
        // Asks the script to end by itself first. If it is still running after 3 seconds it is
        // killed, and the last wait collects it before the QProcess is destroyed.
        m_process.write("quit\n");
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    // The value of the newest good read.
    QByteArray last()
    {
        // Each request is answered by one line with the value as its second word. A reply without
        // one gives an empty array, which equals no expected number, so a waiting test just asks
        // again.
        m_process.write("last\n");
        return line().split(' ').value(1);
    }

private:
    // Waits up to 10 seconds for a complete line, so a half received answer is never taken. When
    // the time is over it returns what there is, possibly nothing.
    QByteArray line()
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine() && timer.elapsed() < 10000)
            m_process.waitForReadyRead(100);
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
};

// services.json with the OPC UA server and the Modbus TCP slave serving HMI_INT, and the further section given.
QByteArray servicesReadingHmiInt(int opcPort, int modbusPort, const QString &more = QString())
{
    // The further section is set in with a comma before it only if there is one, since JSON allows
    // no trailing comma. It is the last argument filled, so its own text is not searched for
    // markers.
    return QStringLiteral(R"({"opcuaServer":{"enabled":true,"applicationName":"Road","applicationUri":"urn:road",
        "listenPort":%1,"nodes":[{"tag":"HMI_INT","access":"r","comment":"read"}]},
        "modbusSlave":{"enabled":true,"tcp":{"enabled":true,"listenPort":%2},
        "maps":[{"tag":"HMI_INT","area":"holding","address":100}]}%3})")
        .arg(opcPort)
        .arg(modbusPort)
        .arg(more.isEmpty() ? QString() : QLatin1Char(',') + more)
        .toUtf8();
}

} // namespace

// Pack reloads while every service has its readers: a Modbus client, OPC UA
// sessions, an MQTT subscriber and readers of /api/diag through the gateway. Each
// reload stops the services and starts them on the new pack's configuration;
// after each, every reader is served the value written since.
TEST_F(ServiceWrites, ReloadsBesideReadersOfEveryService)
{
    if (!opcUaAndMqttPeers())
        QUORVANTIS_MISSING_PEER("node-opcua-client or mosquitto is not installed (scripts/install-deps.sh)");
    MqttTest::MosquittoBroker broker;
    ASSERT_TRUE(broker.start(false));
    ScopedEnv panel("HMI_PANEL_ID", QByteArray("road9"));
    ScopedEnv pki("HMI_PKI_DIR", box.path(QStringLiteral("pki")).toLocal8Bit());
    const int opcPort = freePort();
    const int modbusPort = freePort();
    // The MQTT section fills in the broker's port by itself before it is passed on as the further
    // section.
    startEngine(servicesReadingHmiInt(opcPort, modbusPort,
                                      QStringLiteral(R"("mqtt":{"enabled":true,"host":"127.0.0.1","port":%1,"clientId":"road9",
        "topicPrefix":"hmi/{panelId}","publish":{"intervalMs":100},"tags":[{"tag":"HMI_INT"}]})")
                                          .arg(broker.port)));
    const auto services = [this] {
        QJsonObject report;
        onEngine([&]() { report = engine->diagnostics(); });
        return report.value(QStringLiteral("services")).toObject();
    };
    // True when all three services are ready at the same moment in one report. For MQTT that takes
    // the connection to the broker, which comes back some time after a reload.
    const auto allUp = [&] {
        const QJsonObject s = services();
        return s.value(QStringLiteral("opcuaServer")).toObject().value(QStringLiteral("running")).toBool()
               && s.value(QStringLiteral("modbusSlave")).toObject().value(QStringLiteral("running")).toBool()
               && s.value(QStringLiteral("mqtt")).toObject().value(QStringLiteral("connected")).toBool();
    };
    ASSERT_TRUE(waitFor(allUp)) << QJsonDocument(services()).toJson().constData();

    MqttTest::Subscriber sub;
    ASSERT_TRUE(sub.start(broker.port, QStringLiteral("hmi/road9/tags")));
    OpcUaNodeReader opcua;
    ASSERT_TRUE(opcua.start(opcPort, QStringLiteral("ns=1;s=HMI_INT")));
    // Reads register 100, to which both the first configuration and each reloaded one map HMI_INT.
    ModbusRegisterReader modbus(modbusPort, 100);
    // The diagnostics are read as a display's page reads them: through the gateway's /api/diag.
    auto gateway = startGateway();
    ASSERT_TRUE(gateway);
    const quint16 http = quint16(gateway->httpPort());
    std::atomic<bool> stopDiag{false};
    std::atomic<int> diagReads{0};
    std::vector<std::thread> diagReaders;
    // These are plain threads with their own sockets, so they keep asking while the test's thread
    // is blocked in a reload.
    for (int i = 0; i < 2; ++i)
        diagReaders.emplace_back([&] {
            while (!stopDiag) {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, http);
                if (!socket.waitForConnected(1000))
                    continue;
                // Asking the server to close the connection gives the read loop its end: the reply
                // is complete once the socket leaves the connected state.
                socket.write("GET /api/diag HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(http)
                             + "\r\nConnection: close\r\n\r\n");
                QByteArray reply;
                while (!stopDiag && socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(1000))
                    reply += socket.readAll();
                // Only complete successes count, so the final check cannot be met by error
                // answers.
                if (reply.startsWith("HTTP/1.1 200"))
                    ++diagReads;
                // Each read closes its connection: paced, the two readers still meet every reload many times
                // over without leaving thousands of closed connections behind.
                QThread::msleep(20);
            }
        });

    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        bool reloaded = false;
        onEngine([&]() { reloaded = engine->reloadPack(); });
        ASSERT_TRUE(reloaded);
        // The rounds write 101 to 105. A value differs from that of the round before, so a reader
        // still holding the old one does not pass.
        const int value = 100 + round;
        onEngine([&]() { engine->validatedWrite(QStringLiteral("HMI_INT"), value); });
        // The services start anew with each reload, and the readers have to find them again by
        // themselves; none of them is restarted by the test.
        EXPECT_TRUE(waitFor(allUp)) << QJsonDocument(services()).toJson().constData();
        EXPECT_TRUE(waitFor([&] { return modbus.last() == value; })) << modbus.last();
        EXPECT_TRUE(waitFor([&] { return opcua.last() == QByteArray::number(value); })) << opcua.last().constData();
        EXPECT_TRUE(sub.waitForLine([&](const QString &l) {
            return l.startsWith(QLatin1String("hmi/road9/tags "))
                   && QJsonDocument::fromJson(l.section(QLatin1Char(' '), 1).toUtf8())["tags"]["HMI_INT"]["v"].toInt()
                          == value;
        }));
    }
    // Shows that the gateway still answers after the last reload, not just that it did at some
    // time during the rounds.
    const int readsBefore = diagReads.load();
    EXPECT_TRUE(waitFor([&] { return diagReads.load() > readsBefore; }));
    // The reader threads use locals of this test by reference, so they have to end before those go
    // away.
    stopDiag = true;
    for (std::thread &t : diagReaders)
        t.join();
    // The gateway works on the engine and is therefore closed before the engine's thread stops.
    gateway.reset();
    thread.stop();
}

// Signed uploads of the pack, each reloading it from the zip the transfer wrote into a fresh unpacked folder, while a
// node-opcua session reads its node and a Modbus client its register: after each, both are served the value
// written since.
TEST_F(ServiceWrites, SignedUploadsReloadBesideReaders)
{
    if (!opcUaAndMqttPeers())
        QUORVANTIS_MISSING_PEER("node-opcua-client or mosquitto is not installed (scripts/install-deps.sh)");
    ScopedEnv pki("HMI_PKI_DIR", box.path(QStringLiteral("pki")).toLocal8Bit());
    const int opcPort = freePort();
    const int modbusPort = freePort();
    startEngine(servicesReadingHmiInt(opcPort, modbusPort), true);
    HmiFileTransfer transfer;
    std::atomic<int> reloads{0};
    ASSERT_TRUE(serveSignedUploads(&transfer, &reloads));
    const auto opcUaRunning = [this] { return serviceFlag("opcuaServer", "running"); };
    ASSERT_TRUE(waitFor(opcUaRunning));
    OpcUaNodeReader opcua;
    ASSERT_TRUE(opcua.start(opcPort, QStringLiteral("ns=1;s=HMI_INT")));
    ModbusRegisterReader modbus(modbusPort, 100);
    // The upload replaces HMI.zip, so the client sends a separate copy that no transfer touches.
    const QString sent = box.path(QStringLiteral("sent.zip"));
    ASSERT_TRUE(QFile::copy(box.path(QStringLiteral("HMI.zip")), sent));
    for (int upload = 1; upload <= 8; ++upload) {
        SCOPED_TRACE(upload);
        const QStringList out = uploadSigned(transfer.serverPort(), sent);
        // value() with an index outside the list gives an empty text, so an upload without any
        // answer fails the comparison instead of reading past the list.
        ASSERT_EQ(out.value(out.size() - 1), packAckHex(0x24, 0)) << out.join(' ').toStdString();
        // The acknowledgement says only that the file was received. The reload is queued to the
        // engine, and a value written before it would not test the newly started services.
        ASSERT_TRUE(waitFor([&] { return reloads.load() >= upload; })) << reloads.load();
        // Gives 201 to 208, a new value after each upload, so a reading from before the reload
        // cannot pass.
        const int value = 200 + upload;
        onEngine([&]() { engine->validatedWrite(QStringLiteral("HMI_INT"), value); });
        EXPECT_TRUE(waitFor([&] { return modbus.last() == value; })) << modbus.last();
        EXPECT_TRUE(waitFor([&] { return opcua.last() == QByteArray::number(value); })) << opcua.last().constData();
    }
    thread.stop();
}

namespace {

// The MQTT service of a broker on port, publishing HMI_INT and taking commands to write it.
QByteArray mqttWritingHmiInt(int port, const char *clientId)
{
    // HMI_INT is both published and writable through commands, so one tag serves to send values in
    // and to see them come out.
    return QStringLiteral(R"({"mqtt":{"enabled":true,"host":"127.0.0.1","port":%1,"clientId":"%2",
        "topicPrefix":"hmi/{panelId}","publish":{"intervalMs":100},"commands":{"enabled":true,"allowLevel":9},
        "tags":[{"tag":"HMI_INT","writable":true}]}})")
        .arg(port)
        .arg(QLatin1String(clientId))
        .toUtf8();
}

// The broker hands the service a flood's commands after their sender is done, and the service may still be writing
// them: they are all behind it once a command sent after them is answered written. One that finds the service's
// queue full is answered so and sent again.
::testing::AssertionResult lastFloodCarriedOut(const MqttTest::MosquittoBroker &broker, const QString &prefix)
{
    // Subscribed before the first command, as an answer sent earlier would be lost.
    MqttTest::Subscriber results;
    if (!results.start(broker.port, prefix + QStringLiteral("/cmd/result")))
        return ::testing::AssertionFailure() << "no subscription to the command results";
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Every attempt has its own id, so a late answer to an earlier one is not taken for this
        // one.
        const QString id = QStringLiteral("after-flood-%1").arg(attempt);
        if (!broker.publish(prefix + QStringLiteral("/cmd/write"),
                            QStringLiteral(R"({"id":"%1","tag":"HMI_INT","value":1})").arg(id).toUtf8(), {"-q", "1"}))
            return ::testing::AssertionFailure() << "mosquitto_pub failed";
        QJsonObject answer;
        // The lambda leaves the parsed answer in the outer variable and accepts only the matching
        // id. When the wait succeeds, answer is therefore the one to this command.
        const bool answered = results.waitForLine([&](const QString &line) {
            answer = QJsonDocument::fromJson(line.section(QLatin1Char(' '), 1).toUtf8()).object();
            return answer.value(QStringLiteral("id")).toString() == id;
        });
        if (!answered)
            return ::testing::AssertionFailure() << "no answer to " << id.toStdString() << " among "
                                                 << results.lines().size() << " results";
        // A written command proves that the queue has been worked through up to it. An answer that
        // is not ok, as from a full queue, leads to the next of at most 50 attempts.
        if (answer.value(QStringLiteral("ok")).toBool())
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "every command after the flood was refused";
}

} // namespace

// Signed uploads a fifth of a second apart with the MQTT service on, beside floods of commands to it and a restart
// of the broker every fifteen uploads: each reload stops the service, often while its client connects, takes
// commands or its connection is cut, and starts it anew. After the uploads the service connects and publishes what
// was written. Run under AddressSanitizer for longer by scripts/mqtt-soak.sh (MQTT_SOAK_SECONDS); here 8 s.
TEST_F(ServiceWrites, UploadsAFifthOfASecondApartBesideABroker)
{
    if (!MqttTest::MosquittoBroker::missing().isEmpty())
        QUORVANTIS_MISSING_PEER(MqttTest::MosquittoBroker::missing().toStdString());
    const int seconds = qEnvironmentVariableIsSet("MQTT_SOAK_SECONDS") ? qEnvironmentVariableIntValue("MQTT_SOAK_SECONDS") : 8;
    MqttTest::MosquittoBroker broker;
    ASSERT_TRUE(broker.start(false));
    ScopedEnv panel("HMI_PANEL_ID", QByteArray("soak"));
    startEngine(mqttWritingHmiInt(broker.port, "soak"), true);
    HmiFileTransfer transfer;
    std::atomic<int> reloads{0};
    ASSERT_TRUE(serveSignedUploads(&transfer, &reloads));
    const QString sent = box.path(QStringLiteral("sent.zip"));
    ASSERT_TRUE(QFile::copy(box.path(QStringLiteral("HMI.zip")), sent));
    const auto mqttConnected = [this] { return serviceFlag("mqtt", "connected"); };
    ASSERT_TRUE(waitFor(mqttConnected));
    std::atomic<bool> flooding{true};
    std::atomic<int> floods{0};
    // Sends floods until told to stop. While the broker restarts, publishing fails, and the pause
    // keeps the thread from trying without rest.
    std::thread flood([&] {
        for (int round = 0; flooding; ++round) {
            if (broker.publishWrites(QStringLiteral("hmi/soak"), "f", 300, "HMI_INT", QByteArray::number(round % 1000)))
                ++floods;
            else
                QThread::msleep(50);
        }
    });
    QElapsedTimer soak;
    soak.start();
    int uploads = 0;
    int restarts = 0;
    while (!soak.hasExpired(seconds * 1000LL)) {
        // Measured from before the upload, so 200 ms is the distance between the starts; an upload
        // that takes longer is followed by the next at once.
        QElapsedTimer apart;
        apart.start();
        const QStringList out = uploadSigned(transfer.serverPort(), sent);
        ASSERT_EQ(out.value(out.size() - 1), packAckHex(0x24, 0)) << uploads << " " << out.join(' ').toStdString();
        ++uploads;
        if (uploads % 15 == 0) {
            broker.stop();
            // The same port is used again, because the pack's configuration names it and stays the
            // same through all reloads.
            ASSERT_TRUE(broker.startOn(broker.port));
            ++restarts;
        }
        waitFor([&] { return apart.hasExpired(200); });
    }
    // The flood has to end before the final checks: a command still being sent could overwrite the
    // value they look for.
    flooding = false;
    flood.join();
    EXPECT_GT(floods.load(), 0);
    std::cout << uploads << " uploads, " << restarts << " broker restarts, " << floods.load()
              << " floods of 300 commands\n";
    // Reloads are queued behind the uploads and may lag, so the test waits until each upload has
    // had its own.
    ASSERT_TRUE(waitFor([&] { return reloads.load() >= uploads; })) << reloads.load() << " of " << uploads;
    ASSERT_TRUE(waitFor(mqttConnected));
    // Commands of the last flood may still sit in the service. They must be done before 4321 is
    // written, or one of them could replace it before it is published.
    ASSERT_TRUE(lastFloodCarriedOut(broker, QStringLiteral("hmi/soak")));
    MqttTest::Subscriber sub;
    ASSERT_TRUE(sub.start(broker.port, QStringLiteral("hmi/soak/tags")));
    onEngine([&]() { engine->validatedWrite(QStringLiteral("HMI_INT"), 4321); });
    EXPECT_TRUE(sub.waitForLine([](const QString &l) {
        return l.startsWith(QLatin1String("hmi/soak/tags "))
               && QJsonDocument::fromJson(l.section(QLatin1Char(' '), 1).toUtf8())["tags"]["HMI_INT"]["v"].toInt() == 4321;
    })) << sub.lines().join('\n').toStdString();
    thread.stop();
}

// A reload while the MQTT service carries out a queue of commands and the engine's thread is slow to take writes:
// the stop of the service waits on no write, so the engine answers its health at once after the reload; the commands
// left are each answered "busy", and none of them is written after the stop.
TEST_F(ServiceWrites, AReloadBesideQueuedMqttCommandsWaitsOnNoWrite)
{
    if (!MqttTest::MosquittoBroker::missing().isEmpty())
        QUORVANTIS_MISSING_PEER(MqttTest::MosquittoBroker::missing().toStdString());
    MqttTest::MosquittoBroker broker;
    ASSERT_TRUE(broker.start(false));
    ScopedEnv panel("HMI_PANEL_ID", QByteArray("queue"));
    startEngine(mqttWritingHmiInt(broker.port, "queue"));
    auto gateway = startGateway();
    ASSERT_TRUE(gateway);
    MqttTest::Subscriber results;
    ASSERT_TRUE(results.start(broker.port, QStringLiteral("hmi/queue/cmd/result")));
    // At about half a second for a write that waits its time out, 64 of them would take some
    // thirty seconds one after the other. That sets apart a stop that waits for them from one that
    // does not.
    constexpr int kQueued = 64;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(waitFor([this] { return serviceFlag("mqtt", "connected"); }));
        // The ids of each round have their own prefix, since the subscriber keeps the answers of
        // all rounds.
        const QString ids = QStringLiteral("r%1-").arg(round);
        const auto answers = [&] {
            QStringList mine;
            for (const QString &line : results.lines()) {
                const QJsonObject answer = QJsonDocument::fromJson(line.section(QLatin1Char(' '), 1).toUtf8()).object();
                // An answer without an error is noted as "written", so successes and refusals can
                // be counted from one list.
                if (answer.value(QStringLiteral("id")).toString().startsWith(ids))
                    mine.append(answer.value(QStringLiteral("error")).toString(QStringLiteral("written")));
            }
            return mine;
        };
        // The engine's thread takes no write until the reload comes: each write waits its time out.
        const auto held = std::make_shared<QSemaphore>();
        QMetaObject::invokeMethod(engine, [held]() { held->tryAcquire(1, 30000); }, Qt::QueuedConnection);
        ASSERT_TRUE(broker.publishWrites(QStringLiteral("hmi/queue"), ids.toUtf8(), kQueued, "HMI_INT",
                                         QByteArray::number(1000 + round)));
        // The service has taken the commands and waits on the first of them.
        waitFor([] { return false; }, 1200);
        const auto reloaded = std::make_shared<std::atomic<bool>>(false);
        // Posted while the engine's thread is still held, so the reload runs after the release.
        // The mark is written in the same call, directly behind the reload, and leaves no gap for
        // a command between the two.
        QMetaObject::invokeMethod(engine, [engine = engine, reloaded, round]() {
            *reloaded = engine->reloadPack();
            // A command written from here on changes this mark.
            engine->validatedWrite(QStringLiteral("HMI_INT"), -round);
        }, Qt::QueuedConnection);
        held->release();
        QElapsedTimer asked;
        asked.start();
        // Asked immediately after the release, so the request meets the reload in progress.
        const HttpAnswer health = httpRequest(quint16(gateway->httpPort()), "/api/health");
        EXPECT_EQ(health.code(), 200) << "no health answer within " << asked.elapsed() << " ms";
        // Far below the thirty seconds that waiting for every queued write would take.
        EXPECT_LT(asked.elapsed(), 5000);
        ASSERT_TRUE(waitFor([&] { return reloaded->load(); }));

        ASSERT_TRUE(MqttTest::waitUntil([&] { return answers().size() >= kQueued; }, 20000))
            << answers().size() << " answers: " << answers().join(' ').toStdString();
        const QStringList told = answers();
        // The wait above ends at 64 or more, so this check adds that no command was answered
        // twice.
        EXPECT_EQ(told.size(), kQueued) << told.join(' ').toStdString();
        // Only a write the engine began before the stop is carried out.
        EXPECT_LE(told.count(QStringLiteral("written")), 1) << told.join(' ').toStdString();
        EXPECT_EQ(told.count(QStringLiteral("busy")) + told.count(QStringLiteral("written")), kQueued)
            << told.join(' ').toStdString();
        // A pause longer than the half second a write may wait, so a late write would have
        // happened by now.
        waitFor([] { return false; }, 600);
        // The mark is negative while the commands write 1001 to 1003, so even one late command
        // would show.
        EXPECT_EQ(valueOf("HMI_INT"), -round);
    }
    gateway.reset();
    thread.stop();
}

// The broker dies while the service holds commands it took, and the pack is reloaded before the broker is back:
// the reloaded service answers every one of them once it reaches the broker again.
TEST_F(ServiceWrites, AReloadWhileTheBrokerIsAwayAnswersEveryCommandTakenOnceItIsBack)
{
    if (!MqttTest::MosquittoBroker::missing().isEmpty())
        QUORVANTIS_MISSING_PEER(MqttTest::MosquittoBroker::missing().toStdString());
    MqttTest::MosquittoBroker broker;
    ASSERT_TRUE(broker.start(false));
    // Stands between the service and the broker, so the test can see what the service has taken
    // and cut its connection. Only the service goes through it; the test's own clients talk to the
    // broker directly.
    MqttTest::BrokerRelay relay(broker.port);
    ASSERT_GT(relay.port(), 0);
    ScopedEnv panel("HMI_PANEL_ID", QByteArray("away"));
    startEngine(mqttWritingHmiInt(relay.port(), "away"));
    ASSERT_TRUE(waitFor([this] { return serviceFlag("mqtt", "connected"); }));
    constexpr int kTaken = 64;
    // The engine's thread takes no write until the broker is gone.
    const auto held = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(engine, [held]() { held->tryAcquire(1, 30000); }, Qt::QueuedConnection);
    ASSERT_TRUE(broker.publishWrites(QStringLiteral("hmi/away"), "a-", kTaken, "HMI_INT", "7"));
    // The broker may be killed only after the service has taken all 64. A command still at the
    // broker would be lost with it and could not be answered.
    ASSERT_TRUE(MqttTest::waitUntil([&] { return relay.traffic.commandsTaken().size() == kTaken; }));
    // Set before the kill, so the service cannot connect again until the test allows it.
    relay.setMode(MqttTest::BrokerRelay::Refusing);
    // SIGKILL leaves the broker no chance to say goodbye or to save its state; the stop that
    // follows only tidies up after it.
    ASSERT_EQ(::kill(pid_t(broker.processId()), SIGKILL), 0);
    broker.stop();
    held->release();
    // The reload has to come while the service knows that the broker is gone, so the lost
    // connection is awaited first.
    ASSERT_TRUE(waitFor([this] { return !serviceFlag("mqtt", "connected"); }));
    bool reloaded = false;
    onEngine([&]() { reloaded = engine->reloadPack(); });
    ASSERT_TRUE(reloaded);

    // The client's attempt waits in the listen queue until the subscriber is in.
    relay.setMode(MqttTest::BrokerRelay::Holding);
    ASSERT_TRUE(broker.startOn(broker.port));
    MqttTest::Subscriber results;
    ASSERT_TRUE(results.start(broker.port, QStringLiteral("hmi/away/cmd/result")));
    relay.setMode(MqttTest::BrokerRelay::Passing);
    // Keyed by id, so reading all lines again at each poll, or an answer that arrives twice, does
    // not raise the count.
    QHash<QString, QString> told;
    const auto answered = [&] {
        for (const QString &line : results.lines()) {
            const QJsonObject answer = QJsonDocument::fromJson(line.section(QLatin1Char(' '), 1).toUtf8()).object();
            told.insert(answer.value(QStringLiteral("id")).toString(),
                        answer.value(QStringLiteral("error")).toString(QStringLiteral("written")));
        }
        return told.size() >= kTaken;
    };
    EXPECT_TRUE(MqttTest::waitUntil(answered, 20000)) << told.size() << " of " << kTaken << " answered";
    for (int i = 0; i < kTaken; ++i) {
        const QString id = QStringLiteral("a-%1").arg(i);
        // Either outcome is accepted, because some commands may have been written between the
        // release and the reload. What may not happen is a command without an answer, from a-0 to
        // a-63.
        EXPECT_TRUE(told.value(id) == QStringLiteral("written") || told.value(id) == QStringLiteral("busy"))
            << id.toStdString() << ": " << told.value(id, QStringLiteral("no answer")).toStdString();
    }
    thread.stop();
}
