#include "ProgramRun.h"

#include <vector>

using namespace Asm;

namespace {

class Clock : public ProgramRun
{};

constexpr quint16 TADD = 0x0155, TSUB = 0x0157, HTOS = 0x0158, DHTOS = 0x0159, STOH = 0x015A, DSTOH = 0x015B,
                  TRD = 0x015C, TWR = 0x015E, HOUR = 0x0162, DUTY = 0x0184, RAMP = 0x0096, INCD = 0x008E,
                  TTMR = 0x0090, RND = 0x0180;
const quint16 kZ = Device::SM_Zero, kB = Device::SM_Borrow, kC = Device::SM_Carry;

TEST_F(Clock, TimeOfDayWrapsOnce)
{
    struct Row
    {
        quint16 code;
        qint32 a, b, r;
        bool zero, borrow, carry;
    };
    for (const Row &row : {Row{TADD, 86399000, 2000, 1000, false, false, true},
                           Row{TADD, 43200000, 43200000, 86400000, false, false, false},
                           Row{TSUB, 1000, 2000, 86399000, false, true, false},
                           Row{TSUB, 5000, 5000, 0, true, false, false}}) {
        run(Program{w({LD, SM(0), row.code}), k32(row.a), k32(row.b), D(0), w({END})});
        EXPECT_EQ(d32(0), row.r);
        EXPECT_EQ(bit(kZ), row.zero);
        if (row.code == TADD)
            EXPECT_EQ(bit(kC), row.carry);
        else
            EXPECT_EQ(bit(kB), row.borrow);
    }
    expectNoError();
}

TEST_F(Clock, HoursMinutesSecondsBothWays)
{
    setWords(0, {9, 59, 59});
    run(Program{w({LD, SM(0), HTOS}), D(0), D(10), w({END})});
    EXPECT_EQ(d(10), 35999);
    setWords(0, {100, 0, 0});
    run(Program{w({LD, SM(0), DHTOS}), D(0), D(12), w({END})});
    EXPECT_EQ(d32(12), 360000);
    expectNoError();
    for (const V &hms : {V{10, 0, 0}, V{1, 60, 0}, V{1, 0, 60}}) {
        setWords(0, hms);
        setD(10, 7);
        run(Program{w({LD, SM(0), HTOS}), D(0), D(10), w({END})});
        expectOperandError();
        EXPECT_EQ(d(10), 7);
    }
    run(Program{w({LD, SM(0), DSTOH}), k32(117964799), D(20), w({STOH}), k(3661), D(30), w({END})});
    EXPECT_EQ(words(20, 3), (V{32767, 59, 59}));
    EXPECT_EQ(words(30, 3), (V{1, 1, 1}));
    expectNoError();
    run(Program{w({LD, SM(0), DSTOH}), k32(117964800), D(20), w({END})});
    expectOperandError();
    run(Program{w({LD, SM(0), STOH}), k(-1), D(30), w({END})});
    expectOperandError();
}

TEST_F(Clock, ReadAndWriteTheCalendarRegisters)
{
    setWords(0, {24, 2, 29, 23, 59, 58, 4});
    run(Program{w({LD, SM(0), TWR}), D(0), w({TRD}), D(10), w({END})});
    expectNoError();
    EXPECT_EQ(sdWord(18), 24);
    EXPECT_EQ(sdWord(13), 58);
    EXPECT_EQ(words(10, 7), (V{24, 2, 29, 23, 59, 58, 4}));
    for (int field : {1, 2, 0}) {
        setWords(0, {24, 2, 29, 23, 59, 58, 4});
        setD(field, field == 1 ? 13 : field == 2 ? 0 : 2024);  // month 13, day 0, a year read as 232
        run(Program{w({LD, SM(0), TWR}), D(0), w({END})});
        expectOperandError();
        EXPECT_EQ(sdWord(17), 2);
    }
    run(Program{w({LD, SM(0), TRD}), SD(2235), w({END})});
    expectOperandError();
}

TEST_F(Clock, HourMeterCountsRisingEdgesOfTheSecondClockWhileOn)
{
    setWords(0, {5, 3599});
    load(Program{w({LD, M(0), HOUR}), k(6), D(0), B(M(10)), w({END})});
    setBit(M(0), true);
    setBit(Device::sm(13), false);
    scan();
    setBit(Device::sm(13), true);
    scan();
    EXPECT_EQ(words(0, 2), (V{6, 0}));
    EXPECT_TRUE(bit(M(10)));
    scan();
    EXPECT_EQ(words(0, 2), (V{6, 0})) << "one count per edge";
    // Input off: no counting, and the edge memory keeps the state last seen.
    setBit(M(0), false);
    setBit(Device::sm(13), false);
    scan();
    setBit(Device::sm(13), true);
    scan();
    EXPECT_EQ(words(0, 2), (V{6, 0}));
    setBit(M(0), true);
    scan();
    EXPECT_EQ(words(0, 2), (V{6, 0})) << "the remembered state was on";

    setWords(0, {32767, 3599});
    vmClearEdgeMemory(*ctx);
    run(Program{w({LD, SM(0), HOUR}), k(1), D(0), B(M(10)), w({END})});
    EXPECT_EQ(words(0, 2), (V{32767, 0}));
    expectNoError();
}

TEST_F(Clock, DutyCycle)
{
    setD(0, 0);
    load(Program{w({LD, SM(0), DUTY}), k(2), k(2), D(0), B(M(0)), w({END})});
    setBit(SM(0), true);
    std::vector<bool> out;
    V counts;
    for (int i = 0; i < 6; ++i) {
        scan();
        out.push_back(bit(M(0)));
        counts.push_back(d(0));
    }
    EXPECT_EQ(out, (std::vector<bool>{true, true, false, false, false, true}));
    EXPECT_EQ(counts, (V{1, 2, 3, 4, 0, 1}));
    setD(0, quint16(-5));
    scan();
    EXPECT_EQ(d(0), 0);
    EXPECT_TRUE(bit(M(0)));
}

TEST_F(Clock, RampCountsRunsAndRestartsOrHolds)
{
    for (bool hold : {false, true}) {
        vmClearEdgeMemory(*ctx);
        setWords(0, {0, 0});
        plcWriteBit(Device::sm(26), hold);
        load(Program{w({LD, SM(0), RAMP}), k(0), k(100), D(0), k(4), w({END})});
        setBit(SM(0), true);
        V values;
        for (int i = 0; i < 5; ++i) {
            scan();
            values.push_back(d(0));
        }
        EXPECT_EQ(values, hold ? (V{25, 50, 75, 100, 100}) : (V{25, 50, 75, 100, 25}));
        EXPECT_TRUE(bit(Device::SM_ExecutionComplete));
    }
    vmClearEdgeMemory(*ctx);
    plcWriteBit(Device::sm(26), true);
    run(Program{w({LD, SM(0), RAMP}), k(0), k(10), D(0), k(3), w({END})});
    scan(3);
    EXPECT_EQ(d(0), 9) << "the remainder is never reached";
    run(Program{w({LD, SM(0), RAMP}), k(0), k(10), D(0), k(0), w({END})});
    expectOperandError();
}

TEST_F(Clock, IncrementalDrum)
{
    setWords(0, {5, 2, 4});
    setWords(10, {0, 0});
    load(Program{w({LD, M(0), INCD}), D(0), D(10), B(M(20)), k(3), w({END})});
    setBit(M(0), true);
    scan();
    EXPECT_TRUE(bit(M(20)));
    setD(10, 5);
    scan();
    EXPECT_FALSE(bit(M(20)));
    EXPECT_EQ(words(10, 2), (V{0, 1}));
    scan();
    EXPECT_TRUE(bit(M(21)));
    setD(10, 2);
    scan();
    setD(10, 4);
    scan();
    EXPECT_EQ(d(11), 0) << "all steps done";
    EXPECT_TRUE(bit(Device::SM_ExecutionComplete));
    setWords(10, {3, 7});
    scan();
    EXPECT_EQ(words(10, 2), (V{0, 0}));
    setBit(M(21), true);
    setWords(10, {3, 1});
    setBit(M(0), false);
    scan();
    EXPECT_EQ(words(10, 2), (V{0, 0}));
    EXPECT_FALSE(bit(M(20)) || bit(M(21)) || bit(M(22)));
    expectNoError();
}

TEST_F(Clock, OnTimeRecorderScalesWhenTheInputGoesOff)
{
    for (const auto &[n, scale] : {std::pair<int, int>{1, 10}, {5, 100}}) {
        setWords(0, {0, 0});
        load(Program{w({LD, M(0), TTMR}), D(0), k(qint16(n)), w({END})});
        setBit(M(0), true);
        for (int i = 0; i < 7; ++i) {
            setBit(Device::sm(13), false);
            scan();
            setBit(Device::sm(13), true);
            scan();
        }
        EXPECT_EQ(d(1), 7);
        setBit(M(0), false);
        scan();
        EXPECT_EQ(words(0, 2), (V{quint16(7 * scale), 0}));
    }
}

TEST_F(Clock, RandomWordIntoABitGroupChangesOnlyItsBits)
{
    plcWriteU16(Device::kOutputBytes, 0);
    for (int i = 0; i < 20; ++i)
        run(Program{w({LD, SM(0), RND}), kn(1, 1, 0), w({END})});
    EXPECT_EQ(plcReadU16(Device::kOutputBytes) & 0xFFF0, 0);
    expectNoError();
}

} // namespace
