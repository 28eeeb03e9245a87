// Communication modules of the simulated PLC: Modbus TCP slave throughput for
// reads of 100 holding registers from one loopback client, and the timing of
// implicit O->T datagrams at an RPI of 10 ms (the poll thread's 1 ms tick).

#include <eip/EipConnection.h>
#include <firmware/MessageStore.h>
#include <firmware/OsLayer.h>
#include <firmware/StoredFiles.h>
#include <modbus/ModbusContext.h>
#include <modbus/ModbusSlave.h>
#include <vm/core/PlcInstanceContext.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The system assigns a free port, and the probe gives it up on return so that the slave can bind
// it.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void BM_ModbusTcpSlaveRead100(benchmark::State &state)
{
    // The slave's server runs an event loop on its worker thread.
    static int argc = 1;
    // QCoreApplication keeps references to argc and argv, so they are static like the application
    // itself. The library may call this function several times, and the application must be
    // created only once.
    static char name[] = "sim_comm_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    auto instance = std::make_unique<PlcInstanceContext>();
    // The instance is made current before the slave is created and stays so until the slave is
    // destroyed.
    PlcInstanceContext::setCurrent(instance.get());
    QTemporaryDir root;
    fsSetRoot(root.path().toUtf8().constData());
    MessageStore store;
    const int port = freePort();
    (void)storeDeviceFile("MTSLAVE", "<MTSlave Port=\"" + QByteArray::number(port) + "\" Timeout=\"0\"/>");
    PLC_MODULE::plc_modbusTcpSlave slave(ModuleBinding{instance->memory, &store, nullptr, "bench"});
    // Loads the entry stored just above under the same name, so the file has to be written first.
    slave.loadConfig("MTSLAVE");
    // The server comes up on its own thread; this waits up to 500 x 2 ms = 1 s for it to listen.
    for (int i = 0; i < 500 && !slave.listening(); ++i)
        QThread::msleep(2);
    ModbusContext *client = mb_new_tcp("127.0.0.1", port);
    mb_set_slave(client, 1);
    if (!slave.listening() || mb_connect(client) != 0) {
        state.SkipWithError("Modbus TCP slave not reachable");
        mb_free(client);
        return;
    }
    quint16 values[100];
    for (auto _ : state) {
        if (mb_read_holding_registers(client, 0, 100, values) != 100) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(values);
    }
    // One item is one read of 100 registers, not one register.
    state.SetItemsProcessed(state.iterations());
    // The client hangs up before the slave is destroyed.
    mb_close(client);
    mb_free(client);
    slave.destroy();
    PlcInstanceContext::setCurrent(nullptr);
}
BENCHMARK(BM_ModbusTcpSlaveRead100)->UseRealTime();

// Sends at a 10 ms RPI for `seconds`, ticking every millisecond as the poll
// thread does; reports the deviation of the intervals between datagrams.
void BM_EipO2TJitter(benchmark::State &state)
{
    using namespace eipScanner;
    const int seconds = int(state.range(0));
    for (auto _ : state) {
        // Bound to port 0; getsockname then tells which port the sender must aim at.
        sockets::UDPBoundSocket receiver(EndPoint("127.0.0.1", 0));
        sockaddr_in a{};
        socklen_t size = sizeof a;
        ::getsockname(receiver.fd(), reinterpret_cast<sockaddr *>(&a), &size);
        IOConnection connection;
        // In microseconds: 10000 is the 10 ms interval that the deviations below are measured
        // against.
        connection.o2tApi = 10000;
        connection.t2oApi = 0xFFFFFF;
        connection.multiplierValue = 128;
        connection.o2tDataSize = 8;
        connection.setDataToSend(QByteArray(8, '\0'));
        connection.sendSocket = std::make_unique<sockets::UDPSocket>(EndPoint("127.0.0.1", ntohs(a.sin_port)));
        std::vector<qint64> arrivals;
        std::atomic<bool> done{false};
        // Arrivals are stamped on a thread of their own, so the sender's sleeps don't delay the
        // stamps. The 20 ms poll limit lets the thread see the stop flag, and the inner loop
        // empties the socket after each wake-up.
        std::thread listen([&] {
            QElapsedTimer clock;
            clock.start();
            while (!done.load()) {
                pollfd p{receiver.fd(), POLLIN, 0};
                if (::poll(&p, 1, 20) > 0) {
                    QByteArray d;
                    while (receiver.Receive(600, d))
                        arrivals.push_back(clock.nsecsElapsed() / 1000);
                }
            }
        });
        const quint32 end = steadyMs() + quint32(seconds) * 1000;
        // Sending is counted from now, not from the field's initial value.
        connection.lastSendMs = steadyMs();
        // The signed difference survives a wrap of the 32-bit clock: from 0xFFFFFF00, 10,000 ms
        // later is 9744, and the subtraction still gives 10,000.
        while (qint32(end - steadyMs()) > 0) {
            // The receiver never answers, so the time of the last reception is renewed by hand on
            // each tick.
            connection.lastReceiveMs = steadyMs();
            connection.notifyTime();
            osMsleep(1);
        }
        // The listener must be joined before its arrivals are read, as the vector has no lock.
        done = true;
        listen.join();
        std::vector<double> deviations;
        // Starts at 1 because n arrivals have n - 1 intervals. An interval of 10,250 us gives 250,
        // one of 9,900 gives 100.
        for (size_t i = 1; i < arrivals.size(); ++i)
            deviations.push_back(std::abs(double(arrivals[i] - arrivals[i - 1]) - 10000.0));
        std::sort(deviations.begin(), deviations.end());
        // Also true for a single datagram, which has no interval.
        if (deviations.empty()) {
            state.SkipWithError("no datagrams");
            return;
        }
        state.counters["datagrams"] = double(arrivals.size());
        state.counters["jitter_max_us"] = deviations.back();
        // Relies on the sort: with 999 deviations the index is 998 x 0.99 = 988.02, cut to 988,
        // and the median is at 499.
        state.counters["jitter_p99_us"] = deviations[size_t(double(deviations.size() - 1) * 0.99)];
        state.counters["jitter_median_us"] = deviations[deviations.size() / 2];
    }
}
// The argument is the sending time in seconds; one iteration is enough, as it already takes 10 s
// and sets the counters itself.
BENCHMARK(BM_EipO2TJitter)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
