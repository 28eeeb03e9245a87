#include "Interpreter.h"

#include "OpcodeTable.h"
#include "Operands.h"
#include "Predecoded.h"
#include "VariableOperands.h"
#include <vm/block/BlockElements.h>
#include <vm/compare/Comparisons.h>
#include <vm/logic/BasicLogic.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

inline void runEntry(VmContext &ctx, const OpcodeEntry &e, quint16 word)
{
    bool run = true;
    switch (e.traits.form) {
    case ExecForm::Unconditional:
        break;
    case ExecForm::Gated:
        run = ctx.accumulator & 1;
        break;
    case ExecForm::Pulse:
        run = vmRisingEdge(ctx);
        break;
    }
    if (run)
        e.handler(ctx, word);
    else
        vmSkipInstruction(ctx, e.traits);
}

// Whether the scan has run long enough to break for the link's waiting work.
Q_NEVER_INLINE bool longScanHasWork(const VmContext &ctx)
{
    return ctx.scanBreak.workWaiting() && ctx.host && ctx.host->tickMs() - ctx.lastStepMs >= ScanBreak::kLongScanMs;
}

// The count operand at codePointer, consumed; 0 at the end of the program.
int takeCount(VmContext &ctx)
{
    if (ctx.programEnd - ctx.codePointer < 2) {
        ctx.codePointer = ctx.programEnd;
        return 0;
    }
    return std::max(0, int(qint16(vmReadImmediate16(ctx))));
}

qint32 wordOperand(const quint8 *memory, const PredecodedStep &s, int i)
{
    return (s.bits >> i) & 1 ? s.operand[i] : qint16(readLe16(memory + s.operand[i]));
}

qint32 doubleOperand(const quint8 *memory, const PredecodedStep &s, int i)
{
    return (s.bits >> i) & 1 ? s.operand[i] : qint32(readLe32(memory + s.operand[i]));
}

// Whether operand i of a relocating shape is relocated and checked at run time.
inline bool checked(const PredecodedStep &s, int i)
{
    return (s.bits >> (3 + i)) & 1;
}

// The place `bytes` wide a pointer operand (IndirectOperand) points at, as
// the decode finds it, or nullptr where the decode refuses it.
quint8 *pointedPlace(const VmContext &ctx, quint8 *memory, qint32 operand, int bytes)
{
    const int pair = vmDataOffset(ctx, IndirectOperand::pointerRaw(operand));
    if (pair < 0 || pair + 4 > Device::kImageSize)
        return nullptr;
    const quint32 bit = readLe32(memory + pair);
    if (!Device::pointerDesignatesStorage(bit))
        return nullptr;
    // A pointer to the upper byte of a word starts there.
    const int offset = int((bit >> 4) * 2) + ((bit & 8) ? 1 : 0);
    return offset + std::max(bytes, 2) <= Device::kInstanceMemorySize ? memory + offset : nullptr;
}

// The `bytes` of a variable or pointer operand (IndirectOperand) read into
// `out`; false where the handler must decode it. Out of line: the scan's
// loop stays small for the shapes it runs most.
Q_NEVER_INLINE Q_DECL_COLD_FUNCTION bool readIndirect(VmContext &ctx, quint8 *memory, qint32 operand, int kind,
                                                      void *out, int bytes)
{
    if (IndirectOperand::isVariable(operand)) {
        const quint16 number = quint16(IndirectOperand::variableNumber(operand));
        return ctx.variables && ctx.variables->readPlain(ctx, number, kind, out);
    }
    const quint8 *place = pointedPlace(ctx, memory, operand, bytes);
    if (!place)
        return false;
    std::memcpy(out, place, size_t(bytes));
    return true;
}

// The destination of a variable or pointer operand, `width` bytes and
// `extraWords` more, or nullptr where the handler must decode it.
Q_NEVER_INLINE Q_DECL_COLD_FUNCTION quint8 *indirectDestination(VmContext &ctx, quint8 *memory, qint32 operand,
                                                                int width, int extraWords, int kind)
{
    quint8 *place = nullptr;
    if (!IndirectOperand::isVariable(operand))
        place = pointedPlace(ctx, memory, operand, width);
    else if (ctx.variables)
        place = ctx.variables->plainPlace(ctx, quint16(IndirectOperand::variableNumber(operand)), kind);
    return vmDestinationFits(place, extraWords) ? place : nullptr;
}

// A source of the relocating shapes: its constant, the data word at its
// offset, relocated as the decode relocates it where checked, a variable
// read as `kind`, or what a pointer points at. False where the decode would
// refuse the operand or must judge it.
template <typename T>
inline bool relocatedSource(VmContext &ctx, quint8 *memory, const PredecodedStep &s, int i, T &v, int kind = 0)
{
    if ((s.bits >> i) & 1) {
        v = T(s.operand[i]);
        return true;
    }
    int at = s.operand[i];
    if (checked(s, i)) {
        // Variables and pointers are always checked.
        if (at < 0)
            return readIndirect(ctx, memory, at, kind, &v, sizeof(T));
        at = vmDataOffset(ctx, at);
        if (at < 0 || at + int(sizeof(T)) > Device::kImageSize)
            return false;
    }
    std::memcpy(&v, memory + at, sizeof(T));
    return true;
}

// The destination word of a relocating shape, `width` bytes as decoded and
// `extraWords` more after it, or nullptr where the handler would refuse it
// (or decode it: a variable that is no plain `kind`). A variable or pointer
// is found as IndirectOperand codes it.
inline quint8 *relocatedDestination(VmContext &ctx, quint8 *memory, const PredecodedStep &s, int width,
                                    int extraWords, int kind = 0)
{
    if (!checked(s, 2))
        return memory + s.operand[2];
    if (s.operand[2] < 0)
        return indirectDestination(ctx, memory, s.operand[2], width, extraWords, kind);
    const int at = vmDataOffset(ctx, s.operand[2]);
    if (at < 0 || at + width > Device::kImageSize || !vmDestinationFits(memory + at, extraWords))
        return nullptr;
    return memory + at;
}

// Stores a result of 2, 4 or 8 bytes; a checked destination through the
// handler's store, which keeps the write rules of the system words.
template <typename V>
inline void storeResult(VmContext &ctx, const PredecodedStep &s, quint8 *d, V value)
{
    if (!checked(s, 2)) {
        if constexpr (sizeof(V) == 2)
            writeLe16(d, value);
        else if constexpr (sizeof(V) == 4)
            writeLe32(d, value);
        else
            writeLe64(d, value);
    } else if constexpr (sizeof(V) == 2) {
        (void)vmStoreWord16(ctx, d, value);
    } else if constexpr (sizeof(V) == 4) {
        (void)vmStoreWord32(ctx, d, value);
    } else {
        (void)vmStoreWord64(ctx, d, value);
    }
}

// Multiply or divide of a relocating shape as the gated handler does them;
// false hands the instruction back (a refused operand, a zero divisor).
template <typename T, bool Multiply>
bool multiplyOrDivide(VmContext &ctx, quint8 *memory, const PredecodedStep &s)
{
    using Wide = std::conditional_t<sizeof(T) == 2, qint32, qint64>;
    using Bits = std::conditional_t<sizeof(T) == 2, quint16, quint32>;
    using WideBits = std::conditional_t<sizeof(T) == 2, quint32, quint64>;
    T a = 0, b = 0;
    if (!relocatedSource(ctx, memory, s, 0, a) || !relocatedSource(ctx, memory, s, 1, b))
        return false;
    constexpr int words = sizeof(T) / 2;
    quint8 *d = relocatedDestination(ctx, memory, s, sizeof(T), Multiply ? 2 * words - 1 : words - 1);
    if (!d)
        return false;
    const Wide x = a, y = b;
    if (Multiply) {
        storeResult(ctx, s, d, WideBits(x * y));
        return true;
    }
    if (y == 0)
        return false;
    storeResult(ctx, s, d, Bits(x / y));  // MIN / -1 wraps to MIN
    return true;
}

// The result of a comparison contact combined as its page says; false hands
// a load under a step section or master control back to the handler, which
// combines it with their state.
inline bool combineContact(VmContext &ctx, quint8 mode, bool c)
{
    switch (mode >> 4) {
    case 0xD:
        if (ctx.inStepSection || ctx.inMasterControl == 1)
            return false;
        vmPushResult(ctx, c);
        return true;
    case 0xE:
        vmAndResult(ctx, c);
        return true;
    default:
        vmOrResult(ctx, c);
        return true;
    }
}

// The shapes the scan's loop runs inline, on the logic result `acc`; the
// contacts and the coil without branches on the bits, as a program's data
// follows no pattern the processor could learn.
inline quint8 contactValue(const quint8 *memory, const PredecodedStep &s)
{
    return quint8(((memory[s.operand[0]] & s.bits) != 0) ^ (s.mode & 1));
}

inline void loadBit(const quint8 *memory, const PredecodedStep &s, quint8 &acc)
{
    acc = quint8(acc << 1 | contactValue(memory, s));
}

inline void andBit(const quint8 *memory, const PredecodedStep &s, quint8 &acc)
{
    acc &= quint8(0xFE | contactValue(memory, s));
}

inline void orBit(const quint8 *memory, const PredecodedStep &s, quint8 &acc)
{
    acc |= contactValue(memory, s);
}

inline void outBit(quint8 *memory, const PredecodedStep &s, quint8 acc)
{
    quint8 &byte = memory[s.operand[0]];
    byte = quint8((byte & ~s.bits) | (s.bits & -(acc & 1)));
}

inline void resetBit(quint8 *memory, const PredecodedStep &s, quint8 acc)
{
    if (acc & 1)
        memory[s.operand[0]] &= quint8(~s.bits);
}

inline void addWord(quint8 *memory, const PredecodedStep &s, quint8 acc)
{
    if (acc & 1)
        writeLe16(memory + s.operand[2], quint16(wordOperand(memory, s, 0) + wordOperand(memory, s, 1)));
}

inline void subtractWord(quint8 *memory, const PredecodedStep &s, quint8 acc)
{
    if (acc & 1)
        writeLe16(memory + s.operand[2], quint16(wordOperand(memory, s, 0) - wordOperand(memory, s, 1)));
}

inline void moveWord(quint8 *memory, const PredecodedStep &s, quint8 acc)
{
    if (acc & 1)
        writeLe16(memory + s.operand[1], quint16(wordOperand(memory, s, 0)));
}

inline void incrementWord(quint8 *memory, const PredecodedStep &s, quint8 acc)
{
    if (acc & 1)
        writeLe16(memory + s.operand[0], quint16(readLe16(memory + s.operand[0]) + 1));
}

// A 16-bit comparison contact combined as combineContact does; false hands
// a load under a step section or master control back to the handler.
inline bool compareWord(const VmContext &ctx, const quint8 *memory, const PredecodedStep &s, quint8 &acc)
{
    const bool c = vmIntegerContactHolds(s.mode, qint16(wordOperand(memory, s, 0)), qint16(wordOperand(memory, s, 1)));
    switch (s.mode >> 4) {
    case 0xD:
        if (ctx.inStepSection || ctx.inMasterControl == 1)
            return false;
        acc = quint8(acc << 1 | (c ? 1 : 0));
        return true;
    case 0xE:
        if (!c)
            acc &= 0xFE;
        return true;
    default:
        if (c)
            acc |= 1;
        return true;
    }
}

// Runs an instruction of a pre-decoded shape as its handler would, leaving
// codePointer to the caller. Returns the code words run, a constant of each
// shape, so that the next position never waits for the step's memory; 0
// (nothing done) for the shapes that run through their handler, and where
// the state asks for what only the handler does.
inline int runShape(VmContext &ctx, const PredecodedStep &s, const quint16 *pc, quint8 *memory)
{
    using Step = PredecodedStep;
    quint8 &acc = ctx.accumulator;
    switch (s.shape) {
    case Step::Decode:
    case Step::Dispatch:
        return 0;
    case Step::LoadBit:
        loadBit(memory, s, acc);
        return shapeWords(Step::LoadBit);
    case Step::AndBit:
        andBit(memory, s, acc);
        return shapeWords(Step::AndBit);
    case Step::OrBit:
        orBit(memory, s, acc);
        return shapeWords(Step::OrBit);
    case Step::EdgeBit: {
        // The edge bits of the contact: its operand's position, and the one after.
        const quint32 position = ctx.positionOf(pc + 1);
        vmApplyContact(ctx, s.mode, memory[s.operand[0]] & s.bits, position, position + 1);
        return shapeWords(Step::EdgeBit);
    }
    case Step::OutBit:
        outBit(memory, s, acc);
        return shapeWords(Step::OutBit);
    case Step::SetBit:
        if (acc & 1) {
            if (ctx.inStepSection)
                return 0;  // a step transfer
            memory[s.operand[0]] |= s.bits;
        }
        return shapeWords(Step::SetBit);
    case Step::ResetBit:
        resetBit(memory, s, acc);
        return shapeWords(Step::ResetBit);
    case Step::Block:
        vmBlockOperation(ctx, quint16(s.operand[0]));
        return shapeWords(Step::Block);
    case Step::AddWord:
        addWord(memory, s, acc);
        return shapeWords(Step::AddWord);
    case Step::SubtractWord:
        subtractWord(memory, s, acc);
        return shapeWords(Step::SubtractWord);
    case Step::MoveWord:
        moveWord(memory, s, acc);
        return shapeWords(Step::MoveWord);
    case Step::IncrementWord:
        incrementWord(memory, s, acc);
        return shapeWords(Step::IncrementWord);
    case Step::CompareWord:
        return compareWord(ctx, memory, s, acc) ? shapeWords(Step::CompareWord) : 0;
    case Step::CompareDouble: {
        qint32 a = 0, b = 0;
        if (!relocatedSource(ctx, memory, s, 0, a) || !relocatedSource(ctx, memory, s, 1, b))
            return 0;
        return combineContact(ctx, s.mode, vmIntegerContactHolds(s.mode, a, b)) ? s.words : 0;
    }
    case Step::AddDouble:
        if (acc & 1) {
            const quint32 a = quint32(doubleOperand(memory, s, 0)), b = quint32(doubleOperand(memory, s, 1));
            writeLe32(memory + s.operand[2], a + b);
        }
        return s.mode;
    case Step::SubtractDouble:
        if (acc & 1) {
            const quint32 a = quint32(doubleOperand(memory, s, 0)), b = quint32(doubleOperand(memory, s, 1));
            writeLe32(memory + s.operand[2], a - b);
        }
        return s.mode;
    case Step::MoveDouble:
        if (acc & 1)
            writeLe32(memory + s.operand[1], quint32(doubleOperand(memory, s, 0)));
        return s.mode;
    case Step::IncrementDouble:
        if (acc & 1)
            writeLe32(memory + s.operand[0], readLe32(memory + s.operand[0]) + 1);
        return s.mode;
    case Step::JumpIfBit:
        if (acc & 1) {
            const quint16 bit = checked(s, 0) ? vmRelocateBit(ctx, quint16(s.operand[0])) : quint16(s.operand[0]);
            if (bool((memory[bit >> 3] >> (bit & 7)) & 1) == bool(s.mode)) {
                // The skip counts from the end of the instruction; a target
                // outside the program is the handler's error.
                const qptrdiff target = (pc - ctx.programBegin) + s.words + s.operand[1];
                if (target < 0 || target >= ctx.programEnd - ctx.programBegin)
                    return 0;
                return s.words + s.operand[1];
            }
        }
        return s.words;
    case Step::CompareToBit: {
        if (!(acc & 1))
            return s.words;
        const quint16 bit = checked(s, 2) ? vmRelocateBit(ctx, quint16(s.operand[2])) : quint16(s.operand[2]);
        quint8 *word = memory + (bit >> 4) * 2;
        if (checked(s, 2) && !vmDestinationFits(word, 0))
            return 0;
        bool holds;
        if (s.mode & 0x10) {
            quint32 a = 0, b = 0;
            if (!relocatedSource(ctx, memory, s, 0, a, IecKind::Real)
                || !relocatedSource(ctx, memory, s, 1, b, IecKind::Real))
                return 0;
            holds = vmRealRelationHolds(s.mode, vmRealOf(a), vmRealOf(b));
        } else if (s.mode & 1) {
            qint32 a = 0, b = 0;
            if (!relocatedSource(ctx, memory, s, 0, a, IecKind::Dword)
                || !relocatedSource(ctx, memory, s, 1, b, IecKind::Dword))
                return 0;
            holds = vmIntegerRelationHolds(s.mode, a, b);
        } else {
            qint16 a = 0, b = 0;
            if (!relocatedSource(ctx, memory, s, 0, a, IecKind::Word)
                || !relocatedSource(ctx, memory, s, 1, b, IecKind::Word))
                return 0;
            holds = s.mode & PredecodedStep::kUnsignedWords ? vmIntegerRelationHolds(s.mode, quint16(a), quint16(b))
                                                            : vmIntegerRelationHolds(s.mode, a, b);
        }
        if (checked(s, 2))
            vmStoreBit(ctx, word, holds, bit & 15);
        else if (holds)
            memory[bit >> 3] |= quint8(1u << (bit & 7));
        else
            memory[bit >> 3] &= quint8(~(1u << (bit & 7)));
        return s.words;
    }
    case Step::LoadAddress: {
        if (!(acc & 1))
            return s.words;
        int base = s.operand[0];
        if (checked(s, 0)) {
            base = vmDataOffset(ctx, base);
            if (base < 0 || base + 2 > Device::kImageSize)
                return 0;
        }
        quint32 offset = 0;
        quint8 *d = relocatedDestination(ctx, memory, s, 4, 1);
        if (!relocatedSource(ctx, memory, s, 1, offset) || !d)
            return 0;
        // A pointer counts bits from the image's start.
        storeResult(ctx, s, d, quint32(base) * 8 + offset);
        return s.words;
    }
    case Step::ConvertInteger: {
        if (!(acc & 1))
            return s.words;
        qint64 v = 0;
        if (s.mode == IecKind::Int) {
            qint16 x = 0;
            if (!relocatedSource(ctx, memory, s, 0, x))
                return 0;
            v = x;
        } else {
            qint32 x = 0;
            if (!relocatedSource(ctx, memory, s, 0, x))
                return 0;
            v = x;
        }
        const int to = s.operand[1];
        quint8 *d = relocatedDestination(ctx, memory, s, to == IecKind::Int ? 2 : 4, to == IecKind::Int ? 0 : 1);
        if (!d)
            return 0;
        if (to == IecKind::Int)
            storeResult(ctx, s, d, quint16(v));
        else
            storeResult(ctx, s, d, to == IecKind::Real ? vmBitsOf(float(v)) : quint32(v));
        return s.words;
    }
    case Step::TypedArithmetic:
        if (!(acc & 1))
            return s.words;
        // Modulo the type's width the sum and product of the inputs' bits
        // are those of the handler's unsigned 64-bit accumulation.
        if (s.mode & 1) {
            quint32 a = 0, b = 0;
            quint8 *d = relocatedDestination(ctx, memory, s, 4, 1, IecKind::Dword);
            if (!relocatedSource(ctx, memory, s, 0, a, IecKind::Dword)
                || !relocatedSource(ctx, memory, s, 1, b, IecKind::Dword) || !d)
                return 0;
            storeResult(ctx, s, d, quint32(s.mode & 2 ? a * b : a + b));
        } else {
            quint16 a = 0, b = 0;
            quint8 *d = relocatedDestination(ctx, memory, s, 2, 0, IecKind::Word);
            if (!relocatedSource(ctx, memory, s, 0, a, IecKind::Word)
                || !relocatedSource(ctx, memory, s, 1, b, IecKind::Word) || !d)
                return 0;
            storeResult(ctx, s, d, quint16(s.mode & 2 ? quint32(a) * b : quint32(a) + b));
        }
        return s.words;
    case Step::RealArithmetic: {
        if (!(acc & 1))
            return s.words;
        quint32 a = 0, b = 0;
        quint8 *d = relocatedDestination(ctx, memory, s, 4, 1, IecKind::Real);
        if (!relocatedSource(ctx, memory, s, 0, a, IecKind::Real)
            || (s.mode != 4 && !relocatedSource(ctx, memory, s, 1, b, IecKind::Real)) || !d)
            return 0;
        if (s.mode == 4) {
            storeResult(ctx, s, d, a);
            return s.words;
        }
        const float x = vmRealOf(a), y = vmRealOf(b);
        // A zero divisor (also -0; a NaN is accepted) is the handler's to report.
        if (s.mode == 3 && y == 0.0f)
            return 0;
        const float r = s.mode == 0 ? x + y : s.mode == 1 ? x - y : s.mode == 2 ? x * y : x / y;
        storeResult(ctx, s, d, vmBitsOf(r));
        return s.words;
    }
    case Step::WordArithmetic: {
        if (!(acc & 1))
            return s.words;
        qint16 a = 0, b = 0;
        quint8 *d = relocatedDestination(ctx, memory, s, 2, 0, IecKind::Word);
        if (!d || !relocatedSource(ctx, memory, s, 0, a, IecKind::Word)
            || (s.mode != 2 && !relocatedSource(ctx, memory, s, 1, b, IecKind::Word)))
            return 0;
        const qint32 x = a, y = b;
        storeResult(ctx, s, d, quint16(s.mode == 0 ? x + y : s.mode == 1 ? x - y : x));
        return s.words;
    }
    case Step::MultiplyWord:
        return !(acc & 1) || multiplyOrDivide<qint16, true>(ctx, memory, s) ? s.words : 0;
    case Step::DivideWord:
        return !(acc & 1) || multiplyOrDivide<qint16, false>(ctx, memory, s) ? s.words : 0;
    case Step::MultiplyDouble:
        return !(acc & 1) || multiplyOrDivide<qint32, true>(ctx, memory, s) ? s.words : 0;
    case Step::DivideDouble:
        return !(acc & 1) || multiplyOrDivide<qint32, false>(ctx, memory, s) ? s.words : 0;
    }
    return 0;
}

} // namespace

// The routes of runDecoded: the words it runs itself or stops at get none.
const OpcodeEntry *vmDispatchedEntry(quint16 w)
{
    const OpcodeTable &table = OpcodeTable::instance();
    switch (w >> 8) {
    case 0x00:
        if (table.compact(w).handler)
            return &table.compact(w);
        if (w == CodeWord::End || w == CodeWord::Fend || w == CodeWord::Iret)
            return nullptr;
        break;
    case CodeWord::Ld >> 8:
        if (CodeWord::isDirectContact(w))
            return nullptr;
        break;
    case CodeWord::OutTimerConst >> 8:
    case CodeWord::OutTimerReg >> 8:
    case CodeWord::OutCounterConst >> 8:
    case CodeWord::OutCounterReg >> 8:
    case CodeWord::HeaderP >> 8:
    case CodeWord::Nop >> 8:
        return nullptr;
    default:
        if (CodeWord::isStepLoad(w))
            return nullptr;
        break;
    }
    const OpcodeEntry *e = table.lookup(w);
    return e && e->handler ? e : nullptr;
}

void vmSkipInstruction(VmContext &ctx, const OpcodeTraits &traits)
{
    switch (traits.skipBy) {
    case SkipBy::Words:
        ctx.codePointer += traits.skipCount;
        break;
    case SkipBy::Operands:
        vmSkipOperands(ctx, traits.skipCount);
        break;
    case SkipBy::Inputs:
        vmSkipOperands(ctx, takeCount(ctx) + traits.skipCount);
        break;
    case SkipBy::ElementBit:
        ctx.codePointer += operandKind(ctx.codePointer[0], ctx.codePointer[1]) == OperandKind::WordPointer ? 3 : 4;
        break;
    case SkipBy::Parameters:
        if (traits.skipCount > 0) {
            vmSkipOperands(ctx, traits.skipCount - 1);
            vmSkipOperands(ctx, takeCount(ctx));
        }
        break;
    }
}

int vmInstructionWords(VmContext &ctx, const quint16 *p)
{
    const quint16 w = *p;
    const int high = w >> 8;
    if (CodeWord::isDirectContact(w))
        return 2;
    if (CodeWord::isTimerCoil(w) || CodeWord::isCounterCoil(w))
        return 3;
    const OpcodeEntry *e = high == 0 ? &OpcodeTable::instance().compact(w) : nullptr;
    if (!e || !e->handler)
        e = opcodeLookup(w);
    if (!e || !e->handler)
        return 1;  // run inline in one word, or a word the interpreter stops at
    const quint16 *saved = ctx.codePointer;
    ctx.codePointer = p + 1;
    vmSkipInstruction(ctx, e->traits);
    const int words = int(ctx.codePointer - p);
    ctx.codePointer = saved;
    return std::max(1, words);
}

void vmDispatch(VmContext &ctx)
{
    const quint16 word = *ctx.codePointer;
    const OpcodeEntry *e = opcodeLookup(word);
    ++ctx.codePointer;
    if (!e || !e->handler) {
        vmOperationError(ctx, Device::SM_NoHandler, VmError::InvalidCode);
        return;
    }
    runEntry(ctx, *e, word);
}

namespace {

// The code word at codePointer decoded as it runs; false at the end of the
// scan. vmDispatchedEntry gives the same routes to the pre-decoder.
bool runDecoded(VmContext &ctx, const OpcodeTable &table)
{
    const quint16 w = *ctx.codePointer;
    switch (w >> 8) {
    case 0x00: {
        const OpcodeEntry &e = table.compact(w);
        if (e.handler) {
            ++ctx.codePointer;
            runEntry(ctx, e, w);
        } else if (w == CodeWord::End || w == CodeWord::Fend) {
            return false;
        } else if (w == CodeWord::Iret) {
            if (ctx.host)
                ctx.host->copyOutputImages(ctx);
            return false;
        } else {
            vmDispatch(ctx);
        }
        break;
    }
    case CodeWord::Ld >> 8:
        if (CodeWord::isDirectContact(w)) {
            ++ctx.codePointer;
            vmCompactContact(ctx, w);
        } else {
            vmDispatch(ctx);
        }
        break;
    case CodeWord::OutTimerConst >> 8:
    case CodeWord::OutTimerReg >> 8:
        ++ctx.codePointer;
        vmCompactTimerCoil(ctx, w);
        break;
    case CodeWord::OutCounterConst >> 8:
    case CodeWord::OutCounterReg >> 8:
        ++ctx.codePointer;
        vmCompactCounterCoil(ctx, w);
        break;
    case CodeWord::HeaderP >> 8:
        ++ctx.codePointer;
        break;
    case (CodeWord::StepLoad >> 8) + 0:
    case (CodeWord::StepLoad >> 8) + 1:
    case (CodeWord::StepLoad >> 8) + 2:
    case (CodeWord::StepLoad >> 8) + 3:
        static_assert(CodeWord::StepLoadLast >> 8 == (CodeWord::StepLoad >> 8) + 3, "four step pages");
        ++ctx.codePointer;
        vmStepLoad(ctx, w);
        break;
    case CodeWord::Nop >> 8:
        ++ctx.codePointer;
        if (CodeWord::isBlockOperation(w))
            vmBlockOperation(ctx, w);
        else
            vmOperationError(ctx, Device::SM_InvalidCode, VmError::InvalidCode);
        break;
    default:
        vmDispatch(ctx);
        break;
    }
    return true;
}

} // namespace

void vmRunScan(VmContext &ctx, const quint16 *begin)
{
    using Step = PredecodedStep;
    const OpcodeTable &table = OpcodeTable::instance();
    quint8 *const memory = plcBitMemory();
    ctx.memory = memory;
    ctx.loopsActive = 0;
    const VmBreakpointHook *const breakpoints = ctx.breakpointEngine.get();
    // The table, the code pointer and the logic result live here while the
    // inline shapes run (a byte store through `memory` may alias anything
    // in ctx, so nothing the loop reads most stays there); ctx has them for
    // every other step.
    const PredecodedStep *const steps = ctx.predecoded.steps();
    const quint16 *stepsBegin = ctx.predecoded.begin();
    const quint16 *pc = begin;
    const PredecodedStep *step = nullptr;
    quint8 acc = ctx.accumulator;
    unsigned untilBreakCheck = ScanBreak::kInterval;
    const bool askEveryStep = breakpoints || ctx.state != PlcRun;

    // The shapes every ladder program runs most are run here, each ending
    // in its own jump to the next step's shape: one indirect jump per shape
    // lets the processor learn which shape follows which, where a single
    // shared dispatch mispredicts on every change of shape. Every other
    // step goes through `general`, with the logic result back in ctx.
    static const void *const kInline[] = {
        &&general,        // Decode
        &&general,        // Dispatch
        &&loadBit, &&andBit, &&orBit,
        &&general,        // EdgeBit
        &&outBit,
        &&general,        // SetBit: a step transfer is the handler's
        &&resetBit,
        &&general,        // Block
        &&addWord, &&subtractWord, &&moveWord, &&incrementWord, &&compareWord,
        // The 32-bit and relocating shapes.
        &&general, &&general, &&general, &&general, &&general, &&general, &&general, &&general, &&general,
        &&general, &&general, &&general, &&general, &&general, &&general, &&general,
    };
    static_assert(Step::LoadBit == 2 && Step::OutBit == 6 && Step::ResetBit == 8 && Step::AddWord == 10
                      && Step::CompareWord == 14 && sizeof kInline / sizeof kInline[0] == Step::WordArithmetic + 1,
                  "kInline follows the order of the shapes");

    // The next step, `words` on. Its position stays inside the table: an
    // inline shape is never decoded past the end of the code buffer. The
    // inline shapes never change the state (other threads change it
    // between scans, and ask for a break through scanBreak).
#define VM_NEXT_STEP(words)                                                                                    \
    do {                                                                                                       \
        pc += (words);                                                                                         \
        step += (words);                                                                                       \
        if (Q_UNLIKELY(--untilBreakCheck == 0))                                                                \
            goto checks;                                                                                       \
        goto *kInline[step->shape];                                                                            \
    } while (false)

top:
    if (breakpoints && breakpoints->isActive()) {
        ctx.accumulator = acc;
        ctx.codePointer = pc;
        // A scan held at a breakpoint that a stop let go ends where it was held.
        if (ctx.scanBreak.requested())
            return;
        ctx.breakpointEngine->checkPosition(ctx.positionOf(pc));
        acc = ctx.accumulator;
    }
    {
        const size_t at = size_t(pc - stepsBegin);
        step = at < size_t(PredecodedProgram::kSteps) ? steps + at : nullptr;
        // With breakpoints, or when not running (the scan then ends after one
        // step), every step goes through `general`, back here after it.
        if (!step || askEveryStep)
            goto general;
        goto *kInline[step->shape];
    }

loadBit:
    loadBit(memory, *step, acc);
    VM_NEXT_STEP(shapeWords(Step::LoadBit));
andBit:
    andBit(memory, *step, acc);
    VM_NEXT_STEP(shapeWords(Step::AndBit));
orBit:
    orBit(memory, *step, acc);
    VM_NEXT_STEP(shapeWords(Step::OrBit));
outBit:
    outBit(memory, *step, acc);
    VM_NEXT_STEP(shapeWords(Step::OutBit));
resetBit:
    resetBit(memory, *step, acc);
    VM_NEXT_STEP(shapeWords(Step::ResetBit));
addWord:
    addWord(memory, *step, acc);
    VM_NEXT_STEP(shapeWords(Step::AddWord));
subtractWord:
    subtractWord(memory, *step, acc);
    VM_NEXT_STEP(shapeWords(Step::SubtractWord));
moveWord:
    moveWord(memory, *step, acc);
    VM_NEXT_STEP(shapeWords(Step::MoveWord));
incrementWord:
    incrementWord(memory, *step, acc);
    VM_NEXT_STEP(shapeWords(Step::IncrementWord));
compareWord:
    if (!compareWord(ctx, memory, *step, acc))
        goto general;
    VM_NEXT_STEP(shapeWords(Step::CompareWord));
#undef VM_NEXT_STEP

general:
    // `step` is the step at pc, or nullptr outside the table.
    ctx.accumulator = acc;
    ctx.operandPointer = pc + 1;
    if (const int words = step ? runShape(ctx, *step, pc, memory) : 0) {
        pc += words;
    } else {
        ctx.codePointer = pc;
        bool more;
        if (step && step->shape == Step::Dispatch) {
            ++ctx.codePointer;
            runEntry(ctx, *ctx.predecoded.entryOf(step), *pc);
            more = true;
        } else {
            more = runDecoded(ctx, table);
        }
        pc = ctx.codePointer;
        if (!more)
            return;
        // A handler's host may have set another program.
        stepsBegin = ctx.predecoded.begin();
    }
    acc = ctx.accumulator;
    if (ctx.state != PlcRun) {
        ctx.codePointer = pc;
        return;
    }
    --untilBreakCheck;

checks:
    // After a step, with untilBreakCheck counted down for it.
    if (ctx.state != PlcRun) {
        ctx.accumulator = acc;
        ctx.codePointer = pc;
        return;
    }
    if (untilBreakCheck == 0) {
        untilBreakCheck = ScanBreak::kInterval;
        if (ctx.scanBreak.requested() || longScanHasWork(ctx)) {
            ctx.accumulator = acc;
            ctx.codePointer = pc;
            return;
        }
    }
    goto top;
}
