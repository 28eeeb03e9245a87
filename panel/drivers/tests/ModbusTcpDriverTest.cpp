/*
 * Drives the Modbus TCP driver plugin through its C function table and checks both what it reports
 * and what reaches the wire or the peer's registers. A test fills a config and a tag map, calls
 * start, then hands poll a made-up time in milliseconds, so periods pass without sleeping. Polled
 * values land in a sink that keeps its reports in order, and refusals show as a return of 0 plus
 * an error text. The peers are a libmodbus server inside the fixture, a Python server, and raw
 * sockets scripted on a thread. The driver runs on the test's own thread, so a scripted peer needs
 * another one. The handle from create has to be destroyed while the plugin and the sink still
 * exist.
 */
#include "PluginLoader.h"

#include <modbus/tests/ModbusPeers.h>

#include "LibmodbusServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

// Members are built top to bottom and destroyed in reverse: the server must exist before its port
// is copied into the config, and the plugin must be loaded before its table is taken. The
// destructor body runs before any member goes, so destroy still finds the plugin, sink and server
// alive.
struct TcpFixture : ::testing::Test
{
    LibmodbusServer server;
    LoadedPlugin plugin{TARNLINK_MODBUS_TCP_PATH};
    HmiDriverApi api = plugin.table();
    CollectingSink sink;
    std::string host = "127.0.0.1";
    // Value-initialised, so fields that a test does not set are zero or null. It holds raw
    // pointers, which is why the host text is a member of its own and option strings are kept in
    // named locals.
    HmiDriverConfig cfg{};
    void *d = api.create();

    TcpFixture()
    {
        cfg.host = host.c_str();
        cfg.port = server.port;
        cfg.station = 0;
        cfg.timeoutMs = 2000;
        // Much longer than the 100 ms steps between polls, so a poll that succeeds one step later
        // shows that the link was kept and not reopened.
        cfg.reconnectMs = 3000;
    }
    ~TcpFixture() override { api.destroy(d); }

    // May be called again on the same handle to replace the map; several tests do. Earlier reports
    // stay in the sink across such a restart.
    bool start(const std::vector<HmiMapEntry> &map)
    {
        return api.start(d, &cfg, map.data(), int(map.size()), &sink.sink) == 1;
    }
    int valueOf(const std::string &id)
    {
        // Searches from the newest report back, so a later poll hides earlier values. Quality is
        // ignored, and every type but BOOL is read as a 16-bit integer, so wide values cannot be
        // checked here.
        for (auto it = sink.seen.rbegin(); it != sink.seen.rend(); ++it)
            if (it->tagId == id)
                return it->value.type == HMI_VALUE_BOOL ? it->value.v.b : it->value.v.i16;
        // Stands for a tag with no report, so a test cannot tell it from a register that really
        // holds -1.
        return -1;
    }
};

// A socket listening on a free loopback port, for a peer the test plays byte by byte; -1 on failure.
int loopbackListener()
{
    // The port stays 0 from the zeroed address, which makes the kernel pick a free one; portOf
    // reads it back. Listening starts before the peer thread exists, so a connect that comes ahead
    // of accept waits in the backlog and is not refused.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0) {
        if (listener >= 0)
            ::close(listener);
        return -1;
    }
    return listener;
}

int portOf(int listener)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr *>(&a), &n);
    // The kernel fills in the port in network byte order, while the config takes it in host order.
    return ntohs(a.sin_port);
}

// Clears the whole view before setting type and value, so no unused field carries stray bytes into
// the driver.
HmiValueView int16(int v)
{
    HmiValueView view{};
    view.type = HMI_VALUE_INT16;
    view.v.i16 = int16_t(v);
    return view;
}

} // namespace

TEST_F(TcpFixture, AdjacentRegistersShareOneRequest)
{
    server.mapping->tab_registers[10] = 111;
    server.mapping->tab_registers[11] = 222;
    server.mapping->tab_registers[12] = 333;
    // The two spellings, 4x10 and hr:11, name the same register area with zero-based addresses, so
    // registers 10 and 11 can merge into one read of start 10, count 2.
    ASSERT_TRUE(start({{"A", "4x10", "r", HMI_VALUE_INT16, 100}, {"B", "hr:11", "r", HMI_VALUE_INT16, 100}}));
    api.poll(d, 10000);
    EXPECT_EQ(api.quality(d), 2) << api.error(d);
    auto log = server.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].unit, 0);
    EXPECT_EQ(log[0].function, 3);
    EXPECT_EQ(log[0].start, 10);
    EXPECT_EQ(log[0].count, 2);
    EXPECT_EQ(valueOf("A"), 111);
    EXPECT_EQ(valueOf("B"), 222);

    server.clear();
    // Register 11 is no longer mapped, and the gap splits the read: 10 alone, then 12 alone.
    // Without the clear above, the request from the first half would still be counted.
    ASSERT_TRUE(start({{"A", "4x10", "r", HMI_VALUE_INT16, 100}, {"C", "4x12", "r", HMI_VALUE_INT16, 100}}));
    api.poll(d, 20000);
    log = server.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].start, 12);
    EXPECT_EQ(log[1].count, 1);
    EXPECT_EQ(valueOf("C"), 333);
}

TEST_F(TcpFixture, WritesLandAndComeBack)
{
    ASSERT_TRUE(start({{"Coil", "coil:3", "rw", HMI_VALUE_BOOL, 100},
                       {"Reg", "4x5", "RW", HMI_VALUE_INT16, 100},
                       {"In", "di:1", "rw", HMI_VALUE_BOOL, 100},
                       {"Ro", "4x6", "r", HMI_VALUE_INT16, 100}}));
    api.poll(d, 10000);
    HmiValueView on{};
    on.type = HMI_VALUE_BOOL;
    on.v.b = true;
    EXPECT_EQ(api.write(d, "Coil", &on), 1) << api.error(d);
    const HmiValueView v = int16(-7);
    EXPECT_EQ(api.write(d, "Reg", &v), 1) << api.error(d);
    EXPECT_EQ(server.mapping->tab_bits[3], 1);
    // The register is unsigned, so -7 is stored as 65529 and has to be cast back before comparing.
    EXPECT_EQ(int16_t(server.mapping->tab_registers[5]), -7);
    // Exactly one 100 ms period after the first poll, so the tags are due again and the written
    // values come back through a read.
    api.poll(d, 10100);
    EXPECT_EQ(valueOf("Coil"), 1);
    EXPECT_EQ(valueOf("Reg"), -7);

    // Refused before anything is sent: half of a wider value never lands in the register.
    server.clear();
    HmiValueView real{};
    real.type = HMI_VALUE_REAL;
    EXPECT_EQ(api.write(d, "Reg", &real), 0);
    EXPECT_STREQ(api.error(d), "value type does not match tag");
    EXPECT_EQ(api.write(d, "In", &on), 0);
    EXPECT_STREQ(api.error(d), "write supports coil and holding register only");
    EXPECT_EQ(api.write(d, "Ro", &v), 0);
    EXPECT_STREQ(api.error(d), "tag is read-only");
    // The refusals above must come from the driver itself: the log was cleared before them, and a
    // single request sent would show up here.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(int16_t(server.mapping->tab_registers[5]), -7);
}

// Two-register tags go out by function 16 in the connection's word order; an exception to a write
// is the device's refusal and leaves the link up.
TEST_F(TcpFixture, WideValuesAreWrittenWholeInTheWordOrder)
{
    // Lower case and surrounding spaces are deliberate: the option must still be taken as CDAB.
    // The string has to outlive start, because the config only points at it.
    const std::string options = R"({"wordOrder":" cdab "})";
    cfg.driverOptions = options.c_str();
    ASSERT_TRUE(start({{"Sp", "4x10", "rw", HMI_VALUE_REAL, 100},
                       {"Count", "4x20", "rw", HMI_VALUE_UINT32, 100},
                       {"Far", "4x99", "rw", HMI_VALUE_REAL, 100}}));
    HmiValueView real{};
    real.type = HMI_VALUE_REAL;
    real.v.f32 = 12.5f;
    // No poll has run yet, so a write has to work without one before it.
    ASSERT_EQ(api.write(d, "Sp", &real), 1) << api.error(d);
    HmiValueView count{};
    count.type = HMI_VALUE_UINT32;
    count.v.u32 = 0x00010002;
    ASSERT_EQ(api.write(d, "Count", &count), 1) << api.error(d);
    auto log = server.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].function, 16);
    EXPECT_EQ(log[0].start, 10);
    EXPECT_EQ(log[0].count, 2);
    // 12.5 as a float is 0x41480000. CDAB sends the low word first, so register 10 gets 0x0000 and
    // register 11 gets 0x4148; likewise 0x00010002 becomes 0x0002, 0x0001.
    EXPECT_EQ(server.mapping->tab_registers[10], 0x0000);
    EXPECT_EQ(server.mapping->tab_registers[11], 0x4148);
    EXPECT_EQ(server.mapping->tab_registers[20], 0x0002);
    EXPECT_EQ(server.mapping->tab_registers[21], 0x0001);

    // Register 100 lies past the server's end: exception 2, nothing of the value written.
    EXPECT_EQ(api.write(d, "Far", &real), 0);
    EXPECT_STREQ(api.error(d), "Modbus exception 2");
    EXPECT_EQ(server.mapping->tab_registers[99], 0);
    ASSERT_EQ(api.write(d, "Sp", &real), 1) << api.error(d);
    // Still the first connection, although a write was refused between two good ones.
    EXPECT_EQ(server.connections, 1);

    const std::string bad = R"({"wordOrder":"ACBD"})";
    cfg.driverOptions = bad.c_str();
    EXPECT_FALSE(start({{"Sp", "4x10", "rw", HMI_VALUE_REAL, 100}}));
    EXPECT_STREQ(api.error(d), "bad wordOrder");
}

// An exception answers one plan: its tags read bad, the link stays and the next plans are read.
TEST_F(TcpFixture, AnExceptionMarksOnlyItsPlanBad)
{
    server.mapping->tab_registers[1] = 11;
    server.mapping->tab_registers[60] = 66;
    ASSERT_TRUE(start({{"Ok", "4x1", "rw", HMI_VALUE_INT16, 100},
                       {"Far", "4x500", "r", HMI_VALUE_INT16, 100},
                       {"After", "4x60", "r", HMI_VALUE_INT16, 100}}));
    api.poll(d, 10000);
    EXPECT_STREQ(api.error(d), "Modbus exception 2 reading hr:500 count 1");
    EXPECT_EQ(api.quality(d), 2);
    EXPECT_EQ(valueOf("Ok"), 11);
    EXPECT_EQ(valueOf("After"), 66);
    // The loop has no break, so this ends at the newest report for the tag. It points into the
    // sink's storage and is used up before the next poll adds to it.
    const Reported *far = nullptr;
    for (const Reported &r : sink.seen)
        if (r.tagId == "Far")
            far = &r;
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->quality, HMI_QUALITY_BAD);

    // The next period reads on over the same connection, and writes go through at once.
    server.mapping->tab_registers[60] = 67;
    // The clock moves 100 ms against a reconnect wait of 3000 ms.
    api.poll(d, 10100);
    EXPECT_EQ(valueOf("After"), 67);
    const HmiValueView v = int16(5);
    EXPECT_EQ(api.write(d, "Ok", &v), 1) << api.error(d);
    EXPECT_EQ(server.connections, 1);
}

// A device that drops the connection after a few requests still has every plan read: each new
// connection goes on with the plan the last one did not answer.
TEST_F(TcpFixture, ADeviceThatDropsTheLinkStillHasEveryPlanRead)
{
    server.closeEvery = 4;
    // The loop below advances the clock by 1 ms per poll, so a dropped link may be reopened on the
    // next one.
    cfg.reconnectMs = 1;
    std::vector<std::string> ids, addresses;
    for (int i = 0; i < 15; ++i) {
        ids.push_back("T" + std::to_string(i));
        // Every second register (0, 2, up to 28) keeps neighbours from merging, which gives
        // fifteen separate plans.
        addresses.push_back("4x" + std::to_string(i * 2));
        server.mapping->tab_registers[i * 2] = uint16_t(100 + i);
    }
    std::vector<HmiMapEntry> map;
    // Built only after both string vectors are complete: the entries keep c_str() pointers, and a
    // vector that grew later could move its strings and leave them dangling. The 100000 ms period
    // keeps a tag already read from falling due again during the loop.
    for (int i = 0; i < 15; ++i)
        map.push_back({ids[size_t(i)].c_str(), addresses[size_t(i)].c_str(), "r", HMI_VALUE_INT16, 100000});
    ASSERT_TRUE(start(map));
    // Stops at fifteen requests, or after ten polls if the driver makes no progress, so a failure
    // cannot hang the test.
    for (long long now = 10000; now < 10010 && server.requests().size() < 15; ++now)
        api.poll(d, now);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(valueOf(ids[size_t(i)]), 100 + i) << ids[size_t(i)];
    // Four requests per connection: 4 + 4 + 4 + 3 = 15.
    EXPECT_EQ(server.connections, 4);
}

TEST_F(TcpFixture, OnlyActiveTagsAreRead)
{
    ASSERT_TRUE(start({{"A", "4x1", "r", HMI_VALUE_INT16, 1000}, {"B", "4x50", "r", HMI_VALUE_INT16, 1000}}));
    const char *onlyA[] = {"A"};
    ASSERT_EQ(api.setActive(d, onlyA, 1), 1);
    api.poll(d, 10000);
    auto log = server.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].start, 1);

    const char *both[] = {"A", "B"};
    ASSERT_EQ(api.setActive(d, both, 2), 1);
    server.clear();
    // A was read at 10000 with a period of 1000, so it is not due before 11000.
    api.poll(d, 10010); // B is new: read now, A waits for its period
    log = server.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].start, 50);
    // A null list with a count of 1 is refused.
    EXPECT_EQ(api.setActive(d, nullptr, 1), 0);
    EXPECT_STREQ(api.error(d), "invalid active tag set");
}

TEST_F(TcpFixture, StartRefusals)
{
    EXPECT_FALSE(start({{"S", "4x1", "r", HMI_VALUE_STRING, 100}}));
    EXPECT_STREQ(api.error(d), "unsupported register value type");
    EXPECT_FALSE(start({{"C", "coil:1", "r", HMI_VALUE_INT16, 100}}));
    EXPECT_STREQ(api.error(d), "bit area requires BOOL tag");
    // One past 65535, the highest address that fits the protocol's 16-bit field.
    EXPECT_FALSE(start({{"X", "3x65536", "r", HMI_VALUE_INT16, 100}}));
    EXPECT_STREQ(api.error(d), "invalid Modbus zero-based address");
    EXPECT_EQ(api.start(d, nullptr, nullptr, 0, &sink.sink), 0);
    EXPECT_STREQ(api.error(d), "invalid driver configuration");
}

// A scripted peer that answers every request with the previous transaction id.
TEST(ModbusTcpDriver, StaleTransactionIdIsRefused)
{
    const int listener = loopbackListener();
    ASSERT_GE(listener, 0);
    std::thread peer([listener] {
        const int fd = ::accept(listener, nullptr, nullptr);
        uint8_t req[12];
        // A read request is 12 bytes: a 7-byte header and 5 bytes of function, start and count.
        // MSG_WAITALL gathers them even if they arrive in pieces.
        if (fd >= 0 && ::recv(fd, req, sizeof req, MSG_WAITALL) == 12) {
            // The cast wraps, so a request with id 0 gets 65535 and still a wrong id.
            const uint16_t stale = uint16_t((req[0] << 8 | req[1]) - 1);
            // Everything but the id fits the request: the length 5 counts the unit, function, byte
            // count and two data bytes that follow, and the unit is echoed from the request. The
            // refusal can therefore only be due to the id.
            const uint8_t reply[] = {uint8_t(stale >> 8), uint8_t(stale), 0, 0, 0, 5, req[6], 3, 2, 0, 1};
            ::send(fd, reply, sizeof reply, MSG_NOSIGNAL);
            // Holding the socket open keeps a close by the peer from becoming the error the driver
            // reports.
            uint8_t more;
            ::recv(fd, &more, 1, 0); // until the driver closes
        }
        if (fd >= 0)
            ::close(fd);
    });
    LoadedPlugin plugin(TARNLINK_MODBUS_TCP_PATH);
    HmiDriverApi api = plugin.table();
    CollectingSink sink;
    HmiDriverConfig cfg{};
    cfg.host = "127.0.0.1";
    cfg.port = portOf(listener);
    cfg.station = 1;
    cfg.timeoutMs = 2000;
    HmiMapEntry entry{"A", "4x0", "r", HMI_VALUE_INT16, 100};
    void *d = api.create();
    ASSERT_EQ(api.start(d, &cfg, &entry, 1, &sink.sink), 1);
    api.poll(d, 10000);
    EXPECT_STREQ(api.error(d), "invalid MBAP response");
    EXPECT_EQ(api.quality(d), 0);
    // The reply carried the value 1, which must not reach the sink.
    EXPECT_TRUE(sink.seen.empty());
    api.destroy(d); // closes the link, which ends the peer
    peer.join();
    ::close(listener);
}

// A peer that takes the request and closes: the error names the close, not a stale errno.
TEST(ModbusTcpDriver, APeerThatClosesIsNamed)
{
    const int listener = loopbackListener();
    ASSERT_GE(listener, 0);
    std::thread peer([listener] {
        const int fd = ::accept(listener, nullptr, nullptr);
        // The full request is read before the close. Closing with unread bytes can reset the
        // connection, which the driver would see as a different error.
        uint8_t req[12];
        if (fd >= 0) {
            (void)::recv(fd, req, sizeof req, MSG_WAITALL);
            ::close(fd);
        }
    });
    DriverUnderTest driver(TARNLINK_MODBUS_TCP_PATH);
    ASSERT_EQ(driver.start(portOf(listener), "{}", {entry("A", "4x0")}, 1), 1);
    driver.api.poll(driver.d, 10000);
    peer.join();
    ::close(listener);
    EXPECT_EQ(driver.error(), "receive failed: connection closed by peer");
    EXPECT_EQ(driver.api.quality(driver.d), 0);
}

// The Python Modbus server as a second, independent slave.
TEST(ModbusTcpDriver, AgainstPythonServer)
{
    PythonModbusServer server;
    // Started with port 0; the port actually in use is taken from the server object afterwards.
    ASSERT_TRUE(server.start({QStringLiteral("tcp"), QStringLiteral("0"), QStringLiteral("1")}));
    ASSERT_EQ(server.command("set 10 111 222"), QByteArray("ok"));
    LoadedPlugin plugin(TARNLINK_MODBUS_TCP_PATH);
    HmiDriverApi api = plugin.table();
    CollectingSink sink;
    HmiDriverConfig cfg{};
    cfg.host = "127.0.0.1";
    cfg.port = server.port;
    cfg.station = 1;
    cfg.timeoutMs = 2000;
    cfg.reconnectMs = 3000;
    const HmiMapEntry map[] = {{"A", "4x10", "r", HMI_VALUE_INT16, 100},
                               {"B", "4x11", "rw", HMI_VALUE_INT16, 100},
                               {"C", "coil:2", "rw", HMI_VALUE_BOOL, 100}};
    void *d = api.create();
    ASSERT_EQ(api.start(d, &cfg, map, 3, &sink.sink), 1);
    api.poll(d, 10000);
    EXPECT_EQ(api.quality(d), 2) << api.error(d);
    const auto last = [&sink](const std::string &id) {
        for (auto it = sink.seen.rbegin(); it != sink.seen.rend(); ++it)
            if (it->tagId == id)
                return it->value.type == HMI_VALUE_BOOL ? int(it->value.v.b) : int(it->value.v.i16);
        // A value that no tag here takes, so a missing report cannot pass for a reading.
        return -1000;
    };
    // One report per tag from the first poll, including the coil, which is still 0.
    ASSERT_EQ(sink.seen.size(), 3u);
    EXPECT_EQ(last("A"), 111);
    EXPECT_EQ(last("B"), 222);
    EXPECT_EQ(last("C"), 0);
    const HmiValueView v = int16(-2);
    EXPECT_EQ(api.write(d, "B", &v), 1) << api.error(d);
    HmiValueView on{};
    on.type = HMI_VALUE_BOOL;
    on.v.b = true;
    EXPECT_EQ(api.write(d, "C", &on), 1) << api.error(d);
    // The server shows registers unsigned: -2 is 65536 - 2 = 65534. This asks the server directly,
    // so the write is checked without relying on the driver's own read.
    EXPECT_EQ(server.registers(11, 1), QList<int>{65534});
    EXPECT_EQ(server.registers(2, 1, "coils"), QList<int>{1});
    api.poll(d, 10100);
    EXPECT_EQ(last("C"), 1);
    EXPECT_EQ(last("B"), -2);
    api.destroy(d);
}

// Fifteen tags and one coil mapped past the end of the Python server's table: the refused read
// marks that tag bad and nothing else, and the connection goes on serving.
TEST(ModbusTcpDriver, OneBadMapAmongFifteenAgainstPythonServer)
{
    PythonModbusServer server;
    ASSERT_TRUE(server.start({QStringLiteral("tcp"), QStringLiteral("0"), QStringLiteral("1")}));
    DriverUnderTest driver(TARNLINK_MODBUS_TCP_PATH);
    std::vector<std::string> ids, addresses;
    for (int i = 0; i < 15; ++i) {
        ids.push_back("T" + std::to_string(i));
        addresses.push_back("4x" + std::to_string(i * 10));
    }
    // The entries point into the two string vectors, which no longer change from here on.
    std::vector<HmiMapEntry> map;
    for (int i = 0; i < 15; ++i) {
        map.push_back(entry(ids[size_t(i)].c_str(), addresses[size_t(i)].c_str(), HMI_VALUE_INT16, "r"));
        ASSERT_EQ(server.command("set " + QByteArray::number(i * 10) + " " + QByteArray::number(500 + i)), "ok");
    }
    // Placed between T6 and T7, so there are good tags on both sides of the refused one.
    map.insert(map.begin() + 7, entry("Beyond", "coil:20000", HMI_VALUE_BOOL, "r"));
    ASSERT_EQ(driver.start(server.port, "{}", map, 1), 1) << driver.error();
    driver.api.poll(driver.d, 10000);
    // Link quality stays at 2 although the error text names the refused read; the failure shows
    // only in that tag's own quality.
    EXPECT_EQ(driver.api.quality(driver.d), 2);
    EXPECT_EQ(driver.error(), "Modbus exception 2 reading coil:20000 count 1");
    for (int i = 0; i < 15; ++i) {
        const Reported *r = driver.last(ids[size_t(i)]);
        ASSERT_NE(r, nullptr) << ids[size_t(i)];
        EXPECT_EQ(r->quality, HMI_QUALITY_GOOD);
        EXPECT_EQ(r->value.v.i16, 500 + i);
    }
    ASSERT_NE(driver.last("Beyond"), nullptr);
    EXPECT_EQ(driver.last("Beyond")->quality, HMI_QUALITY_BAD);

    // The link stayed: the next period, well inside the reconnect wait, reads the change.
    ASSERT_EQ(server.command("set 140 9"), "ok");
    driver.api.poll(driver.d, 10100);
    // T14 sits at register 140 and read 514 before, so 9 can only come from a fresh read.
    EXPECT_EQ(driver.last("T14")->value.v.i16, 9);
}

// A REAL setpoint of 12.5 at 4x10 written and read back in each word order, the server's registers
// holding the order's image.
TEST(ModbusTcpDriver, RealSetpointInEachWordOrderAgainstPythonServer)
{
    PythonModbusServer server;
    ASSERT_TRUE(server.start({QStringLiteral("tcp"), QStringLiteral("0"), QStringLiteral("1")}));
    struct Case { const char *order; QList<int> registers; };
    // With 12.5 = 0x41480000 the bytes are A=41, B=48, C=00, D=00. CDAB swaps the words, BADC
    // swaps the bytes inside each word (0x4148 becomes 0x4841), and DCBA does both.
    const Case cases[] = {
        {"ABCD", {0x4148, 0x0000}}, {"CDAB", {0x0000, 0x4148}}, {"BADC", {0x4841, 0x0000}}, {"DCBA", {0x0000, 0x4841}}};
    long long now = 10000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        // Wipes the image left by the previous case, so a write that never arrived cannot pass on
        // old contents.
        ASSERT_EQ(server.command("set 10 0 0"), "ok");
        DriverUnderTest driver(TARNLINK_MODBUS_TCP_PATH);
        const std::vector<HmiMapEntry> map{entry("Sp", "4x10", HMI_VALUE_REAL)};
        ASSERT_EQ(driver.start(server.port, std::string(R"({"wordOrder":")") + c.order + R"("})", map, 1), 1)
            << driver.error();
        HmiValueView sp{};
        sp.type = HMI_VALUE_REAL;
        sp.v.f32 = 12.5f;
        ASSERT_EQ(driver.api.write(driver.d, "Sp", &sp), 1) << driver.error();
        // The read-back below would also succeed if writing and reading shared the same wrong
        // order; only the raw registers tell the orders apart.
        EXPECT_EQ(server.registers(10, 2), c.registers);
        driver.api.poll(driver.d, now += 1000);
        ASSERT_NE(driver.last("Sp"), nullptr) << driver.error();
        // 12.5 is exact in binary, so comparing floats for equality holds.
        EXPECT_EQ(driver.last("Sp")->value.v.f32, 12.5f);
    }
}
