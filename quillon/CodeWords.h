#pragma once

#include <QtGlobal>

// The layout of the PLC code words, written once for the assembler and the
// decoder. An operand word carries a data byte in bits 0-7 and a tag in bits
// 8-15 (top bit set); the words listed as "bare" below carry no tag.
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

// Bit addresses of the bit devices.
constexpr int BitBaseS = 0x000;
constexpr int BitBaseX = 0x400;
constexpr int BitBaseY = 0x800;
constexpr int BitBaseT = 0xE00;
constexpr int BitBaseC = 0x1000;
constexpr int BitBaseM = 0x1100;
constexpr int BitBaseSM = 0x3040;
constexpr int SRelayCount = BitBaseX - BitBaseS;      // S 0-1023
constexpr int TimerContactCount = BitBaseC - BitBaseT; // T 0-511
constexpr int CounterContactCount = BitBaseM - BitBaseC; // C 0-255
constexpr int FirstSpecialM = 8000;                    // M8000 and above are SM

// Start bit of a bit group, tagged by area in its top two bits.
constexpr int KnAreaX = 0x0000;
constexpr int KnAreaY = 0x4000;
constexpr int KnAreaM = 0x8000;
constexpr int KnAreaS = 0xC000;

// Byte addresses of the word registers.
constexpr int SdByteBase = 16000;   // SD n is D(8000 + n)
constexpr int SdWordBase = 8000;

// Timer and counter coils and resets.
constexpr int OutTimerConst = 0x0600;
constexpr int OutTimerReg = 0x0700;
constexpr int OutCounterConst = 0x0E00;
constexpr int OutCounterReg = 0x0F00;
constexpr int CompactCoilLimit = 256;   // n is added to the opcode word
constexpr int RstTimerCounter = 0x000C;
constexpr int RstTimerOperand = 0x8600;
constexpr int RstCounterOperand = 0x8E00;
constexpr int RstRegister = 0x000D;

// Block headers.
constexpr int HeaderP = 0xB000;
constexpr int HeaderFbBase = 0xB1FF;   // FB n is 0xB1FF + n
constexpr int HeaderFcBase = 0xB3FF;   // FC n is 0xB3FF + n
constexpr int HeaderInterrupt = 0xB810; // I(16 + k) is 0xB810 + k, then one word
constexpr int LabelCount = 256;
constexpr int BlockNumberMax = 512;    // FB and FC numbers 1-512
constexpr int FirstInterrupt = 16;
constexpr int InterruptCount = 32;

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
constexpr int PulseFlag = 0x1000;
constexpr int CallFrameConstants = 7;

// Bit instructions: the direct form takes the bare bit address, the extended
// form a two-word operand, the offset form a four-word offset operand.
constexpr int ContactExtendedDelta = 0x0200;
constexpr int ContactOffsetDelta = 0x0400;
constexpr int OutputExtendedDelta = 0x0200;

constexpr quint16 word(int tag, int data) { return quint16((tag << 8) | (data & 0xFF)); }

} // namespace CodeWord
