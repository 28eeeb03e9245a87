#include "BrokerRelay.h"
#include "MosquittoBroker.h"

#include <services/common/ServiceLog.h>
#include <services/mqtt/BrokerSocketWait.h>
#include <services/mqtt/MqttClient.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibrary>
#include <QMutexLocker>
#include <QSet>
#include <QTcpServer>
#include <QWaitCondition>
#include <gtest/gtest.h>
#include <MissingPeer.h>

#include <algorithm>
#include <set>
#include <atomic>
#include <csignal>
#include <iostream>
#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using MqttTest::BrokerRelay;
using MqttTest::CommandTraffic;
using MqttTest::MosquittoBroker;
using MqttTest::Subscriber;
using MqttTest::waitUntil;

namespace {

// The host side of the tests: tag values to read and the writes asked for; a write can be held
// until the test lets it go.
struct FakeHost
{
    QMutex mutex;
    QWaitCondition released;
    QMap<QString, QVariant> values;
    QList<Hmi::ExternalWriteRequest> writes;
    bool holdWrites = false;
    bool inWrite = false;
    // How long each write takes, so that commands queue behind it.
    int writeMs = 0;

    Hmi::ServiceHooks hooks(const QString &packDir = QString())
    {
        Hmi::ServiceHooks h;
        h.readTag = [this](const QString &tag) {
            QMutexLocker lock(&mutex);
            Hmi::ServiceTagValue v;
            v.found = values.contains(tag);
            v.value = values.value(tag);
            return v;
        };
        h.requestWrite = [this](const Hmi::ExternalWriteRequest &request, QString *) {
            QMutexLocker lock(&mutex);
            writes.append(request);
            inWrite = true;
            QDeadlineTimer bound(20000); // a failed test never leaves the worker stuck
            while (holdWrites && !bound.hasExpired())
                released.wait(&mutex, bound);
            if (writeMs > 0)
                released.wait(&mutex, ulong(writeMs));
            inWrite = false;
            return 0;
        };
        h.packDir = packDir;
        return h;
    }
    void set(const QString &tag, const QVariant &value)
    {
        QMutexLocker lock(&mutex);
        values[tag] = value;
    }
    int writeCount()
    {
        QMutexLocker lock(&mutex);
        return writes.size();
    }
    void release()
    {
        QMutexLocker lock(&mutex);
        holdWrites = false;
        released.wakeAll();
    }
};

Hmi::MqttClientConfig clientConfig(int port, const QString &prefix, const QString &clientId)
{
    Hmi::MqttClientConfig c;
    c.enabled = c.active = true;
    c.host = QStringLiteral("127.0.0.1");
    c.port = port;
    c.clientId = clientId;
    c.topicPrefix = prefix;
    c.intervalMs = 100;
    c.commandsEnabled = true;
    c.allowLevel = 3;
    c.keepAliveSec = 5;
    c.tags = {{QStringLiteral("T1"), true}, {QStringLiteral("T2"), false}};
    return c;
}

bool connected(const Hmi::MqttClient &client)
{
    return waitUntil([&] { return client.statusJson().value(QStringLiteral("connected")).toBool(); });
}

// The payload of the result lines, in arrival order.
QStringList results(Subscriber &sub, const QString &prefix)
{
    QStringList out;
    for (const QString &line : sub.lines())
        if (line.startsWith(prefix + QStringLiteral("/cmd/result ")))
            out.append(line.section(QLatin1Char(' '), 1));
    return out;
}

// The command answers received, counted by id; strange holds those that are neither carried out, "busy" nor
// "queue full".
struct AnswerCount
{
    QHash<QString, int> byId;
    int withoutId = 0;
    QStringList strange;

    explicit AnswerCount(const QStringList &answers)
    {
        for (const QString &line : answers) {
            const QJsonObject answer = QJsonDocument::fromJson(line.toUtf8()).object();
            const QString error = answer.value("error").toString();
            if (!(answer.value("ok").toBool() || error == "busy" || error == "queue full"))
                strange.append(line);
            if (answer.contains("id"))
                ++byId[answer.value("id").toString()];
            else
                ++withoutId;
        }
    }
};

#define SKIP_WITHOUT_BROKER()                                                                                   \
    if (!MosquittoBroker::missing().isEmpty())                                                                  \
        QUORVANTIS_MISSING_PEER(MosquittoBroker::missing().toStdString());

} // namespace

TEST(MqttClient, PublishesTagsAndAnswersCommands)
{
    SKIP_WITHOUT_BROKER();
    for (const QString &version : {QStringLiteral("3.1.1"), QStringLiteral("5")}) {
        SCOPED_TRACE(version.toStdString());
        MosquittoBroker broker;
        ASSERT_TRUE(broker.start(false));
        FakeHost host;
        host.set("T1", 1);
        Hmi::MqttClient client;
        EXPECT_TRUE(client.statusJson().isEmpty());
        Hmi::MqttClientConfig config = clientConfig(broker.port, "hmi/p1", "panel-p1");
        config.protocolVersion = version;
        client.start(config, host.hooks());
        ASSERT_TRUE(connected(client));

        const QJsonObject status = client.statusJson();
        EXPECT_EQ(status.keys(), (QStringList{"clients", "connected", "droppedBatches", "error", "errors", "lastError",
                                              "listen", "requests", "running", "unsentTagMessages"}));
        EXPECT_EQ(status.value("listen").toString(), QStringLiteral("tcp://127.0.0.1:%1").arg(broker.port));
        EXPECT_EQ(status.value("clients").toArray(), QJsonArray{"127.0.0.1"});
        EXPECT_EQ(broker.receive("hmi/+/status", 1), QStringList{"hmi/p1/status online"});

        Subscriber sub;
        ASSERT_TRUE(sub.start(broker.port, "hmi/p1/#"));
        host.set("T1", 42);
        EXPECT_TRUE(sub.waitForLine([](const QString &line) {
            return line.startsWith("hmi/p1/tags ")
                   && QJsonDocument::fromJson(line.section(' ', 1).toUtf8())["tags"]["T1"]["v"].toDouble() == 42.0;
        }));

        ASSERT_TRUE(broker.publish("hmi/p1/cmd/write", R"({"id":"7","tag":"T1","value":5})"));
        ASSERT_TRUE(broker.publish("hmi/p1/cmd/write", R"({"id":"8","tag":"T2","value":1})"));
        ASSERT_TRUE(broker.publish("hmi/p1/cmd/other", R"({"id":"x","tag":"T1","value":9})"));
        ASSERT_TRUE(broker.publish("hmi/p1/cmd/write", R"({"id":"9","tag":"T1","value":true})"));
        ASSERT_TRUE(waitUntil([&] { return results(sub, "hmi/p1").size() >= 3; }));
        EXPECT_EQ(results(sub, "hmi/p1"), (QStringList{R"({"id":"7","ok":true})",
                                                       R"({"error":"not writable","id":"8","ok":false})",
                                                       R"({"id":"9","ok":true})"}));
        {
            QMutexLocker lock(&host.mutex);
            ASSERT_EQ(host.writes.size(), 2);
            EXPECT_EQ(host.writes[0].tag, "T1");
            EXPECT_EQ(host.writes[0].value, QVariant(5.0));
            EXPECT_EQ(host.writes[0].source, "mqtt");
            EXPECT_EQ(host.writes[0].origin, "127.0.0.1");
            EXPECT_EQ(host.writes[0].level, 3);
            EXPECT_EQ(host.writes[1].value, QVariant(true));
        }
        EXPECT_EQ(client.statusJson().value("lastError").toString(), "not writable");

        client.stop();
        // The stop does not wait for the broker: the offline status follows it.
        EXPECT_TRUE(sub.waitForLine([](const QString &line) { return line == "hmi/p1/status offline"; }));
        EXPECT_EQ(broker.receive("hmi/+/status", 1), QStringList{"hmi/p1/status offline"});
        const QJsonObject after = client.statusJson();
        EXPECT_FALSE(after.value("running").toBool());
        EXPECT_FALSE(after.value("connected").toBool());
        EXPECT_TRUE(after.value("clients").toArray().isEmpty());
    }
}

TEST(MqttClient, CommandsDisabledSubscribeNothing)
{
    SKIP_WITHOUT_BROKER();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start(false));
    FakeHost host;
    Hmi::MqttClientConfig c = clientConfig(broker.port, "hmi/p2", "panel-p2");
    c.commandsEnabled = false;
    Hmi::MqttClient client;
    client.start(c, host.hooks());
    ASSERT_TRUE(connected(client));
    ASSERT_TRUE(broker.publish("hmi/p2/cmd/write", R"({"id":"1","tag":"T1","value":5})"));
    client.stop();
    ASSERT_TRUE(waitUntil([&] { return broker.brokerLog().contains("Client panel-p2 disconnected"); }));
    const QByteArray log = broker.brokerLog();
    EXPECT_TRUE(log.contains("Received PUBLISH from panel-p2")) << log.constData();
    EXPECT_FALSE(log.contains("Received SUBSCRIBE from panel-p2"));
    EXPECT_FALSE(log.contains("cmd/result"));
    EXPECT_EQ(host.writeCount(), 0);
}

// A burst of 2,000 commands, QoS 1, far more than the queue holds: each hears once under its own id,
// carried out or refused as "queue full". The broker queues them all for the panel (it drops past a
// thousand by default, however fast a client reads).
TEST(MqttClient, EveryCommandOfABurstHearsUnderItsOwnId)
{
    SKIP_WITHOUT_BROKER();
    MosquittoBroker broker;
    broker.extraSettings = "max_queued_messages 0\n";
    ASSERT_TRUE(broker.start(false));
    FakeHost host;
    Hmi::MqttClient client;
    client.start(clientConfig(broker.port, "hmi/p9", "panel-p9"), host.hooks());
    ASSERT_TRUE(connected(client));
    Subscriber sub;
    ASSERT_TRUE(sub.start(broker.port, "hmi/p9/cmd/result"));
    constexpr int kBurst = 2000;
    ASSERT_TRUE(broker.publishWrites("hmi/p9", "b", kBurst));
    // How many answers each id of the burst heard.
    const auto answers = [&] {
        QHash<QString, int> byId;
        for (const QString &answer : results(sub, "hmi/p9"))
            ++byId[QJsonDocument::fromJson(answer.toUtf8()).object().value("id").toString()];
        return byId;
    };
    const auto unanswered = [&] {
        const QHash<QString, int> heard = answers();
        int none = 0;
        for (int i = 0; i < kBurst; ++i)
            none += heard.value(QStringLiteral("b%1").arg(i)) == 0 ? 1 : 0;
        return none;
    };
    EXPECT_TRUE(waitUntil([&] { return unanswered() == 0; }, 30000)) << unanswered() << " without an answer";
    const QHash<QString, int> heard = answers();
    for (int i = 0; i < kBurst; ++i)
        EXPECT_LE(heard.value(QStringLiteral("b%1").arg(i)), 1) << i;
}

TEST(MqttClient, FullQueueAnswersEveryDroppedCommandByItsIdAndDropsAreDiscarded)
{
    SKIP_WITHOUT_BROKER();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start(false));
    FakeHost host;
    host.holdWrites = true;
    Hmi::MqttClient client;
    client.start(clientConfig(broker.port, "hmi/p3", "panel-p3"), host.hooks());
    ASSERT_TRUE(connected(client));
    Subscriber sub;
    ASSERT_TRUE(sub.start(broker.port, "hmi/p3/cmd/result"));

    // The first command holds the worker inside the host's write; a recipe of 100 values arrives
    // meanwhile: 64 are queued, the last 36 dropped.
    ASSERT_TRUE(broker.publish("hmi/p3/cmd/write", R"({"id":"first","tag":"T1","value":1})"));
    ASSERT_TRUE(waitUntil([&] {
        QMutexLocker lock(&host.mutex);
        return host.inWrite;
    }));
    ASSERT_TRUE(broker.publishWrites("hmi/p3", "r", 100));
    // The broker has sent all 100 once the client acknowledged them.
    ASSERT_TRUE(waitUntil([&] { return broker.brokerLog().count("Received PUBACK from panel-p3") >= 100; }));
    host.release();
    ASSERT_TRUE(waitUntil([&] { return results(sub, "hmi/p3").size() >= 102; }));
    const QStringList got = results(sub, "hmi/p3");
    EXPECT_EQ(got.size(), 102);
    EXPECT_EQ(got.count(R"({"error":"queue full","ok":false})"), 1);
    EXPECT_EQ(got.count(R"({"id":"first","ok":true})"), 1);
    for (int i = 0; i < 100; ++i) {
        const QString answer = i < 64 ? QStringLiteral(R"({"id":"r%1","ok":true})").arg(i)
                                      : QStringLiteral(R"({"error":"queue full","id":"r%1","ok":false})").arg(i);
        EXPECT_EQ(got.count(answer), 1) << answer.toStdString();
    }
    EXPECT_EQ(host.writeCount(), 65);
    EXPECT_EQ(client.statusJson().value("lastError").toString(), "command queue full");

    // Commands queued when the connection drops are discarded, not answered.
    host.holdWrites = true;
    ASSERT_TRUE(broker.publish("hmi/p3/cmd/write", R"({"id":"held","tag":"T1","value":1})", {"-q", "1"}));
    ASSERT_TRUE(waitUntil([&] {
        QMutexLocker lock(&host.mutex);
        return host.inWrite;
    }));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(broker.publish("hmi/p3/cmd/write", R"({"id":"queued","tag":"T1","value":1})", {"-q", "1"}));
    ASSERT_TRUE(waitUntil([&] { return broker.brokerLog().count("Received PUBACK from panel-p3") >= 104; }));
    const int port = broker.port;
    broker.stop();
    sub.stop();
    ASSERT_TRUE(waitUntil([&] { return !client.statusJson().value("connected").toBool(); }));
    host.release();
    MosquittoBroker again;
    ASSERT_TRUE(again.startOn(port));
    ASSERT_TRUE(connected(client));
    Subscriber sub2;
    ASSERT_TRUE(sub2.start(port, "hmi/p3/cmd/result"));
    ASSERT_TRUE(again.publish("hmi/p3/cmd/write", R"({"id":"after","tag":"T1","value":2})"));
    ASSERT_TRUE(waitUntil([&] { return !results(sub2, "hmi/p3").isEmpty(); }));
    EXPECT_EQ(results(sub2, "hmi/p3"), QStringList{R"({"id":"after","ok":true})"});
    EXPECT_EQ(host.writeCount(), 67); // 65, "held" and "after"
}

TEST(MqttClient, ReconnectDelaysDoubleUpToAMinute)
{
    int delay = 1;
    QList<int> seen;
    for (int i = 0; i < 9; ++i) {
        seen.append(delay);
        delay = Hmi::mqttNextReconnectDelay(delay);
    }
    EXPECT_EQ(seen, (QList<int>{1, 2, 4, 8, 16, 32, 60, 60, 60}));
}

TEST(MqttClient, RefusedBrokerIsRetriedAndARestartAnnouncesOffline)
{
    SKIP_WITHOUT_BROKER();
    const int port = MqttTest::pickPort();
    FakeHost host;
    Hmi::MqttClient client;
    client.start(clientConfig(port, "hmi/p4", "panel-p4"), host.hooks());
    ASSERT_TRUE(waitUntil([&] { return client.statusJson().value("errors").toInt() >= 1; }));
    EXPECT_FALSE(client.statusJson().value("lastError").toString().isEmpty());
    EXPECT_TRUE(client.statusJson().value("clients").toArray().isEmpty());

    MosquittoBroker broker;
    ASSERT_TRUE(broker.startOn(port));
    ASSERT_TRUE(connected(client));
    EXPECT_TRUE(client.statusJson().value("lastError").toString().isEmpty());

    Subscriber sub;
    ASSERT_TRUE(sub.start(port, "hmi/p4/status"));
    ASSERT_TRUE(sub.waitForLine([](const QString &l) { return l == "hmi/p4/status online"; }));
    client.start(clientConfig(port, "hmi/p4", "panel-p4"), host.hooks());
    EXPECT_EQ(client.statusJson().value("errors").toInt(), 0);
    ASSERT_TRUE(connected(client));
    ASSERT_TRUE(waitUntil([&] { return sub.lines().size() >= 3; }));
    EXPECT_EQ(sub.lines(), (QStringList{"hmi/p4/status online", "hmi/p4/status offline", "hmi/p4/status online"}));
}

TEST(MqttClient, TlsTrustsOnlyTheConfiguredCa)
{
    SKIP_WITHOUT_BROKER();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start(true));
    QTemporaryDir pack;
    ASSERT_TRUE(QDir(pack.path()).mkpath("certs"));
    ASSERT_TRUE(QFile::copy(broker.caFile(), pack.filePath("certs/ca.pem")));
    ASSERT_TRUE(MqttTest::makeCertificates(pack.path(), "other"));

    FakeHost host;
    Hmi::MqttClientConfig c = clientConfig(broker.tlsPort, "hmi/p5", "panel-p5");
    c.tls = true;
    c.caFile = "certs/ca.pem";
    Hmi::MqttClient client;
    client.start(c, host.hooks(pack.path()));
    EXPECT_EQ(client.statusJson().value("listen").toString(), QStringLiteral("ssl://127.0.0.1:%1").arg(broker.tlsPort));
    ASSERT_TRUE(connected(client)) << client.statusJson().value("lastError").toString().toStdString();
    EXPECT_EQ(broker.receive("hmi/p5/status", 1), QStringList{"hmi/p5/status online"});
    client.stop();

    c.caFile = pack.filePath("otherca.pem");
    client.start(c, host.hooks(pack.path()));
    ASSERT_TRUE(waitUntil([&] { return client.statusJson().value("errors").toInt() >= 1; }));
    EXPECT_FALSE(client.statusJson().value("connected").toBool());
    EXPECT_FALSE(client.statusJson().value("lastError").toString().isEmpty());
}

namespace {

QStringList &mqttLog()
{
    static QStringList lines;
    return lines;
}

QMutex &mqttLogMutex()
{
    static QMutex mutex;
    return mutex;
}

void collectMqttLog(int, const QString &message)
{
    QMutexLocker lock(&mqttLogMutex());
    mqttLog().append(message);
}

int loggedCount(const QString &text)
{
    QMutexLocker lock(&mqttLogMutex());
    return int(std::count(mqttLog().begin(), mqttLog().end(), text));
}

} // namespace

// A refused TLS connection says why, in the status and once in the log: no CA file, a CA that did
// not sign the broker's certificate, a certificate for another host name.
TEST(MqttClient, TlsFailuresNameTheirReason)
{
    SKIP_WITHOUT_BROKER();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start(true));
    MosquittoBroker elsewhere;
    elsewhere.serverNames = "DNS:broker.elsewhere.example";
    ASSERT_TRUE(elsewhere.start(true));
    QTemporaryDir pack;
    ASSERT_TRUE(MqttTest::makeCertificates(pack.path(), "other"));
    Hmi::setServicePluginLog(collectMqttLog);
    struct Case { int port; QString caFile; QString error; };
    const Case cases[] = {
        {broker.tlsPort, pack.filePath("none.pem"), "CA file not found: " + pack.filePath("none.pem")},
        {broker.tlsPort, pack.filePath("otherca.pem"),
         "TLS unknown CA: the broker's certificate is not signed by a CA of " + pack.filePath("otherca.pem")},
        {elsewhere.tlsPort, elsewhere.caFile(),
         "TLS host name mismatch: the broker's certificate is not for 127.0.0.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        FakeHost host;
        Hmi::MqttClientConfig config = clientConfig(c.port, "hmi/p8", "panel-p8");
        config.tls = true;
        config.caFile = c.caFile;
        Hmi::MqttClient client;
        client.start(config, host.hooks(pack.path()));
        EXPECT_TRUE(waitUntil([&] { return client.statusJson().value("lastError").toString() == c.error; }))
            << client.statusJson().value("lastError").toString().toStdString();
        EXPECT_FALSE(client.statusJson().value("connected").toBool());
        const QString line = QStringLiteral("mqtt connect ssl://127.0.0.1:%1 failed: %2").arg(c.port).arg(c.error);
        EXPECT_TRUE(waitUntil([&] { return loggedCount(line) == 1; }));
        client.stop();
    }
    Hmi::setServicePluginLog(nullptr);
}

// A broker that refuses the login: the status and the log give the reason's number and what it means.
TEST(MqttClient, ARefusedLoginIsLoggedByWhatItMeans)
{
    SKIP_WITHOUT_BROKER();
    MosquittoBroker broker;
    const QString passwords = broker.folder() + "/passwords";
    ASSERT_TRUE(MqttTest::runTool("mosquitto_passwd", {"-b", "-c", passwords, "panel", "right-pass"}, broker.folder()));
    broker.extraSettings = "allow_anonymous false\npassword_file " + passwords.toUtf8() + "\n";
    ASSERT_TRUE(broker.start(false));
    Hmi::setServicePluginLog(collectMqttLog);
    struct Case { const char *version; int reason; const char *meaning; };
    const Case cases[] = {{"3.1.1", 5, "not authorized"}, {"5", 135, "Not authorized"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        FakeHost host;
        Hmi::MqttClientConfig config = clientConfig(broker.port, "hmi/login", "panel-login");
        config.protocolVersion = QLatin1String(c.version);
        config.username = QStringLiteral("panel");
        config.password = QStringLiteral("wrong-pass");
        Hmi::MqttClient client;
        client.start(config, host.hooks());
        const QString text = QStringLiteral("connect failed (reason %1): %2").arg(c.reason).arg(QLatin1String(c.meaning));
        EXPECT_TRUE(waitUntil([&] { return client.statusJson().value("lastError").toString() == text; }))
            << client.statusJson().value("lastError").toString().toStdString();
        const QString line = QStringLiteral("mqtt connect tcp://127.0.0.1:%1 failed: %2").arg(broker.port).arg(text);
        EXPECT_TRUE(waitUntil([&] { return loggedCount(line) == 1; })) << line.toStdString();
        client.stop();
    }
    Hmi::setServicePluginLog(nullptr);
}

// A write command published retained is carried out as it comes; the broker's copy of it, given again at
// every subscription after a broker restart or a restart of the service, is not, and is told once a
// service's life. The broker keeps its retained messages over its restarts.
TEST(MqttClient, ARetainedCommandIsNotCarriedOutAgain)
{
    SKIP_WITHOUT_BROKER();
    Hmi::setServicePluginLog(collectMqttLog);
    for (const QString &version : {QStringLiteral("3.1.1"), QStringLiteral("5")}) {
        SCOPED_TRACE(version.toStdString());
        const QString prefix = "hmi/retained" + QString(version).remove('.');
        MosquittoBroker broker;
        broker.extraSettings = "persistence true\npersistence_location " + broker.folder().toUtf8() + "/\n";
        ASSERT_TRUE(broker.start(false));
        FakeHost host;
        Hmi::MqttClientConfig config = clientConfig(broker.port, prefix, "panel-retained");
        config.protocolVersion = version;
        Hmi::MqttClient client;
        client.start(config, host.hooks());
        ASSERT_TRUE(connected(client));
        const auto writtenValues = [&host] {
            QMutexLocker lock(&host.mutex);
            std::vector<double> values;
            for (const Hmi::ExternalWriteRequest &write : qAsConst(host.writes))
                values.push_back(write.value.toDouble());
            return values;
        };
        // An ordinary command sent after the retained one comes after it: once it is written, the retained
        // one was taken or refused. The wait is for its own value, for the retained one may still be on its way.
        const auto writeAndWait = [&](int value) {
            const size_t before = writtenValues().size();
            return broker.publish(prefix + "/cmd/write", QByteArray(R"({"tag":"T1","value":)") + QByteArray::number(value) + "}")
                   && waitUntil([&] {
                          const std::vector<double> values = writtenValues();
                          return std::find(values.begin() + before, values.end(), double(value)) != values.end();
                      });
        };
        ASSERT_TRUE(broker.publish(prefix + "/cmd/write", R"({"id":"kept","tag":"T1","value":42})", {"-r"}));
        ASSERT_TRUE(writeAndWait(7));
        EXPECT_EQ(writtenValues(), (std::vector<double>{42.0, 7.0}));

        const QString told = QStringLiteral("mqtt retained command on %1/cmd/write not carried out (tag T1, id kept): "
                                            "the broker gives a retained command again at every subscription")
                                 .arg(prefix);
        const QString online = QStringLiteral("mqtt connected 127.0.0.1");
        for (int restart = 0; restart < 2; ++restart) {
            const int connects = loggedCount(online);
            const int port = broker.port;
            broker.stop();
            ASSERT_TRUE(broker.startOn(port));
            ASSERT_TRUE(waitUntil([&] { return loggedCount(online) > connects; }));
            ASSERT_TRUE(writeAndWait(8 + restart));
        }
        EXPECT_EQ(writtenValues(), (std::vector<double>{42.0, 7.0, 8.0, 9.0}));
        EXPECT_EQ(loggedCount(told), 1);

        client.start(config, host.hooks());
        ASSERT_TRUE(connected(client));
        ASSERT_TRUE(writeAndWait(10));
        EXPECT_EQ(writtenValues(), (std::vector<double>{42.0, 7.0, 8.0, 9.0, 10.0}));
        EXPECT_EQ(loggedCount(told), 2);
        client.stop();
    }
    Hmi::setServicePluginLog(nullptr);
}

// After the broker comes back without what it held (no persistence), the client publishes every
// current value again, though none of them changed.
TEST(MqttClient, AReconnectPublishesEveryCurrentValue)
{
    SKIP_WITHOUT_BROKER();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start(false));
    FakeHost host;
    host.set("T1", 5);
    host.set("T2", 6);
    // Retained, so a subscriber sees the last batch whenever it comes.
    Hmi::MqttClientConfig config = clientConfig(broker.port, "hmi/p9", "panel-p9");
    config.retain = true;
    Hmi::MqttClient client;
    client.start(config, host.hooks());
    ASSERT_TRUE(connected(client));
    const auto holdsBoth = [](const QString &line) {
        if (!line.startsWith(QLatin1String("hmi/p9/tags ")))
            return false;
        const QJsonObject tags = QJsonDocument::fromJson(line.section(QLatin1Char(' '), 1).toUtf8())["tags"].toObject();
        return tags["T1"]["v"].toInt() == 5 && tags["T2"]["v"].toInt() == 6;
    };
    {
        Subscriber sub;
        ASSERT_TRUE(sub.start(broker.port, "hmi/p9/tags"));
        ASSERT_TRUE(sub.waitForLine(holdsBoth));
    }
    const int port = broker.port;
    broker.stop();
    ASSERT_TRUE(waitUntil([&] { return !client.statusJson().value("connected").toBool(); }));
    MosquittoBroker again;
    ASSERT_TRUE(again.startOn(port));
    Subscriber sub;
    ASSERT_TRUE(sub.start(port, "hmi/p9/tags"));
    ASSERT_TRUE(connected(client));
    EXPECT_TRUE(sub.waitForLine(holdsBoth)) << sub.lines().join('\n').toStdString();
}

namespace {

// A broker that accepts one client, answers its CONNECT, then reads nothing until released,
// so the client's send queue fills; after that it keeps the last payload of each topic.
class StalledBroker
{
public:
    StalledBroker()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), length) == 0 && ::listen(listener, 1) == 0
            && ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        worker = std::thread([this] { serve(); });
    }
    ~StalledBroker()
    {
        stopping = true;
        worker.join();
        ::close(listener);
    }
    void release() { released = true; }
    QByteArray last(const QByteArray &topic)
    {
        QMutexLocker lock(&mutex);
        return payloads.value(topic);
    }

    int port = 0;

private:
    // Waits until the socket is readable; false once the test is over.
    bool readable(int fd)
    {
        while (!stopping) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0)
                return true;
        }
        return false;
    }
    bool readExactly(int fd, char *out, size_t size)
    {
        while (size > 0) {
            if (!readable(fd))
                return false;
            const ssize_t n = ::read(fd, out, size);
            if (n <= 0)
                return false;
            out += n;
            size -= size_t(n);
        }
        return true;
    }
    // One packet: its first byte and its body; false at the end of the connection.
    bool readPacket(int fd, quint8 *type, QByteArray *body)
    {
        char head = 0;
        if (!readExactly(fd, &head, 1))
            return false;
        size_t length = 0;
        for (int shift = 0; shift < 28; shift += 7) {
            char byte = 0;
            if (!readExactly(fd, &byte, 1))
                return false;
            length |= size_t(quint8(byte) & 0x7F) << shift;
            if (!(quint8(byte) & 0x80))
                break;
        }
        body->resize(int(length));
        *type = quint8(head);
        return readExactly(fd, body->data(), length);
    }
    void serve()
    {
        if (!readable(listener))
            return;
        const int fd = ::accept(listener, nullptr, nullptr);
        quint8 type = 0;
        QByteArray body;
        if (fd >= 0 && readPacket(fd, &type, &body) && (type >> 4) == 1) {
            const char connack[] = {0x20, 0x02, 0x00, 0x00};
            if (::write(fd, connack, sizeof connack) == ssize_t(sizeof connack)) {
                while (!released && !stopping)
                    QThread::msleep(10);
                while (readPacket(fd, &type, &body)) {
                    if ((type >> 4) == 3 && body.size() >= 2) {
                        const int topicLength = (quint8(body[0]) << 8) | quint8(body[1]);
                        const int payloadAt = 2 + topicLength + (((type >> 1) & 3) ? 2 : 0);
                        QMutexLocker lock(&mutex);
                        payloads.insert(body.mid(2, topicLength), body.mid(payloadAt));
                    } else if ((type >> 4) == 12) {
                        const char pingresp[] = {char(0xD0), 0x00};
                        if (::write(fd, pingresp, sizeof pingresp) != ssize_t(sizeof pingresp))
                            break;
                    }
                }
            }
        }
        if (fd >= 0)
            ::close(fd);
    }

    int listener = -1;
    std::thread worker;
    std::atomic<bool> stopping{false};
    std::atomic<bool> released{false};
    QMutex mutex;
    QHash<QByteArray, QByteArray> payloads;
};

Hmi::MqttClientConfig perTagConfig(int port, const QString &prefix, int tags)
{
    Hmi::MqttClientConfig config = clientConfig(port, prefix, prefix + QStringLiteral("-client"));
    config.commandsEnabled = false;
    config.perTagTopic = true;
    config.qos = 0;
    config.tags.clear();
    for (int i = 0; i < tags; ++i)
        config.tags.append({QStringLiteral("T%1").arg(i), false});
    return config;
}

void setAll(FakeHost &host, int tags, int value)
{
    QMutexLocker lock(&host.mutex);
    for (int i = 0; i < tags; ++i)
        host.values[QStringLiteral("T%1").arg(i)] = value;
}

// A client of per-tag topics on a broker that reads nothing, its tags changed until it
// refuses a send and names that in its status.
struct RefusingClient
{
    static constexpr int kTags = 1000;
    StalledBroker broker;
    FakeHost host;
    Hmi::MqttClient client;

    bool start(const QString &prefix)
    {
        if (broker.port <= 0)
            return false;
        client.start(perTagConfig(broker.port, prefix, kTags), host.hooks());
        if (!connected(client))
            return false;
        int round = 0;
        const bool refused = waitUntil([&] {
            setAll(host, kTags, ++round);
            QThread::msleep(20);
            return client.statusJson().value("errors").toInt() > 0;
        }, 20000);
        return refused && client.statusJson().value("lastError").toString() == "publish refused: send queue full";
    }
};

} // namespace

// With a topic per tag, every value of every tag reaches the broker, a thousand messages a round.
TEST(MqttClient, PerTagTopicsDeliverEveryValue)
{
    SKIP_WITHOUT_BROKER();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start(false));
    Subscriber sub;
    ASSERT_TRUE(sub.start(broker.port, "hmi/p10/tag/#"));
    constexpr int kTags = 1000;
    constexpr int kRounds = 3;
    FakeHost host;
    Hmi::MqttClient client;
    client.start(perTagConfig(broker.port, "hmi/p10", kTags), host.hooks());
    ASSERT_TRUE(connected(client));
    QSet<QString> seen;
    const auto count = [&] {
        for (const QString &line : sub.lines()) {
            const int v = QJsonDocument::fromJson(line.section(' ', 1).toUtf8())["v"].toInt();
            if (v >= 1 && v <= kRounds)
                seen.insert(line.section(' ', 0, 0) + QLatin1Char('=') + QString::number(v));
        }
        return seen.size();
    };
    for (int round = 1; round <= kRounds; ++round) {
        setAll(host, kTags, round);
        ASSERT_TRUE(waitUntil([&] { return count() >= round * kTags; })) << round << ": " << seen.size();
    }
    EXPECT_EQ(count(), kTags * kRounds);
    EXPECT_EQ(client.statusJson().value("errors").toInt(), 0) << client.statusJson().value("lastError").toString().toStdString();
}

// Through a broker outage: each batch taken while offline waits in the buffer and is counted
// as sent once it goes out after the reconnect; its per-tag messages, which no buffer keeps,
// are counted as not sent.
TEST(MqttClient, AnOutageCountsTheBufferedBatchesAndTheUnsentTagMessages)
{
    SKIP_WITHOUT_BROKER();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start(false));
    FakeHost host;
    host.set("T0", 0);
    host.set("T1", 0);
    Hmi::MqttClient client;
    client.start(perTagConfig(broker.port, "hmi/p11", 2), host.hooks());
    ASSERT_TRUE(connected(client));
    const auto status = [&](const char *key) { return client.statusJson().value(QLatin1String(key)).toInt(); };
    ASSERT_TRUE(waitUntil([&] { return status("requests") >= 1; }));
    // Rounds sampled before the first connection count too.
    const int unsentBefore = status("unsentTagMessages");
    const int port = broker.port;
    broker.stop();
    ASSERT_TRUE(waitUntil([&] { return !client.statusJson().value("connected").toBool(); }));
    const int before = status("requests");
    // Changes while offline: each batch waits in the buffer, its per-tag messages go nowhere.
    for (int i = 1; i <= 3; ++i) {
        const int unsent = status("unsentTagMessages");
        host.set("T0", i);
        ASSERT_TRUE(waitUntil([&] { return status("unsentTagMessages") > unsent; })) << i;
    }
    EXPECT_EQ(status("requests"), before);

    MosquittoBroker again;
    ASSERT_TRUE(again.startOn(port));
    Subscriber sub;
    ASSERT_TRUE(sub.start(port, "hmi/p11/tags"));
    // The buffered batches, then one with every current value; each counted as sent.
    QList<QJsonObject> batches;
    const auto settled = [&] {
        batches.clear();
        for (const QString &line : sub.lines())
            batches.append(QJsonDocument::fromJson(line.section(QLatin1Char(' '), 1).toUtf8())["tags"].toObject());
        return batches.size() >= 4 && batches.last().size() == 2
               && batches.last().value("T0").toObject().value("v").toInt() == 3
               && status("requests") - before == batches.size();
    };
    ASSERT_TRUE(waitUntil(settled)) << sub.lines().join('\n').toStdString() << "\n"
                                     << QJsonDocument(client.statusJson()).toJson().constData();
    int buffered = 0;
    for (int i = 0; i + 1 < batches.size(); ++i)
        buffered += batches.at(i).size();
    EXPECT_EQ(status("unsentTagMessages") - unsentBefore, buffered) << sub.lines().join('\n').toStdString();
    EXPECT_EQ(status("droppedBatches"), 0);
}

// A broker connection that takes nothing: the refused sends are counted and named in the
// status, and once the broker reads again every tag's latest value still arrives.
TEST(MqttClient, RefusedSendsAreReportedAndSentAgain)
{
    RefusingClient c;
    ASSERT_TRUE(c.start("hmi/p11"));
    setAll(c.host, RefusingClient::kTags, -1);
    c.broker.release();
    EXPECT_TRUE(waitUntil([&] {
        for (int i = 0; i < RefusingClient::kTags; ++i)
            if (QJsonDocument::fromJson(c.broker.last("hmi/p11/tag/T" + QByteArray::number(i)))["v"].toInt() != -1)
                return false;
        return true;
    }, 20000));
    c.client.stop();
}

// The link is blocked on a socket the broker does not read; a stop cuts the connection.
TEST(MqttClient, AStopWhileTheBrokerReadsNothingReturns)
{
    RefusingClient c;
    ASSERT_TRUE(c.start("hmi/p13"));
    QElapsedTimer stopping;
    stopping.start();
    c.client.stop();
    EXPECT_LT(stopping.elapsed(), 6000);
    EXPECT_FALSE(c.client.statusJson().value("running").toBool());
}

// A listener that never accepts: the kernel completes the handshake and nobody answers the
// CONNECT, so the connect lasts until its time-out. A stop meanwhile does not wait for it.
TEST(MqttClient, AStopDuringAnUnansweredConnectReturnsAtOnce)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    FakeHost host;
    Hmi::MqttClient client;
    client.start(clientConfig(silent.serverPort(), "hmi/p12", "panel-p12"), host.hooks());
    ASSERT_TRUE(client.statusJson().value("running").toBool());
    QThread::msleep(300);
    QElapsedTimer stopping;
    stopping.start();
    client.stop();
    EXPECT_LT(stopping.elapsed(), 3000);
    EXPECT_FALSE(client.statusJson().value("running").toBool());
    EXPECT_FALSE(client.statusJson().value("connected").toBool());
}

// A reload while the broker hangs (connected, reading nothing) waits on no answer of its: the stopped client's
// offline status and disconnect go out after the reload, once the broker reads again, then the new client's
// online status.
TEST(MqttClient, AReloadWhileTheBrokerHangsWaitsForNoAnswer)
{
    SKIP_WITHOUT_BROKER();
    for (const QString &version : {QStringLiteral("3.1.1"), QStringLiteral("5")}) {
        SCOPED_TRACE(version.toStdString());
        MosquittoBroker broker;
        ASSERT_TRUE(broker.start(false));
        FakeHost host;
        Hmi::MqttClient client;
        Hmi::MqttClientConfig config = clientConfig(broker.port, "hmi/p14", "panel-p14");
        config.protocolVersion = version;
        config.qos = 1;
        client.start(config, host.hooks());
        ASSERT_TRUE(connected(client));
        Subscriber sub;
        ASSERT_TRUE(sub.start(broker.port, "hmi/p14/status"));
        ASSERT_TRUE(sub.waitForLine([](const QString &line) { return line == "hmi/p14/status online"; }));

        ASSERT_EQ(::kill(pid_t(broker.processId()), SIGSTOP), 0);
        QElapsedTimer reload;
        reload.start();
        client.start(config, host.hooks());
        const qint64 tookMs = reload.elapsed();
        ASSERT_EQ(::kill(pid_t(broker.processId()), SIGCONT), 0);
        // The stop waited a second for the offline status's acknowledgement and half one for the disconnect.
        EXPECT_LT(tookMs, 1000);
        EXPECT_TRUE(client.statusJson().value("running").toBool());
        ASSERT_TRUE(connected(client));
        ASSERT_TRUE(waitUntil([&] { return sub.lines().size() >= 3; }));
        EXPECT_EQ(sub.lines(), (QStringList{"hmi/p14/status online", "hmi/p14/status offline", "hmi/p14/status online"}));
    }
}

// Reloads of the service 0.2 s apart while commands flood in and the broker restarts now and then: every
// reload, connect and disconnect meets deliveries of commands. Run under AddressSanitizer for longer by
// scripts/mqtt-soak.sh (MQTT_SOAK_SECONDS); the suite's run is short. The service still answers a command after it.
TEST(MqttClient, ReloadsBesideCommandFloodsAndBrokerRestarts)
{
    SKIP_WITHOUT_BROKER();
    const int seconds = qEnvironmentVariableIsSet("MQTT_SOAK_SECONDS") ? qEnvironmentVariableIntValue("MQTT_SOAK_SECONDS") : 6;
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start(false));
    FakeHost host;
    Hmi::MqttClient client;
    Hmi::MqttClientConfig config = clientConfig(broker.port, "hmi/p15", "panel-p15");
    std::atomic<bool> flooding{true};
    std::atomic<int> floods{0};
    std::thread flood([&] {
        while (flooding) {
            if (broker.publishWrites("hmi/p15", "f", 300))
                ++floods;
            else
                QThread::msleep(50);
        }
    });
    QElapsedTimer soak;
    soak.start();
    int reloads = 0;
    int restarts = 0;
    while (soak.elapsed() < seconds * 1000LL) {
        config.protocolVersion = reloads % 2 ? QStringLiteral("5") : QStringLiteral("3.1.1");
        client.start(config, host.hooks());
        ++reloads;
        QThread::msleep(200);
        if (reloads % 15 == 0) {
            broker.stop();
            ASSERT_TRUE(broker.startOn(broker.port));
            ++restarts;
        }
        QMutexLocker lock(&host.mutex);
        host.writes.clear();
    }
    flooding = false;
    flood.join();
    EXPECT_GT(floods.load(), 0);
    ASSERT_TRUE(connected(client));
    Subscriber sub;
    ASSERT_TRUE(sub.start(broker.port, "hmi/p15/cmd/result"));
    ASSERT_TRUE(waitUntil([&] {
        broker.publish("hmi/p15/cmd/write", R"({"id":"last","tag":"T1","value":3})");
        return sub.waitForLine([](const QString &line) { return line.contains(R"("id":"last")"); }, 1000);
    }));
    std::cout << reloads << " reloads, " << restarts << " broker restarts, " << floods.load() << " floods of 300 commands\n";
}

// Floods of commands at QoS 1 while the service is reloaded and at last stopped, each write slow enough that the
// queue overflows: every command the client took (acknowledged to the broker) hears one answer under its id,
// whichever of its reload, its stop or its queue met it. The suite runs a few reloads; by hand
// MQTT_FLOOD_RELOADS=20 MQTT_FLOOD_LAST=10000 (past the dropped ids kept, the rest hear the answer without an id).
TEST(MqttClient, EveryCommandTakenIsAnsweredOnceAcrossReloadsAndAStop)
{
    SKIP_WITHOUT_BROKER();
    const int reloads = qEnvironmentVariableIsSet("MQTT_FLOOD_RELOADS") ? qEnvironmentVariableIntValue("MQTT_FLOOD_RELOADS") : 4;
    const int lastFlood = qEnvironmentVariableIsSet("MQTT_FLOOD_LAST") ? qEnvironmentVariableIntValue("MQTT_FLOOD_LAST") : 400;
    constexpr int kFlood = 200;
    constexpr int kIdsKept = 64 + 4096;
    for (const QString &version : {QStringLiteral("3.1.1"), QStringLiteral("5")}) {
        SCOPED_TRACE(version.toStdString());
        MosquittoBroker broker;
        broker.extraSettings = "max_queued_messages 0\n";
        ASSERT_TRUE(broker.start(false));
        FakeHost host;
        host.writeMs = 3;
        Hmi::MqttClient client;
        Hmi::MqttClientConfig config = clientConfig(broker.port, "hmi/p16", "panel-p16");
        config.protocolVersion = version;
        config.qos = 1;
        Subscriber sub;
        ASSERT_TRUE(sub.start(broker.port, "hmi/p16/cmd/result"));
        qint64 slowest = 0;
        for (int round = 0; round <= reloads; ++round) {
            QElapsedTimer reload;
            reload.start();
            client.start(config, host.hooks());
            slowest = qMax(slowest, reload.elapsed());
            ASSERT_TRUE(connected(client));
            const QByteArray ids = "r" + QByteArray::number(round) + "-";
            ASSERT_TRUE(broker.publishWrites("hmi/p16", ids, round == reloads ? lastFlood : kFlood));
            // Some reloads come while the commands still arrive, some while the queue is carried out.
            QThread::msleep(round % 2 ? 0 : 100 + 37 * (round % 5));
        }
        QElapsedTimer stopping;
        stopping.start();
        client.stop();
        slowest = qMax(slowest, stopping.elapsed());
        EXPECT_LT(slowest, 3000);

        // The broker logs an acknowledgement from the client for each command it took.
        const auto taken = [&] { return int(broker.brokerLog().count("Received PUBACK from panel-p16")); };
        waitUntil([&] { return AnswerCount(results(sub, "hmi/p16")).byId.size() >= taken(); }, 30000);
        // Nothing comes after the stop's last answer.
        QThread::msleep(500);
        const AnswerCount answers(results(sub, "hmi/p16"));
        const QHash<QString, int> &byId = answers.byId;
        std::cout << version.toStdString() << ": " << taken() << " taken, " << byId.size() << " answered by id, "
                  << answers.withoutId << " answers without an id\n";
        EXPECT_TRUE(answers.strange.isEmpty()) << answers.strange.join('\n').toStdString();
        for (auto it = byId.cbegin(); it != byId.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
        EXPECT_GT(taken(), reloads * 64);
        if (lastFlood <= kIdsKept)
            EXPECT_EQ(byId.size(), taken());
        else
            EXPECT_TRUE(byId.size() == taken() || (byId.size() < taken() && answers.withoutId > 0));
    }
}

namespace {

// Floods of commands at QoS 1 (batches of 100 from mosquitto_pub) to a client that reaches the broker through a
// relay; the broker can be killed and started again on its port. The subscriber of the answers is read all along:
// one left unread stops reading its socket, and what waits there is lost with the broker.
class RelayedCommandFlood
{
public:
    explicit RelayedCommandFlood(const QString &prefix) : m_prefix(prefix) {}
    ~RelayedCommandFlood() { stopFlood(); }

    // brokerInFlight: the most messages the broker has unacknowledged at once each way (under MQTT 5 it tells the
    // client so as its receive maximum); 0 for no limit.
    bool start(int brokerInFlight = 0)
    {
        // Every answer the broker takes goes on to the subscriber at once, none waits in the broker's queue.
        broker.extraSettings =
            "max_queued_messages 0\nmax_inflight_messages " + QByteArray::number(brokerInFlight) + "\n";
        if (!broker.start(false))
            return false;
        relay = std::make_unique<BrokerRelay>(broker.port);
        sub = std::make_unique<Subscriber>();
        return relay->port() > 0 && sub->start(broker.port, m_prefix + "/cmd/result");
    }
    void startFlood()
    {
        m_flood = std::thread([this] {
            for (int batch = 0; m_flooding; ++batch) {
                m_paused = m_pause.load();
                if (m_paused)
                    QThread::msleep(10);
                else if (!broker.publishWrites(m_prefix, "b" + QByteArray::number(batch) + "-", 100))
                    QThread::msleep(50);
            }
        });
    }
    void stopFlood()
    {
        m_flooding = false;
        if (m_flood.joinable())
            m_flood.join();
    }
    bool reading(const std::function<bool()> &done, int boundMs)
    {
        return waitUntil([&] {
            sub->lines();
            return done();
        }, boundMs);
    }
    void readFor(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        reading([&] { return timer.elapsed() > ms; }, ms + 5000);
    }
    // The publisher pauses first: it would send its unacknowledged commands again to the broker's next life, and
    // those commands would be taken twice. New connections are refused while the broker is away. The client's
    // connection ends first, as at the broker's end, once the relay has passed nothing to it for a moment (the
    // reset of a cut may lose what it passed just before). The broker, killed at once, would lose an answer it had
    // acknowledged and not yet passed on to the subscriber (its loss, not the client's), so it goes once the
    // subscriber has every answer the client saw acknowledged.
    bool killBroker()
    {
        m_pause = true;
        if (m_flood.joinable() && !reading([&] { return m_paused.load(); }, 15000))
            return false;
        relay->setMode(BrokerRelay::Swallowing);
        readFor(100);
        relay->setMode(BrokerRelay::Refusing);
        relay->cut();
        if (!reading([&] { return unforwarded().isEmpty(); }, 10000))
            return false;
        if (::kill(pid_t(broker.processId()), SIGKILL) != 0)
            return false;
        broker.stop();
        m_earlierAnswers += results(*sub, m_prefix);
        return true;
    }
    // The answers the client saw acknowledged that have not reached the subscriber.
    QSet<QString> unforwarded()
    {
        const AnswerCount arrived(answers());
        QSet<QString> left;
        for (const CommandTraffic::AnswerSent &sent : relay->traffic.answers())
            if (sent.acknowledged && !arrived.byId.contains(sent.id))
                left.insert(sent.id);
        return left;
    }
    // The client's next attempt waits in the listen queue until the subscriber is back.
    bool restartBroker()
    {
        relay->setMode(BrokerRelay::Holding);
        sub = std::make_unique<Subscriber>();
        const bool started = broker.startOn(broker.port) && sub->start(broker.port, m_prefix + "/cmd/result");
        relay->setMode(BrokerRelay::Passing);
        m_pause = false;
        return started;
    }
    QStringList answers() { return m_earlierAnswers + results(*sub, m_prefix); }
    // The commands the client took, seen on the wire, with no answer the broker acknowledged.
    QSet<QString> unanswered()
    {
        QSet<QString> left = relay->traffic.commandsTaken();
        for (const CommandTraffic::AnswerSent &sent : relay->traffic.answers())
            if (sent.acknowledged)
                left.remove(sent.id);
        return left;
    }
    // The client through the relay at QoS 1, each write 3 ms so that commands queue behind it.
    bool startClient(const QString &version, const QString &clientId)
    {
        m_clientId = clientId.toUtf8();
        host.writeMs = 3;
        config = clientConfig(relay->port(), m_prefix, clientId);
        config.protocolVersion = version;
        config.qos = 1;
        client.start(config, host.hooks());
        return connected(client);
    }
    // The commands the client acknowledged by the broker's logs of its lives.
    int taken() const { return int(broker.brokerLog().count("Received PUBACK from " + m_clientId)); }
    // Once the flood is over: every command the client took has an answer the broker acknowledged, each answer is
    // carried out, "busy" or "queue full", and an answer comes twice at most the acknowledgements awaited at once
    // each time the connection or the client ended.
    AnswerCount expectEveryTakenAnswered(int endings)
    {
        constexpr int kAwaitedAtOnce = 10;
        stopFlood();
        reading([&] { return unanswered().isEmpty() && AnswerCount(answers()).byId.size() >= taken(); }, 30000);
        // Nothing more comes after the last answer.
        QThread::msleep(500);
        const AnswerCount counted(answers());
        int repeats = 0;
        for (auto it = counted.byId.cbegin(); it != counted.byId.cend(); ++it)
            repeats += it.value() - 1;
        std::cout << config.protocolVersion.toStdString() << ": " << endings << " endings, " << taken() << " taken, "
                  << relay->traffic.commandsTaken().size() << " taken on the wire, " << counted.byId.size()
                  << " answered by id, " << repeats << " repeated, " << counted.withoutId << " answers without an id\n";
        EXPECT_TRUE(counted.strange.isEmpty()) << counted.strange.join('\n').toStdString();
        EXPECT_GT(taken(), endings * 64);
        EXPECT_GE(counted.byId.size(), taken());
        EXPECT_LE(repeats, endings * kAwaitedAtOnce);
        const QSet<QString> left = unanswered();
        EXPECT_TRUE(left.isEmpty()) << left.size() << " taken and not answered, such as "
                                    << left.values().value(0).toStdString();
        EXPECT_GE(relay->traffic.commandsTaken().size(), taken());
        return counted;
    }

    MosquittoBroker broker;
    std::unique_ptr<BrokerRelay> relay;
    std::unique_ptr<Subscriber> sub;
    FakeHost host;
    Hmi::MqttClient client;
    Hmi::MqttClientConfig config;

private:
    QString m_prefix;
    QByteArray m_clientId;
    QStringList m_earlierAnswers;
    std::thread m_flood;
    std::atomic<bool> m_flooding{true};
    std::atomic<bool> m_pause{false};
    std::atomic<bool> m_paused{false};
};

} // namespace

// Floods of commands at QoS 1 while the broker connection is lost now and then: cut through a relay, or the broker
// killed, a reconnect refused, and the broker started again on its port. Every command the client took (acknowledged to the broker, in the logs of
// both of its lives) is answered under its id once the connection is back, also those sent into a connection that
// lost them; an answer comes twice only when it was sent and not acknowledged at the loss, at most the
// acknowledgements awaited at once each time. By hand MQTT_LOSSES=20.
TEST(MqttClient, EveryCommandTakenIsAnsweredAcrossALostBrokerConnection)
{
    SKIP_WITHOUT_BROKER();
    const int losses = qEnvironmentVariableIsSet("MQTT_LOSSES") ? qEnvironmentVariableIntValue("MQTT_LOSSES") : 4;
    for (const QString &version : {QStringLiteral("3.1.1"), QStringLiteral("5")}) {
        SCOPED_TRACE(version.toStdString());
        RelayedCommandFlood flood("hmi/p17");
        ASSERT_TRUE(flood.start());
        BrokerRelay &relay = *flood.relay;
        Hmi::MqttClient &client = flood.client;
        ASSERT_TRUE(flood.startClient(version, "panel-p17"));

        flood.startFlood();
        for (int loss = 0; loss < losses; ++loss) {
            flood.readFor(300 + 97 * (loss % 4));
            if (loss % 2 == 0) {
                // The answers sent meanwhile never reach the broker.
                relay.setMode(BrokerRelay::Swallowing);
                flood.readFor(300);
                relay.cut();
                relay.setMode(BrokerRelay::Passing);
            } else {
                ASSERT_TRUE(flood.killBroker());
                ASSERT_TRUE(waitUntil([&] {
                    return client.statusJson().value("lastError").toString().startsWith("connect failed");
                }));
                ASSERT_TRUE(flood.restartBroker());
            }
            ASSERT_TRUE(flood.reading([&] { return !client.statusJson().value("connected").toBool(); }, 5000));
            ASSERT_TRUE(flood.reading([&] { return client.statusJson().value("connected").toBool(); }, 15000));
        }
        const AnswerCount counted = flood.expectEveryTakenAnswered(losses);
        for (auto it = counted.byId.cbegin(); it != counted.byId.cend(); ++it)
            EXPECT_TRUE(it.key().startsWith('b')) << it.key().toStdString();
        // An answer goes again only when no acknowledgement of it came; under 3.1.1 the library forgets its sends
        // in the call that finds the connection gone, so one acknowledged in the connection's last moments (2 s, for
        // a busy machine that reads the acknowledgement late) may go again too.
        QHash<QString, int> sends;
        for (const CommandTraffic::AnswerSent &sent : relay.traffic.answers())
            ++sends[sent.id];
        int resent = 0;
        for (const CommandTraffic::AnswerSent &sent : relay.traffic.answers()) {
            if (--sends[sent.id] == 0)
                continue;
            ++resent;
            const bool atTheEnd = version == "3.1.1" && sent.connectionEndMs - sent.acknowledgedMs < 2000;
            EXPECT_TRUE(!sent.acknowledged || atTheEnd)
                << sent.id.toStdString() << " sent again after its acknowledgement, "
                << sent.connectionEndMs - sent.acknowledgedMs << " ms before the connection ended";
        }
        std::cout << "  " << relay.traffic.commandsTaken().size() << " taken on the wire, " << resent
                  << " answers sent again\n";
    }
}

// Floods of commands at QoS 1 while the service is reloaded or stopped and started again with the broker killed,
// and stopped while its connection loses everything it sends: every command the client took (acknowledged on the
// wire) is answered under its id once the broker is back, whichever client instance took it. By hand
// MQTT_RELOAD_ROUNDS=20.
TEST(MqttClient, EveryCommandTakenIsAnsweredAcrossReloadsAndStopsWhileTheBrokerIsAway)
{
    SKIP_WITHOUT_BROKER();
    const int rounds =
        qEnvironmentVariableIsSet("MQTT_RELOAD_ROUNDS") ? qEnvironmentVariableIntValue("MQTT_RELOAD_ROUNDS") : 4;
    for (const QString &version : {QStringLiteral("3.1.1"), QStringLiteral("5")}) {
        SCOPED_TRACE(version.toStdString());
        RelayedCommandFlood flood("hmi/p18");
        ASSERT_TRUE(flood.start());
        BrokerRelay &relay = *flood.relay;
        Hmi::MqttClient &client = flood.client;
        ASSERT_TRUE(flood.startClient(version, "panel-p18"));

        qint64 slowestStart = 0;
        const auto restart = [&](bool stopFirst) {
            if (stopFirst)
                client.stop();
            QElapsedTimer starting;
            starting.start();
            client.start(flood.config, flood.host.hooks());
            slowestStart = qMax(slowestStart, starting.elapsed());
        };
        flood.startFlood();
        for (int round = 0; round < rounds; ++round) {
            flood.readFor(300 + 97 * (round % 4));
            if (round % 2 == 0) {
                ASSERT_TRUE(flood.killBroker());
                ASSERT_TRUE(flood.reading([&] { return !client.statusJson().value("connected").toBool(); }, 5000));
                restart(round % 4 == 2);
                flood.readFor(150);
                restart(false);
                ASSERT_TRUE(flood.restartBroker());
            } else {
                // The last answers and the offline status go into a connection that never delivers them, until the
                // stop's finishing cuts it (after 2 s).
                relay.setMode(BrokerRelay::Swallowing);
                flood.readFor(50);
                client.stop();
                flood.readFor(2500);
                relay.cut();
                relay.setMode(BrokerRelay::Passing);
                restart(false);
            }
            ASSERT_TRUE(flood.reading([&] { return client.statusJson().value("connected").toBool(); }, 15000));
        }
        // Each round ends two clients or connections.
        flood.expectEveryTakenAnswered(2 * rounds);
        std::cout << "  slowest start " << slowestStart << " ms\n";
        EXPECT_LT(slowestStart, 3000);
    }
}

// A broker that takes fewer unacknowledged messages at once than the client would send, and says so as its receive
// maximum (MQTT 5): the client's answers wait for the broker's acknowledgements within that limit, and every command
// taken is answered across lost connections.
TEST(MqttClient, EveryCommandTakenIsAnsweredAcrossLossesWithinTheBrokersReceiveMaximum)
{
    SKIP_WITHOUT_BROKER();
    constexpr int kLosses = 4;
    RelayedCommandFlood flood("hmi/p21");
    ASSERT_TRUE(flood.start(2));
    BrokerRelay &relay = *flood.relay;
    Hmi::MqttClient &client = flood.client;
    ASSERT_TRUE(flood.startClient("5", "panel-p21"));
    flood.startFlood();
    for (int loss = 0; loss < kLosses; ++loss) {
        flood.readFor(300 + 97 * loss);
        relay.setMode(BrokerRelay::Swallowing);
        flood.readFor(300);
        relay.cut();
        relay.setMode(BrokerRelay::Passing);
        ASSERT_TRUE(flood.reading([&] { return !client.statusJson().value("connected").toBool(); }, 5000));
        ASSERT_TRUE(flood.reading([&] { return client.statusJson().value("connected").toBool(); }, 15000));
    }
    flood.expectEveryTakenAnswered(kLosses);
}

// A broker whose CONNACK allows no message in flight (receive maximum 0, outside MQTT 5): the connect is refused
// with the reason, not taken as a connection on which every send would wait for ever; the same broker allowing two
// is connected to.
TEST(MqttClient, ABrokerThatAllowsNoMessageInFlightIsRefusedWithTheReason)
{
    SKIP_WITHOUT_BROKER();
    RelayedCommandFlood flood("hmi/p22");
    ASSERT_TRUE(flood.start(2));
    BrokerRelay &relay = *flood.relay;
    relay.setMode(BrokerRelay::NoneInFlight);
    Hmi::MqttClient &client = flood.client;
    Hmi::MqttClientConfig config = clientConfig(relay.port(), QStringLiteral("hmi/p22"), QStringLiteral("panel-p22"));
    config.protocolVersion = QStringLiteral("5");
    client.start(config, flood.host.hooks());
    ASSERT_TRUE(waitUntil([&] { return client.statusJson().value("errors").toInt() > 0; }, 15000))
        << QJsonDocument(client.statusJson()).toJson().toStdString();
    const QJsonObject refused = client.statusJson();
    EXPECT_FALSE(refused.value("connected").toBool());
    EXPECT_TRUE(refused.value("lastError").toString().contains("receive maximum 0")) << QJsonDocument(refused).toJson().toStdString();
    relay.setMode(BrokerRelay::Passing);
    EXPECT_TRUE(waitUntil([&] { return client.statusJson().value("connected").toBool(); }, 15000));
    client.stop();
}

// A stop whose connection ends as it begins its last sends (cut the moment the client unsubscribes): the answers it
// owes are refused by the connection, and the stop ends there instead of sending them again and again; the next
// client of the service gets its turn and sends them.
TEST(MqttClient, AStopWhoseLastSendsAreRefusedEndsAndTheNextClientSendsWhatItOwed)
{
    SKIP_WITHOUT_BROKER();
    constexpr int kQueued = 10;
    for (const QString &version : {QStringLiteral("3.1.1"), QStringLiteral("5")}) {
        SCOPED_TRACE(version.toStdString());
        RelayedCommandFlood flood("hmi/p20");
        ASSERT_TRUE(flood.start());
        BrokerRelay &relay = *flood.relay;
        FakeHost &host = flood.host;
        Hmi::MqttClient &client = flood.client;
        ASSERT_TRUE(flood.startClient(version, "panel-p20"));
        host.holdWrites = true;
        ASSERT_TRUE(flood.broker.publishWrites("hmi/p20", "first-", 1));
        ASSERT_TRUE(waitUntil([&] {
            QMutexLocker lock(&host.mutex);
            return host.inWrite;
        }));
        // Taken while the first write is held: still queued when the stop comes.
        ASSERT_TRUE(flood.broker.publishWrites("hmi/p20", "queued-", kQueued));
        ASSERT_TRUE(waitUntil([&] { return relay.traffic.commandsTaken().size() == kQueued + 1; }));

        relay.setMode(BrokerRelay::CuttingAtUnsubscribe);
        std::atomic<bool> stopAsked{false};
        std::thread stopping([&] {
            stopAsked = true;
            client.stop();
        });
        // The worker sees the stop once the write ends, before it takes the queued commands.
        ASSERT_TRUE(waitUntil([&] { return stopAsked.load(); }));
        QThread::msleep(50);
        host.release();
        stopping.join();
        QElapsedTimer handedOn;
        handedOn.start();
        client.start(flood.config, host.hooks());
        ASSERT_TRUE(flood.reading([&] { return client.statusJson().value("connected").toBool(); }, 15000))
            << "the stopped client still holds the turn";
        std::cout << version.toStdString() << ": the next client connected " << handedOn.elapsed()
                  << " ms after the stop\n";
        ASSERT_TRUE(flood.reading([&] { return AnswerCount(flood.answers()).byId.size() == kQueued + 1; }, 15000));
        QThread::msleep(300);
        const AnswerCount counted(flood.answers());
        EXPECT_TRUE(counted.strange.isEmpty()) << counted.strange.join('\n').toStdString();
        for (auto it = counted.byId.cbegin(); it != counted.byId.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
        client.stop();
    }
}

// A reload to another topic prefix while the broker is away: the answers owed under the old prefix are not sent
// under the new one; the log counts them once.
TEST(MqttClient, AReloadToAnotherPrefixDropsTheAnswersOwedUnderTheOldOneAndSaysSo)
{
    SKIP_WITHOUT_BROKER();
    RelayedCommandFlood flood("hmi/p19");
    ASSERT_TRUE(flood.start());
    Hmi::setServicePluginLog(collectMqttLog);
    FakeHost host;
    host.holdWrites = true;
    Hmi::MqttClient client;
    Hmi::MqttClientConfig config = clientConfig(flood.relay->port(), "hmi/p19", "panel-p19");
    config.qos = 1;
    client.start(config, host.hooks());
    ASSERT_TRUE(connected(client));
    ASSERT_TRUE(flood.broker.publishWrites("hmi/p19", "held-", 10));
    ASSERT_TRUE(waitUntil([&] { return flood.relay->traffic.commandsTaken().size() == 10; }));
    ASSERT_TRUE(flood.killBroker());
    ASSERT_TRUE(flood.reading([&] { return !client.statusJson().value("connected").toBool(); }, 5000));
    // The first is carried out, the rest are "busy": all ten answers are made with the broker away.
    host.release();
    config.topicPrefix = "hmi/p19b";
    client.start(config, host.hooks());
    ASSERT_TRUE(flood.restartBroker());
    Subscriber elsewhere;
    ASSERT_TRUE(elsewhere.start(flood.broker.port, "hmi/p19b/cmd/result"));
    ASSERT_TRUE(flood.reading([&] { return client.statusJson().value("connected").toBool(); }, 15000));
    const QString line = QStringLiteral("mqtt dropped 10 command answers owed on tcp://127.0.0.1:%1 to "
                                        "hmi/p19/cmd/result as panel-p19: the client now answers on "
                                        "tcp://127.0.0.1:%1 to hmi/p19b/cmd/result as panel-p19")
                             .arg(flood.relay->port());
    EXPECT_TRUE(waitUntil([&] { return loggedCount(line) == 1; }));
    flood.broker.publish("hmi/p19b/cmd/write", R"({"id":"after","tag":"T1","value":3})");
    EXPECT_TRUE(elsewhere.waitForLine([](const QString &line) { return line.contains(R"("id":"after")"); }));
    for (const QString &answer : elsewhere.lines())
        EXPECT_FALSE(answer.contains("held-")) << answer.toStdString();
    client.stop();
    Hmi::setServicePluginLog(nullptr);
}

// The link waits on the one socket its connect made to the broker's port: with none or two made it watches none and
// waits in slices. A wake-up or a byte to read ends a wait; a long wait with neither lasts.
TEST(BrokerSocketWait, WatchesTheOneNewSocketToThePortAndWakes)
{
    QTcpServer broker;
    ASSERT_TRUE(broker.listen(QHostAddress::LocalHost));
    const int port = broker.serverPort();
    QTcpSocket older;
    older.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(older.waitForConnected(5000));
    const std::set<int> before = Hmi::BrokerSocketWait::socketsTo(port);
    EXPECT_EQ(before.count(int(older.socketDescriptor())), 1u);

    Hmi::BrokerSocketWait wait;
    wait.watchNew(port, before);
    EXPECT_FALSE(wait.watching());
    QTcpSocket first, second;
    for (QTcpSocket *socket : {&first, &second}) {
        socket->connectToHost(QHostAddress::LocalHost, quint16(port));
        ASSERT_TRUE(socket->waitForConnected(5000));
    }
    wait.watchNew(port, before);
    EXPECT_FALSE(wait.watching());
    second.abort();
    wait.watchNew(port, before);
    ASSERT_TRUE(wait.watching());

    QElapsedTimer waited;
    waited.start();
    wait.wait(300);
    EXPECT_GE(waited.elapsed(), 250);
    std::thread waker([&wait] {
        QThread::msleep(50);
        wait.wake();
    });
    waited.restart();
    wait.wait(20000);
    waker.join();
    EXPECT_LT(waited.elapsed(), 10000);
    // One wake-up ends one wait.
    waited.restart();
    wait.wait(300);
    EXPECT_GE(waited.elapsed(), 250);

    ASSERT_TRUE(broker.waitForNewConnection(5000));
    QTcpSocket *served = nullptr;
    while (QTcpSocket *next = broker.nextPendingConnection())
        if (next->peerPort() == first.localPort())
            served = next;
    ASSERT_NE(served, nullptr);
    served->write("x");
    ASSERT_TRUE(served->waitForBytesWritten(5000));
    waited.restart();
    wait.wait(20000);
    EXPECT_LT(waited.elapsed(), 10000);
}

// Run by WillIsPublishedWhenTheHostDies in a process of its own, which that test kills.
TEST(MqttClient, WillHost)
{
    const QByteArray port = qgetenv("MQTT_WILL_HOST_PORT");
    if (port.isEmpty())
        GTEST_SKIP() << "runs only inside WillIsPublishedWhenTheHostDies";
    FakeHost host;
    Hmi::MqttClient client;
    client.start(clientConfig(port.toInt(), "hmi/p6", "panel-p6"), host.hooks());
    waitUntil([] { return false; }, 60000);
}

TEST(MqttClient, WillIsPublishedWhenTheHostDies)
{
    SKIP_WITHOUT_BROKER();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start(false));
    QProcess hostProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MQTT_WILL_HOST_PORT", QString::number(broker.port));
    hostProcess.setProcessEnvironment(env);
    hostProcess.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=MqttClient.WillHost"});
    ASSERT_TRUE(hostProcess.waitForStarted(5000));
    EXPECT_EQ(broker.receive("hmi/+/status", 1, 20), QStringList{"hmi/p6/status online"});
    hostProcess.kill();
    hostProcess.waitForFinished(5000);
    ASSERT_TRUE(waitUntil([&] { return broker.brokerLog().contains("Client panel-p6 closed its connection")
                                       || broker.brokerLog().contains("panel-p6 disconnected"); }));
    EXPECT_EQ(broker.receive("hmi/+/status", 1), QStringList{"hmi/p6/status offline"});
}

TEST(MqttClientPlugin, CreatedThroughItsEntry)
{
    QLibrary library(QStringLiteral(BRINDLE_MQTT_CLIENT_PATH));
    const auto create = reinterpret_cast<Hmi::ServiceCreateFunction>(library.resolve("brindle_create"));
    ASSERT_NE(create, nullptr) << library.errorString().toStdString();
    EXPECT_EQ(create(Hmi::kServicePluginVersion + 1, nullptr), nullptr);
    std::unique_ptr<Hmi::ServicePlugin> plugin(create(Hmi::kServicePluginVersion, nullptr));
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->statusJson().isEmpty());
    Hmi::ServicesConfig config;
    config.mqtt = clientConfig(MqttTest::pickPort(), "hmi/p7", "panel-p7");
    config.mqtt.username = "operator-name";
    config.mqtt.password = "s3cret-pass";
    ASSERT_TRUE(plugin->start(config, Hmi::ServiceHooks()));
    EXPECT_TRUE(plugin->statusJson().value("running").toBool());
    const QByteArray status = QJsonDocument(plugin->statusJson()).toJson();
    EXPECT_FALSE(status.contains("s3cret-pass"));
    EXPECT_FALSE(status.contains("operator-name"));
    plugin->stop();
}
