/*
 * Runs the move, arithmetic, logic and conversion instructions inside small programs and compares
 * device memory afterwards. A test prepares its devices, then the fixture loads the program,
 * switches on the contact that gates it and runs one scan. Memory outlives a load, so values set
 * beforehand, or left by an earlier run, are inputs of the next one. Larger groups of similar
 * cases are driven from tables, including one in which many instructions must refuse the same bad
 * source.
 */
#include "InstructionCase.h"

#include <limits>

using namespace Asm;

namespace {

// For the moves and swaps the double-word form is the word form plus one, as with 0x0028 and
// 0x0029. The bare codes further down pair up in the same way, such as 0x0040 and 0x0041 for the
// increments.
constexpr quint16 MOV = 0x0028, DMOV = 0x0029, EMOV = 0x00F1, ENEG = 0x0111, SWAP = 0x0136, DSWAP = 0x0137,
                  BMOV = 0x002E, ZRST = 0x0060, MOVNOT = 0x0420, MOVNEG = 0x0422;

class Data : public VmFixture
{
protected:
    // The programs start with LD SM0, so without this bit their instructions would be skipped. The
    // host's errors aren't cleared here; a test that runs several programs has to do that itself.
    void run(const Program &p)
    {
        load(p);
        setBit(SM(0), true);
        scan();
    }
};

TEST_F(Data, MovesWordsDoubleWordsAndReals)
{
    run(Program{w({LD, SM(0), MOV}), k(-5), D(0), w({DMOV}), k32(123456), D(2), w({EMOV}), real(1.5f), D(4),
                w({MOV}), k(0x1234), kn(2, 1, 0), w({END})});
    EXPECT_EQ(qint16(d(0)), -5);
    EXPECT_EQ(d32(2), 123456);
    EXPECT_EQ(plcReadU32(Device::dOffset(4)), 0x3FC00000u);
    // K2Y0 has room for eight bits, so only the low byte of 0x1234 arrives and the next output
    // byte stays 0.
    EXPECT_EQ(plcReadU8(Device::kOutputBytes), 0x34);
    EXPECT_EQ(plcReadU8(Device::kOutputBytes + 1), 0);
    expectNoError();
}

TEST_F(Data, NegateRealFlipsTheSignAlsoOfZero)
{
    setD32(0, 0);
    run(Program{w({LD, SM(0), ENEG}), D(0), w({END})});
    // Only the sign bit is flipped, so 0.0 becomes -0.0, which is 0x80000000; an arithmetic 0 - x
    // would give 0 here.
    EXPECT_EQ(plcReadU32(Device::dOffset(0)), 0x80000000u);
}

TEST_F(Data, SwapsBytes)
{
    setD(0, 0x1234);
    setD32(2, 0x11223344);
    run(Program{w({LD, SM(0), SWAP}), D(0), w({DSWAP}), D(2), w({END})});
    EXPECT_EQ(d(0), 0x3412);
    // The bytes change places within each word, but the two words keep their order: 0x1122 becomes
    // 0x2211 and 0x3344 becomes 0x4433.
    EXPECT_EQ(plcReadU32(Device::dOffset(2)), 0x22114433u);
}

TEST_F(Data, BlockMoveLimitsItsCount)
{
    for (int i = 0; i < 512; ++i)
        setD(i, quint16(i + 1));
    run(Program{w({LD, SM(0), BMOV}), D(0), D(1000), k(512), w({END})});
    // 512 is the largest accepted count. The last word goes from D511 to D1511 and carries the
    // value 511 + 1 = 512.
    EXPECT_EQ(d(1511), 512);
    expectNoError();
    // Counts just above and below the valid range of 1 to 512 must move nothing, not even a first
    // word, and report exactly one error each.
    for (qint16 n : {qint16(513), qint16(0), qint16(-1)}) {
        host.errors.clear();
        setD(2000, 7);
        run(Program{w({LD, SM(0), BMOV}), D(0), D(2000), k(n), w({END})});
        EXPECT_EQ(d(2000), 7) << n;
        EXPECT_EQ(host.errors.size(), 1u) << n;
    }
}

TEST_F(Data, BlockMoveIntoTimerValuesZeroExtends)
{
    setD(0, 0xFFFF);
    setD(1, 3);
    run(Program{w({LD, SM(0), BMOV}), D(0), tv(10), k(2), w({END})});
    // The source advances by words but each timer value is 32 bits wide. 0xFFFF must arrive as
    // 65535, not as -1.
    EXPECT_EQ(plcTimerValue(10), 65535);
    EXPECT_EQ(plcTimerValue(11), 3);
}

TEST_F(Data, ZoneResetClearsBothEnds)
{
    plcWriteU32(Device::kRelayBytes, 0xFFFFFFFF);
    for (int i = 10; i <= 12; ++i)
        setD(i, 9);
    run(Program{w({LD, SM(0), ZRST}), B(M(10)), B(M(25)), w({ZRST}), D(10), D(11), w({ZRST}), D(12), D(12),
                w({END})});
    // Both ends belong to the range: bits 10 to 25 go to 0 and the ten bits below and six above
    // stay set. A range whose ends are equal, like D12 to D12, still clears its one word.
    EXPECT_EQ(plcReadU32(Device::kRelayBytes), 0xFC0003FFu) << "M10..M25 cleared";
    EXPECT_EQ(d(10), 0);
    EXPECT_EQ(d(11), 0);
    EXPECT_EQ(d(12), 0);
}

TEST_F(Data, ZoneResetBackwardsClearsOnlyBitZeroOfTheEnd)
{
    setD(10, 0xFF);
    setD(11, 0xFF);
    // With the start above the end no range is cleared. Only bit 0 of the end operand D10 is
    // reset, which turns 0xFF into 0xFE, and D11 keeps its value.
    run(Program{w({LD, SM(0), ZRST}), D(11), D(10), w({END})});
    EXPECT_EQ(d(10), 0xFE);
    EXPECT_EQ(d(11), 0xFF);
}

TEST_F(Data, InvertingMoves)
{
    run(Program{w({LD, SM(0), MOVNOT}), B(M(0)), B(M(1)), w({MOVNEG}), k(-32768), D(0), w({END})});
    EXPECT_TRUE(bit(M(1)));
    // The negation of -32768 doesn't fit into 16 bits and wraps back to 0x8000.
    EXPECT_EQ(d(0), 0x8000);
}

TEST_F(Data, ProtectedSystemWordDestinationStaysWithoutError)
{
    host.protectedWords = {11072 + 68};
    run(Program{w({LD, SM(0), MOV}), k(5), SD(68), w({END})});
    EXPECT_EQ(sdWord(68), 0);
    expectNoError();
}

struct WordCase
{
    const char *name;
    Words program;
    int d;
    quint32 expected;
    // Selects whether the result is compared as the double word at d and d + 1 or as the single
    // word at d.
    bool wide;
};

class WordLogic : public Data, public ::testing::WithParamInterface<WordCase> {};

TEST_P(WordLogic, ChangesTheDestination)
{
    setD(0, 32767);
    setD(1, 0x8000);
    // Written as a difference because 2147483648 doesn't fit into an int, so the smallest value
    // has no direct int literal.
    setD32(2, -2147483647 - 1);
    setD32(4, 0x7FFFFFFF);
    setD(6, 0x00F0);
    Program p{w({LD, SM(0)}), GetParam().program, w({END})};
    run(p);
    const quint32 got = GetParam().wide ? plcReadU32(Device::dOffset(GetParam().d)) : d(GetParam().d);
    EXPECT_EQ(got, GetParam().expected);
    expectNoError();
}

// Strings the opcode and the code words of its operands together in order, so a table row can
// state a whole instruction; the test adds the contact and the END around it.
Words inst(quint16 opcode, std::initializer_list<Words> operands)
{
    Words out{opcode};
    for (const Words &o : operands)
        out.insert(out.end(), o.begin(), o.end());
    return out;
}

// Overflow wraps and isn't an error: 32767 + 1 gives 0x8000, and negating the smallest value
// returns it unchanged. The logic rows use D6 = 0x00F0, so AND with 0x3C leaves 0x30 and XOR with
// 0xFF leaves 0x0F.
INSTANTIATE_TEST_SUITE_P(Members, WordLogic, ::testing::Values(
    WordCase{"inc_wraps", inst(0x0040, {D(0)}), 0, 0x8000, false},
    WordCase{"dec_wraps", inst(0x0042, {D(1)}), 1, 0x7FFF, false},
    WordCase{"neg_min_stays", inst(0x004A, {D(1)}), 1, 0x8000, false},
    WordCase{"neg_dword_min_stays", inst(0x004B, {D(2)}), 2, 0x80000000u, true},
    WordCase{"inc_dword_wraps", inst(0x0041, {D(4)}), 4, 0x80000000u, true},
    WordCase{"invert", inst(0x002C, {k(0), D(8)}), 8, 0xFFFF, false},
    WordCase{"and", inst(0x0044, {D(6), k(0x3C), D(8)}), 8, 0x30, false},
    WordCase{"or_dword_constant", inst(0x0047, {k32(0x10000), k(1), D(8)}), 8, 0x10001, true},
    WordCase{"xor", inst(0x0048, {D(6), k(0xFF), D(8)}), 8, 0x0F, false},
    WordCase{"exchange", inst(0x0032, {D(0), D(6)}), 0, 0x00F0, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Data, KnReadModifyWriteNeedsAFullGroup)
{
    plcWriteU16(Device::kRelayBytes, 0xFFFF);
    // A word increment needs K4 and a double-word increment K8; a shorter group is left alone
    // without an error. The second run starts from the 0 of the first and must read 1 over all 32
    // bits, which also shows that the first wrap carried nothing into M16.
    run(Program{w({LD, SM(0), 0x0040}), kn(4, 2, 0), w({0x0040}), kn(2, 2, 0), w({END})});
    EXPECT_EQ(plcReadU16(Device::kRelayBytes), 0) << "K4M0 wrapped; K2M0 unchanged";
    run(Program{w({LD, SM(0), 0x0041}), kn(8, 2, 0), w({0x0041}), kn(4, 2, 0), w({END})});
    EXPECT_EQ(plcReadU32(Device::kRelayBytes), 1u);
    expectNoError();
}

TEST_F(Data, IncrementDoubleWordChecksEightBytes)
{
    // SD2238 and SD2239 are the last four bytes of the image, enough for the result itself. The
    // increment is still refused because its check spans eight bytes, while the double-word AND
    // accepts the same destination.
    run(Program{w({LD, SM(0), 0x0041}), SD(2238), w({END})});
    expectOperandError();
    host.errors.clear();
    run(Program{w({LD, SM(0), 0x0045}), k(1), k(1), SD(2238), w({END})});
    expectNoError();
    EXPECT_EQ(sdWord(2238), 1);
}

TEST_F(Data, InvertIntoAKnGroupKeepsTheRest)
{
    run(Program{w({LD, SM(0), 0x002C}), k(0), kn(1, 1, 0), w({END})});
    // Only the four bits of K1Y0 take the inverted value; the upper half of the byte stays 0.
    EXPECT_EQ(plcReadU8(Device::kOutputBytes), 0x0F);
}

TEST_F(Data, ExchangeWithAProtectedSide)
{
    host.protectedWords = {11072 + 67};
    plcWriteU16(Device::sdOffset(67), 5);
    setD(0, 9);
    run(Program{w({LD, SM(0), 0x0032}), SD(67), D(0), w({END})});
    // The protected side keeps its 5, yet D0 still receives that 5, so the 9 is lost and the
    // exchange is only half done.
    EXPECT_EQ(sdWord(67), 5);
    EXPECT_EQ(d(0), 5);
}

} // namespace

namespace {

// D2:D3 as a word pointer that points beyond the image: a refused source.
InstructionCase refusedSource(const char *name, quint16 opcode, int sources, int bits)
{
    Words body{opcode};
    // The pointer operand names D2 by its byte offset 4. It's the first source; further sources
    // are the constant K1, so a refusal can come only from the pointer.
    body = Program{body, op(OperandKind::WordPointer, 4)}.words();
    for (int i = 1; i < sources; ++i)
        body = Program{body, k(1)}.words();
    body = Program{body, D(10)}.words();
    // D2 and D3 together hold the address 0xFFFFFFFF, far past the image. The pattern in D10 to
    // D13 covers even a 32-bit destination with a margin and makes a stray write visible.
    auto before = dWords(2, {0xFFFF, 0xFFFF});
    for (int n = 10; n < 14; ++n)
        before.emplace_back(n, 0xA5A5);
    return expecting(caseOf(name, before, body, 10), 0, bits, {}, {}, VmError::BadOperand);
}

} // namespace

// Every move, arithmetic and conversion instruction reports a refused source
// and leaves its destination as it was (the table checks both).
INSTRUCTION_TABLE(RefusedSources,
    refusedSource("MoveWord", MOV, 1, 16), refusedSource("MoveDoubleWord", DMOV, 1, 32),
    refusedSource("MoveReal", EMOV, 1, 32), refusedSource("MoveNegatedWord", MOVNEG, 1, 16),
    refusedSource("AddWord", 0x0038, 2, 16), refusedSource("AddDoubleWord", 0x0039, 2, 32),
    refusedSource("SubtractWord", 0x003A, 2, 16), refusedSource("SubtractDoubleWord", 0x003B, 2, 32),
    refusedSource("MultiplyWord", 0x003C, 2, 32), refusedSource("MultiplyDoubleWord", 0x003D, 2, 32),
    refusedSource("DivideWord", 0x003E, 2, 32), refusedSource("DivideDoubleWord", 0x003F, 2, 32),
    refusedSource("InvertWord", 0x002C, 1, 16), refusedSource("InvertDoubleWord", 0x002D, 1, 32),
    refusedSource("AndWord", 0x0044, 2, 16), refusedSource("AndDoubleWord", 0x0045, 2, 32),
    refusedSource("OrWord", 0x0046, 2, 16), refusedSource("XorDoubleWord", 0x0049, 2, 32),
    refusedSource("AddReal", 0x0101, 2, 32), refusedSource("DivideReal", 0x0107, 2, 32),
    refusedSource("ExpReal", 0x0109, 1, 32), refusedSource("SquareRootReal", 0x010F, 1, 32),
    refusedSource("BinToBcdWord", 0x0034, 1, 16), refusedSource("BcdToBinWord", 0x0036, 1, 16),
    refusedSource("BinToBcdDoubleWord", 0x0035, 1, 32), refusedSource("BcdToBinDoubleWord", 0x0037, 1, 32),
    refusedSource("IntToReal", 0x0072, 1, 32), refusedSource("DintToReal", 0x0073, 1, 32),
    refusedSource("RealToInt", 0x0112, 1, 16), refusedSource("RealToDint", 0x0113, 1, 32),
    refusedSource("GrayWord", 0x0164, 1, 16), refusedSource("GrayDoubleWord", 0x0165, 1, 32),
    refusedSource("GrayToBinaryWord", 0x0166, 1, 16), refusedSource("SevenSegment", 0x00A2, 1, 16),
    refusedSource("SquareRootWord", 0x0070, 1, 32));

TEST_F(Data, ARealConstantThatNoIntegerHoldsIsRefused)
{
    setD(0, 0x1234);
    setD(2, 0x5678);
    // 1e20 and -1e20 exceed every integer kind and a NaN has no integer value. Each of them must
    // be refused before the destination is written, so D0 and D2 are checked after all three runs.
    for (const auto &[code, value] : {std::pair<quint16, float>{MOV, 1e20f}, {DMOV, -1e20f}, {MOV, std::numeric_limits<float>::quiet_NaN()}}) {
        host.errors.clear();
        run(Program{w({LD, SM(0), code}), real(value), D(code == MOV ? 0 : 2), w({END})});
        expectOperandError(VmError::BadOperand);
    }
    EXPECT_EQ(d(0), 0x1234);
    EXPECT_EQ(d(2), 0x5678);
    host.errors.clear();
    // Real constants within range are rounded to the nearest integer, not cut off: 1.6 becomes 2.
    // -70000 is too small for a word, so it goes through the double-word move.
    run(Program{w({LD, SM(0), MOV}), real(1.6f), D(0), w({DMOV}), real(-70000.0f), D(2), w({END})});
    expectNoError();
    EXPECT_EQ(d(0), 2);
    EXPECT_EQ(d32(2), -70000);
}
