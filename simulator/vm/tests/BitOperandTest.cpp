#include "VmFixture.h"

using namespace Asm;

namespace {

class BitOperands : public VmFixture {};

TEST_F(BitOperands, ContactOnAWordBitPushes)
{
    // LD D0.3 (form 3)
    load(Program{w({ext(LD)}), dbit(0, 3), w({END})});
    setD(0, 0x0008);
    ctx->accumulator = 0b10000001;
    scan();
    EXPECT_EQ(ctx->accumulator, 0b00000011) << "bit 7 is lost";
}

TEST_F(BitOperands, AndPulseOnAWordBitFollowsItsEdges)
{
    load(Program{w({LD, SM(0), ext(ANDP)}), dbit(0, 0), w({OUT, M(0), END})});
    setBit(SM(0), true);
    const int input[] = {0, 1, 1, 0, 1};
    const bool expected[] = {false, true, false, false, true};
    for (int i = 0; i < 5; ++i) {
        setD(0, quint16(input[i]));
        scan();
        EXPECT_EQ(bit(M(0)), expected[i]) << "scan " << i;
    }
}

TEST_F(BitOperands, ContactThroughAPointerAndIndexedBit)
{
    // LD through the bit address held in D10/D11 (kind 0xE580, form 5), AND X(Z0) indexed
    load(Program{w({quint16(LD + CodeWord::ContactOffsetDelta)}), op(OperandKind::WordPointer, 20), w({0}), w({ext(AND)}),
                  op(OperandKind::IndexedBit, X(0)), w({OUT, Y(0), END})});
    plcWriteU32(Device::dOffset(10), M(9));
    plcWriteU16(Device::sdOffset(Device::SD_Z0), 3);
    setBit(M(9), true);
    setBit(X(3), true);
    scan();
    EXPECT_TRUE(bit(Y(0)));
    expectNoError();
}

TEST_F(BitOperands, UnknownOperandKindReadsZeroWithAnError)
{
    load(Program{w({ext(LDI)}), D(0), w({OUT, M(0), END})});
    scan();
    EXPECT_TRUE(bit(M(0))) << "LDI of an unreadable operand pushes NOT 0";
    expectOperandError();
}

TEST_F(BitOperands, CoilsOnWordBits)
{
    // LD X0 OUT D0.5; SET D1.2; RST D2.0
    load(Program{w({LD, X(0), ext(OUT)}), dbit(0, 5), w({ext(SET)}), dbit(1, 2), w({ext(RST)}), dbit(2, 0),
                 w({LD, SM(0), OUT, M(0), END})});
    setD(0, 0x0020);
    setD(2, 0x0001);
    setBit(SM(0), true);
    scan();
    EXPECT_EQ(d(0), 0) << "OUT writes the accumulator also when it is 0";
    EXPECT_EQ(d(1), 0);
    EXPECT_EQ(d(2), 1);
    EXPECT_TRUE(bit(M(0))) << "the skipped coils keep the program aligned";
    setBit(X(0), true);
    scan();
    EXPECT_EQ(d(0), 0x0020);
    EXPECT_EQ(d(1), 0x0004);
    EXPECT_EQ(d(2), 0);
}

TEST_F(BitOperands, PulseOutputsLastOneEvaluation)
{
    load(w({LD, X(0), PLS, M(0), LD, X(0), PLF, M(1), END}));
    const bool input[] = {true, true, true, false, false};
    const bool pls[] = {true, false, false, false, false};
    const bool plf[] = {false, false, false, true, false};
    for (int i = 0; i < 5; ++i) {
        setBit(X(0), input[i]);
        scan();
        EXPECT_EQ(bit(M(0)), pls[i]) << "scan " << i;
        EXPECT_EQ(bit(M(1)), plf[i]) << "scan " << i;
    }
}

TEST_F(BitOperands, PulseStaysOnUntilTheNextActiveEvaluation)
{
    load(Program{w({LD, X(0), ext(PLS)}), dbit(0, 1), w({END})});
    setBit(X(0), true);
    scan();
    setBit(X(0), false);
    scan(2);
    EXPECT_EQ(d(0), 2);
    setBit(X(0), true);
    scan();
    EXPECT_EQ(d(0), 2) << "a new rising edge";
    scan();
    EXPECT_EQ(d(0), 0);
}

TEST_F(BitOperands, AccumulatorEdges)
{
    load(w({LD, X(0), MEP, OUT, M(0), LD, X(0), MEF, OUT, M(1), END}));
    const bool input[] = {true, true, false, false};
    const bool mep[] = {true, false, false, false};
    const bool mef[] = {false, false, true, false};
    for (int i = 0; i < 4; ++i) {
        setBit(X(0), input[i]);
        scan();
        EXPECT_EQ(bit(M(0)), mep[i]) << "scan " << i;
        EXPECT_EQ(bit(M(1)), mef[i]) << "scan " << i;
    }
}

TEST_F(BitOperands, ResetOfTimersAndCounters)
{
    // LD X0 RST T5 RST C10
    load(w({LD, X(0), RST_TC, CodeWord::RstTimerOperand + 5, RST_TC, CodeWord::RstCounterOperand + 10, END}));
    for (quint16 b : {T(5), quint16(Device::kTimerCoilBit + 5), quint16(Device::kTimerRestartBit + 5), C(10)})
        setBit(b, true);
    plcSetTimerValue(5, 40);
    plcSetCounterValue(10, 3);
    scan();
    EXPECT_EQ(plcTimerValue(5), 40) << "accumulator off: nothing reset";
    setBit(X(0), true);
    scan();
    EXPECT_FALSE(bit(T(5)));
    EXPECT_FALSE(bit(quint16(Device::kTimerCoilBit + 5)));
    EXPECT_FALSE(bit(quint16(Device::kTimerRestartBit + 5)));
    EXPECT_EQ(plcTimerValue(5), 0);
    EXPECT_EQ(plcCounterValue(10), 0);
    EXPECT_FALSE(bit(C(10)));
    EXPECT_TRUE(bit(quint16(Device::kCounterInputBit + 10)));
}

} // namespace
