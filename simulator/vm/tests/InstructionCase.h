#pragma once

#include "VmFixture.h"

#include <ostream>
#include <utility>

// One row of an instruction table: data registers before, the code words
// run under an always-on contact, one expected data register (16 or 32
// bits) and flags, or the operation error the row must report.
struct InstructionCase
{
    const char *name = "";
    std::vector<std::pair<int, quint16>> before;  // D register, value
    Asm::Words body;
    int d = 0;
    quint32 expected = 0;
    int bits = 16;
    quint16 error = 0;
    std::vector<quint16> flagsOn;
    std::vector<quint16> flagsOff;
};

inline InstructionCase caseOf(const char *name, std::vector<std::pair<int, quint16>> before, Asm::Words body, int d)
{
    InstructionCase c;
    c.name = name;
    c.before = std::move(before);
    c.body = std::move(body);
    c.d = d;
    return c;
}

// The row's expectation: a value of `bits` bits and flags, or an error.
inline InstructionCase expecting(InstructionCase c, quint32 expected, int bits = 16, std::vector<quint16> on = {},
                                 std::vector<quint16> off = {}, quint16 error = 0)
{
    c.expected = expected;
    c.bits = bits;
    c.flagsOn = std::move(on);
    c.flagsOff = std::move(off);
    c.error = error;
    return c;
}

inline std::ostream &operator<<(std::ostream &os, const InstructionCase &c) { return os << c.name; }

inline std::vector<std::pair<int, quint16>> dWords(int first, std::initializer_list<quint16> values)
{
    std::vector<std::pair<int, quint16>> out;
    for (quint16 v : values)
        out.emplace_back(first++, v);
    return out;
}
inline std::vector<std::pair<int, quint16>> dReal(int n, float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    return {{n, quint16(bits)}, {n + 1, quint16(bits >> 16)}};
}
inline quint32 realBits(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

class InstructionTable : public VmFixture, public ::testing::WithParamInterface<InstructionCase>
{
protected:
    // Runs the row once; a refused row must leave its destination as it was.
    void runCase(const InstructionCase &c)
    {
        for (const auto &[n, v] : c.before)
            setD(n, v);
        const quint32 old = c.bits == 32 ? quint32(d32(c.d)) : d(c.d);
        load(Asm::Program{Asm::w({Asm::LD, Asm::SM(0)}), c.body, Asm::w({Asm::END})});
        setBit(Asm::SM(0), true);
        scan();
        const quint32 now = c.bits == 32 ? quint32(d32(c.d)) : d(c.d);
        if (c.error) {
            expectOperandError(c.error);
            EXPECT_EQ(now, old) << "destination changed although refused";
        } else {
            expectNoError();
            EXPECT_EQ(now, c.expected);
        }
        for (quint16 f : c.flagsOn)
            EXPECT_TRUE(bit(f)) << "flag " << f - Asm::SM(0);
        for (quint16 f : c.flagsOff)
            EXPECT_FALSE(bit(f)) << "flag " << f - Asm::SM(0);
    }
};

#define INSTRUCTION_TABLE(Suite, ...)                                                                              \
    class Suite : public InstructionTable {};                                                                      \
    TEST_P(Suite, Runs) { runCase(GetParam()); }                                                                   \
    INSTANTIATE_TEST_SUITE_P(Rows, Suite, ::testing::ValuesIn(std::vector<InstructionCase>{__VA_ARGS__}),         \
                             [](const auto &info) { return std::string(info.param.name); })
