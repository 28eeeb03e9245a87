#include "ProgramRun.h"

#include <vm/core/OpcodeTable.h>
#include <vm/program/InstanceMemory.h>

#include <algorithm>
#include <vector>

#include <firmware/HardwareServices.h>
#include <firmware/ModuleImage.h>

using namespace Asm;

namespace {

class Control : public ProgramRun
{};

constexpr quint16 JMP = CodeWord::Jmp, JMPN = CodeWord::Jmpn, ALT = 0x0094, ALTP = 0x1094, ADD8 = 0x1200, SUB8 = 0x1202,
                  ADR = CodeWord::Adr, LEA = CodeWord::Lea, PCOPY = 0x1212, HOOKIN = 0x0272, HOOKOUT = 0x0270, REF = 0x0074,
                  REFF = 0x0076, MOV = 0x0028;

TEST_F(Control, SkipsForwardWhenTheBitMatches)
{
    // JMP M0 +5 jumps over the MOV of 5 words; JMPN M0 continues.
    for (bool on : {false, true}) {
        setBit(M(0), on);
        setD(0, 0);
        setD(1, 0);
        run(Program{w({LD, SM(0), JMP}), B(M(0)), k(5), w({MOV}), k(1), D(0), w({JMPN}), B(M(0)), k(5), w({MOV}),
                    k(2), D(1), w({END})});
        EXPECT_EQ(d(0), on ? 0 : 1);
        EXPECT_EQ(d(1), on ? 2 : 0);
        expectNoError();
    }
}

TEST_F(Control, SkipsBackwardAndRefusesTargetsOutsideTheProgram)
{
    // [0] LD SM0, [2] ADD D0 K1 D0, [9] ALT M0, [12] JMP M0 -15, [17] END:
    // the jump counts from its end back to the ADD, so two passes per scan.
    setD(0, 0);
    run(Program{w({LD, SM(0), 0x0038}), D(0), k(1), D(0), w({ALT}), B(M(0)), w({JMP}), B(M(0)), k(-15), w({END})});
    EXPECT_EQ(d(0), 2);
    EXPECT_FALSE(bit(M(0)));
    expectNoError();
    setBit(M(0), true);
    run(Program{w({LD, SM(0), JMP}), B(M(0)), k(-100), w({END})});
    expectOperandError();
}

TEST_F(Control, AlternateBitAndItsPulseForm)
{
    load(Program{w({LD, SM(0), ALT}), B(M(0)), w({LD, SM(0), ALTP}), B(M(1)), w({END})});
    setBit(SM(0), true);
    scan();
    EXPECT_TRUE(bit(M(0)));
    EXPECT_TRUE(bit(M(1)));
    scan();
    EXPECT_FALSE(bit(M(0)));
    EXPECT_TRUE(bit(M(1))) << "the pulse form toggles once per rising edge";
}

TEST_F(Control, EightfoldArithmetic)
{
    run(Program{w({LD, SM(0), ADD8}), k32(100), k32(3), D(0), w({SUB8}), k32(0), k32(1), D(2), w({END})});
    EXPECT_EQ(d32(0), 124);
    EXPECT_EQ(d32(2), -8);
    expectNoError();
}

TEST_F(Control, AddressesAndPointerCopies)
{
    run(Program{w({LD, SM(0), ADR}), D(0), D(100), w({ADR}), D(1), D(102), w({ADR}), B(M(5)), D(104),
                w({LEA}), D(0), k(32), D(106), w({END})});
    EXPECT_EQ(d32(100), 49152);
    EXPECT_EQ(d32(102), 49168);
    EXPECT_EQ(d32(104), 4352 + 5) << "a relay's address counts its place in its word";
    EXPECT_EQ(d32(106), 49184);
    expectNoError();
    run(Program{w({LEA}), D(0), k(0), B(M(0)), w({END})});
    expectOperandError();

    setD(10, 0x2211);
    setD(11, 0x4433);
    setD(20, 0xFFFF);
    setD(21, 0xFFFF);
    setD32(200, 49152 + 10 * 16);
    setD32(202, 49152 + 20 * 16);
    run(Program{w({LD, SM(0), PCOPY}), D(200), D(202), k(3), w({END})});
    EXPECT_EQ(d(20), 0x2211);
    EXPECT_EQ(d(21), 0xFF33);
    run(Program{w({LD, SM(0), PCOPY}), D(200), D(202), k(-1), w({END})});
    expectOperandError();
    setD32(200, 0xFFFFFFF0u);
    run(Program{w({LD, SM(0), PCOPY}), D(200), D(202), k(2), w({END})});
    expectOperandError();
    // 0 is the pointer nothing has set: it is copied from and to nowhere.
    for (const int nothing : {200, 202}) {
        setD32(200, 49152 + 10 * 16);
        setD32(202, 49152 + 20 * 16);
        setD32(nothing, 0);
        run(Program{w({LD, SM(0), PCOPY}), D(200), D(202), k(2), w({END})});
        expectOperandError();
    }
    EXPECT_EQ(d(20), 0x2211);

    setD32(0, -1);
    run(Program{w({LD, SM(0), HOOKOUT}), k(1), k32(5), w({HOOKIN}), D(0), w({END})});
    EXPECT_EQ(d32(0), 0);
    expectNoError();
}

// An array of 11 INT in the variable area, and the value behind it: LEA reaches each element and
// no bit past the array (its pointer then points nowhere, and a write through it is refused);
// through a pointer LEA let through, a word write lands on the last element, while a double word
// that would run past the array's end is refused by the bounded write. Neither the array's last
// element nor any byte behind the array changes.
TEST_F(Control, AddressesInTheVariableAreaStayInsideTheirValue)
{
    constexpr quint16 DMOV = 0x0029;
    auto *array = static_cast<quint8 *>(heapAlloc(22));
    auto *next = static_cast<quint8 *>(heapAlloc(22));
    ASSERT_TRUE(array && next);
    const quint8 *begin = nullptr;
    const quint8 *end = nullptr;
    ASSERT_TRUE(heapValueBounds(array, &begin, &end));
    ASSERT_EQ(end - begin, 22);
    const quint8 *memoryEnd = vmImage() + plcMemorySize();
    const std::vector<quint8> behindBefore(end, memoryEnd);
    const quint32 arrayBit = quint32(plcBitAddressOf(array));
    const Words pointer = op(OperandKind::WordPointer, 2 * 110);  // *D110
    auto lea = [&](qint16 offsetBits) {
        setD32(100, qint32(arrayBit));
        setD32(110, 0);
        run(Program{w({LD, SM(0), LEA}), op(OperandKind::WordPointer, 2 * 100), k(0), D(120), w({LEA}),
                    op(OperandKind::WordPointer, 2 * 100), k(offsetBits), D(110), w({END})});
    };
    for (const qint16 inside : {0, 16, 80, 160}) {
        SCOPED_TRACE(inside);
        lea(inside);
        expectNoError();
        EXPECT_EQ(quint32(d32(110)), arrayBit + quint32(inside));
    }
    for (const qint16 outside : {176, 177, 240, 32767}) {
        SCOPED_TRACE(outside);
        lea(outside);
        expectOperandError();
        EXPECT_EQ(quint32(d32(110)), 0xFFFFFFFFu);
        run(Program{w({LD, SM(0), MOV}), k(0x1234), pointer, w({END})});
        expectOperandError();
    }

    lea(160);
    run(Program{w({LD, SM(0), MOV}), k(0x0BCD), pointer, w({END})});
    expectNoError();
    EXPECT_EQ(array[20] | array[21] << 8, 0x0BCD);
    run(Program{w({LD, SM(0), DMOV}), k32(0x12345678), pointer, w({END})});
    expectOperandError();
    EXPECT_EQ(array[20] | array[21] << 8, 0x0BCD);
    EXPECT_TRUE(std::equal(behindBefore.begin(), behindBefore.end(), end));
    heapFree(next);
    heapFree(array);
}

// ADR takes the location of a value of one or two bytes at the end of its value in the variable
// area: its last word, and its last byte alone (a SINT, USINT or BOOL element in the upper byte of
// the value's last word), its pointer value, no operation error.
TEST_F(Control, AddressOfTheLastWordOrByteOfAValue)
{
    auto *value = static_cast<quint8 *>(heapAlloc(6));
    ASSERT_TRUE(value);
    const quint32 valueBit = quint32(plcBitAddressOf(value));
    for (const quint32 bit : {valueBit + 32, valueBit + 40}) {
        SCOPED_TRACE(bit - valueBit);
        setD32(100, qint32(bit));
        run(Program{w({LD, SM(0), ADR}), op(OperandKind::WordPointer, 2 * 100), D(120), w({END})});
        expectNoError();
        EXPECT_EQ(quint32(d32(120)), bit);
    }
    heapFree(value);
}

// A value of ten one-byte elements ends on an odd byte: writes of one byte reach that last byte
// (a typed move and add, a conversion into a one-byte kind, a comparison into a BOOL there),
// while a word or a conversion into a word written at it would run past the value and is refused.
TEST_F(Control, OneByteWritesReachTheLastByteOfAValue)
{
    constexpr quint16 MOVE_BYTE = 0x9210, ADD_BYTE = 0x9142, GT_BYTE = 0x921C, ANYTO = CodeWord::AnyTo;
    auto *array = static_cast<quint8 *>(heapAlloc(10));
    auto *next = static_cast<quint8 *>(heapAlloc(10));
    ASSERT_TRUE(array && next);
    const quint8 *begin = nullptr;
    const quint8 *end = nullptr;
    ASSERT_TRUE(heapValueBounds(array, &begin, &end));
    ASSERT_EQ(end - begin, 10);
    std::fill(next, next + 10, quint8(0x5A));
    const quint32 arrayBit = quint32(plcBitAddressOf(array));
    const Words last = op(OperandKind::WordPointer, 2 * 110);  // *D110
    auto at = [&](quint32 bit) { setD32(110, qint32(arrayBit + bit)); };

    at(72);
    run(Program{w({LD, SM(0), MOVE_BYTE}), k(0x77), last, w({END})});
    expectNoError();
    EXPECT_EQ(array[9], 0x77);
    run(Program{w({LD, SM(0), ADD_BYTE}), k(2), last, k(0x11), last, w({END})});
    expectNoError();
    EXPECT_EQ(array[9], 0x88);
    run(Program{w({LD, SM(0), ANYTO}), k(IecKind::Int), k(IecKind::Usint), k(300), last, w({END})});
    expectNoError();
    EXPECT_EQ(array[9], 300 & 0xFF);
    // A BOOL in the last byte: the word's upper byte, bit 8 and up.
    at(72 + 7);
    run(Program{w({LD, SM(0), GT_BYTE}), k(2), k(1), last, w({END})});
    expectNoError();
    EXPECT_EQ(array[9], (300 & 0xFF) | 0x80);

    at(72);
    array[9] = 0x42;
    run(Program{w({LD, SM(0), MOV}), k(0x1234), last, w({END})});
    expectOperandError();
    run(Program{w({LD, SM(0), ANYTO}), k(IecKind::Int), k(IecKind::Int), k(0x1234), last, w({END})});
    expectOperandError();
    EXPECT_EQ(array[9], 0x42);
    EXPECT_TRUE(std::all_of(next, next + 10, [](quint8 b) { return b == 0x5A; }));
    heapFree(next);
    heapFree(array);
}

TEST_F(Control, RefreshesTheModuleImagesMidScan)
{
    quint16 input[1] = {0x00A5};
    quint16 output[1] = {0};
    ASSERT_NE(registerModuleImage(ctx.get(), "D300", ModuleImage::Words, ModuleImage::Input, 1, input, 0), nullptr);
    ASSERT_NE(registerModuleImage(ctx.get(), "D301", ModuleImage::Words, ModuleImage::Output, 1, output, 0),
              nullptr);
    setD(301, 0x5A5A);
    run(Program{w({LD, SM(0), REF}), B(X(0)), w({REF}), B(Y(0)), w({END})});
    EXPECT_EQ(d(300), 0x00A5);
    EXPECT_EQ(output[0], 0x5A5A);
    expectNoError();
    input[0] = 7;
    run(Program{w({LD, SM(0), REFF}), k(60), w({END})});
    EXPECT_EQ(d(300), 7);
    for (qint16 n : {qint16(61), qint16(-1)}) {
        run(Program{w({LD, SM(0), REFF}), k(n), w({END})});
        expectOperandError();
    }
    run(Program{w({LD, SM(0), REF}), B(M(0)), w({END})});
    expectOperandError();
    releaseModuleImages(*ctx);
}

} // namespace

namespace {

TEST(InstructionSet, EveryOpcodeHasAHandler)
{
    // END and FEND end the scan inside the interpreter loop itself.
    const OpcodeTable &t = OpcodeTable::instance();
    for (int i = 0; i < t.size(); ++i) {
        const OpcodeEntry &e = t.at(i);
        if (e.opcode == 0x000F || e.opcode == 0x001C || OpcodeTable::isCompactCode(e.opcode))
            continue;
        EXPECT_NE(e.handler, nullptr) << std::hex << e.opcode;
    }
    EXPECT_TRUE(t.unlistedBindings().isEmpty());
}

} // namespace
