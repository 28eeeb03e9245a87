// Web gateway latency under load: a screen of 5,000, 10,000 or 20,000 tags all in view of
// 10 WebSocket clients, each a node process of its own that parses every message as a
// browser tab does; every 100 ms 100 of the tags change, or all of them (published on the
// engine thread as a provider does). Measured: the latency from the publish to the patch
// that carries the value at each client (p50, p95), the cycles a client never saw, and
// the runtime's CPU (engine thread plus the gateway's GUI thread) per changed tag, and the snapshot
// requests the gateway made of the engine per cycle (displays that catch up together share one). In the
// same run, alternating rounds, the floor: a plain npm "ws" server in a process of its own
// sending the gateway's own messages of that round byte for byte at the same period to as
// many clients of the same kind. Reported: the ratios of the p95 and p50 to the floor's.
// Beside that, the same ten clients in phases that alternate without and with an eleventh that did
// the handshake and reads nothing (a plain socket with a small receive buffer), each phase with it
// lasting until the runtime cut it: the ten's latencies, the growth of the runtime's resident memory
// in each phase over what it kept after a first round, and the cuts the runtime logged. And in rounds
// that alternate without and with an eleventh that reads 150 kB a second (a process of its own on a
// plain socket): the ten's latencies and the age of the state the slow one shows, from the publish to
// its arrival there. Last, a screen of 26,000 labels served to the ten. The largest cases run with --largest.
#include "BenchStats.h"
#include "CoreBenchMain.h"
#include "LargestSizes.h"
#include "ResidentBytes.h"

#include <palisade/engine/Engine.h>
#include <palisade/entry/DataThread.h>
#include <palisade/gateway/NetGateway.h>
#include <palisade/shell/RuntimeConfig.h>
#include <palisade/tagbus/TagBus.h>
#include <palisade/tests/SilentWsPeer.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kClients = 10;
constexpr int kPeriodMs = 100;
// Cycles per round; GATEWAY_BENCH_CYCLES lengthens a round for a profile.
const int kCycles = qEnvironmentVariableIntValue("GATEWAY_BENCH_CYCLES") > 0 ? qEnvironmentVariableIntValue("GATEWAY_BENCH_CYCLES") : 30;
constexpr int kRounds = 3;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

qint64 threadCpuNs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString tagId(int i)
{
    return QStringLiteral("HMI_T%1").arg(i, 5, 10, QLatin1Char('0'));
}

// A pack with one screen that shows every tag, each label in the style given, and a probe element
// whose tag is published in the same batch.
bool writeBenchPack(const QString &folder, int tagCount, const QJsonObject &style)
{
    QJsonArray tags{QJsonObject{{QStringLiteral("id"), QStringLiteral("HMI_Probe")}, {QStringLiteral("type"), QStringLiteral("DINT")},
                                {QStringLiteral("kind"), QStringLiteral("internal")}}};
    QJsonArray elements{QJsonObject{{QStringLiteral("id"), QStringLiteral("probe")}, {QStringLiteral("type"), QStringLiteral("Label")},
                                    {QStringLiteral("bindings"), QJsonArray{QJsonObject{{QStringLiteral("prop"), QStringLiteral("text")},
                                                                                        {QStringLiteral("var"), QStringLiteral("HMI_Probe")}}}}}};
    for (int i = 0; i < tagCount; ++i) {
        tags.append(QJsonObject{{QStringLiteral("id"), tagId(i)}, {QStringLiteral("type"), QStringLiteral("DINT")},
                                {QStringLiteral("kind"), QStringLiteral("internal")}});
        QJsonObject props = style;
        props.insert(QStringLiteral("x"), (i % 100) * 8);
        props.insert(QStringLiteral("y"), (i / 100) * 4);
        props.insert(QStringLiteral("w"), 8);
        props.insert(QStringLiteral("h"), 4);
        elements.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1").arg(i)}, {QStringLiteral("type"), QStringLiteral("Label")},
                                    {QStringLiteral("props"), props},
                                    {QStringLiteral("bindings"), QJsonArray{QJsonObject{{QStringLiteral("prop"), QStringLiteral("text")},
                                                                                        {QStringLiteral("var"), tagId(i)}}}}});
    }
    const QJsonObject index{{QStringLiteral("schemaVersion"), 1},
                            {QStringLiteral("screens"), QJsonArray{QJsonObject{{QStringLiteral("screenId"), QStringLiteral("Main")},
                                                                               {QStringLiteral("file"), QStringLiteral("screens/Main.json")}}}}};
    const QJsonObject screen{{QStringLiteral("screenId"), QStringLiteral("Main")}, {QStringLiteral("elements"), elements}};
    const QDir dir(folder);
    return writeFile(dir.filePath(QStringLiteral("index.json")), QJsonDocument(index).toJson(QJsonDocument::Compact))
           && writeFile(dir.filePath(QStringLiteral("screens/Main.json")), QJsonDocument(screen).toJson(QJsonDocument::Compact))
           && writeFile(dir.filePath(QStringLiteral("tags.json")), QJsonDocument(QJsonObject{{QStringLiteral("tags"), tags}}).toJson())
           && writeFile(dir.filePath(QStringLiteral("runtime.json")), "{}");
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Done>
bool waitUntil(Done done, int timeoutMs)
{
    QElapsedTimer wait;
    wait.start();
    while (!done()) {
        if (wait.elapsed() > timeoutMs)
            return false;
        spin(10);
    }
    return true;
}

QProcessEnvironment nodeEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(NPM_PEERS_DIR));
    return env;
}

// The clients of one round, each a node process of its own. They report only after the
// last cycle, so that reading them costs the process under test nothing while it serves.
class Clients
{
public:
    ~Clients()
    {
        for (auto &node : m_nodes) {
            node->kill();
            node->waitForFinished(3000);
        }
    }

    // The first client records what it receives for the floor when `recordFile` is given.
    bool open(quint16 port, const QString &recordFile)
    {
        m_seen.assign(kClients, {});
        for (int i = 0; i < kClients; ++i) {
            auto node = std::make_unique<QProcess>();
            node->setProcessEnvironment(nodeEnvironment());
            node->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QStringList args{QStringLiteral(WS_CLIENT_SCRIPT), QStringLiteral("ws://127.0.0.1:%1").arg(port), QString::number(kCycles)};
            if (i == 0 && !recordFile.isEmpty())
                args.append(recordFile);
            QProcess *process = node.get();
            QObject::connect(process, &QProcess::readyReadStandardOutput, [this, process, i]() { readLines(process, i); });
            node->start(QStringLiteral("node"), args);
            if (!node->waitForStarted(5000))
                return false;
            m_nodes.push_back(std::move(node));
        }
        return true;
    }

    bool allReady() const { return m_ready == kClients; }
    bool allDone() const { return m_done == kClients; }
    // Per client, the cycles it saw with their arrival on the steady clock.
    const std::vector<std::vector<std::pair<int, qint64>>> &seen() const { return m_seen; }
    // What the first client received after its greeting, and its greeting.
    qint64 bytes() const { return m_bytes; }
    qint64 greetingBytes() const { return m_greetingBytes; }

private:
    void readLines(QProcess *node, int client)
    {
        while (node->canReadLine()) {
            const QList<QByteArray> words = node->readLine().trimmed().split(' ');
            if (words.value(0) == "ready")
                ++m_ready;
            else if (words.value(0) == "done")
                ++m_done;
            else if (words.value(0) == "bytes" && client == 0)
                m_bytes = words.value(1).toLongLong();
            else if (words.value(0) == "greeting" && client == 0)
                m_greetingBytes = words.value(1).toLongLong();
            else if (words.value(0) == "seen" && words.size() == 3)
                m_seen[client].emplace_back(words.at(1).toInt(), words.at(2).toLongLong());
        }
    }

    std::vector<std::unique_ptr<QProcess>> m_nodes;
    std::vector<std::vector<std::pair<int, qint64>>> m_seen;
    int m_ready = 0;
    int m_done = 0;
    qint64 m_bytes = 0;
    qint64 m_greetingBytes = 0;
};

struct Round
{
    std::vector<double> latenciesMs;
    // Cycles of 1..kCycles that a client never saw, summed over the clients.
    int skipped = 0;
    qint64 bytes = 0;
    qint64 greetingBytes = 0;
    double cpuNs = 0;
    // The snapshot requests the gateway made of the engine, each a build of the view at least.
    int snapshotBatches = 0;
    int snapshotChannels = 0;
    bool ok = false;
    // When each cycle was published (0 where it was not).
    std::vector<qint64> sentNs;
};

// Latencies against the time each cycle was sent (0 where it was not).
void collect(const Clients &clients, const std::vector<qint64> &sentNs, Round *round)
{
    for (const auto &client : clients.seen()) {
        int seen = 0;
        for (const auto &entry : client) {
            if (entry.first < 1 || entry.first > kCycles || sentNs[size_t(entry.first)] <= 0)
                continue;
            ++seen;
            round->latenciesMs.push_back(double(entry.second - sentNs[size_t(entry.first)]) / 1e6);
        }
        round->skipped += kCycles - seen;
    }
    round->bytes = clients.bytes();
    round->greetingBytes = clients.greetingBytes();
    round->sentNs = sentNs;
}

struct Runtime
{
    Hmi::Engine *engine = nullptr;
    Hmi::NetGateway *gateway = nullptr;
    clockid_t engineClock{};
    clockid_t guiClock{};
};

Round gatewayRound(const Runtime &runtime, int tags, int changed, const QString &recordFile)
{
    Round round;
    Clients clients;
    if (!clients.open(runtime.gateway->wsPort(), recordFile) || !waitUntil([&]() { return clients.allReady(); }, 60000))
        return round;
    std::vector<std::atomic<qint64>> published(kCycles + 2);
    const QMetaObject::Connection batches = QObject::connect(runtime.gateway, &Hmi::NetGateway::viewSnapshotsRequested,
                                                             [&round](const QStringList &channels) {
                                                                 ++round.snapshotBatches;
                                                                 round.snapshotChannels += channels.size();
                                                             });
    const qint64 cpu0 = threadCpuNs(runtime.engineClock) + threadCpuNs(runtime.guiClock);
    int cycle = 0;
    QTimer provider;
    provider.setTimerType(Qt::PreciseTimer);
    Hmi::Engine *engine = runtime.engine;
    QObject::connect(&provider, &QTimer::timeout, [&]() {
        if (++cycle > kCycles) {
            provider.stop();
            return;
        }
        const int value = cycle;
        QMetaObject::invokeMethod(engine, [engine, value, tags, changed, &published]() {
            QMap<QString, QVariant> batch;
            for (int i = 0; i < changed; ++i)
                batch.insert(tagId(i * (tags / changed)), value);
            batch.insert(QStringLiteral("HMI_Probe"), value);
            published[size_t(value)].store(nowNs());
            engine->tagBus().publish(batch);
        });
    });
    provider.start(kPeriodMs);
    // An overloaded gateway skips cycles (a newer value replaces one not yet sent); the last always comes.
    round.ok = waitUntil([&]() { return cycle > kCycles && clients.allDone(); }, 60000 + 2 * kCycles * kPeriodMs);
    round.cpuNs = double(threadCpuNs(runtime.engineClock) + threadCpuNs(runtime.guiClock) - cpu0);
    QObject::disconnect(batches);
    std::vector<qint64> sent(published.size());
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = published[i].load();
    collect(clients, sent, &round);
    return round;
}

Round floorRound(const QString &recordFile)
{
    Round round;
    QProcess floor;
    floor.setProcessEnvironment(nodeEnvironment());
    floor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    quint16 port = 0;
    bool done = false;
    std::vector<qint64> sent(kCycles + 2, 0);
    QObject::connect(&floor, &QProcess::readyReadStandardOutput, [&]() {
        while (floor.canReadLine()) {
            const QList<QByteArray> words = floor.readLine().trimmed().split(' ');
            if (words.value(0) == "port")
                port = quint16(words.value(1).toUInt());
            else if (words.value(0) == "done")
                done = true;
            else if (words.value(0) == "sent" && words.size() == 3 && words.at(1).toInt() >= 0 && words.at(1).toInt() <= kCycles)
                sent[size_t(words.at(1).toInt())] = words.at(2).toLongLong();
        }
    });
    floor.start(QStringLiteral("node"), {QStringLiteral(WS_FLOOR_SCRIPT), recordFile, QString::number(kClients),
                                          QString::number(kPeriodMs), QString::number(kCycles)});
    if (!floor.waitForStarted(5000) || !waitUntil([&]() { return port != 0; }, 10000))
        return round;
    {
        Clients clients;
        if (!clients.open(port, QString()) || !waitUntil([&]() { return clients.allReady(); }, 60000))
            return round;
        floor.write("go\n");
        round.ok = waitUntil([&]() { return done && clients.allDone(); }, 60000 + 2 * kCycles * kPeriodMs);
        collect(clients, sent, &round);
    }
    floor.kill();
    floor.waitForFinished(3000);
    return round;
}

// The most resident memory seen while it runs, sampled on this thread's event loop, over a baseline.
class ResidentPeak
{
public:
    explicit ResidentPeak(long baseline) : m_start(baseline), m_peak(residentBytes())
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { m_peak = std::max(m_peak, residentBytes()); });
        m_timer.start(50);
    }
    double growthMb() const { return double(std::max(m_peak, residentBytes()) - m_start) / (1024.0 * 1024.0); }

private:
    QTimer m_timer;
    long m_start = 0;
    long m_peak = 0;
};

int rounds()
{
    const int n = qEnvironmentVariableIntValue("GATEWAY_BENCH_ROUNDS");
    return n > 0 ? n : kRounds;
}

// The runtime of a benchmark: the engine on its data thread with the bench pack, and the gateway.
class BenchRuntime
{
public:
    ~BenchRuntime()
    {
        if (m_gateway)
            m_gateway->stop();
        m_gateway.reset();
        m_data.stop();
    }
    QString start(int tags, const QJsonObject &labelStyle = QJsonObject())
    {
        const QString pack = m_box.filePath(QStringLiteral("pack"));
        const QString web = m_box.filePath(QStringLiteral("web"));
        if (!writeBenchPack(pack, tags, labelStyle) || !writeFile(web + QStringLiteral("/index.html"), "<html></html>"))
            return QStringLiteral("cannot write the bench pack");
        // The runtime's log, where its closes of clients are counted.
        qputenv("HMI_LOG", QFile::encodeName(m_box.filePath(QStringLiteral("palisade.log"))));
        Hmi::RuntimeConfig config;
        Hmi::loadRuntimeJson(&config, QDir(pack).filePath(QStringLiteral("runtime.json")));
        config.httpPort = 0;
        config.wsPort = 0;
        QString error;
        if (!m_data.start(config, pack, QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res"), &error))
            return error;
        runtime.engine = m_data.engine();
        m_gateway = std::make_unique<Hmi::NetGateway>(runtime.engine, web, config);
        runtime.gateway = m_gateway.get();
        if (!m_gateway->start(&error))
            return error;
        QMetaObject::invokeMethod(runtime.engine, [this]() { pthread_getcpuclockid(pthread_self(), &runtime.engineClock); },
                                  Qt::BlockingQueuedConnection);
        pthread_getcpuclockid(pthread_self(), &runtime.guiClock);
        return QString();
    }
    QString scratch(const QString &name) const { return m_box.filePath(name); }
    // The runtime's log lines so far that hold the text.
    int logged(const QString &text) const
    {
        int count = 0;
        for (const QString &name : {QStringLiteral("palisade.log.1"), QStringLiteral("palisade.log")}) {
            QFile file(m_box.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QTextStream lines(&file);
            while (!lines.atEnd())
                count += lines.readLine().contains(text) ? 1 : 0;
        }
        return count;
    }

    Runtime runtime;

private:
    QTemporaryDir m_box;
    Hmi::DataThread m_data;
    std::unique_ptr<Hmi::NetGateway> m_gateway;
};

void BM_GatewayAgainstFloor(benchmark::State &state)
{
    const int tags = int(state.range(0));
    const int changed = int(state.range(1));
    BenchRuntime bench;
    const QString error = bench.start(tags);
    if (!error.isEmpty()) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    const Runtime &runtime = bench.runtime;
    const QString record = bench.scratch(QStringLiteral("sent.txt"));

    std::vector<double> ratio95, ratio50, gateway95, floor95, cpuPerChange, bytesPerChange, batchesPerCycle;
    int skipped = 0;
    int floorSkipped = 0;
    int roundsSkipping = 0;
    for (auto _ : state) {
        for (int r = 0; r < rounds(); ++r) {
            const Round g = gatewayRound(runtime, tags, changed, record);
            const Round f = g.ok ? floorRound(record) : Round();
            if (!g.ok || !f.ok || g.latenciesMs.empty() || f.latenciesMs.empty()) {
                state.SkipWithError(g.ok ? "the floor's round did not finish" : "the gateway's round did not finish");
                break;
            }
            const double g95 = percentile(g.latenciesMs, 0.95);
            const double f95 = percentile(f.latenciesMs, 0.95);
            const double g50 = percentile(g.latenciesMs, 0.50);
            const double f50 = percentile(f.latenciesMs, 0.50);
            ratio95.push_back(g95 / f95);
            ratio50.push_back(g50 / f50);
            gateway95.push_back(g95);
            floor95.push_back(f95);
            cpuPerChange.push_back(g.cpuNs / 1e3 / (double(kCycles) * changed));
            bytesPerChange.push_back(double(g.bytes) / (double(kCycles) * changed));
            batchesPerCycle.push_back(double(g.snapshotBatches) / kCycles);
            skipped += g.skipped;
            floorSkipped += f.skipped;
            roundsSkipping += g.skipped > 0 ? 1 : 0;
            fprintf(stderr, "round %d tags=%d changed=%d: gateway p50 %.1f p95 %.1f ms, floor p50 %.1f p95 %.1f ms, "
                            "p95 ratio %.2f, p50 ratio %.2f, skipped %d (floor %d), %.0f B after greeting, "
                            "%d snapshot requests of %d channels\n",
                    r + 1, tags, changed, g50, g95, f50, f95, g95 / f95, g50 / f50, g.skipped, f.skipped, double(g.bytes),
                    g.snapshotBatches, g.snapshotChannels);
        }
    }
    if (!ratio95.empty()) {
        state.counters["p95_ratio_min"] = *std::min_element(ratio95.begin(), ratio95.end());
        state.counters["p95_ratio_med"] = percentile(ratio95, 0.5);
        state.counters["p95_ratio_max"] = *std::max_element(ratio95.begin(), ratio95.end());
        state.counters["p50_ratio_med"] = percentile(ratio50, 0.5);
        state.counters["p95_ms"] = percentile(gateway95, 0.5);
        state.counters["floor_p95_ms"] = percentile(floor95, 0.5);
        state.counters["runtime_cpu_us_per_change"] = percentile(cpuPerChange, 0.5);
        state.counters["B_per_change"] = percentile(bytesPerChange, 0.5);
        state.counters["snapshot_batches_per_cycle"] = percentile(batchesPerCycle, 0.5);
        state.counters["skipped_cycles"] = skipped;
        state.counters["floor_skipped_cycles"] = floorSkipped;
        state.counters["rounds_skipping"] = roundsSkipping;
    }
}

// The ten's round latencies of one phase.
struct Phase
{
    std::vector<double> p95, p50;
    double growthMb = 0;
};

void noteRound(Phase *phase, const Round &round)
{
    phase->p95.push_back(percentile(round.latenciesMs, 0.95));
    phase->p50.push_back(percentile(round.latenciesMs, 0.50));
}

// One counted round of the readers, noted in phase; false, with the benchmark skipped, when it did not finish.
bool countedRound(benchmark::State &state, const Runtime &runtime, int tags, int changed, Phase *phase, Round *round)
{
    *round = gatewayRound(runtime, tags, changed, QString());
    if (!round->ok || round->latenciesMs.empty()) {
        state.SkipWithError("a round did not finish");
        return false;
    }
    noteRound(phase, *round);
    return true;
}

void phaseCounters(benchmark::State &state, const Phase &without, const Phase &with)
{
    state.counters["p95_ms_without"] = percentile(without.p95, 0.5);
    state.counters["p95_ms_with"] = percentile(with.p95, 0.5);
    state.counters["p50_ms_without"] = percentile(without.p50, 0.5);
    state.counters["p50_ms_with"] = percentile(with.p50, 0.5);
}

void BM_GatewayBesideAStalledClient(benchmark::State &state)
{
    const int tags = int(state.range(0));
    const int changed = int(state.range(1));
    BenchRuntime bench;
    const QString error = bench.start(tags);
    if (!error.isEmpty()) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    const Runtime &runtime = bench.runtime;
    Phase phases[2];
    int silentOpened = 0;
    int silentClosed = 0;
    for (auto _ : state) {
        // A first round that is not counted: the memory the runtime keeps once it served the view.
        if (!gatewayRound(runtime, tags, changed, QString()).ok) {
            state.SkipWithError("a round did not finish");
            return;
        }
        const long baseline = residentBytes();
        // The phases alternate, each over the same baseline, so that neither reuses what the other freed.
        for (int r = 0; r < 2 * rounds(); ++r) {
            const int with = r % 2;
            Phase &phase = phases[with];
            SilentWsPeer silent;
            if (with) {
                if (!silent.open(runtime.gateway->wsPort())) {
                    state.SkipWithError("the silent client could not connect");
                    return;
                }
                ++silentOpened;
            }
            ResidentPeak peak(baseline);
            // With the silent client, rounds go on while it is open: until the runtime cut it (its stall
            // limit is 15 s), a dozen rounds at most. Its close is seen by the gateway's count, not by the
            // log, which folds a second close of its address into a summary.
            for (int n = 0; n < (with ? 12 : 1); ++n) {
                // The clients of the round before are gone: one address holds only so many connections.
                waitUntil([&]() { return runtime.gateway->openWsConnections() <= with; }, 10000);
                if (with && runtime.gateway->openWsConnections() == 0) {
                    ++silentClosed;
                    break;
                }
                Round round;
                if (!countedRound(state, runtime, tags, changed, &phase, &round))
                    return;
                fprintf(stderr, "%s, round %d tags=%d changed=%d: p50 %.1f p95 %.1f ms, skipped %d, memory +%.1f MB\n",
                        with ? "with a silent client" : "without", n + 1, tags, changed, phase.p50.back(), phase.p95.back(),
                        round.skipped, peak.growthMb());
            }
            phase.growthMb = std::max(phase.growthMb, peak.growthMb());
        }
    }
    if (!phases[1].p95.empty()) {
        phaseCounters(state, phases[0], phases[1]);
        state.counters["rss_growth_mb_without"] = phases[0].growthMb;
        state.counters["rss_growth_mb_with"] = phases[1].growthMb;
        state.counters["silent_opened"] = silentOpened;
        state.counters["silent_closed"] = silentClosed;
    }
}

// The peers of the admission table beside the readers (palisade/tests/data/crowd_peer.py): requests and
// handshakes sent in part at the HTTP and WebSocket ports, and displays that send an input every 100 ms.
class Crowd
{
public:
    ~Crowd()
    {
        for (auto &process : m_processes) {
            process->closeWriteChannel();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(3000);
        }
    }
    bool open(quint16 httpPort, quint16 wsPort)
    {
        const struct
        {
            quint16 port;
            const char *kind;
            int count;
        } members[] = {{httpPort, "half-http", 16}, {wsPort, "half-ws", 16}, {wsPort, "polling", 4}};
        for (const auto &member : members) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QStringLiteral("/usr/bin/python3"),
                           {QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/tests/data/crowd_peer.py"), QString::number(member.port),
                            QLatin1String(member.kind), QString::number(member.count),
                            QStringLiteral("127.0.0.2,127.0.0.3,127.0.0.4,127.0.0.5")});
            QProcess *started = process.get();
            m_processes.push_back(std::move(process));
            if (!started->waitForStarted(5000)
                || !waitUntil([started]() { return started->canReadLine() || started->state() == QProcess::NotRunning; }, 60000)
                || !started->readLine().startsWith("held"))
                return false;
        }
        return true;
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Readers' latency with 10,000 tags changing, beside the admission table's peers and without them.
void BM_GatewayBesideTheTablesPeers(benchmark::State &state)
{
    const int tags = int(state.range(0));
    const int changed = int(state.range(1));
    BenchRuntime bench;
    const QString error = bench.start(tags);
    if (!error.isEmpty()) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    const Runtime &runtime = bench.runtime;
    Phase phases[2];
    for (auto _ : state) {
        for (int r = 0; r < 2 * rounds(); ++r) {
            const int with = r % 2;
            Crowd crowd;
            if (with && !crowd.open(runtime.gateway->httpPort(), runtime.gateway->wsPort())) {
                state.SkipWithError("the crowd could not take its places");
                return;
            }
            Round round;
            if (!countedRound(state, runtime, tags, changed, &phases[with], &round))
                return;
            fprintf(stderr, "%s, tags=%d changed=%d: p50 %.1f p95 %.1f ms, skipped %d\n",
                    with ? "beside the table's peers" : "without", tags, changed, phases[with].p50.back(),
                    phases[with].p95.back(), round.skipped);
        }
    }
    if (!phases[1].p95.empty())
        phaseCounters(state, phases[0], phases[1]);
}

// The display that reads slowly (gateway_slow_reader.py): the cycles it saw, each with its arrival.
class SlowReader
{
public:
    ~SlowReader()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    // receiveBuffer: the socket's receive buffer in bytes, 0 for the kernel's own, which on loopback
    // grows to hundreds of kilobytes.
    bool open(quint16 port, int bytesPerSecond, int receiveBuffer)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this]() {
            while (m_process.canReadLine()) {
                const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
                if (words.value(0) == "ready")
                    m_ready = true;
                else if (words.value(0) == "done" || words.value(0) == "closed") {
                    m_closed = words.value(0) == "closed";
                    m_done = true;
                }
                else if (words.value(0) == "seen" && words.size() == 3)
                    m_seen.emplace_back(words.at(1).toInt(), words.at(2).toLongLong());
            }
        });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(SLOW_READER_SCRIPT), QString::number(port),
                                                            QString::number(bytesPerSecond), QString::number(kCycles),
                                                            QString::number(receiveBuffer)});
        return m_process.waitForStarted(5000) && waitUntil([this]() { return m_ready || m_done; }, 60000) && m_ready;
    }
    // Lets it read on until it saw the last cycle, a while at most, then asks for its report.
    bool finish()
    {
        waitUntil([this]() { return m_done; }, 20000);
        m_process.closeWriteChannel();
        return waitUntil([this]() { return m_done; }, 10000) && !m_closed;
    }
    const std::vector<std::pair<int, qint64>> &seen() const { return m_seen; }

private:
    QProcess m_process;
    std::vector<std::pair<int, qint64>> m_seen;
    bool m_ready = false;
    bool m_done = false;
    bool m_closed = false;
};

void BM_GatewayBesideASlowReader(benchmark::State &state)
{
    const int tags = int(state.range(0));
    const int changed = int(state.range(1));
    const int receiveBuffer = int(state.range(2));
    const int readerBytesPerSecond = int(state.range(3));
    BenchRuntime bench;
    const QString error = bench.start(tags);
    if (!error.isEmpty()) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    const Runtime &runtime = bench.runtime;
    Phase phases[2];
    std::vector<double> ages;
    int seen = 0;
    int slowClosed = 0;
    for (auto _ : state) {
        for (int r = 0; r < 2 * rounds(); ++r) {
            const int with = r % 2;
            waitUntil([&]() { return runtime.gateway->openWsConnections() == 0; }, 10000);
            SlowReader slow;
            if (with && !slow.open(runtime.gateway->wsPort(), readerBytesPerSecond, receiveBuffer)) {
                state.SkipWithError("the slow reader could not connect");
                return;
            }
            Round round;
            if (!countedRound(state, runtime, tags, changed, &phases[with], &round))
                return;
            double roundAge = 0;
            if (with) {
                slowClosed += slow.finish() ? 0 : 1;
                for (const auto &entry : slow.seen()) {
                    if (entry.first < 1 || entry.first > kCycles || round.sentNs[size_t(entry.first)] <= 0)
                        continue;
                    ages.push_back(double(entry.second - round.sentNs[size_t(entry.first)]) / 1e6);
                    roundAge = std::max(roundAge, ages.back());
                    ++seen;
                }
            }
            fprintf(stderr, "%s, round %d tags=%d changed=%d: p50 %.1f p95 %.1f ms, skipped %d%s\n",
                    with ? "beside a slow reader" : "without", r / 2 + 1, tags, changed, phases[with].p50.back(),
                    phases[with].p95.back(), round.skipped,
                    with ? QStringLiteral(", the slow reader's oldest state %1 ms").arg(roundAge, 0, 'f', 0).toUtf8().constData() : "");
        }
    }
    if (!phases[1].p95.empty()) {
        phaseCounters(state, phases[0], phases[1]);
        state.counters["slow_age_p50_ms"] = percentile(ages, 0.5);
        state.counters["slow_age_p95_ms"] = percentile(ages, 0.95);
        state.counters["slow_age_max_ms"] = ages.empty() ? 0 : *std::max_element(ages.begin(), ages.end());
        state.counters["slow_states_seen"] = seen;
        state.counters["slow_closed"] = slowClosed + bench.logged(QStringLiteral("WS connection from 127.0.0.1 closed"));
    }
}

// A screen of as many styled labels as the pack has tags, served to the ten: its greeting's size, and
// the round's latencies once it was served.
void BM_GatewayLargeScreen(benchmark::State &state)
{
    const int tags = int(state.range(0));
    BenchRuntime bench;
    const QString error = bench.start(tags, QJsonObject{{QStringLiteral("background"), QStringLiteral("#1E293B")},
                                                        {QStringLiteral("color"), QStringLiteral("#F8FAFC")},
                                                        {QStringLiteral("fontSize"), 12}, {QStringLiteral("bold"), true}});
    if (!error.isEmpty()) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    Round round;
    for (auto _ : state)
        round = gatewayRound(bench.runtime, tags, 100, QString());
    if (!round.ok || round.latenciesMs.empty()) {
        state.SkipWithError("the screen was not served");
        return;
    }
    state.counters["greeting_mb"] = double(round.greetingBytes) / (1024.0 * 1024.0);
    state.counters["p95_ms"] = percentile(round.latenciesMs, 0.95);
    state.counters["skipped_cycles"] = round.skipped;
    state.counters["closed"] = bench.logged(QStringLiteral("WS connection from 127.0.0.1 closed"));
}

// The largest cases (20,000 tags, every tag changing, the network-sized buffer and the slowest reader, the screen
// of 26,000 labels) run with --largest.
BENCHMARK(BM_GatewayAgainstFloor)->Args({5000, 100})->Args({10000, 100})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GatewayBesideAStalledClient)->Args({10000, 100})->Unit(benchmark::kMillisecond)->Iterations(1);
// Patches of some 35 kB and 350 kB every 100 ms; the reader's own buffer as the kernel grows it on
// loopback, and as large as on a network; a reader of 150 kB/s and one of 50 kB/s.
BENCHMARK(BM_GatewayBesideASlowReader)
    ->Args({10000, 100, 0, 150 * 1000})
    ->Args({10000, 1000, 0, 150 * 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void registerLargestGateways()
{
    benchmark::RegisterBenchmark("BM_GatewayAgainstFloor", BM_GatewayAgainstFloor)
        ->Args({20000, 100})
        ->Args({10000, 10000})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_GatewayBesideAStalledClient", BM_GatewayBesideAStalledClient)
        ->Args({10000, 10000})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_GatewayBesideASlowReader", BM_GatewayBesideASlowReader)
        ->Args({10000, 100, 128 * 1024, 150 * 1000})
        ->Args({10000, 1000, 0, 50 * 1000})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_GatewayLargeScreen", BM_GatewayLargeScreen)
        ->Arg(26000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_GatewayBesideTheTablesPeers", BM_GatewayBesideTheTablesPeers)
        ->Args({10000, 10000})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

} // namespace

int main(int argc, char **argv)
{
    registerLargestSizesWhenAsked(argc, argv, registerLargestGateways);
    return runCoreBenchmarks(argc, argv);
}
