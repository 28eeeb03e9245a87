// One scan of generated programs on the PLC virtual machine, in ns per code
// word: a 10,000-step program of contacts and coils, a mixed program of
// arithmetic, moves, comparisons and contacts, one of multiply, divide
// and 32-bit comparison contacts, and one of REAL arithmetic. Each benchmark also runs the same program
// as straight-line C++ over a byte array (generated from its code words at
// build time, one statement per instruction at constant addresses), first
// checks that both leave the same device image, then runs them in pairs
// with the scan and reports the ratio of the medians, and counts the heap
// allocations of the scans. One more shape is a program written in ST, compiled and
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

#include "VmBenchPrograms.h"
#include "VmStraightLine.h"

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

using namespace VmBench;

double nanoseconds(std::chrono::steady_clock::duration d)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

using StraightLine = void (*)(quint8 *memory);

// Scans both sides run from a cleared image before their memories are compared.
constexpr int kCheckScans = 5;

// The first byte of the device image where the VM's memory and the
// straight-line code's differ after kCheckScans scans from a cleared image
// with SM0 on, or -1.
int firstDifference(VmContext &ctx, StraightLine native, std::vector<quint8> &image)
{
    quint8 *memory = plcBitMemory();
    std::fill(memory, memory + Device::kImageSize, quint8(0));
    std::fill(image.begin(), image.end(), quint8(0));
    plcBitSet(kSm0);
    image[kSm0 >> 3] |= quint8(1u << (kSm0 & 7));
    for (int i = 0; i < kCheckScans; ++i) {
        vmRunScan(ctx, ctx.programBegin);
        native(image.data());
    }
    const auto [vm, straight] = std::mismatch(memory, memory + Device::kImageSize, image.begin());
    return vm == memory + Device::kImageSize ? -1 : int(vm - memory);
}

// Code words one scan reads: every word of the program.
void runScans(benchmark::State &state, const Words &program, StraightLine native)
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
        std::vector<quint8> image(size_t(Device::kImageSize), 0);
        if (const int at = firstDifference(ctx, native, image); at >= 0) {
            state.SkipWithError(qPrintable(QStringLiteral("the VM and the straight-line code differ at byte %1: %2 and %3")
                                               .arg(at)
                                               .arg(plcReadU8(at))
                                               .arg(image[size_t(at)])));
            PlcInstanceContext::setCurrent(nullptr);
            return;
        }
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

        // Side by side: a scan and the straight-line code run in pairs, medians compared.
        std::vector<double> vm, straight;
        for (int pair = 0; pair < 201; ++pair) {
            const auto t0 = std::chrono::steady_clock::now();
            vmRunScan(ctx, ctx.programBegin);
            benchmark::ClobberMemory();
            const auto t1 = std::chrono::steady_clock::now();
            native(image.data());
            benchmark::ClobberMemory();
            const auto t2 = std::chrono::steady_clock::now();
            vm.push_back(nanoseconds(t1 - t0));
            straight.push_back(nanoseconds(t2 - t1));
        }
        benchmark::DoNotOptimize(image.data());
        state.counters["native_ns"] = median(straight);
        state.counters["ratio_to_native"] = median(vm) / std::max(1.0, median(straight));
    }
    PlcInstanceContext::setCurrent(nullptr);
}

void BM_ScanContactsAndCoils(benchmark::State &state)
{
    runScans(state, basicProgram(), vmStraightLineContactsAndCoils);
}

void BM_ScanArithmeticAndMoves(benchmark::State &state)
{
    runScans(state, mixedProgram(), vmStraightLineArithmeticAndMoves);
}

void BM_ScanMultiplyDivideAndDoubleCompares(benchmark::State &state)
{
    runScans(state, productProgram(), vmStraightLineMultiplyDivideAndDoubleCompares);
}

void BM_ScanRealArithmetic(benchmark::State &state)
{
    runScans(state, realProgram(), vmStraightLineRealArithmetic);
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

// Loop-heavy: a FOR of 200 passes, a 10 x 10 nest and a FOR ... BY -3 of 101 passes, one
// addition a pass; 411 passes a scan.
const char *const kStLoopsMain =
    "stepNo := 0;\n"
    "FOR i := 1 TO 200 DO\n  stepNo := stepNo + 1;\nEND_FOR;\n"
    "FOR i := 1 TO 10 DO\n  FOR count := 1 TO 10 DO\n    stepNo := stepNo + 1;\n  END_FOR;\nEND_FOR;\n"
    "FOR i := 300 TO 0 BY -3 DO\n  stepNo := stepNo + 1;\nEND_FOR;\n";
constexpr int kStLoopsPasses = 200 + 10 + 100 + 101;

// The same loops with their steps in variables, known only at run time.
const char *const kStVariableStepLoopsMain =
    "stepNo := 0; mode := 1; count := -3;\n"
    "FOR i := 1 TO 200 BY mode DO\n  stepNo := stepNo + 1;\nEND_FOR;\n"
    "FOR i := 1 TO 10 BY mode DO\n  FOR total := 1 TO 10 BY mode DO\n    stepNo := stepNo + 1;\n  END_FOR;\nEND_FOR;\n"
    "FOR i := 300 TO 0 BY count DO\n  stepNo := stepNo + 1;\nEND_FOR;\n";

// Array-heavy: every element of a 16-element array written and read through a variable index,
// four loops of 16 passes a scan.
const char *const kStArraysMain =
    "FOR i := 0 TO 15 DO\n  samples[i] := i * 3;\nEND_FOR;\n"
    "FOR i := 0 TO 15 DO\n  samples[i] := samples[15 - i] + samples[i];\nEND_FOR;\n"
    "total := 0;\n"
    "FOR i := 0 TO 15 DO\n  total := total + INT_TO_DINT(samples[i]);\nEND_FOR;\n"
    "FOR i := 15 TO 0 BY -1 DO\n  IF samples[i] > 40 THEN\n    samples[i] := 40;\n  END_IF;\nEND_FOR;\n";
constexpr int kStArraysPasses = 4 * 16;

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
void runStProgram(benchmark::State &state, const char *mainCode, bool withBlocks, int loopPasses = 0)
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
            state.counters["code_words"] = double(code.size() / 2);
            // Of a program made of loops: the instructions of one pass, the body's included.
            if (loopPasses > 0)
                state.counters["instructions_per_loop_pass"] = total / 200 / loopPasses;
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

void BM_ScanStLoops(benchmark::State &state)
{
    runStProgram(state, kStLoopsMain, false, kStLoopsPasses);
}

void BM_ScanStVariableStepLoops(benchmark::State &state)
{
    runStProgram(state, kStVariableStepLoopsMain, false, kStLoopsPasses);
}

void BM_ScanStArrays(benchmark::State &state)
{
    runStProgram(state, kStArraysMain, false, kStArraysPasses);
}

} // namespace

// Argument 1: the program decoded once when set; 0: every word decoded as it runs.
BENCHMARK(BM_ScanContactsAndCoils)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_ScanArithmeticAndMoves)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_ScanMultiplyDivideAndDoubleCompares)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_ScanRealArithmetic)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_ScanStCompiled)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_ScanStOnDevices)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_ScanStLoops)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_ScanStVariableStepLoops)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_ScanStArrays)->ArgName("predecoded")->Arg(1)->Arg(0);
BENCHMARK(BM_SetProgram)->Unit(benchmark::kMicrosecond);
