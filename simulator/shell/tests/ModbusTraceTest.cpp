/*
 * Checks how Modbus traffic and messages become the text lines of the monitor. The plain tests
 * call the time and append helpers directly. The TraceTest ones record through traceFrameRecord or
 * message() into the store bound to the thread, then read the lines back by type with lines().
 * Types 16 and 32 carry the slot in their text, 17 and 33 do not.
 */
#include <shell/ModbusTrace.h>

#include <firmware/MessageStore.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// traceMessageRecord takes a va_list, so this wrapper lets the tests pass arguments directly.
void message(int type, quint8 slot, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    traceMessageRecord(type, slot, format, args);
    va_end(args);
}

// Lines recorded into a store of their own, bound to this thread.
class TraceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bindMessageStore(&store);
        // The store numbers from 0 and is read after an id: a marker takes 0.
        for (int type : {16, 17, 32, 33})
            store.appendMonitorLine(type, QStringLiteral("marker"));
    }
    // The store is a member and ends with the fixture, so the thread must let go of it first.
    void TearDown() override { bindMessageStore(nullptr); }

    // Asks for the lines after id 0, which leaves out the marker from SetUp.
    QStringList lines(int type) const
    {
        QStringList texts;
        for (const MonitorLine &line : store.monitorLinesAfter(type, 0))
            texts.append(line.text);
        return texts;
    }

    MessageStore store;
};

// The largest unit in use leads without padding and milliseconds then have three digits; below one
// second they stand alone, as in "999ms".
const QRegularExpression kTime(QStringLiteral("^(\\d+h \\d\\dmin \\d\\ds|\\d+min \\d\\ds|\\d+s) \\d{3}ms|^\\d+ms"));

} // namespace

TEST(ModbusTraceTime, ElapsedTexts)
{
    const std::pair<quint32, const char *> cases[] = {
        {3 * 3600000 + 5, "3h 00min 00s 005ms"}, {65007, "1min 05s 007ms"}, {61000, "1min 01s 000ms"},
        {999, "999ms"}, {5000, "5s 000ms"}, {0, "0ms"}, {0xFFFFFFFFu, "1193h 02min 47s 295ms"}};
    // The longest case, 4294967295 ms, is 4294967 s and 295 ms, or 1193 h, 2 min and 47 s: 21
    // characters and the closing zero.
    char buffer[24];
    for (const auto &[ms, text] : cases)
        EXPECT_STREQ(formatElapsedMs(ms, buffer), text) << ms;
    EXPECT_STREQ(formatElapsedMs(999, nullptr), "999ms");
}

TEST(ModbusTraceAppend, CutsAtTheEndAndRefusesBadPositions)
{
    char buffer[8];
    EXPECT_EQ(traceAppendf(buffer, sizeof buffer, 0, "%s", "abc"), 3);
    // From position 3 of 8 there is room for four characters and the closing zero, so the result
    // is 7, not the 10 of the uncut text.
    EXPECT_EQ(traceAppendf(buffer, sizeof buffer, 3, "%s", "defghij"), 7);
    EXPECT_STREQ(buffer, "abcdefg");
    // A position at the buffer's size, or a null buffer, gives the position back unchanged.
    EXPECT_EQ(traceAppendf(buffer, sizeof buffer, 8, "%s", "x"), 8);
    EXPECT_EQ(traceAppendf(nullptr, 8, 2, "%s", "x"), 2);
}

TEST_F(TraceTest, FrameLinesOfMastersCarryTheSlotAndSlavesDoNot)
{
    const quint8 frame[] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x0a};
    // The second argument picks the mark: 0 gives Tx, 1 gives Rx and 5 gives Err[CRC].
    traceFrameRecord(16, 0, 1, frame, sizeof frame);
    traceFrameRecord(17, 0, 1, frame, sizeof frame);
    traceFrameRecord(32, 5, 2, frame, 2);
    traceFrameRecord(0, 0, 1, frame, sizeof frame);         // no type: nothing
    traceFrameRecord(33, 0, 1, nullptr, 3);                 // no data: nothing
    const QStringList master = lines(16);
    ASSERT_EQ(master.size(), 1);
    EXPECT_TRUE(master[0].contains(kTime)) << master[0].toStdString();
    EXPECT_TRUE(master[0].endsWith(QLatin1String(": Slot=1: Tx 00 01 00 00 00 06 01 03 00 00 00 0a")));
    const QStringList slave = lines(17);
    ASSERT_EQ(slave.size(), 1);
    EXPECT_TRUE(slave[0].endsWith(QLatin1String("ms: Tx 00 01 00 00 00 06 01 03 00 00 00 0a")));
    EXPECT_FALSE(slave[0].contains(QLatin1String("Slot")));
    // value(0) gives an empty string when no line was recorded, so the check fails instead of
    // reading past the list.
    EXPECT_TRUE(lines(32).value(0).endsWith(QLatin1String(": Slot=2: Err[CRC] 00 01")));
    EXPECT_TRUE(lines(33).isEmpty());
}

TEST_F(TraceTest, LongFramesAndMessagesAreCutToTheRecord)
{
    quint8 frame[100];
    for (int i = 0; i < 100; ++i)
        frame[i] = quint8(i);
    traceFrameRecord(16, 1, 3, frame, sizeof frame);
    const QString line = lines(16).value(0);
    EXPECT_TRUE(line.contains(QLatin1String(": Slot=3: Rx 00 01 02")));
    EXPECT_LE(line.size(), ModbusMonitor::kRecordSize - 3);
    // Bytes 98 and 99 print as 62 and 63.
    EXPECT_FALSE(line.endsWith(QLatin1String(" 62 63")));  // the last bytes did not fit

    // Slot 9 is passed but must not show, as type 33 has no slot in its lines.
    message(33, 9, "connection to %s failed", "127.0.0.1:502");
    message(32, 4, "%s", QByteArray(400, 'x').constData());
    EXPECT_TRUE(lines(33).value(0).endsWith(QLatin1String("ms: connection to 127.0.0.1:502 failed")));
    const QString cut = lines(32).value(0);
    EXPECT_TRUE(cut.contains(QLatin1String(": Slot=4: xxx")));
    EXPECT_EQ(cut.size(), ModbusMonitor::kRecordSize - 3);
}
