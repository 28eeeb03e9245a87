// One scan of generated programs on the PLC virtual machine, in ns per code
// word: a 10,000-step program of contacts and coils, and a mixed program of
// arithmetic, moves, comparisons and contacts. Each benchmark also runs the
// same logic written as straight-line C++ over a byte array, in pairs with
// the scan, and reports the ratio of the medians, and counts the heap
// allocations of the scans.
#include <vm/core/Interpreter.h>
#include <vm/core/PlcInstanceContext.h>
#include <vm/core/VmContext.h>

#include <quillon/codewords/CodeWords.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {
std::atomic<bool> g_countAllocations{false};
std::atomic<long> g_allocations{0};
} // namespace

void *operator new(size_t size)
{
    if (g_countAllocations.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }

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

// The native side works on its own copy of the device image.
struct NativeImage
{
    std::vector<quint8> bytes = std::vector<quint8>(Device::kImageSize, 0);
    bool bit(int address) const { return (bytes[size_t(address >> 3)] >> (address & 7)) & 1; }
    void setBit(int address, bool on)
    {
        quint8 &b = bytes[size_t(address >> 3)];
        b = on ? quint8(b | 1u << (address & 7)) : quint8(b & ~(1u << (address & 7)));
    }
    qint16 d(int n) const { return qint16(readWord(n)); }
    quint16 readWord(int n) const
    {
        quint16 v;
        std::memcpy(&v, &bytes[size_t(Device::dOffset(n))], 2);
        return v;
    }
    void setD(int n, qint32 v)
    {
        const quint16 w = quint16(v);
        std::memcpy(&bytes[size_t(Device::dOffset(n))], &w, 2);
    }
};

// basicProgram() as straight-line code: one rung per entry of addresses.
struct BitRung
{
    int x, m1, m2, y;
};

std::vector<BitRung> basicRungs()
{
    std::vector<BitRung> rungs;
    for (int step = 0; step < 10000; step += 4) {
        const int i = step / 4;
        rungs.push_back({kX + i % 128, kM + i % 1000, kM + 1000 + i % 500, kY + i % 128});
    }
    return rungs;
}

void nativeBasic(NativeImage &m, const std::vector<BitRung> &rungs)
{
    for (const BitRung &r : rungs) {
        bool acc = m.bit(r.x);
        acc = acc && m.bit(r.m1);
        acc = acc || !m.bit(r.m2);
        m.setBit(r.y, acc);
    }
}

// mixedProgram() as straight-line code.
struct MixedRung
{
    int r, x, m;
};

std::vector<MixedRung> mixedRungs()
{
    std::vector<MixedRung> rungs;
    for (int i = 0; i < 900; ++i)
        rungs.push_back({(i * 7) % 4000, kX + i % 128, kM + i % 1000});
    return rungs;
}

void nativeMixed(NativeImage &m, const std::vector<MixedRung> &rungs)
{
    for (const MixedRung &g : rungs) {
        if (m.bit(kSm0)) {
            m.setD(g.r + 1, m.d(g.r) + 3);
            m.setD(g.r + 2, m.d(g.r + 1));
            m.setD(g.r + 2, m.d(g.r + 2) + 1);
        }
        m.setBit(g.m, m.d(g.r) < 1000 && !m.bit(g.x));
    }
}

double nanoseconds(std::chrono::steady_clock::duration d)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Code words one scan reads: every word of the program.
template <typename Native>
void runScans(benchmark::State &state, const Words &program, Native native)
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
        ctx.predecode = state.range(0) != 0;
        ctx.setProgram(ctx.programBufferA);
        ctx.state = PlcRun;
        plcBitSet(kSm0);
        g_allocations = 0;
        g_countAllocations = true;
        for (auto _ : state) {
            vmRunScan(ctx, ctx.programBegin);
            benchmark::ClobberMemory();
        }
        g_countAllocations = false;
        state.counters["allocations_per_scan"] = double(g_allocations) / double(std::max<long>(1, state.iterations()));
        // Inverted rate of size * 1e-9 words: nanoseconds per code word.
        state.counters["ns_per_code_word"] = benchmark::Counter(
            double(program.size()) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

        // Side by side: a scan and the native run in pairs, medians compared.
        NativeImage image;
        image.setBit(kSm0, true);
        std::vector<double> vm, straight;
        for (int pair = 0; pair < 201; ++pair) {
            const auto t0 = std::chrono::steady_clock::now();
            vmRunScan(ctx, ctx.programBegin);
            benchmark::ClobberMemory();
            const auto t1 = std::chrono::steady_clock::now();
            native(image);
            benchmark::ClobberMemory();
            const auto t2 = std::chrono::steady_clock::now();
            vm.push_back(nanoseconds(t1 - t0));
            straight.push_back(nanoseconds(t2 - t1));
        }
        benchmark::DoNotOptimize(image.bytes.data());
        state.counters["native_ns"] = median(straight);
        state.counters["ratio_to_native"] = median(vm) / std::max(1.0, median(straight));
    }
    PlcInstanceContext::setCurrent(nullptr);
}

void BM_ScanContactsAndCoils(benchmark::State &state)
{
    const std::vector<BitRung> rungs = basicRungs();
    runScans(state, basicProgram(), [&rungs](NativeImage &m) { nativeBasic(m, rungs); });
}

void BM_ScanArithmeticAndMoves(benchmark::State &state)
{
    const std::vector<MixedRung> rungs = mixedRungs();
    runScans(state, mixedProgram(), [&rungs](NativeImage &m) { nativeMixed(m, rungs); });
}

// The decode a download pays once: setting the 10,000-step program.
void BM_SetProgram(benchmark::State &state)
{
    const Words program = basicProgram();
    auto instance = std::make_unique<PlcInstanceContext>();
    PlcInstanceContext::setCurrent(instance.get());
    {
        VmContext ctx(*instance);
        std::copy(program.begin(), program.end(), ctx.programBufferA);
        for (auto _ : state) {
            ctx.setProgram(ctx.programBufferA);
            benchmark::ClobberMemory();
        }
    }
    PlcInstanceContext::setCurrent(nullptr);
}

} // namespace

// Argument 1: the program decoded once when set; 0: every word decoded as it runs.
BENCHMARK(BM_ScanContactsAndCoils)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_ScanArithmeticAndMoves)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_SetProgram)->Unit(benchmark::kMicrosecond);
