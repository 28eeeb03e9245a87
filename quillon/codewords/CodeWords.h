#pragma once

#include <QtGlobal>

// The layout of the PLC code words, written once for the assembler, the
// decoder, the virtual machine and its loader. An operand word carries a data
// byte in bits 0-7 and a tag in bits 8-15 (top bit set); the words listed as
// "bare" below carry no tag.
namespace CodeWord {

// Operand tags (high byte of an operand word).
constexpr int TagConst = 0x80;        // constant, first and further words
constexpr int TagConst32 = 0x82;      // first word of a four-word constant
constexpr int TagBit = 0x84;          // catalogue bit operand or bit group
constexpr int TagReg = 0x86;          // word register, first word
constexpr int TagRegTimer = 0x82;     // second word of a T register
constexpr int TagRegCounter = 0x84;   // second word of a C register
constexpr int TagLabel = 0x88;
constexpr int TagString = 0x8A;
constexpr int TagStringMore = 0x82;   // second byte of a pair that does not end the text
constexpr int TagStringEnd = 0x83;    // second byte of the pair that ends the text
constexpr int TagReal = 0x90;         // second word of a real constant
constexpr int TagDataBit = 0x90;      // second word of D{n}.{b}: 0x90 | b
constexpr int TagIndexed = 0x90;      // first word of an indexed device: 0x90 + area
constexpr int TagBReg = 0x96;
constexpr int TagFbData = 0xE3;
constexpr int TagFbVar = 0xE4;
constexpr int TagIndirectWord = 0xE5;
constexpr int TagIndirectBit = 0xE6;
constexpr int TagOffset = 0xE7;

constexpr int IndexedAreaBit = 0;
constexpr int IndexedAreaData = 1;
constexpr int IndexedAreaTimer = 2;
constexpr int IndexedAreaCounter = 3;

constexpr quint16 word(int tag, int data) { return quint16((tag << 8) | (data & 0xFF)); }

// Bit addresses of the bit devices.
constexpr int BitBaseS = 0x000;
constexpr int BitBaseX = 0x400;
constexpr int BitBaseY = 0x800;
constexpr int BitBaseT = 0xE00;
constexpr int BitBaseC = 0x1000;
constexpr int BitBaseM = 0x1100;
constexpr int BitBaseSM = 0x3040;
constexpr int SRelayCount = BitBaseX - BitBaseS;      // S 0-1023
constexpr int XYRelayCount = BitBaseY - BitBaseX;     // X and Y 0-1777 (octal) each
constexpr int TimerContactCount = BitBaseC - BitBaseT; // T 0-511
constexpr int CounterContactCount = BitBaseM - BitBaseC; // C 0-255
constexpr int FirstSpecialM = 8000;                    // M8000 and above are SM

// Start bit of a bit group, tagged by area in its top two bits.
constexpr int KnAreaX = 0x0000;
constexpr int KnAreaY = 0x4000;
constexpr int KnAreaM = 0x8000;
constexpr int KnAreaS = 0xC000;
constexpr int KnAreaShift = 14;

// Byte addresses of the word registers.
constexpr int SdByteBase = 16000;   // SD n is D(8000 + n)
constexpr int SdWordBase = 8000;

// Block headers and markers.
constexpr int HeaderP = 0xB000;         // label or subroutine n is 0xB000 + n
constexpr int HeaderFbBase = 0xB1FF;    // FB n is 0xB1FF + n
constexpr int HeaderFcBase = 0xB3FF;    // FC n is 0xB3FF + n
constexpr int HeaderInterrupt = 0xB810; // I(16 + k) is 0xB810 + k, then one word
constexpr int InterruptHeaderWords = 2;
constexpr int LabelCount = 256;
constexpr int BlockNumberMax = 256;     // FB and FC numbers 1-256: the machine's entry tables
constexpr int FirstInterrupt = 16;
constexpr int InterruptCount = 32;

constexpr bool isLabelMarker(quint16 w) { return (w >> 8) == (HeaderP >> 8); }
constexpr int labelOf(quint16 w) { return w & 0xFF; }
// The block number of an FB or FC header word, 0 for another word.
constexpr int fbHeaderNumber(quint16 w) { return w > HeaderFbBase && w <= HeaderFbBase + BlockNumberMax ? w - HeaderFbBase : 0; }
constexpr int fcHeaderNumber(quint16 w) { return w > HeaderFcBase && w <= HeaderFcBase + BlockNumberMax ? w - HeaderFcBase : 0; }
// The interrupt index k (program I(16 + k)) of a header word, -1 for another word.
constexpr int interruptIndex(quint16 w)
{
    return w >= HeaderInterrupt && w < HeaderInterrupt + InterruptCount ? w - HeaderInterrupt : -1;
}

// Bit instructions, direct form: the bare bit address follows. The extended
// form takes a two-word operand, the offset form a four-word element operand.
constexpr int Ld = 0x01C2;
constexpr int Ldi = 0x01C3;
constexpr int And = 0x01C4;
constexpr int Ani = 0x01C5;
constexpr int Or = 0x01C6;
constexpr int Ori = 0x01C7;
constexpr int Ldp = 0x01CA;
constexpr int Ldf = 0x01CB;
constexpr int Andp = 0x01CC;
constexpr int Andf = 0x01CD;
constexpr int Orp = 0x01CE;
constexpr int Orf = 0x01CF;
constexpr int ContactExtendedDelta = 0x0200;
constexpr int ContactOffsetDelta = 0x0400;
constexpr bool isDirectContact(quint16 w) { return (w >= Ld && w <= Ori) || (w >= Ldp && w <= Orf); }
// The contact operation in the low four bits of a contact code (2 LD ... 15 ORF).
constexpr int contactOperation(quint16 w) { return w & 0xF; }

constexpr int Out = 0x0002;
constexpr int Set = 0x0003;
constexpr int Rst = 0x0004;
constexpr int Pls = 0x0008;
constexpr int Plf = 0x0009;
constexpr int OutputExtendedDelta = 0x0200;

// Timer and counter coils and resets.
constexpr int OutTimerConst = 0x0600;
constexpr int OutTimerReg = 0x0700;
constexpr int OutCounterConst = 0x0E00;
constexpr int OutCounterReg = 0x0F00;
constexpr int CompactCoilLimit = 256;   // n is added to the opcode word
constexpr bool isTimerCoil(quint16 w) { return (w >> 8) == (OutTimerConst >> 8) || (w >> 8) == (OutTimerReg >> 8); }
constexpr bool isCounterCoil(quint16 w) { return (w >> 8) == (OutCounterConst >> 8) || (w >> 8) == (OutCounterReg >> 8); }
constexpr bool hasConstantPreset(quint16 w) { return (w >> 8) == (OutTimerConst >> 8) || (w >> 8) == (OutCounterConst >> 8); }
constexpr int RstTimerCounter = 0x000C;
constexpr int RstTimerOperand = 0x8600;
constexpr int RstCounterOperand = 0x8E00;
constexpr int RstRegister = 0x000D;

// Step ladder: 0xF000 + s loads step relay S s.
constexpr int StepLoad = 0xF000;
constexpr int StepLoadLast = 0xF3FF;
constexpr bool isStepLoad(quint16 w) { return w >= StepLoad && w <= StepLoadLast; }

// Fixed instructions.
constexpr int End = 0x000F;
constexpr int Fend = 0x001C;
constexpr int Sret = 0x0014;
constexpr int Fbret = 0x0015;
constexpr int Iret = 0x0016;
constexpr int Ei = 0x0018;
constexpr int Di = 0x001A;
constexpr int Wdt = 0x001E;
constexpr int Ret = 0xF7FF;
constexpr int Anb = 0xFFF8;
constexpr int Orb = 0xFFF9;
constexpr int Mps = 0xFFFA;
constexpr int Mrd = 0xFFFB;
constexpr int Mpp = 0xFFFC;
constexpr int Inv = 0xFFFD;
constexpr int Nop = 0xFFFF;
constexpr bool isBlockOperation(quint16 w) { return (w >= Anb && w <= Inv) || w == Nop; }
constexpr int Mep = 0x0264;
constexpr int Mef = 0x0266;
constexpr int Mcr = 0x000B;   // then the nesting level as one bare word
constexpr int Jmp = 0x0424;
constexpr int Jmpn = 0x0426;
constexpr int CallFc = 0x0500;
constexpr int CallFb = 0x0502;
constexpr int StdFbCall = 0x00A0;
constexpr int FbCall = 0x00A1;
constexpr int Lea = 0x00A4;
constexpr int Adr = 0x00A5;
constexpr int Ldrb = 0x00A6;
constexpr int Ldrsb = 0x00A8;
constexpr int AnyTo = 0x00A9;
constexpr int PulseFlag = 0x1000;   // code + PulseFlag runs on a rising edge only
constexpr int CallFrameConstants = 7;

} // namespace CodeWord

// Operand kinds: the tag of an operand's first word over the tag of its
// second, (G & 0xFF00) | (H >> 8); the value is the two data bytes.
namespace OperandKind {
constexpr quint16 ofTags(int firstTag, int secondTag) { return quint16(firstTag << 8 | secondTag); }

constexpr quint16 Const16 = ofTags(CodeWord::TagConst, CodeWord::TagConst);
constexpr quint16 ConstReal = ofTags(CodeWord::TagConst, CodeWord::TagReal);
constexpr quint16 Const32 = ofTags(CodeWord::TagConst32, CodeWord::TagConst);
constexpr quint16 Bit = ofTags(CodeWord::TagBit, CodeWord::TagConst);
constexpr quint16 kn(int digits) { return ofTags(CodeWord::TagBit, CodeWord::TagConst | digits << 1); }   // K1 ... K8
constexpr quint16 KnFirst = kn(1);
constexpr quint16 KnLast = kn(8);
constexpr quint16 TimerValue = ofTags(CodeWord::TagReg, CodeWord::TagRegTimer);
constexpr quint16 CounterValue = ofTags(CodeWord::TagReg, CodeWord::TagRegCounter);
constexpr quint16 DataWord = ofTags(CodeWord::TagReg, CodeWord::TagReg);
constexpr quint16 WordBitFirst = ofTags(CodeWord::TagReg, CodeWord::TagDataBit);
constexpr quint16 WordBitLast = ofTags(CodeWord::TagReg, CodeWord::TagDataBit | 0xF);
// Indexed devices carry the index slot (2k + v) in place of the second tag.
constexpr quint16 IndexedBit = ofTags(CodeWord::TagIndexed + CodeWord::IndexedAreaBit, 0);
constexpr quint16 IndexedWord = ofTags(CodeWord::TagIndexed + CodeWord::IndexedAreaData, 0);
constexpr quint16 IndexedTimer = ofTags(CodeWord::TagIndexed + CodeWord::IndexedAreaTimer, 0);
constexpr quint16 IndexedCounter = ofTags(CodeWord::TagIndexed + CodeWord::IndexedAreaCounter, 0);
constexpr quint16 ByteRegister = ofTags(CodeWord::TagBReg, CodeWord::TagBReg);
constexpr quint16 CharConst = ofTags(CodeWord::TagString, CodeWord::TagConst);
constexpr quint16 StringConst = ofTags(CodeWord::TagString, CodeWord::TagStringMore);
constexpr quint16 StringEnd = ofTags(CodeWord::TagString, CodeWord::TagStringEnd);
constexpr quint16 Label = ofTags(CodeWord::TagLabel, CodeWord::TagConst);
constexpr quint16 ChildVariable = ofTags(CodeWord::TagFbData, CodeWord::TagConst);
constexpr quint16 PouVariable = ofTags(CodeWord::TagFbVar, CodeWord::TagConst);
constexpr quint16 WordPointer = ofTags(CodeWord::TagIndirectWord, CodeWord::TagConst);
constexpr quint16 ReferenceVariable = ofTags(CodeWord::TagIndirectBit, CodeWord::TagConst);
constexpr quint16 Element = ofTags(CodeWord::TagOffset, CodeWord::TagConst);
} // namespace OperandKind

inline constexpr quint16 operandKind(quint16 g, quint16 h) { return quint16((g & 0xFF00) | (h >> 8)); }
inline constexpr quint16 operandValue(quint16 g, quint16 h) { return quint16((g & 0xFF) | ((h & 0xFF) << 8)); }
// The two words of an operand of that kind and value.
inline constexpr quint16 operandFirstWord(quint16 kind, quint16 value) { return quint16((kind & 0xFF00) | (value & 0xFF)); }
inline constexpr quint16 operandSecondWord(quint16 kind, quint16 value) { return quint16(((kind & 0xFF) << 8) | (value >> 8)); }
