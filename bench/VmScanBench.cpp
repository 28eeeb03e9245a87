// One scan of generated programs on the PLC virtual machine, in ns per code
// word: a 10,000-step program of contacts and coils, a mixed program of
// arithmetic, moves, comparisons and contacts, one of multiply, divide
// and 32-bit comparison contacts, and one of REAL arithmetic. Each benchmark also runs the same logic
// written as straight-line C++ over a byte array, in pairs with the scan,
// and reports the ratio of the medians, and counts the heap allocations of
// the scans. One more shape is a program written in ST, compiled and
// assembled by the real compiler and loaded with its program configuration
// through the firmware, as a download leaves it.
// The compiler's parser headers come before Qt's keyword macros.
#include <st/tests/StCompileFixture.h>
#include <st/ILLabelResolver.h>
#include <plcmodel/PLC.h>
#include <quillon/IL_compiled.h>

#include <vm/core/Interpreter.h>
#include <vm/core/PlcInstanceContext.h>
#include <vm/core/VmContext.h>
#include <vm/tests/VmFixture.h>

#include <firmware/ConfigLoader.h>
#include <firmware/tests/FirmwareFixture.h>

#include <quillon/codewords/CodeWords.h>

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <utility>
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

void constant32(Words &w, qint32 v)
{
    operand(w, OperandKind::Const32, quint16(v));
    w.push_back(quint16((quint32(v) >> 16) & 0xFF));
    w.push_back(quint16((quint32(v) >> 24) & 0xFF));
}

// 600 rungs of 39 code words of multiply, divide and a 32-bit comparison
// contact, each on its own 14 registers.
constexpr quint16 LDD_LESS = 0x01D5;
int productRegister(int i) { return (i * 14) % 7000; }

Words productProgram()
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

Words realProgram()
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
    qint32 d32(int n) const
    {
        qint32 v;
        std::memcpy(&v, &bytes[size_t(Device::dOffset(n))], 4);
        return v;
    }
    void setD32(int n, qint32 v) { std::memcpy(&bytes[size_t(Device::dOffset(n))], &v, 4); }
    void setD64(int n, qint64 v) { std::memcpy(&bytes[size_t(Device::dOffset(n))], &v, 8); }
    float real(int n) const
    {
        float v;
        std::memcpy(&v, &bytes[size_t(Device::dOffset(n))], 4);
        return v;
    }
    void setReal(int n, float v) { std::memcpy(&bytes[size_t(Device::dOffset(n))], &v, 4); }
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

// productProgram() as straight-line code.
void nativeProducts(NativeImage &m)
{
    for (int i = 0; i < 600; ++i) {
        const int r = productRegister(i);
        if (m.bit(kSm0)) {
            m.setD32(r + 4, qint32(m.d(r)) * 3);
            m.setD(r + 6, m.d(r + 1) / 7);
            m.setD64(r + 8, qint64(m.d32(r + 2)) * 5);
            m.setD32(r + 2, m.d32(r + 12) / 3);
        }
        m.setBit(kM + i % 1000, m.d32(r) < 100000);
    }
}

// realProgram() as straight-line code.
void nativeReals(NativeImage &m)
{
    for (int i = 0; i < 600; ++i) {
        const int r = productRegister(i);
        if (m.bit(kSm0)) {
            m.setD32(r + 12, qint32(kRealOne));
            m.setReal(r, m.real(r) + m.real(r + 12));
            m.setReal(r + 4, m.real(r) - m.real(r + 12));
            m.setReal(r + 6, m.real(r + 4) * m.real(r + 12));
            m.setReal(r + 8, m.real(r + 6) / m.real(r + 12));
        }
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

void BM_ScanMultiplyDivideAndDoubleCompares(benchmark::State &state)
{
    runScans(state, productProgram(), nativeProducts);
}

void BM_ScanRealArithmetic(benchmark::State &state)
{
    runScans(state, realProgram(), nativeReals);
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


// A small machine program in ST: a main program over global devices calling
// instances of three function blocks (REAL ramps, a CASE sequencer with a
// TON of its own, a FOR loop over DINT sums) and a TON of its own.
const char *const kStGlobals =
    "VAR_GLOBAL start : BOOL AT %X0; run : BOOL AT %M0; done : BOOL AT %M1; "
    "speed : REAL AT %D0; target : REAL AT %D2; level : REAL AT %D4; "
    "mode : INT AT %D10; stepNo : INT AT %D11; count : INT AT %D12; i : INT AT %D13; "
    "total : DINT AT %D14; et : TIME AT %D16; samples : ARRAY[0..15] OF INT AT %D100; END_VAR";

const char *const kStMain =
    "r1(target := target, rate := 0.5, out => speed, atTarget => done);\n"
    "r2(target := speed * 2.0, rate := 0.25, out => level);\n"
    "seq(go := start, stepNo => stepNo, busy => run);\n"
    "st1(n := count, sum => total);\n"
    "t1(IN := run, PT := T#100ms, ET => et);\n"
    "count := count + 1;\n"
    "IF count > 100 THEN\n  count := 0;\n  mode := mode + 1;\nEND_IF;\n"
    "CASE mode OF\n"
    "  0: target := 10.0;\n"
    "  1: target := 50.0;\n"
    "  2: target := INT_TO_REAL(count) * 0.5;\n"
    "ELSE\n  mode := 0;\nEND_CASE;\n"
    "FOR i := 0 TO 15 DO\n  samples[i] := count + i;\nEND_FOR;\n";

struct StBlock
{
    const char *name;
    std::vector<std::tuple<QString, qint32, qint32>> variables;  // name, kind, type kind
    const char *declarations;
    const char *code;
    std::vector<std::tuple<const char *, const char *, int>> instances;  // name, type, call number
};

// Declaration order is the order of the "Var" rows of kStProgCfg.
const StBlock kStBlocks[] = {
    {"Ramp", {{"target", 0, 14}, {"rate", 0, 14}, {"out", 1, 14}, {"atTarget", 1, 1}},
     "VAR_INPUT target : REAL; rate : REAL; END_VAR VAR_OUTPUT out : REAL; atTarget : BOOL; END_VAR",
     "IF out < target - rate THEN\n  out := out + rate;\nELSIF out > target + rate THEN\n  out := out - rate;\n"
     "ELSE\n  out := target;\nEND_IF;\natTarget := out = target;\n",
     {}},
    {"Sequencer", {{"go", 0, 1}, {"stepNo", 1, 8}, {"busy", 1, 1}, {"ready", 3, 1}, {"dwell", 5, 128}},
     "VAR_INPUT go : BOOL; END_VAR VAR_OUTPUT stepNo : INT; busy : BOOL; END_VAR VAR ready : BOOL; END_VAR",
     "dwell(IN := go AND stepNo <> 0, PT := T#20ms, Q => ready);\n"
     "CASE stepNo OF\n"
     "  0: IF go THEN stepNo := 1; END_IF;\n"
     "  1: IF ready THEN stepNo := 2; END_IF;\n"
     "  2: stepNo := 3;\n"
     "  3: IF NOT go THEN stepNo := 0; END_IF;\n"
     "ELSE\n  stepNo := 0;\nEND_CASE;\n"
     "busy := stepNo > 0;\n",
     {{"dwell", "TON", 1}}},
    {"Stats", {{"n", 0, 8}, {"sum", 1, 10}, {"mean", 1, 14}, {"i", 3, 8}, {"acc", 3, 10}},
     "VAR_INPUT n : INT; END_VAR VAR_OUTPUT sum : DINT; mean : REAL; END_VAR VAR i : INT; acc : DINT; END_VAR",
     "acc := 0;\nFOR i := 1 TO 10 DO\n  acc := acc + INT_TO_DINT(i * n);\nEND_FOR;\n"
     "sum := acc;\nmean := DINT_TO_REAL(acc) / 10.0;\n",
     {}},
};

const char *const kStProgCfg = R"(<?xml version="1.0"?>
<ProgCfg>
  <Config/>
  <MAIN/>
  <FBInstS Count="6">
    <Inst Id="1" FB="true" Name="r1" Path="0,1"/>
    <Inst Id="1" FB="true" Name="r2" Path="0,2"/>
    <Inst Id="2" FB="true" Name="seq" Path="0,3"/>
    <Inst Id="11" FB="true" Name="dwell" Path="0,3,1"/>
    <Inst Id="3" FB="true" Name="st1" Path="0,4"/>
    <Inst Id="11" FB="true" Name="t1" Path="0,5"/>
  </FBInstS>
  <FB Name="Ramp" Id="1">
    <Var Name="target" Id="0" Nvm="false" Attr="0" Type="14" Len="32"/>
    <Var Name="rate" Id="1" Nvm="false" Attr="0" Type="14" Len="32"/>
    <Var Name="out" Id="2" Nvm="false" Attr="1" Type="14" Len="32"/>
    <Var Name="atTarget" Id="3" Nvm="false" Attr="1" Type="1" Len="1"/>
  </FB>
  <FB Name="Sequencer" Id="2">
    <Var Name="go" Id="0" Nvm="false" Attr="0" Type="1" Len="1"/>
    <Var Name="stepNo" Id="1" Nvm="false" Attr="1" Type="8" Len="16"/>
    <Var Name="busy" Id="2" Nvm="false" Attr="1" Type="1" Len="1"/>
    <Var Name="ready" Id="3" Nvm="false" Attr="3" Type="1" Len="1"/>
    <Var Name="dwell" Id="4" Nvm="false" Attr="5" Type="128" Len="0"/>
  </FB>
  <FB Name="Stats" Id="3">
    <Var Name="n" Id="0" Nvm="false" Attr="0" Type="8" Len="16"/>
    <Var Name="sum" Id="1" Nvm="false" Attr="1" Type="10" Len="32"/>
    <Var Name="mean" Id="2" Nvm="false" Attr="1" Type="14" Len="32"/>
    <Var Name="i" Id="3" Nvm="false" Attr="3" Type="8" Len="16"/>
    <Var Name="acc" Id="4" Nvm="false" Attr="3" Type="10" Len="32"/>
  </FB>
  <FB Name="TON" Id="11">
    <Var Name="IN" Id="0" Nvm="false" Attr="0" Type="1" Len="1"/>
    <Var Name="PT" Id="1" Nvm="false" Attr="0" Type="32" Len="32"/>
    <Var Name="Q" Id="2" Nvm="false" Attr="1" Type="1" Len="1"/>
    <Var Name="ET" Id="3" Nvm="false" Attr="1" Type="32" Len="32"/>
  </FB>
</ProgCfg>
)";

void addStBlocks(BlockTable &project)
{
    for (const StBlock &block : kStBlocks)
        addUserBlock(project, QString::fromUtf8(block.name), 3, block.variables);
}

// The same kind of work written over devices only, as small programs often
// are: no blocks, every variable a global on D/M/X.
const char *const kStDevicesMain =
    "count := count + 1;\n"
    "IF count > 100 THEN\n  count := 0;\nEND_IF;\n"
    "total := 0;\n"
    "FOR i := 0 TO 15 DO\n  stepNo := count * 3 + i;\n  total := total + INT_TO_DINT(stepNo);\n"
    "  IF stepNo > 200 THEN\n    mode := mode + 1;\n  END_IF;\nEND_FOR;\n"
    "level := INT_TO_REAL(count) * 0.5;\n"
    "CASE mode OF\n  0: speed := 1.0;\n  1: speed := 2.0;\nELSE\n  mode := 0;\nEND_CASE;\n"
    "done := total > 1000 AND start;\n";

const char *const kStDevicesProgCfg = "<?xml version=\"1.0\"?>\n<ProgCfg>\n  <Config/>\n  <MAIN/>\n</ProgCfg>\n";

// The main program, with the block bodies when `withBlocks`, compiled,
// resolved and assembled as the project build does; empty with the first
// error in `error`.
QByteArray compileStProgram(const char *mainCode, bool withBlocks, QString *error)
{
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    StCompile main(QString::fromUtf8(kStGlobals), plc.get());
    if (withBlocks) {
        addStBlocks(main.project);
        main.instances = {instanceRecord("r1", "Ramp", true, 1, 1), instanceRecord("r2", "Ramp", true, 2, 1),
                          instanceRecord("seq", "Sequencer", true, 3, 2), instanceRecord("st1", "Stats", true, 4, 3),
                          instanceRecord("t1", "TON", true, 5)};
    }
    plc->resetTempAllocation();
    if (!main.compile(QString::fromUtf8(mainCode))) {
        *error = main.errors.join('\n');
        return QByteArray();
    }
    QStringList il = {QStringLiteral("LD SM0"), main.ilText, QStringLiteral("FEND")};
    int fb = 0;
    for (const StBlock &block : kStBlocks) {
        if (!withBlocks)
            break;
        const QString name = QString::fromUtf8(block.name);
        StCompile body(QString::fromUtf8(block.declarations), plc.get(), 3, QStringLiteral("PLC1/Blocks/") + name);
        addStBlocks(body.project);
        for (const auto &[instance, type, number] : block.instances)
            body.instances.push_back(instanceRecord(instance, type, true, number));
        plc->resetTempAllocation();
        if (!body.compile(QString::fromUtf8(block.code))) {
            *error = name + ": " + body.errors.join('\n');
            return QByteArray();
        }
        il << QStringLiteral("FB%1@PLC1/Blocks/%2").arg(++fb).arg(name) << QStringLiteral("LD SM0") << body.ilText
           << QStringLiteral("FBRET");
    }
    il << QStringLiteral("END");
    QString resolved;
    if (!ILLabelResolver::resolve(plc.get(), il.join('\r'), &resolved, error))
        return QByteArray();
    QByteArray bytes;
    IL_compiled assembler(plc.get(), resolved, bytes, false);
    if (!assembler.succeeded()) {
        *error = assembler.errorText();
        return QByteArray();
    }
    return bytes;
}

// Counts the instructions a scan runs by the shape of their step: asked
// before every instruction, as a breakpoint engine is.
class ShapeCounter : public VmBreakpointHook
{
public:
    explicit ShapeCounter(const VmContext &ctx) : m_ctx(ctx) { setActive(true); }
    void checkPosition(quint32 position) override
    {
        const quint16 *p = m_ctx.programBegin + position;
        const PredecodedStep *step = m_ctx.predecoded.stepAt(p);
        const int shape = step ? step->shape : PredecodedStep::Decode;
        ++counts[size_t(shape)];
        ++total;
        if (shape == PredecodedStep::Decode || shape == PredecodedStep::Dispatch)
            ++slowWords[*p];
    }
    void checkStepOut(quint32) override {}

    std::array<long, 64> counts{};
    long total = 0;
    std::map<quint16, long> slowWords;  // code words of Decode and Dispatch steps

private:
    const VmContext &m_ctx;
};

// The ST program loaded through the firmware (configuration first, code
// after it, as after a download) and scanned with the clock moving 1 ms a
// scan, so that the timers run.
void runStProgram(benchmark::State &state, const char *mainCode, bool withBlocks)
{
    StCompile::loadCatalogue();
    QString error;
    const QByteArray code = compileStProgram(mainCode, withBlocks, &error);
    if (code.isEmpty()) {
        state.SkipWithError(qPrintable("the ST program does not compile: " + error));
        StCompile::clearCatalogue();
        return;
    }
    QTemporaryDir root;
    auto instance = std::make_unique<PlcInstanceContext>();
    PlcInstanceContext::setCurrent(instance.get());
    fsSetRoot(root.path().toUtf8().constData());
    heapInit();
    TestHost host;
    {
        VmContext ctx(*instance, &host);
        ctx.predecode = state.range(0) != 0;
        storeDeviceFile(root, "ProgCfg", QByteArray(withBlocks ? kStProgCfg : kStDevicesProgCfg));
        storeDeviceFile(root, "APP", code);
        ConfigLoader loader(&ctx);
        if (!loader.parsingProgramConfig() || !reloadProgram(ctx)) {
            state.SkipWithError("the firmware refused the ST program");
        } else {
            ctx.state = PlcRun;
            plcBitSet(Device::sm(0));
            plcBitSet(CodeWord::BitBaseX);  // start
            auto scanOnce = [&ctx, &host] {
                ++host.nowMs;
                vmRunScan(ctx, ctx.programBegin);
                ctx.scanEndMs = host.nowMs;
            };

            auto counter = std::make_unique<ShapeCounter>(ctx);
            ShapeCounter *shapes = counter.get();
            ctx.breakpointEngine = std::move(counter);
            for (int i = 0; i < 200; ++i)
                scanOnce();
            const double total = double(std::max(1L, shapes->total));
            state.counters["instructions_per_scan"] = total / 200;
            state.counters["decode_share"] = double(shapes->counts[PredecodedStep::Decode]) / total;
            state.counters["dispatch_share"] = double(shapes->counts[PredecodedStep::Dispatch]) / total;
            // VM_BENCH_SLOW_WORDS=1 lists the code words still decoded or
            // dispatched, most run first: what to pre-decode next.
            static bool listed = false;
            if (qEnvironmentVariableIsSet("VM_BENCH_SLOW_WORDS") && !std::exchange(listed, true)) {
                std::vector<std::pair<long, quint16>> slow;
                for (const auto &[word, n] : shapes->slowWords)
                    slow.push_back({n, word});
                std::sort(slow.rbegin(), slow.rend());
                for (const auto &[n, word] : slow)
                    std::fprintf(stderr, "%04x %.1f per scan\n", word, double(n) / 200);
            }
            ctx.breakpointEngine.reset();

            g_allocations = 0;
            g_countAllocations = true;
            for (auto _ : state) {
                scanOnce();
                benchmark::ClobberMemory();
            }
            g_countAllocations = false;
            state.counters["allocations_per_scan"] =
                double(g_allocations) / double(std::max<long>(1, state.iterations()));
            state.counters["code_words"] = double(code.size() / 2);
            if (!host.errors.empty())
                state.SkipWithError(qPrintable(QStringLiteral("operation error %1 at step %2")
                                                   .arg(host.errors[0].code)
                                                   .arg(plcReadU16(Device::sdOffset(Device::SD_ErrorPosition)))));
        }
        releaseProgram(ctx);
    }
    heapRelease(instance->memory);
    fsSetRoot(nullptr);
    PlcInstanceContext::setCurrent(nullptr);
    StCompile::clearCatalogue();
}

void BM_ScanStCompiled(benchmark::State &state)
{
    runStProgram(state, kStMain, true);
}

void BM_ScanStOnDevices(benchmark::State &state)
{
    runStProgram(state, kStDevicesMain, false);
}

} // namespace

// Argument 1: the program decoded once when set; 0: every word decoded as it runs.
BENCHMARK(BM_ScanContactsAndCoils)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_ScanArithmeticAndMoves)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_ScanMultiplyDivideAndDoubleCompares)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_ScanRealArithmetic)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_ScanStCompiled)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_ScanStOnDevices)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_SetProgram)->Unit(benchmark::kMicrosecond);
