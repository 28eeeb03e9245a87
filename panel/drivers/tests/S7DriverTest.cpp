// The S7 drivers through our libsnap7.so against the S7 server of node-snap7 (DB1, M, I, Q, timers and
// counters registered by tests/data/s7_server.js), and against a stand-in library that counts and keeps
// the connection attempts.
#include "NodePeer.h"
#include "PluginLoader.h"

#include <drivers/common/DriverExport.h>

#include <gtest/gtest.h>
#include <MissingPeer.h>

#include <dlfcn.h>

namespace {

const char *const fakeOptions = R"({"snap7Library": "libfakesnap7.so"})";
const char *const realOptions = R"({"snap7Library": "libsnap7.so"})";

// The stand-in library as the driver loaded it: its counters.
struct FakeLibrary
{
    // Loading a library that is already in the process returns the same copy, so the counters read
    // here are the ones the driver's calls change. connects and lastConnect need a loaded handle,
    // which the test asserts before using them.
    FakeLibrary() : handle(dlopen(FAKE_SNAP7_PATH, RTLD_NOW)) {}
    ~FakeLibrary()
    {
        if (handle)
            dlclose(handle);
    }
    // The symbol is a variable, not a function. It is read anew on each call, so a later call sees
    // attempts made in between.
    int connects() const { return *static_cast<int *>(dlsym(handle, "fake_snap7_connects")); }
    // The text is copied into a std::string, so a result already taken does not change with the
    // next connection.
    std::string lastConnect() const { return static_cast<const char *>(dlsym(handle, "fake_snap7_last_connect")); }
    void *handle;
};

// Starts the Node process that runs the S7 server and keeps its address for the drivers. An empty
// missing means the server is ready; otherwise it holds the reason, which REQUIRE_SERVER passes
// on.
struct S7Server
{
    S7Server()
    {
        missing = NodePeer::missing("node-snap7");
        // The process is started only if the package was found, so the first reason is not
        // overwritten by a second one.
        if (missing.isEmpty() && !peer.start(QStringLiteral(TARNLINK_TEST_DATA "/s7_server.js"), {}))
            missing = QStringLiteral("node-snap7's S7 server did not start");
        host = "127.0.0.1:" + std::to_string(peer.port);
    }
    QByteArray command(const QByteArray &text, int timeoutMs = 5000) { return peer.command(text, timeoutMs); }
    QString missing;
    NodePeer peer;
    std::string host;
};

// The caller supplies the closing semicolon. As this is an if without braces, an else written
// after it would bind to it.
#define REQUIRE_SERVER(server)                                                                                         \
    if (!(server).missing.isEmpty())                                                                                   \
    QUORVANTIS_MISSING_PEER((server).missing.toStdString())

// The sink keeps the reports of all polls, so this counts how often a tag was reported since the
// driver was created, not whether it has a value.
int reports(const DriverUnderTest &driver, const std::string &id)
{
    int n = 0;
    for (const Reported &r : driver.sink.seen)
        n += r.tagId == id;
    return n;
}

// The raw bits go in through u32 whatever the type is, so a 16-bit value such as 0x1234 is given
// in the low half with the upper half zero.
HmiValueView typed(int type, uint32_t raw)
{
    HmiValueView v{};
    v.type = type;
    v.v.u32 = raw;
    return v;
}

} // namespace

TEST(S7Driver, StartRules)
{
    FakeLibrary fake;
    ASSERT_NE(fake.handle, nullptr);
    {
        DriverUnderTest driver(TARNLINK_S7_300_PATH);
        EXPECT_STREQ(driver.api.name, "s7-300");
        ASSERT_EQ(driver.start(0, fakeOptions, {}), 1) << driver.error();
        // start checks the configuration but does not connect. The quality stays at 1, uncertain,
        // until a poll has tried the connection.
        EXPECT_EQ(driver.api.quality(driver.d), 1);
        driver.api.poll(driver.d, 10000);
        // The text is host, rack and slot. Without options the S7-300 uses its series defaults,
        // rack 0 and slot 2; the second driver shows that options replace them.
        EXPECT_EQ(fake.lastConnect(), "127.0.0.1 0 2");
        DriverUnderTest other(TARNLINK_S7_300_PATH);
        ASSERT_EQ(other.start(0, R"({"rack": 1, "slot": 3, "snap7Library": "libfakesnap7.so"})", {}), 1);
        other.api.poll(other.d, 10000);
        EXPECT_EQ(fake.lastConnect(), "127.0.0.1 1 3");
    }
    // A failed connection at 10,000 with reconnectMs 3000: nothing is tried before 13,000.
    {
        DriverUnderTest driver(TARNLINK_S7_1200_PATH);
        ASSERT_EQ(driver.start(0, fakeOptions, {entry("A", "MW0")}), 1);
        // The counter belongs to the library and also counts the drivers above, so only the
        // difference from this point means anything.
        const int before = fake.connects();
        driver.api.poll(driver.d, 10000);
        EXPECT_EQ(driver.api.quality(driver.d), 0);
        EXPECT_EQ(driver.error(), "x");
        driver.api.poll(driver.d, 12999);
        EXPECT_EQ(fake.connects(), before + 1);
        driver.api.poll(driver.d, 13000);
        EXPECT_EQ(fake.connects(), before + 2);
    }

    struct Case
    {
        const char *name;
        const char *path;
        std::string options;
        std::vector<HmiMapEntry> map;
        // The text is compared for rows that start as well, so an empty one also demands that the
        // driver reports no error.
        const char *error; // "" starts
    };
    // The JSON object is left open here; a row adds its last key and the closing brace.
    const std::string fakeWith = R"({"snap7Library": "libfakesnap7.so", )";
    // The VW100 rows show that the driver puts the operand in front of the parser's own message.
    // BOOL and bit addresses must go together, so the mismatch is tried from both sides. A library
    // that lacks client symbols fails in start already, not at the first poll.
    const Case cases[] = {
        {"slot 256", TARNLINK_S7_300_PATH, fakeWith + R"("slot": 256})", {}, "S7 rack/slot must be between 0 and 255"},
        {"rack -1", TARNLINK_S7_300_PATH, fakeWith + R"("rack": -1})", {}, "S7 rack/slot must be between 0 and 255"},
        {"VW100 on S7-200", TARNLINK_S7_200_PATH, fakeOptions, {entry("V", "VW100")}, ""},
        {"VW100 on S7-200 SMART", TARNLINK_S7_200_SMART_PATH, fakeOptions, {entry("V", "VW100")}, ""},
        {"VW100 on S7-300", TARNLINK_S7_300_PATH, fakeOptions, {entry("V", "VW100")},
         "S7 address VW100: V area is supported only by S7-200 series"},
        {"VW100 on S7-400", TARNLINK_S7_400_PATH, fakeOptions, {entry("V", "VW100")},
         "S7 address VW100: V area is supported only by S7-200 series"},
        {"VW100 on S7-1200", TARNLINK_S7_1200_PATH, fakeOptions, {entry("V", "VW100")},
         "S7 address VW100: V area is supported only by S7-200 series"},
        {"VW100 on S7-1500", TARNLINK_S7_1500_PATH, fakeOptions, {entry("V", "VW100")},
         "S7 address VW100: V area is supported only by S7-200 series"},
        {"BOOL on MW10", TARNLINK_S7_1200_PATH, fakeOptions, {entry("B", "MW10", HMI_VALUE_BOOL)},
         "S7 BOOL requires a bit address and bit address requires BOOL"},
        {"INT16 on M10.1", TARNLINK_S7_1200_PATH, fakeOptions, {entry("B", "M10.1")},
         "S7 BOOL requires a bit address and bit address requires BOOL"},
        {"STRING", TARNLINK_S7_1200_PATH, fakeOptions, {entry("S", "DB1.DBB0", HMI_VALUE_STRING)},
         "S7 BYTES map is not supported"},
        {"duplicate", TARNLINK_S7_1200_PATH, fakeOptions, {entry("A", "MW0"), entry("A", "MW2")},
         "duplicate S7 tag id"},
        {"no address", TARNLINK_S7_1200_PATH, fakeOptions, {entry("A", "")}, "S7 map requires tag id and address"},
        {"library with a folder", TARNLINK_S7_1200_PATH, R"({"snap7Library": "/tmp/libevil.so"})", {},
         "S7 snap7Library must be a library file name without a folder"},
        {"library up a folder", TARNLINK_S7_1200_PATH, R"({"snap7Library": "../libsnap7.so"})", {},
         "S7 snap7Library must be a library file name without a folder"},
        {"library without client symbols", TARNLINK_S7_1200_PATH, R"({"snap7Library": "libfakesnap7_nopdu.so"})", {},
         "Snap7 1.4.2 dynamic library misses required client symbols"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own driver, so the error of one row cannot show up in the next.
        DriverUnderTest driver(c.path);
        EXPECT_EQ(driver.start(0, c.options, c.map), std::string(c.error).empty() ? 1 : 0);
        EXPECT_EQ(driver.error(), c.error);
    }
    DriverUnderTest driver(TARNLINK_S7_1200_PATH);
    driver.host.clear();
    EXPECT_EQ(driver.start(0, fakeOptions, {}), 0);
    EXPECT_EQ(driver.error(), "invalid S7 driver configuration");
    // The table's functions accept a null instance here: error answers with a fixed text and
    // quality with 0.
    EXPECT_STREQ(driver.api.error(nullptr), "null S7 driver instance");
    EXPECT_EQ(driver.api.quality(nullptr), 0);
}

TEST(S7Driver, ReadsGroupsAndQuality)
{
    S7Server server;
    REQUIRE_SERVER(server);
    // S7 memory holds the high byte first. These four bytes are read twice: as INT32 they give
    // 0x01020304, and the first two as UINT16 give 0x0102.
    ASSERT_EQ(server.command("set M 0 10 01020304"), "ok");
    // The first two bytes are the word 0x00ff, the other four the REAL 1.5 (0x3fc00000) at offset
    // 2.
    ASSERT_EQ(server.command("set DB 1 0 00ff3fc00000"), "ok");
    // 04 sets bit 2 alone, which is I0.2.
    ASSERT_EQ(server.command("set I 0 0 04"), "ok");
    DriverUnderTest driver(TARNLINK_S7_1200_PATH);
    driver.host = server.host;
    // The mapped type decides how many bytes are read, not the letter in the address: MW10 as
    // INT32 takes four bytes and MB10 as UINT16 takes two.
    ASSERT_EQ(driver.start(0, realOptions,
                           {entry("I32", "MW10", HMI_VALUE_INT32), entry("W", "DB1.DBW0"),
                            entry("R", "DB1.DBD2", HMI_VALUE_REAL), entry("In", "I0.2", HMI_VALUE_BOOL),
                            entry("Slow", "MB10", HMI_VALUE_UINT16, "rw", 1000)}),
              1)
        << driver.error();
    EXPECT_EQ(driver.api.quality(driver.d), 1);
    // The poll times run from 10,000 to 11,900 in steps of 100 ms. I32 is due at every one of
    // them; Slow, with its period of 1000 ms, only at 10,000 and 11,000.
    for (int i = 0; i < 20; ++i)
        driver.api.poll(driver.d, 10000 + 100 * i);
    EXPECT_EQ(driver.api.quality(driver.d), 2) << driver.error();
    EXPECT_EQ(uint32_t(driver.lastInt("I32")), 0x01020304u);
    EXPECT_EQ(driver.lastInt("W"), 0x00ff);
    ASSERT_NE(driver.last("R"), nullptr);
    EXPECT_FLOAT_EQ(driver.last("R")->value.v.f32, 1.5f);
    EXPECT_EQ(driver.lastInt("In"), 1);
    EXPECT_EQ(driver.lastInt("Slow"), 0x0102);
    EXPECT_EQ(reports(driver, "I32"), 20);
    EXPECT_EQ(reports(driver, "Slow"), 2); // at the first poll and ten polls later

    // A tag on a data block the server does not have is withheld; the others stay good, the link uncertain.
    DriverUnderTest partly(TARNLINK_S7_1500_PATH);
    partly.host = server.host;
    // The start succeeds although the server has no DB7, because start checks only the form of the
    // address. The gap shows when the poll reads it.
    ASSERT_EQ(partly.start(0, realOptions, {entry("W", "DB1.DBW0"), entry("Missing", "DB7.DBW0")}), 1);
    partly.api.poll(partly.d, 10000);
    EXPECT_EQ(partly.api.quality(partly.d), 1);
    EXPECT_EQ(partly.lastInt("W"), 0x00ff);
    EXPECT_EQ(reports(partly, "Missing"), 0);
    ASSERT_NE(partly.last("W"), nullptr);
    EXPECT_EQ(partly.last("W")->quality, 2);

    DriverUnderTest empty(TARNLINK_S7_400_PATH);
    empty.host = server.host;
    // With no tags there is nothing to read, yet the poll still connects and the quality becomes
    // good.
    ASSERT_EQ(empty.start(0, realOptions, {}), 1);
    empty.api.poll(empty.d, 10000);
    EXPECT_EQ(empty.api.quality(empty.d), 2) << empty.error();
}

TEST(S7Driver, WritesSeenByASecondClient)
{
    S7Server server;
    REQUIRE_SERVER(server);
    DriverUnderTest driver(TARNLINK_S7_1200_PATH);
    driver.host = server.host;
    // The access text works in upper and lower case. R and B give none and are writable; only Ro
    // is marked read-only.
    ASSERT_EQ(driver.start(0, realOptions,
                           {entry("W", "DB1.DBW20", HMI_VALUE_INT16, "RW"), entry("R", "DB1.DBD22", HMI_VALUE_REAL),
                            entry("B", "M5.3", HMI_VALUE_BOOL), entry("Ro", "MW8", HMI_VALUE_INT16, "r")}),
              1);
    HmiValueView w = typed(HMI_VALUE_INT16, 0x1234);
    // write does not open a connection itself, so before the first poll it is refused.
    EXPECT_EQ(driver.api.write(driver.d, "W", &w), 0);
    EXPECT_EQ(driver.error(), "S7 driver is not connected or write arguments are invalid");
    driver.api.poll(driver.d, 10000);
    ASSERT_EQ(driver.api.quality(driver.d), 2) << driver.error();

    ASSERT_EQ(driver.api.write(driver.d, "W", &w), 1) << driver.error();
    HmiValueView r{};
    r.type = HMI_VALUE_REAL;
    r.v.f32 = 1.0f;
    ASSERT_EQ(driver.api.write(driver.d, "R", &r), 1) << driver.error();
    HmiValueView on = boolean(true);
    ASSERT_EQ(driver.api.write(driver.d, "B", &on), 1) << driver.error();
    // The six bytes are W at offset 20, high byte first, followed by R at offset 22, where 1.0 is
    // 0x3f800000.
    EXPECT_EQ(server.command("get DB 1 20 6"), "bytes 12343f800000");
    // Bit 3 alone gives 1 << 3 = 0x08.
    EXPECT_EQ(server.command("get M 0 5 1"), "bytes 08");
    // node-snap7's own client, a second and independent reader: DB1.DBB20..25 and MB5 as bytes.
    EXPECT_EQ(server.command("read 132:1:20:6:2;131:0:5:1:2", 15000), "read 12343f800000,08");

    struct Refusal
    {
        const char *tag;
        HmiValueView value;
        const char *error;
    };
    // The value 1 would fit W, but its type is INT32 and the map says INT16; the types must be
    // equal, nothing is converted.
    const Refusal refusals[] = {
        {"Ro", typed(HMI_VALUE_INT16, 1), "S7 tag is read-only"},
        {"Nope", w, "unknown S7 tag"},
        {"W", typed(HMI_VALUE_INT32, 1), "S7 write value type does not match map"},
    };
    for (const Refusal &c : refusals) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(driver.api.write(driver.d, c.tag, &c.value), 0);
        EXPECT_EQ(driver.error(), c.error);
    }

    // A failed write waits for reconnectMs on the host's wall-clock base, as the poll counts it.
    ASSERT_EQ(server.command("stop"), "ok");
    // The failed write itself drops the quality to 0; no poll is needed to notice the lost server.
    EXPECT_EQ(driver.api.write(driver.d, "W", &w), 0);
    EXPECT_EQ(driver.api.quality(driver.d), 0);
    ASSERT_EQ(server.command("start"), "ok");
    // write gets no time from its caller, so the driver stamps the failure from the wall clock,
    // and the polls from here on must use that clock instead of the small numbers above. The wait
    // began at the failed write, before now was taken. now + 1000 is still inside its 3000 ms only
    // if restarting the server took less than two seconds; now + 5000 is past it in any case.
    const long long now = tarnlink::wallClockMs();
    driver.api.poll(driver.d, now + 1000);
    EXPECT_EQ(driver.api.quality(driver.d), 0);
    driver.api.poll(driver.d, now + 5000);
    EXPECT_EQ(driver.api.quality(driver.d), 2) << driver.error();
}
