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
inline Words op(quint16 kind, quint16 value) { return {operandFirstWord(kind, value), operandSecondWord(kind, value)}; }
inline Words k(qint16 v) { return op(OperandKind::Const16, quint16(v)); }
inline Words k32(qint32 v)
{
    Words w = op(OperandKind::Const32, quint16(v));
    w.push_back(quint16((quint32(v) >> 16) & 0xFF));
    w.push_back(quint16((quint32(v) >> 24) & 0xFF));
    return w;
}
inline Words real(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    Words w = op(OperandKind::ConstReal, quint16(bits));
    w.push_back(quint16((bits >> 16) & 0xFF));
    w.push_back(quint16((bits >> 24) & 0xFF));
    return w;
}
inline Words D(int n) { return op(OperandKind::DataWord, quint16(2 * n)); }
inline Words SD(int n) { return op(OperandKind::DataWord, quint16(CodeWord::SdByteBase + 2 * n)); }
inline Words dbit(int n, int b) { return op(quint16(OperandKind::WordBitFirst + b), quint16(2 * n)); }
inline Words tv(int n) { return op(OperandKind::TimerValue, quint16(4 * n)); }
inline Words cv(int n) { return op(OperandKind::CounterValue, quint16(4 * n)); }
inline Words B(quint16 address) { return op(OperandKind::Bit, address); }
// KnM/X/Y/S: area 0 X, 1 Y, 2 M, 3 S.
inline Words kn(int n, int area, int first)
{
    return op(OperandKind::kn(n), quint16(area << CodeWord::KnAreaShift | first));
}

// Bit addresses.
inline quint16 X(int octal) { return quint16(CodeWord::BitBaseX + octal); }
inline quint16 Y(int octal) { return quint16(CodeWord::BitBaseY + octal); }
inline quint16 M(int n) { return quint16(CodeWord::BitBaseM + n); }
inline quint16 S(int n) { return quint16(CodeWord::BitBaseS + n); }
inline quint16 SM(int n) { return quint16(CodeWord::BitBaseSM + n); }
inline quint16 T(int n) { return quint16(CodeWord::BitBaseT + n); }
inline quint16 C(int n) { return quint16(CodeWord::BitBaseC + n); }

// Octal digits written as a decimal literal: oct(17) == 15.
constexpr int oct(int digits) { return digits < 10 ? digits : oct(digits / 10) * 8 + digits % 10; }

constexpr quint16 LD = CodeWord::Ld, LDI = CodeWord::Ldi, AND = CodeWord::And, ANI = CodeWord::Ani,
                  OR = CodeWord::Or, ORI = CodeWord::Ori, LDP = CodeWord::Ldp, LDF = CodeWord::Ldf,
                  ANDP = CodeWord::Andp, ANDF = CodeWord::Andf, ORP = CodeWord::Orp, ORF = CodeWord::Orf,
                  OUT = CodeWord::Out, SET = CodeWord::Set, RST = CodeWord::Rst, END = CodeWord::End,
                  FEND = CodeWord::Fend, ANB = CodeWord::Anb, ORB = CodeWord::Orb, MPS = CodeWord::Mps,
                  MRD = CodeWord::Mrd, MPP = CodeWord::Mpp, INV = CodeWord::Inv, NOP = CodeWord::Nop,
                  PLS = CodeWord::Pls, PLF = CodeWord::Plf, MEP = CodeWord::Mep, MEF = CodeWord::Mef,
                  RET = CodeWord::Ret, IRET = CodeWord::Iret, RST_TC = CodeWord::RstTimerCounter,
                  RST_D = CodeWord::RstRegister;
// The extended form of a contact or bit output: a two-word operand follows.
constexpr quint16 ext(quint16 direct)
{
    return quint16(direct + (CodeWord::isDirectContact(direct) ? CodeWord::ContactExtendedDelta
                                                               : CodeWord::OutputExtendedDelta));
}
// The label marker P n, the step load of S s, and the numbered timer and
// counter coils with a constant preset.
constexpr quint16 marker(int n) { return quint16(CodeWord::HeaderP + n); }
constexpr quint16 stepLoad(int s) { return quint16(CodeWord::StepLoad + s); }
constexpr quint16 timerCoil(int n) { return quint16(CodeWord::OutTimerConst + n); }
constexpr quint16 counterCoil(int n) { return quint16(CodeWord::OutCounterConst + n); }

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

// False when the test program runs a second time with every code word
// decoded at run time (QUORVANTIS_VM_RUNTIME_DECODE set).
bool testsPredecode();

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
