// The S7 driver through our libsnap7.so against node-snap7's S7 server: 100 tags across DB1 and M read
// with the multi-item requests of the negotiated PDU, beside node-snap7's own S7Client making the same
// reads (target: within 2x of it). And the FINS/TCP driver's exchange rate against the FINS fixture
// (target: at least 2,000 exchanges/s).
#include <drivers/common/HmiDriverApi.h>
#include <drivers/tests/NodePeer.h>

#include <benchmark/benchmark.h>

#include <QLibrary>

#include <string>
#include <vector>

namespace {

void ignoreValue(void *, const HmiTagUpdate *) {}

struct Session
{
    Session(const char *plugin, const std::string &host, int port, const char *options,
            const std::vector<std::string> &addresses)
        : library(QString::fromUtf8(plugin)), texts(addresses)
    {
        const auto getApi = reinterpret_cast<HmiGetApiFunction>(library.resolve("tarnlink_get_api"));
        api.size = sizeof api;
        if (!getApi || !getApi(1, &api))
            return;
        for (size_t i = 0; i < texts.size(); ++i)
            ids.push_back("T" + std::to_string(i));
        for (size_t i = 0; i < texts.size(); ++i)
            map.push_back(HmiMapEntry{ids[i].c_str(), texts[i].c_str(), "r", HMI_VALUE_INT16, 1});
        hostText = host;
        HmiDriverConfig cfg{};
        cfg.host = hostText.c_str();
        cfg.port = port;
        cfg.station = 0;
        cfg.timeoutMs = 2000;
        cfg.reconnectMs = 1000;
        cfg.driverOptions = options;
        instance = api.create();
        ok = api.start(instance, &cfg, map.data(), int(map.size()), &sink) == 1;
    }
    ~Session()
    {
        if (instance)
            api.destroy(instance);
    }
    // Polls until every plan was read once more; false when the link is not good.
    bool cycle(long long &now)
    {
        now += 10;
        api.poll(instance, now);
        return api.quality(instance) == HMI_QUALITY_GOOD;
    }

    QLibrary library;
    HmiDriverApi api{};
    std::vector<std::string> texts, ids;
    std::string hostText;
    std::vector<HmiMapEntry> map;
    HmiTagSink sink{nullptr, ignoreValue, nullptr};
    void *instance = nullptr;
    bool ok = false;
};

// 50 words of DB1 and 50 of M, every other word, so that every tag is an item of its own.
std::vector<std::string> hundredS7Tags()
{
    std::vector<std::string> addresses;
    for (int i = 0; i < 50; ++i) {
        addresses.push_back("DB1.DBW" + std::to_string(4 * i));
        addresses.push_back("MW" + std::to_string(4 * i));
    }
    return addresses;
}

void BM_S7DriverHundredTags(benchmark::State &state)
{
    const QString missing = NodePeer::missing("node-snap7");
    if (!missing.isEmpty()) {
        state.SkipWithError(missing.toStdString().c_str());
        return;
    }
    NodePeer server;
    if (!server.start(QStringLiteral(QUORVANTIS_SOURCE_DIR "/panel/drivers/tests/data/s7_server.js"), {})) {
        state.SkipWithError("node-snap7 S7 server did not start");
        return;
    }
    Session s(TARNLINK_S7_1200_PATH, "127.0.0.1:" + std::to_string(server.port), 0,
              R"({"snap7Library": "libsnap7.so"})", hundredS7Tags());
    if (!s.ok) {
        state.SkipWithError(s.api.error ? s.api.error(s.instance) : "S7 driver did not start");
        return;
    }
    long long now = 1000000;
    for (auto _ : state)
        if (!s.cycle(now)) {
            state.SkipWithError(s.api.error(s.instance));
            break;
        }
    state.SetItemsProcessed(state.iterations() * 100);
    // The same 100 items with node-snap7's S7Client, as multi-item reads of at most 20 items.
    const QByteArray rate = server.command("bench 200 100", 60000);
    if (rate.startsWith("bench "))
        state.counters["node_snap7_cycles_per_s"] = rate.mid(6).toDouble();
}
BENCHMARK(BM_S7DriverHundredTags)->UseRealTime();

void BM_FinsTcpExchanges(benchmark::State &state)
{
    ScriptPeer fixture;
    if (!fixture.startProgram(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral(QUORVANTIS_SOURCE_DIR "/panel/drivers/tests/data/fins_fixture.py"),
                               QStringLiteral("tcp")})) {
        state.SkipWithError("FINS fixture did not start");
        return;
    }
    Session s(TARNLINK_OMRON_FINS_TCP_PATH, "127.0.0.1", fixture.port, "", {"D0"});
    if (!s.ok) {
        state.SkipWithError("FINS/TCP driver did not start");
        return;
    }
    long long now = 1000000;
    int n = 0;
    for (auto _ : state) {
        if (!s.cycle(now)) {
            state.SkipWithError(s.api.error(s.instance));
            break;
        }
        if (++n % 1000 == 0)
            fixture.command("log"); // keeps the fixture's request log short
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FinsTcpExchanges)->UseRealTime();

} // namespace
