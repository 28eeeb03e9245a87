// Monitor round trips of the PLC link on loopback: one configured read of
// 500 variables per iteration, values parsed into the variables.
#include <online/link/tests/LinkTestPeer.h>
#include <online/link/MonitorWorker.h>
#include <plcmodel/PLC.h>
#include <online/link/PLCEthConnect.h>
#include <plcmodel/PlcHostServices.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

namespace {
constexpr int VariableCount = 500;

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "link_monitor_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

QByteArray be16(quint32 v)
{
    QByteArray b;
    appendBE16(b, v);
    return b;
}

struct Bench
{
    std::unique_ptr<PLC> plc;
    LinkTestPeer peer;
    std::unique_ptr<PLCEthConnect> link;
    std::unique_ptr<MonitorWorker> worker;
    std::vector<PLC_VAR_PTR> vars;

    explicit Bench(qint32 kind)
    {
        PlcHostServices::setNotifier([](const QString &, const QString &) {});
        plc = std::make_unique<PLC>(nullptr, "QV", "QV-1616", 1);
        for (const char *areaName : {"M", "D"}) {
            auto *area = new DeviceArea;
            area->name = areaName;
            area->length = 8000;
            area->startAddresses["StartAdd"] = areaName[0] == 'M' ? 0x100 : 0x2000;
            plc->areas.push_back(area);
        }
        const bool bits = kind == PLC_TypeKind::Bool;
        PLCMonitorVariants set;
        for (int i = 0; i < VariableCount; ++i) {
            auto v = std::make_shared<PLC_Var>(plc.get(), QStringLiteral("V%1").arg(i), kind);
            v->setAddress(QStringLiteral("%1%2").arg(bits ? "M" : "D").arg(i));
            set.vars.push_back(v);
        }
        vars = set.vars;

        QByteArray reply(5, '\0');
        if (bits) {
            for (int w = 0; w < (VariableCount + 15) / 16; ++w)
                reply += be16(0xA5A5);
        } else {
            for (int i = 0; i < VariableCount; ++i)
                reply += be16(quint32(i)) + be16(quint32(kind)) + QByteArray(4, '\0') + be16(2) + be16(quint32(i));
        }
        peer.setHandler([](const LinkTestPeer::Request &r) -> QList<QByteArray> {
            QByteArray length;
            appendBE32(length, quint32(r.payload.size()));
            return {LinkTestPeer::reply(r, length)};
        });
        peer.setRawHandler([reply](const LinkTestPeer::Request &r) -> QList<QByteArray> {
            return {LinkTestPeer::reply(r, reply)};
        });
        link = std::make_unique<PLCEthConnect>(QStringLiteral("127.0.0.1"), peer.port());
        worker = std::make_unique<MonitorWorker>(plc.get(), link.get(), 200);
        worker->modifyMonitorVars(QVariant::fromValue(set));
        worker->doMonitoring(); // sends the configuration
    }
};

void monitorRoundTrips(benchmark::State &state, qint32 kind)
{
    ensureApplication();
    Bench bench(kind);
    for (auto _ : state)
        bench.worker->doMonitoring();
    state.counters["round_trips_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["variables_per_s"] =
        benchmark::Counter(double(state.iterations()) * VariableCount, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE(monitorRoundTrips, words500, qint32(PLC_TypeKind::Int))->UseRealTime();
BENCHMARK_CAPTURE(monitorRoundTrips, bits500, qint32(PLC_TypeKind::Bool))->UseRealTime();
