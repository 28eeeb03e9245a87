// The external services. Targets: the Modbus slave at least 10,000 requests/s
// for reads of 10 holding registers from 8 clients on loopback (8 is the
// largest maxClients allowed), side by side with a libmodbus server serving
// the same registers to 8 and to 16 clients; the write box's round trip under
// 1 ms while the engine thread is idle. One client reading 1 and 100 registers,
// each register a tag of its own, from the slave and from a libmodbus server in
// alternating rounds: time and process CPU per read, target at most 1.2 x.
#include "CoreBenchMain.h"

#include <palisade/providers/WriteBox.h>
#include <services/modbus_slave/ModbusPdu.h>
#include <services/modbus_slave/ModbusSlave.h>

#include <QJsonObject>
#include <QThread>

#include <arpa/inet.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// With 8 clients one pass makes 8 x 500 = 4,000 reads, so the cost of starting a thread and
// connecting is spread over 500 reads of each client.
constexpr int kReadsPerClient = 500;

// Each client reads 10 holding registers from 0 kReadsPerClient times; the
// count of answered reads.
long readFromClients(int port, int clients)
{
    // Shared by the client threads through a reference, hence atomic; it outlives them because
    // they are joined before the return.
    std::atomic<long> done{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([port, &done]() {
            modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
            // A client that can't connect adds nothing to the count, so it shows as a lower rate
            // and not as an error. modbus_free accepts a null context.
            if (!ctx || modbus_connect(ctx) != 0) {
                modbus_free(ctx);
                return;
            }
            uint16_t regs[10];
            for (int i = 0; i < kReadsPerClient; ++i) {
                // The call returns the number of registers read, or -1 on failure; only a full
                // answer of 10 counts.
                if (modbus_read_registers(ctx, 0, 10, regs) == 10)
                    ++done;
            }
            modbus_close(ctx);
            modbus_free(ctx);
        });
    }
    for (std::thread &t : threads)
        t.join();
    return done.load();
}

// A libmodbus server for many clients at once, on a free loopback port.
class ManyClientServer
{
public:
    // Port 0 lets the system choose, so the real port is read back with getsockname. The socket
    // listens before the thread starts, so an early client waits in the backlog. The thread starts
    // last, in the body, because serve() uses the other members, including the flag declared after
    // it.
    explicit ManyClientServer(int registers = 10)
    {
        ctx = modbus_new_tcp("127.0.0.1", 0);
        // Only holding registers exist, from address 0 up to registers - 1.
        mapping = modbus_mapping_new(0, 0, registers, 0);
        listenFd = modbus_tcp_listen(ctx, 32);
        sockaddr_in a{};
        socklen_t n = sizeof a;
        getsockname(listenFd, reinterpret_cast<sockaddr *>(&a), &n);
        port = ntohs(a.sin_port);
        worker = std::thread([this] { serve(); });
    }
    ~ManyClientServer()
    {
        // The flag comes first, then the join: the context, mapping and listening socket may go
        // only once serve() has returned, at most about one select timeout after its last request.
        stopping = true;
        worker.join();
        ::close(listenFd);
        modbus_mapping_free(mapping);
        modbus_free(ctx);
    }
    int port = 0;

private:
    // One thread serves all connections with a single libmodbus context, which is pointed at
    // whichever socket has a request. Requests are therefore answered one after another.
    void serve()
    {
        fd_set all;
        FD_ZERO(&all);
        FD_SET(listenFd, &all);
        int highest = listenFd;
        uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        while (!stopping) {
            // select overwrites the set it is given, so it works on a copy and the full set stays
            // intact.
            fd_set ready = all;
            // Set anew on each pass, as Linux select changes it to the time left. The 100 ms bound
            // how long an idle server takes to notice the stop flag.
            timeval wait{0, 100000};
            if (select(highest + 1, &ready, nullptr, nullptr, &wait) <= 0)
                continue;
            for (int fd = 0; fd <= highest; ++fd) {
                if (!FD_ISSET(fd, &ready))
                    continue;
                if (fd == listenFd) {
                    const int client = ::accept(listenFd, nullptr, nullptr);
                    if (client >= 0) {
                        // The new client is not in this pass's ready set; its first request is
                        // picked up by the next select.
                        FD_SET(client, &all);
                        highest = std::max(highest, client);
                    }
                    continue;
                }
                modbus_set_socket(ctx, fd);
                // Gives the length of the request, or -1 when the peer has closed or the read
                // failed, which is how finished clients leave the set.
                const int n = modbus_receive(ctx, query);
                if (n > 0) {
                    modbus_reply(ctx, query, n, mapping);
                } else if (n < 0) {
                    ::close(fd);
                    // A closed descriptor left in the set would make the next select fail.
                    FD_CLR(fd, &all);
                }
            }
        }
        // Clients still connected at the stop are closed here; the listening socket is left to the
        // destructor.
        for (int fd = 0; fd <= highest; ++fd) {
            if (fd != listenFd && FD_ISSET(fd, &all))
                ::close(fd);
        }
    }
    modbus_t *ctx;
    modbus_mapping_t *mapping;
    int listenFd;
    std::thread worker;
    std::atomic<bool> stopping{false};
};

// Entry i maps tag T<i> to address i as a one-register INT16, so slaveConfig(10) gives T0 to T9 at
// 0 to 9 without gaps and one read covers them all.
Hmi::ModbusSlaveConfig slaveConfig(int registers)
{
    Hmi::ModbusSlaveConfig config;
    config.tcp.enabled = true;
    // The system picks the port; slavePort() finds it after the start.
    config.tcp.listenPort = 0;
    config.tcp.maxClients = 8;
    for (int i = 0; i < registers; ++i) {
        Hmi::ModbusMapEntry e;
        e.tag = QStringLiteral("T%1").arg(i);
        e.area = QStringLiteral("holding");
        e.address = i;
        e.type = QStringLiteral("INT16");
        e.access = QStringLiteral("rw");
        config.maps.append(e);
    }
    return config;
}

// Every tag reads the same constant, so the measured time holds the slave's own work and no real
// tag lookup.
Hmi::ServiceHooks constantTags()
{
    Hmi::ServiceHooks hooks;
    hooks.readTag = [](const QString &) { return Hmi::ServiceTagValue{true, 42, QStringLiteral("good"), 1}; };
    return hooks;
}

// Takes what follows the last colon of the listen address: a text ending in ":1502" gives 1502.
// Text that is no number gives 0. Call it after start().
int slavePort(const Hmi::ModbusSlave &slave)
{
    return slave.statusJson().value(QStringLiteral("listen")).toString().section(QLatin1Char(':'), -1).toInt();
}

void BM_ModbusSlaveReads(benchmark::State &state)
{
    Hmi::ModbusSlave slave;
    slave.start(slaveConfig(10), constantTags());
    const int port = slavePort(slave);
    const int clients = int(state.range(0));
    long reads = 0;
    for (auto _ : state)
        reads += readFromClients(port, clients);
    // Counts answered reads, so the reported items per second are requests per second.
    state.SetItemsProcessed(reads);
    slave.stop();
}
// Real time is needed because the benchmark thread mostly waits in join while other threads do the
// work.
BENCHMARK(BM_ModbusSlaveReads)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibmodbusServerReads(benchmark::State &state)
{
    ManyClientServer server;
    const int clients = int(state.range(0));
    long reads = 0;
    for (auto _ : state)
        reads += readFromClients(server.port, clients);
    state.SetItemsProcessed(reads);
}
BENCHMARK(BM_LibmodbusServerReads)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// User plus system time of all threads in the process, so it covers the client and both servers
// alike.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Microseconds per answered read; both stay 0 when the connection failed.
struct ReadCost
{
    double wallUs = 0.0;
    double cpuUs = 0.0;
};

// One client reading the registers from 0: wall time and process CPU per read.
ReadCost readCost(int port, int registers, int reads)
{
    ReadCost cost;
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
    if (!ctx || modbus_connect(ctx) != 0) {
        modbus_free(ctx);
        return cost;
    }
    std::vector<uint16_t> regs(static_cast<size_t>(registers));
    // The clocks start after the connect, so only the reads are measured.
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    int done = 0;
    for (int i = 0; i < reads; ++i)
        done += modbus_read_registers(ctx, 0, registers, regs.data()) == registers ? 1 : 0;
    // Divides by the answered reads, with 1 as the least to avoid a division by zero. Time spent
    // on failed reads is thus charged to the answered ones.
    cost.cpuUs = (processCpuSeconds() - cpuStart) * 1e6 / qMax(1, done);
    cost.wallUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / qMax(1, done);
    modbus_close(ctx);
    modbus_free(ctx);
    return cost;
}

void BM_ModbusSlaveBesideLibmodbus(benchmark::State &state)
{
    const int registers = int(state.range(0));
    Hmi::ModbusSlave slave;
    slave.start(slaveConfig(registers), constantTags());
    ManyClientServer server(registers);
    ReadCost slaveCost, libmodbusCost;
    constexpr int kRounds = 5;
    constexpr int kReads = 2000;
    for (auto _ : state) {
        // Slave and libmodbus take turns, so a slow spell of the machine tends to touch both.
        for (int round = 0; round < kRounds; ++round) {
            const ReadCost a = readCost(slavePort(slave), registers, kReads);
            const ReadCost b = readCost(server.port, registers, kReads);
            // Adding a fifth per round builds the mean: five rounds of 20 us add 4 each and give
            // 20. This holds for a single iteration, which the registration fixes.
            slaveCost.wallUs += a.wallUs / kRounds;
            slaveCost.cpuUs += a.cpuUs / kRounds;
            libmodbusCost.wallUs += b.wallUs / kRounds;
            libmodbusCost.cpuUs += b.cpuUs / kRounds;
        }
    }
    slave.stop();
    state.counters["slave_us"] = slaveCost.wallUs;
    state.counters["libmodbus_us"] = libmodbusCost.wallUs;
    // 24 us against 20 us gives 1.2, the limit of the target. The test avoids dividing by zero
    // when no libmodbus round connected.
    state.counters["time_ratio"] = libmodbusCost.wallUs > 0 ? slaveCost.wallUs / libmodbusCost.wallUs : 0.0;
    state.counters["cpu_ratio"] = libmodbusCost.cpuUs > 0 ? slaveCost.cpuUs / libmodbusCost.cpuUs : 0.0;
}
BENCHMARK(BM_ModbusSlaveBesideLibmodbus)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The slave's answer to a read of 100 registers alone, without the sockets: its part of a read above.
void BM_PduOf100Registers(benchmark::State &state)
{
    const Hmi::ModbusSlaveConfig config = slaveConfig(100);
    const Hmi::ServiceHooks hooks = constantTags();
    // The index is built once, outside the loop, so only the processing of the request is timed.
    const Hmi::ModbusMapIndex map(config.maps, hooks);
    // Function 3, start address 0, quantity 0x64 = 100, matching the 100 mapped registers.
    const QByteArray pdu = QByteArray::fromHex("0300000064");
    const QString peer = QStringLiteral("p");
    for (auto _ : state) {
        const Hmi::ModbusPduResult r = Hmi::modbusProcessPdu(config, map, pdu, hooks, peer, false);
        benchmark::DoNotOptimize(r.response.size());
    }
}
BENCHMARK(BM_PduOf100Registers);

// A write job handed to an idle engine-like thread and its answer.
void BM_WriteBoxRoundTrip(benchmark::State &state)
{
    QThread thread;
    // Without a parent, as moveToThread requires; it is deleted through deleteLater when its
    // thread finishes.
    auto *engine = new QObject;
    engine->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, engine, &QObject::deleteLater);
    thread.start();
    // The job does nothing but report success, which leaves the handover between the threads as
    // the measured cost.
    const Hmi::WriteJob job = [](QString *) { return Hmi::ExternalWriteStatus::Written; };
    for (auto _ : state) {
        QString error;
        benchmark::DoNotOptimize(Hmi::runWriteOnEngineThread(engine, job, &error));
    }
    // The thread must have ended before the QThread object is destroyed at the end of the scope.
    thread.quit();
    thread.wait();
}
BENCHMARK(BM_WriteBoxRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
