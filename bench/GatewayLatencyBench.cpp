// Web gateway latency under load: of 10,000 tags all in view of 10 WebSocket
// clients (npm "ws", in a node process) on one screen, every 100 ms all change, or 100 of them (published
// on the engine thread as a provider does). Measured: the latency from the publish to the patch
// that carries the value at each client (p50, p95, p99) and the runtime's CPU
// (engine thread plus the gateway's GUI thread, per wall second), and the
// engine's CPU time for one view of the screen after such a change. Target: p95
// at most 150 ms. Beside it, the baseline: a plain npm "ws" server
// broadcasting messages of the same size at the same rate to as many clients.
#include "BenchStats.h"
#include "CoreBenchMain.h"

#include <palisade/engine/Engine.h>
#include <palisade/entry/DataThread.h>
#include <palisade/gateway/NetGateway.h>
#include <palisade/shell/RuntimeConfig.h>
#include <palisade/tagbus/TagBus.h>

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
#include <QTimer>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <vector>

namespace {

constexpr int kTags = 10000;
constexpr int kClients = 10;
constexpr int kPeriodMs = 100;
constexpr int kCycles = 30;

// The mean size of a patch the runtime sent, by tags changed per cycle, for the baseline's messages.
std::map<int, qint64> g_patchBytes;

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

// A pack with one screen that shows every tag, and a probe element whose tag
// is published in the same batch.
bool writeBenchPack(const QString &folder)
{
    QJsonArray tags{QJsonObject{{QStringLiteral("id"), QStringLiteral("HMI_Probe")}, {QStringLiteral("type"), QStringLiteral("DINT")},
                                {QStringLiteral("kind"), QStringLiteral("internal")}}};
    QJsonArray elements{QJsonObject{{QStringLiteral("id"), QStringLiteral("probe")}, {QStringLiteral("type"), QStringLiteral("Label")},
                                    {QStringLiteral("bindings"), QJsonArray{QJsonObject{{QStringLiteral("prop"), QStringLiteral("text")},
                                                                                        {QStringLiteral("var"), QStringLiteral("HMI_Probe")}}}}}};
    for (int i = 0; i < kTags; ++i) {
        tags.append(QJsonObject{{QStringLiteral("id"), tagId(i)}, {QStringLiteral("type"), QStringLiteral("DINT")},
                                {QStringLiteral("kind"), QStringLiteral("internal")}});
        elements.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1").arg(i)}, {QStringLiteral("type"), QStringLiteral("Label")},
                                    {QStringLiteral("props"), QJsonObject{{QStringLiteral("x"), (i % 100) * 8}, {QStringLiteral("y"), (i / 100) * 4},
                                                                          {QStringLiteral("w"), 8}, {QStringLiteral("h"), 4}}},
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

// The clients: npm "ws" clients in a node process of their own, the same
// client as the baseline's, so that their reading costs the runtime nothing.
// They report when a newer probe value reached one of them, with its arrival
// on the same monotonic clock.
class Clients
{
public:
    explicit Clients(const std::vector<std::atomic<qint64>> *published) : m_published(published)
    {
        m_lastCycle.assign(kClients, 0);
        QObject::connect(&m_node, &QProcess::readyReadStandardOutput, [this]() { readLines(); });
    }
    ~Clients()
    {
        m_node.kill();
        m_node.waitForFinished(3000);
    }

    bool open(quint16 port)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(NPM_PEERS_DIR));
        m_node.setProcessEnvironment(env);
        m_node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_node.start(QStringLiteral("node"), {QStringLiteral(WS_CLIENTS_SCRIPT), QStringLiteral("ws://127.0.0.1:%1").arg(port),
                                               QString::number(kClients)});
        return m_node.waitForStarted(5000);
    }

    bool ready() const { return m_ready; }
    int lowestCycle() const { return *std::min_element(m_lastCycle.begin(), m_lastCycle.end()); }

    std::vector<double> latenciesMs;
    qint64 patches = 0;
    qint64 patchBytes = 0;

private:
    void readLines()
    {
        while (m_node.canReadLine()) {
            const QList<QByteArray> words = m_node.readLine().trimmed().split(' ');
            if (words.value(0) == "ready") {
                m_ready = true;
            } else if (words.value(0) == "bytes") {
                ++patches;
                patchBytes += words.value(1).toLongLong();
            } else if (words.size() == 3) {
                const int client = words.at(0).toInt();
                const int cycle = words.at(1).toInt();
                if (client < 0 || client >= kClients || cycle <= m_lastCycle[client] || cycle >= int(m_published->size()))
                    continue;
                m_lastCycle[client] = cycle;
                const qint64 sent = (*m_published)[cycle].load();
                if (sent > 0)
                    latenciesMs.push_back(double(words.at(2).toLongLong() - sent) / 1e6);
            }
        }
    }

    const std::vector<std::atomic<qint64>> *m_published;
    std::vector<int> m_lastCycle;
    QProcess m_node;
    bool m_ready = false;
};

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_GatewayPatchLatency(benchmark::State &state)
{
    const int changed = int(state.range(0));
    QTemporaryDir box;
    const QString pack = box.filePath(QStringLiteral("pack"));
    const QString web = box.filePath(QStringLiteral("web"));
    if (!writeBenchPack(pack) || !writeFile(web + QStringLiteral("/index.html"), "<html></html>")) {
        state.SkipWithError("cannot write the bench pack");
        return;
    }
    Hmi::RuntimeConfig config;
    Hmi::loadRuntimeJson(&config, QDir(pack).filePath(QStringLiteral("runtime.json")));
    config.httpPort = 0;
    config.wsPort = 0;
    Hmi::DataThread data;
    QString error;
    if (!data.start(config, pack, QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res"), &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    Hmi::Engine *engine = data.engine();
    Hmi::NetGateway gateway(engine, web, config);
    if (!gateway.start(&error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    clockid_t engineClock{};
    QMetaObject::invokeMethod(engine, [&engineClock]() { pthread_getcpuclockid(pthread_self(), &engineClock); },
                              Qt::BlockingQueuedConnection);
    clockid_t guiClock{};
    pthread_getcpuclockid(pthread_self(), &guiClock);

    std::vector<std::atomic<qint64>> published(kCycles + 2);
    Clients clients(&published);
    if (!clients.open(gateway.wsPort())) {
        state.SkipWithError("node did not start the clients");
        return;
    }
    // Every client has its first patch before the clock starts.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 30000 && !clients.ready())
        spin(20);

    for (auto _ : state) {
        const qint64 cpu0 = threadCpuNs(engineClock) + threadCpuNs(guiClock);
        const qint64 wall0 = nowNs();
        int cycle = 0;
        QTimer provider;
        provider.setTimerType(Qt::PreciseTimer);
        QObject::connect(&provider, &QTimer::timeout, [&]() {
            if (++cycle > kCycles) {
                provider.stop();
                return;
            }
            const int value = cycle;
            QMetaObject::invokeMethod(engine, [engine, value, changed, &published]() {
                QMap<QString, QVariant> batch;
                for (int i = 0; i < changed; ++i)
                    batch.insert(tagId(i * (kTags / changed)), value);
                batch.insert(QStringLiteral("HMI_Probe"), value);
                published[value].store(nowNs());
                engine->tagBus().publish(batch);
            });
        });
        provider.start(kPeriodMs);
        // The run ends when every client saw the last cycle; an overloaded gateway skips
        // cycles (a newer value replaces one not yet sent), so the bound is generous.
        QElapsedTimer run;
        run.start();
        while (run.elapsed() < 120000) {
            spin(20);
            if (cycle > kCycles && clients.lowestCycle() >= kCycles)
                break;
        }
        const qint64 wall = nowNs() - wall0;
        const qint64 cpu = threadCpuNs(engineClock) + threadCpuNs(guiClock) - cpu0;
        state.counters["p50_ms"] = percentile(clients.latenciesMs, 0.50);
        state.counters["p95_ms"] = percentile(clients.latenciesMs, 0.95);
        state.counters["p99_ms"] = percentile(clients.latenciesMs, 0.99);
        state.counters["cycles_seen_per_client"] = double(clients.latenciesMs.size()) / kClients;
        state.counters["patch_kB"] = clients.patches ? double(clients.patchBytes) / clients.patches / 1024 : 0;
        state.counters["runtime_cpu_pct"] = 100.0 * double(cpu) / double(wall);
        g_patchBytes[changed] = clients.patches ? clients.patchBytes / clients.patches : 0;
    }
    // The engine's part alone: its CPU time for one view of the screen after the tags changed
    // (the least of a few, for a loaded machine), built for a channel as a flush asks, and the
    // wall time of the same view (workers beside the engine's thread count there).
    double buildMs = 0.0;
    double buildWallMs = 0.0;
    QMetaObject::invokeMethod(engine, [engine, changed, &buildMs, &buildWallMs]() {
        const QString channel = engine->navigator().channels().value(0);
        for (int round = 0; round < 10; ++round) {
            QMap<QString, QVariant> batch;
            for (int i = 0; i < changed; ++i)
                batch.insert(tagId(i * (kTags / changed)), 1000 + round);
            engine->tagBus().publish(batch);
            const qint64 before = threadCpuNs(CLOCK_THREAD_CPUTIME_ID);
            const qint64 wallBefore = nowNs();
            engine->requestViewSnapshots({channel}, 0, false);
            const double ms = double(threadCpuNs(CLOCK_THREAD_CPUTIME_ID) - before) / 1e6;
            const double wallMs = double(nowNs() - wallBefore) / 1e6;
            buildMs = round == 0 ? ms : std::min(buildMs, ms);
            buildWallMs = round == 0 ? wallMs : std::min(buildWallMs, wallMs);
        }
    }, Qt::BlockingQueuedConnection);
    state.counters["view_build_ms"] = buildMs;
    state.counters["view_build_wall_ms"] = buildWallMs;
    gateway.stop();
    data.stop();
}
BENCHMARK(BM_GatewayPatchLatency)->Arg(kTags)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same load through a plain "ws" server in node: its p95 is the floor of
// what a WebSocket fan-out of this size costs on the machine.
void BM_PlainWsBroadcastBaseline(benchmark::State &state)
{
    const qint64 measured = g_patchBytes[int(state.range(0))];
    const qint64 bytes = measured > 0 ? measured : 1500000;
    for (auto _ : state) {
        QProcess node;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(NPM_PEERS_DIR));
        node.setProcessEnvironment(env);
        node.start(QStringLiteral("node"), {QStringLiteral(WS_BASELINE_SCRIPT), QString::number(bytes), QString::number(kPeriodMs),
                                             QString::number(kClients), QString::number(kCycles)});
        if (!node.waitForStarted(5000) || !node.waitForFinished(60000) || node.exitCode() != 0) {
            state.SkipWithError(("node ws baseline failed: " + node.readAllStandardError().left(300)).constData());
            return;
        }
        const QJsonObject result = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
        state.counters["p50_ms"] = result.value(QStringLiteral("p50")).toDouble();
        state.counters["p95_ms"] = result.value(QStringLiteral("p95")).toDouble();
        state.counters["p99_ms"] = result.value(QStringLiteral("p99")).toDouble();
        state.counters["message_kB"] = double(bytes) / 1024;
    }
}
BENCHMARK(BM_PlainWsBroadcastBaseline)->Arg(kTags)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
