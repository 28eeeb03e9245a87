#include "OpcodeTable.h"

#include "InstructionFamilies.h"

#include <quillon/codewords/FixedInstructions.h>

#include <algorithm>
#include <iterator>

namespace {

// Every opcode of the instruction set beside the fixed instructions, by high
// byte: low bytes and ranges of low bytes in hex.
struct OpcodeRow
{
    quint8 high;
    const char *lows;
};

constexpr OpcodeRow kOpcodeList[] = {
    {0x00, "0A,10,12,20,22,24-27,2A,2C-2E,30-37,3C-54,56,58,5A,5C,5E,60,62,64,66-6B,70-74,76,"
           "8A-8E,90,94,96,9A,A2,B4,B6,B8,ED,EF,F1,F9,FB,FD,FF"},
    {0x01, "01,03,05,07,09,0B,0D,0F,11-13,15,17,19,1B,1D,1F,21,23,28-2A,2C,2E,30,36-37,3A-3B,51,53,55,57-5C,5E,"
           "62-67,80,84,88,90-A4,A6,A8,AA,AC,AE,B0,B2,B4,B6,B8,BA,BC,D0-D5,D8-DD,E0-E5,E8-ED,F0-F5,F8-FD"},
    {0x02, "70,72,80-91"},
    {0x04, "00-0B,11,13,15,17,19,1B,20,22"},
    {0x10, "10,12,24-2A,2C-2E,30-54,56,58,5A,5C,5E,60,62,64,66-6B,70-74,76,8A-8B,94,A2,B4,B6,B8,ED,EF,F1,F9,FB,"
           "FD,FF"},
    {0x11, "01,03,05,07,09,0B,0D,0F,11-13,15,17,19,1B,1D,1F,21,23,28-2A,2C,2E,30,36-37,51,53,55,57-5C,5E,64-67,80,"
           "88,90-A4,A6,A8,AA,AC,AE,B0,B2,B4,B6,B8,BA,BC"},
    {0x12, "00,02,04,06,08,12"},
    {0x15, "02,12"},
    {0x80, "00-07,0B-22"},
    {0x81, "00-02"},
    {0x82, "00"},
    {0x83, "00-01,10-11,20-23,30-33,40,42,60-62"},
    {0x84, "00-19"},
    {0x85, "00-01"},
    {0x87, "00-01"},
    {0x91, "00-03,11-13,24-26,2A,2D-2F,31-33,38-3A,3D-3F,42-45,48,50-52,56,58,60,62,67-69,6B,70-76,79,7B-7E,82-84,"
           "86,8A-8C,8E,92-94,96,9A-9C,9E,A2-A4,A6,AA,B2,BA-BB,C2,CA,D2"},
    {0x92, "00-08,10-2D"},
};

int hexByte(const char *&p)
{
    int v = 0;
    for (int i = 0; i < 2; ++i, ++p)
        v = v * 16 + (*p <= '9' ? *p - '0' : *p - 'A' + 10);
    return v;
}

// The fixed instructions the table dispatches: the interpreter loop runs the
// direct contacts, the numbered coils, the stack words and the compact codes
// itself, and the device has no code of its own for the others left out.
bool dispatchedFixed(const CodeWord::FixedInstruction &row)
{
    using namespace CodeWord;
    if (isDirectContact(row.code) || isBlockOperation(row.code) || addsNumber(row.form)
        || OpcodeTable::isCompactCode(row.code))
        return false;
    switch (row.code) {
    case Iret: case Ei: case Di: case StdFbCall: case FbCall: case Ldrb: case Ldrsb:
        return false;
    default:
        return true;
    }
}

QVector<quint16> listedOpcodes()
{
    QVector<quint16> codes;
    for (const CodeWord::FixedInstruction &row : CodeWord::kFixedInstructions) {
        if (!dispatchedFixed(row))
            continue;
        codes.append(row.code);
        if (row.pulseCode)
            codes.append(row.pulseCode);
    }
    for (const OpcodeRow &row : kOpcodeList) {
        const char *p = row.lows;
        while (*p) {
            const int first = hexByte(p);
            int last = first;
            if (*p == '-') {
                ++p;
                last = hexByte(p);
            }
            for (int low = first; low <= last; ++low)
                codes.append(quint16(row.high << 8 | low));
            if (*p == ',')
                ++p;
        }
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

} // namespace

OpcodeTable::OpcodeTable()
{
    const QVector<quint16> codes = listedOpcodes();
    Q_ASSERT(codes.size() == kOpcodeCount);
    for (int i = 0; i < kOpcodeCount; ++i)
        m_entries[i].opcode = codes.value(i);

    for (const OpcodeFamily &family : instructionFamilies()) {
        for (int b = 0; b < family.count; ++b) {
            const OpcodeBinding &binding = family.bindings[b];
            if (isCompactCode(binding.opcode)) {
                m_compact[binding.opcode] = {binding.opcode, binding.handler, binding.traits};
                continue;
            }
            OpcodeEntry *end = m_entries + kOpcodeCount;
            OpcodeEntry *e = std::lower_bound(m_entries, end, binding.opcode,
                                              [](const OpcodeEntry &x, quint16 w) { return x.opcode < w; });
            if (e == end || e->opcode != binding.opcode) {
                m_unlisted.append(binding.opcode);
                continue;
            }
            e->handler = binding.handler;
            e->traits = binding.traits;
        }
    }

    std::fill(std::begin(m_byWord), std::end(m_byWord), kNoEntry);
    for (int i = 0; i < kOpcodeCount; ++i)
        m_byWord[m_entries[i].opcode] = quint16(i);
    m_byWord[0] = kNoEntry;

    int entry = 0;
    for (int h = 0; h <= 256; ++h) {
        while (entry < kOpcodeCount && (m_entries[entry].opcode >> 8) < h)
            ++entry;
        m_index[h] = quint16(entry);
    }
}

bool OpcodeTable::isCompactCode(quint16 word)
{
    switch (word) {
    case CodeWord::Out: case CodeWord::Set: case CodeWord::Rst:
        return true;
    case 0x0028: case 0x0029:                            // the word moves
    case 0x0038: case 0x0039: case 0x003A: case 0x003B:  // the word adds and subtracts
        return true;
    default:
        return false;
    }
}

const OpcodeTable &OpcodeTable::instance()
{
    static const OpcodeTable table;
    return table;
}

const OpcodeEntry *opcodeLookup(quint16 word)
{
    return OpcodeTable::instance().lookup(word);
}
