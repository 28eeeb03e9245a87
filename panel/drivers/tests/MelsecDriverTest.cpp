// The MELSEC driver frame and the MC driver against the MC fixture server
// (tests/data/mc_fixture.py, written for these tests from the protocol's public
// description: no MELSEC server or simulator is packaged here).
#include "NodePeer.h"
#include "PluginLoader.h"

#include <modbus/tests/ModbusPeers.h>

#include <QString>
#include <MissingPeer.h>

namespace {

QString fixtureScript()
{
    // The macro must expand to a string literal, because it is joined with the file name at
    // compile time.
    return QStringLiteral(TARNLINK_TEST_DATA "/mc_fixture.py");
}

// The fixture over "tcp" or "udp", optionally on a given port.
struct McFixture
{
    // Port 0 leaves the choice to the server, and tests read the result from server.port. A
    // constructor cannot use ASSERT, so the outcome is kept in ok and every test checks it first.
    explicit McFixture(const char *transport, int port = 0)
    {
        ok = server.start({QLatin1String(transport), QString::number(port)}, fixtureScript());
    }
    QByteArray command(const QByteArray &text) { return server.command(text); }
    // The requests since the last call, as hex texts.
    QList<QByteArray> requests()
    {
        // Drops the first four characters, the answer's leading word and the space. An empty log
        // needs its own case: split would turn it into a list with one empty entry and the counts
        // would be off by one.
        const QByteArray line = command("log").mid(4);
        return line.isEmpty() ? QList<QByteArray>() : line.split(',');
    }
    PythonModbusServer server;
    bool ok = false;
};

struct Driver : DriverUnderTest
{
    // Loads the plugin at the given path. Tests of the other MELSEC plugins pass their own path
    // and use the same helpers.
    explicit Driver(const char *path = TARNLINK_MELSEC_Q_PATH) : DriverUnderTest(path) {}
};

} // namespace

TEST(MelsecFrame, StartRefusalsAndOptions)
{
    // A server is listening even for the refused starts, so a refusal cannot come from a missing
    // peer.
    McFixture fixture("tcp");
    ASSERT_TRUE(fixture.ok);
    struct Case
    {
        const char *name;
        std::string options;
        std::vector<HmiMapEntry> map;
        // The station argument of start; -1 leaves the station to the options.
        int station;
        const char *error; // null: the start succeeds
    };
    // In the first row the option reader returns the next quoted text, "transport", which is no
    // frame name. An LREAL takes four words: from D16777212 it ends exactly at D16777215, the last
    // 24-bit number, and one word higher it crosses the limit. A BOOL needs a bit device or a word
    // with a bit suffix, and an INT16 needs a word.
    const Case cases[] = {
        {"frame as a number", R"({"frame":4,"transport":"udp"})", {}, -1,
         "MC frame must be 3e-binary, 4e-binary, or 3e-ascii"},
        {"frame 1e", R"({"frame":"1e"})", {}, -1, "MC frame must be 3e-binary, 4e-binary, or 3e-ascii"},
        {"transport", R"({"transport":"serial"})", {}, -1, "MC transport must be tcp or udp"},
        {"pcNo 256", R"({"pcNo":256})", {}, -1, "MC route option is outside its wire-field range"},
        {"networkNo -1", R"({"networkNo":-1})", {}, -1, "MC route option is outside its wire-field range"},
        {"duplicate", "", {entry("A", "D0"), entry("A", "D1")}, -1, "MC map contains a duplicate tag id: A"},
        {"empty address", "", {entry("A", "")}, -1, "MC map contains an empty tag id or address"},
        {"bad address", "", {entry("A", "Q5")}, -1, "invalid MC address Q5: unsupported device"},
        {"BOOL at a word", "", {entry("A", "D100", HMI_VALUE_BOOL)}, -1,
         "MC map value type is incompatible with address: A"},
        {"INT16 at a bit", "", {entry("A", "M5", HMI_VALUE_INT16)}, -1,
         "MC map value type is incompatible with address: A"},
        {"STRING", "", {entry("A", "D5", HMI_VALUE_STRING)}, -1, "MC map value type is incompatible with address: A"},
        {"LREAL past the range", "", {entry("A", "D16777213", HMI_VALUE_LREAL)}, -1,
         "MC mapped value crosses the 24-bit device range: A"},
        {"accepted types", "",
         {entry("A", "D100.3", HMI_VALUE_BOOL), entry("B", "D100", HMI_VALUE_INT32),
          entry("C", "D16777212", HMI_VALUE_LREAL), entry("D", "M5", HMI_VALUE_BOOL)},
         -1, nullptr},
        {"4E upper case", R"({"frame":"4E"})", {}, -1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Driver driver;
        EXPECT_EQ(driver.start(fixture.server.port, c.options, c.map, c.station), c.error ? 0 : 1);
        if (c.error) {
            EXPECT_EQ(driver.error(), c.error);
            // Quality runs through three values in these tests: 0 without a link, 1 when started
            // or after a poll with a refusal, and 2 after a complete poll.
            EXPECT_EQ(driver.api.quality(driver.d), 0);
        } else {
            EXPECT_EQ(driver.error(), "");
            EXPECT_EQ(driver.api.quality(driver.d), 1);
        }
    }
    Driver driver;
    // Port 0 is refused as a configuration error before any option or map is looked at for its
    // content.
    EXPECT_EQ(driver.start(0, "", {}), 0);
    EXPECT_EQ(driver.error(), "invalid MC driver configuration, maps, or sink");
    // The error entry has to accept a null instance and still return a text, as a host may ask
    // after a failed creation.
    EXPECT_STREQ(driver.api.error(nullptr), "null MC driver instance");
    EXPECT_EQ(driver.api.setActive, nullptr);
}

// What the planner makes of the limits, seen as requests at the fixture.
TEST(MelsecFrame, PlanningLimitsAndRoute)
{
    McFixture fixture("tcp");
    ASSERT_TRUE(fixture.ok);
    struct Case
    {
        const char *name;
        std::string options;
        std::vector<HmiMapEntry> map;
        int station;
        int requests;
        const char *firstRequest; // hex, null: not checked
    };
    // Between D0 and D5 lie four unused words, so a gap of 4 joins them and the default 0 does
    // not. maxWordsPerRequest 1 is raised to 4: D0 to D3 share a request and D4 needs a second. In
    // the last row the gaps of 998 points are within maxGap, yet there are three requests, so one
    // of the two pairs is still split by another limit.
    const Case cases[] = {
        {"maxGap as quoted text stays 0", R"({"maxGap":"4"})", {entry("A", "D0"), entry("B", "D5")}, -1, 2, nullptr},
        {"maxGap 4.9 is 4", R"({"maxGap":4.9})", {entry("A", "D0"), entry("B", "D5")}, -1, 1, nullptr},
        {"maxWordsPerRequest 1 is 4", R"({"maxWordsPerRequest":1})",
         {entry("A", "D0"), entry("B", "D3"), entry("C", "D4")}, -1, 2, nullptr},
        {"maxBitsPerRequest 0 is 1", R"({"maxBitsPerRequest":0})",
         {entry("A", "M0", HMI_VALUE_BOOL), entry("B", "M1", HMI_VALUE_BOOL)}, -1, 2, nullptr},
        {"station 3 wins over the option", R"({"station":9})", {entry("A", "D100")}, 3, 1,
         "500000FFFF03030C001000010400006400 00A80100"},
        {"station -1 takes the option", R"({"station":9,"monitoringTimer":32})", {entry("A", "D100")}, -1, 1,
         "500000FFFF03090C002000010400006400 00A80100"},
        {"words and bits of one period", R"({"maxGap":1000})",
         {entry("W", "D0"), entry("X", "D999"), entry("B", "M0", HMI_VALUE_BOOL), entry("C", "M999", HMI_VALUE_BOOL)},
         -1, 3, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the log, so the requests of the previous case are not counted in this one.
        fixture.requests();
        Driver driver;
        ASSERT_EQ(driver.start(fixture.server.port, c.options, c.map, c.station), 1) << driver.error();
        // The second argument is the driver's clock in milliseconds. Tests advance it by hand and
        // need not wait for intervals to pass.
        driver.api.poll(driver.d, 10000);
        EXPECT_EQ(driver.api.quality(driver.d), 2) << driver.error();
        const QList<QByteArray> log = fixture.requests();
        EXPECT_EQ(log.size(), c.requests) << log.join(" ").toStdString();
        if (c.firstRequest && !log.isEmpty()) {
            // The spaces in the expected text are there for the reader and are taken out before
            // the comparison.
            EXPECT_EQ(log.first().toStdString(), QByteArray(c.firstRequest).replace(' ', "").toStdString());
        }
        // Every tag is reported once per poll, however the planner has grouped them.
        EXPECT_EQ(driver.sink.seen.size(), c.map.size());
    }
}

TEST(MelsecFrame, PollWriteAndFailures)
{
    McFixture fixture("tcp");
    ASSERT_TRUE(fixture.ok);
    // Prepares D10 to D13. The Long tag joins D12 and D13 with the low word first: 1 * 65536 + 2 =
    // 65538. D10 holds 3, binary 11, so its bit 4 starts out clear.
    ASSERT_EQ(fixture.command("set D 10 3 65535 2 1"), "ok");
    Driver driver;
    ASSERT_EQ(driver.start(fixture.server.port, "",
                           {entry("Word", "D10"), entry("Unsigned", "D11", HMI_VALUE_UINT16),
                            entry("Long", "D12", HMI_VALUE_INT32), entry("Bit", "D10.4", HMI_VALUE_BOOL, "RW"),
                            entry("Coil", "M3", HMI_VALUE_BOOL), entry("Ro", "D20", HMI_VALUE_INT16, nullptr)}),
              1);
    driver.api.poll(driver.d, 10000);
    EXPECT_EQ(driver.api.quality(driver.d), 2) << driver.error();
    EXPECT_EQ(driver.lastInt("Word"), 3);
    EXPECT_EQ(driver.lastInt("Unsigned"), 65535);
    EXPECT_EQ(driver.lastInt("Long"), 65538);
    EXPECT_EQ(driver.lastInt("Bit"), 0);

    // A bit inside a word: the word is read, the bit set, the word written back.
    fixture.requests();
    HmiValueView on = boolean(true);
    ASSERT_EQ(driver.api.write(driver.d, "Bit", &on), 1) << driver.error();
    QList<QByteArray> log = fixture.requests();
    // The first request reads D10 and the second writes 3 | 16 = 19, sent as 13 00. Bits 0 and 1
    // of the word must survive, which is why the word is read anew before the write.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].endsWith("010400000A0000A80100"));
    EXPECT_TRUE(log[1].endsWith("011400000A0000A801001300"));
    EXPECT_EQ(fixture.command("get D 10 1"), "values 19");
    ASSERT_EQ(driver.api.write(driver.d, "Coil", &on), 1) << driver.error();
    // A bit device needs no read first: one request sets the point, with the value in the high
    // nibble.
    EXPECT_TRUE(fixture.requests().value(0).endsWith("0114010003000090010010"));

    HmiValueView word{};
    word.type = HMI_VALUE_INT16;
    word.v.i16 = 5;
    EXPECT_EQ(driver.api.write(driver.d, "Nobody", &word), 0);
    EXPECT_EQ(driver.error(), "unknown MC tag");
    // The value type fits the tag, so this refusal is due to the access alone; the UINT16 tag
    // below is refused for its type alone. Both share one message.
    EXPECT_EQ(driver.api.write(driver.d, "Ro", &word), 0);
    EXPECT_EQ(driver.error(), "MC tag is read-only or value type does not match map");
    EXPECT_EQ(driver.api.write(driver.d, "Unsigned", &word), 0); // INT16 to a UINT16 tag
    EXPECT_EQ(driver.error(), "MC tag is read-only or value type does not match map");

    // A completion code on one plan: the other plan still reports, quality 1, link kept.
    ASSERT_EQ(fixture.command("fault code C051"), "ok");
    // Clears the values seen so far. The -1 expected for "Word" then means that this poll did not
    // report it, rather than showing the value of an earlier poll.
    driver.sink.seen.clear();
    driver.api.poll(driver.d, 20000);
    EXPECT_EQ(driver.error(), "PLC rejected MC request: point count error") << fixture.requests().join(" ").toStdString();
    EXPECT_EQ(driver.api.quality(driver.d), 1);
    EXPECT_EQ(driver.lastInt("Word"), -1);
    EXPECT_EQ(driver.lastInt("Coil"), 1);
    // The fault applied to one reply, so the next poll is complete again and quality returns to 2
    // without a reconnect.
    driver.api.poll(driver.d, 30000);
    EXPECT_EQ(driver.api.quality(driver.d), 2);

    // A length field below the completion code closes the link; writes then return 0 quietly.
    ASSERT_EQ(fixture.command("fault length 1"), "ok");
    driver.api.poll(driver.d, 40000);
    EXPECT_EQ(driver.error(), "invalid MC TCP response length");
    EXPECT_EQ(driver.api.quality(driver.d), 0);
    // A write without a link fails but does not replace the error, so the text still tells why the
    // link was lost.
    EXPECT_EQ(driver.api.write(driver.d, "Word", &word), 0);
    EXPECT_EQ(driver.error(), "invalid MC TCP response length");
    driver.api.poll(driver.d, 42000); // the failure counts as the last attempt
    EXPECT_EQ(driver.api.quality(driver.d), 0);
    // Three seconds after the failure at 40000 the driver connects and reads within the same poll;
    // at 42000 it was still waiting.
    driver.api.poll(driver.d, 43000);
    EXPECT_EQ(driver.api.quality(driver.d), 2) << driver.error();
    driver.api.stop(driver.d);
    EXPECT_EQ(driver.api.quality(driver.d), 0);
}

TEST(MelsecFrame, ReconnectAttemptsKeepTheirSpacing)
{
    int port = 0;
    Driver driver;
    {
        // The inner scope ends this fixture while the driver lives on, which is how the test takes
        // the PLC away from a running driver.
        McFixture first("tcp");
        ASSERT_TRUE(first.ok);
        port = first.server.port;
        ASSERT_EQ(driver.start(port, "", {entry("A", "D0")}), 1);
        driver.api.poll(driver.d, 10000);
        ASSERT_EQ(driver.api.quality(driver.d), 2);
    }
    driver.api.poll(driver.d, 11000); // the fixture is gone: the exchange fails
    EXPECT_EQ(driver.api.quality(driver.d), 0);
    // The failure at 11000 counts as an attempt, so the first reconnect is due three seconds
    // later, at 14000.
    driver.api.poll(driver.d, 14000); // the first attempt: refused
    EXPECT_EQ(driver.error(), "cannot connect to PLC");
    // The server is back on the same port before the next poll. The poll at 16500 could therefore
    // connect, and that it does not proves the spacing.
    McFixture again("tcp", port);
    ASSERT_TRUE(again.ok);
    driver.api.poll(driver.d, 16500); // within reconnectMs of the attempt: none made
    EXPECT_EQ(driver.api.quality(driver.d), 0);
    EXPECT_EQ(driver.error(), "cannot connect to PLC");
    // Counted from the refused attempt at 14000, not from the loss of the link at 11000.
    driver.api.poll(driver.d, 17000);
    EXPECT_EQ(driver.api.quality(driver.d), 2) << driver.error();
    EXPECT_EQ(driver.error(), "");
}

TEST(McDriver, FourEAndAsciiFrames)
{
    McFixture fixture("tcp");
    ASSERT_TRUE(fixture.ok);
    // 4660 is 0x1234, whose two bytes differ, so a swapped byte order would be noticed in each
    // frame type.
    ASSERT_EQ(fixture.command("set D 100 4660"), "ok");
    {
        Driver driver(TARNLINK_MELSEC_IQ_R_PATH);
        ASSERT_EQ(driver.start(fixture.server.port, R"({"frame":"4E"})", {entry("A", "D100")}), 1);
        fixture.requests();
        driver.api.poll(driver.d, 10000);
        EXPECT_EQ(driver.lastInt("A"), 4660);
        // The serial starts at 1 and goes out low byte first as 0100, followed by the zero
        // reserved bytes.
        EXPECT_TRUE(fixture.requests().value(0).startsWith("5400010000000"));
        ASSERT_EQ(fixture.command("fault serial -1"), "ok");
        driver.api.poll(driver.d, 20000);
        EXPECT_EQ(driver.error(), "MC 4E response serial does not match request");
        // The length field was sound and the whole reply was taken off the stream, so a wrong
        // serial costs only this poll and not the connection.
        EXPECT_EQ(driver.api.quality(driver.d), 1); // the link stays
        driver.api.poll(driver.d, 30000);
        EXPECT_EQ(driver.api.quality(driver.d), 2);
        // The log was last emptied after the first poll: entry 0 is the request with serial 2 that
        // failed, and entry 1 carries serial 3. A mismatch does not hold the counter back.
        EXPECT_TRUE(fixture.requests().value(1).startsWith("54000300"));
        ASSERT_EQ(fixture.command("fault code C059"), "ok");
        driver.api.poll(driver.d, 40000);
        EXPECT_EQ(driver.error(), "PLC rejected MC request: unsupported command");
    }
    Driver ascii;
    // "ascii" is accepted as another name for 3e-ascii.
    ASSERT_EQ(ascii.start(fixture.server.port, R"({"frame":"ascii"})",
                          {entry("A", "D100"), entry("M", "M2", HMI_VALUE_BOOL)}),
              1);
    ascii.api.poll(ascii.d, 10000); // the fixture writes its length field in lower case
    EXPECT_EQ(ascii.api.quality(ascii.d), 2) << ascii.error();
    EXPECT_EQ(ascii.lastInt("A"), 4660);
    HmiValueView on = boolean(true);
    ASSERT_EQ(ascii.api.write(ascii.d, "M", &on), 1) << ascii.error();
    ascii.api.poll(ascii.d, 20000);
    // The poll reads back the point that was just written, so the written frame reached M2 and not
    // a neighbour.
    EXPECT_EQ(ascii.lastInt("M"), 1);
    ASSERT_EQ(fixture.command("fault code C059"), "ok");
    ascii.api.poll(ascii.d, 30000);
    // 49241 is 0xC059. The ASCII path reports the number in decimal where the binary path gives
    // the code's name.
    EXPECT_EQ(ascii.error(), "PLC rejected MC ASCII request with completion code 49241");
}

TEST(McDriver, Udp)
{
    McFixture fixture("udp");
    ASSERT_TRUE(fixture.ok);
    ASSERT_EQ(fixture.command("set D 0 11 22"), "ok");
    Driver driver;
    // Must be set before start. It keeps the silent case short and lies below the delay of 600
    // used for the late reply.
    driver.timeoutMs = 300;
    ASSERT_EQ(driver.start(fixture.server.port, R"({"transport":"udp"})", {entry("A", "D0"), entry("B", "D1")}), 1);
    driver.api.poll(driver.d, 10000);
    EXPECT_EQ(driver.lastInt("B"), 22);

    // A silent PLC: one time-out, the socket closed, quality 0, no retry within reconnectMs.
    ASSERT_EQ(fixture.command("fault silent"), "ok");
    // Empties the log so that the single request expected below is the one that timed out.
    fixture.requests();
    driver.api.poll(driver.d, 20000);
    EXPECT_EQ(driver.error().rfind("udp receive: ", 0), 0u) << driver.error();
    EXPECT_EQ(driver.api.quality(driver.d), 0);
    driver.api.poll(driver.d, 22000);
    // The poll at 22000 sent nothing; the count still stands at the one request made at 20000.
    EXPECT_EQ(fixture.requests().size(), 1);

    // A reply that comes after the time-out never stands in for a later request's.
    ASSERT_EQ(fixture.command("fault late 600"), "ok");
    driver.api.poll(driver.d, 30000);
    EXPECT_EQ(driver.api.quality(driver.d), 0);
    // The registers change between the two polls, so a reply built from the old contents would
    // show up as 11 and 22.
    ASSERT_EQ(fixture.command("set D 0 33 44"), "ok");
    // Without this the values of the first poll could pass for those of the last one.
    driver.sink.seen.clear();
    driver.api.poll(driver.d, 35000);
    EXPECT_EQ(driver.api.quality(driver.d), 2) << driver.error();
    EXPECT_EQ(driver.lastInt("A"), 33);
    EXPECT_EQ(driver.lastInt("B"), 44);
}

TEST(A1eDriver, StartRulesAndRequests)
{
    McFixture fixture("tcp");
    ASSERT_TRUE(fixture.ok);
    struct Case
    {
        const char *name;
        std::string options;
        std::vector<HmiMapEntry> map;
        const char *error;
    };
    // This plugin reads addresses by the FX rules: ZR and W are not in its list, and X18 is no
    // octal number. The message still speaks of an MC address because both drivers share the same
    // frame of options and maps.
    const Case refusals[] = {
        {"networkNo 256", R"({"networkNo":256})", {}, "MC route option is outside its wire-field range"},
        {"ZR100", "", {entry("A", "ZR100")}, "invalid MC address ZR100: unsupported device"},
        {"W0", "", {entry("A", "W0")}, "invalid MC address W0: unsupported device"},
        {"X18", "", {entry("A", "X18", HMI_VALUE_BOOL)}, "invalid MC address X18: invalid or out-of-range device number"},
    };
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.name);
        Driver driver(TARNLINK_MELSEC_FX_A1E_PATH);
        EXPECT_EQ(driver.start(fixture.server.port, c.options, c.map), 0);
        EXPECT_EQ(driver.error(), c.error);
    }

    // 8 is binary 1000, so D100.3 reads as 1.
    ASSERT_EQ(fixture.command("set D 100 8"), "ok");
    // The fixture counts X points in decimal, and octal X17 is point 15.
    ASSERT_EQ(fixture.command("setbits X 15 1"), "ok");
    Driver driver(TARNLINK_MELSEC_A_PATH);
    // The frame option has no effect on this driver, as the binary requests below show. The limit
    // of 2 words is raised to 4, and the two unused words D101 and D102 are within maxGap, so D100
    // to D103 fit one request.
    ASSERT_EQ(driver.start(fixture.server.port, R"({"frame":"ascii","maxWordsPerRequest":2,"maxGap":2})",
                           {entry("D", "D100"), entry("E", "D103"), entry("Bit", "D100.3", HMI_VALUE_BOOL),
                            entry("X", "X17", HMI_VALUE_BOOL, "r"), entry("Y", "Y5", HMI_VALUE_BOOL)}),
              1)
        << driver.error();
    fixture.requests();
    driver.api.poll(driver.d, 10000);
    EXPECT_EQ(driver.api.quality(driver.d), 2) << driver.error();
    QList<QByteArray> log = fixture.requests();
    ASSERT_EQ(log.size(), 3); // D100..D103 in one plan despite maxWordsPerRequest 2, then X, then Y
    // Command 01 reads words, 64 is D100, 2044 the name with its space, and 04 00 the four points.
    EXPECT_EQ(log[0].toStdString(), "01FF0A006400000020440400");
    EXPECT_EQ(driver.lastInt("D"), 8);
    EXPECT_EQ(driver.lastInt("Bit"), 1);
    EXPECT_EQ(driver.lastInt("X"), 1);

    HmiValueView on = boolean(true);
    ASSERT_EQ(driver.api.write(driver.d, "Y", &on), 1) << driver.error();
    EXPECT_EQ(fixture.requests().value(0).toStdString(), "02FF0A00050000002059010010");
    HmiValueView off = boolean(false);
    ASSERT_EQ(driver.api.write(driver.d, "Bit", &off), 1) << driver.error();
    log = fixture.requests();
    // Clearing the bit also reads the word first: 8 without bit 3 is 0, so the second request
    // writes 0000.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith("01FF0A0064000000204401"));
    EXPECT_EQ(log[1].toStdString(), "03FF0A006400000020440100" "0000");

    // A refusal keeps the connection: the next plan goes out on it and the quality ends at 1.
    ASSERT_EQ(fixture.command("fault code 5B"), "ok");
    driver.api.poll(driver.d, 20000);
    // 0x5B is 91 in decimal; A1E codes are reported as a number, without a name.
    EXPECT_EQ(driver.error(), "PLC rejected A1E request with completion code 91");
    EXPECT_EQ(driver.api.quality(driver.d), 1);
    // All three plans went out, so the refusal of the first did not end the poll.
    EXPECT_EQ(fixture.requests().size(), 3);

    // A reply out of step with its request closes the connection.
    ASSERT_EQ(fixture.command("fault badcmd"), "ok");
    // A1E replies carry neither a length nor a serial, so once command and reply disagree, nothing
    // in the stream tells where the next reply begins.
    driver.api.poll(driver.d, 30000);
    EXPECT_EQ(driver.error(), "A1E response command does not match request");
    EXPECT_EQ(driver.api.quality(driver.d), 0);
    // The code 5B alone left quality at 1 further up. With the extra fault set as well, the poll
    // ends at 0, so the link was given up.
    ASSERT_EQ(fixture.command("fault code 5B"), "ok");
    ASSERT_EQ(fixture.command("fault extra"), "ok");
    driver.api.poll(driver.d, 40000);
    EXPECT_EQ(driver.api.quality(driver.d), 0);
    // Ten seconds have passed on the driver's clock, enough for a reconnect, and a clean poll
    // brings the quality back to 2.
    driver.api.poll(driver.d, 50000);
    EXPECT_EQ(driver.api.quality(driver.d), 2) << driver.error();
}

// The fixture's A1E side read and written by an independent client, the npm package mcprotocol.
TEST(A1eFixture, AgreesWithTheMcprotocolClient)
{
    // Empty when the package can be used, otherwise the reason, which is handed on to the macro.
    const QString why = NodePeer::missing("mcprotocol");
    if (!why.isEmpty())
        QUORVANTIS_MISSING_PEER(why.toStdString());
    McFixture fixture("tcp");
    ASSERT_TRUE(fixture.ok);
    // 65533 is -3 as a signed 16-bit word, the form in which the client reports it.
    ASSERT_EQ(fixture.command("set D 100 7 65533 300"), "ok");
    ASSERT_EQ(fixture.command("setbits M 10 1 0 1 1"), "ok");
    const QString script = QStringLiteral(TARNLINK_TEST_DATA "/mcprotocol_peer.js");
    const QString port = QString::number(fixture.server.port);
    // mcprotocol reads M10..M13 as the word M0..M15 (command 01), so the fixture must back word access
    // to a bit device with the same points.
    EXPECT_EQ(NodePeer::run(script, {port, "read"}).toStdString(),
              R"({"WORDS":[7,-3,300],"BITS":[true,false,true,true]})");
    EXPECT_EQ(NodePeer::run(script, {port, "words"}).toStdString(), R"({"sent":true})");
    // The client's words are checked on the fixture's side, so reading and writing are proved
    // separately.
    EXPECT_EQ(fixture.command("get D 200 2"), "values 4660 65534");
    EXPECT_EQ(NodePeer::run(script, {port, "bits"}).toStdString(), R"({"sent":true})");
    // Here get returns M20 and the points after it as one word: 5 is binary 101, so M20 and M22
    // are set and M21 is clear.
    EXPECT_EQ(fixture.command("get M 20 1"), "values 5");

    // Closes the circle: the driver reads what the independent client wrote. D201 holds 65534,
    // which is -2 as INT16, and M22 is the upper set bit of the 5.
    Driver driver(TARNLINK_MELSEC_FX_A1E_PATH);
    ASSERT_EQ(driver.start(fixture.server.port, "", {entry("W", "D201"), entry("B", "M22", HMI_VALUE_BOOL)}), 1);
    driver.api.poll(driver.d, 10000);
    EXPECT_EQ(driver.lastInt("W"), -2) << driver.error();
    EXPECT_EQ(driver.lastInt("B"), 1);
}

TEST(A1eDriver, Udp)
{
    McFixture fixture("udp");
    ASSERT_TRUE(fixture.ok);
    ASSERT_EQ(fixture.command("set D 7 77"), "ok");
    Driver driver(TARNLINK_MELSEC_FX_A1E_PATH);
    // Transport names are accepted in upper case too.
    ASSERT_EQ(driver.start(fixture.server.port, R"({"transport":"UDP"})", {entry("A", "D7")}), 1);
    driver.api.poll(driver.d, 10000);
    EXPECT_EQ(driver.api.quality(driver.d), 2) << driver.error();
    EXPECT_EQ(driver.lastInt("A"), 77);
    ASSERT_EQ(fixture.command("fault code 5B"), "ok");
    driver.api.poll(driver.d, 20000);
    EXPECT_EQ(driver.error(), "PLC rejected A1E request with completion code 91");
    // Over UDP a refusal is treated as it is over TCP: the reply arrived and was well formed, so
    // the quality drops to 1 and not to 0.
    EXPECT_EQ(driver.api.quality(driver.d), 1);
}
