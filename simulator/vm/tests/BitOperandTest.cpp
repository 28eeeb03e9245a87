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

// The loader's marker scan steps over an element contact by the words its reader takes: three
// for a pointer held in a word, four for an element.
TEST_F(BitOperands, ElementContactsKeepTheirLengthInTheMarkerScan)
{
    const quint16 code = quint16(LD + CodeWord::ContactOffsetDelta);
    load(Program{w({code}), op(OperandKind::WordPointer, 20), w({0}), w({code}), op(OperandKind::Element, 1),
                 w({0, 3}), w({END})});
    EXPECT_EQ(vmInstructionWords(*ctx, ctx->programBegin), 4);
    EXPECT_EQ(vmInstructionWords(*ctx, ctx->programBegin + 4), 5);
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

// An instruction that takes one bit, given a digit group, uses the group's first bit and no other.
TEST_F(BitOperands, SingleBitInstructionsOnADigitGroupUseItsFirstBit)
{
    constexpr quint16 ALT = 0x0094, MOVNOT = 0x0420, CMPEQ = 0x040A, JMP = CodeWord::Jmp, MOV = 0x0028;
    constexpr int kArea = 2;  // M
    struct Case
    {
        const char *name;
        Program code;
        int namedBit;  // the only M bit the scan may change (-1: none)
        int presetOn;  // an M bit set before the scan (-1: none)
    };
    const Case cases[] = {
        {"ALT K3M5 sets M5", Program{w({ALT}), kn(3, kArea, 5)}, 5, -1},
        {"ALT K3M5 clears M5", Program{w({ALT}), kn(3, kArea, 5)}, 5, 5},
        {"ALT K8M30 sets M30", Program{w({ALT}), kn(8, kArea, 30)}, 30, -1},
        {"MOVNOT K0 to K3M21", Program{w({MOVNOT}), k(0), kn(3, kArea, 21)}, 21, -1},
        {"CMPEQ K1 K1 to K4M40", Program{w({CMPEQ}), k(1), k(1), kn(4, kArea, 40)}, 40, -1},
        // M3 on skips the MOV into D0; the bit read is M3, not one shifted by the group.
        {"JMP on K2M3", Program{w({JMP}), kn(2, kArea, 3), k(5), w({MOV}), k(7), D(0)}, -1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 128; ++i)
            setBit(M(i), i == c.presetOn);
        setD(0, 0);
        load(Program{w({LD, SM(0)}), c.code.words(), w({END})});
        setBit(SM(0), true);
        scan();
        expectNoError();
        for (int i = 0; i < 128; ++i) {
            const bool expected = i == c.namedBit ? c.presetOn != i : i == c.presetOn;
            EXPECT_EQ(bit(M(i)), expected) << "M" << i;
        }
        if (c.namedBit < 0) {
            EXPECT_EQ(d(0), 0) << "the skip was taken";
        }
    }
}

} // namespace
