#include <services/common/ServiceLog.h>
#include <services/opcua/OpcUaServer.h>

#include <drivers/tests/NodePeer.h>

#include <hmi-schema/HmiSecretHash.h>

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibrary>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList g_log;
QMutex g_logMutex;

void collect(int level, const QString &message)
{
    QMutexLocker lock(&g_logMutex);
    g_log.append(QString::number(level) + QLatin1Char(' ') + message);
}

QStringList logged()
{
    QMutexLocker lock(&g_logMutex);
    return g_log;
}

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The host side: tag values to read and the writes asked for.
struct FakeHost
{
    QMutex mutex;
    QMap<QString, Hmi::ServiceTagValue> values;
    QList<Hmi::ExternalWriteRequest> writes;
    int answer = 0;
    QString answerText;

    Hmi::ServiceHooks hooks()
    {
        Hmi::ServiceHooks h;
        h.readTag = [this](const QString &tag) {
            QMutexLocker lock(&mutex);
            return values.value(tag);
        };
        h.requestWrite = [this](const Hmi::ExternalWriteRequest &request, QString *error) {
            QMutexLocker lock(&mutex);
            writes.append(request);
            if (error)
                *error = answerText;
            return answer;
        };
        return h;
    }
    void set(const QString &tag, const QVariant &value, const QString &quality = QString(), qint64 ts = 0)
    {
        QMutexLocker lock(&mutex);
        values[tag] = {true, value, quality, ts};
    }
    int writeCount()
    {
        QMutexLocker lock(&mutex);
        return writes.size();
    }
};

Hmi::OpcUaNode node(const QString &tag, const QString &path, const QString &type, const QString &access = "r",
                    const QString &comment = QString(), const QString &unit = QString())
{
    Hmi::OpcUaNode n;
    n.tag = tag;
    n.path = path;
    n.type = type;
    n.access = access;
    n.comment = comment;
    n.unit = unit;
    return n;
}

Hmi::OpcUaServerConfig serverConfig(int port)
{
    Hmi::OpcUaServerConfig c;
    c.enabled = c.active = true;
    c.listenPort = port;
    c.applicationName = "Panel Test";
    c.applicationUri = "urn:quorvantis:test:panel";
    c.minSamplingMs = 200;
    c.nodes = {node("Level", "Line1/Tank/Level", "REAL", "rw", "Level sensor", "m"),
               node("Temp", "Line1/Tank/Temp", "LINT", "r"), node("T1", "", "INT16", "rw")};
    return c;
}

bool waitFor(const std::function<bool()> &done, int boundMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > boundMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

bool serving(const Hmi::OpcUaServer &server)
{
    return waitFor([&] {
        const QJsonObject s = server.statusJson();
        return s.value("running").toBool() || !s.value("error").toString().isEmpty();
    }) && server.statusJson().value("running").toBool();
}

QString url(const Hmi::OpcUaServer &server)
{
    return server.statusJson().value("listen").toString();
}

// One run of the client script: the results of its steps.
QJsonArray runClient(const QString &endpoint, const QJsonArray &steps, const QJsonObject &extra = QJsonObject())
{
    QJsonObject plan = extra;
    plan.insert("url", endpoint);
    plan.insert("steps", steps);
    const QByteArray out = NodePeer::run(QStringLiteral(OPCUA_TEST_DATA "/opcua_client.js"),
                                         {QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact))},
                                         60000);
    return QJsonDocument::fromJson(out).array();
}

QJsonObject step(const char *op, const QJsonObject &more = QJsonObject())
{
    QJsonObject o = more;
    o.insert("op", op);
    return o;
}

QStringList names(const QJsonValue &browse)
{
    QStringList out;
    for (const QJsonValue &ref : browse["refs"].toArray())
        out.append(ref["name"].toString());
    return out;
}

#define SKIP_WITHOUT_CLIENT()                                                                                   \
    if (!NodePeer::missing("node-opcua-client").isEmpty())                                                      \
        GTEST_SKIP() << NodePeer::missing("node-opcua-client").toStdString();

class PkiFolder : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("HMI_PKI_DIR", pki.filePath("pki").toLocal8Bit()); }
    void TearDown() override { qunsetenv("HMI_PKI_DIR"); }
    QTemporaryDir pki;
};

using OpcUaService = PkiFolder;
using OpcUaSecurity = PkiFolder;

} // namespace

TEST_F(OpcUaService, LifecycleAndStatus)
{
    Hmi::OpcUaServer server;
    EXPECT_TRUE(server.statusJson().isEmpty());
    EXPECT_EQ(server.namespaceIndex(), 0);
    FakeHost host;
    const int port = freePort();
    server.start(serverConfig(port), host.hooks());
    ASSERT_TRUE(serving(server)) << server.statusJson().value("error").toString().toStdString();
    QJsonObject s = server.statusJson();
    EXPECT_EQ(s.keys(), (QStringList{"clients", "error", "errors", "lastError", "listen", "namespaceIndex",
                                     "requests", "running"}));
    EXPECT_EQ(s.value("listen").toString(), QStringLiteral("opc.tcp://127.0.0.1:%1").arg(port));
    EXPECT_EQ(s.value("error").toString(), QString());
    EXPECT_EQ(s.value("namespaceIndex").toInt(), 1);
    EXPECT_TRUE(QDir(pki.filePath("pki/trusted")).exists());
    EXPECT_TRUE(QDir(pki.filePath("pki")).entryList(QDir::Files).isEmpty()); // no certificate with None

    // A port in use: the set-up fails and a stop returns at once.
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, 0));
    Hmi::OpcUaServer second;
    second.start(serverConfig(blocker.serverPort()), host.hooks());
    ASSERT_TRUE(waitFor([&] { return !second.statusJson().value("error").toString().isEmpty(); }));
    EXPECT_EQ(second.statusJson().value("error").toString(), "startup failed");
    EXPECT_FALSE(second.statusJson().value("running").toBool());
    second.stop();

    // A second start replaces the server and its counters.
    server.start(serverConfig(port), host.hooks());
    ASSERT_TRUE(serving(server));
    EXPECT_EQ(server.statusJson().value("requests").toInt(), 0);
    server.stop();
    s = server.statusJson();
    EXPECT_FALSE(s.value("running").toBool());
    EXPECT_TRUE(s.value("clients").toArray().isEmpty());
    EXPECT_EQ(s.value("listen").toString(), QStringLiteral("opc.tcp://127.0.0.1:%1").arg(port));
    EXPECT_EQ(s.value("namespaceIndex").toInt(), 1);
}

TEST(OpcUaServerPlugin, CreatedThroughItsEntry)
{
    QLibrary library(QStringLiteral(BRINDLE_OPCUA_SERVER_PATH));
    const auto create = reinterpret_cast<Hmi::ServiceCreateFunction>(library.resolve("brindle_create"));
    ASSERT_NE(create, nullptr) << library.errorString().toStdString();
    EXPECT_EQ(create(2, &collect), nullptr);
    std::unique_ptr<Hmi::ServicePlugin> plugin(create(Hmi::kServicePluginVersion, &collect));
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->statusJson().isEmpty());
}

TEST_F(OpcUaService, AddressSpaceAndTagAccessThroughAClient)
{
    SKIP_WITHOUT_CLIENT();
    FakeHost host;
    host.set("Level", 12.5);
    host.set("Temp", 21.25, "Uncertain: sensor drift");
    host.set("T1", 2.5, "bad");
    Hmi::OpcUaServer server;
    server.start(serverConfig(freePort()), host.hooks());
    ASSERT_TRUE(serving(server));

    const QJsonArray r = runClient(url(server), {
        step("session"),
        step("browse", {{"node", "ns=0;i=85"}}),
        step("browse", {{"node", "ns=1;i=50000"}}),
        step("browse", {{"node", "ns=1;i=50001"}}),
        step("browse", {{"node", "ns=1;i=50002"}}),
        step("read", {{"node", "ns=1;s=Line1/Tank/Level"}}),
        step("read", {{"node", "ns=1;s=Line1/Tank/Temp"}}),
        step("read", {{"node", "ns=1;s=T1"}}),
        step("read", {{"node", "ns=1;s=Line1/Tank/Level"}, {"attribute", 5}}),
        step("read", {{"node", "ns=1;s=Line1/Tank/Temp"}, {"attribute", 17}}),
        step("write", {{"node", "ns=1;s=Line1/Tank/Level"}, {"dataType", "Int32"}, {"value", 5}}),
        step("write", {{"node", "ns=1;s=Line1/Tank/Level"}, {"dataType", "Float"}, {"value", 7.5}}),
        step("write", {{"node", "ns=1;s=Line1/Tank/Temp"}, {"dataType", "Double"}, {"value", 1}}),
        step("read", {{"node", "ns=0;i=2255"}}),
        step("read", {{"node", "ns=0;i=2259"}}),
        step("read", {{"node", "ns=1;s=Missing"}}),
    });
    ASSERT_EQ(r.size(), 16) << QJsonDocument(r).toJson().constData();
    EXPECT_TRUE(r[0]["ok"].toBool()) << QJsonDocument(r).toJson().constData();
    EXPECT_TRUE(names(r[1]).contains("HMI")) << QJsonDocument(r[1].toObject()).toJson().constData();
    EXPECT_TRUE(names(r[1]).contains("Server"));
    EXPECT_EQ(names(r[2]), (QStringList{"Line1", "T1"}));
    EXPECT_EQ(names(r[3]), QStringList{"Tank"});
    EXPECT_EQ(names(r[4]), (QStringList{"Level", "Temp"}));
    EXPECT_EQ(r[4]["refs"][0]["nodeId"].toString(), "ns=1;s=Line1/Tank/Level");
    EXPECT_EQ(r[4]["refs"][0]["nodeClass"].toString(), "Variable");
    EXPECT_EQ(r[5]["dataType"].toString(), "Float");
    EXPECT_DOUBLE_EQ(r[5]["value"].toDouble(), 12.5);
    EXPECT_EQ(r[6]["dataType"].toString(), "Double"); // LINT is served as a Double
    EXPECT_EQ(r[6]["status"].toString(), "UncertainLastUsableValue");
    EXPECT_EQ(r[7]["dataType"].toString(), "Int16");
    EXPECT_EQ(r[7]["value"].toInt(), 3);
    EXPECT_EQ(r[7]["status"].toString(), "BadCommunicationError");
    EXPECT_EQ(r[8]["value"].toString(), "Level sensor (m)");
    EXPECT_EQ(r[9]["value"].toInt(), 1);
    EXPECT_EQ(r[10]["status"].toString(), "BadTypeMismatch");
    EXPECT_EQ(r[11]["status"].toString(), "Good");
    EXPECT_EQ(r[12]["status"].toString(), "BadUserAccessDenied");
    EXPECT_TRUE(r[13]["value"].toString().contains("urn:quorvantis:test:panel")) << QJsonDocument(r[13].toObject()).toJson().constData();
    EXPECT_EQ(r[14]["value"].toInt(), 0);
    EXPECT_EQ(r[15]["status"].toString(), "BadNodeIdUnknown");

    QMutexLocker lock(&host.mutex);
    ASSERT_EQ(host.writes.size(), 1); // the mismatched and the denied writes never reach the host
    EXPECT_EQ(host.writes[0].tag, "Level");
    EXPECT_DOUBLE_EQ(host.writes[0].value.toDouble(), 7.5);
    EXPECT_EQ(host.writes[0].source, "opcua");
    EXPECT_TRUE(host.writes[0].origin.startsWith("session-")) << host.writes[0].origin.toStdString();
    const QJsonObject s = server.statusJson();
    EXPECT_EQ(s.value("errors").toInt(), 2);
    EXPECT_EQ(s.value("lastError").toString(), "access denied");
}

TEST_F(OpcUaService, ReadOnlyServiceDeniesWrites)
{
    SKIP_WITHOUT_CLIENT();
    FakeHost host;
    Hmi::OpcUaServerConfig c = serverConfig(freePort());
    c.readOnly = true;
    Hmi::OpcUaServer server;
    server.start(c, host.hooks());
    ASSERT_TRUE(serving(server));
    const QJsonArray r = runClient(url(server), {
        step("session"),
        step("read", {{"node", "ns=1;s=Line1/Tank/Level"}, {"attribute", 17}}),
        step("write", {{"node", "ns=1;s=Line1/Tank/Level"}, {"dataType", "Float"}, {"value", 1}}),
    });
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[1]["value"].toInt(), 1);
    EXPECT_EQ(r[2]["status"].toString(), "BadUserAccessDenied");
    EXPECT_EQ(server.statusJson().value("lastError").toString(), "access denied");
    EXPECT_EQ(host.writeCount(), 0);
}

TEST_F(OpcUaService, SessionsListedLimitedAndAnonymousByConfiguration)
{
    SKIP_WITHOUT_CLIENT();
    FakeHost host;
    Hmi::OpcUaServerConfig c = serverConfig(freePort());
    c.maxSessions = 4;
    Hmi::OpcUaServer server;
    server.start(c, host.hooks());
    ASSERT_TRUE(serving(server));

    NodePeer holder;
    QJsonObject plan{{"url", url(server)},
                     {"steps", QJsonArray{step("session"), step("session"), step("session"), step("session"),
                                          step("session"), step("hold")}}};
    ASSERT_TRUE(holder.start(QStringLiteral(OPCUA_TEST_DATA "/opcua_client.js"),
                             {QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact))}));
    const QJsonArray clients = server.statusJson().value("clients").toArray();
    EXPECT_EQ(clients.size(), 4);
    for (const QJsonValue &client : clients)
        EXPECT_TRUE(client.toString().startsWith("session-")) << client.toString().toStdString();
    holder.stop();
    EXPECT_TRUE(waitFor([&] { return server.statusJson().value("clients").toArray().isEmpty(); }));

    c.allowAnonymous = false;
    server.start(c, host.hooks());
    ASSERT_TRUE(serving(server));
    const QJsonArray r = runClient(url(server), {step("session"), step("endpoints")});
    ASSERT_EQ(r.size(), 2);
    EXPECT_FALSE(r[0]["ok"].toBool());
    EXPECT_TRUE(r[1][0]["tokens"].toArray().isEmpty());
}

TEST_F(OpcUaService, MonitoredItemsAreSampledNoFasterThanTheLimit)
{
    SKIP_WITHOUT_CLIENT();
    FakeHost host;
    host.set("T1", 1);
    Hmi::OpcUaServerConfig c = serverConfig(freePort());
    c.minSamplingMs = 300;
    Hmi::OpcUaServer server;
    server.start(c, host.hooks());
    ASSERT_TRUE(serving(server));
    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (int i = 2; i < 400 && !done; ++i) {
            host.set("T1", i);
            QThread::msleep(100);
        }
    });
    const QJsonArray r = runClient(url(server), {
        step("session"),
        step("monitor", {{"node", "ns=1;s=T1"}, {"sampling", 10}, {"publishing", 10}, {"changes", 3}}),
    });
    done = true;
    changer.join();
    ASSERT_EQ(r.size(), 2) << QJsonDocument(r).toJson().constData();
    EXPECT_EQ(r[1]["values"].toArray().size(), 3) << QJsonDocument(r).toJson().constData();
    EXPECT_GE(r[1]["revisedSampling"].toDouble(), 300.0);
    EXPECT_GE(r[1]["publishing"].toDouble(), 300.0);
}

TEST_F(OpcUaSecurity, NoneOnlyOffersNoUserLogins)
{
    SKIP_WITHOUT_CLIENT();
    Hmi::setServicePluginLog(&collect);
    FakeHost host;
    Hmi::OpcUaServerConfig c = serverConfig(freePort());
    c.users = {{"operator", Hmi::makeSecretHash("right-pass")}};
    Hmi::OpcUaServer server;
    server.start(c, host.hooks());
    ASSERT_TRUE(serving(server));
    const QJsonArray r = runClient(url(server), {
        step("endpoints"),
        step("session", {{"user", "operator"}, {"password", "right-pass"}}),
    });
    Hmi::setServicePluginLog(nullptr);
    ASSERT_EQ(r.size(), 2);
    ASSERT_EQ(r[0].toArray().size(), 1);
    EXPECT_EQ(r[0][0]["policy"].toString(), "None");
    EXPECT_EQ(r[0][0]["tokens"].toArray(), QJsonArray{"Anonymous"});
    EXPECT_FALSE(r[1]["ok"].toBool());
    EXPECT_TRUE(logged().contains("1 opcua user logins need Basic256Sha256"));
    EXPECT_TRUE(server.statusJson().value("clients").toArray().isEmpty());
}

TEST(OpcUaTagAccess, ConversionsQualitiesAndWriteOutcomes)
{
    FakeHost host;
    Hmi::OpcUaWorkerContext w;
    w.status = std::make_shared<Hmi::OpcUaSharedStatus>();
    const auto hooks = host.hooks();
    w.readTag = hooks.readTag;
    w.requestWrite = hooks.requestWrite;
    w.addressSpaceReady = true;
    auto contextFor = [&](const QString &type, const QString &access = "rw") {
        Hmi::OpcUaNodeContext c = Hmi::opcUaNodeContext(node("X", "", type, access), false);
        c.worker = &w;
        return c;
    };
    struct ReadCase
    {
        const char *type;
        QVariant value;
        QString quality;
        qint64 ts;
        uint8_t uaType;
        int64_t integer;
        uint32_t status;
        int64_t sourceTime;
    };
    const int64_t epoch = 116444736000000000LL;
    const std::vector<ReadCase> reads = {
        {"INT16", 2.5, "", 0, Ua::Int16, 3, 0, epoch},
        {"INT", -2.5, "good", -5, Ua::Int16, -2, 0, epoch},
        {"INT16", 70000, "1", 1000, Ua::Int16, 4464, 0, epoch + 10000000},
        {"UINT16", -1, "true", 0, Ua::UInt16, 65535, 0, epoch},
        {"DINT", 2.5, " Uncertain ", 0, Ua::Int32, 3, 0x40900000, epoch},
        {"UDINT", -1, "uncertainX", 0, Ua::UInt32, 4294967295LL, 0x40900000, epoch},
        {"BOOL", 1, "bad", 0, Ua::Boolean, 1, 0x80050000, epoch},
        {"WORD", 3, "stale", 0, Ua::UInt16, 3, 0x80050000, epoch},
    };
    for (const ReadCase &c : reads) {
        host.set("X", c.value, c.quality, c.ts);
        Hmi::OpcUaNodeContext ctx = contextFor(c.type);
        UA_DataValue dv;
        ASSERT_EQ(Hmi::readNodeValue(nullptr, nullptr, nullptr, nullptr, &ctx, true, nullptr, &dv), 0u);
        EXPECT_EQ(dv.value.type, c.uaType) << c.type;
        const int64_t got = c.uaType == Ua::Boolean ? int64_t(dv.value.b)
                            : (c.uaType == Ua::Int16 || c.uaType == Ua::Int32) ? dv.value.i : int64_t(dv.value.u);
        EXPECT_EQ(got, c.integer) << c.type << " " << c.value.toString().toStdString();
        EXPECT_EQ(dv.status, c.status) << c.quality.toStdString();
        EXPECT_EQ(dv.sourceTime, c.sourceTime) << c.ts;
    }
    int magicless = 0;
    UA_DataValue dv;
    EXPECT_EQ(Hmi::readNodeValue(nullptr, nullptr, nullptr, nullptr, &magicless, true, nullptr, &dv), 0x80340000u);

    struct WriteCase
    {
        const char *type;
        uint8_t uaType;
        int answer;
        QString hostText;
        uint32_t status;
        QString lastError;
        bool reachesHost;
    };
    const std::vector<WriteCase> writes = {
        {"LREAL", Ua::Double, 0, "", 0, "", true},
        {"LREAL", Ua::Int32, 0, "", 0x80740000, "type", false},
        {"LREAL", Ua::Double, 3, "engine text", 0x800A0000, "busy", true},
        {"LREAL", Ua::Double, 2, "engine stopped", 0x80050000, "engine stopped", true},
        {"LREAL", Ua::Double, 2, "", 0x80050000, "write failed", true},
        {"LREAL", Ua::Double, 1, "", 0x801F0000, "access denied", true},
    };
    for (const WriteCase &c : writes) {
        host.answer = c.answer;
        host.answerText = c.hostText;
        const int before = host.writeCount();
        w.status->lastError.clear();
        Hmi::OpcUaNodeContext ctx = contextFor(c.type);
        UA_DataValue value;
        value.hasValue = true;
        value.value = Ua::Variant::scalar(c.uaType);
        value.value.d = 4.0;
        UA_NodeId guid;
        guid.otherKind = 4;
        guid.text = QByteArray(16, '\1');
        EXPECT_EQ(Hmi::writeNodeValue(nullptr, &guid, nullptr, nullptr, &ctx, nullptr, &value), c.status);
        EXPECT_EQ(w.status->lastError, c.lastError);
        EXPECT_EQ(host.writeCount() - before, c.reachesHost ? 1 : 0);
        if (c.reachesHost) {
            EXPECT_EQ(host.writes.last().origin, "session"); // a GUID session has no number
        }
    }
    Hmi::OpcUaNodeContext readOnly = contextFor("LREAL", "r");
    UA_DataValue value;
    value.hasValue = true;
    value.value = Ua::Variant::scalar(Ua::Double);
    EXPECT_EQ(Hmi::writeNodeValue(nullptr, nullptr, nullptr, nullptr, &readOnly, nullptr, &value), 0x801F0000u);
    EXPECT_EQ(w.status->lastError, "access denied");
}

TEST(OpcUaTagAccess, TypeAndStatusTables)
{
    const std::vector<std::pair<const char *, Hmi::UaScalar>> types = {
        {"bool", Hmi::UaScalar::Boolean}, {" INT ", Hmi::UaScalar::Int16}, {"word", Hmi::UaScalar::UInt16},
        {"DINT", Hmi::UaScalar::Int32}, {"DWORD", Hmi::UaScalar::UInt32}, {"real", Hmi::UaScalar::Float},
        {"FLOAT64", Hmi::UaScalar::Double}, {"STRING", Hmi::UaScalar::String}, {"LINT", Hmi::UaScalar::Unsupported}};
    for (const auto &t : types)
        EXPECT_EQ(Hmi::uaScalarForTagType(t.first), t.second) << t.first;
    EXPECT_STREQ(Hmi::uaScalarName(Hmi::UaScalar::UInt32), "UInt32");
    EXPECT_STREQ(Hmi::uaScalarName(Hmi::UaScalar::Unsupported), "Unsupported");
    EXPECT_EQ(Hmi::uaWriteStatus(true, true, true), 0x801F0000u);
    EXPECT_EQ(Hmi::uaWriteStatus(false, true, true), 0x800A0000u);
    EXPECT_EQ(Hmi::uaWriteStatus(false, false, true), 0x80050000u);
    EXPECT_EQ(Hmi::uaWriteStatus(false, false, false), 0u);
    const Hmi::OpcUaNodeContext c = Hmi::opcUaNodeContext(node("Tag", "", "LINT", "rw", "", "bar"), false);
    EXPECT_EQ(c.description, QByteArray(" (bar)"));
    EXPECT_EQ(c.browseName, QByteArray("Tag"));
    EXPECT_EQ(c.scalar, Hmi::UaScalar::Double);
    EXPECT_EQ(Hmi::opcUaNodeContext(node("Tag", "", "INT"), false).description, QByteArray("Tag"));
}
