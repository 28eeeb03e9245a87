// The panel's OPC UA server and MQTT client under load, against real peers.
// OPC UA: values read per second from 100 and from 1,000 variables by one
// node-opcua client (one Read request of all of them after another), beside a
// node-opcua server serving as many variables on the same machine; target: at
// least half of its rate. MQTT: 256 tags change on the tag bus every 100 ms with intervalMs 100;
// the latency from the bus to a subscriber on Debian's mosquitto; target: p95
// at most 150 ms. MQTT per-tag topics: 5,000 tags change once a second for 4 s; a
// mosquitto_sub in its own process counts every tag's value of every second
// (target: all delivered), and the CPU per delivered message beside Paho C's own
// sample publisher (paho_cs_pub) sending the same payloads (target: at most 3 x). MQTT commands: rounds of 50 write
// commands at QoS 1, the time to their last answer and the CPU per command (measured beside the last version).
#include "BenchStats.h"
#include "CoreBenchMain.h"

#include <palisade/tagbus/TagBus.h>
#include <services/mqtt/MqttClient.h>
#include <services/mqtt/MqttPayloadBuilder.h>
#include <services/mqtt/tests/MosquittoBroker.h>
#include <services/opcua/OpcUaServer.h>

#include <benchmark/benchmark.h>

#include <MQTTAsync.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kReadMs = 5000;
constexpr int kMqttTags = 256;
constexpr int kMqttPeriodMs = 100;
constexpr int kMqttCycles = 50;
constexpr int kPerTagTags = 5000;
constexpr int kPerTagSeconds = 4;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString variableName(int i)
{
    return QStringLiteral("V%1").arg(i, 3, 10, QLatin1Char('0'));
}

QProcessEnvironment nodeEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(NPM_PEERS_DIR));
    return env;
}

QString missingNodePackage(const char *package)
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        return QStringLiteral("node is not installed");
    if (!QFile::exists(QStringLiteral(NPM_PEERS_DIR "/") + QLatin1String(package) + QStringLiteral("/package.json")))
        return QStringLiteral("npm test peer %1 is not installed (scripts/install-deps.sh)").arg(QLatin1String(package));
    return {};
}

// The first line of the output that starts with the prefix.
QByteArray lineStarting(const QByteArray &output, const QByteArray &prefix)
{
    for (const QByteArray &line : output.split('\n')) {
        const QByteArray text = line.trimmed();
        if (text.startsWith(prefix))
            return text;
    }
    return QByteArray();
}

// One timed run of the read script against an endpoint; the values read per second.
double readRate(const QString &endpoint, int ns, int variables, QString *error)
{
    QProcess node;
    node.setProcessEnvironment(nodeEnvironment());
    node.start(QStringLiteral("node"), {QStringLiteral(OPCUA_BENCH_SCRIPT), QStringLiteral("read"), endpoint,
                                         QString::number(ns), QString::number(variables), QString::number(kReadMs)});
    if (!node.waitForFinished(kReadMs + 60000) || node.exitCode() != 0) {
        node.kill();
        node.waitForFinished(3000);
        *error = QStringLiteral("read script failed: ") + QString::fromUtf8(node.readAllStandardError().left(300));
        return 0;
    }
    // node-opcua prints its warnings on the same output.
    const QByteArray out = node.readAllStandardOutput();
    const QJsonObject result = QJsonDocument::fromJson(lineStarting(out, "{\"reads\"")).object();
    const double ms = result.value(QStringLiteral("ms")).toDouble();
    if (!(ms > 0))
        *error = QStringLiteral("read script gave no result: ") + QString::fromUtf8(out.right(300) + node.readAllStandardError().left(300));
    return ms > 0 ? result.value(QStringLiteral("reads")).toDouble() * 1000.0 / ms : 0;
}

// The values read per second and the time one Read request of them all took.
void countReads(benchmark::State &state, double valuesPerSecond, int variables)
{
    state.counters["values_per_s"] = valuesPerSecond;
    state.counters["read_ms"] = valuesPerSecond > 0 ? 1000.0 * variables / valuesPerSecond : 0;
}

void BM_OpcUaServerReads(benchmark::State &state)
{
    const QString missing = missingNodePackage("node-opcua-client");
    if (!missing.isEmpty()) {
        state.SkipWithError(missing.toUtf8().constData());
        return;
    }
    QTemporaryDir pki;
    qputenv("HMI_PKI_DIR", pki.path().toUtf8());
    Hmi::OpcUaServerConfig config;
    config.enabled = config.active = true;
    config.listenPort = MqttTest::pickPort();
    config.applicationName = QStringLiteral("Bench Panel");
    config.applicationUri = QStringLiteral("urn:quorvantis:bench:panel");
    const int variables = int(state.range(0));
    for (int i = 0; i < variables; ++i) {
        Hmi::OpcUaNode node;
        node.tag = node.path = variableName(i);
        node.type = QStringLiteral("LREAL");
        config.nodes.append(node);
    }
    std::atomic<int> tick{0};
    Hmi::ServiceHooks hooks;
    hooks.readTag = [&tick](const QString &) { return Hmi::ServiceTagValue{true, double(tick.load()), QString(), 0}; };
    Hmi::OpcUaServer server;
    server.start(config, hooks);
    if (!MqttTest::waitUntil([&] { return server.statusJson().value(QStringLiteral("running")).toBool(); }, 30000)) {
        state.SkipWithError("the OPC UA server did not start");
        return;
    }
    const QString endpoint = server.statusJson().value(QStringLiteral("listen")).toString();
    const int ns = server.statusJson().value(QStringLiteral("namespaceIndex")).toInt();
    for (auto _ : state) {
        QString error;
        const double rate = readRate(endpoint, ns, variables, &error);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        countReads(state, rate, variables);
    }
    server.stop();
}
BENCHMARK(BM_OpcUaServerReads)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same client against a node-opcua server: the rate to stay within 2x of.
void BM_NodeOpcUaServerReadsBaseline(benchmark::State &state)
{
    QString missing = missingNodePackage("node-opcua-server");
    if (missing.isEmpty())
        missing = missingNodePackage("node-opcua-client");
    if (!missing.isEmpty()) {
        state.SkipWithError(missing.toUtf8().constData());
        return;
    }
    const int variables = int(state.range(0));
    const int port = MqttTest::pickPort();
    QProcess server;
    server.setProcessEnvironment(nodeEnvironment());
    server.start(QStringLiteral("node"), {QStringLiteral(OPCUA_BENCH_SCRIPT), QStringLiteral("serve"), QString::number(port),
                                           QString::number(variables)});
    QByteArray out;
    const bool ready = MqttTest::waitUntil([&] {
        server.waitForReadyRead(50);
        out += server.readAllStandardOutput();
        return !lineStarting(out, "READY ").isEmpty() || server.state() == QProcess::NotRunning;
    }, 60000) && !lineStarting(out, "READY ").isEmpty();
    if (!ready) {
        state.SkipWithError(("node-opcua server did not start: " + server.readAllStandardError().left(300)).constData());
        server.kill();
        server.waitForFinished(3000);
        return;
    }
    const int ns = lineStarting(out, "READY ").mid(6).toInt();
    for (auto _ : state) {
        QString error;
        const double rate = readRate(QStringLiteral("opc.tcp://127.0.0.1:%1").arg(port), ns, variables, &error);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        countReads(state, rate, variables);
    }
    server.closeWriteChannel();
    if (!server.waitForFinished(10000)) {
        server.kill();
        server.waitForFinished(3000);
    }
}
BENCHMARK(BM_NodeOpcUaServerReadsBaseline)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

QString perTagName(int i)
{
    return QStringLiteral("V%1").arg(i, 4, 10, QLatin1Char('0'));
}

// Starts the client on the broker with QoS 0 for tags tagName(0) to tagName(tags - 1) of the bus,
// under the topic prefix "hmi/<name>"; true once it is connected.
bool startBenchClient(Hmi::MqttClient &client, int port, const QString &name, int tags, QString (*tagName)(int),
                      int intervalMs, bool perTagTopic, Hmi::TagBus &bus)
{
    Hmi::MqttClientConfig config;
    config.enabled = config.active = true;
    config.host = QStringLiteral("127.0.0.1");
    config.port = port;
    config.clientId = QStringLiteral("panel-") + name;
    config.topicPrefix = QStringLiteral("hmi/") + name;
    config.intervalMs = intervalMs;
    config.qos = 0;
    config.perTagTopic = perTagTopic;
    for (int i = 0; i < tags; ++i)
        config.tags.append({tagName(i), false});
    Hmi::ServiceHooks hooks;
    hooks.readTag = [&bus](const QString &tag) {
        const Hmi::TagValue v = bus.value(tag);
        return Hmi::ServiceTagValue{v.value.isValid(), v.value, v.quality, v.updatedMs};
    };
    client.start(config, hooks);
    return MqttTest::waitUntil([&] { return client.statusJson().value(QStringLiteral("connected")).toBool(); });
}

// A subscriber on the broker (Paho's asynchronous client): the arrival time of
// each batch and the cycle its first tag carries.
class BatchSubscriber
{
public:
    ~BatchSubscriber()
    {
        if (client) {
            MQTTAsync_disconnectOptions options = MQTTAsync_disconnectOptions_initializer;
            MQTTAsync_disconnect(client, &options);
            MqttTest::waitUntil([this] { return !MQTTAsync_isConnected(client); }, 3000);
            MQTTAsync_destroy(&client);
        }
    }

    bool start(int port, const QByteArray &topic)
    {
        m_topic = topic;
        const QByteArray address = "tcp://127.0.0.1:" + QByteArray::number(port);
        if (MQTTAsync_create(&client, address.constData(), "bench-subscriber", MQTTCLIENT_PERSISTENCE_NONE, nullptr)
            != MQTTASYNC_SUCCESS)
            return false;
        MQTTAsync_setCallbacks(client, this, nullptr, &BatchSubscriber::arrived, nullptr);
        MQTTAsync_connectOptions options = MQTTAsync_connectOptions_initializer;
        options.cleansession = 1;
        options.context = this;
        options.onSuccess = [](void *context, MQTTAsync_successData *) {
            auto *self = static_cast<BatchSubscriber *>(context);
            MQTTAsync_responseOptions sub = MQTTAsync_responseOptions_initializer;
            sub.context = self;
            sub.onSuccess = [](void *c, MQTTAsync_successData *) { static_cast<BatchSubscriber *>(c)->subscribed = true; };
            MQTTAsync_subscribe(self->client, self->m_topic.constData(), 0, &sub);
        };
        if (MQTTAsync_connect(client, &options) != MQTTASYNC_SUCCESS)
            return false;
        return MqttTest::waitUntil([this] { return subscribed.load(); }, 15000);
    }

    std::mutex mutex;
    std::vector<std::pair<qint64, int>> arrivals;

private:
    static int arrived(void *context, char *topicName, int, MQTTAsync_message *message)
    {
        const qint64 at = nowNs();
        auto *self = static_cast<BatchSubscriber *>(context);
        const QJsonObject batch = QJsonDocument::fromJson(QByteArray(static_cast<const char *>(message->payload), message->payloadlen)).object();
        const QJsonObject first = batch.value(QStringLiteral("tags")).toObject().value(variableName(0)).toObject();
        if (first.contains(QStringLiteral("v"))) {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->arrivals.emplace_back(at, first.value(QStringLiteral("v")).toInt());
        }
        MQTTAsync_freeMessage(&message);
        MQTTAsync_free(topicName);
        return 1;
    }

    MQTTAsync client = nullptr;
    QByteArray m_topic;
    std::atomic<bool> subscribed{false};
};

// Starts the broker on a free port; false, with the benchmark skipped and told why, when it cannot.
bool startBenchBroker(benchmark::State &state, MqttTest::MosquittoBroker &broker)
{
    const QString missing = MqttTest::MosquittoBroker::missing();
    if (!missing.isEmpty()) {
        state.SkipWithError(missing.toUtf8().constData());
        return false;
    }
    if (!broker.start(false)) {
        state.SkipWithError("mosquitto did not start");
        return false;
    }
    return true;
}

void BM_MqttBusToSubscriberLatency(benchmark::State &state)
{
    MqttTest::MosquittoBroker broker;
    if (!startBenchBroker(state, broker))
        return;
    BatchSubscriber subscriber;
    if (!subscriber.start(broker.port, "hmi/bench/tags")) {
        state.SkipWithError("the subscriber did not subscribe");
        return;
    }
    Hmi::TagBus bus;
    Hmi::MqttClient client;
    if (!startBenchClient(client, broker.port, QStringLiteral("bench"), kMqttTags, variableName, kMqttPeriodMs, false, bus)) {
        state.SkipWithError("the MQTT client did not connect");
        return;
    }
    std::vector<qint64> published(kMqttCycles + 1, 0);
    for (auto _ : state) {
        for (int cycle = 1; cycle <= kMqttCycles; ++cycle) {
            QMap<QString, QVariant> batch;
            for (int i = 0; i < kMqttTags; ++i)
                batch.insert(variableName(i), cycle);
            published[cycle] = nowNs();
            bus.publish(batch);
            std::this_thread::sleep_for(std::chrono::milliseconds(kMqttPeriodMs));
        }
        MqttTest::waitUntil([&] {
            std::lock_guard<std::mutex> lock(subscriber.mutex);
            return !subscriber.arrivals.empty() && subscriber.arrivals.back().second == kMqttCycles;
        }, 10000);
    }
    client.stop();
    std::vector<double> latencies;
    {
        std::lock_guard<std::mutex> lock(subscriber.mutex);
        for (const auto &arrival : subscriber.arrivals) {
            if (arrival.second >= 1 && arrival.second <= kMqttCycles)
                latencies.push_back(double(arrival.first - published[arrival.second]) / 1e6);
        }
    }
    state.counters["batches"] = double(latencies.size());
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p95_ms"] = percentile(latencies, 0.95);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
}
BENCHMARK(BM_MqttBusToSubscriberLatency)->Unit(benchmark::kMillisecond)->Iterations(1);

// CPU seconds of this process (self), of this thread, or of the children already waited for.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A mosquitto_sub in its own process writing "topic payload" lines to a file, so that
// counting costs this process nothing.
class CountingSubscriber
{
public:
    ~CountingSubscriber()
    {
        process.kill();
        process.waitForFinished(3000);
    }

    bool start(int port, const QString &filter)
    {
        process.setStandardOutputFile(dir.filePath(QStringLiteral("lines")));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("stdbuf"), {"-oL", "mosquitto_sub", "-h", "127.0.0.1", "-p", QString::number(port),
                                                 "-t", filter, "-v", "-d"});
        return process.waitForStarted(5000) && MqttTest::waitUntil([this] { return text().contains("received SUBACK"); });
    }

    QByteArray text() const
    {
        QFile file(dir.filePath(QStringLiteral("lines")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The distinct (topic, value) pairs whose value is a cycle in [1, cycles].
    int delivered(int cycles) const
    {
        std::set<std::pair<QByteArray, int>> seen;
        for (const QByteArray &line : text().split('\n')) {
            const int space = line.indexOf(' ');
            if (space <= 0 || line.startsWith("Client "))
                continue;
            const int v = QJsonDocument::fromJson(line.mid(space + 1)).object().value(QStringLiteral("v")).toInt();
            if (v >= 1 && v <= cycles)
                seen.emplace(line.left(space), v);
        }
        return int(seen.size());
    }

private:
    QTemporaryDir dir;
    QProcess process;
};


// Waits until the subscriber holds the expected count, at most boundMs.
int waitForDelivery(const CountingSubscriber &subscriber, int cycles, int expected, int boundMs)
{
    int delivered = 0;
    MqttTest::waitUntil([&] { return (delivered = subscriber.delivered(cycles)) >= expected; }, boundMs);
    return delivered;
}

// Paho C's sample publisher sending the given payload lines to one topic: its CPU per delivered message.
double pahoSamplePublisherCpuPerMessage(int port, const QByteArray &lines, int expected, int *delivered)
{
    CountingSubscriber subscriber;
    if (!subscriber.start(port, QStringLiteral("hmi/peer/#")))
        return 0.0;
    QProcess publisher;
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    publisher.start(QStringLiteral("paho_cs_pub"), {"-h", "127.0.0.1", "-p", QString::number(port), "-t",
                                                    "hmi/peer/tag", "-q", "0", "--quiet", "--maxdatalen", "200"});
    if (!publisher.waitForStarted(5000))
        return 0.0;
    publisher.write(lines);
    publisher.closeWriteChannel();
    publisher.waitForFinished(60000);
    const double cpu = cpuSeconds(RUSAGE_CHILDREN) - before;
    // One topic: the count of messages whose value is a cycle stands for the pairs.
    *delivered = 0;
    MqttTest::waitUntil([&] {
        *delivered = 0;
        for (const QByteArray &line : subscriber.text().split('\n'))
            if (line.startsWith("hmi/peer/tag "))
                ++*delivered;
        return *delivered >= expected;
    }, 10000);
    return *delivered > 0 ? cpu / *delivered : 0.0;
}

void BM_MqttPerTagDelivery(benchmark::State &state)
{
    const QString missing = MqttTest::MosquittoBroker::missing();
    if (!missing.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("paho_cs_pub")).isEmpty()) {
        state.SkipWithError(missing.isEmpty() ? "paho_cs_pub is not installed (scripts/install-deps.sh)"
                                              : missing.toUtf8().constData());
        return;
    }
    MqttTest::MosquittoBroker broker;
    if (!broker.start(false)) {
        state.SkipWithError("mosquitto did not start");
        return;
    }
    const int expected = kPerTagTags * kPerTagSeconds;
    double cpuPerMessage = 0.0, peerCpuPerMessage = 0.0;
    int delivered = 0, peerDelivered = 0, errors = 0;
    for (auto _ : state) {
        CountingSubscriber subscriber;
        if (!subscriber.start(broker.port, QStringLiteral("hmi/b5k/tag/#"))) {
            state.SkipWithError("the subscriber did not subscribe");
            return;
        }
        Hmi::TagBus bus;
        Hmi::MqttClient client;
        if (!startBenchClient(client, broker.port, QStringLiteral("b5k"), kPerTagTags, perTagName, 100, true, bus)) {
            state.SkipWithError("the MQTT client did not connect");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // The client's CPU: the process's without this thread, which changes the tags and counts.
        const double before = cpuSeconds(RUSAGE_SELF) - cpuSeconds(RUSAGE_THREAD);
        for (int cycle = 1; cycle <= kPerTagSeconds; ++cycle) {
            QMap<QString, QVariant> batch;
            for (int i = 0; i < kPerTagTags; ++i)
                batch.insert(perTagName(i), cycle);
            bus.publish(batch);
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
        delivered = waitForDelivery(subscriber, kPerTagSeconds, expected, 10000);
        cpuPerMessage = (cpuSeconds(RUSAGE_SELF) - cpuSeconds(RUSAGE_THREAD) - before) / qMax(1, delivered);
        errors = client.statusJson().value(QStringLiteral("errors")).toInt();
        client.stop();

        QByteArray lines;
        for (int cycle = 1; cycle <= kPerTagSeconds; ++cycle)
            for (int i = 0; i < kPerTagTags; ++i)
                lines += Hmi::MqttPayloadBuilder::tagMessage(1767000000000 + cycle, {perTagName(i), cycle, {}, true, double(cycle)})
                         + '\n';
        peerCpuPerMessage = pahoSamplePublisherCpuPerMessage(broker.port, lines, expected, &peerDelivered);
    }
    state.counters["expected"] = expected;
    state.counters["delivered"] = delivered;
    state.counters["status_errors"] = errors;
    state.counters["cpu_us_per_msg"] = cpuPerMessage * 1e6;
    state.counters["peer_delivered"] = peerDelivered;
    state.counters["peer_cpu_us_per_msg"] = peerCpuPerMessage * 1e6;
    state.counters["cpu_ratio"] = peerCpuPerMessage > 0 ? cpuPerMessage / peerCpuPerMessage : 0.0;
}
BENCHMARK(BM_MqttPerTagDelivery)->Unit(benchmark::kMillisecond)->Iterations(1);

// The command path: rounds of kCommandRound write commands at QoS 1 from one mosquitto_pub each, carried out at once
// and answered at QoS 1; the time from a round's publishing to its last answer at a mosquitto_sub, and this
// process's CPU per answered command.
constexpr int kCommandRound = 50;
constexpr int kCommandRounds = 40;

void BM_MqttCommandAnswers(benchmark::State &state)
{
    MqttTest::MosquittoBroker broker;
    if (!startBenchBroker(state, broker))
        return;
    CountingSubscriber subscriber;
    if (!subscriber.start(broker.port, QStringLiteral("hmi/cmdbench/cmd/result"))) {
        state.SkipWithError("the subscriber did not subscribe");
        return;
    }
    Hmi::MqttClientConfig config;
    config.enabled = config.active = true;
    config.host = QStringLiteral("127.0.0.1");
    config.port = broker.port;
    config.clientId = QStringLiteral("panel-cmdbench");
    config.topicPrefix = QStringLiteral("hmi/cmdbench");
    config.qos = 1;
    config.commandsEnabled = true;
    config.allowLevel = 3;
    config.tags.append({QStringLiteral("T1"), true});
    Hmi::ServiceHooks hooks;
    hooks.requestWrite = [](const Hmi::ExternalWriteRequest &, QString *) { return 0; };
    Hmi::MqttClient client;
    client.start(config, hooks);
    if (!MqttTest::waitUntil([&] { return client.statusJson().value(QStringLiteral("connected")).toBool(); })) {
        state.SkipWithError("the MQTT client did not connect");
        return;
    }
    const auto answered = [&] { return int(subscriber.text().count("\"ok\":true")); };
    std::vector<double> roundMs;
    double cpu = 0;
    for (auto _ : state) {
        for (int round = 0; round < kCommandRounds; ++round) {
            const double before = cpuSeconds(RUSAGE_SELF);
            const qint64 start = nowNs();
            broker.publishWrites(QStringLiteral("hmi/cmdbench"), "r" + QByteArray::number(round) + "-", kCommandRound);
            MqttTest::waitUntil([&] { return answered() >= (round + 1) * kCommandRound; }, 10000);
            roundMs.push_back(double(nowNs() - start) / 1e6);
            cpu += cpuSeconds(RUSAGE_SELF) - before;
        }
    }
    const int answers = answered();
    client.stop();
    state.counters["answered"] = answers;
    state.counters["round_p50_ms"] = percentile(roundMs, 0.50);
    state.counters["round_p95_ms"] = percentile(roundMs, 0.95);
    state.counters["cpu_us_per_command"] = answers > 0 ? cpu / answers * 1e6 : 0.0;
}
BENCHMARK(BM_MqttCommandAnswers)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
