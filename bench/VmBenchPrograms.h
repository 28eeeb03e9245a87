#pragma once

// The generated programs of the VM scan benchmark, shared by the benchmark
// and by the generator of their straight-line native form.
#include <quillon/codewords/CodeWords.h>

#include <QtGlobal>

#include <vector>

namespace VmBench {

using Words = std::vector<quint16>;

constexpr quint16 LD = CodeWord::Ld, AND = CodeWord::And, ANI = CodeWord::Ani, ORI = CodeWord::Ori,
                  OUT = CodeWord::Out, END = CodeWord::End;
constexpr quint16 kX = CodeWord::BitBaseX, kY = CodeWord::BitBaseY, kM = CodeWord::BitBaseM,
                  kSm0 = CodeWord::BitBaseSM;

inline void operand(Words &w, quint16 kind, quint16 value)
{
    w.push_back(operandFirstWord(kind, value));
    w.push_back(operandSecondWord(kind, value));
}

inline void dReg(Words &w, int n) { operand(w, OperandKind::DataWord, quint16(2 * n)); }
inline void constant(Words &w, int v) { operand(w, OperandKind::Const16, quint16(v)); }

// 10,000 steps: each step one contact or coil with its bit-address word.
inline Words basicProgram()
{
    Words w;
    for (int step = 0; step < 10000; step += 4) {
        const int i = step / 4;
        w.insert(w.end(), {LD, quint16(kX + i % 128), AND, quint16(kM + i % 1000), ORI, quint16(kM + 1000 + i % 500),
                           OUT, quint16(kY + i % 128)});
    }
    w.push_back(END);
    return w;
}

// 900 rungs of 26 code words: as much as one code buffer holds.
inline Words mixedProgram()
{
    Words w;
    for (int i = 0; i < 900; ++i) {
        const int r = (i * 7) % 4000;
        w.insert(w.end(), {LD, kSm0, 0x0038});  // ADD D D D
        dReg(w, r);
        constant(w, 3);
        dReg(w, r + 1);
        w.push_back(0x0028);  // MOV
        dReg(w, r + 1);
        dReg(w, r + 2);
        w.push_back(0x0040);  // INC
        dReg(w, r + 2);
        w.push_back(0x01D4);  // LD<
        dReg(w, r);
        constant(w, 1000);
        w.insert(w.end(), {ANI, quint16(kX + i % 128), OUT, quint16(kM + i % 1000)});
    }
    w.push_back(END);
    return w;
}

inline void constant32(Words &w, qint32 v)
{
    operand(w, OperandKind::Const32, quint16(v));
    w.push_back(quint16((quint32(v) >> 16) & 0xFF));
    w.push_back(quint16((quint32(v) >> 24) & 0xFF));
}

// 600 rungs of 39 code words of multiply, divide and a 32-bit comparison
// contact, each on its own 14 registers.
constexpr quint16 LDD_LESS = 0x01D5;
inline int productRegister(int i) { return (i * 14) % 7000; }

inline Words productProgram()
{
    Words w;
    for (int i = 0; i < 600; ++i) {
        const int r = productRegister(i);
        w.insert(w.end(), {LD, kSm0});
        // code D K D
        auto registerByConstant = [&w](quint16 code, int source, int k, int destination) {
            w.push_back(code);
            dReg(w, source);
            constant(w, k);
            dReg(w, destination);
        };
        registerByConstant(0x003C, r, 3, r + 4);       // MUL
        registerByConstant(0x003E, r + 1, 7, r + 6);   // DIV
        registerByConstant(0x003D, r + 2, 5, r + 8);   // DMUL
        registerByConstant(0x003F, r + 12, 3, r + 2);  // DDIV
        w.push_back(LDD_LESS);
        dReg(w, r);
        constant32(w, 100000);
        w.insert(w.end(), {OUT, quint16(kM + i % 1000)});
    }
    w.push_back(END);
    return w;
}

// 600 rungs of 37 code words of REAL add, subtract, multiply and divide on
// D register pairs, after a 32-bit move of 1.0 into the divisor; each rung on
// the registers of a product rung.
constexpr quint32 kRealOne = 0x3F800000;

inline Words realProgram()
{
    Words w;
    for (int i = 0; i < 600; ++i) {
        const int r = productRegister(i);
        w.insert(w.end(), {LD, kSm0, 0x0029});  // DMOV K D
        constant32(w, qint32(kRealOne));
        dReg(w, r + 12);
        auto real = [&w](quint16 code, int a, int b, int destination) {
            w.push_back(code);
            dReg(w, a);
            dReg(w, b);
            dReg(w, destination);
        };
        real(0x0101, r, r + 12, r);          // ADD REAL
        real(0x0103, r, r + 12, r + 4);      // SUB REAL
        real(0x0105, r + 4, r + 12, r + 6);  // MUL REAL
        real(0x0107, r + 6, r + 12, r + 8);  // DIV REAL
    }
    w.push_back(END);
    return w;
}

} // namespace VmBench
