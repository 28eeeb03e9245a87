#include "InstructionCase.h"

using namespace Asm;

namespace {

constexpr quint16 ROR = 0x004C, ROL = 0x004E, RCR = 0x0050, RCL = 0x0052, DRCR = 0x0051, DRCL = 0x0053, SFTR_W = 0x01BA, SFTL_W = 0x01BC,
                  SFTL = 0x0056, SFTR = 0x0054, GRY = 0x0164, DGRY = 0x0165, GBIN = 0x0166, SEGD = 0x00A2,
                  DECO = 0x0062, ENCO = 0x0064, SQR = 0x0070;
constexpr quint16 E = VmError::BadOperand;
const quint16 kC = Device::SM_Carry, kZ = Device::SM_Zero, kR = Device::SM_Borrow;

InstructionCase row(const char *name, quint16 before, quint16 code, Words tail, quint32 expected,
                    std::vector<quint16> on = {}, std::vector<quint16> off = {}, quint16 error = 0)
{
    return expecting(caseOf(name, dWords(10, {before, 0}), Program{w({code}), D(10), tail}.words(), 10), expected,
                     16, std::move(on), std::move(off), error);
}

INSTRUCTION_TABLE(Rotations,
    row("RotateRightByOne", 0x0001, ROR, k(1), 0x8000, {kC}),
    row("RotateRightBySixteen", 0x0001, ROR, k(16), 0x0001, {}, {kC}),
    row("RotateLeftByOne", 0x8000, ROL, k(1), 0x0001, {kC}),
    row("RotateLeftThroughCarry", 0x8000, RCL, k(1), 0x0000, {kC}),
    row("ShiftLeftCarriesTheLastBitOut", 0x4001, SFTL_W, k(2), 0x0004, {kC}),
    row("ShiftRight", 0x0002, SFTR_W, k(2), 0, {kC}),
    row("ShiftLeftBySixteenKeepsTheWord", 0x1234, SFTL_W, k(16), 0x1234, {}, {kC}),
    row("ShiftByMinusOneRefused", 0x1234, SFTL_W, k(-1), 0, {}, {}, E));

// Rotations through the carry are rotations of the ring of v and SM22:
// exact for 1..16 (16-bit) and 1..31 (32-bit); 32 follows the formulas with
// counts modulo 32. A leading SET SM22 starts with the carry on.
InstructionCase ring(const char *name, quint32 before, quint16 code, int n, quint32 expected, bool carryIn,
                     bool carryOut, int bits)
{
    Words body = carryIn ? Words{SET, SM(22), code} : Words{code};
    body = Program{body, D(10), k(qint16(n))}.words();
    std::vector<quint16> on, off;
    (carryOut ? on : off).push_back(kC);
    return expecting(caseOf(name, dWords(10, {quint16(before), quint16(before >> 16)}), body, 10), expected, bits,
                     on, off);
}

INSTRUCTION_TABLE(RotationsThroughCarry,
    ring("RightByOne", 0x8001, RCR, 1, 0x4000, false, true, 16),
    ring("RightByFour", 0x8001, RCR, 4, 0x2800, false, false, 16),
    ring("RightByFifteen", 0x8001, RCR, 15, 0x0005, false, false, 16),
    ring("RightBySixteen", 0x8001, RCR, 16, 0x0002, false, true, 16),
    ring("RightByOneTakesTheCarryIn", 0x0000, RCR, 1, 0x8000, true, false, 16),
    ring("LeftByOne", 0x8001, RCL, 1, 0x0002, false, true, 16),
    ring("LeftByFour", 0x8001, RCL, 4, 0x0014, false, false, 16),
    ring("LeftBySixteen", 0x8001, RCL, 16, 0x4000, false, true, 16),
    ring("DoubleRightByOne", 0x80000001u, DRCR, 1, 0x40000000u, false, true, 32),
    ring("DoubleRightByFour", 0x80000001u, DRCR, 4, 0x28000000u, false, false, 32),
    ring("DoubleRightByThirtyOne", 0x80000001u, DRCR, 31, 0x00000005u, false, false, 32),
    ring("DoubleRightByThirtyTwo", 0x80000001u, DRCR, 32, 0x80000003u, false, true, 32),
    ring("DoubleRightByOneTakesTheCarryIn", 0, DRCR, 1, 0x80000000u, true, false, 32),
    ring("DoubleLeftByOne", 0x80000001u, DRCL, 1, 0x00000002u, false, true, 32),
    ring("DoubleLeftByFour", 0x80000001u, DRCL, 4, 0x00000014u, false, false, 32),
    ring("DoubleLeftByThirtyOne", 0x80000001u, DRCL, 31, 0xA0000000u, false, false, 32),
    ring("DoubleLeftByThirtyTwo", 0x80000001u, DRCL, 32, 0xC0000001u, false, true, 32),
    ring("DoubleLeftByOneTakesTheCarryIn", 0, DRCL, 1, 0x00000001u, true, false, 32));

InstructionCase code(const char *name, quint16 opcode, Words source, quint32 expected, int bits = 16,
                     std::vector<quint16> on = {}, std::vector<quint16> off = {}, quint16 error = 0)
{
    return expecting(caseOf(name, dWords(10, {0xA5A5, 0xA5A5}), Program{w({opcode}), source, D(10)}.words(), 10),
                     expected, bits, std::move(on), std::move(off), error);
}

INSTRUCTION_TABLE(CodeConversion,
    code("GrayOfFive", GRY, k(5), 7),
    code("GrayOfAllOnes", GRY, k(-1), 0x8000),
    code("BinaryOfGraySeven", GBIN, k(7), 5),
    code("GrayDoubleOfNegative", DGRY, k32(-5), 0xFFFFFFFFu, 32),
    code("SevenSegmentSeven", SEGD, k(0x17), 0x27),
    code("SevenSegmentF", SEGD, k(0xF), 0x71),
    code("SquareRootOfZero", SQR, k(0), 0, 16, {kZ}, {kR}),
    code("SquareRootOfTen", SQR, k(10), 3, 16, {kR}, {kZ}),
    code("SquareRootOfSixteen", SQR, k(16), 4, 16, {}, {kZ, kR}),
    code("SquareRootOfMinusOne", SQR, k(-1), 0, 16, {}, {}, E));

class Bits : public VmFixture
{
protected:
    void run(const Program &p)
    {
        load(p);
        setBit(SM(0), true);
        scan();
    }
};

TEST_F(Bits, RotateThroughCarryTwiceAndDoubleModuloThirtyTwo)
{
    setD(10, 0x8000);
    load(Program{w({LD, SM(0), RCL}), D(10), k(1), w({END})});
    setBit(SM(0), true);
    scan(2);
    EXPECT_EQ(d(10), 0x0001);
    EXPECT_FALSE(bit(Device::SM_Carry));

    setD32(20, 0x00000003);
    plcBitReset(Device::SM_Carry);
    run(Program{w({LD, SM(0), DRCR}), D(20), k(33), w({END})});
    // Counts modulo 32: (v >> 1) | (v << 0) | (c0 << 31), carry bit 0 of v.
    EXPECT_EQ(quint32(d32(20)), 0x00000001u | 0x00000003u);
    EXPECT_TRUE(bit(Device::SM_Carry));
}

TEST_F(Bits, RotationOfAShortBitGroupOnlySetsTheCarry)
{
    plcWriteU16(Device::kRelayBytes, 0x0001);
    run(Program{w({LD, SM(0), ROR}), kn(2, 2, 0), k(1), w({END})});
    EXPECT_EQ(plcReadU16(Device::kRelayBytes), 0x0001);
    EXPECT_TRUE(bit(Device::SM_Carry));
    plcWriteU16(Device::kRelayBytes + 2, 0x0001);
    run(Program{w({LD, SM(0), ROR}), kn(4, 2, 16), k(1), w({END})});
    EXPECT_EQ(plcReadU16(Device::kRelayBytes + 2), 0x8000);
}

TEST_F(Bits, BitStringShiftsFeedFromTheSource)
{
    plcWriteU16(Device::kRelayBytes, 0xABCD);
    plcWriteU8(Device::kInputBytes, 0x05);
    run(Program{w({LD, SM(0), SFTL}), B(X(0)), B(M(0)), k(16), k(4), w({END})});
    EXPECT_EQ(plcReadU16(Device::kRelayBytes), 0xBCD5);
    plcWriteU16(Device::kRelayBytes, 0xABCD);
    run(Program{w({LD, SM(0), SFTR}), B(X(0)), B(M(0)), k(16), k(4), w({END})});
    EXPECT_EQ(plcReadU16(Device::kRelayBytes), 0x5ABC);
    expectNoError();
    for (const auto &[length, n] : {std::pair<int, int>{1025, 1}, {16, -1}, {4, 5}}) {
        host.errors.clear();
        run(Program{w({LD, SM(0), SFTL}), B(X(0)), B(M(0)), k(qint16(length)), k(qint16(n)), w({END})});
        EXPECT_EQ(host.errors.size(), 1u) << length << " " << n;
    }
    EXPECT_EQ(plcReadU16(Device::kRelayBytes), 0x5ABC);
}

TEST_F(Bits, DecodeAndEncode)
{
    plcWriteU16(Device::kRelayBytes, 0xFFFF);
    run(Program{w({LD, SM(0), DECO}), k(5), B(M(0)), k(3), w({DECO}), k(5), D(0), k(3), w({END})});
    EXPECT_EQ(plcReadU16(Device::kRelayBytes), 0xFF20);
    EXPECT_EQ(d(0), 0x0020);
    expectNoError();

    plcWriteU16(Device::kRelayBytes, 1u << 9);
    setD(1, 0x0100);
    setD(2, 0);
    setD(20, 99);
    run(Program{w({LD, SM(0), ENCO}), B(M(3)), D(10), k(3), w({ENCO}), D(1), D(11), k(4), w({ENCO}), D(2), D(20),
                k(4), w({END})});
    EXPECT_EQ(d(10), 6);
    EXPECT_EQ(d(11), 8);
    EXPECT_EQ(d(20), 99) << "no bit set in a word: nothing written";
    expectNoError();

    run(Program{w({LD, SM(0), DECO}), k(5), B(M(0)), k(9), w({END})});
    expectOperandError();
    host.errors.clear();
    run(Program{w({LD, SM(0), DECO}), k(5), D(0), k(5), w({END})});
    expectOperandError();
}

} // namespace
