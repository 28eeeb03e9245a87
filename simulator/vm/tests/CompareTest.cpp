#include "VmFixture.h"

using namespace Asm;

namespace {

const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct ContactCase
{
    const char *name;
    quint16 opcode;
    Words s1, s2;
    bool expected;
};

class CompareContact : public VmFixture, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(CompareContact, LoadsTheRelation)
{
    const ContactCase &c = GetParam();
    load(Program{w({c.opcode}), c.s1, c.s2, w({OUT, M(0), END})});
    setD32(0, 100000);
    scan();
    EXPECT_EQ(bit(M(0)), c.expected);
    expectNoError();
}

INSTANTIATE_TEST_SUITE_P(Relations, CompareContact, ::testing::Values(
    ContactCase{"word_gt_signed", 0x01D2, k(-1), k(1), false},
    ContactCase{"word_lt_signed", 0x01D4, k(-1), k(1), true},
    ContactCase{"word_ne", 0x01D8, k(2), k(3), true},
    ContactCase{"word_le", 0x01DA, k(3), k(3), true},
    ContactCase{"word_ge", 0x01DC, k(2), k(3), false},
    ContactCase{"dword_eq_four_word_constant", 0x01D1, k32(100000), D(0), true},
    ContactCase{"real_eq_within_tolerance", 0x0280, real(1.000001f), real(1.000005f), true},
    ContactCase{"real_eq_outside_tolerance", 0x0280, real(1.0f), real(1.0001f), false},
    ContactCase{"real_gt_below_tolerance", 0x0281, real(1.000001f), real(1.0f), false},
    ContactCase{"real_lt", 0x0282, real(1.0f), real(2.0f), true},
    ContactCase{"real_nan_is_false", 0x0283, real(std::numeric_limits<float>::quiet_NaN()), real(1.0f), false},
    // Past the finite values equality is exact: an infinity's tolerance would take in every value.
    ContactCase{"real_eq_infinity_itself", 0x0280, real(kInfinity), real(kInfinity), true},
    ContactCase{"real_eq_infinity_and_finite", 0x0280, real(kInfinity), real(5.0f), false},
    ContactCase{"real_eq_largest_and_infinity", 0x0280, real(3.4028235e38f), real(kInfinity), false},
    ContactCase{"real_eq_nan_itself", 0x0280, real(kNaN), real(kNaN), false},
    ContactCase{"real_ne_infinity_and_finite", 0x0283, real(-kInfinity), real(5.0f), true}),
    [](const auto &info) { return std::string(info.param.name); });

class Compare : public VmFixture {};

TEST_F(Compare, AndAndOrCombineIntoTheResult)
{
    // LD X0 AND D0=K5 OUT M0 ; LD X0 OR D0>K1 OUT M1 (REAL OR: 0x028D)
    load(Program{w({LD, X(0), 0x01E0}), D(0), k(5), w({OUT, M(0), LD, X(0), 0x01F2}), D(0), k(1),
                 w({OUT, M(1), LD, X(0), 0x028D}), real(2.0f), real(1.0f), w({OUT, M(2), END})});
    setD(0, 5);
    scan();
    EXPECT_FALSE(bit(M(0)));
    EXPECT_TRUE(bit(M(1)));
    EXPECT_TRUE(bit(M(2)));
    setBit(X(0), true);
    scan();
    EXPECT_TRUE(bit(M(0)));
}

TEST_F(Compare, OutsideRangeTests)
{
    struct Row { qint16 s; bool out; };
    for (Row r : {Row{10, false}, Row{20, false}, Row{9, true}, Row{21, true}}) {
        load(Program{w({LD, SM(0), 0x1204}), k(10), k(20), k(r.s), B(M(0)), w({END})});
        setBit(SM(0), true);
        scan();
        EXPECT_EQ(bit(M(0)), r.out) << r.s;
    }
    load(Program{w({LD, SM(0), 0x1204}), k(20), k(10), k(15), B(M(1)), w({END})});
    scan();
    EXPECT_TRUE(bit(M(1))) << "L above H: every value is outside";
}

struct BitCase
{
    const char *name;
    quint16 opcode;
    Words s1, s2;
    bool expected;
};

class CompareToBit : public VmFixture, public ::testing::WithParamInterface<BitCase> {};

TEST_P(CompareToBit, WritesTheRelation)
{
    const BitCase &c = GetParam();
    load(Program{w({LD, SM(0), c.opcode}), c.s1, c.s2, B(M(3)), w({END})});
    setBit(SM(0), true);
    setBit(M(3), !c.expected);
    scan();
    EXPECT_EQ(bit(M(3)), c.expected);
    expectNoError();
}

INSTANTIATE_TEST_SUITE_P(Relations, CompareToBit, ::testing::Values(
    BitCase{"greater_word_signed", 0x0402, k(-1), k(1), false},
    BitCase{"greater_dword_signed", 0x0403, k32(-2147483647 - 1), k(0), false},
    BitCase{"less_equal_word", 0x0406, k(1), k(1), true},
    BitCase{"equal_real_within", 0x041B, real(1.0f), real(1.0000004f), true},
    BitCase{"equal_real_outside", 0x041B, real(1.0f), real(1.000001f), false},
    BitCase{"equal_real_small_floor", 0x041B, real(0.0f), real(4.0e-7f), true},
    BitCase{"less_equal_real_exact", 0x0417, real(1.0f), real(0.9999999f), false},
    BitCase{"not_equal_real_nan", 0x0415, real(std::numeric_limits<float>::quiet_NaN()), real(1.0f), false},
    BitCase{"equal_real_infinity_itself", 0x041B, real(-kInfinity), real(-kInfinity), true},
    BitCase{"equal_real_infinity_and_finite", 0x041B, real(kInfinity), real(5.0f), false},
    BitCase{"not_equal_real_infinity_itself", 0x0415, real(kInfinity), real(kInfinity), false},
    BitCase{"not_equal_real_infinity_and_finite", 0x0415, real(kInfinity), real(-1.0e30f), true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Compare, ThreeBitCompareCrossesIntoTheNextWord)
{
    load(Program{w({LD, SM(0), 0x0024}), k(1), k(2), B(M(14)), w({END})});
    setBit(SM(0), true);
    setBit(M(14), true);
    scan();
    EXPECT_FALSE(bit(M(14)));
    EXPECT_FALSE(bit(M(15)));
    EXPECT_TRUE(bit(M(16)));
}

TEST_F(Compare, ZoneCompareWithUnorderedLimits)
{
    struct Row { qint16 s; int flag; };
    for (Row r : {Row{7, 0}, Row{12, 2}}) {
        load(Program{w({LD, SM(0), 0x0026}), k(10), k(5), k(r.s), B(M(0)), w({END})});
        setBit(SM(0), true);
        plcWriteU8(Device::kRelayBytes, 0);
        scan();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bit(M(i)), i == r.flag) << r.s << " bit " << i;
    }
    load(Program{w({LD, SM(0), 0x0026}), k(5), k(10), k(10), B(M(0)), w({END})});
    scan();
    EXPECT_TRUE(bit(M(1))) << "a limit lies inside the zone";
}

TEST_F(Compare, RealThreeBitWithNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    load(Program{w({LD, SM(0), 0x00ED}), real(nan), real(1.0f), B(M(0)), w({0x00EF}), real(0.0f), real(2.0f),
                 real(nan), B(M(8)), w({END})});
    setBit(SM(0), true);
    plcWriteU16(Device::kRelayBytes, 0xFFFF);
    scan();
    EXPECT_EQ(plcReadU16(Device::kRelayBytes) & 0x707, 0x004) << "compare: only D+2; zone: none";
}

TEST_F(Compare, RealThreeBitWithInfinity)
{
    load(Program{w({LD, SM(0), 0x00ED}), real(kInfinity), real(5.0f), B(M(0)), w({0x00ED}), real(kInfinity),
                 real(kInfinity), B(M(8)), w({END})});
    setBit(SM(0), true);
    scan();
    EXPECT_EQ(plcReadU16(Device::kRelayBytes) & 0x707, 0x201) << "inf against 5: greater; against inf: equal";
}

TEST_F(Compare, ProtectedDestinationBitStays)
{
    host.protectedBits = {SM(4)};
    load(Program{w({LD, SM(0), 0x040A}), k(1), k(1), B(SM(4)), w({END})});
    setBit(SM(0), true);
    scan();
    EXPECT_FALSE(bit(SM(4)));
    expectNoError();
}

} // namespace
