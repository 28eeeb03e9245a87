// The Snap7 client adapter: loading rules, with an injected function table that records every call, and
// with our libsnap7.so against the S7 server of node-snap7.
#include "NodePeer.h"

#include <drivers/s7/Snap7ClientAdapter.h>

#include <gtest/gtest.h>
#include <MissingPeer.h>

#include <cstdlib>
#include <cstring>
#include <iterator>

using namespace hmi::s7;

namespace {

// What the injected library saw and what it answers.
struct Recorder
{
    std::vector<std::string> calls;
    std::vector<S7DataItem> items;
    int connectResult = 0;
    int pdu = 480;
    std::vector<int> itemResults;
    S7DataItem written{};
};
// The table's functions capture nothing, so they reach the current test's record through this
// pointer. It is set only while a `Recording` test runs; calling them at another time would
// dereference null.
Recorder *recorder = nullptr;

const Snap7Functions recordingTable()
{
    Snap7Functions f;
    f.create = [] { recorder->calls.push_back("create"); return S7Object(42); };
    // Clears the caller's handle, so an adapter cannot go on using it after destruction.
    f.destroy = [](S7Object *c) { recorder->calls.push_back("destroy"); *c = 0; };
    f.connectTo = [](S7Object, const char *host, int rack, int slot) {
        recorder->calls.push_back(std::string("connect ") + host + " " + std::to_string(rack) + " " +
                                  std::to_string(slot));
        return recorder->connectResult;
    };
    f.disconnect = [](S7Object) { recorder->calls.push_back("disconnect"); return 0; };
    f.readMultiVars = [](S7Object, S7DataItem *items, int count) {
        recorder->calls.push_back("read " + std::to_string(count));
        // Copied before the results are filled in, so the record shows the request as the adapter
        // made it. Tests look only at the numeric fields and not through the copied data pointers.
        recorder->items.assign(items, items + count);
        for (int i = 0; i < count; ++i) {
            // Items beyond the end of `itemResults` succeed, so an empty list means that all of
            // them do.
            items[i].Result = i < int(recorder->itemResults.size()) ? recorder->itemResults[size_t(i)] : 0;
            // Sets only the first byte, to 0xA0 plus the index. The index shows that each result
            // comes from its own buffer, and the second byte shows what the adapter had put there
            // before the call.
            std::memset(items[i].pdata, 0xA0 + i, 1);
        }
        return 0;
    };
    f.writeArea = [](S7Object, int area, int db, int start, int amount, int wordLen, void *data) {
        recorder->calls.push_back("write");
        // Puts the arguments in the field order of `S7DataItem`, with 0 as the result, so reads
        // and writes can be checked by the same fields.
        recorder->written = S7DataItem{area, wordLen, 0, db, start, amount, data};
        return 0;
    };
    f.getPduLength = [](S7Object, int *requested, int *negotiated) {
        *requested = 480;
        *negotiated = recorder->pdu;
        return 0;
    };
    return f;
}

struct Recording : ::testing::Test
{
    // gtest builds a new fixture object for each test, so `record` starts empty every time.
    void SetUp() override { recorder = &record; }
    void TearDown() override { recorder = nullptr; }
    Recorder record;
};

Address at(const char *text)
{
    // For literals known to parse for S7_1200: the `ok` flag is not looked at. Rows that need
    // another series call `parseAddress` themselves.
    return parseAddress(text, S7_1200).address;
}

// Sets an environment variable for one scope.
struct Environment
{
    // A null value removes the variable. `name` is kept as a pointer and read again by the
    // destructor, so it must outlive the object, as a literal does.
    Environment(const char *name, const char *value) : m_name(name)
    {
        const char *old = std::getenv(name);
        m_had = old != nullptr;
        // Copied at once, because the pointer from `getenv` may become invalid when the variable
        // is changed below.
        if (old)
            m_old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // A variable that was not set before is removed again, not left as an empty string, since the
    // two can mean different things to a reader.
    ~Environment() { m_had ? setenv(m_name, m_old.c_str(), 1) : unsetenv(m_name); }
    const char *m_name;
    bool m_had = false;
    std::string m_old;
};

} // namespace

TEST(Snap7Adapter, LoadingRules)
{
    {
        // With no path and no variable only the plain library name remains, and the test expects
        // the system loader not to find it.
        Environment unset("HMI_SNAP7_LIBRARY", nullptr);
        Snap7ClientAdapter adapter("");
        EXPECT_FALSE(adapter.loaded());
        EXPECT_NE(adapter.loadError().find("libsnap7.so"), std::string::npos) << adapter.loadError();
    }
    {
        // Both candidates are tried; the message kept is the last one, about "libsnap7.so".
        Environment missing("HMI_SNAP7_LIBRARY", "/nonexistent/libmissing7.so");
        Snap7ClientAdapter adapter("");
        EXPECT_FALSE(adapter.loaded());
        EXPECT_EQ(adapter.loadError().find("libmissing7"), std::string::npos) << adapter.loadError();
        EXPECT_NE(adapter.loadError().find("libsnap7.so"), std::string::npos) << adapter.loadError();
    }
    {
        Environment real("HMI_SNAP7_LIBRARY", SNAP7_LIBRARY_PATH);
        Snap7ClientAdapter adapter("");
        EXPECT_TRUE(adapter.loaded()) << adapter.loadError();
    }
    Snap7ClientAdapter withoutText(FAKE_SNAP7_NO_ERROR_TEXT_PATH);
    ASSERT_TRUE(withoutText.loaded()) << withoutText.loadError();
    std::string error;
    // This library refuses the connection with code 7 and offers no function for error texts, so
    // the adapter builds the message from the number. The next one has such a function, and its
    // text "x" is used as it is.
    EXPECT_FALSE(withoutText.connect("127.0.0.1", 0, 1, error));
    EXPECT_EQ(error, "Snap7 error 7");
    Snap7ClientAdapter withText(FAKE_SNAP7_PATH);
    EXPECT_FALSE(withText.connect("127.0.0.1", 0, 1, error));
    EXPECT_EQ(error, "x");
    Snap7ClientAdapter withoutPdu(FAKE_SNAP7_NO_PDU_LENGTH_PATH);
    EXPECT_FALSE(withoutPdu.loaded());
    EXPECT_EQ(withoutPdu.loadError(), "Snap7 1.4.2 dynamic library misses required client symbols");
    // An adapter that did not load can still be called: `connect` fails and repeats the loading
    // error.
    EXPECT_FALSE(withoutPdu.connect("127.0.0.1", 0, 1, error));
    EXPECT_EQ(error, "Snap7 1.4.2 dynamic library misses required client symbols");
    Snap7Functions partial = recordingTable();
    // `recorder` is null in this test, so this works only because an incomplete table is refused
    // without calling any of its functions.
    partial.writeArea = nullptr;
    EXPECT_EQ(Snap7ClientAdapter(partial).loadError(), "injected Snap7 API is incomplete");
}

TEST_F(Recording, ConnectReadAndWrite)
{
    Snap7ClientAdapter adapter(recordingTable());
    ASSERT_TRUE(adapter.loaded());
    std::string error;
    // Before a connection the PDU size is 0, and `read` fails with its own message without
    // reaching the library, as the list of calls below confirms.
    EXPECT_EQ(adapter.negotiatedPduBytes(), 0);
    std::vector<AdapterReadResult> results;
    EXPECT_FALSE(adapter.read(ReadPdu{}, results, error));
    EXPECT_EQ(error, "Snap7 client is not connected");

    ASSERT_TRUE(adapter.connect("plc", 0, 2, error)) << error;
    EXPECT_EQ(adapter.negotiatedPduBytes(), 480);
    // Connecting again closes the old connection first but keeps the client object: "create"
    // appears once in the list, while "disconnect" stands between the two connects.
    ASSERT_TRUE(adapter.connect("plc", 1, 3, error)) << error;
    EXPECT_EQ(record.calls, (std::vector<std::string>{"create", "connect plc 0 2", "disconnect", "connect plc 1 3"}));
    adapter.disconnect();
    EXPECT_EQ(adapter.negotiatedPduBytes(), 0);
    record.connectResult = 5;
    EXPECT_FALSE(adapter.connect("plc", 0, 1, error));
    EXPECT_EQ(error, "Snap7 error 5");
    EXPECT_EQ(adapter.negotiatedPduBytes(), 0);
    record.connectResult = 0;
    // The connection itself succeeds here, but a PDU size of 0 leaves no room for any request. The
    // adapter reports failure and closes the connection again, so the last recorded call is
    // "disconnect".
    record.pdu = 0;
    EXPECT_FALSE(adapter.connect("plc", 0, 1, error));
    EXPECT_EQ(error, "Snap7 returned an invalid negotiated PDU");
    EXPECT_EQ(record.calls.back(), "disconnect");
    record.pdu = 480;
    ASSERT_TRUE(adapter.connect("plc", 0, 1, error));

    ReadPdu pdu;
    pdu.items = {PlannedItem{"W", at("DB3.DBW6"), 0, 2}, PlannedItem{"B", at("M4.5"), 0, 1},
                 PlannedItem{"T", at("T9"), 0, 2}};
    // Only the middle item fails. `read` still returns true, because the call as a whole
    // succeeded, and the error belongs to that item's result: 0x100A is 4106 in the message.
    record.itemResults = {0, 0x100A, 0};
    ASSERT_TRUE(adapter.read(pdu, results, error)) << error;
    ASSERT_EQ(record.items.size(), 3u);
    struct Expected
    {
        int area, db, start, amount, wordLen;
    };
    // Words are requested as bytes: DB3.DBW6 starts at 6 with amount 2 and word length 0x02. A bit
    // is addressed by its number, 4*8+5 = 37 for M4.5. A timer counts as one 2-byte element, so T9
    // starts at 9 with amount 1.
    const Expected expected[] = {{0x84, 3, 6, 2, 0x02}, {0x83, 0, 4 * 8 + 5, 1, 0x01}, {0x1D, 0, 9, 1, 0x1D}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record.items[i].Area, expected[i].area);
        EXPECT_EQ(record.items[i].DBNumber, expected[i].db);
        EXPECT_EQ(record.items[i].Start, expected[i].start);
        EXPECT_EQ(record.items[i].Amount, expected[i].amount);
        EXPECT_EQ(record.items[i].WordLen, expected[i].wordLen);
    }
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].ok);
    // The second byte was not written by the injected library, so 0x00 shows that the buffer was
    // zeroed before the call.
    EXPECT_EQ(results[0].data, (std::vector<uint8_t>{0xA0, 0x00}));
    EXPECT_FALSE(results[1].ok);
    EXPECT_TRUE(results[1].data.empty());
    EXPECT_EQ(results[1].error, "Snap7 error 4106");
    EXPECT_TRUE(results[2].ok);

    const uint8_t three[] = {1, 2, 3};
    ASSERT_TRUE(adapter.write(at("C7"), three, 3, error)) << error;
    EXPECT_EQ(record.written.Area, 0x1C);
    EXPECT_EQ(record.written.Amount, 2);
    EXPECT_EQ(record.written.WordLen, 0x1C);
    const uint8_t on = 5;
    ASSERT_TRUE(adapter.write(at("DB2.DBX1.3"), &on, 1, error));
    // Bit 3 of byte 1 is bit number 1*8+3 = 11, the same rule as in a read.
    EXPECT_EQ(record.written.Start, 11);
    EXPECT_EQ(record.written.DBNumber, 2);
    EXPECT_EQ(record.written.Amount, 1);
    EXPECT_FALSE(adapter.write(at("MB0"), three, 0, error));
    EXPECT_EQ(error, "invalid Snap7 write buffer");
    Address far = at("M0.0");
    // 268435456 is 2^28. Times 8 bits it gives 2^31, one more than the largest int of the
    // library's start argument, so the address has to be refused before the conversion overflows.
    far.offset = 268435456u;
    EXPECT_FALSE(adapter.write(far, three, 1, error));
    EXPECT_EQ(error, "Snap7 bit address exceeds API range");
    pdu.items = {PlannedItem{"B", far, 0, 1}};
    // In a read one address out of range fails the whole call, unlike an item the PLC refuses,
    // which fails alone.
    EXPECT_FALSE(adapter.read(pdu, results, error));
    EXPECT_EQ(error, "Snap7 read address or size exceeds API range");
}

// The area code and word length of every area and size, and the start and amount they give, in a read
// and in a write.
TEST_F(Recording, AreaAndWordLengthOfEveryOperand)
{
    struct Row
    {
        const char *text;
        Series series;
        int length;
        int area, db, start, amount, wordLen;
    };
    // The numbers follow three rules. Byte operands keep their byte offset and length. Bits use
    // byte * 8 + bit, so Q2.7 is 23 and V10.3 is 83. Timers and counters count 2-byte elements
    // rounded up, so 3 bytes become 2. V memory of the S7_200 series is reached as data block 1.
    const Row rows[] = {
        {"IB3", S7_1200, 1, 0x81, 0, 3, 1, 0x02},        {"QW4", S7_1200, 2, 0x82, 0, 4, 2, 0x02},
        {"MD8", S7_1200, 4, 0x83, 0, 8, 4, 0x02},        {"DB5.DBW6", S7_1200, 2, 0x84, 5, 6, 2, 0x02},
        {"DB5.9", S7_1200, 1, 0x84, 5, 9, 1, 0x02},      {"I1.2", S7_1200, 1, 0x81, 0, 10, 1, 0x01},
        {"Q2.7", S7_1200, 1, 0x82, 0, 23, 1, 0x01},      {"M4.5", S7_1200, 1, 0x83, 0, 37, 1, 0x01},
        {"DB2.DBX1.3", S7_1200, 1, 0x84, 2, 11, 1, 0x01}, {"T9", S7_300, 2, 0x1D, 0, 9, 1, 0x1D},
        {"T9", S7_300, 3, 0x1D, 0, 9, 2, 0x1D},          {"C7", S7_300, 2, 0x1C, 0, 7, 1, 0x1C},
        {"C7", S7_300, 4, 0x1C, 0, 7, 2, 0x1C},          {"VW100", S7_200, 2, 0x84, 1, 100, 2, 0x02},
        {"V10.3", S7_200Smart, 1, 0x84, 1, 83, 1, 0x01},
    };
    Snap7ClientAdapter adapter(recordingTable());
    std::string error;
    ASSERT_TRUE(adapter.connect("plc", 0, 1, error)) << error;
    ReadPdu pdu;
    for (const Row &row : rows) {
        const AddressParseResult parsed = parseAddress(row.text, row.series);
        ASSERT_TRUE(parsed.ok) << row.text << ": " << parsed.error;
        // The items are kept in the order of `rows`, so index i below means the same operand in
        // the table, the recorded read and the write.
        pdu.items.push_back(PlannedItem{row.text, parsed.address, 0, uint32_t(row.length)});
    }
    std::vector<AdapterReadResult> results;
    ASSERT_TRUE(adapter.read(pdu, results, error)) << error;
    ASSERT_EQ(record.items.size(), std::size(rows));
    // Four bytes cover the longest row.
    const uint8_t bytes[4] = {1, 2, 3, 4};
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(std::string(row.text) + " of " + std::to_string(row.length));
        const S7DataItem &read = record.items[i];
        EXPECT_EQ(read.Area, row.area);
        EXPECT_EQ(read.DBNumber, row.db);
        EXPECT_EQ(read.Start, row.start);
        EXPECT_EQ(read.Amount, row.amount);
        EXPECT_EQ(read.WordLen, row.wordLen);
        ASSERT_TRUE(adapter.write(pdu.items[i].address, bytes, row.length, error)) << error;
        EXPECT_EQ(record.written.Area, row.area);
        EXPECT_EQ(record.written.DBNumber, row.db);
        EXPECT_EQ(record.written.Start, row.start);
        EXPECT_EQ(record.written.Amount, row.amount);
        EXPECT_EQ(record.written.WordLen, row.wordLen);
    }
}

// Our libsnap7.so against node-snap7's server: the translation reaches real memory.
TEST(Snap7Adapter, AgainstTheNodeSnap7Server)
{
    const QString why = NodePeer::missing("node-snap7");
    if (!why.isEmpty())
        QUORVANTIS_MISSING_PEER(why.toStdString());
    NodePeer server;
    ASSERT_TRUE(server.start(QStringLiteral(TARNLINK_TEST_DATA "/s7_server.js"), {})) << server.startFailure().toStdString();
    ASSERT_EQ(server.command("set DB 1 4 1234"), "ok");
    // 0x20 is 1 << 5, so this sets exactly the bit M2.5 that is read below.
    ASSERT_EQ(server.command("set M 0 2 20"), "ok");
    ASSERT_EQ(server.command("set T 0 0 0102"), "ok"); // timer 0: the server keeps timers as 2-byte values
    Snap7ClientAdapter adapter(SNAP7_LIBRARY_PATH);
    ASSERT_TRUE(adapter.loaded()) << adapter.loadError();
    std::string error;
    // The library itself takes "host:port" in the host text, and a port that is not a number is
    // refused as an invalid parameter.
    EXPECT_FALSE(adapter.connect("127.0.0.1:port", 0, 1, error));
    EXPECT_EQ(error, "S7 client: invalid parameters");
    ASSERT_TRUE(adapter.connect("127.0.0.1:" + std::to_string(server.port), 0, 1, error)) << error;
    EXPECT_GT(adapter.negotiatedPduBytes(), 0);
    ReadPdu pdu;
    // DB7 was never set up on the server. It stands between valid items to show that its error
    // stays with its own result and does not shift the ones behind it.
    pdu.items = {PlannedItem{"W", at("DB1.DBW4"), 0, 2}, PlannedItem{"Missing", at("DB7.DBB0"), 0, 1},
                 PlannedItem{"B", at("M2.5"), 0, 1}, PlannedItem{"T", at("T0"), 0, 2}};
    std::vector<AdapterReadResult> results;
    ASSERT_TRUE(adapter.read(pdu, results, error)) << error;
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].data, (std::vector<uint8_t>{0x12, 0x34}));
    EXPECT_FALSE(results[1].ok);
    EXPECT_FALSE(results[1].error.empty());
    // A bit arrives as one byte holding 0 or 1, not as the 0x20 of the byte it lies in.
    EXPECT_EQ(results[2].data, (std::vector<uint8_t>{1}));
    EXPECT_EQ(results[3].data, (std::vector<uint8_t>{0x01, 0x02}));
    const uint8_t value[] = {0xBE, 0xEF};
    ASSERT_TRUE(adapter.write(at("DB1.DBW8"), value, 2, error)) << error;
    EXPECT_EQ(server.command("get DB 1 8 2"), "bytes beef");
    // A write longer than one PDU goes out in parts.
    std::vector<uint8_t> block(600);
    // Since 7 is odd, the pattern repeats only after 256 bytes. For instance byte 37 is 259 - 256
    // = 3. A part stored at a wrong offset would therefore show up unless it was off by a multiple
    // of 256.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i * 7);
    ASSERT_TRUE(adapter.write(at("DB1.DBB100"), block.data(), uint32_t(block.size()), error)) << error;
    const QByteArray stored = server.command("get DB 1 100 600");
    EXPECT_EQ(stored, "bytes " + QByteArray(reinterpret_cast<const char *>(block.data()), 600).toHex());
    adapter.disconnect();
    EXPECT_FALSE(adapter.write(at("DB1.DBW8"), value, 2, error));
    EXPECT_EQ(error, "Snap7 client is not connected");
}

// A peer that frames its replies wrongly gets a clear error from our library, never a crash or a read
// past the bytes it sent.
TEST(Snap7Library, RefusesMalformedReplies)
{
    struct Case
    {
        const char *name;
        QByteArray readReply; // "" : the connection request itself is answered with garbage
        const char *error;
    };
    // The replies after the first are 27 bytes long (0x1b) with one field made wrong: two items
    // (0402) for one asked, a data length of 8 bytes (0040 bits) where 2 are present, or reference
    // 9. The set-up exchange used reference 1, so the read expects 2.
    const Case cases[] = {
        {"not TPKT", "", "ISO: invalid packet"},
        {"two items for one", QByteArray::fromHex("0300001b02f080320300000002000200060000" "0402" "ff040010" "1234"),
         "S7: invalid or unexpected response"},
        {"data beyond the packet", QByteArray::fromHex("0300001b02f080320300000002000200080000" "0401" "ff040040" "1234"),
         "S7: invalid or unexpected response"},
        {"other reference", QByteArray::fromHex("0300001b02f080320300000009000200060000" "0401" "ff040010" "1234"),
         "S7: invalid or unexpected response"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTcpPeer peer([&](const QByteArray &request) -> QByteArray {
            // The type of a COTP packet is at byte 5, behind the 4-byte TPKT header and a length
            // byte. The size is tested first, so a short request is not indexed past its end.
            if (request.size() > 5 && uint8_t(request[5]) == 0xE0) // COTP connection request
                return c.readReply.isEmpty() ? QByteArray("HTTP/1.0 400\r\n")
                                             : QByteArray::fromHex("0300000b06d00001000100");
            // The S7 function code is at byte 17, after 4 bytes of TPKT, 3 of COTP and a 10-byte
            // S7 header. The reply ends in 00f0, the 240 checked below.
            if (request.size() > 17 && uint8_t(request[17]) == 0xF0) // communication set-up: PDU 240
                return QByteArray::fromHex("0300001b02f080320300000001000800000000f0000001000100f0");
            return c.readReply;
        });
        ASSERT_GT(peer.port, 0);
        Snap7ClientAdapter adapter(SNAP7_LIBRARY_PATH);
        std::string error;
        const bool connected = adapter.connect("127.0.0.1:" + std::to_string(peer.port), 0, 1, error);
        // The garbage already came in answer to the connection request, so the error shows in
        // `connect` and there is no read to test.
        if (c.readReply.isEmpty()) {
            EXPECT_FALSE(connected);
            EXPECT_EQ(error, c.error);
            continue;
        }
        ASSERT_TRUE(connected) << error;
        EXPECT_EQ(adapter.negotiatedPduBytes(), 240);
        ReadPdu pdu;
        pdu.items = {PlannedItem{"W", at("DB1.DBW0"), 0, 2}};
        std::vector<AdapterReadResult> results;
        EXPECT_FALSE(adapter.read(pdu, results, error));
        EXPECT_EQ(error, c.error);
        // A reply refused as a whole yields no results, so a caller cannot mistake part of it for
        // data.
        EXPECT_TRUE(results.empty());
    }
}
