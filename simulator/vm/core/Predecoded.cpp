#include "Predecoded.h"

#include "Interpreter.h"
#include "Operands.h"
#include "VmContext.h"

#include <quillon/codewords/CodeWords.h>

#include <algorithm>

namespace {

using Step = PredecodedStep;

// A bit the run-time decode always finds at the same place: the local
// window relocates SM bits inside its bounds, and those bounds never move.
bool fixedBit(quint16 bit)
{
    const LocalWindow window;
    const int n = bit - Device::kSystemBit;
    return bit < Device::kSystemBit || n < window.bitLo || n >= window.bitHi;
}

// A bit output needs no write rule below the system bits.
bool plainOutputBit(quint16 bit)
{
    return bit < Device::kSystemBit;
}

void setBit(Step &s, Step::Shape shape, quint16 bit)
{
    s.shape = shape;
    s.operand[0] = bit >> 3;
    s.bits = quint8(1u << (bit & 7));
}

// A D register below the system words: never relocated, always inside the
// image, and without write rules.
bool plainDataWord(quint16 g, quint16 h, int &offset)
{
    if (operandKind(g, h) != OperandKind::DataWord)
        return false;
    const int raw = operandValue(g, h) + Device::kDataBytes;
    if (raw + 2 > Device::kSystemWordBytes)
        return false;
    offset = raw & ~1;
    return true;
}

// A 16-bit source: a D register or a 16-bit constant.
bool wordSource(Step &s, const quint16 *p, int i)
{
    if (operandKind(p[0], p[1]) == OperandKind::Const16) {
        s.operand[i] = qint16(operandValue(p[0], p[1]));
        s.bits |= quint8(1u << i);
        return true;
    }
    return plainDataWord(p[0], p[1], s.operand[i]);
}

bool wordDestination(Step &s, const quint16 *p, int i)
{
    return plainDataWord(p[0], p[1], s.operand[i]);
}

// A D register pair below the system words, as plainDataWord.
bool plainDataPair(quint16 g, quint16 h, int &offset)
{
    return plainDataWord(g, h, offset) && offset + 4 <= Device::kSystemWordBytes;
}

// A 32-bit source at p[at]: a D register pair or a constant of 16 or 32
// bits; `at` moves past it.
bool doubleSource(Step &s, const quint16 *p, int room, int &at, int i)
{
    if (room - at < 2)
        return false;
    const quint16 kind = operandKind(p[at], p[at + 1]);
    const quint16 value = operandValue(p[at], p[at + 1]);
    if (kind == OperandKind::Const16 || kind == OperandKind::Const32) {
        const int words = kind == OperandKind::Const16 ? 2 : 4;
        if (room - at < words)
            return false;
        s.operand[i] = kind == OperandKind::Const16
                           ? qint16(value)
                           : qint32(value | quint32(p[at + 2] & 0xFF) << 16 | quint32(p[at + 3] & 0xFF) << 24);
        s.bits |= quint8(1u << i);
        at += words;
        return true;
    }
    at += 2;
    return plainDataPair(p[at - 2], p[at - 1], s.operand[i]);
}

bool doubleDestination(Step &s, const quint16 *p, int room, int &at, int i)
{
    if (room - at < 2)
        return false;
    at += 2;
    return plainDataPair(p[at - 2], p[at - 1], s.operand[i]);
}

// The gated 32-bit ADD, SUB, MOV and INC; false when an operand is left to
// the run-time decode.
bool decodeDouble(Step &s, const quint16 *p, int room)
{
    int at = 1;
    bool ok = false;
    switch (p[0]) {
    case 0x0039:
    case 0x003B:
        s.shape = p[0] == 0x0039 ? Step::AddDouble : Step::SubtractDouble;
        ok = doubleSource(s, p, room, at, 0) && doubleSource(s, p, room, at, 1) && doubleDestination(s, p, room, at, 2);
        break;
    case 0x0029:
        s.shape = Step::MoveDouble;
        ok = doubleSource(s, p, room, at, 0) && doubleDestination(s, p, room, at, 1);
        break;
    case 0x0041:
        s.shape = Step::IncrementDouble;
        ok = doubleDestination(s, p, room, at, 0);
        break;
    default:
        break;
    }
    s.mode = quint8(at);
    return ok;
}

// The integer comparison contacts: LD, AND and OR pages, six relations
// each, the 32-bit forms odd.
bool isIntegerComparison(quint16 w)
{
    const int page = w & 0xFFF0;
    const int relation = (w & 0xF) >> 1;
    return (page == 0x01D0 || page == 0x01E0 || page == 0x01F0) && relation != 3 && relation <= 6;
}

bool isWordComparison(quint16 w)
{
    return isIntegerComparison(w) && !(w & 1);
}

// An operand of the relocating shapes at p[at], `bytes` wide where it is
// read or written: a constant (of 32 bits only in a 32-bit form), or a D/SD
// word. A D word whose bytes all lie below the system words is never
// relocated, always inside the image and free of write rules: it keeps its
// offset. Any other word keeps its offset before relocation and is marked
// checked (bit 3 + i). With `indirect`, a variable of the current unit and
// a pointer in a D/SD pair are taken too, checked and coded as
// IndirectOperand says: their place is found at every run. `at` moves past
// the operand.
bool relocatingOperand(Step &s, const quint16 *p, int room, int &at, int i, bool wide, int bytes,
                       bool indirect = false)
{
    if (room - at < 2)
        return false;
    const quint16 kind = operandKind(p[at], p[at + 1]);
    const quint16 value = operandValue(p[at], p[at + 1]);
    if (kind == OperandKind::Const16) {
        s.operand[i] = qint16(value);
        s.bits |= quint8(1u << i);
        at += 2;
        return true;
    }
    if (kind == OperandKind::Const32 && wide) {
        if (room - at < 4)
            return false;
        s.operand[i] = qint32(value | quint32(p[at + 2] & 0xFF) << 16 | quint32(p[at + 3] & 0xFF) << 24);
        s.bits |= quint8(1u << i);
        at += 4;
        return true;
    }
    if (indirect && (kind == OperandKind::PouVariable || kind == OperandKind::WordPointer)) {
        s.operand[i] = kind == OperandKind::PouVariable ? IndirectOperand::variable(value)
                                                        : IndirectOperand::pointer(value + Device::kDataBytes);
        s.bits |= quint8(8u << i);
        at += 2;
        return true;
    }
    if (kind != OperandKind::DataWord)
        return false;
    const int raw = value + Device::kDataBytes;
    if ((raw & ~1) + bytes <= Device::kSystemWordBytes) {
        s.operand[i] = raw & ~1;
    } else {
        s.operand[i] = raw;
        s.bits |= quint8(8u << i);
    }
    at += 2;
    return true;
}

bool relocatingDestination(Step &s, const quint16 *p, int room, int &at, int i, int bytes, bool indirect = false)
{
    if (room - at < 2)
        return false;
    const quint16 kind = operandKind(p[at], p[at + 1]);
    return (kind == OperandKind::DataWord
            || (indirect && (kind == OperandKind::PouVariable || kind == OperandKind::WordPointer)))
           && relocatingOperand(s, p, room, at, i, false, bytes, indirect);
}

// A bit operand, kept as its address before relocation; marked checked
// (bit 3 + i) unless the window never moves it and, for a bit written, no
// write rule guards it.
bool relocatingBit(Step &s, const quint16 *p, int room, int &at, int i, bool written)
{
    if (room - at < 2 || operandKind(p[at], p[at + 1]) != OperandKind::Bit)
        return false;
    const quint16 bit = operandValue(p[at], p[at + 1]);
    s.operand[i] = bit;
    if (written ? !plainOutputBit(bit) : !fixedBit(bit))
        s.bits |= quint8(8u << i);
    at += 2;
    return true;
}

// A REAL operand at p[at] that is no constant: what a constant means as a
// REAL is the decode's to say.
bool notConstant(const quint16 *p, int room, int at)
{
    const quint16 kind = room - at >= 2 ? operandKind(p[at], p[at + 1]) : 0;
    return kind == OperandKind::DataWord || kind == OperandKind::PouVariable || kind == OperandKind::WordPointer;
}

// The integer forms 0x0400..0x040B, the REAL ones odd from 0x0411.
bool isCompareToBit(quint16 w)
{
    return (w >= 0x0400 && w <= 0x040B) || (w >= 0x0411 && w <= 0x041B && (w & 1));
}

// The relation of a typed WORD comparison into a bit as a compare to bit's
// code word codes it (bits 1..3), or -1 for any other code word.
int unsignedWordRelation(quint16 w)
{
    switch (w) {
    case 0x9229: return 0;  // LT_WORD
    case 0x921D: return 1;  // GT_WORD
    case 0x922C: return 2;  // NE_WORD
    case 0x9226: return 3;  // LE_WORD
    case 0x9220: return 4;  // GE_WORD
    case 0x9223: return 5;  // EQ_WORD
    default: return -1;
    }
}

// JMP/JMPN on a bit with a constant skip, compare to bit, the typed WORD
// comparisons into a bit (an array's bound check among them), the 32-bit
// comparison contacts, LEA, integer ANYTO, the gated multiply and divide,
// the typed two-input ADD and MUL, the REAL arithmetic on words and the
// 16-bit ADD, SUB and MOV beyond the plain D registers; false when an
// operand is left to the run-time decode.
bool decodeRelocating(Step &s, const quint16 *p, int room)
{
    const quint16 w = p[0];
    const bool wide = w & 1;
    int at = 1;
    bool ok = false;
    const int bytes = wide ? 4 : 2;
    if (w == CodeWord::Jmp || w == CodeWord::Jmpn) {
        s.shape = Step::JumpIfBit;
        s.mode = w == CodeWord::Jmp;
        ok = relocatingBit(s, p, room, at, 0, false) && room - at >= 2
             && operandKind(p[at], p[at + 1]) == OperandKind::Const16
             && relocatingOperand(s, p, room, at, 1, false, 2);
    } else if (isCompareToBit(w)) {
        s.shape = Step::CompareToBit;
        s.mode = quint8(w & 0xFF);
        const bool real = w & 0x10;
        ok = (!real || notConstant(p, room, at)) && relocatingOperand(s, p, room, at, 0, wide, bytes, true)
             && (!real || notConstant(p, room, at)) && relocatingOperand(s, p, room, at, 1, wide, bytes, true)
             && relocatingBit(s, p, room, at, 2, true);
    } else if (const int relation = unsignedWordRelation(w); relation >= 0) {
        s.shape = Step::CompareToBit;
        s.mode = quint8(Step::kUnsignedWords | relation << 1);
        ok = relocatingOperand(s, p, room, at, 0, false, 2, true)
             && relocatingOperand(s, p, room, at, 1, false, 2, true) && relocatingBit(s, p, room, at, 2, true);
    } else if (isIntegerComparison(w) && wide) {
        s.shape = Step::CompareDouble;
        s.mode = quint8(w & 0xFF);
        ok = relocatingOperand(s, p, room, at, 0, true, 4) && relocatingOperand(s, p, room, at, 1, true, 4);
    } else if (w == CodeWord::Lea) {
        // The base needs its place only; a 16-bit offset counts unsigned.
        s.shape = Step::LoadAddress;
        ok = relocatingDestination(s, p, room, at, 0, 2);
        if (ok && room - at >= 2 && operandKind(p[at], p[at + 1]) == OperandKind::Const16) {
            s.operand[1] = operandValue(p[at], p[at + 1]);
            s.bits |= 2;
            at += 2;
        } else {
            ok = ok && relocatingDestination(s, p, room, at, 1, 4);
        }
        ok = ok && relocatingDestination(s, p, room, at, 2, 4);
    } else if (w == CodeWord::AnyTo) {
        // The kinds come first, as constants.
        s.shape = Step::ConvertInteger;
        const auto kindAt = [p, room](int i) {
            if (room <= i + 1 || operandKind(p[i], p[i + 1]) != OperandKind::Const16)
                return -1;
            return int(operandValue(p[i], p[i + 1]));
        };
        const int from = kindAt(1), to = kindAt(3);
        at = 5;
        s.mode = quint8(from);
        s.operand[1] = to;
        ok = (from == IecKind::Int || from == IecKind::Dint)
             && (to == IecKind::Int || to == IecKind::Dint || to == IecKind::Real)
             && relocatingOperand(s, p, room, at, 0, from == IecKind::Dint, from == IecKind::Int ? 2 : 4)
             && relocatingDestination(s, p, room, at, 2, to == IecKind::Int ? 2 : 4);
    } else if (w == 0x9143 || w == 0x9144 || w == 0x9151 || w == 0x9152) {
        // The typed functions of the ST compiler: an input count, then the
        // inputs and OUT; only two inputs take this shape.
        const bool dword = w == 0x9144 || w == 0x9152;
        s.shape = Step::TypedArithmetic;
        s.mode = quint8((dword ? 1 : 0) | (w >= 0x9151 ? 2 : 0));
        at = 3;
        const int width = dword ? 4 : 2;
        ok = room >= 3 && operandKind(p[1], p[2]) == OperandKind::Const16 && operandValue(p[1], p[2]) == 2
             && relocatingOperand(s, p, room, at, 0, dword, width, true)
             && relocatingOperand(s, p, room, at, 1, dword, width, true)
             && relocatingDestination(s, p, room, at, 2, width, true);
    } else if (w == 0x0101 || w == 0x0103 || w == 0x0105 || w == 0x0107) {
        s.shape = Step::RealArithmetic;
        s.mode = quint8((w - 0x0101) / 2);
        ok = notConstant(p, room, at) && relocatingOperand(s, p, room, at, 0, true, 4, true)
             && notConstant(p, room, at) && relocatingOperand(s, p, room, at, 1, true, 4, true)
             && relocatingDestination(s, p, room, at, 2, 4, true);
    } else if (w == 0x00F1) {
        // MOVR: the bits as they are; its destination is operand 2.
        s.shape = Step::RealArithmetic;
        s.mode = 4;
        ok = notConstant(p, room, at) && relocatingOperand(s, p, room, at, 0, true, 4, true)
             && relocatingDestination(s, p, room, at, 2, 4, true);
    } else if (w == 0x0038 || w == 0x003A || w == 0x0028) {
        // The 16-bit ADD, SUB and MOV whose operands the plain shapes refuse;
        // a move's destination is operand 2 as for the others.
        s.shape = Step::WordArithmetic;
        s.mode = quint8(w == 0x0038 ? 0 : w == 0x003A ? 1 : 2);
        ok = relocatingOperand(s, p, room, at, 0, false, 2, true)
             && (s.mode == 2 || relocatingOperand(s, p, room, at, 1, false, 2, true))
             && relocatingDestination(s, p, room, at, 2, 2, true);
    } else if (w >= 0x003C && w <= 0x003F) {
        const bool multiply = w < 0x003E;
        s.shape = multiply ? (wide ? Step::MultiplyDouble : Step::MultiplyWord)
                           : (wide ? Step::DivideDouble : Step::DivideWord);
        // A product is twice as wide as its sources.
        ok = relocatingOperand(s, p, room, at, 0, wide, bytes) && relocatingOperand(s, p, room, at, 1, wide, bytes)
             && relocatingDestination(s, p, room, at, 2, multiply ? 2 * bytes : bytes);
    }
    s.words = quint8(at);
    return ok;
}

// The shape of the instruction at p, whose operands must end before `room`
// words are used up.
Step decodeAt(const quint16 *p, int room)
{
    Step s;
    const quint16 w = p[0];
    if (CodeWord::isDirectContact(w)) {
        const int function = CodeWord::contactOperation(w);
        if (!fixedBit(p[1]))
            return s;
        if (function <= 7) {
            setBit(s, function < 4 ? Step::LoadBit : function < 6 ? Step::AndBit : Step::OrBit, p[1]);
            s.mode = quint8(function & 1);
        } else {
            setBit(s, Step::EdgeBit, p[1]);
            s.mode = quint8(function);
        }
        return s;
    }
    switch (w) {
    case CodeWord::Out:
    case CodeWord::Set:
    case CodeWord::Rst:
        if (plainOutputBit(p[1]))
            setBit(s, w == CodeWord::Out ? Step::OutBit : w == CodeWord::Set ? Step::SetBit : Step::ResetBit, p[1]);
        break;
    case 0x0038:  // ADD
    case 0x003A:  // SUB
        if (room >= shapeWords(Step::AddWord) && wordSource(s, p + 1, 0) && wordSource(s, p + 3, 1)
            && wordDestination(s, p + 5, 2)) {
            s.shape = w == 0x0038 ? Step::AddWord : Step::SubtractWord;
        } else if (s = Step(); !decodeRelocating(s, p, room)) {
            s.shape = Step::Decode;
        }
        break;
    case 0x0028:  // MOV
        if (room >= shapeWords(Step::MoveWord) && wordSource(s, p + 1, 0) && wordDestination(s, p + 3, 1)) {
            s.shape = Step::MoveWord;
        } else if (s = Step(); !decodeRelocating(s, p, room)) {
            s.shape = Step::Decode;
        }
        break;
    case 0x0040:  // INC
        if (room >= shapeWords(Step::IncrementWord) && wordDestination(s, p + 1, 0)) {
            s.shape = Step::IncrementWord;
        }
        break;
    case 0x0029:
    case 0x0039:
    case 0x003B:
    case 0x0041:
        if (!decodeDouble(s, p, room))
            s.shape = Step::Decode;
        break;
    default:
        if (isWordComparison(w)) {
            if (room >= shapeWords(Step::CompareWord) && wordSource(s, p + 1, 0) && wordSource(s, p + 3, 1)) {
                s.shape = Step::CompareWord;
                s.mode = quint8(w & 0xFF);
            }
        } else if (!decodeRelocating(s, p, room)) {
            s.shape = Step::Decode;
        }
        break;
    }
    if (s.shape != Step::Decode)
        return s;
    s = Step();
    if (CodeWord::isBlockOperation(w)) {
        s.shape = Step::Block;
        s.operand[0] = w;
    } else if (vmDispatchedEntry(w)) {
        s.shape = Step::Dispatch;
    }
    return s;
}

} // namespace

PredecodedProgram::PredecodedProgram()
    : m_steps(new PredecodedStep[kSteps])
    , m_entries(new const OpcodeEntry *[kSteps]())
{
}

void PredecodedProgram::build(VmContext &ctx, bool enabled)
{
    std::fill(m_steps.get(), m_steps.get() + m_used, PredecodedStep());
    std::fill(m_entries.get(), m_entries.get() + m_used, nullptr);
    m_used = 0;
    m_begin = ctx.programBegin;
    if (!enabled)
        return;
    const int words = int(ctx.programEnd - ctx.programBegin);
    // The marker scan's walk: every instruction from the first word to END.
    // A jump into the middle of an instruction finds no shape there and is
    // decoded at run time.
    int i = 0;
    while (i < words && m_begin[i] != CodeWord::End) {
        const quint16 w = m_begin[i];
        if (CodeWord::interruptIndex(w) >= 0) {
            i += CodeWord::InterruptHeaderWords;
            continue;
        }
        m_steps[i] = decodeAt(m_begin + i, words - i);
        if (m_steps[i].shape == PredecodedStep::Dispatch)
            m_entries[i] = vmDispatchedEntry(w);
        i += vmInstructionWords(ctx, m_begin + i);
    }
    m_used = std::min(i + 1, words);
}
