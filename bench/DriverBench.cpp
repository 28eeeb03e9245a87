// The runtime's data path to PLCs. Targets: the Modbus TCP master at least
// 5,000 one-register transactions/s on loopback against a libmodbus server and
// within 1.5x of a libmodbus client on the same server (both run here side by
// side); the host's path of 10,000 simulated values from the driver poll into
// the tag bus at most 10 ms.
#include <drivers/tests/LibmodbusServer.h>
#include <palisade/providers/DriverHost.h>
#include <palisade/tagbus/TagBus.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QLibrary>

namespace {

struct Silent
{
    static void onValue(void *, const HmiTagUpdate *) {}
};

void BM_ModbusTcpMasterReads(benchmark::State &state)
{
    LibmodbusServer server;
    QLibrary plugin(QStringLiteral(TARNLINK_MODBUS_TCP_PATH));
    const auto getApi = reinterpret_cast<HmiGetApiFunction>(plugin.resolve("tarnlink_get_api"));
    HmiDriverApi api{};
    api.size = sizeof api;
    if (!getApi || !getApi(1, &api)) {
        state.SkipWithError("plug-in not loaded");
        return;
    }
    HmiTagSink sink{nullptr, &Silent::onValue, nullptr};
    HmiDriverConfig cfg{};
    cfg.host = "127.0.0.1";
    cfg.port = server.port;
    cfg.station = 1;
    cfg.timeoutMs = 2000;
    cfg.reconnectMs = 1000;
    const HmiMapEntry entry{"A", "4x0", "r", HMI_VALUE_INT16, 1};
    void *d = api.create();
    if (api.start(d, &cfg, &entry, 1, &sink) != 1) {
        state.SkipWithError("start failed");
        return;
    }
    long long now = 1000000;
    for (auto _ : state) {
        now += 1; // every poll is due: one transaction each
        api.poll(d, now);
        if (api.quality(d) != HMI_QUALITY_GOOD) {
            state.SkipWithError(api.error(d));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    api.destroy(d);
}
BENCHMARK(BM_ModbusTcpMasterReads)->UseRealTime();

void BM_LibmodbusClientReads(benchmark::State &state)
{
    LibmodbusServer server;
    modbus_t *client = modbus_new_tcp("127.0.0.1", server.port);
    modbus_set_slave(client, 1);
    if (modbus_connect(client) != 0) {
        state.SkipWithError("connect failed");
        modbus_free(client);
        return;
    }
    uint16_t value = 0;
    for (auto _ : state) {
        if (modbus_read_registers(client, 0, 1, &value) != 1) {
            state.SkipWithError("read failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    modbus_close(client);
    modbus_free(client);
}
BENCHMARK(BM_LibmodbusClientReads)->UseRealTime();

// One poll of 10,000 simulated tags carried into the tag bus on the worker's thread.
void BM_HostPathTenThousandValues(benchmark::State &state)
{
    // The worker's poll timer wants an application object on this thread.
    int argc = 1;
    char name[] = "driver_bench";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    Hmi::TagBus bus;
    Hmi::DriverWorker worker;
    QObject::connect(&worker, &Hmi::DriverWorker::tagPublished, &bus,
                     [&bus](const QString &id, const QVariant &value, const QString &quality, quint64) {
                         bus.set(id, value, quality);
                     },
                     Qt::DirectConnection);
    Hmi::ConnectionDef c;
    c.id = QStringLiteral("sim");
    c.driver = QStringLiteral("sim");
    QVector<Hmi::TagDef> tags;
    for (int i = 0; i < 10000; ++i) {
        Hmi::TagDef t;
        t.id = QStringLiteral("Tag_%1").arg(i);
        t.type = QStringLiteral("INT");
        t.cycleMs = 1;
        tags.append(t);
        c.maps.append({t.id, QStringLiteral("D%1").arg(i), QStringLiteral("rw")});
    }
    QString error;
    if (!Hmi::startDriverPlugin(&worker, {c}, tags, 1000000, {QStringLiteral(TARNLINK_DRIVER_DIR)}, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        // The simulated driver reports a tag once per period: wait out 1 ms so every tag is due.
        state.PauseTiming();
        const qint64 until = QDateTime::currentMSecsSinceEpoch() + 2;
        while (QDateTime::currentMSecsSinceEpoch() < until) {
        }
        state.ResumeTiming();
        worker.pollAll();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    worker.stopAll();
}
BENCHMARK(BM_HostPathTenThousandValues)->Unit(benchmark::kMillisecond);

} // namespace
