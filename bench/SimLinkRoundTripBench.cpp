// PLC link round trips on loopback against a simulated PLC's data port: one
// read-register frame per iteration, from the write to the whole reply.
#include <shell/PLCInstance.h>

#include <foundation/link/LinkProtocol.h>

#include "LoopbackFloor.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpSocket>

#include <memory>

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "sim_link_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Read-register of D10 (kind 8, one entry).
QByteArray readRegisterFrame()
{
    quint8 f[16] = {0x22, 1, 0x00, 0x14, 0, 0, 0, 6, 0, 1, 8, 1};
    linkPutBe16(f + 12, 6144 + 20);
    quint16 sum = 0;
    for (int i = 0; i < 14; ++i)
        sum = quint16(sum + f[i]);
    linkPutBe16(f + 14, quint16(0u - sum));
    return QByteArray(reinterpret_cast<const char *>(f), 16);
}

// Frames of the request's size out, replies of replySize back, one at a time.
void exchange(benchmark::State &state, QTcpSocket &socket, const QByteArray &frame, int replySize)
{
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    for (auto _ : state) {
        socket.write(frame);
        socket.waitForBytesWritten(1000);
        QByteArray reply;
        while (reply.size() < replySize && socket.waitForReadyRead(1000))
            reply += socket.readAll();
        if (reply.size() < replySize) {
            state.SkipWithError("no reply");
            break;
        }
    }
}

void BM_ReadRegisterRoundTrip(benchmark::State &state)
{
    ensureApplication();
    auto instance = std::make_unique<PLCInstance>(QStringLiteral("bench"));
    const quint16 port = instance->allocateDataPort();
    instance->start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!port || !socket.waitForConnected(3000)) {
        state.SkipWithError("no data port");
        return;
    }
    exchange(state, socket, readRegisterFrame(), 14);
    socket.abort();
    instance.reset();
}
BENCHMARK(BM_ReadRegisterRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The floor: a blocking server thread that answers each 16-byte request with
// a 14-byte reply, with the same client.
void BM_MinimalTcpRoundTrip(benchmark::State &state)
{
    ensureApplication();
    const QByteArray reply(14, '\0');
    LoopbackFloorServer floor([reply](const QByteArray &) { return reply; }, reply);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, floor.port());
    if (floor.port() && socket.waitForConnected(3000))
        exchange(state, socket, readRegisterFrame(), 14);
    else
        state.SkipWithError("no connection");
    socket.abort();
}
BENCHMARK(BM_MinimalTcpRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Side by side in pairs, the order alternating: a read-register round trip
// against the simulated PLC and one against the floor server, with the same
// client and sizes. Argument: whether information messages are on (the
// default category; each request logs one).
void BM_ReadRegisterBesideFloor(benchmark::State &state)
{
    ensureApplication();
    QLoggingCategory *log = QLoggingCategory::defaultCategory();
    const bool infoWas = log->isInfoEnabled();
    log->setEnabled(QtInfoMsg, state.range(0) != 0);
    placeServers();
    auto instance = std::make_unique<PLCInstance>(QStringLiteral("bench"));
    const quint16 port = instance->allocateDataPort();
    instance->start();
    const QByteArray reply(14, '\0');
    LoopbackFloorServer floor([reply](const QByteArray &) { return reply; }, reply);
    placeClient();
    QTcpSocket sim;
    QTcpSocket plain;
    for (QTcpSocket *s : {&sim, &plain})
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    sim.connectToHost(QHostAddress::LocalHost, port);
    plain.connectToHost(QHostAddress::LocalHost, floor.port());
    if (!port || !floor.port() || !sim.waitForConnected(3000) || !plain.waitForConnected(3000)) {
        state.SkipWithError("no data port");
        log->setEnabled(QtInfoMsg, infoWas);
        return;
    }
    const QByteArray frame = readRegisterFrame();
    std::vector<double> simNs;
    std::vector<double> floorNs;
    bool simFirst = true;
    for (auto _ : state) {
        qint64 a = 0;
        qint64 b = 0;
        if (simFirst) {
            a = tcpRoundTrip(sim, frame, 14);
            b = tcpRoundTrip(plain, frame, 14);
        } else {
            b = tcpRoundTrip(plain, frame, 14);
            a = tcpRoundTrip(sim, frame, 14);
        }
        simFirst = !simFirst;
        if (a < 0 || b < 0) {
            state.SkipWithError("no reply");
            break;
        }
        simNs.push_back(double(a));
        floorNs.push_back(double(b));
    }
    const double simMedian = percentile(simNs, 0.5);
    const double floorMedian = percentile(floorNs, 0.5);
    state.counters["sim_us"] = simMedian / 1000;
    state.counters["floor_us"] = floorMedian / 1000;
    state.counters["ratio_to_floor"] = floorMedian > 0 ? simMedian / floorMedian : 0;
    sim.abort();
    plain.abort();
    instance.reset();
    log->setEnabled(QtInfoMsg, infoWas);
}
BENCHMARK(BM_ReadRegisterBesideFloor)->ArgName("info_log")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)
    ->Repetitions(3);

} // namespace
