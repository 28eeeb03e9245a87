// The cost of telling the account of an accepted peer with many sockets on
// the machine: each connection that the simulator's ports and the runtime's
// ports accept is looked up once, on the thread that serves them. range(0) is
// the number of held loopback connections, two sockets each.
#include <foundation/link/PeerAccount.h>
#include <foundation/link/SocketTables.h>

#include <HeldLoopbackConnections.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include <cerrno>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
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

// The verdict on a connection from another host: its socket is no socket of this machine's, and its address is
// none of the machine's. Target: under 5 µs.
void BM_PeerAccountOfAnotherHost(benchmark::State &state)
{
    const QHostAddress otherHost(QStringLiteral("192.0.2.7"));
    const QHostAddress local(QStringLiteral("192.0.2.1"));
    quint16 port = 40000;
    for (auto _ : state) {
        const PeerAccount account = PeerAccount::ofConnection(otherHost, port, local, 502);
        port = port == 60000 ? 40000 : port + 1;
        if (account.kind != PeerAccount::OtherHost) {
            state.SkipWithError("the other host was taken for one of this machine's accounts");
            return;
        }
        benchmark::DoNotOptimize(account);
    }
}
BENCHMARK(BM_PeerAccountOfAnotherHost)->Unit(benchmark::kMicrosecond);

// Connections held by child processes of at most this many each: a process may hold only so many descriptors.
constexpr int kConnectionsPerProcess = 7000;

// count loopback connections held open by child processes, until it goes.
class BusyMachine
{
public:
    explicit BusyMachine(int count)
    {
        for (int left = count; left > 0 && problem.isEmpty(); left -= kConnectionsPerProcess)
            hold(qMin(left, kConnectionsPerProcess));
    }
    ~BusyMachine()
    {
        for (const Child &child : m_children) {
            ::close(child.release);
            ::waitpid(child.pid, nullptr, 0);
        }
    }
    BusyMachine(const BusyMachine &) = delete;
    BusyMachine &operator=(const BusyMachine &) = delete;

    QString problem;

private:
    struct Child
    {
        pid_t pid;
        int release;
    };
    void hold(int connections)
    {
        int ready[2];
        int release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) {
            problem = QStringLiteral("no pipe");
            return;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The others' release ends are theirs to close: a child that kept one would wait for it on and on.
            for (const Child &child : m_children)
                ::close(child.release);
            ::close(ready[0]);
            ::close(release[1]);
            const QuorvantisTest::HeldLoopbackConnections held(connections);
            const char told = held.problem().isEmpty() ? 'y' : 'n';
            char end = 0;
            if (::write(ready[1], &told, 1) == 1)
                while (::read(release[0], &end, 1) < 0 && errno == EINTR) {
                }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        char told = 'n';
        if (pid < 0 || ::read(ready[0], &told, 1) != 1 || told != 'y')
            problem = QStringLiteral("a child process could not hold %1 connections").arg(connections);
        ::close(ready[0]);
        if (pid > 0)
            m_children.push_back({pid, release[1]});
        else
            ::close(release[1]);
    }

    std::vector<Child> m_children;
};

// A peer that resets its connection before it is looked up, beside a machine that holds range(0) connections:
// its socket is gone, and it is decided without reading the kernel's tables. Only the look-up is timed.
void BM_PeerAccountOfAReset(benchmark::State &state)
{
    const BusyMachine busy(int(state.range(0)));
    if (!busy.problem.isEmpty()) {
        state.SkipWithError(busy.problem.toUtf8().constData());
        return;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        state.SkipWithError("no loopback listener");
        return;
    }
    for (auto _ : state) {
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (client < 0 || ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            state.SkipWithError("no connection");
            break;
        }
        const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        // A linger of 0 makes the close a reset: the peer's socket is gone at once.
        const linger reset{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(client);
        const auto started = std::chrono::steady_clock::now();
        const PeerAccount account = peerOfAccepted(accepted);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        ::close(accepted);
        if (account.socketFound) {
            state.SkipWithError("the reset peer's socket was found");
            break;
        }
        benchmark::DoNotOptimize(account);
    }
    ::close(listener);
    state.counters["sockets"] = double(2 * state.range(0));
}
BENCHMARK(BM_PeerAccountOfAReset)->Arg(0)->Arg(35000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The kernel's TCP tables read whole: the way of a kernel without socket diagnostics.
void BM_TcpSocketTablesReadWhole(benchmark::State &state)
{
    const BusyMachine busy(int(state.range(0)));
    if (!busy.problem.isEmpty()) {
        state.SkipWithError(busy.problem.toUtf8().constData());
        return;
    }
    qint64 rows = 0;
    for (auto _ : state)
        rows = tcpSocketRows().size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_TcpSocketTablesReadWhole)->Arg(0)->Arg(5000)->Arg(35000)->Unit(benchmark::kMillisecond);

} // namespace
