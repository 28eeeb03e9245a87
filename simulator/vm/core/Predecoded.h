#pragma once

#include "PlcInstanceContext.h"

#include <memory>

struct VmContext;
struct OpcodeEntry;

// One code position of the current program as the loader decoded it once:
// the shape the interpreter runs it in, with its operands resolved to image
// offsets or constants. The first shapes take only operands whose place is
// fixed by the code words alone. The relocating shapes (jumps, compare to
// bit, multiply and divide) also take D/SD words and bits of the local
// window: their operands keep the address as coded, relocated at every run
// by the decode's own functions, and every bound check and write rule of
// the handler runs on them; where one would fail, the instruction is handed
// back to its handler. The arithmetic, move and compare-to-bit shapes of
// words also take variables of the current unit and D/SD pairs used as
// pointers, found at every run and handed back where the decode alone can
// judge them. Index registers and the other variable operands stay with the
// run-time decode.
struct PredecodedStep
{
    enum Shape : quint8 {
        Decode,         // the interpreter decodes the code word when it runs
        Dispatch,       // a table instruction with its entry resolved
        LoadBit,        // LD/LDI: `mode` 1 inverts
        AndBit,         // AND/ANI
        OrBit,          // OR/ORI
        EdgeBit,        // LDP LDF ANDP ANDF ORP ORF: `mode` is the contact operation
        OutBit,
        SetBit,
        ResetBit,
        Block,          // ANB ORB MPS MRD MPP INV NOP; operand[0] is the code word
        AddWord,        // gated 16-bit forms over D registers and constants
        SubtractWord,
        MoveWord,
        IncrementWord,
        CompareWord,    // 16-bit comparison contacts; `mode` is the code word's low byte
        AddDouble,      // gated 32-bit forms over D register pairs and constants;
        SubtractDouble, // `mode` is the instruction's code words (a 32-bit
        MoveDouble,     // constant takes four)
        IncrementDouble,
        // The relocating shapes: a data operand is an image offset, a bit
        // an address; where `bits` marks it checked (bit 3 + i), before
        // relocation. `words` is the instruction's length.
        JumpIfBit,      // JMP/JMPN on a bit: `mode` 1 jumps when on; operand[1] the skip
        CompareToBit,   // compare to bit, 16 or 32 bits or REAL: `mode` the code word's low byte; the typed
                        // WORD comparisons: kUnsignedWords and their relation as that byte codes it
        CompareDouble,  // 32-bit comparison contacts: `mode` the code word's low byte
        MultiplyWord,
        DivideWord,
        MultiplyDouble,
        DivideDouble,
        LoadAddress,    // LEA of a D/SD word, a 16-bit or D/SD offset, into a D/SD pair
        ConvertInteger, // ANYTO from INT or DINT (`mode`) to INT, DINT or REAL (operand[1])
        TypedArithmetic,// ADD/MUL_WORD/_DWORD of two inputs: `mode` bit 0 DWORD, bit 1 MUL
        RealArithmetic, // gated REAL add, subtract, multiply, divide, move (`mode` 0..4)
        WordArithmetic, // gated 16-bit add, subtract, move (`mode` 0..2); a move's destination is operand[2] in both
    };

    // The `mode` of a CompareToBit that compares its words without sign.
    static constexpr quint8 kUnsignedWords = 0x20;

    Shape shape = Decode;
    quint8 mode = 0;
    // Bit shapes: the bit's mask in its byte. Word shapes: bit i set when
    // operand i is a constant.
    quint8 bits = 0;
    quint8 words = 0;
    qint32 operand[3] = {};  // image byte offsets, or constants
};

// A checked operand of the word shapes that take variables and pointers:
// a D/SD word keeps its offset before relocation (>= 0); a variable of the
// current unit and the place a D/SD pair points at are coded below zero.
namespace IndirectOperand {
constexpr qint32 kPointerBase = -0x20000;
constexpr qint32 variable(int number) { return -1 - number; }
constexpr qint32 pointer(int raw) { return kPointerBase - raw; }  // raw: the pair's offset before relocation
constexpr bool isVariable(qint32 operand) { return operand < 0 && operand > kPointerBase; }
constexpr int variableNumber(qint32 operand) { return -1 - operand; }
constexpr int pointerRaw(qint32 operand) { return kPointerBase - operand; }
} // namespace IndirectOperand

// Code words of an instruction of each shape that runs without its handler,
// its own included; 0 where they vary (the 32-bit shapes).
constexpr int shapeWords(PredecodedStep::Shape shape)
{
    switch (shape) {
    case PredecodedStep::Block: return 1;
    case PredecodedStep::LoadBit: case PredecodedStep::AndBit: case PredecodedStep::OrBit:
    case PredecodedStep::EdgeBit:
    case PredecodedStep::OutBit: case PredecodedStep::SetBit: case PredecodedStep::ResetBit:
        return 2;
    case PredecodedStep::IncrementWord: return 3;
    case PredecodedStep::MoveWord: case PredecodedStep::CompareWord: return 5;
    case PredecodedStep::AddWord: case PredecodedStep::SubtractWord: return 7;
    default: return 0;
    }
}

// The pre-decoded form of the current program, indexed by code position
// from programBegin. Built by VmContext::setProgram, that is on every
// download; the table is allocated once, so a scan never allocates.
class PredecodedProgram
{
public:
    static constexpr int kSteps = PlcInstanceContext::kCodeWords + PlcInstanceContext::kGuardWords;

    PredecodedProgram();
    // Decodes the instructions of ctx's program from programBegin to END;
    // with `enabled` false every position is left to the run-time decode.
    void build(VmContext &ctx, bool enabled);

    // The step of the code word at p, or nullptr outside the program.
    const PredecodedStep *stepAt(const quint16 *p) const
    {
        const size_t i = size_t(p - m_begin);
        return i < size_t(kSteps) ? &m_steps[i] : nullptr;
    }
    // The whole table, indexed by code position from begin(): what the
    // scan's loop keeps in registers.
    const PredecodedStep *steps() const { return m_steps.get(); }
    const quint16 *begin() const { return m_begin; }
    // The table entry of a Dispatch step (kept apart: the shapes the scan
    // runs most stay small).
    const OpcodeEntry *entryOf(const PredecodedStep *step) const { return m_entries[step - m_steps.get()]; }

private:
    std::unique_ptr<PredecodedStep[]> m_steps;
    std::unique_ptr<const OpcodeEntry *[]> m_entries;
    const quint16 *m_begin = nullptr;
    int m_used = 0;  // positions that may hold a shape
};
