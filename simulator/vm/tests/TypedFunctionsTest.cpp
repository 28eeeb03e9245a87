/*
 * Checks the typed function codes, mostly through tables of single-instruction cases and otherwise
 * through small programs. The two builders fn and boolFn put the code word, the inputs and a
 * destination in D10 together, and the tables supply operands and expected bits. The fixture tests
 * cover what one result cannot show: bit operands, skipped instructions, refused counts, region
 * limits, variable types and flags.
 */
#include "BlockInstances.h"
#include "InstructionCase.h"

#include <cmath>
#include <limits>

using namespace Asm;

namespace {

// Fills D10 and D11 before a case runs, so that a write of the wrong width shows up in the result.
constexpr quint16 kSentinel = 0xA5A5;
// Expected reals are given as bit patterns through realBits, since a NaN compares unequal even to
// itself.
const float kNan = std::numeric_limits<float>::quiet_NaN();

// A typed function writing D10 (byte, word or double word by `bits`).
InstructionCase fn(const char *name, quint16 code, std::vector<Words> in, quint32 expected, int bits = 16,
                   quint16 error = 0)
{
    // The inputs follow the code word in call order and the destination comes last. For variadic
    // functions the first entry of `in` is the COUNT operand.
    Words body{code};
    for (const Words &i : in)
        body.insert(body.end(), i.begin(), i.end());
    const Words out = D(10);
    body.insert(body.end(), out.begin(), out.end());
    InstructionCase c = caseOf(name, dWords(10, {kSentinel, kSentinel}), body, 10);
    // A byte result must leave the high byte of D10 alone. An expected 0x80 therefore becomes
    // 0xA580 and is compared as 16 bits.
    c.expected = bits == 8 ? (kSentinel & 0xFF00) | (expected & 0xFF) : expected;
    c.bits = bits == 8 ? 16 : bits;
    c.error = error;
    return c;
}

// A comparison or BOOL result into bit 0 of D10 (D10 starts at 0).
InstructionCase boolFn(const char *name, quint16 code, std::vector<Words> in, bool expected, quint16 error = 0)
{
    // Same operand order as in fn, but the destination is a single bit of a data word.
    Words body{code};
    for (const Words &i : in)
        body.insert(body.end(), i.begin(), i.end());
    const Words out = dbit(10, 0);
    body.insert(body.end(), out.begin(), out.end());
    InstructionCase c = caseOf(name, dWords(10, {0}), body, 10);
    c.expected = expected;
    c.error = error;
    return c;
}

// Results wrap to the operand width, so the absolute value of -128 is 0x80 again. MOD takes the
// sign of the dividend (-7 by 2 gives -1) and yields 0 for a zero divisor without an error,
// whereas DIV reports one. Shifts past the width give 0, and right shifts fill with zeros.
// Rotations take the count modulo the width, so 17 on a word acts as 1, and a count of -1 to the
// right turns one place to the left.
INSTRUCTION_TABLE(SingleAndTwoInput,
    fn("AbsSintMostNegative", 0x9100, {k(-128)}, 0x80, 8),
    fn("AbsInt", 0x9101, {k(-5)}, 5),
    fn("AbsDintMostNegative", 0x9102, {k32(INT32_MIN)}, 0x80000000u, 32),
    fn("AbsRealOfMinusZero", 0x9103, {real(-0.0f)}, 0, 32),
    fn("NegByte", 0x9111, {k(0x80)}, 0x80, 8),
    fn("NegWordMostNegative", 0x9112, {k(-32768)}, 0x8000),
    fn("NegDword", 0x9113, {k32(1)}, 0xFFFFFFFFu, 32),
    fn("NotByte", 0x917C, {k(0x0F)}, 0xF0, 8),
    fn("NotWord", 0x917D, {k(0x00FF)}, 0xFF00),
    fn("NotDword", 0x917E, {k32(0)}, 0xFFFFFFFFu, 32),
    fn("MoveByte", 0x9160, {k(0x1234)}, 0x34, 8),
    fn("MoveByteSecondCode", 0x9210, {k(0x56)}, 0x56, 8),
    fn("MoveWord", 0x9211, {k(-2)}, 0xFFFE),
    fn("MoveDword", 0x9212, {k32(0x12345678)}, 0x12345678, 32),
    fn("ModWordNegative", 0x9125, {k(-7), k(2)}, quint16(-1)),
    fn("ModWordByZero", 0x9125, {k(5), k(0)}, 0),
    fn("ModNegativeDivisor", 0x9125, {k(7), k(-2)}, 1),
    fn("ModDwordMinByMinusOne", 0x9126, {k32(INT32_MIN), k32(-1)}, 0, 32),
    fn("ModByteByZero", 0x9124, {k(7), k(0)}, 0, 8),
    fn("DivByteMinByMinusOne", 0x9158, {k(-128), k(-1)}, 0x80, 8),
    fn("DivByteByZero", 0x9158, {k(5), k(0)}, 0, 8, VmError::DivisionByZero),
    fn("SubByteWraps", 0x9148, {k(0), k(1)}, 0xFF, 8),
    fn("ExptReal", 0x912A, {real(2.0f), real(10.0f)}, realBits(1024.0f), 32),
    fn("ExptZeroToMinusOne", 0x912A, {real(0.0f), real(-1.0f)}, realBits(std::numeric_limits<float>::infinity()),
       32),
    fn("ShlByte", 0x912D, {k(0x81), k(1)}, 0x02, 8),
    fn("ShlByteByWidth", 0x912D, {k(0x81), k(8)}, 0, 8),
    // A count past the width shifts every bit out, as the fold of the same call on a constant does.
    fn("ShlByteBy33", 0x912D, {k(0x81), k(33)}, 0, 8),
    fn("ShlWord", 0x912E, {k(1), k(15)}, 0x8000),
    fn("ShlDwordBy32", 0x912F, {k32(1), k(32)}, 0, 32),
    fn("ShrDwordBy33", 0x9133, {k32(INT32_MIN), k(33)}, 0, 32),
    fn("ShrByteNoSignFill", 0x9131, {k(0x80), k(1)}, 0x40, 8),
    fn("ShrWord", 0x9132, {k(-32768), k(15)}, 1),
    fn("ShrDword", 0x9133, {k32(INT32_MIN), k(31)}, 1, 32),
    fn("RolByte", 0x9138, {k(0x81), k(1)}, 0x03, 8),
    fn("RolWord", 0x9139, {k(-32767), k(1)}, 0x0003),
    fn("RolWordBy17", 0x9139, {k(-32767), k(17)}, 0x0003),
    fn("RolDword", 0x913A, {k32(INT32_MIN), k(1)}, 1, 32),
    fn("RorByteByMinusOne", 0x913D, {k(0x01), k(-1)}, 0x02, 8),
    fn("RorWord", 0x913E, {k(1), k(1)}, 0x8000),
    fn("RorDwordByMinusOne", 0x913F, {k32(1), k(-1)}, 2, 32));

// The same operands can give opposite results by type: -1 > 1 is false for SINT but true for WORD,
// where -1 reads as 0xFFFF. Byte-sized codes look at the low byte only, so 0x1FF equals -1 (both
// 0xFF) and 0x101 equals 1.
INSTRUCTION_TABLE(Comparisons,
    boolFn("GtSint", 0x91AA, {k(-1), k(1)}, false),
    boolFn("GeSint", 0x91B2, {k(1), k(1)}, true),
    boolFn("EqSint", 0x91BA, {k(0x1FF), k(-1)}, true),
    boolFn("EqBoolOfZeros", 0x91BB, {k(0), k(0)}, true),
    boolFn("EqBoolOfZeroAndOne", 0x91BB, {k(0), k(1)}, false),
    boolFn("LeSint", 0x91C2, {k(-2), k(-3)}, false),
    boolFn("LtSint", 0x91CA, {k(-2), k(1)}, true),
    boolFn("NeSint", 0x91D2, {k(3), k(3)}, false),
    boolFn("GtByteUnsigned", 0x921C, {k(0xFF), k(1)}, true),
    boolFn("GtWord", 0x921D, {k(-1), k(1)}, true),
    boolFn("GtDword", 0x921E, {k32(-1), k32(1)}, true),
    boolFn("GeByte", 0x921F, {k(1), k(2)}, false),
    boolFn("GeWord", 0x9220, {k(2), k(2)}, true),
    boolFn("GeDword", 0x9221, {k32(0), k32(-1)}, false),
    boolFn("EqByte", 0x9222, {k(0x101), k(1)}, true),
    boolFn("EqWord", 0x9223, {k(1), k(2)}, false),
    boolFn("EqDword", 0x9224, {k32(7), k32(7)}, true),
    boolFn("LeByte", 0x9225, {k(0x80), k(0x7F)}, false),
    boolFn("LeWordUnsigned", 0x9226, {k(-32768), k(0x7FFF)}, false),
    boolFn("LeDword", 0x9227, {k32(1), k32(1)}, true),
    boolFn("LtByte", 0x9228, {k(1), k(0xFF)}, true),
    boolFn("LtWord", 0x9229, {k(3), k(2)}, false),
    boolFn("LtDwordUnsigned", 0x922A, {k32(0), k32(-1)}, true),
    boolFn("NeByte", 0x922B, {k(1), k(2)}, true),
    boolFn("NeWord", 0x922C, {k(2), k(2)}, false),
    boolFn("NeDword", 0x922D, {k32(2), k32(3)}, true));

// SEL takes its second input for 0 and its third for 1. LIMIT takes minimum, input, maximum, and
// the maximum wins when the bounds are crossed: 0 is raised to 30, then cut to 20. A NaN input
// passes through unchanged, while a NaN minimum has no effect on 0.5.
INSTRUCTION_TABLE(Selections,
    fn("SelByte", 0x9182, {k(1), k(1), k(2)}, 2, 8),
    fn("SelWordFalse", 0x9183, {k(0), k(10), k(20)}, 10),
    fn("SelDword", 0x9184, {k(1), k32(1), k32(0x10000)}, 0x10000, 32),
    fn("SelRealKeepsNan", 0x9186, {k(1), real(1.0f), real(kNan)}, realBits(kNan), 32),
    fn("LimitSintBelow", 0x919A, {k(10), k(-5), k(20)}, 10, 8),
    fn("LimitSintCrossed", 0x919A, {k(30), k(0), k(20)}, 20, 8),
    fn("LimitInt", 0x919B, {k(-10), k(5), k(10)}, 5),
    fn("LimitDint", 0x919C, {k32(-10), k32(100), k32(10)}, 10, 32),
    fn("LimitRealNanInput", 0x919E, {real(0.0f), real(kNan), real(1.0f)}, realBits(kNan), 32),
    fn("LimitRealNanMinimum", 0x919E, {real(kNan), real(0.5f), real(1.0f)}, realBits(0.5f), 32),
    fn("LimitByteUnsigned", 0x9219, {k(0x10), k(0xF0), k(0x20)}, 0x20, 8),
    fn("LimitWord", 0x921A, {k(1), k(-1), k(100)}, 100),
    fn("LimitDword", 0x921B, {k32(5), k32(1), k32(9)}, 5, 32));

// The COUNT operand in front of the inputs; negative values are possible, so that refusals can be
// tested.
Words count(int n) { return k(qint16(n)); }

// Integer results keep the low bits: 200 + 100 = 300 gives 44 in a byte, 300 * 300 = 90000 gives
// 24464 in a word. Real addition must run left to right: 1e8 + 1 rounds back to 1e8 in a float, so
// the sum ends at 0. MAX keeps its current value unless a later input is greater, so a NaN
// survives only in first place. The COUNT of MUX includes the selector: with 4, selector 2 picks
// the third value and selector 3 matches none and gives 0.
INSTRUCTION_TABLE(VariadicFunctions,
    fn("AddByteWraps", 0x9142, {count(2), k(200), k(100)}, 44, 8),
    fn("AddWord", 0x9143, {count(3), k(1), k(2), k(3)}, 6),
    fn("AddDword", 0x9144, {count(2), k32(0x7FFFFFFF), k32(1)}, 0x80000000u, 32),
    fn("AddRealInOperandOrder", 0x9145, {count(3), real(1e8f), real(1.0f), real(-1e8f)}, 0, 32),
    fn("AddWordOfNoInputRefused", 0x9143, {count(0)}, 0, 16, VmError::TypeMismatch),
    fn("MulByte", 0x9150, {count(2), k(16), k(17)}, 0x10, 8),
    fn("MulWord", 0x9151, {count(2), k(300), k(300)}, 24464),
    fn("MulDword", 0x9152, {count(2), k32(65536), k32(65537)}, 65536, 32),
    fn("MulReal", 0x9156, {count(2), real(1.5f), real(4.0f)}, realBits(6.0f), 32),
    fn("AndByte", 0x9167, {count(2), k(0x3C), k(0x0F)}, 0x0C, 8),
    fn("AndWord", 0x9168, {count(2), k(-1), k(0x1234)}, 0x1234),
    fn("AndDword", 0x9169, {count(2), k32(-1), k32(0x10001)}, 0x10001, 32),
    fn("OrByte", 0x9170, {count(2), k(1), k(2)}, 3, 8),
    fn("OrWord", 0x9171, {count(3), k(1), k(2), k(4)}, 7),
    fn("OrDword", 0x9172, {count(2), k32(0x10000), k32(1)}, 0x10001, 32),
    fn("XorByte", 0x9174, {count(2), k(0xFF), k(0x0F)}, 0xF0, 8),
    fn("XorWord", 0x9175, {count(2), k(5), k(3)}, 6),
    fn("XorDword", 0x9176, {count(2), k32(-1), k32(0)}, 0xFFFFFFFFu, 32),
    fn("MaxSint", 0x918A, {count(2), k(-1), k(1)}, 1, 8),
    fn("MaxInt", 0x918B, {count(3), k(-5), k(7), k(3)}, 7),
    fn("MaxDint", 0x918C, {count(2), k32(-5), k32(-7)}, quint32(-5), 32),
    fn("MaxRealPassesOverNan", 0x918E, {count(3), real(1.0f), real(kNan), real(2.0f)}, realBits(2.0f), 32),
    fn("MaxRealNanFirstStays", 0x918E, {count(2), real(kNan), real(1.0f)}, realBits(kNan), 32),
    fn("MaxByteUnsigned", 0x9213, {count(2), k(0xFF), k(0x01)}, 0xFF, 8),
    fn("MaxWord", 0x9214, {count(2), k(1), k(-1)}, 0xFFFF),
    fn("MaxDword", 0x9215, {count(2), k32(1), k32(-1)}, 0xFFFFFFFFu, 32),
    fn("MinSint", 0x9192, {count(2), k(-1), k(1)}, 0xFF, 8),
    fn("MinInt", 0x9193, {count(2), k(3), k(-3)}, quint16(-3)),
    fn("MinDint", 0x9194, {count(2), k32(3), k32(-3)}, quint32(-3), 32),
    fn("MinReal", 0x9196, {count(2), real(3.0f), real(-1.0f)}, realBits(-1.0f), 32),
    fn("MinByte", 0x9216, {count(2), k(0xFF), k(0x01)}, 1, 8),
    fn("MinWord", 0x9217, {count(2), k(-1), k(2)}, 2),
    fn("MinDword", 0x9218, {count(2), k32(-1), k32(2)}, 2, 32),
    fn("MuxWord", 0x91A3, {count(4), k(2), k(10), k(20), k(30)}, 30),
    fn("MuxWordNoMatch", 0x91A3, {count(4), k(3), k(10), k(20), k(30)}, 0),
    fn("MuxByteSelectorLowByte", 0x91A2, {count(3), k(256), k(5), k(6)}, 5, 8),
    fn("MuxDword", 0x91A4, {count(3), k(1), k32(5), k32(0x10006)}, 0x10006, 32),
    fn("MuxReal", 0x91A6, {count(3), k(0), real(2.5f), real(3.5f)}, realBits(2.5f), 32));

// Runs whole programs on the bare VM fixture, for cases that need several devices, several
// instructions or a look at the error list.
class BoolFunctions : public VmFixture
{
protected:
    // SM0 is set by hand because the programs use it as their always-on contact. Errors from an
    // earlier run are kept, so a test that expects exactly one error must clear the list between
    // runs.
    void run(const Program &p)
    {
        load(p);
        setBit(SM(0), true);
        scan();
    }
};

TEST_F(BoolFunctions, CombineBits)
{
    setBit(M(0), true);
    setBit(M(1), true);
    setBit(M(2), false);
    // All five functions depend on the one LD SM0; the later ones follow without a contact of
    // their own. The MOVE and NOT forms take no COUNT.
    run(Program{w({LD, SM(0), 0x916B}), count(3), B(M(0)), B(M(1)), B(M(2)), B(M(10)),  // AND 1 1 0
                w({0x9179}), count(3), B(M(0)), B(M(1)), B(M(1)), B(M(11)),            // XOR 1 1 1
                w({0x9173}), count(2), B(M(2)), B(M(0)), B(M(12)),                     // OR 0 1
                w({0x917B}), B(M(2)), B(M(13)),                                        // NOT 0
                w({0x9162}), B(M(1)), B(M(14)), w({END})});                            // MOVE 1
    EXPECT_FALSE(bit(M(10)));
    EXPECT_TRUE(bit(M(11)));
    EXPECT_TRUE(bit(M(12)));
    EXPECT_TRUE(bit(M(13)));
    EXPECT_TRUE(bit(M(14)));
    expectNoError();
}

TEST_F(BoolFunctions, NotRunStepsOverExactlyTheOperands)
{
    // M0 is off, so both functions of the first rung are skipped and D10 must keep this 1.
    setD(10, 1);
    // Constants of four words inside the skipped operands, then a move that runs.
    run(Program{w({LD, M(0), 0x9212}), k32(5), D(10), w({0x9144}), count(3), k32(1), k32(2), k(3), D(10),
                w({LD, SM(0), 0x9211}), k(7), D(11), w({END})});
    // A wrong skip length would make the VM read operand words as instructions, and the move of 7
    // into D11 would not come out as expected.
    EXPECT_EQ(d(10), 1);
    EXPECT_EQ(d(11), 7);
    expectNoError();
}

TEST_F(BoolFunctions, CountsOutsideTheFormatAreRefusedRunOrNot)
{
    // A refused count leaves the code pointer behind COUNT: here END follows.
    for (quint16 gate : {M(0), SM(0)}) {
        // One count above the accepted range and one below it. A count of 0 is a different case,
        // which the variadic table expects as a type mismatch.
        for (int n : {129, -1}) {
            // expectOperandError demands exactly one entry, so each pass starts with an empty
            // list.
            host.errors.clear();
            setD(10, 9);
            // The input and destination stand behind END on purpose: they would be reached only if
            // the refused COUNT were still used to step over operands.
            run(Program{w({LD, gate, 0x9143}), count(n), w({END}), k(1), D(10)});
            expectOperandError();
            EXPECT_EQ(d(10), 9);
        }
    }
}

TEST_F(BoolFunctions, WideComparisonsCheckTwoWordsBehindTheirBit)
{
    // The last word of the bit region: the DWORD comparisons other than NE
    // ask for one more word and are refused.
    const Words lastBitWord = op(0x8480, quint16(1023 * 16));
    // Word 1023 is addressed by its first bit, 1023 * 16. EQ is refused there although its result
    // needs just one bit.
    run(Program{w({LD, SM(0), 0x9224}), k32(1), k32(1), lastBitWord, w({END})});
    expectOperandError();
    host.errors.clear();
    run(Program{w({LD, SM(0), 0x922D}), k32(1), k32(2), lastBitWord, w({END})});
    expectNoError();
    // Byte offset 2046 is word 1023, and its bit 0 holds the result of 1 <> 2.
    EXPECT_TRUE(plcReadU16(2046) & 1);
}

TEST_F(BoolFunctions, OperandOfAnotherSizeClassIsATypeMismatch)
{
    // Variables of the current unit: a WORD given to NEG_BYTE, a BYTE to NEG_BYTE.
    addBlockInstance(*ctx, 1, {{IecKind::Word, 3}, {IecKind::Byte, 3}});
    // Variable operands are resolved through the current unit, so the new instance must be
    // registered under the number that is made current.
    ctx->currentPou = 1;
    ctx->pous[1] = ctx->pouNodes.last();
    setD(10, 0x5A5A);
    // Operand value 0 names the WORD variable; the run below uses 1 for the BYTE.
    run(Program{w({LD, SM(0), 0x9111}), op(0xE480, 0), D(10), w({END})});
    // The decoder refuses the wider variable first; the type check has the
    // last word.
    ASSERT_FALSE(host.errors.empty());
    // More than one error may be listed here, so the last entry is checked instead of calling
    // expectOperandError, which insists on a single one.
    EXPECT_EQ(host.errors.back().code, VmError::TypeMismatch);
    EXPECT_EQ(sdWord(Device::SD_ErrorCode), VmError::TypeMismatch);
    EXPECT_EQ(d(10), 0x5A5A);
    host.errors.clear();
    run(Program{w({LD, SM(0), 0x9111}), op(0xE480, 1), D(10), w({END})});
    expectNoError();
    // The variable reads 0 and its negation is 0 too. Only the low byte of D10 is replaced, so
    // 0x5A5A becomes 0x5A00.
    EXPECT_EQ(d(10), 0x5A00);
}

TEST_F(BoolFunctions, DivisionByZeroSetsItsFlag)
{
    // The same division as DivByteByZero in the table, here checked for the special relay it sets
    // besides the error.
    run(Program{w({LD, SM(0), 0x9158}), k(5), k(0), D(10), w({END})});
    EXPECT_TRUE(bit(Device::SM_DivideByZeroReal));
}

} // namespace
