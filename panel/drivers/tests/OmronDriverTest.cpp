// The Omron driver frame and its FINS/TCP, FINS/UDP and Host Link drivers against the FINS fixture
// (tests/data/fins_fixture.py, written for these tests from the protocol's public description; no FINS
// server is packaged here), which the npm client omron-fins also reads and writes.
#include "NodePeer.h"
#include "PluginLoader.h"

#include <drivers/common/DriverExport.h>

#include <QString>

#include <cstring>
#include <MissingPeer.h>

namespace {

// Runs the Python fixture as a child process and talks to it over a text command channel. `kind`
// picks the transport ("tcp", "udp" or "hostlink"), and `where`, when not empty, is passed on as a
// further argument, such as a fixed port or a serial device. `ok` holds the outcome of the start,
// so a test must check it before using `peer.port` or sending commands.
struct FinsFixture
{
    explicit FinsFixture(const char *kind, const QString &where = QString())
    {
        QStringList arguments{QLatin1String(kind)};
        if (!where.isEmpty())
            arguments << where;
        ok = peer.startProgram(QStringLiteral("/usr/bin/python3"),
                               QStringList{QStringLiteral(TARNLINK_TEST_DATA "/fins_fixture.py")} + arguments);
    }
    QByteArray command(const QByteArray &text) { return peer.command(text); }
    // Returns the requests logged since the previous call, as hex text. Reading also empties the
    // log, which is why many tests call this and drop the result just before the step they want to
    // count.
    QList<QByteArray> requests()
    {
        // The first four characters of the answer are a prefix and not data. The empty case is
        // handled apart because `split` on an empty array yields one empty element, which would
        // count as one request.
        const QByteArray line = command("log").mid(4);
        return line.isEmpty() ? QList<QByteArray>() : line.split(',');
    }
    ScriptPeer peer;
    bool ok = false;
};

// FINS frame bytes of a logged request: behind the 16-byte FINS/TCP header, or the datagram itself.
QByteArray finsOf(const QByteArray &hexRequest, bool tcp)
{
    // In the returned frame byte 4 is the destination node, byte 7 the source node and byte 9 the
    // SID. The command code starts at byte 10 and the memory area code at byte 12, which explains
    // the `mid(10)` and `mid(12)` in the tests.
    return QByteArray::fromHex(hexRequest).mid(tcp ? 16 : 0);
}

// Joins raw bits with a freely chosen type tag, so a test can also build a value whose type does
// not match the map.
HmiValueView valueOf(int type, uint32_t raw)
{
    HmiValueView v{};
    v.type = type;
    v.v.u32 = raw;
    return v;
}

HmiValueView realValue(float f)
{
    HmiValueView v{};
    v.type = HMI_VALUE_REAL;
    v.v.f32 = f;
    return v;
}

// One poll failing on a fault of the fixture: quality 0 with the fault's text, nothing sent before
// reconnectMs, then a poll that reopens the link with `reopenRequests` requests and reads again.
struct FaultCase
{
    const char *name;
    const char *fault;
    const char *error;
};

// Needs a driver whose plans are due at `now`; `now` is made-up time handed to `poll`, so nothing
// sleeps. The fixture's fault is used up by the first poll, which lets the last one succeed. An
// ASSERT in here leaves only this helper, and the calling test goes on.
void expectFailureThenRecovery(FinsFixture &fixture, DriverUnderTest &driver, const FaultCase &c, long long now,
                               int reopenRequests)
{
    SCOPED_TRACE(c.name);
    ASSERT_EQ(fixture.command(c.fault), "ok");
    driver.api.poll(driver.d, now);
    EXPECT_EQ(driver.error(), c.error);
    EXPECT_EQ(driver.api.quality(driver.d), 0);
    // Drops the request of the failed poll, so the check after the next poll sees only what that
    // poll sent.
    fixture.requests();
    driver.api.poll(driver.d, now + 1000);
    EXPECT_TRUE(fixture.requests().isEmpty());
    // 3000 ms is exactly the reconnectMs that `DriverUnderTest::start` sets, so this also pins
    // that the limit itself already counts as elapsed.
    driver.api.poll(driver.d, now + 3000);
    EXPECT_EQ(driver.api.quality(driver.d), 2) << driver.error();
    EXPECT_EQ(fixture.requests().size(), reopenRequests);
}

} // namespace

TEST(OmronFrame, StartRules)
{
    FinsFixture fixture("tcp");
    ASSERT_TRUE(fixture.ok);
    struct Case
    {
        const char *name;
        std::vector<HmiMapEntry> map;
        const char *error;
    };
    // Each entry breaks one rule that `start` checks before it accepts a map. "D5.3" names a
    // single bit and so goes with BOOL only, and 42 stands for a type number that the driver does
    // not know.
    const Case cases[] = {
        {"duplicate", {entry("A", "D1"), entry("A", "D2")}, "duplicate Omron tag id"},
        {"bit as INT16", {entry("A", "D5.3")}, "FINS bit address requires BOOL"},
        {"string on a word", {entry("A", "D5", HMI_VALUE_STRING)}, "unsupported FINS map value type"},
        {"type outside the list", {entry("A", "D5", 42)}, "unsupported FINS map value type"},
        {"bad address", {entry("A", "X100")}, "unsupported memory area"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new instance for each case, so an error text left by the previous one cannot satisfy
        // the check.
        DriverUnderTest driver(TARNLINK_OMRON_FINS_TCP_PATH);
        EXPECT_EQ(driver.start(fixture.peer.port, "", c.map), 0);
        EXPECT_EQ(driver.error(), c.error);
        EXPECT_EQ(driver.api.quality(driver.d), 0);
    }
    DriverUnderTest empty(TARNLINK_OMRON_FINS_TCP_PATH);
    // An empty map is valid. Quality is 1 after `start` and becomes 2 at the first poll, although
    // there is no tag to read.
    ASSERT_EQ(empty.start(fixture.peer.port, "", {}), 1);
    EXPECT_EQ(empty.api.quality(empty.d), 1);
    empty.api.poll(empty.d, 10000);
    EXPECT_EQ(empty.api.quality(empty.d), 2) << empty.error();
    // A null configuration is refused even on an instance that is already running.
    EXPECT_EQ(empty.api.start(empty.d, nullptr, nullptr, 0, &empty.sink.sink), 0);
    EXPECT_EQ(empty.error(), "invalid configuration");
    // With a null instance `error` still returns a readable text and `quality` returns 0, so a
    // caller can ask both after a failed creation.
    EXPECT_STREQ(empty.api.error(nullptr), "null instance");
    EXPECT_EQ(empty.api.quality(nullptr), 0);
    EXPECT_STREQ(empty.api.name, "omron-fins-tcp");
}

TEST(OmronFrame, PollValuesPeriodsAndQuality)
{
    FinsFixture fixture("tcp");
    ASSERT_TRUE(fixture.ok);
    // Two-word values are stored high word first: 0x1234 0x5678 reads as 0x12345678, and 0x3FC0
    // 0x0000 is the float 1.5. In W2 the value 0x8000 sets bit 15 alone.
    ASSERT_EQ(fixture.command("set D 10 0x1234 0x5678 0x3FC0 0x0000"), "ok");
    ASSERT_EQ(fixture.command("set W 2 0x8000"), "ok");
    DriverUnderTest driver(TARNLINK_OMRON_FINS_TCP_PATH);
    HmiMapEntry slow = entry("Slow", "D20", HMI_VALUE_INT16, "rw", 1000);
    ASSERT_EQ(driver.start(fixture.peer.port, "",
                           {entry("I32", "D10", HMI_VALUE_INT32), entry("R", "D12", HMI_VALUE_REAL),
                            entry("B15", "W2.15", HMI_VALUE_BOOL), entry("B16", "W3.0", HMI_VALUE_BOOL), slow}),
              1);
    // Clears the log after `start`. The node exchange is still counted below, which shows that the
    // connection is made by the first poll and not by `start`.
    fixture.requests();
    driver.api.poll(driver.d, 10000);
    ASSERT_EQ(driver.api.quality(driver.d), 2) << driver.error();
    EXPECT_EQ(uint32_t(driver.lastInt("I32")), 0x12345678u);
    ASSERT_NE(driver.last("R"), nullptr);
    EXPECT_FLOAT_EQ(driver.last("R")->value.v.f32, 1.5f);
    EXPECT_EQ(driver.lastInt("B15"), 1);
    EXPECT_EQ(driver.lastInt("B16"), 0);
    QList<QByteArray> log = fixture.requests();
    ASSERT_EQ(log.size(), 4); // node exchange, D10..D13, W2.15..W3.0 (100 ms), then D20 (1000 ms)
    // Reads as command 0101 (memory area read), area 82 (D words), address 000a = 10, bit 00,
    // count 0004. The INT32 at D10 and the REAL at D12 touch, so one request of four words serves
    // both.
    EXPECT_EQ(finsOf(log[1], true).mid(10).toHex().toStdString(), "010182000a000004");
    // Area 31 is W by bits, starting at word 0002 bit 0f. W2.15 and W3.0 are neighbours (2*16+15 =
    // 47 and 3*16+0 = 48), so they share one request of two bits across the word boundary.
    EXPECT_EQ(finsOf(log[2], true).mid(10).toHex().toStdString(), "01013100020f" "0002");
    EXPECT_EQ(uint8_t(finsOf(log[1], true)[9]), 1); // the first request carries SID 1

    // 100 ms after the first poll only the two 100 ms plans are due; at 11000 the 1000 ms plan for
    // D20 joins them.
    driver.api.poll(driver.d, 10100);
    EXPECT_EQ(fixture.requests().size(), 2);
    driver.api.poll(driver.d, 11000);
    EXPECT_EQ(fixture.requests().size(), 3);

    // The first due plan failing leaves 0, the second 1; the next poll before the reconnect time does nothing.
    ASSERT_EQ(fixture.command("fault end 0101"), "ok");
    driver.api.poll(driver.d, 20000);
    EXPECT_EQ(driver.api.quality(driver.d), 0);
    EXPECT_EQ(driver.error(), "FINS end code indicates PLC error");
    driver.api.poll(driver.d, 22000);
    // The single request is the refused one from 20000. So the remaining plans were not tried
    // after the failure, and the poll at 22000 sent nothing, because reconnecting is allowed from
    // 23000 on.
    EXPECT_EQ(fixture.requests().size(), 1);
    ASSERT_EQ(fixture.command("fault end 0101 2"), "ok"); // node exchange, first plan, then the refusal
    driver.api.poll(driver.d, 23000);
    EXPECT_EQ(driver.api.quality(driver.d), 1);
    fixture.requests();

    // SIDs count on one byte: after 255 the next request carries 0.
    DriverUnderTest counter(TARNLINK_OMRON_FINS_TCP_PATH);
    ASSERT_EQ(counter.start(fixture.peer.port, "", {entry("A", "D0")}), 1);
    // The polls lie 10 s apart, so the 100 ms plan is due each time and sends one request. Entry 0
    // of the log is the node exchange, which uses no SID, so entry i belongs to poll i and poll
    // 256 wraps to 0.
    for (int i = 1; i <= 256; ++i)
        counter.api.poll(counter.d, 10000LL * i);
    log = fixture.requests();
    ASSERT_EQ(log.size(), 257);
    EXPECT_EQ(uint8_t(finsOf(log[1], true)[9]), 1);
    EXPECT_EQ(uint8_t(finsOf(log[255], true)[9]), 255);
    EXPECT_EQ(uint8_t(finsOf(log[256], true)[9]), 0);
}

TEST(OmronFrame, WritesAndReconnectWait)
{
    FinsFixture fixture("tcp");
    ASSERT_TRUE(fixture.ok);
    DriverUnderTest driver(TARNLINK_OMRON_FINS_TCP_PATH);
    // The access text covers its variants: "RW" in capitals and a null pointer both allow writing,
    // as the writes to I32 and R show, while "r" refuses it. "WordBool" puts a BOOL on a whole
    // word, which `start` accepts although writing it is refused.
    ASSERT_EQ(driver.start(fixture.peer.port, "",
                           {entry("I32", "D10", HMI_VALUE_INT32, "RW"), entry("R", "D12", HMI_VALUE_REAL, nullptr),
                            entry("Bit", "W3.4", HMI_VALUE_BOOL), entry("Ro", "D1", HMI_VALUE_INT16, "r"),
                            entry("L", "D20", HMI_VALUE_LREAL), entry("WordBool", "D30", HMI_VALUE_BOOL)}),
              1);
    HmiValueView i32 = valueOf(HMI_VALUE_INT32, 0x12345678);
    // No poll has run yet, so this write has to open the link itself.
    ASSERT_EQ(driver.api.write(driver.d, "I32", &i32), 1) << driver.error();
    // 4660 is 0x1234 and 22136 is 0x5678: writing uses the same order as reading, high word first.
    // Likewise 1.0f is 0x3F800000, giving 16256 and 0, and the double 1.0 begins with 0x3FF0 =
    // 16368.
    EXPECT_EQ(fixture.command("get D 10 2"), "values 4660 22136");
    HmiValueView real = realValue(1.0f);
    ASSERT_EQ(driver.api.write(driver.d, "R", &real), 1) << driver.error();
    EXPECT_EQ(fixture.command("get D 12 2"), "values 16256 0");
    HmiValueView lreal{};
    lreal.type = HMI_VALUE_LREAL;
    lreal.v.f64 = 1.0;
    ASSERT_EQ(driver.api.write(driver.d, "L", &lreal), 1) << driver.error();
    EXPECT_EQ(fixture.command("get D 20 4"), "values 16368 0 0 0");
    HmiValueView on = boolean(true);
    ASSERT_EQ(driver.api.write(driver.d, "Bit", &on), 1) << driver.error();
    // Bit 4 alone gives 1 << 4 = 16, so the other bits of W3 stay 0.
    EXPECT_EQ(fixture.command("get W 3 1"), "values 16");
    fixture.requests();

    struct Refusal
    {
        const char *tag;
        HmiValueView value;
        const char *error;
    };
    // These are refused before anything is sent: the log was emptied above, and the request count
    // after this loop includes only the later write that the fixture itself refuses.
    const Refusal refusals[] = {
        {"Nope", on, "unknown tag"},
        {"Ro", valueOf(HMI_VALUE_INT16, 1), "tag is read-only"},
        {"I32", valueOf(HMI_VALUE_INT16, 1), "write value type does not match map"},
        {"WordBool", on, "unsupported FINS write type"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.tag);
        EXPECT_EQ(driver.api.write(driver.d, r.tag, &r.value), 0);
        EXPECT_EQ(driver.error(), r.error);
    }
    ASSERT_EQ(fixture.command("fault end 0101"), "ok");
    EXPECT_EQ(driver.api.write(driver.d, "I32", &i32), 0);
    EXPECT_EQ(driver.error(), "FINS end code indicates PLC error");
    EXPECT_EQ(fixture.requests().size(), 1); // the refusal kept the link: no new node exchange

    // Write and poll share the host's wall-clock base: a link lost at a poll ten seconds ago may reopen
    // now; one lost at a poll just now may not, and the write keeps the last error.
    const long long now = tarnlink::wallClockMs();
    ASSERT_EQ(fixture.command("fault end 0101"), "ok");
    // The poll loses the link at now - 10000, so reconnecting is allowed from now - 7000, which
    // has passed when the write runs.
    driver.api.poll(driver.d, now - 10000);
    EXPECT_EQ(driver.api.quality(driver.d), 0);
    EXPECT_EQ(driver.api.write(driver.d, "I32", &i32), 1) << driver.error();
    ASSERT_EQ(fixture.command("fault end 0101"), "ok");
    // Here the loss lies at now + 60000 and the wait ends at now + 63000. The write, which takes
    // the current time itself, is still before that, so it sends nothing.
    driver.api.poll(driver.d, now + 60000);
    fixture.requests();
    EXPECT_EQ(driver.api.write(driver.d, "I32", &i32), 0);
    EXPECT_EQ(driver.error(), "FINS end code indicates PLC error");
    EXPECT_TRUE(fixture.requests().isEmpty());
}

TEST(FinsTcpDriver, NodeExchangeAndLinkFailures)
{
    FinsFixture fixture("tcp");
    ASSERT_TRUE(fixture.ok);
    // The fixture will hand node 5 to the client and name itself node 10.
    ASSERT_EQ(fixture.command("node 5 10"), "ok");
    DriverUnderTest driver(TARNLINK_OMRON_FINS_TCP_PATH);
    // Must be set before `start`, which copies it into the configuration. The short timeout keeps
    // the "silence" case below from waiting a full second.
    driver.timeoutMs = 300;
    // Station 3 is passed on purpose: the request below goes to node 10, so the node learned in
    // the exchange is used and not the configured station.
    ASSERT_EQ(driver.start(fixture.peer.port, "", {entry("A", "D0")}, 3), 1);
    driver.api.poll(driver.d, 10000);
    ASSERT_EQ(driver.api.quality(driver.d), 2) << driver.error();
    QList<QByteArray> log = fixture.requests();
    ASSERT_EQ(log.size(), 2);
    // The bytes are "FINS" in ASCII, a length of 0x0C = 12 for what follows it, command 0, error 0
    // and client node 0, which asks the server to assign a node.
    EXPECT_EQ(log[0].toStdString(), "46494E530000000C000000000000000000000000");
    const QByteArray fins = finsOf(log[1], true);
    EXPECT_EQ(uint8_t(fins[4]), 10); // DA1: the server's node
    EXPECT_EQ(uint8_t(fins[7]), 5);  // SA1: the node the server gave the panel

    struct Case
    {
        const char *name;
        const char *fault;
        const char *error;
    };
    const Case refusedNodes[] = {
        {"reply command 2", "fault nodecmd 2", "FINS/TCP node negotiation failed"},
        {"four-byte payload", "fault nodeshort", "FINS/TCP node negotiation failed"},
    };
    for (const Case &c : refusedNodes) {
        SCOPED_TRACE(c.name);
        DriverUnderTest d(TARNLINK_OMRON_FINS_TCP_PATH);
        ASSERT_EQ(d.start(fixture.peer.port, "", {entry("A", "D0")}), 1);
        // The fault can be set after `start` because the exchange takes place only in the first
        // poll.
        ASSERT_EQ(fixture.command(c.fault), "ok");
        d.api.poll(d.d, 10000);
        EXPECT_EQ(d.error(), c.error);
        EXPECT_EQ(d.api.quality(d.d), 0);
        fixture.requests();
        d.api.poll(d.d, 13000); // a new connection, negotiated afresh
        EXPECT_EQ(d.api.quality(d.d), 2) << d.error();
        EXPECT_EQ(fixture.requests().size(), 2);
    }

    // A reply that is not FINS/TCP closes the link; nothing is tried before reconnectMs.
    {
        DriverUnderTest d(TARNLINK_OMRON_FINS_TCP_PATH);
        ASSERT_EQ(d.start(fixture.peer.port, "", {entry("A", "D0")}), 1);
        ASSERT_EQ(fixture.command("fault magic"), "ok");
        fixture.requests();
        d.api.poll(d.d, 10000);
        EXPECT_EQ(d.api.quality(d.d), 0);
        // One millisecond before the limit nothing may be sent; the one logged request is the
        // exchange from 10000. At 13000 the link opens again.
        d.api.poll(d.d, 12999);
        EXPECT_EQ(fixture.requests().size(), 1);
        d.api.poll(d.d, 13000);
        EXPECT_EQ(d.api.quality(d.d), 2) << d.error();
    }

    const FaultCase readFailures[] = {
        {"header error", "fault header 1", "FINS/TCP header reports an error"},
        {"silence", "fault silent", "receive failed: Resource temporarily unavailable"},
    };
    long long now = 20000;
    // `now` grows before the call, so the cases run at 30000 and 40000, well after the recovery
    // poll of the one before. The two requests are the exchange and the read of D0.
    for (const FaultCase &c : readFailures) // closed: each reopening starts with a node exchange
        expectFailureThenRecovery(fixture, driver, c, now += 10000, 2);
}

TEST(FinsTcpDriver, PortZeroMeansTheFinsPort)
{
    // The fixture has to listen on 9600 itself, since the driver is started with port 0 and is not
    // told where the peer is.
    FinsFixture fixture("tcp", QStringLiteral("9600"));
    if (!fixture.ok)
        QUORVANTIS_MISSING_PEER("port 9600 on 127.0.0.1 is taken");
    DriverUnderTest driver(TARNLINK_OMRON_FINS_TCP_PATH);
    ASSERT_EQ(driver.start(0, "", {entry("A", "D0")}), 1);
    driver.api.poll(driver.d, 10000);
    EXPECT_EQ(driver.api.quality(driver.d), 2) << driver.error();
    EXPECT_EQ(fixture.requests().size(), 2);
}

TEST(FinsUdpDriver, PlansValuesAndFailures)
{
    FinsFixture fixture("udp");
    ASSERT_TRUE(fixture.ok);
    // The largest count per request, seen as the first read of a run of words.
    std::vector<std::string> ids;
    // All ids are stored before the next loop takes `c_str()` pointers. The map entries hold only
    // pointers, and a vector that still grew could move its strings and leave them dangling.
    for (int w = 0; w < 2100; ++w)
        ids.push_back("D" + std::to_string(w));
    std::vector<HmiMapEntry> run;
    for (const std::string &id : ids)
        run.push_back(entry(id.c_str(), id.c_str()));
    struct Case
    {
        const char *options;
        int count;
        size_t words;
    };
    // Without the option, or with one that is not a number, the limit is 498. Numbers are clamped
    // to 1..2000, so 0 becomes 1 and 5000 becomes 2000. The case with limit 1 uses three words to
    // keep the number of requests small.
    const Case counts[] = {{"", 498, 2100},
                           {R"({"maxCountPerRequest": 64})", 64, 2100},
                           {R"({"maxCountPerRequest": 0})", 1, 3},
                           {R"({"maxCountPerRequest": 5000})", 2000, 2100},
                           {R"({"maxCountPerRequest": "x"})", 498, 2100}};
    for (const Case &c : counts) {
        SCOPED_TRACE(c.options);
        DriverUnderTest driver(TARNLINK_OMRON_FINS_UDP_PATH);
        ASSERT_EQ(driver.start(fixture.peer.port, c.options, std::vector<HmiMapEntry>(run.begin(), run.begin() + long(c.words))), 1);
        driver.api.poll(driver.d, 10000);
        EXPECT_EQ(driver.api.quality(driver.d), 2) << driver.error();
        const QList<QByteArray> log = fixture.requests();
        ASSERT_FALSE(log.isEmpty());
        const QByteArray fins = finsOf(log[0], false);
        // The count follows the 10-byte header, the 2-byte command, the area code, the 2-byte
        // address and the bit number, which puts it at bytes 16 and 17, high byte first.
        EXPECT_EQ(uint8_t(fins[16]) << 8 | uint8_t(fins[17]), c.count);
        // Division rounded up: 2100 words at 498 each give 2597 / 498 = 5 requests, and at 64 each
        // 2163 / 64 = 33.
        EXPECT_EQ(size_t(log.size()), (c.words + size_t(c.count) - 1) / size_t(c.count));
    }

    // A two-word tag that a cut at four words would split is read whole by the next read.
    {
        // L takes D3 and D4. A first read of four words would end at D3, so it stops at D2 and the
        // second one starts at D3 with count 2. The value is 0x0001 << 16 | 0x0002 = 0x10002.
        ASSERT_EQ(fixture.command("set D 3 0x0001 0x0002"), "ok");
        DriverUnderTest driver(TARNLINK_OMRON_FINS_UDP_PATH);
        ASSERT_EQ(driver.start(fixture.peer.port, R"({"maxCountPerRequest": 4})",
                               {entry("A", "D0"), entry("B", "D1"), entry("C", "D2"), entry("L", "D3", HMI_VALUE_INT32)}),
                  1);
        driver.api.poll(driver.d, 10000);
        EXPECT_EQ(driver.api.quality(driver.d), 2) << driver.error();
        EXPECT_EQ(driver.lastInt("L"), 0x10002);
        const QList<QByteArray> log = fixture.requests();
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(finsOf(log[1], false).mid(12).toHex().toStdString(), "82000300" "0002");
    }

    ASSERT_EQ(fixture.command("set D 200 0x1234 0x5678"), "ok");
    DriverUnderTest driver(TARNLINK_OMRON_FINS_UDP_PATH);
    ASSERT_EQ(driver.start(fixture.peer.port, "",
                           {entry("A", "D100"), entry("B", "D101"), entry("C", "D100", HMI_VALUE_INT16, "rw", 1000),
                            entry("L", "D200", HMI_VALUE_INT32), entry("R", "D300", HMI_VALUE_REAL)},
                           255),
              1);
    driver.api.poll(driver.d, 10000);
    ASSERT_EQ(driver.api.quality(driver.d), 2) << driver.error();
    EXPECT_EQ(uint32_t(driver.lastInt("L")), 0x12345678u);
    QList<QByteArray> log = fixture.requests();
    ASSERT_EQ(log.size(), 4); // D100..D101, D200..D201, D300..D301 (100 ms), then D100 (1000 ms)
    EXPECT_EQ(finsOf(log[0], false).mid(12).toHex().toStdString(), "82006400" "0002");
    EXPECT_EQ(uint8_t(finsOf(log[0], false)[4]), 254); // station 255 is node 254
    EXPECT_EQ(finsOf(log[3], false).mid(12).toHex().toStdString(), "82006400" "0001");

    ASSERT_EQ(fixture.command("fault sid -1"), "ok");
    driver.api.poll(driver.d, 20000);
    EXPECT_EQ(driver.error(), "FINS SID does not match request");
    EXPECT_EQ(driver.api.quality(driver.d), 0);
    fixture.requests();
    driver.api.poll(driver.d, 21000);
    EXPECT_TRUE(fixture.requests().isEmpty()); // closed until the reconnect time

    HmiValueView i16 = valueOf(HMI_VALUE_INT16, 1);
    // The type is checked before the link: the link is closed here, yet the error names the type.
    EXPECT_EQ(driver.api.write(driver.d, "L", &i16), 0);
    EXPECT_EQ(driver.error(), "write value type does not match map");
    HmiValueView real = realValue(-2.5f);
    // The write goes by the wall clock, on which the loss at 20000 lies far in the past, so it may
    // reconnect at once. The single logged request shows that UDP has no node exchange.
    ASSERT_EQ(driver.api.write(driver.d, "R", &real), 1) << driver.error();
    log = fixture.requests();
    ASSERT_EQ(log.size(), 1);
    // Command 0102 (memory area write), area 82, address 012c = 300, bit 00, count 2, then -2.5f
    // as 0xC0200000, high word first.
    EXPECT_EQ(finsOf(log[0], false).mid(10).toHex().toStdString(), "010282012c000002" "c0200000");
}

TEST(HostLinkDriver, OnASerialLine)
{
    // A pair of joined pseudo terminals: the fixture answers on end b and the driver opens end a.
    SocatPair line;
    ASSERT_TRUE(line.start());
    FinsFixture fixture("hostlink", line.b);
    ASSERT_TRUE(fixture.ok);
    ASSERT_EQ(fixture.command("set D 100 321"), "ok");
    DriverUnderTest driver(TARNLINK_OMRON_HOSTLINK_PATH);
    EXPECT_STREQ(driver.api.name, "omron-hostlink");
    // A named variable, because the configuration keeps only a pointer into it. `start` does not
    // touch the serial fields, so setting them once serves both calls below.
    const QByteArray device = line.a.toUtf8();
    driver.cfg.serialPort = device.constData();
    driver.cfg.baudRate = 9600;
    driver.cfg.dataBits = 8; // a pty takes no 7-bit characters with parity
    driver.cfg.stopBits = 1;
    driver.cfg.parity = "none";
    // A refused `start` leaves the instance usable: the same one starts next with 99, the highest
    // unit allowed.
    EXPECT_EQ(driver.start(0, "", {entry("A", "D100")}, -1), 0);
    EXPECT_EQ(driver.error(), "HostLink unit must be in range 0..99");
    ASSERT_EQ(driver.start(0, R"({"responseWait": 5})", {entry("A", "D100"), entry("B", "D101.2", HMI_VALUE_BOOL)}, 99),
              1)
        << driver.error();
    driver.api.poll(driver.d, 10000);
    ASSERT_EQ(driver.api.quality(driver.d), 2) << driver.error();
    EXPECT_EQ(driver.lastInt("A"), 321);
    QList<QByteArray> log = fixture.requests();
    ASSERT_EQ(log.size(), 2);
    // After "@" come unit 99, the header code FA and the response wait 5 from the options. The
    // shortened FINS header 80 00 00 01 ends in SID 1, and the read of one word at D100 (0064)
    // follows.
    EXPECT_TRUE(log[0].startsWith("@99FA5" "80000001" "010182006400" "0001")) << log[0].toStdString();
    HmiValueView on = boolean(true);
    ASSERT_EQ(driver.api.write(driver.d, "B", &on), 1) << driver.error();
    // Bit 2 of D101 alone gives 1 << 2 = 4.
    EXPECT_EQ(fixture.command("get D 101 1"), "values 4");
    fixture.requests();

    const FaultCase failures[] = {
        {"no carriage return", "fault nocr", "HostLink response exceeds configured limit"},
        {"noise before @", "fault noise", "HostLink frame delimiters are invalid"},
        {"refused", "fault end 0101", "FINS end code indicates PLC error"},
        {"other unit", "fault unit 3", "HostLink unit does not match request"},
    };
    long long now = 20000;
    for (const FaultCase &c : failures) // each closes the port; it reopens after reconnectMs for both plans
        expectFailureThenRecovery(fixture, driver, c, now += 10000, 2);
}

TEST(FinsFixture, AgreesWithTheOmronFinsClient)
{
    const QString why = NodePeer::missing("omron-fins");
    if (!why.isEmpty())
        QUORVANTIS_MISSING_PEER(why.toStdString());
    // Checks the fixture itself with an independent client, so a misreading of the protocol shared
    // by fixture and drivers would show here.
    for (const char *transport : {"tcp", "udp"}) {
        SCOPED_TRACE(transport);
        FinsFixture fixture(transport);
        ASSERT_TRUE(fixture.ok);
        // 65533 is -3 as a signed 16-bit value, and 5 = 0b0101 gives the bits 1,0,1,0 counted from
        // bit 0.
        ASSERT_EQ(fixture.command("set D 100 7 65533 300"), "ok");
        ASSERT_EQ(fixture.command("set W 3 5"), "ok");
        const QString script = QStringLiteral(TARNLINK_TEST_DATA "/omron_fins_peer.js");
        const QString port = QString::number(fixture.peer.port);
        EXPECT_EQ(NodePeer::run(script, {port, transport, "read"}).toStdString(),
                  R"({"words":[7,-3,300],"bits":[1,0,1,0]})");
        EXPECT_EQ(NodePeer::run(script, {port, transport, "write"}).toStdString(), R"({"written":true})");
        EXPECT_EQ(fixture.command("get D 200 2"), "values 4660 22136");
        EXPECT_EQ(fixture.command("get W 4 1"), "values 2");
    }
}
