// One scan of generated programs on the PLC virtual machine, in ns per code
// word: a 10,000-step program of contacts and coils, and a mixed program of
// arithmetic, moves, comparisons and contacts.
#include <vm/core/Interpreter.h>
#include <vm/core/PlcInstanceContext.h>
#include <vm/core/VmContext.h>

#include <quillon/codewords/CodeWords.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using Words = std::vector<quint16>;

constexpr quint16 LD = CodeWord::Ld, AND = CodeWord::And, ANI = CodeWord::Ani, ORI = CodeWord::Ori,
                  OUT = CodeWord::Out, END = CodeWord::End;
constexpr quint16 kX = CodeWord::BitBaseX, kY = CodeWord::BitBaseY, kM = CodeWord::BitBaseM,
                  kSm0 = CodeWord::BitBaseSM;

void operand(Words &w, quint16 kind, quint16 value)
{
    w.push_back(operandFirstWord(kind, value));
    w.push_back(operandSecondWord(kind, value));
}

void dReg(Words &w, int n) { operand(w, OperandKind::DataWord, quint16(2 * n)); }
void constant(Words &w, int v) { operand(w, OperandKind::Const16, quint16(v)); }

// 10,000 steps: each step one contact or coil with its bit-address word.
Words basicProgram()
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
Words mixedProgram()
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

// Code words one scan reads: every word of the program.
void runScans(benchmark::State &state, const Words &program)
{
    if (program.size() > size_t(PlcInstanceContext::kCodeWords)) {
        state.SkipWithError("program larger than a code buffer");
        return;
    }
    auto instance = std::make_unique<PlcInstanceContext>();
    PlcInstanceContext::setCurrent(instance.get());
    {
        VmContext ctx(*instance);
        std::copy(program.begin(), program.end(), ctx.programBufferA);
        ctx.setProgram(ctx.programBufferA);
        ctx.state = PlcRun;
        plcBitSet(kSm0);
        for (auto _ : state) {
            vmRunScan(ctx, ctx.programBegin);
            benchmark::ClobberMemory();
        }
        // Inverted rate of size * 1e-9 words: nanoseconds per code word.
        state.counters["ns_per_code_word"] = benchmark::Counter(
            double(program.size()) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    PlcInstanceContext::setCurrent(nullptr);
}

void BM_ScanContactsAndCoils(benchmark::State &state)
{
    runScans(state, basicProgram());
}

void BM_ScanArithmeticAndMoves(benchmark::State &state)
{
    runScans(state, mixedProgram());
}

} // namespace

BENCHMARK(BM_ScanContactsAndCoils);
BENCHMARK(BM_ScanArithmeticAndMoves);
