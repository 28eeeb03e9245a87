#include "ProgramRun.h"

#include <vector>

using namespace Asm;

namespace {

class Tables : public ProgramRun
{};

constexpr quint16 TAKEAT = 0x01B4, INSERTAT = 0x01B6, TAKELAST = 0x01B8, FIFOW = 0x005C, FIFOR = 0x005E,
                  WSFL = 0x005A, WSFR = 0x0058, FILL = 0x0030, SEARCH = 0x008A, DSEARCH = 0x008B, MEAN = 0x006A,
                  DMEAN = 0x006B, SUM = 0x0066, BON = 0x0068, DBON = 0x0069, BKADD = 0x0190, DBKSUB = 0x0193,
                  BKCMPEQ = 0x0194, BKCMPGT = 0x0196, ZCP = 0x008C, WSUM = 0x0128, DWSUM = 0x0129, PACK = 0x012C,
                  UNPACK = 0x012A, NPACK = 0x012E, NUNPACK = 0x0130, SORTR = 0x013A, SORT = 0x009A, DIGITS = 0x002A;

TEST_F(Tables, TakeAtInsertAtAndTheirBounds)
{
    setWords(0, {3, 10, 20, 30});
    run(Program{w({LD, SM(0), TAKEAT}), D(10), D(0), k(1), w({END})});
    EXPECT_EQ(d(10), 10);
    EXPECT_EQ(words(0, 4), (V{2, 20, 30, 0}));
    setWords(0, {3, 10, 20, 30});
    run(Program{w({LD, SM(0), TAKEAT}), D(10), D(0), k(3), w({END})});
    EXPECT_EQ(d(10), 30);
    EXPECT_EQ(words(0, 4), (V{2, 10, 20, 0}));
    run(Program{w({LD, SM(0), TAKEAT}), D(10), D(0), k(4), w({END})});
    expectOperandError();
    EXPECT_EQ(words(0, 4), (V{2, 10, 20, 0}));

    for (const auto &[n, expected] : {std::pair<int, V>{2, {3, 10, 15, 20}}, {3, {3, 10, 20, 15}}}) {
        setWords(0, {2, 10, 20, 0});
        run(Program{w({LD, SM(0), INSERTAT}), k(15), D(0), k(qint16(n)), w({END})});
        EXPECT_EQ(words(0, 4), expected) << n;
    }
    setWords(0, {2, 10, 20, 0});
    run(Program{w({LD, SM(0), INSERTAT}), k(15), D(0), k(4), w({END})});
    expectOperandError();
    // A table whose last entry would leave its region.
    plcWriteU16(Device::sdOffset(2238), 1);
    run(Program{w({LD, SM(0), INSERTAT}), k(15), SD(2238), k(2), w({END})});
    expectOperandError();
}

TEST_F(Tables, TakeLastSetsTheEmptyFlag)
{
    setWords(0, {1, 10});
    setD(10, 77);
    run(Program{w({LD, SM(0), TAKELAST}), D(0), D(10), k(5), w({END})});
    EXPECT_EQ(d(10), 10);
    EXPECT_EQ(d(0), 0);
    EXPECT_TRUE(bit(Device::SM_Zero));
    setD(10, 77);
    run(Program{w({LD, SM(0), TAKELAST}), D(0), D(10), k(5), w({END})});
    EXPECT_EQ(d(10), 77);
    EXPECT_TRUE(bit(Device::SM_Zero));
    expectNoError();
    for (const auto &[count, capacity] : {std::pair<int, int>{0, 1}, {0, 513}, {5, 5}}) {
        setD(0, quint16(count));
        run(Program{w({LD, SM(0), TAKELAST}), D(0), D(10), k(qint16(capacity)), w({END})});
        expectOperandError();
    }
}

TEST_F(Tables, FifoFillsUpEmptiesAndFlags)
{
    setWords(0, {0, 0, 0, 0});
    load(Program{w({LD, M(0), FIFOW}), D(20), D(0), k(4), w({LD, M(1), FIFOR}), D(0), D(30), k(4), w({END})});
    for (int i = 0; i < 4; ++i) {
        setD(20, quint16(100 + i));
        setBit(M(0), true);
        scan();
        setBit(M(0), false);
        scan();
    }
    EXPECT_EQ(words(0, 4), (V{3, 100, 101, 102}));
    EXPECT_TRUE(bit(Device::SM_Carry)) << "the fourth write finds the FIFO full";
    setBit(M(1), true);
    scan();
    EXPECT_EQ(d(30), 100);
    EXPECT_EQ(words(0, 3), (V{2, 101, 102}));
    EXPECT_FALSE(bit(Device::SM_Zero));
    scan(2);
    EXPECT_EQ(d(30), 102);
    EXPECT_FALSE(bit(Device::SM_Zero)) << "the read that empties the FIFO clears SM20";
    setD(30, 5);
    scan();
    EXPECT_EQ(d(30), 5);
    EXPECT_TRUE(bit(Device::SM_Zero));
    expectNoError();
    for (qint16 n : {qint16(1), qint16(513)}) {
        run(Program{w({LD, SM(0), FIFOW}), k(1), D(0), k(n), w({END})});
        expectOperandError();
    }
}

TEST_F(Tables, FifoReadIntoATimerValueZeroExtends)
{
    setWords(0, {1, 0xFFFF});
    run(Program{w({LD, SM(0), FIFOR}), D(0), tv(3), k(4), w({END})});
    EXPECT_EQ(plcTimerValue(3), 65535);
}

TEST_F(Tables, WordShiftRegisters)
{
    setWords(10, {8, 9});
    setWords(0, {1, 2, 3, 4, 5});
    run(Program{w({LD, SM(0), WSFL}), D(10), D(0), k(5), k(2), w({END})});
    EXPECT_EQ(words(0, 5), (V{8, 9, 1, 2, 3}));
    setWords(0, {1, 2, 3, 4, 5});
    run(Program{w({LD, SM(0), WSFR}), D(10), D(0), k(5), k(2), w({END})});
    EXPECT_EQ(words(0, 5), (V{3, 4, 5, 8, 9}));
    run(Program{w({LD, SM(0), WSFL}), D(10), D(0), k(5), k(0), w({END})});
    EXPECT_EQ(words(0, 5), (V{3, 4, 5, 8, 9}));
    expectNoError();
    for (const auto &[length, n] : {std::pair<qint16, qint16>{5, 6}, {5, -1}, {0, 0}}) {
        run(Program{w({LD, SM(0), WSFL}), D(10), D(0), k(length), k(n), w({END})});
        expectOperandError();
        EXPECT_EQ(words(0, 5), (V{3, 4, 5, 8, 9})) << length << " " << n;
    }
}

TEST_F(Tables, WriteProtectedElementKeepsItsValueWhileTheOthersShift)
{
    host.protectedWords = {11072 + 2};
    for (int i = 0; i < 3; ++i)
        plcWriteU16(Device::sdOffset(i), quint16(i + 1));
    setD(10, 9);
    run(Program{w({LD, SM(0), WSFL}), D(10), SD(0), k(3), k(1), w({END})});
    EXPECT_EQ(sdWord(0), 9);
    EXPECT_EQ(sdWord(1), 1);
    EXPECT_EQ(sdWord(2), 3) << "protected";
}

TEST_F(Tables, FillSearchMeanCountAndTest)
{
    run(Program{w({LD, SM(0), FILL}), k(-1), tv(0), k(2), w({FILL}), k(7), D(0), k(512), w({END})});
    EXPECT_EQ(plcTimerValue(0), 65535);
    EXPECT_EQ(plcTimerValue(1), 65535);
    EXPECT_EQ(d(511), 7);
    run(Program{w({LD, SM(0), 0x0031}), k32(0x12345678), D(600), k(2), w({0x0031}), k32(-1), tv(0), k(1), w({END})});
    EXPECT_EQ(d32(602), 0x12345678);
    EXPECT_EQ(plcReadU32(Device::kTimerValueBytes), 0xFFFFFFFFu) << "a 32-bit fill writes the whole cell";
    plcWriteU32(Device::kRelayBytes, 0);
    run(Program{w({LD, SM(0), FILL}), k(-1), kn(4, 2, 0), k(3), w({FILL}), k(5), kn(2, 2, 48), k(1), w({END})});
    EXPECT_EQ(plcReadU32(Device::kRelayBytes), 0xFFFFFFFFu);
    EXPECT_EQ(plcReadU16(Device::kRelayBytes + 4), 0xFFFF);
    EXPECT_EQ(plcReadU16(Device::kRelayBytes + 6), 0) << "a two-digit group is not filled";
    expectNoError();
    for (qint16 n : {qint16(0), qint16(513)}) {
        run(Program{w({LD, SM(0), FILL}), k(1), D(0), k(n), w({END})});
        expectOperandError();
    }

    setWords(0, {3, 1, 3, 1});
    run(Program{w({LD, SM(0), SEARCH}), D(0), k(3), D(10), k(4), w({END})});
    EXPECT_EQ(words(10, 5), (V{2, 0, 2, 3, 2}));
    run(Program{w({LD, SM(0), SEARCH}), D(0), k(9), D(10), k(4), w({END})});
    EXPECT_EQ(words(10, 5), (V{0, 0, 0, 3, 2}));
    run(Program{w({LD, SM(0), SEARCH}), D(0), k(9), D(10), k(257), w({END})});
    expectOperandError();
    run(Program{w({LD, SM(0), DSEARCH}), D(0), k32(9), D(10), k32(129), w({END})});
    expectOperandError();

    setWords(0, {quint16(-3), quint16(-4), 32767, 32767});
    run(Program{w({LD, SM(0), MEAN}), D(0), D(10), k(2), w({MEAN}), D(2), D(11), k(2), w({END})});
    EXPECT_EQ(qint16(d(10)), -3);
    EXPECT_EQ(d(11), 32767);
    setD32(0, 2147483647);
    setD32(2, 2147483647);
    run(Program{w({LD, SM(0), DMEAN}), D(0), D(10), k32(2), w({END})});
    EXPECT_EQ(d32(10), 2147483647);

    host.protectedWords = {11072 + 100};
    run(Program{w({LD, SM(0), SUM}), k(-32768), D(10), w({SUM}), k(0), SD(100), w({END})});
    EXPECT_EQ(d(10), 1);
    EXPECT_TRUE(bit(Device::SM_Zero)) << "set although the destination is protected";
    run(Program{w({LD, SM(0), DBON}), k32(INT32_MIN), B(M(0)), k32(31), w({END})});
    EXPECT_TRUE(bit(M(0)));
    run(Program{w({LD, SM(0), BON}), k(1), B(M(1)), k(16), w({END})});
    expectOperandError();
}

TEST_F(Tables, BlockArithmeticAndComparisons)
{
    setWords(0, {1, 2, 3});
    setWords(10, {1, 2, 3});
    run(Program{w({LD, SM(0), BKCMPEQ}), D(0), D(10), B(M(0)), k(3), w({END})});
    EXPECT_EQ(plcReadU8(Device::kRelayBytes) & 7, 7);
    EXPECT_TRUE(bit(Device::sm(90)));
    setD(12, 4);
    run(Program{w({LD, SM(0), BKCMPEQ}), D(0), D(10), B(M(0)), k(3), w({END})});
    EXPECT_EQ(plcReadU8(Device::kRelayBytes) & 7, 3);
    EXPECT_FALSE(bit(Device::sm(90)));
    plcBitSet(Device::sm(90));
    for (qint16 n : {qint16(0), qint16(-1)}) {
        run(Program{w({LD, SM(0), BKCMPGT}), D(0), D(10), B(M(0)), k(n), w({END})});
        expectOperandError();
        EXPECT_TRUE(bit(Device::sm(90)));
    }
    setWords(0, {32767});
    setWords(10, {1});
    run(Program{w({LD, SM(0), BKADD}), D(0), D(10), D(20), k(1), w({BKADD}), D(0), D(10), tv(5), k(1), w({END})});
    EXPECT_EQ(d(20), 0x8000);
    EXPECT_EQ(plcReadU32(Device::kTimerValueBytes + 20), 0xFFFF8000u);
    setD32(0, 0);
    setD32(10, 1);
    run(Program{w({LD, SM(0), DBKSUB}), D(0), D(10), D(20), k32(1), w({END})});
    EXPECT_EQ(quint32(d32(20)), 0xFFFFFFFFu);
    expectNoError();
    run(Program{w({LD, SM(0), DBKSUB}), D(0), D(10), D(20), k32(0x7FFFFFFF), w({END})});
    expectOperandError();
}

TEST_F(Tables, ZoneComparison)
{
    struct Zone
    {
        qint16 lo, hi, v;
        bool inside;
    };
    const Zone zones[] = {{10, 20, 10, true}, {10, 20, 19, true}, {10, 20, 20, false}, {20, 10, 25, true},
                          {20, 10, 5, true},  {20, 10, 15, false}, {7, 7, 7, true},    {7, 7, 8, false}};
    for (const Zone &z : zones) {
        setWords(0, {quint16(z.lo), quint16(z.hi)});
        setD(10, quint16(z.v));
        run(Program{w({LD, SM(0), ZCP}), D(0), D(10), B(M(0)), k(1), w({END})});
        EXPECT_EQ(bit(M(0)), z.inside) << z.lo << " " << z.hi << " " << z.v;
    }
    for (int i = 0; i < 40; ++i) {
        setD(100 + 2 * i, 0);
        setD(101 + 2 * i, 10);
        setD(200 + i, quint16(i % 2 ? 5 : 50));
    }
    run(Program{w({LD, SM(0), ZCP}), D(100), D(200), B(M(0)), k(40), w({END})});
    EXPECT_EQ(plcReadU32(Device::kRelayBytes), 0xAAAAAAAAu);
    EXPECT_EQ(plcReadU8(Device::kRelayBytes + 4), 0xAA);
    run(Program{w({LD, SM(0), ZCP}), D(100), D(200), B(M(0)), k(65), w({END})});
    expectOperandError();
}

TEST_F(Tables, SumsAndPacking)
{
    setWords(0, {32767, 32767, 2});
    run(Program{w({LD, SM(0), WSUM}), D(0), D(10), k(3), w({END})});
    EXPECT_EQ(d32(10), 65536);
    run(Program{w({LD, SM(0), WSUM}), D(0), D(10), k(0), w({END})});
    expectOperandError();
    for (int i = 0; i < 3; ++i)
        setD32(20 + 2 * i, 0x7FFFFFFF);
    run(Program{w({LD, SM(0), DWSUM}), D(20), D(30), k32(3), w({END})});
    EXPECT_EQ(qint64(readLe64(vmImage() + Device::dOffset(30))), 6442450941LL);

    setWords(0, {0x1141, 0x2242, 0x3343});
    run(Program{w({LD, SM(0), PACK}), D(0), D(100), k(3), w({END})});
    EXPECT_EQ(words(100, 2), (V{0x4241, 0x0043}));
    run(Program{w({LD, SM(0), UNPACK}), D(100), D(110), k(3), w({END})});
    EXPECT_EQ(words(110, 3), (V{0x41, 0x42, 0x43}));

    setWords(0, {1, 2, 3, 0x1F});
    run(Program{w({LD, SM(0), NPACK}), D(0), D(10), k(4), w({NUNPACK}), k(quint16(0xABCD)), D(20), k(4),
                w({END})});
    EXPECT_EQ(d(10), 0xF321);
    EXPECT_EQ(words(20, 4), (V{0xD, 0xC, 0xB, 0xA}));
    expectNoError();
    run(Program{w({LD, SM(0), NPACK}), D(0), D(10), k(5), w({END})});
    expectOperandError();
}

TEST_F(Tables, RowSortRunsOnceOnTheRisingEdge)
{
    const V table{1, 30, 2, 10, 3, 20};
    setWords(0, table);
    load(Program{w({LD, M(0), SORTR}), D(0), k(3), k(2), D(10), k(2), w({END})});
    setBit(M(0), true);
    scan();
    EXPECT_EQ(words(10, 6), (V{2, 10, 3, 20, 1, 30}));
    EXPECT_TRUE(bit(Device::SM_ExecutionComplete));
    setD(10, 99);
    scan();
    EXPECT_EQ(d(10), 99) << "not repeated while the condition stays on";
    setBit(M(0), false);
    scan();
    plcBitSet(Device::sm(165));
    setD(3, quint16(-1));
    setBit(M(0), true);
    scan();
    EXPECT_EQ(words(10, 6), (V{2, 0xFFFF, 1, 30, 3, 20})) << "keys compare unsigned";
    expectNoError();
}

TEST_F(Tables, ColumnSortIsStableAndClearsItsFlagWhenNotRun)
{
    setWords(0, {30, 10, 20, 1, 2, 3});
    load(Program{w({LD, M(0), SORT}), D(0), k(3), k(2), D(10), k(1), w({END})});
    setBit(M(0), true);
    scan();
    EXPECT_EQ(words(10, 6), (V{10, 20, 30, 2, 3, 1}));
    EXPECT_TRUE(bit(Device::SM_ExecutionComplete));
    scan();
    EXPECT_FALSE(bit(Device::SM_ExecutionComplete));
    setWords(0, {5, quint16(-1), 5, 1, 2, 3});
    vmClearEdgeMemory(*ctx);
    run(Program{w({LD, SM(0), SORT}), D(0), k(3), k(2), D(10), k(1), w({END})});
    EXPECT_EQ(words(10, 6), (V{0xFFFF, 5, 5, 2, 1, 3}));
    for (const auto &[r, f, n] : {std::tuple<int, int, int>{33, 2, 1}, {3, 7, 1}, {3, 2, 0}}) {
        vmClearEdgeMemory(*ctx);
        run(Program{w({LD, SM(0), SORT}), D(0), k(qint16(r)), k(qint16(f)), D(10), k(qint16(n)), w({END})});
        expectOperandError();
    }
}

TEST_F(Tables, MoveDigits)
{
    struct Row
    {
        quint16 s, m1, m2, dBefore, n, dAfter;
    };
    for (const Row &r : {Row{1234, 4, 2, 5678, 3, 5128}, Row{1234, 4, 3, 5678, 2, 0}, Row{1234, 0, 1, 12345, 1, 2345},
                         Row{0xFFFF, 4, 4, 0, 4, 5535}}) {
        setD(10, r.dBefore);
        run(Program{w({LD, SM(0), DIGITS}), k(qint16(r.s)), k(qint16(r.m1)), k(qint16(r.m2)), D(10),
                    k(qint16(r.n)), w({END})});
        EXPECT_EQ(d(10), r.dAfter) << r.s << " " << r.m1 << " " << r.m2 << " " << r.n;
    }
    expectNoError();
}

} // namespace
