/*
 * Checks the interpreter's core routines mostly one at a time: device addressing, operand
 * decoding, the window of local devices, guarded stores and error reports. Many tests load a tiny
 * program, place the code pointer by hand and call one routine on the fixture's context; a few run
 * whole scans. The device image is one block of bytes, so many expected values are offsets into
 * it. Reported errors gather in the host's list, so tests that assert on a second error clear the
 * list in between.
 */
#include "VmFixture.h"

#include <vm/core/OpcodeTable.h>
#include <vm/core/VariableOperands.h>

using namespace Asm;

namespace {

class Core : public VmFixture
{
protected:
    // Decodes one operand given as code words.
    bool decode(const Words &words, OperandSlot &slot)
    {
        // The closing END gives the loaded program a proper end after the operand. The operand's
        // words come first, so the code pointer has to stand at the program's beginning when the
        // decoder reads them.
        load(Program{words, w({END})});
        ctx->codePointer = ctx->programBegin;
        return vmDecodeOperands(*ctx, &slot, 1);
    }
};

TEST_F(Core, BitAddressesLandInTheirBytes)
{
    // Octal 10 is input 8, so its bit address is 1024 + 8 = 1032. That is bit 0 of byte 1032 / 8 =
    // 129, which therefore reads 1.
    plcBitSet(X(oct(10)));
    EXPECT_EQ(X(oct(10)), 1032);
    EXPECT_EQ(plcReadU8(129), 1);
    plcBitSet(Device::SM_Running);
    EXPECT_EQ(plcReadU8(1544), 1);
}

TEST_F(Core, TimerAccessorsStayInsideTheirArea)
{
    // Each timer value takes four bytes, so timer 255 fills bytes 4092 to 4095 and a value for
    // timer 256 would land at 4096. The setter must drop that index, the getter returns 0 for it,
    // and the bit lookups answer 256 for an index on either side of the range.
    plcSetTimerValue(255, -7);
    EXPECT_EQ(plcReadU32(4092), quint32(-7));
    EXPECT_EQ(plcTimerValue(256), 0);
    plcSetTimerValue(256, 99);
    EXPECT_EQ(plcReadU32(4096), 0u);
    EXPECT_EQ(plcTimerBit(256), 256);
    EXPECT_EQ(plcCounterBit(-1), 256);
}

TEST_F(Core, RisingEdgeIsReportedOncePerChange)
{
    load(w({NOP, NOP, END}));
    // The edge memory belongs to a code position, so the pointer selects which remembered state is
    // compared. A call with the accumulator off reports nothing but arms the position for the next
    // rise.
    ctx->codePointer = ctx->programBegin + 1;
    ctx->accumulator = 1;
    EXPECT_TRUE(vmRisingEdge(*ctx));
    EXPECT_FALSE(vmRisingEdge(*ctx));
    ctx->accumulator = 0;
    EXPECT_TRUE(!vmRisingEdge(*ctx));
    ctx->accumulator = 1;
    EXPECT_TRUE(vmRisingEdge(*ctx));
    // Another position keeps its own bit.
    ctx->codePointer = ctx->programBegin + 2;
    EXPECT_TRUE(vmRisingEdge(*ctx));
    EXPECT_FALSE(vmFallingEdge(*ctx));
    ctx->accumulator = 0;
    EXPECT_TRUE(vmFallingEdge(*ctx));
}

TEST(OpcodeTableTest, ListsTheWholeInstructionSetOnce)
{
    const OpcodeTable &t = OpcodeTable::instance();
    ASSERT_EQ(t.size(), 660);
    // Strictly rising opcodes prove both that the table is sorted and that no code appears twice.
    for (int i = 1; i < t.size(); ++i)
        ASSERT_LT(t.at(i - 1).opcode, t.at(i).opcode);
    EXPECT_EQ(t.at(659).opcode, 0xF7FF);
    EXPECT_TRUE(t.unlistedBindings().isEmpty()) << "a family binds a code outside the list";
    EXPECT_EQ(opcodeLookup(0), nullptr);
    EXPECT_EQ(opcodeLookup(0x0011), nullptr);
    ASSERT_NE(opcodeLookup(0x000D), nullptr);
    // A listed opcode may have no handler, so a successful lookup doesn't yet mean that the
    // instruction can be executed.
    EXPECT_EQ(opcodeLookup(0x000F)->handler, nullptr);
    // The last opcode is 0xF7FF, so no entry has the high byte 0xF8 and the result is the table
    // size, one past the last index.
    EXPECT_EQ(t.firstOfHighByte(0xF8), 660);
}

struct DecodeCase
{
    const char *name;
    Words words;
    int type;
    quint32 expected;
};

// Joins the decode helper of Core with the case table, so that each case runs on its own fixture.
class DecodeValue : public Core, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DecodeValue, CopiesTheOperandValue)
{
    const DecodeCase &c = GetParam();
    setD(100, 0x1234);
    plcWriteU32(Device::dOffset(200), 100000);
    // Index registers count in elements of the operand, here words. Offset 196 is D98 and Z0 = 2
    // leads to D100; offset 202 is D101 and V0 = -1 leads back to D100.
    plcWriteU16(Device::sdOffset(Device::SD_Z0), 2);    // Z0 = 2
    plcWriteU16(Device::sdOffset(Device::SD_V0), 0xFFFF);  // V0 = -1
    // M3 to M10 are eight set bits that straddle a byte border. K2M3 reads all of them as 0xFF,
    // and K1M3 reads the first four as 0xF.
    for (int i = 3; i <= 10; ++i)
        plcBitSet(M(i));
    plcSetCounterValue(3, -5);
    quint32 out = 0xDEADBEEF;
    // A 16-bit kind may write only the low half of the target. For D100 the result is 0xDEAD1234,
    // while a 32-bit kind replaces the whole marker, hence the mask of 0.
    const quint32 keep = c.type == IecKind::Word || c.type == IecKind::Int ? 0xDEAD0000 : 0;
    OperandSlot slot = OperandSlot::valueOf(c.type, &out);
    ASSERT_TRUE(decode(c.words, slot));
    EXPECT_EQ(out, c.expected | keep);
    expectNoError();
}

// The expected values also fix the conversions: K-1 is sign-extended into a DINT, K3 becomes the
// bits of 3.0, and halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, which is 0xFFFD
// as a word.
INSTANTIATE_TEST_SUITE_P(Operands, DecodeValue, ::testing::Values(
    DecodeCase{"d100", D(100), IecKind::Word, 0x1234},
    DecodeCase{"k_minus1_into_dint", k(-1), IecKind::Dint, 0xFFFFFFFF},
    DecodeCase{"k32", k32(100000), IecKind::Dint, 100000},
    DecodeCase{"k_into_real", k(3), IecKind::Real, 0x40400000},
    DecodeCase{"real_2_5_into_int_rounds_away", real(2.5f), IecKind::Int, 3},
    DecodeCase{"real_minus_2_5_into_int", real(-2.5f), IecKind::Int, 0xFFFD},
    DecodeCase{"k2m3", kn(2, 2, 3), IecKind::Word, 0xFF},
    DecodeCase{"k1m3", kn(1, 2, 3), IecKind::Word, 0xF},
    DecodeCase{"d200_dword", D(200), IecKind::Dword, 100000},
    DecodeCase{"indexed_d98_z0", op(0x9100, 196), IecKind::Word, 0x1234},
    DecodeCase{"indexed_d101_v0", op(0x9101, 202), IecKind::Word, 0x1234},
    DecodeCase{"counter_value", cv(3), IecKind::Dint, quint32(-5)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Core, PointerModesHandOutAddressesAndGroups)
{
    OperandSlot slot = OperandSlot::locationOf(IecKind::Dword);
    ASSERT_TRUE(decode(kn(8, 0, 0), slot));
    // The high nibble of bitInfo is the number of four-bit groups and the low nibble the first bit
    // within the byte. K8X0 is eight groups from bit 0, hence 0x80, and a store through it covers
    // 32 bits.
    EXPECT_EQ(slot.bitInfo, 0x80);
    ASSERT_TRUE(vmStoreWord32(*ctx, slot.value, 0xA5A5A5A5u, slot.bitInfo));
    EXPECT_EQ(plcReadU32(Device::kInputBytes), 0xA5A5A5A5u);

    slot = OperandSlot::locationOf(IecKind::Word);
    ASSERT_TRUE(decode(SD(0), slot));
    EXPECT_EQ(slot.address() - vmImage(), Device::kSystemWordBytes);
}

TEST_F(Core, ZeroConstantAsOptionalPointerIsANullArgument)
{
    // Decoding returns false for both constants, so the return value alone doesn't tell an omitted
    // argument from a mistake. Only K5 also reports an error.
    OperandSlot slot = OperandSlot::locationOf(IecKind::Pointer);
    EXPECT_FALSE(decode(k(0), slot));
    expectNoError();
    slot = OperandSlot::locationOf(IecKind::Pointer);
    EXPECT_FALSE(decode(k(5), slot));
    expectOperandError();
}

TEST_F(Core, OffsetsBeyondTheImageAreOperandErrors)
{
    quint32 out = 0;
    OperandSlot slot = OperandSlot::valueOf(IecKind::Word, &out);
    EXPECT_FALSE(decode(op(0x8686, 0xFFF0), slot));  // 6144 + 65520 lies past the image
    expectOperandError();
    host.errors.clear();
    slot = OperandSlot::valueOf(IecKind::Dword, &out);
    EXPECT_FALSE(decode(SD(2239), slot));  // the second word would lie past the image
    EXPECT_EQ(host.errors.size(), 1u);
}

TEST_F(Core, LocalWindowRelocatesInsideItsRange)
{
    // With a base of 20, SD510 moves to SD530. SD499 and SD800 lie outside the relocated range and
    // must keep their own offsets.
    ctx->localWindow.wordBase = 20;
    auto at = [&](int sdNumber) { return vmRelocateWord(*ctx, quint16(Device::sdOffset(sdNumber))); };
    EXPECT_EQ(at(510), Device::sdOffset(530));
    EXPECT_EQ(at(499), Device::sdOffset(499));
    EXPECT_EQ(at(800), Device::sdOffset(800));
}

TEST_F(Core, LocalFramesSaveAndRestoreTheWindow)
{
    load(w({END}));
    plcWriteU16(Device::sdOffset(500), 11);
    plcWriteU16(Device::sdOffset(501), 12);
    plcBitSet(Device::sm(501));
    // The new bases follow from the arguments: 502 - 500 + 4 = 6 for words and 503 - 500 + 2 = 5
    // for bits. The push also saves the contents of local devices, which is why the direct writes
    // below are undone by the pop.
    ASSERT_TRUE(vmPushLocals(*ctx, 502, 503, 4, 2));
    EXPECT_EQ(ctx->localWindow.wordBase, 6);
    EXPECT_EQ(ctx->localWindow.bitBase, 5);
    plcWriteU16(Device::sdOffset(500), 99);
    plcBitReset(Device::sm(501));
    vmPopLocals(*ctx);
    EXPECT_EQ(plcReadU16(Device::sdOffset(500)), 11);
    EXPECT_TRUE(plcBitTest(Device::sm(501)));
    EXPECT_EQ(ctx->localWindow.wordBase, 0);
    expectNoError();
}

TEST_F(Core, SixtyFifthFrameIsANestingError)
{
    load(w({END}));
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(vmPushLocals(*ctx, 500, 500, 0, 0)) << i;
    EXPECT_FALSE(vmPushLocals(*ctx, 500, 500, 0, 0));
    expectOperandError(VmError::NestingOverflow);
    host.errors.clear();
    // A reset discards all 64 frames, so the pop after it finds none and reports the same nesting
    // error as a push too many.
    vmResetLocals(*ctx);
    vmPopLocals(*ctx);
    expectOperandError(VmError::NestingOverflow);
}

TEST_F(Core, DestinationCheckFollowsTheRegions)
{
    load(w({END}));
    quint8 *image = vmImage();
    // A last argument of 1 asks for two words. D and SD adjoin and count as one region here, so a
    // double word may cross from D7999 into SD0, whereas one that crosses the end of the timer and
    // counter region is refused. A null destination is refused without a report.
    EXPECT_TRUE(vmCheckDestination(*ctx, image + Device::dOffset(7999), 1));  // second word is SD0
    EXPECT_TRUE(vmCheckDestination(*ctx, image + Device::kCounterValueBytes + 4 * 255, 1));
    expectNoError();
    EXPECT_FALSE(vmCheckDestination(*ctx, image + Device::kTimerCounterRegionEnd - 2, 1));
    expectOperandError();
    host.errors.clear();
    EXPECT_FALSE(vmCheckDestination(*ctx, nullptr, 0));
    expectNoError();
}

TEST_F(Core, ProtectedSystemDevicesAreSkippedSilently)
{
    // Protected words are listed by word number, not byte offset: SD0 is word 11072, so this entry
    // is SD67. Bits are listed by bit address.
    host.protectedWords = {11072 + 67};
    host.protectedBits = {Device::sm(0)};
    quint8 *image = vmImage();
    EXPECT_FALSE(vmStoreWord16(*ctx, image + Device::sdOffset(67), 5));
    EXPECT_EQ(sdWord(67), 0);
    vmStoreBit(*ctx, image + Device::kSystemBitBytes, true, 0);
    EXPECT_FALSE(plcBitTest(Device::sm(0)));
    EXPECT_TRUE(vmStoreWord16(*ctx, image + Device::sdOffset(66), 5));
    expectNoError();
}

TEST_F(Core, KnStoreReplacesOnlyItsBits)
{
    plcWriteU32(Device::kRelayBytes, 0xFFFFFFFF);
    // The group info names two groups from bit 4, so bits 4 to 11 are cleared and the other bits
    // of the double word stay set.
    vmStoreKnGroup(vmImage() + Device::kRelayBytes, quint8(2 << 4 | 4), 0x00);
    EXPECT_EQ(plcReadU32(Device::kRelayBytes), 0xFFFFF00Fu);
}

TEST_F(Core, EmptyProgramAndLabelsChangeNothing)
{
    load(w({marker(5), END}));
    scan(2);
    EXPECT_EQ(ctx->state, PlcRun);
    expectNoError();
}

struct InvalidWordCase
{
    const char *name;
    quint16 word;
    quint16 errorBit;
};

class InvalidWord : public VmFixture, public ::testing::WithParamInterface<InvalidWordCase> {};

TEST_P(InvalidWord, PausesThePlcAfterTheWord)
{
    const InvalidWordCase &c = GetParam();
    // The NOP puts the faulty word at index 1. The reported position is 2 because the code pointer
    // has already moved past the word. The accumulator is on, so SET would switch M0 on if the
    // scan went further.
    load(w({NOP, c.word, SET, M(0), END}));
    ctx->accumulator = 1;
    scan();
    EXPECT_EQ(ctx->state, PlcPause);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].bit, c.errorBit);
    EXPECT_TRUE(bit(c.errorBit));
    EXPECT_EQ(sdWord(Device::SD_ErrorCode), VmError::InvalidCode);
    EXPECT_EQ(sdWord(Device::SD_ErrorPosition), 2);
    EXPECT_FALSE(bit(M(0))) << "the scan ends at the faulty word";
}

// Both groups store the same error code; only the system bit tells an invalid code word from one
// without a handler.
INSTANTIATE_TEST_SUITE_P(Words, InvalidWord, ::testing::Values(
    InvalidWordCase{"invalid_code_word", 0xFFFE, Device::SM_InvalidCode},
    InvalidWordCase{"invalid_ff00", 0xFF00, Device::SM_InvalidCode},
    InvalidWordCase{"not_in_table", 0x0011, Device::SM_NoHandler},
    InvalidWordCase{"zero_word", 0x0000, Device::SM_NoHandler}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Core, FatalCodeStopsAndOperandErrorKeepsRunning)
{
    load(w({END}));
    vmOperationError(*ctx, Device::SM_OperandError, VmError::BadOperand);
    EXPECT_EQ(ctx->state, PlcRun);
    // The error code, not the system bit, decides whether the PLC stops: the same bit is passed in
    // both calls. The code is stored in SD without its bit 15.
    vmOperationError(*ctx, Device::SM_OperandError, VmError::TooFewMembers);
    EXPECT_EQ(ctx->state, PlcStop);
    EXPECT_EQ(sdWord(Device::SD_ErrorCode), VmError::TooFewMembers & 0x7FFF);
}

TEST_F(Core, StringConstantsAndAddressMap)
{
    // "AB" then a closing pair of two NULs.
    load(Program{op(0x8A82, quint16('A' | 'B' << 8)), op(0x8A83, 0), w({END})});
    ctx->codePointer = ctx->programBegin;
    char text[130];
    // The filler shows that the terminator checked below was written by the reader and wasn't
    // there before.
    std::memset(text, 'x', sizeof text);
    ASSERT_TRUE(vmReadStringOperand(*ctx, text));
    EXPECT_STREQ(text, "AB");
    EXPECT_EQ(ctx->codePointer, ctx->programBegin + 4);

    EXPECT_EQ(vmKindCompatibility(2, 9), 5);
    EXPECT_EQ(vmKindCompatibility(5, 8), 10);
    EXPECT_EQ(vmKindCompatibility(5, 1), 0);
    EXPECT_EQ(vmKindCompatibility(36, 10), 10);

    // Keys arrive out of use order and 10 is set twice: the second value replaces the first, so
    // two entries remain. A missing key is found as -1.
    vmAddressMapSet(*ctx, 10, 1);
    vmAddressMapSet(*ctx, 30, 3);
    vmAddressMapSet(*ctx, 10, 7);
    EXPECT_EQ(ctx->addressMap.size(), 2);
    EXPECT_EQ(vmAddressMapFind(*ctx, 10), 7);
    EXPECT_EQ(vmAddressMapFind(*ctx, 20), -1);
}

} // namespace

namespace {

TEST_F(Core, TextFromMemoryStopsAfter128Characters)
{
    // The 200 characters exceed the limit of 128. A text that fills the limit is left
    // unterminated, so callers must bound their reads by length.
    std::memset(vmImage() + Device::dOffset(100), 'a', 200);
    load(Program{D(100), w({END})});
    ctx->codePointer = ctx->programBegin;
    char text[130];
    std::memset(text, 'x', sizeof text);
    ASSERT_TRUE(vmReadStringOperand(*ctx, text));
    EXPECT_EQ(std::string(text, 128), std::string(128, 'a'));
    EXPECT_EQ(text[128], 'x') << "no terminator after 128 characters";
}

TEST(NumberText, SignAndRightAlignment)
{
    char out[8];
    // The sign goes to the left edge of the field and the digits to the right edge, with blanks
    // between them. The length 3 counts the minus sign of the source text.
    vmFormatSignedText(-42, "-42", out, 6, 3);
    EXPECT_EQ(std::string(out, 6), "-   42");
    vmFormatSignedText(7, "7", out, 4, 1);
    EXPECT_EQ(std::string(out, 4), "   7");
}

} // namespace
