// PLC link round trips on loopback against a simulated PLC's data port: one
// read-register frame per iteration, from the write to the whole reply.
#include <shell/PLCInstance.h>

#include <linkprotocol/LinkProtocol.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHostAddress>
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
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QByteArray frame = readRegisterFrame();
    for (auto _ : state) {
        socket.write(frame);
        socket.waitForBytesWritten(1000);
        QByteArray reply;
        while (reply.size() < 14 && socket.waitForReadyRead(1000))
            reply += socket.readAll();
        if (reply.size() < 14) {
            state.SkipWithError("no reply");
            break;
        }
    }
    socket.abort();
    instance.reset();
}
BENCHMARK(BM_ReadRegisterRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
