// The serial Modbus masters against an RTU slave that answers at once, in the time its line takes: the panel
// runtime's master polling eight tags, each its own read, every 100 ms, and the simulated PLC's master reading
// one register after another, at 9600 and 19200 baud, and at 9600 on a line that echoes each request (a two-wire
// converter whose receiver stays on). Target: the runtime's tags read at their configured period where the line
// carries that many reads (at 19200 baud; at 9600 the line's time of eight reads is some 190 ms), the simulated
// master as many reads a second as the line carries (some 42 at 9600 baud, 80 at 19200), the echoing line alike.
#include <foundation/modbus/ModbusChecksum.h>
#include <modbus/ModbusContext.h>
#include <drivers/common/HmiDriverApi.h>

#include <benchmark/benchmark.h>

#include <QLibrary>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Station 1 on a pseudo-terminal: each read of holding registers answered whole once a line at the rate would
// have carried the request, a frame gap and the answer; on an echoing line the request comes back at once first.
class AnsweringSlave
{
public:
    AnsweringSlave(int baud, bool echo) : m_baud(baud), m_echo(echo)
    {
        char name[128] = {};
        int far = -1;
        if (::openpty(&m_fd, &far, name, nullptr, nullptr) != 0)
            return;
        termios t{};
        tcgetattr(m_fd, &t);
        cfmakeraw(&t);
        tcsetattr(m_fd, TCSANOW, &t);
        m_far = far;
        path = name;
        m_thread = std::thread([this] { serve(); });
    }
    ~AnsweringSlave()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
        ::close(m_far);
    }

    std::string path;
    std::atomic<long> answered{0};

private:
    void serve()
    {
        std::vector<uint8_t> request;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            uint8_t buffer[256];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            request.insert(request.end(), buffer, buffer + n);
            while (request.size() >= 8) {
                if (!ModbusWire::crc16Holds(request.data(), 8)) {
                    request.erase(request.begin());
                    continue;
                }
                answer(request.data());
                request.erase(request.begin(), request.begin() + 8);
            }
        }
    }

    void answer(const uint8_t *request)
    {
        if (m_echo)
            (void)!::write(m_fd, request, 8);
        const int count = request[4] << 8 | request[5];
        std::vector<uint8_t> reply{request[0], request[1], uint8_t(2 * count)};
        for (int i = 0; i < count; ++i) {
            reply.push_back(0);
            reply.push_back(uint8_t(i));
        }
        const uint16_t crc = ModbusWire::crc16(reply.data(), reply.size());
        reply.push_back(uint8_t(crc));
        reply.push_back(uint8_t(crc >> 8));
        // The request's characters came at once; a line brings the answer's last byte only after all of them.
        const long long characters2 = 2LL * (8 + long(reply.size())) + 7;
        std::this_thread::sleep_for(std::chrono::microseconds(characters2 * 10 * 1000000 / (2LL * m_baud)));
        if (request[1] == 3 && ::write(m_fd, reply.data(), reply.size()) == ssize_t(reply.size()))
            ++answered;
    }

    int m_baud;
    bool m_echo;
    int m_fd = -1;
    int m_far = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

constexpr int kTags = 8;
constexpr int kPollMs = 100;
constexpr auto kRun = std::chrono::seconds(3);

struct TagCounter
{
    static void onValue(void *context, const HmiTagUpdate *update)
    {
        if (update->quality == HMI_QUALITY_GOOD)
            ++(*static_cast<std::map<std::string, long> *>(context))[update->tagId];
    }
};

// Eight tags 200 registers apart, each its own read, polled every 100 ms with a time-out of 500 ms.
void BM_RuntimeRtuMasterPolls(benchmark::State &state)
{
    const int baud = int(state.range(0));
    AnsweringSlave slave(baud, state.range(1) != 0);
    QLibrary plugin(QStringLiteral(TARNLINK_MODBUS_RTU_PATH));
    const auto getApi = reinterpret_cast<HmiGetApiFunction>(plugin.resolve("tarnlink_get_api"));
    HmiDriverApi api{};
    api.size = sizeof api;
    if (slave.path.empty() || !getApi || !getApi(1, &api)) {
        state.SkipWithError("no pseudo-terminal or plug-in");
        return;
    }
    std::map<std::string, long> reads;
    HmiTagSink sink{&reads, &TagCounter::onValue, nullptr};
    HmiDriverConfig cfg{};
    cfg.serialPort = slave.path.c_str();
    cfg.baudRate = baud;
    cfg.dataBits = 8;
    cfg.stopBits = 1;
    cfg.parity = "N";
    cfg.station = 1;
    cfg.timeoutMs = 500;
    cfg.reconnectMs = 1000;
    std::vector<std::string> ids, addresses;
    for (int i = 0; i < kTags; ++i) {
        ids.push_back("T" + std::to_string(i));
        addresses.push_back("4x" + std::to_string(200 * i));
    }
    std::vector<HmiMapEntry> map;
    for (int i = 0; i < kTags; ++i)
        map.push_back({ids[size_t(i)].c_str(), addresses[size_t(i)].c_str(), "r", HMI_VALUE_INT16, kPollMs});
    void *d = api.create();
    if (api.start(d, &cfg, map.data(), int(map.size()), &sink) != 1) {
        state.SkipWithError("start failed");
        api.destroy(d);
        return;
    }
    double seconds = 0;
    long answered = 0;
    for (auto _ : state) {
        reads.clear();
        const long before = slave.answered;
        const auto begin = Clock::now();
        while (Clock::now() - begin < kRun) {
            api.poll(d, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        answered += slave.answered - before;
    }
    long fewest = -1;
    for (const std::string &id : ids)
        fewest = fewest < 0 || reads[id] < fewest ? reads[id] : fewest;
    state.counters["requests_per_s"] = double(answered) / seconds;
    state.counters["slowest_tag_period_ms"] = fewest > 0 ? 1000.0 * seconds / double(state.iterations()) / double(fewest) : 0;
    state.counters["configured_period_ms"] = kPollMs;
    api.destroy(d);
}
// Arguments: the rate, and whether the line echoes.
BENCHMARK(BM_RuntimeRtuMasterPolls)
    ->Args({9600, 0})
    ->Args({19200, 0})
    ->Args({9600, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One register after another, each its own request, with a time-out of 500 ms.
void BM_SimulatedRtuMasterReads(benchmark::State &state)
{
    const int baud = int(state.range(0));
    AnsweringSlave slave(baud, state.range(1) != 0);
    ModbusContext *ctx = slave.path.empty() ? nullptr : mb_new_serial(slave.path.c_str(), baud, 'N', 8, 1);
    if (!ctx || mb_set_slave(ctx, 1) != 0 || mb_set_response_timeout(ctx, 0, 500000) != 0 || mb_connect(ctx) != 0) {
        state.SkipWithError("no pseudo-terminal or connection");
        if (ctx)
            mb_free(ctx);
        return;
    }
    long failed = 0;
    int address = 0;
    for (auto _ : state) {
        uint16_t value = 0;
        if (mb_read_holding_registers(ctx, address, 1, &value) != 1)
            ++failed;
        address = (address + 200) % (200 * kTags);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["failed"] = double(failed);
    mb_close(ctx);
    mb_free(ctx);
}
BENCHMARK(BM_SimulatedRtuMasterReads)
    ->Args({9600, 0})
    ->Args({19200, 0})
    ->Args({9600, 1})
    ->MinTime(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
