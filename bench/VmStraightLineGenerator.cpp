// Writes the VM scan benchmark's programs as straight-line C++: one
// statement per instruction, every address a constant, the floor a scan is
// measured against. It reads the very code words the benchmark loads into
// the VM and stops with an error at any word it does not know, so the
// floor cannot drift from the program the VM runs.
#include "VmBenchPrograms.h"

#include <vm/core/PlcInstanceContext.h>
#include <vm/core/VmContext.h>

#include <cstdio>
#include <string>

namespace {

using namespace VmBench;

// Translates one program: function() drives the loop, instruction() decodes one instruction at
// `at`, and the operand helpers each consume their words and hand back C++ text. A helper that
// returns false has set `error`, and callers pass the false straight up, so `out` is of use only
// after function() returns true.
struct Writer
{
    // A reference, so the word list has to outlive the Writer.
    const Words &w;
    size_t at = 0;
    std::string out;
    std::string error;

    void line(const std::string &s) { out += "    " + s + "\n"; }
    bool fail(const std::string &why)
    {
        char where[64];
        // `at` may already be past the end here, in which case the word is shown as 0 instead of
        // being read.
        std::snprintf(where, sizeof where, " (word %zu: 0x%04x)", at, at < w.size() ? w[at] : 0);
        error = why + where;
        return false;
    }

    // The operand at `at` as an expression of `bits` (16, 32 or 64) signed
    // bits; a D register is read at its constant offset.
    bool source(int bits, std::string &expr)
    {
        if (at + 2 > w.size())
            return fail("operand past the end");
        // Kind and value are both decoded from the two words together, hence the bounds check
        // before it. Constants ignore `bits`: 0xFFFF becomes qint32(-1) at either width.
        const quint16 kind = operandKind(w[at], w[at + 1]), value = operandValue(w[at], w[at + 1]);
        if (kind == OperandKind::Const16) {
            expr = "qint32(" + std::to_string(qint16(value)) + ")";
            at += 2;
            return true;
        }
        if (kind == OperandKind::Const32) {
            if (at + 4 > w.size())
                return fail("constant past the end");
            // The value holds the low 16 bits, and the low bytes of the next two words hold bits
            // 16 to 23 and 24 to 31. For example 0x86A0, 0x01 and 0x00 give 0x000186A0, which is
            // 100000.
            const qint32 v = qint32(value | quint32(w[at + 2] & 0xFF) << 16 | quint32(w[at + 3] & 0xFF) << 24);
            expr = "qint32(" + std::to_string(v) + ")";
            at += 4;
            return true;
        }
        std::string offset;
        if (!dataOffset(bits / 8, offset))
            return false;
        expr = (bits == 16 ? "ld16(m + " : "ld32(m + ") + offset + ")";
        return true;
    }

    // A D register whose `bytes` lie below the system words.
    bool dataOffset(int bytes, std::string &offset)
    {
        if (at + 2 > w.size())
            return fail("operand past the end");
        const quint16 kind = operandKind(w[at], w[at + 1]), value = operandValue(w[at], w[at + 1]);
        // Clearing the lowest bit makes the offset even. The limit below covers the operand's
        // whole width, so a wide operand that starts below the system words but reaches into them
        // is refused too.
        const int place = (value + Device::kDataBytes) & ~1;
        if (kind != OperandKind::DataWord || place + bytes > Device::kSystemWordBytes)
            return fail("not a plain D register");
        offset = std::to_string(place);
        at += 2;
        return true;
    }

    // Accepts a D register only; a constant operand ends in an error.
    bool realSource(std::string &expr)
    {
        std::string offset;
        if (!dataOffset(4, offset))
            return false;
        expr = "ldReal(m + " + offset + ")";
        return true;
    }

    // Bit `bit` of the image as 0 or 1.
    static std::string bitValue(int bit)
    {
        // Bit 19, for example, gives ((m[2] >> 3) & 1u).
        return "((m[" + std::to_string(bit >> 3) + "] >> " + std::to_string(bit & 7) + ") & 1u)";
    }

    // Expects `at` on an instruction's first word and, on success, leaves it on the first word of
    // the next one.
    bool instruction()
    {
        const quint16 c = w[at];
        if (CodeWord::isDirectContact(c) && CodeWord::contactOperation(c) <= 7) {
            if (at + 2 > w.size())
                return fail("contact past the end");
            const int function = CodeWord::contactOperation(c);
            const int bit = w[at + 1];
            // A system bit of the local window moves with it.
            const LocalWindow window;
            const int system = bit - Device::kSystemBit;
            // The window's bounds count from the first system bit and the upper one is exclusive.
            // An address in this range is not constant, so it cannot be written as a fixed bit.
            if (system >= window.bitLo && system < window.bitHi)
                return fail("a relocated bit");
            const std::string value = function & 1 ? "(" + bitValue(bit) + " ^ 1u)" : bitValue(bit);
            // The low bit of the operation inverts the contact; 0 to 3 load the result, 4 and 5
            // AND into it, 6 and 7 OR into it. Operation 5 thus emits acc &= (bit ^ 1u).
            line(function < 4 ? "acc = " + value + ";" : function < 6 ? "acc &= " + value + ";" : "acc |= " + value + ";");
            at += 2;
            return true;
        }
        ++at;
        std::string a, b, d;
        switch (c) {
        case CodeWord::Out: {
            if (at >= w.size() || w[at] >= Device::kSystemBit)
                return fail("an output with a write rule");
            const int bit = w[at++];
            const std::string byte = "m[" + std::to_string(bit >> 3) + "]";
            // Replaces one bit and keeps the other seven. Bit 19 masks m[2] with 247 and ORs in
            // acc << 3. There is no `if (acc)`, since a false result has to clear the output. The
            // shift relies on acc being exactly 0 or 1.
            line(byte + " = quint8((" + byte + " & " + std::to_string(quint8(~(1u << (bit & 7)))) + ") | (acc << "
                 + std::to_string(bit & 7) + "));");
            return true;
        }
        case 0x0038:  // ADD, SUB
        case 0x003A:
            // Each call advances `at`, so the order of the calls must be the order of the operands
            // in the code words.
            if (!source(16, a) || !source(16, b) || !dataOffset(2, d))
                return false;
            // The sum is formed in 32 bits and cut to 16, so 32767 + 1 stores 0x8000, which ld16
            // reads back as -32768.
            line("if (acc) st16(m + " + d + ", quint16(" + a + (c == 0x0038 ? " + " : " - ") + b + "));");
            return true;
        case 0x0028:  // MOV
            if (!source(16, a) || !dataOffset(2, d))
                return false;
            line("if (acc) st16(m + " + d + ", quint16(" + a + "));");
            return true;
        case 0x0029:  // DMOV
            if (!source(32, a) || !dataOffset(4, d))
                return false;
            line("if (acc) st32(m + " + d + ", quint32(" + a + "));");
            return true;
        case 0x0040:  // INC
            if (!dataOffset(2, d))
                return false;
            line("if (acc) st16(m + " + d + ", quint16(ld16(m + " + d + ") + 1));");
            return true;
        case 0x003C:  // MUL: a 32-bit product
            if (!source(16, a) || !source(16, b) || !dataOffset(4, d))
                return false;
            // Two signed 16-bit factors give at most 2^30, so the 32-bit product cannot overflow.
            line("if (acc) st32(m + " + d + ", quint32(" + a + " * " + b + "));");
            return true;
        case 0x003D:  // DMUL: a 64-bit product
            if (!source(32, a) || !source(32, b) || !dataOffset(8, d))
                return false;
            // Both factors are widened before the multiplication; 100000 * 100000 would not fit in
            // 32 bits.
            line("if (acc) st64(m + " + d + ", quint64(qint64(" + a + ") * qint64(" + b + ")));");
            return true;
        case 0x003E:  // DIV, DDIV: the quotient; a zero divisor is an operation error, so only constants
        case 0x003F: {
            const int bits = c == 0x003E ? 16 : 32;
            if (!source(bits, a))
                return false;
            // Remembered because source() moves `at` past the divisor, whose kind is checked
            // below.
            const size_t divisor = at;
            if (!source(bits, b) || !dataOffset(bits / 8, d))
                return false;
            if (operandKind(w[divisor], w[divisor + 1]) != OperandKind::Const16 || b == "qint32(0)")
                return fail("a divisor that may be zero");
            // Dividing in 64 bits keeps the lowest value over -1 defined: -2147483648 / -1 is
            // 2147483648 there, stored as 0x80000000.
            line("if (acc) st" + std::to_string(bits) + "(m + " + d + ", quint" + std::to_string(bits) + "(qint64("
                 + a + ") / " + b + "));");
            return true;
        }
        case 0x01D4:  // LD< and LDD<
        case 0x01D5:
            if (!source(c == 0x01D4 ? 16 : 32, a) || !source(c == 0x01D4 ? 16 : 32, b))
                return false;
            // Overwrites acc whatever it held, unlike the arithmetic instructions, which run only
            // when acc is 1.
            line("acc = " + a + " < " + b + " ? 1u : 0u;");
            return true;
        case 0x0101:  // REAL add, subtract, multiply, divide
        case 0x0103:
        case 0x0105:
        case 0x0107: {
            if (!realSource(a) || !realSource(b) || !dataOffset(4, d))
                return false;
            const char *op[] = {" + ", " - ", " * ", " / "};
            // The four codes are two apart, so 0x0105 picks index 2, the multiplication.
            line("if (acc) stReal(m + " + d + ", " + a + op[(c - 0x0101) / 2] + b + ");");
            return true;
        }
        default:
            // Steps back so that the error shows the unknown instruction word and not the one
            // after it.
            --at;
            return fail("no straight-line form");
        }
    }

    bool function(const char *name)
    {
        out += "void " + std::string(name) + "(quint8 *m)\n{\n    unsigned acc = 0;  // the logic result, 0 or 1\n";
        // END is looked for only between instructions, so an operand word with the same value does
        // not stop the loop.
        while (at < w.size() && w[at] != CodeWord::End) {
            if (!instruction())
                return false;
        }
        if (at >= w.size())
            return fail("no END");
        out += "    (void)acc;\n}\n\n";
        return true;
    }
};

// The helpers' names and signatures must match the calls Writer emits. memcpy allows any alignment
// of the offset, and ld16 widens to a signed 32-bit value, which the emitted arithmetic relies on.
const char *const kPrologue = R"(// Generated by VmStraightLineGenerator from the VM scan benchmark's programs.
#include "VmStraightLine.h"

#include <cstring>

namespace {
inline qint32 ld16(const quint8 *p) { qint16 v; std::memcpy(&v, p, 2); return v; }
inline qint32 ld32(const quint8 *p) { qint32 v; std::memcpy(&v, p, 4); return v; }
inline float ldReal(const quint8 *p) { float v; std::memcpy(&v, p, 4); return v; }
inline void st16(quint8 *p, quint16 v) { std::memcpy(p, &v, 2); }
inline void st32(quint8 *p, quint32 v) { std::memcpy(p, &v, 4); }
inline void st64(quint8 *p, quint64 v) { std::memcpy(p, &v, 8); }
inline void stReal(quint8 *p, float v) { std::memcpy(p, &v, 4); }
} // namespace

)";

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    // Each name must match a declaration in VmStraightLine.h, or the benchmark will not link.
    const std::pair<const char *, Words> programs[] = {
        {"vmStraightLineContactsAndCoils", basicProgram()},
        {"vmStraightLineArithmeticAndMoves", mixedProgram()},
        {"vmStraightLineMultiplyDivideAndDoubleCompares", productProgram()},
        {"vmStraightLineRealArithmetic", realProgram()},
    };
    std::string text = kPrologue;
    for (const auto &[name, words] : programs) {
        Writer writer{words, 0, {}, {}};
        if (!writer.function(name)) {
            std::fprintf(stderr, "%s: %s\n", name, writer.error.c_str());
            return 1;
        }
        text += writer.out;
    }
    // Opened only after every program has been translated, so a failed translation leaves an
    // existing output file as it was.
    FILE *f = std::fopen(argv[1], "w");
    // fclose is checked as well, because buffered text may fail to reach the disk only then.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
