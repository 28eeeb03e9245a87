// Monitor round trips of the PLC link on loopback: one configured read per
// iteration, values parsed into the variables; against the link test peer, a
// fixed-reply floor server and a simulated PLC's data port, the last two side
// by side with a minimal exchange of the same request and reply sizes.
#include <online/link/tests/LinkTestPeer.h>
#include <online/link/MonitorWorker.h>
#include <plcmodel/PLC.h>
#include <online/link/PLCEthConnect.h>
#include <plcmodel/PlcHostServices.h>

#include <shell/PLCInstance.h>

#include "LoopbackFloor.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <memory>

namespace {
// The most word variables one monitor configuration holds; more are read a configuration a tick.
constexpr int WordsOfOneConfiguration = 73;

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

// A PLC with M and D areas and `count` monitored variables M0.. or D0...
struct MonitoredSet
{
    std::unique_ptr<PLC> plc;
    PLCMonitorVariants set;

    MonitoredSet(qint32 kind, int count)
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
        for (int i = 0; i < count; ++i) {
            auto v = std::make_shared<PLC_Var>(plc.get(), QStringLiteral("V%1").arg(i), kind);
            v->setAddress(QStringLiteral("%1%2").arg(bits ? "M" : "D").arg(i));
            set.vars.push_back(v);
        }
    }

    // The payload of a read-monitor reply for the set, values from `value`.
    QByteArray replyPayload(qint32 kind, const std::function<quint32(int)> &value) const
    {
        QByteArray reply(5, '\0');
        const int count = int(set.vars.size());
        if (kind == PLC_TypeKind::Bool) {
            for (int w = 0; w < (count + 15) / 16; ++w)
                reply += be16(value(w));
        } else {
            for (int i = 0; i < count; ++i)
                reply += be16(quint32(i)) + be16(quint32(kind)) + QByteArray(4, '\0') + be16(2) + be16(value(i));
        }
        return reply;
    }
};

struct Bench
{
    MonitoredSet monitored;
    LinkTestPeer peer;
    std::unique_ptr<PLCEthConnect> link;
    std::unique_ptr<MonitorWorker> worker;

    Bench(qint32 kind, int count) : monitored(kind, count)
    {
        const bool bits = kind == PLC_TypeKind::Bool;
        const QByteArray reply =
            monitored.replyPayload(kind, [bits](int i) { return bits ? 0xA5A5u : quint32(i); });
        peer.setHandler([](const LinkTestPeer::Request &r) -> QList<QByteArray> {
            QByteArray length;
            appendBE32(length, quint32(r.payload.size()));
            return {LinkTestPeer::reply(r, length)};
        });
        peer.setRawHandler([reply](const LinkTestPeer::Request &r) -> QList<QByteArray> {
            return {LinkTestPeer::reply(r, reply)};
        });
        link = std::make_unique<PLCEthConnect>(QStringLiteral("127.0.0.1"), peer.port());
        worker = std::make_unique<MonitorWorker>(monitored.plc.get(), link.get(), 200);
        worker->modifyMonitorVars(QVariant::fromValue(monitored.set));
        worker->doMonitoring(); // sends the configuration
    }
};

void monitorRoundTrips(benchmark::State &state, qint32 kind, int count)
{
    ensureApplication();
    Bench bench(kind, count);
    for (auto _ : state)
        bench.worker->doMonitoring();
    state.counters["round_trips_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["variables_per_s"] =
        benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE(monitorRoundTrips, words73, qint32(PLC_TypeKind::Int), WordsOfOneConfiguration)->UseRealTime();
BENCHMARK_CAPTURE(monitorRoundTrips, bits500, qint32(PLC_TypeKind::Bool), 500)->UseRealTime();

namespace {

QByteArray readMonitorFrame()
{
    return linkFrameEncode(Link::ControlClass, Link::CmdReadMonitor, QByteArray());
}

// Floor answers: a configuration gets its length back, anything else the
// monitor reply.
LoopbackFloorServer::Answer floorAnswer(const QByteArray &monitorReply)
{
    return [monitorReply](const QByteArray &frame) {
        const quint16 command = linkBe16(reinterpret_cast<const quint8 *>(frame.constData()) + 2);
        if (command != Link::CmdConfigureMonitor)
            return monitorReply;
        QByteArray length;
        appendBE32(length, quint32(frame.size() - kLinkFrameOverhead));
        return linkFrameEncode(Link::ControlClass, command, length);
    };
}

// A monitor round trip beside a minimal exchange of the same sizes over TCP and
// over UDP (the transport the monitor reads use), the order rotating.
void besideFloor(benchmark::State &state, MonitorWorker &worker, PLCConnect &link, LoopbackFloorServer &floor,
                 int replySize)
{
    QTcpSocket tcp;
    tcp.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    tcp.connectToHost(QHostAddress::LocalHost, floor.port());
    QUdpSocket udp;
    QByteArray check;
    if (!floor.port() || !tcp.waitForConnected(3000) || !udp.bind(QHostAddress(QHostAddress::LocalHost), 0)) {
        state.SkipWithError("no floor server");
        return;
    }
    worker.doMonitoring(); // sends the configuration
    if (link.readMonitor(check) != PLCConnect::Ok || check.size() + kLinkFrameOverhead != replySize) {
        qWarning("monitor reply of %d bytes, %d expected", check.size() + kLinkFrameOverhead, replySize);
        state.SkipWithError("the monitor reply is not of the expected size");
        return;
    }
    const QByteArray request = readMonitorFrame();
    std::vector<double> monitorNs, tcpNs, udpNs;
    int turn = 0;
    for (auto _ : state) {
        qint64 t[3] = {};
        for (int k = 0; k < 3; ++k) {
            switch ((turn + k) % 3) {
            case 0: {
                QElapsedTimer clock;
                clock.start();
                worker.doMonitoring();
                t[0] = clock.nsecsElapsed();
                break;
            }
            case 1: t[1] = tcpRoundTrip(tcp, request, replySize); break;
            default: t[2] = udpRoundTrip(udp, request, floor.port(), replySize); break;
            }
        }
        turn = (turn + 1) % 3;
        if (t[1] < 0 || t[2] < 0) {
            state.SkipWithError("no floor reply");
            break;
        }
        monitorNs.push_back(double(t[0]));
        tcpNs.push_back(double(t[1]));
        udpNs.push_back(double(t[2]));
    }
    const double monitor = percentile(monitorNs, 0.5);
    const double overTcp = percentile(tcpNs, 0.5);
    const double overUdp = percentile(udpNs, 0.5);
    state.counters["monitor_us"] = monitor / 1000;
    state.counters["tcp_us"] = overTcp / 1000;
    state.counters["udp_us"] = overUdp / 1000;
    state.counters["ratio_to_tcp"] = overTcp > 0 ? monitor / overTcp : 0;
    state.counters["ratio_to_udp"] = overUdp > 0 ? monitor / overUdp : 0;
    state.counters["reply_bytes"] = replySize;
}

// The link client against a server that answers with fixed bytes: what the
// link and the worker add to the exchange itself.
void BM_MonitorBesideFloor(benchmark::State &state)
{
    ensureApplication();
    const qint32 kind = state.range(0) ? qint32(PLC_TypeKind::Bool) : qint32(PLC_TypeKind::Int);
    MonitoredSet monitored(kind, int(state.range(1)));
    const QByteArray reply = linkFrameEncode(Link::ControlClass, Link::CmdReadMonitor,
                                             monitored.replyPayload(kind, [](int i) { return quint32(i); }));
    placeServers();
    LoopbackFloorServer floor(floorAnswer(reply), reply);
    placeClient();
    PLCEthConnect link(QStringLiteral("127.0.0.1"), floor.port());
    MonitorWorker worker(monitored.plc.get(), &link, 200);
    worker.modifyMonitorVars(QVariant::fromValue(monitored.set));
    besideFloor(state, worker, link, floor, reply.size());
}
BENCHMARK(BM_MonitorBesideFloor)->ArgNames({"bits", "variables"})->Args({0, WordsOfOneConfiguration})->Args({1, 500})
    ->Unit(benchmark::kMicrosecond)->Repetitions(3);

// What a user sees: the IDE's link and worker against a simulated PLC's data
// port. The floor's reply is one frame, so the word set is one whose reply fits
// a frame (64 words); 500 BOOLs fit.
void BM_MonitorSimulatorBesideFloor(benchmark::State &state)
{
    ensureApplication();
    QLoggingCategory *log = QLoggingCategory::defaultCategory();
    const bool infoWas = log->isInfoEnabled();
    log->setEnabled(QtInfoMsg, false);
    const qint32 kind = state.range(0) ? qint32(PLC_TypeKind::Bool) : qint32(PLC_TypeKind::Int);
    MonitoredSet monitored(kind, int(state.range(1)));
    const QByteArray reply = linkFrameEncode(Link::ControlClass, Link::CmdReadMonitor,
                                             monitored.replyPayload(kind, [](int) { return 0u; }));
    placeServers();
    LoopbackFloorServer floor(floorAnswer(reply), reply);
    {
        auto instance = std::make_unique<PLCInstance>(QStringLiteral("bench"));
        const quint16 port = instance->allocateDataPort();
        instance->start();
        placeClient();
        PLCEthConnect link(QStringLiteral("127.0.0.1"), port);
        MonitorWorker worker(monitored.plc.get(), &link, 200);
        worker.modifyMonitorVars(QVariant::fromValue(monitored.set));
        if (port)
            besideFloor(state, worker, link, floor, reply.size());
        else
            state.SkipWithError("no data port");
        link.close();
    }
    log->setEnabled(QtInfoMsg, infoWas);
}
BENCHMARK(BM_MonitorSimulatorBesideFloor)->ArgNames({"bits", "variables"})->Args({0, 64})->Args({1, 500})
    ->Unit(benchmark::kMicrosecond)->Repetitions(3);

// A word set larger than one monitor configuration beside the largest set one
// configuration holds (73 words), each against a simulated PLC of its own: a
// tick of the larger set configures its next page and reads it, a tick of the
// smaller one only reads. The order of the two rotates.
void BM_MonitorSimulatorPages(benchmark::State &state)
{
    ensureApplication();
    QLoggingCategory *log = QLoggingCategory::defaultCategory();
    const bool infoWas = log->isInfoEnabled();
    log->setEnabled(QtInfoMsg, false);
    const int large = int(state.range(0));
    MonitoredSet sets[2] = {MonitoredSet(qint32(PLC_TypeKind::Int), WordsOfOneConfiguration),
                            MonitoredSet(qint32(PLC_TypeKind::Int), large)};
    {
        placeServers();
        std::unique_ptr<PLCInstance> instances[2];
        quint16 ports[2] = {};
        for (int i = 0; i < 2; ++i) {
            instances[i] = std::make_unique<PLCInstance>(QStringLiteral("bench%1").arg(i));
            ports[i] = instances[i]->allocateDataPort();
            instances[i]->start();
        }
        placeClient();
        std::unique_ptr<PLCEthConnect> links[2];
        std::unique_ptr<MonitorWorker> workers[2];
        for (int i = 0; i < 2; ++i) {
            links[i] = std::make_unique<PLCEthConnect>(QStringLiteral("127.0.0.1"), ports[i]);
            workers[i] = std::make_unique<MonitorWorker>(sets[i].plc.get(), links[i].get(), 200);
            workers[i]->modifyMonitorVars(QVariant::fromValue(sets[i].set));
            for (int page = 0; page < 8; ++page)
                workers[i]->doMonitoring();
        }
        if (!ports[0] || !ports[1]) {
            state.SkipWithError("no data port");
        } else {
            std::vector<double> ns[2];
            int turn = 0;
            for (auto _ : state) {
                for (int k = 0; k < 2; ++k) {
                    const int i = (turn + k) % 2;
                    QElapsedTimer clock;
                    clock.start();
                    workers[i]->doMonitoring();
                    ns[i].push_back(double(clock.nsecsElapsed()));
                }
                turn = 1 - turn;
            }
            const double one = percentile(ns[0], 0.5);
            const double many = percentile(ns[1], 0.5);
            state.counters["words73_us"] = one / 1000;
            state.counters["words_us"] = many / 1000;
            state.counters["ratio_to_73"] = one > 0 ? many / one : 0;
        }
        for (auto &link : links)
            link->close();
    }
    log->setEnabled(QtInfoMsg, infoWas);
}
BENCHMARK(BM_MonitorSimulatorPages)->ArgNames({"words"})->Arg(300)->Unit(benchmark::kMicrosecond)->Repetitions(3);

} // namespace
