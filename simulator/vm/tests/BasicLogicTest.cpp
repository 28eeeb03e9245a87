#include "VmFixture.h"

using namespace Asm;

namespace {

class BasicLogic : public VmFixture {};

TEST_F(BasicLogic, ContactsAndCoilsOnEveryBitArea)
{
    // LD X0 AND M5 OUT Y0; LDI S3 OR SM0 OUT M7999; LD C1 ANI T2 SET S1023; LD X1 RST Y1
    load(w({LD, X(0), AND, M(5), OUT, Y(0), LDI, S(3), ORI, SM(1), OUT, M(7999), LD, C(1), ANI, T(2), SET,
            S(1023), LD, X(1), RST, Y(1), END}));
    setBit(X(0), true);
    setBit(M(5), true);
    setBit(S(3), true);
    setBit(C(1), true);
    setBit(X(1), true);
    setBit(Y(1), true);
    scan();
    EXPECT_TRUE(bit(Y(0)));
    EXPECT_TRUE(bit(M(7999))) << "ORI on SM1 (off) makes the rung true";
    EXPECT_TRUE(bit(S(1023)));
    EXPECT_FALSE(bit(Y(1)));
    setBit(M(5), false);
    setBit(T(2), true);
    setBit(S(1023), false);
    scan();
    EXPECT_FALSE(bit(Y(0)));
    EXPECT_FALSE(bit(S(1023)));
    expectNoError();
}

TEST_F(BasicLogic, BlockAndBranchOperationsCombineTheStack)
{
    // (X0 or X1) and (X2 or X3) -> Y0; MPS/MRD/MPP branches to Y1, Y2, Y3
    load(w({LD, X(0), OR, X(1), LD, X(2), OR, X(3), ANB, OUT, Y(0),
            LD, X(4), MPS, AND, X(5), OUT, Y(1), MRD, ANI, X(5), OUT, Y(2), MPP, INV, OUT, Y(3),
            LD, X(0), LD, X(6), ORB, OUT, Y(4), END}));
    setBit(X(1), true);
    setBit(X(2), true);
    setBit(X(4), true);
    scan();
    EXPECT_TRUE(bit(Y(0)));
    EXPECT_FALSE(bit(Y(1)));
    EXPECT_TRUE(bit(Y(2)));
    EXPECT_FALSE(bit(Y(3)));
    EXPECT_FALSE(bit(Y(4)));
    EXPECT_EQ(ctx->branchStack, 0);
    setBit(X(2), false);
    setBit(X(6), true);
    scan();
    EXPECT_FALSE(bit(Y(0)));
    EXPECT_TRUE(bit(Y(4)));
}

TEST_F(BasicLogic, AnbKeepsTheEarlierStackBelow)
{
    load(w({LD, X(0), LD, X(1), ANB, END}));
    ctx->accumulator = 0b101;
    setBit(X(0), true);
    setBit(X(1), true);
    scan();
    EXPECT_EQ(ctx->accumulator, 0b1011);
}

TEST_F(BasicLogic, EdgeContactsKeepSeparateEdgeBits)
{
    // LDP X0 OUT M0; LD X0 ANDP X0 OUT M1; LDF X0 OUT M2; LD X0 ORF X0 OUT M3 (ORF: rung on anyway)
    load(w({LDP, X(0), OUT, M(0), LD, X(1), ANDP, X(0), OUT, M(1), LDF, X(0), OUT, M(2), END}));
    setBit(X(1), true);
    const bool input[] = {true, true, false, false, true};
    const bool rising[] = {true, false, false, false, true};
    const bool falling[] = {false, false, true, false, false};
    for (int i = 0; i < 5; ++i) {
        setBit(X(0), input[i]);
        scan();
        EXPECT_EQ(bit(M(0)), rising[i]) << "scan " << i;
        EXPECT_EQ(bit(M(1)), rising[i]) << "scan " << i;
        EXPECT_EQ(bit(M(2)), falling[i]) << "scan " << i;
    }
}

TEST_F(BasicLogic, StepTransferClearsTheOldStepAndItsCoils)
{
    // STL S10: LD... compact timer coil inside the step; LD X0 SET S11; RET
    load(w({stepLoad(10), timerCoil(10), 5, 0, LD, X(0), SET, S(11), RET, END}));
    setBit(S(10), true);
    ctx->accumulator = 0;
    scan();
    EXPECT_TRUE(bit(quint16(Device::kTimerCoilBit + 10))) << "the step's coil follows the step bit";
    EXPECT_EQ(ctx->stepResetCount, 1);
    EXPECT_EQ(ctx->inStepSection, 0) << "RET ends the step section";
    setBit(X(0), true);
    scan();
    EXPECT_FALSE(bit(S(10)));
    EXPECT_TRUE(bit(S(11)));
    EXPECT_FALSE(bit(quint16(Device::kTimerCoilBit + 10)));
    EXPECT_EQ(ctx->stepResetCount, 0);
}

TEST_F(BasicLogic, LoadEdgeInsideAnInactiveStepWaitsForTheStep)
{
    load(w({stepLoad(5), LDP, X(0), OUT, M(0), RET, END}));
    setBit(X(0), true);
    scan();
    EXPECT_FALSE(bit(M(0)));
    setBit(S(5), true);
    scan();
    EXPECT_TRUE(bit(M(0)));
    scan();
    EXPECT_FALSE(bit(M(0)));
}

TEST_F(BasicLogic, CompactTimerCoilStoresThePresetAndDrivesTheTimer)
{
    // LD X0 OUT T3 K50;  LD X1 OUT T4 D100
    load(w({LD, X(0), 0x0603, 50, 0, LD, X(1), 0x0704, 0x86C8, 0x8600, END}));
    setD(100, 7);
    setBit(X(0), true);
    scan();
    EXPECT_EQ(plcTimerPreset(3), 50);
    EXPECT_EQ(host.timersOn, std::vector<int>{3});
    EXPECT_EQ(host.timersOff, std::vector<int>{4});
    EXPECT_TRUE(bit(quint16(Device::kTimerCoilBit + 3)));
    setBit(X(1), true);
    plcBitSet(T(4));
    scan();
    EXPECT_EQ(plcTimerPreset(4), 7);
    setBit(X(1), false);
    scan();
    EXPECT_FALSE(bit(T(4))) << "coil off drops the contact";
}

TEST_F(BasicLogic, CompactCounterCountsRisingInputs)
{
    // LD X0 OUT C5 K3
    load(w({LD, X(0), 0x0E05, 3, 0, END}));
    for (int i = 0; i < 5; ++i) {
        setBit(X(0), true);
        scan();
        scan();  // input held: no further count
        setBit(X(0), false);
        scan();
    }
    EXPECT_EQ(plcCounterValue(5), 3);
    EXPECT_TRUE(bit(C(5)));
}

TEST_F(BasicLogic, UpDownCounterFollowsItsDirectionBit)
{
    // counter 200 with preset -2
    load(w({LD, X(0), counterCoil(200), 0xFFFE, 0xFFFF, END}));
    auto pulse = [&] {
        setBit(X(0), true);
        scan();
        setBit(X(0), false);
        scan();
    };
    setBit(SM(200), true);
    for (int i = 0; i < 3; ++i)
        pulse();
    EXPECT_EQ(plcCounterValue(200), -3);
    EXPECT_FALSE(bit(C(200))) << "counting down with a negative preset never turns on";
    setBit(SM(200), false);
    pulse();
    EXPECT_EQ(plcCounterValue(200), -2);
    EXPECT_TRUE(bit(C(200)));
}

TEST_F(BasicLogic, DataRegisterClearReadsARegisterNumber)
{
    // LD X0 RST D10 (operand value = register number)
    load(Program{w({LD, X(0), RST_D}), op(OperandKind::DataWord, 10), w({LD, X(1), RST_D}), op(OperandKind::DataWord, 20000), w({END})});
    setD(10, 1234);
    scan();
    EXPECT_EQ(d(10), 1234);
    setBit(X(0), true);
    scan();
    EXPECT_EQ(d(10), 0);
    expectNoError();
    setBit(X(1), true);
    scan();
    expectOperandError();
}

TEST_F(BasicLogic, DataRegisterClearOfAnotherKindIsAWrongForm)
{
    load(Program{w({LD, X(0), RST_D}), k(5), w({END})});
    setBit(X(0), true);
    scan();
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].bit, Device::SM_NoHandler);
    EXPECT_EQ(sdWord(Device::SD_ErrorCode), VmError::WrongOperandForm);
    EXPECT_EQ(ctx->state, PlcPause);
}

TEST_F(BasicLogic, OutSkipsAProtectedSystemBit)
{
    host.protectedBits = {SM(0)};
    load(w({LD, X(0), OUT, SM(0), OUT, SM(5), END}));
    setBit(X(0), true);
    scan();
    EXPECT_FALSE(bit(SM(0)));
    EXPECT_TRUE(bit(SM(5)));
    expectNoError();
}

TEST_F(BasicLogic, IretCopiesOutputImagesAndEndsTheScan)
{
    load(w({IRET, LD, X(0), OUT, Y(0), END}));
    setBit(X(0), true);
    scan();
    EXPECT_EQ(host.outputCopies, 1);
    EXPECT_FALSE(bit(Y(0)));
}

} // namespace
