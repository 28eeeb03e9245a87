#pragma once

#include "VmContext.h"

// A handler runs with codePointer on the word after its code word and must
// leave it on the next code word.
using VmHandler = void (*)(VmContext &ctx, quint16 word);

// When the dispatch lets a handler's body run (the instruction forms).
enum class ExecForm : quint8 {
    Unconditional,  // always; the body looks at the accumulator itself
    Gated,          // accumulator bit 0 is 1
    Pulse,          // rising edge of accumulator bit 0 at this instruction
};

// How an instruction's operands are stepped over: by the dispatch when the
// instruction does not run, and by the loader's marker scan for every
// instruction, including those that always run.
enum class SkipBy : quint8 {
    Words,       // skipCount code words
    Operands,    // skipCount operands, each by its own length
    Inputs,      // a count n, n inputs, then skipCount further operands
    Parameters,  // skipCount operands, the last the number of operands that follow
    ElementBit,  // an element (four words) or a pointer held in a word (three words)
};

struct OpcodeTraits
{
    const char *name = nullptr;
    ExecForm form = ExecForm::Unconditional;
    SkipBy skipBy = SkipBy::Words;
    quint8 skipCount = 0;
};

struct OpcodeEntry
{
    quint16 opcode = 0;
    VmHandler handler = nullptr;
    OpcodeTraits traits;
};

// One instruction family's contribution: handlers bound to codes of the
// opcode list. A family is added by its own files and one line in
// OpcodeTable.cpp.
struct OpcodeBinding
{
    quint16 opcode;
    VmHandler handler;
    OpcodeTraits traits;
};

struct OpcodeFamily
{
    const OpcodeBinding *bindings;
    int count;
};

template <int N>
constexpr OpcodeFamily opcodeFamily(const OpcodeBinding (&b)[N])
{
    return {b, N};
}

// The process-wide table: every opcode of the instruction set sorted
// ascending, with the handler of the families built so far.
class OpcodeTable
{
public:
    static constexpr int kOpcodeCount = 660;

    static const OpcodeTable &instance();

    int size() const { return kOpcodeCount; }
    const OpcodeEntry &at(int i) const { return m_entries[i]; }
    // Entry of a code word, or nullptr; code word 0 is never found.
    const OpcodeEntry *lookup(quint16 word) const
    {
        const quint16 i = m_byWord[word];
        return i == kNoEntry ? nullptr : m_entries + i;
    }
    // Index of the first entry with high byte >= h, h = 0..256.
    quint16 firstOfHighByte(int h) const { return m_index[h]; }
    // The compact codes the interpreter runs without a table lookup
    // (OUT, SET and RST direct, the moves 0x0028/0x0029 and the adds and subtracts
    // 0x0038-0x003B); an entry without handler for other words below 0x100.
    const OpcodeEntry &compact(quint16 word) const { return m_compact[word & 0xFF]; }
    static bool isCompactCode(quint16 word);
    // Codes a family binds that are not in the opcode list (a build fault).
    const QVector<quint16> &unlistedBindings() const { return m_unlisted; }

private:
    OpcodeTable();
    OpcodeEntry m_entries[kOpcodeCount];
    quint16 m_index[257];
    OpcodeEntry m_compact[256];
    QVector<quint16> m_unlisted;
    // Entry index of every code word, kNoEntry for a word that is no opcode.
    static constexpr quint16 kNoEntry = 0xFFFF;
    quint16 m_byWord[65536];
};

const OpcodeEntry *opcodeLookup(quint16 word);
