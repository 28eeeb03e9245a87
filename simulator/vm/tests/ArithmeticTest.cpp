#include "VmFixture.h"

using namespace Asm;

namespace {

constexpr quint16 kAdd = 0x0038, kAddD = 0x0039, kSub = 0x003A, kSubD = 0x003B, kMul = 0x003C, kMulD = 0x003D,
                  kDiv = 0x003E, kDivD = 0x003F;

struct ArithCase
{
    const char *name;
    quint16 opcode;
    Words s1, s2;
    qint64 expected;
    int resultWords;
};

class IntegerArithmetic : public VmFixture, public ::testing::WithParamInterface<ArithCase> {};

TEST_P(IntegerArithmetic, ComputesIntoTheDestination)
{
    const ArithCase &c = GetParam();
    load(Program{w({LD, SM(0), c.opcode}), c.s1, c.s2, D(10), w({END})});
    setBit(SM(0), true);
    for (int i = 10; i < 16; ++i)
        setD(i, 0xEEEE);
    scan();
    quint64 got = 0;
    std::memcpy(&got, vmImage() + Device::dOffset(10), size_t(2 * c.resultWords));
    const quint64 mask = c.resultWords == 4 ? ~0ull : (1ull << (16 * c.resultWords)) - 1;
    EXPECT_EQ(got, quint64(c.expected) & mask);
    EXPECT_EQ(d(10 + c.resultWords), 0xEEEE) << "nothing past the result";
    expectNoError();
    for (quint16 flag : {SM(20), SM(21), SM(22)})
        EXPECT_FALSE(bit(flag)) << "integer arithmetic sets no flag";
}

INSTANTIATE_TEST_SUITE_P(Members, IntegerArithmetic, ::testing::Values(
    ArithCase{"add_wraps", kAdd, k(32767), k(1), -32768, 1},
    ArithCase{"add_dword_four_word_constant", kAddD, k32(100000), k32(23), 100023, 2},
    ArithCase{"sub_dword_wraps", kSubD, k32(-2147483647 - 1), k(1), 2147483647, 2},
    ArithCase{"sub_word", kSub, k(5), k(7), -2, 1},
    ArithCase{"mul_word_into_dword", kMul, k(300), k(300), 90000, 2},
    ArithCase{"mul_dword_into_64_bits", kMulD, k32(100000), k32(100000), 10000000000ll, 4},
    ArithCase{"div_truncates_toward_zero", kDiv, k(7), k(-2), -3, 1},
    ArithCase{"div_word_min_by_minus_one", kDiv, k(-32768), k(-1), -32768, 1},
    ArithCase{"div_dword_min_by_minus_one", kDivD, k32(-2147483647 - 1), k(-1), -2147483647 - 1, 2}),
    [](const auto &info) { return std::string(info.param.name); });

class Arithmetic : public VmFixture {};

TEST_F(Arithmetic, KnDestinationsTakeTheLowBits)
{
    load(Program{w({LD, SM(0), kAdd}), k(32767), k(1), kn(2, 2, 0), w({kDiv}), k(100), k(1), kn(2, 2, 8), w({END})});
    setBit(SM(0), true);
    plcWriteU32(Device::kRelayBytes, 0xFFFF0000);
    scan();
    EXPECT_EQ(plcReadU32(Device::kRelayBytes), 0xFFFF0000u) << "0x8000 low byte is 0; divide skips a K2 group";
    expectNoError();
}

TEST_F(Arithmetic, DivisionByZeroLeavesTheDestination)
{
    load(Program{w({LD, SM(0), kDiv}), k(7), k(0), D(0), w({LD, SM(0), OUT, M(0), END})});
    setBit(SM(0), true);
    setD(0, 99);
    scan();
    EXPECT_EQ(d(0), 99);
    EXPECT_TRUE(bit(SM(304)));
    expectOperandError(VmError::DivisionByZero);
    EXPECT_EQ(sdWord(Device::SD_ErrorPosition), 3) << "position of the first operand word";
    EXPECT_TRUE(bit(M(0))) << "an operand error keeps the scan going";
}

TEST_F(Arithmetic, DestinationCrossingTheRegionEndIsRefused)
{
    load(Program{w({LD, SM(0), kMul}), k(300), k(300), SD(2239), w({END})});
    setBit(SM(0), true);
    scan();
    EXPECT_EQ(sdWord(2239), 0);
    expectOperandError();
}

TEST_F(Arithmetic, NotRunStepsOverFourWordConstants)
{
    // LD X0 ADD.D K100000 D0 D2 ; LD SM0 OUT M0
    load(Program{w({LD, X(0), kAddD}), k32(100000), D(0), D(2), w({LD, SM(0), OUT, M(0), END})});
    setBit(SM(0), true);
    scan();
    EXPECT_TRUE(bit(M(0)));
    EXPECT_EQ(d32(2), 0);
    expectNoError();
}

TEST_F(Arithmetic, PulseFormRunsOncePerRisingEdge)
{
    load(Program{w({LD, X(0), 0x1038}), D(0), k(1), D(0), w({END})});
    setBit(X(0), true);
    scan(3);
    EXPECT_EQ(d(0), 1);
    setBit(X(0), false);
    scan();
    setBit(X(0), true);
    scan();
    EXPECT_EQ(d(0), 2);
}

TEST_F(Arithmetic, ProtectedSystemWordStaysSilently)
{
    host.protectedWords = {11072 + 67};
    load(Program{w({LD, SM(0), kAdd}), k(1), k(2), SD(67), w({END})});
    setBit(SM(0), true);
    scan();
    EXPECT_EQ(sdWord(67), 0);
    expectNoError();
}

} // namespace
