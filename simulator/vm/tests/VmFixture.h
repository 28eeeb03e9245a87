#pragma once

#include <vm/core/Interpreter.h>
#include <vm/core/Operands.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

// Hand assembly of code words.
namespace Asm {
using Words = std::vector<quint16>;

// An operand of two code words.
inline Words op(quint16 kind, quint16 value)
{
    return {quint16((kind & 0xFF00) | (value & 0xFF)), quint16(((kind & 0xFF) << 8) | (value >> 8))};
}
inline Words k(qint16 v) { return op(0x8080, quint16(v)); }
inline Words k32(qint32 v)
{
    Words w = op(0x8280, quint16(v));
    w.push_back(quint16((quint32(v) >> 16) & 0xFF));
    w.push_back(quint16((quint32(v) >> 24) & 0xFF));
    return w;
}
inline Words real(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    Words w = op(0x8090, quint16(bits));
    w.push_back(quint16((bits >> 16) & 0xFF));
    w.push_back(quint16((bits >> 24) & 0xFF));
    return w;
}
inline Words D(int n) { return op(0x8686, quint16(2 * n)); }
inline Words SD(int n) { return op(0x8686, quint16(16000 + 2 * n)); }
inline Words dbit(int n, int b) { return op(quint16(0x8690 + b), quint16(2 * n)); }
inline Words tv(int n) { return op(0x8682, quint16(4 * n)); }
inline Words cv(int n) { return op(0x8684, quint16(4 * n)); }
inline Words B(quint16 address) { return op(0x8480, address); }
// KnM/X/Y/S: area 0 X, 1 Y, 2 M, 3 S.
inline Words kn(int n, int area, int first) { return op(quint16(0x8480 + 2 * n), quint16(area << 14 | first)); }

// Bit addresses.
inline quint16 X(int octal) { return quint16(1024 + octal); }
inline quint16 Y(int octal) { return quint16(2048 + octal); }
inline quint16 M(int n) { return quint16(4352 + n); }
inline quint16 S(int n) { return quint16(n); }
inline quint16 SM(int n) { return quint16(12352 + n); }
inline quint16 T(int n) { return quint16(3584 + n); }
inline quint16 C(int n) { return quint16(4096 + n); }

// Octal digits written as a decimal literal: oct(17) == 15.
constexpr int oct(int digits) { return digits < 10 ? digits : oct(digits / 10) * 8 + digits % 10; }

constexpr quint16 LD = 0x01C2, LDI = 0x01C3, AND = 0x01C4, ANI = 0x01C5, OR = 0x01C6, ORI = 0x01C7,
                  LDP = 0x01CA, LDF = 0x01CB, ANDP = 0x01CC, ANDF = 0x01CD, ORP = 0x01CE, ORF = 0x01CF,
                  OUT = 0x0002, SET = 0x0003, RST = 0x0004, END = 0x000F, FEND = 0x001C, ANB = 0xFFF8,
                  ORB = 0xFFF9, MPS = 0xFFFA, MRD = 0xFFFB, MPP = 0xFFFC, INV = 0xFFFD, NOP = 0xFFFF;

// Joins words and word groups into one program.
class Program
{
public:
    Program(std::initializer_list<Words> parts)
    {
        for (const Words &p : parts)
            m_words.insert(m_words.end(), p.begin(), p.end());
    }
    const Words &words() const { return m_words; }

private:
    Words m_words;
};
inline Words w(std::initializer_list<quint16> words) { return Words(words); }
} // namespace Asm

// A host as the firmware would be, reduced to what the VM tests observe.
class TestHost : public VmHost
{
public:
    struct Error
    {
        quint16 bit;
        quint16 code;
    };
    void operationError(VmContext &, quint16 errorBit, quint16 code, quint32) override
    {
        errors.push_back({errorBit, code});
    }
    int systemBitFlags(quint16 bitAddress) const override;
    int systemWordFlags(quint32 wordIndex) const override;
    void copyInputImages(VmContext &ctx) override;
    void copyOutputImages(VmContext &ctx) override;
    void timerCoilOn(int n) override { timersOn.push_back(n); }
    void timerCoilOff(int n) override { timersOff.push_back(n); }
    quint32 tickMs() const override { return nowMs; }

    std::vector<Error> errors;
    std::vector<int> timersOn;
    std::vector<int> timersOff;
    int outputCopies = 0;
    quint32 nowMs = 0;
    // Write-protected devices: SM bit addresses and SD word indexes.
    std::vector<quint16> protectedBits;
    std::vector<quint32> protectedWords;
};

class VmFixture : public ::testing::Test
{
protected:
    VmFixture();
    ~VmFixture() override;

    void load(const Asm::Program &program);
    void load(const Asm::Words &words);
    // Runs `count` scans in Run from the program begin.
    void scan(int count = 1);

    quint16 d(int n) const { return plcReadU16(Device::dOffset(n)); }
    void setD(int n, quint16 v) { plcWriteU16(Device::dOffset(n), v); }
    qint32 d32(int n) const { return qint32(plcReadU32(Device::dOffset(n))); }
    void setD32(int n, qint32 v) { plcWriteU32(Device::dOffset(n), quint32(v)); }
    quint16 sdWord(int n) const { return plcReadU16(Device::sdOffset(n)); }
    bool bit(quint16 a) const { return plcBitTest(a); }
    void setBit(quint16 a, bool on) { plcWriteBit(a, on); }
    // The single operation error reported so far, or a failure.
    void expectOperandError(quint16 code = VmError::BadOperand);
    void expectNoError() { EXPECT_TRUE(host.errors.empty()); }

    std::unique_ptr<PlcInstanceContext> instance;
    TestHost host;
    std::unique_ptr<VmContext> ctx;
};
