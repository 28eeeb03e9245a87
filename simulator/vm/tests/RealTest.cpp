#include "InstructionCase.h"

#include <cmath>
#include <limits>

using namespace Asm;

namespace {

constexpr quint16 EADD = 0x0101, EDIV = 0x0107, EXP = 0x0109, LN = 0x010B, ESQRT = 0x010F, ASIN = 0x011B,
                  RAD = 0x0121, BCD = 0x0034, BIN = 0x0036, DBCD = 0x0035, FLT = 0x0072, INT = 0x0112,
                  DINT = 0x0113, EFLT = 0x00FD, SCIREAL = 0x00FF, ANYTO = 0x00A9;
constexpr quint16 kSentinel = 0xA5A5;
const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

InstructionCase real1(const char *name, quint16 code, float s, quint32 expected, quint16 error = 0)
{
    return expecting(caseOf(name, dWords(10, {kSentinel, kSentinel}), Program{w({code}), real(s), D(10)}.words(), 10),
                     expected, 32, {}, {}, error);
}

InstructionCase real2(const char *name, quint16 code, float a, float b, quint32 expected, quint16 error = 0)
{
    return expecting(caseOf(name, dWords(10, {kSentinel, kSentinel}),
                            Program{w({code}), real(a), real(b), D(10)}.words(), 10),
                     expected, 32, {}, {}, error);
}

constexpr quint16 E = VmError::BadOperand;

INSTRUCTION_TABLE(RealArithmetic,
    real2("Add", EADD, 1.5f, 2.25f, realBits(3.75f)),
    expecting(real2("DivideByZeroRefused", EDIV, 1.0f, 0.0f, 0, E), 0, 32, {},
              {Device::SM_DivideByZero, Device::SM_DivideByZeroReal}, E),
    real2("DivideByMinusZeroRefused", EDIV, 1.0f, -0.0f, 0, E),
    real2("NanDivisorAccepted", EDIV, 1.0f, kNan, realBits(kNan)),
    real2("InfinityPropagates", EADD, kInf, 1.0f, realBits(kInf)),
    real1("Exp88", EXP, 88.0f, realBits(std::exp(88.0f))),
    real1("Exp89Overflows", EXP, 89.0f, 0, E),
    real1("ExpMinus88Underflows", EXP, -88.0f, 0, E),
    real1("LnOfZeroRefused", LN, 0.0f, 0, E),
    real1("NanPassesLn", LN, kNan, realBits(kNan)),
    real1("SqrtOfMinusOneRefused", ESQRT, -1.0f, 0, E),
    real1("SqrtOfMinusZero", ESQRT, -0.0f, 0x80000000u),
    real1("AsinOfOne", ASIN, 1.0f, realBits(1.5707964f)),
    real1("AsinAboveOneRefused", ASIN, 1.0000001f, 0, E),
    real1("DegToRad", RAD, 180.0f, realBits(3.1415927f)));

InstructionCase conv(const char *name, std::vector<std::pair<int, quint16>> before, Words body, quint32 expected,
                     int bits = 16, std::vector<quint16> on = {}, std::vector<quint16> off = {}, quint16 error = 0)
{
    return expecting(caseOf(name, std::move(before), std::move(body), 10), expected, bits, std::move(on),
                     std::move(off), error);
}

const quint16 kZ = Device::SM_Zero, kB = Device::SM_Borrow, kC = Device::SM_Carry;

Words realToInt(quint16 code, float f) { return Program{w({code}), real(f), D(10)}.words(); }

INSTRUCTION_TABLE(NumberConversions,
    conv("Bcd9999", {}, Program{w({BCD}), k(9999), D(10)}.words(), 0x9999),
    conv("Bcd10000DropsTheFifthDigit", {}, Program{w({BCD}), k(10000), D(10)}.words(), 0),
    conv("BcdOfMinusOne", {}, Program{w({BCD}), k(-1), D(10)}.words(), 0x5535),
    conv("BcdDouble", {}, Program{w({DBCD}), k32(12345678), D(10)}.words(), 0x12345678, 32),
    conv("BinFromBcd", {}, Program{w({BIN}), k(0x1234), D(10)}.words(), 1234),
    conv("BinFromNibbleAboveNine", {}, Program{w({BIN}), k(0x00A0), D(10)}.words(), 100),
    conv("IntToReal", {}, Program{w({FLT}), k(-3), D(10)}.words(), realBits(-3.0f), 32),
    conv("RealToIntHalf", {}, realToInt(INT, 0.5f), 0, 16, {kB}, {kZ, kC}),
    conv("RealToIntMinusZero", {}, realToInt(INT, -0.0f), 0, 16, {kZ}, {kB, kC}),
    conv("RealToIntBelowRange", {}, realToInt(INT, -32768.5f), 0x8000, 16, {kC}),
    conv("RealToIntJustAbove", {}, realToInt(INT, 32767.9f), 32767, 16, {kC}),
    conv("RealToIntWraps", {}, realToInt(INT, 40000.0f), quint16(-25536), 16, {kC}),
    conv("RealToDintOutOfRange", {}, realToInt(DINT, 3.0e9f), 0x80000000u, 32, {kC}),
    conv("RealToDintNan", {}, realToInt(DINT, kNan), 0x80000000u, 32, {}, {kZ, kB, kC}),
    conv("ScientificOfOneAndAHalf", {}, realToInt(EFLT, 1.5f), quint32(quint16(-3)) << 16 | 1500, 32),
    conv("ScientificOfLarge", {}, realToInt(EFLT, 123456.0f), 2u << 16 | 1234, 32),
    conv("ScientificOfNegative", {}, realToInt(EFLT, -0.125f), quint32(quint16(-4)) << 16 | quint16(-1250), 32),
    conv("ScientificOfInfinityRefused", dWords(10, {kSentinel, kSentinel}), realToInt(EFLT, kInf), 0, 32, {}, {},
         E),
    conv("ScientificToReal", {}, Program{w({SCIREAL}), k32(2 << 16 | 15), D(10)}.words(), realBits(1500.0f), 32));

Words anyTo(int from, int to, Words source)
{
    return Program{w({ANYTO}), k(qint16(from)), k(qint16(to)), source, D(10)}.words();
}

INSTRUCTION_TABLE(AnyTo,
    conv("RealToDintRoundsHalfUp", {}, anyTo(IecKind::Real, IecKind::Dint, real(2.5f)), 3, 32),
    conv("RealToDintRoundsHalfAway", {}, anyTo(IecKind::Real, IecKind::Dint, real(-2.5f)), quint32(-3), 32),
    conv("RealToUdint", {}, anyTo(IecKind::Real, IecKind::Udint, real(3.0e9f)), 3000000000u, 32),
    conv("IntToUdint", {}, anyTo(IecKind::Int, IecKind::Udint, k(-1)), 0xFFFFFFFFu, 32),
    conv("UintToDint", {}, anyTo(IecKind::Uint, IecKind::Dint, k(-1)), 65535, 32),
    conv("WordToReal", {}, anyTo(IecKind::Word, IecKind::Real, k(-1)), realBits(65535.0f), 32),
    conv("RealToReal", {}, anyTo(IecKind::Real, IecKind::Real, real(kNan)), realBits(kNan), 32),
    conv("TimeCountsAsDword", {}, anyTo(IecKind::Time, IecKind::Word, k32(0x12345)), 0x2345),
    conv("BoolToWordStoresNothing", dWords(10, {7}), anyTo(IecKind::Bool, IecKind::Word, k(1)), 7),
    conv("RealToBoolOfNan", {}, anyTo(IecKind::Real, IecKind::Bool, real(kNan)), 1),
    conv("StringKindRefused", dWords(10, {7}), anyTo(IecKind::String, IecKind::Word, k(1)), 0, 16, {}, {}, E));

class RealForms : public VmFixture {};

TEST_F(RealForms, NotRunStepsOverFourWordConstants)
{
    setD32(10, 0);
    load(Program{w({LD, M(0), EADD}), real(1.0f), real(2.0f), D(10), w({DBCD}), k32(5), D(12),
                 w({LD, SM(0), INT}), real(2.0f), D(14), w({END})});
    setBit(SM(0), true);
    scan();
    EXPECT_EQ(d32(10), 0);
    EXPECT_EQ(d(14), 2) << "the instruction after the skipped ones ran";
    expectNoError();
}

} // namespace
