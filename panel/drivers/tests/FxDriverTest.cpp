// The FX programming-port driver on a pseudo-terminal whose far end a small
// responder drives: a 64 KiB memory map answering reads and writes.
#include "PluginLoader.h"

#include <drivers/common/HexText.h>
#include <drivers/melsec/MelsecCodec.h>
#include <modbus/tests/ModbusPeers.h>

#include <termios.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Plays the PLC on its own thread: run() cuts frames out of the byte stream and answer() serves
// them. The test thread reaches the memory and the frame log through poke(), peek() and frames(),
// which take the same mutex as answer().
class FxResponder
{
public:
    // The thread is started in the body, when all members exist. m_thread is declared before
    // m_stop, m_mutex and m_memory, so starting it in the initializer list would let run() use
    // members not yet constructed.
    explicit FxResponder(PtyPeer &peer) : m_peer(peer)
    {
        m_thread = std::thread([this] { run(); });
    }
    // The join has to come before the members go, since run() uses them until it sees m_stop, and
    // destroying a joinable std::thread ends the program.
    ~FxResponder()
    {
        m_stop = true;
        m_thread.join();
    }
    // The 16-bit address wraps, so bytes poked past 0xFFFF continue at 0 and stay inside the 65536
    // bytes.
    void poke(uint16_t at, std::initializer_list<uint8_t> bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (uint8_t b : bytes)
            m_memory[at++] = b;
    }
    uint8_t peek(uint16_t at)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_memory[at];
    }
    // The frames received since the last call, STX and sum left out.
    std::vector<std::string> frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        out.swap(m_frames);
        return out;
    }
    // Works once: the next write command takes the flag back to false and is answered with NAK.
    // Read commands leave it set.
    std::atomic<bool> nakNextWrite{false};

private:
    void run()
    {
        QByteArray pending;
        while (!m_stop) {
            pending += m_peer.read(50);
            // One read may bring several frames or part of one, so complete frames are taken until
            // none is left and the rest waits in pending.
            for (;;) {
                const int stx = pending.indexOf('\x02');
                const int etx = pending.indexOf('\x03', stx + 1);
                // A frame is complete when the two sum characters after ETX have arrived too,
                // hence etx + 3 bytes.
                if (stx < 0 || etx < 0 || pending.size() < etx + 3)
                    break;
                const QByteArray frame = pending.mid(stx + 1, etx - stx - 1);
                pending.remove(0, etx + 3);
                answer(frame);
            }
        }
    }
    void answer(const QByteArray &frame)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(frame.toStdString());
        // Character 0 is the command, 1 to 4 the address, 5 and 6 the byte count, and data follows
        // from 7 with two hex digits a byte. "110C80109" writes the one byte 0x09 at 0x10C8.
        const uint16_t at = uint16_t(frame.mid(1, 4).toUInt(nullptr, 16));
        const int count = frame.mid(5, 2).toInt(nullptr, 16);
        if (frame[0] == '0') {
            std::vector<uint8_t> reply{0x02};
            for (int i = 0; i < count; ++i)
                hmi::appendHexUpper(reply, m_memory[uint16_t(at + i)]);
            reply.push_back(0x03);
            // The sum runs from the byte after STX up to and including ETX, and its low 8 bits are
            // sent. For one data byte 0x01 that is 0x30 + 0x31 + 0x03 = 0x64, sent as "64".
            unsigned sum = 0;
            for (size_t i = 1; i < reply.size(); ++i)
                sum += reply[i];
            hmi::appendHexUpper(reply, uint8_t(sum));
            m_peer.write(QByteArray(reinterpret_cast<const char *>(reply.data()), int(reply.size())));
        } else {
            // A refused write leaves the memory as it was, but its frame is already in the log.
            if (nakNextWrite.exchange(false)) {
                m_peer.write("\x15");
                return;
            }
            for (int i = 0; i < count; ++i)
                m_memory[uint16_t(at + i)] = uint8_t(frame.mid(7 + 2 * i, 2).toUInt(nullptr, 16));
            m_peer.write("\x06");
        }
    }

    PtyPeer &m_peer;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<uint8_t> m_memory = std::vector<uint8_t>(65536, 0);
    std::vector<std::string> m_frames;
};

// The order of the members matters: the responder needs the peer, api comes from the loaded
// plugin, and d is made through api. The destructor body destroys the driver first, while the
// plugin, the sink and the responder still exist.
struct FxFixture : ::testing::Test
{
    PtyPeer peer;
    FxResponder responder{peer};
    LoadedPlugin plugin{TARNLINK_MELSEC_FX_PATH};
    HmiDriverApi api = plugin.table();
    CollectingSink sink;
    // Kept as a member because cfg.serialPort points into it.
    std::string path = peer.path.toStdString();
    HmiDriverConfig cfg{};
    void *d = api.create();

    FxFixture()
    {
        cfg.serialPort = path.c_str();
        // A pty refuses 7-bit characters with parity: the tests run 8N1.
        cfg.dataBits = 8;
        cfg.parity = "N";
        cfg.timeoutMs = 1000;
        cfg.reconnectMs = 3000;
    }
    ~FxFixture() override { api.destroy(d); }
    bool start(const std::vector<HmiMapEntry> &map)
    {
        return api.start(d, &cfg, map.data(), int(map.size()), &sink.sink) == 1;
    }
    std::string error() const { return api.error(d); }
};

HmiMapEntry fx(const char *tag, const char *address, int type = HMI_VALUE_BOOL, const char *access = "rw")
{
    return HmiMapEntry{tag, address, access, type, 100};
}

} // namespace

TEST_F(FxFixture, PlansAndValues)
{
    // D words sit at 0x1000 plus twice their number, so D10 is 0x1014, and an INT32 there takes 4
    // bytes. M0 to M7 share the byte at 0x0100, so adding M8 makes the read two bytes long.
    struct Case
    {
        std::vector<HmiMapEntry> map;
        std::vector<std::string> frames; // read commands: "0", address, count
    };
    const Case cases[] = {
        {{fx("A", "M0"), fx("B", "M7")}, {"0010001"}},
        {{fx("A", "M0"), fx("B", "M8")}, {"0010002"}},
        {{fx("A", "D0", HMI_VALUE_INT16), fx("B", "D1", HMI_VALUE_INT16)}, {"0100004"}},
        {{fx("A", "M0"), fx("B", "D0", HMI_VALUE_INT16)}, {"0010001", "0100002"}},
        {{fx("A", "D10", HMI_VALUE_INT32)}, {"0101404"}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(start(c.map)) << error();
        // Empties the log, so that the comparison below sees the frames of the poll alone.
        responder.frames();
        api.poll(d, 10000);
        EXPECT_EQ(api.quality(d), 2) << error();
        EXPECT_EQ(responder.frames(), c.frames);
    }
    // The map of the last case is still running, with A as the INT32 at D10. The bytes go in
    // lowest first and come out as 0x12345678.
    responder.poke(0x1014, {0x78, 0x56, 0x34, 0x12});
    api.poll(d, 20000);
    ASSERT_FALSE(sink.seen.empty());
    EXPECT_EQ(sink.seen.back().tagId, "A");
    EXPECT_EQ(sink.seen.back().value.v.u32, 0x12345678u);

    // An unset baud rate opens 9600 baud.
    termios t{};
    // Line settings belong to the terminal and not to one descriptor, so a second open sees what
    // the driver has set. O_NOCTTY keeps the pty from becoming the controlling terminal of the
    // test.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    ::close(fd);
}

TEST_F(FxFixture, WritesAndRefusals)
{
    ASSERT_TRUE(start({fx("Bit", "D100.3"), fx("U", "D20", HMI_VALUE_UINT16), fx("Y", "Y10", HMI_VALUE_BOOL, "RW"),
                       fx("Ro", "Y11", HMI_VALUE_BOOL, nullptr), fx("In", "X0")}))
        << error();
    // Sets bit 0 of D100, the neighbour of the mapped bit 3. The write of bit 3 must keep it, so
    // the driver reads the byte first and sends back 0x01 | 0x08 = 0x09.
    responder.poke(0x10C8, {0x01});
    api.poll(d, 10000);
    ASSERT_EQ(api.quality(d), 2) << error();
    responder.frames();

    HmiValueView on{};
    on.type = HMI_VALUE_BOOL;
    on.v.b = 1;
    ASSERT_EQ(api.write(d, "Bit", &on), 1) << error();
    EXPECT_EQ(responder.frames(), (std::vector<std::string>{"010C801", "110C80109"}));
    EXPECT_EQ(responder.peek(0x10C8), 0x09);
    ASSERT_EQ(api.write(d, "Y", &on), 1) << error();
    // Y numbers are octal: Y10 is element 8, which is bit 0 of the second Y byte, at 0xA1.
    EXPECT_EQ(responder.peek(0x00A1), 0x01);
    EXPECT_EQ(responder.frames(), (std::vector<std::string>{"000A101", "100A10101"}));

    HmiValueView i16{};
    i16.type = HMI_VALUE_INT16;
    i16.v.i16 = 3;
    struct Refusal
    {
        const char *tag;
        const HmiValueView *value;
        const char *error;
    };
    // The first row fails on the type, INT16 against a UINT16 tag. The second fails on access,
    // since a null access string makes a tag read-only.
    const Refusal refusals[] = {
        {"U", &i16, "FX tag is read-only or value type does not match map"},
        {"Ro", &on, "FX tag is read-only or value type does not match map"},
        {"In", &on, "FX input relay is read-only"},
        {"Nobody", &on, "unknown FX tag"},
        {nullptr, &on, "invalid FX write arguments"},
    };
    for (const Refusal &r : refusals) {
        EXPECT_EQ(api.write(d, r.tag, r.value), 0);
        EXPECT_EQ(error(), r.error);
    }
    // The refusals are decided before anything goes out on the line.
    EXPECT_TRUE(responder.frames().empty());

    // A NAK closes the port; the next poll waits for the reconnect interval.
    HmiValueView u16{};
    u16.type = HMI_VALUE_UINT16;
    u16.v.u16 = 0xBEEF;
    responder.nakNextWrite = true;
    EXPECT_EQ(api.write(d, "U", &u16), 0);
    EXPECT_EQ(error(), "FX PLC returned NAK");
    EXPECT_EQ(api.quality(d), 0);
    EXPECT_EQ(api.write(d, "U", &u16), 0); // inside the wait: nothing sent
    responder.frames();
    sink.seen.clear();
    api.poll(d, 10);
    EXPECT_TRUE(sink.seen.empty());
}

TEST_F(FxFixture, StartRefusals)
{
    struct Case
    {
        std::vector<HmiMapEntry> map;
        const char *error;
    };
    // D30719 starts at 0x1000 + 61438 = 0xFFFE. Two bytes still fit below the end of the 16-bit
    // range, but the four of an INT32 do not. X8 fails because X numbers are octal.
    const Case cases[] = {
        {{fx("A", "M0"), fx("A", "M1")}, "FX map contains a duplicate tag id"},
        {{fx("A", "")}, "FX map contains an empty tag id or address"},
        {{fx("A", "D0", HMI_VALUE_STRING)}, "FX map value type is unsupported"},
        {{fx("A", "D0", HMI_VALUE_BOOL)}, "FX bit addresses require BOOL and word addresses require numeric types"},
        {{fx("A", "M0", HMI_VALUE_INT16)}, "FX bit addresses require BOOL and word addresses require numeric types"},
        {{fx("A", "D30719", HMI_VALUE_INT32)}, "FX mapped value crosses the serial address range"},
        {{fx("A", "R0", HMI_VALUE_INT16)}, "soft device is not supported by FX programming port"},
        {{fx("A", "X8")}, "invalid or out-of-range device number"},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(start(c.map));
        EXPECT_EQ(error(), c.error);
        api.poll(d, 10000);
        EXPECT_EQ(api.quality(d), 0); // stopped: nothing polled
    }
    cfg.serialPort = "";
    EXPECT_FALSE(start({}));
    EXPECT_EQ(error(), "FX serial port is empty");
    EXPECT_STREQ(api.error(nullptr), "null FX serial driver instance");
}
