// The driver of the PLC-local connections against the simulator's own writer
// of the co-simulation memory: addresses, values read from the image, writes
// through the slot, and a simulation that stops and starts again.
#include "PluginLoader.h"

#include <drivers/local/LocalPoint.h>
#include <shell/CoSimSharedMemory.h>

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using hmi::local::LocalPoint;

// One row of the address table: an address and a tag type, and the place they must parse to. A bit
// of -1 means that no bit inside a word was named, words is 0 for a place that is a single bit,
// and error is a fragment expected in the message.
struct PointCase
{
    const char *address;
    int type;
    int area;  // -1: refused
    uint32_t element;
    int bit;
    int words;
    const char *error;
};

// X and Y numbers are octal, so X17 is element 15 and Y1777 is 1023. A value has to end within its
// device: a REAL at D7998 takes the last two words, while an INT32 at D7999 would need D8000. A
// text takes up to 64 words but is cut at the end, which leaves 10 at D7990. The tag type chooses
// between the bit and the word of T3, areas 5 and 9.
const PointCase kPoints[] = {
    {"D0", HMI_VALUE_INT16, 7, 0, -1, 1, ""},
    {" d7999 ", HMI_VALUE_UINT16, 7, 7999, -1, 1, ""},
    {"D7999", HMI_VALUE_INT32, -1, 0, 0, 0, "beyond the device's end"},
    {"D7998", HMI_VALUE_REAL, 7, 7998, -1, 2, ""},
    {"D100", HMI_VALUE_LREAL, 7, 100, -1, 4, ""},
    {"D100.15", HMI_VALUE_BOOL, 7, 100, 15, 0, ""},
    {"D100.16", HMI_VALUE_BOOL, -1, 0, 0, 0, "no such bit"},
    {"D100.3", HMI_VALUE_INT16, -1, 0, 0, 0, "needs a BOOL tag"},
    {"D5", HMI_VALUE_BOOL, 7, 5, -1, 1, ""},
    {"X17", HMI_VALUE_BOOL, 1, 15, -1, 0, ""},
    {"X18", HMI_VALUE_BOOL, -1, 0, 0, 0, "not octal"},
    {"Y1777", HMI_VALUE_BOOL, 2, 1023, -1, 0, ""},
    {"M7999", HMI_VALUE_BOOL, 3, 7999, -1, 0, ""},
    {"M8000", HMI_VALUE_BOOL, -1, 0, 0, 0, "beyond the device's end"},
    {"M0", HMI_VALUE_INT16, -1, 0, 0, 0, "needs a BOOL tag"},
    {"SM0", HMI_VALUE_BOOL, 4, 0, -1, 0, ""},
    {"SD10", HMI_VALUE_INT16, 8, 10, -1, 1, ""},
    {"T3", HMI_VALUE_BOOL, 5, 3, -1, 0, ""},
    {"T3", HMI_VALUE_INT16, 9, 3, -1, 1, ""},
    {"C255", HMI_VALUE_BOOL, 6, 255, -1, 0, ""},
    {"C511", HMI_VALUE_INT16, 10, 511, -1, 1, ""},
    {"S9", HMI_VALUE_BOOL, 0, 9, -1, 0, ""},
    {"Speed", HMI_VALUE_INT16, -1, 0, 0, 0, "names no device"},
    {"", HMI_VALUE_INT16, -1, 0, 0, 0, "names no device"},
    {"D", HMI_VALUE_INT16, -1, 0, 0, 0, "not decimal"},
    {"D1234567890", HMI_VALUE_INT16, -1, 0, 0, 0, "not decimal"},
    {"D0", HMI_VALUE_STRING, 7, 0, -1, 64, ""},
    {"D7990", HMI_VALUE_STRING, 7, 7990, -1, 10, ""},
    {"M0", HMI_VALUE_STRING, -1, 0, 0, 0, "needs a BOOL tag"},
    {"D0.1", HMI_VALUE_STRING, -1, 0, 0, 0, "needs a BOOL tag"},
};

// The instance's data port, part of its section's name.
constexpr quint16 kDataPort = 47912;

// Stands in for the running simulator. While the stepper thread runs, the memory belongs to it:
// tests fill the memory and set scan before start(), and read the memory after stop().
struct SimulatedPlc
{
    explicit SimulatedPlc(const QString &name) : name(name) {}
    ~SimulatedPlc() { stop(); }

    // The simulator's run step: take a write request, then publish the image.
    bool start()
    {
        if (!section.open(name, kDataPort, memory.data()))
            return false;
        // Set before the thread starts, or its loop could end at once.
        running = true;
        stepper = std::thread([this] {
            while (running) {
                // With this order a write request is seen by the scan and is part of the image
                // published in the same step.
                section.consumeWrite();
                if (scan)
                    scan();
                section.publish();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        return true;
    }
    // May be called again after it has run, as the destructor does. The section is closed after
    // the join because the thread uses it until then.
    void stop()
    {
        running = false;
        if (stepper.joinable())
            stepper.join();
        section.close();
    }
    // The offset counts bytes, not words, and the low byte comes first.
    quint16 word(int offset) const { return quint16(memory[offset] | memory[offset + 1] << 8); }

    QString name;
    // The section is opened with a pointer to this buffer, so the vector must not be resized while
    // the section is open.
    std::vector<quint8> memory = std::vector<quint8>(124928, 0);
    CoSimSharedMemory section;
    // What the PLC's scan sees, between two write requests.
    std::function<void()> scan;
    std::atomic<bool> running{false};
    std::thread stepper;
};

// The type picks the union member to fill. A type without a case of its own is stored as UINT16.
HmiValueView number(int type, double value)
{
    HmiValueView v{};
    v.type = type;
    switch (type) {
    case HMI_VALUE_INT16: v.v.i16 = int16_t(value); break;
    case HMI_VALUE_INT32: v.v.i32 = int32_t(value); break;
    case HMI_VALUE_REAL: v.v.f32 = float(value); break;
    case HMI_VALUE_LREAL: v.v.f64 = value; break;
    default: v.v.u16 = uint16_t(value); break;
    }
    return v;
}

class LocalDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test runs at the same time from meeting in one section.
        plcName = QStringLiteral("Line 1-%1").arg(QCoreApplication::applicationPid());
        // The driver finds the section by this variable and refuses to start without it, so it is
        // set before a test can start a driver.
        setenv("HMI_LOCAL_SHM_NAME", CoSimSharedMemory::keyFor(plcName, kDataPort).toUtf8().constData(), 1);
    }
    void TearDown() override { unsetenv("HMI_LOCAL_SHM_NAME"); }

    // Polls at `now` and answers what was reported for the tag, or null.
    const Reported *pollFor(DriverUnderTest &driver, long long now, const std::string &id)
    {
        // Emptied first, so that null means this poll reported nothing for the tag. Use the answer
        // before the next call, which empties the list again.
        driver.sink.seen.clear();
        driver.api.poll(driver.d, now);
        return driver.last(id);
    }

    QString plcName;
};

} // namespace

TEST(LocalPoint, AddressesOfThePlcsMemory)
{
    for (const PointCase &c : kPoints) {
        LocalPoint point;
        std::string error;
        const bool ok = hmi::local::parsePoint(c.address, c.type, &point, &error);
        SCOPED_TRACE(std::string(c.address) + " type " + std::to_string(c.type));
        ASSERT_EQ(ok, c.area >= 0) << error;
        if (!ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find(c.address), std::string::npos) << "the message names the address: " << error;
            continue;
        }
        EXPECT_EQ(point.area, c.area);
        EXPECT_EQ(point.element, c.element);
        EXPECT_EQ(point.bit, c.bit);
        EXPECT_EQ(point.words, c.words);
    }
}

// Takes one driver instance through a missing, a running, a stopped and a restarted simulation.
// The driver's clock is the number passed to poll, so reconnect periods pass without real waiting.
TEST_F(LocalDriverTest, ReadsAndWritesTheSimulatedPlcAndFollowsItsRestart)
{
    DriverUnderTest driver(TARNLINK_LOCAL_PATH);
    EXPECT_STREQ(driver.api.name, "local");
    const std::vector<HmiMapEntry> map = {
        entry("Speed", "D0", HMI_VALUE_INT16),       entry("Total", "D2", HMI_VALUE_INT32),
        entry("Ratio", "D4", HMI_VALUE_REAL),        entry("Energy", "D8", HMI_VALUE_LREAL),
        entry("Flag", "D20.3", HMI_VALUE_BOOL),      entry("Motor", "Y0", HMI_VALUE_BOOL),
        entry("Start", "X17", HMI_VALUE_BOOL),       entry("Lamp", "M10", HMI_VALUE_BOOL),
        entry("Limit", "D30", HMI_VALUE_INT16, "r"), entry("Unplaced", "Speed", HMI_VALUE_INT16),
    };
    driver.timeoutMs = 200;
    // No simulation yet: the start succeeds, nothing is reported and the link is bad.
    ASSERT_EQ(driver.start(0, "{}", map), 1);
    // One address that cannot be placed does not fail the start. The message names the tag, which
    // is later reported with bad quality while the others work.
    EXPECT_NE(driver.error().find("Unplaced: address \"Speed\" names no device"), std::string::npos) << driver.error();
    EXPECT_EQ(pollFor(driver, 1000, "Speed"), nullptr);
    EXPECT_EQ(driver.api.quality(driver.d), HMI_QUALITY_BAD);

    SimulatedPlc plc(plcName);
    // D words start at byte 6144 with the low byte first, so 0xFB 0xFF is 0xFFFB = -5. D2 is four
    // bytes further on, at 6148.
    plc.memory[6144] = 0xFB;  // D0 = -5
    plc.memory[6145] = 0xFF;
    plc.memory[6148] = 0x70;  // D2..D3 = 0x00011170 = 70000
    plc.memory[6149] = 0x11;
    plc.memory[6150] = 0x01;
    const float ratio = 1.5f;
    std::memcpy(&plc.memory[6152], &ratio, 4);
    const double energy = -2.25;
    std::memcpy(&plc.memory[6160], &energy, 8);
    // D20 lies 2 * 20 = 40 bytes into the D area, and bit 3 of its low byte is 0x08.
    plc.memory[6144 + 40] = 0x08;  // D20.3
    // Element 15 is bit 7 of the second byte of the X area, which starts at 128.
    plc.memory[128 + 1] = 0x80;    // X17 (octal) is X element 15
    ASSERT_TRUE(plc.start());

    // Before the reconnect period nothing is tried; after it the values come, good.
    EXPECT_EQ(pollFor(driver, 2000, "Speed"), nullptr);
    const Reported *speed = pollFor(driver, 4000, "Speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(driver.api.quality(driver.d), HMI_QUALITY_GOOD);
    EXPECT_EQ(speed->quality, HMI_QUALITY_GOOD);
    EXPECT_EQ(driver.lastInt("Speed"), -5);
    EXPECT_EQ(driver.lastInt("Total"), 70000);
    EXPECT_FLOAT_EQ(driver.last("Ratio")->value.v.f32, 1.5f);
    EXPECT_DOUBLE_EQ(driver.last("Energy")->value.v.f64, -2.25);
    EXPECT_EQ(driver.lastInt("Flag"), 1);
    EXPECT_EQ(driver.lastInt("Start"), 1);
    EXPECT_EQ(driver.lastInt("Motor"), 0);
    EXPECT_EQ(driver.last("Unplaced")->quality, HMI_QUALITY_BAD);

    // Writes land in the PLC's memory through the slot, and read back.
    const struct
    {
        const char *tag;
        HmiValueView value;
    } writes[] = {{"Speed", number(HMI_VALUE_INT16, 1234)},   {"Total", number(HMI_VALUE_INT32, -100000)},
                  {"Ratio", number(HMI_VALUE_REAL, -0.5)},     {"Energy", number(HMI_VALUE_LREAL, 1e10)},
                  {"Motor", boolean(true)},                    {"Lamp", boolean(true)},
                  {"Flag", boolean(false)}};
    for (const auto &w : writes)
        EXPECT_EQ(driver.api.write(driver.d, w.tag, &w.value), 1) << w.tag << ": " << driver.error();
    // Stops right after the last write. This works because a write that answers 1 has already been
    // taken by the stepper; a request still in the slot would be lost here.
    plc.stop();
    EXPECT_EQ(plc.word(6144), 1234);
    // The low word comes first: -100000 is 0xFFFE7960, stored as 0x7960 and then 0xFFFE.
    EXPECT_EQ(qint32(plc.word(6148) | quint32(plc.word(6150)) << 16), -100000);
    float readRatio = 0;
    std::memcpy(&readRatio, &plc.memory[6152], 4);
    EXPECT_FLOAT_EQ(readRatio, -0.5f);
    double readEnergy = 0;
    std::memcpy(&readEnergy, &plc.memory[6160], 8);
    EXPECT_DOUBLE_EQ(readEnergy, 1e10);
    EXPECT_EQ(plc.memory[256] & 1, 1);              // Y0
    // M10 is bit 2 of the second byte of the M area, which starts at 544.
    EXPECT_EQ(plc.memory[544 + 1] & 0x04, 0x04);    // M10
    EXPECT_EQ(plc.memory[6144 + 40] & 0x08, 0);     // D20.3

    // Refused: the PLC's inputs, read-only tags, tags without a place, other types.
    const HmiValueView on = boolean(true);
    // The PLC is already stopped here, yet the messages are about the tags: the driver checks the
    // tag and the value type before it looks for the simulation.
    EXPECT_EQ(driver.api.write(driver.d, "Start", &on), 0);
    EXPECT_EQ(driver.error(), "X is an input of the PLC and cannot be written");
    const HmiValueView five = number(HMI_VALUE_INT16, 5);
    EXPECT_EQ(driver.api.write(driver.d, "Limit", &five), 0);
    EXPECT_EQ(driver.error(), "tag is read-only");
    EXPECT_EQ(driver.api.write(driver.d, "Unplaced", &five), 0);
    EXPECT_EQ(driver.error(), "tag has no address in the PLC's memory");
    EXPECT_EQ(driver.api.write(driver.d, "Total", &five), 0);
    EXPECT_EQ(driver.error(), "value type does not match the tag");

    // The simulation stopped: its section is gone, a write finds nobody and the link turns bad.
    EXPECT_EQ(driver.api.write(driver.d, "Speed", &five), 0);
    EXPECT_NE(driver.error().find("is the PLC simulation running?"), std::string::npos) << driver.error();
    pollFor(driver, 4100, "Speed");
    pollFor(driver, 6200, "Speed");
    EXPECT_EQ(driver.api.quality(driver.d), HMI_QUALITY_BAD);

    // Started again: the new section is found and its values shown.
    plc.memory[6144] = 42;
    plc.memory[6145] = 0;
    ASSERT_TRUE(plc.start());
    bool shown = false;
    // Advances the driver's clock in steps of 100 ms until the value appears, with an upper limit,
    // so the test does not depend on the exact moment of the reconnect.
    for (long long now = 6300; now < 20000 && !shown; now += 100)
        shown = pollFor(driver, now, "Speed") && driver.lastInt("Speed") == 42;
    EXPECT_TRUE(shown);
    EXPECT_EQ(driver.api.quality(driver.d), HMI_QUALITY_GOOD);
}

TEST_F(LocalDriverTest, TheImplicitDriverIsTheSameAndANameIsNeeded)
{
    DriverUnderTest implicit(TARNLINK_IMPLICIT_PATH);
    EXPECT_STREQ(implicit.api.name, "implicit");
    // Takes back what SetUp has set. The start fails on the missing name, before a simulation
    // matters.
    unsetenv("HMI_LOCAL_SHM_NAME");
    EXPECT_EQ(implicit.start(0, "{}", {entry("Speed", "D0")}), 0);
    EXPECT_EQ(implicit.error(), "HMI_LOCAL_SHM_NAME names no PLC co-simulation memory");
}

// A scan sees a 32-bit value or a text whole, never half of it; texts read up to their NUL.
TEST_F(LocalDriverTest, ValuesAndTextsLandWholeBetweenTwoScans)
{
    DriverUnderTest driver(TARNLINK_LOCAL_PATH);
    const std::vector<HmiMapEntry> map = {entry("Total", "D2", HMI_VALUE_INT32), entry("Name", "D40", HMI_VALUE_STRING),
                                          entry("Last", "D7998", HMI_VALUE_STRING)};
    driver.timeoutMs = 500;
    ASSERT_EQ(driver.start(0, "{}", map), 1);
    EXPECT_EQ(driver.error(), "");
    SimulatedPlc plc(plcName);
    // All bits are set so that half a write would show: 0x00010000 landing in two parts would let
    // a scan see 0xFFFF0000 or 0x0001FFFF.
    std::memcpy(&plc.memory[6144 + 4], "\xff\xff\xff\xff", 4);  // Total = -1
    std::memcpy(&plc.memory[6144 + 80], "Pump 1", 7);
    // Four bytes fill D7998 and D7999 completely, so the driver has to end the text at the
    // device's end.
    std::memcpy(&plc.memory[6144 + 2 * 7998], "ABCD", 4);     // no NUL before the device's end
    // Guards the two sets, which the stepper thread fills while the test thread looks at them.
    std::mutex seenLock;
    std::set<quint32> totals;
    std::set<std::string> names;
    plc.scan = [&] {
        std::lock_guard<std::mutex> lock(seenLock);
        totals.insert(quint32(plc.word(6144 + 4)) | quint32(plc.word(6144 + 6)) << 16);
        names.insert(std::string(reinterpret_cast<const char *>(&plc.memory[6144 + 80])));
    };
    ASSERT_TRUE(plc.start());
    // Waits, for 5000 rounds at most, until one scan has recorded the starting values. Without
    // this the first write could land before the first scan, and the sets would lack them.
    for (int i = 0; i < 5000; ++i) {
        {
            std::lock_guard<std::mutex> lock(seenLock);
            if (!totals.empty())
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(pollFor(driver, 4000, "Name"), nullptr);
    const Reported *name = driver.last("Name");
    EXPECT_EQ(name->quality, HMI_QUALITY_GOOD);
    EXPECT_EQ(std::string(name->text), "Pump 1");
    EXPECT_EQ(std::string(driver.last("Last")->text), "ABCD");

    const HmiValueView total = number(HMI_VALUE_INT32, 0x00010000);
    ASSERT_EQ(driver.api.write(driver.d, "Total", &total), 1) << driver.error();
    const std::string text = "Valve 7 open, pressure high";
    HmiValueView longer{};
    // The view borrows the characters, so the string behind it has to live until the write
    // returns.
    longer.type = HMI_VALUE_STRING;
    longer.v.str.text = text.c_str();
    longer.v.str.length = int(text.size());
    ASSERT_EQ(driver.api.write(driver.d, "Name", &longer), 1) << driver.error();
    // Written over the longer text, this shows that the end is written too. Without a NUL a scan
    // would read "P2lve 7 open, pressure high".
    const std::string shorter = "P2";
    longer.v.str.text = shorter.c_str();
    longer.v.str.length = int(shorter.size());
    ASSERT_EQ(driver.api.write(driver.d, "Name", &longer), 1) << driver.error();
    // One byte more than the 64 words hold, 2 * 64 = 128.
    const std::string tooLong(129, 'x');
    longer.v.str.text = tooLong.c_str();
    longer.v.str.length = int(tooLong.size());
    EXPECT_EQ(driver.api.write(driver.d, "Name", &longer), 0);
    EXPECT_EQ(driver.error(), "text of 129 bytes is longer than the 128 bytes the PLC holds there");
    plc.stop();
    // After the stop no thread changes the sets, so they are read without the lock. They must
    // match exactly: any further entry would be a half-written value or text that a scan has seen.
    EXPECT_EQ(totals, (std::set<quint32>{0xFFFFFFFFu, 0x00010000u}));
    EXPECT_EQ(names, (std::set<std::string>{"Pump 1", text, shorter}));
}
