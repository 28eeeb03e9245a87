#include "InstructionCase.h"

using namespace Asm;

namespace {

constexpr quint16 ROR = 0x004C, ROL = 0x004E, RCL = 0x0052, DRCR = 0x0051, SFTR_W = 0x01BA, SFTL_W = 0x01BC,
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
