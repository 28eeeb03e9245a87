// PLC link round trips on loopback against a simulated PLC's data port: one
// read-register frame per iteration, from the write to the whole reply.
#include <shell/PLCInstance.h>

#include <linkprotocol/LinkProtocol.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>

#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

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

// The floor: a blocking server thread that reads each 16-byte request and writes a 14-byte
// reply, with the same client.
void BM_MinimalTcpRoundTrip(benchmark::State &state)
{
    ensureApplication();
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        state.SkipWithError("no loopback listener");
        return;
    }
    std::thread server([listener] {
        const int peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0)
            return;
        const int one = 1;
        ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char request[16];
        char reply[14] = {};
        for (;;) {
            int got = 0;
            while (got < int(sizeof request)) {
                const ssize_t n = ::recv(peer, request + got, sizeof request - size_t(got), 0);
                if (n <= 0) {
                    ::close(peer);
                    return;
                }
                got += int(n);
            }
            if (::send(peer, reply, sizeof reply, 0) != ssize_t(sizeof reply))
                break;
        }
        ::close(peer);
    });
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, ntohs(address.sin_port));
        if (socket.waitForConnected(3000))
            exchange(state, socket, readRegisterFrame(), 14);
        else
            state.SkipWithError("no connection");
        socket.abort();
    }
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    server.join();
}
BENCHMARK(BM_MinimalTcpRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
