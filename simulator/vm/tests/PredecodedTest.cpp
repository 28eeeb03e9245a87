#include "BlockInstances.h"
#include "VmFixture.h"

#include <vm/core/OpcodeTable.h>
#include <vm/program/ProgramVariable.h>

#include <limits>
#include <string>
#include <vector>

using namespace Asm;

namespace {

constexpr quint16 ADD = 0x0038, SUB = 0x003A, MOV = 0x0028, INC = 0x0040, MC = 0x000A, MCR = CodeWord::Mcr,
                  JMP = CodeWord::Jmp, JMPN = CodeWord::Jmpn;
// The last SD word: a product or a pair there reaches past the image.
constexpr int kLastSd = (Device::kImageSize - Device::kSystemWordBytes) / 2 - 1;

// What the scans leave behind, for comparing the pre-decoded scan with the
// run-time decode of the same program.
struct Outcome
{
    std::vector<quint8> image;
    std::vector<quint8> edges;
    quint8 accumulator = 0;
    quint32 state = 0;
    std::vector<std::pair<quint16, quint16>> errors;
    std::vector<quint8> variables;  // the value bytes of the current unit's variables
    std::vector<quint8> tail;       // bytes of instance memory beyond the image: the first and the last

    bool operator==(const Outcome &o) const
    {
        return image == o.image && edges == o.edges && accumulator == o.accumulator && state == o.state
               && errors == o.errors && variables == o.variables && tail == o.tail;
    }
};

class Predecoded : public VmFixture
{
protected:
    // Three scans from a device image of pseudo-random bytes.
    Outcome runFrom(const Program &p, quint32 seed, bool predecode)
    {
        std::fill(ctx->edgeMemory.begin(), ctx->edgeMemory.end(), quint8(0));
        host.errors.clear();
        ctx->state = PlcRun;
        ctx->accumulator = 0;
        ctx->predecode = predecode;
        quint8 *image = vmImage();
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return quint8(seed >> 16);
        };
        for (int i = 0; i < Device::kImageSize; ++i)
            image[i] = next();
        // Zero past the image: a pair across its end would point inside.
        std::fill(image + Device::kImageSize, image + Device::kImageSize + kTailBytes, quint8(0));
        for (int i = Device::kInstanceMemorySize - kTailBytes; i < Device::kInstanceMemorySize; ++i)
            image[i] = next();
        if (unit) {
            for (ProgramVariable *v : unit->variables) {
                for (quint32 i = 0; i < v->byteLength; ++i)
                    v->value[i] = next();
            }
        }
        // Index registers stay small, so indexed forms land inside the image;
        // SM0 is on, as in Run.
        for (int z = 0; z < 2; ++z)
            plcWriteU16(Device::sdOffset(Device::SD_Z0 + z), 2);
        plcBitSet(SM(0));
        load(p);
        // As inside a called block: the local window's SM/SD bits and words
        // moved by `windowBase`.
        ctx->localWindow.wordBase = windowBase;
        ctx->localWindow.bitBase = windowBase;
        scan(3);
        ctx->localWindow.wordBase = 0;
        ctx->localWindow.bitBase = 0;
        Outcome o;
        o.image.assign(image, image + Device::kImageSize);
        o.edges.assign(ctx->edgeMemory.begin(), ctx->edgeMemory.end());
        o.tail.assign(image + Device::kImageSize, image + Device::kImageSize + kTailBytes);
        o.tail.insert(o.tail.end(), image + Device::kInstanceMemorySize - kTailBytes,
                      image + Device::kInstanceMemorySize);
        o.accumulator = ctx->accumulator;
        o.state = ctx->state;
        for (const TestHost::Error &e : host.errors)
            o.errors.push_back({e.bit, e.code});
        if (unit) {
            for (const ProgramVariable *v : unit->variables)
                o.variables.insert(o.variables.end(), v->value, v->value + v->byteLength);
        }
        return o;
    }

    void expectBothPathsAgree(const std::string &name, const Program &p)
    {
        for (quint16 base : {0, 7}) {
            windowBase = base;
            for (quint32 seed : {1u, 77u, 4242u}) {
                const Outcome decoded = runFrom(p, seed, false);
                const Outcome predecoded = runFrom(p, seed, true);
                EXPECT_TRUE(predecoded == decoded) << name << ", window base " << base << ", seed " << seed;
            }
        }
        windowBase = 0;
    }

    static constexpr int kTailBytes = 16;
    quint16 windowBase = 0;
    FbInstance *unit = nullptr;  // the current unit, whose variables start random too
};

// Every pre-decoded shape, beside the operands and states it leaves to the
// run-time decode, leaves the image, the accumulator, the state and the
// errors exactly as the run-time decode does.
TEST_F(Predecoded, EveryShapeLeavesWhatTheRuntimeDecodeLeaves)
{
    const std::vector<std::pair<std::string, Program>> cases = {
        {"contacts and coils", Program{w({LD, X(1), AND, M(5), ORI, M(900), OUT, Y(3), LDI, X(2), ANI, S(4), OR,
                                          M(7), SET, M(20), LD, SM(0), RST, M(21), END})}},
        {"edge contacts", Program{w({LDP, X(1), ANDP, M(5), ORF, M(900), OUT, Y(3), LDF, X(2), ANDF, S(4), ORP,
                                     M(7), OUT, M(20), stepLoad(3), LDP, X(3), OUT, M(22), RET, END})}},
        {"block operations", Program{w({LD, X(0), LD, X(1), ORB, LD, M(2), ANB, MPS, AND, M(3), OUT, Y(0), MRD,
                                        INV, OUT, Y(1), MPP, OUT, Y(2), NOP, END})}},
        {"relocated and system bits", Program{w({LD, SM(600), OUT, SM(300), LDI, SM(900), SET, SM(301), RST,
                                                 SM(302), OUT, M(1), END})}},
        {"word arithmetic", Program{w({LD, SM(0), ADD}), D(0), k(3), D(1), w({ADD}), k(-5), D(2), D(3), w({SUB}),
                                    D(4), D(5), D(6), w({MOV}), k(7), D(7), w({MOV}), D(8), D(7999), w({INC}), D(9),
                                    w({END})}},
        {"double word arithmetic",
         Program{w({LD, SM(0), 0x0039}), D(0), k32(70000), D(2), w({0x0039}), k(-5), D(4), D(6), w({0x003B}), D(8),
                 D(10), D(12), w({0x0029}), k32(-123456), D(14), w({0x0029}), D(16), D(7998), w({0x0041}), D(18),
                 w({0x0029}), D(20), D(7999), w({0x0029}), D(7999), D(22), w({0x0039}), D(24), k(1), SD(100),
                 w({LDI, SM(0), 0x0039}), D(0), D(2), D(26), w({0x0041}), D(28), w({END})}},
        {"gated off", Program{w({LDI, SM(0), ADD}), D(0), D(1), D(2), w({MOV}), D(3), D(4), w({INC}), D(5),
                              w({END})}},
        {"operands left to the run-time decode",
         Program{w({LD, SM(0), ADD}), D(0), k(1), SD(100), w({MOV}), k32(70000), D(10), w({MOV}), D(11), k(4),
                 w({INC}), op(OperandKind::IndexedWord, 20), w({ADD}), D(8000), k(1), D(12), w({MOV}), kn(4, 2, 0),
                 D(13), w({END})}},
        {"step section", Program{w({stepLoad(10), LD, X(0), SET, S(11), 0x01D0}), D(0), D(1),
                                 w({OUT, M(0), RET, LD, X(0), SET, M(1), END})}},
        {"master control", Program{w({LD, X(0), MC}), k(0), w({0x01D4}), D(0), D(1), w({OUT, M(0), MCR, 0, 0x01D0}),
                                   k(1), k(1), w({OUT, M(1), END})}},
    };
    for (const auto &c : cases)
        expectBothPathsAgree(c.first, c.second);

    // The 32-bit comparison contacts, also on the local window and with an
    // operand outside the image.
    for (quint16 page : {0x01D0, 0x01E0, 0x01F0}) {
        for (quint16 relation : {0x1, 0x3, 0x5, 0x9, 0xB, 0xD}) {
            const quint16 code = quint16(page | relation);
            expectBothPathsAgree("comparison " + std::to_string(code),
                                 Program{w({LD, X(0), code}), D(0), D(2), w({OUT, M(0), LD, X(1), code}), D(4),
                                         k32(-70000), w({OUT, M(1), LDI, X(1), code}), SD(510), k(3),
                                         w({OUT, M(2), LD, X(2), code}), k32(5), k32(5), w({OUT, M(3), LD, X(3), code}),
                                         D(7999), op(OperandKind::DataWord, 0xFFFE), w({OUT, M(4), END})});
        }
    }

    // Jumps, compare to bit, multiply and divide, also on the local window:
    // skips forwards, of zero and out of the program, gated off; zero
    // divisors, the quotients that overflow, destinations across a region
    // end, outside the image and under a write rule.
    host.protectedBits = {SM(300), SM(527)};
    host.protectedWords = {11072, 11072 + 100, 11072 + 101};
    expectBothPathsAgree("jumps on bits",
                         Program{w({LD, SM(0), JMP}), B(M(5)), k(2), w({OUT, Y(0), JMPN}), B(SM(510)), k(2),
                                 w({OUT, Y(1), JMP}), B(SM(0)), k(0), w({OUT, Y(2), LDI, SM(0), JMP}), B(SM(0)), k(2),
                                 w({OUT, Y(3), LD, SM(0), JMPN}), B(M(6)), k(-1000), w({JMP}), dbit(0, 3), k(2),
                                 w({OUT, Y(4), END})});
    for (quint16 code = 0x0400; code <= 0x040B; ++code) {
        const bool wide = code & 1;
        expectBothPathsAgree("compare to bit " + std::to_string(code),
                             Program{w({LD, X(0), code}), D(0), D(2), B(M(10)), w({LD, SM(0), code}), SD(510),
                                     wide ? k32(-70000) : k(-3), B(SM(520)), w({code}), k(5), k(5), B(SM(300)),
                                     w({code}), D(4), D(4), B(M(11)), w({code}), D(7999), k(1), B(Y(7)), w({code}),
                                     op(OperandKind::DataWord, 0xFFFE), k(1), B(M(12)), w({END})});
    }
    // The typed WORD comparisons into a bit compare without sign: negative words, a relocated word, one
    // past the image, a constant of 32 bits left to the decode, bits under a write rule and the gate off.
    for (quint16 code : {0x921D, 0x9220, 0x9223, 0x9226, 0x9229, 0x922C}) {
        expectBothPathsAgree("typed word comparison " + std::to_string(code),
                             Program{w({LD, X(0), code}), D(0), D(1), B(M(10)), w({LD, SM(0), code}), SD(510), k(-3),
                                     B(SM(520)), w({code}), k(-1), k(1), B(SM(300)), w({code}), k(5), k(5), B(M(11)),
                                     w({code}), D(7999), k(1), B(Y(7)), w({code}), op(OperandKind::DataWord, 0xFFFE),
                                     k(1), B(M(12)), w({code}), k32(70000), k(1), B(M(13)), w({code}), D(2), k(0),
                                     dbit(4, 3), w({LDI, SM(0), code}), D(0), D(1), B(M(14)), w({END})});
    }
    constexpr quint16 MUL = 0x003C, DMUL = 0x003D, DIV = 0x003E, DDIV = 0x003F;
    expectBothPathsAgree("multiply and divide",
                         Program{w({LD, SM(0), MUL}), D(0), k(3), D(2), w({DIV}), D(4), D(5), D(6), w({DIV}), D(7),
                                 k(0), D(8), w({DIV}), k(-32768), k(-1), D(9), w({MUL}), D(10), D(11), D(7999),
                                 w({MUL}), SD(510), k(2), SD(520), w({DIV}), SD(512), k(7), SD(100), w({DMUL}), D(20),
                                 k32(100000), D(22), w({DDIV}), D(26), k32(-7), SD(530), w({DDIV}),
                                 k32(std::numeric_limits<qint32>::min()), k(-1), D(30), w({DDIV}), D(32), k(0), D(34),
                                 w({DMUL}), D(36), D(38), SD(99), w({DMUL}), D(40), D(42), D(7997), w({MUL}),
                                 op(OperandKind::DataWord, 0xFFFE), k(1), D(44), w({DIV}), k(1), k(1),
                                 op(OperandKind::DataWord, 0xFFFE), w({LDI, SM(0), MUL}), D(0), D(1), D(46),
                                 w({DDIV}), D(0), D(2), D(48), w({LD, SM(0), MUL}), D(0), k(2), SD(kLastSd),
                                 w({DMUL}), D(0), k(2), SD(kLastSd - 2), w({DDIV}), D(0), k(2), SD(kLastSd),
                                 w({END})});
    constexpr quint16 LEA = CodeWord::Lea;
    expectBothPathsAgree("load address",
                         Program{w({LD, SM(0), LEA}), D(100), k(5), D(200), w({LEA}), D(100), SD(510), SD(512),
                                 w({LEA}), SD(100), D(0), D(7999), w({LEA}), D(0), k(-1), D(2), w({LEA}), D(0),
                                 D(7999), SD(kLastSd), w({LEA}), op(OperandKind::DataWord, 0xFFFE), k(1), D(4),
                                 w({LEA}), D(0), op(OperandKind::DataWord, 0xFFFE), D(6), w({LEA}), k(1), k(2), D(8),
                                 w({LEA}), D(0), k32(70000), D(10), w({LEA}), SD(520), k(0), D(14),
                                 w({LDI, SM(0), LEA}), D(0), k(1), D(12), w({END})});
    // ANYTO from INT and DINT; the other kinds are left to the run-time decode.
    constexpr quint16 ANYTO = CodeWord::AnyTo;
    constexpr int INT = IecKind::Int, DINT = IecKind::Dint, REAL = IecKind::Real;
    expectBothPathsAgree("integer conversions",
                         Program{w({LD, SM(0), ANYTO}), k(INT), k(REAL), D(0), D(2), w({ANYTO}), k(INT), k(DINT),
                                 SD(510), SD(512), w({ANYTO}), k(DINT), k(REAL), D(4), D(6), w({ANYTO}), k(DINT),
                                 k(INT), k32(70000), D(8), w({ANYTO}), k(INT), k(INT), k(-5), D(9), w({ANYTO}),
                                 k(DINT), k(DINT), D(10), D(7999), w({ANYTO}), k(DINT), k(REAL), D(12), SD(kLastSd),
                                 w({ANYTO}), k(INT), k(REAL), op(OperandKind::DataWord, 0xFFFE), D(14), w({ANYTO}),
                                 k(REAL), k(INT), D(16), D(18), w({ANYTO}), k(INT), k(IecKind::Bool), D(20),
                                 B(M(30)), w({ANYTO}), k(IecKind::Time), k(REAL), D(22), D(24),
                                 w({LDI, SM(0), ANYTO}), k(INT), k(DINT), D(0), D(26), w({END})});
    // The typed ADD and MUL of WORD and DWORD: two inputs, and three left to
    // the run-time decode.
    for (quint16 code : {0x9143, 0x9144, 0x9151, 0x9152}) {
        const bool dword = code == 0x9144 || code == 0x9152;
        expectBothPathsAgree("typed arithmetic " + std::to_string(code),
                             Program{w({LD, SM(0), code}), k(2), D(0), dword ? k32(70000) : k(3), D(2), w({code}), k(2),
                                     SD(510), D(6), SD(512), w({code}), k(2), k(-1), k(-1), D(8), w({code}), k(2),
                                     D(10), D(12), D(7999), w({code}), k(2), D(0), D(2), SD(kLastSd), w({code}), k(3),
                                     D(0), D(2), D(4), D(14), w({code}), k(2), op(OperandKind::DataWord, 0xFFFE), k(1),
                                     D(16), w({LDI, SM(0), code}), k(2), D(0), D(2), D(18), w({END})});
    }
    // REAL arithmetic on words: random images bring NaNs and infinities; a
    // zero divisor, constants, a destination across the region end or
    // outside the image, a write rule and the gate off.
    constexpr quint16 ADDR = 0x0101, SUBR = 0x0103, MULR = 0x0105, DIVR = 0x0107, DMOV = 0x0029;
    expectBothPathsAgree("real arithmetic",
                         Program{w({LD, SM(0), ADDR}), D(0), D(2), D(4), w({SUBR}), D(6), SD(510), D(8), w({MULR}),
                                 D(10), D(12), SD(520), w({DIVR}), D(14), D(16), D(18), w({DMOV}), k32(0), D(20),
                                 w({DIVR}), D(22), D(20), D(24), w({ADDR}), k(1), D(0), D(26), w({SUBR}), D(0),
                                 k32(70000), D(28), w({MULR}), D(0), D(2), D(7999), w({ADDR}), D(0), D(2),
                                 SD(kLastSd), w({DIVR}), op(OperandKind::DataWord, 0xFFFE), D(0), D(30), w({ADDR}),
                                 D(0), D(2), SD(100), w({LDI, SM(0), DIVR}), D(0), D(20), D(32), w({END})});
    // REAL moves and compares to bit: equal within the tolerance, NaN operands.
    constexpr quint16 MOVR = 0x00F1;
    expectBothPathsAgree("real moves", Program{w({LD, SM(0), MOVR}), D(0), D(2), w({MOVR}), SD(510), SD(520),
                                               w({MOVR}), D(4), SD(kLastSd), w({MOVR}), k32(1), D(6), w({MOVR}),
                                               D(8), SD(100), w({LDI, SM(0), MOVR}), D(0), D(10), w({END})});
    for (quint16 code = 0x0411; code <= 0x041B; code += 2) {
        expectBothPathsAgree("real compare to bit " + std::to_string(code),
                             Program{w({LD, SM(0), DMOV}), k32(0x3F800000), D(40), w({DMOV}), k32(0x3F800001),
                                     D(42), w({code}), D(40), D(42), B(M(10)), w({code}), D(0), D(2), B(M(11)),
                                     w({code}), SD(510), D(4), B(SM(520)), w({code}), D(6), D(6), B(SM(300)),
                                     w({code}), k32(1), D(8), B(M(12)), w({code}), D(10), D(12), B(Y(7)),
                                     w({LDI, SM(0), code}), D(40), D(40), B(M(13)), w({END})});
    }
    host.protectedBits.clear();
    host.protectedWords.clear();

    // The comparison contacts: every relation in its load, AND and OR forms.
    for (quint16 page : {0x01D0, 0x01E0, 0x01F0}) {
        for (quint16 relation : {0x0, 0x2, 0x4, 0x8, 0xA, 0xC}) {
            const quint16 code = quint16(page | relation);
            expectBothPathsAgree("comparison " + std::to_string(code),
                                 Program{w({LD, X(0), code}), D(0), D(1), w({OUT, M(0), LD, X(1), code}), D(2), k(-3),
                                         w({OUT, M(1), LDI, X(1), code}), D(3), D(3), w({OUT, M(2), LD, X(2), code}),
                                         k(5), k(5), w({OUT, M(3), END})});
        }
    }
}

// The word shapes on variables of the current unit: the kinds read and
// written as they are, and those only the decode can judge (a narrower
// variable, another size class, a BOOL, a number beyond the unit's list,
// no unit at all); inside a block's local window too.
TEST_F(Predecoded, VariableOperandsLeaveWhatTheRuntimeDecodeLeaves)
{
    enum { Int, Word, Dint, Real, Byte, Dword, Bool, Uint, Missing = 40 };
    unit = addBlockInstance(*ctx, 1,
                            {{IecKind::Int, 3}, {IecKind::Word, 3}, {IecKind::Dint, 3}, {IecKind::Real, 3},
                             {IecKind::Byte, 3}, {IecKind::Dword, 3}, {IecKind::Bool, 3}, {IecKind::Uint, 3}});
    ASSERT_NE(instantiateOnFirstUse(ctx->pouNodes.last()), nullptr);
    const auto var = [](int n) { return op(OperandKind::PouVariable, quint16(n)); };
    constexpr quint16 ADD = 0x0038, SUB = 0x003A, MOV = 0x0028, ADDR = 0x0101, SUBR = 0x0103, MULR = 0x0105,
                      DIVR = 0x0107, ADD_WORD = 0x9143, ADD_DWORD = 0x9144, MUL_WORD = 0x9151,
                      MUL_DWORD = 0x9152, GT_BIT = 0x0402, GT_BIT_D = 0x0403, LT_BIT = 0x0400, GE_WORD = 0x9220;
    const std::vector<std::pair<std::string, Program>> cases = {
        {"word add, subtract, move",
         Program{w({LD, SM(0), ADD}), var(Int), k(1), var(Int), w({SUB}), var(Word), var(Uint), SD(100), w({MOV}),
                 var(Int), var(Word), w({MOV}), SD(510), var(Uint), w({ADD}), D(0), SD(512), D(1), w({MOV}), k(5),
                 var(Byte), w({MOV}), var(Real), D(2), w({ADD}), var(Bool), k(1), D(3), w({MOV}), var(Missing),
                 D(4), w({SUB}), k(1), var(Dint), var(Int), w({LDI, SM(0), ADD}), var(Int), k(1), var(Int),
                 w({END})}},
        {"typed add and multiply",
         Program{w({LD, SM(0), ADD_WORD}), k(2), var(Int), var(Word), var(Int), w({MUL_WORD}), k(2), var(Uint),
                 k(3), D(0), w({ADD_DWORD}), k(2), var(Dint), var(Dword), var(Dint), w({MUL_DWORD}), k(2),
                 var(Dword), SD(510), SD(520), w({MUL_DWORD}), k(2), var(Dint), var(Real), D(2), w({ADD_WORD}),
                 k(2), var(Byte), k(1), D(4), w({ADD_WORD}), k(2), D(6), var(Missing), var(Int), w({ADD_WORD}),
                 k(2), k(1), k(1), var(Dint), w({END})}},
        {"compare to bit",
         Program{w({LD, SM(0), GT_BIT}), var(Int), k(10), B(M(5)), w({GT_BIT_D}), var(Dint), var(Dword), B(M(6)),
                 w({LT_BIT}), var(Byte), k(1), B(M(7)), w({GT_BIT}), var(Real), var(Word), B(M(8)), w({LT_BIT}),
                 k(0), var(Missing), B(SM(520)), w({GT_BIT_D}), var(Int), k(1), B(M(9)), w({GE_WORD}), var(Int), k(10),
                 B(SM(500)), w({GE_WORD}), var(Uint), var(Word), B(M(10)), w({GE_WORD}), var(Byte), k(1), B(M(11)),
                 w({GE_WORD}), k(1), var(Byte), B(M(12)), w({GE_WORD}), var(Dint), k(0), B(M(13)), w({GE_WORD}),
                 var(Missing), k(0), B(M(14)), w({END})}},
        {"real arithmetic",
         Program{w({LD, SM(0), ADDR}), var(Real), var(Real), var(Real), w({SUBR}), var(Real), D(0), D(2),
                 w({MULR}), D(4), var(Real), var(Real), w({DIVR}), var(Real), D(6), var(Real), w({ADDR}),
                 var(Dint), var(Real), D(8), w({SUBR}), var(Real), var(Int), D(10), w({MULR}), var(Missing),
                 var(Real), D(12), w({DIVR}), var(Real), var(Real), SD(kLastSd), w({0x00F1}), var(Real), var(Real),
                 w({0x00F1}), var(Dword), D(14), w({0x0413}), var(Real), D(0), B(M(3)), w({0x041B}), var(Int),
                 var(Real), B(M(4)), w({END})}},
    };
    for (int pou : {1, 0}) {
        ctx->currentPou = pou;
        ctx->pous[1] = ctx->pouNodes.last();
        for (const auto &c : cases)
            expectBothPathsAgree(c.first + ", unit " + std::to_string(pou), c.second);
    }
    ctx->currentPou = 0;
    unit = nullptr;
}

// The same shapes through D/SD pairs used as pointers: to a word, to the
// upper byte of one, to the last word of instance memory (a pair there too)
// and across its end, beyond it, to a word under a write rule, and pointers
// left random; a pair on the local window and one across the image's end.
TEST_F(Predecoded, PointerOperandsLeaveWhatTheRuntimeDecodeLeaves)
{
    const auto ptr = [](const Words &pair) { return op(OperandKind::WordPointer, operandValue(pair[0], pair[1])); };
    const auto bitOf = [](const Words &word) {
        return qint32((Device::kDataBytes + operandValue(word[0], word[1])) * 8);
    };
    constexpr qint32 kEnd = Device::kInstanceMemorySize * 8;
    constexpr quint16 ADD = 0x0038, MOV = 0x0028, DMOV = 0x0029, ADDR = 0x0101, ADD_WORD = 0x9143,
                      ADD_DWORD = 0x9144, GT_BIT = 0x0402, GT_BIT_D = 0x0403;
    host.protectedWords = {11072 + 100};
    expectBothPathsAgree(
        "pointers",
        Program{w({LD, SM(0), DMOV}), k32(bitOf(D(100))), D(50), w({DMOV}), k32(bitOf(D(100)) + 8), D(52),
                w({DMOV}), k32(kEnd - 16), D(54), w({DMOV}), k32(kEnd - 8), D(56), w({DMOV}), k32(kEnd), D(58),
                w({DMOV}), k32(bitOf(SD(100))), D(60), w({DMOV}), k32(bitOf(D(200))), SD(520), w({ADD_WORD}), k(2),
                D(0), k(1), ptr(D(50)), w({ADD_WORD}), k(2), ptr(D(52)), k(1), ptr(D(52)), w({ADD}), ptr(D(54)),
                k(1), D(6), w({MOV}), k(7), ptr(D(54)), w({MOV}), k(7), ptr(D(56)), w({MOV}), ptr(D(58)), D(1),
                w({MOV}), D(2), ptr(D(60)), w({ADD_DWORD}), k(2), ptr(D(50)), ptr(D(52)), ptr(D(54)), w({ADD_DWORD}), k(2),
                ptr(D(50)), k(1), ptr(D(52)), w({ADDR}), ptr(D(50)), ptr(D(52)), D(4), w({0x00F1}), ptr(D(52)),
                ptr(D(50)), w({0x0411}), ptr(D(50)), ptr(D(52)), B(M(5)), w({0x9220}), ptr(D(52)), ptr(D(56)),
                B(M(6)), w({0x9220}), ptr(D(58)), k(0), B(M(7)), w({GT_BIT}), ptr(D(50)),
                k(0), B(M(3)), w({GT_BIT_D}), ptr(D(54)), k(0), B(M(4)), w({MOV}), ptr(D(62)), D(5), w({MOV}),
                k(3), ptr(SD(520)), w({ADD}), ptr(D(64)), ptr(D(66)), ptr(D(68)), w({MOV}), ptr(SD(kLastSd)), D(7),
                w({END})});
    host.protectedWords.clear();
}

// Every table instruction, run through its pre-resolved entry, does what the
// run-time decode of the same word does.
TEST_F(Predecoded, EveryTableInstructionRunsAsDecoded)
{
    const OpcodeTable &table = OpcodeTable::instance();
    std::vector<quint16> codes;
    for (int i = 0; i < table.size(); ++i) {
        const OpcodeEntry &e = table.at(i);
        // A random number differs from run to run on either path.
        if (e.handler && !(e.traits.name && std::string(e.traits.name) == "RandomWord"))
            codes.push_back(e.opcode);
    }
    for (int w = 0; w < 256; ++w) {
        if (table.compact(quint16(w)).handler)
            codes.push_back(quint16(w));
    }
    ASSERT_GT(codes.size(), 400u);
    for (quint16 code : codes) {
        expectBothPathsAgree("code " + std::to_string(code),
                             Program{w({LD, SM(0), code}), D(1), D(2), D(3), D(4), D(5), D(6), w({END, END, END})});
    }
}

// A new program in the same buffer is decoded again: nothing of the shapes
// of the old one runs.
TEST_F(Predecoded, NewProgramReplacesTheOldShapes)
{
    setBit(SM(0), true);
    load(Program{w({LD, SM(0), ADD}), D(0), k(3), D(1), w({END})});
    scan();
    EXPECT_EQ(d(1), 3);
    load(Program{w({LD, SM(0), MOV}), k(9), D(2), w({OUT, Y(0), END})});
    setD(1, 0);
    scan();
    EXPECT_EQ(d(1), 0);
    EXPECT_EQ(d(2), 9);
    EXPECT_TRUE(bit(Y(0)));
    expectNoError();
}

// A scan asked while the PLC is not running ends after its first step, on
// the pre-decoded path as on the run-time decode.
TEST_F(Predecoded, AScanWhileNotRunningEndsAfterItsFirstStep)
{
    for (bool predecode : {false, true}) {
        ctx->predecode = predecode;
        load(Program{w({LD, SM(0), OUT, Y(0), OUT, Y(1), END})});
        setBit(SM(0), true);
        setBit(Y(0), false);
        setBit(Y(1), false);
        ctx->state = PlcPause;
        vmRunScan(*ctx, ctx->programBegin);
        EXPECT_FALSE(bit(Y(0))) << "predecode " << predecode;
        EXPECT_FALSE(bit(Y(1))) << "predecode " << predecode;
        EXPECT_EQ(ctx->codePointer, ctx->programBegin + 2) << "predecode " << predecode;
    }
    expectNoError();
}

} // namespace
