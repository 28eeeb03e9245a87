// The cost of telling the account of an accepted peer with many sockets on
// the machine: each connection that the simulator's ports and the runtime's
// pack transfer accept is looked up once. range(0) is the number of held
// loopback connections, two sockets each.
#include <foundation/link/PeerAccount.h>
#include <foundation/link/SocketTables.h>

#include <HeldLoopbackConnections.h>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// The peer of one accepted loopback connection, as its server end tells it.
PeerAccount peerOfAccepted(int server)
{
    sockaddr_in local{};
    sockaddr_in peer{};
    socklen_t length = sizeof local;
    ::getsockname(server, reinterpret_cast<sockaddr *>(&local), &length);
    length = sizeof peer;
    ::getpeername(server, reinterpret_cast<sockaddr *>(&peer), &length);
    return PeerAccount::ofConnection(QHostAddress(ntohl(peer.sin_addr.s_addr)), ntohs(peer.sin_port),
                                     QHostAddress(ntohl(local.sin_addr.s_addr)), ntohs(local.sin_port));
}

void BM_PeerAccountOfAnAccept(benchmark::State &state)
{
    const QuorvantisTest::HeldLoopbackConnections busy(int(state.range(0)));
    if (!busy.problem().isEmpty()) {
        state.SkipWithError(busy.problem().toUtf8().constData());
        return;
    }
    const QuorvantisTest::HeldLoopbackConnections accepted(1);
    for (auto _ : state) {
        const PeerAccount account = peerOfAccepted(accepted.acceptedSocket(0));
        if (account.kind != PeerAccount::ThisAccount) {
            state.SkipWithError("the peer was not found as this account's");
            return;
        }
        benchmark::DoNotOptimize(account);
    }
    state.counters["sockets"] = double(2 * busy.count());
}
BENCHMARK(BM_PeerAccountOfAnAccept)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The kernel's TCP tables read whole: the way of a kernel without socket diagnostics.
void BM_TcpSocketTablesReadWhole(benchmark::State &state)
{
    const QuorvantisTest::HeldLoopbackConnections busy(int(state.range(0)));
    if (!busy.problem().isEmpty()) {
        state.SkipWithError(busy.problem().toUtf8().constData());
        return;
    }
    qint64 rows = 0;
    for (auto _ : state)
        rows = tcpSocketRows().size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_TcpSocketTablesReadWhole)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
