// The MC driver against the MC fixture server over loopback TCP. Targets: a
// poll of 1,000 words at D0..D999 and 1,000 bits at M0..M999 of one period
// takes exactly the planned three requests (two word reads, one bit read);
// one-plan polls run at least 2,000 exchanges/s. The fixture's own rate, a raw
// client making the same exchange, is reported beside it as the ceiling.
#include <drivers/common/HmiDriverApi.h>
#include <modbus/tests/ModbusPeers.h>

#include <benchmark/benchmark.h>

#include <QLibrary>

#include <string>
#include <vector>

namespace {

const QString kFixture = QStringLiteral(QUORVANTIS_SOURCE_DIR "/panel/drivers/tests/data/mc_fixture.py");

// Discards the tag updates, so the timings hold no work of a consumer.
void ignoreValue(void *, const HmiTagUpdate *) {}

// One driver instance connected to its own fixture server. The constructor stops at the first step
// that fails and leaves ok false, so callers test ok before they poll. The three vectors must have
// the same length, because the loop over ids also indexes the other two.
struct McSession
{
    McSession(const std::vector<std::string> &tags, const std::vector<std::string> &addresses,
              const std::vector<int> &types)
        : plugin(QStringLiteral(TARNLINK_MELSEC_Q_PATH)), ids(tags), texts(addresses)
    {
        ok = server.start({QStringLiteral("tcp"), QStringLiteral("0")}, kFixture);
        const auto getApi = reinterpret_cast<HmiGetApiFunction>(plugin.resolve("tarnlink_get_api"));
        api.size = sizeof api;
        ok = ok && getApi && getApi(1, &api);
        if (!ok)
            return;
        // The c_str() pointers hold only while ids and texts stay unchanged, so both are complete
        // before this loop and are kept as members beside the map.
        for (size_t i = 0; i < ids.size(); ++i)
            map.push_back(HmiMapEntry{ids[i].c_str(), texts[i].c_str(), "r", types[i], 1});
        HmiDriverConfig cfg{};
        cfg.host = "127.0.0.1";
        cfg.port = server.port;
        cfg.station = -1;
        cfg.timeoutMs = 2000;
        cfg.reconnectMs = 1000;
        cfg.driverOptions = "";
        instance = api.create();
        ok = api.start(instance, &cfg, map.data(), int(map.size()), &sink) == 1;
    }
    ~McSession()
    {
        // The instance is still null when the server or the driver's API was not available, since
        // the constructor then returned before create.
        if (instance)
            api.destroy(instance);
    }
    // Cuts the first four characters off the fixture's answer and counts the comma-separated
    // entries in the rest: two commas mean three requests, and an empty rest means none.
    int loggedRequests()
    {
        const QByteArray line = server.command("log").mid(4);
        return line.isEmpty() ? 0 : line.count(',') + 1;
    }

    PythonModbusServer server;
    QLibrary plugin;
    HmiDriverApi api{};
    std::vector<std::string> ids, texts;
    std::vector<HmiMapEntry> map;
    // The driver gets this object's address in start, so it is a member: the destructor's body
    // destroys the instance before any member goes.
    HmiTagSink sink{nullptr, ignoreValue, nullptr};
    void *instance = nullptr;
    bool ok = false;
};

void BM_McPollCycleThousandWordsThousandBits(benchmark::State &state)
{
    std::vector<std::string> ids, addresses;
    std::vector<int> types;
    // Words and bits alternate in the map (D0, M0, D1, M1), so neighbouring entries are never of
    // the same device and the three planned requests can't come from runs of adjacent entries.
    for (int i = 0; i < 1000; ++i) {
        ids.push_back("W" + std::to_string(i));
        addresses.push_back("D" + std::to_string(i));
        types.push_back(HMI_VALUE_INT16);
        ids.push_back("B" + std::to_string(i));
        addresses.push_back("M" + std::to_string(i));
        types.push_back(HMI_VALUE_BOOL);
    }
    McSession s(ids, addresses, types);
    if (!s.ok) {
        state.SkipWithError("MC session did not start");
        return;
    }
    // The result is dropped on purpose: this call is here to keep requests logged during start out
    // of the count taken after the loop.
    s.loggedRequests();
    // The time given to poll is a made-up clock that moves on by 10 in each iteration, however
    // long the poll really took.
    long long now = 1000000;
    for (auto _ : state) {
        now += 10;
        s.api.poll(s.instance, now);
        if (s.api.quality(s.instance) != HMI_QUALITY_GOOD) {
            state.SkipWithError(s.api.error(s.instance));
            break;
        }
    }
    // With 100 iterations, 300 logged requests give 3, the planned number.
    state.counters["requests_per_cycle"] = double(s.loggedRequests()) / double(state.iterations());
}
BENCHMARK(BM_McPollCycleThousandWordsThousandBits)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_McOnePlanPolls(benchmark::State &state)
{
    McSession s({"A"}, {"D0"}, {HMI_VALUE_INT16});
    if (!s.ok) {
        state.SkipWithError("MC session did not start");
        return;
    }
    long long now = 1000000;
    for (auto _ : state) {
        now += 10;
        s.api.poll(s.instance, now);
    }
    state.SetItemsProcessed(state.iterations());
    s.loggedRequests();
}
// Rates are taken over wall time, because an exchange includes waiting on the socket, which this
// thread's CPU time would leave out.
BENCHMARK(BM_McOnePlanPolls)->UseRealTime();

// The same one-word read with a bare socket: the fixture's own ceiling.
void BM_FixtureRawExchange(benchmark::State &state)
{
    PythonModbusServer server;
    if (!server.start({QStringLiteral("tcp"), QStringLiteral("0")}, kFixture)) {
        state.SkipWithError("fixture did not start");
        return;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(server.port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        state.SkipWithError("connect failed");
        ::close(fd);
        return;
    }
    const QByteArray request = hexBytes("50 00 00 FF FF 03 00 0C 00 10 00 01 04 00 00 00 00 00 A8 01 00");
    char reply[64];
    for (auto _ : state) {
        (void)!::send(fd, request.constData(), size_t(request.size()), 0);
        size_t got = 0;
        // TCP may deliver the reply in pieces, so bytes are gathered until 13 have come. Leaving
        // earlier would let the rest be taken for the start of the next reply.
        while (got < 13) {
            const ssize_t n = ::recv(fd, reply + got, sizeof reply - got, 0);
            if (n <= 0)
                break;
            got += size_t(n);
        }
    }
    state.SetItemsProcessed(state.iterations());
    ::close(fd);
    server.command("log");
}
BENCHMARK(BM_FixtureRawExchange)->UseRealTime();

} // namespace
