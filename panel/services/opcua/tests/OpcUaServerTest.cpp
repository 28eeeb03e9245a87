/*
 * Tests the server at three depths: through a real client over the network, as a plugin created
 * from its shared library, and by direct calls of the node functions with no server running.
 * FakeHost takes the place of the application: it hands out the hooks, holds tag values and
 * records the writes that reach it. Start and failure show in statusJson() after a delay, so tests
 * wait for them before they go on. Client answers are read by position, which makes the order of
 * the steps part of each test.
 */
#include <services/common/ServiceLog.h>
#include "OpcUaTestSupport.h"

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
#include <thread>
#include <atomic>

using namespace OpcUaTest;

namespace {

// The tests use this class under the name of its alias below, which is therefore the suite name in
// the results. Each test gets a new folder, deleted with the fixture. Tests declared without it
// have to set HMI_PKI_DIR themselves if their server needs it.
class PkiFolder : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("HMI_PKI_DIR", pki.filePath("pki").toLocal8Bit()); }
    void TearDown() override { qunsetenv("HMI_PKI_DIR"); }
    QTemporaryDir pki;
};

using OpcUaService = PkiFolder;

} // namespace

TEST_F(OpcUaService, LifecycleAndStatus)
{
    // Before the first start the status is an empty object and the namespace index 0; after a
    // start it is 1, because index 0 belongs to the OPC UA standard itself.
    Hmi::OpcUaServer server;
    EXPECT_TRUE(server.statusJson().isEmpty());
    EXPECT_EQ(server.namespaceIndex(), 0);
    FakeHost host;
    const int port = freePort();
    server.start(serverConfig(port), host.hooks());
    ASSERT_TRUE(serving(server)) << server.statusJson().value("error").toString().toStdString();
    QJsonObject s = server.statusJson();
    // A QJsonObject returns its keys sorted, so a new status field has to be added here at its
    // alphabetical place.
    EXPECT_EQ(s.keys(), (QStringList{"clients", "error", "errors", "lastError", "listen", "namespaceIndex",
                                     "requests", "running"}));
    EXPECT_EQ(s.value("listen").toString(), QStringLiteral("opc.tcp://127.0.0.1:%1").arg(port));
    EXPECT_EQ(s.value("error").toString(), QString());
    EXPECT_EQ(s.value("namespaceIndex").toInt(), 1);
    EXPECT_TRUE(QDir(pki.filePath("pki/trusted")).exists());
    EXPECT_TRUE(QDir(pki.filePath("pki")).entryList(QDir::Files).isEmpty()); // no certificate with None

    // A port in use: the set-up fails and a stop returns at once.
    QTcpServer blocker;
    // Port 0 lets the system choose a free port. The blocker goes on listening to the end of the
    // test, so the second server cannot get it.
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, 0));
    Hmi::OpcUaServer second;
    second.start(serverConfig(blocker.serverPort()), host.hooks());
    // start() does not report the failure itself; it appears in the status later, so the test has
    // to wait for it.
    ASSERT_TRUE(waitFor([&] { return !second.statusJson().value("error").toString().isEmpty(); }, 20000));
    EXPECT_EQ(second.statusJson().value("error").toString(), "startup failed");
    EXPECT_FALSE(second.statusJson().value("running").toBool());
    second.stop();

    // A second start replaces the server and its counters.
    server.start(serverConfig(port), host.hooks());
    ASSERT_TRUE(serving(server));
    EXPECT_EQ(server.statusJson().value("requests").toInt(), 0);
    server.stop();
    // A stop ends the session list and the running flag but leaves the last address and namespace
    // index readable.
    s = server.statusJson();
    EXPECT_FALSE(s.value("running").toBool());
    EXPECT_TRUE(s.value("clients").toArray().isEmpty());
    EXPECT_EQ(s.value("listen").toString(), QStringLiteral("opc.tcp://127.0.0.1:%1").arg(port));
    EXPECT_EQ(s.value("namespaceIndex").toInt(), 1);
}

TEST(OpcUaServerPlugin, CreatedThroughItsEntry)
{
    // Destroying a QLibrary does not unload the library, and the plugin below is destroyed before
    // it, so the plugin's code stays loaded for as long as it is used.
    QLibrary library(QStringLiteral(BRINDLE_OPCUA_SERVER_PATH));
    const auto create = reinterpret_cast<Hmi::ServiceCreateFunction>(library.resolve("brindle_create"));
    ASSERT_NE(create, nullptr) << library.errorString().toStdString();
    // A host built for another plugin version gets no object at all, instead of one whose
    // interface might not fit.
    EXPECT_EQ(create(Hmi::kServicePluginVersion + 1, &collectLog), nullptr);
    // The entry returns an object that the caller owns and has to delete.
    std::unique_ptr<Hmi::ServicePlugin> plugin(create(Hmi::kServicePluginVersion, &collectLog));
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->statusJson().isEmpty());

    // Off loopback the server says that it is open to the network.
    QTemporaryDir pki;
    qputenv("HMI_PKI_DIR", pki.filePath("pki").toLocal8Bit());
    Hmi::ServicesConfig open;
    // Port 0 leaves the choice to the system, which is why the address is compared further down by
    // its beginning, without a port.
    open.opcuaServer = serverConfig(0);
    open.opcuaServer.listenAddress = "0.0.0.0";
    // Empty hooks are enough here, because no client connects and so no tag is read or written.
    plugin->start(open, Hmi::ServiceHooks());
    EXPECT_TRUE(waitFor([&] { return plugin->statusJson().value("running").toBool(); }, 20000));
    plugin->stop();
    qunsetenv("HMI_PKI_DIR");
    EXPECT_TRUE(loggedLines().contains("1 opcua open to the network on 0.0.0.0: allowAnonymous, securityPolicies, "
                                       "users and readOnly protect the tags"));
    // The bind of both families serves OPC UA on every IPv4 address, and says so.
    open.opcuaServer.listenAddress = "::";
    plugin->start(open, Hmi::ServiceHooks());
    EXPECT_TRUE(waitFor([&] { return plugin->statusJson().value("running").toBool(); }, 20000));
    EXPECT_TRUE(plugin->statusJson().value("listen").toString().startsWith("opc.tcp://0.0.0.0:"))
        << plugin->statusJson().value("listen").toString().toStdString();
    plugin->stop();
    EXPECT_TRUE(loggedLines().contains(QStringLiteral("1 opcua listens on every IPv4 address: the bind :: takes IPv6 for "
                                                      "the other servers only, the OPC UA transport has no IPv6")))
        << loggedLines().join('\n').toStdString();
    // An address it cannot listen on is told, not left to the status alone.
    open.opcuaServer.listenAddress = "::1";
    plugin->start(open, Hmi::ServiceHooks());
    // This start never gets to running, so the wait is for the error text instead.
    EXPECT_TRUE(waitFor([&] { return !plugin->statusJson().value("error").toString().isEmpty(); }, 20000));
    plugin->stop();
    EXPECT_TRUE(loggedLines().contains(QStringLiteral("0 opcua server not started: listen address ::1 is no IPv4 address")))
        << loggedLines().join('\n').toStdString();
}

TEST_F(OpcUaService, AddressSpaceAndTagAccessThroughAClient)
{
    SKIP_WITHOUT_CLIENT();
    FakeHost host;
    // The three tags cover the three outcomes of a quality: none given reads as good, a text that
    // begins with "Uncertain" as uncertain, and "bad" as a communication error.
    host.set("Level", 12.5);
    host.set("Temp", 21.25, "Uncertain: sensor drift");
    host.set("T1", 2.5, "bad");
    Hmi::OpcUaServer server;
    server.start(serverConfig(freePort()), host.hooks());
    ASSERT_TRUE(serving(server));

    // Folders have numeric ids counted up from 50000 (HMI, Line1, Tank), and tags have their path
    // as a string id. In namespace 0 the standard gives 85 to the Objects folder, 2255 to the
    // namespace array and 2259 to the server state, where 0 means running. Attribute 5 is the
    // description and 17 the access level.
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
    // The tag holds 2.5, which an INT16 node rounds to 3. A bad quality changes the status, but
    // the value is still sent along.
    EXPECT_EQ(r[7]["value"].toInt(), 3);
    EXPECT_EQ(r[7]["status"].toString(), "BadCommunicationError");
    // The description is the configured text followed by the unit in parentheses.
    EXPECT_EQ(r[8]["value"].toString(), "Level sensor (m)");
    // Bit 1 is read and bit 2 is write, so 1 means that Temp can be read but not written, which
    // fits the denied write below.
    EXPECT_EQ(r[9]["value"].toInt(), 1);
    // The node is a Float. An Int32 is not converted, though 5 would fit.
    EXPECT_EQ(r[10]["status"].toString(), "BadTypeMismatch");
    EXPECT_EQ(r[11]["status"].toString(), "Good");
    EXPECT_EQ(r[12]["status"].toString(), "BadUserAccessDenied");
    EXPECT_TRUE(r[13]["value"].toString().contains("urn:quorvantis:test:panel")) << QJsonDocument(r[13].toObject()).toJson().constData();
    EXPECT_EQ(r[14]["value"].toInt(), 0);
    EXPECT_EQ(r[15]["status"].toString(), "BadNodeIdUnknown");

    // The server is still running and may call the host from its own thread, so the recorded
    // writes are read under the host's mutex.
    QMutexLocker lock(&host.mutex);
    ASSERT_EQ(host.writes.size(), 1); // the mismatched and the denied writes never reach the host
    EXPECT_EQ(host.writes[0].tag, "Level");
    EXPECT_DOUBLE_EQ(host.writes[0].value.toDouble(), 7.5);
    EXPECT_EQ(host.writes[0].source, "opcua");
    EXPECT_TRUE(host.writes[0].origin.startsWith("session-")) << host.writes[0].origin.toStdString();
    const QJsonObject s = server.statusJson();
    // The two errors are the mismatched and the denied write, the denied one being the later.
    // Neither the read of the missing node nor the values with a bad or uncertain quality count.
    EXPECT_EQ(s.value("errors").toInt(), 2);
    EXPECT_EQ(s.value("lastError").toString(), "access denied");
}

// AccessLevel and UserAccessLevel come from the node and its tag together: a node offered "rw"
// over a read-only tag says read-only, and one whose tag needs a higher level than the service's
// users have is writable only for the node.
TEST_F(OpcUaService, AccessLevelsFollowTheNodeAndItsTag)
{
    SKIP_WITHOUT_CLIENT();
    FakeHost host;
    for (const char *tag : {"Open", "Locked", "High"})
        host.set(QLatin1String(tag), 1);
    Hmi::OpcUaServerConfig c = serverConfig(freePort());
    // The service writes with level 2. "High" asks for 3 and is refused, while "Locked" is refused
    // whatever the level.
    c.allowLevel = 2;
    c.nodes = {node("Open", "", "INT16", "rw"), node("Locked", "", "INT16", "rw"), node("High", "", "INT16", "rw")};
    c.nodes[1].tagWritable = false;
    c.nodes[2].tagMinLevel = 3;
    Hmi::OpcUaServer server;
    server.start(c, host.hooks());
    ASSERT_TRUE(serving(server));
    QJsonArray steps{step("session")};
    // Each node adds three steps after the session, so node i has its answers at 1 + 3i, 2 + 3i
    // and 3 + 3i; for "Locked" (i = 1) these are 4, 5 and 6.
    for (const char *id : {"ns=1;s=Open", "ns=1;s=Locked", "ns=1;s=High"}) {
        steps.append(step("read", {{"node", id}, {"attribute", 17}}));
        steps.append(step("read", {{"node", id}, {"attribute", 18}}));
        steps.append(step("write", {{"node", id}, {"dataType", "Int16"}, {"value", 4}}));
    }
    const QJsonArray r = runClient(url(server), steps);
    ASSERT_EQ(r.size(), 10) << QJsonDocument(r).toJson().constData();
    // Attribute 17 says what the node allows and 18 what this user may do, with 3 for read and
    // write and 1 for read alone. "High" shows 3 and 1: writable in itself, but not at this
    // service's level.
    const struct { int access, user; const char *write; } expected[] = {
        {3, 3, "Good"}, {1, 1, "BadUserAccessDenied"}, {3, 1, "BadUserAccessDenied"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r[1 + 3 * i]["value"].toInt(), expected[i].access) << i;
        EXPECT_EQ(r[2 + 3 * i]["value"].toInt(), expected[i].user) << i;
        EXPECT_EQ(r[3 + 3 * i]["status"].toString(), QLatin1String(expected[i].write)) << i;
    }
    QMutexLocker lock(&host.mutex);
    ASSERT_EQ(host.writes.size(), 1);
    EXPECT_EQ(host.writes[0].tag, "Open");
}

TEST_F(OpcUaService, ReadOnlyServiceDeniesWrites)
{
    SKIP_WITHOUT_CLIENT();
    FakeHost host;
    Hmi::OpcUaServerConfig c = serverConfig(freePort());
    // The same node accepts a Float write in an ordinary service, so the lowered access level and
    // the refusal both come from this option.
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
    // The client below asks for five sessions. The fifth must fail, and the status must then list
    // four.
    c.maxSessions = 4;
    Hmi::OpcUaServer server;
    server.start(c, host.hooks());
    ASSERT_TRUE(serving(server));

    NodePeer holder;
    // The "hold" step at the end keeps the client and its sessions open while the test reads the
    // status.
    QJsonObject plan{{"url", url(server)},
                     {"steps", QJsonArray{step("session"), step("session"), step("session"), step("session"),
                                          step("session"), step("hold")}}};
    ASSERT_TRUE(holder.start(QStringLiteral(OPCUA_TEST_DATA "/opcua_client.js"),
                             {QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact))}))
        << holder.startFailure().toStdString();
    // Read straight after the start of the client, so this relies on that call coming back no
    // earlier than the "hold" step.
    const QJsonArray clients = server.statusJson().value("clients").toArray();
    EXPECT_EQ(clients.size(), 4);
    for (const QJsonValue &client : clients)
        EXPECT_TRUE(client.toString().startsWith("session-")) << client.toString().toStdString();
    holder.stop();
    // The sessions leave the list some time after the client has gone, not at the same moment.
    EXPECT_TRUE(waitFor([&] { return server.statusJson().value("clients").toArray().isEmpty(); }, 20000));

    c.allowAnonymous = false;
    server.start(c, host.hooks());
    ASSERT_TRUE(serving(server));
    const QJsonArray r = runClient(url(server), {step("session"), step("endpoints")});
    ASSERT_EQ(r.size(), 2);
    EXPECT_FALSE(r[0]["ok"].toBool());
    // With None as the single policy, no users and no anonymous access there is no way left to log
    // in. The endpoint is still listed, with an empty token list.
    EXPECT_TRUE(r[1][0]["tokens"].toArray().isEmpty());
}

TEST_F(OpcUaService, MonitoredItemsAreSampledNoFasterThanTheLimit)
{
    SKIP_WITHOUT_CLIENT();
    FakeHost host;
    host.set("T1", 1);
    Hmi::OpcUaServerConfig c = serverConfig(freePort());
    // The client asks for 10 ms for both sampling and publishing, and both must come back as 300
    // or more.
    c.minSamplingMs = 300;
    Hmi::OpcUaServer server;
    server.start(c, host.hooks());
    ASSERT_TRUE(serving(server));
    std::atomic<bool> done{false};
    // The value changes every 100 ms, faster than the limit allows sampling. The loop ends by
    // itself after about 40 s, should the client hang.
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
    // The thread is joined before the first ASSERT, because a failing ASSERT leaves the function,
    // and destroying a thread that is still joinable ends the whole program.
    changer.join();
    ASSERT_EQ(r.size(), 2) << QJsonDocument(r).toJson().constData();
    EXPECT_EQ(r[1]["values"].toArray().size(), 3) << QJsonDocument(r).toJson().constData();
    EXPECT_GE(r[1]["revisedSampling"].toDouble(), 300.0);
    EXPECT_GE(r[1]["publishing"].toDouble(), 300.0);
}

// A client that samples faster than it publishes gets every change of an interval, up to
// the queue it asked for; a full queue drops its oldest value and marks the next one as
// following a gap (the Overflow bit), and a queue of one keeps the newest value unmarked.
TEST_F(OpcUaService, MonitoredItemsQueueTheChangesOfAPublishingInterval)
{
    SKIP_WITHOUT_CLIENT();
    FakeHost host;
    host.set("T1", 1);
    Hmi::OpcUaServerConfig c = serverConfig(freePort());
    c.minSamplingMs = 100;
    Hmi::OpcUaServer server;
    server.start(c, host.hooks());
    ASSERT_TRUE(serving(server));
    std::atomic<bool> done{false};
    // A value stands for 300 ms and is sampled every 100 ms, so none is missed. About six or seven
    // changes fall into one publishing interval of 2000 ms: fewer than the queue of 20 holds and
    // more than the queue of 2.
    std::thread changer([&] {
        for (int i = 2; i < 1000 && !done; ++i) {
            host.set("T1", i);
            QThread::msleep(300);
        }
    });
    const QJsonArray r = runClient(url(server), {
        step("session"),
        step("queue", {{"node", "ns=1;s=T1"}, {"sampling", 100}, {"publishing", 2000}, {"collectMs", 6500},
                       {"queues", QJsonArray{20, 2, 1, 0, 1000000}}}),
    });
    done = true;
    // Joined ahead of the ASSERT lines for the same reason as in the test before.
    changer.join();
    ASSERT_EQ(r.size(), 2) << QJsonDocument(r).toJson().constData();
    const QJsonObject o = r[1].toObject();
    const QByteArray trace = QJsonDocument(o).toJson();
    // A requested queue of 0 becomes 1, and a very large one is cut to 100.
    EXPECT_EQ(o["revisedQueues"].toArray(), QJsonArray({20, 2, 1, 1, 100})) << trace.constData();
    const QJsonArray messages = o["messages"].toArray();
    ASSERT_GE(messages.size(), 2) << trace.constData();
    // 0x400 says that the low status bits describe a data value and 0x80 is the Overflow bit, so
    // the mark is there when both are set.
    constexpr int kOverflow = 0x480;
    int deepest = 0;
    // Kept across the messages, so that a value lost between two of them is noticed as well. Zero
    // means that none has been seen yet; the tag itself starts at 1.
    int previous = 0;
    for (const QJsonValue &m : messages) {
        // The keys are the positions in the list of requested queues: "1" is the queue of 20, "2"
        // the queue of 2 and "3" the queue of one.
        const QJsonArray all = m["1"].toArray();
        const QJsonArray two = m["2"].toArray();
        const QJsonArray one = m["3"].toArray();
        deepest = std::max(deepest, int(all.size()));
        // The deep queue loses nothing: its values follow each other without a gap.
        for (const QJsonValue &v : all) {
            if (previous != 0) {
                EXPECT_EQ(v["value"].toInt(), previous + 1) << trace.constData();
            }
            previous = v["value"].toInt();
            EXPECT_EQ(v["status"].toInt() & kOverflow, 0) << trace.constData();
        }
        ASSERT_FALSE(all.isEmpty()) << trace.constData();
        const int newest = all.last()["value"].toInt();
        ASSERT_EQ(one.size(), 1) << trace.constData();
        EXPECT_EQ(one[0]["value"].toInt(), newest) << trace.constData();
        EXPECT_EQ(one[0]["status"].toInt(), 0) << trace.constData();
        // If an interval brings 5 to 11, the queue of two ends with 10 and 11, and 10 carries the
        // mark because the values before it were dropped. An interval with one change leaves one
        // value.
        ASSERT_EQ(two.size(), std::min(2, int(all.size()))) << trace.constData();
        EXPECT_EQ(two.last()["value"].toInt(), newest) << trace.constData();
        if (all.size() > 2) {
            EXPECT_EQ(two[0]["status"].toInt() & kOverflow, kOverflow) << trace.constData();
        }
    }
    // Without an interval of three or more changes the overflow check above would never have run,
    // and the test would pass without testing it.
    EXPECT_GE(deepest, 3) << trace.constData();
}

// A sent notification stays available for Republish until the client
// acknowledges it; a subscription without Publish requests for its lifetime
// (lifetime count times publishing interval) ends.
TEST_F(OpcUaService, NotificationsAreKeptUntilAcknowledgedAndSubscriptionsExpire)
{
    SKIP_WITHOUT_CLIENT();
    FakeHost host;
    host.set("T1", 42);
    Hmi::OpcUaServerConfig c = serverConfig(freePort());
    // The limit holds for the publishing interval too, which gives the 200 ms used for the
    // lifetime: 10 x 200 ms is 2 s, well within the 5 s of silence.
    c.minSamplingMs = 200;
    Hmi::OpcUaServer server;
    server.start(c, host.hooks());
    ASSERT_TRUE(serving(server));
    // A lifetime of 10 x 200 ms; the client then stays silent for 5 s.
    const QJsonArray r = runClient(url(server), {
        step("session"),
        step("republish", {{"node", "ns=1;s=T1"}, {"lifetime", 10}, {"idleMs", 5000}}),
        step("read", {{"node", "ns=1;s=T1"}}),
    });
    ASSERT_EQ(r.size(), 3) << QJsonDocument(r).toJson().constData();
    const QJsonObject o = r[1].toObject();
    const QByteArray trace = QJsonDocument(o).toJson();
    EXPECT_EQ(o["revisedLifetime"].toInt(), 10) << trace.constData();
    EXPECT_EQ(o["revisedPublishing"].toDouble(), 200.0) << trace.constData();
    EXPECT_EQ(o["value"].toInt(), 42) << trace.constData();
    ASSERT_EQ(o["available"].toArray().size(), 1) << trace.constData();
    // The repeated message must carry the sequence number under which it was listed as available,
    // and the same value, not a newly made notification.
    EXPECT_EQ(o["againSequence"].toInt(), o["available"].toArray()[0].toInt()) << trace.constData();
    EXPECT_EQ(o["againValue"].toInt(), 42) << trace.constData();
    // The first acknowledgement releases the message. After that its number is unknown, and a
    // subscription id that does not exist has an error of its own.
    EXPECT_EQ(o["ackResults"].toArray(), QJsonArray({"Good", "BadSequenceNumberUnknown", "BadSubscriptionIdInvalid"}))
        << trace.constData();
    // Once acknowledged, the message can no longer be asked for again.
    EXPECT_TRUE(o["gone"].toString().contains("BadMessageNotAvailable")) << trace.constData();
    EXPECT_TRUE(o["expired"].toString().contains("BadNoSubscription")) << trace.constData();
    // The session itself lives on.
    EXPECT_EQ(r[2]["status"].toString(), "Good");
}

TEST(OpcUaTagAccess, ConversionsQualitiesAndWriteOutcomes)
{
    FakeHost host;
    Hmi::OpcUaWorkerContext w;
    // The write function leaves its error text in this shared status, which the test reads back
    // after each call. It has to be set before the first call.
    w.status = std::make_shared<Hmi::OpcUaSharedStatus>();
    const auto hooks = host.hooks();
    w.readTag = hooks.readTag;
    w.requestWrite = hooks.requestWrite;
    w.addressSpaceReady = true;
    // The context points to w, which therefore has to outlive each context made here. The node
    // name "X" is also the tag that the read cases set in the host.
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
    // The Unix epoch in OPC UA time, which counts steps of 100 ns from the year 1601. A tag time
    // of 1000 ms adds 10000000 steps; 0 and negative times stay at the epoch itself.
    const int64_t epoch = 116444736000000000LL;
    // Halves round upwards: 2.5 gives 3 and -2.5 gives -2. Integers too large for the type wrap:
    // 70000 - 65536 is 4464, and -1 becomes the highest unsigned value. An empty quality, "good",
    // "1" and "true" are good. A text beginning with "uncertain", whatever its case or outer
    // spaces, is uncertain, and other texts such as "stale" are bad.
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
        // The value sits in a different member for each kind: b for a Boolean, i for signed and u
        // for unsigned integers. Reading the wrong one would compare another type's field.
        const int64_t got = c.uaType == Ua::Boolean ? int64_t(dv.value.b)
                            : (c.uaType == Ua::Int16 || c.uaType == Ua::Int32) ? dv.value.i : int64_t(dv.value.u);
        EXPECT_EQ(got, c.integer) << c.type << " " << c.value.toString().toStdString();
        EXPECT_EQ(dv.status, c.status) << c.quality.toStdString();
        EXPECT_EQ(dv.sourceTime, c.sourceTime) << c.ts;
    }
    // A plain int stands where a node context is expected. The read has to notice this at the
    // beginning of the object and answer BadNodeIdUnknown, because nothing of a real context
    // follows.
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
    // The answer is the number that the host's write hook returns. The host's text becomes the
    // last error for 2, 4 and 5. For 3 it is replaced by "busy", and an empty text with 2 becomes
    // "write failed". The Int32 row is refused by its type before the host is asked.
    const std::vector<WriteCase> writes = {
        {"LREAL", Ua::Double, 0, "", 0, "", true},
        {"LREAL", Ua::Int32, 0, "", 0x80740000, "type", false},
        {"LREAL", Ua::Double, 3, "engine text", 0x800A0000, "busy", true},
        {"LREAL", Ua::Double, 2, "engine stopped", 0x80050000, "engine stopped", true},
        {"LREAL", Ua::Double, 2, "", 0x80050000, "write failed", true},
        {"LREAL", Ua::Double, 1, "", 0x801F0000, "access denied", true},
        {"LREAL", Ua::Double, 4, "not a number", 0x80740000, "not a number", true},
        {"LREAL", Ua::Double, 5, "out of range (0 to 1)", 0x803C0000, "out of range (0 to 1)", true},
    };
    for (const WriteCase &c : writes) {
        host.answer = c.answer;
        host.answerText = c.hostText;
        // The host keeps the writes of all rows, so each row is judged by the difference.
        const int before = host.writeCount();
        // Cleared for each row, so that a text left by the row before cannot pass for this one's.
        w.status->lastError.clear();
        Hmi::OpcUaNodeContext ctx = contextFor(c.type);
        UA_DataValue value;
        value.hasValue = true;
        value.value = Ua::Variant::scalar(c.uaType);
        value.value.d = 4.0;
        // A session id of the GUID kind with 16 bytes. The other tests see "session-" and a
        // number, but this kind has none to add.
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
    // The value has the right type, so the refusal comes from the node's access "r" alone.
    Hmi::OpcUaNodeContext readOnly = contextFor("LREAL", "r");
    UA_DataValue value;
    value.hasValue = true;
    value.value = Ua::Variant::scalar(Ua::Double);
    EXPECT_EQ(Hmi::writeNodeValue(nullptr, nullptr, nullptr, nullptr, &readOnly, nullptr, &value), 0x801F0000u);
    EXPECT_EQ(w.status->lastError, "access denied");
}

TEST(OpcUaTagAccess, TypeAndStatusTables)
{
    // Type names are matched without regard to case and surrounding spaces. LINT has no scalar of
    // its own in this table; the node context further down turns that into a Double.
    const std::vector<std::pair<const char *, Hmi::UaScalar>> types = {
        {"bool", Hmi::UaScalar::Boolean}, {" INT ", Hmi::UaScalar::Int16}, {"word", Hmi::UaScalar::UInt16},
        {"DINT", Hmi::UaScalar::Int32}, {"DWORD", Hmi::UaScalar::UInt32}, {"real", Hmi::UaScalar::Float},
        {"FLOAT64", Hmi::UaScalar::Double}, {"STRING", Hmi::UaScalar::String}, {"LINT", Hmi::UaScalar::Unsupported}};
    for (const auto &t : types)
        EXPECT_EQ(Hmi::uaScalarForTagType(t.first), t.second) << t.first;
    EXPECT_STREQ(Hmi::uaScalarName(Hmi::UaScalar::UInt32), "UInt32");
    EXPECT_STREQ(Hmi::uaScalarName(Hmi::UaScalar::Unsupported), "Unsupported");
    using Status = Hmi::ExternalWriteStatus;
    // Status(9) is no named status. It must come out like Failed, so that an unknown answer from a
    // host is never taken for a success.
    const std::vector<std::pair<Status, uint32_t>> writes = {
        {Status::Written, 0u},           {Status::Denied, 0x801F0000u},     {Status::Busy, 0x800A0000u},
        {Status::Failed, 0x80050000u},   {Status::NotAValue, 0x80740000u}, {Status::OutOfRange, 0x803C0000u},
        {Status(9), 0x80050000u}};
    for (const auto &w : writes)
        EXPECT_EQ(Hmi::uaWriteStatus(w.first), w.second) << int(w.first);
    // With a unit but no text, the description is just the unit part, with its leading space. The
    // tag name steps in when both are absent, as the last check shows.
    const Hmi::OpcUaNodeContext c = Hmi::opcUaNodeContext(node("Tag", "", "LINT", "rw", "", "bar"), false);
    EXPECT_EQ(c.description, QByteArray(" (bar)"));
    EXPECT_EQ(c.browseName, QByteArray("Tag"));
    EXPECT_EQ(c.scalar, Hmi::UaScalar::Double);
    EXPECT_EQ(Hmi::opcUaNodeContext(node("Tag", "", "INT"), false).description, QByteArray("Tag"));
}
