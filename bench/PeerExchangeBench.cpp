// Data sharing between PLCs: the exchange model and its checks for a project
// of 16 PLCs with 64 subscriptions each (and the PS sections of all 16), and
// the delay from a change of D10 on one simulated PLC to D20 on another at a
// 10 ms publish period, as median and 99th percentile, with the sections the
// IDE writes. Targets: the checks under 50 ms, the delay within two publish
// periods (20 ms) at the median.
#include "BenchStats.h"
#include "CoreBenchMain.h"

#include <hardware/peerexchange/PeerExchangePsnet.h>

#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <plcmodel/PlcHostServices.h>

#include <firmware/tests/FirmwareFixture.h>
#include <shell/PLCInstance.h>
#include <shell/tests/LinkClient.h>
#include <shell/tests/SimProcess.h>

#include <QElapsedTimer>
#include <QThread>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

namespace {

// PLCs with remote variables and the project's settings, as the IDE holds them.
struct PeerProject
{
    PeerProject() { PlcHostServices::setNotifier([](const QString &, const QString &) {}); }
    ~PeerProject() { PlcHostServices::reset(); }

    PLC *add(const QString &name)
    {
        plcs.push_back(std::make_unique<PLC>(nullptr, "QV100", "QV110", 0x110));
        plcs.back()->name = name;
        view.plcs << plcs.back().get();
        syncPeerExchangeStations(&settings, view.plcNames());
        return plcs.back().get();
    }
    void read(PLC *reader, const QString &peer, int peerWord, int localWord)
    {
        auto var = std::make_shared<PLC_Var>(reader, QStringLiteral("%1::D%2").arg(peer).arg(peerWord),
                                             PLC_DataType(PLC_TypeKind::Int));
        var->setAddress(QStringLiteral("D%1").arg(localWord));
        var->setKind(0);
        var->setPeriod(10);
        var->setCommTimeout(100);
        reader->remoteVars.push_back(var);
    }
    QByteArray progCfg(const QString &plc)
    {
        QString section;
        QXmlStreamWriter writer(&section);
        PeerExchangePsnet::writeProgCfgSection(writer, plc, &view);
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProgCfg><Config/><MAIN/>" + section.toUtf8()
               + "</ProgCfg>";
    }

    std::vector<std::unique_ptr<PLC>> plcs;
    PeerExchangeConfig settings;
    PeerExchangeProject view{{}, &settings, [] {}, {}};
};

// Each PLC reads four words of each of the 15 others, which every reader
// shares, and four more of its neighbour alone: 64 subscriptions per PLC,
// 8 publish channels per PLC, 128 topics.
void sixteenPlcs(PeerProject &project)
{
    constexpr int kPlcs = 16;
    for (int i = 0; i < kPlcs; ++i)
        project.add(QStringLiteral("PLC_%1").arg(i));
    for (int i = 0; i < kPlcs; ++i) {
        PLC *reader = project.plcs[size_t(i)].get();
        int local = 1000;
        for (int k = 0; k < kPlcs; ++k) {
            if (k == i)
                continue;
            for (int j = 0; j < 4; ++j, local += 10)
                project.read(reader, QStringLiteral("PLC_%1").arg(k), 100 + 10 * j, local);
        }
        for (int j = 0; j < 4; ++j, local += 10)
            project.read(reader, QStringLiteral("PLC_%1").arg((i + 1) % kPlcs), 500 + 10 * j, local);
    }
}

} // namespace

static void ModelAndChecksOfSixteenPlcs(benchmark::State &state)
{
    PeerProject project;
    sixteenPlcs(project);
    QStringList errors;
    QStringList warnings;
    for (auto _ : state) {
        PeerExchangePsnet::validateProject(&project.view, errors, warnings);
        benchmark::DoNotOptimize(errors.size());
    }
    if (!errors.isEmpty())
        state.SkipWithError(errors.first().toUtf8().constData());
    QStringList linkErrors;
    const QList<PeerLink> links = PeerExchangePsnet::collectLinks(&project.view, linkErrors);
    state.counters["links"] = links.size();
    state.counters["topics"] = project.settings.topics.size();
}
BENCHMARK(ModelAndChecksOfSixteenPlcs)->Unit(benchmark::kMillisecond);

static void SectionsOfSixteenPlcs(benchmark::State &state)
{
    PeerProject project;
    sixteenPlcs(project);
    for (auto _ : state) {
        qsizetype bytes = 0;
        for (int i = 0; i < 16; ++i)
            bytes += project.progCfg(QStringLiteral("PLC_%1").arg(i)).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(SectionsOfSixteenPlcs)->Unit(benchmark::kMillisecond);

// A new value is written into D10 of PLC_0 through its link; the time until
// D20 of PLC_1, polled through its link, holds it.
static void DelayFromD10ToD20(benchmark::State &state)
{
    PeerProject project;
    project.add(QStringLiteral("PLC_0"));
    PLC *reader = project.add(QStringLiteral("PLC_1"));
    project.read(reader, QStringLiteral("PLC_0"), 10, 20);

    PLCInstance publisher(QStringLiteral("bench_peer_0")), subscriber(QStringLiteral("bench_peer_1"));
    LinkClient toPublisher(&publisher), toSubscriber(&subscriber);
    using namespace Code;
    for (auto [plc, link, name] : {std::tuple{&publisher, &toPublisher, "PLC_0"}, std::tuple{&subscriber, &toSubscriber, "PLC_1"}}) {
        if (plc->allocateDataPort() == 0) {
            state.SkipWithError("no data port");
            return;
        }
        plc->start();
        if (link->download("0:/APP", SimTest::program({LD, 12352, OUT, Y(0), END})).back() != 0
            || link->download("ProgCfg", project.progCfg(QString::fromLatin1(name))).back() != 0
            || link->clear(0x0010) != 0) {
            state.SkipWithError("download refused");
            return;
        }
        plc->startPLC();
    }

    constexpr quint16 kD10 = 6144 + 2 * 10;
    constexpr quint16 kD20 = 6144 + 2 * 20;
    auto arrivalMs = [&](quint16 value) {
        QElapsedTimer clock;
        clock.start();
        toPublisher.writeRegister(0xFFFF, kD10, QByteArray(1, char(value & 0xff)) + char(value >> 8), 2);
        while (clock.elapsed() < 1000) {
            if (toSubscriber.readRegister(8, kD20) == value)
                return double(clock.nsecsElapsed()) / 1e6;
            QThread::usleep(200);
        }
        return -1.0;
    };
    // The first value also waits for both runtimes to start.
    quint16 value = 1;
    for (int i = 0; i < 50 && arrivalMs(value) < 0; ++i)
        ++value;
    std::vector<double> delays;
    for (auto _ : state) {
        const double ms = arrivalMs(++value);
        if (ms < 0) {
            state.SkipWithError("D20 did not follow D10 within 1 s");
            break;
        }
        delays.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["p50_ms"] = percentile(delays, 0.50);
    state.counters["p99_ms"] = percentile(delays, 0.99);
    publisher.stopPLC();
    subscriber.stopPLC();
}
BENCHMARK(DelayFromD10ToD20)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
